/*
 * Passes the form's present bounds to the placement and checks the item even when the write
 * failed; the caller gets the error.
 */
#include "common/forms/SaveStateItem.h"

#include "vcl/Forms.h"
#include "vcl/Menus.h"

namespace sx::forms {

int SaveStateItemClick(vcl::TForm& form, WindowPlacement& placement, vcl::TMenuItem& item)
{
    const int err = placement.KeepAtExit(WindowRect{form.Left(), form.Top(), form.Width(), form.Height()});
    item.SetChecked(true);
    return err;
}

} // namespace sx::forms
