/*
 * Turns a table of texts into a tabbed window, with one sheet and one read-only memo for each
 * entry of kPages. The constructor builds every page and publishes the dialog in the global
 * HelpDialog, through which callers choose a page by index.
 */
#include "HelpDialog.h"

#include "vcl/Vcl.h"

THelpDialog* HelpDialog = nullptr;

namespace {

struct HelpPage {
    const char16_t* name;
    const char16_t* caption;
    const char16_t* text;
};

// The order is the index ShowPage takes. The file registration dialog asks for 1, so a page
// inserted before that entry would shift its help.
const HelpPage kPages[] = {
    {u"TShelp1", u"利用者の登録・修正・更新",
     u"左の「学年フォルダー」または「入学年度」を選ぶと、登録されている利用者が表示されます。\r\n"
     u"利用者をクリックすると、下の入力欄で内容を修正できます。\r\n"
     u"「新規IDを発行」を押すと、新しいＩＤ番号で利用者を登録できます。\r\n"
     u"「連続して処理する」にチェックを付けると、保存の後に次の利用者へ進みます。"},
    {u"TShelp2", u"ファイルを利用して登録",
     u"メニューの「ファイルを利用して登録」から、名簿ファイルの利用者をまとめて登録できます。"},
    {u"TShelp3", u"ファイルを利用して更新",
     u"メニューの「ファイルを利用して更新」から、進級した生徒の学年・組・席をまとめて更新できます。"},
    {u"TShelp4", u"マイページのユーザー管理",
     u"マイページのアカウントは、ファイルを利用した登録で利用者ごとに設定されます。"},
};

} // namespace

THelpDialog::THelpDialog(vcl::TComponent* owner) : vcl::TForm(owner, u"HelpDialog")
{
    HelpDialog = this;
    SetCaption(u"このメニューについて");
    SetPosition(vcl::poScreenCenter);
    // Wide enough for all four page tabs side by side.
    SetClientSize(700, 340);
    PChelp = new vcl::TPageControl(this, u"PChelp");
    PChelp->SetBounds(8, 8, 684, 276);
    for (const HelpPage& page : kPages) {
        auto* sheet = new vcl::TTabSheet(PChelp, page.name);
        sheet->SetCaption(page.caption);
        auto* memo = new vcl::TMemo(sheet, UnicodeString(page.name) + u"memo");
        memo->SetAlign(vcl::alClient);
        memo->SetReadOnly(true);
        memo->SetWordWrap(true);
        memo->SetText(page.text);
    }
    Bclose = new vcl::TButton(this, u"Bclose");
    Bclose->SetBounds(592, 296, 100, 32);
    Bclose->SetCaption(u"閉じる");
    Bclose->OnClick = [this](vcl::TObject*) { Close(); };
}

// The controls go first, while the global may still name this dialog; it is cleared only if no
// other instance has replaced it.
THelpDialog::~THelpDialog()
{
    DestroyComponents();
    if (HelpDialog == this)
        HelpDialog = nullptr;
}

// The page is chosen before Show, so the window opens on it.
void THelpDialog::ShowPage(int index)
{
    PChelp->SetActivePageIndex(index);
    Show();
}
