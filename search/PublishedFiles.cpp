/*
 * Reads the search's text files into structs and writes the local settings back.
 * LoadPublishedCatalogue runs the main path: it loads the raw lines, has CatalogueBookLines join
 * books broken over several lines, takes the date from the first entry and lets BuildNewBookLists
 * sort the early books by class. Notices take two steps: ReadNotices loads and filters the lines,
 * then NoticesView places them in three boxes. The readers report failure by negative codes, so a
 * caller must check them before using the result.
 */
#include "search/PublishedFiles.h"

#include <algorithm>
#include <cerrno>

#include "platform/FileIO.h"

namespace sx::search {

namespace {

// A file of the start folder, whole. False when it cannot be had.
bool LoadLines(UnicodeStringView file, std::vector<UnicodeString>& lines)
{
    plat::TStringList list;
    if (list.LoadFromFile(file) != 0)
        return false;
    lines = list.TakeLines();
    return true;
}

int SaveLines(UnicodeStringView file, const std::vector<UnicodeString>& lines)
{
    plat::TStringList list;
    for (const UnicodeString& line : lines)
        list.Add(line);
    return list.SaveToFile(file);
}

} // namespace

// Only items found in the file are set, the others keep what the caller passed in; a later line of
// a key replaces an earlier one.
int ReadPublishInfo(PublishInfo& info)
{
    std::vector<UnicodeString> lines;
    if (!LoadLines(kPublishInfoFile, lines))
        return -1;
    if (lines.empty())
        return -2;
    for (const UnicodeString& line : lines) {
        if (line.empty())
            continue;
        const std::vector<UnicodeString> fields = plat::SplitCommaText(line);
        if (fields.size() < 2)
            continue;
        switch (plat::LeadingInt(fields[0])) {
        case 0: info.baseAddress = fields[1]; break;
        case 3: info.libraryName = fields[1]; break;
        case 4: info.title = fields[1]; break;
        case 5: info.updateAllowed = plat::LeadingInt(fields[1]); break;
        case 6: info.noticesAllowed = plat::LeadingInt(fields[1]); break;
        default: break;
        }
    }
    return 0;
}

UnicodeString PublishTitle(const PublishInfo& info)
{
    return info.title.empty() ? info.libraryName + u"図書館" : info.title;
}

int ReadLocalSearchSettings(LocalSearchSettings& settings, int* readErr)
{
    plat::TStringList list;
    // ENOENT alone counts as missing. Any other error gives -2, and only then is readErr written.
    if (const int err = list.LoadFromFile(kLocalSearchFile); err != 0) {
        if (err == ENOENT)
            return -1;
        if (readErr)
            *readErr = err;
        return -2;
    }
    const std::vector<UnicodeString> lines = list.TakeLines();
    // The file holds positions in these tables, not the numbers themselves: "2,1" means 50 new
    // books and "3,3" a limit of 1000. LocalSearchLines holds the reverse mapping and must change
    // with them.
    static const int counts[] = {25, 50, 100, 200};
    static const int limits[] = {100, 300, 500, 1000};
    for (const UnicodeString& line : lines) {
        if (line.empty())
            continue;
        const std::vector<UnicodeString> fields = plat::SplitCommaText(line);
        if (fields.size() < 2)
            continue;
        const int value = plat::LeadingInt(fields[1]);
        // Only a plainly written number counts. "2x" reads as 2 but writes back as "2", so it is
        // refused; an empty field reads as 0 and would otherwise choose the first entry.
        const bool inTable = fields[1] == plat::IntToStr(value);
        switch (plat::LeadingInt(fields[0])) {
        case 0: if (value == 1 && inTable) settings.checkUpdate = true; break;
        case 1: if (value == 1 && inTable) settings.checkNotices = true; break;
        case 2: if (inTable && value >= 0 && value <= 3) settings.newBookCount = counts[value]; break;
        case 3: if (inTable && value >= 0 && value <= 3) settings.hitLimit = limits[value]; break;
        case 4: if (inTable && (value == 1 || value == 2)) settings.mode = value; break;
        default: break;
        }
    }
    return 0;
}

std::vector<UnicodeString> LocalSearchLines(const LocalSearchSettings& s)
{
    // A number outside the table is written as the position of the default, 1 for 50 books and 2
    // for 500 hits.
    const auto count = [](int n) { return n == 25 ? u"0" : n == 100 ? u"2" : n == 200 ? u"3" : u"1"; };
    const auto limit = [](int n) { return n == 100 ? u"0" : n == 300 ? u"1" : n == 1000 ? u"3" : u"2"; };
    return {
        UnicodeString(u"0,") + (s.checkUpdate ? u"1" : u"0"),
        UnicodeString(u"1,") + (s.checkNotices ? u"1" : u"0"),
        UnicodeString(u"2,") + count(s.newBookCount),
        UnicodeString(u"3,") + limit(s.hitLimit),
        UnicodeString(u"4,") + (s.mode == 1 ? u"1" : s.mode == 2 ? u"2" : u"0"),
    };
}

int WriteLocalSearchSettings(const LocalSearchSettings& settings)
{
    return SaveLines(kLocalSearchFile, LocalSearchLines(settings)) == 0 ? 0 : -1;
}

// The result always lies in 0 to 10, which lets BuildNewBookLists use it as an index unchecked.
int BookClass(UnicodeStringView classification)
{
    if (classification.empty())
        return 10;
    // Picture books ("E") stand with the arts, as the 700 button's hint says.
    if (classification[0] == u'E')
        return 7;
    // "913.6" reads as 913 and gives 9; "49" gives 0; "2000" would give 20 and so becomes 10.
    const int cls = plat::LeadingInt(classification) / 100;
    return cls < 0 || cls > 10 ? 10 : cls;
}

void BuildNewBookLists(PublishedCatalogue& catalogue, int newBookCount)
{
    // Clearing first lets the lists be built again from the same lines with another count.
    for (auto& list : catalogue.newBooks)
        list.clear();
    const std::size_t last = std::min<std::size_t>(catalogue.lines.size(), kNewBookLastLine);
    // The first two entries are no books. The limit counts entries after joining, so a book spread
    // over three lines of the file uses up one.
    for (std::size_t i = 2; i < last; ++i) {
        const UnicodeString& line = catalogue.lines[i];
        if (line.empty())
            continue;
        const std::vector<UnicodeString> fields = plat::SplitCommaText(line);
        // The classification is the eleventh field, so a shorter line can't be placed.
        if (fields.size() < 11)
            continue;
        auto& list = catalogue.newBooks[static_cast<std::size_t>(BookClass(fields[10]))];
        // The limit holds for each class on its own, and the books that come first in the file
        // win.
        if (static_cast<int>(list.size()) < newBookCount)
            list.push_back(line);
    }
}

namespace {

// NUL is left out because it ends the line for the split and is no blank.
bool IsFieldBlank(char16_t c)
{
    return c >= 1 && c <= 32;
}

// Whether a line split by the comma-text rule ends inside a quoted field;
// `inside`: it starts inside one, left open by the line before. A quote opens
// a field only where a field starts; "" inside quotes is one quote.
bool EndsInsideQuotes(UnicodeStringView line, bool inside)
{
    // Without a quote the state can't change, which spares most lines the walk below.
    if (line.find(u'"') == UnicodeStringView::npos)
        return inside;
    line = line.substr(0, line.find(u'\0')); // the split reads up to a NUL
    bool fieldStart = true;
    for (std::size_t p = 0; p < line.size(); ++p) {
        const char16_t c = line[p];
        if (inside) {
            if (c != u'"')
                continue;
            // Both quotes of a pair are stepped over, or the second would be taken for the closing
            // one.
            if (p + 1 < line.size() && line[p + 1] == u'"') {
                ++p;
                continue;
            }
            inside = false;
            fieldStart = true;
        } else if (c == u',' || IsFieldBlank(c)) {
            fieldStart = true;
        } else {
            // Any other character ends the field's start, so the quote in ab"c is plain text and
            // opens nothing.
            inside = fieldStart && c == u'"';
            fieldStart = false;
        }
    }
    return inside;
}

// With the leeway, 13 fields are enough and there is no upper limit. A line without an accession
// number counts 0 fields and never qualifies.
bool StartsABookLine(UnicodeStringView line)
{
    return BookLineFields(line) + kBookFieldsLeeway >= kPublishedBookFields;
}

} // namespace

std::vector<UnicodeString> CatalogueBookLines(std::vector<UnicodeString> lines, std::vector<std::size_t>* firstLines)
{
    std::vector<UnicodeString> books;
    books.reserve(lines.size());
    if (firstLines)
        firstLines->clear();
    // The first line after an open one that ends the look for its close: a
    // book's line, or a line that leaves the quotes. The lines between stay
    // inside the quotes, so an open line among them has the same end.
    std::size_t stop = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Each pass adds exactly one entry to books, so the two vectors stay in step.
        if (firstLines)
            firstLines->push_back(i);
        if (i < 2 || !EndsInsideQuotes(lines[i], false)) {
            books.push_back(std::move(lines[i]));
            continue;
        }
        // An end found earlier and still ahead is used again; searching anew from every open line
        // would read the same stretch over and over.
        if (stop <= i) {
            stop = i + 1;
            // The test for a book's line comes first, so a stray quote can't swallow the next book
            // even if that line holds a quote too.
            while (stop < lines.size() && !StartsABookLine(lines[stop]) && EndsInsideQuotes(lines[stop], true))
                ++stop;
        }
        // No close was found, so the line stands alone and the ones after it are looked at in
        // their own right.
        if (stop == lines.size() || StartsABookLine(lines[stop])) {
            books.push_back(std::move(lines[i]));
            continue;
        }
        UnicodeString joined = std::move(lines[i]);
        for (std::size_t k = i + 1; k <= stop; ++k) {
            joined += u"\r\n";
            joined += lines[k];
        }
        books.push_back(std::move(joined));
        i = stop;
    }
    return books;
}

std::size_t BookLineFields(UnicodeStringView line)
{
    // Kept per thread so that its memory is reused, as this runs for many lines of a large
    // catalogue.
    thread_local std::vector<plat::DelimitedField> fields;
    std::size_t start = 0;
    while (start < line.size() && IsFieldBlank(line[start]))
        ++start;
    plat::SplitDelimitedViews(line.substr(start), u',', u'"', true, fields);
    // The digits tell a book's line from the rest of a broken title; blanks after the number are
    // allowed.
    if (fields.empty() || !plat::IsAsciiDigits(plat::TrimRight(fields[0].text)))
        return 0;
    return fields.size();
}

// An empty line counts as blank too.
bool IsBlankLine(UnicodeStringView line)
{
    return std::all_of(line.begin(), line.end(), [](char16_t c) { return c <= 32 || c == u'\u3000'; });
}

int DateOfLine(UnicodeStringView line)
{
    return plat::LeadingInt(line);
}

int LoadPublishedCatalogue(PublishedCatalogue& catalogue, int newBookCount)
{
    // Reset first, so a failed load leaves no books or date of an earlier one behind.
    catalogue = PublishedCatalogue{};
    std::vector<UnicodeString> lines;
    if (!LoadLines(kCatalogueFile, lines))
        return -1;
    catalogue.lines = CatalogueBookLines(std::move(lines));
    if (catalogue.lines.size() <= 2) {
        // Still searched, never listed.
        return -2;
    }
    catalogue.date = DateOfLine(catalogue.lines[0]);
    BuildNewBookLists(catalogue, newBookCount);
    return static_cast<int>(catalogue.lines.size());
}

UnicodeString CatalogueDateText(int d)
{
    // For 20240502: 20240502 / 10000 is 2024, 202405 % 100 is 5 and the remainder by 100 is 2.
    // Month and day get no leading zero.
    return plat::IntToStr(d / 10000) + u"年" + plat::IntToStr(d / 100 % 100) + u"月" + plat::IntToStr(d % 100) + u"日";
}

int ReadNotices(Notices& notices)
{
    notices = Notices{};
    std::vector<UnicodeString> lines;
    if (!LoadLines(kNoticesFile, lines))
        return -1;
    // Done before the count and the date are taken, so the date comes from the first line that
    // isn't empty and blank lines don't pass for notices.
    std::erase_if(lines, [](const UnicodeString& l) { return l.empty(); });
    if (lines.size() <= 1)
        return -2;
    notices.date = DateOfLine(lines[0]);
    notices.lines = std::move(lines);
    return 0;
}

UnicodeString DecodeNoticeText(UnicodeStringView text)
{
    // Pairs must go first; replacing single bars first would turn each "||" into two line feeds.
    return plat::ReplaceAll(plat::ReplaceAll(text, u"||", u"\r\n"), u"|", u"\n");
}

// Boxes that no line names are left as they came in, so pass a fresh view.
int NoticesView(const std::vector<UnicodeString>& lines, NoticeView& view)
{
    if (lines.empty())
        return 254;
    view.date = lines[0];
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<UnicodeString> fields = plat::SplitCommaText(lines[i]);
        if (fields.size() < 3 || fields[0].empty())
            continue;
        // Only the first character of the field chooses the box: '2' goes to boxes[1].
        const char16_t slot = fields[0][0];
        if (slot < u'1' || slot > u'3')
            continue;
        NoticeBox& box = view.boxes[static_cast<std::size_t>(slot - u'1')];
        box.filled = true;
        box.title = fields[1];
        box.text = DecodeNoticeText(fields[2]);
    }
    return 0;
}

} // namespace sx::search
