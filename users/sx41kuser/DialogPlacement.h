#pragma once
// The window state of the register's dialogs: each its own placement file
// under the register's one switch, applied at every activation and saved
// when the dialog closes.
#include <memory>
#include "platform/UnicodeString.h"

namespace vcl {
class TForm;
}
namespace sx {
class WindowPlacement;
}

class TDialogPlacement {
public:
    TDialogPlacement();
    ~TDialogPlacement();

    // At the dialog's creation: its design bounds, then the stored state read.
    void Create(vcl::TForm& form, UnicodeStringView fileName);
    void Activated(vcl::TForm& form);
    void Closing(vcl::TForm& form);

private:
    std::unique_ptr<sx::WindowPlacement> m_placement;
};
