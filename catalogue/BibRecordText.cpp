/*
 * Turns a catalogue window's bibliographic fields into one tagged text and splits such a text back
 * into the fields. Writing walks two row tables with the class number between them, and one helper
 * normalises, keeps and appends each field. Reading does not use those tables: it switches on the
 * tag letter, so a tag added or changed on one side needs its counterpart on the other. The window
 * carries all the state between the two directions. Reading joins repeated subjects and looks for
 * empty title, author and class fields, so leftover text there would change where values land. The
 * class group rules sit here because the builder derives the group from the class text.
 */
#include "catalogue/BibRecordText.h"

#include <algorithm>

#include "catalogue/CatalogueFields.h"
#include "catalogue/RecordTextHelpers.h"
#include "common/UiHooks.h"

namespace sx {
namespace {

constexpr std::int32_t kNumberMode = 0;
constexpr std::int32_t kTextMode = 1;

using Field = UnicodeString CatalogueFields::*;
using Kept = UnicodeString* (*)(BibliographicValues&);

// A row names its field by pointer to member, so one constant table serves any window; the field
// is reached as window.*row.field.
struct TagRow {
    // One letter, followed by a digit for the numbered titles and authors. ShowFullRecord receives
    // "T1" as tag T with the 1 at the head of the value.
    const char16_t* tag;
    Field field;
    std::int32_t mode;
    Kept kept; // the member of BibliographicValues it sets, if any
};

// Rows 3 to 30 of the text, in writing order; publication year and JAN have
// their own steps beside the common one.
const TagRow kLeadingRows[] = {
    {u"T1", &CatalogueFields::EbookN, kTextMode, [](BibliographicValues& b) { return &b.title; }},
    {u"T2", &CatalogueFields::Ebook2N, kTextMode, [](BibliographicValues& b) { return &b.secondTitle; }},
    {u"t1", &CatalogueFields::EbookY, kTextMode, [](BibliographicValues& b) { return &b.titleReading; }},
    {u"t2", &CatalogueFields::Ebook2Y, kTextMode, [](BibliographicValues& b) { return &b.secondTitleReading; }},
    {u"S", &CatalogueFields::EsrN, kTextMode, [](BibliographicValues& b) { return &b.series; }},
    {u"s", &CatalogueFields::EsrY, kTextMode, [](BibliographicValues& b) { return &b.seriesReading; }},
    {u"h", &CatalogueFields::Ekanzi, kTextMode, nullptr},
    {u"A1", &CatalogueFields::EwriterN, kTextMode, [](BibliographicValues& b) { return &b.authors[0]; }},
    {u"A2", &CatalogueFields::Ewriter2N, kTextMode, [](BibliographicValues& b) { return &b.authors[1]; }},
    {u"A3", &CatalogueFields::Ewriter3N, kTextMode, [](BibliographicValues& b) { return &b.authors[2]; }},
    {u"A4", &CatalogueFields::Ewriter4N, kTextMode, [](BibliographicValues& b) { return &b.authors[3]; }},
    {u"a1", &CatalogueFields::EwriterY, kTextMode, [](BibliographicValues& b) { return &b.authorReadings[0]; }},
    {u"a2", &CatalogueFields::Ewriter2Y, kTextMode, [](BibliographicValues& b) { return &b.authorReadings[1]; }},
    {u"a3", &CatalogueFields::Ewriter3Y, kTextMode, [](BibliographicValues& b) { return &b.authorReadings[2]; }},
    {u"a4", &CatalogueFields::Ewriter4Y, kTextMode, [](BibliographicValues& b) { return &b.authorReadings[3]; }},
    {u"J", &CatalogueFields::Egensyo, kTextMode, [](BibliographicValues& b) { return &b.sourceTitle; }},
    {u"K", &CatalogueFields::EkenmeiN, kTextMode, [](BibliographicValues& b) { return &b.subject; }},
    {u"k", &CatalogueFields::EkenmeiY, kTextMode, [](BibliographicValues& b) { return &b.subjectReading; }},
    {u"H", &CatalogueFields::Ehanb, kTextMode, nullptr},
    {u"P", &CatalogueFields::EpubN, kTextMode, [](BibliographicValues& b) { return &b.publisher; }},
    {u"V", &CatalogueFields::EpubYomi, kTextMode, [](BibliographicValues& b) { return &b.publisherReading; }},
    {u"p", &CatalogueFields::EpubY, kNumberMode, nullptr},
    {u"g", &CatalogueFields::Epage, kNumberMode, nullptr},
    {u"z", &CatalogueFields::Esize, kNumberMode, nullptr},
    {u"i", &CatalogueFields::Eisbn, kNumberMode, [](BibliographicValues& b) { return &b.isbn; }},
    {u"j", &CatalogueFields::Ljan, kNumberMode, [](BibliographicValues& b) { return &b.jan; }},
    {u"m", &CatalogueFields::Ekanren, kTextMode, nullptr},
    {u"n", &CatalogueFields::Etokki, kTextMode, nullptr},
};

// Rows 32 to 39, after the class number.
const TagRow kTrailingRows[] = {
    {u"C", &CatalogueFields::Eteika, kNumberMode, nullptr},
    {u"L", &CatalogueFields::Ezenkoku, kNumberMode, nullptr},
    {u"Q", &CatalogueFields::EsyosiID, kNumberMode, nullptr},
    {u"D", &CatalogueFields::Mtyuuki, kTextMode, [](BibliographicValues& b) { return &b.generalNote; }},
    {u"N", &CatalogueFields::Mnaiyou, kTextMode, [](BibliographicValues& b) { return &b.contentsNote; }},
    {u"I", &CatalogueFields::Msyuuroku, kTextMode, [](BibliographicValues& b) { return &b.includedWorks; }},
    {u"W", &CatalogueFields::Mmokuzi, kTextMode, [](BibliographicValues& b) { return &b.detailedContents; }},
    {u"x", &CatalogueFields::Msankou, kTextMode, [](BibliographicValues& b) { return &b.referenceBibliography; }},
};

// Normalises a non-empty field in place and appends it; false for an empty field.
bool AppendRow(CatalogueFields& window, const TagRow& row, UnicodeString& text)
{
    UnicodeString& value = window.*row.field;
    if (value.empty())
        return false;
    value = NormalizeNameSeparators(value, row.mode);
    // Empty fields have already returned, so this copy is made only for rows that also appear in
    // the text.
    if (row.kept)
        *row.kept(window.bib) = value;
    text += u",$";
    text += row.tag;
    text += value;
    return true;
}

bool StartsWithDigit(UnicodeStringView text)
{
    // Only ASCII digits count; a full-width digit gives false. The emptiness test has to stay
    // first because it guards text[0].
    return !text.empty() && text[0] >= u'0' && text[0] <= u'9';
}

void AddStoredClass(UnicodeString& field)
{
    if (field == u"726.6")
        field = u"E726.6";
    else if (field == u"726.1")
        field = u"C726.1";
}

// The whole value, or what follows its digit when it begins with 1..count.
// Returns the 0-based field index the digit names, or -1.
int NumberedSlot(UnicodeStringView value, int count)
{
    // With a count of 2, '2' is below '3' and names index 1, while '3' fails the test and gives
    // -1.
    if (!value.empty() && value[0] >= u'1' && value[0] < u'1' + count)
        return value[0] - u'1';
    return -1;
}

// Stores a value in the field its leading digit names, replacing what is there, or else in the
// first empty field. With two fields, "2abc" puts "abc" in the second, while "3abc" keeps its
// digit and goes to the first empty one. When no field is empty, a value without a usable digit is
// dropped.
void SetNumberedOrFirstEmpty(UnicodeStringView value, std::initializer_list<UnicodeString*> fields)
{
    const int slot = NumberedSlot(value, static_cast<int>(fields.size()));
    if (slot >= 0) {
        *fields.begin()[slot] = UnicodeString(value.substr(1));
        return;
    }
    for (UnicodeString* field : fields) {
        if (field->empty()) {
            *field = UnicodeString(value);
            return;
        }
    }
}

// Collects repeated tags in one field: the values A and B end up as "A／B", with no separator
// before the first.
void AppendJoined(UnicodeString& field, UnicodeStringView value)
{
    if (field.empty())
        field = UnicodeString(value);
    else
        field += u"／" + UnicodeString(value);
}

// Counts from 1 so that 0 can mean absent: a part found at the very start gives 1.
int PositionOf(UnicodeStringView text, UnicodeStringView part)
{
    const std::size_t at = text.find(part);
    return at == UnicodeStringView::npos ? 0 : static_cast<int>(at) + 1;
}

} // namespace

int FullRecordClassGroup(UnicodeStringView classText)
{
    return ClassGroupOf(classText, ClassGroupRule::FullRecord);
}

int ClassGroupOf(UnicodeStringView classText, ClassGroupRule rule)
{
    // Answers for every rule, and makes the reads of classText[0] below valid.
    if (classText.empty())
        return 10;
    if (rule == ClassGroupRule::Kiosk) {
        const char16_t first = classText[0];
        // Takes the digit itself rather than dividing by 100, so "91" gives 9 here but 0 under
        // FullRecord. "C" has no group of its own under this rule and gives 10.
        return first >= u'0' && first <= u'9' ? first - u'0' : first == u'E' ? 7 : 10;
    }
    // A recorded group can be a single digit: "7" must give 7, where the division below would make
    // it 0.
    if (rule == ClassGroupRule::Recheck && classText[0] >= u'0' && classText[0] <= u'9')
        return classText[0] - u'0';
    switch (classText[0]) {
    case u'E':
    case u'C': return 7;
    case u'K':
        if (rule != ClassGroupRule::Desk)
            return 10;
        if (classText.size() >= 2) {
            // The added 0 guarantees a digit at the front. "K913.6" becomes "0913.6", reads as 913
            // and gives group 9.
            const UnicodeString asNumber = u"0" + UnicodeString(classText.substr(1));
            return plat::LeadingInt(asNumber) / 100;
        }
        return 0;
    default:
        if (rule == ClassGroupRule::Recheck)
            return 10;
        // "913.6" reads as 913 and gives 9; a number below 100 gives 0.
        return StartsWithDigit(classText) ? plat::LeadingInt(classText) / 100 : 0;
    }
}

void BuildFullRecordText(CatalogueFields& window)
{
    const std::size_t bar = window.EpubN.find(u'\u2016');
    // A publisher entered as name‖reading is split here, before the P and V rows write the two
    // fields. The reading has to be copied out first, because the resize cuts it off; it replaces
    // any reading already in the field.
    if (bar != UnicodeString::npos) {
        window.EpubYomi = window.EpubN.substr(bar + 1);
        window.EpubN.resize(bar);
    }

    UnicodeString text = u",$v" + window.Eznum;
    if (!window.EbookN.empty())
        window.bib.title = window.EbookN;
    if (window.CBzyoseki.tag == 1)
        text += u",$U1";
    else if (window.CBzyoseki.tag == 2)
        text += u",$U2";

    for (const TagRow& row : kLeadingRows) {
        // The ISBN row comes before the JAN row in the table, so Eisbn has already been normalised
        // when an empty JAN is filled from it. Moving either row would change that.
        if (row.field == &CatalogueFields::Ljan && window.Ljan.empty())
            window.Ljan = NormalizeIsbn(window.Eisbn);
        // AppendRow stands first in the condition because it must run for every row. The year is
        // then read from the normalised field: "2004" gives 2004, text without a leading digit
        // gives 0, and an empty field leaves the earlier year alone.
        if (AppendRow(window, row, text) && row.field == &CatalogueFields::EpubY)
            window.bib.publicationYear = StartsWithDigit(window.EpubY) ? plat::LeadingInt(window.EpubY) : 0;
    }

    if (!window.Ebunrui.empty()) {
        window.Ebunrui = NormalizeNameSeparators(window.Ebunrui, kNumberMode);
        UnicodeString value = window.Ebunrui;
        // Any class starting with E or C is reduced to one fixed number, so "E913" is written as
        // "E726.6". Only the text and window.bib get this form; the Ebunrui field keeps its own
        // normalised value.
        if (value[0] == u'E')
            value = u"E726.6";
        else if (value[0] == u'C')
            value = u"C726.1";
        window.bib.classGroup = FullRecordClassGroup(window.Ebunrui);
        window.bib.classValue = value;
        text += u",$b" + value;
    }

    for (const TagRow& row : kTrailingRows)
        AppendRow(window, row, text);

    text += u",$$";
    // Each ASCII blank becomes one full-width blank, so the length does not change. This works on
    // the finished text, and the window's fields keep their own blanks.
    std::replace(text.begin(), text.end(), u' ', u'\u3000');

    const int units = static_cast<int>(text.size());
    window.Lkihonsize = units;
    // Two bytes for each unit: 4000 units give 8000. From 8192 units upward the field is set to 0.
    window.Lkihonsize2 = units >= 8192 ? 0 : units * 2;
    window.Mbsyosi = text;
    // The move comes last because the size and the copy in Mbsyosi are both taken from text.
    window.fullRecordText = std::move(text);
    // This only reports: the full text is already stored by now, uncut. Exactly 4000 units pass
    // without a message.
    if (units > kFullTextOverflowUnits)
        ShowMessage(u"データがオーバーフローしました。\nこの表示が出たらサポート窓口に連絡して下さい。");
}

void ShowFullRecord(CatalogueFields& window, const ClassWordKeywordsFn& classWordKeywords)
{
    // A copy of its own, so writing to the window's fields cannot alter the text being walked.
    const UnicodeString text = window.Mbsyosi;
    window.Lkihonsize = static_cast<int>(text.size());
    window.Lkihonsize2 = static_cast<int>(text.size()) * 2;
    // The sizes above are set even for a text without tags, which leaves the bibliographic fields
    // untouched.
    if (text.find(u",$") == UnicodeString::npos)
        return;

    CatalogueFields& w = window;
    ForEachTaggedField(text, [&](char16_t tag, UnicodeStringView value) {
        if (BlankOutSeparators(value) == 0)
            return;
        switch (tag) {
        case u'T': SetNumberedOrFirstEmpty(value, {&w.EbookN, &w.Ebook2N}); break;
        case u't': SetNumberedOrFirstEmpty(value, {&w.EbookY, &w.Ebook2Y}); break;
        case u'A': SetNumberedOrFirstEmpty(value, {&w.EwriterN, &w.Ewriter2N, &w.Ewriter3N, &w.Ewriter4N}); break;
        case u'a': SetNumberedOrFirstEmpty(value, {&w.EwriterY, &w.Ewriter2Y, &w.Ewriter3Y, &w.Ewriter4Y}); break;
        case u'K': AppendJoined(w.EkenmeiN, value); break;
        case u'k': AppendJoined(w.EkenmeiY, value); break;
        // The first class number goes to Ebunrui and a later one to Ebunrui2, where a third would
        // replace the second.
        case u'b':
            (w.Ebunrui.empty() ? w.Ebunrui : w.Ebunrui2) = UnicodeString(value);
            AddStoredClass(w.Ebunrui);
            AddStoredClass(w.Ebunrui2);
            break;
        case u'm':
            w.Ekanren = UnicodeString(value);
            w.relatedKeywordValue = classWordKeywords ? classWordKeywords(value) : UnicodeString();
            break;
        case u'n':
            w.Etokki = UnicodeString(value);
            // The marks hold positions counted from 1, with 0 for a phrase that does not occur.
            // They are set only when the record has this tag.
            w.bib.forthcomingMark = PositionOf(value, u"近刊図書");
            w.bib.noRecordMark = PositionOf(value, u"書誌なし図書");
            w.bib.researchMark = PositionOf(value, u"NDL再検索");
            break;
        case u'C': w.Eteika = UnicodeString(value); break;
        case u'D': w.Mtyuuki = UnicodeString(value); break;
        case u'H': w.Ehanb = UnicodeString(value); break;
        case u'I': w.Msyuuroku = UnicodeString(value); break;
        case u'J': w.Egensyo = UnicodeString(value); break;
        case u'L': w.Ezenkoku = UnicodeString(value); break;
        case u'N': w.Mnaiyou = UnicodeString(value); break;
        case u'P': w.EpubN = UnicodeString(value); break;
        case u'Q': w.EsyosiID = UnicodeString(value); break;
        case u'S': w.EsrN = UnicodeString(value); break;
        case u'V': w.EpubYomi = UnicodeString(value); break;
        case u'W': w.Mmokuzi = UnicodeString(value); break;
        case u'g': w.Epage = UnicodeString(value); break;
        case u'h': w.Ekanzi = UnicodeString(value); break;
        case u'i': w.Eisbn = UnicodeString(value); break;
        case u'j': w.Ljan = UnicodeString(value); break;
        case u'p': w.EpubY = UnicodeString(value); break;
        case u's': w.EsrY = UnicodeString(value); break;
        case u'x': w.Msankou = UnicodeString(value); break;
        case u'z': w.Esize = UnicodeString(value); break;
        default: break; // v, U and tags of other writers
        }
    });

    UnicodeString* names[] = {&w.EwriterN, &w.Ewriter2N, &w.Ewriter3N, &w.Ewriter4N};
    UnicodeString* readings[] = {&w.EwriterY, &w.Ewriter2Y, &w.Ewriter3Y, &w.Ewriter4Y};
    for (int i = 0; i < 4; ++i) {
        UnicodeString& name = *names[i];
        UnicodeString& reading = *readings[i];
        // An author stored as name/reading is divided at the first slash, but only when no
        // separate reading was found. The search runs before BlankOutMarks touches the name, and
        // the reading is copied before the name is shortened.
        const std::size_t slash = name.find(u'/');
        if (name.empty() || !reading.empty() || slash == UnicodeString::npos)
            continue;
        reading = name.substr(slash + 1);
        name.resize(slash);
        BlankOutMarks(name);
        BlankOutMarks(reading);
    }
    for (UnicodeString* field :
         {names[0], names[1], names[2], names[3], readings[0], readings[1], readings[2], readings[3]}) {
        if (!field->empty())
            BlankOutMarks(*field);
    }
}

} // namespace sx
