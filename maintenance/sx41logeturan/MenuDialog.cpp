/*
 * Lets the user set a log level and eight field flags for each menu and, on a second panel, edit
 * lists of codes with their explanations. The settings have no model of their own: Shown reads
 * them out of the controls, a handler changes that copy, and Show writes it back with m_quiet
 * raised, so that the refresh does not count as a click. Activation ends in the same Show after
 * loading, and BsaveClick saves what Shown returns. The code panel works apart from this on the
 * lines in LBcode, with the caption of Lcodefilename as the path a save goes to.
 */
#include "MenuDialog.h"

#include <algorithm>
#include <cerrno>

#include "MainForm.h"
#include "common/DailyLog.h"
#include "common/forms/MainFormMenus.h"
#include "common/forms/PageBuild.h"
#include "common/forms/ZoomForm.h"
#include "maintenance/LogCodes.h"
#include "maintenance/LogViewStartUp.h"
#include "platform/FileIO.h"
#include "vcl/Vcl.h"

TMenuDialog* MenuDialog = nullptr;

namespace {

using sx::forms::MakeBox;
using sx::forms::MakeButton;
using sx::forms::MakeControl;
using sx::forms::MakeEdit;
using sx::forms::MakeLabel;
using sx::forms::MakeLink;
using sx::forms::MakePanel;
using sx::maintenance::LogEnv;

// Each caption names what the next click on Lsetall will do, not the state the boxes are in.
constexpr const char16_t* kAllFieldsOn = u"全ての項目を有効にする";
constexpr const char16_t* kAllFieldsOff = u"全ての項目を無効にする";

vcl::TRadioButton* MakeRadio(vcl::TWinControl* parent, UnicodeStringView name, UnicodeStringView caption, int left,
                             int top, int width)
{
    auto* radio = MakeControl<vcl::TRadioButton>(parent, name, left, top, width, 20);
    radio->SetCaption(caption);
    return radio;
}

} // namespace

TMenuDialog::TMenuDialog(vcl::TComponent* owner) : vcl::TForm(owner, u"MenuDialog")
{
    MenuDialog = this;
    SetCaption(u"ログを記録するメニュー");
    SetPosition(vcl::poScreenCenter);
    SetBounds(0, 0, 760, 560);
    Font().SetHeight(-12);
    BuildMenuPanel();
    BuildCodePanel();
    SetGestures(true);
    // Each gesture is marked as handled, even one that FormGesture has no case for.
    OnGesture = [this](vcl::TObject* s, const vcl::TGestureEventInfo& info, bool& handled) {
        FormGesture(s, info.GestureID);
        handled = true;
    };
    // Comes after both panels are built, since FormCreate and FormActivate use their controls.
    sx::forms::BindFormEvents(this);
}

TMenuDialog::~TMenuDialog()
{
    // Runs in the destructor body, while the members that the controls' handlers reach through
    // this still exist.
    DestroyComponents();
    // A dialog created later has already put itself into MenuDialog, and that pointer must survive
    // the end of this one.
    if (MenuDialog == this)
        MenuDialog = nullptr;
}

void TMenuDialog::BuildMenuPanel()
{
    MakeLabel(this, u"Label1", u"◆　メニュー毎のログ設定：", 12, 8);
    MakeLabel(this, u"Label2", u"ログは、メニューごとに「記録レベル」と「記録項目」を指定することができます。", 12, 28);
    CLBmenu = MakeControl<vcl::TCheckListBox>(this, u"CLBmenu", 12, 50, 330, 380);
    CLBmenu->OnClick = [this](vcl::TObject* s) { CLBmenuClick(s); };
    Nchkall = MakeLink(this, u"Nchkall", u"全てチェックを付ける", 12, 436);
    Nchkall->OnClick = [this](vcl::TObject* s) { NchkallClick(s); };
    Lchknon = MakeLink(this, u"Lchknon", u"全てチェックをはずす", 160, 436);
    Lchknon->OnClick = [this](vcl::TObject* s) { LchknonClick(s); };
    Brenew = MakeButton(this, u"Brenew", u"メニューを再構成", 12, 460, 150, 26);
    Brenew->OnClick = [this](vcl::TObject* s) { BrenewClick(s); };
    Bsetallmenu = MakeButton(this, u"Bsetallmenu", u"全てのメニューログを規定値に戻す", 170, 460, 220, 26);
    Bsetallmenu->OnClick = [this](vcl::TObject* s) { BsetallmenuClick(s); };

    // The level buttons get a panel of their own because radio buttons exclude one another within
    // one parent; RBsizekeikoku and RBsizedel sit directly on the form and make a second group.
    Plogmode = MakePanel(this, u"Plogmode", 356, 50, 380, 120);
    MakeLabel(Plogmode, u"Label3", u"記録レベル：", 8, 6);
    RBlogkinsi = MakeRadio(Plogmode, u"RBlogkinsi", u"ログ機能を無効にする", 20, 26, 300);
    RBlogerr = MakeRadio(Plogmode, u"RBlogerr", u"異常なログのみ有効にする", 20, 48, 300);
    RBlogzyuu = MakeRadio(Plogmode, u"RBlogzyuu", u"重要なログのみ有効にする", 20, 70, 300);
    RBlogall = MakeRadio(Plogmode, u"RBlogall", u"全てのログを有効にする", 20, 92, 300);
    // The position in this array is the level passed to LevelClick, and CLBmenuClick maps the
    // stored digit back in the same order, so RBlogzyuu is level 2 in both places.
    const std::array<vcl::TRadioButton*, 4> levels{RBlogkinsi, RBlogerr, RBlogzyuu, RBlogall};
    for (int level = 0; level < 4; ++level)
        levels[static_cast<std::size_t>(level)]->OnClick = [this, level](vcl::TObject*) { LevelClick(level); };
    // The level buttons stay locked until CLBmenuClick or NchkallClick enables both panels.
    Plogmode->SetEnabled(false);

    Plogkoumoku = MakePanel(this, u"Plogkoumoku", 356, 176, 380, 180);
    MakeLabel(Plogkoumoku, u"Label4", u"記録項目：", 8, 6);
    const char16_t* captions[] = {u"  時    刻",  u" メニュー名",   u"コール位置", u"コールコード",
                                  u" 内　容　１", u" 内　容　２", u"起動端末名", u"起動ユーザー名"};
    // Two columns by four rows: i = 5 makes CB6 at left 20 + 1 * 170 = 190 and top 26 + 2 * 24 =
    // 74.
    for (int i = 0; i < 8; ++i) {
        const UnicodeString name = u"CB" + plat::IntToStr(i + 1);
        CBs[static_cast<std::size_t>(i)] =
            MakeBox(Plogkoumoku, name, captions[i], 20 + (i % 2) * 170, 26 + (i / 2) * 24, 160);
    }
    // The first field is fixed on, which is why the loops that set the boxes start at 1.
    CBs[0]->SetChecked(true);
    CBs[0]->SetEnabled(false);
    Lsetall = MakeLink(Plogkoumoku, u"Lsetall", kAllFieldsOn, 20, 126);
    Lsetall->OnClick = [this](vcl::TObject* s) { LsetallClick(s); };
    Bhanei = MakeButton(Plogkoumoku, u"Bhanei", u"チェックしたメニューに反映", 190, 146, 180, 26);
    Bhanei->OnClick = [this](vcl::TObject* s) { BhaneiClick(s); };
    Plogkoumoku->SetEnabled(false);

    CBlogteisi = MakeBox(this, u"CBlogteisi", u"全てのメニューのログ記録を停止（最優先）", 356, 366, 380);
    CBlogteisi->OnClick = [this](vcl::TObject* s) { CBlogteisiClick(s); };
    MakeLabel(this, u"Label5", u"ログ記録サイズ：", 356, 396);
    // Shown stores an entry's position, not its text, so reordering these entries changes what an
    // existing sizeIndex selects.
    CBlogsize = sx::forms::MakeList(this, u"CBlogsize", {u"0.5 MB", u"1  MB", u"2  MB", u"5  MB", u"10 MB", u"", u""},
                                    460, 392, 90);
    CBlogsize->SetItemIndex(1);
    CBlogsize->OnChange = [this](vcl::TObject* s) { CBlogsizeChange(s); };
    RBsizekeikoku = MakeRadio(this, u"RBsizekeikoku", u"警告を表示", 560, 392, 90);
    RBsizedel = MakeRadio(this, u"RBsizedel", u"自動削除", 650, 392, 90);
    RBsizekeikoku->SetChecked(true);

    Bsave = MakeButton(this, u"Bsave", u"設定を保存", 480, 460, 120, 26);
    Bsave->OnClick = [this](vcl::TObject* s) { BsaveClick(s); };
    BBclose = MakeControl<vcl::TBitBtn>(this, u"BBclose", 610, 460, 120, 26);
    // The kind makes the button close the form without an OnClick, but it also brings a standard
    // caption, so the caption has to be set after it.
    BBclose->SetKind(vcl::bkClose);
    BBclose->SetCaption(u"閉じる");

    // The caption is only blank space, so the hourglass cursor is the one sign that the label is
    // there.
    Lcode = MakeLabel(this, u"Lcode", u"　　", 720, 500, 30, 20);
    Lcode->SetCursor(vcl::crHourGlass);
    Lcode->OnDblClick = [this](vcl::TObject* s) { LcodeDblClick(s); };
    Image1 = MakeControl<vcl::TImage>(this, u"Image1", 12, 500, 32, 32);
    Image1->SetVisible(false);
}

// The panel takes the same area as the menu list and the level and field panels, so it is built
// hidden and LcodeDblClick brings it to the front.
void TMenuDialog::BuildCodePanel()
{
    Pmakecode = MakePanel(this, u"Pmakecode", 12, 50, 724, 440);
    MakeLabel(Pmakecode, u"Label10", u"◇コード説明データ作成：", 8, 6);
    CBcodefile = sx::forms::MakeList(Pmakecode, u"CBcodefile", {}, 8, 28, 180);
    CBcodefile->OnClick = [this](vcl::TObject* s) { CBcodefileClick(s); };
    MakeLabel(Pmakecode, u"Label11", u"ファイル名：", 200, 32);
    Lcodefilename = MakeLabel(Pmakecode, u"Lcodefilename", u"", 270, 32, 440);
    LBcode = MakeControl<vcl::TListBox>(Pmakecode, u"LBcode", 8, 56, 460, 340);
    // An added line lands at its sorted place and moves the rows after it, so handlers read
    // ItemIndex afresh instead of keeping a row number.
    LBcode->SetSorted(true);
    LBcode->OnClick = [this](vcl::TObject* s) { LBcodeClick(s); };
    Ecodenum = MakeEdit(Pmakecode, u"Ecodenum", 480, 56, 60);
    Ecode = MakeEdit(Pmakecode, u"Ecode", 480, 84, 230);
    Baddexp = MakeButton(Pmakecode, u"Baddexp", u"追加", 480, 114, 70, 24);
    Baddexp->OnClick = [this](vcl::TObject* s) { BaddexpClick(s); };
    Beditexp = MakeButton(Pmakecode, u"Beditexp", u"編集", 560, 114, 70, 24);
    Beditexp->OnClick = [this](vcl::TObject* s) { BeditexpClick(s); };
    Bdelexp = MakeButton(Pmakecode, u"Bdelexp", u"削除", 640, 114, 70, 24);
    Bdelexp->OnClick = [this](vcl::TObject* s) { BdelexpClick(s); };
    BloadCodeData = MakeButton(Pmakecode, u"BloadCodeData", u"運用データをロード", 480, 160, 230, 24);
    BloadCodeData->OnClick = [this](vcl::TObject* s) { BloadCodeDataClick(s); };
    BmakeCodeFile = MakeButton(Pmakecode, u"BmakeCodeFile", u"種類別コードファイルを全てロード", 480, 190, 230, 24);
    BmakeCodeFile->OnClick = [this](vcl::TObject* s) { BmakeCodeFileClick(s); };
    BsaveCodeFile = MakeButton(Pmakecode, u"BsaveCodeFile", u"説明ファイルを保存", 480, 220, 230, 24);
    BsaveCodeFile->OnClick = [this](vcl::TObject* s) { BsaveCodeFileClick(s); };
    LclearList = MakeLink(Pmakecode, u"LclearList", u"リストのデータをクリアする", 8, 404);
    LclearList->OnClick = [this](vcl::TObject* s) { LclearListClick(s); };
    Ldeldupri = MakeLink(Pmakecode, u"Ldeldupri", u"重複を除外", 200, 404);
    Ldeldupri->OnClick = [this](vcl::TObject* s) { LdeldupriClick(s); };
    LclosePcode = MakeLink(Pmakecode, u"LclosePcode", u"このパネルを閉じる", 600, 404);
    // Only hides the panel; the list and the file name are still there when it is opened again.
    LclosePcode->OnClick = [this](vcl::TObject*) { Pmakecode->SetVisible(false); };
    Pmakecode->SetVisible(false);
}

// ---- the dialog's life

void TMenuDialog::FormCreate(vcl::TObject*)
{
    // Taken before a stored placement is applied on activation, because ZoomForm is given this
    // size as its reference.
    m_createdWidth = Width();
    m_createdHeight = Height();
    const sx::WindowRect design{Left(), Top(), Width(), Height()};
    // The placement gets the address of the remember flag, not its value, so the flag has to
    // outlive m_placement.
    m_placement = std::make_unique<sx::WindowPlacement>(
        sx::maintenance::kDialogPlacement, design, LogEnv().screen,
        sx::PlacementVariant::Shared(sx::PlacementVariant::ApplyAt::EveryActivation, &LogEnv().remember));
    m_placement->Load(design);
    // The names are collected here and not on activation, so a code file added later does not
    // appear while this dialog lives.
    for (const UnicodeString& name : sx::maintenance::ListCodeFiles())
        CBcodefile->Items().Add(name);
}

// Starts from the values on screen, so whatever the load leaves untouched keeps its shown value. A
// result of -1 makes BuildLogMenusFromMenuList fill the form instead; with any other result the
// form is shown as the load left it.
void TMenuDialog::FormActivate(vcl::TObject*)
{
    Image1->SetVisible(LogEnv().touch);
    sx::maintenance::LogSettingsForm form = Shown();
    const int loaded = sx::maintenance::LoadLogSettings(form);
    if (loaded == -1)
        sx::maintenance::BuildLogMenusFromMenuList(form, MainForm ? &MainForm->Names() : nullptr);
    Show(form);
    if (m_placement && m_placement->RestoreFlag()) {
        sx::WindowRect rect{Left(), Top(), Width(), Height()};
        // Activated may change rect, and its result says whether the window should take the new
        // values.
        if (m_placement->Activated(rect))
            SetBounds(rect.left, rect.top, rect.width, rect.height);
    }
}

// Closing is never refused and does not save the log settings; only the window's place is kept,
// and only while the restore flag is on.
void TMenuDialog::FormCloseQuery(vcl::TObject*, bool& canClose)
{
    canClose = true;
    if (m_placement && m_placement->RestoreFlag())
        m_placement->Save(sx::WindowRect{Left(), Top(), Width(), Height()}, 1);
}

// The result is a copy in row order, so a change made to it reaches the screen only through Show.
sx::maintenance::LogSettingsForm TMenuDialog::Shown() const
{
    sx::maintenance::LogSettingsForm form;
    for (int i = 0; i < CLBmenu->Count(); ++i)
        form.menus.push_back({CLBmenu->Items()[i], CLBmenu->Checked(i)});
    form.stop = CBlogteisi->Checked();
    form.sizeIndex = CBlogsize->ItemIndex();
    form.autoDelete = RBsizedel->Checked();
    return form;
}

void TMenuDialog::Show(const sx::maintenance::LogSettingsForm& form)
{
    // Without this, setting the stop box below could run CBlogteisiClick and so call
    // WriteLogStopHead on a mere refresh.
    m_quiet = true;
    // Clearing the list loses the scroll position, so it is kept and limited to the new length: a
    // top of 30 becomes 11 in a list of 12 rows, and 0 in an empty one.
    const int top = CLBmenu->TopIndex();
    CLBmenu->Items().BeginUpdate();
    CLBmenu->Items().Clear();
    for (const sx::maintenance::LogMenuItem& item : form.menus)
        CLBmenu->Items().Add(item.text);
    CLBmenu->Items().EndUpdate();
    // Check marks are matched to rows by number, so CLBmenu must stay unsorted and hold exactly
    // the rows of form.menus.
    for (std::size_t i = 0; i < form.menus.size(); ++i)
        CLBmenu->SetChecked(static_cast<int>(i), form.menus[i].checked);
    CLBmenu->SetTopIndex(std::min(top, std::max(0, CLBmenu->Count() - 1)));
    CBlogteisi->SetChecked(form.stop);
    CBlogsize->SetItemIndex(form.sizeIndex);
    (form.autoDelete ? RBsizedel : RBsizekeikoku)->SetChecked(true);
    m_quiet = false;
}

// ---- the menus

void TMenuDialog::SetLevelQuietly(vcl::TRadioButton* button)
{
    // Checking a radio button from code fires OnClick just as a user's click does; unguarded,
    // selecting a menu to look at it would run LevelClick and apply its level.
    m_quiet = true;
    button->SetChecked(true);
    m_quiet = false;
}

// Shows the clicked row's settings without changing the row. A line that splits must give at least
// four parts: f[2] holds one character per field and f[3] the level.
void TMenuDialog::CLBmenuClick(vcl::TObject*)
{
    const int index = CLBmenu->ItemIndex();
    if (index < 0 || index >= CLBmenu->Count())
        return;
    std::vector<UnicodeString> f;
    if (!sx::maintenance::SplitLogMenuLine(CLBmenu->Items()[index], f))
        return;
    // Anything other than 0, 1 or 2 selects RBlogall.
    SetLevelQuietly(f[3] == u"0" ? RBlogkinsi : f[3] == u"1" ? RBlogerr : f[3] == u"2" ? RBlogzyuu : RBlogall);
    // The boxes are cleared first so that a short flag text leaves the remaining fields off: 1101
    // checks CB2 and CB4 and leaves CB3 and CB5 to CB8 unchecked.
    for (std::size_t i = 1; i < 8; ++i)
        CBs[i]->SetChecked(false);
    for (std::size_t i = 1; i < 8 && i < f[2].size(); ++i)
        CBs[i]->SetChecked(f[2][i] == u'1');
    Plogmode->SetEnabled(true);
    Plogkoumoku->SetEnabled(true);
}

// A level takes effect in the list at once, whereas the field boxes wait for BhaneiClick. Neither
// reaches the settings file before BsaveClick.
void TMenuDialog::LevelClick(int level)
{
    if (m_quiet)
        return;
    sx::maintenance::LogSettingsForm form = Shown();
    sx::maintenance::ApplyLevelToChecked(form.menus, level);
    Show(form);
}

// Index i in fields is box CB(i+1), the same order in which CLBmenuClick reads the flag text back.
// The first entry comes out true because CB1 is checked and locked.
void TMenuDialog::BhaneiClick(vcl::TObject*)
{
    std::array<bool, 8> fields{};
    for (std::size_t i = 0; i < 8; ++i)
        fields[i] = CBs[i]->Checked();
    sx::maintenance::LogSettingsForm form = Shown();
    sx::maintenance::ApplyFieldsToChecked(form.menus, sx::maintenance::FlagsText(fields));
    Show(form);
}

// The tag is 0 while the next click turns the fields on and 1 while it turns them off. The first
// click therefore checks CB2 to CB8 and sets the tag to 1. The list itself does not change until
// BhaneiClick.
void TMenuDialog::LsetallClick(vcl::TObject*)
{
    const bool on = Lsetall->Tag() == 0;
    for (std::size_t i = 1; i < 8; ++i)
        CBs[i]->SetChecked(on);
    Lsetall->SetTag(on ? 1 : 0);
    Lsetall->SetCaption(on ? kAllFieldsOff : kAllFieldsOn);
}

// Drops the selected row along with its level and fields, so the panels no longer seem to describe
// one menu. CB1 is left alone because it stays checked.
void TMenuDialog::ClearChoices(bool enablePanels)
{
    for (vcl::TRadioButton* button : {RBlogkinsi, RBlogerr, RBlogzyuu, RBlogall})
        button->SetChecked(false);
    for (std::size_t i = 1; i < 8; ++i)
        CBs[i]->SetChecked(false);
    CLBmenu->SetItemIndex(-1);
    Plogmode->SetEnabled(enablePanels);
    Plogkoumoku->SetEnabled(enablePanels);
}

// The panels are enabled although no row is selected, so that a level or a set of fields can be
// applied to all the checked menus together.
void TMenuDialog::NchkallClick(vcl::TObject*)
{
    ClearChoices(true);
    CLBmenu->CheckAll(true);
}

// With nothing checked there is no menu to apply a level or fields to, so the panels are locked
// until a row is clicked.
void TMenuDialog::LchknonClick(vcl::TObject*)
{
    ClearChoices(false);
    CLBmenu->CheckAll(false);
}

// The button's tag carries the preset state between clicks: what ApplyLogPreset returns is handed
// to it on the next click.
void TMenuDialog::BsetallmenuClick(vcl::TObject*)
{
    sx::maintenance::LogSettingsForm form = Shown();
    Bsetallmenu->SetTag(sx::maintenance::ApplyLogPreset(form.menus, Bsetallmenu->Tag()));
    Show(form);
}

// Only the menu rows are dropped and built again; the stop box, the size and the size action go
// through unchanged from the controls.
void TMenuDialog::BrenewClick(vcl::TObject*)
{
    sx::maintenance::LogSettingsForm form = Shown();
    form.menus.clear();
    sx::maintenance::BuildLogMenusFromMenuList(form, MainForm ? &MainForm->Names() : nullptr);
    Show(form);
}

void TMenuDialog::BsaveClick(vcl::TObject*)
{
    const sx::maintenance::LogSettingsForm form = Shown();
    // The log line and the message both report success, so they are reached only when the save
    // returns 0.
    if (sx::maintenance::SaveLogSettings(form) != 0)
        return;
    sx::WriteLogLine(0, u"201", u"028", u"ログ設定を変更", u"成功");
    vcl::ShowMessage(u"ログ設定ファイルを更新しました。");
}

// The stop setting is passed on with the click itself and does not wait for BsaveClick.
void TMenuDialog::CBlogteisiClick(vcl::TObject*)
{
    if (m_quiet)
        return;
    sx::maintenance::WriteLogStopHead(Shown(), CBlogteisi->Checked());
}

// The running program takes the new size choice at once; the settings file gets it as sizeIndex
// when BsaveClick runs.
void TMenuDialog::CBlogsizeChange(vcl::TObject*)
{
    sx::CurrentLogState().sizeChoice = CBlogsize->ItemIndex();
}

// The one place that shows the code panel. It must also come to the front, as it shares its area
// with the menu controls.
void TMenuDialog::LcodeDblClick(vcl::TObject*)
{
    Pmakecode->SetVisible(true);
    Pmakecode->BringToFront();
}

// A downward or upward stroke scrolls the menu list by 14 rows. Upward stops at the first row:
// from row 5, max(0, 5 - 14) gives 0.
void TMenuDialog::FormGesture(vcl::TObject*, int gestureId)
{
    switch (gestureId) {
    case vcl::sgiCheck:
    case vcl::sgiChevronDown: Close(); break;
    case vcl::sgiDown: CLBmenu->SetTopIndex(CLBmenu->TopIndex() + 14); break;
    case vcl::sgiUp: CLBmenu->SetTopIndex(std::max(0, CLBmenu->TopIndex() - 14)); break;
    case vcl::sgiSemiCircleRight: sx::forms::ZoomForm(*this, true, m_createdWidth, m_createdHeight); break;
    case vcl::sgiSemiCircleLeft: sx::forms::ZoomForm(*this, false, m_createdWidth, m_createdHeight); break;
    default: break;
    }
}

// ---- the code editor

namespace {

// True only for a result of 0; callers use it to decide whether a save path may stay set.
bool AppendTo(vcl::TListBox* list, UnicodeStringView path)
{
    return sx::maintenance::AppendCodeFile(list->Items(), path) == 0;
}

} // namespace

void TMenuDialog::CBcodefileClick(vcl::TObject*)
{
    // Cleared first, so that each early return below leaves BsaveCodeFileClick with nothing to
    // write to.
    Lcodefilename->SetCaption(u"");
    const int index = CBcodefile->ItemIndex();
    if (index < 0)
        return;
    const UnicodeString path = sx::maintenance::CodeFilePath(CBcodefile->Items()[index]);
    // Only a name not there is passed over; any other file is read, and told when it cannot be.
    if (plat::LookAtFile(path) == ENOENT)
        return;
    // A damaged file leaves no file name to save the list to.
    if (AppendTo(LBcode, path))
        Lcodefilename->SetCaption(path);
}

// Adds to the lines already in LBcode, since nothing is cleared here. The choice in CBcodefile is
// dropped because the save path no longer comes from it.
void TMenuDialog::BloadCodeDataClick(vcl::TObject*)
{
    Lcodefilename->SetCaption(sx::maintenance::kLogCodeListPath);
    CBcodefile->SetItemIndex(-1);
    CBcodefile->SetText(u"");
    if (!AppendTo(LBcode, sx::maintenance::kLogCodeListPath))
        Lcodefilename->SetCaption(u"");
}

// Gathers the files named in CBcodefile into one fresh list meant for kLogCodeListPath. One failed
// file clears the path and later successes do not set it again, so an incomplete list cannot
// overwrite that file; the loop still reads the rest.
void TMenuDialog::BmakeCodeFileClick(vcl::TObject*)
{
    Lcodefilename->SetCaption(sx::maintenance::kLogCodeListPath);
    CBcodefile->SetItemIndex(-1);
    CBcodefile->SetText(u"");
    LBcode->Items().Clear();
    for (const UnicodeString& name : CBcodefile->Items().Lines())
        if (!AppendTo(LBcode, sx::maintenance::CodeFilePath(name)))
            Lcodefilename->SetCaption(u"");
}

void TMenuDialog::LBcodeClick(vcl::TObject*)
{
    const int index = LBcode->ItemIndex();
    if (index < 0 || index >= LBcode->Count())
        return;
    const std::vector<UnicodeString> f = plat::SplitCommaText(LBcode->Items()[index]);
    // A line that does not split into exactly two parts leaves both edit boxes as they were.
    if (f.size() != 2)
        return;
    Ecodenum->SetText(f[0]);
    Ecode->SetText(f[1]);
}

// The line changes only the list; the file is written by BsaveCodeFileClick.
void TMenuDialog::BaddexpClick(vcl::TObject*)
{
    LBcode->Items().Add(sx::maintenance::CodeLine(Ecodenum->Text(), Ecode->Text()));
    Ecodenum->SetText(u"");
    Ecode->SetText(u"");
}

void TMenuDialog::BeditexpClick(vcl::TObject*)
{
    // The index is passed on as it is, -1 when no row is selected, so this relies on
    // ReplaceCodeLine to deal with that.
    sx::maintenance::ReplaceCodeLine(LBcode->Items(), LBcode->ItemIndex(),
                                     sx::maintenance::CodeLine(Ecodenum->Text(), Ecode->Text()));
    Ecodenum->SetText(u"");
    Ecode->SetText(u"");
}

void TMenuDialog::BdelexpClick(vcl::TObject*)
{
    const int index = LBcode->ItemIndex();
    if (index >= 0 && index < LBcode->Count())
        LBcode->Items().Delete(index);
    // The edit boxes are emptied even when no row was selected and nothing was deleted.
    Ecodenum->SetText(u"");
    Ecode->SetText(u"");
}

void TMenuDialog::LdeldupriClick(vcl::TObject*)
{
    sx::maintenance::RemoveDuplicateCodeLines(LBcode->Items());
}

void TMenuDialog::LclearListClick(vcl::TObject*)
{
    LBcode->Items().Clear();
    // Dropping the path along with the lines keeps a following save from replacing the file with
    // an empty list.
    Lcodefilename->SetCaption(u"");
    CBcodefile->SetItemIndex(-1);
    CBcodefile->SetText(u"");
}

void TMenuDialog::BsaveCodeFileClick(vcl::TObject*)
{
    // An empty caption means that no file was loaded, that a load failed or that the list was
    // cleared, and then nothing is written.
    if (Lcodefilename->Caption().empty())
        return;
    sx::maintenance::SaveCodeFile(Lcodefilename->Caption(), LBcode->Items());
}
