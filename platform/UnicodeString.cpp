/*
 * Converts and edits UTF-16 text: UTF-8 in both directions, integers to and from decimal digits,
 * trimming, ASCII case, character width, replacing and splitting. The functions keep no state
 * between calls; they take views and return new strings or plain values. Malformed input is not
 * reported as an error: bad UTF-8 and lone surrogates become U+FFFD, and numbers saturate or give
 * a fallback. Integer parsing rests on ParseLeading, and case-insensitive comparison on
 * CompareText, which folds ASCII letters only.
 */
#include "platform/UnicodeString.h"

#include <climits>

namespace plat {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Code points from U+10000 up become a surrogate pair. U+1F600 less 0x10000 is 0xF600; its upper
// ten bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
void AppendCodePoint(UnicodeString& out, char32_t cp)
{
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// The lead byte tells the length, and each further byte carries six bits. U+3042 takes the
// three-byte branch and gives E3 81 82. The caller must pass no surrogate; ToUtf8 replaces lone
// ones first.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

char16_t UpperAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}
char16_t LowerAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}
bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Shared by LeadingInt and LeadingInt64: clamps to [lo, hi] instead of overflowing.
long long ParseLeading(UnicodeStringView text, long long lo, long long hi)
{
    // Only blanks and tabs are skipped, not the other control characters that Trim removes.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Accumulate towards the sign so that the most negative value is reachable.
    long long value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        int d = text[i] - u'0';
        if (negative) {
            // Tests before multiplying, so the product cannot overflow. With lo = -2147483648 and
            // value = -214748364, the digit 8 passes and reaches lo exactly; for 9 the bound is
            // -214748363, so lo is returned. The positive branch mirrors this at hi.
            if (value < (lo + d) / 10)
                return lo;
            value = value * 10 - d;
        } else {
            if (value > (hi - d) / 10)
                return hi;
            value = value * 10 + d;
        }
    }
    return value;
}

} // namespace

UnicodeString FromUtf8(std::string_view utf8)
{
    UnicodeString out;
    // Enough for any input: one byte yields at most one unit, and a four-byte sequence yields two.
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char b = s[i];
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        // One U+FFFD per maximal ill-formed subpart, so a bad byte never swallows good ones.
        int need = 0;
        char32_t cp = 0;
        // Bounds for the next byte. Some lead bytes narrow them for the second byte only; the loop
        // below widens them again for the rest.
        unsigned char lo = 0x80, hi = 0xBF;
        // C0 and C1 are left out because they could only start overlong forms. They fall to the
        // last branch with stray continuation bytes and F5 to FF, each giving one U+FFFD.
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            cp = b & 0x0F;
            if (b == 0xE0)
                lo = 0xA0; // overlong
            if (b == 0xED)
                hi = 0x9F; // encoded surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            cp = b & 0x07;
            if (b == 0xF0)
                lo = 0x90; // overlong
            if (b == 0xF4)
                hi = 0x8F; // beyond U+10FFFF
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < need; ++k, ++j) {
            if (j >= n || s[j] < lo || s[j] > hi) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[j] & 0x3F);
            lo = 0x80;
            hi = 0xBF;
        }
        if (!ok) {
            out.push_back(kReplacement);
            // Resumes at the byte that failed, not behind it, because it may start a good
            // character: E3 41 gives U+FFFD and then `A`.
            i = j;
            continue;
        }
        AppendCodePoint(out, cp);
        i = j;
    }
    return out;
}

std::string ToUtf8(UnicodeStringView text)
{
    std::string out;
    // A guess, not a bound: a single unit can take three bytes, and the string then grows.
    out.reserve(text.size() * 3 / 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        // The length test lets a high surrogate at the very end fall through to the replacement. A
        // full pair is joined again: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            AppendUtf8(out, cp);
            ++i;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

UnicodeString IntToStr(long long value)
{
    return IntToStrZ(value, 0);
}

// `width` counts digits without the sign: -7 at width 3 gives "-007". A longer number is never
// cut, and a width of zero or less adds nothing.
UnicodeString IntToStrZ(long long value, int width)
{
    // Work on the magnitude as unsigned so LLONG_MIN has one.
    unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    char16_t digits[24];
    int len = 0;
    // Digits come out lowest first and are read back in reverse below. The do loop gives 0 its one
    // digit, and 24 places hold the 20 digits that a 64-bit magnitude can need.
    do {
        digits[len++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    UnicodeString out;
    if (value < 0)
        out.push_back(u'-');
    if (width > len)
        out.append(static_cast<std::size_t>(width - len), u'0');
    while (len > 0)
        out.push_back(digits[--len]);
    return out;
}

int LeadingInt(UnicodeStringView text)
{
    return static_cast<int>(ParseLeading(text, INT_MIN, INT_MAX));
}

long long LeadingInt64(UnicodeStringView text)
{
    return ParseLeading(text, LLONG_MIN, LLONG_MAX);
}

int StrToIntDef(UnicodeStringView text, int fallback)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    // Also refuses an empty text, a lone sign and leading blanks, which LeadingInt would accept.
    if (!IsAsciiDigits(text.substr(i)))
        return fallback;
    // Out of range is not a number here, so the clamp is detected by a wider parse.
    long long wide = ParseLeading(text, LLONG_MIN, LLONG_MAX);
    // A number beyond even 64 bits has been clamped to the end of that range, so it is still
    // caught here: "2147483648" and a 30-digit text both give the fallback.
    if (wide < INT_MIN || wide > INT_MAX)
        return fallback;
    return static_cast<int>(wide);
}

UnicodeString TrimLeft(UnicodeStringView text)
{
    std::size_t b = 0;
    // Code 0 is trimmed too, as it lies below the blank.
    while (b < text.size() && text[b] <= u' ')
        ++b;
    return UnicodeString(text.substr(b));
}

UnicodeString TrimRight(UnicodeStringView text)
{
    std::size_t e = text.size();
    while (e > 0 && text[e - 1] <= u' ')
        --e;
    return UnicodeString(text.substr(0, e));
}

UnicodeString Trim(UnicodeStringView text)
{
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && text[b] <= u' ')
        ++b;
    // Stops at b, so a text of blanks alone gives an empty result and e - b cannot wrap.
    while (e > b && text[e - 1] <= u' ')
        --e;
    return UnicodeString(text.substr(b, e - b));
}

UnicodeString UpperCase(UnicodeStringView text)
{
    UnicodeString out(text);
    for (auto& c : out)
        c = UpperAscii(c);
    return out;
}

UnicodeString LowerCase(UnicodeStringView text)
{
    UnicodeString out(text);
    for (auto& c : out)
        c = LowerAscii(c);
    return out;
}

bool SameText(UnicodeStringView a, UnicodeStringView b)
{
    return CompareText(a, b) == 0;
}

// Compares unit by unit after folding to upper case, so `_` (0x5F) sorts behind every ASCII
// letter. Where one text is the start of the other, the shorter comes first. Only the sign of the
// result has meaning.
int CompareText(UnicodeStringView a, UnicodeStringView b)
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        int ca = UpperAscii(a[i]);
        int cb = UpperAscii(b[i]);
        if (ca != cb)
            return ca - cb;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Each unit maps to one unit, so the length stays the same: `A` (0x41) plus 0xFEE0 is 0xFF21.
// Characters outside the range are kept.
UnicodeString ToFullWidth(UnicodeStringView text)
{
    UnicodeString out(text);
    for (auto& c : out) {
        if (c >= 0x21 && c <= 0x7E)
            c = static_cast<char16_t>(c + 0xFEE0);
        else if (c == u' ')
            c = 0x3000;
    }
    return out;
}

UnicodeString ToHalfWidth(UnicodeStringView text)
{
    UnicodeString out(text);
    for (auto& c : out) {
        if (c >= 0xFF01 && c <= 0xFF5E)
            c = static_cast<char16_t>(c - 0xFEE0);
        else if (c == 0x3000)
            c = u' ';
    }
    return out;
}

bool IsAsciiDigits(UnicodeStringView text)
{
    if (text.empty())
        return false;
    for (char16_t c : text) {
        if (!IsDigit(c))
            return false;
    }
    return true;
}

// substr clamps its length, so a text shorter than the prefix simply compares unequal. The
// comparison is exact, case included.
bool StartsWith(UnicodeStringView text, UnicodeStringView prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// The size test must come first, since the subtraction would wrap for a suffix longer than the
// text.
bool EndsWith(UnicodeStringView text, UnicodeStringView suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

UnicodeString ReplaceAll(UnicodeStringView text, UnicodeStringView from, UnicodeStringView to)
{
    // An empty `from` would be found at every position without moving on, and the loop would not
    // end.
    if (from.empty())
        return UnicodeString(text);
    UnicodeString out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        std::size_t hit = text.find(from, pos);
        if (hit == UnicodeStringView::npos)
            break;
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        // Goes on behind the match in the source, so inserted text is not searched again and
        // matches do not overlap: `aaa` with `aa` replaced by `b` gives `ba`.
        pos = hit + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

// Gives one part more than there are separators, empty ones included: `a,,b` gives three parts,
// and an empty text gives one empty part. Quotes and blanks have no special meaning here.
std::vector<UnicodeString> Split(UnicodeStringView text, char16_t sep)
{
    std::vector<UnicodeString> parts;
    std::size_t pos = 0;
    while (true) {
        std::size_t hit = text.find(sep, pos);
        if (hit == UnicodeStringView::npos) {
            parts.emplace_back(text.substr(pos));
            break;
        }
        parts.emplace_back(text.substr(pos, hit - pos));
        pos = hit + 1;
    }
    return parts;
}

} // namespace plat
