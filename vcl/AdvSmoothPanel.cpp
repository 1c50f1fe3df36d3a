/*
 * Paints a rounded panel in layers: parent colour, face, border, then caption. The setters store
 * the new look and call Invalidate, so it shows at the next paint.
 */
#include "vcl/AdvSmoothPanel.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include "vcl/impl/Bridge.h"

namespace vcl {

TAdvSmoothPanel::TAdvSmoothPanel(TWinControl* parent, UnicodeStringView name) : TPanel(parent, name)
{
    SetBevelOuter(bvNone);
    SetAlignment(taLeftJustify);
    SetVerticalAlignment(taAlignTop);
}

void TAdvSmoothPanel::SetFill(const TAdvFill& fill)
{
    m_fill = fill;
    Invalidate();
}

void TAdvSmoothPanel::SetCaptionCentered(bool v)
{
    m_captionCentered = v;
    Invalidate();
}

void TAdvSmoothPanel::PaintPanel(QPainter* p)
{
    p->setRenderHint(QPainter::Antialiasing);
    const qreal half = m_fill.BorderWidth / 2.0;
    // The border is drawn centred on this outline, so the outline moves in by half its width. With
    // width 100 and border 1 it runs from 0.5 to 98.5, and the stroke stays inside the panel.
    QRectF r(half, half, Width() - 2 * half - 1, Height() - 2 * half - 1);
    // The corners show what lies behind the panel.
    if (TWinControl* parent = Parent())
        p->fillRect(QRect(0, 0, Width(), Height()), impl::ToQColor(parent->Color()));
    QPainterPath path;
    path.addRoundedRect(r, m_fill.Rounding, m_fill.Rounding);
    if (m_fill.GradientType == gtSolid) {
        p->fillPath(path, impl::ToQColor(m_fill.Color));
    } else {
        QLinearGradient g(r.topLeft(), m_fill.GradientType == gtVertical ? r.bottomLeft() : r.topRight());
        g.setColorAt(0, impl::ToQColor(m_fill.Color));
        g.setColorAt(1, impl::ToQColor(m_fill.ColorTo));
        p->fillPath(path, g);
    }
    // Qt draws a pen of width 0 as a one-pixel line, so no border means skipping the stroke.
    if (m_fill.BorderWidth > 0) {
        p->setPen(QPen(impl::ToQColor(m_fill.BorderColor), m_fill.BorderWidth));
        p->drawPath(path);
    }
    if (Caption().empty())
        return;
    p->setFont(impl::ToQFont(Font()));
    p->setPen(impl::ToQColor(Font().Color()));
    // Larger corners push the caption further in: a rounding of 8 gives 8 pixels on both sides.
    const int inset = m_fill.Rounding / 2 + 4;
    QRect text(inset, 2, Width() - 2 * inset, Height() - 4);
    int flags = m_captionCentered ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop);
    p->drawText(text, flags, impl::StripAccel(Caption()));
}

} // namespace vcl
