#include "JpegDialog.h"

TJpegDialog* JpegDialog = nullptr;

TJpegDialog::TJpegDialog(vcl::TComponent* owner) : vcl::TForm(owner, u"JpegDialog")
{
    SetCaption(u"画像");
    SetClientSize(800, 600);
    SetPosition(vcl::poScreenCenter);
    JpegDialog = this;
}

TJpegDialog::~TJpegDialog()
{
    if (JpegDialog == this)
        JpegDialog = nullptr;
}
