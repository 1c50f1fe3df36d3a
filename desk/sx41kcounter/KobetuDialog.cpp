/*
 * Builds and runs the dialog in which the desk edits the defaults that go with a newly registered
 * book. The constructor lays out the controls, binds the handlers and prepares the window
 * placement; FormCreate then fills the lists, loads set 1 and passes shop and date to the panel.
 * The controls themselves hold the values: ReadCollectionDefaults writes a numbered set into them,
 * Values() gathers them again and BsaveClick stores the result. Lists have to be filled before a
 * set is loaded, because some stored values are used as positions in a list. The new-arrivals
 * switch lives apart, in m_newArrivals.
 */
#include "KobetuDialog.h"

#include "common/DailyLog.h"
#include "common/ProgramStart.h"
#include "common/TerminalSettings.h"
#include "common/TodayDates.h"
#include "common/WindowPlacement.h"
#include "common/forms/PageBuild.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

using sx::forms::MakeEdit;
using sx::forms::MakeLabel;
using sx::forms::MakeList;

namespace {

constexpr int kDesignWidth = 660;
constexpr int kDesignHeight = 600;
constexpr int kCaptionLeft = 16;
constexpr int kFieldLeft = 130;
constexpr int kFirstRow = 84;
constexpr int kRowStep = 30;

// Rows count from 0: row 0 stands at 84, row 5 at 84 + 5 * 30 = 234.
int RowTop(int row)
{
    return kFirstRow + row * kRowStep;
}

vcl::TButton* MakeButton(vcl::TWinControl* parent, UnicodeStringView name, UnicodeStringView caption, int left, int top,
                         int width = 56)
{
    return sx::forms::MakeButton(parent, name, caption, left, top, width, 26);
}

// Carries the three new controls back to Build, which files them under the form's own fields.
struct RateRow {
    vcl::TEdit* rate;
    vcl::TUpDown* arrows;
    vcl::TComboBox* method;
};

// A percentage (0 to 100, with arrows) and, beside it, its calculation method.
RateRow MakeRateRow(vcl::TForm* form, int top, UnicodeStringView prefix, UnicodeStringView caption,
                    UnicodeStringView rateName, UnicodeStringView arrowsName, UnicodeStringView methodName,
                    UnicodeStringView methodCaption, const std::vector<UnicodeString>& methods)
{
    MakeLabel(form, u"L" + UnicodeString(prefix), caption, kCaptionLeft, top + 4);
    RateRow row;
    row.rate = MakeEdit(form, rateName, kFieldLeft, top, 50);
    row.arrows = new vcl::TUpDown(form, arrowsName);
    row.arrows->SetBounds(kFieldLeft + 50, top, 17, 24);
    row.arrows->SetMin(0);
    row.arrows->SetMax(100);
    // Once attached, the arrows step the number in this field within the range set just above.
    row.arrows->SetAssociate(row.rate);
    // Dropping the first two letters of the list's name turns CBwsiki into Lwsiki for its label.
    MakeLabel(form, u"L" + UnicodeString(methodName.substr(2)), methodCaption, kFieldLeft + 90, top + 4);
    row.method = MakeList(form, methodName, methods, kFieldLeft + 190, top, 160, vcl::csDropDown);
    return row;
}

// A position outside the list clears the selection: with three entries, 2 picks the last, while 3
// or -1 picks none.
void SelectAt(vcl::TComboBox* list, int position)
{
    list->SetItemIndex(position >= 0 && position < list->Items().Count() ? position : -1);
}

// Enter moves on, as the operator works down the dialog.
void EnterMovesTo(vcl::TForm* form, vcl::TWinControl* from, vcl::TWinControl* to)
{
    from->OnKeyPress = [form, to](vcl::TObject*, char16_t& key) {
        if (key != u'\r')
            return;
        // Clearing the key swallows the Enter, so the control being left does not act on it as
        // well.
        key = 0;
        form->FocusControl(to);
    };
}

} // namespace

void FillItems(vcl::TComboBox* list, const std::vector<UnicodeString>& entries)
{
    // Clearing the items can take the shown text with it, so it is kept aside and put back last.
    // Only the text is restored, not a position, so an entry that has left the list can still
    // stand in the field.
    const UnicodeString text = list->Text();
    list->Items().Clear();
    for (const UnicodeString& entry : entries)
        list->Items().Add(entry);
    list->SetText(text);
}

TKobetuDialog::TKobetuDialog(vcl::TComponent* owner, Host host, const sx::ScreenLimits& screen)
    : vcl::TForm(owner, u"KobetuDialog"), m_host(std::move(host))
{
    SetCaption(u"〈カウンター〉　個別館書誌");
    SetClientSize(kDesignWidth, kDesignHeight);
    SetPosition(vcl::poScreenCenter);
    SetBorderStyle(vcl::bsDialog);
    // The controls must exist before BindHandlers, which dereferences them.
    Build();
    BindHandlers();
    // The rectangle handed over is the window as set up so far, so this has to follow
    // SetClientSize.
    m_placement =
        std::make_unique<sx::WindowPlacement>(kKobetuPlacementFile, sx::WindowRect{Left(), Top(), Width(), Height()},
                                              screen, sx::PlacementVariant::Dialog(), sx::DeskPlacementFiles());
}

// Defined here because the header only forward-declares WindowPlacement, and the unique_ptr needs
// the full type to delete it.
TKobetuDialog::~TKobetuDialog() = default;

// Rows 0 to 4 are placed one by one, rows 5 to 10 come from a table, and rows 11 and 12 hold two
// lists with fixed entries. Those two and the foot follow the row counter, so one more table entry
// moves them down by 30; the right-hand column uses fixed rows and stays.
void TKobetuDialog::Build()
{
    Lheading = MakeLabel(this, u"Lheading", u"カウンター・OPAC登録個別館データ", kCaptionLeft, 8);
    Lexplain = MakeLabel(this, u"Lexplain",
                         u"この画面のデータは、カウンターメニューから未登録の資料をWEBデータで登録する場合に、"
                         u"個別館書誌として登録する情報を示したものです。",
                         kCaptionLeft, 32, kDesignWidth - 2 * kCaptionLeft);
    Lexplain->SetWordWrap(true);
    Lexplain->SetHeight(40);

    const int listWidth = 300;
    // 130 + 300 + 8 = 438, so a button 56 wide ends at 494, clear of the right-hand column that
    // starts at 520.
    const int buttonLeft = kFieldLeft + listWidth + 8;
    MakeLabel(this, u"Lmise", u"購入書店：", kCaptionLeft, RowTop(0) + 4);
    CBmise = MakeList(this, u"CBmise", {}, kFieldLeft, RowTop(0), listWidth, vcl::csDropDown);
    Bmise = MakeButton(this, u"Bmise", u"設定", buttonLeft, RowTop(0) - 1);

    const RateRow discount = MakeRateRow(this, RowTop(1), u"wari", u"割引率：", u"Ewari", u"UDwari", u"CBwsiki",
                                         u"割引計算式：", {u"0:税と一括計算", u"1:切り捨て", u"2:四捨五入"});
    Ewari = discount.rate;
    UDwari = discount.arrows;
    CBwsiki = discount.method;
    const RateRow tax = MakeRateRow(this, RowTop(2), u"szei", u"消費税：", u"Eszei", u"UDzei", u"CBzsiki",
                                    u"税計算式：", {u"0:切り捨て", u"1:四捨五入"});
    Eszei = tax.rate;
    UDzei = tax.arrows;
    CBzsiki = tax.method;

    MakeLabel(this, u"Lukey", u"受入年月日：", kCaptionLeft, RowTop(3) + 4);
    Eukey = MakeEdit(this, u"Eukey", kFieldLeft, RowTop(3), 120);
    Btoday = MakeButton(this, u"Btoday", u"今日", kFieldLeft + 128, RowTop(3) - 1);
    MakeLabel(this, u"Ltuika", u"追加データ：", kCaptionLeft, RowTop(4) + 4);
    Etuika = MakeEdit(this, u"Etuika", kFieldLeft, RowTop(4), listWidth);

    struct ListRow {
        vcl::TComboBox** list;
        const char16_t* name;
        const char16_t* caption;
        vcl::TButton** button;
        const char16_t* buttonName;
    };
    // Each line pairs two fields of the form with their names, and the loop stores the new
    // controls through these addresses. The label name skips the CB prefix: CBtana gives Ltana.
    const ListRow rows[] = {
        {&CBhimoku, u"CBhimoku", u"支出費目：", &Bhimoku, u"Bhimoku"},
        {&CBsyubetu, u"CBsyubetu", u"受入種別：", &Bsyubetu, u"Bsyubetu"},
        {&CBsiryou, u"CBsiryou", u"資料種別：", &Bsiryou, u"Bsiryou"},
        {&CBtana, u"CBtana", u"書棚名：", &Btana, u"Btana"},
        {&CBkyouka, u"CBkyouka", u"所属教科名：", &Bkyouka, u"Bkyouka"},
        {&CBbetu, u"CBbetu", u"別置名：", &Bbetu, u"Bbetu"},
    };
    int row = 5;
    for (const ListRow& r : rows) {
        MakeLabel(this, UnicodeString(u"L") + (r.name + 2), r.caption, kCaptionLeft, RowTop(row) + 4);
        *r.list = MakeList(this, r.name, {}, kFieldLeft, RowTop(row), listWidth, vcl::csDropDown);
        *r.button = MakeButton(this, r.buttonName, u"設定", buttonLeft, RowTop(row) - 1);
        ++row;
    }
    MakeLabel(this, u"Lkinka", u"禁帯/可貸：", kCaptionLeft, RowTop(row) + 4);
    CBkinka = MakeList(this, u"CBkinka", {u"0:可貸", u"1:禁帯"}, kFieldLeft, RowTop(row), 160, vcl::csDropDown);
    CBkinka->SetText(u"可貸");
    ++row;
    MakeLabel(this, u"Lsyozou", u"Ｗｅｂ公開：", kCaptionLeft, RowTop(row) + 4);
    CBsyozou = MakeList(this, u"CBsyozou", {u"0:公開しない", u"1:表示", u"2:閲覧", u"3:貸出"}, kFieldLeft, RowTop(row),
                        160, vcl::csDropDown);
    CBsyozou->SetHint(
        u"この蔵書のWebへの公開方法を指定します。このデータをセットするだけでは、Webへのデータ送信は行いません。");
    CBsyozou->SetShowHint(true);

    const int setLeft = 520;
    RBkobetu1 = new vcl::TRadioButton(this, u"RBkobetu1");
    RBkobetu1->SetCaption(u"個別館データ１");
    RBkobetu1->SetBounds(setLeft, RowTop(0), 130, 22);
    // Set 1 starts chosen, matching the set that FormCreate loads.
    RBkobetu1->SetChecked(true);
    RBkobetu2 = new vcl::TRadioButton(this, u"RBkobetu2");
    RBkobetu2->SetCaption(u"個別館データ2");
    RBkobetu2->SetBounds(setLeft, RowTop(1), 130, 22);
    RBkobetu3 = new vcl::TRadioButton(this, u"RBkobetu3");
    RBkobetu3->SetCaption(u"個別館データ３");
    RBkobetu3->SetBounds(setLeft, RowTop(2), 130, 22);
    Bload = MakeButton(this, u"Bload", u"呼出", setLeft, RowTop(3), 120);
    Bload->SetHint(u"右のスイッチで指定した個別館データを読み込み、資料登録時に個別館データとして登録します。");
    Bload->SetShowHint(true);
    Bsave = MakeButton(this, u"Bsave", u"記憶", setLeft, RowTop(4), 120);
    Bsave->SetHint(u"右のスイッチで指定した個別館データファイルに、現在の設定値を保存します。");
    Bsave->SetShowHint(true);
    Bcls = MakeButton(this, u"Bcls", u"表示初期化", setLeft, RowTop(6), 120);
    Bcls->SetHint(u"現在の画面表示を消去します。消去した状態で資料登録を行うと、個別館情報は書誌登録されません。");
    Bcls->SetShowHint(true);

    // With row at 12 the foot starts at RowTop(13) + 8 = 482, and the close button ends at 528,
    // within the height of 600.
    const int foot = RowTop(row + 1) + 8;
    Lnbooknote = MakeLabel(this, u"Lnbooknote", u"以下は、このメニュー起動中のみの変更です。", kCaptionLeft, foot);
    MakeLabel(this, u"Lnbook", u"新着データの追加：", kCaptionLeft, foot + 26);
    CBnbook = MakeList(this, u"CBnbook", {u"追加しない", u"追加する"}, kFieldLeft + 20, foot + 22, 140);
    // Position 1 means on, as CBnbookChange reads it, so 0 agrees with the initial false of
    // m_newArrivals.
    CBnbook->SetItemIndex(0);
    Bclose = MakeButton(this, u"Bclose", u"閉じる", setLeft, foot + 20, 120);

    IMGresize = new vcl::TImage(this, u"IMGresize");
    IMGresize->SetBounds(setLeft, RowTop(8), 120, 80);
    IMGresize->SetHint(u"Windows Touch&Gesture のスペースです。Gesture=Check　動作＝フォームを閉じる");
    IMGresize->SetShowHint(true);
    // FormCreate shows it only on terminals whose settings have touch switched on.
    IMGresize->SetVisible(false);
}

void TKobetuDialog::BindHandlers()
{
    OnCreate = [this](vcl::TObject* s) { FormCreate(s); };
    OnActivate = [this](vcl::TObject* s) { FormActivate(s); };
    OnClose = [this](vcl::TObject* s, vcl::TCloseAction& a) { FormClose(s, a); };
    SetGestures(true);
    OnGesture = [this](vcl::TObject* s, const vcl::TGestureEventInfo& i, bool& h) { FormGesture(s, i, h); };
    Bload->OnClick = [this](vcl::TObject* s) { BloadClick(s); };
    Bsave->OnClick = [this](vcl::TObject* s) { BsaveClick(s); };
    Bcls->OnClick = [this](vcl::TObject* s) { BclsClick(s); };
    Btoday->OnClick = [this](vcl::TObject* s) { BtodayClick(s); };
    Bclose->OnClick = [this](vcl::TObject* s) { BcloseClick(s); };
    CBmise->OnClick = [this](vcl::TObject* s) { CBmiseClick(s); };
    CBnbook->OnChange = [this](vcl::TObject* s) { CBnbookChange(s); };
    Ewari->OnExit = [this](vcl::TObject* s) { EwariExit(s); };
    Eszei->OnExit = [this](vcl::TObject* s) { EszeiExit(s); };

    // Enter follows its own order, not the rows: from the shop in row 0 it goes to CBsyubetu in
    // row 6, CBsiryou in row 7 and back up to CBhimoku in row 5. Moving a row on the screen
    // therefore leaves this chain as it is.
    EnterMovesTo(this, CBmise, CBsyubetu);
    EnterMovesTo(this, CBsyubetu, CBsiryou);
    EnterMovesTo(this, CBsiryou, CBhimoku);
    EnterMovesTo(this, CBhimoku, Eukey);
    EnterMovesTo(this, Eukey, Etuika);
    EnterMovesTo(this, Etuika, CBbetu);
    EnterMovesTo(this, CBbetu, CBtana);
    EnterMovesTo(this, CBtana, CBkyouka);
    EnterMovesTo(this, CBkyouka, CBkinka);
    EnterMovesTo(this, CBsyozou, Bsave);

    using List = sx::DeskMasterList;
    Bmise->OnClick = [this](vcl::TObject*) { CallShopEditor(); };
    // The argument goes to the editor program, while the enumerator and the combo box say what is
    // read again afterwards. All three must mean the same list, and the last two must pair up as
    // they do in ReadLists.
    Bsyubetu->OnClick = [this](vcl::TObject*) { CallListEditor(u"18 2", List::Kind, CBsyubetu); };
    Bhimoku->OnClick = [this](vcl::TObject*) { CallListEditor(u"18 3", List::ExpenseItem, CBhimoku); };
    Bbetu->OnClick = [this](vcl::TObject*) { CallListEditor(u"18 4", List::SeparateShelf, CBbetu); };
    Btana->OnClick = [this](vcl::TObject*) { CallListEditor(u"18 5", List::Shelf, CBtana); };
    Bkyouka->OnClick = [this](vcl::TObject*) { CallListEditor(u"18 6", List::Subject, CBkyouka); };
    Bsiryou->OnClick = [this](vcl::TObject*) { CallListEditor(u"18 8", List::Material, CBsiryou); };
}

void TKobetuDialog::CopyShops()
{
    // The desk reads the list at start; a dialog opened without it reads it once.
    if (!sx::DeskShopList().read)
        sx::ReadShopList();
    // CBmiseClick uses the chosen position as an index into the shop list's terms, so the entries
    // have to go in unsorted and in their own order.
    FillItems(CBmise, sx::DeskShopList().entries);
}

void TKobetuDialog::ReadLists()
{
    using sx::DeskMasterList;
    const std::pair<DeskMasterList, vcl::TComboBox*> lists[] = {
        {DeskMasterList::Kind, CBsyubetu},       {DeskMasterList::ExpenseItem, CBhimoku},
        {DeskMasterList::SeparateShelf, CBbetu}, {DeskMasterList::Shelf, CBtana},
        {DeskMasterList::Subject, CBkyouka},     {DeskMasterList::Material, CBsiryou},
    };
    for (const auto& [list, combo] : lists) {
        // A fresh vector for each list keeps entries of one list out of the next. If nothing is
        // read, the combo box ends up without entries but keeps its text.
        std::vector<UnicodeString> entries;
        sx::ReadDeskMasterList(list, entries);
        FillItems(combo, entries);
    }
}

// Runs when the dialog is created and when it closes, so edits reach the panel only on closing.
// The host may leave the function unset.
void TKobetuDialog::CopyToPanel()
{
    if (m_host.copyToPanel)
        m_host.copyToPanel(CBmise->Text(), Eukey->Text());
}

void TKobetuDialog::FormCreate(vcl::TObject*)
{
    // The order matters: the defaults select by position and need filled lists, and the panel
    // should receive the shop and date that set 1 has just put in.
    CopyShops();
    ReadLists();
    ReadCollectionDefaults(1);
    CopyToPanel();
    IMGresize->SetVisible(sx::TerminalEnv().TouchOn());
    sx::WindowRect current{Left(), Top(), Width(), Height()};
    m_placement->Load(current);
    // This one flag decides both whether FormActivate applies the stored placement and whether
    // FormClose saves it.
    m_saveAtExit = m_placement->RestoreFlag();
}

void TKobetuDialog::FormActivate(vcl::TObject*)
{
    // The switch is shown from m_newArrivals on each activation, so the list and the flag cannot
    // drift apart.
    CBnbook->SetItemIndex(m_newArrivals ? 1 : 0);
    if (!m_saveAtExit)
        return;
    sx::WindowRect rect{Left(), Top(), Width(), Height()};
    // Apply gets the current rectangle to work on, and SetBounds then uses what it holds.
    m_placement->Apply(rect);
    SetBounds(rect.left, rect.top, rect.width, rect.height);
}

void TKobetuDialog::FormClose(vcl::TObject*, vcl::TCloseAction&)
{
    CopyToPanel();
    if (m_saveAtExit)
        m_placement->Save({Left(), Top(), Width(), Height()}, 1);
}

void TKobetuDialog::BcloseClick(vcl::TObject*)
{
    Close();
}

void TKobetuDialog::FormGesture(vcl::TObject*, const vcl::TGestureEventInfo& info, bool& handled)
{
    if (info.GestureID == vcl::sgiCheck || info.GestureID == vcl::sgiChevronDown) {
        handled = true;
        Close();
    }
}

// Set 1 is also the answer when no button is checked, so the result stays within 1 to 3.
int TKobetuDialog::ChosenSet() const
{
    return RBkobetu2->Checked() ? 2 : RBkobetu3->Checked() ? 3 : 1;
}

// Goes through the lines of the set and writes each value to the control its tag stands for. A tag
// that the set lacks leaves its control alone, so loading one set over another can keep values of
// the first.
int TKobetuDialog::ReadCollectionDefaults(int n)
{
    std::vector<sx::DefaultLine> lines;
    if (sx::ReadDefaultSet(n, sx::DeskDefaultSet(), lines) != sx::kDefaultSetDone)
        return -1;
    for (const sx::DefaultLine& line : lines) {
        const UnicodeString& v = line.value;
        // Used only by the tags that select by position or set a rate; the others take the text as
        // it is.
        const int position = plat::LeadingInt(v);
        switch (line.tag) {
        case u'B': CBbetu->SetText(v); break;
        case u'F': CBtana->SetText(v); break;
        case u'Y': CBhimoku->SetText(v); break;
        case u'Z': CBkyouka->SetText(v); break;
        case u'q': CBsiryou->SetText(v); break;
        case u'u': Eukey->SetText(v); break;
        case u'y': CBsyubetu->SetText(v); break;
        case u'O': Etuika->SetText(v); break;
        case u'M':
            SelectAt(CBmise, position);
            // Selecting an entry changes the text, so the stored text is written last and stands
            // even if the shop list has changed since.
            CBmise->SetText(v);
            break;
        case u'X': SelectAt(CBwsiki, position); break;
        case u'e': SelectAt(CBzsiki, position); break;
        case u'o': SelectAt(CBkinka, position); break;
        case u'x': SelectAt(CBsyozou, position); break;
        case u'E':
        case u'w': {
            vcl::TEdit* field = line.tag == u'E' ? Eszei : Ewari;
            vcl::TUpDown* arrows = line.tag == u'E' ? UDzei : UDwari;
            // A blank rate field stays blank; a stored rate only replaces a rate already shown.
            if (field->Text().empty())
                break;
            arrows->SetPosition(position);
            // Written after the arrows, so the field ends up with the stored number.
            field->SetText(plat::IntToStr(position));
            break;
        }
        default: break;
        }
    }
    return 0;
}

sx::CollectionDefaultValues TKobetuDialog::Values() const
{
    sx::CollectionDefaultValues v;
    v.Ewari = Ewari->Text();
    v.Eszei = Eszei->Text();
    v.Eukey = Eukey->Text();
    v.Etuika = Etuika->Text();
    v.CBwsiki = CBwsiki->Text();
    v.CBzsiki = CBzsiki->Text();
    v.CBmise = CBmise->Text();
    v.CBhimoku = CBhimoku->Text();
    v.CBsyubetu = CBsyubetu->Text();
    v.CBsiryou = CBsiryou->Text();
    v.CBtana = CBtana->Text();
    v.CBkyouka = CBkyouka->Text();
    v.CBbetu = CBbetu->Text();
    v.CBkinka = CBkinka->Text();
    v.CBsyozou = CBsyozou->Text();
    // The two calculation methods go out as a position too, beside their text; -1 means that no
    // entry is selected.
    v.wsikiIndex = CBwsiki->ItemIndex();
    v.zsikiIndex = CBzsiki->ItemIndex();
    return v;
}

// When the set cannot be read, the screen stays as it was and no message appears.
void TKobetuDialog::BloadClick(vcl::TObject*)
{
    ReadCollectionDefaults(ChosenSet());
}

void TKobetuDialog::BsaveClick(vcl::TObject*)
{
    const int n = ChosenSet();
    // The screen passes through three forms: the gathered values, their texts, and then the tagged
    // lines that the set file takes.
    const std::vector<sx::DefaultLine> lines =
        sx::DefaultSetLines(sx::DeskDefaultSet(), sx::DeskDefaultTexts(Values()));
    // Judged by the write itself: a file left from before proves nothing.
    if (sx::StoreDefaultSet(n, lines) == 0) {
        // ChosenSet gives 1 to 3, so n - 1 stays inside the three digits.
        static constexpr const char16_t* digits[] = {u"１", u"２", u"３"};
        vcl::ShowMessage(UnicodeString(u"個別館") + digits[n - 1] + u"ファイルを更新しました。");
        sx::WriteLogLine(2, u"201", u"302", u"個別館設定ファイル更新：成功", plat::IntToStr(n));
    } else {
        vcl::ShowMessage(u"設定を更新できませんでした！");
        sx::WriteLogLine(9, u"201", u"803", u"個別館設定ファイル更新：失敗", plat::IntToStr(n));
    }
}

// Clears the screen only; the stored sets, the chosen set and the new-arrivals switch keep their
// state.
void TKobetuDialog::BclsClick(vcl::TObject*)
{
    for (vcl::TEdit* edit : {Ewari, Eszei, Eukey, Etuika})
        edit->SetText(u"");
    for (vcl::TComboBox* list : {CBmise, CBhimoku, CBsyubetu, CBsiryou, CBtana, CBkyouka, CBbetu, CBkinka, CBsyozou})
        list->SetText(u"");
    // The calculation methods return to their first entry instead of going blank.
    CBwsiki->SetItemIndex(0);
    CBzsiki->SetItemIndex(0);
    FocusControl(CBmise);
}

void TKobetuDialog::BtodayClick(vcl::TObject*)
{
    Eukey->SetText(sx::Today().dateText);
    // The same field that Enter leads to from the date.
    FocusControl(Etuika);
}

void TKobetuDialog::CBmiseClick(vcl::TObject*)
{
    const std::vector<sx::ShopTerms>& terms = sx::DeskShopList().terms;
    const int index = CBmise->ItemIndex();
    // Typed text may match no entry, which gives -1, and the terms may hold fewer items than the
    // list shows.
    if (index < 0 || index >= static_cast<int>(terms.size()))
        return;
    const sx::ShopTerms& shop = terms[static_cast<std::size_t>(index)];
    Ewari->SetText(plat::IntToStr(shop.discount));
    // A method number outside the list leaves the method unselected, through SelectAt.
    SelectAt(CBwsiki, shop.discountMethod);
    SelectAt(CBzsiki, shop.taxMethod);
}

// The flag is kept in memory and read through NewArrivalsOn; it is not among the Values() that get
// saved.
void TKobetuDialog::CBnbookChange(vcl::TObject*)
{
    m_newArrivals = CBnbook->ItemIndex() == 1;
    if (m_host.newArrivalsShown)
        m_host.newArrivalsShown(m_newArrivals ? u"新着追加=OK" : u"新着追加=NO");
}

// Brings the arrows up to a typed rate, so that after typing 15 the next step up gives 16 and does
// not start from the old position.
void TKobetuDialog::EwariExit(vcl::TObject*)
{
    UDwari->SetPosition(plat::LeadingInt(Ewari->Text()));
}

void TKobetuDialog::EszeiExit(vcl::TObject*)
{
    UDzei->SetPosition(plat::LeadingInt(Eszei->Text()));
}

void TKobetuDialog::CallShopEditor()
{
    sx::MenuCall(u"sx41kobetuenv.exe", u"18 1", plat::StartMode::Wait, sx::CallLog{});
    // CopyShops reads the list only if it was not read before, so the editor's changes come in
    // through this call. It also has to precede the host's callback, which expects the new list.
    sx::ReadShopList();
    if (m_host.shopsReread)
        m_host.shopsReread();
    CopyShops();
}

// Waits for the editor to end before reading the list again; FillItems then keeps whatever text
// the operator had in the field.
void TKobetuDialog::CallListEditor(UnicodeStringView argument, sx::DeskMasterList list, vcl::TComboBox* combo)
{
    sx::MenuCall(u"sx41kobetuenv.exe", argument, plat::StartMode::Wait, sx::CallLog{});
    std::vector<UnicodeString> entries;
    sx::ReadDeskMasterList(list, entries);
    FillItems(combo, entries);
}
