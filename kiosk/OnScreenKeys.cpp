/*
 * Turns presses on a kana keyboard into a search text through paired character tables, where a
 * character's place in one table gives its counterpart in the other. PressScreenKey appends what
 * ConvertKeyCharacter yields or, for a sound mark, replaces the last character. Nothing is kept
 * between presses, so the caller holds the text.
 */
#include "kiosk/OnScreenKeys.h"

namespace sx::kiosk {

namespace {

// Seven characters make one keyboard column from top to bottom: key 7 is か, at column 1, row 0.
// The full-width blanks hold places in the grid and must stay.
constexpr std::u16string_view kFirst =
    u"あいうえおＡＯかきくけこＢＰさしすせそＣＱたちつてとＤＲなにぬねのＥＳはひふへほＦＴまみむめもＧＵやゆよー　ＨＶ"
    u"らりるれろＩＷわをん゛゜ＪＸぁぃぅぇぉＫＹゃゅょっ　ＬＺ０１２３４Ｍ．５６７８９Ｎ－";
constexpr std::u16string_view kSecond =
    u"ｱｲｳｴｵaoｶｷｸｹｺbpｻｼｽｾｿcqﾀﾁﾂﾃﾄdrﾅﾆﾇﾈﾉesﾊﾋﾌﾍﾎftﾏﾐﾑﾒﾓguﾔﾕﾖ  hvﾗﾘﾙﾚﾛiwﾜｦﾝ  jxｧｨｩｪｫkyｬｭｮｯ lz     m.     n-";
static_assert(kFirst.size() == kScreenKeyCount && kSecond.size() == kScreenKeyCount);

constexpr std::u16string_view kHiragana =
    u"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをんぁぃぅぇぉゃゅょっー";
constexpr std::u16string_view kKatakana =
    u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲンァィゥェォャュョッー";
constexpr std::u16string_view kWideLetters = u"ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ";
constexpr std::u16string_view kLetters = u"abcdefghijklmnopqrstuvwxyz";
constexpr std::u16string_view kWideDigits = u"０１２３４５６７８９．－";
constexpr std::u16string_view kDigits = u"0123456789.-";
constexpr std::u16string_view kVoicedFrom = u"カキクケコサシスセソタチツテトハヒフヘホウ";
constexpr std::u16string_view kVoicedTo = u"ガギグゲゴザジズゼゾダヂヅデドバビブベボヴ";
constexpr std::u16string_view kSemiFrom = u"ハヒフヘホ";
constexpr std::u16string_view kSemiTo = u"パピプペポ";
static_assert(kHiragana.size() == kKatakana.size() && kVoicedFrom.size() == kVoicedTo.size());

// `to` must be at least as long as `from`, since the place found in one indexes the other
// unchecked. A miss leaves `out` untouched, so calls can be chained.
bool Lookup(char16_t c, std::u16string_view from, std::u16string_view to, UnicodeString& out)
{
    const auto at = from.find(c);
    if (at == std::u16string_view::npos)
        return false;
    out.assign(1, to[at]);
    return true;
}

} // namespace

UnicodeString ConvertKeyCharacter(char16_t c, KeyConversion mode)
{
    UnicodeString out;
    switch (mode) {
    case KeyConversion::Plain:
        if (!Lookup(c, kHiragana, kKatakana, out) && !Lookup(c, kWideLetters, kLetters, out))
            Lookup(c, kWideDigits, kDigits, out);
        break;
    case KeyConversion::Voiced: Lookup(c, kVoicedFrom, kVoicedTo, out); break;
    case KeyConversion::SemiVoiced: Lookup(c, kSemiFrom, kSemiTo, out); break;
    }
    return out;
}

UnicodeString ScreenKeyCaption(int i)
{
    return UnicodeString{kFirst.at(static_cast<std::size_t>(i)), kSecond.at(static_cast<std::size_t>(i))};
}

UnicodeString PressScreenKey(UnicodeStringView keyText, char16_t c)
{
    UnicodeString text(keyText);
    if (c == u'゛' || c == u'゜') {
        if (text.empty())
            return text;
        // ハ with ゛ becomes バ; a further ゛ or ゜ finds no バ in the tables and leaves the text as it
        // is.
        const UnicodeString marked =
            ConvertKeyCharacter(text.back(), c == u'゛' ? KeyConversion::Voiced : KeyConversion::SemiVoiced);
        if (!marked.empty())
            text.back() = marked[0];
        return text;
    }
    return text + ConvertKeyCharacter(c, KeyConversion::Plain);
}

} // namespace sx::kiosk
