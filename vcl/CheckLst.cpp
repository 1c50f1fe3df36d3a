/*
 * Keeps a check mark and an enabled flag for each line of a list box, in two arrays that run
 * parallel to the items. ItemsChanged fits both arrays to the item count, and the accessors check
 * their index against the array sizes. Changes from code only repaint, while UserToggled also
 * moves the selection and reports the click.
 */
#include "vcl/CheckLst.h"

#include <QListView>
#include "vcl/impl/Bridge.h"
#include "vcl/impl/ListModel.h"

namespace vcl {

TCheckListBox::TCheckListBox(TWinControl* parent, UnicodeStringView name) : TListBox(parent, name, true) {}

void TCheckListBox::ItemsChanged()
{
    const size_t n = static_cast<size_t>(Items().Count());
    // Both arrays are resized before the base class reacts, so it finds a flag for each line.
    m_checked.resize(n, false);
    m_itemEnabled.resize(n, true);
    TListBox::ItemsChanged();
}

bool TCheckListBox::Checked(int index) const
{
    return index >= 0 && index < static_cast<int>(m_checked.size()) && m_checked[index];
}

void TCheckListBox::SetChecked(int index, bool checked)
{
    if (index < 0 || index >= static_cast<int>(m_checked.size()))
        return;
    if (m_checked[index] == checked)
        return;
    m_checked[index] = checked;
    Invalidate();
}

bool TCheckListBox::ItemEnabled(int index) const
{
    return index >= 0 && index < static_cast<int>(m_itemEnabled.size()) && m_itemEnabled[index];
}

void TCheckListBox::SetItemEnabled(int index, bool enabled)
{
    if (index < 0 || index >= static_cast<int>(m_itemEnabled.size()))
        return;
    m_itemEnabled[index] = enabled;
    Invalidate();
}

void TCheckListBox::CheckAll(bool checked)
{
    std::fill(m_checked.begin(), m_checked.end(), checked);
    Invalidate();
}

void TCheckListBox::UserToggled(int index, bool checked)
{
    // A disabled item ignores the user, though SetChecked can still change it.
    if (index < 0 || index >= static_cast<int>(m_checked.size()) || !ItemEnabled(index))
        return;
    // Stored before the selection moves, so handlers already read the new mark.
    m_checked[index] = checked;
    if (ItemIndex() != index)
        SetItemIndex(index);
    if (OnClickCheck)
        OnClickCheck(this);
}

} // namespace vcl
