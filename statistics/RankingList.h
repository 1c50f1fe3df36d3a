#pragma once
// The ranking shared by the book and the person tabs: a 1001 x 1001 table of
// counts (file number and slot of a book, or the first and last three of a
// user's six digits), of which the cells that reach a threshold become the
// list, ordered by the text "10000 - count,row,column" (largest count first,
// ties by the texts of row and column). The threshold rises until the list
// holds at most 2000 entries, so only that many records are looked up.
#include <cstdint>
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::statistics {

inline constexpr int kRankingSide = 1001;
inline constexpr std::size_t kRankingListLimit = 2000;

class RankingTable {
public:
    RankingTable() : m_cells(static_cast<std::size_t>(kRankingSide) * kRankingSide, 0) {}
    std::int32_t& At(int row, int col) { return m_cells[static_cast<std::size_t>(row) * kRankingSide + col]; }
    std::int32_t At(int row, int col) const { return m_cells[static_cast<std::size_t>(row) * kRankingSide + col]; }

private:
    std::vector<std::int32_t> m_cells;
};

struct RankingEntry {
    int row = 0;
    int col = 0;
    int count = 0;
};

// Rows and columns 0..999 take part; `thresholdStep` 2 for books, 1 for persons.
std::vector<RankingEntry> BuildRankingList(const RankingTable& table, int thresholdStep);
// The threshold passes the last BuildRankingList made (for the benchmark's floor).
int LastRankingPasses();

// The ranks of consecutive counts: equal to the row above's when its count
// text is the same, else the row's own number (1-based).
std::vector<int> RanksOf(const std::vector<UnicodeString>& countTexts);

} // namespace sx::statistics
