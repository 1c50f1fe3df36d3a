/*
 * Builds the main window of the reset menu in its constructor and runs what its labels and menu
 * items start: a reset dialog, the deletion of new arrivals, a backup or a hand-over to another
 * program. FormCreate then decides whether the program may go on, checking the start argument, the
 * start-up and the offer of a newer build in that order. Every exit that skips the usual close
 * steps sets m_closed before Terminate, and FormActivate and FormCloseQuery return at once when it
 * is set. The settings from InitEnv are read by the handlers only after InitStartUp has succeeded.
 */
#include "MainForm.h"

#include "KasiDialog.h"
#include "SyosiDialog.h"
#include "common/BuildCheck.h"
#include "common/ProgramStart.h"
#include "common/SystemSettings.h"
#include "common/forms/MainFormMenus.h"
#include "common/forms/PageBuild.h"
#include "common/forms/WebMark.h"
#include "maintenance/InitStartUp.h"
#include "platform/Paths.h"
#include "vcl/Vcl.h"

// Set at the end of the constructor and cleared by the destructor. RunBackupWithDialog reaches the
// save dialog through it.
TMainForm* MainForm = nullptr;

using namespace sx::forms;

namespace {

// Client size that the fixed coordinates below are laid out for. The right column, for example,
// ends at 456 + 420 = 876, inside the 900.
constexpr int kDesignWidth = 900, kDesignHeight = 620;

constexpr const char16_t* kCatalogueGroupHint = u"データ作成ドライブの＜ＳＨＥＬＶＤＡＴ＞フォルダーに作成されます。";
constexpr const char16_t* kBusinessGroupHint = u"データ作成ドライブの＜ＳＨＥＬＶＧＹＯ＞フォルダーに作成されます。";
constexpr const char16_t* kIndexGroupHint = u"データ作成ドライブの＜ＳＨＥＬＶＩＤＸ＞フォルダーに作成されます。";

// Newest build first. The whole text goes into the memo Mrireki in one call, so each line needs
// its own line break.
constexpr const char16_t* kBuildNotes =
    u"Bld.020 2019/07/19\r\n"
    u"・貸出統計の初期化で、年度フォルダーの一覧を整理しました。\r\n"
    u"Bld.010 2019/04/01\r\n"
    u"・最初の版です。\r\n";

} // namespace

// The menu, map and panels are built before the form events are bound, so the handlers find their
// controls in place.
TMainForm::TMainForm(vcl::TComponent* owner) : vcl::TForm(owner, u"MainForm")
{
    SetCaption(sx::kInitCaption);
    SetPosition(vcl::poScreenCenter);
    SetClientSize(kDesignWidth, kDesignHeight);
    SetShowHint(true);
    BuildMenu();
    BuildMap();
    BuildPanels();

    SDbackup = new vcl::TSaveDialog(this, u"SDbackup");
    SDbackup->SetFilter(u"テキストファイル|*.txt|全て|*.*");
    SDbackup->SetDefaultExt(u"txt");

    sx::forms::BindFormEvents(this);
    MainForm = this;
}

// The components go while the members of this class still exist, since their click handlers
// capture this. The global is cleared only if it still points to this window.
TMainForm::~TMainForm()
{
    DestroyComponents();
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::BuildMenu()
{
    MainMenu1 = new vcl::TMainMenu(this, u"MainMenu1");
    N1 = MakeMenuItem(MainMenu1, u"N1", u"メニュー");
    N2 = MakeMenuItem(N1, u"N2", u"このメニューを終了する");
    N3 = MakeMenuItem(MainMenu1, u"N3", u"イメージバックアップを実行");
    N4 = MakeMenuItem(MainMenu1, u"N4", u"ヘルプ");
    N5 = MakeMenuItem(N4, u"N5", u"このメニューのマニュアルを参照");
    N6 = MakeMenuItem(N4, u"N6", u"このメニューの最新版をダウンロードする");
    // The helper builds the group item with its two entries under N4 and hands all three back.
    // They are kept because the hints, the handlers and the check mark of N9 are set from here.
    const sx::forms::WindowAtStartItems windowAtStart = sx::forms::MakeWindowAtStartMenu(
        N4, {u"N7", u"N8", u"N9"}, {}, {});
    N7 = windowAtStart.group;
    N8 = windowAtStart.original;
    N9 = windowAtStart.save;
    N7->SetHint(u"このメニューを利用するウィンドウの位置とサイズを保存するかどうかを指定します。");
    N8->SetHint(u"ウィンドウサイズを規定値に戻します。");
    N9->SetHint(u"変更したウィンドウサイズと位置を記憶し、次回起動時に復元します。");
    // A caption of "-" makes a separator line. Nothing refers to it later, so its pointer is not
    // kept.
    MakeMenuItem(N4, u"N12", u"-");
    N10 = MakeMenuItem(N4, u"N10", u"このメニューの更新情報");
    N11 = MakeMenuItem(N4, u"N11", u"バージョン情報");

    N2->OnClick = [this](vcl::TObject*) { Close(); };
    N3->OnClick = [this](vcl::TObject* s) { LimgbkupClick(s); };
    N5->OnClick = [](vcl::TObject*) {
        sx::OpenManual(sx::ManualNames{u"sx41init.pdf", u"ShelvixV41・初期化.pdf"}, sx::SystemEnv());
    };
    // The menu closes only when the download call returns true. Close is used here rather than
    // Terminate, so the steps in FormCloseQuery still run.
    N6->OnClick = [this](vcl::TObject*) {
        if (sx::DownloadNewestBuild())
            Close();
    };
    N8->OnClick = [this](vcl::TObject* s) { N8Click(s); };
    N9->OnClick = [this](vcl::TObject* s) { N9Click(s); };
    N10->OnClick = [this](vcl::TObject* s) { N10Click(s); };
    N11->OnClick = [](vcl::TObject*) { sx::ShowVersionBox(); };
}

// Every data label sits 16 from the left of its group panel, and top counts from the panel's upper
// edge. Most callers step by 26: 34, 60, 86, 112, 138.
vcl::TLabel* TMainForm::DataLabel(vcl::TWinControl* parent, UnicodeStringView name, UnicodeStringView caption, int top,
                                  UnicodeStringView hint)
{
    vcl::TLabel* label = MakeLink(parent, name, caption, 16, top);
    label->SetHint(hint);
    return label;
}

// Two columns of group panels, at left 16 and left 456, with a gap of 8 between panels: Pbook ends
// at 144 + 170 = 314 and Plending starts at 322. A panel that grows in height means moving those
// below it.
void TMainForm::BuildMap()
{
    MakeLabel(this, u"Lcaution1", u"※初期化は十分考えてから実行して下さい。", 16, 8);
    MakeLabel(this, u"Lcaution2", u"※初期化前にデータのバックアップを行うことを推奨します。", 16, 28);
    vcl::TLabel* title = MakeLabel(this, u"Ltitle", u"ShelvixV4の主なデータ", 16, 54);
    title->Font().SetStyle({vcl::fsBold});
    MakeLabel(this, u"Lnote1", u"注意1： * 表示のデータは、それぞれの専用メニューで操作して下さい。", 16, 78);
    MakeLabel(this, u"Lnote2", u"注意2： ** 表示のデータは、それぞれの専用メニューで更新のみ可能です。", 16, 98);
    MakeLabel(this, u"Lwork", u"作業を行うには、初期化するデータをクリックして下さい。初期化ダイアログが開きます。", 16, 118);

    vcl::TPanel* book = MakePanel(this, u"Pbook", 16, 144, 420, 170);
    vcl::TLabel* g1 = MakeLabel(book, u"Lgroup1", u"＜蔵書の管理に関するデータ＞", 8, 6);
    g1->SetHint(kCatalogueGroupHint);
    Label4 = DataLabel(book, u"Label4", u"蔵書書誌データ：", 34,
                       u"書誌データを、登録番号（資料ﾊﾞｰｺｰﾄﾞ番号）の範囲で初期化（未登録状態に）します。");
    Label5 = DataLabel(book, u"Label5", u"WEB所蔵データ：", 60,
                       u"登録資料のWEB公開レベルを保持します。初期化すると全て非公開となります。");
    Label7 = DataLabel(book, u"Label7", u"新着図書データ：", 86,
                       u"このデータを初期化すると、「新着なし」の状態になります。新着データの編集は、｛蔵書管理｝｛蔵書目録資料｝で行います。");
    Label21 = DataLabel(book, u"Label21", u"*蔵書統計データ：", 112,
                        u"このデータは、外部プログラム｛蔵書統計再集計｝を呼び出して、データの再集計を行います。");
    Label6 = DataLabel(book, u"Label6", u"**廃棄データ：", 138, u"このデータは初期化できません。｛蔵書廃棄｝で操作可能です。");

    vcl::TPanel* lending = MakePanel(this, u"Plending", 16, 322, 420, 140);
    vcl::TLabel* g2 = MakeLabel(lending, u"Lgroup2", u"＜貸出の管理に関するデータ＞", 8, 6);
    g2->SetHint(kBusinessGroupHint);
    Label10 = DataLabel(lending, u"Label10", u"*利用者データ：", 34,
                        u"利用者の名前データや貸出数を記録したデータは、｛業務管理｝｛利用者管理｝で操作します。");
    constexpr const char16_t* kRecordsHint =
        u"このデータは初期化出来ません。｛ファイル保守｝から、データ点検を行って修復を計って下さい。";
    Label11 = DataLabel(lending, u"Label11", u"*資料貸出データ：", 60, kRecordsHint);
    Label13 = DataLabel(lending, u"Label13", u"*利用者貸出データ", 86, kRecordsHint);
    Label12 = DataLabel(lending, u"Label12", u"貸出統計データ", 112, u"クラス別統計・読書上位・図書利用統計などを初期化します。");

    vcl::TPanel* office = MakePanel(this, u"Poffice", 456, 144, 420, 140);
    vcl::TLabel* g3 = MakeLabel(office, u"Lgroup3", u"＜事務管理に関するデータ＞", 8, 6);
    g3->SetHint(kBusinessGroupHint);
    Label14 = DataLabel(office, u"Label14", u"*発注帳簿：", 34,
                        u"発注帳簿は、｛事務管理｝｛発注帳簿｝で初期化またはメンテナンスできます。");
    Label15 = DataLabel(office, u"Label15", u"*発注・受入の記録データ：", 60, u"発注帳簿の初期化と連動して初期化されます。");
    Label16 = DataLabel(office, u"Label16", u"*受入統計データ：", 86, u"発注帳簿の初期化と連動して初期化されます。");
    Label31 = DataLabel(office, u"Label31", u"*年度会計処理データ：", 112,
                        u"年度会計処理データは、｛事務管理｝｛予算管理｝で「再集計」のみ可能です。");

    vcl::TPanel* settings = MakePanel(this, u"Psettings", 456, 292, 420, 114);
    vcl::TLabel* g4 = MakeLabel(settings, u"Lgroup4", u"＜環境設定に関するデータ＞", 8, 6);
    g4->SetHint(kBusinessGroupHint);
    constexpr const char16_t* kSettingsHint = u"このデータは初期化できません。｛環境設定｝で適正に設定して下さい。";
    Label17 = DataLabel(settings, u"Label17", u"**システム環境データ：", 34, kSettingsHint);
    Label18 = DataLabel(settings, u"Label18", u"**端末毎の環境データ：", 60, kSettingsHint);
    Label19 = DataLabel(settings, u"Label19", u"**書店などの個別館設定データ：", 86, kSettingsHint);

    vcl::TPanel* search = MakePanel(this, u"Psearch", 456, 414, 420, 60);
    vcl::TLabel* g5 = MakeLabel(search, u"Lgroup5", u"＜蔵書の検索に関するデータ＞", 8, 6);
    g5->SetHint(kIndexGroupHint);
    Label29 = DataLabel(search, u"Label29", u"*蔵書インデックスデータ：", 32, u"このデータは、｛蔵書管理｝｛インデックス｝で操作できます。");

    // Starts hidden. FormCreate shows it when the settings ask for it.
    LnoLock = MakeLabel(this, u"LnoLock", sx::kNoLockText, 16, 480);
    LnoLock->Font().SetColor(vcl::clRed);
    LnoLock->SetVisible(false);
    BBclose = MakeButton(this, u"BBclose", u"終　　了", 760, 540, 120, 40);
    SBhelp = new vcl::TStatusBar(this, u"SBhelp");
    SBhelp->SetSimplePanel(true);
    Lidhttp = MakeLabel(this, u"Lidhttp", u"◇", 8, 580, 20);
    // The setting is passed as a function and not as a value, because the map is built before
    // FormCreate has run InitStartUp.
    BindWebMark(*Lidhttp, *SBhelp, [] { return sx::InitEnv().webOff; });
    Lsyspath = MakeLabel(this, u"Lsyspath", u"", 40, 580, 200);
    Lschoolnum = MakeLabel(this, u"Lschoolnum", u"", 250, 580, 60);
    Lschoolname = MakeLabel(this, u"Lschoolname", u"", 320, 580, 200);
    // These three only carry text: FormCreate puts the data root, the school number and the school
    // name in their captions.
    for (vcl::TLabel* hidden : {Lsyspath, Lschoolnum, Lschoolname})
        hidden->SetVisible(false);

    Label4->OnClick = [this](vcl::TObject* s) { Label4Click(s); };
    Label12->OnClick = [this](vcl::TObject* s) { Label12Click(s); };
    Label7->OnClick = [this](vcl::TObject* s) { Label7Click(s); };
    // The number is the position in sx::HandOvers(), so the order of that table and these numbers
    // must change together. Labels with the same number start the same hand-over, as Label14,
    // Label15 and Label16 do with 2.
    const std::vector<std::pair<vcl::TLabel*, int>> handOvers{
        {Label21, 0}, {Label6, 1},  {Label14, 2}, {Label15, 2}, {Label16, 2}, {Label31, 3}, {Label10, 4},
        {Label11, 5}, {Label13, 5}, {Label17, 6}, {Label18, 6}, {Label19, 6}, {Label29, 7},
    };
    // The index is copied into the handler. The list is local to this method and gone by the time
    // a label is clicked, so a reference into it would dangle.
    for (const auto& [label, index] : handOvers)
        label->OnClick = [this, index = index](vcl::TObject*) { HandOverClick(index); };
    BBclose->OnClick = [this](vcl::TObject*) { Close(); };
}

// Pwarning is left visible and lies over the middle of the map until BpcloseClick hides it.
// Prireki is hidden at the end and appears only through N10.
void TMainForm::BuildPanels()
{
    Pwarning = MakePanel(this, u"Pwarning", 120, 100, 660, 380);
    Pwarning->SetColor(vcl::clCream);
    vcl::TLabel* title = MakeLabel(Pwarning, u"Lwarntitle", u"重要な注意", 16, 10);
    title->Font().SetStyle({vcl::fsBold});
    vcl::TLabel* danger = MakeLabel(Pwarning, u"Lwarn1",
                                    u"初期化は大変危険な操作です。サポート窓口の指導の元に実行することをお勧めします。",
                                    16, 40, 630, 20);
    danger->Font().SetColor(vcl::clRed);
    const char16_t* texts[] = {
        u"データの初期化を行わなければならない場合は、何らかの大きなトラブルが発生した時と考えられます。そんな状況では、"
        u"冷静な判断が行えない場合があるので、あわてて作業せずに、一度立ち止まって、状況の分析を行って下さい。",
        u"あわてて作業した為に、失わなくても済んだデータを失ってしまうかも知れません！　このメニューで初期化を実行すると、"
        u"バックアップデータが無い場合は、以前のデータを完全に失うことになります。",
        u"このような作業の前には、万一の場合に備えて、確実にバックアップデータを作成しておくことを推奨します。"
        u"まだバックアップしていない場合は、次の「バックアップを実行」をクリックして、今すぐバックアップを実行して下さい。",
    };
    int top = 70;
    int i = 2;
    // Makes Lwarn2 to Lwarn4 at tops 70, 150 and 230. Each is 70 high, so the last ends at 300,
    // above the backup link at 320.
    for (const char16_t* text : texts) {
        vcl::TLabel* l = MakeLabel(Pwarning, u"Lwarn" + plat::IntToStr(i++), text, 16, top, 630, 70);
        l->SetWordWrap(true);
        top += 80;
    }
    Limgbkup = MakeLink(Pwarning, u"Limgbkup", u"イメージバックアップを実行", 16, 320);
    Limgbkup->SetHint(u"場所を指定して<SHELVXDAT>フォルダーと<SHELVXGYO>フォルダーをバックアップします。"
                      u"主要なデータは全てバックアップされます。");
    Bpclose = MakeButton(Pwarning, u"Bpclose", u"このパネルを閉じる", 480, 330, 160, 34);
    // The same handler as menu item N3, so both ways start the image backup.
    Limgbkup->OnClick = [this](vcl::TObject* s) { LimgbkupClick(s); };
    Bpclose->OnClick = [this](vcl::TObject* s) { BpcloseClick(s); };

    Prireki = MakePanel(this, u"Prireki", 160, 120, 580, 340);
    MakeLabel(Prireki, u"Lrirekititle", u"このメニューの更新履歴", 16, 10);
    MakeLabel(Prireki, u"Lrirekiexp", u"各BLDでの主な変更点を説明します。", 16, 32);
    Mrireki = MakeControl<vcl::TMemo>(Prireki, u"Mrireki", 16, 56, 548, 236);
    Mrireki->SetReadOnly(true);
    Mrireki->SetText(kBuildNotes);
    LclosePrireki = MakeLink(Prireki, u"LclosePrireki", u"このパネルを閉じる", 420, 304);
    LclosePrireki->OnClick = [this](vcl::TObject* s) { LclosePrirekiClick(s); };
    Prireki->SetVisible(false);
}

// A free function, so that the record dialog can run its own kind of backup through the main
// window's save dialog. The notices come before the file is chosen, and cancelling the dialog
// returns before RunBackup is called. The default name is set again on each call, replacing the
// name chosen last time.
void RunBackupWithDialog(sx::BackupKind kind)
{
    if (!MainForm)
        return;
    sx::ShowBackupNotices(kind);
    MainForm->SDbackup->SetFileName(sx::kBackupListDefaultName);
    if (!MainForm->SDbackup->Execute())
        return;
    sx::RunBackup(kind, MainForm->SDbackup->FileName());
}

// ---- start, activation, close ------------------------------------------------

void TMainForm::FormCreate(vcl::TObject*)
{
    // The three early returns below leave m_placement uncreated. Each sets m_closed first, so that
    // later activation or close events do not use it.
    const sx::StartParams params = sx::ReadStartParams();
    if (!sx::CheckMenuArgument(params)) {
        m_closed = true;
        vcl::Application->Terminate();
        return;
    }
    // The current directory at this moment is kept as the data root.
    Lsyspath->SetCaption(plat::GetCurrentDir());
    if (!sx::InitStartUp()) {
        m_closed = true;
        vcl::Application->Terminate();
        return;
    }
    // Read after InitStartUp has succeeded, and not earlier.
    const sx::InitSettings& env = sx::InitEnv();
    Lschoolnum->SetCaption(env.schoolNumber);
    Lschoolname->SetCaption(env.schoolName);
    LnoLock->SetVisible(env.NoLockLabelShown());
    // The leading * is the only difference from the caption given in BuildMenu, and marks that the
    // local manual is set.
    if (env.localManual)
        N5->SetCaption(u"*このメニューのマニュアルを参照");
    // Accepting the newer build ends this program in the same way as a refused start. Any other
    // answer lets the start go on.
    if (sx::OfferNewerBuildAtStart(sx::SystemEnv(), sx::UpdateLog{u"105", u"215"}) == sx::BuildOffer::Accepted) {
        m_closed = true;
        vcl::Application->Terminate();
        return;
    }
    // Done last, once it is certain that the window will be used. The check mark of N9 then shows
    // the stored choice.
    m_placement.Create(*this, u"sxz_init_1", true);
    N9->SetChecked(InitKeepWindowStates());
}

void TMainForm::FormActivate(vcl::TObject*)
{
    if (m_closed)
        return;
    ShowWebMark(*Lidhttp, sx::InitEnv().webOff);
    m_placement.Activated(*this);
}

// The close flag is left untouched, so this handler never refuses to close. The placement is dealt
// with before InitClose, and m_closed is set at the end so that a second close query does not
// repeat the steps.
void TMainForm::FormCloseQuery(vcl::TObject*, bool&)
{
    if (m_closed)
        return;
    m_placement.Closing(*this);
    sx::InitClose();
    m_closed = true;
}

void TMainForm::BpcloseClick(vcl::TObject*)
{
    Pwarning->SetVisible(false);
}

// Without a dialog object the click does nothing. ShowModal holds the main window until the dialog
// is closed, and Label12Click works the same way.
void TMainForm::Label4Click(vcl::TObject*)
{
    if (SyosiDialog)
        SyosiDialog->ShowModal();
}

void TMainForm::Label12Click(vcl::TObject*)
{
    if (KasiDialog)
        KasiDialog->ShowModal();
}

// Unlike the two labels above, this one opens no dialog of its own and calls the deletion
// directly.
void TMainForm::Label7Click(vcl::TObject*)
{
    sx::DeleteNewArrivals();
}

// The index must be valid for sx::HandOvers(), as the numbers in BuildMap are. The menu ends only
// if the hand-over is Done and its entry does not wait. With wait set, or with any other result,
// it stays open.
void TMainForm::HandOverClick(int index)
{
    if (sx::RunHandOver(index) == sx::HandOverResult::Done && !sx::HandOvers()[static_cast<std::size_t>(index)].wait) {
        // Replaced by the program handed over to: no close steps.
        m_closed = true;
        vcl::Application->Terminate();
    }
}

void TMainForm::LimgbkupClick(vcl::TObject*)
{
    RunBackupWithDialog(sx::BackupKind::Image);
}

// Going back to the original window also takes the check from N9, because the two choices exclude
// each other. N9Click sets it again.
void TMainForm::N8Click(vcl::TObject*)
{
    m_placement.BackToOriginal(*this);
    N9->SetChecked(false);
}

void TMainForm::N9Click(vcl::TObject*)
{
    m_placement.KeepAtExit(*this);
    N9->SetChecked(true);
}

// A second click on the menu item hides the panel again, while the link inside the panel only
// hides it.
void TMainForm::N10Click(vcl::TObject*)
{
    Prireki->SetVisible(!Prireki->Visible());
}

void TMainForm::LclosePrirekiClick(vcl::TObject*)
{
    Prireki->SetVisible(false);
}
