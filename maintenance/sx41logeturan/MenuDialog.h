/*
 * Declares a dialog whose controls are themselves the store of the settings being edited. Handlers
 * take a copy with Shown, change it and put it back with Show, so the two must cover the same
 * values. The code editor's controls take no part in that exchange. One dialog at a time is
 * reachable through MenuDialog.
 */
#pragma once
// The log settings dialog: one line per menu (level and fields), the stop
// box, the day logs' size limit, the presets and the save of logenv41.txt;
// a hidden panel edits the code explanation files.
#include <array>
#include <memory>
#include "common/WindowPlacement.h"
#include "maintenance/LogSettingsFile.h"
#include "vcl/Forms.h"

namespace vcl {
class TLabel;
class TButton;
class TBitBtn;
class TCheckBox;
class TRadioButton;
class TComboBox;
class TCheckListBox;
class TListBox;
class TEdit;
class TPanel;
class TImage;
} // namespace vcl

// The control pointers are plain views: the destructor leaves their release to DestroyComponents,
// and only m_placement is owned here.
class TMenuDialog : public vcl::TForm {
public:
    explicit TMenuDialog(vcl::TComponent* owner);
    ~TMenuDialog() override;

    vcl::TCheckListBox* CLBmenu = nullptr;
    vcl::TPanel* Plogmode = nullptr;
    vcl::TRadioButton *RBlogkinsi = nullptr, *RBlogerr = nullptr, *RBlogzyuu = nullptr, *RBlogall = nullptr;
    vcl::TPanel* Plogkoumoku = nullptr;
    // Index i is character i of a menu's flag text; index 0 stays checked and disabled.
    std::array<vcl::TCheckBox*, 8> CBs{}; // CB1 .. CB8
    // Its tag, 0 or 1, decides whether the next click sets or clears the fields.
    vcl::TLabel* Lsetall = nullptr;
    vcl::TButton* Bhanei = nullptr;
    vcl::TLabel* Nchkall = nullptr;
    vcl::TLabel* Lchknon = nullptr;
    vcl::TButton* Brenew = nullptr;
    // Its tag holds the preset state between clicks.
    vcl::TButton* Bsetallmenu = nullptr;
    vcl::TButton* Bsave = nullptr;
    vcl::TBitBtn* BBclose = nullptr;
    vcl::TCheckBox* CBlogteisi = nullptr;
    vcl::TComboBox* CBlogsize = nullptr;
    vcl::TRadioButton* RBsizekeikoku = nullptr;
    vcl::TRadioButton* RBsizedel = nullptr;
    vcl::TLabel* Lcode = nullptr; // the editor's hidden door
    vcl::TImage* Image1 = nullptr;

    // The code editor panel.
    vcl::TPanel* Pmakecode = nullptr;
    vcl::TComboBox* CBcodefile = nullptr;
    // The caption is the path a save writes to; empty blocks saving.
    vcl::TLabel* Lcodefilename = nullptr;
    vcl::TListBox* LBcode = nullptr;
    vcl::TEdit* Ecodenum = nullptr;
    vcl::TEdit* Ecode = nullptr;
    vcl::TButton *Baddexp = nullptr, *Beditexp = nullptr, *Bdelexp = nullptr, *BsaveCodeFile = nullptr;
    vcl::TButton *BloadCodeData = nullptr, *BmakeCodeFile = nullptr;
    vcl::TLabel *LclearList = nullptr, *Ldeldupri = nullptr, *LclosePcode = nullptr;

    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
    void CLBmenuClick(vcl::TObject* sender);
    // Takes 0 to 3, in the order RBlogkinsi, RBlogerr, RBlogzyuu, RBlogall.
    void LevelClick(int level);
    void BhaneiClick(vcl::TObject* sender);
    void LsetallClick(vcl::TObject* sender);
    void NchkallClick(vcl::TObject* sender);
    void LchknonClick(vcl::TObject* sender);
    void BsetallmenuClick(vcl::TObject* sender);
    void BrenewClick(vcl::TObject* sender);
    void BsaveClick(vcl::TObject* sender);
    void CBlogteisiClick(vcl::TObject* sender);
    void CBlogsizeChange(vcl::TObject* sender);
    void LcodeDblClick(vcl::TObject* sender);
    void FormGesture(vcl::TObject* sender, int gestureId);
    void CBcodefileClick(vcl::TObject* sender);
    void BloadCodeDataClick(vcl::TObject* sender);
    void BmakeCodeFileClick(vcl::TObject* sender);
    void LBcodeClick(vcl::TObject* sender);
    void BaddexpClick(vcl::TObject* sender);
    void BeditexpClick(vcl::TObject* sender);
    void BdelexpClick(vcl::TObject* sender);
    void LdeldupriClick(vcl::TObject* sender);
    void LclearListClick(vcl::TObject* sender);
    void BsaveCodeFileClick(vcl::TObject* sender);

    // The menus as the list shows them, and back.
    sx::maintenance::LogSettingsForm Shown() const;
    // Replaces all the rows, keeping the scroll position where the new length allows it.
    void Show(const sx::maintenance::LogSettingsForm& form);

private:
    void BuildMenuPanel();
    void BuildCodePanel();
    // The argument is the enabled state for both Plogmode and Plogkoumoku.
    void ClearChoices(bool enablePanels);
    void SetLevelQuietly(vcl::TRadioButton* button);

    // Null until FormCreate has run, so the other handlers test it first.
    std::unique_ptr<sx::WindowPlacement> m_placement;
    // LevelClick and CBlogteisiClick are the handlers that test it; a new one that writes settings
    // has to do the same.
    bool m_quiet = false; // a control set from code runs none of this dialog's handlers
    // The size at creation, handed to ZoomForm.
    int m_createdWidth = 0, m_createdHeight = 0;
};

extern TMenuDialog* MenuDialog;
