#include "EnvDialog.h"

#include "MainForm.h"

TEnvDialog* EnvDialog = nullptr;

namespace {

bool AdministratorMode()
{
    return MainForm && MainForm->Mode() == sx::kiosk::RunMode::Administrator;
}

} // namespace

TEnvDialog::TEnvDialog(vcl::TComponent* owner) : vcl::TForm(owner, u"EnvDialog")
{
    SetCaption(u"インフォメーションの設定");
    SetClientSize(900, 640);
    SetPosition(vcl::poScreenCenter);
    OnCreate = [this](vcl::TObject* s) { FormCreate(s); };
    OnCloseQuery = [this](vcl::TObject* s, bool& canClose) { FormCloseQuery(s, canClose); };
    EnvDialog = this;
}

TEnvDialog::~TEnvDialog()
{
    if (EnvDialog == this)
        EnvDialog = nullptr;
}

void TEnvDialog::FormCreate(vcl::TObject*)
{
    if (!AdministratorMode())
        return;
    MainForm->SetWindowState(vcl::wsMinimized);
    MainForm->Show();
    ShowModal();
}

void TEnvDialog::FormCloseQuery(vcl::TObject*, bool& canClose)
{
    canClose = true;
    // The main window's close leaves the register and writes the end line.
    if (AdministratorMode())
        MainForm->Close();
}
