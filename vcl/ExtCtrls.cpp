/*
 * Builds five controls and a timer component on Qt. Panels, bevels, paint boxes and images share
 * PaintWidget, whose paint event calls a function that reads the control's fields at that moment,
 * so a setter such as SetAlignment() just stores a value and calls Invalidate(). A radio group
 * works both ways: changes to its items or index are recorded first and SyncView() later brings
 * the Qt buttons into line, while a user's click comes back through the toggled signal into
 * SetItemIndex(). The timer passes its settings through Update(), which starts or stops the
 * QTimer, and a timeout ends in Tick().
 */
#include "vcl/ExtCtrls.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QPainter>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include "vcl/impl/Bridge.h"
#include "vcl/impl/Picture.h"

namespace vcl {

using impl::ToQ;

namespace {

// A widget that hands its painting to a function.
class PaintWidget : public QWidget {
public:
    explicit PaintWidget(std::function<void(QPainter*)> paint) : m_paint(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        impl::DispatchAfterPaint([&] { m_paint(&p); });
    }

private:
    // Called at each paint event, so whatever it captures has to live as long as the widget.
    std::function<void(QPainter*)> m_paint;
};

// With Qt's auto-exclusion off, a click checks its own button and leaves the previous one checked
// until SyncView() clears it. m_itemIndex stays the one record of the choice.
class GroupRadio : public QRadioButton {
public:
    explicit GroupRadio(const QString& text, QWidget* parent) : QRadioButton(text, parent) { setAutoExclusive(false); }

protected:
    // The stock version toggles, so a second click on the chosen button would clear it; here a
    // click can only check.
    void nextCheckState() override
    {
        if (!isChecked())
            setChecked(true);
    }
};

// Draws nested one-pixel outlines and leaves r as the area inside them, so a second call goes on
// where the first ended: edges 0..20 with width 2 come back as 2..18. bvNone or a width of 0
// leaves r alone.
void DrawBevel(QPainter* p, QRect& r, TBevelCut cut, int width)
{
    if (cut == bvNone || width <= 0)
        return;
    QColor light = impl::ToQColor(clBtnHighlight);
    QColor dark = impl::ToQColor(clBtnShadow);
    if (cut == bvLowered)
        std::swap(light, dark);
    for (int i = 0; i < width; ++i) {
        // bvSpace draws no lines but still shrinks r, which leaves an empty band.
        if (cut != bvSpace) {
            p->setPen(light);
            p->drawLine(r.left(), r.top(), r.right(), r.top());
            p->drawLine(r.left(), r.top(), r.left(), r.bottom());
            // Drawn second, the dark lines take the top right and bottom left corner pixels that
            // both pairs share.
            p->setPen(dark);
            p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
            p->drawLine(r.right(), r.top(), r.right(), r.bottom());
        }
        r.adjust(1, 1, -1, -1);
    }
}

} // namespace

// ---- TPanel

TPanel::TPanel(TWinControl* parent, UnicodeStringView name) : TWinControl(parent, name)
{
    SetTabStop(false);
    // PaintPanel() is virtual and resolved at paint time, so a derived panel's face is used
    // although this constructor makes the function.
    auto* w = new PaintWidget([this](QPainter* p) { PaintPanel(p); });
    w->setFocusPolicy(Qt::NoFocus);
    SetBounds(0, 0, 185, 41);
    AttachWidget(w);
}

void TPanel::PaintPanel(QPainter* p)
{
    QRect r(0, 0, Width(), Height());
    p->fillRect(r, impl::ToQColor(Color()));
    r.adjust(0, 0, -1, -1);
    if (m_borderStyle == bsSingle) {
        p->setPen(impl::ToQColor(clWindowFrame));
        p->drawRect(r);
        r.adjust(1, 1, -1, -1);
    }
    // Outer before inner, because each call shrinks r and the caption gets what is left.
    DrawBevel(p, r, m_bevelOuter, m_bevelWidth);
    DrawBevel(p, r, m_bevelInner, m_bevelWidth);
    if (m_caption.empty())
        return;
    p->setFont(impl::ToQFont(Font()));
    p->setPen(impl::ToQColor(Font().Color()));
    Qt::Alignment a = m_alignment == taLeftJustify    ? Qt::AlignLeft
                      : m_alignment == taRightJustify ? Qt::AlignRight
                                                      : Qt::AlignHCenter;
    a |= m_verticalAlignment == taAlignTop      ? Qt::AlignTop
         : m_verticalAlignment == taAlignBottom ? Qt::AlignBottom
                                                : Qt::AlignVCenter;
    p->drawText(r.adjusted(2, 0, -2, 0), static_cast<int>(a), impl::StripAccel(m_caption));
}

// The area left for aligned children. With both bevels on, a bevel width of 2 and a single border
// the inset is 2 + 2 + 1 = 5; bvSpace counts like a drawn bevel.
TRect TPanel::AlignRect() const
{
    int inset = (m_bevelOuter != bvNone ? m_bevelWidth : 0) + (m_bevelInner != bvNone ? m_bevelWidth : 0) +
                (m_borderStyle == bsSingle ? 1 : 0);
    // The far edges never fall below the inset: a panel 3 wide with inset 2 gives 2..2, empty but
    // not inverted.
    return Rect(inset, inset, std::max(inset, Width() - inset), std::max(inset, Height() - inset));
}

void TPanel::SetCaption(UnicodeStringView caption)
{
    m_caption = UnicodeString(caption);
    UpdateAccessibleName();
    Invalidate();
}
void TPanel::SetAlignment(TAlignment a)
{
    m_alignment = a;
    Invalidate();
}
void TPanel::SetVerticalAlignment(TVerticalAlignment a)
{
    m_verticalAlignment = a;
    Invalidate();
}
// AlignRect() depends on the bevels and the border, so these setters lay the children out again
// besides repainting.
void TPanel::SetBevelOuter(TBevelCut b)
{
    m_bevelOuter = b;
    Realign();
    Invalidate();
}
void TPanel::SetBevelInner(TBevelCut b)
{
    m_bevelInner = b;
    Realign();
    Invalidate();
}
void TPanel::SetBevelWidth(int w)
{
    // A negative width would turn the inset in AlignRect() negative.
    m_bevelWidth = std::max(0, w);
    Realign();
    Invalidate();
}
void TPanel::SetBorderStyle(TBorderStyle s)
{
    m_borderStyle = s == bsSingle ? bsSingle : bsNone;
    Realign();
    Invalidate();
}
void TPanel::SetParentBackground(bool v)
{
    m_parentBackground = v;
    // Turning this off leaves the parent colour setting as it is.
    if (v)
        SetParentColor(true);
}
// PaintPanel() fills the background from Color() itself, so a new colour needs a repaint to show.
void TPanel::ApplyColor()
{
    TWinControl::ApplyColor();
    Invalidate();
}

// ---- TRadioGroup

TRadioGroup::TRadioGroup(TWinControl* parent, UnicodeStringView name) : TWinControl(parent, name)
{
    // An edit only marks the buttons stale. An OnClick handler may edit the items while a button's
    // toggled signal is still running, and that button must not be deleted under it.
    m_items.OnChange = [this] {
        m_dirty = true;
        // With 3 items and index 2, removing one leaves a count of 2 and the choice drops to -1,
        // without a Click().
        if (m_itemIndex >= m_items.Count())
            m_itemIndex = -1;
        ScheduleSync();
    };
    auto* w = new QGroupBox;
    w->setFocusPolicy(Qt::NoFocus);
    SetBounds(0, 0, 185, 105);
    AttachWidget(w);
}

TRadioGroup::~TRadioGroup()
{
    // The handler captures this and calls ScheduleSync(), so it is unhooked before the members and
    // the base class go.
    m_items.OnChange = nullptr;
}

void TRadioGroup::SetCaption(UnicodeStringView caption)
{
    m_caption = UnicodeString(caption);
    static_cast<QGroupBox*>(Handle())->setTitle(ToQ(caption));
    UpdateAccessibleName();
}

void TRadioGroup::SetColumns(int columns)
{
    // At least 1, since LayoutButtons() divides by it.
    m_columns = std::clamp(columns, 1, 16);
    LayoutButtons();
}

// Buttons first, check marks second: Rebuild() makes them unchecked, then the loop checks the one
// at m_itemIndex, or none at -1.
void TRadioGroup::SyncView()
{
    if (m_dirty)
        Rebuild();
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        auto* b = static_cast<QRadioButton*>(m_buttons[i]);
        // Keeps setChecked() from running the toggled handler that Rebuild() connects.
        QSignalBlocker block(b);
        b->setChecked(static_cast<int>(i) == m_itemIndex);
    }
}

// Replaces the whole set, so that m_buttons[i] belongs to m_items[i] again; SyncView() relies on
// that match.
void TRadioGroup::Rebuild()
{
    m_dirty = false;
    for (QWidget* b : m_buttons)
        delete b;
    m_buttons.clear();
    for (int i = 0; i < m_items.Count(); ++i) {
        auto* b = new GroupRadio(ToQ(m_items[i]), Handle());
        b->setObjectName(ToQ(Name() + u"_" + plat::IntToStr(i)));
        b->setAccessibleName(impl::StripAccel(m_items[i]));
        b->setAccessibleDescription(ToQ(Name()));
        b->setFont(impl::ToQFont(Font()));
        // As a radio button's: only a click that checks one chooses; a toggle
        // by another road (accessibility, behind a modal window) is put back.
        QObject::connect(b, &QRadioButton::toggled, b, impl::Guarded(this, [this, i, b](bool on) {
                             // With index 0, a click on button 2 arrives as on = true, i = 2 and
                             // becomes the choice. Unchecking the chosen button arrives as on =
                             // false and is undone below.
                             if (on && i != m_itemIndex && !impl::BlockedByModal(b)) {
                                 UserChose(i);
                                 // Click() may have run any handler code, so neither this nor b is
                                 // used after it.
                                 return;
                             }
                             QSignalBlocker block(b);
                             b->setChecked(i == m_itemIndex);
                         }));
        // A child created after its parent is on screen stays hidden until it is shown.
        b->show();
        m_buttons.push_back(b);
    }
    LayoutButtons();
}

// Fills column by column. 5 items in 2 columns give rows = (5 + 1) / 2 = 3, so items 0 to 2 go in
// the first column and item 3 lands at column 1, row 0.
void TRadioGroup::LayoutButtons()
{
    if (m_buttons.empty())
        return;
    const int top = QFontMetrics(impl::ToQFont(Font())).height() + 2;
    const int count = static_cast<int>(m_buttons.size());
    const int rows = (count + m_columns - 1) / m_columns;
    const int colWidth = std::max(1, (Width() - 16) / m_columns);
    // The lower bound of 1 keeps a group too small for its rows from giving buttons a zero or
    // negative height.
    const int rowHeight = std::max(1, (Height() - top - 4) / std::max(1, rows));
    for (int i = 0; i < count; ++i) {
        int col = i / rows;
        int row = i % rows;
        m_buttons[static_cast<size_t>(i)]->setGeometry(8 + col * colWidth, top + row * rowHeight, colWidth, rowHeight);
    }
}

void TRadioGroup::Resized(int oldWidth, int oldHeight)
{
    LayoutButtons();
    TWinControl::Resized(oldWidth, oldHeight);
}

// Out-of-range values are clamped: with 3 items, 7 becomes 2 and -5 becomes -1, and an empty list
// always gives -1. An unchanged index returns without a Click().
void TRadioGroup::SetItemIndex(int index)
{
    if (index < -1)
        index = -1;
    if (index >= m_items.Count())
        index = m_items.Count() - 1;
    if (index == m_itemIndex)
        return;
    m_itemIndex = index;
    ScheduleSync();
    // Comes last, so that a handler reading ItemIndex() gets the new value.
    Click();
}

void TRadioGroup::UserChose(int index)
{
    SetItemIndex(index);
}

// ---- TBevel

TBevel::TBevel(TWinControl* parent, UnicodeStringView name) : TControl(parent, name)
{
    auto* w = new PaintWidget([this](QPainter* p) {
        QColor light = impl::ToQColor(clBtnHighlight);
        QColor dark = impl::ToQColor(clBtnShadow);
        // The shapes below are written for the lowered look; swapping the two colours here gives
        // each its raised form.
        if (m_style == bsRaised)
            std::swap(light, dark);
        // The last pixel column and row, not the size: a width of 50 gives w = 49.
        const int w = Width() - 1, h = Height() - 1;
        auto line = [p](const QColor& c, int x1, int y1, int x2, int y2) {
            p->setPen(c);
            p->drawLine(x1, y1, x2, y2);
        };
        switch (m_shape) {
        case bsBox:
            line(dark, 0, 0, w, 0);
            line(dark, 0, 0, 0, h);
            line(light, 0, h, w, h);
            line(light, w, 0, w, h);
            break;
        case bsFrame:
            // Two outlines one pixel apart form a groove. drawRect() covers one pixel more than
            // the width it is given, so with w = 49 the dark one spans 0..48 and the light one
            // 1..49.
            p->setPen(dark);
            p->drawRect(0, 0, w - 1, h - 1);
            p->setPen(light);
            p->drawRect(1, 1, w - 1, h - 1);
            break;
        case bsTopLine:
            line(dark, 0, 0, w, 0);
            line(light, 0, 1, w, 1);
            break;
        case bsBottomLine:
            line(dark, 0, h - 1, w, h - 1);
            line(light, 0, h, w, h);
            break;
        case bsLeftLine:
            line(dark, 0, 0, 0, h);
            line(light, 1, 0, 1, h);
            break;
        case bsRightLine:
            line(dark, w - 1, 0, w - 1, h);
            line(light, w, 0, w, h);
            break;
        case bsSpacer: break;
        }
    });
    // Mouse events pass through to whatever lies beneath the bevel.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    SetBounds(0, 0, 50, 50);
    AttachWidget(w);
}

void TBevel::SetShape(TBevelShape s)
{
    m_shape = s;
    Invalidate();
}
void TBevel::SetStyle(TBevelStyle s)
{
    m_style = s;
    Invalidate();
}

// ---- TPaintBox

TPaintBox::TPaintBox(TWinControl* parent, UnicodeStringView name) : TControl(parent, name)
{
    auto* w = new PaintWidget([this](QPainter* p) {
        // Set anew for each paint, so changes OnPaint made to the font or brush colour last time
        // do not carry over.
        m_canvas.Font() = Font();
        m_canvas.Brush().SetColor(Color());
        m_canvas.BeginPaint(p);
        if (OnPaint && !Destroying())
            OnPaint(this);
        m_canvas.EndPaint();
    });
    SetParentColor(true);
    SetBounds(0, 0, 105, 105);
    AttachWidget(w);
}

// ---- TImage

TImage::TImage(TWinControl* parent, UnicodeStringView name) : TControl(parent, name)
{
    m_picture.OnChange = [this] { PictureChanged(); };
    auto* w = new PaintWidget([this](QPainter* p) {
        const QImage& image = m_picture.Data().image;
        if (image.isNull())
            return;
        QRect target(0, 0, image.width(), image.height());
        // Stretch alone distorts the image to fill the control. With proportional, a 200x100 image
        // in a 105x105 control becomes 105x52. Proportional without stretch only shrinks, so a
        // 50x25 image keeps its size.
        if (m_stretch) {
            target = QRect(0, 0, Width(), Height());
            if (m_proportional) {
                QSize s = image.size().scaled(Width(), Height(), Qt::KeepAspectRatio);
                target = QRect(0, 0, s.width(), s.height());
            }
        } else if (m_proportional && (image.width() > Width() || image.height() > Height())) {
            QSize s = image.size().scaled(Width(), Height(), Qt::KeepAspectRatio);
            target = QRect(0, 0, s.width(), s.height());
        }
        if (m_center)
            target.moveCenter(QPoint(Width() / 2, Height() / 2));
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        p->drawImage(target, image);
    });
    SetBounds(0, 0, 105, 105);
    AttachWidget(w);
}

void TImage::PictureChanged()
{
    // An empty picture keeps the present bounds, so the control does not collapse to nothing.
    if (m_autoSize && !m_picture.Empty())
        SetBounds(Left(), Top(), m_picture.Width(), m_picture.Height());
    Invalidate();
}

void TImage::SetStretch(bool v)
{
    m_stretch = v;
    Invalidate();
}
void TImage::SetProportional(bool v)
{
    m_proportional = v;
    Invalidate();
}
void TImage::SetCenter(bool v)
{
    m_center = v;
    Invalidate();
}
void TImage::SetTransparent(bool v)
{
    m_transparent = v;
    Invalidate();
}
void TImage::SetAutoSize(bool v)
{
    m_autoSize = v;
    // Switching on fits the control to a picture already loaded; switching off keeps the current
    // size.
    PictureChanged();
}

// ---- TTimer

TTimer::TTimer(TComponent* owner, UnicodeStringView name) : TComponent(owner, name)
{
    // The defaults are enabled and 1000 ms, so the timer runs from construction, provided
    // Application already exists and is not scripted.
    Update();
}

TTimer::~TTimer()
{
    // The QTimer has no Qt parent, so it is freed here; it is null if Update() never had to start
    // it.
    delete m_timer;
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Update();
}

void TTimer::SetInterval(unsigned milliseconds)
{
    if (milliseconds == m_interval)
        return;
    m_interval = milliseconds;
    Update();
}

void TTimer::Update()
{
    // A QTimer at 0 would fire on every pass of the event loop; here 0 means stopped.
    const bool run = m_enabled && m_interval > 0 && Application && !Application->Scripted();
    if (!run) {
        if (m_timer)
            m_timer->stop();
        return;
    }
    if (!m_timer) {
        m_timer = new QTimer;
        QObject::connect(m_timer, &QTimer::timeout, m_timer, impl::Guarded(this, [this] { Tick(); }));
    }
    // start() on a running timer begins a full new interval. The cap keeps an unsigned value such
    // as 3000000000 from turning negative in the cast.
    m_timer->start(static_cast<int>(std::min<unsigned>(m_interval, 0x7FFFFFFF)));
}

void TTimer::Tick()
{
    // Checked again because Tick() is public and can be called while the QTimer is stopped.
    if (!m_enabled || m_interval == 0 || !OnTimer)
        return;
    OnTimer(this);
}

} // namespace vcl
