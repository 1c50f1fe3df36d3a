/*
 * Paints push buttons and tool buttons in two passes: Qt's style draws an empty face, then the
 * layer puts glyph and caption where its own layout settings say. Both button classes hold a
 * pointer to the GlyphLayout inside their widget, so a setter writes the value there, calls
 * Invalidate, and the next paint picks it up. Glyph edits arrive through the picture's OnChange
 * and become the widget's icon. Speed buttons also keep a down state of their own, which Push
 * copies to Qt whenever the two may differ.
 */
#include "vcl/Buttons.h"

#include <QPixmap>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <algorithm>
#include "vcl/impl/Bridge.h"
#include "vcl/impl/Picture.h"

namespace vcl {

using impl::ToQ;

namespace impl {

// Negative margin and spacing mean "work it out", which PlaceGlyph does anew at each paint from
// the current size, so nothing here changes when the button is resized.
struct GlyphLayout {
    TButtonLayout layout = blGlyphLeft;
    int margin = -1;
    int spacing = 4;
};

// Where the glyph and the caption go inside `area`, as VCL's button glyph
// lays them out.
void PlaceGlyph(const GlyphLayout& g, const QRect& area, QSize glyph, QSize text, QRect& glyphAt, QRect& textAt)
{
    const bool vertical = g.layout == blGlyphTop || g.layout == blGlyphBottom;
    const bool hasGlyph = !glyph.isEmpty();
    const bool hasText = !text.isEmpty();
    const int along = vertical ? area.height() : area.width();
    const int glyphLen = vertical ? glyph.height() : glyph.width();
    const int textLen = vertical ? text.height() : text.width();
    // The gap counts only between two things. With a glyph or a caption alone it is 0, so a
    // negative spacing setting has no effect and a negative margin simply centres what is there.
    int spacing = hasGlyph && hasText ? g.spacing : 0;
    int margin = g.margin;
    if (margin < 0) {
        if (spacing < 0) { // glyph, caption and edges evenly apart
            // With 69 pixels along the axis, a 16 pixel glyph and a 20 pixel caption, (69 - 36) /
            // 3 gives 11: glyph at 11, caption at 38, and 11 left at the end.
            spacing = (along - glyphLen - textLen) / 3;
            margin = spacing;
        } else {
            // The pair is centred as one block. In the same 69 pixels with spacing 4, (69 - 16 -
            // 20 - 4) / 2 gives 14, so the glyph starts at 14 and the caption at 34.
            margin = (along - glyphLen - textLen - spacing) / 2;
        }
    } else if (spacing < 0) {
        // The margin is fixed, so the caption is centred in what remains after the glyph. Margin 5
        // in 69 pixels gives (69 - 5 - 36) / 2 = 14 before the caption and 14 after it.
        spacing = (along - margin - glyphLen - textLen) / 2;
    }
    // Offsets along the layout's axis, from the edge the glyph sits at.
    const int glyphPos = margin;
    const int textPos = margin + glyphLen + spacing;
    auto centred = [](int len, int span) { return (span - len) / 2; };
    QPoint gp, tp;
    switch (g.layout) {
    case blGlyphLeft:
        gp = QPoint(glyphPos, centred(glyph.height(), area.height()));
        tp = QPoint(textPos, centred(text.height(), area.height()));
        break;
    case blGlyphRight:
        // Right and bottom layouts measure from the far edge, so each item's own length is
        // subtracted as well. Offsets 14 and 34 in 69 pixels put the 16 pixel glyph at 39 and the
        // 20 pixel caption at 15.
        gp = QPoint(area.width() - glyphPos - glyph.width(), centred(glyph.height(), area.height()));
        tp = QPoint(area.width() - textPos - text.width(), centred(text.height(), area.height()));
        break;
    case blGlyphTop:
        gp = QPoint(centred(glyph.width(), area.width()), glyphPos);
        tp = QPoint(centred(text.width(), area.width()), textPos);
        break;
    case blGlyphBottom:
        gp = QPoint(centred(glyph.width(), area.width()), area.height() - glyphPos - glyph.height());
        tp = QPoint(centred(text.width(), area.width()), area.height() - textPos - text.height());
        break;
    }
    glyphAt = QRect(area.topLeft() + gp, glyph);
    textAt = QRect(area.topLeft() + tp, text);
}

// A Qt button whose face the style draws and whose glyph and caption the
// layer places.
template <class Base, class Option>
class GlyphButton : public Base {
public:
    // Public because the owning control keeps a pointer to it. That pointer is good only as long
    // as this widget lives.
    GlyphLayout layout;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        Option opt;
        this->initStyleOption(&opt);
        // Icon and caption are taken out of the option before the face is drawn. Left in, the
        // style would draw them too, at its own positions, beneath the layer's.
        const QIcon icon = opt.icon;
        const QString text = opt.text;
        opt.icon = QIcon();
        opt.text.clear();
        DrawFace(p, opt);
        // The content keeps 3 pixels clear of the border on each side and moves by one pixel with
        // a pressed or checked face.
        QRect area = this->rect().adjusted(3, 3, -3, -3);
        if (this->isDown() || this->isChecked())
            area.translate(1, 1);
        const QSize glyph = icon.isNull() ? QSize() : this->iconSize();
        const QFontMetrics fm(this->font());
        // Measured with the mnemonic flag, as it is drawn below, so the "&" of a caption like
        // "はい(&Y)" takes no room.
        const QSize textSize = text.isEmpty() ? QSize() : fm.size(Qt::TextShowMnemonic, text);
        QRect glyphAt, textAt;
        PlaceGlyph(layout, area, glyph, textSize, glyphAt, textAt);
        if (!glyph.isEmpty())
            icon.paint(&p, glyphAt, Qt::AlignCenter, this->isEnabled() ? QIcon::Normal : QIcon::Disabled);
        if (!text.isEmpty())
            this->style()->drawItemText(&p, textAt, Qt::AlignCenter | Qt::TextShowMnemonic, this->palette(),
                                        this->isEnabled(), text, QPalette::ButtonText);
    }

private:
    // Overloads pick the style call from the option's type, which lets paintEvent stay the same
    // for both base classes.
    void DrawFace(QStylePainter& p, const QStyleOptionButton& opt) { p.drawControl(QStyle::CE_PushButton, opt); }
    void DrawFace(QStylePainter& p, const QStyleOptionToolButton& opt)
    {
        p.drawComplexControl(QStyle::CC_ToolButton, opt);
    }
};

using BitButtonWidget = GlyphButton<QPushButton, QStyleOptionButton>;
using SpeedButtonWidget = GlyphButton<QToolButton, QStyleOptionToolButton>;

// The icon size is set to the image's size because paintEvent uses iconSize() as the glyph's
// rectangle; a 16 x 16 image is thus laid out as 16 x 16. An empty picture clears the icon and the
// caption is placed alone.
void SetGlyph(QAbstractButton* b, const TPicture& glyph)
{
    if (glyph.Empty()) {
        b->setIcon(QIcon());
        return;
    }
    const QImage& image = glyph.Data().image;
    b->setIcon(QIcon(QPixmap::fromImage(image)));
    b->setIconSize(image.size());
}

} // namespace impl

// ---- TBitBtn

TBitBtn::TBitBtn(TWinControl* parent, UnicodeStringView name)
    : TButton(parent, name, new impl::BitButtonWidget), m_layout(&static_cast<impl::BitButtonWidget*>(Handle())->layout)
{
    // Code edits the picture through the reference Glyph() returns, so this callback is what
    // carries such an edit to the widget.
    m_glyph.OnChange = [this] { GlyphChanged(); };
}

TButtonLayout TBitBtn::Layout() const
{
    return m_layout->layout;
}
void TBitBtn::SetLayout(TButtonLayout layout)
{
    m_layout->layout = layout;
    Invalidate();
}
int TBitBtn::Margin() const
{
    return m_layout->margin;
}
void TBitBtn::SetMargin(int margin)
{
    // Every negative value is stored as -1, so the getter reports one "automatic" value.
    m_layout->margin = std::max(-1, margin);
    Invalidate();
}
int TBitBtn::Spacing() const
{
    return m_layout->spacing;
}
void TBitBtn::SetSpacing(int spacing)
{
    m_layout->spacing = std::max(-1, spacing);
    Invalidate();
}

void TBitBtn::SetKind(TBitBtnKind kind)
{
    // Indexed directly by TBitBtnKind, so the rows must stay in the order of the enum and a new
    // kind needs a row at its place.
    struct KindInfo {
        const char16_t* caption;
        TModalResult result;
    };
    // The captions a Japanese system gives the kinds.
    static const KindInfo kinds[] = {
        {u"", mrNone},           {u"OK", mrOk},          {u"キャンセル", mrCancel},
        {u"ヘルプ(&H)", mrNone}, {u"はい(&Y)", mrYes},   {u"いいえ(&N)", mrNo},
        {u"閉じる(&C)", mrNone}, {u"中止", mrAbort},     {u"再試行(&R)", mrRetry},
        {u"無視(&I)", mrIgnore}, {u"すべて(&A)", mrAll},
    };
    m_kind = kind;
    // A custom button keeps the caption, modal result and roles it has.
    if (kind == bkCustom)
        return;
    const KindInfo& info = kinds[kind];
    // A caption set earlier wins over the kind's own, so the order of SetCaption and SetKind does
    // not matter for a non-empty caption.
    if (Caption().empty())
        SetCaption(info.caption);
    SetModalResult(info.result);
    if (kind == bkOK || kind == bkYes)
        SetDefault(true);
    if (kind == bkCancel || kind == bkNo)
        SetCancel(true);
}

// A close button that has no parent form falls through and acts as an ordinary button.
void TBitBtn::Click()
{
    if (m_kind == bkClose) {
        if (TForm* form = ParentForm()) {
            form->Close();
            return;
        }
    }
    TButton::Click();
}

void TBitBtn::GlyphChanged()
{
    impl::SetGlyph(static_cast<QPushButton*>(Handle()), m_glyph);
}

// ---- TSpeedButton

TSpeedButton::TSpeedButton(TWinControl* parent, UnicodeStringView name) : TControl(parent, name)
{
    m_glyph.OnChange = [this] { GlyphChanged(); };
    auto* w = new impl::SpeedButtonWidget;
    m_layout = &w->layout;
    w->setFocusPolicy(Qt::NoFocus);
    w->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SetBounds(0, 0, 23, 22);
    AttachWidget(w);
    // Qt toggles a checkable button before it emits clicked. When a modal window blocks the click,
    // Push puts the face back to m_down; otherwise Click decides the new state.
    QObject::connect(w, &QToolButton::clicked, w, impl::Guarded(this, [this, w] {
                         if (impl::BlockedByModal(w))
                             Push();
                         else
                             Click();
                     }));
}

UnicodeString TSpeedButton::AccessibleText() const
{
    return m_caption;
}

void TSpeedButton::SetCaption(UnicodeStringView caption)
{
    m_caption = UnicodeString(caption);
    static_cast<QToolButton*>(Handle())->setText(ToQ(caption));
    UpdateAccessibleName();
}

// Makes the widget show m_down without emitting signals. Checkable has to be set first, since Qt
// ignores setChecked on a button that is not checkable.
void TSpeedButton::Push()
{
    auto* w = static_cast<QToolButton*>(Handle());
    QSignalBlocker block(w);
    w->setCheckable(m_groupIndex != 0);
    w->setChecked(m_down);
}

void TSpeedButton::SetGroupIndex(int index)
{
    m_groupIndex = index;
    // Only grouped buttons can stay down, so leaving the group releases the button.
    if (index == 0)
        m_down = false;
    Push();
}

// Changes the state under the group's rules. Each way out after a click must end in Push, because
// the face may already show a state that was refused.
void TSpeedButton::SetDown(bool down)
{
    if (m_groupIndex == 0)
        down = false;
    if (down == m_down) {
        Push(); // Qt may have toggled the face already
        return;
    }
    if (!down && !m_allowAllUp) {
        // The last button down of a group stays down unless AllowAllUp.
        bool otherDown = false;
        if (TWinControl* p = Parent())
            for (int i = 0; i < p->ControlCount(); ++i)
                if (auto* b = dynamic_cast<TSpeedButton*>(p->Controls(i));
                    b && b != this && b->m_groupIndex == m_groupIndex && b->m_down)
                    otherDown = true;
        if (!otherDown) {
            Push();
            return;
        }
    }
    m_down = down;
    // A group is the speed buttons with the same parent and the same GroupIndex. If A is down and
    // B goes down, B is marked first, then A is cleared and its face updated.
    if (down && Parent()) {
        TWinControl* p = Parent();
        for (int i = 0; i < p->ControlCount(); ++i)
            if (auto* b = dynamic_cast<TSpeedButton*>(p->Controls(i));
                b && b != this && b->m_groupIndex == m_groupIndex && b->m_down) {
                b->m_down = false;
                b->Push();
            }
    }
    Push();
}

void TSpeedButton::SetFlat(bool flat)
{
    m_flat = flat;
    static_cast<QToolButton*>(Handle())->setAutoRaise(flat);
}

void TSpeedButton::Click()
{
    // With AllowAllUp a click toggles the button; without it a click can only press it. The state
    // is settled before the base Click, so code run from there reads the new Down().
    if (m_groupIndex != 0)
        SetDown(m_allowAllUp ? !m_down : true);
    TControl::Click();
}

void TSpeedButton::GlyphChanged()
{
    impl::SetGlyph(static_cast<QToolButton*>(Handle()), m_glyph);
}

TButtonLayout TSpeedButton::Layout() const
{
    return m_layout->layout;
}
void TSpeedButton::SetLayout(TButtonLayout layout)
{
    m_layout->layout = layout;
    Invalidate();
}
int TSpeedButton::Margin() const
{
    return m_layout->margin;
}
void TSpeedButton::SetMargin(int margin)
{
    m_layout->margin = std::max(-1, margin);
    Invalidate();
}
int TSpeedButton::Spacing() const
{
    return m_layout->spacing;
}
void TSpeedButton::SetSpacing(int spacing)
{
    m_layout->spacing = std::max(-1, spacing);
    Invalidate();
}

} // namespace vcl
