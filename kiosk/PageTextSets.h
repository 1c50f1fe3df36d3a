#pragma once
// Which texts go on which controls of the kiosk's five screens in junior
// mode: each screen's built-in standard set, and the controls its page-text
// keys edit. Controls are named as the forms name them; an empty control
// name is the dialog's own caption.
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::kiosk {

enum Screen : int { kSearchScreen = 0, kNewBooksScreen, kLendingScreen, kListScreen, kDetailScreen, kScreens };

struct ControlText {
    const char16_t* control;
    const char16_t* text;
};
const std::vector<ControlText>& StandardTexts(int screen);

struct KeyedControl {
    int key;
    const char16_t* control; // nullptr: the key goes to no control
};
// The text keys of a screen's page-text file, in key order.
const std::vector<KeyedControl>& EditedControls(int screen);
// The dialog's caption an edited set puts first (hit list and detail dialog); else nullptr.
const char16_t* EditedCaption(int screen);
// The page kind of a screen's page-text file (K 1, N 2, C 3, I 4, S 5).
int PageKindOfScreen(int screen);
// The settings dialog's edit field of a key: "Eken01" is key 11 of the search page.
UnicodeString EditFieldName(int screen, int key);
// The number of edit fields of a screen's tab.
int EditFieldCount(int screen);

} // namespace sx::kiosk
