/*
 * Shows one reader's My Page: a list of reading records to add to, annotate, delete, export and
 * save, plus nickname and password changes. OpenPage takes over the session and copies its records
 * into m_entries, which LBkiroku mirrors index by index. A book found by number or title passes
 * through the fields of Psyosi into hidden labels, and BmemookClick builds the stored entry from
 * those. Edits stay in memory until SaveMyPageData writes the file. A successful save, an account
 * deletion or a close ends in ForgetPage, so OpenPage must run before the dialog is used again.
 */
#include "MypageDialog.h"

#include "FormKit.h"
#include "MainForm.h"
#include "MyhelpDialog.h"
#include "common/MenuLogin.h"
#include "common/PasswordDigest.h"
#include "common/TodayDates.h"
#include "kiosk/KeywordSearch.h"
#include "kiosk/KioskReaders.h"
#include "kiosk/KioskRecords.h"
#include "kiosk/MyPageRecords.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"
#include "vcl/Vcl.h"

TMypageDialog* MypageDialog = nullptr;

using namespace kiosk_forms;

namespace {

vcl::TButton* MakeButton(vcl::TWinControl* parent, const char16_t* name, UnicodeStringView caption, int left, int top,
                         int width, int height)
{
    auto* button = Make<vcl::TButton>(parent, name, left, top, width, height);
    button->SetCaption(caption);
    return button;
}

// A link is a plain label in blue; it does nothing until the constructor gives it an OnClick.
vcl::TLabel* MakeLink(vcl::TWinControl* parent, const char16_t* name, UnicodeStringView caption, int left, int top,
                      int width, int height)
{
    vcl::TLabel* label = MakeLabel(parent, name, caption, left, top, width, height);
    label->Font().SetColor(vcl::clBlue);
    return label;
}

// These panels start hidden and are shown on demand by the handlers. The caption is blanked
// because a panel draws it across its middle.
vcl::TPanel* MakePanel(vcl::TWinControl* parent, const char16_t* name, int left, int top, int width, int height)
{
    auto* panel = Make<vcl::TPanel>(parent, name, left, top, width, height);
    panel->SetCaption(u"");
    panel->SetVisible(false);
    return panel;
}

// Pads with zeros by adding 1000000 and dropping the leading 1: 123 becomes 1000123, then
// "000123". This holds for 0 to 999999; outside that range the dropped character is no longer the
// added 1.
UnicodeString SixDigits(int n)
{
    return plat::IntToStr(static_cast<long long>(n) + 1000000).substr(1);
}

} // namespace

// Creates every control first and wires the handlers last, since handlers use controls other than
// their own sender.
TMypageDialog::TMypageDialog(vcl::TComponent* owner) : vcl::TForm(owner, u"MypageDialog")
{
    SetCaption(u"マイページ");
    SetClientSize(980, 660);
    SetPosition(vcl::poScreenCenter);
    SetShowHint(true);

    Lusername = MakeLabel(this, u"Lusername", u"", 16, 12, 300, 30);
    // A negative font height sets the height of the characters themselves, without the internal
    // leading of the line.
    Lusername->Font().SetHeight(-22);
    Lusername->SetAlignment(vcl::taRightJustify);
    MakeLabel(this, u"Lsan", u"さんのマイページ", 320, 14, 200, 28)->Font().SetHeight(-20);
    Lnickhenkou = MakeLink(this, u"Lnickhenkou", u"変更", 524, 18, 50, 22);
    Lnickhenkou->SetHint(u"ニックネームを変更します。");
    MakeLabel(this, u"Lidcap", u"ＩＤ：", 600, 10, 60, 20);
    Lid = MakeLabel(this, u"Lid", u"", 660, 10, 150, 20);
    MakeLabel(this, u"Lusercap", u"アカウント：", 600, 32, 90, 20);
    Luser = MakeLabel(this, u"Luser", u"", 690, 32, 150, 20);
    Lphenkou = MakeLink(this, u"Lphenkou", u"パスワード変更", 850, 32, 120, 20);
    Lphenkou->SetHint(u"パスワードを変更します。");
    Lmyhelp = MakeLink(this, u"Lmyhelp", u"マイページの使い方", 850, 10, 120, 20);
    // Lfnm, Lnum, Ldate and Lznum are never seen. The last three hold the number, date and
    // accession number of the entry being edited, and BmemookClick reads them from here, so their
    // captions are data and not decoration.
    Lfnm = MakeLabel(this, u"Lfnm", u"", 0, 0, 10, 10);
    Lfnm->SetVisible(false);
    Lnum = MakeLabel(this, u"Lnum", u"", 0, 0, 10, 10);
    Lnum->SetVisible(false);
    Ldate = MakeLabel(this, u"Ldate", u"", 0, 0, 10, 10);
    Ldate->SetVisible(false);
    Lznum = MakeLabel(this, u"Lznum", u"", 0, 0, 10, 10);
    Lznum->SetVisible(false);

    MakeLabel(this, u"Lkiroku", u"読書の記録（リスト）：", 16, 56, 300, 22);
    LBkiroku = Make<vcl::TListBox>(this, u"LBkiroku", 16, 80, 520, 420);

    Panel1 = Make<vcl::TPanel>(this, u"Panel1", 552, 56, 412, 150);
    Panel1->SetCaption(u"");
    MakeLabel(Panel1, u"Ladd", u"読書記録の追加：", 8, 4, 200, 20);
    MakeLabel(Panel1, u"Leznum", u"登録番号で追加：", 8, 32, 130, 22);
    Eznum = Make<vcl::TEdit>(Panel1, u"Eznum", 140, 28, 120, 26);
    // The input method is off for digits here and in the date field, while the title field below
    // starts in hiragana.
    Eznum->SetImeMode(vcl::imClose);
    Eznum->SetHint(u"登録番号を指定して、読書記録に追加します。");
    MakeLabel(Panel1, u"Letitle", u"タイトルで検索：", 8, 64, 130, 22);
    Etitle = Make<vcl::TEdit>(Panel1, u"Etitle", 140, 60, 260, 26);
    Etitle->SetImeMode(vcl::imHira);
    MakeLabel(Panel1, u"Ledate", u"日付：", 8, 96, 60, 22);
    Edate = Make<vcl::TEdit>(Panel1, u"Edate", 140, 92, 120, 26);
    Edate->SetImeMode(vcl::imClose);
    MakeLabel(Panel1, u"Ldateform", u"形式： YYYY/MM/DD", 140, 120, 160, 20);
    Btoday = MakeButton(Panel1, u"Btoday", u"今日", 268, 92, 60, 26);
    Baddcan = MakeButton(Panel1, u"Baddcan", u"再入力", 336, 92, 64, 26);

    // Pmemo and Psyosi share the corner 552, 212, so whichever is shown has to be brought to the
    // front. Psyosi is the taller one and ends at 212 + 400 = 612, level with the bottom row of
    // buttons.
    Pmemo = MakePanel(this, u"Pmemo", 552, 212, 412, 288);
    MakeLabel(Pmemo, u"Lmemocap", u"メモの記録：", 8, 4, 200, 20);
    Ltitle = MakeLabel(Pmemo, u"Ltitle", u"", 8, 28, 396, 22);
    Mmemo = Make<vcl::TMemo>(Pmemo, u"Mmemo", 8, 54, 396, 180);
    Bmemook = MakeButton(Pmemo, u"Bmemook", u"追加・変更", 8, 244, 96, 32);
    // The tag is the index of the entry that the button will replace; -1 means that the entry is
    // new and gets appended.
    Bmemook->SetTag(-1);
    Bmemocan = MakeButton(Pmemo, u"Bmemocan", u"中　止", 112, 244, 80, 32);
    Bdel = MakeButton(Pmemo, u"Bdel", u"削除", 200, 244, 80, 32);
    // Stays disabled until LBkirokuClick has loaded a record.
    Bdel->SetEnabled(false);
    Bdel->SetHint(u"選択した読書記録を削除します。削除が有効になるのは、＜保存＞してからです。");
    Bzdel = MakeButton(Pmemo, u"Bzdel", u"消去", 288, 244, 80, 32);

    Psyosi = MakePanel(this, u"Psyosi", 552, 212, 412, 400);
    MakeLabel(Psyosi, u"Lsyosicap", u"検索資料一覧：", 8, 4, 200, 20);
    Lhitnum = MakeLabel(Psyosi, u"Lhitnum", u"", 300, 4, 100, 20);
    LBitiran = Make<vcl::TListBox>(Psyosi, u"LBitiran", 8, 28, 396, 160);
    LBitiran->SetHint(u"一覧から、読書記録に追加するデータを選んで下さい。");
    Lznum2 = MakeLabel(Psyosi, u"Lznum2", u"", 8, 196, 120, 22);
    Ltitle2 = MakeLabel(Psyosi, u"Ltitle2", u"", 8, 220, 396, 22);
    Ltyosya = MakeLabel(Psyosi, u"Ltyosya", u"", 8, 244, 396, 22);
    Mnaiyou = Make<vcl::TMemo>(Psyosi, u"Mnaiyou", 8, 268, 396, 80);
    Mnaiyou->SetReadOnly(true);
    BsyosiOK = MakeButton(Psyosi, u"BsyosiOK", u"この資料を採用", 8, 356, 140, 32);
    Bagain = MakeButton(Psyosi, u"Bagain", u"再検索", 160, 356, 100, 32);

    Pnickname = MakePanel(this, u"Pnickname", 200, 140, 520, 150);
    MakeLabel(Pnickname, u"Lnickcap", u"あなたのニックネームを登録して下さい。", 12, 10, 480, 22);
    Enickname = Make<vcl::TEdit>(Pnickname, u"Enickname", 12, 40, 300, 28);
    MakeLabel(Pnickname, u"Lnicknote", u"ニックネームはマイページだけで表示される名前です。", 12, 76, 480, 22);
    Bnickok = MakeButton(Pnickname, u"Bnickok", u"登録", 320, 40, 80, 28);
    Bnickcan = MakeButton(Pnickname, u"Bnickcan", u"中止", 408, 40, 80, 28);

    // The first-use panels lie over the record list, never over the record
    // panel's buttons on the right.
    Ppass = MakePanel(this, u"Ppass", 16, 80, 520, 336);
    vcl::TLabel* note = MakeLabel(
        Ppass, u"Lpassnote",
        u"マイページへのアクセスは、利用者ＩＤ、マイページアカウント名、パスワードが一致した時のみ可能です。このうち、"
        u"唯一利用者が変更できるのがパスワードです。変更したパスワードは、利用者以外知る方法がありませんので注意して下さ"
        u"い。",
        12, 8, 496, 88);
    note->SetWordWrap(true);
    MakeLabel(Ppass, u"Loldpass", u"現在のパスワード：", 12, 108, 200, 22);
    Eoldpass = Make<vcl::TEdit>(Ppass, u"Eoldpass", 220, 104, 240, 28);
    MakeLabel(Ppass, u"Lnewpass1", u"新しいパスワード：", 12, 146, 200, 22);
    Enewpass1 = Make<vcl::TEdit>(Ppass, u"Enewpass1", 220, 142, 240, 28);
    Enewpass1->SetHint(u"これから使用する、新しいパスワードを入力して下さい。（英数字のみ）");
    MakeLabel(Ppass, u"Lnewpass2", u"新しいパスワードの再入力：", 12, 184, 200, 22);
    Enewpass2 = Make<vcl::TEdit>(Ppass, u"Enewpass2", 220, 180, 240, 28);
    for (vcl::TEdit* e : {Eoldpass, Enewpass1, Enewpass2}) {
        e->SetPasswordChar(u'*');
        e->SetImeMode(vcl::imClose);
    }
    Bpassok = MakeButton(Ppass, u"Bpassok", u"変更", 220, 224, 100, 32);
    // Disabled to match the empty fields; ShowPasswordNeed takes over this state as soon as
    // something is typed.
    Bpassok->SetEnabled(false);
    Bpasscan = MakeButton(Ppass, u"Bpasscan", u"中止", 330, 224, 100, 32);
    Lpassneed = MakeLabel(Ppass, u"Lpassneed", kMypagePasswordNeedOld, 12, 266, 496, 56);
    Lpassneed->SetWordWrap(true);
    Lpassneed->Font().SetColor(vcl::clRed);

    Pfirst = MakePanel(this, u"Pfirst", 16, 424, 520, 92);
    Lfirst = MakeLabel(Pfirst, u"Lfirst", kMypageFirstText, 12, 6, 496, 60);
    Lfirst->SetWordWrap(true);
    Lclosefirst = MakeLink(Pfirst, u"Lclosefirst", u"閉じる", 440, 66, 70, 22);

    Bsaveexit = MakeButton(this, u"Bsaveexit", u"保存してログアウト", 16, 612, 180, 36);
    Bsaveexit->SetHint(u"マイページを保存してログアウトします。");
    BBclose = Make<vcl::TBitBtn>(this, u"BBclose", 204, 612, 140, 36);
    BBclose->SetCaption(u"ログアウト");
    BBclose->SetHint(u"変更などがあっても、保存しないでログアウトします。");
    Bfile = MakeButton(this, u"Bfile", u"ﾌｧｲﾙ出力", 352, 612, 120, 36);
    Bfile->SetHint(u"マイページのデータをファイル出力します。出力したファイルの取り出しについては、係の人に相談して下さい"
                   u"。");
    Bdelall = MakeButton(this, u"Bdelall", u"アカウントの削除", 400, 520, 136, 32);
    Bdelall->SetHint(u"あなたのマイページの全データとアカウントを削除します。復活できないので注意して下さい。");
    // The form is passed as owner, and an owner frees its components, so the destructor has no
    // delete for it.
    SDfile = new vcl::TSaveDialog(this, u"SDfile");
    SDfile->SetFilter(u"CSVファイル|*.csv|テキストファイル|*.txt");
    SDfile->SetDefaultExt(u"csv");

    OnActivate = [this](vcl::TObject* s) { FormActivate(s); };
    OnCloseQuery = [this](vcl::TObject* s, bool& c) { FormCloseQuery(s, c); };
    Lnickhenkou->OnClick = [this](vcl::TObject* s) { LnickhenkouClick(s); };
    Bnickok->OnClick = [this](vcl::TObject* s) { BnickokClick(s); };
    Bnickcan->OnClick = [this](vcl::TObject* s) { BnickcanClick(s); };
    Lphenkou->OnClick = [this](vcl::TObject* s) { LphenkouClick(s); };
    Eoldpass->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EoldpassKeyPress(s, k); };
    Enewpass1->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { Enewpass1KeyPress(s, k); };
    Enewpass2->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { Enewpass2KeyPress(s, k); };
    // The three fields share one check, because a change in any of them can complete or spoil the
    // set.
    for (vcl::TEdit* e : {Eoldpass, Enewpass1, Enewpass2})
        e->OnChange = [this](vcl::TObject*) { ShowPasswordNeed(); };
    Bpassok->OnClick = [this](vcl::TObject* s) { BpassokClick(s); };
    Bpasscan->OnClick = [this](vcl::TObject* s) { BpasscanClick(s); };
    Lclosefirst->OnClick = [this](vcl::TObject* s) { LclosefirstClick(s); };
    LBkiroku->OnClick = [this](vcl::TObject* s) { LBkirokuClick(s); };
    Bdel->OnClick = [this](vcl::TObject* s) { BdelClick(s); };
    Bmemook->OnClick = [this](vcl::TObject* s) { BmemookClick(s); };
    Bmemocan->OnClick = [this](vcl::TObject* s) { BmemocanClick(s); };
    Bzdel->OnClick = [this](vcl::TObject* s) { BzdelClick(s); };
    Eznum->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EznumKeyPress(s, k); };
    Etitle->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EtitleKeyPress(s, k); };
    LBitiran->OnClick = [this](vcl::TObject* s) { LBitiranClick(s); };
    BsyosiOK->OnClick = [this](vcl::TObject* s) { BsyosiOKClick(s); };
    Bagain->OnClick = [this](vcl::TObject* s) { BagainClick(s); };
    Baddcan->OnClick = [this](vcl::TObject* s) { BaddcanClick(s); };
    Btoday->OnClick = [this](vcl::TObject* s) { BtodayClick(s); };
    Edate->OnChange = [this](vcl::TObject* s) { EdateChange(s); };
    Bsaveexit->OnClick = [this](vcl::TObject* s) { BsaveexitClick(s); };
    // Logging out only asks the form to close; FormCloseQuery then offers to save pending changes
    // and clears the page.
    BBclose->OnClick = [this](vcl::TObject*) { Close(); };
    Bdelall->OnClick = [this](vcl::TObject* s) { BdelallClick(s); };
    Bfile->OnClick = [this](vcl::TObject* s) { BfileClick(s); };
    Lmyhelp->OnClick = [this](vcl::TObject* s) { LmyhelpClick(s); };
    MypageDialog = this;
}

TMypageDialog::~TMypageDialog()
{
    // Covers a dialog that is destroyed without having gone through FormCloseQuery.
    m_session.Clear();
    if (MypageDialog == this)
        MypageDialog = nullptr;
}

// Loads a page into the dialog, which is reused from one login to the next, so everything the
// previous reader may have left in panels and fields is reset here. The caller's session is empty
// afterwards.
void TMypageDialog::OpenPage(sx::kiosk::MyPageSession& session, bool initialPassword)
{
    m_session = std::move(session);
    // A moved-from object may still hold anything, so the caller's copy is emptied explicitly.
    session.Clear();
    m_changed = false;
    Lid->SetCaption(m_session.id);
    Luser->SetCaption(m_session.account);
    Lusername->SetCaption(m_session.nickname);
    Lfnm->SetCaption(m_session.path);
    // m_entries is the working copy that the handlers change. It must be filled before
    // ClearEntryFields below, which derives the next record number from the entry count.
    m_entries = m_session.records;
    plat::TStringList shown;
    for (const UnicodeString& entry : m_entries)
        shown.Add(sx::kiosk::EntryShownText(entry));
    // The list shows a display form of each entry but keeps the order of m_entries, so a selected
    // row can serve as an index into both.
    LBkiroku->Items().Assign(shown);
    Lfirst->SetCaption(kMypageFirstText);
    Ppass->SetVisible(false);
    Pfirst->SetVisible(false);
    Pmemo->SetVisible(false);
    Psyosi->SetVisible(false);
    Pnickname->SetVisible(false);
    for (vcl::TEdit* e : {Eoldpass, Enewpass1, Enewpass2, Eznum, Etitle, Edate, Enickname})
        e->SetText(u"");
    ShowPasswordNeed();
    Bdel->SetEnabled(false);
    ClearEntryFields();
    // With an initial password the password panel is open from the start, and the notice text is
    // swapped for the one about that password. The notice itself appears in FormActivate if
    // passwordIsAccount is set.
    if (initialPassword) {
        Lfirst->SetCaption(kMypageInitialPasswordText);
        Ppass->SetVisible(true);
    }
}

// Stores an entry in m_entries and in the list box together, so that their indexes keep matching.
// An index outside the entries, such as the -1 of a new record, appends; with five entries, 0 to 4
// replace and 5 appends.
void TMypageDialog::PutEntry(int at, const UnicodeString& entry)
{
    if (at < 0 || at >= static_cast<int>(m_entries.size())) {
        m_entries.push_back(entry);
        LBkiroku->Items().Add(sx::kiosk::EntryShownText(entry));
        return;
    }
    m_entries[static_cast<std::size_t>(at)] = entry;
    LBkiroku->Items().SetStrings(at, sx::kiosk::EntryShownText(entry));
}

// Runs whenever the form becomes active, not just once after OpenPage, so the notice comes back
// for as long as the password equals the account name.
void TMypageDialog::FormActivate(vcl::TObject*)
{
    if (MainForm)
        MainForm->StopIdleTimer();
    // While the password panel is open, the focus is not pulled away to the record fields.
    if (!Ppass->Visible())
        Eznum->SetFocus();
    if (m_session.passwordIsAccount)
        Pfirst->SetVisible(true);
    // Proposes the number of the next record: with 12 entries it is 13.
    Lnum->SetCaption(plat::IntToStr(EntryCount() + 1));
    Lnum->SetTag(EntryCount() + 1);
}

// Empties the session, the entries and the fields that show personal data. Running it twice does
// no harm, which matters because a successful save calls it and the close that follows calls it
// again. Whatever needs the path, the nickname or the entries must come before it.
void TMypageDialog::ForgetPage()
{
    m_session.Clear();
    for (vcl::TLabel* l : {Lusername, Lid, Luser, Ltitle, Lfnm})
        l->SetCaption(u"");
    for (vcl::TEdit* e : {Eoldpass, Enewpass1, Enewpass2, Enickname})
        e->SetText(u"");
    Mmemo->Clear();
    m_entries.clear();
    LBkiroku->Items().Clear();
    Pmemo->SetVisible(false);
}

// The common exit of every way to close. Pending changes are offered for saving; answering no
// drops them and lets the form close.
void TMypageDialog::FormCloseQuery(vcl::TObject*, bool& canClose)
{
    canClose = true;
    // The flag is tested first, so the question appears only when there is something to save.
    // Callers that have already saved or deleted the page reset m_changed before Close to keep it
    // from appearing.
    if (m_changed && vcl::Application->MessageBox(u"マイページを更新しますか？", u"更新の確認",
                                                  vcl::MB_YESNO | vcl::MB_ICONQUESTION) == vcl::IDYES) {
        // A page that could not be written stays open, so nothing is lost.
        if (SaveMyPageData() != 0) {
            canClose = false;
            return;
        }
    }
    // Reset so that the next reader's page does not start with this one's pending changes.
    m_changed = false;
    if (MainForm)
        MainForm->ResetIdleCount();
    // The login lives only while the dialog is open.
    ForgetPage();
}

// ---- nickname and password -------------------------------------------------

void TMypageDialog::LnickhenkouClick(vcl::TObject*)
{
    Pnickname->SetVisible(true);
    Pnickname->BringToFront();
    Enickname->SetFocus();
}

// The nickname goes to two places: into the session's lines and into the caption of Lusername.
// SaveMyPageData takes it from the caption, so the two have to be set together.
void TMypageDialog::BnickokClick(vcl::TObject*)
{
    vcl::ShowMessage(u"ニックネームの変更は、このページを保存しなければ有効になりません。");
    const UnicodeString nickname = sx::kiosk::StoredFieldText(Enickname->Text());
    sx::kiosk::SetNicknameLine(m_session.lines, nickname);
    m_changed = true;
    Lusername->SetCaption(nickname);
    Pfirst->SetVisible(false);
    Pnickname->SetVisible(false);
}

void TMypageDialog::BnickcanClick(vcl::TObject*)
{
    Pnickname->SetVisible(false);
}

void TMypageDialog::LphenkouClick(vcl::TObject*)
{
    // The fields may still hold text from an earlier attempt, so the prompt and the button are
    // brought in line with them before the panel shows.
    ShowPasswordNeed();
    Ppass->SetVisible(true);
    Ppass->BringToFront();
    Eoldpass->SetFocus();
}

void TMypageDialog::ShowPasswordNeed()
{
    // "変更" can be pressed once the three fields would make a change; until
    // then the panel says what is missing. The current password is checked
    // at the press.
    const UnicodeString oldText = Eoldpass->Text(), first = Enewpass1->Text(), second = Enewpass2->Text();
    // The first unmet condition gives the message. With the old password and one new password
    // typed but the repeat empty, the prompt asks for the repeat and does not yet report a
    // mismatch. An empty text means nothing is missing, which is also what enables the button.
    UnicodeString need;
    if (oldText.empty())
        need = kMypagePasswordNeedOld;
    else if (first.empty())
        need = kMypagePasswordNeedNew;
    else if (second.empty())
        need = kMypagePasswordNeedAgain;
    else if (second != first)
        need = u"パスワードが一致しません！";
    else if (!sx::kiosk::IsAcceptablePassword(first))
        need = kMypageBadNewPassword;
    Lpassneed->SetCaption(need);
    Bpassok->SetEnabled(need.empty());
}

// Checks the typed password against the digest held in the session; the session keeps no plain
// password to compare with. On a mismatch it tells the reader, empties the field and returns the
// focus there, so callers simply stop.
bool TMypageDialog::OldPasswordMatches()
{
    if (sx::VerifyPasswordDigest(Eoldpass->Text(), m_session.passwordDigest))
        return true;
    vcl::ShowMessage(u"現在のパスワードが不正です！");
    Eoldpass->SetText(u"");
    Eoldpass->SetFocus();
    return false;
}

void TMypageDialog::EoldpassKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != u'\r')
        return;
    // Setting the key to 0 consumes the Enter, so the edit control does not process it as well.
    key = 0;
    if (OldPasswordMatches())
        Enewpass1->SetFocus();
}

void TMypageDialog::Enewpass1KeyPress(vcl::TObject*, char16_t& key)
{
    if (key != u'\r')
        return;
    key = 0;
    Enewpass2->SetFocus();
}

// Enter in the last field runs the same three checks as the button, but only moves the focus to
// the button; the change itself is left to BpassokClick.
void TMypageDialog::Enewpass2KeyPress(vcl::TObject*, char16_t& key)
{
    if (key != u'\r')
        return;
    key = 0;
    if (!OldPasswordMatches())
        return;
    if (Enewpass2->Text() != Enewpass1->Text()) {
        vcl::ShowMessage(u"パスワードが一致しません！");
        return;
    }
    // A blank, comma or quote would break the account line; an empty one cannot be typed at the login.
    if (!sx::kiosk::IsAcceptablePassword(Enewpass1->Text())) {
        vcl::ShowMessage(kMypageBadNewPassword);
        return;
    }
    Bpassok->SetEnabled(true);
    Bpassok->SetFocus();
}

// Checks everything again, since the button can be enabled while the current password is still
// unverified. The new password takes effect in the session only; the file changes when the page is
// saved.
void TMypageDialog::BpassokClick(vcl::TObject*)
{
    if (!OldPasswordMatches())
        return;
    if (Enewpass2->Text() != Enewpass1->Text() || !sx::kiosk::IsAcceptablePassword(Enewpass1->Text())) {
        ShowPasswordNeed();
        return;
    }
    UnicodeString typed = Enewpass1->Text();
    const UnicodeString digest = sx::MakePasswordDigest(typed);
    vcl::ShowMessage(u"パスワードの変更は、このページを保存しなければ有効になりません。");
    // Without a digest the session keeps its old password, and the test further down leads to the
    // failure message.
    if (!digest.empty()) {
        m_session.passwordDigest = digest;
        // Must be compared before the typed text is wiped. A password equal to the account name
        // keeps the first-use notice coming up in FormActivate.
        m_session.passwordIsAccount = typed == m_session.account;
    }
    // The local plain copy is wiped as soon as the digest and the comparison no longer need it.
    sx::WipeText(typed);
    // The account line is rebuilt from the session, so the new digest has to be in m_session
    // before this call. m_changed is set only if the line was replaced.
    if (!digest.empty() && sx::kiosk::ReplaceAccountLine(m_session.lines, m_session))
        m_changed = true;
    else
        vcl::ShowMessage(u"パスワードの変更に失敗しました！（タグデータ不在）");
    Pfirst->SetVisible(false);
    Bpassok->SetEnabled(false);
    Ppass->SetVisible(false);
}

void TMypageDialog::BpasscanClick(vcl::TObject*)
{
    Bpassok->SetEnabled(false);
    Pfirst->SetVisible(false);
    Ppass->SetVisible(false);
}

// Closing the notice leads straight on to the password panel, where the reader can act on it.
void TMypageDialog::LclosefirstClick(vcl::TObject*)
{
    Pfirst->SetVisible(false);
    Ppass->SetVisible(true);
}

// ---- records ---------------------------------------------------------------

void TMypageDialog::ClearEntryFields()
{
    Lnum->SetCaption(plat::IntToStr(EntryCount() + 1));
    Lnum->SetTag(EntryCount() + 1);
    Bmemook->SetTag(-1);
    for (vcl::TLabel* l : {Ldate, Lznum, Ltitle, Lznum2, Ltitle2, Ltyosya})
        l->SetCaption(u"");
    for (vcl::TEdit* e : {Eznum, Etitle, Edate})
        e->SetText(u"");
    LBitiran->Items().Clear();
    Mnaiyou->Clear();
    Mmemo->Clear();
}

// Loads the selected record for editing. An entry splits into number, date, accession number,
// title and then the memo, so "3,2024/05/01,000123,Title" fills Lnum, Ldate, Lznum and Ltitle and
// leaves the memo empty.
void TMypageDialog::LBkirokuClick(vcl::TObject*)
{
    const int index = LBkiroku->ItemIndex();
    if (index < 0 || index >= EntryCount())
        return;
    Mmemo->Clear();
    const std::vector<UnicodeString> f = plat::SplitCommaText(m_entries[static_cast<std::size_t>(index)]);
    // With three fields or fewer there is no title at index 3, so such a record is refused before
    // anything is read from it.
    if (f.size() <= 3) {
        vcl::ShowMessage(u"この記録は変更できません！");
        return;
    }
    // The edits are what the reader sees, while the hidden labels are what BmemookClick stores;
    // both get the same values.
    Eznum->SetText(f[2]);
    Lznum->SetCaption(f[2]);
    Edate->SetText(f[1]);
    Ldate->SetCaption(f[1]);
    Lnum->SetCaption(f[0]);
    Ltitle->SetCaption(f[3]);
    if (f.size() > 4)
        Mmemo->SetText(sx::kiosk::MemoOfEntry(f));
    // Makes the next press of Bmemook replace this entry instead of appending a new one.
    Bmemook->SetTag(index);
    Bdel->SetEnabled(true);
    Pmemo->SetVisible(true);
    Pmemo->BringToFront();
    Mmemo->SetFocus();
}

void TMypageDialog::BdelClick(vcl::TObject*)
{
    const int index = LBkiroku->ItemIndex();
    if (index >= 0 && index < EntryCount()) {
        // Both removals use the same index, so the rows and the entries stay aligned.
        m_entries.erase(m_entries.begin() + index);
        LBkiroku->Items().Delete(index);
    }
    Pmemo->SetVisible(false);
    Bdel->SetEnabled(false);
}

// Clears only the screen and leaves a mark in the button's tag. The stored record is untouched
// until BmemookClick finds the 1 there.
void TMypageDialog::BzdelClick(vcl::TObject*)
{
    Bmemook->SetTag(-1);
    Lnum->SetCaption(u"");
    for (vcl::TLabel* l : {Ldate, Lznum, Ltitle})
        l->SetCaption(u"");
    for (vcl::TEdit* e : {Eznum, Etitle, Edate})
        e->SetText(u"");
    LBitiran->Items().Clear();
    Mmemo->Clear();
    Bzdel->SetTag(1);
}

// Stores what the memo panel holds, in one of two ways: after BzdelClick it blanks the memo of the
// selected record, otherwise it writes a new or edited entry.
void TMypageDialog::BmemookClick(vcl::TObject*)
{
    if (Bzdel->Tag() == 1) {
        const int index = LBkiroku->ItemIndex();
        if (index >= 0 && index < EntryCount()) {
            std::vector<UnicodeString> f = plat::SplitCommaText(m_entries[static_cast<std::size_t>(index)]);
            // A short record is stretched to four fields so that f[3] exists. The number, date,
            // accession number and title are kept, and only the memo is replaced by nothing.
            f.resize(std::max<std::size_t>(f.size(), 4));
            PutEntry(index, sx::kiosk::MyPageEntry(f[0], f[1], f[2], f[3], u""));
        }
        // The mark is used up here, so the next press stores an ordinary entry again.
        Bzdel->SetTag(0);
        m_changed = true;
        return;
    }
    const UnicodeString entry = sx::kiosk::MyPageEntry(Lnum->Caption(), Ldate->Caption(), Lznum->Caption(),
                                                       sx::kiosk::StoredFieldText(Ltitle->Caption()),
                                                       sx::kiosk::EncodeMemo(Mmemo->Text()));
    // Checked before anything is changed: an entry that is too long leaves the list alone and the
    // memo on the screen, where the reader can shorten it.
    if (!sx::kiosk::EntryFitsLine(entry)) {
        vcl::ShowMessage(sx::kiosk::kMyPageEntryTooLong);
        return;
    }
    // Has to come before ClearEntryFields, which sets the tag to -1 and counts the entries. When a
    // new record makes five entries, the next number offered is 6.
    PutEntry(Bmemook->Tag(), entry);
    ClearEntryFields();
    Eznum->SetFocus();
    m_changed = true;
}

void TMypageDialog::BmemocanClick(vcl::TObject*)
{
    ClearEntryFields();
    Pmemo->SetVisible(false);
    Eznum->SetFocus();
}

// Looks up a book and shows it in the fields of Psyosi, from which the callers or BsyosiOKClick
// copy it on. The holdings record, the master record and the parsing must all succeed, the first
// two reporting 1 and the last 0. On failure no label is touched and the result is false.
bool TMypageDialog::ReadBook(int n)
{
    sx::kiosk::CurrentRecords records;
    sx::kiosk::BookDetailFields fields;
    if (sx::kiosk::ReadHoldingsRecord(n) != 1 || sx::kiosk::ReadBookMasterRecord(n, records) != 1 ||
        sx::kiosk::ParseBookRecordFields(records.fullText, fields) != 0)
        return false;
    Lznum2->SetCaption(SixDigits(n));
    Ltitle2->SetCaption(fields.currentTitle);
    Ltyosya->SetCaption(fields.firstAuthor);
    Mnaiyou->SetText(fields.Mnaiyou);
    return true;
}

void TMypageDialog::EznumKeyPress(vcl::TObject*, char16_t& key)
{
    // Other keys pass through unchanged, and an empty field starts no lookup.
    if (key != u'\r' || Eznum->Text().empty())
        return;
    key = 0;
    const int n = sx::kiosk::AccessionOfTyped(Eznum->Text());
    if (!ReadBook(n)) {
        vcl::ShowMessage(u"指定した資料の書誌が見つかりません。");
        return;
    }
    // The typed number is replaced by its six-digit form, so an input read as 123 becomes "000123"
    // in the field and in the label that is stored.
    Eznum->SetText(Lznum2->Caption());
    Lznum->SetCaption(Lznum2->Caption());
    Etitle->SetText(Ltitle2->Caption());
    Ltitle->SetCaption(Ltitle2->Caption());
    // The book is shown for confirmation first; the memo panel opens when the reader accepts it
    // with BsyosiOK.
    Psyosi->SetVisible(true);
    Psyosi->BringToFront();
}

// Searches by title on Enter and lists the hits in Psyosi. The old list is cleared before the
// search, so a search without hits does not leave earlier results behind.
void TMypageDialog::EtitleKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != u'\r' || Etitle->Text().empty())
        return;
    key = 0;
    LBitiran->Items().Clear();
    sx::kiosk::HitList hits;
    const int count = sx::kiosk::SearchByKeyword(Etitle->Text(), hits);
    if (count <= 0) {
        Lhitnum->SetCaption(u"0 件");
        // An index that could not be read has told its error: it found nothing of it.
        if (count == 0)
            vcl::ShowMessage(u"見つかりませんでした！");
        return;
    }
    plat::TStringList lines;
    for (const UnicodeString& line : hits.mypage)
        lines.Add(line);
    LBitiran->Items().Assign(lines);
    Lhitnum->SetCaption(plat::IntToStr(count) + u" 件");
    Psyosi->SetVisible(true);
    Psyosi->BringToFront();
}

// Shows the details of the clicked hit. Nothing is adopted for the record until BsyosiOKClick.
void TMypageDialog::LBitiranClick(vcl::TObject*)
{
    const int index = LBitiran->ItemIndex();
    if (index < 0 || index >= LBitiran->Count())
        return;
    // Works on a copy of the row, with slashes turned into commas so that the comma splitter can
    // be used: "123/A/B" becomes "123,A,B" and gives three fields. A slash inside a title gives
    // more than three, and the reader is then asked to type the number and title.
    UnicodeString line = LBitiran->Items()[index];
    for (char16_t& c : line)
        if (c == u'/')
            c = u',';
    const std::vector<UnicodeString> f = plat::SplitCommaText(line);
    // A row of three fields without a number names no book and is passed over without a message.
    if (f.size() == 3 && f[0].empty())
        return;
    if (f.size() != 3 || !ReadBook(sx::kiosk::AccessionOfTyped(f[0])))
        vcl::ShowMessage(u"この資料は、自動取得できません。\n登録番号とタイトルをキーボードから入力して下さい。");
}

// Adopts the displayed book for the record being edited, then moves on to the memo panel.
void TMypageDialog::BsyosiOKClick(vcl::TObject*)
{
    // The copies must come before the Psyosi labels are blanked below, since those labels are
    // their source.
    Lznum->SetCaption(Lznum2->Caption());
    Eznum->SetText(Lznum2->Caption());
    Ltitle->SetCaption(Ltitle2->Caption());
    Etitle->SetText(Ltitle2->Caption());
    for (vcl::TLabel* l : {Lznum2, Ltitle2, Ltyosya})
        l->SetCaption(u"");
    Mnaiyou->Clear();
    Pmemo->SetVisible(true);
    Pmemo->BringToFront();
    Psyosi->SetVisible(false);
}

// Drops the displayed book and returns to the title field for another search.
void TMypageDialog::BagainClick(vcl::TObject*)
{
    for (vcl::TLabel* l : {Lznum2, Ltitle2, Ltyosya})
        l->SetCaption(u"");
    Mnaiyou->Clear();
    Eznum->SetText(u"");
    Etitle->SetText(u"");
    Psyosi->SetVisible(false);
    Etitle->SetFocus();
}

void TMypageDialog::BaddcanClick(vcl::TObject*)
{
    for (vcl::TLabel* l : {Lnum, Ldate, Lznum, Ltitle})
        l->SetCaption(u"");
    for (vcl::TEdit* e : {Eznum, Etitle, Edate})
        e->SetText(u"");
    Eznum->SetFocus();
}

void TMypageDialog::BtodayClick(vcl::TObject*)
{
    // Today as the kiosk's start fixes it, also outside junior mode.
    const sx::TodayValues& today = sx::Today();
    // A date value of 0 means none has been fixed, and the text is then computed from the current
    // clock. Writing it into Edate also brings it to Ldate through EdateChange.
    Edate->SetText(today.today != 0 ? today.dateText : sx::ComputeTodayValues(plat::Now(), 3).dateText);
}

void TMypageDialog::EdateChange(vcl::TObject*)
{
    // BmemookClick stores the caption of Ldate and not the edit's text, so each change has to be
    // carried over.
    Ldate->SetCaption(Edate->Text());
}

// ---- saving, export, the whole page ------------------------------------------

int TMypageDialog::SaveMyPageData()
{
    const std::vector<UnicodeString> lines =
        sx::kiosk::MyPageSaveLines(m_session, sx::kiosk::StoredFieldText(Lusername->Caption()), Entries());
    // An empty result is treated as a failure and never written, so it cannot replace the existing
    // file.
    if (lines.empty() || sx::kiosk::WriteMyPageFile(m_session.path, lines) != 0) {
        vcl::ShowMessage(kMypageNotSaved);
        return -1;
    }
    ForgetPage();
    return 0;
}

void TMypageDialog::BsaveexitClick(vcl::TObject*)
{
    if (SaveMyPageData() != 0)
        return;
    // Without this, Close would ask about saving once more, and a yes would try to save the
    // session that has just been emptied.
    m_changed = false;
    Close();
}

// Removes the page's file after a notice and a yes to the question; any other answer leaves
// everything as it was.
void TMypageDialog::BdelallClick(vcl::TObject*)
{
    vcl::ShowMessage(u"あなたのアカウントとマイページ情報を全て削除します。\n削除した情報は、復活できないので注意して下さい"
                     u"。");
    if (vcl::Application->MessageBox(u"本当に削除してよろしいか？", u"削除の確認",
                                     vcl::MB_YESNO | vcl::MB_ICONQUESTION) != vcl::IDYES)
        return;
    // The path lives in the session, so the file must be deleted before ForgetPage clears it.
    if (!m_session.path.empty())
        plat::DeleteFile(m_session.path);
    // Keeps FormCloseQuery from offering to save the page that was just deleted.
    m_changed = false;
    ForgetPage();
    Close();
}

// Exports the same entries that a save would write, to a file the reader chooses. The suggested
// name is the nickname followed by a fixed ending, so "abc" gives "abc読書記録". Cancelling the dialog
// writes nothing.
void TMypageDialog::BfileClick(vcl::TObject*)
{
    SDfile->SetFileName(Lusername->Caption() + u"読書記録");
    if (!SDfile->Execute())
        return;
    const UnicodeString path = SDfile->FileName();
    sx::kiosk::ExportMyPageRecords(path, Entries());
    if (plat::FileExists(path))
        vcl::ShowMessage(path + u" に保存しました。");
    else
        vcl::ShowMessage(kMypageNotSaved);
}

void TMypageDialog::LmyhelpClick(vcl::TObject*)
{
    // The help window is created elsewhere and its global is null while none exists; the link then
    // does nothing.
    if (MyhelpDialog)
        MyhelpDialog->Show();
}
