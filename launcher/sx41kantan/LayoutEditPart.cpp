/*
 * Runs the edit mode in which the user rearranges the launcher's buttons, with controls built
 * inside the form's Pwarituke panel. While EditMode() is true the form forwards its buttons'
 * events here: a click selects a button, and the menu list or the size list then acts on that
 * selection. Edits go to the form's m_assignment and m_positions, mostly with an immediate change
 * on screen, and set m_modified until BsavewariClick saves them. The reset and the presets do not
 * go through this working data and ask for a restart instead.
 */
#include "LayoutEditPart.h"

#include "MainForm.h"
#include "common/UiHooks.h"
#include "common/forms/PageBuild.h"
#include "launcher/LayoutEdit.h"
#include "platform/FileIO.h"
#include "platform/MessageFlags.h"

namespace {

using sx::forms::MakeLabel;
using sx::forms::MakeList;
using sx::forms::MakePanel;
namespace sl = sx::launcher;

// Pwarihensyu starts at top 192, so at this height the panel ends exactly where the edit controls
// begin.
constexpr int kPanelHeight = 192;
// Pwarihensyu ends at 192 + 352 = 544, so this height shows it whole.
constexpr int kEditHeight = 546; // ends above the footer labels
// The order must match the items of CBgyou, because the list's index is used directly here: index
// 1 is "3行", so 3 rows. kColumnCounts pairs with CBretu in the same way.
constexpr int kRowCounts[] = {4, 3, 2};
constexpr int kColumnCounts[] = {5, 4, 3, 2};

// Turns a row or column count into a list index. A count missing from the table gives 0, the first
// choice: with kRowCounts, 3 gives 1 and 7 gives 0.
int IndexOf(const int* counts, int n, int value)
{
    for (int i = 0; i < n; ++i)
        if (counts[i] == value)
            return i;
    return 0;
}

} // namespace

// Needs form.Pwarituke, so the form makes this part after BuildButtonArea.
TLayoutEditPart::TLayoutEditPart(TMainForm& form) : m_form(form)
{
    vcl::TPanel* panel = form.Pwarituke;
    // Both arrows sit in the same place; the open and close handlers swap their visibility so that
    // one shows at a time.
    Lwariopen = MakeLabel(panel, u"Lwariopen", u"▽", 212, 170);
    Lwariopen->SetHint(u"メニュー割付パネルを表示し、割付編集モードに移行します。");
    Lwariopen->SetShowHint(true);
    Lwariclose = MakeLabel(panel, u"Lwariclose", u"△", 212, 170);
    Lwariclose->SetHint(u"割付編集モードを終了します。");
    Lwariclose->SetShowHint(true);
    Lwariclose->SetVisible(false);

    Pwarihensyu = MakePanel(panel, u"Pwarihensyu", 4, 192, 232, 352);
    Lselected = MakeLabel(Pwarihensyu, u"Lselected", u"", 8, 4, 216, 20);
    LBmenulist = sx::forms::MakeControl<vcl::TListBox>(Pwarihensyu, u"LBmenulist", 8, 26, 216, 136);
    LBmenulist->SetHint(u"クリック選択したボタンに割り付けるメニューをクリックして下さい。");
    LBmenulist->SetShowHint(true);
    CBbairitu = MakeList(Pwarihensyu, u"CBbairitu", {u"標準サイズ", u"1.2倍", u"1.4倍", u"1.6倍", u"1.8倍", u"2倍"}, 8,
                         168, 216);
    // The two radio buttons get a parent of their own, which makes them one exclusive pair.
    Pmode = MakePanel(Pwarihensyu, u"Pmode", 8, 198, 216, 56);
    RBautosort = sx::forms::MakeControl<vcl::TRadioButton>(Pmode, u"RBautosort", 4, 4, 208, 22);
    RBautosort->SetCaption(u"よく使うメニューを優先");
    RBfreeset = sx::forms::MakeControl<vcl::TRadioButton>(Pmode, u"RBfreeset", 4, 28, 208, 22);
    RBfreeset->SetCaption(u"ボタンを自由に配置");
    CBgyou = MakeList(Pwarihensyu, u"CBgyou", {u"4行", u"3行", u"2行"}, 8, 260, 100);
    CBretu = MakeList(Pwarihensyu, u"CBretu", {u"5列", u"4列", u"3列", u"2列"}, 124, 260, 100);
    Bsavewari = sx::forms::MakeButton(Pwarihensyu, u"Bsavewari", u"変更を保存", 8, 292, 216, 28);
    Linitwarituke = MakeLabel(Pwarihensyu, u"Linitwarituke", u"割付を初期状態に戻す", 8, 330);
    Pwarihensyu->SetVisible(false);

    Lwariopen->OnClick = [this](vcl::TObject* s) { LwariopenClick(s); };
    Lwariclose->OnClick = [this](vcl::TObject* s) { LwaricloseClick(s); };
    LBmenulist->OnClick = [this](vcl::TObject* s) { LBmenulistClick(s); };
    CBbairitu->OnClick = [this](vcl::TObject* s) { CBbairituClick(s); };
    RBautosort->OnClick = [this](vcl::TObject* s) { RBautosortClick(s); };
    RBfreeset->OnClick = [this](vcl::TObject* s) { RBfreesetClick(s); };
    CBgyou->OnClick = [this](vcl::TObject* s) { CBgyouClick(s); };
    // Rows and columns share a handler, since it reads both lists together.
    CBretu->OnClick = [this](vcl::TObject* s) { CBgyouClick(s); };
    Bsavewari->OnClick = [this](vcl::TObject* s) { BsavewariClick(s); };
    Linitwarituke->OnClick = [this](vcl::TObject* s) { LinitwaritukeClick(s); };
}

// Fills the controls from the form's m_menus and m_layout, so both must be read before. The list
// keeps the order of m_menus.assignment, because LBmenulistClick uses the clicked position as an
// index into it.
void TLayoutEditPart::ShowLayout()
{
    m_form.Pwarituke->SetHeight(kPanelHeight);
    LBmenulist->Items().Clear();
    for (const UnicodeString& entry : m_form.m_menus.assignment)
        LBmenulist->Items().Add(sl::AssignmentEntryText(entry));
    // Checked from code runs OnClick, which acts only once the window was activated.
    (m_form.m_layout.usageOrder ? RBautosort : RBfreeset)->SetChecked(true);
    CBgyou->SetItemIndex(IndexOf(kRowCounts, 3, m_form.m_layout.rows));
    CBretu->SetItemIndex(IndexOf(kColumnCounts, 4, m_form.m_layout.columns));
}

void TLayoutEditPart::LwariopenClick(vcl::TObject*)
{
    m_editMode = true;
    m_form.Pwarituke->SetHeight(kEditHeight);
    Pwarihensyu->SetVisible(true);
    Lwariopen->SetVisible(false);
    Lwariclose->SetVisible(true);
}

// Ends a drag in progress but leaves m_modified and the selection as they are, so unsaved edits
// can still be saved after the mode is opened again.
void TLayoutEditPart::LwaricloseClick(vcl::TObject*)
{
    m_editMode = false;
    m_dragging = false;
    m_form.Pwarituke->SetHeight(kPanelHeight);
    Pwarihensyu->SetVisible(false);
    Lwariclose->SetVisible(false);
    Lwariopen->SetVisible(true);
}

// Index -1 means no selection and empties the label. Other indexes are shown counting from 1, so
// index 0 reads "ボタン 1".
void TLayoutEditPart::Select(int index, int menu)
{
    m_selectedIndex = index;
    m_selectedMenu = menu;
    Lselected->SetCaption(index < 0 ? UnicodeString() : u"ボタン " + plat::IntToStr(index + 1));
}

void TLayoutEditPart::BBmenuClick(vcl::TObject* sender)
{
    // The tag packs index * 100 + menu: 1207 is button index 12 with menu 7.
    const int tag = static_cast<vcl::TComponent*>(sender)->Tag();
    Select(tag / 100, tag % 100);
}

void TLayoutEditPart::BBmenuMouseDown(vcl::TObject*, vcl::TMouseButton button, vcl::TShiftState, int x, int y)
{
    if (button != vcl::mbLeft)
        return;
    m_dragging = true;
    m_grabX = x;
    m_grabY = y;
}

void TLayoutEditPart::BBmenuMouseMove(vcl::TObject* sender, vcl::TShiftState, int x, int y)
{
    if (!m_dragging)
        return;
    auto* button = static_cast<vcl::TControl*>(sender);
    // x and y are relative to the button, which itself moves, so the distance from the grab point
    // is added to its current place. Grabbed at x 10 with Left 100, a pointer at x 25 gives Left
    // 115, and the pointer is at 10 again.
    button->SetBounds(button->Left() + x - m_grabX, button->Top() + y - m_grabY, button->Width(), button->Height());
}

// Records the final place under the button's index, top before left. A press and release without
// movement is recorded too and counts as an edit.
void TLayoutEditPart::BBmenuMouseUp(vcl::TObject* sender, vcl::TMouseButton, vcl::TShiftState, int, int)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    auto* button = static_cast<vcl::TControl*>(sender);
    sl::RecordButtonMove(m_form.m_positions, button->Tag() / 100, button->Top(), button->Left());
    button->BringToFront();
    m_modified = true;
}

void TLayoutEditPart::LBmenulistClick(vcl::TObject*)
{
    if (m_selectedIndex < 0) {
        sx::ShowMessage(sl::kChooseButtonFirst);
        return;
    }
    const int item = LBmenulist->ItemIndex();
    const auto& entries = m_form.m_menus.assignment;
    // With no item chosen, or an index past the entries, an empty entry is passed on.
    const UnicodeString entry =
        item >= 0 && item < static_cast<int>(entries.size()) ? entries[static_cast<std::size_t>(item)] : UnicodeString();
    sl::ListAssignment assigned;
    // On false the method leaves before the button's look, the selection or m_modified change.
    if (!sl::AssignMenuFromList(m_form.m_assignment, m_selectedIndex, entry, m_form.m_menus.table, assigned)) {
        sx::ShowMessage(u"");
        return;
    }
    if (m_selectedIndex < static_cast<int>(m_form.m_buttons.size())) {
        vcl::TBitBtn* button = m_form.m_buttons[static_cast<std::size_t>(m_selectedIndex)];
        button->SetCaption(assigned.caption);
        // The index part of the tag must stay the same, as later clicks and drags find the button
        // by it.
        button->SetTag(m_selectedIndex * 100 + (sl::MenuTable::IsMenuNumber(assigned.menu) ? assigned.menu : 0));
        const UnicodeString picture = u"\\SX41\\Menu\\bmp\\" + assigned.picture;
        // Cleared first, so that a menu without a picture file does not keep the previous menu's
        // picture.
        button->Glyph().Clear();
        if (!assigned.picture.empty() && plat::FileExists(picture))
            button->Glyph().TryLoadFromFile(picture);
    }
    // The selection ends here, so the next assignment needs a new click on a button.
    Select(-1, 0);
    m_modified = true;
}

// Makes the selected button a square with its top left corner unchanged. The list index is
// recorded, not the side in pixels; CreateButtons turns it back into a side with ButtonSideOf. The
// selection stays, so several sizes can be tried in a row.
void TLayoutEditPart::CBbairituClick(vcl::TObject*)
{
    if (m_selectedIndex < 0) {
        sx::ShowMessage(sl::kChooseButtonFirst);
        return;
    }
    const int size = CBbairitu->ItemIndex();
    if (m_selectedIndex < static_cast<int>(m_form.m_buttons.size())) {
        vcl::TBitBtn* button = m_form.m_buttons[static_cast<std::size_t>(m_selectedIndex)];
        const int side = sl::ButtonSideOf(size);
        button->SetBounds(button->Left(), button->Top(), side, side);
    }
    sl::RecordButtonSize(m_form.m_positions, m_selectedIndex, size < 0 ? 0 : size);
    m_modified = true;
}

// Writes the mode into m_assignment for the save; m_layout and the buttons on screen stay as they
// are.
void TLayoutEditPart::RBautosortClick(vcl::TObject*)
{
    if (!m_form.m_activated)
        return;
    sl::SetLayoutMode(m_form.m_assignment, true);
    m_modified = true;
}

void TLayoutEditPart::RBfreesetClick(vcl::TObject*)
{
    if (!m_form.m_activated)
        return;
    sl::SetLayoutMode(m_form.m_assignment, false);
    m_modified = true;
}

void TLayoutEditPart::CBgyouClick(vcl::TObject*)
{
    if (!m_form.m_activated)
        return;
    // ItemIndex is -1 when nothing is chosen; the max turns that into the first table entry
    // instead of an index before the array.
    const int rows = kRowCounts[std::max(0, CBgyou->ItemIndex())];
    const int columns = kColumnCounts[std::max(0, CBretu->ItemIndex())];
    sl::SetLayoutRows(m_form.m_assignment, rows);
    sl::SetLayoutColumns(m_form.m_assignment, columns);
    m_modified = true;
    ReplaceButtons();
}

// Moves the existing buttons onto the grid of the chosen rows and columns. Their number and sizes
// do not change.
void TLayoutEditPart::ReplaceButtons()
{
    const sl::GridGeometry grid = sl::GeometryOf(kRowCounts[std::max(0, CBgyou->ItemIndex())],
                                                 kColumnCounts[std::max(0, CBretu->ItemIndex())], true);
    // Page number and strip offset go back to the start together, so that they agree on the new
    // grid.
    m_form.m_page = 1;
    m_form.Ppage->SetCaption(u"1");
    m_form.PflameIner->SetLeft(0);
    for (std::size_t i = 0; i < m_form.m_buttons.size(); ++i) {
        vcl::TBitBtn* button = m_form.m_buttons[i];
        const sl::GridPlace place = sl::ButtonPlace(grid, static_cast<int>(i));
        button->SetBounds(place.left, place.top, button->Width(), button->Height());
    }
}

void TLayoutEditPart::BsavewariClick(vcl::TObject* sender)
{
    if (m_modified) {
        const int result = sl::SaveButtonAssignment(m_form.m_assignment, m_form.m_positions);
        // A failed save keeps m_modified set, so the save can be tried again. The edit mode closes
        // in either case.
        if (result != 0) {
            sx::ShowMessage(u"メニュー割付データの更新に失敗しました！errno=" + plat::IntToStr(result));
        } else {
            m_modified = false;
            sx::ShowMessage(u"メニュー割付データを更新しました。");
        }
    }
    LwaricloseClick(sender);
}

void TLayoutEditPart::LinitwaritukeClick(vcl::TObject*)
{
    if (sx::ShowMessageBox(sl::kResetQuestion, sl::kResetCaption, plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
        return;
    // The assignment held in memory is not reloaded here, hence the message about the restart.
    sl::ResetButtonAssignment();
    sx::ShowMessage(sl::kRestartToApply);
}

void TLayoutEditPart::N16Click(vcl::TObject* sender)
{
    // A call without a sender counts as preset 0. A negative result ends the handler without the
    // restart message.
    const int preset = sender ? static_cast<vcl::TComponent*>(sender)->Tag() : 0;
    if (sl::ApplyAssignmentPreset(preset) < 0)
        return;
    sx::ShowMessage(sl::kPresetRestart);
}
