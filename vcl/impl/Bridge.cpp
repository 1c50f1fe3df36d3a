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
#include <QWindowStateChangeEvent>
#include <cmath>

namespace vcl::impl {

namespace {

QHash<const QWidget*, TControl*>& Registry() {
    static QHash<const QWidget*, TControl*> registry;
    return registry;
}

bool Alive(const std::weak_ptr<void>& token) { return !token.expired(); }

} // namespace

void Post(QObject* context, std::function<void()> fn) {
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}

TControl* ControlOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        auto it = Registry().constFind(w);
        if (it != Registry().constEnd()) return it.value();
    }
    return nullptr;
}

ControlBridge::ControlBridge(TControl* control) : m_control(control) {}

ControlBridge::~ControlBridge() {
    for (QWidget* w : m_watched) Registry().remove(w);
}

void ControlBridge::Watch(QWidget* widget) {
    if (!widget) return;
    widget->installEventFilter(this);
    widget->setMouseTracking(true);
    Registry().insert(widget, m_control);
    m_watched.push_back(widget);
}

UnicodeString HintOf(const TControl* control) {
    for (const TControl* c = control; c; c = c->Parent())
        if (!c->Hint().empty()) return c->Hint();
    return u"";
}

// ---- key chain

static bool FormShortCut(TForm* form, TWinControl* control, unsigned short key, TShiftState shift) {
    if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == 0) return false;
    TShortCut sc = ShortCut(key, shift);
    for (TControl* c = control; c; c = c->Parent())
        if (c->PopupMenu() && c->PopupMenu()->IsShortCut(sc)) return true;
    return form->Menu() && form->Menu()->IsShortCut(sc);
}

KeyOutcome RunKeyDown(TWinControl* control, unsigned short& key, TShiftState shift) {
    auto alive = control->AliveToken();
    TForm* form = control->ParentForm();
    if (form) {
        auto formAlive = form->AliveToken();
        if (FormShortCut(form, control, key, shift)) return KeyOutcome::Swallowed;
        if (!Alive(alive) || !Alive(formAlive)) return KeyOutcome::Swallowed;
        // Dialog keys come before OnKeyDown, as in VCL: a focused button
        // takes Enter itself, else the form's default button does.
        bool plain = !shift.Contains(ssCtrl) && !shift.Contains(ssAlt) && !shift.Contains(ssShift);
        if (plain && key == VK_RETURN && !Access::WantsReturn(control)) {
            TButton* target = dynamic_cast<TButton*>(control);
            if (!target) target = Access::FindButton(form, true);
            if (target) {
                target->Click();
                return KeyOutcome::Swallowed;
            }
        }
        if (plain && key == VK_ESCAPE) {
            if (TButton* cancel = Access::FindButton(form, false)) {
                cancel->Click();
                return KeyOutcome::Swallowed;
            }
        }
        if (form != control && form->KeyPreview() && form->OnKeyDown) {
            form->OnKeyDown(form, key, shift);
            if (key == 0 || !Alive(alive)) return KeyOutcome::Swallowed;
        }
    }
    if (control->OnKeyDown) {
        control->OnKeyDown(control, key, shift);
        if (key == 0 || !Alive(alive)) return KeyOutcome::Swallowed;
    }
    return KeyOutcome::Pass;
}

KeyOutcome RunKeyPress(TWinControl* control, char16_t& ch) {
    auto alive = control->AliveToken();
    TForm* form = control->ParentForm();
    if (form && form != control && form->KeyPreview() && form->OnKeyPress) {
        form->OnKeyPress(form, ch);
        if (ch == 0 || !Alive(alive)) return KeyOutcome::Swallowed;
    }
    if (control->OnKeyPress) {
        control->OnKeyPress(control, ch);
        if (ch == 0 || !Alive(alive)) return KeyOutcome::Swallowed;
    }
    Access::FilterChar(control, ch);
    return ch == 0 ? KeyOutcome::Swallowed : KeyOutcome::Pass;
}

void RunKeyUp(TWinControl* control, unsigned short& key, TShiftState shift) {
    auto alive = control->AliveToken();
    TForm* form = control->ParentForm();
    if (form && form != control && form->KeyPreview() && form->OnKeyUp) {
        form->OnKeyUp(form, key, shift);
        if (key == 0 || !Alive(alive)) return;
    }
    if (control->OnKeyUp) control->OnKeyUp(control, key, shift);
}

bool ControlBridge::KeyPress(QKeyEvent* e, QWidget* receiver) {
    auto* control = dynamic_cast<TWinControl*>(m_control);
    if (!control || bypassKeys) return false;
    auto alive = control->AliveToken();
    // A line feed (a scanner set to LF, `xdotool type` of "\n") is the Enter key here.
    const bool linefeed = e->text() == QStringLiteral("\n") && e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter;
    const unsigned short vk = linefeed ? VK_RETURN : VkFromQt(e->key(), e->modifiers());
    const TShiftState shift = ShiftFromQt(e->modifiers());
    if (vk == VK_TAB && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt) && !Access::WantsTab(control)) {
        if (TForm* form = control->ParentForm()) form->SelectNext(control, !shift.Contains(ssShift), true);
        return true;
    }
    unsigned short key = vk;
    if (RunKeyDown(control, key, shift) == KeyOutcome::Swallowed) return true;
    if (!Alive(alive)) return true;
    const char16_t typed = linefeed ? char16_t(13) : CharFromKeyEvent(e);
    char16_t ch = typed;
    if (typed != 0) {
        if (RunKeyPress(control, ch) == KeyOutcome::Swallowed) return true;
        if (!Alive(alive)) return true;
    }
    if (linefeed && ch == typed && key == vk) {
        bypassKeys = true;
        SendKeyTo(receiver, VK_RETURN, shift);
        if (Alive(alive)) bypassKeys = false;
        return true;
    }
    if (ch != typed || key != vk) {
        // A handler changed the key: the control gets the new one instead.
        bypassKeys = true;
        if (ch != typed) SendCharTo(receiver, ch);
        else SendKeyTo(receiver, key, shift);
        if (Alive(alive)) bypassKeys = false;
        return true;
    }
    return false;
}

bool ControlBridge::KeyRelease(QKeyEvent* e) {
    auto* control = dynamic_cast<TWinControl*>(m_control);
    if (!control || bypassKeys || e->isAutoRepeat()) return false;
    unsigned short key = VkFromQt(e->key(), e->modifiers());
    if (key == VK_TAB) return false;
    RunKeyUp(control, key, ShiftFromQt(e->modifiers()));
    return key == 0;
}

// Text committed by the input method arrives as typed characters, each
// through OnKeyPress as VCL's WM_CHAR would bring it.
bool ControlBridge::InputMethod(QEvent* event, QWidget* receiver) {
    auto* e = static_cast<QInputMethodEvent*>(event);
    if (auto* edit = dynamic_cast<TEdit*>(m_control)) Access::SetComposition(edit, FromQ(e->preeditString()));
    auto* control = dynamic_cast<TWinControl*>(m_control);
    if (!control || bypassKeys || e->commitString().isEmpty()) return false;
    auto alive = control->AliveToken();
    const QString commit = e->commitString();
    QString kept;
    for (QChar qc : commit) {
        char16_t ch = qc.unicode();
        if (RunKeyPress(control, ch) == KeyOutcome::Pass) kept.append(QChar(ch));
        if (!Alive(alive)) return true;
    }
    if (kept == commit) return false;
    QInputMethodEvent replacement(e->preeditString(), e->attributes());
    replacement.setCommitString(kept, e->replacementStart(), e->replacementLength());
    bypassKeys = true;
    QCoreApplication::sendEvent(receiver, &replacement);
    if (Alive(alive)) bypassKeys = false;
    return true;
}

// ---- mouse

static TMouseButton ButtonOf(Qt::MouseButton b) {
    switch (b) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
    }
}

bool ControlBridge::Mouse(QEvent* event, QWidget* receiver) {
    auto* e = static_cast<QMouseEvent*>(event);
    QWidget* main = Access::Widget(m_control);
    QPoint p = receiver == main ? e->position().toPoint() : receiver->mapTo(main, e->position().toPoint());
    TShiftState shift = ShiftFromQt(e->modifiers(), e->buttons());
    auto alive = m_control->AliveToken();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (m_control->Gestures()) {
            m_stroke.clear();
            m_stroke.push_back(TPoint{p.x(), p.y()});
        }
        m_pressed = e->button() == Qt::LeftButton;
        if (m_control->OnMouseDown) m_control->OnMouseDown(m_control, ButtonOf(e->button()), shift, p.x(), p.y());
        return false;
    case QEvent::MouseMove:
        if (m_control->Gestures() && (e->buttons() & Qt::LeftButton)) m_stroke.push_back(TPoint{p.x(), p.y()});
        if (m_control->OnMouseMove) m_control->OnMouseMove(m_control, shift, p.x(), p.y());
        return false;
    case QEvent::MouseButtonRelease: {
        bool wasPressed = m_pressed && e->button() == Qt::LeftButton;
        m_pressed = false;
        if (m_control->OnMouseUp) m_control->OnMouseUp(m_control, ButtonOf(e->button()), shift, p.x(), p.y());
        if (!Alive(alive)) return true;
        if (m_control->Gestures() && m_stroke.size() > 1) {
            m_stroke.push_back(TPoint{p.x(), p.y()});
            TGestureID id = ClassifyStroke(m_stroke);
            m_stroke.clear();
            if (id != sgiNoGesture && m_control->OnGesture) {
                TGestureEventInfo info{id, TPoint{p.x(), p.y()}};
                bool handled = false;
                m_control->OnGesture(m_control, info, handled);
                if (handled || !Alive(alive)) return true;
            }
        }
        if (wasPressed && Access::ClickFromMouse(m_control) && main->rect().contains(p)) Access::Click(m_control);
        return false;
    }
    case QEvent::MouseButtonDblClick:
        if (e->button() == Qt::LeftButton) Access::DblClick(m_control);
        return false;
    default:
        return false;
    }
}

// ---- hover and hints

static void ShowHintFor(TControl* control) {
    UnicodeString hint = control ? GetLongHint(HintOf(control)) : UnicodeString();
    TForm* form = control ? control->ParentForm() : nullptr;
    Application->SetHint(hint);
    if (!form || Application->OnHint) return;
    std::vector<TComponent*> stack{form};
    while (!stack.empty()) {
        TComponent* c = stack.back();
        stack.pop_back();
        if (auto* bar = dynamic_cast<TStatusBar*>(c); bar && bar->AutoHint()) bar->ShowApplicationHint(hint);
        for (int i = 0; i < c->ComponentCount(); ++i) stack.push_back(c->Components(i));
    }
}

void MouseMovedTo(TControl* control) {
    if (!Application) return;
    TControl*& current = Access::MouseControl(Application);
    if (current == control) return;
    TControl* old = current;
    current = control;
    if (old && old->OnMouseLeave) {
        auto alive = control ? control->AliveToken() : std::weak_ptr<void>();
        old->OnMouseLeave(old);
        if (control && !Alive(alive)) return;
        if (current != control) return;
    }
    if (control && control->OnMouseEnter) {
        auto alive = control->AliveToken();
        control->OnMouseEnter(control);
        if (!Alive(alive)) return;
    }
    ShowHintFor(control);
}

void MouseLeft(TControl* control) {
    if (!Application || Access::MouseControl(Application) != control) return;
    TControl* under = nullptr;
    if (!Application->Scripted()) {
        QWidget* w = QApplication::widgetAt(QCursor::pos());
        under = w ? ControlOf(w) : nullptr;
        if (under == control) under = nullptr;
    } else {
        under = control->Parent();
    }
    MouseMovedTo(under);
}

// ---- gestures

TGestureID ClassifyStroke(const std::vector<TPoint>& pts) {
    if (pts.size() < 2) return sgiNoGesture;
    const TPoint a = pts.front();
    const TPoint b = pts.back();
    int minX = a.X, maxX = a.X, minY = a.Y, maxY = a.Y;
    size_t lowest = 0;   // the point furthest down (largest Y)
    for (size_t i = 0; i < pts.size(); ++i) {
        minX = std::min(minX, pts[i].X);
        maxX = std::max(maxX, pts[i].X);
        minY = std::min(minY, pts[i].Y);
        maxY = std::max(maxY, pts[i].Y);
        if (pts[i].Y > pts[lowest].Y) lowest = i;
    }
    const int width = maxX - minX;
    const int height = maxY - minY;
    constexpr int kMin = 30;   // pixels: anything smaller is a tap
    if (width < kMin && height < kMin) return sgiNoGesture;
    // A check mark: down to the right, then up to the right, higher than it started.
    const TPoint low = pts[lowest];
    if (lowest > 0 && lowest + 1 < pts.size()) {
        int down = low.Y - a.Y;
        int up = low.Y - b.Y;
        if (down >= kMin / 2 && up > down && low.X >= a.X && b.X > low.X) return sgiCheck;
    }
    const int dx = b.X - a.X;
    const int dy = b.Y - a.Y;
    if (std::abs(dx) >= std::abs(dy) * 2 && std::abs(dx) >= kMin) return dx < 0 ? sgiLeft : sgiRight;
    if (std::abs(dy) >= std::abs(dx) * 2 && std::abs(dy) >= kMin) return dy < 0 ? sgiUp : sgiDown;
    return sgiNoGesture;
}

// ---- the filter

// A key event a child control ignored travels on to its parents' widgets;
// VCL gives a key to the focused control only, so the chain runs once.
static bool SeenKeyEvent(QEvent* event, QWidget* widget) {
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

static bool FormWindowEvent(TForm* form, QWidget* window, QEvent* event, bool scripted) {
    switch (event->type()) {
    case QEvent::Close:
        // The window's close button asks the form, which may refuse.
        event->ignore();
        form->Close();
        return true;
    case QEvent::WindowActivate:
        if (!scripted && form->Visible()) {
            TForm*& pending = Access::PendingActivation();
            if (pending && pending != form) return false;   // stale: another window was asked for since
            pending = nullptr;
            Access::ActivateForm(form);
        }
        return false;
    case QEvent::WindowStateChange:
        if (!scripted) {
            const bool minimized = window->windowState() & Qt::WindowMinimized;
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
            int menu = form->Menu() ? form->Menu()->MenuBar()->height() : 0;
            Access::ClientResizedByUser(form, window->width(), window->height() - menu);
        }
        return false;
    case QEvent::Move:
        if (!scripted && form->Visible()) Access::MoveRaw(form, window->frameGeometry().x(), window->frameGeometry().y());
        return false;
    default:
        return false;
    }
}

bool ControlBridge::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    const bool scripted = Application && Application->Scripted();
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress) {
        // The user acts: whatever window they act in is theirs to activate.
        if (Screen) Access::PendingActivation() = nullptr;
    }
    if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::InputMethod ||
        type == QEvent::FocusIn) {
        // Input reaches a view only once it shows what the control holds.
        if (Access::SyncPending(m_control)) Access::SyncNow(m_control);
    }
    const bool windowEvent = type == QEvent::Close || type == QEvent::WindowActivate ||
                             type == QEvent::WindowStateChange || type == QEvent::Resize || type == QEvent::Move;
    if (windowEvent && widget == Access::Widget(m_control)) {
        if (auto* form = dynamic_cast<TForm*>(m_control)) return FormWindowEvent(form, widget, event, scripted);
        // Qt lays the pages out; the sheet takes the size it was given.
        if (auto* sheet = dynamic_cast<TTabSheet*>(m_control); sheet && type == QEvent::Resize)
            Access::SheetResized(sheet, widget->width(), widget->height());
        return false;
    }
    switch (type) {
    case QEvent::KeyPress:
        if (SeenKeyEvent(event, widget)) return false;
        return KeyPress(static_cast<QKeyEvent*>(event), widget);
    case QEvent::KeyRelease:
        if (SeenKeyEvent(event, widget)) return false;
        return KeyRelease(static_cast<QKeyEvent*>(event));
    case QEvent::InputMethod:
        return InputMethod(event, widget);
    case QEvent::FocusIn:
        // The script moves the focus itself; in the program the window
        // system's focus is followed.
        if (!scripted) {
            auto* reason = static_cast<QFocusEvent*>(event);
            auto* control = dynamic_cast<TWinControl*>(m_control);
            TForm* form = control ? control->ParentForm() : nullptr;
            if (form && form != control && reason->reason() != Qt::PopupFocusReason) form->FocusControl(control);
        }
        return false;
    case QEvent::Enter:
        if (!scripted) {
            QWidget* under = QApplication::widgetAt(QCursor::pos());
            TControl* target = under ? ControlOf(under) : nullptr;
            MouseMovedTo(target ? target : m_control);
        }
        return false;
    case QEvent::Leave:
        if (!scripted) MouseLeft(m_control);
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return Mouse(event, widget);
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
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
            menu->SetPopupComponent(m_control);
            menu->Popup(e->globalPos().x(), e->globalPos().y());
            return true;
        }
        return false;
    case QEvent::Show:
        if (widget == Access::Widget(m_control) && Access::SyncPending(m_control)) Access::SyncNow(m_control);
        return false;
    case QEvent::Gesture: {
        auto* ge = static_cast<QGestureEvent*>(event);
        TGestureID id = sgiNoGesture;
        QPointF at;
        if (auto* swipe = static_cast<QSwipeGesture*>(ge->gesture(Qt::SwipeGesture));
            swipe && swipe->state() == Qt::GestureFinished) {
            if (swipe->horizontalDirection() == QSwipeGesture::Left) id = sgiLeft;
            else if (swipe->horizontalDirection() == QSwipeGesture::Right) id = sgiRight;
            else if (swipe->verticalDirection() == QSwipeGesture::Up) id = sgiUp;
            else if (swipe->verticalDirection() == QSwipeGesture::Down) id = sgiDown;
            at = swipe->hotSpot();
        } else if (auto* hold = static_cast<QTapAndHoldGesture*>(ge->gesture(Qt::TapAndHoldGesture));
                   hold && hold->state() == Qt::GestureFinished) {
            id = igiPressAndTap;
            at = hold->position();
        }
        if (id == sgiNoGesture || !m_control->OnGesture) return false;
        QPoint local = Access::Widget(m_control)->mapFromGlobal(at.toPoint());
        bool handled = false;
        m_control->OnGesture(m_control, TGestureEventInfo{id, TPoint{local.x(), local.y()}}, handled);
        return handled;
    }
    default:
        return false;
    }
}

} // namespace vcl::impl
