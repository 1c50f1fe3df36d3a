/*
 * Lets the user pick catalogue records by a range of numbers, mark them in a grid and reset the
 * marked ones. Enter in the two number fields stores the range in their Tags, extraction fills the
 * grid from it, and the reset works on the rows read back from the grid. The grid is therefore the
 * only store of the extracted rows, with m_selected as the running count of marked ones. The rules
 * for marking and resetting lie in the sx functions, to which the handlers pass rows before
 * writing the result back.
 */
#include "SyosiDialog.h"

#include <cmath>

#include "MainForm.h"
#include "common/forms/MainFormMenus.h"
#include "common/forms/PageBuild.h"
#include "vcl/Vcl.h"

// Set by the constructor and cleared by the destructor. The main window tests it before opening
// the dialog.
TSyosiDialog* SyosiDialog = nullptr;

using namespace sx::forms;

namespace {

// Design widths, scaled later on resize. The first seven add up to 603 and fit the grid's 683,
// while the other three reach 795 and need scrolling.
constexpr int kDesignColumns[sx::kSyosiColumns] = {15, 55, 88, 156, 94, 96, 99, 64, 64, 64};
constexpr const char16_t* kHeadings[] = {u"", u"番号", u"登録状態", u"タイトル", u"購入書店", u"受入費目", u"受入年月日"};

} // namespace

TSyosiDialog::TSyosiDialog(vcl::TComponent* owner) : vcl::TForm(owner, u"SyosiDialog")
{
    SetCaption(u"初期化・蔵書書誌データ");
    SetPosition(vcl::poScreenCenter);
    SetClientSize(720, 470);
    SetShowHint(true);

    MakeLabel(this, u"Lstcap", u"開始番号：", 16, 18);
    Estnum = MakeEdit(this, u"Estnum", 90, 14, 90);
    MakeLabel(this, u"Ledcap", u"終了番号：", 196, 18);
    Eednum = MakeEdit(this, u"Eednum", 270, 14, 90);
    Bchdata = MakeButton(this, u"Bchdata", u"データ抽出", 380, 10, 110, 30);
    Bchdata->SetEnabled(false);
    Bselagain = MakeButton(this, u"Bselagain", u"再抽出", 500, 10, 90, 30);
    Bselagain->SetHint(u"登録番号を再指定します。");
    LbkSyosi = MakeLink(this, u"LbkSyosi", u"バックアップを実行", 600, 18);
    LbkSyosi->SetHint(u"蔵書書誌データとエントリーデータを場所を指定してバックアップします。"
                      u"イメージバックアップが完了している場合は不要です。");

    SGsyosi = MakeControl<vcl::TStringGrid>(this, u"SGsyosi", 16, 50, 683, 221);
    SGsyosi->SetColCount(sx::kSyosiColumns);
    SGsyosi->SetRowCount(sx::kSyosiGridRows);
    SGsyosi->SetFixedCols(0);
    SGsyosi->SetFixedRows(1);
    SGsyosi->SetDefaultRowHeight(18);
    // Clicks select whole rows. Editing is not among the options, so cell text changes only
    // through this class, which matters because ReadRows takes the records from it.
    SGsyosi->SetOptions({vcl::goFixedVertLine, vcl::goFixedHorzLine, vcl::goVertLine, vcl::goHorzLine,
                         vcl::goRowSelect});
    for (int c = 0; c < sx::kSyosiColumns; ++c)
        SGsyosi->SetColWidths(c, kDesignColumns[c]);
    SGsyosi->OnClick = [this](vcl::TObject* s) { SGsyosiClick(s); };

    MakeLabel(this, u"Lselnumcap", u"抽出数：", 16, 282);
    Lselnum = MakeLabel(this, u"Lselnum", u"0", 80, 282, 60);
    MakeLabel(this, u"LsyosiSelcap", u"選択数：", 150, 282);
    LsyosiSel = MakeLabel(this, u"LsyosiSel", u"0", 214, 282, 60);
    Lselallkihon = MakeLink(this, u"Lselallkihon", u"全て選択", 290, 282);
    Ldelallkihon = MakeLink(this, u"Ldelallkihon", u"全て解除", 370, 282);
    Binitsyosi = MakeButton(this, u"Binitsyosi", u"選択した書誌データを初期化", 16, 310, 260, 34);
    Binitsyosi->SetEnabled(false);
    MakeLabel(this, u"Lkekkacap", u"処理数：", 300, 320);
    Lkekka = MakeLabel(this, u"Lkekka", u"0", 364, 320, 60);
    MakeLabel(this, u"Lerrcap", u"失敗数：", 430, 320);
    Lerr = MakeLabel(this, u"Lerr", u"0", 494, 320, 60);
    MakeLabel(this, u"CBlogcap", u"処理結果：", 16, 362);
    CBlog = MakeList(this, u"CBlog", {}, 90, 358, 400);
    Bclose = MakeButton(this, u"Bclose", u"閉じる", 600, 420, 100, 34);
    ResizeKit1 = new vcl::TResizeKit(this, u"ResizeKit1");

    // Both fields share one handler, which tells them apart by the sender.
    Estnum->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EstnumKeyPress(s, k); };
    Eednum->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EstnumKeyPress(s, k); };
    Bchdata->OnClick = [this](vcl::TObject* s) { BchdataClick(s); };
    Lselallkihon->OnClick = [this](vcl::TObject* s) { LselallkihonClick(s); };
    Ldelallkihon->OnClick = [this](vcl::TObject* s) { LdelallkihonClick(s); };
    Binitsyosi->OnClick = [this](vcl::TObject* s) { BinitsyosiClick(s); };
    Bselagain->OnClick = [this](vcl::TObject* s) { BselagainClick(s); };
    LbkSyosi->OnClick = [this](vcl::TObject* s) { LbkSyosiClick(s); };
    Bclose->OnClick = [this](vcl::TObject*) { Close(); };
    ResizeKit1->OnExitResize = [this](vcl::TObject* s, double x, double y) { ResizeKit1ExitResize(s, x, y); };
    sx::forms::BindFormEvents(this);
    SyosiDialog = this;
}

// The components are destroyed while the members their handlers use still exist.
TSyosiDialog::~TSyosiDialog()
{
    DestroyComponents();
    if (SyosiDialog == this)
        SyosiDialog = nullptr;
}

// The widths are copied before the placement gets the form, so they stay the unscaled base for
// ResizeKit1ExitResize.
void TSyosiDialog::FormCreate(vcl::TObject*)
{
    for (int c = 0; c < sx::kSyosiColumns; ++c)
        m_colWidths[c] = SGsyosi->ColWidths(c);
    m_placement.Create(*this, u"sxz_init_2", false);
}

void TSyosiDialog::FormActivate(vcl::TObject*)
{
    // Row 0 is written only here. WriteRows starts at row 1 and leaves the headings alone.
    for (int c = 0; c < 7; ++c)
        SGsyosi->SetCells(c, 0, kHeadings[c]);
    m_placement.Activated(*this);
}

void TSyosiDialog::FormCloseQuery(vcl::TObject*, bool&)
{
    m_placement.Closing(*this);
}

// Only Enter (13) takes a number over, into the field's Tag, where 0 means not entered. Example:
// 500 in the start field gives Tag 500 and moves the focus to the empty end field. Then 120 there
// is below 500, so the two are swapped to 120 and 500, and the extract button is enabled and
// focused.
void TSyosiDialog::EstnumKeyPress(vcl::TObject* sender, char16_t& key)
{
    if (key != 13)
        return;
    vcl::TEdit* field = sender == Eednum ? Eednum : Estnum;
    vcl::TEdit* other = field == Estnum ? Eednum : Estnum;
    Bchdata->SetEnabled(false);
    // Negative numbers become 0 and so count as not entered.
    field->SetTag(std::max(0, plat::LeadingInt(field->Text())));
    if (other->Tag() == 0) {
        other->SetFocus();
        return;
    }
    if (Eednum->Tag() < Estnum->Tag()) {
        // Text and Tag are swapped together, so the fields keep showing the range that will be
        // extracted.
        const UnicodeString startText = Estnum->Text();
        const int startTag = Estnum->Tag();
        Estnum->SetText(Eednum->Text());
        Estnum->SetTag(Eednum->Tag());
        Eednum->SetText(startText);
        Eednum->SetTag(startTag);
    }
    if (Estnum->Tag() >= 1 && Eednum->Tag() >= 1) {
        Bchdata->SetEnabled(true);
        Bchdata->SetFocus();
    }
}

// Returns one entry for every data row of the grid, blank ones included. Grid row r becomes entry
// r - 1 because of the heading row.
sx::SyosiRows TSyosiDialog::ReadRows() const
{
    sx::SyosiRows rows(sx::kSyosiGridRows - 1);
    for (int r = 1; r < sx::kSyosiGridRows; ++r)
        for (int c = 0; c < sx::kSyosiColumns; ++c)
            rows[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c)] = SGsyosi->Cells(c, r);
    return rows;
}

// Fills all data rows, blanking those past the end of the list, so a shorter result leaves no old
// records behind. An empty list clears the grid.
void TSyosiDialog::WriteRows(const sx::SyosiRows& rows)
{
    for (int r = 1; r < sx::kSyosiGridRows; ++r)
        for (int c = 0; c < sx::kSyosiColumns; ++c) {
            const std::size_t i = static_cast<std::size_t>(r - 1);
            SGsyosi->SetCells(c, r, i < rows.size() ? rows[i][static_cast<std::size_t>(c)] : UnicodeString());
        }
}

// Call this after each change of m_selected. It keeps the label, its Tag and the reset button in
// step, and the button is enabled only with at least one marked row.
void TSyosiDialog::ShowSelectedCount()
{
    LsyosiSel->SetCaption(plat::IntToStr(m_selected));
    LsyosiSel->SetTag(m_selected);
    Binitsyosi->SetEnabled(m_selected > 0);
}

void TSyosiDialog::BchdataClick(vcl::TObject*)
{
    vcl::Screen->SetCursor(vcl::crHourGlass);
    // The range comes from the Tags set on Enter, not from the text in the fields.
    const sx::SyosiRows rows = sx::ExtractRecords(Estnum->Tag(), Eednum->Tag());
    WriteRows(rows);
    vcl::Screen->SetCursor(vcl::crDefault);
    Lselnum->SetCaption(plat::IntToStr(static_cast<long long>(rows.size())));
}

void TSyosiDialog::SGsyosiClick(vcl::TObject*)
{
    const int r = SGsyosi->Row();
    // Ignores the heading row and anything outside the data rows.
    if (r < 1 || r >= sx::kSyosiGridRows)
        return;
    sx::SyosiRow row;
    for (int c = 0; c < sx::kSyosiColumns; ++c)
        row[static_cast<std::size_t>(c)] = SGsyosi->Cells(c, r);
    sx::ToggleRow(row, m_selected);
    // Only column 0 is written back, as it carries the mark.
    SGsyosi->SetCells(0, r, row[0]);
    ShowSelectedCount();
}

void TSyosiDialog::LselallkihonClick(vcl::TObject*)
{
    sx::SyosiRows rows = ReadRows();
    // The returned count replaces m_selected instead of being added to it. LdelallkihonClick does
    // the same.
    m_selected = sx::SelectAllRows(rows);
    WriteRows(rows);
    ShowSelectedCount();
}

void TSyosiDialog::LdelallkihonClick(vcl::TObject*)
{
    sx::SyosiRows rows = ReadRows();
    m_selected = sx::UnselectAllRows(rows);
    WriteRows(rows);
    ShowSelectedCount();
}

void TSyosiDialog::BinitsyosiClick(vcl::TObject*)
{
    if (!sx::ConfirmRecordReset())
        return;
    // All rows are handed over, and ResetMarkedRows picks out the marked ones. Its changes to the
    // rows are then shown in the grid.
    sx::SyosiRows rows = ReadRows();
    const sx::ResetOutcome outcome = sx::ResetMarkedRows(rows);
    WriteRows(rows);
    // Log lines add up over several resets until BselagainClick clears them, while the two counts
    // below show the last run only.
    for (const UnicodeString& line : outcome.logLines)
        CBlog->Items().Add(line);
    Lkekka->SetCaption(plat::IntToStr(outcome.processed));
    Lerr->SetCaption(plat::IntToStr(outcome.failed));
    // A further reset needs a new selection, which enables the button again through
    // ShowSelectedCount.
    Binitsyosi->SetEnabled(false);
}

// Returns the dialog to its state before any input. The Tags must be cleared along with the texts,
// or EstnumKeyPress would take the old number of the other field as entered.
void TSyosiDialog::BselagainClick(vcl::TObject*)
{
    Estnum->SetText(u"");
    Estnum->SetTag(0);
    Eednum->SetText(u"");
    Eednum->SetTag(0);
    WriteRows({});
    // The rectangle is left, top, right, bottom: the full width of row 1, the first data row.
    SGsyosi->SetSelection(vcl::TGridRect{0, 1, sx::kSyosiColumns - 1, 1});
    SGsyosi->SetTopRow(1);
    for (vcl::TLabel* label : {Lselnum, LsyosiSel, Lkekka, Lerr})
        label->SetCaption(u"0");
    CBlog->Items().Clear();
    CBlog->SetText(u"");
    Bchdata->SetEnabled(false);
    Binitsyosi->SetEnabled(false);
    m_selected = 0;
    LsyosiSel->SetTag(0);
    Estnum->SetFocus();
}

void TSyosiDialog::LbkSyosiClick(vcl::TObject*)
{
    RunBackupWithDialog(sx::BackupKind::Catalogue);
}

// x and y are factors on the design size, so each result is computed from the design values and
// rounding does not build up. With x = 1.5 the width is 683 * 1.5 = 1024.5, cut to 1024, and a
// column of 55 becomes 82. With y = 1.5 the rows grow from 18 to 27.
void TSyosiDialog::ResizeKit1ExitResize(vcl::TObject*, double x, double y)
{
    SGsyosi->SetWidth(static_cast<int>(std::floor(683 * x)));
    SGsyosi->SetHeight(static_cast<int>(std::floor(221 * y)));
    for (int c = 0; c < sx::kSyosiColumns; ++c)
        SGsyosi->SetColWidths(c, static_cast<int>(std::floor(x * m_colWidths[c])));
    SGsyosi->SetDefaultRowHeight(static_cast<int>(std::floor(18 * y)));
}
