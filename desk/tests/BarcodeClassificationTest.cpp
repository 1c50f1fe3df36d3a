#include "desk/BarcodeClassification.h"

#include <gtest/gtest.h>

#include "common/SchoolSettings.h"
#include "common/SystemSettings.h"
#include "common/testing/ProgramFixture.h"

namespace {

using sx::BarcodeReading;
using sx::desk::ClassifyScan;

constexpr int U = sx::kDeskUserField;
constexpr int B = sx::kDeskBookField;

// School 123; book mode 4 is a custom layout of 13 characters with the
// school part at 2 for 3 and the accession number at 8 for 6.
BarcodeReading Reading(int field, int bookMode, int userMode, int tail)
{
    BarcodeReading r;
    r.layout.mode = bookMode;
    if (bookMode == 4) {
        r.layout.totalDigits = 13;
        r.layout.schoolStart = 2;
        r.layout.schoolLength = 3;
        r.layout.itemStart = 8;
        r.layout.itemLength = 6;
    }
    r.schoolNumber = 123;
    r.schoolNumberText = u"123";
    r.desk.field = field;
    r.desk.userMode = userMode;
    r.desk.forcedTail = tail;
    r.desk.schoolNumber3 = u"123";
    return r;
}

struct Case {
    int field, bookMode, userMode, tail;
    const char16_t* code;
    int result;
    const char16_t* id;
    bool notice;
};

const Case kCases[] = {
    // The user field.
    {U, 0, 0, 0, u"", -1, u"", false},
    {U, 0, 0, 0, u"1123200001", 1, u"1123200001", false},
    {U, 0, 0, 0, u"2123000005", 2, u"2123000005", false},
    {U, 0, 0, 0, u"3123000007", 3, u"3123000007", false},
    {U, 0, 3, 0, u"1123200001", 1, u"1123200001", false}, // ten characters in every user mode
    {U, 0, 0, 0, u"1999200001", -1, u"", false},          // another school's ten characters: no notice
    {U, 0, 0, 0, u"0999004567", -1, u"", false},
    {U, 0, 0, 0, u"0123004567", 0, u"004567", false},
    {U, 2, 0, 0, u"0123004567", 0, u"004567", false},  // the ten-digit form in another book mode
    {U, 0, 0, 0, u"4123004567", 0, u"004567", false},  // not "0": its last six digits
    {U, 0, 1, 0, u"1200001", 1, u"1123200001", false}, // standard 7 user card
    {U, 0, 1, 0, u"4200001", 0, u"200001", false},
    {U, 1, 0, 0, u"0123456", 0, u"123456", false},    // standard 7 book
    {U, 0, 2, 0, u"988123", 2, u"2123000123", false}, // earlier 6: staff
    {U, 0, 2, 0, u"989123", 3, u"3123000123", false}, // general user
    {U, 0, 2, 0, u"915123", 1, u"1123150123", false}, // pupil of 15
    {U, 3, 0, 0, u"012345", 0, u"012345", false},     // earlier 6 book
    {U, 3, 2, 0, u"912345", 1, u"1123120345", false}, // a user card before the book rules
    {U, 0, 0, 0, u"42", 0, u"000042", false},
    {U, 0, 0, 6, u"4123234567", 0, u"234567", false}, // not "0" under the tail: the last six
    {U, 0, 0, 5, u"4123234567", 0, u"034567", false}, // the last five
    {U, 0, 0, 8, u"4123234567", 0, u"234567", false}, // 8 and 9 cut six in the user field
    {U, 0, 0, 9, u"4123234567", 0, u"234567", false},
    {U, 0, 0, 6, u"41234567", 0, u"234567", false}, // the tail reads a code of no layout's length
    // Without the tail option a code longer than every layout (a publisher's
    // code, two cards run together) is refused; a shorter one is read as the rules say.
    {U, 0, 0, 0, u"9784101234567", -1, u"", false},
    {U, 0, 0, 0, u"11232000011123200002", -1, u"", false},
    {U, 0, 0, 0, u"12300004567", -1, u"", false},
    {U, 4, 0, 0, u"X123ABC0045670", -1, u"", false}, // one past the custom length
    {U, 0, 0, 0, u"41234567", 0, u"234567", false},
    {U, 0, 0, 0, u"012345", 0, u"012345", false}, // a hand-typed accession number
    {U, 0, 0, 0, u"12345", 0, u"012345", false},
    // Labels of 11 to 14 characters under the tail option.
    {U, 0, 0, 6, u"12300004567", 0, u"004567", false},
    {U, 0, 0, 6, u"123000004567", 0, u"004567", false},
    {U, 0, 0, 6, u"1230000004567", 0, u"004567", false},
    {U, 0, 0, 6, u"12300000004567", 0, u"004567", false},
    {U, 0, 0, 5, u"12300014567", 0, u"014567", false},
    {U, 0, 0, 5, u"123000214567", 0, u"014567", false},
    {U, 0, 0, 5, u"1230000214567", 0, u"014567", false},
    {U, 0, 0, 5, u"12300000214567", 0, u"014567", false},
    {U, 0, 0, 9, u"9784101234567", 0, u"234567", false}, // 9 cuts six here
    {U, 0, 0, 6, u"11232000011123200002", 0, u"200002", false},
    {U, 4, 0, 0, u"X123ABC004567", 0, u"004567", false}, // rebuilt to 0123004567
    {U, 4, 0, 0, u"X456ABC004567", -1, u"", true},       // rebuilt to another school's code
    // The book fields.
    {B, 0, 0, 0, u"", -1, u"", false},
    {B, 0, 0, 0, u"42", 0, u"000042", false},
    {B, 0, 0, 0, u"0123004567", 0, u"004567", false},
    {B, 0, 0, 0, u"0999004567", -1, u"", true},
    {B, 0, 0, 6, u"0999004567", 0, u"004567", false}, // the forced tail makes no school check
    {B, 0, 0, 5, u"0999014567", 0, u"014567", false},
    {B, 0, 0, 8, u"0999004567", -1, u"", true}, // 8 and 9 act as no tail in a book field
    {B, 0, 0, 9, u"0999004567", -1, u"", true},
    {B, 0, 0, 0, u"4101010013", -1, u"", false},    // ten characters, not "0", no user card
    {B, 0, 0, 0, u"9784101010014", -1, u"", false}, // no rule without a tail
    {B, 0, 0, 0, u"1230000004567", -1, u"", false},
    {B, 0, 0, 8, u"1230000004567", -1, u"", false},
    // Labels of 11 to 14 characters under the tail option.
    {B, 0, 0, 6, u"12300004567", 0, u"004567", false},
    {B, 0, 0, 6, u"123000004567", 0, u"004567", false},
    {B, 0, 0, 6, u"1230000004567", 0, u"004567", false},
    {B, 0, 0, 6, u"12300000004567", 0, u"004567", false},
    {B, 0, 0, 5, u"12300014567", 0, u"014567", false},
    {B, 0, 0, 5, u"123000214567", 0, u"014567", false},
    {B, 0, 0, 5, u"1230000214567", 0, u"014567", false},
    {B, 0, 0, 5, u"12300000214567", 0, u"014567", false},
    {B, 0, 0, 6, u"9784101010014", 0, u"010014", false},
    {B, 4, 0, 6, u"X123ABC0045670", 0, u"045670", false}, // one past the custom length
    {B, 0, 0, 6, u"97841010", 0, u"841010", false},
    {B, 0, 0, 0, u"1123200001", 1, u"1123200001", false}, // a user card in a book field
    {B, 0, 0, 0, u"1999200001", 1, u"1999200001", false}, // ... without the school check
    {B, 0, 0, 6, u"1123200001", 1, u"1123200001", false}, // the tail leaves user cards alone
    {B, 2, 0, 0, u"1123012345", 0, u"012345", false},     // earlier 10: fifth character "0"
    {B, 2, 0, 0, u"1999012345", 1, u"1999012345", true},  // another school's: declined, then the user
    {B, 2, 0, 0, u"1123212345", 1, u"1123212345", false},
    {B, 1, 1, 0, u"0123456", 0, u"123456", false},
    {B, 1, 1, 0, u"1200001", 1, u"1123200001", false},
    {B, 3, 2, 0, u"012345", 0, u"012345", false},
    {B, 3, 2, 0, u"988123", 2, u"2123000123", false},
    {B, 4, 0, 0, u"X123ABC004567", 0, u"004567", false},
    {B, 4, 0, 0, u"X456ABC004567", -1, u"", true},
};

TEST(ClassifyScan, SortsCodesByFieldModeAndTail)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - kCases));
        const auto got = ClassifyScan(c.code, Reading(c.field, c.bookMode, c.userMode, c.tail));
        EXPECT_EQ(got.result, c.result);
        if (c.result >= 0 && c.result <= 3) {
            EXPECT_EQ(got.itemResultId, UnicodeString(c.id));
        }
        EXPECT_EQ(got.otherSchoolNotice, c.notice);
    }
}

TEST(ClassifyScan, CommandCodesComeBeforeEveryRule)
{
    for (int field : {U, B})
        for (int bookMode = 0; bookMode <= 4; ++bookMode)
            for (int userMode = 0; userMode <= 3; ++userMode)
                for (int tail : {0, 5, 6, 8, 9}) {
                    SCOPED_TRACE(::testing::Message() << field << bookMode << userMode << tail);
                    const BarcodeReading r = Reading(field, bookMode, userMode, tail);
                    EXPECT_EQ(ClassifyScan(u"9999999999", r).result, 9);
                    EXPECT_EQ(ClassifyScan(u"8888888888", r).result, 8);
                }
}

class ClassifyBarcodeTest : public sx::testing::ProgramFixture {};

TEST_F(ClassifyBarcodeTest, ShowsTheOtherSchoolNoticeOnceAndTakesTheRunningSettings)
{
    sx::SchoolEnv().schoolNumber = 123;
    sx::SchoolEnv().schoolNumber3 = u"123";
    sx::SystemEnv().book.mode = 0;
    sx::SystemEnv().user.mode = 0;
    sx::SystemEnv().trailingDigitsRule = 0;
    UnicodeString id = u"stale";
    EXPECT_EQ(sx::desk::ClassifyBarcode(u"0999004567", 1, id), -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"他館の資料をスキャンしました！");

    sx::SystemEnv().trailingDigitsRule = 6;
    EXPECT_EQ(sx::desk::ClassifyBarcode(u"0999004567", 1, id), 0);
    EXPECT_EQ(id, u"004567");
    EXPECT_EQ(sx::desk::ClassifyBarcode(u"1123200001", 0, id), 1);
    EXPECT_EQ(id, u"1123200001");
    EXPECT_EQ(boxes.size(), 1u);
}

} // namespace
