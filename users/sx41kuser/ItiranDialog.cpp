/*
 * Shows the registered users as a table, pupils and staff each in their own grid, and lets the
 * operator sort, open, export or print them. It reaches the main window through host callbacks set
 * by ConnectUserList: OpenList takes the rows from there into m_rows, FillListDialogGrid turns
 * them into the grid, and a clicked user goes back through openRow. Sorting and the output choices
 * refill the grid from the same m_rows, with kind and sort key kept in the shared register
 * settings. Export and print read the grid back, so they follow its current order and choices.
 */
#include "ItiranDialog.h"

#include <algorithm>
#include <cmath>

#include "MainForm.h"
#include "common/forms/PageBuild.h"
#include "common/PrintHandOver.h"
#include "platform/Paths.h"
#include "users/RegisterStartUp.h"
#include "users/UserList.h"
#include "vcl/Vcl.h"

TItiranDialog* ItiranDialog = nullptr;

namespace {

using sx::forms::MakeLabel;

// Both width and height of each grid at design size, and the base ResizeKit1ExitResize scales
// from.
constexpr int kGridSize = 461;
constexpr int kRowHeight = 18;
constexpr int kGridCols = 30;
// Only the first 15 of the 30 columns have their widths remembered and scaled.
constexpr int kKeptCols = 15;
// A step of 23 rows stays within the 25 that fit at most into a height of 461 at 18 each.
constexpr int kPageStep = 23;
constexpr const char16_t* kBadRowMessage = u"指定したデータに問題があります！";

// Columns without an entry in widths keep the grid's default width.
vcl::TStringGrid* MakeGrid(vcl::TWinControl* parent, UnicodeStringView name, int left, int top,
                           const std::vector<int>& widths)
{
    auto* grid = new vcl::TStringGrid(parent, name);
    grid->SetBounds(left, top, kGridSize, kGridSize);
    grid->SetColCount(kGridCols);
    grid->SetRowCount(sx::users::kListGridRows);
    grid->SetFixedCols(0);
    grid->SetFixedRows(0);
    grid->SetDefaultRowHeight(kRowHeight);
    grid->SetOptions({vcl::goFixedVertLine, vcl::goFixedHorzLine, vcl::goVertLine, vcl::goHorzLine, vcl::goRowSelect});
    for (std::size_t c = 0; c < widths.size(); ++c)
        grid->SetColWidths(static_cast<int>(c), widths[c]);
    // Before OnClick is bound: a move of the current cell opens a user.
    grid->SetCol(0);
    grid->SetRow(0);
    grid->SetLeftCol(0);
    grid->SetTopRow(0);
    return grid;
}

// Rounds halves upwards: 691.5 becomes 692, where a plain cast would give 691.
int Round(double value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

// Reads a grid back as rows of nine cells. The first row with an empty first cell ends the table,
// so a filled row needs text in column 0, and at most kListFileRows rows are taken.
sx::users::ListTable TableOf(vcl::TStringGrid* grid)
{
    sx::users::ListTable table;
    for (int r = 0; r < sx::users::kListFileRows && r < grid->RowCount(); ++r) {
        if (grid->Cells(0, r).empty())
            break;
        sx::users::ListCells row;
        for (int c = 0; c < 9; ++c)
            row.push_back(grid->Cells(c, r));
        table.push_back(std::move(row));
    }
    return table;
}

// File dialogs can leave the process in another current folder, which would change where relative
// paths lead. An empty setting leaves the folder as it is.
void BackToStartFolder()
{
    const UnicodeString& start = sx::users::RegisterEnv().startFolder;
    if (!start.empty())
        plat::SetCurrentDir(start);
}

} // namespace

// With no main window at this point the dialog stays unconnected until ConnectUserList is called
// for it.
TItiranDialog::TItiranDialog(vcl::TComponent* owner) : vcl::TForm(owner, u"ItiranDialog")
{
    SetCaption(u"登録者一覧");
    SetClientSize(760, 600);
    SetPosition(vcl::poScreenCenter);
    Font().SetName(u"ＭＳ Ｐゴシック");
    Font().SetSize(10);

    Ltitle = MakeLabel(this, u"Ltitle", u"", 16, 10);
    Ltitle->Font().SetSize(14);
    Ltitle->Font().SetStyle({vcl::fsBold});
    Lexp1 = MakeLabel(this, u"Lexp1", u"修正する場合は、対象者をクリックして下さい。", 16, 40);
    Lexp2 = MakeLabel(this, u"Lexp2",
                      u"「*未更新」と表示された利用者は、入学年度から判断して、未更新と思われる利用者です。", 16, 58);

    BuildPupilSide();
    BuildStaffPanel();
    BuildOutputSide();

    ResizeKit1 = new vcl::TResizeKit(this, u"ResizeKit1");
    ResizeKit1->OnExitResize = [this](vcl::TObject* s, double x, double y) { ResizeKit1ExitResize(s, x, y); };

    SDfile = new vcl::TSaveDialog(this, u"SDfile");

    SetGestures(true);
    OnGesture = [this](vcl::TObject* s, const vcl::TGestureEventInfo& i, bool& h) { FormGesture(s, i, h); };
    OnCreate = [this](vcl::TObject* s) { FormCreate(s); };
    OnActivate = [this](vcl::TObject* s) { FormActivate(s); };
    OnCloseQuery = [this](vcl::TObject* s, bool& c) { FormCloseQuery(s, c); };

    ItiranDialog = this;
    if (::MainForm)
        ConnectUserList(*::MainForm, *this);
}

// m_main is used only while it is still the current MainForm; a main window that is gone or
// replaced is left untouched.
TItiranDialog::~TItiranDialog()
{
    // The main window's commands must not reach a dialog that is gone.
    if (m_main && m_main == ::MainForm)
        m_main->OnShowUserList = nullptr;
    if (ItiranDialog == this)
        ItiranDialog = nullptr;
}

// The headings are labels above the grid, which has no fixed rows. They sort with key 0, 1 or 2
// for ID, class and name under kind 1; the staff headings use the same keys under kind 2.
void TItiranDialog::BuildPupilSide()
{
    LidS = MakeLabel(this, u"LidS", u"ＩＤ：", 56, 84);
    Lgcn = MakeLabel(this, u"Lgcn", u"年：　 組：     席：", 140, 84);
    LnmS = MakeLabel(this, u"LnmS", u"氏名：", 264, 84);
    for (vcl::TLabel* l : {LidS, Lgcn, LnmS}) {
        l->SetCursor(vcl::crHandPoint);
        l->Font().SetColor(vcl::clBlue);
    }
    LidS->OnClick = [this](vcl::TObject*) { SortClick(1, 0); };
    Lgcn->OnClick = [this](vcl::TObject*) { SortClick(1, 1); };
    LnmS->OnClick = [this](vcl::TObject*) { SortClick(1, 2); };

    // The shown columns fit the grid's width beside its scroll bar.
    SGsdata = MakeGrid(this, u"SGsdata", 16, 104, {36, 88, 30, 44, 30, 140, 60, 60, 40});
    SGsdata->OnClick = [this](vcl::TObject* s) { SGsdataClick(s); };

    Ltop = MakeLabel(this, u"Ltop", u"∧∧", 484, 110);
    Lup = MakeLabel(this, u"Lup", u"∧", 488, 140);
    Ldown = MakeLabel(this, u"Ldown", u"∨", 488, 520);
    Lbtm = MakeLabel(this, u"Lbtm", u"∨∨", 484, 550);
    Ltop->OnClick = [this](vcl::TObject*) { Page(SGsdata, -2); };
    Lup->OnClick = [this](vcl::TObject*) { Page(SGsdata, -1); };
    Ldown->OnClick = [this](vcl::TObject*) { Page(SGsdata, 1); };
    Lbtm->OnClick = [this](vcl::TObject*) { Page(SGsdata, 2); };
}

void TItiranDialog::BuildStaffPanel()
{
    // Lies over the pupil side; shown for the staff folder.
    Psyokuin = new vcl::TPanel(this, u"Psyokuin");
    Psyokuin->SetBounds(8, 78, 500, 500);
    Psyokuin->SetBevelOuter(vcl::bvNone);
    Psyokuin->SetVisible(false);
    Psyokuin->SetGestures(true);
    // The panel covers this part of the form, so it passes its gestures to the form's own handler.
    Psyokuin->OnGesture = [this](vcl::TObject* s, const vcl::TGestureEventInfo& i, bool& h) { FormGesture(s, i, h); };

    LidT = MakeLabel(Psyokuin, u"LidT", u"ＩＤ：", 48, 6);
    Lsyo = MakeLabel(Psyokuin, u"Lsyo", u"所属：", 134, 6);
    LnmT = MakeLabel(Psyokuin, u"LnmT", u"氏名：", 256, 6);
    for (vcl::TLabel* l : {LidT, Lsyo, LnmT}) {
        l->SetCursor(vcl::crHandPoint);
        l->Font().SetColor(vcl::clBlue);
    }
    LidT->OnClick = [this](vcl::TObject*) { SortClick(2, 0); };
    Lsyo->OnClick = [this](vcl::TObject*) { SortClick(2, 1); };
    LnmT->OnClick = [this](vcl::TObject*) { SortClick(2, 2); };

    SGtdata = MakeGrid(Psyokuin, u"SGtdata", 8, 26, {36, 88, 30, 90, 130, 50, 40});
    SGtdata->OnClick = [this](vcl::TObject* s) { SGtdataClick(s); };

    Ltop2 = MakeLabel(Psyokuin, u"Ltop2", u"∧∧", 476, 32);
    Lup2 = MakeLabel(Psyokuin, u"Lup2", u"∧", 480, 62);
    Ldown2 = MakeLabel(Psyokuin, u"Ldown2", u"∨", 480, 442);
    Lbtm2 = MakeLabel(Psyokuin, u"Lbtm2", u"∨∨", 476, 472);
    Ltop2->OnClick = [this](vcl::TObject*) { Page(SGtdata, -2); };
    Lup2->OnClick = [this](vcl::TObject*) { Page(SGtdata, -1); };
    Ldown2->OnClick = [this](vcl::TObject*) { Page(SGtdata, 1); };
    Lbtm2->OnClick = [this](vcl::TObject*) { Page(SGtdata, 2); };
}

void TItiranDialog::BuildOutputSide()
{
    constexpr int x = 530;
    Ltourokutitle = MakeLabel(this, u"Ltourokutitle", u"登録数：", x, 104);
    Ltourokunum = MakeLabel(this, u"Ltourokunum", u"0", x + 70, 104);

    // The class choice has its own panel so that OpenList can hide it for staff. The name choice
    // lies outside because it applies to both kinds.
    Pclassname = new vcl::TPanel(this, u"Pclassname");
    Pclassname->SetBounds(x, 140, 210, 52);
    Pclassname->SetBevelOuter(vcl::bvNone);
    Lclassname = MakeLabel(Pclassname, u"Lclassname", u"組の出力：", 0, 0);
    CBclassname = new vcl::TComboBox(Pclassname, u"CBclassname");
    CBclassname->SetBounds(0, 20, 200, 24);
    CBclassname->SetStyle(vcl::csDropDownList);
    for (const char16_t* item : {u"クラス名のみを出力", u"クラス番号のみを出力", u"両方出力"})
        CBclassname->Items().Add(item);
    CBclassname->SetItemIndex(0);
    CBclassname->OnChange = [this](vcl::TObject* s) { CBclassnameChange(s); };

    Lseimei = MakeLabel(this, u"Lseimei", u"氏名の出力：", x, 200);
    CBseimei = new vcl::TComboBox(this, u"CBseimei");
    CBseimei->SetBounds(x, 220, 200, 24);
    CBseimei->SetStyle(vcl::csDropDownList);
    for (const char16_t* item : {u"氏名漢字出力", u"氏名ヨミ出力", u"両方出力"})
        CBseimei->Items().Add(item);
    CBseimei->SetItemIndex(0);
    CBseimei->OnChange = [this](vcl::TObject* s) { CBclassnameChange(s); };

    Bfile = new vcl::TButton(this, u"Bfile");
    Bfile->SetCaption(u"ファイル出力");
    Bfile->SetBounds(x, 270, 200, 32);
    Bfile->OnClick = [this](vcl::TObject* s) { BfileClick(s); };

    Bprint = new vcl::TButton(this, u"Bprint");
    Bprint->SetCaption(u"書式印刷");
    Bprint->SetBounds(x, 320, 200, 32);
    Bprint->OnClick = [this](vcl::TObject* s) { BprintClick(s); };
    CBbar = new vcl::TCheckBox(this, u"CBbar");
    CBbar->SetCaption(u"バーコード付き");
    CBbar->SetBounds(x + 8, 358, 190, 20);
    CBpre = new vcl::TCheckBox(this, u"CBpre");
    CBpre->SetCaption(u"プレビューを表示");
    CBpre->SetBounds(x + 8, 380, 190, 20);

    Lmacrodown = sx::forms::MakeLink(this, u"Lmacrodown", u"印刷用マクロをダウンロード", x, 412);
    Lmacrodown->OnClick = [this](vcl::TObject* s) { LmacrodownClick(s); };

    Image1 = new vcl::TImage(this, u"Image1");
    Image1->SetBounds(x, 440, 200, 80);
    Image1->SetVisible(false);

    BBclose = new vcl::TBitBtn(this, u"BBclose");
    BBclose->SetCaption(u"閉じる");
    BBclose->SetBounds(x, 544, 200, 36);
    // The modal result ends the ShowModal call in OpenList.
    BBclose->SetModalResult(vcl::mrClose);
}

// Records the sizes at creation, before the stored placement is brought in. The column widths are
// the base for scaling; the form's size is the lower limit for the shrinking gesture. The widths
// are appended, so this is to run once per dialog.
void TItiranDialog::FormCreate(vcl::TObject*)
{
    for (int c = 0; c < kKeptCols; ++c) {
        m_pupilWidths.push_back(SGsdata->ColWidths(c));
        m_staffWidths.push_back(SGtdata->ColWidths(c));
    }
    m_createdWidth = Width();
    m_createdHeight = Height();
    m_placement.Create(*this, u"sxz_kuser_4");
}

void TItiranDialog::FormActivate(vcl::TObject*)
{
    for (vcl::TStringGrid* grid : {SGsdata, SGtdata}) {
        grid->SetTopRow(0);
        grid->SetLeftCol(0);
    }
    Image1->SetVisible(sx::users::RegisterEnv().touchMode == 1);
    m_placement.Activated(*this);
}

// Closing is never refused; the event serves to save the bounds while the form still exists.
void TItiranDialog::FormCloseQuery(vcl::TObject*, bool& canClose)
{
    canClose = true;
    m_placement.Closing(*this);
}

// Everything is prepared before ShowModal, which does not return until the dialog closes. m_rows
// has to be rebuilt before the grid is filled from it. Any folder kind other than staff is listed
// as pupils.
void TItiranDialog::OpenList(int folderKind, bool byMenu)
{
    sx::users::RegisterSettings& env = sx::users::RegisterEnv();
    const int kind = folderKind == sx::users::kListStaff ? sx::users::kListStaff : sx::users::kListPupils;
    BuildListDialogRows(kind);
    // Stored for CBclassnameChange, which refills the grid with this kind and key. Each opening
    // starts with key 0.
    env.listKind = kind;
    env.listSortKey = 0;
    FillListDialogGrid(kind, 0, CBclassname->ItemIndex(), CBseimei->ItemIndex());
    const bool staff = kind == sx::users::kListStaff;
    const UnicodeString entryYear = m_host.entryYearText ? m_host.entryYearText() : UnicodeString();
    // A staff list opened from the menu takes the entry year text itself as its title; otherwise
    // ListTitle composes it.
    Ltitle->SetCaption(staff && byMenu ? entryYear : sx::users::ListTitle(kind, entryYear));
    Psyokuin->SetVisible(staff);
    if (!byMenu)
        Pclassname->SetVisible(!staff);
    SGsdata->SetTopRow(0);
    SGtdata->SetTopRow(0);
    ShowModal();
}

// Takes the rows the main window shows at this moment and returns how many remain for the kind.
// Without a connected host the list is simply empty.
int TItiranDialog::BuildListDialogRows(int kind)
{
    m_rows = sx::users::BuildListDialogRows(m_host.shownRows ? m_host.shownRows() : std::vector<UnicodeString>{}, kind);
    return static_cast<int>(m_rows.size());
}

// Clears only rows with text in one of the first two columns, which spares the empty ones. Every
// filled row must therefore have text in column 0 or 1.
void TItiranDialog::ClearGrid(vcl::TStringGrid* grid)
{
    for (int r = 0; r < grid->RowCount(); ++r) {
        if (!grid->Cells(0, r).empty() || !grid->Cells(1, r).empty())
            grid->Rows(r).Clear();
    }
}

// Works from m_rows without asking the host again, so sorting keeps to the list as it was at
// opening.
void TItiranDialog::FillListDialogGrid(int kind, int key, int classChoice, int nameChoice)
{
    const sx::users::ListTable table = sx::users::FillListDialogTable(m_rows, kind, key, classChoice, nameChoice);
    // Both grids start empty, so no row of an earlier folder is shown or written out.
    ClearGrid(SGsdata);
    ClearGrid(SGtdata);
    vcl::TStringGrid* grid = kind == sx::users::kListStaff ? SGtdata : SGsdata;
    // Only now may the row count shrink: the clearing above ran with the old count and so reached
    // every row of the previous list. Short lists keep kListGridRows rows, longer ones get one row
    // per entry.
    grid->SetRowCount(std::max<int>(sx::users::kListGridRows, static_cast<int>(table.size())));
    for (std::size_t r = 0; r < table.size(); ++r) {
        for (std::size_t c = 0; c < table[r].size(); ++c)
            grid->SetCells(static_cast<int>(c), static_cast<int>(r), table[r][c]);
    }
    Ltourokunum->SetCaption(plat::IntToStr(static_cast<long long>(table.size())));
    // Page reads the count from this tag to find the end of the list.
    Ltourokunum->SetTag(static_cast<int>(table.size()));
}

// Kind and key are stored so that a later change of an output choice keeps this order.
void TItiranDialog::SortClick(int kind, int key)
{
    sx::users::RegisterSettings& env = sx::users::RegisterEnv();
    env.listKind = kind;
    env.listSortKey = key;
    FillListDialogGrid(kind, key, CBclassname->ItemIndex(), CBseimei->ItemIndex());
}

void TItiranDialog::CBclassnameChange(vcl::TObject*)
{
    const sx::users::RegisterSettings& env = sx::users::RegisterEnv();
    FillListDialogGrid(env.listKind, env.listSortKey, CBclassname->ItemIndex(), CBseimei->ItemIndex());
}

// The staff panel lies over the pupil grid, so its visibility tells which grid the operator sees.
int TItiranDialog::ShownKind() const
{
    return Psyokuin->Visible() ? sx::users::kListStaff : sx::users::kListPupils;
}

void TItiranDialog::SGsdataClick(vcl::TObject*)
{
    OpenClicked(SGsdata);
}

void TItiranDialog::SGtdataClick(vcl::TObject*)
{
    OpenClicked(SGtdata);
}

// A grid row is not a position in the main window's list, because the grid may be sorted
// differently. The number in column 1 is therefore looked up in the host's rows, and the position
// found there goes to openRow. The editor is reset beforehand, even when the clicked row is empty.
void TItiranDialog::OpenClicked(vcl::TStringGrid* grid)
{
    const UnicodeString number = grid->Cells(1, grid->Row());
    if (m_host.resetEditor)
        m_host.resetEditor();
    int position = -1;
    if (!number.empty() && m_host.shownRows) {
        const std::vector<UnicodeString> rows = m_host.shownRows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].find(number) != UnicodeString::npos) {
                position = static_cast<int>(i);
                break;
            }
        }
    }
    // openRow returns 0 on success, and mrOk then ends the modal run. An empty row, a number not
    // found, a missing callback or a failed opening ends in the message, and the dialog stays
    // open.
    if (position >= 0 && m_host.openRow && m_host.openRow(position) == 0) {
        SetModalResult(vcl::mrOk);
        return;
    }
    vcl::ShowMessage(kBadRowMessage);
}

// Steps of -2 and 2 go to the ends, -1 and 1 move by a page. The end position puts the last 20
// entries in view: 100 entries give top row 80, while 12 give max(-8, 0) = 0.
void TItiranDialog::Page(vcl::TStringGrid* grid, int step)
{
    switch (step) {
    case -2: grid->SetTopRow(0); break;
    case -1: grid->SetTopRow(std::max(grid->TopRow() - kPageStep, 0)); break;
    case 1: grid->SetTopRow(grid->TopRow() + kPageStep); break;
    default: grid->SetTopRow(std::max(Ltourokunum->Tag() - 20, 0)); break;
    }
}

void TItiranDialog::BfileClick(vcl::TObject*)
{
    // The host's save dialog is preferred; SDfile serves when none is supplied.
    vcl::TSaveDialog* dialog = m_host.saveDialog ? m_host.saveDialog : SDfile;
    dialog->SetDefaultExt(u"csv");
    dialog->SetFilter(u"CSVファイル|*.csv|テキストファイル|*.txt");
    vcl::TOpenOptions options = dialog->Options();
    // Removed from the options already set, which otherwise stay as they are. The dialog then
    // accepts an existing file without asking.
    options >> vcl::ofOverwritePrompt;
    dialog->SetOptions(options);
    if (!dialog->Execute())
        return;
    BackToStartFolder();
    const int kind = ShownKind();
    const int result = sx::users::WriteUserListCsv(kind, dialog->FileName(), Ltitle->Caption(),
                                                   sx::users::RegisterEnv().entryYears.dateText,
                                                   TableOf(kind == sx::users::kListStaff ? SGtdata : SGsdata));
    if (result == 0)
        vcl::ShowMessage(dialog->FileName() + u" に保存しました。");
    else
        vcl::ShowMessage(u" 保存できませんでした！　err=" + plat::IntToStr(result));
}

// The data file is written first, and only a result of 0 goes on to the print workbook. The
// hourglass is taken back before the hand-over or the failure message.
void TItiranDialog::BprintClick(vcl::TObject*)
{
    vcl::Screen->SetCursor(vcl::crHourGlass);
    const int kind = ShownKind();
    const sx::users::UserPrintOptions options{CBbar->Checked(), CBpre->Checked(), CBseimei->ItemIndex()};
    const int result = sx::users::WriteUserPrintData(kind, sx::PrintDataPath(sx::kUserListPrint.dataName), options,
                                                     Ltitle->Caption(), sx::users::RegisterEnv().entryYears.dateText,
                                                     TableOf(kind == sx::users::kListStaff ? SGtdata : SGsdata));
    vcl::Screen->SetCursor(vcl::crDefault);
    BackToStartFolder();
    if (result == 0) {
        sx::HandOverToPrintWorkbook(sx::kUserListPrint.workbookName, Bfile->Caption());
    } else {
        vcl::ShowMessage(sx::kPrintDataFailedMessage + plat::IntToStr(result));
    }
    // Repeated after the hand-over, so the start folder is current again on either path.
    BackToStartFolder();
}

void TItiranDialog::LmacrodownClick(vcl::TObject*)
{
    sx::OpenPrintMacroDownload(sx::kUserListPrint.downloadName);
}

void TItiranDialog::FormGesture(vcl::TObject*, const vcl::TGestureEventInfo& info, bool& handled)
{
    vcl::TStringGrid* grid = Psyokuin->Visible() ? SGtdata : SGsdata;
    // Assumed handled; only a gesture without a case below takes this back.
    handled = true;
    switch (info.GestureID) {
    case vcl::sgiCheck:
    case vcl::sgiChevronDown: SetModalResult(vcl::mrClose); break;
    // Swiping right from column 0 gives min(5, 4) = 4, and swiping left from there gives max(-1,
    // 0) = 0.
    case vcl::sgiRight: grid->SetLeftCol(std::min(grid->LeftCol() + 5, 4)); break;
    case vcl::sgiLeft: grid->SetLeftCol(std::max(grid->LeftCol() - 5, 0)); break;
    case vcl::sgiDown: grid->SetTopRow(std::min(grid->TopRow() + 22, 988)); break;
    case vcl::sgiUp: grid->SetTopRow(std::max(grid->TopRow() - 22, 0)); break;
    case vcl::sgiSemiCircleRight:
    case vcl::sgiSemiCircleLeft: {
        // The size does not fall below the one at creation. With 800 as both created and current
        // width, 1.2 gives 960 and moves Left by 80, while 0.8 gives 640, which is raised to 800
        // and leaves the width unchanged.
        const double factor = info.GestureID == vcl::sgiSemiCircleRight ? 1.2 : 0.8;
        const int width = std::max(static_cast<int>(Width() * factor), m_createdWidth);
        const int height = std::max(static_cast<int>(Height() * factor), m_createdHeight);
        // The centre stays where it was.
        SetBounds(Left() - (width - Width()) / 2, Top() - (height - Height()) / 2, width, height);
        break;
    }
    default: handled = false; break;
    }
}

// The factors apply to the design size, not to the last size, so rounding does not add up over
// repeated resizing. With x = 1.5 the grid becomes 692 wide and a column of 36 becomes 54; with y
// = 1.5 a row becomes 27 high. The hidden grid is scaled too, since it may be shown next.
void TItiranDialog::ResizeKit1ExitResize(vcl::TObject*, double x, double y)
{
    for (vcl::TStringGrid* grid : {SGsdata, SGtdata}) {
        const std::vector<int>& kept = grid == SGsdata ? m_pupilWidths : m_staffWidths;
        grid->SetWidth(Round(kGridSize * x));
        grid->SetHeight(Round(kGridSize * y));
        for (std::size_t c = 0; c < kept.size(); ++c)
            grid->SetColWidths(static_cast<int>(c), Round(kept[c] * x));
        grid->SetDefaultRowHeight(Round(kRowHeight * y));
    }
}

// Joins the two windows in both directions by raw pointers. The main window must exist whenever
// the dialog uses its host, and OnShowUserList points at the dialog until the dialog's destructor
// removes it. The callbacks read the main window's controls at each call, so they deliver its
// current rows and entry year.
void ConnectUserList(TMainForm& main, TItiranDialog& dialog)
{
    TMainForm* form = &main;
    TItiranDialog::Host host;
    host.shownRows = [form] { return form->LBtourokuuser->Items().Lines(); };
    host.entryYearText = [form] { return form->CBnnendo->Text(); };
    host.resetEditor = [form] { form->ResetUserEditor(); };
    host.openRow = [form](int position) { return form->OpenUserRow(position); };
    host.saveDialog = main.SDfile;
    dialog.SetHost(std::move(host));
    TItiranDialog* target = &dialog;
    dialog.m_main = &main;
    // The folder kind is read when the command fires, not when the windows are connected.
    main.OnShowUserList = [target](bool byMenu) { target->OpenList(sx::users::RegisterEnv().folderKind, byMenu); };
}
