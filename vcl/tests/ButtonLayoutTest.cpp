// Glyphs beside, above or below the caption, as the buttons' Layout says.
#include <gtest/gtest.h>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include "vcl/Vcl.h"
#include "vcl/impl/Bridge.h"
#include "vcl/testing/FormTest.h"

using namespace vcl;
namespace vt = vcl::testing;

namespace {

using ButtonLayoutTest = vt::FormTest;

// Where the pure red glyph and the dark caption were painted.
struct Painted {
    // Bounding boxes in pixels of the grabbed picture. Both start as null rectangles and stay
    // empty when no pixel matches, so a missing glyph or caption shows up as isEmpty().
    QRect glyph;
    QRect text;
};

// Renders the button into an image and sorts its pixels by colour, growing one box per kind by
// uniting it with a 1 x 1 rectangle at each match. Uniting with a null QRect gives the other
// operand, so the first match needs no special case.
Painted Look(TControl& button)
{
    QImage shot = impl::Access::Widget(&button)->grab().toImage();
    Painted out;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            QColor c = shot.pixelColor(x, y);
            // The two ranges cannot overlap: red above 200 is glyph, all three channels below 90
            // is caption. A light face such as (240, 240, 240) falls in neither and is skipped.
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                out.glyph |= QRect(x, y, 1, 1);
            else if (c.red() < 90 && c.green() < 90 && c.blue() < 90)
                out.text |= QRect(x, y, 1, 1);
        }
    return out;
}

TEST_F(ButtonLayoutTest, TheGlyphGoesWhereTheLayoutSays)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("menu.png"));
    QImage glyph(24, 24, QImage::Format_RGB32);
    glyph.fill(Qt::red);
    ASSERT_TRUE(glyph.save(file));

    auto& form = Make<TForm>(u"TMainForm");
    form.SetClientSize(400, 200);
    auto* lending = new TBitBtn(&form, u"BBkasidasi");
    lending->SetBounds(10, 10, 120, 90);
    lending->SetCaption(u"貸出返却");
    lending->Glyph().LoadFromFile(impl::FromQ(file));
    lending->SetLayout(blGlyphTop);
    auto* search = new TSpeedButton(&form, u"SBkensaku");
    search->SetBounds(140, 10, 120, 90);
    search->SetCaption(u"検索");
    search->Glyph().LoadFromFile(impl::FromQ(file));
    search->SetLayout(blGlyphTop);
    auto* close = new TBitBtn(&form, u"BBclose");
    close->SetBounds(10, 110, 160, 40);
    close->SetCaption(u"閉じる");
    close->Glyph().LoadFromFile(impl::FromQ(file));
    vt::Show(form);

    for (TControl* top : {static_cast<TControl*>(lending), static_cast<TControl*>(search)}) {
        Painted p = Look(*top);
        ASSERT_FALSE(p.glyph.isEmpty()) << plat::ToUtf8(top->Name());
        ASSERT_FALSE(p.text.isEmpty()) << plat::ToUtf8(top->Name());
        EXPECT_EQ(p.glyph.size(), QSize(24, 24)) << "drawn at its own size";
        EXPECT_NEAR(p.glyph.center().x(), top->Width() / 2, 2) << "centred across";
        EXPECT_LT(p.glyph.bottom(), p.text.top()) << "above the caption";
        EXPECT_NEAR(p.text.center().x(), top->Width() / 2, 3);
        // Half of glyph top plus caption bottom is the middle of the pair taken as one block; for
        // these 90 pixel high buttons it must lie within 3 of 45.
        EXPECT_NEAR((p.glyph.top() + p.text.bottom()) / 2, top->Height() / 2, 3) << "the pair centred down";
    }
    Painted beside = Look(*close);
    EXPECT_LT(beside.glyph.right(), beside.text.left()) << "blGlyphLeft by default";
    EXPECT_NEAR(beside.glyph.center().y(), close->Height() / 2, 2);
    // Changed after the form is shown: grab() renders the widget anew, so the second Look needs no
    // event processing in between.
    close->SetLayout(blGlyphRight);
    Painted right = Look(*close);
    EXPECT_GT(right.glyph.left(), right.text.right());
}

} // namespace
