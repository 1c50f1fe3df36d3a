#pragma once
// The web-use mark of a main window (the label Lidhttp): whether the program
// may use the maker's web service, as its caption and as a status text while
// the pointer is on it.
#include <functional>
#include "platform/UnicodeString.h"

namespace vcl {
class TLabel;
class TStatusBar;
} // namespace vcl

namespace sx::forms {

// "Shelvix-WEB通信無効" when the system settings switch the web off, else
// "Shelvix-WEB通信許可".
UnicodeString WebUseText(bool webOff);

// The mark's caption: "◆" while the web is allowed, "◇" when it is off.
void ShowWebMark(vcl::TLabel& mark, bool webOff);

// While the pointer is on the mark (from its entry on, not only once it
// moves), the status bar shows WebUseText; leaving the mark empties it.
// `panel` -1 is the bar's simple text, else the panel of that index. The
// switch is asked at every move, so a settings re-read shows at once.
void BindWebMark(vcl::TLabel& mark, vcl::TStatusBar& status, std::function<bool()> webOff, int panel = -1);

} // namespace sx::forms
