#include "lending/LendingRecount.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <utility>
#include <vector>

#include "common/FixedRecordFile.h"
#include "common/LockFiles.h"
#include "common/SchoolSettings.h"
#include "common/SharedFileLock.h"
#include "common/TerminalSettings.h"
#include "lending/BookLoanRecords.h"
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
// when a record file that is there could not be read.
bool CountOnLoan(const UnicodeString& prefix, LendingRecount& count, CountsByFile* byFile = nullptr)
{
    bool whole = true;
    for (const UnicodeString& path : BookLoanFilesPresent(prefix)) {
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

// Every count file below the person folder ("S<yy>", "T", "E") of a user
// `mend` covers, into `byFile`; an unreadable one is left out (nothing is
// mended from it).
void ReadRemainingCounts(CountsByFile& byFile, const CountMend& mend)
{
    std::vector<UnicodeString> folders;
    if (plat::ListDirectory(kPersonFolder, folders, plat::EntryKind::Folders) != 0)
        return;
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
        if (plat::ListDirectory(base, u"*_zan", names, plat::EntryKind::Any) != 0)
            continue;
        for (const UnicodeString& name : names) {
            const UnicodeString six = name.substr(0, name.size() - 4);
            // Only the names the counts are written under: a pupil's lie in the folder of their year.
            if (six.size() != 6 || !plat::IsAsciiDigits(six) || (kind == 1 && six.substr(0, 2) != folder.substr(1)))
                continue;
            const UnicodeString number = plat::IntToStr(kind) + school + six;
            if (!Mends(mend, UserRemainingCountLockName(kind, number)))
                continue;
            int stored = 0;
            if (!ReadRemainingCount(base + u"\\" + name, stored) || stored == 0)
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
// of entry) at a time.
void AgreeRemainingCounts(CountsByFile& first, const CountMend& mend)
{
    if (!mend.everyone && mend.countLocks.empty())
        return;
    ReadRemainingCounts(first, mend);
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
        MendCountsUnderLock(lock, numbers);
}

void CountMonthLoans(const UnicodeString& historyB, LendingRecount& count)
{
    std::string bytes;
    if (historyB.empty() || plat::ReadWholeFile(historyB, bytes) != 0)
        return;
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
}

void CountReservations(LendingRecount& count)
{
    std::vector<UnicodeString> names;
    if (plat::ListDirectory(kReservationFolder, u"*.txt", names, plat::EntryKind::Files) != 0)
        return;
    for (const UnicodeString& name : names) {
        if (plat::SameText(name, kAllocationNoticeFile))
            continue;
        plat::TStringList lines;
        // One that went away (or cannot be read) since the listing is no reservation.
        if (LoadUserFileLines(UnicodeString(kReservationFolder) + u"\\" + name, lines) != 0)
            continue;
        ++count.reservations;
        for (const UnicodeString& line : lines.Lines()) {
            if (!line.empty() && line[0] == u'9')
                ++count.reservingPersons;
        }
    }
}

} // namespace

std::vector<UnicodeString> BookLoanFilesPresent(const UnicodeString& prefix)
{
    std::vector<UnicodeString> paths;
    const std::size_t slash = prefix.rfind(u'\\');
    if (slash == UnicodeString::npos)
        return paths;
    const UnicodeString folder = prefix.substr(0, slash);
    const UnicodeString stem = prefix.substr(slash + 1);
    std::vector<UnicodeString> names;
    if (plat::ListDirectory(folder, stem + u"*", names, plat::EntryKind::Files) != 0)
        return paths;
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
    for (const UnicodeString& number : numbers) {
        const int kind = number.empty() ? 0 : number[0] - u'0';
        if (UserRemainingCountLockName(kind, number) != countLock)
            continue;
        const auto found = byFile.find(CountFileKey(static_cast<std::uint64_t>(plat::LeadingInt64(number))));
        const int onLoan = found == byFile.end() ? 0 : found->second.onLoan;
        int stored = 0;
        if (!ReadRemainingCount(UserRemainingCountPath(kind, number), stored) || stored == onLoan)
            continue;
        if (MendUserRemainingCount(kind, number, stored, onLoan, locked ? CallerLock::Held : CallerLock::None) == 0)
            ++mended;
    }
    return mended;
}

namespace {

// The lending counters as they stand, and whether a loan or return may be
// under way: empty when they cannot be read. Read without their lock, so a
// commit trying it with a count lock held is not turned away by this read
// (a read torn by a write only makes the later comparison fail).
std::string CountersAsTheyStand(const UnicodeString& path, bool& underWay)
{
    underWay = true;
    std::string bytes;
    if (plat::ReadAt(path, 0, kLendingCountersBytes, bytes) != 0 ||
        bytes.size() != static_cast<std::size_t>(kLendingCountersBytes))
        return {};
    underWay = LoanWriteMayBeUnderWay();
    return bytes;
}

LendingRecount Recount(CountsByFile* byFile, bool& whole)
{
    const DeskLendingState& state = DeskLending();
    LendingRecount count;
    whole = !state.files.bookLoanPrefix.empty();
    if (whole)
        whole = CountOnLoan(state.files.bookLoanPrefix, count, byFile);
    CountMonthLoans(state.files.historyB, count);
    CountReservations(count);
    return count;
}

} // namespace

LendingRecount RecountLending()
{
    bool whole = false;
    return Recount(nullptr, whole);
}

CountMend MendAtStart(const std::vector<UnicodeString>& releasedLocks)
{
    CountMend mend;
    // With locking on, a commit stopped between a user's count and the loan
    // record leaves that count lock standing, as it holds it over both; one
    // that let it go left nothing half written. Without locks nothing tells.
    if (Locking().mode != 3)
        return mend;
    mend.everyone = false;
    const UnicodeStringView prefix = u"userkasizan";
    for (const UnicodeString& name : releasedLocks)
        if (name.size() > prefix.size() && UnicodeStringView(name).substr(0, prefix.size()) == prefix)
            mend.countLocks.push_back(name);
    return mend;
}

void MendStoppedCommits(const std::vector<UnicodeString>& releasedLocks)
{
    const CountMend mend = MendAtStart(releasedLocks);
    if (mend.everyone)
        return;
    // A commit stopped under the counter lock may have written the record and
    // not the counter: the recount mends it, on its proof that nothing else
    // is under way, with the counts of the count locks released.
    const bool counter = std::any_of(releasedLocks.begin(), releasedLocks.end(),
                                     [](const UnicodeString& name) { return name.rfind(u"kasiinfo", 0) == 0; });
    if (counter) {
        CountLendingAndReservations(mend);
        return;
    }
    const UnicodeString& prefix = DeskLending().files.bookLoanPrefix;
    if (mend.countLocks.empty() || prefix.empty())
        return;
    LendingRecount unused;
    CountsByFile byFile;
    if (CountOnLoan(prefix, unused, &byFile))
        AgreeRemainingCounts(byFile, mend);
}

int CountLendingAndReservations(const CountMend& mend)
{
    DeskLendingState& state = DeskLending();
    const UnicodeString& path = state.files.countersFile;
    bool underWayBefore = true;
    const std::string before = path.empty() ? std::string() : CountersAsTheyStand(path, underWayBefore);
    CountsByFile byFile;
    bool whole = false;
    const LendingRecount count = Recount(&byFile, whole);
    // The records were read whole: each user's count is made to agree with them.
    if (whole)
        AgreeRemainingCounts(byFile, mend);
    state.shown.itemsOnLoan = count.itemsOnLoan;
    state.shown.loansToday = count.loansToday;
    state.shown.reservations = count.reservations;
    state.shown.reservingPersons = count.reservingPersons;

    if (path.empty() || !plat::FileExists(path))
        return 0;
    FixedRecordFormat f;
    f.recordBytes = kLendingCountersBytes;
    f.recordsPerFile = 1;
    f.numbered = false;
    f.pathPrefix = path;
    f.lockPrefix = LendingCountersLockName();
    f.locking = RecordLocking::ModeThree;
    const TodayValues& today = Today();
    const RecordResult result = FixedRecordFile(std::move(f)).Update(1, [&](std::string& b) {
        // Unchanged since before the count, and nothing under way then or
        // now: the records and the history counted are those the counter
        // stands for, so the difference is what it missed. Otherwise it is
        // left to the next recount.
        const bool quiet = !underWayBefore && b == before && !LoanWriteMayBeUnderWay();
        if (whole && quiet)
            plat::PutI16(b, 4, static_cast<std::int16_t>(plat::GetI16(b, 4) + (count.itemsOnLoan - plat::GetI16(before, 4))));
        plat::PutI16(b, 6, static_cast<std::int16_t>(count.reservations));
        // The days before today are settled; today's loans are still being
        // made, so today's entry takes the history's count only on that proof.
        for (int d = 1; d <= today.day && d <= plat::DaysInMonth(today.year, today.month); ++d) {
            if (d == today.day && !quiet)
                continue;
            const int index = DayIndexOf(today.month, d);
            plat::PutI16(b, static_cast<std::size_t>(8 + index * 2),
                         static_cast<std::int16_t>(count.loansPerDay[static_cast<std::size_t>(index)]));
        }
        return true;
    });
    switch (result) {
    case RecordResult::Done:
    case RecordResult::LockRefused: return 0;
    case RecordResult::NotWritten: return -2;
    default: return -1;
    }
}

void ScanReservationFiles(int /*argument*/)
{
    // Nothing to check yet: what the Y*.txt and H*.txt files should be checked for is open.
}

} // namespace sx::lending
