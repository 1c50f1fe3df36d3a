/*
 * Holds the state that the window's events share. The controls are public, so a test can click
 * them and read their captions, while the data behind them is private and exposed through const
 * accessors. Timer ticks and selections change m_grid, m_selection and m_pending, and the update
 * button consumes the pending deletion and the marks.
 */
#pragma once
// The running-menu manager's window: the view of every terminal's running
// menus with its five-second refresh and spinner, the selection with the
// stop request, the register clean-up, and the help panel.
//
// ManagerEnv() (launcher/ManagerStartUp.h) holds what the start-up read;
// Grid() is the view the grid SGdata shows.
#include <memory>
#include <vector>
#include "common/WindowPlacement.h"
#include "launcher/RunningMenuSelection.h"
#include "launcher/RunningMenuView.h"
#include "vcl/Forms.h"

namespace vcl {
// Declarations are enough here because the class holds only pointers to these types.
class TBitBtn;
class TButton;
class TLabel;
class TPanel;
class TResizeKit;
class TStatusBar;
class TStringGrid;
class TTimer;
} // namespace vcl

class TMainForm : public vcl::TForm {
public:
    explicit TMainForm(vcl::TComponent* owner);
    ~TMainForm() override;

    // The controls are plain pointers set in the constructor and owned by the form's component
    // tree; DestroyComponents frees them, so they must not be deleted by hand.
    vcl::TLabel* Label5 = nullptr;
    vcl::TLabel* Label4 = nullptr;
    vcl::TLabel* Label1 = nullptr;
    vcl::TLabel* Label2 = nullptr;
    vcl::TLabel* Label3 = nullptr;
    vcl::TStringGrid* SGdata = nullptr;
    vcl::TButton* Btimer = nullptr;
    vcl::TLabel* Lanime = nullptr;
    vcl::TBitBtn* BBclose = nullptr;
    vcl::TButton* Bclosetan = nullptr;
    vcl::TButton* BclsKidou = nullptr;
    vcl::TButton* Bagain = nullptr;
    vcl::TLabel* Label6 = nullptr;
    vcl::TStatusBar* SBhelp = nullptr;
    vcl::TTimer* Ttimer = nullptr;
    vcl::TTimer* Tanime = nullptr;
    vcl::TResizeKit* ResizeKit1 = nullptr;

    // Help.
    vcl::TLabel* Lhelp = nullptr;
    vcl::TLabel* Lidhttp = nullptr;
    vcl::TPanel* Phelp = nullptr;
    vcl::TButton* Bwebman = nullptr;
    vcl::TButton* Bupload = nullptr;
    vcl::TButton* Bver = nullptr;
    vcl::TLabel* LhpClose = nullptr;

    // Hidden: the data root and the selection.
    vcl::TLabel* Lsyspath = nullptr;
    vcl::TLabel* Ltan = nullptr;
    vcl::TLabel* Lmn = nullptr;
    vcl::TLabel* Lmenu = nullptr;
    vcl::TLabel* Ltitle = nullptr;

    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
    void BBcloseClick(vcl::TObject* sender);
    void TtimerTimer(vcl::TObject* sender);
    void TanimeTimer(vcl::TObject* sender);
    void BtimerClick(vcl::TObject* sender);
    void SGdataClick(vcl::TObject* sender);
    void SGdataMouseUp(vcl::TObject* sender, int x, int y);
    void BclosetanClick(vcl::TObject* sender);
    void BclsKidouClick(vcl::TObject* sender);
    void BagainClick(vcl::TObject* sender);
    void LhelpClick(vcl::TObject* sender);
    void BwebmanClick(vcl::TObject* sender);
    void BuploadClick(vcl::TObject* sender);
    void BverClick(vcl::TObject* sender);

    // The accessors return references into the form, so what they show changes with the next
    // refresh or click and ends with the form.
    const sx::launcher::RunningMenuGrid& Grid() const { return m_grid; }
    const sx::launcher::PendingDeletion& Pending() const { return m_pending; }
    const std::vector<sx::launcher::MarkedEntry>& Marked() const { return m_marked; }
    int SpinnerIndex() const { return m_spinner; }

private:
    void BuildHelpPanel();
    void RefreshView();
    void ShowGrid();
    void ApplySelection(const sx::launcher::SelectionResult& result);
    void SetContinuousCheck(bool on);

    sx::launcher::MenuNames m_names;
    sx::launcher::RunningMenuGrid m_grid;
    sx::launcher::Selection m_selection;
    // Reset to its default by BagainClick, whatever the outcome was.
    sx::launcher::PendingDeletion m_pending;
    // Entries emptied in the view but still in their register files. A refresh clears the list,
    // since the rebuilt view shows those entries again.
    std::vector<sx::launcher::MarkedEntry> m_marked;
    // Null until the start-up has returned Run, so its users test it first.
    std::unique_ptr<sx::WindowPlacement> m_placement;
    // Index into the four spinner frames, 0 to 3.
    int m_spinner = 0;
    bool m_closed = false;
};

extern TMainForm* MainForm;
