/*
 * Lays out catalogue texts as fixed-size UTF-16LE records and moves them to and from numbered
 * files of 1000. A write checks the number, encodes the complete record in memory and only then
 * hands it to the record layer; a read takes the record back and cuts it at its first U+0000. The
 * layer's results are translated into the codes callers test, and the window operations at the end
 * connect this to the memos and texts of the cataloguing window.
 */
#include "catalogue/RecordFiles.h"

#include "catalogue/CatalogueFields.h"
#include "platform/Encoding.h"

namespace sx {
namespace {

// Stores the low byte first: U+000D becomes 0D 00. The string is not grown, so it must already
// have its full size.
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

bool HeadMatches(std::string_view record, int n)
{
    // The head is 9 units, 18 bytes: "00,001234" for n = 1234. A record shorter than that yields a
    // shorter piece and does not match.
    const std::string head = plat::Utf16ToUtf16Le(RecordHead(n));
    return record.substr(0, head.size()) == head;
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

FixedRecordFile TextRecordFile(const TextRecordFormat& format)
{
    FixedRecordFormat f;
    f.recordBytes = format.Bytes();
    f.recordsPerFile = kRecordsPerFile;
    f.pathPrefix = format.filePrefix;
    f.lockPrefix = format.lockPrefix;
    f.locking = RecordLocking::ModeThree;
    f.shortFile = ShortFileRule::Repair;
    // The format is captured by value because the function is kept in the returned object, which
    // may outlive the reference passed in.
    f.blankRecord = [format](int n) { return BlankTextRecord(format, n); };
    f.headMatches = HeadMatches;
    return FixedRecordFile(std::move(f));
}

// The capacity leaves room for the head and two line ends: 9 + 2035 + 2 + 2 = 2048 units, and 9 +
// 499 + 2 + 2 = 512.
bool TextFitsRecord(const TextRecordFormat& format, UnicodeStringView text)
{
    // A U+0000 would end the text for every reader.
    return text.size() <= static_cast<std::size_t>(format.textCapacity) && text.find(u'\0') == UnicodeStringView::npos;
}

bool EncodeTextRecord(const TextRecordFormat& format, int n, UnicodeStringView text, std::string& bytes)
{
    bytes.clear();
    if (!IsAccessionNumber(n) || !TextFitsRecord(format, text))
        return false;
    bytes.assign(static_cast<std::size_t>(format.Bytes()), '\0');
    PutUnits(bytes, 0, RecordHead(n));
    PutUnits(bytes, kRecordHeadUnits, text);
    // The text's own line end follows it directly, while the next one always sits in the last two
    // units. For a text of full capacity the two are adjacent and no U+0000 remains between them.
    PutUnits(bytes, kRecordHeadUnits + text.size(), u"\r\n");
    PutUnits(bytes, static_cast<std::size_t>(format.units - 2), u"\r\n");
    return true;
}

std::string BlankTextRecord(const TextRecordFormat& format, int n)
{
    std::string bytes(static_cast<std::size_t>(format.Bytes()), '\0');
    PutUnits(bytes, 0, RecordHead(n));
    // Filled with blanks rather than U+0000, so ReadTextRecord returns a blank record at its full
    // length.
    for (int unit = kRecordHeadUnits; unit < format.units - 2; ++unit)
        PutUnit(bytes, static_cast<std::size_t>(unit), u' ');
    PutUnits(bytes, static_cast<std::size_t>(format.units - 2), u"\r\n");
    return bytes;
}

std::string NewTextRecordFile(const TextRecordFormat& format, int fileNumber)
{
    return TextRecordFile(format).NewFile(fileNumber);
}

int InPlaceWriteResult(int err)
{
    if (err == 0)
        return kRecordWritten;
    return IsOpenForUpdateError(err) ? kRecordUpdateFailed : kRecordNotWritten;
}

// Sorts the layer's results by how far the write got; whatever is not named here, such as a lock
// not obtained, counts as not written.
int RecordWriteResult(RecordResult result)
{
    switch (result) {
    case RecordResult::Done: return kRecordWritten;
    case RecordResult::BadNumber:
    case RecordResult::NotCreated: return kRecordOpenFailed;
    case RecordResult::StillMissing: return kRecordShort;
    case RecordResult::UpdateFailed:
    case RecordResult::ShortFile: return kRecordUpdateFailed;
    default: return kRecordNotWritten;
    }
}

int ReadTextRecord(const TextRecordFormat& format, int n, UnicodeString& text)
{
    if (!IsAccessionNumber(n))
        return kRecordOpenFailed;
    std::string bytes;
    // Success is 1 for a read, and 0 means that there is no file, whereas 0 is success for a
    // write. The two kinds of result must not be tested alike.
    switch (TextRecordFile(format).Read(n, bytes)) {
    case RecordResult::Done: break;
    case RecordResult::NoFile: return kRecordNoFile;
    case RecordResult::Short: return kRecordShort;
    case RecordResult::Damaged: return kRecordDamaged;
    default: return kRecordOpenFailed;
    }
    UnicodeString units = plat::Utf16LeToUtf16(bytes);
    const std::size_t end = units.find(u'\0');
    // Records without any U+0000, blank ones or those filled to capacity, are kept whole.
    if (end != UnicodeString::npos)
        units.resize(end);
    // Assigned only after every check, so a failed read leaves the caller's text alone.
    text = std::move(units);
    return kRecordRead;
}

int WriteTextRecord(const TextRecordFormat& format, int n, UnicodeStringView text)
{
    // Tested apart from the encoding, which would refuse a bad number too, so that it gives -1 and
    // not the -4 of an unsuitable text.
    if (!IsAccessionNumber(n))
        return kRecordOpenFailed;
    // A text that does not fit is refused before the file is even created.
    std::string record;
    if (!EncodeTextRecord(format, n, text, record))
        return kRecordNotWritten;
    return RecordWriteResult(TextRecordFile(format).Write(n, record));
}

int ReadBookMasterRecord(int n, CatalogueFields& window)
{
    UnicodeString text;
    const int result = ReadTextRecord(BookMasterRecord, n, text);
    // The memo is chosen at the moment of reading, by whether the reference panel is visible.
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

// Leaves the highest file number as it is; only full records raise it.
int WriteShortBookRecord(int n, CatalogueFields& window)
{
    return WriteTextRecord(ShortBookRecord, n, window.shortRecordText);
}

} // namespace sx
