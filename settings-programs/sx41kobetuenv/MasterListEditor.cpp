/*
 * Reads a numbered list file into grid cells, checks and completes the rows, and writes them back
 * with unedited lines kept as they were. Open or OpenFetched comes first and sets the kind, the
 * lock mode and whether saving is allowed; Save then builds the lines from the cells and replaces
 * the file. For each grid row the editor remembers the line it came from, that line's place in the
 * file and the cells as read, and lines beyond the grid are kept as a tail. After a successful
 * write this memory is rebuilt, so that the next Save compares with the new file.
 */
#include "settings-programs/sx41kobetuenv/MasterListEditor.h"

#include "common/DailyLog.h"
#include "common/MasterListFiles.h"
#include "common/SharedFileLock.h"
#include "common/UiHooks.h"
#include "platform/StringList.h"
#include "settings/KeyedLineFile.h"
#include "settings/MasterLists.h"

namespace sx {
namespace {

// The position is the kind less one, so the order must not change: Save tests for kind 1, and
// FixedNames for kinds 2 and 8. The second text is the lock's name, which has to be the same in
// everything that shares the list.
const MasterKindInfo kKinds[9] = {
    {kShopListPath, u"mise", u"受入書店の設定", u"　　書店名"},
    {kReceivingListPath, u"syubetu", u"受入種別の設定", u"　　種別名"},
    {kExpenseListPath, u"himoku", u"支出費目の設定", u"　　費目名"},
    {kSpecialShelfListPath, u"betu", u"別置の設定", u"　　別置名"},
    {kShelfListPath, u"tana", u"書棚の設定", u"　　書棚名"},
    {kSubjectListPath, u"kyouka", u"教科の設定", u"　　教科名"},
    {kClassListPath, u"kumi", u"クラス名の設定", u"　　クラス名"},
    {kMaterialListPath, u"siryou", u"資料種別の設定", u"　　資料種別名"},
    {u"\\SHELVXGYO\\SXI\\TIIKI.txt", u"tiiki", u"学校地域の設定", u"　　学校地域名"},
};

// The fixed entries of kinds 2 and 8, row by row from row 1.
const std::vector<UnicodeString>& FixedNames(int kind)
{
    // Static, so the references returned stay valid after the call; kinds without fixed entries
    // get the empty list, not an error.
    static const std::vector<UnicodeString> none, syubetu{u"購入"}, siryou{u"図書", u"AV資料", u"雑誌"};
    return kind == 2 ? syubetu : kind == 8 ? siryou : none;
}

// Starts at row 1, so whatever the caller has in row 0 survives.
void BlankRows(MasterCells& cells)
{
    for (int row = 1; row <= kMasterRows; ++row)
        for (int col = 0; col < 5; ++col)
            cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)].clear();
}

const UnicodeString& Name(const MasterCells& cells, int row)
{
    return cells[static_cast<std::size_t>(row)][1];
}

// A row's line: its cells from column 0 on, each followed by a comma, up to
// the first blank cell, at most columns 0 to 5. The name as the lists store
// it, so it reads back as one field.
UnicodeString RowLine(const MasterRow& row)
{
    // Code 3 and name A followed by a blank cell give "3,A,", with the comma after the last field
    // kept.
    UnicodeString line;
    for (std::size_t col = 0; col < 6 && !row[col].empty(); ++col)
        line += (col == 1 ? StorableMasterName(row[col]) : row[col]) + u",";
    return line;
}

// Cells beyond the line's last field keep what they held, so the row passed in should be blank.
// Fields beyond the row's width are not shown, but they survive in the remembered line as long as
// the row is not edited.
void RowFromLine(MasterRow& row, UnicodeStringView line)
{
    const std::vector<UnicodeString> fields = plat::SplitCommaText(line);
    for (std::size_t col = 0; col < fields.size() && col < row.size(); ++col)
        row[col] = fields[col];
}

void LogSaveFailure(const UnicodeString& place, const UnicodeString& detail)
{
    WriteLogLine(7, place, u"704", u"個別館保存失敗", detail);
}

} // namespace

MasterCells EmptyMasterCells()
{
    // One row more than the list can hold, because list rows count from 1 and row 0 is not one of
    // them.
    return MasterCells(kMasterRows + 1);
}

const MasterKindInfo* MasterKindOf(int kind)
{
    // Kind 1 gives the first entry and kind 9 the last; 0 and 10 give null, which callers must
    // test for.
    return kind >= 1 && kind <= 9 ? &kKinds[kind - 1] : nullptr;
}

const std::vector<UnicodeString>& DiscountRounding()
{
    static const std::vector<UnicodeString> items{u"0:税と一括計算", u"1:切り捨て", u"2:四捨五入"};
    return items;
}

const std::vector<UnicodeString>& TaxRounding()
{
    static const std::vector<UnicodeString> items{u"0:切り捨て", u"1:四捨五入"};
    return items;
}

// For kind 8, rows 1 to 3 are fixed and row 4 is not; for kind 2 only row 1 is.
bool IsFixedMasterRow(int kind, int row)
{
    return row >= 1 && row <= static_cast<int>(FixedNames(kind).size());
}

// Writes only the name column, so the codes in column 0 stay as they are; the cells must already
// have a row for each fixed name.
void PutFixedMasterNames(int kind, MasterCells& cells)
{
    const std::vector<UnicodeString>& names = FixedNames(kind);
    for (std::size_t i = 0; i < names.size(); ++i)
        cells[i + 1][1] = names[i];
}

// In a full grid the result is kMasterRows + 1, which is past the last row and must not be used as
// an index.
int FirstNamelessRow(const MasterCells& cells)
{
    int row = 1;
    while (row <= kMasterRows && !Name(cells, row).empty())
        ++row;
    return row;
}

// Counts codes only down to the first nameless row. Codes 1, 7 and 3 give 8: gaps are not filled,
// and a list with no names starts at 1.
int NextMasterCode(const MasterCells& cells)
{
    int highest = 0;
    for (int row = 1; row <= kMasterRows && !Name(cells, row).empty(); ++row)
        highest = std::max(highest, plat::LeadingInt(cells[static_cast<std::size_t>(row)][0]));
    return highest + 1;
}

// Gives a code to the first nameless row below topRow and returns that row, or 0 if there is none.
// With topRow 0 and codes 1, 2 and 9 in rows 1 to 3, row 4 gets 10. A code already standing in the
// nameless row is replaced.
int NumberNextMasterRow(MasterCells& cells, int topRow)
{
    int next = NextMasterCode(cells);
    for (int row = std::max(1, topRow + 1); row <= kMasterRows; ++row) {
        MasterRow& r = cells[static_cast<std::size_t>(row)];
        if (r[1].empty()) {
            r[0] = plat::IntToStr(next);
            return row;
        }
        // Named rows passed on the way may lie below a gap where NextMasterCode stopped, so their
        // codes must raise the number too.
        next = std::max(next, plat::LeadingInt(r[0]) + 1);
    }
    return 0;
}

// A lone digit becomes the full choice: 2 in column 3 gives "2:四捨五入". In column 4 there are only
// two choices, so 2 comes back as typed, as does text in other columns.
UnicodeString ShopPickText(int col, const UnicodeString& typed)
{
    const std::vector<UnicodeString>& items = col == 3 ? DiscountRounding() : TaxRounding();
    if ((col == 3 || col == 4) && typed.size() == 1) {
        const int n = typed[0] - u'0';
        if (n >= 0 && n < static_cast<int>(items.size()))
            return items[static_cast<std::size_t>(n)];
    }
    return typed;
}

// Fills columns 2 to 4 of each row that has both code and name. RowLine stops at a blank cell, so
// a gap there would cut the line short.
void NormaliseShopRows(MasterCells& cells)
{
    for (int row = 1; row <= kMasterRows; ++row) {
        MasterRow& r = cells[static_cast<std::size_t>(row)];
        // A row without a code is left alone, even if it has a name.
        if (r[0].empty())
            continue;
        if (r[1].empty()) {
            for (std::size_t col = 2; col <= 5; ++col)
                r[col].clear();
            continue;
        }
        // Negative numbers are raised to 0, so -5 is stored as 0.
        r[2] = plat::IntToStr(std::max(0, plat::LeadingInt(r[2])));
        const auto starts = [](const UnicodeString& text, char16_t c) { return !text.empty() && text[0] == c; };
        // Only the first character decides, and anything other than 1 or 2, a blank included,
        // falls back to choice 0.
        r[3] = starts(r[3], u'1') ? DiscountRounding()[1] : starts(r[3], u'2') ? DiscountRounding()[2]
                                                                               : DiscountRounding()[0];
        r[4] = starts(r[4], u'1') ? TaxRounding()[1] : TaxRounding()[0];
    }
}

MasterListEditor::MasterListEditor() = default;
MasterListEditor::~MasterListEditor() = default;

bool MasterListEditor::HoldsLock() const
{
    return m_lock && m_lock->Taken();
}

// Harmless when no lock is held, so the other methods call it without checking first.
void MasterListEditor::Release()
{
    m_lock.reset();
}

void MasterListEditor::NoteWritten(const MasterCells& cells, const std::vector<UnicodeString>& lines)
{
    m_rowLine.assign(kMasterRows + 1, UnicodeString());
    m_rowPlace.assign(kMasterRows + 1, -1);
    m_readCells = EmptyMasterCells();
    m_tail.clear();
    m_tailPlace.clear();
    std::size_t at = 0;
    for (int row = 1; row <= kMasterRows && at < lines.size(); ++row) {
        const MasterRow& r = cells[static_cast<std::size_t>(row)];
        if (r[1].empty()) {
            if (m_kind == kRegionKind)
                continue;
            break;
        }
        m_rowLine[static_cast<std::size_t>(row)] = lines[at];
        m_rowPlace[static_cast<std::size_t>(row)] = static_cast<int>(at);
        // Filled from the stored line and not from the grid, since storing may have changed the
        // name; a grid row that differs then counts as edited.
        RowFromLine(m_readCells[static_cast<std::size_t>(row)], lines[at]);
        ++at;
    }
    for (; at < lines.size(); ++at) {
        m_tail.push_back(lines[at]);
        m_tailPlace.push_back(static_cast<int>(at));
    }
}

// Returns 0 when rows were read, otherwise one of the kMaster codes, with the cells blank from
// BlankRows. A missing or empty list can still be saved, while a refused lock or an unreadable
// file leaves m_saveable false.
int MasterListEditor::Open(int kind, int owner, int lockMode, MasterCells& cells, int* topRow)
{
    // The previous list's lock goes first, so one editor never holds two.
    Release();
    m_kind = kind;
    m_owner = owner;
    m_lockMode = lockMode;
    m_saveable = false;
    m_rowLine.assign(kMasterRows + 1, UnicodeString());
    m_rowPlace.assign(kMasterRows + 1, -1);
    m_readCells = EmptyMasterCells();
    m_tail.clear();
    m_tailPlace.clear();
    if (cells.size() != static_cast<std::size_t>(kMasterRows + 1))
        cells = EmptyMasterCells();
    BlankRows(cells);
    if (topRow)
        *topRow = 1;
    const MasterKindInfo* info = MasterKindOf(kind);
    if (!info)
        return kMasterMissing;
    // The lock is taken before the file is read, so what is read cannot be changed meanwhile by
    // others that honour the same lock. Other modes read without it.
    if (lockMode == 2 || lockMode == 3) {
        m_lock = std::make_unique<SharedFileLock>(info->lockName, owner, true);
        if (!m_lock->Taken()) {
            m_lock.reset();
            ShowMessageBox(u"排他制御により処理が抑制されました！", u"", plat::MB_OK);
            return kMasterLockRefused;
        }
    }
    KeyedLineFile file(info->path);
    SettingsFileState state = file.Read();
    if (state == SettingsFileState::Missing && !FixedNames(kind).empty()) {
        std::vector<UnicodeString> lines;
        const std::vector<UnicodeString>& names = FixedNames(kind);
        // Codes follow the order of the names, so kind 8 starts with "1,図書", "2,AV資料" and "3,雑誌".
        for (std::size_t i = 0; i < names.size(); ++i)
            lines.push_back(plat::IntToStr(static_cast<int>(i) + 1) + u"," + names[i]);
        bool created = false;
        state = file.ReadOrCreate(lines, &created);
        if (state == SettingsFileState::Unreadable)
            return kMasterUnreadable;
    }
    if (state == SettingsFileState::Unreadable) {
        file.ShowReadError();
        return kMasterUnreadable;
    }
    // Set before the missing and empty returns, so that a first list can be entered and saved.
    m_saveable = true;
    if (state == SettingsFileState::Missing)
        return kMasterMissing;
    const int count = file.Count();
    if (count == 0)
        return kMasterEmpty;
    for (int i = 0; i < count; ++i) {
        if (i < kMasterRows) {
            const std::size_t row = static_cast<std::size_t>(i) + 1;
            m_rowLine[row] = file.Line(i);
            m_rowPlace[row] = i;
            RowFromLine(cells[row], file.Line(i));
            // The second copy stays untouched while the grid is edited; Lines compares against it
            // to find the edited rows.
            RowFromLine(m_readCells[row], file.Line(i));
        } else {
            // Lines that do not fit the grid are kept so that Save puts them back instead of
            // losing them.
            m_tail.push_back(file.Line(i));
            m_tailPlace.push_back(i);
        }
    }
    // Scrolls a long list near to its end: 11 lines give top row 5, while 10 or fewer stay at 1.
    if (topRow && count > 10)
        *topRow = std::min(count, kMasterRows) - 6;
    return 0;
}

// Prepares for saving rows that did not come from the local file. Nothing is read or locked here,
// and with no remembered lines or tail, Save builds each line from the cells and keeps nothing of
// the old list.
void MasterListEditor::OpenFetched(int kind, int owner, int lockMode)
{
    Release();
    m_kind = kind;
    m_owner = owner;
    m_lockMode = lockMode;
    m_rowLine.assign(kMasterRows + 1, UnicodeString());
    m_rowPlace.assign(kMasterRows + 1, -1);
    m_readCells = EmptyMasterCells();
    m_tail.clear();
    m_tailPlace.clear();
    m_saveable = MasterKindOf(kind) != nullptr;
}

// Builds the whole new file and, through from, the old place of each line, with -1 for a line
// built anew. A nameless row is skipped in the region list but ends the rows of other kinds.
std::vector<UnicodeString> MasterListEditor::Lines(const MasterCells& cells, std::vector<int>* from) const
{
    std::vector<UnicodeString> lines;
    std::vector<int> places;
    for (int row = 1; row <= kMasterRows; ++row) {
        const std::size_t at = static_cast<std::size_t>(row);
        const MasterRow& r = cells[at];
        if (r[1].empty()) {
            if (m_kind == kRegionKind)
                continue;
            break;
        }
        // A row as it was read goes back as its line was.
        if (at < m_rowPlace.size() && m_rowPlace[at] >= 0 && r == m_readCells[at]) {
            // The original text goes back, not a rebuilt line, because RowLine could drop fields
            // that the grid does not show.
            lines.push_back(m_rowLine[at]);
            places.push_back(m_rowPlace[at]);
        } else {
            lines.push_back(RowLine(r));
            places.push_back(-1);
        }
    }
    lines.insert(lines.end(), m_tail.begin(), m_tail.end());
    places.insert(places.end(), m_tailPlace.begin(), m_tailPlace.end());
    if (from)
        *from = std::move(places);
    return lines;
}

// Returns 0 on success, -1 for an unknown kind, -3 when saving is not allowed, and otherwise the
// error of the read or write. For kind 1 the caller's cells are changed as well.
int MasterListEditor::Save(MasterCells& cells)
{
    const MasterKindInfo* info = MasterKindOf(m_kind);
    if (!info) {
        LogSaveFailure(u"001", u"/項目番号範囲外");
        return -1;
    }
    const UnicodeString title = info->title;
    if (!m_saveable) {
        // A list that could not be read or locked: its blank grid must not replace the file.
        LogSaveFailure(u"003", title + u"/ファイル保存失敗");
        return -3;
    }
    // Has to come before Lines, which would otherwise build the lines from the unnormalised cells.
    if (m_kind == 1)
        NormaliseShopRows(cells);
    std::vector<int> from;
    const std::vector<UnicodeString> lines = Lines(cells, &from);
    KeyedLineFile file(info->path);
    // The file as it stands gives the bytes of the lines kept; one that
    // cannot be read now is not written over.
    if (file.Read() == SettingsFileState::Unreadable) {
        file.ShowReadError();
        LogSaveFailure(u"003", title + u"/ファイル保存失敗");
        Release();
        // Falls back to -3 so that a failed read can never be returned as 0, which means success.
        return file.Error() != 0 ? file.Error() : -3;
    }
    file.Replace(lines, from);
    // Asked before Release, while the answer still holds. The write is told to lock only if the
    // mode wants a lock and none has been held since Open, as after OpenFetched or an earlier
    // Save.
    const bool held = HoldsLock();
    const SettingsLock lock{UnicodeString(info->lockName), m_owner, !held && (m_lockMode == 2 || m_lockMode == 3)};
    const int result = file.Write(lock);
    // The lock goes whether or not the write succeeded, so a repeated Save leaves the locking to
    // the write.
    Release();
    if (result != 0) {
        LogSaveFailure(u"003", title + u"/ファイル保存失敗");
        return result;
    }
    WriteLogLine(0, u"002", u"012", u"個別館保存", title);
    // Reached only after a good write; after a failure the old memory stays, and a retry compares
    // with the lines read before.
    NoteWritten(cells, lines);
    return 0;
}

} // namespace sx
