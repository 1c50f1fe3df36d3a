#include "MyhelpDialog.h"

TMyhelpDialog* MyhelpDialog = nullptr;

TMyhelpDialog::TMyhelpDialog(vcl::TComponent* owner) : vcl::TForm(owner, u"MyhelpDialog")
{
    SetCaption(u"マイページのつかいかた");
    SetClientSize(700, 500);
    SetPosition(vcl::poScreenCenter);
    MyhelpDialog = this;
}

TMyhelpDialog::~TMyhelpDialog()
{
    if (MyhelpDialog == this)
        MyhelpDialog = nullptr;
}
