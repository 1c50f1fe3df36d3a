#pragma once
// Main and popup menus. Short cuts are the form's own: the key chain finds
// them before any OnKeyDown, among hidden items too, as VCL does.
#include <functional>
#include <memory>
#include <vector>
#include "platform/UnicodeString.h"
#include "vcl/Classes.h"
#include "vcl/Types.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace vcl {

class TMenu;
class TForm;
class TControl;

// Virtual key plus scShift/scCtrl/scAlt.
using TShortCut = unsigned short;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scNone = 0;
TShortCut ShortCut(unsigned short key, TShiftState shift);
// "F1", "Ctrl+S", "Shift+F10"; unknown text gives scNone.
UnicodeString ShortCutToText(TShortCut shortCut);
TShortCut TextToShortCut(UnicodeStringView text);

class TMenuItem : public TComponent {
public:
    TMenuItem(TMenuItem* parent, UnicodeStringView name);
    TMenuItem(TMenu* menu, UnicodeStringView name); // a top item of the menu
    ~TMenuItem() override;

    const UnicodeString& Caption() const { return m_caption; }
    void SetCaption(UnicodeStringView caption); // "-" is a separator
    bool IsLine() const { return m_caption == u"-"; }
    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);
    bool RadioItem() const { return m_radioItem; }
    void SetRadioItem(bool v);
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int v) { m_groupIndex = v; }
    bool AutoCheck() const { return m_autoCheck; }
    void SetAutoCheck(bool v) { m_autoCheck = v; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    TShortCut ShortCut() const { return m_shortCut; }
    void SetShortCut(TShortCut shortCut);
    const UnicodeString& Hint() const { return m_hint; }
    void SetHint(UnicodeStringView hint) { m_hint = UnicodeString(hint); }

    TMenuItem* Parent() const { return m_parent; }
    int Count() const { return static_cast<int>(m_items.size()); }
    TMenuItem* Items(int index) const; // nullptr out of range
    int MenuIndex() const;
    TMenuItem* Find(UnicodeStringView caption) const;
    TMenu* GetParentMenu() const;
    // Visible and enabled here and in every parent item: the user can reach it.
    bool Reachable() const;

    // As chosen by the user: AutoCheck toggles, then OnClick.
    void Click();
    std::function<void(TObject* sender)> OnClick;

private:
    friend class TMenu;
    friend struct impl::Access;
    explicit TMenuItem(TMenu* rootOf);
    void AddChild(TMenuItem* child);
    void RemoveChild(TMenuItem* child);
    void EnsureSubmenu();
    void UpdateAction();
    void PlaceInParent();
    TMenuItem* FindShortCut(TShortCut shortCut);

    TMenu* m_menu = nullptr; // set on a root item
    TMenuItem* m_parent = nullptr;
    std::vector<TMenuItem*> m_items;
    UnicodeString m_caption;
    UnicodeString m_hint;
    bool m_checked = false;
    bool m_radioItem = false;
    int m_groupIndex = 0;
    bool m_autoCheck = false;
    bool m_enabled = true;
    bool m_visible = true;
    TShortCut m_shortCut = scNone;
    QAction* m_action = nullptr;
    QMenu* m_submenu = nullptr;
};

class TMenu : public TComponent {
public:
    TMenu(TComponent* owner, UnicodeStringView name);
    ~TMenu() override;
    TMenuItem& Items() { return *m_root; }
    // The enabled item with this short cut (hidden items included), or nullptr.
    TMenuItem* FindShortCutItem(TShortCut shortCut);
    // Runs the item of this short cut; false when there is none.
    bool IsShortCut(TShortCut shortCut);

protected:
    friend class TMenuItem;
    friend struct impl::Access;
    // Where the top items' actions go.
    virtual QWidget* TopWidget() const = 0;
    TMenuItem* m_root = nullptr;
};

class TMainMenu : public TMenu {
public:
    // The first main menu of a form becomes its Menu.
    TMainMenu(TComponent* owner, UnicodeStringView name);
    ~TMainMenu() override;
    QMenuBar* MenuBar() const { return m_bar; }

protected:
    QWidget* TopWidget() const override;

private:
    QMenuBar* m_bar = nullptr;
};

class TPopupMenu : public TMenu {
public:
    TPopupMenu(TComponent* owner, UnicodeStringView name);
    ~TPopupMenu() override;
    // Screen coordinates. In the program the menu runs until closed; under
    // the test script only OnPopup runs (choose items with the driver).
    void Popup(int x, int y);
    bool AutoPopup() const { return m_autoPopup; }
    void SetAutoPopup(bool v) { m_autoPopup = v; }
    TComponent* PopupComponent() const { return m_popupComponent; }
    void SetPopupComponent(TComponent* c) { m_popupComponent = c; }
    std::function<void(TObject* sender)> OnPopup;

protected:
    QWidget* TopWidget() const override;

private:
    QMenu* m_popup = nullptr;
    bool m_autoPopup = true;
    TComponent* m_popupComponent = nullptr;
};

} // namespace vcl
