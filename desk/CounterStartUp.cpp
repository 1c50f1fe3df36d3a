#include "desk/CounterStartUp.h"

#include "catalogue/CatalogueBase.h"
#include "common/BuildCheck.h"
#include "common/DailyLog.h"
#include "common/DeskTerminalSettings.h"
#include "common/LendingRules.h"
#include "common/LockFiles.h"
#include "common/ProgramStart.h"
#include "common/SchoolSettings.h"
#include "common/SystemSettings.h"
#include "common/TodayDates.h"
#include "common/UiHooks.h"
#include "lending/ClassDisplayMode.h"
#include "lending/DeskLending.h"
#include "lending/LoanCommit.h"
#include "platform/FileIO.h"
#include "platform/Process.h"

using namespace sx::lending;

namespace sx::desk {

MenuIdentity CounterIdentity()
{
    return MakeIdentity(kCounterProgram, 80, u"2019/06/27", u"簡単カウンター");
}

namespace {

// The settings program replaces the desk; a start that fails ends the desk all the same.
// The call is logged once the box is answered: a signal under the box ends
// the desk without the call, and then no call stands in the log.
void HandOverToSettings(UnicodeStringView place, UnicodeStringView program, UnicodeStringView message,
                        UnicodeStringView argument)
{
    UnregisterMenu();
    ShowMessageBox(message, Identity().title, plat::MB_OK);
    MenuCall(program, argument, plat::StartMode::Overlay, CallLog{0, UnicodeString(place), u"004"});
}

} // namespace

int ReadCounterCatalogueBase()
{
    plat::ForceDirectories(u"\\SHELVXDAT");
    int value = 999;
    std::string bytes;
    const int err = plat::ReadAt(kCatalogueBasePath, 0, kCatalogueBaseBytes, bytes);
    if (err == 0) {
        // Only a record that holds the field gives its value.
        if (bytes.size() >= 12) {
            CatalogueBase base;
            DecodeCatalogueBase(bytes, base);
            value = base.highestFileNumber;
        }
    } else if (err == ENOENT) {
        // Another PC may create it meanwhile: never replace one that exists.
        plat::CreateExclusive(kCatalogueBasePath, std::string(kCatalogueBaseBytes, '\0'));
    }
    return value;
}

CounterStartResult CounterStartUp(MenuLogin& login, const CounterStartUpSteps& steps)
{
    CounterStartResult result;
    const StartParams params = ReadStartParams();
    if (!CheckMenuArgument(params)) {
        result.outcome = CounterStartOutcome::Refused;
        return result;
    }
    CommonStartUp(params);

    int code = ReadSchoolEnv(SchoolEnvOptions::Desk());
    if (code == kSettingsUnreadable) {
        EndStartUnreadable(u"103", u"901", u"学校設定ファイル読込エラー", code);
        result.outcome = CounterStartOutcome::Unreadable;
        return result;
    }
    if (code < 0) {
        WriteLogLine(6, u"103", u"605", u"学校設定ファイル不在エラー", plat::IntToStr(code));
        HandOverToSettings(u"104", u"sx41school", kSchoolFileMissing, u"14 4");
        result.outcome = CounterStartOutcome::HandedOver;
        return result;
    }

    SetTodayDates(SchoolEnv().grades);
    PrepareDeskLending();
    if (code = ReadClassList(ClassListOptions::Desk()); code == kSettingsUnreadable) {
        EndStartUnreadable(u"103", u"901", u"クラス名ファイル読込エラー", code);
        result.outcome = CounterStartOutcome::Unreadable;
        return result;
    }
    ReadClassDisplayMode();

    code = ReadSystemEnv(SystemEnvOptions::Desk());
    if (code == kSettingsUnreadable) {
        EndStartUnreadable(u"105", u"902", u"システム設定ファイル読込エラー", code);
        result.outcome = CounterStartOutcome::Unreadable;
        return result;
    }
    if (code < 0) {
        WriteLogLine(6, u"105", u"605", u"システム設定ファイル不在エラー", plat::IntToStr(code));
        HandOverToSettings(u"106", u"sx41system", kSystemFileMissing, u"15 4");
        result.outcome = CounterStartOutcome::HandedOver;
        return result;
    }

    if (OfferNewerBuildAtStart(SystemEnv()) == BuildOffer::Accepted) {
        result.outcome = CounterStartOutcome::Updating;
        return result;
    }

    result.catalogueBase = ReadCounterCatalogueBase();
    // This terminal's lending locks still standing are a stopped desk's own
    // leftovers, which would let no other PC in until this one takes them again.
    result.releasedLocks = ReleaseOwnLendingLeftovers();

    // The desk lends by these rules: read or missing (their defaults), never unknown.
    if (code = ReadLendingRules(LendingRulesOptions::Desk()); code == kSettingsUnreadable) {
        EndStartUnreadable(u"122", u"623", u"貸出環境設定ファイル読込エラー", code);
        result.outcome = CounterStartOutcome::Unreadable;
        return result;
    }
    if (code = ReadCounterTerminalEnv(); code == kSettingsUnreadable) {
        EndStartUnreadable(u"123", u"624", u"貸出端末設定ファイル読込エラー", code);
        result.outcome = CounterStartOutcome::Unreadable;
        return result;
    }

    if (steps.readShopList) {
        code = steps.readShopList();
        if (code < 0)
            WriteLogLine(7, u"109", u"705", u"個別館設定データ不在エラー", u"書店/" + plat::IntToStr(code));
    }
    if (steps.loadAffiliations)
        steps.loadAffiliations();
    if (steps.loadNameVariants)
        steps.loadNameVariants();

    login.ReadAtStart();
    return result;
}

void CounterClose(CounterDesk& desk)
{
    desk.RecordPendingAtClose();
    CommonClose();
}

CounterStatusTexts CounterStatus()
{
    CounterStatusTexts t;
    const LendingRules& rules = LendingRulesEnv();
    t.opac = rules.autoRegistration > 0 ? u"OPAC自動登録=OK" : u"OPAC自動登録=NO";
    t.unregistered = rules.unregisteredLent ? u"未登録貸出=OK" : u"未登録貸出=NO";
    t.web = SystemEnv().webCommunicationOff ? u"◇" : u"◆";
    switch (Locking().mode) {
    case 1: t.lock = u"排他無効"; break;
    case 2: t.lock = u"自動排他"; break;
    case 3: t.lock = u"排他有効"; break;
    default: t.lockVisible = false; break;
    }
    return t;
}

bool ClassUpdateNoticeDue()
{
    return ClassListEnv().present && LendingRulesEnv().classNames && !plat::FileExists(kClassUpdateMarkerPath);
}

} // namespace sx::desk
