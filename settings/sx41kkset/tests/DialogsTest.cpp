// The two explanation dialogs: every text shows whole, in the font it is shown in.
#include <gtest/gtest.h>

#include <vector>

#include "BKDialog.h"
#include "TourokuDialog.h"
#include "vcl/Vcl.h"
#include "vcl/testing/FormTest.h"

namespace {

namespace vt = vcl::testing;

// The lines `text` takes when wrapped at `width` in `font`: characters are
// put on a line while the line still fits. Wrapping at word or punctuation
// rules only ever needs more lines, so a label this tall is the least that
// shows the text.
int WrappedLines(const vcl::TFont& font, UnicodeStringView text, int width)
{
    vcl::TCanvas canvas;
    canvas.Font().Assign(font);
    int lines = 1;
    UnicodeString line;
    for (char16_t c : text) {
        UnicodeString longer = line + c;
        if (!line.empty() && canvas.TextWidth(longer) > width) {
            ++lines;
            longer = UnicodeString(1, c);
        }
        line = std::move(longer);
    }
    return lines;
}

int LineHeight(const vcl::TFont& font)
{
    vcl::TCanvas canvas;
    canvas.Font().Assign(font);
    return canvas.TextHeight(u"あ");
}

std::vector<vcl::TLabel*> LabelsOf(vcl::TForm& form)
{
    std::vector<vcl::TLabel*> labels;
    for (int i = 0; i < form.ControlCount(); ++i)
        if (auto* label = dynamic_cast<vcl::TLabel*>(form.Controls(i)))
            labels.push_back(label);
    return labels;
}

// Each label is tall enough for its wrapped text, lies below the one
// before, and the close button and the form's bottom below the last.
void ExpectWholeTexts(vcl::TForm& form, vcl::TControl& closeButton)
{
    const std::vector<vcl::TLabel*> labels = LabelsOf(form);
    ASSERT_FALSE(labels.empty());
    int bottom = 0;
    for (vcl::TLabel* label : labels) {
        const int lines = WrappedLines(label->Font(), label->Caption(), label->Width());
        EXPECT_GE(label->Height(), lines * LineHeight(label->Font()))
            << plat::ToUtf8(label->Name()) << " needs " << lines << " lines: " << plat::ToUtf8(label->Caption());
        EXPECT_GE(label->Top(), bottom) << plat::ToUtf8(label->Name()) << " overlaps the label above it";
        EXPECT_LE(label->Left() + label->Width(), form.ClientWidth()) << plat::ToUtf8(label->Name());
        bottom = label->Top() + label->Height();
    }
    EXPECT_GE(closeButton.Top(), bottom);
    EXPECT_LE(closeButton.Top() + closeButton.Height(), form.ClientHeight());
}

class DialogsTest : public vt::FormTest {};

TEST_F(DialogsTest, TheBackupExplanationShowsEveryLineWhole)
{
    auto& dialog = Make<TBKDialog>();
    vt::Show(dialog);
    ExpectWholeTexts(dialog, *dialog.BBclose);
}

TEST_F(DialogsTest, TheNumberExplanationShowsEveryLineWhole)
{
    auto& dialog = Make<TTourokuDialog>();
    vt::Show(dialog);
    ExpectWholeTexts(dialog, *dialog.BBclose);
}

} // namespace
