/*
 * Supplies the published-catalogue search with its identity, version text and manual address,
 * reads its start argument as a number and puts a shortcut to the suite's start program on the
 * desktop.
 */
#include "search/PublishedSearchStart.h"

#include <system_error>
#include <unistd.h>

#include "common/MakerSite.h"
#include "settings/DesktopShortcut.h"

namespace sx::search {

MenuIdentity PublishedSearchIdentity()
{
    return MakeIdentity(u"sx4koukai", 14, u"2017/07/30", u"WEB図書検索ページ");
}

UnicodeString PublishedSearchVersionText()
{
    return UnicodeString(u"Bld.014 2017.07.30\n") + kProductName + u" SX41koukai.exe\n" + kMakerNotice;
}

UnicodeString PublishedSearchManualAddress()
{
    return UnicodeString(kMakerSite) + u"manual41/sx4koukai.pdf";
}

int PublishedSearchStartArgument(UnicodeStringView firstArgument)
{
    return plat::LeadingInt(firstArgument);
}

int CreateLauncherShortcut(int startArgument, const std::string& programDir, const std::string& workingFolder,
                           const std::filesystem::path& desktop)
{
    if (startArgument > 0)
        return -1;
    const std::filesystem::path folder = desktop.empty() ? DesktopFolder() : desktop;
    if (folder.empty())
        return -1;
    // With an error code these file tests do not throw; a test that fails counts as "not there".
    std::error_code ec;
    if (std::filesystem::exists(folder / DesktopFileName(kLauncherShortcutName), ec))
        return -1;
    const std::filesystem::path target = std::filesystem::path(programDir) / "sx41start";
    // An empty `programDir` would make `target` a relative path, looked up in the current folder.
    // A file without execute permission is refused like a missing one.
    if (programDir.empty() || !std::filesystem::is_regular_file(target, ec) || ::access(target.c_str(), X_OK) != 0)
        return -1;
    DesktopShortcut shortcut;
    shortcut.name = kLauncherShortcutName;
    shortcut.program = target.string();
    shortcut.workingFolder = workingFolder;
    shortcut.comment = u"ShelvixV41起動";
    return MakeDesktopShortcut(shortcut, nullptr, folder);
}

} // namespace sx::search
