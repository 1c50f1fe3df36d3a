// The end of a resize: OnExitResize with the two ratios, once per resize.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>
#include <cmath>
#include <utility>
#include <vector>
#include "vcl/Vcl.h"
#include "vcl/testing/FormTest.h"

using namespace vcl;
namespace vt = vcl::testing;

namespace {

using ResizeKitTest = vt::FormTest;
using Ratios = std::vector<std::pair<double, double>>;

// A dialog that scales its grid's columns at the end of a resize, as the forms do.
class TListDialog : public TForm {
public:
    explicit TListDialog(TComponent* owner) : TForm(owner, u"ListDialog")
    {
        SetClientSize(400, 300);
        SGitiran = new TStringGrid(this, u"SGitiran");
        SGitiran->SetBounds(10, 10, 380, 200);
        SGitiran->SetColCount(3);
        ResizeKit1 = new TResizeKit(this, u"ResizeKit1");
        ResizeKit1->OnExitResize = [this](TObject* sender, double x, double y) {
            EXPECT_EQ(sender, ResizeKit1);
            seen.emplace_back(x, y);
            SGitiran->SetColWidths(1, static_cast<int>(std::floor(100 * x + 0.5)));
            SGitiran->SetDefaultRowHeight(static_cast<int>(std::floor(18 * y + 0.5)));
        };
    }
    TStringGrid* SGitiran;
    TResizeKit* ResizeKit1;
    Ratios seen;
};

TEST_F(ResizeKitTest, TheEndOfAResizeReportsBothRatiosOnce)
{
    auto& dialog = Make<TListDialog>();
    vt::Show(dialog);
    EXPECT_TRUE(dialog.seen.empty()) << "shown at its design size: nothing to report";

    ASSERT_TRUE(vt::Resize(dialog, 800, 450));
    EXPECT_EQ(dialog.seen, (Ratios{{2.0, 1.5}}));
    EXPECT_EQ(dialog.SGitiran->Width(), 760) << "the kit itself scaled the grid first";
    EXPECT_EQ(dialog.SGitiran->ColWidths(1), 200);
    EXPECT_EQ(dialog.SGitiran->DefaultRowHeight(), 27);

    // A size set by code ends when the resize is over, not at each step.
    dialog.SetClientSize(500, 300);
    dialog.SetClientSize(600, 300);
    EXPECT_EQ(dialog.seen.size(), 1u);
    ASSERT_TRUE(vt::EndResize(dialog));
    EXPECT_EQ(dialog.seen.back(), std::make_pair(1.5, 1.0));
    EXPECT_EQ(dialog.seen.size(), 2u);
    EXPECT_NONFATAL_FAILURE(vt::EndResize(dialog), "no resize");

    vt::Resize(dialog, 600, 300);
    EXPECT_EQ(dialog.seen.size(), 2u) << "the same size again is no resize";
}

TEST_F(ResizeKitTest, OnlyASizeableFrameIsResizedByTheUser)
{
    auto& dialog = Make<TListDialog>();
    dialog.SetBorderStyle(bsDialog);
    vt::Show(dialog);
    EXPECT_NONFATAL_FAILURE(vt::Resize(dialog, 800, 600), "no sizeable frame");
    EXPECT_EQ(dialog.ClientWidth(), 400);
    auto& plain = Make<TForm>(u"F");
    vt::Show(plain);
    EXPECT_NONFATAL_FAILURE(vt::EndResize(plain), "has no resize kit");
}

} // namespace
