/*
 * Checks the code list that explains log codes, from loading it for the viewer to building it in
 * the editor. Group files are listed, appended to one sorted string list, rid of duplicates and
 * saved as the list file the viewer loads. Loading answers 0, -1 for no file, -2 for a short list
 * and -3 for a failed read, so the cases tell these states apart by number. The message boxes
 * gathered by the fixture show which failures the user is told about.
 */
#include "maintenance/LogCodes.h"

#include <cerrno>

#include "common/LockFiles.h"
#include "common/LostShare.h"
#include "maintenance/tests/LogFixture.h"

namespace sx::maintenance {
namespace {

class LogCodesTest : public fixture::LogFixture {
protected:
    void WriteCodeList(const UnicodeString& text) const { tree.WriteCp932(kLogCodeListPath, text); }
};

TEST_F(LogCodesTest, LoadsAndExplains)
{
    plat::TStringList list;
    EXPECT_EQ(LoadLogCodeList(list), -1);
    // The starting "x" is there so that a stale code could be seen; an empty list gives the
    // no-data text rather than the not-found one.
    UnicodeString code = u"x", text;
    ExplainLogCode(list, 605, code, text);
    EXPECT_EQ(text, kNoCodeData);

    // The blank line is harmless, and the unquoted blank in "two words" ends the field, which is
    // why 717 explains as "two" below.
    WriteCodeList(u"002,メニュー起動\r\n\r\n605,端末設定　ファイル不在\r\n717,two words\r\n");
    EXPECT_EQ(LoadLogCodeList(list), -2); // nine lines or fewer still explain
    const struct {
        int code;
        // Codes match by number: 2 finds the line "002", and the code handed back is the plain "2"
        // without its zeros.
        const char16_t* text;
    } cases[] = {{605, u"端末設定　ファイル不在"}, {2, u"メニュー起動"}, {717, u"two"}, {999, kCodeNotFound}};
    for (const auto& c : cases) {
        ExplainLogCode(list, c.code, code, text);
        EXPECT_EQ(code, plat::IntToStr(c.code));
        EXPECT_EQ(text, c.text);
    }
    ExplainLogCode(list, plat::LeadingInt(u"0605"), code, text);
    EXPECT_EQ(code, u"605");

    UnicodeString ten;
    for (int i = 0; i < 10; ++i)
        ten += plat::IntToStrZ(i, 3) + u",x\r\n";
    // Ten lines, "000,x" to "009,x", are enough for the answer 0, where the three lines above gave
    // -2.
    WriteCodeList(ten);
    EXPECT_EQ(LoadLogCodeList(list), 0);
}

TEST_F(LogCodesTest, CodeLinesOfTheEditor)
{
    // A code is padded to three digits, so that sorting the lines as text is also sorting by
    // number; an empty code becomes 000. Text holding a blank or comma is quoted, or reading the
    // line back would split it.
    EXPECT_EQ(CodeLine(u"5", u"テスト"), u"005,テスト");
    EXPECT_EQ(CodeLine(u"605", u"x"), u"605,x");
    EXPECT_EQ(CodeLine(u"", u"y"), u"000,y");
    EXPECT_EQ(CodeLine(u"7", u"a b, c"), u"007,\"a b, c\"");

    // The viewer shows a quoted explanation whole.
    plat::TStringList list;
    list.SetSorted(true);
    list.Add(CodeLine(u"7", u"a b, c"));
    UnicodeString code, text;
    ExplainLogCode(list, 7, code, text);
    EXPECT_EQ(text, u"a b, c");
}

TEST_F(LogCodesTest, EditorListOperations)
{
    plat::TStringList list;
    list.SetSorted(true);
    // The sorted list accepts equal lines and puts them side by side; the three "605,b" shrink to
    // one, five lines to three.
    for (const char16_t* line : {u"605,b", u"002,a", u"605,b", u"605,b", u"101,c"})
        list.Add(line);
    RemoveDuplicateCodeLines(list);
    EXPECT_EQ(list.Lines(), (std::vector<UnicodeString>{u"002,a", u"101,c", u"605,b"}));
    // The new line goes where it sorts, not to the old index: "002,a" leaves place 0 and "999,z"
    // ends up last. Index -1 changes nothing and answers false.
    EXPECT_TRUE(ReplaceCodeLine(list, 0, CodeLine(u"999", u"z")));
    EXPECT_EQ(list.Lines(), (std::vector<UnicodeString>{u"101,c", u"605,b", u"999,z"}));
    EXPECT_FALSE(ReplaceCodeLine(list, -1, u"x"));
}

TEST_F(LogCodesTest, MergesTheGroupFilesIntoTheList)
{
    EXPECT_TRUE(ListCodeFiles().empty());
    EXPECT_TRUE(plat::DirectoryExists(kLogCodeFolder));
    tree.WriteCp932(CodeFilePath(u"logcode_601.txt"), u"605,端末\r\n609,登録\r\n");
    tree.WriteCp932(CodeFilePath(u"logcode_101.txt"), u"101,重要\r\n");
    const std::vector<UnicodeString> files = ListCodeFiles();
    // The names come back sorted, although 601 was written before 101.
    ASSERT_EQ(files, (std::vector<UnicodeString>{u"logcode_101.txt", u"logcode_601.txt"}));

    plat::TStringList list;
    list.SetSorted(true);
    AppendCodeFile(list, CodeFilePath(u"logcode_601.txt"));
    AppendCodeFile(list, CodeFilePath(u"logcode_601.txt")); // chosen twice
    // Appending does not look for duplicates: two lines twice make four, and the separate removal
    // brings them back to two.
    EXPECT_EQ(list.Count(), 4);
    RemoveDuplicateCodeLines(list);
    EXPECT_EQ(list.Count(), 2);

    list.Clear();
    for (const UnicodeString& name : files)
        AppendCodeFile(list, CodeFilePath(name));
    tree.WriteCp932(kLogCodeListPath, u"old\r\n");
    // Saving replaces the old content whole; nothing of "old" is left.
    ASSERT_EQ(SaveCodeFile(kLogCodeListPath, list), 0);
    EXPECT_EQ(tree.Read(kLogCodeListPath), plat::Utf16ToCp932(u"101,重要\r\n605,端末\r\n609,登録\r\n"));

    // The failed save hands over an empty list, so a file that had been touched would no longer
    // hold the three lines. The one box also shows that the earlier calls were silent.
    plat::InjectWriteFault(1);
    EXPECT_NE(SaveCodeFile(kLogCodeListPath, plat::TStringList()), 0);
    plat::ClearFaults();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(tree.Read(kLogCodeListPath), plat::Utf16ToCp932(u"101,重要\r\n605,端末\r\n609,登録\r\n"));
}

TEST_F(LogCodesTest, AGroupFileCutByANulAddsNothingAndIsReported)
{
    tree.Write(CodeFilePath(u"logcode_601.txt"), std::string("605,a\r\n\0\0\0\0609,b\r\n", 18));
    plat::TStringList list;
    // The file is refused as a whole: even 605, which stands before the damage, is not added.
    EXPECT_EQ(AppendCodeFile(list, CodeFilePath(u"logcode_601.txt")), sx::kErrDamagedFile);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(AppendCodeFile(list, CodeFilePath(u"logcode_999.txt")), 0); // missing: nothing, quietly
    EXPECT_EQ(boxes.size(), 1u);
}

// A code file that is there but cannot be read adds nothing, is told, and
// gives its errno, so the editor has no file name to save its list over it;
// the list of the viewer says it was not read, never that it is not there.
TEST_F(LogCodesTest, ACodeFileNotReadIsToldAndNeverTakenAsMissing)
{
    const std::string group = plat::Utf16ToCp932(u"605,端末\r\n");
    tree.Write(CodeFilePath(u"logcode_601.txt"), group);
    WriteCodeList(u"002,メニュー起動\r\n");
    const std::string codes = tree.Read(kLogCodeListPath);
    const struct {
        int err;
        const char16_t* told;
    } cases[] = {{ENOTCONN, sx::kLostShareHeading}, {EIO, u"を開けません。"}, {EACCES, u"を開けません。"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        // The boxes add up over the cases, so the count below needs a fresh start.
        boxes.clear();
        plat::TStringList list;
        plat::SimulateReadFailure(c.err);
        EXPECT_EQ(AppendCodeFile(list, CodeFilePath(u"logcode_601.txt")), c.err);
        int err = 0;
        plat::TStringList codeList;
        // -3 stands for every error of this table; the errno in the second argument tells them
        // apart.
        EXPECT_EQ(LoadLogCodeList(codeList, &err), -3);
        plat::ClearFaults();
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(codeList.Count(), 0);
        // Two reads failed but there is one box in all, so the user is not told twice.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(c.told), UnicodeString::npos) << plat::ToUtf8(boxes[0].text);
        EXPECT_EQ(tree.Read(CodeFilePath(u"logcode_601.txt")), group);
        EXPECT_EQ(tree.Read(kLogCodeListPath), codes);
    }
    // Missing ones still add nothing quietly and read as missing.
    boxes.clear();
    plat::TStringList list;
    EXPECT_EQ(AppendCodeFile(list, CodeFilePath(u"logcode_999.txt")), 0);
    ASSERT_EQ(plat::DeleteFile(kLogCodeListPath), 0);
    int err = 0;
    EXPECT_EQ(LoadLogCodeList(list, &err), -1);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
} // namespace sx::maintenance
