/*
 * Collects the index keywords of one imported record and files them. BuildKeywordIndex empties
 * m_keywords, splits the record text at commas, turns each item's tag letter into a kind and lets
 * AddFieldKeywords choose how the value is cut up; a finishing pass with dictionaries and filters
 * follows. WriteRecordKeywords files whatever m_keywords then holds, so it must come after the
 * build of the same row. The dictionaries are held by reference and must outlive the object.
 */
#include "import/ImportKeywords.h"

#include "catalogue/KeywordIndex.h"
#include "platform/StringList.h"

namespace sx::inport {
namespace {

constexpr UnicodeStringView kChainSeparator = u" -- ";
constexpr int kChainCut = 5;
constexpr std::size_t kNumberUnits = 17;

// Where a kind's value begins in its item ("$T1..." at 3, "$K..." at 2).
std::size_t ValueStart(char16_t tag)
{
    // Starting at 2 for these letters would leave the digit of "$T1..." in front of the keyword.
    switch (tag) {
    case u'T':
    case u't':
    case u'A':
    case u'a':
        return 3;
    default:
        return 2;
    }
}

} // namespace

int KeywordKindOfTag(char16_t tag)
{
    // The numbers are the cases of AddFieldKeywords, and BuildKeywordIndex tests for 7 itself, so
    // all three places must change together.
    switch (tag) {
    case u'L':
        return 0;
    case u'T':
    case u't':
        return 1;
    case u'S':
    case u's':
        return 2;
    case u'A':
    case u'a':
        return 3;
    case u'K':
    case u'k':
        return 4;
    case u'N':
        return 5;
    case u'b':
        return 6;
    case u'i':
    case u'j':
        return 7;
    case u'x':
        return 8;
    default:
        return -1;
    }
}

UnicodeString RemoveHyphens(UnicodeStringView text)
{
    UnicodeString out;
    out.reserve(text.size());
    for (char16_t ch : text) {
        if (ch != u'-')
            out.push_back(ch);
    }
    return out;
}

int SplitSubjectChain(UnicodeStringView subject, std::array<UnicodeString, kSubjectParts>& parts,
                      UnicodeString& remainder)
{
    for (UnicodeString& part : parts)
        part.clear();
    remainder.clear();
    if (subject.empty() || subject.substr(0, kChainSeparator.size()) == kChainSeparator)
        return 0;
    UnicodeStringView rest = subject;
    int count = 0;
    for (;;) {
        // Five parts at most are cut off in front of a separator. With exactly six, the last has
        // no separator behind it and lands in parts[5]; with seven, a to g, the remainder is "f --
        // g" and parts[5] stays empty. The count is 6 both times, so a caller must look at the
        // remainder as well.
        const std::size_t at = rest.find(kChainSeparator);
        if (at == UnicodeStringView::npos) {
            parts[static_cast<std::size_t>(count++)] = UnicodeString(rest);
            return count;
        }
        if (count == kChainCut) {
            remainder = UnicodeString(rest);
            return count + 1;
        }
        parts[static_cast<std::size_t>(count++)] = UnicodeString(rest.substr(0, at));
        rest = rest.substr(at + kChainSeparator.size());
    }
}

UnicodeString SubjectTail(UnicodeStringView part)
{
    // The ASCII slash goes first wherever it stands: "a／b/c" gives "c". A slash in first place
    // gives an empty text.
    std::size_t at = part.find(u'/');
    if (at == UnicodeStringView::npos)
        at = part.find(u'／');
    if (at == UnicodeStringView::npos || at == 0)
        return {};
    return UnicodeString(part.substr(at + 1));
}

void ImportKeywords::AddBracketKeywords(UnicodeStringView text)
{
    m_keywords.AddBracketAndDictionaryKeywords(text, m_dictionaries.kana);
}

void ImportKeywords::AddSlashParts(UnicodeStringView text)
{
    m_keywords.AddSlashSeparatedTexts(text);
}

void ImportKeywords::AddNumberKeyword(UnicodeStringView text)
{
    // The length is cut before the bracket and the hyphens are removed. "4-00-1234(2)" becomes
    // "4-00-1234" and then "4001234"; without a bracket, find returns npos and substr keeps the
    // whole head.
    UnicodeStringView head = text.substr(0, kNumberUnits);
    head = head.substr(0, head.find(u'('));
    m_keywords.AddIndexKeyword(RemoveHyphens(head));
}

void ImportKeywords::AddSubjectKeywords(UnicodeStringView value)
{
    std::array<UnicodeString, kSubjectParts> parts;
    UnicodeString remainder;
    const int count = SplitSubjectChain(value, parts, remainder);
    for (int i = 0; i < count && i < kSubjectParts; ++i) {
        const UnicodeString& part = parts[static_cast<std::size_t>(i)];
        if (part.empty())
            continue;
        // Each slash level is added with and without its front: "a/b/c" gives "a/b/c", "b/c" and
        // "c". Deeper levels get no call of their own.
        m_keywords.AddSplitKeywords(part);
        const UnicodeString tail = SubjectTail(part);
        if (tail.empty())
            continue;
        m_keywords.AddSplitKeywords(tail);
        const UnicodeString tailOfTail = SubjectTail(tail);
        if (!tailOfTail.empty())
            m_keywords.AddSplitKeywords(tailOfTail);
    }
    // The remainder goes in as one text, separators included, and its slashes are not followed.
    if (!remainder.empty())
        m_keywords.AddSplitKeywords(remainder);
}

void ImportKeywords::AddFieldKeywords(UnicodeStringView rawValue, int kind)
{
    UnicodeString value = NormaliseKeywordLetters(rawValue);
    switch (kind) {
    case 0:
        m_keywords.AddIndexKeyword(value);
        break;
    // Kind 2 differs from kind 1 only in losing its hyphen brackets first, hence the fallthrough.
    case 2:
        value = StripHyphenBrackets(value);
        [[fallthrough]];
    case 1: {
        AddBracketKeywords(value);
        AddSlashParts(m_keywords.CleanKeywordText(value, true));
        break;
    }
    case 3: {
        const UnicodeString joined = m_keywords.SplitNameKeywords(value);
        if (!joined.empty())
            m_keywords.AddIndexKeyword(joined);
        break;
    }
    case 4:
        AddSubjectKeywords(value);
        break;
    case 5:
        AddBracketKeywords(value);
        AddSlashParts(m_keywords.CleanKeywordText(value, false));
        break;
    case 6:
        m_keywords.AddClassKeyword(value);
        break;
    case 7:
        AddNumberKeyword(value);
        break;
    case 8:
        m_keywords.AddSplitKeywords(AddClassWordKeywords(value));
        break;
    default:
        break;
    }
}

int ImportKeywords::BuildKeywordIndex(UnicodeStringView recordText, UnicodeString& classSlot2, int& step)
{
    step = 61;
    m_keywords.Clear();
    for (const UnicodeString& item : plat::SplitCommaText(recordText)) {
        // Passes over the leading "00", the record number and the closing "$$", none of which
        // carries a keyword tag.
        if (item.size() < 3 || plat::StartsWith(item, u"$$") || item.find(u'$') == UnicodeString::npos)
            continue;
        const char16_t tag = item[1];
        const int kind = KeywordKindOfTag(tag);
        if (kind < 0)
            continue;
        const std::size_t start = ValueStart(tag);
        if (start == 3 && item.size() < 4)
            continue;
        UnicodeString value = item.substr(start);
        // Hyphens go here already, so that they do not use up the 17 units AddNumberKeyword keeps.
        if (kind == 7)
            value = RemoveHyphens(value);
        AddFieldKeywords(value, kind);
    }
    step = 62;
    // The class joins before ProcessKeywordTexts, so it is there for the finishing pass, but it
    // skips the letter normalisation of AddFieldKeywords. Emptying the caller's text keeps it from
    // being added again with the next row.
    if (!classSlot2.empty()) {
        step = 65;
        m_keywords.AddKeyword(classSlot2);
        classSlot2.clear();
    }
    m_keywords.ProcessKeywordTexts(m_dictionaries.deletion, m_dictionaries.kana);
    step = 66;
    m_keywords.ApplyFinalFilters();
    step = 69;
    return 0;
}

int ImportKeywords::WriteRecordKeywords(int accessionNumber)
{
    // The sx:: is needed: without it the name finds this member, which hides the free function,
    // and the call would not compile.
    return sx::WriteRecordKeywords(m_keywords, accessionNumber);
}

} // namespace sx::inport
