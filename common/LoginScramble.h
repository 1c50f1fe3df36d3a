#pragma once
// How the login accounts file keeps its passwords. The account program and the
// programs that check a login must agree on this table, so it lives here once.
#include <array>
#include "platform/UnicodeString.h"

namespace sx {

// Shift of the character at each position (the first character takes entry 0;
// the table repeats for longer passwords).
inline constexpr std::array<int, 12> kLoginScrambleTable{3, 14, 7, 11, 2, 9, 5, 13, 8, 1, 12, 6};

// The characters a stored user name or password may hold, and the ring the
// shift turns within: printable ASCII without blank, comma and double quote,
// which the comma-text split of the file would break apart.
bool IsLoginTextChar(char16_t ch);
bool IsStorableLoginText(UnicodeStringView text); // non-empty, every character storable

// Characters outside the ring pass unchanged, so a damaged file never fails the reader.
UnicodeString ScramblePassword(UnicodeStringView clear);
UnicodeString UnscramblePassword(UnicodeStringView stored);

} // namespace sx
