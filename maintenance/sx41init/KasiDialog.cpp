/*
 * Shows the lending statistics of a chosen year and resets them by file, by folder or for the
 * whole year. The year's text drives ListStatisticsFiles, which refills the boxes; choosing a
 * folder fills the file box beside it, and choosing a file enables its reset button. A reset asks
 * for confirmation and then rebuilds the lists, so the boxes follow what is on disk. ListOf holds
 * the pairing of buttons and boxes that the shared handlers depend on.
 */
#include "KasiDialog.h"

#include "MainForm.h"
#include "common/LockFiles.h"
#include "common/forms/MainFormMenus.h"
#include "common/forms/PageBuild.h"
#include "maintenance/InitStartUp.h"
#include "maintenance/InitStatistics.h"
#include "vcl/Vcl.h"

TKasiDialog* KasiDialog = nullptr;

using namespace sx::forms;

namespace {

constexpr const char16_t* kResetHint = u"クリックすると一度だけ実行の確認があります。「はい」を選ぶと、初期化されます。";

// Leaves no entry chosen and the text blank, so a caller that wants a notice or a first choice
// must set it after this call.
void Fill(vcl::TComboBox* box, const std::vector<UnicodeString>& items)
{
    box->Items().Clear();
    for (const UnicodeString& item : items)
        box->Items().Add(item);
    box->SetItemIndex(-1);
    box->SetText(u"");
}

// Gives the chosen list entry, not the box's text. The boxes also show notices such as "not found"
// in their text, and those must not be taken for a path; with nothing chosen the result is empty.
UnicodeString Chosen(const vcl::TComboBox* box)
{
    const int i = box->ItemIndex();
    return i >= 0 && i < box->Items().Count() ? box->Items()[i] : UnicodeString();
}

} // namespace

TKasiDialog::TKasiDialog(vcl::TComponent* owner) : vcl::TForm(owner, u"KasiDialog")
{
    SetCaption(u"初期化・貸出データ");
    SetPosition(vcl::poScreenCenter);
    SetClientSize(860, 520);
    SetShowHint(true);

    MakeLabel(this, u"Lnendocap", u"初期化する年度を選択して下さい。", 16, 14);
    // A drop-down box with an edit field, so a year can also be typed; CBnendoKeyPress picks that
    // up.
    CBnendo = MakeList(this, u"CBnendo", {}, 16, 36, 100, vcl::csDropDown);
    BnendoInit = MakeButton(this, u"BnendoInit", u"年度統計を全て初期化", 130, 32, 200, 30);
    vcl::TLabel* note = MakeLabel(this, u"Lnendonote", u"年度フォルダー・年度ファイルを一括初期化", 340, 40);
    note->Font().SetColor(vcl::clRed);
    LbkKasoToukei = MakeLink(this, u"LbkKasoToukei", u"バックアップを実行", 640, 14);
    LbkKasoToukei->SetHint(u"KASIDASIフォルダーとKASITOUKEIフォルダーを場所を指定してバックアップします。"
                           u"イメージバックアップが完了している場合は不要です。");
    LexpSG = MakeLink(this, u"LexpSG", u"所属と学年を表示", 640, 40);

    // Heading, explanation and path stand 20 apart: a section at 76 has them at 76, 96 and 116.
    auto section = [this](int top, UnicodeStringView name, UnicodeStringView heading, UnicodeStringView explanation,
                          UnicodeStringView pathLabel) {
        vcl::TLabel* h = MakeLabel(this, UnicodeString(name) + u"cap", heading, 16, top);
        h->Font().SetStyle({vcl::fsBold});
        MakeLabel(this, UnicodeString(name) + u"exp", explanation, 16, top + 20, 820, 18);
        MakeLabel(this, UnicodeString(name) + u"path", pathLabel, 16, top + 40);
    };
    auto resetButton = [this](UnicodeStringView name, int left, int top) {
        vcl::TButton* b = MakeButton(this, name, u"初期化", left, top, 80, 26);
        // Starts disabled, because nothing is chosen yet; the list handlers switch it on.
        // BnendoInit is not made through this helper.
        b->SetEnabled(false);
        b->SetHint(kResetHint);
        return b;
    };
    section(76, u"Lkasiinfo", u"館全体の貸出状況データ：",
            u"毎日の貸出数や年度内の貸出数累計、現在の貸出残数や予約残数の統計などを記録します。",
            u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.y***");
    CBkasiinfo = MakeList(this, u"CBkasiinfo", {}, 360, 112, 380, vcl::csDropDown);
    BkasiinfoInit = resetButton(u"BkasiinfoInit", 750, 110);

    section(146, u"Lktoukei", u"毎日の分類別貸出統計データ：",
            u"毎日の分類・学年・クラス別貸出数と、職員・一般の分類別貸出数を記録します。",
            u"\\SHELVXGYO\\KASITOUKEI41\\y***\\[S**]\\KASI_toukei.d**");
    MakeLabel(this, u"Lktoukeidircap", u"利用者フォルダー", 16, 210);
    CBktoukeiDir = MakeList(this, u"CBktoukeiDir", {}, 130, 206, 300, vcl::csDropDown);
    BktoukeiDirInit = resetButton(u"BktoukeiDirInit", 440, 204);
    MakeLabel(this, u"Lktoukeicap", u"統計ファイル", 530, 190);
    CBktoukei = MakeList(this, u"CBktoukei", {}, 530, 206, 220, vcl::csDropDown);
    BktoukeiInit = resetButton(u"BktoukeiInit", 760, 204);

    section(240, u"Lttk", u"資料別貸出統計データ：",
            u"毎月の個別資料の貸出数を統計します。この統計を利用して、よく貸し出された資料を一覧します。",
            u"\\SHELVXGYO\\KASITOUKEI41\\y***\\Tbook_n***");
    CBttk = MakeList(this, u"CBttk", {}, 360, 276, 380, vcl::csDropDown);
    BttkInit = resetButton(u"BttkInit", 750, 274);

    section(310, u"Luserkasi", u"利用者別貸出統計データ：", u"利用者個人の貸出統計を記録します。（月別貸出数）",
            u"\\SHELVXGYO\\KASIKOZIN41\\y***\\[S**]\\u*****_nendo");
    MakeLabel(this, u"Luserkasidircap", u"利用者フォルダー", 16, 374);
    CBuserkasiDir = MakeList(this, u"CBuserkasiDir", {}, 130, 370, 300, vcl::csDropDown);
    BuserkasiDirInit = resetButton(u"BuserkasiDirInit", 440, 368);
    MakeLabel(this, u"Luserkasicap", u"統計ファイル", 530, 354);
    CBuserkasi = MakeList(this, u"CBuserkasi", {}, 530, 370, 220, vcl::csDropDown);
    BuserkasiInit = resetButton(u"BuserkasiInit", 760, 368);

    MakeLabel(this, u"Llegend1", u"y*** は西暦年度　[E][T]　[S**]  は利用者フォルダー", 16, 410);
    MakeLabel(this, u"Llegend2", u"d** は日付番号　n*** は書誌ファイル番号　u***** は利用者番号", 16, 430);
    vcl::TLabel* fileNote = MakeLabel(this, u"Lfilenote", u"ファイル単位で初期化", 530, 450);
    fileNote->Font().SetColor(vcl::clRed);
    vcl::TLabel* folderNote = MakeLabel(this, u"Lfoldernote", u"フォルダー単位で初期化", 130, 450);
    folderNote->Font().SetColor(vcl::clRed);
    Bclose = MakeButton(this, u"Bclose", u"閉じる", 740, 476, 100, 34);

    // The legend panel spans 560 to 760 across and 60 to 320 down, over parts of the first
    // sections, so it starts hidden.
    PexpSG = MakePanel(this, u"PexpSG", 560, 60, 200, 260);
    MakeLabel(PexpSG, u"LexpE", u"一般 =　E", 10, 8);
    MakeLabel(PexpSG, u"LexpT", u"職員 =　T", 10, 28);
    MakeLabel(PexpSG, u"LexpS", u"生徒", 10, 48);
    LBexpSG = MakeControl<vcl::TListBox>(PexpSG, u"LBexpSG", 10, 68, 180, 160);
    LexpSGcl = MakeLink(PexpSG, u"LexpSGcl", u"非表示", 150, 236);
    PexpSG->SetVisible(false);

    CBnendo->OnClick = [this](vcl::TObject* s) { CBnendoClick(s); };
    CBnendo->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { CBnendoKeyPress(s, k); };
    // The four file boxes share one handler, which finds the matching button from the sender
    // through ButtonOf.
    for (vcl::TComboBox* list : {CBkasiinfo, CBktoukei, CBttk, CBuserkasi})
        list->OnClick = [this](vcl::TObject* s) { CBkasiinfoClick(s); };
    CBktoukeiDir->OnClick = [this](vcl::TObject* s) { CBktoukeiDirClick(s); };
    CBuserkasiDir->OnClick = [this](vcl::TObject* s) { CBuserkasiDirClick(s); };
    for (vcl::TButton* b : {BkasiinfoInit, BktoukeiInit, BttkInit, BuserkasiInit})
        b->OnClick = [this](vcl::TObject* s) { BuserkasiInitClick(s); };
    // Folder and year resets share a handler; it tells the year apart by comparing the sender with
    // BnendoInit.
    for (vcl::TButton* b : {BktoukeiDirInit, BuserkasiDirInit, BnendoInit})
        b->OnClick = [this](vcl::TObject* s) { BktoukeiDirInitClick(s); };
    LbkKasoToukei->OnClick = [this](vcl::TObject* s) { LbkKasoToukeiClick(s); };
    LexpSG->OnClick = [this](vcl::TObject* s) { LexpSGClick(s); };
    LexpSGcl->OnClick = [this](vcl::TObject*) { PexpSG->SetVisible(false); };
    PexpSG->OnMouseDown = [this](vcl::TObject* s, vcl::TMouseButton b, vcl::TShiftState sh, int x, int y) {
        PexpSGMouseDown(s, b, sh, x, y);
    };
    PexpSG->OnMouseMove = [this](vcl::TObject* s, vcl::TShiftState sh, int x, int y) { PexpSGMouseMove(s, sh, x, y); };
    PexpSG->OnMouseUp = [this](vcl::TObject* s, vcl::TMouseButton b, vcl::TShiftState sh, int x, int y) {
        PexpSGMouseUp(s, b, sh, x, y);
    };
    Bclose->OnClick = [this](vcl::TObject*) { Close(); };
    sx::forms::BindFormEvents(this);
    KasiDialog = this;
}

TKasiDialog::~TKasiDialog()
{
    // Done here because the members are destroyed before the base destructor runs; the controls'
    // handlers capture `this` and use those members.
    DestroyComponents();
    // If another dialog has registered itself since, its pointer is left alone.
    if (KasiDialog == this)
        KasiDialog = nullptr;
}

void TKasiDialog::FormCreate(vcl::TObject*)
{
    // The year list has to stand before the first activation, which reads the year from CBnendo.
    BuildYearList();
    m_placement.Create(*this, u"sxz_init_3", false);
}

void TKasiDialog::FormActivate(vcl::TObject*)
{
    // Each activation lists the files again for the year shown, so earlier choices in the boxes
    // are dropped.
    ListStatisticsFiles(CBnendo->Text());
    m_placement.Activated(*this);
}

// The close flag is left as it came in, so this handler does not hold the dialog open.
void TKasiDialog::FormCloseQuery(vcl::TObject*, bool&)
{
    m_placement.Closing(*this);
}

int TKasiDialog::BuildYearList()
{
    const sx::InitSettings& env = sx::InitEnv();
    const sx::YearList list = sx::BuildYearList(env.schoolYear, env.yearsKept);
    LBexpSG->Items().Clear();
    for (const UnicodeString& line : list.legend)
        LBexpSG->Items().Add(line);
    Fill(CBnendo, list.years);
    if (!list.years.empty()) {
        // Fill has just cleared the box, so the first year is chosen and its text set explicitly;
        // ListStatisticsFiles works from that text.
        CBnendo->SetItemIndex(0);
        CBnendo->SetText(list.years.front());
    }
    return env.yearsKept;
}

void TKasiDialog::ListStatisticsFiles(UnicodeStringView yearText)
{
    // The boxes are about to be refilled, so the buttons belonging to their old choices go off
    // first. BnendoInit is not among them, as it depends on the year alone.
    for (vcl::TButton* b : {BkasiinfoInit, BktoukeiDirInit, BktoukeiInit, BttkInit, BuserkasiDirInit, BuserkasiInit})
        b->SetEnabled(false);
    const sx::StatisticsLists lists = sx::ListStatisticsFiles(yearText, sx::InitEnv().schoolYear);
    Fill(CBkasiinfo, lists.countersFiles);
    // An empty list has two causes, told apart in the text: the look failed, or there is nothing
    // there.
    if (lists.countersFiles.empty()) {
        CBkasiinfo->SetText(lists.countersUnread ? sx::kUnreadText : sx::kNotFoundText);
    } else {
        // This is the one box that gets a file chosen at once, so its button can go on without a
        // click.
        CBkasiinfo->SetItemIndex(0);
        BkasiinfoInit->SetEnabled(true);
    }
    // The day and user file boxes stay empty until a folder is chosen in the box beside them.
    Fill(CBktoukei, {});
    Fill(CBktoukeiDir, lists.dayFolders);
    Fill(CBttk, lists.bookCountFiles);
    CBttk->SetText(lists.bookCountText);
    Fill(CBuserkasi, {});
    Fill(CBuserkasiDir, lists.userFolders);
    // The lists may lack what stands: said once, with the first look that failed.
    if (lists.lookError != 0)
        sx::ShowFileError(lists.unreadPath, lists.lookError, false);
}

void TKasiDialog::CBnendoClick(vcl::TObject*)
{
    ListStatisticsFiles(CBnendo->Text());
    // A reset switches this button off; choosing a year makes it available again.
    BnendoInit->SetEnabled(true);
}

void TKasiDialog::CBnendoKeyPress(vcl::TObject* sender, char16_t& key)
{
    // 13 is the Enter key: a typed year is then treated like one clicked in the list.
    if (key == 13)
        CBnendoClick(sender);
}

vcl::TComboBox* TKasiDialog::ListOf(vcl::TObject* button) const
{
    if (button == BkasiinfoInit)
        return CBkasiinfo;
    if (button == BktoukeiInit)
        return CBktoukei;
    if (button == BttkInit)
        return CBttk;
    if (button == BuserkasiInit)
        return CBuserkasi;
    if (button == BktoukeiDirInit)
        return CBktoukeiDir;
    if (button == BuserkasiDirInit)
        return CBuserkasiDir;
    // BnendoInit ends up here, since its target is the year text and not a list entry.
    return nullptr;
}

vcl::TButton* TKasiDialog::ButtonOf(vcl::TObject* list) const
{
    // Searches ListOf backwards, so the pairs are written down once. The folder boxes and CBnendo
    // give null.
    for (vcl::TButton* b : {BkasiinfoInit, BktoukeiInit, BttkInit, BuserkasiInit})
        if (ListOf(b) == list)
            return b;
    return nullptr;
}

void TKasiDialog::CBkasiinfoClick(vcl::TObject* sender)
{
    // A typed text or a notice leaves the index at -1, which keeps the button off.
    if (vcl::TButton* b = ButtonOf(sender))
        b->SetEnabled(static_cast<vcl::TComboBox*>(ListOf(b))->ItemIndex() >= 0);
}

void TKasiDialog::CBktoukeiDirClick(vcl::TObject*)
{
    // Both buttons go off before the look at the disk: the file list is being replaced, and the
    // folder may prove empty.
    BktoukeiDirInit->SetEnabled(false);
    BktoukeiInit->SetEnabled(false);
    std::vector<UnicodeString> files;
    int lookErr = 0;
    const int count = sx::ListDayStatisticsFiles(Chosen(CBktoukeiDir), files, &lookErr);
    Fill(CBktoukei, files);
    // Must follow Fill, which blanks the text. An error is named in the box instead of a file
    // count.
    CBktoukei->SetText(lookErr != 0 ? UnicodeString(sx::kUnreadText) : sx::FolderFilesText(count));
    if (lookErr != 0)
        sx::ShowFileError(Chosen(CBktoukeiDir), lookErr, false);
    // The folder can be reset once it holds at least one file; the file button waits for a choice
    // in CBktoukei.
    BktoukeiDirInit->SetEnabled(count > 0);
}

// The same steps as for the day folders, with the user year files as the source.
void TKasiDialog::CBuserkasiDirClick(vcl::TObject*)
{
    BuserkasiDirInit->SetEnabled(false);
    BuserkasiInit->SetEnabled(false);
    std::vector<UnicodeString> files;
    int lookErr = 0;
    const int count = sx::ListUserYearFiles(Chosen(CBuserkasiDir), files, &lookErr);
    Fill(CBuserkasi, files);
    CBuserkasi->SetText(lookErr != 0 ? UnicodeString(sx::kUnreadText) : sx::FolderFilesText(count));
    if (lookErr != 0)
        sx::ShowFileError(Chosen(CBuserkasiDir), lookErr, false);
    BuserkasiDirInit->SetEnabled(count > 0);
}

// The rebuilt list chooses its first year again, so a reset made in another year ends with the
// first year's files on show.
void TKasiDialog::RebuildAfterReset()
{
    BuildYearList();
    ListStatisticsFiles(CBnendo->Text());
    BnendoInit->SetEnabled(true);
}

void TKasiDialog::BuserkasiInitClick(vcl::TObject* sender)
{
    vcl::TComboBox* list = ListOf(sender);
    // The path is taken now, because the rebuild below empties the boxes.
    const UnicodeString path = list ? Chosen(list) : UnicodeString();
    // Off before the question is asked, so the same button cannot start a second reset while the
    // first is pending.
    static_cast<vcl::TButton*>(sender)->SetEnabled(false);
    if (sx::ConfirmStatisticsReset())
        sx::ResetStatisticsFile(path);
    // Runs after a refusal too, which brings the buttons back to a state that fits the lists.
    RebuildAfterReset();
}

void TKasiDialog::BktoukeiDirInitClick(vcl::TObject* sender)
{
    const bool year = sender == BnendoInit;
    // The year comes from the text, so a typed one counts, while a folder must be a list entry.
    // For BnendoInit the branch with ListOf, which would give null, is not evaluated.
    const UnicodeString target = year ? CBnendo->Text() : Chosen(ListOf(sender));
    static_cast<vcl::TButton*>(sender)->SetEnabled(false);
    if (sx::ConfirmStatisticsReset()) {
        if (year)
            sx::ResetStatisticsYear(target);
        else
            sx::ResetStatisticsFolder(target);
    }
    RebuildAfterReset();
}

void TKasiDialog::LbkKasoToukeiClick(vcl::TObject*)
{
    RunBackupWithDialog(sx::BackupKind::Lending);
}

void TKasiDialog::LexpSGClick(vcl::TObject*)
{
    PexpSG->SetVisible(!PexpSG->Visible());
}

void TKasiDialog::PexpSGMouseDown(vcl::TObject*, vcl::TMouseButton button, vcl::TShiftState, int x, int y)
{
    // x and y count from the panel's corner, which moves during the drag, so the panel's position
    // is added. With the panel at 560 and x = 10 the point is 570; once the panel is at 565, the
    // same pointer position has x = 5 and again gives 570.
    m_drag.MouseDown(button == vcl::mbLeft ? sx::MouseButton::Left : sx::MouseButton::Right, PexpSG->Left() + x,
                     PexpSG->Top() + y);
}

void TKasiDialog::PexpSGMouseMove(vcl::TObject*, vcl::TShiftState, int x, int y)
{
    sx::WindowRect panel{PexpSG->Left(), PexpSG->Top(), PexpSG->Width(), PexpSG->Height()};
    // MouseMove works on the copy in `panel`; the control is moved only when it reports true.
    if (m_drag.MouseMove(&panel, PexpSG->Left() + x, PexpSG->Top() + y))
        PexpSG->SetBounds(panel.left, panel.top, panel.width, panel.height);
}

void TKasiDialog::PexpSGMouseUp(vcl::TObject*, vcl::TMouseButton button, vcl::TShiftState, int, int)
{
    // Maps the buttons as PexpSGMouseDown does, with anything but the left one passed as Right, so
    // press and release agree.
    m_drag.MouseUp(button == vcl::mbLeft ? sx::MouseButton::Left : sx::MouseButton::Right);
}
