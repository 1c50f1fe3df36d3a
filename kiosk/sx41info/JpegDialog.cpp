/*
 * Lets the user pick one of three page pictures from a combo box and shows it stretched in
 * ImageSet. A click passes the combo's index to LoadPicture, and PagePicturePath turns it into a
 * file path, so the combo entries must stay in the order of its cases. The constructor registers
 * the form in the global JpegDialog and the destructor withdraws it.
 */
#include "JpegDialog.h"

#include "FormKit.h"

TJpegDialog* JpegDialog = nullptr;

using namespace kiosk_forms;

const char16_t* PagePicturePath(int choice)
{
    switch (choice) {
    case 0: return u"\\SHELVXGYO\\SXI\\infoken.bmp";
    case 1: return u"\\SHELVXGYO\\SXI\\infosin.bmp";
    case 2: return u"\\SHELVXGYO\\SXI\\infokasi.bmp";
    default: return nullptr;
    }
}

TJpegDialog::TJpegDialog(vcl::TComponent* owner) : vcl::TForm(owner, u"JpegDialog")
{
    SetCaption(u"表示編集の画像");
    SetClientSize(800, 560);
    ImageSet = Make<vcl::TImage>(this, u"ImageSet", 0, 0, 800, 500);
    ImageSet->SetStretch(true);
    CBimage = Make<vcl::TComboBox>(this, u"CBimage", 16, 518, 240, 26);
    CBimage->SetStyle(vcl::csDropDownList);
    for (const char16_t* item : {u"図書検索画面", u"新着図書画面", u"貸出画面"})
        CBimage->Items().Add(item);
    CBimage->SetItemIndex(0);
    CBimage->OnClick = [this](vcl::TObject* s) { CBimageClick(s); };
    BBclose = Make<vcl::TBitBtn>(this, u"BBclose", 680, 514, 104, 34);
    BBclose->SetKind(vcl::bkClose);
    BBclose->SetCaption(u"閉じる");
    JpegDialog = this;
}

TJpegDialog::~TJpegDialog()
{
    DestroyComponents();
    // A later instance may have taken the global pointer, so only the instance it names clears it.
    if (JpegDialog == this)
        JpegDialog = nullptr;
}

bool TJpegDialog::LoadPicture(int choice)
{
    const char16_t* path = PagePicturePath(choice);
    if (!path)
        return false;
    UnicodeString error;
    if (!ImageSet->Picture().TryLoadFromFile(path, &error)) {
        vcl::ShowMessage(error);
        return false;
    }
    return true;
}

void TJpegDialog::CBimageClick(vcl::TObject*)
{
    LoadPicture(CBimage->ItemIndex());
}
