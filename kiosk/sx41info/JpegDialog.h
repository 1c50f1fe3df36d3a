#pragma once
// The picture dialog of the page settings: a reference picture of the
// search, new-books or lending page beside the fields that edit its texts.
#include "vcl/Forms.h"

namespace vcl {
class TImage;
class TComboBox;
class TBitBtn;
} // namespace vcl

class TJpegDialog : public vcl::TForm {
public:
    explicit TJpegDialog(vcl::TComponent* owner);
    ~TJpegDialog() override;

    vcl::TImage* ImageSet = nullptr;
    vcl::TComboBox* CBimage = nullptr;
    vcl::TBitBtn* BBclose = nullptr;

    void CBimageClick(vcl::TObject* sender);
    // The picture of choice 0, 1 or 2 into ImageSet; a missing or unreadable
    // file shows the file error and keeps the picture shown before.
    bool LoadPicture(int choice);
};

// The reference pictures by choice: the search, new-books and lending pages.
const char16_t* PagePicturePath(int choice);

// The program's instance, as the forms reach each other.
extern TJpegDialog* JpegDialog;
