/*
 * Locates, reads, lists, sorts and rewrites small per-user text files whose lines are a numeric
 * key followed by comma-separated values. A listing runs from ListFolderUsers through ReadUserFile
 * to comma-joined rows, which SortFolderUsers reorders by field position, so these functions must
 * agree on the columns. A save runs through WriteUserFile, which takes the lock, reads the old
 * bytes, lets MergeUserFileBytes build the new ones and writes them whole. Nothing is kept in
 * memory between calls; the files are the shared state.
 */
#include "users/UserFiles.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>

#include "common/LockFiles.h"
#include "common/SharedFileLock.h"
#include "common/TerminalSettings.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"

namespace sx::users {

bool IsUserNumber(UnicodeStringView text)
{
    return text.size() == 10 && plat::IsAsciiDigits(text);
}

char16_t UserFolderLetter(int kind)
{
    switch (kind) {
    case 1: return u'S';
    case 2: return u'T';
    case 3: return u'E';
    default: return 0;
    }
}
namespace {

// Empty fields keep their comma here, so columns stay in place. Nothing is quoted, and
// ListFolderUsers builds on that: the affiliation "3,国語", passed as one field, fills two columns
// of the row.
UnicodeString JoinFields(const std::vector<UnicodeString>& fields)
{
    UnicodeString text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text += u',';
        text += fields[i];
    }
    return text;
}

// The key a writer replaces a line by: the leading number of its first field,
// also for a line holding its key alone; none for a line without a first
// field or whose only field is no number.
std::optional<int> LineKey(UnicodeStringView line)
{
    const std::vector<UnicodeString> fields = plat::SplitCommaText(line);
    if (fields.empty() || fields[0].empty())
        return std::nullopt;
    // A line of plain text without a comma gets no key, so a merge passes it through untouched.
    if (fields.size() == 1 && (fields[0][0] < u'0' || fields[0][0] > u'9'))
        return std::nullopt;
    return plat::LeadingInt(fields[0]);
}

// One line of a file being rewritten; `bytes` and `end` hold it as read
// (CP932 files only), `text` as it will be written when changed.
struct FileLine {
    UnicodeString text;
    std::string bytes;
    // Empty for a last line without a line break, otherwise CR LF, CR or LF as found.
    std::string end;
    bool changed = false;
};

// Splitting the bytes before decoding lets unchanged lines go back byte for byte, even where
// decoding and encoding again would give other bytes. "0,1\r\n1,5" gives two lines, the second
// with an empty end; a final line break starts no further line.
std::vector<FileLine> SplitCp932Lines(std::string_view bytes)
{
    std::vector<FileLine> lines;
    std::size_t start = 0;
    // CP932's trail bytes never take the values of CR or LF.
    while (start < bytes.size()) {
        const std::size_t stop = bytes.find_first_of("\r\n", start);
        FileLine line;
        if (stop == std::string_view::npos) {
            line.bytes = std::string(bytes.substr(start));
            start = bytes.size();
        } else {
            line.bytes = std::string(bytes.substr(start, stop - start));
            const std::size_t endLength =
                bytes[stop] == '\r' && stop + 1 < bytes.size() && bytes[stop + 1] == '\n' ? 2 : 1;
            line.end = std::string(bytes.substr(stop, endLength));
            start = stop + endLength;
        }
        line.text = plat::Cp932ToUtf16(line.bytes);
        lines.push_back(std::move(line));
    }
    return lines;
}

// Walks the old lines in file order, swaps in the given line of the same key, then appends the
// given lines not yet placed. With "5,2", "7,A", "5,3" in the file and "5,4", "6,1" given, the
// result is "5,4", "7,A", "6,1".
void MergeLines(std::vector<FileLine>& lines, const std::vector<UnicodeString>& given)
{
    std::map<int, std::size_t> byKey; // key -> index of its given line (the last one of a key)
    for (std::size_t i = 0; i < given.size(); ++i) {
        if (const auto key = LineKey(given[i]))
            byKey[*key] = i;
    }
    std::vector<bool> placed(given.size(), false);
    std::vector<FileLine> merged;
    for (FileLine& line : lines) {
        const auto key = LineKey(line.text);
        const auto it = key ? byKey.find(*key) : byKey.end();
        if (it == byKey.end()) {
            merged.push_back(std::move(line));
            continue;
        }
        if (placed[it->second])
            continue; // a later line of the key would override the new one for every reader
        placed[it->second] = true;
        // A line that already reads as given stays unmarked and so keeps its original bytes and
        // line end.
        if (line.text != given[it->second]) {
            line.text = given[it->second];
            line.changed = true;
        }
        merged.push_back(std::move(line));
    }
    for (std::size_t i = 0; i < given.size(); ++i) {
        const auto key = LineKey(given[i]);
        // Skips given lines already placed and the earlier ones of a repeated key, as byKey holds
        // the last index. A given line without a key matches nothing and is appended.
        if (placed[i] || (key && byKey.at(*key) != i))
            continue;
        FileLine line;
        line.text = given[i];
        line.changed = true;
        merged.push_back(std::move(line));
    }
    lines = std::move(merged);
}

int UserKindOfFolder(UnicodeStringView folder)
{
    return !folder.empty() && folder[0] == u'T' ? 2 : 1;
}

bool FolderExists(const UnicodeString& path)
{
    return plat::DirectoryExists(path);
}

} // namespace

// The number is checked before a part of it is used, so substr(4, 2) stays in range; UserFilePath
// relies on this check and builds no path when the result is empty.
UnicodeString UserFolderName(int kind, UnicodeStringView userNumber)
{
    const char16_t letter = UserFolderLetter(kind);
    if (letter == 0 || !IsUserNumber(userNumber))
        return {};
    return UnicodeString(1, letter) + UnicodeString(userNumber.substr(4, 2));
}

UnicodeString UserFilePath(int kind, UnicodeStringView userNumber)
{
    const UnicodeString folder = UserFolderName(kind, userNumber);
    if (folder.empty())
        return {};
    return UnicodeString(kUserRoot) + u"\\" + folder + u"\\" + UnicodeString(userNumber);
}

bool IsUserFolderName(UnicodeStringView folder)
{
    if (folder.size() == 3)
        return (folder[0] == u'S' || folder[0] == u'T' || folder[0] == u'E') && plat::IsAsciiDigits(folder.substr(1));
    if (folder.size() == 5)
        return (folder[0] == u'S' || folder[0] == u'T') && plat::IsAsciiDigits(folder.substr(1));
    return false;
}

int LoadUserFileLines(UnicodeStringView path, plat::TStringList& lines)
{
    lines.Clear();
    std::string bytes;
    if (const int err = plat::ReadWholeFile(path, bytes, plat::kSettingsFileBound); err != 0)
        return err;
    const plat::ByteOrderMark mark = plat::DetectByteOrderMark(bytes);
    lines.SetEncoding(mark.encoding, mark.length > 0);
    lines.SetText(plat::DecodeText(bytes, mark.encoding));
    return 0;
}

// A later line of the same key overwrites the earlier one, which is why the merge must not leave
// old repeats behind a new line. An empty name outranks the kind found: such a file gives
// kUserFileNoName even when key 3 is present.
int ReadUserFile(UnicodeStringView path, int folderKind, UserSummary& summary, int* readErr)
{
    summary = {};
    plat::TStringList lines;
    const int err = LoadUserFileLines(path, lines);
    if (readErr)
        *readErr = err;
    if (err != 0)
        return kUserFileUnreadable;
    int result = kUserFileNoKind;
    for (const UnicodeString& line : lines.Lines()) {
        int key = 0;
        std::vector<UnicodeString> fields;
        if (!SplitKeyedLine(line, key, fields))
            continue;
        switch (key) {
        case 0: summary.state = fields[1]; break;
        case 3:
            summary.kind = fields[1];
            result = plat::LeadingInt(fields[1]);
            break;
        case 4:
            // Staff values are brought to the form "code,name" so that rows keep their columns:
            // "4,3,国語" gives "3,国語", "4,3" gives "3," and "4,国語" gives ",国語". A single field
            // counts as a code only when its number prints back as the same text, so "03" is taken
            // as a name.
            if (folderKind != 2) {
                summary.grade = fields[1];
            } else if (fields.size() >= 3) {
                summary.affiliation = fields[1] + u"," + fields[2];
            } else if (plat::IntToStr(plat::LeadingInt(fields[1])) == fields[1]) {
                summary.affiliation = fields[1] + u",";
            } else {
                summary.affiliation = u"," + fields[1];
            }
            break;
        case 5: summary.className = fields[1]; break;
        case 6: summary.seat = fields[1]; break;
        case 7: summary.name = fields[1]; break;
        default: break;
        }
    }
    return summary.name.empty() ? kUserFileNoName : result;
}

EntryYears SetEntryYears(const plat::DateTime& today, int maxGrade)
{
    EntryYears years;
    years.year = today.year;
    years.month = today.month;
    // The school year starts in April: 31 March 2026 belongs to 2025, 1 April 2026 to 2026. In
    // school year 2026 grade 1 has the entry year 2026 and grade 3 has 2024, or 24 in two digits.
    years.schoolYear = today.month <= 3 ? today.year - 1 : today.year;
    for (int g = 1; g <= maxGrade; ++g) {
        years.twoDigit.push_back(years.schoolYear % 100 - (g - 1));
        years.fourDigit.push_back(years.schoolYear - (g - 1));
    }
    years.dateText = plat::IntToStr(today.year) + u"/" + plat::IntToStr(today.month) + u"/" + plat::IntToStr(today.day);
    return years;
}

UserFolderLists ScanUserFolders(const EntryYears& years)
{
    if (!plat::DirectoryExists(u"\\SHELVXGYO"))
        plat::CreateDir(u"\\SHELVXGYO");
    plat::CreateDir(kUserRoot);

    const UnicodeString root = UnicodeString(kUserRoot) + u"\\";
    UserFolderLists lists;
    for (int i = 0; i <= 99; ++i) {
        const UnicodeString yy = plat::IntToStrZ(i, 2);
        UnicodeString label;
        for (std::size_t g = 0; g < years.twoDigit.size(); ++g) {
            // With school year 2026, folder S24 matches index 2 and is listed as "S24,3年"; a year
            // outside the table gets no label.
            if (years.twoDigit[g] == i) {
                label = u"," + plat::IntToStr(static_cast<long long>(g) + 1) + u"年";
                break;
            }
        }
        if (FolderExists(root + u"S" + yy))
            lists.folders.push_back(u"S" + yy + label);
        if (FolderExists(root + u"T" + yy))
            lists.folders.push_back(u"T" + yy + u",職員");
    }
    for (int y = 2001; y <= 2049; ++y) {
        const UnicodeString year = plat::IntToStr(y);
        if (FolderExists(root + u"S" + year))
            lists.folders.push_back(u"S" + year);
        if (FolderExists(root + u"T" + year))
            lists.folders.push_back(u"T" + year);
    }
    // The staff entry takes position 0, so grade g stands at position g.
    lists.entryYears.push_back(u"職員");
    for (std::size_t g = 0; g < years.fourDigit.size(); ++g)
        lists.entryYears.push_back(plat::IntToStr(years.fourDigit[g]) + u"," +
                                   plat::IntToStr(static_cast<long long>(g) + 1) + u"年生");
    return lists;
}

int ListFolderUsers(UnicodeStringView folder, UnicodeStringView schoolNumber3, int currentGrade, FolderListing& listing)
{
    listing = {};
    if (!IsUserFolderName(folder))
        return -1;
    const UnicodeString folderPath = UnicodeString(kUserRoot) + u"\\" + UnicodeString(folder);
    std::vector<UnicodeString> names;
    // Only a folder that is not there (or a file in its place) lists as none.
    const int look = plat::LookAtFile(folderPath);
    if (look == 0 || look == ENOENT || look == plat::kErrNotRegular)
        return -1;
    const int listed = look == EISDIR ? plat::ListDirectory(folderPath, names, plat::EntryKind::Files) : look;
    if (listed == ENOENT)
        return -1;
    if (listed != 0) {
        listing.unreadPath = folderPath;
        return listed;
    }

    const int folderKind = UserKindOfFolder(folder);
    // Folder S19 with school number 123 gives the prefix "112319"; a file name qualifies when
    // exactly four digits other than 0000 follow it.
    const UnicodeString prefix = UnicodeString(folderKind == 2 ? u"2" : u"1") + UnicodeString(schoolNumber3) +
                                 UnicodeString(folder.substr(1, 2));
    std::vector<UnicodeString> numbers;
    for (const UnicodeString& name : names) {
        if (name.size() != prefix.size() + 4 || !plat::StartsWith(name, prefix))
            continue;
        const UnicodeStringView serial = UnicodeStringView(name).substr(prefix.size());
        if (plat::IsAsciiDigits(serial) && serial != u"0000")
            numbers.push_back(name);
    }
    std::sort(numbers.begin(), numbers.end());

    for (const UnicodeString& number : numbers) {
        UserSummary user;
        const UnicodeString path = folderPath + u"\\" + number;
        int readErr = 0;
        const int result = ReadUserFile(path, folderKind, user, &readErr);
        // A file removed since the directory was read gives ENOENT and is simply left out; another
        // error discards the rows gathered so far.
        if (readErr != 0 && readErr != ENOENT) {
            listing = {};
            listing.unreadPath = path;
            return readErr;
        }
        // Key 3 of the file itself picks the row's layout. Files of another kind, without key 3 or
        // without a name give no row and are not counted.
        if (result == 2) {
            listing.rows.push_back(JoinFields({user.kind, number, user.affiliation, user.name, user.state}));
        } else if (result == 1) {
            const bool behind = plat::LeadingInt(user.grade) < currentGrade;
            listing.rows.push_back(JoinFields({user.kind, number, user.grade, user.className, user.seat, user.name,
                                               behind ? u"*未更新" : u"通常", user.state}));
        }
    }
    listing.countLabel = plat::IntToStr(static_cast<long long>(listing.rows.size()));
    return 0;
}

// Puts a sort key in front of each row, sorts the whole strings and cuts the key off again at the
// first comma. Since a row begins with kind and number, rows of one kind with equal keys fall in
// number order.
std::vector<UnicodeString> SortFolderUsers(const std::vector<UnicodeString>& rows, int folderKind, int order)
{
    const bool staff = folderKind == 2;
    std::vector<UnicodeString> keyed;
    for (const UnicodeString& row : rows) {
        const std::vector<UnicodeString> f = plat::SplitCommaText(row);
        if (f.size() < (staff ? 4u : 7u))
            continue;
        UnicodeString key;
        if (order == 1) {
            // Grade 2, class 3, seat 7 give 20307. With grades 1 to 9 and classes and seats below
            // 100 the keys have five digits, so their text order is also their numeric order.
            key = staff ? f[2]
                        : plat::IntToStr(static_cast<long long>(plat::LeadingInt(f[2])) * 10000 +
                                         static_cast<long long>(plat::LeadingInt(f[3])) * 100 + plat::LeadingInt(f[4]));
        } else if (order == 2) {
            key = staff ? f[4] : f[5];
        } else {
            key = f[1];
        }
        keyed.push_back(key + u"," + row);
    }
    // Ordinal order of the UTF-16 units.
    std::sort(keyed.begin(), keyed.end());
    std::vector<UnicodeString> shown;
    for (const UnicodeString& entry : keyed) {
        // The key in front adds one field: a full staff row of six becomes seven, a full pupil row
        // of eight becomes nine. Shorter rows are left out.
        if (plat::SplitCommaText(entry).size() < (staff ? 7u : 9u))
            continue;
        shown.push_back(entry.substr(entry.find(u',') + 1));
    }
    return shown;
}

// Without a byte-order mark the file is merged as CP932 lines that keep their bytes; with one it
// is decoded, merged as text and encoded again as a whole. Empty input has no mark, so a new file
// comes out in CP932.
std::string MergeUserFileBytes(std::string_view existing, const std::vector<UnicodeString>& lines,
                               const std::vector<int>& dropKeys, int* dropped)
{
    const plat::ByteOrderMark mark = plat::DetectByteOrderMark(existing);
    std::vector<FileLine> fileLines;
    if (mark.length == 0) {
        fileLines = SplitCp932Lines(existing);
    } else {
        plat::TStringList decoded;
        decoded.SetText(plat::DecodeText(existing, mark.encoding));
        for (const UnicodeString& text : decoded.Lines())
            fileLines.push_back({text, {}, "\r\n", false});
    }
    MergeLines(fileLines, lines);
    // Dropping follows the merge, so a given line whose key is also in dropKeys goes too. Repeats
    // already left out by MergeLines are not counted as dropped.
    const std::size_t before = fileLines.size();
    std::erase_if(fileLines, [&](const FileLine& line) {
        const auto key = LineKey(line.text);
        return key && std::find(dropKeys.begin(), dropKeys.end(), *key) != dropKeys.end();
    });
    if (dropped)
        *dropped = static_cast<int>(before - fileLines.size());

    if (mark.length == 0) {
        std::string bytes;
        for (std::size_t i = 0; i < fileLines.size(); ++i) {
            const FileLine& line = fileLines[i];
            if (line.changed) {
                bytes += plat::Utf16ToCp932(line.text);
                bytes += "\r\n";
                continue;
            }
            // Without the added break, an old last line "7,A" followed by a new "12,3,7" would run
            // together as "7,A12,3,7".
            bytes += line.bytes;
            // A last line without an end gets one when lines follow it now.
            bytes += line.end.empty() && i + 1 < fileLines.size() ? std::string("\r\n") : line.end;
        }
        return bytes;
    }
    UnicodeString text;
    for (const FileLine& line : fileLines)
        text += line.text + u"\r\n";
    return plat::EncodeText(text, mark.encoding, true);
}

// The order of steps matters: number and kind are checked before a lock is taken or a folder made,
// and the read, the existence test and the write all happen while `lock` is in scope. Reading
// before the lock could merge into lines that another terminal has replaced meanwhile.
int WriteUserFile(int kind, UnicodeStringView userNumber, const std::vector<UnicodeString>& lines, bool lockNeeded,
                  UserFileWrite how, const std::vector<int>& dropKeys)
{
    UnicodeString lockName;
    if (!UserNumberLockName(userNumber, lockName))
        return kUserFileBadNumber;
    const UnicodeString folder = UserFolderName(kind, userNumber);
    if (folder.empty())
        return kUserFileBadKind;

    const SharedFileLock lock(lockName, TerminalEnv().terminalNumber, lockNeeded);
    if (!lock.Taken())
        return lock.FileError() ? kUserFileLockFileError : kUserFileLockRefused;
    if (dropKeys.empty()) {
        plat::CreateDir(kUserRoot);
        plat::CreateDir(UnicodeString(kUserRoot) + u"\\" + folder);
    }
    const UnicodeString path = UserFilePath(kind, userNumber);

    std::string existing;
    const int readErr = plat::ReadWholeFile(path, existing, plat::kSettingsFileBound);
    // An unreadable file stops the write in every mode, ReplaceWhole included. Going on with empty
    // bytes would overwrite lines that were not seen.
    if (readErr != 0 && readErr != ENOENT)
        return kUserFileKeptUnreadable;
    if (readErr == ENOENT && !dropKeys.empty())
        return kUserFileNoDroppedKey;
    if (how == UserFileWrite::NewOnly && readErr == 0)
        return kUserFileExists;
    // ReplaceWhole discards the old bytes and with them a byte-order mark, so the file is then
    // written in CP932.
    if (readErr == ENOENT || how == UserFileWrite::ReplaceWhole)
        existing.clear();
    int dropped = 0;
    const std::string merged = MergeUserFileBytes(existing, lines, dropKeys, &dropped);
    if (!dropKeys.empty() && dropped == 0)
        return kUserFileNoDroppedKey;
    return plat::WriteWholeFile(path, merged) == 0 ? kUserFileWritten : kUserFileNotWritten;
}

} // namespace sx::users
