#pragma once
// Every code the desk receives in a scan field is first classified: a command
// code, a user card or a book, and turned into the 10-digit user number or the
// 6-digit accession number that the rest of the desk looks up.
#include "catalogue/BarcodeToAccession.h"
#include "platform/UnicodeString.h"

namespace sx::desk {

enum ScanResult : int {
    kScanBook = 0,
    kScanPupil = 1,
    kScanStaff = 2,
    kScanGeneral = 3,
    kScanCommand8 = 8, // "8888888888"
    kScanCommand9 = 9, // "9999999999"
    kScanUnknown = -1, // not recognised, an empty code, another school's code
};

struct ScanClassification {
    int result = kScanUnknown;
    UnicodeString itemResultId;     // the user number, or the accession number as six digits
    bool otherSchoolNotice = false; // the desk shows "他館の資料をスキャンしました！"
};

inline constexpr const char16_t* kOtherSchoolNotice = u"他館の資料をスキャンしました！";

// The classification alone, by the layouts in `reading` (its desk field chooses
// the user field's or the book fields' rules). Shows nothing.
ScanClassification ClassifyScan(UnicodeStringView code, const BarcodeReading& reading);

// The desk's routine: field 0 the lending page's user field, 1 the book
// fields; the running program's settings. Shows the other-school notice when
// a book rule declines another school's code. Returns the result and sets
// `itemResultId`.
int ClassifyBarcode(UnicodeStringView code, int field, UnicodeString& itemResultId);

} // namespace sx::desk
