/*
 * Answers, by control name, where the keyboard moves from a field and how leaving it changes the
 * text. Enter and the arrows are looked up in two constant tables, and a name without a row gives
 * an empty target. The split and replace rules work on plain strings that the caller passes in and
 * puts back on the screen; no control is touched and nothing is remembered between calls.
 */
#include "cataloguing/FieldEntry.h"

#include <array>
#include <initializer_list>

namespace sx::cataloguing {
namespace {

// One row serves both EnterTarget and KeySetsEditedFlag, so adding a field for its Enter move also
// decides whether its keys mark the screen as edited. A field without a row does not mark it.
struct EnterRow {
    const char16_t* field;
    const char16_t* target;
    bool marks;
};

// Enter in Eisbn and Ewriter2N names hidden fields, Ehanb and Etokki fields
// of another page: the window moves on to the next field it can reach.
constexpr std::array<EnterRow, 24> kEnter{{
    {u"EbookN", u"EbookY", true},       {u"EbookY", u"EsrN", true},       {u"EsrN", u"EsrY", true},
    {u"EsrY", u"EwriterN", true},       {u"EwriterN", u"EwriterY", true}, {u"EwriterY", u"EpubN", true},
    {u"EpubN", u"EpubY", true},         {u"EpubY", u"Ebunrui", true},     {u"Ebunrui", u"Epage", true},
    {u"Epage", u"Esize", true},         {u"Esize", u"Eteika", true},      {u"Eteika", u"Eisbn", true},
    {u"Eisbn", u"Ezenkoku", true},      {u"Ebook2N", u"Ebook2Y", true},   {u"Ebook2Y", u"Ewriter2N", true},
    {u"Ewriter2N", u"Ewriter2Y", true}, {u"Egensyo", u"EkenmeiN", true},  {u"EkenmeiN", u"EkenmeiY", true},
    {u"EkenmeiY", u"Ehanb", true},      {u"Ehanb", u"Ekanzi", true},      {u"Ekanren", u"Etokki", true},
    {u"Etokki", u"Epage", true},        {u"Eukey", u"Ebunrui2", false},   {u"Ebunrui2", u"CBhimoku", false},
}};

// Up and Down are set separately and need not mirror each other: Down in Ekanzi leads to EbookN,
// but Up in EbookN leads to Eteika.
struct ArrowRow {
    const char16_t* field;
    const char16_t* up;
    const char16_t* down;
};

// The array size must equal the number of rows; a surplus element would hold null names, which the
// search would then compare.
constexpr std::array<ArrowRow, 20> kArrows{{
    {u"EbookN", u"Eteika", u"EbookY"},    {u"EbookY", u"EbookN", u"EsrN"},      {u"EsrN", u"EbookY", u"EsrY"},
    {u"EsrY", u"EsrN", u"EwriterN"},      {u"EwriterN", u"EsrY", u"EpubN"},     {u"EwriterY", u"Esize", u"EpubY"},
    {u"EpubN", u"EwriterN", u"Eteika"},   {u"EpubYomi", u"EwriterN", u"Eisbn"}, {u"EpubY", u"EwriterY", u"Eisbn"},
    {u"Ebunrui", u"EwriterY", u"Ekanzi"}, {u"Eteika", u"EpubN", u"EbookN"},     {u"Eisbn", u"EpubYomi", u"EbookN"},
    {u"Ekanzi", u"Ebunrui", u"EbookN"},   {u"Epage", u"EbookY", u"Esize"},      {u"Esize", u"Epage", u"EwriterY"},
    {u"Ekprice", u"Ezprice", u"Ezprice"}, {u"Ezprice", u"Ekprice", u"Ekprice"}, {u"Eukey", u"Etosyo", u"Etosyo"},
    {u"Etosyo", u"Eukey", u"Eukey"},      {u"Ebunrui2", u"Ekprice", u"Etosyo"},
}};

const EnterRow* FindEnter(UnicodeStringView field)
{
    for (const EnterRow& row : kEnter)
        if (field == row.field)
            return &row;
    return nullptr;
}

UnicodeString ReplaceFirstOf(UnicodeStringView text, std::initializer_list<char16_t> order, char16_t with)
{
    UnicodeString out(text);
    // The order of the separators decides, not their place in the text: NormalizeSize turns "19
    // 26/3" into "19 26X3", because "/" is tried before the blank.
    for (char16_t c : order) {
        const auto pos = out.find(c);
        if (pos != UnicodeString::npos) {
            out[pos] = with;
            return out;
        }
    }
    return out;
}

} // namespace

UnicodeString EnterTarget(UnicodeStringView field)
{
    const EnterRow* row = FindEnter(field);
    return row ? UnicodeString(row->target) : UnicodeString();
}

bool KeySetsEditedFlag(UnicodeStringView field)
{
    const EnterRow* row = FindEnter(field);
    return row && row->marks;
}

UnicodeString ArrowTarget(UnicodeStringView field, bool up)
{
    for (const ArrowRow& row : kArrows)
        if (field == row.field)
            return up ? row.up : row.down;
    return {};
}

bool SplitAtSeparator(UnicodeString& field, UnicodeString& target, char16_t separator, std::size_t maxUnits)
{
    // Both parts are cut from this shortened copy, so after a split whatever lay beyond maxUnits
    // is gone. Without a separator the field keeps its full length. A separator at the very end
    // empties the target.
    const UnicodeString copy = field.substr(0, maxUnits);
    const auto pos = copy.find(separator);
    if (pos == UnicodeString::npos)
        return false;
    target = copy.substr(pos + 1);
    field = copy.substr(0, pos);
    return true;
}

UnicodeString NormalizeSize(UnicodeStringView text)
{
    return ReplaceFirstOf(text, {u'*', u'/', u',', u' '}, u'X');
}

UnicodeString NormalizePages(UnicodeStringView text)
{
    return ReplaceFirstOf(text, {u'/', u'*', u',', u' '}, u'+');
}

UnicodeString NormalizePublicationYear(UnicodeStringView text)
{
    return ReplaceFirstOf(text, {u'/', u',', u' ', u'*'}, u'.');
}

// True tells that the field has a rule, even when its text held no separator and nothing changed.
bool ApplyNameExitRule(UnicodeStringView field, NameFields& f)
{
    constexpr std::size_t kLong = 999;
    if (field == u"EbookN")
        SplitAtSeparator(f.EbookN, f.Ebook2N, kSplitBar, kLong);
    else if (field == u"EbookY")
        SplitAtSeparator(f.EbookY, f.Ebook2Y, kSplitBar, kLong);
    else if (field == u"EwriterN") {
        // The bar is split before the slash: "A／a｜B" first gives "A／a" and "B", then "A" with the
        // reading "a". The other way round, "a｜B" would end up in the reading.
        SplitAtSeparator(f.EwriterN, f.Ewriter2N, kSplitBar);
        // A reading that is already filled is not overwritten; the slash then stays in the name.
        // The second and third author follow the same rule.
        if (f.EwriterY.empty())
            SplitAtSeparator(f.EwriterN, f.EwriterY, kSplitSlash);
    } else if (field == u"EwriterY")
        SplitAtSeparator(f.EwriterY, f.Ewriter2Y, kSplitBar);
    else if (field == u"EpubN")
        SplitAtSeparator(f.EpubN, f.EpubYomi, kSplitSlash);
    else if (field == u"Ewriter2N") {
        if (f.Ewriter2Y.empty())
            SplitAtSeparator(f.Ewriter2N, f.Ewriter2Y, kSplitSlash);
    } else if (field == u"Ewriter3N") {
        if (f.Ewriter3Y.empty())
            SplitAtSeparator(f.Ewriter3N, f.Ewriter3Y, kSplitSlash);
    } else
        return false;
    return true;
}

} // namespace sx::cataloguing
