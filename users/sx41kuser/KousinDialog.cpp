/*
 * Lets the operator choose a class list file, mark the first and last line to use, tell which file
 * column holds the ID, name, grade, class and seat, and run the update. Much of the state lives in
 * the controls: BtourokuClick builds its request from the start and end edits, the hidden folder
 * label and row 1 of the mapping grid. The ID layout is a copy of the register's setting, taken in
 * FormCreate and shown in a movable panel. After the update, the lines in m_lines decide the
 * closing message and whether the main window lists its folder again.
 */
#include "KousinDialog.h"

#include <algorithm>

#include "ClassListDialogCommon.h"
#include "HelpDialog.h"
#include "MainForm.h"
#include "common/forms/PageBuild.h"
#include "common/LockFiles.h"
#include "platform/Paths.h"
#include "users/RegisterStartUp.h"
#include "vcl/Vcl.h"

TKousinDialog* KousinDialog = nullptr;

namespace {

using kuser::kMapCols;
using kuser::NumberOf;
using sx::forms::MakeButton;
using sx::forms::MakeEdit;
using sx::forms::MakeLabel;
using sx::forms::MakeLink;

// Five items, matched by the five cells in row 1 that LsavetaiouClick and BtourokuClick read from
// columns 1 to 5. A change of count or order has to be made there too, and would shift the meaning
// of mappings saved earlier.
constexpr const char16_t* kItemTitles[] = {u"利用者ID", u"氏名", u"学年", u"組", u"席"};
constexpr const char16_t* kClickStart = u"開始データをクリックして下さい。";
constexpr const char16_t* kClickEnd = u"終了データをクリックして下さい。";

// Translates the toolkit's button for m_drag. A button that is neither left nor right counts as
// the middle one.
sx::MouseButton ButtonOf(vcl::TMouseButton button)
{
    switch (button) {
    case vcl::mbLeft: return sx::MouseButton::Left;
    case vcl::mbRight: return sx::MouseButton::Right;
    default: return sx::MouseButton::Middle;
    }
}

} // namespace

// Builds the controls in code and attaches the handlers; the choices and the ID layout are filled
// in later by FormCreate.
TKousinDialog::TKousinDialog(vcl::TComponent* owner) : TClassListDialog(owner, u"KousinDialog")
{
    kuser::SetUpFrame(*this, u"〈利用者管理〉　ファイルを利用して在校生を更新する");

    Linnendo = MakeLabel(this, u"Linnendo", u"更新方法：", 16, 16);
    CBinnendo = new vcl::TComboBox(this, u"CBinnendo");
    CBinnendo->SetBounds(100, 12, 160, 24);
    CBinnendo->SetStyle(vcl::csDropDownList);
    CBinnendo->OnChange = [this](vcl::TObject* s) { CBinnendoClick(s); };
    LtourokuNY = MakeLabel(this, u"LtourokuNY", u"", 270, 16);
    LtourokuNY->SetVisible(false);

    Bfile = kuser::MakeFileButton(this, ODfile);
    Bfile->OnClick = [this](vcl::TObject* s) { BfileClick(s); };
    Lsted = MakeLabel(this, u"Lsted", u"", 170, 60);
    Lsted->Font().SetColor(vcl::clRed);

    LBfiledata = new vcl::TListBox(this, u"LBfiledata");
    LBfiledata->SetBounds(16, 90, 600, 250);
    LBfiledata->OnClick = [this](vcl::TObject* s) { LBfiledataClick(s); };

    // The next two lines use Bst and Bed, which this constructor does not make itself, so the
    // shared range controls have to come first.
    MakeRangeControls();
    Bst->OnClick = [this](vcl::TObject* s) { BstClick(s); };
    Bed->OnClick = [this](vcl::TObject* s) { BedClick(s); };
    Bstedend = MakeButton(this, u"Bstedend", u"設定終了", 680, 160, 140, 28);
    Bstedend->OnClick = [this](vcl::TObject* s) { BstedendClick(s); };

    SGtaiou = kuser::MakeMappingGrid(this, 90);
    SGtaiou->OnClick = [this](vcl::TObject* s) { SGtaiouClick(s); };
    SGtaiou->OnDrawCell = [this](vcl::TObject* s, int c, int r, const vcl::TRect& rect, vcl::TGridDrawState st) {
        SGtaiouDrawCell(s, c, r, rect, st);
    };

    Bcan = MakeButton(this, u"Bcan", u"取り消し", 16, 440, 100, 28);
    Bclearset = MakeButton(this, u"Bclearset", u"設定をやり直す", 126, 440, 130, 28);
    Lsavetaiou = MakeLink(this, u"Lsavetaiou", u"対応設定を保存", 276, 446);
    Lsavetaiou->OnClick = [this](vcl::TObject* s) { LsavetaiouClick(s); };
    Lloadtaiou = MakeLink(this, u"Lloadtaiou", u"対応設定を呼び出す", 396, 446);
    Lloadtaiou->OnClick = [this](vcl::TObject* s) { LloadtaiouClick(s); };
    Bidopen = MakeButton(this, u"Bidopen", u"ID形式表示", 540, 440, 100, 28);
    Bidopen->OnClick = [this](vcl::TObject* s) { BidopenClick(s); };

    Btouroku = MakeButton(this, u"Btouroku", u"更　　新", 680, 436, 140, 36);
    Btouroku->OnClick = [this](vcl::TObject* s) { BtourokuClick(s); };
    Lhyouziexp = MakeLink(this, u"Lhyouziexp", u"説明を表示", 16, 500);
    Lhyouziexp->OnClick = [this](vcl::TObject* s) { LhyouziexpClick(s); };

    MakeCloseButton(700);

    BuildIdPanel();

    // Stays after BuildIdPanel and the button set-up, when the controls made by this constructor
    // exist.
    WireSharedHandlers();

    OnCreate = [this](vcl::TObject* s) { FormCreate(s); };
    OnActivate = [this](vcl::TObject* s) { FormActivate(s); };
    KousinDialog = this;
    // The main window must exist before this dialog is constructed, or no relisting callback is
    // set. The callback keeps the raw pointer, so the main window also has to outlive its use.
    if (TMainForm* main = ::MainForm)
        OnUsersUpdated = [main] { main->RelistFolder(); };
}

TKousinDialog::~TKousinDialog()
{
    // A second instance may have taken over the global pointer, so it is cleared only while it
    // still points here.
    if (KousinDialog == this)
        KousinDialog = nullptr;
}

// The panel starts hidden. It opens from BidopenClick, or from SGtaiouClick when an ID's length
// does not match the layout.
void TKousinDialog::BuildIdPanel()
{
    Pid = new vcl::TPanel(this, u"Pid");
    Pid->SetBounds(410, 60, 420, 280);
    Pid->SetVisible(false);
    Pid->OnMouseDown = [this](vcl::TObject* s, vcl::TMouseButton b, vcl::TShiftState sh, int x, int y) {
        PidMouseDown(s, b, sh, x, y);
    };
    Pid->OnMouseMove = [this](vcl::TObject* s, vcl::TShiftState sh, int x, int y) { PidMouseMove(s, sh, x, y); };
    Pid->OnMouseUp = [this](vcl::TObject* s, vcl::TMouseButton b, vcl::TShiftState sh, int x, int y) {
        PidMouseUp(s, b, sh, x, y);
    };

    MakeLabel(Pid, u"Lidtitle", u"利用者IDの形式", 12, 8);
    Lpidclose = MakeLink(Pid, u"Lpidclose", u"閉じる", 350, 8);
    Lpidclose->OnClick = [this](vcl::TObject* s) { LpidcloseClick(s); };
    MakeLabel(Pid, u"Lmodetitle", u"モード：", 12, 32);
    Lusbarmode = MakeLabel(Pid, u"Lusbarmode", u"", 80, 32);
    MakeLabel(Pid, u"Lcustomtitle", u"カスタム番号：", 200, 32);
    Luscustumnum = MakeLabel(Pid, u"Luscustumnum", u"----", 300, 32);
    MakeLabel(Pid, u"Lketatitle", u"全桁数：", 12, 56);
    Luszenketa = MakeLabel(Pid, u"Luszenketa", u"", 80, 56);

    // Holds the address of a label member for the start and length columns, so that one loop can
    // create both labels and store them in the members. A further part of the ID needs a row here
    // and two captions in ShowLayout.
    struct Row {
        const char16_t* title;
        vcl::TLabel** start;
        vcl::TLabel** length;
        const char16_t* startName;
        const char16_t* lengthName;
    } rows[] = {
        {u"種別", &Lussyust, &Lussyulen, u"Lussyust", u"Lussyulen"},
        {u"識別", &Lussikist, &Lussikilen, u"Lussikist", u"Lussikilen"},
        {u"学校番号", &Luskanst, &Luskanlen, u"Luskanst", u"Luskanlen"},
        {u"年度", &Lusnenst, &Lusnenlen, u"Lusnenst", u"Lusnenlen"},
        {u"連番", &Lusbanst, &Lusbanlen, u"Lusbanst", u"Lusbanlen"},
    };
    MakeLabel(Pid, u"Lsttitle", u"開始", 120, 80);
    MakeLabel(Pid, u"Llentitle", u"桁数", 180, 80);
    int top = 100;
    for (const Row& r : rows) {
        MakeLabel(Pid, UnicodeString(r.startName) + u"Title", r.title, 12, top);
        *r.start = MakeLabel(Pid, r.startName, u"", 120, top);
        *r.length = MakeLabel(Pid, r.lengthName, u"", 180, top);
        top += 20;
    }
    MakeLabel(Pid, u"Lgetidtitle", u"ファイルのID：", 12, 208);
    Lgetid = MakeLabel(Pid, u"Lgetid", u"", 110, 208);
    Eaddid = MakeEdit(Pid, u"Eaddid", 12, 236, 120);
    Baddid = MakeButton(Pid, u"Baddid", u"付加", 140, 236, 60, 24);
    Baddid->OnClick = [this](vcl::TObject* s) { BaddidClick(s); };
    Bchbarmode = MakeButton(Pid, u"Bchbarmode", u"10桁標準バーコードで処理する", 210, 236, 200, 24);
    Bchbarmode->OnClick = [this](vcl::TObject* s) { BchbarmodeClick(s); };
}

// Copies m_layout into the labels and has to be called again after m_layout changes. The custom
// number comes from the register's settings and is shown for mode 3; other modes show dashes.
void TKousinDialog::ShowLayout()
{
    const auto text = [](int v) { return plat::IntToStr(v); };
    Lusbarmode->SetCaption(sx::users::UserBarcodeModeName(m_layout.mode));
    Luscustumnum->SetCaption(m_layout.mode == 3 ? sx::users::RegisterEnv().userBarcode.customNumber
                                                : UnicodeString(u"----"));
    Luszenketa->SetCaption(text(m_layout.totalDigits));
    Lussyust->SetCaption(text(m_layout.kindStart));
    Lussyulen->SetCaption(text(m_layout.kindLength));
    Lussikist->SetCaption(text(m_layout.idStart));
    Lussikilen->SetCaption(text(m_layout.idLength));
    Luskanst->SetCaption(text(m_layout.schoolStart));
    Luskanlen->SetCaption(text(m_layout.schoolLength));
    Lusnenst->SetCaption(text(m_layout.yearStart));
    Lusnenlen->SetCaption(text(m_layout.yearLength));
    Lusbanst->SetCaption(text(m_layout.numberStart));
    Lusbanlen->SetCaption(text(m_layout.numberLength));
}

void TKousinDialog::FormCreate(vcl::TObject*)
{
    kuser::FillMappingTitles(*SGtaiou, kItemTitles);
    RememberColWidths();

    sx::users::RegisterSettings& env = sx::users::RegisterEnv();
    CBinnendo->Items().Clear();
    CBinnendo->Items().Add(u"IDで更新");
    // The position in the vector gives the grade: the year at index 0 becomes an item such as
    // "2019,1年". CBinnendoClick relies on the year standing before the comma.
    const std::vector<int>& years = env.entryYears.fourDigit;
    for (std::size_t g = 0; g < years.size(); ++g)
        CBinnendo->Items().Add(plat::IntToStr(years[g]) + u"," + plat::IntToStr(static_cast<long long>(g) + 1) + u"年");
    CBinnendo->SetItemIndex(0);

    // A copy, so a later change to the register's layout does not reach the dialog by itself.
    // BchbarmodeClick therefore writes to both.
    m_layout = env.userBarcode;
    ShowLayout();

    m_placement.Create(*this, u"sxz_kuser_3");
}

void TKousinDialog::FormActivate(vcl::TObject*)
{
    m_placement.Activated(*this);
}

// Turns the chosen item into a folder name kept in the hidden label. Item 0, update by ID, leaves
// it empty; "2019,1年" gives the year "2019" and then "S19".
void TKousinDialog::CBinnendoClick(vcl::TObject*)
{
    const int index = CBinnendo->ItemIndex();
    if (index <= 0) {
        LtourokuNY->SetCaption(u"");
        return;
    }
    const UnicodeString year = plat::SplitCommaText(CBinnendo->Items()[index]).front();
    LtourokuNY->SetCaption(u"S" + (year.size() >= 2 ? year.substr(year.size() - 2) : year));
}

void TKousinDialog::ShowLines()
{
    kuser::ShowLines(*LBfiledata, m_lines);
}

// A cancelled or failed choice leaves the shown list and the prompts as they were.
void TKousinDialog::BfileClick(vcl::TObject*)
{
    if (!kuser::ChooseClassList(*ODfile, m_lines))
        return;
    ShowLines();
    // The tag tells which end of the range is being picked: BstClick sets 0 for the start and
    // BedClick sets 1 for the end. A newly loaded file begins with the start.
    LBfiledata->SetTag(0);
    Lsted->SetCaption(kClickStart);
    Lsted->SetVisible(true);
}

void TKousinDialog::LBfiledataClick(vcl::TObject*)
{
    // A result of 0 or more moves the prompt on to the end line. A negative one other than
    // kPickedNone returns it to the start line, and kPickedNone leaves it unchanged.
    const int first = kuser::PickRangeLine(*LBfiledata, m_lines, *SGtaiou, *Estartnum, *Eendnum);
    if (first != kuser::kPickedNone)
        Lsted->SetCaption(first >= 0 ? kClickEnd : kClickStart);
}

void TKousinDialog::BstClick(vcl::TObject*)
{
    Estartnum->SetText(u"");
    LBfiledata->SetTag(0);
    Lsted->SetCaption(kClickStart);
    Lsted->SetVisible(true);
}

void TKousinDialog::BedClick(vcl::TObject*)
{
    Eendnum->SetText(u"");
    LBfiledata->SetTag(1);
    Lsted->SetCaption(kClickEnd);
    Lsted->SetVisible(true);
}

// Checks that both ends are filled in, the start first, and hides the prompt when they are. The
// numbers themselves and their order are not compared here.
void TKousinDialog::BstedendClick(vcl::TObject*)
{
    if (Estartnum->Text().empty()) {
        vcl::ShowMessage(u"開始データを指定して下さい。");
        Lsted->SetCaption(kClickStart);
    } else if (Eendnum->Text().empty()) {
        vcl::ShowMessage(u"終了データを指定して下さい。");
        Lsted->SetCaption(kClickEnd);
    } else {
        Lsted->SetVisible(false);
    }
}

// Hands the click to MappingClick, which pairs an item with a file column. A positive result is
// the item's grid column, and the clicked column's number is written under it in row 1. If target
// 2 is completed by a click in column 4, cell (2, 1) becomes "4".
void TKousinDialog::SGtaiouClick(vcl::TObject*)
{
    const int col = SGtaiou->Col();
    const int target = sx::users::MappingClick(m_mapping, col, SGtaiou->Row());
    Bcan->SetTag(m_mapping.selectedCell);
    if (target <= 0)
        return;
    SGtaiou->SetCells(target, 1, plat::IntToStr(col));
    if (target != sx::users::kItemId)
        return;
    // Row 2 of the clicked column supplies the sample ID. With a 10-digit layout, a sample of 6
    // characters brings the warning and opens the format panel; the mapping stays set all the
    // same.
    const UnicodeString id = SGtaiou->Cells(col, 2);
    Lgetid->SetCaption(id);
    if (static_cast<int>(id.size()) != m_layout.totalDigits) {
        vcl::ShowMessage(u"ファイルのIDデータの形式が、設定形式と異なります！");
        Pid->SetVisible(true);
    }
}

void TKousinDialog::SGtaiouDrawCell(vcl::TObject*, int col, int row, const vcl::TRect& rect, vcl::TGridDrawState)
{
    // Repaints the mapping row in red. Row 1 is the mapping and column 0 its heading, so other
    // cells keep their normal drawing.
    if (row != 1 || col == 0)
        return;
    vcl::TCanvas& canvas = SGtaiou->Canvas();
    canvas.Brush().SetColor(vcl::clWindow);
    canvas.FillRect(rect);
    canvas.Font().SetColor(vcl::clRed);
    canvas.TextOut(rect.Left + 2, rect.Top + 2, SGtaiou->Cells(col, row));
}

void TKousinDialog::LsavetaiouClick(vcl::TObject*)
{
    std::vector<UnicodeString> cells;
    for (int c = 1; c <= 5; ++c)
        cells.push_back(SGtaiou->Cells(c, 1));
    if (const int err = sx::users::SaveUpdateMapping(cells); err != 0) {
        sx::ShowFileError(sx::users::kUpdateMappingPath, err, true);
        return;
    }
    vcl::ShowMessage(u"設定を保存しました。");
}

// Fills the grid cells alone, which is enough because BtourokuClick reads the mapping from them. A
// mapping that was never saved gets its own message instead of a file error.
void TKousinDialog::LloadtaiouClick(vcl::TObject*)
{
    std::vector<UnicodeString> lines;
    const int err = sx::users::LoadUpdateMapping(lines);
    if (err == ENOENT) {
        vcl::ShowMessage(u"設定は保存されていません！");
        return;
    }
    if (err != 0) {
        sx::ShowFileError(sx::users::kUpdateMappingPath, err, false);
        return;
    }
    // Old numbers are cleared first, since a saved mapping with fewer lines would otherwise leave
    // some of them standing.
    for (int c = 1; c <= 10; ++c)
        SGtaiou->SetCells(c, 1, u"");
    for (std::size_t k = 0; k < lines.size() && k + 1 < static_cast<std::size_t>(kMapCols); ++k)
        SGtaiou->SetCells(static_cast<int>(k) + 1, 1, lines[k]);
}

void TKousinDialog::BidopenClick(vcl::TObject*)
{
    Pid->SetVisible(true);
    Pid->BringToFront();
}

void TKousinDialog::LpidcloseClick(vcl::TObject*)
{
    Pid->SetVisible(false);
}

void TKousinDialog::PidMouseDown(vcl::TObject*, vcl::TMouseButton button, vcl::TShiftState, int x, int y)
{
    // The panel moves under the mouse, so panel coordinates would shift during the drag. Screen
    // coordinates stay comparable from one event to the next.
    const vcl::TPoint p = Pid->ClientToScreen({x, y});
    m_drag.MouseDown(ButtonOf(button), p.X, p.Y);
}

void TKousinDialog::PidMouseMove(vcl::TObject*, vcl::TShiftState, int x, int y)
{
    const vcl::TPoint p = Pid->ClientToScreen({x, y});
    sx::WindowRect panel{Pid->Left(), Pid->Top(), Pid->Width(), Pid->Height()};
    if (m_drag.MouseMove(&panel, p.X, p.Y))
        Pid->SetBounds(panel.left, panel.top, panel.width, panel.height);
}

void TKousinDialog::PidMouseUp(vcl::TObject*, vcl::TMouseButton button, vcl::TShiftState, int, int)
{
    m_drag.MouseUp(ButtonOf(button));
}

void TKousinDialog::BaddidClick(vcl::TObject*)
{
    // The number counts from the moment this button is pressed; text typed into Eaddid without it
    // does not reach the request.
    m_addToId = plat::LeadingInt(Eaddid->Text());
}

void TKousinDialog::BchbarmodeClick(vcl::TObject*)
{
    // For the rest of the run, the main window included; the settings file stays.
    sx::UserBarcodeLayout& user = sx::users::RegisterEnv().userBarcode;
    user.mode = 0;
    user.totalDigits = 10;
    m_layout.mode = 0;
    m_layout.totalDigits = 10;
    ShowLayout();
    // Must follow ShowLayout, which writes the ordinary mode name into the same label.
    Lusbarmode->SetCaption(u"10桁標準に仮設定");
    vcl::ShowMessage(u"ID番号のデータ対応を再度指定して下さい。");
}

// Gathers the choices into one request, runs the update and reports. A refusal keeps the dialog
// open with its entries so that they can be corrected; after an update that left lines in m_lines
// the dialog closes.
void TKousinDialog::BtourokuClick(vcl::TObject*)
{
    const sx::users::RegisterSettings& env = sx::users::RegisterEnv();
    sx::users::UpdateRequest request;
    // Item 0 and no selection both mean matching by ID; the folder caption is then empty.
    request.byId = CBinnendo->ItemIndex() <= 0;
    request.folder = LtourokuNY->Caption();
    request.start = NumberOf(Estartnum->Text());
    request.end = NumberOf(Eendnum->Text());
    request.mapping = {NumberOf(SGtaiou->Cells(1, 1)), NumberOf(SGtaiou->Cells(2, 1)), NumberOf(SGtaiou->Cells(3, 1)),
                       NumberOf(SGtaiou->Cells(4, 1)), NumberOf(SGtaiou->Cells(5, 1))};
    request.addToId = m_addToId;
    request.layout = m_layout;
    request.customLines = env.customIdFormat;
    request.lockNeeded = env.lockMode == 2 || env.lockMode == 3;

    vcl::Screen->SetCursor(vcl::crHourGlass);
    const sx::users::UpdateResult result = sx::users::UpdatePupilsFromFile(m_lines, request);
    // Restored before the result is looked at, so the message boxes below do not appear under the
    // hourglass.
    vcl::Screen->SetCursor(vcl::crDefault);
    if (!result.refusal.empty()) {
        vcl::ShowMessage(result.refusal);
        return;
    }
    ShowLines();
    if (m_lines.empty()) {
        vcl::ShowMessage(u"更新されたデータはありません！");
        return;
    }
    // Keeps the looked-up line inside the list: a negative start becomes 0, and a start of 5 with
    // 3 lines becomes 2. The empty list has returned above, so size() - 1 cannot wrap round.
    const std::size_t at =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(request.start, 0)), m_lines.size() - 1);
    // The number of fields in that one line selects the message. With exactly six the main window
    // is not asked to relist; with another count it is.
    if (plat::SplitCommaText(m_lines[at]).size() == 6) {
        vcl::ShowMessage(u"更新結果を確認して下さい。");
    } else {
        vcl::ShowMessage(u"更新した生徒情報を表示します。結果を確認して下さい。");
        if (OnUsersUpdated)
            OnUsersUpdated();
    }
    Close();
}

void TKousinDialog::LhyouziexpClick(vcl::TObject*)
{
    if (HelpDialog)
        HelpDialog->ShowPage(2);
}
