#include "MypageDialog.h"

#include "vcl/StdCtrls.h"

TMypageDialog* MypageDialog = nullptr;

TMypageDialog::TMypageDialog(vcl::TComponent* owner) : vcl::TForm(owner, u"MypageDialog")
{
    SetCaption(u"マイページ");
    SetClientSize(900, 600);
    SetPosition(vcl::poScreenCenter);
    LBitiran = new vcl::TListBox(this, u"LBitiran");
    LBitiran->SetBounds(16, 16, 420, 560);
    Ltitle2 = new vcl::TLabel(this, u"Ltitle2");
    Ltitle2->SetBounds(452, 16, 430, 24);
    Ltitle2->SetCaption(u"");
    Ltyosya = new vcl::TLabel(this, u"Ltyosya");
    Ltyosya->SetBounds(452, 48, 430, 24);
    Ltyosya->SetCaption(u"");
    Mnaiyou = new vcl::TMemo(this, u"Mnaiyou");
    Mnaiyou->SetBounds(452, 80, 430, 200);
    Mnaiyou->SetReadOnly(true);
    MypageDialog = this;
}

TMypageDialog::~TMypageDialog()
{
    if (MypageDialog == this)
        MypageDialog = nullptr;
}
