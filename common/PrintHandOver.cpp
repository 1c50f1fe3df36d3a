/*
 * Passes print data to a spreadsheet workbook through a text file and tells the user when the
 * workbook cannot be used. A caller writes the data with WritePrintDataFile first and then calls
 * HandOverToPrintWorkbook, which looks for the workbook, shows the macro message and opens it.
 * Workbook names are relative, so both the search and the opening first return to the start
 * folder.
 */
#include "common/PrintHandOver.h"

#include <filesystem>

#include "common/MakerSite.h"
#include "common/ProgramStart.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/StringList.h"

namespace sx {

namespace {

// An empty data root leaves the current folder as it is.
void SetStartFolder()
{
    const UnicodeString& start = CurrentStart().dataRoot;
    if (!start.empty())
        plat::SetCurrentDir(start);
}

} // namespace

// For kUserListPrint this gives "C:\SX4FPTMP\sx4fpkuserdata.$$$".
UnicodeString PrintDataPath(UnicodeStringView dataName)
{
    return UnicodeString(kPrintHandOverFolder) + u"\\" + UnicodeString(dataName) + u".$$$";
}

int WriteShiftJisLines(UnicodeStringView path, const std::vector<UnicodeString>& lines)
{
    // A stale file of an earlier run must never be read as this one's, so it goes first.
    plat::DeleteFile(path);
    plat::TStringList list;
    for (const UnicodeString& line : lines)
        list.Add(line);
    if (list.SaveToFile(path, plat::TextEncoding::Cp932) != 0)
        return -1;
    // A save that reports success still counts as failed when no file is found at the path.
    return plat::FileExists(path) ? 0 : -1;
}

int WritePrintDataFile(UnicodeStringView path, const std::vector<UnicodeString>& lines)
{
    // The result is not looked at here; a folder that could not be made shows up as the writer's
    // -1.
    plat::ForceDirectories(plat::ExtractFilePath(path));
    return WriteShiftJisLines(path, lines);
}

UnicodeString PrintWorkbookFile(UnicodeStringView workbookName)
{
    return UnicodeString(workbookName) + TemplateExtension(TerminalEnv());
}

bool OpenPrintWorkbook(UnicodeStringView workbookName)
{
    SetStartFolder();
    return plat::OpenSpreadsheet(PrintWorkbookFile(workbookName));
}

namespace {

// The workbook's place in the start folder, and whether a file is there.
std::filesystem::path WorkbookPath(UnicodeStringView workbookName, bool& present)
{
    SetStartFolder();
    std::error_code ec;
    const std::filesystem::path path =
        std::filesystem::absolute(plat::ResolvePath(PrintWorkbookFile(workbookName)), ec);
    // A directory of that name, or an error while looking, counts as not present.
    present = !ec && std::filesystem::is_regular_file(path, ec);
    return path;
}

} // namespace

// Looks for the file anew, so the text fits the state at the time of the message rather than at
// the failed open.
UnicodeString PrintWorkbookFailedMessage(UnicodeStringView workbookName, UnicodeStringView csvAction)
{
    const UnicodeString file = PrintWorkbookFile(workbookName);
    bool present = false;
    const std::filesystem::path path = WorkbookPath(workbookName, present);
    UnicodeString text;
    if (present)
        text = u"印刷書式 " + file + u" を開けませんでした！\n場所：" + plat::FromUtf8(path.string()) +
               u"\nExcel/LibreOffice が使えるか確かめて下さい。";
    else
        text = u"印刷書式 " + file + u" が見つかりません！\n探した場所：" +
               plat::FromUtf8(path.parent_path().string()) +
               u"\n印刷書式はこのシステムに含まれていません。入手した印刷書式をこのフォルダーに置いて下さい。";
    if (!csvAction.empty())
        text += u"\n同じ一覧は「" + UnicodeString(csvAction) + u"」でCSVファイルに出力できます。";
    return text;
}

bool OpenPrintWorkbookOrTell(UnicodeStringView workbookName, UnicodeStringView csvAction)
{
    if (OpenPrintWorkbook(workbookName))
        return true;
    ShowMessage(PrintWorkbookFailedMessage(workbookName, csvAction));
    return false;
}

bool HandOverToPrintWorkbook(UnicodeStringView workbookName, UnicodeStringView csvAction)
{
    bool present = false;
    // Checked before the macro message, so the user is not told to run a macro in a workbook that
    // is not there. The open can still fail afterwards, and OpenPrintWorkbookOrTell reports that.
    WorkbookPath(workbookName, present);
    if (!present) {
        ShowMessage(PrintWorkbookFailedMessage(workbookName, csvAction));
        return false;
    }
    ShowMessage(kPrintRunMacroMessage);
    return OpenPrintWorkbookOrTell(workbookName, csvAction);
}

// The extension follows the terminal settings, as for the local workbook. The name must not be
// empty, so a member without a download, such as kDunningNoticePrint, has no address to ask for.
UnicodeString PrintMacroDownloadAddress(UnicodeStringView downloadName)
{
    return UnicodeString(kMakerSite) + u"UpdateMenu/" + UnicodeString(downloadName) + TemplateExtension(TerminalEnv());
}

bool OpenPrintMacroDownload(UnicodeStringView downloadName)
{
    return plat::OpenUrl(PrintMacroDownloadAddress(downloadName));
}

} // namespace sx
