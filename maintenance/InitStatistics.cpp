#include "maintenance/InitStatistics.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/UiHooks.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/RemovalCheck.h"

namespace sx {
namespace {

constexpr const char16_t* kShelvxGyo = u"SHELVXGYO";
constexpr const char16_t* kStatisticsName = u"KASITOUKEI41";
constexpr const char16_t* kPerUserName = u"KASIKOZIN41";

bool AllDigits(UnicodeStringView text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// A file number as the programs write it: decimal, no leading zero, 0..max.
int NumberIn(UnicodeStringView text, int max)
{
    if (!AllDigits(text) || text.size() > 6 || (text.size() > 1 && text[0] == u'0'))
        return -1;
    const int value = plat::LeadingInt(text);
    return value <= max ? value : -1;
}

char16_t FoldAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool SameNoCase(UnicodeStringView a, UnicodeStringView b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return FoldAscii(x) == FoldAscii(y);
           });
}

UnicodeString TwoDigitsOf(int year)
{
    return plat::IntToStrZ(((year % 100) + 100) % 100, 2);
}

bool IsKindName(UnicodeStringView name)
{
    return name == u"E" || name == u"T" || (name.size() == 3 && name[0] == u'S' && AllDigits(name.substr(1)));
}

std::vector<UnicodeString> Split(UnicodeStringView path)
{
    std::vector<UnicodeString> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find(u'\\', start);
        parts.emplace_back(path.substr(start, end == UnicodeStringView::npos ? UnicodeStringView::npos : end - start));
        if (end == UnicodeStringView::npos)
            return parts;
        start = end + 1;
    }
}

// The parts after "\SHELVXGYO\<base>\<year>" of one of our paths; false when
// the path does not begin so. `statistics` tells which base.
bool SplitOurPath(UnicodeStringView path, std::vector<UnicodeString>& parts, bool& statistics)
{
    parts = Split(path);
    if (parts.size() < 4 || !parts[0].empty() || parts[1] != kShelvxGyo)
        return false;
    statistics = parts[2] == kStatisticsName;
    if (!statistics && parts[2] != kPerUserName)
        return false;
    return true;
}

// Why a path could not be looked at; 0 when the look said what stands
// there, or that nothing does.
int UnansweredLook(UnicodeStringView path)
{
    const int look = plat::LookAtFile(path);
    switch (look) {
    case 0:
    case ENOENT:
    case EISDIR:
    case plat::kErrNotRegular:
    case plat::kErrDanglingLink:
    case plat::kErrLinkAtName: return 0;
    default: return look;
    }
}

// The files of a folder whose names are `prefix` + a number (read from the
// folder, names matched without regard to case) with `suffix`, in number order.
int ListNumbered(UnicodeStringView folder, const std::function<int(UnicodeStringView name)>& numberOf,
                 const std::function<UnicodeString(int number)>& nameOf, std::vector<UnicodeString>& files,
                 int* lookErr)
{
    files.clear();
    if (lookErr)
        *lookErr = 0;
    if (!plat::DirectoryExists(folder)) {
        if (lookErr)
            *lookErr = UnansweredLook(folder);
        return -1;
    }
    std::vector<UnicodeString> names;
    if (const int err = plat::ListDirectory(folder, names, plat::EntryKind::Files); err != 0) {
        if (lookErr)
            *lookErr = err;
        return -1;
    }
    std::set<int> numbers;
    for (const UnicodeString& name : names)
        if (const int number = numberOf(name); number >= 0)
            numbers.insert(number);
    for (int number : numbers)
        files.push_back(UnicodeString(folder) + u"\\" + nameOf(number));
    return static_cast<int>(files.size());
}

int DayFileNumber(UnicodeStringView name)
{
    constexpr UnicodeStringView prefix = u"KASI_toukei.";
    if (name.size() <= prefix.size() || !SameNoCase(name.substr(0, prefix.size()), prefix))
        return -1;
    return NumberIn(name.substr(prefix.size()), 369);
}

int BookCountNumber(UnicodeStringView name)
{
    constexpr UnicodeStringView prefix = u"Tbook_";
    if (name.size() <= prefix.size() || !SameNoCase(name.substr(0, prefix.size()), prefix))
        return -1;
    return NumberIn(name.substr(prefix.size()), 999);
}

// The serial of "yy0001_nendo" .. "yy9999_nendo" with the folder's year part.
int UserYearSerial(UnicodeStringView name, UnicodeStringView yearPart)
{
    constexpr UnicodeStringView suffix = u"_nendo";
    if (name.size() != 6 + suffix.size() || !SameNoCase(name.substr(6), suffix) || name.substr(0, 2) != yearPart)
        return -1;
    const UnicodeStringView serial = name.substr(2, 4);
    if (!AllDigits(serial))
        return -1;
    const int value = plat::LeadingInt(serial);
    return value >= 1 ? value : -1;
}

UnicodeString YearPartOf(UnicodeStringView folder)
{
    const std::size_t slash = folder.rfind(u'\\');
    const UnicodeStringView last = slash == UnicodeStringView::npos ? folder : folder.substr(slash + 1);
    if (last.size() == 3 && (last[0] == u'S' || last[0] == u's') && AllDigits(last.substr(1)))
        return UnicodeString(last.substr(1));
    return u"00";
}

// E, T, then the pupils' folders of the entry years of `year` and of the
// current school year, oldest first.
std::vector<UnicodeString> KindFoldersOf(UnicodeStringView yearFolder, int year, int schoolYear,
                                         const std::function<void(UnicodeStringView)>& notLookedAt)
{
    std::vector<UnicodeString> folders;
    if (!plat::DirectoryExists(yearFolder)) {
        notLookedAt(yearFolder);
        return folders;
    }
    std::vector<UnicodeString> names{u"E", u"T"};
    std::set<int> entryYears;
    for (int i = 0; i <= 12; ++i) {
        entryYears.insert(schoolYear - i);
        if (year > 0)
            entryYears.insert(year - i);
    }
    std::set<UnicodeString> seen;
    for (int entry : entryYears) {
        UnicodeString name = u"S" + TwoDigitsOf(entry);
        if (seen.insert(name).second)
            names.push_back(std::move(name));
    }
    for (const UnicodeString& name : names) {
        UnicodeString folder = UnicodeString(yearFolder) + u"\\" + name;
        if (plat::DirectoryExists(folder))
            folders.push_back(std::move(folder));
        else
            notLookedAt(folder);
    }
    return folders;
}

UnicodeString FailureText(int code)
{
    return u"初期化できませんでした！ err=" + plat::IntToStr(code);
}

ResetMessage Tell(bool done, int code)
{
    ResetMessage message{done ? UnicodeString(u"初期化しました。") : FailureText(code), done};
    ShowMessage(message.text);
    return message;
}

// Whether anything stands at a path: a folder, a file, a FIFO or a link. A
// look that fails otherwise than on a name not there cannot say nothing is.
bool EntryThere(UnicodeStringView path)
{
    std::error_code ec;
    const std::filesystem::file_type type = std::filesystem::symlink_status(plat::ResolvePath(path), ec).type();
    return type != std::filesystem::file_type::not_found;
}

// Why a path could not be looked at, told; 0 when the look said what stands
// there, or that nothing does.
int LookFailure(UnicodeStringView path)
{
    const int look = UnansweredLook(path);
    if (look != 0)
        ShowFileError(path, look, false);
    return look;
}

// Removes a folder that exists; 0 when nothing is there (nothing to do),
// ENOTDIR when something else stands in its place (left as it is), the
// errno of a look that could not be made (nothing removed).
int RemoveIfThere(UnicodeStringView folder, UnicodeStringView place, bool& lookFailed)
{
    if (!plat::DirectoryExists(folder)) {
        if (const int failure = LookFailure(folder)) {
            lookFailed = true;
            return failure;
        }
        return EntryThere(folder) ? ENOTDIR : 0;
    }
    const int code = plat::RemoveTreeInDataRoot(folder);
    WriteLogLine(2, place, u"301", u"データ初期化実行", UnicodeString(folder) + u" /" + plat::IntToStr(code));
    return code;
}

} // namespace

YearList BuildYearList(int schoolYear, int yearsKept)
{
    YearList list;
    for (int i = 0; i < yearsKept; ++i)
        list.legend.push_back(u"S" + TwoDigitsOf(schoolYear - i) + u" = " + plat::IntToStr(i + 1) + u"年生");
    for (int i = 0; i < 20; ++i) {
        const UnicodeString year = plat::IntToStr(schoolYear - i);
        if (plat::DirectoryExists(UnicodeString(kStatisticsBase) + u"\\" + year) ||
            plat::DirectoryExists(UnicodeString(kLendingRecordsBase) + u"\\" + year))
            list.years.push_back(year);
    }
    return list;
}

StatisticsLists ListStatisticsFiles(UnicodeStringView yearText, int schoolYear)
{
    StatisticsLists lists;
    const auto noteFailure = [&](UnicodeStringView path, int err) {
        if (err != 0 && lists.lookError == 0) {
            lists.lookError = err;
            lists.unreadPath = UnicodeString(path);
        }
    };
    const auto notLookedAt = [&](UnicodeStringView path) { noteFailure(path, UnansweredLook(path)); };
    const int year = plat::LeadingInt(yearText);
    const UnicodeString y = plat::IntToStr(year);
    const UnicodeString counters = UnicodeString(kStatisticsBase) + u"\\kasi_info." + y;
    if (plat::FileExists(counters)) {
        lists.countersFiles.push_back(counters);
    } else if (const int err = UnansweredLook(counters); err != 0) {
        lists.countersUnread = true;
        noteFailure(counters, err);
    }
    const UnicodeString statisticsFolder = UnicodeString(kStatisticsBase) + u"\\" + y;
    lists.dayFolders = KindFoldersOf(statisticsFolder, year, schoolYear, notLookedAt);
    int bookCountErr = 0;
    if (year > 0) {
        ListNumbered(statisticsFolder, BookCountNumber, [](int n) { return u"Tbook_" + plat::IntToStr(n); },
                     lists.bookCountFiles, &bookCountErr);
        noteFailure(statisticsFolder, bookCountErr);
    }
    lists.bookCountText = !lists.bookCountFiles.empty()
                              ? plat::IntToStr(static_cast<long long>(lists.bookCountFiles.size())) + kFilesFoundSuffix
                              : UnicodeString(bookCountErr != 0 ? kUnreadText : kNotFoundText);
    lists.userFolders = KindFoldersOf(UnicodeString(kPerUserBase) + u"\\" + y, year, schoolYear, notLookedAt);
    return lists;
}

int ListDayStatisticsFiles(UnicodeStringView folder, std::vector<UnicodeString>& files, int* lookErr)
{
    return ListNumbered(folder, DayFileNumber, [](int n) { return u"KASI_toukei." + plat::IntToStr(n); }, files,
                        lookErr);
}

int ListUserYearFiles(UnicodeStringView folder, std::vector<UnicodeString>& files, int* lookErr)
{
    const UnicodeString yearPart = YearPartOf(folder);
    return ListNumbered(
        folder, [&](UnicodeStringView name) { return UserYearSerial(name, yearPart); },
        [&](int n) { return yearPart + plat::IntToStrZ(n, 4) + u"_nendo"; }, files, lookErr);
}

UnicodeString FolderFilesText(int count)
{
    return count > 0 ? plat::IntToStr(count) + kFilesFoundSuffix : UnicodeString(u"0") + kNoFilesSuffix;
}

int ValidYear(UnicodeStringView yearText)
{
    if (yearText.size() != 4 || !AllDigits(yearText))
        return 0;
    return plat::LeadingInt(yearText);
}

bool IsStatisticsFolder(UnicodeStringView path)
{
    std::vector<UnicodeString> parts;
    bool statistics = false;
    if (!SplitOurPath(path, parts, statistics) || ValidYear(parts[3]) == 0)
        return false;
    return parts.size() == 4 || (parts.size() == 5 && IsKindName(parts[4]));
}

bool IsStatisticsFile(UnicodeStringView path)
{
    std::vector<UnicodeString> parts;
    bool statistics = false;
    if (!SplitOurPath(path, parts, statistics))
        return false;
    if (parts.size() == 4) {
        constexpr UnicodeStringView prefix = u"kasi_info.";
        return statistics && parts[3].size() == prefix.size() + 4 && parts[3].substr(0, prefix.size()) == prefix &&
               ValidYear(parts[3].substr(prefix.size())) != 0;
    }
    if (ValidYear(parts[3]) == 0)
        return false;
    if (parts.size() == 5)
        return statistics && BookCountNumber(parts[4]) >= 0;
    if (parts.size() != 6 || !IsKindName(parts[4]))
        return false;
    if (statistics)
        return DayFileNumber(parts[5]) >= 0;
    return UserYearSerial(parts[5], parts[4] == u"E" || parts[4] == u"T" ? UnicodeString(u"00") : parts[4].substr(1)) >= 0;
}

bool ConfirmStatisticsReset()
{
    return ShowMessageBox(u"選択したデータを初期化します。よろしいか?", u"初期化の確認",
                          plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES;
}

ResetMessage ResetStatisticsFile(UnicodeStringView path)
{
    int code = 0;
    const bool ours = IsStatisticsFile(path) && plat::CheckInsideDataRoot(path) == 0;
    int failure = 0;
    if (!ours)
        code = kRefusedCode;
    else if (plat::FileExists(path))
        code = plat::DeleteFileInDataRoot(path) == 0 ? 1 : 0;
    else if ((failure = LookFailure(path)) != 0)
        code = failure; // not looked at: nothing removed, never told as done
    else if (EntryThere(path))
        code = EISDIR; // a folder or another entry in its place: not ours to remove
    if (!ours || failure != 0 || EntryThere(path)) {
        WriteLogLine(6, u"303", u"604", u"データ初期化:失敗", UnicodeString(path) + u"/" + plat::IntToStr(code));
        return Tell(false, code);
    }
    WriteLogLine(0, u"304", u"040", u"データ初期化:成功", path);
    return Tell(true, 0);
}

ResetMessage ResetStatisticsFolder(UnicodeStringView folder)
{
    std::vector<UnicodeString> parts;
    bool statistics = false;
    const bool ours = IsStatisticsFolder(folder) && SplitOurPath(folder, parts, statistics) && parts.size() == 5 &&
                      plat::CheckInsideDataRoot(folder) == 0;
    bool lookFailed = false;
    const int code = ours ? RemoveIfThere(folder, u"305", lookFailed) : kRefusedCode;
    if (!ours || lookFailed || EntryThere(folder)) {
        WriteLogLine(7, u"307", u"720", u"データ初期化:失敗", UnicodeString(folder) + u"/" + plat::IntToStr(code));
        return Tell(false, code);
    }
    WriteLogLine(0, u"308", u"041", u"データ初期化:成功", folder);
    return Tell(true, 0);
}

ResetMessage ResetStatisticsYear(UnicodeStringView yearText)
{
    const int year = ValidYear(yearText);
    const UnicodeString y = year > 0 ? plat::IntToStr(year) : UnicodeString(yearText);
    const UnicodeString first = UnicodeString(kStatisticsBase) + u"\\" + y;
    const UnicodeString second = UnicodeString(kPerUserBase) + u"\\" + y;
    // Both are checked before either is touched: each must lie in the tree
    // without a link, and be a folder when anything stands there.
    const auto check = [year](const UnicodeString& folder) {
        if (year <= 0 || plat::CheckInsideDataRoot(folder) != 0)
            return kRefusedCode;
        if (plat::DirectoryExists(folder))
            return 0;
        if (const int failure = LookFailure(folder))
            return failure;
        return EntryThere(folder) ? ENOTDIR : 0;
    };
    const int firstCheck = check(first), secondCheck = check(second);
    if (firstCheck != 0 || secondCheck != 0) {
        if (firstCheck != 0)
            WriteLogLine(7, u"310", u"720", u"<KASITOUKEI41>初期化:失敗", first + u"/" + plat::IntToStr(firstCheck));
        else
            WriteLogLine(7, u"311", u"720", u"<KASIKOZIN41>初期化:失敗", second + u"/" + plat::IntToStr(secondCheck));
        return Tell(false, firstCheck != 0 ? firstCheck : secondCheck);
    }
    bool firstFailed = false, secondFailed = false;
    const int code1 = RemoveIfThere(first, u"305", firstFailed);
    const int code2 = RemoveIfThere(second, u"306", secondFailed);
    const bool firstThere = firstFailed || EntryThere(first), secondThere = secondFailed || EntryThere(second);
    if (!firstThere && !secondThere) {
        WriteLogLine(0, u"309", u"041", u"データ初期化:成功", first);
        return Tell(true, 0);
    }
    if (firstThere && secondThere) {
        WriteLogLine(7, u"312", u"720", u"<KASITOUKEI41>初期化:失敗",
                     first + u"/" + second + u"/" + plat::IntToStr(code1) + u"/" + plat::IntToStr(code2));
        return Tell(false, code1);
    }
    if (firstThere) {
        WriteLogLine(7, u"310", u"720", u"<KASITOUKEI41>初期化:失敗", first + u"/" + plat::IntToStr(code1));
        return Tell(false, code1);
    }
    WriteLogLine(7, u"311", u"720", u"<KASIKOZIN41>初期化:失敗", second + u"/" + plat::IntToStr(code2));
    return Tell(false, code2);
}

} // namespace sx
