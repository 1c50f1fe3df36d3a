/*
 * Writes pupil, staff and catalogue files, has ReadLoanBorrower and ReadLoanBookData read them
 * back, and compares the result code and the values filled in. The tests rest on two pieces of
 * program-wide state, the class display mode and the class list, which they set before the lookup
 * that depends on them. The tables run against one user number or one accession, so each case
 * overwrites the file of the case before.
 */
#include "StatusFixture.h"

#include "common/SchoolSettings.h"
#include "lending/ClassDisplayMode.h"
#include "overdue/LoanLookup.h"

using namespace sx::overdue;
using namespace sx::overdue::fixture;

namespace {

class LoanLookupTest : public StatusFixture {};

TEST_F(LoanLookupTest, APupilsValuesFollowTheClassDisplayMode)
{
    // Characters five and six of the number are 26, so this file lands in folder S26. It is
    // written once, and the three modes read the same data.
    PutPupil(u"1005260001", u"3", u"2:さくら", u"15", u"山田太郎／ヤマダタロウ");
    const std::pair<int, const char16_t*> modes[] = {
        {sx::lending::kClassWhole, u"2:さくら"}, {sx::lending::kClassNameOnly, u"さくら"}, {sx::lending::kClassNumberOnly, u"2"}};
    for (const auto& [mode, classText] : modes) {
        // The mode changes the class text only. The class number stays 2, so sorting does not
        // depend on how the class is shown.
        sx::lending::ClassDisplayModeEnv() = mode;
        BorrowerValues v;
        ASSERT_EQ(ReadLoanBorrower(1, u"1005260001", v), kBorrowerRead);
        EXPECT_EQ(v.gradeText, u"3");
        EXPECT_EQ(v.classText, classText) << mode;
        EXPECT_EQ(v.classNumber, 2);
        EXPECT_EQ(v.seatText, u"15");
        EXPECT_EQ(v.name, u"山田太郎");
        // Grade, class number and seat are packed as 3 * 10000 + 2 * 100 + 15.
        EXPECT_EQ(v.sortKey, 30215);
    }
}

TEST_F(LoanLookupTest, AClassNameGetsItsNumberFromTheClassListOrOne)
{
    struct Case {
        const char16_t* kumi; // nullptr: no KUMI.csv
        const char16_t* classValue;
        int classNumber;
    };
    const Case cases[] = {
        {u"1,うめ\r\n2,さくら\r\n", u"さくら", 2},
        {u"1,うめ\r\n2,さくら\r\n", u"もも", 1}, // not listed
        {nullptr, u"さくら", 1},                  // no list, no number
        {nullptr, u"4", 4},
        {nullptr, u"4組", 4},
    };
    for (const Case& c : cases) {
        // The list is rewritten or removed for each case, since a KUMI.csv left by an earlier case
        // would still give さくら its number 2.
        if (c.kumi)
            tree.WriteCp932(sx::kClassListPath, c.kumi);
        else
            std::filesystem::remove(tree.DataRoot() / "SHELVXGYO" / "SXI" / "KUMI.csv");
        sx::ReadClassList();
        PutPupil(u"1005260001", u"2", c.classValue, u"7", u"田中");
        BorrowerValues v;
        ASSERT_EQ(ReadLoanBorrower(1, u"1005260001", v), kBorrowerRead);
        EXPECT_EQ(v.classNumber, c.classNumber) << plat::ToUtf8(c.classValue);
        // Grade 2 and seat 7 give 20007, and the class number fills the hundreds: class 2 makes
        // 20207, class 4 makes 20407.
        EXPECT_EQ(v.sortKey, 20007 + 100 * c.classNumber);
        EXPECT_TRUE(boxes.empty()) << "no warnings";
    }
}

TEST_F(LoanLookupTest, NamesReadingsAndFilesThatCannotBeRead)
{
    struct Case {
        const char16_t* text; // the pupil's file
        int result;
        const char16_t* name;
    };
    // A slash of either width or a half-width blank ends the name, while a full-width blank stays
    // in it. The minimum counts lines, not different keys: the fourth case has no key 6 but
    // reaches six lines because key 7 comes twice.
    const Case cases[] = {
        {u"0,1\r\n3,1\r\n4,1\r\n5,1\r\n6,1\r\n7,山田/ヤマダ\r\n", 0, u"山田"},
        {u"0,1\r\n3,1\r\n4,1\r\n5,1\r\n6,1\r\n7,山田 太郎\r\n", 0, u"山田"}, // a half-width blank cuts
        {u"0,1\r\n3,1\r\n4,1\r\n5,1\r\n6,1\r\n7,山田　太郎／やまだ/たろう\r\n", 0, u"山田　太郎"},
        {u"0,1\r\n3,1\r\n4,1\r\n5,1\r\n7,早い\r\n7,後の名\r\n", 0, u"後の名"}, // a later line wins
        {u"0,0\r\n3,1\r\n4,1\r\n5,1\r\n6,1\r\n7,無効の人\r\n", 0, u"無効の人"}, // the state does not matter
        {u"0,1\r\n3,1\r\n4,1\r\n5,1\r\n7,五行\r\n", 9, u""},                   // fewer than six lines
    };
    for (const Case& c : cases) {
        PutUser(u"S26", u"1005260001", c.text);
        // Declared afresh for each case, so the empty name expected with result 9 cannot be hidden
        // by the name of the case before.
        BorrowerValues v;
        EXPECT_EQ(ReadLoanBorrower(1, u"1005260001", v), c.result) << plat::ToUtf8(c.text);
        EXPECT_EQ(v.name, c.name);
    }
    BorrowerValues v;
    EXPECT_EQ(ReadLoanBorrower(1, u"1005260099", v), kBorrowerNotFound) << "no file";
    EXPECT_EQ(ReadLoanBorrower(1, u"100526001", v), kBorrowerNotFound) << "nine digits";
    // This is the largest unsigned 64-bit value, twenty digits long; it must end as not found,
    // like the number that is too short.
    EXPECT_EQ(ReadLoanBorrower(1, u"18446744073709551615", v), kBorrowerNotFound);
    // The pupil's file still exists here, so the kind alone causes the refusal. 0 and 4 lie just
    // outside the kinds 1 to 3.
    EXPECT_EQ(ReadLoanBorrower(0, u"1005260001", v), kBorrowerBadKind);
    EXPECT_EQ(ReadLoanBorrower(4, u"1005260001", v), kBorrowerBadKind);
    // A staff member is read from T and the year digits "00".
    PutUser(u"T00", u"2005000003", u"0,1\r\n1,x\r\n2,0\r\n3,2\r\n4,\r\n7,職員の人\r\n");
    ASSERT_EQ(ReadLoanBorrower(2, u"2005000003", v), kBorrowerRead);
    EXPECT_EQ(v.name, u"職員の人");
    // The lookup gives staff no sort key of their own; the 88888 in a staff row of the scan is not
    // set here.
    EXPECT_EQ(v.sortKey, 0);
}

TEST_F(LoanLookupTest, ShortRecordsGiveTitleKindClassAndCodes)
{
    struct Case {
        const char16_t* fields;
        const char16_t* title;
        int kind;
        const char16_t* classification;
        std::array<const char16_t*, 3> codes;
    };
    // A kind is cut to five characters and read up to the colon, so 12:図鑑 gives 12 and 123456
    // gives 12345. The codes keep their text after the colon and stand in the order $C, $c, $d.
    const Case cases[] = {
        {u",$q3,$b913.6,$T星の王子さま", u"星の王子さま", 3, u"913.6", {u"", u"", u""}},
        {u",$T題名, 副題,$b913", u"題名", 0, u"913", {u"", u"", u""}}, // cut at the first comma
        {u",$q12:図鑑,$C1:和書,$c2,$d", u"書誌情報なし", 12, u"", {u"1:和書", u"2", u""}},
        {u",$q123456,$T一,$T二", u"二", 12345, u"", {u"", u"", u""}}, // five characters; a later tag wins
        {u"", u"書誌情報なし", 0, u"", {u"", u"", u""}},
    };
    // One object serves all the reads, so a value expected to be empty or 0 also shows that the
    // read clears what the last record left.
    BookValues v;
    // This has to come before the first PutShortRecord, which creates the file.
    EXPECT_EQ(ReadLoanBookData(5, v), kBookNoFile);
    for (const Case& c : cases) {
        PutShortRecord(5, c.fields);
        ASSERT_EQ(ReadLoanBookData(5, v), kBookRead) << plat::ToUtf8(c.fields);
        EXPECT_EQ(v.title, c.title);
        EXPECT_EQ(v.materialKind, c.kind);
        EXPECT_EQ(v.classification, c.classification);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(v.codes[i], c.codes[i]) << plat::ToUtf8(c.fields) << " code " << i;
    }
    // A record past the end of a short file counts as empty.
    tree.Write(sx::TextRecordFilePath(sx::ShortBookRecord, 0), std::string(1024, ' '));
    // At 1024 bytes a record, accession 5 would start at byte 4096, beyond the 1024 bytes written.
    // The result is still kBookRead, not kBookNoFile.
    ASSERT_EQ(ReadLoanBookData(5, v), kBookRead);
    EXPECT_EQ(v.title, u"書誌情報なし");
    EXPECT_EQ(v.materialKind, 0);
}

} // namespace
