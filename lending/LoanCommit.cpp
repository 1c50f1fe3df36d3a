#include "lending/LoanCommit.h"

#include <algorithm>

#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/MenuIdentity.h"
#include "common/SharedFileLock.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "lending/LendingCounters.h"
#include "platform/Clock.h"
#include "platform/Process.h"

namespace sx::lending {
namespace {

// Another PC's record lock is held for one file operation; a few rounds of
// finding a loan of a user of another count lock mean the book is being lent
// to and fro meanwhile.
constexpr int kMaxClosings = 3;

bool LendingLocked()
{
    return Locking().mode == 3;
}

int Terminal()
{
    return TerminalEnv().terminalNumber;
}

int KindOfNumber(UnicodeStringView number)
{
    return number.size() == 10 && number[0] >= u'1' && number[0] <= u'3' ? number[0] - u'0' : 0;
}

// A lock taken with one check while another is held: no wait, no box.
class TriedLock {
public:
    TriedLock(UnicodeString name, bool needed) : m_name(std::move(name)), m_needed(needed)
    {
        if (m_needed)
            m_result = TryLockSharedFile(m_name, Terminal(), m_err);
    }
    ~TriedLock() { Release(); }
    TriedLock(const TriedLock&) = delete;
    TriedLock& operator=(const TriedLock&) = delete;

    bool Taken() const { return !m_needed || m_result == 1; }
    RefusedLock Refusal() const
    {
        if (m_result == kLockFileError)
            return {m_name, -1, m_err};
        return {m_name, LockFileOwner(m_name), 0};
    }
    void Release()
    {
        if (m_needed && m_result == 1)
            LockSharedFile(m_name, Terminal(), 9);
        m_result = 0;
    }

private:
    UnicodeString m_name;
    bool m_needed;
    int m_result = 0;
    int m_err = 0;
};

// The user's count lock, taken with the usual wait while nothing else is held.
// A lock refused once in a commit is not waited for again in it.
class CountLock {
public:
    CountLock(UnicodeStringView kindNumber, int kind, bool& refusedBefore)
        : m_name(UserRemainingCountLockName(kind, kindNumber)),
          m_lock(m_name, Terminal(), LendingLocked() && !m_name.empty() && !refusedBefore)
    {
        m_held = !m_name.empty() && !refusedBefore && m_lock.Taken();
        if (!m_name.empty() && !m_held)
            refusedBefore = true;
    }
    const UnicodeString& Name() const { return m_name; }
    // The count may be written (under this lock when locking is on).
    bool Held() const { return m_held; }
    CallerLock Writer() const { return LendingLocked() ? CallerLock::Held : CallerLock::None; }
    void Release()
    {
        m_lock.Release();
        m_held = false;
    }

private:
    UnicodeString m_name;
    SharedFileLock m_lock;
    bool m_held = false;
};

int PauseBetweenChecks()
{
    plat::Pause(1000);
    return 0;
}

int LockChecks()
{
    return std::clamp(Locking().wait, 0, 30) + 1;
}

// The library's counter lock, tried once inside the user's count lock and
// held over the record: a return or a recount meets the counter and the
// record both written or neither. Busy, the commit lets every lock go for
// the pause; after the lock wait it goes on without the counter (named in
// the follow-up as not written).
class CounterLock {
public:
    CounterLock(bool& givenUp) : m_lock(LendingCountersLockName(), LendingLocked() && !givenUp), m_givenUp(givenUp)
    {
    }
    // Busy: true when the caller is to start again after the pause, with
    // the count lock let go; after the last check it goes on without.
    bool WaitOutside(CountLock& user, int& checks)
    {
        if (m_lock.Taken())
            return false;
        m_lock.Release();
        if (++checks < LockChecks()) {
            user.Release();
            PauseBetweenChecks();
            return true;
        }
        m_givenUp = true;
        return false;
    }
    // The counter may be written (under this lock when locking is on).
    bool Held() const { return m_lock.Taken() && !m_givenUp; }
    int Update(int mode)
    {
        if (!Held())
            return -999;
        return UpdateLendingInfo(mode, LendingLocked() ? CallerLock::Held : CallerLock::None);
    }
    void Release() { m_lock.Release(); }

private:
    TriedLock m_lock;
    bool& m_givenUp;
};

// The time-out line a waited lock writes, once the commit holds nothing.
void LogTimeOut(const RefusedLock& refused)
{
    if (refused.fileError != 0 || !Locking().logTimeOut)
        return;
    WriteLogLine(8, Locking().timeOutPlace, u"803", u"排他制御タイムオーバー",
                 refused.name + u"/" + plat::IntToStr(std::clamp(Locking().wait, 0, 30)));
}

} // namespace

UnicodeString LockRefusalMessage(const RefusedLock& refused)
{
    UnicodeString text = kLoanRecordLockMessage;
    if (refused.holder >= 0)
        text += u"\n（端末" + plat::IntToStr(refused.holder) + u"の排他「" + refused.name +
                u"」が残っています。その端末のメニューを起動しなおして下さい。）";
    return text;
}

void ShowLockRefusal(const RefusedLock& refused)
{
    if (refused.fileError != 0)
        ShowFileError(LockFilePath(refused.name), refused.fileError, true);
    else
        ShowMessage(LockRefusalMessage(refused));
}

// The one span of nested locks. A user's books-on-loan count and the loan
// record that a loan or return of theirs writes are both written under the
// user's count lock, the count before the record on a loan: a PC that finds
// that loan under the record lock closes it only under the same count lock,
// so it never meets a count that has not risen yet, and the recount (under
// that lock too) never meets a loan or return of those users half written.
// The counter lock and the record lock inside are each taken with one
// check, never waited for (busy, every lock is let go for the pause); the
// span shows nothing and appends nothing.
LoanCommitResult RecordLoan(int n, int kind, UnicodeStringView userNumber, int copyGroup, int copyNumber)
{
    LoanCommitResult out;
    if (n < 1) {
        out.written = kLoanRecordBadNumber;
        return out;
    }
    if (kind < 1 || kind > 3) {
        out.written = kLoanRecordBadKind;
        return out;
    }
    const auto number = static_cast<std::uint64_t>(plat::LeadingInt64(userNumber));
    bool countRefused = false, counterGivenUp = false;
    int checks = 0, closings = 0, counterChecks = 0;
    for (;;) {
        CountLock user(userNumber, kind, countRefused);
        CounterLock counters(counterGivenUp);
        if (counters.WaitOutside(user, counterChecks))
            continue;
        out.countResult = user.Held()           ? UpdateUserRemainingCount(kind, userNumber, 1, user.Writer())
                          : user.Name().empty() ? kCountBadNumber
                                                : kCountLockRefused;
        const auto takeBackCount = [&] {
            if (out.countResult == 0)
                UpdateUserRemainingCount(kind, userNumber, 0, user.Writer());
        };
        TriedLock book(BookLoanLockName(n), LendingLocked());
        if (!book.Taken()) {
            takeBackCount();
            out.refused = book.Refusal();
            if (out.refused.fileError != 0 || ++checks >= LockChecks())
                break;
            out.refused = {};
            book.Release();
            counters.Release();
            user.Release();
            PauseBetweenChecks();
            continue;
        }
        LoanValues held;
        if (ReadBookLendingRecord(n, held) < 0)
            held = {};
        const UnicodeString heldNumber = held.lentFlag > 0 ? held.borrowerText : UnicodeString();
        const int heldKind = KindOfNumber(heldNumber);
        const UnicodeString heldLock = UserRemainingCountLockName(heldKind, heldNumber);
        if (!heldLock.empty() && heldLock != user.Name() && LendingLocked() && closings < kMaxClosings) {
            // A loan of a user of another count lock: it is closed on its own
            // first, under that user's lock, and the loan tried again.
            takeBackCount();
            book.Release();
            counters.Release();
            user.Release();
            ++closings;
            ReturnCommitResult closed = RecordReturn(n);
            if (BookLendingRecordWritten(closed.written) && closed.written != kLoanRecordWasNotLent)
                out.closed.push_back({closed.closed, closed.countResult, closed.counterResult});
            continue;
        }
        LoanValues displaced;
        out.written =
            WriteBookLendingRecord(1, n, kind, number, copyGroup, copyNumber, nullptr, &displaced, CallerLock::Held);
        book.Release();
        if (!BookLendingRecordWritten(out.written)) {
            takeBackCount();
            break;
        }
        out.counterResult = counters.Update(1);
        if (displaced.borrowerText.empty())
            return out;
        const int displacedKind = KindOfNumber(displaced.borrowerText);
        LoanCommitResult::Closed closed{displaced, 0, counters.Update(0)};
        counters.Release();
        // Under this span's lock when it is also theirs; else alone, once it
        // is released (a loan that changed hands again and again while this
        // one was tried).
        if (UserRemainingCountLockName(displacedKind, displaced.borrowerText) == user.Name() && user.Held()) {
            closed.countResult = UpdateUserRemainingCount(displacedKind, displaced.borrowerText, 0, user.Writer());
        } else {
            user.Release();
            closed.countResult = UpdateUserRemainingCount(displacedKind, displaced.borrowerText, 0);
        }
        out.closed.push_back(closed);
        return out;
    }
    if (!out.refused.Refused())
        return out;
    out.written = out.refused.fileError != 0 ? kLoanRecordLockFileError : kLoanRecordLockRefused;
    LogTimeOut(out.refused);
    return out;
}

ReturnCommitResult RecordReturn(int n, LoanValues* scanned)
{
    ReturnCommitResult out;
    if (n < 1) {
        out.written = kLoanRecordBadNumber;
        return out;
    }
    LoanValues seen;
    if (ReadBookLendingRecord(n, seen) < 0 || seen.lentFlag <= 0)
        seen = {};
    bool countRefused = false, counterGivenUp = false;
    int checks = 0, turns = 0, counterChecks = 0;
    for (;;) {
        const UnicodeString expected = seen.lentFlag > 0 ? seen.borrowerText : UnicodeString();
        const int expectedKind = KindOfNumber(expected);
        CountLock user(expected, expectedKind, countRefused);
        CounterLock counters(counterGivenUp);
        if (counters.WaitOutside(user, counterChecks))
            continue;
        TriedLock book(BookLoanLockName(n), LendingLocked());
        if (!book.Taken()) {
            out.refused = book.Refusal();
            if (out.refused.fileError != 0 || ++checks >= LockChecks()) {
                out.written = out.refused.fileError != 0 ? kLoanRecordLockFileError : kLoanRecordLockRefused;
                break;
            }
            out.refused = {};
            book.Release();
            counters.Release();
            user.Release();
            PauseBetweenChecks();
            continue;
        }
        LoanValues held;
        if (ReadBookLendingRecord(n, held) < 0 || held.lentFlag <= 0)
            held = {};
        const UnicodeString heldNumber = held.lentFlag > 0 ? held.borrowerText : UnicodeString();
        const int heldKind = KindOfNumber(heldNumber);
        if (UserRemainingCountLockName(heldKind, heldNumber) != user.Name() && LendingLocked() &&
            turns++ < kMaxClosings) {
            // Lent on to a user of another count lock since it was read: theirs is taken.
            seen = held;
            book.Release();
            counters.Release();
            user.Release();
            countRefused = false;
            continue;
        }
        // The writer checks the kind only; a record lent to no valid user is cleared all the same.
        out.written = WriteBookLendingRecord(0, n, heldKind > 0 ? heldKind : 1, 0, 0, 0, scanned, nullptr,
                                             CallerLock::Held);
        book.Release();
        if (!BookLendingRecordWritten(out.written) || out.written == kLoanRecordWasNotLent)
            return out;
        out.closed = held;
        out.counterResult = counters.Update(0);
        counters.Release();
        if (UserRemainingCountLockName(heldKind, heldNumber) != user.Name()) {
            user.Release(); // lent to and fro meanwhile: their count alone
            out.countResult = UpdateUserRemainingCount(heldKind, heldNumber, 0);
        } else if (user.Held()) {
            out.countResult = UpdateUserRemainingCount(heldKind, heldNumber, 0, user.Writer());
        } else {
            out.countResult = user.Name().empty() ? kCountBadNumber : kCountLockRefused;
        }
        return out;
    }
    LogTimeOut(out.refused);
    return out;
}

bool IsLendingLockName(UnicodeStringView name)
{
    for (const char16_t* prefix : {u"BKkasi", u"kasiinfo", u"userkasizan", u"userkasinen"}) {
        const UnicodeStringView p(prefix);
        if (name.size() > p.size() && name.substr(0, p.size()) == p)
            return true;
    }
    return false;
}

bool LoanWriteMayBeUnderWay()
{
    const std::vector<UnicodeString> locks = StandingLocks();
    return std::any_of(locks.begin(), locks.end(), [](const UnicodeString& name) {
        return name.rfind(u"BKkasi", 0) == 0 || name.rfind(u"userkasizan", 0) == 0;
    });
}

std::vector<UnicodeString> ReleaseOwnLendingLeftovers(UnicodeStringView ownMutex)
{
    // The programs that take lending locks: the desk, the kiosk, the
    // statistics and the lending-status programs.
    for (const char16_t* program : {u"sx41kcounter", u"sx41info", u"sx41ktoukei", u"sx41ktien"}) {
        const ProgramTableEntry* entry = FindDeliveredProgram(program);
        if (entry && UnicodeStringView(entry->mutexName) != ownMutex && plat::InstanceRunning(entry->mutexName))
            return {};
    }
    return ReleaseOwnLocks(IsLendingLockName, Terminal());
}

} // namespace sx::lending
