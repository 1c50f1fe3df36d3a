/*
 * Fills the kiosk's KioskSettings from the suite's settings files, build list and read-only
 * marker, and works out the run mode and identity. Each settings reader first loads its lines or
 * returns a negative code, so a failed read leaves its part of the settings at the earlier values.
 * The system reader and the marker reader also write into the shared Locking() state, so they have
 * to run before a lock is meant to follow those settings.
 */
#include "kiosk/KioskReaders.h"

#include <cerrno>

#include "catalogue/HoldingsStatus.h"
#include "catalogue/RecordFiles.h"
#include "common/BuildCheck.h"
#include "common/LockFiles.h"
#include "common/SchoolSettings.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"
#include "settings/ReadOnlyMarker.h"

namespace sx::kiosk {

MenuIdentity KioskIdentity(RunMode mode)
{
    MenuIdentity identity = MakeIdentity(u"sx41info", kKioskBuild, u"2019/08/25", u"インフォメーション");
    identity.buildTag = u"BBLD1034,2019/08/25$";
    identity.menuNumberText = kKioskMenuText;
    // Only the number follows the mode: junior mode gets 50 here while the menu text stays "043".
    identity.menuNumber = MenuNumberOf(mode);
    return identity;
}

RunMode RunModeOf(UnicodeStringView modeWord)
{
    // The whole word must match exactly, so "J" or "99" runs as normal mode.
    if (modeWord == u"j")
        return RunMode::Junior;
    if (modeWord == u"9")
        return RunMode::Administrator;
    return RunMode::Normal;
}

int MenuNumberOf(RunMode mode)
{
    return mode == RunMode::Junior ? kJuniorMenu : kKioskMenu;
}

int ReadKioskTerminalEnv(KioskSettings& settings)
{
    const int result = ReadTerminalEnv(TerminalEnvOptions::Cataloguing());
    if (result < 0)
        return -1;
    settings.terminalNumber = TerminalEnv().terminalNumber;
    settings.touchAreas = TerminalEnv().TouchOn();
    return 0;
}

int ReadKioskSchoolEnv(KioskSettings& settings)
{
    SchoolSettings school;
    plat::TStringList lines;
    switch (LoadSettingsOrTell(kSchoolSettingsPath, lines)) {
    case SettingsLoad::Read: break;
    case SettingsLoad::Missing: return -1;
    case SettingsLoad::Unreadable: return kSettingsUnreadable;
    }
    ReadSchoolEnv(lines, school, SchoolEnvOptions::NumberAndName());
    // The shared school settings are replaced whole, so nothing from an earlier read survives in
    // them.
    SchoolEnv() = school;
    settings.schoolRead = true;
    settings.schoolNumberText = school.schoolNumberText;
    settings.schoolNumber = school.schoolNumber;
    settings.schoolNumber3 = ThreeDigitSchoolNumber(school.schoolNumber);
    settings.schoolName = school.schoolName;
    return 0;
}

int ReadKioskSystemEnv(KioskSettings& settings)
{
    plat::TStringList lines;
    switch (LoadSettingsOrTell(kSystemSettingsPath, lines)) {
    case SettingsLoad::Read: break;
    case SettingsLoad::Missing: return -2;
    case SettingsLoad::Unreadable: return kSettingsUnreadable;
    }
    ReadSystemEnv(lines, SystemEnv(), SystemEnvOptions::Kiosk());
    const SystemSettings& system = SystemEnv();
    // Lock mode and wait are kept twice: in Locking() for the lock routines and in the kiosk's own
    // settings.
    Locking().mode = system.lockMode;
    Locking().wait = system.lockWait;
    settings.lockMode = system.lockMode;
    settings.lockWait = system.lockWait;
    // A switch goes on with "1" and is never switched off by the file.
    settings.webOff = settings.webOff || system.webCommunicationOff;
    settings.buildCheckOff = settings.buildCheckOff || system.updateCheckOff;
    settings.localManual = settings.localManual || system.localManual;
    // Line 1 only decides whether the administrator switch asks for a login.
    SystemSettings scratch;
    // The same lines are read a second time for key 1 alone, into a scratch object, so that this
    // pass leaves the shared SystemEnv() as the first one filled it.
    SystemEnvOptions loginOnly = SystemEnvOptions::Kiosk();
    loginOnly.keys = Keys({1});
    settings.menuLogin = ReadSystemEnv(lines, scratch, loginOnly).menuLogin;
    return 0;
}

int CheckNewerMenuBuild(KioskSettings& settings)
{
    const int r = ReadBuildList(BuildListFormat::MenuBuildList(kMenuBuildListPath, kKioskMenuText), 43, kKioskBuild,
                                settings.newerBuild);
    // A list there but not read has been told by the reader; only a list the
    // share says is not there is "no list".
    if (r == kBuildListUnreadable)
        return kSettingsUnreadable;
    return r;
}

void ReadKioskReadOnlyMarker(KioskSettings& settings)
{
    settings.readOnly = ReadReadOnlyMarker(settings.readOnly);
    // Nothing on a write-protected drive can be locked, nor needs to be.
    Locking().readOnlyDrive = settings.readOnly == 1;
}

void UseKioskLocking()
{
    // Only these two switches change; mode, wait and the read-only flag stay, so this may run
    // before or after the readers.
    Locking().showWaitMark = false;
    Locking().logTimeOut = false;
}

int ReadHoldingsRecord(int n)
{
    // A number out of range is answered like a missing file, before any record is looked for.
    if (!IsAccessionNumber(n))
        return 0;
    HoldingsRecord record;
    return ReadHoldingsStatus(n, record);
}

} // namespace sx::kiosk
