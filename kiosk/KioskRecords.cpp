/*
 * Reads a book's full and short record texts and cuts them into tagged fields for the dialogs, the
 * hit list and the class lookups. SplitRecordFields does the cutting for all the parsers, which
 * then differ in the tags they take, in how they treat title and author marks, and in what they
 * put in place of commas. The parsers work on the text they are handed and do no file access, so a
 * caller reads the record first and passes its text on.
 */
#include "kiosk/KioskRecords.h"

#include "catalogue/RecordFiles.h"

namespace sx::kiosk {

namespace {

int ReadRecord(const TextRecordFormat& format, int n, UnicodeString& current)
{
    if (!IsAccessionNumber(n))
        return 0;
    // The text is read into a local first, so a failed read cannot disturb the record the caller
    // still shows.
    UnicodeString text;
    const int result = ReadTextRecord(format, n, text);
    if (result == 1)
        current = std::move(text);
    return result;
}

UnicodeString CommasTo(UnicodeStringView text, char16_t to)
{
    UnicodeString out(text);
    for (char16_t& c : out)
        if (c == u',')
            c = to;
    return out;
}

// The digit mark of a title or author value: 1..4, else 0.
int MarkOf(const UnicodeString& value)
{
    // Only the first character counts: "1Botchan" gives 1, while "5 Weeks", "Botchan" and an empty
    // value give 0.
    if (value.empty() || value[0] < u'1' || value[0] > u'4')
        return 0;
    return value[0] - u'0';
}

} // namespace

int ReadBookMasterRecord(int n, CurrentRecords& records)
{
    return ReadRecord(BookMasterRecord, n, records.fullText);
}

int ReadShortBookRecord(int n, CurrentRecords& records)
{
    return ReadRecord(ShortBookRecord, n, records.shortText);
}

bool SplitRecordFields(UnicodeStringView text, std::size_t limit, bool keepUnclosedLast,
                       std::vector<RecordField>& fields)
{
    // Cleared before any return, so a false answer always comes with an empty list.
    fields.clear();
    // A text over the limit is emptied rather than cut short, so the search below finds nothing
    // and the answer is false. A text of exactly the limit is still read.
    if (text.size() > limit)
        text = {};
    std::size_t at = text.find(u",$");
    if (at == UnicodeStringView::npos)
        return false;
    // In ",$Tabc,$b913," the first tag T is at 2 and the next ",$" at 6, so the value is 6 - 2 - 1
    // = 3 characters, "abc". The last field, b, has no ",$" after it and ends at the closing
    // comma: "913".
    while (at != UnicodeStringView::npos) {
        const std::size_t tagAt = at + 2;
        // A text that ends in ",$" has no tag to read; the fields found before it stand and the
        // answer is still true.
        if (tagAt >= text.size())
            break;
        RecordField field;
        field.tag = text[tagAt];
        // The search starts behind the tag, so a field with nothing in it, as T in ",$T,$b", is
        // kept with an empty value. A value in the middle runs to the next ",$" and may hold
        // single commas, which is why several callers replace them.
        const std::size_t next = text.find(u",$", tagAt + 1);
        if (next != UnicodeStringView::npos) {
            field.value = UnicodeString(text.substr(tagAt + 1, next - tagAt - 1));
            fields.push_back(std::move(field));
            at = next;
            continue;
        }
        // With no further ",$" the first comma closes the value, and whatever follows it is
        // ignored.
        const std::size_t comma = text.find(u',', tagAt + 1);
        if (comma != UnicodeStringView::npos) {
            field.value = UnicodeString(text.substr(tagAt + 1, comma - tagAt - 1));
            fields.push_back(std::move(field));
        } else if (keepUnclosedLast) {
            field.value = UnicodeString(text.substr(tagAt + 1));
            fields.push_back(std::move(field));
        }
        break;
    }
    return true;
}

int ParseBookRecordFields(UnicodeStringView fullText, BookDetailFields& out)
{
    // Reset first, so no field of the book shown before remains when this text lacks it.
    out = BookDetailFields{};
    std::vector<RecordField> fields;
    if (!SplitRecordFields(fullText, kFullRecordTextLimit, true, fields))
        return -1;
    for (const RecordField& f : fields) {
        const int mark = MarkOf(f.value);
        // Titles and authors use the value without its mark digit; the other tags take f.value
        // whole, so a leading digit there, as in a page count, is never lost.
        const UnicodeString unmarked = mark ? f.value.substr(1) : f.value;
        switch (f.tag) {
        case u'T':
            // Only a title marked 1 sets the current title; an unmarked one fills EbookN alone.
            // When a tag comes twice with the same mark, the later field wins.
            if (mark == 1) {
                out.EbookN = unmarked;
                out.currentTitle = unmarked;
            } else if (mark == 2) {
                out.Ebook2N = unmarked;
            } else {
                // 3 and 4 are no title marks: the value is shown whole.
                out.EbookN = f.value;
            }
            break;
        case u't':
            if (mark == 1)
                out.EbookY = unmarked;
            else if (mark == 2)
                out.Ebook2Y = unmarked;
            else
                out.EbookY = f.value;
            break;
        case u'A':
            if (mark == 1) {
                out.EwriterN = unmarked;
                out.firstAuthor = unmarked;
            } else if (mark == 2) {
                // Authors marked 3 or 4 match no branch and are left out, where a title with such
                // a mark is shown whole.
                out.Ewriter2N = unmarked;
            } else if (mark == 0) {
                out.EwriterN = f.value;
                out.firstAuthor = f.value;
            }
            break;
        case u'a':
            if (mark == 1)
                out.EwriterY = unmarked;
            else if (mark == 2)
                out.Ewriter2Y = unmarked;
            else if (mark == 0)
                out.EwriterY = f.value;
            break;
        case u'S': out.EsrN = f.value; break;
        case u's': out.EsrY = f.value; break;
        case u'W': out.Mtyosya = f.value; break;
        case u'P': out.EpubN = f.value; break;
        case u'p': out.EpubY = f.value; break;
        case u'b': out.Ebunrui = f.value; break;
        case u'C': out.Eteika = f.value; break;
        case u'g': out.Epage = f.value; break;
        case u'i': out.Eisbn = f.value; break;
        case u'H': out.Ehanb = f.value; break;
        case u'K': out.EkenmeiN = f.value; break;
        case u'k': out.EkenmeiY = f.value; break;
        case u'L': out.Ezenkoku = f.value; break;
        case u'Q': out.EsyosiID = f.value; break;
        case u'D': out.Mtyuuki = f.value; break;
        case u'N': out.Mnaiyou = f.value; break;
        case u'I': out.Msyuuroku = f.value; break;
        default: break;
        }
    }
    return 0;
}

int ParseShortRecordFields(UnicodeStringView shortText, int mode, ShortRecordFields& out)
{
    out = ShortRecordFields{};
    std::vector<RecordField> fields;
    if (!SplitRecordFields(shortText, kShortRecordTextLimit, false, fields))
        return -1;
    for (const RecordField& f : fields) {
        // Commas are turned before the tags are looked at, so every field shown from the short
        // record has colons: "a,b" becomes "a:b".
        const UnicodeString value = CommasTo(f.value, u':');
        switch (f.tag) {
        case u'B': out.CBbetu = value; break;
        case u'F': out.CBtana = value; break;
        case u'o': out.CBkinka = value; break;
        case u'M': out.CBmise = value; break;
        case u'c': out.Ekprice = value; break;
        case u'E': out.Eszei = value; break;
        case u'd': out.Ezprice = value; break;
        case u'G': out.Egenbo = value; break;
        case u'w': out.Ewari = value; break;
        case u'b': out.Ebunrui2 = value; break;
        case u'y': out.CBsyubetu = value; break;
        case u'f': out.Etosyo = value; break;
        case u'Y': out.CBhimoku = value; break;
        case u'q': out.CBsiryou = value; break;
        case u'u': out.Eukey = value; break;
        case u'Z': out.CBkyouka = value; break;
        case u'R': out.CBhukuref = value; break;
        case u'r': out.CBhukuhon = value; break;
        case u'x': out.CBweb = value; break;
        case u'T':
            // Every writer stores the short record's title whole: a leading
            // 1 or 2 belongs to the title.
            out.LtitleN = value;
            // Title mode stops at the first title. Fields standing before it in the text are
            // already in the result, those after it are not. The other modes read on, and a later
            // title replaces this one.
            if (mode == kShortTitleOnly)
                return 1;
            break;
        default: break;
        }
    }
    return 0;
}

int FillHitRow(int source, UnicodeStringView text, HitRow& row)
{
    std::vector<RecordField> fields;
    // The source decides both the length limit and whether a last field without a closing comma is
    // kept, so it must match the record the text came from.
    const bool full = source == 0;
    if (!SplitRecordFields(text, full ? kFullRecordTextLimit : kShortRecordTextLimit, full, fields))
        return -1;
    bool titleRead = false;
    for (const RecordField& f : fields) {
        const UnicodeString value = ReplaceCommasWithSlashes(f.value);
        // An empty field (a series never entered) says nothing of the others.
        if (value.empty())
            continue;
        if (!full) {
            // The short record gives the row only its acceptance date, and the first one that is
            // not empty ends the search. The row is not reset here, so a call for each source can
            // fill the same row.
            if (f.tag == u'u') {
                row.acceptanceDate = value;
                break;
            }
            continue;
        }
        const int mark = MarkOf(value);
        switch (f.tag) {
        case u'T':
            // The first title with a value is kept: after "1Botchan" has given "Botchan", a second
            // title marked 2 does not replace it.
            if (!titleRead) {
                row.title = (mark == 1 || mark == 2) ? value.substr(1) : value;
                titleRead = true;
            }
            break;
        case u'S': row.series = value; break;
        case u'A':
            if (mark == 1)
                row.author = value.substr(1);
            break;
        case u'b': row.classNumber = value; break;
        case u'p': row.publicationYear = value; break;
        default: break;
        }
    }
    // The other columns found in the text are already in the row when this is answered.
    if (full && !titleRead)
        return -2;
    return 0;
}

int ReadRecordClass(UnicodeStringView fullText, UnicodeString& classText)
{
    std::vector<RecordField> fields;
    if (!SplitRecordFields(fullText, kFullRecordTextLimit, true, fields))
        return -1;
    bool title = false, klass = false;
    for (const RecordField& f : fields) {
        const UnicodeString value = ReplaceCommasWithSlashes(f.value);
        if (value.empty())
            break;
        if (f.tag == u'b') {
            classText = value;
            klass = true;
        } else if (f.tag == u'T') {
            title = true;
        }
        // Reading ends once both a title and a class have been seen; until then a later class
        // replaces an earlier one. The 0 below does not say that a class was found, so a caller
        // that must know clears classText first.
        if (title && klass)
            break;
    }
    return 0;
}

int ReadShortRecordCodes(UnicodeStringView shortText, ShortRecordCodes& codes)
{
    std::vector<RecordField> fields;
    if (!SplitRecordFields(shortText, kShortRecordTextLimit, false, fields))
        return -1;
    // An empty value counts as found and is stored, while a tag that is absent leaves its code as
    // the caller had it. Reading stops when all three have been seen.
    bool shelf = false, klass = false, kind = false;
    for (const RecordField& f : fields) {
        const UnicodeString value = CommasTo(f.value, u':');
        if (f.tag == u'B') {
            codes.specialShelf = value;
            shelf = true;
        } else if (f.tag == u'b') {
            codes.classCode = value;
            klass = true;
        } else if (f.tag == u'q') {
            codes.materialKind = value;
            kind = true;
        }
        if (shelf && klass && kind)
            break;
    }
    return 0;
}

UnicodeString ReplaceCommasWithSlashes(UnicodeStringView text)
{
    // One character replaces one, so a leading mark digit keeps its place and can still be read
    // afterwards.
    return CommasTo(text, u'/');
}

} // namespace sx::kiosk
