#pragma once
// The kiosk settings dialog.
#include "vcl/Forms.h"

class TEnvDialog : public vcl::TForm {
public:
    explicit TEnvDialog(vcl::TComponent* owner);
    ~TEnvDialog() override;
};

// The program's instance, as the forms reach each other.
extern TEnvDialog* EnvDialog;
