#pragma once
// The detail dialog of one book; its edit button shows with the administrator controls.
#include "vcl/Forms.h"

namespace vcl {
class TButton;
}

class TSyousaiDialog : public vcl::TForm {
public:
    explicit TSyousaiDialog(vcl::TComponent* owner);
    ~TSyousaiDialog() override;
    vcl::TButton* Bhenkou = nullptr;
};

// The program's instance, as the forms reach each other.
extern TSyousaiDialog* SyousaiDialog;
