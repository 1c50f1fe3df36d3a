/*
 * Plays the user for form tests, turning an action on a VCL control into Qt events, calls on the
 * Qt widget behind it, or calls run through Dispatch. An action usually checks first that the
 * control can be used, and a refusal is mostly recorded as a gtest failure along with the false
 * result. True means the input was delivered as far as the form allowed, not that the control
 * accepted it. Handlers run during these calls and may close or destroy the form, so gestures of
 * several events watch their widget with a QPointer.
 */
#include "vcl/testing/Driver.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QInputMethodEvent>
#include <QListView>
#include <QPixmap>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTabWidget>
#include <algorithm>
#include "vcl/impl/Bridge.h"

namespace vcl::testing {

using impl::Access;

namespace {

std::string U8(UnicodeStringView s)
{
    return plat::ToUtf8(s);
}

// The user can reach the control: it shows and it and its parents are enabled.
bool Reachable(const TControl& c, const char* action)
{
    if (!c.Showing()) {
        ADD_FAILURE() << action << ": " << U8(c.Name()) << " is not showing";
        return false;
    }
    if (!c.EnabledChain()) {
        ADD_FAILURE() << action << ": " << U8(c.Name()) << " is disabled";
        return false;
    }
    return true;
}

// Finds the widget that would get a key press now. With no active control the form's own widget
// takes it; a null form gives nullptr, which SendCharTo and SendKeyTo ignore.
QWidget* FocusedTarget(TForm* form)
{
    if (!form)
        return nullptr;
    TWinControl* active = form->ActiveControl();
    if (!active)
        return Access::Widget(form);
    Access::SyncNow(active);
    return Access::FocusWidget(active);
}

// The point is in the target's own coordinates, and the target must not be null. The button is the
// one that changed and buttons are those held afterwards: a left press passes left for both, its
// release passes left and none, and a move passes no changed button.
void SendMouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &e);
}

} // namespace

void Show(TForm& form)
{
    form.Show();
}

bool SaveImage(const TControl& control, const std::string& path)
{
    QWidget* widget = control.Handle();
    if (widget == nullptr)
        return false;
    // Pending events run first, so that changes still waiting in the queue can reach the picture.
    ProcessEvents();
    return widget->grab().save(QString::fromStdString(path), "PNG");
}

void CloseByUser(TForm& form)
{
    // Sends the event Qt delivers when a window is closed from outside, so the widget's own close
    // handling decides whether the form goes.
    QCloseEvent e;
    QCoreApplication::sendEvent(Access::Widget(&form), &e);
}

void ProcessEvents()
{
    if (Application)
        Application->ProcessMessages();
}

bool Focus(TWinControl& control)
{
    if (!Reachable(control, "Focus"))
        return false;
    control.SetFocus();
    return true;
}

bool Type(TWinControl& control, UnicodeStringView text)
{
    if (!Focus(control))
        return false;
    TForm* form = control.ParentForm();
    // The token outlives the form and tells when it is destroyed. Without a parent form the empty
    // weak_ptr counts as expired.
    auto alive = form ? form->AliveToken() : std::weak_ptr<void>();
    for (char16_t ch : text) {
        if (!form || alive.expired())
            return false;
        if (!form->Visible())
            return true; // the form closed on a key: the rest goes nowhere
        // The target is looked up again for each character, because a key may move the focus; the
        // rest of the text then goes to the new control.
        impl::SendCharTo(FocusedTarget(form), ch == u'\n' ? u'\r' : ch);
    }
    return true;
}

bool PressKey(TWinControl& control, unsigned short key, TShiftState shift)
{
    if (!Focus(control))
        return false;
    impl::SendKeyTo(FocusedTarget(control.ParentForm()), key, shift);
    return true;
}

// Unlike the overload for a control, this leaves the focus where it is and sends the key to the
// form's active control.
bool PressKey(TForm& form, unsigned short key, TShiftState shift)
{
    if (!form.Visible()) {
        ADD_FAILURE() << "PressKey: form " << U8(form.Name()) << " is not shown";
        return false;
    }
    impl::SendKeyTo(FocusedTarget(&form), key, shift);
    return true;
}

bool PressTab(TForm& form, bool backwards)
{
    // Going backwards sends Key_Tab with Shift, not Key_Backtab, since VK_TAB finds the Key_Tab
    // row first. Qt's focus handling treats both as a step back.
    return PressKey(form, VK_TAB, backwards ? TShiftState{ssShift} : TShiftState{});
}

bool Click(TControl& control)
{
    if (!Reachable(control, "Click"))
        return false;
    QWidget* w = Access::Widget(&control);
    // Focus moves before the click, as with a real mouse, so the control being left can react
    // first. A widget whose policy lacks ClickFocus leaves the focus alone.
    if (auto* wc = dynamic_cast<TWinControl*>(&control)) {
        QWidget* fw = Access::FocusWidget(wc);
        if (fw && (fw->focusPolicy() & Qt::ClickFocus))
            wc->SetFocus();
    }
    // click() makes a button go through its own press and release, so no coordinates are needed.
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->click();
        return true;
    }
    const QPoint centre(control.Width() / 2, control.Height() / 2);
    SendMouse(w, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    QPointer<QWidget> guard(w);
    if (guard)
        SendMouse(w, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
    return true;
}

bool DblClick(TControl& control)
{
    if (!Reachable(control, "DblClick"))
        return false;
    QWidget* w = Access::Widget(&control);
    QPoint at(control.Width() / 2, control.Height() / 2);
    if (auto* list = dynamic_cast<TListBox*>(&control)) {
        Access::SyncNow(list);
        // A list view takes mouse input in its viewport, and the double click should hit the
        // selected item. The point is therefore the middle of that row, in viewport coordinates.
        auto* view = static_cast<QListView*>(w);
        if (list->ItemIndex() >= 0) {
            w = view->viewport();
            at = view->visualRect(view->model()->index(list->ItemIndex(), 0)).center();
        }
    } else if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
        // Scroll areas also take the mouse in their viewport, whose size differs from the
        // control's, so the centre is worked out anew.
        w = area->viewport();
        at = QPoint(w->width() / 2, w->height() / 2);
    }
    // Qt reports a double click as press, release, double click, release. Handlers may run at each
    // step and destroy the widget, so each later event is sent only while it lives.
    QPointer<QWidget> guard(w);
    SendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    if (guard)
        SendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    if (guard)
        SendMouse(w, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    if (guard)
        SendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    return true;
}

bool ClickMenu(TMenuItem& item)
{
    if (!item.Reachable()) {
        ADD_FAILURE() << "ClickMenu: " << U8(item.Name()) << " is hidden or disabled";
        return false;
    }
    // Collects the submenus to open, outermost first. The root, which has no parent, is left out:
    // for an item under File and then Export, the chain is File, Export.
    std::vector<TMenuItem*> chain;
    for (TMenuItem* p = item.Parent(); p && p->Parent(); p = p->Parent())
        chain.insert(chain.begin(), p);
    for (TMenuItem* p : chain) {
        // Opening a submenu: VCL runs the parent item's OnClick.
        if (QAction* a = Access::ActionOf(p); a && a->menu())
            emit a->menu()->aboutToShow();
    }
    Access::ActionOf(&item)->trigger();
    return true;
}

bool Choose(TComboBox& combo, int index)
{
    if (!Reachable(combo, "Choose"))
        return false;
    if (index < 0 || index >= combo.Items().Count()) {
        ADD_FAILURE() << "Choose: " << U8(combo.Name()) << " has no item " << index;
        return false;
    }
    combo.SetFocus();
    Access::SyncNow(&combo);
    auto* w = static_cast<QComboBox*>(Access::Widget(&combo));
    w->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user.
    // Emitting it here also covers choosing the item that is already current.
    emit w->activated(index);
    return true;
}

// Takes the first item whose text equals itemText, so a later duplicate can be chosen only by
// index.
bool Choose(TComboBox& combo, UnicodeStringView itemText)
{
    for (int i = 0; i < combo.Items().Count(); ++i)
        if (combo.Items()[i] == itemText)
            return Choose(combo, i);
    ADD_FAILURE() << "Choose: " << U8(combo.Name()) << " has no item \"" << U8(itemText) << "\"";
    return false;
}

bool Choose(TListBox& list, int index)
{
    if (!Reachable(list, "Choose"))
        return false;
    if (index < 0 || index >= list.Count()) {
        ADD_FAILURE() << "Choose: " << U8(list.Name()) << " has no item " << index;
        return false;
    }
    list.SetFocus();
    Access::SyncNow(&list);
    auto* view = static_cast<QListView*>(Access::Widget(&list));
    // ClearAndSelect replaces the old selection, as a plain click does, even if several rows were
    // selected.
    view->selectionModel()->setCurrentIndex(view->model()->index(index, 0), QItemSelectionModel::ClearAndSelect);
    return true;
}

bool Choose(TListBox& list, UnicodeStringView itemText)
{
    for (int i = 0; i < list.Count(); ++i)
        if (list.Items()[i] == itemText)
            return Choose(list, i);
    ADD_FAILURE() << "Choose: " << U8(list.Name()) << " has no item \"" << U8(itemText) << "\"";
    return false;
}

bool Choose(TRadioGroup& group, int index)
{
    if (!Reachable(group, "Choose"))
        return false;
    if (index < 0 || index >= group.Items().Count()) {
        ADD_FAILURE() << "Choose: " << U8(group.Name()) << " has no item " << index;
        return false;
    }
    Access::SyncNow(&group);
    auto buttons = Access::Widget(&group)->findChildren<QAbstractButton*>();
    // The buttons are told apart by object name, the group's name and the index: index 2 of a
    // group named Mode looks for "Mode_2".
    const QString wanted = impl::ToQ(group.Name() + u"_" + plat::IntToStr(index));
    for (QAbstractButton* b : buttons)
        if (b->objectName() == wanted) {
            b->click();
            return true;
        }
    // With no button of that name, the choice is reported straight to the group.
    impl::Dispatch(&group, [&] { Access::RadioGroupUserChose(&group, index); });
    return true;
}

bool SetCheck(TCheckListBox& list, int index, bool checked)
{
    if (!Reachable(list, "SetCheck"))
        return false;
    if (index < 0 || index >= list.Count()) {
        ADD_FAILURE() << "SetCheck: " << U8(list.Name()) << " has no item " << index;
        return false;
    }
    // Refused here because ListModel::setData does not look at the enabled flag.
    if (!list.ItemEnabled(index)) {
        ADD_FAILURE() << "SetCheck: item " << index << " of " << U8(list.Name()) << " is disabled";
        return false;
    }
    list.SetFocus();
    Access::SyncNow(&list);
    auto* view = static_cast<QListView*>(Access::Widget(&list));
    // Goes in through the model's setData, the way Qt's item delegate reports a click on a check
    // box.
    view->model()->setData(view->model()->index(index, 0), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    return true;
}

bool SelectTab(TPageControl& pages, int index)
{
    if (!Reachable(pages, "SelectTab"))
        return false;
    TTabSheet* sheet = pages.Pages(index);
    if (!sheet || !sheet->TabVisible()) {
        ADD_FAILURE() << "SelectTab: " << U8(pages.Name()) << " shows no tab " << index;
        return false;
    }
    // A click on a tab focuses the page control: the field left sees OnExit first.
    pages.SetFocus();
    // The same index serves Pages and the tab widget, so pages and tabs must be in the same order.
    auto* w = static_cast<QTabWidget*>(Access::Widget(&pages));
    w->setCurrentIndex(index);
    return true;
}

bool SelectTab(TPageControl& pages, TTabSheet& sheet)
{
    return SelectTab(pages, sheet.PageIndex());
}

bool ClickCell(TStringGrid& grid, int col, int row)
{
    if (!Reachable(grid, "ClickCell"))
        return false;
    if (col < 0 || col >= grid.ColCount() || row < 0 || row >= grid.RowCount()) {
        ADD_FAILURE() << "ClickCell: " << U8(grid.Name()) << " has no cell " << col << "," << row;
        return false;
    }
    grid.SetFocus();
    // Scrolled into sight first, as the user would scroll.
    if (row >= grid.FixedRows() && (row < grid.TopRow() || grid.CellRect(col, row).Width() == 0))
        grid.SetTopRow(row);
    // Fixed columns do not scroll, so they are left out. A zero width from CellRect is taken as
    // out of sight: with LeftCol 3 and one fixed column, a click in column 1 makes column 1 the
    // left one.
    if (col >= grid.FixedCols() && (col < grid.LeftCol() || grid.CellRect(col, row).Width() == 0))
        grid.SetLeftCol(col);
    // Read only after scrolling, since that moves the cells. A width still zero means the cell
    // cannot be clicked.
    TRect r = grid.CellRect(col, row);
    if (r.Width() == 0) {
        ADD_FAILURE() << "ClickCell: cell " << col << "," << row << " of " << U8(grid.Name()) << " cannot be shown";
        return false;
    }
    QWidget* viewport = static_cast<QAbstractScrollArea*>(Access::Widget(&grid))->viewport();
    QPoint at(r.Left + r.Width() / 2, r.Top + r.Height() / 2);
    QPointer<QWidget> guard(viewport);
    SendMouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    if (guard)
        SendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    return true;
}

bool PickDate(TDateTimePicker& picker, TDate date)
{
    if (!Reachable(picker, "PickDate"))
        return false;
    // Dates are compared as yyyymmdd numbers, whose order is that of the calendar: 20240131 is
    // below 20240201. Both limits are themselves allowed.
    if (!date.Valid() || date.YyyyMmDd() < picker.MinDate().YyyyMmDd() ||
        date.YyyyMmDd() > picker.MaxDate().YyyyMmDd()) {
        ADD_FAILURE() << "PickDate: " << U8(picker.Name()) << " offers no date " << date.YyyyMmDd();
        return false;
    }
    picker.SetFocus();
    auto* w = static_cast<QDateTimeEdit*>(Access::Widget(&picker));
    w->setDate(QDate(date.Year, date.Month, date.Day));
    return true;
}

bool ClickArrow(TUpDown& updown, TUDBtnType button)
{
    if (!Reachable(updown, "ClickArrow"))
        return false;
    // The arrows are child buttons found by the object names "next" and "prev". If one is missing
    // the result is false, with no failure recorded.
    auto* arrow = Access::Widget(&updown)->findChild<QAbstractButton*>(button == btNext ? QStringLiteral("next")
                                                                                        : QStringLiteral("prev"));
    if (!arrow)
        return false;
    arrow->click();
    return true;
}

// Runs a single tick at once, without waiting for the interval. A timer that could not tick by
// itself is a test failure.
bool FireTimer(TTimer& timer)
{
    // The timer's tick comes from the event loop: what its handler throws
    // ends there, as it does in the program.
    if (!timer.Enabled() || timer.Interval() == 0) {
        ADD_FAILURE() << "FireTimer: " << U8(timer.Name()) << " is not running";
        return false;
    }
    if (!timer.OnTimer) {
        ADD_FAILURE() << "FireTimer: " << U8(timer.Name()) << " has no OnTimer";
        return false;
    }
    impl::Dispatch(&timer, [&] { timer.Tick(); });
    return true;
}

// Needs the control only to show, not to be enabled, so hovering over a disabled control is
// possible.
bool Hover(TControl& control)
{
    if (!control.Showing()) {
        ADD_FAILURE() << "Hover: " << U8(control.Name()) << " is not showing";
        return false;
    }
    impl::Dispatch(&control, [&] { impl::MouseMovedTo(&control); });
    return true;
}

bool Unhover(TControl& control)
{
    impl::Dispatch(&control, [&] { impl::MouseLeft(&control); });
    return true;
}

bool MouseMove(TControl& control, TPoint at)
{
    if (!control.Showing()) {
        ADD_FAILURE() << "MouseMove: " << U8(control.Name()) << " is not showing";
        return false;
    }
    QWidget* w = Access::Widget(&control);
    QPointer<QWidget> guard(w);
    // The hover change comes before the move event and may run handlers, so the widget is checked
    // again before the event goes out.
    impl::Dispatch(&control, [&] { impl::MouseMovedTo(&control); });
    if (guard)
        SendMouse(w, QEvent::MouseMove, QPoint(at.X, at.Y), Qt::NoButton, Qt::NoButton);
    return true;
}

namespace {

// The widget an input method would talk to, or nullptr (and a failure).
QWidget* InputMethodTarget(TWinControl& control, const char* action)
{
    if (!Focus(control))
        return nullptr;
    Access::SyncNow(&control);
    QWidget* w = Access::FocusWidget(&control);
    // With the attribute off, Qt does not offer the widget to an input method, so sending the
    // event anyway would test input a user cannot give.
    if (!w || !w->testAttribute(Qt::WA_InputMethodEnabled)) {
        ADD_FAILURE() << action << ": the input method is off in " << U8(control.Name());
        return nullptr;
    }
    return w;
}

void SendPreedit(QWidget* w, UnicodeStringView preedit)
{
    // The text goes in as preedit only, with no commit string, so it is shown as a composition and
    // not yet entered.
    QInputMethodEvent e(impl::ToQ(preedit), {});
    QCoreApplication::sendEvent(w, &e);
}

void SendCommit(QWidget* w, UnicodeStringView text)
{
    QInputMethodEvent e;
    // This event's own preedit is empty, so the commit also ends a composition in progress.
    e.setCommitString(impl::ToQ(text));
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

bool Compose(TWinControl& control, UnicodeStringView preedit)
{
    QWidget* w = InputMethodTarget(control, "Compose");
    if (!w)
        return false;
    SendPreedit(w, preedit);
    return true;
}

bool Commit(TWinControl& control, UnicodeStringView text)
{
    QWidget* w = InputMethodTarget(control, "Commit");
    if (!w)
        return false;
    SendCommit(w, text);
    return true;
}

bool ImeConvert(TWinControl& control, UnicodeStringView reading, UnicodeStringView result)
{
    QWidget* w = InputMethodTarget(control, "ImeConvert");
    if (!w)
        return false;
    // Each event may run handlers that destroy the widget. The remaining steps are then skipped
    // and the result is still true.
    QPointer<QWidget> guard(w);
    // The composition grows key by key, as the kana are typed.
    for (size_t n = 1; n <= reading.size() && guard; ++n)
        SendPreedit(w, reading.substr(0, n));
    // The converted text is shown as a composition before it is committed. A reading of three
    // characters thus gives three growing preedits, one with the result, then the commit.
    if (guard)
        SendPreedit(w, result);
    if (guard)
        SendCommit(w, result);
    return true;
}

// Points are in the control's own coordinates. An empty list returns false without a failure; a
// single point gives a press and release with no move between.
bool Stroke(TControl& control, const std::vector<TPoint>& points)
{
    if (!Reachable(control, "Stroke") || points.empty())
        return false;
    QWidget* w = Access::Widget(&control);
    QPointer<QWidget> guard(w);
    auto at = [](TPoint p) { return QPoint(p.X, p.Y); };
    SendMouse(w, QEvent::MouseButtonPress, at(points.front()), Qt::LeftButton, Qt::LeftButton);
    for (size_t i = 1; i < points.size() && guard; ++i)
        SendMouse(w, QEvent::MouseMove, at(points[i]), Qt::NoButton, Qt::LeftButton);
    if (guard)
        SendMouse(w, QEvent::MouseButtonRelease, at(points.back()), Qt::LeftButton, Qt::NoButton);
    return true;
}

bool Drag(TControl& control, TPoint from, const std::vector<TPoint>& path)
{
    if (!Reachable(control, "Drag"))
        return false;
    QWidget* w = Access::Widget(&control);
    QPointer<QWidget> guard(w);
    // The path is fixed to the screen at the start, because dragging may move the control itself.
    const QPoint start = w->mapToGlobal(QPoint(from.X, from.Y));
    // Turns a path point into the widget's coordinates at that moment. From (5,5) to (15,5), a
    // widget that has meanwhile moved 10 to the right gets (5,5) again. It uses w, so it may be
    // called only while the guard holds.
    auto local = [&](TPoint p) { return w->mapFromGlobal(start + QPoint(p.X - from.X, p.Y - from.Y)); };
    SendMouse(w, QEvent::MouseButtonPress, QPoint(from.X, from.Y), Qt::LeftButton, Qt::LeftButton);
    for (const TPoint& p : path) {
        if (!guard)
            return true;
        SendMouse(w, QEvent::MouseMove, local(p), Qt::NoButton, Qt::LeftButton);
    }
    // An empty path releases where the press was.
    if (guard)
        SendMouse(w, QEvent::MouseButtonRelease, local(path.empty() ? from : path.back()), Qt::LeftButton,
                  Qt::NoButton);
    return true;
}

bool Resize(TForm& form, int clientWidth, int clientHeight)
{
    if (!form.Visible()) {
        ADD_FAILURE() << "Resize: form " << U8(form.Name()) << " is not shown";
        return false;
    }
    if (form.BorderStyle() != bsSizeable && form.BorderStyle() != bsSizeToolWin) {
        ADD_FAILURE() << "Resize: form " << U8(form.Name()) << " has no sizeable frame";
        return false;
    }
    impl::Dispatch(&form, [&] {
        // Negative sizes are raised to 0. If the form has a resize kit, the resize is also ended
        // in the same dispatch, so nothing is left for EndResize.
        Access::ClientResizedByUser(&form, std::max(0, clientWidth), std::max(0, clientHeight));
        if (TResizeKit* kit = Access::ResizeKitOf(&form))
            Access::EndResize(kit);
    });
    return true;
}

bool EndResize(TForm& form)
{
    TResizeKit* kit = Access::ResizeKitOf(&form);
    if (!kit) {
        ADD_FAILURE() << "EndResize: form " << U8(form.Name()) << " has no resize kit";
        return false;
    }
    // Calling this with no resize waiting is treated as a mistake in the test.
    if (!Access::ResizePending(kit)) {
        ADD_FAILURE() << "EndResize: no resize of " << U8(form.Name()) << " is pending";
        return false;
    }
    impl::Dispatch(kit, [&] { Access::EndResize(kit); });
    return true;
}

UnicodeString StatusText(TStatusBar& bar, int panel)
{
    return bar.ShownText(panel);
}

TColor CellColor(TStringGrid& grid, int col, int row)
{
    TRect r = grid.CellRect(col, row);
    // The sample lies one pixel in from the left and two above Bottom, so a cell of two pixels or
    // less has no room for it.
    if (r.Width() <= 2 || r.Height() <= 2) {
        ADD_FAILURE() << "CellColor: cell " << col << "," << row << " of " << U8(grid.Name()) << " is not in sight";
        return clNone;
    }
    QWidget* viewport = static_cast<QAbstractScrollArea*>(Access::Widget(&grid))->viewport();
    QImage image = viewport->grab().toImage();
    // Samples near the lower left corner rather than the middle, where text is likelier: a cell
    // with Left 10 and Bottom 40 is read at (11, 38).
    return impl::FromQColor(image.pixelColor(r.Left + 1, r.Bottom - 2));
}

} // namespace vcl::testing
