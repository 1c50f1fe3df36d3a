/*
 * Turns loan rows into the list shown on screen, and that list into the lines of a saved file, a
 * print file or dunning notices. ChooseUsers and ChooseMaterial translate picked entry texts into
 * a LoanListChoice, which BuildLoanList uses to filter, sort and renumber copies of the rows. The
 * line builders then take those rows as a ShownList, where tick i belongs to row i, so ticks fit
 * only the row order they were made for. The two writing functions log first and then hand the
 * built lines on.
 */
#include "overdue/LoanList.h"

#include <algorithm>
#include <numeric>

#include "common/DailyLog.h"
#include "common/PrintHandOver.h"
#include "common/TerminalSettings.h"
#include "platform/StringList.h"

namespace sx::overdue {
namespace {

// The grid column of each sort entry's key.
constexpr int kSortColumn[] = {1, 2, 4, 13, 8, 9, 16, 3};
// Index into kSortColumn of the entry for column 13, the one key compared as a number; the two
// must move together.
constexpr int kYearClassSeatEntry = 3;
constexpr std::size_t kPrintTitleLength = 16;

bool Shown(const LoanRow& row, const LoanListChoice& c)
{
    switch (c.users) {
    case LoanListChoice::Users::All: break;
    case LoanListChoice::Users::Pupils:
        if (row.Column(14) != u"1")
            return false;
        break;
    case LoanListChoice::Users::Staff:
        if (row.Column(14) != u"2")
            return false;
        break;
    case LoanListChoice::Users::General:
        if (row.Column(14) != u"3")
            return false;
        break;
    // Key 30215 is grade 3, class 2, seat 15: 30215 / 10000 gives 3.
    case LoanListChoice::Users::Grade:
        // A pupil's key is grade x 10000 + class x 100 + seat.
        if (row.Column(14) != u"1" || row.Column(13).empty() || plat::LeadingInt(row.Column(13)) / 10000 != c.grade)
            return false;
        break;
    }
    // A row with an empty material code appears only when all materials are chosen, whatever code
    // is asked for.
    return c.allMaterials || (!row.Column(15).empty() && plat::LeadingInt(row.Column(15)) == c.materialCode);
}

} // namespace

// A grade is recognised by its suffix anywhere in the text and read from the leading digits, so
// "3年生" gives 3. The other kinds must match exactly; any other text, even an empty one, selects
// all users.
void ChooseUsers(LoanListChoice& choice, UnicodeStringView entry)
{
    if (entry.find(u"年生") != UnicodeStringView::npos) {
        choice.users = LoanListChoice::Users::Grade;
        choice.grade = plat::LeadingInt(plat::Trim(entry));
        return;
    }
    choice.grade = 0;
    if (entry == u"生徒")
        choice.users = LoanListChoice::Users::Pupils;
    else if (entry == u"職員")
        choice.users = LoanListChoice::Users::Staff;
    else if (entry == u"一般")
        choice.users = LoanListChoice::Users::General;
    else
        choice.users = LoanListChoice::Users::All;
}

// Reads back the "code:name" form FillMaterialKinds builds: "2:abc" gives code 2. An entry without
// a colon means all materials.
void ChooseMaterial(LoanListChoice& choice, UnicodeStringView entry)
{
    const std::size_t colon = entry.find(u':');
    choice.allMaterials = colon == UnicodeStringView::npos;
    choice.materialCode = choice.allMaterials ? 0 : plat::LeadingInt(entry.substr(0, colon));
}

std::vector<LoanRow> BuildLoanList(const std::vector<LoanRow>& rows, const LoanListChoice& choice)
{
    // Sorting pointers avoids moving whole rows; they stay valid because the caller's rows are not
    // changed here.
    std::vector<const LoanRow*> kept;
    for (const LoanRow& row : rows)
        if (Shown(row, choice))
            kept.push_back(&row);
    // Keeps the table index in range: -1 becomes 0 and 9 becomes 7.
    const int entry = std::clamp(choice.sortEntry, 0, 7);
    const int column = kSortColumn[entry];
    if (entry == kYearClassSeatEntry) {
        // An unknown borrower's empty key comes before every pupil's.
        const auto number = [column](const LoanRow* r) {
            return r->Column(column).empty() ? -1 : plat::LeadingInt(r->Column(column));
        };
        std::stable_sort(kept.begin(), kept.end(),
                         [&](const LoanRow* a, const LoanRow* b) { return number(a) < number(b); });
    } else {
        std::stable_sort(kept.begin(), kept.end(), [column](const LoanRow* a, const LoanRow* b) {
            return plat::CompareText(a->Column(column), b->Column(column)) < 0;
        });
    }
    // Reversing also turns round rows with equal keys, so they end up opposite to their incoming
    // order, and unknown borrowers come last.
    if (choice.descending)
        std::reverse(kept.begin(), kept.end());
    std::vector<LoanRow> shown;
    shown.reserve(kept.size());
    for (const LoanRow* row : kept) {
        shown.push_back(*row);
        // Numbered after sorting, so the numbers run 1, 2, 3 in display order; only the copy's
        // column 1 is overwritten.
        shown.back().Column(1) = plat::IntToStr(static_cast<int>(shown.size()));
    }
    return shown;
}

// Returns 0, -1 when the list cannot be loaded, or -2 when it has no lines. In each case the
// all-materials entry is already there.
int FillMaterialKinds(std::vector<UnicodeString>& entries)
{
    entries = {u"全資料"};
    plat::TStringList lines;
    if (!LoadSettingsFile(kMaterialListPath, lines))
        return -1;
    if (lines.Count() == 0)
        return -2;
    for (const UnicodeString& line : lines.Lines()) {
        const std::vector<UnicodeString> fields = plat::SplitCommaText(line);
        if (fields.size() >= 2)
            entries.push_back(fields[0] + u":" + fields[1]);
    }
    return 0;
}

// Nine header lines come first, then the column headings unless only ticked rows are wanted.
std::vector<UnicodeString> LoanListLines(ListFileMode mode, const ShownList& shown, const LoanListHeader& h)
{
    std::vector<UnicodeString> lines;
    lines.push_back(mode == ListFileMode::Saved ? UnicodeString(u"貸出・遅延図書一覧")
                                                : UnicodeString(h.preview ? u"0,1," : u"0,0,"));
    lines.push_back(h.dateText);
    lines.push_back(u"貸出累計：,年度内貸出累計：,貸出残：");
    lines.push_back(h.yearLoans + u"," + h.currentLoans);
    lines.push_back(u"全ての貸出状況");
    lines.push_back(h.userEntry);
    lines.push_back(h.materialEntry);
    lines.push_back(h.sortEntry + (h.descending ? u" 降順" : u" 昇順"));
    lines.push_back(u"");
    if (!h.tickedOnly)
        lines.push_back(u"番号,資料番号,タイトル,利用者ID,所属,利用者名,貸出日,状態,");
    for (std::size_t i = 0; i < shown.rows.size(); ++i) {
        const LoanRow& r = shown.rows[i];
        // A tick list shorter than the rows counts the rest as unticked.
        if (h.tickedOnly && !(i < shown.ticked.size() && shown.ticked[i]))
            continue;
        UnicodeString title = r.Column(3);
        if (mode == ListFileMode::Print && title.size() > kPrintTitleLength)
            title.resize(kPrintTitleLength);
        lines.push_back(r.Column(1) + u"," + r.Column(2) + u"," + title + u"," + r.Column(4) + u"," + r.Column(5) +
                        u"," + r.Column(6) + u"," + r.Column(8) + u"," + r.Column(7) + u"," + r.Column(16));
    }
    return lines;
}

// Builds one line per run of ticked rows with the same borrower in column 4: six leading fields,
// then three per book, so two books give twelve. Unticked rows between do not break a run, but
// another borrower's ticked row does, so the rows should arrive grouped by borrower.
std::vector<UnicodeString> DunningNoticeLines(const ShownList& shown, const LoanListHeader& h)
{
    std::vector<UnicodeString> lines{h.preview ? u"1,1," : u"1,0,", h.schoolName + u"," + h.dateText, u""};
    UnicodeString current, borrower;
    // The flag, not an empty borrower, marks that a line has begun; otherwise a first row with an
    // empty column 4 would be taken as a continuation and lose its leading fields.
    bool open = false;
    for (std::size_t i = 0; i < shown.rows.size(); ++i) {
        if (!(i < shown.ticked.size() && shown.ticked[i]))
            continue;
        const LoanRow& r = shown.rows[i];
        if (open && r.Column(4) == borrower) {
            current += u"," + r.Column(2) + u"," + r.Column(3) + u"," + r.Column(16);
            continue;
        }
        if (open)
            lines.push_back(current);
        open = true;
        borrower = r.Column(4);
        current = r.Column(1) + u"," + r.Column(4) + u"," + r.Column(5) + u"," + r.Column(6) + u",1,1," +
                  r.Column(2) + u"," + r.Column(3) + u"," + r.Column(16);
    }
    // The loop stores a line only when the next borrower begins, so the last one is added here.
    if (open)
        lines.push_back(current);
    return lines;
}

// Print mode passes on the result of WritePrintDataFile; a saved list gives 0 or -1. The log line
// is written even when the file then fails.
int WriteLoanListFile(ListFileMode mode, UnicodeStringView path, const ShownList& shown, const LoanListHeader& header)
{
    WriteLogLine(0, u"003", u"019", u"貸出遅延一覧出力",
                 plat::IntToStr(static_cast<int>(mode)) + u"/" + UnicodeString(path));
    const std::vector<UnicodeString> lines = LoanListLines(mode, shown, header);
    if (mode == ListFileMode::Print)
        return WritePrintDataFile(path, lines);
    plat::TStringList list;
    for (const UnicodeString& line : lines)
        list.Add(line);
    return list.SaveToFile(path) == 0 ? 0 : -1;
}

// With nothing ticked the file still gets its three header lines.
int WriteDunningNoticeFile(UnicodeStringView path, const ShownList& shown, const LoanListHeader& header)
{
    WriteLogLine(0, u"004", u"020", u"督促状個別印刷", path);
    return WritePrintDataFile(path, DunningNoticeLines(shown, header));
}

} // namespace sx::overdue
