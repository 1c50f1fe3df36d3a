/*
 * Registers a user from the counter's entry and keeps the staff affiliation list that the entry
 * chooses from. RegisterDeskUser turns the entry into keyed lines with NewUserLines, has
 * CreateUserLendingFile write them, then reads the user back and builds the label. The label takes
 * a staff member's affiliation from the same shared list that LoadDeskAffiliations fills, so that
 * list should be loaded first.
 */
#include "desk/DeskNewUser.h"

#include <cerrno>

#include "common/GlobalState.h"
#include "common/LockFiles.h"
#include "common/ProgramStart.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"
#include "users/UserEditor.h"
#include "users/UserFiles.h"

using namespace sx::lending;

namespace sx::desk {

std::vector<UnicodeString>& DeskAffiliations()
{
    static std::vector<UnicodeString> list{kNoAffiliationEntry};
    static std::vector<UnicodeString>& registered = RegisteredGlobal(list);
    return registered;
}

int LoadDeskAffiliations()
{
    plat::TStringList lines;
    const int err = lines.LoadFromFile(kSubjectListPath);
    if (err == ENOENT) {
        // A missing file resets the list to the placeholder entry, while an unreadable one below
        // leaves the earlier list in place.
        DeskAffiliations() = {kNoAffiliationEntry};
        return -1;
    }
    if (err != 0) {
        ShowFileError(kSubjectListPath, err, false);
        return -2;
    }
    DeskAffiliations() = lines.Lines();
    return 0;
}

UnicodeString AffiliationItem(int index)
{
    const auto& list = DeskAffiliations();
    if (list.empty())
        return {};
    // With four items, index 7 or -1 gives item 0. NewUserInfoText therefore tests for "none
    // chosen" itself before calling, or the first affiliation would be shown.
    if (index < 0 || index >= static_cast<int>(list.size()))
        index = 0;
    return list[index];
}

void CallAffiliationEditor()
{
    // Wait mode matters: the list is read again below, after the editor has ended. When the file
    // does not exist the reload is skipped, since LoadDeskAffiliations would replace the list with
    // the placeholder.
    MenuCall(u"sx41kobetuenv.exe", u"18 6", plat::StartMode::Wait, {2, u"131", u"201"});
    // One the editor left unreadable is told by the reader, not kept quietly as it was.
    if (plat::LookAtFile(kSubjectListPath) != ENOENT)
        LoadDeskAffiliations();
}

std::vector<UnicodeString> NewUserLines(const NewUserEntry& e, bool newFile)
{
    const UnicodeString kind = plat::IntToStr(e.kind);
    // The meaning of key 4 depends on the kind in key 3: the grade for a pupil, the affiliation
    // index for staff. A staff member with index 3 in an existing file gives keys 0 to 2, then
    // "3,2", "4,3" and the name under key 7.
    std::vector<UnicodeString> lines{u"0,1", u"1," + e.userId, u"2,0", u"3," + kind};
    if (e.kind == 1) {
        lines.push_back(u"4," + users::LineFieldText(e.grade));
        lines.push_back(u"5," + users::LineFieldText(e.classText));
        lines.push_back(u"6," + users::LineFieldText(e.seat));
    } else if (e.kind == 2) {
        lines.push_back(u"4," + plat::IntToStr(e.affiliation < 0 ? -1 : e.affiliation));
    }
    lines.push_back(u"7," + users::LineFieldText(e.name));
    if (e.kind == 3) {
        lines.push_back(u"8," + users::LineFieldText(e.address));
        lines.push_back(u"9," + users::LineFieldText(e.contact));
    }
    if (newFile) {
        lines.push_back(u"11,0");
        lines.push_back(u"12,0");
        lines.push_back(u"13,0,0,0,0,0");
        lines.push_back(u"14,0,0,0,0,0,0,0,0,0,0,0");
    }
    return lines;
}

UnicodeString NewUserInfoText(const NewUserEntry& e)
{
    // The reading after "／" is the file's, not the label's.
    const UnicodeString name = TextBeforeSeparator(users::LineFieldText(e.name));
    switch (e.kind) {
    case 1:
        return users::LineFieldText(e.grade) + u"年" + users::LineFieldText(e.classText) + u"組" +
               users::LineFieldText(e.seat) + u"席・" + name;
    // Staff without a chosen affiliation get an empty text before the "・", so the label starts
    // with the dot.
    case 2: return (e.affiliation < 0 ? UnicodeString() : AffiliationItem(e.affiliation)) + u"・" + name;
    default: return u"一般・" + name;
    }
}

StoredUserTexts ReadStoredUserTexts(int kind, UnicodeStringView userNumber)
{
    StoredUserTexts texts;
    const UnicodeString path = users::UserFilePath(kind, userNumber);
    plat::TStringList lines;
    if (path.empty() || users::LoadUserFileLines(path, lines) != 0)
        return texts;
    // There is no early exit, so if a key occurs twice the last line wins.
    for (const UnicodeString& line : lines.Lines()) {
        int key = 0;
        std::vector<UnicodeString> fields;
        if (!SplitKeyedLine(line, key, fields))
            continue;
        if (key == 5)
            texts.classText = fields[1];
        else if (key == 7)
            texts.name = fields[1];
    }
    return texts;
}

NewUserResult RegisterDeskUser(const NewUserEntry& entry)
{
    NewUserResult out;
    // Only ten digits ever name a file; the writer refuses anything else.
    const UnicodeString path = users::UserFilePath(entry.kind, entry.userId);
    // An empty path counts as a new file; the call still goes to the writer, so its refusal
    // reaches the operator as a result code.
    const bool newFile = path.empty() || !plat::FileExists(path);
    out.result = CreateUserLendingFile(entry.kind, entry.userId, NewUserLines(entry, newFile), newFile);
    // Another PC made the file since it was looked at: its grade history stays.
    if (out.result == kUserFileCreateExists)
        out.result = CreateUserLendingFile(entry.kind, entry.userId, NewUserLines(entry, false));
    // Tested before the general failure, because "could not be registered" would be a false
    // statement when the file may exist. Both early returns leave reloadResult at kUserNoFile and
    // infoText empty.
    if (out.result == kUserFileCreateUnknown) {
        // Written, and then the file could not be looked at: it may stand.
        ShowMessage(u"登録されたかどうか確かめられませんでした！ 共有フォルダーに接続できるようになってから、"
                    u"利用者番号を読み取って確かめて下さい。");
        return out;
    }
    if (out.result != kUserFileCreated) {
        ShowMessage(u"登録できませんでした！ err = " + plat::IntToStr(out.result));
        return out;
    }
    // The label comes from the entry, not from the values read back, so it is filled even when the
    // reload fails. A caller must look at reloadResult before using values.
    out.reloadResult = ReadUserLendingFile(entry.kind, entry.userId, out.values);
    out.infoText = NewUserInfoText(entry);
    return out;
}

} // namespace sx::desk
