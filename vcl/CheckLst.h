#pragma once
// A list box with a check box in front of each item.
#include "vcl/StdCtrls.h"

namespace vcl {

class TCheckListBox : public TListBox {
public:
    TCheckListBox(TWinControl* parent, UnicodeStringView name);

    // Index out of range: false / ignored. From code no handler runs.
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
    bool ItemEnabled(int index) const;
    void SetItemEnabled(int index, bool enabled);
    void CheckAll(bool checked);

    // The user ticked or cleared an item (ItemIndex is that item).
    std::function<void(TObject* sender)> OnClickCheck;

protected:
    // Check marks stay with their positions: the list keeps one mark per
    // line, new lines start unchecked, and Clear drops them all.
    void ItemsChanged() override;

private:
    friend struct impl::Access;
    void UserToggled(int index, bool checked);
};

} // namespace vcl
