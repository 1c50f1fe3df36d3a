/*
 * Builds the counter's main window in code and connects it to m_desk, which carries the lending
 * and return flow. Most handlers work in three steps: TakeFields copies the fields and ticks into
 * m_desk.view, one m_desk call acts on them, and ShowFlow writes the view back to the controls.
 * The constructor builds the controls and runs the registered extensions, FormCreate runs the
 * start-up, the first FormActivate loads dates and counts, and FormCloseQuery ends the desk once.
 * A 200 ms timer drives the countdown and pauses while a message box counted in m_boxesOpen is
 * open.
 */
#include "MainForm.h"

#include <algorithm>

#include "common/BuildCheck.h"
#include "common/DailyLog.h"
#include "common/DeskTerminalSettings.h"
#include "common/LendingRules.h"
#include "common/ProgramStart.h"
#include "common/SchoolSettings.h"
#include "common/SystemSettings.h"
#include "common/TodayDates.h"
#include "common/UiHooks.h"
#include "common/forms/MainFormMenus.h"
#include "common/forms/PageBuild.h"
#include "common/forms/UiBridge.h"
#include "catalogue/CollectionDefaults.h"
#include "desk/CounterStartUp.h"
#include "desk/DeskNewUser.h"
#include "lending/ClassDisplayMode.h"
#include "lending/LendingRecount.h"
#include "desk/NameSearch.h"
#include "lending/ReturnCalendar.h"
#include "platform/Process.h"
#include "vcl/Vcl.h"

// Set by the constructor; the destructor clears it only if it still points to the form being
// destroyed.
TMainForm* MainForm = nullptr;

using namespace sx::lending;

namespace {

using sx::desk::CounterFocus;

struct Extension {
    int order;
    CounterFormExtension build;
};

// The list is created on first use, so a registration made while static objects are being
// initialized finds it ready, whatever order the source files come in.
std::vector<Extension>& Extensions()
{
    static std::vector<Extension> list;
    return list;
}

using sx::forms::MakeButton;
using sx::forms::MakeMenuItem;
using sx::forms::ShowCaption;
using sx::forms::ShowEnabled;
using sx::forms::ShowVisible;

template <class T>
T* Make(vcl::TWinControl* parent, const char16_t* name, int left, int top, int width, int height)
{
    return sx::forms::MakeControl<T>(parent, name, left, top, width, height);
}

// The window's labels are fixed boxes in the font size of their place.
vcl::TLabel* MakeLabel(vcl::TWinControl* parent, const char16_t* name, UnicodeStringView caption, int left, int top,
                       int width, int height, int fontHeight = -14)
{
    vcl::TLabel* label = sx::forms::MakeLabel(parent, name, caption, left, top, width, height);
    // A negative height measures the characters themselves, as Windows fonts do, so -24 is larger
    // than -14.
    label->Font().SetHeight(fontHeight);
    return label;
}

// Serves as a named holder for a text that is not shown; ShowStartSettings fills these labels.
vcl::TLabel* MakeHidden(vcl::TWinControl* parent, const char16_t* name)
{
    auto* label = Make<vcl::TLabel>(parent, name, 0, 0, 10, 10);
    label->SetVisible(false);
    return label;
}

vcl::TEdit* MakeScanField(vcl::TWinControl* parent, const char16_t* name, int left, int top)
{
    auto* edit = Make<vcl::TEdit>(parent, name, left, top, 200, 30);
    edit->Font().SetHeight(-20);
    return edit;
}

// Starts hidden; whoever needs the panel shows it.
vcl::TPanel* MakeFloatingPanel(vcl::TWinControl* parent, const char16_t* name, int left, int top, int width, int height)
{
    vcl::TPanel* panel = sx::forms::MakePanel(parent, name, left, top, width, height);
    panel->SetVisible(false);
    return panel;
}

void ShowLines(vcl::TCheckListBox* list, const std::vector<sx::desk::ProcessedLine>& lines)
{
    // The flow only appends lines to a list or empties it, so a list whose
    // first and last shown lines still stand needs only the new ones.
    const int shown = list->Count();
    // The first test keeps the index inside lines when the flow now holds fewer lines than the
    // list shows.
    const auto stands = [&](int i) {
        return i < static_cast<int>(lines.size()) && list->Items()[i] == lines[static_cast<std::size_t>(i)].text;
    };
    // With 3 lines shown and 5 in the flow, a match of the first and third leaves same at 3 and
    // only two are added. With 3 shown and 2 in the flow, the third cannot match, so the list is
    // emptied and both are added again.
    int same = shown;
    if (shown > 0 && !(stands(0) && stands(shown - 1))) {
        list->Items().Clear();
        same = 0;
    }
    for (std::size_t i = static_cast<std::size_t>(same); i < lines.size(); ++i)
        list->Items().Add(lines[i].text);
    // The list and lines have the same length by now, so the index is valid for both. Only ticks
    // that differ are written.
    for (int i = 0; i < list->Count(); ++i)
        if (list->Checked(i) != lines[static_cast<std::size_t>(i)].ticked)
            list->SetChecked(i, lines[static_cast<std::size_t>(i)].ticked);
}

void TakeTicks(const vcl::TCheckListBox* list, std::vector<sx::desk::ProcessedLine>& lines)
{
    // Stops at the shorter of the two, so lines the flow has added but the list does not show yet
    // keep their own ticks.
    for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < list->Count(); ++i)
        lines[i].ticked = list->Checked(static_cast<int>(i));
}

} // namespace

// Takes effect only if called before the form is constructed, because the constructor goes through
// the list once. The constant true lets the call initialize a variable at namespace scope.
bool RegisterCounterFormExtension(int order, CounterFormExtension extension)
{
    auto& list = Extensions();
    list.push_back({order, std::move(extension)});
    // Stable, so extensions with equal order run in the sequence in which they were registered.
    std::stable_sort(list.begin(), list.end(),
                     [](const Extension& a, const Extension& b) { return a.order < b.order; });
    return true;
}

TMainForm::TMainForm(vcl::TComponent* owner) : vcl::TForm(owner, u"MainForm")
{
    MainForm = this;
    SetCaption(kCounterCaption);
    SetPosition(vcl::poScreenCenter);
    SetClientSize(820, 600);
    // The form sees key presses before the focused control does.
    SetKeyPreview(true);
    BuildMenu();
    BuildHeader();
    BuildPages();
    BuildFoot();
    BuildHidden();
    BuildPanels();
    // Needs the controls of all the builders above, since it binds handlers to them without
    // checking for null.
    BindHandlers();
    // FormCreate replaces this object after it has measured the screen.
    m_placement =
        std::make_unique<sx::WindowPlacement>(u"sxz_counter_1", sx::WindowRect{Left(), Top(), Width(), Height()},
                                              m_screen, sx::PlacementVariant::MainWindow(), sx::DeskPlacementFiles());
    // The registration panel's shop list is read at its fixed place in the start-up.
    startUpSteps.readShopList = [] { return sx::ReadShopList(); };
    // These steps are only stored here; FormCreate hands them to CounterStartUp, which leaves the
    // extensions below a chance to change them.
    startUpSteps.loadAffiliations = [] { return sx::desk::LoadDeskAffiliations(); };
    startUpSteps.loadNameVariants = [] { return sx::desk::LoadNameVariants(); };
    // Extensions run after the controls, handlers and start-up steps are in place, so they can
    // rely on them or replace them.
    for (const Extension& extension : Extensions())
        extension.build(*this);
    // The program-wide message box function is wrapped, and the one below it is kept for the call
    // through and for the destructor. When none is set, nothing is wrapped and no box is counted.
    m_boxesBelow = sx::Ui().messageBox;
    if (m_boxesBelow)
        sx::Ui().messageBox = [this](UnicodeStringView text, UnicodeStringView caption, int flags) {
            // The close after a termination signal: the PC may be shutting
            // down and no one answers a notice, so the day log keeps it.
            if (m_unattendedClose && (flags & plat::MB_TYPEMASK) == plat::MB_OK) {
                UnicodeString line(text);
                // Line breaks become spaces, so the notice stays on one line of the log.
                for (char16_t& ch : line)
                    if (ch == u'\n')
                        ch = u' ';
                sx::WriteLogLine(9, u"157", u"905", u"終了時の知らせ", line);
                return static_cast<int>(plat::IDOK);
            }
            // Counts the box as open for exactly the length of the call, even if it ends in an
            // exception. A count is used and not a flag, because one box can open while another
            // still stands; TcheckerTimer tests it.
            struct Open {
                int& count;
                explicit Open(int& c) : count(c) { ++count; }
                ~Open() { --count; }
            } open(m_boxesOpen);
            return m_boxesBelow(text, caption, flags);
        };
}

TMainForm::~TMainForm()
{
    // The wrapper captures this form, so the earlier function has to be back before the form is
    // gone.
    if (m_boxesBelow)
        sx::Ui().messageBox = m_boxesBelow;
    // The mark is one of the controls destroyed next, so the lock code must let go of it first.
    sx::BindLockWaitMark(nullptr);
    // The controls go while this class's members still exist, because their handlers reach those
    // members; the base destructor would come too late for that.
    DestroyComponents();
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::BuildMenu()
{
    MainMenu1 = new vcl::TMainMenu(this, u"MainMenu1");
    N1 = MakeMenuItem(MainMenu1, u"N1", u"メニュー");
    N13 = MakeMenuItem(N1, u"N13", u"カウンターの環境設定");
    N13->SetHint(u"貸出条件など、貸出に関する環境設定を行います。");
    N15 = MakeMenuItem(N1, u"N15", u"個別館書誌");
    N8 = MakeMenuItem(N1, u"N8", u"バーコードの桁数");
    MakeMenuItem(N1, u"Nsep1", u"-");
    // The class display mode is taken at once; N40 stores it.
    classDisplay = sx::forms::MakeClassDisplayMenu(
        N1, {u"N35", {u"N36", u"N37", u"N38"}, u"N39", u"N40"},
        {{u"そのまま表示（組番号＋クラス名）", u"クラス名のみを表示", u"組番号のみを表示"}, u"設定を保存"},
        [](int mode) { sx::lending::ClassDisplayModeEnv() = mode; }, [] { sx::lending::SaveClassDisplayMode(); });
    N35 = classDisplay.group;
    N36 = classDisplay.modes[0];
    N37 = classDisplay.modes[1];
    N38 = classDisplay.modes[2];
    N39 = classDisplay.separator;
    N40 = classDisplay.save;
    MakeMenuItem(N1, u"Nsep2", u"-");
    N23 = MakeMenuItem(N1, u"N23", u"貸出返却処理の履歴");
    N22 = MakeMenuItem(N1, u"N22", u"貸出予約状況の検査");
    N22->SetHint(u"貸出データをチェックして、現在の貸出数、予約数を正しい値に調整します。");
    MakeMenuItem(N1, u"Nsep3", u"-");
    N33 = MakeMenuItem(N1, u"N33", u"･書誌検索");
    N17 = MakeMenuItem(N1, u"N17", u"・簡単貸出状況");
    N18 = MakeMenuItem(N1, u"N18", u"・簡単利用者管理");
    N20 = MakeMenuItem(N1, u"N20", u"・バーコード印刷");
    MakeMenuItem(N1, u"Nsep4", u"-");
    N3 = MakeMenuItem(N1, u"N3", u"このメニューを終了する");

    N10 = MakeMenuItem(MainMenu1, u"N10", u"貸出&･f1", vcl::VK_F1);
    N11 = MakeMenuItem(MainMenu1, u"N11", u"返却&･f2", vcl::VK_F2);
    N12 = MakeMenuItem(MainMenu1, u"N12", u"予約&･f3", vcl::VK_F3);
    // The reservation items stay hidden, in line with the reservation tab in BuildPages.
    N12->SetVisible(false);
    f41 = MakeMenuItem(MainMenu1, u"f41", u"予約確認&・f4", vcl::VK_F4);
    f41->SetVisible(false);
    N14 = MakeMenuItem(MainMenu1, u"N14", u"処理確定&･f5", vcl::VK_F5);
    // ShowFlow shows the item whenever the flow has something to confirm.
    N14->SetVisible(false);
    N31 = MakeMenuItem(MainMenu1, u"N31", u"利用者検索&･f6", vcl::VK_F6);

    N2 = MakeMenuItem(MainMenu1, u"N2", u"ヘルプ");
    N5 = MakeMenuItem(N2, u"N5", u"このメニューのマニュアルを参照");
    N21 = MakeMenuItem(N2, u"N21", u"このメニューの最新版をダウンロード");
    N24 = MakeMenuItem(N2, u"N24", u"このメニューの印刷マクロをダウンロード");
    const sx::forms::WindowAtStartItems windowAtStart = sx::forms::MakeWindowAtStartMenu(
        N2, {u"N25", u"N26", u"N27"}, {}, {});
    N25 = windowAtStart.group;
    N26 = windowAtStart.original;
    N27 = windowAtStart.save;
    N26->SetHint(u"ウィンドウサイズを規定値に戻します。");
    MakeMenuItem(N2, u"Nsep5", u"-");
    detanobakkuappu1 = MakeMenuItem(N2, u"detanobakkuappu1", u"Shelvixデータのバックアップ");
    detanobakkuappu1->SetHint(u"保存場所を指定して、Shelvixデータのイメージバックアップを行います。");
    MakeMenuItem(N2, u"Nsep6", u"-");
    N7 = MakeMenuItem(N2, u"N7", u"バージョン情報");

    N16 = MakeMenuItem(MainMenu1, u"N16", u"処理終了&･f8", vcl::VK_F8);
}

void TMainForm::BuildHeader()
{
    MakeLabel(this, u"Ltodaycap", u"今日：", 16, 8, 60, 24, -16);
    // The date labels stay empty until ShowStartSettings fills today's and ShowFlow the return
    // date.
    Ltmonth = MakeLabel(this, u"Ltmonth", u"", 76, 4, 36, 30, -24);
    Ltmonth->SetAlignment(vcl::taRightJustify);
    MakeLabel(this, u"Ltmonthcap", u"月", 114, 8, 24, 24, -16);
    Ltday = MakeLabel(this, u"Ltday", u"", 136, 4, 36, 30, -24);
    Ltday->SetAlignment(vcl::taRightJustify);
    MakeLabel(this, u"Ltdaycap", u"日", 174, 8, 24, 24, -16);
    Ltweek = MakeLabel(this, u"Ltweek", u"", 198, 8, 40, 24, -16);

    MakeLabel(this, u"Lhencap", u"返却日：", 256, 8, 76, 24, -16);
    Lhyear = MakeLabel(this, u"Lhyear", u"", 330, 8, 50, 24, -16);
    Lhmonth = MakeLabel(this, u"Lhmonth", u"", 380, 4, 36, 30, -24);
    Lhmonth->SetAlignment(vcl::taRightJustify);
    Lhmonth->Font().SetColor(vcl::clBlue);
    MakeLabel(this, u"Lhmonthcap", u"月", 418, 8, 24, 24, -16);
    Lhday = MakeLabel(this, u"Lhday", u"", 440, 4, 36, 30, -24);
    Lhday->SetAlignment(vcl::taRightJustify);
    Lhday->Font().SetColor(vcl::clBlue);
    MakeLabel(this, u"Lhdaycap", u"日", 478, 8, 24, 24, -16);
    Lhweek = MakeLabel(this, u"Lhweek", u"", 502, 8, 40, 24, -16);

    Ltimer = MakeLabel(this, u"Ltimer", u"―", 560, 8, 60, 24, -16);
    Ltimer->SetHint(u"プライバシー保護タイマーのアニメーションが有効　（カウントダウンが０になると、自動的に処理が確定"
                    u"されます。）");
    Lhaita = MakeLabel(this, u"Lhaita", u"", 700, 530, 76, 20, -12);
    Lhaita->SetHint(u"排他処理の状態を表示します。");
    Lhaitawait = MakeLabel(this, u"Lhaitawait", u"＊", 780, 528, 20, 20, -16);
    Lhaitawait->Font().SetColor(vcl::clRed);
    // BindHandlers passes this mark to the lock code through BindLockWaitMark.
    Lhaitawait->SetVisible(false);
    Lidhttp = MakeLabel(this, u"Lidhttp", u"◇", 640, 8, 20, 20, -12);
    LopacOK = MakeLabel(this, u"LopacOK", u"", 400, 530, 150, 20, -12);
    LmitourokuOK = MakeLabel(this, u"LmitourokuOK", u"", 560, 530, 130, 20, -12);
    Ltokubetu = MakeLabel(this, u"Ltokubetu", u"", 16, 40, 300, 20, -12);
    // LendingRulesReread shows it while there is a text for a special period.
    Ltokubetu->SetVisible(false);

    MakeLabel(this, u"Lckasicap", u"貸出中：", 16, 64, 64, 20);
    Lckasinum = MakeLabel(this, u"Lckasinum", u"0", 80, 64, 60, 20);
    MakeLabel(this, u"Ltkasicap", u"本日貸出：", 146, 64, 80, 20);
    Ltkasinum = MakeLabel(this, u"Ltkasinum", u"0", 226, 64, 60, 20);
    MakeLabel(this, u"Lcyoyakucap", u"予約数：", 292, 64, 64, 20);
    Lcyoyakunum = MakeLabel(this, u"Lcyoyakunum", u"0", 356, 64, 50, 20);
    MakeLabel(this, u"Lcyoyakunincap", u"予約者：", 410, 64, 64, 20);
    Lcyoyakunin = MakeLabel(this, u"Lcyoyakunin", u"0", 474, 64, 50, 20);
    Lchkasinum =
        MakeLabel(this, u"Lchkasinum", u"数値に問題がある場合はここをクリックして下さい", 400, 552, 400, 18, -11);
    Lchkasinum->Font().SetColor(vcl::clBlue);
    Lchkasinum->SetHint(u"貸出データをチェックして、現在の貸出数、予約数を正しい値に調整します。");
}

void TMainForm::BuildPages()
{
    PCcounter = Make<vcl::TPageControl>(this, u"PCcounter", 8, 90, 804, 410);
    // The order of creation fixes the tab index, and ShowPageOnly and PCcounterChange convert
    // between index and page number by one: the lending tab has index 0 and is page 1. A tab
    // inserted before another would shift the pages after it.
    TSkasi = new vcl::TTabSheet(PCcounter, u"TSkasi");
    TSkasi->SetCaption(u"貸出");
    TShen = new vcl::TTabSheet(PCcounter, u"TShen");
    TShen->SetCaption(u"返却");
    TSyoyaku = new vcl::TTabSheet(PCcounter, u"TSyoyaku");
    TSyoyaku->SetCaption(u"予約");
    TSyoyaku->SetTabVisible(false);

    Lkasiusercap = MakeLabel(TSkasi, u"Lkasiusercap", u"利用者：", 12, 16, 70, 24, -16);
    Ekasiuserbar = MakeScanField(TSkasi, u"Ekasiuserbar", 84, 12);
    Lkasiuserinfo = MakeLabel(TSkasi, u"Lkasiuserinfo", u"", 296, 16, 360, 24, -16);
    Luszancap = MakeLabel(TSkasi, u"Luszancap", u"貸出中：", 664, 16, 64, 24, -14);
    Luszan = MakeLabel(TSkasi, u"Luszan", u"", 730, 14, 50, 26, -18);
    Lkasisiryoucap = MakeLabel(TSkasi, u"Lkasisiryoucap", u"資料：", 12, 58, 70, 24, -16);
    Ekasisiryoubar = MakeScanField(TSkasi, u"Ekasisiryoubar", 84, 54);
    Lkasisiryouinfo = MakeLabel(TSkasi, u"Lkasisiryouinfo", u"", 296, 58, 480, 24, -16);
    Pkasiover = Make<vcl::TPanel>(TSkasi, u"Pkasiover", 296, 90, 220, 34);
    Pkasiover->SetCaption(u"貸出限度です！");
    Pkasiover->SetColor(vcl::clRed);
    Pkasiover->Font().SetColor(vcl::clWhite);
    Pkasiover->Font().SetHeight(-18);
    Pkasiover->SetVisible(false);
    Bkasisyori = MakeButton(TSkasi, u"Bkasisyori", u"処理確定", 530, 90, 110, 34);
    // Visibility here, like the enabled state of the return button, is only a starting value;
    // ShowFlow sets both from the view.
    Bkasisyori->SetVisible(false);
    CLBkasisiryou = Make<vcl::TCheckListBox>(TSkasi, u"CLBkasisiryou", 12, 132, 772, 190);
    Bremovekasisiryou = MakeButton(TSkasi, u"Bremovekasisiryou", u"チェック資料の貸出を取り消す", 12, 330, 240, 30);
    Bkasiallcheck = MakeButton(TSkasi, u"Bkasiallcheck", u"全て選択", 260, 330, 100, 30);
    Lnoyoyaku =
        MakeLabel(TSkasi, u"Lnoyoyaku", u"｛簡単カウンター｝では、予約処理はできません。", 420, 336, 360, 20, -12);

    Lhensiryoucap = MakeLabel(TShen, u"Lhensiryoucap", u"資料：", 12, 16, 70, 24, -16);
    Ehensiryoubar = MakeScanField(TShen, u"Ehensiryoubar", 84, 12);
    Bhensyori = MakeButton(TShen, u"Bhensyori", u"処理確定", 296, 12, 110, 32);
    Bhensyori->SetEnabled(false);
    Lhenuserinfo = MakeLabel(TShen, u"Lhenuserinfo", u"", 12, 58, 772, 24, -16);
    CLBhensiryou = Make<vcl::TCheckListBox>(TShen, u"CLBhensiryou", 12, 92, 772, 230);
    Bremovehensiryou = MakeButton(TShen, u"Bremovehensiryou", u"チェック資料の返却を取り消す", 12, 330, 240, 30);
    Bhenallcheck = MakeButton(TShen, u"Bhenallcheck", u"全て選択", 260, 330, 100, 30);

    MakeLabel(TSyoyaku, u"Lyoyakuusercap", u"利用者：", 12, 16, 70, 24, -16);
    Eyoyakuuserbar = MakeScanField(TSyoyaku, u"Eyoyakuuserbar", 84, 12);
    MakeLabel(TSyoyaku, u"Lyoyakusiryoucap", u"資料：", 12, 58, 70, 24, -16);
    Eyoyakusiryoubar = MakeScanField(TSyoyaku, u"Eyoyakusiryoubar", 84, 54);

    // Tab goes from the user field to the book field, the order in which a loan is entered.
    Ekasiuserbar->SetTabOrder(0);
    Ekasisiryoubar->SetTabOrder(1);
}

void TMainForm::BuildFoot()
{
    MakeLabel(this, u"Lschoolcap", u"館番号：", 16, 508, 64, 20, -12);
    Lschoolnum = MakeLabel(this, u"Lschoolnum", u"000", 80, 508, 40, 20, -12);
    Lschoolname = MakeLabel(this, u"Lschoolname", u"", 124, 508, 260, 20, -12);
    LbkbarMode = MakeLabel(this, u"LbkbarMode", u"", 390, 508, 200, 20, -12);
    LusbarMode = MakeLabel(this, u"LusbarMode", u"", 596, 508, 216, 20, -12);
    SBhelp = new vcl::TStatusBar(this, u"SBhelp");
    SBhelp->SetSimplePanel(true);
    SBhelp->SetAutoHint(true);
    // Between hints the bar keeps what became of a return that waited.
    SBhelp->OnHint = [this](vcl::TObject*) { ShowStatusLine(); };
}

// None of these controls is visible: labels that hold start-up texts, the calendar and the
// countdown timer.
void TMainForm::BuildHidden()
{
    Lsyspath = MakeHidden(this, u"Lsyspath");
    Lkasidate = MakeHidden(this, u"Lkasidate");
    Lkk0fnm = MakeHidden(this, u"Lkk0fnm");
    Lkk1fnm = MakeHidden(this, u"Lkk1fnm");
    Lkk2fnm = MakeHidden(this, u"Lkk2fnm");
    Lkk3fnm = MakeHidden(this, u"Lkk3fnm");
    Lkk4fnm = MakeHidden(this, u"Lkk4fnm");
    Lkk5fnm = MakeHidden(this, u"Lkk5fnm");
    Lkk6fnm = MakeHidden(this, u"Lkk6fnm");
    CALdate = Make<vcl::TCCalendar>(this, u"CALdate", 0, 0, 210, 160);
    CALdate->SetStartOfWeek(1);
    CALdate->SetVisible(false);
    Tchecker = new vcl::TTimer(this, u"Tchecker");
    // Gives five ticks a second while enabled. The timer starts off and is switched by ShowFlow,
    // StartPendingTimer and StopPendingTimer according to the flow.
    Tchecker->SetInterval(200);
    Tchecker->SetEnabled(false);
}

// The panels get no content here; they exist before the extensions run, so an extension can find
// and fill them.
void TMainForm::BuildPanels()
{
    Pacount = MakeFloatingPanel(this, u"Pacount", 240, 160, 340, 160);
    Pkasienv = MakeFloatingPanel(this, u"Pkasienv", 60, 60, 700, 460);
    Pbarcodeformat = MakeFloatingPanel(this, u"Pbarcodeformat", 80, 80, 620, 420);
    Puskensaku = MakeFloatingPanel(this, u"Puskensaku", 100, 110, 600, 360);
    Pusertouroku = MakeFloatingPanel(this, u"Pusertouroku", 100, 110, 600, 360);
    Prireki = MakeFloatingPanel(this, u"Prireki", 80, 90, 640, 400);
    Pcal = MakeFloatingPanel(this, u"Pcal", 480, 40, 300, 280);
    Pbooktouroku = MakeFloatingPanel(this, u"Pbooktouroku", 90, 110, 620, 360);
}

void TMainForm::BindHandlers()
{
    sx::forms::BindFormEvents(this);

    Ekasiuserbar->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EkasiuserbarKeyPress(s, k); };
    Ekasisiryoubar->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EkasisiryoubarKeyPress(s, k); };
    Ehensiryoubar->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EhensiryoubarKeyPress(s, k); };
    Eyoyakuuserbar->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EyoyakuuserbarKeyPress(s, k); };
    Eyoyakusiryoubar->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EyoyakusiryoubarKeyPress(s, k); };
    Bkasisyori->OnClick = [this](vcl::TObject* s) { BkasisyoriClick(s); };
    Bhensyori->OnClick = [this](vcl::TObject* s) { BhensyoriClick(s); };
    Bremovekasisiryou->OnClick = [this](vcl::TObject* s) { BremovekasisiryouClick(s); };
    Bremovehensiryou->OnClick = [this](vcl::TObject* s) { BremovehensiryouClick(s); };
    Bkasiallcheck->OnClick = [this](vcl::TObject* s) { BkasiallcheckClick(s); };
    Bhenallcheck->OnClick = [this](vcl::TObject* s) { BhenallcheckClick(s); };
    // Unlike the other clicks this one recounts the stored data and does not go through the flow.
    Lchkasinum->OnClick = [this](vcl::TObject* s) { LchkasinumClick(s); };
    // A click into a scan field selects its text, so the next scan replaces
    // what stands there instead of running on from it.
    for (vcl::TEdit* field : {Ekasiuserbar, Ekasisiryoubar, Ehensiryoubar, Eyoyakuuserbar, Eyoyakusiryoubar}) {
        // A press inside a selection would start a drag, whose release
        // clears the selection again.
        field->OnMouseDown = [field](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
            field->SetSelLength(0);
        };
        field->OnClick = [field](vcl::TObject*) { field->SelectAll(); };
    }
    PCcounter->OnChange = [this](vcl::TObject* s) { PCcounterChange(s); };
    Tchecker->OnTimer = [this](vcl::TObject* s) { TcheckerTimer(s); };

    N14->OnClick = [this](vcl::TObject* s) { N14Click(s); };
    N16->OnClick = [this](vcl::TObject* s) { N16Click(s); };
    // Closes directly, while N16 first lets the flow handle the finish key.
    N3->OnClick = [this](vcl::TObject*) { Close(); };
    // The closure holds only the form pointer, so the menu handlers can keep copies of it after
    // this method returns.
    const auto pageKey = [this](int page) {
        TakeFields();
        m_desk.PageKey(page);
        ShowFlow();
    };
    N10->OnClick = [pageKey](vcl::TObject*) { pageKey(sx::desk::kPageLending); };
    N11->OnClick = [pageKey](vcl::TObject*) { pageKey(sx::desk::kPageReturn); };
    N12->OnClick = [pageKey](vcl::TObject*) { pageKey(sx::desk::kPageReservation); };
    f41->OnClick = [](vcl::TObject*) {};
    N5->OnClick = [](vcl::TObject*) { sx::OpenManual(sx::ManualNames::Desk(), sx::SystemEnv()); };
    N21->OnClick = [this](vcl::TObject*) {
        // The window closes only if the call returns true; otherwise the desk carries on.
        if (sx::DownloadNewestBuild())
            Close();
    };
    N7->OnClick = [](vcl::TObject*) { sx::ShowVersionBox(); };

    sx::BindLockWaitMark(Lhaitawait);

    // The flow calls these hooks from inside an m_desk call, before the handler that made the call
    // reaches its own ShowFlow. They therefore show the view first, so the window is up to date
    // when a panel opens. The bare panel is the fallback when no one has set the matching
    // callback.
    m_desk.hooks.unregisteredBook = [this](const UnicodeString& accession, int page) {
        ShowFlow();
        if (OnUnregisteredBook)
            OnUnregisteredBook(accession, page);
        else
            Pbooktouroku->Show();
    };
    m_desk.hooks.newUser = [this](const sx::desk::NewUserRequest& request) {
        ShowFlow();
        if (OnNewUser)
            OnNewUser(request);
        else
            Pusertouroku->Show();
    };
    m_desk.hooks.closeDesk = [this] {
        ShowFlow();
        // Leads to FormCloseQuery, which ends the desk.
        Close();
    };
    // Lets the flow ask whether the program is being ended from outside, the same test that
    // FormCloseQuery uses.
    m_desk.hooks.unattended = [] { return vcl::Application->TerminationRequested(); };
    m_desk.hooks.handOver = [] {
        sx::MenuCall(u"sx41counter", u"30", plat::StartMode::Overlay, sx::CallLog{0, u"", u"004"});
    };
}

// ---- start, activation, close ------------------------------------------------

void TMainForm::FormCreate(vcl::TObject*)
{
    // Measured first, because the placement created below takes the screen limits.
    m_screen = sx::ScreenLimits{vcl::Screen->Width(), vcl::Screen->Height()};
    const sx::desk::CounterStartResult start = sx::desk::CounterStartUp(m_login, startUpSteps);
    if (start.outcome != sx::desk::CounterStartOutcome::Run) {
        // With this set, FormCloseQuery skips CounterClose for a desk that did not start.
        m_closed = true;
        vcl::Application->Terminate();
        return;
    }
    m_catalogueBase = start.catalogueBase;
    // Kept for the first FormActivate, which limits its recount to what the locks released at
    // start-up point to.
    m_startMend = sx::lending::MendAtStart(start.releasedLocks);
    m_placement =
        std::make_unique<sx::WindowPlacement>(u"sxz_counter_1", sx::WindowRect{Left(), Top(), Width(), Height()},
                                              m_screen, sx::PlacementVariant::MainWindow(), sx::DeskPlacementFiles());
    m_placement->Load(sx::WindowRect{Left(), Top(), Width(), Height()});
    ShowStartSettings();
    // Runs after ShowStartSettings, so the handlers find the settings already on the form.
    for (const auto& handler : settingsReadHandlers)
        handler();
}

// Copies what the start-up has read into the labels, including the hidden ones, and finishes with
// the rules that can change while the program runs.
void TMainForm::ShowStartSettings()
{
    Lsyspath->SetCaption(sx::CurrentStart().dataRoot);
    const sx::TodayFormTexts today = sx::FormTexts(sx::Today());
    Ltmonth->SetCaption(today.Ltmonth);
    Ltday->SetCaption(today.Ltday);
    Ltweek->SetCaption(today.Ltweek);
    Lkasidate->SetCaption(today.Lkasidate);
    CALdate->SetDate(today.calendarYear, today.calendarMonth, sx::Today().day);

    const sx::LendingFileNames& files = sx::lending::DeskLending().files;
    Lkk0fnm->SetCaption(files.historyA);
    Lkk1fnm->SetCaption(files.historyB);
    Lkk2fnm->SetCaption(files.bookLoanPrefix);
    Lkk3fnm->SetCaption(files.countersFile);
    Lkk4fnm->SetCaption(files.statisticsFolder);
    Lkk5fnm->SetCaption(files.statisticsBase);
    Lkk6fnm->SetCaption(files.bookCountPrefix);

    Lschoolnum->SetCaption(sx::SchoolEnv().schoolNumber3);
    Lschoolname->SetCaption(sx::SchoolEnv().schoolName);
    LbkbarMode->SetCaption(sx::BookLayoutText(sx::SystemEnv().book.mode));
    LusbarMode->SetCaption(sx::UserLayoutText(sx::SystemEnv().user.mode));
    // The test for a leading star keeps a second call from adding another one.
    if (sx::DeskBarcodePanel(sx::SystemEnv()).manualMarked && !plat::StartsWith(N5->Caption(), u"*"))
        N5->SetCaption(u"*" + N5->Caption());
    LendingRulesReread();
}

// Can be called again after the rules or terminal settings change: it renews the countdown limit,
// the visibility of the timer and the special-period text, which is hidden when empty.
void TMainForm::LendingRulesReread()
{
    const sx::DeskTerminalSettings& terminal = sx::CounterTerminalEnv();
    m_desk.tickLimit = terminal.timerTicks;
    Ltimer->SetVisible(sx::DeskTimerVisible(terminal));
    const sx::LendingPanelTexts panel = sx::DeskLendingPanel(sx::LendingRulesEnv(), sx::ClassListEnv());
    Ltokubetu->SetCaption(panel.specialPeriod);
    Ltokubetu->SetVisible(!panel.specialPeriod.empty());
}

void TMainForm::FormActivate(vcl::TObject*)
{
    // Picks up what has been typed since the last event; without it the ShowFlow below would
    // overwrite the fields with the older view.
    TakeFields();
    // Each activation returns to the lending page, in the flow and on the screen, so the two
    // values are set together.
    m_desk.currentPage = sx::desk::kPageLending;
    m_desk.view.shownPage = sx::desk::kPageLending;
    if (!m_firstActivationDone) {
        m_desk.view.userField.clear();
        m_desk.view.focus = CounterFocus::UserField;
        // The due dates must be computed before ShowDueDate turns one into the texts of the
        // header.
        sx::lending::ComputeDueDates();
        m_desk.view.due = sx::lending::ShowDueDate(1);
        const sx::desk::CounterStatusTexts status = sx::desk::CounterStatus();
        LopacOK->SetCaption(status.opac);
        LmitourokuOK->SetCaption(status.unregistered);
        Lidhttp->SetCaption(status.web);
        Lhaita->SetCaption(status.lock);
        Lhaita->SetVisible(status.lockVisible);
        // Set before the notice box further down, since closing a box can activate the form again;
        // that activation then takes the short path and does not repeat the block.
        m_firstActivationDone = true;
        CALdate->SetDate(sx::Today().year, sx::Today().month, sx::Today().day);
        // Every user's count is read on the recount link; a start reads only
        // those a stopped commit of this terminal may have left half written
        // (on a share each count file is a round trip).
        sx::lending::CountLendingAndReservations(m_startMend);
        ShowCounters();
        sx::WindowRect rect{Left(), Top(), Width(), Height()};
        // The window is moved only when the placement reports true, with the rectangle it has
        // filled in.
        if (m_placement->Activated(rect))
            SetBounds(rect.left, rect.top, rect.width, rect.height);
        ShowFlow();
        if (sx::desk::ClassUpdateNoticeDue())
            sx::ShowMessage(sx::desk::kClassUpdateNotice);
        // Comes last, so the handlers meet a form with its counts, position and first view in
        // place.
        for (const auto& handler : firstActivationHandlers)
            handler();
        return;
    }
    ShowFlow();
}

// Closing is not refused here: the method does the final work of the flow and lets the window go.
void TMainForm::FormCloseQuery(vcl::TObject*, bool& canClose)
{
    canClose = true;
    if (m_closed)
        return;
    // Set before CounterClose, so that a further Close arriving while it runs returns at once and
    // the final work is done only once.
    m_closed = true;
    TakeFields();
    // Stopped first, so that no tick enters the flow while it is being closed.
    StopPendingTimer();
    // The flag covers just the CounterClose call; during it, notices with a lone OK go to the day
    // log if the program is being terminated.
    m_unattendedClose = vcl::Application->TerminationRequested();
    sx::desk::CounterClose(m_desk);
    m_unattendedClose = false;
    ShowFlow();
}

// ---- the flow ----------------------------------------------------------------

void TMainForm::TakeFields()
{
    sx::desk::CounterView& v = m_desk.view;
    v.userField = Ekasiuserbar->Text();
    v.lendingBookField = Ekasisiryoubar->Text();
    v.returnBookField = Ehensiryoubar->Text();
    TakeTicks(CLBkasisiryou, v.loans);
    TakeTicks(CLBhensiryou, v.returns);
}

// Second half of the round trip: writes the whole view to the controls, then carries out the
// one-time requests for focus and selection.
void TMainForm::ShowFlow()
{
    sx::desk::CounterView& v = m_desk.view;
    sx::forms::ShowText(Ekasiuserbar, v.userField);
    sx::forms::ShowText(Ekasisiryoubar, v.lendingBookField);
    sx::forms::ShowText(Ehensiryoubar, v.returnBookField);
    ShowCaption(Lkasiuserinfo, v.lendingUserInfo);
    ShowCaption(Lkasisiryouinfo, v.bookInfo);
    ShowCaption(Lhenuserinfo, v.returnInfo);
    ShowCaption(Luszan, v.userOnLoanText);
    ShowVisible(Pkasiover, v.loanLimitNotice);
    ShowVisible(Bkasisyori, v.lendingConfirmVisible);
    ShowEnabled(Bhensyori, v.returnConfirmEnabled);
    if (N14->Visible() != v.confirmItemVisible)
        N14->SetVisible(v.confirmItemVisible);
    ShowEnabled(PCcounter, v.pageControlEnabled);
    ShowLines(CLBkasisiryou, v.loans);
    ShowLines(CLBhensiryou, v.returns);
    // The page is switched, and the page control enabled, before the focus is set, because the
    // test further down looks at whether the target can take it.
    ShowPageOnly(v.shownPage);
    // The return date is empty until the first activation computes it; until then the labels are
    // left alone.
    if (!v.due.Lhmonth.empty()) {
        ShowCaption(Lhyear, v.due.Lhyear);
        ShowCaption(Lhmonth, v.due.Lhmonth);
        ShowCaption(Lhday, v.due.Lhday);
        ShowCaption(Lhweek, v.due.Lhweek);
    }
    ShowCaption(Ltimer, v.timerText);
    // This is how a countdown started or stopped inside an m_desk call reaches the real timer.
    if (Tchecker->Enabled() != m_desk.timerEnabled)
        Tchecker->SetEnabled(m_desk.timerEnabled);
    ShowCounters();
    ShowStatusLine();

    vcl::TWinControl* target = nullptr;
    switch (v.focus) {
    case CounterFocus::UserField: target = Ekasiuserbar; break;
    case CounterFocus::LendingBookField: target = Ekasisiryoubar; break;
    case CounterFocus::ReturnBookField: target = Ehensiryoubar; break;
    case CounterFocus::ReservationUserField: target = Eyoyakuuserbar; break;
    case CounterFocus::ReservationBookField: target = Eyoyakusiryoubar; break;
    case CounterFocus::LendingCancelButton: target = Bremovekasisiryou; break;
    case CounterFocus::ReturnCancelButton: target = Bremovehensiryou; break;
    case CounterFocus::Keep: break;
    }
    // A focus request counts once. Left standing, it would pull the cursor back at the next timer
    // tick while the operator works elsewhere.
    v.focus = CounterFocus::Keep;
    // A hidden or disabled control, or one in a window not yet shown, cannot take the focus, so
    // the request is dropped.
    if (target != nullptr && target != ActiveControl() && target->Visible() && target->EnabledChain() && Visible())
        FocusControl(target);
    if (v.selectFocusedText) {
        v.selectFocusedText = false;
        // With Keep the target is null and the cast gives null, as it does for a button; the
        // request to select then lapses.
        if (auto* field = dynamic_cast<vcl::TEdit*>(target))
            field->SelectAll();
    }
}

// A hint under the mouse wins over the flow's status text, which returns when the hint is empty.
void TMainForm::ShowStatusLine()
{
    const UnicodeString& hint = vcl::Application->Hint();
    SBhelp->SetSimpleText(hint.empty() ? m_desk.view.statusText : hint);
}

// The numbers come from the shared lending state and not from the view, so they can be shown
// without a full ShowFlow.
void TMainForm::ShowCounters()
{
    const sx::lending::ShownCounters& shown = sx::lending::DeskLending().shown;
    ShowCaption(Lckasinum, plat::IntToStr(shown.itemsOnLoan));
    ShowCaption(Ltkasinum, plat::IntToStr(shown.loansToday));
    ShowCaption(Lcyoyakunum, plat::IntToStr(shown.reservations));
    ShowCaption(Lcyoyakunin, plat::IntToStr(shown.reservingPersons));
}

void TMainForm::ShowPageOnly(int page)
{
    // Page 2 is index 1. Page 0 gives -1 and, like a page past the last tab, leaves the shown tab
    // as it is.
    const int index = page - 1;
    if (index >= 0 && index < PCcounter->PageCount() && PCcounter->ActivePageIndex() != index)
        PCcounter->SetActivePageIndex(index);
}

// A page other than return or reservation falls to the lending field.
vcl::TEdit* TMainForm::BookFieldOf(int page) const
{
    switch (page) {
    case sx::desk::kPageReturn: return Ehensiryoubar;
    case sx::desk::kPageReservation: return Eyoyakusiryoubar;
    default: return Ekasisiryoubar;
    }
}

// Enter ends an entry, and other keys pass through to the field. The entry then goes the usual
// way: take the fields, let the flow act, show the result.
void TMainForm::EkasiuserbarKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != u'\r')
        return;
    // Cleared before the flow runs, so the edit does not process the Enter too.
    key = 0;
    TakeFields();
    m_desk.UserFieldEnter();
    ShowFlow();
}

void TMainForm::EkasisiryoubarKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != u'\r')
        return;
    key = 0;
    TakeFields();
    m_desk.LendingBookEnter();
    ShowFlow();
}

void TMainForm::EhensiryoubarKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != u'\r')
        return;
    key = 0;
    TakeFields();
    m_desk.ReturnBookEnter();
    ShowFlow();
}

// The reservation handlers go straight to the flow, without TakeFields or ShowFlow, so a change
// they make to the view appears only at the next ShowFlow.
void TMainForm::EyoyakuuserbarKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != u'\r')
        return;
    key = 0;
    m_desk.ReservationUserEnter();
}

void TMainForm::EyoyakusiryoubarKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != u'\r')
        return;
    key = 0;
    m_desk.ReservationBookEnter();
}

void TMainForm::BkasisyoriClick(vcl::TObject*)
{
    TakeFields();
    m_desk.LendingConfirmClick();
    ShowFlow();
}

void TMainForm::BhensyoriClick(vcl::TObject*)
{
    TakeFields();
    m_desk.ReturnConfirmClick();
    ShowFlow();
}

// Confirms whatever the current page has pending; which of the two confirmations applies is left
// to the flow.
void TMainForm::N14Click(vcl::TObject*)
{
    TakeFields();
    m_desk.ConfirmKey();
    ShowFlow();
}

void TMainForm::N16Click(vcl::TObject*)
{
    TakeFields();
    m_desk.FinishKey();
    // The finish key can close the desk through the closeDesk hook, and FormCloseQuery has then
    // already shown the final view.
    if (!m_closed)
        ShowFlow();
}

void TMainForm::TcheckerTimer(vcl::TObject*)
{
    // A message box keeps delivering timer events while it waits. Without this test the countdown
    // would run on behind a question, and a tick could enter a flow call that is still waiting for
    // the answer.
    if (m_boxesOpen > 0)
        return;
    TakeFields();
    m_desk.TimerTick();
    ShowFlow();
}

void TMainForm::PCcounterChange(vcl::TObject*)
{
    TakeFields();
    // The tab index counts from 0 and the flow's pages from 1.
    m_desk.TabChanged(PCcounter->ActivePageIndex() + 1);
    ShowFlow();
}

void TMainForm::BremovekasisiryouClick(vcl::TObject*)
{
    // The ticks have to reach the view first, since the flow cancels by the ticked lines it holds
    // there and not by the list box.
    TakeFields();
    m_desk.CancelTickedLoans();
    ShowFlow();
}

void TMainForm::BremovehensiryouClick(vcl::TObject*)
{
    TakeFields();
    m_desk.CancelTickedReturns();
    ShowFlow();
}

void TMainForm::BkasiallcheckClick(vcl::TObject*)
{
    TakeFields();
    // The flow ticks its own lines, and ShowFlow carries the ticks to the list box.
    m_desk.TickAll(sx::desk::kPageLending);
    ShowFlow();
}

void TMainForm::BhenallcheckClick(vcl::TObject*)
{
    TakeFields();
    m_desk.TickAll(sx::desk::kPageReturn);
    ShowFlow();
}

void TMainForm::LchkasinumClick(vcl::TObject*)
{
    // Called without an argument this is the full recount, in contrast to the limited one at the
    // first activation.
    sx::lending::CountLendingAndReservations();
    ShowCounters();
}

// ---- seams -------------------------------------------------------------------

void TMainForm::MakeRegisteredLoanPending(int n, UnicodeStringView title, UnicodeStringView classText, int classCode)
{
    TakeFields();
    m_desk.MakeRegisteredLoanPending(n, title, classText, classCode);
    ShowFlow();
}

void TMainForm::ReturnRegisteredBook(int n, UnicodeStringView title, UnicodeStringView classText, int classCode)
{
    TakeFields();
    m_desk.ReturnRegisteredBook(n, title, classText, classCode);
    ShowFlow();
}

// Clears the field first and restarts the countdown afterwards, because the ShowFlow in between
// sets the timer from the flow's state.
void TMainForm::ResumeAfterPanel()
{
    CancelRegistrationPanel();
    StartPendingTimer();
}

void TMainForm::CancelRegistrationPanel()
{
    vcl::TEdit* field = BookFieldOf(m_desk.currentPage);
    // Emptied before TakeFields, so the view receives the empty text; otherwise ShowFlow would put
    // the old code back.
    field->Clear();
    TakeFields();
    ShowFlow();
    // Set directly, because the view may carry no focus request at this point.
    if (field->EnabledChain() && Visible())
        FocusControl(field);
}

// Updates only the caption and the timer. A ShowFlow without TakeFields before it would overwrite
// text typed since the last event.
void TMainForm::StartPendingTimer()
{
    m_desk.StartPendingTimer();
    Ltimer->SetCaption(m_desk.view.timerText);
    Tchecker->SetEnabled(m_desk.timerEnabled);
}

void TMainForm::StopPendingTimer()
{
    m_desk.StopPendingTimer();
    Ltimer->SetCaption(m_desk.view.timerText);
    // Switched off outright, whatever the flow's flag says.
    Tchecker->SetEnabled(false);
}
