// The launcher's menu bar, its version panel and support link: the starts of
// the suite's other programs, the downloads and the desktop icon.
#include "MainForm.h"

#include "common/forms/PageBuild.h"
#include "launcher/NewerBuild.h"
#include "launcher/OutsideStarts.h"
#include "platform/Process.h"

namespace {

namespace sl = sx::launcher;
using sx::forms::MakeLabel;
using sx::forms::MakeMenuItem;

} // namespace

// Parents are made before their children, since each MakeMenuItem call takes the bar or an item
// already made. Apart from the two items left to the panels, each entry that opens no submenu gets
// its handler below.
void TMainForm::BuildMenuBar()
{
    // The form is the owner and frees the bar with itself. UpdateMenuBar takes a null MainMenu1 to
    // mean that the bar is not built yet.
    MainMenu1 = new vcl::TMainMenu(this, u"MainMenu1");
    // AttachPanelMenus finds this item and the two below it by caption, not by name. A caption
    // changed here alone would make it add a second item beside this one.
    Nmenu = MakeMenuItem(MainMenu1, u"Nmenu", u"メニュー");
    // The terminal settings panel and the presets hang their handlers on these.
    Ntanmatu = MakeMenuItem(Nmenu, u"Ntanmatu", u"スタートメニューの端末設定");
    Npreset = MakeMenuItem(Nmenu, u"Npreset", u"メニュー割付のプリセット選択");
    Noption = MakeMenuItem(Nmenu, u"Noption", u"オプション");
    N13 = MakeMenuItem(Noption, u"N13", u"*メッセージ");
    N14 = MakeMenuItem(Noption, u"N14", u"*図書館ダイアリー");
    N25 = MakeMenuItem(Nmenu, u"N25", u"*お知らせを表示");
    N8 = MakeMenuItem(Nmenu, u"N8", u"このメニューを終了する");
    N2 = MakeMenuItem(MainMenu1, u"N2", u"*カテゴリーメニュー");
    N3 = MakeMenuItem(MainMenu1, u"N3", u"*目的からメニューを開く");
    N4 = MakeMenuItem(MainMenu1, u"N4", u"*ヘルプセンター");
    Nhelp = MakeMenuItem(MainMenu1, u"Nhelp", u"ヘルプ");
    Win1 = MakeMenuItem(Nhelp, u"Win1", u"このメニューのマニュアルを参照");
    N9 = MakeMenuItem(Nhelp, u"N9", u"このメニューの最新版をダウンロードする");
    N10 = MakeMenuItem(Nhelp, u"N10", u"バージョン情報");
    WinV412 = MakeMenuItem(Nhelp, u"WinV412", u"ShelvixV4.1一括修正ファイルをダウンロード");
    WinV412->SetHint(u"Shelvixを最新版にアップデートする一括修正ファイルをダウンロードします。");
    N21 = MakeMenuItem(Nhelp, u"N21", u"デスクトップにShelvix起動アイコンを作成する");
    N6 = MakeMenuItem(Nhelp, u"N6", u"Shelvixを強制終了する");

    N13->OnClick = [this](vcl::TObject* s) { N13Click(s); };
    N14->OnClick = [this](vcl::TObject* s) { N14Click(s); };
    N25->OnClick = [this](vcl::TObject* s) { N25Click(s); };
    N8->OnClick = [this](vcl::TObject* s) { N8Click(s); };
    N2->OnClick = [this](vcl::TObject* s) { N2Click(s); };
    N3->OnClick = [this](vcl::TObject* s) { N3Click(s); };
    N4->OnClick = [this](vcl::TObject* s) { N4Click(s); };
    Win1->OnClick = [this](vcl::TObject* s) { Win1Click(s); };
    N9->OnClick = [this](vcl::TObject* s) { N9Click(s); };
    N10->OnClick = [this](vcl::TObject* s) { N10Click(s); };
    WinV412->OnClick = [this](vcl::TObject* s) { WinV412Click(s); };
    N21->OnClick = [this](vcl::TObject* s) { N21Click(s); };
    N6->OnClick = [this](vcl::TObject* s) { N6Click(s); };
}

// Needs Lkanrikidou, Pversion and Losversion2 to exist already: they are only wired, filled or
// moved here.
void TMainForm::BuildVersionPanel()
{
    Lkanrikidou->OnDblClick = [this](vcl::TObject* s) { LkanrikidouDblClick(s); };
    Lsupport = MakeLabel(this, u"Lsupport", u"ShelvixサポートWEB", 640, 636);
    Lsupport->SetHint(u"ShelvixサポートWEBサイトに接続します。");
    Lsupport->SetShowHint(true);
    Lsupport->OnClick = [this](vcl::TObject* s) { LsupportClick(s); };

    MakeLabel(Pversion, u"Lversion", sl::kVersionTitle, 16, 8);
    // Rows start at 28 and step by 18, so the third line stands at 28 + 2 * 18 = 64. After the
    // loop top is the first free row, which the OS version takes.
    int top = 28;
    int index = 1;
    for (const sl::VersionLine& line : sl::kVersionLines) {
        // One number names both labels of a row, as Lverkoumoku1 and Lverdata1.
        const UnicodeString n = plat::IntToStr(index++);
        MakeLabel(Pversion, u"Lverkoumoku" + n, line.caption, 16, top);
        MakeLabel(Pversion, u"Lverdata" + n, line.value, 140, top);
        top += 18;
    }
    MakeLabel(Pversion, u"Losversion", sl::kOsVersionCaption, 16, top);
    Losversion2->SetBounds(140, top, Losversion2->Width(), Losversion2->Height());
    Pversion->OnClick = [this](vcl::TObject* s) { PversionClick(s); };
}

// Has to run again whenever the button area is enabled or disabled or the login panel comes or
// goes, since it only copies their state at the moment of the call.
void TMainForm::UpdateMenuBar()
{
    // A call during the build does nothing. PflameIner is read without a test, so it must exist
    // once these three do.
    if (MainMenu1 == nullptr || Pninsyou == nullptr || Lkanrikidou == nullptr)
        return;
    // Open once the activation found no login due, closed while the panel asks.
    const bool open = PflameIner->Enabled() && !Pninsyou->Visible();
    // N13 and N14 need no entry of their own because they hang under Noption. Closing the menu and
    // the other help items stay usable while the login panel asks.
    for (vcl::TMenuItem* item : {Ntanmatu, Npreset, Noption, N25, N2, N3, N4, N21})
        item->SetEnabled(open);
    Lkanrikidou->SetEnabled(open);
}

// The check runs before the offer, and only the offer's answer reaches the caller.
bool TMainForm::NewerBuildAtStart()
{
    sl::CheckNewerMenuBuild(m_menus, m_state);
    return sl::OfferNewerMenuBuild();
}

// This handler and the others that call StartOutsideProgram differ only in the program they name.
// This one does not test for a login itself: it relies on UpdateMenuBar having disabled the item.
void TMainForm::N13Click(vcl::TObject*)
{
    sl::StartOutsideProgram(sl::OutsideProgram::Message, m_state, StartHooks());
}

void TMainForm::N14Click(vcl::TObject*)
{
    sl::StartOutsideProgram(sl::OutsideProgram::Diary, m_state, StartHooks());
}

void TMainForm::N2Click(vcl::TObject*)
{
    sl::StartOutsideProgram(sl::OutsideProgram::Category, m_state, StartHooks());
}

void TMainForm::N3Click(vcl::TObject*)
{
    sl::StartOutsideProgram(sl::OutsideProgram::MenuIndex, m_state, StartHooks());
}

void TMainForm::N4Click(vcl::TObject*)
{
    sl::StartOutsideProgram(sl::OutsideProgram::HelpCenter, m_state, StartHooks());
}

void TMainForm::N25Click(vcl::TObject*)
{
    sl::StartOutsideProgram(sl::OutsideProgram::Notice, m_state, StartHooks());
}

void TMainForm::LkanrikidouDblClick(vcl::TObject*)
{
    // Tested here as well, so a double-click that arrives while the login is still due starts
    // nothing.
    if (Lkanrikidou->Enabled())
        sl::StartOutsideProgram(sl::OutsideProgram::CategoryAdministrator, m_state, StartHooks());
}

// Close still asks the form's close query, which can refuse, unlike Terminate in N6Click.
void TMainForm::N8Click(vcl::TObject*)
{
    Close();
}

void TMainForm::Win1Click(vcl::TObject*)
{
    sl::OpenLauncherManual(m_state);
}

void TMainForm::N9Click(vcl::TObject*)
{
    // When the download reports false the launcher stays open.
    if (sl::DownloadNewestLauncher())
        Close();
}

void TMainForm::N10Click(vcl::TObject*)
{
    // A second click on the menu item hides the panel again, as a click on the panel does. It is
    // raised only when it has just been shown, so that no other control covers it.
    Pversion->SetVisible(!Pversion->Visible());
    if (Pversion->Visible())
        Pversion->BringToFront();
}

void TMainForm::PversionClick(vcl::TObject*)
{
    Pversion->SetVisible(false);
}

void TMainForm::WinV412Click(vcl::TObject*)
{
    sl::DownloadBatchFix();
    vcl::Application->Terminate();
}

void TMainForm::N21Click(vcl::TObject*)
{
    sl::MakeLauncherShortcut(m_state);
}

void TMainForm::N6Click(vcl::TObject*)
{
    // At once: the register line stays and no end line is written.
    vcl::Application->Terminate();
}

void TMainForm::LsupportClick(vcl::TObject*)
{
    plat::OpenUrl(sl::SupportAddress());
}
