/*
 * Keeps a tree of VCL-style menu items and mirrors it in Qt actions and submenus. A TMenu has a
 * hidden root item; top items hang under that root and their actions go to the widget that
 * TopWidget gives, while deeper items go into a QMenu made when their parent gets its first child.
 * The item's own fields are the truth, and UpdateAction copies them to the action. A user's choice
 * and a short cut both end in TMenuItem::Click. Teardown runs children first, so that items can
 * still detach from their Qt containers.
 */
#include "vcl/Menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include "vcl/impl/Bridge.h"

namespace vcl {

using impl::ToQ;

namespace {

struct KeyName {
    unsigned short key;
    const char16_t* name;
};
// Read in both directions: KeyText looks up the name, and TextToShortCut finds the key by
// comparing KeyText's results, so two keys must not share a name.
const KeyName kKeyNames[] = {
    {VK_BACK, u"BkSp"},  {VK_TAB, u"Tab"},     {VK_RETURN, u"Enter"}, {VK_ESCAPE, u"Esc"}, {VK_SPACE, u"Space"},
    {VK_PRIOR, u"PgUp"}, {VK_NEXT, u"PgDn"},   {VK_END, u"End"},      {VK_HOME, u"Home"},  {VK_LEFT, u"Left"},
    {VK_UP, u"Up"},      {VK_RIGHT, u"Right"}, {VK_DOWN, u"Down"},    {VK_INSERT, u"Ins"}, {VK_DELETE, u"Del"},
};

} // namespace

TShortCut ShortCut(unsigned short key, TShiftState shift)
{
    // The low byte holds the key and the high bits hold the modifiers: Ctrl+S is 0x53 | 0x4000 =
    // 0x4053.
    TShortCut sc = static_cast<TShortCut>(key & 0xFF);
    if (shift.Contains(ssShift))
        sc |= scShift;
    if (shift.Contains(ssCtrl))
        sc |= scCtrl;
    if (shift.Contains(ssAlt))
        sc |= scAlt;
    return sc;
}

static UnicodeString KeyText(unsigned short key)
{
    // VK_F1 to VK_F12 are consecutive, so the key four after VK_F1 gives 4 + 1 = 5, "F5".
    if (key >= VK_F1 && key <= VK_F12)
        return u"F" + plat::IntToStr(key - VK_F1 + 1);
    if ((key >= u'0' && key <= u'9') || (key >= u'A' && key <= u'Z'))
        return UnicodeString(1, static_cast<char16_t>(key));
    for (const KeyName& k : kKeyNames)
        if (k.key == key)
            return k.name;
    return u"";
}

UnicodeString ShortCutToText(TShortCut sc)
{
    UnicodeString key = KeyText(sc & 0xFF);
    if (key.empty())
        return u"";
    UnicodeString out;
    if (sc & scShift)
        out += u"Shift+";
    if (sc & scCtrl)
        out += u"Ctrl+";
    if (sc & scAlt)
        out += u"Alt+";
    return out + key;
}

TShortCut TextToShortCut(UnicodeStringView text)
{
    TShortCut mods = 0;
    UnicodeString rest(text);
    // The prefixes may come in another order than ShortCutToText writes them: "Ctrl+Shift+F1" ends
    // with rest "F1" and both bits set.
    for (;;) {
        if (plat::StartsWith(rest, u"Shift+")) {
            mods |= scShift;
            rest.erase(0, 6);
        } else if (plat::StartsWith(rest, u"Ctrl+")) {
            mods |= scCtrl;
            rest.erase(0, 5);
        } else if (plat::StartsWith(rest, u"Alt+")) {
            mods |= scAlt;
            rest.erase(0, 4);
        } else
            break;
    }
    // There is no reverse table: keys are tried until one has this name. For "Ctrl+S" the match is
    // 0x53, giving 0x4053; a bare "Ctrl+" leaves rest empty and gives scNone.
    for (unsigned short key = 1; key < 0xFF; ++key)
        if (!rest.empty() && KeyText(key) == rest)
            return static_cast<TShortCut>(mods | key);
    return scNone;
}

// ---- TMenuItem

TMenuItem::TMenuItem(TMenu* rootOf) : TComponent(rootOf, u""), m_menu(rootOf) {}

TMenuItem::TMenuItem(TMenu* menu, UnicodeStringView name) : TMenuItem(&menu->Items(), name) {}

TMenuItem::TMenuItem(TMenuItem* parent, UnicodeStringView name) : TComponent(parent, name), m_parent(parent)
{
    // Only the root item, built by the other constructor, has no action; the null checks on
    // m_action are for it.
    m_action = new QAction;
    m_action->setObjectName(ToQ(name));
    QObject::connect(m_action, &QAction::triggered, m_action, impl::Guarded(this, [this] {
                         UpdateAction(); // Qt toggled a checkable action itself; VCL's state rules
                         Click();
                     }));
    QObject::connect(m_action, &QAction::hovered, m_action, impl::Guarded(this, [this] {
                         if (Application)
                             Application->SetHint(GetLongHint(m_hint));
                     }));
    UpdateAction();
    if (m_parent)
        m_parent->AddChild(this);
}

TMenuItem::~TMenuItem()
{
    MarkDestroying();
    // The order matters: children take their actions out of m_submenu in RemoveChild, and this
    // item takes its own out of the parent, before the submenu and the action are deleted.
    DestroyComponents();
    if (m_parent)
        m_parent->RemoveChild(this);
    delete m_submenu;
    delete m_action;
}

TMenu* TMenuItem::GetParentMenu() const
{
    const TMenuItem* i = this;
    while (i->m_parent)
        i = i->m_parent;
    return i->m_menu;
}

void TMenuItem::AddChild(TMenuItem* child)
{
    m_items.push_back(child);
    // m_menu marks the root: its children's actions go straight to the menu bar or popup, not into
    // a submenu.
    if (m_menu) {
        if (QWidget* top = m_menu->TopWidget())
            top->addAction(child->m_action);
        return;
    }
    EnsureSubmenu();
    m_submenu->addAction(child->m_action);
}

void TMenuItem::RemoveChild(TMenuItem* child)
{
    m_items.erase(std::remove(m_items.begin(), m_items.end(), child), m_items.end());
    if (!child->m_action)
        return;
    if (m_menu) {
        if (QWidget* top = m_menu->TopWidget(); top && !m_menu->Destroying())
            top->removeAction(child->m_action);
    } else if (m_submenu) {
        m_submenu->removeAction(child->m_action);
    }
}

void TMenuItem::EnsureSubmenu()
{
    if (m_submenu || !m_action)
        return;
    m_submenu = new QMenu;
    m_submenu->setObjectName(ToQ(Name()));
    m_action->setMenu(m_submenu);
    // VCL runs a parent item's OnClick as its submenu opens.
    QObject::connect(m_submenu, &QMenu::aboutToShow, m_submenu, impl::Guarded(this, [this] {
                         if (OnClick)
                             OnClick(this);
                     }));
}

void TMenuItem::UpdateAction()
{
    if (!m_action)
        return;
    QString text = ToQ(m_caption);
    // The short cut is only shown, as the text after the tab. No Qt shortcut is set, so the key
    // itself is handled through TMenu::IsShortCut. Further down, setChecked emits toggled and not
    // triggered, so an update does not start another Click.
    if (m_shortCut != scNone)
        text += QStringLiteral("\t") + ToQ(ShortCutToText(m_shortCut));
    m_action->setText(text);
    m_action->setSeparator(IsLine());
    m_action->setCheckable(m_checked || m_radioItem || m_autoCheck);
    m_action->setChecked(m_checked);
    m_action->setEnabled(m_enabled);
    m_action->setVisible(m_visible);
}

TMenuItem* TMenuItem::Items(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[static_cast<size_t>(index)];
}

int TMenuItem::MenuIndex() const
{
    if (!m_parent)
        return -1;
    auto it = std::find(m_parent->m_items.begin(), m_parent->m_items.end(), this);
    return static_cast<int>(it - m_parent->m_items.begin());
}

TMenuItem* TMenuItem::Find(UnicodeStringView caption) const
{
    for (TMenuItem* i : m_items)
        if (impl::StripAccel(i->m_caption) == impl::StripAccel(caption))
            return i;
    return nullptr;
}

bool TMenuItem::Reachable() const
{
    for (const TMenuItem* i = this; i && i->m_parent; i = i->m_parent)
        if (!i->m_visible || !i->m_enabled)
            return false;
    return true;
}

void TMenuItem::SetCaption(UnicodeStringView caption)
{
    m_caption = UnicodeString(caption);
    UpdateAction();
}

void TMenuItem::SetChecked(bool checked)
{
    m_checked = checked;
    if (checked && m_radioItem && m_parent) {
        // Siblings are changed directly and not through SetChecked, and no OnClick runs for them.
        // Unchecking a radio item checks no other one.
        for (TMenuItem* sibling : m_parent->m_items)
            if (sibling != this && sibling->m_radioItem && sibling->m_groupIndex == m_groupIndex &&
                sibling->m_checked) {
                sibling->m_checked = false;
                sibling->UpdateAction();
            }
    }
    UpdateAction();
}

void TMenuItem::SetRadioItem(bool v)
{
    m_radioItem = v;
    UpdateAction();
}

void TMenuItem::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    UpdateAction();
}

void TMenuItem::SetVisible(bool visible)
{
    m_visible = visible;
    UpdateAction();
}

void TMenuItem::SetShortCut(TShortCut shortCut)
{
    m_shortCut = shortCut;
    UpdateAction();
}

void TMenuItem::Click()
{
    if (!m_enabled)
        return;
    if (m_autoCheck)
        SetChecked(!m_checked);
    if (OnClick)
        OnClick(this);
}

TMenuItem* TMenuItem::FindShortCut(TShortCut shortCut)
{
    // Depth first, an item before its children. Only the item's own m_enabled counts here; the
    // children of a disabled item are still searched.
    for (TMenuItem* i : m_items) {
        if (i->m_shortCut == shortCut && i->m_enabled)
            return i;
        if (TMenuItem* found = i->FindShortCut(shortCut))
            return found;
    }
    return nullptr;
}

// ---- TMenu

TMenu::TMenu(TComponent* owner, UnicodeStringView name) : TComponent(owner, name)
{
    m_root = new TMenuItem(this);
}

TMenu::~TMenu()
{
    MarkDestroying();
    DestroyComponents();
}

TMenuItem* TMenu::FindShortCutItem(TShortCut shortCut)
{
    // Items without a short cut hold scNone, so a search for it would hit the first such enabled
    // item.
    if (shortCut == scNone)
        return nullptr;
    return m_root->FindShortCut(shortCut);
}

bool TMenu::IsShortCut(TShortCut shortCut)
{
    TMenuItem* item = FindShortCutItem(shortCut);
    if (!item)
        return false;
    item->Click();
    return true;
}

// ---- TMainMenu

TMainMenu::TMainMenu(TComponent* owner, UnicodeStringView name) : TMenu(owner, name)
{
    m_bar = new QMenuBar;
    m_bar->setObjectName(ToQ(name));
    m_bar->setAccessibleDescription(ToQ(name));
    if (auto* form = dynamic_cast<TForm*>(owner); form && !form->Menu())
        form->SetMenu(this);
}

TMainMenu::~TMainMenu()
{
    // Items go while this class's TopWidget still answers; in TMenu it is pure virtual, and
    // RemoveChild calls it. The form lets go of the menu before the bar is deleted.
    MarkDestroying();
    DestroyComponents();
    if (auto* form = dynamic_cast<TForm*>(Owner()); form && form->Menu() == this)
        form->SetMenu(nullptr);
    delete m_bar;
}

QWidget* TMainMenu::TopWidget() const
{
    return m_bar;
}

// ---- TPopupMenu

TPopupMenu::TPopupMenu(TComponent* owner, UnicodeStringView name) : TMenu(owner, name)
{
    m_popup = new QMenu;
    m_popup->setObjectName(ToQ(name));
}

TPopupMenu::~TPopupMenu()
{
    MarkDestroying();
    DestroyComponents();
    delete m_popup;
}

QWidget* TPopupMenu::TopWidget() const
{
    return m_popup;
}

void TPopupMenu::Popup(int x, int y)
{
    // OnPopup may destroy this menu, so the token is checked before a member is touched again.
    auto alive = AliveToken();
    if (OnPopup)
        OnPopup(this);
    if (alive.expired() || (Application && Application->Scripted()))
        return;
    m_popup->exec(QPoint(x, y));
}

} // namespace vcl
