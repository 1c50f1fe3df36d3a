/*
 * Moves the import's fixed values and pick lists between their files and memory. A default file is
 * addressed by path but handled by its number, 1 to 49, and pick-list values are stored with a
 * code that is looked up again in the loaded lists. Unknown entries take two stages:
 * CheckImportCollectionData extends the lists in memory and marks them, then
 * SaveExtendedMasterLists appends the marked additions to the stored lists. Both stages need the
 * same PickLists and marks, because kept tells where the additions begin. Arrays per pick list
 * share one index, the list kind.
 */
#include "import/CollectionData.h"

#include <cerrno>
#include <cstdint>

#include "catalogue/CollectionDefaults.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"
#include "settings/KeyedLineFile.h"
#include "settings/MasterLists.h"

namespace sx::inport {
namespace {

// The settings store's list of each pick list.
constexpr int kStoreList[kPickListCount] = {ListMise, ListHimoku, ListSyubetu, ListSiryou,
                                             ListTana, ListBetu,   ListKyouka};

// A default file's tag letter for each pick list.
constexpr char16_t kPickTag[kPickListCount] = {u'M', u'Y', u'y', u'q', u'F', u'B', u'Z'};

// The array position is the kind itself, so kPickTag must stay in the order of kStoreList and the
// kList constants. Case matters: Y and y are different lists.
int PickKindOfTag(char16_t tag)
{
    for (int kind = 0; kind < kPickListCount; ++kind) {
        if (kPickTag[kind] == tag)
            return kind;
    }
    return -1;
}

// The list kind a tagged cell adds to (expense .. subject); -1 for others.
int CheckKindOfTag(char16_t tag)
{
    // The shop is held back because its cell alone is not enough: its entry also takes the rate
    // and both formulas from other cells of the row.
    const int kind = PickKindOfTag(tag);
    return kind == kListShop ? -1 : kind;
}

// The list kind of a mapped target field (費目名 .. 教科名); -1 for others.
int CheckKindOfField(int field)
{
    // The numbers are zero-based positions in the catalogue captions of TargetFieldCaptions, so a
    // caption inserted before them would shift this table. 38 is left out because it is a date and
    // has no list; the shop name at 32 is handled by the check itself.
    switch (field) {
    case 37: return kListExpense;
    case 39: return kListReceiving;
    case 40: return kListMaterial;
    case 41: return kListShelf;
    case 42: return kListSeparate;
    case 43: return kListSubject;
    default: return -1;
    }
}

// Accepts ASCII digits only: an empty text, a sign, a blank or a full-width digit gives false.
// PickItemOfCode and StoredPickValue both rely on it to tell a line that starts with a code from
// plain text, so they must go on sharing it.
bool IsDigits(UnicodeStringView text)
{
    if (text.empty())
        return false;
    for (char16_t ch : text) {
        if (ch < u'0' || ch > u'9')
            return false;
    }
    return true;
}

} // namespace

// Gaps in the numbering are skipped, so a position in the result is not a file number: with only
// files 1 and 3 present, position 1 holds file 3. CollectionFileNumber gets the number back from
// the path.
std::vector<UnicodeString> ListCollectionFiles()
{
    std::vector<UnicodeString> files;
    for (int n = 1; n <= kListedCollectionFiles; ++n) {
        const UnicodeString path = DefaultSetPath(n);
        if (plat::FileExists(path))
            files.push_back(path);
    }
    return files;
}

// Takes the lowest free number, so a gap is filled first: with 1, 2 and 4 present it returns the
// path of 3. Nothing is created here, so a second call gives the same path until that file exists.
UnicodeString NewCollectionFilePath()
{
    for (int n = 1; n <= kMaxCollectionFiles; ++n) {
        const UnicodeString path = DefaultSetPath(n);
        if (!plat::FileExists(path))
            return path;
    }
    return {};
}

// Tries all 49 numbers, not just the 19 that ListCollectionFiles looks for, so a file past 19 can
// still be read and written when its path is given.
int CollectionFileNumber(UnicodeStringView path)
{
    if (path.empty())
        return 0;
    for (int n = 1; n <= kMaxCollectionFiles; ++n) {
        if (plat::CompareText(path, DefaultSetPath(n)) == 0)
            return n;
    }
    return 0;
}

// Touches only what the lines set, and a "0,0" line leaves listMode as it was passed in, so the
// caller should hand over a fresh CollectionMode. When a key comes twice, the later line wins for
// the option and the file.
int ReadCollectionMode(CollectionMode& mode)
{
    KeyedLineFile file(kCollectionModePath);
    switch (file.Read()) {
    case SettingsFileState::Missing: return -1;
    case SettingsFileState::Unreadable: return -2;
    case SettingsFileState::Read: break;
    }
    for (int i = 0; i < file.Count(); ++i) {
        const std::vector<UnicodeString> fields = plat::SplitCommaText(file.Line(i));
        if (fields.size() < 2)
            continue;
        if (fields[0] == u"0") {
            if (fields[1] == u"1")
                mode.listMode = true;
        } else if (fields[0] == u"1") {
            mode.panelOption = fields[1] == u"1" ? 1 : 0;
        } else if (fields[0] == u"2") {
            // The flag tells a line with an empty name from no line at all.
            mode.fileGiven = true;
            mode.file = fields[1];
        }
    }
    return 0;
}

int WriteCollectionMode(bool listMode, bool panelOption, UnicodeStringView file)
{
    KeyedLineFile out(kCollectionModePath);
    // The file name is free text and so goes through JoinKeyedFields, while the two switches are
    // fixed lines.
    out.Replace(std::vector<UnicodeString>{listMode ? u"0,1" : u"0,0", panelOption ? u"1,1" : u"1,0",
                                           JoinKeyedFields({u"2", UnicodeString(file)})});
    return out.Write(SettingsLock::None());
}

int PickItemOfCode(const std::vector<UnicodeString>& items, int code)
{
    // One line that starts with digits makes the whole list a coded one, and positions no longer
    // count: for "2,A" and "5,B", code 5 gives item 1 and code 1 gives -1. For the plain lines "A"
    // and "B", code 1 gives item 1, the second line. Without this flag, a code no longer in the
    // list could select an unrelated entry by its position.
    bool coded = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::vector<UnicodeString> fields = plat::SplitCommaText(items[i]);
        if (fields.empty() || !IsDigits(fields[0]))
            continue;
        coded = true;
        if (plat::LeadingInt(fields[0]) == code)
            return static_cast<int>(i);
    }
    if (!coded && code >= 0 && static_cast<std::size_t>(code) < items.size())
        return code;
    return -1;
}

// Keeps only code and name, so "2,駅前書店,10" becomes "2:駅前書店" and the shop's rate stays out of the
// default file.
UnicodeString StoredPickValue(UnicodeStringView text)
{
    const std::vector<UnicodeString> fields = plat::SplitCommaText(text);
    if (fields.size() >= 2 && IsDigits(fields[0]))
        return fields[0] + u":" + fields[1];
    return UnicodeString(text);
}

int ReadCollectionDefaults(UnicodeStringView file, const PickLists& lists, CollectionDefaultsRead& read)
{
    const int n = CollectionFileNumber(file);
    if (n == 0)
        return -1;
    std::vector<DefaultLine> lines;
    const int result = ReadDefaultSet(n, ImportDefaultSet(), lines);
    if (result != kDefaultSetDone)
        return result == kDefaultSetMissing ? -1 : -2;
    // The reset waits until the set has been read, so both failure returns leave the caller's
    // values alone. From here on a value without a line stays empty, and of two lines with the
    // same tag the later one wins.
    read = CollectionDefaultsRead();
    CollectionPanelTexts& t = read.texts;
    for (const DefaultLine& line : lines) {
        const UnicodeString& v = line.value;
        switch (line.tag) {
        case u'w': t.wari = v; break;
        case u'E': t.zei = v; break;
        case u'u': t.ukey = v; break;
        case u'G': t.genbo = v; break;
        case u'O': t.tuika = v; break;
        case u'X': t.wsiki = v; break;
        case u'e': t.zsiki = v; break;
        case u'o': t.kinka = v; break;
        case u'R': t.recalc = v == u"1"; break;
        default: {
            const int kind = PickKindOfTag(line.tag);
            if (kind < 0)
                break;
            const auto k = static_cast<std::size_t>(kind);
            // The number in front decides, not the stored name: "2:駅前書店" looks up code 2 and shows
            // that entry's present line, even if it has been renamed since. The lists must
            // therefore be loaded before this call. A code that is not found gives -1 and an empty
            // text.
            read.pickItem[k] = PickItemOfCode(lists.items[k], plat::LeadingInt(v));
            t.picks[k] = read.pickItem[k] < 0 ? UnicodeString()
                                              : lists.items[k][static_cast<std::size_t>(read.pickItem[k])];
            break;
        }
        }
    }
    return 0;
}

int WriteCollectionDefaults(UnicodeStringView file, const CollectionPanelTexts& t)
{
    const int n = CollectionFileNumber(file);
    if (n == 0)
        return -1;
    const auto pick = [&t](int kind) { return StoredPickValue(t.picks[static_cast<std::size_t>(kind)]); };
    const std::pair<char16_t, UnicodeString> values[] = {
        {u'w', t.wari},   {u'E', t.zei},   {u'u', t.ukey},  {u'G', t.genbo},
        {u'O', t.tuika},  {u'M', pick(kListShop)},          {u'X', t.wsiki},
        {u'e', t.zsiki},  {u'B', pick(kListSeparate)},      {u'Z', pick(kListSubject)},
        {u'F', pick(kListShelf)},          {u'o', t.kinka}, {u'Y', pick(kListExpense)},
        {u'q', pick(kListMaterial)},       {u'y', pick(kListReceiving)},
    };
    std::vector<DefaultLine> lines;
    for (const auto& [tag, value] : values) {
        // An empty value gets no line, which reads back as empty because ReadCollectionDefaults
        // starts from blank texts. recalc works the same way and is stored only when it is on.
        if (!value.empty())
            lines.push_back({tag, value});
    }
    if (t.recalc)
        lines.push_back({u'R', u"1"});
    const int result = StoreDefaultSet(n, lines, ImportDefaultSet().tags);
    // Only the unreadable case is translated; other nonzero results go back as they are, and the
    // deletion below is not reached.
    if (result != 0)
        return result == kDefaultSetUnreadable ? -2 : result;
    // A file left with no line at all is deleted, as an empty panel asks.
    const UnicodeString path = DefaultSetPath(n);
    if (plat::FileSize(path) == std::int64_t{0}) {
        // A file that is already gone (ENOENT) counts as deleted, so it also returns 1.
        const int err = plat::DeleteFile(path);
        return err == 0 || err == ENOENT ? 1 : err;
    }
    return 0;
}

void CheckImportCollectionData(int start, int end, const CollectionCheckSource& source, PickLists& lists,
                               std::array<bool, kPickListCount>& extended, const std::function<void()>& step)
{
    // A list is marked only when AddMasterListEntry reports an addition. Marks are not cleared
    // here, so the caller starts with an array of false and can run several row ranges into it.
    const auto add = [&](int kind, UnicodeStringView value, int rate = 0, int wf = 0, int tf = 0) {
        if (AddMasterListEntry(kind, value, rate, wf, tf, lists))
            extended[static_cast<std::size_t>(kind)] = true;
    };
    // With the call inside the loop, rows 1 to 3 make four calls, and an empty range, where end is
    // below start, still makes one.
    if (step)
        step();
    for (int r = start; r <= end; ++r) {
        if (step)
            step();
        // Declared inside the loop so that each row starts from an empty shop and zeros; otherwise
        // a shop could inherit the rate of the row above.
        UnicodeString shop;
        int rate = 0, discountFormula = 0, taxFormula = 0;
        if (source.tagMode) {
            // Presence is tracked apart from the values, because 0 can also be what a cell holds.
            bool seenShop = false, seenRate = false, seenDiscount = false, seenTax = false;
            for (int col = 0; col < kMappedFields; ++col) {
                UnicodeString cell = source.cell(col, r);
                if (cell.empty())
                    continue;
                cell = RemoveBlankMarkers(cell);
                if (cell.size() < 5)
                    continue;
                // Drops the letter and the unit after it; the length test above guarantees that at
                // least three units remain.
                const UnicodeString value = cell.substr(2);
                const char16_t letter = cell[0];
                if (letter == u'M') {
                    shop = value;
                    seenShop = true;
                } else if (letter == u'w') {
                    rate = plat::LeadingInt(value);
                    seenRate = true;
                } else if (letter == u'X') {
                    discountFormula = plat::LeadingInt(value);
                    seenDiscount = true;
                } else if (letter == u'e') {
                    taxFormula = plat::LeadingInt(value);
                    seenTax = true;
                } else if (const int kind = CheckKindOfTag(letter); kind >= 0) {
                    add(kind, value);
                    break;
                }
                if (seenShop && seenRate && seenDiscount && seenTax)
                    break;
            }
        } else if (source.mapping) {
            // A mapped field is known by its number, whatever its cell holds, so the loop runs
            // through all 60 fields and one row can extend several lists.
            for (int field = 0; field < kMappedFields; ++field) {
                const int col = source.mapping->column[static_cast<std::size_t>(field)];
                if (col < 0)
                    continue;
                // The markers are removed first, so that a cell left with nothing else counts as
                // empty and adds no entry.
                const UnicodeString value = RemoveBlankMarkers(source.cell(col, r));
                if (value.empty())
                    continue;
                if (field == 32)
                    shop = value;
                else if (field == 33)
                    rate = plat::LeadingInt(value);
                else if (field == 34)
                    discountFormula = plat::LeadingInt(value);
                else if (field == 36)
                    taxFormula = plat::LeadingInt(value);
                else if (const int kind = CheckKindOfField(field); kind >= 0)
                    add(kind, value);
            }
        }
        // The shop waits until the scan of the row is over, because its rate and formulas may
        // stand in later columns. Without a shop name those numbers are dropped.
        if (!shop.empty())
            add(kListShop, shop, rate, discountFormula, taxFormula);
    }
}

// Goes through the lists in kind order and stops at the first error: lists before it are already
// saved, those after it are untouched. The call can be repeated with the same marks, because a
// saved list has kept equal to its size and yields no names the second time.
int SaveExtendedMasterLists(PickLists& lists, const std::array<bool, kPickListCount>& extended, int owner,
                            int lockMode, int* failedKind)
{
    for (int kind = 0; kind < kPickListCount; ++kind) {
        const auto k = static_cast<std::size_t>(kind);
        if (!extended[k])
            continue;
        std::vector<UnicodeString>& items = lists.items[k];
        std::vector<UnicodeString> names, tails;
        // Items below kept came from the stored list and must not be appended again: with kept at
        // 12 and 14 items, only items 12 and 13 are new.
        for (std::size_t i = lists.kept[k]; i < items.size(); ++i) {
            const std::vector<UnicodeString> fields = plat::SplitCommaText(items[i]);
            if (fields.size() < 2)
                continue;
            const UnicodeString name = StorableMasterName(fields[1]);
            if (name.empty())
                continue;
            // Names and tails are pushed together and skipped together, so that position i in both
            // belongs to the same entry.
            names.push_back(name);
            // Each further field gets its comma in front, so "7,駅前書店,10,1,2" yields ",10,1,2".
            // Only the shop list hands its tails on.
            UnicodeString tail;
            for (std::size_t f = 2; f < fields.size(); ++f)
                tail += u"," + fields[f];
            tails.push_back(tail);
        }
        if (names.empty())
            continue;
        std::vector<UnicodeString> written;
        const int err = AppendMasterListEntries(kStoreList[kind], names, owner, lockMode, &written, nullptr,
                                                kind == kListShop ? &tails : nullptr);
        if (err != 0) {
            if (failedKind)
                *failedKind = kind;
            return err;
        }
        // The codes shown during the check are not passed on, as the append numbers the entries
        // itself, so the written lines must replace the list. Moving kept to the new size marks
        // everything as stored.
        items = std::move(written);
        lists.kept[k] = items.size();
    }
    return 0;
}

} // namespace sx::inport
