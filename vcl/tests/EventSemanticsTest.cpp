// The VCL event rules the forms rely on, one behaviour per test.
#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QEvent>
#include <QMouseEvent>
#include <QTabWidget>
#include <string>
#include <vector>
#include "vcl/Vcl.h"
#include "vcl/impl/Bridge.h"
#include "vcl/testing/FormTest.h"

using namespace vcl;
namespace vt = vcl::testing;

namespace {

using EventSemanticsTest = vt::FormTest;
using Log = std::vector<std::string>;

// What a screen reader (or AT-SPI) does to a control: the named action of
// the widget's accessibility interface, then the events it leaves queued
// (a press clicks after a short animation) are run.
void AccessibleAction(TControl& control, const QString& action)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(impl::Access::Widget(&control));
    // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
    ASSERT_NE(iface, nullptr);
    QAccessibleActionInterface* actions = iface->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(action)) << actions->actionNames().join(u',').toStdString();
    actions->doAction(action);
    // A fixed wait rather than a wait for the click, because a refused action leads to no click at
    // all. It has to stay longer than the press animation, or a late click would land in the next
    // step.
    QEventLoop loop;
    QTimer::singleShot(250, &loop, &QEventLoop::quit);
    loop.exec();
}

bool AccessibleChecked(TControl& control)
{
    // This is the state the widget shows, read past the control's own Checked(), so a test can
    // tell when the two differ.
    return QAccessible::queryAccessibleInterface(impl::Access::Widget(&control))->state().checked;
}

TEST_F(EventSemanticsTest, CheckedFromCodeRunsOnClickWhenItChanges)
{
    auto& form = Make<TForm>(u"F");
    auto* box = new TCheckBox(&form, u"CBzyuuhuku");
    std::vector<bool> seen;
    box->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, box);
        // The state is read inside the handler, so the log also proves that Checked() already has
        // its new value when OnClick runs.
        seen.push_back(box->Checked());
    };
    box->SetChecked(true);
    box->SetChecked(true); // no change, no click
    box->SetChecked(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));

    vt::Show(form);
    // Code left the box unchecked, so the user's click checks it and adds the third entry, true.
    vt::Click(*box);
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
}

TEST_F(EventSemanticsTest, CheckingARadioButtonClearsItsSiblingsAndClicksOnlyItself)
{
    auto& form = Make<TForm>(u"F");
    auto* group = new TGroupBox(&form, u"GBclass");
    auto* yes = new TRadioButton(group, u"RBclassnameOK");
    auto* no = new TRadioButton(group, u"RBclassnameNO");
    auto* elsewhere = new TRadioButton(&form, u"RBother");
    Log log;
    yes->OnClick = [&](TObject*) { log.push_back("yes"); };
    no->OnClick = [&](TObject*) { log.push_back("no"); };
    // Checked first and never touched again: were radio buttons grouped by form instead of by
    // parent, checking `yes` would clear it.
    elsewhere->SetChecked(true);
    yes->SetChecked(true);
    // This clears `yes` as well, but the log gains only "no": the sibling that loses its check
    // runs no OnClick.
    no->SetChecked(true);
    EXPECT_FALSE(yes->Checked());
    EXPECT_TRUE(no->Checked());
    EXPECT_TRUE(elsewhere->Checked()) << "another parent is another group";
    no->SetChecked(false); // unchecking clicks nothing
    EXPECT_EQ(log, (Log{"yes", "no"}));

    vt::Show(form);
    // Nothing in the group is checked by now, so the first click is a change and logs "yes". The
    // second changes nothing and adds no entry.
    vt::Click(*yes);
    vt::Click(*yes); // a click on a checked radio button leaves it checked
    EXPECT_TRUE(yes->Checked());
    EXPECT_EQ(log, (Log{"yes", "no", "yes"}));
}

TEST_F(EventSemanticsTest, ItemIndexFromCodeRunsNoHandler)
{
    auto& form = Make<TForm>(u"F");
    auto* combo = new TComboBox(&form, u"CBhaita");
    auto* list = new TListBox(&form, u"LBkari");
    Log log;
    // The commas separate the items, so index 2 is the third one, "2:自動排他", which is the text
    // expected below.
    combo->Items().SetCommaText(u"0:単独,1:排他無効,2:自動排他");
    list->Items().SetCommaText(u"a,b,c");
    combo->OnChange = [&](TObject*) { log.push_back("combo change"); };
    combo->OnClick = [&](TObject*) { log.push_back("combo click"); };
    combo->OnSelect = [&](TObject*) { log.push_back("combo select"); };
    list->OnClick = [&](TObject*) { log.push_back("list click"); };
    vt::Show(form);
    combo->SetItemIndex(2);
    list->SetItemIndex(1);
    // Events still queued are run before the log is checked, so a handler called late would be
    // caught too.
    vt::ProcessEvents();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(combo->Text(), u"2:自動排他");
    EXPECT_EQ(list->ItemIndex(), 1);
}

TEST_F(EventSemanticsTest, ChoosingAsTheUserRunsClickThenSelectOrChange)
{
    auto& form = Make<TForm>(u"F");
    auto* combo = new TComboBox(&form, u"CBmatizikan");
    combo->SetStyle(csDropDownList);
    combo->Items().SetCommaText(u"1,2,3,4,5");
    auto* list = new TListBox(&form, u"LBbkup");
    list->Items().SetCommaText(u"x,y");
    Log log;
    // The handlers log the text and the index they find, which shows that the new choice is in
    // place before the first of them runs.
    combo->OnClick = [&](TObject*) { log.push_back("click " + plat::ToUtf8(combo->Text())); };
    combo->OnChange = [&](TObject*) { log.push_back("change " + std::to_string(combo->ItemIndex())); };
    list->OnClick = [&](TObject*) { log.push_back("list " + std::to_string(list->ItemIndex())); };
    vt::Show(form);
    // A number chooses by index: 3 is the fourth item, "4", hence "click 4" and then "change 3".
    ASSERT_TRUE(vt::Choose(*combo, 3));
    ASSERT_TRUE(vt::Choose(*list, u"y"));
    // With OnSelect assigned, OnChange stays quiet, as in VCL.
    combo->OnSelect = [&](TObject*) { log.push_back("select"); };
    // The combo's OnChange is still assigned here, yet the log gains only "click 1" and "select".
    ASSERT_TRUE(vt::Choose(*combo, u"1"));
    EXPECT_EQ(log, (Log{"click 4", "change 3", "list 1", "click 1", "select"}));
}

TEST_F(EventSemanticsTest, EveryClickOnAListItemRunsOnClickTheCurrentOneToo)
{
    auto& form = Make<TForm>(u"F");
    auto* list = new TListBox(&form, u"LBdata");
    list->SetBounds(8, 8, 200, 120);
    list->Items().SetCommaText(u"x,y,z");
    Log log;
    list->OnClick = [&](TObject*) { log.push_back("list " + std::to_string(list->ItemIndex())); };
    vt::Show(form);
    ASSERT_TRUE(vt::Choose(*list, 1));
    ASSERT_TRUE(vt::Choose(*list, 1)); // the same hit again, after its details were closed
    ASSERT_TRUE(vt::Choose(*list, 2));
    // Item 0 is current before the user clicks it, so the click changes no row. "list 0" must
    // still be logged, and once only, as the setting from code adds nothing.
    list->SetItemIndex(0); // from code: nothing, then the user clicks that item
    vt::ProcessEvents();
    ASSERT_TRUE(vt::Choose(*list, 0));
    EXPECT_EQ(log, (Log{"list 1", "list 1", "list 2", "list 0"}));
}

// Qt makes the first row current when the focus arrives on a list without
// one; a pupil's first record was opened for editing so, and replaced.
TEST_F(EventSemanticsTest, AListBoxGetsNoCurrentItemNorClickFromTheFocusOrCode)
{
    auto& form = Make<TForm>(u"F");
    // Created before the list, so Tab leads from here to the list. It also gives the focus a place
    // to go, so that the list can receive it anew.
    auto* before = new TEdit(&form, u"Epass");
    auto* list = new TListBox(&form, u"LBkiroku");
    list->SetBounds(8, 40, 200, 120);
    list->Items().SetCommaText(u"record1,record2,record3");
    Log log;
    list->OnClick = [&](TObject*) { log.push_back("list " + std::to_string(list->ItemIndex())); };
    vt::Show(form);
    ASSERT_TRUE(vt::Focus(*before));
    ASSERT_TRUE(vt::PressTab(form));
    vt::ProcessEvents();
    // Asserted because the checks below mean nothing unless the focus really arrived.
    ASSERT_TRUE(list->Focused());
    EXPECT_EQ(list->ItemIndex(), -1) << "no item until the user picks";
    EXPECT_TRUE(log.empty());

    // The list filled again, an item set and cleared by code: still nothing.
    list->Items().SetCommaText(u"record1,record2");
    list->SetItemIndex(1);
    vt::ProcessEvents();
    list->Items().SetCommaText(u"record1,record2,record3,record4");
    vt::ProcessEvents();
    // With no current item, the list is again in the state in which Qt would pick the first row,
    // and the focus is moved away and back to try it once more.
    list->SetItemIndex(-1);
    vt::ProcessEvents();
    ASSERT_TRUE(vt::Focus(*before));
    ASSERT_TRUE(vt::Focus(*list));
    vt::ProcessEvents();
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_TRUE(log.empty());

    // The keyboard picks, as in VCL: the first item, then the next.
    ASSERT_TRUE(vt::PressKey(*list, VK_DOWN));
    // From no item (-1) the first Down picks index 0, the second index 1. Each is a choice by the
    // user and runs OnClick.
    ASSERT_TRUE(vt::PressKey(*list, VK_DOWN));
    EXPECT_EQ(log, (Log{"list 0", "list 1"}));
}

TEST_F(EventSemanticsTest, AccessibleTogglesClickAsARealClickDoes)
{
    auto& form = Make<TForm>(u"F");
    auto* box = new TCheckBox(&form, u"CBrenzoku");
    auto* first = new TRadioButton(&form, u"RBnen");
    auto* second = new TRadioButton(&form, u"RBkumi");
    second->SetTop(30);
    box->SetTop(60);
    Log log;
    box->OnClick = [&](TObject*) { log.push_back(box->Checked() ? "box on" : "box off"); };
    first->OnClick = [&](TObject*) { log.push_back("first"); };
    second->OnClick = [&](TObject*) { log.push_back("second"); };
    vt::Show(form);
    const QString toggle = QAccessibleActionInterface::toggleAction();
    AccessibleAction(*box, toggle);
    AccessibleAction(*first, toggle);
    // Checking the second clears the first, which logs nothing, so three actions give exactly
    // three entries.
    AccessibleAction(*second, toggle);
    EXPECT_EQ(log, (Log{"box on", "first", "second"}));
    EXPECT_FALSE(first->Checked());
    // A click only ever checks a radio button: a toggle of the checked one
    // leaves it checked, in the control and on the screen.
    AccessibleAction(*second, toggle);
    EXPECT_TRUE(second->Checked());
    // The control and its widget are checked separately: the toggle could uncheck the widget while
    // the control still holds true.
    EXPECT_TRUE(AccessibleChecked(*second));
    // Still three entries: the toggle of the button already checked ran no OnClick.
    EXPECT_EQ(log.size(), 3u);
}

// A press through the accessibility interface on the log viewer's delete
// button behind its settings dialog deleted a log.
TEST_F(EventSemanticsTest, AccessibleActionsOnAWindowBehindAModalFormAreRefused)
{
    auto& form = Make<TForm>(u"F");
    auto* del = new TButton(&form, u"Bdel");
    auto* box = new TCheckBox(&form, u"CBall");
    box->SetTop(40);
    auto* radio = new TRadioButton(&form, u"RBday");
    radio->SetTop(70);
    Log log;
    del->OnClick = [&](TObject*) { log.push_back("delete"); };
    box->OnClick = [&](TObject*) { log.push_back("box"); };
    radio->OnClick = [&](TObject*) { log.push_back("radio"); };
    vt::Show(form);

    auto& settings = Make<TForm>(u"SettingsDialog");
    auto* ok = new TButton(&settings, u"Bok");
    ok->SetModalResult(mrOk);
    // The handler runs while the settings dialog is open, so all the actions in it are tried with
    // the form behind blocked.
    script.OnModal(u"SettingsDialog", [&](TForm& dialog) {
        const QString press = QAccessibleActionInterface::pressAction();
        const QString toggle = QAccessibleActionInterface::toggleAction();
        AccessibleAction(*del, press);
        AccessibleAction(*box, toggle);
        AccessibleAction(*radio, toggle);
        // The message is evaluated only when the check fails, thus only when the log has a first
        // entry.
        EXPECT_TRUE(log.empty()) << log.front();
        EXPECT_FALSE(box->Checked());
        EXPECT_FALSE(AccessibleChecked(*box)) << "the box shows what it holds";
        EXPECT_FALSE(AccessibleChecked(*radio));
        // The modal form itself is reachable.
        AccessibleAction(*ok, press);
        (void)dialog;
    });
    // mrOk is the result set on the OK button, so it also proves that the press inside the modal
    // form got through.
    EXPECT_EQ(settings.ShowModal(), mrOk);

    // With the dialog closed the same press goes through.
    AccessibleAction(*del, QAccessibleActionInterface::pressAction());
    // A single entry: the actions refused earlier were dropped, not kept back until the dialog
    // closed.
    EXPECT_EQ(log, Log{"delete"});
}

TEST_F(EventSemanticsTest, EditFocusedByTabOrCodeSelectsItsTextAMouseClickDoesNot)
{
    auto& form = Make<TForm>(u"F");
    auto* before = new TEdit(&form, u"Eznum");
    auto* edit = new TEdit(&form, u"Ejan");
    edit->SetTop(40);
    vt::Show(form);
    edit->SetText(u"9784000000000");

    // The focus goes to the other edit before each case, because an edit that already has it would
    // not receive it again.
    ASSERT_TRUE(vt::Focus(*before));
    ASSERT_TRUE(vt::PressTab(form));
    ASSERT_TRUE(edit->Focused());
    EXPECT_EQ(edit->SelText(), u"9784000000000");
    // The next scan replaces the number still shown.
    ASSERT_TRUE(vt::Type(*edit, u"4910000000000"));
    // Typing replaces the selection. Had the text not been selected, the new number would have
    // been added to the old one.
    EXPECT_EQ(edit->Text(), u"4910000000000");

    ASSERT_TRUE(vt::Focus(*before));
    edit->SetFocus();
    // 13 is the length of the whole number now shown, so the focus set from code selects
    // everything, as Tab did.
    EXPECT_EQ(edit->SelLength(), 13);

    ASSERT_TRUE(vt::Focus(*before));
    ASSERT_TRUE(vt::Click(*edit));
    EXPECT_EQ(edit->SelLength(), 0) << "a click places the caret";

    edit->SetAutoSelect(false);
    ASSERT_TRUE(vt::Focus(*before));
    // The same way in by focus, now with AutoSelect off: nothing is selected.
    ASSERT_TRUE(vt::Focus(*edit));
    EXPECT_EQ(edit->SelLength(), 0);
    EXPECT_TRUE(before->AutoSelect()) << "on by default";
}

TEST_F(EventSemanticsTest, EditTextFromCodeRunsOnChange)
{
    auto& form = Make<TForm>(u"F");
    auto* edit = new TEdit(&form, u"Eschoolnum");
    std::vector<UnicodeString> seen;
    edit->OnChange = [&](TObject*) { seen.push_back(edit->Text()); };
    edit->SetText(u"123");
    edit->SetText(u"123"); // unchanged: nothing
    // Clearing is a change of text too and logs an empty string.
    edit->Clear();
    EXPECT_EQ(seen, (std::vector<UnicodeString>{u"123", u""}));

    vt::Show(form);
    vt::Type(*edit, u"45");
    // Typing runs OnChange once per character, so "45" arrives as "4" and then "45".
    EXPECT_EQ(seen, (std::vector<UnicodeString>{u"123", u"", u"4", u"45"}));
}

// Bare pointers for the tests' use: the form owns the page control, which owns the sheets, so they
// are valid only while the form lives.
struct Pages {
    TPageControl* pc;
    TTabSheet* sheets[3];
};

Pages MakePages(TForm& form)
{
    Pages p{new TPageControl(&form, u"PCkkankyou"), {}};
    p.pc->SetBounds(8, 8, 400, 300);
    const char16_t* names[] = {u"TSsystem", u"TSschool", u"TSkobetu"};
    const char16_t* captions[] = {u"システム設定", u"学校設定", u"個別館情報"};
    for (int i = 0; i < 3; ++i) {
        // Sheets take their page index from the order of creation, so sheets[i] is page i. The
        // tests below count on this and on page 0 being active at first.
        p.sheets[i] = new TTabSheet(p.pc, names[i]);
        p.sheets[i]->SetCaption(captions[i]);
    }
    return p;
}

TEST_F(EventSemanticsTest, OnlyTheActiveSheetIsShownAfterBuilding)
{
    auto& form = Make<TForm>(u"F");
    Pages p = MakePages(form);
    vt::Show(form);
    // The widgets themselves are asked, since it is on the screen that a second sheet could show
    // through.
    EXPECT_TRUE(p.sheets[0]->Handle()->isVisible());
    EXPECT_FALSE(p.sheets[1]->Handle()->isVisible());
    EXPECT_FALSE(p.sheets[2]->Handle()->isVisible());
}

TEST_F(EventSemanticsTest, PageControlChangesFromCodeRunNothing)
{
    auto& form = Make<TForm>(u"F");
    Pages p = MakePages(form);
    Log log;
    p.pc->OnChanging = [&](TObject*, bool&) { log.push_back("changing"); };
    p.pc->OnChange = [&](TObject*) { log.push_back("change"); };
    vt::Show(form);
    EXPECT_EQ(p.pc->ActivePageIndex(), 0);
    // Both ways to change the page from code are tried, by index and by sheet. Neither may run
    // OnChange nor ask OnChanging.
    p.pc->SetActivePageIndex(2);
    p.pc->SetActivePage(p.sheets[1]);
    EXPECT_EQ(p.pc->ActivePage(), p.sheets[1]);
    EXPECT_TRUE(p.sheets[1]->Showing());
    EXPECT_FALSE(p.sheets[2]->Showing());
    EXPECT_TRUE(log.empty());
}

TEST_F(EventSemanticsTest, PageControlOnChangeRunsAfterTheUsersPageIsShown)
{
    auto& form = Make<TForm>(u"F");
    Pages p = MakePages(form);
    auto* qtTabs = static_cast<QTabWidget*>(p.pc->Handle());
    Log log;
    p.pc->OnChanging = [&](TObject*, bool&) {
        // ActivePageIndex() still gives the old page, 0, while OnChanging runs; by OnChange it
        // gives 2.
        log.push_back("changing from " + std::to_string(p.pc->ActivePageIndex()));
    };
    p.pc->OnChange = [&](TObject*) {
        log.push_back("change to " + std::to_string(p.pc->ActivePageIndex()));
        // Checked inside the handler, because a handler may work on the new page's controls: by
        // then both the sheet and Qt's tab widget must have changed.
        EXPECT_TRUE(p.sheets[2]->Showing());
        EXPECT_EQ(qtTabs->currentWidget(), p.sheets[2]->Handle());
    };
    vt::Show(form);
    ASSERT_TRUE(vt::SelectTab(*p.pc, 2));
    EXPECT_EQ(log, (Log{"changing from 0", "change to 2"}));
}

TEST_F(EventSemanticsTest, OnChangingCanKeepThePage)
{
    auto& form = Make<TForm>(u"F");
    Pages p = MakePages(form);
    int changes = 0;
    // `allow` is a reference to the caller's flag; setting it to false refuses the change.
    p.pc->OnChanging = [&](TObject*, bool& allow) { allow = false; };
    p.pc->OnChange = [&](TObject*) { ++changes; };
    vt::Show(form);
    vt::SelectTab(*p.pc, 1);
    EXPECT_EQ(p.pc->ActivePageIndex(), 0);
    // Qt's tab widget must stay on the page too, or the tab on the screen would differ from the
    // page the control reports.
    EXPECT_EQ(static_cast<QTabWidget*>(p.pc->Handle())->currentIndex(), 0);
    EXPECT_EQ(changes, 0);
}

TEST_F(EventSemanticsTest, ExitOfTheControlLeftRunsBeforeEnterOfTheNewOne)
{
    auto& form = Make<TForm>(u"F");
    auto* first = new TEdit(&form, u"Eschoolnum");
    auto* second = new TEdit(&form, u"Eschoolname");
    auto* save = new TButton(&form, u"BsaveEnv");
    Log log;
    for (TWinControl* c : std::initializer_list<TWinControl*>{first, second, save}) {
        std::string name = plat::ToUtf8(c->Name());
        // The name is captured by copy, as the loop's variable is gone when the handler runs; the
        // log is shared by reference.
        c->OnEnter = [&log, name](TObject*) { log.push_back("enter " + name); };
        c->OnExit = [&log, name](TObject*) { log.push_back("exit " + name); };
    }
    save->OnClick = [&](TObject*) { log.push_back("click"); };
    vt::Show(form); // the first control in tab order takes the focus
    vt::Focus(*second);
    vt::Click(*save); // the button takes the focus before it clicks
    EXPECT_EQ(log, (Log{"enter Eschoolnum", "exit Eschoolnum", "enter Eschoolname", "exit Eschoolname",
                        "enter BsaveEnv", "click"}));
    // The button keeps the focus after its click, which is why the log has no "exit BsaveEnv".
    EXPECT_EQ(form.ActiveControl(), save);
}

TEST_F(EventSemanticsTest, FocusMovedBackInsideOnExitStaysThere)
{
    auto& form = Make<TForm>(u"F");
    auto* kumi = new TEdit(&form, u"Ekumi");
    auto* ninzuu = new TEdit(&form, u"Eninzuu");
    int ninzuuEnters = 0;
    // `kumi` has the focus from the showing on. Its exit handler takes it back before `ninzuu` is
    // entered, so the OnEnter of `ninzuu` must not run at all.
    kumi->OnExit = [&](TObject*) { kumi->SetFocus(); };
    ninzuu->OnEnter = [&](TObject*) { ++ninzuuEnters; };
    vt::Show(form);
    vt::Focus(*ninzuu);
    EXPECT_EQ(form.ActiveControl(), kumi);
    EXPECT_EQ(ninzuuEnters, 0);
}

class TDialog : public TForm {
public:
    explicit TDialog(TComponent* owner) : TForm(owner, u"TourokuDialog")
    {
        auto* close = new TButton(this, u"BBclose");
        // A click on a button with a modal result closes the modal form with that result. The test
        // finds the button by its name, "BBclose".
        close->SetModalResult(mrOk);
    }
};

TEST_F(EventSemanticsTest, OnActivateAtFirstShowingAndWhenAModalFormCloses)
{
    auto& main = Make<TForm>(u"MainForm");
    auto& dialog = Make<TDialog>();
    Log log;
    main.OnActivate = [&](TObject*) { log.push_back("main"); };
    dialog.OnActivate = [&](TObject*) { log.push_back("dialog"); };
    vt::Show(main);
    // Registered before ShowModal, which would otherwise have no one to close the form.
    script.OnModal(u"TourokuDialog", [&](TForm& f) {
        log.push_back("handler");
        vt::Click(*static_cast<TButton*>(f.FindComponent(u"BBclose")));
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    // The dialog's OnActivate runs before the scripted handler, so a handler meets the form
    // already set up. The last "main" comes from the dialog's closing.
    EXPECT_EQ(log, (Log{"main", "dialog", "handler", "main"}));
    EXPECT_TRUE(main.Active());
}

TEST_F(EventSemanticsTest, OnActivateNotAfterAMessageBox)
{
    auto& main = Make<TForm>(u"MainForm");
    int activations = 0;
    // A handler that shows a message box would loop if the box's close activated the form.
    main.OnActivate = [&](TObject*) {
        ++activations;
        Application->MessageBox(u"クラス名を登録して下さい。", u"確認", MB_OK);
    };
    vt::Show(main);
    Application->MessageBox(u"更新しました。", u"", MB_OK);
    vt::ProcessEvents();
    // The handler's own box and the one shown below it both closed over the form, and neither
    // counts as an activation: the 1 is the first showing.
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(script.Messages().size(), 2u);
}

TEST_F(EventSemanticsTest, OnActivateWhenShownAgainAfterBeingHiddenOrMinimised)
{
    auto& main = Make<TForm>(u"MainForm");
    auto& other = Make<TForm>(u"Other");
    Log log;
    main.OnActivate = [&](TObject*) { log.push_back("main"); };
    main.OnDeactivate = [&](TObject*) { log.push_back("main off"); };
    other.OnActivate = [&](TObject*) { log.push_back("other"); };
    vt::Show(main);
    main.Hide();
    main.Show();
    Application->Minimize(); // as around a waiting call of another program
    Application->Restore();
    vt::Show(other);
    other.Hide(); // the window system hands the activation back to the main form
    // Pair by pair: shown, hidden, shown again, minimised, restored, then left for the other form.
    // The other form has no OnDeactivate, so its hiding logs nothing and only the final "main"
    // follows.
    EXPECT_EQ(log, (Log{"main", "main off", "main", "main off", "main", "main off", "other", "main"}));
}

// The program follows the window system; these events come from it there.
class WindowSystemScript : public vt::DialogScript {
public:
    bool Scripted() const override { return false; }
};

TEST_F(EventSemanticsTest, OnActivateNotWhenTheUserComesBackFromAnotherApplication)
{
    WindowSystemScript windows;
    // Takes the place of the fixture's script before any form is shown, so that all activations in
    // this test follow the window system.
    windows.Install();
    auto& main = Make<TForm>(u"MainForm");
    auto& other = Make<TForm>(u"Other");
    Log log;
    main.OnActivate = [&](TObject*) { log.push_back("main"); };
    other.OnActivate = [&](TObject*) { log.push_back("other"); };
    vt::Show(main);
    vt::Show(other);
    vt::ProcessEvents(); // the window system's own activations, late
    EXPECT_EQ(log, (Log{"main", "other"}));

    // The pair Qt sends when the user leaves the application and returns. The same form was active
    // before and after, so there is nothing to report.
    QEvent deactivate(QEvent::WindowDeactivate);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(other.Handle(), &deactivate);
    QApplication::sendEvent(other.Handle(), &activate);
    EXPECT_EQ(log, (Log{"main", "other"})) << "back from another application: nothing";

    // The user clicks the main window.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The press goes to the main window before its activation, the order a real click has. This
    // time the active form changes within the program, so OnActivate runs.
    QApplication::sendEvent(main.Handle(), &press);
    QEvent activateMain(QEvent::WindowActivate);
    QApplication::sendEvent(main.Handle(), &activateMain);
    EXPECT_EQ(log, (Log{"main", "other", "main"}));
    // The fixture's script is put back while `windows`, a local of this test, still exists.
    script.Install();
}

} // namespace
