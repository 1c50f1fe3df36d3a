/*
 * Builds the controls shared by the class-list dialogs and handles loading a file, picking its
 * line range and scaling the mapping grid. ChooseClassList fills the lines, ShowLines lists them
 * in the same order, and PickRangeLine uses the list position as index into them. The list's tag
 * remembers whether the next click sets the start or the end, and Bcan's tag holds the grid column
 * of the mapping to take back. A dialog has to create its grid and buttons before it calls
 * WireSharedHandlers and RememberColWidths.
 */
#include "ClassListDialogCommon.h"

#include <cmath>

#include "common/LockFiles.h"
#include "common/forms/PageBuild.h"
#include "platform/Paths.h"
#include "users/RegisterStartUp.h"
#include "vcl/Vcl.h"

namespace kuser {

void SetUpFrame(vcl::TForm& form, UnicodeStringView caption)
{
    form.SetCaption(caption);
    form.SetClientSize(840, 600);
    form.SetPosition(vcl::poScreenCenter);
    form.Font().SetName(u"ＭＳ Ｐゴシック");
    form.Font().SetSize(10);
}

// Hands the open dialog back through `dialog`; the button's click is left for the caller to wire.
vcl::TButton* MakeFileButton(vcl::TWinControl* parent, vcl::TOpenDialog*& dialog)
{
    vcl::TButton* button = sx::forms::MakeButton(parent, u"Bfile", u"ファイルを選択", 16, 52, 140, 30);
    dialog = new vcl::TOpenDialog(parent, u"ODfile");
    dialog->SetFilter(u"CSVファイル|*.csv|テキストファイル|*.txt|すべてのファイル|*.*");
    return button;
}

int NumberOf(UnicodeStringView text)
{
    return plat::StrToIntDef(plat::Trim(text), 0);
}

vcl::TStringGrid* MakeMappingGrid(vcl::TWinControl* parent, int fieldColWidth)
{
    auto* grid = new vcl::TStringGrid(parent, u"SGtaiou");
    // The width 814, the height 79 and the row height 18 are repeated in ResizeKit1ExitResize as
    // the base of its scaling; change them in both places.
    grid->SetBounds(16, 352, 814, 79);
    grid->SetColCount(kMapCols);
    grid->SetRowCount(3);
    grid->SetFixedRows(0);
    grid->SetFixedCols(1);
    grid->SetDefaultRowHeight(18);
    grid->SetColWidths(0, 100);
    for (int c = 1; c < kMapCols; ++c)
        grid->SetColWidths(c, fieldColWidth);
    return grid;
}

void FillMappingTitles(vcl::TStringGrid& grid, std::span<const char16_t* const> items)
{
    grid.SetCells(0, 0, u"登録項目");
    grid.SetCells(0, 1, u"対応番号");
    grid.SetCells(0, 2, u"読込んだデータ");
    // Item k goes to column k + 1, because column 0 holds the row titles.
    for (std::size_t k = 0; k < items.size(); ++k)
        grid.SetCells(static_cast<int>(k) + 1, 0, items[k]);
}

bool ChooseClassList(vcl::TOpenDialog& dialog, std::vector<UnicodeString>& lines)
{
    if (!dialog.Execute())
        return false;
    // Reads into a local list first, so a cancelled or failed choice leaves the caller's lines as
    // they were.
    std::vector<UnicodeString> read;
    const int err = sx::users::LoadImportFile(dialog.FileName(), read);
    // The open dialog may leave the current folder elsewhere; the register works from its start folder.
    const UnicodeString& start = sx::users::RegisterEnv().startFolder;
    // Done before the error check, so that the folder is put back after a failed read as well.
    if (!start.empty())
        plat::SetCurrentDir(start);
    if (err != 0) {
        sx::ShowFileError(dialog.FileName(), err, false);
        return false;
    }
    lines = std::move(read);
    return true;
}

void ShowLines(vcl::TListBox& list, const std::vector<UnicodeString>& lines)
{
    // Clearing first keeps list positions equal to line indexes, which PickRangeLine depends on.
    list.Items().Clear();
    for (const UnicodeString& line : lines)
        list.Items().Add(line);
}

int PickRangeLine(vcl::TListBox& list, const std::vector<UnicodeString>& lines, vcl::TStringGrid& grid,
                  vcl::TEdit& start, vcl::TEdit& end)
{
    const int position = list.ItemIndex();
    if (position < 0 || position >= static_cast<int>(lines.size()))
        return kPickedNone;
    const std::vector<UnicodeString> fields = sx::users::ImportFields(lines[static_cast<std::size_t>(position)]);
    // Column c takes field c - 1. Columns past the last field are blanked, or they would still
    // show the line clicked before.
    for (int c = 1; c < kMapCols; ++c)
        grid.SetCells(c, 2,
                      static_cast<std::size_t>(c) <= fields.size() ? fields[static_cast<std::size_t>(c - 1)]
                                                                   : UnicodeString());
    // Clicks alternate between start and end. Positions count from 0: with 50 lines, a first click
    // on the third line sets the start to 2 and an empty end to 49. An end already entered is
    // kept.
    if (list.Tag() == 0) {
        start.SetText(plat::IntToStr(position));
        if (end.Text().empty())
            end.SetText(plat::IntToStr(static_cast<long long>(lines.size()) - 1));
        list.SetTag(1);
        return position;
    }
    // The end is taken as clicked, without comparing it with the start.
    end.SetText(plat::IntToStr(position));
    list.SetTag(0);
    return kPickedEnd;
}

} // namespace kuser

void TClassListDialog::MakeRangeControls()
{
    using sx::forms::MakeButton;
    using sx::forms::MakeEdit;
    using sx::forms::MakeLabel;
    MakeLabel(this, u"Lstartnum", u"開始：", 630, 96);
    Estartnum = MakeEdit(this, u"Estartnum", 680, 92, 60);
    Bst = MakeButton(this, u"Bst", u"再設定", 748, 92, 72, 24);
    MakeLabel(this, u"Lendnum", u"終了：", 630, 128);
    Eendnum = MakeEdit(this, u"Eendnum", 680, 124, 60);
    Bed = MakeButton(this, u"Bed", u"再設定", 748, 124, 72, 24);
}

void TClassListDialog::MakeCloseButton(int left)
{
    BBclose = new vcl::TBitBtn(this, u"BBclose");
    BBclose->SetCaption(u"閉じる");
    BBclose->SetBounds(left, 548, 120, 36);
    // The modal result closes the dialog, so the button needs no click handler.
    BBclose->SetModalResult(vcl::mrClose);
}

void TClassListDialog::WireSharedHandlers()
{
    // Bcan and Bclearset must exist by now, as their handlers are set through the pointers.
    Bcan->OnClick = [this](vcl::TObject* s) { BcanClick(s); };
    Bclearset->OnClick = [this](vcl::TObject* s) { BclearsetClick(s); };
    ResizeKit1 = new vcl::TResizeKit(this, u"ResizeKit1");
    ResizeKit1->OnExitResize = [this](vcl::TObject* s, double x, double y) { ResizeKit1ExitResize(s, x, y); };
    OnCloseQuery = [this](vcl::TObject* s, bool& c) { FormCloseQuery(s, c); };
}

void TClassListDialog::FormCloseQuery(vcl::TObject*, bool& canClose)
{
    // Closing is not refused here; the query serves to tell m_placement while the form still
    // exists.
    canClose = true;
    m_placement.Closing(*this);
}

void TClassListDialog::BcanClick(vcl::TObject*)
{
    // Tag 0 means there is nothing to take back, and column 0 holds the titles. Resetting the tag
    // makes a second click harmless until another mapping is set.
    if (Bcan->Tag() > 0)
        SGtaiou->SetCells(Bcan->Tag(), 1, u"");
    Bcan->SetTag(0);
    m_mapping.selectedCell = 0;
}

void TClassListDialog::BclearsetClick(vcl::TObject*)
{
    // Starts at column 1 to keep the row title.
    for (int c = 1; c < kuser::kMapCols; ++c)
        SGtaiou->SetCells(c, 1, u"");
}

void TClassListDialog::RememberColWidths()
{
    // Widths are appended, so call this once and before the first scaling; otherwise the list
    // would grow too long or hold scaled widths.
    for (int c = 0; c < kuser::kMapCols; ++c)
        m_designWidths.push_back(SGtaiou->ColWidths(c));
}

void TClassListDialog::ResizeKit1ExitResize(vcl::TObject*, double x, double y)
{
    // Rounds halves up: at a factor of 1.25 the width 814 gives 1017.5 and becomes 1018.
    auto round = [](double v) { return static_cast<int>(std::floor(v + 0.5)); };
    SGtaiou->SetWidth(round(814 * x));
    SGtaiou->SetHeight(round(79 * y));
    // Scales the recorded design widths instead of the current ones, so rounding does not add up
    // over repeated resizes. Until RememberColWidths has run, the list is empty and the columns
    // stay as they are.
    for (std::size_t c = 0; c < m_designWidths.size(); ++c)
        SGtaiou->SetColWidths(static_cast<int>(c), round(m_designWidths[c] * x));
    SGtaiou->SetDefaultRowHeight(round(18 * y));
}
