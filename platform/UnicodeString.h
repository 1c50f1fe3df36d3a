#pragma once
// Every text is UTF-16 in memory, as on the original platform.
#include <string>
#include <string_view>
#include <vector>

using UnicodeString = std::u16string;
using UnicodeStringView = std::u16string_view;

namespace plat {

// UTF-8 <-> UTF-16 (source literals, file names on disk, Qt boundary).
UnicodeString FromUtf8(std::string_view utf8);
std::string ToUtf8(UnicodeStringView text);

UnicodeString IntToStr(long long value);
// Decimal with leading zeros to at least `width` digits ("049"); a sign stays in front.
UnicodeString IntToStrZ(long long value, int width);

// The leading-integer rule: leading blanks skipped, optional sign, the ASCII
// digits that follow; a text that begins with no digit gives 0.
// "01" -> 1, "2x" -> 2, "-1" -> -1, "abc" -> 0, "" -> 0. Saturates at the int range.
int LeadingInt(UnicodeStringView text);
long long LeadingInt64(UnicodeStringView text);
// A switch is on only for exactly "1".
inline bool IsSwitchOn(UnicodeStringView field)
{
    return field == u"1";
}
// Strict decimal: only digits (optional sign), else `fallback`.
int StrToIntDef(UnicodeStringView text, int fallback);

// Trim blanks and control characters (code <= 32) as VCL's Trim does; U+3000 is kept.
UnicodeString Trim(UnicodeStringView text);
UnicodeString TrimLeft(UnicodeStringView text);
UnicodeString TrimRight(UnicodeStringView text);

// ASCII-only case mapping (VCL's UpperCase / LowerCase).
UnicodeString UpperCase(UnicodeStringView text);
UnicodeString LowerCase(UnicodeStringView text);
bool SameText(UnicodeStringView a, UnicodeStringView b);   // ASCII case-insensitive
int CompareText(UnicodeStringView a, UnicodeStringView b); // <0, 0, >0, ASCII case-insensitive

// Half-width <-> full-width ASCII range (U+0021..U+007E <-> U+FF01..U+FF5E, blank <-> U+3000).
UnicodeString ToFullWidth(UnicodeStringView text);
UnicodeString ToHalfWidth(UnicodeStringView text);

bool IsAsciiDigits(UnicodeStringView text); // non-empty and only '0'..'9'
bool StartsWith(UnicodeStringView text, UnicodeStringView prefix);
bool EndsWith(UnicodeStringView text, UnicodeStringView suffix);
// Replace every occurrence of `from` (non-empty) by `to`.
UnicodeString ReplaceAll(UnicodeStringView text, UnicodeStringView from, UnicodeStringView to);
std::vector<UnicodeString> Split(UnicodeStringView text, char16_t sep);

} // namespace plat
