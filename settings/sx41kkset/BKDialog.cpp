/*
 * Lays out a fixed help text from a table: each entry becomes one label, styled by its kind and
 * placed below the one before. The running top position carries from label to label, then places
 * the close button and sets the window height, so a longer or added entry needs no other change.
 */
#include "BKDialog.h"

#include "vcl/Vcl.h"

namespace {

enum class Kind { Title, Heading, Paragraph, RedLine };

struct Line {
    Kind kind;
    const char16_t* text;
};

// Shown in this order. The split literals of a paragraph join into one string, so the breaks here
// are not line breaks in the window.
const Line kLines[] = {
    {Kind::Title, u"バックアップについて"},
    {Kind::Heading, u"◇バックアップの重要性："},
    {Kind::Paragraph, u"図書管理システムが、他のソフトと大きく異なるのは、そのデータ量の大きさでしょう。何万冊という資"
                      u"料のデータベースは、図書館の財産そのものと言えます。事故や故障や人為ミスで、一瞬にしてデータを"
                      u"失う事もあります。そんな時、バックアップデータが何重にもあれば安心です。"},
    {Kind::Heading, u"◇バックアップの危険性："},
    {Kind::Paragraph, u"ほとんどのバックアップは、以前のバックアップデータに「上書き」する形で実行されます。その為、万"
                      u"一、不正なデータでバックアップを行うと、バックアップ前までは正常だったバックアップデータが、不"
                      u"正なデータに書き換えられてしまします。　このことは、次の教訓を提起します。"},
    {Kind::RedLine, u"運用に異状があった時は、バックアップしてはいけない！"},
    {Kind::Paragraph,
     u"コンピュータシステムのバックアップは、バックアップ開始のボタンをクリックするだけで、自動的に実行されます。一旦バ"
     u"ックアップが始まると、途中で中止することはほとんど不可能です。ボタンをクリックしてからでは遅いのです。"},
    {Kind::RedLine, u"バックアップ前に、運用に問題が無かったことをしっかり確認した上で、ボタンを押しましょう。"},
    {Kind::Heading, u"◇世代バックアップ："},
    {Kind::Paragraph, u"異なる日付けで作成したバックアップデータを「世代」とよびます。一般的に、３世代のバックアップデ"
                      u"ータを確保することが推奨されています。もちろん、世代数は多いほど安心ですが、管理が面倒になるの"
                      u"で、確実に運用できる範囲でバックアップ計画を立てましょう。"},
    {Kind::Heading, u"◇バックアップスケジュール"},
    {Kind::Paragraph,
     u"複数の端末で運用する場合は、端末毎にバックアップのスケジュールが重ならないように指定します。（２端末なら奇数日と"
     u"偶数日、３端末以上なら、端末毎に曜日を違える　など）　　１台のコンピュータで運用する場合は、複数のバックアップＨ"
     u"Ｄを接続するか、高速なリムーバブルメディアにバックアップを行います。"},
};

} // namespace

TBKDialog::TBKDialog(vcl::TComponent* owner) : vcl::TForm(owner, u"BKDialog")
{
    SetCaption(u"バックアップについて");
    SetBorderStyle(vcl::bsDialog);
    SetPosition(vcl::poMainFormCenter);
    int top = 12;
    int n = 0;
    for (const Line& line : kLines) {
        auto* label = new vcl::TLabel(this, u"Label" + plat::IntToStr(++n));
        // A Paragraph matches no branch and keeps the font as the label was created with.
        if (line.kind == Kind::Title) {
            label->Font().SetSize(12);
            label->Font().SetStyle({vcl::fsBold});
        } else if (line.kind == Kind::Heading) {
            label->Font().SetStyle({vcl::fsBold});
        } else if (line.kind == Kind::RedLine) {
            label->Font().SetColor(vcl::clRed);
            label->Font().SetStyle({vcl::fsBold});
        }
        // Wrapped at the dialog's width and as tall as its text needs in the
        // font it is shown in, so no line is cut off.
        label->SetAutoSize(false);
        label->SetWordWrap(true);
        label->SetBounds(16, top, 560, 18);
        label->SetCaption(line.text);
        // Switched on only after width, wrapping and text are set, so that the height read next is
        // that of the wrapped text and not the provisional 18.
        label->SetAutoSize(true);
        // A label 18 high at top 12 puts the next one at 12 + 18 + 4 = 34.
        top += label->Height() + 4;
    }
    BBclose = new vcl::TBitBtn(this, u"BBclose");
    BBclose->SetCaption(u"閉じる");
    BBclose->SetModalResult(vcl::mrOk);
    BBclose->SetCancel(true);
    BBclose->SetBounds(480, top + 4, 96, 30);
    // The width is the label's 560 with 16 on both sides; the height leaves 46 - 4 - 30 = 12 below
    // the button.
    SetClientSize(592, top + 46);
}
