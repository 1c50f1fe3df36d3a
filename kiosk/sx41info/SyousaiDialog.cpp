#include "SyousaiDialog.h"

#include "vcl/StdCtrls.h"

TSyousaiDialog* SyousaiDialog = nullptr;

TSyousaiDialog::TSyousaiDialog(vcl::TComponent* owner) : vcl::TForm(owner, u"SyousaiDialog")
{
    SetCaption(u"詳細");
    SetClientSize(1000, 640);
    SetPosition(vcl::poScreenCenter);
    Bhenkou = new vcl::TButton(this, u"Bhenkou");
    Bhenkou->SetCaption(u"変更");
    Bhenkou->SetBounds(880, 590, 100, 36);
    Bhenkou->SetVisible(false);
    SyousaiDialog = this;
}

TSyousaiDialog::~TSyousaiDialog()
{
    if (SyousaiDialog == this)
        SyousaiDialog = nullptr;
}
