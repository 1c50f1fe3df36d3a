#pragma once
// The print hand-over every printing program follows: the program writes a
// plain data file into the PC's hand-over folder, then opens a workbook whose
// macro reads that file, lays the list out and prints it. Nothing is passed
// on the command line; the data file is the only channel.
#include <vector>
#include "platform/UnicodeString.h"

namespace sx {

inline constexpr const char16_t* kPrintHandOverFolder = u"C:\\SX4FPTMP";

// One member of the hand-over: its data name, workbook name and the file name
// of its download link (empty when it has none).
struct PrintHandOverMember {
    const char16_t* dataName;
    const char16_t* workbookName;
    const char16_t* downloadName;
};
inline constexpr PrintHandOverMember kUserListPrint{u"sx4fpkuserdata", u"SX4fpkuser", u"sx4fpkuser"};
inline constexpr PrintHandOverMember kLendingStatisticsPrint{u"sx4ktoukeidata", u"SX4fpktoukei", u"sx4fpktoukei"};
inline constexpr PrintHandOverMember kOverdueListPrint{u"sx4fptiendata", u"SX4fptien", u"sx4fptien"};
inline constexpr PrintHandOverMember kDunningNoticePrint{u"sx4fptokudata", u"SX4fptoku", u""};

// "C:\SX4FPTMP\" + data name + ".$$$".
UnicodeString PrintDataPath(UnicodeStringView dataName);

// Deletes the file at `path`, then writes `lines` as CP932 with CR LF after
// every line (no mark). 0 when the file exists afterwards, else -1. Lists
// written for the user (a CSV beside the print) follow the same rule.
int WriteShiftJisLines(UnicodeStringView path, const std::vector<UnicodeString>& lines);

// WriteShiftJisLines into the hand-over folder, made when missing.
int WritePrintDataFile(UnicodeStringView path, const std::vector<UnicodeString>& lines);

// The workbook's file name for this PC's office program: name + ".ods" for
// LibreOffice, else ".xls" (the terminal settings as read at start).
UnicodeString PrintWorkbookFile(UnicodeStringView workbookName);

// Sets the current folder back to the start folder and opens the workbook
// found there with the office program. The result is the opener's.
bool OpenPrintWorkbook(UnicodeStringView workbookName);
// The print workbooks are not part of the system: a school gets them apart.
// What a failed open tells the user: the workbook missing (and the folder
// looked in) or not opened, and, when the window has one, that its CSV output
// (`csvAction` as its button or menu item reads) gives the same list.
UnicodeString PrintWorkbookFailedMessage(UnicodeStringView workbookName, UnicodeStringView csvAction);
// OpenPrintWorkbook, and the message above when it fails.
bool OpenPrintWorkbookOrTell(UnicodeStringView workbookName, UnicodeStringView csvAction);
// The print action once its data file is written: a workbook missing from the
// start folder gets only the message above; one that is there gets the
// run-the-macro message, then OpenPrintWorkbookOrTell. True when it opened.
bool HandOverToPrintWorkbook(UnicodeStringView workbookName, UnicodeStringView csvAction);

// The secure address of a member's workbook on the maker's update site:
// "UpdateMenu/" + download name + ".ods" or ".xls".
UnicodeString PrintMacroDownloadAddress(UnicodeStringView downloadName);
// Hands that address to the web browser.
bool OpenPrintMacroDownload(UnicodeStringView downloadName);

// The messages of the print action.
inline constexpr const char16_t* kPrintRunMacroMessage = u"Excel/LibreOfficeが開いたら、マクロを実行して下さい。\n"
                                                         u"印刷マクロが実行できない場合は、Excel/LibreOfficeの\n"
                                                         u"設定を変更しなければならない場合があります。";
// Followed by the writer's result in decimal.
inline constexpr const char16_t* kPrintDataFailedMessage = u"仮ﾌｧｲﾙを作成できませんでした！ ercode=";

} // namespace sx
