#pragma once
// Forms, the application object, the screen and the mouse.
#include <functional>
#include <memory>
#include <vector>
#include "platform/UnicodeString.h"
#include "vcl/Controls.h"
#include "vcl/Dialogs.h"
#include "vcl/SysUtils.h"

class QEventLoop;

namespace vcl {

class TMainMenu;
class TResizeKit;
class TButton;
class TScreen;

// A window. Width and Height are the outer size as VCL counts it: the
// client area plus a nominal frame (8 px each side, 31 px caption) and 20 px
// for a main menu, so designs and saved placements keep their numbers.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner, UnicodeStringView name = u"");
    ~TForm() override;

    const UnicodeString& Caption() const { return m_caption; }
    void SetCaption(UnicodeStringView caption);
    int ClientWidth() const override;
    int ClientHeight() const override;
    void SetClientSize(int width, int height);

    TPosition Position() const { return m_position; }
    void SetPosition(TPosition position) { m_position = position; }
    TFormBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TFormBorderStyle style);
    TBorderIcons BorderIcons() const { return m_borderIcons; }
    void SetBorderIcons(TBorderIcons icons);
    TFormStyle FormStyle() const { return m_formStyle; }
    void SetFormStyle(TFormStyle style);
    TWindowState WindowState() const { return m_windowState; }
    void SetWindowState(TWindowState state);
    bool KeyPreview() const { return m_keyPreview; }
    void SetKeyPreview(bool v) { m_keyPreview = v; }
    TMainMenu* Menu() const { return m_menu; }
    void SetMenu(TMainMenu* menu);

    // The control with the focus; setting it on a shown form moves the focus.
    TWinControl* ActiveControl() const { return m_activeControl; }
    void SetActiveControl(TWinControl* control);
    // Moves the focus: OnExit of the control left, then OnEnter of the new one.
    void FocusControl(TWinControl* control);
    void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);

    void SetVisible(bool visible) override;
    bool Showing() const override { return Visible(); }
    void SetFocus() override;
    void SetBounds(int left, int top, int width, int height) override;
    bool Active() const;
    bool Modal() const { return m_modal; }

    // OnCreate once (Application->CreateForm runs it; Show runs it if not yet).
    void DoCreate();
    void DoDestroy();
    // Shows the form and waits until ModalResult is set and the form may close.
    TModalResult ShowModal();
    TModalResult ModalResult() const { return m_modalResult; }
    void SetModalResult(TModalResult result);
    // OnCloseQuery, OnClose, then hide (or end the program for the main form).
    // A Close while this form's close handlers run is ignored.
    void Close();
    bool CloseQuery();
    // Destroys the form once the current event is over.
    void Release();
    int PixelsPerInch() const { return 96; }

    std::function<void(TObject* sender)> OnCreate;
    std::function<void(TObject* sender)> OnDestroy;
    std::function<void(TObject* sender)> OnShow;
    std::function<void(TObject* sender)> OnHide;
    // The form became the program's active form: first showing, after a
    // modal form of the program closed, shown again after being hidden or
    // minimised. Not after a message box, nor when the user comes back from
    // another application.
    std::function<void(TObject* sender)> OnActivate;
    std::function<void(TObject* sender)> OnDeactivate;
    std::function<void(TObject* sender, TCloseAction& action)> OnClose;
    std::function<void(TObject* sender, bool& canClose)> OnCloseQuery;

protected:
    QWidget* ClientWidget() const override;
    QWidget* FocusWidget() const override;
    UnicodeString AccessibleText() const override { return m_caption; }
    void ApplyBounds() override;
    void ApplyColor() override;
    void Resized(int oldWidth, int oldHeight) override;

private:
    friend class TScreen;
    friend class TApplication;
    friend class TResizeKit;
    friend class TMainMenu;
    friend class TControl;
    friend class TWinControl;
    friend struct impl::Access;
    void ControlRemoved(TControl* control);
    void ShowWindow();
    void HideWindow();
    void Activated();
    void Deactivated();
    bool CloseModal();
    void PlaceWindow();
    void ApplyWindowFlags();
    int FrameWidth() const;
    int FrameHeight() const;
    TButton* FindButton(bool defaultButton) const;
    void ClientResizedByUser(int clientWidth, int clientHeight);

    QWidget* m_client = nullptr;
    UnicodeString m_caption;
    TPosition m_position = poDesigned;
    TFormBorderStyle m_borderStyle = bsSizeable;
    TBorderIcons m_borderIcons{biSystemMenu, biMinimize, biMaximize};
    TFormStyle m_formStyle = fsNormal;
    TWindowState m_windowState = wsNormal;
    bool m_keyPreview = false;
    TWinControl* m_activeControl = nullptr;
    TMainMenu* m_menu = nullptr;
    TModalResult m_modalResult = mrNone;
    bool m_modal = false;
    QEventLoop* m_modalLoop = nullptr;
    bool m_created = false;
    bool m_destroyed = false;
    bool m_placed = false;
    bool m_released = false;
    bool m_closing = false; // OnCloseQuery or OnClose is running
    TWinControl* m_pendingEnter = nullptr;
    TResizeKit* m_resizeKit = nullptr;
};

class TApplication : public TComponent {
public:
    // Creates the QApplication unless one exists. One per process; it sets
    // the globals Application, Screen and Mouse. The command line is noted
    // once for the whole program by the program entry (plat::SetCommandLine
    // in RunProgramEntry), after Qt has taken its own options out of argv.
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    const UnicodeString& Title() const { return m_title; }
    void SetTitle(UnicodeStringView title);
    // The program as it was started (plat::ParamStr(0)).
    UnicodeString ExeName() const;
    // The same as the free ParamStr / ParamCount.
    UnicodeString ParamStr(int index) const;
    int ParamCount() const;

    // Constructs the form with the application as owner, runs its OnCreate;
    // the first form created this way is the main form.
    template <class F>
    F* CreateForm()
    {
        F* form = new F(this);
        AddForm(form);
        return form;
    }
    void AddForm(TForm* form);
    TForm* MainForm() const { return m_mainForm; }
    void SetMainForm(TForm* form) { m_mainForm = form; }
    bool ShowMainForm() const { return m_showMainForm; }
    void SetShowMainForm(bool v) { m_showMainForm = v; }

    // Shows the main form and runs the event loop until Terminate. Returns
    // ExitCode. Ended before (in OnCreate): returns at once, nothing shown.
    // SIGTERM, SIGHUP and SIGINT close the main form as at its close button,
    // asking what it asks. One that comes before the loop runs (during the
    // start-up, the first showing of the main form included) answers the
    // boxes and modal forms of the start-up as their close buttons would,
    // those up and those to come, and closes the main form once the loop runs.
    // One that comes while the loop runs answers the boxes that only inform
    // (a lone OK) as their close buttons would, those up and those to come,
    // and closes the main form once the handler under way is done; a question
    // stays for someone to answer and the close goes on over it, as does a
    // modal form. From a signal on, the program starts no other program and
    // opens no page (plat::StartsRefused).
    int Run();
    void Terminate();
    bool Terminated() const { return m_terminated; }
    // A termination signal (SIGTERM, SIGHUP, SIGINT) has come: the PC may be
    // shutting down, so a close asks nothing it cannot do without someone.
    // True from the signal's arrival on, also while the window thread is
    // blocked (a lock wait) and has not yet taken it up.
    bool TerminationRequested() const;
    int ExitCode() const { return m_exitCode; }
    void SetExitCode(int code) { m_exitCode = code; }
    void ProcessMessages();
    void Minimize();
    void Restore();
    bool Minimized() const { return m_minimized; }

    // Through the dialog service; the caption "" is the title.
    int MessageBox(UnicodeStringView text, UnicodeStringView caption = u"", int flags = MB_OK);
    TDialogService& Dialogs() const { return *m_dialogs; }
    // Not owned; nullptr puts the Qt dialogs back.
    void SetDialogService(TDialogService* service);
    bool Scripted() const { return m_dialogs->Scripted(); }

    // The long hint of the control under the mouse; AutoHint status bars show it.
    const UnicodeString& Hint() const { return m_hint; }
    void SetHint(UnicodeStringView hint);
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool v) { m_showHint = v; }
    std::function<void(TObject* sender)> OnHint;

    // The one catch of the layer. Every place where the window system calls
    // into a handler (input, clicks, changes, focus, timers, window events,
    // queued calls) runs it inside a catch that ends here: OnException when
    // set, else ShowException; EAbort is dropped. The program goes on. To be
    // called from inside a catch block only (it looks at the exception being
    // handled).
    void HandleException(TObject* sender);
    // The default box: the message, MB_OK | MB_ICONSTOP, the title as caption.
    void ShowException(const std::exception& e);
    std::function<void(TObject* sender, const std::exception& e)> OnException;

    // A typed character or a key for the focused control, through the whole
    // key chain, as a software keyboard would send it.
    void SendKeyToFocused(char16_t ch);
    void SendVirtualKey(unsigned short key, TShiftState shift = {});

private:
    friend struct impl::Access;
    friend class TForm;
    void ResetForTest();
    // The end of the desktop session or a termination signal.
    void CloseMainForm();
    void TerminationSignalled();
    // Takes up a signal that came while the window thread did not run its
    // loop (a lock wait), before a box or a modal form would wait for someone.
    void TakeUpTerminationSignals();
    // The boxes, dialogs and modal forms up now, closed as by their close buttons.
    void CloseStartUpDialogs();
    // The close at a signal while the loop runs: queued, so it runs after the
    // handler under way, and put off while it would run in the loop of a box
    // answered at the signal that has not yet returned to its handler.
    void CloseAfterHandler();
    UnicodeString m_title;
    TForm* m_mainForm = nullptr;
    bool m_showMainForm = true;
    bool m_terminated = false;
    bool m_terminationRequested = false;
    bool m_running = false;
    bool m_closeWhenRunning = false; // a signal came during the start-up (until the loop runs)
    // The event-loop levels of the boxes with a lone OK shown now, the latest last.
    std::vector<int> m_informingBoxLoops;
    bool m_closeAfterBox = false; // a signal's close waits for such a box to return
    bool m_closeQueued = false;
    unsigned m_closeRound = 0; // a close queued before ResetForTest is dropped
    bool m_minimized = false;
    int m_exitCode = 0;
    UnicodeString m_hint;
    bool m_showHint = true;
    std::unique_ptr<TDialogService> m_qtDialogs;
    TDialogService* m_dialogs = nullptr;
    bool m_ownsQt = false;
    int m_modalDepth = 0;
    int m_handlingException = 0;
    TControl* m_mouseControl = nullptr;
};

extern TApplication* Application;
// VCL's ParamStr / ParamCount: plat::ParamStr / plat::ParamCount, the one
// record of the command line (0 the program, 1.. the arguments, "" beyond).
UnicodeString ParamStr(int index);
int ParamCount();

class TScreen {
public:
    TCursor Cursor() const { return m_cursor; }
    // crHourGlass shows the busy cursor over every window until crDefault.
    void SetCursor(TCursor cursor);
    TForm* ActiveForm() const { return m_active; }
    TWinControl* ActiveControl() const;
    int FormCount() const { return static_cast<int>(m_forms.size()); }
    TForm* Forms(int index) const;
    int Width() const;
    int Height() const;
    int WorkAreaLeft() const;
    int WorkAreaTop() const;
    int WorkAreaWidth() const;
    int WorkAreaHeight() const;
    int PixelsPerInch() const { return 96; }

private:
    friend class TForm;
    friend class TApplication;
    friend struct impl::Access;
    void AddForm(TForm* form);
    void RemoveForm(TForm* form);
    void ActivateForm(TForm* form);
    void FormHidden(TForm* form);
    TForm* m_active = nullptr;
    TForm* m_beforeMinimize = nullptr;
    // The form we asked the window system to activate: activations of
    // other windows that were still on their way are stale until it comes.
    TForm* m_pendingActivation = nullptr;
    std::vector<TForm*> m_forms;
    std::vector<TForm*> m_activationOrder; // most recent last
    TCursor m_cursor = crDefault;
    int m_overrideWidth = 0;
    int m_overrideHeight = 0;
};
extern TScreen* Screen;

class TMouse {
public:
    // Screen coordinates of the pointer. Under a test script the pointer is
    // where the test driver's last mouse event put it (or SetCursorPos).
    TPoint CursorPos() const;
    void SetCursorPos(TPoint pos);

private:
    friend struct impl::Access;
    friend class TApplication;
    TPoint m_scriptedPos;
};
extern TMouse* Mouse;

} // namespace vcl
