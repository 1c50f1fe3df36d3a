/*
 * Writes a converted row into the two bibliographic record files and the holdings file, and keeps
 * the catalogue base up with the numbers used. StoreCatalogueRecord asks the holdings status
 * whether the number is free, remembers the old slot bytes, then writes the full and the short
 * text. The number counts as registered only once WriteImportHoldingsRecord has followed, so a
 * caller whose holdings write fails must pass the remembered bytes to RestoreCatalogueRecords.
 * ReadImportBase fills the base that ImportBaseCovers and RaiseImportBase then work on, so it
 * comes first.
 */
#include "import/ImportWriters.h"

#include <cerrno>

#include "catalogue/RecordFiles.h"
#include "platform/FileIO.h"

namespace sx::inport {
namespace {

constexpr std::size_t kFullItemUnits = 2040 - kRecordHeadUnits;
constexpr std::size_t kShortItemUnits = 500 - kRecordHeadUnits;

UnicodeString Compose(UnicodeStringView items, std::size_t keep)
{
    UnicodeString text(items.substr(0, std::min(items.size(), keep)));
    // A cut must not leave half of a surrogate pair behind.
    if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF)
        text.pop_back();
    // Added after the cut so that the end mark is never cut off. A full text cut at 2031 units
    // becomes 2034 long, or 2033 when half a pair was dropped.
    text += u",$$";
    return text;
}

} // namespace

UnicodeString ComposeFullText(UnicodeStringView basicText)
{
    return Compose(basicText, kFullItemUnits);
}

UnicodeString ComposeShortText(UnicodeStringView perCollectionText)
{
    return Compose(perCollectionText, kShortItemUnits);
}

int CheckHoldingsRegistered(int n)
{
    HoldingsRecord record;
    const int result = ReadHoldingsStatus(n, record);
    if (result < 0)
        return result;
    return IsFreeStatus(record.status) ? 0 : 1;
}

namespace {

// The slot's bytes as stored: a slot of a missing or short file reads as the
// blank record its write makes there. False when the slot cannot be read.
bool ReadReplacedSlot(const TextRecordFormat& format, int n, std::string& bytes)
{
    const FixedRecordFile file = TextRecordFile(format);
    switch (file.Read(n, bytes)) {
    case RecordResult::Done:
    case RecordResult::Damaged: return true; // put back as it stood
    case RecordResult::NoFile:
    case RecordResult::Short: bytes = file.BlankRecord(n); return true;
    default: return false;
    }
}

int RestoreSlot(const TextRecordFormat& format, int n, const std::string& bytes)
{
    // Writes the bytes just as they were read, without composing a text, so even a slot that was
    // read as damaged gets its old content back.
    return RecordWriteResult(TextRecordFile(format).Write(n, bytes));
}

} // namespace

int StoreCatalogueRecord(int n, const ConvertedRow& row, bool overwrite, StoreOutcome* outcome)
{
    if (!IsAccessionNumber(n))
        return -1;
    // The holdings record alone decides whether n is taken; text left in the bibliographic slots
    // of a free number does not block it.
    const int registered = CheckHoldingsRegistered(n);
    if (registered == 1 && !overwrite)
        return -2;
    if (registered < 0)
        return -3;
    const UnicodeString fullText = ComposeFullText(row.basicText);
    const UnicodeString shortText = ComposeShortText(row.perCollectionText);
    StoreOutcome local;
    StoreOutcome& out = outcome ? *outcome : local;
    // The outcome's texts carry the head for display, while WriteTextRecord below is given the
    // text without it. The refusals above return before this point and leave the caller's outcome
    // untouched.
    out.fullText = u"00," + plat::IntToStrZ(n, 6) + fullText;
    out.shortText = u"00," + plat::IntToStrZ(n, 6) + shortText;
    out.restoreResult = 0;
    // What the row replaces is read first, so a failed step can put it back.
    if (!ReadReplacedSlot(BookMasterRecord, n, out.replaced.full) ||
        !ReadReplacedSlot(ShortBookRecord, n, out.replaced.shortRecord))
        return -1;
    int result = WriteTextRecord(BookMasterRecord, n, fullText);
    if (result < 0)
        return result;
    result = WriteTextRecord(ShortBookRecord, n, shortText);
    if (result < 0) {
        // The full record is already written here and would otherwise stay beside an old short
        // one. The caller gets the short writer's result; whether the restore worked is told only
        // by restoreResult.
        out.restoreResult = RestoreSlot(BookMasterRecord, n, out.replaced.full);
        return result;
    }
    return registered == 0 ? 1 : 0;
}

int RestoreCatalogueRecords(int n, const ReplacedRecords& replaced)
{
    const int full = RestoreSlot(BookMasterRecord, n, replaced.full);
    // Tried even when the first restore failed, so one bad file does not keep the other slot from
    // being put back.
    const int shortResult = RestoreSlot(ShortBookRecord, n, replaced.shortRecord);
    return full != 0 ? full : shortResult;
}

HoldingsRecord ImportHoldingsRecord(int n, const ConvertedRow& row)
{
    HoldingsRecord record;
    record.accessionNumber = n;
    record.acceptanceDate = row.receiptDate;
    record.publicationYear = row.publicationYear;
    record.acceptanceYear = row.receiptSchoolYear;
    record.expenseItemCode = row.expenseCode;
    record.acceptanceKindCode = row.receivingCode;
    record.shopCode = row.shopCode;
    record.subjectCode = row.subjectCode;
    record.copyReference = row.copyGroup;
    // Only the low eight bits fit the field: a copy number of 300 is stored as 44.
    record.copyNumber = static_cast<std::uint8_t>(row.copyNumber & 0xFF);
    record.materialKindCode = static_cast<std::int8_t>(row.materialCode & 0xFF);
    record.status = kStatusRegistered;
    // Each lack has its own decimal digit, so the sum shows which ones apply: no receipt year and
    // no expense code give 110. The largest sum, 111, still fits the signed byte it is stored in.
    int flags = 0;
    if (row.receiptSchoolYear == 0)
        flags += 100;
    if (row.expenseCode == 0)
        flags += 10;
    if (row.classDigit == 10)
        flags += 1;
    record.provisionalFlags = static_cast<std::int8_t>(flags);
    record.mainClass = row.classDigit;
    record.materialCode = row.materialLetter;
    record.sizeCode = row.sizeCode;
    return record;
}

int WriteImportHoldingsRecord(int n, const ConvertedRow& row)
{
    if (!IsAccessionNumber(n))
        return -1;
    return RecordWriteResult(HoldingsFile().Write(n, EncodeHoldingsRecord(ImportHoldingsRecord(n, row))));
}

int ReadImportBase(CatalogueBase& base)
{
    // Only a record that is not there is made; one not looked at is not known missing.
    const int look = plat::LookAtFile(kCatalogueBasePath);
    if (look != 0 && look != ENOENT)
        return -2;
    if (look == ENOENT) {
        // Works on a copy so that `base` changes only once the file has been created. Fields other
        // than the two zeroed here keep the caller's values and are written with them.
        CatalogueBase empty = base;
        empty.registeredCount = 0;
        empty.highestAccessionNumber = 0;
        const int err = plat::CreateExclusive(kCatalogueBasePath, EncodeCatalogueBase(empty));
        if (err == 0) {
            base = empty;
            return 0;
        }
        // Another PC created it meanwhile: read theirs.
        if (!plat::FileExists(kCatalogueBasePath))
            return -1;
    }
    std::string bytes;
    // `base` is decoded only from a record read in full; on -2 it keeps what the caller had in it.
    if (CatalogueBaseFile().Read(1, bytes) != RecordResult::Done)
        return -2;
    DecodeCatalogueBase(bytes, base);
    return 0;
}

int RaiseImportBase(int highest, CatalogueBase& base)
{
    // A run that registered no row comes here with 0 and ends without touching the stored base.
    if (!IsAccessionNumber(highest))
        return 0;
    return RaiseCatalogueBase(highest, base);
}

bool ImportBaseCovers(const CatalogueBase& base, int n)
{
    // Both halves are needed: a base whose highest number already reaches n may still hold a lower
    // file number than n's, and must then be raised.
    return !IsAccessionNumber(n) ||
           (base.highestAccessionNumber >= n && base.highestFileNumber >= RecordFileNumber(n));
}

} // namespace sx::inport
