/*
 * Shows a fixed explanation of the barcode number formats in a modal-style dialog. The constructor
 * walks a table of texts, stacks one wrapped label per entry, then places the close button and
 * fits the window to the result.
 */
#include "TourokuDialog.h"

#include "vcl/Vcl.h"

namespace {

struct Line {
    const char16_t* text;
    vcl::TColor color;
    bool bold;
};

// Table order is display order. Adjacent literals join without a gap, so a break inside "V4.1"
// does not show; a comma between them would split the entry.
const Line kLines[] = {
    {u"登録番号について：", vcl::clWindowText, true},
    {u"※ ShelvixV4とV4.1のバーコード形式は同じです。", vcl::clRed, false},
    {u"ShelvixV4."
     u"1で使用する登録番号は、学校番号付き１０桁バーコードですが、カスタム設定により、本に添付するバーコードや利用者カ"
     u"ードのバーコードの桁数を変更して運用することができる場合があります。",
     vcl::clWindowText, false},
    {u"ShelvixV4.1は、標準の１０桁バーコードで利用すると最も効率的に運用できますが、V4.1形式７桁バーコードや、V3."
     u"2以前のバージョンで使用していた形式のバーコードでも運用できるようになっています。",
     vcl::clWindowText, false},
    {u"V4.1　10桁　標準　蔵書バーコード館番号付き（  0 + sss+zzzzzz）", vcl::clWindowText, false},
    {u"V4.1　10桁　標準　利用者バーコード館番号付き（A+sss+yy+uuuu）", vcl::clWindowText, false},
    {u"V4.1　７桁　蔵書バーコード（  0 + zzzzzz）", vcl::clWindowText, false},
    {u"V4.1　７桁　利用者バーコード（A+yy+uuuu）", vcl::clWindowText, false},
    {u"V3.2　10桁　蔵書バーコード館番号付き（  ssss+0+zzzzz）", vcl::clWindowText, false},
    {u"注：先頭の ｓ は 0 に読み換えします。", vcl::clWindowText, false},
    {u"V3.2  ６桁　蔵書バーコード（ 0 + zzzzz ）", vcl::clWindowText, false},
    {u"V3.2  ６桁　利用者バーコード（ 9 + yy + uuu ）", vcl::clWindowText, false},
    {u"s=館番号　　z=蔵書番号", vcl::clWindowText, false},
    {u"A=利用者識別　y=入学年度　　u=利用者番号", vcl::clWindowText, false},
    {u"まだバーコードの桁数を決めていない場合は、Shelvix標準の１０桁バーコードで運用して下さい。既に上記とは形式の異な"
     u"るバーコードを使用している場合は、カスタム設定で、そのまま使用できるように設定することができるかもしれません。（"
     u"制約があるので、必ず使用できるとは限りません。）",
     vcl::clWindowText, false},
    {u"＜蔵書登録番号について＞", vcl::clWindowText, true},
    {u"・将来を含めて、他校との間で相互貸借を行う可能性があれば、「学校番号」を付与して下さい。", vcl::clWindowText,
     false},
    {u"・ShelvixV3.2以前で使用していた６桁バーコードは、そのまま使用することができます。", vcl::clWindowText, false},
    {u"＜利用者登録番号について＞", vcl::clWindowText, true},
    {u"・利用者登録番号には、基本的には「学校番号」は必要ありませんが、自校の生徒が自分の利用者カードを使って、他校で借"
     u"出しするような運用を行う場合には、必ず「学校番号」を付加して下さい。",
     vcl::clWindowText, false},
};

} // namespace

// Everything created here is owned by the form, which frees it.
TTourokuDialog::TTourokuDialog(vcl::TComponent* owner) : vcl::TForm(owner, u"TourokuDialog")
{
    SetCaption(u"システム設定・このメニューの説明");
    SetBorderStyle(vcl::bsDialog);
    SetPosition(vcl::poMainFormCenter);
    int top = 12;
    int n = 0;
    for (const Line& line : kLines) {
        // The counter gives each label its own name, Label1 onwards, since component names must be
        // unique within one owner.
        auto* label = new vcl::TLabel(this, u"Label" + plat::IntToStr(++n));
        label->Font().SetColor(line.color);
        if (line.bold)
            label->Font().SetStyle({vcl::fsBold});
        // As tall as the wrapped text needs, so no line is cut off.
        label->SetAutoSize(false);
        label->SetWordWrap(true);
        // Fixes the width at 620 while auto-size is off; turning it on after the caption is set
        // lets the height grow with the wrapped text.
        label->SetBounds(16, top, 620, 18);
        label->SetCaption(line.text);
        label->SetAutoSize(true);
        // Uses the final height: a first label 18 high puts the next at 12 + 18 + 4 = 34.
        top += label->Height() + 4;
    }
    BBclose = new vcl::TBitBtn(this, u"BBclose");
    BBclose->SetCaption(u"閉じる");
    // The modal result closes the dialog when shown modally, and the cancel setting lets Esc press
    // the button.
    BBclose->SetModalResult(vcl::mrOk);
    BBclose->SetCancel(true);
    // The right edge, 540 + 96 = 636, lines up with that of the labels, 16 + 620.
    BBclose->SetBounds(540, top + 4, 96, 30);
    // Comes last because it needs the final `top`: 4 above the button, 30 for it and 12 below make
    // 46.
    SetClientSize(652, top + 46);
}
