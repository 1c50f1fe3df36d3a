/*
 * Shows a list of books in a grid, sorts it by clickable header labels and opens the clicked book
 * in the detail dialog. A caller sets listKind, puts book lines into LBkari, has them sorted into
 * LBsort and then fills the grid. The sort result belongs to the lines it was built from, so new
 * lines need a new sort before the next fill. m_rowEntries links each filled row back to its
 * sorted entry, which is what a click uses.
 */
#include "ItiranDialog.h"

#include <algorithm>

#include "SyousaiDialog.h"
#include "common/forms/HitListGrid.h"
#include "common/forms/PageBuild.h"
#include "search/PublishedSearch.h"
#include "vcl/Buttons.h"
#include "vcl/ResizeKit.h"
#include "vcl/StdCtrls.h"

// Points to the dialog constructed last. The destructor clears it only if it still names the
// dialog being destroyed, so a newer one is not lost.
TItiranDialog* ItiranDialog = nullptr;

using sx::forms::MakeButton;
using sx::forms::MakeControl;
using sx::forms::MakeLabel;
namespace search = sx::search;

namespace {

constexpr int kColumns = 12;
constexpr int kGridLeft = 16, kGridTop = 104;
const sx::forms::GridDesign& Design()
{
    // Unscaled sizes, used both to build the grid and to rescale it. The first six columns add up
    // to 819 and fit the width of 845; the seventh starts inside and runs past the right edge.
    static const sx::forms::GridDesign design{845, 439, 28, {44, 105, 276, 229, 68, 97, 62, 72, 32, 72, 32, 32}};
    return design;
}
// Sort kind for each header label, by its index in sortLabels.
constexpr int kSortKinds[5] = {0, 1, 2, 3, 4};

} // namespace

TItiranDialog::TItiranDialog(vcl::TComponent* owner) : vcl::TForm(owner, u"ItiranDialog")
{
    SetCaption(u"インフォメーション・検索一覧");
    SetPosition(vcl::poScreenCenter);
    SetClientSize(940, 610);

    vcl::TLabel* heading = MakeLabel(this, u"Lheading", u"資料一覧", 16, 8, 300, 32);
    heading->Font().SetHeight(-24);
    MakeLabel(this, u"Lkey", u"検索キー：", 16, 48, 100, 24);
    Lkeyword = MakeLabel(this, u"Lkeyword", u"", 116, 48, 420, 24);
    Lhitnum = MakeLabel(this, u"Lhitnum", u"0", 560, 48, 60, 24);
    MakeLabel(this, u"Lsatu", u"冊", 624, 48, 30, 24);
    MakeLabel(this, u"Lmitukari", u"見つかりました。", 656, 48, 160, 24);

    // Header labels take the column widths, so they stand above their columns: they start at 16,
    // 60, 165, 441, 670 and 738.
    const std::vector<int>& widths = Design().columnWidths;
    int x = kGridLeft;
    MakeLabel(this, u"Lban", u"番号：", x, 80, widths[0], 20);
    x += widths[0];
    // The names skip Ls4, so the index is not the digit in the name: index 3 is Ls5.
    static const char16_t* const names[] = {u"Ls1", u"Ls2", u"Ls3", u"Ls5", u"Ls6"};
    static const char16_t* const captions[] = {u"登録番号：", u"タイトル：", u"シリーズ：", u"分類番号：", u"出版年："};
    for (int i = 0; i < 5; ++i) {
        vcl::TLabel* l = MakeLabel(this, names[i], captions[i], x, 80, widths[static_cast<std::size_t>(i) + 1], 20);
        l->SetCursor(vcl::crHandPoint);
        l->Font().SetColor(vcl::clBlue);
        l->OnClick = [this](vcl::TObject* s) { Ls1Click(s); };
        sortLabels[static_cast<std::size_t>(i)] = l;
        x += widths[static_cast<std::size_t>(i) + 1];
    }
    Ls4 = MakeLabel(this, u"Ls4", u"著者：", x, 80, 60, 20);
    Ls4->SetVisible(false);
    Ls7 = MakeLabel(this, u"Ls7", u"受入年月日：", x, 80, 80, 20);
    Ls7->SetVisible(false);

    SGitiran = MakeControl<vcl::TStringGrid>(this, u"SGitiran", kGridLeft, kGridTop, Design().width, Design().height);
    SGitiran->SetColCount(kColumns);
    SGitiran->SetRowCount(search::kGridRows);
    SGitiran->SetFixedCols(0);
    // With no fixed rows, grid row 0 is already the first book, and a grid row can index
    // m_rowEntries directly.
    SGitiran->SetFixedRows(0);
    SGitiran->SetDefaultRowHeight(Design().rowHeight);
    SGitiran->SetOptions(vcl::TGridOptions{vcl::goVertLine, vcl::goHorzLine, vcl::goRowSelect});
    for (int c = 0; c < kColumns; ++c)
        SGitiran->SetColWidths(c, widths[static_cast<std::size_t>(c)]);
    SGitiran->OnDrawCell = [this](vcl::TObject* s, int c, int r, const vcl::TRect& rect, vcl::TGridDrawState st) {
        SGitiranDrawCell(s, c, r, rect, st);
    };
    SGitiran->OnClick = [this](vcl::TObject* s) { SGitiranClick(s); };

    Bup = MakeButton(this, u"Bup", u"∧", 870, kGridTop, 48, 60);
    Bup->OnClick = [this](vcl::TObject* s) { BupClick(s); };
    Bdown = MakeButton(this, u"Bdown", u"∨", 870, kGridTop + Design().height - 60, 48, 60);
    Bdown->OnClick = [this](vcl::TObject* s) { BdownClick(s); };

    MakeLabel(this, u"Lclickhint", u"一覧のデータをクリックすると、詳細情報を表示します。", 16, 560, 500, 24);
    BBclose = MakeControl<vcl::TBitBtn>(this, u"BBclose", 800, 556, 120, 40);
    BBclose->SetKind(vcl::bkClose);
    BBclose->SetCaption(u"閉じる");

    ResizeKit1 = new vcl::TResizeKit(this, u"ResizeKit1");
    ResizeKit1->SetDesignSize(940, 610);
    ResizeKit1->OnExitResize = [this](vcl::TObject* s, double x, double y) { ResizeKit1ExitResize(s, x, y); };
    ItiranDialog = this;
}

TItiranDialog::~TItiranDialog()
{
    // The components go first, while the members their handlers reach through this still exist.
    DestroyComponents();
    if (ItiranDialog == this)
        ItiranDialog = nullptr;
}

void TItiranDialog::SGitiranDrawCell(vcl::TObject*, int col, int row, const vcl::TRect& rect, vcl::TGridDrawState)
{
    sx::forms::DrawHitListCell(*SGitiran, col, row, rect);
}

void TItiranDialog::ResizeKit1ExitResize(vcl::TObject*, double x, double y)
{
    sx::forms::ScaleGridToDesign(*SGitiran, Design(), x, y);
}

void TItiranDialog::ClearGrid()
{
    for (int r = 0; r < search::kGridRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (!SGitiran->Cells(c, r).empty())
                SGitiran->SetCells(c, r, u"");
    // Without entries a click on any row does nothing.
    m_rowEntries.clear();
}

// Changes LBsort only; the grid shows the new order after the next FillGrid().
void TItiranDialog::BuildSortedList(int sortKind)
{
    LBsort = search::BuildSortedList(LBkari, sortKind, listKind);
}

// Writes just the rows it gets and leaves the cells below them alone, so a different list needs
// ClearGrid() first.
int TItiranDialog::FillGrid(bool ascendingOrder)
{
    const std::vector<search::GridRow> rows = search::GridRows(LBkari, LBsort, listKind, ascendingOrder);
    m_rowEntries.clear();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].cells.size(); ++c)
            SGitiran->SetCells(static_cast<int>(c), static_cast<int>(r), rows[r].cells[c]);
        m_rowEntries.push_back(rows[r].entry);
    }
    return static_cast<int>(rows.size());
}

// Replaces the list completely, sorted by kind 0 and ascending. The caller must have set listKind,
// since sorting and filling both read it.
int TItiranDialog::FillNewBookList(int bookClass, const std::vector<UnicodeString>& books)
{
    LBkari = search::MakeListLines(books);
    LBkariTag = bookClass;
    ClearGrid();
    BuildSortedList(0);
    return FillGrid(true);
}

void TItiranDialog::SGitiranClick(vcl::TObject*)
{
    const int row = SGitiran->Row();
    if (row < 0 || SGitiran->Cells(0, row).empty() || row >= static_cast<int>(m_rowEntries.size()) || !SyousaiDialog)
        return;
    // The entry the row shows, also where lines without their fields were left out.
    if (SyousaiDialog->ShowBookDetail(LBkari, LBsort, m_rowEntries[static_cast<std::size_t>(row)]) != 0)
        return;
    SyousaiDialog->Lkeyword->SetCaption(Lkeyword->Caption());
    SyousaiDialog->ShowModal();
}

// Each label keeps its own direction: the first click sorts ascending, the second descending. A
// click on another label does not reset it.
void TItiranDialog::Ls1Click(vcl::TObject* sender)
{
    for (std::size_t i = 0; i < sortLabels.size(); ++i) {
        if (sender != sortLabels[i])
            continue;
        m_toggles[i] = m_toggles[i] == 0 ? 1 : 0;
        BuildSortedList(kSortKinds[i]);
        ascending = m_toggles[i] == 1;
        FillGrid(ascending);
        return;
    }
}

void TItiranDialog::BupClick(vcl::TObject*)
{
    // Fifteen rows of 28 make 420 of the 439 available, so a step moves by one screenful. From top
    // row 7 it stops at 0.
    SGitiran->SetTopRow(std::max(0, SGitiran->TopRow() - 15));
}

void TItiranDialog::BdownClick(vcl::TObject*)
{
    SGitiran->SetTopRow(std::min(search::kGridMaxFilled - 1, SGitiran->TopRow() + 15));
}
