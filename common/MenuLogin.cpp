/*
 * Loads an account list and a per-menu level table from two shared files, then uses both to decide
 * whether starting a menu needs a login. ReadAtStart fills the tables before commands arrive.
 * RequestLogin then refuses the menu, lets the command go ahead, or opens the panel with the menu
 * number and argument waiting in it. Enter in either field leads to CheckMenuLogin, and a pass
 * runs the caller's hook or StartCalledMenu. The read errors are kept as state beside the tables,
 * so that a file that failed to load is not taken for one that demands no login.
 */
#include "common/MenuLogin.h"

#include <algorithm>
#include <cerrno>

#include "common/DailyLog.h"
#include "common/DeskTerminalSettings.h"
#include "common/LendingRules.h"
#include "common/LockFiles.h"
#include "common/LoginScramble.h"
#include "common/LostShare.h"
#include "common/PasswordDigest.h"
#include "common/ProgramStart.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "platform/StringList.h"

namespace sx {
namespace {

// Bounds each index into the two arrays of MenuAuthLevels: 0, negative numbers and 100 upwards are
// refused before the cast to size_t.
bool InMenuRange(int menu)
{
    return menu >= 1 && menu < MenuAuthLevels::kMenus;
}

// The menu numbers here are the same six that DeskMenus returns. StartCalledMenu starts nothing
// for a number without a row, so a menu added to one list needs adding to the other.
struct CalledMenu {
    int menu;
    const char16_t* programFile;
    const char16_t* argument; // nullptr: the waiting command's own argument
    const char16_t* place;
};
// The arguments end with a blank, as the callees have always been given them.
// Menu 35 has its lend or return word, or the scanned user, from the command.
constexpr CalledMenu kCalledMenus[] = {
    {23, u"sx41skensaku", u"23 0 ", u"016"}, {35, u"sx41sougo", nullptr, u"019"},
    {47, u"sx41barcode", u"47 0 ", u"020"},  {51, u"sx41kuser", u"51 0 ", u"018"},
    {52, u"sx41ktien", u"52 0 ", u"017"},    {58, u"sx41kasienv", u"58 0 ", u"021"},
};

// Loads a login file: 0, -1 missing (ENOENT only), kLoginFileUnreadable with
// `err` set for any other failure.
int LoadLoginFile(UnicodeStringView path, plat::TStringList& lines, int& err)
{
    err = 0;
    const int rc = lines.LoadFromFile(path);
    if (rc == 0)
        return 0;
    if (rc == ENOENT)
        return -1;
    err = rc;
    return kLoginFileUnreadable;
}

const CalledMenu* FindCalledMenu(int menu)
{
    for (const auto& entry : kCalledMenus)
        if (entry.menu == menu)
            return &entry;
    return nullptr;
}

} // namespace

std::vector<int> MenuAuthLevels::DeskMenus()
{
    return {23, 35, 47, 51, 52, 58};
}

std::vector<int> MenuAuthLevels::AllMenus()
{
    std::vector<int> menus;
    for (int menu = 1; menu < kMenus; ++menu)
        menus.push_back(menu);
    return menus;
}

MenuAuthLevels::MenuAuthLevels(const std::vector<int>& guarded)
{
    for (int menu : guarded)
        if (InMenuRange(menu))
            m_guarded[static_cast<std::size_t>(menu)] = true;
}

bool MenuAuthLevels::IsGuarded(int menu) const
{
    return InMenuRange(menu) && m_guarded[static_cast<std::size_t>(menu)];
}

int MenuAuthLevels::Level(int menu) const
{
    return IsGuarded(menu) ? m_levels[static_cast<std::size_t>(menu)] : 0;
}

void MenuAuthLevels::SetLevel(int menu, int level)
{
    if (IsGuarded(menu))
        m_levels[static_cast<std::size_t>(menu)] = level;
}

void MenuAuthLevels::Clear()
{
    m_levels.fill(0);
}

// The fill comes first because clear alone only resets the length and leaves the old characters in
// the buffer.
void WipeText(UnicodeString& text)
{
    std::fill(text.begin(), text.end(), u'\0');
    text.clear();
}

// The rows are emptied before the file is opened, so after any failed read no account of an
// earlier read can still pass.
int MenuLogin::ReadAuthUsers()
{
    for (AuthUser& row : m_users) {
        row.level.clear();
        row.user.clear();
        WipeText(row.password);
    }
    plat::TStringList lines;
    if (const int r = LoadLoginFile(kAuthUsersPath, lines, m_usersError); r != 0)
        return r;
    if (lines.Count() == 0)
        return -2;
    int row = 0;
    // Without fullLinesOnly a blank or short line still uses up one of the 100 rows; with it such
    // a line is skipped and row does not advance.
    for (int i = 0; i < lines.Count() && row < kAuthUserRows; ++i) {
        auto fields = plat::SplitCommaText(lines[i]);
        if (m_rules.fullLinesOnly && fields.size() < 3) {
            // The split copies may hold part of a password, so they are wiped even though the line
            // is dropped.
            for (UnicodeString& field : fields)
                WipeText(field);
            continue;
        }
        fields.resize(std::max<size_t>(fields.size(), 3));
        AuthUser& account = m_users[static_cast<std::size_t>(row++)];
        account.level = fields[0];
        account.user = fields[1];
        account.password = UnscramblePassword(fields[2]);
        WipeText(fields[2]);
    }
    return 0;
}

int MenuLogin::ReadMenuAuthLevels()
{
    m_levels.Clear();
    plat::TStringList lines;
    if (const int r = LoadLoginFile(kMenuAuthLevelsPath, lines, m_levelsError); r != 0)
        return r;
    if (lines.Count() == 0)
        return -2;
    for (const UnicodeString& line : lines.Lines()) {
        const auto fields = plat::SplitCommaText(line);
        if (fields.size() < 3)
            continue;
        // The first field is the menu and the third its level, so a line "23,x,5" sets menu 23 to
        // level 5. When a menu appears twice, the later line wins.
        m_levels.SetLevel(plat::LeadingInt(fields[0]), plat::LeadingInt(fields[2]));
    }
    return 0;
}

// Both readers run before either result is tested; joining the calls with || would skip the levels
// whenever the accounts are missing.
void MenuLogin::ReadAtStart()
{
    const int users = ReadAuthUsers();
    const int levels = ReadMenuAuthLevels();
    const auto missingOrEmpty = [](int r) { return r == -1 || r == -2; };
    if (missingOrEmpty(users) || missingOrEmpty(levels))
        TerminalEnv().loginMode = 0;
}

// After a failed level read every level is 0, so Level cannot tell which menus need a login and
// the guarded set decides instead.
bool MenuLogin::LoginUnreadableFor(int menu) const
{
    if (m_levelsError != 0)
        return m_levels.IsGuarded(menu);
    return m_usersError != 0 && m_levels.Level(menu) > 0;
}

UnicodeString MenuLogin::LoginUnreadableText() const
{
    const bool levels = m_levelsError != 0;
    const int err = levels ? m_levelsError : m_usersError;
    const UnicodeString what = u"認証のファイル \"" + UnicodeString(levels ? kMenuAuthLevelsPath : kAuthUsersPath) +
                               u"\" を開けません。\n認証ができないため、このメニューは起動できません。";
    return ShareUnreachable(err) ? LostShareText(what, err) : what + u"\n" + FileErrorReason(err);
}

bool MenuLogin::RefuseUnreadable(int menu) const
{
    if (!LoginUnreadableFor(menu))
        return false;
    ShowMessageBox(LoginUnreadableText(), u"エラー", plat::MB_OK | plat::MB_ICONSTOP);
    return true;
}

bool MenuLogin::RequestLogin(int menu, UnicodeStringView argument)
{
    // This must come before the level test: with unreadable levels Level gives 0, and the command
    // would start the menu without a login.
    if (RefuseUnreadable(menu))
        return true;
    if (m_levels.Level(menu) <= 0)
        return false;
    OpenPanel(menu, argument);
    return true;
}

void MenuLogin::OpenPanel(int menu, UnicodeStringView argument)
{
    m_panel.tag = menu;
    m_panel.argument = UnicodeString(argument);
    m_panel.visible = true;
    m_panel.focus = LoginPanel::Focus::User;
}

void MenuLogin::SetRequiredLevel(int level)
{
    if (level > 0)
        m_requiredLevel = level;
}

// Compares the typed name and password with the account rows in file order and stops at the first
// one that also has the level. With a required level of 3, a matching row of level 2 is passed
// over and a later row for the same user with level 5 passes.
int MenuLogin::CheckMenuLogin() const
{
    const int menu = m_levels.IsGuarded(m_panel.tag) ? m_panel.tag : 58;
    const int required = m_rules.callerSetsLevel ? m_requiredLevel : m_levels.Level(menu);
    if (m_panel.user.empty())
        return LoginNoUser;
    if (m_panel.password.empty())
        return LoginNoPassword;
    for (const AuthUser& row : m_users) {
        if (row.user.empty())
            continue;
        // A matching account with too low a level does not end the search.
        const bool samePassword = PasswordsEqual(row.password, m_panel.password);
        if (row.user == m_panel.user && samePassword && plat::LeadingInt(row.level) >= required)
            return LoginPassed;
    }
    return LoginRefused;
}

int MenuLogin::UserEnter()
{
    return Enter(true);
}
int MenuLogin::PasswordEnter()
{
    return Enter(false);
}

// Shared by both fields. Only the opposite field is tested here; an empty field of its own is
// caught by CheckMenuLogin, whose code then picks the focus.
int MenuLogin::Enter(bool fromUser)
{
    const UnicodeString& other = fromUser ? m_panel.password : m_panel.user;
    if (other.empty()) {
        m_panel.focus = fromUser ? LoginPanel::Focus::Password : LoginPanel::Focus::User;
        return 0;
    }
    const int result = CheckMenuLogin();
    if (result == LoginPassed) {
        if (m_rules.logEnter)
            WriteLogLine(2, fromUser ? u"133" : u"135", u"224", u"メニュー認証", u"成功");
        m_panel.visible = false;
        WipeText(m_panel.password);
        if (m_rules.afterPass) {
            // ClearPanel sets the tag to 0, so the menu is copied out first. The panel is already
            // empty when the hook runs, and the hook may open it again.
            const int menu = m_panel.tag;
            ClearPanel();
            m_rules.afterPass(menu, fromUser);
        } else {
            // The order is the reverse of the branch above, because StartCalledMenu still reads
            // the tag and argument from the panel.
            StartCalledMenu();
            ClearPanel();
        }
        return result;
    }
    if (m_rules.logEnter)
        WriteLogLine(8, fromUser ? u"134" : u"136", u"809", u"メニュー認証", u"失敗：err=" + plat::IntToStr(result));
    // The user name stays for another try; only the password has to be typed again.
    WipeText(m_panel.password);
    m_panel.focus = result == LoginNoPassword ? LoginPanel::Focus::Password : LoginPanel::Focus::User;
    return result;
}

void MenuLogin::Cancel()
{
    ClearPanel();
    m_panel.visible = false;
}

void MenuLogin::ClearPanel()
{
    m_panel.tag = 0;
    m_panel.argument.clear();
    m_panel.user.clear();
    WipeText(m_panel.password);
}

// A row with a null argument takes the panel's, and that must pass IsInterLibraryArgument or
// nothing is started. The window is restored in either case.
int MenuLogin::StartCalledMenu()
{
    if (m_window.minimise)
        m_window.minimise();
    const int menu = m_panel.tag;
    if (const CalledMenu* called = FindCalledMenu(menu)) {
        const UnicodeString argument = called->argument ? UnicodeString(called->argument) : m_panel.argument;
        if (called->argument || IsInterLibraryArgument(argument))
            MenuCall(called->programFile, argument, plat::StartMode::Wait, {0, called->place, u"004"});
    }
    if (m_window.restore)
        m_window.restore();
    // Menu 58 has just been run, so the lending rules and counter terminal settings are read
    // again; a failure is only logged.
    if (menu == 58) {
        if (const int r = ReadLendingRules(); r < 0)
            WriteLogLine(6, u"122", u"623", u"貸出環境設定ファイル不在エラー", plat::IntToStr(r));
        if (const int r = ReadCounterTerminalEnv(); r < 0)
            WriteLogLine(6, u"123", u"624", u"貸出端末設定ファイル不在エラー", plat::IntToStr(r));
    }
    return 0;
}

bool InterLibraryLendArgument(UnicodeStringView scannedUser, UnicodeString& argument)
{
    argument.clear();
    if (scannedUser.empty()) {
        argument = u"35 k";
        return true;
    }
    if (scannedUser.size() != 10 || !plat::IsAsciiDigits(scannedUser))
        return false;
    argument = u"35 " + UnicodeString(scannedUser);
    return true;
}

bool IsInterLibraryArgument(UnicodeStringView argument)
{
    if (argument == u"35 k" || argument == kInterLibraryReturnArgument)
        return true;
    // Thirteen is the three characters of "35 " plus ten digits, as InterLibraryLendArgument
    // builds them: "0012345678" becomes "35 0012345678", leading zeros kept.
    return argument.size() == 13 && plat::StartsWith(argument, u"35 ") && plat::IsAsciiDigits(argument.substr(3));
}

} // namespace sx
