/*
 * Turns a month of the return calendar into grid texts and back into day codes in the year's
 * record and file. Loading or re-creating a year fills EditedCalendar and decides whether it is
 * whole, which saving a month requires. Toggling changes the cell texts alone, while the Saturday
 * setting changes the record alone, so the two can differ until the cells are rebuilt or the month
 * is saved. A save takes its codes from the cells and puts them into a fresh copy of the file.
 */
#include "settings-programs/sx41kasienv/CalendarEditor.h"

#include <cerrno>

#include "common/DailyLog.h"
#include "common/UiHooks.h"
#include "platform/ByteOrder.h"
#include "platform/FileIO.h"

namespace sx {
namespace {

constexpr std::size_t kDayCodes = 8;
constexpr std::size_t kMonthStride = 32;

// Months and days count from 1: 1 January is at 8 + 32 + 1 = 41 and 31 December at 8 + 384 + 31 =
// 423, just before the kept bytes from 424. Nothing is range-checked here, so callers must pass a
// real month and a day from 1 to 31.
std::size_t CodeAt(int month, int day)
{
    return kDayCodes + static_cast<std::size_t>(month) * kMonthStride + static_cast<std::size_t>(day);
}

void SetCode(lending::ReturnCalendarYear& record, int month, int day, int code)
{
    plat::PutI8(record.bytes, CodeAt(month, day), static_cast<std::int8_t>(code));
}

// The blank is the grid's only sign of a closed day: "7 " is closed, "7" is open, and an empty
// cell counts as open.
bool IsClosed(const UnicodeString& cell)
{
    return cell.find(u' ') != UnicodeString::npos;
}

// A write that could not even start, against one that stopped short.
bool ShortWrite(int err)
{
    // No space, a device error, the file size limit and the quota come up while data is going out,
    // so the file may be partly written. Other errors, such as EACCES, are reported as a file that
    // could not be opened.
    return err == ENOSPC || err == EIO || err == EFBIG || err == EDQUOT;
}

} // namespace

std::vector<int> ListCalendarYears()
{
    std::vector<int> years;
    for (int year = kFirstCalendarYear; year <= kLastCalendarYear; ++year)
        if (plat::FileExists(lending::ReturnCalendarPath(year)))
            years.push_back(year);
    return years;
}

int CreateEditorCalendar(int year, bool saturdayOpen, lending::ReturnCalendarYear& target)
{
    lending::CalendarCreateOptions options;
    options.saturdayOpen = saturdayOpen;
    options.keepHeldHeader = true;
    options.replaceExisting = true;
    return lending::CreateReturnCalendar(lending::ReturnCalendarPath(year), year, target, options);
}

int LoadEditedCalendar(int year, bool saturdayOpen, EditedCalendar& edited, bool log)
{
    lending::CalendarCreateOptions options;
    options.saturdayOpen = saturdayOpen;
    options.keepHeldHeader = true;
    // Takes the creation's own result, because a return of 1 says just that the file was missing.
    // With 1 returned and -2 here, the year is not whole and a later save gives -4.
    int created = 0;
    const int result = lending::LoadReturnCalendar(year, edited.record, options, &created);
    // A year built here counts as whole only once it is in the file.
    edited.whole = result == 0 || (result == 1 && created == 0);
    if (result < 0 && log)
        WriteLogLine(6, u"001", u"633", u"延長ファイル作成：失敗", plat::IntToStr(result) + u"/" + plat::IntToStr(year));
    return result;
}

UnicodeString CalendarCaption(int year, int month)
{
    return plat::IntToStr(year) + u"年" + plat::IntToStr(month) + u"月";
}

// Open days carry codes 0 to 6 and closed ones 10 to 16, so 7 divides them. This only adds blanks:
// a cell already marked is skipped, which makes a second call harmless, but a day that has become
// open keeps its blank until RebuildDayCells runs.
void MarkClosedDays(const lending::ReturnCalendarYear& record, int month, MonthCells& cells)
{
    for (std::size_t row = 1; row < 7; ++row)
        for (UnicodeString& cell : cells[row]) {
            const int day = plat::LeadingInt(cell);
            if (day != 0 && !IsClosed(cell) && record.DayCode(month, day) >= 7)
                cell += u' ';
        }
}

// The column comes before the row. "12" becomes "12 " and then "12" again; the record is not
// touched, so the change reaches the file through SaveReturnCalendarMonth.
bool ToggleDayCell(MonthCells& cells, int column, int row)
{
    if (row < 1 || row > 6 || column < 0 || column > 6)
        return false;
    UnicodeString& cell = cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    const int day = plat::LeadingInt(cell);
    if (cell.empty() || day < 1 || day > 31)
        return false;
    cell = IsClosed(cell) ? plat::IntToStr(day) : plat::IntToStr(day) + u" ";
    return true;
}

// With Monday as 0, Saturday is 5, or 15 when closed, so other weekdays keep their codes. Call
// RebuildDayCells afterwards: a save reads the cells, and stale texts would write the old
// Saturdays back.
void ApplySaturdayOpening(lending::ReturnCalendarYear& record, int month, bool saturdayOpen)
{
    for (int day = 1; day <= 31; ++day) {
        const int code = record.DayCode(month, day);
        if (code == 15 && saturdayOpen)
            SetCode(record, month, day, 5);
        else if (code == 5 && !saturdayOpen)
            SetCode(record, month, day, 15);
    }
}

// Texts are made anew from the record, so blanks toggled since the last save are lost.
void RebuildDayCells(const lending::ReturnCalendarYear& record, int month, MonthCells& cells)
{
    for (std::size_t row = 1; row < 7; ++row)
        for (UnicodeString& cell : cells[row]) {
            const int day = plat::LeadingInt(cell);
            if (cell.empty() || day == 0)
                continue;
            cell = plat::IntToStr(day);
            if (record.DayCode(month, day) >= 7)
                cell += u' ';
        }
}

int SaveReturnCalendarMonth(int year, int month, const MonthCells& cells, EditedCalendar& edited)
{
    if (!edited.whole)
        return -4;
    const UnicodeString path = lending::ReturnCalendarPath(year);
    lending::ReturnCalendarYear base;
    const int readErr = plat::ReadAt(path, 0, lending::kReturnCalendarBytes, base.bytes);
    if (readErr == ENOENT)
        base = edited.record; // gone meanwhile: the year as loaded
    else if (readErr != 0 || base.bytes.size() != static_cast<std::size_t>(lending::kReturnCalendarBytes))
        return -2;
    for (std::size_t row = 1; row < 7; ++row)
        for (std::size_t column = 0; column < 7; ++column) {
            const UnicodeString& cell = cells[row][column];
            // The column is the weekday: "14 " in column 5 is stored as 15, and "6" in column 0 as
            // 0. Cells without a day are skipped, so slots past the month's end keep what the file
            // held. The cells must belong to the month passed in, or its codes get another month's
            // weekdays.
            const int day = plat::LeadingInt(cell);
            if (day >= 1 && day <= 31)
                SetCode(base, month, day, static_cast<int>(column) + (IsClosed(cell) ? 10 : 0));
        }
    if (const int err = plat::WriteAt(path, 0, base.bytes, true); err != 0)
        return ShortWrite(err) ? -3 : -2;
    // Reached after a successful write only, so a failed save leaves the loaded record as it was
    // and the toggled cells can be saved again.
    edited.record = base;
    return 0;
}

void ReportCalendarSave(int result, int year, int month)
{
    // A result of -3 for April 2026 reads "-3//2026/4".
    const UnicodeString detail =
        plat::IntToStr(result) + u"//" + plat::IntToStr(year) + u"/" + plat::IntToStr(month);
    if (result == 0) {
        ShowMessage(u"保存しました。");
        WriteLogLine(0, u"110", u"010", u"貸出延長ファイル記録結果", u"成功" + detail);
    } else {
        ShowMessage(u"保存できませんでした！");
        WriteLogLine(6, u"111", u"609", u"貸出延長ファイル記録結果", u"失敗:" + detail);
    }
}

int RecreateCalendarYear(int year, int shownYear, bool saturdayOpen, EditedCalendar& edited)
{
    lending::ReturnCalendarYear own;
    const bool shown = year == shownYear;
    // Another year is built in a local record, so re-creating it does not disturb the one on
    // screen.
    const int result = CreateEditorCalendar(year, saturdayOpen, shown ? edited.record : own);
    // A failed re-creation may have left the shown record half built, so month saves are refused
    // until the year is loaded or re-created successfully. The cells are not refreshed here.
    if (shown)
        edited.whole = result == 0;
    if (result == 0) {
        ShowMessage(u"再作成しました。");
        WriteLogLine(0, u"112", u"030", u"延長ファイル作成：成功", plat::IntToStr(year) + u"年");
    } else {
        ShowMessage(u"再作成できませんでした！");
        WriteLogLine(6, u"113", u"633", u"延長ファイル作成：失敗",
                     plat::IntToStr(result) + u"/" + plat::IntToStr(year) + u"年");
    }
    return result;
}

UnicodeString RecreateQuestion(int year)
{
    return plat::IntToStr(year) + u"年の延長ファイルを再作成してよろしいか？";
}

} // namespace sx
