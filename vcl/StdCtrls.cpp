/*
 * Implements VCL's standard controls on Qt widgets. A constructor makes the widget, sets default
 * bounds, attaches it and, for controls that take input, connects its signals; from there user
 * input goes into the control's own fields and on to Click or OnChange. Memo, combo box and list
 * box hold their contents themselves, and changes made by code are drawn later, through
 * ScheduleSync and SyncView. TEdit instead reads and writes its text straight in the QLineEdit.
 * Flags such as m_pushing mark a write to the widget, so that the signals it causes are not taken
 * for the user's input.
 */
#include "vcl/StdCtrls.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QScrollBar>
#include <algorithm>
#include <functional>
#include "vcl/impl/Bridge.h"
#include "vcl/impl/ListModel.h"

namespace vcl {

using impl::FromQ;
using impl::ToQ;

namespace {

// Sees a mouse press before the view acts on it.
class PressWatch final : public QObject {
public:
    PressWatch(QObject* parent, std::function<void()> seen) : QObject(parent), m_seen(std::move(seen)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            m_seen();
        return false;
    }

private:
    std::function<void()> m_seen;
};

QPalette WithRole(QWidget* w, QPalette::ColorRole role, TColor color)
{
    QPalette pal = w->palette();
    pal.setColor(role, impl::ToQColor(color));
    return pal;
}

Qt::Alignment HorizontalAlign(TAlignment a)
{
    switch (a) {
    case taRightJustify: return Qt::AlignRight;
    case taCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

// Combo box whose popup reports itself as VCL's OnDropDown / OnCloseUp.
class ComboWidget : public QComboBox {
public:
    explicit ComboWidget(TComboBox* owner) : m_owner(owner) {}
    // OnDropDown runs before the popup opens, and OnCloseUp after it has closed.
    void showPopup() override
    {
        if (m_owner->OnDropDown)
            impl::Deliver(m_owner, [this] { m_owner->OnDropDown(m_owner); });
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (m_owner->OnCloseUp)
            impl::Deliver(m_owner, [this] { m_owner->OnCloseUp(m_owner); });
    }

private:
    TComboBox* m_owner;
};

// A click only ever checks a radio button; unchecking is the siblings' part.
class RadioWidget : public QRadioButton {
protected:
    // A checkable button toggles on a click by default; without Qt's exclusivity a second click
    // would uncheck it.
    void nextCheckState() override
    {
        if (!isChecked())
            setChecked(true);
    }
};

// The list view under a list box. Its current item follows the user only:
// Qt makes the first item current when the focus arrives on a list without
// one, which VCL never does, and what moves the current item outside a key
// or a mouse action of the user (a model reset, say) is no pick either.
class ListWidget : public QListView {
public:
    // True while a key or mouse handler below is on the stack. The currentChanged connection in
    // TListBox::Construct asks it to tell a user's pick from another change.
    bool UserActing() const { return m_acting > 0; }

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        if (currentIndex().isValid()) {
            QListView::focusInEvent(e);
            return;
        }
        // Skips the item view's handler, which would choose a current item; the repaint it would
        // have done is requested by hand.
        QAbstractScrollArea::focusInEvent(e);
        viewport()->update();
    }
    void keyPressEvent(QKeyEvent* e) override { Acting([&] { QListView::keyPressEvent(e); }); }
    void mousePressEvent(QMouseEvent* e) override { Acting([&] { QListView::mousePressEvent(e); }); }
    void mouseMoveEvent(QMouseEvent* e) override { Acting([&] { QListView::mouseMoveEvent(e); }); }
    void mouseReleaseEvent(QMouseEvent* e) override { Acting([&] { QListView::mouseReleaseEvent(e); }); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { Acting([&] { QListView::mouseDoubleClickEvent(e); }); }

private:
    template <class F>
    void Acting(F&& f)
    {
        // A counter and not a flag, since one handler can run inside another; the destructor takes
        // the count back even when f throws.
        struct Mark {
            int& n;
            explicit Mark(int& c) : n(++c) {}
            ~Mark() { --n; }
        } mark(m_acting);
        f();
    }
    int m_acting = 0;
};

} // namespace

// ---- TLabel

TLabel::TLabel(TWinControl* parent, UnicodeStringView name) : TControl(parent, name)
{
    SetParentColor(true);
    auto* w = new QLabel;
    w->setTextFormat(Qt::PlainText);
    w->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetBounds(0, 0, 65, 13);
    AttachWidget(w);
    Refresh();
}

UnicodeString TLabel::AccessibleText() const
{
    return m_caption;
}

void TLabel::SetCaption(UnicodeStringView caption)
{
    if (caption == m_caption)
        return;
    m_caption = UnicodeString(caption);
    Refresh();
}

void TLabel::Refresh()
{
    auto* w = static_cast<QLabel*>(Handle());
    // The widget gets the text as it should appear: without the accelerator mark if
    // m_showAccelChar is set, and with single line feeds as line breaks.
    QString text = m_showAccelChar ? impl::StripAccel(m_caption) : ToQ(m_caption);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    w->setText(text);
    Qt::Alignment v = m_layout == tlCenter ? Qt::AlignVCenter : m_layout == tlBottom ? Qt::AlignBottom : Qt::AlignTop;
    w->setAlignment(HorizontalAlign(m_alignment) | v);
    w->setWordWrap(m_wordWrap);
    UpdateAccessibleName();
    AdjustSize();
}

void TLabel::AdjustSize()
{
    if (!m_autoSize || !Handle())
        return;
    QFontMetrics fm(impl::ToQFont(Font()));
    QString text = static_cast<QLabel*>(Handle())->text();
    // An empty caption is measured as one space, so that the label keeps the height of a line.
    if (text.isEmpty())
        text = QStringLiteral(" ");
    QRect r;
    if (m_wordWrap)
        r = fm.boundingRect(QRect(0, 0, std::max(1, Width()), 100000), Qt::TextWordWrap, text);
    else
        r = fm.boundingRect(QRect(0, 0, 100000, 100000), 0, text);
    int w = m_wordWrap ? Width() : r.width();
    int h = r.height();
    // A right-justified label keeps its right edge, as VCL's AdjustBounds does.
    int left = m_alignment == taRightJustify && !m_wordWrap ? Left() + Width() - w : Left();
    // With Left 100, Width 65 and new text 40 wide, a right-justified label gets left 100 + 65 -
    // 40 = 125, and its right edge stays at 165.
    SetBoundsRaw(left, Top(), w, h);
}

void TLabel::SetAutoSize(bool v)
{
    m_autoSize = v;
    AdjustSize();
}
void TLabel::SetAlignment(TAlignment a)
{
    m_alignment = a;
    Refresh();
}
void TLabel::SetLayout(TTextLayout l)
{
    m_layout = l;
    Refresh();
}
void TLabel::SetWordWrap(bool wrap)
{
    m_wordWrap = wrap;
    Refresh();
}
void TLabel::SetTransparent(bool t)
{
    m_transparent = t;
    ApplyColor();
}
void TLabel::SetShowAccelChar(bool show)
{
    m_showAccelChar = show;
    Refresh();
}

void TLabel::ApplyFont()
{
    TControl::ApplyFont();
    AdjustSize();
}

void TLabel::ApplyColor()
{
    QWidget* w = Handle();
    if (!w)
        return;
    // The background is filled only for a colour of the label's own; otherwise the parent shows
    // through.
    bool fill = !m_transparent && !ParentColor();
    w->setAutoFillBackground(fill);
    if (fill)
        w->setPalette(WithRole(w, QPalette::Window, Color()));
}

// ---- TEdit

TEdit::TEdit(TWinControl* parent, UnicodeStringView name) : TWinControl(parent, name)
{
    auto* w = new QLineEdit;
    SetColor(clWindow);
    SetBounds(0, 0, 121, 21);
    AttachWidget(w);
    // textChanged fires for text set by code as well as for typed text, so SetText reaches
    // OnChange without calling it.
    QObject::connect(w, &QLineEdit::textChanged, w, impl::Guarded(this, [this](const QString&) {
                         if (OnChange)
                             OnChange(this);
                     }));
}

static QLineEdit* LineOf(const TEdit* e)
{
    return static_cast<QLineEdit*>(e->Handle());
}

UnicodeString TEdit::Text() const
{
    return FromQ(LineOf(this)->text());
}

void TEdit::SetText(UnicodeStringView text)
{
    QLineEdit* w = LineOf(this);
    QString q = ToQ(text);
    // QLineEdit::setText clears the selection and the undo history and moves the cursor even when
    // the text is the same; returning here keeps them.
    if (w->text() == q)
        return;
    w->setText(q);
}

// MaxLength limits what the user types (FilterChar), never a text set by code, as in VCL.
void TEdit::SetMaxLength(int length)
{
    m_maxLength = std::max(0, length);
}

bool TEdit::ReadOnly() const
{
    return LineOf(this)->isReadOnly();
}
void TEdit::SetReadOnly(bool readOnly)
{
    LineOf(this)->setReadOnly(readOnly);
    // Qt changes the widget's input method settings along with read-only and echo mode, so the IME
    // mode is applied again after both.
    ReapplyImeMode();
}

void TEdit::SetPasswordChar(char16_t c)
{
    m_passwordChar = c;
    LineOf(this)->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
    ReapplyImeMode();
}

void TEdit::SetAlignment(TAlignment a)
{
    m_alignment = a;
    LineOf(this)->setAlignment(HorizontalAlign(a) | Qt::AlignVCenter);
}

void TEdit::SetCharCase(TEditCharCase c)
{
    m_charCase = c;
    // Converts the text already there; later typing goes through FilterChar. A real change runs
    // OnChange through textChanged.
    if (c == ecUpperCase)
        SetText(plat::UpperCase(Text()));
    else if (c == ecLowerCase)
        SetText(plat::LowerCase(Text()));
}

// Works on one typed character in place; 0 drops it. Control characters such as Backspace pass
// before the limits apply, or a full edit could not be shortened.
void TEdit::FilterChar(char16_t& ch)
{
    if (ch < 0x20)
        return;
    if (m_maxLength > 0) {
        QLineEdit* w = LineOf(this);
        // The selection is about to be replaced, so it does not count: with MaxLength 5, five
        // characters of which two are selected count as 3, and the character is accepted.
        if (w->text().size() - w->selectedText().size() >= m_maxLength) {
            ch = 0;
            return;
        }
    }
    if (m_numbersOnly && !(ch >= u'0' && ch <= u'9')) {
        ch = 0;
        return;
    }
    // The two cases of these letters lie 32 apart: 'a' is 97 and becomes 65, 'A'.
    if (m_charCase == ecUpperCase && ch >= u'a' && ch <= u'z')
        ch = static_cast<char16_t>(ch - 32);
    if (m_charCase == ecLowerCase && ch >= u'A' && ch <= u'Z')
        ch = static_cast<char16_t>(ch + 32);
}

void TEdit::Entering()
{
    if (m_autoSelect)
        SelectAll();
}

int TEdit::SelStart() const
{
    QLineEdit* w = LineOf(this);
    // selectionStart gives -1 when nothing is selected; the cursor position stands in for it.
    return w->hasSelectedText() ? static_cast<int>(w->selectionStart()) : w->cursorPosition();
}
void TEdit::SetSelStart(int start)
{
    // Moving the cursor drops the selection, so SelStart has to be set before SelLength.
    LineOf(this)->setCursorPosition(std::max(0, start));
}
int TEdit::SelLength() const
{
    return static_cast<int>(LineOf(this)->selectedText().size());
}
void TEdit::SetSelLength(int length)
{
    LineOf(this)->setSelection(SelStart(), std::max(0, length));
}
UnicodeString TEdit::SelText() const
{
    return FromQ(LineOf(this)->selectedText());
}
void TEdit::SetSelText(UnicodeStringView text)
{
    // insert replaces the selected text, or adds at the cursor when nothing is selected.
    LineOf(this)->insert(ToQ(text));
}
void TEdit::SelectAll()
{
    LineOf(this)->selectAll();
}

void TEdit::ApplyColor()
{
    if (Handle())
        Handle()->setPalette(WithRole(Handle(), QPalette::Base, Color()));
}

// ---- TMemo

TMemo::TMemo(TWinControl* parent, UnicodeStringView name) : TWinControl(parent, name)
{
    // Changes made to the lines by code arrive in LinesChanged; ViewEdited silences it with
    // m_pulling while it stores the user's text.
    m_lines.OnChange = [this] { LinesChanged(); };
    auto* w = new QPlainTextEdit;
    w->setTabChangesFocus(true);
    SetColor(clWindow);
    SetBounds(0, 0, 185, 89);
    AttachWidget(w);
    // Mouse events reach a scroll area's viewport and not the widget itself, so the viewport is
    // watched too.
    WatchWidget(w->viewport());
    QObject::connect(w, &QPlainTextEdit::textChanged, w, impl::Guarded(this, [this] { ViewEdited(); }));
}

TMemo::~TMemo()
{
    // m_lines outlives this destructor's body; a change after it must not call back into the memo.
    m_lines.OnChange = nullptr;
}

UnicodeString TMemo::Text() const
{
    UnicodeString t = m_lines.Text();
    // One closing line break is dropped, so lines that read "one" plus a break come back as "one".
    if (plat::EndsWith(t, u"\r\n"))
        t.resize(t.size() - 2);
    return t;
}

void TMemo::SetText(UnicodeStringView text)
{
    m_lines.SetText(text);
}

void TMemo::LinesChanged()
{
    // The text came from the view: writing it back would be needless, and ViewEdited runs OnChange
    // itself.
    if (m_pulling)
        return;
    ScheduleSync();
    if (OnChange)
        OnChange(this);
}

void TMemo::SyncView()
{
    auto* w = static_cast<QPlainTextEdit*>(Handle());
    // setPlainText emits textChanged; without the flag ViewEdited would take it for typing, store
    // the text again and run OnChange a second time.
    m_pushing = true;
    w->setPlainText(ToQ(Text()));
    m_pushing = false;
}

void TMemo::ViewEdited()
{
    if (m_pushing)
        return;
    auto* w = static_cast<QPlainTextEdit*>(Handle());
    m_pulling = true;
    m_lines.SetText(FromQ(w->toPlainText()));
    m_pulling = false;
    if (OnChange)
        OnChange(this);
}

void TMemo::FilterChar(char16_t& ch)
{
    if (ch == 13 && !m_wantReturns)
        ch = 0;
    if (ch >= 0x20 && m_maxLength > 0 && static_cast<QPlainTextEdit*>(Handle())->toPlainText().size() >= m_maxLength)
        ch = 0;
}

void TMemo::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    static_cast<QPlainTextEdit*>(Handle())->setReadOnly(readOnly);
    ReapplyImeMode();
}

void TMemo::SetWordWrap(bool wrap)
{
    m_wordWrap = wrap;
    static_cast<QPlainTextEdit*>(Handle())->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth
                                                                 : QPlainTextEdit::NoWrap);
}

void TMemo::SetScrollBars(TScrollStyle style)
{
    m_scrollBars = style;
    auto* w = static_cast<QPlainTextEdit*>(Handle());
    bool h = style == ssHorizontal || style == ssBoth;
    bool v = style == ssVertical || style == ssBoth;
    w->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    w->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::SelectAll()
{
    // A pending text change must reach the widget first, as a later setPlainText would undo the
    // selection.
    impl::Access::SyncNow(this);
    static_cast<QPlainTextEdit*>(Handle())->selectAll();
}

void TMemo::ApplyColor()
{
    if (Handle())
        Handle()->setPalette(WithRole(Handle(), QPalette::Base, Color()));
}

// ---- TButton

TButton::TButton(TWinControl* parent, UnicodeStringView name) : TButton(parent, name, new QPushButton) {}

// Takes the widget from outside, so a derived button can bring another kind; one that is no
// QAbstractButton gets no click connection here.
TButton::TButton(TWinControl* parent, UnicodeStringView name, QWidget* widget) : TWinControl(parent, name)
{
    SetBounds(0, 0, 75, 25);
    AttachWidget(widget);
    if (auto* b = qobject_cast<QAbstractButton*>(widget))
        QObject::connect(b, &QAbstractButton::clicked, b, impl::Guarded(this, [this, b] {
                             // A click can come by other means than the mouse, the accessibility
                             // interface for one, so a modal window in front is checked for here.
                             if (!impl::BlockedByModal(b))
                                 Click();
                         }));
}

UnicodeString TButton::AccessibleText() const
{
    return m_caption;
}

void TButton::SetCaption(UnicodeStringView caption)
{
    m_caption = UnicodeString(caption);
    if (auto* b = qobject_cast<QAbstractButton*>(Handle()))
        b->setText(ToQ(caption));
    UpdateAccessibleName();
}

void TButton::SetDefault(bool v)
{
    m_default = v;
    if (auto* b = qobject_cast<QPushButton*>(Handle()))
        b->setDefault(v);
}

void TButton::Click()
{
    // Set before the inherited Click, so code that runs there can still change the form's result.
    if (m_modalResult != mrNone) {
        if (TForm* form = ParentForm())
            form->SetModalResult(m_modalResult);
    }
    TWinControl::Click();
}

// ---- TCheckBox

static Qt::CheckState ToQtState(TCheckBoxState s)
{
    return s == cbChecked ? Qt::Checked : s == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked;
}

TCheckBox::TCheckBox(TWinControl* parent, UnicodeStringView name) : TWinControl(parent, name)
{
    SetParentColor(true);
    auto* w = new QCheckBox;
    SetBounds(0, 0, 97, 17);
    AttachWidget(w);
    QObject::connect(w, &QCheckBox::stateChanged, w, impl::Guarded(this, [this](int state) {
                         // Under m_pushing the change was written by this control, and SetState
                         // runs Click itself.
                         if (m_pushing)
                             return;
                         if (!impl::BlockedByModal(Handle())) {
                             UserToggled(state);
                             return;
                         }
                         // No click reached it: the box shows its state again.
                         m_pushing = true;
                         static_cast<QCheckBox*>(Handle())->setCheckState(ToQtState(m_state));
                         m_pushing = false;
                     }));
}

UnicodeString TCheckBox::AccessibleText() const
{
    return m_caption;
}

void TCheckBox::SetCaption(UnicodeStringView caption)
{
    m_caption = UnicodeString(caption);
    static_cast<QCheckBox*>(Handle())->setText(ToQ(caption));
    UpdateAccessibleName();
}

void TCheckBox::SetState(TCheckBoxState state)
{
    // Grayed needs the third state allowed, so it is switched on instead of the value being
    // refused.
    if (state == cbGrayed && !m_allowGrayed)
        SetAllowGrayed(true);
    if (state == m_state)
        return;
    m_state = state;
    m_pushing = true;
    static_cast<QCheckBox*>(Handle())->setCheckState(ToQtState(state));
    m_pushing = false;
    // Setting the state from code runs Click as well, and does so last, when field and box agree.
    Click();
}

void TCheckBox::UserToggled(int qtState)
{
    TCheckBoxState s = qtState == Qt::Checked ? cbChecked : qtState == Qt::PartiallyChecked ? cbGrayed : cbUnchecked;
    if (s == m_state)
        return;
    m_state = s;
    Click();
}

void TCheckBox::SetAllowGrayed(bool v)
{
    m_allowGrayed = v;
    static_cast<QCheckBox*>(Handle())->setTristate(v);
}

void TCheckBox::SetAlignment(TAlignment a)
{
    m_alignment = a;
    // taLeftJustify puts the text to the left of the box, which Qt gives with a right-to-left
    // layout.
    Handle()->setLayoutDirection(a == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

void TCheckBox::ApplyColor()
{
    QWidget* w = Handle();
    if (!w)
        return;
    w->setAutoFillBackground(!ParentColor());
    if (!ParentColor())
        w->setPalette(WithRole(w, QPalette::Window, Color()));
}

// ---- TRadioButton

TRadioButton::TRadioButton(TWinControl* parent, UnicodeStringView name) : TWinControl(parent, name)
{
    SetParentColor(true);
    auto* w = new RadioWidget;
    // Qt's own exclusivity is off: SetChecked unchecks the siblings, so that m_checked and the
    // widgets stay in step.
    w->setAutoExclusive(false);
    SetBounds(0, 0, 113, 17);
    AttachWidget(w);
    // Only a click that checks it changes a radio button; anything else that
    // toggled the widget (the accessibility interface's toggle of a checked
    // one, or of one behind a modal window) is put back.
    QObject::connect(w, &QRadioButton::toggled, w, impl::Guarded(this, [this, w](bool on) {
                         // On a user's click Qt has already checked the widget while m_checked is
                         // still false, and SetChecked(true) does the rest. In the other cases
                         // Push puts the widget back to m_checked.
                         if (on && !m_checked && !impl::BlockedByModal(w))
                             SetChecked(true);
                         else
                             Push();
                     }));
}

UnicodeString TRadioButton::AccessibleText() const
{
    return m_caption;
}

void TRadioButton::SetCaption(UnicodeStringView caption)
{
    m_caption = UnicodeString(caption);
    static_cast<QRadioButton*>(Handle())->setText(ToQ(caption));
    UpdateAccessibleName();
}

void TRadioButton::Push()
{
    auto* w = static_cast<QRadioButton*>(Handle());
    if (w->isChecked() == m_checked)
        return;
    // Blocked, or toggled would come back into the constructor's handler in the middle of an
    // update.
    QSignalBlocker block(w);
    w->setChecked(m_checked);
}

void TRadioButton::SetChecked(bool checked)
{
    if (checked == m_checked) {
        Push();
        return;
    }
    m_checked = checked;
    Push();
    if (!checked)
        return;
    if (TWinControl* p = Parent()) {
        // Radio buttons directly under the same parent form a group. The others are unchecked
        // through the field and Push, without a Click of their own.
        for (int i = 0; i < p->ControlCount(); ++i) {
            auto* other = dynamic_cast<TRadioButton*>(p->Controls(i));
            if (other && other != this && other->m_checked) {
                other->m_checked = false;
                other->Push();
            }
        }
    }
    Click();
}

void TRadioButton::ApplyColor()
{
    QWidget* w = Handle();
    if (!w)
        return;
    w->setAutoFillBackground(!ParentColor());
    if (!ParentColor())
        w->setPalette(WithRole(w, QPalette::Window, Color()));
}

// ---- TComboBox

TComboBox::TComboBox(TWinControl* parent, UnicodeStringView name) : TWinControl(parent, name)
{
    m_items.OnChange = [this] { ItemsChanged(); };
    auto* w = new ComboWidget(this);
    w->setEditable(true);
    // The widget must not add typed text to the list or complete it: m_items and m_text decide
    // what is shown.
    w->setInsertPolicy(QComboBox::NoInsert);
    w->setCompleter(nullptr);
    w->setMaxVisibleItems(m_dropDownCount);
    SetColor(clWindow);
    SetBounds(0, 0, 145, 21);
    AttachWidget(w);
    WatchWidget(w->lineEdit());
    QObject::connect(w, qOverload<int>(&QComboBox::activated), w, impl::Guarded(this, [this](int index) {
                         if (!m_pushing)
                             UserChose(index);
                     }));
    QObject::connect(w->lineEdit(), &QLineEdit::textEdited, w, impl::Guarded(this, [this](const QString& text) {
                         if (!m_pushing)
                             UserEdited(FromQ(text));
                     }));
}

TComboBox::~TComboBox()
{
    m_items.OnChange = nullptr;
}

QWidget* TComboBox::FocusWidget() const
{
    auto* w = static_cast<QComboBox*>(Handle());
    return w->lineEdit() ? static_cast<QWidget*>(w->lineEdit()) : w;
}

void TComboBox::ItemsChanged()
{
    m_itemsDirty = true;
    if (m_items.Count() == 0) {
        // Emptying the list empties the edit too, as the Windows combo does.
        m_itemIndex = -1;
        m_text.clear();
    } else if (m_itemIndex >= m_items.Count()) {
        // Only the index is dropped; m_text stays, and an editable combo goes on showing it.
        m_itemIndex = -1;
    }
    ScheduleSync();
}

void TComboBox::SyncView()
{
    auto* w = static_cast<QComboBox*>(Handle());
    m_pushing = true;
    if (m_itemsDirty) {
        QStringList list;
        list.reserve(m_items.Count());
        for (const UnicodeString& s : m_items.Lines())
            list.append(ToQ(s));
        // Filling an empty combo can make its first item current, and setCurrentIndex rewrites the
        // edit text. So the items come first, then the index, then the text, which may match no
        // item.
        w->clear();
        w->addItems(list);
        m_itemsDirty = false;
    }
    w->setCurrentIndex(m_itemIndex);
    if (Editable() && w->lineEdit())
        w->setEditText(ToQ(m_text));
    m_pushing = false;
}

UnicodeString TComboBox::Text() const
{
    if (Editable())
        return m_text;
    // A list-only combo has no free text, so its text is that of the chosen item, or empty at
    // index -1.
    return m_itemIndex >= 0 && m_itemIndex < m_items.Count() ? m_items[m_itemIndex] : UnicodeString();
}

void TComboBox::SetItemIndex(int index)
{
    if (index < -1 || index >= m_items.Count())
        index = -1;
    m_itemIndex = index;
    // The text follows the index, and -1 empties it. No handler runs here, nor in SetText below.
    m_text = index >= 0 ? m_items[index] : UnicodeString();
    ScheduleSync();
}

void TComboBox::SetText(UnicodeStringView text)
{
    int found = -1;
    for (int i = 0; i < m_items.Count(); ++i)
        if (m_items[i] == text) {
            found = i;
            break;
        }
    // Without an edit, a text that is not in the list is ignored and the present choice stays.
    if (!Editable()) {
        if (found >= 0)
            SetItemIndex(found);
        return;
    }
    m_text = UnicodeString(text);
    m_itemIndex = found;
    ScheduleSync();
}

void TComboBox::UserChose(int index)
{
    if (index < 0 || index >= m_items.Count())
        return;
    m_itemIndex = index;
    m_text = m_items[index];
    // Click may run code that destroys the combo; the token tells before members are used again.
    auto alive = AliveToken();
    Click();
    if (alive.expired())
        return;
    // OnChange stands in when there is no OnSelect; the two never both run for one choice.
    if (OnSelect)
        OnSelect(this);
    else if (OnChange)
        OnChange(this);
}

void TComboBox::UserEdited(UnicodeStringView text)
{
    m_text = UnicodeString(text);
    // Typed text that equals an item takes that item's index at once; the first of equal items
    // wins.
    m_itemIndex = -1;
    for (int i = 0; i < m_items.Count(); ++i)
        if (m_items[i] == text) {
            m_itemIndex = i;
            break;
        }
    if (OnChange)
        OnChange(this);
}

void TComboBox::SetStyle(TComboBoxStyle style)
{
    // Owner-drawn styles are treated as csDropDownList, and that is the value m_style keeps.
    if (style == csOwnerDrawFixed || style == csOwnerDrawVariable)
        style = csDropDownList;
    if (style == m_style)
        return;
    m_style = style;
    auto* w = static_cast<QComboBox*>(Handle());
    m_pushing = true;
    w->setEditable(Editable());
    if (Editable()) {
        w->setInsertPolicy(QComboBox::NoInsert);
        w->setCompleter(nullptr);
        // setEditable(true) makes a new line edit, so the constructor's watch and connection have
        // to be set up again.
        WatchWidget(w->lineEdit());
        QObject::connect(w->lineEdit(), &QLineEdit::textEdited, w, impl::Guarded(this, [this](const QString& text) {
                             if (!m_pushing)
                                 UserEdited(FromQ(text));
                         }));
    }
    m_pushing = false;
    ReapplyImeMode();
    if (!Editable())
        m_text.clear();
    ScheduleSync();
}

void TComboBox::SetDropDownCount(int count)
{
    m_dropDownCount = std::max(1, count);
    static_cast<QComboBox*>(Handle())->setMaxVisibleItems(m_dropDownCount);
}

void TComboBox::SetMaxLength(int length)
{
    m_maxLength = std::max(0, length);
    // 0 means no limit of the combo's own, which is QLineEdit's default of 32767.
    if (auto* le = static_cast<QComboBox*>(Handle())->lineEdit())
        le->setMaxLength(m_maxLength ? m_maxLength : 32767);
}

void TComboBox::Clear()
{
    m_items.Clear();
    // Reset here too, so that typed text goes even when the list was empty already.
    m_itemIndex = -1;
    m_text.clear();
    ScheduleSync();
}

void TComboBox::SelectAll()
{
    impl::Access::SyncNow(this);
    if (auto* le = static_cast<QComboBox*>(Handle())->lineEdit())
        le->selectAll();
}

bool TComboBox::DroppedDown() const
{
    return static_cast<QComboBox*>(Handle())->view()->isVisible();
}

void TComboBox::SetDroppedDown(bool down)
{
    if (Application && Application->Scripted())
        return;
    // The popup should show the present items. The calls below reach ComboWidget's overrides, so
    // OnDropDown and OnCloseUp run as they do for the user.
    impl::Access::SyncNow(this);
    auto* w = static_cast<QComboBox*>(Handle());
    if (down)
        w->showPopup();
    else
        w->hidePopup();
}

void TComboBox::ApplyColor()
{
    if (Handle())
        Handle()->setPalette(WithRole(Handle(), QPalette::Base, Color()));
}

// ---- TListBox

TListBox::TListBox(TWinControl* parent, UnicodeStringView name) : TListBox(parent, name, false) {}

TListBox::TListBox(TWinControl* parent, UnicodeStringView name, bool checkable) : TWinControl(parent, name)
{
    Construct(checkable);
}

void TListBox::Construct(bool checkable)
{
    m_items.OnChange = [this] { ItemsChanged(); };
    auto* view = new ListWidget;
    m_model = new impl::ListModel(this, checkable, view);
    view->setModel(m_model);
    view->setUniformItemSizes(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 97);
    AttachWidget(view);
    WatchWidget(view->viewport());
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view,
                     impl::Guarded(this, [this, view](const QModelIndex& current, const QModelIndex&) {
                         if (m_pushing)
                             return;
                         if (view->UserActing() && !impl::BlockedByModal(view))
                             UserSelected(current.isValid() ? current.row() : -1);
                         else
                             ScheduleSync(); // not the user's pick: the view shows ItemIndex again
                     }));
    // A click on the item already current changes nothing in the view, yet
    // VCL runs OnClick for it as for any other.
    view->viewport()->installEventFilter(new PressWatch(view, [this] { m_rowAtPress = m_itemIndex; }));
    QObject::connect(view, &QAbstractItemView::pressed, view, impl::Guarded(this, [this](const QModelIndex& index) {
                         // With ItemIndex 2, a press on row 2 finds before = 2 and clicks here. A
                         // press on row 4 has already gone through UserSelected, which clicked;
                         // before is still 2, so no second click follows.
                         const int before = m_rowAtPress;
                         m_rowAtPress = -1;
                         if (!m_pushing && index.isValid() && index.row() == before && index.row() == m_itemIndex)
                             Click();
                     }));
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                     [this, view](const QItemSelection&, const QItemSelection&) {
                         // m_selected follows the view for a multiple selection alone;
                         // UserSelected keeps it for a single one.
                         if (m_pushing || !m_multiSelect)
                             return;
                         std::fill(m_selected.begin(), m_selected.end(), false);
                         for (const QModelIndex& i : view->selectionModel()->selectedIndexes())
                             if (i.row() < static_cast<int>(m_selected.size()))
                                 m_selected[i.row()] = true;
                     });
}

TListBox::~TListBox()
{
    m_items.OnChange = nullptr;
}

void TListBox::ItemsChanged()
{
    m_itemsDirty = true;
    // m_selected must be as long as m_items: SetItemIndex and UserSelected check an index against
    // the items and then use it on the flags.
    m_selected.resize(static_cast<size_t>(m_items.Count()), false);
    if (m_itemIndex >= m_items.Count())
        m_itemIndex = -1;
    ScheduleSync();
}

void TListBox::SyncView()
{
    auto* view = static_cast<QListView*>(Handle());
    m_pushing = true;
    if (m_itemsDirty) {
        // Comes first, since the indexes made below belong to the refreshed model.
        m_model->Refresh();
        m_itemsDirty = false;
    }
    QItemSelectionModel* sel = view->selectionModel();
    if (m_multiSelect) {
        QItemSelection selection;
        for (int i = 0; i < static_cast<int>(m_selected.size()); ++i)
            if (m_selected[i])
                selection.select(m_model->index(i), m_model->index(i));
        sel->select(selection, QItemSelectionModel::ClearAndSelect);
        // NoUpdate moves the current item without touching the selection just set.
        if (m_itemIndex >= 0)
            sel->setCurrentIndex(m_model->index(m_itemIndex), QItemSelectionModel::NoUpdate);
    } else if (m_itemIndex >= 0) {
        sel->setCurrentIndex(m_model->index(m_itemIndex), QItemSelectionModel::ClearAndSelect);
    } else {
        sel->clear();
    }
    if (m_topIndex > 0 && m_topIndex < m_model->rowCount())
        view->scrollTo(m_model->index(m_topIndex), QAbstractItemView::PositionAtTop);
    m_pushing = false;
}

void TListBox::SetItemIndex(int index)
{
    if (index < -1 || index >= m_items.Count())
        index = -1;
    m_itemIndex = index;
    // In a multiple selection the other rows stay selected, and index -1 then clears no flag.
    if (!m_multiSelect)
        std::fill(m_selected.begin(), m_selected.end(), false);
    if (index >= 0)
        m_selected[static_cast<size_t>(index)] = true;
    ScheduleSync();
}

void TListBox::UserSelected(int row)
{
    if (row >= m_items.Count())
        return;
    m_itemIndex = row;
    // For a multiple selection the flags come from the selectionChanged connection. Row -1 means
    // no current item and leaves a single selection empty.
    if (!m_multiSelect) {
        std::fill(m_selected.begin(), m_selected.end(), false);
        if (row >= 0)
            m_selected[static_cast<size_t>(row)] = true;
    }
    Click();
}

void TListBox::SetMultiSelect(bool v)
{
    m_multiSelect = v;
    static_cast<QListView*>(Handle())->setSelectionMode(v ? QAbstractItemView::ExtendedSelection
                                                          : QAbstractItemView::SingleSelection);
}

bool TListBox::Selected(int index) const
{
    return index >= 0 && index < static_cast<int>(m_selected.size()) && m_selected[index];
}

void TListBox::SetSelected(int index, bool selected)
{
    if (index < 0 || index >= static_cast<int>(m_selected.size()))
        return;
    if (!m_multiSelect) {
        // In a single selection ItemIndex is the selection, so unselecting a row that is not
        // ItemIndex changes nothing.
        if (selected)
            SetItemIndex(index);
        else if (index == m_itemIndex)
            SetItemIndex(-1);
        return;
    }
    m_selected[static_cast<size_t>(index)] = selected;
    ScheduleSync();
}

int TListBox::SelCount() const
{
    if (!m_multiSelect)
        return -1; // VCL's answer for a single-selection list
    return static_cast<int>(std::count(m_selected.begin(), m_selected.end(), true));
}

void TListBox::ClearSelection()
{
    std::fill(m_selected.begin(), m_selected.end(), false);
    m_itemIndex = -1;
    ScheduleSync();
}

void TListBox::SetTopIndex(int index)
{
    // There is no upper check here; SyncView makes it against the model, so the index can be set
    // before the items.
    m_topIndex = std::max(0, index);
    ScheduleSync();
}

void TListBox::SetItemHeight(int h)
{
    m_itemHeight = std::max(1, h);
    m_model->SetRowHeight(m_itemHeight);
}

int TListBox::ItemAtPos(TPoint pos, bool existing) const
{
    auto* view = static_cast<QListView*>(Handle());
    // Rows are found in the view, so changes still waiting must be drawn first; the cast is needed
    // because syncing alters the control.
    impl::Access::SyncNow(const_cast<TListBox*>(this));
    // indexAt wants viewport coordinates, while pos counts from the list box itself, frame
    // included.
    QModelIndex i = view->indexAt(view->viewport()->mapFrom(view, QPoint(pos.X, pos.Y)));
    if (i.isValid())
        return i.row();
    // A point on no row gives -1, or, with existing false, the count: 5 for five items, the place
    // to append at.
    return existing ? -1 : m_items.Count();
}

void TListBox::ApplyColor()
{
    if (Handle())
        Handle()->setPalette(WithRole(Handle(), QPalette::Base, Color()));
}

// ---- TGroupBox

TGroupBox::TGroupBox(TWinControl* parent, UnicodeStringView name) : TWinControl(parent, name)
{
    // The box only frames other controls, so neither Tab nor a click gives it the focus.
    SetTabStop(false);
    auto* w = new QGroupBox;
    w->setFocusPolicy(Qt::NoFocus);
    SetBounds(0, 0, 185, 105);
    AttachWidget(w);
}

void TGroupBox::SetCaption(UnicodeStringView caption)
{
    m_caption = UnicodeString(caption);
    static_cast<QGroupBox*>(Handle())->setTitle(ToQ(caption));
    UpdateAccessibleName();
}

TRect TGroupBox::AlignRect() const
{
    // The room for aligned children starts under the caption: font height 15 in a 185 by 105 box
    // gives (2, 17, 183, 103). The max calls keep right and bottom from lying before left and top
    // in a tiny box.
    int top = QFontMetrics(impl::ToQFont(Font())).height() + 2;
    return Rect(2, top, std::max(2, Width() - 2), std::max(top, Height() - 2));
}

} // namespace vcl
