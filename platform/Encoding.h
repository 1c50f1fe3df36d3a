#pragma once
// Code page 932 ("Shift-JIS" of the suite's text files), UTF-16LE record bytes,
// and the byte-order marks of user text files.
#include <cstddef>
#include <memory>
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

// UTF-16BE, as a file that starts with the mark FE FF holds it; an odd final byte is dropped.
UnicodeString Utf16BeToUtf16(std::string_view bytes);
std::string Utf16ToUtf16Be(UnicodeStringView text);

enum class TextEncoding { Cp932, Utf16Le, Utf8, Utf16Be };

// The byte-order mark at the start of a text file: UTF-8 EF BB BF, UTF-16LE
// FF FE, UTF-16BE FE FF. No mark: CP932 with length 0 (CP932 has no mark, and
// none of the three starts a readable CP932 text).
struct ByteOrderMark {
    TextEncoding encoding;
    std::size_t length;
};
ByteOrderMark DetectByteOrderMark(std::string_view bytes);
// The mark of an encoding; empty for CP932.
std::string_view ByteOrderMarkOf(TextEncoding enc);

// Decodes a whole text file in enc; a leading mark of enc is skipped.
UnicodeString DecodeText(std::string_view bytes, TextEncoding enc);
// A decoded text for a reader that goes through it once (a list splitting
// it into lines): a CP932 text stays in the storage it was decoded into, with
// neither a fill before nor a copy after.
struct DecodedText {
    std::unique_ptr<char16_t[]> units;
    std::size_t size = 0;
    UnicodeString other; // the text of the other encodings
    UnicodeStringView View() const { return units ? UnicodeStringView(units.get(), size) : UnicodeStringView(other); }
};
DecodedText DecodeTextBuffer(std::string_view bytes, TextEncoding enc);
// Encodes text in enc, after the mark of enc when withMark.
std::string EncodeText(UnicodeStringView text, TextEncoding enc, bool withMark);

} // namespace plat
