#pragma once
// The rebuild of the statistics from the lending histories into the
// provisional folders \SHELVXGYO\k_KASITOUKEI41 and \SHELVXGYO\k_KASIKOZIN41,
// in the layout and formats of the live folders: day statistics, book counts
// and the users' year counts of every school year, the users' remaining
// counts from the current-loan records, copies of the counters files and a
// marker naming the history and the day.
//
// The counts are gathered in memory and each file is written once; the tree
// comes out as the step-by-step method (one open, update and close of each
// target record per loan, RebuildWrites::StepByStep) leaves it.
#include <cstdint>
#include <functional>
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::statistics {

enum class HistorySource { TextA, RecordsB };

inline constexpr const char16_t* kRebuildQuestion =
    u"再構成を開始すると、以前の仮保存データは削除されます。開始してよろしいか？";
inline constexpr const char16_t* kRebuildCaption = u"再構成開始の";
inline constexpr const char16_t* kLeftoverMessage = u"以前の仮保存データを削除できませんでした！\n";

// Gathered: the counts are kept in memory and each file is written once.
// StepByStep: each count reads and writes back its file at once.
enum class RebuildWrites { Gathered, StepByStep };

struct RebuildOptions {
    bool recheckClassification = true; // N7
    RebuildWrites writes = RebuildWrites::Gathered;
    // Runs once per history line or record (done, total) and per current-loan file.
    std::function<void(long long done, long long total)> progress;
};

// One history file as the rebuild read it: its path and the bytes taken.
struct HistoryRead {
    UnicodeString path;
    std::int64_t bytes = 0;
};

struct RebuildOutcome {
    long long events = 0;     // lines or records read
    long long counted = 0;    // loans written
    long long outOfRange = 0; // month, day index, accession or user number unusable
    std::vector<UnicodeString> errors; // LBerr
    std::vector<HistoryRead> read;     // every history file read, in reading order
};

// 0; -1 a provisional folder left by an earlier rebuild could not be removed
// (nothing is counted into it; the message has been shown and logged); -2 a
// history that is there could not be read (its file error shown and logged:
// nothing is written); -3 a provisional file could not be written (its file
// error shown and logged).
int RebuildFromRecordsA(const RebuildOptions& options, RebuildOutcome& outcome);
int RebuildFromRecordsB(const RebuildOptions& options, RebuildOutcome& outcome);
int RebuildFromRecords(HistorySource source, const RebuildOptions& options, RebuildOutcome& outcome);
// 0; -2 a current-loan file cannot be read (the pass ends there; its path in
// `unreadable` when given); -3 a provisional file could not be written.
int RebuildRemainingCounts(const RebuildOptions& options, UnicodeString* unreadable = nullptr);
// The counters files of 2000 to the school year copied beside the rebuild.
// 0, or the errno of the first that is there but could not be looked at or
// copied (its path in `unreadable` when given); the copies stop there.
int CopyCountersFiles(UnicodeString* unreadable = nullptr);
// The history file of a school year's month.
UnicodeString HistoryPath(HistorySource source, int year, int month);
// "再集計A_" + today + ".txt" in both folders, the single line "記録Aから再集計"
// (or B); beside it in the statistics folder "読込履歴A_" + today + ".txt":
// "読込履歴," and the number of files, then a line of path "," bytes for each
// history file the rebuild read, so the swap can tell what came in since.
void WriteRebuildMarker(HistorySource source, const std::vector<HistoryRead>& read);
// The reading list that belongs to a marker; empty when the name is no marker's.
UnicodeString RebuildReadingPath(UnicodeStringView markerPath);
struct RebuildMarker {
    HistorySource source = HistorySource::TextA;
    bool readListed = false; // false without a whole list (an older tree's marker, or a damaged list)
    std::vector<HistoryRead> read;
};
// The marker and its reading list (or, in an older tree, the list that
// follows the marker's line). 0; else the errno of the marker's read.
int ReadRebuildMarker(UnicodeStringView path, RebuildMarker& marker);
// The whole of N25 / N26 after the question: rebuild, remaining counts,
// counters copies and the marker. The rebuild's result.
int RunRebuild(HistorySource source, const RebuildOptions& options, RebuildOutcome& outcome);

// The classification of a book from the "$b" field of its short / full record; 10 when none.
int ClassificationFromShortRecord(int n);
int ClassificationFromMasterRecord(int n);

} // namespace sx::statistics
