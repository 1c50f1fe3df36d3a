#pragma once
// Private to the layer: the Qt side of every control. Forms never include this.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <Qt>
#include <functional>
#include <type_traits>
#include <vector>
#include "vcl/Vcl.h"

class QKeyEvent;
class QWidget;

namespace vcl::impl {

inline QString ToQ(UnicodeStringView s)
{
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}
inline UnicodeString FromQ(const QString& s)
{
    return UnicodeString(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
}

QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);
// Design font names (ＭＳ Ｐゴシック, MS UI Gothic, ...) map to Noto Sans CJK JP when present.
QString MapFontFamily(UnicodeStringView name);
QFont ToQFont(const TFont& font);
void FromQFont(const QFont& qfont, TFont& font);
// "&File" shows "File"; "&&" is one "&".
QString StripAccel(UnicodeStringView caption);
Qt::CursorShape ToQtCursor(TCursor cursor);

// Keys.
unsigned short VkFromQt(int qtKey, Qt::KeyboardModifiers mods);
int QtKeyFromVk(unsigned short vk);
TShiftState ShiftFromQt(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = Qt::NoButton);
Qt::KeyboardModifiers QtModsFromShift(TShiftState shift);
// The character a key event types (0 for none), as VCL's WM_CHAR would carry it.
char16_t CharFromKeyEvent(const QKeyEvent* event);
// The key a barcode reader presses for a character.
void KeyForChar(char16_t ch, int& qtKey, Qt::KeyboardModifiers& mods);
// Sends a full press and release to a widget, through its event filters.
void SendCharTo(QWidget* target, char16_t ch);
void SendKeyTo(QWidget* target, unsigned short vk, TShiftState shift);

// ---- the one catch

// Hands the exception being handled to Application->HandleException (or,
// with no application, to stderr). Call from inside a catch block only.
void ReportException(TObject* sender) noexcept;

// Runs a handler call where the window system called in: what it throws is
// reported and goes no further.
template <class F>
void Dispatch(TObject* sender, F&& fn)
{
    try {
        fn();
    } catch (...) {
        ReportException(sender);
    }
}

// Dispatch for the window system's own calls into a component (a widget's
// overrides): nothing runs once the component's destruction has begun.
template <class F>
void Deliver(TComponent* target, F&& fn)
{
    if (!target->Destroying())
        Dispatch(target, std::forward<F>(fn));
}

// The same for a painting path: the box must not open inside a paint, so
// the report waits until the current event is over.
void DispatchAfterPaint(const std::function<void()>& fn);

// A slot for QObject::connect that runs `fn` under Dispatch. `fn` takes the
// signal's arguments, or none (as a slot may ignore clicked's bool). Nothing
// runs once the sender's destruction has begun: a widget torn down with its
// form still emits (a page removed, a list cleared).
template <class F>
auto Guarded(TComponent* sender, F fn)
{
    return [sender, fn = std::move(fn)](auto&&... args) {
        Deliver(sender, [&] {
            if constexpr (std::is_invocable_v<const F&, decltype(args)...>)
                fn(std::forward<decltype(args)>(args)...);
            else
                fn();
        });
    };
}

// Whether a modal window covers the widget's window, so that a real click
// could not reach it. Actions that come by another road (the accessibility
// interface presses and toggles widgets directly) are refused there too.
bool BlockedByModal(const QWidget* widget);

// Applies an input-method mode to one widget (see TWinControl::SetImeMode).
void ApplyImeMode(QWidget* widget, TImeMode mode);

class ControlBridge : public QObject {
public:
    explicit ControlBridge(TControl* control);
    ~ControlBridge() override;
    void Watch(QWidget* widget);
    bool eventFilter(QObject* watched, QEvent* event) override;
    TControl* Control() const { return m_control; }
    const std::vector<QWidget*>& Watched() const { return m_watched; }
    bool bypassKeys = false;

private:
    bool Filter(QWidget* widget, QEvent* event);
    bool KeyPress(QKeyEvent* event, QWidget* receiver);
    bool KeyRelease(QKeyEvent* event);
    bool InputMethod(QEvent* event, QWidget* receiver);
    bool Mouse(QEvent* event, QWidget* receiver);
    TControl* m_control;
    // The stroke of a press-move-release, in the coordinates of the control
    // that reads it as a gesture (this one, or the parent it falls to).
    std::vector<TPoint> m_stroke;
    TControl* m_strokeTarget = nullptr;
    std::weak_ptr<void> m_strokeTargetAlive;
    bool m_pressed = false;
    // The kana of the composition before it was converted.
    QString m_reading;
    std::vector<QWidget*> m_watched;
};

// The control a widget belongs to (walking up to the nearest control widget).
TControl* ControlOf(const QWidget* widget);

enum class KeyOutcome { Pass, Swallowed };
// VCL's key chain on one control: menu short cuts, dialog keys (Enter for
// the default button, Esc for the cancel button), KeyPreview, OnKeyDown.
KeyOutcome RunKeyDown(TWinControl* control, unsigned short& key, TShiftState shift);
// KeyPreview's OnKeyPress, the control's, then its FilterChar.
KeyOutcome RunKeyPress(TWinControl* control, char16_t& ch);
void RunKeyUp(TWinControl* control, unsigned short& key, TShiftState shift);

// The mouse moved onto a control (nullptr: onto none of ours): OnMouseLeave
// of the previous one, OnMouseEnter of this, and the hint for the status bar.
// A control being destroyed takes neither.
void MouseMovedTo(TControl* control);
void MouseLeft(TControl* control);
// The hint a control shows: its own, else its nearest parent's.
UnicodeString HintOf(const TControl* control);

// Strokes read as gestures: a straight swipe (left, right, up, down), a
// check mark, a chevron (up, down, left, right) or a semicircle (left:
// drawn from right to left; right: from left to right). Anything else, or a
// stroke under 30 pixels, is no gesture.
TGestureID ClassifyStroke(const std::vector<TPoint>& points);
// The control that reads a stroke begun on `control` as a gesture: the
// control itself when its Gestures are on; else, for a control that does not
// take the focus by a click (labels, images, panels, tab sheets), the nearest
// parent whose Gestures are on. nullptr for none.
TControl* GestureTarget(TControl* control);

// Input-method readings: true when every character is kana (hiragana,
// katakana, half-width katakana, the long-vowel and voicing marks).
bool IsKanaText(const QString& text);
// Kana as the Windows input method reports a reading: half-width katakana
// ("やまだ" and "ヤマダ" give "ﾔﾏﾀﾞ"); other characters stay as they are.
UnicodeString ToHalfWidthKatakana(UnicodeStringView kana);

// Runs `fn` once the current event is over (dropped with `context`), under Dispatch.
void Post(QObject* context, std::function<void()> fn);

// The friend of every class: the few private routes the Qt side takes.
struct Access {
    static QWidget* Widget(const TControl* c) { return c->m_widget; }
    static QWidget* FocusWidget(const TWinControl* c) { return c->FocusWidget(); }
    static void Click(TControl* c) { c->Click(); }
    static void DblClick(TControl* c) { c->DblClick(); }
    static bool ClickFromMouse(const TControl* c) { return c->ClickFromMouse(); }
    static bool WantsTab(const TWinControl* c) { return c->WantsTab(); }
    static void Entering(TWinControl* c) { c->Entering(); }
    static bool WantsReturn(const TWinControl* c) { return c->WantsReturn(); }
    static void FilterChar(TWinControl* c, char16_t& ch) { c->FilterChar(ch); }
    static bool SyncPending(const TControl* c) { return c->m_syncPending; }
    static void SyncNow(TControl* c)
    {
        if (!c->m_syncPending)
            return;
        c->m_syncPending = false;
        c->SyncView();
    }
    static void SetBoundsRaw(TControl* c, int l, int t, int w, int h) { c->SetBoundsRaw(l, t, w, h); }
    static TControl*& MouseControl(TApplication* app) { return app->m_mouseControl; }
    static void ClientResizedByUser(TForm* f, int w, int h) { f->ClientResizedByUser(w, h); }
    static void ActivateForm(TForm* f) { Screen->ActivateForm(f); }
    static TForm*& PendingActivation() { return Screen->m_pendingActivation; }
    static void FormHidden(TForm* f) { Screen->FormHidden(f); }
    static void SetWindowStateRaw(TForm* f, TWindowState s) { f->m_windowState = s; }
    static TButton* FindButton(const TForm* f, bool defaultButton) { return f->FindButton(defaultButton); }
    static void MoveRaw(TControl* c, int l, int t)
    {
        c->m_left = l;
        c->m_top = t;
    }
    static void SetScreenOverride(int w, int h)
    {
        Screen->m_overrideWidth = w;
        Screen->m_overrideHeight = h;
    }
    static void ResetApplication() { Application->ResetForTest(); }

    // The routes the Qt side and the test driver take into controls.
    static void CheckListUserToggled(TCheckListBox* c, int index, bool checked) { c->UserToggled(index, checked); }
    static void RadioGroupUserChose(TRadioGroup* c, int index) { c->UserChose(index); }
    static bool GridMoveCurrent(TStringGrid* g, int col, int row) { return g->MoveCurrent(col, row); }
    static void GridViewSize(TStringGrid* g, int w, int h) { g->ViewSizeChanged(w, h); }
    static void GridPaint(TStringGrid* g, QPainter* p) { g->PaintCells(p); }
    static void GridStartEdit(TStringGrid* g, const UnicodeString* initial) { g->StartEdit(initial); }
    static void GridEndEdit(TStringGrid* g, bool commit) { g->EndEdit(commit); }
    static void SetComposition(TEdit* e, UnicodeStringView text) { e->m_composition = UnicodeString(text); }
    static ControlBridge* BridgeOf(const TControl* c) { return c->m_bridge; }
    static void SetScriptedCursor(TPoint p)
    {
        if (Mouse)
            Mouse->m_scriptedPos = p;
    }
    static void EndResize(TResizeKit* kit) { kit->EndResize(); }
    static bool ResizePending(const TResizeKit* kit) { return kit->m_exitPending; }
    static TResizeKit* ResizeKitOf(const TForm* f) { return f->m_resizeKit; }
    static void SheetResized(TTabSheet* s, int w, int h);
    static QAction* ActionOf(const TMenuItem* i) { return i->m_action; }
    static void SetModalLoop(TForm* f, QEventLoop* loop) { f->m_modalLoop = loop; }
    static int& ModalDepth(TApplication* app) { return app->m_modalDepth; }
    static void CloseMainForm(TApplication* app) { app->CloseMainForm(); }
    static void TerminationSignalled(TApplication* app) { app->TerminationSignalled(); }
    // A termination signal came during the start-up: what the start-up shows
    // from now on is answered as closed, and the close follows once the loop runs.
    static bool EndingStartUp(const TApplication* app) { return app->m_closeWhenRunning; }
    // The programs end by SIGTERM, SIGHUP and SIGINT through their main form;
    // a test binary keeps the default unless a test asks for it.
    static void HandleTerminationSignals(bool on);
};

// The dialogs of the program: QMessageBox with Japanese buttons, the Qt
// file, font and colour dialogs, and a nested event loop for modal forms.
std::unique_ptr<TDialogService> MakeQtDialogService();

} // namespace vcl::impl
