#include "common/forms/UiBridge.h"

#include "common/UiHooks.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

namespace sx {

void InstallUiBridge()
{
    Ui().messageBox = [](UnicodeStringView text, UnicodeStringView caption, int flags) {
        return vcl::Application->MessageBox(text, caption, flags);
    };
}

void BindLockWaitMark(vcl::TLabel* mark)
{
    if (!mark) {
        Ui().lockWaitMark = nullptr;
        return;
    }
    // The wait blocks the window thread, so the mark is repainted at once.
    Ui().lockWaitMark = [mark](bool visible) {
        mark->SetVisible(visible);
        mark->Repaint();
    };
}

} // namespace sx
