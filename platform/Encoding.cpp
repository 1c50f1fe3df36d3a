/*
 * Converts text between UTF-16 strings and CP932, UTF-16LE, UTF-16BE or UTF-8 bytes, with
 * byte-order marks found, skipped or written on the way. DecodeText, DecodeTextBuffer and
 * EncodeText choose the conversion by encoding. CP932 goes through iconv, with an ASCII-only
 * fallback when no converter opens; the UTF-16 forms are put together byte by byte, and UTF-8 is
 * left to FromUtf8 and ToUtf8. Input that CP932 conversion cannot handle is replaced and the rest
 * still converted, so callers get no error.
 */
#include "platform/Encoding.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>

namespace plat {
namespace {

constexpr char16_t kReplacement = 0xFFFD;
// Naming the byte order matches char16_t in memory and keeps iconv from writing a byte-order mark
// of its own.
constexpr const char* kUtf16Native = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// iconv descriptors carry state and are not thread-safe: one per thread and
// direction, opened on first use and reset before each conversion.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (Ok())
            iconv_close(m_cd);
    }
    // Two owners of one descriptor would close it twice.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open reports failure as (iconv_t)-1, not as null. Handle, Reset and Run need a
    // descriptor for which this is true.
    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Handle() const { return m_cd; }
    // With no input or output, iconv just returns the descriptor to its initial state.
    void Reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

    // Converts as much as possible; returns 0 when all input is consumed, else the errno
    // (EILSEQ, EINVAL) with `in`/`inLeft` at the offending input. Output grows as needed.
    int Run(const char*& in, std::size_t& inLeft, std::string& out, std::size_t& used)
    {
        while (true) {
            // At least 64 bytes are free before each call, so a retry after E2BIG always has room
            // to go on.
            if (out.size() - used < 64)
                out.resize(out.size() * 2 + 64);
            // Taken anew each round, since the resize may have moved the storage.
            char* dst = out.data() + used;
            std::size_t dstLeft = out.size() - used;
            char* src = const_cast<char*>(in);
            std::size_t r = iconv(m_cd, &src, &inLeft, &dst, &dstLeft);
            // Other results count inexact conversions and are no error; errno means something only
            // after -1.
            int err = r == static_cast<std::size_t>(-1) ? errno : 0;
            used = static_cast<std::size_t>(dst - out.data());
            in = src;
            if (err == E2BIG)
                continue;
            return err;
        }
    }

private:
    iconv_t m_cd;
};

Converter& Cp932Decoder()
{
    thread_local Converter conv(kUtf16Native, "CP932");
    return conv;
}

Converter& Cp932Encoder()
{
    thread_local Converter conv("CP932", kUtf16Native);
    return conv;
}

} // namespace

namespace {

// CP932 decoded into storage that nothing fills first. A CP932 byte never
// gives more than one unit (a double-byte character one, an invalid byte one
// U+FFFD), so one unit a byte is never outgrown.
void DecodeCp932Into(std::string_view bytes, DecodedText& text)
{
    Converter& conv = Cp932Decoder();
    std::size_t capacity = bytes.size();
    text.units = std::make_unique_for_overwrite<char16_t[]>(capacity);
    std::size_t used = 0;
    if (!conv.Ok()) {
        // No converter installed: keep ASCII, mark everything else unreadable.
        for (char b : bytes)
            text.units[used++] = static_cast<unsigned char>(b) < 0x80 ? static_cast<char16_t>(b) : kReplacement;
        text.size = used;
        return;
    }
    conv.Reset();
    char* src = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    // Each round decodes up to the end or the next bad byte, which is replaced before the loop
    // goes on.
    while (inLeft > 0) {
        char* dst = reinterpret_cast<char*>(text.units.get() + used);
        std::size_t dstLeft = (capacity - used) * sizeof(char16_t);
        const std::size_t r = iconv(conv.Handle(), &src, &inLeft, &dst, &dstLeft);
        const int err = r == static_cast<std::size_t>(-1) ? errno : 0;
        // Derived from the room left: with a capacity of 5 units and 6 bytes left, 5 - 3 = 2 units
        // are used.
        used = capacity - dstLeft / sizeof(char16_t);
        if (err == 0)
            break;
        if (err == E2BIG || used == capacity) {
            // Not met with glibc's CP932; kept so that a converter that ever
            // gives more still decodes whole.
            capacity = capacity * 2 + 16;
            auto larger = std::make_unique_for_overwrite<char16_t[]>(capacity);
            std::memcpy(larger.get(), text.units.get(), used * sizeof(char16_t));
            text.units = std::move(larger);
            // Only room was lacking: iconv goes on from src. Otherwise the larger buffer has room
            // for the U+FFFD below.
            if (err == E2BIG)
                continue;
        }
        // Invalid (EILSEQ) or cut short at the end (EINVAL): one U+FFFD, go on after the bad byte.
        text.units[used++] = kReplacement;
        // Only one byte is passed over, so a good character right after a stray lead byte is still
        // read.
        ++src;
        --inLeft;
        conv.Reset();
    }
    text.size = used;
}

} // namespace

UnicodeString Cp932ToUtf16(std::string_view bytes)
{
    DecodedText text;
    DecodeCp932Into(bytes, text);
    // The result owns a copy, as the decoded buffer ends with this call; DecodeTextBuffer avoids
    // that copy.
    return UnicodeString(text.View());
}

std::string Utf16ToCp932(UnicodeStringView text)
{
    Converter& conv = Cp932Encoder();
    if (!conv.Ok()) {
        std::string out;
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            char16_t c = text[i];
            // A surrogate pair is one character and gives one "?", as on the iconv path.
            if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
                ++i;
            out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        }
        return out;
    }
    conv.Reset();
    // CP932 takes at most two bytes for a unit, so this seldom has to grow; the surplus is cut off
    // at the end.
    std::string out(text.size() * 2 + 16, '\0');
    std::size_t used = 0;
    const char* begin = reinterpret_cast<const char*>(text.data());
    const char* in = begin;
    std::size_t inLeft = text.size() * sizeof(char16_t);
    while (inLeft > 0) {
        int err = conv.Run(in, inLeft, out, used);
        if (err == 0)
            break;
        // No CP932 form (EILSEQ), a lone surrogate, or a high surrogate at the end (EINVAL):
        // one "?" for the whole character.
        std::size_t unit = static_cast<std::size_t>(in - begin) / sizeof(char16_t);
        // Run leaves `in` at the character it could not convert. "A", a pair without CP932 form
        // and "B" give "A?B": the pair skips two units, a lone surrogate one.
        std::size_t skip = 1;
        if (IsHighSurrogate(text[unit]) && unit + 1 < text.size() && IsLowSurrogate(text[unit + 1]))
            skip = 2;
        // Run may have filled the buffer to its last byte.
        if (used == out.size())
            out.resize(out.size() * 2 + 16);
        out[used++] = '?';
        in += skip * sizeof(char16_t);
        inLeft -= skip * sizeof(char16_t);
        conv.Reset();
    }
    out.resize(used);
    return out;
}

// Builds units by shifts, so the host's byte order does not matter: bytes 42 30 give 0x3042.
// Surrogates pass through unchecked.
UnicodeString Utf16LeToUtf16(std::string_view bytes)
{
    UnicodeString out(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto lo = static_cast<unsigned char>(bytes[2 * i]);
        auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
        out[i] = static_cast<char16_t>(lo | (hi << 8));
    }
    return out;
}

std::string Utf16ToUtf16Le(UnicodeStringView text)
{
    std::string out(text.size() * 2, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        out[2 * i] = static_cast<char>(text[i] & 0xFF);
        out[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    return out;
}

// The same with the high byte first: bytes 30 42 give 0x3042.
UnicodeString Utf16BeToUtf16(std::string_view bytes)
{
    UnicodeString out(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto hi = static_cast<unsigned char>(bytes[2 * i]);
        auto lo = static_cast<unsigned char>(bytes[2 * i + 1]);
        out[i] = static_cast<char16_t>(lo | (hi << 8));
    }
    return out;
}

std::string Utf16ToUtf16Be(UnicodeStringView text)
{
    std::string out(text.size() * 2, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        out[2 * i] = static_cast<char>(text[i] >> 8);
        out[2 * i + 1] = static_cast<char>(text[i] & 0xFF);
    }
    return out;
}

// The views point at string literals, so they stay valid for the whole run. No mark contains a
// zero byte, which would end the view early.
std::string_view ByteOrderMarkOf(TextEncoding enc)
{
    switch (enc) {
    case TextEncoding::Utf8: return "\xEF\xBB\xBF";
    case TextEncoding::Utf16Le: return "\xFF\xFE";
    case TextEncoding::Utf16Be: return "\xFE\xFF";
    case TextEncoding::Cp932: break;
    }
    return {};
}

ByteOrderMark DetectByteOrderMark(std::string_view bytes)
{
    for (TextEncoding enc : {TextEncoding::Utf8, TextEncoding::Utf16Le, TextEncoding::Utf16Be}) {
        const std::string_view mark = ByteOrderMarkOf(enc);
        // substr stops at the end of the text, so a text shorter than the mark just compares
        // unequal. The marks differ in their first byte, so the order of trial does not matter.
        if (bytes.substr(0, mark.size()) == mark)
            return {enc, mark.size()};
    }
    return {TextEncoding::Cp932, 0};
}

UnicodeString DecodeText(std::string_view bytes, TextEncoding enc)
{
    const std::string_view mark = ByteOrderMarkOf(enc);
    // Only the mark of `enc` itself is dropped, and only once; nothing here checks that `enc`
    // suits the bytes.
    if (!mark.empty() && bytes.substr(0, mark.size()) == mark)
        bytes.remove_prefix(mark.size());
    switch (enc) {
    case TextEncoding::Cp932: return Cp932ToUtf16(bytes);
    case TextEncoding::Utf16Le: return Utf16LeToUtf16(bytes);
    case TextEncoding::Utf16Be: return Utf16BeToUtf16(bytes);
    case TextEncoding::Utf8: return FromUtf8(bytes);
    }
    // Reached only by a value outside the enumeration.
    return {};
}

DecodedText DecodeTextBuffer(std::string_view bytes, TextEncoding enc)
{
    DecodedText text;
    // Leaves `units` null, which is how View knows to take the text from `other`.
    if (enc != TextEncoding::Cp932) {
        text.other = DecodeText(bytes, enc);
        return text;
    }
    DecodeCp932Into(bytes, text);
    return text;
}

std::string EncodeText(UnicodeStringView text, TextEncoding enc, bool withMark)
{
    // For CP932 the mark is empty, so withMark changes nothing there.
    std::string out = withMark ? std::string(ByteOrderMarkOf(enc)) : std::string();
    switch (enc) {
    case TextEncoding::Cp932: out += Utf16ToCp932(text); break;
    case TextEncoding::Utf16Le: out += Utf16ToUtf16Le(text); break;
    case TextEncoding::Utf16Be: out += Utf16ToUtf16Be(text); break;
    case TextEncoding::Utf8: out += ToUtf8(text); break;
    }
    return out;
}

} // namespace plat
