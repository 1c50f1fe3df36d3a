/*
 * Feeds a Qt list view straight from a TListBox's own strings, check marks and enabled flags,
 * without keeping a copy of them. Only the row count is cached, and Refresh must run after the
 * list changes for the view to learn the new count. A tick made in the view travels back through
 * setData to the list box.
 */
#pragma once
// Private: the Qt model that reads a list box's items from its own string list.
#include <QAbstractListModel>
#include <QSize>
#include "vcl/CheckLst.h"
#include "vcl/impl/Bridge.h"

namespace vcl::impl {

class ListModel : public QAbstractListModel {
public:
    ListModel(TListBox* box, bool checkable, QObject* parent)
        : QAbstractListModel(parent), m_box(box), m_checkable(checkable)
    {}

    // The row count the view knows; it moves only here, so the view never
    // sees a list that changed under it between two refreshes.
    void Refresh()
    {
        beginResetModel();
        m_rows = m_box->m_items.Count();
        endResetModel();
    }
    void SetRowHeight(int h)
    {
        m_rowHeight = h;
        Refresh();
    }

    // The list is flat, so a valid parent has no rows.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_rows; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Checked against the live list, not m_rows: the list may have shrunk since the last
        // Refresh, and the view may still ask for a row that is gone.
        const int row = index.row();
        if (!index.isValid() || row >= m_box->m_items.Count())
            return {};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return ToQ(m_box->m_items[row]);
        case Qt::CheckStateRole:
            if (!m_checkable)
                return {};
            // m_checked may be shorter than the item list; a row without an entry counts as
            // unchecked.
            return row < static_cast<int>(m_box->m_checked.size()) && m_box->m_checked[row] ? Qt::Checked
                                                                                            : Qt::Unchecked;
        case Qt::SizeHintRole: return QSize(-1, m_rowHeight);
        default: return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        if (m_checkable) {
            const int row = index.row();
            // A row beyond the end of m_itemEnabled counts as enabled.
            bool enabled = row >= static_cast<int>(m_box->m_itemEnabled.size()) || m_box->m_itemEnabled[row];
            f |= Qt::ItemIsUserCheckable;
            if (!enabled)
                f &= ~Qt::ItemIsEnabled;
        }
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!m_checkable || role != Qt::CheckStateRole || !index.isValid())
            return false;
        if (index.row() >= m_box->m_items.Count())
            return false;
        // The cast relies on the constructor's caller: checkable may be true only when the box is
        // a TCheckListBox.
        auto* list = static_cast<TCheckListBox*>(m_box);
        Dispatch(list, [&] { Access::CheckListUserToggled(list, index.row(), value.toInt() == Qt::Checked); });
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }

private:
    TListBox* m_box;
    bool m_checkable;
    int m_rows = 0;
    int m_rowHeight = 16;
};

} // namespace vcl::impl
