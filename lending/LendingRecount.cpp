#include "lending/LendingRecount.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "common/FixedRecordFile.h"
#include "common/LockFiles.h"
#include "common/SchoolSettings.h"
#include "common/SharedFileLock.h"
#include "common/TerminalSettings.h"
#include "common/LockOwnership.h"
#include "lending/BookLoanRecords.h"
#include "lending/CommitMends.h"
#include "lending/DeskLending.h"
#include "lending/LendingCounters.h"
#include "lending/LendingHistories.h"
#include "lending/LoanCommit.h"
#include "users/UserFiles.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/FileIO.h"

using namespace sx::users;

namespace sx::lending {
namespace {

constexpr int kBookLoanFiles = 1000;

// A user's books-on-loan count file is named by the kind and characters 5 to
// 10 of the number: kind * 1,000,000 + those six digits; 0 for no user number.
std::uint64_t CountFileKey(std::uint64_t number)
{
    if (number < 1000000000ULL || number >= 4000000000ULL)
        return 0;
    return number / 1000000000ULL * 1000000ULL + number % 1000000ULL;
}

struct CountPair {
    UnicodeString number; // the user number (from a record when one names it)
    int onLoan = 0;       // books the records show lent to the user
    int stored = 0;       // the count file's value (0 when there is none)
};
using CountsByFile = std::map<std::uint64_t, CountPair>;

// The records' lent items; with `byFile`, also each borrower's books. False
// when a record file that is there, or the folder's listing, could not be read.
bool CountOnLoan(const UnicodeString& prefix, LendingRecount& count, CountsByFile* byFile = nullptr)
{
    int listed = 0;
    const std::vector<UnicodeString> files = BookLoanFilesPresent(prefix, &listed);
    bool whole = listed == 0 || listed == ENOENT;
    for (const UnicodeString& path : files) {
        std::string bytes;
        if (plat::ReadAt(path, 0, static_cast<std::size_t>(kBookLoanRecordBytes) * 1000, bytes) != 0) {
            whole = false;
            continue;
        }
        for (std::size_t at = 0; at + kBookLoanRecordBytes <= bytes.size(); at += kBookLoanRecordBytes) {
            const int lent = plat::GetI8(bytes, at + 23);
            if (lent == 1)
                ++count.itemsOnLoan;
            if (!byFile || lent <= 0)
                continue;
            const std::uint64_t number = plat::GetU64(bytes, at);
            if (const std::uint64_t key = CountFileKey(number)) {
                CountPair& pair = (*byFile)[key];
                if (pair.number.empty())
                    pair.number = plat::IntToStr(static_cast<long long>(number));
                ++pair.onLoan;
            }
        }
    }
    return whole;
}

// The books-on-loan count at `path`: 0 for no file; false when it cannot be read.
bool ReadRemainingCount(const UnicodeString& path, int& count)
{
    std::string bytes;
    const int err = plat::ReadAt(path, 0, kUserRemainingBytes, bytes);
    count = 0;
    if (err == ENOENT)
        return true;
    if (err != 0 || bytes.size() < 2)
        return false;
    count = plat::GetI16(bytes, 0);
    return true;
}

bool Mends(const CountMend& mend, UnicodeStringView countLock)
{
    return mend.everyone ||
           std::find(mend.countLocks.begin(), mend.countLocks.end(), countLock) != mend.countLocks.end();
}

// What the counts of a mend could not be read or mended for: every count
// (the person folder not listed), the groups ("S19", "T", "E") whose folder
// was not listed, and the count locks of a count not read or not mended.
struct CountsUnsettled {
    bool all = false;
    std::set<UnicodeString> groups;
    std::set<UnicodeString> locks;
    // Whether the counts of `countLock` all agree with the records now.
    bool Settled(const UnicodeString& countLock) const
    {
        const UnicodeStringView stem = u"userkasizan";
        if (all || locks.count(countLock) || countLock.size() < stem.size() + 1)
            return false;
        const UnicodeString tail = countLock.substr(stem.size());
        const UnicodeString group = tail[0] == u'S' ? tail : tail.substr(0, 1);
        return !groups.count(group);
    }
};

// Every count file below the person folder ("S<yy>", "T", "E") of a user
// `mend` covers, into `byFile`; an unreadable one is left out (nothing is
// mended from it) and named in `unsettled`.
void ReadRemainingCounts(CountsByFile& byFile, const CountMend& mend, CountsUnsettled& unsettled)
{
    std::vector<UnicodeString> folders;
    if (const int err = plat::ListDirectory(kPersonFolder, folders, plat::EntryKind::Folders); err != 0) {
        unsettled.all = err != ENOENT;
        return;
    }
    const UnicodeString& school = SchoolEnv().schoolNumber3;
    for (const UnicodeString& folder : folders) {
        int kind = 0;
        if (folder.size() == 3 && (folder[0] == u'S' || folder[0] == u's') && plat::IsAsciiDigits(folder.substr(1)))
            kind = 1;
        else if (plat::SameText(folder, u"T"))
            kind = 2;
        else if (plat::SameText(folder, u"E"))
            kind = 3;
        if (kind == 0)
            continue;
        const UnicodeString base = UnicodeString(kPersonFolder) + u"\\" + folder;
        std::vector<UnicodeString> names;
        // Listed without a look at each entry's kind (a round trip each on a
        // share): the read opens regular files only, so an entry of another
        // kind is left out there as an unreadable one.
        if (const int err = plat::ListDirectory(base, u"*_zan", names, plat::EntryKind::Any); err != 0) {
            if (err != ENOENT)
                unsettled.groups.insert(kind == 1 ? u"S" + folder.substr(1) : kind == 2 ? u"T" : u"E");
            continue;
        }
        for (const UnicodeString& name : names) {
            const UnicodeString six = name.substr(0, name.size() - 4);
            // Only the names the counts are written under: a pupil's lie in the folder of their year.
            if (six.size() != 6 || !plat::IsAsciiDigits(six) || (kind == 1 && six.substr(0, 2) != folder.substr(1)))
                continue;
            const UnicodeString number = plat::IntToStr(kind) + school + six;
            if (!Mends(mend, UserRemainingCountLockName(kind, number)))
                continue;
            int stored = 0;
            if (!ReadRemainingCount(base + u"\\" + name, stored)) {
                // Not a count when it is no regular file; a count not read otherwise.
                if (plat::LookAtFile(base + u"\\" + name) == 0)
                    unsettled.locks.insert(UserRemainingCountLockName(kind, number));
                continue;
            }
            if (stored == 0)
                continue;
            CountPair& pair = byFile[static_cast<std::uint64_t>(kind) * 1000000ULL +
                                     static_cast<std::uint64_t>(plat::LeadingInt(six))];
            if (pair.number.empty())
                pair.number = number;
            pair.stored = stored;
        }
    }
}

// Every books-on-loan count `mend` covers that the first reading finds at
// odds with the records is mended under its lock, one lock (a kind and year
// of entry) at a time. What could not be read or mended.
CountsUnsettled AgreeRemainingCounts(CountsByFile& first, const CountMend& mend)
{
    CountsUnsettled unsettled;
    if (!mend.everyone && mend.countLocks.empty())
        return unsettled;
    ReadRemainingCounts(first, mend, unsettled);
    std::map<UnicodeString, std::vector<UnicodeString>> byLock;
    for (const auto& [key, pair] : first) {
        if (pair.onLoan == pair.stored)
            continue;
        const int kind = static_cast<int>(key / 1000000ULL);
        const UnicodeString lock = UserRemainingCountLockName(kind, pair.number);
        if (!lock.empty() && Mends(mend, lock))
            byLock[lock].push_back(pair.number);
    }
    for (const auto& [lock, numbers] : byLock)
        if (MendCountsUnderLock(lock, numbers) < 0)
            unsettled.locks.insert(lock);
    return unsettled;
}

// The month's loans by day from its history B; false when it is there and
// could not be read (a history not made yet has none).
bool CountMonthLoans(const UnicodeString& historyB, LendingRecount& count)
{
    std::string bytes;
    if (historyB.empty())
        return true;
    if (const int err = plat::ReadWholeFile(historyB, bytes); err != 0)
        return err == ENOENT;
    const int today = Today().dayIndex;
    for (std::size_t at = 0; at + kLendingLogRecordBytes <= bytes.size(); at += kLendingLogRecordBytes) {
        if (plat::GetI16(bytes, at + 16) != 1)
            continue;
        const int day = plat::GetI16(bytes, at + 18);
        if (day >= 0 && day < 400)
            ++count.loansPerDay[static_cast<std::size_t>(day)];
        if (day == today)
            ++count.loansToday;
    }
    return true;
}

// False when the reservations could not all be read (the folder listed, or a
// file listed read): their count is then not known.
bool CountReservations(LendingRecount& count)
{
    std::vector<UnicodeString> names;
    if (const int err = plat::ListDirectory(kReservationFolder, u"*.txt", names, plat::EntryKind::Files); err != 0)
        return err == ENOENT;
    bool whole = true;
    for (const UnicodeString& name : names) {
        if (plat::SameText(name, kAllocationNoticeFile))
            continue;
        plat::TStringList lines;
        // One that went away since the listing is no reservation; one that
        // cannot be read leaves the count unknown.
        if (const int err = LoadUserFileLines(UnicodeString(kReservationFolder) + u"\\" + name, lines); err != 0) {
            whole = whole && err == ENOENT;
            continue;
        }
        ++count.reservations;
        for (const UnicodeString& line : lines.Lines()) {
            if (!line.empty() && line[0] == u'9')
                ++count.reservingPersons;
        }
    }
    return whole;
}

} // namespace

std::vector<UnicodeString> BookLoanFilesPresent(const UnicodeString& prefix, int* err)
{
    std::vector<UnicodeString> paths;
    if (err)
        *err = 0;
    const std::size_t slash = prefix.rfind(u'\\');
    if (slash == UnicodeString::npos)
        return paths;
    const UnicodeString folder = prefix.substr(0, slash);
    const UnicodeString stem = prefix.substr(slash + 1);
    std::vector<UnicodeString> names;
    if (const int listed = plat::ListDirectory(folder, stem + u"*", names, plat::EntryKind::Files); listed != 0) {
        if (err)
            *err = listed;
        return paths;
    }
    std::vector<std::pair<int, UnicodeString>> numbered;
    for (const UnicodeString& name : names) {
        const UnicodeStringView number = UnicodeStringView(name).substr(stem.size());
        if (!plat::IsAsciiDigits(number) || number.size() > 3 || (number.size() > 1 && number[0] == u'0'))
            continue;
        if (plat::LeadingInt(number) < kBookLoanFiles)
            numbered.emplace_back(plat::LeadingInt(number), folder + u"\\" + name);
    }
    std::sort(numbered.begin(), numbered.end());
    for (auto& [number, path] : numbered)
        paths.push_back(std::move(path));
    return paths;
}

int MendCountsUnderLock(const UnicodeString& countLock, const std::vector<UnicodeString>& numbers)
{
    const UnicodeString& prefix = DeskLending().files.bookLoanPrefix;
    if (prefix.empty())
        return -1;
    const bool locked = Locking().mode == 3;
    const SharedFileLock lock(countLock, TerminalEnv().terminalNumber, locked);
    if (!lock.Taken())
        return -1;
    LendingRecount unused;
    CountsByFile byFile;
    if (!CountOnLoan(prefix, unused, &byFile))
        return -1;
    int mended = 0;
    bool failed = false;
    for (const UnicodeString& number : numbers) {
        const int kind = number.empty() ? 0 : number[0] - u'0';
        if (UserRemainingCountLockName(kind, number) != countLock)
            continue;
        const auto found = byFile.find(CountFileKey(static_cast<std::uint64_t>(plat::LeadingInt64(number))));
        const int onLoan = found == byFile.end() ? 0 : found->second.onLoan;
        int stored = 0;
        if (!ReadRemainingCount(UserRemainingCountPath(kind, number), stored)) {
            failed = true;
            continue;
        }
        if (stored == onLoan)
            continue;
        if (MendUserRemainingCount(kind, number, stored, onLoan, locked ? CallerLock::Held : CallerLock::None) == 0)
            ++mended;
        else
            failed = true;
    }
    return failed ? -1 : mended;
}

namespace {

bool NameStarts(UnicodeStringView name, UnicodeStringView prefix)
{
    return name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix;
}

// The lending counters as they stand, and whether a loan or return may be
// under way, read without their lock (so a commit trying it with a count lock
// held is not turned away by this read; a read torn by a write only makes the
// later comparison fail). 0 read (808 bytes), ENOENT missing, else why not.
struct CountersSeen {
    int err = EIO;
    std::string bytes;
    bool underWay = true;
};
CountersSeen CountersAsTheyStand(const UnicodeString& path)
{
    CountersSeen seen;
    seen.err = plat::ReadAt(path, 0, kLendingCountersBytes, seen.bytes);
    // A file left short (a make or a write cut off) holds zeros past its end,
    // as its next write mends it.
    if (seen.err == 0)
        seen.bytes.resize(static_cast<std::size_t>(kLendingCountersBytes), '\0');
    if (seen.err == 0 || seen.err == ENOENT)
        seen.underWay = LoanWriteMayBeUnderWay();
    return seen;
}

struct Counted {
    LendingRecount count;
    bool whole = false;        // every book-loan file read
    bool monthRead = false;    // the month's history read (or none made yet)
    bool reservationsRead = false;
};

Counted Recount(CountsByFile* byFile)
{
    const DeskLendingState& state = DeskLending();
    Counted c;
    c.whole = !state.files.bookLoanPrefix.empty() && CountOnLoan(state.files.bookLoanPrefix, c.count, byFile);
    c.monthRead = CountMonthLoans(state.files.historyB, c.count);
    c.reservationsRead = CountReservations(c.count);
    return c;
}

// The loans of the school year by day index from every month's history B
// (April to this month), and their sum; false when one that is there could
// not be read.
bool CountYearLoans(std::array<int, 400>& perDay, int& total)
{
    perDay.fill(0);
    total = 0;
    const UnicodeString& month = DeskLending().files.historyB;
    const std::size_t slash = month.rfind(u'\\');
    const std::size_t dot = month.rfind(u'.');
    if (month.empty() || slash == UnicodeString::npos || dot == UnicodeString::npos || dot < slash)
        return false;
    const UnicodeString stem = month.substr(0, dot + 1);
    const int now = Today().month;
    for (int m = 4;; m = m % 12 + 1) {
        std::string bytes;
        const int err = plat::ReadWholeFile(stem + plat::IntToStr(m), bytes);
        if (err != 0 && err != ENOENT)
            return false;
        for (std::size_t at = 0; at + kLendingLogRecordBytes <= bytes.size(); at += kLendingLogRecordBytes) {
            if (plat::GetI16(bytes, at + 16) != 1)
                continue;
            ++total;
            const int day = plat::GetI16(bytes, at + 18);
            if (day >= 0 && day < 400)
                ++perDay[static_cast<std::size_t>(day)];
        }
        if (m == now)
            return true;
        if (m == 3)
            return false; // a month outside the school year
    }
}

// The lending notes of this process (and those carried over at its start).
std::set<UnicodeString> NotedLendingMends()
{
    std::set<UnicodeString> noted;
    for (const UnicodeString& name : GuardedToMend())
        if (IsLendingLockName(name))
            noted.insert(name);
    return noted;
}

// The users noted with their count lock ("<lock>=<number>"), by lock.
std::map<UnicodeString, std::vector<UnicodeString>> NotedCountUsers()
{
    std::map<UnicodeString, std::vector<UnicodeString>> users;
    for (const UnicodeString& note : GuardedToMend()) {
        if (!IsCountUserNote(note))
            continue;
        const std::size_t equals = note.find(u'=');
        users[note.substr(0, equals)].push_back(note.substr(equals + 1));
    }
    return users;
}

// The noted users of each of `locks` mended under its lock; their notes go
// once the count agrees. The locks whose users could not all be mended go
// into `unsettled`.
void MendNotedUsers(const std::vector<UnicodeString>& locks, CountsUnsettled& unsettled)
{
    const auto users = NotedCountUsers();
    for (const UnicodeString& lock : locks) {
        const auto found = users.find(lock);
        if (found == users.end())
            continue;
        if (MendCountsUnderLock(lock, found->second) < 0) {
            unsettled.locks.insert(lock);
            continue;
        }
        for (const UnicodeString& number : found->second)
            NoteGuardedMended(lock + u"=" + number);
    }
}

} // namespace

bool IsCountUserNote(UnicodeStringView note)
{
    return NameStarts(note, u"userkasizan") && note.find(u'=') != UnicodeStringView::npos;
}

void NoteCountToMend(int kind, UnicodeStringView number)
{
    const UnicodeString lock = UserRemainingCountLockName(kind, number);
    if (lock.empty())
        return;
    NoteGuardedToMend(lock);
    NoteGuardedToMend(lock + u"=" + UnicodeString(number));
}

LendingRecount RecountLending()
{
    return Recount(nullptr).count;
}

CountMend MendAtStart(const std::vector<UnicodeString>& releasedLocks)
{
    CountMend mend;
    mend.counter = std::any_of(releasedLocks.begin(), releasedLocks.end(),
                               [](const UnicodeString& name) { return NameStarts(name, u"kasiinfo"); });
    // With locking on, a commit stopped between a user's count and the loan
    // record leaves that count lock standing, as it holds it over both; one
    // that let it go left nothing half written. Without locks nothing tells.
    if (Locking().mode != 3)
        return mend;
    mend.everyone = false;
    for (const UnicodeString& name : releasedLocks)
        if (NameStarts(name, u"userkasizan") && !IsCountUserNote(name))
            mend.countLocks.push_back(name);
    return mend;
}

void MendStoppedCommits(const std::vector<UnicodeString>& releasedLocks)
{
    const CountMend mend = MendAtStart(releasedLocks);
    // A commit stopped under the counter lock may have written the record and
    // not the counter: the recount mends it, on its proof that nothing else
    // is under way, with the counts of the count locks released.
    if (!mend.everyone && mend.counter) {
        CountLendingAndReservations(mend);
    } else if (!mend.everyone && !mend.countLocks.empty()) {
        SettleUnknownOutcomes(0);
        MendNotedCounts(mend.countLocks);
    }
    MendNoted();
}

bool MendNotedCounts(const std::vector<UnicodeString>& countLocks)
{
    const UnicodeString& prefix = DeskLending().files.bookLoanPrefix;
    if (countLocks.empty() || prefix.empty())
        return countLocks.empty();
    CountMend mend;
    mend.everyone = false;
    mend.countLocks = countLocks;
    LendingRecount unused;
    CountsByFile byFile;
    if (!CountOnLoan(prefix, unused, &byFile))
        return false;
    CountsUnsettled unsettled = AgreeRemainingCounts(byFile, mend);
    MendNotedUsers(countLocks, unsettled);
    bool all = true;
    for (const UnicodeString& lock : countLocks) {
        if (unsettled.Settled(lock))
            NoteGuardedMended(lock);
        else
            all = false;
    }
    return all;
}

int CountLendingAndReservations(const CountMend& asked)
{
    DeskLendingState& state = DeskLending();
    const UnicodeString& path = state.files.countersFile;
    // What this process noted goes with what was asked: the outcomes the
    // share left unknown first, so their lines are in the histories counted.
    CountMend mend = asked;
    const std::set<UnicodeString> noted = NotedLendingMends();
    std::vector<UnicodeString> notedLocks;
    for (const UnicodeString& name : noted) {
        if (name == LendingCountersLockName())
            mend.counter = true;
        else if (NameStarts(name, u"userkasizan") && !IsCountUserNote(name))
            notedLocks.push_back(name);
    }
    if (!mend.everyone)
        for (const UnicodeString& lock : notedLocks)
            if (std::find(mend.countLocks.begin(), mend.countLocks.end(), lock) == mend.countLocks.end())
                mend.countLocks.push_back(lock);
    if (std::any_of(noted.begin(), noted.end(), IsUnknownOutcomeNote))
        SettleUnknownOutcomes(0);

    const CountersSeen before = path.empty() ? CountersSeen{} : CountersAsTheyStand(path);
    CountsByFile byFile;
    const Counted counted = Recount(&byFile);
    const LendingRecount& count = counted.count;
    // The records were read whole: each user's count is made to agree with them.
    CountsUnsettled unsettled;
    unsettled.all = true;
    if (counted.whole) {
        unsettled = AgreeRemainingCounts(byFile, mend);
        MendNotedUsers(notedLocks, unsettled);
    }
    for (const UnicodeString& lock : notedLocks)
        if (unsettled.Settled(lock))
            NoteGuardedMended(lock);
    state.shown.itemsOnLoan = count.itemsOnLoan;
    state.shown.loansToday = count.loansToday;
    if (counted.reservationsRead) {
        state.shown.reservations = count.reservations;
        state.shown.reservingPersons = count.reservingPersons;
    }

    if (path.empty())
        return 0;
    // Missing, and not to be made here: nothing to wait for.
    if (plat::LookAtFile(path) == ENOENT && (!mend.counter || before.err != ENOENT))
        return 0;
    // The year's loans, from histories the counter's lock does not guard:
    // read before it is taken, so that the lock stands only around the file.
    std::array<int, 400> yearPerDay{};
    int yearLoans = 0;
    const bool yearRead = mend.counter && CountYearLoans(yearPerDay, yearLoans);
    // The counter's lock around its look, its making and its write: a file
    // made here is written as the counts stand before anyone else writes it.
    const SharedFileLock lock(LendingCountersLockName(), TerminalEnv().terminalNumber, Locking().mode == 3);
    if (!lock.Taken())
        return 0;
    const int look = plat::LookAtFile(path);
    if (look != 0 && look != ENOENT) {
        NoteFileError(look);
        return -1;
    }
    bool made = false;
    if (look == ENOENT) {
        // Missing: made only when a commit of this PC could not write it.
        if (!mend.counter || before.err != ENOENT)
            return 0;
        const FixedRecordFile blank = SingleRecordFile(kLendingCountersBytes, path, {});
        if (const int err = CreateMissingRecordFile(path, blank.NewFile(0), false); err != 0) {
            NoteFileError(err);
            return -1;
        }
        made = true;
    }
    const TodayValues& today = Today();
    bool proven = false;
    const FixedRecordFile counters = SingleRecordFile(kLendingCountersBytes, path, {});
    const RecordResult result = counters.Update(1, [&](std::string& b) {
        // Unchanged since before the count (or made here, missing then), and
        // nothing under way then or now: the records and the history counted
        // are those the counter stands for, so the difference is what it
        // missed. Otherwise it is left to the next recount.
        const bool unchanged = made ? before.err == ENOENT : before.err == 0 && b == before.bytes;
        const bool quiet = unchanged && !before.underWay && !LoanWriteMayBeUnderWay();
        const int itemsBefore = made ? 0 : plat::GetI16(before.bytes, 4);
        if (counted.whole && quiet)
            plat::PutI16(b, 4, static_cast<std::int16_t>(plat::GetI16(b, 4) + (count.itemsOnLoan - itemsBefore)));
        if (counted.reservationsRead)
            plat::PutI16(b, 6, static_cast<std::int16_t>(count.reservations));
        // The year's loans are at least those its histories hold: a count a
        // commit could not write is taken from them (never lowered: a history
        // line may be what was not written).
        if (yearRead && quiet) {
            plat::PutI16(b, 0, static_cast<std::int16_t>(std::max<int>(plat::GetI16(b, 0), yearLoans)));
            if (made)
                for (std::size_t d = 0; d < yearPerDay.size(); ++d)
                    plat::PutI16(b, 8 + d * 2, static_cast<std::int16_t>(yearPerDay[d]));
        }
        // The days before today are settled; today's loans are still being
        // made, so today's entry takes the history's count only on that proof.
        for (int d = 1; counted.monthRead && d <= today.day && d <= plat::DaysInMonth(today.year, today.month); ++d) {
            if (d == today.day && !quiet)
                continue;
            const int index = DayIndexOf(today.month, d);
            plat::PutI16(b, static_cast<std::size_t>(8 + index * 2),
                         static_cast<std::int16_t>(count.loansPerDay[static_cast<std::size_t>(index)]));
        }
        proven = counted.whole && quiet && yearRead && counted.monthRead;
        return true;
    });
    switch (result) {
    case RecordResult::Done: break;
    case RecordResult::NotWritten:
    case RecordResult::Unanswered: NoteFileError(counters.Error()); return -2;
    default: NoteFileError(counters.Error()); return -1;
    }
    // The counter agrees with the records and the histories: its note goes.
    if (proven)
        NoteGuardedMended(LendingCountersLockName());
    return 0;
}

void ScanReservationFiles(int /*argument*/)
{
    // Nothing to check yet: what the Y*.txt and H*.txt files should be checked for is open.
}

} // namespace sx::lending
