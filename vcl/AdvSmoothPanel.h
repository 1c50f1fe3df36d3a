#pragma once
// A panel with a gradient face, rounded corners and a caption.
#include "vcl/ExtCtrls.h"

namespace vcl {

enum TAdvGradientType { gtVertical, gtHorizontal, gtSolid };

struct TAdvFill {
    TColor Color = clWhite;
    TColor ColorTo = clSilver;
    TColor BorderColor = clGray;
    int BorderWidth = 1;
    int Rounding = 8;
    TAdvGradientType GradientType = gtVertical;
};

class TAdvSmoothPanel : public TPanel {
public:
    TAdvSmoothPanel(TWinControl* parent, UnicodeStringView name);

    const TAdvFill& Fill() const { return m_fill; }
    void SetFill(const TAdvFill& fill);
    // The caption sits at the top-left corner unless centred.
    bool CaptionCentered() const { return m_captionCentered; }
    void SetCaptionCentered(bool v);

    void PaintPanel(QPainter* painter) override;

private:
    TAdvFill m_fill;
    bool m_captionCentered = false;
};

} // namespace vcl
