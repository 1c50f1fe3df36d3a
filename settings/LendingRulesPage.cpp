/*
 * Moves the lending rules and the desk terminal settings between their keyed text lines and a
 * CounterPage. On reading, LoadOrCreatePageFile supplies the lines and the Apply functions spread
 * them over the page by key; on writing, the Build functions render the page as a whole new set of
 * lines for KeyedLineFile. Read before writing: a read error kept in the page makes the matching
 * writer refuse. Key 17 of the rules and key 5 of the desk file share sougoOK, so whichever file
 * is applied last decides it.
 */
#include "settings/LendingRulesPage.h"

#include <set>
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "platform/FileIO.h"
#include "settings/KeyedLineFile.h"

namespace sx {
namespace {

UnicodeString Number(const UnicodeString& text)
{
    return plat::IntToStr(plat::LeadingInt(text));
}
UnicodeString Flag(bool on)
{
    return on ? u"1" : u"0";
}

// Only the exact field "0" gets the wording for no limit; "5" becomes "5 冊". The number has to
// stay in front, because Number takes it back from there on saving.
UnicodeString LimitText(const UnicodeString& field)
{
    return field == u"0" ? UnicodeString(u"0 制限しない") : field + u" 冊";
}

UnicodeString DaysText(const UnicodeString& field)
{
    return field + u" 日";
}

// The boxes of a line of digits: box k is checked when field k is there and its number is 1.
template <std::size_t N>
void ApplyBoxes(const std::vector<UnicodeString>& fields, std::array<bool, N>& boxes)
{
    // Clearing first means a short line unchecks the boxes it has no field for: "2,1" leaves only
    // the first of four checked.
    boxes.fill(false);
    for (std::size_t k = 1; k <= N && k < fields.size(); ++k)
        boxes[k - 1] = plat::LeadingInt(fields[k]) == 1;
}

template <std::size_t N>
UnicodeString BoxesLine(int key, const std::array<bool, N>& boxes)
{
    UnicodeString line = plat::IntToStr(key);
    for (bool checked : boxes)
        line += checked ? u",1" : u",0";
    return line;
}

// Puts one split line into the page field of its key; a key outside 1 to 19 changes nothing. The
// caller must pass at least two fields, since fields[1] is read at once.
void ApplyRulesLine(int key, const std::vector<UnicodeString>& fields, CounterPage& page,
                    const CounterPageOptions& options)
{
    const UnicodeString& f1 = fields[1];
    const bool on = f1 == u"1";
    // A period is taken only as a pair. With the end missing both texts stay as they were, so a
    // new start never joins an older end.
    auto period = [&](UnicodeString& start, UnicodeString& end) {
        if (fields.size() >= 3) {
            start = f1;
            end = fields[2];
        }
    };
    switch (key) {
    case 1: page.seitokasimax1 = LimitText(f1); break;
    case 2: page.seitokasimax2 = LimitText(f1); break;
    case 3: page.syokukasimax = LimitText(f1); break;
    case 4: page.gaibukasimax = LimitText(f1); break;
    case 5: page.seitokikan = DaysText(f1); break;
    case 6: page.syokukikan = DaysText(f1); break;
    case 7: page.gaibukikan = DaysText(f1); break;
    case 8: page.yoyakukikan = DaysText(f1.empty() ? UnicodeString(u"4") : Number(f1)); break;
    case 9: period(page.natuSt, page.natuEd); break;
    case 10: period(page.huyuSt, page.huyuEd); break;
    case 11: period(page.haruSt, page.haruEd); break;
    case 12:
        // The not-lent text itself begins with 0, so saving turns it back into key 12 of 0.
        page.zassikikan = options.magazineNotLentText && plat::LeadingInt(f1) == 0 ? UnicodeString(kMagazineNotLentText)
                                                                                   : DaysText(f1);
        break;
    case 13: page.zassinewOK = on; break;
    case 14: page.mitourokuOK = on; break;
    case 15: {
        const int n = plat::LeadingInt(f1);
        // With "15,4", n is 4 and the box gets opacmodeOutside, while opacmodeRead still holds "4"
        // for a save made with nothing chosen.
        page.opacmode = n < 0 || n > 1 ? options.opacmodeOutside : n;
        page.opacmodeRead = f1;
        break;
    }
    case 16: page.satday = on; break;
    case 17: page.sougoOK = on; break;
    case 18: page.izitaiOK = on; break;
    case 19: page.classnameOK = on; break;
    default: break;
    }
}

} // namespace

CounterPageOptions CounterPageOptions::Kkset()
{
    CounterPageOptions o;
    o.newRulesLines = LendingRulesDefaultLines();
    return o;
}

CounterPageOptions CounterPageOptions::Kasienv()
{
    CounterPageOptions o;
    o.newRulesLines = LendingEditorDefaultLines();
    o.magazineNotLentText = true;
    // A key-15 value the box does not offer ("15,4", the easy settings
    // program's default) means registration on, as the easy settings program
    // and the desk read it, so a save never switches it off unasked.
    o.opacmodeOutside = 1;
    o.opacmodeKeepsRead = false;
    // A file created from LendingRulesDefaultLines has no key 19; here it is taken from this
    // program's own defaults as "19,0".
    o.missingKeysFromDefaults = true;
    // BuildDeskTerminalLines makes keys 1 to 4 from the page, so without this a save would lose
    // the key-5 line.
    o.keepDeskKey5 = true;
    return o;
}

const std::vector<UnicodeString>& CounterPageItems::LoanLimits()
{
    static const std::vector<UnicodeString> items{u"0 制限しない", u"1 冊", u"2 冊", u"3 冊", u"4 冊", u"5 冊",
                                                  u"6 冊",         u"7 冊", u"8 冊", u"9 冊", u"10 冊"};
    return items;
}

const std::vector<UnicodeString>& CounterPageItems::LoanPeriods()
{
    static const std::vector<UnicodeString> items{u"7 日／1週間", u"14 日／2週間", u"21 日／3週間"};
    return items;
}

const std::vector<UnicodeString>& CounterPageItems::ShortPeriods()
{
    static const std::vector<UnicodeString> items{u"1 日", u"2 日", u"3 日", u"4 日", u"5 日", u"6 日", u"7 日"};
    return items;
}

const std::vector<UnicodeString>& CounterPageItems::Opacmode()
{
    static const std::vector<UnicodeString> items{u"登録しない", u"登録する（NDLを検索）"};
    return items;
}

// These nine entries match the 0 to 8 that ApplyDeskTerminalLines lets through. The position is
// stored, not the number in the text: "1,4" stands for ２０秒, so reordering would change what saved
// files mean.
const std::vector<UnicodeString>& CounterPageItems::Timer()
{
    static const std::vector<UnicodeString> items{u"使用しない", u"５秒", u"１０秒", u"１５秒", u"２０秒",
                                                  u"３０秒",     u"１分", u"３分",   u"５分"};
    return items;
}

// Of several lines with one key the last wins. A key without a line leaves its page field
// untouched unless missingKeysFromDefaults is set.
void ApplyLendingRulesLines(const plat::TStringList& lines, CounterPage& page, const CounterPageOptions& options)
{
    std::vector<UnicodeString> fields;
    std::set<int> present;
    for (const UnicodeString& line : lines.Lines()) {
        int key = 0;
        if (SplitKeyedLine(line, key, fields))
            present.insert(key);
    }
    if (options.missingKeysFromDefaults) {
        for (const UnicodeString& line : options.newRulesLines) {
            int key = 0;
            if (SplitKeyedLine(line, key, fields) && !present.count(key))
                ApplyRulesLine(key, fields, page, options);
        }
    }
    for (const UnicodeString& line : lines.Lines()) {
        int key = 0;
        if (SplitKeyedLine(line, key, fields))
            ApplyRulesLine(key, fields, page, options);
    }
}

void ApplyDeskTerminalLines(const plat::TStringList& lines, CounterPage& page)
{
    std::vector<UnicodeString> fields;
    for (const UnicodeString& line : lines.Lines()) {
        int key = 0;
        if (!SplitKeyedLine(line, key, fields))
            continue;
        const int n = plat::LeadingInt(fields[1]);
        switch (key) {
        case 1: page.timer = n < 0 || n > 8 ? 0 : n; break;
        case 2: ApplyBoxes(fields, page.privacy); break;
        case 3: page.kozinkasi = n == 1; break;
        case 4: ApplyBoxes(fields, page.checks); break;
        case 5:
            // The line is kept whole beside the flag, so BuildDeskTerminalLines returns it with
            // any further fields and does not rebuild it from sougoOK.
            page.sougoOK = n == 1;
            page.deskKey5Line = line;
            break;
        default: break;
        }
    }
}

plat::TStringList BuildLendingRulesLines(const CounterPage& page, const CounterPageOptions& options)
{
    plat::TStringList lines;
    auto add = [&](int key, const UnicodeString& value) { lines.Add(plat::IntToStr(key) + u"," + value); };
    add(1, Number(page.seitokasimax1));
    add(2, Number(page.seitokasimax2));
    add(3, Number(page.syokukasimax));
    add(4, Number(page.gaibukasimax));
    add(5, Number(page.seitokikan));
    add(6, Number(page.syokukikan));
    add(7, Number(page.gaibukikan));
    add(8, Number(page.yoyakukikan));
    add(9, page.natuSt + u"," + page.natuEd);
    add(10, page.huyuSt + u"," + page.huyuEd);
    add(11, page.haruSt + u"," + page.haruEd);
    add(12, Number(page.zassikikan));
    add(13, Flag(page.zassinewOK));
    add(14, Flag(page.mitourokuOK));
    // A chosen entry is written as its position. With none chosen (-1), the editor writes 0 and
    // the easy settings program returns the text it read; if it read none, key 15 gets no line.
    if (page.opacmode >= 0)
        add(15, plat::IntToStr(page.opacmode));
    else if (!options.opacmodeKeepsRead)
        add(15, u"0");
    else if (!page.opacmodeRead.empty())
        add(15, page.opacmodeRead);
    add(16, Flag(page.satday));
    add(17, Flag(page.sougoOK));
    add(18, Flag(page.izitaiOK));
    add(19, Flag(page.classnameOK));
    return lines;
}

plat::TStringList BuildDeskTerminalLines(const CounterPage& page, const CounterPageOptions& options)
{
    plat::TStringList lines;
    lines.Add(u"1," + plat::IntToStr(page.timer < 0 ? 0 : page.timer));
    lines.Add(BoxesLine(2, page.privacy));
    lines.Add(u"3," + Flag(page.kozinkasi));
    lines.Add(BoxesLine(4, page.checks));
    if (options.keepDeskKey5 && !page.deskKey5Line.empty())
        lines.Add(page.deskKey5Line);
    return lines;
}

// On failure the page's boxes stay untouched. Success does not reset rulesReadError, so an earlier
// failure keeps blocking the writer until the caller clears it or uses a new page.
int ReadLendingRulesPage(CounterPage& page, const CounterPageOptions& options)
{
    plat::TStringList lines;
    if (const int result = LoadOrCreatePageFile(kLendingRulesPath, options.newRulesLines, lines,
                                                page.rulesReadError);
        result != 0)
        return result;
    ApplyLendingRulesLines(lines, page, options);
    return 0;
}

int ReadDeskTerminalPage(CounterPage& page)
{
    // The folder is normally made by the terminal settings reader before.
    plat::ForceDirectories(u"C:\\SX41LENV");
    plat::TStringList lines;
    if (const int result = LoadOrCreatePageFile(kDeskTerminalSettingsPath, DeskTerminalDefaultLines(), lines,
                                                page.deskReadError);
        result != 0)
        return result;
    ApplyDeskTerminalLines(lines, page);
    return 0;
}

int WriteLendingRules(const CounterPage& page, const CounterPageOptions& options, int lockOwner, int lockMode)
{
    // Checked before anything else, so no lock is taken for a file that will not be written.
    if (page.rulesReadError != 0)
        return RefuseUnreadFile(kLendingRulesPath, page.rulesReadError);
    KeyedLineFile rules(kLendingRulesPath);
    rules.Replace(BuildLendingRulesLines(page, options));
    const int err = rules.Write(SettingsLock{kLendingRulesLockName, lockOwner, LendingRulesLockNeeded(lockMode)});
    if (err == kSettingsLockRefused) {
        ShowMessage(kLendingRulesLockMessage);
        return -999;
    }
    return err;
}

// deskReadError is separate from rulesReadError, so one unreadable file does not stop the other
// from being saved.
int WriteDeskTerminal(const CounterPage& page, const CounterPageOptions& options)
{
    if (page.deskReadError != 0)
        return RefuseUnreadFile(kDeskTerminalSettingsPath, page.deskReadError);
    KeyedLineFile desk(kDeskTerminalSettingsPath);
    desk.Replace(BuildDeskTerminalLines(page, options));
    return desk.Write(SettingsLock::None());
}

} // namespace sx
