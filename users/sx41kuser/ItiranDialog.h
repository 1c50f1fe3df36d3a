#pragma once
// The registered-user list: the users of the folder chosen in the main
// window as a numbered table, reordered by number, class or name, written to
// a CSV or handed to the office program for printing.
#include <functional>
#include <vector>
#include "DialogPlacement.h"
#include "platform/UnicodeString.h"
#include "vcl/Forms.h"

namespace vcl {
class TBitBtn;
class TButton;
class TCheckBox;
class TComboBox;
class TImage;
class TLabel;
class TPanel;
class TResizeKit;
class TSaveDialog;
class TStringGrid;
struct TGestureEventInfo;
} // namespace vcl

class TMainForm;

class TItiranDialog : public vcl::TForm {
public:
    explicit TItiranDialog(vcl::TComponent* owner);
    ~TItiranDialog() override;

    // What the dialog takes from the main window; ConnectUserList fills it.
    struct Host {
        std::function<std::vector<UnicodeString>()> shownRows; // the shown user list
        std::function<UnicodeString()> entryYearText;          // the entry-year box
        std::function<void()> resetEditor;
        // Loads row `position` of the shown list into the editor: 0, else it failed.
        std::function<int(int position)> openRow;
        vcl::TSaveDialog* saveDialog = nullptr; // unset: the dialog's own
    };
    void SetHost(Host host) { m_host = std::move(host); }

    vcl::TLabel* Ltitle = nullptr;
    vcl::TLabel* Lexp1 = nullptr;
    vcl::TLabel* Lexp2 = nullptr;
    vcl::TLabel* LidS = nullptr;
    vcl::TLabel* Lgcn = nullptr;
    vcl::TLabel* LnmS = nullptr;
    vcl::TStringGrid* SGsdata = nullptr;
    vcl::TLabel* Ltop = nullptr;
    vcl::TLabel* Lup = nullptr;
    vcl::TLabel* Ldown = nullptr;
    vcl::TLabel* Lbtm = nullptr;

    vcl::TPanel* Psyokuin = nullptr;
    vcl::TLabel* LidT = nullptr;
    vcl::TLabel* Lsyo = nullptr;
    vcl::TLabel* LnmT = nullptr;
    vcl::TStringGrid* SGtdata = nullptr;
    vcl::TLabel* Ltop2 = nullptr;
    vcl::TLabel* Lup2 = nullptr;
    vcl::TLabel* Ldown2 = nullptr;
    vcl::TLabel* Lbtm2 = nullptr;

    vcl::TLabel* Ltourokutitle = nullptr;
    vcl::TLabel* Ltourokunum = nullptr;
    vcl::TPanel* Pclassname = nullptr;
    vcl::TLabel* Lclassname = nullptr;
    vcl::TComboBox* CBclassname = nullptr;
    vcl::TLabel* Lseimei = nullptr;
    vcl::TComboBox* CBseimei = nullptr;
    vcl::TButton* Bfile = nullptr;
    vcl::TButton* Bprint = nullptr;
    vcl::TCheckBox* CBbar = nullptr;
    vcl::TCheckBox* CBpre = nullptr;
    vcl::TLabel* Lmacrodown = nullptr;
    vcl::TBitBtn* BBclose = nullptr;
    vcl::TImage* Image1 = nullptr;
    vcl::TSaveDialog* SDfile = nullptr;
    vcl::TResizeKit* ResizeKit1 = nullptr;

    // Opens the dialog on the shown list of a folder of this kind (1 pupils,
    // 2 staff). The menu command titles staff by the entry-year box too and
    // leaves the class-output panel as it was.
    void OpenList(int folderKind, bool byMenu = false);
    // Rebuilds the rows from the shown list; their number.
    int BuildListDialogRows(int kind);
    void FillListDialogGrid(int kind, int key, int classChoice, int nameChoice);

    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
    void FormGesture(vcl::TObject* sender, const vcl::TGestureEventInfo& info, bool& handled);
    void ResizeKit1ExitResize(vcl::TObject* sender, double x, double y);
    void SortClick(int kind, int key);
    void CBclassnameChange(vcl::TObject* sender);
    void SGsdataClick(vcl::TObject* sender);
    void SGtdataClick(vcl::TObject* sender);
    void Page(vcl::TStringGrid* grid, int step);
    void BfileClick(vcl::TObject* sender);
    void BprintClick(vcl::TObject* sender);
    void LmacrodownClick(vcl::TObject* sender);

private:
    friend void ConnectUserList(TMainForm& main, TItiranDialog& dialog);
    void BuildPupilSide();
    void BuildStaffPanel();
    void BuildOutputSide();
    int ShownKind() const;
    void OpenClicked(vcl::TStringGrid* grid);
    void ClearGrid(vcl::TStringGrid* grid);

    Host m_host;
    TMainForm* m_main = nullptr;       // the main window whose list commands open this dialog
    std::vector<UnicodeString> m_rows; // the dialog's rows of the last opening
    TDialogPlacement m_placement;
    std::vector<int> m_pupilWidths, m_staffWidths; // the first 15 at creation
    int m_createdWidth = 0, m_createdHeight = 0;
};

// The program's instance, as the forms reach each other.
extern TItiranDialog* ItiranDialog;

// Sets the main window's list commands to open the dialog, and the dialog's
// host to the main window.
void ConnectUserList(TMainForm& main, TItiranDialog& dialog);
