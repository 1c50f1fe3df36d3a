/*
 * Builds the cataloguing window entirely in code and carries it from start-up to close. The
 * constructor makes the controls, binds their handlers and lets InstallKztouUnits fill the hooks;
 * FormCreate then runs StartUp, FormActivate prepares the entry screen or hands over to a settings
 * menu, and FormCloseQuery settles unsaved data, the book lock and the menu register. Record work
 * goes through m_fields: FieldsFromControls copies the screen in, a store function changes the
 * fields, and ControlsFromFields shows the result. Terminal settings live in the combos and boxes,
 * in m_settings.table and in the hidden grid, and reach the file only through the save button.
 * m_silentCheck marks changes of a check box that the program makes itself, so that the click
 * handlers ignore them.
 */
#include "MainForm.h"
#include "LookupUnits.h"

#include "catalogue/BibRecordText.h"
#include "catalogue/BookNumberLock.h"
#include "catalogue/HoldingsRecordText.h"
#include "catalogue/HoldingsStatus.h"
#include "catalogue/KeywordDictionaries.h"
#include "catalogue/NewArrivals.h"
#include "catalogue/RecordFiles.h"
#include "catalogue/Registration.h"
#include "cataloguing/FieldEntry.h"
#include "common/BuildCheck.h"
#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/ProgramStart.h"
#include "common/RunningMenuRegister.h"
#include "common/SchoolSettings.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "common/forms/MainFormMenus.h"
#include "common/forms/PageBuild.h"
#include "common/forms/UiBridge.h"
#include "common/forms/WebMark.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "settings/TerminalFilesStore.h"
#include "vcl/Vcl.h"

// Set first thing in the constructor and cleared by the destructor, so it is null before the
// window exists and after it is gone.
TMainForm* MainForm = nullptr;

namespace cat = sx::cataloguing;
using sx::forms::MakeBox;
using sx::forms::MakeButton;
using sx::forms::MakeLabel;
using sx::forms::MakeLink;
using sx::forms::MakeList;

namespace {

constexpr const char16_t* kGestureHint =
    u"Windows Touch&Gesture のスペースです。Gesture= → ←　動作＝タブページの切り替え";

// Creates a control of class T under the given parent and places it. The pointer comes back bare
// and no caller in here deletes it: the window's destructor clears its controls through
// DestroyComponents.
template <class T>
T* Make(vcl::TWinControl* parent, const char16_t* name, int left, int top, int width, int height)
{
    auto* control = new T(parent, name);
    control->SetBounds(left, top, width, height);
    return control;
}

vcl::TTabSheet* MakeSheet(vcl::TPageControl* pages, const char16_t* name, UnicodeStringView caption)
{
    auto* sheet = new vcl::TTabSheet(pages, name);
    sheet->SetCaption(caption);
    return sheet;
}

// A floating panel starts hidden and is shown on demand by its own command or by a look-up. The
// raised bevel sets it off from the pages it covers.
vcl::TPanel* MakeFloating(vcl::TWinControl* parent, const char16_t* name, int left, int top, int width, int height)
{
    auto* panel = sx::forms::MakePanel(parent, name, left, top, width, height);
    panel->SetBevelOuter(vcl::bvRaised);
    panel->SetVisible(false);
    return panel;
}

// Makes a label named "L" plus the edit's name, and the edit to its right. With a null or empty
// caption no label is made, but the edit still starts at left + labelWidth, so unlabelled edits
// are made with a labelWidth of 0. EbookN at left 8 gets its edit at 104; EpubYomi at left 352
// with width 0 stays at 352.
vcl::TEdit* MakeEdit(vcl::TWinControl* parent, const char16_t* name, const char16_t* caption, int left, int top,
                     int width, vcl::TImeMode ime, int labelWidth = 96)
{
    if (caption && *caption)
        MakeLabel(parent, (UnicodeString(u"L") + name).c_str(), caption, left, top + 3, labelWidth, 20);
    auto* edit = sx::forms::MakeEdit(parent, name, left + labelWidth, top, width);
    edit->SetImeMode(ime);
    return edit;
}

vcl::TMemo* MakeMemo(vcl::TWinControl* parent, const char16_t* name, int left, int top, int width, int height)
{
    auto* memo = Make<vcl::TMemo>(parent, name, left, top, width, height);
    memo->SetScrollBars(vcl::ssVertical);
    return memo;
}

// A combo's text as the store keeps it, and back.
void ComboToText(const vcl::TComboBox* combo, UnicodeString& text, std::vector<UnicodeString>& items)
{
    text = combo->Text();
    // The stored list is replaced, not added to; otherwise each pass through FieldsFromControls
    // would lengthen it.
    items.clear();
    for (int i = 0; i < combo->Items().Count(); ++i)
        items.push_back(combo->Items()[i]);
}

// Brings the list back first and the text second, so that whatever a rebuild of the list does to
// the text is overwritten by the stored one. A list or text that already matches is left
// untouched.
void TextToCombo(vcl::TComboBox* combo, const UnicodeString& text, const std::vector<UnicodeString>& items)
{
    // The counts are compared first: with unequal counts the loop never starts, so items is not
    // read past its end.
    bool same = static_cast<int>(items.size()) == combo->Items().Count();
    for (int i = 0; same && i < combo->Items().Count(); ++i)
        same = combo->Items()[i] == items[static_cast<std::size_t>(i)];
    if (!same) {
        combo->Items().Clear();
        for (const UnicodeString& item : items)
            combo->Items().Add(item);
    }
    if (combo->Text() != text)
        combo->SetText(text);
}

// Writes only a text that differs. Setting a text runs the edit's OnChange, so an unchanged field
// stays quiet when the whole record is written back.
void SetEditText(vcl::TEdit* edit, const UnicodeString& text)
{
    if (edit->Text() != text)
        edit->SetText(text);
}

void SetMemoText(vcl::TMemo* memo, const UnicodeString& text)
{
    if (memo->Text() != text)
        memo->SetText(text);
}

} // namespace

// ---- construction -----------------------------------------------------------

TMainForm::TMainForm(vcl::TComponent* owner) : vcl::TForm(owner, u"MainForm")
{
    // The pointer is set before anything is built, so code reached from the build steps can
    // already use it.
    MainForm = this;
    SetCaption(kKztouCaption);
    SetPosition(vcl::poScreenCenter);
    SetClientSize(1024, 700);
    // Keys go straight to the focused control; the field handlers bound below see them there, not
    // the form.
    SetKeyPreview(false);
    // The order of the build steps matters. BuildCollectionPages puts its pages on Psyosi, which
    // BuildBasePages makes, and BindFieldHandlers looks its edits up by name, so it has to follow
    // the steps that create them.
    BuildMenus();
    BuildFrame();
    BuildNumberPanel();
    BuildLookupBlock();
    BuildBasePages();
    BuildCollectionPages();
    BuildFloatingPanels();
    BuildTerminalPanel();
    BuildIndexPanel();
    BuildHidden();
    BindFieldHandlers();
    // The look-up, code-list, price, default-set and reading units fill the seams.
    InstallKztouUnits(*this);

    sx::forms::BindFormEvents(this);
}

TMainForm::~TMainForm()
{
    if (!m_startFailed && Lhaitawait)
        sx::BindLockWaitMark(nullptr);
    // Destroyed here, while the form's members still exist: the handlers capture this and the
    // edits and combos are paired with m_fields.
    DestroyComponents();
    // The pointer is cleared only if it still names this window; one set by a later window stays.
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::BuildMenus()
{
    MainMenu1 = new vcl::TMainMenu(this, u"MainMenu1");
    SetMenu(MainMenu1);
    // Makes one menu entry and moves the handler into it. An empty handler, as the separators
    // pass, leaves the entry without an action; the caption "-" is what the VCL draws as a
    // separator line.
    auto item = [](vcl::TMenuItem* parent, const char16_t* name, const char16_t* caption,
                   std::function<void(vcl::TObject*)> click) {
        auto* it = new vcl::TMenuItem(parent, name);
        it->SetCaption(caption);
        it->OnClick = std::move(click);
        return it;
    };
    N1 = new vcl::TMenuItem(MainMenu1, u"N1");
    N1->SetCaption(u"ファイル");
    N3 = item(N1, u"N3", u"登録して画面初期化", [this](vcl::TObject* s) { N3Click(s); });
    N4 = item(N1, u"N4", u"登録して画面を残す", [this](vcl::TObject* s) { N4Click(s); });
    N10 = item(N1, u"N10", u"登録してこのメニューを終了", [this](vcl::TObject* s) { N10Click(s); });
    item(N1, u"N14", u"-", {});
    N5 = item(N1, u"N5", u"登録中止", [this](vcl::TObject* s) { N5Click(s); });
    N30 = item(N1, u"N30", u"他の書誌を参照", [this](vcl::TObject* s) { N30Click(s); });
    item(N1, u"N15", u"-", {});
    N2 = item(N1, u"N2", u"このメニューを終了する", [this](vcl::TObject* s) { N2Click(s); });
    // These five act on an open record, so they start disabled. ControlsFromFields and
    // FieldsFromControls take N3's state as the sign for the whole group, so the five have to be
    // switched together.
    for (vcl::TMenuItem* m : {N3, N4, N10, N5, N30})
        m->SetEnabled(false);

    N6 = new vcl::TMenuItem(MainMenu1, u"N6");
    N6->SetCaption(u"設定");
    N31 = item(N6, u"N31", u"書誌登録の端末設定", [this](vcl::TObject* s) { N31Click(s); });
    N8 = item(N6, u"N8", u"インデックス設定", [this](vcl::TObject* s) { N8Click(s); });
    N22 = item(N6, u"N22", u"・インデックス再構築", [this](vcl::TObject* s) { N22Click(s); });

    N11 = new vcl::TMenuItem(MainMenu1, u"N11");
    N11->SetCaption(u"ウィンドウ");
    N12 = item(N11, u"N12", u"オリジナルに戻す", [this](vcl::TObject* s) { N12Click(s); });
    N13 = item(N11, u"N13", u"終了状態を記憶", [this](vcl::TObject* s) { N13Click(s); });

    N9 = new vcl::TMenuItem(MainMenu1, u"N9");
    N9->SetCaption(u"ヘルプ");
    Web1 = item(N9, u"Web1", u"このメニューのマニュアルを参照", [this](vcl::TObject* s) { Web1Click(s); });
    N29 = item(N9, u"N29", u"このメニューの最新版をダウンロード", [this](vcl::TObject* s) { N29Click(s); });
    N7 = item(N9, u"N7", u"バージョン情報", [this](vcl::TObject* s) { N7Click(s); });
}

void TMainForm::BuildFrame()
{
    SBhelp = new vcl::TStatusBar(this, u"SBhelp");
    SBhelp->SetAlign(vcl::alBottom);
    // ControlsFromFields writes its message into the second panel, index 1, and checks that it
    // exists first.
    SBhelp->Panels().Add()->SetWidth(400);
    SBhelp->Panels().Add()->SetWidth(200);

    Lschname = MakeLabel(this, u"Lschname", u"", 640, 40, 200, 20);
    MakeLabel(this, u"Llastznc", u"最終登録番号：", 640, 10, 100, 20);
    Llastzn = MakeLabel(this, u"Llastzn", u"0", 740, 10, 70, 20);
    MakeLabel(this, u"Ltotalznc", u"登録数：", 820, 10, 60, 20);
    Ltotalzn = MakeLabel(this, u"Ltotalzn", u"0", 880, 10, 70, 20);
    Lhaita = MakeLabel(this, u"Lhaita", u"", 850, 40, 80, 20);
    Lidhttp = MakeLabel(this, u"Lidhttp", u"◆", 1000, 40, 20, 20);
    // The setting is read through a function each time it is asked for, because the system
    // settings are not loaded until StartUp, long after this label is made.
    sx::forms::BindWebMark(*Lidhttp, *SBhelp, [] { return sx::SystemEnv().webCommunicationOff; }, 0);
    // Hidden until needed: StartUp passes this label to BindLockWaitMark, which drives it from
    // then on.
    Lhaitawait = MakeLabel(this, u"Lhaitawait", u"●", 940, 40, 20, 20);
    Lhaitawait->Font().SetColor(vcl::clRed);
    Lhaitawait->SetVisible(false);
    Lkaritouroku = MakeLabel(this, u"Lkaritouroku", u"仮登録", 560, 40, 60, 20);
    Lkaritouroku->Font().SetColor(vcl::clRed);
    Lkaritouroku->SetVisible(false);
    Lkaritouroku->SetShowHint(true);
}

void TMainForm::BuildNumberPanel()
{
    Pznum = Make<vcl::TPanel>(this, u"Pznum", 8, 4, 420, 60);
    Pznum->SetCaption(u"");
    Pznum->SetHint(u"資料バーコードをスキャンして下さい。");
    Pznum->SetShowHint(true);
    MakeLabel(Pznum, u"Lznumc", u"登録番号：", 8, 20, 80, 20);
    Eznum = Make<vcl::TEdit>(Pznum, u"Eznum", 88, 16, 120, 26);
    Eznum->SetImeMode(vcl::imClose);
    // A negative font height gives the size of the characters themselves in pixels; a positive one
    // would include the leading above them.
    Eznum->Font().SetHeight(-16);
    Eznum->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EznumKeyPress(s, k); };
    Eznum->OnEnter = [this](vcl::TObject* s) { EznumEnter(s); };
    Bznumenter = MakeButton(Pznum, u"Bznumenter", u"エンター", 214, 16, 70, 26);
    Bznumenter->OnClick = [this](vcl::TObject* s) { BznumenterClick(s); };
    Bzup = MakeButton(Pznum, u"Bzup", u"▲", 292, 16, 36, 26);
    Bzup->SetHint(u"現在の番号より前方の空き番号をサーチします。");
    Bzup->SetShowHint(true);
    Bzup->OnClick = [this](vcl::TObject* s) { BzupClick(s); };
    Bzdown = MakeButton(Pznum, u"Bzdown", u"▼", 332, 16, 36, 26);
    Bzdown->SetHint(u"現在の番号より後前方の空き番号をサーチします。");
    Bzdown->SetShowHint(true);
    Bzdown->OnClick = [this](vcl::TObject* s) { BzdownClick(s); };
}

void TMainForm::BuildLookupBlock()
{
    // The whole block is shown or hidden by terminal setting 2: ApplyTerminalValue shows it only
    // for the value 1.
    Popac = Make<vcl::TPanel>(this, u"Popac", 8, 66, 620, 34);
    Popac->SetCaption(u"");
    MakeLabel(Popac, u"Ljanc", u"ISBN：", 8, 8, 50, 20);
    Ejan = Make<vcl::TEdit>(Popac, u"Ejan", 60, 4, 150, 26);
    Ejan->SetImeMode(vcl::imClose);
    Ejan->SetHint(u"NDLからデータを検索する場合は、ここにISBNコード（JANコード）を入力して下さい。");
    Ejan->SetShowHint(true);
    // The ISBN edit and its two buttons start disabled; there is no record to fill until a
    // registration number has been accepted.
    Ejan->SetEnabled(false);
    Ejan->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EjanKeyPress(s, k); };
    Ejan->OnClick = [this](vcl::TObject* s) { EjanClick(s); };
    Ejan->OnExit = [this](vcl::TObject* s) { EjanExit(s); };
    Bjanenter = MakeButton(Popac, u"Bjanenter", u"エンター", 214, 4, 70, 26);
    Bjanenter->SetEnabled(false);
    Bjanenter->OnClick = [this](vcl::TObject* s) { BjanenterClick(s); };
    Bopaccan = MakeButton(Popac, u"Bopaccan", u"中止", 288, 4, 56, 26);
    Bopaccan->SetHint(u"OPAC検索を中止し、基本書誌をキーボードで入力します。");
    Bopaccan->SetShowHint(true);
    Bopaccan->SetEnabled(false);
    Bopaccan->OnClick = [this](vcl::TObject* s) { BopaccanClick(s); };
    Lndltype = MakeLabel(Popac, u"Lndltype", u"", 360, 8, 250, 20);
}

void TMainForm::BuildBasePages()
{
    // Carries both page controls and the register and cancel buttons. It starts disabled, which
    // blocks input to everything on it at one stroke.
    Psyosi = Make<vcl::TPanel>(this, u"Psyosi", 8, 104, 1008, 560);
    Psyosi->SetCaption(u"");
    Psyosi->SetBevelOuter(vcl::bvNone);
    Psyosi->SetEnabled(false);

    PCbase = Make<vcl::TPageControl>(Psyosi, u"PCbase", 0, 0, 560, 556);
    TSbasekihon = MakeSheet(PCbase, u"TSbasekihon", u"基本書誌");
    TSbasekihon2 = MakeSheet(PCbase, u"TSbasekihon2", u"詳細基本書誌");
    TSbasenaiyou = MakeSheet(PCbase, u"TSbasenaiyou", u"内容・収録・注記情報");
    TSbasesyosi = MakeSheet(PCbase, u"TSbasesyosi", u"登録書誌データ");

    const auto hira = vcl::imHira;
    const auto kata = vcl::imKata;
    const auto off = vcl::imClose;
    vcl::TTabSheet* p = TSbasekihon;
    int y = 10;
    const int step = 30;
    EbookN = MakeEdit(p, u"EbookN", u"書名：", 8, y, 420, hira);
    // y += step moves to the next row within the call itself; a control that shares the row passes
    // plain y after it. EbookN stands at 10, EbookY at 40, and Ebunrui takes the same y as EpubY
    // to its left.
    EbookY = MakeEdit(p, u"EbookY", u"書名ヨミ：", 8, y += step, 420, kata);
    EsrN = MakeEdit(p, u"EsrN", u"シリーズ：", 8, y += step, 420, hira);
    EsrY = MakeEdit(p, u"EsrY", u"シリーズヨミ：", 8, y += step, 420, kata);
    EwriterN = MakeEdit(p, u"EwriterN", u"著者：", 8, y += step, 420, hira);
    EwriterY = MakeEdit(p, u"EwriterY", u"著者ヨミ：", 8, y += step, 420, kata);
    EwriterY->SetHint(u"ここに著者ヨミが入力されると、自動的に先頭の２文字が、図書記号として設定されます。");
    EwriterY->SetShowHint(true);
    EpubN = MakeEdit(p, u"EpubN", u"出版者：", 8, y += step, 240, hira);
    // No caption and a label width of 0: it stands right after EpubN, whose edit runs from 104 to
    // 344.
    EpubYomi = MakeEdit(p, u"EpubYomi", u"", 352, y, 172, kata, 0);
    EpubY = MakeEdit(p, u"EpubY", u"出版年：", 8, y += step, 120, off);
    EpubY->SetHint(u"半角数値入力です。西暦年４桁、または西暦年４桁と月（  2013.12  など)で入力して下さい。");
    Ebunrui = MakeEdit(p, u"Ebunrui", u"分類番号：", 270, y, 120, off);
    Ekanzi = MakeEdit(p, u"Ekanzi", u"巻次：", 8, y += step, 120, hira);
    Epage = MakeEdit(p, u"Epage", u"ページ数：", 8, y += step, 120, off);
    Epage->SetHint(u"半角数値入力です。付録ページなどがある場合は、本編ページ・付録ページを、 216+25  "
                   u"のように「＋（プラス）」をはさんで入力して下さい。");
    Esize = MakeEdit(p, u"Esize", u"サイズ：", 270, y, 120, off);
    Esize->SetHint(
        u"半角数値入力です。変形本の場合は、縦・横を、 25*30  のように「*（アスタリスク）」をはさんで入力して下さい。");
    Eteika = MakeEdit(p, u"Eteika", u"定価：", 8, y += step, 120, off);
    Eisbn = MakeEdit(p, u"Eisbn", u"ＩＳＢＮ：", 270, y, 124, off);
    // Keeps Bndlagain in step with the ISBN, whether it is typed or written by ControlsFromFields.
    Eisbn->OnChange = [this](vcl::TObject* s) { EisbnChange(s); };
    // Beside the ISBN it searches by; hidden while there is none.
    Bndlagain = MakeButton(p, u"Bndlagain", u"再検索", 492, y - 1, 60, 26);
    Bndlagain->SetHint(u"再検索は、常に可能な限り詳細なデータを取得します。");
    Bndlagain->SetShowHint(true);
    Bndlagain->SetVisible(false);
    Bndlagain->OnClick = [this](vcl::TObject* s) { BndlagainClick(s); };
    for (vcl::TEdit* e : {EpubY, Epage, Esize})
        e->SetShowHint(true);
    // Never shown by this build step, yet not idle: EditFields pairs it and EsyosiID with record
    // fields, so their texts travel to the store and back with the visible ones.
    Ezenkoku = MakeEdit(p, u"Ezenkoku", u"", 8, y += step, 100, off, 0);
    Ezenkoku->SetVisible(false);
    EsyosiID = MakeEdit(p, u"EsyosiID", u"", 120, y, 100, off, 0);
    EsyosiID->SetVisible(false);
    Bkihonclear = MakeButton(p, u"Bkihonclear", u"表示初期化", 420, 470, 110, 26);
    // ClearEntryScreen works on m_fields, not on the controls. The screen is copied in first
    // because ControlsFromFields writes all the paired fields back: without that copy, the parts
    // that are not cleared would return to older values. The argument 1 goes with the base pages;
    // the button on the collection page passes 0.
    Bkihonclear->OnClick = [this](vcl::TObject*) {
        FieldsFromControls();
        sx::ClearEntryScreen(1, m_fields);
        ControlsFromFields();
        MoveFocus(EbookN);
    };

    p = TSbasekihon2;
    y = 10;
    Ebook2N = MakeEdit(p, u"Ebook2N", u"書名２：", 8, y, 420, hira);
    Ebook2Y = MakeEdit(p, u"Ebook2Y", u"書名２ヨミ：", 8, y += step, 420, kata);
    Ewriter2N = MakeEdit(p, u"Ewriter2N", u"著者２：", 8, y += step, 420, hira);
    // Ewriter2Y, Ewriter3N and Ewriter3Y lie hidden on the row of Ewriter2N. They hold values for
    // the record through EditFields and take no room of their own, so y is not advanced.
    Ewriter2Y = MakeEdit(p, u"Ewriter2Y", u"", 8, y, 100, kata, 0);
    Ewriter2Y->SetVisible(false);
    Ewriter3N = MakeEdit(p, u"Ewriter3N", u"", 8, y, 100, hira, 0);
    Ewriter3N->SetVisible(false);
    Ewriter3Y = MakeEdit(p, u"Ewriter3Y", u"", 8, y, 100, kata, 0);
    Ewriter3Y->SetVisible(false);
    Ewriter4N = MakeEdit(p, u"Ewriter4N", u"著者４：", 8, y += step, 200, vcl::imDontCare);
    Ewriter4Y = MakeEdit(p, u"Ewriter4Y", u"", 312, y, 212, vcl::imDontCare, 0);
    Egensyo = MakeEdit(p, u"Egensyo", u"原書名：", 8, y += step, 420, hira);
    EkenmeiN = MakeEdit(p, u"EkenmeiN", u"件名：", 8, y += step, 420, hira);
    EkenmeiY = MakeEdit(p, u"EkenmeiY", u"件名ヨミ：", 8, y += step, 420, kata);
    Ekanren = MakeEdit(p, u"Ekanren", u"関連：", 8, y += step, 420, hira);
    Etokki = MakeEdit(p, u"Etokki", u"特記：", 8, y += step, 420, hira);
    Ehanb = MakeEdit(p, u"Ehanb", u"版別：", 8, y += step, 200, hira);

    p = TSbasenaiyou;
    MakeLabel(p, u"Lmnaiyou", u"内容：", 8, 8, 80, 20);
    Mnaiyou = MakeMemo(p, u"Mnaiyou", 8, 28, 536, 90);
    MakeLabel(p, u"Lmsyuuroku", u"収録：", 8, 122, 80, 20);
    Msyuuroku = MakeMemo(p, u"Msyuuroku", 8, 142, 536, 90);
    MakeLabel(p, u"Lmtyuuki", u"注記：", 8, 236, 80, 20);
    Mtyuuki = MakeMemo(p, u"Mtyuuki", 8, 256, 536, 80);
    MakeLabel(p, u"Lmmokuzi", u"目次：", 8, 340, 80, 20);
    Mmokuzi = MakeMemo(p, u"Mmokuzi", 8, 360, 536, 80);
    MakeLabel(p, u"Lmsankou", u"参考：", 8, 444, 80, 20);
    Msankou = MakeMemo(p, u"Msankou", 8, 464, 536, 60);
    for (vcl::TMemo* m : {Mnaiyou, Msyuuroku, Mtyuuki, Mmokuzi, Msankou})
        m->SetImeMode(hira);

    p = TSbasesyosi;
    Mbsyosi = MakeMemo(p, u"Mbsyosi", 8, 8, 536, 440);
    // Read-only because the text is built from the other fields: the button below rebuilds it from
    // the screen through BuildFullRecordText, and something typed here would be overwritten.
    Mbsyosi->SetReadOnly(true);
    Lkihonsize = MakeLabel(p, u"Lkihonsize", u"0", 8, 456, 80, 20);
    Lkihonsize2 = MakeLabel(p, u"Lkihonsize2", u"0", 100, 456, 80, 20);
    Bkihonset = MakeButton(p, u"Bkihonset", u"再確認", 420, 470, 110, 26);
    Bkihonset->OnClick = [this](vcl::TObject*) {
        FieldsFromControls();
        sx::BuildFullRecordText(m_fields);
        ControlsFromFields();
    };
}

void TMainForm::BuildCollectionPages()
{
    PCkobetu = Make<vcl::TPageControl>(Psyosi, u"PCkobetu", 570, 0, 438, 496);
    TSkobetukihon = MakeSheet(PCkobetu, u"TSkobetukihon", u"個別館書誌");
    TSkobetusyousai = MakeSheet(PCkobetu, u"TSkobetusyousai", u"詳細個別館書誌");
    TSkobetusyosi = MakeSheet(PCkobetu, u"TSkobetusyosi", u"個別館登録書誌データ");

    const auto off = vcl::imClose;
    vcl::TTabSheet* p = TSkobetukihon;
    int y = 8;
    const int step = 29;
    // Lays out one row of label, combo and optional settings button, stores the pointers through
    // the references and moves y down by one step of 29. With a null bname no button is made and
    // the button reference is left as it was, which is why CBkinka can pass the placeholder none.
    auto pick = [&](vcl::TComboBox*& combo, vcl::TButton*& button, const char16_t* name, const char16_t* bname,
                    const char16_t* caption) {
        MakeLabel(p, (UnicodeString(u"L") + name).c_str(), caption, 8, y + 3, 90, 20);
        combo = MakeList(p, name, {}, 98, y, 240, vcl::csDropDown);
        // The default for these rows; CBtana and CBkyouka switch to Hiragana input right after
        // their own rows.
        combo->SetImeMode(off);
        if (bname) {
            button = MakeButton(p, bname, u"設定", 344, y, 50, 24);
        }
        y += step;
    };
    vcl::TButton* none = nullptr;
    pick(CBmise, Bmise, u"CBmise", u"Bmise", u"購入書店：");
    MakeLabel(p, u"Lkpricec", u"購入価格：", 8, y + 3, 90, 20);
    Ekprice = sx::forms::MakeEdit(p, u"Ekprice", 98, y, 90);
    MakeLabel(p, u"Lzpricec", u"税込価格：", 196, y + 3, 66, 20);
    Ezprice = sx::forms::MakeEdit(p, u"Ezprice", 262, y, 90);
    y += step;
    MakeLabel(p, u"Lwaric", u"割引率：", 8, y + 3, 90, 20);
    Ewari = sx::forms::MakeEdit(p, u"Ewari", 98, y, 50);
    UDwari = Make<vcl::TUpDown>(p, u"UDwari", 148, y, 17, 24);
    UDwari->SetMax(100);
    // The associated up-down steps the number in the edit, with 100 as the upper end for a
    // percentage.
    UDwari->SetAssociate(Ewari);
    MakeLabel(p, u"Lwsikic", u"割引計算式：", 172, y + 3, 78, 20);
    // Each entry begins with its own index. The store gets both the text and the index of the
    // choice, so an entry inserted in the middle would shift the meaning of the later indexes.
    CBwsiki = MakeList(p, u"CBwsiki", {u"0:税と一括処理", u"1:切り捨て", u"2:四捨五入"}, 250, y, 130, vcl::csDropDown);
    y += step;
    MakeLabel(p, u"Lszeic", u"消費税：", 8, y + 3, 90, 20);
    Eszei = sx::forms::MakeEdit(p, u"Eszei", 98, y, 50);
    UDzei = Make<vcl::TUpDown>(p, u"UDzei", 148, y, 17, 24);
    UDzei->SetMax(100);
    UDzei->SetAssociate(Eszei);
    MakeLabel(p, u"Lzsikic", u"税計算式：", 172, y + 3, 66, 20);
    CBzsiki = MakeList(p, u"CBzsiki", {u"0:切り捨て", u"1:四捨五入"}, 238, y, 96, vcl::csDropDown);
    // Placed one row below the tax line, while y still stands on that line; the double step
    // further down skips the row this note occupies.
    MakeLabel(p, u"Lnaizei", u"内税（消費税0）の場合は、割引計算式で端数処理して下さい。", 8, y + step + 2, 420, 20);
    Bszeisave = MakeButton(p, u"Bszeisave", u"登録", 338, y, 40, 24);
    Bszeisave->SetHint(u"現在の消費税率をシステムに登録します。ロードした個別館情報の消費税率の方が優先されます。");
    Bszeisave->SetShowHint(true);
    Bszeisave->SetTag(-1);
    Bpsaikeisan = MakeButton(p, u"Bpsaikeisan", u"再計算", 380, y, 50, 24);
    for (vcl::TEdit* e : {Ekprice, Ezprice, Ewari, Eszei})
        e->SetImeMode(off);
    // Two rows: one for the tax line just built and one for the note beneath it.
    y += 2 * step;
    pick(CBsyubetu, Bsyubetu, u"CBsyubetu", u"Bsyubetu", u"受入種別：");
    pick(CBhimoku, Bhimoku, u"CBhimoku", u"Bhimoku", u"支出費目：");
    pick(CBsiryou, Bsiryou, u"CBsiryou", u"Bsiryou", u"資料種別：");
    pick(CBbetu, Bbetu, u"CBbetu", u"Bbetu", u"別置名：");
    pick(CBtana, Btana, u"CBtana", u"Btana", u"書棚名：");
    CBtana->SetImeMode(vcl::imHira);
    pick(CBkyouka, Bkyouka, u"CBkyouka", u"Bkyouka", u"所属・教科：");
    CBkyouka->SetImeMode(vcl::imHira);
    pick(CBkinka, none, u"CBkinka", nullptr, u"禁帯/可貸：");
    CBkinka->Items().Add(u"0:可貸");
    CBkinka->Items().Add(u"1:禁帯");
    MakeLabel(p, u"Lukeyc", u"受入年月日：", 8, y + 3, 90, 20);
    Eukey = sx::forms::MakeEdit(p, u"Eukey", 98, y, 110);
    Eukey->SetHint(u"西暦年月日を、次の形式で入力します。 YYYY　/　MM　/　DD");
    Eukey->SetShowHint(true);
    Btoday = MakeButton(p, u"Btoday", u"今日", 214, y, 50, 24);
    Btoday->OnClick = [this](vcl::TObject*) { Eukey->SetText(m_settings.todayText); };
    y += step;
    MakeLabel(p, u"Lbunrui2c", u"分類番号：（個別館）", 8, y + 3, 128, 20);
    Ebunrui2 = sx::forms::MakeEdit(p, u"Ebunrui2", 136, y, 76);
    Ebunrui2->SetHint(
        u"２つ目の分類番号がある場合に入力します。　この書誌に対する分類番号が１つの場合は、基本書誌の分類番号"
        u"だけ入力して下さい。");
    Ebunrui2->SetShowHint(true);
    MakeLabel(p, u"Ltosyoc", u"図書記号：", 220, y + 3, 70, 20);
    Etosyo = sx::forms::MakeEdit(p, u"Etosyo", 290, y, 98);
    Etosyo->SetImeMode(vcl::imKata);
    Etosyo->SetHint(u"著者ヨミから自動敵に２文字取得します。");
    Etosyo->SetShowHint(true);
    for (vcl::TEdit* e : {Eukey, Ebunrui2})
        e->SetImeMode(off);
    y += step;
    CBautokobetuload = MakeBox(p, u"CBautokobetuload", u"自動ﾛｰﾄﾞ", 8, y, 90);
    CBautokobetuload->SetHint(u"このメニューを起動するとき、記憶させてある個別館書誌データを自動敵にロードします。");
    CBautokobetuload->SetShowHint(true);
    CBautokobetuload->OnClick = [this](vcl::TObject* s) { CBautokobetuloadClick(s); };
    Bkobetukan = MakeButton(p, u"Bkobetukan", u"記憶", 100, y, 56, 24);
    Bkobetucall = MakeButton(p, u"Bkobetucall", u"呼出", 160, y, 56, 24);
    // Calls the default-set unit through its hook and does nothing if none is installed. The
    // button and the auto-load box pass 1; the load at start-up passes 0.
    Bkobetucall->OnClick = [this](vcl::TObject*) {
        if (hooks.loadCollectionDefaults)
            hooks.loadCollectionDefaults(1);
    };
    Bkobetuclear = MakeButton(p, u"Bkobetuclear", u"表示初期化", 300, y, 96, 24);
    Bkobetuclear->OnClick = [this](vcl::TObject*) {
        FieldsFromControls();
        sx::ClearEntryScreen(0, m_fields);
        ControlsFromFields();
        MoveFocus(CBmise);
    };
    LBkobetu1 = Make<vcl::TListBox>(p, u"LBkobetu1", 0, 0, 10, 10);
    LBkobetu1->SetVisible(false);

    p = TSkobetusyousai;
    y = 8;
    Etuika = MakeEdit(p, u"Etuika", u"追加データ：", 8, y, 300, vcl::imHira);
    Egenbo = MakeEdit(p, u"Egenbo", u"原簿番号：", 8, y += step, 150, off);
    Ehukuref = MakeEdit(p, u"Ehukuref", u"複本参照：", 8, y += step, 150, off);
    Ehukuhon = MakeEdit(p, u"Ehukuhon", u"複本番号：", 8, y += step, 150, off);
    CBsintyakuN = MakeBox(p, u"CBsintyakuN", u"新着に追加", 8, y += step, 120);
    CBsintyakuN->OnClick = [this](vcl::TObject* s) { CBsintyakuNClick(s); };
    CBzyoseki = MakeBox(p, u"CBzyoseki", u"除籍資料", 140, y, 120);
    CBzyoseki->SetHint(u"クリックするたびに、除籍（チェックなし）・除籍（チェック）・不明（チェック）の順に代わります。"
                       u"除籍や不明にしても、状態が変わるだけで、データはそのまま残ります。");
    CBzyoseki->SetShowHint(true);
    CBzyoseki->OnClick = [this](vcl::TObject* s) { CBzyosekiClick(s); };

    p = TSkobetusyosi;
    Mlsyosi = MakeMemo(p, u"Mlsyosi", 8, 8, 416, 380);
    Mlsyosi->SetReadOnly(true);
    Lkobetusize = MakeLabel(p, u"Lkobetusize", u"0", 8, 396, 80, 20);
    Lkobetusize2 = MakeLabel(p, u"Lkobetusize2", u"0", 100, 396, 80, 20);
    Bkobetuset = MakeButton(p, u"Bkobetuset", u"再確認", 300, 420, 110, 26);
    Bkobetuset->OnClick = [this](vcl::TObject*) {
        FieldsFromControls();
        sx::BuildShortRecordText(m_fields);
        ControlsFromFields();
    };

    Ptouroku = Make<vcl::TPanel>(Psyosi, u"Ptouroku", 570, 500, 438, 56);
    Ptouroku->SetCaption(u"");
    Btouroku = MakeButton(Ptouroku, u"Btouroku", u"登  録", 100, 10, 120, 36);
    Btouroku->Font().SetHeight(-16);
    Btouroku->SetEnabled(false);
    // The button and the menu entry share one handler, so both ways of registering run the same
    // steps; Bcancel shares N5Click in the same way.
    Btouroku->OnClick = [this](vcl::TObject* s) { N3Click(s); };
    Bcancel = MakeButton(Ptouroku, u"Bcancel", u"中止", 240, 10, 100, 36);
    Bcancel->SetEnabled(false);
    Bcancel->OnClick = [this](vcl::TObject* s) { N5Click(s); };

    // The gesture strips beside the two page controls, shown on a touch PC.
    Pgesture1 = Make<vcl::TPanel>(this, u"Pgesture1", 0, 104, 8, 560);
    Pgesture2 = Make<vcl::TPanel>(this, u"Pgesture2", 1016, 104, 8, 500);
    for (vcl::TPanel* strip : {Pgesture1, Pgesture2}) {
        strip->SetCaption(u"");
        strip->SetVisible(false);
        strip->SetGestures(true);
        strip->OnGesture = [this](vcl::TObject* s, const vcl::TGestureEventInfo& info, bool& handled) {
            PgestureGesture(s, info.GestureID, handled);
        };
    }
    Igesture1 = Make<vcl::TImage>(Pgesture1, u"Igesture1", 0, 0, 8, 560);
    Igesture2 = Make<vcl::TImage>(Pgesture2, u"Igesture2", 0, 0, 8, 500);
    for (vcl::TImage* i : {Igesture1, Igesture2}) {
        i->SetHint(kGestureHint);
        i->SetShowHint(true);
    }
}

// Lets the user drag a floating panel by its surface. The handlers ignore the coordinates of the
// event, which are relative to the panel and shift as it moves, and take the cursor's screen
// position instead. PanelMouseMove keeps a list of the panels it will move, so a new draggable
// panel has to be added there as well as wired here.
void TMainForm::WireDrag(vcl::TPanel* panel)
{
    panel->OnMouseDown = [this](vcl::TObject* s, vcl::TMouseButton b, vcl::TShiftState, int, int) {
        const vcl::TPoint at = vcl::Mouse->CursorPos();
        PanelMouseDown(s, static_cast<int>(b), at.X, at.Y);
    };
    panel->OnMouseMove = [this](vcl::TObject* s, vcl::TShiftState, int, int) {
        const vcl::TPoint at = vcl::Mouse->CursorPos();
        PanelMouseMove(s, at.X, at.Y);
    };
    panel->OnMouseUp = [this](vcl::TObject* s, vcl::TMouseButton b, vcl::TShiftState, int, int) {
        PanelMouseUp(s, static_cast<int>(b));
    };
}

void TMainForm::BuildFloatingPanels()
{
    Psaikensaku = MakeFloating(this, u"Psaikensaku", 120, 300, 460, 70);
    MakeLabel(
        Psaikensaku, u"Lsaikensaku",
        u"一部のデータを取得できませんでした。ISBNで＜再検索＞すると、未取得のデータを補うことができる場合があります。",
        8, 8, 444, 40)
        ->SetWordWrap(true);
    LcloseSaikensaku = MakeLink(Psaikensaku, u"LcloseSaikensaku", u"閉じる", 400, 48, 50);
    LcloseSaikensaku->OnClick = [this](vcl::TObject*) { Psaikensaku->SetVisible(false); };

    Psansyou = MakeFloating(this, u"Psansyou", 200, 120, 520, 360);
    MakeLabel(Psansyou, u"Lsansyou", u"参照する書誌の登録番号：", 8, 12, 180, 20);
    Esansyounum = Make<vcl::TEdit>(Psansyou, u"Esansyounum", 190, 8, 120, 26);
    Esansyounum->SetImeMode(vcl::imClose);
    Esansyounum->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EsansyounumKeyPress(s, k); };
    Bsanenter = MakeButton(Psansyou, u"Bsanenter", u"エンター", 316, 8, 70, 26);
    Bsanenter->OnClick = [this](vcl::TObject* s) { BsanenterClick(s); };
    Mbsansyou = MakeMemo(Psansyou, u"Mbsansyou", 8, 40, 504, 270);
    Mbsansyou->SetReadOnly(true);
    Boksansyou = MakeButton(Psansyou, u"Boksansyou", u"参照する", 100, 320, 100, 26);
    // Disabled from the start: there is nothing to refer to until a record has been fetched into
    // the memo above.
    Boksansyou->SetEnabled(false);
    Boksansyou->OnClick = [this](vcl::TObject* s) { BoksansyouClick(s); };
    Bcansansyou = MakeButton(Psansyou, u"Bcansansyou", u"中止", 210, 320, 100, 26);
    Bcansansyou->OnClick = [this](vcl::TObject* s) { BcansansyouClick(s); };
    Bsanagain = MakeButton(Psansyou, u"Bsanagain", u"再入力", 320, 320, 100, 26);
    Bsanagain->OnClick = [this](vcl::TObject* s) { BsanagainClick(s); };
    WireDrag(Psansyou);

    Pndllist = MakeFloating(this, u"Pndllist", 100, 80, 820, 540);
    MakeLabel(Pndllist, u"Lndllist1", u"複数の書誌が見つかりました", 8, 8, 300, 20);
    MakeLabel(Pndllist, u"Lndllist2", u"一般的に、パネル右上に表示される「書誌ID」が大きいほど新しいデータです。", 8,
              30, 700, 20);
    MakeLabel(Pndllist, u"Lndllist3",
              u"古い資料の場合、NDLデータが保持するISBN番号が変更されている場合があり、正しい資料を参照できないことがあ"
              u"ります。"
              u"（ISBNが重複していたり変更されている場合）",
              8, 50, 800, 36)
        ->SetWordWrap(true);
    // This link and the BndlOK buttons get no handler here; InstallKztouUnits binds those of the
    // controls its units own.
    Lpndllistclose = MakeLink(Pndllist, u"Lpndllistclose", u"このパネルを閉じる", 680, 8, 130);
    // Five candidate rows, 88 pixels apart. Names count from 1 and the arrays from 0, so Pndl[0]
    // is named Pndl1. The last row starts at 92 + 4 * 88 = 444 and ends at 528, inside the panel's
    // height of 540.
    for (int i = 0; i < 5; ++i) {
        const UnicodeString n = plat::IntToStr(i + 1);
        const int top = 92 + i * 88;
        Pndl[i] = Make<vcl::TPanel>(Pndllist, (u"Pndl" + n).c_str(), 8, top, 804, 84);
        Pndl[i]->SetCaption(u"");
        Pndl[i]->SetVisible(false);
        LndlTitle[i] = MakeLabel(Pndl[i], (u"Lndl" + n + u"Title").c_str(), u"", 8, 6, 640, 40);
        LndlSid[i] = MakeLabel(Pndl[i], (u"Lndl" + n + u"Sid").c_str(), u"", 660, 6, 136, 20);
        LndlUrl[i] = MakeLabel(Pndl[i], (u"Lndl" + n + u"Url").c_str(), u"", 8, 56, 600, 20);
        // The address label stays hidden: it only carries the value for its row.
        LndlUrl[i]->SetVisible(false);
        BndlOK[i] = MakeButton(Pndl[i], (u"Bndl" + n + u"OK").c_str(), u"この書誌を利用", 660, 50, 136, 26);
    }
    WireDrag(Pndllist);
}

void TMainForm::BuildTerminalPanel()
{
    Ptanmatu = MakeFloating(this, u"Ptanmatu", 180, 70, 560, 520);
    MakeLabel(Ptanmatu, u"Ltanmatu", u"書誌登録の端末設定", 8, 8, 300, 20);
    Ptanmatuclose = MakeLink(Ptanmatu, u"Ptanmatuclose", u"閉じる", 500, 8, 50);
    Ptanmatuclose->OnClick = [this](vcl::TObject* s) { PtanmatucloseClick(s); };
    int y = 36;
    // Builds one setting row and moves y down by 32. The index of the chosen entry is itself the
    // value stored for the setting, so the order of the entries is part of the file's meaning and
    // must stay as it is. The number after z in the caption is the setting's key in
    // ApplyTerminalValue.
    auto row = [&](vcl::TComboBox*& combo, const char16_t* name, const char16_t* caption,
                   const std::vector<UnicodeString>& items) {
        MakeLabel(Ptanmatu, (UnicodeString(u"L") + name).c_str(), caption, 8, y + 3, 220, 20);
        combo = MakeList(Ptanmatu, name, items, 230, y, 300, vcl::csDropDownList);
        combo->OnClick = [this](vcl::TObject* s) { TerminalChoiceClick(s); };
        y += 32;
    };
    row(CBautoload, u"CBautoload", u"個別館データのロード：（z1）", {u"0,ロードしない", u"1,ロードする"});
    row(CBndlken, u"CBndlken", u"国立国会図書館の検索：（z2）", {u"0,検索しない", u"1,検索する"});
    row(CBschool, u"CBschool", u"学校番号の検査：（z3）",
        {u"0,検査しない（下6桁を利用）", u"1,検査しない（下5桁を利用）", u"2,検査する（他校を除外）"});
    row(CBsintyaku, u"CBsintyaku", u"新着への追加：（z4）", {u"0,追加しない", u"1,追加する"});
    row(CBkobetuminyuu, u"CBkobetuminyuu", u"個別館データの未入力：（z5）", {u"0,チェックしない", u"1,チェックする"});
    row(CBkobetukanhokan, u"CBkobetukanhokan", u"個別館データの補完：（z6）", {u"0,補完しない", u"1,補完する"});
    row(CBhurigana, u"CBhurigana", u"フリガナの自動入力：　（z7）", {u"0,自動入力しない", u"1,自動入力する"});
    row(CBwebdatahani, u"CBwebdatahani", u"Webデータの取得範囲：（z9）", {});
    for (const UnicodeString& item : cat::WebDataRangeItems())
        CBwebdatahani->Items().Add(item);
    CBwebdatahani->SetEnabled(false);
    CBhurigana->SetHint(
        u"フリガナ（ヨミ）を自動生成します。ヨミはキーストロークにより生成するので、正しく入力されるとは限りま"
        u"せん。");
    CBhurigana->SetShowHint(true);
    // Replaces the common handler that row has just set; TerminalChoiceClick has no key for this
    // combo.
    CBwebdatahani->OnClick = [this](vcl::TObject* s) { CBwebdatahaniClick(s); };
    row(CBtosyoauto, u"CBtosyoauto", u"図書記号の自動取得：（z10）",
        {u"0,自動取得しない", u"1,著者ヨミを１桁", u"2,著者ヨミを２桁", u"3,著者ヨミ１桁+書名ヨミ１桁",
         u"4,著者ヨミ２桁+書名ヨミ２桁"});
    MakeLabel(Ptanmatu, u"Lbun", u"分類番号の置換：　（z8）", 8, y + 3, 220, 20);
    CBbunE = MakeBox(Ptanmatu, u"CBbunE", u"Ｅ→726.6", 230, y, 120);
    CBbunC = MakeBox(Ptanmatu, u"CBbunC", u"Ｃ→726.1", 360, y, 120);
    y += 32;
    MakeLabel(Ptanmatu, u"Lchuwagaki", u"既登録の上書き：（z11）", 8, y + 3, 220, 20);
    CBchuwagaki = MakeBox(Ptanmatu, u"CBchuwagaki", u"確認する", 230, y, 120);
    for (vcl::TCheckBox* box : {CBbunE, CBbunC, CBchuwagaki}) {
        // Checked before the handler is attached, so the starting state does not write a terminal
        // row.
        box->SetChecked(true);
        box->OnClick = [this](vcl::TObject* s) { TerminalChoiceClick(s); };
    }
    y += 36;
    MakeLabel(Ptanmatu, u"Ltanmatunote",
              u"登録せずにこのパネルを閉じると、今回のメニュー起動時のみこの設定は有効です。", 8, y, 540, 20);
    y += 28;
    Bsavetanmatu = MakeButton(Ptanmatu, u"Bsavetanmatu", u"登録", 120, y, 120, 30);
    Bsavetanmatu->OnClick = [this](vcl::TObject* s) { BsavetanmatuClick(s); };
    Bbarmode = MakeButton(Ptanmatu, u"Bbarmode", u"バーコードフォーマットを表示", 260, y, 220, 30);
    Bbarmode->OnClick = [this](vcl::TObject* s) { BbarmodeClick(s); };

    // The design values the file's lines change.
    const cat::TerminalValues d = cat::DefaultTerminalValues();
    // The index into d is the setting's key. Keys 8 and 11 are absent because they belong to the
    // three check boxes, which were given their starting state above.
    CBautoload->SetItemIndex(d[1]);
    CBndlken->SetItemIndex(d[2]);
    CBschool->SetItemIndex(d[3]);
    CBsintyaku->SetItemIndex(d[4]);
    CBkobetuminyuu->SetItemIndex(d[5]);
    CBkobetukanhokan->SetItemIndex(d[6]);
    CBhurigana->SetItemIndex(d[7]);
    CBwebdatahani->SetItemIndex(d[9]);
    CBtosyoauto->SetItemIndex(d[10]);

    Pbarcodeformat = MakeFloating(this, u"Pbarcodeformat", 300, 160, 360, 280);
    MakeLabel(Pbarcodeformat, u"Lbarcodeformat", u"資料バーコードのフォーマット", 8, 8, 260, 20);
    Bbfclose = MakeButton(Pbarcodeformat, u"Bbfclose", u"×", 326, 4, 28, 24);
    Bbfclose->OnClick = [this](vcl::TObject* s) { BbfcloseClick(s); };
    int by = 36;
    // Makes a fixed caption, named with a trailing "c", and beside it the empty label that StartUp
    // fills from the system's barcode format.
    auto info = [&](vcl::TLabel*& label, const char16_t* name, const char16_t* caption) {
        MakeLabel(Pbarcodeformat, (UnicodeString(name) + u"c").c_str(), caption, 8, by, 160, 20);
        label = MakeLabel(Pbarcodeformat, name, u"", 170, by, 180, 20);
        by += 28;
    };
    info(Lbarmode, u"Lbarmode", u"モード：");
    info(Lzenketa, u"Lzenketa", u"全桁数：");
    info(Lkanst, u"Lkanst", u"学校番号の開始位置：");
    info(Lkanlen, u"Lkanlen", u"学校番号の桁数：");
    info(Lzst, u"Lzst", u"資料番号の開始位置：");
    info(Lzlen, u"Lzlen", u"資料番号の桁数：");
    info(Lcustum, u"Lcustum", u"カスタム番号：");
    info(Lbksikibetu, u"Lbksikibetu", u"資料識別：");

    WireDrag(Ptanmatu);
    WireDrag(Pbarcodeformat);
}

void TMainForm::BuildIndexPanel()
{
    // The order is that of the entries in IndexSettings: box i, caption i and entry i belong
    // together. Moving a caption alone would label the wrong index.
    static constexpr std::array<const char16_t*, 20> kCaptions{
        u"タイトル", u"タイトルヨミ", u"シリーズ", u"シリーズヨミ", u"著者",         u"著者ヨミ",  u"件名",
        u"件名ヨミ", u"出版者",       u"分類番号", u"ISBN・JAN",    u"全国書誌番号", u"原書名",    u"収録作品",
        u"著者詳細", u"内容詳細",     u"注記",     u"原簿番号",     u"受入年月日",   u"追加データ"};
    Pselect = MakeFloating(this, u"Pselect", 240, 90, 440, 420);
    Pselect->SetHint(u"インデックスを作成する書誌項目にチェックを付けて下さい。");
    Pselect->SetShowHint(true);
    MakeLabel(Pselect, u"Lselect", u"インデックス設定", 8, 8, 200, 20);
    Lpindexclose = MakeLink(Pselect, u"Lpindexclose", u"閉じる", 380, 8, 50);
    Lpindexclose->OnClick = [this](vcl::TObject* s) { LpindexcloseClick(s); };
    // Supplies both the star in the caption and the starting check, so the panel shows the
    // standard choice until ReadIndexBoxes has read the file.
    const sx::IndexSettings standard = sx::IndexSettings::Standard();
    for (int i = 0; i < 20; ++i) {
        const UnicodeString name = u"CB" + plat::IntToStrZ(i + 1, 2);
        const UnicodeString caption =
            (standard[i] ? u"*" : u"") + UnicodeString(kCaptions[static_cast<std::size_t>(i)]);
        // Two columns of ten. For i = 13 the column is 1 and the row 3, so the box named CB14
        // stands at left 226 and top 124.
        CBindex[static_cast<std::size_t>(i)] =
            MakeBox(Pselect, name.c_str(), caption, 16 + (i / 10) * 210, 40 + (i % 10) * 28, 200);
        CBindex[static_cast<std::size_t>(i)]->SetChecked(standard[i]);
    }
    MakeLabel(Pselect, u"Lselectnote", u"*が付いた項目は標準設定です。", 16, 330, 300, 20);
    Bsetdef = MakeButton(Pselect, u"Bsetdef", u"標準設定に戻す", 60, 370, 140, 30);
    Bsetdef->SetHint(u"インデックスを作製する項目を、標準的な項目だけに戻します。");
    Bsetdef->SetShowHint(true);
    Bsetdef->OnClick = [this](vcl::TObject* s) { BsetdefClick(s); };
    Bsaveindex = MakeButton(Pselect, u"Bsaveindex", u"登録", 240, 370, 140, 30);
    Bsaveindex->OnClick = [this](vcl::TObject* s) { BsaveindexClick(s); };
    LBindex = Make<vcl::TListBox>(Pselect, u"LBindex", 0, 0, 10, 10);
    LBindex->SetVisible(false);
    LBindex->OnClick = [this](vcl::TObject* s) { LBindexClick(s); };
    Pselect->OnMouseDown = [this](vcl::TObject* s, vcl::TMouseButton b, vcl::TShiftState, int, int) {
        const vcl::TPoint at = vcl::Mouse->CursorPos();
        PanelMouseDown(s, static_cast<int>(b), at.X, at.Y);
    };
    Pselect->OnMouseMove = [this](vcl::TObject* s, vcl::TShiftState, int, int) {
        const vcl::TPoint at = vcl::Mouse->CursorPos();
        PanelMouseMove(s, at.X, at.Y);
    };
    Pselect->OnMouseUp = [this](vcl::TObject* s, vcl::TMouseButton b, vcl::TShiftState, int, int) {
        PanelMouseUp(s, static_cast<int>(b));
    };
}

void TMainForm::BuildHidden()
{
    // These labels are never seen; they keep values of the run by name. Two of them feed the
    // store: FieldsFromControls reads the captions of Lschoolnum and Ljan.
    Lsyspath = MakeLabel(this, u"Lsyspath", u"", 0, 0, 10, 10);
    Lschoolnum = MakeLabel(this, u"Lschoolnum", u"", 0, 0, 10, 10);
    Lznum = MakeLabel(this, u"Lznum", u"", 0, 0, 10, 10);
    Lsikibetu = MakeLabel(this, u"Lsikibetu", u"", 0, 0, 10, 10);
    Ljan = MakeLabel(this, u"Ljan", u"", 0, 0, 10, 10);
    Lyomi = MakeLabel(this, u"Lyomi", u"", 0, 0, 10, 10);
    for (vcl::TLabel* l : {Lsyspath, Lschoolnum, Lznum, Lsikibetu, Ljan, Lyomi})
        l->SetVisible(false);
    // A mirror of m_settings.table, with the same number of rows and columns. The table is the
    // copy that is saved.
    SGtanmatu = Make<vcl::TStringGrid>(this, u"SGtanmatu", 0, 0, 10, 10);
    SGtanmatu->SetColCount(cat::kTerminalColumns);
    SGtanmatu->SetRowCount(cat::kTerminalRows);
    SGtanmatu->SetVisible(false);
}

void TMainForm::BindFieldHandlers()
{
    // The edits are found by name so that one loop can give them the common key, focus and exit
    // handling. A name that does not match an edit is skipped without notice, so a renamed control
    // has to be renamed here too. Edits left off the list, such as Etuika and Egenbo, get none of
    // these handlers.
    for (const char16_t* name :
         {u"EbookN",  u"EbookY",    u"EsrN",      u"EsrY",    u"EwriterN", u"EwriterY", u"EpubN",  u"EpubYomi",
          u"EpubY",   u"Ebunrui",   u"Epage",     u"Esize",   u"Eteika",   u"Eisbn",    u"Ekanzi", u"Ebook2N",
          u"Ebook2Y", u"Ewriter2N", u"Ewriter3N", u"Egensyo", u"EkenmeiN", u"EkenmeiY", u"Ehanb",  u"Ekanren",
          u"Etokki",  u"Eukey",     u"Ebunrui2",  u"Ekprice", u"Ezprice",  u"Etosyo",   u"Ewari",  u"Eszei"}) {
        vcl::TEdit* e = FieldNamed(name);
        if (!e)
            continue;
        e->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { FieldKeyPress(s, k); };
        e->OnKeyDown = [this](vcl::TObject* s, unsigned short& k, vcl::TShiftState sh) { FieldKeyDown(s, k, sh); };
        e->OnEnter = [this](vcl::TObject* s) { FieldEnter(s); };
        e->OnExit = [this](vcl::TObject* s) { FieldExit(s); };
    }
}

// Returns null both when no component has the name and when the component is not an edit, so
// callers have to test the result.
vcl::TEdit* TMainForm::FieldNamed(UnicodeStringView name) const
{
    return dynamic_cast<vcl::TEdit*>(FindComponent(name));
}

// ---- the store's view of the controls -------------------------------------

std::vector<std::pair<UnicodeString*, vcl::TEdit*>> TMainForm::EditFields()
{
    // The one list of which field belongs to which edit, used for both directions of the copy. An
    // edit added here is read and written back at once; one left out is neither. The pointers lead
    // into m_fields and to live controls, so the list is built for each use and not kept.
    sx::CatalogueFields& f = m_fields;
    return {{&f.Eznum, Eznum},       {&f.EbookN, EbookN},       {&f.Ebook2N, Ebook2N},     {&f.EbookY, EbookY},
            {&f.Ebook2Y, Ebook2Y},   {&f.EsrN, EsrN},           {&f.EsrY, EsrY},           {&f.Ekanzi, Ekanzi},
            {&f.EwriterN, EwriterN}, {&f.Ewriter2N, Ewriter2N}, {&f.Ewriter3N, Ewriter3N}, {&f.Ewriter4N, Ewriter4N},
            {&f.EwriterY, EwriterY}, {&f.Ewriter2Y, Ewriter2Y}, {&f.Ewriter3Y, Ewriter3Y}, {&f.Ewriter4Y, Ewriter4Y},
            {&f.Egensyo, Egensyo},   {&f.EkenmeiN, EkenmeiN},   {&f.EkenmeiY, EkenmeiY},   {&f.Ehanb, Ehanb},
            {&f.EpubN, EpubN},       {&f.EpubYomi, EpubYomi},   {&f.EpubY, EpubY},         {&f.Epage, Epage},
            {&f.Esize, Esize},       {&f.Eisbn, Eisbn},         {&f.Ekanren, Ekanren},     {&f.Etokki, Etokki},
            {&f.Ebunrui, Ebunrui},   {&f.Eteika, Eteika},       {&f.Ezenkoku, Ezenkoku},   {&f.EsyosiID, EsyosiID},
            {&f.Ejan, Ejan},         {&f.Ewari, Ewari},         {&f.Eszei, Eszei},         {&f.Ekprice, Ekprice},
            {&f.Ezprice, Ezprice},   {&f.Ebunrui2, Ebunrui2},   {&f.Eukey, Eukey},         {&f.Etosyo, Etosyo},
            {&f.Etuika, Etuika},     {&f.Egenbo, Egenbo},       {&f.Ehukuref, Ehukuref},   {&f.Ehukuhon, Ehukuhon}};
}

void TMainForm::FieldsFromControls()
{
    // Has to run before a store function is called on m_fields, because the store sees only the
    // fields. What the user typed since the last copy would otherwise be missing, and
    // ControlsFromFields would then write the older text over it.
    sx::CatalogueFields& f = m_fields;
    const auto edits = EditFields();
    for (const auto& [text, edit] : edits)
        *text = edit->Text();
    f.Ljan = Ljan->Caption();
    f.Mtyuuki = Mtyuuki->Text();
    f.Mnaiyou = Mnaiyou->Text();
    f.Msyuuroku = Msyuuroku->Text();
    f.Mmokuzi = Mmokuzi->Text();
    f.Msankou = Msankou->Text();
    f.Mbsyosi = Mbsyosi->Text();
    f.Mlsyosi = Mlsyosi->Text();
    f.Mbsansyou = Mbsansyou->Text();
    ComboToText(CBsiryou, f.CBsiryou, f.CBsiryouItems);
    ComboToText(CBmise, f.CBmise, f.CBmiseItems);
    ComboToText(CBhimoku, f.CBhimoku, f.CBhimokuItems);
    ComboToText(CBsyubetu, f.CBsyubetu, f.CBsyubetuItems);
    ComboToText(CBbetu, f.CBbetu, f.CBbetuItems);
    ComboToText(CBtana, f.CBtana, f.CBtanaItems);
    ComboToText(CBkinka, f.CBkinka, f.CBkinkaItems);
    ComboToText(CBkyouka, f.CBkyouka, f.CBkyoukaItems);
    ComboToText(CBwsiki, f.CBwsiki, f.CBwsikiItems);
    ComboToText(CBzsiki, f.CBzsiki, f.CBzsikiItems);
    f.discountRoundingIndex = CBwsiki->ItemIndex(); // -1 (none chosen) keeps its own rule
    f.taxRoundingIndex = CBzsiki->ItemIndex();
    f.CBzyoseki.tag = CBzyoseki->Tag();
    f.CBzyoseki.checked = CBzyoseki->Checked();
    f.CBzyoseki.caption = CBzyoseki->Caption();
    // Copied in only: ControlsFromFields does not set the visibility of Psansyou, so showing and
    // hiding that panel stays with its own handlers.
    f.PsansyouVisible = Psansyou->Visible();
    f.PsaikensakuVisible = Psaikensaku->Visible();
    f.LkaritourokuVisible = Lkaritouroku->Visible();
    f.LkaritourokuHint = Lkaritouroku->Hint();
    f.Lschoolnum = Lschoolnum->Caption();
    f.CBschool = CBschool->ItemIndex();
    // Compared with 1, so no choice, index -1, counts as off, the same as index 0.
    f.CBkobetuminyuu = CBkobetuminyuu->ItemIndex() == 1;
    f.CBkobetukanhokan = CBkobetukanhokan->ItemIndex() == 1;
    f.CBsintyakuN = CBsintyakuN->Checked();
    for (int i = 0; i < 20; ++i)
        f.indexBoxes[static_cast<std::size_t>(i)] = CBindex[static_cast<std::size_t>(i)]->Checked();
    // Both have to hold: a lock this window has taken, and per-book locking being in force at all.
    f.perBookLockHeld = m_bookLock > 0 && sx::BookLocksInForce();
    // N3 stands for the group of record commands, which are enabled and disabled together.
    f.commandsEnabled = N3->Enabled();
    // -1: the store did not ask for the first pages.
    f.recordPageIndex = -1;
    f.withdrawalState = m_withdrawal;
}

void TMainForm::ControlsFromFields()
{
    // The counterpart of FieldsFromControls: shows what a store function left in m_fields. Labels
    // such as the sizes and the last number are written only in this direction and are not read
    // back from the screen.
    sx::CatalogueFields& f = m_fields;
    const auto edits = EditFields();
    // Setting a text runs its OnChange; the edited flag is the store's to say.
    const bool edited = f.unsavedChanges;
    for (const auto& [text, edit] : edits)
        SetEditText(edit, *text);
    f.unsavedChanges = edited;
    Ljan->SetCaption(f.Ljan);
    SetMemoText(Mtyuuki, f.Mtyuuki);
    SetMemoText(Mnaiyou, f.Mnaiyou);
    SetMemoText(Msyuuroku, f.Msyuuroku);
    SetMemoText(Mmokuzi, f.Mmokuzi);
    SetMemoText(Msankou, f.Msankou);
    SetMemoText(Mbsyosi, f.Mbsyosi);
    SetMemoText(Mlsyosi, f.Mlsyosi);
    SetMemoText(Mbsansyou, f.Mbsansyou);
    TextToCombo(CBsiryou, f.CBsiryou, f.CBsiryouItems);
    TextToCombo(CBmise, f.CBmise, f.CBmiseItems);
    TextToCombo(CBhimoku, f.CBhimoku, f.CBhimokuItems);
    TextToCombo(CBsyubetu, f.CBsyubetu, f.CBsyubetuItems);
    TextToCombo(CBbetu, f.CBbetu, f.CBbetuItems);
    TextToCombo(CBtana, f.CBtana, f.CBtanaItems);
    TextToCombo(CBkinka, f.CBkinka, f.CBkinkaItems);
    TextToCombo(CBkyouka, f.CBkyouka, f.CBkyoukaItems);
    TextToCombo(CBwsiki, f.CBwsiki, f.CBwsikiItems);
    TextToCombo(CBzsiki, f.CBzsiki, f.CBzsikiItems);
    // Setting a check runs the box's click as a user's would, and by its hint each click moves the
    // box on to the next state. The flag marks this change as the program's own.
    m_silentCheck = true;
    CBzyoseki->SetTag(f.CBzyoseki.tag);
    CBzyoseki->SetChecked(f.CBzyoseki.checked);
    CBzyoseki->SetCaption(f.CBzyoseki.caption);
    m_silentCheck = false;
    // The window's own state follows the tag just written, so the next FieldsFromControls hands
    // the store the same value.
    m_withdrawal = f.CBzyoseki.tag;
    Lkihonsize->SetCaption(plat::IntToStr(f.Lkihonsize));
    Lkihonsize2->SetCaption(plat::IntToStr(f.Lkihonsize2));
    Lkobetusize->SetCaption(plat::IntToStr(f.Lkobetusize));
    Lkobetusize2->SetCaption(plat::IntToStr(f.Lkobetusize2));
    Llastzn->SetCaption(plat::IntToStr(f.Llastzn));
    Ltotalzn->SetCaption(plat::IntToStr(f.Ltotalzn));
    Lkaritouroku->SetVisible(f.LkaritourokuVisible);
    Lkaritouroku->SetHint(f.LkaritourokuHint);
    Psaikensaku->SetVisible(f.PsaikensakuVisible);
    if (SBhelp->Panels().Count() > 1)
        SBhelp->Panels()[1]->SetText(f.SBhelpPanel1);
    // Works one way only: the store can switch the commands off here, but a true value does not
    // switch them on.
    if (!f.commandsEnabled && N3->Enabled())
        SetCommandsEnabled(false);
    // An index of 0 is the store's request to return to the first pages. It is set back to -1
    // afterwards, so a later copy does not move the user off the page in use.
    if (f.recordPageIndex == 0)
        ShowFirstPages();
    f.recordPageIndex = -1;
}

// ---- start-up, activation, close -------------------------------------------

void TMainForm::FormCreate(vcl::TObject*)
{
    // A true result does not yet mean a usable window: with m_handOver set, FormActivate closes it
    // again and another menu takes over.
    if (!StartUp())
        vcl::Application->Terminate();
}

// Reads the settings in the order they depend on each other and ends in one of three ways. False,
// with m_startFailed set, ends the program without the usual closing steps. True with m_handOver
// above 0 means that a settings menu has to be called, which happens on activation and close. True
// with m_handOver at 0 means the screen is ready. A missing shop list or catalogue base file is
// only logged, and the start goes on.
bool TMainForm::StartUp()
{
    m_screen = {vcl::Screen->Width(), vcl::Screen->Height()};
    const sx::StartParams params = sx::ReadStartParams();
    // A refused start reads, registers and logs nothing.
    if (!sx::CheckMenuArgument(params)) {
        m_startFailed = true;
        return false;
    }
    Lsyspath->SetCaption(plat::GetCurrentDir());
    sx::BindLockWaitMark(Lhaitawait);
    cat::MakeKztouLocalFolders();

    sx::StartUpOptions options;
    options.startDetailWithMode = false;
    // CommonStartUp gets this menu's own reader for the terminal settings, so that TerminalEnv()
    // holds them when the touch mode is asked for just below.
    options.readTerminalSettings = [] { return cat::ReadKztouTerminalEnv(); };
    sx::CommonStartUp(params, options);
    const bool touch = sx::TerminalEnv().touchMode == 1;
    Pgesture1->SetVisible(touch);
    Pgesture2->SetVisible(touch);

    int result = cat::ReadKztouSchoolEnv();
    // A settings file that could not be read has shown its error: it is not
    // missing, so nothing is handed over; the program ends.
    if (result == sx::kSettingsUnreadable) {
        sx::EndStartUnreadable(u"103", u"901", u"学校設定データ読込エラー", result);
        m_startFailed = true;
        return false;
    }
    if (result < 0) {
        sx::WriteLogLine(6, u"103", u"605", u"学校設定データ不在エラー", plat::IntToStr(result));
        m_handOver = cat::kHandOverSchool;
        return true;
    }
    Lschoolnum->SetCaption(sx::SchoolEnv().schoolNumberText);
    Lschname->SetCaption(sx::SchoolEnv().schoolName);

    std::vector<std::pair<int, int>> applied;
    cat::ReadCataloguingTerminalSettings(m_settings.table, applied);
    TerminalTableToGrid();
    // The values are applied in the order they were read. A 1 for key 1 checks the auto-load box,
    // and the click that follows sets m_autoLoad, which decides further down whether the defaults
    // are loaded once the code lists are in.
    for (const auto& [key, value] : applied)
        ApplyTerminalValue(key, value, true);

    result = cat::ReadKztouSystemEnv();
    if (result == sx::kSettingsUnreadable) {
        sx::EndStartUnreadable(u"106", u"902", u"システム設定データ読込エラー", result);
        m_startFailed = true;
        return false;
    }
    if (result < 0) {
        // The result selects the menu to call. -2 and -3 stand for a registration number format
        // that is not valid and are only logged; other negative results also tell the user that
        // the system settings menu comes next. The call itself waits for FormCloseQuery.
        m_handOver = cat::HandOverForSystemResult(result);
        if (result == -2)
            sx::WriteLogLine(6, u"104", u"628", u"蔵書登録番号の形式が不正です！", plat::IntToStr(result));
        else if (result == -3)
            sx::WriteLogLine(6, u"105", u"628", u"蔵書登録番号の形式が不正です！", plat::IntToStr(result));
        else {
            sx::WriteLogLine(6, u"106", u"605", u"システム設定データ不在エラー", plat::IntToStr(result));
            vcl::ShowMessage(u"システム設定ファイルが見つかりません！\n｛システム設定｝メニューを起動します。");
        }
        return true;
    }
    const sx::SystemSettings& system = sx::SystemEnv();
    const cat::BarcodeFormatTexts format = cat::BarcodeFormatOf(system.book);
    Lbarmode->SetCaption(format.Lbarmode);
    Lzenketa->SetCaption(format.Lzenketa);
    Lkanst->SetCaption(format.Lkanst);
    Lkanlen->SetCaption(format.Lkanlen);
    Lzst->SetCaption(format.Lzst);
    Lzlen->SetCaption(format.Lzlen);
    Lcustum->SetCaption(format.Lcustum);
    Lbksikibetu->SetCaption(format.Lbksikibetu);
    // The hidden label keeps the same text as the one on the format panel, so it can be read
    // without relying on that panel.
    Lsikibetu->SetCaption(format.Lbksikibetu);
    // Set after the terminal values were applied, so the system's level takes the place of a key 9
    // from the terminal file. The range is then read back from the combo, so it matches what is
    // shown.
    CBwebdatahani->SetItemIndex(system.webDataLevel);
    m_webDataRange = CBwebdatahani->ItemIndex();
    sx::forms::ShowWebMark(*Lidhttp, system.webCommunicationOff);
    // The star marks that the manual is opened from a local copy. The test on the caption keeps a
    // second star from being added.
    if (system.localManual && !plat::StartsWith(Web1->Caption(), u"*"))
        Web1->SetCaption(u"*" + Web1->Caption());

    if (sx::OfferNewerBuildAtStart(system, sx::UpdateLog::AtStart()) == sx::BuildOffer::Accepted) {
        // The menu has left the register; the end line closes the run in the log.
        sx::WriteLogLine(0, u"117", u"003", u"メニュー終了", u"－");
        // With this set, FormCloseQuery returns at once, so the register is not left twice and the
        // end line is not written twice.
        m_startFailed = true;
        return false;
    }

    // -1 stands for no registered rate, here when the hook is not installed.
    m_settings.registeredTaxRate = hooks.readRegisteredTaxRate ? hooks.readRegisteredTaxRate() : -1;
    // Comes before the default set is loaded, because a rate in the loaded collection data takes
    // precedence over the registered one.
    SetTaxUpDown(m_settings.registeredTaxRate);
    m_settings.todayText = cat::TodayDateText();

    result = hooks.loadShopList ? hooks.loadShopList() : 0;
    // A missing shop list does not stop the start: the combo also accepts typed names.
    if (result < 0)
        sx::WriteLogLine(6, u"108", u"635", u"個別館データファイル不在エラー", u"書店設定/" + plat::IntToStr(result));
    if (hooks.loadCodeList)
        for (int kind = 1; kind <= 6; ++kind)
            hooks.loadCodeList(kind);
    if (m_autoLoad && hooks.loadCollectionDefaults)
        hooks.loadCollectionDefaults(0);

    // The controls are copied in first because ControlsFromFields writes lists as well as texts.
    // Without this step the empty lists in m_fields would clear combos that already have entries,
    // such as CBkinka with its two.
    FieldsFromControls();
    result = sx::ReadCatalogueBase(m_fields);
    ControlsFromFields();
    if (result < 0)
        sx::WriteLogLine(6, u"109", u"634", u"蔵書基礎ファイル不在エラー", plat::IntToStr(result));

    sx::LoadKanaDictionary();
    sx::LoadCompoundWordDictionary();
    sx::LoadDeletionDictionary();
    ReadIndexBoxes();
    sx::LoadRecheckList(m_fields.recheckSummaries);

    // The size and place the constructor gave the window are taken before a remembered placement
    // is applied; they serve as the original to go back to.
    const sx::WindowRect design{Left(), Top(), Width(), Height()};
    m_placement = std::make_unique<sx::WindowPlacement>(cat::kPlacementFileName, design, m_screen,
                                                        sx::PlacementVariant::Dialog());
    m_placement->Load(CurrentRect());
    N13->SetChecked(m_placement->KeepChecked());
    return true;
}

void TMainForm::ReadIndexBoxes()
{
    // The current checks, the standard ones at start-up, go in as starting values and the result
    // is shown in the boxes. The error code is kept because BsaveindexClick refuses to write after
    // a failed read.
    sx::IndexSettings settings;
    for (int i = 0; i < 20; ++i)
        settings.entries[static_cast<std::size_t>(i)] = CBindex[static_cast<std::size_t>(i)]->Checked();
    m_indexSettingsError = sx::ReadIndexSettings(settings);
    for (int i = 0; i < 20; ++i)
        CBindex[static_cast<std::size_t>(i)]->SetChecked(settings[i]);
}

void TMainForm::FormActivate(vcl::TObject*)
{
    // A refused start or a close already under way can still bring an activation; neither may
    // touch the screen again.
    if (m_startFailed || m_closing)
        return;
    // Another menu has to take over. Close runs FormCloseQuery, which makes the call, and
    // Terminate then ends this program.
    if (m_handOver > 0) {
        Close();
        vcl::Application->Terminate();
        return;
    }
    if (m_placement) {
        sx::WindowRect rect = CurrentRect();
        // The rectangle is moved to only when the placement object asks for it, so an activation
        // does not by itself disturb the window's position.
        if (m_placement->Activated(rect))
            ApplyRect(rect);
    }
    if (CBwebdatahani->ItemIndex() >= 0)
        Lndltype->SetCaption(cat::NdlTypeText(CBwebdatahani->Items()[CBwebdatahani->ItemIndex()]));
    ShowFirstPages();
    // Puts the withdrawal box, its tag, its caption and m_withdrawal back to their first state
    // together; the flag keeps the box's click from stepping it on.
    m_silentCheck = true;
    CBzyoseki->SetChecked(false);
    CBzyoseki->SetTag(0);
    CBzyoseki->SetCaption(u"除籍資料");
    m_silentCheck = false;
    m_withdrawal = 0;
    Ptouroku->SetVisible(true);
    if (!Eisbn->Text().empty())
        Ejan->SetText(Eisbn->Text());
    const int mode = sx::Locking().mode;
    Lhaita->SetCaption(cat::LockModeText(mode));
    // Lock mode 0 has nothing to show, so the label is hidden rather than left blank.
    Lhaita->SetVisible(mode != 0);
    // The VCL raises an error when the focus is set to a control that is disabled or not showing,
    // hence both tests.
    if (Eznum->Enabled() && Eznum->Showing())
        Eznum->SetFocus();
}

// Decides whether the window may close and, if so, does the closing work once. Edited data is
// offered for registration first; answering no drops it. Only after that are the lock released,
// the placement saved, the menu taken out of the register and a pending hand-over carried out, so
// a refused close leaves all of these as they were.
void TMainForm::FormCloseQuery(vcl::TObject*, bool& canClose)
{
    canClose = true;
    // A failed start has nothing to settle, and with m_closing set the work below has been done
    // already, either by an earlier query or by N22Click.
    if (m_startFailed || m_closing)
        return;
    if (ScreenEditedFlag()) {
        if (vcl::Application->MessageBox(u"現在のデータを登録しますか?", u"登録の確認",
                                         vcl::MB_YESNO | vcl::MB_ICONQUESTION) == vcl::IDYES) {
            const int result = Register(0);
            // The registration was declined, not failed: the window stays open and nothing is
            // logged.
            if (result == sx::kRegistrationDeclined) {
                canClose = false;
                return;
            }
            if (result < 0) {
                sx::WriteLogLine(9, u"116", u"821", u"基本書誌不在", plat::IntToStr(m_number));
                // The record, its lock and the commands stay for a retry.
                canClose = false;
                return;
            }
        }
        // Reached after a successful registration and after a no, so the same data is not asked
        // about again.
        SetScreenEditedFlag(false);
    }
    // Set before the closing steps: a further close query or activation returns at its first test
    // and cannot repeat them.
    m_closing = true;
    // Comes after the registration above, which still works on the record the lock belongs to.
    ReleaseBookLock();
    vcl::Screen->SetCursor(vcl::crDefault);
    if (m_placement)
        m_placement->Save(CurrentRect(), 0);
    sx::UnregisterMenu();
    sx::WriteLogLine(0, u"117", u"003", u"メニュー終了", u"－");
    if (m_handOver > 0) {
        const cat::HandOver to = cat::HandOverOf(m_handOver);
        // The test covers the log line only; MenuCall is made in either case.
        if (!plat::StartsRefused())
            sx::WriteLogLine(0, u"118", u"004", u"Shelvixメニューコール", to.commandText);
        sx::MenuCall(to.program, to.argument, plat::StartMode::Overlay, {});
    }
}

void TMainForm::N2Click(vcl::TObject*)
{
    Close();
}

// ---- terminal settings ------------------------------------------------------

void TMainForm::TerminalTableToGrid()
{
    // The grid is addressed by column and then row, the table by row and then column.
    for (int row = 0; row < cat::kTerminalRows; ++row)
        for (int col = 0; col < cat::kTerminalColumns; ++col)
            SGtanmatu->SetCells(col, row,
                                m_settings.table[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)]);
}

// Stores one setting in both copies, the table and the grid. The key is also the row number, with
// the key in column 0 and the value in column 1. The file does not change until BsavetanmatuClick
// writes the table.
void TMainForm::SetTerminalRow(int key, int value)
{
    cat::SetTerminalRow(m_settings.table, key, plat::IntToStr(value));
    SGtanmatu->SetCells(0, key, plat::IntToStr(key));
    SGtanmatu->SetCells(1, key, plat::IntToStr(value));
}

// For values whose digits matter as text. With E off and C on, setting 8 is "01"; sent through the
// integer version it would become "1".
void TMainForm::SetTerminalRowText(int key, UnicodeStringView text)
{
    cat::SetTerminalRow(m_settings.table, key, text);
    SGtanmatu->SetCells(0, key, plat::IntToStr(key));
    SGtanmatu->SetCells(1, key, text);
}

// Puts one setting into force on the screen and in the members that go with it. StartUp uses it
// for values from the file and TerminalChoiceClick for a choice by the user; only key 1 treats the
// two differently. It does not touch the table, so the caller has to store a new value itself.
// Unknown keys are ignored.
void TMainForm::ApplyTerminalValue(int key, int value, bool fromFile)
{
    // An index outside the list is ignored and the combo keeps its earlier choice, so a value from
    // the file that fits no entry leaves the default standing.
    auto choose = [](vcl::TComboBox* combo, int index) {
        if (index >= 0 && index < combo->Items().Count())
            combo->SetItemIndex(index);
    };
    switch (key) {
    case 1:
        choose(CBautoload, value);
        CBautoload->SetTag(value == 1 ? 1 : 0);
        // A value other than 1 from the file leaves the box as it is.
        if (value == 1)
            SetAutoLoadBox(true);
        else if (!fromFile)
            SetAutoLoadBox(false);
        break;
    case 2:
        choose(CBndlken, value);
        CBndlken->SetTag(value);
        // Only 1 shows the look-up block; 0 and values outside the list hide it.
        Popac->SetVisible(value == 1);
        break;
    case 3: choose(CBschool, value); break;
    case 4:
        choose(CBsintyaku, value);
        // Without the flag CBsintyakuNClick would run and set the combo from the box. A value of
        // 5, which choose passes over, could then end up as index 0.
        m_silentCheck = true;
        CBsintyakuN->SetChecked(value == 1);
        m_silentCheck = false;
        break;
    case 5: choose(CBkobetuminyuu, value); break;
    case 6: choose(CBkobetukanhokan, value); break;
    case 7:
        choose(CBhurigana, value);
        m_autoReading = value == 1;
        break;
    case 8: {
        // Two switches in one number, E in the tens and C in the units: 10 is E only, and 1, the
        // text "01" read as a number, is C only. TerminalChoiceClick writes the digits in the same
        // order.
        bool e = true, c = true;
        sx::SplitTwoDigitFlag(value, e, c, true);
        m_silentCheck = true;
        CBbunE->SetChecked(e);
        CBbunC->SetChecked(c);
        m_silentCheck = false;
        m_settings.replaceE = e;
        m_settings.replaceC = c;
        break;
    }
    case 9:
        choose(CBwebdatahani, value);
        // Read back from the combo and not taken from value, so a number that choose has ignored
        // does not become the range.
        m_webDataRange = CBwebdatahani->ItemIndex();
        break;
    case 10: choose(CBtosyoauto, value); break;
    case 11:
        // Keeps TerminalChoiceClick from writing row 11 again for a value that has just been read.
        m_silentCheck = true;
        CBchuwagaki->SetChecked(value == 1);
        m_silentCheck = false;
        break;
    default: break;
    }
}

// Used without m_silentCheck on purpose: the click of CBautokobetuload is what sets m_autoLoad
// and, when switched on, loads the defaults. A box that already has the wanted state is left
// alone, so nothing is loaded a second time.
void TMainForm::SetAutoLoadBox(bool on)
{
    // A change of the check runs its click, as a user's would.
    if (CBautokobetuload->Checked() != on)
        CBautokobetuload->SetChecked(on);
}

// One handler for the setting combos and the three check boxes, told apart by the sender. The
// change takes effect at once and goes into the table, so it lasts for this run; only the save
// button makes it permanent.
void TMainForm::TerminalChoiceClick(vcl::TObject* sender)
{
    if (m_silentCheck)
        return;
    if (sender == CBbunE || sender == CBbunC) {
        const bool e = CBbunE->Checked(), c = CBbunC->Checked();
        m_settings.replaceE = e;
        m_settings.replaceC = c;
        // Both boxes share row 8, so a click on either rewrites the pair: E checked and C not
        // gives "10".
        SetTerminalRowText(8, UnicodeString(e ? u"1" : u"0") + (c ? u"1" : u"0"));
        return;
    }
    if (sender == CBchuwagaki) {
        SetTerminalRowText(11, CBchuwagaki->Checked() ? u"1" : u"0");
        return;
    }
    auto* combo = dynamic_cast<vcl::TComboBox*>(sender);
    if (!combo)
        return;
    const int index = combo->ItemIndex();
    int key = 0;
    if (combo == CBautoload)
        key = 1;
    else if (combo == CBndlken)
        key = 2;
    else if (combo == CBschool)
        key = 3;
    else if (combo == CBsintyaku)
        key = 4;
    else if (combo == CBkobetuminyuu)
        key = 5;
    else if (combo == CBkobetukanhokan)
        key = 6;
    else if (combo == CBhurigana)
        key = 7;
    else if (combo == CBtosyoauto)
        key = 10;
    // Key 0 is a combo with no setting of its own here, and a negative index means nothing is
    // chosen; neither may reach the table.
    if (key == 0 || index < 0)
        return;
    ApplyTerminalValue(key, index, false);
    SetTerminalRow(key, index);
}

void TMainForm::CBwebdatahaniClick(vcl::TObject*)
{
    const int index = CBwebdatahani->ItemIndex();
    if (index < 0 || index >= CBwebdatahani->Items().Count())
        return;
    // The look-up fetches the same data for every range: shown and stored only.
    m_webDataRange = index;
    Lndltype->SetCaption(cat::NdlTypeText(CBwebdatahani->Items()[index]));
    SetTerminalRow(9, index);
}

void TMainForm::EisbnChange(vcl::TObject*)
{
    Bndlagain->SetVisible(!Eisbn->Text().empty());
}

void TMainForm::BndlagainClick(vcl::TObject*)
{
    // The panel advises this very search, so it goes away once the search is started.
    Psaikensaku->SetVisible(false);
    LookupIsbn(1);
}

void TMainForm::N31Click(vcl::TObject*)
{
    Ptanmatu->SetVisible(!Ptanmatu->Visible());
    // The floating panels overlap, so one that is shown has to be raised or it could open behind
    // another.
    if (Ptanmatu->Visible())
        Ptanmatu->BringToFront();
}

void TMainForm::PtanmatucloseClick(vcl::TObject*)
{
    // The barcode format panel is opened from this one and closes with it.
    Pbarcodeformat->SetVisible(false);
    Ptanmatu->SetVisible(false);
}

void TMainForm::BsavetanmatuClick(vcl::TObject*)
{
    // Writes the whole table, not just the rows that changed. The panel closes whether or not this
    // succeeds; after a failure the choices stay in force for this run.
    const int result = cat::WriteCataloguingTerminalSettings(m_settings.table);
    if (result == 0) {
        vcl::ShowMessage(u"端末設定を更新しました。");
        sx::WriteLogLine(0, u"124", u"065", u"書誌登録の端末設定", u"変更完了");
    } else {
        vcl::ShowMessage(u"端末設定の更新ができませんでした！");
        sx::WriteLogLine(6, u"125", u"654", u"書誌登録の端末設定・更新失敗", plat::IntToStr(result));
    }
    Ptanmatu->SetVisible(false);
}

void TMainForm::BbarmodeClick(vcl::TObject*)
{
    Pbarcodeformat->SetVisible(!Pbarcodeformat->Visible());
    if (Pbarcodeformat->Visible())
        Pbarcodeformat->BringToFront();
}

void TMainForm::BbfcloseClick(vcl::TObject*)
{
    Pbarcodeformat->SetVisible(false);
}

void TMainForm::CBsintyakuNClick(vcl::TObject*)
{
    if (m_silentCheck)
        return;
    // Moves the combo along with the box on the record page. No table row is written here, so the
    // tick for one book does not become the saved setting.
    CBsintyaku->SetItemIndex(CBsintyakuN->Checked() ? 1 : 0);
}

// Runs for the user's click and also for SetAutoLoadBox, so it does not test m_silentCheck.
// Switching on loads the stored defaults immediately; switching off only clears the flag and the
// tag and leaves the loaded values on the screen.
void TMainForm::CBautokobetuloadClick(vcl::TObject*)
{
    if (CBautokobetuload->Checked()) {
        m_autoLoad = true;
        CBautokobetuload->SetTag(1);
        if (hooks.loadCollectionDefaults)
            hooks.loadCollectionDefaults(1);
    } else {
        m_autoLoad = false;
        CBautokobetuload->SetTag(0);
    }
}

// ---- index settings ---------------------------------------------------------

void TMainForm::N8Click(vcl::TObject*)
{
    Pselect->SetVisible(true);
    Pselect->BringToFront();
}

void TMainForm::LpindexcloseClick(vcl::TObject*)
{
    Pbarcodeformat->SetVisible(false);
    Pselect->SetVisible(false);
}

void TMainForm::BsetdefClick(vcl::TObject*)
{
    const sx::IndexSettings standard = sx::IndexSettings::Standard();
    // Changes the boxes only; the file keeps its old choice until the panel's save button is used.
    for (int i = 0; i < 20; ++i)
        CBindex[static_cast<std::size_t>(i)]->SetChecked(standard[i]);
}

void TMainForm::BsaveindexClick(vcl::TObject*)
{
    // The boxes never came from a file that could not be read: it is not written over.
    if (m_indexSettingsError != 0) {
        sx::ShowFileError(sx::kIndexSettingsPath, m_indexSettingsError, false);
        Pselect->SetVisible(false);
        return;
    }
    sx::IndexSettings settings;
    for (int i = 0; i < 20; ++i)
        settings.entries[static_cast<std::size_t>(i)] = CBindex[static_cast<std::size_t>(i)]->Checked();
    if (sx::WriteIndexSettings(settings) == 0)
        vcl::ShowMessage(u"更新しました。");
    else
        vcl::ShowMessage(u"インデックス設定を保存できませんでした！");
    Pselect->SetVisible(false);
}

void TMainForm::LBindexClick(vcl::TObject*)
{
    const int index = LBindex->ItemIndex();
    if (index >= 0 && index < LBindex->Items().Count())
        vcl::ShowMessage(LBindex->Items()[index]);
}

// Ends this menu and starts the index rebuild in its place. It does the closing work itself, as
// FormCloseQuery would, because the program called here takes over directly; if that program does
// not start, the register entry is restored and the window stays in use.
void TMainForm::N22Click(vcl::TObject*)
{
    // Data on the screen is offered for registration first, as at the close.
    if (ScreenEditedFlag()) {
        if (vcl::Application->MessageBox(u"現在のデータを登録しますか?", u"登録の確認",
                                         vcl::MB_YESNO | vcl::MB_ICONQUESTION) == vcl::IDYES) {
            const int result = Register(0);
            // A registration that did not go through cancels the rebuild; the record and its lock
            // stay as they are.
            if (result < 0)
                return;
        }
        SetScreenEditedFlag(false);
    }
    ReleaseBookLock();
    sx::WriteLogLine(0, u"127", u"003", u"メニュー終了", u"－");
    sx::UnregisterMenu();
    if (!plat::StartsRefused())
        sx::WriteLogLine(0, u"128", u"004", u"Shelvixメニューコール", u"sx41mkindex.exe");
    // Set before the call so that a close query arriving while the program ends does not
    // unregister and log a second time.
    m_closing = true;
    if (sx::MenuCall(u"sx41mkindex", u"28", plat::StartMode::Overlay, {}) >= 0) {
        vcl::Application->Terminate();
        return;
    }
    // Not started: the program stays and stands in the register again.
    m_closing = false;
    // The entry was given up before the call, so it is made anew; registered records whether that
    // worked, 0 being success.
    sx::CurrentStart().registered = sx::RegisterRunningMenu(sx::TerminalEnv().terminalNumber, cat::kKztouMenu, 1) == 0;
    vcl::ShowMessage(u"インデックス再構築メニューを起動できませんでした！");
}

// ---- placement, gestures, panel drag, help ---------------------------------

sx::WindowRect TMainForm::CurrentRect() const
{
    return {Left(), Top(), Width(), Height()};
}

void TMainForm::ApplyRect(const sx::WindowRect& rect)
{
    SetBounds(rect.left, rect.top, rect.width, rect.height);
}

void TMainForm::N12Click(vcl::TObject*)
{
    if (!m_placement)
        return;
    sx::WindowRect rect = CurrentRect();
    // The rectangle is passed in and changed by the call, then applied to the window. N13 loses
    // its check because no position is kept any longer.
    m_placement->BackToOriginal(rect);
    ApplyRect(rect);
    N13->SetChecked(false);
}

void TMainForm::N13Click(vcl::TObject*)
{
    if (!m_placement)
        return;
    m_placement->KeepAtExit(CurrentRect());
    N13->SetChecked(true);
}

// Handles gestures from both strips: a check mark or a downward chevron closes the window, right
// and left turn the pages. The sender decides which page control is meant, Pgesture2 the
// collection pages and Pgesture1 the base pages.
void TMainForm::PgestureGesture(vcl::TObject* sender, int gestureId, bool& handled)
{
    handled = true;
    if (gestureId == vcl::sgiCheck || gestureId == vcl::sgiChevronDown) {
        Close();
        return;
    }
    vcl::TPageControl* pages = sender == Pgesture2 ? PCkobetu : PCbase;
    // The pages a swipe passes through, in order. TSbasekihon2 is not in the ring, so while it is
    // open at stays -1 and a swipe does nothing.
    const std::array<vcl::TTabSheet*, 3> ring =
        sender == Pgesture2 ? std::array<vcl::TTabSheet*, 3>{TSkobetukihon, TSkobetusyousai, TSkobetusyosi}
                            : std::array<vcl::TTabSheet*, 3>{TSbasekihon, TSbasenaiyou, TSbasesyosi};
    int at = -1;
    for (int i = 0; i < 3; ++i)
        if (pages->ActivePage() == ring[static_cast<std::size_t>(i)])
            at = i;
    if (at < 0)
        return;
    // The ring wraps at both ends: going right from page 2 gives (2 + 1) % 3 = 0. Going left adds
    // 2 instead of taking away 1, because -1 % 3 is negative in C++; from page 0 it gives 2.
    if (gestureId == vcl::sgiRight)
        pages->SetActivePage(ring[static_cast<std::size_t>((at + 1) % 3)]);
    else if (gestureId == vcl::sgiLeft)
        pages->SetActivePage(ring[static_cast<std::size_t>((at + 2) % 3)]);
}

void TMainForm::PanelMouseDown(vcl::TObject*, int button, int screenX, int screenY)
{
    m_drag.MouseDown(button == vcl::mbLeft    ? sx::MouseButton::Left
                     : button == vcl::mbRight ? sx::MouseButton::Right
                                              : sx::MouseButton::Middle,
                     screenX, screenY);
}

// Passes the movement to the drag tracker and applies the rectangle it returns. Only the panels
// listed here are moved; for another sender the tracker gets null and still learns of the
// movement, but no bounds are set.
void TMainForm::PanelMouseMove(vcl::TObject* sender, int screenX, int screenY)
{
    auto* panel = dynamic_cast<vcl::TPanel*>(sender);
    const bool floating = panel && (panel == Pbarcodeformat || panel == Ptanmatu || panel == Psansyou ||
                                    panel == Pselect || panel == Pndllist);
    sx::WindowRect rect;
    if (floating)
        rect = {panel->Left(), panel->Top(), panel->Width(), panel->Height()};
    if (m_drag.MouseMove(floating ? &rect : nullptr, screenX, screenY) && floating)
        panel->SetBounds(rect.left, rect.top, rect.width, rect.height);
}

void TMainForm::PanelMouseUp(vcl::TObject*, int button)
{
    m_drag.MouseUp(button == vcl::mbLeft    ? sx::MouseButton::Left
                   : button == vcl::mbRight ? sx::MouseButton::Right
                                            : sx::MouseButton::Middle);
}

void TMainForm::Web1Click(vcl::TObject*)
{
    sx::OpenManual({u"sx41kztou.pdf", u"ShelvixV41・簡単蔵書登録.pdf"}, sx::SystemEnv());
}

void TMainForm::N29Click(vcl::TObject*)
{
    // Close and not Terminate, so unsaved data is still offered for registration and the menu
    // leaves the register.
    if (sx::DownloadNewestBuild({u"122", u"215"}))
        Close();
}

void TMainForm::N7Click(vcl::TObject*)
{
    sx::ShowVersionBox();
}
