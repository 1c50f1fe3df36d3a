/*
 * Turns one log file into sorted grid rows. Load reads the file picked from `list` into a single
 * decoded text and cuts it into views, eight cells to a kept line. ShowSorted then orders line
 * numbers instead of texts and copies the leading ones into `rows`, which Cell, Filter and
 * CodeGroup read. Filter shrinks `rows` alone, so another ShowSorted brings the full set back
 * without reading the file again. The paging functions hold no state and work from the numbers
 * passed in.
 */
#include "maintenance/LogView.h"

#include <algorithm>

#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/MenuLists.h"
#include "common/TerminalSettings.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"

namespace sx::maintenance {
namespace {

// Folds a to z and leaves other characters, full-width letters included, to compare by their code
// unit.
char16_t UpperAscii(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
}

// The order of two sort entries as their texts joined by commas would
// compare by CompareText (key first, then the line's fields), taken field by
// field so that no entry text is built. `field(e, i)` is field i of entry e.
template <class FieldOf>
int CompareJoined(std::uint32_t a, std::uint32_t b, std::size_t count, const FieldOf& field)
{
    for (std::size_t i = 0; i < count; ++i) {
        const UnicodeStringView x = field(a, i), y = field(b, i);
        const std::size_t m = std::min(x.size(), y.size());
        for (std::size_t j = 0; j < m; ++j) {
            const int cx = UpperAscii(x[j]), cy = UpperAscii(y[j]);
            if (cx != cy)
                return cx - cy;
        }
        if (x.size() == y.size())
            continue;
        // No comma follows the last field, so here the shorter text is simply the smaller one.
        if (i + 1 == count)
            return x.size() < y.size() ? -1 : 1;
        // The shorter field's comma meets the longer field's next character.
        const int next = UpperAscii(x.size() < y.size() ? y[m] : x[m]);
        // "AB" against "ABC" compares the comma (44) with C (67), giving -23, so "AB" comes first.
        // Against "AB" plus a blank (32) the result is 12 and the longer field comes first, just
        // as in the joined texts.
        if (next != u',')
            return x.size() < y.size() ? u',' - next : next - u',';
        // A quoted field holding a comma: only the joined texts tell.
        UnicodeString jx, jy;
        for (std::size_t k = 0; k < count; ++k) {
            if (k > 0) {
                jx += u',';
                jy += u',';
            }
            jx += field(a, k);
            jy += field(b, k);
        }
        return plat::CompareText(jx, jy);
    }
    return 0;
}

} // namespace

UnicodeString LogFilePath(UnicodeStringView name)
{
    return UnicodeString(kLogFolder) + u"\\" + UnicodeString(name);
}

int RequiredFields(LogViewMode mode)
{
    return mode == LogViewMode::Day ? 8 : 5;
}

const LogHeadings& DayHeadingsAtStart()
{
    static const LogHeadings h{u"時刻", u"メニュー", u"位置", u"コード", u"コメント", u"ログデータ", u"端末", u"ユーザー"};
    return h;
}

const LogHeadings& DayHeadingsOnReturn()
{
    static const LogHeadings h{u"時刻",       u"メニュー番号", u"位置", u"コード", u"コメント",
                               u"ログデータ", u"端末",         u"ユーザー"};
    return h;
}

const LogHeadings& SetupHeadings()
{
    static const LogHeadings h{u"時刻", u"内容", u"", u"", u"コメント", u"端末", u"ユーザー", u""};
    return h;
}

int ListLogFiles(LogViewMode mode, std::vector<UnicodeString>& names)
{
    names.clear();
    std::vector<UnicodeString> found;
    const UnicodeString pattern = mode == LogViewMode::Setup ? u"SETUP_*.log" : u"*.log";
    plat::ListDirectory(kLogFolder, pattern, found, plat::EntryKind::Files);
    std::sort(found.begin(), found.end());
    // Names such as 20260410.log sort by date as plain text, so walking the sorted list backwards
    // gives the newest first.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        // The pattern "*.log" matches the set-up logs too, so the day view has to drop them here.
        if (mode == LogViewMode::Day && it->find(u"SETUP") != UnicodeString::npos)
            continue;
        // Only normal files count: a link leading to a folder or a FIFO is no log.
        if (!plat::FileExists(LogFilePath(*it)))
            continue;
        names.push_back(*it);
    }
    return names.empty() ? -1 : 0;
}

const UnicodeString& MenuNames::Name(int menu) const
{
    static const UnicodeString none;
    // A number outside the table gives an empty name instead of an error; the static string keeps
    // the returned reference valid.
    if (menu < 0 || menu >= kLogGridRows)
        return none;
    return m_names[static_cast<std::size_t>(menu)];
}

void MenuNames::SetName(int menu, UnicodeStringView name)
{
    if (menu >= 0 && menu < kLogGridRows)
        m_names[static_cast<std::size_t>(menu)] = UnicodeString(name);
}

void MenuNames::Clear()
{
    std::fill(m_names.begin(), m_names.end(), UnicodeString());
}

void LoadMenuNames(MenuNames& names)
{
    plat::TStringList lines;
    // A failed read is logged but does not end the function, so row 37 still gets its default name
    // below.
    if (LoadSettingsLines(kMenuListPath, lines) != SettingsLoad::Read)
        WriteLogLine(7, u"004", u"717", u"メニューリストリードエラー", u"不在");
    for (const UnicodeString& line : lines.Lines()) {
        const std::vector<UnicodeString> fields = plat::SplitCommaText(line);
        // Field 1 is the menu number and field 2 its name. When a number occurs twice the later
        // line wins, and SetName ignores numbers outside the table.
        if (fields.size() >= 8)
            names.SetName(plat::LeadingInt(fields[1]), fields[2]);
    }
    if (names.Name(37).empty())
        names.SetName(37, u"ログ閲覧");
}

int LogView::Load(int index)
{
    // Emptied before anything can fail, so an early return leaves no rows of the previous file.
    // The cells are views into the old text and must go no later than it does.
    rows.clear();
    m_lines.clear();
    m_cells.clear();
    m_order.clear();
    m_text.reset();
    if (list.empty())
        return -1;
    std::size_t at = 0;
    if (index < 0) {
        // In a newest-first list, names beginning with S stand before those beginning with a
        // digit, so the first name without S is the newest day log. If there is none, entry 0 is
        // taken.
        const auto day = std::find_if(list.begin(), list.end(),
                                      [](const UnicodeString& name) { return name.empty() || name[0] != u'S'; });
        at = day == list.end() ? 0 : static_cast<std::size_t>(day - list.begin());
    } else {
        at = std::min(static_cast<std::size_t>(index), list.size() - 1);
    }
    // Set before the read, so after -2 or -3 it still names the file that was tried.
    shownFile = list[at];
    const UnicodeString path = LogFilePath(shownFile);
    std::string bytes;
    const int err = plat::ReadWholeFile(path, bytes);
    if (err == ENOENT)
        return -2;
    if (err != 0) {
        ShowFileError(path, err, false);
        return -3;
    }
    // The text lives in a shared heap object, so handing the pointer to m_text at the end does not
    // move the characters the views point to.
    auto text = std::make_shared<Text>();
    text->text = plat::DecodeText(bytes, plat::TextEncoding::Cp932);
    bytes = std::string();
    const UnicodeStringView all = text->text;

    // One split of each line: the lines are views into the text, the fields
    // views into the lines; only a field with doubled quotes is copied.
    const std::size_t need = static_cast<std::size_t>(RequiredFields(mode));
    std::vector<plat::DelimitedField> fields;
    const std::size_t n = all.size();
    std::size_t p = 0;
    while (p < n) {
        const std::size_t begin = p;
        // CR, LF, CR LF and U+0000 each end one line. For "a\r\nb" the scan stops at 1, skips to 3
        // and starts the next line at b. Each turn consumes at least one character, so the loop
        // ends.
        while (p < n && all[p] != u'\r' && all[p] != u'\n' && all[p] != u'\0')
            ++p;
        const UnicodeStringView line = all.substr(begin, p - begin);
        if (p < n && all[p] == u'\0')
            ++p;
        else {
            if (p < n && all[p] == u'\r')
                ++p;
            if (p < n && all[p] == u'\n')
                ++p;
        }
        plat::SplitDelimitedViews(line, u',', u'"', false, fields);
        // The count is tested first; since `need` is at least 5, fields 0 to 2 exist when they are
        // looked at.
        if (fields.size() < need || (fields[0].text.empty() && fields[1].text.empty() && fields[2].text.empty()))
            continue;
        m_lines.push_back({begin, line.size()});
        // Exactly kLogColumns cells are added per kept line, with empty ones as padding.
        // ShowSorted relies on this: the cells of line i start at i * kLogColumns.
        for (std::size_t c = 0; c < kLogColumns; ++c) {
            if (c >= fields.size())
                m_cells.emplace_back();
            else if (fields[c].doubled)
                m_cells.push_back(text->unquoted.emplace_back(plat::UnquotedField(fields[c], u'"')));
            else
                m_cells.push_back(fields[c].text);
        }
    }
    m_text = std::move(text);
    return 0;
}

UnicodeStringView LogView::LoadedLine(int index) const
{
    // The range check also covers a view with nothing loaded, where m_text is null.
    if (index < 0 || static_cast<std::size_t>(index) >= m_lines.size())
        return {};
    const Line& line = m_lines[static_cast<std::size_t>(index)];
    return UnicodeStringView(m_text->text).substr(line.begin, line.length);
}

plat::TStringList LogView::LoadedLines() const
{
    plat::TStringList lines;
    lines.BeginUpdate();
    for (int i = 0; i < LoadedCount(); ++i)
        lines.Add(LoadedLine(i));
    lines.EndUpdate();
    return lines;
}

void LogView::ShowSorted(int column, const MenuNames& names)
{
    const std::size_t n = static_cast<std::size_t>(RequiredFields(mode));
    const std::size_t k = static_cast<std::size_t>(std::clamp(column, 0, kLogColumns - 1));
    const UnicodeStringView* cells = m_cells.data();
    // Entry i: the key (field k, empty past the line's end), then fields 0 to n-1.
    const auto field = [cells, k](std::uint32_t line, std::size_t i) {
        const UnicodeStringView* f = cells + std::size_t{line} * kLogColumns;
        return i == 0 ? f[k] : f[i - 1];
    };
    m_order.resize(m_lines.size());
    for (std::size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = static_cast<std::uint32_t>(i);
    // Equal entries stay in file order.
    std::stable_sort(m_order.begin(), m_order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return CompareJoined(a, b, n + 1, field) < 0;
    });

    rows.clear();
    const std::size_t shown = std::min<std::size_t>(m_order.size(), kMaxShownLines);
    rows.resize(shown);
    for (std::size_t r = 0; r < shown; ++r) {
        const UnicodeStringView* f = cells + std::size_t{m_order[r]} * kLogColumns;
        LogRow& row = rows[r];
        if (mode == LogViewMode::Day) {
            for (std::size_t c = 0; c < 8; ++c)
                if (c != 1)
                    row[c].assign(f[c]);
            // The number is shown as written in the file and only the lookup uses its value: "37"
            // becomes "37:ログ閲覧" under the default name. An empty field looks up menu 0.
            const int m = f[1].empty() ? 0 : plat::LeadingInt(f[1]);
            const UnicodeString& name = names.Name(m);
            row[1].reserve(f[1].size() + 1 + name.size());
            row[1].assign(f[1]);
            row[1] += u':';
            row[1] += name;
        } else {
            // The five set-up fields go under the filled headings of SetupHeadings; columns 2, 3
            // and 7 stay empty.
            const std::size_t columns[] = {0, 1, 4, 5, 6};
            for (std::size_t i = 0; i < 5; ++i)
                row[columns[i]].assign(f[i]);
        }
        // The text is exactly "0:" when the table has no name for menu 0.
        if (row[1] == u"0:")
            row[1] = u"0:スタートメニュー";
    }
}

const UnicodeString& LogView::Cell(int col, int row) const
{
    static const UnicodeString none;
    // Grid row 1 is rows[0]. The heading row and positions outside the grid read as empty text,
    // which Filter and CodeGroup rely on instead of checking the row themselves.
    if (row < 1 || col < 0 || col >= kLogColumns || static_cast<std::size_t>(row) > rows.size())
        return none;
    return rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col)];
}

int LogView::Filter(int col, int row)
{
    selection = Cell(col, row);
    // A row outside the grid also stops here, because Cell gives empty text for it. A click on
    // column 0 sets the selection without narrowing.
    if (Cell(1, row).empty() || col <= 0 || col >= kLogColumns)
        return 0;
    // Read before `rows` is replaced, since afterwards the same row number can mean another entry.
    // In the set-up view column 3 is empty, so the result is 0.
    const int code = plat::LeadingInt(Cell(3, row));
    const UnicodeString value = selection;
    // Every shown row is looked at, also rows without a time (a menu that
    // logs no time sorts them first).
    std::vector<LogRow> kept;
    // Works on the rows now shown, so a second click narrows the first result further. The sort
    // order is left alone, and SortedCount with it.
    for (const LogRow& r : rows)
        if (r[static_cast<std::size_t>(col)] == value)
            kept.push_back(r);
    rows = std::move(kept);
    return code >= 1 && code <= 999 ? code : 0;
}

void LogView::ToggleHighlight(int group)
{
    // With group 2 lit, a click on 7 just switches 2 off; a second click lights 7.
    highlight = highlight >= 0 ? -1 : group;
}

int LogView::CodeGroup(int row) const
{
    // Code 631 belongs to group 6.
    return plat::LeadingInt(Cell(3, row)) / 100;
}

int PageTop()
{
    return 1;
}

int PageUp(int topRow)
{
    // 18 is the lowest top row that can go back a full page: 18 - 17 = 1. Anything less would
    // reach the heading row or below.
    return topRow >= 18 ? topRow - kPageRows : 1;
}

int PageDown(int topRow, int entries)
{
    int v = topRow + kPageRows;
    if (v > 5000)
        v = 4985;
    // With 68 entries, row 52 leads to 69, which is past the end, so the top becomes 53. With 10
    // entries 18 becomes -5, which the last line raises to 1.
    if (v > entries)
        v = entries - 15;
    return std::max(1, v);
}

int PageBottom(int entries)
{
    // 100 entries give 85, 10 give 1 and 6,000 give 4985.
    return std::clamp(entries - 15, 1, 4985);
}

} // namespace sx::maintenance
