/*
 * Plain text rules over UTF-16 strings: clean-up of names and numbers, small code tables chosen by
 * a first character or a leading number, and two readers that take a tagged record or a date
 * apart. The replacements that run until nothing is left share one scanner, ReplaceInOnePass, and
 * the functions in front of it turn away the empty parts it cannot handle. No state is kept
 * between calls, so the functions may be used in any order.
 */
#include "catalogue/RecordTextHelpers.h"

#include <algorithm>

#include "platform/StringList.h"

namespace sx {
namespace {

constexpr char16_t kFullWidthBlank = u'\u3000';

// Replaces until no part is left, in one pass (a hostile page may hold
// hundreds of thousands of tags): the output never holds a part, so the first
// occurrence in what is left of the text is always the one that ends first,
// and it is found the moment its last unit is added. A replacement is read
// again as input, so an occurrence it forms with the text before it is found
// in turn. For one part this is exactly "replace the first occurrence and
// search again from the start".
UnicodeString ReplaceInOnePass(UnicodeStringView text, std::initializer_list<TextReplacement> replacements)
{
    UnicodeString out;
    out.reserve(text.size());
    // Held in reverse so that the next unit can be taken cheaply with pop_back.
    UnicodeString pending; // replacement units still to read, last first
    std::size_t next = 0;
    while (next < text.size() || !pending.empty()) {
        char16_t unit;
        // Replacement units are read before the rest of the text because they stand where the
        // removed part stood.
        if (!pending.empty()) {
            unit = pending.back();
            pending.pop_back();
        } else {
            unit = text[next++];
        }
        out.push_back(unit);
        // The list order decides when two parts end at the same unit: the first match wins. back()
        // needs a non-empty part, which both callers ensure.
        for (const TextReplacement& r : replacements) {
            const std::size_t length = r.part.size();
            if (r.part.back() != unit || out.size() < length ||
                UnicodeStringView(out).substr(out.size() - length) != r.part)
                continue;
            // Cutting the tail lets the text before and after the part meet. Removing "ab" from
            // "aabb": out grows to "aab", is cut to "a", the last "b" makes "ab" again, and out
            // ends empty.
            out.resize(out.size() - length);
            pending.append(r.replacement.rbegin(), r.replacement.rend());
            break;
        }
    }
    return out;
}

UnicodeString ReplaceRepeatedly(UnicodeStringView text, UnicodeStringView oldPart, UnicodeStringView newPart)
{
    if (oldPart.empty())
        return UnicodeString(text);
    return ReplaceInOnePass(text, {{oldPart, newPart}});
}

} // namespace

// Counts UTF-16 units, so a character stored as a surrogate pair counts as two.
std::int32_t BlankOutSeparators(UnicodeStringView text)
{
    return static_cast<std::int32_t>(text.size());
}

void BlankOutMarks(UnicodeString& text)
{
    for (char16_t& ch : text) {
        if (ch == u'_' || ch == u';' || ch == kFullWidthBlank)
            ch = u' ';
    }
}

UnicodeString NormalizeNameSeparators(UnicodeStringView text, std::int32_t mode)
{
    // Only the half-width comma and blank go here; a full-width blank stays in the name.
    if (mode == 0) {
        UnicodeString result;
        result.reserve(text.size());
        for (char16_t ch : text) {
            if (ch != u',' && ch != u' ')
                result.push_back(ch);
        }
        return result;
    }
    UnicodeString result = ReplaceRepeatedly(text, u" ; ", u"\uFF1B");
    result = ReplaceRepeatedly(result, u", ", u"\uFF1B");
    result = ReplaceRepeatedly(result, u",", u"\uFF0C");
    // Comes last because the patterns above look for half-width blanks.
    std::replace(result.begin(), result.end(), u' ', kFullWidthBlank);
    return result;
}

UnicodeString NormalizeIsbn(UnicodeStringView text)
{
    UnicodeString result(text);
    // One replacement is enough for an ISBN-10, where X can stand only as the check digit.
    // "4-00-000000-x" ends as "400000000X".
    const std::size_t x = result.find(u'x');
    if (x != UnicodeString::npos)
        result[x] = u'X';
    result.erase(std::remove(result.begin(), result.end(), u'-'), result.end());
    return result;
}

std::int32_t CountLatinLetters(UnicodeStringView text)
{
    return static_cast<std::int32_t>(std::count_if(text.begin(), text.end(), [](char16_t ch) {
        return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z');
    }));
}

UnicodeString JoinNameParts(UnicodeStringView text)
{
    UnicodeString result(text);
    // The kind of separator outranks its position: in "a b/c" the slash is tried before the blank,
    // which gives "a b，c".
    for (char16_t separator : {u'\u2016', u'\uFF0F', u'/', u',', u' '}) {
        const std::size_t pos = result.find(separator);
        if (pos != UnicodeString::npos) {
            result[pos] = u'\uFF0C';
            break;
        }
    }
    return result;
}

std::int8_t MapMaterialCode(UnicodeStringView classText)
{
    if (classText.empty())
        return 0;
    switch (classText[0]) {
    case u'E': return 1;
    case u'K': return 2;
    case u'C': return 3;
    default: return 0;
    }
}

std::int8_t MapSizeCode(UnicodeStringView sizeText)
{
    if (sizeText.empty())
        return 0;
    // Tested before the number, because "21*30" would otherwise be classed by its leading 21.
    if (sizeText.find_first_of(u"\u00D7x*") != UnicodeStringView::npos)
        return 4;
    if (sizeText.find(u"なし") != UnicodeStringView::npos)
        return 5;
    // The bands run downwards, so each test needs only its lower bound: 26 and up is 3, 18 to 25
    // is 0, 16 and 17 are 2, 14 and 15 are 1, and less is 5.
    const int n = plat::LeadingInt(sizeText);
    if (n >= 26)
        return 3;
    if (n >= 18)
        return 0;
    if (n >= 16)
        return 2;
    if (n >= 14)
        return 1;
    return 5;
}

UnicodeString RemoveAllOccurrences(UnicodeStringView text, UnicodeStringView part)
{
    return ReplaceRepeatedly(text, part, u"");
}

UnicodeString ReplaceAllOccurrences(UnicodeStringView text, UnicodeStringView oldPart, UnicodeStringView newPart)
{
    if (oldPart.empty() || newPart.find(oldPart) != UnicodeStringView::npos)
        return UnicodeString(text);
    return ReplaceRepeatedly(text, oldPart, newPart);
}

UnicodeString ReplaceAllOccurrences(UnicodeStringView text, std::initializer_list<TextReplacement> replacements)
{
    // The whole list is checked before any replacing starts, so a refusal never returns a
    // half-changed text.
    for (const TextReplacement& r : replacements) {
        if (r.part.empty() || r.replacement.find(r.part) != UnicodeStringView::npos)
            return UnicodeString(text);
    }
    return ReplaceInOnePass(text, replacements);
}

void ForEachTaggedField(UnicodeStringView text, const std::function<void(char16_t tag, UnicodeStringView value)>& field)
{
    constexpr UnicodeStringView kMark = u",$";
    std::size_t at = text.find(kMark);
    while (at != UnicodeStringView::npos) {
        const std::size_t tagAt = at + kMark.size();
        if (tagAt >= text.size())
            return;
        // The search starts behind the tag, so the tag character is never taken for the start of a
        // mark. In ",$T1A,$$" the tag is at 2 and the next mark at 5, which gives "T" and "1A";
        // the final "$" has no mark after it and ends the walk.
        const std::size_t next = text.find(kMark, tagAt + 1);
        if (next == UnicodeStringView::npos)
            return;
        // The value is a view into `text`; a callback that keeps it longer than the text lives
        // must copy it.
        field(text[tagAt], text.substr(tagAt + 1, next - tagAt - 1));
        at = next;
    }
}

AcceptanceDate ParseAcceptanceDate(UnicodeStringView text)
{
    UnicodeString work(text);
    bool separatorFound = false;
    // Both separators become a comma so that one splitter serves "2019/3/31" and "2019.3.31".
    for (char16_t& ch : work) {
        if (ch == u'.' || ch == u'/') {
            ch = u',';
            separatorFound = true;
        }
    }

    int year = 0, month = 0, day = 0;
    int lowestYear = 0;
    // The length alone does not tell the forms apart: "2019.3.3" also has 8 units, hence the
    // separator flag.
    if (!separatorFound && work.size() == 8) {
        year = plat::LeadingInt(UnicodeStringView(work).substr(0, 4));
        month = plat::LeadingInt(UnicodeStringView(work).substr(4, 2));
        day = plat::LeadingInt(UnicodeStringView(work).substr(6, 2));
        lowestYear = 1900;
    } else {
        const std::vector<UnicodeString> parts = plat::SplitCommaText(work);
        if (parts.size() != 3)
            return {};
        year = plat::LeadingInt(parts[0]);
        month = plat::LeadingInt(parts[1]);
        day = plat::LeadingInt(parts[2]);
        lowestYear = 1950;
    }
    // The lower limit also rejects short years: "19.3.31" gives year 19, below 1950. The default
    // members returned have year 0, so Valid() is false.
    if (year < lowestYear || year > 2100 || month < 1 || month > 12 || day < 1 || day > 31)
        return {};

    AcceptanceDate date;
    date.year = year;
    date.month = month;
    date.day = day;
    // "20190331" gives 2018 and "20190401" gives 2019. The range check above keeps the cast within
    // 16 bits.
    date.schoolYear = static_cast<std::int16_t>(month <= 3 ? year - 1 : year);
    return date;
}

} // namespace sx
