// Pictures and file dialogs on suite paths; a picture that cannot be read is reported.
#include <gtest/gtest.h>
#include <string>
#include "platform/Paths.h"
#include "platform/testing/TempTree.h"
#include "vcl/Vcl.h"
#include "vcl/testing/FormTest.h"

using namespace vcl;
namespace vt = vcl::testing;

namespace {

class PictureTest : public vt::FormTest {
protected:
    plat::testing::TempTree tree;
};

// A 3 x 2 bitmap, 24 bits, bottom-up, each row padded to 12 bytes.
std::string SmallBmp()
{
    const unsigned char bytes[] = {
        'B',  'M', 0x4E, 0,    0,    0, 0,    0, 0,    0,    0x36, 0,    0,    0, // file header: 78 bytes, pixels at 54
        0x28, 0,   0,    0,    3,    0, 0,    0, 2,    0,    0,    0,    1,    0,    24,   0, // info header: 3 x 2, 1 plane, 24 bits
        0,    0,   0,    0,    0x18, 0, 0,    0, 0x13, 0x0B, 0,    0,    0x13, 0x0B, 0,    0, 0, 0,
        0,    0,   0,    0,    0,    0, 0,    0, 0xFF, 0,    0,    0xFF, 0,    0,    0xFF, 0, 0, 0, // bottom row: red
        0xFF, 0,   0,    0xFF, 0,    0, 0xFF, 0, 0,    0,    0,    0,                               // top row: blue
    };
    return std::string(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

// The kiosk's picture dialog: a choice loads the page's reference picture.
class TJpegDialog : public TForm {
public:
    explicit TJpegDialog(TComponent* owner) : TForm(owner, u"JpegDialog")
    {
        ImageSet = new TImage(this, u"ImageSet");
        ImageSet->SetAutoSize(true);
        CBimage = new TComboBox(this, u"CBimage");
        CBimage->SetTop(200);
        CBimage->SetStyle(csDropDownList);
        CBimage->Items().SetCommaText(u"図書検索画面,新着図書画面");
        CBimage->OnClick = [this](TObject*) {
            static const char16_t* const files[] = {u"\\SHELVXGYO\\SXI\\infoken.bmp", u"\\SHELVXGYO\\SXI\\infosin.bmp"};
            ImageSet->Picture().LoadFromFile(files[CBimage->ItemIndex()]);
        };
    }
    TImage* ImageSet;
    TComboBox* CBimage;
};

TEST_F(PictureTest, APictureLoadsFromASuitePath)
{
    tree.Write(u"\\SHELVXGYO\\SXI\\infoken.bmp", SmallBmp());
    auto& dialog = Make<TJpegDialog>();
    vt::Show(dialog);
    ASSERT_TRUE(vt::Choose(*dialog.CBimage, 0));
    EXPECT_TRUE(script.Messages().empty());
    EXPECT_EQ(dialog.ImageSet->Picture().Width(), 3);
    EXPECT_EQ(dialog.ImageSet->Picture().Height(), 2);
    EXPECT_EQ(dialog.ImageSet->Width(), 3);
}

TEST_F(PictureTest, AFailedLoadIsReportedAndThePictureStays)
{
    tree.Write(u"\\SHELVXGYO\\SXI\\infoken.bmp", SmallBmp());
    auto& dialog = Make<TJpegDialog>();
    vt::Show(dialog);
    vt::Choose(*dialog.CBimage, 0);
    vt::Choose(*dialog.CBimage, 1); // missing
    EXPECT_EQ(script.Texts(), (std::vector<UnicodeString>{u"ファイル \\SHELVXGYO\\SXI\\infosin.bmp を開けません。"}));
    EXPECT_EQ(dialog.ImageSet->Picture().Width(), 3) << "the picture shown before stays";

    tree.Write(u"\\SHELVXGYO\\SXI\\infosin.bmp", "BM not a bitmap");
    vt::Choose(*dialog.CBimage, 1);
    EXPECT_EQ(script.LastMessage()->Text, u"ファイル \\SHELVXGYO\\SXI\\infosin.bmp は読み込める画像ではありません。");
    EXPECT_EQ(dialog.ImageSet->Picture().Width(), 3);
    EXPECT_TRUE(dialog.Visible());

    UnicodeString error;
    EXPECT_FALSE(dialog.ImageSet->Picture().TryLoadFromFile(u"\\SHELVXGYO\\SXI", &error)) << "a folder";
    EXPECT_EQ(error, u"ファイル \\SHELVXGYO\\SXI を開けません。");
    EXPECT_TRUE(dialog.ImageSet->Picture().TryLoadFromFile(u"\\shelvxgyo\\sxi\\INFOKEN.BMP")) << "any case";
}

TEST_F(PictureTest, FileDialogsOpenWhereTheSuitePathPoints)
{
    auto& form = Make<TForm>(u"F");
    auto* open = new TOpenDialog(&form, u"OpenDialog1");
    open->SetInitialDir(u"\\SHELVXGYO\\SXI");
    open->SetFileName(u"C:\\SX41LENV\\import.csv");
    script.QueueFile(u"/tmp/chosen.csv");
    ASSERT_TRUE(open->Execute());
    ASSERT_EQ(script.FileRequests().size(), 1u);
    const TFileDialogRequest& asked = script.FileRequests()[0];
    EXPECT_EQ(asked.InitialDir, plat::FromUtf8((tree.DataRoot() / "SHELVXGYO" / "SXI").string()));
    EXPECT_EQ(asked.FileName, plat::FromUtf8((tree.DriveC() / "SX41LENV" / "import.csv").string()));
    EXPECT_EQ(open->FileName(), u"/tmp/chosen.csv");

    open->SetFileName(u"list.txt"); // a bare name is proposed in the folder as it stands
    script.QueueFileCancel();
    EXPECT_FALSE(open->Execute());
    EXPECT_EQ(script.FileRequests()[1].FileName, u"list.txt");
}

} // namespace
