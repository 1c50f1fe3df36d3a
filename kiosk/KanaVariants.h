#pragma once
// The two rewritten forms of a search key: katakana in full width and in half
// width (a voiced or semi-voiced kana as its base kana and a sound mark), so
// that a key finds a keyword filed in either form.
#include "platform/UnicodeString.h"

namespace sx::kiosk {

// Every full-width katakana of the tables into its half-width form.
UnicodeString MakeKanaKeyVariant(UnicodeStringView key);
// Every half-width katakana (pairs with a sound mark first) into full width;
// a hyphen-minus becomes the prolonged sound mark.
UnicodeString MakeKanaKeyVariant2(UnicodeStringView key);

} // namespace sx::kiosk
