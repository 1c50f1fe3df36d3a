/*
 * Runs the kiosk's main window: one form whose search, new-books and lending pages lie over each
 * other, built in code by the constructor and then filled by StartUp from settings and data files.
 * Searches leave their result in m_hits, which ShowHits copies to the lists. EbarcodeKeyPress
 * sorts each scan and passes it to ChoosePupil, LendBook or ReturnBook, while m_tag and m_ticks
 * tell Timersyori what to time. Timerbase separately takes an idle page back to the start page.
 * Once m_closed is set, activating and closing the form do nothing more.
 */
#include "MainForm.h"

#include <algorithm>

#include "EnvDialog.h"
#include "FormKit.h"
#include "ItiranDialog.h"
#include "MypageDialog.h"
#include "SyousaiDialog.h"
#include "common/BuildCheck.h"
#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/ProgramStart.h"
#include "common/RunningMenuRegister.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "common/TodayDates.h"
#include "common/UiHooks.h"
#include "common/forms/MainFormMenus.h"
#include "common/forms/WebMark.h"
#include "kiosk/HitListRows.h"
#include "kiosk/KioskLending.h"
#include "kiosk/KioskRecords.h"
#include "kiosk/OnScreenKeys.h"
#include "lending/DeskLending.h"
#include "lending/LendingRecount.h"
#include "lending/LoanCommit.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "vcl/Vcl.h"

TMainForm* MainForm = nullptr;

namespace {

constexpr int kKeySize = 50;
constexpr const char16_t* kKeyHint = u"マウスでボタンをクリックして、さがすことばを　にゅうりょくします。";

// Bounds are counted inside the parent, so a nested control moves with its panel: Lkey0 at 8, 8 in
// Pkeybtn, itself at 170, 60, appears at 178, 68 of Ptop.
template <class T>
T* Make(vcl::TWinControl* parent, const char16_t* name, int left, int top, int width, int height)
{
    auto* control = new T(parent, name);
    control->SetBounds(left, top, width, height);
    return control;
}

vcl::TLabel* MakeLabel(vcl::TWinControl* parent, const char16_t* name, UnicodeStringView caption, int left, int top,
                       int width, int height)
{
    auto* label = Make<vcl::TLabel>(parent, name, left, top, width, height);
    // Auto-sizing goes off before the caption is set; otherwise the text would resize the label
    // and the given width and height would be lost.
    label->SetAutoSize(false);
    label->SetCaption(caption);
    return label;
}

vcl::TBitBtn* MakeButton(vcl::TWinControl* parent, const char16_t* name, UnicodeStringView caption, int left, int top,
                         int width, int height)
{
    auto* button = Make<vcl::TBitBtn>(parent, name, left, top, width, height);
    button->SetCaption(caption);
    // A negative height gives the size of the characters themselves, without the font's internal
    // leading; the other font heights of the form use the same convention.
    button->Font().SetHeight(-18);
    return button;
}

} // namespace

TMainForm::TMainForm(vcl::TComponent* owner) : vcl::TForm(owner, u"MainForm")
{
    MainForm = this;
    SetCaption(kKioskCaption);
    SetPosition(vcl::poScreenCenter);
    SetBorderIcons(vcl::TBorderIcons{vcl::biMinimize, vcl::biMaximize});
    SetClientSize(1024, 720);
    // The order matters: BuildFrame makes Ptop, the parent for the search page and the keys, and
    // BuildLendingPage sets hints on the My Page buttons that the search and new-books builders
    // have made. Event binding comes last, when the controls that the handlers reach exist.
    BuildFrame();
    BuildSearchPage();
    BuildKeys();
    BuildNewBooksPage();
    BuildLendingPage();
    BuildHidden();

    sx::forms::BindFormEvents(this);
}

TMainForm::~TMainForm()
{
    // The screen keys are deleted by hand through m_keys, so this comes before DestroyComponents
    // takes down the panel they were created in. After a normal close FormCloseQuery has already
    // done it and the list is empty.
    FreeKeys();
    DestroyComponents();
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::BuildFrame()
{
    SBhelp = new vcl::TStatusBar(this, u"SBhelp");
    SBhelp->SetAlign(vcl::alBottom);
    SBhelp->SetSimplePanel(true);

    Ptop = Make<vcl::TPanel>(this, u"Ptop", 0, 0, 1024, 696);
    Ptop->SetCaption(u"");
    Ptop->SetBevelOuter(vcl::bvNone);

    // A second spot for the administrator double click, placed on the form itself and not on Ptop;
    // it shares the handler of LkanriCHAR.
    Lenv = MakeLabel(this, u"Lenv", u"", 0, 0, 16, 16);
    Lenv->OnDblClick = [this](vcl::TObject* s) { LkanriCHARDblClick(s); };
}

void TMainForm::BuildSearchPage()
{
    LkanriCHAR = MakeLabel(Ptop, u"LkanriCHAR", u"", 0, 0, 24, 24);
    LkanriCHAR->OnDblClick = [this](vcl::TObject* s) { LkanriCHARDblClick(s); };
    Lterm = MakeLabel(Ptop, u"Lterm", u"", 1000, 0, 24, 24);
    Lterm->OnDblClick = [this](vcl::TObject* s) { LtermDblClick(s); };

    // Two lines: the junior instruction is longer than the design text.
    Lken01 = MakeLabel(Ptop, u"Lken01", u"マウスでカナをえらびましょう。", 24, 6, 700, 54);
    Lken01->SetWordWrap(true);
    Lken01->Font().SetHeight(-20);
    Lken02 = MakeLabel(Ptop, u"Lken02", u"ことば：", 24, 70, 120, 28);
    Lken03 = MakeLabel(Ptop, u"Lken03", u"追加キーワード１：", 24, 112, 150, 24);
    Lken04 = MakeLabel(Ptop, u"Lken04", u"追加キーワード２：", 24, 146, 150, 24);
    for (vcl::TLabel* l : {Lken02, Lken03, Lken04})
        l->Font().SetHeight(-16);

    Ekey1 = Make<vcl::TEdit>(Ptop, u"Ekey1", 176, 66, 360, 32);
    Ekey1->Font().SetHeight(-20);
    Ekey1->SetImeMode(vcl::imHira);
    Ekey1->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { Ekey1KeyPress(s, k); };
    Ekey2 = Make<vcl::TEdit>(Ptop, u"Ekey2", 176, 108, 360, 28);
    Ekey2->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { Ekey2KeyPress(s, k); };
    Ekey3 = Make<vcl::TEdit>(Ptop, u"Ekey3", 176, 142, 360, 28);
    Ekey3->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { Ekey3KeyPress(s, k); };

    // Over the keyword edits while the on-screen keys are in use.
    Pkeybtn = Make<vcl::TPanel>(Ptop, u"Pkeybtn", 170, 60, 372, 116);
    Pkeybtn->SetCaption(u"");
    Lkey0 = MakeLabel(Pkeybtn, u"Lkey0", u"", 8, 8, 356, 40);
    Lkey0->Font().SetHeight(-28);
    Lkey0->Font().SetStyle(vcl::TFontStyles{vcl::fsBold});
    Lkey0->SetColor(vcl::clWhite);
    Lkey0->SetTransparent(false);
    // Lkey0 shows the on-screen input in large type, while this read-only edit holds the same text
    // and starts the search through OnChange. Code that changes one has to change the other, or
    // the word shown and the word searched would differ.
    Ekey0 = Make<vcl::TEdit>(Pkeybtn, u"Ekey0", 8, 52, 200, 24);
    Ekey0->SetReadOnly(true);
    Ekey0->OnChange = [this](vcl::TObject* s) { Ekey0Change(s); };
    Lkeyinput =
        MakeLabel(Pkeybtn, u"Lkeyinput", u"キーボードから入力する時はここをクリックして下さい。", 8, 84, 356, 24);
    Lkeyinput->Font().SetColor(vcl::clBlue);
    Lkeyinput->OnClick = [this](vcl::TObject* s) { LkeyinputClick(s); };

    Lkeyinagain = MakeLabel(Ptop, u"Lkeyinagain", u"入力し直す", 552, 70, 120, 24);
    Lkeyinagain->Font().SetColor(vcl::clBlue);
    Lkeyinagain->OnClick = [this](vcl::TObject* s) { LkeyinagainClick(s); };
    // Hidden until LkeyinputClick switches to the keyboard; BkeyClick hides it again when the
    // screen keys are used.
    Bimemode = Make<vcl::TButton>(Ptop, u"Bimemode", 552, 104, 160, 30);
    Bimemode->SetCaption(u"キーボードモード");
    Bimemode->SetVisible(false);
    Bimemode->OnClick = [this](vcl::TObject* s) { BimemodeClick(s); };
    Lkensakuexp2 =
        MakeLabel(Ptop, u"Lkensakuexp2", u"左のボタンをクリックすると入力モードが切り替わります。", 552, 138, 180, 44);
    Lkensakuexp2->SetWordWrap(true);
    Lkensakuexp2->SetVisible(false);

    LBdata = Make<vcl::TListBox>(Ptop, u"LBdata", 744, 190, 264, 390);
    LBdata->Font().SetHeight(-14);
    Lhitnum = MakeLabel(Ptop, u"Lhitnum", u"0", 744, 588, 80, 28);
    Lhitnum->SetAlignment(vcl::taRightJustify);
    Lhitnum->Font().SetHeight(-20);
    Lsatu = MakeLabel(Ptop, u"Lsatu", u"冊", 830, 590, 40, 28);
    Lsatu->Font().SetHeight(-18);
    BBitiran2 = MakeButton(Ptop, u"BBitiran2", u"一覧を表示", 744, 624, 264, 44);

    BBitiran = MakeButton(Ptop, u"BBitiran", u"一覧", 744, 24, 126, 48);
    BBitiran->OnClick = [this](vcl::TObject* s) { BBitiran2Click(s); };
    // Copies the handler just set on BBitiran, so both buttons open the same hit list; it has to
    // follow that assignment.
    BBitiran2->OnClick = BBitiran->OnClick;
    LBdata->OnClick = [this](vcl::TObject* s) { LBdataClick(s); };
    BBnew = MakeButton(Ptop, u"BBnew", u"新着図書", 882, 24, 126, 48);
    BBnew->OnClick = [this](vcl::TObject* s) { BBnewClick(s); };
    BBkasi = MakeButton(Ptop, u"BBkasi", u"貸出", 744, 80, 126, 48);
    BBkasi->SetVisible(false);
    BBkasi->OnClick = [this](vcl::TObject* s) { BBkasiClick(s); };
    BBmypage = MakeButton(Ptop, u"BBmypage", u"マイページ", 882, 80, 126, 48);
    BBmypage->SetVisible(false);
    BBmypage->OnClick = [this](vcl::TObject* s) { BBmypageClick(s); };
    BBsettei = MakeButton(Ptop, u"BBsettei", u"設定", 744, 136, 126, 40);
    BBsettei->SetVisible(false);
    BBsettei->OnClick = [this](vcl::TObject* s) { BBsetteiClick(s); };

    // ToggleAdministrator shows and hides this panel together with the settings buttons, so the
    // version, update and close controls on it need no switching of their own.
    Pclose = Make<vcl::TPanel>(Ptop, u"Pclose", 882, 136, 126, 48);
    Pclose->SetCaption(u"");
    Pclose->SetVisible(false);
    Lver = MakeLabel(Pclose, u"Lver", u"バージョン情報", 4, 2, 118, 14);
    Lver->OnClick = [this](vcl::TObject* s) { LverClick(s); };
    Lupdate = MakeLabel(Pclose, u"Lupdate", u"最新版更新", 4, 16, 118, 14);
    Lupdate->OnClick = [this](vcl::TObject* s) { LupdateClick(s); };
    BBclose = Make<vcl::TBitBtn>(Pclose, u"BBclose", 4, 30, 118, 16);
    BBclose->SetKind(vcl::bkClose);
    BBclose->SetCaption(u"閉じる");
    BBclose->OnClick = [this](vcl::TObject*) { Close(); };

    Pacount = Make<vcl::TPanel>(Ptop, u"Pacount", 360, 250, 300, 130);
    Pacount->SetCaption(u"");
    Pacount->SetVisible(false);
    MakeLabel(Pacount, u"Lacuser", u"ユーザー名", 12, 16, 90, 24);
    Euser = Make<vcl::TEdit>(Pacount, u"Euser", 110, 12, 176, 26);
    MakeLabel(Pacount, u"Lacpass", u"パスワード", 12, 56, 90, 24);
    Epass = Make<vcl::TEdit>(Pacount, u"Epass", 110, 52, 176, 26);
    Epass->SetPasswordChar(sx::LoginPanel::passwordChar);
    Epass->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EpassKeyPress(s, k); };
    // Enter moves on to the password. Setting the key to 0 swallows it, so the edit does not
    // process the Enter as well; the other handlers that act on Enter do the same.
    Euser->OnKeyPress = [this](vcl::TObject*, char16_t& k) {
        if (k == u'\r') {
            k = 0;
            Epass->SetFocus();
        }
    };

    Lidhttp = MakeLabel(Ptop, u"Lidhttp", u"◇", 1000, 672, 20, 20);
    // The web mark gets a function and not the present value of webOff, because the settings are
    // read later, in StartUp.
    sx::forms::BindWebMark(*Lidhttp, *SBhelp, [this] { return m_settings.webOff; });
}

void TMainForm::BuildKeys()
{
    Pgrid = Make<vcl::TPanel>(Ptop, u"Pgrid", 24, 190, 700, 400);
    Pgrid->SetCaption(u"");
    Pgrid->SetBevelOuter(vcl::bvNone);
    // An invisible pattern key: size, font and click handler of the screen keys are copied from
    // it, so a change here reaches the whole grid.
    Bkey = Make<vcl::TButton>(Pgrid, u"Bkey", 0, 0, kKeySize, kKeySize);
    Bkey->Font().SetName(u"ＭＳ 明朝");
    Bkey->Font().SetHeight(-24);
    Bkey->SetVisible(false);
    Bkey->OnClick = [this](vcl::TObject* s) { BkeyClick(s); };
    // Column and row are multiplied by the pattern's size. With keys of 50 by 50 the 700 wide
    // panel holds columns 0 to 13, and rows 0 to 6 end at 350, where the three editing buttons
    // begin; a key in row 7 would lie on them.
    for (int i = 0; i < sx::kiosk::kScreenKeyCount; ++i) {
        auto* key = new vcl::TButton(Pgrid, u"");
        key->SetBounds(sx::kiosk::ScreenKeyColumn(i) * Bkey->Width(), sx::kiosk::ScreenKeyRow(i) * Bkey->Height(),
                       Bkey->Width(), Bkey->Height());
        key->SetCaption(sx::kiosk::ScreenKeyCaption(i));
        key->Font().SetName(Bkey->Font().Name());
        key->Font().SetHeight(Bkey->Font().Height());
        key->SetHint(kKeyHint);
        key->SetShowHint(true);
        key->OnClick = Bkey->OnClick;
        // FreeKeys deletes what is listed here, so a key has to be entered as soon as it is made.
        m_keys.push_back(key);
    }
    Bdelall = Make<vcl::TButton>(Pgrid, u"Bdelall", 0, 350, 150, 50);
    Bdelall->SetCaption(u"再入力");
    Bdelall->OnClick = [this](vcl::TObject* s) { BdelallClick(s); };
    Bdelback = Make<vcl::TButton>(Pgrid, u"Bdelback", 150, 350, 150, 50);
    Bdelback->SetCaption(u"１文字削除");
    Bdelback->OnClick = [this](vcl::TObject* s) { BdelbackClick(s); };
    Bspace = Make<vcl::TButton>(Pgrid, u"Bspace", 300, 350, 150, 50);
    Bspace->SetCaption(u"スペース");
    Bspace->OnClick = [this](vcl::TObject* s) { BspaceClick(s); };
    for (vcl::TButton* b : {Bdelall, Bdelback, Bspace})
        b->Font().SetHeight(-18);
}

void TMainForm::BuildNewBooksPage()
{
    Pnew = Make<vcl::TPanel>(this, u"Pnew", 0, 0, 1024, 696);
    Pnew->SetCaption(u"");
    Pnew->SetVisible(false);
    Lnewtitle = MakeLabel(Pnew, u"Lnewtitle", u"◇新着図書案内◇", 24, 24, 500, 40);
    Lnewtitle->Font().SetHeight(-28);
    Lnewtitle->Font().SetStyle(vcl::TFontStyles{vcl::fsBold});
    static const char16_t* const names[] = {u"BB00", u"BB01", u"BB02", u"BB03", u"BB04",
                                            u"BB05", u"BB06", u"BB07", u"BB08", u"BB09"};
    static const char16_t* const captions[] = {u"総記(000)", u"哲学(100)", u"歴史(200)", u"社会(300)", u"自然(400)",
                                               u"技術(500)", u"産業(600)", u"芸術(700)", u"言語(800)", u"文学(900)"};
    static const char16_t* const hints[] = {
        u"しんぶん（新聞）・ひゃっかじてん（百科事典）　　など",
        u"てつがく（哲学）・しんりがく（心理学）・どうとく・しゅうきょう（宗教）　など",
        u"れきし（歴史）・でんき（伝記）・ちり（地理）　など",
        u"せいじ（政治）・ほうりつ（法律）・きょういく（教育）　など",
        u"すうがく（数学）・しぜん（自然科学）・いがく（医学）　など",
        u"こうがく（工学）・こうぎょう（工業）・かてい（家庭）　など",
        u"のうぎょう（農業）・しょうぎょう（商業）　など",
        u"えほん（絵本）・びじゅつ（美術）・おんがく（音楽）・スポーツ・げいのう（芸能）・ごらく（娯楽）　など",
        u"いろいろな国のことが（各国の言語）",
        u"しょうせつ（章節）・ものがたり（物語）・し（詩）・うた（歌）　など",
    };
    // Makes the number label and the unit label of one counter; for index 12 they are named L12
    // and Lsatu12. The labels are found later by their position in countLabels, so the calls must
    // come in counter order: 0 to 9 for the classes, 10 to 13 for the shelves and 14 for the
    // audio-visual button. The design text stays until ReadNewBooks sets a real count.
    const auto count = [this](vcl::TWinControl* parent, int index, int left, int top, const char16_t* design) {
        const UnicodeString n = plat::IntToStrZ(index, 2);
        vcl::TLabel* label = MakeLabel(parent, (u"L" + n).c_str(), design, left, top, 90, 28);
        label->SetAlignment(vcl::taRightJustify);
        label->Font().SetHeight(-20);
        countLabels.push_back(label);
        vcl::TLabel* unit =
            MakeLabel(parent, (u"Lsatu" + plat::IntToStr(index)).c_str(), u"冊", left + 94, top + 2, 40, 28);
        unit->Font().SetHeight(-18);
        unitLabels.push_back(unit);
    };
    const auto bind = [this](vcl::TBitBtn* b) { b->OnClick = [this](vcl::TObject* s) { BB00Click(s); }; };
    // Two rows of five: for i = 7 the left edge is 24 + 2 * 140 = 304 and the top is 80 + 1 * 120
    // = 200.
    for (int i = 0; i < 10; ++i) {
        const int left = 24 + (i % 5) * 140, top = 80 + (i / 5) * 120;
        vcl::TBitBtn* b = MakeButton(Pnew, names[i], captions[i], left, top, 130, 64);
        b->SetHint(hints[i]);
        b->SetShowHint(true);
        bind(b);
        classButtons.push_back(b);
        count(Pnew, i, left, top + 70, u"999999");
    }
    static const char16_t* const panels[] = {u"Pbetu1", u"Pbetu2", u"Pbetu3", u"Pbetu4"};
    static const char16_t* const shelves[] = {u"BBt00", u"BBt01", u"BBt02", u"BBt03"};
    static const char16_t* const shelfDesign[] = {u"別置０", u"別置１", u"別置２", u"別置３"};
    for (int i = 0; i < 4; ++i) {
        // Button and counter of a special shelf sit in a panel of their own, so ReadSpecialShelves
        // can reveal both at once when the shelf has a name. The panels stand 140 apart: the third
        // starts at 304 and its counter is number 12.
        vcl::TPanel* panel = Make<vcl::TPanel>(Pnew, panels[i], 24 + i * 140, 330, 134, 110);
        panel->SetCaption(u"");
        panel->SetBevelOuter(vcl::bvNone);
        panel->SetVisible(false);
        shelfPanels.push_back(panel);
        vcl::TBitBtn* b = MakeButton(panel, shelves[i], shelfDesign[i], 0, 0, 130, 64);
        b->SetHint(u"この本は、とくべつば本だなにあります。");
        b->SetShowHint(true);
        bind(b);
        shelfButtons.push_back(b);
        count(panel, 10 + i, 0, 70, u"0");
    }
    BBav = MakeButton(Pnew, u"BBav", u"映像資料", 584, 330, 130, 64);
    BBav->SetHint(u"ビデオ・カセット￥レコード　など");
    BBav->SetShowHint(true);
    bind(BBav);
    // Has to follow the four shelves, since BB00Click uses 14 as the index into countLabels for
    // this button.
    count(Pnew, 14, 584, 400, u"0");

    BBkensaku1 = MakeButton(Pnew, u"BBkensaku1", u"図書検索", 744, 24, 126, 48);
    BBkensaku1->OnClick = [this](vcl::TObject* s) { BBkensaku1Click(s); };
    BBkasi1 = MakeButton(Pnew, u"BBkasi1", u"貸出", 744, 80, 126, 48);
    BBkasi1->SetVisible(false);
    BBkasi1->OnClick = [this](vcl::TObject* s) { BBkasiClick(s); };
    BBmypage1 = MakeButton(Pnew, u"BBmypage1", u"マイページ", 882, 80, 126, 48);
    BBmypage1->SetVisible(false);
    BBmypage1->OnClick = [this](vcl::TObject* s) { BBmypageClick(s); };
    BBsettei1 = MakeButton(Pnew, u"BBsettei1", u"設定", 744, 136, 126, 40);
    BBsettei1->SetVisible(false);
    BBsettei1->OnClick = [this](vcl::TObject* s) { BBsetteiClick(s); };
}

void TMainForm::BuildLendingPage()
{
    Pkasi = Make<vcl::TPanel>(this, u"Pkasi", 0, 0, 1024, 696);
    Pkasi->SetCaption(u"");
    Pkasi->SetVisible(false);
    // Result and information panels start hidden; the scan handlers reveal them.
    const auto panel = [](vcl::TWinControl* parent, const char16_t* name, int left, int top, int width, int height) {
        vcl::TPanel* p = Make<vcl::TPanel>(parent, name, left, top, width, height);
        p->SetCaption(u"");
        p->SetVisible(false);
        return p;
    };
    const auto big = [](vcl::TLabel* label, int height) {
        label->Font().SetHeight(height);
        return label;
    };
    // The design texts; the page texts of the settings replace them (Lkasi06 is none).
    struct Design {
        const char16_t* name;
        const char16_t* caption;
        int left, top, width;
    };
    const Design frame[] = {
        {u"Lkasi01", u"きょうは", 24, 24, 120},
        {u"Lkasi02", u"　です。", 420, 24, 120},
        {u"Lkasi03", u"　まで、かりることができます。", 420, 64, 300},
        {u"Lkasi04", u"現在の貸出数：", 680, 200, 200},
        {u"Lkasi05", u"今日の貸出数：", 680, 234, 200},
        {u"Lkasi07", u"本をかりるとき 　→　あなたの　カードの　バーコード", 24, 112, 640},
        {u"Lkasi08", u"本をかえすとき　→　本の　バーコード", 24, 146, 640},
        {u"Lkasi09", u"バーコードを　よみこんで　ください。", 104, 190, 500},
    };
    // lendingLabels takes the labels in the order of their numbers but has no sixth, so from there
    // on position and name drift apart: entry 5, counted from 0, is Lkasi07.
    for (const Design& d : frame)
        lendingLabels.push_back(big(MakeLabel(Pkasi, d.name, d.caption, d.left, d.top, d.width, 30), -20));
    Ltoday = big(MakeLabel(Pkasi, u"Ltoday", u"", 150, 24, 270, 32), -22);
    Lhenday = big(MakeLabel(Pkasi, u"Lhenday", u"", 150, 64, 270, 32), -22);
    Lhonno = big(MakeLabel(Pkasi, u"Lhonno", u"本の", 24, 190, 76, 30), -20);
    Lhonno->Font().SetColor(vcl::clRed);
    Lhonno->SetVisible(false);
    Ebarcode = Make<vcl::TEdit>(Pkasi, u"Ebarcode", 24, 232, 300, 36);
    Ebarcode->Font().SetHeight(-22);
    // With the input method closed, the scanner's characters reach the field as they are typed,
    // without conversion.
    Ebarcode->SetImeMode(vcl::imClose);
    Ebarcode->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EbarcodeKeyPress(s, k); };
    LspinS = big(MakeLabel(Pkasi, u"LspinS", u"｜", 336, 234, 32, 32), -24);
    LspinS->SetVisible(false);
    LspinNum = MakeLabel(Pkasi, u"LspinNum", u"0", 372, 238, 60, 28);
    LspinNum->SetVisible(false);
    Btorikesi = Make<vcl::TButton>(Pkasi, u"Btorikesi", 444, 232, 120, 36);
    Btorikesi->SetCaption(u"とりけし");
    Btorikesi->Font().SetHeight(-18);
    Lckasinum = big(MakeLabel(Pkasi, u"Lckasinum", u"0", 884, 200, 120, 30), -20);
    Ltkasinum = big(MakeLabel(Pkasi, u"Ltkasinum", u"0", 884, 234, 120, 30), -20);

    Puserinfo = panel(Pkasi, u"Puserinfo", 24, 284, 700, 56);
    Luserinfo = big(MakeLabel(Puserinfo, u"Luserinfo", u"", 12, 12, 676, 32), -22);
    Pbookinfo = panel(Pkasi, u"Pbookinfo", 24, 348, 700, 56);
    Lbookinfo = big(MakeLabel(Pbookinfo, u"Lbookinfo", u"", 12, 12, 676, 32), -20);

    // Pkasimsg, Phenmsg and Perrmsg occupy the same rectangle, for a loan, a return and a fault.
    // Code that shows one also brings it to the front, as an earlier one may still be visible.
    Pkasimsg = panel(Pkasi, u"Pkasimsg", 24, 412, 700, 110);
    Lhendatemsg = big(MakeLabel(Pkasimsg, u"Lhendatemsg", u"", 24, 16, 400, 40), -30);
    lendingLabels.push_back(big(MakeLabel(Pkasimsg, u"Lkasi10", u"　までに、かえしてね！", 24, 60, 600, 40), -30));
    Phenmsg = panel(Pkasi, u"Phenmsg", 24, 412, 700, 110);
    lendingLabels.push_back(big(MakeLabel(Phenmsg, u"Lkasi11", u"この本は、もとの本だなに", 24, 16, 600, 40), -30));
    lendingLabels.push_back(big(MakeLabel(Phenmsg, u"Lkasi12", u"もどしておいてね！", 24, 60, 600, 40), -30));
    Perrmsg = panel(Pkasi, u"Perrmsg", 24, 412, 700, 110);
    Perrmsg->SetColor(vcl::clYellow);
    lendingLabels.push_back(
        big(MakeLabel(Perrmsg, u"Lkasi13", u"この表示（ひょうじ）が出たら、", 24, 16, 600, 40), -30));
    lendingLabels.push_back(big(MakeLabel(Perrmsg, u"Lkasi14", u"せんせいを、呼（よ）んでね！", 24, 60, 600, 40), -30));
    // The staff's line of a return not recorded (the panel grows to hold it): what stays and why.
    Lkasierr = big(MakeLabel(Perrmsg, u"Lkasierr", u"", 24, 106, 652, 58), -15);
    Lkasierr->SetWordWrap(true);
    Lkasierr->SetVisible(false);
    // A tap on a result panel (or on its texts) clears the page.
    const auto reset = [this](vcl::TObject* s) { PkasimsgClick(s); };
    Btorikesi->OnClick = reset;
    for (vcl::TControl* c : {static_cast<vcl::TControl*>(Perrmsg), static_cast<vcl::TControl*>(Phenmsg),
                             static_cast<vcl::TControl*>(Pkasimsg), static_cast<vcl::TControl*>(Lhendatemsg)})
        c->OnClick = reset;
    // A label receives its own clicks and does not pass them to the panel under it, so the texts
    // on the result panels get the handler too. Labels lying directly on Pkasi are standing
    // instructions and stay without it.
    for (vcl::TLabel* l : lendingLabels)
        if (l->Parent() != Pkasi)
            l->OnClick = reset;
    Lkasierr->OnClick = reset;

    BBkensaku2 = MakeButton(Pkasi, u"BBkensaku2", u"図書検索", 744, 24, 126, 48);
    BBkensaku2->OnClick = [this](vcl::TObject* s) { BBkensaku2Click(s); };
    BBnew2 = MakeButton(Pkasi, u"BBnew2", u"新着", 882, 24, 126, 48);
    BBnew2->OnClick = [this](vcl::TObject* s) { BBnewClick(s); };
    BBmypage2 = MakeButton(Pkasi, u"BBmypage2", u"マイページ", 882, 80, 126, 48);
    BBmypage2->SetVisible(false);
    BBmypage2->OnClick = [this](vcl::TObject* s) { BBmypageClick(s); };
    BBsettei2 = MakeButton(Pkasi, u"BBsettei2", u"設定", 744, 136, 126, 40);
    BBsettei2->SetVisible(false);
    BBsettei2->OnClick = [this](vcl::TObject* s) { BBsetteiClick(s); };

    // Child of the form and not of a page, since the My Page buttons of all three pages open the
    // same login panel.
    Pmypage = Make<vcl::TPanel>(this, u"Pmypage", 292, 200, 440, 220);
    Pmypage->SetCaption(u"");
    Pmypage->SetVisible(false);
    const char16_t* const captions[] = {u"ID番号：", u"アカウント：", u"パスワード："};
    const char16_t* const names[] = {u"Lmyid", u"Lmyname", u"Lmypass"};
    const char16_t* const hints[] = {u"Lmyident", u"Lmynameent", u"Lmypassent"};
    // Addresses of the member pointers let one loop create the three edits and store each in its
    // member. The parallel arrays must keep the same order; row i = 2 puts the password edit at 20
    // + 2 * 44 = 108.
    vcl::TEdit** edits[] = {&Emyid, &Emyname, &Emypass};
    const char16_t* const editNames[] = {u"Emyid", u"Emyname", u"Emypass"};
    for (int i = 0; i < 3; ++i) {
        MakeLabel(Pmypage, names[i], captions[i], 16, 24 + i * 44, 104, 24);
        *edits[i] = Make<vcl::TEdit>(Pmypage, editNames[i], 124, 20 + i * 44, 220, 28);
        (*edits[i])->SetImeMode(vcl::imClose);
        vcl::TLabel* enter = MakeLabel(Pmypage, hints[i], u"エンター", 352, 24 + i * 44, 72, 24);
        enter->Font().SetColor(vcl::clRed);
    }
    Emypass->SetPasswordChar(u'*');
    Emyid->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EmyidKeyPress(s, k); };
    Emyname->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EmynameKeyPress(s, k); };
    Emypass->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EmypassKeyPress(s, k); };
    Bmypageok = Make<vcl::TButton>(Pmypage, u"Bmypageok", 124, 160, 100, 36);
    Bmypageok->SetCaption(u"開く");
    Bmypageok->OnClick = [this](vcl::TObject* s) { BmypageokClick(s); };
    Bmypagecan = Make<vcl::TButton>(Pmypage, u"Bmypagecan", 244, 160, 100, 36);
    Bmypagecan->SetCaption(u"中止");
    Bmypagecan->OnClick = [this](vcl::TObject* s) { BmypagecanClick(s); };
    for (vcl::TBitBtn* b : {BBmypage, BBmypage1, BBmypage2}) {
        if (!b)
            continue;
        b->SetHint(u"マイページを開きます。（利用には、登録が必要です。係に相談して下さい。）");
        b->SetShowHint(true);
    }
}

void TMainForm::BuildHidden()
{
    // Returns the control as its base type, hence the casts back below; each names the type just
    // created, so a static cast is enough.
    auto hidden = [](vcl::TControl* c) {
        c->SetVisible(false);
        return c;
    };
    Lsyspath = static_cast<vcl::TLabel*>(hidden(MakeLabel(this, u"Lsyspath", u"", 0, 0, 10, 10)));
    Lschoolnum = static_cast<vcl::TLabel*>(hidden(MakeLabel(this, u"Lschoolnum", u"", 0, 0, 10, 10)));
    Lusername = static_cast<vcl::TLabel*>(hidden(MakeLabel(this, u"Lusername", u"", 0, 0, 10, 10)));
    LtitleN = static_cast<vcl::TLabel*>(hidden(MakeLabel(this, u"LtitleN", u"", 0, 0, 10, 10)));
    Lkasidate = static_cast<vcl::TLabel*>(hidden(MakeLabel(this, u"Lkasidate", u"", 0, 0, 10, 10)));
    Lnbooknum = static_cast<vcl::TLabel*>(hidden(MakeLabel(this, u"Lnbooknum", u"", 0, 0, 10, 10)));
    LBsintyaku = static_cast<vcl::TListBox*>(hidden(Make<vcl::TListBox>(this, u"LBsintyaku", 0, 0, 10, 10)));
    LBkari = static_cast<vcl::TListBox*>(hidden(Make<vcl::TListBox>(this, u"LBkari", 0, 0, 10, 10)));
    SGgamen = Make<vcl::TStringGrid>(this, u"SGgamen", 0, 0, 10, 10);
    SGgamen->SetColCount(2);
    SGgamen->SetRowCount(sx::kiosk::kPageTextRows);
    SGgamen->SetVisible(false);
    Mbsyosi = Make<vcl::TMemo>(this, u"Mbsyosi", 0, 0, 10, 10);
    Mbsyosi->SetVisible(false);
    Mlsyosi = Make<vcl::TMemo>(this, u"Mlsyosi", 0, 0, 10, 10);
    Mlsyosi->SetVisible(false);
    // Ticks once a second, so the idle limits of the pages are in seconds. Both timers start
    // disabled; nothing is timed while the form is being built.
    Timerbase = new vcl::TTimer(this, u"Timerbase");
    Timerbase->SetEnabled(false);
    Timerbase->SetInterval(1000);
    Timerbase->OnTimer = [this](vcl::TObject* s) { TimerbaseTimer(s); };
    // Four ticks a second, so messageCount and scanHoldCount are in quarter seconds. A count of 20
    // is exceeded on tick 21, after about 5.25 seconds.
    Timersyori = new vcl::TTimer(this, u"Timersyori");
    Timersyori->SetEnabled(false);
    Timersyori->SetInterval(250);
    Timersyori->OnTimer = [this](vcl::TObject* s) { TimersyoriTimer(s); };
}

// ---- start, activation, close ---------------------------------------------

void TMainForm::FormCreate(vcl::TObject*)
{
    // After a failed start m_closed is set before the application is told to end, so that a late
    // activation does nothing and FormCloseQuery neither saves a placement nor logs the end of the
    // menu.
    if (!StartUp()) {
        m_closed = true;
        vcl::Application->Terminate();
    }
}

// Reads what the pages need and returns false when the kiosk must not run. The steps build on each
// other: mode and menu number, the common start with the terminal settings, school and system
// settings, the update question, the page texts and, in junior mode only, the data for lending.
// The first page is just noted in m_page; FormActivate shows it.
bool TMainForm::StartUp()
{
    const sx::StartParams params = sx::ReadStartParams();
    m_mode = sx::kiosk::RunModeOf(params.modeWord);
    m_menu = sx::kiosk::MenuNumberOf(m_mode);
    if (m_mode == sx::kiosk::RunMode::Junior) {
        BBkasi->SetVisible(true);
        BBkasi1->SetVisible(true);
    }
    // The kiosk is started as 43 in every mode (the identity's number is 50
    // in junior mode, set so by the entry).
    if (params.menuArgument != sx::kiosk::kKioskMenu) {
        sx::ShowMessageBox(u"このメニューを単独で起動することはできません！", sx::Identity().title, plat::MB_OK);
        return false;
    }

    const UnicodeString root = plat::GetCurrentDir();
    Lsyspath->SetCaption(root);
    // True when the start folder is a network path: the literal stands for two backslashes, so a
    // path beginning with a drive letter gives false.
    m_uncStart = plat::StartsWith(root, u"\\\\");

    sx::kiosk::UseKioskLocking();
    sx::StartUpOptions options;
    // Handed to CommonStartUp as a callback. The read-only marker is read before the terminal
    // settings, and only the result of the second read is reported back.
    options.readTerminalSettings = [this] {
        sx::kiosk::ReadKioskReadOnlyMarker(m_settings);
        return sx::kiosk::ReadKioskTerminalEnv(m_settings);
    };
    sx::CommonStartUp(params, options);

    // A settings file that could not be read has shown its error: nothing of
    // it is known, so the kiosk does not run on defaults; it ends.
    int result = sx::kiosk::ReadKioskSchoolEnv(m_settings);
    if (result == sx::kSettingsUnreadable) {
        sx::EndStartUnreadable(u"103", u"901", u"学校設定ファイル読込エラー", result);
        return false;
    }
    // Other negative results are logged and the start goes on. Whether the school labels are
    // filled then depends on schoolRead, not on the result code.
    if (result < 0)
        sx::WriteLogLine(6, u"103", u"605", u"学校設定ファイル不在エラー", plat::IntToStr(result));
    if (m_settings.schoolRead) {
        Lschoolnum->SetCaption(m_settings.schoolNumberText);
        Lschoolnum->SetTag(m_settings.schoolNumber);
        Lusername->SetCaption(m_settings.schoolName);
    }
    result = sx::kiosk::ReadKioskSystemEnv(m_settings);
    if (result == sx::kSettingsUnreadable) {
        sx::EndStartUnreadable(u"104", u"902", u"システム設定ファイル読込エラー", result);
        return false;
    }
    if (result < 0)
        sx::WriteLogLine(6, u"104", u"605", u"システム設定ファイル不在エラー", plat::IntToStr(result));

    // The conditions run from left to right and stop at the first that fails: with the web or the
    // build check off no check is made, and the question appears only after a check that returned
    // 0 and found a newer build. Answering No lets the start continue.
    if (!m_settings.webOff && !m_settings.buildCheckOff && sx::kiosk::CheckNewerMenuBuild(m_settings) == 0 &&
        m_settings.newerBuild &&
        vcl::Application->MessageBox(sx::kNotNewestQuestion, sx::kUpdateCaption,
                                     vcl::MB_YESNO | vcl::MB_ICONQUESTION) == vcl::IDYES) {
        sx::WriteLogLine(2, u"105", u"215", u"メニューアップデート実行", u"sx41info.exe");
        vcl::ShowMessage(sx::kCannotUpdateRunning);
        plat::OpenUrl(sx::DownloadAddress());
        // The kiosk ends here: it leaves the register and says so in the log.
        sx::WriteLogLine(0, u"107", u"003", u"メニュー終了", u"ー");
        // FormCreate answers the false return by setting m_closed, which makes FormCloseQuery skip
        // its own log line and removal. Without the call here the entry would stay in the
        // register.
        sx::RegisterRunningMenu(m_settings.terminalNumber, m_menu, sx::RegisterRemove);
        return false;
    }

    sx::kiosk::LoadPageTexts(m_pageTexts, m_mode != sx::kiosk::RunMode::Normal, m_settings.readOnly);
    for (int row = 0; row < sx::kiosk::kPageTextRows; ++row) {
        SGgamen->SetCells(0, row, m_pageTexts.rows[static_cast<std::size_t>(row)][0]);
        SGgamen->SetCells(1, row, m_pageTexts.rows[static_cast<std::size_t>(row)][1]);
    }
    // The form keeps its own copy of b5: FormActivate may withdraw My Page on a read-only
    // terminal, while SetMypageOffered changes the copy and the setting together.
    m_mypage = m_pageTexts.settings.b5;
    ReadSpecialShelves();
    Lnbooknum->SetCaption(plat::IntToStr(ReadNewBooks()));
    m_page = m_pageTexts.settings.b1;
    if (m_mode == sx::kiosk::RunMode::Junior) {
        // Today on the lending page.
        const sx::TodayValues& today = sx::SetTodayDates(3);
        Ltoday->SetCaption(today.dateText + u"(" + today.weekdayLabel + u")");
        Lkasidate->SetCaption(plat::IntToStr(today.today));
        // Lending cannot go on modes or a loan period that could not be read.
        if (const int r = sx::kiosk::ReadBarcodeLayoutEnv(m_barcodeModes); r == sx::kSettingsUnreadable) {
            sx::EndStartUnreadable(u"104", u"902", u"システム設定ファイル読込エラー", r);
            return false;
        }
        if (const int r = sx::kiosk::ReadKioskLendingRules(); r == sx::kSettingsUnreadable) {
            sx::EndStartUnreadable(u"106", u"903", u"貸出設定ファイル読込エラー", r);
            return false;
        }
        // ComputeDueDate runs after the lending rules, the year's calendar and the codes of this
        // month have been prepared; the due text and the due date are read only after it.
        sx::kiosk::LoadKioskReturnCalendar(today.year, sx::kiosk::kCurrentYearRecord);
        sx::kiosk::SelectMonthDayCodes(today.month);
        sx::kiosk::ComputeDueDate();
        Lhenday->SetCaption(sx::kiosk::KioskLending().dueText);
        // Starts with the captions now shown, which are replaced only when the read succeeds, so a
        // failure leaves the two numbers as they are.
        sx::kiosk::ShownLendingInfo shown{Lckasinum->Caption(), Ltkasinum->Caption()};
        if (sx::kiosk::ReadLendingInfo(shown)) {
            Lckasinum->SetCaption(shown.itemsOnLoan);
            Ltkasinum->SetCaption(shown.loansToday);
        }
        // The due-date notice repeats the due date.
        Lhendatemsg->SetCaption(Lhenday->Caption());
        sx::kiosk::PrepareKioskLending(sx::kiosk::KioskLending().due.date);
        // A kiosk stopped in a loan may have left this terminal's lending
        // locks: they would keep every other PC out until it took them again.
        // The counts of a count lock it left may be half written.
        sx::lending::MendStoppedCommits(sx::lending::ReleaseOwnLendingLeftovers());
    }
    sx::kiosk::ReadWindowStateFiles(vcl::Screen->Width(), vcl::Screen->Height());
    return true;
}

// Runs at each activation, not only the first: it stops both timers and shows the page noted in
// m_page. The idle timer starts only later, through ShowPage, RestartLendingIdle or
// RestartIdleAfterDialog.
void TMainForm::FormActivate(vcl::TObject*)
{
    if (m_closed)
        return;
    sx::forms::ShowWebMark(*Lidhttp, m_settings.webOff);
    if (m_mypage == 1 && m_settings.readOnly == 1) {
        // Cleared before the message, so that a further activation finds 0 and does not repeat it.
        m_mypage = 0;
        vcl::ShowMessage(kMypageWriteProtected);
    }
    if (m_mypage == 1) {
        BBmypage->SetVisible(true);
        BBmypage1->SetVisible(true);
        BBmypage2->SetVisible(true);
    }
    const bool lending = m_mode != sx::kiosk::RunMode::Normal;
    BBkasi->SetVisible(lending);
    BBkasi1->SetVisible(lending);
    m_idle = 0;
    Timersyori->SetEnabled(false);
    LspinNum->SetVisible(false);
    Timerbase->SetEnabled(false);
    // The search page needs no branch: it lies on Ptop under the other two panels and is seen
    // whenever both are hidden.
    if (m_page == PageNewBooks) {
        Pnew->SetVisible(true);
    } else if (m_page == PageLending) {
        Pkasi->SetVisible(true);
        Ebarcode->SetFocus();
    }
    // The third argument is true on the first activation only, since m_activated is set after this
    // call.
    kiosk_forms::PlaceKioskWindow(*this, sx::kiosk::kMainWindow, !m_activated, m_own,
                                  sx::kiosk::PositionRule::NotNegative);
    m_activated = true;
}

// Writes the placement only when remembering is on. Without force an existing placement file is a
// further condition, so such a call can update a stored placement but not create the first one.
// Closing with restore switched on passes true and can create it.
void TMainForm::SaveWindowPlacement(bool force)
{
    const sx::kiosk::WindowStates& states = sx::kiosk::KioskWindowStates();
    if (states.remember != 1)
        return;
    if (!force && !plat::FileExists(sx::kiosk::WindowStatePath(sx::kiosk::kMainWindow)))
        return;
    sx::kiosk::WritePlacement(sx::kiosk::kMainWindow, kiosk_forms::PlacementOf(*this));
}

void TMainForm::FormCloseQuery(vcl::TObject*, bool& canClose)
{
    canClose = true;
    if (m_closed)
        return;
    // Set at once, so that a second close request passes without freeing, saving, logging and
    // leaving the register again. canClose is already true: no path here refuses to close.
    m_closed = true;
    FreeKeys();
    if (sx::kiosk::KioskWindowStates().restore)
        SaveWindowPlacement(true);
    sx::WriteLogLine(0, u"107", u"003", u"メニュー終了", u"ー");
    sx::RegisterRunningMenu(m_settings.terminalNumber, m_menu, sx::RegisterRemove);
}

void TMainForm::FreeKeys()
{
    for (vcl::TButton* key : m_keys)
        delete key;
    // Without the clear, the destructor, which calls this again after FormCloseQuery, would delete
    // the same keys twice.
    m_keys.clear();
}

// ---- pages and the idle timer ---------------------------------------------

int TMainForm::ChoiceOf(int page) const
{
    // b2, b3 and b4 belong to the search, new-books and lending page; a value above 0 makes
    // ShowPage run the idle timer there. A page number that is neither of the other two is treated
    // as the search page.
    const auto& s = m_pageTexts.settings;
    return page == PageNewBooks ? s.b3 : page == PageLending ? s.b4 : s.b2;
}

// Idle limit in ticks of Timerbase, chosen by the same page rule as ChoiceOf.
int TMainForm::LimitOf(int page) const
{
    const auto& s = m_pageTexts.settings;
    return page == PageNewBooks ? s.newBooksLimit : page == PageLending ? s.lendingLimit : s.searchLimit;
}

// Called before the hit list, settings and My Page dialogs open, so that the page does not change
// behind them, and by the timer itself before it goes back to the start page.
void TMainForm::StopIdle()
{
    m_idle = 0;
    Timerbase->SetEnabled(false);
}

// Switches pages by showing or hiding the two upper panels and starts the idle count from 0 where
// the page's choice is above 0. On the start page the timer then goes off, as there is no page to
// return to. The new-books page is exempt from this and keeps its timer even as start page.
void TMainForm::ShowPage(int page)
{
    m_page = page;
    Pmypage->SetVisible(false);
    Pnew->SetVisible(page == PageNewBooks);
    Pkasi->SetVisible(page == PageLending);
    if (ChoiceOf(page) > 0) {
        m_idle = 0;
        Timerbase->SetEnabled(true);
    }
    if (page != PageNewBooks && page == StartPage())
        Timerbase->SetEnabled(false);
    if (page == PageLending) {
        // A scan arrives as key presses ended by Enter, so the field must be empty and hold the
        // focus when the page opens.
        Ebarcode->SetText(u"");
        Ebarcode->SetFocus();
    }
}

// Emptying Ekey0 fires Ekey0Change, which returns for fewer than three characters, so clearing
// starts no search. m_hits is not touched and still holds the last result.
void TMainForm::ClearSearchPage()
{
    Lhitnum->SetCaption(u"0");
    Lkey0->SetCaption(u"");
    LBdata->Items().Clear();
    for (vcl::TEdit* e : {Ekey0, Ekey1, Ekey2, Ekey3})
        e->SetText(u"");
}

// Counts the ticks since m_idle was last set to 0 and acts when the limit is exceeded: with a
// limit of 60 the page changes on tick 61. StopIdle comes first, so the timer rests on the start
// page. The panels are set directly because ShowPage could start the timer again, as it does for a
// new-books start page with a choice above 0.
void TMainForm::TimerbaseTimer(vcl::TObject*)
{
    ++m_idle;
    if (m_idle <= LimitOf(m_page))
        return;
    StopIdle();
    switch (StartPage()) {
    case PageNewBooks:
        Pnew->SetVisible(true);
        Pkasi->SetVisible(false);
        m_page = PageNewBooks;
        break;
    case PageLending:
        Pkasi->SetVisible(true);
        Pnew->SetVisible(false);
        m_page = PageLending;
        Ebarcode->SetText(u"");
        Ebarcode->SetFocus();
        break;
    default:
        ClearSearchPage();
        Pkasi->SetVisible(false);
        Pnew->SetVisible(false);
        m_page = PageSearch;
        break;
    }
}

void TMainForm::BBkensaku1Click(vcl::TObject*)
{
    ClearSearchPage();
    ShowPage(PageSearch);
}

void TMainForm::BBkensaku2Click(vcl::TObject*)
{
    ClearSearchPage();
    ShowPage(PageSearch);
    // The scan timer would go on running behind the search page and pull the focus back to
    // Ebarcode when a hold or a message ran out.
    Timersyori->SetEnabled(false);
    LspinNum->SetVisible(false);
}

void TMainForm::BBnewClick(vcl::TObject*)
{
    ShowPage(PageNewBooks);
}

void TMainForm::BBkasiClick(vcl::TObject*)
{
    ShowPage(PageLending);
}

void TMainForm::BBmypageClick(vcl::TObject*)
{
    // The fields are emptied whether the panel opens or closes, so no number or password of an
    // earlier user stays in them. A second click on the button closes the panel.
    for (vcl::TEdit* e : {Emyid, Emyname, Emypass})
        e->SetText(u"");
    if (Pmypage->Visible()) {
        Pmypage->SetVisible(false);
        return;
    }
    Pmypage->SetVisible(true);
    Pmypage->BringToFront();
    Emyid->SetFocus();
}

void TMainForm::BmypagecanClick(vcl::TObject*)
{
    for (vcl::TEdit* e : {Emyid, Emyname, Emypass})
        e->SetText(u"");
    Pmypage->SetVisible(false);
}

// Enter in an empty field is swallowed but the focus stays; it moves on only once something is
// typed. EmynameKeyPress works the same way.
void TMainForm::EmyidKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != u'\r')
        return;
    key = 0;
    if (!Emyid->Text().empty())
        Emyname->SetFocus();
}

void TMainForm::EmynameKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != u'\r')
        return;
    key = 0;
    if (!Emyname->Text().empty())
        Emypass->SetFocus();
}

// Enter submits the login, but an empty number or name sends the focus back to the first gap,
// checked in screen order. With all three filled the button's handler is called directly.
void TMainForm::EmypassKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != u'\r')
        return;
    key = 0;
    if (Emypass->Text().empty())
        return;
    if (Emyid->Text().empty()) {
        Emyid->SetFocus();
        return;
    }
    if (Emyname->Text().empty()) {
        Emyname->SetFocus();
        return;
    }
    Bmypageok->SetFocus();
    BmypageokClick(Bmypageok);
}

void TMainForm::BmypageokClick(vcl::TObject*)
{
    for (vcl::TEdit* e : {Emyid, Emyname, Emypass}) {
        if (e->Text().empty()) {
            e->SetFocus();
            return;
        }
    }
    Pmypage->SetVisible(false);
    sx::kiosk::MyPageSession session;
    UnicodeString password = Emypass->Text();
    // The typed password lives no longer than the check.
    Emypass->SetText(u"");
    // A result below 0 is a refusal and its number is shown. 0 or more opens the page, and
    // OpenPage is told whether the result was exactly 1.
    const int result = sx::kiosk::CheckMyPageLogin(Emyid->Text(), Emyname->Text(), password, session);
    // Wiped before the result is looked at, so the refused and the accepted path both go on
    // without the password in this string.
    sx::WipeText(password);
    if (result < 0) {
        vcl::ShowMessage(u"マイページにアクセスできません！ err=" + plat::IntToStr(result));
        return;
    }
    if (!MypageDialog)
        return;
    MypageDialog->OpenPage(session, result == 1);
    StopIdle();
    MypageDialog->ShowModal();
}

// ---- administrator controls -------------------------------------------------

void TMainForm::LkanriCHARDblClick(vcl::TObject*)
{
    // With the suite's login on, a pupil's double click opens no staff control.
    if (!m_admin && m_settings.menuLogin == 1) {
        // The double click opens the login panel, or closes it when it is open. Leaving the
        // administrator state asks for no login, because the condition holds only while m_admin is
        // false.
        ShowLogin(!Pacount->Visible());
        return;
    }
    ToggleAdministrator();
}

void TMainForm::ShowLogin(bool show)
{
    // Both fields are emptied on showing and on hiding, so a typed password does not outlast the
    // panel.
    Euser->SetText(u"");
    Epass->SetText(u"");
    Pacount->SetVisible(show);
    if (show) {
        Pacount->BringToFront();
        Euser->SetFocus();
    }
}

// Enter checks the staff login: the user file is read at each attempt, the typed values go into
// the record behind m_login.Panel(), and CheckMenuLogin decides on that record. Only LoginPassed
// switches the administrator state.
void TMainForm::EpassKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != u'\r')
        return;
    key = 0;
    if (m_login.ReadAuthUsers() == sx::kLoginFileUnreadable) {
        // No account can be checked: refused, and told why, never as a wrong password.
        Epass->SetText(u"");
        vcl::ShowMessage(m_login.LoginUnreadableText());
        return;
    }
    m_login.Panel().tag = 0;
    m_login.Panel().user = Euser->Text();
    m_login.Panel().password = Epass->Text();
    const int result = m_login.CheckMenuLogin();
    // The password leaves the login record and the edit before the result is tested. The user name
    // stays, so after a refusal only the password has to be typed again.
    sx::WipeText(m_login.Panel().password);
    Epass->SetText(u"");
    if (result != sx::LoginPassed) {
        vcl::ShowMessage(u"ユーザー名またはパスワードが違います！");
        return;
    }
    ShowLogin(false);
    ToggleAdministrator();
}

// Flips the state and applies it wherever it shows: the settings button of each page, the panel
// with the version, update and close controls, and Bhenkou in the detail dialog if that dialog
// exists. Another control that is to follow the administrator state has to be added here.
void TMainForm::ToggleAdministrator()
{
    m_admin = !m_admin;
    for (vcl::TControl* c : {static_cast<vcl::TControl*>(BBsettei), static_cast<vcl::TControl*>(BBsettei1),
                             static_cast<vcl::TControl*>(BBsettei2), static_cast<vcl::TControl*>(Pclose)})
        c->SetVisible(m_admin);
    if (SyousaiDialog)
        SyousaiDialog->Bhenkou->SetVisible(m_admin);
}

void TMainForm::BBsetteiClick(vcl::TObject*)
{
    StopIdle();
    if (EnvDialog)
        EnvDialog->ShowModal();
}

void TMainForm::LtermDblClick(vcl::TObject*)
{
    Close();
}

void TMainForm::LverClick(vcl::TObject*)
{
    sx::ShowVersionBox();
}

void TMainForm::LupdateClick(vcl::TObject*)
{
    // Closes only when the download call reports success; the end then goes through FormCloseQuery
    // like any other close.
    if (sx::DownloadNewestBuild())
        Close();
}

// ---- the search page ---------------------------------------------------------

void TMainForm::BkeyClick(vcl::TObject* sender)
{
    // One handler serves the whole grid, so the pressed key is known only by the sender's caption.
    // Keys with an empty caption do nothing.
    auto* key = dynamic_cast<vcl::TButton*>(sender);
    if (!key || key->Caption().empty())
        return;
    // A screen key pressed in keyboard mode switches back: the panel covers the keyword edits
    // again and starts with an empty text.
    if (!Pkeybtn->Visible()) {
        Lkey0->SetCaption(u"");
        Ekey0->SetText(u"");
        Pkeybtn->SetVisible(true);
        Bimemode->SetVisible(false);
    }
    // PressScreenKey gets the text so far and the key's first character and returns the whole new
    // text, so the result is assigned and not appended.
    const UnicodeString text = sx::kiosk::PressScreenKey(Lkey0->Caption(), key->Caption()[0]);
    Lkey0->SetCaption(text);
    // Repaint draws at once. The assignment that follows can start a search through Ekey0Change,
    // and the pressed key should be visible while that runs.
    Lkey0->Repaint();
    // An unchanged text is not set again, which avoids repeating the search for the same word.
    if (Ekey0->Text() != text)
        Ekey0->SetText(text);
    Ekey0->Repaint();
}

void TMainForm::Ekey0Change(vcl::TObject*)
{
    // Below three characters nothing happens and an earlier list stays; from the third on, each
    // change searches anew. Five presses that each add a character thus run three searches, at
    // lengths 3, 4 and 5.
    if (Ekey0->Text().size() < 3)
        return;
    LBdata->Items().Clear();
    RunSearch(Ekey0->Text());
}

// Searches for one main keyword and leaves the result in m_hits, from which ShowHits fills the
// lists. The keyboard edit and the screen keys both end here.
void TMainForm::RunSearch(UnicodeStringView key)
{
    vcl::Screen->SetCursor(vcl::crHourGlass);
    sx::kiosk::SearchByKeyword(key, m_hits);
    vcl::Screen->SetCursor(vcl::crDefault);
    ShowHits();
}

// Hands the m_hits of the last run to the narrowing search, so a search by main keyword has to
// come first, and a further keyword works on what the one before it left.
void TMainForm::RunNarrowing(UnicodeStringView keyword)
{
    vcl::Screen->SetCursor(vcl::crHourGlass);
    sx::kiosk::SearchByAdditionalKeywords(keyword, m_hits);
    vcl::Screen->SetCursor(vcl::crDefault);
    ShowHits();
}

// Copies m_hits to the screen: the data lines go to LBdata, the separate mypage lines to the list
// of the My Page dialog if that dialog exists. The number shown is taken from the filled list box,
// so it matches the lines in it.
void TMainForm::ShowHits()
{
    plat::TStringList lines;
    for (const UnicodeString& line : m_hits.data)
        lines.Add(line);
    LBdata->Items().Assign(lines);
    Lhitnum->SetCaption(plat::IntToStr(LBdata->Count()));
    if (MypageDialog) {
        plat::TStringList mine;
        for (const UnicodeString& line : m_hits.mypage)
            mine.Add(line);
        MypageDialog->LBitiran->Items().Assign(mine);
    }
}

// Any key, not just Enter, empties the list, as its hits belong to the word before the change. The
// search itself waits for Enter and at least two characters; Enter after a single character only
// clears.
void TMainForm::Ekey1KeyPress(vcl::TObject*, char16_t& key)
{
    LBdata->Items().Clear();
    if (key == u'\r' && Ekey1->Text().size() >= 2) {
        key = 0;
        RunSearch(Ekey1->Text());
    }
}

// Unlike the main keyword, a narrowing keeps the list until its own result replaces it. Enter with
// fewer than two characters is left to the edit.
void TMainForm::Ekey2KeyPress(vcl::TObject*, char16_t& key)
{
    if (key == u'\r' && Ekey2->Text().size() >= 2) {
        key = 0;
        RunNarrowing(Ekey2->Text());
    }
}

void TMainForm::Ekey3KeyPress(vcl::TObject*, char16_t& key)
{
    if (key == u'\r' && Ekey3->Text().size() >= 2) {
        key = 0;
        RunNarrowing(Ekey3->Text());
    }
}

void TMainForm::BdelallClick(vcl::TObject*)
{
    ClearSearchPage();
}

// Setting Ekey0 runs Ekey0Change, so shortening from four characters to three searches again,
// while going from three to two does not. Lkey0 gets the same text to stay in step.
void TMainForm::BdelbackClick(vcl::TObject*)
{
    UnicodeString text = Ekey0->Text();
    if (text.empty())
        return;
    text.pop_back();
    Ekey0->SetText(text);
    Lkey0->SetCaption(text);
}

void TMainForm::BspaceClick(vcl::TObject*)
{
    // Appends a full-width space, which counts as a character for the three-character threshold of
    // Ekey0Change.
    const UnicodeString text = Ekey0->Text() + u"　";
    Ekey0->SetText(text);
    Lkey0->SetCaption(text);
}

// Switches from the screen keys to the keyboard: Pkeybtn goes and uncovers the three keyword
// edits, and the button for the input mode appears. The next screen key brings Pkeybtn back in
// BkeyClick.
void TMainForm::LkeyinputClick(vcl::TObject*)
{
    Lhitnum->SetCaption(u"0");
    LBdata->Items().Clear();
    for (vcl::TEdit* e : {Ekey0, Ekey1, Ekey2, Ekey3})
        e->SetText(u"");
    Pkeybtn->SetVisible(false);
    Lkensakuexp2->SetVisible(true);
    Bimemode->SetVisible(true);
    Ekey1->SetFocus();
}

// Clears the input without changing the way of typing: unlike LkeyinputClick it leaves Pkeybtn as
// it is.
void TMainForm::LkeyinagainClick(vcl::TObject*)
{
    Lhitnum->SetCaption(u"0");
    Lkey0->SetCaption(u"");
    LBdata->Items().Clear();
    for (vcl::TEdit* e : {Ekey0, Ekey1, Ekey2, Ekey3})
        e->SetText(u"");
    Ekey1->SetFocus();
}

void TMainForm::BimemodeClick(vcl::TObject*)
{
    // Switches between hiragana and katakana input; any other mode also goes to hiragana.
    Ekey1->SetImeMode(Ekey1->ImeMode() == vcl::imHira ? vcl::imKata : vcl::imHira);
    Ekey1->SetFocus();
}

// ---- the new-books page and the hit list ---------------------------------

int TMainForm::ReadSpecialShelves()
{
    // Names the special shelves and reveals the named ones; a shelf without a name stays hidden
    // together with its counter. Index i addresses name, button and panel alike, so there may not
    // be more names than the four panels built. A failed read changes nothing and returns -1.
    sx::kiosk::SpecialShelfNames names;
    if (sx::kiosk::ReadSpecialShelves(names) != 0)
        return -1;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty())
            continue;
        shelfButtons[i]->SetCaption(names[i]);
        shelfPanels[i]->SetVisible(true);
    }
    return 0;
}

// Loads the new books into m_newBooks and sets the fifteen counters. Each count goes into the Tag
// as well as the caption, as BB00Click tests the Tag. When nothing could be read the design
// captions stay, and the 0 returned is what Lnbooknum shows.
int TMainForm::ReadNewBooks()
{
    bool read = false;
    const int entries = sx::kiosk::ReadNewBooksFile(m_newBooks, &read);
    if (!read)
        return 0;
    plat::TStringList lines;
    for (const UnicodeString& line : m_newBooks.lines)
        lines.Add(line);
    LBsintyaku->Items().Assign(lines);
    for (std::size_t k = 0; k < countLabels.size(); ++k) {
        countLabels[k]->SetCaption(plat::IntToStr(m_newBooks.counts[k]));
        countLabels[k]->SetTag(m_newBooks.counts[k]);
    }
    return entries;
}

void TMainForm::BB00Click(vcl::TObject* sender)
{
    // Turns the sender into a counter number: class buttons give 0 to 9, shelves 10 to 13 and BBav
    // 14, so BBt02 becomes 12. The number indexes countLabels and selects the code for the book
    // lines; another sender leaves -1 and ends the handler.
    int counter = -1;
    for (std::size_t i = 0; i < classButtons.size(); ++i)
        if (sender == classButtons[i])
            counter = static_cast<int>(i);
    for (std::size_t i = 0; i < shelfButtons.size(); ++i)
        if (sender == shelfButtons[i])
            counter = 10 + static_cast<int>(i);
    if (sender == BBav)
        counter = 14;
    if (counter < 0 || !ItiranDialog)
        return;
    vcl::Screen->SetCursor(vcl::crHourGlass);
    m_idle = 0;
    // The cast holds because a counter of 0 or more proves that the sender is one of the TBitBtn
    // controls compared above.
    const UnicodeString caption = static_cast<vcl::TBitBtn*>(sender)->Caption();
    LBkari->Items().Clear();
    // A class without new books clears the rows left in the list dialog and gives the cursor back,
    // but opens nothing.
    if (countLabels[static_cast<std::size_t>(counter)]->Tag() == 0) {
        ItiranDialog->FillRows(u"", {});
        ItiranDialog->Lhitnum->SetCaption(u"");
        vcl::Screen->SetCursor(vcl::crDefault);
        return;
    }
    const std::vector<UnicodeString> found =
        sx::kiosk::NewBookLinesOf(m_newBooks, sx::kiosk::NewBookButtonCode(counter));
    plat::TStringList lines;
    for (const UnicodeString& line : found)
        lines.Add(line);
    LBkari->Items().Assign(lines);
    const sx::kiosk::HitListFill fill = sx::kiosk::FillFromNewBookLines(found);
    ItiranDialog->FillRows(caption, fill);
    vcl::Screen->SetCursor(vcl::crDefault);
    if (fill.rows.empty())
        return;
    StopIdle();
    ItiranDialog->ShowModal();
}

void TMainForm::BBitiran2Click(vcl::TObject*)
{
    Pmypage->SetVisible(false);
    if (!ItiranDialog)
        return;
    vcl::Screen->SetCursor(vcl::crHourGlass);
    // The rows are built from the lines now in LBdata, so a narrowed list opens as narrowed. The
    // dialog is filled in any case but opens only when fill.usable is not 0.
    const sx::kiosk::HitListFill fill = sx::kiosk::FillFromHitLines(LBdata->Items().Lines());
    ItiranDialog->FillRows(Ekey1->Text(), fill);
    vcl::Screen->SetCursor(vcl::crDefault);
    if (fill.usable == 0)
        return;
    StopIdle();
    ItiranDialog->ShowModal();
}

// A hit line starts with the book's number up to the first slash: 123 and a slash followed by text
// give n = 123. A line without a slash is ignored, and the details open only when reading the
// holdings record returns 1.
void TMainForm::LBdataClick(vcl::TObject*)
{
    const int index = LBdata->ItemIndex();
    if (index < 0 || index >= LBdata->Count() || !SyousaiDialog)
        return;
    const UnicodeString line = LBdata->Items()[index];
    const std::size_t slash = line.find(u'/');
    if (slash == UnicodeString::npos)
        return;
    const int n = plat::LeadingInt(UnicodeStringView(line).substr(0, slash));
    if (sx::kiosk::ReadHoldingsRecord(n) != 1)
        return;
    SyousaiDialog->ShowBookDetails(n, Ekey1->Text(), TSyousaiDialog::FromSearchPage);
}

// Counterpart of StopIdle: the count begins at 0 and the timer runs, unless the start page is
// showing, where there is nothing to return to.
void TMainForm::RestartIdleAfterDialog()
{
    m_idle = 0;
    Timerbase->SetEnabled(m_page != StartPage());
}

// Changes the offer while the form runs: m_mypage, which FormActivate tests, the setting it was
// taken from and the three buttons stay in step.
void TMainForm::SetMypageOffered(bool offered)
{
    m_mypage = offered ? 1 : 0;
    m_pageTexts.settings.b5 = m_mypage;
    for (vcl::TBitBtn* b : {BBmypage, BBmypage1, BBmypage2})
        b->SetVisible(offered);
}

// ---- the lending page ----------------------------------------------------------

namespace {

constexpr const char16_t* kScanAgain = u"正しいバーコードを、よみとってください！";
constexpr const char16_t* kPupilsOnly = u"ここでは、生徒以外の貸出はできません！";
constexpr const char16_t* kBookCodePlease = u"本のバーコード」を、よみとってください！";
constexpr const char16_t* kHoldingsReadError = u"蔵書管理データファイルのリードエラー";
constexpr const char16_t* kRecordReadError = u"書誌リードエラー";

} // namespace

// Put together anew for each scan, so the school numbers and barcode modes in force at that moment
// are used.
sx::kiosk::ScanSettings TMainForm::ScanSettingsNow() const
{
    return sx::kiosk::ScanSettings{m_settings.schoolNumber, m_settings.schoolNumber3, m_barcodeModes.book,
                                   m_barcodeModes.user};
}

void TMainForm::RestartLendingIdle()
{
    // With a choice of 0 or less the lending page has no idle return, and the timer is not
    // touched.
    if (ChoiceOf(PageLending) <= 0)
        return;
    Timerbase->SetTag(PageLending);
    m_idle = 0;
    Timerbase->SetEnabled(true);
}

// Begins a timed step from tick 0. Tag 1 stands for a pupil's card, 2 for a scan while a pupil is
// chosen and 3 for a return. Tag 0, set elsewhere, means that nothing is held and only the message
// time runs.
void TMainForm::StartTimersyori(int tag)
{
    m_tag = tag;
    m_ticks = 0;
    Timersyori->SetEnabled(true);
    ShowHoldCount();
}

void TMainForm::ShowHoldCount()
{
    // Only a scan that is held counts down, and only when its hold times out.
    const int hold = m_pageTexts.settings.scanHoldCount;
    const bool counting = hold > 0 && m_tag >= 1 && m_tag <= 3;
    LspinNum->SetVisible(counting);
    // With a hold of 40, tick 12 shows 28. The hold ends only when the ticks exceed it, at 41, so
    // the maximum keeps the display from reaching -1.
    if (counting)
        LspinNum->SetCaption(plat::IntToStr(std::max(0, hold - m_ticks)));
}

// Clears only what is shown. The chosen pupil and the last scan stay in m_chosen and m_scan, so
// callers that want to forget them do so themselves.
void TMainForm::ClearLendingPanels()
{
    Luserinfo->SetCaption(u"");
    Lbookinfo->SetCaption(u"");
    for (vcl::TControl* c : {static_cast<vcl::TControl*>(Lhonno), static_cast<vcl::TControl*>(Puserinfo),
                             static_cast<vcl::TControl*>(Pbookinfo), static_cast<vcl::TControl*>(Pkasimsg),
                             static_cast<vcl::TControl*>(Phenmsg), static_cast<vcl::TControl*>(Perrmsg)})
        c->SetVisible(false);
}

// Brings the page back to waiting for a first scan: panels, pupil, scan, field and scan timer are
// all cleared. With Puserinfo hidden the next book scan counts as a return again.
void TMainForm::ResetLendingPage()
{
    ClearLendingPanels();
    m_chosen = {};
    m_scan = {};
    // Enabled before the focus is set further down, since a disabled field cannot take it.
    Ebarcode->SetEnabled(true);
    // The fault state's buttons come back with the page.
    BBkensaku2->SetEnabled(true);
    BBnew->SetEnabled(true);
    Ebarcode->SetText(u"");
    Ebarcode->SetFocus();
    Timersyori->SetEnabled(false);
    LspinNum->SetVisible(false);
    LspinS->SetVisible(false);
    m_tag = 0;
    m_ticks = 0;
    m_idle = 0;
    // Restarts the idle return and takes it back at once if lending is the start page, which has
    // no page to go back to.
    RestartLendingIdle();
    if (StartPage() == PageLending)
        Timerbase->SetEnabled(false);
}

// Shows the fault panel and freezes it: the field is disabled and the scan timer stopped, so no
// message time clears it. A tap on it or the cancel button runs ResetLendingPage. Height and staff
// line are set back first, because ShowReturnNotRecorded may have changed them.
void TMainForm::ShowLendingFault()
{
    Lkasierr->SetVisible(false);
    Perrmsg->SetHeight(110);
    Perrmsg->SetVisible(true);
    Perrmsg->BringToFront();
    BBkensaku2->SetEnabled(false);
    BBnew->SetEnabled(false);
    Ebarcode->SetEnabled(false);
    Timersyori->SetEnabled(false);
    LspinNum->SetVisible(false);
    LspinS->SetVisible(false);
    m_tag = 0;
}

// A return not recorded: the fault panel, with the staff's line saying why
// in the words of the box the pupil may have closed. The book is still in
// the pupil's hands, so the field stays open and empty: the next scan (the
// book again, a card) is taken as a scan and clears the panel.
void TMainForm::ShowReturnNotRecorded(const UnicodeString& why)
{
    // Has to come first, because it disables the field and hides the staff line; both are undone
    // below.
    ShowLendingFault();
    UnicodeString line = u"（先生へ）";
    // Line breaks made for the message box are dropped, so that the label can wrap the text to its
    // own width.
    for (const char16_t ch : why)
        if (ch != u'\n')
            line += ch;
    Lkasierr->SetCaption(line);
    Lkasierr->SetVisible(true);
    // The staff line starts at 106 and is 58 high, so it ends at 164; the usual height of 110
    // would cut it off.
    Perrmsg->SetHeight(170);
    Ebarcode->SetEnabled(true);
    Ebarcode->SetText(u"");
    Ebarcode->SetFocus();
}

void TMainForm::PkasimsgClick(vcl::TObject*)
{
    ResetLendingPage();
}

// Runs after failed commits as well, so the two numbers follow the counters as they are kept and
// do not assume that the commit worked.
void TMainForm::ShowCountersAfterCommit()
{
    const sx::kiosk::ShownKioskCounters shown = sx::kiosk::KioskCountersShown();
    Lckasinum->SetCaption(plat::IntToStr(shown.itemsOnLoan));
    Ltkasinum->SetCaption(plat::IntToStr(shown.loansToday));
}

// Waits for Enter and then decides by two things: the kind that FindUserByBarcode reports and
// whether Puserinfo is visible, which stands for a chosen pupil. Without a pupil a book is
// returned and a card chooses the pupil; with one a book is lent and a card is refused. Each key
// press also sets the idle and hold counts to 0, so a number typed slowly is not cut off.
void TMainForm::EbarcodeKeyPress(vcl::TObject*, char16_t& key)
{
    m_idle = 0;
    m_ticks = 0;
    if (key != u'\r')
        return;
    key = 0;
    // No idle return while a scan is dealt with. The timer comes back through RestartLendingIdle,
    // when the page is reset or the scan timer has run out.
    Timerbase->SetEnabled(false);
    if (Perrmsg->Visible()) {
        // A scan over a return not recorded: the panel goes, the fault state's buttons come back.
        ClearLendingPanels();
        BBkensaku2->SetEnabled(true);
        BBnew->SetEnabled(true);
    }
    sx::kiosk::ScanValues values;
    const int kind = sx::kiosk::FindUserByBarcode(Ebarcode->Text(), ScanSettingsNow(), values);
    // The field takes the code as FindUserByBarcode worked it out, except for the two commands and
    // input without digits, where the typed text stays.
    if (kind != sx::kiosk::kScanCommand9 && kind != sx::kiosk::kScanCommand8 && kind != sx::kiosk::kScanNoDigits)
        Ebarcode->SetText(values.code);

    if (!Puserinfo->Visible()) {
        if (kind == sx::kiosk::kScanCommand9 || kind == sx::kiosk::kScanCommand8) {
            ResetLendingPage();
        } else if (kind == sx::kiosk::kScanBook) {
            m_scan = {values.code, values.accession, {}, 10};
            ReturnBook(values.accession);
        } else if (kind == sx::kiosk::kScanPupil) {
            ChoosePupil(values.code);
        } else {
            vcl::ShowMessage(kScanAgain);
            Ebarcode->SetText(u"");
        }
        return;
    }

    // Each scan with a pupil chosen begins the hold anew, so the pupil stays chosen while scans
    // keep coming.
    StartTimersyori(2);
    Lbookinfo->SetCaption(u"");
    if (kind == sx::kiosk::kScanCommand8) {
        vcl::ShowMessage(kBookCodePlease);
        Ebarcode->SetText(u"");
    } else if (kind == sx::kiosk::kScanCommand9) {
        ResetLendingPage();
    } else if (kind == sx::kiosk::kScanBook) {
        m_scan = {values.code, values.accession, {}, 10};
        LendBook(values.accession);
    } else {
        // Only a book of this school is lent: a card or another school's code is refused.
        vcl::ShowMessage(kScanAgain);
        Ebarcode->SetText(u"");
    }
}

// Takes a card as the borrower. Success makes Puserinfo visible, and that turns the next book scan
// into a loan. After a refusal m_tag goes to 0 but Timersyori runs on, so the message time passes
// and TimersyoriTimer then restarts the idle return that the scan had stopped.
void TMainForm::ChoosePupil(const UnicodeString& code)
{
    StartTimersyori(1);
    sx::kiosk::ScanValues parsed;
    if (sx::kiosk::ParseUserId(code, m_settings.schoolNumber, parsed) != 1) {
        vcl::ShowMessage(kPupilsOnly);
        Ebarcode->SetText(u"");
        m_tag = 0;
        ShowHoldCount();
        return;
    }
    const int result = sx::kiosk::ReadKioskUserFile(sx::kiosk::PupilTarget::Chosen, code,
                                                    m_pageTexts.settings.c28 == 1, m_chosen);
    if (result < 0) {
        vcl::ShowMessage(u"利用者（あなたの）バーコードが正しくよむことができません！\nバーコードをよみなおしても\nこの"
                         u"ひょうじが、くりかえす時は、\n先生をよんでください。(" +
                         plat::IntToStr(result) + u")");
        Ebarcode->SetText(u"");
        m_idle = 0;
        m_ticks = 0;
        m_tag = 0;
        ShowHoldCount();
        return;
    }
    // Grade 3, class 2 and seat 15 read as 3 ねん 2 くみ 15 ばん, followed by the name.
    Luserinfo->SetCaption(m_chosen.grade + u" ねん " + m_chosen.className + u" くみ " + m_chosen.seat +
                          u" ばん ・ " + m_chosen.name);
    Puserinfo->SetVisible(true);
    Lhonno->SetVisible(true);
    m_idle = 0;
    m_ticks = 0;
    Ebarcode->SetText(u"");
    Ebarcode->SetFocus();
}

// Lends book n to the pupil in m_chosen. Two settings decide about incomplete data: with c3 at 0
// an unreadable holdings or book record stops the loan, and with c4 at 0 so does a holdings result
// that is neither an error nor 1. At other values the loan goes on with an empty book text.
void TMainForm::LendBook(int n)
{
    const sx::kiosk::ScreenSettings& s = m_pageTexts.settings;
    const UnicodeString detail = plat::IntToStr(n) + u",";
    sx::kiosk::CurrentRecords records;
    bool shortRead = false;
    const int holding = sx::kiosk::ReadHoldingsRecord(n);
    if (holding < 0) {
        sx::WriteLogLine(7, u"111", u"725", kHoldingsReadError, detail + plat::IntToStr(holding));
        if (s.c3 == 0) {
            ShowLendingFault();
            return;
        }
    } else if (holding == 1) {
        const int read = sx::kiosk::ReadShortBookRecord(n, records);
        shortRead = read == 1;
        if (!shortRead) {
            sx::WriteLogLine(7, u"112", u"724", kRecordReadError, detail + plat::IntToStr(read));
            if (s.c3 == 0) {
                ShowLendingFault();
                return;
            }
        }
    } else if (s.c4 == 0) {
        ShowLendingFault();
        return;
    }

    // A book still lent is returned from its borrower by the commit itself,
    // under the book's lock.
    sx::kiosk::BuildKioskBookLine(shortRead ? UnicodeStringView(records.shortText) : UnicodeStringView(), false,
                                  m_scan);
    // A class group still at 10, the value each scan starts with, is looked up separately.
    if (m_scan.classGroup == 10)
        m_scan.classGroup = sx::kiosk::ReadClassGroup(n);
    Lhonno->SetVisible(false);
    Lbookinfo->SetCaption(m_scan.bookLine);
    Pbookinfo->SetVisible(true);
    // The result decides what the pupil sees: Pkasimsg with the due date only after 0, the fault
    // panel otherwise.
    const int committed = sx::kiosk::CommitKioskLending(m_chosen, m_scan);
    ShowCountersAfterCommit();
    if (committed != 0) {
        // Nothing was recorded: the pupil must not leave with a due date.
        ShowLendingFault();
        return;
    }
    Pkasimsg->SetVisible(true);
    Pkasimsg->BringToFront();
    // Tag 0 with the ticks at 0 begins the message time, and the hold countdown disappears.
    m_ticks = 0;
    m_tag = 0;
    ShowHoldCount();
}

// Takes book n back without a pupil's card; the borrower passed to the commit is the one kept in
// KioskLending(). Each path ends either in Phenmsg, which sends the book to its shelf, or in the
// fault panel with a reason for the staff.
void TMainForm::ReturnBook(int n)
{
    StartTimersyori(3);
    const UnicodeString detail = plat::IntToStr(n) + u",";
    const int holding = sx::kiosk::ReadHoldingsRecord(n);
    if (holding < 0) {
        sx::WriteLogLine(7, u"113", u"725", kHoldingsReadError, detail + plat::IntToStr(holding));
        Phenmsg->SetVisible(true);
        Phenmsg->BringToFront();
        m_tag = 0;
        ShowHoldCount();
        Luserinfo->SetCaption(u"");
        Ebarcode->SetText(u"");
        return;
    }
    sx::kiosk::CurrentRecords records;
    bool shortRead = false;
    if (holding == 1) {
        const int read = sx::kiosk::ReadShortBookRecord(n, records);
        shortRead = read == 1;
        // A book text that cannot be read is only logged: unlike a loan, a return is not stopped
        // by it, whatever c3 says, and the book line is built from an empty text.
        if (!shortRead)
            sx::WriteLogLine(7, u"114", u"724", kRecordReadError, detail + plat::IntToStr(read));
    }
    sx::kiosk::BuildKioskBookLine(shortRead ? UnicodeStringView(records.shortText) : UnicodeStringView(), true,
                                  m_scan);
    if (m_scan.classGroup == 10)
        m_scan.classGroup = sx::kiosk::ReadClassGroup(n);
    Lbookinfo->SetCaption(m_scan.bookLine);
    Pbookinfo->SetVisible(true);
    // Set to 0 so that a value found after the read belongs to this read; the staff line adds a
    // reason only when it is not 0.
    sx::lending::DeskLending().lastFileError = 0;
    const int lent = sx::kiosk::ReadBookLendingRecord(n);
    if (lent == -2 || lent == -3) {
        // The loan's state is not known: the return is not said done.
        const int err = sx::lending::DeskLending().lastFileError;
        ShowReturnNotRecorded(u"貸出記録を読み取れないため、返却を記録できませんでした。" +
                              (err != 0 ? sx::FileErrorReason(err) : UnicodeString()));
        return;
    }
    // Only a book recorded as lent needs a commit. For the remaining results nothing is written,
    // and Phenmsg still tells the pupil where the book goes.
    if (lent == 1) {
        UnicodeString notRecorded;
        const int returned = sx::kiosk::CommitKioskReturn(sx::kiosk::ReturnKind::Plain, n,
                                                          sx::kiosk::KioskLending().borrower, m_scan, &notRecorded);
        ShowCountersAfterCommit();
        if (returned != 0) {
            // Not recorded as returned: the pupil must not shelve it.
            ShowReturnNotRecorded(notRecorded);
            return;
        }
    }
    Phenmsg->SetVisible(true);
    Phenmsg->BringToFront();
    // With tag 0 Phenmsg stays for the message time, after which TimersyoriTimer clears the page.
    m_tag = 0;
    ShowHoldCount();
    m_ticks = 0;
    Timersyori->SetEnabled(true);
}

// Applies two separate limits to one tick count. With tag 0 messageCount ends a message; with tags
// 1 to 3 scanHoldCount ends a hold. Either end forgets the chosen pupil, so a later book scan is
// not booked to someone who has left, and restarts the idle return.
void TMainForm::TimersyoriTimer(vcl::TObject*)
{
    static const char16_t* const spin[] = {u"｜", u"／", u"―", u"＼"};
    const sx::kiosk::ScreenSettings& s = m_pageTexts.settings;
    ++m_ticks;
    ShowHoldCount();
    if (Luserinfo->Caption().empty())
        Lhonno->SetVisible(false);
    LspinS->SetVisible(m_tag != 0);
    if (m_tag != 0) {
        LspinS->Font().SetColor(m_tag == 1 ? vcl::clBlack : m_tag == 2 ? vcl::clBlue : vcl::clGreen);
        // The remainder turns the sign through its four positions: tick 6 gives 6 % 4 = 2, the
        // third one. The colour tells the steps apart, black for a card, blue for a scan with a
        // pupil chosen, green for a return.
        LspinS->SetCaption(spin[m_ticks % 4]);
    }
    if (m_tag == 0 && m_ticks > s.messageCount) {
        ClearLendingPanels();
        Ebarcode->SetText(u"");
        Ebarcode->SetFocus();
        m_ticks = 0;
        // Nothing is left to time: the idle return may run again.
        Timersyori->SetEnabled(false);
        LspinNum->SetVisible(false);
        m_chosen = {};
        RestartLendingIdle();
        return;
    }
    // A hold count of 0 means that a hold does not time out.
    if (s.scanHoldCount == 0)
        return;
    if ((m_tag == 1 || m_tag == 2 || m_tag == 3) && m_ticks > s.scanHoldCount) {
        Luserinfo->SetCaption(u"");
        Lbookinfo->SetCaption(u"");
        Ebarcode->SetText(u"");
        // m_tag still has to hold the step here, as it picks the message panel to hide; it is set
        // to 0 only afterwards.
        for (vcl::TControl* c : {static_cast<vcl::TControl*>(Puserinfo), static_cast<vcl::TControl*>(Pbookinfo),
                                 static_cast<vcl::TControl*>(m_tag == 3 ? Phenmsg : Pkasimsg)})
            c->SetVisible(false);
        Ebarcode->SetFocus();
        m_tag = 0;
        m_ticks = 0;
        m_chosen = {};
        ShowHoldCount();
        // Timersyori is left running with tag 0. If no scan follows, the branch for messages
        // clears the page once more when messageCount is exceeded and switches the timer off.
        RestartLendingIdle();
    }
}
