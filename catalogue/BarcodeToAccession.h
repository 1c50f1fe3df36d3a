#pragma once
// A scanned or typed book barcode becomes an accession number, by the book
// barcode mode of the system settings and the window's other-school rule; or,
// for the circulation desk's scan fields, by the desk's own order of rules.
#include "common/SystemSettings.h"
#include "platform/UnicodeString.h"

namespace sx {

// The items of the window's pick list CBschool.
enum OtherSchoolRule : int {
    kOtherSchoolNone = -1,    // no item chosen
    kOtherSchoolLastSix = 0,  // "0,検査しない（下6桁を利用）"
    kOtherSchoolLastFive = 1, // "1,検査しない（下5桁を利用）"
    kOtherSchoolCheck = 2,    // "2,検査する（他校を除外）"
};

// Whose rules read the code: the cataloguing window's, or one of the desk's
// two kinds of scan field.
enum BarcodeScanField : int {
    kCatalogueWindowField = -1,
    kDeskUserField = 0, // the lending page's user field
    kDeskBookField = 1, // the book fields of the lending and the return page
};

// What the desk's fields read besides the book layout. The desk tests the
// length-10 form in every book mode, knows user cards (a code laid out as a
// user card is no book in a book field unless a book rule takes it), cuts a
// forced tail of digits, and declines another school's code with a notice.
struct DeskScanRules {
    int field = kCatalogueWindowField;
    int userMode = 0;            // line 5: 0 standard 10, 1 standard 7, 2 V3 6, 3 custom
    int forcedTail = 0;          // line 8: 5 or 6 digits; 8 and 9 cut 6 in the user field, none in a book field
    UnicodeString schoolNumber3; // this school's number as three digits
};

struct BarcodeReading {
    BookBarcodeLayout layout;       // line 4 of the system settings
    int schoolNumber = 0;           // this school's number
    UnicodeString schoolNumberText; // the same as the window's Lschoolnum holds it
    int otherSchoolRule = kOtherSchoolNone;
    DeskScanRules desk; // field kCatalogueWindowField: the window's rules
};

// What a desk field's reading decided besides the number.
struct DeskBarcodeDecision {
    bool book = false;           // a book rule accepted the code (its number may be 0)
    bool otherSchool = false;    // declined as another school's code: the desk shows its notice
    bool userLike = false;       // book field: the code as scanned is laid out as a user card
    UnicodeString accessionText; // the accepted number as exactly six digits (or more, for a longer custom part)
};

// The reading of the running program: SystemEnv().book, SchoolEnv(), and the rule given.
BarcodeReading CurrentBarcodeReading(int otherSchoolRule);
// The desk's reading of one of its fields: the book and user layouts, this
// school's three digits and the forced tail of the running program.
BarcodeReading CurrentDeskBarcodeReading(int field);

// The accession number of the code, or 0 when it is refused or cannot be read
// (also for a number outside 1..999999). `scannedSchoolNumber` receives the
// school the code names (this school's number under rules 0 and 1).
// With a desk field in `reading.desk`, the desk's rules decide and `decision`
// (when given) tells what they decided; the other-school rule is then unused.
int BarcodeToAccessionNumber(UnicodeStringView code, const BarcodeReading& reading, int& scannedSchoolNumber,
                             DeskBarcodeDecision* decision = nullptr);

// The caller's acceptance: a non-zero number, and under rule 2 only this school's codes.
bool AcceptsDecodedBarcode(int accessionNumber, int scannedSchoolNumber, const BarcodeReading& reading);

// The number as the window shows it in Eznum: six digits with leading zeros.
UnicodeString AccessionNumberText(int accessionNumber);

} // namespace sx
