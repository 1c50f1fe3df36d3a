#pragma once
// The menu bar's starts of the suite's other programs (messages, diary,
// category menu, purpose index, help centre, notices) and the desktop icon
// that starts the suite.
#include <filesystem>
#include "launcher/LauncherSettings.h"
#include "launcher/MenuStart.h"
#include "platform/Process.h"
#include "platform/UnicodeString.h"

namespace sx::launcher {

enum class OutsideProgram { Message, Diary, Category, MenuIndex, HelpCenter, Notice, CategoryAdministrator };

struct OutsideStart {
    const char16_t* program;
    const char16_t* argument;
    plat::StartMode mode;
    bool toStartFolder; // the start folder becomes the current folder again
    bool minimise;
    bool unregister; // menu 1 leaves the register (and is not added again)
    const char16_t* place;
    const char16_t* message;
};
const OutsideStart& OutsideStartOf(OutsideProgram which);

// Runs the start as its row says, the log line before it, from the program
// folder only. The window comes back in the normal state after a waited start
// and after a replacing start that could not be made; a replacing start that
// could not be made also puts the launcher back into the register. The
// result of plat::StartProgram.
int StartOutsideProgram(OutsideProgram which, const LauncherState& state, const MenuStartHooks& hooks);

inline constexpr const char16_t* kShortcutName = u"ShelvixV4.1";
inline constexpr const char16_t* kShortcutExists =
    u"デスクトップには既にShelvix起動アイコンがあります。\n作り直す場合は、先にアイコンを削除して下さい。";
inline constexpr const char16_t* kShortcutMade = u"デスクトップにShelvix起動アイコンを作成しました。";

enum class ShortcutResult { Made, AlreadyThere, Failed };
// "デスクトップにShelvix起動アイコンを作成する": an entry "ShelvixV4.1" that
// starts sx41start beside this program in the start folder, in `desktop`
// (the user's desktop folder when empty). An entry already there is left as
// it is and the user told so; a failure shows nothing.
ShortcutResult MakeLauncherShortcut(const LauncherState& state, const std::filesystem::path& desktop = {});

} // namespace sx::launcher
