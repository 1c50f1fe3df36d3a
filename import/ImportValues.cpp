/*
 * Shapes single cell values for the records and keeps the pick lists that names are looked up in.
 * LoadPickLists fills one list for each kind from its file, ResolveCodeName finds a name there,
 * and AddMasterListEntry appends one that is missing. Both take the name out of the value with
 * NamePart, so they agree on what counts as the same entry. Additions change the lists in memory
 * only; nothing here writes a file.
 */
#include "import/ImportValues.h"

#include <algorithm>

#include "common/MasterListFiles.h"
#include "import/ImportPreview.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"

namespace sx::inport {
namespace {

// The name part of a value: after its first ":", else ";", else ",".
UnicodeString NamePart(UnicodeStringView text)
{
    // The kind of separator decides, not its place: "a,b:c" gives "c" although the comma comes
    // first. A text with none of the three is a name as a whole.
    std::size_t at = text.find(u':');
    if (at == UnicodeStringView::npos)
        at = text.find(u';');
    if (at == UnicodeStringView::npos)
        at = text.find(u',');
    return UnicodeString(at == UnicodeStringView::npos ? text : text.substr(at + 1));
}

bool KnownKind(int kind)
{
    return kind >= 0 && kind < kPickListCount;
}

} // namespace

UnicodeString MasterListPath(int kind)
{
    // Indexed by MasterListKind, so the order here must follow that enum; a swap would load one
    // kind's file into another kind's list.
    static const char16_t* const paths[kPickListCount] = {kShopListPath,  kExpenseListPath,      kReceivingListPath,
                                                          kMaterialListPath, kShelfListPath, kSpecialShelfListPath,
                                                          kSubjectListPath};
    if (!KnownKind(kind))
        return u"";
    return paths[kind];
}

PickLists LoadPickLists()
{
    PickLists lists;
    lists.items[kListMaterial] = {u"図書", u"雑誌", u"AV"};
    for (int kind = 0; kind < kPickListCount; ++kind) {
        const UnicodeString path = MasterListPath(kind);
        if (!plat::FileExists(path))
            continue;
        plat::TStringList lines;
        // A file that exists but fails to load is passed over like a missing one, so the material
        // kinds set above stay in place.
        if (lines.LoadFromFile(path) == 0)
            lists.items[static_cast<std::size_t>(kind)] = lines.Lines();
    }
    // Counted after the loading, so the preset material kinds are not taken for added entries even
    // when their file is missing.
    for (int kind = 0; kind < kPickListCount; ++kind)
        lists.kept[static_cast<std::size_t>(kind)] = lists.items[static_cast<std::size_t>(kind)].size();
    return lists;
}

UnicodeString RemoveBlankMarkers(UnicodeStringView text)
{
    UnicodeString out;
    out.reserve(text.size());
    for (char16_t c : text) {
        // The marker is dropped and not turned back into a blank, so a cell that held "A B" in the
        // file ends as "AB".
        if (c != kBlankMarker)
            out += c;
    }
    return out;
}

UnicodeString CleanCellValue(UnicodeStringView cell)
{
    UnicodeString out = RemoveBlankMarkers(cell);
    std::replace(out.begin(), out.end(), u',', u'，');
    return out;
}

ImportDate NormaliseImportDate(UnicodeStringView text)
{
    UnicodeString y, m, d;
    UnicodeString work(text);
    // A slash anywhere is taken before a dot, and the second search runs after the first separator
    // has become a comma. Mixed forms such as "2024.5/1" therefore split into three parts too.
    auto findSeparator = [](const UnicodeString& s) {
        std::size_t at = s.find(u'/');
        return at == UnicodeString::npos ? s.find(u'.') : at;
    };
    std::size_t at = findSeparator(work);
    if (at == UnicodeString::npos) {
        // Without a separator only eight characters are read, by position: "20240315" gives 2024,
        // 03 and 15.
        if (work.size() == 8) {
            y = work.substr(0, 4);
            m = work.substr(4, 2);
            d = work.substr(6, 2);
        }
    } else {
        work[at] = u',';
        at = findSeparator(work);
        if (at != UnicodeString::npos)
            work[at] = u',';
        const std::vector<UnicodeString> parts = plat::SplitCommaText(work);
        if (parts.size() == 3) {
            y = parts[0];
            m = parts[1];
            d = parts[2];
        } else if (parts.size() == 2) {
            y = parts[0];
            m = parts[1];
            // Year and month alone mean the first of the month: "2024/5" becomes 2024/05/01.
            d = u"01";
        }
    }
    ImportDate result;
    const int year = plat::LeadingInt(y);
    if (year < 1950 || year > 2050)
        return result;
    const int month = plat::LeadingInt(m);
    if (month < 1 || month > 12)
        return result;
    int day = plat::LeadingInt(d);
    // A day out of range does not reject the date as a bad year or month does; it becomes the 1st.
    if (day < 1 || day > 31)
        day = 1;
    // The school year starts in April, so January to March belong to the year before: 2024/03/15
    // has the date 20240315 and the school year 2023.
    result.schoolYear = static_cast<std::int16_t>(month <= 3 ? year - 1 : year);
    result.date = year * 10000 + month * 100 + day;
    result.text = y + u"/" + plat::IntToStrZ(month, 2) + u"/" + plat::IntToStrZ(day, 2);
    return result;
}

UnicodeString ResolveCodeName(UnicodeStringView text, int kind, bool listOption, const PickLists& lists)
{
    // Tested before the kind, so with the option off a value passes unchanged even for an unknown
    // kind.
    if (!listOption)
        return UnicodeString(text);
    if (!KnownKind(kind) || text.size() <= 1)
        return u"";
    const UnicodeString name = NamePart(text);
    if (name.empty())
        return u"";
    for (const UnicodeString& line : lists.items[static_cast<std::size_t>(kind)]) {
        const std::vector<UnicodeString> fields = plat::SplitCommaText(line);
        // Only the name is compared, and the code comes from the list: "9:図書" against the line
        // "1,図書" gives "1:図書". The first matching line wins.
        if (fields.size() >= 2 && fields[1] == name)
            return fields[0] + u":" + fields[1];
    }
    return u"";
}

bool AddMasterListEntry(int kind, UnicodeStringView text, int discountRate, int discountFormula, int taxFormula,
                        PickLists& lists)
{
    if (!KnownKind(kind))
        return false;
    const UnicodeString name = NamePart(text);
    std::vector<UnicodeString>& items = lists.items[static_cast<std::size_t>(kind)];
    int highest = 0;
    for (const UnicodeString& line : items) {
        if (line.empty())
            continue;
        const std::vector<UnicodeString> fields = plat::SplitCommaText(line);
        if (fields.size() < 2)
            continue;
        if (fields[1] == name)
            return false;
        highest = std::max(highest, plat::LeadingInt(fields[0]));
    }
    // One above the highest code in use, so gaps are not filled: after 1, 2 and 7 comes 8. The
    // wider type keeps the addition from overflowing int.
    UnicodeString line = plat::IntToStr(static_cast<long long>(highest) + 1) + u"," + name;
    // Code 8 with rate 10, discount formula 1 and tax formula 0 gives "8,name,10,1:切り捨て,0:切り捨て".
    // Formula values not named here fall back to the 0 labels.
    if (kind == kListShop) {
        line += u"," + plat::IntToStr(discountRate);
        line += discountFormula == 1 ? u",1:切り捨て" : discountFormula == 2 ? u",2:四捨五入" : u",0:税と一括計算";
        line += taxFormula == 1 ? u",1:四捨五入" : u",0:切り捨て";
    }
    // `kept` is not raised, which is what marks this line as added since the load.
    items.push_back(std::move(line));
    return true;
}

} // namespace sx::inport
