#pragma once
// The two look-ups behind every row of the loan list: the borrower's grade,
// class, seat and name from the user file, and the book's title and
// catalogue values from its short record. Both read through the lending
// library's readers, as the desk does.
#include <array>
#include "platform/UnicodeString.h"

namespace sx::overdue {

// Emptied and zeroed before every look-up.
struct BorrowerValues {
    UnicodeString gradeText;
    int gradeNumber = 0;
    UnicodeString classText; // as the PC's class display mode shows it
    int classNumber = 0;
    UnicodeString seatText;
    int seatNumber = 0;
    UnicodeString name; // without a reading after "／" or "/"
    int sortKey = 0;    // grade x 10000 + class x 100 + seat
};

enum : int {
    kBorrowerRead = 0,
    kBorrowerNotFound = 9, // no user file, fewer than six lines, unreadable, or no ten-digit number
    kBorrowerBadKind = -1, // kind not 1, 2 or 3
};
int ReadLoanBorrower(int kind, UnicodeStringView userNumber, BorrowerValues& values);

struct BookValues {
    UnicodeString title; // "書誌情報なし" when the record has none
    UnicodeString classification;
    int materialKind = 0; // "$q": its code before ":"
    std::array<UnicodeString, 3> codes; // "$C", "$c", "$d"
};

enum : int {
    kBookRead = 0,     // also for an empty or unreadable record
    kBookNoFile = -1,  // no short-record file: no values
};
int ReadLoanBookData(int n, BookValues& values);

} // namespace sx::overdue
