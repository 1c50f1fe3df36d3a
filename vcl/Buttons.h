#pragma once
// Bitmap buttons and speed buttons.
#include "vcl/StdCtrls.h"

namespace vcl {

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

class TBitBtn : public TButton {
public:
    TBitBtn(TWinControl* parent, UnicodeStringView name);

    TBitBtnKind Kind() const { return m_kind; }
    // Sets the kind's caption, modal result and default/cancel role.
    void SetKind(TBitBtnKind kind);
    TPicture& Glyph() { return m_glyph; }
    // bkClose closes the form instead of running OnClick, as in VCL.
    void Click() override;

private:
    void GlyphChanged();
    TBitBtnKind m_kind = bkCustom;
    TPicture m_glyph;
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
};

} // namespace vcl
