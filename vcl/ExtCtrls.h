/*
 * Declares controls that keep their state in plain fields, with getters that read those fields and
 * setters that also trigger the repaint, layout or sync the change needs. Items(), Canvas() and
 * Picture() instead hand out the live object by reference; the radio group and the image learn of
 * edits to theirs through its OnChange callback, which their constructors claim. TTimer is a
 * component without a widget, and it holds its QTimer by pointer.
 */
#pragma once
// Panels, radio groups, bevels, paint boxes, images and timers.
#include <memory>
#include <vector>
#include "platform/StringList.h"
#include "vcl/Controls.h"

// Enough for the pointer in TTimer, so users of this header do not pull in the Qt timer header.
class QTimer;

namespace vcl {

// A container that paints its own background, border, bevels and caption. PaintPanel() and
// AlignRect() must agree on how much room the edges take, so a change to one needs the other
// checked.
class TPanel : public TWinControl {
public:
    TPanel(TWinControl* parent, UnicodeStringView name);

    const UnicodeString& Caption() const { return m_caption; }
    void SetCaption(UnicodeStringView caption);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment a);
    TVerticalAlignment VerticalAlignment() const { return m_verticalAlignment; }
    void SetVerticalAlignment(TVerticalAlignment a);
    TBevelCut BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(TBevelCut b);
    TBevelCut BevelInner() const { return m_bevelInner; }
    void SetBevelInner(TBevelCut b);
    int BevelWidth() const { return m_bevelWidth; }
    void SetBevelWidth(int w);
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle s);
    bool ParentBackground() const { return m_parentBackground; }
    void SetParentBackground(bool v);

    // The widget paints through this; derived panels draw their own face.
    virtual void PaintPanel(QPainter* painter);

protected:
    UnicodeString AccessibleText() const override { return m_caption; }
    bool ClickFromMouse() const override { return true; }
    void ApplyColor() override;
    // Keeps aligned children clear of the bevels and border.
    TRect AlignRect() const override;

private:
    UnicodeString m_caption;
    TAlignment m_alignment = taCenter;
    TVerticalAlignment m_verticalAlignment = taVerticalCenter;
    TBevelCut m_bevelOuter = bvRaised;
    TBevelCut m_bevelInner = bvNone;
    // Applies to both bevels and is never negative.
    int m_bevelWidth = 1;
    TBorderStyle m_borderStyle = bsNone;
    bool m_parentBackground = false;
};

// A group box of radio buttons, one per item.
class TRadioGroup : public TWinControl {
public:
    TRadioGroup(TWinControl* parent, UnicodeStringView name);
    ~TRadioGroup() override;

    const UnicodeString& Caption() const { return m_caption; }
    void SetCaption(UnicodeStringView caption);
    // Edits reach the buttons through the list's OnChange; assigning another handler there would
    // cut the buttons off from the list.
    plat::TStringList& Items() { return m_items; }
    int ItemIndex() const { return m_itemIndex; }
    // A change runs OnClick, from code as from the user, as in VCL.
    void SetItemIndex(int index);
    int Columns() const { return m_columns; }
    void SetColumns(int columns);

protected:
    UnicodeString AccessibleText() const override { return m_caption; }
    void SyncView() override;
    void Resized(int oldWidth, int oldHeight) override;

private:
    friend struct impl::Access;
    void Rebuild();
    void LayoutButtons();
    void UserChose(int index);
    UnicodeString m_caption;
    plat::TStringList m_items;
    // Either -1 for no choice or a valid index into m_items: SetItemIndex() clamps it and the
    // list's OnChange resets it when the list gets too short.
    int m_itemIndex = -1;
    // Kept within 1..16 by SetColumns().
    int m_columns = 1;
    // Starts true so that the first SyncView() builds the buttons.
    bool m_dirty = true;
    // One button per item in the same order, children of the group box. Between an edit of the
    // items and the next SyncView() it still matches the old list.
    std::vector<QWidget*> m_buttons;
};

// A new shape also needs a case in the paint function made by TBevel's constructor.
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TControl {
public:
    TBevel(TWinControl* parent, UnicodeStringView name);
    TBevelShape Shape() const { return m_shape; }
    void SetShape(TBevelShape s);
    TBevelStyle Style() const { return m_style; }
    void SetStyle(TBevelStyle s);

private:
    friend struct impl::Access;
    TBevelShape m_shape = bsBox;
    TBevelStyle m_style = bsLowered;
};

class TPaintBox : public TControl {
public:
    TPaintBox(TWinControl* parent, UnicodeStringView name);
    // The canvas is tied to the widget's painter only while OnPaint runs, so drawing on the widget
    // belongs in that handler.
    TCanvas& Canvas() { return m_canvas; }
    std::function<void(TObject* sender)> OnPaint;

protected:
    bool ClickFromMouse() const override { return true; }

private:
    friend struct impl::Access;
    TCanvas m_canvas;
};

// Shows a picture at its own size from the top left unless the flags say otherwise. Stretch,
// Proportional and Center only affect where the image is drawn; AutoSize changes the control's
// bounds.
class TImage : public TControl {
public:
    TImage(TWinControl* parent, UnicodeStringView name);

    // Changing the picture calls PictureChanged() through OnChange, which applies AutoSize and
    // repaints.
    TPicture& Picture() { return m_picture; }
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool v);
    bool Proportional() const { return m_proportional; }
    void SetProportional(bool v);
    bool Center() const { return m_center; }
    void SetCenter(bool v);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool v);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool v);

protected:
    bool ClickFromMouse() const override { return true; }

private:
    friend struct impl::Access;
    void PictureChanged();
    TPicture m_picture;
    bool m_stretch = false;
    bool m_proportional = false;
    bool m_center = false;
    bool m_transparent = false;
    bool m_autoSize = false;
};

// Runs on a Qt timer in the program; under the test script it never fires
// by itself and the test fires it (vcl::testing::FireTimer).
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner, UnicodeStringView name = u"");
    ~TTimer() override;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    unsigned Interval() const { return m_interval; }
    void SetInterval(unsigned milliseconds);
    std::function<void(TObject* sender)> OnTimer;

    // One tick, as the timer gives it: nothing when disabled, at interval 0
    // or without a handler.
    void Tick();

private:
    // Brings the QTimer into line with the two settings below; a setter that changes either one
    // has to call it.
    void Update();
    bool m_enabled = true;
    unsigned m_interval = 1000;
    // Created when the timer first has to run, then kept and restarted; owned by this object.
    QTimer* m_timer = nullptr;
};

} // namespace vcl
