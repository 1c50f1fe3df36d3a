/*
 * Watches the total size of the day logs, deletes them singly or by age, and exports loaded lines.
 * The date in a file name, read as a number, decides what counts as older; file times play no
 * part. CheckLogSize works on the caller's list and relies on its oldest entry being last, while
 * DeleteLogFiles with older logs takes its targets from the folder through OlderDayLogs.
 */
#include "maintenance/LogKeeping.h"

#include <algorithm>

#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "maintenance/LogView.h"
#include "platform/FileIO.h"

namespace sx::maintenance {
namespace {

bool EndsWithLog(UnicodeStringView name)
{
    // Without this check the unsigned subtraction below would wrap for names shorter than four
    // characters.
    if (name.size() < 4)
        return false;
    const UnicodeStringView end = name.substr(name.size() - 4);
    return plat::CompareText(end, u".log") == 0;
}

// The date of a day log named by the walk: decimal digits without a leading
// zero and ".log"; -1 for any other name.
long long DayOfName(UnicodeStringView name)
{
    if (!EndsWithLog(name))
        return -1;
    const UnicodeStringView stem = name.substr(0, name.size() - 4);
    // At most ten digits are taken, so the value cannot overflow a long long. "20240315.log" gives
    // 20240315; "020240315.log" and "2024a.log" give -1, which OlderDayLogs then drops as below
    // its bound.
    if (stem.empty() || stem.size() > 10 || stem[0] == u'0')
        return -1;
    long long value = 0;
    for (char16_t ch : stem) {
        if (ch < u'0' || ch > u'9')
            return -1;
        value = value * 10 + (ch - u'0');
    }
    return value;
}

} // namespace

long long ListedLogsKb(const std::vector<UnicodeString>& list)
{
    long long bytes = 0;
    for (const UnicodeString& name : list)
        bytes += plat::FileSize(LogFilePath(name)).value_or(0);
    // Bytes are summed before the division: two files of 600 bytes make 1 KB, where dividing each
    // first would give 0.
    return bytes / 1024;
}

int CheckLogSize(std::vector<UnicodeString>& list, int limitKb, bool deleteOldest, UnicodeStringView todayName,
                 UnicodeString& message)
{
    if (ListedLogsKb(list) <= limitKb)
        return kWithinLimit;
    // At most one file goes per call, and the total is not measured again afterwards.
    if (deleteOldest && !list.empty() && plat::CompareText(list.back(), todayName) != 0) {
        const UnicodeString path = LogFilePath(list.back());
        const int err = plat::DeleteFile(path);
        // A file already gone counts as deleted, so that its stale entry leaves the list too.
        if (err == 0 || err == ENOENT) {
            list.pop_back();
            message = kOldestDeleted;
            return kOldestDeletedResult;
        }
        ShowFileError(path, err, true);
    }
    message = kSizeWarning;
    return kWarned;
}

std::vector<UnicodeString> OlderDayLogs(UnicodeStringView name)
{
    const long long from = plat::LeadingInt(name);
    std::vector<UnicodeString> found;
    plat::ListDirectory(kLogFolder, u"*.log", found, plat::EntryKind::Files);
    std::vector<UnicodeString> older;
    for (const UnicodeString& file : found) {
        const long long day = DayOfName(file);
        // The day of `name` itself is included. The lower bound also keeps out the -1 of names
        // that are not day logs.
        if (day > kOldestDeletableDay && day <= from)
            older.push_back(file);
    }
    // Newest first, compared as numbers because names may differ in length.
    std::sort(older.begin(), older.end(), [](const UnicodeString& a, const UnicodeString& b) {
        return DayOfName(a) > DayOfName(b);
    });
    return older;
}

int DeleteLogFiles(UnicodeStringView name, bool withOlder)
{
    const std::vector<UnicodeString> targets =
        withOlder ? OlderDayLogs(name) : std::vector<UnicodeString>{UnicodeString(name)};
    int deleted = 0;
    for (const UnicodeString& file : targets) {
        const UnicodeString path = LogFilePath(file);
        const int err = plat::DeleteFile(path);
        if (err == 0)
            ++deleted;
        else if (err != ENOENT)
            ShowFileError(path, err, true);
    }
    if (withOlder)
        WriteLogLine(0, u"104", u"071", u"ログファイル削除", plat::IntToStr(deleted) + u"件");
    else if (deleted > 0)
        WriteLogLine(0, u"105", u"071", u"ログファイル削除", u"1件");
    return deleted;
}

int ExportLogLines(UnicodeStringView path, UnicodeStringView firstLine, const plat::TStringList& loaded)
{
    plat::TStringList out;
    out.BeginUpdate();
    out.Add(firstLine);
    for (const UnicodeString& line : loaded.Lines())
        out.Add(line);
    out.EndUpdate();
    const int err = out.SaveToFile(path, plat::TextEncoding::Cp932);
    if (err != 0)
        ShowFileError(path, err, true);
    return err;
}

UnicodeString ExportNameOfShown(UnicodeStringView shownFile)
{
    const std::size_t dot = shownFile.find(u'.');
    return UnicodeString(dot == UnicodeStringView::npos ? shownFile : shownFile.substr(0, dot));
}

} // namespace sx::maintenance
