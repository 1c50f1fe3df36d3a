/*
 * Turns what an editor holds about one registered user into keyed comma lines and has them saved,
 * and takes listed rows and grade histories apart for showing. On a save, SaveEditorUser first
 * lets CheckUserSave refuse bad entries, then EditorUserLines builds the lines and WriteUserFile
 * merges them into the file; its result becomes a SaveRefusal, which SaveRefusalMessage can put
 * into words. No state is kept between calls. The line written under key 10 + grade is the one
 * GradeHistory later shows.
 */
#include "users/UserEditor.h"

#include "platform/FileIO.h"
#include "users/UserFiles.h"
#include "users/UserNumbering.h"

namespace sx::users {
namespace {

// Empty fields are skipped together with their comma, so key 6 with an empty seat gives "6" alone.
// A bare key still matches the old line of key 6 in the merge, which is how clearing an entry
// removes its stored value.
UnicodeString KeyedLine(int key, const std::vector<UnicodeString>& fields)
{
    UnicodeString line = plat::IntToStr(key);
    for (const UnicodeString& field : fields)
        if (!field.empty())
            line += u"," + field;
    return line;
}

// A list item ("1,通常", "3,国語") split like a line, each part made safe.
std::vector<UnicodeString> ItemFields(UnicodeStringView item)
{
    // The split has to come first: LineFieldText makes commas full-width, after which "3,国語" would
    // be a single field.
    std::vector<UnicodeString> fields = plat::SplitCommaText(item);
    for (UnicodeString& field : fields)
        field = LineFieldText(field);
    return fields;
}

} // namespace

std::vector<UnicodeString> StateItems()
{
    return {u"0,無効", u"1,通常", u"2,未更新"};
}

bool ParseUserListRow(UnicodeStringView row, ListedUser& user)
{
    user = {};
    const std::vector<UnicodeString> f = plat::SplitCommaText(row);
    if (f.size() < 4)
        return false;
    auto field = [&f](std::size_t i) { return i < f.size() ? f[i] : UnicodeString(); };
    if (f[0] == u"1") {
        user.kind = 1;
        user.number = f[1];
        user.grade = f[2];
        user.className = f[3];
        user.seat = field(4);
        user.name = field(5);
        user.lagging = field(6) == u"*未更新";
        return true;
    }
    if (f[0] == u"2") {
        user.kind = 2;
        user.number = f[1];
        user.affiliation = plat::LeadingInt(f[2]);
        // The staff affiliation fills two columns, code at index 2 and its name at index 3, so the
        // user's own name follows at index 4.
        user.name = field(4);
        return true;
    }
    return false;
}

int StateItemOfCode(UnicodeStringView code, bool lagging)
{
    if (code == u"2")
        return 2;
    if (code == u"0")
        return 0;
    return lagging ? 2 : 1;
}

UnicodeString StateCodeOf(const plat::TStringList& lines)
{
    UnicodeString code;
    for (const UnicodeString& line : lines.Lines()) {
        const std::vector<UnicodeString> f = plat::SplitCommaText(line);
        // The first character must be a digit too, so that a line opening with text does not pass
        // for key 0.
        if (f.size() >= 2 && !f[0].empty() && plat::LeadingInt(f[0]) == 0 && f[0][0] >= u'0' && f[0][0] <= u'9')
            code = f[1]; // the later line wins
    }
    return code;
}

SaveRefusal CheckUserSave(const EditorEntries& e, const EditorTarget& t)
{
    if (t.folderKind != 1 && t.folderKind != 2)
        return SaveRefusal::NoFolder;
    if (!IsUserNumber(e.userNumber))
        return SaveRefusal::NotTenDigits;
    // With kind 1 the number 1123190042 gives the folder name S19. Names built this way have three
    // characters, so a listed folder such as S2019 ends in OtherFolder.
    const UnicodeString prefix = FolderPrefix(t.folderKind, t.schoolNumber3, t.folderName);
    // The number also names the folder the file goes to: both must be the listed one.
    if (prefix.empty() || !plat::StartsWith(e.userNumber, prefix) ||
        UserFolderName(t.folderKind, e.userNumber) != t.folderName)
        return SaveRefusal::OtherFolder;
    // The number is also the file name: saving a loaded user under another one would create a
    // second file and leave the first behind.
    if (!t.newUser && e.userNumber != t.loadedNumber)
        return SaveRefusal::NumberChanged;
    if (t.folderKind == 1 && plat::Trim(e.grade).empty())
        return SaveRefusal::NoGrade;
    return SaveRefusal::None;
}

UnicodeString SaveRefusalMessage(SaveRefusal refusal, const EditorTarget& t)
{
    switch (refusal) {
    case SaveRefusal::NoFolder: return u"学年フォルダーが選択されていません！";
    case SaveRefusal::NotTenDigits: return u"ＩＤ番号は半角数字１０桁で入力して下さい！";
    case SaveRefusal::OtherFolder:
        return u"ＩＤ番号の先頭６桁が選択されているフォルダーと一致しません！\n（" +
               FolderPrefix(t.folderKind, t.schoolNumber3, t.folderName) + u"）";
    case SaveRefusal::NumberChanged:
        return u"登録されている利用者のＩＤ番号は変更できません！\n（" + t.loadedNumber + u"）";
    case SaveRefusal::NoGrade: return u"学年が選択されていません！\n学年を選択して下さい。";
    case SaveRefusal::AlreadyRegistered: return u"既登録のIDです！\n別のＩＤ番号で登録して下さい。";
    case SaveRefusal::Unreadable: return u"この利用者データを読み込めないため、保存できません！";
    case SaveRefusal::NotWritten: return u"利用者データを保存できませんでした！";
    case SaveRefusal::None:
    case SaveRefusal::LockRefused: break;
    }
    return {};
}

// The comma separates fields in the line files, so one typed into a name would shift whatever
// follows it. Tabs and line breaks lie below 0x20 and are dropped, which keeps a value on one
// line.
UnicodeString LineFieldText(UnicodeStringView text)
{
    UnicodeString out;
    for (char16_t c : text) {
        if (c == u' ')
            out += u'\u3000';
        else if (c == u',')
            out += u'，';
        else if (c == u'"')
            out += u'＂';
        else if (c >= 0x20)
            out += c;
    }
    return out;
}

std::vector<UnicodeString> EditorUserLines(int folderKind, const EditorEntries& e)
{
    std::vector<UnicodeString> lines;
    lines.push_back(KeyedLine(0, ItemFields(e.state)));
    lines.push_back(KeyedLine(1, {e.userNumber}));
    lines.push_back(u"2,0");
    if (folderKind == 2) {
        lines.push_back(u"3,2");
        lines.push_back(KeyedLine(4, ItemFields(e.affiliation)));
        lines.push_back(KeyedLine(7, {LineFieldText(e.name)}));
        return lines;
    }
    // Grade "2", class "3:A組" and seat "7" give "4,2", "5,3:A組", "6,7" and the history line
    // "12,3,7", its key being 10 + 2. History lines of other grades have other keys, so a merge
    // leaves them in the file.
    const UnicodeString grade = LineFieldText(plat::Trim(e.grade));
    lines.push_back(u"3,1");
    lines.push_back(KeyedLine(4, {grade}));
    lines.push_back(KeyedLine(5, {LineFieldText(e.className)}));
    lines.push_back(KeyedLine(6, {LineFieldText(e.seat)}));
    lines.push_back(KeyedLine(7, {LineFieldText(e.name)}));
    // The class counts by its number also when it carries its name ("3:A組").
    lines.push_back(KeyedLine(10 + plat::LeadingInt(grade), {plat::IntToStr(plat::LeadingInt(e.className)),
                                                             plat::IntToStr(plat::LeadingInt(e.seat))}));
    return lines;
}

SaveRefusal SaveEditorUser(const EditorEntries& entries, const EditorTarget& target, bool lockNeeded)
{
    const SaveRefusal check = CheckUserSave(entries, target);
    if (check != SaveRefusal::None)
        return check;
    // The existence test for a new user is left to WriteUserFile, which makes it after taking the
    // lock; a test made here could be outdated by the time of the write.
    const int result = WriteUserFile(target.folderKind, entries.userNumber, EditorUserLines(target.folderKind, entries),
                                     lockNeeded, target.newUser ? UserFileWrite::NewOnly : UserFileWrite::Merge);
    switch (result) {
    case kUserFileWritten: return SaveRefusal::None;
    case kUserFileExists: return SaveRefusal::AlreadyRegistered;
    case kUserFileKeptUnreadable: return SaveRefusal::Unreadable;
    case kUserFileLockRefused: return SaveRefusal::LockRefused;
    case kUserFileBadNumber: return SaveRefusal::NotTenDigits;
    case kUserFileBadKind: return SaveRefusal::NoFolder;
    default: return SaveRefusal::NotWritten;
    }
}

std::vector<UnicodeString> GradeHistory(const plat::TStringList& lines, int maxGrade)
{
    std::vector<UnicodeString> items;
    for (const UnicodeString& line : lines.Lines()) {
        if (line.empty())
            continue;
        const std::vector<UnicodeString> f = plat::SplitCommaText(line);
        if (f.size() < 2)
            continue;
        const int key = plat::LeadingInt(f[0]);
        // With maxGrade 6 the keys 11 to 16 pass, and "12,3,7" becomes "2年3組7席".
        if (key <= 10 || key > 10 + maxGrade)
            continue;
        const int seat = f.size() > 2 ? plat::LeadingInt(f[2]) : 0;
        items.push_back(plat::IntToStr(key - 10) + u"年" + plat::IntToStr(plat::LeadingInt(f[1])) + u"組" +
                        plat::IntToStr(seat) + u"席");
    }
    return items;
}

// The result -1 also covers a number that is not ten digits and a file that cannot be read. A file
// that has lines but no history gives 0 with no items.
int ReadGradeHistory(UnicodeStringView userNumber, int maxGrade, std::vector<UnicodeString>& items)
{
    items.clear();
    if (!IsUserNumber(userNumber))
        return -1;
    const UnicodeString path = UserFilePath(1, userNumber);
    if (!plat::FileExists(path))
        return -1;
    plat::TStringList lines;
    if (LoadUserFileLines(path, lines) != 0)
        return -1;
    if (lines.Count() == 0)
        return -2;
    items = GradeHistory(lines, maxGrade);
    return 0;
}

} // namespace sx::users
