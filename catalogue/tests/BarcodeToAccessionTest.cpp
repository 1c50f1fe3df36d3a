/*
 * Checks how a scanned code becomes an accession number, mostly through tables whose rows pair a
 * code and its settings with the expected outcome. Reading builds those settings for school 9
 * without touching the program's own; a single test changes the global settings and puts them
 * back. Decoding and acceptance are checked as separate steps, since a code can decode to a number
 * and still be refused. The desk's fields go through the same decoder but also expect a filled
 * decision.
 */
#include "catalogue/BarcodeToAccession.h"

#include <gtest/gtest.h>

#include "common/SchoolSettings.h"
#include "common/SystemSettings.h"

namespace {

using sx::BarcodeReading;

constexpr int kThisSchool = 9;
constexpr int kNone = sx::kOtherSchoolNone;

// Only mode 4 needs positions here; the other modes are decoded without any layout members being
// set.
BarcodeReading Reading(int mode, int rule)
{
    BarcodeReading reading;
    reading.layout.mode = mode;
    if (mode == 4) {
        // A custom layout of 8 characters: school 1-2, number 3-8.
        reading.layout.totalDigits = 8;
        reading.layout.schoolStart = 1;
        reading.layout.schoolLength = 2;
        reading.layout.itemStart = 3;
        reading.layout.itemLength = 6;
    }
    reading.schoolNumber = kThisSchool;
    reading.schoolNumberText = u"009";
    reading.otherSchoolRule = rule;
    return reading;
}

// `number` and `scannedSchool` are what the decoder yields, `accepted` what the separate check
// makes of them. For "0012123456" in mode 0 under rule 2 the decoder still gives 123456 and school
// 12, and only the check refuses it because 12 is not 9.
struct BarcodeCase {
    int mode;
    int rule;
    const char16_t* code;
    int number;
    int scannedSchool;
    bool accepted;
};

// Rules: 0 last six digits, 1 last five, 2 check for other schools, -1 none chosen.
const BarcodeCase kCases[] = {
    // Mode 0: standard 10 digits, "0", school 2-4, number 5-10.
    {0, 2, u"0009123456", 123456, 9, true},
    {0, 2, u"0012123456", 123456, 12, false}, // another school, refused under the check
    {0, 1, u"0009123456", 23456, 9, true},
    {0, 1, u"0012123456", 23456, 9, true}, // without the check every code is this school's
    {0, 0, u"0012123456", 123456, 9, true},
    {0, kNone, u"0012123456", 123456, 12, true}, // the refusal belongs to rule 2 alone
    {0, 2, u"12345678", 0, 0, false},            // no form, longer than 6: unreadable under the check
    {0, 1, u"12345678", 45678, 9, true},
    {0, 0, u"12345678", 345678, 9, true},
    {0, kNone, u"12345678", 345678, 9, true},
    {0, 2, u"1009123456", 0, 0, false}, // first character not "0"
    {0, 0, u"4711", 4711, 9, true},
    {0, 1, u"4711", 4711, 9, true},
    {0, 2, u"4711", 4711, 9, true},
    {0, 1, u"123456", 23456, 9, true},
    // Mode 1: standard 7 digits, "0", number 2-7, the school is this school.
    {1, 2, u"0123456", 123456, 9, true},
    {1, 1, u"0123456", 23456, 9, true},
    {1, 0, u"0123456", 123456, 9, true},
    {1, 2, u"1123456", 0, 0, false},
    {1, 0, u"1123456", 123456, 9, true},
    // Mode 2: earlier 10 digits, 5th character "0", school 2-4, number 6-10.
    {2, 2, u"0009012345", 12345, 9, true},
    {2, 2, u"0012012345", 12345, 12, false},
    {2, 0, u"0009123456", 123456, 9, true}, // no form: the last six characters
    {2, 2, u"0009123456", 0, 0, false},
    {2, 1, u"0009123456", 23456, 9, true},
    // Mode 3: earlier 6 digits, "0", number 2-6.
    {3, 2, u"012345", 12345, 9, true},
    {3, 1, u"099999", 99999, 9, true},
    {3, 2, u"112345", 112345, 9, true}, // no form, 6 characters: the whole code
    {3, 2, u"4711", 4711, 9, true},
    // Mode 4: custom, the layout's total, school and number parts.
    {4, 2, u"09001234", 1234, 9, true},
    {4, 2, u"12001234", 1234, 12, false},
    {4, 0, u"12001234", 1234, 9, true},
    {4, 1, u"12123456", 23456, 9, true},
    {4, 2, u"0900123", 0, 0, false}, // not the layout's length
    {4, 1, u"0900123", 123, 9, true},
    {4, 0, u"4711", 4711, 9, true},
    // What is no accession number is refused.
    {0, 2, u"", 0, 9, false},
    {0, 2, u"-00012", 0, 9, false},
    {0, 2, u"0009-12345", 0, 9, false},
    {0, 2, u"0009000000", 0, 9, false},
};

// In the rows with number 0, a school of 0 means that no form fitted the code under rule 2, while
// school 9 means a school was settled but the digits gave no usable number. Where a form does not
// fit and another rule applies, the tail counts: "0009123456" in mode 2 has "1" as its fifth
// character, so rule 0 takes the last six digits, 123456, and rule 1 the last five, 23456.
TEST(BarcodeToAccessionNumber, DecodesEveryModeUnderEveryRule)
{
    for (const BarcodeCase& c : kCases) {
        // The trace prints the row's 0-based index, which finds the failing line in the table.
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " rule " << c.rule << " case " << (&c - kCases));
        const BarcodeReading reading = Reading(c.mode, c.rule);
        // No row expects -1, so a decoder that left the school unset would fail.
        int scanned = -1;
        const int n = sx::BarcodeToAccessionNumber(c.code, reading, scanned);
        EXPECT_EQ(n, c.number);
        EXPECT_EQ(scanned, c.scannedSchool);
        EXPECT_EQ(sx::AcceptsDecodedBarcode(n, scanned, reading), c.accepted);
    }
}

// Widens the custom layout to 2 school and 8 number digits, because six digits could never exceed
// the limit. "0912345678" holds 12345678 and is refused; "0900999999" holds 00999999, the highest
// number, and passes.
TEST(BarcodeToAccessionNumber, RefusesANumberBeyondTheHighestAccessionNumber)
{
    BarcodeReading reading = Reading(4, sx::kOtherSchoolCheck);
    reading.layout.totalDigits = 10;
    reading.layout.itemLength = 8;
    int scanned = 0;
    EXPECT_EQ(sx::BarcodeToAccessionNumber(u"0912345678", reading, scanned), 0);
    EXPECT_EQ(sx::BarcodeToAccessionNumber(u"0900999999", reading, scanned), 999999);
}

// Mode 7 has no form of its own. The last-six rule still yields a number, but under the check the
// ten characters are unreadable, although mode 0 would decode the same code.
TEST(BarcodeToAccessionNumber, ModeOutsideTheTableReadsOnlyTheFallbacks)
{
    int scanned = 0;
    EXPECT_EQ(sx::BarcodeToAccessionNumber(u"0009123456", Reading(7, sx::kOtherSchoolLastSix), scanned), 123456);
    EXPECT_EQ(sx::BarcodeToAccessionNumber(u"0009123456", Reading(7, sx::kOtherSchoolCheck), scanned), 0);
}

// The six-digit code of mode 3 carries no school, so the expected 21 can come only from the
// settings made here. It differs from the 9 used elsewhere.
TEST(BarcodeToAccessionNumber, CurrentReadingTakesTheProgramsSettings)
{
    const sx::SystemSettings savedSystem = sx::SystemEnv();
    const sx::SchoolSettings savedSchool = sx::SchoolEnv();
    sx::SystemEnv().book.mode = 3;
    sx::SchoolEnv().schoolNumber = 21;
    sx::SchoolEnv().schoolNumberText = u"21";
    const BarcodeReading reading = sx::CurrentBarcodeReading(sx::kOtherSchoolCheck);
    // Use only EXPECT checks from here on: they let the test run on to the restore, while a
    // failing ASSERT would leave the changed settings to later tests.
    int scanned = 0;
    EXPECT_EQ(sx::BarcodeToAccessionNumber(u"012345", reading, scanned), 12345);
    EXPECT_EQ(scanned, 21);
    sx::SystemEnv() = savedSystem;
    sx::SchoolEnv() = savedSchool;
}

// `tail` goes into the desk's forcedTail, and the members from `book` on are the expected
// decision. `book` and `number` are independent: "0009000000" counts as a book with text "000000"
// although its number is 0.
struct DeskCase {
    int field;
    int mode;
    int tail;
    const char16_t* code;
    int number;
    bool book;
    bool otherSchool;
    bool userLike;
    const char16_t* text;
};

// The desk's fields: school 009, user cards of the standard ten digits.
const DeskCase kDeskCases[] = {
    {sx::kDeskUserField, 0, 0, u"0009123456", 123456, true, false, false, u"123456"},
    {sx::kDeskUserField, 0, 0, u"0012123456", 0, false, true, false, u""},
    {sx::kDeskUserField, 0, 0, u"0009000000", 0, true, false, false, u"000000"}, // a book, though no number
    {sx::kDeskUserField, 0, 5, u"12345678", 45678, true, false, false, u"045678"},
    {sx::kDeskUserField, 0, 9, u"12345678", 345678, true, false, false, u"345678"},
    {sx::kDeskBookField, 0, 0, u"1009200001", 0, false, false, true, u""},
    {sx::kDeskBookField, 2, 0, u"1009012345", 12345, true, false, true, u"012345"},
    {sx::kDeskBookField, 0, 6, u"0012123456", 123456, true, false, false, u"123456"},
    {sx::kDeskBookField, 0, 8, u"12345678", 0, false, false, false, u""},
};

// The field and the tail change the outcome for one and the same code. "0012123456" in the user
// field is another school's and gives 0, while in the book field with tail 6 it gives 123456.
TEST(BarcodeToAccessionNumber, DeskFieldsReadByTheDesksRules)
{
    for (const DeskCase& c : kDeskCases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - kDeskCases));
        // No other-school rule is chosen, so a refusal in these rows comes from the desk's own
        // rules.
        BarcodeReading reading = Reading(c.mode, kNone);
        reading.desk.field = c.field;
        reading.desk.forcedTail = c.tail;
        reading.desk.schoolNumber3 = u"009";
        // Created anew for each row, so no flag can carry over from the row before.
        sx::DeskBarcodeDecision decision;
        int scanned = 0;
        EXPECT_EQ(sx::BarcodeToAccessionNumber(c.code, reading, scanned, &decision), c.number);
        EXPECT_EQ(decision.book, c.book);
        EXPECT_EQ(decision.otherSchool, c.otherSchool);
        EXPECT_EQ(decision.userLike, c.userLike);
        EXPECT_EQ(decision.accessionText, UnicodeString(c.text));
    }
}

// Without a desk field set, the decoder must clear a decision it is handed. Both flags start as
// true because untouched defaults would prove nothing.
TEST(BarcodeToAccessionNumber, TheWindowsReadingLeavesTheDesksDecisionEmpty)
{
    sx::DeskBarcodeDecision decision;
    decision.book = true;
    decision.otherSchool = true;
    int scanned = 0;
    EXPECT_EQ(sx::BarcodeToAccessionNumber(u"0012123456", Reading(0, sx::kOtherSchoolCheck), scanned, &decision),
              123456);
    EXPECT_EQ(scanned, 12);
    EXPECT_FALSE(decision.book);
    EXPECT_FALSE(decision.otherSchool);
}

// Shorter numbers are filled with zeros on the left; six digits come back unchanged.
TEST(AccessionNumberText, ShowsSixDigits)
{
    EXPECT_EQ(sx::AccessionNumberText(42), u"000042");
    EXPECT_EQ(sx::AccessionNumberText(123456), u"123456");
}

} // namespace
