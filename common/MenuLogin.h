#pragma once
// The login that guards some menus: the accounts and the levels the menus
// require (both written by the account program, menu 59), the login panel's
// state and the start of the guarded menu after a login. The panel itself is
// a form's; it mirrors LoginPanel and calls the handlers here.
#include <array>
#include <functional>
#include <vector>
#include <utility>
#include "platform/UnicodeString.h"

namespace sx {

inline constexpr const char16_t* kAuthUsersPath = u"\\SHELVXGYO\\SXI\\scrt.sxi";
inline constexpr const char16_t* kMenuAuthLevelsPath = u"\\SHELVXGYO\\SXI\\ninsyou41.sxi";
inline constexpr int kAuthUserRows = 100; // only these accounts take part in a check

// One row of the hidden account grid (SGuser): level, user name, password in clear.
struct AuthUser {
    UnicodeString level;
    UnicodeString user;
    UnicodeString password;
};
using AuthUserGrid = std::array<AuthUser, kAuthUserRows>;

// The level each menu 1 to 99 requires, kept for the menus a program guards
// (its guarded set): the desk guards its six menus 23, 35, 47, 51, 52, 58;
// the launcher every menu.
class MenuAuthLevels {
public:
    static constexpr int kMenus = 100; // menu numbers 1 to 99; 0 is no menu
    static std::vector<int> DeskMenus();
    static std::vector<int> AllMenus(); // 1 to 99

    explicit MenuAuthLevels(const std::vector<int>& guarded = DeskMenus());
    bool IsGuarded(int menu) const;     // false outside 1 to 99
    int Level(int menu) const;          // 0 for a menu that is not guarded
    void SetLevel(int menu, int level); // ignored for a menu that is not guarded
    void Clear();

private:
    std::array<bool, kMenus> m_guarded{};
    std::array<int, kMenus> m_levels{};
};

// The login panel Pacount: its tag, the fields Euser and Epass (a masked
// field: the form shows passwordChar in place of each character), where the
// focus goes, and whether it is shown. The password never outlives a check.
struct LoginPanel {
    enum class Focus { None, User, Password };
    static constexpr char16_t passwordChar = u'*';

    int tag = 0;            // the menu that asked for the login; 0 none
    UnicodeString argument; // the waiting command's argument where it carries one (menu 35)
    UnicodeString user;
    UnicodeString password;
    bool visible = false;
    Focus focus = Focus::None;
};

// What the login asks of the main window around the waiting call.
struct LoginWindowHooks {
    std::function<void()> minimise;
    std::function<void()> restore; // hide, show again, normal state
};

// Result codes of CheckMenuLogin.
enum : int {
    LoginPassed = 1,
    LoginNoUser = -1,
    LoginNoPassword = -2,
    LoginRefused = -3,
};

// The result of ReadAuthUsers or ReadMenuAuthLevels for a file that is there
// but could not be read (no rights, not a file, the share not answering):
// nothing of it is known, so it is neither missing nor empty.
inline constexpr int kLoginFileUnreadable = -9;

// Where programs differ in their login: the desk's rules by default.
struct MenuLoginRules {
    // Unset: a check asks the level of the panel's menu (menu 58's for one
    // not guarded). Set: the level the caller gave with SetRequiredLevel.
    bool callerSetsLevel = false;
    // Accounts only from lines of three fields or more, packed into the
    // rows; unset: one row a line of the file.
    bool fullLinesOnly = false;
    // The log lines of an Enter's check (133 to 136).
    bool logEnter = true;
    // After a passed check: unset, StartCalledMenu; else this, given the
    // panel's menu (the panel already emptied) and whether Enter came from Euser.
    std::function<void(int menu, bool fromUser)> afterPass;
};

class MenuLogin {
public:
    // `guarded`: the menus whose levels the program keeps (MenuAuthLevels).
    explicit MenuLogin(const std::vector<int>& guarded = MenuAuthLevels::DeskMenus(), MenuLoginRules rules = {})
        : m_levels(guarded), m_rules(std::move(rules))
    {
    }

    // 0 read, -1 missing, -2 no line, kLoginFileUnreadable (no account passes
    // then). Rows beyond the file's lines are empty.
    int ReadAuthUsers();
    // 0 read, -1 missing, -2 no line, kLoginFileUnreadable. Every guarded
    // level is 0 until a line sets it.
    int ReadMenuAuthLevels();
    // Both readers; a missing or empty file clears the terminal's login switch
    // for the run. One that could not be read leaves it: its menus are refused
    // (LoginUnreadableFor) rather than opened without a login.
    void ReadAtStart();

    // Whether the last reads leave `menu` unguardable: a guarded menu while
    // the levels could not be read (its level is not known), or one that
    // requires a level while the accounts could not be read.
    bool LoginUnreadableFor(int menu) const;
    // For such a menu: which file could not be read and why, the lost share
    // in its own words, and that the menu is not started.
    UnicodeString LoginUnreadableText() const;
    // LoginUnreadableFor, with LoginUnreadableText in a stop box when so.
    bool RefuseUnreadable(int menu) const;

    // A command that would start `menu`: when the menu requires a level, the
    // panel opens for it (true) and `argument` waits with it; false: no login,
    // the command starts the menu itself. A menu LoginUnreadableFor gives
    // true too, with its refusal shown and the panel left shut.
    bool RequestLogin(int menu, UnicodeStringView argument = {});
    // Opens the panel for `menu` whatever its level (the launcher's login at activation).
    void OpenPanel(int menu, UnicodeStringView argument = {});

    // The level a check asks under MenuLoginRules::callerSetsLevel; 0 or
    // less keeps the level set before.
    void SetRequiredLevel(int level);
    int RequiredLevel() const { return m_requiredLevel; }

    // Enter in Euser / Epass: the focus moves to the other field when that is
    // empty (0, no check); otherwise the check runs and its result comes back.
    int UserEnter();
    int PasswordEnter();
    // The cancel label Lninclose.
    void Cancel();

    // 1 passed, -1 no user name, -2 no password, -3 no account of the first 100
    // matches with a high enough level. Passwords are compared in a time that
    // does not tell how much of one matched.
    int CheckMenuLogin() const;
    // Starts the panel's menu, waiting, with the window minimised meanwhile. 0.
    int StartCalledMenu();

    LoginPanel& Panel() { return m_panel; }
    const LoginPanel& Panel() const { return m_panel; }
    const AuthUserGrid& Users() const { return m_users; }
    MenuAuthLevels& Levels() { return m_levels; }
    const MenuAuthLevels& Levels() const { return m_levels; }
    LoginWindowHooks& WindowHooks() { return m_window; }

private:
    int Enter(bool fromUser);
    void ClearPanel();

    AuthUserGrid m_users;
    MenuAuthLevels m_levels;
    MenuLoginRules m_rules;
    int m_requiredLevel = 0;
    int m_usersError = 0;  // errno of an account file that could not be read
    int m_levelsError = 0; // errno of a level file that could not be read
    LoginPanel m_panel;
    LoginWindowHooks m_window;
};

// The inter-library lending call: "35 k" without a user, "35 " and the scanned
// user number when it is exactly ten ASCII digits; anything else gives false
// and no call (nothing of a bad scan reaches the callee's command line).
bool InterLibraryLendArgument(UnicodeStringView scannedUser, UnicodeString& argument);
inline constexpr const char16_t* kInterLibraryReturnArgument = u"35 h";
// One of the arguments above.
bool IsInterLibraryArgument(UnicodeStringView argument);

// Overwrites a clear password before the text lets go of it.
void WipeText(UnicodeString& text);

} // namespace sx
