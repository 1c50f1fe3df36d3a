#pragma once
// The library's counters above the tabs: the counters record of the current
// school year (loans of the year, items on loan now, reservations now) and
// the per-year list kasiinfo_nendo.txt whose sum is the loans of all years;
// and the highest record file number of the catalogue base record.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "platform/UnicodeString.h"
#include "statistics/StatisticsStartUp.h"

namespace sx::statistics {

inline const UnicodeString kYearTotalsPath = UnicodeString(lending::kStatisticsFolder) + u"\\kasiinfo_nendo.txt";

struct CountersState {
    std::string record;    // the counters record read at start (808 bytes)
    std::string recounted; // the re-counted record, 808 bytes once filled
    // What the edits show.
    UnicodeString yearLoans;    // Enkasirui, offset 0
    UnicodeString onLoan;       // Eckasinum, offset 4
    UnicodeString reservations; // Ecyoyakunum, offset 6
    std::vector<UnicodeString> yearTotals; // LBkasiinfoRui
    UnicodeString allYearsText = u"----";  // Etkasirui
};
CountersState& Counters();

// The counters file of the current school year: 0 (a missing one is made of
// zeros); -1 no stem; -2 cannot be made; -3 cannot be read; -4 short.
int ShowLendingCounters();

// The values typed into the edits, as their texts stand; an unset one was not edited.
struct CounterEdits {
    std::optional<UnicodeString> yearLoans, onLoan, reservations;
};
// Source 0: the edited fields go into the stored record, re-read under the
// counters' lock, and only they are written (a desk's newer counts stay).
// Source 1: the re-counted record is written whole. 0; -1 cannot be opened or
// the lock was not taken (nothing written); -2 not written whole.
int WriteLendingCounters(int source, const CounterEdits& edits = {});

// 0; -1 missing; -2 cannot be read (the list stays empty, nothing is summed).
int ReadYearTotals();
// Appends a line per readable year file, newest first, and shows the sum.
int SumYearTotals();
// 0; else the errno of the failed rewrite (the old file stays).
int SaveYearTotals();
// The sum of the list's second fields.
long long YearTotalsSum(const std::vector<UnicodeString>& lines);

// 0; -1 a missing record was not made; -2 cannot be read.
int ReadCatalogueBase();

} // namespace sx::statistics
