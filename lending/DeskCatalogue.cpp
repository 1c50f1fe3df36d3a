/*
 * Answers the desk's questions about a scanned item from the catalogue's record files and writes
 * the holdings record of a desk registration. Reads take an accession number, fetch one record and
 * reduce it to a status code or to the few fields the desk shows; the write goes the other way,
 * from desk values to an encoded record. Outcomes are returned as small integers, and nothing is
 * kept between calls.
 */
#include "lending/DeskCatalogue.h"

#include "catalogue/HoldingsStatus.h"
#include "catalogue/RecordFiles.h"
#include "catalogue/RecordTextHelpers.h"
#include "platform/FileIO.h"

namespace sx::lending {

int ReadHoldingsRecord(int n)
{
    plat::CreateDir(u"\\SHELVXDAT\\WZFLAG41");
    HoldingsRecord record;
    return ReadHoldingsStatus(n, record);
}

int ReadShortBookRecord(int n, BookItemValues& item)
{
    plat::CreateDir(u"\\SHELVXDAT\\ZLDATA41");
    UnicodeString text;
    const int read = ReadTextRecord(ShortBookRecord, n, text);
    if (read == kRecordNoFile)
        return -1;
    if (read != kRecordRead)
        return -2;

    item = {};
    bool title = false, group = false, number = false;
    // Once T, R and r have been seen, later fields are passed over, so b is taken when it comes
    // before the last of them. Until then a repeated tag overwrites the earlier value.
    ForEachTaggedField(text, [&](char16_t tag, UnicodeStringView value) {
        if (title && group && number)
            return;
        switch (tag) {
        case u'T':
            item.title = UnicodeString(value);
            title = true;
            break;
        case u'R':
            item.copyGroup = plat::LeadingInt(value.substr(0, 5));
            group = true;
            break;
        case u'r':
            item.copyNumber = plat::LeadingInt(value.substr(0, 5));
            number = true;
            break;
        case u'b': item.classText = UnicodeString(value); break;
        default: break;
        }
    });
    if (!title)
        item.title = kNoBibliographicData;
    return 0;
}

int WriteHoldingsRecord(int n, const DeskHoldingsValues& values)
{
    if (!IsAccessionNumber(n))
        return -1;
    HoldingsRecord r;
    r.accessionNumber = n;
    r.acceptanceDate = values.acceptDate;
    r.publicationYear = values.publishYear;
    r.acceptanceYear = values.schoolYear;
    r.expenseItemCode = values.expenseCode;
    r.materialKindCode = static_cast<std::int8_t>(values.materialCode & 0xFF);
    r.status = kStatusRegistered;
    // Three yes/no marks packed as decimal digits: hundreds for no school year, tens for no
    // expense code, ones for class 10 (none). No year, expense 5 and class 10 give 101; the
    // largest value, 111, still fits in eight bits.
    r.provisionalFlags = static_cast<std::int8_t>(
        (values.schoolYear == 0 ? 100 : 0) + (values.expenseCode == 0 ? 10 : 0) + (values.classCode == 10 ? 1 : 0));
    r.mainClass = static_cast<std::int8_t>(values.classCode & 0xFF);
    r.materialCode = MapMaterialCode(values.classText);
    r.sizeCode = MapSizeCode(values.bookSize);
    switch (HoldingsFile().Write(n, EncodeHoldingsRecord(r))) {
    case RecordResult::Done: return 0;
    case RecordResult::NotCreated:
    case RecordResult::BadNumber: return -1;
    case RecordResult::StillMissing: return -2;
    case RecordResult::UpdateFailed:
    case RecordResult::ShortFile: return -3;
    default: return -4;
    }
}

} // namespace sx::lending
