/*
 * Converts two of this PC's settings files, one for cataloguing and one for searching, into page
 * models and back. Reading loads the lines, or creates the file with its defaults, then walks them
 * key by key into the page. Saving rebuilds the lines from the page alone and replaces the file's
 * content. The page's readError joins the two halves: a failed read sets it, and the later save
 * then refuses to write. A page must therefore be read before it is saved, or its initial values
 * would replace the stored ones.
 */
#include "settings/sx41kkset/TerminalFilesPages.h"

#include <vector>

#include "common/TerminalSettings.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "settings/KeyedLineFile.h"
#include "settings/sx41kkset/EasySettingsCommon.h"

namespace sx {

namespace {

constexpr std::array<const char16_t*, 4> kWebDataRange{u"0,基本データのみ取得", u"1,内容データを取得",
                                                       u"2,その他のデータを取得", u"3,可能な全データを取得"};
// An item's position is the number stored under key 10, so reordering these would change the
// meaning of existing files.
constexpr std::array<const char16_t*, 5> kBookMark{u"0,自動取得しない", u"1,著者ヨミを１桁", u"2,著者ヨミを２桁",
                                                   u"3,著者ヨミ１桁+書名ヨミ１桁", u"4,著者ヨミ２桁+書名ヨミ２桁"};
// The text itself is parsed on saving, not the position: "５００冊" is stored as 500, and "制限なし",
// which has no leading digit, as 0.
constexpr std::array<const char16_t*, 5> kMaxHit{u"５０冊", u"１００冊", u"５００冊", u"１０００冊", u"制限なし"};
constexpr std::array<const char16_t*, 7> kMatch{u"１００％（完全一致）", u"７０％以上", u"６０％以上", u"５０％以上",
                                                u"３０％以上",           u"２５％以上", u"すべて"};
constexpr std::array<const char16_t*, 2> kStartMode{u"インデックス検索", u"全文検索"};

// Written under key 9 whatever the file held before.
constexpr int kWebDataRangeWritten = 3;

UnicodeString Line(int key, int value)
{
    return plat::IntToStr(key) + u"," + plat::IntToStr(value);
}

int Bit(bool on)
{
    return on ? 1 : 0;
}

// A list index read from the file: chosen when the list has it, else nothing.
int ItemOrNone(int value, int count)
{
    // With the five book mark items, 4 stays 4 while 5 or a negative number becomes -1.
    return value >= 0 && value < count ? value : -1;
}

// The file's lines, creating it with `defaults` when missing: 0, -1 still
// missing, or kPageFileUnreadable with `readError` set (its file error shown).
int LoadOrCreate(UnicodeStringView path, const plat::TStringList& defaults, plat::TStringList& lines, int& readError)
{
    // The folder has to exist before ReadOrCreate can put a default file into it.
    plat::ForceDirectories(plat::ExtractFilePath(path));
    KeyedLineFile file(path);
    // Only a successful read goes on past the switch; on the other two results `lines` stays as
    // the caller passed it.
    switch (file.ReadOrCreate(defaults.Lines())) {
    case SettingsFileState::Unreadable: readError = file.Error(); return kPageFileUnreadable;
    case SettingsFileState::Missing: return -1;
    case SettingsFileState::Read: break;
    }
    lines = file.Lines();
    return 0;
}

// Replaces the file's whole content, unless the read at start failed: the page then holds initial
// values rather than the user's, and writing them would lose the real settings.
int Save(UnicodeStringView path, const plat::TStringList& lines, int readError)
{
    if (readError != 0)
        return RefuseUnreadFile(path, readError);
    plat::ForceDirectories(plat::ExtractFilePath(path));
    KeyedLineFile file(path);
    file.Replace(lines);
    return file.Write(SettingsLock::None());
}

// Hands each line that splits into a key and a value to `apply`, in file order, so when a key
// occurs twice the later line wins. Only the first value field is used.
template <typename F>
void ForEachKeyed(const plat::TStringList& lines, F&& apply)
{
    std::vector<UnicodeString> fields;
    for (const UnicodeString& line : lines.Lines()) {
        int key = 0;
        if (SplitKeyedLine(line, key, fields))
            apply(key, plat::LeadingInt(fields[1]));
    }
}

// The one place that ties a key to its switch, shared by filling and building so both agree. Keys
// without a switch, such as 1, 2, 3 and 5, give nullptr.
bool* SwitchOf(SearchSwitches& column, int key)
{
    switch (key) {
    case 4: return &column.ruigo;
    case 6: return &column.autoSplit;
    case 7: return &column.tango;
    case 8: return &column.mono;
    case 9: return &column.kanaTango;
    case 10: return &column.hukugou;
    case 11: return &column.tankanji;
    case 12: return &column.kana;
    default: return nullptr;
    }
}

} // namespace

// ---- cataloguing terminal ---------------------------------------------------

const std::array<const char16_t*, 4>& WebDataRangeItems()
{
    return kWebDataRange;
}
const std::array<const char16_t*, 5>& BookMarkItems()
{
    return kBookMark;
}

// Keys absent from the file leave their members unchanged. A box is ticked only by exactly 1; any
// other number unticks it.
void FillCatalogTerminalPage(const plat::TStringList& lines, CatalogTerminalPage& page)
{
    ForEachKeyed(lines, [&page](int key, int value) {
        bool* box = nullptr;
        switch (key) {
        case 1: box = &page.autoKobetuLoad; break;
        case 2: box = &page.ndlKensaku; break;
        case 3: box = &page.school; break;
        case 4: box = &page.sintyaku; break;
        case 5: box = &page.kobetuKanch; break;
        case 6: box = &page.kobetuHokan; break;
        case 7: box = &page.hurigana; break;
        case 11: box = &page.chuwagaki; break;
        // One number carries both boxes here, so this case returns instead of going through `box`.
        case 8: SplitTwoDigitFlag(value, page.bunE, page.bunC); return;
        case 9: page.webDataRange = kWebDataRangeWritten; return;
        case 10:
            // The raw number is kept beside the checked one. A stored 7 has no item, so bookMark
            // becomes -1 while bookMarkRead holds 7, and saving writes "10,7" again.
            page.bookMark = ItemOrNone(value, static_cast<int>(kBookMark.size()));
            page.bookMarkRead = value;
            return;
        default: return;
        }
        *box = value == 1;
    });
}

plat::TStringList BuildCatalogTerminalLines(const CatalogTerminalPage& page)
{
    plat::TStringList lines;
    // The order must follow keys 1 to 7, because the loop takes element key - 1.
    const bool boxes[] = {page.autoKobetuLoad, page.ndlKensaku,  page.school,  page.sintyaku,
                          page.kobetuKanch,    page.kobetuHokan, page.hurigana};
    for (int key = 1; key <= 7; ++key)
        lines.Add(Line(key, Bit(boxes[key - 1])));
    lines.Add(Line(8, TwoDigitFlag(page.bunE, page.bunC)));
    lines.Add(Line(9, kWebDataRangeWritten));
    // With nothing chosen the list keeps the value it was given, not -1.
    if (page.bookMark >= 0)
        lines.Add(Line(10, page.bookMark));
    else if (page.bookMarkRead)
        lines.Add(Line(10, *page.bookMarkRead));
    lines.Add(Line(11, Bit(page.chuwagaki)));
    return lines;
}

int ReadCatalogTerminalEnv(CatalogTerminalPage& page)
{
    plat::TStringList lines;
    // On failure the page keeps its values, apart from readError when the file was unreadable.
    if (const int result = LoadOrCreate(kCatalogTerminalPath, CatalogTerminalDefaultLines(), lines, page.readError);
        result != 0)
        return result;
    FillCatalogTerminalPage(lines, page);
    return 0;
}

int WriteCatalogTerminalEnv(const CatalogTerminalPage& page)
{
    return Save(kCatalogTerminalPath, BuildCatalogTerminalLines(page), page.readError);
}

// ---- search terminal --------------------------------------------------------

const std::array<const char16_t*, 5>& MaxHitItems()
{
    return kMaxHit;
}
const std::array<const char16_t*, 7>& MatchItems()
{
    return kMatch;
}
const std::array<const char16_t*, 2>& StartModeItems()
{
    return kStartMode;
}

// Skips leading spaces and tabs, then gathers digits until another character appears. "５００冊" runs
// through 5, 50 and 500 and stops at 冊.
int LeadingCount(UnicodeStringView text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    long long value = 0;
    for (; i < text.size(); ++i) {
        int digit = -1;
        if (text[i] >= u'0' && text[i] <= u'9')
            digit = text[i] - u'0';
        else if (text[i] >= u'０' && text[i] <= u'９')
            digit = text[i] - u'０';
        if (digit < 0)
            break;
        value = value * 10 + digit;
        // Capping inside the loop keeps long digit runs from overflowing and ensures the result
        // fits an int.
        if (value > 999999999)
            return 999999999;
    }
    return static_cast<int>(value);
}

// The counterpart of LeadingCount: 500 becomes "500冊" and parses back to 500, and 0 becomes the
// text without digits, which parses back to 0. The digits are ASCII, so the text can differ from
// the full-width list items.
UnicodeString MaxHitText(int count)
{
    return count == 0 ? u"制限なし" : plat::IntToStr(count) + u"冊";
}

// 0 and 100 have wordings of their own; 30 gives "30％以上". LeadingCount turns each of these back
// into its number.
UnicodeString MatchText(int percent)
{
    if (percent == 0)
        return u"すべて";
    if (percent == 100)
        return u"100％（完全一致）";
    return plat::IntToStr(percent) + u"％以上";
}

void FillSearchTerminalPage(const plat::TStringList& lines, SearchTerminalPage& page)
{
    ForEachKeyed(lines, [&page](int key, int value) {
        switch (key) {
        case 1: page.maxHitText = MaxHitText(value); return;
        case 2: page.matchText = MatchText(value); return;
        case 3:
            page.startMode = ItemOrNone(value, static_cast<int>(kStartMode.size()));
            page.startModeRead = value;
            return;
        case 5: page.zenKobetu = value == 1; return;
        default:
            // Both columns go through the same key table, so a key found for the index column has
            // a full-text switch too and the second pointer needs no check.
            if (bool* first = SwitchOf(page.index, key))
                SplitTwoDigitFlag(value, *first, *SwitchOf(page.fullText, key));
            return;
        }
    });
}

plat::TStringList BuildSearchTerminalLines(const SearchTerminalPage& page)
{
    plat::TStringList lines;
    lines.Add(Line(1, LeadingCount(page.maxHitText)));
    lines.Add(Line(2, LeadingCount(page.matchText)));
    if (page.startMode >= 0)
        lines.Add(Line(3, page.startMode));
    else if (page.startModeRead)
        lines.Add(Line(3, *page.startModeRead));
    // SwitchOf returns pointers to non-const members, so the const page's columns are copied
    // first.
    SearchSwitches index = page.index;
    SearchSwitches fullText = page.fullText;
    // Key 5 has no index counterpart and is a plain 0 or 1. Each other key in this range must have
    // a case in SwitchOf, since its result is dereferenced unchecked.
    for (int key = 4; key <= 12; ++key) {
        if (key == 5)
            lines.Add(Line(5, Bit(page.zenKobetu)));
        else
            lines.Add(Line(key, TwoDigitFlag(*SwitchOf(index, key), *SwitchOf(fullText, key))));
    }
    return lines;
}

int ReadSearchTerminalEnv(SearchTerminalPage& page)
{
    plat::TStringList lines;
    if (const int result = LoadOrCreate(kSearchTerminalPath, SearchTerminalDefaultLines(), lines, page.readError);
        result != 0)
        return result;
    FillSearchTerminalPage(lines, page);
    return 0;
}

int WriteSearchTerminalEnv(const SearchTerminalPage& page)
{
    return Save(kSearchTerminalPath, BuildSearchTerminalLines(page), page.readError);
}

} // namespace sx
