/*
 * Keeps the wording and settings of the kiosk's pages in six files of "key,value" lines, loaded
 * into one table where each page owns a block of rows. LoadPageTexts reads each file, or falls
 * back on the built-in lines, and passes them to ReadPageLines, which fills the rows, copies
 * setting keys into ScreenSettings and has timer choices turned into limits. SavePageTexts takes
 * its lines from the rows alone, so a changed setting must be put into its row before saving.
 */
#include "kiosk/PageTexts.h"

#include <cerrno>
#include "common/DailyLog.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"
#include "settings/KeyedLineFile.h"

namespace sx::kiosk {

namespace {

// A row is the base plus the key: lending key 28 sits in row 60 + 28 = 88, the last one saved for
// that page. The bases must ascend, because BlockEnd takes the next page's base as the end of a
// block.
const std::array<PageKind, kPageKinds> kKinds{{
    {u'B', u"C:\\SX41LENV\\wtanmatu_infoB.txt", 0, 1, 5},
    {u'K', u"C:\\SX41LENV\\wtanmatu_infoK.txt", 10, 11, 29},
    {u'N', u"C:\\SX41LENV\\wtanmatu_infoN.txt", 30, 31, 53},
    {u'C', u"C:\\SX41LENV\\wtanmatu_infoC.txt", 60, 61, 88},
    {u'I', u"C:\\SX41LENV\\wtanmatu_infoI.txt", 90, 91, 113},
    {u'S', u"C:\\SX41LENV\\wtanmatu_infoS.txt", 120, 121, 161},
}};

// The rows a file may fill: its own block, from its base to the next page's.
int BlockEnd(int kind)
{
    // The search page's block ends before row 30, so its keys can go up to 19.
    return kind + 1 < kPageKinds ? kKinds[static_cast<std::size_t>(kind) + 1].base : kPageTextRows;
}

// A nullptr marks a key that is kept in the table only, as plain text. Lending key 28 is a setting
// although it follows the text keys 11 to 27.
int* SettingOf(int kind, int key, ScreenSettings& s)
{
    switch (kind) {
    case 0:
        switch (key) {
        case 1: return &s.b1;
        case 2: return &s.b2;
        case 3: return &s.b3;
        case 4: return &s.b4;
        case 5: return &s.b5;
        default: return nullptr;
        }
    case 1: return key == 1 ? &s.k1 : nullptr;
    case 2: return key == 1 ? &s.n1 : nullptr;
    case 3:
        switch (key) {
        case 1: return &s.c1;
        case 2: return &s.c2;
        case 3: return &s.c3;
        case 4: return &s.c4;
        case 5: return &s.c5;
        case 28: return &s.c28;
        default: return nullptr;
        }
    case 4: return key == 1 ? &s.i1 : nullptr;
    case 5: return key == 1 ? &s.s1 : nullptr;
    default: return nullptr;
    }
}

// Must run after the choices are read, since the limits are derived from them.
void ApplyTimers(int kind, ScreenSettings& s)
{
    if (kind == 0) {
        s.searchLimit = ApplyTimerChoice(0, s.b2);
        s.newBooksLimit = ApplyTimerChoice(1, s.b3);
        s.lendingLimit = ApplyTimerChoice(2, s.b4);
    } else if (kind == 3) {
        s.scanHoldCount = ApplyTimerChoice(3, s.c1);
        s.messageCount = ApplyTimerChoice(4, s.c2);
    }
}

std::vector<UnicodeString> ToLines(const plat::TStringList& list)
{
    return list.Lines();
}

} // namespace

const PageKind& PageKindOf(int kind)
{
    // `at` throws for a kind outside 0 to 5.
    return kKinds.at(static_cast<std::size_t>(kind));
}

// Apart from lending key 28, the keys below 11 are settings and the others are texts for the
// controls in EditedControls. A line that ends at its comma keeps the key in the file with an
// empty text.
const std::vector<UnicodeString>& DefaultPageLines(int kind)
{
    static const std::array<std::vector<UnicodeString>, kPageKinds> lines{{
        {u"1,0", u"2,0", u"3,0", u"4,0", u"5,0"},
        {u"1,0", u"11,マウスでカナをえらびましょう。", u"12,ことば：", u"13,べつのことば：", u"14,べつのことば：",
         u"15,本のいちらん", u"16,あたらしいしい本", u"17,本をかりる", u"18,いちらん", u"19,きろく"},
        {u"1,0", u"11,そうき", u"12,てつがく", u"13,れきし", u"14,しゃかい", u"15,しぜん", u"16,こうがく", u"17,しごと",
         u"18,げいじゅつ", u"19,がいこくご", u"20,ぶんがく", u"21,さがす", u"22,かりる", u"23,きろく"},
        {u"1,0",
         u"2,0",
         u"3,0",
         u"4,0",
         u"5,0",
         u"11,きょうは",
         u"12,です。",
         u"13,までにかえしてね！",
         u"14,かしだし中",
         u"15,今日のかしだし",
         u"16,今日のへんきゃく",
         u"17,本をかりるときは はじめにあなたのカードをよんでください。",
         u"18,本をかえすときは 本のバーコードをよんでください。",
         u"19,バーコードを よんでね。",
         u"20,まで かりることができます。",
         u"21,この本は へんきゃくばこに",
         u"22,いれてね！",
         u"23,ちょうしがわるいので、",
         u"24,せんせいを よんでね！",
         u"25,本をさがす",
         u"26,あたらしい本",
         u"27,どくしょきろく",
         u"28,0"},
        {u"1,0", u"11,さがした本のいちらん", u"12,さがす ことば：", u"13,さつ", u"14,みつかりました。", u"15,",
         u"16,ばんごう：", u"17,本のなまえ：", u"18,シリーズ：", u"19,さくしゃ：", u"20,ぶんるい：", u"21,はつばい：",
         u"22,こうにゅう：", u"23,もどる"},
        {u"1,0",
         u"11,本のくわしいないよう",
         u"12,さがすことば：",
         u"13,ばんごう：",
         u"14,本のないよう",
         u"15,くわしい ないよう",
         u"16,ほかの学校の本",
         u"17,本のなまえ：",
         u"18,本のなまえ・ヨミ：",
         u"19,シリーズ：",
         u"20,シリーズ・ヨミ：",
         u"21,さくしゃ：",
         u"22,さくしゃ・ヨミ：",
         u"23,はつばい：",
         u"24,はつばい年：",
         u"25,ぶんるい：",
         u"26,ていか：",
         u"27,",
         u"28,本のばしょ：",
         u"29,ほんだな：",
         u"30,かしだし：",
         u"31,本のなまえ２：",
         u"32,本のなかえ２・ヨミ：",
         u"33,さくしゃ２：",
         u"34,さいくしゃ２・ヨミ：",
         u"35,げんさくしゃ：",
         u"36,",
         u"37,",
         u"38,本のないよう：",
         u"39,さくひん：",
         u"40,さくしゃについて：",
         u"41,もどる"},
    }};
    return lines.at(static_cast<std::size_t>(kind));
}

// Index 3 gives a page limit of 30 seconds, index 1 a message count of 25. Index 0, an index
// beyond the table and an unknown kind all give 0, so a number from a file cannot reach past the
// arrays.
int ApplyTimerChoice(int kind, int index)
{
    static constexpr int kPage[] = {0, 10, 20, 30, 60, 180, 300, 600};
    static constexpr int kMessage[] = {0, 25, 45, 90, 135, 270};
    if (kind >= 0 && kind <= 2)
        return index >= 1 && index <= 7 ? kPage[index] : 0;
    if (kind == 3 || kind == 4)
        return index >= 1 && index <= 5 ? kMessage[index] : 0;
    return 0;
}

void ReadPageLines(int kind, const std::vector<UnicodeString>& lines, PageTexts& texts)
{
    const PageKind& page = PageKindOf(kind);
    for (const UnicodeString& line : lines) {
        if (line.empty())
            continue;
        // Page texts may hold blanks: only commas separate.
        const std::vector<UnicodeString> fields = plat::Split(line, u',');
        if (fields.size() < 2 || fields[0].empty())
            continue;
        const int key = plat::LeadingInt(fields[0]);
        // Added as long long so that a huge key cannot overflow before the range test rejects it.
        const long long row = static_cast<long long>(key) + page.base;
        // A key outside its screen's block would overwrite another screen's rows.
        if (row < page.base || row >= BlockEnd(kind))
            continue;
        // A repeated key overwrites the earlier line. Only the second field is kept, so a further
        // comma ends the value.
        auto& cells = texts.rows[static_cast<std::size_t>(row)];
        cells[0] = plat::IntToStr(key);
        cells[1] = fields[1];
        if (int* setting = SettingOf(kind, key, texts.settings))
            *setting = plat::LeadingInt(fields[1]);
    }
    ApplyTimers(kind, texts.settings);
}

int LoadPageTexts(PageTexts& texts, bool juniorOrAdministrator, int readOnly, std::vector<PageTextFault>* faults)
{
    // Settings restart from their defaults, so a key absent from the files does not keep a value
    // from an earlier load.
    texts.settings = ScreenSettings{};
    plat::ForceDirectories(kKioskLocalFolder);
    for (int kind = 0; kind < kPageKinds; ++kind) {
        const PageKind& page = PageKindOf(kind);
        KeyedLineFile file(page.path);
        const SettingsFileState state = file.ReadOrCreate(DefaultPageLines(kind));
        if (state == SettingsFileState::Read) {
            ReadPageLines(kind, ToLines(file.Lines()), texts);
            continue;
        }
        // Neither read nor written: the screen runs on its defaults.
        const bool reading = state == SettingsFileState::Unreadable;
        // A failed creation is reported as EACCES whatever its cause; only a failed read brings
        // the file's own error.
        const int error = reading ? file.Error() : EACCES;
        WriteLogLine(6, u"108", u"605", reading ? u"ページ設定ファイルリードエラー" : u"ページ設定ファイル作成エラー",
                     UnicodeString(page.path) + u" " + plat::IntToStr(error));
        if (faults)
            faults->push_back({kind, error, reading});
        ReadPageLines(kind, DefaultPageLines(kind), texts);
    }
    // Only the setting changes. Row 1 still holds the 2, so a later save of kind 0 writes the
    // configured choice back.
    if (texts.settings.b1 == 2 && (!juniorOrAdministrator || readOnly == 1))
        texts.settings.b1 = 0;
    return 0;
}

int SavePageTexts(int kind, const PageTexts& texts)
{
    const PageKind& page = PageKindOf(kind);
    std::vector<UnicodeString> lines;
    // Rows without a key are left out, while a key whose value is empty is still written, as in
    // "27,".
    for (int row = page.saveFirst; row <= page.saveLast; ++row) {
        const auto& cells = texts.rows[static_cast<std::size_t>(row)];
        if (!cells[0].empty())
            lines.push_back(cells[0] + u"," + cells[1]);
    }
    if (lines.empty())
        return -1;
    KeyedLineFile file(page.path);
    file.Read();
    file.Replace(lines);
    const int result = file.Write(SettingsLock::None());
    if (result != 0)
        WriteLogLine(6, u"108", u"639", u"ページ設定ファイル保存エラー",
                     UnicodeString(page.path) + u" " + plat::IntToStr(result));
    return result;
}

} // namespace sx::kiosk
