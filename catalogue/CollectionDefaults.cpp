/*
 * Reads and stores the per-collection default sets and reads the master lists that supply their
 * choices. Both kinds of file pass through KeyedLineFile and are split by the comma-text rule. A
 * DefaultSetVariant decides which lines a program accepts and which tags it writes. To store,
 * DefaultSetLines pairs values with tags by position, and StoreDefaultSet merges the result with
 * the lines already in the file. The list readers put a fixed "not set" entry first, so index 0
 * exists even when the file cannot be read.
 */
#include "catalogue/CollectionDefaults.h"

#include <algorithm>
#include "common/GlobalState.h"
#include "platform/StringList.h"
#include "settings/KeyedLineFile.h"
#include "settings/MasterLists.h"

namespace sx {

namespace {

// The tag of a line of exactly two comma-list items, or 0.
char16_t TagOf(const std::vector<UnicodeString>& items, bool needDollar, bool moreItems = false)
{
    // The length test on the first item guards the reads of its first two characters below. The
    // item count guarantees callers an items[1].
    if ((moreItems ? items.size() < 2 : items.size() != 2) || items[0].size() < 2)
        return 0;
    if (needDollar && items[0][0] != u'$')
        return 0;
    return items[0][1];
}

// The lines of a master list split by the comma-text rule; the result code.
int ReadListLines(int list, std::vector<std::vector<UnicodeString>>& lines)
{
    // Cleared before the read, so a failed read leaves the caller no lines from an earlier call.
    lines.clear();
    KeyedLineFile file(MasterListTable()[static_cast<std::size_t>(list)].path);
    switch (file.Read()) {
    case SettingsFileState::Missing: return kMasterListMissing;
    case SettingsFileState::Unreadable: file.ShowReadError(); return kMasterListUnreadable;
    case SettingsFileState::Read: break;
    }
    if (file.Count() == 0)
        return kMasterListEmpty;
    for (int i = 0; i < file.Count(); ++i)
        lines.push_back(plat::SplitCommaText(file.Line(i)));
    return kMasterListRead;
}

int FirstDigit(const UnicodeString& field)
{
    return !field.empty() && field[0] >= u'0' && field[0] <= u'9' ? field[0] - u'0' : 0;
}

} // namespace

int ReadShopList(std::vector<UnicodeString>& entries, std::vector<ShopTerms>& terms)
{
    // Entry 0 and its zero terms are set together, so an index into `entries` fits `terms` from
    // the start.
    entries = {u"0:書店未設定"};
    terms = {ShopTerms{}};
    std::vector<std::vector<UnicodeString>> lines;
    const int result = ReadListLines(ListMise, lines);
    for (const auto& fields : lines) {
        if (fields.size() < 5)
            continue;
        // The fixed entry counts in size(), so the loop stops at 501 entries, which is 500 shops.
        if (static_cast<int>(entries.size()) > kMaxShops)
            break;
        entries.push_back(fields[0] + u":" + fields[1]);
        terms.push_back({plat::LeadingInt(fields[2]), FirstDigit(fields[3]), FirstDigit(fields[4])});
    }
    return result;
}

DeskShops& DeskShopList()
{
    static DeskShops shops;
    static DeskShops& registered = RegisteredGlobal(shops);
    return registered;
}

int ReadShopList()
{
    DeskShops& shops = DeskShopList();
    const int result = ReadShopList(shops.entries, shops.terms);
    // Set whatever the result, so it tells that a read was tried, not that it succeeded.
    shops.read = true;
    return result;
}

int ReadDeskMasterList(DeskMasterList list, std::vector<UnicodeString>& entries)
{
    struct Info {
        int list;
        const char16_t* first;
    };
    // Indexed by the DeskMasterList value, so the rows must stay in the order of that enum.
    static constexpr Info infos[] = {
        {ListSyubetu, u"0:種別未設定"}, {ListHimoku, u"0:費目未設定"}, {ListBetu, u"0:別置未設定"},
        {ListTana, u"0:書棚未設定"},    {ListKyouka, u"0:教科未設定"}, {ListSiryou, u"0:資料種別未設定"},
    };
    const Info& info = infos[static_cast<int>(list)];
    entries = {info.first};
    std::vector<std::vector<UnicodeString>> lines;
    const int result = ReadListLines(info.list, lines);
    for (const auto& fields : lines)
        if (fields.size() >= 2)
            entries.push_back(fields[0] + u":" + fields[1]);
    return result;
}

const DefaultSetVariant& DeskDefaultSet()
{
    // DeskDefaultTexts supplies its values in this tag order; change both together, or values are
    // stored under the wrong tags.
    static const DefaultSetVariant variant{
        {u'w', u'E', u'u', u'O', u'X', u'e', u'M', u'Y', u'y', u'q', u'F', u'Z', u'B', u'o', u'x'}, true, false};
    return variant;
}

const DefaultSetVariant& CataloguingDefaultSet()
{
    static const DefaultSetVariant variant{
        {u'c', u'd', u'w', u'E', u'u', u'G', u'O', u'X', u'e', u'M', u'Y', u'y', u'q', u'F', u'Z', u'B', u'o'},
        false,
        true};
    return variant;
}

const DefaultSetVariant& ImportDefaultSet()
{
    // The last flag lets longer lines count: "$M,3,name,10" gives tag M with value "3", and the
    // further items are ignored.
    static const DefaultSetVariant variant{{u'w', u'E', u'u', u'G', u'O', u'M', u'X', u'e', u'B', u'Z', u'F', u'o',
                                            u'Y', u'q', u'y', u'R'},
                                           true,
                                           false,
                                           true};
    return variant;
}

UnicodeString DefaultSetPath(int n)
{
    return u"\\SHELVXGYO\\SXI\\個別館" + plat::IntToStr(n) + u".csv";
}

int ReadDefaultSet(int n, const DefaultSetVariant& variant, std::vector<DefaultLine>& lines)
{
    lines.clear();
    KeyedLineFile file(DefaultSetPath(n));
    switch (file.Read()) {
    case SettingsFileState::Missing: return kDefaultSetMissing;
    case SettingsFileState::Unreadable: file.ShowReadError(); return kDefaultSetUnreadable;
    case SettingsFileState::Read: break;
    }
    for (int i = 0; i < file.Count(); ++i) {
        std::vector<UnicodeString> items = plat::SplitCommaText(file.Line(i));
        const char16_t tag = TagOf(items, variant.tagNeedsDollar, variant.moreItems);
        // Tag 0 marks a line that does not count, so it is passed over without ending the read.
        if (tag == 0 || (variant.skipEmptyValues && items[1].empty()))
            continue;
        lines.push_back({tag, std::move(items[1])});
    }
    return kDefaultSetDone;
}

std::vector<DefaultLine> DefaultSetLines(const DefaultSetVariant& variant, const std::vector<UnicodeString>& values)
{
    std::vector<DefaultLine> lines;
    lines.reserve(variant.tags.size());
    // The tags set the length: missing values become empty lines and surplus values are dropped.
    for (std::size_t i = 0; i < variant.tags.size(); ++i)
        lines.push_back({variant.tags[i], i < values.size() ? values[i] : UnicodeString()});
    return lines;
}

int StoreDefaultSet(int n, const std::vector<DefaultLine>& lines)
{
    return StoreDefaultSet(n, lines, {});
}

int StoreDefaultSet(int n, const std::vector<DefaultLine>& lines, const std::vector<char16_t>& ownTags)
{
    KeyedLineFile file(DefaultSetPath(n));
    // Only an unreadable file stops the store, since its other lines would be lost. A missing one
    // goes on, so a first store can create it.
    if (file.Read() == SettingsFileState::Unreadable) {
        file.ShowReadError();
        return kDefaultSetUnreadable;
    }
    // `ownTags` covers a tag the caller left out because its value is empty. With w in `ownTags`
    // and no w line given, an old "$w,10" is dropped instead of bringing the old value back.
    auto written = [&lines, &ownTags](char16_t tag) {
        return std::find(ownTags.begin(), ownTags.end(), tag) != ownTags.end() ||
               std::any_of(lines.begin(), lines.end(), [tag](const DefaultLine& l) { return l.tag == tag; });
    };
    std::vector<UnicodeString> out;
    for (const DefaultLine& line : lines)
        out.push_back(u"$" + UnicodeString(1, line.tag) + u"," + line.value);
    // A line of another program's tag goes back as it stood; a line no
    // program can read (no tag) is dropped with the lines it replaced.
    for (int i = 0; i < file.Count(); ++i) {
        const UnicodeString& text = file.Line(i);
        const std::vector<UnicodeString> items = plat::SplitCommaText(text);
        // The first character is not checked here, so an old "#E,10" is also replaced when E is
        // written.
        if (items.empty() || items[0].size() < 2 || written(items[0][1]))
            continue;
        // The line's own text is kept rather than rejoined from its items, so its quoting and any
        // further items survive.
        out.push_back(text);
    }
    file.Replace(out);
    return file.Write(SettingsLock::None());
}

std::vector<UnicodeString> DeskDefaultTexts(const CollectionDefaultValues& v)
{
    return {v.Ewari,     v.Eszei,    v.Eukey,  v.Etuika,   v.CBwsiki, v.CBzsiki, v.CBmise,  v.CBhimoku,
            v.CBsyubetu, v.CBsiryou, v.CBtana, v.CBkyouka, v.CBbetu,  v.CBkinka, v.CBsyozou};
}

} // namespace sx
