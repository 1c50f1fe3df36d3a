/*
 * Rewrites the katakana of a search key into half width or full width by looking each character up
 * in paired tables, where the position in one table gives the counterpart in the other. Characters
 * outside the tables pass through unchanged, so mixed keys keep their other text.
 */
#include "kiosk/KanaVariants.h"

namespace sx::kiosk {

namespace {

// Entries correspond position by position; a voiced or semi-voiced half-width
// entry n is the pair of characters at 2n and 2n + 1.
constexpr std::u16string_view kPlainFull =
    u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲンァィゥェォャュョッー";
constexpr std::u16string_view kPlainHalf = u"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝｧｨｩｪｫｬｭｮｯ-";
constexpr std::u16string_view kVoicedFull = u"ガギグゲゴザジズゼゾダヂヅデドバビブベボヴ";
constexpr std::u16string_view kVoicedHalf = u"ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞｳﾞ";
constexpr std::u16string_view kSemiFull = u"パピプペポ";
constexpr std::u16string_view kSemiHalf = u"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ";

// The lookups index one table with a position found in its partner, so a table changed alone must
// fail to compile.
static_assert(kPlainFull.size() == 56 && kPlainHalf.size() == 56);
static_assert(kVoicedFull.size() == 21 && kVoicedHalf.size() == 42);
static_assert(kSemiFull.size() == 5 && kSemiHalf.size() == 10);

void ReplacePairs(UnicodeString& text, std::u16string_view half, std::u16string_view full)
{
    for (std::size_t n = 0; n < full.size(); ++n) {
        const std::u16string_view pair = half.substr(2 * n, 2);
        // The search resumes at the replaced spot; the full-width character there cannot start
        // another half-width pair, so the loop moves on.
        for (std::size_t at = text.find(pair); at != UnicodeString::npos; at = text.find(pair, at))
            text.replace(at, 2, 1, full[n]);
    }
}

} // namespace

UnicodeString MakeKanaKeyVariant(UnicodeStringView key)
{
    UnicodeString out;
    // A voiced or semi-voiced kana grows to two characters: ヴ, at position 20, takes the pair at
    // 40, ｳﾞ.
    out.reserve(key.size() * 2);
    for (const char16_t c : key) {
        if (const auto p = kPlainFull.find(c); p != std::u16string_view::npos)
            out += kPlainHalf[p];
        else if (const auto v = kVoicedFull.find(c); v != std::u16string_view::npos)
            out += kVoicedHalf.substr(2 * v, 2);
        else if (const auto s = kSemiFull.find(c); s != std::u16string_view::npos)
            out += kSemiHalf.substr(2 * s, 2);
        else
            out += c;
    }
    return out;
}

UnicodeString MakeKanaKeyVariant2(UnicodeStringView key)
{
    UnicodeString out(key);
    // Pairs first, so ｶﾞ becomes ガ and not カ with a stray mark.
    ReplacePairs(out, kVoicedHalf, kVoicedFull);
    ReplacePairs(out, kSemiHalf, kSemiFull);
    // A sound mark that formed no pair is in no plain table and stays: ｱﾞ becomes アﾞ.
    for (char16_t& c : out) {
        if (const auto p = kPlainHalf.find(c); p != std::u16string_view::npos)
            c = kPlainFull[p];
    }
    return out;
}

} // namespace sx::kiosk
