#include "maintenance/InitStartUp.h"

#include <algorithm>

#include "catalogue/NewArrivals.h"
#include "common/DailyLog.h"
#include "common/GlobalState.h"
#include "common/LockFiles.h"
#include "common/ProgramStart.h"
#include "common/RunningMenuRegister.h"
#include "common/SchoolSettings.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "common/TodayDates.h"
#include "common/UiHooks.h"
#include "platform/Clock.h"
#include "platform/FileIO.h"
#include "platform/RemovalCheck.h"
#include "platform/Process.h"
#include "users/RegisterStartUp.h"

namespace sx {
namespace {

UnicodeString TwoDigits(int value)
{
    return plat::IntToStrZ(value, 2);
}

constexpr const char16_t* kOverlayQuestion = u"初期化メニューを終了して、｛";
constexpr const char16_t* kOverlayQuestionEnd = u"｝メニューを呼び出します。\nよろしいか?";

const std::array<HandOver, kHandOvers> kHandOverTable{{
    {u"sx41ztksyuukei", u"56", true, u"蔵書統計データは、「再集計」のみ実行できます。\n実行しますか?",
     u"蔵書統計再集計の確認", u"111", u""},
    {u"sx41zhaiki", u"26", false, u"蔵書廃棄", u"蔵書廃棄メニュー呼び出しの確認", u"112", u"113"},
    {u"sx41hat", u"37", false, u"発注帳簿", u"発注帳簿メニュー呼び出しの確認", u"114", u"115"},
    {u"sx41yosan", u"36", false, u"予算管理", u"予算管理メニュー呼び出しの確認", u"116", u"117"},
    {u"sx41user", u"33", false, u"利用者管理", u"利用者管理メニュー呼び出しの確認", u"118", u"119"},
    {u"sx41datamente", u"57", false, u"データメンテナンス", u"データメンテナンスメニュー呼び出しの確認", u"120", u"121"},
    {u"sx41kset", u"17", false, u"環境設定", u"環境設定メニュー呼び出しの確認", u"122", u"123"},
    {u"sx41mkindex", u"28", false, u"インデックス", u"インデックスメニュー呼び出しの確認", u"124", u"125"},
}};

UnicodeString QuestionOf(const HandOver& h)
{
    // The overlay questions differ only in the menu they name.
    return h.wait ? UnicodeString(h.question) : UnicodeString(kOverlayQuestion) + h.question + kOverlayQuestionEnd;
}

} // namespace

MenuIdentity InitIdentity()
{
    return MakeIdentity(kInitProgramFile, 20, u"2019/07/19", kInitTitle);
}

InitSettings& InitEnv()
{
    static InitSettings settings;
    static InitSettings& registered = RegisteredGlobal(settings);
    return registered;
}

void SetInitDates()
{
    // The school settings come later: the years kept do not matter here.
    const TodayValues& today = SetTodayDates(3);
    InitSettings& env = InitEnv();
    env.schoolYear = today.schoolYear;
    env.schoolYearText = today.schoolYearText;
    env.todayText = plat::IntToStr(today.year) + TwoDigits(today.month) + TwoDigits(today.day);
    env.slashDateText = plat::IntToStr(today.year) + u"/" + TwoDigits(today.month) + u"/" + TwoDigits(today.day);
}

int ReadInitTerminalEnv()
{
    const int result = ReadTerminalEnv(TerminalEnvOptions{Keys({1, 4, 9}), 0, false});
    InitEnv().terminalNumber = result < 0 ? 0 : TerminalEnv().terminalNumber;
    return result < 0 ? -1 : 0;
}

int ReadInitSystemEnv()
{
    SystemEnvOptions options;
    options.keys = Keys({3, 7, 9, 10});
    options.digits = SystemEnvOptions::Digits::None;
    options.showMessages = false;
    options.missingFileResult = -2;
    const int result = ReadSystemEnv(options);
    InitSettings& env = InitEnv();
    if (result == -2 || result == kSettingsUnreadable)
        return result;
    const SystemSettings& system = SystemEnv();
    env.lockMode = std::max(0, system.lockMode);
    env.lockWait = system.lockWait < 1 ? 5 : std::min(30, system.lockWait);
    env.webOff = system.webCommunicationOff;
    env.updateOff = system.updateCheckOff;
    env.localManual = system.localManual;
    return 0;
}

int ReadInitSchoolEnv()
{
    SchoolEnvOptions options;
    options.keys = Keys({1, 2, 3, 4, 5});
    InitSettings& env = InitEnv();
    env.grades.clear();
    if (const int result = ReadSchoolEnv(options); result < 0)
        return result;
    const SchoolSettings& school = SchoolEnv();
    env.schoolNumber = school.schoolNumberText;
    env.schoolName = school.schoolName;
    env.yearsKept = SchoolYearsKept(school.grades);
    for (int i = 0; i < env.yearsKept; ++i)
        env.grades.push_back({env.schoolYear - i, i + 1});
    return 0;
}

void MakeInitLocalFolders()
{
    users::MakeLocalFolders({u"C:\\SX41LENV", u"C:\\SX41LENV\\SXZ"});
}

bool InitStartUp()
{
    MakeInitLocalFolders();
    SetInitDates();
    StartUpOptions options;
    options.startDetailWithMode = false;
    options.startPlace = u"104";
    options.readTerminalSettings = [] { return ReadInitTerminalEnv(); };
    int system = 0, school = 0;
    options.afterTerminalSettings = [&system, &school] {
        // The register's lock is the only one this program takes: its wait
        // shows no mark and a time-out writes no line.
        Locking().logTimeOut = false;
        Locking().showWaitMark = false;
        if (system = ReadInitSystemEnv(); system < 0 && system != kSettingsUnreadable)
            WriteLogLine(6, u"102", u"605", u"システム設定ファイル不在エラー", plat::IntToStr(system));
        if (school = ReadInitSchoolEnv(); school < 0 && school != kSettingsUnreadable)
            WriteLogLine(6, u"103", u"605", u"学校設定ファイル不在エラー", plat::IntToStr(school));
    };
    CommonStartUp(ReadStartParams(), options);
    // What is cleared goes by the years kept and the lock mode: never by settings not known.
    if (system == kSettingsUnreadable) {
        EndStartUnreadable(u"102", u"902", u"システム設定ファイル読込エラー", system);
        return false;
    }
    if (school == kSettingsUnreadable) {
        EndStartUnreadable(u"103", u"901", u"学校設定ファイル読込エラー", school);
        return false;
    }
    return true;
}

int DeleteNewArrivals()
{
    if (ShowMessageBox(u"新着データファイルを削除します。\nよろしいか?", u"新着データファイル削除の確認",
                       plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
        return 2;
    const int err = plat::DeleteFileInDataRoot(kNewArrivalsPath);
    if (err != 0 && err != ENOENT) {
        // The removal check refuses a link on the way (ELOOP) or a place
        // outside the data tree (EXDEV): no file was touched.
        const UnicodeString reason = err == ELOOP || err == EXDEV
                                         ? UnicodeString(u"リンクを通る場所にあるため、削除しませんでした。"
                                                         u"フォルダーとファイルのリンクを確認して下さい。")
                                         : FileErrorReason(err);
        ShowMessageBox(u"新着データファイル \"" + UnicodeString(kNewArrivalsPath) + u"\" を削除できません。\n" + reason,
                       u"エラー", plat::MB_OK | plat::MB_ICONSTOP);
        return -1;
    }
    if (err == 0)
        WriteLogLine(1, u"110", u"113", u"新着ファイル削除実行", u"");
    ShowMessage(u"新着データファイルを削除しました。");
    return err == 0 ? 1 : 0;
}

const std::array<HandOver, kHandOvers>& HandOvers()
{
    return kHandOverTable;
}

HandOverResult RunHandOver(int index)
{
    if (index < 0 || index >= kHandOvers)
        return HandOverResult::Declined;
    const HandOver& h = kHandOverTable[static_cast<std::size_t>(index)];
    if (ShowMessageBox(QuestionOf(h), h.caption, plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
        return HandOverResult::Declined;
    const UnicodeString file = UnicodeString(h.program) + u".exe";
    if (h.wait) {
        const int result = MenuCall(h.program, h.argument, plat::StartMode::Wait, CallLog{2, h.endPlace, u"201"},
                                    plat::ProgramLookup::OwnFolderOnly);
        if (result == plat::kStartFailed) {
            WriteLogLine(6, h.endPlace, u"608", u"Shelvixメニューコール", file + u"/" + plat::IntToStr(result));
            return HandOverResult::Failed;
        }
        ShowMessage(u"再集計を実行しました。");
        return HandOverResult::Done;
    }
    UnregisterMenu();
    WriteLogLine(0, h.endPlace, u"003", u"メニュー終了", u"－");
    const int result = MenuCall(h.program, h.argument, plat::StartMode::Overlay, CallLog{0, h.callPlace, u"004"},
                                plat::ProgramLookup::OwnFolderOnly);
    if (result != plat::kStartFailed)
        return HandOverResult::Done;
    WriteLogLine(6, h.callPlace, u"608", u"Shelvixメニューコール", file + u"/" + plat::IntToStr(result));
    const int again = RegisterRunningMenu(TerminalEnv().terminalNumber, kInitMenuNumber, 1);
    CurrentStart().registered = again == 0;
    return HandOverResult::Failed;
}

void InitClose()
{
    UnregisterMenu();
    WriteLogLine(0, u"106", u"003", u"メニュー終了", u"－");
}

} // namespace sx
