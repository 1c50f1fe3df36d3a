/*
 * The main window for registering and changing single library users. Choosing a folder, from the
 * list or by entry year, stores its kind, name, path and sort order in the shared register
 * settings, and RelistFolder then reads its users into m_listedRows and shows them sorted.
 * Clicking a user loads the row and its file into the editor, while the new-ID command fills in a
 * free number; BaddClick saves either and lists the folder again. The file commands hand over to
 * another program, and for that the register is closed first and entered again if the start fails.
 */
#include "MainForm.h"

#include <algorithm>

#include "HelpDialog.h"
#include "common/forms/MainFormMenus.h"
#include "common/forms/PageBuild.h"
#include "common/BuildCheck.h"
#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/ProgramStart.h"
#include "common/RunningMenuRegister.h"
#include "common/SystemSettings.h"
#include "common/WindowPlacement.h"
#include "common/forms/UiBridge.h"
#include "common/forms/WebMark.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "users/RegisterStartUp.h"
#include "users/UserEditor.h"
#include "users/UserFiles.h"
#include "users/UserNumbering.h"
#include "vcl/Vcl.h"

TMainForm* MainForm = nullptr;

namespace {

using sx::forms::MakeButton;
using sx::forms::MakeControl;
using sx::forms::MakeLabel;
using sx::forms::MakeMenuItem;
using sx::forms::MakePanel;

using sx::users::RegisterEnv;

constexpr const char16_t* kFolderRoot = u"\\SHELVXGYO\\KASIDASI\\";
constexpr const char16_t* kCaptionEmpty = u"更新･登録";
constexpr const char16_t* kCaptionUpdate = u"更　新";
constexpr const char16_t* kCaptionAdd = u"追　加";
constexpr const char16_t* kCaptionNext = u"登録";
// Upper bound for the first visible row when a gesture scrolls the folder list; the user list does
// not use it.
constexpr int kFolderListLimit = 4995;
constexpr int kScrollStep = 15;

// Accepts the ASCII digits alone, so full-width digits fail. Empty text passes, which is why
// EkumiExit asks about it separately.
bool IsDigits(UnicodeStringView text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// The first grade whose two-digit entry year is `year`; 0 when none.
int GradeOfEntryYear(int year)
{
    // The position gives the grade: with the years 19, 18, 17 the year 18 is at index 1 and
    // returns 2.
    const std::vector<int>& years = RegisterEnv().entryYears.twoDigit;
    for (std::size_t g = 0; g < years.size(); ++g)
        if (years[g] == year)
            return static_cast<int>(g) + 1;
    return 0;
}

} // namespace

// Builds the window without reading settings or files; that is left to FormCreate. The panels are
// made before the editor because the editor is placed inside Panel2.
TMainForm::TMainForm(vcl::TComponent* owner) : vcl::TForm(owner, u"MainForm")
{
    MainForm = this;
    SetCaption(sx::users::kRegisterCaption);
    SetPosition(vcl::poScreenCenter);
    SetClientSize(900, 600);
    Font().SetHeight(-13);
    BuildMenu();
    SBhelp = new vcl::TStatusBar(this, u"SBhelp");
    SBhelp->SetAlign(vcl::alBottom);
    SBhelp->SetSimplePanel(true);
    SBhelp->SetAutoHint(true);
    Lheading = MakeLabel(this, u"Lheading", u"この画面で、個別の利用者の登録と更新ができます。", 12, 8, 520, 22);
    Lheading->Font().SetHeight(-16);
    Lheading->Font().SetStyle(vcl::TFontStyles{vcl::fsBold});
    BuildPanel1();
    BuildPanel2();
    BuildEditor();
    BuildHidden();
    BuildFloatingPanels();

    ResizeKit1 = new vcl::TResizeKit(this, u"ResizeKit1");
    ResizeKit1->OnExitResize = [this](vcl::TObject* s, double x, double y) { ResizeKit1ExitResize(s, x, y); };

    SetGestures(true);
    // Gestures outside the two panels scroll the user list, as those on Panel2 do. Panel1 passes
    // true instead and scrolls the folders.
    OnGesture = [this](vcl::TObject* s, const vcl::TGestureEventInfo& info, bool& handled) {
        Gesture(s, info.GestureID, false);
        handled = true;
    };
    sx::forms::BindFormEvents(this);
}

TMainForm::~TMainForm()
{
    // The components go while this object's members still exist, because their handlers capture
    // the form and use those members.
    DestroyComponents();
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::BuildMenu()
{
    MainMenu1 = new vcl::TMainMenu(this, u"MainMenu1");
    vcl::TMenuItem& root = MainMenu1->Items();
    N1 = MakeMenuItem(&root, u"N1", u"メニュー");
    N2 = MakeMenuItem(N1, u"N2", u"このメニューを終了する");
    N2->OnClick = [this](vcl::TObject* s) { N2Click(s); };
    N3 = MakeMenuItem(&root, u"N3", u"ファイルを利用して登録");
    N3->OnClick = [this](vcl::TObject* s) { N3Click(s); };
    N9 = MakeMenuItem(&root, u"N9", u"ファイルを利用して更新");
    N9->OnClick = [this](vcl::TObject* s) { N9Click(s); };
    N13 = MakeMenuItem(&root, u"N13", u"利用者一覧を表示");
    // Stays off until a folder has been listed; EnableFolderCommands turns it on together with
    // Bnewuser and Bitiran.
    N13->SetEnabled(false);
    N13->OnClick = [this](vcl::TObject* s) { N13Click(s); };
    N4 = MakeMenuItem(&root, u"N4", u"ヘルプ");
    N5 = MakeMenuItem(N4, u"N5", u"このメニューについて");
    N5->OnClick = [this](vcl::TObject* s) { N5Click(s); };
    N6 = MakeMenuItem(N4, u"N6", u"このメニューのマニュアルを参照");
    N6->OnClick = [this](vcl::TObject* s) { N6Click(s); };
    N10 = MakeMenuItem(N4, u"N10", u"利用者バーコードについて");
    N10->OnClick = [this](vcl::TObject*) { Psetumei->SetVisible(true); };
    const sx::forms::WindowAtStartItems windowAtStart = sx::forms::MakeWindowAtStartMenu(
        N4, {u"N11", u"N14", u"N15"}, [this](vcl::TObject* s) { N14Click(s); }, [this](vcl::TObject* s) { N15Click(s); });
    N11 = windowAtStart.group;
    N14 = windowAtStart.original;
    N15 = windowAtStart.save;
    N17 = MakeMenuItem(N4, u"N17", u"このメニューの最新版をダウンロードする");
    N17->OnClick = [this](vcl::TObject* s) { N17Click(s); };
    N19 = MakeMenuItem(N4, u"N19", u"現在のバーコードモード");
    N19->OnClick = [this](vcl::TObject*) { Pusbarmode->SetVisible(true); };
    N16 = MakeMenuItem(N4, u"N16", u"このメニューの更新情報");
    // This item switches the panel on and off, unlike the two help panels above, which it can only
    // open.
    N16->OnClick = [this](vcl::TObject*) { Pkousinrireki->SetVisible(!Pkousinrireki->Visible()); };
    N8 = MakeMenuItem(N4, u"N8", u"バージョン情報");
    N8->OnClick = [this](vcl::TObject* s) { N8Click(s); };
}

void TMainForm::BuildPanel1()
{
    Panel1 = MakePanel(this, u"Panel1", 8, 36, 236, 530);
    Panel1->SetGestures(true);
    Panel1->OnGesture = [this](vcl::TObject* s, const vcl::TGestureEventInfo& info, bool& handled) {
        Gesture(s, info.GestureID, true);
        handled = true;
    };
    MakeLabel(Panel1, u"Ltouroku1", u"◇登録されている", 10, 8);
    MakeLabel(Panel1, u"Ltouroku2", u"学年フォルダー", 24, 26);
    LBtouroku = MakeControl<vcl::TListBox>(Panel1, u"LBtouroku", 10, 48, 214, 270);
    LBtouroku->SetHint(u"フォルダーをクリックすると、登録されている利用者を表示します。");
    LBtouroku->OnClick = [this](vcl::TObject* s) { LBtourokuClick(s); };

    MakeLabel(Panel1, u"Lnnendo", u"入学年度：", 10, 334);
    CBnnendo = MakeControl<vcl::TComboBox>(Panel1, u"CBnnendo", 84, 330, 140, 24);
    CBnnendo->SetHint(u"入学年度を選択するか、入力してEnterキーを押して下さい。");
    CBnnendo->OnClick = [this](vcl::TObject* s) { CBnnendoClick(s); };
    CBnnendo->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { CBnnendoKeyPress(s, k); };

    Bnewuser = MakeButton(Panel1, u"Bnewuser", u"新規IDを発行", 10, 372, 214, 40);
    Bnewuser->SetEnabled(false);
    Bnewuser->SetHint(u"選択されているフォルダーに新しい利用者を登録します。");
    Bnewuser->OnClick = [this](vcl::TObject* s) { BnewuserClick(s); };

    Image1 = MakeControl<vcl::TImage>(Panel1, u"Image1", 10, 424, 214, 96);
    Image1->SetHint(u"タッチ操作：✓で終了、↓↑でフォルダー一覧をスクロール、半円で拡大・縮小");
    Image1->SetVisible(false);
}

void TMainForm::BuildPanel2()
{
    Panel2 = MakePanel(this, u"Panel2", 252, 36, 640, 530);
    Panel2->SetGestures(true);
    Panel2->OnGesture = [this](vcl::TObject* s, const vcl::TGestureEventInfo& info, bool& handled) {
        Gesture(s, info.GestureID, false);
        handled = true;
    };
    MakeLabel(Panel2, u"Ltourokuuser", u"◇登録ユーザー", 10, 8);
    MakeLabel(Panel2, u"Ltourokunum0", u"登録数：", 300, 8);
    Ltourokunum = MakeLabel(Panel2, u"Ltourokunum", u"", 360, 8, 60, 18);
    LBtourokuuser = MakeControl<vcl::TListBox>(Panel2, u"LBtourokuuser", 10, 30, 410, 262);
    LBtourokuuser->SetHint(u"更新は、対象の登録ユーザーをクリックして下さい。");
    LBtourokuuser->OnClick = [this](vcl::TObject* s) { LBtourokuuserClick(s); };

    // PsoerS for pupils and PsortT for staff occupy the same place. ShowSortPanel shows one and
    // hides the other.
    PsoerS = MakePanel(Panel2, u"PsoerS", 430, 30, 200, 110);
    MakeLabel(PsoerS, u"Lsort", u"ソート：", 8, 6);
    RBsortSid = MakeControl<vcl::TRadioButton>(PsoerS, u"RBsortSid", 16, 28, 120, 22);
    RBsortSid->SetCaption(u"ＩＤ");
    RBsortSid->SetChecked(true);
    RBsortSgr = MakeControl<vcl::TRadioButton>(PsoerS, u"RBsortSgr", 16, 52, 120, 22);
    RBsortSgr->SetCaption(u"学年");
    RBsortDnm = MakeControl<vcl::TRadioButton>(PsoerS, u"RBsortDnm", 16, 76, 120, 22);
    RBsortDnm->SetCaption(u"名前");
    // The second number is the sort order, 0 for ID, 1 for grade or affiliation and 2 for name. It
    // has to agree with SortOrderOf, which reads the same buttons when a folder is opened.
    RBsortSid->OnClick = [this](vcl::TObject*) { SortClick(1, 0); };
    RBsortSgr->OnClick = [this](vcl::TObject*) { SortClick(1, 1); };
    RBsortDnm->OnClick = [this](vcl::TObject*) { SortClick(1, 2); };

    PsortT = MakePanel(Panel2, u"PsortT", 430, 30, 200, 110);
    PsortT->SetVisible(false);
    MakeLabel(PsortT, u"LsortT", u"ソート：", 8, 6);
    RBsortTid = MakeControl<vcl::TRadioButton>(PsortT, u"RBsortTid", 16, 28, 120, 22);
    RBsortTid->SetCaption(u"ＩＤ");
    RBsortTid->SetChecked(true);
    RBsortTsz = MakeControl<vcl::TRadioButton>(PsortT, u"RBsortTsz", 16, 52, 120, 22);
    RBsortTsz->SetCaption(u"所属");
    RBsortTnm = MakeControl<vcl::TRadioButton>(PsortT, u"RBsortTnm", 16, 76, 120, 22);
    RBsortTnm->SetCaption(u"名前");
    RBsortTid->OnClick = [this](vcl::TObject*) { SortClick(2, 0); };
    RBsortTsz->OnClick = [this](vcl::TObject*) { SortClick(2, 1); };
    RBsortTnm->OnClick = [this](vcl::TObject*) { SortClick(2, 2); };

    Bitiran = MakeButton(Panel2, u"Bitiran", u"一覧を表示", 430, 150, 200, 36);
    Bitiran->SetEnabled(false);
    Bitiran->SetHint(u"登録されている利用者の一覧を表示します。");
    Bitiran->OnClick = [this](vcl::TObject* s) { BitiranClick(s); };

    Image3 = MakeControl<vcl::TImage>(Panel2, u"Image3", 430, 196, 200, 96);
    Image3->SetHint(u"タッチ操作：✓で終了、↓↑で利用者一覧をスクロール、半円で拡大・縮小");
    Image3->SetVisible(false);
}

void TMainForm::BuildEditor()
{
    Pinput = MakePanel(Panel2, u"Pinput", 10, 300, 620, 222);
    // The editor takes no input until OpenUserRow or BnewuserClick enables it.
    Pinput->SetEnabled(false);

    MakeLabel(Pinput, u"Lgakunen", u"学年", 12, 14);
    CBgakunen = MakeControl<vcl::TComboBox>(Pinput, u"CBgakunen", 48, 10, 60, 24);
    CBgakunen->SetStyle(vcl::csDropDownList);
    CBgakunen->OnClick = [this](vcl::TObject*) { Ekumi->SetFocus(); };
    MakeLabel(Pinput, u"Lkumi", u"組", 124, 14);
    Ekumi = MakeControl<vcl::TEdit>(Pinput, u"Ekumi", 148, 10, 90, 24);
    Ekumi->SetImeMode(vcl::imDisable);
    Ekumi->OnExit = [this](vcl::TObject* s) { EkumiExit(s); };
    // Enter moves on through the entries: class, seat, name, then the save button. The key is set
    // to 0 so that the edit does not process it as well.
    Ekumi->OnKeyPress = [this](vcl::TObject*, char16_t& k) {
        if (k == u'\r') {
            k = 0;
            Eseki->SetFocus();
        }
    };
    MakeLabel(Pinput, u"Lseki", u"席", 250, 14);
    Eseki = MakeControl<vcl::TEdit>(Pinput, u"Eseki", 274, 10, 60, 24);
    Eseki->SetImeMode(vcl::imDisable);
    Eseki->OnKeyPress = [this](vcl::TObject*, char16_t& k) {
        if (k == u'\r') {
            k = 0;
            Ename->SetFocus();
        }
    };

    Pclass = MakePanel(Pinput, u"Pclass", 346, 4, 266, 36);
    Pclass->SetVisible(false);
    MakeLabel(Pclass, u"Lclname", u"組名", 6, 10);
    CBclname = MakeControl<vcl::TComboBox>(Pclass, u"CBclname", 42, 6, 150, 24);
    CBclname->SetStyle(vcl::csDropDownList);
    CBclname->OnClick = [this](vcl::TObject* s) { CBclnameClick(s); };
    Bsetclass = MakeButton(Pclass, u"Bsetclass", u"設定", 200, 5, 60, 26);
    Bsetclass->SetHint(u"クラス名の設定メニューを呼び出します。");
    Bsetclass->OnClick = [this](vcl::TObject* s) { BsetclassClick(s); };

    // Over the pupils' grade, class and seat for a staff folder.
    Psyoku = MakePanel(Pinput, u"Psyoku", 6, 4, 334, 36);
    Psyoku->SetVisible(false);
    MakeLabel(Psyoku, u"Lsyozoku", u"所属", 6, 10);
    CBsyozoku = MakeControl<vcl::TComboBox>(Psyoku, u"CBsyozoku", 42, 6, 284, 24);
    CBsyozoku->SetStyle(vcl::csDropDownList);
    CBsyozoku->OnClick = [this](vcl::TObject*) { Ename->SetFocus(); };

    MakeLabel(Pinput, u"Lname", u"氏名", 12, 54);
    Ename = MakeControl<vcl::TEdit>(Pinput, u"Ename", 48, 50, 290, 24);
    Ename->SetImeMode(vcl::imHira);
    Ename->SetHint(u"姓と名の間は全角スペースで区切って下さい。");
    Ename->OnKeyPress = [this](vcl::TObject*, char16_t& k) {
        if (k == u'\r') {
            k = 0;
            // A disabled button cannot take the focus, so it is enabled first. In continuous entry
            // this is also what makes the save button available again.
            Badd->SetEnabled(true);
            Badd->SetFocus();
        }
    };

    MakeLabel(Pinput, u"Lid", u"ＩＤ番号", 12, 94);
    Eid = MakeControl<vcl::TEdit>(Pinput, u"Eid", 76, 90, 140, 24);
    Eid->SetImeMode(vcl::imDisable);
    Eid->SetMaxLength(10);
    Eid->OnChange = [this](vcl::TObject* s) { EidChange(s); };
    Eid->OnKeyPress = [this](vcl::TObject*, char16_t& k) {
        if (k == u'\r') {
            k = 0;
            Badd->SetEnabled(true);
            Badd->SetFocus();
        }
    };
    MakeLabel(Pinput, u"Lstate", u"状態", 232, 94);
    CBstate = MakeControl<vcl::TComboBox>(Pinput, u"CBstate", 268, 90, 110, 24);
    for (const UnicodeString& item : sx::users::StateItems())
        CBstate->Items().Add(item);

    LseitoS = MakeLabel(Pinput, u"LseitoS", u"学年詳細", 400, 54);
    LseitoS->Font().SetColor(vcl::clBlue);
    LseitoS->SetVisible(false);
    LseitoS->OnClick = [this](vcl::TObject*) { CBseitoS->SetDroppedDown(true); };
    MakeLabel(Pinput, u"LCBseitoS", u"各学年での組席：", 400, 76);
    CBseitoS = MakeControl<vcl::TComboBox>(Pinput, u"CBseitoS", 400, 96, 200, 24);
    CBseitoS->SetStyle(vcl::csDropDownList);

    CBrenzoku = MakeControl<vcl::TCheckBox>(Pinput, u"CBrenzoku", 12, 136, 200, 22);
    CBrenzoku->SetCaption(u"連続して処理する");
    CBrenzoku->SetHint(u"保存した後、続けて次の利用者を処理します。");
    Badd = MakeButton(Pinput, u"Badd", kCaptionEmpty, 12, 170, 160, 40);
    Badd->SetEnabled(false);
    // The button's tag holds the list position of the user being edited, and -1 means none.
    // EditedRow and SetEditedRow are the access to it.
    Badd->SetTag(-1);
    Badd->Font().SetHeight(-15);
    Badd->OnClick = [this](vcl::TObject* s) { BaddClick(s); };
    Bcan = MakeButton(Pinput, u"Bcan", u"中止", 184, 170, 100, 40);
    Bcan->SetEnabled(false);
    Bcan->OnClick = [this](vcl::TObject* s) { BcanClick(s); };

    Ekumi->SetTabOrder(0);
    Eseki->SetTabOrder(1);
    Ename->SetTabOrder(2);
    Eid->SetTabOrder(3);
}

void TMainForm::BuildHidden()
{
    Lhaita = MakeLabel(this, u"Lhaita", u"", 760, 10, 80, 18);
    Lhaita->SetHint(u"排他処理の状態を表示します。");
    Lhaitawait = MakeLabel(this, u"Lhaitawait", u"＊", 846, 10, 16, 18);
    Lhaitawait->Font().SetColor(vcl::clRed);
    Lhaitawait->SetVisible(false);
    Lidhttp = MakeLabel(this, u"Lidhttp", u"◇", 870, 10, 20, 18);
    // The setting is read through a function at the time of use, so a later change of webOff is
    // seen.
    sx::forms::BindWebMark(*Lidhttp, *SBhelp, [] { return RegisterEnv().webOff; });

    // These labels are never shown. They carry the chosen folder's path, its name and the path of
    // the user's file as captions, and Lfilepath's tag carries the folder kind.
    Lfilepath = MakeLabel(this, u"Lfilepath", u"", 0, 0, 0, 0);
    Lfilepath->SetVisible(false);
    Lfdname = MakeLabel(this, u"Lfdname", u"", 0, 0, 0, 0);
    Lfdname->SetVisible(false);
    Lfilename = MakeLabel(this, u"Lfilename", u"", 0, 0, 0, 0);
    Lfilename->SetVisible(false);
    SDfile = new vcl::TSaveDialog(this, u"SDfile");
    sx::BindLockWaitMark(Lhaitawait);
}

// The explanation panel is left visible here, and FormCreate hides it when the stored flag says
// so. The barcode-mode and history panels start hidden and open from the help menu.
void TMainForm::BuildFloatingPanels()
{
    Psetumei = MakePanel(this, u"Psetumei", 180, 110, 540, 300);
    Psetumei->SetColor(vcl::clInfoBk);
    auto* heading = MakeLabel(Psetumei, u"Lsetumei0", u"利用者バーコードについて", 16, 12, 400, 24);
    heading->Font().SetHeight(-17);
    heading->Font().SetStyle(vcl::TFontStyles{vcl::fsBold});
    auto* text = MakeLabel(Psetumei, u"Lsetumei1",
                           u"・このシステムの利用者バーコードは、学校番号を含む10桁の数字です。\n"
                           u"・この画面で発行するＩＤ番号も、この10桁の形式になります。\n"
                           u"・以前の6桁の利用者バーコードは、システム設定を変更すると利用できます。\n"
                           u"・他の形式のバーコードを読み取った場合は、システム内で10桁の形式に変換されます。",
                           16, 48, 510, 120);
    text->SetWordWrap(true);
    Lusbarmode1 = MakeLabel(Psetumei, u"Lusbarmode1", u"現在の利用者バーコードモード：", 16, 184, 500, 20);
    Lusbarmode1->Font().SetStyle(vcl::TFontStyles{vcl::fsBold});
    CBexpnoagain = MakeControl<vcl::TCheckBox>(Psetumei, u"CBexpnoagain", 16, 250, 200, 24);
    CBexpnoagain->SetCaption(u"次回から表示しない");
    CBexpnoagain->SetHint(u"チェックを付けてこのパネルを閉じると、次回からパネルは開きません。"
                          u"（「ヘルプ」から開くことができます。）");
    CBexpnoagain->OnClick = [this](vcl::TObject* s) { CBexpnoagainClick(s); };
    Bcloseexp = MakeButton(Psetumei, u"Bcloseexp", u"閉じる", 420, 244, 100, 34);
    Bcloseexp->OnClick = [this](vcl::TObject* s) { BcloseexpClick(s); };

    Pusbarmode = MakePanel(this, u"Pusbarmode", 260, 200, 380, 100);
    Pusbarmode->SetVisible(false);
    MakeLabel(Pusbarmode, u"Lusbarmode0", u"現在の利用者バーコードモード：", 16, 16);
    Lusbarmode2 = MakeLabel(Pusbarmode, u"Lusbarmode2", u"", 40, 42, 300, 22);
    Lusbarmode2->Font().SetHeight(-16);
    Lpbmode = MakeLabel(Pusbarmode, u"Lpbmode", u"閉じる", 320, 74);
    Lpbmode->Font().SetColor(vcl::clBlue);
    Lpbmode->OnClick = [this](vcl::TObject*) { Pusbarmode->SetVisible(false); };

    Pkousinrireki = MakePanel(this, u"Pkousinrireki", 200, 90, 500, 320);
    Pkousinrireki->SetVisible(false);
    MakeLabel(Pkousinrireki, u"Lkousinrireki", u"このメニューの更新履歴", 12, 10);
    Mkousinrireki = MakeControl<vcl::TMemo>(Pkousinrireki, u"Mkousinrireki", 12, 34, 476, 250);
    Mkousinrireki->SetReadOnly(true);
    Mkousinrireki->SetText(u"Bld.026 2019/07/18\r\n"
                           u"　・新規IDの発行で、使われていない番号を提案するようにしました。\r\n"
                           u"　・連続処理で、次の席番号を提案するようにしました。\r\n"
                           u"Bld.020 2019/04/01\r\n"
                           u"　・組名を使用する学校で、組名を選択できるようにしました。\r\n"
                           u"Bld.010 2018/12/01\r\n"
                           u"　・最初のリリース。\r\n");
    LclosePrireki = MakeLabel(Pkousinrireki, u"LclosePrireki", u"このパネルを閉じる", 360, 292);
    LclosePrireki->Font().SetColor(vcl::clBlue);
    LclosePrireki->OnClick = [this](vcl::TObject*) { Pkousinrireki->SetVisible(false); };
}

// ---- start-up, activation, close

void TMainForm::FormCreate(vcl::TObject*)
{
    // Runs the start-up checks, then fills the lists from the settings they loaded. The order
    // matters: the settings are not read for the controls until RunRegisterStartUp has returned
    // Run.
    sx::users::RegisterSettings& env = RegisterEnv();
    // Taken before a stored placement can change the window. The gesture zoom uses this size as
    // its lower limit, and the placement uses it as the original size.
    m_designWidth = Width();
    m_designHeight = Height();
    const sx::ScreenLimits screen{vcl::Screen->Width(), vcl::Screen->Height()};
    const sx::users::RegisterStartOutcome outcome = sx::users::RunRegisterStartUp(sx::ReadStartParams(), env, screen);
    if (outcome.result != sx::users::RegisterStart::Run) {
        // With m_closed set, FormActivate does nothing and FormCloseQuery neither saves a
        // placement nor closes the register, which this start did not get to use. m_placement also
        // stays null.
        m_closed = true;
        vcl::Application->Terminate();
        return;
    }
    // Checking CBexpnoagain further down would otherwise run its click handler and write the flag
    // that was just read.
    m_starting = true;
    const bool touch = env.touchMode == 1;
    Image1->SetVisible(touch);
    Image3->SetVisible(touch);
    // The items start at grade 1, so grade g is item g - 1. The editor depends on this when it
    // selects a grade.
    for (int g = 1; g <= env.grades; ++g)
        CBgakunen->Items().Add(plat::IntToStr(g));
    CBclname->Items().Clear();
    for (const UnicodeString& name : env.classNames)
        CBclname->Items().Add(name);
    m_classListFlag = outcome.classListResult == 1;
    // The class-name box needs both a class list that was read and the setting that class names
    // are in use.
    Pclass->SetVisible(m_classListFlag && env.classNamesInUse);

    const UnicodeString modeName = sx::users::UserBarcodeModeName(env.userBarcode.mode);
    Lusbarmode1->SetCaption(u"現在の利用者バーコードモード：" + modeName);
    Lusbarmode2->SetCaption(modeName);
    if (env.localManual)
        N6->SetCaption(u"*" + N6->Caption());

    for (const UnicodeString& item : env.affiliations)
        CBsyozoku->Items().Add(item);
    for (const UnicodeString& item : outcome.folders.folders)
        LBtouroku->Items().Add(item);
    for (const UnicodeString& item : outcome.folders.entryYears)
        CBnnendo->Items().Add(item);

    if (outcome.explanationHidden) {
        CBexpnoagain->SetChecked(true);
        Psetumei->SetVisible(false);
    }

    const sx::WindowRect design{Left(), Top(), m_designWidth, m_designHeight};
    // The placement gets the address of keepWindowStates, not its value, so it follows the shared
    // switch. It is loaded here but applied at the first activation, through ApplyPlacementNow.
    m_placement = std::make_unique<sx::WindowPlacement>(
        u"sxz_kuser_1", design, screen,
        sx::PlacementVariant::Shared(sx::PlacementVariant::ApplyAt::FirstActivation, &env.keepWindowStates),
        sx::users::RegisterPlacementFiles());
    m_placement->Load(design);
    N15->SetChecked(env.keepWindowStates);
    // The folder list taking the focus would choose its first folder.
    SetActiveControl(CBnnendo);
    m_starting = false;
}

// Brings the signs for web use and locking up to date, applies the stored placement and, where a
// class list is in use, looks for a pending class update. This runs at each activation, so the
// question about the update returns while it stays pending.
void TMainForm::FormActivate(vcl::TObject*)
{
    if (m_closed)
        return;
    sx::users::RegisterSettings& env = RegisterEnv();
    sx::forms::ShowWebMark(*Lidhttp, env.webOff);
    // The status bar shows the hint of the control under the mouse: the sign's is its state.
    Lidhttp->SetHint(sx::forms::WebUseText(env.webOff));
    switch (env.lockMode) {
    case 1: Lhaita->SetCaption(u"排他無効"); break;
    case 2: Lhaita->SetCaption(u"自動排他"); break;
    case 3: Lhaita->SetCaption(u"排他有効"); break;
    default: break;
    }
    // A lock mode outside 1 to 3 has no caption, so the sign is hidden for it.
    Lhaita->SetVisible(env.lockMode >= 1 && env.lockMode <= 3);
    env.listKind = 1;
    env.listSortKey = 0;
    ApplyPlacementNow();
    N15->SetChecked(env.keepWindowStates);

    if (!m_classListFlag || sx::users::LookForClassUpdate() != sx::users::ClassUpdate::Pending)
        return;
    vcl::ShowMessage(u"生徒の組情報がアップデートされていません。アップデートを完了するまでは、"
                     u"｛カウンター｝・｛簡単カウンター｝メニューを使用しないで下さい。");
    if (vcl::Application->MessageBox(u"生徒の組情報アップデートメニューを起動します。\nよろしいか？",
                                     u"一括処理起動の確認", vcl::MB_YESNO | vcl::MB_ICONQUESTION) != vcl::IDYES)
        return;
    // On a yes, the same sequence as in HandOver: the start folder becomes current, the register
    // is closed, the other program is started in place of this one, and AfterOverlay deals with
    // the outcome.
    plat::SetCurrentDir(env.startFolder);
    sx::users::CloseRegister();
    const int result = sx::MenuCall(u"sx41upuser", u"65", plat::StartMode::Overlay, {2, u"110", u"201"});
    AfterOverlay(result);
}

void TMainForm::FormCloseQuery(vcl::TObject*, bool& canClose)
{
    // Closing is never refused. m_closed lets the clean-up run once; after a hand-over it is
    // already set, because the register was closed before the other program started.
    canClose = true;
    if (m_closed)
        return;
    m_closed = true;
    if (m_placement)
        m_placement->Save(sx::WindowRect{Left(), Top(), Width(), Height()}, 0);
    sx::users::CloseRegister();
}

void TMainForm::ResizeKit1ExitResize(vcl::TObject*, double, double) {}

void TMainForm::ApplyPlacementNow()
{
    if (!m_placement)
        return;
    // The placement works on a copy of the bounds, and the window moves only when Activated
    // reports that they should be applied.
    sx::WindowRect rect{Left(), Top(), Width(), Height()};
    if (m_placement->Activated(rect))
        SetBounds(rect.left, rect.top, rect.width, rect.height);
}

sx::WindowPlacement& TMainForm::Placement()
{
    // Valid once FormCreate has got past the start-up check; until then the pointer is null.
    return *m_placement;
}

// ---- folders and years

void TMainForm::ClearChoice()
{
    // Empties the user list, the labels of the chosen folder and the save and cancel buttons
    // before another folder is chosen. The folder kind, name and path in the settings are left to
    // the callers, which set them once they know the new choice.
    sx::users::RegisterSettings& env = RegisterEnv();
    env.currentGrade = 0;
    m_listedRows.clear();
    LBtourokuuser->Items().Clear();
    Ltourokunum->SetCaption(u"");
    Lfilename->SetCaption(u"");
    Lfilename->SetTag(0);
    Lfdname->SetCaption(u"");
    Badd->SetEnabled(false);
    Bcan->SetEnabled(false);
    LseitoS->SetVisible(false);
}

void TMainForm::ClearEditorEntries()
{
    CBgakunen->SetItemIndex(-1);
    CBsyozoku->SetItemIndex(-1);
    for (vcl::TEdit* edit : {Ekumi, Eseki, Ename, Eid})
        edit->SetText(u"");
}

void TMainForm::ShowSortPanel(bool staff)
{
    Psyoku->SetVisible(staff);
    PsortT->SetVisible(staff);
    PsoerS->SetVisible(!staff);
}

// Gives the order of the checked button, using 2 when neither of the first two is checked. The two
// button groups are independent, so pupils and staff keep separate choices.
int TMainForm::SortOrderOf(bool staff) const
{
    if (staff)
        return RBsortTid->Checked() ? 0 : RBsortTsz->Checked() ? 1 : 2;
    return RBsortSid->Checked() ? 0 : RBsortSgr->Checked() ? 1 : 2;
}

void TMainForm::EnableFolderCommands()
{
    Bnewuser->SetEnabled(true);
    Bitiran->SetEnabled(true);
    N13->SetEnabled(true);
}

void TMainForm::ShowUsers(const std::vector<UnicodeString>& rows)
{
    // The display order matters beyond looks: OpenUserRow takes a position in this list, so a
    // position found before a sort or relisting may belong to another user afterwards.
    LBtourokuuser->Items().Clear();
    for (const UnicodeString& row : rows)
        LBtourokuuser->Items().Add(row);
}

// Reads the chosen folder again, after a choice and after a save. folderName, folderKind,
// currentGrade and sortOrder must be set first, since they are taken from the settings and not
// passed in.
void TMainForm::RelistFolder()
{
    sx::users::RegisterSettings& env = RegisterEnv();
    sx::users::FolderListing listing;
    m_listedRows.clear();
    // 0 means the rows are valid and a positive value is a file error, which is reported. A
    // negative value leaves the list empty without a message.
    const int listed = sx::users::ListFolderUsers(env.folderName, env.schoolNumber3, env.currentGrade, listing);
    if (listed == 0)
        m_listedRows = listing.rows;
    else if (listed > 0)
        sx::ShowFileError(listing.unreadPath, listed, false);
    Ltourokunum->SetCaption(listing.countLabel);
    // m_listedRows keeps the rows as they were read, so SortClick can order them anew without
    // going back to the files.
    ShowUsers(sx::users::SortFolderUsers(m_listedRows, env.folderKind, env.sortOrder));
    if (OnListedAgain)
        OnListedAgain();
}

// Opens the folder of the clicked item. For "S19,1年" the folder is S19, the grade 1 and the entry
// year 2019, and the kind is 1. An item starting with T is a staff folder of kind 2; for another
// first letter the path is cleared, the kind becomes 0 and nothing is listed.
void TMainForm::LBtourokuClick(vcl::TObject*)
{
    sx::users::RegisterSettings& env = RegisterEnv();
    ClearChoice();
    const int index = LBtouroku->ItemIndex();
    // Clearing or clicking below the items can leave no selection; the earlier choice has then
    // been cleared and no folder is opened.
    if (index < 0 || index >= LBtouroku->Count())
        return;
    const UnicodeString item = LBtouroku->Items()[index];
    if (item.empty())
        return;
    ClearEditorEntries();
    const std::vector<UnicodeString> parts = plat::SplitCommaText(item);
    int order = 0;
    if (item[0] == u'T') {
        CBnnendo->SetItemIndex(0);
        ShowSortPanel(true);
        env.folderKind = 2;
        order = SortOrderOf(true);
    } else if (item[0] == u'S') {
        LseitoS->SetVisible(true);
        ShowSortPanel(false);
        // The grade comes from the item's label ("S19,1年"); a four-digit
        // year folder has none, so its pupils are never marked as lagging.
        env.currentGrade = parts.size() > 1 ? plat::LeadingInt(parts[1]) : 0;
        CBnnendo->SetText(plat::IntToStr(2000 + plat::LeadingInt(item.substr(1, 2))));
        env.folderKind = 1;
        order = SortOrderOf(false);
    } else {
        env.listedPath.clear();
        env.folderKind = 0;
        return;
    }
    env.sortOrder = order;
    if (parts.empty())
        return;
    // The settings have to be complete before RelistFolder, which reads the folder name, kind and
    // order from them.
    env.folderName = parts[0];
    env.listedPath = kFolderRoot + parts[0] + u"\\";
    Lfilepath->SetCaption(env.listedPath);
    Lfilepath->SetTag(env.folderKind);
    Lfdname->SetCaption(parts[0]);
    RelistFolder();
    EnableFolderCommands();
}

void TMainForm::CBnnendoClick(vcl::TObject*)
{
    // The list commands are enabled only after a folder was really listed; a year without a grade
    // returns -1 and leaves them as they were.
    if (SelectEntryYear(CBnnendo->Text()) == 0)
        EnableFolderCommands();
}

void TMainForm::CBnnendoKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != u'\r')
        return;
    // Consumes the Enter key so that the combo box does not handle it too.
    key = 0;
    if (SelectEntryYear(CBnnendo->Text()) == 0)
        EnableFolderCommands();
}

// Opens a folder from the text of the entry-year box, chosen or typed: 0 when it was listed, -1
// when no current grade has that year. Text containing 職員 leads to the staff folder T00, other
// text is read as a year.
int TMainForm::SelectEntryYear(UnicodeStringView text)
{
    sx::users::RegisterSettings& env = RegisterEnv();
    ClearChoice();
    env.listedPath.clear();
    env.folderKind = 0;
    ClearEditorEntries();

    UnicodeString folder;
    int order = 0;
    int kind = 0;
    if (UnicodeString(text).find(u"職員") != UnicodeString::npos) {
        ShowSortPanel(true);
        folder = u"T00";
        kind = 2;
        order = SortOrderOf(true);
    } else {
        ShowSortPanel(false);
        LseitoS->SetVisible(true);
        // Two-digit and four-digit years lead to the same folder: both "2019" and "19" give 19 and
        // S19, and 2005 gives 5, padded to S05.
        const int year = plat::LeadingInt(text) % 100;
        folder = u"S" + plat::IntToStrZ(year < 0 ? -year : year, 2);
        const int grade = GradeOfEntryYear(year);
        env.currentGrade = grade;
        // Path and kind were cleared at the top, so after this return no folder counts as chosen
        // and the user list is empty.
        if (grade == 0)
            return -1;
        CBgakunen->SetItemIndex(grade - 1);
        kind = 1;
        order = SortOrderOf(false);
    }
    env.folderKind = kind;
    env.sortOrder = order;
    env.folderName = folder;
    env.listedPath = kFolderRoot + folder + u"\\";
    Lfilepath->SetCaption(env.listedPath);
    Lfilepath->SetTag(kind);
    Lfdname->SetCaption(folder);
    RelistFolder();
    return 0;
}

void TMainForm::SortClick(int folderKind, int order)
{
    // Changes the display alone; the rows are not read again and m_listedRows keeps its order.
    ShowUsers(sx::users::SortFolderUsers(m_listedRows, folderKind, order));
}

void TMainForm::LBtourokuuserClick(vcl::TObject*)
{
    const int index = LBtourokuuser->ItemIndex();
    if (index >= 0)
        OpenUserRow(index);
}

// Loads the user at a list position into the editor and returns 0, or -1 when the position is
// outside the list or the loading fails. ContinueWithNextUser uses it too, to step to the next
// user.
int TMainForm::OpenUserRow(int position)
{
    int result = -1;
    if (position >= 0 && position < LBtourokuuser->Count()) {
        // Set before loading, because filling the ID entry triggers EidChange. With the tag still
        // at -1, the user's own number would be reported as already in use.
        SetEditedRow(position);
        result = LoadUserIntoEditor(LBtourokuuser->Items()[position]);
    }
    if (result < 0)
        SetEditedRow(-1);
    else
        FillGradeHistory(Eid->Text());
    Bnewuser->SetEnabled(true);
    Pinput->SetEnabled(true);
    return result;
}

void TMainForm::BitiranClick(vcl::TObject*)
{
    // The argument tells the list dialog how it was called: false from this button, true from the
    // menu command N13.
    if (OnShowUserList)
        OnShowUserList(false);
}

void TMainForm::N13Click(vcl::TObject*)
{
    if (OnShowUserList)
        OnShowUserList(true);
}

// ---- the editor

int TMainForm::EditedRow() const
{
    // There is no separate field for the edited position; the save button's tag is the only place
    // that holds it.
    return Badd->Tag();
}

void TMainForm::SetEditedRow(int row)
{
    Badd->SetTag(row);
}

// Fills the entries from the list row, then opens the user's file, which supplies the state. A row
// that cannot be parsed returns before the entries change; a file that cannot be read returns -1
// after they have been filled.
int TMainForm::LoadUserIntoEditor(UnicodeStringView row)
{
    const sx::users::RegisterSettings& env = RegisterEnv();
    CBstate->SetItemIndex(1);
    sx::users::ListedUser user;
    if (!sx::users::ParseUserListRow(row, user))
        return -1;
    m_loadedNumber = user.number;
    // The number of a registered user names its file, so it cannot be edited. ResetUserEditor and
    // the new-ID paths make the entry writable again.
    Eid->SetReadOnly(true);
    if (user.kind == 1) {
        const int grade = plat::LeadingInt(user.grade);
        // Grade 3 selects item 2. A grade that is empty or beyond the offered ones selects nothing
        // instead of an invalid item.
        CBgakunen->SetItemIndex(grade >= 1 && grade <= CBgakunen->Items().Count() ? grade - 1 : -1);
        Ekumi->SetText(user.className);
        Eseki->SetText(user.seat);
        Ename->SetText(user.name);
    } else {
        const int position = user.affiliation;
        CBsyozoku->SetItemIndex(position >= 0 && position < CBsyozoku->Items().Count() ? position : -1);
        Ename->SetText(user.name);
    }
    Eid->SetText(user.number);
    Badd->SetCaption(kCaptionUpdate);
    Badd->SetEnabled(true);
    Bcan->SetEnabled(true);
    const UnicodeString target = env.ListedFile(user.number);
    Lfilename->SetCaption(target);

    plat::TStringList lines;
    // The tests run from cheap to costly and stop at the first failure: the form of the number,
    // the file's presence, then the reading itself. Each failure gives the same message.
    if (!sx::users::IsUserNumber(user.number) || !plat::FileExists(target) ||
        sx::users::LoadUserFileLines(target, lines) != 0) {
        vcl::ShowMessage(sx::users::kUserLoadFailedMessage);
        return -1;
    }
    const int item = sx::users::StateItemOfCode(sx::users::StateCodeOf(lines), user.lagging);
    CBstate->SetItemIndex(item);
    // The lagging state can come from the list row while the file holds another code. The box then
    // shows the lagging text in place of item 2's own.
    if (item == 2 && user.lagging && sx::users::StateCodeOf(lines) != u"2")
        CBstate->SetText(sx::users::kLaggingStateText);
    return 0;
}

// Returns the editor to its empty state after a save or a cancel. Pinput's enabling is left alone,
// so after a save the entries stay usable, while BcanClick disables them itself.
void TMainForm::ResetUserEditor()
{
    Lfilename->SetCaption(u"");
    m_loadedNumber.clear();
    Eid->SetReadOnly(false);
    for (vcl::TEdit* edit : {Eid, Ekumi, Eseki, Ename})
        edit->SetText(u"");
    for (vcl::TComboBox* combo : {CBgakunen, CBstate, CBsyozoku}) {
        combo->SetItemIndex(-1);
        // CBstate can hold text that is no item of its list, such as the lagging text, so the text
        // is cleared besides the selection.
        combo->SetText(u"");
    }
    SetEditedRow(-1);
    Badd->SetEnabled(false);
    Badd->SetCaption(kCaptionEmpty);
    Bcan->SetEnabled(false);
}

// Fills the box with the user's class and seat in past grades. The result of the reading is
// returned but not reported here; with no items the last line selects -1, which is no selection.
int TMainForm::FillGradeHistory(UnicodeStringView userNumber)
{
    std::vector<UnicodeString> items;
    const int result = sx::users::ReadGradeHistory(userNumber, RegisterEnv().grades, items);
    CBseitoS->Items().Clear();
    for (const UnicodeString& item : items)
        CBseitoS->Items().Add(item);
    // The latest grade shows without opening the list.
    CBseitoS->SetItemIndex(CBseitoS->Items().Count() - 1);
    return result;
}

// Prepares the editor for a new user with a free number in the chosen folder. The number is merely
// placed in the ID entry; the user is saved by BaddClick.
void TMainForm::BnewuserClick(vcl::TObject*)
{
    sx::users::RegisterSettings& env = RegisterEnv();
    const UnicodeString prefix = env.ListedPrefix();
    // Without a prefix there is no folder to number in, so nothing happens.
    if (prefix.empty())
        return;
    int listErr = 0;
    const int serial = sx::users::NextFreeSerial(kFolderRoot + env.folderName, prefix, &listErr);
    if (listErr != 0) {
        sx::ShowFileError(kFolderRoot + env.folderName, listErr, false);
        return;
    }
    if (serial == sx::users::kNoFreeSerial) {
        vcl::ShowMessage(sx::users::kNoFreeSerialMessage);
        return;
    }
    Pinput->SetEnabled(true);
    // The tag goes to -1 before the ID is filled in, so that EidChange checks the proposed number
    // against the existing files.
    SetEditedRow(-1);
    m_loadedNumber.clear();
    Eid->SetReadOnly(false);
    Lfilename->SetCaption(u"");
    Eid->SetText(prefix + sx::users::SerialText(serial));
    if (env.folderKind == 1) {
        // The entry year selects the grade: "2019" becomes 19, and if that is the first year in
        // the list, item 0 is selected. A year without a grade leaves the selection as it was.
        const int grade = GradeOfEntryYear(plat::LeadingInt(CBnnendo->Text()) % 100);
        if (grade > 0)
            CBgakunen->SetItemIndex(grade - 1);
    }
    for (vcl::TEdit* edit : {Ekumi, Eseki, Ename})
        edit->SetText(u"");
    CBstate->SetItemIndex(1);
    Badd->SetCaption(kCaptionAdd);
    Badd->SetEnabled(true);
    Bcan->SetEnabled(true);
    // Pupils are entered starting with the class, staff starting with the affiliation, whose panel
    // covers the class entry.
    if (env.folderKind == 1)
        Ekumi->SetFocus();
    else
        CBsyozoku->SetFocus();
}

// Saves the editor's entries as a new or a changed user, then lists the folder again. On a refusal
// the entries stay, so the operator can correct them or try again.
void TMainForm::BaddClick(vcl::TObject*)
{
    sx::users::RegisterSettings& env = RegisterEnv();
    sx::users::EditorEntries entries;
    entries.grade = CBgakunen->Text();
    entries.className = Ekumi->Text();
    entries.seat = Eseki->Text();
    entries.name = Ename->Text();
    entries.userNumber = Eid->Text();
    entries.state = CBstate->Text();
    entries.affiliation = CBsyozoku->Text();
    sx::users::EditorTarget target;
    target.folderKind = env.folderKind;
    target.folderName = env.folderName;
    target.schoolNumber3 = env.schoolNumber3;
    // An update needs both an edited row and the number loaded from it; if either is missing the
    // entries are saved as a new user.
    target.newUser = EditedRow() < 0 || m_loadedNumber.empty();
    target.loadedNumber = m_loadedNumber;

    const sx::users::SaveRefusal result = sx::users::SaveEditorUser(entries, target, env.lockMode >= 2);
    // A refused lock ends the save without a message from here, unlike the other refusals below.
    if (result == sx::users::SaveRefusal::LockRefused)
        return;
    if (result != sx::users::SaveRefusal::None) {
        vcl::Application->MessageBox(sx::users::SaveRefusalMessage(result, target), sx::users::kRegisterCaption,
                                     vcl::MB_OK | vcl::MB_ICONWARNING);
        return;
    }
    Lfilename->SetCaption(env.ListedFile(entries.userNumber));
    RelistFolder();
    // Continuous processing applies to pupils only. target was filled before the relisting, so it
    // still tells whether the saved user was new.
    if (env.folderKind == 1 && CBrenzoku->Checked())
        ContinueWithNextUser(target.newUser, entries.seat);
    else
        ResetUserEditor();
}

// After an update, opens the following row; after a new user, prepares the next one. With five
// rows, saving row 3 opens row 4, and saving row 4 resets the editor because 5 is not below the
// count.
void TMainForm::ContinueWithNextUser(bool wasNew, UnicodeStringView savedSeat)
{
    sx::users::RegisterSettings& env = RegisterEnv();
    if (!wasNew) {
        const int next = EditedRow() + 1;
        if (next < LBtourokuuser->Count())
            OpenUserRow(next);
        else
            ResetUserEditor();
        return;
    }
    const UnicodeString prefix = env.ListedPrefix();
    int listErr = 0;
    // Asked again for each new user and after the save, so the search sees the folder as it is
    // now. An error or a full folder ends the series and empties the editor.
    const int serial = sx::users::NextFreeSerial(kFolderRoot + env.folderName, prefix, &listErr);
    if (listErr != 0 || serial == sx::users::kNoFreeSerial) {
        if (listErr != 0)
            sx::ShowFileError(kFolderRoot + env.folderName, listErr, false);
        else
            vcl::ShowMessage(sx::users::kNoFreeSerialMessage);
        ResetUserEditor();
        return;
    }
    SetEditedRow(-1);
    m_loadedNumber.clear();
    Eid->SetReadOnly(false);
    const UnicodeString number = prefix + sx::users::SerialText(serial);
    Eid->SetText(number);
    Lfilename->SetCaption(env.ListedFile(number));
    // Proposes the next seat, 13 after 12. An entry without a leading number counts from whatever
    // LeadingInt returns for it. Grade and class are not touched and carry over from the pupil
    // just saved.
    Eseki->SetText(plat::IntToStr(plat::LeadingInt(savedSeat) + 1));
    CBstate->SetItemIndex(1);
    Ename->SetText(u"");
    // Saving stays off until Enter is pressed in the name or ID entry, so the prepared record
    // cannot be saved by a click before that.
    Badd->SetEnabled(false);
    Badd->SetCaption(kCaptionNext);
    Bcan->SetEnabled(true);
    Ename->SetFocus();
}

void TMainForm::BcanClick(vcl::TObject*)
{
    ResetUserEditor();
    Pinput->SetEnabled(false);
}

void TMainForm::EkumiExit(vcl::TObject*)
{
    // Empty text, digits and an exact item of the class-name list are accepted. Anything else is
    // erased and the focus brought back to the entry.
    const UnicodeString text = Ekumi->Text();
    if (text.empty() || IsDigits(text))
        return;
    // A class taken from the class names ("3:A組") is what the list offers.
    if (CBclname->Items().IndexOf(text) >= 0)
        return;
    Ekumi->SetText(u"");
    Ekumi->SetFocus();
}

void TMainForm::CBclnameClick(vcl::TObject*)
{
    if (CBclname->ItemIndex() < 0)
        return;
    // The item is copied whole, with its number and name, because EkumiExit accepts a text that is
    // no number only when it equals a list item.
    Ekumi->SetText(CBclname->Items()[CBclname->ItemIndex()]);
    Eseki->SetFocus();
}

void TMainForm::EidChange(vcl::TObject*)
{
    // An existing user's number is always in use by its own file, so the check is for new users.
    // It runs on each change, typed or set by the program, and -1 from UserFileExists means the
    // number is taken.
    if (EditedRow() >= 0)
        return;
    if (sx::users::UserFileExists(RegisterEnv().listedPath, Eid->Text()) == -1)
        vcl::ShowMessage(sx::users::kNumberInUseMessage);
}

void TMainForm::BsetclassClick(vcl::TObject*)
{
    sx::users::RegisterSettings& env = RegisterEnv();
    // Made current first because the settings program is started by its bare name.
    plat::SetCurrentDir(env.startFolder);
    // The class-name settings are an outside program, started by its name as it stands.
    sx::MenuCall(u"sx4kobetuenv", u"7", plat::StartMode::Wait, {0, u"109", u"004"});
    // The start above waits for the program to end, so the class list is read with the changes
    // already made. The flag also decides whether FormActivate looks for a pending class update.
    m_classListFlag = sx::users::ReadRegisterClassList(env) == 1;
    CBclname->Items().Clear();
    for (const UnicodeString& name : env.classNames)
        CBclname->Items().Add(name);
}

// ---- panels, menu, status bar

void TMainForm::CBexpnoagainClick(vcl::TObject*)
{
    // Ignores the check mark that FormCreate sets from the stored flag. Afterwards a tick writes
    // the flag and removing it deletes the flag.
    if (m_starting)
        return;
    if (CBexpnoagain->Checked())
        sx::users::WriteExplanationFlag(true);
    else
        sx::users::DeleteExplanationFlag();
}

void TMainForm::BcloseexpClick(vcl::TObject*)
{
    sx::users::WriteExplanationFlag(CBexpnoagain->Checked());
    Psetumei->SetVisible(false);
}

void TMainForm::N2Click(vcl::TObject*)
{
    Close();
}

// Starts another program in place of this one, after telling the operator. Used by the two file
// commands, which differ in message, place and argument.
void TMainForm::HandOver(UnicodeStringView message, UnicodeStringView place, UnicodeStringView argument)
{
    vcl::ShowMessage(message);
    plat::SetCurrentDir(RegisterEnv().startFolder);
    // The program started in place of this one never runs our close.
    sx::users::CloseRegister();
    const int result = sx::MenuCall(u"sx41user", argument, plat::StartMode::Overlay, {0, UnicodeString(place)});
    AfterOverlay(result);
}

void TMainForm::AfterOverlay(int result)
{
    // A negative result means the start failed and this program continues. HandOver and
    // FormActivate have closed the register by then, so the menu is entered again, and registered
    // becomes true only if that returns 0.
    if (result < 0) {
        // Nothing took our place: the register goes on and stands in the register again.
        sx::CurrentStart().registered =
            sx::RegisterRunningMenu(RegisterEnv().terminalNumber, sx::Identity().menuNumber, sx::RegisterAdd) == 0;
        return;
    }
    // Set before Terminate so that FormCloseQuery does not close the register a second time.
    m_closed = true;
    vcl::Application->Terminate();
}

void TMainForm::N3Click(vcl::TObject*)
{
    HandOver(u"｛利用者管理｝「ファイルを利用して登録」をコールします。", u"107", u"33 kf");
}

void TMainForm::N9Click(vcl::TObject*)
{
    HandOver(u"｛利用者管理｝「ファイルを利用して更新」をコールします。", u"108", u"33 kk");
}

void TMainForm::N5Click(vcl::TObject*)
{
    if (HelpDialog)
        HelpDialog->ShowPage(0);
}

void TMainForm::N6Click(vcl::TObject*)
{
    sx::OpenManual(sx::ManualNames::UserRegister(), sx::SystemEnv());
}

void TMainForm::N14Click(vcl::TObject*)
{
    // Needs the placement made by FormCreate. N15 is passed along because its check mark belongs
    // to the same setting.
    sx::forms::BackToOriginalItemClick(*this, *m_placement, *N15);
}

void TMainForm::N15Click(vcl::TObject*)
{
    // Keeps the window's present bounds for the next start. Choosing the item again keeps the
    // newer bounds; it does not switch the setting off.
    m_placement->KeepAtExit(sx::WindowRect{Left(), Top(), Width(), Height()});
    N15->SetChecked(true);
}

void TMainForm::N17Click(vcl::TObject*)
{
    // Places 107 and 108 are the file commands' here.
    if (sx::DownloadNewestBuild(sx::UpdateLog{u"111", u"217"}))
        Close();
}

void TMainForm::N8Click(vcl::TObject*)
{
    sx::ShowVersionBox();
}

// Check mark and downward chevron close the window, up and down scroll one list by 15 rows, and
// the half circles resize the window. Other gestures do nothing.
void TMainForm::Gesture(vcl::TObject*, int gestureId, bool onFolderPanel)
{
    vcl::TListBox* list = onFolderPanel ? LBtouroku : LBtourokuuser;
    switch (gestureId) {
    case vcl::sgiCheck:
    case vcl::sgiChevronDown: Close(); break;
    case vcl::sgiDown: {
        int top = list->TopIndex() + kScrollStep;
        if (onFolderPanel)
            top = std::min(top, kFolderListLimit);
        // Ends at the last row: from row 10 in a list of 20, 25 becomes 19. For an empty list
        // Count() - 1 is -1, and the inner max makes it 0.
        list->SetTopIndex(std::min(top, std::max(0, list->Count() - 1)));
        break;
    }
    case vcl::sgiUp: list->SetTopIndex(std::max(0, list->TopIndex() - kScrollStep)); break;
    case vcl::sgiSemiCircleRight:
    case vcl::sgiSemiCircleLeft: {
        const double factor = gestureId == vcl::sgiSemiCircleRight ? 1.2 : 0.8;
        // Zooms by a fifth but never below the design size. With a width of 1000 and a design
        // width of 900, shrinking gives 800, raised to 900.
        const int width = std::max(static_cast<int>(Width() * factor), m_designWidth);
        const int height = std::max(static_cast<int>(Height() * factor), m_designHeight);
        // Half of the change goes to each side, so the centre stays in place: from 1000 to 900 the
        // left edge moves right by 50, from 1000 to 1200 it moves left by 100.
        SetBounds(Left() - (width - Width()) / 2, Top() - (height - Height()) / 2, width, height);
        break;
    }
    default: break;
    }
}
