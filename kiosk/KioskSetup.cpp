/*
 * Makes the desktop shortcut that starts the kiosk, finds which pupil year folders exist, and
 * opens the manual from the local disk or the web. The three functions share no state and can be
 * called in any order. The first two tell the user about a failure themselves, so their callers
 * need the result just to decide what to do next.
 */
#include "kiosk/KioskSetup.h"

#include <cerrno>
#include <unistd.h>

#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/MakerSite.h"
#include "common/UiHooks.h"
#include "platform/FileIO.h"
#include "platform/Process.h"
#include "settings/DesktopShortcut.h"
#include "users/UserFiles.h"

namespace sx::kiosk {

ShortcutOutcome MakeKioskShortcut(bool junior, const std::string& programDir, const std::filesystem::path& desktop)
{
    ShortcutOutcome outcome;
    const std::filesystem::path program = std::filesystem::path(programDir) / "sx41info";
    std::error_code ec;
    // The error_code overload keeps a failed file query from throwing. A file that is there but
    // may not be executed by this user also ends here, with the same ENOENT result as a missing
    // one.
    if (programDir.empty() || !std::filesystem::is_regular_file(program, ec) || ::access(program.c_str(), X_OK) != 0) {
        outcome.result = ENOENT;
        outcome.programMissing = true;
        ShowMessage(kShortcutNoProgram);
        return outcome;
    }
    WriteLogLine(2, u"401", u"231", u"起動ショートカット作成", u"開始");
    DesktopShortcut shortcut;
    shortcut.name = junior ? kJuniorShortcutName : kNormalShortcutName;
    shortcut.comment = shortcut.name;
    shortcut.program = program.string();
    shortcut.argument = junior ? u"43 j" : u"43";
    shortcut.workingFolder = programDir;
    outcome.result = MakeDesktopShortcut(shortcut, &outcome.path, desktop);
    if (outcome.result == 0) {
        ShowMessage(kShortcutMade);
        WriteLogLine(2, u"402", u"232", u"起動ショートカット作成終了", plat::FromUtf8(outcome.path.string()));
    } else {
        ShowMessage(kShortcutFailed);
        WriteLogLine(8, u"403", u"811", u"起動ショートカット作成失敗", plat::IntToStr(outcome.result));
    }
    return outcome;
}

std::vector<UnicodeString> ListPupilYearFolders()
{
    plat::CreateDir(u"\\SHELVXGYO");
    plat::CreateDir(sx::users::kUserRoot);
    std::vector<UnicodeString> names;
    // A look the share did not give is told, and the list shows none rather
    // than some of the years.
    int failed = 0;
    UnicodeString failedPath;
    // EISDIR is the hit here: the look reports a folder that way, while 0 means a plain file that
    // happens to bear the name. After the first real failure the remaining calls return at once,
    // so the box names that path.
    const auto add = [&](const UnicodeString& name) {
        if (failed != 0)
            return;
        const UnicodeString path = UnicodeString(sx::users::kUserRoot) + u"\\" + name;
        const int err = plat::LookAtFile(path);
        if (err == EISDIR)
            names.push_back(name);
        else if (err != ENOENT && err != 0 && err != plat::kErrNotRegular) {
            failed = err;
            failedPath = path;
        }
    };
    // Two-digit years are zero-padded, so 7 is looked up as S07. Counting upwards leaves the list
    // in order without a sort, S99 ahead of S2001.
    for (int n = 0; n <= 99; ++n)
        add(u"S" + plat::IntToStrZ(n, 2));
    for (int y = 2001; y <= 2049; ++y)
        add(u"S" + plat::IntToStr(y));
    if (failed != 0) {
        ShowFileError(failedPath, failed, false);
        return {};
    }
    return names;
}

void OpenKioskManual(bool localManual)
{
    if (localManual)
        plat::OpenDocument(u"\\SX41\\マニュアル\\ShelvixV41・インフォメーション.pdf");
    else
        plat::OpenUrl(MakerManualAddress(u"sx41info.pdf"));
}

} // namespace sx::kiosk
