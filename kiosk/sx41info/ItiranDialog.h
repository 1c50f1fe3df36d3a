#pragma once
// The hit-list dialog.
#include "vcl/Forms.h"

class TItiranDialog : public vcl::TForm {
public:
    explicit TItiranDialog(vcl::TComponent* owner);
    ~TItiranDialog() override;
};

// The program's instance, as the forms reach each other.
extern TItiranDialog* ItiranDialog;
