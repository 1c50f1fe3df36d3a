// Stand-in for the account program (menu 59): no window, it only writes the
// login files that the menus read, with the shared password scramble.
//
//   sx41ninsyou 59 add <level> <user> <password>   append an account
//   sx41ninsyou 59 remove <user>                   drop every account of the user
//   sx41ninsyou 59 level <menu> <level>            set the level a menu requires
//
// Started with only a mode word ("59 0", "59 ka") it has nothing to do and ends.
// Exit codes: 0 done, 1 bad arguments, 2 not started as menu 59, 3 file error.
#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include "common/LockFiles.h"
#include "common/LoginScramble.h"
#include "common/MenuIdentity.h"
#include "common/MenuLogin.h"
#include "platform/Process.h"
#include "platform/StringList.h"

namespace {

enum : int { Done = 0, BadArguments = 1, NotMenu59 = 2, FileError = 3 };

void Complain(const char* text)
{
    std::fprintf(stderr, "sx41ninsyou: %s\n", text);
}

int Usage()
{
    Complain("usage: sx41ninsyou 59 add <level> <user> <password> | remove <user> | level <menu> <level>");
    return BadArguments;
}

bool IsNumber(const UnicodeString& text)
{
    return text.size() <= 9 && plat::IsAsciiDigits(text);
}

// The current lines of a file; a missing file starts empty.
bool LoadLines(const char16_t* path, plat::TStringList& lines)
{
    const int err = lines.LoadFromFile(path);
    return err == 0 || err == ENOENT;
}

int Save(const char16_t* path, const plat::TStringList& lines)
{
    if (lines.SaveToFile(path) != 0) {
        Complain("the login file could not be written");
        return FileError;
    }
    return Done;
}

int AddAccount(const UnicodeString& level, const UnicodeString& user, UnicodeString password)
{
    // The file is split by the comma-text rule: a blank, comma or quote would break a line apart.
    if (!IsNumber(level) || !sx::IsStorableLoginText(user) || !sx::IsStorableLoginText(password)) {
        sx::WipeText(password);
        Complain("level must be digits; user and password printable ASCII without blank, comma or quote");
        return BadArguments;
    }
    plat::TStringList lines;
    if (!LoadLines(sx::kAuthUsersPath, lines)) {
        sx::WipeText(password);
        Complain("the account file could not be read");
        return FileError;
    }
    UnicodeString stored = sx::ScramblePassword(password);
    sx::WipeText(password);
    lines.Add(plat::IntToStr(plat::LeadingInt(level)) + u"," + user + u"," + stored);
    return Save(sx::kAuthUsersPath, lines);
}

int RemoveAccount(const UnicodeString& user)
{
    plat::TStringList lines;
    if (!LoadLines(sx::kAuthUsersPath, lines)) {
        Complain("the account file could not be read");
        return FileError;
    }
    for (int i = lines.Count() - 1; i >= 0; --i) {
        const auto fields = plat::SplitCommaText(lines[i]);
        if (fields.size() >= 2 && fields[1] == user)
            lines.Delete(i);
    }
    return Save(sx::kAuthUsersPath, lines);
}

int SetMenuLevel(const UnicodeString& menuText, const UnicodeString& level)
{
    if (!IsNumber(menuText) || !IsNumber(level))
        return Usage();
    const int menu = plat::LeadingInt(menuText);
    plat::TStringList lines;
    if (!LoadLines(sx::kMenuAuthLevelsPath, lines)) {
        Complain("the level file could not be read");
        return FileError;
    }
    for (int i = lines.Count() - 1; i >= 0; --i) {
        const auto fields = plat::SplitCommaText(lines[i]);
        if (!fields.empty() && plat::LeadingInt(fields[0]) == menu)
            lines.Delete(i);
    }
    // Field 2 only names the program for a reader of the file.
    UnicodeString name = sx::OutsideProgramFile(menu);
    constexpr std::pair<int, const char16_t*> delivered[] = {
        {51, u"sx41kuser"}, {52, u"sx41ktien"}, {58, u"sx41kasienv"}};
    for (const auto& [number, file] : delivered)
        if (number == menu)
            name = file;
    if (name.empty())
        name = u"menu" + plat::IntToStr(menu);
    lines.Add(plat::IntToStr(menu) + u"," + name + u"," + plat::IntToStr(plat::LeadingInt(level)));
    return Save(sx::kMenuAuthLevelsPath, lines);
}

} // namespace

int main(int argc, char** argv)
{
    const sx::ProcessEndWork endWork;
    plat::SetCommandLine(argc, argv);
    std::vector<UnicodeString> words;
    for (int i = 1; i <= plat::ParamCount(); ++i)
        words.push_back(plat::ParamStr(i));

    if (words.empty() || plat::LeadingInt(words[0]) != 59) {
        Complain("start it as menu 59");
        return NotMenu59;
    }
    const UnicodeString command = words.size() > 1 ? words[1] : UnicodeString();
    const bool known = command == u"add" || command == u"remove" || command == u"level";
    if (!known && words.size() <= 2)
        return Done; // a caller's mode word alone: nothing to write

    int result = BadArguments;
    if (command == u"add" && words.size() == 5)
        result = AddAccount(words[2], words[3], words[4]);
    else if (command == u"remove" && words.size() == 3)
        result = RemoveAccount(words[2]);
    else if (command == u"level" && words.size() == 4)
        result = SetMenuLevel(words[2], words[3]);
    else
        Usage();
    for (UnicodeString& word : words)
        sx::WipeText(word);
    return result;
}
