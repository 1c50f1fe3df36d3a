#include "catalogue/RecordFiles.h"

#include <cerrno>

#include "catalogue/CatalogueFields.h"
#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "platform/FileIO.h"

namespace sx {
namespace {

void PutUnit(std::string& bytes, std::size_t unitIndex, char16_t unit)
{
    bytes[unitIndex * 2] = static_cast<char>(unit & 0xFF);
    bytes[unitIndex * 2 + 1] = static_cast<char>(unit >> 8);
}

void PutUnits(std::string& bytes, std::size_t unitIndex, UnicodeStringView units)
{
    for (char16_t unit : units)
        PutUnit(bytes, unitIndex++, unit);
}

UnicodeString RecordHead(int n)
{
    return u"00," + plat::IntToStrZ(n, 6);
}

} // namespace

UnicodeString TextRecordFilePath(const TextRecordFormat& format, int fileNumber)
{
    return UnicodeString(format.filePrefix) + plat::IntToStr(fileNumber);
}

UnicodeString TextRecordLockName(const TextRecordFormat& format, int fileNumber)
{
    return UnicodeString(format.lockPrefix) + plat::IntToStr(fileNumber);
}

bool TextFitsRecord(const TextRecordFormat& format, UnicodeStringView text)
{
    // A U+0000 would end the text for every reader.
    return text.size() <= static_cast<std::size_t>(format.textCapacity) &&
           text.find(u'\0') == UnicodeStringView::npos;
}

bool EncodeTextRecord(const TextRecordFormat& format, int n, UnicodeStringView text, std::string& bytes)
{
    bytes.clear();
    if (!IsAccessionNumber(n) || !TextFitsRecord(format, text))
        return false;
    bytes.assign(static_cast<std::size_t>(format.Bytes()), '\0');
    PutUnits(bytes, 0, RecordHead(n));
    PutUnits(bytes, kRecordHeadUnits, text);
    PutUnits(bytes, kRecordHeadUnits + text.size(), u"\r\n");
    PutUnits(bytes, static_cast<std::size_t>(format.units - 2), u"\r\n");
    return true;
}

std::string BlankTextRecord(const TextRecordFormat& format, int n)
{
    std::string bytes(static_cast<std::size_t>(format.Bytes()), '\0');
    PutUnits(bytes, 0, RecordHead(n));
    for (int unit = kRecordHeadUnits; unit < format.units - 2; ++unit)
        PutUnit(bytes, static_cast<std::size_t>(unit), u' ');
    PutUnits(bytes, static_cast<std::size_t>(format.units - 2), u"\r\n");
    return bytes;
}

std::string NewTextRecordFile(const TextRecordFormat& format, int fileNumber)
{
    // Every blank record differs only in its number: build one, patch the head.
    std::string record = BlankTextRecord(format, fileNumber * kRecordsPerFile + 1);
    std::string file;
    file.reserve(record.size() * kRecordsPerFile);
    for (int slot = 0; slot < kRecordsPerFile; ++slot) {
        PutUnits(record, 0, RecordHead(fileNumber * kRecordsPerFile + slot + 1));
        file += record;
    }
    return file;
}

int InPlaceWriteResult(int err)
{
    switch (err) {
    case 0:
        return kRecordWritten;
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case EMFILE:
    case ENFILE:
    case ETXTBSY:
        return kRecordUpdateFailed;
    default:
        return kRecordNotWritten;
    }
}

int CreateMissingRecordFile(UnicodeStringView path, std::string_view wholeFile)
{
    if (plat::FileExists(path))
        return 0;
    const int err = plat::CreateExclusive(path, wholeFile);
    if (err == EEXIST && plat::FileExists(path))
        return 0;      // another PC was first; its file is the one to write into
    return err;
}

int ReadTextRecord(const TextRecordFormat& format, int n, UnicodeString& text)
{
    if (!IsAccessionNumber(n))
        return kRecordOpenFailed;
    const UnicodeString path = TextRecordFilePath(format, RecordFileNumber(n));
    if (!plat::FileExists(path))
        return kRecordNoFile;
    std::string bytes;
    const int err = plat::ReadAt(path, static_cast<std::int64_t>(RecordSlot(n)) * format.Bytes(),
                                 static_cast<std::size_t>(format.Bytes()), bytes);
    if (err == ENOENT)
        return kRecordNoFile;
    if (err != 0)
        return kRecordOpenFailed;
    if (bytes.size() < static_cast<std::size_t>(format.Bytes()))
        return kRecordShort;
    UnicodeString units = plat::Utf16LeToUtf16(bytes);
    const std::size_t end = units.find(u'\0');
    if (end != UnicodeString::npos)
        units.resize(end);
    text = std::move(units);
    return kRecordRead;
}

int WriteTextRecord(const TextRecordFormat& format, int n, UnicodeStringView text)
{
    if (!IsAccessionNumber(n))
        return kRecordOpenFailed;
    // A text that does not fit is refused before the file is even created.
    std::string record;
    if (!EncodeTextRecord(format, n, text, record))
        return kRecordNotWritten;

    const int fileNumber = RecordFileNumber(n);
    const UnicodeString path = TextRecordFilePath(format, fileNumber);
    if (!plat::FileExists(path)) {
        if (CreateMissingRecordFile(path, NewTextRecordFile(format, fileNumber)) != 0)
            return kRecordOpenFailed;
        if (!plat::FileExists(path))
            return kRecordShort;
    }

    const bool locking = Locking().mode == 3;
    const UnicodeString lockName = TextRecordLockName(format, fileNumber);
    if (locking && LockSharedFile(lockName, TerminalEnv().terminalNumber, 1) != 1)
        return kRecordNotWritten;
    const int err = plat::WriteAt(path, static_cast<std::int64_t>(RecordSlot(n)) * format.Bytes(), record);
    // Only a lock this call took is released: without locking another
    // terminal's lock file is none of ours.
    if (locking)
        LockSharedFile(lockName, TerminalEnv().terminalNumber, 9);
    return InPlaceWriteResult(err);
}

int ReadBookMasterRecord(int n, CatalogueFields& window)
{
    UnicodeString text;
    const int result = ReadTextRecord(BookMasterRecord, n, text);
    if (result == kRecordRead)
        (window.PsansyouVisible ? window.Mbsansyou : window.Mbsyosi) = std::move(text);
    return result;
}

int ReadShortBookRecord(int n, CatalogueFields& window)
{
    UnicodeString text;
    const int result = ReadTextRecord(ShortBookRecord, n, text);
    if (result == kRecordRead)
        window.Mlsyosi = std::move(text);
    return result;
}

int WriteBookMasterRecord(int n, CatalogueFields& window)
{
    const int result = WriteTextRecord(BookMasterRecord, n, window.fullRecordText);
    // The base record must never name a file that holds none of our records.
    if (result == kRecordWritten && RecordFileNumber(n) > window.currentHighestFileNumber)
        window.currentHighestFileNumber = RecordFileNumber(n);
    return result;
}

int WriteShortBookRecord(int n, CatalogueFields& window)
{
    return WriteTextRecord(ShortBookRecord, n, window.shortRecordText);
}

} // namespace sx
