#include "lending/LendingRecount.h"

#include <vector>

#include "common/FixedRecordFile.h"
#include "lending/BookLoanRecords.h"
#include "lending/DeskLending.h"
#include "lending/LendingCounters.h"
#include "lending/LendingHistories.h"
#include "users/UserFiles.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/FileIO.h"

using namespace sx::users;

namespace sx::lending {
namespace {

constexpr int kBookLoanFiles = 1000;

// The files of the book-loan family that are there, from the folder's
// directory: the prefix's name part followed by a file number 0 to 999
// written without leading zeros.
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
    for (const UnicodeString& name : names) {
        const UnicodeStringView number = UnicodeStringView(name).substr(stem.size());
        if (!plat::IsAsciiDigits(number) || number.size() > 3 || (number.size() > 1 && number[0] == u'0'))
            continue;
        if (plat::LeadingInt(number) < kBookLoanFiles)
            paths.push_back(folder + u"\\" + name);
    }
    return paths;
}

void CountOnLoan(const UnicodeString& prefix, LendingRecount& count)
{
    for (const UnicodeString& path : BookLoanFilesPresent(prefix)) {
        std::string bytes;
        if (plat::ReadAt(path, 0, static_cast<std::size_t>(kBookLoanRecordBytes) * 1000, bytes) != 0)
            continue;
        for (std::size_t at = 0; at + kBookLoanRecordBytes <= bytes.size(); at += kBookLoanRecordBytes) {
            if (plat::GetI8(bytes, at + 23) == 1)
                ++count.itemsOnLoan;
        }
    }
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

LendingRecount RecountLending()
{
    const DeskLendingState& state = DeskLending();
    LendingRecount count;
    if (!state.files.bookLoanPrefix.empty())
        CountOnLoan(state.files.bookLoanPrefix, count);
    CountMonthLoans(state.files.historyB, count);
    CountReservations(count);
    return count;
}

int CountLendingAndReservations()
{
    const LendingRecount count = RecountLending();
    DeskLendingState& state = DeskLending();
    state.shown.itemsOnLoan = count.itemsOnLoan;
    state.shown.loansToday = count.loansToday;
    state.shown.reservations = count.reservations;
    state.shown.reservingPersons = count.reservingPersons;

    const UnicodeString& path = state.files.countersFile;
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
        plat::PutI16(b, 4, static_cast<std::int16_t>(count.itemsOnLoan));
        plat::PutI16(b, 6, static_cast<std::int16_t>(count.reservations));
        for (int d = 1; d <= plat::DaysInMonth(today.year, today.month); ++d) {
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
