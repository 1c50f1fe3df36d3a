#pragma once
// The window states of the three windows of sx41init: one switch "saved at
// exit" for all, one file each (sxz_init_1 to _3), all deleted together.
#include <memory>
#include "platform/UnicodeString.h"

namespace vcl {
class TForm;
}
namespace sx {
class WindowPlacement;
}

// The shared switch and the screen noted at start.
bool& InitKeepWindowStates();

class TInitPlacement {
public:
    TInitPlacement();
    ~TInitPlacement();
    // At the window's creation (the dialogs) or the end of the start (main window).
    void Create(vcl::TForm& form, UnicodeStringView fileName, bool mainWindow);
    void Activated(vcl::TForm& form);
    void Closing(vcl::TForm& form);
    void KeepAtExit(vcl::TForm& form);
    void BackToOriginal(vcl::TForm& form);
    bool Created() const { return m_placement != nullptr; }

private:
    std::unique_ptr<sx::WindowPlacement> m_placement;
};
