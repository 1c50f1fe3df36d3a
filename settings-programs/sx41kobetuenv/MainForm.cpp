/*
 * Runs the window in which the lists of one collection (shops, acceptance kinds, shelves, class
 * names and others) are edited in a grid and saved. The start parameter either fixes one list or
 * leaves the choice to a combo box; m_kind holds the choice, 0 for none. A list travels from
 * m_editor through MasterCells into the grid and back the same way on saving. Edits set m_changed,
 * which closing and changing the list ask about. The region list can also be exchanged with a
 * group server, and a separate panel shows how the catalogue's records use the chosen list.
 */
#include "MainForm.h"

#include <cmath>

#include "common/BuildCheck.h"
#include "common/DailyLog.h"
#include "common/MasterListFiles.h"
#include "common/ProgramStart.h"
#include "common/SystemSettings.h"
#include "common/forms/MainFormMenus.h"
#include "common/forms/PageBuild.h"
#include "common/forms/WebMark.h"
#include "common/forms/ZoomForm.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "users/RegisterStartUp.h"
#include "vcl/Vcl.h"

TMainForm* MainForm = nullptr;

using namespace sx::forms;

namespace {

constexpr int kGridLeft = 236, kGridTop = 64;
constexpr int kGridHeight = 329, kRowHeight = 24;
// The widths follow the columns in use: 47 + 192 = 239 fits in 265 for the plain lists, and with
// 75 + 100 + 100 more, 514 fits in 555 for the shops, the one kind with headings in columns 2 to
// 4.
constexpr int kShopWidth = 555, kListWidth = 265;
constexpr int kColumnWidths[sx::kMasterCols] = {47, 192, 75, 100, 100, 100, 24, 24, 24, 24};

// The order counts: entry i is kind i + 1, because CBkoumokuChange adds 1 to the chosen index.
// Index 6, the class names, is kind 7.
const char16_t* const kKindTitles[8] = {u"受入書店の設定", u"受入種別の設定", u"支出費目の設定", u"別置の設定",
                                        u"書棚の設定",     u"教科の設定",     u"クラス名の設定", u"資料種別の設定"};

constexpr const char16_t* kNoGroupMessage = u"ユーザーグループ名は不明です!";

} // namespace

// Creates the controls group by group, then the resize kit, then the event bindings. Whatever
// depends on settings, files or the chosen kind waits for FormCreate, so controls that belong to
// certain kinds start hidden.
TMainForm::TMainForm(vcl::TComponent* owner) : vcl::TForm(owner, u"MainForm")
{
    SetCaption(sx::kKobetuCaption);
    SetPosition(vcl::poScreenCenter);
    SetClientSize(sx::kKobetuDesignWidth, sx::kKobetuDesignHeight);
    SetShowHint(true);
    SetGestures(true);
    BuildMenu();
    BuildList();
    BuildRegion();
    BuildCheck();
    BuildHistory();

    ResizeKit1 = new vcl::TResizeKit(this, u"ResizeKit1");
    ResizeKit1->SetDesignSize(sx::kKobetuDesignWidth, sx::kKobetuDesignHeight);
    ResizeKit1->OnExitResize = [this](vcl::TObject* s, double x, double y) { ResizeKit1ExitResize(s, x, y); };

    sx::forms::BindFormEvents(this);
    OnClick = [this](vcl::TObject* s) { FormClick(s); };
    OnGesture = [this](vcl::TObject* s, const vcl::TGestureEventInfo& info, bool& handled) {
        FormGesture(s, info, handled);
    };
    MainForm = this;
}

TMainForm::~TMainForm()
{
    // The child controls go first, while the form's members still exist, because their handlers
    // capture this.
    DestroyComponents();
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::BuildMenu()
{
    MainMenu1 = new vcl::TMainMenu(this, u"MainMenu1");
    N1 = MakeMenuItem(MainMenu1, u"N1", u"メニュー");
    N2 = MakeMenuItem(N1, u"N2", u"このメニューを終了する");
    N3 = MakeMenuItem(MainMenu1, u"N3", u"ウィンドウ");
    N4 = MakeMenuItem(N3, u"N4", u"オリジナルに戻す");
    N6 = MakeMenuItem(N3, u"N6", u"終了時の状態を保存");
    N8 = MakeMenuItem(N3, u"N8", u"このメニューの更新情報");
    N9 = MakeMenuItem(MainMenu1, u"N9", u"ヘルプ");
    N5 = MakeMenuItem(N9, u"N5", u"このメニューのマニュアルを参照");
    N21 = MakeMenuItem(N9, u"N21", u"このメニューの最新版をダウンロードする");
    N7 = MakeMenuItem(N9, u"N7", u"バージョン情報");
    // Ends through Close(), like the close button and the closing gestures, so each of these ways
    // passes FormCloseQuery and its question about unsaved edits.
    N2->OnClick = [this](vcl::TObject*) { Close(); };
    N4->OnClick = [this](vcl::TObject* s) { N4Click(s); };
    N6->OnClick = [this](vcl::TObject* s) { N6Click(s); };
    N8->OnClick = [this](vcl::TObject* s) { N8Click(s); };
    N5->OnClick = [this](vcl::TObject* s) { N5Click(s); };
    N21->OnClick = [this](vcl::TObject* s) { N21Click(s); };
    N7->OnClick = [this](vcl::TObject* s) { N7Click(s); };
}

// Lays out the editing page. The kind list, the grid, the shop helpers and the class-name warnings
// are created hidden; FormCreate, CBkoumokuChange and ShowKind bring out those that suit the start
// mode and the kind.
void TMainForm::BuildList()
{
    Lheading = MakeLabel(this, u"Lheading", u"個別館データのリストを作成します。", 8, 8);
    Ltitle = MakeLabel(this, u"Ltitle", u"項目を選択して下さい。", 8, 32, 220);
    Ltitle->Font().SetStyle({vcl::fsBold});
    std::vector<UnicodeString> titles(std::begin(kKindTitles), std::end(kKindTitles));
    CBkoumoku = MakeList(this, u"CBkoumoku", titles, 8, 60, 200);
    CBkoumoku->SetVisible(false);
    CBkoumoku->OnClick = [this](vcl::TObject* s) { CBkoumokuClick(s); };
    CBkoumoku->OnChange = [this](vcl::TObject* s) { CBkoumokuChange(s); };

    Pexp = MakePanel(this, u"Pexp", 8, 96, 220, 200);
    Pexp->SetColor(vcl::clCream);
    Lexp = MakeLabel(Pexp, u"Lexp", sx::kChooseKindText, 8, 8, 204, 184);
    Lexp->SetWordWrap(true);
    Lkumiexp = MakeLabel(this, u"Lkumiexp",
                         u"クラス名を利用しないのにクラス名ファイルが存在すると、｛カウンター｝メニューでの貸出処理で、"
                         u"クラス番号をクラス名に変換しようとしてエラーが発生する場合があります。"
                         u"クラス名を使用しない場合は、必ずクラス名ファイルを削除して下さい。",
                         8, 300, 220, 80);
    Lkumiexp->SetWordWrap(true);
    Lkumiexp->SetVisible(false);
    Lkumifile = MakeLabel(this, u"Lkumifile", u"クラス名ファイルが存在します。", 8, 384, 220);
    Lkumifile->Font().SetColor(vcl::clRed);
    Lkumifile->SetVisible(false);
    BdelClass = MakeButton(this, u"BdelClass", u"クラス名ファイルを削除", 8, 404, 180, 26);
    BdelClass->SetVisible(false);
    BdelClass->OnClick = [this](vcl::TObject* s) { BdelClassClick(s); };

    SGdata = MakeControl<vcl::TStringGrid>(this, u"SGdata", kGridLeft, kGridTop, kListWidth, kGridHeight);
    SGdata->SetColCount(sx::kMasterCols);
    // One row more than the list holds, for the headings in row 0. Row r of the list is therefore
    // row r of the grid and of MasterCells.
    SGdata->SetRowCount(sx::kMasterRows + 1);
    SGdata->SetFixedCols(0);
    SGdata->SetFixedRows(1);
    SGdata->SetDefaultRowHeight(kRowHeight);
    for (int col = 0; col < sx::kMasterCols; ++col)
        SGdata->SetColWidths(col, kColumnWidths[col]);
    SGdata->SetOptions({vcl::goFixedVertLine, vcl::goFixedHorzLine, vcl::goVertLine, vcl::goHorzLine,
                        vcl::goEditing, vcl::goAlwaysShowEditor});
    SGdata->SetVisible(false);
    SGdata->OnClick = [this](vcl::TObject* s) { SGdataClick(s); };
    SGdata->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { SGdataKeyPress(s, k); };
    SGdata->OnSetEditText = [this](vcl::TObject* s, int c, int r, const UnicodeString& v) {
        SGdataSetEditText(s, c, r, v);
    };

    // Pick lists for columns 3 and 4 of a shop row. SGdataClick shows one of them at the height of
    // the clicked row, and both share LBsekisanClick.
    LBsekisan = MakeControl<vcl::TListBox>(this, u"LBsekisan", 322, kGridTop, 120, 60);
    LBsiki = MakeControl<vcl::TListBox>(this, u"LBsiki", 445, kGridTop, 110, 44);
    for (const UnicodeString& item : sx::DiscountRounding())
        LBsekisan->Items().Add(item);
    for (const UnicodeString& item : sx::TaxRounding())
        LBsiki->Items().Add(item);
    for (vcl::TListBox* list : {LBsekisan, LBsiki}) {
        list->SetVisible(false);
        list->OnClick = [this](vcl::TObject* s) { LBsekisanClick(s); };
    }

    PexpMise = MakePanel(this, u"PexpMise", kGridLeft + kShopWidth + 8, kGridTop, 180, kGridHeight);
    PexpMise->SetColor(vcl::clCream);
    int top = 8;
    for (const char16_t* text :
         {u"割引率の％は入力しません。（数値のみ入力）　　計算式は、表示されるリストをクリックして設定します。",
          u"割引計算式は、端数処理を割引計算・税計算の後で一括して処理する場合は、「一括処理」を指定します。"
          u"割引計算後に端数処理する場合は、「切り捨て」または「四捨五入」を指定します。",
          u"税計算の端数処理は、「一括処理」にも適用されます。"}) {
        // The running offset makes the component names distinct: Lmise8, Lmise116 and Lmise224.
        vcl::TLabel* label = MakeLabel(PexpMise, UnicodeString(u"Lmise") + plat::IntToStr(top), text, 8, top, 164, 100);
        label->SetWordWrap(true);
        top += 108;
    }
    PexpMise->SetVisible(false);

    Lkumiwarn = MakeLabel(this, u"Lkumiwarn",
                          u"組番号は、1～20の間のみ有効です。21以上の組番号にクラス名を設定しても、"
                          u"貸出統計の集計は20組までしか行えません。",
                          kGridLeft, kGridTop + kGridHeight + 28, 420, 36);
    Lkumiwarn->SetWordWrap(true);
    Lkumiwarn->Font().SetColor(vcl::clRed);
    Lkumiwarn->SetVisible(false);
    Lhint = MakeLabel(this, u"Lhint", u"セルをクリックして、直接入力して下さい。", kGridLeft, kGridTop + kGridHeight + 6);
    Lhint->SetVisible(false);
    Lchkobetu = MakeLink(this, u"Lchkobetu", u"書誌の個別館データを検査", kGridLeft + 280, kGridTop + kGridHeight + 6);
    Lchkobetu->SetHint(u"全ての書誌データを検査して、現在使用されている個別館データをリストします。");
    Lchkobetu->SetVisible(false);
    Lchkobetu->OnClick = [this](vcl::TObject* s) { LchkobetuClick(s); };

    Bsave = MakeButton(this, u"Bsave", u"設定を保存", 8, 440, 140, 30);
    // Stays off until MarkChanged, so saving is offered only after an edit.
    Bsave->SetEnabled(false);
    Bsave->OnClick = [this](vcl::TObject* s) { BsaveClick(s); };
    Bcan = MakeButton(this, u"Bcan", u"中止", 152, 440, 76, 30);
    Bcan->SetVisible(false);
    Bcan->OnClick = [this](vcl::TObject* s) { BcanClick(s); };
    BBclose = MakeControl<vcl::TBitBtn>(this, u"BBclose", 8, 478, 140, 30);
    BBclose->SetKind(vcl::bkClose);
    BBclose->SetCaption(u"閉じる");
    BBclose->OnClick = [this](vcl::TObject*) { Close(); };

    Lhaita = MakeLabel(this, u"Lhaita", u"", 8, 520, 100);
    Lhaita->SetVisible(false);
    Lidhttp = MakeLabel(this, u"Lidhttp", u"◇", 8, 540, 20);
    // Stays hidden: it keeps the folder the program was started in, which BchsavenotagClick sets
    // again after the save dialog.
    Lsyspath = MakeLabel(this, u"Lsyspath", u"", 40, 540, 200);
    Lsyspath->SetVisible(false);
}

void TMainForm::BuildRegion()
{
    // 64 + 329 + 60 = 453 at design size, below the grid and its hint line.
    const int y = kGridTop + kGridHeight + 60;
    Bloadserver = MakeButton(this, u"Bloadserver", u"サーバーから取得", kGridLeft, y, 150, 28);
    Bloadlocal = MakeButton(this, u"Bloadlocal", u"共用地域ファイルから取得", kGridLeft + 156, y, 190, 28);
    Bsaveserver = MakeButton(this, u"Bsaveserver", u"サーバーに転送", kGridLeft + 352, y, 150, 28);
    // MarkChanged enables it for the region list, and BsaveserverClick turns it off again once the
    // transfer has been started.
    Bsaveserver->SetEnabled(false);
    Bloadserver->OnClick = [this](vcl::TObject* s) { BloadserverClick(s); };
    Bloadlocal->OnClick = [this](vcl::TObject* s) { BloadlocalClick(s); };
    Bsaveserver->OnClick = [this](vcl::TObject* s) { BsaveserverClick(s); };
    Ltiikimode = MakeLabel(this, u"Ltiikimode", u"", kGridLeft + 300, 40, 260);
    Ltiikihint1 = MakeLabel(this, u"Ltiikihint1", u"", 8, 96, 220, 90);
    Ltiikihint2 = MakeLabel(this, u"Ltiikihint2", u"", 8, 190, 220, 90);
    Ltiikiexp = MakeLabel(this, u"Ltiikiexp", u"", 8, 284, 220, 90);
    // Hidden for the ordinary lists; OpenRegionList shows those that fit the web or the local way
    // of working.
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{Bloadserver, Bloadlocal, Bsaveserver, Ltiikimode,
                                                                   Ltiikihint1, Ltiikihint2, Ltiikiexp})
        c->SetVisible(false);
    for (vcl::TLabel* l : {Ltiikihint1, Ltiikihint2, Ltiikiexp})
        l->SetWordWrap(true);
}

// Builds the panel from top to bottom with y as the running height, which the three lambdas share
// by reference. The guide texts take y from 32 to 152, the six counters at 22 each take it to 284,
// and the save rows follow at 30 each, so changing one height moves everything below it.
void TMainForm::BuildCheck()
{
    Pchkobetu = MakePanel(this, u"Pchkobetu", 60, 20, 780, 500);
    Pchkobetu->SetVisible(false);
    Pchkobetu->OnMouseDown = [this](vcl::TObject* s, vcl::TMouseButton b, vcl::TShiftState sh, int x, int y) {
        PchkobetuMouseDown(s, b, sh, x, y);
    };
    Pchkobetu->OnMouseMove = [this](vcl::TObject* s, vcl::TShiftState sh, int x, int y) {
        PchkobetuMouseMove(s, sh, x, y);
    };
    Pchkobetu->OnMouseUp = [this](vcl::TObject* s, vcl::TMouseButton b, vcl::TShiftState sh, int x, int y) {
        PchkobetuMouseUp(s, b, sh, x, y);
    };
    vcl::TLabel* title = MakeLabel(Pchkobetu, u"Lchtitle", u"書誌に使用されている個別館データ", 12, 8);
    title->Font().SetStyle({vcl::fsBold});
    SGchkobetu = MakeControl<vcl::TStringGrid>(Pchkobetu, u"SGchkobetu", 12, 32, 420, 420);
    SGchkobetu->SetColCount(2);
    // 200 rows: the headings in row 0 and 199 for results, so a grid row has the same number as
    // its index in the arrays of CollectionCheckResult.
    SGchkobetu->SetRowCount(sx::kCheckTableRows);
    SGchkobetu->SetFixedCols(0);
    SGchkobetu->SetFixedRows(1);
    SGchkobetu->SetColWidths(0, 80);
    SGchkobetu->SetColWidths(1, 320);
    SGchkobetu->SetDefaultRowHeight(20);

    int y = 32;
    const auto guide = [&](const char16_t* name, const char16_t* text, int height) {
        vcl::TLabel* label = MakeLabel(Pchkobetu, name, text, 444, y, 320, height);
        label->SetWordWrap(true);
        y += height + 4;
    };
    guide(u"Lchguide", u"検査後の対処：", 18);
    guide(u"Lchguide1", u"書誌に、未登録の個別館データがある場合は、個別館データを同じコード番号で追加登録して下さい。", 36);
    guide(u"Lchguide2",
          u"同じコードに、複数の個別館データがある場合は、現在の設定とは異なる個別館データを、別のコードに移した上で、"
          u"｛一括書誌修正｝で、書誌データも修正して下さい。",
          54);
    const auto counter = [&](const char16_t* caption, const char16_t* name) {
        MakeLabel(Pchkobetu, UnicodeString(name) + u"cap", caption, 444, y, 150);
        vcl::TLabel* value = MakeLabel(Pchkobetu, name, u"0", 600, y, 80);
        y += 22;
        return value;
    };
    Lchall = counter(u"総資料数", u"Lchall");
    Lchtag = counter(u"タグ存在データ数", u"Lchtag");
    Lchnotag = counter(u"タグ不在データ数", u"Lchnotag");
    Lchcode = counter(u"コード有データ数", u"Lchcode");
    Lchnocode = counter(u"コード無データ数", u"Lchnocode");
    Lcherr = counter(u"異常データ数", u"Lcherr");
    // box and save are references to the form's own pointers, so each call fills its pair. The
    // three buttons share one handler, which tells them apart by the sender.
    const auto list = [&](const char16_t* caption, const char16_t* name, const char16_t* button,
                          vcl::TComboBox*& box, vcl::TButton*& save) {
        MakeLabel(Pchkobetu, UnicodeString(name) + u"cap", caption, 444, y + 4, 120);
        box = MakeList(Pchkobetu, name, {}, 570, y, 110);
        save = MakeButton(Pchkobetu, button, u"保存", 690, y, 60, 24);
        save->SetEnabled(false);
        save->OnClick = [this](vcl::TObject* s) { BchsavenotagClick(s); };
        y += 30;
    };
    list(u"タグ不在", u"CBchnotag", u"Bchsavenotag", CBchnotag, Bchsavenotag);
    list(u"コード無", u"CBchnocode", u"Bchsavenocode", CBchnocode, Bchsavenocode);
    list(u"異常データ", u"CBcherr", u"Bchsaveerr", CBcherr, Bchsaveerr);
    PBcheck = MakeControl<vcl::TProgressBar>(Pchkobetu, u"PBcheck", 12, 460, 420, 16);
    // 100 files at 1000 steps each, the scale used by the callback in LchkobetuClick.
    PBcheck->SetMax(100000);
    PBcheck->SetVisible(false);
    Lchclose = MakeLink(Pchkobetu, u"Lchclose", u"このパネルを閉じる", 620, 470);
    Lchclose->OnClick = [this](vcl::TObject*) { Pchkobetu->SetVisible(false); };
    SDnumbers = new vcl::TSaveDialog(this, u"SDnumbers");
    SDnumbers->SetDefaultExt(u"txt");
    SDnumbers->SetFilter(u"テキストデータ|*.txt|全て|*.*");
}

// Fixed text in a panel that starts hidden. N8Click switches it on and off; the link inside it
// only hides it.
void TMainForm::BuildHistory()
{
    Pkousinrireki = MakePanel(this, u"Pkousinrireki", 240, 60, 420, 300);
    vcl::TLabel* title = MakeLabel(Pkousinrireki, u"Lkousintitle", u"このメニューの更新履歴", 12, 8);
    title->Font().SetStyle({vcl::fsBold});
    MakeLabel(Pkousinrireki, u"Lkousinnote", u"各BLDでの主な変更点を説明します。", 12, 30);
    Mkousin = MakeControl<vcl::TMemo>(Pkousinrireki, u"Mkousin", 12, 52, 396, 210);
    Mkousin->SetText(u"Bld.026：学校地域の設定を、グループサーバーと共有できるようにしました。\r\n"
                     u"Bld.026：書誌に使用されている個別館データを検査できるようにしました。\r\n"
                     u"Bld.025：書店ごとに、割引率と端数の計算方法を設定できるようにしました。");
    Mkousin->SetReadOnly(true);
    Lkousinclose = MakeLink(Pkousinrireki, u"Lkousinclose", u"このパネルを閉じる", 290, 270);
    Lkousinclose->OnClick = [this](vcl::TObject*) { Pkousinrireki->SetVisible(false); };
    Pkousinrireki->SetVisible(false);
}

// ---- the grid and its model ---------------------------------------------------

sx::MasterCells TMainForm::GridCells() const
{
    // Row 0 stays as EmptyMasterCells gives it, since the grid's row 0 holds headings and not
    // data.
    sx::MasterCells cells = sx::EmptyMasterCells();
    for (int row = 1; row <= sx::kMasterRows; ++row)
        for (int col = 0; col < sx::kMasterCols; ++col)
            cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = SGdata->Cells(col, row);
    return cells;
}

// Counterpart of GridCells: every column of rows 1 to kMasterRows is overwritten and the headings
// stay. Empty cells in the argument wipe what the grid shows, so the callers start from
// GridCells() and change that copy.
void TMainForm::PutGridCells(const sx::MasterCells& cells)
{
    for (int row = 1; row <= sx::kMasterRows; ++row)
        for (int col = 0; col < sx::kMasterCols; ++col)
            SGdata->SetCells(col, row, cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)]);
}

// Sets headings and code numbers for a kind. It goes before ReadCollectionMaster, which hands the
// grid as it stands to the editor. m_kind must already be set, because ApplyGridScale takes the
// width from m_kind and not from this argument.
void TMainForm::SetUpMasterGrid(int kind)
{
    Lkumiwarn->SetVisible(kind == 7);
    SGdata->SetCells(0, 0, kind == 7 ? u"組番号" : u"コード");
    SGdata->SetCells(2, 0, u"");
    for (int row = 1; row <= sx::kMasterRows; ++row)
        SGdata->SetCells(0, row, plat::IntToStr(row));
    const sx::MasterKindInfo* info = sx::MasterKindOf(kind);
    SGdata->SetCells(1, 0, info ? info->header : u"");
    if (kind == 1) {
        SGdata->SetCells(2, 0, u"　割引率");
        SGdata->SetCells(3, 0, u" 割引計算処理");
        SGdata->SetCells(4, 0, u"税計算処理");
    } else {
        SGdata->SetCells(3, 0, u"");
        SGdata->SetCells(4, 0, u"");
    }
    PexpMise->SetVisible(kind == 1);
    ApplyGridScale();
}

// Opens a list through m_editor with the terminal number and lock mode read at start. The cells
// are put back whatever the result, so after a failure the grid shows what Open left in them. The
// result is kept in m_lastResult, where ShowFirstFreeRow looks for a failure.
int TMainForm::ReadCollectionMaster(int kind)
{
    sx::MasterCells cells = GridCells();
    int top = 1;
    const sx::KobetuSettings& env = sx::KobetuEnv();
    const int result = m_editor.Open(kind, env.terminalNumber, env.lockMode, cells, &top);
    PutGridCells(cells);
    // Row 0 is the fixed heading row, so scrolling starts at row 1 at the least.
    SGdata->SetTopRow(std::max(1, top));
    m_lastResult = result;
    return result;
}

// Saves the whole grid and puts the cells back, so that anything Save changed in them is shown.
// The callers restore the fixed names beforehand and report a result other than 0.
int TMainForm::WriteCollectionMaster()
{
    sx::MasterCells cells = GridCells();
    const int result = m_editor.Save(cells);
    PutGridCells(cells);
    return result;
}

// Selects the row where work is likely to go on: the first without a name, which also gets the
// code from NextMasterCode in column 0. A failed read overrides this with row 1, and a waiting
// m_regionTop overrides both.
void TMainForm::ShowFirstFreeRow()
{
    sx::MasterCells cells = GridCells();
    int row = sx::FirstNamelessRow(cells);
    if (row <= sx::kMasterRows)
        SGdata->SetCells(0, row, plat::IntToStr(sx::NextMasterCode(cells)));
    if (m_lastResult < 0)
        row = 1;
    // Used once: BloadlocalClick leaves a row here for the next call, and clearing it returns
    // later calls to the first nameless row.
    if (m_regionTop > 0) {
        row = m_regionTop;
        m_regionTop = 0;
    }
    // With a full list the row can lie past the end; the clamp brings it back to the last one.
    row = std::clamp(row, 1, sx::kMasterRows);
    // A quiet move: no fixed-entry message, no input-method switch.
    SGdata->SetSelection({1, row, 1, row});
    SGdata->SetTopRow(1);
    SGdata->SetLeftCol(0);
}

// Fits the grid to the current kind and zoom. While a factor is 0 or less, only the design width
// is set. Products are rounded down: at 1.25 the shop width 555 becomes 693, the column of 47
// becomes 58 and the row height of 24 becomes 30.
void TMainForm::ApplyGridScale()
{
    const int width = m_kind == 1 ? kShopWidth : kListWidth;
    if (m_scaleX <= 0 || m_scaleY <= 0) {
        SGdata->SetWidth(width);
        return;
    }
    SGdata->SetWidth(static_cast<int>(std::floor(width * m_scaleX)));
    SGdata->SetHeight(static_cast<int>(std::floor(kGridHeight * m_scaleY)));
    // Computed from the design constants and not from the present widths, so repeated calls do not
    // pile up rounding losses.
    for (int col = 0; col < sx::kMasterCols; ++col)
        SGdata->SetColWidths(col, static_cast<int>(std::floor(kColumnWidths[col] * m_scaleX)));
    SGdata->SetDefaultRowHeight(static_cast<int>(std::floor(kRowHeight * m_scaleY)));
}

// The one place that turns saving on: typed text, Enter, a pick from the shop lists and a loaded
// shared copy all come here. The transfer to the server is opened for the region list only.
void TMainForm::MarkChanged()
{
    m_changed = true;
    Bsave->SetEnabled(true);
    if (m_kind == sx::kRegionKind)
        Bsaveserver->SetEnabled(true);
}

// Sets texts and helpers for a kind, but neither the grid nor m_kind, which are the caller's part.
// The red notice and the delete button appear only for kind 7 and only while the class-name file
// exists.
void TMainForm::ShowKind(int kind)
{
    const sx::MasterKindInfo* info = sx::MasterKindOf(kind);
    Ltitle->SetCaption(info ? info->title : u"");
    Lexp->SetCaption(sx::KindExplanation(kind));
    PexpMise->SetVisible(kind == 1);
    Lkumiexp->SetVisible(kind == 7);
    const bool classFile = kind == 7 && plat::FileExists(sx::kClassListPath);
    Lkumifile->SetVisible(classFile);
    BdelClass->SetVisible(classFile);
}

// The hint and the check link go as well, so the next choice has to show them again:
// CBkoumokuChange does it for the hint, CBkoumokuClick for the link.
void TMainForm::HideKindExtras()
{
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{BdelClass, Lkumifile, Lkumiexp, PexpMise, Lhint,
                                                                   Lchkobetu, Lkumiwarn})
        c->SetVisible(false);
}

void TMainForm::BackToNoKind()
{
    Ltitle->SetCaption(u"個別館設定");
    SGdata->SetVisible(false);
    LBsekisan->SetVisible(false);
    LBsiki->SetVisible(false);
    CBkoumoku->SetItemIndex(-1);
    Lexp->SetCaption(sx::kChooseAgainText);
    // With kind 0, SGdataSetEditText ignores the grid's text events until a list is chosen again.
    m_kind = 0;
}

// ---- start, activation, close ----------------------------------------------

void TMainForm::FormCreate(vcl::TObject*)
{
    const sx::ScreenLimits screen{vcl::Screen->Width(), vcl::Screen->Height()};
    const sx::StartParams params = sx::ReadStartParams();
    if (!sx::CheckMenuArgument(params)) {
        // Marks a start that ended early. FormActivate and FormCloseQuery then return at once, so
        // no question is asked and no window state or end line is written.
        m_closed = true;
        vcl::Application->Terminate();
        return;
    }
    // The leading number of the start parameter picks the list: 4 opens list 4 alone, while 0 or a
    // negative number leaves the choice to the combo box. m_oneList remembers this separately
    // because m_kind changes as the user works.
    m_kind = std::max(0, plat::LeadingInt(params.modeWord));
    m_oneList = m_kind > 0;
    // The size at start, which ZoomForm gets with both zoom gestures.
    m_designWidth = Width();
    m_designHeight = Height();

    if (m_kind == 0) {
        CBkoumoku->SetVisible(true);
    } else if (m_kind == sx::kRegionKind) {
        Ltitle->SetCaption(u"学校地域の設定");
        Pexp->SetVisible(false);
    } else {
        ShowKind(m_kind);
    }
    Lsyspath->SetCaption(plat::GetCurrentDir());
    sx::users::MakeLocalFolders(sx::KobetuLocalFolders());

    // The terminal file, the system and school settings and the build check
    // come before the register, so a start that ends on them leaves no trace there.
    sx::ReadLogEnv(sx::kKobetuMenuNumber);
    sx::StartUpOptions options = sx::KobetuStartUpOptions();
    const int terminal = options.readTerminalSettings();
    // A missing terminal file is only a warning and the start goes on, unlike the system and
    // school files below, which end it.
    if (terminal < 0) {
        sx::WriteLogLine(6, u"101", u"605", u"端末設定ファイル不在エラー", u"-1");
        vcl::ShowMessage(u"端末設定ファイル不在の状態で起動しました！");
    }
    // The common way out for the checks below. Each caller returns straight after it, so the steps
    // that follow, the register included, do not run.
    const auto end = [this] {
        m_closed = true;
        vcl::Application->Terminate();
    };
    // A file that could not be read has shown its error: it is not missing, and no advice follows.
    if (const int system = sx::ReadKobetuSystemEnv(); system == sx::kSettingsUnreadable) {
        sx::WriteLogLine(9, u"102", u"902", u"システム設定ファイル読込エラー", plat::IntToStr(system));
        return end();
    } else if (system < 0) {
        sx::WriteLogLine(6, u"102", u"605", u"システム設定ファイル不在エラー", u"-2");
        vcl::ShowMessage(sx::kSettingsInitFailed);
        return end();
    }
    // The star shows in the menu that localManual is set; the test keeps a second star from being
    // added.
    if (sx::SystemEnv().localManual && !plat::StartsWith(N5->Caption(), u"*"))
        N5->SetCaption(u"*" + N5->Caption());
    if (const int school = sx::ReadKobetuSchoolEnv(); school == sx::kSettingsUnreadable) {
        sx::WriteLogLine(9, u"103", u"901", u"学校設定ファイル読込エラー", plat::IntToStr(school));
        return end();
    } else if (school < 0) {
        sx::WriteLogLine(6, u"103", u"605", u"学校設定ファイル不在エラー", u"-1");
        vcl::ShowMessage(sx::kSettingsInitFailed);
        return end();
    }
    sx::ReadWebEnv(m_web);
    if (sx::OfferNewerBuildAtStart(sx::SystemEnv(), sx::UpdateLog{u"105", u"215"}, sx::BuildListFormat{},
                                   sx::OfferRegister::LeaveAlone) == sx::BuildOffer::Accepted)
        return end();
    // Read and reported above: the common start-up goes on to the register and the start line.
    options.readTerminalSettings = [] { return 0; };
    sx::CommonStartUp(params, options);

    if (m_kind > 0) {
        SetUpMasterGrid(m_kind);
        if (m_kind == sx::kRegionKind) {
            OpenRegionList();
        } else if (const int r = ReadCollectionMaster(m_kind); r < 0) {
            sx::WriteLogLine(7, u"110", u"705", u"個別館データロード失敗！",
                             plat::IntToStr(m_kind) + u"/" + plat::IntToStr(r));
        }
        SGdata->SetVisible(true);
        Lhint->SetVisible(true);
    }
    // Made only when the start has run through, so the code that uses m_placement tests the
    // pointer first.
    m_placement = std::make_unique<sx::WindowPlacement>(sx::KobetuPlacement(Rect(), Rect(), screen));
}

void TMainForm::OpenRegionList()
{
    // Chooses the source of the region list. If the web is available and preferred, the server's
    // list is fetched and the local one is the fallback. Otherwise the local list is read, and the
    // server buttons are merely offered if the web is available.
    const sx::KobetuSettings& env = sx::KobetuEnv();
    const auto show = [](vcl::TLabel* label, const UnicodeString& text) {
        label->SetCaption(text);
        label->SetVisible(true);
    };
    if (m_web.Available() && m_web.preferWeb) {
        show(Ltiikihint1, u"地域名を編集した場合は、設定を保存（ローカル）するだけでなく、サーバーにファイルを転送して下さい。"
                          u"編集しなかった場合は、転送の必要はありません。");
        show(Ltiikihint2, u"地域ファイルは、相互貸借を行うグループ館で同じ内容を保持する必要があります。"
                          u"サーバーの地域情報を常に最新にすることで共通化が可能になります。");
        Bsaveserver->SetVisible(true);
        Bloadlocal->SetVisible(true);
        show(Ltiikimode, u"WEBの地域データを優先する");
        sx::MasterCells cells = GridCells();
        int top = 1;
        const int r = sx::DownloadRegionFile(m_web, cells, &top);
        if (r == sx::kRegionNoGroup || r == sx::kRegionBadGroup)
            vcl::ShowMessage(kNoGroupMessage);
        // The downloaded cells are dropped here and the local list is opened by the ordinary read,
        // which also sets m_lastResult.
        if (r != 0) {
            sx::WriteLogLine(6, u"107", u"612", u"Web地域データ取得失敗！", plat::IntToStr(r));
            if (const int read = ReadCollectionMaster(sx::kRegionKind); read < 0)
                sx::WriteLogLine(7, u"108", u"705", u"個別館データロード失敗！", u"9/" + plat::IntToStr(read));
            show(Ltiikiexp, u"地域データをグループサーバーから取得できませんでした。\n"
                            u"ローカルデータを使って編集できますが、他館の地域データと不整合が生じる恐れがあります。");
            return;
        }
        PutGridCells(cells);
        SGdata->SetTopRow(top);
        // The cells are already in the grid, so the editor is told of them with OpenFetched
        // instead of reading the list itself. It gets the same terminal number and lock mode as in
        // ReadCollectionMaster.
        m_editor.OpenFetched(sx::kRegionKind, env.terminalNumber, env.lockMode);
        // ReadCollectionMaster did not run on this path, so its result is set by hand; otherwise
        // an older failure could send ShowFirstFreeRow to row 1.
        m_lastResult = 0;
        show(Ltiikiexp, u"地域データをグループサーバーから取得しました。\n"
                        u"ローカルデータを使って編集する場合は、＜ローカルから取得＞をクリックして下さい。");
        return;
    }
    show(Ltiikihint2, u"地域ファイルは、相互貸借を行うグループ館で同じ内容を保持する必要があります。"
                      u"ローカルの地域ファイルで運用する場合は、他校と同じファイル内容を保持して下さい。");
    show(Ltiikiexp, u"地域データをローカル（このコンピュータ）から取得しました。内容を変更した場合は、他校にも同じ変更が必要となります。");
    // The file is looked for only when the group name is usable.
    Bloadlocal->SetVisible(sx::UsableGroupName(m_web.group) && plat::FileExists(sx::GroupRegionCopyPath(m_web)));
    show(Ltiikimode, u"ローカルの地域データを優先する");
    if (m_web.Available()) {
        Bsaveserver->SetVisible(true);
        Bloadserver->SetVisible(true);
    }
    if (const int r = ReadCollectionMaster(sx::kRegionKind); r < 0)
        sx::WriteLogLine(7, u"109", u"705", u"個別館データロード失敗！", u"9/" + plat::IntToStr(r));
}

void TMainForm::FormActivate(vcl::TObject*)
{
    if (m_closed)
        return;
    sx::forms::ShowWebMark(*Lidhttp, sx::KobetuEnv().webOff);
    // This runs at every activation and not just the first, so coming back to the window moves the
    // selection to the first nameless row, or to the row BloadlocalClick left.
    if (m_kind > 0) {
        SGdata->SetEnabled(true);
        SGdata->SetVisible(true);
        ShowFirstFreeRow();
        Lhint->SetVisible(true);
    }
    const int mode = sx::KobetuEnv().lockMode;
    // Only modes 1 to 3 have a text; 0 and higher numbers hide the label.
    Lhaita->SetVisible(mode >= 1 && mode <= 3);
    Lhaita->SetCaption(mode == 1 ? u"排他無効" : mode == 2 ? u"自動排他" : mode == 3 ? u"排他有効" : u"");
    if (m_placement && m_placement->RestoreFlag()) {
        sx::WindowRect rect = Rect();
        // Activated may rewrite rect, and its result says whether the window is to take it over.
        if (m_placement->Activated(rect))
            SetRect(rect);
    }
}

void TMainForm::FormCloseQuery(vcl::TObject*, bool& canClose)
{
    canClose = true;
    if (m_closed)
        return;
    // Set before the question, so a second close request returns at once and late text events from
    // the grid no longer count as edits.
    m_closed = true;
    if (m_changed && vcl::Application->MessageBox(sx::kSaveQuestion, sx::kSaveQuestionCaption, vcl::MB_YESNO) ==
                         vcl::IDYES) {
        sx::MasterCells cells = GridCells();
        // The fixed names are written back over the copy first, so text typed into a fixed entry
        // is not saved.
        sx::PutFixedMasterNames(m_kind, cells);
        PutGridCells(cells);
        if (const int r = WriteCollectionMaster(); r != 0)
            vcl::ShowMessage(sx::kNotSavedMessage + plat::IntToStr(r));
    }
    // Done whichever way the question was answered, and also when nothing was changed.
    m_editor.Release();
    SaveWindowState(0);
    sx::KobetuClose();
}

// A force other than 0 writes even without the restore flag. Both callers pass 0, so the flag
// decides.
void TMainForm::SaveWindowState(int force)
{
    if (m_placement && (force != 0 || m_placement->RestoreFlag()))
        m_placement->Save(Rect(), force);
}

sx::WindowRect TMainForm::Rect() const
{
    return {Left(), Top(), Width(), Height()};
}

void TMainForm::SetRect(const sx::WindowRect& rect)
{
    SetBounds(rect.left, rect.top, rect.width, rect.height);
}

// ---- the kind list -----------------------------------------------------------

void TMainForm::CBkoumokuClick(vcl::TObject*)
{
    LBsiki->SetVisible(false);
    Bcan->SetVisible(true);
    // CBkoumokuChange hides this link again for the class names, a kind without a field in the
    // records to check.
    Lchkobetu->SetVisible(true);
}

void TMainForm::CBkoumokuChange(vcl::TObject*)
{
    // Index 0 is kind 1; no selection (-1) gives 0 and is ignored. The order below matters: the
    // old list is saved and released while m_kind still names it, and only then do m_kind, the
    // headings and the content change.
    const int kind = CBkoumoku->ItemIndex() + 1;
    if (kind < 1)
        return;
    if (m_changed && vcl::Application->MessageBox(sx::kSaveQuestion, sx::kSaveQuestionCaption, vcl::MB_YESNO) ==
                         vcl::IDYES) {
        sx::MasterCells cells = GridCells();
        sx::PutFixedMasterNames(m_kind, cells);
        PutGridCells(cells);
        if (const int r = WriteCollectionMaster(); r != 0)
            vcl::ShowMessage(sx::kNotSavedMessage + plat::IntToStr(r));
    }
    m_editor.Release();
    // After a No the edits are given up here: the flag is cleared and the new list is read into
    // the grid over them.
    m_changed = false;
    Bsave->SetEnabled(false);
    Lexp->SetCaption(u"");
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{BdelClass, Lkumifile, Lkumiexp, PexpMise})
        c->SetVisible(false);

    m_kind = kind;
    ShowKind(kind);
    SetUpMasterGrid(kind);
    if (const int r = ReadCollectionMaster(kind); r < 0)
        sx::WriteLogLine(7, u"112", u"705", u"個別館データロード失敗！", plat::IntToStr(kind) + u"/" + plat::IntToStr(r));
    SGdata->SetVisible(true);
    ShowFirstFreeRow();
    Lhint->SetVisible(true);
    sx::WriteLogLine(0, u"113", u"013", u"個別館項目選択", Ltitle->Caption());
    if (kind == 7)
        Lchkobetu->SetVisible(false);
}

// ---- the grid ----------------------------------------------------------------

void TMainForm::SGdataClick(vcl::TObject*)
{
    const int col = SGdata->Col(), row = SGdata->Row();
    if (row < 1)
        return;
    // A fixed row is refused: its name is put back from a copy with the fixed names restored, and
    // the method returns before the cell editor is opened.
    if (sx::IsFixedMasterRow(m_kind, row)) {
        vcl::ShowMessage(u"選択項目は、固定値のため変更できません！");
        sx::MasterCells cells = GridCells();
        sx::PutFixedMasterNames(m_kind, cells);
        SGdata->SetCells(1, row, cells[static_cast<std::size_t>(row)][1]);
        return;
    }
    sx::MasterCells cells = GridCells();
    sx::PutFixedMasterNames(m_kind, cells);
    // A click elsewhere also repairs fixed names that were typed over. By the panel's texts, the
    // fixed entries are the first of kind 2 and the first three of kind 8, so rows 1 to 3 are
    // enough.
    for (int r = 1; r <= 3; ++r)
        if (sx::IsFixedMasterRow(m_kind, r))
            SGdata->SetCells(1, r, cells[static_cast<std::size_t>(r)][1]);

    // The row height is derived from the grid's present height, so it follows the zoom: 329 / 13 =
    // 25. Row 3 with row 1 at the top gives (3 - 1 + 1) * 25 + 64 = 139; the + 1 allows for the
    // heading row.
    const int pitch = SGdata->Height() / 13;
    const int top = (row - SGdata->TopRow() + 1) * pitch + SGdata->Top();
    if (m_kind == 1 && col == 3) {
        LBsekisan->SetBounds(322, top + 3, LBsekisan->Width(), LBsekisan->Height());
        LBsekisan->SetVisible(true);
        LBsiki->SetVisible(false);
    } else if (m_kind == 1 && col == 4) {
        LBsiki->SetBounds(445, top + 2, LBsiki->Width(), LBsiki->Height());
        LBsiki->SetVisible(true);
        LBsekisan->SetVisible(false);
    } else if (col == 2 || col == 1 || col >= 5) {
        LBsekisan->SetVisible(false);
        LBsiki->SetVisible(false);
    }
    // Names are typed with hiragana input, codes and numbers without.
    SGdata->SetImeMode(col == 1 || col >= 5 ? vcl::imHira : vcl::imClose);
    SGdata->SetEditorMode(true);
}

void TMainForm::SGdataSetEditText(vcl::TObject*, int, int row, const UnicodeString&)
{
    // Text events in the heading row, during the close or without a chosen kind are no edits and
    // must not lead to the save question.
    if (row >= 1 && !m_closed && m_kind > 0)
        MarkChanged();
}

void TMainForm::SGdataKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != u'\r')
        return;
    // Clearing the key keeps the grid from acting on Enter itself. The editor is switched off
    // before the cell is read below.
    key = 0;
    SGdata->SetEditorMode(false);
    int col = SGdata->Col(), row = SGdata->Row();
    // Enter walks through a shop row and then starts the next one: column 2 of row 5 leads to
    // column 3, and column 4 of row 5 to column 1 of row 6. The other kinds go straight down in
    // the same column. In columns 3 and 4 the typed text is first replaced by what ShopPickText
    // makes of it.
    if (m_kind == 1) {
        if (col == 3 || col == 4)
            SGdata->SetCells(col, row, sx::ShopPickText(col, SGdata->Cells(col, row)));
        if (col >= 4) {
            col = 1;
            ++row;
        } else {
            ++col;
        }
    } else {
        ++row;
    }
    MarkChanged();
    sx::MasterCells cells = GridCells();
    // Only the code cell of the row that was just numbered is written back; 0 or less means that
    // no row got a number.
    if (const int numbered = sx::NumberNextMasterRow(cells, SGdata->TopRow()); numbered > 0)
        SGdata->SetCells(0, numbered, cells[static_cast<std::size_t>(numbered)][0]);
    // Enter on the last row stays on that row.
    row = std::min(row, sx::kMasterRows);
    SGdata->SetSelection({col, row, col, row});
    // SetSelection moves without a click, so the handler is called by hand: it shows the pick
    // list, sets the input method and opens the editor for the new cell.
    SGdataClick(SGdata);
}

void TMainForm::LBsekisanClick(vcl::TObject* sender)
{
    auto* list = static_cast<vcl::TListBox*>(sender);
    // Serves both pick lists, told apart by the sender. A click that selects no item changes
    // nothing; otherwise the text goes into the grid's current cell.
    if (list->ItemIndex() < 0)
        return;
    SGdata->SetCells(SGdata->Col(), SGdata->Row(), list->Items()[list->ItemIndex()]);
    list->SetVisible(false);
    MarkChanged();
}

void TMainForm::FormClick(vcl::TObject*)
{
    LBsekisan->SetVisible(false);
    LBsiki->SetVisible(false);
}

// ---- save, cancel, the class-name file -------------------------------------------

void TMainForm::BsaveClick(vcl::TObject*)
{
    // After a successful save there are three ways on: a window started for one of the lists 1 to
    // 8 closes, the region list stays open for more work, and a list chosen in the combo box gives
    // way to a new choice.
    sx::MasterCells cells = GridCells();
    sx::PutFixedMasterNames(m_kind, cells);
    PutGridCells(cells);
    const int result = WriteCollectionMaster();
    if (result != 0) {
        vcl::ShowMessage(sx::kNotSavedMessage + plat::IntToStr(result));
        // The edits stay for another try, and the close asks again.
        if (m_oneList)
            return;
    } else {
        vcl::ShowMessage(sx::kSavedMessage);
    }
    if (result == 0 && m_oneList && m_kind >= 1 && m_kind <= 8) {
        sx::WriteLogLine(0, u"114", u"002", u"メニュー終了", u"－");
        SaveWindowState(0);
        sx::UnregisterMenu();
        // The closing steps were done just above. With m_closed set, the FormCloseQuery that
        // Close() starts returns at once, so the end line and the window state are not written
        // twice.
        m_closed = true;
        Close();
        return;
    }
    if (m_kind != sx::kRegionKind)
        BackToNoKind();
    m_changed = false;
    Bcan->SetVisible(false);
    Bsave->SetEnabled(m_changed);
    HideKindExtras();
    if (m_kind == sx::kRegionKind)
        SGdata->SetVisible(true);
}

void TMainForm::BcanClick(vcl::TObject*)
{
    // Cancel drops the edits without asking. The list is released and the grid only hidden; its
    // old content is overwritten by the next read.
    m_editor.Release();
    m_changed = false;
    BackToNoKind();
    PexpMise->SetVisible(false);
    Bcan->SetVisible(false);
    Bsave->SetEnabled(false);
    HideKindExtras();
    sx::WriteLogLine(0, u"117", u"014", u"変更中止", u"個別館設定");
}

void TMainForm::BdelClassClick(vcl::TObject*)
{
    // Column 0 is left out, so the code numbers stay in the grid.
    for (int row = 1; row <= sx::kMasterRows; ++row)
        for (int col = 1; col <= 4; ++col)
            SGdata->SetCells(col, row, u"");
    plat::DeleteFile(sx::kClassListPath);
    // Tested again after the delete, so the notice and the button stay if the file could not be
    // removed.
    const bool still = plat::FileExists(sx::kClassListPath);
    BdelClass->SetVisible(still);
    Lkumifile->SetVisible(still);
}

// ---- the region list ---------------------------------------------------------

void TMainForm::BloadserverClick(vcl::TObject*)
{
    sx::MasterCells cells = GridCells();
    int top = 1;
    const int r = sx::DownloadRegionFile(m_web, cells, &top);
    // A missing or unusable group name gets its own message, and the method returns below before
    // the grid is touched.
    if (r == sx::kRegionNoGroup || r == sx::kRegionBadGroup)
        vcl::ShowMessage(kNoGroupMessage);
    if (r == sx::kRegionBadGroup)
        sx::WriteLogLine(6, u"123", u"612", u"Web地域データ取得失敗！", u"グループ名不正");
    if (r != 0 && r != sx::kRegionBadGroup) {
        sx::WriteLogLine(6, u"123", u"612", u"Web地域データ取得失敗！", plat::IntToStr(r));
        vcl::ShowMessage(u"WEBから地域データを取得できませんでした！");
    }
    if (r == sx::kRegionNoGroup || r == sx::kRegionBadGroup)
        return;
    PutGridCells(cells);
    SGdata->SetTopRow(top);
    // Only a successful download is announced to the editor as an opened list.
    if (r == 0) {
        const sx::KobetuSettings& env = sx::KobetuEnv();
        m_editor.OpenFetched(sx::kRegionKind, env.terminalNumber, env.lockMode);
    }
}

void TMainForm::BloadlocalClick(vcl::TObject*)
{
    sx::MasterCells cells = GridCells();
    int highest = 0;
    const int r = sx::LoadGroupRegionCopy(m_web, cells, highest);
    // On a failure the grid and the open list stay as they were.
    if (r != 0) {
        sx::WriteLogLine(6, u"118", u"605", u"地域データ取得失敗！", u"地域データファイル");
        vcl::ShowMessage(u"共有地域データファイルが見つかりません！");
        return;
    }
    PutGridCells(cells);
    const sx::KobetuSettings& env = sx::KobetuEnv();
    m_editor.OpenFetched(sx::kRegionKind, env.terminalNumber, env.lockMode);
    SGdata->SetVisible(true);
    Lhint->SetVisible(true);
    // Starts five rows above the highest one reported, so the end of the list comes into view: 40
    // gives 35, and 3 gives 1. ShowFirstFreeRow uses the same row at its next call.
    m_regionTop = std::max(1, highest - 5);
    SGdata->SetTopRow(m_regionTop);
    // The loaded copy is not saved yet, so it counts as an edit: saving and the transfer are
    // enabled, and the close asks.
    MarkChanged();
}

void TMainForm::BsaveserverClick(vcl::TObject*)
{
    // The checks run in order before anything is sent: the group name, the lines, then the upload
    // file on disk. Each failure has its own log place, 119 to 121, and leaves the button enabled
    // for another try.
    if (m_web.group.empty() || !sx::UsableGroupName(m_web.group)) {
        sx::WriteLogLine(6, u"119", u"704", u"地域データ保存失敗！", u"グループ名不明");
        vcl::ShowMessage(kNoGroupMessage);
        return;
    }
    // Taken from the grid as it stands, so edits not yet saved locally are included.
    const std::vector<UnicodeString> lines = sx::BuildRegionUploadText(GridCells());
    if (lines.empty()) {
        sx::WriteLogLine(6, u"120", u"704", u"地域データ保存失敗！", u"転送データなし");
        vcl::ShowMessage(u"転送するデータはありません！");
        return;
    }
    if (sx::WriteRegionUploadFile(lines) != 0 || !plat::FileExists(sx::kUploadRegionPath)) {
        sx::WriteLogLine(6, u"121", u"704", u"地域データ保存失敗！", u"理由不明");
        vcl::ShowMessage(u"アップロードフォルダーに地域ファイルがありません！");
        return;
    }
    plat::OpenUrl(plat::FromUtf8(sx::RegionUploadAddress(m_web)));
    // The button stays off until MarkChanged reports the next edit.
    Bsaveserver->SetEnabled(false);
    sx::WriteLogLine(0, u"122", u"011", u"地域データ保存しました。", u"－");
}

// ---- the catalogue check -----------------------------------------------------

void TMainForm::LchkobetuClick(vcl::TObject*)
{
    SGchkobetu->SetCells(0, 0, u"コード");
    SGchkobetu->SetCells(1, 0, u"個別館データ");
    // The results of an earlier run are cleared first, because the panel is already visible while
    // the check runs.
    for (int row = 1; row < sx::kCheckTableRows; ++row)
        for (int col = 0; col < 2; ++col)
            SGchkobetu->SetCells(col, row, u"");
    SGchkobetu->SetCells(0, 1, u"0（不明）");
    Pchkobetu->SetVisible(true);
    for (vcl::TComboBox* box : {CBchnotag, CBchnocode, CBcherr})
        box->Items().Clear();
    for (vcl::TButton* b : {Bchsavenotag, Bchsavenocode, Bchsaveerr})
        b->SetEnabled(false);
    PBcheck->SetPosition(0);
    PBcheck->SetVisible(true);
    vcl::Screen->SetCursor(vcl::crHourGlass);
    // The check runs within this call. The callback comes before each file and moves the bar, file
    // 0 to 1, file 42 to 42001 and file 99 to 99001 of 100000, then handles waiting messages so
    // the window can repaint.
    const int result = sx::CheckCollectionData(m_kind, m_check, [this](int file) {
        PBcheck->SetPosition(file * 1000 + 1);
        vcl::Application->ProcessMessages();
    });
    vcl::Screen->SetCursor(vcl::crDefault);
    PBcheck->SetPosition(PBcheck->Max());
    PBcheck->SetVisible(false);
    // A kind without a field in the records ends here, with an empty table and the counters left
    // as they were.
    if (result != 0)
        return;
    Lchall->SetCaption(plat::IntToStr(m_check.inUse));
    Lchtag->SetCaption(plat::IntToStr(m_check.tagged));
    Lchnotag->SetCaption(plat::IntToStr(m_check.untagged));
    Lchcode->SetCaption(plat::IntToStr(m_check.withCode));
    Lchnocode->SetCaption(plat::IntToStr(m_check.noCode));
    Lcherr->SetCaption(plat::IntToStr(m_check.faults));
    // Row 1 is included, so its provisional text gives way to codes[1].
    for (int row = 1; row < sx::kCheckTableRows; ++row) {
        SGchkobetu->SetCells(0, row, m_check.codes[static_cast<std::size_t>(row)]);
        SGchkobetu->SetCells(1, row, m_check.names[static_cast<std::size_t>(row)]);
    }
    const auto fill = [](vcl::TComboBox* box, vcl::TButton* save, const std::vector<int>& numbers) {
        for (int n : numbers)
            box->Items().Add(plat::IntToStr(n));
        // An empty list leaves its button off, so no empty file is offered for saving.
        save->SetEnabled(!numbers.empty());
    };
    fill(CBchnotag, Bchsavenotag, m_check.untaggedNumbers);
    fill(CBchnocode, Bchsavenocode, m_check.noCodeNumbers);
    fill(CBcherr, Bchsaveerr, m_check.faultNumbers);
}

void TMainForm::BchsavenotagClick(vcl::TObject* sender)
{
    // The sender picks the list; a sender other than the first two buttons means the fault
    // numbers. The reference points into m_check, so the file gets what the last check found.
    const std::vector<int>& numbers = sender == Bchsavenotag    ? m_check.untaggedNumbers
                                      : sender == Bchsavenocode ? m_check.noCodeNumbers
                                                                : m_check.faultNumbers;
    if (!SDnumbers->Execute())
        return;
    // The dialog may have moved the current folder, and every shared path depends on it.
    plat::SetCurrentDir(Lsyspath->Caption());
    const UnicodeString file = SDnumbers->FileName();
    if (const int r = sx::SaveNumberList(file, numbers); r != 0) {
        vcl::ShowMessage(sx::kNotSavedMessage + plat::IntToStr(r));
        return;
    }
    vcl::ShowMessage(file + u" に保存しました。");
}

void TMainForm::PchkobetuMouseDown(vcl::TObject*, vcl::TMouseButton button, vcl::TShiftState, int x, int y)
{
    // x and y are relative to the panel, which itself moves during the drag, so its position is
    // added to get form coordinates that stay steady. With the panel at 60, 20, a press at 10, 5
    // counts as 70, 25.
    m_drag.MouseDown(button == vcl::mbLeft ? sx::MouseButton::Left : sx::MouseButton::Right, x + Pchkobetu->Left(),
                     y + Pchkobetu->Top());
}

void TMainForm::PchkobetuMouseMove(vcl::TObject*, vcl::TShiftState, int x, int y)
{
    sx::WindowRect panel{Pchkobetu->Left(), Pchkobetu->Top(), Pchkobetu->Width(), Pchkobetu->Height()};
    // MouseMove works on a copy of the panel's rectangle, and its result says whether the panel is
    // to take it over.
    if (m_drag.MouseMove(&panel, x + Pchkobetu->Left(), y + Pchkobetu->Top()))
        Pchkobetu->SetBounds(panel.left, panel.top, panel.width, panel.height);
}

void TMainForm::PchkobetuMouseUp(vcl::TObject*, vcl::TMouseButton button, vcl::TShiftState, int, int)
{
    // A button other than the left counts as Right, as in PchkobetuMouseDown, so press and release
    // are matched by the same rule.
    m_drag.MouseUp(button == vcl::mbLeft ? sx::MouseButton::Left : sx::MouseButton::Right);
}

// ---- window, menus, gestures -------------------------------------------------

void TMainForm::ResizeKit1ExitResize(vcl::TObject*, double x, double y)
{
    // The factors are kept because ApplyGridScale also runs when the kind changes, and the new
    // width then has to suit the present zoom.
    m_scaleX = x;
    m_scaleY = y;
    ApplyGridScale();
}

void TMainForm::FormGesture(vcl::TObject*, const vcl::TGestureEventInfo& info, bool& handled)
{
    handled = true;
    const int count = CBkoumoku->Items().Count();
    switch (info.GestureID) {
    case vcl::sgiCheck:
    case vcl::sgiChevronDown: Close(); break;
    // Left and right step through the kinds and wrap round: with 8 entries, left from 0 or from no
    // selection (-1) gives 7, and right from 7 gives 0.
    case vcl::sgiLeft:
        // The selection only: the list opens when the user picks it.
        CBkoumoku->SetItemIndex(CBkoumoku->ItemIndex() <= 0 ? count - 1 : CBkoumoku->ItemIndex() - 1);
        break;
    case vcl::sgiRight:
        CBkoumoku->SetItemIndex(CBkoumoku->ItemIndex() >= count - 1 ? 0 : CBkoumoku->ItemIndex() + 1);
        break;
    // Scrolls by 12 rows within limits: down from 1 gives 13 and from 480 stops at 488; up from 5
    // stops at 1, the first row below the headings.
    case vcl::sgiDown: SGdata->SetTopRow(std::min(488, SGdata->TopRow() + 12)); break;
    case vcl::sgiUp: SGdata->SetTopRow(std::max(1, SGdata->TopRow() - 12)); break;
    case vcl::sgiSemiCircleRight: ZoomForm(*this, true, m_designWidth, m_designHeight); break;
    case vcl::sgiSemiCircleLeft: ZoomForm(*this, false, m_designWidth, m_designHeight); break;
    // A gesture not listed above is handed back as not handled.
    default: handled = false; break;
    }
}

void TMainForm::N4Click(vcl::TObject*)
{
    if (!m_placement)
        return;
    sx::WindowRect rect = Rect();
    // BackToOriginal gets the present rectangle and leaves in it the one the window then takes.
    m_placement->BackToOriginal(rect);
    SetRect(rect);
}

void TMainForm::N6Click(vcl::TObject*)
{
    if (m_placement)
        m_placement->KeepAtExit(Rect());
}

void TMainForm::N8Click(vcl::TObject*)
{
    Pkousinrireki->SetVisible(!Pkousinrireki->Visible());
}

void TMainForm::N5Click(vcl::TObject*)
{
    sx::OpenManual(sx::ManualNames{u"sx41kobetuenv.pdf", u"ShelvixV41・個別館環境設定.pdf"}, sx::SystemEnv());
}

void TMainForm::N21Click(vcl::TObject*)
{
    // Only a true result closes the window, and it does so through FormCloseQuery, so unsaved
    // edits are still asked about.
    if (sx::DownloadNewestBuild(sx::UpdateLog{u"124", u"215"}))
        Close();
}

void TMainForm::N7Click(vcl::TObject*)
{
    sx::ShowVersionBox();
}
