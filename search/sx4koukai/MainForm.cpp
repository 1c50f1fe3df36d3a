/*
 * Runs the library's book search page: new books by class, keyword search, data updates and the
 * settings panel. Creation loads the publish information, the local settings and the catalogue
 * into members that the click handlers read later. Class buttons and searches share the one list
 * dialog, while a result of a single book goes straight to the detail dialog; both dialogs must
 * exist before either is used. An installed update restarts the program instead of reloading the
 * catalogue in place.
 */
#include "MainForm.h"

#include "ItiranDialog.h"
#include "MsgDialog.h"
#include "SyousaiDialog.h"
#include "common/LockFiles.h"
#include "common/UiHooks.h"
#include "common/forms/PageBuild.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "search/PublishedSearch.h"
#include "search/PublishedSearchStart.h"
#include "search/PublishedUpdate.h"
#include "vcl/AdvSmoothPanel.h"
#include "vcl/Buttons.h"
#include "vcl/StdCtrls.h"

// Set at the end of the constructor and cleared by the destructor of the same form.
TMainForm* MainForm = nullptr;

using sx::forms::MakeButton;
using sx::forms::MakeControl;
using sx::forms::MakeEdit;
using sx::forms::MakeLabel;
using sx::forms::MakeLink;
using sx::forms::MakePanel;
namespace search = sx::search;

namespace {

// Texts of one class button. under may be an empty string but not null, because BuildClassPanel
// reads its first character.
struct ClassButtonDesign {
    const char16_t* name;
    const char16_t* caption;
    const char16_t* under;
    const char16_t* hint;
};
// The position is the class index. BB00Click uses the same index for search::ClassButtons() and
// m_catalogue.newBooks, so the order here must match both.
const ClassButtonDesign kClassButtons[11] = {
    {u"BB00", u"総記(000)", u"図書･百科事典など", u"しんぶん（新聞）・ひゃっかじてん（百科事典）　　など"},
    {u"BB01", u"哲学(100)", u"心理学･宗教など",
     u"てつがく（哲学）・しんりがく（心理学）・どうとく・しゅうきょう（宗教）　など"},
    {u"BB02", u"歴史(200)", u"地理･伝記など", u"れきし（歴史）・でんき（伝記）・ちり（地理）　など"},
    {u"BB03", u"社会(300)", u"政治･経済･教育など", u"せいじ（政治）・ほうりつ（法律）・きょういく（教育）　など"},
    {u"BB04", u"自然(400)", u"数学･理科･医学", u"すうがく（数学）・しぜん（自然科学）・いがく（医学）　など"},
    {u"BB05", u"技術(500)", u"工業･家政学など", u"こうがく（工学）・こうぎょう（工業）・かてい（家庭）　など"},
    {u"BB06", u"産業(600)", u"商業･運輸通信など", u"のうぎょう（農業）・しょうぎょう（商業）　など"},
    {u"BB07", u"芸術(700)", u"スポーツ･娯楽など",
     u"えほん（絵本）・びじゅつ（美術）・おんがく（音楽）・スポーツ・げいのう（芸能）・ごらく（娯楽）　など"},
    {u"BB08", u"言語(800)", u"日本語･外国語", u"いろいろな国のことが（各国の言語）"},
    {u"BB09", u"文学(900)", u"小説･詩歌など", u"しょうせつ（小説）・ものがたり（物語）・し（詩）・うた（歌）　など"},
    {u"BB10", u"分類不明", u"", u"分類番号が未入力か不明の資料をリストします。"},
};

// These texts appear in Lsetexp while the mouse is over a settings row. The handlers keep only the
// pointer, which works because string literals live as long as the program.
const char16_t* const kUpdateExplanation =
    u"このメニューを起動するとき、インターネットを利用して、資料を表示する為の最新のデータがあるかをチェックします。"
    u"この機能を利用するには、インターネットへの接続環境が必要です。";
const char16_t* const kNoticesExplanation =
    u"このメニューを起動するとき、インターネットを利用して、図書館からの連絡を受信します。"
    u"この機能を利用するには、インターネットへの接続環境が必要です。";
const char16_t* const kCountExplanation =
    u"新着図書を表示する最大数を指定します。上限を大きくすると、このメニューの起動に時間がかかる場合があります。";
const char16_t* const kLimitExplanation =
    u"資料検索で、ヒットする資料の上限を指定します。上限を小さくすると、検索対象からもれる資料が出ますが、"
    u"上限を大きくすると、ヒットする資料が増えすぎて、目的の本を探しにくくなる場合があります。";
const char16_t* const kModeExplanation =
    u"複数の検索語で検索した時の動作を指定します。「一致率順(OR)」を指定すると、検索語が一つでも一致するとヒットデータとして"
    u"抽出します。「AND検索」を指定すると、指定した検索語が全て一致した場合のみ、抽出データとします。";

} // namespace

// Builds the controls only; files are read in FormCreate, which already needs the labels and radio
// buttons made here.
TMainForm::TMainForm(vcl::TComponent* owner) : vcl::TForm(owner, u"MainForm")
{
    SetCaption(u"WEB図書検索ページ");
    SetPosition(vcl::poScreenCenter);
    SetClientSize(960, 680);
    SetShowHint(true);

    MakeLabel(this, u"Lwelcome", u"ようこそ図書検索ページへ", 16, 8, 400, 32)->Font().SetHeight(-24);
    Ltitle = MakeLabel(this, u"Ltitle", u"図書館", 440, 12, 500, 28);
    Ltitle->Font().SetHeight(-20);
    MakeLabel(this, u"Lintro",
              u"このメニューからは、図書館に新しく入った本の一覧を確認したり、本校の図書館にどんな本があるかを"
              u"調べることができます。",
              16, 44, 920, 40)
        ->SetWordWrap(true);
    // Never visible: it merely carries the start folder that FormCreate puts in.
    Lsyspath = MakeLabel(this, u"Lsyspath", u"", 0, 0, 10, 10);
    Lsyspath->SetVisible(false);

    BuildClassPanel();
    BuildSearchPanel();

    MakeLabel(this, u"Lgenzai", u"現在表示できる情報は、", 16, 574, 180, 20);
    // The dashes stay when no catalogue could be loaded.
    Ldate = MakeLabel(this, u"Ldate", u"----年--月--日", 196, 574, 140, 20);
    MakeLabel(this, u"Lnomono", u"のものです。", 336, 574, 100, 20);
    MakeLabel(this, u"Lnewinfo",
              u"最新の情報があるかも知れません。次のボタンをクリックして、新しい情報をダウンロードして下さい。", 16, 598,
              700, 20);
    Bdatakousin = MakeButton(this, u"Bdatakousin", u"データの更新", 720, 590, 110, 32);
    Bdatakousin->OnClick = [this](vcl::TObject* s) { BdatakousinClick(s); };
    BBclose = MakeControl<vcl::TBitBtn>(this, u"BBclose", 760, 632, 180, 36);
    BBclose->SetKind(vcl::bkClose);
    BBclose->SetCaption(u"このメニューを終了する");
    Lver = MakeLink(this, u"Lver", u"バージョン", 16, 644);
    Lver->OnClick = [this](vcl::TObject* s) { LverClick(s); };
    Lhelp = MakeLink(this, u"Lhelp", u"このメニューの説明", 120, 644);
    Lhelp->OnClick = [this](vcl::TObject* s) { LhelpClick(s); };
    Lsettei = MakeLink(this, u"Lsettei", u"動作設定", 280, 644);
    Lsettei->OnClick = [this](vcl::TObject* s) { LsetteiClick(s); };
    Lmsgari = MakeLink(this, u"Lmsgari", u"図書館からのお知らせを表示", 400, 644);
    Lmsgari->SetVisible(false);
    Lmsgari->OnClick = [this](vcl::TObject* s) { LmsgariClick(s); };

    BuildSettingsPanel();

    OnCreate = [this](vcl::TObject* s) { FormCreate(s); };
    OnActivate = [this](vcl::TObject* s) { FormActivate(s); };
    MainForm = this;
}

TMainForm::~TMainForm()
{
    // Components are destroyed before the members, which their handlers still refer to through
    // this.
    DestroyComponents();
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::BuildClassPanel()
{
    PBunrui = MakeControl<vcl::TAdvSmoothPanel>(this, u"PBunrui", 16, 92, 928, 270);
    PBunrui->SetCaption(u"");
    MakeLabel(PBunrui, u"Lbunrui1", u"本の分類ごとに新しく入った本を表示します。", 16, 8, 400, 20);
    MakeLabel(PBunrui, u"Lbunrui2", u"ボタンをクリックして下さい。", 420, 8, 300, 20);
    for (int i = 0; i < 11; ++i) {
        const ClassButtonDesign& d = kClassButtons[i];
        // Six buttons to a row: button 7 is in column 1 of the second row, at left 16 + 150 = 166
        // and top 36 + 116 = 152.
        const int left = 16 + (i % 6) * 150;
        const int top = 36 + (i / 6) * 116;
        vcl::TButton* b = MakeButton(PBunrui, d.name, d.caption, left, top, 140, 72);
        b->SetHint(d.hint);
        b->SetShowHint(true);
        // One handler serves all eleven buttons and finds the class by comparing the sender with
        // classButtons.
        b->OnClick = [this](vcl::TObject* s) { BB00Click(s); };
        classButtons[static_cast<std::size_t>(i)] = b;
        // The button for unknown class numbers has an empty under text and gets no label.
        if (*d.under)
            MakeLabel(PBunrui, UnicodeString(u"LBB") + plat::IntToStrZ(i, 2), d.under, left, top + 76, 140, 20);
    }
}

void TMainForm::BuildSearchPanel()
{
    Pkensaku = MakeControl<vcl::TAdvSmoothPanel>(this, u"Pkensaku", 16, 370, 928, 196);
    Pkensaku->SetCaption(u"");
    MakeLabel(Pkensaku, u"Lken1", u"図書館の蔵書から本を探します。", 16, 8, 400, 20);
    MakeLabel(Pkensaku, u"Lken2", u"検索する言葉を入力して、エンターキーを押して下さい。", 16, 30, 500, 20);
    MakeLabel(Pkensaku, u"Lken3", u"検索語：", 16, 62, 80, 24);
    Ekeyword = MakeEdit(Pkensaku, u"Ekeyword", 96, 58, 500);
    Ekeyword->Font().SetHeight(-18);
    Ekeyword->SetImeMode(vcl::imHira);
    Ekeyword->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EkeywordKeyPress(s, k); };
    MakeLabel(Pkensaku, u"Lken4", u"タイトル、著者、出版者、分類番号、本の内容など何でもよい", 96, 94, 600, 20);
    MakeLabel(Pkensaku, u"Lken5", u"検索を成功させるヒント：", 16, 120, 200, 20);
    MakeLabel(Pkensaku, u"Lken6",
              u"あまり長い言葉で検索すると失敗します。短い言葉をスペースで句切って入力すると探しやすくなります。", 16,
              142, 900, 20);
    MakeLabel(Pkensaku, u"Lken7", u"例：　学校　図書館", 16, 164, 200, 20);
    vcl::TLabel* caution = MakeLabel(Pkensaku, u"Lken8", u"注意：", 240, 164, 50, 20);
    caution->Font().SetColor(vcl::clRed);
    vcl::TLabel* cautionText = MakeLabel(
        Pkensaku, u"Lken9", u"分類番号や出版年は「半角数字」で、その他は「全角文字」で入力します。", 290, 164, 600, 20);
    cautionText->Font().SetColor(vcl::clRed);
}

// Builds the panel row by row. Each row has a group panel of its own because radio buttons exclude
// one another within their parent; on a common parent, choosing a hit limit would untick the
// update option.
void TMainForm::BuildSettingsPanel()
{
    Psettei = MakePanel(this, u"Psettei", 120, 120, 720, 440);
    Psettei->SetVisible(false);
    Psettei->OnMouseMove = [this](vcl::TObject* s, vcl::TShiftState, int, int) { PsetteiMouseMove(s); };
    MakeLabel(Psettei, u"Lsetteihead", u"このメニューの動作設定", 16, 8, 300, 24)->Font().SetHeight(-18);

    // Makes one row and returns its group for the radio buttons. The label comes back through the
    // reference; marked adds the red sign for settings that take effect after a restart.
    const auto row = [this](vcl::TLabel*& label, const char16_t* name, const char16_t* caption, bool marked, int top,
                            const char16_t* explanation) {
        if (marked) {
            vcl::TLabel* mark = MakeLabel(Psettei, UnicodeString(name) + u"Mark", u"※", 8, top + 4, 14, 20);
            mark->Font().SetColor(vcl::clRed);
        }
        label = MakeLabel(Psettei, name, caption, 24, top + 4, 300, 20);
        vcl::TPanel* group = MakePanel(Psettei, UnicodeString(name) + u"Group", 330, top, 380, 28);
        group->SetBevelOuter(vcl::bvNone);
        // Lsetexp is created further down, but the handler reads it through this when the mouse
        // moves, and by then it exists.
        const auto explain = [this, explanation](vcl::TObject*, vcl::TShiftState, int, int) {
            Lsetexp->SetCaption(explanation);
        };
        label->OnMouseMove = explain;
        group->OnMouseMove = explain;
        return group;
    };
    // left counts from the edge of the group, not of the settings panel.
    const auto radio = [](vcl::TPanel* group, const char16_t* name, const char16_t* caption, int left, int width) {
        auto* rb = MakeControl<vcl::TRadioButton>(group, name, left, 4, width, 20);
        rb->SetCaption(caption);
        return rb;
    };

    vcl::TPanel* g = row(Lchndata, u"Lchndata", u"◇起動時に最新公開データを確認する：", true, 40, kUpdateExplanation);
    RBndataNO = radio(g, u"RBndataNO", u"しない", 0, 80);
    RBndataOK = radio(g, u"RBndataOK", u"する", 90, 80);
    Lndataoff = MakeLabel(g, u"Lndataoff", u"機能無効", 190, 4, 100, 20);
    Lndataoff->Font().SetColor(vcl::clRed);
    Lndataoff->SetVisible(false);
    g = row(Lchmsg, u"Lchmsg", u"◇起動時に図書館からの案内を確認する：", true, 76, kNoticesExplanation);
    RBmsgNO = radio(g, u"RBmsgNO", u"しない", 0, 80);
    RBmsgOK = radio(g, u"RBmsgOK", u"する", 90, 80);
    Lmsgoff = MakeLabel(g, u"Lmsgoff", u"機能無効", 190, 4, 100, 20);
    Lmsgoff->Font().SetColor(vcl::clRed);
    Lmsgoff->SetVisible(false);
    g = row(Lnbooknum, u"Lnbooknum", u"◇新着データの抽出数(分類毎)：", true, 112, kCountExplanation);
    RBnew25 = radio(g, u"RBnew25", u"２５冊", 0, 80);
    RBnew50 = radio(g, u"RBnew50", u"５０冊", 90, 80);
    RBnew100 = radio(g, u"RBnew100", u"１００冊", 180, 90);
    RBnew200 = radio(g, u"RBnew200", u"２００冊", 280, 90);
    g = row(Lkennum, u"Lkennum", u"◇検索データの最大抽出数：", false, 148, kLimitExplanation);
    RBken100 = radio(g, u"RBken100", u"１００冊", 0, 80);
    RBken300 = radio(g, u"RBken300", u"３００冊", 90, 80);
    RBken500 = radio(g, u"RBken500", u"５００冊", 180, 90);
    RBken1000 = radio(g, u"RBken1000", u"１０００冊", 280, 100);
    g = row(Lkenmode, u"Lkenmode", u"◇検索結果の表示モード：", false, 184, kModeExplanation);
    RBitti = radio(g, u"RBitti", u"一致率順(OR検索)", 0, 150);
    RBand = radio(g, u"RBand", u"AND検索", 160, 100);
    RBor = radio(g, u"RBor", u"OR検索", 270, 90);
    // Hidden but still part of the group: a settings file with mode 2 ticks it, and a save then
    // writes 2 again instead of turning it into another mode.
    RBor->SetVisible(false);

    // Each option takes effect in memory at once.
    RBndataOK->OnClick = [this](vcl::TObject*) { m_local.checkUpdate = true; };
    RBndataNO->OnClick = [this](vcl::TObject*) { m_local.checkUpdate = false; };
    RBmsgOK->OnClick = [this](vcl::TObject*) { m_local.checkNotices = true; };
    RBmsgNO->OnClick = [this](vcl::TObject*) { m_local.checkNotices = false; };
    RBnew25->OnClick = [this](vcl::TObject*) { m_local.newBookCount = 25; };
    RBnew50->OnClick = [this](vcl::TObject*) { m_local.newBookCount = 50; };
    RBnew100->OnClick = [this](vcl::TObject*) { m_local.newBookCount = 100; };
    RBnew200->OnClick = [this](vcl::TObject*) { m_local.newBookCount = 200; };
    RBken100->OnClick = [this](vcl::TObject*) { m_local.hitLimit = 100; };
    RBken300->OnClick = [this](vcl::TObject*) { m_local.hitLimit = 300; };
    RBken500->OnClick = [this](vcl::TObject*) { m_local.hitLimit = 500; };
    RBken1000->OnClick = [this](vcl::TObject*) { m_local.hitLimit = 1000; };
    RBitti->OnClick = [this](vcl::TObject*) { m_local.mode = 0; };
    RBand->OnClick = [this](vcl::TObject*) { m_local.mode = 1; };
    RBor->OnClick = [this](vcl::TObject*) { m_local.mode = 2; };
    // The choices before any file is read: no checks, 50 new books, 500 hits and mode 0.
    // TickLocalSettings and SettingsFromButtons fall back to the same numbers.
    RBndataNO->SetChecked(true);
    RBmsgNO->SetChecked(true);
    RBnew50->SetChecked(true);
    RBken500->SetChecked(true);
    RBitti->SetChecked(true);

    vcl::TLabel* note = MakeLabel(Psettei, u"Lsetnote", u"※印の項目は、再起動後有効になります。", 24, 220, 400, 20);
    note->Font().SetColor(vcl::clRed);
    Lsetexp = MakeLabel(Psettei, u"Lsetexp", u"", 24, 250, 672, 100);
    Lsetexp->SetWordWrap(true);
    Bsaveset = MakeButton(Psettei, u"Bsaveset", u"設定を保存", 24, 380, 140, 36);
    Bsaveset->OnClick = [this](vcl::TObject* s) { BsavesetClick(s); };
    Lcloseset = MakeLink(Psettei, u"Lcloseset", u"このパネルを閉じる", 540, 390);
    Lcloseset->OnClick = [this](vcl::TObject* s) { LclosesetClick(s); };
}

// Shows m_local on the buttons. A number without a button of its own ticks the default: 75 new
// books tick RBnew50, a limit of 700 ticks RBken500.
void TMainForm::TickLocalSettings()
{
    (m_local.checkUpdate ? RBndataOK : RBndataNO)->SetChecked(true);
    (m_local.checkNotices ? RBmsgOK : RBmsgNO)->SetChecked(true);
    const int count = m_local.newBookCount;
    (count == 25 ? RBnew25 : count == 100 ? RBnew100 : count == 200 ? RBnew200 : RBnew50)->SetChecked(true);
    const int limit = m_local.hitLimit;
    (limit == 100 ? RBken100 : limit == 300 ? RBken300 : limit == 1000 ? RBken1000 : RBken500)->SetChecked(true);
    (m_local.mode == 1 ? RBand : m_local.mode == 2 ? RBor : RBitti)->SetChecked(true);
}

// The reverse of TickLocalSettings, reading the buttons rather than m_local. The last value in
// each chain, 50, 500 or 0, also covers a group with nothing ticked.
search::LocalSearchSettings TMainForm::SettingsFromButtons() const
{
    search::LocalSearchSettings s;
    s.checkUpdate = RBndataOK->Checked();
    s.checkNotices = RBmsgOK->Checked();
    s.newBookCount = RBnew25->Checked() ? 25 : RBnew100->Checked() ? 100 : RBnew200->Checked() ? 200 : 50;
    s.hitLimit = RBken100->Checked() ? 100 : RBken300->Checked() ? 300 : RBken1000->Checked() ? 1000 : 500;
    s.mode = RBand->Checked() ? 1 : RBor->Checked() ? 2 : 0;
    return s;
}

// The order matters: the local settings come before the catalogue, whose loading needs
// newBookCount, and the permissions in m_info come after TickLocalSettings, so that they overrule
// what the local file ticked.
void TMainForm::FormCreate(vcl::TObject*)
{
    m_startArgument = search::PublishedSearchStartArgument(plat::ParamStr(1));
    const UnicodeString folder = plat::GetCurrentDir();
    // A start folder on a network share is a mounted folder here, never a
    // "\\" path, so the launcher shortcut always names the program folder.
    Lsyspath->SetCaption(folder);

    // Zero means the file was read; otherwise the general title from the constructor stays.
    if (search::ReadPublishInfo(m_info) == 0)
        Ltitle->SetCaption(search::PublishTitle(m_info));
    // The error is kept for BsavesetClick, which refuses to save after a failed read.
    search::ReadLocalSearchSettings(m_local, &m_localReadError);
    TickLocalSettings();
    if (search::LoadPublishedCatalogue(m_catalogue, m_local.newBookCount) > 0)
        Ldate->SetCaption(search::CatalogueDateText(m_catalogue.date));

    // Where updates are not allowed, the choice is forced to "no" and locked. FormActivate tests
    // m_local.checkUpdate and not the button, so the tick counts there through the button's
    // OnClick, which the VCL runs when code checks a radio button.
    if (m_info.updateAllowed == 0) {
        RBndataNO->SetChecked(true);
        RBndataNO->SetEnabled(false);
        RBndataOK->SetEnabled(false);
        Lndataoff->SetVisible(true);
    }
    if (m_info.noticesAllowed != 0) {
        // Notices already on this machine make the link visible at once, without asking the
        // server.
        if (search::ReadNotices(m_notices) == 0)
            Lmsgari->SetVisible(true);
    } else {
        RBmsgNO->SetChecked(true);
        RBmsgNO->SetEnabled(false);
        RBmsgOK->SetEnabled(false);
        Lmsgoff->SetVisible(true);
    }
    search::CreateLauncherShortcut(m_startArgument, plat::ExecutableDir(), plat::ToUtf8(folder));
}

// Ends this run so that a new process loads the updated catalogue. Callers return right after it,
// because m_catalogue still holds the old data.
void TMainForm::Restart()
{
    vcl::ShowMessage(search::kRestartMessage);
    // Makes FormActivate return at once, so an activation while the program is closing starts no
    // further check.
    m_restarting = true;
    search::RestartPublishedSearch();
    // Back here only when the new process could not be started: end all the same.
    vcl::Application->Terminate();
}

void TMainForm::FormActivate(vcl::TObject*)
{
    if (m_restarting)
        return;
    if (m_local.checkUpdate) {
        UnicodeString why;
        // 1 means new data was installed, 0 that the present data is current, and a negative value
        // that the update failed, with the reason in why. The date of the loaded catalogue is what
        // the server's data is compared by.
        const int result = search::UpdatePublishedCatalogue(m_info.baseAddress, m_catalogue.date, &why);
        if (result == 1) {
            Restart();
            return;
        }
        if (result < 0)
            vcl::ShowMessage(search::UpdateFailedMessage(
                u"サーバーから書誌データの最新版がありますが、更新できませんでした！", result, why));
        else
            vcl::ShowMessage(u"書誌データの更新状況を確認しました。\n既に最新のデータです。");
    }
    // The server is asked only if the option is on. After an installed update this point is not
    // reached; the new process makes the check itself.
    if (m_local.checkNotices && search::UpdateNotices(m_info.baseAddress, m_notices) == 1) {
        Lmsgari->SetCaption(u"図書館から新しいお知らせがあります。");
        Lmsgari->SetVisible(true);
    }
}

// Splits the query, searches the catalogue into the list dialog's LBkari, sorts by score and shows
// either the list or, for a single hit, the detail. An empty query or no hit ends with a message
// and no dialog.
void TMainForm::RunSearch()
{
    TItiranDialog& list = *ItiranDialog;
    // Set before the sort and the fill, since both depend on the list kind.
    list.listKind = search::ListSearchResults;
    // FillGrid does not blank the rows below its last one, so a shorter result would otherwise end
    // in rows of the previous list.
    list.ClearGrid();
    const UnicodeString query = Ekeyword->Text();
    const std::vector<UnicodeString> words = search::SplitSearchWords(query);
    if (words.empty()) {
        vcl::ShowMessage(search::kNoWordsMessage);
        return;
    }
    // Mode and limit come from m_local, so options clicked in the settings panel count here even
    // if they were not saved.
    const search::SearchOutcome outcome =
        search::SearchPublishedCatalogue(m_catalogue.lines, words, m_local.mode, m_local.hitLimit, list.LBkari);
    // This only informs the user; the hits collected so far are still sorted and shown.
    if (outcome.overLimit)
        vcl::ShowMessage(search::HitLimitMessage(m_local.hitLimit));
    if (outcome.hits == 0) {
        vcl::ShowMessage(search::kNothingFoundMessage);
        return;
    }
    list.BuildSortedList(search::kSortByScore);
    // The single hit is entry 0 of the sorted list. A result other than 0 means the line cannot be
    // shown as a book, which the user sees as nothing found.
    if (outcome.hits == 1) {
        if (SyousaiDialog->ShowBookDetail(list.LBkari, list.LBsort, 0) == 0) {
            SyousaiDialog->Lkeyword->SetCaption(query);
            SyousaiDialog->ShowModal();
            return;
        }
        vcl::ShowMessage(search::kNothingFoundMessage);
        return;
    }
    const int rows = list.FillGrid(true);
    if (rows == 0) {
        // Hits only in lines that are no book (the date lines): say so.
        vcl::ShowMessage(search::kNothingFoundMessage);
        return;
    }
    list.ascending = true;
    // The dialog is reused and may still be scrolled down from the previous list.
    list.SGitiran->SetTopRow(0);
    list.Lkeyword->SetCaption(query);
    // Shows the rows filled, not outcome.hits: with 5 hits of which one is a date line, the count
    // is 4.
    list.Lhitnum->SetCaption(plat::IntToStr(rows));
    list.ShowModal();
}

void TMainForm::EkeywordKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != 13)
        return;
    // Clearing the key keeps Enter from reaching the edit field, where a single-line edit would
    // answer it with a beep.
    key = 0;
    RunSearch();
}

void TMainForm::BB00Click(vcl::TObject* sender)
{
    int cls = -1;
    for (std::size_t i = 0; i < classButtons.size(); ++i)
        if (sender == classButtons[i])
            cls = static_cast<int>(i);
    // A sender that is none of the class buttons leaves the index at -1, which must not be used on
    // the arrays below.
    if (cls < 0)
        return;
    TItiranDialog& list = *ItiranDialog;
    list.listKind = search::ListNewBooks;
    const search::ClassButton& button = search::ClassButtons()[static_cast<std::size_t>(cls)];
    const std::vector<UnicodeString>& books = m_catalogue.newBooks[static_cast<std::size_t>(cls)];
    if (books.empty()) {
        vcl::ShowMessage(search::NoNewBooksMessage(button.code));
        return;
    }
    // One book needs no list. Its line is converted on the spot, so the list dialog's lines and
    // grid stay as they were.
    if (books.size() == 1) {
        if (SyousaiDialog->ShowBookDetail(search::MakeListLines({books[0]})[0]) == 0)
            SyousaiDialog->ShowModal();
        return;
    }
    // Clears the grid and sorts on its own, so no ClearGrid() is needed here as in RunSearch; it
    // does rely on the listKind set above.
    const int rows = list.FillNewBookList(cls, books);
    if (rows == 0)
        return;
    list.ascending = true;
    list.SGitiran->SetTopRow(0);
    list.Lkeyword->SetCaption(UnicodeString(u"新着分類 ") + button.name);
    list.Lhitnum->SetCaption(plat::IntToStr(rows));
    list.ShowModal();
}

// The same update as at activation, but on request and whatever the start-up option says.
void TMainForm::BdatakousinClick(vcl::TObject*)
{
    UnicodeString why;
    const int result = search::UpdatePublishedCatalogue(m_info.baseAddress, m_catalogue.date, &why);
    if (result == 1) {
        Restart();
        return;
    }
    if (result == 0)
        vcl::ShowMessage(u"既に最新のデータです。");
    else
        vcl::ShowMessage(search::UpdateFailedMessage(u"更新できませんでした！", result, why));
}

void TMainForm::LsetteiClick(vcl::TObject*)
{
    Psettei->SetVisible(true);
    // The panel overlaps the class and search panels and would be covered by them without this.
    Psettei->BringToFront();
}

void TMainForm::LclosesetClick(vcl::TObject*)
{
    Psettei->SetVisible(false);
}

// Writes what the buttons show. The panel closes whether or not the write succeeded, but stays
// open when saving is refused.
void TMainForm::BsavesetClick(vcl::TObject*)
{
    // After a failed read the buttons do not reflect the file, and saving them would overwrite
    // settings nobody has seen.
    if (m_localReadError != 0) {
        sx::ShowFileError(search::kLocalSearchFile, m_localReadError, false);
        return;
    }
    if (search::WriteLocalSearchSettings(SettingsFromButtons()) == 0)
        vcl::ShowMessage(u"更新しました。");
    else
        vcl::ShowMessage(u"保存できませんでした！");
    Psettei->SetVisible(false);
}

void TMainForm::LmsgariClick(vcl::TObject*)
{
    if (MsgDialog)
        MsgDialog->Show();
}

void TMainForm::LhelpClick(vcl::TObject*)
{
    plat::OpenUrl(search::PublishedSearchManualAddress());
}

void TMainForm::LverClick(vcl::TObject*)
{
    sx::ShowMessageBox(search::PublishedSearchVersionText(), u"バージョン情報", plat::MB_OK | plat::MB_ICONINFORMATION);
}

// Reached when the mouse is over the bare panel; the rows have handlers of their own. The
// explanation thus disappears once the mouse leaves a row.
void TMainForm::PsetteiMouseMove(vcl::TObject*)
{
    Lsetexp->SetCaption(u"");
}
