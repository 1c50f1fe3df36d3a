/*
 * Shows a list of books in a grid that can be sorted by its headings, scrolled by labels or
 * gestures, and clicked to open one book in SyousaiDialog. FillRows takes the list in, and PutRows
 * writes it to the grid and to a hidden list box; a sort reorders the dialog's own rows and calls
 * PutRows again. The hit count kept in a label's Tag serves the jump to the end. Activation places
 * the window, and closing may store its placement and restarts the main form's idle handling.
 */
#include "ItiranDialog.h"

#include <algorithm>

#include "FormKit.h"
#include "MainForm.h"
#include "SyousaiDialog.h"
#include "common/forms/HitListGrid.h"
#include "common/forms/MainFormMenus.h"
#include "vcl/ResizeKit.h"

TItiranDialog* ItiranDialog = nullptr;

using namespace kiosk_forms;

namespace {

// The grid's fixed row count. PutRows stops here, so hits past 5010 are counted in Lhitnum but not
// shown.
constexpr int kGridRows = 5010;
constexpr int kDesignColumnWidths[sx::kiosk::kHitGridColumns] = {32, 79, 227, 173, 114, 57, 62, 72, 32, 32, 32, 32};
constexpr int kGridLeft = 16, kGridTop = 104, kGridWidth = 845, kGridHeight = 441, kRowHeight = 20;

} // namespace

TItiranDialog::TItiranDialog(vcl::TComponent* owner) : vcl::TForm(owner, u"ItiranDialog")
{
    SetCaption(u"インフォメーション・検索一覧");
    SetFormStyle(vcl::fsStayOnTop);
    SetPosition(vcl::poScreenCenter);
    SetClientSize(1002, 583);
    SetShowHint(true);
    SetGestures(true);

    Ltitle = MakeLabel(this, u"Ltitle", u"資料一覧", 16, 8, 300, 32);
    Ltitle->Font().SetHeight(-24);
    Ltitle->Font().SetStyle(vcl::TFontStyles{vcl::fsBold});
    Lkey = MakeLabel(this, u"Lkey", u"検索キー：", 16, 48, 110, 24);
    Lkeyword = MakeLabel(this, u"Lkeyword", u"", 130, 48, 420, 24);
    Lhitnum = MakeLabel(this, u"Lhitnum", u"0", 560, 48, 70, 24);
    Lhitnum->SetAlignment(vcl::taRightJustify);
    Lsatu = MakeLabel(this, u"Lsatu", u"冊", 636, 48, 40, 24);
    Lmitukari = MakeLabel(this, u"Lmitukari", u"見つかりました。", 680, 48, 180, 24);
    for (vcl::TLabel* l : {Lkey, Lkeyword, Lhitnum, Lsatu, Lmitukari})
        l->Font().SetHeight(-16);

    // The headings stand over their columns.
    static const char16_t* const names[] = {u"Ls1", u"Ls2", u"Ls3", u"Ls4", u"Ls5", u"Ls6", u"Ls7"};
    static const char16_t* const captions[] = {u"登録番号：", u"タイトル：", u"シリーズ：",  u"著者：",
                                               u"分類番号：", u"出版年：",   u"受入年月日："};
    static const char16_t* const hints[] = {
        u"とうろくばんごう|登録番号でソートします。（昇順・降順）",
        u"本のなまえ|書名でソートします。（昇順・降順）",
        u"シリーズでソートします。（昇順・降順）",
        u"ちょしゃ、本をかいた人|著者でソートします。（昇順・降順）",
        u"ぶんるいばんごう|分類番号でソートします。（昇順・降順）",
        u"しゅっぱんねん|出版年でソートします。（昇順・降順）",
        u"うけいれねんがっぴ、この本をかった日|受入年月日でソートします。（昇順・降順）",
    };
    // x runs along the design column widths so that each heading starts where its column does:
    // Lban at 16, Ls1 at 16 + 32 = 48, Ls2 at 48 + 79 = 127. The eight headings cover columns 0 to
    // 7; the last four columns have none.
    int x = kGridLeft;
    Lban = MakeLabel(this, u"Lban", u"番号：", x, 80, kDesignColumnWidths[0], 20);
    x += kDesignColumnWidths[0];
    for (int i = 0; i < 7; ++i) {
        vcl::TLabel* heading = MakeLabel(this, names[i], captions[i], x, 80, kDesignColumnWidths[i + 1], 20);
        heading->SetHint(hints[i]);
        heading->SetShowHint(true);
        heading->SetCursor(vcl::crHandPoint);
        heading->Font().SetColor(vcl::clBlue);
        heading->OnClick = [this](vcl::TObject* s) { Ls1Click(s); };
        // The order of this vector matters: Ls1Click derives the sort column from a heading's
        // position in it.
        sortHeadings.push_back(heading);
        x += kDesignColumnWidths[i + 1];
    }

    SGitiran = Make<vcl::TStringGrid>(this, u"SGitiran", kGridLeft, kGridTop, kGridWidth, kGridHeight);
    SGitiran->SetColCount(sx::kiosk::kHitGridColumns);
    SGitiran->SetRowCount(kGridRows);
    // No fixed columns or rows, because the headings are separate labels and row 0 already holds
    // the first hit.
    SGitiran->SetFixedCols(0);
    SGitiran->SetFixedRows(0);
    SGitiran->SetDefaultRowHeight(kRowHeight);
    SGitiran->SetOptions(vcl::TGridOptions{vcl::goVertLine, vcl::goHorzLine, vcl::goRowSelect});
    for (int c = 0; c < sx::kiosk::kHitGridColumns; ++c)
        SGitiran->SetColWidths(c, kDesignColumnWidths[c]);
    SGitiran->OnDrawCell = [this](vcl::TObject* s, int c, int r, const vcl::TRect& rect, vcl::TGridDrawState st) {
        SGitiranDrawCell(s, c, r, rect, st);
    };
    SGitiran->OnClick = [this](vcl::TObject* s) { SGitiranClick(s); };
    SGitiran->SetGestures(true);

    const auto pager = [this](const char16_t* name, const char16_t* caption, int top) {
        vcl::TLabel* l = MakeLabel(this, name, caption, 870, top, 32, 28);
        l->Font().SetHeight(-22);
        l->SetCursor(vcl::crHandPoint);
        return l;
    };
    Ltop = pager(u"Ltop", u"〓", kGridTop);
    Lup = pager(u"Lup", u"▲", kGridTop + 32);
    Ldown = pager(u"Ldown", u"▼", kGridTop + kGridHeight - 60);
    Lbtm = pager(u"Lbtm", u"〓", kGridTop + kGridHeight - 28);
    Ltop->OnClick = [this](vcl::TObject* s) { LtopClick(s); };
    Lup->OnClick = [this](vcl::TObject* s) { LupClick(s); };
    Ldown->OnClick = [this](vcl::TObject* s) { LdownClick(s); };
    Lbtm->OnClick = [this](vcl::TObject* s) { LbtmClick(s); };

    static const char16_t* const touchHint =
        u"Windows Touch&Gesture のスペースです。Gesture= ↓↑　動作＝グリッドの垂直スクロール";
    Image1 = Make<vcl::TImage>(this, u"Image1", 910, kGridTop, 80, 200);
    Image2 = Make<vcl::TImage>(this, u"Image2", 910, kGridTop + 220, 80, 200);
    for (vcl::TImage* image : {Image1, Image2}) {
        image->SetHint(touchHint);
        // Hidden until FormActivate finds the touchAreas setting on.
        image->SetVisible(false);
    }

    BBclose = Make<vcl::TBitBtn>(this, u"BBclose", 870, 540, 120, 36);
    BBclose->SetKind(vcl::bkClose);
    BBclose->SetCaption(u"閉じる");

    LBkari = Make<vcl::TListBox>(this, u"LBkari", 0, 0, 10, 10);
    LBkari->SetVisible(false);

    ResizeKit1 = new vcl::TResizeKit(this, u"ResizeKit1");
    // The same 1002 by 583 as the client size above, for which all the bounds in this constructor
    // are written; change them together.
    ResizeKit1->SetDesignSize(1002, 583);
    ResizeKit1->OnExitResize = [this](vcl::TObject* s, double x, double y) { ResizeKit1ExitResize(s, x, y); };

    sx::forms::BindFormEvents(this);
    OnGesture = [this](vcl::TObject* s, const vcl::TGestureEventInfo& info, bool& handled) {
        FormGesture(s, info, handled);
    };
    ItiranDialog = this;
}

TItiranDialog::~TItiranDialog()
{
    // The controls' handlers capture this, so the controls are destroyed while the dialog's own
    // members still exist.
    DestroyComponents();
    // The global is cleared only if it still points here, so a newer instance stays reachable.
    if (ItiranDialog == this)
        ItiranDialog = nullptr;
}

void TItiranDialog::FormCreate(vcl::TObject*)
{
    // ZoomForm gets this size with each semicircle gesture; until this has run, both values are 0.
    m_minWidth = Width();
    m_minHeight = Height();
}

void TItiranDialog::FormActivate(vcl::TObject*)
{
    if (MainForm && MainForm->Settings().touchAreas) {
        Image1->SetVisible(true);
        Image2->SetVisible(true);
    }
    SetFocus();
    // The first activation is told apart by m_activated, which is therefore set only after this
    // call.
    PlaceKioskWindow(*this, sx::kiosk::kListWindow, !m_activated, m_own, sx::kiosk::PositionRule::NotZero);
    m_activated = true;
}

void TItiranDialog::FormCloseQuery(vcl::TObject*, bool& canClose)
{
    canClose = true;
    const sx::kiosk::WindowStates& states = sx::kiosk::KioskWindowStates();
    // The placement is stored only when restoring is on and remember is exactly 1; closing itself
    // is never refused.
    if (states.restore && states.remember == 1)
        sx::kiosk::WritePlacement(sx::kiosk::kListWindow, PlacementOf(*this));
    if (MainForm)
        MainForm->RestartIdleAfterDialog();
}

void TItiranDialog::FillRows(UnicodeStringView keyword, const sx::kiosk::HitListFill& fill)
{
    Lkeyword->SetCaption(keyword);
    // PutRows reads m_rows, so the new rows must be in place first. They are a copy, which later
    // sorts can reorder without touching the caller's list.
    m_rows = fill.rows;
    PutRows();
    SGitiran->SetTopRow(0);
    Lhitnum->SetCaption(plat::IntToStr(static_cast<long long>(m_rows.size())));
    // LbtmClick calculates with this number, so it must be set along with the caption.
    Lhitnum->SetTag(static_cast<int>(m_rows.size()));
}

void TItiranDialog::PutRows()
{
    // Every row an earlier, longer list filled is emptied too, so none of
    // it stays visible or clickable.
    const int clear = std::max(m_filledRows, static_cast<int>(m_rows.size()));
    for (int r = 0; r < clear && r < kGridRows; ++r)
        for (int c = 0; c < sx::kiosk::kHitGridColumns; ++c)
            SGitiran->SetCells(c, r, u"");
    // The lines are rebuilt with the grid, so after a sort LBkari still has the same order as the
    // rows on screen.
    plat::TStringList lines;
    for (std::size_t r = 0; r < m_rows.size() && r < kGridRows; ++r) {
        for (int c = 0; c < sx::kiosk::kHitGridColumns; ++c)
            SGitiran->SetCells(c, static_cast<int>(r), m_rows[r][static_cast<std::size_t>(c)]);
        lines.Add(sx::kiosk::HitLine(m_rows[r]));
    }
    LBkari->Items().Assign(lines);
    m_filledRows = static_cast<int>(m_rows.size());
}

void TItiranDialog::SGitiranDrawCell(vcl::TObject*, int col, int row, const vcl::TRect& rect, vcl::TGridDrawState)
{
    sx::forms::DrawHitListCell(*SGitiran, col, row, rect);
}

void TItiranDialog::SGitiranClick(vcl::TObject*)
{
    const int row = SGitiran->Row();
    // Most lists leave blank rows below the last hit; an empty first cell marks them, and a click
    // there does nothing.
    if (SGitiran->Cells(0, row).empty() || !SyousaiDialog)
        return;
    SyousaiDialog->ShowBookDetails(plat::LeadingInt(SGitiran->Cells(1, row)), Lkeyword->Caption(),
                                   TSyousaiDialog::FromHitList);
}

void TItiranDialog::Ls1Click(vcl::TObject* sender)
{
    auto* heading = dynamic_cast<vcl::TLabel*>(sender);
    const auto at = std::find(sortHeadings.begin(), sortHeadings.end(), heading);
    // A sender that is not a label becomes null, which is not in the vector either, so it also
    // ends here.
    if (at == sortHeadings.end())
        return;
    // Each heading keeps its own direction in its Tag, so clicks on one alternate between 1 and 0.
    // Column 0 is the number column, hence the + 1 below: Ls1 at position 0 sorts column 1.
    heading->SetTag(heading->Tag() == 0 ? 1 : 0);
    sx::kiosk::SortHitRows(m_rows, static_cast<int>(at - sortHeadings.begin()) + 1, heading->Tag() == 1);
    PutRows();
}

void TItiranDialog::LtopClick(vcl::TObject*)
{
    SGitiran->SetTopRow(0);
}

void TItiranDialog::LupClick(vcl::TObject*)
{
    SGitiran->SetTopRow(std::max(0, SGitiran->TopRow() - 20));
}

void TItiranDialog::LdownClick(vcl::TObject*)
{
    SGitiran->SetTopRow(SGitiran->TopRow() + 20);
}

void TItiranDialog::LbtmClick(vcl::TObject*)
{
    // Goes back 18 rows from the count so that the last hits fill most of the grid: 100 hits give
    // top row 82, while 10 hits would give -8 and are held at 0.
    SGitiran->SetTopRow(std::max(0, Lhitnum->Tag() - 18));
}

void TItiranDialog::FormGesture(vcl::TObject*, const vcl::TGestureEventInfo& info, bool& handled)
{
    // Taken as handled unless the default case below withdraws it for a gesture the dialog doesn't
    // use.
    handled = true;
    switch (info.GestureID) {
    case vcl::sgiCheck:
    case vcl::sgiChevronDown: Close(); break;
    case vcl::sgiLeft: SGitiran->SetLeftCol(std::max(0, SGitiran->LeftCol() - 5)); break;
    // Steps of 5 stop at column 6, so from 0 two gestures give 5 and then 6, with columns 6 to 11
    // from the left edge on.
    case vcl::sgiRight: SGitiran->SetLeftCol(std::min(6, SGitiran->LeftCol() + 5)); break;
    case vcl::sgiDown: SGitiran->SetTopRow(std::min(989, SGitiran->TopRow() + 20)); break;
    case vcl::sgiUp: SGitiran->SetTopRow(std::max(0, SGitiran->TopRow() - 20)); break;
    case vcl::sgiSemiCircleRight: ZoomForm(*this, true, m_minWidth, m_minHeight); break;
    case vcl::sgiSemiCircleLeft: ZoomForm(*this, false, m_minWidth, m_minHeight); break;
    default: handled = false; break;
    }
}

void TItiranDialog::ResizeKit1ExitResize(vcl::TObject*, double x, double y)
{
    // The design sizes are passed each time rather than the grid's current ones, so repeated
    // resizes don't start from values already scaled.
    static const sx::forms::GridDesign design{kGridWidth, kGridHeight, kRowHeight,
                                              {std::begin(kDesignColumnWidths), std::end(kDesignColumnWidths)}};
    sx::forms::ScaleGridToDesign(*SGitiran, design, x, y);
}
