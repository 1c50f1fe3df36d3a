/*
 * Turns a loan or return into a text line and a 32-byte record, and appends them to the two month
 * histories whose names the desk's lending state holds. Decoders read both forms back into the
 * same event structure. The rest answers whether a book had events after a given moment: a mark
 * keeps the byte length of a record history, and a later call scans only the records behind that
 * length. The mark must therefore be taken before the wait it is to cover, and the scan made after
 * it.
 */
#include "lending/LendingHistories.h"

#include "common/DailyLog.h"
#include "common/FixedRecordFile.h"
#include "common/TodayDates.h"
#include "lending/DeskLending.h"
#include "platform/ByteOrder.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace sx::lending {
namespace {

// The number modulo a million as six digits.
UnicodeString AccessionField(UnicodeStringView text)
{
    // The remainder keeps the sign of the number, so a negative one is lifted into 0..999999: -5
    // becomes 999995.
    long long n = plat::LeadingInt64(text) % 1000000;
    if (n < 0)
        n += 1000000;
    // Adding a million gives seven digits, and dropping the first keeps the leading zeros: 1234
    // becomes 1001234, then "001234".
    return plat::IntToStr(n + 1000000).substr(1);
}

} // namespace

UnicodeString LendingLogLine(const LendingEvent& e)
{
    // The user number goes in as it stands, so it must hold no comma: the line decoder accepts
    // exactly eight fields.
    return plat::IntToStr(e.event) + u"," + AccessionField(e.accessionText) + u"," + plat::IntToStr(e.date) + u"," +
           plat::IntToStr(e.dayIndex) + u"," + e.userNumberText + u"," + plat::IntToStr(e.grade) + u"," +
           plat::IntToStr(e.classNumber) + u"," + plat::IntToStr(e.classGroup) + u"\r\n";
}

std::string LendingLogRecord(const LendingEvent& e)
{
    // Zero-filled at full length, so the bytes behind the class group need no write of their own.
    std::string b(kLendingLogRecordBytes, '\0');
    // Goes through the same six-digit field as the text line, so both histories carry the same
    // number for an event.
    plat::PutI32(b, 0, plat::LeadingInt(AccessionField(e.accessionText)));
    plat::PutI32(b, 4, e.date);
    plat::PutU64(b, 8, static_cast<std::uint64_t>(plat::LeadingInt64(e.userNumberText)));
    plat::PutI16(b, 16, static_cast<std::int16_t>(e.event));
    plat::PutI16(b, 18, static_cast<std::int16_t>(e.dayIndex));
    plat::PutI16(b, 20, static_cast<std::int16_t>(e.grade));
    plat::PutI16(b, 22, static_cast<std::int16_t>(e.classNumber));
    plat::PutI16(b, 24, static_cast<std::int16_t>(e.classGroup));
    return b;
}

bool DecodeLendingLogLine(UnicodeStringView line, LendingEvent& e, UnicodeString* classText)
{
    if (line.empty())
        return false;
    const std::vector<UnicodeString> f = plat::SplitCommaText(line);
    // Checked before the first assignment, so a refused line leaves `e` and `classText` as they
    // were.
    if (f.size() != 8)
        return false;
    e.event = plat::LeadingInt(f[0]);
    e.accessionText = f[1];
    e.date = plat::LeadingInt(f[2]);
    e.dayIndex = plat::LeadingInt(f[3]);
    e.userNumberText = f[4];
    e.grade = plat::LeadingInt(f[5]);
    e.classNumber = plat::LeadingInt(f[6]);
    e.classGroup = plat::LeadingInt(f[7]);
    if (classText)
        *classText = f[6];
    return true;
}

bool DecodeLendingLogRecord(std::string_view record, LendingEvent& e)
{
    if (record.size() < static_cast<std::size_t>(kLendingLogRecordBytes))
        return false;
    // Comes back without leading zeros ("1234" where the text line has "001234"), so compare
    // accession numbers by value, not as text.
    e.accessionText = plat::IntToStr(plat::GetI32(record, 0));
    e.date = plat::GetI32(record, 4);
    e.userNumberText = plat::FromUtf8(std::to_string(plat::GetU64(record, 8)));
    e.event = plat::GetI16(record, 16);
    e.dayIndex = plat::GetI16(record, 18);
    e.grade = plat::GetI16(record, 20);
    e.classNumber = plat::GetI16(record, 22);
    e.classGroup = plat::GetI16(record, 24);
    return true;
}

int AppendLendingLogs(int event, UnicodeStringView accessionText, UnicodeStringView userNumberText, int dayIndex,
                      int classGroup, int grade, int classNumber)
{
    // The initializer follows the field order of LendingEvent, which differs from the parameter
    // order here: class group comes last. All are ints, so a mix-up would still compile.
    return AppendLendingEvent({event, UnicodeString(accessionText), UnicodeString(userNumberText), Today().today,
                               dayIndex, grade, classNumber, classGroup});
}

int AppendLendingEvent(const LendingEvent& e)
{
    if (e.accessionText.empty())
        return -1;
    const int event = e.event;
    const int dayIndex = e.dayIndex;
    const DeskLendingState& state = DeskLending();
    const LendingOptions& o = state.options;
    const UnicodeString detail =
        o.shortDetails ? plat::IntToStr(event) + u"/" + plat::IntToStr(dayIndex) : state.failureDetail;

    // A failure of history A doesn't stop the append to B; -2 stands for either or both.
    int result = 0;
    if (!state.files.historyA.empty()) {
        if (const int err = plat::AppendToFile(state.files.historyA, plat::Utf16ToUtf16Le(LendingLogLine(e)))) {
            NoteFileError(err);
            WriteLogLine(9, o.historyA.place, o.historyA.kind, o.historyA.message, detail);
            result = -2;
        }
    }

    if (!state.files.historyB.empty()) {
        FixedRecordFormat f;
        f.recordBytes = kLendingLogRecordBytes;
        f.recordsPerFile = 1;
        f.numbered = false;
        f.pathPrefix = state.files.historyB;
        f.locking = RecordLocking::Never;
        // A record torn by an earlier failed append is completed first, so the
        // records after it stay in step for every reader.
        const FixedRecordFile file(std::move(f));
        if (file.Append(LendingLogRecord(e)) != RecordResult::Done) {
            NoteFileError(file.Error());
            WriteLogLine(9, o.historyB.place, o.historyB.kind, o.historyB.message, detail);
            result = -2;
        }
    }
    return result;
}

namespace {

LendingHistoryMark MarkHistoryB(const UnicodeString& path)
{
    // `path` stays empty in the mark, which the scan reads as the run's own history; a caller
    // marking another file must set it.
    LendingHistoryMark mark;
    if (path.empty())
        return mark;
    // A history not made yet ends at 0; one that cannot be looked at is not known.
    std::int64_t size = 0;
    const int look = plat::LookAtFile(path, &size);
    mark.end = look == 0 ? size : look == ENOENT ? 0 : -1;
    return mark;
}

} // namespace

LendingHistoryMark MarkLendingHistory()
{
    return MarkHistoryB(DeskLending().files.historyB);
}

LendingHistoryMark MarkLoanDayHistory(int loanDate, const LendingHistoryMark& run)
{
    // 20260612 splits into year 2026 and month 6; a date without a valid month, such as 0, falls
    // back to the run's mark.
    const int year = loanDate / 10000;
    const int month = loanDate / 100 % 100;
    if (year < 1 || month < 1 || month > 12)
        return run;
    const int schoolYear = SchoolYearOf(year, month);
    // Handing back the earlier mark, not a new one, keeps the events appended since then in view.
    if (schoolYear == Today().schoolYear && month == Today().month)
        return run;
    const UnicodeString path =
        PrepareFolders(FolderSet::LendingNamesOnly, plat::IntToStr(schoolYear), plat::IntToStr(month)).historyB;
    LendingHistoryMark mark = MarkHistoryB(path);
    // Without the path, this file's length would be applied to the run's history. If the path is
    // empty, the end is -1 and the scan answers -1.
    mark.path = path;
    return mark;
}

int BookEventSince(const LendingHistoryMark& mark, int n)
{
    // With no list to fill, the scan stops at the first match.
    return BookEventsSince(mark, n, nullptr);
}

int BookEventsSince(const LendingHistoryMark& mark, int n, std::vector<LendingEvent>* events)
{
    // A wait of a return is minutes of a day: its tail is small, and one far
    // larger is not read on a share for it.
    constexpr std::int64_t kTailBound = std::int64_t{8} << 20;
    const UnicodeString& path = mark.path.empty() ? DeskLending().files.historyB : mark.path;
    if (mark.end < 0 || path.empty())
        return -1;
    std::int64_t bytesNow = 0;
    // A missing file means no events only if it was also missing or empty at the mark; otherwise
    // the marked history is gone and nothing can be told.
    if (const int look = plat::LookAtFile(path, &bytesNow); look != 0)
        return mark.end == 0 && look == ENOENT ? 0 : -1;
    const std::optional<std::int64_t> size = bytesNow;
    if (*size < mark.end)
        return -1;
    // Records begin at whole multiples: one torn at the mark is completed by
    // the next append, which follows it.
    const std::int64_t from = (mark.end + kLendingLogRecordBytes - 1) / kLendingLogRecordBytes * kLendingLogRecordBytes;
    if (*size <= from)
        return 0;
    // The bound equals 262144 records. Each -1 is returned before `events` is touched.
    if (*size - from > kTailBound)
        return -1;
    std::string bytes;
    if (plat::ReadAt(path, from, static_cast<std::size_t>(*size - from), bytes) != 0)
        return -1;
    LendingEvent e;
    int found = 0;
    // Takes whole records only; a partial one at the end is left out.
    for (std::size_t at = 0; at + kLendingLogRecordBytes <= bytes.size(); at += kLendingLogRecordBytes)
        if (DecodeLendingLogRecord(std::string_view(bytes).substr(at, kLendingLogRecordBytes), e) &&
            plat::LeadingInt(e.accessionText) == n % 1000000) {
            found = 1;
            if (!events)
                break;
            // Added in file order behind whatever the list already holds; it isn't cleared here.
            events->push_back(e);
        }
    return found;
}

} // namespace sx::lending
