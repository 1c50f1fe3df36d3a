/*
 * Builds and runs the window where the lending rules, this PC's desk settings and the return
 * calendar are edited. The constructor makes the controls, FormCreate fills them from a
 * CounterPage read from the settings, and CollectPage turns them back into a page for saving.
 * Clicks set the rules, terminal or calendar mark in m_marks, and the save button and the close
 * prompt work from those marks. The calendar is kept apart: the hidden CALentyou holds the date
 * shown, SGentyouCal the day texts and m_calendar the loaded year, and ShowMonth brings them into
 * step. FormCreate has to come before the first activation, because the month loaded there depends
 * on m_saturdayOpen.
 */
#include "MainForm.h"

#include "common/BuildCheck.h"
#include "common/DailyLog.h"
#include "common/ProgramStart.h"
#include "common/SystemSettings.h"
#include "common/forms/CalendarGrid.h"
#include "common/forms/MainFormMenus.h"
#include "common/forms/PageBuild.h"
#include "common/forms/UiBridge.h"
#include "common/forms/ZoomForm.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "users/RegisterStartUp.h"
#include "vcl/Vcl.h"

// Set at the end of the constructor and cleared by the destructor; null while no form exists.
TMainForm* MainForm = nullptr;

using namespace sx::forms;

namespace {

// The three columns stand 8 apart: the rules end at 8 + 436 = 444 and the desk panel starts at
// 452; that ends at 452 + 196 = 648 and the calendar starts at 656. A changed width has to be
// carried into the columns to its right.
constexpr int kRulesLeft = 8, kRulesTop = 8, kRulesWidth = 436, kRulesHeight = 640;
constexpr int kTerminalLeft = 452, kTerminalWidth = 196;
constexpr int kCalendarLeft = 656;
constexpr int kRowTop = 40, kRowHeight = 28;
constexpr int kCaptionWidth = 164, kBoxLeft = 186;

// Both ends are included: Range(u"7/", 1, 22) gives "7/1" to "7/22". With `from` above `to` the
// list is empty.
std::vector<UnicodeString> Range(const char16_t* prefix, int from, int to, const char16_t* suffix = u"")
{
    std::vector<UnicodeString> items;
    for (int n = from; n <= to; ++n)
        items.push_back(UnicodeString(prefix) + plat::IntToStr(n) + suffix);
    return items;
}

// `a` is taken by value, so it can be extended and returned without touching the caller's list.
// The order is a, then b, and duplicates stay.
std::vector<UnicodeString> Joined(std::vector<UnicodeString> a, const std::vector<UnicodeString>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Sets the text and not an item index, so a stored value that is missing from the drop-down list
// can still be shown.
void ShowBoxText(vcl::TComboBox* box, const UnicodeString& text)
{
    box->SetText(text);
}

// Only one button is checked by hand. Radio buttons under one parent exclude each other, so the
// other one clears itself, which is why BuildRules gives each pair its own panel.
void ShowPair(vcl::TRadioButton* yes, vcl::TRadioButton* no, bool on)
{
    (on ? yes : no)->SetChecked(true);
}

} // namespace

TMainForm::TMainForm(vcl::TComponent* owner) : vcl::TForm(owner, u"MainForm")
{
    SetCaption(sx::kKasienvCaption);
    SetPosition(vcl::poScreenCenter);
    SetClientSize(sx::kKasienvDesignWidth, sx::kKasienvDesignHeight);
    SetShowHint(true);
    SetGestures(true);
    BuildMenu();
    BuildRules();
    BuildTerminal();
    BuildCalendar();

    Lhaitawait = MakeLabel(this, u"Lhaitawait", u"＊", 8, 660, 20);
    Lhaitawait->Font().SetColor(vcl::clRed);
    // Stays hidden here; FormCreate hands the label to BindLockWaitMark.
    Lhaitawait->SetVisible(false);
    Lsyspath = MakeLabel(this, u"Lsyspath", u"", 40, 660, 200);
    Lsyspath->SetVisible(false);

    ResizeKit1 = new vcl::TResizeKit(this, u"ResizeKit1");
    // The same design size as SetClientSize above. The two have to agree, or scaling would start
    // from a size the controls were not laid out for.
    ResizeKit1->SetDesignSize(sx::kKasienvDesignWidth, sx::kKasienvDesignHeight);

    sx::forms::BindFormEvents(this);
    OnGesture = [this](vcl::TObject* s, const vcl::TGestureEventInfo& info, bool& handled) {
        FormGesture(s, info, handled);
    };
    MainForm = this;
}

TMainForm::~TMainForm()
{
    // Destroys the controls while the members of this class still exist. Left to the base
    // destructor they would go after m_marks, m_calendar and m_placement, and a handler running
    // then through its captured `this` would reach destroyed members.
    DestroyComponents();
    // Another form may have taken over the pointer since; only this form's own entry is cleared.
    if (MainForm == this)
        MainForm = nullptr;
}

// N3, N4 and N5 hang under N2, which only opens the submenu and so gets no handler. N1 stands in
// the bar itself and acts at once.
void TMainForm::BuildMenu()
{
    MainMenu1 = new vcl::TMainMenu(this, u"MainMenu1");
    N1 = MakeMenuItem(MainMenu1, u"N1", u"閉じる");
    N2 = MakeMenuItem(MainMenu1, u"N2", u"ヘルプ");
    N3 = MakeMenuItem(N2, u"N3", u"このメニューのマニュアルを参照");
    N4 = MakeMenuItem(N2, u"N4", u"このメニューの最新版をダウンロードする");
    N5 = MakeMenuItem(N2, u"N5", u"バージョン情報");
    N1->OnClick = [this](vcl::TObject* s) { N1Click(s); };
    N3->OnClick = [this](vcl::TObject* s) { N3Click(s); };
    N4->OnClick = [this](vcl::TObject* s) { N4Click(s); };
    N5->OnClick = [this](vcl::TObject* s) { N5Click(s); };
}

// Lays out nineteen rows from one running counter, `row`. Each block takes its top from caption()
// and then advances the counter itself; a forgotten ++row would put the next row on top of this
// one.
void TMainForm::BuildRules()
{
    Pkasienv = MakePanel(this, u"Pkasienv", kRulesLeft, kRulesTop, kRulesWidth, kRulesHeight);
    vcl::TLabel* title = MakeLabel(Pkasienv, u"Lkasienvtitle", u"◆カウンターの環境設定", 8, 8);
    title->Font().SetStyle({vcl::fsBold});

    // One handler serves nearly all the rule controls, since it only sets the rules mark and needs
    // no sender. RBclassnameOK gets its own further down.
    const auto rulesClick = [this](vcl::TObject* s) { CBseitokasimax1Click(s); };
    int row = 0;
    // One row: its caption (a red "*" for the rules the simple desk ignores) at the left.
    const auto caption = [&](const char16_t* name, const char16_t* text, bool starred) {
        // Row 0 stands at 40, row 10 at 40 + 10 * 28 = 320.
        const int top = kRowTop + row * kRowHeight;
        MakeLabel(Pkasienv, name, text, 8, top + 3, kCaptionWidth);
        if (starred) {
            vcl::TLabel* star = MakeLabel(Pkasienv, UnicodeString(name) + u"star", u"*", 2, top + 3, 6);
            star->Font().SetColor(vcl::clRed);
        }
        return top;
    };
    // The design text is put in after the items and need not be one of them. It is what
    // CollectPage picks up at start if no file replaces it.
    const auto box = [&](const char16_t* name, const std::vector<UnicodeString>& items, int left, int top,
                         int width, const char16_t* design = u"") {
        vcl::TComboBox* list = MakeList(Pkasienv, name, items, left, top, width, vcl::csDropDown);
        list->SetText(design);
        list->OnClick = rulesClick;
        return list;
    };
    const auto pair = [&](const char16_t* panel, const char16_t* yesName, const char16_t* yes,
                          const char16_t* noName, const char16_t* no, int top, vcl::TRadioButton*& yesButton,
                          vcl::TRadioButton*& noButton) {
        // The borderless panel only serves as a group: placed directly on Pkasienv, checking one
        // pair would clear the buttons of the others.
        vcl::TPanel* group = MakePanel(Pkasienv, panel, kBoxLeft, top, 230, 24);
        group->SetBevelOuter(vcl::bvNone);
        yesButton = MakeControl<vcl::TRadioButton>(group, yesName, 0, 2, 100, 20);
        yesButton->SetCaption(yes);
        noButton = MakeControl<vcl::TRadioButton>(group, noName, 110, 2, 110, 20);
        noButton->SetCaption(no);
        yesButton->OnClick = rulesClick;
        noButton->OnClick = rulesClick;
    };

    const std::vector<UnicodeString> limits{u"0 制限しない", u"1 冊", u"2 冊", u"3 冊", u"4 冊", u"5 冊", u"10 冊", u""};
    // The two lists differ in the blanks after the number, one against two. CollectPage passes the
    // text on as it is shown, so the spacing reaches the code that saves it.
    const std::vector<UnicodeString> periods{u"7 日／1週間", u"14 日／2週間", u"21 日／3週間"};
    const std::vector<UnicodeString> periodsWide{u"7  日／1週間", u"14  日／2週間", u"21  日／3週間"};

    // `box` is the address of the form's member pointer, so the loop below can fill the member
    // itself. `items` points to the local lists above, which have to outlive the loop.
    struct Counted {
        vcl::TComboBox** box;
        const char16_t* name;
        const char16_t* caption;
        const std::vector<UnicodeString>* items;
    };
    const Counted counted[] = {
        {&CBseitokasimax1, u"CBseitokasimax1", u"生徒通常貸出数(1)：", &limits},
        {&CBseitokasimax2, u"CBseitokasimax2", u"生徒特別貸出数(2)：", &limits},
        {&CBsyokukasimax, u"CBsyokukasimax", u"職員貸出数(3)：", &limits},
        {&CBgaibukasimax, u"CBgaibukasimax", u"一般貸出数(4)：", &limits},
        {&CBseitokikan, u"CBseitokikan", u"生徒貸出期間(5)：", &periods},
        {&CBsyokukikan, u"CBsyokukikan", u"職員貸出期間(6)：", &periods},
        {&CBgaibukikan, u"CBgaibukikan", u"一般貸出期間(7)：", &periodsWide},
    };
    for (const Counted& c : counted) {
        // Adding 2 skips the "CB" prefix: "CBseitokikan" gives the label "Lseitokikan". A name in
        // the table therefore has to start with a prefix of two characters.
        const int top = caption((UnicodeString(u"L") + (c.name + 2)).c_str(), c.caption, false);
        *c.box = box(c.name, *c.items, kBoxLeft, top, 150);
        ++row;
    }
    int top = caption(u"Lyoyakukikan", u"予約有効期間(8)：", true);
    CByoyakukikan = box(u"CByoyakukikan", Range(u"", 1, 7, u" 日"), kBoxLeft, top, 150);
    ++row;

    // Builds two boxes in one row: the start at 186 to 266, the "～" at 272 and the end at 292 to
    // 372. The references `start` and `end` fill the form's members.
    const auto period = [&](const char16_t* label, const char16_t* text, const char16_t* startName,
                            std::vector<UnicodeString> starts, const char16_t* startDesign, const char16_t* endName,
                            std::vector<UnicodeString> ends, vcl::TComboBox*& start, vcl::TComboBox*& end) {
        const int at = caption(label, text, false);
        start = box(startName, starts, kBoxLeft, at, 80, startDesign);
        MakeLabel(Pkasienv, UnicodeString(startName) + u"to", u"～", kBoxLeft + 86, at + 3, 16);
        end = box(endName, ends, kBoxLeft + 106, at, 80, u"9/1");
        start->SetHint(u"特別貸出を開始する日付を指定します。通常は、終業式の7日程度前を指定します。");
        ++row;
    };
    // The end dates cross a month, so two ranges are joined: "8/25" to "8/31" and then "9/1" to
    // "9/5", twelve items in date order.
    period(u"Lnatu", u"夏休み特別期間(9)：", u"CBnatu_st", Range(u"7/", 1, 22), u"7/14", u"CBnatu_ed",
           Joined(Range(u"8/", 25, 31), Range(u"9/", 1, 5)), CBnatu_st, CBnatu_ed);
    period(u"Lhuyu", u"冬休み特別期間(10)：", u"CBhuyu_st", Range(u"12/", 10, 23), u"", u"CBhuyu_ed",
           Range(u"1/", 4, 10), CBhuyu_st, CBhuyu_ed);
    period(u"Lharu", u"春休み特別期間(11)：", u"CBharu_st", Range(u"3/", 10, 24), u"", u"CBharu_ed",
           Range(u"4/", 4, 10), CBharu_st, CBharu_ed);

    top = caption(u"Lzassikikan", u"雑誌貸出期間(12)：", true);
    // The first two items are written out because their texts do not follow the pattern of Range,
    // which puts a blank before 日; it takes over from 2 days.
    CBzassikikan = box(u"CBzassikikan", Joined({u"0日（貸出しない ）", u"1日"}, Range(u"", 2, 7, u" 日")), kBoxLeft,
                       top, 150);
    ++row;
    top = caption(u"Lzassinew", u"雑誌の最新号(13)：", true);
    pair(u"Pzassinew", u"RBzassinewOK", u"貸し出す", u"RBzassinewNO", u"貸し出さない", top, RBzassinewOK,
         RBzassinewNO);
    ++row;
    top = caption(u"Lmitouroku", u"未登録資料(14)：", false);
    pair(u"Pmitouroku", u"RBmitourokuOK", u"貸し出す", u"RBmitourokuNO", u"貸し出さない", top, RBmitourokuOK,
         RBmitourokuNO);
    for (vcl::TRadioButton* b : {RBmitourokuOK, RBmitourokuNO})
        b->SetHint(u"未登録の資料を貸し出すかどうかを設定します。Shelvixでは、未登録の資料を、"
                   u"登録しながら貸し出す事が可能です。");
    ++row;
    top = caption(u"Lopacmode", u"書誌自動登録(15)：", false);
    // Made without box() because this setting travels as an item index and not as text. The order
    // of the Opacmode items is therefore part of the stored meaning.
    CBopacmode = MakeList(Pkasienv, u"CBopacmode", sx::CounterPageItems::Opacmode(), kBoxLeft, top, 200);
    CBopacmode->OnClick = rulesClick;
    ++row;
    top = caption(u"Lsatday", u"土曜日の開館(16)：", false);
    CBsatday = MakeBox(Pkasienv, u"CBsatday", u"開館する", kBoxLeft, top + 2, 100);
    CBsatday->SetHint(u"日常的に土曜日を開館する場合は、チェックを付けます。この設定値は、「貸出条件の保存」で登録されます。");
    CBsatday->OnClick = rulesClick;
    // Ticking CBsatday only marks the rules as changed. The calendar works with m_saturdayOpen,
    // which takes over the tick when this button is clicked.
    BsatHanei = MakeButton(Pkasienv, u"BsatHanei", u"反映", kBoxLeft + 110, top, 60, 24);
    BsatHanei->SetHint(u"設定変更を、現在の返却カレンダーに反映させます。");
    BsatHanei->OnClick = [this](vcl::TObject* s) { BsatHaneiClick(s); };
    ++row;
    top = caption(u"Lsougo", u"相互貸借自動起動(17)：", true);
    pair(u"Psougo", u"RBsougoOK", u"起動する", u"RBsougoNO", u"起動しない", top, RBsougoOK, RBsougoNO);
    for (vcl::TRadioButton* b : {RBsougoOK, RBsougoNO})
        b->SetHint(u"他館資料をスキャンした時、｛相互貸借｝メニューを自動起動するかどうかを設定します。");
    ++row;
    top = caption(u"Lizitai", u"氏名異字体の利用(18)：", false);
    pair(u"Pizitai", u"RBizitaiOK", u"利用する", u"RBizitaiNO", u"利用しない", top, RBizitaiOK, RBizitaiNO);
    RBizitaiOK->SetHint(u"生徒の姓名に異字体を使用します。");
    RBizitaiNO->SetHint(u"生徒の姓名に異字体を使用しないで運用します。");
    ++row;
    top = caption(u"Lclassname", u"クラス名の利用(19)：", false);
    pair(u"Pclassname", u"RBclassnameOK", u"利用する", u"RBclassnameNO", u"利用しない", top, RBclassnameOK,
         RBclassnameNO);
    RBclassnameOK->SetHint(u"生徒の組を番号ではなくクラス名で表示します。");
    RBclassnameNO->SetHint(u"生徒の組をクラス番号で表示します。");
    // Replaces the handler that pair() has just set, so RBclassnameOKClick has to set the rules
    // mark itself. RBclassnameNO keeps the shared handler.
    RBclassnameOK->OnClick = [this](vcl::TObject* s) { RBclassnameOKClick(s); };
    ++row;

    // After nineteen rows this gives 40 + 19 * 28 + 4 = 576, still inside the panel's height of
    // 640.
    top = kRowTop + row * kRowHeight + 4;
    vcl::TLabel* star = MakeLabel(Pkasienv, u"Lnotestar", u"*", 8, top, 6);
    star->Font().SetColor(vcl::clRed);
    MakeLabel(Pkasienv, u"Lnote", u"印は　｛簡単カウンター｝　では無効です。", 18, top);
}

void TMainForm::BuildTerminal()
{
    Ptanmatu = MakePanel(this, u"Ptanmatu", kTerminalLeft, kRulesTop, kTerminalWidth, kRulesHeight);
    vcl::TLabel* title = MakeLabel(Ptanmatu, u"Ltanmatutitle", u"◆この端末の設定", 8, 8);
    title->Font().SetStyle({vcl::fsBold});
    title->SetHint(u"プライバシー保護と貸出状況ボタンの表示は、端末設定データです。");
    const auto terminalClick = [this](vcl::TObject* s) { CBtimerClick(s); };

    MakeLabel(Ptanmatu, u"Ltimer", u"処理タイマーの設定(C1)：", 8, 40);
    // Like CBopacmode, read and shown by item index, so reordering the Timer items would change
    // what a stored value selects.
    CBtimer = MakeList(Ptanmatu, u"CBtimer", sx::CounterPageItems::Timer(), 16, 60, 120);
    CBtimer->SetHint(u"＜貸出条件の保存＞をクリックすると、設定値が保存されます。");
    CBtimer->OnClick = terminalClick;

    int top = 96;
    // Walks two parallel lists: `captions` is advanced once per name without a check of its end,
    // so it has to hold at least as many entries as `names`. `top` is shared with the headings
    // outside: four boxes take it from 96 to 96 + 4 * 22 + 32 = 216, where the next heading goes.
    const auto boxes = [&](const char16_t* label, std::initializer_list<std::pair<vcl::TCheckBox**, const char16_t*>>
                                                      names,
                           std::initializer_list<const char16_t*> captions) {
        MakeLabel(Ptanmatu, label, label == nullptr ? u"" : u"", 8, top);
        auto caption = captions.begin();
        for (const auto& [box, name] : names) {
            top += 22;
            *box = MakeBox(Ptanmatu, name, *caption++, 16, top, 176);
            (*box)->OnClick = terminalClick;
        }
        top += 32;
    };
    MakeLabel(Ptanmatu, u"Lprivacy", u"プライバシー保護(C2)：", 8, top);
    boxes(u"Lprivacybox",
          {{&CBbkhyouji, u"CBbkhyouji"}, {&CBbkprint, u"CBbkprint"}, {&CBushyouji, u"CBushyouji"},
           {&CBusprint, u"CBusprint"}},
          {u"書名を表示しない", u"書名を印刷しない", u"利用者名を表示しない", u"利用者名を印刷しない"});
    MakeLabel(Ptanmatu, u"Lkasibtn", u"貸出状況の表示(C3)：", 8, top);
    boxes(u"Lkasibtnbox", {{&CBkasibtn, u"CBkasibtn"}}, {u"チェックボタンを表示する"});
    MakeLabel(Ptanmatu, u"Lscan", u"スキャン資料の状態(C4)：", 8, top);
    boxes(u"Lscanbox",
          {{&CBkintai, u"CBkintai"},
           {&CBkyouka, u"CBkyouka"},
           {&CBheika, u"CBheika"},
           {&CBzyoseki, u"CBzyoseki"},
           {&CBkaritouroku, u"CBkaritouroku"},
           {&CBmitouroku, u"CBmitouroku"}},
          {u"禁帯資料（貸出・返却）", u"教科資料（貸出・返却）", u"閉架資料（貸出・返却）", u"除籍資料（貸出・返却）",
           u"仮登録資料（返却）", u"未登録資料（返却）"});

    Bkasisave = MakeButton(Ptanmatu, u"Bkasisave", u"貸出条件の保存", 16, 560, 164, 32);
    Bkasisave->SetHint(u"現在の設定を保存して、このダイアログを閉じます。タイマーの設定も保存されます。　"
                       u"延長カレンダーが変更された場合は、別途＜貸出延長日の保存＞もクリックしてください。");
    Bkasisave->OnClick = [this](vcl::TObject* s) { BkasisaveClick(s); };
    // Has no click handler: a button of kind bkClose closes its form by itself. That still passes
    // through FormCloseQuery, which asks about saving if a mark is set.
    BBclose = MakeControl<vcl::TBitBtn>(Ptanmatu, u"BBclose", 16, 600, 164, 32);
    BBclose->SetKind(vcl::bkClose);
    // Comes after SetKind, since in the VCL the kind brings its own caption and would overwrite
    // this one.
    BBclose->SetCaption(u"閉じる");
    BBclose->SetHint(u"設定を保存しないで、このダイアログを閉じます。変更した設定は、今回の作業でのみ有効です。");
}

void TMainForm::BuildCalendar()
{
    const int x = kCalendarLeft;
    vcl::TLabel* title = MakeLabel(this, u"Lentyoutitle", u"返却日の延長カレンダー：", x, 12);
    title->Font().SetStyle({vcl::fsBold});
    vcl::TLabel* note1 =
        MakeLabel(this, u"Lentyounote1", u"平日でもカレンダーの日付が赤表示の日は、「貸出延長日」に設定されています。", x,
                  36, 256, 32);
    note1->SetWordWrap(true);
    vcl::TLabel* note2 = MakeLabel(
        this, u"Lentyounote2", u"※返却予定日が、貸出延長日の場合は、自動的に返却予定日が翌日になります。", x, 70, 256, 32);
    note2->SetWordWrap(true);

    Lcaldate2 = MakeLabel(this, u"Lcaldate2", u"", x + 80, 110, 100);
    Lcaldate2->Font().SetStyle({vcl::fsBold});
    Nbeformon = MakeButton(this, u"Nbeformon", u"前月", x, 106, 60, 26);
    Nbeformon->SetHint(u"前月を表示します。");
    Nbeformon->OnClick = [this](vcl::TObject* s) { NbeformonClick(s); };
    Bnextmon = MakeButton(this, u"Bnextmon", u"翌月", x + 196, 106, 60, 26);
    Bnextmon->SetHint(u"次月を表示します。");
    Bnextmon->OnClick = [this](vcl::TObject* s) { BnextmonClick(s); };
    Lcalyear = MakeLabel(this, u"Lcalyear", u"", x, 136, 40);
    Lcalyear->SetVisible(false);
    Lcalmonth = MakeLabel(this, u"Lcalmonth", u"", x + 40, 136, 40);
    Lcalmonth->SetVisible(false);

    // Never shown: it does the date arithmetic and lays out the month, while SGentyouCal, at the
    // same place and size, shows a copy of its cells that can be marked.
    CALentyou = MakeControl<vcl::TCCalendar>(this, u"CALentyou", x, 140, 256, 180);
    // Decides which weekday stands in column 0, for SGentyouCal too, because ShowMonth copies the
    // cells column by column.
    CALentyou->SetStartOfWeek(1);
    CALentyou->SetVisible(false);

    SGentyouCal = MakeControl<vcl::TStringGrid>(this, u"SGentyouCal", x, 140, 256, 180);
    // Seven by seven matches the loops of GridCells and PutGridCells. The cells take 7 * 35 = 245
    // of the width of 256 and 7 * 24 = 168 of the height of 180.
    SGentyouCal->SetColCount(7);
    SGentyouCal->SetRowCount(7);
    // Without fixed columns or rows the grid's indexes are those of MonthCells, and each cell can
    // be the clicked one; ToggleDayCell decides which of them count.
    SGentyouCal->SetFixedCols(0);
    SGentyouCal->SetFixedRows(0);
    SGentyouCal->SetDefaultColWidth(35);
    SGentyouCal->SetDefaultRowHeight(24);
    SGentyouCal->SetHint(u"返却期限日としない日付をクリックして赤表示しにして下さい。再度クリックすると、解除されます。");
    SGentyouCal->OnClick = [this](vcl::TObject* s) { SGentyouCalClick(s); };
    SGentyouCal->OnDrawCell = [this](vcl::TObject* s, int c, int r, const vcl::TRect& rect, vcl::TGridDrawState st) {
        SGentyouCalDrawCell(s, c, r, rect, st);
    };

    // Wider than the calendar on one line: it wraps under it, as the notes above do.
    vcl::TLabel* note3 =
        MakeLabel(this, u"Lentyounote3", u"通常日と延長日は、クリックする度に交互に変わります。", x, 326, 256, 32);
    note3->SetWordWrap(true);
    Bentyousave = MakeButton(this, u"Bentyousave", u"貸出延長日の保存", x, 362, 160, 30);
    Bentyousave->SetHint(u"返却カレンダーの変更を保存します。");
    Bentyousave->OnClick = [this](vcl::TObject* s) { BentyousaveClick(s); };

    vcl::TLabel* caution = MakeLabel(this, u"Lentyoucaution", u"注意：", x, 404);
    caution->Font().SetColor(vcl::clRed);
    vcl::TLabel* note4 = MakeLabel(
        this, u"Lentyounote4", u"すでに作成済みの延長データを変更するには、該当の年度のファイルを作成し直して下さい。", x,
        422, 256, 32);
    note4->SetWordWrap(true);
    MakeLabel(this, u"Lsaisakusei", u"作成し直し：", x, 462);
    // Starts empty; FormCreate adds the years that ListCalendarYears finds.
    CBsaisakusei = MakeList(this, u"CBsaisakusei", {}, x + 84, 458, 100);
    CBsaisakusei->SetHint(u"既に作成した年度別の返却カレンダーを、年度を指定して初期化します。");
    CBsaisakusei->OnClick = [this](vcl::TObject* s) { CBsaisakuseiClick(s); };

    Image2 = MakeControl<vcl::TImage>(this, u"Image2", x, 498, 256, 60);
    Image2->SetHint(u"Windows Touch&Gesture のスペースです。Gesture= ← →　動作＝前月・翌月に移動");
    Image2->SetGestures(true);
    Image2->OnGesture = [this](vcl::TObject* s, const vcl::TGestureEventInfo& info, bool& handled) {
        Image2Gesture(s, info, handled);
    };
    // Hidden until FormCreate finds touch switched on; the same holds for IMGgest below.
    Image2->SetVisible(false);
    IMGgest = MakeControl<vcl::TImage>(this, u"IMGgest", x, 560, 60, 60);
    IMGgest->SetHint(u"Windows Touch&Gesture のスペースです。Gesture=Check　動作＝フォームを閉じる");
    IMGgest->SetVisible(false);
}

// ---- start, activation, close ----------------------------------------------

void TMainForm::FormCreate(vcl::TObject*)
{
    // Fills the window in a fixed order: check the start, read the system settings, read both
    // pages, show them, and only then let clicks count. Both early exits leave m_placement null
    // and m_loading true.
    const sx::StartParams params = sx::ReadStartParams();
    if (!sx::CheckMenuArgument(params)) {
        // Refused: nothing registered, nothing logged.
        m_closed = true;
        // m_closed is already set, so an activation or close query that arrives while the program
        // ends returns at once, without a question and without KasienvClose.
        vcl::Application->Terminate();
        return;
    }
    // Taken before m_placement can resize the window, because FormGesture zooms relative to this
    // size.
    m_designWidth = Width();
    m_designHeight = Height();
    Lsyspath->SetCaption(plat::GetCurrentDir());
    sx::BindLockWaitMark(Lhaitawait);

    sx::users::MakeLocalFolders(sx::KasienvLocalFolders());
    sx::CommonStartUp(params, sx::KasienvStartUpOptions());
    // The unreadable case is tested first because it ends the program. Any other negative result
    // is only logged and the start goes on.
    if (const int r = sx::ReadKasienvSystemEnv(); r == sx::kSettingsUnreadable) {
        // Its file error has been shown: the rules are never written under a lock mode not known.
        sx::EndStartUnreadable(u"103", u"902", u"システム設定ファイル読込エラー", r);
        m_closed = true;
        vcl::Application->Terminate();
        return;
    } else if (r < 0) {
        sx::WriteLogLine(6, u"103", u"605", u"システム設定ファイル不在エラー", plat::IntToStr(r));
    }
    // The test for a leading "*" keeps the star from being added twice.
    if (sx::SystemEnv().localManual && !plat::StartsWith(N3->Caption(), u"*"))
        N3->SetCaption(u"*" + N3->Caption());

    // The controls as designed stand for what a file that cannot be had does not give.
    m_page = CollectPage();
    const sx::CounterPageOptions options = sx::KasienvPageOptions();
    const int rules = sx::ReadLendingRulesPage(m_page, options);
    if (rules < 0)
        sx::WriteLogLine(6, u"104", u"605", u"貸出共通設定ファイル不在エラー", plat::IntToStr(rules));
    const int desk = sx::ReadDeskTerminalPage(m_page);
    if (desk < 0)
        sx::WriteLogLine(6, u"105", u"605", u"貸出端末設定ファイル不在エラー", plat::IntToStr(desk));
    // Only a result of 0 is put on screen. After a failed read the controls keep their designed
    // values, while m_page keeps what the read left in it.
    if (rules == 0)
        ShowRules(m_page);
    if (desk == 0)
        ShowTerminal(m_page);
    // Taken from the control and not from m_page, so it also holds when the rules could not be
    // read. The first ShowMonth, at activation, passes it to LoadEditedCalendar.
    m_saturdayOpen = CBsatday->Checked();

    for (int year : sx::ListCalendarYears())
        CBsaisakusei->Items().Add(plat::IntToStr(year));

    if (sx::KasienvEnv().touch == 1) {
        Image2->SetVisible(true);
        IMGgest->SetVisible(true);
    }
    const sx::ScreenLimits screen{vcl::Screen->Width(), vcl::Screen->Height()};
    // Created late on purpose of its users: FormActivate and FormCloseQuery test the pointer and
    // skip the placement while it is null.
    m_placement = std::make_unique<sx::WindowPlacement>(sx::KasienvPlacement(Rect(), Rect(), screen));
    // Has to stay behind the steps that fill the controls. Setting a check can fire the click
    // handlers, and with the flag cleared earlier the window would count changes nobody made.
    m_loading = false;
}

void TMainForm::FormActivate(vcl::TObject*)
{
    if (m_closed)
        return;
    // Only the first activation and the one after a calendar save start
    // afresh: coming back from another program keeps what was edited.
    if (m_reloadOnActivate) {
        m_reloadOnActivate = false;
        // Three zeros keep the date CALentyou already has, so a reload after a save stays on the
        // same month. This is the only call that asks for a failed load to be logged.
        ShowMonth(0, 0, 0, true);
        Lcalyear->SetCaption(plat::IntToStr(ShownYear()));
        Lcalmonth->SetCaption(plat::IntToStr(ShownMonth()));
        m_marks = {};
    }
    if (m_placement) {
        sx::WindowRect rect = Rect();
        // The window is moved only if Activated says so; otherwise the bounds just read are
        // dropped.
        if (m_placement->Activated(rect))
            SetBounds(rect.left, rect.top, rect.width, rect.height);
    }
}

// Lets the window close in every case: neither the answer "no" nor a failed save holds it open. A
// failure is only reported.
void TMainForm::FormCloseQuery(vcl::TObject*, bool& canClose)
{
    canClose = true;
    if (m_closed)
        return;
    // Set before the question, so a further close query neither asks again nor runs KasienvClose a
    // second time.
    m_closed = true;
    if (m_marks.Any() &&
        vcl::Application->MessageBox(sx::kSaveQuestion, sx::kSaveQuestionCaption, vcl::MB_YESNO) == vcl::IDYES) {
        const sx::CounterPage page = CollectPage();
        const sx::RulesSaveResult saved = sx::SaveMarkedPages(page, m_marks);
        // Stays 0 when the calendar is not marked, so an untouched calendar counts as saved in the
        // test below.
        int calendar = 0;
        if (m_marks.calendar)
            calendar = sx::SaveReturnCalendarMonth(ShownYear(), ShownMonth(), GridCells(), m_calendar);
        if (saved.Succeeded() && calendar == 0)
            vcl::ShowMessage(sx::kSettingsUpdatedMessage);
        else
            vcl::ShowMessage(sx::kRulesNotSavedMessage +
                             plat::IntToStr(saved.Succeeded() ? calendar : saved.FailedCode()));
    }
    // Runs whatever the answer was, and after the saving. The placement is written last, and only
    // if its restore flag is set.
    sx::KasienvClose();
    if (m_placement && m_placement->RestoreFlag())
        m_placement->Save(Rect(), 1);
}

void TMainForm::FormGesture(vcl::TObject*, const vcl::TGestureEventInfo& info, bool& handled)
{
    // Assumed handled first; the default branch takes that back, so gestures not listed here are
    // left to others.
    handled = true;
    switch (info.GestureID) {
    case vcl::sgiCheck:
    case vcl::sgiChevronDown: Close(); break;
    case vcl::sgiSemiCircleRight: ZoomForm(*this, true, m_designWidth, m_designHeight); break;
    case vcl::sgiSemiCircleLeft: ZoomForm(*this, false, m_designWidth, m_designHeight); break;
    default: handled = false; break;
    }
}

sx::WindowRect TMainForm::Rect() const
{
    return {Left(), Top(), Width(), Height()};
}

// ---- the lending rules and the desk settings --------------------------------

void TMainForm::ShowRules(const sx::CounterPage& p)
{
    // The counterpart of CollectPage: a new rule needs a line in both, or it is shown but not
    // saved, or saved but not shown.
    ShowBoxText(CBseitokasimax1, p.seitokasimax1);
    ShowBoxText(CBseitokasimax2, p.seitokasimax2);
    ShowBoxText(CBsyokukasimax, p.syokukasimax);
    ShowBoxText(CBgaibukasimax, p.gaibukasimax);
    ShowBoxText(CBseitokikan, p.seitokikan);
    ShowBoxText(CBsyokukikan, p.syokukikan);
    ShowBoxText(CBgaibukikan, p.gaibukikan);
    ShowBoxText(CByoyakukikan, p.yoyakukikan);
    ShowBoxText(CBnatu_st, p.natuSt);
    ShowBoxText(CBnatu_ed, p.natuEd);
    ShowBoxText(CBhuyu_st, p.huyuSt);
    ShowBoxText(CBhuyu_ed, p.huyuEd);
    ShowBoxText(CBharu_st, p.haruSt);
    ShowBoxText(CBharu_ed, p.haruEd);
    ShowBoxText(CBzassikikan, p.zassikikan);
    ShowPair(RBzassinewOK, RBzassinewNO, p.zassinewOK);
    ShowPair(RBmitourokuOK, RBmitourokuNO, p.mitourokuOK);
    CBopacmode->SetItemIndex(p.opacmode);
    CBsatday->SetChecked(p.satday);
    ShowPair(RBsougoOK, RBsougoNO, p.sougoOK);
    ShowPair(RBizitaiOK, RBizitaiNO, p.izitaiOK);
    ShowPair(RBclassnameOK, RBclassnameNO, p.classnameOK);
}

void TMainForm::ShowTerminal(const sx::CounterPage& p)
{
    CBtimer->SetItemIndex(p.timer);
    // The order has to be the one CollectPage uses for p.privacy: index 2 is CBushyouji in both
    // places. The same goes for `checks` below, where index 3 is CBzyoseki.
    vcl::TCheckBox* privacy[] = {CBbkhyouji, CBbkprint, CBushyouji, CBusprint};
    for (std::size_t i = 0; i < 4; ++i)
        privacy[i]->SetChecked(p.privacy[i]);
    CBkasibtn->SetChecked(p.kozinkasi);
    vcl::TCheckBox* checks[] = {CBkintai, CBkyouka, CBheika, CBzyoseki, CBkaritouroku, CBmitouroku};
    for (std::size_t i = 0; i < 6; ++i)
        checks[i]->SetChecked(p.checks[i]);
    // Both pages are read before either is shown, so after ShowRules this only repeats the same
    // value. It matters when the rules could not be read and ShowRules was skipped.
    if (!p.deskKey5Line.empty())
        ShowPair(RBsougoOK, RBsougoNO, p.sougoOK);
}

sx::CounterPage TMainForm::CollectPage() const
{
    // Starts from the page read at start and not from an empty one, so that fields without a
    // control, such as deskKey5Line, reach the saving code.
    sx::CounterPage p = m_page;
    p.seitokasimax1 = CBseitokasimax1->Text();
    p.seitokasimax2 = CBseitokasimax2->Text();
    p.syokukasimax = CBsyokukasimax->Text();
    p.gaibukasimax = CBgaibukasimax->Text();
    p.seitokikan = CBseitokikan->Text();
    p.syokukikan = CBsyokukikan->Text();
    p.gaibukikan = CBgaibukikan->Text();
    p.yoyakukikan = CByoyakukikan->Text();
    p.natuSt = CBnatu_st->Text();
    p.natuEd = CBnatu_ed->Text();
    p.huyuSt = CBhuyu_st->Text();
    p.huyuEd = CBhuyu_ed->Text();
    p.haruSt = CBharu_st->Text();
    p.haruEd = CBharu_ed->Text();
    p.zassikikan = CBzassikikan->Text();
    // Only the OK button of a pair is read; a pair with neither button checked therefore counts as
    // false.
    p.zassinewOK = RBzassinewOK->Checked();
    p.mitourokuOK = RBmitourokuOK->Checked();
    p.opacmode = CBopacmode->ItemIndex();
    p.satday = CBsatday->Checked();
    p.sougoOK = RBsougoOK->Checked();
    p.izitaiOK = RBizitaiOK->Checked();
    p.classnameOK = RBclassnameOK->Checked();
    p.timer = CBtimer->ItemIndex();
    p.privacy = {CBbkhyouji->Checked(), CBbkprint->Checked(), CBushyouji->Checked(), CBusprint->Checked()};
    p.kozinkasi = CBkasibtn->Checked();
    p.checks = {CBkintai->Checked(),  CBkyouka->Checked(),      CBheika->Checked(),
                CBzyoseki->Checked(), CBkaritouroku->Checked(), CBmitouroku->Checked()};
    return p;
}

void TMainForm::CBseitokasimax1Click(vcl::TObject*)
{
    if (!m_loading)
        m_marks.rules = true;
}

void TMainForm::RBclassnameOKClick(vcl::TObject*)
{
    // The start's own check of the button is neither shown nor counted.
    if (m_loading)
        return;
    m_marks.rules = true;
    // The handler may run without the button ending up checked; the notice belongs to switching
    // the class names on.
    if (RBclassnameOK->Checked())
        vcl::ShowMessage(sx::kClassNameNotice);
}

void TMainForm::CBtimerClick(vcl::TObject*)
{
    if (!m_loading)
        m_marks.terminal = true;
}

void TMainForm::BkasisaveClick(vcl::TObject*)
{
    // Copied before the save, so the log entry below can tell what was meant to be saved, whatever
    // the call does with m_marks.
    const bool rulesRun = m_marks.rules, terminalRun = m_marks.terminal;
    const sx::RulesSaveResult saved = sx::SaveMarkedPages(CollectPage(), m_marks);
    if (saved.Succeeded()) {
        vcl::ShowMessage(sx::kRulesSavedMessage);
        sx::WriteLogLine(0, u"107", u"029", u"貸出条件保存：成功", u"");
        // Goes through FormCloseQuery. SaveMarkedPages gets no calendar cells, so a calendar mark
        // still set leads to the save question there.
        Close();
        return;
    }
    vcl::ShowMessage(sx::kRulesNotSavedMessage + plat::IntToStr(saved.FailedCode()));
    // The form is rules/terminal, with an empty part for what was not marked: a rules code of -1
    // alone gives "-1/".
    const UnicodeString detail = (rulesRun ? plat::IntToStr(saved.rules) : UnicodeString()) + u"/" +
                                 (terminalRun ? plat::IntToStr(saved.terminal) : UnicodeString());
    sx::WriteLogLine(6, u"109", u"632", u"貸出条件保存：失敗", detail);
}

// ---- the return calendar ----------------------------------------------------

int TMainForm::ShownYear() const
{
    return CALentyou->Year();
}

int TMainForm::ShownMonth() const
{
    return CALentyou->Month();
}

sx::MonthCells TMainForm::GridCells() const
{
    sx::MonthCells cells;
    // MonthCells is indexed by row and then column, but the grid's Cells takes the column first.
    // PutGridCells swaps them the same way.
    for (std::size_t row = 0; row < 7; ++row)
        for (std::size_t col = 0; col < 7; ++col)
            cells[row][col] = SGentyouCal->Cells(static_cast<int>(col), static_cast<int>(row));
    return cells;
}

void TMainForm::PutGridCells(const sx::MonthCells& cells)
{
    for (std::size_t row = 0; row < 7; ++row)
        for (std::size_t col = 0; col < 7; ++col)
            SGentyouCal->SetCells(static_cast<int>(col), static_cast<int>(row), cells[row][col]);
    SGentyouCal->Invalidate();
}

void TMainForm::ShowMonth(int year, int month, int day, bool logLoad)
{
    // The parts are set in one call. Changed one after the other, they could pass through a date
    // that does not exist, such as 31 April.
    if (year > 0 || month > 0 || day > 0)
        CALentyou->SetDate(year > 0 ? year : CALentyou->Year(), month > 0 ? month : CALentyou->Month(),
                           day > 0 ? day : CALentyou->Day());
    sx::MonthCells cells;
    for (std::size_t row = 0; row < 7; ++row)
        for (std::size_t col = 0; col < 7; ++col)
            cells[row][col] = CALentyou->CellText(static_cast<int>(col), static_cast<int>(row));
    // MarkClosedDays: the year is read again, so unsaved toggles of the month left are dropped.
    sx::LoadEditedCalendar(ShownYear(), m_saturdayOpen, m_calendar, logLoad);
    Lcaldate2->SetCaption(sx::CalendarCaption(ShownYear(), ShownMonth()));
    // Needs the record loaded above and the plain day texts from CALentyou; only the marked cells
    // then go to the grid. Marking before loading would use the days of the year shown before.
    sx::MarkClosedDays(m_calendar.record, ShownMonth(), cells);
    PutGridCells(cells);
}

// Made for steps of one month: January with -1 gives month 0 and becomes December of the year
// before, December with 1 gives 13 and becomes January of the next. A larger step would land on
// the wrong month.
void TMainForm::MoveMonth(int step)
{
    int year = ShownYear(), month = ShownMonth() + step;
    if (month < 1) {
        month = 12;
        --year;
    } else if (month > 12) {
        month = 1;
        ++year;
    }
    // Day 1 exists in each month; keeping the 31st while going from March to April would ask for a
    // date that does not exist.
    ShowMonth(year, month, 1);
}

// Toggles a copy of the cells and puts it back only if ToggleDayCell accepts the cell, so a
// refused click changes nothing and sets no mark. The toggle lives in the grid's texts; m_calendar
// is not touched here.
void TMainForm::SGentyouCalClick(vcl::TObject*)
{
    sx::MonthCells cells = GridCells();
    if (!sx::ToggleDayCell(cells, SGentyouCal->Col(), SGentyouCal->Row()))
        return;
    PutGridCells(cells);
    m_marks.calendar = true;
}

void TMainForm::SGentyouCalDrawCell(vcl::TObject*, int col, int row, const vcl::TRect& rect, vcl::TGridDrawState)
{
    DrawCalendarCell(*SGentyouCal, col, row, rect);
}

void TMainForm::NbeformonClick(vcl::TObject*)
{
    MoveMonth(-1);
}

void TMainForm::BnextmonClick(vcl::TObject*)
{
    MoveMonth(1);
}

void TMainForm::Image2Gesture(vcl::TObject*, const vcl::TGestureEventInfo& info, bool& handled)
{
    // Only swipes to the left or right belong to this strip; anything else is reported as not
    // handled.
    if (info.GestureID != vcl::sgiLeft && info.GestureID != vcl::sgiRight) {
        handled = false;
        return;
    }
    handled = true;
    MoveMonth(info.GestureID == vcl::sgiLeft ? -1 : 1);
    Lcalyear->SetCaption(plat::IntToStr(ShownYear()));
    Lcalmonth->SetCaption(plat::IntToStr(ShownMonth()));
}

void TMainForm::BentyousaveClick(vcl::TObject*)
{
    const int result = sx::SaveReturnCalendarMonth(ShownYear(), ShownMonth(), GridCells(), m_calendar);
    // Only success clears the mark, so after a failed save the close prompt still offers the
    // calendar. The other two marks are left as they are at this point.
    if (result == 0) {
        m_marks.calendar = false;
        m_reloadOnActivate = true;
    }
    sx::ReportCalendarSave(result, ShownYear(), ShownMonth());
}

void TMainForm::CBsaisakuseiClick(vcl::TObject*)
{
    const int year = plat::LeadingInt(CBsaisakusei->Text());
    // Ends quietly when the text gives no year, before the question is asked.
    if (year <= 0)
        return;
    // Anything but a clear "yes" leaves the year's calendar as it is.
    if (vcl::Application->MessageBox(sx::RecreateQuestion(year), u"再作成の確認", vcl::MB_YESNO) != vcl::IDYES)
        return;
    sx::RecreateCalendarYear(year, ShownYear(), m_saturdayOpen, m_calendar);
}

// Brings the ticked Saturday setting into the loaded year. The record has to change first, since
// RebuildDayCells makes the cells from it; the other way round the grid would show the old state.
void TMainForm::BsatHaneiClick(vcl::TObject*)
{
    m_saturdayOpen = CBsatday->Checked();
    sx::ApplySaturdayOpening(m_calendar.record, ShownMonth(), m_saturdayOpen);
    sx::MonthCells cells = GridCells();
    sx::RebuildDayCells(m_calendar.record, ShownMonth(), cells);
    PutGridCells(cells);
}

// ---- menu -------------------------------------------------------------------

void TMainForm::N1Click(vcl::TObject*)
{
    Close();
}

void TMainForm::N3Click(vcl::TObject*)
{
    sx::OpenManual(sx::ManualNames{u"sx41kasienv.pdf", u"ShelvixV41・貸出環境設定.pdf"}, sx::SystemEnv());
}

void TMainForm::N4Click(vcl::TObject*)
{
    // The window closes only if the call returns true. It does so through FormCloseQuery, so
    // marked changes are still asked about.
    if (sx::DownloadNewestBuild(sx::UpdateLog{u"114", u"215"}))
        Close();
}

void TMainForm::N5Click(vcl::TObject*)
{
    sx::ShowVersionBox();
}
