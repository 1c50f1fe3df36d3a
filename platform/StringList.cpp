/*
 * Holds an editable list of UTF-16 lines and converts it to and from delimited fields, CR LF text
 * and whole files. Splitting happens in SplitDelimitedViews, which yields views into its input;
 * SplitDelimitedText copies them into strings, and JoinDelimited is the way back. The bulk setters
 * build the complete new lines first, sort them when the list is sorted, then move them in and
 * report once through Changed. m_sorted promises that the lines stand in CompareText order,
 * because Add and IndexOf then search by halves.
 */
#include "platform/StringList.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/FileIO.h"

namespace plat {
namespace {

// Lines and fields are scanned as zero-terminated texts: a record text padded
// with U+0000 ends at its first U+0000.
UnicodeStringView UpToNul(UnicodeStringView text)
{
    std::size_t nul = text.find(u'\0');
    return nul == UnicodeStringView::npos ? text : text.substr(0, nul);
}

// Code 0 is left out, but the split has already cut its text at the first U+0000, so this agrees
// with the `> u' '` test that ends an unquoted field.
bool IsBlank(char16_t c)
{
    return c >= 1 && c <= 32;
}

// Texts that differ only in ASCII case are equivalent here, so a stable sort keeps "abc" and "ABC"
// in the order they had.
bool LessText(const UnicodeString& a, const UnicodeString& b)
{
    return CompareText(a, b) < 0;
}

// Valid indexes run from 0 to count - 1. Insert passes the size plus one, so there an index equal
// to Count() is valid and appends.
void CheckIndex(int index, std::size_t count, const char* what)
{
    if (index < 0 || static_cast<std::size_t>(index) >= count)
        throw std::out_of_range(std::string("TStringList::") + what + ": index " + std::to_string(index) +
                                " out of range (count " + std::to_string(count) + ")");
}

// Quotes a line only where the split would otherwise break it up or meet a quote in it. With comma
// and double quote, the lines `a b`, `c` and `d"e` give `"a b",c,"d""e"`; under strictDelimiter
// the first stays unquoted. An empty list gives an empty text.
UnicodeString JoinDelimited(const std::vector<UnicodeString>& lines, char16_t delimiter, char16_t quote,
                            bool strictDelimiter)
{
    if (lines.size() == 1 && lines[0].empty())
        return UnicodeString(2, quote); // one empty field must not read back as none
    UnicodeString out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out.push_back(delimiter);
        const UnicodeString& line = lines[i];
        const UnicodeStringView scanned = UpToNul(line);
        // Blanks and control characters separate fields only without strictDelimiter, so only then
        // do they call for quotes.
        bool needsQuotes = std::any_of(scanned.begin(), scanned.end(), [=](char16_t c) {
            return c == quote || c == delimiter || (!strictDelimiter && c <= u' ');
        });
        if (!needsQuotes) {
            out.append(line);
            continue;
        }
        out.push_back(quote);
        for (char16_t c : line) {
            if (c == quote)
                out.push_back(quote);
            out.push_back(c);
        }
        out.push_back(quote);
    }
    return out;
}

} // namespace

// Each turn of the loop takes one field, then the blanks and at most one delimiter behind it. With
// comma, double quote and no strictDelimiter, `a "b,c",,d` gives four fields: `a`, `b,c`, an empty
// one and `d`. A quote opens a quoted field only as its first character; `a"b` is one field that
// keeps its quote.
void SplitDelimitedViews(UnicodeStringView line, char16_t delimiter, char16_t quote, bool strictDelimiter,
                         std::vector<DelimitedField>& fields)
{
    fields.clear();
    const UnicodeStringView text = UpToNul(line);
    const std::size_t n = text.size();
    std::size_t p = 0;
    auto skipBlanks = [&] {
        if (!strictDelimiter) {
            while (p < n && IsBlank(text[p]))
                ++p;
        }
    };

    skipBlanks();
    while (p < n) {
        DelimitedField field;
        if (text[p] == quote) {
            // Quoted: up to the closing quote, a doubled quote is one; unclosed runs to the end.
            const std::size_t start = ++p;
            std::size_t end = n;
            while (p < n) {
                if (text[p] == quote) {
                    // Both quotes of a pair are stepped over at once and stay in the view; after a
                    // single step the second would pass for the closing quote.
                    if (p + 1 < n && text[p + 1] == quote) {
                        field.doubled = true;
                        p += 2;
                        continue;
                    }
                    // `end` leaves the closing quote out while p moves past it. Text right behind
                    // that quote starts a field of its own: `"a"b` gives `a` and `b`.
                    end = p++;
                    break;
                }
                ++p;
            }
            field.text = text.substr(start, end - start);
        } else {
            const std::size_t start = p;
            // Does not move when p already stands on a delimiter. That makes the empty field
            // between two delimiters, and the step over the delimiter below keeps the loop going.
            while (p < n && text[p] != delimiter && (strictDelimiter || text[p] > u' '))
                ++p;
            field.text = text.substr(start, p - start);
        }
        fields.push_back(field);

        // Blanks around a delimiter belong to it: "1 , 5" is two fields, not three.
        skipBlanks();
        if (p < n && text[p] == delimiter) {
            ++p;
            // Tested before the blanks are skipped, so without strictDelimiter `a,` gives two
            // fields but `a, ` with a blank at the end gives one.
            if (p == n)
                fields.emplace_back(); // a delimiter at the very end opens one more, empty field
            skipBlanks();
        }
    }
}

// Turns `a""b` into `a"b`. A quote inside a doubled field is the first of a pair, since a single
// one would have ended the field in the split.
UnicodeString UnquotedField(const DelimitedField& field, char16_t quote)
{
    if (!field.doubled)
        return UnicodeString(field.text);
    UnicodeString value;
    value.reserve(field.text.size());
    for (std::size_t i = 0; i < field.text.size(); ++i) {
        value.push_back(field.text[i]);
        if (field.text[i] == quote)
            ++i; // the second of a pair
    }
    return value;
}

std::vector<UnicodeString> SplitDelimitedText(UnicodeStringView line, char16_t delimiter, char16_t quote,
                                              bool strictDelimiter)
{
    // Kept per thread so that its storage is reused from call to call. The views in it go stale
    // once the line is gone; they are copied out below, and the next split clears them.
    thread_local std::vector<DelimitedField> views;
    SplitDelimitedViews(line, delimiter, quote, strictDelimiter, views);
    std::vector<UnicodeString> fields;
    fields.reserve(views.size());
    for (const DelimitedField& view : views)
        fields.push_back(UnquotedField(view, quote));
    return fields;
}

std::vector<UnicodeString> SplitCommaText(UnicodeStringView line)
{
    return SplitDelimitedText(line, u',', u'"', false);
}

// Goes through Assign, so assignment keeps this list's own OnChange and update nesting, whereas
// the defaulted copy constructor takes over both.
TStringList& TStringList::operator=(const TStringList& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

const UnicodeString& TStringList::Strings(int index) const
{
    CheckIndex(index, m_lines.size(), "Strings");
    return m_lines[static_cast<std::size_t>(index)];
}

// A replaced line could land out of order and break the binary searches, hence the refusal. It
// comes before the index check, so a sorted list throws logic_error even for a bad index.
void TStringList::SetStrings(int index, UnicodeStringView value)
{
    if (m_sorted)
        throw std::logic_error("TStringList::SetStrings: not allowed on a sorted list");
    CheckIndex(index, m_lines.size(), "SetStrings");
    m_lines[static_cast<std::size_t>(index)] = UnicodeString(value);
    Changed();
}

// An unsorted list appends. In a sorted list of `a`, `B`, `c`, adding `b` returns 2, the place
// behind its equal `B`.
int TStringList::Add(UnicodeStringView value)
{
    std::size_t at = m_lines.size();
    if (m_sorted) {
        // After any equal entries, so adding one by one equals a stable sort.
        UnicodeString key(value);
        at =
            static_cast<std::size_t>(std::upper_bound(m_lines.begin(), m_lines.end(), key, LessText) - m_lines.begin());
    }
    // The new string is built before insert shifts the elements, so `value` may view a line of
    // this same list.
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), UnicodeString(value));
    Changed();
    return static_cast<int>(at);
}

void TStringList::Insert(int index, UnicodeStringView value)
{
    if (m_sorted)
        throw std::logic_error("TStringList::Insert: not allowed on a sorted list");
    CheckIndex(index, m_lines.size() + 1, "Insert");
    m_lines.insert(m_lines.begin() + index, UnicodeString(value));
    Changed();
}

void TStringList::Delete(int index)
{
    CheckIndex(index, m_lines.size(), "Delete");
    m_lines.erase(m_lines.begin() + index);
    Changed();
}

void TStringList::Clear()
{
    if (m_lines.empty())
        return;
    m_lines.clear();
    Changed();
}

// Both branches find the first equal line. The binary search yields the first line not less than
// the key, which may be the end or another text, so both cases are tested.
int TStringList::IndexOf(UnicodeStringView value) const
{
    if (m_sorted) {
        UnicodeString key(value);
        auto it = std::lower_bound(m_lines.begin(), m_lines.end(), key, LessText);
        if (it != m_lines.end() && CompareText(*it, value) == 0)
            return static_cast<int>(it - m_lines.begin());
        return -1;
    }
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (CompareText(m_lines[i], value) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

void TStringList::Exchange(int a, int b)
{
    CheckIndex(a, m_lines.size(), "Exchange");
    CheckIndex(b, m_lines.size(), "Exchange");
    std::swap(m_lines[static_cast<std::size_t>(a)], m_lines[static_cast<std::size_t>(b)]);
    Changed();
}

void TStringList::Assign(const TStringList& other)
{
    if (this == &other)
        return;
    // The handler and the update nesting belong to this list, not to the source.
    m_lines = other.m_lines;
    // The flag travels with the lines, so no sort is needed: lines of a sorted source are in order
    // already.
    m_sorted = other.m_sorted;
    m_delimiter = other.m_delimiter;
    m_quote = other.m_quote;
    m_strict = other.m_strict;
    m_encoding = other.m_encoding;
    m_writeBom = other.m_writeBom;
    m_cutAtNul = other.m_cutAtNul;
    Changed();
}

void TStringList::AddStrings(const TStringList& other)
{
    if (other.m_lines.empty())
        return;
    const std::vector<UnicodeString> source = other.m_lines; // other may be this list
    // Holds back the OnChange of each Add, so the handler runs once, when the outermost update
    // ends. A sorted list still puts each line in its place.
    BeginUpdate();
    for (const auto& line : source)
        Add(line);
    EndUpdate();
}

void TStringList::SetSorted(bool sorted)
{
    if (sorted == m_sorted)
        return;
    // Must run before the flag is set, because Sort returns at once on a sorted list. Switching
    // sorting off leaves the order as it stands.
    if (sorted)
        Sort();
    m_sorted = sorted;
}

void TStringList::Sort()
{
    // A sorted list is kept in order already.
    if (m_sorted || m_lines.size() < 2)
        return;
    std::stable_sort(m_lines.begin(), m_lines.end(), LessText);
    Changed();
}

void TStringList::CustomSort(const std::function<bool(const UnicodeString&, const UnicodeString&)>& less)
{
    // Another order would break the invariant of a sorted list, so it is left as it is.
    if (m_sorted || m_lines.size() < 2 || !less)
        return;
    std::stable_sort(m_lines.begin(), m_lines.end(), less);
    Changed();
}

UnicodeString TStringList::Text() const
{
    // Two more units per line for CR LF make the reserved size exact. An empty list gives an empty
    // text, one empty line gives a lone CR LF.
    std::size_t total = 0;
    for (const auto& line : m_lines)
        total += line.size() + 2;
    UnicodeString out;
    out.reserve(total);
    for (const auto& line : m_lines) {
        out.append(line);
        out.append(u"\r\n");
    }
    return out;
}

void TStringList::SetText(UnicodeStringView text)
{
    const UnicodeStringView body = UpToNul(text);
    m_cutAtNul = body.size() < text.size();
    std::vector<UnicodeString> lines;
    std::size_t p = 0;
    const std::size_t n = body.size();
    // A line end closes a line but opens none: `a` and `a` with CR LF both give one line, while
    // two line ends in a row give an empty line between them.
    while (p < n) {
        std::size_t start = p;
        while (p < n && body[p] != u'\r' && body[p] != u'\n')
            ++p;
        lines.emplace_back(body.substr(start, p - start));
        // CR is tested before LF so that the pair counts as one line end; LF followed by CR counts
        // as two.
        if (p < n && body[p] == u'\r')
            ++p;
        if (p < n && body[p] == u'\n')
            ++p;
    }
    // Sort() would do nothing here, as m_sorted is already true, so the new lines are put in order
    // before they replace the old ones.
    if (m_sorted)
        std::stable_sort(lines.begin(), lines.end(), LessText);
    m_lines = std::move(lines);
    Changed();
}

UnicodeString TStringList::CommaText() const
{
    return JoinDelimited(m_lines, u',', u'"', false);
}

// Uses comma and double quote with blanks as separators, whatever Delimiter, QuoteChar and
// StrictDelimiter are set to.
void TStringList::SetCommaText(UnicodeStringView text)
{
    std::vector<UnicodeString> fields = SplitCommaText(text);
    if (m_sorted)
        std::stable_sort(fields.begin(), fields.end(), LessText);
    m_lines = std::move(fields);
    Changed();
}

UnicodeString TStringList::DelimitedText() const
{
    return JoinDelimited(m_lines, m_delimiter, m_quote, m_strict);
}

// Splits by the settings of this moment, so Delimiter, QuoteChar and StrictDelimiter must be set
// first; changing them later does not split again.
void TStringList::SetDelimitedText(UnicodeStringView text)
{
    std::vector<UnicodeString> fields = SplitDelimitedText(text, m_delimiter, m_quote, m_strict);
    if (m_sorted)
        std::stable_sort(fields.begin(), fields.end(), LessText);
    m_lines = std::move(fields);
    Changed();
}

// Only the first `=` counts. A line without one gives an empty name, as does `=x`; a bad index
// throws from Strings.
UnicodeString TStringList::Names(int index) const
{
    const UnicodeString& line = Strings(index);
    std::size_t eq = line.find(u'=');
    return eq == UnicodeString::npos ? UnicodeString() : line.substr(0, eq);
}

// Scans from the top even in a sorted list, and the first matching name wins. The line `A=1=2`
// gives `1=2` for the name `a`. An empty result can mean an absent name or an empty value.
UnicodeString TStringList::Values(UnicodeStringView name) const
{
    for (const auto& line : m_lines) {
        std::size_t eq = line.find(u'=');
        if (eq != UnicodeString::npos && CompareText(UnicodeStringView(line).substr(0, eq), name) == 0)
            return line.substr(eq + 1);
    }
    return UnicodeString();
}

int TStringList::LoadFromFile(UnicodeStringView path)
{
    std::string bytes;
    if (int err = ReadWholeFile(path, bytes); err != 0)
        return err;
    const ByteOrderMark mark = DetectByteOrderMark(bytes);
    // Set before SetText, which runs OnChange, so that the handler already sees the encoding of
    // the new lines.
    SetEncoding(mark.encoding, mark.length > 0);
    // The decoded text is a temporary that lives to the end of this statement; SetText copies its
    // lines out of the view before then.
    SetText(DecodeTextBuffer(bytes, mark.encoding).View());
    return 0;
}

int TStringList::LoadFromFile(UnicodeStringView path, TextEncoding enc)
{
    std::string bytes;
    if (int err = ReadWholeFile(path, bytes); err != 0)
        return err;
    const std::string_view mark = ByteOrderMarkOf(enc);
    // Without the empty test, an encoding that has no mark would count as marked, since two empty
    // texts are equal. substr clamps, so a file shorter than the mark compares unequal.
    const bool hadMark = !mark.empty() && std::string_view(bytes).substr(0, mark.size()) == mark;
    SetEncoding(enc, hadMark);
    SetText(DecodeTextBuffer(bytes, enc).View());
    return 0;
}

int TStringList::SaveToFile(UnicodeStringView path, TextEncoding enc) const
{
    return SaveToFile(path, enc, false);
}

int TStringList::SaveToFile(UnicodeStringView path, TextEncoding enc, bool writeBom) const
{
    return WriteWholeFile(path, EncodeText(Text(), enc, writeBom));
}

std::vector<UnicodeString> TStringList::TakeLines()
{
    std::vector<UnicodeString> lines = std::move(m_lines);
    // A moved-from vector has no specified content, so it is emptied explicitly. The sorted flag
    // and the other settings stay.
    m_lines.clear();
    Changed();
    return lines;
}

// Callers invoke this last, so the handler sees the finished list. Inside an update the call is
// dropped, not recorded: EndUpdate reports at nesting zero whether or not anything changed.
void TStringList::Changed()
{
    if (m_updateCount == 0 && OnChange)
        OnChange();
}

} // namespace plat
