#include "vcl/Forms.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QThread>
#include <QTranslator>
#include <QWindow>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <unistd.h>
#include <utility>
#include "platform/Process.h"
#include "vcl/impl/Bridge.h"

namespace vcl {

TApplication* Application = nullptr;
TScreen* Screen = nullptr;
TMouse* Mouse = nullptr;

namespace {

// The non-client area a Windows 10 window of the designs had.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 39;
constexpr int kMenuHeight = 20;

bool Scripted()
{
    return Application && Application->Scripted();
}

// The last line of the one catch: whatever a handler throws past the
// layer's own guards (a Qt override we do not own, a signal we missed)
// ends here instead of in Qt's event delivery.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            impl::ReportException(nullptr);
            return true;
        }
    }

protected:
    // The end of the desktop session: the session manager's "die" arrives as
    // Quit. The main form closes as at its close button, asking what it asks,
    // whatever modal form is up; Qt would ask one window only, the first it
    // finds, and a modal form that closes there leaves the program running.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::Quit && Application && Application->MainForm()) {
            impl::Access::CloseMainForm(Application);
            return true;
        }
        return QApplication::event(e);
    }
};

// SIGTERM, SIGHUP (a PC shut down with the programs open) and SIGINT end the
// program as the end of the session does. The handler only writes the signal
// into a pipe; the event loop reads it, so the close runs as any other event.
constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT};
int g_signalPipe[2] = {-1, -1};
QPointer<QSocketNotifier> g_signalNotifier;
struct sigaction g_signalsBefore[std::size(kTerminationSignals)];
// Set by the handler itself: what the window thread does before its loop
// reads the pipe (the end of a lock wait, a start of another program) sees it.
volatile std::sig_atomic_t g_signalArrived = 0;

void NoteTerminationSignal(int signo)
{
    const int saved = errno;
    g_signalArrived = 1;
    const unsigned char byte = static_cast<unsigned char>(signo);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

// True when a signal was waiting in the pipe (the pipe is emptied).
bool ReadSignalPipe()
{
    if (!g_signalNotifier || g_signalPipe[0] < 0)
        return false;
    unsigned char bytes[64];
    bool any = false;
    while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0)
        any = true;
    return any;
}

// A program asked to end starts nothing that would outlive it or hold up the end.
bool RefuseStartsOnceEnding()
{
    return Application && Application->TerminationRequested();
}

bool OnlyInforms(int flags)
{
    return (flags & MB_TYPEMASK) == MB_OK;
}

void InstallSignalHandlers(bool on)
{
    if (!on) {
        if (!g_signalNotifier)
            return;
        for (std::size_t i = 0; i < std::size(kTerminationSignals); ++i)
            ::sigaction(kTerminationSignals[i], &g_signalsBefore[i], nullptr);
        delete g_signalNotifier;
        return;
    }
    if (g_signalNotifier || !qApp)
        return;
    if (g_signalPipe[0] < 0 && ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_signalPipe[0] = g_signalPipe[1] = -1;
        return;
    }
    g_signalNotifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(g_signalNotifier.data(), &QSocketNotifier::activated, [] {
        if (ReadSignalPipe() && Application)
            impl::Access::TerminationSignalled(Application);
    });
    struct sigaction action = {};
    action.sa_handler = NoteTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kTerminationSignals); ++i) {
        ::sigaction(kTerminationSignals[i], nullptr, &g_signalsBefore[i]);
        // A signal the starter had us ignore (nohup) stays ignored.
        if (g_signalsBefore[i].sa_handler != SIG_IGN)
            ::sigaction(kTerminationSignals[i], &action, nullptr);
    }
}

// Qt's X connection says this when the X server has gone away, then ends
// the process with exit(), which destroys the thread_local objects before
// any atexit function runs: what must still happen (the program's line out
// of the running-menu register) registers with at_quick_exit, and the
// program ends by quick_exit here, with every object whole. Not once the
// main form's close has run: the close did what the end needs.
QtMessageHandler g_messagesBefore = nullptr;
bool g_watchingMessages = false;

void WatchForLostDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_messagesBefore)
        g_messagesBefore(type, context, message);
    if (type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke")) && Application &&
        !Application->Terminated() && qApp && QThread::currentThread() == qApp->thread())
        std::quick_exit(1);
}

void WatchMessages(bool on)
{
    if (on == g_watchingMessages)
        return;
    g_watchingMessages = on;
    if (on)
        g_messagesBefore = qInstallMessageHandler(WatchForLostDisplay);
    else
        qInstallMessageHandler(g_messagesBefore);
}

// Marks a form's close handlers as running for as long as they run, a
// handler that throws included.
class ClosingMark {
public:
    ClosingMark(TForm* form, bool& closing) : m_alive(form->AliveToken()), m_closing(closing) { m_closing = true; }
    ~ClosingMark()
    {
        if (!m_alive.expired())
            m_closing = false;
    }
    ClosingMark(const ClosingMark&) = delete;
    ClosingMark& operator=(const ClosingMark&) = delete;

private:
    std::weak_ptr<void> m_alive;
    bool& m_closing;
};

} // namespace

// ---- TForm

TForm::TForm(TComponent* owner, UnicodeStringView name) : TWinControl(owner, nullptr, name)
{
    m_visible = false;
    SetTabStop(false);
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_client = new QWidget(window);
    m_client->setFocusPolicy(Qt::NoFocus);
    m_client->setObjectName(impl::ToQ(name) + QStringLiteral("_client"));
    m_width = 640;
    m_height = 480;
    m_color = clBtnFace;
    AttachWidget(window);
    WatchWidget(m_client);
    ApplyWindowFlags();
    if (Screen)
        Screen->AddForm(this);
}

TForm::~TForm()
{
    MarkDestroying();
    if (m_modalLoop)
        m_modalLoop->exit(0);
    DestroyComponents();
    if (Screen)
        Screen->RemoveForm(this);
    if (Application && Application->MainForm() == this)
        Application->SetMainForm(nullptr);
}

QWidget* TForm::ClientWidget() const
{
    return m_client;
}
QWidget* TForm::FocusWidget() const
{
    return Handle();
}

void TForm::ControlRemoved(TControl* control)
{
    if (m_activeControl == control)
        m_activeControl = nullptr;
    if (m_pendingEnter == control)
        m_pendingEnter = nullptr;
    if (m_resizeKit)
        m_resizeKit->ControlDestroyed(control);
}

void TForm::SetCaption(UnicodeStringView caption)
{
    m_caption = UnicodeString(caption);
    Handle()->setWindowTitle(impl::ToQ(caption));
    UpdateAccessibleName();
}

int TForm::FrameWidth() const
{
    return m_borderStyle == bsNone ? 0 : kFrameWidth;
}
int TForm::FrameHeight() const
{
    return (m_borderStyle == bsNone ? 0 : kFrameHeight) + (m_menu ? kMenuHeight : 0);
}
int TForm::ClientWidth() const
{
    return std::max(0, Width() - FrameWidth());
}
int TForm::ClientHeight() const
{
    return std::max(0, Height() - FrameHeight());
}

void TForm::SetClientSize(int width, int height)
{
    SetBounds(Left(), Top(), std::max(0, width) + FrameWidth(), std::max(0, height) + FrameHeight());
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    // As in VCL the position policy still places the form at its first showing.
    TWinControl::SetBounds(left, top, width, height);
}

void TForm::ApplyBounds()
{
    QWidget* window = Handle();
    if (!window || !m_client)
        return;
    const int cw = ClientWidth();
    const int ch = ClientHeight();
    int menuHeight = 0;
    if (m_menu) {
        QMenuBar* bar = m_menu->MenuBar();
        menuHeight = bar->sizeHint().height();
        bar->setGeometry(0, 0, cw, menuHeight);
    }
    m_client->setGeometry(0, menuHeight, cw, ch);
    const bool sizeable = m_borderStyle == bsSizeable || m_borderStyle == bsSizeToolWin;
    if (sizeable) {
        window->setMinimumSize(0, 0);
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        window->resize(cw, ch + menuHeight);
    } else {
        window->setFixedSize(cw, ch + menuHeight);
    }
    window->move(Left(), Top());
}

void TForm::ClientResizedByUser(int clientWidth, int clientHeight)
{
    if (clientWidth == ClientWidth() && clientHeight == ClientHeight())
        return;
    SetBoundsRaw(Left(), Top(), clientWidth + FrameWidth(), clientHeight + FrameHeight());
}

void TForm::Resized(int oldWidth, int oldHeight)
{
    TWinControl::Resized(oldWidth, oldHeight);
    if (m_resizeKit)
        m_resizeKit->FormResized();
}

void TForm::ApplyColor()
{
    TWinControl::ApplyColor();
    m_client->setAutoFillBackground(true);
    QPalette pal = m_client->palette();
    pal.setColor(QPalette::Window, impl::ToQColor(Color()));
    m_client->setPalette(pal);
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    m_borderStyle = style;
    ApplyWindowFlags();
    ApplyBounds();
}

void TForm::SetBorderIcons(TBorderIcons icons)
{
    m_borderIcons = icons;
    ApplyWindowFlags();
}

void TForm::SetFormStyle(TFormStyle style)
{
    m_formStyle = style;
    ApplyWindowFlags();
}

void TForm::ApplyWindowFlags()
{
    QWidget* window = Handle();
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    switch (m_borderStyle) {
    case bsNone: flags |= Qt::FramelessWindowHint; break;
    case bsDialog: flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint; break;
    case bsToolWindow:
    case bsSizeToolWin: flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint; break;
    default: flags |= Qt::WindowTitleHint; break;
    }
    if (m_borderIcons.Contains(biSystemMenu))
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (m_borderStyle == bsSizeable || m_borderStyle == bsSingle) {
        if (m_borderIcons.Contains(biMinimize))
            flags |= Qt::WindowMinimizeButtonHint;
        if (m_borderIcons.Contains(biMaximize) && m_borderStyle == bsSizeable)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    if (m_formStyle == fsStayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    const bool shown = window->isVisible();
    window->setWindowFlags(flags);
    if (shown)
        window->show();
}

void TForm::SetWindowState(TWindowState state)
{
    if (state == m_windowState)
        return;
    TWindowState old = m_windowState;
    m_windowState = state;
    if (!Visible())
        return;
    QWidget* window = Handle();
    if (!Scripted()) {
        if (state == wsMinimized)
            window->showMinimized();
        else if (state == wsMaximized)
            window->showMaximized();
        else
            window->showNormal();
    }
    if (state == wsMinimized)
        Screen->FormHidden(this);
    else if (old == wsMinimized)
        Screen->ActivateForm(this);
}

void TForm::SetMenu(TMainMenu* menu)
{
    if (menu == m_menu)
        return;
    const int clientW = ClientWidth();
    const int clientH = ClientHeight();
    if (m_menu && !m_menu->Destroying()) {
        m_menu->MenuBar()->hide();
        m_menu->MenuBar()->setParent(nullptr);
    }
    m_menu = menu;
    if (m_menu) {
        m_menu->MenuBar()->setParent(Handle());
        m_menu->MenuBar()->show();
    }
    // The client keeps its size; the outer height takes the menu bar.
    SetBoundsRaw(Left(), Top(), clientW + FrameWidth(), clientH + FrameHeight());
    ApplyBounds();
}

void TForm::SetVisible(bool visible)
{
    if (visible)
        ShowWindow();
    else
        HideWindow();
}

void TForm::PlaceWindow()
{
    auto center = [this](int w, int h, int x, int y) {
        SetBoundsRaw(x + (w - Width()) / 2, y + (h - Height()) / 2, Width(), Height());
    };
    switch (m_position) {
    case poScreenCenter:
    case poDesktopCenter: center(Screen->Width(), Screen->Height(), 0, 0); break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
        TForm* ref = m_position == poMainFormCenter ? Application->MainForm() : dynamic_cast<TForm*>(Owner());
        if (ref && ref != this && ref->Visible())
            center(ref->Width(), ref->Height(), ref->Left(), ref->Top());
        else
            center(Screen->Width(), Screen->Height(), 0, 0);
        break;
    }
    default: break;
    }
}

void TForm::ShowWindow()
{
    DoCreate();
    if (m_visible || Destroying())
        return;
    m_visible = true;
    const bool firstShow = !m_placed;
    if (firstShow) {
        PlaceWindow();
        m_placed = true;
    }
    if (m_resizeKit)
        m_resizeKit->FormShown();
    if (firstShow) {
        // Never off the work area. A scaling kit draws the form at any size:
        // it is shrunk to the area. Otherwise the design size stays, and what
        // is larger than the area starts at its top left, so that the title
        // bar and the first controls can be reached.
        const int areaLeft = Screen->WorkAreaLeft(), areaTop = Screen->WorkAreaTop();
        const int areaWidth = Screen->WorkAreaWidth(), areaHeight = Screen->WorkAreaHeight();
        if (areaWidth > 0 && areaHeight > 0) {
            if (m_resizeKit && m_resizeKit->Enabled() && (Width() > areaWidth || Height() > areaHeight))
                SetBounds(Left(), Top(), std::min(Width(), areaWidth), std::min(Height(), areaHeight));
            auto place = [](int at, int size, int start, int extent) {
                return size >= extent ? start : std::clamp(at, start, start + extent - size);
            };
            SetBoundsRaw(place(Left(), Width(), areaLeft, areaWidth), place(Top(), Height(), areaTop, areaHeight),
                         Width(), Height());
        }
    }
    QWidget* window = Handle();
    window->setWindowModality(m_modal ? Qt::ApplicationModal : Qt::NonModal);
    ApplyBounds();
    if (m_windowState == wsMaximized && !Scripted())
        window->showMaximized();
    else if (m_windowState == wsMinimized && !Scripted())
        window->showMinimized();
    else
        window->show();
    auto alive = AliveToken();
    if (OnShow)
        impl::Dispatch(this, [&] { OnShow(this); });
    if (alive.expired() || !m_visible)
        return;
    if (m_windowState != wsMinimized)
        Screen->ActivateForm(this);
}

void TForm::HideWindow()
{
    if (!m_visible)
        return;
    m_visible = false;
    auto alive = AliveToken();
    if (OnHide)
        impl::Dispatch(this, [&] { OnHide(this); });
    if (alive.expired())
        return;
    Handle()->hide();
    Screen->FormHidden(this);
}

bool TForm::Active() const
{
    return Screen && Screen->ActiveForm() == this;
}

void TForm::SetFocus()
{
    if (!Visible())
        return;
    Screen->ActivateForm(this);
    if (!Scripted())
        Handle()->activateWindow();
}

void TForm::Activated()
{
    auto alive = AliveToken();
    if (OnActivate)
        impl::Dispatch(this, [&] { OnActivate(this); });
    if (alive.expired() || Screen->ActiveForm() != this)
        return;
    if (m_activeControl && m_activeControl->CanFocus()) {
        if (QWidget* w = m_activeControl->FocusWidget())
            w->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    std::vector<TWinControl*> list;
    TabOrderList(list);
    for (TWinControl* c : list) {
        if (c->TabStop() && c->CanFocus()) {
            FocusControl(c);
            return;
        }
    }
}

void TForm::Deactivated()
{
    if (OnDeactivate)
        impl::Dispatch(this, [&] { OnDeactivate(this); });
}

void TForm::FocusControl(TWinControl* control)
{
    if (control == this)
        control = nullptr;
    if (control && control->ParentForm() != this)
        return;
    if (control == m_activeControl && m_pendingEnter != control) {
        if (control && Visible())
            if (QWidget* w = control->FocusWidget())
                w->setFocus(Qt::OtherFocusReason);
        return;
    }
    TWinControl* old = m_activeControl;
    // A control still waiting for its OnEnter has not been entered, so it is not left either.
    const bool oldEntered = old && old != m_pendingEnter;
    m_activeControl = control;
    m_pendingEnter = control;
    auto alive = AliveToken();
    if (oldEntered && old->OnExit) {
        try {
            old->OnExit(old);
        } catch (...) {
            // As in VCL, an OnExit that throws keeps the user in the field
            // (the classic check of a field's value) and shows its message.
            if (alive.expired())
                return;
            if (m_activeControl == control) {
                m_activeControl = old;
                m_pendingEnter = nullptr;
                if (Visible() && old->CanFocus())
                    if (QWidget* w = old->FocusWidget())
                        w->setFocus(Qt::OtherFocusReason);
            }
            impl::ReportException(old);
            return;
        }
        if (alive.expired())
            return;
    }
    // OnExit moved the focus itself: that move stands.
    if (m_activeControl != control)
        return;
    m_pendingEnter = nullptr;
    if (!control)
        return;
    if (Visible())
        if (QWidget* w = control->FocusWidget())
            w->setFocus(Qt::OtherFocusReason);
    impl::Access::Entering(control);
    if (control->OnEnter)
        impl::Dispatch(control, [&] { control->OnEnter(control); });
}

void TForm::SetActiveControl(TWinControl* control)
{
    if (!control) {
        m_activeControl = nullptr;
        return;
    }
    if (control->ParentForm() != this)
        return;
    if (Visible() && control->CanFocus())
        FocusControl(control);
    else
        m_activeControl = control;
}

void TForm::SelectNext(TWinControl* current, bool goForward, bool checkTabStop)
{
    std::vector<TWinControl*> list;
    TabOrderList(list);
    const int n = static_cast<int>(list.size());
    if (n == 0)
        return;
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (list[static_cast<size_t>(i)] == current)
            start = i;
    for (int step = 1; step <= n; ++step) {
        int i = goForward ? (start + step) % n : ((start < 0 ? n : start) - step + n) % n;
        TWinControl* c = list[static_cast<size_t>(i)];
        if (c == current || !c->CanFocus())
            continue;
        if (checkTabStop && !c->TabStop())
            continue;
        FocusControl(c);
        return;
    }
}

TButton* TForm::FindButton(bool defaultButton) const
{
    std::vector<const TWinControl*> stack{this};
    while (!stack.empty()) {
        const TWinControl* w = stack.back();
        stack.pop_back();
        for (int i = 0; i < w->ControlCount(); ++i) {
            TControl* c = w->Controls(i);
            if (auto* b = dynamic_cast<TButton*>(c)) {
                if ((defaultButton ? b->Default() : b->Cancel()) && b->CanFocus())
                    return b;
            }
            if (auto* wc = dynamic_cast<TWinControl*>(c))
                stack.push_back(wc);
        }
    }
    return nullptr;
}

void TForm::DoCreate()
{
    if (m_created)
        return;
    m_created = true;
    // As VCL's DoCreate: a failing OnCreate shows its message and the form stays.
    if (OnCreate)
        impl::Dispatch(this, [&] { OnCreate(this); });
}

void TForm::DoDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    if (OnDestroy)
        impl::Dispatch(this, [&] { OnDestroy(this); });
}

bool TForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::Close()
{
    // One close at a time: the end of the session or a signal that comes
    // while the close question is up would ask it again on top.
    if (m_closing)
        return;
    if (m_modal) {
        SetModalResult(mrCancel);
        return;
    }
    auto alive = AliveToken();
    TCloseAction action = caHide;
    {
        ClosingMark closing(this, m_closing);
        if (!CloseQuery() || alive.expired())
            return;
        if (OnClose)
            OnClose(this, action);
    }
    if (alive.expired() || action == caNone)
        return;
    if (Application && Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    if (action == caHide)
        HideWindow();
    else if (action == caMinimize)
        SetWindowState(wsMinimized);
    else
        Release();
}

bool TForm::CloseModal()
{
    auto alive = AliveToken();
    TCloseAction action = caHide;
    {
        ClosingMark closing(this, m_closing);
        const bool canClose = CloseQuery();
        if (alive.expired())
            return true;
        if (!canClose) {
            m_modalResult = mrNone;
            return false;
        }
        if (OnClose)
            OnClose(this, action);
    }
    if (alive.expired())
        return true;
    if (action == caNone) {
        m_modalResult = mrNone;
        return false;
    }
    if (action == caFree)
        Release();
    return true;
}

void TForm::SetModalResult(TModalResult result)
{
    m_modalResult = result;
    if (m_modal && result != mrNone && m_modalLoop)
        m_modalLoop->exit(0);
}

TModalResult TForm::ShowModal()
{
    // VCL refuses to make a shown window modal. A form being destroyed is
    // never shown, so its loop would never end.
    if (Visible() || m_modal || !Application || Destroying())
        return mrNone;
    DoCreate();
    TForm* previous = Screen->ActiveForm();
    m_modal = true;
    m_modalResult = mrNone;
    if (!Scripted() && previous) {
        Handle()->winId();
        previous->Handle()->winId();
        Handle()->windowHandle()->setTransientParent(previous->Handle()->windowHandle());
    }
    auto alive = AliveToken();
    Application->TakeUpTerminationSignals();
    ++impl::Access::ModalDepth(Application);
    ShowWindow();
    // A signal came during the start-up: the form closes at once, as by its close button.
    if (!alive.expired() && m_modalResult == mrNone && impl::Access::EndingStartUp(Application))
        m_modalResult = mrCancel;
    while (!alive.expired()) {
        if (Application->Terminated()) {
            if (m_modalResult == mrNone)
                m_modalResult = mrCancel;
            break;
        }
        if (m_modalResult == mrNone) {
            bool waited = Application->Dialogs().WaitModal(*this);
            if (alive.expired())
                break;
            if (!waited) {
                m_modalResult = mrCancel;
                break;
            }
            continue;
        }
        if (CloseModal())
            break;
    }
    --impl::Access::ModalDepth(Application);
    if (alive.expired())
        return mrCancel;
    Application->Dialogs().ModalClosed(*this);
    const TModalResult result = m_modalResult;
    m_modal = false;
    HideWindow();
    if (!alive.expired())
        Handle()->setWindowModality(Qt::NonModal);
    return result;
}

void TForm::Release()
{
    if (m_released)
        return;
    m_released = true;
    impl::Post(Handle(), [this] {
        if (Destroying())
            return; // its owner is freeing it already
        DoDestroy();
        delete this;
    });
}

// ---- TApplication

namespace {

// Qt's own texts (file dialogs, the edit fields' context menu) speak
// Japanese as the rest of the suite does: the distribution's translations,
// loaded once for the Qt application, when installed.
void LoadQtTranslations()
{
    static QPointer<QTranslator> loaded;
    if (loaded || !qApp)
        return;
    auto* translator = new QTranslator(qApp);
    if (!translator->load(QStringLiteral("qt_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    loaded = translator;
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr, u"Application")
{
    if (!qApp) {
        new GuardedApplication(argc, argv);
        m_ownsQt = true;
    }
    QApplication::setQuitOnLastWindowClosed(false);
    Application = this;
    Screen = new TScreen;
    Mouse = new TMouse;
    m_qtDialogs = impl::MakeQtDialogService();
    m_dialogs = m_qtDialogs.get();
    // Message boxes and menus speak the design font too.
    QApplication::setFont(impl::ToQFont(TFont()));
    LoadQtTranslations();
    InstallSignalHandlers(true);
    WatchMessages(true);
    plat::SetStartRefusal(RefuseStartsOnceEnding);
}

TApplication::~TApplication()
{
    // OnDestroy runs while every form is whole; then nothing reaches any form.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* form = dynamic_cast<TForm*>(Components(i)))
            form->DoDestroy();
    DestroyComponents();
    delete Mouse;
    Mouse = nullptr;
    delete Screen;
    Screen = nullptr;
    InstallSignalHandlers(false);
    WatchMessages(false);
    plat::SetStartRefusal(nullptr);
    Application = nullptr;
    if (m_ownsQt)
        delete qApp;
}

void TApplication::SetTitle(UnicodeStringView title)
{
    m_title = UnicodeString(title);
    QApplication::setApplicationDisplayName(impl::ToQ(title));
}

UnicodeString TApplication::ExeName() const
{
    return plat::ParamStr(0);
}
UnicodeString TApplication::ParamStr(int index) const
{
    return plat::ParamStr(index);
}
int TApplication::ParamCount() const
{
    return plat::ParamCount();
}

void TApplication::AddForm(TForm* form)
{
    if (!form)
        return;
    if (!m_mainForm)
        m_mainForm = form;
    form->DoCreate();
}

int TApplication::Run()
{
    if (m_terminated)
        return m_exitCode;
    if (m_mainForm && m_showMainForm)
        m_mainForm->Show();
    if (m_terminated)
        return m_exitCode;
    m_running = true;
    if (m_closeWhenRunning) {
        m_closeWhenRunning = false;
        impl::Post(qApp, [this] { CloseMainForm(); });
    }
    QApplication::exec();
    m_running = false;
    return m_exitCode;
}

void TApplication::CloseMainForm()
{
    if (m_terminated)
        return;
    if (!m_mainForm) {
        Terminate();
        return;
    }
    TForm* main = m_mainForm;
    impl::Dispatch(main, [main] { main->Close(); });
}

void impl::Access::HandleTerminationSignals(bool on)
{
    InstallSignalHandlers(on);
}

bool TApplication::TerminationRequested() const
{
    return m_terminationRequested || g_signalArrived;
}

void TApplication::TerminationSignalled()
{
    m_terminationRequested = true;
    // The start-up (OnCreate, the first showing) is not a close's to cut
    // short: the close runs once the loop does, and a start-up that ends the
    // program ends it all the same. A box of the start-up would hold it
    // until someone answers, on a PC that is shutting down: it is answered
    // as its close button would, and so is every box that follows.
    if (!m_running) {
        m_closeWhenRunning = true;
        CloseStartUpDialogs();
        return;
    }
    // While the loop runs the signal may come inside a handler (a lock wait
    // blocks the window thread, the box after it runs the loop): its close
    // would put its own boxes over the handler's. A box that only informs is
    // answered at once, the handler goes on to its end, and the close follows.
    // A question holds what the handler does next: it stays up, and the close
    // goes on over it as over a modal form.
    m_dialogs->CloseInformingBoxes();
    CloseAfterHandler();
}

void TApplication::TakeUpTerminationSignals()
{
    if (ReadSignalPipe())
        TerminationSignalled();
}

void TApplication::CloseAfterHandler()
{
    if (m_closeQueued)
        return;
    m_closeQueued = true;
    impl::Post(qApp, [this, round = m_closeRound] {
        if (round != m_closeRound)
            return;
        m_closeQueued = false;
        if (!m_informingBoxLoops.empty() && m_informingBoxLoops.back() == QThread::currentThread()->loopLevel()) {
            m_closeAfterBox = true;
            return;
        }
        CloseMainForm();
    });
}

void TApplication::CloseStartUpDialogs()
{
    m_dialogs->CloseOpenDialogs();
    if (!Screen)
        return;
    // A modal form's close only asks its loop to end; the loop then closes
    // it as its close button does, asking what it asks.
    std::vector<TForm*> modal;
    for (TForm* form : Screen->m_forms)
        if (form->Modal())
            modal.push_back(form);
    for (TForm* form : modal)
        impl::Dispatch(form, [form] { form->Close(); });
}

void TApplication::Terminate()
{
    m_terminated = true;
    if (m_running || m_modalDepth > 0)
        QCoreApplication::exit(m_exitCode);
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::Minimize()
{
    if (m_minimized)
        return;
    m_minimized = true;
    Screen->m_beforeMinimize = Screen->m_active;
    if (!Scripted())
        for (TForm* f : Screen->m_forms)
            if (f->Visible())
                f->Handle()->showMinimized();
    if (TForm* active = Screen->m_active) {
        Screen->m_active = nullptr;
        active->Deactivated();
    }
}

void TApplication::Restore()
{
    if (!m_minimized)
        return;
    m_minimized = false;
    if (!Scripted())
        for (TForm* f : Screen->m_forms)
            if (f->Visible())
                f->Handle()->showNormal();
    TForm* again = Screen->m_beforeMinimize;
    Screen->m_beforeMinimize = nullptr;
    if (again && again->Visible())
        Screen->ActivateForm(again);
}

int TApplication::MessageBox(UnicodeStringView text, UnicodeStringView caption, int flags)
{
    TakeUpTerminationSignals();
    if (m_closeWhenRunning || (m_terminationRequested && OnlyInforms(flags)))
        return CloseButtonAnswer(flags);
    UnicodeString title = caption.empty() ? m_title : UnicodeString(caption);
    if (!OnlyInforms(flags))
        return m_dialogs->MessageBox(text, title, flags);
    // The box's own loop runs one level below the caller's.
    m_informingBoxLoops.push_back(QThread::currentThread()->loopLevel() + 1);
    int answer = IDOK;
    try {
        answer = m_dialogs->MessageBox(text, title, flags);
    } catch (...) {
        m_informingBoxLoops.pop_back();
        throw;
    }
    m_informingBoxLoops.pop_back();
    // A signal answered this box: its handler has it back, so the close comes next.
    if (std::exchange(m_closeAfterBox, false))
        CloseAfterHandler();
    return answer;
}

void TApplication::HandleException(TObject* sender)
{
    if (!std::current_exception())
        return;
    // A box of a failing handler may run events whose handlers fail too;
    // each gets its own box, but a failure inside OnException itself is shown
    // plainly instead of going round again.
    ++m_handlingException;
    try {
        throw;
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        if (OnException && m_handlingException == 1) {
            try {
                OnException(sender, e);
            } catch (const EAbort&) {
            } catch (const std::exception& inner) {
                ShowException(inner);
            } catch (...) {
                ShowException(Exception(u"例外が発生しました。"));
            }
        } else {
            ShowException(e);
        }
    } catch (...) {
        ShowException(Exception(u"例外が発生しました。"));
    }
    --m_handlingException;
}

void TApplication::ShowException(const std::exception& e)
{
    UnicodeString text = ExceptionMessage(e);
    if (text.empty())
        return;
    try {
        MessageBox(text, m_title, MB_OK | MB_ICONSTOP);
    } catch (...) {
        // The box itself failed: the message still reaches the terminal.
        std::fprintf(stderr, "%s\n", plat::ToUtf8(text).c_str());
    }
}

void TApplication::SetDialogService(TDialogService* service)
{
    m_dialogs = service ? service : m_qtDialogs.get();
}

void TApplication::SetHint(UnicodeStringView hint)
{
    if (hint == m_hint)
        return;
    m_hint = UnicodeString(hint);
    if (OnHint)
        OnHint(this);
}

static QWidget* FocusTarget()
{
    TForm* form = Screen ? Screen->ActiveForm() : nullptr;
    if (!form)
        return QApplication::focusWidget();
    TWinControl* control = form->ActiveControl();
    if (!control)
        return impl::Access::Widget(form);
    impl::Access::SyncNow(control);
    return impl::Access::FocusWidget(control);
}

void TApplication::SendKeyToFocused(char16_t ch)
{
    impl::SendCharTo(FocusTarget(), ch);
}

void TApplication::SendVirtualKey(unsigned short key, TShiftState shift)
{
    impl::SendKeyTo(FocusTarget(), key, shift);
}

void TApplication::ResetForTest()
{
    m_terminated = false;
    m_closeWhenRunning = false;
    m_terminationRequested = false;
    g_signalArrived = 0;
    m_informingBoxLoops.clear();
    m_closeAfterBox = false;
    m_closeQueued = false;
    ++m_closeRound;
    m_exitCode = 0;
    m_mainForm = nullptr;
    m_minimized = false;
    m_hint.clear();
    m_mouseControl = nullptr;
    OnHint = nullptr;
    OnException = nullptr;
    m_handlingException = 0;
    if (Mouse)
        Mouse->m_scriptedPos = TPoint{};
    if (Screen) {
        Screen->m_active = nullptr;
        Screen->m_beforeMinimize = nullptr;
        Screen->m_activationOrder.clear();
        Screen->m_pendingActivation = nullptr;
        Screen->SetCursor(crDefault);
        Screen->m_overrideWidth = 0;
        Screen->m_overrideHeight = 0;
    }
}

UnicodeString ParamStr(int index)
{
    return plat::ParamStr(index);
}
int ParamCount()
{
    return plat::ParamCount();
}

// ---- TScreen

void TScreen::SetCursor(TCursor cursor)
{
    if (cursor == m_cursor)
        return;
    if (m_cursor != crDefault)
        QApplication::restoreOverrideCursor();
    m_cursor = cursor;
    if (cursor != crDefault)
        QApplication::setOverrideCursor(impl::ToQtCursor(cursor));
}

TWinControl* TScreen::ActiveControl() const
{
    return m_active ? m_active->ActiveControl() : nullptr;
}

TForm* TScreen::Forms(int index) const
{
    if (index < 0 || index >= FormCount())
        return nullptr;
    return m_forms[static_cast<size_t>(index)];
}

static QRect ScreenRect(bool available)
{
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s)
        return QRect(0, 0, 1024, 768);
    return available ? s->availableGeometry() : s->geometry();
}

int TScreen::Width() const
{
    return m_overrideWidth > 0 ? m_overrideWidth : ScreenRect(false).width();
}
int TScreen::Height() const
{
    return m_overrideHeight > 0 ? m_overrideHeight : ScreenRect(false).height();
}
int TScreen::WorkAreaLeft() const
{
    return m_overrideWidth > 0 ? 0 : ScreenRect(true).left();
}
int TScreen::WorkAreaTop() const
{
    return m_overrideHeight > 0 ? 0 : ScreenRect(true).top();
}
int TScreen::WorkAreaWidth() const
{
    return m_overrideWidth > 0 ? m_overrideWidth : ScreenRect(true).width();
}
int TScreen::WorkAreaHeight() const
{
    return m_overrideHeight > 0 ? m_overrideHeight : ScreenRect(true).height();
}

void TScreen::AddForm(TForm* form)
{
    m_forms.push_back(form);
}

void TScreen::RemoveForm(TForm* form)
{
    m_forms.erase(std::remove(m_forms.begin(), m_forms.end(), form), m_forms.end());
    m_activationOrder.erase(std::remove(m_activationOrder.begin(), m_activationOrder.end(), form),
                            m_activationOrder.end());
    if (m_active == form)
        m_active = nullptr;
    if (m_beforeMinimize == form)
        m_beforeMinimize = nullptr;
    if (m_pendingActivation == form)
        m_pendingActivation = nullptr;
}

void TScreen::ActivateForm(TForm* form)
{
    if (!form || form == m_active || !form->Visible() || form->WindowState() == wsMinimized || form->Destroying())
        return;
    TForm* old = m_active;
    m_active = form;
    m_activationOrder.erase(std::remove(m_activationOrder.begin(), m_activationOrder.end(), form),
                            m_activationOrder.end());
    m_activationOrder.push_back(form);
    if (!Scripted()) {
        m_pendingActivation = form;
        form->Handle()->raise();
        form->Handle()->activateWindow();
    }
    if (old)
        old->Deactivated();
    if (m_active != form)
        return;
    form->Activated();
}

void TScreen::FormHidden(TForm* form)
{
    if (m_active != form)
        return;
    m_active = nullptr;
    form->Deactivated();
    if (m_active)
        return;
    // The window system gives the activation back to the form used last.
    for (auto it = m_activationOrder.rbegin(); it != m_activationOrder.rend(); ++it) {
        TForm* f = *it;
        if (f != form && f->Visible() && f->WindowState() != wsMinimized) {
            ActivateForm(f);
            return;
        }
    }
}

// ---- TMouse

TPoint TMouse::CursorPos() const
{
    if (Scripted())
        return m_scriptedPos;
    QPoint p = QCursor::pos();
    return TPoint{p.x(), p.y()};
}

void TMouse::SetCursorPos(TPoint pos)
{
    m_scriptedPos = pos;
    if (!Scripted())
        QCursor::setPos(pos.X, pos.Y);
}

} // namespace vcl
