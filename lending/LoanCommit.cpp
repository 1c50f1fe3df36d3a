#include "lending/LoanCommit.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/LockOwnership.h"
#include "common/LostShare.h"
#include "common/MenuIdentity.h"
#include "common/RunningMenuRegister.h"
#include "common/SharedFileLock.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "lending/CommitMends.h"
#include "lending/LendingCounters.h"
#include "lending/LendingRecount.h"
#include "platform/Clock.h"
#include "platform/FileIO.h"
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

class CountLock;
// The round of a commit under way, for which its count lock (taken first)
// stands: a take of it that the share did not answer ends the round's takes.
CountLock* g_round = nullptr;
const RefusedLock* RoundShareLost();
void NoteRoundShareLost(const RefusedLock& refused);

// A lock taken with one check while another is held: no wait, no box. Not
// tried once a take of the round met the lost share: it would meet the same,
// and its refusal is that take's.
class TriedLock {
public:
    TriedLock(UnicodeString name, bool needed) : m_name(std::move(name)), m_needed(needed)
    {
        if (!m_needed)
            return;
        if (const RefusedLock* lost = RoundShareLost()) {
            m_lost = *lost;
            m_result = kLockFileError;
            m_err = lost->fileError;
            return;
        }
        m_result = TryLockSharedFile(m_name, Terminal(), m_err);
        if (m_result == kLockFileError && LockShareLost(m_err))
            NoteRoundShareLost({m_name, -1, m_err, {}, {}});
    }
    ~TriedLock() { Release(); }
    TriedLock(const TriedLock&) = delete;
    TriedLock& operator=(const TriedLock&) = delete;

    bool Taken() const { return !m_needed || m_result == 1; }
    RefusedLock Refusal() const
    {
        if (m_lost.Refused())
            return m_lost;
        // This PC's own lock, refused by the server for now, is refused as a file in use.
        if (m_result == kLockFileError || m_err == plat::kErrFileInUse)
            return {m_name, -1, m_err, {}, {}};
        return RefusedLockOf(m_name);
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
    RefusedLock m_lost;
};

// A refusal of a lock one commit keeps across its rounds: once refused, a
// lock is not waited for again in that commit.
struct LockWait {
    bool refused = false;
    RefusedLock lock; // the lock and the terminal its file named when it was refused
    void Refuse(const UnicodeString& name)
    {
        refused = true;
        lock = RefusedLockOf(name);
    }
};

// The user's count lock, taken with the usual wait while nothing else is
// held. It stands for the round it begins (g_round): a take of the round
// that the share did not answer, its own or a later one, ends the round's
// takes and writes, and the commit then records nothing.
class CountLock {
public:
    CountLock(UnicodeStringView kindNumber, int kind, LockWait& wait)
        : m_outer(std::exchange(g_round, this)), m_name(UserRemainingCountLockName(kind, kindNumber)),
          m_lock(m_name, Terminal(), LendingLocked() && !m_name.empty() && !wait.refused, false)
    {
        m_held = !m_name.empty() && !wait.refused && m_lock.Taken();
        if (!m_name.empty() && !m_held && !wait.refused) {
            wait.refused = true;
            if (m_lock.FileError() && LockShareLost(m_lock.Error()))
                m_lost = {m_name, -1, m_lock.Error(), {}, {}}; // told by the commit's refusal
            else if (m_lock.FileError())
                ShowFileError(LockFilePath(m_name), m_lock.Error(), true); // nothing is held yet
            else
                wait.Refuse(m_name);
        }
    }
    ~CountLock() { g_round = m_outer; }
    CountLock(const CountLock&) = delete;
    CountLock& operator=(const CountLock&) = delete;

    const UnicodeString& Name() const { return m_name; }
    // The count may be written (under this lock when locking is on).
    bool Held() const { return m_held && !m_lost.Refused(); }
    // The take of the round that met the lost share, if one did.
    const RefusedLock* ShareLost() const { return m_lost.Refused() ? &m_lost : nullptr; }
    void NoteShareLost(const RefusedLock& refused)
    {
        if (!m_lost.Refused())
            m_lost = refused;
    }
    CallerLock Writer() const { return LendingLocked() ? CallerLock::Held : CallerLock::None; }
    void Release()
    {
        m_lock.Release();
        m_held = false;
    }

private:
    CountLock* m_outer;
    UnicodeString m_name;
    SharedFileLock m_lock;
    bool m_held = false;
    RefusedLock m_lost;
};

const RefusedLock* RoundShareLost()
{
    return g_round ? g_round->ShareLost() : nullptr;
}

void NoteRoundShareLost(const RefusedLock& refused)
{
    if (g_round)
        g_round->NoteShareLost(refused);
}

int PauseBetweenChecks()
{
    plat::Pause(1000);
    return 0;
}

int LockChecks()
{
    return std::clamp(Locking().wait, 0, 30) + 1;
}

// The library's counter lock across the rounds of one commit: the checks
// made so far, and the refusal once the lock wait was spent.
struct CounterWait : LockWait {
    int checks = 0;
};

// The library's counter lock, tried once inside the user's count lock and
// held over the record: a return or a recount meets the counter and the
// record both written or neither. Busy, the commit lets every lock go for
// the pause; after the lock wait it goes on without the counter (named in
// the follow-up as not written, with the terminal its file names).
class CounterLock {
public:
    explicit CounterLock(CounterWait& wait)
        : m_lock(LendingCountersLockName(), LendingLocked() && !wait.refused), m_wait(wait)
    {
    }
    // Busy: true when the caller is to start again after the pause, with
    // the count lock let go; after the last check it goes on without.
    bool WaitOutside(CountLock& user)
    {
        if (m_lock.Taken())
            return false;
        const RefusedLock refusal = m_lock.Refusal();
        m_lock.Release();
        // No wait on a share that did not answer, nor once the program is asked to end.
        if (!LockShareLost(refusal.fileError) && !plat::StartsRefused() && ++m_wait.checks < LockChecks()) {
            user.Release();
            PauseBetweenChecks();
            return true;
        }
        m_wait.refused = true;
        m_wait.lock = refusal;
        return false;
    }
    // The counter may be written (under this lock when locking is on).
    bool Held() const { return m_lock.Taken() && !m_wait.refused; }
    int Update(int mode)
    {
        if (!Held())
            return -999;
        return UpdateLendingInfo(mode, LendingLocked() ? CallerLock::Held : CallerLock::None);
    }
    void Release() { m_lock.Release(); }

private:
    TriedLock m_lock;
    CounterWait& m_wait;
};

// The record's lock was busy: true when the round is to be tried again after
// the pause, with every lock let go; false once the lock wait is spent, the
// program is asked to end, or the lock file could not be written (the share
// lost among them; `refused` then names the lock). This PC's own lock that
// the server would not let be replaced is asked for again as a lock in use.
bool RetryAfterBusyRecord(TriedLock& book, CounterLock& counters, CountLock& user, int& checks, RefusedLock& refused)
{
    refused = book.Refusal();
    const bool inUse = refused.fileError == plat::kErrFileInUse;
    if ((refused.fileError != 0 && !inUse) || ++checks >= LockChecks() || plat::StartsRefused())
        return false;
    refused = {};
    book.Release();
    counters.Release();
    user.Release();
    PauseBetweenChecks();
    return true;
}

// The time-out line a waited lock writes, once the commit holds nothing (a
// wait cut short by the program's end is none).
void LogTimeOut(const RefusedLock& refused)
{
    if (!refused.Refused() || refused.fileError != 0 || !Locking().logTimeOut || plat::StartsRefused())
        return;
    WriteLogLine(8, Locking().timeOutPlace, u"803", u"排他制御タイムオーバー",
                 refused.name + u"/" + plat::IntToStr(std::clamp(Locking().wait, 0, 30)));
}

// A count written by its own take of the count lock (a user of another
// count lock than the span's): refused, the lock and the terminal its file names.
void NoteRefusedCount(int result, int kind, UnicodeStringView number, std::vector<RefusedLock>& locks)
{
    if (result != kCountLockRefused)
        return;
    const UnicodeString name = UserRemainingCountLockName(kind, number);
    locks.push_back(RefusedLockOf(name));
}

// The count and counter locks a commit went without, for its follow-up; the
// counter's time-out line is written here (the count lock's wait wrote its own).
std::vector<RefusedLock> LocksGoneWithout(const LockWait& count, const CounterWait& counter)
{
    std::vector<RefusedLock> locks;
    if (count.lock.Refused())
        locks.push_back(count.lock);
    if (counter.lock.Refused()) {
        LogTimeOut(counter.lock);
        locks.push_back(counter.lock);
    }
    return locks;
}

} // namespace

RefusedLock RefusedLockOf(const UnicodeString& name)
{
    RefusedLock refused{name, -1, 0, DescribeLockHolder(name, Terminal()), {}};
    refused.holder = refused.holding.terminal;
    return refused;
}

UnicodeString LockHolderNote(const RefusedLock& refused)
{
    if (refused.holder < 0)
        return {};
    const UnicodeString number = plat::IntToStr(refused.holder);
    const UnicodeString lock = u"排他「" + refused.name + u"」";
    const UnicodeString kTryAgain = u"しばらくしてから、もう一度やり直して下さい。";
    const UnicodeString kWhereSet = u"PCごとに別の端末番号を、ランチャーの端末設定で設定して下さい。";
    const bool leftover = refused.holding.leftoverAge;
    switch (refused.holding.kind) {
    case LockHolder::Kind::OtherPcSameNumber:
        // Old, it may be this PC's own from before its records were kept;
        // a start of this PC frees it either way.
        if (leftover)
            return u"\n（端末番号" + number + u"の" + lock +
                   u"が残っています。このPCか、同じ番号の別のPCで異常終了したプログラムのものです。"
                   u"このPCのメニューを起動しなおして下さい。）";
        return u"\n（端末番号" + number + u"を別のPCも使っていて、そのPCが" + lock + u"を使用中です。" + kTryAgain +
               kWhereSet + u"）";
    case LockHolder::Kind::SameNumberNoRecord:
        return u"\n（端末番号" + number + u"の" + lock +
               u"が使われています。このPCでは排他の記録を残せないため、このPCのものか、同じ番号の別のPCのものかは"
               u"区別できません。" +
               (leftover ? UnicodeString(u"このPCのメニューを起動しなおして下さい。") : kTryAgain) + u"）";
    case LockHolder::Kind::OtherProgramHere:
        return u"\n（このPCの別のプログラムが端末番号" + number + u"で" + lock + u"を使用中です。" + kTryAgain + u"）";
    case LockHolder::Kind::EndedProgramHere:
        return u"\n（このPCで終了したプログラムの" + lock + u"が残っています。このPCのメニューを起動しなおして下さい。）";
    case LockHolder::Kind::None:
    case LockHolder::Kind::OtherTerminal: break;
    }
    if (leftover)
        return u"\n（端末" + number + u"の" + lock + u"が残っています。その端末のメニューを起動しなおして下さい。）";
    return u"\n（端末" + number + u"が" + lock + u"を使用中です。" + kTryAgain + u"）";
}

UnicodeString LockRefusalMessage(const RefusedLock& refused)
{
    // The share did not answer: no one holds the lock that anyone knows of.
    if (ShareUnreachable(refused.fileError))
        return UnicodeString(kLostShareHeading) + u"\n" +
               (refused.notRecorded.empty() ? UnicodeString() : refused.notRecorded + u"は記録されていません。\n") +
               FileErrorReason(refused.fileError) + u"（エラー " + plat::IntToStr(refused.fileError) + u"）";
    UnicodeString text = kLoanRecordLockMessage;
    if (!refused.notRecorded.empty())
        text += u"\n" + refused.notRecorded + u"は記録されていません。";
    return text + LockHolderNote(refused);
}

void ShowLockRefusal(const RefusedLock& refused)
{
    if (refused.fileError != 0 && !ShareUnreachable(refused.fileError))
        ShowFileError(LockFilePath(refused.name), refused.fileError, true);
    else
        ShowMessage(LockRefusalMessage(refused));
}

namespace {

UnicodeString SixDigitsOf(int n)
{
    return plat::IntToStr(static_cast<long long>(n % 1000000) + 1000000).substr(1);
}

bool ShareLost(int err)
{
    return ShareUnreachable(err) || err == plat::kErrWriteUnanswered;
}

} // namespace

UnicodeString RecordFaultText(UnicodeStringView what, int n, int written, const RefusedLock& refused, int error)
{
    if (refused.Refused() && refused.fileError == 0)
        return LockRefusalMessage(refused);
    const UnicodeString book = SixDigitsOf(n);
    const UnicodeString notRecorded = book + u"の" + UnicodeString(what) + u"は記録されていません。";
    const UnicodeString failed = UnicodeString(what) + u"を記録できませんでした！\n" + book + u" ";
    // A lock's take the share did not answer: the lost share, in its words.
    if (ShareUnreachable(refused.fileError))
        return UnicodeString(kLostShareHeading) + u"\n" + notRecorded + u"\n" + FileErrorReason(refused.fileError) +
               u"（エラー " + plat::IntToStr(refused.fileError) + u"）";
    if (refused.fileError != 0)
        // As the file error box names it.
        return failed + u"ファイル \"" + LockFilePath(refused.name) + u"\" を作成できません。\n" +
               FileErrorReason(refused.fileError) + u"\n" + notRecorded;
    const UnicodeString number = u"（errnum=" + plat::IntToStr(written) + u"）";
    if (written == kLoanRecordUnanswered)
        return u"共有フォルダーが書き込みに応答しませんでした！\n" + book + u"の" + UnicodeString(what) +
               u"は記録されたかもしれません。共有フォルダーに接続できるようになってから、この資料をもう一度読み取って下さい。\n" +
               FileErrorReason(error != 0 ? error : plat::kErrWriteUnanswered) + number;
    if (ShareLost(error))
        return u"共有フォルダーに接続できません！\n" + notRecorded + u"\n" + FileErrorReason(error) + number;
    UnicodeString reason;
    // The record layer's result, and the errno behind it where one is known.
    switch (written) {
    case kLoanRecordNotCreated:
    case kLoanRecordCreatedShort: reason = u"貸出記録ファイルを作成できません。"; break;
    case kLoanRecordUnopened: reason = u"貸出記録ファイルを開けません。"; break;
    case kLoanRecordUnread: reason = u"貸出記録を読み取れません。"; break;
    case kLoanRecordNotWritten: reason = u"貸出記録ファイルに書き込めません。"; break;
    // Every lock file was had: the record file's own lock was held past the wait.
    case kLoanRecordLockRefused: return failed + FileErrorReason(plat::kErrFileInUse) + number;
    default: break;
    }
    if (error != 0)
        reason += FileErrorReason(error);
    if (reason.empty())
        reason = u"貸出記録に書き込めません。";
    return failed + reason + number;
}

void NameCountsNotWritten(int counterResult, int countResult, bool isReturn, std::vector<UnicodeString>& failed)
{
    if (counterResult != 0)
        failed.push_back(u"貸出数(" + plat::IntToStr(counterResult) + u")");
    if (countResult != 0 && !(isReturn && countResult == kCountMissing))
        failed.push_back(u"利用者貸出数(" + plat::IntToStr(countResult) + u")");
}

void ReportPartsNotWritten(UnicodeStringView what, const std::vector<UnicodeString>& failed,
                           const std::vector<RefusedLock>& refusedLocks, UnicodeStringView place)
{
    if (failed.empty())
        return;
    UnicodeString list, notes;
    for (const UnicodeString& part : failed)
        list += (list.empty() ? u"" : u"、") + part;
    for (const RefusedLock& lock : refusedLocks)
        notes += LockHolderNote(lock);
    std::vector<UnicodeString>& updates = DeskLending().refusedUpdateLocks;
    for (const UnicodeString& name : updates)
        notes += LockHolderNote(RefusedLockOf(name));
    updates.clear();
    // Parts the share did not answer for (a lock file among them, whose
    // error the lock's own box gave): the lost share by name.
    int lost = DeskLending().noAnswer;
    if (!ShareLost(lost))
        lost = ShareNotAnswering();
    if (ShareLost(lost))
        notes += u"\n（共有フォルダーに接続できません：" + FileErrorReason(lost) + u"）";
    WriteLogLine(9, place, u"906", UnicodeString(what) + u"記録エラー", list);
    ShowMessage(UnicodeString(what) + u"の記録に失敗したものがあります：" + list + notes);
}

// The nested locks of a commit, outermost first: the user's count lock
// (taken with the usual wait while nothing else is held), the counter lock
// and the record lock (each tried with one check, never waited for: busy,
// every lock is let go for the pause). A user's books-on-loan count and the
// loan record that a loan or return of theirs writes are both written under
// the user's count lock, the count before the record on a loan: a PC that
// finds that loan under the record lock closes it only under the same count
// lock, so it never meets a count that has not risen yet, and the recount
// (under that lock too) never meets a loan or return of those users half
// written. The span shows nothing and appends nothing.
static ReturnCommitResult ReturnAndNote(int n, LoanValues* scanned, const OfferedLoan* offered,
                                        const CommitLines& lines);

namespace {

// A record whose write the share did not answer, noted before any lock of
// the commit goes: the outcome with what it meant, and the counts and the
// counter it would have written.
void NoteUnknownRecord(UnknownOutcome o, const CommitLines& lines, const std::vector<UnicodeString>& users)
{
    const TodayValues& today = Today();
    o.date = today.today;
    o.dayIndex = today.dayIndex;
    o.grade = lines.grade;
    o.classNumber = lines.classNumber;
    o.classGroup = lines.classGroup;
    o.returnGroup = lines.returnGroup;
    o.linesKnown = lines.known;
    o.statistics = lines.statistics;
    NoteUnknownOutcome(o);
    for (const UnicodeString& number : users)
        if (!number.empty())
            NoteCountToMend(KindOfNumber(number), number);
    NoteGuardedToMend(LendingCountersLockName());
}

} // namespace

static LoanCommitResult RecordLoanRounds(int n, int kind, UnicodeStringView userNumber, int copyGroup, int copyNumber,
                                         const CommitLines& lines)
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
    int& shownCount = DeskLending().shown.userOnLoan;
    // Where the history ended before the loan: a record whose answer is lost
    // is judged later with the book's events since.
    const LendingHistoryMark mark = MarkLendingHistory();
    LockWait countWait;
    CounterWait counterWait;
    int checks = 0, closings = 0;
    for (;;) {
        CountLock user(userNumber, kind, countWait);
        CounterLock counters(counterWait);
        if (counters.WaitOutside(user))
            continue;
        out.countResult = user.Held()           ? UpdateUserRemainingCount(kind, userNumber, 1, user.Writer())
                          : user.Name().empty() ? kCountBadNumber
                                                : kCountLockRefused;
        // A raise whose write failed may stand (its answer lost): the count
        // is the mend's to make agree, whatever becomes of the loan.
        if (out.countResult == kCountNotWritten)
            NoteCountToMend(kind, userNumber);
        // Under the same count lock as the raise, so the count shown is the one written.
        const auto takeBackCount = [&] {
            if (out.countResult != 0)
                return;
            if (const int back = UpdateUserRemainingCount(kind, userNumber, 0, user.Writer()); back != 0)
                out.takeBackResult = back;
            else
                shownCount = std::max(0, shownCount - 1);
        };
        TriedLock book(BookLoanLockName(n), LendingLocked());
        if (!book.Taken()) {
            takeBackCount();
            if (RetryAfterBusyRecord(book, counters, user, checks, out.refused))
                continue;
            break;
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
            ReturnCommitResult closed = ReturnAndNote(n, nullptr, nullptr, {});
            if (BookLendingRecordWritten(closed.written) && closed.written != kLoanRecordWasNotLent)
                out.closed.push_back({closed.closed, closed.countResult, closed.counterResult, closed.refusedLocks});
            continue;
        }
        LoanValues displaced;
        out.written =
            WriteBookLendingRecord(1, n, kind, number, copyGroup, copyNumber, nullptr, &displaced, CallerLock::Held);
        if (out.written == kLoanRecordUnanswered) {
            // Written or not, only the record tells: the count stays raised
            // until the mend makes it agree with the record.
            UnknownOutcome o;
            o.event = 1;
            o.n = n;
            o.user = UnicodeString(userNumber);
            o.displaced = displaced.lentFlag > 0 ? displaced.borrowerText : UnicodeString();
            o.mark = mark.end;
            NoteUnknownRecord(o, lines, {o.user, o.displaced});
        }
        book.Release();
        if (!BookLendingRecordWritten(out.written)) {
            if (out.written != kLoanRecordUnanswered)
                takeBackCount();
            out.recordError = DeskLending().lastFileError;
            break;
        }
        out.counterResult = counters.Update(1);
        if (displaced.borrowerText.empty()) {
            counters.Release();
            user.Release();
            out.refusedLocks = LocksGoneWithout(countWait, counterWait);
            return out;
        }
        const int displacedKind = KindOfNumber(displaced.borrowerText);
        LoanCommitResult::Closed closed{displaced, 0, counters.Update(0), {}};
        counters.Release();
        // Under this span's lock when it is also theirs; else alone, once it
        // is released (a loan that changed hands again and again while this
        // one was tried).
        if (UserRemainingCountLockName(displacedKind, displaced.borrowerText) == user.Name() && user.Held()) {
            closed.countResult = UpdateUserRemainingCount(displacedKind, displaced.borrowerText, 0, user.Writer());
            // The same user scanned again for a book of theirs: one count up, one down.
            if (closed.countResult == 0 && displaced.borrowerText == userNumber && out.countResult == 0)
                shownCount = std::max(0, shownCount - 1);
        } else {
            user.Release();
            closed.countResult = UpdateUserRemainingCount(displacedKind, displaced.borrowerText, 0);
            NoteRefusedCount(closed.countResult, displacedKind, displaced.borrowerText, closed.refusedLocks);
        }
        user.Release();
        out.refusedLocks = LocksGoneWithout(countWait, counterWait);
        // The closed loan's counter shares the loan's; its own count lock is the span's or its own.
        if (counterWait.lock.Refused())
            closed.refusedLocks.push_back(counterWait.lock);
        out.closed.push_back(closed);
        return out;
    }
    out.refusedLocks = LocksGoneWithout(countWait, counterWait);
    if (!out.refused.Refused())
        return out;
    out.written = out.refused.fileError != 0 ? kLoanRecordLockFileError : kLoanRecordLockRefused;
    out.refused.notRecorded = u"貸出";
    LogTimeOut(out.refused);
    return out;
}

bool SameLoan(const LoanValues& a, const LoanValues& b)
{
    return a.lentFlag > 0 && b.lentFlag > 0 && a.borrowerText == b.borrowerText && a.loanDate == b.loanDate;
}

bool StillOfferedLoan(int n, const LoanValues& held, const OfferedLoan& offered)
{
    return SameLoan(held, offered.loan) && BookEventSince(offered.since, n) != 1;
}

static ReturnCommitResult RecordReturnRounds(int n, LoanValues* scanned, const OfferedLoan* offered,
                                             const CommitLines& lines)
{
    ReturnCommitResult out;
    if (n < 1) {
        out.written = kLoanRecordBadNumber;
        return out;
    }
    const LendingHistoryMark mark = offered ? offered->since : MarkLendingHistory();
    LoanValues seen;
    if (offered)
        seen = offered->loan;
    else if (ReadBookLendingRecord(n, seen) < 0 || seen.lentFlag <= 0)
        seen = {};
    LockWait countWait;
    CounterWait counterWait;
    int checks = 0, turns = 0;
    for (;;) {
        const UnicodeString expected = seen.lentFlag > 0 ? seen.borrowerText : UnicodeString();
        const int expectedKind = KindOfNumber(expected);
        CountLock user(expected, expectedKind, countWait);
        CounterLock counters(counterWait);
        if (counters.WaitOutside(user))
            continue;
        TriedLock book(BookLoanLockName(n), LendingLocked());
        if (!book.Taken()) {
            if (RetryAfterBusyRecord(book, counters, user, checks, out.refused))
                continue;
            out.written = out.refused.fileError != 0 ? kLoanRecordLockFileError : kLoanRecordLockRefused;
            out.refused.notRecorded = u"返却";
            break;
        }
        LoanValues held;
        const int state = ReadBookLendingRecord(n, held);
        if ((offered && state < 0) || state == -2) {
            // Nothing is known of the loan now: not taken for one returned.
            out.written = kLoanRecordUnread;
            out.recordError = DeskLending().lastFileError;
            break;
        }
        if (state < 0 || held.lentFlag <= 0)
            held = {};
        if (offered && !StillOfferedLoan(n, held, *offered)) {
            // Returned, or lent again, since the return was offered: that
            // loan is not this return's to close.
            out.written = held.lentFlag > 0 ? kReturnOfAnotherLoan : kLoanRecordWasNotLent;
            break;
        }
        const UnicodeString heldNumber = held.lentFlag > 0 ? held.borrowerText : UnicodeString();
        const int heldKind = KindOfNumber(heldNumber);
        if (UserRemainingCountLockName(heldKind, heldNumber) != user.Name() && LendingLocked() &&
            turns++ < kMaxClosings) {
            // Lent on to a user of another count lock since it was read: theirs is taken.
            seen = held;
            book.Release();
            counters.Release();
            user.Release();
            countWait = {};
            continue;
        }
        // The writer checks the kind only; a record lent to no valid user is cleared all the same.
        out.written = WriteBookLendingRecord(0, n, heldKind > 0 ? heldKind : 1, 0, 0, 0, scanned, nullptr,
                                             CallerLock::Held);
        if (out.written == kLoanRecordUnanswered && heldNumber.empty()) {
            // The record held no loan: written or not, it holds none.
            out.written = kLoanRecordWasNotLent;
        } else if (out.written == kLoanRecordUnanswered) {
            UnknownOutcome o;
            o.event = 0;
            o.n = n;
            o.user = heldNumber;
            o.loanDate = held.loanDate;
            // A mark in another month's history says nothing of this run's.
            o.mark = mark.path.empty() ? mark.end : -1;
            NoteUnknownRecord(o, lines, {heldNumber});
            out.closed = held;
        }
        book.Release();
        if (!BookLendingRecordWritten(out.written) || out.written == kLoanRecordWasNotLent) {
            if (!BookLendingRecordWritten(out.written))
                out.recordError = DeskLending().lastFileError;
            break;
        }
        out.closed = held;
        out.counterResult = counters.Update(0);
        counters.Release();
        if (UserRemainingCountLockName(heldKind, heldNumber) != user.Name()) {
            user.Release(); // lent to and fro meanwhile: their count alone
            out.countResult = UpdateUserRemainingCount(heldKind, heldNumber, 0);
            NoteRefusedCount(out.countResult, heldKind, heldNumber, out.refusedLocks);
        } else if (user.Held()) {
            out.countResult = UpdateUserRemainingCount(heldKind, heldNumber, 0, user.Writer());
        } else {
            out.countResult = user.Name().empty() ? kCountBadNumber : kCountLockRefused;
        }
        break;
    }
    const std::vector<RefusedLock> goneWithout = LocksGoneWithout(countWait, counterWait);
    out.refusedLocks.insert(out.refusedLocks.end(), goneWithout.begin(), goneWithout.end());
    LogTimeOut(out.refused);
    return out;
}

namespace {

// A count or counter that a commit could not write stands wrong until it is
// mended: the lock that guards it is named in this PC's record, so the next
// lending start mends it as after a stopped commit, whatever failed
// (a file's own lock held, the share lost, a full disk).
void NoteCountToMend(int result, int kind, UnicodeStringView number, bool isReturn)
{
    if (result == 0 || result == kCountBadNumber || result == kCountBadKind || (isReturn && result == kCountMissing))
        return;
    lending::NoteCountToMend(kind, number);
}

void NoteCounterToMend(int result)
{
    if (result != 0)
        NoteGuardedToMend(LendingCountersLockName());
}

} // namespace

// Before a commit: what this process noted is mended once the share answers,
// and the failures told are this commit's own.
static void BeginCommit()
{
    MendNoted();
    DeskLendingState& state = DeskLending();
    state.lastFileError = 0;
    state.noAnswer = 0;
}

LoanCommitResult RecordLoan(int n, int kind, UnicodeStringView userNumber, int copyGroup, int copyNumber,
                            const CommitLines& lines)
{
    BeginCommit();
    LoanCommitResult out = RecordLoanRounds(n, kind, userNumber, copyGroup, copyNumber, lines);
    for (const LoanCommitResult::Closed& closed : out.closed) {
        NoteCountToMend(closed.countResult, KindOfNumber(closed.loan.borrowerText), closed.loan.borrowerText, true);
        NoteCounterToMend(closed.counterResult);
    }
    if (out.takeBackResult != 0)
        NoteCountToMend(out.takeBackResult, kind, userNumber, false);
    if (BookLendingRecordWritten(out.written)) {
        NoteCountToMend(out.countResult, kind, userNumber, false);
        NoteCounterToMend(out.counterResult);
    }
    return out;
}

ReturnCommitResult RecordReturn(int n, LoanValues* scanned, const OfferedLoan* offered, const CommitLines& lines)
{
    BeginCommit();
    return ReturnAndNote(n, scanned, offered, lines);
}

static ReturnCommitResult ReturnAndNote(int n, LoanValues* scanned, const OfferedLoan* offered,
                                        const CommitLines& lines)
{
    ReturnCommitResult out = RecordReturnRounds(n, scanned, offered, lines);
    if (BookLendingRecordWritten(out.written) && out.written != kLoanRecordWasNotLent && !out.closed.borrowerText.empty()) {
        NoteCountToMend(out.countResult, KindOfNumber(out.closed.borrowerText), out.closed.borrowerText, true);
        NoteCounterToMend(out.counterResult);
    }
    return out;
}

bool LoanWriteMayBeUnderWay()
{
    const std::vector<UnicodeString> locks = StandingLocks();
    return std::any_of(locks.begin(), locks.end(), [](const UnicodeString& name) {
        return name.rfind(u"BKkasi", 0) == 0 || name.rfind(u"userkasizan", 0) == 0;
    });
}

namespace {

std::vector<UnicodeString> ReleaseOwnLeftovers(const std::function<bool(UnicodeStringView)>& which, bool mends)
{
    // Told before anything is lent: two PCs of one number wait on each
    // other's locks and cannot free each other's leftovers. The look and
    // the release walk the lock folder once.
    const LockLookScope oneWalk;
    if (const NumberInUse inUse = TerminalNumberInUseElsewhere(Terminal()); inUse.Found())
        ShowMessage(NumberInUseMessage(Terminal(), inUse));
    return ReleaseOwnLocks(which, Terminal(), mends);
}

bool StartsWith(UnicodeStringView name, UnicodeStringView prefix)
{
    return name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix;
}

bool GuardsCounts(UnicodeStringView name)
{
    return StartsWith(name, u"userkasizan") || StartsWith(name, u"kasiinfo");
}

} // namespace

std::vector<UnicodeString> ReleaseOwnLendingLeftovers()
{
    // What ended programs of this PC left to mend becomes this process's to
    // mend before their records let go of it: a mend that cannot be written
    // now (the share lost at the start) is still named after this start.
    for (const UnicodeString& name : EndedProcessesToMend())
        if (IsLendingLockName(name))
            NoteGuardedToMend(name);
    for (const UnicodeString& name : OtherProcessesOfThisPc().endedLocks)
        if (GuardsCounts(name))
            NoteGuardedToMend(name);
    std::vector<UnicodeString> released = ReleaseOwnLeftovers(IsLendingLockName, true);
    // Counts and counters whose locks were left standing (no record named them).
    for (const UnicodeString& name : released)
        if (GuardsCounts(name))
            NoteGuardedToMend(name);
    released.erase(std::remove_if(released.begin(), released.end(),
                                  [](const UnicodeString& name) { return IsUnknownOutcomeNote(name); }),
                   released.end());
    return released;
}

std::vector<UnicodeString> ReleaseOwnCounterLeftovers()
{
    // The counts and counter left to mend stay for a desk's or kiosk's start.
    return ReleaseOwnLeftovers(
        [](UnicodeStringView name) { return StartsWith(name, u"kasiinfo") || StartsWith(name, u"kousin"); }, false);
}

} // namespace sx::lending
