#pragma once
// The standard controls: label, edit, memo, button, check box, radio
// button, combo box, list box and group box.
#include <memory>
#include <vector>
#include "platform/StringList.h"
#include "vcl/Controls.h"

namespace vcl {

namespace impl {
class ListModel;
}

class TLabel : public TControl {
public:
    TLabel(TWinControl* parent, UnicodeStringView name);

    const UnicodeString& Caption() const { return m_caption; }
    void SetCaption(UnicodeStringView caption);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    TTextLayout Layout() const { return m_layout; }
    void SetLayout(TTextLayout layout);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool wrap);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool transparent);
    bool ShowAccelChar() const { return m_showAccelChar; }
    void SetShowAccelChar(bool show);

protected:
    bool ClickFromMouse() const override { return true; }
    UnicodeString AccessibleText() const override;
    void ApplyFont() override;
    void ApplyColor() override;

private:
    void Refresh();
    void AdjustSize();
    UnicodeString m_caption;
    bool m_autoSize = true;
    TAlignment m_alignment = taLeftJustify;
    TTextLayout m_layout = tlTop;
    bool m_wordWrap = false;
    bool m_transparent = true;
    bool m_showAccelChar = true;
};

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

class TEdit : public TWinControl {
public:
    TEdit(TWinControl* parent, UnicodeStringView name);

    UnicodeString Text() const;
    // Runs OnChange when the text changes, as a code change does in VCL.
    void SetText(UnicodeStringView text);
    void Clear() { SetText(u""); }
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int length);
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    char16_t PasswordChar() const { return m_passwordChar; }
    void SetPasswordChar(char16_t c);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    TEditCharCase CharCase() const { return m_charCase; }
    void SetCharCase(TEditCharCase charCase);
    bool NumbersOnly() const { return m_numbersOnly; }
    void SetNumbersOnly(bool numbersOnly) { m_numbersOnly = numbersOnly; }
    // The whole text is selected when the focus comes by Tab or by code
    // (a mouse click then places the caret), so what is typed replaces it.
    bool AutoSelect() const { return m_autoSelect; }
    void SetAutoSelect(bool autoSelect) { m_autoSelect = autoSelect; }

    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    UnicodeString SelText() const;
    void SetSelText(UnicodeStringView text);
    void SelectAll();

    // The input method's text being composed (not yet part of Text).
    const UnicodeString& CompositionText() const { return m_composition; }

    std::function<void(TObject* sender)> OnChange;

protected:
    UnicodeString AccessibleText() const override { return Name(); }
    // OnClick on a mouse click in the field, as VCL's edit gives it.
    bool ClickFromMouse() const override { return true; }
    void ApplyColor() override;
    void FilterChar(char16_t& ch) override;
    void Entering() override;

private:
    friend struct impl::Access;
    bool m_autoSelect = true;
    int m_maxLength = 0;
    char16_t m_passwordChar = 0;
    TAlignment m_alignment = taLeftJustify;
    TEditCharCase m_charCase = ecNormal;
    bool m_numbersOnly = false;
    UnicodeString m_composition;
};

class TMemo : public TWinControl {
public:
    TMemo(TWinControl* parent, UnicodeStringView name);
    ~TMemo() override;

    // The memo's own lines; the view follows every change.
    plat::TStringList& Lines() { return m_lines; }
    const plat::TStringList& Lines() const { return m_lines; }
    // Lines joined by CR LF.
    UnicodeString Text() const;
    void SetText(UnicodeStringView text);
    void Clear() { m_lines.Clear(); }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool wrap);
    TScrollStyle ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(TScrollStyle style);
    bool WantReturns() const { return m_wantReturns; }
    void SetWantReturns(bool v) { m_wantReturns = v; }
    bool WantTabs() const { return m_wantTabs; }
    void SetWantTabs(bool v) { m_wantTabs = v; }
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int length) { m_maxLength = length < 0 ? 0 : length; }
    void SelectAll();

    std::function<void(TObject* sender)> OnChange;

protected:
    bool ClickFromMouse() const override { return true; }
    bool WantsReturn() const override { return m_wantReturns; }
    bool WantsTab() const override { return m_wantTabs; }
    void FilterChar(char16_t& ch) override;
    void SyncView() override;
    void ApplyColor() override;

private:
    friend struct impl::Access;
    void LinesChanged();
    void ViewEdited();
    plat::TStringList m_lines;
    bool m_pulling = false;
    bool m_pushing = false;
    bool m_readOnly = false;
    bool m_wordWrap = true;
    TScrollStyle m_scrollBars = ssNone;
    bool m_wantReturns = true;
    bool m_wantTabs = false;
    int m_maxLength = 0;
};

class TButton : public TWinControl {
public:
    TButton(TWinControl* parent, UnicodeStringView name);

    const UnicodeString& Caption() const { return m_caption; }
    void SetCaption(UnicodeStringView caption);
    // Enter anywhere on the form (outside a memo) clicks the default button,
    // Esc the cancel button.
    bool Default() const { return m_default; }
    void SetDefault(bool v);
    bool Cancel() const { return m_cancel; }
    void SetCancel(bool v) { m_cancel = v; }
    TModalResult ModalResult() const { return m_modalResult; }
    void SetModalResult(TModalResult r) { m_modalResult = r; }
    // As the user's click: the form's ModalResult first, then OnClick.
    void Click() override;

protected:
    TButton(TWinControl* parent, UnicodeStringView name, QWidget* widget);
    UnicodeString AccessibleText() const override;

private:
    UnicodeString m_caption;
    bool m_default = false;
    bool m_cancel = false;
    TModalResult m_modalResult = mrNone;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCheckBox : public TWinControl {
public:
    TCheckBox(TWinControl* parent, UnicodeStringView name);

    const UnicodeString& Caption() const { return m_caption; }
    void SetCaption(UnicodeStringView caption);
    bool Checked() const { return m_state == cbChecked; }
    // A change runs OnClick, from code as from the user.
    void SetChecked(bool checked) { SetState(checked ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return m_state; }
    void SetState(TCheckBoxState state);
    bool AllowGrayed() const { return m_allowGrayed; }
    void SetAllowGrayed(bool v);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment a);

protected:
    UnicodeString AccessibleText() const override;
    void ApplyColor() override;

private:
    friend struct impl::Access;
    void UserToggled(int qtState);
    UnicodeString m_caption;
    TCheckBoxState m_state = cbUnchecked;
    bool m_allowGrayed = false;
    TAlignment m_alignment = taRightJustify;
    bool m_pushing = false;
};

class TRadioButton : public TWinControl {
public:
    TRadioButton(TWinControl* parent, UnicodeStringView name);

    const UnicodeString& Caption() const { return m_caption; }
    void SetCaption(UnicodeStringView caption);
    bool Checked() const { return m_checked; }
    // Checking turns the other radio buttons of the parent off and runs
    // OnClick of this one; unchecking runs nothing.
    void SetChecked(bool checked);

protected:
    UnicodeString AccessibleText() const override;
    void ApplyColor() override;

private:
    friend struct impl::Access;
    void Push();
    UnicodeString m_caption;
    bool m_checked = false;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TComboBox : public TWinControl {
public:
    TComboBox(TWinControl* parent, UnicodeStringView name);
    ~TComboBox() override;

    plat::TStringList& Items() { return m_items; }
    const plat::TStringList& Items() const { return m_items; }
    int ItemIndex() const { return m_itemIndex; }
    // From code: no handler runs.
    void SetItemIndex(int index);
    // The edit text (csDropDown) or the chosen item's text.
    UnicodeString Text() const;
    // From code: no handler runs. csDropDownList selects the matching item.
    void SetText(UnicodeStringView text);
    TComboBoxStyle Style() const { return m_style; }
    void SetStyle(TComboBoxStyle style);
    int DropDownCount() const { return m_dropDownCount; }
    void SetDropDownCount(int count);
    bool Sorted() const { return m_items.Sorted(); }
    void SetSorted(bool sorted) { m_items.SetSorted(sorted); }
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int length);
    void Clear();
    void SelectAll();
    bool DroppedDown() const;
    void SetDroppedDown(bool down);

    // User changes: the edit text typed, or an item chosen (after OnClick,
    // unless OnSelect is assigned).
    std::function<void(TObject* sender)> OnChange;
    std::function<void(TObject* sender)> OnSelect;
    std::function<void(TObject* sender)> OnDropDown;
    std::function<void(TObject* sender)> OnCloseUp;

protected:
    void SyncView() override;
    void ApplyColor() override;
    QWidget* FocusWidget() const override;

private:
    friend struct impl::Access;
    void ItemsChanged();
    void UserChose(int index);
    void UserEdited(UnicodeStringView text);
    bool Editable() const { return m_style == csDropDown || m_style == csSimple; }
    plat::TStringList m_items;
    int m_itemIndex = -1;
    UnicodeString m_text;
    TComboBoxStyle m_style = csDropDown;
    int m_dropDownCount = 8;
    int m_maxLength = 0;
    bool m_itemsDirty = true;
    bool m_pushing = false;
};

class TListBox : public TWinControl {
public:
    TListBox(TWinControl* parent, UnicodeStringView name);
    ~TListBox() override;

    plat::TStringList& Items() { return m_items; }
    const plat::TStringList& Items() const { return m_items; }
    int Count() const { return m_items.Count(); }
    int ItemIndex() const { return m_itemIndex; }
    // From code: no handler runs.
    void SetItemIndex(int index);
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool v);
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    int SelCount() const;
    void ClearSelection();
    bool Sorted() const { return m_items.Sorted(); }
    void SetSorted(bool sorted) { m_items.SetSorted(sorted); }
    int TopIndex() const { return m_topIndex; }
    void SetTopIndex(int index);
    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int h);
    // The item under a point of the control; -1 when none (or, with
    // existing false, Count for a point below the last item).
    int ItemAtPos(TPoint pos, bool existing) const;
    void Clear() { m_items.Clear(); }

protected:
    TListBox(TWinControl* parent, UnicodeStringView name, bool checkable);
    void SyncView() override;
    void ApplyColor() override;
    virtual void ItemsChanged();

private:
    friend struct impl::Access;
    friend class impl::ListModel;
    void UserSelected(int row);
    void Construct(bool checkable);
    plat::TStringList m_items;
    int m_itemIndex = -1;
    int m_rowAtPress = -1; // the current item when the mouse went down on the list
    bool m_multiSelect = false;
    std::vector<bool> m_selected;
    int m_topIndex = 0;
    int m_itemHeight = 16;
    bool m_itemsDirty = true;
    bool m_pushing = false;
    impl::ListModel* m_model = nullptr;

protected:
    std::vector<bool> m_checked; // check-list boxes
    std::vector<bool> m_itemEnabled;
};

class TGroupBox : public TWinControl {
public:
    TGroupBox(TWinControl* parent, UnicodeStringView name);
    const UnicodeString& Caption() const { return m_caption; }
    void SetCaption(UnicodeStringView caption);

protected:
    UnicodeString AccessibleText() const override { return m_caption; }
    bool ClickFromMouse() const override { return true; }
    TRect AlignRect() const override;

private:
    UnicodeString m_caption;
};

} // namespace vcl
