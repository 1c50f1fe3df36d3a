/*
 * Looks up the shared code lists and appends entries to them. A typed name goes through
 * StorableMasterName first, then AppendMasterListEntries numbers it on from HighestMasterCode and
 * has KeyedLineFile::Update write it under the list's lock. A list is addressed by its position in
 * kLists throughout.
 */
#include "settings/MasterLists.h"

#include <algorithm>
#include <cerrno>

#include "common/MasterListFiles.h"
#include "settings/KeyedLineFile.h"

namespace sx {

namespace {

// The order must match MasterListIndex, as the functions here index by position. Only shops have a
// tail, so the other lists store just code and name.
constexpr std::array<MasterListInfo, kMasterListCount> kLists{{
    {kShopListPath, u"mise", u"CBmise", u"Emise", u"購入書店：", kShopEntryTail},
    {kExpenseListPath, u"himoku", u"CBhimoku", u"Ehimoku", u"支出費目：", u""},
    {kReceivingListPath, u"syubetu", u"CBsyubetu", u"Eukeire", u"受入種別：", u""},
    {kMaterialListPath, u"siryou", u"CBsiryou", u"Esiryou", u"資料種別：", u""},
    {kSubjectListPath, u"kyouka", u"CBkyoukaKobetu", u"Ekyouka", u"教科：", u""},
    {kShelfListPath, u"tana", u"CBtana", u"Etana", u"書棚名：", u""},
    {kSpecialShelfListPath, u"betu", u"CBbetu", u"Ebetu", u"別置名：", u""},
    {kClassListPath, u"kumi", u"CBclass", u"Eclass", u"クラス名：", u""},
}};

} // namespace

const std::array<MasterListInfo, kMasterListCount>& MasterListTable()
{
    return kLists;
}

int MasterListOfControl(UnicodeStringView controlName)
{
    for (int i = 0; i < kMasterListCount; ++i)
        if (controlName == kLists[i].entryField || controlName == kLists[i].pickList)
            return i;
    return -1;
}

// Starting at 0 makes an empty list's first entry 1. Gaps are not refilled: codes 1, 2 and 7 lead
// to 8.
int HighestMasterCode(const std::vector<UnicodeString>& lines)
{
    int highest = 0;
    for (const UnicodeString& line : lines)
        if (!line.empty())
            highest = std::max(highest, plat::LeadingInt(line));
    return highest;
}

UnicodeString StorableMasterName(UnicodeStringView typed)
{
    UnicodeString name;
    // Trimming comes first, so outer blanks vanish and only inner ones turn full-width.
    for (char16_t c : plat::Trim(typed)) {
        if (c == u',' || c == u' ' || c == u'"')
            name += plat::ToFullWidth(UnicodeString(1, c));
        else if (c >= 32 && c != 0x7F)
            name += c;
    }
    return name;
}

UnicodeString MasterEntryLine(int list, int code, UnicodeStringView name)
{
    return plat::IntToStr(code) + u"," + UnicodeString(name) + kLists.at(static_cast<std::size_t>(list)).lineTail;
}

int AppendMasterListEntries(int list, const std::vector<UnicodeString>& names, int owner, int lockMode,
                            std::vector<UnicodeString>* written, int* lastCode, const std::vector<UnicodeString>* tails)
{
    if (list < 0 || list >= kMasterListCount)
        return EINVAL;
    const MasterListInfo& info = kLists[static_cast<std::size_t>(list)];
    const std::vector<UnicodeString> none;
    std::vector<UnicodeString> lines;
    int code = 0;
    const int err = KeyedLineFile::Update(
        info.path, SettingsLock::Shared(info.lockName, owner, lockMode),
        [&](KeyedLineFile& file) {
            // The code is worked out from the lines Update hands over, not from an earlier read;
            // otherwise two PCs could give out the same number.
            code = HighestMasterCode(file.Lines().Lines());
            for (std::size_t i = 0; i < names.size(); ++i) {
                // A tails list shorter than names is allowed; the rest get the list's own tail.
                if (tails && i < tails->size())
                    file.AddLine(plat::IntToStr(++code) + u"," + names[i] + (*tails)[i]);
                else
                    file.AddLine(MasterEntryLine(list, ++code, names[i]));
            }
            lines = file.Lines().Lines();
        },
        &none);
    // On failure the outputs keep the caller's values.
    if (err != 0)
        return err;
    if (written)
        *written = std::move(lines);
    if (lastCode)
        *lastCode = code;
    return 0;
}

} // namespace sx
