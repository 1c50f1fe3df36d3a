#pragma once
// The month's lending histories, appended for every loan and return: text
// history A (one UTF-16LE line of eight fields per event, no byte-order mark)
// in \SHELVXGYO\KASIKIROKU_A\<school year>\kasikirokuA.<month>, and record
// history B (32 bytes per event) in ...KASIKIROKU_B\...\kasikirokuB.<month>.
// They are never rewritten, and appended without a lock: each event is one
// write, so the events of several terminals interleave whole.
//
// Record B (little-endian): int32 accession number mod 1000000 at 0, int32
// date at 4, uint64 user number at 8, int16 event (1 loan, 0 return) at 16,
// int16 day index at 18, int16 grade at 20, int16 class at 22, int16 class
// group at 24, zero bytes 26 to 31.
#include <cstdint>
#include <string>
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::lending {

inline constexpr int kLendingLogRecordBytes = 32;

struct LendingEvent {
    int event = 0;                // 1 loan, 0 return
    UnicodeString accessionText;  // as the event's page shows it
    UnicodeString userNumberText; // likewise
    int date = 0;                 // yyyymmdd
    int dayIndex = 0;
    int grade = 0;
    int classNumber = 0;
    int classGroup = 0;
};

// "1,001234,20260612,73,1123190042,3,2,9" and CR LF.
UnicodeString LendingLogLine(const LendingEvent& e);
std::string LendingLogRecord(const LendingEvent& e);

// The fields of one history line: false for an empty line or one that is
// not eight comma-text fields. Numbers by the leading-integer rule; the
// accession and user numbers stay as written, the class field's text goes to
// `classText` (a class may be written as its name).
bool DecodeLendingLogLine(UnicodeStringView line, LendingEvent& e, UnicodeString* classText = nullptr);
// The fields of one 32-byte history record (false when shorter); the
// accession and user numbers as decimal text.
bool DecodeLendingLogRecord(std::string_view record, LendingEvent& e);

// Appends the event to both histories of the run, with today's date. 0 when
// both were appended; -2 when one could not be (logged; the other may hold
// the event), so that the caller reports the history as not recorded; -1
// when the accession text is empty (nothing written). A history whose folder
// could not be made (empty name) is skipped.
int AppendLendingLogs(int event, UnicodeStringView accessionText, UnicodeStringView userNumberText, int dayIndex,
                      int classGroup, int grade, int classNumber);
// The same for an event of its own date (an event whose record's outcome was
// known only later is written with the date it was made on).
int AppendLendingEvent(const LendingEvent& e);

// Where the run's history B (or the one the mark names) ended at a moment.
// A book's record tells a loan by its borrower and date alone, so a return
// and a new loan of the book to the same user on the same day read there as
// the loan before; the events of the book appended after a mark tell the
// two apart.
struct LendingHistoryMark {
    std::int64_t end = -1; // bytes of history B then; -1 not known
    UnicodeString path;    // the history B marked; empty: the run's
};
// The end of history B now (a history not made yet ends at 0).
LendingHistoryMark MarkLendingHistory();
// A record reads a renewal the same day as the loan before, and every
// lending program appends its events to the history of the day it started
// on, which is the date its loans carry: the events that can stand behind a
// record reading as a loan of `loanDate` are all in the history B of that
// date's month, whatever month the run started in. The end of that history
// now; `run` (the run's history, marked earlier) when it is the run's.
LendingHistoryMark MarkLoanDayHistory(int loanDate, const LendingHistoryMark& run);
// Whether the history B of `mark` holds an event (a loan or a return) of
// book n appended after it: 1 yes, 0 none, -1 it cannot be told (no mark,
// the history cannot be read, or it is shorter than it was).
int BookEventSince(const LendingHistoryMark& mark, int n);
// The same, with those events into `events` (when given).
int BookEventsSince(const LendingHistoryMark& mark, int n, std::vector<LendingEvent>* events);

} // namespace sx::lending
