#pragma once
// TStringList with the suite's comma-text rule.
#include <functional>
#include <vector>
#include "platform/Encoding.h"
#include "platform/UnicodeString.h"

namespace plat {

// Splits one line into fields by the comma-text rule: commas separate fields,
// and so do blanks and control characters (codes up to 32) outside double
// quotes; leading blanks are skipped; a field in double quotes may hold commas
// and blanks ("" inside quotes is one quote); two commas in a row give an empty
// field, a comma at the end gives one more empty field; U+3000 is ordinary.
std::vector<UnicodeString> SplitCommaText(UnicodeStringView line);
// The same rule with another delimiter and quote character (DelimitedText);
// with strictDelimiter only the delimiter separates (blanks are kept).
std::vector<UnicodeString> SplitDelimitedText(UnicodeStringView line, char16_t delimiter, char16_t quote,
                                              bool strictDelimiter);
// One field of a split, as a view into the split line: the field as written
// less its quotes. `doubled` tells a quoted field that still holds "" pairs,
// each one quote in the field's value (UnquotedField).
struct DelimitedField {
    UnicodeStringView text;
    bool doubled = false;
};
// The split of SplitDelimitedText without copying a field: `fields` is
// cleared and filled, and stays valid as long as the line's text does.
void SplitDelimitedViews(UnicodeStringView line, char16_t delimiter, char16_t quote, bool strictDelimiter,
                         std::vector<DelimitedField>& fields);
UnicodeString UnquotedField(const DelimitedField& field, char16_t quote);

class TStringList {
public:
    TStringList() = default;
    TStringList(const TStringList&) = default;
    TStringList& operator=(const TStringList&);
    virtual ~TStringList() = default;

    int Count() const { return static_cast<int>(m_lines.size()); }
    const UnicodeString& Strings(int index) const; // out of range: throws std::out_of_range
    const UnicodeString& operator[](int index) const { return Strings(index); }
    void SetStrings(int index, UnicodeStringView value);
    int Add(UnicodeStringView value); // returns its index (sorted lists insert in order)
    void Insert(int index, UnicodeStringView value);
    void Delete(int index);
    void Clear();
    int IndexOf(UnicodeStringView value) const; // ASCII case-insensitive as VCL; -1 when absent
    void Exchange(int a, int b);
    void Assign(const TStringList& other);
    void AddStrings(const TStringList& other);

    // Sorted as VCL's TStringList: CompareText order; Sort() sorts once.
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    void Sort();
    void CustomSort(const std::function<bool(const UnicodeString&, const UnicodeString&)>& less);

    // Text: lines joined by CR LF with a final CR LF; setting splits at CR LF, LF or CR.
    // A U+0000 ends the text, as in a VCL string; CutAtNul() then tells that
    // something stood after it (what a torn write on a share leaves), so a caller
    // that imports or rewrites from the lines can refuse a damaged file.
    UnicodeString Text() const;
    void SetText(UnicodeStringView text);
    bool CutAtNul() const { return m_cutAtNul; }
    // CommaText: setting splits by the comma-text rule; reading quotes a field
    // that holds a blank, comma, quote or control character, as VCL does.
    UnicodeString CommaText() const;
    void SetCommaText(UnicodeStringView text);
    char16_t Delimiter() const { return m_delimiter; }
    void SetDelimiter(char16_t d) { m_delimiter = d; }
    char16_t QuoteChar() const { return m_quote; }
    void SetQuoteChar(char16_t q) { m_quote = q; }
    bool StrictDelimiter() const { return m_strict; }
    void SetStrictDelimiter(bool s) { m_strict = s; }
    UnicodeString DelimitedText() const;
    void SetDelimitedText(UnicodeStringView text);

    // Name=Value pairs.
    UnicodeString Names(int index) const;
    UnicodeString Values(UnicodeStringView name) const;

    // Whole-file load and save through the file layer. Load ends a line at CR LF,
    // LF or CR; save writes CR LF after every line (safe whole-file rewrite).
    // All return 0 on success, else the errno of the failure (ENOENT for a missing
    // file); a failed load leaves the list and its encoding as they were.
    //
    // Without an encoding, load goes by the file's byte-order mark (UTF-8,
    // UTF-16LE, UTF-16BE), else CP932, as the suite reads every text file. With
    // one, it decodes in that encoding and skips a leading mark of it. Either way
    // Encoding() and WriteBom() then tell how the file was held.
    int LoadFromFile(UnicodeStringView path);
    int LoadFromFile(UnicodeStringView path, TextEncoding enc);
    // CP932 unless told otherwise, with no mark: settings and record files.
    int SaveToFile(UnicodeStringView path, TextEncoding enc = TextEncoding::Cp932) const;
    int SaveToFile(UnicodeStringView path, TextEncoding enc, bool writeBom) const;
    // A user file written back in the encoding it was read in, with its mark if it had one.
    int SaveToFileAsRead(UnicodeStringView path) const { return SaveToFile(path, m_encoding, m_writeBom); }

    // The encoding of the last load (CP932 and no mark for a list never loaded);
    // copied by Assign, untouched by edits.
    TextEncoding Encoding() const { return m_encoding; }
    bool WriteBom() const { return m_writeBom; }
    void SetEncoding(TextEncoding enc, bool writeBom)
    {
        m_encoding = enc;
        m_writeBom = writeBom && enc != TextEncoding::Cp932;
    }

    const std::vector<UnicodeString>& Lines() const { return m_lines; }
    // The lines moved out, for a caller that keeps them; the list is left empty.
    std::vector<UnicodeString> TakeLines();
    std::function<void()> OnChange; // after every change

protected:
    void Changed();

private:
    std::vector<UnicodeString> m_lines;
    bool m_sorted = false;
    char16_t m_delimiter = u',';
    char16_t m_quote = u'"';
    bool m_strict = false;
    TextEncoding m_encoding = TextEncoding::Cp932;
    bool m_writeBom = false;
    bool m_cutAtNul = false;
    int m_updateCount = 0;

public:
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate()
    {
        if (--m_updateCount == 0)
            Changed();
    }
};

using TStrings = TStringList;

} // namespace plat
