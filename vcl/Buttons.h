#pragma once
// Bitmap buttons and speed buttons.
//
// The glyph is drawn at its own size (not scaled to an icon size) and placed
// as VCL's Layout says: beside the caption on the left (the default) or the
// right, or above (the launcher's menu buttons) or below it, the pair centred
// in the button. Margin is the glyph's distance from its edge (-1: centred
// with the caption), Spacing the gap between glyph and caption. The face
// is Qt's push or tool button; the layer paints the glyph and caption on it.
#include "vcl/StdCtrls.h"

namespace vcl {

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

namespace impl {
struct GlyphLayout;
}

class TBitBtn : public TButton {
public:
    TBitBtn(TWinControl* parent, UnicodeStringView name);

    TBitBtnKind Kind() const { return m_kind; }
    // Sets the kind's caption, modal result and default/cancel role.
    void SetKind(TBitBtnKind kind);
    TPicture& Glyph() { return m_glyph; }
    TButtonLayout Layout() const;
    void SetLayout(TButtonLayout layout);
    int Margin() const;
    void SetMargin(int margin);
    int Spacing() const;
    void SetSpacing(int spacing);
    // bkClose closes the form instead of running OnClick, as in VCL.
    void Click() override;

private:
    void GlyphChanged();
    TBitBtnKind m_kind = bkCustom;
    TPicture m_glyph;
    impl::GlyphLayout* m_layout; // owned by the widget
};

// A flat button that never takes the focus; with a GroupIndex it stays
// down until another button of its group goes down.
class TSpeedButton : public TControl {
public:
    TSpeedButton(TWinControl* parent, UnicodeStringView name);

    const UnicodeString& Caption() const { return m_caption; }
    void SetCaption(UnicodeStringView caption);
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int index);
    bool Down() const { return m_down; }
    void SetDown(bool down);
    bool AllowAllUp() const { return m_allowAllUp; }
    void SetAllowAllUp(bool v) { m_allowAllUp = v; }
    bool Flat() const { return m_flat; }
    void SetFlat(bool flat);
    TPicture& Glyph() { return m_glyph; }
    TButtonLayout Layout() const;
    void SetLayout(TButtonLayout layout);
    int Margin() const;
    void SetMargin(int margin);
    int Spacing() const;
    void SetSpacing(int spacing);
    void Click() override;

protected:
    UnicodeString AccessibleText() const override;

private:
    void Push();
    void GlyphChanged();
    UnicodeString m_caption;
    int m_groupIndex = 0;
    bool m_down = false;
    bool m_allowAllUp = false;
    bool m_flat = false;
    TPicture m_glyph;
    impl::GlyphLayout* m_layout; // owned by the widget
};

} // namespace vcl
