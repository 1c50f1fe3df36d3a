/*
 * Keeps the library's lending figures in small files of 16-bit values: the year's counters, each
 * user's remaining and yearly counts, the day statistics and the monthly loans per book. Path and
 * lock helpers turn a kind, user number or school year into names; the updaters pass a change
 * function to a record file's Update and translate its result into their own codes. They share the
 * desk's lending state, which supplies the file names and takes the shown figures, failure detail
 * and file errors, so the start-up must have set that state and today's dates first.
 */
#include "lending/LendingCounters.h"

#include <algorithm>
#include <cerrno>

#include "common/DailyLog.h"
#include "common/FixedRecordFile.h"
#include "common/LockFiles.h"
#include "common/GlobalState.h"
#include "lending/DeskLending.h"
#include "lending/testing/LostCountSeam.h"
#include "platform/ByteOrder.h"
#include "platform/FileIO.h"

namespace sx::lending {
namespace {

// The sum is narrowed to the field's 16 bits with no floor, so the routines that count down clamp
// at 0 themselves.
std::int16_t Plus(std::string_view b, std::size_t at, int delta)
{
    return static_cast<std::int16_t>(plat::GetI16(b, at) + delta);
}

// Characters 5 and 6 and 5 to 10 of a user number (checked by the caller).
UnicodeString YearDigits(UnicodeStringView number)
{
    return UnicodeString(number.substr(4, 2));
}
UnicodeString NumberTail(UnicodeStringView number)
{
    return UnicodeString(number.substr(4, 6));
}

// "S19", "T" or "E"; empty for another kind.
UnicodeString KindGroup(int kind, UnicodeStringView number)
{
    switch (kind) {
    case 1: return u"S" + YearDigits(number);
    case 2: return u"T";
    case 3: return u"E";
    default: return {};
    }
}

// The name carries the kind's letter and two digits of the number, so one lock covers a whole
// group of users, not a single user: writes for two pupils whose characters 5 and 6 agree wait on
// the same name.
UnicodeString UserCountLockName(const char16_t* stem, int kind, UnicodeStringView number)
{
    return UnicodeString(stem) + UnicodeString(1, UserFolderLetter(kind)) + YearDigits(number);
}

void MakeKindFolder(const UnicodeString& path)
{
    // Only the last level: the folders above it belong to the start-up.
    plat::CreateDir(path.substr(0, path.rfind(u'\\')));
}

} // namespace

// The file holds a single record, so the path is the complete name and callers ask for record 1.
// An empty lock name switches locking off; that is how a caller that already holds the lock avoids
// asking for it a second time.
FixedRecordFile SingleRecordFile(int bytes, const UnicodeString& path, const UnicodeString& lockName,
                                 bool partialReadable)
{
    FixedRecordFormat f;
    f.recordBytes = bytes;
    f.recordsPerFile = 1;
    f.numbered = false;
    f.pathPrefix = path;
    f.lockPrefix = lockName;
    f.locking = lockName.empty() ? RecordLocking::Never : RecordLocking::ModeThree;
    f.shortFile = ShortFileRule::Repair;
    f.partialRecordReadable = partialReadable;
    // A new counter file holds zeros, and the counts written into it right
    // after are not synced either: a file a crash leaves short or missing is
    // mended or made again at its next write, so its creation needs no sync.
    f.syncNewFile = false;
    return FixedRecordFile(std::move(f));
}

UnicodeString LendingCountersLockName()
{
    return u"kasiinfo" + Today().schoolYearText;
}

UnicodeString LendingCountersLockName(int schoolYear)
{
    return u"kasiinfo" + plat::IntToStr(schoolYear);
}

// Puts the prefix before the last folder name: X\toukei with prefix old_ becomes X\old_toukei. A
// text without a backslash gets the prefix at its front.
UnicodeString CountersFolderVariant(UnicodeStringView folder, UnicodeStringView prefix)
{
    const std::size_t at = folder.rfind(u'\\') + 1; // npos + 1 is 0
    return UnicodeString(folder.substr(0, at)) + UnicodeString(prefix) + UnicodeString(folder.substr(at));
}

UnicodeString LendingCountersPath(int schoolYear, UnicodeStringView statisticsFolder)
{
    return UnicodeString(statisticsFolder) + u"\\kasi_info." + plat::IntToStr(schoolYear);
}

UnicodeString StatisticsYearFolder(UnicodeStringView statisticsFolder, int schoolYear)
{
    return UnicodeString(statisticsFolder) + u"\\" + plat::IntToStr(schoolYear);
}

// For folder F, year 2026, group T and day 12 the result is F\2026\T\KASI_toukei.12.
UnicodeString DayStatisticsPath(UnicodeStringView statisticsFolder, int schoolYear, UnicodeStringView group,
                                int dayIndex)
{
    return StatisticsYearFolder(statisticsFolder, schoolYear) + u"\\" + UnicodeString(group) + u"\\KASI_toukei." +
           plat::IntToStr(dayIndex);
}

UnicodeString BookCountPath(UnicodeStringView statisticsFolder, int schoolYear, int fileNumber)
{
    return StatisticsYearFolder(statisticsFolder, schoolYear) + u"\\Tbook_" + plat::IntToStr(fileNumber);
}

UnicodeString UserYearCountFilePath(UnicodeStringView personFolder, int schoolYear, UnicodeStringView group,
                                    UnicodeStringView sixDigits)
{
    return StatisticsYearFolder(personFolder, schoolYear) + u"\\" + UnicodeString(group) + u"\\" +
           UnicodeString(sixDigits) + u"_nendo";
}

// Unlike the yearly count, this path has no school-year level, so under the same person folder one
// file goes on serving a user from year to year while books stay out.
UnicodeString UserRemainingCountFilePath(UnicodeStringView personFolder, UnicodeStringView group,
                                         UnicodeStringView sixDigits)
{
    return UnicodeString(personFolder) + u"\\" + UnicodeString(group) + u"\\" + UnicodeString(sixDigits) + u"_zan";
}

// Pupil 1234190123 under folder P gives P\S19\190123_zan. The number is checked before the helpers
// run because they cut out fixed character positions. An empty result means a bad number or kind,
// and callers must test for it before opening anything.
UnicodeString UserRemainingCountPath(int kind, UnicodeStringView userNumber, UnicodeStringView personFolder)
{
    if (!IsUserNumber(userNumber) || UserFolderLetter(kind) == 0)
        return {};
    return UserRemainingCountFilePath(personFolder, KindGroup(kind, userNumber), NumberTail(userNumber));
}

UnicodeString UserYearCountPath(int kind, UnicodeStringView userNumber, UnicodeStringView personFolder, int schoolYear)
{
    if (!IsUserNumber(userNumber) || UserFolderLetter(kind) == 0)
        return {};
    // A school year of 0 or less stands for the current one.
    const int year = schoolYear > 0 ? schoolYear : Today().schoolYear;
    return UserYearCountFilePath(personFolder, year, KindGroup(kind, userNumber), NumberTail(userNumber));
}

// Counts a loan (mode 1) or a return (mode 0) in the year's counters and takes the shown figures
// from the same record. Any other mode changes nothing and just refreshes those figures. With
// CallerLock::Held the caller must already hold the counters' lock.
int UpdateLendingInfo(int mode, CallerLock lock)
{
    DeskLendingState& state = DeskLending();
    if (state.files.countersFile.empty())
        return -1;
    const int dayIndex = Today().dayIndex;
    // Eight bytes of totals come first, then two bytes per day: day 0 lies at 8, day 12 at 32, and
    // day 399 ends at 808. A day index out of range yields a meaningless offset, so each use of it
    // is guarded by dayInRange.
    const std::size_t dayAt = static_cast<std::size_t>(8 + dayIndex * 2);
    const bool dayInRange = dayIndex >= 0 && dayIndex < 400;
    // The change works on a copy, so a refused lock or a failed write leaves the window's figures
    // as they were.
    ShownCounters shown = state.shown;
    const FixedRecordFile file = SingleRecordFile(kLendingCountersBytes, state.files.countersFile,
                                                  lock == CallerLock::Held ? UnicodeString() : LendingCountersLockName());
    const RecordResult result = file.Update(1, [&](std::string& b) {
        const bool change = mode == 0 || mode == 1;
        if (mode == 0) {
            // A return lowers the items on loan and stops at 0. The total at 0 and the day's cell
            // count loans made, so they stay.
            plat::PutI16(b, 4, std::max<std::int16_t>(0, Plus(b, 4, -1)));
        } else if (mode == 1) {
            plat::PutI16(b, 0, Plus(b, 0, 1));
            plat::PutI16(b, 4, Plus(b, 4, 1));
            if (dayInRange)
                plat::PutI16(b, dayAt, Plus(b, dayAt, 1));
        }
        shown.itemsOnLoan = plat::GetI16(b, 4);
        shown.loansToday = dayInRange ? plat::GetI16(b, dayAt) : 0;
        shown.reservations = plat::GetI16(b, 6);
        return change;
    });
    switch (result) {
    case RecordResult::Done:
    case RecordResult::Kept: state.shown = shown; return 0;
    // A refused lock is not a file error, so nothing is noted for it.
    case RecordResult::LockRefused: return -999;
    case RecordResult::NotWritten:
    case RecordResult::Unanswered: NoteFileError(file.Error()); return -2;
    default: NoteFileError(file.Error()); return -1;
    }
}

// The same name UpdateUserRemainingCount locks by itself. A caller that spans several steps can
// take it first and then pass CallerLock::Held; an empty name means a bad number or kind.
UnicodeString UserRemainingCountLockName(int kind, UnicodeStringView userNumber)
{
    if (!IsUserNumber(userNumber) || UserFolderLetter(kind) == 0)
        return {};
    return UserCountLockName(u"userkasizan", kind, userNumber);
}

// Raises the user's count for a loan (mode 1), lowers it for a return (mode 0), and for any other
// mode reads it for display. A loan or a read refreshes the shown figure; a return leaves it
// alone.
int UpdateUserRemainingCount(int kind, UnicodeStringView userNumber, int mode, CallerLock lock)
{
    if (!IsUserNumber(userNumber))
        return kCountBadNumber;
    DeskLendingState& state = DeskLending();
    const LendingOptions& o = state.options;
    state.failureDetail = UnicodeString(userNumber);
    const UnicodeString path = UserRemainingCountPath(kind, userNumber);
    if (path.empty())
        return kCountBadKind;
    const FixedRecordFile file = SingleRecordFile(
        kUserRemainingBytes, path,
        lock == CallerLock::Held ? UnicodeString() : UserCountLockName(u"userkasizan", kind, userNumber));

    if (mode != 0 && mode != 1) {
        std::string b;
        switch (file.Read(1, b)) {
        case RecordResult::Done: state.shown.userOnLoan = plat::GetI16(b, 0); return 0;
        // A user without a count file has nothing on loan, so this is a normal answer and not a
        // failure.
        case RecordResult::NoFile: state.shown.userOnLoan = 0; return 0;
        case RecordResult::Short:
            WriteLogLine(9, o.remainingUnread.place, o.remainingUnread.kind, o.remainingUnread.message,
                         state.failureDetail);
            return kCountUnread;
        default: NoteFileError(file.Error()); return kCountUnopened;
        }
    }

    // Missing only when the file system says so: a count that cannot be
    // looked at is a count not written, named and mended as one.
    if (mode == 0 && !o.returnCreatesRemainingCount) {
        // This has to be settled before Update, which would make the missing file and so create
        // the count these options rule out.
        if (const int look = plat::LookAtFile(path); look == ENOENT) {
            return kCountMissing;
        } else if (look != 0) {
            NoteFileError(look);
            return kCountUnopened;
        }
    }
    // Pupils' folders depend on the number (S19, S20), so a new one can turn up at any loan; the T
    // and E folders are fixed and are not made here.
    if (kind == 1)
        MakeKindFolder(path);
    // Reports success with nothing written, which leaves the count one lower than a real raise
    // would.
    if (mode == 1 && testing::CountRaiseDropped())
        return 0;
    int count = 0;
    const RecordResult result = file.Update(1, [&](std::string& b) {
        // A return on a count of 0 gives -1 and is stored as 0, so the count does not go negative.
        const std::int16_t next = mode == 1 ? Plus(b, 0, 1) : std::max<std::int16_t>(0, Plus(b, 0, -1));
        plat::PutI16(b, 0, next);
        count = next;
        return true;
    });
    // The error is noted before the result is translated, because several different results end in
    // the same code.
    if (result != RecordResult::Done)
        NoteFileError(file.Error());
    switch (result) {
    case RecordResult::Done: break;
    case RecordResult::NotWritten:
    case RecordResult::Unanswered:
        WriteLogLine(9, o.remainingNotWritten.place, o.remainingNotWritten.kind, o.remainingNotWritten.message,
                     state.failureDetail);
        return kCountNotWritten;
    case RecordResult::NotCreated:
    case RecordResult::StillMissing:
        // Missing only when the file system says so now: one the share does
        // not answer for (or no regular file) is a count not written.
        return plat::LookAtFile(path) == ENOENT ? kCountMissing : kCountUnopened;
    case RecordResult::LockRefused: return kCountLockRefused;
    case RecordResult::Short:
    case RecordResult::Damaged:
        WriteLogLine(9, o.remainingUnread.place, o.remainingUnread.kind, o.remainingUnread.message,
                     state.failureDetail);
        return kCountUnread;
    default: return kCountUnopened;
    }
    if (mode == 1)
        state.shown.userOnLoan = count;
    return 0;
}

// Replaces a wrong count, but only while the file still holds `seen`, the value the caller judged.
// Comparison and write happen inside one Update, so a loan made in between is not overwritten:
// with seen 3 and count 2, a file that now says 4 is kept and 1 is returned. 0 means the count was
// written.
int MendUserRemainingCount(int kind, UnicodeStringView userNumber, int seen, int count, CallerLock lock)
{
    if (!IsUserNumber(userNumber))
        return kCountBadNumber;
    const UnicodeString path = UserRemainingCountPath(kind, userNumber);
    if (path.empty())
        return kCountBadKind;
    // Looked at first because Update could create the file, and a new file of zeros would then
    // pass the comparison whenever seen is 0.
    if (const int look = plat::LookAtFile(path); look == ENOENT) {
        // A missing count reads as 0: it is written only for books the records show.
        if (seen != 0 || count <= 0)
            return kCountUnread;
        if (kind == 1)
            MakeKindFolder(path);
    } else if (look != 0) {
        NoteFileError(look);
        return kCountUnopened;
    }
    const FixedRecordFile file = SingleRecordFile(
        kUserRemainingBytes, path,
        lock == CallerLock::Held ? UnicodeString() : UserCountLockName(u"userkasizan", kind, userNumber));
    const RecordResult result = file.Update(1, [&](std::string& b) {
        if (plat::GetI16(b, 0) != seen)
            return false; // another desk lent or took back meanwhile
        // The field is 16 bits wide and a count cannot be negative: 40000 is stored as 32767 and
        // -2 as 0.
        plat::PutI16(b, 0, static_cast<std::int16_t>(std::clamp(count, 0, 32767)));
        return true;
    });
    if (result != RecordResult::Done && result != RecordResult::Kept)
        NoteFileError(file.Error());
    switch (result) {
    case RecordResult::Done:
        // The line reads user number/old count/new count, the last as the caller gave it, before
        // the clamp.
        WriteLogLine(7, u"004", u"913", u"利用者貸出残修正",
                     UnicodeString(userNumber) + u"/" + plat::IntToStr(seen) + u"/" + plat::IntToStr(count));
        return 0;
    case RecordResult::Kept: return 1;
    case RecordResult::LockRefused: return kCountLockRefused;
    case RecordResult::NotCreated:
    // The file is looked at again, so that a share giving no answer is reported as unopened and
    // not as missing.
    case RecordResult::StillMissing: return plat::LookAtFile(path) == ENOENT ? kCountMissing : kCountUnopened;
    case RecordResult::Short:
    case RecordResult::Damaged: return kCountUnread;
    default: return kCountUnopened;
    }
}

// Adds one loan to the current month in the user's yearly file. Mode 1 is the one that counts;
// other modes leave the values unchanged and still return 0 when the record can be read. Returns
// are not subtracted, as this is a tally of loans made.
int UpdateUserYearCount(int kind, UnicodeStringView userNumber, int mode)
{
    const UnicodeString path = UserYearCountPath(kind, userNumber);
    // The empty path does not tell a bad number from a bad kind, so both are answered as a bad
    // number.
    if (path.empty())
        return kCountBadNumber;
    DeskLendingState& state = DeskLending();
    state.failureDetail = UnicodeString(userNumber);
    if (kind == 1)
        MakeKindFolder(path);
    // Two bytes per calendar month: January at 0, April at 6, December at 22. A month of 0 wraps
    // to a huge offset, which the test against 24 turns away, so nothing is written outside the
    // twelve slots.
    const std::size_t monthAt = static_cast<std::size_t>((Today().month - 1) * 2);
    const FixedRecordFile file = SingleRecordFile(kUserYearBytes, path, UserCountLockName(u"userkasinen", kind, userNumber));
    const RecordResult result = file.Update(1, [&](std::string& b) {
        if (mode != 1 || monthAt >= 24)
            return false;
        plat::PutI16(b, monthAt, Plus(b, monthAt, 1));
        return true;
    });
    if (result != RecordResult::Done && result != RecordResult::Kept)
        NoteFileError(file.Error());
    switch (result) {
    case RecordResult::Done:
    case RecordResult::Kept: return 0;
    case RecordResult::LockRefused: return kCountLockRefused;
    case RecordResult::Short:
    case RecordResult::Damaged:
    case RecordResult::NotWritten:
    case RecordResult::Unanswered: {
        const LendingLogSpec& line = state.options.yearCount;
        WriteLogLine(9, line.place, line.kind, line.message, state.failureDetail);
        return result == RecordResult::Short || result == RecordResult::Damaged ? kCountUnread : kCountNotWritten;
    }
    default: return kCountUnopened;
    }
}

// The desk's layout of a day file, given as functions so that UpdateLendingStatistics can count
// into files arranged differently. It is built once, but the folder function reads the school year
// at each call.
const DayStatisticsLayout& DeskDayStatistics()
{
    static const DayStatisticsLayout layout{
        kDayStatisticsBytes,
        [](int kind, int grade) -> UnicodeString {
            switch (kind) {
            // Pupils are filed by the year they entered, worked back from the grade: in school
            // year 2026 grade 1 goes to S26 and grade 3 to S24.
            case 1: return u"S" + plat::IntToStrZ((Today().schoolYear - (grade - 1)) % 100, 2);
            case 2: return u"T";
            case 3: return u"E";
            default: return {};
            }
        },
        [](int kind, int classGroup, int, int classNumber) {
            // After the two-byte total come rows of 21 cells, one row per class group, with cell 0
            // for no class and 1 to 20 for the classes. Group 2, class 3 lies at 2 + (2 * 21 + 3)
            // * 2 = 92. Staff and general users use cell 0 of each row.
            return static_cast<std::size_t>(2 + (classGroup * 21 + (kind == 1 ? classNumber : 0)) * 2);
        },
        true,
    };
    return layout;
}

namespace {

// A refused update lock is named with its holder when the staff are told.
void NoteRefusedUpdateLock(RecordResult result)
{
    // Finding the text at position 0 is a prefix test, so refused locks with other names are left
    // out of the list. It must run right after the update, while the last refused name is still
    // that update's.
    const UnicodeString name = LastLockRefused();
    if (result == RecordResult::LockRefused && name.rfind(u"kousin", 0) == 0)
        DeskLending().refusedUpdateLocks.push_back(name);
}

} // namespace

// Adds one loan to a day file, both in its total and in the cell for class group and class. The
// inputs are brought into range first, since the layout computes the cell's offset from them
// without checking.
int UpdateLendingStatistics(int kind, int dayIndex, int classGroup, int grade, int classNumber,
                            const DayStatisticsLayout& layout)
{
    // Row 10 collects loans whose class group is unknown or out of range, so they still count in
    // the total.
    if (classGroup < 0 || classGroup > 10)
        classGroup = 10;
    if (kind == 1) {
        if (grade > 12)
            return -std::min(grade, 999999);
        if (grade < 1)
            return kStatisticsNoGrade;
        // Without this, a class would spill into the next group's row: group 2, class 21 gives
        // offset 128, which is also group 3, class 0.
        if (classNumber < 1 || classNumber > 20)
            classNumber = 0;
    }
    DeskLendingState& state = DeskLending();
    state.failureDetail = plat::IntToStr(kind) + u"/" + plat::IntToStr(dayIndex) + u"/" + plat::IntToStr(classGroup) +
                          u"/" + plat::IntToStr(grade) + u"/" + plat::IntToStr(classNumber);
    // Tested after the failure detail is set, so the detail names the bad kind, and before the
    // folder is built, since the desk's layout has no folder for it.
    if (kind < 1 || kind > 3)
        return -1;
    if (state.files.statisticsFolder.empty())
        return -3;
    const UnicodeString folder = state.files.statisticsFolder + u"\\" + layout.folder(kind, grade);
    if (layout.makeFolder)
        plat::CreateDir(folder);

    const std::size_t cellAt = layout.cellAt(kind, classGroup, grade, classNumber);
    FixedRecordFormat day =
        SingleRecordFile(layout.bytes, folder + u"\\KASI_toukei." + plat::IntToStr(Today().dayIndex), {}).Format();
    // The empty lock name above switched locking off; this replaces it with the record file's own
    // lock, whose refusal is noted after the update.
    day.locking = RecordLocking::OwnLockOnShare;
    const FixedRecordFile file(std::move(day));
    const RecordResult result = file.Update(1, [&](std::string& b) {
        plat::PutI16(b, 0, Plus(b, 0, 1));
        // A cell above 1000 is taken for damaged and starts again at 10.
        if (plat::GetI16(b, cellAt) > 1000)
            plat::PutI16(b, cellAt, 10);
        // The test comes before the raise, so 1000 becomes 1001 while 1001 is set to 10 and stored
        // as 11. The total at 0 rises by one either way.
        plat::PutI16(b, cellAt, Plus(b, cellAt, 1));
        return true;
    });
    NoteRefusedUpdateLock(result);
    if (result != RecordResult::Done)
        NoteFileError(file.Error());
    switch (result) {
    case RecordResult::Done: return 0;
    case RecordResult::NotCreated: return -2;
    case RecordResult::NotWritten:
    case RecordResult::Unanswered: return -4;
    // A refused lock ends here too, together with files that cannot be opened or read; its name
    // has already been put on the list.
    default: return -3;
    }
}

// Adds one loan to a book's slot for the given month. Unlike the files above, these hold records
// by number, so n selects both the file and the record, and the caller supplies the month.
int UpdateBookLendingCount(int n, int month)
{
    DeskLendingState& state = DeskLending();
    const UnicodeString detail = plat::IntToStr(n) + u"/" + plat::IntToStr(month);
    state.failureDetail = detail;
    if (state.files.bookCountPrefix.empty() || n < 1 || month < 1 || month > 12)
        return -3;
    FixedRecordFormat f;
    f.recordBytes = kBookCountBytes;
    f.pathPrefix = state.files.bookCountPrefix;
    f.locking = RecordLocking::OwnLockOnShare;
    f.shortFile = ShortFileRule::Repair;
    f.syncNewFile = false; // zeros, mended when short: as the counter files
    const std::size_t at = static_cast<std::size_t>((month - 1) * 2);
    const FixedRecordFile file(std::move(f));
    // The count is raised before it is tested, the reverse of the day statistics: 360 becomes 361,
    // is logged, and is stored as 10. The log line must come before the reset, or its short detail
    // would show 10 instead of 361.
    const RecordResult result = file.Update(n, [&](std::string& b) {
        plat::PutI16(b, at, Plus(b, at, 1));
        // More than 360 loans of one item in a month is taken for damage.
        if (plat::GetI16(b, at) > 360) {
            const LendingLogSpec& line = state.options.bookCountAbove360;
            WriteLogLine(7, line.place, line.kind, line.message,
                         state.options.shortDetails ? detail + u"/" + plat::IntToStr(plat::GetI16(b, at)) : detail);
            plat::PutI16(b, at, 10);
        }
        return true;
    });
    NoteRefusedUpdateLock(result);
    if (result != RecordResult::Done)
        NoteFileError(file.Error());
    switch (result) {
    case RecordResult::Done: return 0;
    case RecordResult::NotCreated: return -1;
    case RecordResult::StillMissing: return -2;
    case RecordResult::NotWritten:
    case RecordResult::Unanswered: return -4;
    default: return -3;
    }
}

} // namespace sx::lending

// The lost-count seam of the race tests, off unless a test sets it.
namespace sx::lending::testing {
namespace {

int& CountRaisesBeforeTheDrop()
{
    static int nth = 0;
    static int& registered = RegisteredGlobal(nth);
    return registered;
}

} // namespace

void DropNthCountRaise(int nth)
{
    CountRaisesBeforeTheDrop() = nth;
}

bool CountRaiseDropped()
{
    int& nth = CountRaisesBeforeTheDrop();
    // Counts down one call at a time: set to 2, the first call returns false, the second true, and
    // later ones false, because the counter then rests at 0, which also means off.
    return nth > 0 && --nth == 0;
}

} // namespace sx::lending::testing
