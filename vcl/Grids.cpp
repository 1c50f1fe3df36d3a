/*
 * Implements a string grid as a control that owns the texts and the geometry, with a Qt scroll
 * area that shows them. GridView turns mouse, wheel, key and scroll bar input into requests to the
 * grid, which checks them, changes its current cell, selection or scroll position, and asks for a
 * repaint that ends in PaintCells. Texts lie in a sparse map of rows, and one line editor serves
 * whichever cell is being edited. Scrolling goes by whole rows and columns, and ClampScroll has to
 * run after counts, row heights or column widths change. The accessible classes offer the cells as
 * a table.
 */
#include "vcl/Grids.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPointer>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include "vcl/impl/Bridge.h"

namespace vcl {

using impl::FromQ;
using impl::ToQ;

namespace impl {

// The in-place editor: Enter keeps the text, Esc drops it, Up/Down keep it and move.
class GridEditor : public QLineEdit {
public:
    GridEditor(TStringGrid* grid, QWidget* parent) : QLineEdit(parent), m_grid(grid) {}

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        Deliver(m_grid, [&] { Key(e); });
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QLineEdit::focusOutEvent(e);
        // A popup such as the editor's context menu takes the focus only for a while, so it must
        // not end the edit. Other losses of focus keep the text.
        if (e->reason() != Qt::PopupFocusReason)
            Deliver(m_grid, [this] { Access::GridEndEdit(m_grid, true); });
    }

private:
    void Key(QKeyEvent* e)
    {
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: Access::GridEndEdit(m_grid, true); return;
        case Qt::Key_Escape: Access::GridEndEdit(m_grid, false); return;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // The text is stored while Col and Row still name the edited cell; the move comes
            // after.
            Access::GridEndEdit(m_grid, true);
            int step = e->key() == Qt::Key_Up ? -1 : 1;
            Access::GridMoveCurrent(m_grid, m_grid->Col(), m_grid->Row() + step);
            return;
        }
        default: QLineEdit::keyPressEvent(e);
        }
    }

    TStringGrid* m_grid;
};

class GridView : public QAbstractScrollArea {
public:
    explicit GridView(TStringGrid* grid) : m_grid(grid)
    {
        setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
        setFocusPolicy(Qt::StrongFocus);
        // PaintCells fills the whole view itself, so a background from Qt would be painted for
        // nothing.
        viewport()->setAutoFillBackground(false);
        // A bar's value counts from the first row that is not fixed: with 2 fixed rows, value 3
        // means top row 5. UpdateScrollBars does the reverse.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, Guarded(grid, [this](int v) {
                    if (!m_updating)
                        m_grid->SetTopRow(m_grid->FixedRows() + v);
                }));
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, Guarded(grid, [this](int v) {
                    if (!m_updating)
                        m_grid->SetLeftCol(m_grid->FixedCols() + v);
                }));
    }

    void UpdateScrollBars(int maxTop, int maxLeft, int pageRows, int pageCols)
    {
        // setRange and setValue can emit valueChanged, which would call SetTopRow or SetLeftCol in
        // the middle of the update. The flag mutes both handlers until the bars agree with the
        // grid.
        m_updating = true;
        verticalScrollBar()->setRange(0, std::max(0, maxTop - m_grid->FixedRows()));
        verticalScrollBar()->setPageStep(std::max(1, pageRows));
        verticalScrollBar()->setValue(m_grid->TopRow() - m_grid->FixedRows());
        horizontalScrollBar()->setRange(0, std::max(0, maxLeft - m_grid->FixedCols()));
        horizontalScrollBar()->setPageStep(std::max(1, pageCols));
        horizontalScrollBar()->setValue(m_grid->LeftCol() - m_grid->FixedCols());
        m_updating = false;
    }

    GridEditor* Editor()
    {
        // The editor is a child of the viewport, so cell rectangles serve as its geometry
        // unchanged and Qt deletes it with the viewport. It is made once and reused;
        // ExistingEditor never creates it.
        if (!m_editor) {
            m_editor = new GridEditor(m_grid, viewport());
            m_editor->setFrame(false);
            m_editor->hide();
        }
        return m_editor;
    }
    GridEditor* ExistingEditor() const { return m_editor; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(viewport());
        if (!m_grid->Destroying())
            DispatchAfterPaint([&] { Access::GridPaint(m_grid, &p); });
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QAbstractScrollArea::resizeEvent(e);
        // The viewport is what the frame and the scroll bars leave free, so the grid fits its
        // cells to this size and not to its own.
        Access::GridViewSize(m_grid, viewport()->width(), viewport()->height());
    }
    // The bars count rows and columns, not pixels, so the old picture cannot be shifted by these
    // deltas and is redrawn whole.
    void scrollContentsBy(int, int) override { viewport()->update(); }
    void mousePressEvent(QMouseEvent* e) override
    {
        Deliver(m_grid, [&] { Press(e); });
    }
    void Press(QMouseEvent* e)
    {
        if (e->button() != Qt::LeftButton)
            return;
        int col = -1, row = -1;
        m_grid->MouseToCell(e->position().toPoint().x(), e->position().toPoint().y(), col, row);
        // A click on a fixed cell, or past the last cell, where the numbers are negative, moves
        // nothing.
        if (col >= m_grid->FixedCols() && row >= m_grid->FixedRows()) {
            Access::GridMoveCurrent(m_grid, col, row);
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        // Qt sends this event in place of the second press, so Press runs here too and makes the
        // clicked cell current before the editor opens on it.
        Deliver(m_grid, [&] {
            Press(e);
            if (m_grid->Options().Contains(goEditing))
                Access::GridStartEdit(m_grid, nullptr);
        });
    }
    void wheelEvent(QWheelEvent* e) override
    {
        // A delta of 120 is one wheel notch and moves the top row by 3, so 240 at top row 10 asks
        // for row 4. SetTopRow brings the result into range.
        int steps = e->angleDelta().y() / 120;
        Deliver(m_grid, [&] { m_grid->SetTopRow(m_grid->TopRow() - steps * 3); });
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        Deliver(m_grid, [&] { Key(e); });
    }
    void Key(QKeyEvent* e)
    {
        int col = m_grid->Col(), row = m_grid->Row();
        // At least 1, so that the page keys still move when no row fits whole.
        const int page = std::max(1, m_grid->VisibleRowCount());
        switch (e->key()) {
        case Qt::Key_Up: --row; break;
        case Qt::Key_Down: ++row; break;
        case Qt::Key_Left: --col; break;
        case Qt::Key_Right: ++col; break;
        case Qt::Key_PageUp: row -= page; break;
        case Qt::Key_PageDown: row += page; break;
        case Qt::Key_Home:
            if (e->modifiers() & Qt::ControlModifier)
                row = m_grid->FixedRows();
            col = m_grid->FixedCols();
            break;
        case Qt::Key_End:
            if (e->modifiers() & Qt::ControlModifier)
                row = m_grid->RowCount() - 1;
            col = m_grid->ColCount() - 1;
            break;
        case Qt::Key_Tab:
            // Tab wraps from the last column to the first one after the fixed columns, a row
            // further down. On the last row the clamp below holds the row.
            if (++col >= m_grid->ColCount()) {
                col = m_grid->FixedCols();
                ++row;
            }
            break;
        case Qt::Key_F2:
            if (m_grid->Options().Contains(goEditing))
                Access::GridStartEdit(m_grid, nullptr);
            return;
        default:
            // A printable key opens the editor with that text in place of the cell's. Characters
            // below 0x20, such as Backspace, do not start an edit.
            if (m_grid->Options().Contains(goEditing) && !e->text().isEmpty() && e->text().at(0) >= QChar(0x20)) {
                UnicodeString typed = FromQ(e->text());
                Access::GridStartEdit(m_grid, &typed);
            }
            return;
        }
        // The setters keep the fixed counts below the totals, so the lower bound never passes the
        // upper one, as std::clamp requires. A key that leads nowhere, such as Up on the first
        // free row, then asks for no move.
        col = std::clamp(col, m_grid->FixedCols(), m_grid->ColCount() - 1);
        row = std::clamp(row, m_grid->FixedRows(), m_grid->RowCount() - 1);
        if (col != m_grid->Col() || row != m_grid->Row())
            Access::GridMoveCurrent(m_grid, col, row);
    }
    // Returning false lets Tab arrive in keyPressEvent; otherwise Qt would use it to leave the
    // grid.
    bool focusNextPrevChild(bool) override { return false; }

public:
    TStringGrid* Grid() const { return m_grid; }

private:
    TStringGrid* m_grid;
    GridEditor* m_editor = nullptr;
    bool m_updating = false;
};

// What assistive tools (and the end-to-end tests) read of a grid: a table
// whose children are the cells of the rows in sight (fixed rows first), every
// column of each, row by row, named by their texts.
class GridCellAccessible : public QAccessibleInterface {
public:
    GridCellAccessible(GridView* view, int col, int row) : m_view(view), m_col(col), m_row(row) {}
    // A tool may still hold the cell when the view is gone. QPointer then reads as null and the
    // cell reports itself invalid.
    bool isValid() const override { return !m_view.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        QAccessibleInterface* table = parent();
        return table ? table->window() : nullptr;
    }
    QVector<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override
    {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!m_view || t != QAccessible::Name)
            return {};
        return ToQ(m_view->Grid()->Cells(m_col, m_row));
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!m_view)
            return {};
        // CellRect is in viewport coordinates, while tools expect screen ones. A column scrolled
        // out of sight is still a child, but its rectangle has no size.
        const TRect r = m_view->Grid()->CellRect(m_col, m_row);
        const QPoint topLeft = m_view->viewport()->mapToGlobal(QPoint(r.Left, r.Top));
        return QRect(topLeft, QSize(r.Right - r.Left, r.Bottom - r.Top));
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override { return {}; }
    int Col() const { return m_col; }
    int Row() const { return m_row; }

private:
    QPointer<GridView> m_view;
    int m_col, m_row;
};

// Creates a cell's accessible object when it is first asked for and remembers its id, so a second
// request gets the same object. The list of children changes as the grid scrolls, while each
// object stays tied to its cell.
class GridAccessible : public QAccessibleWidget {
public:
    explicit GridAccessible(GridView* view) : QAccessibleWidget(view, QAccessible::Table), m_view(view) {}
    ~GridAccessible() override
    {
        // Registering put the cells into Qt's accessibility cache, so they have to be deleted
        // there by id.
        for (const auto& [key, id] : m_cells)
            QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return static_cast<int>(Rows().size()) * Grid()->ColCount(); }
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<int> rows = Rows();
        const int cols = Grid()->ColCount();
        if (index < 0 || cols <= 0 || index >= static_cast<int>(rows.size()) * cols)
            return nullptr;
        // Children run row by row. With 3 columns and rows 0, 5 and 6 in sight, index 4 gives 4 /
        // 3 = 1, which is row 5, and 4 % 3 = 1, column 1.
        const std::pair<int, int> key{rows[static_cast<std::size_t>(index / cols)], index % cols};
        auto it = m_cells.find(key);
        if (it == m_cells.end()) {
            auto* cell = new GridCellAccessible(m_view, key.second, key.first);
            it = m_cells.emplace(key, QAccessible::registerAccessibleInterface(cell)).first;
        }
        return QAccessible::accessibleInterface(it->second);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* cell = dynamic_cast<const GridCellAccessible*>(child);
        if (!cell)
            return -1;
        const std::vector<int> rows = Rows();
        const auto at = std::find(rows.begin(), rows.end(), cell->Row());
        // The reverse of child: row 5 at place 1 and column 1 give 1 * 3 + 1 = 4. A cell whose row
        // has scrolled away has no index.
        return at == rows.end() ? -1 : static_cast<int>(at - rows.begin()) * Grid()->ColCount() + cell->Col();
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

private:
    TStringGrid* Grid() const { return m_view->Grid(); }
    std::vector<int> Rows() const
    {
        const TStringGrid* g = Grid();
        std::vector<int> rows;
        for (int r = 0; r < std::min(g->FixedRows(), g->RowCount()); ++r)
            rows.push_back(r);
        const int end = std::min(g->RowCount(), g->TopRow() + g->VisibleRowCount());
        for (int r = std::max(g->TopRow(), g->FixedRows()); r < end; ++r)
            rows.push_back(r);
        return rows;
    }

    GridView* m_view;
    // Keyed by row and column, not by child index, since an index means another cell after
    // scrolling. It is mutable because child is const and still adds entries.
    mutable std::map<std::pair<int, int>, QAccessible::Id> m_cells;
};

QAccessibleInterface* GridAccessibleFactory(const QString&, QObject* object)
{
    // Qt asks the factory about other objects too, and null leaves those to other factories.
    // GridView has no Q_OBJECT, so its class name is that of its base and the cast has to tell it
    // apart.
    auto* view = dynamic_cast<GridView*>(object);
    return view ? new GridAccessible(view) : nullptr;
}

} // namespace impl

TStringGrid::TStringGrid(TWinControl* parent, UnicodeStringView name) : TWinControl(parent, name)
{
    // The factory is global to the process, so only the first grid installs it.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(impl::GridAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    // The view comes first because SetRowCount below ends in UpdateScrollBars, which sets the
    // view's bars.
    m_view = new impl::GridView(this);
    SetColor(clWindow);
    SetRowCount(5);
    SetBounds(0, 0, 320, 120);
    AttachWidget(m_view);
    WatchWidget(m_view->viewport());
    WatchWidget(m_view->Editor());
}

TStringGrid::~TStringGrid()
{
    // The lists are destroyed after this body, when the grid is no longer whole. Without their
    // hooks they cannot call RowChanged then.
    for (auto& [index, row] : m_rows)
        row->OnChange = nullptr;
}

void TStringGrid::RowChanged()
{
    Invalidate();
}

plat::TStringList* TStringGrid::StoredRow(int row) const
{
    auto it = m_rows.find(row);
    return it == m_rows.end() ? nullptr : it->second.get();
}

plat::TStringList& TStringGrid::EnsureRow(int row)
{
    // The lookup adds an empty slot for a new row, filled just below. The list itself lives on the
    // heap, so a returned reference stays good when other rows are added.
    std::unique_ptr<plat::TStringList>& slot = m_rows[row];
    if (!slot) {
        slot = std::make_unique<plat::TStringList>();
        slot->OnChange = [this] { RowChanged(); };
    }
    return *slot;
}

QWidget* TStringGrid::FocusWidget() const
{
    // Keys go to the in-place editor while a cell is edited.
    if (m_editing && m_view && m_view->ExistingEditor())
        return m_view->ExistingEditor();
    return Handle();
}

void TStringGrid::SetColCount(int count)
{
    count = std::max(1, count);
    // At least one column must stay outside the fixed ones: with 2 fixed columns, a count of 2
    // leaves 1 fixed. The clamps below rely on it.
    if (count <= m_fixedCols)
        m_fixedCols = count - 1;
    m_colCount = count;
    // m_colWidths is either empty, which means the default width for all, or exactly as long as
    // the column count.
    if (!m_colWidths.empty())
        m_colWidths.resize(static_cast<size_t>(count), m_defaultColWidth);
    m_col = std::clamp(m_col, m_fixedCols, count - 1);
    m_selection.Left = std::clamp(m_selection.Left, 0, count - 1);
    m_selection.Right = std::clamp(m_selection.Right, 0, count - 1);
    ClampScroll();
    Invalidate();
}

// Works as SetColCount does, with an upper bound as well. Texts of rows past the new count stay in
// m_rows, so they show again if the grid grows back.
void TStringGrid::SetRowCount(int count)
{
    count = std::clamp(count, 1, kMaxRows);
    if (count <= m_fixedRows)
        m_fixedRows = count - 1;
    const size_t n = static_cast<size_t>(count);
    m_rowCount = count;
    if (!m_rowHeights.empty())
        m_rowHeights.resize(n, m_defaultRowHeight);
    m_row = std::clamp(m_row, m_fixedRows, count - 1);
    m_selection.Top = std::clamp(m_selection.Top, 0, count - 1);
    m_selection.Bottom = std::clamp(m_selection.Bottom, 0, count - 1);
    ClampScroll();
    Invalidate();
}

void TStringGrid::SetFixedCols(int count)
{
    m_fixedCols = std::clamp(count, 0, m_colCount - 1);
    if (m_col < m_fixedCols)
        m_col = m_fixedCols;
    if (m_leftCol < m_fixedCols)
        m_leftCol = m_fixedCols;
    // The selection shrinks to the current cell, as the old one could reach into the new fixed
    // columns.
    m_selection = TGridRect{m_col, m_row, m_col, m_row};
    ClampScroll();
    Invalidate();
}

void TStringGrid::SetFixedRows(int count)
{
    m_fixedRows = std::clamp(count, 0, RowCount() - 1);
    if (m_row < m_fixedRows)
        m_row = m_fixedRows;
    if (m_topRow < m_fixedRows)
        m_topRow = m_fixedRows;
    m_selection = TGridRect{m_col, m_row, m_col, m_row};
    ClampScroll();
    Invalidate();
}

UnicodeString TStringGrid::Cells(int col, int row) const
{
    // Reading never creates a row: an unknown row, a negative column or a column past the stored
    // strings gives an empty string.
    const plat::TStringList* list = col < 0 ? nullptr : StoredRow(row);
    return list && col < list->Count() ? (*list)[col] : UnicodeString();
}

void TStringGrid::SetCells(int col, int row, UnicodeStringView text)
{
    if (col < 0 || col >= kMaxCols || row < 0 || row >= kMaxRows)
        return;
    // Cells already returns an empty string for a row that is not stored, so no list is made for
    // it.
    if (text.empty() && !StoredRow(row))
        return;
    plat::TStringList& list = EnsureRow(row);
    if (col >= list.Count()) {
        if (text.empty())
            return;
        // The list is padded with empty strings up to the column: with 2 strings and column 4 it
        // grows to 5, then index 4 is set. The update pair holds these steps together as one
        // change.
        list.BeginUpdate();
        while (list.Count() <= col)
            list.Add(u"");
        list.SetStrings(col, text);
        list.EndUpdate();
        return;
    }
    if (list[col] != text)
        list.SetStrings(col, text);
}

plat::TStringList& TStringGrid::Rows(int row)
{
    // An index out of range gets a shared empty list, so the caller still has a valid reference,
    // but what is written there is lost at the next such call. A valid row is created even if the
    // caller only reads it.
    if (row < 0 || row >= kMaxRows) {
        m_scratch.Clear();
        return m_scratch;
    }
    return EnsureRow(row);
}

// Builds a copy with one string per row; changing it does not change the grid.
plat::TStringList TStringGrid::Cols(int col) const
{
    plat::TStringList out;
    if (col < 0 || col >= m_colCount)
        return out;
    for (int r = 0; r < RowCount(); ++r)
        out.Add(Cells(col, r));
    return out;
}

bool TStringGrid::SelectCell(int col, int row)
{
    bool can = true;
    if (OnSelectCell)
        OnSelectCell(this, col, row, can);
    return can;
}

bool TStringGrid::MoveCurrent(int col, int row)
{
    if (col < m_fixedCols || col >= m_colCount || row < m_fixedRows || row >= RowCount())
        return false;
    // EndEdit writes to the cell at m_col and m_row, so it has to run before they change.
    if (m_editing)
        EndEdit(true);
    // The OnSelectCell handler may destroy the grid. The token shows this, and no member may be
    // touched afterwards.
    auto alive = AliveToken();
    bool moved = SelectCell(col, row);
    if (alive.expired())
        return false;
    if (moved) {
        // The handler has seen the column that was asked for; only now does it become the first
        // one after the fixed columns.
        if (m_options.Contains(goRowSelect))
            col = m_fixedCols;
        m_col = col;
        m_row = row;
        m_selection = m_options.Contains(goRowSelect) ? TGridRect{m_fixedCols, row, m_colCount - 1, row}
                                                      : TGridRect{col, row, col, row};
        // Keep the current cell in sight.
        if (row < m_topRow)
            SetTopRow(row);
        else
            SetTopRow(TopRowShowing(row));
        // LeftColShowing, like TopRowShowing, searches only forward from the present position, so
        // a cell before it is handled separately.
        if (col < m_leftCol)
            SetLeftCol(col);
        else
            SetLeftCol(LeftColShowing(col));
        Invalidate();
    }
    // VCL's FocusCell clicks whether or not the cell was allowed.
    Click();
    return moved;
}

void TStringGrid::SetSelection(const TGridRect& s)
{
    // The corners may come in any order; min and max sort them, and the clamps keep them off the
    // fixed cells. The top left one becomes the current cell, without OnSelectCell, a click or
    // scrolling.
    TGridRect r{std::clamp(std::min(s.Left, s.Right), m_fixedCols, m_colCount - 1),
                std::clamp(std::min(s.Top, s.Bottom), m_fixedRows, RowCount() - 1),
                std::clamp(std::max(s.Left, s.Right), m_fixedCols, m_colCount - 1),
                std::clamp(std::max(s.Top, s.Bottom), m_fixedRows, RowCount() - 1)};
    m_selection = r;
    m_col = r.Left;
    m_row = r.Top;
    Invalidate();
}

int TStringGrid::ViewWidth() const
{
    // A negative stored size means that the viewport has not reported one. The control's width
    // less 4 stands in, so 320 gives 316.
    return m_viewWidth >= 0 ? m_viewWidth : std::max(0, Width() - 4);
}
int TStringGrid::ViewHeight() const
{
    return m_viewHeight >= 0 ? m_viewHeight : std::max(0, Height() - 4);
}

void TStringGrid::ViewSizeChanged(int width, int height)
{
    m_viewWidth = width;
    m_viewHeight = height;
    ClampScroll();
}

void TStringGrid::Resized(int oldWidth, int oldHeight)
{
    // Qt holds back the resize events of a widget that is not visible, so the stored size would be
    // out of date. With -1, ViewWidth and ViewHeight go by the control's size until the view
    // reports again.
    if (!m_view || !m_view->isVisible()) {
        m_viewWidth = -1;
        m_viewHeight = -1;
    }
    ClampScroll();
    TWinControl::Resized(oldWidth, oldHeight);
}

int TStringGrid::ColWidths(int col) const
{
    if (col < 0 || col >= m_colCount)
        return 0;
    return m_colWidths.empty() ? m_defaultColWidth : m_colWidths[static_cast<size_t>(col)];
}

void TStringGrid::SetColWidths(int col, int width)
{
    if (col < 0 || col >= m_colCount)
        return;
    // The first width set for a single column turns the shared default into a list with one entry
    // per column.
    if (m_colWidths.empty())
        m_colWidths.assign(static_cast<size_t>(m_colCount), m_defaultColWidth);
    m_colWidths[static_cast<size_t>(col)] = std::max(0, width);
    ClampScroll();
    Invalidate();
}

int TStringGrid::RowHeights(int row) const
{
    if (row < 0 || row >= RowCount())
        return 0;
    return m_rowHeights.empty() ? m_defaultRowHeight : m_rowHeights[static_cast<size_t>(row)];
}

void TStringGrid::SetRowHeights(int row, int height)
{
    if (row < 0 || row >= RowCount())
        return;
    if (m_rowHeights.empty())
        m_rowHeights.assign(static_cast<size_t>(m_rowCount), m_defaultRowHeight);
    // A height of 0 hides the row: VisibleRowCountFrom, MouseCoord and PaintCells pass over it.
    m_rowHeights[static_cast<size_t>(row)] = std::max(0, height);
    ClampScroll();
    Invalidate();
}

void TStringGrid::SetDefaultColWidth(int w)
{
    m_defaultColWidth = std::max(0, w);
    // A new default also discards the widths set one by one.
    m_colWidths.clear();
    ClampScroll();
    Invalidate();
}

void TStringGrid::SetDefaultRowHeight(int h)
{
    m_defaultRowHeight = std::max(0, h);
    m_rowHeights.clear();
    ClampScroll();
    Invalidate();
}

void TStringGrid::SetGridLineWidth(int w)
{
    m_gridLineWidth = std::max(0, w);
    Invalidate();
}

void TStringGrid::SetOptions(TGridOptions options)
{
    m_options = options;
    // The selection is widened at once, so the row shows as selected without waiting for the next
    // move.
    if (options.Contains(goRowSelect))
        m_selection = TGridRect{m_fixedCols, m_row, m_colCount - 1, m_row};
    Invalidate();
}

void TStringGrid::SetFixedColor(TColor c)
{
    m_fixedColor = c;
    Invalidate();
}

void TStringGrid::SetScrollBars(TScrollStyle style)
{
    m_scrollBars = style;
    bool h = style == ssHorizontal || style == ssBoth;
    bool v = style == ssVertical || style == ssBoth;
    m_view->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

// Finds the last useful top row by walking up from the bottom until the space under the fixed rows
// is full. Take a view of 116 and 10 rows of 24 with a line of 1, one of them fixed: 116 - 25
// leaves 91, rows 9, 8 and 7 use 75, and row 6 would make 100, so the answer is 7.
int TStringGrid::MaxTopRow() const
{
    int fixedHeight = 0;
    for (int r = 0; r < m_fixedRows; ++r)
        fixedHeight += RowHeights(r) + m_gridLineWidth;
    int avail = ViewHeight() - fixedHeight;
    int top = RowCount() - 1;
    int used = 0;
    for (int r = RowCount() - 1; r >= m_fixedRows; --r) {
        int h = RowHeights(r);
        if (h == 0) {
            top = r;
            continue;
        }
        used += h + m_gridLineWidth;
        if (used > avail && r != RowCount() - 1)
            break;
        top = r;
    }
    return std::max(m_fixedRows, top);
}

// The same walk for columns, but without a case for size 0: such a column still takes up its grid
// line.
int TStringGrid::MaxLeftCol() const
{
    int fixedWidth = 0;
    for (int c = 0; c < m_fixedCols; ++c)
        fixedWidth += ColWidths(c) + m_gridLineWidth;
    int avail = ViewWidth() - fixedWidth;
    int left = m_colCount - 1;
    int used = 0;
    for (int c = m_colCount - 1; c >= m_fixedCols; --c) {
        used += ColWidths(c) + m_gridLineWidth;
        if (used > avail && c != m_colCount - 1)
            break;
        left = c;
    }
    return std::max(m_fixedCols, left);
}

void TStringGrid::ClampScroll()
{
    int oldTop = m_topRow, oldLeft = m_leftCol;
    m_topRow = std::clamp(m_topRow, m_fixedRows, std::max(m_fixedRows, MaxTopRow()));
    m_leftCol = std::clamp(m_leftCol, m_fixedCols, std::max(m_fixedCols, MaxLeftCol()));
    // Runs even if neither position moved, since the ranges of the bars may have changed.
    UpdateScrollBars();
    if ((oldTop != m_topRow || oldLeft != m_leftCol) && OnTopLeftChanged)
        OnTopLeftChanged(this);
}

void TStringGrid::UpdateScrollBars()
{
    if (m_view)
        m_view->UpdateScrollBars(MaxTopRow(), MaxLeftCol(), VisibleRowCount(), VisibleColCount());
}

void TStringGrid::SetTopRow(int row)
{
    row = std::clamp(row, m_fixedRows, std::max(m_fixedRows, MaxTopRow()));
    // Stopping here keeps OnTopLeftChanged from firing without a scroll, also when a handler sets
    // the row that is already on top.
    if (row == m_topRow)
        return;
    m_topRow = row;
    UpdateScrollBars();
    Invalidate();
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

void TStringGrid::SetLeftCol(int col)
{
    col = std::clamp(col, m_fixedCols, std::max(m_fixedCols, MaxLeftCol()));
    if (col == m_leftCol)
        return;
    m_leftCol = col;
    UpdateScrollBars();
    Invalidate();
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

int TStringGrid::VisibleRowCount() const
{
    return VisibleRowCountFrom(m_topRow);
}
int TStringGrid::VisibleColCount() const
{
    return VisibleColCountFrom(m_leftCol);
}

// The first top row at or after the current one at which `row` is shown whole
// (or the last top row), found without stepping through every row between.
int TStringGrid::TopRowShowing(int row) const
{
    const int maxTop = MaxTopRow();
    // At least one row counts as shown, so a row taller than the view is accepted once it is on
    // top.
    auto shows = [&](int top) { return row < top + std::max(1, VisibleRowCountFrom(top)); };
    if (shows(m_topRow))
        return m_topRow;
    // The guess takes the rows ahead to be as tall as those now shown: top 1, 3 visible and row 6
    // give 6 - 3 + 1 = 4. For uneven heights the loops then step back to the earliest top that
    // shows the row, or on if the guess fell short.
    int top = std::clamp(row - std::max(1, VisibleRowCountFrom(m_topRow)) + 1, m_topRow, maxTop);
    while (top > m_topRow && shows(top - 1))
        --top;
    while (top < maxTop && !shows(top))
        ++top;
    return top;
}

int TStringGrid::LeftColShowing(int col) const
{
    const int maxLeft = MaxLeftCol();
    auto shows = [&](int left) { return col < left + std::max(1, VisibleColCountFrom(left)); };
    if (shows(m_leftCol))
        return m_leftCol;
    int left = std::clamp(col - std::max(1, VisibleColCountFrom(m_leftCol)) + 1, m_leftCol, maxLeft);
    while (left > m_leftCol && shows(left - 1))
        --left;
    while (left < maxLeft && !shows(left))
        ++left;
    return left;
}

// Counts the rows that fit whole if top were the first one under the fixed rows. In a view of 116
// with one fixed row, rows of 24 and a line of 1 end at 49, 74 and 99, and the next would end at
// 124, so the count is 3. It can be 0.
int TStringGrid::VisibleRowCountFrom(int top) const
{
    int y = 0;
    for (int r = 0; r < m_fixedRows; ++r)
        y += RowHeights(r) + m_gridLineWidth;
    int count = 0;
    for (int r = top; r < RowCount(); ++r) {
        int h = RowHeights(r);
        if (h == 0)
            continue;
        if (y + h > ViewHeight())
            break;
        y += h + m_gridLineWidth;
        ++count;
    }
    return count;
}

// Unlike a hidden row, a column of width 0 is counted here.
int TStringGrid::VisibleColCountFrom(int left) const
{
    int x = 0;
    for (int c = 0; c < m_fixedCols; ++c)
        x += ColWidths(c) + m_gridLineWidth;
    int count = 0;
    for (int c = left; c < m_colCount; ++c) {
        int w = ColWidths(c);
        if (x + w > ViewWidth())
            break;
        x += w + m_gridLineWidth;
        ++count;
    }
    return count;
}

TRect TStringGrid::CellRect(int col, int row) const
{
    if (col < 0 || col >= m_colCount || row < 0 || row >= RowCount())
        return TRect{};
    // Cells between the fixed part and the first one shown are scrolled away and have no place, so
    // they get an empty rectangle.
    if ((col >= m_fixedCols && col < m_leftCol) || (row >= m_fixedRows && row < m_topRow))
        return TRect{};
    int x = 0;
    for (int c = 0; c < std::min(col, m_fixedCols); ++c)
        x += ColWidths(c) + m_gridLineWidth;
    // With 1 fixed column, left column 3 and widths of 64 plus a line of 1, column 4 starts at 65
    // + 65 = 130.
    if (col >= m_fixedCols)
        for (int c = m_leftCol; c < col; ++c)
            x += ColWidths(c) + m_gridLineWidth;
    int y = 0;
    for (int r = 0; r < std::min(row, m_fixedRows); ++r)
        y += RowHeights(r) + m_gridLineWidth;
    if (row >= m_fixedRows)
        for (int r = m_topRow; r < row; ++r) {
            y += RowHeights(r) > 0 ? RowHeights(r) + m_gridLineWidth : 0;
            // Leaves as soon as the row is known to lie below the view, so a far row of a long
            // grid costs no full sum.
            if (y > ViewHeight())
                return TRect{};
        }
    if (x >= ViewWidth() || y >= ViewHeight() || RowHeights(row) == 0)
        return TRect{};
    return Bounds(x, y, ColWidths(col), RowHeights(row));
}

void TStringGrid::MouseToCell(int x, int y, int& col, int& row) const
{
    TGridCoord c = MouseCoord(x, y);
    col = c.X;
    row = c.Y;
}

TGridCoord TStringGrid::MouseCoord(int x, int y) const
{
    TGridCoord out;
    if (x < 0 || y < 0)
        return out;
    int cx = 0;
    for (int c = 0; c < m_colCount; ++c) {
        if (c == m_fixedCols)
            c = std::max(c, m_leftCol);
        if (c >= m_colCount)
            break;
        int w = ColWidths(c) + m_gridLineWidth;
        if (x < cx + w) {
            out.X = c;
            break;
        }
        cx += w;
        if (cx > ViewWidth())
            break;
    }
    int cy = 0;
    for (int r = 0; r < RowCount(); ++r) {
        // Rows scrolled away are skipped in one step: a grid may be long.
        if (r == m_fixedRows)
            r = std::max(r, m_topRow);
        if (r >= RowCount())
            break;
        int h = RowHeights(r);
        // Without this test a hidden row would still claim the pixels of a grid line.
        if (h == 0)
            continue;
        h += m_gridLineWidth;
        if (y < cy + h) {
            out.Y = r;
            break;
        }
        cy += h;
        if (cy > ViewHeight())
            break;
    }
    // A hit needs both parts; a point beside or below the cells gives the default coordinate, not
    // half of one.
    if (out.X < 0 || out.Y < 0)
        return TGridCoord{};
    return out;
}

// PaintCells has set brush, font and clip before this call. The handler runs after the default
// drawing and so paints on top of it.
void TStringGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state)
{
    if (m_defaultDrawing) {
        m_canvas.FillRect(rect);
        m_canvas.TextRect(rect, rect.Left + 2, rect.Top + 2, Cells(col, row));
    }
    if (OnDrawCell)
        OnDrawCell(this, col, row, rect, state);
}

void TStringGrid::PaintCells(QPainter* painter)
{
    const int vw = ViewWidth();
    const int vh = ViewHeight();
    // Covers the space past the last cell and the gaps where a line is switched off.
    painter->fillRect(QRect(0, 0, vw, vh), impl::ToQColor(Color()));
    struct Span {
        int index, pos, size;
    };
    std::vector<Span> cols, rows;
    int x = 0;
    for (int c = 0; c < m_colCount && x < vw; ++c) {
        if (c == m_fixedCols)
            c = std::max(c, m_leftCol);
        if (c >= m_colCount)
            break;
        cols.push_back({c, x, ColWidths(c)});
        x += ColWidths(c) + m_gridLineWidth;
    }
    int y = 0;
    for (int r = 0; r < RowCount() && y < vh; ++r) {
        if (r == m_fixedRows)
            r = std::max(r, m_topRow);
        if (r >= RowCount())
            break;
        int h = RowHeights(r);
        if (h == 0)
            continue;
        rows.push_back({r, y, h});
        y += h + m_gridLineWidth;
    }
    const bool focused = Focused();
    // The focused cell normally keeps the plain background and gets only the dotted frame; with
    // either option it is highlighted like the rest of the selection.
    const bool highlightFocused = m_options.Contains(goDrawFocusSelected) || m_options.Contains(goRowSelect);
    m_canvas.BeginPaint(painter);
    for (const Span& r : rows) {
        for (const Span& c : cols) {
            TGridDrawState state;
            const bool fixed = c.index < m_fixedCols || r.index < m_fixedRows;
            if (fixed)
                state << gdFixed;
            else {
                if (c.index >= m_selection.Left && c.index <= m_selection.Right && r.index >= m_selection.Top &&
                    r.index <= m_selection.Bottom)
                    state << gdSelected;
                if (focused && c.index == m_col && r.index == m_row)
                    state << gdFocused;
            }
            const bool highlight = state.Contains(gdSelected) && (!state.Contains(gdFocused) || highlightFocused);
            // Font and brush are set anew for each cell, as the handler may have changed them for
            // the one before. SetColor also makes a cleared brush solid again.
            m_canvas.Font() = Font();
            if (fixed)
                m_canvas.Brush().SetColor(m_fixedColor);
            else if (highlight) {
                m_canvas.Brush().SetColor(clHighlight);
                m_canvas.Font().SetColor(clHighlightText);
            } else
                m_canvas.Brush().SetColor(Color());
            const TRect rect = Bounds(c.pos, r.pos, c.size, r.size);
            painter->save();
            // The clip keeps a handler from painting over the neighbours.
            painter->setClipRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()));
            DrawCell(c.index, r.index, rect, state);
            painter->restore();
            // Drawn after the cell so that its background does not cover the frame, and left out
            // while the editor is open.
            if (state.Contains(gdFocused) && m_defaultDrawing && !m_editing) {
                painter->save();
                painter->setPen(QPen(impl::ToQColor(clWindowText), 1, Qt::DotLine));
                painter->drawRect(QRect(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1));
                painter->restore();
            }
        }
    }
    m_canvas.EndPaint();
    // The lines go into the gaps the layout left: a column at 65 with size 64 has its line at 129,
    // and the next one starts at 130.
    if (m_gridLineWidth > 0) {
        const QColor normal = impl::ToQColor(clSilver);
        const QColor fixedLine = impl::ToQColor(clGray);
        for (const Span& r : rows) {
            for (const Span& c : cols) {
                const bool fixed = c.index < m_fixedCols || r.index < m_fixedRows;
                const bool vert = m_options.Contains(fixed ? goFixedVertLine : goVertLine);
                const bool horz = m_options.Contains(fixed ? goFixedHorzLine : goHorzLine);
                const QColor& lc = fixed ? fixedLine : normal;
                if (vert)
                    painter->fillRect(QRect(c.pos + c.size, r.pos, m_gridLineWidth, r.size + m_gridLineWidth), lc);
                if (horz)
                    painter->fillRect(QRect(c.pos, r.pos + r.size, c.size + m_gridLineWidth, m_gridLineWidth), lc);
            }
        }
    }
}

void TStringGrid::StartEdit(const UnicodeString* initial)
{
    if (!m_options.Contains(goEditing) || !m_view)
        return;
    TRect r = CellRect(m_col, m_row);
    // The width is 0 when the current cell is out of sight or hidden, and then there is no place
    // for the editor.
    if (r.Width() <= 0)
        return;
    impl::GridEditor* editor = m_view->Editor();
    // Set before the focus moves, as FocusWidget goes by it. The old text is saved before anything
    // is written, so that Esc can put it back.
    m_editing = true;
    m_editOriginal = Cells(m_col, m_row);
    editor->setGeometry(r.Left, r.Top, r.Width(), r.Height());
    editor->setFont(impl::ToQFont(Font()));
    editor->setText(ToQ(initial ? *initial : Cells(m_col, m_row)));
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
    // setText does not emit textEdited, so the text typed to open the editor is stored and
    // reported here.
    if (initial) {
        SetCells(m_col, m_row, *initial);
        if (OnSetEditText)
            OnSetEditText(this, m_col, m_row, *initial);
    }
    // The editor is reused, so an earlier connection is dropped first; with two, a keystroke would
    // be stored and reported twice.
    QObject::disconnect(editor, &QLineEdit::textEdited, nullptr, nullptr);
    QObject::connect(editor, &QLineEdit::textEdited, editor, impl::Guarded(this, [this](const QString& text) {
                         UnicodeString value = FromQ(text);
                         SetCells(m_col, m_row, value);
                         if (OnSetEditText)
                             OnSetEditText(this, m_col, m_row, value);
                     }));
}

void TStringGrid::EndEdit(bool commit)
{
    if (!m_editing || !m_view)
        return;
    // Cleared first because hiding the editor takes away its focus, and the focus event asks for
    // the end of the edit again; that call then returns at once.
    m_editing = false;
    impl::GridEditor* editor = m_view->ExistingEditor();
    if (!editor)
        return;
    QObject::disconnect(editor, &QLineEdit::textEdited, nullptr, nullptr);
    // Keystrokes were stored as they came, so a commit usually finds nothing left to write. A
    // cancel puts the old text back and reports it if the cell had changed.
    UnicodeString value = commit ? FromQ(editor->text()) : m_editOriginal;
    if (value != Cells(m_col, m_row)) {
        SetCells(m_col, m_row, value);
        if (OnSetEditText)
            OnSetEditText(this, m_col, m_row, value);
    }
    editor->hide();
    m_view->setFocus(Qt::OtherFocusReason);
    Invalidate();
}

// Switching the mode off keeps the typed text, as Enter does.
void TStringGrid::SetEditorMode(bool on)
{
    if (on)
        StartEdit(nullptr);
    else
        EndEdit(true);
}

// PaintCells reads the colour at each paint, so a repaint is enough.
void TStringGrid::ApplyColor()
{
    Invalidate();
}

void TStringGrid::ApplyFont()
{
    TWinControl::ApplyFont();
    Invalidate();
}

} // namespace vcl
