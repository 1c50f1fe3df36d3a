#pragma once
// My Page's help.
#include "vcl/Forms.h"

class TMyhelpDialog : public vcl::TForm {
public:
    explicit TMyhelpDialog(vcl::TComponent* owner);
    ~TMyhelpDialog() override;
};

// The program's instance, as the forms reach each other.
extern TMyhelpDialog* MyhelpDialog;
