/*
 * Computes both new sizes from the bounds read at the start, then moves and resizes the form one
 * axis at a time.
 */
#include "common/forms/ZoomForm.h"

#include <algorithm>
#include "vcl/Forms.h"

namespace sx::forms {

void ZoomForm(vcl::TForm& form, bool grow, int minWidth, int minHeight)
{
    const int w = form.Width();
    const int h = form.Height();
    int newW = static_cast<int>(w * (grow ? 1.2 : 0.8));
    int newH = static_cast<int>(h * (grow ? 1.2 : 0.8));
    if (!grow) {
        newW = std::max(newW, minWidth);
        newH = std::max(newH, minHeight);
    }
    // Growing from 500 to 600 moves a left of 100 to 50.
    form.SetLeft(form.Left() - (newW - w) / 2);
    form.SetWidth(newW);
    form.SetTop(form.Top() - (newH - h) / 2);
    form.SetHeight(newH);
}

} // namespace sx::forms
