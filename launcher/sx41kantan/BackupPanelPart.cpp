/*
 * Builds and runs two panels: the weekly schedule, which gives each day of a backup set its drive,
 * and the offer of a backup when the launcher closes. Schedule edits live in the grid, with
 * m_modified set, until SaveBackupSet writes them. At close OfferAtClose takes today's drive from
 * the same grid into m_todayDrive, and both of the offer's buttons end in EndWithoutBackup, which
 * turns the offer off and closes the form again.
 */
#include "BackupPanelPart.h"

#include "MainForm.h"
#include "TerminalPanelPart.h"
#include "common/UiHooks.h"
#include "common/forms/PageBuild.h"
#include "launcher/TerminalEnvWriter.h"
#include "platform/MessageFlags.h"
#include "platform/Paths.h"

namespace {

using sx::forms::MakeLabel;
using sx::forms::MakeList;
using sx::forms::MakePanel;
namespace sl = sx::launcher;

// The position in this list is the set number used for the terminal table and the set files, with
// 0 for no backup, so the order must not change.
const std::vector<UnicodeString> kSetItems{u"バックアップしない", u"セット１", u"セット２", u"セット３", u"セット４", u"セット５"};
// The position is the pattern number handed to ApplyBackupPattern, and only 0 can be chosen
// without a drive.
const std::vector<UnicodeString> kPatterns{u"すべて解除", u"毎日",     u"月水金曜日（隔日）", u"火木土曜日（隔日）",
                                           u"毎月曜日",   u"毎火曜日", u"毎水曜日",           u"毎木曜日",
                                           u"毎金曜日",   u"毎土曜日", u"毎日曜日"};

vcl::TBitBtn* MakeRescan(vcl::TWinControl* parent, UnicodeStringView name, int left, int top)
{
    auto* button = sx::forms::MakeControl<vcl::TBitBtn>(parent, name, left, top, 100, 26);
    button->SetCaption(u"再検査");
    button->SetHint(u"後からセットした外部記憶装置を再検査します。");
    button->SetShowHint(true);
    return button;
}

} // namespace

TBackupPanelPart::TBackupPanelPart(TMainForm& form) : m_form(form)
{
    Pskj = MakePanel(&form, u"Pskj", 200, 120, 540, 300);
    MakeLabel(Pskj, u"Lskjtitle", u"バックアップスケジュール", 16, 8);
    CBbkset = MakeList(Pskj, u"CBbkset", kSetItems, 16, 36, 180);
    SGbkSKJL = sx::forms::MakeControl<vcl::TStringGrid>(Pskj, u"SGbkSKJL", 16, 70, 508, 60);
    // One column for each day: row 0 holds the drive, row 1 the weekday's name.
    SGbkSKJL->SetColCount(sx::kBackupDays);
    SGbkSKJL->SetRowCount(2);
    SGbkSKJL->SetFixedCols(0);
    SGbkSKJL->SetFixedRows(0);
    SGbkSKJL->SetDefaultColWidth(70);
    SGbkSKJL->SetDefaultRowHeight(26);
    MakeLabel(Pskj, u"Lbkdrivesel", u"バックアップ先ドライブ", 16, 144);
    CBbkdrive = MakeList(Pskj, u"CBbkdrive", {}, 180, 140, 160);
    BBchdrv = MakeRescan(Pskj, u"BBchdrv", 356, 140);
    CBbkpre = MakeList(Pskj, u"CBbkpre", kPatterns, 16, 180, 240);
    BsetSKJL = sx::forms::MakeButton(Pskj, u"BsetSKJL", u"このセットを保存する", 16, 230, 200, 32);
    // Stays off until a set, a day or a pattern has been chosen.
    BsetSKJL->SetEnabled(false);
    LclosePskj = MakeLabel(Pskj, u"LclosePskj", u"スケジュールパネルを閉じる", 340, 240);
    Pskj->SetVisible(false);

    Pbkup = MakePanel(&form, u"Pbkup", 200, 100, 540, 400);
    MakeLabel(Pbkup, u"Lbkuptitle", u"終了時のバックアップを行います。", 16, 8);
    auto* advice = MakeLabel(Pbkup, u"Lbkupadvice",
                             u"今日、何か異常を感じたなら、「フォルダー名に日付を付加」にチェックを入れて、"
                             u"以前のバックアップデータを上書きしない方法でバックアップすることを推奨します。",
                             16, 36, 508, 60);
    advice->SetWordWrap(true);
    vcl::TPanel* names = MakePanel(Pbkup, u"Pbkname", 16, 100, 300, 56);
    RBbkfix = sx::forms::MakeControl<vcl::TRadioButton>(names, u"RBbkfix", 4, 4, 290, 22);
    RBbkfix->SetCaption(u"フォルダー名を固定");
    RBbkfix->SetChecked(true);
    RBbkdate = sx::forms::MakeControl<vcl::TRadioButton>(names, u"RBbkdate", 4, 28, 290, 22);
    RBbkdate->SetCaption(u"フォルダー名に日付を付加");
    CBbkwarn = sx::forms::MakeBox(Pbkup, u"CBbkwarn", u"上書きを警告する", 16, 164, 200);
    Label41 = sx::forms::MakeLink(Pbkup, u"Label41", u"設定を保存", 340, 164);
    Lbkdrive = MakeLabel(Pbkup, u"Lbkdrive", u"バックアップドライブ：", 16, 204);
    CBchbkdrive = MakeList(Pbkup, u"CBchbkdrive", {}, 240, 200, 120);
    BBchdrv2 = MakeRescan(Pbkup, u"BBchdrv2", 380, 200);
    Bbkup = sx::forms::MakeButton(Pbkup, u"Bbkup", u"バックアップして終了", 16, 320, 220, 40);
    Bnobkup = sx::forms::MakeButton(Pbkup, u"Bnobkup", u"バックアップ中止", 300, 320, 220, 40);
    Pbkup->SetVisible(false);

    // The handlers are connected last, when all controls exist, so nothing set during the building
    // above can run one of them.
    CBbkset->OnClick = [this](vcl::TObject* s) { CBbksetClick(s); };
    SGbkSKJL->OnClick = [this](vcl::TObject* s) { SGbkSKJLClick(s); };
    CBbkpre->OnClick = [this](vcl::TObject* s) { CBbkpreClick(s); };
    BsetSKJL->OnClick = [this](vcl::TObject* s) { BsetSKJLClick(s); };
    LclosePskj->OnClick = [this](vcl::TObject* s) { LclosePskjClick(s); };
    BBchdrv->OnClick = [this](vcl::TObject* s) { BBchdrvClick(s); };
    // Both rescan buttons share a handler, because the refill covers the drive lists of both
    // panels.
    BBchdrv2->OnClick = [this](vcl::TObject* s) { BBchdrvClick(s); };
    Bbkup->OnClick = [this](vcl::TObject* s) { BbkupClick(s); };
    Bnobkup->OnClick = [this](vcl::TObject* s) { BnobkupClick(s); };
    CBchbkdrive->OnClick = [this](vcl::TObject* s) { CBchbkdriveClick(s); };
    Label41->OnClick = [this](vcl::TObject* s) { Label41Click(s); };
}

void TBackupPanelPart::FillBackupDriveLists()
{
    const std::vector<UnicodeString> items = sx::BackupDriveItems(plat::DriveList(), sl::kScheduleNoBackupItem);
    CBbkdrive->Items().Clear();
    CBchbkdrive->Items().Clear();
    for (std::size_t i = 0; i < items.size(); ++i) {
        CBbkdrive->Items().Add(items[i]);
        // The exit panel's list leaves out the first item, so its index n is item n + 1 of the
        // schedule's list.
        if (i > 0)
            CBchbkdrive->Items().Add(items[i]);
    }
}

void TBackupPanelPart::ShowSchedule()
{
    const sl::LauncherState& state = m_form.m_state;
    ShowDays(state.backupSchedule);
    // A set number out of range is shown as no choice, and SaveBackupSet then refuses to save
    // until one is made.
    CBbkset->SetItemIndex(state.backupSet >= 0 && state.backupSet <= sx::kBackupSetCount ? state.backupSet : -1);
    m_todayDrive = state.todayBackupDrive;
    Lbkdrive->SetCaption(u"バックアップドライブ：" + m_todayDrive);
}

void TBackupPanelPart::ReadBackupOptions()
{
    const sl::BackupOptions options = sl::ReadBackupOptions();
    (options.dateAppended ? RBbkdate : RBbkfix)->SetChecked(true);
    CBbkwarn->SetChecked(options.warnOverwrite);
}

// Row 0 of the grid is the only place where edited days are held, so this reads them back from
// there.
sx::BackupSchedule TBackupPanelPart::Days() const
{
    sx::BackupSchedule days;
    for (int d = 0; d < sx::kBackupDays; ++d)
        days[static_cast<std::size_t>(d)] = SGbkSKJL->Cells(d, 0);
    return days;
}

void TBackupPanelPart::ShowDays(const sx::BackupSchedule& days)
{
    for (int d = 0; d < sx::kBackupDays; ++d) {
        SGbkSKJL->SetCells(d, 0, days[static_cast<std::size_t>(d)]);
        SGbkSKJL->SetCells(d, 1, sx::BackupWeekdayHeaders()[static_cast<std::size_t>(d)]);
    }
}

// Empty stands both for no choice and for the no-backup item. A caller that must tell them apart
// looks at the list's index, as CBbkpreClick does.
UnicodeString TBackupPanelPart::ChosenDrive() const
{
    const UnicodeString text = CBbkdrive->ItemIndex() < 0 ? UnicodeString() : CBbkdrive->Text();
    return text == sl::kScheduleNoBackupItem ? UnicodeString() : text;
}

void TBackupPanelPart::ShowSchedule(bool visible)
{
    Pskj->SetVisible(visible);
    if (visible)
        Pskj->BringToFront();
}

void TBackupPanelPart::LhyouziPbkClick(vcl::TObject*)
{
    ShowSchedule(true);
}

void TBackupPanelPart::CBbksetClick(vcl::TObject*)
{
    const int set = CBbkset->ItemIndex();
    // Key 8 of the terminal table is the backup set. Only the table in memory changes here; the
    // terminal panel is told that it has something to save.
    sl::SetTerminalListChoice(m_form.m_state.terminal, 8, set < 0 ? 0 : set);
    m_modified = true;
    m_form.m_terminalPanel->SetModified();
    BsetSKJL->SetEnabled(true);
    sx::BackupSchedule days;
    // The days shown are replaced by those of the chosen set, read by position with set numbers 0
    // to 5.
    sx::ReadBackupSetFile(set, days, nullptr, sx::BackupSetLines::ByPosition, sx::BackupSetNumbers::ZeroToFive);
    ShowDays(days);
}

void TBackupPanelPart::SGbkSKJLClick(vcl::TObject*)
{
    // The drive goes into row 0 of the current column whichever row was clicked. With no drive
    // chosen, or the no-backup item, the day is emptied.
    SGbkSKJL->SetCells(SGbkSKJL->Col(), 0, ChosenDrive());
    // Back to the first column without moving the current cell, which would click again.
    SGbkSKJL->SetLeftCol(0);
    BsetSKJL->SetEnabled(true);
    m_modified = true;
}

void TBackupPanelPart::CBbkpreClick(vcl::TObject*)
{
    const int pattern = CBbkpre->ItemIndex();
    if (pattern < 0)
        return;
    sx::BackupSchedule days = Days();
    // Clearing all days needs no drive. For the other patterns the no-backup item counts as a
    // choice, since only a missing index is refused; the grid is then still unchanged.
    if (pattern != 0 && CBbkdrive->ItemIndex() < 0) {
        sx::ShowMessage(u"バックアップ先ドライブを指定して下さい。");
        return;
    }
    sl::ApplyBackupPattern(days, pattern, ChosenDrive());
    ShowDays(days);
    BsetSKJL->SetEnabled(true);
    m_modified = true;
}

bool TBackupPanelPart::SaveBackupSet()
{
    const int set = CBbkset->ItemIndex();
    // Only a missing choice is refused; set 0 goes on to the write like the others.
    if (set < 0) {
        sx::ShowMessage(u"バックアップセットを指定して下さい。");
        return false;
    }
    const int result = sx::WriteBackupSetFile(set, Days(), sx::BackupSetNumbers::ZeroToFive);
    if (result != 0) {
        sx::ShowMessage(u"バックアップセットの保存に失敗しました！errno=" + plat::IntToStr(result));
        return false;
    }
    sx::ShowMessage(CBbkset->Items()[set] + u" を保存しました。");
    // Cleared only after a successful write, so after a failure LclosePskjClick still asks.
    m_modified = false;
    return true;
}

void TBackupPanelPart::BsetSKJLClick(vcl::TObject*)
{
    SaveBackupSet();
}

void TBackupPanelPart::LclosePskjClick(vcl::TObject*)
{
    // The order of the tests matters: the question comes only with unsaved edits, and saving is
    // tried only after Yes. A failed save keeps the panel open, while No closes it with m_modified
    // still set, so the next closing asks again.
    if (m_modified &&
        sx::ShowMessageBox(u"バックアップスケジュールデータを保存します。よろしいか?", u"保存更新の確認",
                           plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES &&
        !SaveBackupSet())
        return;
    ShowSchedule(false);
}

void TBackupPanelPart::BBchdrvClick(vcl::TObject*)
{
    FillBackupDriveLists();
}

// True means the offer is now on the screen; false means there is nothing to offer, because the
// backup at exit is off or today has no drive.
bool TBackupPanelPart::OfferAtClose()
{
    if (!m_form.m_state.backupAtExit)
        return false;
    const int today = m_form.m_state.weekdayIndex;
    // The weekday index is also the grid column, so index 2 reads the third day. Reading the grid
    // rather than the stored schedule lets edits not yet saved count.
    const UnicodeString drive = SGbkSKJL->Cells(today, 0);
    if (drive.empty())
        return false;
    m_todayDrive = drive;
    Lbkdrive->SetCaption(u"バックアップドライブ：" + m_todayDrive);
    Pbkup->SetVisible(true);
    Pbkup->BringToFront();
    return true;
}

void TBackupPanelPart::EndWithoutBackup()
{
    // Once per run: the close that follows passes.
    m_todayDrive.clear();
    m_form.m_state.backupAtExit = false;
    Pbkup->SetVisible(false);
    // Has to come after the flag is cleared: with backupAtExit still set, OfferAtClose would bring
    // the panel up again.
    m_form.Close();
}

void TBackupPanelPart::BbkupClick(vcl::TObject*)
{
    sl::BackupOptions options;
    options.dateAppended = RBbkdate->Checked();
    options.warnOverwrite = CBbkwarn->Checked();
    // Must run before EndWithoutBackup, which empties m_todayDrive. The options come straight from
    // the controls, so they apply even when they were not saved.
    sl::RunExitBackup(m_todayDrive, options);
    EndWithoutBackup();
}

void TBackupPanelPart::BnobkupClick(vcl::TObject*)
{
    // Hides the schedule directly, without the question that LclosePskjClick asks.
    ShowSchedule(false);
    EndWithoutBackup();
}

void TBackupPanelPart::CBchbkdriveClick(vcl::TObject*)
{
    if (CBchbkdrive->ItemIndex() < 0)
        return;
    // Changes the drive for this close only; the schedule grid and its set file keep theirs.
    m_todayDrive = CBchbkdrive->Text();
    Lbkdrive->SetCaption(u"バックアップドライブ：" + m_todayDrive);
}

void TBackupPanelPart::Label41Click(vcl::TObject*)
{
    sl::BackupOptions options;
    options.dateAppended = RBbkdate->Checked();
    options.warnOverwrite = CBbkwarn->Checked();
    // Saves just the folder naming and the overwrite warning; the drive chosen on this panel is
    // not part of the options.
    if (const int result = sl::WriteBackupOptions(options); result != 0) {
        sx::ShowMessage(u"設定を保存できませんでした！errno=" + plat::IntToStr(result));
        return;
    }
    sx::ShowMessage(u"設定を保存しました。");
}
