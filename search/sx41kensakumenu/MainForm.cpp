/*
 * Builds a kiosk-style menu window in code and runs it: six buttons start other programs, and a
 * hidden panel edits how the window looks. The constructor creates every control, then FormCreate
 * runs the start-up and reads the stored design into both the window and the panel. The panel's
 * controls are the working copy of the design: edits change only them and their samples until
 * ApplyMenuScreenSettings copies them to the window, and SaveMenuScreenSettings writes them to the
 * file. Arrays with the same index tie the rows together, five for text elements and six for
 * buttons, so their order must stay the same everywhere.
 */
#include "MainForm.h"

#include "common/BuildCheck.h"
#include "common/DailyLog.h"
#include "common/MakerSite.h"
#include "common/MenuLogin.h"
#include "common/UiHooks.h"
#include "common/forms/MainFormMenus.h"
#include "common/forms/PageBuild.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "search/SearchMenu.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

// Set at the end of the constructor and cleared by the destructor, but only while it still points
// at the form being destroyed.
TMainForm* MainForm = nullptr;

using sx::forms::MakeButton;
using sx::forms::MakeControl;
using sx::forms::MakeEdit;
using sx::forms::MakeLabel;
using sx::forms::MakePanel;
namespace search = sx::search;

namespace {

// The client area. Full-size controls use kFormHeight - 24, that is 576 pixels, which leaves the
// bottom strip to the status bar.
constexpr int kFormWidth = 800, kFormHeight = 600;
const char16_t* const kPasswordHint = u"このパネルをひゅじする為のパスワードを20桁以内の英数字で入力して下さい。";

} // namespace

// The controls are built before the dialogs and the timer, and the form's events are bound last.
// By the time MainForm is set, the control fields are all filled, so the handlers need no null
// checks.
TMainForm::TMainForm(vcl::TComponent* owner) : vcl::TForm(owner, u"MainForm")
{
    SetCaption(u"ShelvixV4.1・検索端末メニュー");
    SetPosition(vcl::poDesktopCenter);
    SetClientSize(kFormWidth, kFormHeight);
    SetShowHint(true);
    BuildWindow();
    BuildSettingsPanel();

    OpenPictureDialog1 = new vcl::TOpenDialog(this, u"OpenPictureDialog1");
    OpenPictureDialog1->SetFilter(u"画像ファイル|*.bmp;*.jpg;*.jpeg;*.png;*.gif");
    ColorDialog1 = new vcl::TColorDialog(this, u"ColorDialog1");
    FontDialog1 = new vcl::TFontDialog(this, u"FontDialog1");

    Timer1 = new vcl::TTimer(this, u"Timer1");
    // One tick a second, so that the separator in the clock text can follow the seconds.
    Timer1->SetInterval(1000);
    Timer1->OnTimer = [this](vcl::TObject* s) { Timer1Timer(s); };

    sx::forms::BindFormEvents(this);
    MainForm = this;
}

// The components go here, while this class's members still exist; their handlers capture `this`
// and would otherwise outlive the fields they use.
TMainForm::~TMainForm()
{
    DestroyComponents();
    if (MainForm == this)
        MainForm = nullptr;
}

// Creates the visible window with placeholder texts; FormCreate and the design file replace most
// of them later. The background picture is created before the labels that lie over it.
void TMainForm::BuildWindow()
{
    StatusBar1 = new vcl::TStatusBar(this, u"StatusBar1");
    StatusBar1->SetAlign(vcl::alBottom);
    StatusBar1->SetSimplePanel(true);
    StatusBar1->SetAutoHint(true);

    IMGmenu = MakeControl<vcl::TImage>(this, u"IMGmenu", 0, 0, kFormWidth, kFormHeight - 24);
    IMGmenu->SetStretch(true);

    Ltitle1 = MakeLabel(this, u"Ltitle1", u"ShelvixV4.1", 24, 16, 400, 40);
    // A negative height is the character height in pixels, so -32 gives 32-pixel characters
    // whatever the screen resolution.
    Ltitle1->Font().SetHeight(-32);
    Ltitle2 = MakeLabel(this, u"Ltitle2", u"このメニューは、検索端末専用です。", 24, 60, 460, 28);
    Ltitle2->Font().SetHeight(-18);
    Lschool = MakeLabel(this, u"Lschool", u"学校番号：学校名", 24, 96, 460, 28);
    Lschool->Font().SetHeight(-18);
    Ltime = MakeLabel(this, u"Ltime", u"24:59", 600, 24, 150, 40);
    Ltime->Font().SetHeight(-32);
    Ldate = MakeLabel(this, u"Ldate", u"2016/12/31 金", 560, 70, 200, 24);
    Ldate->Font().SetHeight(-18);
    for (vcl::TLabel* l : {Ltitle1, Ltitle2, Lschool, Ltime, Ldate})
        l->SetTransparent(true);
    // The hidden way into the settings: a blank 32 x 20 label in the top right corner, noticeable
    // only by its hourglass cursor. A double click on it opens the panel or the password prompt.
    Lenv1 = MakeLabel(this, u"Lenv1", u"　　", kFormWidth - 32, 0, 32, 20);
    Lenv1->SetCursor(vcl::crHourGlass);
    Lenv1->SetTransparent(true);
    Lenv1->OnDblClick = [this](vcl::TObject* s) { Lenv1DblClick(s); };
    Lreadonly = MakeLabel(this, u"Lreadonly", u"読み取り専用で起動", 560, 100, 200, 20);
    Lreadonly->Font().SetColor(vcl::clRed);
    Lreadonly->SetVisible(false);
    Lsyspath = MakeLabel(this, u"Lsyspath", u"", 0, 0, 10, 10);
    Lsyspath->SetVisible(false);

    Panel1 = MakePanel(this, u"Panel1", 24, 136, 752, 250);
    // Moving the pointer off a button onto the panel around it empties the explanation box.
    Panel1->OnMouseMove = [this](vcl::TObject* s, vcl::TShiftState, int, int) { Panel1MouseMove(s); };
    static const char16_t* const names[] = {u"Bl01", u"Bl02", u"Bl03", u"Bl04", u"Bl05", u"Bl06"};
    for (int i = 0; i < 6; ++i) {
        const search::MenuButton& b = search::MenuButtons()[static_cast<std::size_t>(i)];
        // Fills the left column first, then the right. Button index 4 gets left 384 and top 12 + 1
        // * 78 = 90, the middle of the right column.
        const int left = i < 3 ? 16 : 384;
        const int top = 12 + (i % 3) * 78;
        vcl::TButton* button = MakeButton(Panel1, names[i], b.caption, left, top, 352, 68);
        button->Font().SetHeight(-22);
        // A button without a program gets no handlers: a click does nothing, and moving over it
        // leaves the explanation as it was.
        if (!UnicodeStringView(b.programFile).empty()) {
            button->OnClick = [this](vcl::TObject* s) { Bl01Click(s); };
            button->OnMouseMove = [this](vcl::TObject* s, vcl::TShiftState, int, int) { Bl01MouseMove(s); };
        }
        // The index is the button's identity from here on: Bl01Click looks it up by pointer, and
        // MenuButtons, CBmenu and the design's buttonOff use the same numbering.
        buttons[static_cast<std::size_t>(i)] = button;
    }

    Pexp = MakePanel(this, u"Pexp", 24, 396, 752, 80);
    Pexp->SetColor(vcl::clWhite);
    Lexp = MakeLabel(Pexp, u"Lexp", u"", 8, 8, 736, 64);
    Lexp->SetWordWrap(true);
    Lexp->Font().SetHeight(-16);

    Lcopyright = MakeLabel(this, u"Lcopyright", sx::kMakerNotice, 24, 540, 460, 20);
    Lcopyright->SetTransparent(true);
    Lcopyright->SetCursor(vcl::crHandPoint);
    Lcopyright->SetHint(u"ShelvixサポートWEBサイトに接続します。");
    Lcopyright->OnClick = [this](vcl::TObject* s) { LcopyrightClick(s); };
    Lversion = sx::forms::MakeLink(this, u"Lversion", u"バージョン情報", 24, 516);
    Lversion->OnClick = [this](vcl::TObject* s) { LversionClick(s); };
    Losversion = MakeLabel(this, u"Losversion", u"OS:", 200, 516, 400, 20);
    Losversion->SetTransparent(true);

    BBclose = MakeControl<vcl::TBitBtn>(this, u"BBclose", 616, 500, 160, 48);
    // The close kind closes the form by itself, so no click handler is needed. It also brings its
    // own caption, which is why the caption is set after it.
    BBclose->SetKind(vcl::bkClose);
    BBclose->SetCaption(u"Shelvixの終了");
    BBclose->SetHint(u"ShelvixV4検索端末メニューを終了します。");
}

// Creates the settings panel and the password prompt, both hidden. The values given here are the
// defaults that remain when the design file lacks an entry.
void TMainForm::BuildSettingsPanel()
{
    Psettei = MakePanel(this, u"Psettei", 0, 0, kFormWidth, kFormHeight - 24);
    Psettei->SetVisible(false);
    IMGtest = MakeControl<vcl::TImage>(Psettei, u"IMGtest", 0, 0, kFormWidth, kFormHeight - 24);
    IMGtest->SetStretch(true);
    vcl::TLabel* heading = MakeLabel(Psettei, u"Lsettei", u"◇検索端末メニューの環境設定◇", 16, 8, 400, 24);
    heading->Font().SetHeight(-18);
    vcl::TLabel* note = MakeLabel(Psettei, u"Lsetteinote",
                                  u"このメニューからの起動では、メニュー認証は機能しません。"
                                  u"自由に使用させてもよいメニューボタンのみを表示させて下さい。",
                                  16, 34, 760, 20);
    note->Font().SetColor(vcl::clRed);

    MakeLabel(Psettei, u"Limage1", u"背景画像：", 16, 64, 90, 20);
    vcl::TLabel* first = MakeLabel(Psettei, u"Lyuusen", u"優先", 100, 64, 40, 20);
    first->Font().SetColor(vcl::clRed);
    Eimage1 = MakeEdit(Psettei, u"Eimage1", 144, 60, 420);
    Bimage1 = MakeButton(Psettei, u"Bimage1", u"設定", 572, 60, 60, 24);
    Bimage1->OnClick = [this](vcl::TObject* s) { Bimage1Click(s); };
    Bimage1None = MakeButton(Psettei, u"Bimage1None", u"背景なし", 640, 60, 80, 24);
    Bimage1None->OnClick = [this](vcl::TObject* s) { Bimage1NoneClick(s); };

    MakeLabel(Psettei, u"Lhaikei", u"背景色：", 16, 96, 90, 20);
    Phaikei = MakePanel(Psettei, u"Phaikei", 144, 92, 60, 24);
    Phaikei->SetColor(vcl::clBtnFace);
    Bhaikei = MakeButton(Psettei, u"Bhaikei", u"設定", 212, 92, 60, 24);
    Bhaikei->OnClick = [this](vcl::TObject* s) { BhaikeiClick(s); };

    static const char16_t* const rowCaptions[] = {u"タイトル１のフォント", u"タイトル２のフォント",
                                                  u"学校名のフォント", u"著作権表示のフォント", u"日付時刻のフォント"};
    static const char16_t* const previewNames[] = {u"Ltitle1test", u"Ltitle2test", u"Lschooltest",
                                                   u"Lcopyrighttest", u"Ltokeitest"};
    static const char16_t* const previewTexts[] = {u"ShelvixV4　　　　　　　　", u"このメニューは、検索端末専用です。",
                                                   u"学校番号：学校名", sx::kMakerNotice, u"2016/12/31 金 24:59"};
    static const char16_t* const fieldNames[] = {u"Etitle1", u"Etitle2", u"Eschool", u"Ecopyright", u"Etokei"};
    static const char16_t* const fontNames[] = {u"Btitle1", u"Btitle2", u"Bschool", u"Bcopyright", u"Btokei"};
    static const char16_t* const modeNames[] = {u"BsetTransT1", u"BsetTransT2", u"BsetTransSCH", u"BsetTransCPR",
                                                u"BsetTransTK"};
    for (int i = 0; i < 5; ++i) {
        const auto n = static_cast<std::size_t>(i);
        // Rows are 40 pixels apart: the first is at 128 and the fifth at 288, just above the
        // highlight colour at 328.
        const int top = 128 + i * 40;
        MakeLabel(Psettei, UnicodeString(u"Lfont") + plat::IntToStr(i + 1), rowCaptions[i], 16, top + 4, 150, 20);
        previews[n] = MakeLabel(Psettei, previewNames[i], previewTexts[i], 170, top, 260, 32);
        previews[n]->SetTransparent(true);
        // A sample longer than the row (the copyright line) takes the second line of its 32 pixels.
        previews[n]->SetWordWrap(true);
        fontFields[n] = MakeEdit(Psettei, fieldNames[i], 440, top + 4, 200);
        fontButtons[n] = MakeButton(Psettei, fontNames[i], u"設定", 648, top + 2, 60, 24);
        // The row number is captured by value, so one handler serves all five rows; a reference
        // would dangle once the loop ends.
        fontButtons[n]->OnClick = [this, i](vcl::TObject*) { BtitleClick(i); };
        modeButtons[n] = MakeButton(Psettei, modeNames[i], u"透過", 712, top + 2, 60, 24);
        modeButtons[n]->OnClick = [this, i](vcl::TObject*) { BsetTransClick(i); };
    }

    MakeLabel(Psettei, u"LtransColor", u"文字の背景色：", 16, 332, 120, 20);
    PtransColor = MakePanel(Psettei, u"PtransColor", 144, 328, 60, 24);
    PtransColor->SetColor(search::kDesignHighlightColor);
    BtransColor = MakeButton(Psettei, u"BtransColor", u"設定", 212, 328, 60, 24);
    BtransColor->OnClick = [this](vcl::TObject* s) { BtransColorClick(s); };

    MakeLabel(Psettei, u"Lmenubtn", u"メニューボタンの表示：", 16, 364, 180, 20);
    MakeLabel(Psettei, u"Lmenubtn2", u"表示するメニューにチェックを付けて下さい。", 200, 364, 400, 20);
    // These captions are more than labels: ApplyMenuScreenSettings copies them onto the menu
    // buttons.
    static const char16_t* const boxCaptions[] = {u"蔵書書誌検索", u"WEB検索", u"未実装",
                                                  u"インフォメーション", u"Jrインフォメーション", u"未実装"};
    for (int i = 0; i < 6; ++i) {
        // Three boxes to a row, unlike the buttons, which run down the columns. Box index 4 lands
        // at left 16 + 1 * 250 = 266 and top 388 + 26 = 414.
        auto* box = sx::forms::MakeBox(Psettei, UnicodeString(u"CBmenu") + plat::IntToStr(i + 1), boxCaptions[i],
                                       16 + (i % 3) * 250, 388 + (i / 3) * 26, 240);
        // All are ticked except the third and sixth. Loading a design only removes ticks, so these
        // two stay off until the user ticks them.
        box->SetChecked(i != 2 && i != 5);
        CBmenu[static_cast<std::size_t>(i)] = box;
    }

    MakeLabel(Psettei, u"Lpass", u"このパネルを表示するパスワード：", 16, 450, 260, 20);
    vcl::TLabel* passNote = MakeLabel(Psettei, u"Lpassnote", u"英数字20桁以内", 500, 450, 140, 20);
    passNote->Font().SetColor(vcl::clRed);
    Epass = MakeEdit(Psettei, u"Epass", 280, 446, 200);
    Epass->SetPasswordChar(u'*');
    Epass->SetHint(kPasswordHint);

    Bsaveenv = MakeButton(Psettei, u"Bsaveenv", u"設定を保存", 16, 500, 140, 36);
    Bsaveenv->OnClick = [this](vcl::TObject* s) { BsaveenvClick(s); };
    Csetenv = MakeButton(Psettei, u"Csetenv", u"変更を適用", 170, 500, 140, 36);
    Csetenv->OnClick = [this](vcl::TObject* s) { CsetenvClick(s); };
    Lcancel = sx::forms::MakeLink(Psettei, u"Lcancel", u"このパネルを閉じる", 600, 510);
    Lcancel->OnClick = [this](vcl::TObject* s) { LcancelClick(s); };

    // A child of the form and not of Psettei, because it has to show while the settings panel is
    // still hidden.
    Pninsyou = MakePanel(this, u"Pninsyou", 200, 220, 400, 130);
    Pninsyou->SetVisible(false);
    MakeLabel(Pninsyou, u"Lninsyou", u"設定パネルを表示するには、パスワードを入力してエンターキーを押して下さい。", 12,
              8, 376, 40)
        ->SetWordWrap(true);
    Epass2 = MakeEdit(Pninsyou, u"Epass2", 12, 56, 240);
    Epass2->SetPasswordChar(u'*');
    Epass2->SetHint(kPasswordHint);
    Epass2->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { Epass2KeyPress(s, k); };
    vcl::TLabel* enter = MakeLabel(Pninsyou, u"Lenter", u"エンター", 260, 60, 80, 20);
    enter->Font().SetColor(vcl::clRed);
    LclosePpass = sx::forms::MakeLink(Pninsyou, u"LclosePpass", u"　中　止　", 12, 96);
    LclosePpass->OnClick = [this](vcl::TObject* s) { LclosePpassClick(s); };
}

// Order matters: the start-up fills MenuState, which the labels and the design loading then rely
// on. If it fails, the program ends with m_started still false, so FormCloseQuery does not run the
// closing steps.
void TMainForm::FormCreate(vcl::TObject*)
{
    if (!search::SearchMenuStartUp()) {
        vcl::Application->Terminate();
        return;
    }
    const search::SearchMenuState& st = search::MenuState();
    Lsyspath->SetCaption(st.dataRoot);
    Lreadonly->SetVisible(st.readOnly == 1);
    Lschool->SetCaption(st.schoolLine);
    const int result = LoadMenuScreenSettings();
    // A design that cannot be loaded does not stop the program. The window keeps its built-in
    // look, the result is logged, and openSettings makes FormActivate bring up the settings.
    if (result < 0) {
        vcl::ShowMessage(search::kNoDesignFileMessage);
        sx::WriteLogLine(6, u"105", u"605", u"検索端末設定ファイル不在エラー", plat::IntToStr(result));
        search::MenuState().openSettings = true;
    }
    Losversion->SetCaption(search::OsVersionLabel());
    search::CreateMenuShortcut();
    // From here on a close has to undo the start-up through SearchMenuClose.
    m_started = true;
}

// Shows the time at once, without waiting a second for the timer. The panel is opened here and not
// in FormCreate because the prompt takes the focus, which needs a visible window.
void TMainForm::FormActivate(vcl::TObject*)
{
    ShowMenuClock();
    if (search::MenuState().openSettings)
        OpenPanelOrPrompt();
}

// Never refuses the close. The end line is written and the register line removed only after a
// completed start-up.
void TMainForm::FormCloseQuery(vcl::TObject*, bool& canClose)
{
    canClose = true;
    if (m_started)
        search::SearchMenuClose();
}

// Shared by all buttons that have a program; the sender's position in `buttons` is the program
// number. A sender that is not in the array is ignored.
void TMainForm::Bl01Click(vcl::TObject* sender)
{
    int n = -1;
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (sender == buttons[i])
            n = static_cast<int>(i);
    if (n < 0)
        return;
    // StartMenuButton returns only when the program has ended, so the menu stays minimized
    // meanwhile and is brought back to the front afterwards, also when the start failed.
    vcl::Application->Minimize();
    search::StartMenuButton(n);
    vcl::Application->Restore();
    SetWindowState(vcl::wsNormal);
    BringToFront();
}

void TMainForm::Bl01MouseMove(vcl::TObject* sender)
{
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (sender == buttons[i])
            Lexp->SetCaption(search::MenuButtons()[i].explanation);
}

void TMainForm::Panel1MouseMove(vcl::TObject*)
{
    Lexp->SetCaption(u"");
}

void TMainForm::Timer1Timer(vcl::TObject*)
{
    ShowMenuClock();
}

// Refreshes the time only; the date is written by LoadMenuScreenSettings.
void TMainForm::ShowMenuClock()
{
    const plat::DateTime now = plat::Now();
    Ltime->SetCaption(search::MenuClockText(now.hour, now.minute, now.second));
}

void TMainForm::LversionClick(vcl::TObject*)
{
    sx::ShowMessageBox(sx::VersionBoxText(search::SearchMenuVersionIdentity()), u"バージョン情報",
                       plat::MB_OK | plat::MB_ICONINFORMATION);
}

void TMainForm::LcopyrightClick(vcl::TObject*)
{
    // The path is appended without a separator, so kMakerSite has to end with a slash.
    plat::OpenUrl(UnicodeString(sx::kMakerSite) + u"support/");
}

// The common entry to the settings, from the hidden label and from the start without a design.
// With a password in force only the prompt is shown, and Epass2KeyPress opens the panel; without
// one the panel opens directly.
void TMainForm::OpenPanelOrPrompt()
{
    if (search::HasPanelPassword(Epass->Text(), m_storedPassword)) {
        Pninsyou->SetVisible(true);
        Pninsyou->BringToFront();
        Epass2->SetFocus();
    } else {
        Psettei->SetVisible(true);
        Psettei->BringToFront();
    }
}

void TMainForm::Lenv1DblClick(vcl::TObject*)
{
    OpenPanelOrPrompt();
}

// Handles Enter (13) only; other keys pass through to the edit box. A wrong password leaves the
// prompt open for another try.
void TMainForm::Epass2KeyPress(vcl::TObject*, char16_t& key)
{
    if (key != 13)
        return;
    // Zeroing the key swallows it, so the edit box does not process Enter as well.
    key = 0;
    UnicodeString entry = Epass2->Text();
    const bool right = search::CheckPanelPassword(entry, Epass->Text(), m_storedPassword);
    // The local copy is wiped and the box emptied before the result is looked at, so this happens
    // for right and wrong entries alike.
    sx::WipeText(entry);
    Epass2->SetText(u"");
    if (!right) {
        vcl::ShowMessage(u"正しいパスワードを入力して下さい！");
        return;
    }
    Pninsyou->SetVisible(false);
    Psettei->SetVisible(true);
    Psettei->BringToFront();
}

void TMainForm::LclosePpassClick(vcl::TObject*)
{
    Pninsyou->SetVisible(false);
}

// On failure the image is emptied, so that an earlier picture does not remain under a path it does
// not belong to.
bool TMainForm::LoadPicture(vcl::TImage* image, UnicodeStringView path)
{
    if (image->Picture().TryLoadFromFile(path))
        return true;
    image->Picture().Clear();
    return false;
}

// Changes the panel's path and test picture only; the menu's own background follows on apply or
// save.
void TMainForm::Bimage1Click(vcl::TObject*)
{
    if (!OpenPictureDialog1->Execute())
        return;
    Eimage1->SetText(OpenPictureDialog1->FileName());
    // The dialog can move the process to the folder that was browsed. Going back to the data root
    // keeps relative paths working.
    plat::SetCurrentDir(search::MenuState().dataRoot);
    LoadPicture(IMGtest, Eimage1->Text());
}

void TMainForm::Bimage1NoneClick(vcl::TObject*)
{
    Eimage1->SetText(u"");
    IMGtest->Picture().Clear();
}

// The swatch's colour is what apply and save read; colouring the panel as well is only a preview.
void TMainForm::BhaikeiClick(vcl::TObject*)
{
    ColorDialog1->SetColor(Phaikei->Color());
    if (!ColorDialog1->Execute())
        return;
    plat::SetCurrentDir(search::MenuState().dataRoot);
    Phaikei->SetColor(ColorDialog1->Color());
    Psettei->SetColor(ColorDialog1->Color());
}

// Lets the user choose a row's font, starting from the sample's present one. The field becomes
// encoded name, colour and size joined by commas: red at 12 points ends in ",255,12". Cancelling
// leaves both field and sample unchanged.
void TMainForm::BtitleClick(int element)
{
    const auto n = static_cast<std::size_t>(element);
    FontDialog1->Font() = previews[n]->Font();
    if (!FontDialog1->Execute())
        return;
    plat::SetCurrentDir(search::MenuState().dataRoot);
    const vcl::TFont& font = FontDialog1->Font();
    fontFields[n]->SetText(search::EncodeFontName(font.Name()) + u"," + plat::IntToStr(font.Color()) + u"," +
                           plat::IntToStr(font.Size()));
    previews[n]->Font() = font;
}

// The sample's Tag holds the row's mode, and apply and save read it from there. Mode 1 is opaque,
// with the highlight colour behind the text; any other value is transparent.
void TMainForm::SetPreviewMode(int element, int mode)
{
    vcl::TLabel* preview = previews[static_cast<std::size_t>(element)];
    preview->SetTag(mode);
    preview->SetTransparent(mode != 1);
}

// Switches between 1 and 0 by what the sample shows. A loaded mode other than 0 or 1 looks
// transparent, so the first click makes it 1 and the next 0.
void TMainForm::BsetTransClick(int element)
{
    SetPreviewMode(element, previews[static_cast<std::size_t>(element)]->Transparent() ? 1 : 0);
}

void TMainForm::BtransColorClick(vcl::TObject*)
{
    ColorDialog1->SetColor(PtransColor->Color());
    if (!ColorDialog1->Execute())
        return;
    PtransColor->SetColor(ColorDialog1->Color());
    for (int i = 0; i < 4; ++i)
        previews[static_cast<std::size_t>(i)]->SetColor(ColorDialog1->Color());
}

// Reads the design file into the panel's controls and the window together. Returns 0, or the
// negative result of LoadMenuDesign with the design untouched. Entries absent from the file keep
// the values the controls already have.
int TMainForm::LoadMenuScreenSettings()
{
    // Set before the file is read, so the date is right even when there is no design.
    Ldate->SetCaption(search::MenuDateText(plat::Now()));
    search::MenuDesign design;
    const int result = search::LoadMenuDesign(design);
    if (result < 0)
        return result;
    if (design.picture)
        Eimage1->SetText(*design.picture);
    if (design.background)
        Phaikei->SetColor(*design.background);
    if (design.highlight)
        PtransColor->SetColor(*design.highlight);
    const std::array<vcl::TLabel*, 5> labels = windowLabels();
    for (std::size_t i = 0; i < 5; ++i) {
        if (!design.texts[i])
            continue;
        const search::TextDesign& text = *design.texts[i];
        vcl::TLabel* label = labels[i];
        // Each part of the font is applied only if present: a line with just a size changes the
        // size and keeps the label's name and colour.
        if (!text.fontName.empty())
            label->Font().SetName(text.fontName);
        if (!text.colorField.empty())
            label->Font().SetColor(plat::LeadingInt(text.colorField));
        if (!text.sizeField.empty())
            label->Font().SetSize(plat::LeadingInt(text.sizeField));
        // Copied after the changes, so the sample shows the label's complete font, including the
        // parts the file left out.
        previews[i]->Font() = label->Font();
        label->SetTransparent(text.mode != 1);
        // Index 4 is the date label; the clock has no row of its own and takes the same font and
        // mode.
        if (i == 4) {
            Ltime->Font() = label->Font();
            Ltime->SetTransparent(text.mode != 1);
        }
        SetPreviewMode(static_cast<int>(i), text.mode);
        fontFields[i]->SetText(text.panelField);
    }
    for (std::size_t n = 0; n < 6; ++n) {
        // Only switches buttons off. The others keep the caption and state given by BuildWindow.
        if (!design.buttonOff[n])
            continue;
        CBmenu[n]->SetChecked(false);
        buttons[n]->SetCaption(u"");
        buttons[n]->SetEnabled(false);
    }
    m_storedPassword = design.password;
    // The box gets a placeholder and not the stored value; it shows that a password is set and
    // lets saving tell an untouched box from a newly typed one.
    Epass->SetText(m_storedPassword.empty() ? u"" : search::kPasswordPlaceholder);

    bool pictured = false;
    if (!Eimage1->Text().empty()) {
        // A picture that cannot be loaded leaves the design colour showing.
        pictured = LoadPicture(IMGmenu, Eimage1->Text());
        LoadPicture(IMGtest, Eimage1->Text());
    }
    // The background colour is used only when no picture is showing, whether none is named or it
    // failed to load.
    if (!pictured) {
        SetColor(Phaikei->Color());
        Psettei->SetColor(Phaikei->Color());
    }
    // Only opaque labels show this colour, but the transparent ones get it too, so it is there as
    // soon as their mode changes.
    for (vcl::TLabel* l : {Ltitle1, Ltitle2, Lschool, Lcopyright, Ldate, Ltime})
        l->SetColor(PtransColor->Color());
    for (vcl::TLabel* p : previews)
        p->SetColor(PtransColor->Color());
    return 0;
}

// Copies the panel's state to the window without touching the file. Unlike loading, it can also
// switch a button on again.
void TMainForm::ApplyMenuScreenSettings()
{
    // An empty path is not tried at all; either way a picture from an earlier design is removed.
    if (Eimage1->Text().empty() || !LoadPicture(IMGmenu, Eimage1->Text()))
        IMGmenu->Picture().Clear();
    SetColor(Phaikei->Color());
    for (vcl::TLabel* l : {Ltitle1, Ltitle2, Lschool, Lcopyright, Ldate, Ltime})
        l->SetColor(PtransColor->Color());
    const std::array<vcl::TLabel*, 5> labels = windowLabels();
    for (std::size_t i = 0; i < 5; ++i) {
        labels[i]->Font() = previews[i]->Font();
        labels[i]->SetTransparent(previews[i]->Tag() != 1);
    }
    Ltime->Font() = previews[4]->Font();
    Ltime->SetTransparent(previews[4]->Tag() != 1);
    // All six are blanked first, then the ticked ones are restored. Ticking only the second box
    // leaves buttons[1] with "WEB検索" enabled and the other five blank and disabled. A button
    // without a program still has no click handler when ticked.
    for (std::size_t n = 0; n < 6; ++n) {
        buttons[n]->SetCaption(u"");
        buttons[n]->SetEnabled(false);
    }
    for (std::size_t n = 0; n < 6; ++n) {
        if (!CBmenu[n]->Checked())
            continue;
        buttons[n]->SetCaption(CBmenu[n]->Caption());
        buttons[n]->SetEnabled(true);
    }
}

// Collects the panel's state and writes it. Returns 0 on success, -2 when the password field
// cannot be made, which is before anything is written, or else SaveMenuDesign's result.
int TMainForm::SaveMenuScreenSettings()
{
    search::MenuDesignSave save;
    save.picture = Eimage1->Text();
    save.background = Phaikei->Color();
    save.highlight = PtransColor->Color();
    for (std::size_t i = 0; i < 5; ++i) {
        save.modes[i] = previews[i]->Tag();
        save.fontFields[i] = fontFields[i]->Text();
    }
    for (std::size_t n = 0; n < 6; ++n)
        save.buttons[n] = CBmenu[n]->Checked();
    // Only the one-way form reaches the file; when it cannot be made nothing
    // is written, and the file keeps its old line.
    if (!search::PasswordFieldToSave(Epass->Text(), m_storedPassword, save.passwordField))
        return -2;
    const int result = search::SaveMenuDesign(save);
    // The new password takes effect in the form only once the file holds it. After a failure the
    // typed text stays in Epass, so the save can be repeated. After a success the box returns to
    // the placeholder, or to empty when no password is stored.
    if (result == 0) {
        m_storedPassword = save.passwordField;
        if (Epass->Text() != search::kPasswordPlaceholder) {
            UnicodeString typed = Epass->Text();
            sx::WipeText(typed);
            Epass->SetText(m_storedPassword.empty() ? u"" : search::kPasswordPlaceholder);
        }
    }
    return result;
}

// Applies first, so the window takes the new look even when the save fails. The panel closes in
// both cases, and the message carries the error number.
void TMainForm::BsaveenvClick(vcl::TObject*)
{
    ApplyMenuScreenSettings();
    const int result = SaveMenuScreenSettings();
    if (result == 0) {
        sx::WriteLogLine(0, u"110", u"006", u"端末メニュー環境設定更新", u"成功");
        vcl::ShowMessage(u"設定を保存しました。");
    } else {
        sx::WriteLogLine(6, u"111", u"630", u"端末メニュー環境設定保存失敗", plat::IntToStr(result));
        vcl::ShowMessage(u"保存できませんでした！err=" + plat::IntToStr(result));
    }
    Psettei->SetVisible(false);
}

// Applies without saving: the look lasts for this run, and the next start reads the file again.
void TMainForm::CsetenvClick(vcl::TObject*)
{
    ApplyMenuScreenSettings();
    Psettei->SetVisible(false);
}

// Only hides the panel. The edits stay in its controls and are there when it is opened again.
void TMainForm::LcancelClick(vcl::TObject*)
{
    Psettei->SetVisible(false);
}
