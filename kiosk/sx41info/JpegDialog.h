#pragma once
// The picture dialog of the page settings.
#include "vcl/Forms.h"

class TJpegDialog : public vcl::TForm {
public:
    explicit TJpegDialog(vcl::TComponent* owner);
    ~TJpegDialog() override;
};

// The program's instance, as the forms reach each other.
extern TJpegDialog* JpegDialog;
