#pragma once
// What forked lending terminals (desks, kiosks) told their staff they could
// not write, tallied in memory that every process of a race test shares; and
// the check that each count stands apart from the records only by what was
// told. A lock refused after its whole wait leaves a loan recorded without
// its count, and the terminal says so: that is no lost count. A count that
// stands apart by more than the terminals said is one.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "common/LockFiles.h"
#include "common/UiHooks.h"
#include "platform/FileIO.h"
#include "platform/UnicodeString.h"

namespace sx::lending::testing {

// What one terminal's follow-up boxes named as not written.
struct StaffTold {
    int loanCounts = 0;     // a loan's books-on-loan count not raised (the borrower the terminal lent to)
    int returnCounts = 0;   // a loan it closed whose count was not lowered
    int loanCounters = 0;   // the library counter of a loan not raised
    int returnCounters = 0; // the library counter of a closed loan not lowered
    int yearCounts = 0;     // the borrower's count of the year not raised
    int otherBoxes = 0;     // boxes of any other kind
    int refused = 0;        // commits that recorded nothing (counted by the test from their results)
    int Counts() const { return loanCounts + returnCounts + loanCounters + returnCounters + yearCounts; }
};

// One StaffTold per terminal in memory shared with the processes forked after it.
class SharedStaffTold {
public:
    explicit SharedStaffTold(int terminals) : m_terminals(terminals)
    {
        void* p = ::mmap(nullptr, Bytes(), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        m_told = p == MAP_FAILED ? nullptr : new (p) StaffTold[static_cast<std::size_t>(terminals)]();
    }
    ~SharedStaffTold()
    {
        if (m_told)
            ::munmap(m_told, Bytes());
    }
    SharedStaffTold(const SharedStaffTold&) = delete;
    SharedStaffTold& operator=(const SharedStaffTold&) = delete;

    bool Ready() const { return m_told != nullptr; }
    StaffTold& operator[](int terminal) { return m_told[terminal]; }
    StaffTold Sum() const
    {
        StaffTold s;
        for (int t = 0; t < m_terminals; ++t) {
            s.loanCounts += m_told[t].loanCounts;
            s.returnCounts += m_told[t].returnCounts;
            s.loanCounters += m_told[t].loanCounters;
            s.returnCounters += m_told[t].returnCounters;
            s.yearCounts += m_told[t].yearCounts;
            s.otherBoxes += m_told[t].otherBoxes;
            s.refused += m_told[t].refused;
        }
        return s;
    }

private:
    std::size_t Bytes() const { return sizeof(StaffTold) * static_cast<std::size_t>(m_terminals); }
    int m_terminals;
    StaffTold* m_told = nullptr;
};

// The items a follow-up box ("貸出の記録に失敗したものがあります：貸出数(-999)、
// 利用者貸出数(-999)") names as not written, each as it stands, and in `what`
// the step that failed ("貸出", "返却"); none for any other box.
inline std::vector<UnicodeStringView> NotWrittenItems(UnicodeStringView text, UnicodeStringView* what = nullptr)
{
    const UnicodeStringView head = u"の記録に失敗したものがあります：";
    std::vector<UnicodeStringView> items;
    const std::size_t at = text.find(head);
    if (at == UnicodeStringView::npos)
        return items;
    if (what)
        *what = text.substr(0, at);
    // The list ends with its line: the notes after it (a lock's holder, the
    // lost share) are no items.
    UnicodeStringView list = text.substr(at + head.size());
    list = list.substr(0, list.find(u'\n'));
    for (UnicodeStringView rest = list;;) {
        const std::size_t end = rest.find(u'、');
        items.push_back(rest.substr(0, end));
        if (end == UnicodeStringView::npos)
            return items;
        rest = rest.substr(end + 1);
    }
}

// Whether a follow-up box names `item` ("利用者貸出数") as not written; of
// the step `what` only, when given.
inline bool NamesNotWritten(UnicodeStringView text, UnicodeStringView item, UnicodeStringView what = {})
{
    UnicodeStringView step;
    for (const UnicodeStringView one : NotWrittenItems(text, &step)) {
        if ((what.empty() || step == what) && one.substr(0, one.find(u'(')) == item)
            return true;
    }
    return false;
}

// Whether a box names the share that did not answer: its words, or those of
// a write whose answer was lost.
inline bool NamesTheLostShare(UnicodeStringView text)
{
    for (const UnicodeString& words :
         {UnicodeString(u"共有フォルダー"), FileErrorReason(ENOTCONN), FileErrorReason(plat::kErrWriteUnanswered)})
        if (text.find(words) != UnicodeStringView::npos)
            return true;
    return false;
}

// The history lines the boxes of commits said were not written: so many
// loans' and returns' lines may be missing from the histories.
struct LostHistoryLines {
    int loans = 0, returns = 0;
    template <class Boxes>
    void Tally(const Boxes& boxes)
    {
        for (const auto& box : boxes) {
            if (NamesNotWritten(box.text, u"貸出履歴", u"貸出"))
                ++loans;
            if (NamesNotWritten(box.text, u"返却履歴", u"返却"))
                ++returns;
        }
    }
};

// Adds to `out` the figure `what` when `found` lies outside what the records
// and histories allow (`low` to `high`).
inline void NoteDisagreement(std::string& out, const std::string& what, int found, int low, int high)
{
    if (found < low || found > high)
        out += what + " " + std::to_string(found) + " (records/histories " + std::to_string(low) +
               (high != low ? ".." + std::to_string(high) : std::string()) + "); ";
}

// Tallies one follow-up box.
inline void TallyBox(UnicodeStringView text, StaffTold& told)
{
    UnicodeStringView step;
    const std::vector<UnicodeStringView> items = NotWrittenItems(text, &step);
    const bool isLoan = step == u"貸出";
    if (!isLoan && step != u"返却") {
        ++told.otherBoxes;
        return;
    }
    for (const UnicodeStringView item : items) {
        const auto starts = [&](UnicodeStringView head) { return item.substr(0, head.size()) == head; };
        if (starts(u"利用者貸出数("))
            ++(isLoan ? told.loanCounts : told.returnCounts);
        else if (starts(u"貸出数("))
            ++(isLoan ? told.loanCounters : told.returnCounters);
        else if (starts(u"利用者個人貸出統計("))
            ++told.yearCounts;
    }
}

// This (forked) terminal's boxes go into `told`, answered as an unset hook answers them.
inline void TellInto(StaffTold& told)
{
    Ui().messageBox = [&told](UnicodeStringView text, UnicodeStringView, int flags) {
        TallyBox(text, told);
        const int buttons = flags & 0xF;
        return buttons == plat::MB_YESNO || buttons == plat::MB_YESNOCANCEL ? plat::IDNO : plat::IDOK;
    };
}

// A count as the records make it, but for what the terminals said they did
// not write: at most `notRaised` below the records (a loan's raise not
// written; a return of that loan may still have lowered it, or found it at 0
// and left it there) and at most `notLowered` above (a return's fall not
// written). With nothing said, exactly the records.
inline ::testing::AssertionResult AsTheRecordsSave(const char* what, int stored, int records, int notRaised,
                                                   int notLowered)
{
    if (stored >= records - notRaised && stored <= records + notLowered)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << " holds " << stored << " where the records make " << records
                                         << " (the terminals told of " << notRaised << " raise(s) and "
                                         << notLowered << " fall(s) not written)";
}

inline void PrintStaffTold(const char* who, const StaffTold& s)
{
    std::printf("%s told of %d count(s) and %d counter(s) of loans, %d count(s) and %d counter(s) of returns, "
                "%d year count(s) not written; %d commit(s) refused, %d other box(es)\n",
                who, s.loanCounts, s.loanCounters, s.returnCounts, s.returnCounters, s.yearCounts, s.refused,
                s.otherBoxes);
}

} // namespace sx::lending::testing
