/*
 * Turns the lines of a list file into user files, either by registering new users or by updating
 * stored ones. Both ways start from lines that CleanImportLines has tidied, split them with the
 * comma-text rule and pick fields through a mapping of 1-based field numbers, where 0 means not
 * mapped. Registration builds a ten-digit number for a line, collects its "key,value" lines and
 * writes a whole file. The update finds its user by decoded ID or by name, and UpdateLines works
 * out which of keys 4, 5 and 6 and which per-grade line to write. It also marks the handled lines
 * in the caller's list, so a second run over the same list passes them by.
 */
#include "users/UserImport.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>

#include "common/DailyLog.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "users/UserFiles.h"

namespace sx::users {

namespace {

constexpr char16_t kFullBlank = u'\u3000';

// Takes a 1-based number. Unmapped (0) and past-the-end numbers give an empty string, so a caller
// that must tell a missing field from an empty one asks HasField as well.
UnicodeString Field(const std::vector<UnicodeString>& fields, int number)
{
    return number >= 1 && static_cast<std::size_t>(number) <= fields.size() ? fields[number - 1] : UnicodeString();
}

// True for a field that is present but empty. Registration relies on this: a mapped empty field
// still writes its key, while a missing one falls back to the defaults of the kind.
bool HasField(const std::vector<UnicodeString>& fields, int number)
{
    return number >= 1 && static_cast<std::size_t>(number) <= fields.size();
}

// Anything at the name, also a folder or a dangling link, counts as registered.
bool Occupied(UnicodeStringView systemPath)
{
    std::error_code ec;
    const std::filesystem::path path = plat::ResolvePath(systemPath);
    // symlink_status looks at the link itself and not at its target, which is why a dangling link
    // is found here. The type() call comes first in the chain so that ec is already set when it is
    // tested.
    return !path.empty() && std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found &&
           !ec;
}

std::vector<UnicodeString> SplitAtBlanks(UnicodeStringView text)
{
    // The comma-text split also breaks at ASCII blanks, so turning full-width blanks into ASCII
    // ones lets one splitter handle both.
    return plat::SplitCommaText(plat::ReplaceAll(text, u"\u3000", u" "));
}

// Moves the parts up over empty ones, keeping at most three.
std::array<UnicodeString, 3> NameParts(const std::vector<UnicodeString>& split)
{
    std::array<UnicodeString, 3> parts;
    for (std::size_t i = 0; i < 3 && i < split.size(); ++i)
        parts[i] = split[i];
    // {"", "A", "B"} becomes {"A", "B", ""} here, and {"A", "", "B"} becomes the same in the next
    // step. The cut to three parts comes before the shift, so a fourth part is lost even when an
    // earlier one is empty.
    if (parts[0].empty()) {
        parts[0] = parts[1];
        parts[1] = parts[2];
        parts[2].clear();
    }
    if (parts[1].empty()) {
        parts[1] = parts[2];
        parts[2].clear();
    }
    return parts;
}

// Gives -1 for a line without a value field or with an empty key, so such a line can't be taken
// for key 4, 5 or 6.
int KeyOf(UnicodeStringView line)
{
    const std::vector<UnicodeString> fields = plat::SplitCommaText(line);
    if (fields.size() < 2 || fields[0].empty())
        return -1;
    return plat::LeadingInt(fields[0]);
}

bool Contains(UnicodeStringView text, UnicodeStringView part)
{
    // find() reports an empty part at position 0 of any text. Without the first test, a stored
    // user lacking a family or given name would match on that missing half.
    return !part.empty() && text.find(part) != UnicodeStringView::npos;
}

// The new lines of an update: keys 4, 5 and 6 where the file has them, and
// the per-grade line when `perGrade` says so. False when the file has none of them.
bool UpdateLines(const plat::TStringList& file, UnicodeStringView grade, UnicodeStringView className,
                 UnicodeStringView seat, bool perGradeOnlyWhenComplete, std::vector<UnicodeString>& given,
                 bool& changed)
{
    given.clear();
    changed = false;
    bool has[3] = {false, false, false};
    for (const UnicodeString& line : file.Lines()) {
        const int key = KeyOf(line);
        if (key >= 4 && key <= 6)
            has[key - 4] = true;
    }
    const UnicodeStringView values[3] = {grade, className, seat};
    // A key the file lacks keeps 0 here even if the list supplies a value, so it enters the
    // per-grade line as 0 or, when completeness is asked for, suppresses that line.
    int numbers[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        if (!has[k])
            continue;
        given.push_back(plat::IntToStr(k + 4) + u"," + UnicodeString(values[k]));
        numbers[k] = plat::LeadingInt(values[k]);
    }
    if (given.empty())
        return false;
    // The per-grade line has the grade plus 10 as its key: grade 3, class 2, seat 15 give
    // "13,2,15". The update by ID asks for all three numbers to be above 0; the update by name
    // passes false and gets the line regardless.
    if (!perGradeOnlyWhenComplete || (numbers[0] > 0 && numbers[1] > 0 && numbers[2] > 0))
        given.push_back(plat::IntToStr(numbers[0] + 10) + u"," + plat::IntToStr(numbers[1]) + u"," +
                        plat::IntToStr(numbers[2]));
    // Compares whole lines against the first stored line with the same key. A key not stored yet
    // also counts as a change, so a pupil moving from grade 2 to 3 is changed by the new "13,..."
    // line as well as by key 4.
    for (const UnicodeString& line : given) {
        const int key = KeyOf(line);
        bool same = false;
        for (const UnicodeString& old : file.Lines()) {
            if (KeyOf(old) == key) {
                same = old == line;
                break;
            }
        }
        changed = changed || !same;
    }
    return true;
}

void Mark(UnicodeString& line, const char16_t* mark)
{
    line = UnicodeString(mark) + line;
}

// Rejects "..", path separators, the other characters Windows bars from file names, and control
// characters. An empty text passes, so callers need their own test for that.
bool ValidFileNamePart(UnicodeStringView text)
{
    if (text.find(u"..") != UnicodeStringView::npos)
        return false;
    for (char16_t c : text) {
        if (c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' ||
            c == u'|' || c < 0x20)
            return false;
    }
    return true;
}

// start counts from 1; a part not taken has start or length 0.
UnicodeString Part(UnicodeStringView id, int start, int length)
{
    // substr throws when it starts beyond the end, hence the test on start. A length running past
    // the end is simply cut: "1234567" with start 2 and length 2 gives "23", with start 6 and
    // length 5 it gives "67".
    if (start <= 0 || length <= 0 || static_cast<std::size_t>(start - 1) >= id.size())
        return {};
    return UnicodeString(id.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length)));
}

int KindDigit(char16_t c)
{
    return c >= u'0' && c <= u'2' ? c - u'0' : -2;
}

} // namespace

// ---- shared

void CleanImportLines(std::vector<UnicodeString>& lines)
{
    for (UnicodeString& line : lines) {
        // A leading "*" is the drop mark for the erase at the end, so a line that already begins
        // with "*" in the file is dropped as well.
        if (line.empty()) {
            line = u"*";
            continue;
        }
        if (line.find(u",,,,") != UnicodeString::npos || line.find(u",0,0,0,") != UnicodeString::npos) {
            line = u"*" + line;
            continue;
        }
        const std::size_t pair = line.find(u"  ");
        if (pair != UnicodeString::npos && pair <= 2)
            line.replace(pair, 2, 1, kFullBlank);
        // An ASCII blank left inside a field would make the comma-text split cut that field in two
        // and shift the numbers of the fields after it.
        line = plat::ReplaceAll(line, u" ", u"");
    }
    // The test for empty guards line[0], because removing blanks can leave a line with nothing in
    // it.
    std::erase_if(lines, [](const UnicodeString& line) { return !line.empty() && line[0] == u'*'; });
}

int LoadImportFile(UnicodeStringView path, std::vector<UnicodeString>& lines)
{
    plat::TStringList list;
    // On failure the caller's lines stay as they were.
    if (const int err = list.LoadFromFile(path); err != 0)
        return err;
    lines = list.Lines();
    CleanImportLines(lines);
    return 0;
}

std::vector<UnicodeString> ImportFields(UnicodeStringView line)
{
    return plat::SplitCommaText(line);
}

UnicodeString NormalizeUserName(UnicodeStringView text)
{
    UnicodeString name = plat::TrimRight(plat::ReplaceAll(text, u"\u3000", u" "));
    const std::size_t blank = name.find(u' ');
    if (blank != UnicodeString::npos)
        name[blank] = kFullBlank;
    return name;
}

// A substring match in which the first hit wins: "A" finds "3:A組" and gives 3. With entries that
// contain one another, the order of the list decides.
int FindClassNumberByName(const std::vector<UnicodeString>& classNames, UnicodeStringView text)
{
    for (const UnicodeString& entry : classNames) {
        if (entry.find(text) != UnicodeString::npos)
            return plat::LeadingInt(entry);
    }
    return 0;
}

UnicodeString ClassLabelForNumber(const std::vector<UnicodeString>& classNames, int n)
{
    for (const UnicodeString& entry : classNames) {
        if (plat::LeadingInt(entry) == n)
            return entry;
    }
    return plat::IntToStr(n);
}

int MappingClick(MappingClickState& state, int col, int row)
{
    // Cleared before the column test, so a click in column 0 also drops the cell picked for
    // cancelling. The picked item stays selected after a row-2 click, so another click there gives
    // the same item a different field.
    state.selectedCell = 0;
    if (col <= 0)
        return 0;
    if (row == 0)
        state.selectedItem = col;
    else if (row == 1)
        state.selectedCell = col;
    else if (row == 2 && state.selectedItem > 0)
        return state.selectedItem;
    return 0;
}

// ---- registration from a file

ImportMapping V3ImportMapping(int kindIndex)
{
    // The braces set every item to 0, which means not mapped. The ID and name set next hold for
    // pupils, staff and an unknown index; general users replace both.
    ImportMapping m{};
    m[kItemId] = 1;
    m[kItemName] = 5;
    switch (kindIndex) {
    case kImportPupils:
        m[kItemGrade] = 2;
        m[kItemClass] = 3;
        m[kItemSeat] = 4;
        break;
    case kImportStaff: m[kItemGrade] = 4; break;
    case kImportGeneral:
        m[kItemId] = 2;
        m[kItemName] = 3;
        m[kItemAddress] = 5;
        m[kItemContact] = 6;
        break;
    default: break;
    }
    return m;
}

bool IdsComeFromFile(const ImportMapping& mapping, const std::vector<UnicodeString>& clickedFields)
{
    return mapping[kItemId] > 0 && !Field(clickedFields, mapping[kItemId]).empty();
}

// Each line of the range ends as exactly one success or one failure with its own entry, and a
// failure does not stop the run. Refusals come before the folder is made, so a refused request
// leaves the disk untouched.
RegisterFromFileResult RegisterUsersFromFile(const std::vector<UnicodeString>& lines,
                                             const RegisterFromFileRequest& request)
{
    RegisterFromFileResult result;
    // There is no kind column, so a kind "from the file" would leave the files
    // without a folder; refuse it rather than write into the root.
    if (request.kindIndex < kImportPupils || request.kindIndex > kImportGeneral) {
        result.refusal = kKindFromFileRefusal;
        return result;
    }
    // The kind in numbers and files is the list index plus one: pupils 1, staff 2, general 3. It
    // is the first digit of the user number.
    const int kind = request.kindIndex + 1;
    const UnicodeString kindDigit = plat::IntToStr(kind);
    UnicodeString yy = u"00";
    if (kind == 1) {
        // A year that isn't four characters long leaves yy empty, which the size test below
        // refuses. "2019" gives "19"; other kinds keep "00".
        yy = request.entryYear.size() == 4 ? request.entryYear.substr(2, 2) : UnicodeString();
        if (!plat::IsAsciiDigits(request.entryYear) || yy.size() != 2) {
            result.refusal = kEntryYearRefusal;
            return result;
        }
    }
    const UnicodeString folder = UnicodeString(1, UserFolderLetter(kind)) + yy;
    plat::ForceDirectories(UnicodeString(kUserRoot) + u"\\" + folder);

    // The loop adds 1 before use and takes the rest by 10000: a startId of 1 gives 10000, then
    // 10001, then "0001". The offset keeps a startId of 0 above zero ("0000"), and after 9999 the
    // numbering wraps to 0000.
    long long serial = 9999 + static_cast<long long>(request.startId);
    const ImportMapping& map = request.mapping;
    // With no lines, last is -1 and the loop doesn't run; an end beyond the list is cut to the
    // last line.
    const int last = std::min<int>(request.end, static_cast<int>(lines.size()) - 1);
    for (int pos = std::max(request.start, 0); pos <= last; ++pos) {
        const UnicodeString& line = lines[static_cast<std::size_t>(pos)];
        const std::vector<UnicodeString> f = ImportFields(line);
        UnicodeString id;
        bool issued = false;
        if (request.idsFromFile) {
            const UnicodeString given = Field(f, map[kItemId]);
            const long long n = HasField(f, map[kItemId]) ? plat::LeadingInt64(given) : -1;
            // A number of ten or more characters that fails the test below leaves id empty, and
            // the check further down then reports it as an invalid ID.
            if (given.size() >= 10) {
                // A full number is already one of ours: taken as it stands when it names this kind and school,
                // never cut down into another user's number.
                if (given.size() == 10 && plat::IsAsciiDigits(given) && given.substr(0, 1) == kindDigit &&
                    given.substr(1, 3) == request.schoolNumber3)
                    id = given;
            } else if (n >= 0) {
                // A short ID keeps its last five digits, the upper two being the year for pupils.
                // 19023 gives year 19 and serial 023, so the number is "1", the school, "19", "0",
                // "023". For other kinds the year becomes 00. A pupil whose year differs from the
                // entry year fails the folder check below.
                const long long v = n % 100000;
                const long long year = kind == 1 ? v / 1000 : 0;
                id = kindDigit + request.schoolNumber3 + plat::IntToStrZ(year, 2) + u"0" + plat::IntToStrZ(v % 1000, 3);
            }
        } else {
            ++serial;
            issued = true;
            id = kindDigit + request.schoolNumber3 + yy + plat::IntToStrZ(serial % 10000, 4);
        }
        // Only ten digits of this folder ever become a file name.
        if (!IsUserNumber(id) || UserFolderName(kind, id) != folder) {
            ++result.failed;
            result.entries.push_back(u"ID不正：" + line);
            continue;
        }

        std::vector<UnicodeString> out = {u"0,1", u"1," + id, u"2,0", u"3," + kindDigit};
        // The keys the desk writes for this kind stand in every file, empty when not given, so that the desk
        // finds the lines it counts on.
        const bool pupil = kind == 1, staff = kind == 2, general = kind == 3;
        const auto put = [&out](int key, UnicodeStringView value) {
            out.push_back(plat::IntToStr(key) + u"," + UnicodeString(value));
        };
        int grade = 0, classNumber = 0, seat = 0;
        if (HasField(f, map[kItemGrade])) {
            const UnicodeString value = Field(f, map[kItemGrade]);
            if (staff) {
                // For staff the field is an index into the affiliation list, counted from 0. A
                // number outside the list falls back to entry 0, and grade stays 0, so staff get
                // no per-grade line.
                int k = plat::LeadingInt(value);
                if (k < 0 || k > 99 || static_cast<std::size_t>(k) >= request.affiliations.size())
                    k = 0;
                put(4, request.affiliations.empty() ? UnicodeString(u"0:教科不明（未設定）")
                                                    : request.affiliations[static_cast<std::size_t>(k)]);
            } else {
                put(4, value);
                grade = plat::LeadingInt(value);
            }
        } else if (pupil || staff) {
            put(4, u"");
        }
        if (HasField(f, map[kItemClass])) {
            const UnicodeString value = Field(f, map[kItemClass]);
            classNumber = plat::LeadingInt(value);
            // The field may hold a number or a name. "3" is used directly; a text yielding 0 is
            // searched for in the class names, so "A" finds "3:A組". With such a list the whole
            // entry is written to key 5, otherwise the field as it stands.
            if (classNumber == 0 && !request.classNames.empty())
                classNumber = FindClassNumberByName(request.classNames, value);
            put(5, request.classNames.empty() ? value : ClassLabelForNumber(request.classNames, classNumber));
        } else if (pupil) {
            put(5, u"");
        }
        if (HasField(f, map[kItemSeat])) {
            put(6, Field(f, map[kItemSeat]));
            seat = plat::LeadingInt(Field(f, map[kItemSeat]));
        } else if (pupil) {
            put(6, u"");
        }
        put(7, HasField(f, map[kItemName]) ? NormalizeUserName(Field(f, map[kItemName])) : UnicodeString());
        if (HasField(f, map[kItemAddress]))
            put(8, Field(f, map[kItemAddress]));
        else if (general)
            put(8, u"");
        if (HasField(f, map[kItemContact]))
            put(9, Field(f, map[kItemContact]));
        else if (general)
            put(9, u"");
        if (HasField(f, map[kItemMyPage]))
            put(81, Field(f, map[kItemMyPage]));
        // Same form as in UpdateLines: grade 2, class 3, seat 12 give "12,3,12". A missing or zero
        // number drops the line, since the key is worked out from the grade.
        if (kind != 2 && grade > 0 && classNumber > 0 && seat > 0)
            out.push_back(plat::IntToStr(grade + 10) + u"," + plat::IntToStr(classNumber) + u"," +
                          plat::IntToStr(seat));

        if (!request.overwrite && Occupied(UserFilePath(kind, id))) {
            ++result.failed;
            result.entries.push_back(u"上書中止：" + id);
            if (issued)
                --serial; // the next line takes the number not used
            continue;
        }
        // The complete set of keys is handed over with ReplaceWhole, whereas the yearly update
        // passes just its few new lines and leaves the mode at its default.
        if (WriteUserFile(kind, id, out, request.lockNeeded, UserFileWrite::ReplaceWhole) != kUserFileWritten) {
            ++result.failed;
            result.entries.push_back(u"登録失敗：" + id);
            if (issued)
                --serial;
            continue;
        }
        ++result.succeeded;
        result.entries.push_back(u"成功：" + id);
    }

    result.messages.push_back(plat::IntToStr(result.succeeded) + u" 件の登録に成功しました。");
    // The failures counted here are rejected IDs, numbers already registered when overwriting is
    // off, and failed writes.
    if (result.failed > 0)
        result.messages.push_back(plat::IntToStr(result.failed) + u" 件の登録失敗・中止があります。");
    result.messages.push_back(u"登録データを有効にするには、\nこのメニューを再起動する必要があります。");
    return result;
}

// ---- the yearly update

int SaveUpdateMapping(const std::vector<UnicodeString>& cells)
{
    // The folder is made first because saving needs it. Its result isn't looked at; the caller
    // learns of trouble from the errno of the save.
    plat::ForceDirectories(plat::ExtractFilePath(kUpdateMappingPath));
    plat::TStringList list;
    for (const UnicodeString& cell : cells)
        list.Add(cell);
    return list.SaveToFile(kUpdateMappingPath, plat::TextEncoding::Cp932);
}

int LoadUpdateMapping(std::vector<UnicodeString>& lines)
{
    plat::TStringList list;
    if (const int err = list.LoadFromFile(kUpdateMappingPath); err != 0)
        return err;
    lines = list.Lines();
    return 0;
}

void SplitRowName(UpdateRow& row)
{
    const std::array<UnicodeString, 3> parts = NameParts(SplitAtBlanks(row.name));
    if (!parts[0].empty() && !parts[1].empty()) {
        row.name = parts[0] + kFullBlank + parts[1];
        row.nameKey = parts[0] + parts[1];
    } else {
        row.nameKey = parts[0];
    }
}

int SplitStoredUserName(const plat::TStringList& lines, StoredName& name)
{
    name = {};
    for (const UnicodeString& line : lines.Lines()) {
        const std::vector<UnicodeString> f = plat::SplitCommaText(line);
        // The first line with key 7 and a value field decides; later ones are not read.
        if (f.size() < 2 || f[0].empty() || plat::LeadingInt(f[0]) != 7)
            continue;
        UnicodeString text;
        // A stored name with ASCII blanks arrives as several fields, so up to three are joined
        // again with full-width blanks before the common split.
        for (std::size_t i = 1; i < 4 && i < f.size(); ++i) {
            if (f[i].empty())
                continue;
            if (!text.empty())
                text += kFullBlank;
            text += f[i];
        }
        // The reading after the slash is no part of the name the list holds.
        const std::size_t slash = text.find(u'／');
        // The cut must come before the split: in "山田／ヤマダ タロウ" the reading would otherwise supply
        // the given name.
        if (slash != UnicodeString::npos)
            text.resize(slash);
        const std::array<UnicodeString, 3> parts = NameParts(SplitAtBlanks(text));
        name.family = parts[0];
        name.given = parts[1];
        name.third = parts[2];
        break;
    }
    return name.family.empty() && name.given.empty() ? -2 : 0;
}

int DecodeUserId(const sx::UserBarcodeLayout& layout, const std::vector<UnicodeString>& customLines,
                 UnicodeStringView id, UnicodeString& yearPart)
{
    yearPart.clear();
    switch (layout.mode) {
    // Matches the numbers registration builds: in "1234190023" the first digit is kind 1, 234 is
    // the school and "19" the year.
    case 0:
        if (id.size() != 10)
            return -1;
        yearPart = UnicodeString(id.substr(4, 2));
        return KindDigit(id[0]);
    // The seven-digit form has no school part, so the year follows the kind digit at once:
    // "1190023" is kind 1, year "19".
    case 1:
        if (id.size() != 7)
            return -1;
        yearPart = UnicodeString(id.substr(1, 2));
        return KindDigit(id[0]);
    case 2: {
        if (id.size() != 6)
            return -1;
        if (id[0] != u'9')
            return -3;
        yearPart = UnicodeString(id.substr(1, 2));
        // The two digits after the 9 serve as both year part and kind: 88 means kind 2, 89 means
        // kind 3, anything else kind 0. Of these, UpdatePupilsFromFile goes on with kind 2 alone.
        return yearPart == u"88" ? 2 : yearPart == u"89" ? 3 : 0;
    }
    default: {
        if (static_cast<int>(id.size()) != layout.totalDigits)
            return -1;
        yearPart = Part(id, layout.yearStart, layout.yearLength);
        const UnicodeString ident = Part(id, layout.idStart, layout.idLength);
        // Lines at index 2, 3 and 4 carry the identifiers of kinds 0, 1 and 2 in their first
        // field. A line that isn't there reads as empty and so can't match.
        auto firstValue = [&](std::size_t lineNumber) -> UnicodeString {
            if (lineNumber >= customLines.size())
                return {};
            const std::vector<UnicodeString> f = plat::SplitCommaText(customLines[lineNumber]);
            return f.empty() ? UnicodeString() : f[0];
        };
        int kind = 0;
        // Later tests win; an empty line is never a match.
        if (const UnicodeString v = firstValue(4); !v.empty() && ident == v)
            kind = 2;
        if (const UnicodeString v = firstValue(3); !v.empty() && ident == v)
            kind = 1;
        // "0" means kind 0 even without a configured line. An identifier that matches nothing also
        // ends as 0, and if kinds 1 and 2 share an identifier, kind 1 wins because it is tested
        // later.
        if (const UnicodeString v = firstValue(2); ident == u"0" || (!v.empty() && ident == v))
            kind = 0;
        return kind;
    }
    }
}

int UpdateUserById(UnicodeStringView id, int kind, UnicodeStringView yearPart, UnicodeStringView grade,
                   UnicodeStringView className, UnicodeStringView seat, bool lockNeeded)
{
    if (kind != 1 && kind != 2)
        return -1;
    // The path is built from ten digits of the number's own folder only.
    const UnicodeString folder = UnicodeString(1, UserFolderLetter(kind)) + UnicodeString(yearPart);
    if (!IsUserNumber(id) || UserFolderName(kind, id) != folder)
        return -1;
    plat::TStringList file;
    const int err = LoadUserFileLines(UserFilePath(kind, id), file);
    // A missing file is told apart from one that exists but can't be read, which gives -3.
    if (err == ENOENT)
        return -1;
    if (err != 0)
        return -3;
    if (file.Count() == 0)
        return -2;
    std::vector<UnicodeString> given;
    bool changed = false;
    // A user whose values are already current also gives -1, and UpdatePupilsFromFile then counts
    // the line as failed and marks it "x ,".
    if (!UpdateLines(file, grade, className, seat, true, given, changed) || !changed)
        return -1;
    return WriteUserFile(kind, id, given, lockNeeded) == kUserFileWritten ? 0 : -4;
}

namespace {

std::vector<UpdateRow> BuildUpdateRows(const std::vector<UnicodeString>& lines, int start, int end,
                                       const UpdateMapping& m)
{
    // One row per line, also outside the range, so that a row and its line share the same index.
    // Rows outside the range stay empty.
    std::vector<UpdateRow> rows(lines.size());
    for (int pos = std::max(start, 0); pos <= end && pos < static_cast<int>(lines.size()); ++pos) {
        const std::vector<UnicodeString> f = ImportFields(lines[static_cast<std::size_t>(pos)]);
        UpdateRow& row = rows[static_cast<std::size_t>(pos)];
        // A line marked by an earlier run has had its turn.
        const UnicodeString& line = lines[static_cast<std::size_t>(pos)];
        row.used = plat::StartsWith(line, u"o ,") || plat::StartsWith(line, u"x ,");
        row.id = Field(f, m.id);
        row.name = Field(f, m.name);
        row.grade = Field(f, m.grade);
        row.className = Field(f, m.className);
        row.seat = Field(f, m.seat);
        SplitRowName(row);
    }
    return rows;
}

struct StoredUser {
    UnicodeString number;
    plat::TStringList lines;
    StoredName name;
    // Set once a row has been tried for this user, whatever the outcome, so the second name pass
    // leaves the user out.
    bool done = false;
};

} // namespace

namespace {

// A used line is marked with its outcome; a failure is logged with its position.
void CountOutcome(UpdateResult& result, UnicodeString& line, int pos, bool updated)
{
    if (updated) {
        ++result.updated;
        Mark(line, u"o ,");
        return;
    }
    ++result.failed;
    Mark(line, u"x ,");
    WriteLogLine(9, u"301", u"819", u"更新失敗", plat::IntToStr(pos));
}

} // namespace

// The path by ID goes line by line and looks up one user for each. The path by name loads the
// users of one folder first and then looks for a row for each user, in two passes. A refusal
// returns before any line is marked or any file written.
UpdateResult UpdatePupilsFromFile(std::vector<UnicodeString>& lines, const UpdateRequest& request)
{
    UpdateResult result;
    if (!plat::DirectoryExists(kUserRoot)) {
        result.refusal = u"KASIDASIフォルダーが見つかりません！";
        return result;
    }
    std::vector<UnicodeString> names;
    const UnicodeString folderPath = UnicodeString(kUserRoot) + u"\\" + request.folder;
    if (!request.byId) {
        // The order matters: the name must be a user folder name before it is used for a path, and
        // the folder must exist before it is listed.
        if (!IsUserFolderName(request.folder) || !plat::DirectoryExists(folderPath) ||
            plat::ListDirectory(folderPath, names, plat::EntryKind::Files) != 0 || names.empty()) {
            result.refusal = u"指定のフォルダーに利用者ファイルはありません！";
            return result;
        }
    }
    const UpdateMapping& m = request.mapping;
    if (request.byId && m.id <= 0)
        result.refusal = u"利用者｢ID｣データへの対応が指定されていません！";
    else if (!request.byId && m.name <= 0)
        result.refusal = u"利用者｢氏名｣データへの対応が指定されていません！";
    else if (m.grade <= 0)
        result.refusal = u"利用者｢学年｣データへの対応が指定されていません！";
    else if (m.className <= 0)
        result.refusal = u"利用者｢組｣データへの対応が指定されていません！";
    else if (m.seat <= 0)
        result.refusal = u"利用者｢席｣データへの対応が指定されていません！";
    if (!result.refusal.empty())
        return result;

    // The rows must be read before any line is marked, because "o ," or "x ," adds a field in
    // front and would shift all the mapped numbers by one.
    std::vector<UpdateRow> rows = BuildUpdateRows(lines, request.start, request.end, m);
    const int first = std::max(request.start, 0);
    const int last = std::min<int>(request.end, static_cast<int>(lines.size()) - 1);

    if (request.byId) {
        for (int pos = first; pos <= last; ++pos) {
            UpdateRow& row = rows[static_cast<std::size_t>(pos)];
            if (row.used)
                continue;
            UnicodeString id = row.id;
            if (request.addToId > 0) {
                // Added as unsigned because signed overflow is undefined in C++. 1190023 plus
                // 10000 gives 1200023. The sum is written without padding, so leading zeros are
                // not kept; an addToId of 0 leaves the ID text as it was.
                const auto sum = static_cast<std::uint32_t>(plat::LeadingInt(id)) +
                                 static_cast<std::uint32_t>(request.addToId); // 32-bit signed, wrapping
                id = plat::IntToStr(static_cast<std::int32_t>(sum));
            }
            UnicodeString yearPart;
            const int kind = DecodeUserId(request.layout, request.customLines, id, yearPart);
            // Lines with an undecodable ID or a kind other than 1 and 2 are passed over: they get
            // no mark and enter neither count.
            if ((kind != 1 && kind != 2) || !ValidFileNamePart(id) || !ValidFileNamePart(yearPart))
                continue;
            const int r = UpdateUserById(id, kind, yearPart, row.grade, row.className, row.seat, request.lockNeeded);
            CountOutcome(result, lines[static_cast<std::size_t>(pos)], pos, r == 0);
        }
        return result;
    }

    // A fixed order decides between users of the same name: the lowest number takes the first
    // matching row, the next one the following row.
    std::sort(names.begin(), names.end());
    std::vector<StoredUser> users;
    for (const UnicodeString& number : names) {
        // Only files named by a number of this very folder are users of it.
        if (UserFolderName(1, number) != request.folder)
            continue;
        StoredUser user;
        user.number = number;
        // Files that can't be read or hold no name are left out here without being counted as
        // failures.
        if (LoadUserFileLines(folderPath + u"\\" + number, user.lines) != 0)
            continue;
        if (SplitStoredUserName(user.lines, user.name) != 0)
            continue;
        users.push_back(std::move(user));
    }

    auto apply = [&](StoredUser& user, int pos) {
        UpdateRow& row = rows[static_cast<std::size_t>(pos)];
        // Both flags are set before the write, so a failed write is not tried again in the second
        // pass and its row goes to nobody else. A file with none of keys 4 to 6 uses up its row
        // without a mark or count. Unlike the update by ID, `changed` is not asked, so a current
        // user is written again and counted as updated.
        user.done = true;
        row.used = true;
        std::vector<UnicodeString> given;
        bool changed = false;
        if (!UpdateLines(user.lines, row.grade, row.className, row.seat, false, given, changed))
            return;
        CountOutcome(result, lines[static_cast<std::size_t>(pos)], pos,
                     WriteUserFile(1, user.number, given, request.lockNeeded) == kUserFileWritten);
    };
    // Exact names first over every user, so that 小山田太郎's row never goes to 山田太郎.
    for (StoredUser& user : users) {
        const UnicodeString key = user.name.Key();
        for (int pos = first; pos <= last; ++pos) {
            const UpdateRow& row = rows[static_cast<std::size_t>(pos)];
            if (!row.used && row.nameKey == key) {
                apply(user, pos);
                // Ends the search so that one user takes one row; a second row with the same name
                // stays free for a namesake.
                break;
            }
        }
    }
    for (StoredUser& user : users) {
        if (user.done)
            continue;
        const UnicodeString key = user.name.Key();
        for (int pos = first; pos <= last; ++pos) {
            const UpdateRow& row = rows[static_cast<std::size_t>(pos)];
            if (row.used)
                continue;
            // The looser match accepts the stored name anywhere in the row's key, or family and
            // given name apart: "山田花太郎" matches 山田 and 太郎. A user stored with a family name alone
            // matches through the first test.
            if (Contains(row.nameKey, key) ||
                (Contains(row.nameKey, user.name.family) && Contains(row.nameKey, user.name.given))) {
                apply(user, pos);
                break;
            }
        }
    }
    return result;
}

} // namespace sx::users
