// Forms: creation, showing, closing, modal forms, menus, resizing.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include "platform/Process.h"
#include "vcl/Vcl.h"
#include "vcl/impl/Bridge.h"
#include "vcl/testing/FormTest.h"

using namespace vcl;
namespace vt = vcl::testing;

namespace {

using FormsTest = vt::FormTest;
using Log = std::vector<std::string>;

// A form built the way the programs build theirs.
class TMainForm : public TForm {
public:
    explicit TMainForm(TComponent* owner) : TForm(owner, u"MainForm")
    {
        SetCaption(u"ShelvixV4.1　簡単環境設定");
        SetClientSize(600, 400);
        Eschoolnum = new TEdit(this, u"Eschoolnum");
        Eschoolnum->SetBounds(160, 48, 80, 24);
        BBclose = new TBitBtn(this, u"BBclose");
        BBclose->SetCaption(u"閉じる");
        BBclose->SetBounds(500, 360, 90, 30);
        OnCreate = [this](TObject*) { log.push_back("create"); };
        OnShow = [this](TObject*) { log.push_back("show"); };
        OnActivate = [this](TObject*) { log.push_back("activate"); };
        // Logs the request even when it is refused, so a refused close leaves "closequery" in the
        // log without a "close" after it. Tests switch the answer through allowClose.
        OnCloseQuery = [this](TObject*, bool& can) {
            log.push_back("closequery");
            can = allowClose;
        };
        OnClose = [this](TObject*, TCloseAction&) { log.push_back("close"); };
        Eschoolnum->OnEnter = [this](TObject*) { log.push_back("enter"); };
        BBclose->OnClick = [this](TObject*) { Close(); };
    }
    TEdit* Eschoolnum;
    TBitBtn* BBclose;
    Log log;
    bool allowClose = true;
};

TEST_F(FormsTest, CreateShowActivateThenTheFirstControlIsEntered)
{
    auto& form = Make<TMainForm>();
    EXPECT_EQ(form.log, (Log{"create"}));
    // The first form made becomes the main form. Tests about another form's close therefore make a
    // TMainForm first.
    EXPECT_EQ(Application->MainForm(), &form);
    vt::Show(form);
    EXPECT_EQ(form.log, (Log{"create", "show", "activate", "enter"}));
    EXPECT_EQ(form.ClientWidth(), 600);
    // The outer size adds the frame to the client area: 600 + 16 = 616 wide and 400 + 39 = 439
    // high. The Qt widget behind the handle has the client size only.
    EXPECT_EQ(form.Width(), 616);
    EXPECT_EQ(form.Height(), 439);
    EXPECT_EQ(form.Handle()->size(), QSize(600, 400));
}

TEST_F(FormsTest, ClosingTheMainFormAsksThenEndsTheProgram)
{
    auto& form = Make<TMainForm>();
    vt::Show(form);
    form.allowClose = false;
    vt::CloseByUser(form);
    EXPECT_FALSE(Application->Terminated());
    EXPECT_TRUE(form.Visible());
    form.allowClose = true;
    vt::Click(*form.BBclose);
    EXPECT_TRUE(Application->Terminated());
    // The first "closequery" belongs to the refused close and has no "close" behind it. The second
    // is the button's, which was allowed and so goes on to "close".
    EXPECT_EQ(form.log, (Log{"create", "show", "activate", "enter", "closequery", "closequery", "close"}));
}

TEST_F(FormsTest, ASecondFormHidesOrFreesItselfOnClose)
{
    // Takes the place of the main form, so that closing the other form only hides it and does not
    // end the program.
    Make<TMainForm>();
    auto& other = Make<TForm>(u"TKobetuDialog");
    vt::Show(other);
    other.Close();
    EXPECT_FALSE(other.Visible());
    EXPECT_FALSE(Application->Terminated());
    // A weak token shows whether the form still exists without touching it. With caFree the form
    // outlives its own Close call and is deleted only when events are processed, so the reference
    // must not be used after that.
    auto alive = other.AliveToken();
    other.OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
    vt::Show(other);
    other.Close();
    EXPECT_FALSE(alive.expired()) << "released after the event";
    vt::ProcessEvents();
    EXPECT_TRUE(alive.expired());
}

class TTourokuDialog : public TForm {
public:
    explicit TTourokuDialog(TComponent* owner) : TForm(owner, u"TourokuDialog")
    {
        SetCaption(u"システム設定・このメニューの説明");
        Ename = new TEdit(this, u"Ename");
        Bok = new TButton(this, u"Bok");
        // The button needs no OnClick: its modal result alone closes the form, and ShowModal
        // returns that mrOk.
        Bok->SetModalResult(mrOk);
    }
    TEdit* Ename;
    TButton* Bok;
};

TEST_F(FormsTest, ShowModalHandsTheFormToTheScriptAndReturnsItsResult)
{
    auto& main = Make<TMainForm>();
    auto& dialog = Make<TTourokuDialog>();
    vt::Show(main);
    // The handler stands in for the user and runs inside ShowModal, while the form is up and
    // active. It has to be registered before ShowModal is called, and it must do something that
    // closes the form.
    script.OnModal<TTourokuDialog>(u"TourokuDialog", [&](TTourokuDialog& d) {
        EXPECT_TRUE(d.Visible());
        EXPECT_TRUE(d.Active());
        vt::Type(*d.Ename, u"山田");
        vt::Click(*d.Bok);
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(dialog.Ename->Text(), u"山田");
    EXPECT_FALSE(dialog.Visible());
    EXPECT_EQ(script.ModalForms(), (std::vector<UnicodeString>{u"TourokuDialog"}));
    // Shown again, the same form takes the next handler.
    script.OnModal(u"", [](TForm& f) { f.Close(); });
    // Close without a modal result makes ShowModal return mrCancel.
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
}

TEST_F(FormsTest, TheSessionsEndClosesTheMainFormWhateverWindowsAreUp)
{
    auto& main = Make<TMainForm>();
    Log others;
    for (const char16_t* name : {u"TKobetuDialog", u"TSyousaiDialog", u"TItiranDialog"}) {
        auto& other = Make<TForm>(name);
        // Each further form would log its name if it were asked. The list must stay empty, since
        // the end of the session asks the main form alone, even with three other windows and a
        // modal form open.
        other.OnCloseQuery = [&others, &other](TObject*, bool&) { others.push_back(plat::ToUtf8(other.Name())); };
        vt::Show(other);
    }
    auto& dialog = Make<TTourokuDialog>();
    vt::Show(main);
    script.OnModal(u"TourokuDialog", [&](TForm&) {
        // The session manager's "die" reaches the program as Qt's Quit.
        QEvent quit(QEvent::Quit);
        QApplication::sendEvent(qApp, &quit);
    });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_TRUE(Application->Terminated()) << "the program ends as at its close button";
    // The main form is asked once; it is the active form again when the modal one has gone.
    EXPECT_EQ(main.log, (Log{"create", "show", "activate", "enter", "closequery", "close", "activate"}));
    EXPECT_EQ(others, Log{});
    // Terminate under the modal form asked Qt to end every loop for good; one
    // loop run to its end takes that back for the tests that follow.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// A main form whose close asks, as the easy settings program's does when a
// setting was changed: Cancel keeps the program, No ends it.
class TAskingForm : public TMainForm {
public:
    explicit TAskingForm(TComponent* owner) : TMainForm(owner)
    {
        // Replaces the handler set by TMainForm, so allowClose has no effect on this form. The
        // entry is logged first, then whileAsking runs, then the question is put. Whatever
        // whileAsking sets off thus meets a close that is already under way, and Count already
        // includes the current query.
        OnCloseQuery = [this](TObject*, bool& can) {
            log.push_back("closequery");
            if (whileAsking)
                whileAsking();
            can = Application->MessageBox(kQuestion, u"保存の確認", MB_YESNOCANCEL) != IDCANCEL;
        };
    }
    static constexpr const char16_t* kQuestion = u"設定が変更されています。保存しますか？";
    // What reaches the program while the question is up.
    std::function<void()> whileAsking;
};

int Count(const Log& log, const std::string& entry)
{
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

int Asked(const vt::DialogScript& script)
{
    int asked = 0;
    // The comparison adds 1 for a match and 0 otherwise, so boxes with other texts are left out of
    // the count.
    for (const vt::ShownMessage& m : script.Messages())
        asked += m.Text == TAskingForm::kQuestion;
    return asked;
}

// The program ended by the main form's close, which asked its question
// `asked` times (a refused close asks again at the next) and closed once.
void ExpectClosedAfterAsking(const vt::DialogScript& script, const TAskingForm& form, int asked)
{
    // The boxes and the log are counted separately: a query that put no question, or a question
    // put outside a query, would make the two differ.
    EXPECT_EQ(Asked(script), asked);
    EXPECT_EQ(Count(form.log, "closequery"), asked);
    EXPECT_EQ(Count(form.log, "close"), 1);
    EXPECT_TRUE(Application->Terminated());
}

// A fresh program: no main form yet, not terminated.
void NewProgram()
{
    impl::Access::ResetApplication();
}

TEST_F(FormsTest, ACloseWhileTheCloseQuestionIsUpAsksNothingMore)
{
    struct Case {
        const char* what;
        std::function<void(TAskingForm&)> arrive;
    };
    const Case cases[] = {
        {"the end of the desktop session",
         [](TAskingForm&) {
             QEvent quit(QEvent::Quit);
             QApplication::sendEvent(qApp, &quit);
         }},
        {"the close button pressed again", [](TAskingForm& f) { vt::Click(*f.BBclose); }},
        {"the window manager's close", [](TAskingForm& f) { vt::CloseByUser(f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a program of its own. Otherwise the form of the case before would still
        // be the main form, and Terminated would already be true.
        NewProgram();
        script.ClearMessages();
        auto& form = Make<TAskingForm>();
        vt::Show(form);
        // Once: a close that asked again would otherwise go round for ever.
        form.whileAsking = [&form, &c, arrived = false]() mutable {
            if (!std::exchange(arrived, true))
                c.arrive(form);
        };
        // One answer is enough for the one question expected. IDNO lets the close go on, as
        // anything but IDCANCEL does.
        script.Answer(IDNO);
        vt::Click(*form.BBclose);
        ExpectClosedAfterAsking(script, form, 1);
    }
}

TEST_F(FormsTest, ACloseWhoseHandlerFailedCanBeAskedAgain)
{
    auto& form = Make<TMainForm>();
    vt::Show(form);
    bool fail = true;
    form.OnCloseQuery = [&](TObject*, bool& can) {
        form.log.push_back("closequery");
        // The flag is cleared before the throw, so only the first query fails. The close it
        // belonged to must count as over, or the second click would be taken for a close that is
        // still under way and be ignored.
        if (std::exchange(fail, false))
            throw Exception(u"保存できませんでした");
        can = true;
    };
    vt::Click(*form.BBclose);
    EXPECT_TRUE(script.Shown(u"保存できませんでした"));
    EXPECT_FALSE(Application->Terminated());
    vt::Click(*form.BBclose);
    EXPECT_EQ(Count(form.log, "closequery"), 2);
    EXPECT_TRUE(Application->Terminated());
}

// The programs' termination signals, for the life of the guard (a test
// binary keeps the defaults).
class TerminationSignals {
public:
    TerminationSignals() { impl::Access::HandleTerminationSignals(true); }
    ~TerminationSignals() { impl::Access::HandleTerminationSignals(false); }
    // Not copyable, because the destructor of a copy would switch the handling off while the first
    // guard still relies on it.
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;
};

// Application->Run; a loop that nothing ends fails the test instead of hanging it.
int RunLoop()
{
    bool stuck = false;
    // Declared after the flag it sets, so it is destroyed first and cannot fire into a variable
    // that has gone. The limit is 120,000 ms, two minutes. After it Terminate ends the loop and
    // the check below reports the hang.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        stuck = true;
        Application->Terminate();
    });
    guard.start(120000);
    const int code = Application->Run();
    EXPECT_FALSE(stuck) << "nothing ended the program's loop";
    return code;
}

TEST_F(FormsTest, ATerminationSignalClosesTheMainFormAsItsCloseButtonDoes)
{
    TerminationSignals on;
    for (int signo : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signo);
        NewProgram();
        script.ClearMessages();
        auto& form = Make<TAskingForm>();
        script.Answer(IDNO);
        // A timer of 0 ms fires only once events are being processed, so the signal arrives while
        // Run is going on and not before it. The form has not been shown by the test, as Run does
        // that itself.
        QTimer::singleShot(0, [signo] { std::raise(signo); });
        EXPECT_EQ(RunLoop(), 0);
        ExpectClosedAfterAsking(script, form, 1);
    }
}

TEST_F(FormsTest, ARefusedCloseAtASignalKeepsTheProgramForTheNextSignal)
{
    TerminationSignals on;
    auto& form = Make<TAskingForm>();
    // Answers are used in the order given: the first signal's question gets Cancel and the second
    // one's gets No.
    script.Answer(IDCANCEL);
    script.Answer(IDNO);
    form.whileAsking = [&] {
        // The query has already been logged when this runs, so a count of 1 means the first
        // question. At the second the count is 2 and no further signal is raised.
        if (Count(form.log, "closequery") == 1) {
            // Looked at after the refused close: the program still runs.
            QTimer::singleShot(0, [&] {
                EXPECT_FALSE(Application->Terminated());
                EXPECT_TRUE(form.Visible());
                std::raise(SIGTERM);
            });
        }
    };
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    EXPECT_EQ(RunLoop(), 0);
    // Two questions but a single close: the refused one leaves only its query behind.
    ExpectClosedAfterAsking(script, form, 2);
}

TEST_F(FormsTest, ASignalWhileTheCloseQuestionIsUpIsIgnored)
{
    TerminationSignals on;
    auto& form = Make<TAskingForm>();
    // Raising the signal alone would leave it waiting. Processing events right away lets the
    // program read it while the query is still running, which is the moment under test. The flag
    // keeps a repeated query from raising it again.
    form.whileAsking = [raised = false]() mutable {
        if (std::exchange(raised, true))
            return;
        std::raise(SIGTERM);
        vt::ProcessEvents();
    };
    script.Answer(IDNO);
    QTimer::singleShot(0, [&] { vt::Click(*form.BBclose); });
    EXPECT_EQ(RunLoop(), 0);
    ExpectClosedAfterAsking(script, form, 1);
}

TEST_F(FormsTest, ASignalDuringTheStartUpClosesOnceTheLoopRuns)
{
    TerminationSignals on;
    auto& form = Make<TAskingForm>();
    // The start-up's own events run (a box, a lock wait): the close waits for the loop.
    std::raise(SIGTERM);
    vt::ProcessEvents();
    EXPECT_EQ(Count(form.log, "closequery"), 0);
    EXPECT_FALSE(Application->Terminated());
    script.Answer(IDNO);
    // The signal raised before the loop is still pending, so Run closes the form without being
    // given another.
    EXPECT_EQ(RunLoop(), 0);
    ExpectClosedAfterAsking(script, form, 1);
}

// A main form whose start-up (OnCreate) is the test's.
class TStartingForm : public TAskingForm {
public:
    TStartingForm(TComponent* owner, std::function<void()> startUp) : TAskingForm(owner)
    {
        // Replaces the OnCreate of TMainForm and therefore logs "create" itself. The start-up runs
        // inside Make, so a test's function must not use the reference that Make's result is about
        // to be bound to.
        OnCreate = [this, startUp = std::move(startUp)](TObject*) {
            log.push_back("create");
            startUp();
        };
    }
};

// The program's own boxes (Qt's) for the life of the guard.
class QtBoxes {
public:
    // With no dialog service set, the boxes are Qt's and run their own event loop. The script is
    // put back by Back or by the destructor at the latest. Calling both does no harm, as they set
    // the same pointer.
    explicit QtBoxes(vt::DialogScript& script) : m_script(script) { Application->SetDialogService(nullptr); }
    ~QtBoxes() { Back(); }
    void Back() { Application->SetDialogService(&m_script); }
    QtBoxes(const QtBoxes&) = delete;
    QtBoxes& operator=(const QtBoxes&) = delete;

private:
    vt::DialogScript& m_script;
};

TEST_F(FormsTest, ASignalUnderAStartUpBoxAnswersItAndTheStartUpsLaterBoxesAsTheirCloseButtons)
{
    TerminationSignals on;
    struct Box {
        int flags;
        int closeAnswer;
    };
    // The answer each kind gives when closed: Cancel where it has one, No for Yes/No, OK where
    // that is the only button, and Ignore for Abort/Retry/Ignore. A default button, as in the
    // fourth entry, does not change it.
    const Box boxes[] = {{MB_YESNO | MB_ICONQUESTION, IDNO}, {MB_OK | MB_ICONSTOP, IDOK},
                         {MB_OKCANCEL, IDCANCEL}, {MB_YESNOCANCEL | MB_DEFBUTTON2, IDCANCEL},
                         {MB_RETRYCANCEL, IDCANCEL}, {MB_ABORTRETRYIGNORE, IDIGNORE}};
    // Each kind once the box that is up when the signal comes.
    for (const Box& up : boxes) {
        SCOPED_TRACE(up.flags);
        NewProgram();
        script.ClearMessages();
        // A box that shows for real waits for an answer no one gives: the guard closes it and fails.
        bool stuck = false;
        // This timer repeats, unlike the one in RunLoop, since more than one box could stay up and
        // each would have to be closed for the test to end.
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                stuck = true;
                box->close();
            }
        });
        guard.start(20000);
        std::vector<int> answers;
        // Grows in step with the answers: first the box that is up at the signal, then all six
        // kinds in turn, which makes seven entries for each round.
        std::vector<int> expected{up.closeAnswer};
        QtBoxes qtBoxes(script);
        // Set before Make, because the start-up runs inside it. No events are processed until the
        // first box opens its loop, so the signal comes under that box and the six later ones open
        // after it.
        QTimer::singleShot(0, [] { std::raise(SIGTERM); });
        auto& form = Make<TStartingForm>([&] {
            answers.push_back(Application->MessageBox(u"このメニューは最新版ではありません。", u"更新の確認", up.flags));
            for (const Box& later : boxes) {
                answers.push_back(Application->MessageBox(u"起動時の知らせ", u"確認", later.flags));
                expected.push_back(later.closeAnswer);
            }
            // The close's question comes once the loop runs, from the script.
            qtBoxes.Back();
        });
        EXPECT_EQ(answers, expected);
        EXPECT_FALSE(stuck) << "a box of the start-up stayed up";
        // The start-up's boxes are answered, but the close itself is left for the loop, where the
        // form can still ask its question.
        EXPECT_FALSE(Application->Terminated());
        script.Answer(IDNO);
        EXPECT_EQ(RunLoop(), 0);
        ExpectClosedAfterAsking(script, form, 1);
        EXPECT_EQ(script.Messages().size(), 1u) << "only the close asked the script";
    }
}

TEST_F(FormsTest, ASignalUnderABoxOfTheFirstShowingAnswersItAndTheProgramThenCloses)
{
    TerminationSignals on;
    auto& form = Make<TStartingForm>([] {});
    std::vector<int> answers;
    QtBoxes qtBoxes(script);
    form.OnActivate = [&](TObject*) {
        // The form is activated again when a box over it has gone, so without this check the
        // handler would run a second time and ask everything again.
        if (!answers.empty())
            return;
        QTimer::singleShot(0, [] { std::raise(SIGTERM); });
        answers.push_back(Application->MessageBox(u"このPCでは My Page を使えません。", u"確認", MB_OK));
        answers.push_back(Application->MessageBox(u"保存しますか？", u"確認", MB_YESNO));
        qtBoxes.Back();
    };
    script.Answer(IDNO);
    EXPECT_EQ(RunLoop(), 0);
    // The box up at the signal gives OK. The Yes/No box opened after it gives No, though nobody
    // was there to answer either.
    EXPECT_EQ(answers, (std::vector<int>{IDOK, IDNO}));
    ExpectClosedAfterAsking(script, form, 1);
}

TEST_F(FormsTest, ASignalUnderAStartUpModalFormClosesItAndTheStartUpsLaterDialogsAsTheirCloseButtons)
{
    TerminationSignals on;
    Log dialogLog;
    TModalResult first = mrNone, second = mrNone;
    bool fileChosen = true;
    int boxAnswer = 0;
    // Registered once although the form is shown twice. The second showing comes after the signal
    // and has to end by itself, without asking the script for a handler.
    script.OnModal(u"TourokuDialog", [](TForm&) {
        std::raise(SIGTERM);
        vt::ProcessEvents();
    });
    // Runs through every kind of dialog a start-up may open: a modal form up at the signal, the
    // same form again, a file dialog and a message box. The start values of the results differ
    // from those expected, so a step that was skipped would show.
    auto& form = Make<TStartingForm>([&] {
        auto* dialog = new TTourokuDialog(Application);
        dialog->OnCloseQuery = [&](TObject*, bool& can) {
            dialogLog.push_back("closequery");
            can = true;
        };
        first = dialog->ShowModal();
        second = dialog->ShowModal();
        TOpenDialog files(nullptr);
        fileChosen = files.Execute();
        boxAnswer = Application->MessageBox(u"端末番号0は、別のPCでも使われています。", u"確認", MB_OK);
    });
    EXPECT_EQ(first, mrCancel);
    EXPECT_EQ(second, mrCancel);
    // Each closed by its close button, asking what that asks; the second handed to no one.
    EXPECT_EQ(dialogLog, (Log{"closequery", "closequery"}));
    EXPECT_EQ(script.ModalForms(), std::vector<UnicodeString>{u"TourokuDialog"});
    // A file dialog closed this way reports that nothing was chosen, and the script has received
    // no request for it.
    EXPECT_FALSE(fileChosen);
    EXPECT_TRUE(script.FileRequests().empty());
    EXPECT_EQ(boxAnswer, IDOK);
    EXPECT_TRUE(script.Messages().empty());
    script.Answer(IDNO);
    EXPECT_EQ(RunLoop(), 0);
    ExpectClosedAfterAsking(script, form, 1);
}

// A box that shows for real waits for an answer no one gives: the guard
// closes it after a while and says so.
class StuckBoxGuard {
public:
    StuckBoxGuard()
    {
        // The timer is a member and ends with the guard, so its handler cannot outlive the object
        // it points to. As a QTimer cannot be copied, the guard cannot be either.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                stuck = true;
                box->close();
            }
        });
        m_timer.start(20000);
    }
    bool stuck = false;

private:
    QTimer m_timer;
};

TEST_F(FormsTest, ASignalWhileTheLoopRunsAnswersTheBoxesThatOnlyInformAndClosesAfterTheHandler)
{
    TerminationSignals on;
    auto& form = Make<TAskingForm>();
    StuckBoxGuard guard;
    std::vector<int> answers;
    QtBoxes qtBoxes(script);
    // A handler of the running loop with a box up when the signal comes, and more boxes after it. The
    // signal comes in a handler that runs in the box's loop and lets events through, as a long run does.
    QTimer::singleShot(0, [&] {
        // Started from within the outer handler, so it fires in the loop of the box opened just
        // below. Its three rounds of events give the program the chance to read the signal there,
        // and even then the close has to wait until the outer handler has returned.
        QTimer::singleShot(0, [] {
            std::raise(SIGTERM);
            for (int row = 0; row < 3; ++row)
                vt::ProcessEvents();
        });
        answers.push_back(Application->MessageBox(u"返却を記録しました。", u"確認", MB_OK | MB_ICONINFORMATION));
        form.log.push_back("answered");
        answers.push_back(Application->MessageBox(u"返却を記録できませんでした。", u"確認", MB_OK | MB_ICONSTOP));
        ShowMessage(u"この資料は予約されています。");
        // MessageDlg returns a modal result, so mrOk is expected where MessageBox gives IDOK.
        // ShowMessage returns nothing, which leaves three answers for four boxes.
        answers.push_back(MessageDlg(u"貸出冊数の上限です。", mtWarning, TMsgDlgButtons{mbOK}));
        form.log.push_back("handler done");
        // The close's question comes from the script.
        qtBoxes.Back();
    });
    script.Answer(IDNO);
    EXPECT_EQ(RunLoop(), 0);
    EXPECT_FALSE(guard.stuck) << "a box that only informs stayed up";
    EXPECT_EQ(answers, (std::vector<int>{IDOK, IDOK, mrOk}));
    // The close waited for the handler: none of its boxes stood over the handler's.
    EXPECT_EQ(form.log, (Log{"create", "show", "activate", "enter", "answered", "handler done", "closequery", "close"}));
    ExpectClosedAfterAsking(script, form, 1);
    EXPECT_EQ(script.Messages().size(), 1u) << "only the close's question was shown";
}

TEST_F(FormsTest, ASignalDuringALockWaitClosesAfterTheHandlerAndAnswersTheClosesBoxesAtOnce)
{
    TerminationSignals on;
    auto& form = Make<TMainForm>();
    // The close as the desk's with a return it cannot record: it says so in a box.
    form.OnCloseQuery = [&](TObject*, bool& can) {
        form.log.push_back("closequery");
        form.log.push_back(Application->MessageBox(u"返却は記録されていません。", u"確認", MB_OK) == IDOK ? "ok"
                                                                                                         : "not ok");
        can = true;
    };
    StuckBoxGuard guard;
    QtBoxes qtBoxes(script);
    int question = 0;
    QTimer::singleShot(0, [&] {
        form.log.push_back("scan");
        // The lock wait blocks the window thread: the signal lies unread in the loop's pipe.
        std::raise(SIGTERM);
        // The request is known as soon as the signal has been raised, before the loop has read
        // anything. The next box can therefore be answered at once.
        EXPECT_TRUE(Application->TerminationRequested());
        const int waitBox = Application->MessageBox(u"他の端末で使用中です。", u"確認", MB_OK | MB_ICONSTOP);
        form.log.push_back(waitBox == IDOK ? "wait box ok" : "wait box not ok");
        // A question still waits for someone.
        qtBoxes.Back();
        // IDYES is what tells the two ways apart: a Yes/No box answered as by its close button
        // would give IDNO. Getting IDYES shows that the question really reached the script, even
        // with a termination requested.
        script.Answer(IDYES);
        question = Application->MessageBox(u"登録しますか？", u"確認", MB_YESNO | MB_ICONQUESTION);
        form.log.push_back("scan done");
        // Back to Qt's boxes for the close, whose own box must be answered by the pending
        // termination and not by the script. The script thus ends up with the one question only.
        qtBoxes.Back();
    });
    EXPECT_EQ(RunLoop(), 0);
    EXPECT_FALSE(guard.stuck) << "a box that only informs stayed up";
    EXPECT_EQ(question, IDYES);
    EXPECT_EQ(form.log,
              (Log{"create", "show", "activate", "enter", "scan", "wait box ok", "scan done", "closequery", "ok", "close"}));
    EXPECT_EQ(script.Texts(), std::vector<UnicodeString>{u"登録しますか？"});
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(FormsTest, ASignalStopsEveryStartOfAProgramOrAPage)
{
    TerminationSignals on;
    std::vector<plat::LaunchRecord> launches;
    plat::SetLaunchRecorder(&launches);
    auto starts = [] {
        // Each element is true when its start succeeded, in the order written: waiting, overlay,
        // not waiting, and opening a page. All four are tried on each call, even when an earlier
        // one is refused.
        return std::vector<bool>{
            plat::StartProgram(u"sx41school", u"14 0", plat::StartMode::Wait) == 0,
            plat::StartProgram(u"sx41system", u"15 4", plat::StartMode::Overlay) == 0,
            plat::StartProgram(u"sx41kcounter", u"49 kt", plat::StartMode::NoWait) == 0,
            plat::OpenUrl(u"https://shelvix.example/UpdateSX41/sx41menulist.csv"),
        };
    };
    // Before a signal a start goes ahead, as a button's does.
    EXPECT_FALSE(plat::StartsRefused());
    EXPECT_EQ(starts(), std::vector<bool>(4, true));
    EXPECT_EQ(launches.size(), 4u);
    // From the signal on, also before the loop has read it, nothing is started.
    std::raise(SIGTERM);
    EXPECT_TRUE(plat::StartsRefused());
    EXPECT_EQ(starts(), std::vector<bool>(4, false));
    vt::ProcessEvents();
    EXPECT_EQ(starts(), std::vector<bool>(4, false));
    // Still the four records from before the signal: a refused start is not even recorded.
    EXPECT_EQ(launches.size(), 4u);
    // The recorder points to a local list and must be taken out before that list goes.
    plat::SetLaunchRecorder(nullptr);
}

TEST_F(FormsTest, ASignalTheStarterIgnoredStaysIgnored)
{
    // Ignored before the guard is made, as a starter such as nohup would leave it. The old action
    // is kept, to be put back at the end of the test.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before = {};
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, &before), 0);
    {
        // In a block of its own, so that the guard's destructor has run before the check that
        // SIGTERM is back at its default.
        TerminationSignals on;
        struct sigaction now = {};
        ::sigaction(SIGHUP, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN) << "as under nohup";
        ::sigaction(SIGTERM, nullptr, &now);
        // SIGTERM was not ignored, so the guard must have put a handler in. This shows that
        // leaving SIGHUP alone is a choice made for each signal.
        EXPECT_NE(now.sa_handler, SIG_DFL);
    }
    struct sigaction after = {};
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_DFL) << "put back as it was";
    ::sigaction(SIGHUP, &before, nullptr);
}

// Qt's X connection says so when the X server has gone, then calls exit().
TEST_F(FormsTest, ALostDisplayEndsByQuickExitUnlessTheCloseHasRun)
{
    // In this style the child is forked here and runs the statement straight away, so it inherits
    // the form and the state of the program as they are at that point.
    GTEST_FLAG_SET(death_test_style, "fast");
    auto& form = Make<TMainForm>();
    vt::Show(form);
    // Exit code 1 instead of the 2 passed to std::exit shows that the program had already ended at
    // the message. The hook's output shows that it did so by quick_exit.
    EXPECT_EXIT(
        {
            std::at_quick_exit([] { std::fputs("the quick-exit hooks ran\n", stderr); });
            qWarning("The X11 connection broke (error 1). Did the X11 server die?");
            std::exit(2);
        },
        ::testing::ExitedWithCode(1), "Did the X11 server die.*the quick-exit hooks ran");
    // A message that mentions the connection without saying that it broke changes nothing, so the
    // child goes on to its own exit with 2.
    EXPECT_EXIT(
        {
            qWarning("The X11 connection is fine");
            std::exit(2);
        },
        ::testing::ExitedWithCode(2), "The X11 connection is fine");
    vt::Click(*form.BBclose);
    ASSERT_TRUE(Application->Terminated());
    // Forked after the close has run, so the child starts out terminated. The same kind of message
    // then leaves the ordinary exit alone, and the code is 2.
    EXPECT_EXIT(
        {
            qWarning("The X11 connection broke: I/O error (code 1)");
            std::exit(2);
        },
        ::testing::ExitedWithCode(2), "");
}

TEST_F(FormsTest, AModalFormThatRefusesToCloseStaysUntilAllowed)
{
    Make<TMainForm>();
    auto& dialog = Make<TTourokuDialog>();
    int queries = 0;
    // Counts up before comparing: the first query gives 1 > 1, which refuses, and a second would
    // give 2 > 1, which allows.
    dialog.OnCloseQuery = [&](TObject*, bool& can) { can = ++queries > 1; };
    script.OnModal(u"TourokuDialog", [&](TForm& f) {
        f.SetModalResult(mrOk);
        f.SetModalResult(mrOk);
    });
    // The first close is refused; with no handler left the script gives up.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(dialog.ShowModal(), mrCancel), "still open after its scripted handler");
    EXPECT_EQ(queries, 1);
    EXPECT_FALSE(dialog.Visible());
}

TEST_F(FormsTest, AnUnscriptedModalFormFailsTheTestAndCloses)
{
    Make<TMainForm>();
    auto& dialog = Make<TTourokuDialog>();
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(dialog.ShowModal(), mrCancel), "unscripted modal form TourokuDialog");
    EXPECT_FALSE(dialog.Visible());
}

TEST_F(FormsTest, TerminatingInOnCreateRunsNothing)
{
    class TRefused : public TForm {
    public:
        explicit TRefused(TComponent* owner) : TForm(owner, u"MainForm")
        {
            OnCreate = [](TObject*) {
                ShowMessage(u"このメニューを単独で起動することはできません！");
                Application->Terminate();
            };
            OnShow = [this](TObject*) { shown = true; };
        }
        bool shown = false;
    };
    auto& form = Make<TRefused>();
    // Run is called after Terminate and must return at once with 0, without showing the main form
    // first. That is why OnShow has not run.
    EXPECT_EQ(Application->Run(), 0);
    EXPECT_FALSE(form.shown);
    EXPECT_TRUE(script.Shown(u"このメニューを単独で起動することはできません！"));
}

TEST_F(FormsTest, MenusRunTheirItemsAndOpenParentsFirst)
{
    auto& form = Make<TMainForm>();
    auto* menu = new TMainMenu(&form, u"MainMenu1");
    EXPECT_EQ(form.Menu(), menu);
    EXPECT_EQ(form.ClientHeight(), 400) << "the menu bar takes its room from the outer height";
    auto* n1 = new TMenuItem(menu, u"N1");
    n1->SetCaption(u"メニュー");
    auto* n2 = new TMenuItem(n1, u"N2");
    n2->SetCaption(u"このメニューを終了する");
    auto* line = new TMenuItem(n1, u"N10");
    line->SetCaption(u"-");
    auto* n9 = new TMenuItem(n1, u"N9");
    n9->SetCaption(u"終了時の状態を保存");
    n9->SetAutoCheck(true);
    auto* hidden = new TMenuItem(n1, u"N12");
    hidden->SetVisible(false);
    Log log;
    n1->OnClick = [&](TObject*) { log.push_back("N1 opens"); };
    n2->OnClick = [&](TObject*) { log.push_back("N2"); };
    vt::Show(form);
    ASSERT_TRUE(vt::ClickMenu(*n2));
    ASSERT_TRUE(vt::ClickMenu(*n9));
    EXPECT_TRUE(n9->Checked());
    EXPECT_TRUE(line->IsLine());
    EXPECT_NONFATAL_FAILURE(vt::ClickMenu(*hidden), "hidden or disabled");
    // Each click on an item opens its parent first, which gives "N1 opens" twice. N9 has no
    // handler of its own and only toggles its check mark, and the hidden item does not even open
    // the parent.
    EXPECT_EQ(log, (Log{"N1 opens", "N2", "N1 opens"}));
    EXPECT_EQ(form.FindComponent(u"N9"), n9);
    // The line and the hidden item count as well: N2, N10, N9 and N12 make 4. Counted from 0, N9
    // comes third and has index 2.
    EXPECT_EQ(n1->Count(), 4);
    EXPECT_EQ(n9->MenuIndex(), 2);
    // Only the top item N1 stands in the bar; the others are in its submenu.
    EXPECT_EQ(menu->MenuBar()->actions().size(), 1);
}

TEST_F(FormsTest, RadioMenuItemsOfAGroupExcludeEachOther)
{
    auto& form = Make<TForm>(u"F");
    auto* popup = new TPopupMenu(&form, u"PopupMenu1");
    auto* a = new TMenuItem(popup, u"Pa");
    auto* b = new TMenuItem(popup, u"Pb");
    for (TMenuItem* i : {a, b}) {
        i->SetRadioItem(true);
        i->SetGroupIndex(3);
    }
    a->SetChecked(true);
    b->SetChecked(true);
    // Checking b has cleared a, because both are radio items with group index 3.
    EXPECT_FALSE(a->Checked());
    auto* edit = new TEdit(&form, u"E");
    edit->SetPopupMenu(popup);
    int popups = 0;
    popup->OnPopup = [&](TObject*) { ++popups; };
    popup->Popup(10, 10); // under the script only OnPopup runs
    EXPECT_EQ(popups, 1);
    delete popup;
    // The edit does not own the menu, so deleting the menu has to clear the edit's reference, or
    // it would point to a deleted object.
    EXPECT_EQ(edit->PopupMenu(), nullptr);
}

TEST_F(FormsTest, ScreenCentredFormsArePlacedAtTheirFirstShowing)
{
    auto& form = Make<TForm>(u"F");
    form.SetBounds(0, 0, 400, 300);
    form.SetPosition(poScreenCenter);
    vt::Show(form);
    // On the 1280 x 1024 test screen this gives 440 for the left and 362 for the top.
    EXPECT_EQ(form.Left(), (1280 - 400) / 2);
    EXPECT_EQ(form.Top(), (1024 - 300) / 2);
    form.Hide();
    form.SetLeft(5);
    form.Show();
    EXPECT_EQ(form.Left(), 5) << "placed once";
}

// At 1024 x 768 an import dialog of 900 x 760 (798 with its frame) centred
// started above the screen, and a log viewer 1,067 wide at x = -21.
TEST_F(FormsTest, AWindowLargerThanTheScreenStartsAtTheTopLeftOfTheWorkArea)
{
    impl::Access::SetScreenOverride(1024, 768);
    struct Case {
        const char16_t* name;
        TPosition position;
        TRect design;
        TRect placed; // left, top and the design size kept
    };
    // Import is centred at (1024 - 900) / 2 = 62, but its top would be (768 - 798) / 2 = -15 and
    // becomes 0. OffRight fits the screen and is only moved back: 1024 - 300 = 724 and 768 - 200 =
    // 568. Without a scaling kit the size stays as designed, even when it is larger than the
    // screen.
    const Case cases[] = {
        {u"Import", poScreenCenter, Bounds(0, 0, 900, 798), Bounds(62, 0, 900, 798)},
        {u"LogViewer", poDesigned, Bounds(-21, 40, 1067, 600), Bounds(0, 40, 1067, 600)},
        {u"Both", poScreenCenter, Bounds(0, 0, 1100, 800), Bounds(0, 0, 1100, 800)},
        {u"OffRight", poDesigned, Bounds(900, 700, 300, 200), Bounds(724, 568, 300, 200)},
        {u"Fits", poScreenCenter, Bounds(0, 0, 400, 300), Bounds(312, 234, 400, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::ToUtf8(c.name));
        auto& form = Make<TForm>(c.name);
        form.SetBounds(c.design.Left, c.design.Top, c.design.Width(), c.design.Height());
        form.SetPosition(c.position);
        vt::Show(form);
        EXPECT_EQ(form.BoundsRect(), c.placed);
        form.Hide();
    }

    // A form with a scaling kit is shrunk to the area, its controls with it.
    auto& scaled = Make<TForm>(u"Scaled");
    scaled.SetBounds(0, 0, 1280, 960);
    scaled.SetPosition(poScreenCenter);
    // The kit is what allows the shrinking: 1280 x 960 becomes 1024 x 768, which is 0.8 both ways.
    // The cases above, without one, kept their size.
    auto* kit = new TResizeKit(&scaled, u"ResizeKit1");
    auto* panel = new TPanel(&scaled, u"Pmain");
    panel->SetBounds(0, 0, 640, 480);
    vt::Show(scaled);
    EXPECT_EQ(scaled.Left(), 0);
    EXPECT_EQ(scaled.Top(), 0);
    EXPECT_EQ(scaled.Width(), 1024);
    EXPECT_EQ(scaled.Height(), 768);
    EXPECT_LT(kit->ScaleX(), 1.0);
    EXPECT_LT(panel->Width(), 640);
}

TEST_F(FormsTest, ResizeKitKeepsTheDesignInProportion)
{
    auto& form = Make<TForm>(u"F");
    form.SetClientSize(400, 300);
    auto* kit = new TResizeKit(&form, u"ResizeKit1");
    auto* panel = new TPanel(&form, u"Pkasienv");
    panel->SetBounds(100, 50, 200, 100);
    auto* edit = new TEdit(panel, u"Eisbn");
    edit->SetBounds(10, 10, 101, 21);
    edit->Font().SetSize(10);
    auto* status = new TStatusBar(&form, u"SBhelp");
    vt::Show(form);
    form.SetClientSize(800, 450); // twice as wide, half as high again
    EXPECT_DOUBLE_EQ(kit->ScaleX(), 2.0);
    EXPECT_DOUBLE_EQ(kit->ScaleY(), 1.5);
    EXPECT_EQ(panel->BoundsRect(), Bounds(200, 75, 400, 150));
    // Scaled within its panel: left 10 * 2 = 20, top 10 * 1.5 = 15, width 101 * 2 = 202, and
    // height 21 * 1.5 = 31.5, which is rounded to 32.
    EXPECT_EQ(edit->BoundsRect(), Bounds(20, 15, 202, 32));
    EXPECT_EQ(edit->Font().Size(), 15) << "fonts follow the smaller ratio";
    EXPECT_EQ(form.Font().Size(), 14);
    EXPECT_EQ(status->Width(), 800) << "aligned controls are aligned, not scaled";
    // Moved by code, a control keeps its new place at every later size.
    panel->SetLeft(20);
    form.SetClientSize(400, 300);
    EXPECT_EQ(panel->Left(), 10);
    EXPECT_EQ(edit->BoundsRect(), Bounds(10, 10, 101, 21));
    EXPECT_EQ(edit->Font().Size(), 10);
}

TEST_F(FormsTest, TabSheetsShowOnlyOnTheirPage)
{
    auto& form = Make<TForm>(u"F");
    auto* pc = new TPageControl(&form, u"PCkkankyou");
    auto* s0 = new TTabSheet(pc, u"TSsystem");
    auto* s1 = new TTabSheet(pc, u"TSschool");
    auto* onSchool = new TEdit(s1, u"Eschoolnum");
    vt::Show(form);
    EXPECT_FALSE(onSchool->Showing());
    EXPECT_NONFATAL_FAILURE(vt::Type(*onSchool, u"1"), "not showing");
    EXPECT_EQ(onSchool->Text(), u"");
    s1->SetTabVisible(false);
    EXPECT_NONFATAL_FAILURE(vt::SelectTab(*pc, 1), "shows no tab 1");
    s1->SetTabVisible(true);
    // Moves the second sheet to the front, which shifts the first one to index 1. The active page
    // is followed as a sheet and not as an index, so the same page stays in view.
    s1->SetPageIndex(0);
    EXPECT_EQ(pc->Pages(0), s1);
    EXPECT_EQ(pc->ActivePage(), s0) << "moving a tab keeps the page shown";
    ASSERT_TRUE(vt::SelectTab(*pc, *s1));
    vt::Type(*onSchool, u"1");
    EXPECT_EQ(onSchool->Text(), u"1");
    // Deleting a sheet takes it out of its page control, and the sheet in view remains the active
    // one.
    delete s0;
    EXPECT_EQ(pc->PageCount(), 1);
    EXPECT_EQ(pc->ActivePage(), s1);
}

TEST_F(FormsTest, DisabledControlsRefuseTheUser)
{
    auto& form = Make<TForm>(u"F");
    auto* panel = new TPanel(&form, u"Pbooktouroku");
    auto* button = new TButton(panel, u"Bbkforceok");
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    // Only the panel is disabled. The button inside counts as disabled for the user too, which the
    // failure text below names.
    panel->SetEnabled(false);
    vt::Show(form);
    EXPECT_NONFATAL_FAILURE(vt::Click(*button), "Bbkforceok is disabled");
    EXPECT_EQ(clicks, 0);
    button->Click(); // from code it clicks all the same, as in VCL
    EXPECT_EQ(clicks, 1);
}

} // namespace
