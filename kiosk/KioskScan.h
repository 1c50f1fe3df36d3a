#pragma once
// The lending page's one scan field: a scan of 1 to 10 digits widened to the
// ten digits of the suite's user numbers and book codes (the short layouts
// of earlier versions take this school's number), its class, and a pupil's
// user file read into one of two sets of values. Nothing here writes a file.
#include <cstdint>
#include "platform/UnicodeString.h"

namespace sx::kiosk {

// What the classification needs of the start-up's settings.
struct ScanSettings {
    int schoolNumber = 0;       // this school's number
    UnicodeString schoolNumber3; // the same as three digits
    int bookMode = 0;           // 2 earlier-version 10 digits, 3 earlier-version 6
    int userMode = 0;           // 2 earlier-version 6 digits
};

// The ten-digit form of a scan, or empty when no rule widens it.
UnicodeString NormalizeKioskBarcode(UnicodeStringView scan, const ScanSettings& settings);

bool IsAllDigits(UnicodeStringView text);

// The parts of a classified code.
struct ScanValues {
    UnicodeString code; // the normalised ten digits (what the scan field shows)
    std::uint64_t number = 0;
    int kind = 0; // first digit of a user number
    UnicodeString schoolText;
    int school = 0;
    UnicodeString yearText; // characters 5-6 of a user number
    int year = 0;
    int serial = 0;
    UnicodeString accessionText; // characters 5-10 of a book code
    int accession = 0;
};

enum ScanClass : int {
    kScanPupil = 1,
    kScanStaff = 2,
    kScanGeneral = 3,
    kScanOtherSchoolUser = 4,
    kScanBook = 5,
    kScanOtherSchoolBook = 6,
    kScanCommand8 = 8,
    kScanCommand9 = 9,
    kScanBadFirstDigit = -1,
    kScanNotNormalised = -200,
    kScanNoDigits = -9,
};
inline constexpr const char16_t* kCommandCode9 = u"9999999999";
inline constexpr const char16_t* kCommandCode8 = u"8888888888";

// The class of a scan; `values.code` holds the normalised code whenever
// normalisation ran (empty when it widened nothing).
int FindUserByBarcode(UnicodeStringView scan, const ScanSettings& settings, ScanValues& values);

// 1..3 the kind; -1 not ten long; -2 first digit not 1-3; -3 another
// school's number (000 included unless this school's number is 0).
int ParseUserId(UnicodeStringView number, int schoolNumber, ScanValues& values);

// A pupil as the lending page and the commits keep one.
struct PupilValues {
    UnicodeString numberText;
    std::uint64_t number = 0;
    UnicodeString state, grade, className, seat, name, reading, account;
    std::int16_t gradeNumber = 0, classNumber = 0;
};

enum class PupilTarget { Chosen, PreviousBorrower };

// 0 or 8 (state "2") accepted; -1 not ten digits; -4 no file (or one that
// cannot be read); -5 seven lines or fewer; -6 state "0". With `showReading`
// a non-empty reading replaces the name. Only pupils' folders are read.
int ReadKioskUserFile(PupilTarget target, UnicodeStringView userNumber, bool showReading, PupilValues& pupil);

// The name before the first "／" (else the first "/") of a name field; the
// reading after it, at most 30 characters, into `reading` (left as it was
// when there is no separator).
UnicodeString SplitNameReading(UnicodeStringView field, UnicodeString& reading);

} // namespace sx::kiosk
