/*
 * Collects the table cells that reach a threshold, raising it until few enough remain, then sorts
 * them by a text key and copies them back in that order. The pass count sits in one file-wide
 * variable that each build resets. Ranks are numbered separately, from count texts already in list
 * order.
 */
#include "statistics/RankingList.h"

#include <algorithm>
#include <string>

namespace sx::statistics {
namespace {

constexpr int kRankedSide = 1000;
constexpr int kLastThreshold = 100;
int g_lastPasses = 0;

std::string KeyText(const RankingEntry& e)
{
    // Texts sort like numbers only while 10000 - count has four digits, so for counts 1 to 9000.
    // With equal counts, row 10 comes before row 9.
    return std::to_string(10000 - e.count) + ',' + std::to_string(e.row) + ',' + std::to_string(e.col);
}

} // namespace

std::vector<RankingEntry> BuildRankingList(const RankingTable& table, int thresholdStep)
{
    std::vector<RankingEntry> list;
    int t = 1;
    g_lastPasses = 0;
    for (;;) {
        ++g_lastPasses;
        list.clear();
        bool full = false;
        for (int row = 0; row < kRankedSide && !full; ++row) {
            for (int col = 0; col < kRankedSide; ++col) {
                const std::int32_t v = table.At(row, col);
                if (v >= t)
                    list.push_back({row, col, v});
            }
            full = list.size() > kRankingListLimit;
        }
        // With step 1 or 2 the rise ends at threshold 101 at the latest, whatever that pass holds.
        if (!full || t > kLastThreshold)
            break;
        t += thresholdStep;
    }
    std::vector<std::pair<std::string, RankingEntry>> keyed;
    keyed.reserve(list.size());
    for (const RankingEntry& e : list)
        keyed.emplace_back(KeyText(e), e);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        list[i] = keyed[i].second;
    return list;
}

int LastRankingPasses()
{
    return g_lastPasses;
}

std::vector<int> RanksOf(const std::vector<UnicodeString>& countTexts)
{
    std::vector<int> ranks;
    for (std::size_t i = 0; i < countTexts.size(); ++i) {
        // The texts 9, 9, 7 give the ranks 1, 1, 3.
        if (i > 0 && countTexts[i] == countTexts[i - 1])
            ranks.push_back(ranks.back());
        else
            ranks.push_back(static_cast<int>(i) + 1);
    }
    return ranks;
}

} // namespace sx::statistics
