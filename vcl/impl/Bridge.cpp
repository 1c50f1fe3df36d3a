// The Qt side of every control: one event filter that turns Qt's input
// into VCL's events in VCL's order.
#include "vcl/impl/Bridge.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGestureEvent>
#include <QHash>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QSwipeGesture>
#include <QTapAndHoldGesture>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <cmath>
#include <cstdio>
#include <exception>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace vcl::impl {

namespace {

// One table for all bridges, built on first use. It holds plain pointers and owns neither side, so
// a bridge must take its entries out before its control goes away.
QHash<const QWidget*, TControl*>& Registry()
{
    static QHash<const QWidget*, TControl*> registry;
    return registry;
}

// A control's token expires when the control is destroyed. Handlers may delete the control they
// run for, so callers take the token before a handler and ask here before touching the control
// again.
bool Alive(const std::weak_ptr<void>& token)
{
    return !token.expired();
}

} // namespace

// Runs fn later from the event loop of the context's thread. Qt drops the call if the context is
// destroyed first, so the context should live as long as whatever fn uses.
void Post(QObject* context, std::function<void()> fn)
{
    QMetaObject::invokeMethod(
        context, [fn = std::move(fn)] { Dispatch(nullptr, fn); }, Qt::QueuedConnection);
}

// Must be called from inside a catch block, because the bare throw below needs a current
// exception; without one it would end the program. An exception thrown by HandleException itself
// is caught here as well and goes to stderr.
void ReportException(TObject* sender) noexcept
{
    try {
        if (Application) {
            Application->HandleException(sender);
            return;
        }
        throw;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "unknown exception\n");
    }
}

// Runs fn at once; only the report of a failure waits for the event loop, so no message box opens
// in the middle of a paint.
void DispatchAfterPaint(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (...) {
        // The exception_ptr keeps the exception alive after this catch block has ended, until the
        // queued call has used it.
        std::exception_ptr failure = std::current_exception();
        QObject* context = qApp;
        if (!context)
            return;
        QMetaObject::invokeMethod(
            context,
            [failure] {
                // Throwing it again makes it the current exception, which ReportException depends
                // on.
                try {
                    std::rethrow_exception(failure);
                } catch (...) {
                    ReportException(nullptr);
                }
            },
            Qt::QueuedConnection);
    }
}

// Climbs to the nearest registered widget, so an inner part of a composite widget leads to the
// control around it. The result is null when no ancestor is registered or the widget is null.
TControl* ControlOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        auto it = Registry().constFind(w);
        if (it != Registry().constEnd())
            return it.value();
    }
    return nullptr;
}

ControlBridge::ControlBridge(TControl* control) : m_control(control) {}

// Without this the table would go on naming a destroyed control. The widget pointers serve only as
// keys and are not dereferenced, so a widget may be gone already.
ControlBridge::~ControlBridge()
{
    for (QWidget* w : m_watched)
        Registry().remove(w);
}

// Ties a widget to the control: its events pass through this filter and ControlOf finds it. A
// control may have several watched widgets.
void ControlBridge::Watch(QWidget* widget)
{
    if (!widget)
        return;
    widget->installEventFilter(this);
    // Without tracking Qt reports moves only while a button is held, and OnMouseMove would stay
    // silent on plain hovering.
    widget->setMouseTracking(true);
    // A mouse event belongs to the control under the pointer alone, as in
    // VCL; Qt would hand one its widget ignored on to the parent's widgets.
    widget->setAttribute(Qt::WA_NoMousePropagation);
    Registry().insert(widget, m_control);
    m_watched.push_back(widget);
}

// A control without a hint takes that of its nearest parent that has one; the text is empty when
// none has.
UnicodeString HintOf(const TControl* control)
{
    for (const TControl* c = control; c; c = c->Parent())
        if (!c->Hint().empty())
            return c->Hint();
    return u"";
}

// ---- key chain

static bool FormShortCut(TForm* form, TWinControl* control, unsigned short key, TShiftState shift)
{
    // A modifier alone, or a key without a code, cannot be a shortcut.
    if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == 0)
        return false;
    TShortCut sc = ShortCut(key, shift);
    // The popup menus of the control and its parents are asked first, from the inside out, then
    // the form's main menu. The first match ends the search.
    for (TControl* c = control; c; c = c->Parent())
        if (c->PopupMenu() && c->PopupMenu()->IsShortCut(sc))
            return true;
    return form->Menu() && form->Menu()->IsShortCut(sc);
}

// Offers a key in a fixed order: shortcuts, Enter and Escape for the form's buttons, the form's
// preview, then the control. Swallowed means that the widget must not see the key, either because
// it was used or because the control is gone. A handler may write another code into key, and the
// later handlers and the caller see that one.
KeyOutcome RunKeyDown(TWinControl* control, unsigned short& key, TShiftState shift)
{
    auto alive = control->AliveToken();
    TForm* form = control->ParentForm();
    if (form) {
        auto formAlive = form->AliveToken();
        if (FormShortCut(form, control, key, shift))
            return KeyOutcome::Swallowed;
        // Menu code ran during the search, so both objects are checked before they are used again.
        if (!Alive(alive) || !Alive(formAlive))
            return KeyOutcome::Swallowed;
        // Dialog keys come before OnKeyDown, as in VCL: a focused button
        // takes Enter itself, else the form's default button does.
        bool plain = !shift.Contains(ssCtrl) && !shift.Contains(ssAlt) && !shift.Contains(ssShift);
        // A control that wants returns skips this block, and its Enter goes on to the handlers as
        // an ordinary key.
        if (plain && key == VK_RETURN && !Access::WantsReturn(control)) {
            TButton* target = dynamic_cast<TButton*>(control);
            if (!target)
                target = Access::FindButton(form, true);
            if (target) {
                target->Click();
                return KeyOutcome::Swallowed;
            }
        }
        // The second argument of FindButton selects the button: true above for the default one,
        // false here for the cancel one. Without a cancel button Escape goes on to the handlers.
        if (plain && key == VK_ESCAPE) {
            if (TButton* cancel = Access::FindButton(form, false)) {
                cancel->Click();
                return KeyOutcome::Swallowed;
            }
        }
        // When the form itself has the focus its handler runs below as the control's own; the test
        // keeps it from running twice.
        if (form != control && form->KeyPreview() && form->OnKeyDown) {
            form->OnKeyDown(form, key, shift);
            if (key == 0 || !Alive(alive))
                return KeyOutcome::Swallowed;
        }
    }
    if (control->OnKeyDown) {
        control->OnKeyDown(control, key, shift);
        if (key == 0 || !Alive(alive))
            return KeyOutcome::Swallowed;
    }
    return KeyOutcome::Pass;
}

// The character counterpart of RunKeyDown: the form's preview, then the control, with a zero
// character ending the chain.
KeyOutcome RunKeyPress(TWinControl* control, char16_t& ch)
{
    auto alive = control->AliveToken();
    TForm* form = control->ParentForm();
    if (form && form != control && form->KeyPreview() && form->OnKeyPress) {
        form->OnKeyPress(form, ch);
        if (ch == 0 || !Alive(alive))
            return KeyOutcome::Swallowed;
    }
    if (control->OnKeyPress) {
        control->OnKeyPress(control, ch);
        if (ch == 0 || !Alive(alive))
            return KeyOutcome::Swallowed;
    }
    // Comes last, so it judges the character the handlers left and not the one typed.
    Access::FilterChar(control, ch);
    return ch == 0 ? KeyOutcome::Swallowed : KeyOutcome::Pass;
}

// Nothing is returned; the caller reads key, where 0 means a handler consumed the release.
void RunKeyUp(TWinControl* control, unsigned short& key, TShiftState shift)
{
    auto alive = control->AliveToken();
    TForm* form = control->ParentForm();
    if (form && form != control && form->KeyPreview() && form->OnKeyUp) {
        form->OnKeyUp(form, key, shift);
        if (key == 0 || !Alive(alive))
            return;
    }
    if (control->OnKeyUp)
        control->OnKeyUp(control, key, shift);
}

// Turns one Qt key press into the key-down and character events. True stops the Qt event, false
// lets the widget handle it as it came.
bool ControlBridge::KeyPress(QKeyEvent* e, QWidget* receiver)
{
    auto* control = dynamic_cast<TWinControl*>(m_control);
    // bypassKeys is set while a substitute key is being sent. That key passes through this same
    // filter, and without the flag the handlers would run again for it.
    if (!control || bypassKeys)
        return false;
    auto alive = control->AliveToken();
    // A line feed (a scanner set to LF, `xdotool type` of "\n") is the Enter key here.
    const bool linefeed = e->text() == QStringLiteral("\n") && e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter;
    const unsigned short vk = linefeed ? VK_RETURN : VkFromQt(e->key(), e->modifiers());
    const TShiftState shift = ShiftFromQt(e->modifiers());
    // Shift+Tab goes backwards. The key is used up here, so neither OnKeyDown nor the widget sees
    // it.
    if (vk == VK_TAB && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt) && !Access::WantsTab(control)) {
        if (TForm* form = control->ParentForm())
            form->SelectNext(control, !shift.Contains(ssShift), true);
        return true;
    }
    unsigned short key = vk;
    // A swallowed key-down also suppresses the character, so OnKeyPress does not run for it.
    if (RunKeyDown(control, key, shift) == KeyOutcome::Swallowed)
        return true;
    if (!Alive(alive))
        return true;
    const char16_t typed = linefeed ? char16_t(13) : CharFromKeyEvent(e);
    char16_t ch = typed;
    if (typed != 0) {
        if (RunKeyPress(control, ch) == KeyOutcome::Swallowed)
            return true;
        if (!Alive(alive))
            return true;
    }
    // The widget would get a line feed it may not take for Enter, so an untouched one is replaced
    // by a Return key. This has to precede the test for changes below, which an untouched line
    // feed would not meet.
    if (linefeed && ch == typed && key == vk) {
        bypassKeys = true;
        SendKeyTo(receiver, VK_RETURN, shift);
        // The flag is a member of the bridge, so it is reset only while the control is known to be
        // alive.
        if (Alive(alive))
            bypassKeys = false;
        return true;
    }
    // If OnKeyPress turns "a" into "A", typed is 0x61 and ch is 0x41, so the original event stops
    // here and the widget is sent "A". When both key and character were changed, the character is
    // the one sent.
    if (ch != typed || key != vk) {
        // A handler changed the key: the control gets the new one instead.
        bypassKeys = true;
        if (ch != typed)
            SendCharTo(receiver, ch);
        else
            SendKeyTo(receiver, key, shift);
        if (Alive(alive))
            bypassKeys = false;
        return true;
    }
    return false;
}

bool ControlBridge::KeyRelease(QKeyEvent* e)
{
    auto* control = dynamic_cast<TWinControl*>(m_control);
    // A held key makes Qt send repeated releases; skipping them leaves one OnKeyUp for the real
    // release.
    if (!control || bypassKeys || e->isAutoRepeat())
        return false;
    unsigned short key = VkFromQt(e->key(), e->modifiers());
    if (key == VK_TAB)
        return false;
    RunKeyUp(control, key, ShiftFromQt(e->modifiers()));
    return key == 0;
}

// Text committed by the input method arrives as typed characters, each
// through OnKeyPress as VCL's WM_CHAR would bring it. Before them the
// control's OnImeCommit hears the committed text with its reading: the last
// composition that was all kana, the text as the user typed it before
// converting (Windows' result reading string).
bool ControlBridge::InputMethod(QEvent* event, QWidget* receiver)
{
    auto* e = static_cast<QInputMethodEvent*>(event);
    // The edit is told of the composition even while bypassKeys is set, since this comes before
    // that test.
    if (auto* edit = dynamic_cast<TEdit*>(m_control))
        Access::SetComposition(edit, FromQ(e->preeditString()));
    auto* control = dynamic_cast<TWinControl*>(m_control);
    if (!control || bypassKeys)
        return false;
    const QString commit = e->commitString();
    const QString preedit = e->preeditString();
    // Still composing. Only an all-kana composition is remembered, so when かな is converted to 仮名
    // the reading stays かな, and the later commit of 仮名 reports ｶﾅ.
    if (commit.isEmpty()) {
        if (IsKanaText(preedit))
            m_reading = preedit;
        else if (preedit.isEmpty())
            m_reading.clear(); // the composition was given up
        return false;
    }
    auto alive = control->AliveToken();
    // Kana committed with nothing remembered is its own reading; other text then has an empty one.
    const QString reading = m_reading.isEmpty() && IsKanaText(commit) ? commit : m_reading;
    // One event can commit text and start the next composition, so the reading is set anew for
    // that one.
    m_reading = IsKanaText(preedit) ? preedit : QString();
    if (control->OnImeCommit) {
        control->OnImeCommit(control, FromQ(commit), ToHalfWidthKatakana(FromQ(reading)));
        if (!Alive(alive))
            return true;
    }
    QString kept;
    // Goes by UTF-16 units, so a character outside the basic plane reaches OnKeyPress as two
    // surrogates.
    for (QChar qc : commit) {
        char16_t ch = qc.unicode();
        if (RunKeyPress(control, ch) == KeyOutcome::Pass)
            kept.append(QChar(ch));
        if (!Alive(alive))
            return true;
    }
    // When nothing was altered, Qt's own event goes on to the widget.
    if (kept == commit)
        return false;
    // Carries the filtered text with the original composition, attributes and replacement range,
    // so the widget changes only what is committed. bypassKeys keeps the characters from passing
    // through OnKeyPress again.
    QInputMethodEvent replacement(e->preeditString(), e->attributes());
    replacement.setCommitString(kept, e->replacementStart(), e->replacementLength());
    bypassKeys = true;
    QCoreApplication::sendEvent(receiver, &replacement);
    if (Alive(alive))
        bypassKeys = false;
    return true;
}

// ---- input-method modes and readings

namespace {

// Kana and the marks a reading is typed with (、。「」・ and their half-width forms).
bool IsKana(char16_t c)
{
    // The range up to 0x30FF takes in the middle dot (0x30FB) and the long-vowel mark (0x30FC);
    // the other marks are listed one by one.
    return (c >= 0x3041 && c <= 0x3096) || (c >= 0x3099 && c <= 0x309F) || (c >= 0x30A1 && c <= 0x30FF) ||
           (c >= 0xFF61 && c <= 0xFF9F) || c == 0x3001 || c == 0x3002 || c == 0x300C || c == 0x300D;
}

bool IsOffMode(TImeMode mode)
{
    return mode == imDisable || mode == imClose || mode == imSAlpha;
}

// What the widget itself would choose: Qt turns the input method off for
// read-only and password fields.
bool TextWantsInputMethod(QWidget* w)
{
    // For widgets that are neither of the two text fields the answer is false.
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return !line->isReadOnly() && line->echoMode() == QLineEdit::Normal;
    if (auto* text = qobject_cast<QPlainTextEdit*>(w))
        return !text->isReadOnly();
    return false;
}

} // namespace

bool IsKanaText(const QString& text)
{
    // An empty text would pass the loop below without a test, so it is ruled out here.
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!IsKana(c.unicode()))
            return false;
    return true;
}

// Takes hiragana and katakana alike. が is U+304C; adding 0x60 makes it U+30AC, entry 11 of the
// table, which gives ｶﾞ.
UnicodeString ToHalfWidthKatakana(UnicodeStringView kana)
{
    // Full-width katakana from U+30A1 (ァ) to U+30F6 (ヶ), each as its
    // half-width letters; "ﾞ" and "ﾟ" follow voiced and semi-voiced ones.
    static const char16_t* const kHalf[] = {
        u"ｧ",  u"ｱ",  u"ｨ",  u"ｲ",  u"ｩ",  u"ｳ",  u"ｪ",  u"ｴ", u"ｫ",  u"ｵ",  u"ｶ",  u"ｶﾞ", u"ｷ",  u"ｷﾞ", u"ｸ",
        u"ｸﾞ", u"ｹ",  u"ｹﾞ", u"ｺ",  u"ｺﾞ", u"ｻ",  u"ｻﾞ", u"ｼ", u"ｼﾞ", u"ｽ",  u"ｽﾞ", u"ｾ",  u"ｾﾞ", u"ｿ",  u"ｿﾞ",
        u"ﾀ",  u"ﾀﾞ", u"ﾁ",  u"ﾁﾞ", u"ｯ",  u"ﾂ",  u"ﾂﾞ", u"ﾃ", u"ﾃﾞ", u"ﾄ",  u"ﾄﾞ", u"ﾅ",  u"ﾆ",  u"ﾇ",  u"ﾈ",
        u"ﾉ",  u"ﾊ",  u"ﾊﾞ", u"ﾊﾟ", u"ﾋ",  u"ﾋﾞ", u"ﾋﾟ", u"ﾌ", u"ﾌﾞ", u"ﾌﾟ", u"ﾍ",  u"ﾍﾞ", u"ﾍﾟ", u"ﾎ",  u"ﾎﾞ",
        u"ﾎﾟ", u"ﾏ",  u"ﾐ",  u"ﾑ",  u"ﾒ",  u"ﾓ",  u"ｬ",  u"ﾔ", u"ｭ",  u"ﾕ",  u"ｮ",  u"ﾖ",  u"ﾗ",  u"ﾘ",  u"ﾙ",
        u"ﾚ",  u"ﾛ",  u"ﾜ",  u"ﾜ",  u"ｲ",  u"ｴ",  u"ｦ",  u"ﾝ", u"ｳﾞ", u"ｶ",  u"ｹ",
    };
    // The table is indexed by code point and needs exactly 86 entries; one too few or too many
    // would shift the letters after it, and this stops the build.
    static_assert(sizeof(kHalf) / sizeof(kHalf[0]) == 0x30F6 - 0x30A1 + 1);
    UnicodeString out;
    // A voiced letter becomes two units, the most a single input unit can yield.
    out.reserve(kana.size() * 2);
    for (char16_t c : kana) {
        if (c >= 0x3041 && c <= 0x3096)
            c = static_cast<char16_t>(c + 0x60); // hiragana to katakana
        if (c >= 0x30A1 && c <= 0x30F6) {
            out += kHalf[c - 0x30A1];
            continue;
        }
        switch (c) {
        case u'ー': out += u'ｰ'; break;
        case u'・': out += u'･'; break;
        case u'。': out += u'｡'; break;
        case u'、': out += u'､'; break;
        case u'「': out += u'｢'; break;
        case u'」': out += u'｣'; break;
        case u'゛': out += u'ﾞ'; break;
        case u'゜': out += u'ﾟ'; break;
        case 0x3099: out += u'ﾞ'; break;
        case 0x309A: out += u'ﾟ'; break;
        // Kanji, Latin letters and katakana that is half-width already pass unchanged.
        default: out += c; break;
        }
    }
    return out;
}

// Tells whether the active modal window shuts the widget out. With no modal window, or a null
// widget, nothing is blocked.
bool BlockedByModal(const QWidget* widget)
{
    const QWidget* modal = QApplication::activeModalWidget();
    if (!widget || !modal)
        return false;
    const QWidget* window = widget->window();
    // The modal window itself and windows parented to it, directly or through others, stay usable.
    for (const QWidget* w = window; w; w = w->parentWidget())
        if (w == modal)
            return false;
    // A window opened over the modal one stays reachable, as Qt has it.
    const QWindow* modalHandle = modal->windowHandle();
    // Follows the native windows' transient parents, a relation the widget parents need not show.
    // It is skipped when either window has no native handle yet.
    for (const QWindow* h = window->windowHandle(); h && modalHandle; h = h->transientParent())
        if (h == modalHandle)
            return false;
    return true;
}

void ApplyImeMode(QWidget* w, TImeMode mode)
{
    if (!w)
        return;
    const bool text = qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w);
    // Both hints are cleared first, so that a mode that is on does not keep what an earlier off
    // mode set.
    Qt::InputMethodHints hints = w->inputMethodHints() & ~(Qt::ImhLatinOnly | Qt::ImhNoPredictiveText);
    if (IsOffMode(mode)) {
        w->setAttribute(Qt::WA_InputMethodEnabled, false);
        hints |= Qt::ImhLatinOnly | Qt::ImhNoPredictiveText;
    } else if (text) {
        // Asks the field itself, so turning a mode on does not enable the input method for a
        // read-only or password field.
        w->setAttribute(Qt::WA_InputMethodEnabled, TextWantsInputMethod(w));
    }
    w->setInputMethodHints(hints);
    // The focused widget's input method takes the change now, not at the next focus.
    if (w->hasFocus() && QGuiApplication::inputMethod())
        QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImHints);
}

// ---- mouse

static TMouseButton ButtonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
    }
}

// Decides whose gestures a drag starting on this control belongs to. A control with gestures of
// its own comes first, even if it takes the focus by a click; null means that no stroke is
// recorded.
TControl* GestureTarget(TControl* control)
{
    if (!control || control->Gestures())
        return control;
    // A control that takes the focus by a click keeps its drags (selecting
    // text, scrolling a list) to itself.
    if (auto* win = dynamic_cast<TWinControl*>(control)) {
        QWidget* focus = Access::FocusWidget(win);
        if (focus && (focus->focusPolicy() & Qt::ClickFocus))
            return nullptr;
    }
    for (TControl* c = control->Parent(); c; c = c->Parent())
        if (c->Gestures())
            return c;
    return nullptr;
}

// Raises the mouse events, records a left-button drag as a stroke, and makes gesture and click out
// of the release. False leaves the widget its own handling of the event.
bool ControlBridge::Mouse(QEvent* event, QWidget* receiver)
{
    auto* e = static_cast<QMouseEvent*>(event);
    QWidget* main = Access::Widget(m_control);
    // The event may come from an inner widget, while handlers expect coordinates of the control's
    // main widget.
    QPoint p = receiver == main ? e->position().toPoint() : receiver->mapTo(main, e->position().toPoint());
    TShiftState shift = ShiftFromQt(e->modifiers(), e->buttons());
    auto alive = m_control->AliveToken();
    // Goes through global coordinates, because the stroke's target may be a parent of the control
    // under the pointer. It must be called only while the target is alive.
    auto strokePoint = [&] {
        QPoint at = Access::Widget(m_strokeTarget)->mapFromGlobal(receiver->mapToGlobal(e->position().toPoint()));
        return TPoint{at.x(), at.y()};
    };
    // The target may be destroyed during the drag; its token shows this before the pointer is
    // used.
    const bool stroking = m_strokeTarget && !m_strokeTargetAlive.expired();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_stroke.clear();
        m_strokeTarget = e->button() == Qt::LeftButton ? GestureTarget(m_control) : nullptr;
        m_strokeTargetAlive = m_strokeTarget ? m_strokeTarget->AliveToken() : std::weak_ptr<void>();
        if (m_strokeTarget)
            m_stroke.push_back(strokePoint());
        // A click needs its press here. Qt sends a double-click event in place of the second
        // press, so the release after it finds this false and brings no second Click.
        m_pressed = e->button() == Qt::LeftButton;
        if (m_control->OnMouseDown)
            m_control->OnMouseDown(m_control, ButtonOf(e->button()), shift, p.x(), p.y());
        return false;
    case QEvent::MouseMove:
        if (stroking && (e->buttons() & Qt::LeftButton))
            m_stroke.push_back(strokePoint());
        if (m_control->OnMouseMove)
            m_control->OnMouseMove(m_control, shift, p.x(), p.y());
        return false;
    case QEvent::MouseButtonRelease: {
        bool wasPressed = m_pressed && e->button() == Qt::LeftButton;
        m_pressed = false;
        if (stroking && e->button() == Qt::LeftButton)
            m_stroke.push_back(strokePoint());
        if (m_control->OnMouseUp)
            m_control->OnMouseUp(m_control, ButtonOf(e->button()), shift, p.x(), p.y());
        if (!Alive(alive))
            return true;
        // The stroke is moved out of the members before OnGesture runs, so input arriving during
        // the handler does not mix with it.
        TControl* target = m_strokeTarget;
        std::vector<TPoint> stroke;
        stroke.swap(m_stroke);
        m_strokeTarget = nullptr;
        if (target && e->button() == Qt::LeftButton && !m_strokeTargetAlive.expired() && stroke.size() > 1) {
            TGestureID id = ClassifyStroke(stroke);
            if (id != sgiNoGesture && target->OnGesture) {
                // VCL reports where the gesture began.
                TGestureEventInfo info{id, stroke.front()};
                bool handled = false;
                target->OnGesture(target, info, handled);
                // A handled gesture uses up the release, and no Click follows. An unhandled one
                // still lets the click through.
                if (handled || !Alive(alive))
                    return true;
            }
        }
        // The button must come up over the control: dragging off before letting go cancels the
        // click.
        if (wasPressed && Access::ClickFromMouse(m_control) && main->rect().contains(p))
            Access::Click(m_control);
        return false;
    }
    case QEvent::MouseButtonDblClick:
        if (e->button() == Qt::LeftButton)
            Access::DblClick(m_control);
        return false;
    default: return false;
    }
}

// ---- hover and hints

static void ShowHintFor(TControl* control)
{
    // With no control under the pointer the text is empty, which clears the last hint.
    UnicodeString hint = control ? GetLongHint(HintOf(control)) : UnicodeString();
    TForm* form = control ? control->ParentForm() : nullptr;
    Application->SetHint(hint);
    // A program with its own OnHint shows the hint itself, and the status bars are left alone.
    if (!form || Application->OnHint)
        return;
    // Walks the components owned by the form, and those they own in turn, with an explicit stack,
    // so a status bar is found at any depth.
    std::vector<TComponent*> stack{form};
    while (!stack.empty()) {
        TComponent* c = stack.back();
        stack.pop_back();
        if (auto* bar = dynamic_cast<TStatusBar*>(c); bar && bar->AutoHint())
            bar->ShowApplicationHint(hint);
        for (int i = 0; i < c->ComponentCount(); ++i)
            stack.push_back(c->Components(i));
    }
}

// The application keeps one control under the pointer, and this is where it changes: OnMouseLeave
// of the old one, OnMouseEnter of the new one, then the hint. Null means that the pointer is over
// no control.
void MouseMovedTo(TControl* control)
{
    if (!Application || (control && control->Destroying()))
        return;
    TControl*& current = Access::MouseControl(Application);
    if (current == control)
        return;
    TControl* old = current;
    // Recorded before the handlers run, so a nested call for the same control returns at once.
    current = control;
    if (old && old->OnMouseLeave && !old->Destroying()) {
        auto alive = control ? control->AliveToken() : std::weak_ptr<void>();
        old->OnMouseLeave(old);
        if (control && !Alive(alive))
            return;
        // OnMouseLeave led to another change of control. That call has already done the rest, and
        // going on would enter a control the pointer has left.
        if (current != control)
            return;
    }
    if (control && control->OnMouseEnter) {
        auto alive = control->AliveToken();
        control->OnMouseEnter(control);
        if (!Alive(alive))
            return;
    }
    ShowHintFor(control);
}

// A Leave can arrive after the pointer has been recorded over another control; it is then out of
// date and ignored.
void MouseLeft(TControl* control)
{
    if (!Application || Access::MouseControl(Application) != control)
        return;
    TControl* under = nullptr;
    // Under a script the real pointer says nothing about the driver's mouse, so the parent is
    // taken as the control entered.
    if (!Application->Scripted()) {
        QWidget* w = QApplication::widgetAt(QCursor::pos());
        under = w ? ControlOf(w) : nullptr;
        if (under == control)
            under = nullptr;
    } else {
        under = control->Parent();
    }
    MouseMovedTo(under);
}

// ---- gestures

namespace {

struct Vec {
    double x, y;
};
Vec Sub(TPoint a, TPoint b)
{
    return Vec{double(a.X - b.X), double(a.Y - b.Y)};
}
double Length(Vec v)
{
    return std::hypot(v.x, v.y);
}

// Distance of p from the line through a and b (from a when they coincide).
double DistanceFromLine(TPoint p, TPoint a, TPoint b)
{
    Vec ab = Sub(b, a);
    Vec ap = Sub(p, a);
    double len = Length(ab);
    if (len < 1e-9)
        return Length(ap);
    // The cross product is the area of the parallelogram, and dividing by the base gives its
    // height. For p (5,4), a (0,0) and b (10,0) that is 40 / 10 = 4.
    return std::abs(ab.x * ap.y - ab.y * ap.x) / len;
}

// The largest distance of the points [from, to] from the line through the two ends.
double Bend(const std::vector<TPoint>& pts, size_t from, size_t to, size_t* where = nullptr)
{
    // Where is written only when some point lies off the line, so the caller must give it a
    // starting value.
    double best = 0;
    for (size_t i = from; i <= to; ++i) {
        double d = DistanceFromLine(pts[i], pts[from], pts[to]);
        if (d > best) {
            best = d;
            if (where)
                *where = i;
        }
    }
    return best;
}

// A straight stroke: which way it mostly goes; nothing for a diagonal.
TGestureID Swipe(Vec d)
{
    // One direction must be at least twice the other: (100, 40) is a swipe right since 100 >= 80,
    // while (100, 60) is neither.
    if (std::abs(d.x) >= 2 * std::abs(d.y))
        return d.x < 0 ? sgiLeft : sgiRight;
    if (std::abs(d.y) >= 2 * std::abs(d.x))
        return d.y < 0 ? sgiUp : sgiDown;
    return sgiNoGesture;
}

} // namespace

// Sorts a stroke by shape in three steps: straight, two straight arms, round. The order matters,
// since each step assumes that the earlier ones did not match.
TGestureID ClassifyStroke(const std::vector<TPoint>& pts)
{
    if (pts.size() < 2)
        return sgiNoGesture;
    int minX = pts[0].X, maxX = minX, minY = pts[0].Y, maxY = minY;
    for (const TPoint& p : pts) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    constexpr int kMin = 30; // pixels: anything smaller is a tap
    // Uses the extent and not the distance between the ends, so a large stroke returning to its
    // start is not taken for a tap.
    if (maxX - minX < kMin && maxY - minY < kMin)
        return sgiNoGesture;
    const size_t last = pts.size() - 1;
    const TPoint a = pts.front();
    const TPoint b = pts.back();
    const double chord = Length(Sub(b, a));
    size_t apexIndex = 0;
    const double bend = Bend(pts, 0, last, &apexIndex);
    const double size = std::max(maxX - minX, maxY - minY);
    // A line may stray by 15 percent of its length: 15 pixels on a chord of 100.
    if (bend <= 0.15 * std::max(chord, 1.0) && chord >= kMin)
        return Swipe(Sub(b, a));
    // From here the farthest point is the apex. It must stand out clearly and lie between the
    // ends, or there would be no two arms.
    if (bend < 0.2 * size || apexIndex == 0 || apexIndex == last)
        return sgiNoGesture;

    const TPoint apex = pts[apexIndex];
    const Vec arm1 = Sub(apex, a);
    const Vec arm2 = Sub(b, apex);
    const double len1 = Length(arm1);
    const double len2 = Length(arm2);
    // Each arm may bend by 12 percent of its length plus 2 pixels, so an arm of 50 has 8 to spare.
    // The fixed part keeps pixel rounding from spoiling short arms.
    const bool corner = Bend(pts, 0, apexIndex) <= 0.12 * len1 + 2 && Bend(pts, apexIndex, last) <= 0.12 * len2 + 2;
    if (corner) {
        // From (0,0) over (30,40) to (60,0) both arms are 50 long, the ratio is 1 and the apex is
        // below: a chevron down. From (0,0) over (15,20) to (60,-40) they are 25 and 75 long, the
        // ratio is 3, and the stroke is a check.
        const double ratio = len2 / std::max(len1, 1.0);
        const bool even = ratio >= 0.6 && ratio <= 1.67;
        // The apex lies beyond both ends, the arms at least 30 degrees steep.
        const bool below = arm1.y >= 0.5 * len1 && -arm2.y >= 0.5 * len2;
        const bool above = -arm1.y >= 0.5 * len1 && arm2.y >= 0.5 * len2;
        const bool leftOf = -arm1.x >= 0.5 * len1 && arm2.x >= 0.5 * len2;
        const bool rightOf = arm1.x >= 0.5 * len1 && -arm2.x >= 0.5 * len2;
        // A check: a short stroke down to the right, a long one up to the right.
        if (below && ratio >= 1.67 && arm1.x >= 0 && arm2.x > 0 && b.Y < a.Y)
            return sgiCheck;
        // The check has been tried already, because its unequal arms would fail here.
        if (!even)
            return sgiNoGesture;
        if (below)
            return sgiChevronDown;
        if (above)
            return sgiChevronUp;
        if (leftOf)
            return sgiChevronLeft;
        if (rightOf)
            return sgiChevronRight;
        return sgiNoGesture;
    }
    // A semicircle: round, its ends about level, about as high as half its width.
    const Vec across = Sub(b, a);
    if (std::abs(across.y) > 0.35 * std::abs(across.x) || bend < 0.3 * chord)
        return sgiNoGesture;
    // Named by the direction of drawing; whether the arc bulges up or down makes no difference.
    return across.x < 0 ? sgiSemiCircleLeft : sgiSemiCircleRight;
}

// ---- the filter

// A key event a child control ignored travels on to its parents' widgets;
// VCL gives a key to the focused control only, so the chain runs once.
static bool SeenKeyEvent(QEvent* event, QWidget* widget)
{
    // The event pointer is only compared, not followed. An address can be reused by a later event,
    // so the timestamp must match and the widget must be an ancestor of the last receiver too.
    static const QEvent* lastEvent = nullptr;
    static QPointer<QWidget> lastReceiver;
    static quint64 lastStamp = 0;
    const quint64 stamp = static_cast<QInputEvent*>(event)->timestamp();
    if (event == lastEvent && stamp == lastStamp && lastReceiver && widget != lastReceiver &&
        widget->isAncestorOf(lastReceiver))
        return true;
    lastEvent = event;
    lastReceiver = widget;
    lastStamp = stamp;
    return false;
}

static bool FormWindowEvent(TForm* form, QWidget* window, QEvent* event, bool scripted)
{
    switch (event->type()) {
    // Ignoring the event keeps Qt from closing the window by itself; the form decides in Close().
    case QEvent::Close:
        // The window's close button asks the form, which may refuse.
        event->ignore();
        form->Close();
        return true;
    case QEvent::WindowActivate:
        if (!scripted && form->Visible()) {
            // An activation the program asked for is awaited here. Its own window clears the mark,
            // and with no mark set the user's choice of window is followed.
            TForm*& pending = Access::PendingActivation();
            if (pending && pending != form)
                return false; // stale: another window was asked for since
            pending = nullptr;
            Access::ActivateForm(form);
        }
        return false;
    case QEvent::WindowStateChange:
        if (!scripted) {
            const bool minimized = window->windowState() & Qt::WindowMinimized;
            // Only a difference from the form's recorded state counts, so an event for a change
            // the form already knows does nothing.
            if (minimized && form->WindowState() != wsMinimized) {
                Access::SetWindowStateRaw(form, wsMinimized);
                Access::FormHidden(form);
            } else if (!minimized && form->WindowState() == wsMinimized) {
                Access::SetWindowStateRaw(form, window->windowState() & Qt::WindowMaximized ? wsMaximized : wsNormal);
                Access::ActivateForm(form);
            }
        }
        return false;
    case QEvent::Resize:
        if (!scripted && form->Visible()) {
            // The menu bar takes part of the window's height: a window 600 high with a bar of 22
            // leaves the form 578.
            int menu = form->Menu() ? form->Menu()->MenuBar()->height() : 0;
            Access::ClientResizedByUser(form, window->width(), window->height() - menu);
        }
        return false;
    case QEvent::Move:
        if (!scripted && form->Visible())
            Access::MoveRaw(form, window->frameGeometry().x(), window->frameGeometry().y());
        return false;
    default: return false;
    }
}

// Exceptions must not pass through Qt's event delivery, so this is the barrier: Filter does the
// work, and whatever a handler throws is reported here.
bool ControlBridge::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // Qt goes on sending while a form is torn down (removing its current
    // page shows the next and enters the control under the pointer); the
    // handlers of a form in destruction may reach what is freed already.
    if (!widget || m_control->Destroying())
        return false;
    try {
        return Filter(widget, event);
    } catch (...) {
        // The handler's work ends here, and so does the event's.
        ReportException(m_control);
        return true;
    }
}

bool ControlBridge::Filter(QWidget* widget, QEvent* event)
{
    const bool scripted = Application && Application->Scripted();
    const QEvent::Type type = event->type();
    if (scripted && (type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                     type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick)) {
        // Under the script the pointer is where the driver's mouse is.
        QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        Access::SetScriptedCursor(TPoint{global.x(), global.y()});
    }
    if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress) {
        // The user acts: whatever window they act in is theirs to activate.
        if (Screen)
            Access::PendingActivation() = nullptr;
    }
    if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::InputMethod ||
        type == QEvent::FocusIn) {
        // Input reaches a view only once it shows what the control holds.
        if (Access::SyncPending(m_control))
            Access::SyncNow(m_control);
    }
    const bool windowEvent = type == QEvent::Close || type == QEvent::WindowActivate ||
                             type == QEvent::WindowStateChange || type == QEvent::Resize || type == QEvent::Move;
    // Only the control's main widget speaks for the form or sheet; the same events on inner
    // widgets fall through to the switch and are left to Qt.
    if (windowEvent && widget == Access::Widget(m_control)) {
        if (auto* form = dynamic_cast<TForm*>(m_control))
            return FormWindowEvent(form, widget, event, scripted);
        // Qt lays the pages out; the sheet takes the size it was given.
        if (auto* sheet = dynamic_cast<TTabSheet*>(m_control); sheet && type == QEvent::Resize)
            Access::SheetResized(sheet, widget->width(), widget->height());
        return false;
    }
    switch (type) {
    case QEvent::KeyPress:
        if (SeenKeyEvent(event, widget))
            return false;
        return KeyPress(static_cast<QKeyEvent*>(event), widget);
    case QEvent::KeyRelease:
        if (SeenKeyEvent(event, widget))
            return false;
        return KeyRelease(static_cast<QKeyEvent*>(event));
    case QEvent::InputMethod: return InputMethod(event, widget);
    // Focus coming back from a closed popup is left out, since the form's focused control did not
    // change.
    case QEvent::FocusIn:
        // The script moves the focus itself; in the program the window
        // system's focus is followed.
        if (!scripted) {
            auto* reason = static_cast<QFocusEvent*>(event);
            auto* control = dynamic_cast<TWinControl*>(m_control);
            TForm* form = control ? control->ParentForm() : nullptr;
            if (form && form != control && reason->reason() != Qt::PopupFocusReason)
                form->FocusControl(control);
        }
        return false;
    case QEvent::Enter:
        if (!scripted) {
            // The pointer may already be over a control nested in this one, so the control
            // actually under it is entered; this one is the fallback.
            QWidget* under = QApplication::widgetAt(QCursor::pos());
            TControl* target = under ? ControlOf(under) : nullptr;
            MouseMovedTo(target ? target : m_control);
        }
        return false;
    case QEvent::Leave:
        if (!scripted)
            MouseLeft(m_control);
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: return Mouse(event, widget);
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        // The tooltip needs the consent of both the application and the control. True is returned
        // in either case, so Qt shows no tooltip of its own.
        UnicodeString hint = GetShortHint(HintOf(m_control));
        if (Application && Application->ShowHint() && m_control->ShowHint() && !hint.empty())
            QToolTip::showText(help->globalPos(), ToQ(hint), widget);
        else
            QToolTip::hideText();
        return true;
    }
    case QEvent::ContextMenu:
        if (TPopupMenu* menu = m_control->PopupMenu(); menu && menu->AutoPopup()) {
            auto* e = static_cast<QContextMenuEvent*>(event);
            // Set before the menu opens, so that its handlers can tell which control it was opened
            // for.
            menu->SetPopupComponent(m_control);
            menu->Popup(e->globalPos().x(), e->globalPos().y());
            return true;
        }
        return false;
    case QEvent::Show:
        // A widget that becomes visible gets any pending update first, so it does not appear with
        // old contents.
        if (widget == Access::Widget(m_control) && Access::SyncPending(m_control))
            Access::SyncNow(m_control);
        return false;
    case QEvent::Gesture: {
        auto* ge = static_cast<QGestureEvent*>(event);
        TGestureID id = sgiNoGesture;
        QPointF at;
        if (auto* swipe = static_cast<QSwipeGesture*>(ge->gesture(Qt::SwipeGesture));
            swipe && swipe->state() == Qt::GestureFinished) {
            // The horizontal direction is asked first, so a swipe up and to the left counts as
            // left.
            if (swipe->horizontalDirection() == QSwipeGesture::Left)
                id = sgiLeft;
            else if (swipe->horizontalDirection() == QSwipeGesture::Right)
                id = sgiRight;
            else if (swipe->verticalDirection() == QSwipeGesture::Up)
                id = sgiUp;
            else if (swipe->verticalDirection() == QSwipeGesture::Down)
                id = sgiDown;
            at = swipe->hotSpot();
        } else if (auto* hold = static_cast<QTapAndHoldGesture*>(ge->gesture(Qt::TapAndHoldGesture));
                   hold && hold->state() == Qt::GestureFinished) {
            id = igiPressAndTap;
            at = hold->position();
        }
        if (id == sgiNoGesture || !m_control->OnGesture)
            return false;
        // The gesture's point is global and is turned into the control's own coordinates, as
        // handlers expect it.
        QPoint local = Access::Widget(m_control)->mapFromGlobal(at.toPoint());
        bool handled = false;
        m_control->OnGesture(m_control, TGestureEventInfo{id, TPoint{local.x(), local.y()}}, handled);
        return handled;
    }
    default: return false;
    }
}

} // namespace vcl::impl
