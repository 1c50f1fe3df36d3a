#pragma once
// The edit mode of the launcher's assignment panel: selecting, dragging and
// sizing buttons, menus from the assignment list, rows, columns and the
// layout mode, the save, the reset and the presets.
#include "vcl/Vcl.h"

class TMainForm;

class TLayoutEditPart {
public:
    explicit TLayoutEditPart(TMainForm& form);

    vcl::TLabel* Lwariopen;  // "▽"
    vcl::TLabel* Lwariclose; // "△"
    vcl::TPanel* Pwarihensyu;
    vcl::TListBox* LBmenulist;
    vcl::TComboBox* CBbairitu;
    vcl::TPanel* Pmode;
    vcl::TRadioButton* RBautosort;
    vcl::TRadioButton* RBfreeset;
    vcl::TComboBox* CBgyou;
    vcl::TComboBox* CBretu;
    vcl::TButton* Bsavewari;
    vcl::TLabel* Linitwarituke;
    vcl::TLabel* Lselected; // the selected button

    // After the start-up: the list and the layout's current choices.
    void ShowLayout();
    // The first activation starts without pending edits.
    void ClearModified() { m_modified = false; }
    bool Modified() const { return m_modified; }
    bool EditMode() const { return m_editMode; }
    int SelectedIndex() const { return m_selectedIndex; }

    void LwariopenClick(vcl::TObject* sender);
    void LwaricloseClick(vcl::TObject* sender);
    // The buttons' handlers in the edit mode.
    void BBmenuClick(vcl::TObject* sender);
    void BBmenuMouseDown(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
    void BBmenuMouseMove(vcl::TObject* sender, vcl::TShiftState shift, int x, int y);
    void BBmenuMouseUp(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
    void LBmenulistClick(vcl::TObject* sender);
    void CBbairituClick(vcl::TObject* sender);
    void RBautosortClick(vcl::TObject* sender);
    void RBfreesetClick(vcl::TObject* sender);
    void CBgyouClick(vcl::TObject* sender);
    void BsavewariClick(vcl::TObject* sender);
    void LinitwaritukeClick(vcl::TObject* sender);
    // The five items of "メニュー割付のプリセット選択": the sender's tag is the preset (1 to 5).
    void N16Click(vcl::TObject* sender);

private:
    void Select(int index, int menu);
    void ReplaceButtons();

    TMainForm& m_form;
    bool m_editMode = false;
    bool m_modified = false;
    int m_selectedIndex = -1; // none
    int m_selectedMenu = 0;
    bool m_dragging = false;
    int m_grabX = 0;
    int m_grabY = 0;
};
