/*
 * Wraps Qt's tab, progress and date widgets, and builds a status bar and an up-down from plain
 * ones. The controls hold the state themselves and copy it to Qt, so their getters do not ask the
 * widget. Where Qt signals a change made by code just like one made by the user, an m_pushing flag
 * around the code's change tells the two apart. Handlers may free the control that called them, so
 * methods that run several check an alive token in between. Sheets and their page control work on
 * each other's state, which makes the order of construction and destruction matter.
 */
#include "vcl/ComCtrls.h"

#include <QDateTimeEdit>
#include <QPainter>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include "vcl/impl/Bridge.h"

namespace vcl {

using impl::FromQ;
using impl::ToQ;

namespace {

// Holds no text or sizes of its own but reads the bar at each paint, which is why changes to the
// bar or its panels only need to end in a repaint.
class StatusWidget : public QWidget {
public:
    explicit StatusWidget(TStatusBar* bar) : m_bar(bar) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), impl::ToQColor(m_bar->Color()));
        p.setFont(impl::ToQFont(m_bar->Font()));
        p.setPen(impl::ToQColor(m_bar->Font().Color()));
        const QColor edge = impl::ToQColor(clBtnShadow);
        TStatusPanels& panels = m_bar->Panels();
        if (m_bar->SimplePanel() || panels.Count() == 0) {
            p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, ToQ(m_bar->SimpleText()));
            return;
        }
        int x = 0;
        for (int i = 0; i < panels.Count(); ++i) {
            TStatusPanel* panel = panels.Items(i);
            // The last panel stretches to the right edge. In a bar 200 wide with panels of 50, 60
            // and 40, the third starts at 110 and becomes 90 wide; a panel already wider than the
            // rest keeps its width.
            int w = i == panels.Count() - 1 ? std::max(panel->Width(), width() - x) : panel->Width();
            QRect r(x, 0, w, height());
            p.setPen(edge);
            p.drawRect(r.adjusted(0, 1, -2, -1));
            p.setPen(impl::ToQColor(m_bar->Font().Color()));
            Qt::Alignment a = panel->Alignment() == taCenter         ? Qt::AlignHCenter
                              : panel->Alignment() == taRightJustify ? Qt::AlignRight
                                                                     : Qt::AlignLeft;
            p.drawText(r.adjusted(4, 0, -4, 0), static_cast<int>(a | Qt::AlignVCenter), ToQ(panel->Text()));
            x += w;
        }
    }

private:
    TStatusBar* m_bar;
};

// Only the AM/PM marker is translated, so "hh:mm tt" becomes "hh:mm AP"; everything else passes
// through unchanged.
QString QtDateFormat(UnicodeStringView windowsFormat)
{
    QString f = ToQ(windowsFormat);
    f.replace(QStringLiteral("tt"), QStringLiteral("AP"));
    return f;
}

} // namespace

// ---- TPageControl

TPageControl::TPageControl(TWinControl* parent, UnicodeStringView name) : TWinControl(parent, name)
{
    auto* w = new QTabWidget;
    SetBounds(0, 0, 289, 193);
    AttachWidget(w);
    WatchWidget(w->tabBar());
    // Qt emits currentChanged for calls from code too, so the signal counts as the user's choice
    // only while m_pushing is off.
    QObject::connect(w, &QTabWidget::currentChanged, w, impl::Guarded(this, [this](int index) {
                         if (!m_pushing)
                             UserSelected(index);
                     }));
}

TPageControl::~TPageControl()
{
    // The sheets have to go while this object is whole, because each sheet's destructor calls
    // RemovePage, which uses m_pages and the tab widget.
    MarkDestroying();
    DestroyComponents();
}

void TPageControl::AddPage(TTabSheet* page)
{
    m_pages.push_back(page);
}

void TPageControl::RemovePage(TTabSheet* page)
{
    auto it = std::find(m_pages.begin(), m_pages.end(), page);
    if (it == m_pages.end())
        return;
    // Taken before the erase, since the active index below is adjusted by the position the page
    // had.
    const int index = static_cast<int>(it - m_pages.begin());
    m_pages.erase(it);
    if (auto* w = static_cast<QTabWidget*>(Handle()); w && impl::Access::Widget(page)) {
        m_pushing = true;
        w->removeTab(w->indexOf(impl::Access::Widget(page)));
        m_pushing = false;
    }
    // The active index follows its page. With page 2 active, removing page 0 makes it 1. Removing
    // the active page hands over to the one that moves into its place, or to the new last one, and
    // -1 means no pages are left.
    if (m_activeIndex == index)
        m_activeIndex = m_pages.empty() ? -1 : std::min(index, PageCount() - 1);
    else if (m_activeIndex > index)
        --m_activeIndex;
}

TTabSheet* TPageControl::Pages(int index) const
{
    if (index < 0 || index >= PageCount())
        return nullptr;
    return m_pages[static_cast<size_t>(index)];
}

void TPageControl::AdoptChildWidget(TControl* child, QWidget* widget)
{
    // Only sheets become tabs; any other child is placed as on an ordinary container.
    auto* sheet = dynamic_cast<TTabSheet*>(child);
    if (!sheet) {
        TWinControl::AdoptChildWidget(child, widget);
        return;
    }
    auto* w = static_cast<QTabWidget*>(Handle());
    m_pushing = true;
    // The tab's place comes from PageIndex, so the sheet must be in m_pages already.
    w->insertTab(sheet->PageIndex(), widget, ToQ(sheet->Caption()));
    // The first sheet becomes the active page, without running OnShow.
    if (m_activeIndex < 0)
        m_activeIndex = 0;
    w->setCurrentIndex(m_activeIndex);
    m_pushing = false;
}

// Switches Qt's tab only. The caller sets m_activeIndex and runs the handlers.
void TPageControl::ShowPage(int index)
{
    auto* w = static_cast<QTabWidget*>(Handle());
    m_pushing = true;
    w->setCurrentIndex(index);
    m_pushing = false;
}

// A change from code runs OnHide and OnShow but neither OnChanging nor OnChange, which belong to
// UserSelected.
void TPageControl::SetActivePageIndex(int index)
{
    if (index < 0 || index >= PageCount() || index == m_activeIndex)
        return;
    TTabSheet* old = ActivePage();
    m_activeIndex = index;
    ShowPage(index);
    // OnHide may free the page control, so its members are not touched again until the token has
    // been checked.
    auto alive = AliveToken();
    if (old && old->OnHide)
        old->OnHide(old);
    if (alive.expired())
        return;
    if (TTabSheet* now = ActivePage(); now && now->OnShow)
        now->OnShow(now);
}

void TPageControl::SetActivePage(TTabSheet* page)
{
    auto it = std::find(m_pages.begin(), m_pages.end(), page);
    if (it != m_pages.end())
        SetActivePageIndex(static_cast<int>(it - m_pages.begin()));
}

// Handles a tab the user picked, by mouse or through SelectNextPage. The order is OnChanging, the
// switch, OnHide, OnShow, OnChange, and it stops as soon as a handler has freed the control.
void TPageControl::UserSelected(int index)
{
    if (index < 0 || index >= PageCount() || index == m_activeIndex)
        return;
    bool allow = true;
    auto alive = AliveToken();
    if (OnChanging)
        OnChanging(this, allow);
    if (alive.expired())
        return;
    if (!allow) {
        // After a click Qt already shows the new tab, so a refusal has to switch it back to the
        // page that is still active.
        ShowPage(m_activeIndex);
        return;
    }
    TTabSheet* old = ActivePage();
    m_activeIndex = index;
    // Does nothing new after a click, but SelectNextPage arrives here with Qt still on the old
    // tab.
    ShowPage(index);
    if (old && old->OnHide)
        old->OnHide(old);
    if (alive.expired())
        return;
    if (TTabSheet* now = ActivePage(); now && now->OnShow)
        now->OnShow(now);
    if (alive.expired())
        return;
    if (OnChange)
        OnChange(this);
}

// Walks round the pages in a circle, one full turn at most. The current page is looked at last, so
// it is returned when no other page qualifies.
TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const
{
    if (m_pages.empty())
        return nullptr;
    int start = -1;
    for (int i = 0; i < PageCount(); ++i)
        if (m_pages[static_cast<size_t>(i)] == current)
            start = i;
    // For a page that is not in the list, the start is chosen so that the first step lands on page
    // 0 going forward, or on the last page going back.
    if (start < 0)
        start = goForward ? PageCount() - 1 : 0;
    int i = start;
    for (int n = 0; n < PageCount(); ++n) {
        i = goForward ? (i + 1) % PageCount() : (i - 1 + PageCount()) % PageCount();
        TTabSheet* p = m_pages[static_cast<size_t>(i)];
        if (!checkTabVisible || p->TabVisible())
            return p;
    }
    return nullptr;
}

void TPageControl::SelectNextPage(bool goForward)
{
    TTabSheet* next = FindNextPage(ActivePage(), goForward, true);
    if (!next || next == ActivePage())
        return;
    UserSelected(next->PageIndex());
}

// Gives sheets that Qt has not laid out yet an estimated size, so that code reading their size
// gets a useful value. A control of 289 x 193 with a tab bar 24 high gives 281 x 161.
void TPageControl::PlaceSheets()
{
    auto* w = static_cast<QTabWidget*>(Handle());
    if (!w)
        return;
    int tabHeight = w->tabBar()->sizeHint().height();
    int sw = std::max(0, Width() - 8);
    int sh = std::max(0, Height() - tabHeight - 8);
    for (TTabSheet* page : m_pages) {
        QWidget* pw = impl::Access::Widget(page);
        if (pw && pw->isVisible() && pw->width() > 0)
            continue; // Qt has laid it out
        impl::Access::SetBoundsRaw(page, 0, 0, sw, sh);
    }
}

void TPageControl::Resized(int oldWidth, int oldHeight)
{
    PlaceSheets();
    TWinControl::Resized(oldWidth, oldHeight);
}

// ---- TTabSheet

TTabSheet::TTabSheet(TPageControl* pageControl, UnicodeStringView name)
    : TWinControl(pageControl, name), m_pageControl(pageControl)
{
    SetTabStop(false);
    // Must come before AttachWidget, so that PageIndex already knows this sheet when its widget is
    // put into the tab widget.
    if (m_pageControl)
        m_pageControl->AddPage(this);
    auto* w = new QWidget;
    w->setFocusPolicy(Qt::NoFocus);
    AttachWidget(w);
    if (m_pageControl)
        m_pageControl->PlaceSheets();
}

TTabSheet::~TTabSheet()
{
    // The sheet's own controls go first, and only then does the page control drop the tab, while
    // the sheet's widget can still be looked up.
    MarkDestroying();
    DestroyComponents();
    if (m_pageControl)
        m_pageControl->RemovePage(this);
}

void TTabSheet::SetCaption(UnicodeStringView caption)
{
    m_caption = UnicodeString(caption);
    if (m_pageControl) {
        auto* w = static_cast<QTabWidget*>(m_pageControl->Handle());
        w->setTabText(w->indexOf(Handle()), ToQ(caption));
    }
    UpdateAccessibleName();
}

void TTabSheet::SetTabVisible(bool visible)
{
    m_tabVisible = visible;
    if (m_pageControl) {
        auto* w = static_cast<QTabWidget*>(m_pageControl->Handle());
        // Hiding the current tab makes Qt move to another one. The flag keeps that from running
        // the user's handlers, and the active index is then applied again.
        m_pageControl->m_pushing = true;
        w->setTabVisible(w->indexOf(Handle()), visible);
        w->setCurrentIndex(m_pageControl->m_activeIndex);
        m_pageControl->m_pushing = false;
    }
}

int TTabSheet::PageIndex() const
{
    if (!m_pageControl)
        return -1;
    const auto& pages = m_pageControl->m_pages;
    auto it = std::find(pages.begin(), pages.end(), this);
    return it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
}

// Moves the page in m_pages and in the tab bar alike, since both must keep the same order. An
// index out of range goes to the nearest end.
void TTabSheet::SetPageIndex(int index)
{
    if (!m_pageControl)
        return;
    auto& pages = m_pageControl->m_pages;
    const int from = PageIndex();
    index = std::clamp(index, 0, static_cast<int>(pages.size()) - 1);
    if (from < 0 || from == index)
        return;
    // The active page is remembered as a pointer because its index may shift. With A, B, C and A
    // active, moving C to 0 gives C, A, B and an active index of 1.
    TTabSheet* active = m_pageControl->ActivePage();
    pages.erase(pages.begin() + from);
    pages.insert(pages.begin() + index, this);
    auto* w = static_cast<QTabWidget*>(m_pageControl->Handle());
    m_pageControl->m_pushing = true;
    w->tabBar()->moveTab(from, index);
    m_pageControl->m_pushing = false;
    auto it = std::find(pages.begin(), pages.end(), active);
    m_pageControl->m_activeIndex = it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
}

bool TTabSheet::Showing() const
{
    // A sheet is showing only if its tab is visible, it is the active page, and the page control
    // is itself showing.
    return Visible() && m_tabVisible && m_pageControl && m_pageControl->ActivePage() == this &&
           m_pageControl->Showing();
}

void TTabSheet::SetBounds(int left, int top, int width, int height)
{
    // The page control places its sheets.
    if (InternalBoundsChange())
        TWinControl::SetBounds(left, top, width, height);
}

void impl::Access::SheetResized(TTabSheet* s, int w, int h)
{
    // Goes round SetBounds, which ignores calls that are not marked as internal.
    s->SetBoundsRaw(0, 0, w, h);
}

// ---- TStatusBar

void TStatusPanel::SetText(UnicodeStringView text)
{
    // Setting the same text again costs no repaint.
    if (text == m_text)
        return;
    m_text = UnicodeString(text);
    m_bar->PanelsChanged();
}
void TStatusPanel::SetWidth(int width)
{
    m_width = std::max(0, width);
    m_bar->PanelsChanged();
}
void TStatusPanel::SetAlignment(TAlignment a)
{
    m_alignment = a;
    m_bar->PanelsChanged();
}

TStatusPanel* TStatusPanels::Add()
{
    // Panels are held by pointer, so the one returned stays valid while others are added, until
    // Delete or Clear removes it.
    m_panels.push_back(std::make_unique<TStatusPanel>(m_bar));
    m_bar->PanelsChanged();
    return m_panels.back().get();
}
TStatusPanel* TStatusPanels::Items(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_panels[static_cast<size_t>(index)].get();
}
void TStatusPanels::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_panels.erase(m_panels.begin() + index);
    m_bar->PanelsChanged();
}
void TStatusPanels::Clear()
{
    m_panels.clear();
    m_bar->PanelsChanged();
}

TStatusBar::TStatusBar(TWinControl* parent, UnicodeStringView name) : TWinControl(parent, name)
{
    SetTabStop(false);
    auto* w = new StatusWidget(this);
    w->setFocusPolicy(Qt::NoFocus);
    SetBounds(0, 0, 200, 19);
    AttachWidget(w);
    SetAlign(alBottom);
}

// Gives the text as it is on screen. A negative panel asks for the simple text, which is shown in
// simple mode or when there are no panels. A panel number gives an empty string in simple mode or
// out of range.
UnicodeString TStatusBar::ShownText(int panel) const
{
    if (panel < 0)
        return m_simplePanel || const_cast<TStatusBar*>(this)->m_panels.Count() == 0 ? m_simpleText : u"";
    if (m_simplePanel)
        return u"";
    TStatusPanel* p = const_cast<TStatusBar*>(this)->m_panels.Items(panel);
    return p ? p->Text() : UnicodeString();
}

UnicodeString TStatusBar::AccessibleText() const
{
    if (m_simplePanel || const_cast<TStatusBar*>(this)->m_panels.Count() == 0)
        return m_simpleText;
    return ShownText(0);
}

// The common end of each change to text or panels, so the accessible name and the picture are
// updated together.
void TStatusBar::PanelsChanged()
{
    UpdateAccessibleName();
    Invalidate();
}

void TStatusBar::SetSimplePanel(bool v)
{
    m_simplePanel = v;
    PanelsChanged();
}

void TStatusBar::SetSimpleText(UnicodeStringView text)
{
    if (text == m_simpleText)
        return;
    m_simpleText = UnicodeString(text);
    PanelsChanged();
}

void TStatusBar::SetSizeGrip(bool v)
{
    m_sizeGrip = v;
}

void TStatusBar::ShowApplicationHint(UnicodeStringView hint)
{
    // A handler replaces the default display completely. It receives the bar but not the hint's
    // text.
    if (OnHint) {
        OnHint(this);
        return;
    }
    // The hint goes where it can be seen: into the simple text when that is what the bar paints,
    // otherwise into the first panel, whose old text it overwrites.
    if (m_simplePanel || m_panels.Count() == 0)
        SetSimpleText(hint);
    else
        m_panels.Items(0)->SetText(hint);
}

// ---- TUpDown

TUpDown::TUpDown(TWinControl* parent, UnicodeStringView name) : TWinControl(parent, name)
{
    SetTabStop(false);
    auto* w = new QWidget;
    w->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton(w);
    up->setArrowType(Qt::UpArrow);
    // SetOrientation finds the two buttons again by these object names, so the strings must match
    // there.
    up->setObjectName(QStringLiteral("next"));
    auto* down = new QToolButton(w);
    down->setArrowType(Qt::DownArrow);
    down->setObjectName(QStringLiteral("prev"));
    for (QToolButton* b : {up, down}) {
        b->setFocusPolicy(Qt::NoFocus);
        // A button held down keeps emitting clicked, and each repetition is a full Step with its
        // handlers.
        b->setAutoRepeat(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
    }
    QObject::connect(up, &QToolButton::clicked, w, impl::Guarded(this, [this] { Step(btNext); }));
    QObject::connect(down, &QToolButton::clicked, w, impl::Guarded(this, [this] { Step(btPrev); }));
    SetBounds(0, 0, 17, 25);
    AttachWidget(w);
}

void TUpDown::SetMin(int v)
{
    m_min = v;
    // Passing the old position through SetPosition brings it inside the new limits and refreshes
    // the associated edit.
    SetPosition(m_position);
}
void TUpDown::SetMax(int v)
{
    m_max = v;
    SetPosition(m_position);
}

void TUpDown::SetPosition(int v)
{
    // Min may be larger than Max, and std::clamp needs its bounds in order. Min 100 and Max 0 thus
    // allow 0 to 100.
    const int lo = std::min(m_min, m_max), hi = std::max(m_min, m_max);
    m_position = std::clamp(v, lo, hi);
    UpdateAssociate();
}

// One click of an arrow. OnChanging can refuse it before anything changes, and OnClick runs last,
// when the position and the edit's text are already new.
void TUpDown::Step(TUDBtnType button)
{
    bool allow = true;
    auto alive = AliveToken();
    if (OnChanging)
        OnChanging(this, allow);
    if (!allow || alive.expired())
        return;
    const int lo = std::min(m_min, m_max), hi = std::max(m_min, m_max);
    int next = m_position + (button == btNext ? m_increment : -m_increment);
    // A step past the end stops there or, with wrap, jumps to the other end without carrying the
    // excess. From 95 with increment 10 and limits 0 to 100, the result is 100, or 0 with wrap.
    if (next > hi)
        next = m_wrap ? lo : hi;
    if (next < lo)
        next = m_wrap ? hi : lo;
    m_position = next;
    UpdateAssociate();
    if (OnClick)
        OnClick(this, button);
}

void TUpDown::SetAssociate(TWinControl* control)
{
    // The old link is removed first, otherwise the previous control would stay tied to this one.
    if (m_associate)
        RemoveFreeNotification(m_associate);
    m_associate = control;
    if (!control)
        return;
    // Makes the control's destruction reach Notification below, which clears the pointer.
    FreeNotification(control);
    // The arrows attach to the control's right edge and take its height, while their own width
    // stays.
    SetBounds(control->Left() + control->Width(), control->Top(), Width(), control->Height());
    UpdateAssociate();
}

void TUpDown::UpdateAssociate()
{
    // Only an edit receives the number; any other control just has the arrows beside it.
    auto* edit = dynamic_cast<TEdit*>(m_associate);
    if (!edit)
        return;
    // Widened before the minus sign is applied, because the smallest int has no positive
    // counterpart in int.
    const UnicodeString digits = plat::IntToStr(m_position < 0 ? -static_cast<long long>(m_position) : m_position);
    UnicodeString text = m_position < 0 ? u"-" : u"";
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains, so 1234567 becomes
        // 1,234,567. The sign is kept out of the count, so -123456 becomes -123,456 with no comma
        // after the minus.
        if (m_thousands && i > 0 && (digits.size() - i) % 3 == 0)
            text.push_back(u',');
        text.push_back(digits[i]);
    }
    edit->SetText(text);
}

void TUpDown::SetOrientation(TUDOrientation o)
{
    m_orientation = o;
    auto* w = Handle();
    auto* up = w->findChild<QToolButton*>(QStringLiteral("next"));
    auto* down = w->findChild<QToolButton*>(QStringLiteral("prev"));
    up->setArrowType(o == udVertical ? Qt::UpArrow : Qt::RightArrow);
    down->setArrowType(o == udVertical ? Qt::DownArrow : Qt::LeftArrow);
    // The "next" button was added first, so right to left puts it on the right, in line with its
    // right arrow.
    static_cast<QBoxLayout*>(w->layout())
        ->setDirection(o == udVertical ? QBoxLayout::TopToBottom : QBoxLayout::RightToLeft);
}

void TUpDown::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation == opRemove && component == m_associate)
        m_associate = nullptr;
}

// ---- TProgressBar

TProgressBar::TProgressBar(TWinControl* parent, UnicodeStringView name) : TWinControl(parent, name)
{
    SetTabStop(false);
    auto* w = new QProgressBar;
    w->setTextVisible(false);
    w->setFocusPolicy(Qt::NoFocus);
    SetBounds(0, 0, 150, 17);
    AttachWidget(w);
    Push();
}

void TProgressBar::Push()
{
    auto* w = static_cast<QProgressBar*>(Handle());
    // The range has to be set first, because QProgressBar ignores a value outside its current
    // range. A maximum below the minimum is treated as equal to it.
    w->setRange(m_min, std::max(m_min, m_max));
    w->setValue(m_position);
}

void TProgressBar::SetMin(int v)
{
    m_min = v;
    m_position = std::max(m_position, m_min);
    Push();
}
void TProgressBar::SetMax(int v)
{
    m_max = v;
    m_position = std::min(m_position, std::max(m_min, m_max));
    Push();
}
void TProgressBar::SetPosition(int v)
{
    // The upper bound is raised to at least m_min, as std::clamp requires. With Min 10 and Max 5,
    // each position becomes 10.
    m_position = std::clamp(v, m_min, std::max(m_min, m_max));
    Push();
}

// ---- TDateTimePicker

TDateTimePicker::TDateTimePicker(TWinControl* parent, UnicodeStringView name) : TWinControl(parent, name)
{
    plat::DateTime now = plat::Now();
    m_date = TDate{now.year, now.month, now.day};
    m_time = TTime{now.hour, now.minute, now.second};
    auto* w = new QDateTimeEdit;
    w->setCalendarPopup(true);
    SetColor(clWindow);
    SetBounds(0, 0, 186, 21);
    // ApplyFormat and Push work on Handle(), so the widget must be attached before they are
    // called.
    AttachWidget(w);
    ApplyFormat();
    Push();
    QObject::connect(w, &QDateTimeEdit::dateTimeChanged, w, impl::Guarded(this, [this](const QDateTime& dt) {
                         if (m_pushing)
                             return;
                         UserChanged(TDate{dt.date().year(), dt.date().month(), dt.date().day()},
                                     TTime{dt.time().hour(), dt.time().minute(), dt.time().second()});
                     }));
}

// Copies limits, date and time to Qt. The limits go first, since QDateTimeEdit forces its value
// into the range it has at that moment. The flag keeps the resulting signals away from
// UserChanged.
void TDateTimePicker::Push()
{
    auto* w = static_cast<QDateTimeEdit*>(Handle());
    m_pushing = true;
    w->setDateRange(QDate(m_minDate.Year, m_minDate.Month, m_minDate.Day),
                    QDate(m_maxDate.Year, m_maxDate.Month, m_maxDate.Day));
    w->setDateTime(
        QDateTime(QDate(m_date.Year, m_date.Month, m_date.Day), QTime(m_time.Hour, m_time.Minute, m_time.Second)));
    m_pushing = false;
}

void TDateTimePicker::ApplyFormat()
{
    auto* w = static_cast<QDateTimeEdit*>(Handle());
    QString format;
    // An explicit format wins over everything, then the time kind, and only then the choice
    // between long and short date.
    if (!m_format.empty())
        format = QtDateFormat(m_format);
    else if (m_kind == dtkTime)
        format = QStringLiteral("H:mm:ss");
    else if (m_dateFormat == dfLong)
        format = QStringLiteral("yyyy'年'M'月'd'日'");
    else
        format = QStringLiteral("yyyy/MM/dd");
    m_pushing = true;
    w->setDisplayFormat(format);
    // The drop-down calendar is offered only when the control picks a date.
    w->setCalendarPopup(m_kind == dtkDate);
    m_pushing = false;
}

static bool Before(TDate a, TDate b)
{
    // A strict comparison, so the minimum and maximum dates themselves are accepted.
    return a.YyyyMmDd() < b.YyyyMmDd();
}

// A date that is invalid or outside the limits is refused, and the old one stays.
bool TDateTimePicker::SetDate(TDate date)
{
    if (!date.Valid() || Before(date, m_minDate) || Before(m_maxDate, date))
        return false;
    m_date = date;
    Push();
    return true;
}

bool TDateTimePicker::SetTime(TTime time)
{
    if (time.Hour < 0 || time.Hour > 23 || time.Minute < 0 || time.Minute > 59 || time.Second < 0 || time.Second > 59)
        return false;
    m_time = time;
    Push();
    return true;
}

plat::DateTime TDateTimePicker::DateTime() const
{
    plat::DateTime dt;
    dt.year = m_date.Year;
    dt.month = m_date.Month;
    dt.day = m_date.Day;
    dt.hour = m_time.Hour;
    dt.minute = m_time.Minute;
    dt.second = m_time.Second;
    // The weekday is worked out from the date, as the control does not store it.
    dt.dayOfWeek = plat::DayOfWeek(m_date.Year, m_date.Month, m_date.Day);
    return dt;
}

bool TDateTimePicker::SetDateTime(const plat::DateTime& value)
{
    TDate d{value.year, value.month, value.day};
    TTime t{value.hour, value.minute, value.second};
    // Both halves are checked before either is stored, so a bad time does not leave a new date
    // behind.
    if (!d.Valid() || Before(d, m_minDate) || Before(m_maxDate, d))
        return false;
    if (t.Hour < 0 || t.Hour > 23 || t.Minute < 0 || t.Minute > 59 || t.Second < 0 || t.Second > 59)
        return false;
    m_date = d;
    m_time = t;
    Push();
    return true;
}

void TDateTimePicker::SetKind(TDateTimeKind kind)
{
    m_kind = kind;
    ApplyFormat();
}
void TDateTimePicker::SetDateFormat(TDTDateFormat f)
{
    m_dateFormat = f;
    ApplyFormat();
}
void TDateTimePicker::SetFormat(UnicodeStringView format)
{
    m_format = UnicodeString(format);
    ApplyFormat();
}
void TDateTimePicker::SetMinDate(TDate d)
{
    if (!d.Valid())
        return;
    m_minDate = d;
    // The current date is pulled up to the new minimum: 1 May with a minimum of 10 May becomes 10
    // May. OnChange does not run, because Push hides the change from the signal handler.
    if (Before(m_date, d))
        m_date = d;
    Push();
}
void TDateTimePicker::SetMaxDate(TDate d)
{
    if (!d.Valid())
        return;
    m_maxDate = d;
    if (Before(d, m_date))
        m_date = d;
    Push();
}

void TDateTimePicker::UserChanged(TDate date, TTime time)
{
    // The signal may bring values the control already has, and those are not reported as a change.
    if (date == m_date && time == m_time)
        return;
    m_date = date;
    m_time = time;
    if (OnChange)
        OnChange(this);
}

void TDateTimePicker::ApplyColor()
{
    // The constructor calls SetColor before a widget is attached, so there may be nothing to
    // colour yet.
    if (!Handle())
        return;
    QPalette pal = Handle()->palette();
    // Base is the palette role Qt uses behind editable text, so only the field's background
    // changes.
    pal.setColor(QPalette::Base, impl::ToQColor(Color()));
    Handle()->setPalette(pal);
}

} // namespace vcl
