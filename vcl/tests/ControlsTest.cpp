// Behaviour of the individual controls.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QWidget>
#include "platform/Clock.h"
#include "vcl/MonthCalendar.h"
#include "vcl/Vcl.h"
#include "vcl/impl/Bridge.h"
#include "vcl/testing/FormTest.h"

using namespace vcl;
namespace vt = vcl::testing;

namespace {

using ControlsTest = vt::FormTest;

// A single & marks the accelerator and is dropped, a double one stands for a literal &: "&Save &&
// quit" shows as "Save & quit".
TEST_F(ControlsTest, LabelSizesToItsCaptionAndHidesAccelerators)
{
    auto& form = Make<TForm>(u"F");
    auto* label = new TLabel(&form, u"Lsyspath");
    label->SetCaption(u"&Save && quit");
    EXPECT_EQ(static_cast<QLabel*>(label->Handle())->text(), QStringLiteral("Save & quit"));
    const int shortWidth = label->Width();
    label->SetCaption(u"&Save && quit, and a much longer caption");
    EXPECT_GT(label->Width(), shortWidth);
    EXPECT_GT(label->Height(), 0);
    // Right-justified: the right edge stays put.
    label->SetAlignment(taRightJustify);
    label->SetBounds(100, 10, 50, 13);
    // Read back from the label and not assumed to be 150, since a label that sizes itself may not
    // keep the width of 50 given above.
    const int right = label->Left() + label->Width();
    label->SetCaption(u"x");
    EXPECT_EQ(label->Left() + label->Width(), right);
}

TEST_F(ControlsTest, DesignFontsMapToNotoSansCjk)
{
    auto& form = Make<TForm>(u"F");
    auto* label = new TLabel(&form, u"L");
    label->Font().SetName(u"ＭＳ Ｐゴシック");
    label->Font().SetSize(12);
    label->Font().SetStyle({fsBold});
    QFont f = label->Handle()->font();
    // The family is checked only where the font is installed; the size and style checks below hold
    // with or without it.
    if (QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK JP"))) {
        EXPECT_EQ(f.family(), QStringLiteral("Noto Sans CJK JP"));
    }
    EXPECT_EQ(f.pixelSize(), 16) << "12 pt at 96 dpi";
    EXPECT_TRUE(f.bold());
    EXPECT_EQ(label->Font().Name(), u"ＭＳ Ｐゴシック") << "the design name stays";
    // VCL gives a font's height as a negative number when it is the character height: 12 * 96 / 72
    // = 16, so -16.
    EXPECT_EQ(label->Font().Height(), -16);
}

TEST_F(ControlsTest, ChildrenFollowTheParentFontUntilTheyHaveTheirOwn)
{
    auto& form = Make<TForm>(u"F");
    auto* panel = new TPanel(&form, u"P");
    auto* inherits = new TEdit(panel, u"E1");
    auto* own = new TEdit(panel, u"E2");
    // Setting a size on the control's own font turns ParentFont off, which is why the panel's
    // later change to 14 passes this edit by.
    own->Font().SetSize(20);
    EXPECT_FALSE(own->ParentFont());
    panel->Font().SetSize(14);
    panel->Font().SetColor(clRed);
    EXPECT_EQ(inherits->Font().Size(), 14);
    EXPECT_EQ(inherits->Font().Color(), clRed);
    EXPECT_TRUE(inherits->ParentFont());
    EXPECT_EQ(own->Font().Size(), 20);
    // Going back to the parent's font takes its present values at once: the 20 is dropped for 14
    // without another change on the panel.
    own->SetParentFont(true);
    EXPECT_EQ(own->Font().Size(), 14);
}

TEST_F(ControlsTest, ColoursConvertAsVclDefinesThem)
{
    // A TColor keeps red in the lowest byte and blue in the highest, so red 0x12, green 0x34, blue
    // 0x56 read as 0x563412. clRed is 0x0000FF for the same reason.
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x563412);
    EXPECT_EQ(ColorToRGB(clRed), 0x0000FF);
    EXPECT_EQ(ColorToRGB(clBtnFace), RGB(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(ColorToRGB(clHighlight), RGB(0x00, 0x78, 0xD7));
    EXPECT_EQ(ColorToRGB(clWindow), clWhite);
    QColor q = impl::ToQColor(clNavy);
    EXPECT_EQ(q, QColor(0, 0, 0x80));
    EXPECT_EQ(impl::FromQColor(q), clNavy);
}

// The lines are the memo's own data and the Qt view follows after an event, while typing in the
// view comes back into Lines. Text joins the lines with CR LF; the Qt widget uses a bare LF.
TEST_F(ControlsTest, MemoLinesAndViewFollowEachOther)
{
    auto& form = Make<TForm>(u"F");
    auto* memo = new TMemo(&form, u"Mdata");
    int changes = 0;
    memo->OnChange = [&](TObject*) { ++changes; };
    memo->Lines().Add(u"一行目");
    memo->Lines().Add(u"二行目");
    // OnChange runs for each added line, even though the form has not been shown yet.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(memo->Text(), u"一行目\r\n二行目");
    vt::Show(form);
    vt::ProcessEvents();
    auto* view = static_cast<QPlainTextEdit*>(memo->Handle());
    EXPECT_EQ(view->toPlainText(), QStringLiteral("一行目\n二行目"));
    // Typed characters go in at the view's cursor, so it is moved to the end first; otherwise the
    // new line would not become the third.
    view->moveCursor(QTextCursor::End);
    vt::Type(*memo, u"\r三");
    EXPECT_EQ(memo->Lines().Count(), 3);
    EXPECT_EQ(memo->Lines()[2], u"三");
    // A line break at the end closes the last line and does not open an empty one: this text has
    // two lines, not three.
    memo->SetText(u"x\r\ny\r\n");
    EXPECT_EQ(memo->Lines().Count(), 2);
}

TEST_F(ControlsTest, ComboStyles)
{
    auto& form = Make<TForm>(u"F");
    auto* list = new TComboBox(&form, u"CBhaita");
    list->SetStyle(csDropDownList);
    list->Items().SetCommaText(u"a,b,c");
    list->SetText(u"b");
    EXPECT_EQ(list->ItemIndex(), 1);
    list->SetText(u"zzz"); // not an item: nothing changes
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(list->Text(), u"b");
    // Removing "c" behind the choice leaves index 1 in place; removing "b" itself, the next step,
    // clears both the index and the text.
    list->Items().Delete(2);
    EXPECT_EQ(list->ItemIndex(), 1);
    list->Items().Delete(1);
    EXPECT_EQ(list->ItemIndex(), -1) << "the chosen item went";
    EXPECT_EQ(list->Text(), u"");

    // With the style left as created the combo takes free text: "250" is kept though no item
    // matches, with ItemIndex at -1. The drop-down list above ignores such text.
    auto* edit = new TComboBox(&form, u"CBmaxhitnum");
    edit->Items().SetCommaText(u"100,500");
    edit->SetText(u"250");
    EXPECT_EQ(edit->ItemIndex(), -1);
    EXPECT_EQ(edit->Text(), u"250");
    edit->SetItemIndex(1);
    EXPECT_EQ(edit->Text(), u"500");
    edit->Items().Clear(); // an emptied list empties the edit too
    EXPECT_EQ(edit->Text(), u"");
    edit->Items().Add(u"9");
    vt::Show(form);
    // The Qt combo box is brought up to date by a queued refresh, so the events have to run before
    // its items are counted.
    vt::ProcessEvents();
    auto* q = static_cast<QComboBox*>(edit->Handle());
    EXPECT_EQ(q->count(), 1);
    EXPECT_EQ(q->itemText(0), QStringLiteral("9"));
}

// Changes to Items only mark the view for a refresh, which runs once from the event queue. A
// refresh per Add would cost a thousand model resets here instead of one.
TEST_F(ControlsTest, AThousandItemsRefreshTheViewOnce)
{
    auto& form = Make<TForm>(u"F");
    auto* list = new TListBox(&form, u"LBkari");
    vt::Show(form);
    vt::ProcessEvents();
    auto* view = static_cast<QListView*>(list->Handle());
    // Counts full resets of the Qt model. It is connected after the first ProcessEvents, so a
    // refresh caused by showing the form is not counted.
    int resets = 0;
    QObject::connect(view->model(), &QAbstractItemModel::modelReset, view, [&] { ++resets; });
    for (int i = 0; i < 1000; ++i)
        list->Items().Add(plat::IntToStr(i));
    EXPECT_EQ(view->model()->rowCount(), 0) << "the view catches up after the event";
    vt::ProcessEvents();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(view->model()->rowCount(), 1000);
    EXPECT_EQ(view->model()->index(999, 0).data().toString(), QStringLiteral("999"));
}

TEST_F(ControlsTest, ListBoxSelection)
{
    auto& form = Make<TForm>(u"F");
    auto* list = new TListBox(&form, u"LBclassnum");
    list->Items().SetCommaText(u"1,2,3,4");
    // Without multiple selection SelCount is -1, not 0. After Clear, further down, the list is
    // still in multi-select mode and therefore reports 0.
    EXPECT_EQ(list->SelCount(), -1);
    list->SetMultiSelect(true);
    list->SetSelected(0, true);
    list->SetSelected(2, true);
    list->SetSelected(9, true); // out of range: ignored
    EXPECT_EQ(list->SelCount(), 2);
    EXPECT_TRUE(list->Selected(2));
    EXPECT_FALSE(list->Selected(9));
    list->Items().Clear();
    EXPECT_EQ(list->SelCount(), 0);
    EXPECT_EQ(list->ItemIndex(), -1);
}

TEST_F(ControlsTest, CheckListBoxTicksAsTheUserAndFromCode)
{
    auto& form = Make<TForm>(u"F");
    auto* list = new TCheckListBox(&form, u"CLBweek");
    list->Items().SetCommaText(u"月,火,水");
    std::vector<int> clicked;
    // Logs ItemIndex from inside the handler, which also proves that the ticked row is already the
    // current one when OnClickCheck runs.
    list->OnClickCheck = [&](TObject*) { clicked.push_back(list->ItemIndex()); };
    list->SetChecked(0, true); // from code: no handler
    list->SetItemEnabled(2, false);
    vt::Show(form);
    ASSERT_TRUE(vt::SetCheck(*list, 1, true));
    EXPECT_TRUE(list->Checked(0));
    EXPECT_TRUE(list->Checked(1));
    EXPECT_FALSE(list->Checked(2));
    EXPECT_EQ(clicked, (std::vector<int>{1}));
    // The driver reports a refused action as a test failure. This macro expects exactly one such
    // failure with "disabled" in its message, and the test goes on.
    EXPECT_NONFATAL_FAILURE(vt::SetCheck(*list, 2, true), "disabled");
    list->Items().Add(u"木");
    // An item added later starts unticked, and an index outside the list reads as not ticked
    // instead of throwing.
    EXPECT_FALSE(list->Checked(3));
    EXPECT_FALSE(list->Checked(-1));
}

// Unlike the check list's handler, OnClick here runs for changes from code too, but only when the
// index really changes. The log gets 0 from the first call, nothing from the repeat, 1 from the
// clamped 7, and 0 from the user's choice.
TEST_F(ControlsTest, RadioGroupClicksOnEveryChangeOfItemIndex)
{
    auto& form = Make<TForm>(u"F");
    auto* group = new TRadioGroup(&form, u"RGsaturday");
    group->Items().SetCommaText(u"開館する,開館しない");
    std::vector<int> seen;
    group->OnClick = [&](TObject*) { seen.push_back(group->ItemIndex()); };
    group->SetItemIndex(0);
    group->SetItemIndex(0);
    group->SetItemIndex(7); // clamped to the last item
    vt::Show(form);
    ASSERT_TRUE(vt::Choose(*group, 0));
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 0}));
}

TEST_F(ControlsTest, SpeedButtonsOfAGroupGoDownInTurn)
{
    auto& form = Make<TForm>(u"F");
    auto* a = new TSpeedButton(&form, u"SBa");
    auto* b = new TSpeedButton(&form, u"SBb");
    a->SetGroupIndex(1);
    b->SetGroupIndex(1);
    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    vt::Show(form);
    vt::Click(*a);
    EXPECT_TRUE(a->Down());
    vt::Click(*b);
    EXPECT_FALSE(a->Down());
    EXPECT_TRUE(b->Down());
    vt::Click(*b); // without AllowAllUp the last one stays down
    EXPECT_TRUE(b->Down());
    // Both clicks on b ran its handler, also the second one, which left the button's state as it
    // was.
    EXPECT_EQ(clicks, 2);
}

TEST_F(ControlsTest, BitBtnKinds)
{
    // Made first so that it becomes the main form; the dialog closed below is then a secondary
    // form.
    auto& form = Make<TForm>(u"F");
    auto& dialog = Make<TForm>(u"TBKDialog");
    auto* close = new TBitBtn(&dialog, u"BBclose");
    close->SetKind(bkClose);
    auto* ok = new TBitBtn(&dialog, u"BBok");
    ok->SetKind(bkOK);
    // SetKind fills in the caption for bkClose, and the modal result and Default for bkOK; none of
    // them is set by hand here.
    EXPECT_EQ(close->Caption(), u"閉じる(&C)");
    EXPECT_EQ(ok->ModalResult(), mrOk);
    EXPECT_TRUE(ok->Default());
    int clicks = 0;
    close->OnClick = [&](TObject*) { ++clicks; };
    vt::Show(form);
    vt::Show(dialog);
    vt::Click(*close); // closes the form; OnClick is not run
    // Closing only hides this dialog: the object is still there to be asked, and the fixture
    // destroys it later.
    EXPECT_FALSE(dialog.Visible());
    EXPECT_EQ(clicks, 0);
}

TEST_F(ControlsTest, StatusBarShowsTheLongHintOfTheControlUnderTheMouse)
{
    auto& form = Make<TForm>(u"F");
    auto* panel = new TPanel(&form, u"Pbarcodeformat");
    panel->SetHint(u"書式|現在の資料バーコードの形式設定値です。");
    auto* inner = new TLabel(panel, u"Lubarmode");
    auto* own = new TEdit(&form, u"Eisbn");
    // A hint without a bar serves as the long hint as a whole. With a bar, the text before it is
    // the short hint and the text after it goes to the status bar.
    own->SetHint(u"ISBN を入力します。");
    auto* bar = new TStatusBar(&form, u"SBhelp");
    bar->SetAutoHint(true);
    bar->SetSimplePanel(true);
    vt::Show(form);
    vt::Hover(*inner); // no hint of its own: its parent's
    EXPECT_EQ(vt::StatusText(*bar), u"現在の資料バーコードの形式設定値です。");
    EXPECT_EQ(Application->Hint(), u"現在の資料バーコードの形式設定値です。");
    vt::Hover(*own);
    EXPECT_EQ(vt::StatusText(*bar), u"ISBN を入力します。");
    EXPECT_EQ(GetShortHint(panel->Hint()), u"書式");
    // With panels the first panel takes the hint.
    bar->SetSimplePanel(false);
    bar->Panels().Add()->SetWidth(200);
    bar->Panels().Add()->SetText(u"Ver 4.1");
    // The mouse was last on the edit, so moving back to the label is a real change of control and
    // sends the hint again, this time into panel 0. Panel 1 keeps its own text.
    vt::Hover(*inner);
    EXPECT_EQ(vt::StatusText(*bar, 0), u"現在の資料バーコードの形式設定値です。");
    EXPECT_EQ(vt::StatusText(*bar, 1), u"Ver 4.1");
    EXPECT_EQ(bar->Top() + bar->Height(), form.ClientHeight()) << "aligned to the bottom";
}

TEST_F(ControlsTest, MouseEnterAndLeaveInVclOrder)
{
    auto& form = Make<TForm>(u"F");
    auto* a = new TEdit(&form, u"Eschoolnum");
    auto* b = new TEdit(&form, u"Eschoolname");
    std::vector<std::string> log;
    a->OnMouseEnter = [&](TObject*) { log.push_back("enter a"); };
    a->OnMouseLeave = [&](TObject*) { log.push_back("leave a"); };
    b->OnMouseEnter = [&](TObject*) { log.push_back("enter b"); };
    vt::Show(form);
    vt::Hover(*a);
    // A second move onto the same control is no new entry, so the log holds only one "enter a".
    // Moving on to b runs a's leave before b's enter.
    vt::Hover(*a);
    vt::Hover(*b);
    EXPECT_EQ(log, (std::vector<std::string>{"enter a", "leave a", "enter b"}));
}

TEST_F(ControlsTest, UpDownStepsItsEditAndMayBeRefused)
{
    auto& form = Make<TForm>(u"F");
    auto* edit = new TEdit(&form, u"Einterval");
    edit->SetBounds(10, 10, 60, 21);
    auto* updown = new TUpDown(&form, u"UDinterval");
    updown->SetMin(0);
    updown->SetMax(2000);
    updown->SetIncrement(500);
    updown->SetAssociate(edit);
    // Associating moves the up-down to the edit's right edge, 10 + 60 = 70, and writes the
    // position into the edit straight away.
    EXPECT_EQ(updown->Left(), 70);
    EXPECT_EQ(edit->Text(), u"0");
    std::vector<int> clicks;
    // Reads Position inside the handler, so the log shows the value after the step. A step down
    // would log -1, which makes a refused one visible by its absence.
    updown->OnClick = [&](TObject*, TUDBtnType b) { clicks.push_back(b == btNext ? updown->Position() : -1); };
    vt::Show(form);
    vt::ClickArrow(*updown, btNext);
    vt::ClickArrow(*updown, btNext);
    vt::ClickArrow(*updown, btNext);
    // Three steps of 500 give 1500, written with a thousands separator.
    EXPECT_EQ(edit->Text(), u"1,500");
    updown->SetWrap(true);
    // Step from code runs OnClick as well. The first call goes from 1500 to 2000, the maximum; the
    // second would pass it and lands on the minimum, 0.
    updown->Step(btNext);
    updown->Step(btNext); // past the top wraps round
    EXPECT_EQ(updown->Position(), 0);
    bool allow = false;
    // Setting the flag to false in OnChanging refuses the step: Position stays at 0 and OnClick is
    // not run, so the log ends with five entries.
    updown->OnChanging = [&](TObject*, bool& a) { a = allow; };
    updown->Step(btPrev);
    EXPECT_EQ(updown->Position(), 0);
    EXPECT_EQ(clicks, (std::vector<int>{500, 1000, 1500, 2000, 0}));
    delete edit; // the up-down forgets its partner
    EXPECT_EQ(updown->Associate(), nullptr);
    // Must work with the partner gone: the new position may no longer be written to the deleted
    // edit.
    updown->SetPosition(100);
}

TEST_F(ControlsTest, ProgressBarStaysInRange)
{
    auto& form = Make<TForm>(u"F");
    auto* bar = new TProgressBar(&form, u"PBcopy");
    bar->SetMax(50);
    bar->SetStep(20);
    bar->StepIt();
    bar->StepIt();
    bar->StepIt();
    // Steps of 20 reach 20, then 40, and the third stops at 50 instead of 60. Going back by 80
    // from there would give -30 and stops at 0.
    EXPECT_EQ(bar->Position(), 50);
    bar->StepBy(-80);
    EXPECT_EQ(bar->Position(), 0);
}

TEST_F(ControlsTest, DateTimePickerStartsAtTheClocksTodayAndRefusesBadDates)
{
    plat::DateTime fixed;
    fixed.year = 2024;
    fixed.month = 2;
    fixed.day = 29;
    fixed.hour = 9;
    // The clock is fixed only while the picker is constructed and released right after, so the
    // date read below must have been taken in the constructor.
    plat::SetFixedNow(fixed);
    auto& form = Make<TForm>(u"F");
    auto* picker = new TDateTimePicker(&form, u"DTPkasi");
    plat::ResetClock();
    EXPECT_EQ(picker->Date().YyyyMmDd(), 20240229);
    // 2023 is no leap year and the next call has month 13. Both return false and leave the date as
    // it was.
    EXPECT_FALSE(picker->SetDate(TDate{2023, 2, 29}));
    EXPECT_FALSE(picker->SetDate(TDate::FromYyyyMmDd(20241301)));
    EXPECT_EQ(picker->Date(), (TDate{2024, 2, 29}));
    int changes = 0;
    picker->OnChange = [&](TObject*) { ++changes; };
    EXPECT_TRUE(picker->SetDate(TDate{2024, 3, 1}));
    EXPECT_EQ(changes, 0) << "from code no handler runs";
    vt::Show(form);
    ASSERT_TRUE(vt::PickDate(*picker, TDate{2024, 3, 2}));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(picker->Date(), (TDate{2024, 3, 2}));
    EXPECT_NONFATAL_FAILURE(vt::PickDate(*picker, TDate{2024, 2, 30}), "offers no date");
    // 2 March 2024 was a Saturday, day 6 when counting from Sunday as 0; the weekday has followed
    // the picked date.
    EXPECT_EQ(picker->DateTime().dayOfWeek, 6);
}

TEST_F(ControlsTest, CalendarLaysOutTheMonth)
{
    auto& form = Make<TForm>(u"F");
    auto* cal = new TCCalendar(&form, u"CALdate");
    // Seven columns of 28 and seven rows of 18 take 196 x 126 of the 210 x 140 pixels, so each
    // cell is inside the control and can be clicked.
    cal->SetBounds(0, 0, 7 * 30, 7 * 20);
    cal->SetDefaultColWidth(28);
    cal->SetDefaultRowHeight(18);
    ASSERT_TRUE(cal->SetDate(2024, 2, 10));
    // 1 February 2024 was a Thursday.
    EXPECT_EQ(cal->CellText(0, 0), u"日");
    // Row 0 holds the weekday names and weeks start on Sunday, so Thursday the 1st is column 4 of
    // row 1. The same weekday four rows down is 1 + 28 = 29, and the 10th falls on Saturday of row
    // 2.
    EXPECT_EQ(cal->CellText(4, 1), u"1");
    EXPECT_EQ(cal->CellText(3, 1), u"");
    EXPECT_EQ(cal->DayAt(4, 5), 29);
    EXPECT_EQ(cal->Col(), 6);
    EXPECT_EQ(cal->Row(), 2);
    int changes = 0;
    cal->OnChange = [&](TObject*) { ++changes; };
    EXPECT_TRUE(cal->SetMonth(4)); // 30 days: the 10th stays
    EXPECT_FALSE(cal->SetDay(31));
    cal->SetStartOfWeek(1); // Monday first
    EXPECT_EQ(cal->CellText(0, 0), u"月");
    EXPECT_EQ(cal->CellText(0, 1), u"1") << "1 April 2024 was a Monday";
    vt::Show(form);
    // With Monday in column 0 and the 1st on a Monday, column 2 of the first week is the 3rd.
    ASSERT_TRUE(vt::ClickCell(*cal, 2, 1));
    EXPECT_EQ(cal->Day(), 3);
    // One change from SetMonth and one from the click. The refused day 31 and the new start of the
    // week add none.
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(cal->SetDate(2023, 2, 29));
}

TEST_F(ControlsTest, MonthCalendarRunsOnClickOnlyForTheUsersDay)
{
    auto& form = Make<TForm>(u"F");
    auto* cal = new TMonthCalendar(&form, u"CALdate");
    cal->SetBounds(0, 0, 7 * 30, 7 * 20);
    cal->SetDefaultColWidth(28);
    cal->SetDefaultRowHeight(18);
    std::vector<int> clicked;
    // Logs the date from inside the handler, so the clicked day must already be set when OnClick
    // runs.
    cal->OnClick = [&](TObject*) { clicked.push_back(cal->Date().YyyyMmDd()); };
    int changes = 0;
    cal->OnChange = [&](TObject*) { ++changes; };

    ASSERT_TRUE(cal->SetDate(TDate{2019, 12, 31}));
    EXPECT_EQ(cal->Date(), (TDate{2019, 12, 31}));
    EXPECT_FALSE(cal->SetDate(TDate{2019, 2, 29}));
    EXPECT_EQ(cal->Date(), (TDate{2019, 12, 31})) << "a refused date changes nothing";
    ASSERT_TRUE(cal->SetDate(TDate{2020, 1, 1})) << "the next month, as a month button shows it";
    EXPECT_EQ(cal->CellText(3, 1), u"1") << "1 January 2020 was a Wednesday";
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(changes, 0) << "from code no handler runs";

    vt::Show(form);
    // The 1st is in column 3 of row 1, so column 5 of that row is the 3rd and the same column a
    // row lower is the 10th.
    ASSERT_TRUE(vt::ClickCell(*cal, 5, 2)); // Friday of the second week
    EXPECT_EQ(clicked, (std::vector<int>{20200110}));
    ASSERT_TRUE(vt::ClickCell(*cal, 5, 2));
    EXPECT_EQ(clicked.size(), 2u) << "the chosen day clicked again";
    // ClickCell itself succeeds on these two cells, as the user can click there; what is checked
    // is that neither runs OnClick nor moves the date.
    ASSERT_TRUE(vt::ClickCell(*cal, 0, 1)); // before the 1st: empty
    ASSERT_TRUE(vt::ClickCell(*cal, 2, 0)); // the weekday names
    EXPECT_EQ(clicked.size(), 2u);
    EXPECT_EQ(cal->Date(), (TDate{2020, 1, 10}));
}

TEST_F(ControlsTest, AlignedControlsShareTheClientArea)
{
    auto& form = Make<TForm>(u"F");
    form.SetClientSize(400, 300);
    auto* top = new TPanel(&form, u"Ptop");
    top->SetHeight(40);
    top->SetAlign(alTop);
    auto* bottom = new TPanel(&form, u"Pbottom");
    bottom->SetHeight(30);
    bottom->SetAlign(alBottom);
    auto* left = new TPanel(&form, u"Pleft");
    left->SetWidth(100);
    left->SetAlign(alLeft);
    auto* client = new TPanel(&form, u"Pclient");
    client->SetAlign(alClient);
    // Top and bottom take the full width, left gets the height between them (300 - 40 - 30 = 230),
    // and the client panel the remaining 300 x 230.
    EXPECT_EQ(top->BoundsRect(), Bounds(0, 0, 400, 40));
    EXPECT_EQ(bottom->BoundsRect(), Bounds(0, 270, 400, 30));
    EXPECT_EQ(left->BoundsRect(), Bounds(0, 40, 100, 230));
    EXPECT_EQ(client->BoundsRect(), Bounds(100, 40, 300, 230));
    form.SetClientSize(500, 400);
    EXPECT_EQ(client->BoundsRect(), Bounds(100, 40, 400, 330));
    // A hidden control gives up its strip, so the client panel grows from 330 to 330 + 30 = 360.
    bottom->Hide();
    EXPECT_EQ(client->Height(), 360);
}

TEST_F(ControlsTest, AnchorsKeepTheDistanceToTheEdges)
{
    auto& form = Make<TForm>(u"F");
    form.SetClientSize(400, 300);
    auto* ok = new TButton(&form, u"Bok");
    ok->SetBounds(300, 260, 80, 25);
    // Anchored right and bottom only, the button keeps its size and its gaps of 20 and 15. The
    // form grows by 100 x 50, so it moves from (300, 260) to (400, 310).
    ok->SetAnchors({akRight, akBottom});
    auto* memo = new TMemo(&form, u"Mdata");
    memo->SetBounds(10, 10, 380, 240);
    // Anchored on all four sides, the memo keeps its corner and stretches instead: 380 + 100 by
    // 240 + 50.
    memo->SetAnchors({akLeft, akTop, akRight, akBottom});
    form.SetClientSize(500, 350);
    EXPECT_EQ(ok->BoundsRect(), Bounds(400, 310, 80, 25));
    EXPECT_EQ(memo->BoundsRect(), Bounds(10, 10, 480, 290));
}

TEST_F(ControlsTest, ImagesLoadFromFilesAndRefuseOthers)
{
    QTemporaryDir dir;
    // A file name outside ASCII also checks that the path comes through the string conversion
    // unharmed.
    const QString path = dir.filePath(QStringLiteral("写真.png"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path));
    auto& form = Make<TForm>(u"F");
    auto* img = new TImage(&form, u"IMGresize");
    img->SetAutoSize(true);
    img->Picture().LoadFromFile(impl::FromQ(path));
    EXPECT_EQ(img->Width(), 40);
    EXPECT_EQ(img->Height(), 30);
    EXPECT_THROW(img->Picture().LoadFromFile(impl::FromQ(dir.filePath(QStringLiteral("missing.png")))), EFOpenError);
    EXPECT_EQ(img->Picture().Width(), 40) << "a failed load keeps the picture shown before";
    EXPECT_THROW(img->Picture().LoadFromFile(u""), EFOpenError);
    EXPECT_THROW(img->Picture().LoadFromFile(impl::FromQ(dir.path())), EFOpenError) << "a folder is no file";
}

TEST_F(ControlsTest, StrokesReadAsGestures)
{
    struct Case {
        std::vector<TPoint> points;
        TGestureID id;
    };
    // The last two strokes must give nothing: one is only a few pixels long, the other runs just
    // as far across as down and so favours no direction.
    const Case cases[] = {
        {{{100, 50}, {60, 52}, {10, 50}}, sgiLeft},
        {{{10, 50}, {60, 48}, {110, 50}}, sgiRight},
        {{{50, 100}, {50, 10}}, sgiUp},
        {{{50, 10}, {52, 90}}, sgiDown},
        {{{10, 40}, {30, 60}, {40, 70}, {60, 40}, {90, 5}}, sgiCheck},
        {{{10, 10}, {15, 12}}, sgiNoGesture},
        {{{10, 10}, {60, 60}}, sgiNoGesture},
    };
    // Tests the classifier on bare points first; the image below then gets the check stroke
    // through real mouse input.
    for (const Case& c : cases)
        EXPECT_EQ(impl::ClassifyStroke(c.points), c.id);

    auto& form = Make<TForm>(u"TKobetuDialog");
    auto* img = new TImage(&form, u"IMGresize");
    img->SetBounds(0, 0, 120, 120);
    img->SetGestures(true);
    std::vector<TGestureID> seen;
    int clicks = 0;
    img->OnGesture = [&](TObject*, const TGestureEventInfo& info, bool& handled) {
        seen.push_back(info.GestureID);
        handled = true;
    };
    img->OnClick = [&](TObject*) { ++clicks; };
    vt::Show(form);
    vt::Stroke(*img, {{10, 40}, {30, 60}, {40, 70}, {60, 40}, {90, 5}});
    vt::Click(*img); // a tap is no gesture, just a click
    EXPECT_EQ(seen, (std::vector<TGestureID>{sgiCheck}));
    // Only the tap counts as a click: a stroke read as a gesture must not run OnClick as well.
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, SmoothPanelPaintsItsGradient)
{
    auto& form = Make<TForm>(u"F");
    auto* panel = new TAdvSmoothPanel(&form, u"ASPmenu");
    panel->SetBounds(0, 0, 200, 100);
    TAdvFill fill;
    fill.Color = clWhite;
    fill.ColorTo = clNavy;
    fill.Rounding = 4;
    panel->SetFill(fill);
    panel->SetCaption(u"貸出");
    vt::Show(form);
    QImage image = panel->Handle()->grab().toImage();
    // Sampled 6 pixels inside the edges, clear of the rounding of 4. A straight blend from white
    // to navy would give red about 240 here and about 15 at the bottom, so the limits leave room
    // for small differences in painting.
    const QColor top = image.pixelColor(100, 6);
    const QColor bottom = image.pixelColor(100, 94);
    EXPECT_GT(top.blue(), 200);
    EXPECT_GT(top.red(), 180) << "light at the top";
    EXPECT_LT(bottom.red(), 40) << "navy at the bottom";
    EXPECT_GT(bottom.blue(), 100);
    EXPECT_EQ(panel->Handle()->accessibleName(), QStringLiteral("貸出"));
}

TEST_F(ControlsTest, TimersTickOnlyWhenRunning)
{
    auto& form = Make<TForm>(u"F");
    auto* timer = new TTimer(&form, u"Timer1");
    int ticks = 0;
    timer->OnTimer = [&](TObject*) { ++ticks; };
    ASSERT_TRUE(vt::FireTimer(*timer));
    timer->SetEnabled(false);
    // Calling Tick directly on a disabled timer, or below on one with interval 0, does nothing, so
    // the count stays at the single tick fired at the start.
    timer->Tick();
    EXPECT_NONFATAL_FAILURE(vt::FireTimer(*timer), "not running");
    timer->SetEnabled(true);
    timer->SetInterval(0);
    timer->Tick();
    EXPECT_EQ(ticks, 1);
    // Under the script no Qt timer runs, however long the loop turns.
    timer->SetInterval(1);
    for (int i = 0; i < 5; ++i)
        vt::ProcessEvents();
    EXPECT_EQ(ticks, 1);
}

TEST_F(ControlsTest, CursorAndScreen)
{
    Screen->SetCursor(crHourGlass);
    // An ASSERT, because the next line dereferences the pointer, which is null while no override
    // cursor is set.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // The default cursor has to remove Qt's override entirely and not set an arrow, as an override
    // would hide the cursors of the single widgets.
    Screen->SetCursor(crDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The size comes from the fixture's screen override and not from the machine's display.
    EXPECT_EQ(Screen->Width(), 1280);
    EXPECT_EQ(Screen->Height(), 1024);
}

} // namespace
