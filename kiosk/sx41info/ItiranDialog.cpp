#include "ItiranDialog.h"

TItiranDialog* ItiranDialog = nullptr;

TItiranDialog::TItiranDialog(vcl::TComponent* owner) : vcl::TForm(owner, u"ItiranDialog")
{
    SetCaption(u"一覧");
    SetClientSize(1000, 640);
    SetPosition(vcl::poScreenCenter);
    ItiranDialog = this;
}

TItiranDialog::~TItiranDialog()
{
    if (ItiranDialog == this)
        ItiranDialog = nullptr;
}
