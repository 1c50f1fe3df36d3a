#include "launcher/OutsideStarts.h"

#include <system_error>

#include "common/ProgramStart.h"
#include "common/RunningMenuRegister.h"
#include "common/UiHooks.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "settings/DesktopShortcut.h"

namespace sx::launcher {
namespace {

using plat::StartMode;

constexpr const char16_t* kOutsideCall = u"外部メニューコール";
constexpr const char16_t* kMenuCall = u"Shelvixメニューコール";

constexpr OutsideStart kStarts[] = {
    {u"sx41message", u"13 f", StartMode::NoWait, false, false, true, u"117", kOutsideCall},
    {u"sx41dialy", u"12 0", StartMode::Wait, true, true, true, u"118", kOutsideCall},
    {u"sx41category", u"0", StartMode::Overlay, true, false, true, u"119", kOutsideCall},
    {u"sx41menuindex", u"5 ka", StartMode::Overlay, true, true, true, u"120", kOutsideCall},
    {u"sx41helpcenter", u"4 ka", StartMode::Overlay, true, true, true, u"121", kOutsideCall},
    {u"sx41notice", u"66", StartMode::NoWait, false, false, false, u"129", kMenuCall},
    {u"sx41category", u"100", StartMode::Overlay, false, false, false, u"124", kOutsideCall},
};

void Run(const std::function<void()>& step)
{
    if (step)
        step();
}

} // namespace

const OutsideStart& OutsideStartOf(OutsideProgram which)
{
    return kStarts[static_cast<int>(which)];
}

int StartOutsideProgram(OutsideProgram which, const LauncherState& state, const MenuStartHooks& hooks)
{
    const OutsideStart& start = OutsideStartOf(which);
    if (start.toStartFolder && !state.startFolder.empty())
        plat::SetCurrentDir(state.startFolder);
    if (start.minimise)
        Run(hooks.minimise);
    if (start.unregister)
        RegisterRunningMenu(state.terminalNumber, kLauncherMenu, RegisterRemove, LauncherRegister());
    const int result = MenuCall(start.program, start.argument, start.mode,
                                CallLog{2, start.place, u"207", start.message}, plat::ProgramLookup::OwnFolderOnly);
    if (start.mode == StartMode::Overlay && result == plat::kStartFailed && start.unregister)
        RegisterRunningMenu(state.terminalNumber, kLauncherMenu, RegisterAdd, LauncherRegister());
    if (start.mode == StartMode::Wait || (start.mode == StartMode::Overlay && result == plat::kStartFailed))
        Run(hooks.restore);
    return result;
}

ShortcutResult MakeLauncherShortcut(const LauncherState& state, const std::filesystem::path& desktop)
{
    const std::filesystem::path folder = desktop.empty() ? DesktopFolder() : desktop;
    if (folder.empty())
        return ShortcutResult::Failed;
    std::error_code ec;
    if (std::filesystem::exists(folder / DesktopFileName(kShortcutName), ec)) {
        ShowMessage(kShortcutExists);
        return ShortcutResult::AlreadyThere;
    }
    DesktopShortcut shortcut;
    shortcut.name = kShortcutName;
    shortcut.comment = kShortcutName;
    shortcut.program = (std::filesystem::path(plat::ExecutableDir()) / "sx41start").string();
    shortcut.workingFolder = plat::ToUtf8(state.startFolder); // a folder of this machine, as read at start
    if (MakeDesktopShortcut(shortcut, nullptr, folder) != 0)
        return ShortcutResult::Failed;
    ShowMessage(kShortcutMade);
    return ShortcutResult::Made;
}

} // namespace sx::launcher
