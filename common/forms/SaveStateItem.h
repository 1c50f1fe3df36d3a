#pragma once
// The menu item "終了時の状態を保存" of the windows that keep their place:
// the window's size and place are saved at once (whether or not the file
// exists yet), every later activation applies them and the close saves
// them again; the item shows the check mark from then on.
#include "common/WindowPlacement.h"

namespace vcl {
class TForm;
class TMenuItem;
} // namespace vcl

namespace sx::forms {

// The placement's result: 0, or the errno of the failed write (the file
// error has been shown; saving at exit is on all the same).
int SaveStateItemClick(vcl::TForm& form, WindowPlacement& placement, vcl::TMenuItem& item);

} // namespace sx::forms
