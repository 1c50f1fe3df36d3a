#include "common/PrintHandOver.h"

#include "common/MakerSite.h"
#include "common/ProgramStart.h"
#include "common/TerminalSettings.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/StringList.h"

namespace sx {

namespace {

void SetStartFolder()
{
    const UnicodeString& start = CurrentStart().dataRoot;
    if (!start.empty())
        plat::SetCurrentDir(start);
}

} // namespace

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
    return plat::FileExists(path) ? 0 : -1;
}

int WritePrintDataFile(UnicodeStringView path, const std::vector<UnicodeString>& lines)
{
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

UnicodeString PrintMacroDownloadAddress(UnicodeStringView downloadName)
{
    return UnicodeString(kMakerSite) + u"UpdateMenu/" + UnicodeString(downloadName) + TemplateExtension(TerminalEnv());
}

bool OpenPrintMacroDownload(UnicodeStringView downloadName)
{
    return plat::OpenUrl(PrintMacroDownloadAddress(downloadName));
}

} // namespace sx
