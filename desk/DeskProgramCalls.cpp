/*
 * Starts the desk's companion programs from a fixed table and makes the dated data backup.
 * CallDeskProgram looks the command up, lets the menu login decide, and only then starts the
 * program with its log line. RunDataBackup takes the folder out of the path chosen in the dialog
 * and copies both data trees beneath it.
 */
#include "desk/DeskProgramCalls.h"

#include <array>

#include "common/DailyLog.h"
#include "common/DeskTerminalSettings.h"
#include "common/LendingRules.h"
#include "common/PrintHandOver.h"
#include "common/TerminalSettings.h"
#include "common/TodayDates.h"
#include "common/UiHooks.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"

namespace sx::desk {
namespace {

using plat::StartMode;

constexpr const char16_t* kPrintMacroName = u"sx4fpkasidasi";

// In each row the number that opens the argument equals loginMenu, so change the two together. The
// last row is the one that waits, and CallDeskProgram relies on that when it reads the settings
// again.
const std::array<DeskProgramCall, 5> kCalls{{
    {u"N33", u"sx41skensaku.exe", u"23 kc", StartMode::NoWait, 23, {0, u"132", u"207"}},
    {u"N17", u"sx41ktien.exe", u"52 co", StartMode::NoWait, 52, {0, u"114", u"207"}},
    {u"N18", u"sx41kuser.exe", u"51 co", StartMode::NoWait, 51, {0, u"115", u"207"}},
    {u"N20", u"sx41barcode.exe", u"47 co", StartMode::NoWait, 47, {0, u"116", u"207"}},
    {u"Bcallkasienv", u"sx41kasienv.exe", u"58 co", StartMode::Wait, 58, {2, u"119", u"201"}},
}};

} // namespace

std::span<const DeskProgramCall> DeskProgramCalls()
{
    return kCalls;
}

const DeskProgramCall* FindDeskProgramCall(UnicodeStringView command)
{
    for (const DeskProgramCall& call : kCalls)
        if (command == call.command)
            return &call;
    return nullptr;
}

CallOutcome CallDeskProgram(UnicodeStringView command, MenuLogin& login)
{
    const DeskProgramCall* call = FindDeskProgramCall(command);
    if (!call)
        return CallOutcome::UnknownCommand;
    // A true answer means the start may not go ahead now. The panel's visibility then separates a
    // login being asked for from a refusal.
    if (login.RequestLogin(call->loginMenu))
        return login.Panel().visible ? CallOutcome::LoginAsked : CallOutcome::Refused;
    MenuCall(call->program, call->argument, call->mode, call->log);
    // Works only because this row is started with Wait: the settings program has ended by now, so
    // its changes are picked up. With NoWait the old values would be read.
    if (call->loginMenu == 58) {
        ReadLendingRules();
        ReadCounterTerminalEnv();
    }
    return CallOutcome::Started;
}

UnicodeString PrintMacroAddress()
{
    return PrintMacroDownloadAddress(kPrintMacroName);
}

void OpenPrintMacroPage()
{
    OpenPrintMacroDownload(kPrintMacroName);
}

UnicodeString BackupFolderOf(UnicodeStringView chosenPath)
{
    // Cuts at the last separator of either kind: "/media/usb/SX41BackUp" gives "/media/usb". A
    // bare file name has no folder and gives an empty text, for which RunDataBackup copies
    // nothing.
    const std::size_t at = chosenPath.find_last_of(u"\\/");
    if (at == UnicodeStringView::npos)
        return {};
    return UnicodeString(chosenPath.substr(0, at));
}

void RunDataBackup(UnicodeStringView chosenPath)
{
    // The dialog may have moved the current folder; the data folders are
    // found from the one the desk started in.
    if (!CurrentStart().dataRoot.empty())
        plat::SetCurrentDir(CurrentStart().dataRoot);
    const UnicodeString folder = BackupFolderOf(chosenPath);
    // Read once so that both target folders carry the same day. A second backup on that day into
    // the same place meets the same folder names and copies only what is missing or older there.
    const UnicodeString date = plat::IntToStr(Today().today);
    plat::CopyTreeOptions options;
    options.onlyMissingOrOlder = true;
    options.skipEmptyFolders = true;
    options.carryOnPastErrors = true;
    // The dialog answers with the Linux path the operator picked, where a
    // backslash is part of a name; a system path takes its own separator.
    const UnicodeString separator = plat::StartsWith(folder, u"/") ? u"/" : u"\\";
    if (!folder.empty()) {
        plat::CopyTree(u"\\SHELVXDAT", folder + separator + u"SHELVXDBK_" + date, options);
        plat::CopyTree(u"\\SHELVXGYO", folder + separator + u"SHELVXGBK_" + date, options);
    }
    WriteLogLine(2, u"118", u"216", u"V4.1データイメージバックアップ実行", u"完了");
    ShowMessage(kBackupDoneMessage);
}

} // namespace sx::desk
