/*
 * Converts collected half-width katakana to full width and joins it to the text of the matching
 * reading field. FillReading calls ConvertReadingToFullWidth, which looks each character up in
 * parallel tables. ReadingFieldOf separately gives the field the text belongs to. No state is kept
 * between calls.
 */
#include "cataloguing/Readings.h"

#include <string_view>

namespace sx::cataloguing {
namespace {

// Entries 1-46 are the letters that may take a mark, 47-56 the small letters
// and the long vowel mark, which may not.
constexpr std::u16string_view kHalf = u"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝｧｨｩｪｫｬｭｮｯｰ";
// The tables are parallel: a character's position in kHalf picks its full-width form here and its
// marked form in the next two.
constexpr std::u16string_view kFull =
    u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲンァィゥェォャュョッー";
// Letters with no marked form stand here unchanged, so a mark after ｱ is absorbed and gives plain
// ア.
constexpr std::u16string_view kVoiced =
    u"アイヴエオガギグゲゴザジズゼゾダヂヅデドナニヌネノバビブベボマミムメモヤユヨラリルレロワヲン";
constexpr std::u16string_view kSemiVoiced =
    u"アイウエオガギグゲゴザジズゼゾダヂヅデドナニヌネノパピプペポマミムメモヤユヨラリルレロワヲン";
static_assert(kHalf.size() == 56 && kFull.size() == 56 && kVoiced.size() == 46 && kSemiVoiced.size() == 46);

constexpr char16_t kVoicedMark = u'ﾞ';     // U+FF9E
constexpr char16_t kSemiVoicedMark = u'ﾟ'; // U+FF9F
constexpr std::size_t kOutputPlaces = 299;

struct NameAndReading {
    std::u16string_view name;
    std::u16string_view reading;
};
constexpr NameAndReading kReadingFields[] = {
    {u"EbookN", u"EbookY"},   {u"EsrN", u"EsrY"},         {u"EwriterN", u"EwriterY"},   {u"EpubN", u"EpubYomi"},
    {u"Ebook2N", u"Ebook2Y"}, {u"EkenmeiN", u"EkenmeiY"}, {u"Ewriter2N", u"Ewriter2Y"}, {u"Ewriter3N", u"Ewriter3Y"},
};

} // namespace

UnicodeString ConvertReadingToFullWidth(UnicodeStringView reading)
{
    UnicodeString input(reading);
    input += u'*';
    UnicodeString output;
    for (std::size_t i = 0; i < input.size() && input[i] != u'*'; ++i) {
        if (output.size() >= kOutputPlaces)
            return {};
        // A mark with no letter before it is not in kHalf either, so it becomes a blank.
        const std::size_t entry = kHalf.find(input[i]);
        if (entry == std::u16string_view::npos) {
            output += u'　';
            continue;
        }
        const char16_t next = input[i + 1]; // the end mark guarantees a next character
        // For "ｶﾞｷ", ｶ is entry 5 and the next character is a mark, so kVoiced[5] gives ガ. The
        // extra step of i passes the mark, and ｷ is read next.
        if (next == kVoicedMark || next == kSemiVoicedMark) {
            const std::u16string_view& table = next == kVoicedMark ? kVoiced : kSemiVoiced;
            // Counted from 0, the small letters and the long vowel mark start at entry 46, just
            // past the end of the marked tables.
            if (entry >= table.size())
                return {};
            output += table[entry];
            ++i;
        } else {
            output += kFull[entry];
        }
    }
    // The last of the 299 places is never part of a reading.
    return output.size() >= kOutputPlaces ? UnicodeString() : output;
}

UnicodeString ReadingFieldOf(UnicodeStringView nameField)
{
    for (const NameAndReading& pair : kReadingFields) {
        if (pair.name == nameField)
            return UnicodeString(pair.reading);
    }
    return {};
}

UnicodeString FillReading(UnicodeStringView readingField, UnicodeStringView collected)
{
    if (collected.empty())
        return UnicodeString(readingField);
    const UnicodeString converted = ConvertReadingToFullWidth(collected);
    if (readingField.empty())
        return converted;
    return UnicodeString(readingField) + u"　" + converted;
}

} // namespace sx::cataloguing
