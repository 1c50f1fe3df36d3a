#include "EnvDialog.h"

TEnvDialog* EnvDialog = nullptr;

TEnvDialog::TEnvDialog(vcl::TComponent* owner) : vcl::TForm(owner, u"EnvDialog")
{
    SetCaption(u"設定");
    SetClientSize(900, 640);
    SetPosition(vcl::poScreenCenter);
    EnvDialog = this;
}

TEnvDialog::~TEnvDialog()
{
    if (EnvDialog == this)
        EnvDialog = nullptr;
}
