/*
 * Exercises the pupils' pages from the bytes of a file up to the bulk runs over a year. A page is
 * a scrambled UTF-16LE file whose lines begin with 0 for the state, 1 for the account, 2 for the
 * nickname and 9 for a book record; the pupil's own user file names the account in its 81 line.
 * The tests put either file into the tree, call one step and compare its result code, the boxes
 * and what is left on disk. Password reset and record deletion only hand back lines, and the write
 * is left to the caller.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "common/PasswordDigest.h"
#include "kiosk/MyPageAdmin.h"
#include "kiosk/MyPageFiles.h"
#include "kiosk/MyPageRecords.h"
#include "kiosk/tests/KioskFixture.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "users/UserFiles.h"

namespace sx::kiosk {
namespace {

using testing::U8;

constexpr const char16_t* kId = u"1012190042";

// Helpers that put pages and user files straight into the tree, so a test can start from contents
// the code under test would not write, such as a page without an account line.
class MyPageTest : public testing::KioskFixture {
protected:
    // A page of the given clear lines, made as the scrambling writer makes it.
    UnicodeString PutPage(UnicodeStringView account, UnicodeStringView id, const std::vector<UnicodeString>& lines)
    {
        const UnicodeString path = MyPageFilePath(account, id);
        // An EXPECT because gtest's ASSERT cannot be used in a function that returns a value.
        EXPECT_FALSE(path.empty());
        plat::ForceDirectories(MyPageBucketFolder(account));
        tree.Write(path, EncodeMyPageLines(lines));
        return path;
    }
    // Decodes with the code's own reader, so it shows the lines a login would see, without empty
    // or too short ones.
    std::vector<UnicodeString> PageLines(UnicodeStringView path) const
    {
        return DecodeMyPageBytes(tree.Read(path));
    }
    // Each line ends in CR LF and the text is stored as CP932, unlike the pages, which are
    // UTF-16LE with LF alone.
    void PutUserFile(UnicodeStringView number, const std::vector<UnicodeString>& lines) const
    {
        UnicodeString text;
        for (const UnicodeString& line : lines)
            text += line + u"\r\n";
        tree.WriteCp932(users::UserFilePath(1, number), text);
    }
    std::vector<UnicodeString> Texts() const
    {
        std::vector<UnicodeString> texts;
        for (const auto& box : boxes)
            texts.push_back(box.text);
        return texts;
    }
};

TEST_F(MyPageTest, ScrambleIsOneBijectionThatKeepsCommasUnderscoresAndLineEnds)
{
    std::set<char16_t> images;
    // The counter is wider than a unit: a char16_t would wrap from 0xFFFF to 0 and the loop would
    // not end.
    for (std::uint32_t u = 0; u <= 0xFFFF; ++u) {
        const char16_t unit = static_cast<char16_t>(u);
        const char16_t scrambled = ScrambleUnit(unit);
        ASSERT_EQ(UnscrambleUnit(scrambled), unit) << u;
        images.insert(scrambled);
        // These units must stay readable as they are, because fields and lines are cut at them in
        // the scrambled text. The other branch checks the reverse: no other unit may turn into one
        // of them, or a letter would split a field or a line.
        const bool kept = unit == u'_' || unit == u',' || unit == u'\r' || unit == u'\n' || unit == 0;
        if (kept)
            ASSERT_EQ(scrambled, unit) << u;
        else
            ASSERT_TRUE(scrambled != u'_' && scrambled != u',' && scrambled != u'\r' && scrambled != u'\n' &&
                        scrambled != 0)
                << u;
    }
    // As many different results as there are units, 65536, means no two units share one, so every
    // text can be read back.
    EXPECT_EQ(images.size(), 0x10000u);
    // A mapping that changed nothing would pass all the checks above; this one rules it out.
    EXPECT_NE(ScrambleUnit(u'a'), u'a');
}

TEST_F(MyPageTest, FileBytesAreScrambledUnitsWithClearCommasAndOneLfPerLine)
{
    const std::string bytes = EncodeMyPageLines({u"2,a_b", u"", u"9,x"});
    const UnicodeString units = plat::Utf16LeToUtf16(bytes);
    // \"2,a_b\" gives 5 units and \"9,x\" gives 3, each with one LF: 6 + 4 = 10.
    ASSERT_EQ(units.size(), 10u) << "the empty line is skipped";
    const UnicodeString expected{ScrambleUnit(u'2'), u',', ScrambleUnit(u'a'), u'_', ScrambleUnit(u'b'), u'\n',
                                 ScrambleUnit(u'9'), u',', ScrambleUnit(u'x'), u'\n'};
    EXPECT_EQ(units, expected);
    EXPECT_EQ(bytes.substr(0, 2), plat::Utf16ToUtf16Le(UnicodeString(1, ScrambleUnit(u'2')))) << "no byte-order mark";
}

TEST_F(MyPageTest, ReadingCutsAtCrOrLfDropsShortLinesAndKeeps989Units)
{
    // The CR and the LF each end a line, so the pair also leaves an empty one. That one and
    // \"2,\", which has only two units, are both dropped.
    UnicodeString raw;
    for (char16_t c : UnicodeString(u"0,1\r\n2,\n"))
        raw += ScrambleUnit(c);
    // \"9,\" and 987 more units make exactly 989. The three units added after them must vanish and
    // not start a line of their own.
    const UnicodeString longLine = u"9," + UnicodeString(kMyPageLineLimit - 2, u'あ');
    for (char16_t c : longLine + u"いいい")
        raw += ScrambleUnit(c);
    raw += u'\n';
    // No line end follows, so this shows that the last line is read without one.
    for (char16_t c : UnicodeString(u"2,nick"))
        raw += ScrambleUnit(c);
    const std::vector<UnicodeString> lines = DecodeMyPageBytes(plat::Utf16ToUtf16Le(raw));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(U8(lines[0]), "0,1");
    EXPECT_EQ(lines[1], longLine) << "989 units read, the rest to the LF dropped";
    EXPECT_EQ(U8(lines[2]), "2,nick");
}

TEST_F(MyPageTest, PathsOnlyFromPlainNamesInTheBucketOfTheFirstUnit)
{
    // The bucket is named by the first unit of the account: t is 116 and T is 84, so the two
    // spellings live in different folders. For あ, U+3042, it is 66, which is 0x42, the low byte.
    EXPECT_EQ(U8(MyPageFilePath(u"taro", kId)), "\\SHELVXMYPG\\116\\taro1012190042");
    EXPECT_EQ(U8(MyPageFilePath(u"Taro", kId)), "\\SHELVXMYPG\\84\\Taro1012190042");
    EXPECT_EQ(U8(MyPageBucketFolder(u"あい")), "\\SHELVXMYPG\\66");
    // Both parts of the file name are tried, since a separator, a drive colon or a dotted name in
    // either could lead out of the bucket folder.
    for (const char16_t* bad : {u"..", u".", u"a\\b", u"a/b", u"c:x", u""}) {
        EXPECT_TRUE(MyPageFilePath(bad, kId).empty()) << U8(bad);
        EXPECT_TRUE(MyPageFilePath(u"taro", bad).empty()) << U8(bad);
    }
}

TEST_F(MyPageTest, LoginResultsAndTheirMessages)
{
    MyPageSession session;
    // The tree is built up one level at a time: -1 without the root, -2 without the bucket and -3
    // without the page. The codes differ, but the pupil is shown the same message for all of them.
    EXPECT_EQ(CheckMyPageLogin(kId, u"taro", u"pw", session), -1);
    plat::ForceDirectories(kMyPageRoot);
    EXPECT_EQ(CheckMyPageLogin(kId, u"taro", u"pw", session), -2);
    plat::ForceDirectories(MyPageBucketFolder(u"taro"));
    EXPECT_EQ(CheckMyPageLogin(kId, u"taro", u"pw", session), -3);
    EXPECT_EQ(CheckMyPageLogin(u"..", u"taro", u"pw", session), -3) << "no path from a dotted ID";
    ASSERT_EQ(boxes.size(), 4u);
    for (const auto& box : boxes)
        EXPECT_EQ(U8(box.text), U8(kMyPageNoAccount));
    boxes.clear();

    const UnicodeString digest = MakePasswordDigest(u"secret");
    PutPage(u"taro", kId, {u"0,0", u"1," + UnicodeString(kId) + u",taro," + digest, u"2,たろう"});
    // The state in the 0 line picks the kind of success: 0 gives 1, for a page never saved, and 1
    // gives 2.
    EXPECT_EQ(CheckMyPageLogin(kId, u"taro", u"secret", session), 1) << "state 0: not saved";
    EXPECT_EQ(U8(session.nickname), "たろう");
    EXPECT_FALSE(session.passwordIsAccount);
    EXPECT_TRUE(VerifyPasswordDigest(u"secret", session.passwordDigest));
    EXPECT_EQ(CheckMyPageLogin(kId, u"taro", u"Secret", session), -4) << "case counts";
    EXPECT_EQ(CheckMyPageLogin(u"1012190043", u"taro", u"secret", session), -3) << "another ID: another file";
    // The session was filled by the successful login before, so the empty path shows that a
    // failure clears it.
    EXPECT_TRUE(session.path.empty()) << "a failed login leaves nothing";

    // The account line stands before the state line here, so the reader may not depend on their
    // order.
    PutPage(u"taro", kId, {u"1," + UnicodeString(kId) + u",taro,taro", u"0,1"});
    EXPECT_EQ(CheckMyPageLogin(kId, u"taro", u"taro", session), 2) << "a clear password of older data";
    EXPECT_TRUE(session.passwordIsAccount);
    EXPECT_TRUE(IsPasswordDigest(session.passwordDigest)) << "kept only as a digest";

    // A space separates fields just as a comma does, so this line splits into 1, the ID, taro, pa
    // and ss. An account line needs four fields, and the page counts as damaged.
    PutPage(u"taro", kId, {u"0,1", u"1," + UnicodeString(kId) + u",taro,pa ss"});
    EXPECT_EQ(CheckMyPageLogin(kId, u"taro", u"pa ss", session), -3) << "five fields";
    PutPage(u"taro", kId, {u"0,1", u"2,nick"});
    EXPECT_EQ(CheckMyPageLogin(kId, u"taro", u"x", session), -3) << "no account line";
    const std::vector<UnicodeString> texts = Texts();
    ASSERT_GE(texts.size(), 4u);
    // The damaged pages came last, so they are counted from the end. The first two texts belong to
    // the wrong password and to the other ID, as successful logins showed no box before them.
    EXPECT_EQ(U8(texts[texts.size() - 1]), U8(kMyPageDamaged));
    EXPECT_EQ(U8(texts[texts.size() - 2]), U8(kMyPageDamaged));
    EXPECT_EQ(U8(texts[0]), U8(kMyPageWrongAccount));
    EXPECT_EQ(U8(texts[1]), U8(kMyPageNoAccount));
}

// The leading 9 is replaced by a running number, and fields after the title are kept as they are.
// The line \"9,x,y\" has too few fields and uses up no number, so the last record is 3. Without a
// state line the page logs in as one never saved.
TEST_F(MyPageTest, RecordLinesAreNumberedInFileOrder)
{
    PutPage(u"taro", kId,
            {u"1," + UnicodeString(kId) + u",taro,taro", u"9,2019/8/5,000012,本", u"9,2019/8/6,000013,絵本,メモ",
             u"9,x,y", u"2,", u"9,2019/8/7,000014,辞書,a,b"});
    MyPageSession session;
    ASSERT_EQ(CheckMyPageLogin(kId, u"taro", u"taro", session), 1);
    ASSERT_EQ(session.records.size(), 3u);
    EXPECT_EQ(U8(session.records[0]), "1,2019/8/5,000012,本");
    EXPECT_EQ(U8(session.records[1]), "2,2019/8/6,000013,絵本,メモ");
    EXPECT_EQ(U8(session.records[2]), "3,2019/8/7,000014,辞書,a,b");
    EXPECT_TRUE(session.nickname.empty()) << "\"2,\" is too short to read";
}

TEST_F(MyPageTest, WritingReplacesOnlyAnExistingPageAndAFailedWriteKeepsTheOld)
{
    const UnicodeString path = PutPage(u"taro", kId, {u"0,1", u"2,old"});
    // An empty list is refused, so a caller that has no lines to save cannot blank a page.
    EXPECT_EQ(WriteMyPageFile(path, {}), -1);
    EXPECT_EQ(WriteMyPageFile(MyPageFilePath(u"jiro", kId), {u"0,1"}), -2) << "never creates a page";
    EXPECT_FALSE(tree.Exists(MyPageFilePath(u"jiro", kId)));
    // Two units and 989 more make 991, over the limit. Such a line is refused as a whole, because
    // the reader would cut it.
    EXPECT_EQ(WriteMyPageFile(path, {u"9," + UnicodeString(kMyPageLineLimit, u'x')}), -3);

    const std::string before = tree.Read(path);
    // The first write fails. The old bytes must still be there afterwards, so the page may not be
    // emptied before the new contents are safely written.
    plat::InjectWriteFault(1);
    EXPECT_EQ(WriteMyPageFile(path, {u"0,1", u"2,new"}), -2);
    plat::ClearFaults();
    EXPECT_EQ(tree.Read(path), before);

    const UnicodeString full = u"9," + UnicodeString(kMyPageLineLimit - 2, u'x');
    ASSERT_EQ(WriteMyPageFile(path, {u"0,1", full}), 0);
    const std::vector<UnicodeString> lines = PageLines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], full) << "a line of 989 units comes back whole";
}

// Memos are stored in one field of a line, so the units that would split it are replaced: a comma
// by a semicolon, a space by a slash, CR and LF each by an underscore. Reopening turns only a pair
// of underscores into CR LF, so \"a,b c\" comes back as \"a;b/c\" and a lone LF stays an
// underscore.
TEST_F(MyPageTest, MemoEncodingAndStoredFields)
{
    const struct {
        const char16_t* memo;
        const char16_t* stored;
        const char16_t* reopened;
    } cases[] = {
        {u"a,b c\r\nd", u"a;b/c__d", u"a;b/c\r\nd"},
        {u"end,", u"end;", u"end;"},
        {u"end\r\n", u"end__", u"end\r\n"},
        {u"lf\nonly", u"lf_only", u"lf_only"},
        {u"全角　空白", u"全角　空白", u"全角　空白"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(U8(EncodeMemo(c.memo)), U8(c.stored)) << U8(c.memo);
        EXPECT_EQ(U8(MemoOfEntry({u"1", u"d", u"n", u"t", EncodeMemo(c.memo)})), U8(c.reopened)) << U8(c.memo);
    }
    // The memo is whatever follows the fourth field. The parts must be joined first, as here the
    // pair of underscores appears only once \"a_\" and \"_b\" meet.
    EXPECT_EQ(U8(MemoOfEntry({u"1", u"d", u"n", u"t", u"a_", u"_b"})), "a\r\nb") << "fields joined without separator";
    // Spaces, commas and quotes become their full-width forms, so a title stays one field when the
    // line is split.
    EXPECT_EQ(U8(StoredFieldText(u"A Tale, \"x\"")), "A　Tale，　＂x＂");
    // Each of these would be empty or would not survive as one plain field of the account line;
    // the full-width space is refused as well.
    for (const char16_t* bad : {u"", u"a b", u"a,b", u"a\"b", u"a\tb", u"a　b"})
        EXPECT_FALSE(IsAcceptablePassword(bad)) << U8(bad);
    EXPECT_TRUE(IsAcceptablePassword(u"abc123"));
    // Of seven typed digits the last six are kept, and reading stops at the first unit that is no
    // digit.
    EXPECT_EQ(AccessionOfTyped(u"1234567"), 234567);
    EXPECT_EQ(AccessionOfTyped(u"12x"), 12);
    // 2 + 987 = 989 units still fit; one more does not.
    EXPECT_TRUE(EntryFitsLine(u"1," + UnicodeString(kMyPageLineLimit - 2, u'x')));
    EXPECT_FALSE(EntryFitsLine(u"1," + UnicodeString(kMyPageLineLimit - 1, u'x')));
}

TEST_F(MyPageTest, SaveLinesHoldStateAccountNicknameAndRecords)
{
    MyPageSession session;
    session.id = kId;
    session.account = u"taro";
    session.passwordDigest = MakePasswordDigest(u"pw");
    const std::vector<UnicodeString> lines = MyPageSaveLines(session, u"たろう", {u"3,2019/8/5,000012,本,a;b"});
    ASSERT_EQ(lines.size(), 4u);
    // A save always writes state 1, so the next login counts as one on a saved page.
    EXPECT_EQ(U8(lines[0]), "0,1");
    EXPECT_EQ(lines[1], u"1," + UnicodeString(kId) + u",taro," + session.passwordDigest);
    EXPECT_EQ(U8(lines[2]), "2,たろう");
    EXPECT_EQ(U8(lines[3]), "9,2019/8/5,000012,本,a;b") << "the entry's number is dropped";
    // Without a digest no account line can be made. No lines at all come back, and WriteMyPageFile
    // refuses an empty list, so the page cannot lose its account.
    session.passwordDigest.clear();
    EXPECT_TRUE(MyPageSaveLines(session, u"x", {}).empty());
}

TEST_F(MyPageTest, ResetAndRecordDeletionLeaveLinesForTheWrite)
{
    // The account line is put last on purpose: the reset must find it by its number and replace it
    // where it stands.
    const UnicodeString path =
        PutPage(u"taro", kId, {u"0,1", u"2,nick", u"9,2019/8/5,000012,本", u"1," + UnicodeString(kId) + u",taro,old"});
    std::vector<UnicodeString> lines;
    UnicodeString written;
    ASSERT_EQ(AdministerMyPage(kResetPassword, kId, u"taro", lines, written), 0);
    EXPECT_EQ(written, path);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(U8(lines[0]), "0,1") << "the state line stays";
    const std::vector<UnicodeString> f = plat::SplitCommaText(lines[3]);
    ASSERT_EQ(f.size(), 4u);
    EXPECT_TRUE(VerifyPasswordDigest(u"taro", f[3])) << "the password is the account name again";

    // The second page has no account line. The same vector is used again, so 3 lines also show
    // that it is refilled and not added to.
    PutPage(u"taro", kId, {u"0,1", u"9,2019/8/5,000012,本"});
    ASSERT_EQ(AdministerMyPage(kResetPassword, kId, u"taro", lines, written), 0);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(plat::StartsWith(lines[1], u"1,")) << "an account line is added as the second line";

    // Only the state line is left. The account line added by the reset just above is not among
    // them, because that result was never written to the file.
    ASSERT_EQ(AdministerMyPage(kDeleteRecords, kId, u"taro", lines, written), 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(tree.Exists(path)) << "the caller writes";

    // The inputs are refused in order: first an ID that is not ten digits, then an empty account,
    // and only then a page that is not there.
    EXPECT_EQ(AdministerMyPage(kDeleteRecords, u"101219004", u"taro", lines, written), -1);
    EXPECT_EQ(AdministerMyPage(kDeleteRecords, u"..", u"taro", lines, written), -1);
    EXPECT_EQ(AdministerMyPage(kDeleteRecords, kId, u"", lines, written), -2);
    EXPECT_EQ(AdministerMyPage(kDeleteRecords, kId, u"jiro", lines, written), -9);
    EXPECT_EQ(U8(boxes.back().text), U8(kMyPageNotFound));
    // Unlike the two other orders, deleting acts on the disk at once and leaves no write to the
    // caller.
    ASSERT_EQ(AdministerMyPage(kDeletePage, kId, u"taro", lines, written), 0);
    EXPECT_FALSE(tree.Exists(path));
}

TEST_F(MyPageTest, OwnerLookUpMessages)
{
    MyPageOwner owner;
    EXPECT_EQ(LookUpMyPageOwner(u"101219004", owner), -1);
    // This ID has ten units, so its length is right and only the full-width digit can be the
    // reason for the refusal.
    EXPECT_EQ(LookUpMyPageOwner(u"10121900４2", owner), -1) << "full-width digits are no ID";
    EXPECT_EQ(LookUpMyPageOwner(u"2012000007", owner), -2);
    // The last three answers follow the user file as it fills: no file gives -3, a file without an
    // 81 line gives -4 and a complete one 0, which adds no box to the five counted below.
    EXPECT_EQ(LookUpMyPageOwner(kId, owner), -3);
    PutUserFile(kId, {u"0,1", u"7,山田花子"});
    EXPECT_EQ(LookUpMyPageOwner(kId, owner), -4);
    PutUserFile(kId, {u"0,1", u"7,山田花子", u"81,hanako"});
    EXPECT_EQ(LookUpMyPageOwner(kId, owner), 0);
    EXPECT_EQ(U8(owner.name), "山田花子");
    EXPECT_EQ(U8(owner.account), "hanako");
    const std::vector<UnicodeString> texts = Texts();
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(U8(texts[0]), U8(kMyPageBadIdForm));
    EXPECT_EQ(U8(texts[1]), U8(kMyPageBadIdForm));
    EXPECT_EQ(U8(texts[2]), U8(kMyPagePupilsOnly));
    EXPECT_EQ(U8(texts[3]), U8(kMyPageNoUserFile));
    EXPECT_EQ(U8(texts[4]), U8(kMyPageNoAccountLine));
}

TEST_F(MyPageTest, AccountLineRemovedUnderTheUsersLockKeepingTheOtherLines)
{
    EXPECT_EQ(RemoveMyPageAccountLine(kId), -1);
    // Two 81 lines, at different places, so the removal must take all of them and still keep the
    // order of the rest. A second call finds none and answers -2.
    PutUserFile(kId, {u"0,1", u"81,a", u"7,山田花子", u"81,b"});
    EXPECT_EQ(RemoveMyPageAccountLine(kId), 0);
    EXPECT_EQ(U8(tree.ReadCp932(users::UserFilePath(1, kId))), "0,1\r\n7,山田花子\r\n");
    EXPECT_EQ(RemoveMyPageAccountLine(kId), -2);

    PutUserFile(kId, {u"0,1", u"81,a"});
    SetLocking(3, 1);
    // The lock is taken under the pupil's ID by another terminal number. The removal gives up
    // after its wait and must leave the file alone.
    HoldLock(kId, 99);
    EXPECT_EQ(RemoveMyPageAccountLine(kId), -3) << "another terminal holds the user's lock";
    EXPECT_EQ(U8(tree.ReadCp932(users::UserFilePath(1, kId))), "0,1\r\n81,a\r\n");
}

TEST_F(MyPageTest, BulkDeletionGoesPageFirstAndCountsFailures)
{
    // Four pupils for four outcomes: a has a page and an account, b has no account, c has an
    // account but no page, and d has a page that stays after its deletion.
    const UnicodeString a = u"1012190001", b = u"1012190002", c = u"1012190003", d = u"1012190004";
    PutUserFile(a, {u"0,1", u"7,甲", u"81,acc1"});
    PutUserFile(b, {u"0,1", u"7,乙"});
    PutUserFile(c, {u"0,1", u"7,丙", u"81,acc3"});
    PutUserFile(d, {u"0,1", u"7,丁", u"81,acc4"});
    // A list file that lies in the year folder beside the user files and must not be taken for a
    // pupil.
    tree.WriteCp932(u"\\SHELVXGYO\\KASIDASI\\S19\\userkasi.sxi", u"x");
    const UnicodeString pageA = PutPage(u"acc1", a, {u"0,1", u"1," + a + u",acc1,acc1"});
    const UnicodeString pageD = PutPage(u"acc4", d, {u"0,1", u"1," + d + u",acc4,acc4"});
    // A page that stays after its delete: a second spelling of its name,
    // which the case-blind look-up finds next.
    std::filesystem::copy_file(tree.DataRoot() / "SHELVXMYPG" / "97" / ("acc4" + U8(d)),
                               tree.DataRoot() / "SHELVXMYPG" / "97" / ("ACC4" + U8(d)));

    std::vector<UnicodeString> listed = ListYearUserFiles(u"S19");
    // Sorted before the comparison, so the test does not depend on the order in which the folder
    // is listed.
    std::sort(listed.begin(), listed.end());
    ASSERT_EQ(listed, (std::vector<UnicodeString>{a, b, c, d})) << "no .sxi list";
    EXPECT_TRUE(ListYearUserFiles(u"..").empty());

    // The last two entries are no pupil IDs. They may touch nothing and appear in neither of the
    // two counts.
    const BulkDeletion run = DeleteYearMyPages({a, b, c, d, u"..\\x", u"123"});
    EXPECT_EQ(run.deleted, 2) << "a, and c whose page was missing";
    EXPECT_EQ(run.notCreated, 2) << "b has no account line, d's page stayed";
    // The removed pupils come back in the reverse of the order given.
    EXPECT_EQ(run.removed, (std::vector<UnicodeString>{c, a}));
    EXPECT_FALSE(tree.Exists(pageA));
    EXPECT_TRUE(tree.Exists(pageD));
    EXPECT_EQ(U8(tree.ReadCp932(users::UserFilePath(1, a))), "0,1\r\n7,甲\r\n");
    // The account name is the only way to find the page again, so its line may go only after the
    // page is really gone.
    EXPECT_EQ(U8(tree.ReadCp932(users::UserFilePath(1, d))), "0,1\r\n7,丁\r\n81,acc4\r\n")
        << "the account line stays while the page does";
    EXPECT_EQ(U8(BulkDeletionText(run)), "2 件削除しました。2 件マイページ未作成でした。");
}

// The administration makes a pupil's first page: the state line with 0 and
// the account line whose password is the account name, so the login is a
// first-use one; a page that exists is never replaced.
TEST_F(MyPageTest, FirstPageIsMadeForTheLoginAndNeverReplacesOne)
{
    // Not even the root folder exists yet, so the creation has to make the folders itself.
    ASSERT_FALSE(plat::DirectoryExists(kMyPageRoot));
    ASSERT_EQ(CreateMyPage(kId, u"taro"), 0);
    const UnicodeString path = MyPageFilePath(u"taro", kId);
    const std::vector<UnicodeString> lines = PageLines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(U8(lines[0]), "0,0");
    const std::vector<UnicodeString> account = plat::SplitCommaText(lines[1]);
    ASSERT_EQ(account.size(), 4u);
    EXPECT_EQ(account[1], kId);
    EXPECT_EQ(U8(account[2]), "taro");
    EXPECT_TRUE(VerifyPasswordDigest(u"taro", account[3]));
    MyPageSession session;
    EXPECT_EQ(CheckMyPageLogin(kId, u"taro", u"taro", session), 1) << "never saved: the first-use login";
    EXPECT_TRUE(session.passwordIsAccount);
    EXPECT_TRUE(session.records.empty());

    const std::string before = tree.Read(path);
    // The second call meets the page just made and answers -4, and the bytes are compared to show
    // that it was not written again.
    EXPECT_EQ(CreateMyPage(kId, u"taro"), -4);
    EXPECT_EQ(tree.Read(path), before);
    // The ID is judged before the account: an ID that is not a pupil's or has nine digits gives
    // -1, an account that is empty or cannot be part of a file name gives -2.
    const struct {
        const char16_t* id;
        const char16_t* account;
        int result;
    } refused[] = {{u"2012000007", u"sensei", -1}, {u"101219004", u"taro", -1}, {kId, u"", -2}, {kId, u"..", -2},
                   {kId, u"a\\b", -2}};
    for (const auto& r : refused)
        EXPECT_EQ(CreateMyPage(r.id, r.account), r.result) << U8(r.id) << "/" << U8(r.account);
    EXPECT_TRUE(boxes.empty()) << "the caller tells";
}

TEST_F(MyPageTest, YearPagesForPupilsWithAnAccountAndNoPage)
{
    // One pupil for each count: a has an account and no page, b has no account, and c has a page
    // with a record that would be lost if it were made anew.
    const UnicodeString a = u"1012190001", b = u"1012190002", c = u"1012190003";
    PutUserFile(a, {u"0,1", u"7,甲", u"81,acc1"});
    PutUserFile(b, {u"0,1", u"7,乙"});
    PutUserFile(c, {u"0,1", u"7,丙", u"81,acc3"});
    tree.WriteCp932(u"\\SHELVXGYO\\KASIDASI\\S19\\userkasi.sxi", u"x");
    const UnicodeString pageC = PutPage(u"acc3", c, {u"0,1", u"1," + c + u",acc3,x", u"9,2019/8/5,000012,本,"});
    const std::string before = tree.Read(pageC);

    const BulkCreation run = CreateYearMyPages(ListYearUserFiles(u"S19"));
    EXPECT_EQ(run.created, 1);
    EXPECT_EQ(run.existing, 1);
    EXPECT_EQ(run.noAccount, 1);
    EXPECT_EQ(run.failed, 0);
    // Two lines, the state and the account, as in a first page made singly.
    EXPECT_EQ(PageLines(MyPageFilePath(u"acc1", a)).size(), 2u);
    EXPECT_EQ(tree.Read(pageC), before) << "a page in use stays as it is";
    EXPECT_EQ(U8(BulkCreationText(run)), "1 件作成しました。1 件は作成済みでした。1 件はアカウントがありません。");
}

} // namespace
} // namespace sx::kiosk
