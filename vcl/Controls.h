#pragma once
// TControl and TWinControl: geometry in 96-dpi design pixels, font, colour,
// visibility, hints, focus and the key chain every form relies on.
#include <functional>
#include <vector>
#include "platform/UnicodeString.h"
#include "vcl/Classes.h"
#include "vcl/Graphics.h"
#include "vcl/Types.h"

class QWidget;

namespace vcl {

class TWinControl;
class TForm;
class TPopupMenu;

namespace impl {
class ControlBridge;
}

// "short|long": the status bar shows the long part, a tooltip the short one.
UnicodeString GetShortHint(UnicodeStringView hint);
UnicodeString GetLongHint(UnicodeStringView hint);

class TControl : public TComponent {
public:
    // The parent owns the control: `new TEdit(TSschool, u"Eschoolnum")`.
    TControl(TWinControl* parent, UnicodeStringView name);
    ~TControl() override;

    void SetName(UnicodeStringView name) override;
    TWinControl* Parent() const { return m_parent; }
    // The form the control lies on (a form answers itself).
    TForm* ParentForm() const;

    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetLeft(int v) { SetBounds(v, m_top, m_width, m_height); }
    void SetTop(int v) { SetBounds(m_left, v, m_width, m_height); }
    void SetWidth(int v) { SetBounds(m_left, m_top, v, m_height); }
    void SetHeight(int v) { SetBounds(m_left, m_top, m_width, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Bounds(m_left, m_top, m_width, m_height); }
    virtual int ClientWidth() const { return m_width; }
    virtual int ClientHeight() const { return m_height; }
    TRect ClientRect() const { return Rect(0, 0, ClientWidth(), ClientHeight()); }
    void SetClientWidth(int w) { SetWidth(m_width + w - ClientWidth()); }
    void SetClientHeight(int h) { SetHeight(m_height + h - ClientHeight()); }
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;

    bool Visible() const { return m_visible; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible here and up to a visible form (VCL's Showing).
    virtual bool Showing() const;
    bool Enabled() const { return m_enabled; }
    virtual void SetEnabled(bool enabled);
    // Enabled here and in every parent: the user can reach the control.
    bool EnabledChain() const;

    TAlign Align() const { return m_align; }
    void SetAlign(TAlign align);
    TAnchors Anchors() const { return m_anchors; }
    void SetAnchors(TAnchors anchors) { m_anchors = anchors; }

    // Changing the font clears ParentFont, as in VCL.
    TFont& Font() { return m_font; }
    const TFont& Font() const { return m_font; }
    bool ParentFont() const { return m_parentFont; }
    void SetParentFont(bool parentFont);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    bool ParentColor() const { return m_parentColor; }
    void SetParentColor(bool parentColor);

    const UnicodeString& Hint() const { return m_hint; }
    void SetHint(UnicodeStringView hint) { m_hint = UnicodeString(hint); }
    bool ShowHint() const;
    void SetShowHint(bool show)
    {
        m_showHint = show;
        m_parentShowHint = false;
    }
    bool ParentShowHint() const { return m_parentShowHint; }
    void SetParentShowHint(bool v) { m_parentShowHint = v; }

    TCursor Cursor() const { return m_cursor; }
    void SetCursor(TCursor cursor);
    TPopupMenu* PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(TPopupMenu* menu);
    // Strokes on the control (and the touch screen's swipes) are read as
    // gestures and reported to OnGesture, with VCL's gesture numbers. There is
    // no gesture manager: on Linux the layer reads the mouse's (or a touch
    // screen's emulated mouse's) press-move-release path itself (see
    // impl::ClassifyStroke for the shapes). A stroke that begins on a child
    // that takes no focus by a click (a label, image, panel or tab sheet)
    // goes to the nearest parent whose Gestures are on. The location is
    // where the stroke began, in the receiving control's coordinates.
    bool Gestures() const { return m_gestures; }
    void SetGestures(bool on);

    void BringToFront();
    void SendToBack();
    void Invalidate();
    void Repaint(); // paints now, also inside a blocking wait
    void Refresh() { Repaint(); }
    void Update();

    std::function<void(TObject* sender)> OnClick;
    std::function<void(TObject* sender)> OnDblClick;
    std::function<void(TObject* sender)> OnMouseEnter;
    std::function<void(TObject* sender)> OnMouseLeave;
    std::function<void(TObject* sender)> OnResize;
    // Mouse events in the control's coordinates. As in VCL an event goes to
    // the control under the pointer alone: Qt's handing of an ignored mouse
    // event on to the parent widget is switched off for every control.
    std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)> OnMouseDown;
    std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)> OnMouseUp;
    std::function<void(TObject* sender, TShiftState shift, int x, int y)> OnMouseMove;
    std::function<void(TObject* sender, const TGestureEventInfo& info, bool& handled)> OnGesture;

    // The Qt widget behind the control (for the layer and its tests).
    QWidget* Handle() const { return m_widget; }

protected:
    // Forms: owned by `owner`, no parent.
    TControl(TComponent* owner, TWinControl* parent, UnicodeStringView name);
    // Derived constructors create their widget and hand it over here.
    void AttachWidget(QWidget* widget);
    void WatchWidget(QWidget* part); // a part that receives input of its own
    void Notification(TComponent* component, TOperation operation) override;

    virtual void Click();
    virtual void DblClick();
    virtual bool ClickFromMouse() const { return false; } // OnClick from a mouse release on the widget
    // The text the widget reports to accessibility as its name.
    virtual UnicodeString AccessibleText() const { return Name(); }
    void UpdateAccessibleName();
    virtual void ApplyFont();
    virtual void ApplyColor();
    virtual void ApplyBounds();
    virtual void Resized(int oldWidth, int oldHeight);
    virtual void VisibleChanged() {}
    // A tab sheet's widget is shown and hidden by its page control, not by its own flag.
    virtual bool ParentShowsWidget() const { return false; }
    // Lists and grids keep their content here and refresh the Qt view lazily.
    virtual void SyncView() {}
    void ScheduleSync();
    void SetBoundsRaw(int left, int top, int width, int height);
    bool InternalBoundsChange() const;

private:
    friend struct impl::Access;
    friend class TWinControl;
    friend class TForm;
    void FontChanged();
    void ParentFontChanged(const TFont& parentFont);
    void ParentColorChanged(TColor parentColor);

    TWinControl* m_parent = nullptr;
    QWidget* m_widget = nullptr;
    impl::ControlBridge* m_bridge = nullptr;
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_visible = true;
    bool m_enabled = true;
    TAlign m_align = alNone;
    TAnchors m_anchors{akLeft, akTop};
    TFont m_font;
    bool m_parentFont = true;
    bool m_fontFromParent = false;
    TColor m_color = clBtnFace;
    bool m_parentColor = false;
    UnicodeString m_hint;
    bool m_showHint = false;
    bool m_parentShowHint = true;
    TCursor m_cursor = crDefault;
    TPopupMenu* m_popupMenu = nullptr;
    bool m_gestures = false;
    bool m_syncPending = false;
    int m_internalBounds = 0;
};

class TWinControl : public TControl {
public:
    TWinControl(TWinControl* parent, UnicodeStringView name);
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(m_controls.size()); }
    TControl* Controls(int index) const;

    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop() const { return m_tabStop; }
    void SetTabStop(bool tabStop);
    // The control can take the focus now: showing and enabled up the chain.
    bool CanFocus() const;
    bool Focused() const; // the active control of its form
    virtual void SetFocus();
    void Realign();

    // The input method of the control, as VCL's ImeMode. Linux cannot switch
    // an input method's state (hiragana, katakana, closed) for one field, so
    // the modes fall in two groups:
    // - imDisable, imClose and imSAlpha switch the input method off for the
    //   control (the widget takes no input-method events and asks for Latin
    //   input only): keys arrive as typed, as a barcode reader's must;
    // - imDontCare (the default) and every "on" mode (imOpen, imHira,
    //   imKata, ...) leave it on, in whatever state the user's input method
    //   is; the mode is kept and read back as set.
    TImeMode ImeMode() const { return m_imeMode; }
    void SetImeMode(TImeMode mode);

    // Our addition: the input method committed `text` into the control. It
    // runs before the text's characters go through OnKeyPress. `reading` is
    // the kana the user typed before converting (the last composition that
    // was all kana, or the text itself when it is kana), as Windows reports a
    // result reading: in half-width katakana ("山田" typed as "やまだ" gives
    // "ﾔﾏﾀﾞ"); empty when the input method showed no kana.
    std::function<void(TObject* sender, const UnicodeString& text, const UnicodeString& reading)> OnImeCommit;

    std::function<void(TObject* sender)> OnEnter;
    std::function<void(TObject* sender)> OnExit;
    std::function<void(TObject* sender, unsigned short& key, TShiftState shift)> OnKeyDown;
    std::function<void(TObject* sender, unsigned short& key, TShiftState shift)> OnKeyUp;
    std::function<void(TObject* sender, char16_t& key)> OnKeyPress;

protected:
    TWinControl(TComponent* owner, TWinControl* parent, UnicodeStringView name);
    // Where the widgets of child controls live.
    virtual QWidget* ClientWidget() const;
    // The widget that takes keyboard focus.
    virtual QWidget* FocusWidget() const;
    virtual bool WantsReturn() const { return false; }
    virtual bool WantsTab() const { return false; }
    void Resized(int oldWidth, int oldHeight) override;
    void ApplyFont() override;
    void ApplyColor() override;
    // Controls in tab order, containers expanded in place (VCL's GetTabOrderList).
    void TabOrderList(std::vector<TWinControl*>& out) const;
    // Puts a child's widget into this control (a page control adds tabs).
    virtual void AdoptChildWidget(TControl* child, QWidget* widget);
    // The area aligned children share, in client coordinates.
    virtual TRect AlignRect() const { return ClientRect(); }
    // Last word on a typed character once the handlers let it through
    // (case conversion, digits only); 0 drops it.
    virtual void FilterChar(char16_t& ch) { (void)ch; }
    // The focus has just come to the control, its OnEnter follows.
    virtual void Entering() {}
    // Puts ImeMode on the control's widgets again (after a change that made
    // Qt decide afresh: read-only, password, a new line edit).
    void ReapplyImeMode();

private:
    friend struct impl::Access;
    friend class TControl;
    friend class TForm;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void AnchorChildren(int oldWidth, int oldHeight);

    std::vector<TControl*> m_controls;
    std::vector<TWinControl*> m_tabList;
    bool m_tabStop = true;
    bool m_aligning = false;
    TImeMode m_imeMode = imDontCare;
};

} // namespace vcl
