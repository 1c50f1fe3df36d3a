/*
 * Runs the dialog that pairs columns of a loaded text table with import fields and then imports
 * its rows. The file's rows go into the preview grid, a click there sets the start row, further
 * clicks pair columns with fields, a check of the per-collection data opens the range panel, and
 * the import run hands the rows to the catalogue or the order importer. The flags for start-row
 * picking and for mapping decide what a preview click means, and the step number decides which red
 * mark blinks. One set of pick lists serves the panel, the check and the run. Steps open in order
 * through enabled and disabled panels, and a running flag keeps activation, preview clicks and a
 * second start out of a run.
 */
#include "DataDialog.h"

#include <cmath>

#include "MainForm.h"
#include "common/DailyLog.h"
#include "common/forms/MainFormMenus.h"
#include "common/forms/PageBuild.h"
#include "catalogue/KeywordDictionaries.h"
#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "import/CollectionData.h"
#include "settings/KeyedLineFile.h"
#include "import/ImportKeywords.h"
#include "import/ImportPreview.h"
#include "import/OrderImport.h"
#include "platform/UnicodeString.h"

// Set by the constructor and cleared by the destructor, so it is null while no dialog has been
// built.
TDataDialog* DataDialog = nullptr;

namespace {

using namespace sx::inport;
using sx::forms::MakeButton;
using sx::forms::MakeControl;
using sx::forms::MakeEdit;
using sx::forms::MakeLabel;
using sx::forms::MakeLink;
using sx::forms::MakePanel;

// Sizes at design scale. ResizeKit1ExitResize multiplies these constants afresh at each resize
// instead of scaling the current size, so rounding never adds up.
constexpr int kPreviewWidth = 859, kPreviewHeight = 123;
constexpr int kMappingHeight = 55;
constexpr int kRowHeight = 16;
// 中止 and the window's close only ask the dialog to close; a run gives no
// way out between its rows, so the close waits for its end.
constexpr const char16_t* kRunGoesOnNote =
    u"実行中のインポートは中止できません。最後の行まで処理を続け、終了後にこの画面を閉じます。";

// Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives -2.
int RoundHalfUp(double v)
{
    return static_cast<int>(std::floor(v + 0.5));
}

// Puts the label, named "L" plus the box's name, at left and the box 84 further right. The
// drop-down style also lets the user type text that is not in the list, which is why other methods
// read Text and not the item index.
vcl::TComboBox* MakePick(vcl::TWinControl* parent, UnicodeStringView name, UnicodeStringView caption, int left,
                         int top, const std::vector<UnicodeString>& items = {})
{
    MakeLabel(parent, UnicodeString(u"L") + UnicodeString(name), caption, left, top + 3);
    auto* box = sx::forms::MakeList(parent, name, items, left + 84, top, 180, vcl::csDropDown);
    return box;
}

// Same offsets as MakePick, so that edits and pick boxes line up in one column.
vcl::TEdit* MakeValue(vcl::TWinControl* parent, UnicodeStringView name, UnicodeStringView caption, int left, int top)
{
    MakeLabel(parent, UnicodeString(u"L") + UnicodeString(name), caption, left, top + 3);
    return MakeEdit(parent, name, left + 84, top, 180);
}

} // namespace

// Pkobetukan is built first and the step panels after it, on the same area of the form. The design
// size given to ResizeKit1 must equal the client size set here, since the controls are placed for
// 900 by 760.
TDataDialog::TDataDialog(vcl::TComponent* owner) : vcl::TForm(owner, u"DataDialog")
{
    DataDialog = this;
    SetCaption(u"データインポート　・　蔵書書誌データのデータの対応設定");
    SetPosition(vcl::poScreenCenter);
    SetClientSize(900, 760);
    Font().SetHeight(-12);
    BuildPanel();
    BuildPreview();
    BuildMapping();
    BuildRange();
    PGBdata = MakeControl<vcl::TProgressBar>(this, u"PGBdata", 8, 318, 300, 16);
    PGBdata->SetVisible(false);
    // Controls created later lie on top of earlier ones, so without this the step panels would
    // cover the panel that has to be answered first.
    Pkobetukan->BringToFront();

    Ttimer = new vcl::TTimer(this, u"Ttimer");
    // TtimerTimer flips the current mark at each tick: half a second shown, half a second hidden.
    Ttimer->SetInterval(500);
    Ttimer->OnTimer = [this](vcl::TObject* s) { TtimerTimer(s); };
    ResizeKit1 = new vcl::TResizeKit(this, u"ResizeKit1");
    ResizeKit1->SetDesignSize(900, 760);
    ResizeKit1->OnExitResize = [this](vcl::TObject* s, double x, double y) { ResizeKit1ExitResize(s, x, y); };

    sx::forms::BindFormEvents(this);
}

// The event handlers capture this, so the components are destroyed here, while the members the
// handlers use still exist.
TDataDialog::~TDataDialog()
{
    DestroyComponents();
    // A dialog created later may have taken over the global pointer; then it must stay as it is.
    if (DataDialog == this)
        DataDialog = nullptr;
}

// Stacks three parts: the choice of method, the fixed values in Pkobetufile, shown while
// CBkoteiKobetu is ticked, and the check's result in Pkensakukekka, shown when BkensaKobetuClick
// finds additions.
void TDataDialog::BuildPanel()
{
    // Lies over the steps above the result log until "次へ", which uncovers
    // them where the panel stood: no empty band is left above the preview.
    Pkobetukan = MakePanel(this, u"Pkobetukan", 8, 8, 884, 448);
    MakeLabel(Pkobetukan, u"Lkobetukan", u"個別館データの扱い", 8, 6)->Font().SetStyle({vcl::fsBold});
    MakeLabel(Pkobetukan, u"Lkobetukanexp",
              u"テキストデータをインポートする時、個別館データをどのように記録するかを指定します。", 8, 26);
    // Shown at activation or after loading another file, if m_defaultFileState is 1, that is, if
    // the collection file's defaults could be read.
    LkobetukanData = MakeLabel(Pkobetukan, u"LkobetukanData", u"個別館情報を「個別館データファイル」から取得", 420, 6);
    LkobetukanData->SetVisible(false);
    Pkobetuset = MakePanel(Pkobetukan, u"Pkobetuset", 700, 2, 180, 28);
    Bnext = MakeButton(Pkobetuset, u"Bnext", u"次へ", 4, 2, 84, 24);
    Bnext->OnClick = [this](vcl::TObject* s) { BnextClick(s); };
    Bbefour = MakeButton(Pkobetuset, u"Bbefour", u"戻る", 92, 2, 84, 24);
    Bbefour->SetHint(u"最初の画面に戻ります。");
    Bbefour->OnClick = [this](vcl::TObject* s) { BbefourClick(s); };

    auto* how = MakePanel(Pkobetukan, u"Pkobetuhow", 8, 46, 868, 52);
    MakeLabel(how, u"Lkobetuhow", u"個別館データの取得方法：", 6, 4);
    RBkobetu_text = MakeControl<vcl::TRadioButton>(how, u"RBkobetu_text", 16, 26, 200, 20);
    RBkobetu_text->SetCaption(u"テキストデータをそのまま利用");
    // Set before the handler is attached, so the initial choice cannot run RBkobetu_textClick
    // while the panel is half built.
    RBkobetu_text->SetChecked(true);
    RBkobetu_text->OnClick = [this](vcl::TObject* s) { RBkobetu_textClick(s); };
    RBkobetu_list = MakeControl<vcl::TRadioButton>(how, u"RBkobetu_list", 220, 26, 200, 20);
    RBkobetu_list->SetCaption(u"個別館データリストを検索");
    RBkobetu_list->OnClick = [this](vcl::TObject* s) { RBkobetu_listClick(s); };
    // Lexptext and Lexpfile share the same rectangle; the two radio handlers keep just one of them
    // visible.
    Lexptext = MakeLabel(how, u"Lexptext",
                         u"インポートするテキストデータに含まれる個別館情報を、そのまま個別館データとして登録します。", 430,
                         4, 430, 44);
    Lexptext->SetWordWrap(true);
    Lexpfile = MakeLabel(how, u"Lexpfile",
                         u"インポートするテキストデータに含まれる個別館情報から、個別館データリストを検索してコード付き個別"
                         u"館情報を取得します。",
                         430, 4, 430, 44);
    Lexpfile->SetWordWrap(true);
    Lexpfile->SetVisible(false);

    CBkoteiKobetu = sx::forms::MakeBox(Pkobetukan, u"CBkoteiKobetu",
                                       u"テキストに個別館情報が無い場合は個別館データリストの表示値を使用", 8, 104, 440);
    CBkoteiKobetu->OnClick = [this](vcl::TObject* s) { CBkoteiKobetuClick(s); };
    Lexphokan = MakeLabel(Pkobetukan, u"Lexphokan",
                          u"テキストデータに無い個別館情報を、下のリストに表示されたデータで補完して登録します。", 452, 98,
                          330, 30);
    Lexphokan->SetWordWrap(true);
    Lexphokan->SetVisible(false);
    Bksave = MakeButton(Pkobetukan, u"Bksave", u"設定保存", 790, 100, 86, 24);
    Bksave->OnClick = [this](vcl::TObject* s) { BksaveClick(s); };

    Pkobetufile = MakePanel(Pkobetukan, u"Pkobetufile", 8, 130, 868, 206);
    Pkobetufile->SetVisible(false);
    MakeLabel(Pkobetufile, u"Lkfile", u"個別館データファイル：", 6, 9);
    CBkfile = sx::forms::MakeList(Pkobetufile, u"CBkfile", {}, 140, 6, 360, vcl::csDropDown);
    // A sorted list moves its items, so an index is no lasting key for a file. The handlers
    // therefore work with the box's text.
    CBkfile->SetSorted(true);
    CBkfile->OnClick = [this](vcl::TObject* s) { CBkfileClick(s); };
    BnewKDfile = MakeButton(Pkobetufile, u"BnewKDfile", u"新規作成", 508, 4, 80, 24);
    BnewKDfile->OnClick = [this](vcl::TObject* s) { BnewKDfileClick(s); };
    BkfileSave = MakeButton(Pkobetufile, u"BkfileSave", u"個別館データファイルを保存", 594, 4, 200, 24);
    BkfileSave->OnClick = [this](vcl::TObject* s) { BkfileSaveClick(s); };

    vcl::TWinControl* p = Pkobetufile;
    CBmise = MakePick(p, u"CBmise", u"購入書店：", 6, 36);
    CBhimoku = MakePick(p, u"CBhimoku", u"支出費目：", 6, 62);
    CBsyubetu = MakePick(p, u"CBsyubetu", u"受入種別：", 6, 88);
    CBsiryou = MakePick(p, u"CBsiryou", u"資料種別：", 6, 114, {u"図書", u"雑誌", u"AV"});
    CBbetu = MakePick(p, u"CBbetu", u"別置名：", 6, 140);
    CBkyouka = MakePick(p, u"CBkyouka", u"所属・教科：", 290, 36);
    CBtana = MakePick(p, u"CBtana", u"書棚名：", 290, 62);
    Eukey = MakeValue(p, u"Eukey", u"受入年月日：", 290, 88);
    Egenbo = MakeValue(p, u"Egenbo", u"原簿番号：", 290, 114);
    Etuika = MakeValue(p, u"Etuika", u"追加データ：", 290, 140);
    CBkinka = MakePick(p, u"CBkinka", u"禁帯/可貸：", 572, 36, {u"0:可貸", u"1:禁帯"});
    // Stands until ReadCollectionDefaults succeeds and puts the stored value over it.
    CBkinka->SetText(u"0:可貸");
    Ewari = MakeValue(p, u"Ewari", u"割引率：", 572, 62);
    Ewari->SetWidth(60);
    UDwari = MakeControl<vcl::TUpDown>(p, u"UDwari", 720, 62, 16, 22);
    // The association makes the up-down write its position into the edit, so the edit's text has
    // to be set after any change of position.
    UDwari->SetAssociate(Ewari);
    UDwari->SetPosition(0);
    CBwsiki = MakePick(p, u"CBwsiki", u"割引計算式：", 572, 88, {u"0:税と一括処理", u"1:切り捨て", u"2:四捨五入"});
    CBwsiki->SetHint(u"「税と一括処理」を選ぶと、税込購入価格は、割引と税を計算した後で、一括して「税の端数処理設定」で端数処理を"
                     u"行います。内税（消費税0）の場合は、割引計算式で端数処理して下さい。");
    Eszei = MakeValue(p, u"Eszei", u"消費税：", 572, 114);
    Eszei->SetWidth(60);
    UDzei = MakeControl<vcl::TUpDown>(p, u"UDzei", 720, 114, 16, 22);
    UDzei->SetAssociate(Eszei);
    UDzei->SetPosition(0);
    CBzsiki = MakePick(p, u"CBzsiki", u"税計算式：", 572, 140, {u"0:切り捨て", u"1:四捨五入"});
    CBsaikeisan = sx::forms::MakeBox(p, u"CBsaikeisan", u"価格を再計算する", 6, 174, 160);
    Breset = MakeButton(p, u"Breset", u"全て空欄に", 572, 172, 100, 24);
    Breset->SetHint(u"このパネルの情報をすべて空欄にします。必要な項目は、再設定して下さい。");
    Breset->OnClick = [this](vcl::TObject* s) { BresetClick(s); };
    Btoday = MakeButton(p, u"Btoday", u"今日", 680, 172, 60, 24);
    Btoday->OnClick = [this](vcl::TObject* s) { BtodayClick(s); };

    // The position in this array is the kind number. It has to agree with PickBox and with the
    // order of m_lists.items, Lhen, the texts' picks and the read's pickItem, or values end up
    // under the wrong heading.
    vcl::TComboBox* picks[kPickListCount] = {CBmise, CBhimoku, CBsyubetu, CBsiryou, CBtana, CBbetu, CBkyouka};
    for (int kind = 0; kind < kPickListCount; ++kind) {
        vcl::TComboBox* box = picks[kind];
        // Narrowed from 180 to leave room for the mark: CBmise starts at 90, ends at 230, and its
        // mark stands at 233, before the next column's labels at 290.
        box->SetWidth(140);
        // The mark's visibility is also state: SaveExtendedMasterLists reads it to know which
        // lists were extended.
        auto* mark = MakeLabel(p, u"Lhen" + plat::IntToStr(kind), u"追加あり", box->Left() + 143, box->Top() + 3);
        mark->Font().SetColor(vcl::clRed);
        mark->SetVisible(false);
        Lhen[static_cast<std::size_t>(kind)] = mark;
    }

    Pkensakukekka = MakePanel(Pkobetukan, u"Pkensakukekka", 8, 340, 868, 74);
    Pkensakukekka->SetVisible(false);
    LexpTuikaari = MakeLabel(Pkensakukekka, u"LexpTuikaari",
                             u"インポートに使用するテキストデータの個別館情報を検索した結果、複数の個別館データを追加しました。"
                             u"追加された個別館情報を確認した上で、問題が無ければ＜個別館データを保存＞をクリックして下さい。"
                             u"　問題がある場合は、作業を中断して、個別館情報を適切に修正して下さい。",
                             6, 4, 640, 66);
    LexpTuikaari->SetWordWrap(true);
    Bsavekobetukan = MakeButton(Pkensakukekka, u"Bsavekobetukan", u"個別館データを保存", 660, 8, 200, 26);
    Bsavekobetukan->SetVisible(false);
    Bsavekobetukan->OnClick = [this](vcl::TObject* s) { BsavekobetukanClick(s); };
    // Does the same as Bnext. It is needed because BnextClick hides Pkobetuset for good, so when
    // the check brings the panel back, this is the button that leads on.
    Bnext2 = MakeButton(Pkensakukekka, u"Bnext2", u"次へ", 660, 40, 200, 26);
    Bnext2->OnClick = [this](vcl::TObject* s) { BnextClick(s); };
}

// Row 0 of the grid carries the column headers and the file's rows start at 1, so a grid row
// number is also the data row number used in the start and end edits.
void TDataDialog::BuildPreview()
{
    Pset1 = MakePanel(this, u"Pset1", 8, 8, 884, 180);
    // The mark's parent is the form and not Pset1, so disabling the panel, as a run does, leaves
    // the mark itself alone.
    Lpoint1 = MakeLabel(this, u"Lpoint1", u"◆", 0, 14);
    Lpoint1->Font().SetColor(vcl::clRed);
    Lpoint1->OnClick = [this](vcl::TObject* s) { BtopdataClick(s); };
    MakeLabel(Pset1, u"Lstlinetl", u"開始行番号：", 24, 6);
    Lstline = MakeLabel(Pset1, u"Lstline", u"0", 104, 6, 50, 16);
    Btopdata = MakeButton(Pset1, u"Btopdata", u"再指定", 160, 2, 70, 22);
    Btopdata->OnClick = [this](vcl::TObject* s) { BtopdataClick(s); };
    Lfilename = MakeLabel(Pset1, u"Lfilename", u"", 240, 6, 500, 16);
    BloadFile = MakeButton(Pset1, u"BloadFile", u"ファイル再読込", 760, 2, 116, 22);
    BloadFile->OnClick = [this](vcl::TObject* s) { BloadFileClick(s); };

    SGtopdata = MakeControl<vcl::TStringGrid>(Pset1, u"SGtopdata", 8, 28, kPreviewWidth, kPreviewHeight);
    SGtopdata->SetColCount(kPreviewCols);
    SGtopdata->SetRowCount(kPreviewRows);
    // Without fixed columns column 0 can be clicked as well, so it can be mapped like the others.
    SGtopdata->SetFixedCols(0);
    SGtopdata->SetFixedRows(1);
    SGtopdata->SetLeftCol(0);
    SGtopdata->SetDefaultRowHeight(kRowHeight);
    SGtopdata->SetDefaultColWidth(80);
    // Cell editing is on at first. SetEditing takes it away while pairs are being set, so that a
    // click picks a column instead of opening a cell.
    SGtopdata->SetOptions(vcl::TGridOptions{vcl::goFixedVertLine, vcl::goFixedHorzLine, vcl::goVertLine,
                                            vcl::goHorzLine, vcl::goEditing});
    for (int c = 0; c < kPreviewCols; ++c)
        SGtopdata->SetCells(c, 0, PreviewHeader(c));
    SGtopdata->OnClick = [this](vcl::TObject* s) { SGtopdataClick(s); };
    SGtopdata->OnTopLeftChanged = [this](vcl::TObject* s) { SGtopdataTopLeftChanged(s); };
    // One label for each of five visible rows, right of the grid, at 46, 62, 78, 94 and 110. The
    // step must match the grid's row height; SGtopdataTopLeftChanged fills in the texts.
    for (int i = 0; i < 5; ++i)
        Lline[static_cast<std::size_t>(i)] =
            MakeLabel(Pset1, u"Lline" + plat::IntToStr(i + 1), u"", 868, 46 + i * kRowHeight, 0);
}

// The mapping grid has a column for each target field: row 0 its caption, row 1 the header of the
// preview column paired with it, row 2 a star under the field that the next preview click will
// fill.
void TDataDialog::BuildMapping()
{
    Pset2 = MakePanel(this, u"Pset2", 8, 194, 884, 120);
    // Sits on the form, so it still takes clicks after Pset2 has been disabled at the end of
    // mapping; StartStep then enables the panel again.
    Lpoint2 = MakeLabel(this, u"Lpoint2", u"◆", 0, 200);
    Lpoint2->Font().SetColor(vcl::clRed);
    Lpoint2->OnClick = [this](vcl::TObject* s) { Lpoint2Click(s); };
    MakeLabel(Pset2, u"Ltaiou", u"データ対応：", 24, 6);
    Bsttaiou = MakeButton(Pset2, u"Bsttaiou", u"設定開始", 110, 2, 80, 22);
    Bsttaiou->OnClick = [this](vcl::TObject* s) { BsttaiouClick(s); };
    Bedtaiou = MakeButton(Pset2, u"Bedtaiou", u"設定終了", 196, 2, 80, 22);
    Bedtaiou->OnClick = [this](vcl::TObject* s) { BedtaiouClick(s); };
    Ltaiouexp = MakeLabel(Pset2, u"Ltaiouexp", u"対象のデータが表示されている列であれば、どの行でもOK", 290, 6);
    Ltaiouexp->Font().SetColor(vcl::clRed);
    Ltaiouexp->SetVisible(false);
    SGtaiou = MakeControl<vcl::TStringGrid>(Pset2, u"SGtaiou", 8, 28, kPreviewWidth, kMappingHeight);
    SGtaiou->SetColCount(kMappingColumns);
    SGtaiou->SetRowCount(3);
    SGtaiou->SetFixedCols(0);
    SGtaiou->SetFixedRows(0);
    SGtaiou->SetLeftCol(0);
    SGtaiou->SetTopRow(0);
    SGtaiou->SetDefaultRowHeight(kRowHeight);
    SGtaiou->SetDefaultColWidth(96);
    SGtaiou->SetScrollBars(vcl::ssHorizontal);
    // The grid paints every cell itself, and SGtaiouDrawCell then paints over row 0 to show the
    // target's caption in red.
    SGtaiou->SetDefaultDrawing(true);
    SGtaiou->OnClick = [this](vcl::TObject* s) { SGtaiouClick(s); };
    SGtaiou->OnDrawCell = [this](vcl::TObject* s, int c, int r, const vcl::TRect& rect, vcl::TGridDrawState st) {
        SGtaiouDrawCell(s, c, r, rect, st);
    };
    SGtaiou->OnTopLeftChanged = [this](vcl::TObject* s) { SGtaiouTopLeftChanged(s); };
    Ldellast = MakeLink(Pset2, u"Ldellast", u"選択した対応を解除", 8, 92);
    Ldellast->OnClick = [this](vcl::TObject* s) { LdellastClick(s); };
    Bdeltag = MakeButton(Pset2, u"Bdeltag", u"全対応解除", 150, 88, 90, 24);
    Bdeltag->OnClick = [this](vcl::TObject* s) { BdeltagClick(s); };
    Lsavetaiou = MakeLink(Pset2, u"Lsavetaiou", u"　対応を保存する　", 560, 92);
    Lsavetaiou->OnClick = [this](vcl::TObject* s) { LsavetaiouClick(s); };
    Lloadtaiou = MakeLink(Pset2, u"Lloadtaiou", u"　対応を読み込む　", 700, 92);
    Lloadtaiou->OnClick = [this](vcl::TObject* s) { LloadtaiouClick(s); };

    // Outside the mapping panel, so that tag mode can be switched off again.
    CBtaiou = sx::forms::MakeBox(this, u"CBtaiou", u"データのタグを利用してインポートする", 16, 318, 300);
    CBtaiou->OnClick = [this](vcl::TObject* s) { CBtaiouClick(s); };
    Lpoint3 = MakeLabel(this, u"Lpoint3", u"◆", 330, 320);
    Lpoint3->Font().SetColor(vcl::clRed);
    Lpoint3->OnClick = [this](vcl::TObject* s) { Lpoint3Click(s); };
    // FormCreate disables this button. Ending the mapping or ticking the tag box enables it, and a
    // finished check disables it again.
    BkensaKobetu = MakeButton(this, u"BkensaKobetu", u"インポートするデータの個別館情報を検査", 350, 316, 300, 24);
    BkensaKobetu->OnClick = [this](vcl::TObject* s) { BkensaKobetuClick(s); };
    Bback = MakeButton(this, u"Bback", u"データ対応設定に戻る", 660, 316, 200, 24);
    Bback->OnClick = [this](vcl::TObject* s) { BbackClick(s); };
}

void TDataDialog::BuildRange()
{
    Pset3 = MakePanel(this, u"Pset3", 8, 346, 884, 110);
    Lpoint4 = MakeLabel(this, u"Lpoint4", u"◆", 0, 352);
    Lpoint4->Font().SetColor(vcl::clRed);
    Lpoint4->OnClick = [this](vcl::TObject* s) { Lpoint3Click(s); };
    MakeLabel(Pset3, u"Lstnum", u"開始行：", 24, 8);
    Estnum = MakeEdit(Pset3, u"Estnum", 80, 4, 70);
    Estnum->SetText(u"0");
    MakeLabel(Pset3, u"Lednum", u"終了行：", 160, 8);
    Eednum = MakeEdit(Pset3, u"Eednum", 216, 4, 70);
    // A placeholder: LoadFile replaces it with the number of rows read.
    Eednum->SetText(u"999");
    CBalldata = sx::forms::MakeBox(Pset3, u"CBalldata", u"全てのデータをインポートする", 300, 6, 240);
    CBalldata->OnClick = [this](vcl::TObject* s) { CBalldataClick(s); };
    CBuwagaki = sx::forms::MakeBox(Pset3, u"CBuwagaki", u"既登録のデータは上書きする", 24, 32, 240);
    CBnotext = sx::forms::MakeBox(Pset3, u"CBnotext", u"タイトルが未入力のデータも登録する", 270, 32, 270);
    CBindex = sx::forms::MakeBox(Pset3, u"CBindex", u"インデックスを作成する", 550, 32, 200);
    CBindex->SetHint(u"既定のインデックスを作成します。インデックスを作成する分処理に時間がかかります。インポート時にはインデックスを作成せず、後で一括して作成する事を推奨します。");
    CBaddnum = sx::forms::MakeBox(Pset3, u"CBaddnum", u"登録番号の編集", 24, 58, 150);
    CBaddnum->OnClick = [this](vcl::TObject* s) { CBaddnumClick(s); };
    Eaddnum = MakeEdit(Pset3, u"Eaddnum", 180, 56, 80);
    Eaddnum->SetText(u"0");
    Eaddnum->SetVisible(false);
    Laddnum = MakeLabel(Pset3, u"Laddnum", u"※加算・減算する数値を入力します。", 270, 60);
    Laddnum->SetVisible(false);
    Binport = MakeButton(Pset3, u"Binport", u"インポート開始", 740, 60, 130, 40);
    Binport->OnClick = [this](vcl::TObject* s) { BinportClick(s); };

    MakeLabel(this, u"Llogs", u"結果ログ：", 16, 470);
    CBlogs = MakeControl<vcl::TListBox>(this, u"CBlogs", 90, 466, 500, 284);
    BBcan = MakeControl<vcl::TBitBtn>(this, u"BBcan", 760, 700, 120, 40);
    BBcan->SetCaption(u"中止");
    // Sets only the modal result. During a catalogue run the rowStarted hook notices that result
    // and shows Lkeizoku.
    BBcan->OnClick = [this](vcl::TObject*) { SetModalResult(vcl::mrCancel); };

    Pprog = MakePanel(this, u"Pprog", 600, 466, 290, 50);
    Pprog->SetVisible(false);
    MakeLabel(Pprog, u"Lprog", u"インポート実行中です・・・", 8, 4);
    PGinport = MakeControl<vcl::TProgressBar>(Pprog, u"PGinport", 8, 26, 150, 16);
    Ldatanumtl = MakeLabel(Pprog, u"Ldatanumtl", u"蔵書番号", 166, 4);
    Ldatanum = MakeLabel(Pprog, u"Ldatanum", u"", 230, 4, 56, 16);
    Lsyorinum = MakeLabel(Pprog, u"Lsyorinum", u"", 166, 26, 100, 16);
    Lkeizoku = MakeLabel(this, u"Lkeizoku", kRunGoesOnNote, 600, 522, 290, 44);
    Lkeizoku->SetWordWrap(true);
    Lkeizoku->Font().SetColor(vcl::clRed);
    Lkeizoku->SetVisible(false);

    // Both memos stay hidden and serve as working storage: the stored hook puts the record's full
    // and short text here, and IndexStoredRow reads the full text back from Mbsyosi.
    Mbsyosi = MakeControl<vcl::TMemo>(this, u"Mbsyosi", 0, 0, 10, 10);
    Mbsyosi->SetVisible(false);
    Mlsyosi = MakeControl<vcl::TMemo>(this, u"Mlsyosi", 0, 0, 10, 10);
    Mlsyosi->SetVisible(false);
}

// Prepares what lasts for the dialog's lifetime. Loading the file and starting the first step are
// left to FormActivate.
void TDataDialog::FormCreate(vcl::TObject*)
{
    // The widths before any scaling, appended once. ResizeKit1ExitResize indexes them by column,
    // so both vectors must be full before it runs.
    for (int c = 0; c < kPreviewCols; ++c)
        m_previewWidths.push_back(SGtopdata->ColWidths(c));
    for (int c = 0; c < kMappingColumns; ++c)
        m_mappingWidths.push_back(SGtaiou->ColWidths(c));

    // The order matters: the lists must be loaded before the boxes are filled, ReadCollectionMode
    // puts the file name into CBkfile, and ReadCollectionDefaults then reads that file and matches
    // its values against m_lists.
    m_lists = LoadPickLists();
    for (int kind = 0; kind < kPickListCount; ++kind)
        ShowPickList(kind);
    ListCollectionFiles();
    ReadCollectionMode();
    // 1 means that the defaults were read from the collection file, 0 that they were not.
    m_defaultFileState = ReadCollectionDefaults() == 0 ? 1 : 0;

    const sx::DictionaryRules rules = sx::DictionaryRules::Import();
    sx::LoadKanaDictionary(rules);
    sx::LoadCompoundWordDictionary(rules);
    sx::LoadDeletionDictionary(rules);
    // An indexRow that was set beforehand is kept; IndexStoredRow is just the default.
    if (!indexRow)
        indexRow = [this](int n, const ConvertedRow& row, int& step) { IndexStoredRow(n, row, step); };

    // Each step is opened by the one before: StartStep enables Pset2, the end of mapping enables
    // BkensaKobetu, and BkensaKobetuClick enables Pset3.
    Pset2->SetEnabled(false);
    Pset3->SetEnabled(false);
    BkensaKobetu->SetEnabled(false);
    Ttimer->SetEnabled(true);

    const sx::ScreenLimits screen = MainForm ? MainForm->Screen() : sx::ScreenLimits{vcl::Screen->Width(),
                                                                                      vcl::Screen->Height()};
    // Takes the place of the main form's switch when there is none. It is static so that the
    // address handed over below stays valid after this method returns.
    static bool ownSwitch = false;
    bool* keep = MainForm ? &MainForm->KeepWindowStates() : &ownSwitch;
    const sx::WindowRect design{Left(), Top(), Width(), Height()};
    m_placement = std::make_unique<sx::WindowPlacement>(
        u"sxz_inport_2", design, screen,
        sx::PlacementVariant::Shared(sx::PlacementVariant::ApplyAt::EveryActivation, keep));
    m_placement->Load(design);
}

// Puts the mapping step back to its start after a file change. The pairs in row 1 of SGtaiou are
// not cleared, so they stay until they are overwritten or removed.
void TDataDialog::ResetMappingState()
{
    m_startRowPicking = false;
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{SGtaiou, Bsttaiou, Bedtaiou, Lloadtaiou, Lsavetaiou})
        c->SetEnabled(true);
    CBtaiou->SetChecked(false);
    // Comes after the box is unticked, so the mode is off whatever the box's handler did.
    m_mappingMode = false;
}

// Outside a run each activation starts over: it reloads the file, sets the captions for the kind
// of data and goes back to choosing the start row. If the file cannot be loaded, no step is
// started.
void TDataDialog::FormActivate(vcl::TObject*)
{
    // The run processes window messages, so an activation can arrive between two rows. Reloading
    // then would replace the grid rows that are being imported.
    if (m_running)
        return;
    ResetMappingState();
    // The caption's Tag keeps the kind of data. It is the source when there is no main form, and
    // BinportClick reads it to choose the importer.
    const int kind = MainForm ? MainForm->DataKind() : Lfilename->Tag();
    Lfilename->SetTag(kind);
    if (MainForm)
        Lfilename->SetCaption(MainForm->Efilename->Text());
    if (!LoadFile())
        return;
    if (kind == kKindCatalogue) {
        for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{CBuwagaki, CBindex, CBaddnum, CBnotext})
            c->SetVisible(true);
    } else {
        CBuwagaki->SetVisible(false);
    }
    Ldatanumtl->SetCaption(DataNumberCaption(kind));
    const std::vector<UnicodeString>& captions = TargetFieldCaptions(kind);
    for (std::size_t c = 0; c < captions.size(); ++c)
        SGtaiou->SetCells(static_cast<int>(c), 0, captions[c]);
    // Called after the captions are set, as it redraws row 0 with the first field as target.
    SetTarget(0);
    LkobetukanData->SetVisible(m_defaultFileState == 1);
    StartStep(1, true);
    SGtopdataTopLeftChanged(SGtopdata);
    // The placement gets the present bounds and may change them; they are applied only if it
    // answers true.
    if (m_placement) {
        sx::WindowRect rect{Left(), Top(), Width(), Height()};
        if (m_placement->Activated(rect))
            SetBounds(rect.left, rect.top, rect.width, rect.height);
    }
}

// Reads into a local object first and touches the grid only after success, so a failed load shows
// its message and leaves the rows of the previous file in place.
bool TDataDialog::LoadFile()
{
    ImportFile file;
    const int result = LoadImportFile(Lfilename->Caption(), file);
    if (result == kNoSuchFile) {
        vcl::ShowMessage(kNoSuchFileMessage);
        return false;
    }
    if (result == kNoData) {
        vcl::ShowMessage(kNoDataMessage);
        return false;
    }
    if (result == kDamaged) {
        vcl::ShowMessage(kDamagedFileMessage + Lfilename->Caption());
        return false;
    }
    if (result != kLoaded) {
        vcl::ShowMessage(u"ファイルを読み込めません！\n" + Lfilename->Caption());
        return false;
    }
    // Data starts in grid row 1, so the row count is also the last row: 120 rows fill rows 1 to
    // 120.
    Eednum->SetText(plat::IntToStr(static_cast<long long>(file.cells.size())));
    // Nothing of an earlier file may remain.
    for (int row = 1; row <= m_loadedRows; ++row)
        SGtopdata->Rows(row).Clear();
    int row = 0;
    for (const std::vector<UnicodeString>& cells : file.cells) {
        // The increment comes first, which keeps row 0 for the headers. Three rows land in 1 to 3
        // and m_loadedRows becomes 3; a following file of two rows then has all three cleared
        // before it is written.
        plat::TStringList& target = SGtopdata->Rows(++row);
        // Holds back change notices until EndUpdate, so the grid need not react to each single
        // cell.
        target.BeginUpdate();
        for (const UnicodeString& cell : cells)
            target.Add(cell);
        target.EndUpdate();
    }
    m_loadedRows = row;
    return true;
}

// Changes the file but not the kind of data: the Tag of Lfilename stays as FormActivate set it,
// and so do the field captions. Cancelling the file dialog changes nothing.
void TDataDialog::BloadFileClick(vcl::TObject*)
{
    if (!MainForm)
        return;
    if (!MainForm->ODfile->Execute())
        return;
    Lfilename->SetCaption(MainForm->ODfile->FileName());
    MainForm->BackToDataRoot();
    ResetMappingState();
    if (!LoadFile())
        return;
    SetTarget(0);
    LkobetukanData->SetVisible(m_defaultFileState == 1);
    StartStep(1, true);
    vcl::ShowMessage(u"新しいファイルを読み込んだ場合は、\nこの画面の設定を再度正しく設定して下さい。");
}

// Moves the blinking mark to the step and opens the mapping panel. With picking set, the next
// click in the preview is taken as the start row; without it, a pick that is already pending stays
// pending.
void TDataDialog::StartStep(int step, bool picking)
{
    m_step = step;
    if (picking)
        m_startRowPicking = true;
    Pset2->SetEnabled(true);
    // FormCloseQuery stops the timer, so it has to be started again when the dialog is used once
    // more.
    Ttimer->SetEnabled(true);
}

// One click has two possible meanings, and a pending start row comes first. A click on row 3,
// column 5 then makes 3 the start row and ignores the column. In mapping mode the same click pairs
// column 5 with the target field and ignores the row.
void TDataDialog::SGtopdataClick(vcl::TObject*)
{
    if (m_running)
        return;
    if (m_startRowPicking) {
        const int start = SGtopdata->Row();
        Estnum->SetText(plat::IntToStr(start));
        // The number is kept twice: RunRange reads the text, CheckImportCollectionData reads the
        // Tag. Both must be written together.
        Estnum->SetTag(start);
        Lstline->SetCaption(plat::IntToStr(start));
        m_startRowPicking = false;
        m_step = 2;
        // Only column 0 is handed over, so the other columns have no influence on the end row that
        // is found.
        const int end = EndRowFromStart(start, [this](int row) { return SGtopdata->Cells(0, row); });
        Eednum->SetText(plat::IntToStr(end));
        Eednum->SetTag(end);
        return;
    }
    if (!m_mappingMode)
        return;
    // The column's header text is stored and not its number. MappingRow collects these texts and
    // PrepareFieldMapping turns them into the mapping.
    SGtaiou->SetCells(m_targetColumn, 1, PreviewHeader(SGtopdata->Col()));
    // Moving on at once lets the user fill several fields with one click each.
    SetTarget(NextTargetColumn(m_targetColumn));
}

// Keeps the five row labels in step with scrolling: with row 7 on top they stand for rows 7 to 11.
void TDataDialog::SGtopdataTopLeftChanged(vcl::TObject*)
{
    const int top = SGtopdata->TopRow();
    for (int i = 0; i < 5; ++i)
        Lline[static_cast<std::size_t>(i)]->SetCaption(RowLabel(top + i));
}

// The one place where the target changes. It rewrites the whole of row 2, so exactly one star is
// left, and moves the selection along, on which LdellastClick depends.
void TDataDialog::SetTarget(int col)
{
    m_targetColumn = col;
    for (int c = 0; c < kMappingColumns; ++c)
        SGtaiou->SetCells(c, 2, c == col ? u"*" : u"");
    // Moved without a handler, so the move is never taken for the user's choice.
    SGtaiou->SetSelection(vcl::TGridRect{col, 2, col, 2});
    // Scrolls only if the column is out of view: left of the first visible column, or with an
    // empty cell rectangle. With column 4 leftmost, target 2 makes column 2 the leftmost.
    if (col < SGtaiou->LeftCol() || SGtaiou->CellRect(col, 0).Width() == 0)
        SGtaiou->SetLeftCol(col);
    // The caption's colour depends on m_targetColumn, so both the old and the new target have to
    // be painted again.
    SGtaiou->Invalidate();
}

void TDataDialog::BtopdataClick(vcl::TObject*)
{
    StartStep(1, true);
}

void TDataDialog::Lpoint2Click(vcl::TObject*)
{
    StartStep(2, true);
}

void TDataDialog::Lpoint3Click(vcl::TObject*)
{
    m_step = 3;
    Ttimer->SetEnabled(true);
}

// From here preview clicks write pairs. Editing is switched off first, or those clicks could open
// a cell for typing.
void TDataDialog::BsttaiouClick(vcl::TObject*)
{
    m_mappingMode = true;
    SetEditing(false);
    Ltaiouexp->SetVisible(true);
}

// Closes the mapping panel and opens the check. The pairs stay in the grid, where the check and
// the run read them; BbackClick opens the panel again.
void TDataDialog::BedtaiouClick(vcl::TObject*)
{
    m_mappingMode = false;
    SetEditing(true);
    Ltaiouexp->SetVisible(false);
    m_step = 3;
    Pset2->SetEnabled(false);
    BkensaKobetu->SetEnabled(true);
}

// Lets the user choose a field out of turn; the next preview click in mapping mode fills it.
void TDataDialog::SGtaiouClick(vcl::TObject*)
{
    SetTarget(SGtaiou->Col());
}

void TDataDialog::SGtaiouDrawCell(vcl::TObject*, int col, int row, const vcl::TRect& rect, vcl::TGridDrawState)
{
    if (row != 0)
        return;
    vcl::TCanvas& canvas = SGtaiou->Canvas();
    canvas.Font().SetColor(col == m_targetColumn ? vcl::clRed : vcl::clBlack);
    canvas.FillRect(rect);
    canvas.TextOut(rect.Left + 2, rect.Top + 1, SGtaiou->Cells(col, row));
}

void TDataDialog::SGtaiouTopLeftChanged(vcl::TObject*)
{
    // Only horizontal scrolling is wanted, as the captions are in row 0. The test also ends the
    // chain of events: the change made here may raise the event again, and then the row is already
    // 0.
    if (SGtaiou->TopRow() != 0)
        SGtaiou->SetTopRow(0);
}

// Empties the pair and keeps the field as target, so the next click in the preview can set it
// anew.
void TDataDialog::LdellastClick(vcl::TObject*)
{
    SGtaiou->SetCells(SGtaiou->Selection().Left, 1, u"");
}

void TDataDialog::BdeltagClick(vcl::TObject*)
{
    for (int c = 0; c < kMappingColumns; ++c)
        SGtaiou->SetCells(c, 1, u"");
    SGtaiou->SetLeftCol(0);
    SetTarget(0);
}

// With tags the pairs are not used, so the mapping controls are locked and the dialog goes
// straight to the check, as BedtaiouClick does.
void TDataDialog::CBtaiouClick(vcl::TObject*)
{
    const bool tags = CBtaiou->Checked();
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{SGtaiou, Bsttaiou, Bedtaiou, Lloadtaiou, Lsavetaiou})
        c->SetEnabled(!tags);
    // Switched off for both states of the box, so preview clicks write pairs again only after
    // BsttaiouClick.
    m_mappingMode = false;
    if (!tags)
        return;
    SetEditing(true);
    Ltaiouexp->SetVisible(false);
    m_step = 3;
    Pset2->SetEnabled(false);
    BkensaKobetu->SetEnabled(true);
}

MappingRow TDataDialog::MappingRow() const
{
    // The qualified name is needed: inside the class, MappingRow means this method, which hides
    // the type.
    sx::inport::MappingRow row;
    for (int c = 0; c < kMappingColumns; ++c)
        row[static_cast<std::size_t>(c)] = SGtaiou->Cells(c, 1);
    return row;
}

// The counterpart of MappingRow(). It writes only row 1, so captions and target stay.
void TDataDialog::SetMappingRow(const sx::inport::MappingRow& row)
{
    for (int c = 0; c < kMappingColumns; ++c)
        SGtaiou->SetCells(c, 1, row[static_cast<std::size_t>(c)]);
}

void TDataDialog::LsavetaiouClick(vcl::TObject*)
{
    if (!MainForm)
        return;
    // The same dialog object also picks the data file, so its name is cleared here; otherwise that
    // file would be offered as the place to save the mapping.
    MainForm->ODfile->SetFileName(u"");
    if (!MainForm->ODfile->Execute())
        return;
    MainForm->BackToDataRoot();
    const UnicodeString path = MainForm->ODfile->FileName();
    if (SaveFieldMapping(path, MappingRow()) == 0)
        vcl::ShowMessage(path + u" に保存しました。");
}

void TDataDialog::LloadtaiouClick(vcl::TObject*)
{
    if (!MainForm || !MainForm->ODfile->Execute())
        return;
    MainForm->BackToDataRoot();
    // Starts from the current pairs and is written back only on result 0, so a failed load leaves
    // the grid's mapping as it was.
    sx::inport::MappingRow row = MappingRow();
    const int result = LoadFieldMapping(MainForm->ODfile->FileName(), row);
    if (result == 0)
        SetMappingRow(row);
    else if (result == -2)
        vcl::ShowMessage(kDamagedFileMessage + MainForm->ODfile->FileName());
}

void TDataDialog::CBalldataClick(vcl::TObject*)
{
    // Looks for the end through column 0 and leaves the start row alone. Text and Tag are both
    // set, for the run and for the check.
    const int end = EndRowForAllData([this](int row) { return SGtopdata->Cells(0, row); });
    Eednum->SetText(plat::IntToStr(end));
    Eednum->SetTag(end);
}

void TDataDialog::CBaddnumClick(vcl::TObject*)
{
    if (CBaddnum->Checked()) {
        // A hidden control cannot take the focus in the VCL, so the edit is shown before SetFocus.
        Eaddnum->SetVisible(true);
        Laddnum->SetVisible(true);
        Eaddnum->SetFocus();
    } else {
        // Back to 0, so no old offset is waiting when the box is ticked again.
        Eaddnum->SetText(u"0");
        Eaddnum->SetVisible(false);
        Laddnum->SetVisible(false);
    }
}

// Closing Pset3 means that the import can be reached again only through another check, since
// BkensaKobetuClick is what enables that panel.
void TDataDialog::BbackClick(vcl::TObject*)
{
    m_step = 2;
    Pset2->SetEnabled(true);
    Pset3->SetEnabled(false);
}

// Opens the import step whether or not additions were found. If there were some, the
// per-collection panel is laid over the steps again, so that the user sees and can save them
// first.
void TDataDialog::BkensaKobetuClick(vcl::TObject*)
{
    if (!CBtaiou->Checked()) {
        // Built only to find out whether any usable pair exists; CheckImportCollectionData and
        // BinportClick build their own. In tag mode no mapping is needed and the test is skipped.
        FieldMapping mapping;
        if (!PrepareFieldMapping(MappingRow(), mapping)) {
            vcl::ShowMessage(kNoMappingMessage);
            return;
        }
    }
    if (CheckImportCollectionData() == 1) {
        Pkobetukan->SetVisible(true);
        Pkensakukekka->SetVisible(true);
        Bsavekobetukan->SetVisible(true);
    }
    Pset3->SetEnabled(true);
    BkensaKobetu->SetEnabled(false);
    m_step = 4;
}

// ---- the per-collection panel

namespace {

// Turns a kind number into its box. The order must be the one used for picks in BuildPanel.
vcl::TComboBox* PickBox(TDataDialog& d, int kind)
{
    vcl::TComboBox* boxes[kPickListCount] = {d.CBmise, d.CBhimoku, d.CBsyubetu, d.CBsiryou,
                                             d.CBtana, d.CBbetu,   d.CBkyouka};
    return boxes[kind];
}

} // namespace

void TDataDialog::ListCollectionFiles()
{
    CBkfile->Items().Clear();
    // The qualified call reaches the library function; the bare name would be this method again.
    for (const UnicodeString& path : sx::inport::ListCollectionFiles())
        CBkfile->Items().Add(path);
}

// Returns -1 and leaves the controls alone if no stored mode can be read. A panelOption other than
// 0 or 1 leaves the panel as it stands. The file name set at the end is what
// ReadCollectionDefaults opens next.
int TDataDialog::ReadCollectionMode()
{
    CollectionMode mode;
    if (sx::inport::ReadCollectionMode(mode) != 0)
        return -1;
    if (mode.listMode)
        RBkobetu_list->SetChecked(true);
    if (mode.panelOption == 1) {
        CBkoteiKobetu->SetChecked(true);
        Pkobetufile->SetVisible(true);
        Lexphokan->SetVisible(true);
    } else if (mode.panelOption == 0) {
        Pkobetufile->SetVisible(false);
    }
    if (mode.fileGiven)
        CBkfile->SetText(mode.file);
    return 0;
}

// Fills the panel from the file named in CBkfile. Everything is read into a local object first, so
// on -1 the values already shown are kept.
int TDataDialog::ReadCollectionDefaults()
{
    CollectionDefaultsRead read;
    const int result = sx::inport::ReadCollectionDefaults(CBkfile->Text(), m_lists, read);
    if (result != 0)
        return -1;
    const CollectionPanelTexts& t = read.texts;
    // The up-down writes its number into the edit; the edit then shows the value as stored.
    UDwari->SetPosition(plat::LeadingInt(t.wari));
    Ewari->SetText(t.wari);
    UDzei->SetPosition(plat::LeadingInt(t.zei));
    Eszei->SetText(t.zei);
    Eukey->SetText(t.ukey);
    Egenbo->SetText(t.genbo);
    Etuika->SetText(t.tuika);
    // The selection is dropped before the text is set, so a stored text that matches no list item
    // can be shown too.
    CBwsiki->SetItemIndex(-1);
    CBwsiki->SetText(t.wsiki);
    CBzsiki->SetItemIndex(-1);
    CBzsiki->SetText(t.zsiki);
    CBkinka->SetItemIndex(-1);
    CBkinka->SetText(t.kinka);
    for (int kind = 0; kind < kPickListCount; ++kind) {
        vcl::TComboBox* box = PickBox(*this, kind);
        // An index into the list of this kind, or negative if there was no match, which empties
        // the box. The boxes must therefore hold the items of m_lists in the same order, as
        // ShowPickList fills them.
        const int item = read.pickItem[static_cast<std::size_t>(kind)];
        box->SetItemIndex(item);
        if (item < 0)
            box->SetText(u"");
    }
    CBsaikeisan->SetChecked(t.recalc);
    return 0;
}

// Writes the panel as texts, typed entries included, and not as item numbers. Codes above 1 are
// shown as file errors; the remaining failures get the plain message.
int TDataDialog::WriteCollectionDefaults()
{
    CollectionPanelTexts t;
    t.wari = Ewari->Text();
    t.zei = Eszei->Text();
    t.ukey = Eukey->Text();
    t.genbo = Egenbo->Text();
    t.tuika = Etuika->Text();
    t.wsiki = CBwsiki->Text();
    t.zsiki = CBzsiki->Text();
    t.kinka = CBkinka->Text();
    for (int kind = 0; kind < kPickListCount; ++kind)
        t.picks[static_cast<std::size_t>(kind)] = PickBox(*this, kind)->Text();
    t.recalc = CBsaikeisan->Checked();
    const int result = sx::inport::WriteCollectionDefaults(CBkfile->Text(), t);
    if (result == 0) {
        vcl::ShowMessage(u"保存しました。");
    } else if (result == -1) {
        return -1; // no default file of the suite's own chosen
    } else if (result > 1) {
        sx::ShowFileError(CBkfile->Text(), result);
    } else {
        vcl::ShowMessage(u"保存できませんでした！");
    }
    return 0;
}

// Goes through the chosen rows and compares their collection data with m_lists. Lists that gained
// entries are marked and shown again. Start and end come from the Tags that SGtopdataClick and
// CBalldataClick set.
int TDataDialog::CheckImportCollectionData()
{
    const int start = Estnum->Tag();
    const int end = Eednum->Tag();
    FieldMapping mapping;
    CollectionCheckSource source;
    source.cell = [this](int col, int row) { return SGtopdata->Cells(col, row); };
    source.tagMode = CBtaiou->Checked();
    if (!source.tagMode) {
        PrepareFieldMapping(MappingRow(), mapping);
        // The source keeps only a pointer, so the mapping is declared outside this block and lives
        // until the check is over.
        source.mapping = &mapping;
    }
    // Ten more than the distance, so the bar does not fill up early: rows 3 to 12 give a maximum
    // of 19. The rest is filled when the check ends.
    PGBdata->SetMax(end + 10 - start);
    PGBdata->SetPosition(0);
    PGBdata->SetVisible(true);
    std::array<bool, kPickListCount> extended{};
    sx::inport::CheckImportCollectionData(start, end, source, m_lists, extended,
                                          [this] { PGBdata->SetPosition(PGBdata->Position() + 1); });
    for (int kind = 0; kind < kPickListCount; ++kind) {
        const auto k = static_cast<std::size_t>(kind);
        if (!extended[k])
            continue;
        Lhen[k]->SetVisible(true);
        Bsavekobetukan->SetVisible(true);
        ShowPickList(kind);
    }
    PGBdata->SetPosition(PGBdata->Max());
    PGBdata->SetVisible(false);
    // Answers from the button's visibility, so additions found by an earlier check count as well.
    return Bsavekobetukan->Visible() ? 1 : 0;
}

void TDataDialog::ShowPickList(int kind)
{
    vcl::TComboBox* box = PickBox(*this, kind);
    // Clearing the items can take the box's text with it, so the text is kept and put back, even
    // if it is not in the list.
    const UnicodeString text = box->Text();
    box->Items().Clear();
    for (const UnicodeString& item : m_lists.items[static_cast<std::size_t>(kind)])
        box->Items().Add(item);
    box->SetText(text);
}

// Saves only the lists whose mark is visible. The boxes are then refilled from m_lists whatever
// the result, and before a message is shown.
void TDataDialog::SaveExtendedMasterLists()
{
    std::array<bool, kPickListCount> extended{};
    for (int kind = 0; kind < kPickListCount; ++kind)
        extended[static_cast<std::size_t>(kind)] = Lhen[static_cast<std::size_t>(kind)]->Visible();
    // Receives the kind whose file could not be written, so that the error can name its path.
    int failed = -1;
    const int err = sx::inport::SaveExtendedMasterLists(m_lists, extended, sx::TerminalEnv().terminalNumber,
                                                         sx::Locking().mode, &failed);
    for (int kind = 0; kind < kPickListCount; ++kind) {
        if (extended[static_cast<std::size_t>(kind)])
            ShowPickList(kind);
    }
    // Tested first because a refused lock has a message of its own and is not reported as an error
    // of one list's file.
    if (err == sx::kSettingsLockRefused)
        vcl::ShowMessage(u"個別館データを保存できませんでした！");
    else if (err != 0)
        sx::ShowFileError(MasterListPath(failed), err);
    else
        vcl::ShowMessage(u"個別館データを更新しました。");
}

void TDataDialog::RBkobetu_textClick(vcl::TObject*)
{
    m_defaultFileState = 0;
    Lexpfile->SetVisible(false);
    Lexptext->SetVisible(true);
}

// Reads the collection file again, which puts its values over what had been typed into the panel.
void TDataDialog::RBkobetu_listClick(vcl::TObject*)
{
    m_defaultFileState = ReadCollectionDefaults() == 0 ? 1 : 0;
    Lexpfile->SetVisible(true);
    Lexptext->SetVisible(false);
}

void TDataDialog::CBkoteiKobetuClick(vcl::TObject*)
{
    Pkobetufile->SetVisible(CBkoteiKobetu->Checked());
    Lexphokan->SetVisible(CBkoteiKobetu->Checked());
}

// Saves the choice of method, the tick and the file name. The values in the panel go into the
// collection file through BkfileSaveClick.
void TDataDialog::BksaveClick(vcl::TObject*)
{
    const int err = WriteCollectionMode(RBkobetu_list->Checked(), CBkoteiKobetu->Checked(), CBkfile->Text());
    vcl::ShowMessage(err == 0 ? u"設定を保存しました。" : u"設定を保存できませんでした！");
}

void TDataDialog::CBkfileClick(vcl::TObject*)
{
    // On failure the panel still shows the previous values, as ReadCollectionDefaults changes
    // nothing then.
    if (ReadCollectionDefaults() != 0) {
        m_defaultFileState = 0;
        vcl::ShowMessage(u"個別館データファイルが不在です！");
    } else {
        m_defaultFileState = 1;
    }
}

void TDataDialog::BnewKDfileClick(vcl::TObject*)
{
    // An empty path means that there is no new file to use, and the box keeps its text.
    const UnicodeString path = NewCollectionFilePath();
    if (path.empty())
        return;
    // Looks the path up first, so choosing the same name twice gives no second entry.
    if (CBkfile->Items().IndexOf(path) < 0)
        CBkfile->Items().Add(path);
    CBkfile->SetText(path);
}

void TDataDialog::BkfileSaveClick(vcl::TObject*)
{
    WriteCollectionDefaults();
}

// Also empties the file name in CBkfile, so a file has to be chosen again before the panel can be
// saved.
void TDataDialog::BresetClick(vcl::TObject*)
{
    for (vcl::TComboBox* box : {CBkfile, CBmise, CBwsiki, CBhimoku, CBzsiki, CBbetu, CBtana, CBsyubetu, CBkyouka,
                                CBkinka, CBsiryou}) {
        box->SetItemIndex(-1);
        box->SetText(u"");
    }
    for (vcl::TEdit* edit : {Ewari, Eszei, Eukey, Etuika, Egenbo})
        edit->SetText(u"");
    CBsaikeisan->SetChecked(false);
}

void TDataDialog::BtodayClick(vcl::TObject*)
{
    const plat::DateTime now = plat::Now();
    // Month and day are padded to two digits: month 3 and day 5 end in /03/05.
    Eukey->SetText(plat::IntToStr(now.year) + u"/" + plat::IntToStrZ(now.month, 2) + u"/" +
                   plat::IntToStrZ(now.day, 2));
}

// Uncovers the steps that were built beneath the panel; the panel's settings stay in its controls,
// where RunOptions reads them.
void TDataDialog::BnextClick(vcl::TObject*)
{
    Pkobetuset->SetVisible(false);
    Pkobetukan->SetVisible(false);
}

void TDataDialog::BbefourClick(vcl::TObject*)
{
    SetModalResult(vcl::mrCancel);
}

void TDataDialog::BsavekobetukanClick(vcl::TObject*)
{
    SaveExtendedMasterLists();
}

// Step 2 blinks the second mark, because marks count from 0. In steps 1 and 2 the other marks are
// kept visible; in steps 3 and 4 they are left as they are. Step 0, set on closing and after a
// run, stops the blinking.
void TDataDialog::TtimerTimer(vcl::TObject*)
{
    vcl::TLabel* marks[4] = {Lpoint1, Lpoint2, Lpoint3, Lpoint4};
    if (m_step < 1 || m_step > 4)
        return;
    m_markShown = !m_markShown;
    for (int i = 0; i < 4; ++i) {
        if (i == m_step - 1)
            marks[i]->SetVisible(m_markShown);
        else if (m_step <= 2)
            marks[i]->SetVisible(true);
    }
}

// Scales both grids from their design sizes. With x and y at 1.5 the width 859 becomes 1288.5 and
// so 1289, the mapping height 55 becomes 83, and rows grow from 16 to 24.
void TDataDialog::ResizeKit1ExitResize(vcl::TObject*, double x, double y)
{
    SGtopdata->SetWidth(RoundHalfUp(kPreviewWidth * x));
    SGtopdata->SetHeight(RoundHalfUp(kPreviewHeight * y));
    SGtaiou->SetWidth(RoundHalfUp(kPreviewWidth * x));
    SGtaiou->SetHeight(RoundHalfUp(kMappingHeight * y));
    for (int c = 0; c < kPreviewCols; ++c)
        SGtopdata->SetColWidths(c, RoundHalfUp(m_previewWidths[static_cast<std::size_t>(c)] * x));
    for (int c = 0; c < kMappingColumns; ++c)
        SGtaiou->SetColWidths(c, RoundHalfUp(m_mappingWidths[static_cast<std::size_t>(c)] * x));
    SGtopdata->SetDefaultRowHeight(RoundHalfUp(kRowHeight * y));
    SGtaiou->SetDefaultRowHeight(RoundHalfUp(kRowHeight * y));
}

// Never refuses to close. It saves the bounds if the placement asks for it and stops the blinking,
// which StartStep can start again.
void TDataDialog::FormCloseQuery(vcl::TObject*, bool& canClose)
{
    canClose = true;
    if (m_placement && m_placement->RestoreFlag())
        m_placement->Save(sx::WindowRect{Left(), Top(), Width(), Height()}, 1);
    m_step = 0;
    Ttimer->SetEnabled(false);
}

// Removes what the last run left behind: its log lines, the note about waiting for the end, and
// the button caption that BinportClick changed.
void TDataDialog::ResetForNewFile()
{
    CBlogs->Items().Clear();
    Lkeizoku->SetVisible(false);
    BBcan->SetCaption(u"中止");
}

void TDataDialog::EnableDuringRun(bool enabled)
{
    // A second click must not start a run inside the running one, and the
    // job's settings stay as the run took them; afterwards each control is
    // back as it stood.
    if (!enabled) {
        // The states are recorded at the moment of disabling, so each call with false must be
        // followed by one with true. A second false in between would record everything as
        // disabled.
        m_enabledBeforeRun.clear();
        for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{Binport, BloadFile, Pset1, Pset2, Pkobetukan,
                                                                       CBtaiou, BkensaKobetu, Bback})
            m_enabledBeforeRun.emplace_back(c, c->Enabled());
    }
    // With false every listed control is disabled. With true only those come back that were
    // enabled before: BkensaKobetu, switched off by the check, stays off. BBcan is not listed, so
    // it can be clicked during a run.
    for (const auto& [control, wasEnabled] : m_enabledBeforeRun)
        control->SetEnabled(enabled && wasEnabled);
}

// Changes just the editing option and leaves the grid lines as they were set.
void TDataDialog::SetEditing(bool on)
{
    const vcl::TGridOptions editing{vcl::goEditing};
    SGtopdata->SetOptions(on ? SGtopdata->Options() + editing : SGtopdata->Options() - editing);
}

// Collects the settings of a run except the mapping, which BinportClick adds. The options point to
// m_lists and do not copy it, so the lists must outlive the run.
ConversionOptions TDataDialog::RunOptions() const
{
    ConversionOptions options;
    options.tagMode = CBtaiou->Checked();
    options.numberOffset = NumberOffset(CBaddnum->Checked(), Eaddnum->Text());
    options.listOption = RBkobetu_list->Checked();
    options.panelOption = CBkoteiKobetu->Checked();
    options.recompute = CBsaikeisan->Checked();
    options.lists = &m_lists;
    // The values go by position, and their order differs from that of the kind numbers: here
    // CBbetu and CBkyouka come before CBtana. A box added or moved must keep to the order
    // TakePanelValues expects.
    options.panel = TakePanelValues({CBmise->Text(), CBhimoku->Text(), CBsyubetu->Text(), CBsiryou->Text(),
                                     CBbetu->Text(), CBkyouka->Text(), CBtana->Text(), Eukey->Text(), Egenbo->Text(),
                                     Etuika->Text(), CBkinka->Text(), Ewari->Text(), CBwsiki->Text(), Eszei->Text(),
                                     CBzsiki->Text()});
    return options;
}

// Checks the settings, locks the controls, imports row by row through hooks that read the grid and
// report back, then unlocks and reports the counts. Both leaving points before the lock need
// nothing undone.
void TDataDialog::BinportClick(vcl::TObject*)
{
    // Messages are processed while a catalogue run goes on, so this handler could be entered again
    // from within itself.
    if (m_running)
        return;
    CBlogs->Items().Clear();
    const int offset = NumberOffset(CBaddnum->Checked(), Eaddnum->Text());
    Eaddnum->SetTag(offset);
    // Taken from the edits' texts, so numbers typed by hand count here.
    const RowRange range = RunRange(Estnum->Text(), Eednum->Text());
    ConversionOptions options = RunOptions();
    // Besides testing the pairs, this call fills the mapping that the importers use.
    if (!options.tagMode && !PrepareFieldMapping(MappingRow(), options.mapping)) {
        vcl::ShowMessage(kNoMappingMessage);
        return;
    }
    PGinport->SetMax(range.end - range.start);
    PGinport->SetPosition(1);
    Pprog->SetVisible(true);
    Lkeizoku->SetVisible(false);

    // Must be set before the first row, as the first rowStarted call already lets other events in.
    m_running = true;
    m_endRequested = false;
    EnableDuringRun(false);
    RunCounts counts;
    const int kind = Lfilename->Tag();
    if (kind == kKindCatalogue) {
        RunHooks hooks;
        hooks.cell = [this](int col, int row) { return SGtopdata->Cells(col, row); };
        hooks.rowStarted = [this](int progress, int row) {
            // Lets the window repaint and take a click on 中止 between rows; without it the dialog
            // would not respond until the end.
            vcl::Application->ProcessMessages();
            // A close asked for meanwhile (中止, the window's close) takes
            // effect after the run: say so at once, without a box that
            // would hold the run until answered. A program that closes
            // ends the run after this row and has no one to tell.
            if (ModalResult() != vcl::mrNone && !m_endRequested && !Lkeizoku->Visible()) {
                Lkeizoku->SetVisible(true);
                Lkeizoku->Repaint();
            }
            vcl::Screen->SetCursor(vcl::crHourGlass);
            PGinport->SetPosition(progress);
            Lsyorinum->SetCaption(plat::IntToStr(row));
            Pprog->Repaint();
            if (onRunRow)
                onRunRow(row);
        };
        hooks.storeUntitled = [this] { return CBnotext->Checked(); };
        hooks.overwrite = [this] { return CBuwagaki->Checked(); };
        hooks.buildIndex = [this] { return CBindex->Checked(); };
        // Leaves the record's texts in the hidden memos. IndexStoredRow reads Mbsyosi, so this has
        // to happen before that record is indexed.
        hooks.stored = [this](int n, const StoreOutcome& stored) {
            Ldatanum->SetCaption(plat::IntToStr(n));
            Mbsyosi->SetText(stored.fullText);
            Mlsyosi->SetText(stored.shortText);
        };
        if (indexRow)
            hooks.indexRow = indexRow;
        hooks.result = [this](const UnicodeString& line) { CBlogs->Items().Add(line); };
        // Asked by the importer during the run, so a requested end leaves the rows already done
        // and still reaches the closing code below.
        hooks.stopRequested = [this] { return m_endRequested; };
        ImportCatalogueRows(range.start, range.end, options, hooks, counts);
    } else if (kind == kKindOrders) {
        // An order run has fewer hooks: no message processing, no request to stop and no index. Of
        // the options it takes only the tag mode and the mapping.
        OrderHooks hooks;
        hooks.cell = [this](int col, int row) { return SGtopdata->Cells(col, row); };
        hooks.rowStarted = [this](int progress, int row) {
            vcl::Screen->SetCursor(vcl::crHourGlass);
            PGinport->SetPosition(progress);
            Lsyorinum->SetCaption(plat::IntToStr(row));
            Pprog->Repaint();
        };
        hooks.showNumber = [this](const UnicodeString& number) { Ldatanum->SetCaption(number); };
        hooks.result = [this](const UnicodeString& line) { CBlogs->Items().Add(line); };
        ImportOrderRows(range.start, range.end, options.tagMode, options.mapping, hooks, counts);
    }
    const UnicodeString detail = CompletionDetail(kind, counts.imported, counts.errors);
    m_step = 0;
    vcl::Screen->SetCursor(vcl::crDefault);
    PGinport->SetPosition(PGinport->Max());
    PGinport->Repaint();
    Pprog->SetVisible(false);
    if (MainForm) {
        for (vcl::TPanel* panel : {MainForm->Psyosi, MainForm->Phat, MainForm->Pkasidasi, MainForm->Puser})
            panel->SetVisible(false);
    }
    // Everything is unlocked before the closing message or Close, so the dialog is in its normal
    // state whichever way it ends.
    EnableDuringRun(true);
    m_running = false;
    if (m_endRequested) {
        // No one is there to read the closing box: the log says what was done.
        sx::WriteLogLine(0, u"201", u"057", u"インポート処理完了", detail);
        Close();
        return;
    }
    // The box waits for an answer, so in this branch the log line is written after the user has
    // confirmed it.
    vcl::ShowMessage(ClosingMessage(counts.imported, counts.errors));
    sx::WriteLogLine(0, u"201", u"057", u"インポート処理完了", detail);
    // Nothing is left to be stopped, so the button now reads as closing; ResetForNewFile sets the
    // caption back.
    BBcan->SetCaption(u"閉じる");
}

// Builds the keywords of one stored record from the full text in Mbsyosi, adds those from the
// dictionaries and writes them under number n. A new keyword object for each record keeps the
// words of the last one out.
void TDataDialog::IndexStoredRow(int n, const ConvertedRow& row, int& step)
{
    sx::inport::ImportKeywords keywords(sx::KeywordDictionaryEnv());
    // A copy, so the converted row stays unchanged whatever the index builder does with its
    // argument.
    UnicodeString classSlot = row.classSlot2;
    keywords.BuildKeywordIndex(Mbsyosi->Text(), classSlot, step);
    keywords.MergeDictionaryKeywords();
    // Set before the write, so if writing fails with an exception, the caller's variable already
    // holds 7 and not the builder's last value.
    step = 7;
    keywords.WriteRecordKeywords(n);
}
