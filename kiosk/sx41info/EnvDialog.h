#pragma once
// The kiosk settings dialog. In administrator mode it is the kiosk: it opens
// at start over the minimised main window, and closing it ends the program.
#include "vcl/Forms.h"

class TEnvDialog : public vcl::TForm {
public:
    explicit TEnvDialog(vcl::TComponent* owner);
    ~TEnvDialog() override;

    void FormCreate(vcl::TObject* sender);
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
};

// The program's instance, as the forms reach each other.
extern TEnvDialog* EnvDialog;
