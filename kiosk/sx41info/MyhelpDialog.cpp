/*
 * Builds a window that lays the fixed help paragraphs out from top to bottom as labels, with a
 * close button under the last one, and registers itself in the MyhelpDialog global so that other
 * forms can show it.
 */
#include "MyhelpDialog.h"

#include "FormKit.h"
#include "vcl/Vcl.h"

TMyhelpDialog* MyhelpDialog = nullptr;

namespace {

// One element is one paragraph and one label. Neighbouring literals without a comma between them
// join into a single paragraph, so a comma added at such a break would split it into two labels.
const char16_t* const kHelpTexts[] = {
    u"①最初にマイページを開いた時、必ずパスワードを変更してください。パスワードがユーザー名（アカウント名）と同じ場合は"
    u"、マイページへの読書記録の自動保存は行われません。",
    u"ID番号とユーザー名には、秘密性はありません。パスワードが唯一、あなたのプライバシーを護ります。",
    u"また、パスワードを忘れると、マイページにアクセスできなくなるので、注意してください。",
    u"②カウンターから借りた本は、自動的に読書記録としてマイページに追加されます。また、マイページを開いて、記録された"
    u"データを削除したり、感想などのメモを記入したりできます。",
    u"マイページは、あなた以外の人は、開くことはできません。",
    u"③マイページへは、図書館からの貸出以外で読書した本も、読書記録として追加することができます。",
    u"読書記録の追加方法：",
    u"・マイページで、「登録番号」（バーコード番号）を指定して本を探して追加する。",
    u"・マイページで、「タイトルなど」で検索して、一覧から本を探して追加する。",
    u"いったん読書記録に本を追加してから、感想などのメモを記録することができます。",
    u"④読書記録は、ファイル出力を行うことで、データを取り出すことができます。",
    u"マイページから、＜ファイル出力＞ボタンをクリックして、場所とファイル名を指定して出力します。",
    u"⑤卒業後は、図書館の管理者が卒業生の全てのマイページを削除しますが、自分自身でいつでもマイページの全データを削除"
    u"することができます。",
    u"マイページのデータを削除すると、マイページは使えなくなります。もし、再度利用する場合は、アカウントを再作成する必"
    u"要があるので、図書館の先生に相談してください。",
    u"⑥マイページでの情報の追加・変更・削除は、＜保存してログアウト＞ボタンをクリックしなければ、有効になりません。保"
    u"存しないでログアウトすると、変更は反映されませんので、ご注意ください。",
};

} // namespace

TMyhelpDialog::TMyhelpDialog(vcl::TComponent* owner) : vcl::TForm(owner, u"MyhelpDialog")
{
    SetCaption(u"マイページの使い方");
    SetClientSize(720, 640);
    SetPosition(vcl::poScreenCenter);
    int top = 12;
    int index = 1;
    // Each label's height decides where the next one starts: the first paragraph is longer than 44
    // characters, so it takes 44 pixels from 12 and the second starts at 12 + 44 + 12 = 68.
    for (const char16_t* text : kHelpTexts) {
        const UnicodeString name = u"Lhelp" + plat::IntToStrZ(index++, 2);
        // The long paragraphs take two lines.
        const int height = UnicodeStringView(text).size() > 44 ? 44 : 22;
        vcl::TLabel* label = kiosk_forms::MakeLabel(this, name.c_str(), text, 16, top, 688, height);
        label->SetWordWrap(true);
        texts.push_back(label);
        top += height + 12;
    }
    Bclose = kiosk_forms::Make<vcl::TButton>(this, u"Bclose", 600, top, 100, 32);
    Bclose->SetCaption(u"閉じる");
    Bclose->OnClick = [this](vcl::TObject*) { Close(); };
    MyhelpDialog = this;
}

TMyhelpDialog::~TMyhelpDialog()
{
    // Only the registered instance clears the global; if a later dialog has replaced it, that
    // pointer must stay.
    if (MyhelpDialog == this)
        MyhelpDialog = nullptr;
}
