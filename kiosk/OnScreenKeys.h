#pragma once
// The search page's on-screen keyboard: the 98 keys' captions and places,
// the conversion of a key's character into what it enters, and the key text
// that a press builds.
#include "platform/UnicodeString.h"

namespace sx::kiosk {

inline constexpr int kScreenKeyCount = 98;
inline constexpr int kScreenKeyRows = 7;

enum class KeyConversion { Plain, Voiced, SemiVoiced };

// Zero or one character: a kana key enters full-width katakana, a letter key
// a lower-case ASCII letter, a digit, point or minus key its ASCII character.
UnicodeString ConvertKeyCharacter(char16_t c, KeyConversion mode);

// Key i (0-based): its caption (two characters), column and row.
UnicodeString ScreenKeyCaption(int i);
inline int ScreenKeyColumn(int i)
{
    return i / kScreenKeyRows;
}
inline int ScreenKeyRow(int i)
{
    return i % kScreenKeyRows;
}

// The key text after a press of the key whose caption begins with `c`: a
// sound mark turns the last character into its voiced or semi-voiced form
// where it has one.
UnicodeString PressScreenKey(UnicodeStringView keyText, char16_t c);

} // namespace sx::kiosk
