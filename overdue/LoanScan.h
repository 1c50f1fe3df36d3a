#pragma once
// The current loans as the lending-status program lists them: one row per
// lent book from the desk's loan records, with borrower, title, dates and
// state; and the check of the library's lending counters against them.
#include <array>
#include <string>
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::overdue {

// The grid holds rows 1 to 5000 below its heading.
inline constexpr int kListedLoansMax = 5000;
inline constexpr int kLoanRowColumns = 22;

inline constexpr const char16_t* kLentText = u"貸出中";
inline constexpr const char16_t* kOverdueText = u"/遅延";
inline constexpr const char16_t* kReservedText = u"/予約";
inline constexpr const char16_t* kUnknownBorrower = u"不明";
inline constexpr const char16_t* kListCutMessage =
    u"貸出中の資料が5000冊を超えています。\n一覧には、先頭の5000冊だけを表示します。";

// One listed loan: the texts of grid columns 1 to 22 (column 0 is the tick).
//  1 row number "0001"      2 accession number "000123"   3 title
//  4 borrower's number or "不明"   5 affiliation   6 name   7 state
//  8 loan date   9 due date   10, 11 empty   12 "1"   13 sort key
// 14 borrower kind   15 material kind   16 classification
// 17 loan-record file number   18 slot   19-21 code fields   22 empty
struct LoanRow {
    std::array<UnicodeString, kLoanRowColumns> texts;
    UnicodeString& Column(int column) { return texts[static_cast<std::size_t>(column - 1)]; }
    const UnicodeString& Column(int column) const { return texts[static_cast<std::size_t>(column - 1)]; }
};

// "20190705" -> "2019/07/05"; any text not of eight characters unchanged.
UnicodeString FormatDateText(UnicodeStringView text);

struct LoanScan {
    std::vector<LoanRow> rows; // at most kListedLoansMax, in file and slot order
    int lentRecords = 0;       // every lent record, listed or not
    // Why the loan folder or a loan file could not be read (0: all were):
    // the count is then not the whole and corrects nothing.
    int readError = 0;
    UnicodeString unreadPath;
};
// Every loan record file under `loanStem` ("\SHELVXGYO\KASIKIROKU41\Kbook_";
// empty: none) in file-number order, one read each; `today` is yyyymmdd.
LoanScan ScanCurrentLoans(UnicodeStringView loanStem, int today);

// The counters record of the school year as the check left it.
struct CountersCheck {
    int result = -1;         // 0 read; -1 missing or not opened; -2 shorter than one record
    std::string record;      // 808 bytes: what the file held, the rest zeros
    int yearlyTotal = 0;     // offset 0
    int currentLoans = 0;    // offset 4: the count the scans compare with
    int perDaySum = 0;       // the 400 day counts
};
// The counters path of the school year: "\SHELVXGYO\KASITOUKEI41\kasi_info.2019".
UnicodeString CountersPath(UnicodeStringView schoolYearText);
// Reads the record and logs "713" when the day counts do not add up to the
// yearly total (only for a record read whole). The file is not changed.
CountersCheck CheckLendingCounters(UnicodeStringView schoolYearText);

enum : int {
    kCountersWritten = 0,
    kCountersUnopened = -1,
    kCountersNotWritten = -2,
    kCountersLockRefused = -999, // nothing written
};
// Sets the current-loan count (offset 4) of the record in the file, read
// again under the counters lock in lock mode 3; every other byte stays as
// read, a missing file or missing bytes as zeros.
int WriteLendingCounters(UnicodeStringView schoolYearText, int currentLoans);

// What one scan with its counter check leaves for the window.
struct ScanOutcome {
    LoanScan scan;
    bool corrected = false;  // the count differed: shown, logged, written (or tried)
    int writeResult = 0;     // WriteLendingCounters', when corrected
    bool cut = false;        // more lent records than the list holds (told and logged)
};
// The scan, then the check of its count of lent records against
// `rememberedCount`: when they differ, "714" is logged, the count becomes the
// remembered one and the counters record is corrected (a failed write is
// logged; a refused lock writes and logs nothing). A scan that could not read
// every loan file is told in words and corrects nothing.
ScanOutcome ScanAndCheckLoans(UnicodeStringView loanStem, int today, UnicodeStringView schoolYearText,
                              int& rememberedCount);

} // namespace sx::overdue
