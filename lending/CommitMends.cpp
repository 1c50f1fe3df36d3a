#include "lending/CommitMends.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>
#include <vector>

#include "common/GlobalState.h"
#include "common/LockFiles.h"
#include "common/LockOwnership.h"
#include "common/TodayDates.h"
#include "lending/BookLoanRecords.h"
#include "lending/DeskLending.h"
#include "lending/LendingCounters.h"
#include "lending/LendingHistories.h"
#include "lending/LendingRecount.h"
#include "lending/UserLookup.h"
#include "platform/FileIO.h"

namespace sx::lending {
namespace {

constexpr std::size_t kNoteFields = 14;

// The outcomes found standing by a settling, until a scan of their book takes them.
std::vector<UnknownOutcome>& StoodOutcomes()
{
    static std::vector<UnknownOutcome> stood;
    static std::vector<UnknownOutcome>& registered = RegisteredGlobal(stood);
    return registered;
}

std::vector<UnicodeString> SplitFields(UnicodeStringView text)
{
    std::vector<UnicodeString> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(u',', from);
        fields.emplace_back(text.substr(from, comma == UnicodeStringView::npos ? UnicodeStringView::npos : comma - from));
        if (comma == UnicodeStringView::npos)
            return fields;
        from = comma + 1;
    }
}

std::vector<UnknownOutcome> NotedOutcomes(int n)
{
    std::vector<UnknownOutcome> outcomes;
    for (const UnicodeString& note : GuardedToMend()) {
        UnknownOutcome o;
        if (IsUnknownOutcomeNote(note) && ParseUnknownOutcomeNote(note, o) && (n == 0 || o.n == n))
            outcomes.push_back(std::move(o));
    }
    // In the order they were made, as near as the notes tell.
    std::stable_sort(outcomes.begin(), outcomes.end(), [](const UnknownOutcome& a, const UnknownOutcome& b) {
        return a.date != b.date ? a.date < b.date : a.mark < b.mark;
    });
    return outcomes;
}

// The grade and class of `number`'s history line as the user's file gives them (0 when it cannot).
void LinesOfUser(UnicodeStringView number, int& grade, int& classNumber)
{
    grade = 0;
    classNumber = 0;
    UserLendingValues values;
    if (const int kind = KindOfLoanUser(number); kind != 0 && ReadUserLendingFile(kind, number, values) >= 0) {
        grade = values.gradeNumber;
        classNumber = std::max(0, values.classNumber);
    }
}

// What the commit of a loan or return found standing left unwritten: its
// history lines (a loan's with the return of the loan it wrote over) and a
// loan's statistics. The count and the counter are their own mends.
void WriteStood(const UnknownOutcome& o)
{
    const UnicodeString accession = plat::IntToStr(o.n);
    if (o.event == 1 && !o.displaced.empty()) {
        int grade = 0, classNumber = 0;
        LinesOfUser(o.displaced, grade, classNumber);
        AppendLendingEvent({0, accession, o.displaced, o.date, o.dayIndex, grade, classNumber, o.returnGroup});
    }
    int grade = o.grade, classNumber = o.classNumber;
    if (!o.linesKnown)
        LinesOfUser(o.user, grade, classNumber);
    AppendLendingEvent({o.event, accession, o.user, o.date, o.dayIndex, grade, classNumber, o.classGroup});
    if (o.event != 1 || !o.statistics)
        return;
    const int kind = KindOfLoanUser(o.user);
    UpdateUserYearCount(kind, o.user, 1);
    UpdateLendingStatistics(kind, o.dayIndex, o.classGroup, grade, classNumber);
    if (const auto& own = DeskLending().options.ownLoanStatistics)
        own(kind, o.dayIndex, o.classGroup, grade, classNumber);
    UpdateBookLendingCount(o.n, o.date / 100 % 100);
}

Settled SettleOne(const UnknownOutcome& o)
{
    LoanValues held;
    const int state = ReadBookLendingRecord(o.n, held);
    if (state == -2)
        return Settled::Unknown;
    if (state < 0)
        held = {};
    // The book's events since the commit, while the run's history is the one it marked.
    std::vector<LendingEvent> since;
    if (o.mark >= 0 && o.date / 100 == Today().today / 100 &&
        BookEventsSince(LendingHistoryMark{o.mark, {}}, o.n, &since) < 0 && ShareNotAnswering() != 0)
        return Settled::Unknown;
    const auto returnedBy = [&](const UnicodeString& number) {
        return std::any_of(since.begin(), since.end(), [&](const LendingEvent& e) {
            return e.event == 0 && e.userNumberText == number;
        });
    };
    bool stood = false;
    if (o.event == 1) {
        // The record holds the loan, or another terminal has returned it since.
        stood = (held.lentFlag > 0 && held.borrowerText == o.user && held.loanDate == o.date) ||
                (o.displaced != o.user && returnedBy(o.user));
    } else {
        // The record no longer holds the loan, and no other return of it was recorded.
        stood = !(held.lentFlag > 0 && held.borrowerText == o.user && held.loanDate == o.loanDate) &&
                !returnedBy(o.user);
    }
    const UnicodeString note = UnknownOutcomeNote(o);
    if (stood) {
        WriteStood(o);
        StoodOutcomes().push_back(o);
    }
    NoteGuardedMended(note);
    return stood ? Settled::Stood : Settled::NotMade;
}

bool NameStarts(UnicodeStringView name, UnicodeStringView prefix)
{
    return name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix;
}

} // namespace

int KindOfLoanUser(UnicodeStringView number)
{
    return number.size() == 10 && number[0] >= u'1' && number[0] <= u'3' ? number[0] - u'0' : 0;
}

UnicodeString UnknownOutcomeNote(const UnknownOutcome& o)
{
    const auto i = [](long long v) { return plat::IntToStr(v); };
    return BookLoanLockName(o.n) + u"=" + i(o.event) + u"," + i(o.n) + u"," + o.user + u"," + i(o.date) + u"," +
           i(o.dayIndex) + u"," + i(o.grade) + u"," + i(o.classNumber) + u"," + i(o.classGroup) + u"," +
           i(o.loanDate) + u"," + (o.displaced.empty() ? UnicodeString(u"0") : o.displaced) + u"," +
           i(o.returnGroup) + u"," + i(o.mark) + u"," + (o.linesKnown ? u"1" : u"0") + u"," +
           (o.statistics ? u"1" : u"0");
}

bool IsUnknownOutcomeNote(UnicodeStringView note)
{
    return NameStarts(note, kBookLoanLockPrefix) && note.find(u'=') != UnicodeStringView::npos;
}

bool ParseUnknownOutcomeNote(UnicodeStringView note, UnknownOutcome& o)
{
    const std::size_t equals = note.find(u'=');
    if (equals == UnicodeStringView::npos)
        return false;
    const std::vector<UnicodeString> f = SplitFields(note.substr(equals + 1));
    if (f.size() != kNoteFields)
        return false;
    o.event = plat::LeadingInt(f[0]) == 1 ? 1 : 0;
    o.n = plat::LeadingInt(f[1]);
    o.user = f[2];
    o.date = plat::LeadingInt(f[3]);
    o.dayIndex = plat::LeadingInt(f[4]);
    o.grade = plat::LeadingInt(f[5]);
    o.classNumber = plat::LeadingInt(f[6]);
    o.classGroup = plat::LeadingInt(f[7]);
    o.loanDate = plat::LeadingInt(f[8]);
    o.displaced = f[9] == u"0" ? UnicodeString() : f[9];
    o.returnGroup = plat::LeadingInt(f[10]);
    o.mark = plat::LeadingInt64(f[11]);
    o.linesKnown = f[12] == u"1";
    o.statistics = f[13] == u"1";
    return o.n > 0 && KindOfLoanUser(o.user) != 0;
}

void NoteUnknownOutcome(const UnknownOutcome& outcome)
{
    NoteGuardedToMend(UnknownOutcomeNote(outcome));
}

Settled SettleUnknownOutcomes(int n, UnknownOutcome* outcome)
{
    Settled last = Settled::Nothing;
    for (const UnknownOutcome& o : NotedOutcomes(n)) {
        last = SettleOne(o);
        if (outcome)
            *outcome = o;
        // The share not answering: the others wait with it.
        if (last == Settled::Unknown && ShareNotAnswering() != 0)
            break;
    }
    return last;
}

bool TakeStoodOutcome(int n, UnknownOutcome& outcome)
{
    auto& stood = StoodOutcomes();
    bool found = false;
    for (auto it = stood.begin(); it != stood.end();) {
        if (it->n != n) {
            ++it;
            continue;
        }
        outcome = *it;
        found = true;
        it = stood.erase(it);
    }
    if (!found)
        return false;
    // Judged at a settle that may lie well before this scan: the book may
    // have been returned or lent again since. Only a record that still says
    // what stood answers the scan as recorded.
    LoanValues held;
    const int state = ReadBookLendingRecord(n, held);
    if (state == -2)
        return false;
    const bool lent = state >= 0 && held.lentFlag > 0;
    if (outcome.event == 1)
        return lent && held.borrowerText == outcome.user && held.loanDate == outcome.date;
    return !lent;
}

UnicodeString UnknownOutcomeText(const UnknownOutcome& outcome, int error)
{
    const UnicodeString book = plat::IntToStr(static_cast<long long>(outcome.n % 1000000) + 1000000).substr(1);
    return u"共有フォルダーに接続できません！\n" + book + (outcome.event == 1 ? u"の貸出" : u"の返却") +
           u"は記録されたかもしれません。共有フォルダーに接続できるようになってから、この資料をもう一度読み取って下さい。\n" +
           FileErrorReason(error != 0 ? error : ENOTCONN);
}

int ShareNotAnswering()
{
    UnicodeString folder = DeskLending().files.bookLoanPrefix;
    if (folder.empty())
        folder = kBookLoanPathPrefix;
    folder = folder.substr(0, folder.rfind(u'\\'));
    const int look = plat::LookAtFile(folder);
    return plat::NoAnswer(look) ? look : 0;
}

void MendNoted()
{
    // The locks of an earlier commit whose delete the share did not answer
    // go first, once it answers: the mends below need no lock standing.
    if (!KeptLocks().empty() && ShareNotAnswering() == 0)
        ReleaseKeptLocks();
    std::vector<UnicodeString> countLocks;
    bool counter = false, unknown = false;
    const UnicodeString counterLock = LendingCountersLockName();
    for (const UnicodeString& name : GuardedToMend()) {
        if (IsUnknownOutcomeNote(name))
            unknown = true;
        else if (name == counterLock)
            counter = true;
        else if (NameStarts(name, u"userkasizan") && !IsCountUserNote(name))
            countLocks.push_back(name);
    }
    if (!unknown && !counter && countLocks.empty())
        return;
    if (ShareNotAnswering() != 0)
        return;
    if (counter) {
        // The recount settles the outcomes and mends the counts with the counter.
        CountMend mend;
        mend.everyone = false;
        mend.countLocks = countLocks;
        mend.counter = true;
        CountLendingAndReservations(mend);
        return;
    }
    if (unknown)
        SettleUnknownOutcomes(0);
    MendNotedCounts(countLocks);
}

} // namespace sx::lending
