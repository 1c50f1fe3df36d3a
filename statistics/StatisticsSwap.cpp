#include "statistics/StatisticsSwap.h"

#include <vector>

#include "common/DailyLog.h"
#include "common/UiHooks.h"
#include "platform/FileIO.h"
#include "statistics/StatisticsRebuild.h"
#include "statistics/StatisticsStartUp.h"

namespace sx::statistics {
namespace {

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

bool Exists(UnicodeStringView path)
{
    return plat::DirectoryExists(path) || plat::FileExists(path);
}

bool SwapPair(const Pair& p)
{
    if (!plat::DirectoryExists(p.provisional))
        return false;
    if (plat::RenameFolderNoReplace(p.live, p.temporary) != 0)
        return false;
    if (plat::RenameFolderNoReplace(p.provisional, p.live) != 0) {
        plat::RenameFolderNoReplace(p.temporary, p.live);
        return false;
    }
    plat::RenameFolderNoReplace(p.temporary, p.provisional);
    return true;
}

} // namespace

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
    for (const UnicodeString& name : markers) {
        const auto t = plat::ModificationTime(UnicodeString(StatisticsPair().provisional) + u"\\" + name);
        if (t && (!rebuilt || *t > *rebuilt))
            rebuilt = t;
    }
    if (!rebuilt) {
        check.historyNewer = true;
        return check;
    }
    const UnicodeString year = StatsEnv().schoolYearText;
    for (const char16_t* history : {u"\\SHELVXGYO\\KASIKIROKU_A\\", u"\\SHELVXGYO\\KASIKIROKU_B\\"}) {
        std::vector<UnicodeString> files;
        const UnicodeString folder = UnicodeString(history) + year;
        plat::ListDirectory(folder, files, plat::EntryKind::Files);
        for (const UnicodeString& name : files) {
            const auto t = plat::ModificationTime(folder + u"\\" + name);
            if (t && *t > *rebuilt)
                check.historyNewer = true;
        }
    }
    return check;
}

void RefreshBeforeSwap()
{
    CopyCountersFiles();
    // The remaining counts have no year level: every folder but the years' goes.
    std::vector<UnicodeString> folders;
    plat::ListDirectory(PersonsPair().provisional, folders, plat::EntryKind::Folders);
    for (const UnicodeString& name : folders)
        if (!plat::IsAsciiDigits(name))
            plat::RemoveTree(UnicodeString(PersonsPair().provisional) + u"\\" + name);
    RebuildRemainingCounts({});
}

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
