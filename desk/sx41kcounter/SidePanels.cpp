/*
 * Builds the desk window's side panels and runs them: menu login, lending settings, barcode
 * format, user search, new user, day history and calendar. The constructor fills the main form's
 * empty panels with controls, then binds menus and dragging; texts arrive later, from handlers run
 * when the settings are read and at first activation. Clicks and Enter keys lead to methods that
 * ask the sx functions for a result and copy it into the controls. The check boxes that code sets
 * share the flag m_settingBoxes, which must be on during the setting so that their click handlers
 * stay quiet.
 */
#include "SidePanels.h"

#include <array>
#include <cerrno>

#include "MainForm.h"
#include "common/DeskTerminalSettings.h"
#include "common/LendingRules.h"
#include "common/LockFiles.h"
#include "common/SchoolSettings.h"
#include "common/SystemSettings.h"
#include "common/TodayDates.h"
#include "common/UiHooks.h"
#include "common/forms/CalendarGrid.h"
#include "common/forms/PageBuild.h"
#include "lending/ClassDisplayMode.h"
#include "desk/DeskProgramCalls.h"
#include "lending/LendingRecount.h"
#include "desk/NameSearch.h"
#include "platform/StringList.h"
#include "vcl/Vcl.h"

using sx::desk::ForcedTailBoxes;
using sx::forms::MakeBox;
using sx::forms::MakeButton;
using sx::forms::MakeControl;
using sx::forms::MakeLabel;
using sx::forms::MakeLink;

using namespace sx::lending;

namespace {

constexpr const char16_t* kSidePanelsName = u"SidePanels";

// A panel inside a panel: no bevel, no caption.
vcl::TPanel* InnerPanel(vcl::TWinControl* parent, const char16_t* name, int left, int top, int width, int height)
{
    vcl::TPanel* panel = sx::forms::MakePanel(parent, name, left, top, width, height);
    panel->SetBevelOuter(vcl::bvNone);
    return panel;
}

// A column of captions with their value labels beside them, 17 apart.
template <std::size_t N>
void LabelColumn(vcl::TWinControl* parent, const std::array<const char16_t*, N>& captions,
                 const std::array<const char16_t*, N>& names, int left, int valueLeft, int top, vcl::TLabel** values)
{
    // Row i stands at top + 17 * i, so with top 34 the third row is at 34 + 34 = 68. The length of
    // values is not checked: the caller's array must hold at least N pointers. Both name arrays
    // have the same N, so a missing entry fails to compile or leaves a null at the end.
    for (std::size_t i = 0; i < N; ++i) {
        const int y = top + 17 * static_cast<int>(i);
        MakeLabel(parent, u"", captions[i], left, y);
        values[i] = MakeLabel(parent, names[i], u"", valueLeft, y);
    }
}

vcl::TLabel* Red(vcl::TLabel* label)
{
    // Returns its argument so that it can be wrapped around the MakeLabel call that creates the
    // label.
    label->Font().SetColor(vcl::clRed);
    return label;
}

void Hint(vcl::TControl* control, UnicodeStringView hint)
{
    // A VCL hint is shown only when ShowHint is on as well, so the two are set together.
    control->SetHint(hint);
    control->SetShowHint(true);
}

// Enter in an edit runs `action` and is swallowed.
void OnEnterKey(vcl::TEdit* edit, std::function<void()> action)
{
    // The action is moved into the handler and lives as long as the edit keeps it; what the action
    // captures must live as long too.
    edit->OnKeyPress = [action = std::move(action)](vcl::TObject*, char16_t& key) {
        if (key != u'\r')
            return;
        key = 0;
        action();
    };
}

void SetTextIfOther(vcl::TEdit* edit, UnicodeStringView text)
{
    // An edit that already holds the text is left alone, so a refresh does not disturb the caret
    // in it.
    if (edit->Text() != text)
        edit->SetText(text);
}

sx::WindowRect RectOf(const vcl::TControl& control)
{
    return {control.Left(), control.Top(), control.Width(), control.Height()};
}

void Toggle(vcl::TControl* panel)
{
    // The flip comes first, so the test after it sees the new state and raises only a panel that
    // has just been opened.
    panel->SetVisible(!panel->Visible());
    if (panel->Visible())
        panel->BringToFront();
}

void Build(TMainForm& form)
{
    new TCounterSidePanels(form);
}

// Static initialisation enters Build as an extension of the counter form, so the main form needs
// no call to this class.
const bool attached = RegisterCounterFormExtension(20, Build);

} // namespace

TCounterSidePanels* SidePanelsOf(TMainForm& form)
{
    return dynamic_cast<TCounterSidePanels*>(form.FindComponent(kSidePanelsName));
}

TCounterSidePanels::TCounterSidePanels(TMainForm& form) : vcl::TComponent(&form, kSidePanelsName), m_form(form)
{
    (void)attached;
    // The builders only create controls and bind them. The value labels stay blank until the
    // settings handler below has run, so nothing here may depend on the settings.
    BuildLogin();
    BuildLendingSettings();
    BuildBarcodeFormat();
    BuildUserSearch();
    BuildNewUser();
    BuildDayHistory();
    BuildCalendar();
    BindMenus();
    BindDrag();

    SDfile = new vcl::TSaveDialog(this, u"SDfile");
    SDfile->SetDefaultExt(u"csv");
    SDfile->SetFilter(u"CSVファイル|*.csv|テキストファイル|*.txt");

    form.settingsReadHandlers.push_back([this] {
        ShowLendingSettings();
        ShowBarcodeFormat();
    });
    // The history date and the calendar month both come from sx::Today(), read at first activation
    // and not while the window is being built.
    form.firstActivationHandlers.push_back([this] {
        Erirekidate->SetText(plat::IntToStr(sx::Today().today));
        ShowCalendarMonth(sx::Today().year, sx::Today().month);
    });
    // Lets the desk open the new user panel through a hook, without knowing this class.
    form.OnNewUser = [this](const sx::desk::NewUserRequest& request) {
        OpenNewUser(request.kind, request.userNumber, request.modeText, request.values);
    };
}

void TCounterSidePanels::FocusScanField()
{
    // Chooses where the next scan should land. On the reservation and lending pages the user comes
    // first: an empty user field is the target, a filled one passes the focus to the book field.
    // The default also serves any page that is neither return nor reservation.
    vcl::TEdit* target = nullptr;
    switch (m_form.CurrentPage()) {
    case sx::desk::kPageReturn: target = m_form.Ehensiryoubar; break;
    case sx::desk::kPageReservation:
        target = m_form.Eyoyakuuserbar->Text().empty() ? m_form.Eyoyakuuserbar : m_form.Eyoyakusiryoubar;
        break;
    default: target = m_form.Ekasiuserbar->Text().empty() ? m_form.Ekasiuserbar : m_form.Ekasisiryoubar; break;
    }
    // VCL cannot focus a hidden or disabled control, and a disabled parent counts as well, so in
    // that case the focus stays where it is.
    if (target->Showing() && target->EnabledChain())
        m_form.FocusControl(target);
}

// ---- menu login -------------------------------------------------------------

void TCounterSidePanels::BuildLogin()
{
    vcl::TPanel* p = m_form.Pacount;
    Lacountcap = MakeLabel(p, u"Lacountcap", u"このメニューの利用には認証が必要です。", 16, 10);
    Lacountcap->Font().SetStyle({vcl::fsBold});
    MakeLabel(p, u"Lusercap", u"ユーザー名：", 24, 46);
    Euser = MakeControl<vcl::TEdit>(p, u"Euser", 116, 42, 150, 24);
    MakeLabel(p, u"Luserenter", u"エンター", 274, 46);
    MakeLabel(p, u"Lpasscap", u"パスワード：", 24, 82);
    Epass = MakeControl<vcl::TEdit>(p, u"Epass", 116, 78, 150, 24);
    Epass->SetPasswordChar(sx::LoginPanel::passwordChar);
    MakeLabel(p, u"Lpassenter", u"エンター", 274, 82);
    Lninclose = MakeLink(p, u"Lninclose", u"　中止　", 136, 122);

    OnEnterKey(Euser, [this] { LoginEnter(true); });
    OnEnterKey(Epass, [this] { LoginEnter(false); });
    // Cancel changes only the login state; ShowLoginPanel then carries that state over to the
    // window.
    Lninclose->OnClick = [this](vcl::TObject*) {
        m_form.Login().Cancel();
        ShowLoginPanel();
    };
    // The login minimises and restores the application through these hooks, which keeps VCL calls
    // out of it.
    m_form.Login().WindowHooks().minimise = [] { vcl::Application->Minimize(); };
    m_form.Login().WindowHooks().restore = [] { vcl::Application->Restore(); };
}

// Copies the login state to the controls, never the other way; LoginEnter does the reverse copy.
// Call it after each change of the login state.
void TCounterSidePanels::ShowLoginPanel()
{
    const sx::LoginPanel& panel = m_form.Login().Panel();
    // The texts are copied before the visibility test, so a user or password emptied in the state
    // also leaves the edits of a hidden panel.
    SetTextIfOther(Euser, panel.user);
    SetTextIfOther(Epass, panel.password);
    m_form.Pacount->SetVisible(panel.visible);
    if (!panel.visible)
        return;
    m_form.Pacount->BringToFront();
    // The state may ask for neither field; the null target then leaves the focus alone.
    vcl::TEdit* target = panel.focus == sx::LoginPanel::Focus::Password ? Epass
                         : panel.focus == sx::LoginPanel::Focus::User   ? Euser
                                                                        : nullptr;
    if (target && target->Showing())
        m_form.FocusControl(target);
}

void TCounterSidePanels::LoginEnter(bool fromUser)
{
    sx::MenuLogin& login = m_form.Login();
    // The login works on its own state and not on the edits, so both texts must be handed over
    // before either Enter call.
    login.Panel().user = Euser->Text();
    login.Panel().password = Epass->Text();
    // Read before the Enter call, which may change the panel state that holds the tag.
    const int menu = login.Panel().tag;
    const int result = fromUser ? login.UserEnter() : login.PasswordEnter();
    // Passing the login for menu 58 is followed by a fresh read of the lending rules, and the
    // settings panel is filled again to match. CallProgram does the same when that program starts
    // without a login.
    if (result == sx::LoginPassed && menu == 58) {
        m_form.LendingRulesReread();
        ShowLendingSettings();
    }
    // Runs for a refused login too, since the state may then hold new texts or another focus.
    ShowLoginPanel();
}

void TCounterSidePanels::CallProgram(const char16_t* command)
{
    const sx::desk::CallOutcome outcome = sx::desk::CallDeskProgram(command, m_form.Login());
    // When a login is needed, the call ends with the login panel open and the operator's Enter
    // goes on in LoginEnter.
    if (outcome == sx::desk::CallOutcome::LoginAsked) {
        ShowLoginPanel();
    } else if (outcome == sx::desk::CallOutcome::Started && sx::desk::FindDeskProgramCall(command)->loginMenu == 58) {
        m_form.LendingRulesReread();
        ShowLendingSettings();
    }
}

// ---- lending settings ------------------------------------------------------

void TCounterSidePanels::BuildLendingSettings()
{
    vcl::TPanel* p = m_form.Pkasienv;
    Red(MakeLabel(p, u"Lkasienvnote1", u"設定を変更する場合は、｛貸出の環境設定｝を", 16, 8));
    Red(MakeLabel(p, u"Lkasienvnote2", u"コールして下さい。", 16, 26));
    Bcallkasienv = MakeButton(p, u"Bcallkasienv", u"貸出の環境設定を開く", 470, 10, 200, 28);
    MakeLabel(p, u"Lkasienvcap", u"現在の貸出条件：", 16, 52)->Font().SetStyle({vcl::fsBold});

    // There are 18 value names for 19 captions. The value of the last caption is shown by the two
    // class name labels made after the loop.
    static constexpr std::array<const char16_t*, 18> kValueNames{
        u"Lseitohutuu", u"Lseitotokubetu", u"Lsyoku", u"Lippan",   u"Lseitokikan", u"Lsyokukikan",
        u"Lippankikan", u"Lyoyakukikan",   u"Lnatu",  u"Lhuyu",    u"Lharu",       u"Lzassikikan",
        u"Lnewzassi",   u"Lmitouroku",     u"Lopac",  u"Ldoyoubi", u"Lsougokidou", u"Lizitai"};
    static constexpr std::array<const char16_t*, 19> kCaptionNames{
        u"Lkey1",  u"Lkey2",  u"Lkey3",  u"Lkey4",  u"Lkey5",   u"Lkey6",  u"Lkey7",  u"Lkey8",  u"Lkey9", u"Lkey10",
        u"Lkey11", u"Lkey12", u"Lkey13", u"Lkey14", u"LopacCH", u"Lkey16", u"Lkey17", u"Lkey18", u"Lkey19"};
    // Keys 1 to 10 fill the left column and 11 to 19 the right one, 22 apart. Key 10 lands at x
    // 24, y 76 + 22 * 9 = 274, and key 12 at x 360, y 76 + 22 * 1 = 98.
    for (int key = 1; key <= 19; ++key) {
        const bool left = key <= 10;
        const int x = left ? 24 : 360;
        const int y = 76 + 22 * (left ? key - 1 : key - 11);
        const char16_t* captionName = kCaptionNames[static_cast<std::size_t>(key - 1)];
        // Key 15 is the one setting that can be changed from this panel, so its caption is a link.
        vcl::TLabel* caption = key == 15 ? MakeLink(p, captionName, sx::LendingRuleCaption(key), x, y)
                                         : MakeLabel(p, captionName, sx::LendingRuleCaption(key), x, y);
        if (key == 15)
            LopacCH = caption;
        if (key <= 18)
            Lkasienvvalues[key - 1] = MakeLabel(p, kValueNames[static_cast<std::size_t>(key - 1)], u"", x + 190, y);
    }
    // Index 14 belongs to key 15; the alias lets LopacCHClick change this value without the whole
    // panel being filled again.
    Lopac = Lkasienvvalues[14];
    Hint(LopacCH, u"クリックするたびに、今回の起動中の書誌自動登録の設定を変更します。");
    // This label and the warning share one spot on the row of key 19, at y 76 + 22 * 8 = 252.
    // ShowLendingSettings makes exactly one of them visible.
    Lclassname = MakeLabel(p, u"Lclassname", u"", 360 + 190, 76 + 22 * 8);
    Lclassname_keikoku = Red(MakeLabel(p, u"Lclassname_keikoku", u"クラス名ファイル不在", 360 + 190, 76 + 22 * 8));

    MakeLabel(p, u"Lt1cap", u"・処理タイマーの設定(t1)：", 24, 306);
    Ltimerzikan = MakeLabel(p, u"Ltimerzikan", u"", 214, 306);
    MakeLabel(p, u"Lt2cap", u"・プライバシー保護(t2)：", 24, 332);
    MakeLabel(p, u"Lt3cap", u"・貸出状況の表示(t3)：", 360, 290);
    MakeLabel(p, u"Lt4cap", u"・スキャン資料の状態(t4)", 360, 340);
    struct BoxDesign {
        const char16_t* name;
        const char16_t* caption;
        int left, top;
    };
    // The order counts: ShowLendingSettings pairs these boxes by index with the array from
    // DeskTerminalSwitches, so moving a row here alone would show a setting under the wrong
    // caption.
    static constexpr std::array<BoxDesign, 11> kBoxes{{
        {u"CBbkhyouji", u"書名を表示しない", 40, 354},
        {u"CBbkprint", u"書名を印刷しない", 190, 354},
        {u"CBushyouji", u"利用者名を表示しない", 40, 378},
        {u"CBusprint", u"利用者名を印刷しない", 190, 378},
        {u"CBkasibtn", u"チェックボタンを表示する", 376, 312},
        {u"CBkintai", u"禁帯資料（貸出・返却）", 376, 362},
        {u"CBkyouka", u"教科資料（貸出・返却）", 536, 362},
        {u"CBheika", u"閉架資料（貸出・返却）", 376, 386},
        {u"CBzyoseki", u"除籍資料（貸出・返却）", 536, 386},
        {u"CBkaritouroku", u"仮登録資料（返却）", 376, 410},
        {u"CBmitouroku", u"未登録資料（返却）", 536, 410},
    }};
    for (std::size_t i = 0; i < kBoxes.size(); ++i) {
        CBswitches[i] =
            MakeBox(p, kBoxes[i].name, kBoxes[i].caption, kBoxes[i].left, kBoxes[i].top, i == 4 ? 220 : 160);
        // The boxes only show the settings: a click puts them back.
        CBswitches[i]->OnClick = [this](vcl::TObject*) {
            // Setting a box from code also fires its click. Without the flag, ShowLendingSettings
            // would call itself again through this handler.
            if (!m_settingBoxes)
                ShowLendingSettings();
        };
    }
    LclosePkasienv = MakeLink(p, u"LclosePkasienv", u"このパネルを閉じる", 24, 432);

    LclosePkasienv->OnClick = [this](vcl::TObject*) { m_form.Pkasienv->Hide(); };
    Bcallkasienv->OnClick = [this](vcl::TObject*) { CallProgram(u"Bcallkasienv"); };
    LopacCH->OnClick = [this](vcl::TObject*) { LopacCHClick(); };
}

// Fills the whole panel from the settings in memory and can be called at any time after
// BuildLendingSettings. It also undoes a click on a box that is for display only.
void TCounterSidePanels::ShowLendingSettings()
{
    const sx::LendingPanelTexts texts = sx::DeskLendingPanel(sx::LendingRulesEnv(), sx::ClassListEnv());
    // The texts go to the labels by index, so their order must be that of the value names in
    // BuildLendingSettings, and there may be no more of them than labels.
    for (std::size_t i = 0; i < texts.values.size(); ++i)
        Lkasienvvalues[i]->SetCaption(texts.values[i]);
    Lclassname->SetCaption(texts.className);
    Lclassname->SetVisible(!texts.classListWarning);
    Lclassname_keikoku->SetVisible(texts.classListWarning);
    const sx::DeskTerminalSettings& terminal = sx::CounterTerminalEnv();
    Ltimerzikan->SetCaption(sx::DeskTimerText(terminal));
    const std::array<bool, 11> switches = sx::DeskTerminalSwitches(terminal);
    m_settingBoxes = true;
    for (std::size_t i = 0; i < switches.size(); ++i)
        CBswitches[i]->SetChecked(switches[i]);
    m_settingBoxes = false;
}

void TCounterSidePanels::LopacCHClick()
{
    // The registration panel applies isbnEnabled to the same four controls when the settings are
    // read. No such read follows this click, so the controls are switched here by name.
    const sx::desk::AutoRegistrationTexts texts = sx::desk::ToggleAutoRegistration();
    Lopac->SetCaption(texts.value);
    m_form.LopacOK->SetCaption(texts.status);
    // The registration panel's ISBN entry, where that panel is built.
    for (const char16_t* name : {u"Eisbn", u"Lopactouroku", u"Lopac1", u"Lopac2"})
        if (auto* control = dynamic_cast<vcl::TControl*>(m_form.FindComponent(name)))
            control->SetEnabled(texts.isbnEnabled);
}

// ---- barcode format --------------------------------------------------------

void TCounterSidePanels::BuildBarcodeFormat()
{
    vcl::TPanel* p = m_form.Pbarcodeformat;
    Hint(p, u"現在の資料バーコードの形式設定値です。変更は、｛学校設定｝から｛システム設定｝で行います。");
    MakeLabel(p, u"Lusbarcap", u"＜利用者バーコード＞", 12, 10)->Font().SetStyle({vcl::fsBold});
    Lubarmode = MakeLabel(p, u"Lubarmode", u"", 160, 10);
    static constexpr std::array<const char16_t*, 11> kUserCaptions{
        u"全桁数：",         u"種別コード開始位置：", u"種別コード桁数：", u"種別コード開始位置：",
        u"種別コード桁数：", u"館番号開始位置：",     u"館番号桁数：",     u"年度開始位置：",
        u"年度桁数：",       u"利用者番号開始位置：", u"利用者番号桁数："};
    // The captions for the kind code stand twice in the list, so the labels are told apart by
    // position alone. The names must keep the order of userNumbers in the panel texts.
    static constexpr std::array<const char16_t*, 11> kUserNames{u"Luzenketa", u"Lusyust", u"Lusyulen", u"Lusikist",
                                                                u"Lusikilen", u"Lukanst", u"Lukanlen", u"Lunenst",
                                                                u"Lunenlen",  u"Lunumst", u"Lunumlen"};
    // Eleven rows from 34 end at 34 + 17 * 10 = 204, which leaves room for the custom strip at
    // 224.
    LabelColumn(p, kUserCaptions, kUserNames, 24, 190, 34, Lusernumbers);
    Puscustom = InnerPanel(p, u"Puscustom", 12, 224, 296, 26);
    MakeLabel(Puscustom, u"", u"カスタム番号：", 4, 4);
    MakeLabel(Puscustom, u"", u"生徒：", 100, 4);
    Lusseito = MakeLabel(Puscustom, u"Lusseito", u"", 136, 4);
    MakeLabel(Puscustom, u"", u"職員：", 166, 4);
    Lussyoku = MakeLabel(Puscustom, u"Lussyoku", u"", 202, 4);
    MakeLabel(Puscustom, u"", u"一般徒：", 228, 4);
    Lusippan = MakeLabel(Puscustom, u"Lusippan", u"", 276, 4);

    MakeLabel(p, u"Lbkbarcap", u"＜資料バーコード＞", 320, 10)->Font().SetStyle({vcl::fsBold});
    Lsbarmode = MakeLabel(p, u"Lsbarmode", u"", 460, 10);
    static constexpr std::array<const char16_t*, 7> kBookCaptions{
        u"全桁数：",     u"種別コード開始位置：", u"種別コード桁数：", u"館番号開始位置：",
        u"館番号桁数：", u"資料番号開始位置：",   u"資料番号桁数："};
    static constexpr std::array<const char16_t*, 7> kBookNames{u"Lszenketa", u"Lssyust", u"Lssyulen", u"Lskanst",
                                                               u"Lskanlen",  u"Lsnumst", u"Lsnumlen"};
    // Seven rows from 34 end at 34 + 17 * 6 = 136, above the custom strip at 156.
    LabelColumn(p, kBookCaptions, kBookNames, 332, 490, 34, Lbooknumbers);
    Pbkcustom = InnerPanel(p, u"Pbkcustom", 320, 156, 290, 26);
    MakeLabel(Pbkcustom, u"", u"カスタム番号：", 4, 4);
    MakeLabel(Pbkcustom, u"", u"資料識別：", 100, 4);
    Lbksikibetu = MakeLabel(Pbkcustom, u"Lbksikibetu", u"", 170, 4);

    Panel1 = MakeControl<vcl::TPanel>(p, u"Panel1", 12, 258, 596, 128);
    Hint(Panel1, u"資料の登録番号を正規のバーコード桁数ではなく、資料番号のみで入力する場合に指定します。"
                 u"（例：　1　と入力すれば資料番号1番を呼び出す）");
    CBbkawsnum =
        MakeBox(Panel1, u"CBbkawsnum", u"規定外のバーコードスキャンは、末尾6桁以下を登録番号とする", 10, 8, 470);
    CBbkawsnum2 =
        MakeBox(Panel1, u"CBbkawsnum2", u"規定外のバーコードスキャンは、末尾5桁以下を登録番号とする", 10, 32, 470);
    CBbkawsnum3 = MakeBox(Panel1, u"CBbkawsnum3", u"規定形式のバーコードを含め、常に上の設定を利用する", 10, 56, 470);
    Red(MakeLabel(Panel1, u"Lbkawsnote", u"※この設定を有効にすると、他館資料の識別は行いません。", 10, 86));
    Bbkforceok = MakeButton(Panel1, u"Bbkforceok", u"設定登録", 490, 90, 96, 28);
    Hint(Bbkforceok, u"変更した設定をシステムに登録します。登録しなければ、今回のみ有効です。");
    // Stays off until a click on one of the three boxes gives something to store.
    Bbkforceok->SetEnabled(false);
    LclosePbar = MakeLink(p, u"LclosePbar", u"このパネルを閉じる", 470, 394);

    // The three boxes share one handler and tell it which box was clicked, because the rules
    // between them are kept in forcedTail.
    CBbkawsnum->OnClick = [this](vcl::TObject*) { ForcedTailClick(ForcedTailBoxes::Box::LastSix, CBbkawsnum); };
    CBbkawsnum2->OnClick = [this](vcl::TObject*) { ForcedTailClick(ForcedTailBoxes::Box::LastFive, CBbkawsnum2); };
    CBbkawsnum3->OnClick = [this](vcl::TObject*) { ForcedTailClick(ForcedTailBoxes::Box::Always, CBbkawsnum3); };
    Bbkforceok->OnClick = [this](vcl::TObject*) { BbkforceokClick(); };
    LclosePbar->OnClick = [this](vcl::TObject*) { LclosePbarClick(); };
}

void TCounterSidePanels::ShowBarcodeFormat()
{
    const sx::BarcodePanelTexts t = sx::DeskBarcodePanel(sx::SystemEnv());
    // A part the layout lacks (position or length 0) shows "--".
    const auto shown = [](const UnicodeString& value) { return value == u"0" ? UnicodeString(u"--") : value; };
    Lsbarmode->SetCaption(t.bookMode);
    Lubarmode->SetCaption(t.userMode);
    // Label i takes number i, so the label arrays must be at least as long as the arrays in the
    // panel texts.
    for (std::size_t i = 0; i < t.bookNumbers.size(); ++i)
        Lbooknumbers[i]->SetCaption(shown(t.bookNumbers[i]));
    for (std::size_t i = 0; i < t.userNumbers.size(); ++i)
        Lusernumbers[i]->SetCaption(shown(t.userNumbers[i]));
    // The custom captions are filled in either case; only the visibility of their strips depends
    // on the barcode mode.
    Pbkcustom->SetVisible(t.bookCustomVisible);
    Lbksikibetu->SetCaption(sx::SystemEnv().book.identification);
    Puscustom->SetVisible(t.userCustomVisible);
    Lusseito->SetCaption(sx::SystemEnv().user.pupilCode);
    Lussyoku->SetCaption(sx::SystemEnv().user.staffCode);
    Lusippan->SetCaption(sx::SystemEnv().user.generalCode);
    // Builds the rule state anew from the setting in memory, so a box choice that is not in that
    // setting is dropped when the settings are read again. The store button goes off with it.
    forcedTail = ForcedTailBoxes(sx::SystemEnv().trailingDigitsRule);
    ShowForcedTailBoxes();
    Bbkforceok->SetEnabled(false);
}

void TCounterSidePanels::ShowForcedTailBoxes()
{
    // SetChecked fires the click handlers. With the flag on, ForcedTailClick returns early and the
    // three boxes are not taken for new choices.
    m_settingBoxes = true;
    CBbkawsnum->SetChecked(forcedTail.LastSix());
    CBbkawsnum2->SetChecked(forcedTail.LastFive());
    CBbkawsnum3->SetChecked(forcedTail.Always());
    m_settingBoxes = false;
}

void TCounterSidePanels::ForcedTailClick(ForcedTailBoxes::Box box, vcl::TCheckBox* sender)
{
    // The rules set the other boxes themselves; their clicks from here are not the user's.
    if (m_settingBoxes)
        return;
    // forcedTail works out what the click means for the other boxes. All three are then written
    // back from it, which may also undo the click just made.
    forcedTail.Click(box, sender->Checked());
    ShowForcedTailBoxes();
    Bbkforceok->SetEnabled(forcedTail.StoreEnabled());
}

void TCounterSidePanels::BbkforceokClick()
{
    // The button goes off before the write, so a second click cannot store the same choice twice.
    // Its state is kept in forcedTail as well, and the two are always changed together. For
    // results not listed below it stays off until the next box click.
    Bbkforceok->SetEnabled(false);
    forcedTail.SetStoreEnabled(false);
    const int result = sx::desk::StoreTrailingDigitsRule(forcedTail.Option());
    // Nothing was stored: the operator may try again.
    if (result == sx::desk::kLine8Locked || result == sx::desk::kLine8Unreadable ||
        result == sx::desk::kLine8NotWritten) {
        forcedTail.SetStoreEnabled(true);
        Bbkforceok->SetEnabled(true);
    }
}

void TCounterSidePanels::LclosePbarClick()
{
    // The panel is hidden first; then the focus goes back to the field that waits for a scan, so
    // the next barcode is not lost.
    m_form.Pbarcodeformat->Hide();
    FocusScanField();
}

// ---- user search -----------------------------------------------------------

void TCounterSidePanels::BuildUserSearch()
{
    vcl::TPanel* p = m_form.Puskensaku;
    MakeLabel(p, u"Luskensakucap", u"◇利用者の検索◇", 12, 8)->Font().SetStyle({vcl::fsBold});
    MakeLabel(p, u"Lkensakutaisyou", u"検索対象：", 24, 38);
    CBken0 = MakeBox(p, u"CBken0", u"生徒", 104, 36, 64);
    CBken1 = MakeBox(p, u"CBken1", u"職員", 174, 36, 64);
    CBken2 = MakeBox(p, u"CBken2", u"一般", 244, 36, 64);
    MakeLabel(p, u"Lusnamecap", u"利用者名：", 24, 70);
    Eusname = MakeControl<vcl::TEdit>(p, u"Eusname", 104, 66, 300, 24);
    Hint(Eusname, u"利用者名(姓のみ・名のみ・姓＋名）で検索します。"
                  u"姓名を入力する時は、姓と名の間にスペースを入れて下さい。");
    MakeLabel(p, u"Lusnameenter", u"エンター", 412, 70);
    MakeLabel(p, u"Lgaitousya", u"該当者一覧：", 24, 100);
    LBkensakudata = MakeControl<vcl::TListBox>(p, u"LBkensakudata", 24, 120, 552, 196);
    Hint(LBkensakudata, u"表示された利用者から、該当の利用者を選んで、クリックして下さい。");
    MakeLabel(p, u"Lkensakunote", u"処理対象の利用者をクリックして下さい。", 24, 326);
    LclosePuskensaku = MakeLink(p, u"LclosePuskensaku", u"このパネルを閉じる", 452, 326);

    for (vcl::TCheckBox* box : {CBken0, CBken1, CBken2}) {
        // Checked before OnClick is assigned, so building the panel does not run the handler.
        // Later clicks return the focus to the name, ready for Enter to search again with the new
        // choice.
        box->SetChecked(true);
        box->OnClick = [this](vcl::TObject*) {
            if (Eusname->Showing())
                m_form.FocusControl(Eusname);
        };
    }
    OnEnterKey(Eusname, [this] { EusnameEnter(); });
    LBkensakudata->OnClick = [this](vcl::TObject*) { LBkensakudataClick(); };
    LclosePuskensaku->OnClick = [this](vcl::TObject*) {
        Eusname->SetText(u"");
        LBkensakudata->Items().Clear();
        m_form.Puskensaku->Hide();
    };
}

void TCounterSidePanels::N31Click()
{
    // The result is an errno value: ENOENT means the index does not exist and has its own message,
    // while other nonzero values are reported as file errors. In both cases the panel is left as
    // it was.
    if (const int look = sx::desk::LookAtNameIndex(); look == ENOENT) {
        sx::ShowMessage(sx::desk::kNoNameIndexMessage);
        return;
    } else if (look != 0) {
        // Not "not made yet": the index could not be looked at.
        sx::ShowFileError(UnicodeString(sx::desk::kNameIndexRoot) + u"\\127", look, false);
        return;
    }
    // The old name and results are emptied on opening and on closing alike, so the panel never
    // comes up with an earlier search.
    Eusname->SetText(u"");
    LBkensakudata->Items().Clear();
    Toggle(m_form.Puskensaku);
    if (m_form.Puskensaku->Visible())
        m_form.FocusControl(Eusname);
}

void TCounterSidePanels::EusnameEnter()
{
    std::vector<UnicodeString> results;
    const UnicodeString filter = sx::desk::KindFilter(CBken0->Checked(), CBken1->Checked(), CBken2->Checked());
    // A negative result leaves the previous list on show; the list is emptied only when there is a
    // new one to put in.
    if (sx::desk::SearchUserByName(Eusname->Text(), filter, results) < 0)
        return;
    LBkensakudata->Items().Clear();
    for (const UnicodeString& line : results)
        LBkensakudata->Items().Add(line);
}

void TCounterSidePanels::LBkensakudataClick()
{
    const int index = LBkensakudata->ItemIndex();
    // A click on the empty part of the list can leave no selection, which gives index -1.
    if (index < 0 || index >= LBkensakudata->Count())
        return;
    const UnicodeString line = LBkensakudata->Items()[index];
    // The list can also hold notices in place of users; a click on one changes nothing and leaves
    // the panel open.
    if (sx::desk::IsNoticeLine(line))
        return;
    const auto fields = plat::SplitCommaText(line);
    // A user line is comma text with the number in front, and at least two fields are required
    // before it is used. For a line such as 12,Name the field receives 12. The number is only
    // placed and focused here; loading the user is left to the entry field.
    if (fields.size() >= 2) {
        if (m_form.CurrentPage() == sx::desk::kPageLending) {
            // The desk keeps its own copy of the user field, so it is set together with the edit.
            m_form.Desk().view.userField = fields[0];
            SetTextIfOther(m_form.Ekasiuserbar, fields[0]);
            m_form.FocusControl(m_form.Ekasiuserbar);
        } else if (m_form.CurrentPage() == sx::desk::kPageReservation) {
            SetTextIfOther(m_form.Eyoyakuuserbar, fields[0]);
            m_form.FocusControl(m_form.Eyoyakuuserbar);
        }
    }
    // Closes on the return page too, where the number is not put anywhere.
    m_form.Puskensaku->Hide();
}

// ---- new user --------------------------------------------------------------

void TCounterSidePanels::BuildNewUser()
{
    vcl::TPanel* p = m_form.Pusertouroku;
    MakeLabel(p, u"Lusertourokucap", u"◇利用者の登録◇", 12, 8)->Font().SetStyle({vcl::fsBold});
    MakeLabel(p, u"Luseridcap", u"利用者ID：", 24, 40);
    Luseridtouroku = MakeLabel(p, u"Luseridtouroku", u"", 104, 40);
    Lmkusermode = Red(MakeLabel(p, u"Lmkusermode", u"", 300, 40));

    Pseito = InnerPanel(p, u"Pseito", 16, 72, 568, 44);
    Enen = MakeControl<vcl::TEdit>(Pseito, u"Enen", 8, 10, 50, 24);
    MakeLabel(Pseito, u"", u"年", 62, 14);
    Ekumi = MakeControl<vcl::TEdit>(Pseito, u"Ekumi", 90, 10, 80, 24);
    MakeLabel(Pseito, u"", u"組", 174, 14);
    Eseki = MakeControl<vcl::TEdit>(Pseito, u"Eseki", 202, 10, 50, 24);
    MakeLabel(Pseito, u"", u"席", 256, 14);

    // Lies on the same spot as Pseito; ShowNewUserKind shows at most one of the two.
    Psyokuin = InnerPanel(p, u"Psyokuin", 16, 72, 568, 44);
    MakeLabel(Psyokuin, u"", u"所属：", 8, 14);
    CBsyozoku = MakeControl<vcl::TComboBox>(Psyokuin, u"CBsyozoku", 56, 10, 300, 24);
    CBsyozoku->SetStyle(vcl::csDropDownList);
    Bsyozoku = MakeButton(Psyokuin, u"Bsyozoku", u"設定", 366, 8, 64, 28);

    MakeLabel(p, u"Lnamecap", u"氏名：", 24, 132);
    Ename = MakeControl<vcl::TEdit>(p, u"Ename", 104, 128, 300, 24);

    Pgaibu = InnerPanel(p, u"Pgaibu", 16, 164, 568, 80);
    MakeLabel(Pgaibu, u"", u"住所：", 8, 8);
    Eadrs = MakeControl<vcl::TEdit>(Pgaibu, u"Eadrs", 88, 4, 460, 24);
    MakeLabel(Pgaibu, u"", u"連絡先：（電話番号など）", 8, 44);
    Erenrakusaki = MakeControl<vcl::TEdit>(Pgaibu, u"Erenrakusaki", 200, 40, 200, 24);

    Buseradd = MakeButton(p, u"Buseradd", u"登録", 372, 300, 96, 28);
    Busercan = MakeButton(p, u"Busercan", u"登録中止", 480, 300, 96, 28);

    // Makes an Enter action that goes to the given control. It holds copies of the pointers, so it
    // can outlive this method, and it does nothing when the target is hidden or disabled.
    const auto moveTo = [this](vcl::TWinControl* next) {
        return [this, next] {
            if (next->Showing() && next->EnabledChain())
                m_form.FocusControl(next);
        };
    };
    OnEnterKey(Enen, moveTo(Ekumi));
    OnEnterKey(Ekumi, moveTo(Eseki));
    OnEnterKey(Eseki, moveTo(Ename));
    // The target is chosen when Enter is pressed, not when the panel is built, because the kind
    // changes with each user. Kind 3 goes on to the address; the other kinds go straight to the
    // button.
    OnEnterKey(Ename, [this, moveTo] { (m_newUserKind == 3 ? moveTo(Eadrs) : moveTo(Buseradd))(); });
    OnEnterKey(Eadrs, moveTo(Erenrakusaki));
    OnEnterKey(Erenrakusaki, moveTo(Buseradd));
    CBsyozoku->OnSelect = [this, moveTo](vcl::TObject*) { moveTo(Ename)(); };
    Bsyozoku->OnClick = [this](vcl::TObject*) {
        sx::desk::CallAffiliationEditor();
        // The choice is kept by position, not by text. If position 4 was chosen and the list comes
        // back with three entries, the box is left without a choice; -1 stays -1.
        const int chosen = CBsyozoku->ItemIndex();
        CBsyozoku->Items().Clear();
        for (const UnicodeString& item : sx::desk::DeskAffiliations())
            CBsyozoku->Items().Add(item);
        CBsyozoku->SetItemIndex(chosen < CBsyozoku->Items().Count() ? chosen : -1);
    };
    Buseradd->OnClick = [this](vcl::TObject*) { BuseraddClick(); };
    Busercan->OnClick = [this](vcl::TObject*) { BusercanClick(); };
}

void TCounterSidePanels::ShowNewUserKind(int kind)
{
    // The kind is kept twice: the member steers the Enter key, and the tag is what
    // NewUserFromPanel puts into the entry. Setting either alone would let them differ.
    m_newUserKind = kind;
    Luseridtouroku->SetTag(kind);
    Pseito->SetVisible(kind == 1);
    Psyokuin->SetVisible(kind == 2);
    Pgaibu->SetVisible(kind == 3);
}

void TCounterSidePanels::OpenNewUser(int kind, UnicodeStringView userNumber, UnicodeStringView modeText,
                                     const sx::lending::UserLendingValues& values)
{
    // Filled before the fields, because the affiliation index below is checked against the number
    // of items.
    CBsyozoku->Items().Clear();
    for (const UnicodeString& item : sx::desk::DeskAffiliations())
        CBsyozoku->Items().Add(item);
    Luseridtouroku->SetCaption(userNumber);
    Lmkusermode->SetCaption(modeText);
    ShowNewUserKind(kind);
    // A file that marks the user invalid or not updated fills the fields; a
    // new user finds what the fields last held.
    if (modeText != u"新規登録") {
        const sx::desk::StoredUserTexts stored = sx::desk::ReadStoredUserTexts(kind, userNumber);
        Enen->SetText(values.gradeText);
        // For class and name the stored text wins, and the lending value is used only when the
        // stored one is empty.
        Ekumi->SetText(stored.classText.empty() ? values.classText : stored.classText);
        Eseki->SetText(values.seat);
        Ename->SetText(stored.name.empty() ? values.name : stored.name);
        Eadrs->SetText(values.address);
        Erenrakusaki->SetText(values.contact);
        // For kind 2 the grade number serves as the index into the affiliation list. With five
        // items, 0 to 4 select one, while 5 or a negative number selects none.
        if (kind == 2)
            CBsyozoku->SetItemIndex(
                values.gradeNumber >= 0 && values.gradeNumber < CBsyozoku->Items().Count() ? values.gradeNumber : -1);
    }
    // The pages are locked while a user is being entered, so the user field that NewUserFromPanel
    // reads cannot be changed there. Both the register and the cancel button unlock them.
    m_form.PCcounter->SetEnabled(false);
    m_form.Pusertouroku->Show();
    m_form.Pusertouroku->BringToFront();
    vcl::TWinControl* first = kind == 1   ? static_cast<vcl::TWinControl*>(Enen)
                              : kind == 2 ? static_cast<vcl::TWinControl*>(CBsyozoku)
                                          : static_cast<vcl::TWinControl*>(Ename);
    if (first->Showing())
        m_form.FocusControl(first);
}

sx::desk::NewUserEntry TCounterSidePanels::NewUserFromPanel() const
{
    sx::desk::NewUserEntry e;
    e.kind = Luseridtouroku->Tag();
    // The id comes from the user field of the lending page, not from the caption on this panel.
    e.userId = m_form.Ekasiuserbar->Text();
    e.grade = Enen->Text();
    e.classText = Ekumi->Text();
    e.seat = Eseki->Text();
    e.name = Ename->Text();
    e.affiliation = CBsyozoku->ItemIndex();
    e.address = Eadrs->Text();
    e.contact = Erenrakusaki->Text();
    return e;
}

void TCounterSidePanels::BuseraddClick()
{
    sx::desk::CounterDesk& desk = m_form.Desk();
    // The desk's view and the real control each hold this state, so both are set.
    desk.view.pageControlEnabled = true;
    m_form.PCcounter->SetEnabled(true);
    const sx::desk::NewUserEntry entry = NewUserFromPanel();
    const sx::desk::NewUserResult r = sx::desk::RegisterDeskUser(entry);
    // On any result but a created file, the panel stays open with its entries and the desk keeps
    // its present user.
    if (r.result != sx::lending::kUserFileCreated)
        return;
    // The flow takes the user again from the file just written, so the loans
    // that follow record its grade and class, and the due date of its kind.
    desk.LoadLendingUser(entry.kind, entry.userId, 0);
    // The due date goes into the view first and then into the four labels, so the desk and the
    // window show the same day.
    desk.view.due = sx::lending::ShowDueDate(entry.kind);
    m_form.Lhyear->SetCaption(desk.view.due.Lhyear);
    m_form.Lhmonth->SetCaption(desk.view.due.Lhmonth);
    m_form.Lhday->SetCaption(desk.view.due.Lhday);
    m_form.Lhweek->SetCaption(desk.view.due.Lhweek);
    desk.view.lendingUserInfo = r.infoText;
    m_form.Lkasiuserinfo->SetCaption(r.infoText);
    m_form.Pusertouroku->Hide();
    // The user is settled now, so the book field is emptied and gets the focus for the next scan.
    desk.view.lendingBookField.clear();
    m_form.Ekasisiryoubar->SetText(u"");
    if (m_form.CurrentPage() == sx::desk::kPageLending && m_form.Ekasisiryoubar->Showing())
        m_form.FocusControl(m_form.Ekasisiryoubar);
}

void TCounterSidePanels::BusercanClick()
{
    sx::desk::CounterDesk& desk = m_form.Desk();
    m_form.Pusertouroku->Hide();
    desk.view.pageControlEnabled = true;
    m_form.PCcounter->SetEnabled(true);
    // The user was never registered: no book may go to them.
    desk.lending.ClearUser();
    // Together with the cleared user this takes the desk back to waiting for a user. The view
    // texts and the controls are separate copies and are emptied in pairs.
    desk.processState = sx::desk::kStateIdle;
    desk.view.lendingUserInfo.clear();
    desk.view.userField.clear();
    m_form.Lkasiuserinfo->SetCaption(u"");
    m_form.Ekasiuserbar->SetText(u"");
    if (m_form.CurrentPage() == sx::desk::kPageLending && m_form.Ekasiuserbar->Showing())
        m_form.FocusControl(m_form.Ekasiuserbar);
}

// ---- day history -----------------------------------------------------------

void TCounterSidePanels::BuildDayHistory()
{
    vcl::TPanel* p = m_form.Prireki;
    MakeLabel(p, u"Lrirekicap", u"◇貸出返却処理の履歴", 12, 8)->Font().SetStyle({vcl::fsBold});
    MakeLabel(p, u"Lrirekidatecap", u"履歴を表示する日：", 24, 42);
    Erirekidate = MakeControl<vcl::TEdit>(p, u"Erirekidate", 160, 38, 110, 24);
    MakeLabel(p, u"Lrirekiform", u"yyyymmdd", 278, 42);
    Brirekiagain = MakeButton(p, u"Brirekiagain", u"再指定", 360, 36, 80, 28);
    LBkasirireki = MakeControl<vcl::TListBox>(p, u"LBkasirireki", 24, 72, 390, 286);
    Lrirekinum = MakeLabel(p, u"Lrirekinum", u"", 24, 366);
    struct Detail {
        const char16_t* caption;
        const char16_t* name;
        vcl::TLabel** label;
    };
    // Each row holds the address of a label member, so the loop can store the new label straight
    // into it. Rows are 26 apart: the third is at 80 + 26 * 2 = 132.
    const std::array<Detail, 6> details{{{u"処理：", u"LrirekiMODE", &LrirekiMODE},
                                         {u"登録番号：", u"LrirekiZNUM", &LrirekiZNUM},
                                         {u"利用者ID：", u"LrirekiID", &LrirekiID},
                                         {u"学年：", u"LrirekiNEN", &LrirekiNEN},
                                         {u"組：", u"LrirekiKUMI", &LrirekiKUMI},
                                         {u"分類：", u"LrirekiBUN", &LrirekiBUN}}};
    for (std::size_t i = 0; i < details.size(); ++i) {
        const int y = 80 + 26 * static_cast<int>(i);
        MakeLabel(p, u"", details[i].caption, 430, y);
        *details[i].label = MakeLabel(p, details[i].name, u"", 520, y);
    }
    LclosePrireki = MakeLink(p, u"LclosePrireki", u"このパネルを閉じる", 490, 366);

    OnEnterKey(Erirekidate, [this] { LoadDayHistory(); });
    // Empties the list, the details and the date, so that the operator types another day and loads
    // it with Enter.
    Brirekiagain->OnClick = [this](vcl::TObject*) {
        LBkasirireki->Items().Clear();
        for (vcl::TLabel* label : {LrirekiMODE, LrirekiZNUM, LrirekiID, LrirekiNEN, LrirekiKUMI, LrirekiBUN})
            label->SetCaption(u"");
        Erirekidate->SetText(u"");
        m_form.FocusControl(Erirekidate);
    };
    LBkasirireki->OnClick = [this](vcl::TObject*) { LBkasirirekiClick(); };
    LclosePrireki->OnClick = [this](vcl::TObject*) { m_form.Prireki->Hide(); };
}

void TCounterSidePanels::N23Click()
{
    // Does not use Toggle, because the list has to be loaded before the panel is shown and closing
    // needs no load.
    if (m_form.Prireki->Visible()) {
        m_form.Prireki->Hide();
        return;
    }
    // LoadDayHistory hands the lines on show to the loader, so emptying the list first makes it
    // start from nothing. The date in the edit is kept.
    LBkasirireki->Items().Clear();
    for (vcl::TLabel* label : {LrirekiMODE, LrirekiZNUM, LrirekiID, LrirekiNEN, LrirekiKUMI, LrirekiBUN})
        label->SetCaption(u"");
    LoadDayHistory();
    m_form.Prireki->Show();
    m_form.Prireki->BringToFront();
    m_form.FocusControl(Erirekidate);
}

void TCounterSidePanels::LoadDayHistory()
{
    // The present lines go in with the date, and the lines that come back replace them. A negative
    // result leaves both the list and the count as they were.
    sx::desk::DayHistoryList list;
    for (int i = 0; i < LBkasirireki->Count(); ++i)
        list.lines.push_back(LBkasirireki->Items()[i]);
    if (sx::desk::LoadDayHistory(Erirekidate->Text(), list) < 0)
        return;
    LBkasirireki->Items().Clear();
    for (const UnicodeString& line : list.lines)
        LBkasirireki->Items().Add(line);
    Lrirekinum->SetCaption(list.countText);
}

void TCounterSidePanels::LBkasirirekiClick()
{
    const int index = LBkasirireki->ItemIndex();
    // With no valid selection an empty line takes the same path, so the six labels are still
    // written from the detail record.
    const UnicodeString line = index >= 0 && index < LBkasirireki->Count() ? LBkasirireki->Items()[index] : u"";
    sx::desk::DayHistoryDetail d;
    sx::desk::DayHistoryLineDetail(line, d);
    LrirekiMODE->SetCaption(d.mode);
    LrirekiZNUM->SetCaption(d.accession);
    LrirekiID->SetCaption(d.user);
    LrirekiNEN->SetCaption(d.grade);
    LrirekiKUMI->SetCaption(d.classText);
    LrirekiBUN->SetCaption(d.classGroup);
}

// ---- calendar --------------------------------------------------------------

void TCounterSidePanels::BuildCalendar()
{
    vcl::TPanel* p = m_form.Pcal;
    Lcal = MakeLink(p, u"Lcal", u"返却日変更カレンダーを表示", 8, 8);
    Hint(Lcal,
         u"呼び出した利用者への返却期限を、一時的に変更するには、ここをクリックしてカレンダーを表示させて下さい。");
    LcloseCal = MakeLink(p, u"LcloseCal", u"閉じる", 250, 8);
    Lcaldate = MakeLabel(p, u"Lcaldate", u"", 12, 42);
    Lcaldate->Font().SetStyle({vcl::fsBold});
    Nbeformon = MakeButton(p, u"Nbeformon", u"前月", 150, 38, 64, 28);
    Hint(Nbeformon, u"前月を表示します。");
    Bnextmon = MakeButton(p, u"Bnextmon", u"翌月", 222, 38, 64, 28);
    Hint(Bnextmon, u"次月を表示します。");
    SGentyouCal2 = MakeControl<vcl::TStringGrid>(p, u"SGentyouCal2", 8, 72, 286, 182);
    // No row or column is fixed, so a click can select any cell. Seven columns of 39 and seven
    // rows of 23 take 273 by 161 before the grid lines, which fits the 286 by 182 control without
    // scroll bars.
    SGentyouCal2->SetColCount(7);
    SGentyouCal2->SetRowCount(7);
    SGentyouCal2->SetFixedCols(0);
    SGentyouCal2->SetFixedRows(0);
    SGentyouCal2->SetDefaultColWidth(39);
    SGentyouCal2->SetDefaultRowHeight(23);
    SGentyouCal2->SetScrollBars(vcl::ssNone);
    Hint(SGentyouCal2, u"クリックした年月日を、一時的な返却期限日に指定します。");
    // The panel starts visible at its collapsed height, which leaves the link at the top within
    // reach to open it.
    p->SetHeight(sx::desk::kCalendarCollapsed);
    p->SetVisible(true);

    Lcal->OnClick = [this](vcl::TObject*) {
        // The calendar object decides from its own height whether to open or close, so it is given
        // the panel's real height first. The result is then copied back.
        calendar.SetHeight(m_form.Pcal->Height());
        calendar.ToggleHeight();
        m_form.Pcal->SetHeight(calendar.Height());
    };
    LcloseCal->OnClick = [this](vcl::TObject*) {
        calendar.Collapse();
        m_form.Pcal->SetHeight(calendar.Height());
    };
    Bnextmon->OnClick = [this](vcl::TObject*) {
        // The calendar object steps the month and settles the year; its values are read back and
        // used to draw, so no month arithmetic is needed here.
        calendar.NextMonth();
        ShowCalendarMonth(calendar.Year(), calendar.Month());
    };
    Nbeformon->OnClick = [this](vcl::TObject*) {
        calendar.PreviousMonth();
        ShowCalendarMonth(calendar.Year(), calendar.Month());
    };
    SGentyouCal2->OnClick = [this](vcl::TObject*) { SGentyouCal2Click(); };
    SGentyouCal2->OnDrawCell = [this](vcl::TObject*, int col, int row, const vcl::TRect& rect, vcl::TGridDrawState) {
        SGentyouCal2DrawCell(col, row, rect);
    };
}

void TCounterSidePanels::ShowCalendarMonth(int year, int month)
{
    calendar.ShowMonth(year, month);
    // The date control on the main form is moved along, always to the first, a day that exists in
    // each month.
    m_form.CALdate->SetDate(year, month, 1);
    const sx::lending::MonthGrid& grid = calendar.Grid();
    // The grid data is indexed by row and then column, while SetCells takes the column first.
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 7; ++col)
            SGentyouCal2->SetCells(col, row, grid.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)]);
    Lcaldate->SetCaption(grid.caption);
}

void TCounterSidePanels::SGentyouCal2Click()
{
    calendar.SetHeight(m_form.Pcal->Height());
    sx::lending::DueDateLabels labels;
    // A cell that gives no day returns false, and the due date and the panel stay unchanged.
    if (!calendar.ChooseDay(SGentyouCal2->Cells(SGentyouCal2->Col(), SGentyouCal2->Row()), labels))
        return;
    // Only the desk's view and the labels change, not the lending settings, so the chosen day is a
    // temporary due date. ShowDueDate replaces it when a new user is registered.
    m_form.Desk().view.due = labels;
    m_form.Lhyear->SetCaption(labels.Lhyear);
    m_form.Lhmonth->SetCaption(labels.Lhmonth);
    m_form.Lhday->SetCaption(labels.Lhday);
    m_form.Lhweek->SetCaption(labels.Lhweek);
    // ChooseDay may have changed the calendar's height, so the panel follows it.
    m_form.Pcal->SetHeight(calendar.Height());
}

void TCounterSidePanels::SGentyouCal2DrawCell(int col, int row, const vcl::TRect& rect)
{
    sx::forms::DrawCalendarCell(*SGentyouCal2, col, row, rect);
}

// ---- menus -----------------------------------------------------------------

void TCounterSidePanels::BindMenus()
{
    // The lambdas below that capture f by reference are bound to the form itself, not to this
    // local name, so they stay valid after the method returns.
    TMainForm& f = m_form;
    f.N13->OnClick = [&f](vcl::TObject*) { Toggle(f.Pkasienv); };
    f.N8->OnClick = [&f](vcl::TObject*) { Toggle(f.Pbarcodeformat); };
    f.N23->OnClick = [this](vcl::TObject*) { N23Click(); };
    // A hint the menu item already has is kept.
    if (f.N23->Hint().empty())
        f.N23->SetHint(u"貸出返却の処理履歴を確認します。");
    // The reservation-status check is kept as a command that changes nothing.
    f.N22->OnClick = [](vcl::TObject*) { sx::lending::ScanReservationFiles(1); };
    f.N31->OnClick = [this](vcl::TObject*) { N31Click(); };
    // The command text is the key under which CallDeskProgram finds the program, so it must match
    // the table and not merely the menu item.
    f.N33->OnClick = [this](vcl::TObject*) { CallProgram(u"N33"); };
    f.N17->OnClick = [this](vcl::TObject*) { CallProgram(u"N17"); };
    f.N18->OnClick = [this](vcl::TObject*) { CallProgram(u"N18"); };
    f.N20->OnClick = [this](vcl::TObject*) { CallProgram(u"N20"); };
    f.N24->OnClick = [](vcl::TObject*) { sx::desk::OpenPrintMacroPage(); };
    f.N26->OnClick = [this](vcl::TObject*) { N26Click(); };
    f.N27->OnClick = [this](vcl::TObject*) { N27Click(); };
    f.detanobakkuappu1->OnClick = [this](vcl::TObject*) { DataBackupClick(); };
    // Set at first activation, when the mark can be taken from the window placement rather than
    // from the menu item's own state.
    f.firstActivationHandlers.push_back([&f] { f.N27->SetChecked(f.Placement().KeepChecked()); });

    // The class display mode's mark follows the mode read at start.
    f.firstActivationHandlers.push_back([&f] { f.classDisplay.Mark(sx::lending::ClassDisplayModeEnv()); });
}

void TCounterSidePanels::N27Click()
{
    // The present position and size go in with the click. The mark is then read back from the
    // placement, so it shows what was really kept.
    m_form.Placement().KeepAtExit(RectOf(m_form));
    m_form.N27->SetChecked(m_form.Placement().KeepChecked());
}

void TCounterSidePanels::N26Click()
{
    sx::WindowRect rect = RectOf(m_form);
    // The rectangle is handed over by name and applied afterwards, so what the call leaves in it
    // decides the new bounds. The mark is read again because the call may have changed it.
    m_form.Placement().BackToOriginal(rect);
    m_form.SetBounds(rect.left, rect.top, rect.width, rect.height);
    m_form.N27->SetChecked(m_form.Placement().KeepChecked());
}

void TCounterSidePanels::DataBackupClick()
{
    sx::ShowMessage(sx::desk::kBackupNotice);
    sx::ShowMessage(sx::desk::kBackupFolderNotice);
    SDfile->SetFileName(sx::desk::kBackupDefaultName);
    // Cancelling the dialog ends here, before any backup work has begun.
    if (!SDfile->Execute())
        return;
    sx::desk::RunDataBackup(SDfile->FileName());
}

// ---- dragging --------------------------------------------------------------

void TCounterSidePanels::BindDrag()
{
    TMainForm& f = m_form;
    // Six panels share one drag state and one set of handlers; the sender tells which panel to
    // move. Pbooktouroku is among them although its controls are built by the registration panel.
    for (vcl::TPanel* panel : {f.Pbarcodeformat, f.Pkasienv, f.Pbooktouroku, f.Puskensaku, f.Pusertouroku, f.Prireki}) {
        panel->OnMouseDown = [this](vcl::TObject* s, vcl::TMouseButton b, vcl::TShiftState sh, int x, int y) {
            PbarcodeformatMouseDown(s, b, sh, x, y);
        };
        panel->OnMouseMove = [this](vcl::TObject* s, vcl::TShiftState sh, int x, int y) {
            PbarcodeformatMouseMove(s, sh, x, y);
        };
        panel->OnMouseUp = [this](vcl::TObject* s, vcl::TMouseButton b, vcl::TShiftState sh, int x, int y) {
            PbarcodeformatMouseUp(s, b, sh, x, y);
        };
    }
}

namespace {
sx::MouseButton ButtonOf(vcl::TMouseButton button)
{
    // Whatever is neither left nor right counts as the middle button.
    return button == vcl::mbLeft    ? sx::MouseButton::Left
           : button == vcl::mbRight ? sx::MouseButton::Right
                                    : sx::MouseButton::Middle;
}
} // namespace

void TCounterSidePanels::PbarcodeformatMouseDown(vcl::TObject*, vcl::TMouseButton button, vcl::TShiftState, int, int)
{
    // Uses the cursor's screen position, because the x and y of the event are relative to the
    // panel, which itself moves. If panel and cursor both go 10 to the right, the relative x stays
    // the same and the drag would seem to stand still.
    const vcl::TPoint cursor = vcl::Mouse->CursorPos();
    drag.MouseDown(ButtonOf(button), cursor.X, cursor.Y);
}

void TCounterSidePanels::PbarcodeformatMouseMove(vcl::TObject* sender, vcl::TShiftState, int, int)
{
    const vcl::TPoint cursor = vcl::Mouse->CursorPos();
    auto* panel = dynamic_cast<vcl::TPanel*>(sender);
    // A sender that is not a panel gives a null rectangle, so the drag state still hears of the
    // move but nothing is placed.
    sx::WindowRect rect = panel ? RectOf(*panel) : sx::WindowRect{};
    // The drag state writes the new position into rect and returns true when it is to be applied.
    if (drag.MouseMove(panel ? &rect : nullptr, cursor.X, cursor.Y) && panel)
        panel->SetBounds(rect.left, rect.top, rect.width, rect.height);
}

void TCounterSidePanels::PbarcodeformatMouseUp(vcl::TObject*, vcl::TMouseButton button, vcl::TShiftState, int, int)
{
    // The button is passed on so that the drag state can tell whether this release ends the drag.
    drag.MouseUp(ButtonOf(button));
}
