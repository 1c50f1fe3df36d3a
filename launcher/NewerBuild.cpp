#include "launcher/NewerBuild.h"

#include <cerrno>

#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/MakerSite.h"
#include "common/MenuLists.h"
#include "common/ProgramStart.h"
#include "common/SystemSettings.h"
#include "common/UiHooks.h"
#include "platform/FileIO.h"
#include "platform/Process.h"

namespace sx::launcher {
namespace {

UpdateLog LauncherUpdateLog(const char16_t* place)
{
    return {place, u"215", 1, u"アップデート実行"};
}

} // namespace

int CheckNewerMenuBuild(const MenuList& menus, const LauncherState& state)
{
    if (state.readOnlyDrive == 1)
        return -1;
    SetNewerBuildFlag(false);
    if (const int err = plat::LookAtFile(kMenuBuildListPath); err == ENOENT) {
        return -2;
    } else if (err != 0) {
        // There but not to be looked at: no check, and no offer made on it.
        ShowFileError(kMenuBuildListPath, err, false);
        return kBuildListUnreadable;
    }
    SetNewerBuildFlag(menus.launcherBuild > kLauncherBuild);
    return 0;
}

bool OfferNewerMenuBuild()
{
    if (!NewerBuildListed())
        return false;
    if (ShowMessageBox(kNotNewestQuestion, kUpdateCaption, plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
        return false;
    OpenDownloadPage(LauncherUpdateLog(u"110"));
    return true;
}

bool DownloadNewestLauncher()
{
    return DownloadNewestBuild(LauncherUpdateLog(u"125"));
}

UnicodeString BatchFixAddress()
{
    // Not MakerDownloadAddress: the package's name ends ".EXE" as it lies on the site.
    return UnicodeString(kMakerSite) + u"UpdateMenu/sx41packall.EXE";
}

void DownloadBatchFix()
{
    // A program asked to end opens nothing (plat::StartsRefused): then no
    // dialog is promised and no download is noted.
    if (!plat::StartsRefused()) {
        ShowMessage(kBatchFixMessage);
        if (!plat::StartsRefused()) {
            WriteLogLine(2, u"128", u"217", u"一括修正ファイルダウンロード実行", u"－");
            plat::OpenUrl(BatchFixAddress());
        }
    }
    // The application ends without its close: its register line must not outlive it.
    UnregisterMenu(LauncherRegister());
}

UnicodeString SupportAddress()
{
    return kMakerSite;
}

void OpenLauncherManual(const LauncherState& state)
{
    SystemSettings settings;
    settings.localManual = state.localManual;
    OpenManual(ManualNames::Launcher(), settings);
}

} // namespace sx::launcher
