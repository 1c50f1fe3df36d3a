/*
 * Builds one settings tab in code and moves its values between the controls and two state objects,
 * `model` for the terminal settings and `backup` for the backup-set editor. Most handlers that
 * change state take the same path: collect the controls into the state, let an `sx::` function
 * alter it, then show the state again. Build must have run first, because the other methods use
 * the control pointers it fills. While the page writes its own controls, `m_filling` is set so
 * that the resulting events are not taken for user input.
 */
#include "PageOther.h"

#include "KksetPageHost.h"
#include "common/forms/PageBuild.h"
#include "settings/sx41kkset/DefaultsAndPresets.h"
#include "settings/sx41kkset/FieldHints.h"
#include "vcl/Vcl.h"

namespace {

// Left edges of the two columns. A left-hand label starts at 16 and is 260 wide by default, so it
// ends at 276, clear of the backup column at 300.
constexpr int kLeft = 16;
constexpr int kBackupLeft = 300;

vcl::TLabel* MakeLabel(vcl::TWinControl* parent, const char16_t* name, const char16_t* caption, int left, int top,
                       int width = 260)
{
    return sx::forms::MakeLabel(parent, name, caption, left, top, width);
}

vcl::TLabel* MakeLink(vcl::TWinControl* parent, const char16_t* name, const char16_t* caption, int left, int top,
                      int width)
{
    return sx::forms::MakeLink(parent, name, caption, left, top, width);
}

vcl::TComboBox* MakeList(vcl::TWinControl* parent, const char16_t* name, const std::vector<UnicodeString>& items,
                         int left, int top, int width = 200)
{
    return sx::forms::MakeList(parent, name, items, left, top, width);
}

vcl::TCheckBox* MakeBox(vcl::TWinControl* parent, const char16_t* name, const char16_t* caption, int left, int top)
{
    return sx::forms::MakeBox(parent, name, caption, left, top, 240);
}

// Gives the index of the first item equal to the text. Empty or unlisted text gives -1, which as
// an item index leaves the list without a selection.
int IndexOf(const vcl::TComboBox* list, const UnicodeString& text)
{
    if (text.empty())
        return -1;
    for (int i = 0; i < list->Items().Count(); ++i)
        if (list->Items()[i] == text)
            return i;
    return -1;
}

} // namespace

TOtherPage::TOtherPage(KksetPageHost* host) : m_host(host) {}

// True while this page fills its own controls or while the host is loading. Handlers ask it before
// treating an event as a user's change.
bool TOtherPage::Filling() const
{
    return m_filling || m_host->Loading();
}

// The hint text is looked up by the control's component name, so renaming a control also cuts it
// off from its hint. This takes over OnMouseEnter, so a handler set earlier on the control would
// be replaced.
void TOtherPage::Hinted(vcl::TControl* control)
{
    control->SetHint(sx::StatusBarHint(control->Name()));
    control->OnMouseEnter = [this](vcl::TObject* s) { CBcalcMouseEnter(s); };
}

// An empty message means there is nothing to report, so callers can pass on a result without
// testing it.
void TOtherPage::Show(const UnicodeString& message) const
{
    if (!message.empty())
        vcl::ShowMessage(message);
}

// Creates parents before children. The set editor's controls are parented to Pbkset and not to
// Panel5, so disabling that one panel blocks input to all of them.
void TOtherPage::Build(vcl::TTabSheet* sheet)
{
    Panel5 = new vcl::TPanel(sheet, u"Panel5");
    Panel5->SetAlign(vcl::alClient);
    Panel5->SetBevelOuter(vcl::bvNone);
    Panel5->OnMouseEnter = [this](vcl::TObject* s) { Panel5MouseEnter(s); };

    MakeLabel(Panel5, u"LCBtanmatunum", u"◆端末番号(t1)", kLeft, 14);
    CBtanmatunum = MakeList(Panel5, u"CBtanmatunum", sx::TerminalPageItems::Tanmatunum(), kLeft + 12, 32);
    MakeLabel(Panel5, u"LCBstartmenu", u"◆起動時のメインメニュー(t2)", kLeft, 64);
    CBstartmenu = MakeList(Panel5, u"CBstartmenu", sx::TerminalPageItems::Startmenu(), kLeft + 12, 82);
    MakeLabel(Panel5, u"LCBcategory", u"◆カテゴリーメニューの初期ページ(t3)", kLeft, 114);
    CBcategory = MakeList(Panel5, u"CBcategory", sx::TerminalPageItems::Category(), kLeft + 12, 132);
    MakeLabel(Panel5, u"LCBtoutch", u"◆タッチ機能(t4)", kLeft, 164);
    CBtoutch = MakeBox(Panel5, u"CBtoutch", u"タッチ機能を使用する", kLeft + 12, 180);
    MakeLabel(Panel5, u"LCBtanninsyou", u"◆端末認証(t5)", kLeft, 206);
    CBtanninsyou = MakeBox(Panel5, u"CBtanninsyou", u"認証を有効にする", kLeft + 12, 222);
    MakeLabel(Panel5, u"LCBtokei", u"◆多機能時計(t6)", kLeft, 248);
    CBtokei = MakeBox(Panel5, u"CBtokei", u"メニュー起動時に表示する", kLeft + 12, 264);
    MakeLabel(Panel5, u"LCBcalc", u"◆印刷で利用するのマクロ実行のソフト(t9)", kLeft, 292);
    CBcalc = MakeList(Panel5, u"CBcalc", sx::TerminalPageItems::Calc(), kLeft + 12, 310, 140);
    Lcalcseigen = MakeLink(Panel5, u"Lcalcseigen", u"制限事項を表示", kLeft + 164, 314, 100);

    // One handler serves these four lists because a new choice only has to mark the page changed.
    // CBbkset is wired separately, since choosing a set must also bring the editor up to date.
    for (vcl::TComboBox* list : {CBtanmatunum, CBstartmenu, CBcategory, CBcalc}) {
        list->OnChange = [this](vcl::TObject* s) { CBtanmatunumChange(s); };
        Hinted(list);
    }
    for (vcl::TCheckBox* box : {CBtoutch, CBtanninsyou, CBtokei}) {
        box->OnClick = [this](vcl::TObject* s) { CBtoutchClick(s); };
        Hinted(box);
    }
    Lcalcseigen->OnClick = [this](vcl::TObject* s) { LcalcseigenClick(s); };

    // The backup switch stands outside the panel it enables.
    MakeLabel(Panel5, u"LCBtanbkup", u"◆メニュー終了時のバックアップ(t7)", kBackupLeft, 14);
    CBtanbkup = MakeBox(Panel5, u"CBtanbkup", u"この端末でバックアップを実行する", kBackupLeft + 12, 32);
    CBtanbkup->OnClick = [this](vcl::TObject* s) { CBtanbkupClick(s); };
    Hinted(CBtanbkup);

    Pbkset = new vcl::TPanel(Panel5, u"Pbkset");
    Pbkset->SetBounds(kBackupLeft, 58, 450, 290);
    Pbkset->SetBevelOuter(vcl::bvLowered);
    // Starts disabled; ShowModel later applies `model.pbksetEnabled`.
    Pbkset->SetEnabled(false);
    Pbkset->OnMouseEnter = [this](vcl::TObject* s) { Panel5MouseEnter(s); };

    MakeLabel(Pbkset, u"LCBbkset", u"有効なバックアップセット番号(t8)", 12, 10);
    CBbkset = MakeList(Pbkset, u"CBbkset", sx::TerminalPageItems::Bkset(), 24, 28, 160);
    // Two events, two jobs: OnClick runs the set selection and refreshes the page, OnChange only
    // marks the page changed.
    CBbkset->OnClick = [this](vcl::TObject* s) { CBbksetClick(s); };
    CBbkset->OnChange = [this](vcl::TObject* s) { CBtanmatunumChange(s); };
    Hinted(CBbkset);

    MakeLabel(Pbkset, u"LCBbkdrive", u"バックアップドライブ", 220, 10, 150);
    // Created without items; ShowBackup fills it from `backup.driveItems`. It has no change
    // handler of its own: the chosen drive is picked up by CollectBackup when another action needs
    // it.
    CBbkdrive = MakeList(Pbkset, u"CBbkdrive", {}, 232, 28, 140);
    Hinted(CBbkdrive);
    BBchdrv = new vcl::TBitBtn(Pbkset, u"BBchdrv");
    BBchdrv->SetCaption(u"再検索");
    BBchdrv->SetBounds(380, 27, 60, 26);
    BBchdrv->OnClick = [this](vcl::TObject* s) { BBchdrvClick(s); };
    Hinted(BBchdrv);

    SGbkSKJL = new vcl::TStringGrid(Pbkset, u"SGbkSKJL");
    // Eight columns of 50 take 400 of the 420 pixels and two rows of 24 take 48 of the 56, which
    // leaves room for the grid lines without scroll bars. Row 0 holds the headers and row 1 the
    // schedule.
    SGbkSKJL->SetColCount(8);
    SGbkSKJL->SetRowCount(2);
    SGbkSKJL->SetFixedCols(0);
    SGbkSKJL->SetFixedRows(1);
    SGbkSKJL->SetDefaultColWidth(50);
    SGbkSKJL->SetDefaultRowHeight(24);
    SGbkSKJL->SetScrollBars(vcl::ssNone);
    SGbkSKJL->SetBounds(12, 66, 420, 56);
    SGbkSKJL->OnClick = [this](vcl::TObject* s) { SGbkSKJLClick(s); };
    Hinted(SGbkSKJL);
    // Has to follow the creation of the grid, which it writes to.
    ShowWeekdayHeaders();

    MakeLabel(Pbkset, u"LCBbksuke", u"スケジュールのプリセット", 12, 136, 180);
    std::vector<UnicodeString> presets;
    for (const char16_t* item : sx::BackupPresetItems())
        presets.emplace_back(item);
    CBbksuke = MakeList(Pbkset, u"CBbksuke", presets, 24, 154, 180);
    CBbksuke->OnClick = [this](vcl::TObject* s) { CBbksukeClick(s); };
    Hinted(CBbksuke);

    BresetSKJL = new vcl::TButton(Pbkset, u"BresetSKJL");
    BresetSKJL->SetCaption(u"リセット");
    BresetSKJL->SetBounds(232, 152, 80, 26);
    BresetSKJL->OnClick = [this](vcl::TObject* s) { BresetSKJLClick(s); };
    Hinted(BresetSKJL);
    BsetSKJL = new vcl::TButton(Pbkset, u"BsetSKJL");
    BsetSKJL->SetCaption(u"このセットを作成･更新する");
    BsetSKJL->SetBounds(12, 200, 220, 30);
    // Stays disabled until ShowBackup applies `backup.writeEnabled`.
    BsetSKJL->SetEnabled(false);
    BsetSKJL->OnClick = [this](vcl::TObject* s) { BsetSKJLClick(s); };
    Hinted(BsetSKJL);
    // These lists have their own enabled state besides that of the panel. ShowModel sets all three
    // together from `model.backupListsEnabled`.
    for (vcl::TComboBox* list : {CBbkset, CBbkdrive, CBbksuke})
        list->SetEnabled(false);

    LsetdefaultOther = MakeLink(Panel5, u"LsetdefaultOther", u"標準設定に戻す", 640, 14, 100);
    LsetdefaultOther->OnClick = [this](vcl::TObject* s) { LsetdefaultOtherClick(s); };

    // The LibreOffice note: hidden until asked for.
    Pcalcseigen = new vcl::TPanel(Panel5, u"Pcalcseigen");
    Pcalcseigen->SetBounds(kLeft, 60, 730, 300);
    Pcalcseigen->SetColor(vcl::clCream);
    Pcalcseigen->SetVisible(false);
    struct Line {
        const char16_t* name;
        const char16_t* text;
        int top;
        int height;
        bool red;
    };
    // Positions are fixed by hand. The last text starts at 192 and is 54 high, so it ends at 246,
    // above the closing link at 268. A longer text needs a larger height here and lower positions
    // for what follows.
    const Line lines[] = {
        {u"Lseigen1", u"LibreOfficeを使用する上での制限事項", 12, 18, false},
        {u"Lseigen2",
         u"LibreOfficeの印刷では、「印刷プレビュー」が機能しません。そのため、印刷プレビューを指定しても、プレビューな"
         u"しで印刷されます。",
         40, 36, false},
        {u"Lseigen3",
         u"印刷後、LibreOfficeは、自動的には終了しません。メニューバーから終了して下さい。終了時に、「変更の保存確認」"
         u"がありますが、",
         84, 36, false},
        {u"Lseigen4", u"変更を保存してはいけません！", 124, 18, true},
        {u"Lseigen5", u"変更すると、印刷したデータが残り、次回の印刷時に、正しく印刷できない場合があります。", 148, 36,
         false},
        {u"Lseigen6",
         u"LibreOfficeのマクロは情報が不十分な為、正しいコードを書くことが困難です。印刷動作でエラーが出ることがあるか"
         u"も知れませんがご了承下さい。エラーが出ましたら、サポート窓口にご連絡下さい。",
         192, 54, false},
    };
    for (const Line& line : lines) {
        auto* label = new vcl::TLabel(Pcalcseigen, line.name);
        // With automatic sizing off, the text wraps within the 690 pixel width and keeps the
        // height given in the table.
        label->SetAutoSize(false);
        label->SetWordWrap(true);
        label->SetBounds(16, line.top, 690, line.height);
        label->SetCaption(line.text);
        if (line.red)
            label->Font().SetColor(vcl::clRed);
    }
    LclosePC = MakeLink(Pcalcseigen, u"LclosePC", u"閉じる", 660, 268, 50);
    LclosePC->OnClick = [this](vcl::TObject* s) { LclosePCClick(s); };

    Lexptanmatu = new vcl::TLabel(Panel5, u"Lexptanmatu");
    Lexptanmatu->SetAutoSize(false);
    Lexptanmatu->SetWordWrap(true);
    Lexptanmatu->SetTransparent(false);
    Lexptanmatu->SetColor(vcl::clWhite);
    // Begins at 364, just below the LibreOffice note, which runs from 60 to 360, so opening the
    // note does not cover this box.
    Lexptanmatu->SetBounds(kLeft, 364, 734, 54);
    // Sets the text seen before the mouse has entered a control. CBcalcMouseEnter replaces it
    // later.
    for (const sx::HintLabel& label : sx::HintLabels())
        if (UnicodeStringView(label.label) == u"Lexptanmatu")
            Lexptanmatu->SetCaption(label.startText);
}

void TOtherPage::ShowWeekdayHeaders()
{
    const auto& headers = sx::BackupWeekdayHeaders();
    for (int d = 0; d < sx::kBackupDays; ++d)
        SGbkSKJL->SetCells(d, 0, headers[d]);
}

// Puts `backup` into the controls. The earlier value of `m_filling` is restored at the end instead
// of false, because ShowModel calls this while its own fill is still running.
void TOtherPage::ShowBackup()
{
    const bool filling = m_filling;
    m_filling = true;
    // The drive list is rebuilt only if its items differ. The loop runs only when both counts
    // agree, so the index stays within `driveItems`.
    bool sameDrives = CBbkdrive->Items().Count() == static_cast<int>(backup.driveItems.size());
    for (int i = 0; sameDrives && i < CBbkdrive->Items().Count(); ++i)
        sameDrives = CBbkdrive->Items()[i] == backup.driveItems[i];
    if (!sameDrives) {
        CBbkdrive->Items().Clear();
        for (const UnicodeString& item : backup.driveItems)
            CBbkdrive->Items().Add(item);
    }
    // Selection goes by text and must come after the items are in place. If a rescan no longer
    // lists the stored drive, the list ends up with nothing selected.
    CBbkdrive->SetItemIndex(IndexOf(CBbkdrive, backup.driveText));
    CBbksuke->SetItemIndex(IndexOf(CBbksuke, backup.presetText));
    for (int col = 0; col < static_cast<int>(backup.schedule.size()); ++col)
        SGbkSKJL->SetCells(col, 1, backup.schedule[col]);
    BsetSKJL->SetEnabled(backup.writeEnabled);
    m_filling = filling;
}

// Only the drive and preset texts are read back. The grid is a display: the schedule lives in
// `backup`, where a click on a day changes it, and is never collected from the cells.
void TOtherPage::CollectBackup()
{
    backup.driveText = CBbkdrive->Text();
    backup.presetText = CBbksuke->Text();
}

// Setting a VCL check box from code raises OnClick just as a user's click does, so `m_filling`
// covers the whole transfer. It ends as false whatever it was before, so do not call this from
// inside another fill.
void TOtherPage::ShowModel()
{
    m_filling = true;
    CBtanmatunum->SetItemIndex(model.tanmatunum);
    CBstartmenu->SetItemIndex(model.startmenu);
    CBcategory->SetItemIndex(model.category);
    CBtoutch->SetChecked(model.toutch);
    CBtanninsyou->SetChecked(model.tanninsyou);
    CBtokei->SetChecked(model.tokei);
    CBtanbkup->SetChecked(model.tanbkup);
    Pbkset->SetEnabled(model.pbksetEnabled);
    // Keep the three lists in step here, because CollectModel reads the state of CBbkset alone and
    // takes it for all of them.
    for (vcl::TComboBox* list : {CBbkset, CBbkdrive, CBbksuke})
        list->SetEnabled(model.backupListsEnabled);
    CBbkset->SetItemIndex(model.bkset);
    CBcalc->SetItemIndex(model.calc);
    ShowBackup();
    m_filling = false;
}

// Besides the values, the enabled states are read back, so that an `sx::` function working on
// `model` starts from what the page currently allows.
void TOtherPage::CollectModel()
{
    model.tanmatunum = CBtanmatunum->ItemIndex();
    model.startmenu = CBstartmenu->ItemIndex();
    model.category = CBcategory->ItemIndex();
    model.toutch = CBtoutch->Checked();
    model.tanninsyou = CBtanninsyou->Checked();
    model.tokei = CBtokei->Checked();
    model.tanbkup = CBtanbkup->Checked();
    model.pbksetEnabled = Pbkset->Enabled();
    model.backupListsEnabled = CBbkset->Enabled();
    model.bkset = CBbkset->ItemIndex();
    model.calc = CBcalc->ItemIndex();
    CollectBackup();
}

int TOtherPage::Read()
{
    // The callback loads the backup set whose number the reader passes to it into `backup`, so
    // both state objects are filled before ShowModel displays them. The page is refreshed whatever
    // the result, even a negative one.
    const int result = sx::ReadTerminalEnv(m_host->Grid(), m_host->State(), model,
                                           [this](int set) { sx::ReadBackupSet(backup, set); });
    ShowModel();
    return result;
}

int TOtherPage::Save()
{
    // Only `model` goes to the writer. The schedule of the selected set has its own route through
    // BsetSKJLClick.
    CollectModel();
    return sx::WriteTerminalEnv(m_host->Grid(), m_host->State(), model);
}

void TOtherPage::SetStandard()
{
    // Collect first, so that the standard values are applied on top of the user's current entries
    // and not on an older state.
    CollectModel();
    sx::SetOtherTerminalStandard(model, backup, m_host->State());
    ShowModel();
    // Needed explicitly, since the control events raised by ShowModel are ignored while it fills.
    m_host->MarkChanged();
}

void TOtherPage::FillBackupDriveList()
{
    // Stores the current drive and preset texts before the items are replaced, so that ShowBackup
    // can look for them again in the new list.
    CollectBackup();
    sx::FillBackupDriveList(backup);
    ShowBackup();
}

void TOtherPage::CBtanmatunumChange(vcl::TObject*)
{
    if (!Filling())
        m_host->MarkChanged();
}

void TOtherPage::CBtoutchClick(vcl::TObject*)
{
    if (!Filling())
        m_host->MarkChanged();
}

void TOtherPage::CBtanbkupClick(vcl::TObject*)
{
    if (Filling())
        return;
    // When OnClick arrives the box already has its new state, so collecting takes the new switch
    // position into `model`.
    CollectModel();
    // The switch is processed before the message appears, but the controls are refreshed only
    // after the user closes it.
    Show(sx::BackupSwitchClick(model, m_host->State()));
    ShowModel();
    m_host->MarkChanged();
}

void TOtherPage::CBbksetClick(vcl::TObject*)
{
    if (Filling())
        return;
    CollectModel();
    const UnicodeString message = sx::BackupSetClick(model, backup, m_host->State());
    ShowModel();
    m_host->MarkChanged();
    // Shown last, so the page already displays the chosen set while the message is open.
    Show(message);
}

void TOtherPage::CBbksukeClick(vcl::TObject*)
{
    if (Filling())
        return;
    // A preset changes the editor's state only. The page is therefore not marked changed here; the
    // set is written by its own button.
    CollectBackup();
    const UnicodeString message = sx::BackupPresetClick(backup, CBbksuke->ItemIndex());
    ShowBackup();
    Show(message);
}

void TOtherPage::SGbkSKJLClick(vcl::TObject*)
{
    if (Filling())
        return;
    CollectBackup();
    // "バックアップしない" from the drive list leaves the day without a drive.
    const UnicodeString message = sx::BackupDayClick(backup, SGbkSKJL->Col(), SGbkSKJL->Row());
    ShowBackup();
    Show(message);
}

void TOtherPage::BresetSKJLClick(vcl::TObject*)
{
    // Works on `backup` as it stands, without collecting first. ShowBackup then sets both lists
    // and the grid from the state the reset leaves.
    Show(sx::BackupResetClick(backup));
    ShowBackup();
}

void TOtherPage::BsetSKJLClick(vcl::TObject*)
{
    CollectModel();
    int result = 0;
    // List index 1 up to `sx::kBackupSetCount` stands for a real set; 0 and -1 do not. `result`
    // starts at 0, which also means success, so without this test a click with no set chosen could
    // mark the page changed.
    const bool writes = model.bkset >= 1 && model.bkset <= sx::kBackupSetCount;
    const UnicodeString message = sx::BackupWriteClick(model, backup, m_host->State(), &result);
    ShowBackup();
    // The set number still has to be saved with the terminal settings.
    if (writes && result == 0)
        m_host->MarkChanged();
    Show(message);
}

void TOtherPage::BBchdrvClick(vcl::TObject*)
{
    FillBackupDriveList();
}

void TOtherPage::LsetdefaultOtherClick(vcl::TObject*)
{
    SetStandard();
}

void TOtherPage::LcalcseigenClick(vcl::TObject*)
{
    // The same link opens and closes the note. This is only a view switch, so the page is not
    // marked changed.
    Pcalcseigen->SetVisible(!Pcalcseigen->Visible());
}

void TOtherPage::LclosePCClick(vcl::TObject*)
{
    Pcalcseigen->SetVisible(false);
}

void TOtherPage::CBcalcMouseEnter(vcl::TObject* sender)
{
    // The cast relies on every sender being a component, which holds for the controls wired in
    // Build.
    const UnicodeString& name = static_cast<vcl::TComponent*>(sender)->Name();
    // The hint may belong to a label other than this page's, so its target is compared first.
    // Without a matching hint the previous explanation stays, while the host is still given the
    // name.
    if (const auto change = sx::MouseEnterHint(name); change && UnicodeStringView(change->label) == u"Lexptanmatu")
        Lexptanmatu->SetCaption(change->text);
    m_host->ShowHint(name);
}

void TOtherPage::Panel5MouseEnter(vcl::TObject* sender)
{
    // Serves both Panel5 and Pbkset; passing the sender on lets the lookup use the name of the
    // panel entered.
    CBcalcMouseEnter(sender);
}
