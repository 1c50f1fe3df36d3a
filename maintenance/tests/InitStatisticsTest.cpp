/*
 * Exercises how the initialisation lists the lending statistics of a school year and how it resets
 * them by file, by folder or by whole year. The files lie in two trees, KASITOUKEI41 for the
 * statistics by day and book and KASIKOZIN41 for those by user, and a year reset has to deal with
 * both. Tests lay out a year with valid names and near misses, then compare the lists, messages
 * and log with what is left on disk. Simulated read failures and injected write faults separate a
 * target that is not there from one that could not be looked at or removed. Faults stay armed
 * until they are cleared, so they are switched off before the disk is checked.
 */
#include "maintenance/InitStatistics.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "common/LostShare.h"
#include "common/testing/ProgramFixture.h"
#include "maintenance/InitStartUp.h"
#include "platform/FileIO.h"
#include "platform/MessageFlags.h"
#include "platform/Paths.h"

namespace {

using namespace sx;
namespace fs = std::filesystem;

using Paths = std::vector<UnicodeString>;

class InitStatisticsTest : public sx::testing::ProgramFixture {
protected:
    InitStatisticsTest() { UseIdentity(InitIdentity()); }
    void Touch(UnicodeStringView path) const { tree.Write(path, "x"); }
    void Folder(UnicodeStringView path) const { fs::create_directories(plat::ResolvePath(path)); }
    bool Logged(UnicodeStringView part) const { return Log().find(part) != UnicodeString::npos; }
    // The year 2025 with every kind of file (today's school year is 2026).
    void LayOutYear() const
    {
        // The counters file lies beside the year folder, not in it, which is why a year reset
        // leaves it standing.
        Touch(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2025");
        // S20 is made before S13 and S14 so that the order in the lists cannot come from the order
        // of creation. X is a name the lists must pass over.
        for (const char16_t* kind : {u"E", u"T", u"S20", u"S13", u"S14", u"X"})
            Folder(UnicodeString(u"\\SHELVXGYO\\KASITOUKEI41\\2025\\") + kind);
        // Day numbers 0, 369 and 12 are to be listed, the last although its name is in lower case.
        // 370 is past the range, 07 has a leading zero and .hidden does not follow the pattern.
        for (const char16_t* name : {u"KASI_toukei.0", u"KASI_toukei.369", u"KASI_toukei.370", u"KASI_toukei.07",
                                     u"kasi_toukei.12", u".hidden"})
            Touch(UnicodeString(u"\\SHELVXGYO\\KASITOUKEI41\\2025\\S20\\") + name);
        // Tbook_0 and Tbook_12 count. Tbook_012 has a leading zero and Tbook_1000 is too large, so
        // both are left out.
        for (const char16_t* name : {u"Tbook_0", u"Tbook_12", u"Tbook_012", u"Tbook_1000"})
            Touch(UnicodeString(u"\\SHELVXGYO\\KASITOUKEI41\\2025\\") + name);
        // In folder S19 the names must begin with 19 and go on with a number from 0001: 190001 and
        // 199999 are listed, while 190000 has number zero and 200001 belongs to another entry
        // year.
        for (const char16_t* name : {u"190001_nendo", u"199999_nendo", u"200001_nendo", u"190000_nendo"})
            Touch(UnicodeString(u"\\SHELVXGYO\\KASIKOZIN41\\2025\\S19\\") + name);
        Touch(u"\\SHELVXGYO\\KASIKOZIN41\\2025\\T\\000001_nendo");
    }
};

TEST_F(InitStatisticsTest, YearListAndLegend)
{
    // With neither tree laid out yet the list is empty, which is not treated as an error.
    EXPECT_TRUE(BuildYearList(2026, 3).years.empty());
    Folder(u"\\SHELVXGYO\\KASITOUKEI41\\2026");
    Folder(u"\\SHELVXGYO\\KASIKIROKU_A\\2024"); // lending records alone offer the year too
    Folder(u"\\SHELVXGYO\\KASITOUKEI41\\2006"); // beyond twenty years
    const YearList list = BuildYearList(2026, 3);
    EXPECT_EQ(list.years, (Paths{u"2026", u"2024"}));
    // The legend turns entry years into grades: in 2026 grade 1 entered in 2026 (S26), grade 2 in
    // 2025 and grade 3 in 2024. The 3 passed to BuildYearList sets how many grades it covers.
    EXPECT_EQ(list.legend, (Paths{u"S26 = 1年生", u"S25 = 2年生", u"S24 = 3年生"}));
    // With no year chosen the lists are empty, although year folders stand in the tree, and the
    // text is the one for nothing found.
    const StatisticsLists none = ListStatisticsFiles(u"", 2026);
    EXPECT_TRUE(none.countersFiles.empty());
    EXPECT_TRUE(none.dayFolders.empty());
    EXPECT_EQ(none.bookCountText, kNotFoundText);
}

TEST_F(InitStatisticsTest, TheListsOfAYearComeFromItsFolders)
{
    LayOutYear();
    const StatisticsLists lists = ListStatisticsFiles(u"2025", 2026);
    EXPECT_EQ(lists.countersFiles, (Paths{u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2025"}));
    // Entry years 2013..2025 of the year and 2014..2026 of today; X is no user kind.
    EXPECT_EQ(lists.dayFolders, (Paths{u"\\SHELVXGYO\\KASITOUKEI41\\2025\\E", u"\\SHELVXGYO\\KASITOUKEI41\\2025\\T",
                                       u"\\SHELVXGYO\\KASITOUKEI41\\2025\\S13", u"\\SHELVXGYO\\KASITOUKEI41\\2025\\S14",
                                       u"\\SHELVXGYO\\KASITOUKEI41\\2025\\S20"}));
    EXPECT_EQ(lists.bookCountFiles,
              (Paths{u"\\SHELVXGYO\\KASITOUKEI41\\2025\\Tbook_0", u"\\SHELVXGYO\\KASITOUKEI41\\2025\\Tbook_12"}));
    EXPECT_EQ(lists.bookCountText, u"2 件のファイルがあります。");
    // The user folders are looked up in their own tree, so S13, S14 and S20, which exist only
    // among the day statistics, must not appear here.
    EXPECT_EQ(lists.userFolders, (Paths{u"\\SHELVXGYO\\KASIKOZIN41\\2025\\T", u"\\SHELVXGYO\\KASIKOZIN41\\2025\\S19"}));

    Paths files;
    // The return value is the number of files listed. The file stored as kasi_toukei.12 comes back
    // spelled KASI_toukei.12, so the path is made from the pattern and not copied from the
    // directory entry.
    EXPECT_EQ(ListDayStatisticsFiles(u"\\SHELVXGYO\\KASITOUKEI41\\2025\\S20", files), 3);
    EXPECT_EQ(files, (Paths{u"\\SHELVXGYO\\KASITOUKEI41\\2025\\S20\\KASI_toukei.0",
                            u"\\SHELVXGYO\\KASITOUKEI41\\2025\\S20\\KASI_toukei.12",
                            u"\\SHELVXGYO\\KASITOUKEI41\\2025\\S20\\KASI_toukei.369"}));
    // The same vector is passed again and must hold only the new folder's files, so the function
    // replaces its contents instead of adding to them.
    EXPECT_EQ(ListUserYearFiles(u"\\SHELVXGYO\\KASIKOZIN41\\2025\\S19", files), 2);
    EXPECT_EQ(files, (Paths{u"\\SHELVXGYO\\KASIKOZIN41\\2025\\S19\\190001_nendo",
                            u"\\SHELVXGYO\\KASIKOZIN41\\2025\\S19\\199999_nendo"}));
    EXPECT_EQ(ListUserYearFiles(u"\\SHELVXGYO\\KASIKOZIN41\\2025\\T", files), 1);
    // A folder that does not exist gives -1. That differs from a folder with no matching files,
    // for which the count would be 0 and the text the one checked below.
    EXPECT_EQ(ListUserYearFiles(u"\\SHELVXGYO\\KASIKOZIN41\\2025\\E", files), -1);
    EXPECT_EQ(FolderFilesText(0), u"0 ファイルがありません！");
    EXPECT_EQ(FolderFilesText(2), u"2 件のファイルがあります。");
}

TEST_F(InitStatisticsTest, ListsTheShareDidNotAnswerForSaySoAndAMissingYearIsStillNotFound)
{
    LayOutYear();
    // The failure applies to all looks until ClearFaults. The three lists are therefore taken
    // first and their results checked once the tree answers again.
    plat::SimulateReadFailure(ENOTCONN);
    const StatisticsLists lists = ListStatisticsFiles(u"2025", 2026);
    Paths files;
    int dayErr = 0, userErr = 0;
    const int days = ListDayStatisticsFiles(u"\\SHELVXGYO\\KASITOUKEI41\\2025\\S20", files, &dayErr);
    const int users = ListUserYearFiles(u"\\SHELVXGYO\\KASIKOZIN41\\2025\\S19", files, &userErr);
    plat::ClearFaults();
    EXPECT_EQ(lists.lookError, ENOTCONN);
    // The path reported is that of the counters file, so one failed look is named even though the
    // other lists could not be read either.
    EXPECT_EQ(lists.unreadPath, u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2025");
    EXPECT_TRUE(lists.countersUnread);
    EXPECT_TRUE(lists.countersFiles.empty());
    EXPECT_EQ(lists.bookCountText, kUnreadText) << "never 見つかりません for files that stand";
    EXPECT_EQ(days, -1);
    EXPECT_EQ(dayErr, ENOTCONN);
    EXPECT_EQ(users, -1);
    EXPECT_EQ(userErr, ENOTCONN);
    EXPECT_TRUE(boxes.empty()) << "the lists tell nothing themselves; the dialog tells once";

    // Answering again: a year with no folders is not found, and no look failed.
    const StatisticsLists none = ListStatisticsFiles(u"2019", 2026);
    EXPECT_EQ(none.lookError, 0);
    EXPECT_FALSE(none.countersUnread);
    EXPECT_EQ(none.bookCountText, kNotFoundText);
    // A missing folder and an unreadable one both return -1, and only the error value tells them
    // apart. dayErr still holds ENOTCONN from the earlier call, so the 0 checked next proves that
    // the function sets it on this path too.
    EXPECT_EQ(ListDayStatisticsFiles(u"\\SHELVXGYO\\KASITOUKEI41\\2019\\S20", files, &dayErr), -1);
    EXPECT_EQ(dayErr, 0);
}

TEST_F(InitStatisticsTest, FileFolderAndYearResets)
{
    LayOutYear();
    // Tbook_012 must survive the reset of Tbook_12: the target is one exact name, not a number
    // that both spellings share.
    ResetMessage m = ResetStatisticsFile(u"\\SHELVXGYO\\KASITOUKEI41\\2025\\Tbook_12");
    EXPECT_TRUE(m.done);
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\KASITOUKEI41\\2025\\Tbook_12"));
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\KASITOUKEI41\\2025\\Tbook_012"));
    EXPECT_TRUE(Logged(u",038,304,040,データ初期化:成功,\\SHELVXGYO\\KASITOUKEI41\\2025\\Tbook_12,"));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, u"初期化しました。");

    // The whole folder goes, including files the list leaves out, such as KASI_toukei.370 and
    // .hidden. Two lines are logged, the removal at place 305 with its result after the slash (/0)
    // and the success at place 308.
    m = ResetStatisticsFolder(u"\\SHELVXGYO\\KASITOUKEI41\\2025\\S20");
    EXPECT_TRUE(m.done);
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\KASITOUKEI41\\2025\\S20"));
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\KASITOUKEI41\\2025\\S13"));
    EXPECT_TRUE(Logged(u",038,305,301,データ初期化実行,\\SHELVXGYO\\KASITOUKEI41\\2025\\S20 /0,"));
    EXPECT_TRUE(Logged(u",038,308,041,データ初期化:成功,\\SHELVXGYO\\KASITOUKEI41\\2025\\S20,"));

    // One call removes the year from both trees. Each removal is meant to have its own line, of
    // which the per-user one is checked at place 306, and a single success line at 309 closes the
    // reset.
    m = ResetStatisticsYear(u"2025");
    EXPECT_TRUE(m.done);
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\KASITOUKEI41\\2025"));
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\KASIKOZIN41\\2025"));
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2025")); // a file of its own reset
    EXPECT_TRUE(Logged(u",038,306,301,データ初期化実行,\\SHELVXGYO\\KASIKOZIN41\\2025 /0,"));
    EXPECT_TRUE(Logged(u",038,309,041,データ初期化:成功,\\SHELVXGYO\\KASITOUKEI41\\2025,"));

    // A year whose folders are gone already: done, with no removal line.
    const UnicodeString before = Log();
    EXPECT_TRUE(ResetStatisticsYear(u"2024").done);
    const UnicodeString after = Log();
    // Counting line ends shows that exactly one line was added, the success. A removal line for a
    // folder that was not there would make it two.
    EXPECT_EQ(std::count(after.begin(), after.end(), u'\n'), std::count(before.begin(), before.end(), u'\n') + 1);
    EXPECT_TRUE(Logged(u",038,309,041,データ初期化:成功,\\SHELVXGYO\\KASITOUKEI41\\2024,"));
}

TEST_F(InitStatisticsTest, AFolderThatCannotBeRemovedIsReported)
{
    LayOutYear();
    plat::InjectWriteFault(3, EACCES); // the per-user folder's removal, after the first and its log line
    const ResetMessage m = ResetStatisticsYear(u"2025");
    // Zero disarms the injection, so that later writes are not counted against it.
    plat::InjectWriteFault(0);
    EXPECT_FALSE(m.done);
    // The number is the errno value: EACCES is 13 on Linux.
    EXPECT_EQ(m.text, u"初期化できませんでした！ err=13");
    // The first folder is already gone when the second one fails, and it is not brought back. The
    // reset therefore reports failure with half the year removed and the per-user half whole.
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\KASITOUKEI41\\2025"));
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\KASIKOZIN41\\2025\\S19\\190001_nendo"));
    EXPECT_TRUE(Logged(u",038,311,720,<KASIKOZIN41>初期化:失敗,\\SHELVXGYO\\KASIKOZIN41\\2025/13,"));

    // The count is 1 because here the folder's removal is the first write. The failure line that
    // follows is still logged, so the fault strikes only the write it was set for.
    plat::InjectWriteFault(1, EACCES);
    const ResetMessage folder = ResetStatisticsFolder(u"\\SHELVXGYO\\KASIKOZIN41\\2025\\S19");
    plat::InjectWriteFault(0);
    EXPECT_EQ(folder.text, u"初期化できませんでした！ err=13");
    EXPECT_TRUE(Logged(u",038,307,720,データ初期化:失敗,\\SHELVXGYO\\KASIKOZIN41\\2025\\S19/13,"));
}

TEST_F(InitStatisticsTest, AFileWhereAFolderBelongsIsNotReportedDone)
{
    // A plain file stands where the reset expects a folder (or a folder where
    // it expects a file): nothing is removed and the reset says it failed.
    struct Case {
        const char16_t* what;
        int kind; // 0 file, 1 folder, 2 year
        const char16_t* plain; // the entry made a plain file ("" none)
        const char16_t* folder; // the entry made a folder ("" none)
        const char16_t* text;
        const char16_t* place;
    };
    // On Linux 20 is ENOTDIR, a file where a folder was expected, and 21 is EISDIR, the reverse.
    // In the 2022 case only the per-user entry is wrong, yet the sound statistics folder must
    // remain too: both places are looked at before either is removed, unlike a removal that fails
    // midway.
    const Case cases[] = {
        {u"2023", 2, u"\\SHELVXGYO\\KASITOUKEI41\\2023", u"", u"初期化できませんでした！ err=20", u",310,"},
        {u"2022", 2, u"\\SHELVXGYO\\KASIKOZIN41\\2022", u"\\SHELVXGYO\\KASITOUKEI41\\2022\\S20",
         u"初期化できませんでした！ err=20", u",311,"},
        {u"\\SHELVXGYO\\KASIKOZIN41\\2021\\S19", 1, u"\\SHELVXGYO\\KASIKOZIN41\\2021\\S19", u"",
         u"初期化できませんでした！ err=20", u",307,"},
        {u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2020", 0, u"", u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2020",
         u"初期化できませんでした！ err=21", u",303,"},
    };
    for (const Case& c : cases) {
        if (*c.plain)
            Touch(c.plain);
        if (*c.folder)
            Folder(c.folder);
        const ResetMessage m = c.kind == 0   ? ResetStatisticsFile(c.what)
                               : c.kind == 1 ? ResetStatisticsFolder(c.what)
                                             : ResetStatisticsYear(c.what);
        EXPECT_FALSE(m.done) << plat::ToUtf8(c.what);
        EXPECT_EQ(m.text, c.text) << plat::ToUtf8(c.what);
        EXPECT_TRUE(Logged(UnicodeString(u",038") + c.place)) << plat::ToUtf8(c.what);
        if (*c.plain) {
            EXPECT_TRUE(plat::FileExists(c.plain)) << plat::ToUtf8(c.what);
        }
        if (*c.folder) {
            EXPECT_TRUE(plat::DirectoryExists(c.folder)) << plat::ToUtf8(c.what);
        }
    }
    // The log gathers the lines of all cases, so one search after the loop shows that none of them
    // wrote a success or a removal.
    EXPECT_EQ(Log().find(u"初期化:成功"), UnicodeString::npos);
    EXPECT_EQ(Log().find(u",301,データ初期化実行"), UnicodeString::npos);
}

// A look the share did not answer (or any look that failed) says nothing of
// what stands there: the reset is told as failed with the lost share in its
// words, never as done, and nothing is removed; a name truly not there is
// still done.
TEST_F(InitStatisticsTest, ATargetThatCannotBeLookedAtIsNeverReportedDone)
{
    const struct {
        const char16_t* what;
        int kind; // 0 file, 1 folder, 2 year
    } cases[] = {
        {u"\\SHELVXGYO\\KASITOUKEI41\\2025\\Tbook_12", 0},
        {u"\\SHELVXGYO\\KASITOUKEI41\\2025\\S20", 1},
        {u"2025", 2},
    };
    // The parameter is auto because the case type has no name. The lambda picks the reset by kind,
    // so the three loops below make the same calls under different conditions.
    const auto reset = [](const auto& c) {
        return c.kind == 0 ? ResetStatisticsFile(c.what)
                           : c.kind == 1 ? ResetStatisticsFolder(c.what) : ResetStatisticsYear(c.what);
    };
    for (const int err : {ENOTCONN, EACCES}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(plat::ToUtf8(c.what) + " " + std::to_string(err));
            boxes.clear();
            // Nothing has been laid out yet, so these targets really are absent. A reset that took
            // a failed look for a missing name would report done here, which is the mistake this
            // loop would catch.
            plat::SimulateReadFailure(err);
            const ResetMessage m = reset(c);
            plat::ClearFaults();
            EXPECT_FALSE(m.done);
            EXPECT_NE(m.text, u"初期化しました。");
            ASSERT_FALSE(boxes.empty());
            // The heading for a lost share is required only for ENOTCONN. With EACCES a box must
            // appear, but its wording is left open.
            if (err == ENOTCONN) {
                EXPECT_NE(boxes[0].text.find(sx::kLostShareHeading), UnicodeString::npos) << plat::ToUtf8(boxes[0].text);
            }
        }
    }
    // This has to come before the next loop, where the same resets succeed and log that success.
    EXPECT_EQ(Log().find(u"初期化:成功"), UnicodeString::npos);
    // The same targets truly not there: done, as before.
    for (const auto& c : cases) {
        SCOPED_TRACE(plat::ToUtf8(c.what));
        EXPECT_TRUE(reset(c).done);
    }
    // Targets that stand are left whole by a look that failed.
    LayOutYear();
    for (const auto& c : cases) {
        plat::SimulateReadFailure(ENOTCONN);
        EXPECT_FALSE(reset(c).done);
        plat::ClearFaults();
    }
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\KASITOUKEI41\\2025\\Tbook_12"));
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\KASITOUKEI41\\2025\\S20\\KASI_toukei.0"));
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\KASIKOZIN41\\2025\\S19\\190001_nendo"));
}

TEST_F(InitStatisticsTest, TargetsNotOursAreRefusedAndTheTreeStays)
{
    LayOutYear();
    // The folder stands beside the data root, so anything reached through the links below lies
    // outside the tree. The test removes it at the end.
    const fs::path outside = tree.DataRoot().parent_path() / "outside-data";
    fs::create_directories(outside / "2024" / "S19");
    std::ofstream(outside / "2024" / "S19" / "190001_nendo") << "keep";
    std::ofstream(outside / "kasi_info.2024") << "keep";
    fs::create_directory_symlink(outside / "2024", plat::ResolvePath(u"\\SHELVXGYO\\KASIKOZIN41") / "2024");
    // The statistics half of 2024 is a real folder while the per-user half is a link. It must
    // still stand after the loop, which shows that the link is noticed before anything is removed.
    fs::create_directories(plat::ResolvePath(u"\\SHELVXGYO\\KASITOUKEI41\\2024"));
    fs::create_symlink(outside / "kasi_info.2024", plat::ResolvePath(u"\\SHELVXGYO\\KASITOUKEI41") / "kasi_info.2024");

    struct Case {
        const char16_t* what;
        int kind; // 0 file, 1 folder, 2 year
        const char16_t* place;
    };
    // The cases cover malformed years, links, folders too high in the tree, files of another kind
    // and paths that climb with "..". The last one would resolve to the real kasi_info.2025, a
    // valid target under its plain name, and is refused for the way it is written.
    const Case cases[] = {
        {u"", 2, u",310,"},
        {u"abcd", 2, u",310,"},
        {u"0000", 2, u",310,"},
        {u"20a5", 2, u",310,"},
        {u"2024", 2, u",311,"}, // the per-user year folder is a link out of the tree
        {u"\\SHELVXGYO\\KASIKOZIN41\\2024\\S19", 1, u",307,"},
        {u"\\SHELVXGYO\\KASITOUKEI41", 1, u",307,"},
        {u"\\SHELVXGYO", 1, u",307,"},
        {u"\\SHELVXGYO\\KASITOUKEI41\\2025", 1, u",307,"}, // a year folder goes only with its year
        {u"\\SHELVXGYO\\KASITOUKEI41\\2025\\S20\\..\\..", 1, u",307,"},
        {u"\\SHELVXGYO\\KASIKOZIN41\\2024\\S19\\190001_nendo", 0, u",303,"},
        {u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2024", 0, u",303,"},
        {u"\\SHELVXGYO\\SXI\\school41.txt", 0, u",303,"},
        {u"\\SHELVXGYO\\KASITOUKEI41\\2025\\S20\\..\\..\\kasi_info.2025", 0, u",303,"},
    };
    // The settings file has to exist before the loop, as its survival is checked afterwards.
    tree.Write(u"\\SHELVXGYO\\SXI\\school41.txt", "1,1\r\n");
    for (const Case& c : cases) {
        const ResetMessage m = c.kind == 0   ? ResetStatisticsFile(c.what)
                               : c.kind == 1 ? ResetStatisticsFolder(c.what)
                                             : ResetStatisticsYear(c.what);
        EXPECT_FALSE(m.done) << plat::ToUtf8(c.what);
        // A refusal carries -1, which is no errno value, and so differs from the 13, 20 and 21 of
        // removals or looks that failed.
        EXPECT_EQ(m.text, u"初期化できませんでした！ err=-1") << plat::ToUtf8(c.what);
        EXPECT_TRUE(Logged(UnicodeString(u",038") + c.place)) << plat::ToUtf8(c.what);
    }
    EXPECT_TRUE(fs::exists(outside / "2024" / "S19" / "190001_nendo"));
    EXPECT_TRUE(fs::exists(outside / "kasi_info.2024"));
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\KASITOUKEI41\\2024"));
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\KASITOUKEI41\\2025\\S20\\KASI_toukei.0"));
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2025"));
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\SXI\\school41.txt"));
    // Refusals are logged at the failure places only. A removal line with code 301 would mean that
    // some target got as far as being deleted.
    EXPECT_EQ(Log().find(u",301,データ初期化実行"), UnicodeString::npos);
    fs::remove_all(outside);
}

TEST_F(InitStatisticsTest, TheQuestionComesFirst)
{
    // Declining returns false after a single box, so the caller can stop before a reset is called.
    Answer({plat::IDNO});
    EXPECT_FALSE(ConfirmStatisticsReset());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"選択したデータを初期化します。よろしいか?");
    EXPECT_EQ(boxes[0].caption, u"初期化の確認");
}

} // namespace
