/*
 * Keeps the position, font, colour, visibility and parent links of controls in plain fields and
 * pushes them to a Qt widget once one is attached. A control joins its parent's lists when
 * constructed and leaves them when destroyed; setters called before AttachWidget just store the
 * value, and attaching applies it. Size changes run downwards: SetBounds calls Resized, which in a
 * container moves anchored children, then lays out aligned ones, through SetBoundsRaw. Font and
 * colour also run downwards, through ApplyFont and ApplyColor, to children that still follow their
 * parent. Flags and counters on each control tell such internal changes from a caller's own and
 * stop layout from re-entering itself.
 */
#include "vcl/Controls.h"

#include <QPalette>
#include <QWidget>
#include <algorithm>
#include "vcl/impl/Bridge.h"

namespace vcl {

using impl::ToQ;

// Takes the part before the first bar, or the whole hint if there is none: "Open|Opens a file"
// gives "Open".
UnicodeString GetShortHint(UnicodeStringView hint)
{
    size_t bar = hint.find(u'|');
    return UnicodeString(bar == UnicodeStringView::npos ? hint : hint.substr(0, bar));
}

// Takes what follows the first bar, or the whole hint if there is none. Later bars stay in the
// text: "a|b|c" gives "b|c".
UnicodeString GetLongHint(UnicodeStringView hint)
{
    size_t bar = hint.find(u'|');
    return UnicodeString(bar == UnicodeStringView::npos ? hint : hint.substr(bar + 1));
}

// ---- TControl

TControl::TControl(TWinControl* parent, UnicodeStringView name) : TControl(parent, parent, name) {}

// The owner and the parent may differ: the owner goes to TComponent, while the parent supplies the
// font and the place in its control list. No widget exists yet at this point.
TControl::TControl(TComponent* owner, TWinControl* parent, UnicodeStringView name)
    : TComponent(owner, name), m_parent(parent)
{
    if (m_parent) {
        m_fontFromParent = true;
        m_font = m_parent->m_font;
        m_fontFromParent = false;
        m_parent->InsertControl(this);
    }
    m_font.OnChange = [this] { FontChanged(); };
}

// Components are destroyed first, while the parent link and widget still exist. The application's
// mouse control is cleared so that it does not keep a pointer to this object.
TControl::~TControl()
{
    MarkDestroying();
    DestroyComponents();
    if (Application && impl::Access::MouseControl(Application) == this)
        impl::Access::MouseControl(Application) = nullptr;
    if (m_parent)
        m_parent->RemoveControl(this);
    // The bridge watches the widget, so it goes before it.
    delete m_bridge;
    m_bridge = nullptr;
    delete m_widget;
    m_widget = nullptr;
}

// The widget is adopted first because Qt's setParent hides a widget and moves it to the parent's
// origin; bounds and visibility set earlier would be lost.
void TControl::AttachWidget(QWidget* widget)
{
    m_widget = widget;
    if (m_parent)
        m_parent->AdoptChildWidget(this, widget);
    widget->setObjectName(ToQ(Name()));
    widget->setAccessibleDescription(ToQ(Name()));
    m_bridge = new impl::ControlBridge(this);
    m_bridge->Watch(widget);
    ApplyFont();
    ApplyColor();
    ApplyBounds();
    // A control whose parent decides what is shown, such as a tab sheet, is left alone here, and
    // so is one without a parent.
    if (m_parent && !ParentShowsWidget())
        widget->setVisible(m_visible);
    widget->setEnabled(m_enabled);
    UpdateAccessibleName();
}

// Does nothing until AttachWidget has made the bridge, so extra parts must be registered after it.
void TControl::WatchWidget(QWidget* part)
{
    if (m_bridge)
        m_bridge->Watch(part);
}

void TControl::SetName(UnicodeStringView name)
{
    TComponent::SetName(name);
    if (m_widget) {
        m_widget->setObjectName(ToQ(name));
        m_widget->setAccessibleDescription(ToQ(name));
    }
    UpdateAccessibleName();
}

// Nothing here tracks the text, so a control whose AccessibleText changes has to call this again.
void TControl::UpdateAccessibleName()
{
    if (m_widget)
        m_widget->setAccessibleName(impl::StripAccel(AccessibleText()));
}

// The search starts at the control itself, so a form returns itself. Once a form's own destructor
// body and members are done, the cast fails, and children destroyed after that find no form.
TForm* TControl::ParentForm() const
{
    const TControl* c = this;
    while (c) {
        if (auto* form = dynamic_cast<const TForm*>(c))
            return const_cast<TForm*>(form);
        c = c->m_parent;
    }
    return nullptr;
}

// Negative sizes become 0 before the comparison, so asking for -5 on a control of width 0 counts
// as no change. The fields are stored before ApplyBounds and Resized, which read them. A pure move
// does not call Resized.
void TControl::SetBounds(int left, int top, int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (left == m_left && top == m_top && width == m_width && height == m_height)
        return;
    const int oldWidth = m_width;
    const int oldHeight = m_height;
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    ApplyBounds();
    if (oldWidth != width || oldHeight != height)
        Resized(oldWidth, oldHeight);
    // While the parent is laying out its children, the new bounds come from that layout, and
    // asking for another would be pointless.
    if (m_parent && m_align != alNone && !m_parent->m_aligning)
        m_parent->Realign();
    // The form's resize kit hears only of moves made from outside; those made through SetBoundsRaw
    // are layout results.
    if (m_internalBounds == 0) {
        if (TForm* form = ParentForm(); form && form != this && form->m_resizeKit)
            form->m_resizeKit->ControlMoved(this);
    }
}

// Used by anchoring and alignment. A counter rather than a flag keeps the mark in place when calls
// for the same control nest.
void TControl::SetBoundsRaw(int left, int top, int width, int height)
{
    ++m_internalBounds;
    SetBounds(left, top, width, height);
    --m_internalBounds;
}

bool TControl::InternalBoundsChange() const
{
    return m_internalBounds > 0;
}

void TControl::ApplyBounds()
{
    if (m_widget)
        m_widget->setGeometry(m_left, m_top, m_width, m_height);
}

void TControl::Resized(int, int)
{
    if (OnResize)
        OnResize(this);
}

TPoint TControl::ClientToScreen(TPoint p) const
{
    if (!m_widget)
        return p;
    QPoint g = m_widget->mapToGlobal(QPoint(p.X, p.Y));
    return TPoint{g.x(), g.y()};
}

TPoint TControl::ScreenToClient(TPoint p) const
{
    if (!m_widget)
        return p;
    QPoint l = m_widget->mapFromGlobal(QPoint(p.X, p.Y));
    return TPoint{l.x(), l.y()};
}

// Realign skips hidden controls, so an aligned control that appears or disappears changes the
// space left for its siblings. VisibleChanged runs after that layout.
void TControl::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (m_widget)
        m_widget->setVisible(visible);
    if (m_parent && m_align != alNone)
        m_parent->Realign();
    VisibleChanged();
}

// True only if the whole parent chain shows. With no parent the answer is false, so a top-level
// class has to override this.
bool TControl::Showing() const
{
    return m_visible && m_parent && m_parent->Showing();
}

void TControl::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_widget)
        m_widget->setEnabled(enabled);
}

// Disabling a container leaves its children's own flags untouched, so the whole chain has to be
// checked.
bool TControl::EnabledChain() const
{
    for (const TControl* c = this; c; c = c->m_parent)
        if (!c->m_enabled)
            return false;
    return true;
}

void TControl::SetAlign(TAlign align)
{
    if (align == m_align)
        return;
    m_align = align;
    if (m_parent)
        m_parent->Realign();
}

// Switching this on copies the parent's font at once; switching it off keeps the current font.
void TControl::SetParentFont(bool parentFont)
{
    m_parentFont = parentFont;
    if (parentFont && m_parent)
        ParentFontChanged(m_parent->m_font);
}

// A font change made by a caller ends the link to the parent's font. m_fontFromParent marks a copy
// from the parent, which must keep that link.
void TControl::FontChanged()
{
    if (!m_fontFromParent)
        m_parentFont = false;
    ApplyFont();
}

void TControl::ParentFontChanged(const TFont& parentFont)
{
    if (!m_parentFont)
        return;
    m_fontFromParent = true;
    m_font = parentFont;
    m_fontFromParent = false;
}

// The palette is copied and only three text roles are replaced, so the background set by
// ApplyColor survives.
void TControl::ApplyFont()
{
    if (!m_widget)
        return;
    m_widget->setFont(impl::ToQFont(m_font));
    QPalette pal = m_widget->palette();
    QColor text = impl::ToQColor(m_font.Color());
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::ButtonText, text);
    m_widget->setPalette(pal);
}

// The link to the parent's colour is cut even when the colour is the same, so a later change of
// the parent no longer reaches this control.
void TControl::SetColor(TColor color)
{
    m_parentColor = false;
    if (color == m_color)
        return;
    m_color = color;
    ApplyColor();
}

void TControl::SetParentColor(bool parentColor)
{
    m_parentColor = parentColor;
    if (parentColor && m_parent)
        ParentColorChanged(m_parent->m_color);
}

void TControl::ParentColorChanged(TColor parentColor)
{
    if (!m_parentColor || parentColor == m_color)
        return;
    m_color = parentColor;
    ApplyColor();
}

void TControl::ApplyColor()
{
    if (!m_widget)
        return;
    QPalette pal = m_widget->palette();
    pal.setColor(QPalette::Window, impl::ToQColor(m_color));
    m_widget->setPalette(pal);
}

// Climbs until a control that does not follow its parent, or the topmost one, supplies its own
// setting.
bool TControl::ShowHint() const
{
    if (!m_parentShowHint)
        return m_showHint;
    return m_parent ? m_parent->ShowHint() : m_showHint;
}

// Unsetting, rather than setting an arrow, lets the widget take the cursor of its Qt parent again.
void TControl::SetCursor(TCursor cursor)
{
    m_cursor = cursor;
    if (!m_widget)
        return;
    if (cursor == crDefault)
        m_widget->unsetCursor();
    else
        m_widget->setCursor(impl::ToQtCursor(cursor));
}

void TControl::SetGestures(bool on)
{
    m_gestures = on;
    if (!m_widget)
        return;
    for (Qt::GestureType g : {Qt::SwipeGesture, Qt::TapAndHoldGesture}) {
        if (on)
            m_widget->grabGesture(g);
        else
            m_widget->ungrabGesture(g);
    }
}

// Registering for the menu's removal lets Notification clear the pointer. The old registration is
// dropped first, so setting the same menu again leaves it registered.
void TControl::SetPopupMenu(TPopupMenu* menu)
{
    if (m_popupMenu)
        RemoveFreeNotification(m_popupMenu);
    m_popupMenu = menu;
    if (menu)
        FreeNotification(menu);
}

void TControl::Notification(TComponent* component, TOperation operation)
{
    if (operation == opRemove && component == m_popupMenu)
        m_popupMenu = nullptr;
}

// m_controls follows the stacking order, with the topmost control last, so the list changes along
// with the widget. Realign also uses this order to settle ties.
void TControl::BringToFront()
{
    if (m_widget)
        m_widget->raise();
    if (m_parent) {
        auto& list = m_parent->m_controls;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        list.push_back(this);
    }
}

void TControl::SendToBack()
{
    if (m_widget)
        m_widget->lower();
    if (m_parent) {
        auto& list = m_parent->m_controls;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        list.insert(list.begin(), this);
    }
}

void TControl::Invalidate()
{
    if (m_widget)
        m_widget->update();
}

// Unlike Update, this first carries out a pending sync, so the painted view is not behind the
// control's state.
void TControl::Repaint()
{
    if (!m_widget)
        return;
    if (m_syncPending)
        impl::Access::SyncNow(this);
    m_widget->repaint();
}

void TControl::Update()
{
    if (m_widget)
        m_widget->repaint();
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

// Merges repeated requests: while m_syncPending is set, further calls return at once. For a hidden
// widget the flag stays set and nothing is posted.
void TControl::ScheduleSync()
{
    if (!m_widget)
        return;
    if (m_syncPending)
        return;
    m_syncPending = true;
    // A hidden view catches up when it is shown (the bridge watches Show).
    if (!m_widget->isVisible())
        return;
    // The control may be destroyed before the posted call runs, so the token is tested before any
    // member is read. If the widget has been hidden meanwhile, the sync is left pending.
    auto alive = AliveToken();
    impl::Post(m_widget, [this, alive] {
        if (alive.expired())
            return;
        if (m_widget->isVisible())
            impl::Access::SyncNow(this);
    });
}

// ---- TWinControl

TWinControl::TWinControl(TWinControl* parent, UnicodeStringView name) : TWinControl(parent, parent, name) {}

// A new control goes last in its parent's tab order. Plain TControl objects never enter that list.
TWinControl::TWinControl(TComponent* owner, TWinControl* parent, UnicodeStringView name) : TControl(owner, parent, name)
{
    if (parent)
        parent->m_tabList.push_back(this);
}

// Components must go here and not only in ~TControl: children leaving their parent edit m_controls
// and m_tabList, which no longer exist once this destructor has finished.
TWinControl::~TWinControl()
{
    MarkDestroying();
    DestroyComponents();
    if (TWinControl* p = Parent()) {
        auto& tabs = p->m_tabList;
        tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
    }
}

TControl* TWinControl::Controls(int index) const
{
    if (index < 0 || index >= ControlCount())
        return nullptr;
    return m_controls[static_cast<size_t>(index)];
}

void TWinControl::InsertControl(TControl* control)
{
    m_controls.push_back(control);
}

// Called from ~TControl, when the derived parts of the control are already gone, so the pointer
// serves only to identify it.
void TWinControl::RemoveControl(TControl* control)
{
    m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), control), m_controls.end());
    if (TForm* form = ParentForm())
        form->ControlRemoved(control);
}

void TWinControl::AdoptChildWidget(TControl*, QWidget* widget)
{
    widget->setParent(ClientWidget());
}

QWidget* TWinControl::ClientWidget() const
{
    return Handle();
}
QWidget* TWinControl::FocusWidget() const
{
    return Handle();
}

int TWinControl::TabOrder() const
{
    TWinControl* p = Parent();
    if (!p)
        return -1;
    auto it = std::find(p->m_tabList.begin(), p->m_tabList.end(), this);
    return it == p->m_tabList.end() ? -1 : static_cast<int>(it - p->m_tabList.begin());
}

// The control is taken out before clamping, so the limit is the number of its siblings. In A, B,
// C, moving A to 5 leaves B, C, clamps to 2 and gives B, C, A.
void TWinControl::SetTabOrder(int order)
{
    TWinControl* p = Parent();
    if (!p)
        return;
    auto& tabs = p->m_tabList;
    tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
    order = std::clamp(order, 0, static_cast<int>(tabs.size()));
    tabs.insert(tabs.begin() + order, this);
}

// A widget that accepts no focus stays that way. Without a tab stop, the others can still be
// focused by a click.
void TWinControl::SetTabStop(bool tabStop)
{
    m_tabStop = tabStop;
    if (QWidget* w = FocusWidget()) {
        if (w->focusPolicy() != Qt::NoFocus)
            w->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

bool TWinControl::CanFocus() const
{
    return Showing() && EnabledChain();
}

bool TWinControl::Focused() const
{
    TForm* form = ParentForm();
    return form && form->ActiveControl() == this;
}

void TWinControl::SetFocus()
{
    TForm* form = ParentForm();
    if (!form) {
        if (QWidget* w = FocusWidget())
            w->setFocus(Qt::OtherFocusReason);
        return;
    }
    // VCL raises for a hidden or disabled control; here the request is dropped.
    if (!CanFocus())
        return;
    form->FocusControl(this);
}

void TWinControl::SetImeMode(TImeMode mode)
{
    m_imeMode = mode;
    ReapplyImeMode();
}

// A control may consist of several watched widgets, so the mode goes to each of them and to the
// focus widget, which need not be among them.
void TWinControl::ReapplyImeMode()
{
    if (m_bridge)
        for (QWidget* w : m_bridge->Watched())
            impl::ApplyImeMode(w, m_imeMode);
    impl::ApplyImeMode(FocusWidget(), m_imeMode);
}

// Depth first: a container comes directly before its own descendants. Hidden, disabled and
// non-tab-stop controls are included, so callers must filter.
void TWinControl::TabOrderList(std::vector<TWinControl*>& out) const
{
    for (TWinControl* c : m_tabList) {
        out.push_back(c);
        c->TabOrderList(out);
    }
}

// Children are placed before the base class fires OnResize, so a handler sees the finished layout.
void TWinControl::Resized(int oldWidth, int oldHeight)
{
    AnchorChildren(oldWidth, oldHeight);
    Realign();
    TControl::Resized(oldWidth, oldHeight);
}

// Shifts or stretches unaligned children by the change in size. An enabled resize kit on the form
// replaces this.
void TWinControl::AnchorChildren(int oldWidth, int oldHeight)
{
    TForm* form = ParentForm();
    if (form && form->m_resizeKit && form->m_resizeKit->Enabled())
        return;
    const int dw = Width() - oldWidth;
    const int dh = Height() - oldHeight;
    if (dw == 0 && dh == 0)
        return;
    for (TControl* c : m_controls) {
        if (c->m_align != alNone)
            continue;
        TAnchors a = c->m_anchors;
        int l = c->m_left, t = c->m_top, w = c->m_width, h = c->m_height;
        // With the parent 30 wider, a child at left 10 and width 80 becomes 110 wide if anchored
        // left and right, or moves to left 40 if anchored right only. With neither it stays put.
        if (a.Contains(akRight)) {
            if (a.Contains(akLeft))
                w += dw;
            else
                l += dw;
        }
        if (a.Contains(akBottom)) {
            if (a.Contains(akTop))
                h += dh;
            else
                t += dh;
        }
        c->SetBoundsRaw(l, t, w, h);
    }
}

// Each aligned child cuts a strip off the remaining rectangle, in the order top, bottom, left,
// right, and client children get the rest. In a 200 by 100 area at the origin, a top of 20, a
// bottom of 10 and a left of 50 leave the client at 50,20 with size 150 by 70. m_aligning stops
// the child moves from starting this again.
void TWinControl::Realign()
{
    if (m_aligning)
        return;
    m_aligning = true;
    TRect r = AlignRect();
    // Works on a copy, so sorting does not disturb the stacking order in m_controls.
    auto collect = [this](TAlign align) {
        std::vector<TControl*> list;
        for (TControl* c : m_controls)
            if (c->m_align == align && c->m_visible)
                list.push_back(c);
        return list;
    };
    auto tops = collect(alTop);
    // The current position decides who sits nearest the edge; equal positions keep their order in
    // m_controls.
    std::stable_sort(tops.begin(), tops.end(), [](TControl* a, TControl* b) { return a->m_top < b->m_top; });
    for (TControl* c : tops) {
        c->SetBoundsRaw(r.Left, r.Top, r.Width(), c->m_height);
        r.Top += c->m_height;
    }
    auto bottoms = collect(alBottom);
    // Sorted by lower edge, lowest first, since that one is placed against the bottom.
    std::stable_sort(bottoms.begin(), bottoms.end(),
                     [](TControl* a, TControl* b) { return a->m_top + a->m_height > b->m_top + b->m_height; });
    for (TControl* c : bottoms) {
        c->SetBoundsRaw(r.Left, r.Bottom - c->m_height, r.Width(), c->m_height);
        r.Bottom -= c->m_height;
    }
    auto lefts = collect(alLeft);
    std::stable_sort(lefts.begin(), lefts.end(), [](TControl* a, TControl* b) { return a->m_left < b->m_left; });
    for (TControl* c : lefts) {
        c->SetBoundsRaw(r.Left, r.Top, c->m_width, std::max(0, r.Height()));
        r.Left += c->m_width;
    }
    auto rights = collect(alRight);
    std::stable_sort(rights.begin(), rights.end(),
                     [](TControl* a, TControl* b) { return a->m_left + a->m_width > b->m_left + b->m_width; });
    for (TControl* c : rights) {
        c->SetBoundsRaw(r.Right - c->m_width, r.Top, c->m_width, std::max(0, r.Height()));
        r.Right -= c->m_width;
    }
    // The rectangle is not reduced here, so several client children get the same area and overlap.
    for (TControl* c : collect(alClient))
        c->SetBoundsRaw(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
    m_aligning = false;
}

// Children are told even when this control has no widget yet. ParentFontChanged ignores the call
// in a child with its own font.
void TWinControl::ApplyFont()
{
    TControl::ApplyFont();
    for (TControl* c : m_controls)
        c->ParentFontChanged(Font());
}

// A child that has its own colour, or already has this one, stops the change there, and its
// descendants are not visited.
void TWinControl::ApplyColor()
{
    TControl::ApplyColor();
    for (TControl* c : m_controls)
        c->ParentColorChanged(Color());
}

} // namespace vcl
