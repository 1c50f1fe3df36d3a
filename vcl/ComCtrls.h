#pragma once
// Page control and tab sheets, status bar, up-down, progress bar and the
// date-time picker.
#include <memory>
#include <vector>
#include "platform/Clock.h"
#include "vcl/Controls.h"

namespace vcl {

class TTabSheet;

class TPageControl : public TWinControl {
public:
    TPageControl(TWinControl* parent, UnicodeStringView name);
    ~TPageControl() override;

    int PageCount() const { return static_cast<int>(m_pages.size()); }
    TTabSheet* Pages(int index) const; // nullptr out of range
    int ActivePageIndex() const { return m_activeIndex; }
    // From code: the page is shown and no handler runs.
    void SetActivePageIndex(int index);
    TTabSheet* ActivePage() const { return Pages(m_activeIndex); }
    void SetActivePage(TTabSheet* page);
    TTabSheet* FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const;
    // As Ctrl+Tab: OnChanging, the switch, then OnChange.
    void SelectNextPage(bool goForward);

    // The user chose another tab: OnChanging before (AllowChange false keeps
    // the page), OnChange after the new page is shown.
    std::function<void(TObject* sender)> OnChange;
    std::function<void(TObject* sender, bool& allowChange)> OnChanging;

protected:
    void Resized(int oldWidth, int oldHeight) override;
    void AdoptChildWidget(TControl* child, QWidget* widget) override;

private:
    friend struct impl::Access;
    friend class TTabSheet;
    void AddPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void UserSelected(int qtIndex);
    void ShowPage(int index);
    void PlaceSheets();
    std::vector<TTabSheet*> m_pages;
    int m_activeIndex = -1;
    bool m_pushing = false;
};

class TTabSheet : public TWinControl {
public:
    TTabSheet(TPageControl* pageControl, UnicodeStringView name);
    ~TTabSheet() override;

    TPageControl* PageControl() const { return m_pageControl; }
    const UnicodeString& Caption() const { return m_caption; }
    void SetCaption(UnicodeStringView caption);
    bool TabVisible() const { return m_tabVisible; }
    void SetTabVisible(bool visible);
    int PageIndex() const;
    void SetPageIndex(int index);
    // A sheet shows only while it is the active page.
    bool Showing() const override;
    void SetBounds(int left, int top, int width, int height) override;

    std::function<void(TObject* sender)> OnShow;
    std::function<void(TObject* sender)> OnHide;

protected:
    bool ParentShowsWidget() const override { return true; }
    UnicodeString AccessibleText() const override { return m_caption; }
    void ApplyBounds() override {}

private:
    friend class TPageControl;
    friend struct impl::Access;
    TPageControl* m_pageControl;
    UnicodeString m_caption;
    bool m_tabVisible = true;
};

class TStatusBar;

class TStatusPanel {
public:
    explicit TStatusPanel(TStatusBar* bar) : m_bar(bar) {}
    const UnicodeString& Text() const { return m_text; }
    void SetText(UnicodeStringView text);
    int Width() const { return m_width; }
    void SetWidth(int width);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment a);

private:
    TStatusBar* m_bar;
    UnicodeString m_text;
    int m_width = 50;
    TAlignment m_alignment = taLeftJustify;
};

class TStatusPanels {
public:
    explicit TStatusPanels(TStatusBar* bar) : m_bar(bar) {}
    TStatusPanel* Add();
    int Count() const { return static_cast<int>(m_panels.size()); }
    TStatusPanel* Items(int index) const; // nullptr out of range
    TStatusPanel* operator[](int index) const { return Items(index); }
    void Delete(int index);
    void Clear();

private:
    TStatusBar* m_bar;
    std::vector<std::unique_ptr<TStatusPanel>> m_panels;
};

// Aligned to the bottom of its parent. With AutoHint it shows the long hint
// of the control under the mouse (the simple text, or the first panel).
class TStatusBar : public TWinControl {
public:
    TStatusBar(TWinControl* parent, UnicodeStringView name);

    TStatusPanels& Panels() { return m_panels; }
    bool SimplePanel() const { return m_simplePanel; }
    void SetSimplePanel(bool v);
    const UnicodeString& SimpleText() const { return m_simpleText; }
    void SetSimpleText(UnicodeStringView text);
    bool AutoHint() const { return m_autoHint; }
    void SetAutoHint(bool v) { m_autoHint = v; }
    bool SizeGrip() const { return m_sizeGrip; }
    void SetSizeGrip(bool v);
    // The text a panel shows now ("" out of range); -1 is the simple text.
    UnicodeString ShownText(int panel = -1) const;

    std::function<void(TObject* sender)> OnHint;

    void PanelsChanged();
    void ShowApplicationHint(UnicodeStringView hint);

protected:
    UnicodeString AccessibleText() const override;

private:
    friend struct impl::Access;
    TStatusPanels m_panels{this};
    bool m_simplePanel = false;
    UnicodeString m_simpleText;
    bool m_autoHint = false;
    bool m_sizeGrip = true;
};

enum TUDBtnType { btNext, btPrev };
enum TUDOrientation { udHorizontal, udVertical };

class TUpDown : public TWinControl {
public:
    TUpDown(TWinControl* parent, UnicodeStringView name);

    int Min() const { return m_min; }
    void SetMin(int v);
    int Max() const { return m_max; }
    void SetMax(int v);
    // From code: no handler runs; an associated edit shows the number.
    int Position() const { return m_position; }
    void SetPosition(int v);
    int Increment() const { return m_increment; }
    void SetIncrement(int v) { m_increment = v; }
    bool Wrap() const { return m_wrap; }
    void SetWrap(bool v) { m_wrap = v; }
    TWinControl* Associate() const { return m_associate; }
    void SetAssociate(TWinControl* control);
    TUDOrientation Orientation() const { return m_orientation; }
    void SetOrientation(TUDOrientation o);
    bool Thousands() const { return m_thousands; }
    void SetThousands(bool v) { m_thousands = v; }

    // An arrow pressed by the user: OnChanging (may refuse), the step, OnClick.
    std::function<void(TObject* sender, TUDBtnType button)> OnClick;
    std::function<void(TObject* sender, bool& allowChange)> OnChanging;
    void Step(TUDBtnType button);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend struct impl::Access;
    void UpdateAssociate();
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    int m_increment = 1;
    bool m_wrap = false;
    bool m_thousands = true;
    TWinControl* m_associate = nullptr;
    TUDOrientation m_orientation = udVertical;
};

class TProgressBar : public TWinControl {
public:
    TProgressBar(TWinControl* parent, UnicodeStringView name);
    int Min() const { return m_min; }
    void SetMin(int v);
    int Max() const { return m_max; }
    void SetMax(int v);
    int Position() const { return m_position; }
    void SetPosition(int v);
    int Step() const { return m_step; }
    void SetStep(int v) { m_step = v; }
    void StepIt() { SetPosition(m_position + m_step); }
    void StepBy(int delta) { SetPosition(m_position + delta); }

private:
    void Push();
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    int m_step = 10;
};

struct TDate {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int YyyyMmDd() const { return Year * 10000 + Month * 100 + Day; }
    static TDate FromYyyyMmDd(int value) { return TDate{value / 10000, value / 100 % 100, value % 100}; }
    bool Valid() const { return plat::IsValidDate(Year, Month, Day); }
    bool operator==(const TDate&) const = default;
};
struct TTime {
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    bool operator==(const TTime&) const = default;
};

enum TDateTimeKind { dtkDate, dtkTime };
enum TDTDateFormat { dfShort, dfLong };

class TDateTimePicker : public TWinControl {
public:
    TDateTimePicker(TWinControl* parent, UnicodeStringView name);

    // Starts at today (of the replaceable clock). From code: no handler
    // runs; an invalid date is refused (false) and the value stays.
    TDate Date() const { return m_date; }
    bool SetDate(TDate date);
    TTime Time() const { return m_time; }
    bool SetTime(TTime time);
    plat::DateTime DateTime() const;
    bool SetDateTime(const plat::DateTime& value);
    TDateTimeKind Kind() const { return m_kind; }
    void SetKind(TDateTimeKind kind);
    TDTDateFormat DateFormat() const { return m_dateFormat; }
    void SetDateFormat(TDTDateFormat f);
    // Display format in the Windows spelling ("yyyy/MM/dd", "HH:mm"); "" for the kind's default.
    const UnicodeString& Format() const { return m_format; }
    void SetFormat(UnicodeStringView format);
    TDate MinDate() const { return m_minDate; }
    void SetMinDate(TDate d);
    TDate MaxDate() const { return m_maxDate; }
    void SetMaxDate(TDate d);

    // The user changed the value.
    std::function<void(TObject* sender)> OnChange;
    std::function<void(TObject* sender)> OnCloseUp;
    std::function<void(TObject* sender)> OnDropDown;

protected:
    void ApplyColor() override;

private:
    friend struct impl::Access;
    void Push();
    void ApplyFormat();
    void UserChanged(TDate date, TTime time);
    TDate m_date;
    TTime m_time;
    TDateTimeKind m_kind = dtkDate;
    TDTDateFormat m_dateFormat = dfShort;
    UnicodeString m_format;
    TDate m_minDate{1752, 9, 14};
    TDate m_maxDate{9999, 12, 31};
    bool m_pushing = false;
};

} // namespace vcl
