/*
 * Exchanges the live statistics and person folders with their provisional counterparts, and first
 * checks whether that can be done without losing loans. RefreshAndSwap drives the sequence:
 * RefreshBeforeSwap brings the provisional side up to date, CheckBeforeSwap compares the histories
 * with the newest rebuild marker, and SwapStatisticsFolders does the renames. The checks pass
 * their findings on in a SwapCheck, which also decides the wording of the question put to the
 * user. The folder names come from StatisticsFolders, so both sides of a pair follow the same
 * prefix rule.
 */
#include "statistics/StatisticsSwap.h"

#include <map>
#include <optional>
#include <vector>

#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/LostShare.h"
#include "common/UiHooks.h"
#include "lending/LendingHistories.h"
#include "platform/FileIO.h"
#include "statistics/StatisticsRebuild.h"
#include "statistics/StatisticsStartUp.h"

namespace sx::statistics {
namespace {

// The three names one folder goes through in a swap. Two pairs exist, statistics and persons, and
// each is renamed on its own.
struct Pair {
    UnicodeString live;
    UnicodeString temporary;
    UnicodeString provisional;
};
Pair StatisticsPair()
{
    return {StatisticsFolders::Live().statistics, StatisticsFolders::Temporary().statistics,
            StatisticsFolders::Provisional().statistics};
}
Pair PersonsPair()
{
    return {StatisticsFolders::Live().persons, StatisticsFolders::Temporary().persons,
            StatisticsFolders::Provisional().persons};
}

// A plain file counts as well as a folder, so anything that occupies a t_ name is reported as a
// leftover.
bool Exists(UnicodeStringView path)
{
    return plat::DirectoryExists(path) || plat::FileExists(path);
}

// Rotates three names: live becomes t_, provisional becomes live, t_ becomes provisional. Running
// it a second time therefore restores the first state. True as soon as the provisional folder
// stands under the live name.
bool SwapPair(const Pair& p)
{
    if (!plat::DirectoryExists(p.provisional))
        return false;
    if (plat::RenameFolderNoReplace(p.live, p.temporary) != 0)
        return false;
    // The live folder has already been moved aside here, so a failure puts it back; otherwise the
    // readers would find no folder under the live name.
    if (plat::RenameFolderNoReplace(p.provisional, p.live) != 0) {
        plat::RenameFolderNoReplace(p.temporary, p.live);
        return false;
    }
    // The result does not change the outcome, as the live name is already filled. If this rename
    // fails, the t_ folder stays and CheckBeforeSwap reports it as a leftover next time.
    plat::RenameFolderNoReplace(p.temporary, p.provisional);
    return true;
}

} // namespace

namespace {

// The lines or records in bytes [from, to) of a history: a text line ends
// at its LF code unit, a record is 32 bytes.
long long RecordsBetween(HistorySource source, UnicodeStringView path, std::int64_t from, std::int64_t to)
{
    // Each end is rounded down to whole records: from 40 to 100 gives 100 / 32 - 40 / 32 = 3 - 1 =
    // 2.
    if (source == HistorySource::RecordsB)
        return to / lending::kLendingLogRecordBytes - from / lending::kLendingLogRecordBytes;
    std::string tail;
    // An unreadable tail counts as 0 records, which MeasureByListing turns into historyChanged, so
    // the swap is still refused.
    if (plat::ReadAt(path, from, static_cast<std::size_t>(to - from), tail) != 0)
        return 0;
    long long lines = 0;
    // Code units start at even file offsets. When `from` is odd, say 101, the first byte of the
    // tail is the second half of a unit and is skipped, so the pairs begin at offset 102.
    for (std::size_t i = static_cast<std::size_t>(from % 2); i + 1 < tail.size(); i += 2)
        if (tail[i] == '\n' && tail[i + 1] == '\0')
            ++lines;
    return lines;
}

// The coarse test for when the marker lists nothing: one file of either history, in the school
// year's folder, modified later than the marker is enough to set historyNewer.
void MeasureByTime(SwapCheck& check, std::int64_t rebuilt)
{
    const UnicodeString year = StatsEnv().schoolYearText;
    for (const char16_t* history : {u"\\SHELVXGYO\\KASIKIROKU_A\\", u"\\SHELVXGYO\\KASIKIROKU_B\\"}) {
        std::vector<UnicodeString> files;
        const UnicodeString folder = UnicodeString(history) + year;
        plat::ListDirectory(folder, files, plat::EntryKind::Files);
        for (const UnicodeString& name : files) {
            const auto t = plat::ModificationTime(folder + u"\\" + name);
            if (t && *t > rebuilt)
                check.historyNewer = true;
        }
    }
}

// Every file the rebuild read, and every month file of the school year, against what was read.
void MeasureByListing(SwapCheck& check, const RebuildMarker& marker)
{
    std::map<UnicodeString, std::int64_t> read;
    for (const HistoryRead& r : marker.read)
        read.emplace(r.path, r.bytes);
    const int year = StatsEnv().schoolYear;
    // emplace leaves an existing entry alone, so a month the marker lists keeps its byte count. A
    // month it does not list enters with 0, and all its records then count as new.
    for (int month = 1; month <= 12; ++month)
        read.emplace(HistoryPath(marker.source, year, month), 0);
    for (const auto& [path, bytes] : read) {
        const std::optional<std::int64_t> now = plat::FileSize(path);
        if (!now) {
            if (bytes > 0)
                check.historyChanged = true;
        } else if (*now < bytes) {
            check.historyChanged = true;
        } else if (*now > bytes) {
            const long long records = RecordsBetween(marker.source, path, bytes, *now);
            check.newRecords += records;
            // Bytes that end no line or record yet are an event on its way.
            if (records == 0)
                check.historyChanged = true;
        }
    }
}

} // namespace

// Stops at the first finding that settles the matter: a leftover t_ folder, then a missing marker.
// With a marker, the exact comparison by bytes is preferred and the comparison by time is the
// fallback.
SwapCheck CheckBeforeSwap()
{
    SwapCheck check;
    for (const Pair& p : {StatisticsPair(), PersonsPair()})
        if (Exists(p.temporary)) {
            check.leftover = p.temporary;
            return check;
        }
    std::vector<UnicodeString> markers;
    plat::ListDirectory(StatisticsPair().provisional, u"再集計?_*.txt", markers);
    std::optional<std::int64_t> rebuilt;
    UnicodeString newest;
    for (const UnicodeString& name : markers) {
        const UnicodeString path = UnicodeString(StatisticsPair().provisional) + u"\\" + name;
        const auto t = plat::ModificationTime(path);
        // Several markers can lie in the folder; the one with the latest modification time stands
        // for the last rebuild.
        if (t && (!rebuilt || *t > *rebuilt)) {
            rebuilt = t;
            newest = path;
        }
    }
    if (!rebuilt) {
        check.historyNewer = true;
        return check;
    }
    RebuildMarker marker;
    if (ReadRebuildMarker(newest, marker) == 0 && marker.readListed) {
        check.readListed = true;
        check.source = marker.source;
        MeasureByListing(check, marker);
        return check;
    }
    MeasureByTime(check, *rebuilt);
    return check;
}

UnicodeString HistoriesGrewQuestion(const SwapCheck& check)
{
    const UnicodeString what = check.newRecords > 0
                                   ? u"貸出記録が " + plat::IntToStr(check.newRecords) + u" 件追加されています。"
                                   : UnicodeString(u"貸出記録が変更されています。");
    return u"仮統計を集計した後に、" + what +
           u"\nこの記録は仮統計に含まれていないため、置き換えると統計から失われます。統計フォルダーは置き換えていません。"
           u"\n\n他のパソコンのカウンター・インフォメーション等の貸出メニューを終了してから、"
           u"もう一度集計しますか？";
}

int RefreshBeforeSwap()
{
    // Only a provisional folder that is there is refreshed: a missing one
    // leaves its pair to fail in the swap, as it would without the refresh.
    if (plat::DirectoryExists(StatisticsPair().provisional)) {
        UnicodeString unreadable;
        if (const int err = CopyCountersFiles(&unreadable); err != 0) {
            WriteLogLine(9, u"116", u"807", u"貸出統計フォルダー置換中止", unreadable);
            const UnicodeString what =
                u"ファイル \"" + unreadable + u"\" を仮統計に写せません。統計フォルダーは置き換えていません。";
            ShowMessage(ShareUnreachable(err) ? LostShareText(what, err) : what + u"\n" + FileErrorReason(err));
            return -2;
        }
    }
    if (!plat::DirectoryExists(PersonsPair().provisional))
        return 0;
    // The remaining counts have no year level: every folder but the years' goes.
    std::vector<UnicodeString> folders;
    plat::ListDirectory(PersonsPair().provisional, folders, plat::EntryKind::Folders);
    for (const UnicodeString& name : folders)
        if (!plat::IsAsciiDigits(name))
            plat::RemoveTree(UnicodeString(PersonsPair().provisional) + u"\\" + name);
    UnicodeString unreadable;
    const int result = RebuildRemainingCounts({}, &unreadable);
    if (result == -2) {
        WriteLogLine(9, u"116", u"807", u"貸出統計フォルダー置換中止", unreadable);
        ShowMessage(kRefreshFailedMessage + unreadable);
    } else if (result != 0) {
        // The file error has been shown; the user still learns that nothing moved.
        WriteLogLine(9, u"116", u"807", u"貸出統計フォルダー置換中止", PersonsPair().provisional);
        ShowMessage(kRefreshNotWrittenMessage);
    }
    return result;
}

// The refresh comes before the measurement, so that as little time as possible passes between the
// last look at the histories and the renames.
int RefreshAndSwap(SwapCheck& check)
{
    if (RefreshBeforeSwap() != 0)
        return kSwapRefreshFailed;
    check = CheckBeforeSwap();
    if (check.HistoriesGrew() || !check.leftover.empty())
        return kSwapHistoriesGrew;
    return SwapStatisticsFolders();
}

// The second pair is tried even when the first has failed, so one pair can be exchanged without
// the other. The return value and the message tell the user which one stayed.
int SwapStatisticsFolders()
{
    WriteLogLine(2, u"110", u"303", u"貸出統計フォルダー置換", u"開始");
    const bool statistics = SwapPair(StatisticsPair());
    const bool persons = SwapPair(PersonsPair());
    if (statistics && persons) {
        WriteLogLine(2, u"111", u"303", u"貸出統計フォルダー置換成功", u"－");
        ShowMessage(u"フォルダーを置き換えました。\n再度置き換えると、元に戻ります。");
        return kSwapDone;
    }
    if (!statistics && !persons) {
        WriteLogLine(9, u"112", u"807", u"貸出統計フォルダー置換失敗", u"－");
        ShowMessage(u"フォルダーの置換に失敗しました！");
        return kSwapBothFailed;
    }
    if (!statistics) {
        WriteLogLine(9, u"113", u"807", u"貸出統計フォルダー置換失敗", u"－");
        ShowMessage(u"KASITOUKEI41 フォルダーの置換に失敗しました！");
        return kSwapStatisticsFailed;
    }
    WriteLogLine(9, u"114", u"807", u"貸出統計フォルダー置換失敗", u"KASIKOZIN41");
    ShowMessage(u"KASIKOZIN41 フォルダーの置換に失敗しました！");
    return kSwapPersonsFailed;
}

} // namespace sx::statistics
