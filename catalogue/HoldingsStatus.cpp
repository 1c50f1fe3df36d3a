/*
 * Turns accession numbers and the values kept for them into 40-byte binary status records and
 * back, and searches those records for a number that can be given out. A write goes from
 * HoldingsValues through MakeHoldingsRecord and EncodeHoldingsRecord to the record file; a read
 * comes back through DecodeHoldingsRecord, and ReadHoldingsRecord passes part of it on to the
 * catalogue window. HoldingsFile describes layout and locking once for reads, writes and the
 * search. The byte offsets are a stored format: encoder, decoder and kStatusByte have to change
 * together.
 */
#include "catalogue/HoldingsStatus.h"

#include <limits>

#include "catalogue/CatalogueFields.h"
#include "catalogue/RecordFiles.h"
#include "catalogue/RecordTextHelpers.h"
#include "platform/ByteOrder.h"

namespace sx {
namespace {

// The same offset at which EncodeHoldingsRecord puts the status; the free-number search reads this
// one byte without decoding the record.
constexpr int kStatusByte = 28;

// A number that does not fit int16 gives 0 and is not wrapped: a plain cast would turn 70000 into
// 4464.
std::int16_t YearOf(UnicodeStringView text)
{
    const int year = plat::LeadingInt(text);
    if (year < std::numeric_limits<std::int16_t>::min() || year > std::numeric_limits<std::int16_t>::max())
        return 0;
    return static_cast<std::int16_t>(year);
}

} // namespace

// The string starts out as zeros, so the bytes that no call sets, 8 to 11 and 33 to 39, are stored
// as 0.
std::string EncodeHoldingsRecord(const HoldingsRecord& record)
{
    std::string bytes(kHoldingsRecordBytes, '\0');
    plat::PutI32(bytes, 0, record.accessionNumber);
    plat::PutI32(bytes, 4, record.acceptanceDate);
    plat::PutI16(bytes, 12, record.publicationYear);
    plat::PutI16(bytes, 14, record.acceptanceYear);
    plat::PutI16(bytes, 16, record.expenseItemCode);
    plat::PutI16(bytes, 18, record.acceptanceKindCode);
    plat::PutI16(bytes, 20, record.shopCode);
    plat::PutI16(bytes, 22, record.subjectCode);
    plat::PutI16(bytes, 24, record.copyReference);
    // Unsigned because the range goes up to 250, which a signed byte would give back as -6.
    plat::PutU8(bytes, 26, record.copyNumber);
    plat::PutI8(bytes, 27, record.materialKindCode);
    plat::PutI8(bytes, 28, record.status);
    plat::PutI8(bytes, 29, record.provisionalFlags);
    plat::PutI8(bytes, 30, record.mainClass);
    plat::PutI8(bytes, 31, record.materialCode);
    plat::PutI8(bytes, 32, record.sizeCode);
    return bytes;
}

// A short input is turned down before the first field is set, so `record` then keeps what it held.
bool DecodeHoldingsRecord(std::string_view bytes, HoldingsRecord& record)
{
    if (bytes.size() < static_cast<std::size_t>(kHoldingsRecordBytes))
        return false;
    record.accessionNumber = plat::GetI32(bytes, 0);
    record.acceptanceDate = plat::GetI32(bytes, 4);
    record.publicationYear = plat::GetI16(bytes, 12);
    record.acceptanceYear = plat::GetI16(bytes, 14);
    record.expenseItemCode = plat::GetI16(bytes, 16);
    record.acceptanceKindCode = plat::GetI16(bytes, 18);
    record.shopCode = plat::GetI16(bytes, 20);
    record.subjectCode = plat::GetI16(bytes, 22);
    record.copyReference = plat::GetI16(bytes, 24);
    record.copyNumber = plat::GetU8(bytes, 26);
    record.materialKindCode = plat::GetI8(bytes, 27);
    record.status = plat::GetI8(bytes, 28);
    record.provisionalFlags = plat::GetI8(bytes, 29);
    record.mainClass = plat::GetI8(bytes, 30);
    record.materialCode = plat::GetI8(bytes, 31);
    record.sizeCode = plat::GetI8(bytes, 32);
    return true;
}

FixedRecordFile HoldingsFile()
{
    FixedRecordFormat f;
    f.recordBytes = kHoldingsRecordBytes;
    f.recordsPerFile = kRecordsPerFile;
    f.pathPrefix = kHoldingsFilePrefix;
    f.lockPrefix = kHoldingsLockPrefix;
    f.locking = RecordLocking::ModeThree;
    // A blank record reads as "never used": mending a short file with blanks
    // would free numbers whose books and records may still exist.
    f.shortFile = ShortFileRule::Refuse;
    // A blank record carries its own number in the first four bytes, so it passes the head check
    // below while its status 0 still marks the number as free.
    f.blankRecord = [](int n) {
        std::string record(kHoldingsRecordBytes, '\0');
        plat::PutI32(record, 0, n);
        return record;
    };
    f.headMatches = [](std::string_view record, int n) { return plat::GetI32(record, 0) == n; };
    return FixedRecordFile(std::move(f));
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
    return HoldingsFile().NewFile(fileNumber);
}

// The status comes out as registered, withdrawn or missing, so storing the record takes the number
// out of the free ones; no value of withdrawalState leads to a free status.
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
    record.status = values.withdrawalState == 1   ? kStatusWithdrawn
                    : values.withdrawalState == 2 ? kStatusMissing
                                                  : kStatusRegistered;
    // One decimal digit per missing value keeps the sum readable: no acceptance year and no
    // expense item give 110. The highest sum, 111, still fits int8.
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
    std::string bytes;
    switch (HoldingsFile().Read(n, bytes)) {
    case RecordResult::Done: break;
    case RecordResult::NoFile: return 0;
    case RecordResult::Short: return -2;
    // The bytes are decoded although the result is an error, so the caller can see which number
    // the record really holds.
    case RecordResult::Damaged: DecodeHoldingsRecord(bytes, record); return -3;
    default: return -1;
    }
    DecodeHoldingsRecord(bytes, record);
    return IsRegisteredStatus(record.status) ? 1 : 0;
}

int ReadHoldingsRecord(int n, CatalogueFields& window)
{
    // Cleared before the read, so a failed read does not leave the flag of the record shown
    // before.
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

// Goes slot by slot from `start`, which is itself a candidate, and then on to the neighbouring
// file. Slot i of file k stands for number k * 1000 + i + 1, so slot 4 of file 2 is 2005. The
// number found is not reserved; it stays free until a record is written for it.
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
        std::string bytes;
        const RecordResult read = HoldingsFile().ReadFile(fileNumber, bytes);
        if (read == RecordResult::NoFile)
            return startNumber; // every number of a missing file is free
        if (read != RecordResult::Done)
            return -2;
        // The last file has one slot more than there are numbers: 999999 is slot 998 of file 999,
        // and slot 999 would give 1000000.
        const int lastSlot = fileNumber == lastFile ? RecordSlot(kHighestAccessionNumber) : kRecordsPerFile - 1;
        for (int i = slot; down ? i >= 0 : i <= lastSlot; i += down ? -1 : 1) {
            if (IsFreeStatus(
                    static_cast<std::int8_t>(bytes[static_cast<std::size_t>(i) * kHoldingsRecordBytes + kStatusByte])))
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
    return RecordWriteResult(HoldingsFile().Write(n, EncodeHoldingsRecord(MakeHoldingsRecord(n, values))));
}

} // namespace sx
