#include "catalogue/HoldingsStatus.h"

#include <cerrno>
#include <limits>

#include "catalogue/CatalogueFields.h"
#include "catalogue/RecordFiles.h"
#include "catalogue/RecordTextHelpers.h"
#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "platform/FileIO.h"

namespace sx {
namespace {

constexpr int kFileBytes = kHoldingsRecordBytes * kRecordsPerFile;
constexpr int kStatusByte = 28;

void PutLe(std::string& bytes, std::size_t at, std::uint32_t value, int width)
{
    for (int b = 0; b < width; ++b)
        bytes[at + b] = static_cast<char>((value >> (8 * b)) & 0xFF);
}

std::uint32_t GetLe(std::string_view bytes, std::size_t at, int width)
{
    std::uint32_t value = 0;
    for (int b = 0; b < width; ++b)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + b])) << (8 * b);
    return value;
}

std::int16_t GetInt16(std::string_view bytes, std::size_t at)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(GetLe(bytes, at, 2)));
}

std::int8_t GetInt8(std::string_view bytes, std::size_t at)
{
    return static_cast<std::int8_t>(bytes[at]);
}

std::int16_t YearOf(UnicodeStringView text)
{
    const int year = plat::LeadingInt(text);
    if (year < std::numeric_limits<std::int16_t>::min() || year > std::numeric_limits<std::int16_t>::max())
        return 0;
    return static_cast<std::int16_t>(year);
}

} // namespace

std::string EncodeHoldingsRecord(const HoldingsRecord& record)
{
    std::string bytes(kHoldingsRecordBytes, '\0');
    PutLe(bytes, 0, static_cast<std::uint32_t>(record.accessionNumber), 4);
    PutLe(bytes, 4, static_cast<std::uint32_t>(record.acceptanceDate), 4);
    PutLe(bytes, 12, static_cast<std::uint16_t>(record.publicationYear), 2);
    PutLe(bytes, 14, static_cast<std::uint16_t>(record.acceptanceYear), 2);
    PutLe(bytes, 16, static_cast<std::uint16_t>(record.expenseItemCode), 2);
    PutLe(bytes, 18, static_cast<std::uint16_t>(record.acceptanceKindCode), 2);
    PutLe(bytes, 20, static_cast<std::uint16_t>(record.shopCode), 2);
    PutLe(bytes, 22, static_cast<std::uint16_t>(record.subjectCode), 2);
    PutLe(bytes, 24, static_cast<std::uint16_t>(record.copyReference), 2);
    bytes[26] = static_cast<char>(record.copyNumber);
    bytes[27] = static_cast<char>(record.materialKindCode);
    bytes[28] = static_cast<char>(record.status);
    bytes[29] = static_cast<char>(record.provisionalFlags);
    bytes[30] = static_cast<char>(record.mainClass);
    bytes[31] = static_cast<char>(record.materialCode);
    bytes[32] = static_cast<char>(record.sizeCode);
    return bytes;
}

bool DecodeHoldingsRecord(std::string_view bytes, HoldingsRecord& record)
{
    if (bytes.size() < static_cast<std::size_t>(kHoldingsRecordBytes))
        return false;
    record.accessionNumber = static_cast<std::int32_t>(GetLe(bytes, 0, 4));
    record.acceptanceDate = static_cast<std::int32_t>(GetLe(bytes, 4, 4));
    record.publicationYear = GetInt16(bytes, 12);
    record.acceptanceYear = GetInt16(bytes, 14);
    record.expenseItemCode = GetInt16(bytes, 16);
    record.acceptanceKindCode = GetInt16(bytes, 18);
    record.shopCode = GetInt16(bytes, 20);
    record.subjectCode = GetInt16(bytes, 22);
    record.copyReference = GetInt16(bytes, 24);
    record.copyNumber = static_cast<std::uint8_t>(bytes[26]);
    record.materialKindCode = GetInt8(bytes, 27);
    record.status = GetInt8(bytes, 28);
    record.provisionalFlags = GetInt8(bytes, 29);
    record.mainClass = GetInt8(bytes, 30);
    record.materialCode = GetInt8(bytes, 31);
    record.sizeCode = GetInt8(bytes, 32);
    return true;
}

UnicodeString HoldingsFilePath(int fileNumber)
{
    return UnicodeString(kHoldingsFilePrefix) + plat::IntToStr(fileNumber);
}

UnicodeString HoldingsLockName(int fileNumber)
{
    return UnicodeString(kHoldingsLockPrefix) + plat::IntToStr(fileNumber);
}

std::string NewHoldingsFile(int fileNumber)
{
    std::string file(kFileBytes, '\0');
    for (int slot = 0; slot < kRecordsPerFile; ++slot)
        PutLe(file, static_cast<std::size_t>(slot) * kHoldingsRecordBytes,
              static_cast<std::uint32_t>(fileNumber * kRecordsPerFile + slot + 1), 4);
    return file;
}

HoldingsRecord MakeHoldingsRecord(int n, const HoldingsValues& values)
{
    HoldingsRecord record;
    record.accessionNumber = n;
    record.acceptanceDate = values.acceptanceDate;
    record.publicationYear = YearOf(values.publicationYearText);
    record.acceptanceYear = values.acceptanceYear;
    record.expenseItemCode = values.expenseItemCode;
    record.acceptanceKindCode = values.acceptanceKindCode;
    record.shopCode = values.shopCode;
    record.subjectCode = values.subjectCode;
    record.copyReference = values.copyReference;
    record.copyNumber = static_cast<std::uint8_t>(values.copyNumber);
    record.materialKindCode = static_cast<std::int8_t>(values.materialKindCode);
    record.status = values.withdrawalState == 1 ? kStatusWithdrawn
                    : values.withdrawalState == 2 ? kStatusMissing
                                                  : kStatusRegistered;
    int flags = 0;
    if (values.acceptanceYear == 0)
        flags += 100;
    if (values.expenseItemCode == 0)
        flags += 10;
    if (values.mainClass == 10)
        flags += 1;
    record.provisionalFlags = static_cast<std::int8_t>(flags);
    record.mainClass = static_cast<std::int8_t>(values.mainClass);
    record.materialCode = MapMaterialCode(values.classText);
    record.sizeCode = MapSizeCode(values.sizeText);
    return record;
}

int ReadHoldingsStatus(int n, HoldingsRecord& record)
{
    if (!IsAccessionNumber(n))
        return -1;
    const UnicodeString path = HoldingsFilePath(RecordFileNumber(n));
    if (!plat::FileExists(path))
        return 0;
    std::string bytes;
    const int err = plat::ReadAt(path, static_cast<std::int64_t>(RecordSlot(n)) * kHoldingsRecordBytes,
                                 kHoldingsRecordBytes, bytes);
    if (err == ENOENT)
        return 0;
    if (err != 0)
        return -1;
    if (!DecodeHoldingsRecord(bytes, record))
        return -2;
    if (record.accessionNumber != n)
        return -3;
    return IsRegisteredStatus(record.status) ? 1 : 0;
}

int ReadHoldingsRecord(int n, CatalogueFields& window)
{
    window.provisional = 0;
    HoldingsRecord record;
    const int result = ReadHoldingsStatus(n, record);
    if (result != 1)
        return result;
    if (record.status == kStatusWithdrawn)
        window.withdrawalState = 1;
    else if (record.status == kStatusMissing)
        window.withdrawalState = 2;
    if (record.provisionalFlags > 0) {
        window.LkaritourokuVisible = true;
        window.LkaritourokuHint = u"仮登録(受入･費目･分類/9=データなし)：" + plat::IntToStr(record.provisionalFlags);
    }
    return result;
}

int FindFreeAccessionNumber(int start, int downwards)
{
    if (!IsAccessionNumber(start))
        return -4;
    const bool down = downwards == 1;
    int fileNumber = RecordFileNumber(start);
    int slot = RecordSlot(start);
    int startNumber = start;
    const int lastFile = RecordFileNumber(kHighestAccessionNumber);
    for (;;) {
        const UnicodeString path = HoldingsFilePath(fileNumber);
        if (!plat::FileExists(path))
            return startNumber;      // every number of a missing file is free
        std::string bytes;
        if (plat::ReadAt(path, 0, kFileBytes, bytes) != 0 || bytes.size() < static_cast<std::size_t>(kFileBytes))
            return -2;
        const int lastSlot = fileNumber == lastFile ? RecordSlot(kHighestAccessionNumber) : kRecordsPerFile - 1;
        for (int i = slot; down ? i >= 0 : i <= lastSlot; i += down ? -1 : 1) {
            if (IsFreeStatus(static_cast<std::int8_t>(bytes[static_cast<std::size_t>(i) * kHoldingsRecordBytes + kStatusByte])))
                return fileNumber * kRecordsPerFile + i + 1;
        }
        if (down) {
            if (--fileNumber < 0)
                return -4;
            slot = kRecordsPerFile - 1;
            // The nearest number below is the top of the file under this one.
            startNumber = fileNumber * kRecordsPerFile + kRecordsPerFile;
        } else {
            if (++fileNumber > lastFile)
                return -4;
            slot = 0;
            startNumber = fileNumber * kRecordsPerFile + 1;
        }
    }
}

int WriteHoldingsRecord(int n, const HoldingsValues& values)
{
    if (!IsAccessionNumber(n))
        return -1;
    const int fileNumber = RecordFileNumber(n);
    const UnicodeString path = HoldingsFilePath(fileNumber);
    if (!plat::FileExists(path)) {
        if (CreateMissingRecordFile(path, NewHoldingsFile(fileNumber)) != 0)
            return -1;
        if (!plat::FileExists(path))
            return -2;
    }

    const bool locking = Locking().mode == 3;
    const int owner = TerminalEnv().terminalNumber;
    const UnicodeString lockName = HoldingsLockName(fileNumber);
    if (locking && LockSharedFile(lockName, owner, 1) != 1)
        return -4;
    const int err = plat::WriteAt(path, static_cast<std::int64_t>(RecordSlot(n)) * kHoldingsRecordBytes,
                                  EncodeHoldingsRecord(MakeHoldingsRecord(n, values)));
    if (locking)
        LockSharedFile(lockName, owner, 9);
    return InPlaceWriteResult(err);
}

} // namespace sx
