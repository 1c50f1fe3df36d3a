#pragma once
// A scanned or typed book barcode becomes an accession number, by the book
// barcode mode of the system settings and the window's other-school rule.
#include "common/SystemSettings.h"
#include "platform/UnicodeString.h"

namespace sx {

// The items of the window's pick list CBschool.
enum OtherSchoolRule : int {
    kOtherSchoolNone = -1,       // no item chosen
    kOtherSchoolLastSix = 0,     // "0,検査しない（下6桁を利用）"
    kOtherSchoolLastFive = 1,    // "1,検査しない（下5桁を利用）"
    kOtherSchoolCheck = 2,       // "2,検査する（他校を除外）"
};

struct BarcodeReading {
    BookBarcodeLayout layout;         // line 4 of the system settings
    int schoolNumber = 0;             // this school's number
    UnicodeString schoolNumberText;   // the same as the window's Lschoolnum holds it
    int otherSchoolRule = kOtherSchoolNone;
};

// The reading of the running program: SystemEnv().book, SchoolEnv(), and the rule given.
BarcodeReading CurrentBarcodeReading(int otherSchoolRule);

// The accession number of the code, or 0 when it is refused or cannot be read
// (also for a number outside 1..999999). `scannedSchoolNumber` receives the
// school the code names (this school's number under rules 0 and 1).
int BarcodeToAccessionNumber(UnicodeStringView code, const BarcodeReading& reading,
                             int& scannedSchoolNumber);

// The caller's acceptance: a non-zero number, and under rule 2 only this school's codes.
bool AcceptsDecodedBarcode(int accessionNumber, int scannedSchoolNumber, const BarcodeReading& reading);

// The number as the window shows it in Eznum: six digits with leading zeros.
UnicodeString AccessionNumberText(int accessionNumber);

} // namespace sx
