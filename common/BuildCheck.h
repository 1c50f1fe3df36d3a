#pragma once
// The newer-build check against the installed build list, the offer at start,
// and the help menu's download, manual and version commands.
#include "common/MenuIdentity.h"
#include "common/MenuLists.h"
#include "common/SystemSettings.h"
#include "platform/UnicodeString.h"

namespace sx {

inline constexpr const char16_t* kBuildListPath = u"\\SX41\\Menu\\sx41bldlist.txt";
inline constexpr const char16_t* kLocalManualFolder = u"\\SX41\\マニュアル\\";

inline constexpr const char16_t* kNotNewestQuestion =
    u"このメニューは最新版ではありません。\nWebからダウンロードしますか?";
inline constexpr const char16_t* kNewestQuestion = u"このメニューは最新版です。Webからダウンロードしますか?";
inline constexpr const char16_t* kUpdateCaption = u"更新の確認";
inline constexpr const char16_t* kCannotUpdateRunning =
    u"実行中のメニューを更新する事はできません。\nこのメッセージボックスを閉じると、実行中のメニューを終了し、\n"
    u"ダウンロードダイアログが開きますので、\nSX41\\Bin フォルダーに保存して下さい。";

// Set by ReadBuildList; off until then and when the check is skipped.
bool NewerBuildListed();
void ResetNewerBuildFlag();
// For a program that checks its build by a list of its own.
void SetNewerBuildFlag(bool newer);

// Where a build list lies and how its lines name a program and its build.
// The suite's list keys a line by the menu number's value in field 1 with the
// build in field 2; the kiosk's own list keys by the three-digit text ("043")
// with the build in field 3 and at least four fields.
struct BuildListFormat {
    UnicodeString path = kBuildListPath;
    UnicodeString keyText; // empty: field 1 compared as a number with the menu number
    int buildField = 2;    // 1-based
    int minFields = 2;
    static BuildListFormat MenuBuildList(UnicodeStringView path, UnicodeStringView keyText)
    {
        return {UnicodeString(path), UnicodeString(keyText), 3, 4};
    }
};

// A build list that is there but cannot be read: its file error has been
// shown; no newer build is taken from it, nor is it taken as missing.
inline constexpr int kBuildListUnreadable = -3;
// Reads the build list for this program (Identity()): the flag goes on when a
// line names its menu number with a build above its own. 0 read, -1 missing,
// kBuildListUnreadable.
int ReadBuildList();
// The same for a given menu and build, without touching the flag.
int ReadBuildList(int menuNumber, int ownBuild, bool& newer);
// The same in a list of another format.
int ReadBuildList(const BuildListFormat& format, int menuNumber, int ownBuild, bool& newer);

// The identity's download address, else the maker's "UpdateMenu/" address of the program.
UnicodeString DownloadAddress();
// "sx41kcounter.exe": the detail of the update log lines.
UnicodeString ProgramExeName();

// The start-up check is skipped when the maker's web service (key 7) or the
// check at start (key 9) is switched off.
bool NewerBuildCheckSkipped(const SystemSettings& settings);

// The log line of an accepted update: the easy settings program uses its own
// places and code, other programs their own level or message.
struct UpdateLog {
    UnicodeString place;
    UnicodeString code;
    int level = 2;
    UnicodeString message = u"メニューアップデート実行";
    static UpdateLog AtStart() { return {u"107", u"215"}; }
    static UpdateLog HelpCommand() { return {u"107", u"217"}; }
};

enum class BuildOffer {
    Skipped,  // switched off by the system settings
    NoList,   // no build list
    UpToDate, // no newer build listed
    Declined, // asked, answered No
    Accepted, // the page is opened and the menu has left the register: end at once
};

// What an accepted offer does with the running-menu register. A program that
// asks before it has registered leaves the register alone: removing its menu
// there would drop the line of the same menu running on that terminal.
enum class OfferRegister { Unregister, LeaveAlone };

// The offer at start. On Yes it logs, tells the user, opens the download page
// and (as `reg` says) removes the menu from the running-menu register; the
// caller then ends the program without its normal close.
// `format` is the build list the program checks against (the suite's list, or
// the menu build list of the programs that key by the three-digit menu text).
BuildOffer OfferNewerBuildAtStart(const SystemSettings& settings, const UpdateLog& log = UpdateLog::AtStart(),
                                  const BuildListFormat& format = BuildListFormat{},
                                  OfferRegister reg = OfferRegister::Unregister);

// An accepted update: logs it, tells the user that a running program cannot
// be replaced, and opens this program's download page.
void OpenDownloadPage(const UpdateLog& log);

// "このメニューの最新版をダウンロード": true when the page was opened and the
// caller closes the main form (the normal close follows).
bool DownloadNewestBuild(const UpdateLog& log = UpdateLog::HelpCommand());

// A program's manual: the web copy "Manual41/<webName>" and the local file in \SX41\マニュアル.
struct ManualNames {
    UnicodeString webName;   // "sx41counter.pdf"
    UnicodeString localFile; // "ShelvixV41・カウンター（通常・簡単）.pdf"
    static ManualNames Desk();
    static ManualNames EasySettings();
    static ManualNames UserRegister();
    static ManualNames Statistics();
    static ManualNames Launcher();
};
// "このメニューのマニュアルを参照": the local PDF when the system settings say
// the manuals are installed (key 10), else the web copy in the browser.
// Nothing is reported when neither can be opened.
void OpenManual(const ManualNames& names, const SystemSettings& settings);

// The date of a build tag: "BBLD1080,2019/06/27$" and "BBLD1028 2019/07/18$"
// give the text between the first comma or blank and the "$"; empty when neither.
UnicodeString BuildDate(const MenuIdentity& identity);

// "バージョン情報": "Bld.080 2019/06/27", "ShelvixV4.1 sx41kcounter.exe", the maker's notice.
UnicodeString VersionBoxText(const MenuIdentity& identity);
// A box whose two lines the program gives ("Bld.014 2019/07/18",
// "ShelvixV4.1 sx41kidoutanmatu.exe(005)"), then the maker's notice.
UnicodeString VersionBoxText(UnicodeStringView buildLine, UnicodeStringView programLine);
void ShowVersionBox();
void ShowVersionBox(UnicodeStringView buildLine, UnicodeStringView programLine);
// The second build tag the command holds and never shows: "BBLD2080,2019/06/27$".
UnicodeString SecondBuildTag(const MenuIdentity& identity);

} // namespace sx
