#pragma once
// Code page 932 ("Shift-JIS" of the suite's text files) and UTF-16LE record bytes.
#include <string>
#include <string_view>
#include "platform/UnicodeString.h"

namespace plat {

// CP932 bytes -> UTF-16. An invalid or truncated byte sequence reads as U+FFFD.
UnicodeString Cp932ToUtf16(std::string_view bytes);
// UTF-16 -> CP932 bytes. A character with no CP932 form becomes "?".
std::string Utf16ToCp932(UnicodeStringView text);

// UTF-16LE without byte-order mark; an odd final byte is dropped.
UnicodeString Utf16LeToUtf16(std::string_view bytes);
std::string Utf16ToUtf16Le(UnicodeStringView text);

enum class TextEncoding { Cp932, Utf16Le, Utf8 };

} // namespace plat
