/*
 * Turns the comma texts of a shown user list into a sorted, numbered table, and that table into
 * the lines of a CSV file and of a print data file. BuildListDialogRows puts the user number
 * first; FillListDialogTable expects that field order, sorts and numbers the rows and makes the
 * written forms of class, name and state. Both line builders then read the finished table by
 * column number, so a change of its column order has to be followed in them. The functions share
 * no state; pupils and staff are told apart by `kind` on each call.
 */
#include "users/UserList.h"

#include <algorithm>

#include "common/PrintHandOver.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"

namespace sx::users {

namespace {

UnicodeString Join(const std::vector<UnicodeString>& fields, std::size_t first, std::size_t count)
{
    UnicodeString text;
    // Stops at the nearer of the two ends, so a range reaching past the fields gives a shorter
    // text without padding.
    for (std::size_t i = first; i < first + count && i < fields.size(); ++i) {
        if (i > first)
            text += u',';
        text += fields[i];
    }
    return text;
}

// Reads a missing column as blank, which lets callers use fixed column numbers on short rows.
UnicodeString Cell(const ListCells& row, std::size_t col)
{
    return col < row.size() ? row[col] : UnicodeString();
}

// Splits at the first `separator`: the parts before and after it, or nothing.
bool SplitAtFirst(UnicodeStringView text, char16_t separator, UnicodeString& before, UnicodeString& after)
{
    const std::size_t at = text.find(separator);
    if (at == UnicodeStringView::npos)
        return false;
    before = UnicodeString(text.substr(0, at));
    after = UnicodeString(text.substr(at + 1));
    return true;
}

UnicodeString TextForOutput(int choice, UnicodeStringView text, char16_t separator)
{
    UnicodeString before, after;
    // The whole text also stands in when the separator is missing, so a name without a reading is
    // kept.
    if (choice == kOutputWhole || !SplitAtFirst(text, separator, before, after))
        return UnicodeString(text);
    // The parts lie the other way round for the two separators: "3:A組" has its number before the
    // ":", a name has its reading after the "／".
    if (choice == kOutputNamePart)
        return separator == u':' ? after : before;
    if (choice == kOutputNumberPart)
        return separator == u':' ? before : after;
    return UnicodeString(text);
}

} // namespace

std::vector<UnicodeString> BuildListDialogRows(const std::vector<UnicodeString>& shownRows, int kind)
{
    std::vector<UnicodeString> rows;
    for (const UnicodeString& row : shownRows) {
        if (row.empty())
            continue;
        const std::vector<UnicodeString> f = plat::SplitCommaText(row);
        // Field 0 of a shown row moves behind the name, where FillListDialogTable later writes the
        // state text over it; the user number thereby comes first.
        if (kind == kListStaff) {
            // Extra staff fields are dropped, whereas a pupil row must have exactly eight.
            if (f.size() >= 6)
                rows.push_back(f[1] + u"," + f[2] + u"," + f[3] + u"," + f[4] + u"," + f[0] + u"," + f[5]);
        } else if (f.size() == 8) {
            rows.push_back(f[1] + u"," + f[2] + u"," + f[3] + u"," + f[4] + u"," + f[5] + u"," + f[0] + u"," + f[6] +
                           u"," + f[7]);
        }
    }
    return rows;
}

UnicodeString PadNumberText(UnicodeStringView text, int width)
{
    const long long n = plat::LeadingInt(text);
    if (width != 2)
        return plat::IntToStr(n);
    // Adding 100 supplies the leading zero: 3 becomes 103 and then "03". A larger number keeps its
    // last two digits, so 123 gives "23".
    const UnicodeString padded = plat::IntToStr(n + 100);
    return padded.size() >= 2 ? padded.substr(padded.size() - 2) : padded;
}

UnicodeString ClassTextForOutput(int choice, UnicodeStringView text)
{
    return TextForOutput(choice, text, u':');
}

UnicodeString NameTextForOutput(int choice, UnicodeStringView text)
{
    return TextForOutput(choice, text, u'／');
}

UnicodeString ListStateText(int kind, UnicodeStringView stateCode, UnicodeStringView mark)
{
    // An unknown code counts as "無効" for staff, but falls through to "通常" for pupils.
    if (kind == kListStaff)
        return stateCode == u"1" ? u"通常" : u"無効";
    // Tested first because the mark outranks the state code.
    if (mark == u"*未更新")
        return u"*未更新";
    if (stateCode == u"0")
        return u"無効";
    if (stateCode == u"2")
        return u"未更新";
    return u"通常";
}

ListTable FillListDialogTable(const std::vector<UnicodeString>& rows, int kind, int key, int classChoice,
                              int nameChoice)
{
    const bool staff = kind == kListStaff;
    const std::size_t rowFields = staff ? 6 : 8;
    std::vector<UnicodeString> sorted;
    for (const UnicodeString& row : rows) {
        const std::vector<UnicodeString> f = plat::SplitCommaText(row);
        if (f.size() != rowFields)
            continue;
        // Grade 1, class "3:A組" and seat 5 give the key "10305"; without the two-digit forms,
        // class 10 would sort before class 9 as text. A key other than name or class orders by
        // user number.
        UnicodeString sortKey;
        if (key == kSortByName)
            sortKey = staff ? f[3] : f[4];
        else if (key == kSortByClass)
            sortKey = staff ? f[1] : PadNumberText(f[1], 1) + PadNumberText(f[2], 2) + PadNumberText(f[3], 2);
        else
            sortKey = f[0];
        // The key goes in front as an extra field, so a plain text sort orders by key and then by
        // row.
        sorted.push_back(sortKey + u"," + row);
    }
    // Text order is the ordinal order of the UTF-16 units, as the listing's.
    std::sort(sorted.begin(), sorted.end());

    ListTable table;
    const std::size_t nameCol = staff ? 4 : 5;
    const std::size_t stateCol = staff ? 5 : 6;
    for (const UnicodeString& entry : sorted) {
        const std::vector<UnicodeString> f = plat::SplitCommaText(entry);
        if (f.size() != rowFields + 1)
            continue;
        ListCells cells(f.size());
        // Numbering follows the sort and takes over the cell that held the sort key.
        cells[0] = plat::IntToStr(static_cast<long long>(table.size()) + 1);
        for (std::size_t k = 1; k < f.size(); ++k)
            cells[k] = f[k];
        // Names and classes are cut down after sorting, so the chosen form does not change the
        // order.
        if (nameChoice != kOutputWhole)
            cells[nameCol] = NameTextForOutput(nameChoice, cells[nameCol]);
        if (!staff && classChoice != kOutputWhole)
            cells[3] = ClassTextForOutput(classChoice, cells[3]);
        // The state code is in the last cell, 6 for staff and 8 for pupils.
        cells[stateCol] = staff ? ListStateText(kind, cells[6], u"") : ListStateText(kind, cells[8], cells[7]);
        table.push_back(std::move(cells));
    }
    return table;
}

UnicodeString ListTitle(int kind, UnicodeStringView entryYearText)
{
    if (kind == kListStaff)
        return u"職員";
    const std::vector<UnicodeString> parts = plat::SplitCommaText(entryYearText);
    if (parts.size() >= 2)
        return parts[1] + u"・" + parts[0] + u"年度入学生";
    return UnicodeString(entryYearText) + u" 年度入学生";
}

std::size_t ListFileRowCount(const ListTable& table)
{
    std::size_t n = 0;
    // A row without cells ends the count too, since Cell gives it an empty number.
    while (n < table.size() && n < static_cast<std::size_t>(kListFileRows) && !Cell(table[n], 0).empty())
        ++n;
    return n;
}

std::vector<UnicodeString> UserListCsvLines(int kind, UnicodeStringView title, UnicodeStringView dateText,
                                            const ListTable& table)
{
    const bool staff = kind == kListStaff;
    std::vector<UnicodeString> lines;
    // Staff lists carry a fixed title here; `title` is used for pupils.
    if (staff)
        lines.push_back(u"利用者一覧：,職員," + UnicodeString(dateText));
    else
        lines.push_back(u"利用者一覧：," + UnicodeString(title) + u"," + UnicodeString(dateText));
    lines.push_back(u" ");
    lines.push_back(staff ? u"番号,ID,所属コード,所属,氏名" : u"番号,ID,年,組,席,氏名,状態");
    // Must match the heading above: staff rows end with the name, pupil rows with the state text,
    // leaving out the mark and the state code.
    const std::size_t cells = staff ? 5 : 7;
    const std::size_t count = ListFileRowCount(table);
    for (std::size_t r = 0; r < count; ++r) {
        ListCells row = table[r];
        // Pads a short row with empty fields so that its comma count fits the heading.
        row.resize(std::max(row.size(), cells));
        lines.push_back(Join(row, 0, cells));
    }
    return lines;
}

int WriteUserListCsv(int kind, UnicodeStringView path, UnicodeStringView title, UnicodeStringView dateText,
                     const ListTable& table)
{
    return WriteShiftJisLines(path, UserListCsvLines(kind, title, dateText, table));
}

std::pair<UnicodeString, UnicodeString> SplitNameReading(UnicodeStringView name)
{
    UnicodeString before, after;
    // The half-width slash counts only when there is no "／": "A/B／C" gives "A/B" and "C".
    if (!SplitAtFirst(name, u'／', before, after) && !SplitAtFirst(name, u'/', before, after))
        return {UnicodeString(name), UnicodeString()};
    if (after.size() > 30)
        after.resize(30);
    return {before, after};
}

std::vector<UnicodeString> UserPrintDataLines(int kind, const UserPrintOptions& options, UnicodeStringView title,
                                              UnicodeStringView dateText, const ListTable& table)
{
    const bool staff = kind == kListStaff;
    std::vector<UnicodeString> lines;
    // Barcode on, preview off and a pupil list start this line with "1,0,1,"; title and date
    // follow.
    lines.push_back(UnicodeString(options.barcode ? u"1" : u"0") + u"," + (options.preview ? u"1" : u"0") + u"," +
                    (staff ? u"2" : u"1") + u",利用者一覧：" + UnicodeString(title) + u"," + UnicodeString(dateText));
    lines.push_back(staff ? u"番号,所属,氏名,ID" : u"番号,年組席,氏名,ID,状態");
    const std::size_t count = ListFileRowCount(table);
    for (std::size_t r = 0; r < count; ++r) {
        const ListCells& row = table[r];
        UnicodeString name = Cell(row, staff ? 4 : 5);
        if (options.nameChoice != kOutputWhole) {
            auto [namePart, reading] = SplitNameReading(name);
            // Falls back to the name part when there is no reading. A cell that already holds one
            // part has no separator left and passes through whole.
            name = options.nameChoice == kOutputNumberPart && !reading.empty() ? reading : namePart;
        }
        // Staff lines end in a blank field where pupil lines have the state.
        if (staff)
            lines.push_back(Cell(row, 0) + u"," + Cell(row, 3) + u"," + name + u"," + Cell(row, 1) + u", ");
        else
            lines.push_back(Cell(row, 0) + u"," + Cell(row, 2) + u"年" + Cell(row, 3) + u"組" + Cell(row, 4) + u"席," +
                            name + u"," + Cell(row, 1) + u"," + Cell(row, 6));
    }
    return lines;
}

int WriteUserPrintData(int kind, UnicodeStringView path, const UserPrintOptions& options, UnicodeStringView title,
                       UnicodeStringView dateText, const ListTable& table)
{
    return WritePrintDataFile(path, UserPrintDataLines(kind, options, title, dateText, table));
}

} // namespace sx::users
