/*
 * Scales a form's controls and fonts from recorded design values rather than from their last size,
 * so rounding does not pile up from resize to resize. FormShown captures the design once;
 * FormResized then works out two ratios and walks the control tree. A control moved by code is
 * recorded anew through ControlMoved. m_applying keeps the kit's own moves from being taken for
 * such moves, and a changed ratio leads to a delayed OnExitResize.
 */
#include "vcl/ResizeKit.h"

#include <QTimer>
#include <algorithm>
#include <cmath>
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/impl/Bridge.h"

namespace vcl {

namespace {
int Scaled(int v, double s)
{
    return static_cast<int>(std::lround(v * s));
}
} // namespace

TResizeKit::TResizeKit(TForm* form, UnicodeStringView name) : TComponent(form, name), m_form(form)
{
    if (m_form)
        m_form->m_resizeKit = this;
}

TResizeKit::~TResizeKit()
{
    delete m_exitTimer;
    if (m_form && m_form->m_resizeKit == this)
        m_form->m_resizeKit = nullptr;
}

void TResizeKit::ScheduleExit()
{
    m_exitPending = true;
    if (Application && Application->Scripted())
        return;
    if (!m_exitTimer) {
        m_exitTimer = new QTimer;
        m_exitTimer->setSingleShot(true);
        QObject::connect(m_exitTimer, &QTimer::timeout, m_exitTimer, impl::Guarded(this, [this] { EndResize(); }));
    }
    // Starting a running timer restarts it, so a burst of size changes ends in one EndResize.
    m_exitTimer->start(kExitDelayMs);
}

void TResizeKit::EndResize()
{
    if (m_exitTimer)
        m_exitTimer->stop();
    if (!m_exitPending)
        return;
    // Cleared before the handler, so a resize made inside it can become pending again.
    m_exitPending = false;
    if (OnExitResize)
        OnExitResize(this, m_scaleX, m_scaleY);
}

void TResizeKit::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (enabled)
        FormResized();
}

void TResizeKit::SetDesignSize(int clientWidth, int clientHeight)
{
    m_designWidth = std::max(0, clientWidth);
    m_designHeight = std::max(0, clientHeight);
}

void TResizeKit::FormShown()
{
    if (!m_captured)
        Capture();
}

void TResizeKit::Capture()
{
    if (!m_form)
        return;
    if (m_designWidth <= 0 || m_designHeight <= 0) {
        m_designWidth = m_form->ClientWidth();
        m_designHeight = m_form->ClientHeight();
    }
    m_formFontSize = m_form->Font().Size();
    m_designs.clear();
    for (int i = 0; i < m_form->ControlCount(); ++i)
        CaptureControl(m_form->Controls(i));
    m_captured = true;
    m_scaleX = m_scaleY = 1.0;
    // The ratio is not 1 when SetDesignSize gave another size than the form has now: design width
    // 400 and client width 600 give 1.5.
    FormResized();
}

// Undoes the current scale: a control at Left 150 with ratio 1.5 gets design left 100. Children
// already recorded keep their design.
void TResizeKit::CaptureControl(TControl* c)
{
    // Positions and sizes as drawn at the current scale give the design back.
    m_designs[c] = Design{static_cast<int>(std::lround(c->Left() / m_scaleX)),
                          static_cast<int>(std::lround(c->Top() / m_scaleY)),
                          static_cast<int>(std::lround(c->Width() / m_scaleX)),
                          static_cast<int>(std::lround(c->Height() / m_scaleY)),
                          static_cast<int>(std::lround(c->Font().Size() / std::min(m_scaleX, m_scaleY))),
                          !c->ParentFont()};
    if (auto* w = dynamic_cast<TWinControl*>(c))
        for (int i = 0; i < w->ControlCount(); ++i)
            if (!m_designs.count(w->Controls(i)))
                CaptureControl(w->Controls(i));
}

void TResizeKit::FormResized()
{
    if (!m_form || !m_enabled || !m_captured || m_applying)
        return;
    if (m_designWidth <= 0 || m_designHeight <= 0)
        return;
    m_applying = true;
    const double oldX = m_scaleX;
    const double oldY = m_scaleY;
    m_scaleX = static_cast<double>(m_form->ClientWidth()) / m_designWidth;
    m_scaleY = static_cast<double>(m_form->ClientHeight()) / m_designHeight;
    if (m_scaleX != oldX || m_scaleY != oldY)
        ScheduleExit();
    // Fonts take the smaller of the two ratios, so text does not outgrow the tighter direction,
    // and the size is at least 1.
    if (m_scaleFonts)
        m_form->Font().SetSize(std::max(1, Scaled(m_formFontSize, std::min(m_scaleX, m_scaleY))));
    for (int i = 0; i < m_form->ControlCount(); ++i)
        ScaleControl(m_form->Controls(i));
    m_applying = false;
}

void TResizeKit::ScaleControl(TControl* c)
{
    auto it = m_designs.find(c);
    if (it == m_designs.end()) {
        m_applying = false;
        CaptureControl(c);
        m_applying = true;
        it = m_designs.find(c);
    }
    const Design d = it->second;
    // Aligned controls and tab sheets keep the bounds their parent's layout gives them; their
    // fonts and children are still scaled.
    if (c->Align() == alNone && !dynamic_cast<TTabSheet*>(c)) {
        // Edges are scaled, not sizes, so neighbours stay flush.
        int l = Scaled(d.left, m_scaleX), t = Scaled(d.top, m_scaleY);
        // With ratio 1.5, left 5 and width 5 give edges 8 and 15, so the width is 7; a neighbour
        // at design left 10 starts at 15 too.
        int r = Scaled(d.left + d.width, m_scaleX), b = Scaled(d.top + d.height, m_scaleY);
        impl::Access::SetBoundsRaw(c, l, t, r - l, b - t);
    }
    if (m_scaleFonts && d.ownFont)
        c->Font().SetSize(std::max(1, Scaled(d.fontSize, std::min(m_scaleX, m_scaleY))));
    if (auto* w = dynamic_cast<TWinControl*>(c))
        for (int i = 0; i < w->ControlCount(); ++i)
            ScaleControl(w->Controls(i));
}

void TResizeKit::ControlMoved(TControl* control)
{
    if (!m_captured || m_applying)
        return;
    m_designs.erase(control);
    CaptureControl(control);
}

void TResizeKit::ControlDestroyed(TControl* control)
{
    // The map's keys are plain pointers; an entry left behind could be taken for the design of a
    // new control at the same address.
    m_designs.erase(control);
}

} // namespace vcl
