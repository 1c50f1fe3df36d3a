#pragma once
// Keeps a form's controls and fonts in proportion when the form is resized:
// every control's design bounds and font size are scaled by the ratio of the
// client size to the design client size.
//
// The scaling follows every size change at once. When a resize is over the
// kit runs OnExitResize once with the two ratios (x = client width / design
// width, y = client height / design height), for the forms to scale what the
// kit leaves alone (grid columns, row heights). Linux tells no end of a drag
// of the window frame, so a resize counts as over when no further size
// change came for kExitDelayMs; a size set by code (a zoom gesture, a
// restored placement) ends the same way. Under a test script nothing waits:
// the resize stays pending until the driver ends it (vcl::testing::Resize
// sizes and ends at once, vcl::testing::EndResize ends a pending one).
#include <functional>
#include <map>
#include "vcl/Classes.h"
#include "vcl/Types.h"

class QTimer;

namespace vcl {

class TForm;
class TControl;

class TResizeKit : public TComponent {
public:
    TResizeKit(TForm* form, UnicodeStringView name = u"");
    ~TResizeKit() override;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool ScaleFonts() const { return m_scaleFonts; }
    void SetScaleFonts(bool v) { m_scaleFonts = v; }
    // The client size the design was drawn at; taken from the form when it is
    // first shown unless set before.
    void SetDesignSize(int clientWidth, int clientHeight);
    int DesignWidth() const { return m_designWidth; }
    int DesignHeight() const { return m_designHeight; }
    double ScaleX() const { return m_scaleX; }
    double ScaleY() const { return m_scaleY; }

    // After a resize is over: the horizontal and the vertical ratio.
    std::function<void(TObject* sender, double x, double y)> OnExitResize;
    static constexpr int kExitDelayMs = 250;

    // Called by the form: on resize, and when code moves a control (its
    // position then becomes its design position at the current scale).
    void FormShown();
    void FormResized();
    void ControlMoved(TControl* control);
    void ControlDestroyed(TControl* control);

private:
    friend struct impl::Access;
    void ScheduleExit();
    void EndResize();
    struct Design {
        int left, top, width, height, fontSize;
        bool ownFont;
    };
    void Capture();
    void CaptureControl(TControl* control);
    void ScaleControl(TControl* control);
    TForm* m_form;
    bool m_enabled = true;
    bool m_scaleFonts = true;
    bool m_captured = false;
    bool m_applying = false;
    int m_designWidth = 0;
    int m_designHeight = 0;
    int m_formFontSize = 9;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    std::map<TControl*, Design> m_designs;
    bool m_exitPending = false;
    QTimer* m_exitTimer = nullptr;
};

} // namespace vcl
