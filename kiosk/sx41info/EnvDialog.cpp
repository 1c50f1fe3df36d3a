/*
 * Builds the kiosk's settings dialog in code and carries its values between the controls, the main
 * window's live settings and the files. The constructor creates the tabs and wires the handlers;
 * FormCreate then loads the stored values and sets m_setUpDone, which several handlers wait for
 * before they act. Choices go straight into the settings held by MainForm, while edited texts stay
 * in their fields until SaveClick collects one page and writes it. The window-state boxes work on
 * the shared KioskWindowStates instead. On the My Page tab an operation is ticked first, then a
 * pupil or year is chosen, and that choice enables the matching run button.
 */
#include "EnvDialog.h"
#include "common/forms/MainFormMenus.h"

#include <algorithm>

#include "FormKit.h"
#include "ItiranDialog.h"
#include "JpegDialog.h"
#include "MainForm.h"
#include "SyousaiDialog.h"
#include "kiosk/KioskSetup.h"
#include "kiosk/MyPageAdmin.h"
#include "kiosk/MyPageFiles.h"
#include "kiosk/NewBooks.h"
#include "platform/Process.h"
#include "platform/FileIO.h"
#include "vcl/ResizeKit.h"

TEnvDialog* EnvDialog = nullptr;

using namespace kiosk_forms;
using sx::kiosk::kScreens;

namespace {

// Without a main window both mode tests answer false, so they can be asked before MainForm exists.
bool AdministratorMode()
{
    return MainForm && MainForm->Mode() == sx::kiosk::RunMode::Administrator;
}

bool JuniorMode()
{
    return MainForm && MainForm->Mode() == sx::kiosk::RunMode::Junior;
}

// The position in this list is what gets stored (b2 to b4) and passed to ApplyTimerChoice, so
// reordering or inserting an item changes the meaning of saved settings. Picking "３０秒" stores 3.
// The item count, 8, is passed by hand in BuildBasicTab and must follow the table.
const char16_t* const kPageTimerItems[] = {
    u"タイマーを使用しない", u"１０秒", u"２０秒", u"３０秒", u"６０秒", u"３分", u"５分", u"１０分"};
// Stored by position as well (c1 and c2), but the steps differ from the page timers: index 2 is 10
// seconds here and 20 seconds there. An index from one list must not be used with the other.
const char16_t* const kLendingTimerItems[] = {
    u"タイマーを使用しない", u"5秒", u"１０秒", u"２０秒", u"３０秒", u"６０秒"};

// The change-display switch of a screen among the kiosk's settings.
int& SwitchValue(sx::kiosk::ScreenSettings& s, int screen)
{
    // Returns a reference into the caller's settings, so the same function reads the switch in
    // FormCreate and sets it in SwitchClick. The lending page uses c5 because c1 to c4 hold its
    // timers and lending choices. A screen number outside the named cases lands on s1, the detail
    // screen's switch.
    switch (screen) {
    case sx::kiosk::kSearchScreen: return s.k1;
    case sx::kiosk::kNewBooksScreen: return s.n1;
    case sx::kiosk::kLendingScreen: return s.c5;
    case sx::kiosk::kListScreen: return s.i1;
    default: return s.s1;
    }
}

// Puts a label and a drop-down list on one row. `items` may be null when `count` is 0, as for the
// start page, whose items FormCreate and FormActivate add. The list style allows no free typing,
// so ItemIndex is enough to describe the choice.
vcl::TComboBox* Choice(vcl::TWinControl* parent, const char16_t* labelName, const char16_t* caption,
                       const char16_t* name, int top, const char16_t* const* items, int count)
{
    MakeLabel(parent, labelName, caption, 16, top + 4, 200, 22);
    auto* combo = Make<vcl::TComboBox>(parent, name, 220, top, 200, 26);
    combo->SetStyle(vcl::csDropDownList);
    for (int i = 0; i < count; ++i)
        combo->Items().Add(items[i]);
    return combo;
}

// Two radio buttons of one value in their own group box.
std::pair<vcl::TRadioButton*, vcl::TRadioButton*> Pair(vcl::TWinControl* parent, const char16_t* boxName,
                                                       const char16_t* caption, int left, int top,
                                                       const char16_t* firstName, const char16_t* first,
                                                       const char16_t* secondName, const char16_t* second)
{
    // Radio buttons exclude one another within one parent, so two pairs placed directly on a tab
    // would act as a single group of four. Callers pass the button for the value 0 first and the
    // one for 1 second, and tie the result in that order.
    auto* box = Make<vcl::TGroupBox>(parent, boxName, left, top, 300, 52);
    box->SetCaption(caption);
    auto* a = Make<vcl::TRadioButton>(box, firstName, 12, 22, 130, 22);
    a->SetCaption(first);
    auto* b = Make<vcl::TRadioButton>(box, secondName, 150, 22, 130, 22);
    b->SetCaption(second);
    return {a, b};
}

} // namespace

// The tab sheets have to exist before the Build functions run, since these use them as parents. No
// stored value is read here; the controls stay at their defaults until FormCreate.
TEnvDialog::TEnvDialog(vcl::TComponent* owner) : vcl::TForm(owner, u"EnvDialog")
{
    SetCaption(u"インフォメーションの設定");
    SetClientSize(900, 640);
    SetPosition(vcl::poScreenCenter);
    SetShowHint(true);

    SBhelp = new vcl::TStatusBar(this, u"SBhelp");
    SBhelp->SetAlign(vcl::alBottom);
    SBhelp->SetSimplePanel(true);
    SBhelp->SetAutoHint(true);
    PCenv = Make<vcl::TPageControl>(this, u"PCenv", 8, 8, 884, 572);
    TSkihon = new vcl::TTabSheet(PCenv, u"TSkihon");
    TSkihon->SetCaption(u"基本設定");
    TSkensaku = new vcl::TTabSheet(PCenv, u"TSkensaku");
    TSkensaku->SetCaption(u"書誌の検索");
    TSsintyaku = new vcl::TTabSheet(PCenv, u"TSsintyaku");
    TSsintyaku->SetCaption(u"新着");
    TSkasidasi = new vcl::TTabSheet(PCenv, u"TSkasidasi");
    TSkasidasi->SetCaption(u"貸出");
    TSitiran = new vcl::TTabSheet(PCenv, u"TSitiran");
    TSitiran->SetCaption(u"書誌の一覧");
    TSsyousai = new vcl::TTabSheet(PCenv, u"TSsyousai");
    TSsyousai->SetCaption(u"書誌の詳細");
    TSmypage = new vcl::TTabSheet(PCenv, u"TSmypage");
    TSmypage->SetCaption(u"マイページ");
    TSenv = new vcl::TTabSheet(PCenv, u"TSenv");
    TSenv->SetCaption(u"設定");
    TSenv->SetTabVisible(false);

    BuildBasicTab();
    BuildTextTab(sx::kiosk::kSearchScreen, TSkensaku, 64);
    BuildTextTab(sx::kiosk::kNewBooksScreen, TSsintyaku, 64);
    // The lending tab carries these options above its text fields, which is why its fields start
    // at 200 and not at 64: the lowest option box begins at 140 and is 52 high, so it ends at 192.
    BuildLendingOptions();
    BuildTextTab(sx::kiosk::kLendingScreen, TSkasidasi, 200);
    BuildTextTab(sx::kiosk::kListScreen, TSitiran, 64);
    BuildTextTab(sx::kiosk::kDetailScreen, TSsyousai, 64);
    BuildMypageTab();
    PCenv->SetActivePageIndex(0);

    BBclose = Make<vcl::TBitBtn>(this, u"BBclose", 780, 584, 110, 30);
    BBclose->SetKind(vcl::bkClose);
    BBclose->SetCaption(u"閉じる");

    ResizeKit1 = new vcl::TResizeKit(this, u"ResizeKit1");
    ResizeKit1->SetDesignSize(900, 640);

    sx::forms::BindFormEvents(this);
    EnvDialog = this;
}

// The controls are destroyed in the destructor's body, while the members of this class still
// exist, because their handlers hold `this`. The global pointer is cleared when it still points
// here, so a dialog that has since taken its place keeps it.
TEnvDialog::~TEnvDialog()
{
    DestroyComponents();
    if (EnvDialog == this)
        EnvDialog = nullptr;
}

// Most handlers wired here store the choice in MainForm's settings at the click. SaveClick(0)
// later writes from those settings and not from the controls, so a new control on this tab needs a
// handler that stores its value.
void TEnvDialog::BuildBasicTab()
{
    vcl::TWinControl* p = TSkihon;
    Lmode = MakeLabel(p, u"Lmode", u"通常モード", 16, 8, 200, 24);
    Lmode->Font().SetHeight(-16);
    Lmode->Font().SetStyle(vcl::TFontStyles{vcl::fsBold});
    CBkidoupage = Choice(p, u"Lkidoupage", u"起動ページ：", u"CBkidoupage", 44, nullptr, 0);
    // FormActivate sets the index to -1 when the stored start page is not offered in the current
    // mode. Ignoring a negative index keeps b1 as it was, so a later save does not lose the stored
    // page.
    CBkidoupage->OnClick = [this](vcl::TObject*) {
        if (MainForm && CBkidoupage->ItemIndex() >= 0)
            MainForm->EditPageTexts().settings.b1 = CBkidoupage->ItemIndex();
    };
    CBkentimer = Choice(p, u"Lkentimer", u"図書検索ページのタイマー：", u"CBkentimer", 80, kPageTimerItems, 8);
    CBsintimer = Choice(p, u"Lsintimer", u"新着案内ページのタイマー：", u"CBsintimer", 116, kPageTimerItems, 8);
    CBkasitimer = Choice(p, u"Lkasitimer", u"貸出ページのタイマー：", u"CBkasitimer", 152, kPageTimerItems, 8);
    // The three timers share one handler, which tells them apart by the sender.
    for (vcl::TComboBox* c : {CBkentimer, CBsintimer, CBkasitimer}) {
        c->SetHint(u"ページを操作しないまま、この時間がたつと起動ページに戻ります。");
        c->OnClick = [this](vcl::TObject* s) { TimerChoiceClick(s); };
    }
    std::tie(RBmypgNO, RBmypgOK) =
        Pair(p, u"GBmypage", u"マイページ", 16, 192, u"RBmypgNO", u"使用しない", u"RBmypgOK", u"使用する");
    // Before set-up the buttons show the stored value, which the main
    // window's activation may still withdraw (a write-protected drive).
    RBmypgNO->OnClick = [this](vcl::TObject*) {
        if (MainForm && m_setUpDone)
            MainForm->SetMypageOffered(false);
    };
    RBmypgOK->OnClick = [this](vcl::TObject*) {
        if (MainForm && m_setUpDone)
            MainForm->SetMypageOffered(true);
    };

    auto* windows = Make<vcl::TGroupBox>(p, u"GBwindow", 450, 40, 410, 132);
    windows->SetCaption(u"ウィンドウ状態");
    CBwin_move = Make<vcl::TCheckBox>(windows, u"CBwin_move", 12, 24, 380, 24);
    CBwin_move->SetCaption(u"終了時のウィンドウ状態を保存する");
    CBwin_move->OnClick = [this](vcl::TObject* s) { CBwin_moveClick(s); };
    CBwin_state = Make<vcl::TCheckBox>(windows, u"CBwin_state", 12, 54, 380, 24);
    CBwin_state->SetCaption(u"起動時にウィンドウ状態を復元する");
    CBwin_state->OnClick = [this](vcl::TObject* s) { CBwin_stateClick(s); };
    Bwin_kaijo = Make<vcl::TButton>(windows, u"Bwin_kaijo", 12, 88, 160, 30);
    Bwin_kaijo->SetCaption(u"保存状態を解除");
    Bwin_kaijo->SetHint(u"保存したウィンドウの大きさと位置を消去します。");
    Bwin_kaijo->OnClick = [this](vcl::TObject* s) { Bwin_kaijoClick(s); };

    auto* shortcut = MakeLabel(p, u"Lshortcut", u"デスクトップにこのメニューの起動用ショートカットアイコンを作成する：",
                               450, 190, 410, 44);
    shortcut->SetWordWrap(true);
    BmkSCnormal = Make<vcl::TButton>(p, u"BmkSCnormal", 450, 238, 150, 32);
    BmkSCnormal->SetCaption(u"通常版を作成");
    BmkSCjunior = Make<vcl::TButton>(p, u"BmkSCjunior", 612, 238, 150, 32);
    BmkSCjunior->SetCaption(u"Jr版を作成");
    for (vcl::TButton* b : {BmkSCnormal, BmkSCjunior})
        b->OnClick = [this](vcl::TObject* s) { BmkSCnormalClick(s); };

    BnbookSai = Make<vcl::TButton>(p, u"BnbookSai", 16, 270, 250, 34);
    BnbookSai->SetCaption(u"新着データを再構成する");
    BnbookSai->SetHint(u"新着図書のデータから、使えない本と重なった本を取り除きます。");
    BnbookSai->OnClick = [this](vcl::TObject* s) { BnbookSaiClick(s); };
    Lhelp = MakeLabel(p, u"Lhelp", u"マニュアルを参照", 16, 320, 200, 24);
    Lhelp->Font().SetColor(vcl::clBlue);
    Lhelp->SetCursor(vcl::crHandPoint);
    Lhelp->OnClick = [this](vcl::TObject* s) { LhelpClick(s); };
    Bsavebase = Make<vcl::TButton>(p, u"Bsavebase", 700, 500, 160, 34);
    Bsavebase->SetCaption(u"設定を保存");
    Bsavebase->OnClick = [this](vcl::TObject*) { SaveClick(0); };
}

void TEnvDialog::BuildLendingOptions()
{
    vcl::TWinControl* p = TSkasidasi;
    CBkasisyoriT = Choice(p, u"LkasisyoriT", u"読み取り状態の表示時間：", u"CBkasisyoriT", 64, kLendingTimerItems, 6);
    CBkasimsgT = Choice(p, u"LkasimsgT", u"メッセージの表示時間：", u"CBkasimsgT", 98, kLendingTimerItems, 6);
    for (vcl::TComboBox* c : {CBkasisyoriT, CBkasimsgT})
        c->OnClick = [this](vcl::TObject* s) { TimerChoiceClick(s); };
    std::tie(RBerrkasiNO, RBerrkasiOK) = Pair(p, u"GBerrkasi", u"書誌データに不備がある時", 450, 60, u"RBerrkasiNO",
                                              u"中止", u"RBerrkasiOK", u"貸し出す");
    std::tie(RBmitoukasiNO, RBmitoukasiOK) = Pair(p, u"GBmitoukasi", u"未登録資料の貸出", 450, 118, u"RBmitoukasiNO",
                                                  u"中止", u"RBmitoukasiOK", u"貸し出す");
    std::tie(RBname, RByomi) =
        Pair(p, u"GBname", u"利用者名の表示", 16, 140, u"RBname", u"氏名漢字", u"RByomi", u"氏名ヨミ");
    // Makes a handler that stores a fixed value in one settings field, named by a pointer to
    // member. The inner lambda copies `field` and `value`, as the handlers live on after this
    // function has returned. No test of m_setUpDone is needed: a click raised while FormCreate
    // sets the buttons writes back the choice that the stored value led to.
    const auto set = [](int sx::kiosk::ScreenSettings::*field, int value) {
        return [field, value](vcl::TObject*) {
            if (MainForm)
                MainForm->EditPageTexts().settings.*field = value;
        };
    };
    using S = sx::kiosk::ScreenSettings;
    RBerrkasiOK->OnClick = set(&S::c3, 1);
    RBerrkasiNO->OnClick = set(&S::c3, 0);
    RBmitoukasiOK->OnClick = set(&S::c4, 1);
    RBmitoukasiNO->OnClick = set(&S::c4, 0);
    // 0 shows the name in kanji, 1 its reading; FormCreate reads c28 the same way, with any value
    // but 1 taken as kanji.
    RBname->OnClick = set(&S::c28, 0);
    RByomi->OnClick = set(&S::c28, 1);
}

// Fills one screen's tab with its display switch, its edit fields and its save button. The fields
// go into textFields in key order, so the field at position i belongs to key 11 + i. FormCreate,
// ApplyPageTexts and SaveClick rely on that order.
void TEnvDialog::BuildTextTab(int screen, vcl::TTabSheet* sheet, int top)
{
    // Indexed by screen number, like saveNames below: search, new books, lending, list, detail.
    // The order has to match the screen constants, and each row names the standard button before
    // the edited one.
    static const char16_t* const switchNames[kScreens][2] = {{u"RBkenchNO", u"RBkenchOK"},
                                                             {u"RBsinchNO", u"RBsinchOK"},
                                                             {u"RBkasichNO", u"RBkasichOK"},
                                                             {u"RBitiNO", u"RBitiOK"},
                                                             {u"RBsyouNO", u"RBsyouOK"}};
    static const char16_t* const saveNames[kScreens] = {u"BsaveKEN", u"BsaveSIN", u"BsaveKASI", u"BsaveITIRAN",
                                                        u"BsaveSYOUSAI"};
    const auto s = static_cast<std::size_t>(screen);
    std::tie(standardButtons[s], editedButtons[s]) =
        Pair(sheet, (u"GBch" + plat::IntToStr(screen)).c_str(), u"画面の表示", 16, 4, switchNames[s][0], u"標準表示",
             switchNames[s][1], u"変更表示");
    standardButtons[s]->OnClick = [this, screen](vcl::TObject*) { SwitchClick(screen, false); };
    editedButtons[s]->OnClick = [this, screen](vcl::TObject*) { SwitchClick(screen, true); };
    auto* note = MakeLabel(sheet, (u"Lnote" + plat::IntToStr(screen)).c_str(), kNormalModeNote, 330, 8, 530, 44);
    note->SetWordWrap(true);
    note->Font().SetColor(vcl::clMaroon);

    const int count = sx::kiosk::EditFieldCount(screen);
    // Rounded up, so the left column takes the odd field. With 7 fields and a top of 64, perColumn
    // is 4: fields 0 to 3 go left and 4 to 6 right, and field 5 lands in row 5 % 4 = 1, at x 440
    // and y 92.
    const int perColumn = (count + 1) / 2;
    for (int i = 0; i < count; ++i) {
        // The texts start at key 11; the low keys of a page hold its switch and choices, which
        // SaveClick writes as numbers.
        const int key = 11 + i;
        const int x = i < perColumn ? 16 : 440;
        const int y = top + (i % perColumn) * 28;
        const UnicodeString name = sx::kiosk::EditFieldName(screen, key);
        MakeLabel(sheet, (u"L" + name).c_str(), plat::IntToStr(key) + u"：", x, y + 4, 36, 22);
        auto* edit = Make<vcl::TEdit>(sheet, name.c_str(), x + 40, y, 370, 26);
        textFields[s].push_back(edit);
    }
    saveButtons[s] = Make<vcl::TButton>(sheet, saveNames[s], 700, 502, 160, 34);
    saveButtons[s]->SetCaption(u"設定を保存");
    saveButtons[s]->OnClick = [this, screen](vcl::TObject*) { SaveClick(sx::kiosk::PageKindOfScreen(screen)); };
    // Three screens have a position picture. The comparison works because search, new books and
    // lending are numbers 0, 1 and 2; imageNames has just three entries, so a larger number must
    // not get past this test.
    if (screen <= sx::kiosk::kLendingScreen) {
        static const char16_t* const imageNames[] = {u"BimageKen", u"BimageSin", u"BimageKasi"};
        auto* image = Make<vcl::TButton>(sheet, imageNames[screen], 530, 502, 160, 34);
        image->SetCaption(u"イメージ表示");
        image->SetHint(u"この画面の表示位置を画像で確認します。");
        image->OnClick = [this](vcl::TObject* sender) { BimageKenClick(sender); };
        (screen == 0 ? BimageKen : screen == 1 ? BimageSin : BimageKasi) = image;
    }
}

// The search, new-books and lending screens are parts of the main window; the list and the detail
// are forms of their own. The result is null when the form has not been created, so callers test
// it first.
vcl::TForm* TEnvDialog::ScreenForm(int screen) const
{
    if (screen == sx::kiosk::kListScreen)
        return ItiranDialog;
    if (screen == sx::kiosk::kDetailScreen)
        return SyousaiDialog;
    return MainForm;
}

// Puts the built-in texts back on the screen's controls, found by control name. The edit fields
// and the stored values are untouched, so the edited texts can be shown again with ApplyPageTexts.
void TEnvDialog::SetStandardTexts(int screen)
{
    vcl::TForm* form = ScreenForm(screen);
    if (!form)
        return;
    for (const sx::kiosk::ControlText& t : sx::kiosk::StandardTexts(screen))
        SetCaptionOf(*form, t.control, t.text);
}

// Shows the edited texts on the live screen. They are read from the edit fields and not from the
// stored rows, so typed text that has not been saved appears too, and the fields must have been
// filled beforehand.
void TEnvDialog::ApplyPageTexts(int screen)
{
    vcl::TForm* form = ScreenForm(screen);
    if (!form)
        return;
    // A null caption means that the screen leaves the form's title alone.
    if (const char16_t* caption = sx::kiosk::EditedCaption(screen))
        form->SetCaption(caption);
    const auto& fields = textFields[static_cast<std::size_t>(screen)];
    // The i-th entry belongs to the i-th edit field. An entry with a null control is a key without
    // a control to set; it keeps its place in the list so that the entries after it still match
    // their fields. The loop stops at the shorter of the two lists.
    const auto& keyed = sx::kiosk::EditedControls(screen);
    for (std::size_t i = 0; i < keyed.size() && i < fields.size(); ++i)
        if (keyed[i].control)
            SetCaptionOf(*form, keyed[i].control, fields[i]->Text());
}

// Loads the stored settings into the controls. The handlers tied to m_setUpDone stay quiet until
// it is set near the end, so showing a value here neither writes a file nor changes a screen.
// Without a main window nothing is loaded and m_setUpDone is not set here.
void TEnvDialog::FormCreate(vcl::TObject*)
{
    if (!MainForm)
        return;
    sx::kiosk::PageTexts& texts = MainForm->EditPageTexts();
    sx::kiosk::ScreenSettings& s = texts.settings;
    const bool junior = JuniorMode();
    CBkidoupage->Items().Clear();
    // The three pages are listed whatever the mode; FormActivate rebuilds the list for the mode in
    // use.
    for (const char16_t* item : {u"書誌検索ページ", u"新着案内ページ", u"貸出ページ"})
        CBkidoupage->Items().Add(item);
    CBkidoupage->SetItemIndex(s.b1);
    const std::pair<vcl::TComboBox*, int> timers[] = {
        {CBkentimer, s.b2}, {CBsintimer, s.b3}, {CBkasitimer, s.b4}, {CBkasisyoriT, s.c1}, {CBkasimsgT, s.c2}};
    // The handler is called directly because the stored index alone is not enough: it also works
    // out the limit that belongs to it. A stored b2 of 3 selects the fourth item and sets
    // searchLimit from ApplyTimerChoice(0, 3).
    for (const auto& [combo, index] : timers) {
        combo->SetItemIndex(index);
        TimerChoiceClick(combo);
    }
    (s.b5 == 1 ? RBmypgOK : RBmypgNO)->SetChecked(true);
    (s.c3 == 1 ? RBerrkasiOK : RBerrkasiNO)->SetChecked(true);
    (s.c4 == 1 ? RBmitoukasiOK : RBmitoukasiNO)->SetChecked(true);
    (s.c28 == 1 ? RByomi : RBname)->SetChecked(true);
    for (int screen = 0; screen < kScreens; ++screen) {
        const auto i = static_cast<std::size_t>(screen);
        (SwitchValue(s, screen) == 1 ? editedButtons[i] : standardButtons[i])->SetChecked(true);
        // A page's values sit in one shared table from its base onwards. For a base of 40, the
        // third field (f = 2) takes value 40 + 11 + 2 = 53. SaveClick uses the same sum when it
        // writes the rows.
        const int base = sx::kiosk::PageKindOf(sx::kiosk::PageKindOfScreen(screen)).base;
        for (std::size_t f = 0; f < textFields[i].size(); ++f)
            textFields[i][f]->SetText(texts.Value(base + 11 + static_cast<int>(f)));
    }
    // Two passes are needed because three of the screens share the main window: standard texts set
    // for a later screen cannot overwrite edited ones already applied for an earlier screen. The
    // edit fields were filled above, as ApplyPageTexts reads them.
    if (junior) {
        Lmode->SetCaption(u"Jrモード");
        for (int screen = 0; screen < kScreens; ++screen)
            SetStandardTexts(screen);
        for (int screen = 0; screen < kScreens; ++screen)
            if (SwitchValue(s, screen) == 1)
                ApplyPageTexts(screen);
    }
    plat::TStringList years;
    for (const UnicodeString& name : sx::kiosk::ListPupilYearFolders())
        years.Add(name);
    CBmynendo->Items().Assign(years);
    // Ticked before m_setUpDone is set, so CBwin_moveClick returns at once and the flag file is
    // not written again.
    CBwin_move->SetChecked(sx::kiosk::KioskWindowStates().remember == 1);
    // The star marks that the localManual setting, which LhelpClick passes on, is in force.
    if (MainForm->Settings().localManual)
        Lhelp->SetCaption(u"*" + Lhelp->Caption());
    // From here on a click counts as the user's choice. It has to be set before ShowModal below,
    // which does not return until the dialog closes.
    m_setUpDone = true;

    if (!AdministratorMode())
        return;
    // In administrator mode the dialog itself is the working window: the main window is shown
    // minimised and the dialog runs modally from within its own set-up. In the other modes the
    // function has already returned without showing it.
    MainForm->SetWindowState(vcl::wsMinimized);
    MainForm->Show();
    ShowModal();
}

// Runs at each activation, so the start-page list follows the current mode. The idle count is
// reset and the idle timer stopped, so that the kiosk does not go back to its start page while
// settings are being edited.
void TEnvDialog::FormActivate(vcl::TObject*)
{
    if (!MainForm)
        return;
    MainForm->ResetIdleCount();
    CBkidoupage->Items().Clear();
    CBkidoupage->Items().Add(u"書誌検索ページ");
    CBkidoupage->Items().Add(u"新着案内ページ");
    if (JuniorMode())
        CBkidoupage->Items().Add(u"貸出ページ");
    // The stored start page stays shown (none when it is not offered in this mode).
    const int startPage = MainForm->EditPageTexts().settings.b1;
    // With two items offered and a stored start page of 2, the test 2 < 2 fails and nothing is
    // selected; b1 stays 2 and would be saved as 2.
    CBkidoupage->SetItemIndex(startPage < CBkidoupage->Items().Count() ? startPage : -1);
    MainForm->StopIdleTimer();
    if (sx::kiosk::KioskWindowStates().restore)
        ApplyWindowPlacement();
}

// Closing is not refused. In administrator mode the close is handed to the main window and the
// function returns early, so this handler saves no placement there. Otherwise the picture dialog
// is hidden with this one and the placement is saved when restoring is on.
void TEnvDialog::FormCloseQuery(vcl::TObject*, bool& canClose)
{
    canClose = true;
    // The main window's close leaves the register and writes the end line.
    if (AdministratorMode()) {
        MainForm->Close();
        return;
    }
    if (JpegDialog)
        JpegDialog->Hide();
    if (MainForm)
        MainForm->ResetIdleCount();
    if (sx::kiosk::KioskWindowStates().restore)
        SaveWindowPlacement(true);
}

// Stores the chosen index, which is what a save writes, together with the limit worked out from
// it, which is not written by SaveClick. The first argument of ApplyTimerChoice tells which timer
// is meant, 0 to 4. Choosing "３分" for the new books sets b3 to 5 and newBooksLimit to
// ApplyTimerChoice(1, 5). The sender must be a combo box, since the cast is not checked.
void TEnvDialog::TimerChoiceClick(vcl::TObject* sender)
{
    if (!MainForm)
        return;
    sx::kiosk::ScreenSettings& s = MainForm->EditPageTexts().settings;
    auto* combo = static_cast<vcl::TComboBox*>(sender);
    // No selection (-1) counts as 0, the "no timer" item.
    const int index = std::max(0, combo->ItemIndex());
    if (combo == CBkentimer)
        s.searchLimit = sx::kiosk::ApplyTimerChoice(0, s.b2 = index);
    else if (combo == CBsintimer)
        s.newBooksLimit = sx::kiosk::ApplyTimerChoice(1, s.b3 = index);
    else if (combo == CBkasitimer)
        s.lendingLimit = sx::kiosk::ApplyTimerChoice(2, s.b4 = index);
    else if (combo == CBkasisyoriT)
        s.scanHoldCount = sx::kiosk::ApplyTimerChoice(3, s.c1 = index);
    else if (combo == CBkasimsgT)
        s.messageCount = sx::kiosk::ApplyTimerChoice(4, s.c2 = index);
}

// The switch is stored in whatever mode the kiosk runs, but the screen's texts change at once just
// in junior mode.
void TEnvDialog::SwitchClick(int screen, bool edited)
{
    if (!MainForm)
        return;
    SwitchValue(MainForm->EditPageTexts().settings, screen) = edited ? 1 : 0;
    // FormCreate sets a screen's buttons before it fills that screen's edit fields. Applying the
    // texts at that moment would copy fields not yet loaded onto the screen, so FormCreate does it
    // itself once they are filled.
    if (!m_setUpDone || !JuniorMode())
        return;
    if (edited)
        ApplyPageTexts(screen);
    else
        SetStandardTexts(screen);
}

// Gathers one page into the shared rows and writes it through SavePageTexts. Page kind 0 is the
// basic tab, 1 to 5 the screens. Numbers come from the live settings, where the handlers have put
// them; texts are read from the edit fields here.
void TEnvDialog::SaveClick(int pageKind)
{
    if (!MainForm)
        return;
    sx::kiosk::PageTexts& texts = MainForm->EditPageTexts();
    const sx::kiosk::ScreenSettings& s = texts.settings;
    const int base = sx::kiosk::PageKindOf(pageKind).base;
    // Keys are counted within the page, rows across the whole table: with a base of 40, key 11
    // goes to row 51, yet "11" is written as its key. The SGgamen grid of the main window gets the
    // same pair, so that it agrees with the rows.
    const auto put = [&](int key, const UnicodeString& value) {
        const int row = key + base;
        texts.rows[static_cast<std::size_t>(row)] = {plat::IntToStr(key), value};
        MainForm->SGgamen->SetCells(0, row, plat::IntToStr(key));
        MainForm->SGgamen->SetCells(1, row, value);
    };
    const auto number = [&](int key, int value) { put(key, plat::IntToStr(value)); };
    if (pageKind == 0) {
        number(1, s.b1);
        number(2, s.b2);
        number(3, s.b3);
        number(4, s.b4);
        number(5, s.b5);
    } else {
        // The reverse of PageKindOfScreen: page kind 3 is screen 2, the lending page. Both have to
        // change together.
        const int screen = pageKind - 1;
        const auto i = static_cast<std::size_t>(screen);
        if (screen == sx::kiosk::kLendingScreen) {
            number(1, s.c1);
            number(2, s.c2);
            number(3, s.c3);
            number(4, s.c4);
        }
        // The display switch is key 1 on most pages, but on the lending page keys 1 to 4 are taken
        // by its timers and choices, so it moves to key 5.
        number(screen == sx::kiosk::kLendingScreen ? 5 : 1, SwitchValue(texts.settings, screen));
        for (std::size_t f = 0; f < textFields[i].size(); ++f)
            put(11 + static_cast<int>(f), textFields[i][f]->Text());
        // Key 28 of the lending page is the name display, not a text. The text keys start at 11,
        // so that page has room for 17 fields, 11 to 27, before they would meet it.
        if (screen == sx::kiosk::kLendingScreen)
            number(28, s.c28);
        if (screen <= sx::kiosk::kLendingScreen && JpegDialog)
            JpegDialog->Hide();
    }
    // The rows and settings in memory have already changed by now. When the write fails they stay
    // in use for this run; the message tells that they did not reach the file.
    vcl::ShowMessage(sx::kiosk::SavePageTexts(pageKind, texts) == 0 ? kSettingsSaved : kSettingsNotSaved);
}

void TEnvDialog::BimageKenClick(vcl::TObject*)
{
    // In administrator mode the dialog runs before the picture dialog exists.
    if (!JpegDialog)
        return;
    vcl::TTabSheet* shown = PCenv->ActivePage();
    // The three picture buttons share this handler, so the picture is chosen by the tab in front
    // and not by the sender. The number also serves as the item index of CBimage, in the order
    // search, new books, lending. When the picture cannot be loaded, the dialog is not shown.
    const int choice = shown == TSkensaku ? 0 : shown == TSsintyaku ? 1 : shown == TSkasidasi ? 2 : -1;
    if (choice < 0 || !JpegDialog->LoadPicture(choice))
        return;
    JpegDialog->CBimage->SetItemIndex(choice);
    JpegDialog->Show();
}

void TEnvDialog::BnbookSaiClick(vcl::TObject*)
{
    vcl::Screen->SetCursor(vcl::crHourGlass);
    sx::kiosk::RebuildReport report;
    const int result = sx::kiosk::RebuildNewBooksFile(&report);
    // The file is read again whatever the result of the rebuild, so the count on the main window
    // matches the file as it now stands.
    if (MainForm)
        MainForm->Lnbooknum->SetCaption(plat::IntToStr(MainForm->ReadNewBooks()));
    vcl::Screen->SetCursor(vcl::crDefault);
    if (result != sx::kiosk::kRebuildDone && result != sx::kiosk::kRebuildUnread)
        vcl::ShowMessage(sx::kiosk::kRebuildFailedMessage);
}

void TEnvDialog::LhelpClick(vcl::TObject*)
{
    sx::kiosk::OpenKioskManual(MainForm && MainForm->Settings().localManual);
}

// Ticking also turns restoring on for this run and ticks CBwin_state. On the first tick
// m_rememberTickedNow is still false at that point, so the other box's handler returns without
// saving a placement. Unticking clears the remember flag and leaves the restore flag as it is.
void TEnvDialog::CBwin_moveClick(vcl::TObject*)
{
    if (!m_setUpDone)
        return;
    if (CBwin_move->Checked()) {
        sx::kiosk::KioskWindowStates().restore = true;
        CBwin_state->SetChecked(true);
        m_rememberTickedNow = true;
        sx::kiosk::WriteRememberFlag(1);
    } else {
        sx::kiosk::WriteRememberFlag(0);
    }
}

// Acts once CBwin_move has been ticked in this dialog. Ticking saves the dialog's placement, and
// that file is also the marker which turns restoring on at the next start. The save still needs
// the remember flag: tick CBwin_move, untick it, then tick this box, and restoring is on for this
// run but no file is written.
void TEnvDialog::CBwin_stateClick(vcl::TObject*)
{
    if (!m_setUpDone || !m_rememberTickedNow)
        return;
    if (CBwin_state->Checked()) {
        sx::kiosk::KioskWindowStates().restore = true;
        SaveWindowPlacement(true);
    } else {
        // Changes the flag in memory; a marker file already on disk stays until Bwin_kaijoClick
        // removes it.
        sx::kiosk::KioskWindowStates().restore = false;
    }
}

// Deletes the saved files, then makes the placement noted at the first activation the stored one
// again, so a later restore in this run does not use the deleted values. Before the first
// placement m_first has not been filled, hence the test of m_placed.
void TEnvDialog::Bwin_kaijoClick(vcl::TObject*)
{
    sx::kiosk::ReleaseWindowStates();
    if (m_placed)
        sx::kiosk::KioskWindowStates().stored[sx::kiosk::kEnvWindow] = m_first;
    const bool ticked = m_rememberTickedNow;
    m_rememberTickedNow = false; // the box's own handler must not turn the marker back on
    CBwin_state->SetChecked(false);
    m_rememberTickedNow = ticked;
    // The restore flag is off by now, so this keeps the box unticked and leaves the window where
    // it is.
    ApplyWindowPlacement();
}

// Brings the box in line with the restore flag and then places the window. m_rememberTickedNow is
// lowered around the tick and put back afterwards, so CBwin_stateClick takes no action on it.
void TEnvDialog::ApplyWindowPlacement()
{
    // Ticking the box from code is no choice of the user's.
    const bool ticked = m_rememberTickedNow;
    m_rememberTickedNow = false;
    CBwin_state->SetChecked(sx::kiosk::KioskWindowStates().restore);
    m_rememberTickedNow = ticked;
    // !m_placed tells the call that this is the first activation, when m_first takes the window's
    // own placement; m_placed may therefore be set only afterwards. The NotNegative rule accepts a
    // stored position of 0 but refuses -5, which keeps the current one.
    PlaceKioskWindow(*this, sx::kiosk::kEnvWindow, !m_placed, m_first, sx::kiosk::PositionRule::NotNegative);
    m_placed = true;
}

// Saves nothing unless the remember flag is 1. Without `force` an existing file is updated but
// none is created, because sxz_info.txt is also the restore marker and creating it turns restoring
// on at the next start.
void TEnvDialog::SaveWindowPlacement(bool force)
{
    if (sx::kiosk::KioskWindowStates().remember != 1)
        return;
    if (!force && !plat::FileExists(sx::kiosk::WindowStatePath(sx::kiosk::kEnvWindow)))
        return;
    sx::kiosk::WritePlacement(sx::kiosk::kEnvWindow, PlacementOf(*this));
}

void TEnvDialog::BmkSCnormalClick(vcl::TObject* sender)
{
    // Both shortcut buttons come here; the flag is true for the Jr button and false for the normal
    // one.
    sx::kiosk::MakeKioskShortcut(sender == BmkSCjunior, plat::ExecutableDir());
}

// ---- the My Page tab ----------------------------------------------------------

namespace {

constexpr const char16_t* kPlanned = u" 件削除予定です。";

} // namespace

// Lays out the four My Page operations. The inputs and run buttons start disabled:
// ChooseMypageOperation opens the inputs for the ticked operation, and the pupil lookup or the
// year list then opens the run button.
void TEnvDialog::BuildMypageTab()
{
    vcl::TTabSheet* t = TSmypage;
    vcl::TLabel* notice = MakeLabel(t, u"Lmynotice",
                                    u"マイページの情報はプライバシーを保護する為暗号化されています。管理者が操作できるのは"
                                    u"、「パスワードの初期化」と「マイページの削除」のみです。",
                                    16, 8, 840, 40);
    notice->SetWordWrap(true);
    notice->Font().SetColor(vcl::clRed);
    MakeLabel(t, u"Lmyfirst", u"最初に、実行する処理にチェックを付けて下さい。", 16, 52, 500, 22)
        ->Font()
        .SetColor(vcl::clRed);
    const char16_t* const hint = u"この操作を行う場合にチェックを付け、操作を中止する場合は、チェックを外してください。";
    const auto box = [&](const char16_t* name, const char16_t* caption, int top) {
        auto* b = Make<vcl::TCheckBox>(t, name, 16, top, 230, 24);
        b->SetCaption(caption);
        b->SetHint(hint);
        b->SetShowHint(true);
        return b;
    };
    CBmyinit = box(u"CBmyinit", u"パスワードの初期化：", 72);
    MakeLabel(t, u"Lmyinit1", u"利用者IDを指定して、利用者が設定したパスワードを初期化します。", 250, 74, 600, 22);
    MakeLabel(t, u"Lmyinit2", u"（初期化すると、パスワードはアカウント名と同じにセットされます。）", 250, 94, 600,
              22);
    CBmydel = box(u"CBmydel", u"マイページの削除（個別）：", 118);
    MakeLabel(t, u"Lmydel1", u"利用者IDを指定して、利用者のマイページを削除しますす。", 250, 120, 600, 22);
    CBmyall = box(u"CBmyall", u"マイページの削除（一括）：", 142);
    MakeLabel(t, u"Lmyall1", u"指定した入学年度のマイページアカウント・マイページを一括して削除します。", 250, 144,
              600, 22);
    CBmymake = box(u"CBmymake", u"マイページの作成：", 166);
    MakeLabel(t, u"Lmymake1", u"利用者ID（または入学年度）を指定して、マイページを作成します。", 250, 168, 600, 22);
    MakeLabel(t, u"Lmymake2", u"（アカウントのある生徒のみ。パスワードはアカウント名と同じ。作成済みのページはそのまま。）",
              250, 188, 620, 22);

    MakeLabel(t, u"Lmyidcap", u"利用者ID：", 16, 222, 100, 22);
    Emyid = Make<vcl::TEdit>(t, u"Emyid", 120, 218, 160, 26);
    Emyid->SetImeMode(vcl::imClose);
    MakeLabel(t, u"Lmyident", u"エンター", 286, 222, 70, 22)->Font().SetColor(vcl::clRed);
    MakeLabel(t, u"Leacount", u"アカウント名：", 16, 252, 100, 22);
    Eacount = Make<vcl::TEdit>(t, u"Eacount", 120, 248, 160, 26);
    MakeLabel(t, u"Lusernamecap", u"生徒氏名：", 16, 282, 100, 22);
    Lusername = MakeLabel(t, u"Lusername", u"", 120, 282, 240, 22);
    BmypageINI = Make<vcl::TButton>(t, u"BmypageINI", 380, 216, 120, 30);
    BmypageINI->SetCaption(u"初期化実行");
    BmypageMK = Make<vcl::TButton>(t, u"BmypageMK", 510, 216, 120, 30);
    BmypageMK->SetCaption(u"作成実行");
    Pmydel = Make<vcl::TPanel>(t, u"Pmydel", 380, 250, 300, 54);
    Pmydel->SetCaption(u"");
    RBmyinitDT = Make<vcl::TRadioButton>(Pmydel, u"RBmyinitDT", 8, 4, 280, 22);
    RBmyinitDT->SetCaption(u"読書記録のみ削除");
    // Deleting just the reading records is preset, so removing the account and the page takes a
    // deliberate second choice.
    RBmyinitDT->SetChecked(true);
    RBmyinitAC = Make<vcl::TRadioButton>(Pmydel, u"RBmyinitAC", 8, 28, 280, 22);
    RBmyinitAC->SetCaption(u"アカウントとマイページを削除");
    BmypageDEL = Make<vcl::TButton>(t, u"BmypageDEL", 690, 262, 120, 30);
    BmypageDEL->SetCaption(u"削除実行");

    MakeLabel(t, u"Lmynendo", u"入学年度：", 16, 320, 100, 22);
    CBmynendo = Make<vcl::TComboBox>(t, u"CBmynendo", 120, 316, 160, 26);
    CBmynendo->SetStyle(vcl::csDropDownList);
    BmypageALL = Make<vcl::TButton>(t, u"BmypageALL", 300, 314, 120, 30);
    BmypageALL->SetCaption(u"削除実行");
    BmypageMKALL = Make<vcl::TButton>(t, u"BmypageMKALL", 430, 314, 120, 30);
    BmypageMKALL->SetCaption(u"一括作成");
    Lmakekekka = MakeLabel(t, u"Lmakekekka", u"", 560, 308, 310, 40);
    Lmakekekka->SetWordWrap(true);
    Pdelall = Make<vcl::TPanel>(t, u"Pdelall", 16, 352, 840, 182);
    Pdelall->SetCaption(u"");
    Pdelall->SetVisible(false);
    MakeLabel(Pdelall, u"Lregistered", u"登録されている利用者：", 8, 6, 180, 22);
    Lusernum = MakeLabel(Pdelall, u"Lusernum", u"", 190, 6, 240, 22);
    CLBuser = Make<vcl::TCheckListBox>(Pdelall, u"CLBuser", 8, 32, 560, 142);
    Lallkekka = MakeLabel(Pdelall, u"Lallkekka", u"", 580, 32, 250, 44);
    Lallkekka->SetWordWrap(true);
    vcl::TLabel* note = MakeLabel(Pdelall, u"Lallnote",
                                  u"チェックが付いている利用者の「マイページデータとマイページアカウント」を一括削除しま"
                                  u"す。削除の確認はありませんので、注意してください。",
                                  580, 80, 250, 70);
    note->SetWordWrap(true);
    note->Font().SetColor(vcl::clRed);
    Lallclose = MakeLabel(Pdelall, u"Lallclose", u"閉じる", 760, 158, 60, 22);
    Lallclose->Font().SetColor(vcl::clBlue);
    // Opened by BmypageALLClick once a bulk deletion has run.
    Lallclose->SetEnabled(false);
    // Hidden labels that carry file paths as text: Lusfnm the pupil's user file, set by the
    // lookup, and Lmyfnm the My Page file, set by a password reset.
    Lusfnm = MakeLabel(t, u"Lusfnm", u"", 0, 0, 10, 10);
    Lusfnm->SetVisible(false);
    Lmyfnm = MakeLabel(t, u"Lmyfnm", u"", 0, 0, 10, 10);
    Lmyfnm->SetVisible(false);
    LBkari = Make<vcl::TListBox>(this, u"LBkari", 0, 0, 10, 10);
    LBkari->SetVisible(false);
    // The casts give the braced list a single element type, which the range loop needs for
    // controls of different classes.
    for (vcl::TControl* c : {static_cast<vcl::TControl*>(Emyid), static_cast<vcl::TControl*>(Eacount),
                             static_cast<vcl::TControl*>(BmypageINI), static_cast<vcl::TControl*>(BmypageDEL),
                             static_cast<vcl::TControl*>(BmypageALL), static_cast<vcl::TControl*>(CBmynendo),
                             static_cast<vcl::TControl*>(Pmydel), static_cast<vcl::TControl*>(BmypageMK),
                             static_cast<vcl::TControl*>(BmypageMKALL)})
        c->SetEnabled(false);

    CBmyinit->OnClick = [this](vcl::TObject* s) { CBmyinitClick(s); };
    CBmydel->OnClick = [this](vcl::TObject* s) { CBmydelClick(s); };
    CBmyall->OnClick = [this](vcl::TObject* s) { CBmyallClick(s); };
    CBmymake->OnClick = [this](vcl::TObject* s) { CBmymakeClick(s); };
    BmypageMK->OnClick = [this](vcl::TObject* s) { BmypageMKClick(s); };
    BmypageMKALL->OnClick = [this](vcl::TObject* s) { BmypageMKALLClick(s); };
    Emyid->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EmyidKeyPress(s, k); };
    BmypageINI->OnClick = [this](vcl::TObject* s) { BmypageINIClick(s); };
    BmypageDEL->OnClick = [this](vcl::TObject* s) { BmypageDELClick(s); };
    CBmynendo->OnChange = [this](vcl::TObject* s) { CBmynendoClick(s); };
    CLBuser->OnClickCheck = [this](vcl::TObject* s) { CLBuserClickCheck(s); };
    BmypageALL->OnClick = [this](vcl::TObject* s) { BmypageALLClick(s); };
    Lallclose->OnClick = [this](vcl::TObject* s) { LallcloseClick(s); };
}

// Empties the account and the hidden paths along with the ID, so details of one pupil do not carry
// over to the next operation. What is enabled stays as it was.
void TEnvDialog::ClearMypageInputs()
{
    Emyid->SetText(u"");
    Eacount->SetText(u"");
    for (vcl::TLabel* l : {Lusername, Lusfnm, Lmyfnm})
        l->SetCaption(u"");
}

// Called after a box has changed, to open or shut the inputs accordingly. Ticking single deletion
// (1) disables the other three boxes and the year list, enables the deletion choices and the ID
// field and puts the cursor there. The account field waits for a successful lookup. Unticking
// frees the other boxes and clears what was entered.
void TEnvDialog::ChooseMypageOperation(int which)
{
    // 0 initialise, 1 single deletion, 2 bulk deletion, 3 creation (of one
    // pupil by the ID, or of a year's pupils by the year list).
    vcl::TCheckBox* boxes[] = {CBmyinit, CBmydel, CBmyall, CBmymake};
    // A change of operation shuts the run buttons first, so none stays usable for a pupil or year
    // chosen earlier. EmyidKeyPress and CBmynendoClick open the right one again.
    for (vcl::TButton* b : {BmypageINI, BmypageDEL, BmypageALL, BmypageMK, BmypageMKALL})
        b->SetEnabled(false);
    Lmakekekka->SetCaption(u"");
    const bool byYear = which == 2 || which == 3;
    if (!byYear)
        CBmynendo->SetEnabled(false);
    if (which != 1)
        Pmydel->SetEnabled(false);
    if (which == 2) {
        Emyid->SetEnabled(false);
        Eacount->SetEnabled(false);
    }
    const bool ticked = boxes[which]->Checked();
    // With the other boxes disabled, one operation at a time can be ticked; the handlers below
    // rely on this when they ask which one it is.
    for (int i = 0; i < 4; ++i)
        if (i != which)
            boxes[i]->SetEnabled(!ticked);
    if (ticked) {
        if (byYear)
            CBmynendo->SetEnabled(true);
        // Bulk deletion works from the year list alone, so the ID field stays shut.
        if (which == 2)
            return;
        if (which == 1)
            Pmydel->SetEnabled(true);
        Emyid->SetEnabled(true);
        // A disabled control cannot take the focus, so the field is enabled first.
        Emyid->SetFocus();
        return;
    }
    if (byYear) {
        CBmynendo->SetItemIndex(-1);
        CBmynendo->SetEnabled(false);
        // The ID and account fields were already disabled above for bulk deletion, so no more is
        // left to shut.
        if (which == 2)
            return;
    }
    ClearMypageInputs();
    Emyid->SetEnabled(false);
    Eacount->SetEnabled(false);
    if (which == 1)
        Pmydel->SetEnabled(false);
}

void TEnvDialog::CBmyinitClick(vcl::TObject*)
{
    ChooseMypageOperation(0);
}

void TEnvDialog::CBmydelClick(vcl::TObject*)
{
    ChooseMypageOperation(1);
}

void TEnvDialog::CBmyallClick(vcl::TObject*)
{
    ChooseMypageOperation(2);
}

void TEnvDialog::CBmymakeClick(vcl::TObject*)
{
    ChooseMypageOperation(3);
}

// Enter in the ID field looks the pupil up, fills in name and account and enables the run button
// of the ticked operation. Other keys pass through unchanged.
void TEnvDialog::EmyidKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != u'\r')
        return;
    // Swallows the Enter, so the edit field does not handle it as well.
    key = 0;
    sx::kiosk::MyPageOwner owner;
    const int result = sx::kiosk::LookUpMyPageOwner(Emyid->Text(), owner);
    // On -4 the ID is cleared for a new entry. Other failures return below with the typed ID still
    // in place and no button enabled.
    if (result == -4) {
        Lusername->SetCaption(u"");
        Emyid->SetText(u"");
        Emyid->SetFocus();
        return;
    }
    if (result != 0)
        return;
    Lusfnm->SetCaption(owner.userFilePath);
    Lusername->SetCaption(owner.name);
    Eacount->SetText(owner.account);
    Lmyfnm->SetCaption(u"");
    // The account can now be edited; the run handlers send the field's text, not the value found
    // by the lookup.
    Eacount->SetEnabled(true);
    // At most one of these boxes can be ticked, so the order of the tests gives none of them
    // priority.
    if (CBmyinit->Checked())
        BmypageINI->SetEnabled(true);
    else if (CBmydel->Checked())
        BmypageDEL->SetEnabled(true);
    else if (CBmymake->Checked())
        BmypageMK->SetEnabled(true);
}

void TEnvDialog::BmypageMKClick(vcl::TObject*)
{
    // The codes are those of CreateMyPage: -4 means here that the page exists already, unlike the
    // -4 of the lookup, which clears the ID.
    switch (sx::kiosk::CreateMyPage(Emyid->Text(), Eacount->Text())) {
    case 0: vcl::ShowMessage(sx::kiosk::kMyPageCreated); break;
    case -4: vcl::ShowMessage(sx::kiosk::kMyPageExists); break;
    case -1:
    case -2: vcl::ShowMessage(sx::kiosk::kMyPageBadId); break;
    default: vcl::ShowMessage(sx::kiosk::kMyPageNotCreated); break;
    }
    // Whatever the result, the button is shut and the inputs cleared, so the next creation needs a
    // new lookup.
    BmypageMK->SetEnabled(false);
    ClearMypageInputs();
    Emyid->SetFocus();
}

void TEnvDialog::BmypageMKALLClick(vcl::TObject*)
{
    const int index = CBmynendo->ItemIndex();
    // No year is selected, and -1 must not be used as an index into the items.
    if (index < 0)
        return;
    const sx::kiosk::BulkCreation run =
        sx::kiosk::CreateYearMyPages(sx::kiosk::ListYearUserFiles(CBmynendo->Items()[index]));
    Lmakekekka->SetCaption(sx::kiosk::BulkCreationText(run));
    // The year is deselected as well, so a second run needs a new choice of year.
    BmypageMKALL->SetEnabled(false);
    CBmynendo->SetItemIndex(-1);
}

void TEnvDialog::BmypageINIClick(vcl::TObject*)
{
    std::vector<UnicodeString> lines;
    UnicodeString path;
    // The call fills `lines` and `path`; the new content reaches the file through WriteMyPageFile,
    // so success is reported once that has returned 0. The results -8 and -9 show no message from
    // this handler.
    const int r = sx::kiosk::AdministerMyPage(sx::kiosk::kResetPassword, Emyid->Text(), Eacount->Text(), lines, path);
    if (r == 0) {
        Lmyfnm->SetCaption(path);
        vcl::ShowMessage(sx::kiosk::WriteMyPageFile(path, lines) == 0 ? u"初期化しました。"
                                                                      : u"初期化できませんでした！");
    } else if (r != -8 && r != -9) {
        vcl::ShowMessage(sx::kiosk::kMyPageBadId);
    }
    BmypageINI->SetEnabled(false);
    Emyid->SetText(u"");
    Eacount->SetText(u"");
    Lusername->SetCaption(u"");
    Lmyfnm->SetCaption(u"");
    Emyid->SetFocus();
}

void TEnvDialog::BmypageDELClick(vcl::TObject*)
{
    const UnicodeString id = Emyid->Text();
    std::vector<UnicodeString> lines;
    UnicodeString path;
    // Deleting the records rewrites the page's file and leaves the account alone. The other branch
    // removes the page and then the account line.
    if (RBmyinitDT->Checked()) {
        const int r = sx::kiosk::AdministerMyPage(sx::kiosk::kDeleteRecords, id, Eacount->Text(), lines, path);
        if (r == 0)
            vcl::ShowMessage(sx::kiosk::WriteMyPageFile(path, lines) == 0 ? u"読書記録を削除しました。"
                                                                          : u"削除できませんでした！");
        else if (r != -8 && r != -9)
            vcl::ShowMessage(sx::kiosk::kMyPageBadId);
    } else {
        // The account line is removed on 0 and also on -9, a result that the records branch passes
        // over without a message. On -7 the deletion failed, so the account stays. If the page is
        // done with but the account line cannot be removed, the message says that just the page
        // was deleted.
        const int r = sx::kiosk::AdministerMyPage(sx::kiosk::kDeletePage, id, Eacount->Text(), lines, path);
        if (r == 0 || r == -9)
            vcl::ShowMessage(sx::kiosk::RemoveMyPageAccountLine(id) == 0 ? u"マイページ（アカウント）を削除しました。"
                                                                         : u"マイページのみ削除しました。");
        else if (r == -7)
            vcl::ShowMessage(u"削除できませんでした！");
        // A page that could not be looked at has told its error: its account stays.
        else if (r != -8)
            vcl::ShowMessage(sx::kiosk::kMyPageBadId);
    }
    BmypageDEL->SetEnabled(false);
    ClearMypageInputs();
    Emyid->SetFocus();
}

// Counts the ticks afresh at each change, so no separate counter has to be kept in step with the
// list. With 30 names and 2 unticked it shows "28 件削除予定です。".
void TEnvDialog::ShowPlannedCount()
{
    int ticked = 0;
    for (int i = 0; i < CLBuser->Count(); ++i)
        ticked += CLBuser->Checked(i) ? 1 : 0;
    Lusernum->SetCaption(plat::IntToStr(ticked) + kPlanned);
}

// The year list serves two operations. For creation a chosen year just enables the bulk button;
// for bulk deletion it fills the list of users.
void TEnvDialog::CBmynendoClick(vcl::TObject*)
{
    if (CBmymake->Checked()) {
        Lmakekekka->SetCaption(u"");
        BmypageMKALL->SetEnabled(CBmynendo->ItemIndex() >= 0);
        return;
    }
    // Emptied before the year is looked at, so names of a year chosen earlier cannot stay ticked
    // and be deleted with this one.
    CLBuser->Items().Clear();
    Lusernum->SetCaption(u"");
    Lallkekka->SetCaption(u"");
    BmypageALL->SetEnabled(true);
    const int index = CBmynendo->ItemIndex();
    if (index < 0)
        return;
    const std::vector<UnicodeString> names = sx::kiosk::ListYearUserFiles(CBmynendo->Items()[index]);
    if (names.empty()) {
        vcl::ShowMessage(u"この年度には利用者は登録されていません。");
        return;
    }
    plat::TStringList items;
    for (const UnicodeString& name : names)
        items.Add(name);
    CLBuser->Items().Assign(items);
    // The names start out ticked, so the planned count below is the size of the list; later
    // changes go through ShowPlannedCount.
    CLBuser->CheckAll(true);
    Lusernum->SetCaption(plat::IntToStr(static_cast<long long>(names.size())) + kPlanned);
    Pdelall->SetVisible(true);
}

void TEnvDialog::CLBuserClickCheck(vcl::TObject*)
{
    ShowPlannedCount();
}

// Deletes the ticked users without asking again, as the red note on the panel warns. The names are
// copied out first, because the list itself is changed afterwards.
void TEnvDialog::BmypageALLClick(vcl::TObject*)
{
    std::vector<UnicodeString> ticked;
    for (int i = 0; i < CLBuser->Count(); ++i)
        if (CLBuser->Checked(i))
            ticked.push_back(CLBuser->Items()[i]);
    const sx::kiosk::BulkDeletion run = sx::kiosk::DeleteYearMyPages(ticked);
    // Runs from the end because deleting an item moves the later ones up. With A, B and C listed
    // and A and C removed, C goes at i = 2, B stays and A goes at i = 0. Ticked names that were
    // not removed stay in the list, so the user can see them.
    for (int i = CLBuser->Count() - 1; i >= 0; --i)
        if (CLBuser->Checked(i) &&
            std::find(run.removed.begin(), run.removed.end(), CLBuser->Items()[i]) != run.removed.end())
            CLBuser->Items().Delete(i);
    Lallkekka->SetCaption(sx::kiosk::BulkDeletionText(run));
    Lallclose->SetEnabled(true);
    BmypageALL->SetEnabled(false);
    // The button is shut and the year deselected, so another run needs a new year choice, which
    // loads the list again.
    CBmynendo->SetItemIndex(-1);
    CBmynendo->SetEnabled(true);
    ClearMypageInputs();
}

// Hides the panel and keeps its contents; the next year chosen for deletion clears them.
void TEnvDialog::LallcloseClick(vcl::TObject*)
{
    Pdelall->SetVisible(false);
}
