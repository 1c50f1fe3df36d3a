#pragma once
// The desk's starts of other suite programs from its menu and panels, behind
// the menu login; the print macro's download page; and the data backup.
#include <span>
#include "common/MenuLogin.h"
#include "common/ProgramStart.h"
#include "platform/Process.h"
#include "platform/UnicodeString.h"

namespace sx::desk {

// One start command: the program, its argument and wait mode, the menu whose
// login level guards it, and its log line.
struct DeskProgramCall {
    const char16_t* command; // N33, N17, N18, N20, Bcallkasienv
    const char16_t* program;
    const char16_t* argument;
    plat::StartMode mode;
    int loginMenu;
    CallLog log;
};
std::span<const DeskProgramCall> DeskProgramCalls();
// The entry of a command name; nullptr for one not in the table.
const DeskProgramCall* FindDeskProgramCall(UnicodeStringView command);

enum class CallOutcome {
    Started,    // logged and started (its result not examined)
    LoginAsked, // the login panel opened with the menu as its tag; nothing logged or started
    Refused,    // a login file could not be read: the refusal shown, nothing logged or started
    UnknownCommand,
};
// A command of the table: with a level required for its menu the login panel
// opens instead (or, a login file unreadable, the refusal); else the log
// line and the start. After the lending settings
// program returns, the lending rules and the desk terminal settings are read
// again (their failures not reported here).
CallOutcome CallDeskProgram(UnicodeStringView command, MenuLogin& login);

// N24: the maker's page of the print macro for this PC's spreadsheet program.
UnicodeString PrintMacroAddress();
// Opens it in the browser; a browser that cannot be opened says nothing.
void OpenPrintMacroPage();

// ---- data backup

inline constexpr const char16_t* kBackupNotice =
    u"初めての場所へのﾊﾞｯｸｱｯﾌﾟは時間がかかる場合があります。\nまた運用状態により、多くのﾃﾞｰﾀ空き容量が必要となります。"
    u"\n"
    u"このバックアップでは空き容量を検査しません。\nバックアップメディアの空き残量には注意して下さい。";
inline constexpr const char16_t* kBackupFolderNotice =
    u"バックアップを保存するフォルダーを指定して下さい。\nバックアップファイルの名前は変更してはいけません。";
inline constexpr const char16_t* kBackupDoneMessage = u"完了しました･";
inline constexpr const char16_t* kBackupDefaultName = u"SX41BackUp";

// The folder part of the path chosen in the save dialog (its file name dropped).
UnicodeString BackupFolderOf(UnicodeStringView chosenPath);
// Copies \SHELVXDAT into <folder>\SHELVXDBK_<today> and \SHELVXGYO into
// <folder>\SHELVXGBK_<today>: files missing or older in the target only,
// empty folders left out, past a failed file. Paths go to the copy as they
// stand, never through a shell. Then the log line and the done message.
void RunDataBackup(UnicodeStringView chosenPath);

} // namespace sx::desk
