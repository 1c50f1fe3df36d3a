#include "maintenance/LogView.h"

#include <algorithm>

#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/MenuLists.h"
#include "common/TerminalSettings.h"
#include "platform/FileIO.h"

namespace sx::maintenance {
namespace {

UnicodeString JoinPlain(const std::vector<UnicodeString>& fields, std::size_t first, std::size_t count)
{
    UnicodeString text;
    for (std::size_t i = first; i < first + count && i < fields.size(); ++i) {
        if (i > first)
            text += u',';
        text += fields[i];
    }
    return text;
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
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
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
    if (LoadSettingsLines(kMenuListPath, lines) != SettingsLoad::Read)
        WriteLogLine(7, u"004", u"717", u"メニューリストリードエラー", u"不在");
    for (const UnicodeString& line : lines.Lines()) {
        const std::vector<UnicodeString> fields = plat::SplitCommaText(line);
        if (fields.size() >= 8)
            names.SetName(plat::LeadingInt(fields[1]), fields[2]);
    }
    if (names.Name(37).empty())
        names.SetName(37, u"ログ閲覧");
}

int LogView::Load(int index)
{
    rows.clear();
    loaded.Clear();
    m_fields.clear();
    if (list.empty())
        return -1;
    std::size_t at = 0;
    if (index < 0) {
        const auto day = std::find_if(list.begin(), list.end(),
                                      [](const UnicodeString& name) { return name.empty() || name[0] != u'S'; });
        at = day == list.end() ? 0 : static_cast<std::size_t>(day - list.begin());
    } else {
        at = std::min(static_cast<std::size_t>(index), list.size() - 1);
    }
    shownFile = list[at];
    const UnicodeString path = LogFilePath(shownFile);
    plat::TStringList lines;
    const int err = lines.LoadFromFile(path, plat::TextEncoding::Cp932);
    if (err == ENOENT)
        return -2;
    if (err != 0) {
        ShowFileError(path, err, false);
        return -3;
    }
    const std::size_t need = static_cast<std::size_t>(RequiredFields(mode));
    m_fields.reserve(static_cast<std::size_t>(lines.Count()));
    loaded.BeginUpdate();
    for (const UnicodeString& line : lines.Lines()) {
        std::vector<UnicodeString> fields = plat::SplitCommaText(line);
        if (fields.size() < need || (fields[0].empty() && fields[1].empty() && fields[2].empty()))
            continue;
        loaded.Add(line);
        m_fields.push_back(std::move(fields));
    }
    loaded.EndUpdate();
    return 0;
}

void LogView::ShowSorted(int column, const MenuNames& names)
{
    const std::size_t n = static_cast<std::size_t>(RequiredFields(mode));
    const std::size_t k = static_cast<std::size_t>(std::max(0, column));
    // Each entry remembers its line, so a row is filled from the line's
    // fields as read instead of splitting the entry again.
    struct Entry {
        UnicodeString text;
        std::size_t line;
    };
    std::vector<Entry> entries;
    entries.reserve(m_fields.size());
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const std::vector<UnicodeString>& fields = m_fields[i];
        if (fields.size() < n)
            continue;
        UnicodeString text = k < fields.size() ? fields[k] : UnicodeString();
        text += u',';
        text += JoinPlain(fields, 0, n);
        entries.push_back({std::move(text), i});
    }
    // The order of the sorted list, equal entries in file order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return plat::CompareText(a.text, b.text) < 0; });

    sorted.Clear();
    sorted.BeginUpdate();
    rows.clear();
    rows.reserve(std::min<std::size_t>(entries.size(), kMaxShownLines));
    for (Entry& entry : entries) {
        if (rows.size() < static_cast<std::size_t>(kMaxShownLines)) {
            const std::vector<UnicodeString>& f = m_fields[entry.line];
            LogRow row;
            if (mode == LogViewMode::Day) {
                for (std::size_t c = 0; c < 8; ++c)
                    row[c] = f[c];
                const int m = row[1].empty() ? 0 : plat::LeadingInt(row[1]);
                row[1] += u':';
                row[1] += names.Name(m);
            } else {
                const std::size_t columns[] = {0, 1, 4, 5, 6};
                for (std::size_t i = 0; i < 5; ++i)
                    row[columns[i]] = f[i];
            }
            if (row[1] == u"0:")
                row[1] = u"0:スタートメニュー";
            rows.push_back(std::move(row));
        }
        sorted.Add(entry.text);
    }
    sorted.EndUpdate();
}

const UnicodeString& LogView::Cell(int col, int row) const
{
    static const UnicodeString none;
    if (row < 1 || col < 0 || col >= kLogColumns || static_cast<std::size_t>(row) > rows.size())
        return none;
    return rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col)];
}

int LogView::Filter(int col, int row)
{
    selection = Cell(col, row);
    if (Cell(1, row).empty() || col <= 0 || col >= kLogColumns)
        return 0;
    const int code = plat::LeadingInt(Cell(3, row));
    const UnicodeString value = selection;
    // Every shown row is looked at, also rows without a time (a menu that
    // logs no time sorts them first).
    std::vector<LogRow> kept;
    for (const LogRow& r : rows)
        if (r[static_cast<std::size_t>(col)] == value)
            kept.push_back(r);
    rows = std::move(kept);
    return code >= 1 && code <= 999 ? code : 0;
}

void LogView::ToggleHighlight(int group)
{
    highlight = highlight >= 0 ? -1 : group;
}

int LogView::CodeGroup(int row) const
{
    return plat::LeadingInt(Cell(3, row)) / 100;
}

int PageTop()
{
    return 1;
}

int PageUp(int topRow)
{
    return topRow >= 18 ? topRow - kPageRows : 1;
}

int PageDown(int topRow, int entries)
{
    int v = topRow + kPageRows;
    if (v > 5000)
        v = 4985;
    if (v > entries)
        v = entries - 15;
    return std::max(1, v);
}

int PageBottom(int entries)
{
    return std::clamp(entries - 15, 1, 4985);
}

} // namespace sx::maintenance
