#pragma once
// My Page: the pupil's reading records, opened by the main form's login.
// Every change stays in the dialog until "保存してログアウト" (or Yes at
// closing) writes the page; the dialog holds the password only as a digest
// and forgets the login whenever it closes.
#include "kiosk/MyPageFiles.h"
#include "vcl/Forms.h"

namespace vcl {
class TLabel;
class TEdit;
class TButton;
class TBitBtn;
class TListBox;
class TMemo;
class TPanel;
class TSaveDialog;
} // namespace vcl

class TMypageDialog : public vcl::TForm {
public:
    explicit TMypageDialog(vcl::TComponent* owner);
    ~TMypageDialog() override;

    vcl::TLabel* Lusername = nullptr; // the nickname
    vcl::TLabel* Lid = nullptr;
    vcl::TLabel* Luser = nullptr;
    vcl::TLabel* Lfnm = nullptr; // hidden: the page's path
    vcl::TLabel* Lnickhenkou = nullptr;
    vcl::TLabel* Lphenkou = nullptr;
    vcl::TLabel* Lmyhelp = nullptr;
    vcl::TListBox* LBkiroku = nullptr;
    vcl::TLabel* Lnum = nullptr;  // hidden
    vcl::TLabel* Ldate = nullptr; // hidden
    vcl::TLabel* Lznum = nullptr; // hidden
    // Adding a record.
    vcl::TPanel* Panel1 = nullptr;
    vcl::TEdit* Eznum = nullptr;
    vcl::TEdit* Etitle = nullptr;
    vcl::TEdit* Edate = nullptr;
    vcl::TButton* Btoday = nullptr;
    vcl::TButton* Baddcan = nullptr;
    // The memo of one record.
    vcl::TPanel* Pmemo = nullptr;
    vcl::TLabel* Ltitle = nullptr;
    vcl::TMemo* Mmemo = nullptr;
    vcl::TButton* Bmemook = nullptr; // tag: -1 a new entry, else the entry edited
    vcl::TButton* Bmemocan = nullptr;
    vcl::TButton* Bdel = nullptr;
    vcl::TButton* Bzdel = nullptr; // tag: the erase mark
    // Books found.
    vcl::TPanel* Psyosi = nullptr;
    vcl::TListBox* LBitiran = nullptr;
    vcl::TLabel* Lhitnum = nullptr;
    vcl::TLabel* Lznum2 = nullptr;
    vcl::TLabel* Ltitle2 = nullptr;
    vcl::TLabel* Ltyosya = nullptr;
    vcl::TMemo* Mnaiyou = nullptr;
    vcl::TButton* BsyosiOK = nullptr;
    vcl::TButton* Bagain = nullptr;
    // Nickname, password, first use.
    vcl::TPanel* Pnickname = nullptr;
    vcl::TEdit* Enickname = nullptr;
    vcl::TButton* Bnickok = nullptr;
    vcl::TButton* Bnickcan = nullptr;
    vcl::TPanel* Ppass = nullptr;
    vcl::TEdit* Eoldpass = nullptr;
    vcl::TEdit* Enewpass1 = nullptr;
    vcl::TEdit* Enewpass2 = nullptr;
    vcl::TButton* Bpassok = nullptr;
    vcl::TButton* Bpasscan = nullptr;
    vcl::TLabel* Lpassneed = nullptr; // what "変更" still needs
    vcl::TPanel* Pfirst = nullptr;
    vcl::TLabel* Lfirst = nullptr;
    vcl::TLabel* Lclosefirst = nullptr;
    // Closing and the whole page.
    vcl::TButton* Bsaveexit = nullptr;
    vcl::TBitBtn* BBclose = nullptr;
    vcl::TButton* Bdelall = nullptr;
    vcl::TButton* Bfile = nullptr;
    vcl::TSaveDialog* SDfile = nullptr;

    // The login's result: the page it opened (taken over and cleared in
    // `session`) and whether the password is still the first one.
    void OpenPage(sx::kiosk::MyPageSession& session, bool initialPassword);
    bool Changed() const { return m_changed; }
    // The record entries "number,date,accession,title,memo" in list order;
    // the list shows each as date, title and memo.
    const std::vector<UnicodeString>& Entries() const { return m_entries; }
    const sx::kiosk::MyPageSession& Session() const { return m_session; }

    void FormActivate(vcl::TObject* sender);
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
    void LnickhenkouClick(vcl::TObject* sender);
    void BnickokClick(vcl::TObject* sender);
    void BnickcanClick(vcl::TObject* sender);
    void LphenkouClick(vcl::TObject* sender);
    void EoldpassKeyPress(vcl::TObject* sender, char16_t& key);
    void Enewpass1KeyPress(vcl::TObject* sender, char16_t& key);
    void Enewpass2KeyPress(vcl::TObject* sender, char16_t& key);
    void BpassokClick(vcl::TObject* sender);
    void BpasscanClick(vcl::TObject* sender);
    void LclosefirstClick(vcl::TObject* sender);
    void LBkirokuClick(vcl::TObject* sender);
    void BdelClick(vcl::TObject* sender);
    void BmemookClick(vcl::TObject* sender);
    void BmemocanClick(vcl::TObject* sender);
    void BzdelClick(vcl::TObject* sender);
    void EznumKeyPress(vcl::TObject* sender, char16_t& key);
    void EtitleKeyPress(vcl::TObject* sender, char16_t& key);
    void LBitiranClick(vcl::TObject* sender);
    void BsyosiOKClick(vcl::TObject* sender);
    void BagainClick(vcl::TObject* sender);
    void BaddcanClick(vcl::TObject* sender);
    void BtodayClick(vcl::TObject* sender);
    void EdateChange(vcl::TObject* sender);
    void BsaveexitClick(vcl::TObject* sender);
    void BdelallClick(vcl::TObject* sender);
    void BfileClick(vcl::TObject* sender);
    void LmyhelpClick(vcl::TObject* sender);

private:
    // 0 written; else the save's failure was shown and the page stays open.
    int SaveMyPageData();
    void ForgetPage();
    void ClearEntryFields();
    bool ReadBook(int n);
    bool OldPasswordMatches();
    int EntryCount() const { return static_cast<int>(m_entries.size()); }
    // Entry `at` replaced (appended when `at` is no entry), in the list too.
    void PutEntry(int at, const UnicodeString& entry);
    void ShowPasswordNeed();

    sx::kiosk::MyPageSession m_session;
    std::vector<UnicodeString> m_entries;
    bool m_changed = false;
    bool m_newPasswordIsAccount = false;
};

inline constexpr const char16_t* kMypageFirstText =
    u"ようこそマイページへ。　このページには、あなたの貸出記録が保存されます。このページのプライバシーを守る為に、まずパ"
    u"スワードを変更して下さい。";
inline constexpr const char16_t* kMypageInitialPasswordText =
    u"パスワードが初期設定のままです！　このままではプライバシーが保護できません。　必ず変更して下さい。";
inline constexpr const char16_t* kMypageNotSaved = u"保存できませんでした！";
inline constexpr const char16_t* kMypagePasswordNeedOld = u"現在のパスワードを入力して下さい。";
inline constexpr const char16_t* kMypagePasswordNeedNew = u"新しいパスワードを入力して下さい。";
inline constexpr const char16_t* kMypagePasswordNeedAgain = u"新しいパスワードを、もう一度入力して下さい。";
inline constexpr const char16_t* kMypageBadNewPassword =
    u"パスワードには、空白・カンマ・引用符を使わないで下さい。";

// The program's instance, as the forms reach each other.
extern TMypageDialog* MypageDialog;
