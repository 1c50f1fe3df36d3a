#include "settings/MasterLists.h"

#include <algorithm>
#include <cerrno>

#include "common/LockFiles.h"
#include "common/UiHooks.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"

namespace sx {

namespace {

constexpr std::array<MasterListInfo, kMasterListCount> kLists{{
    {u"\\SHELVXGYO\\SXI\\mise.csv", u"mise", u"CBmise", u"Emise", u"購入書店：", kShopEntryTail},
    {u"\\SHELVXGYO\\SXI\\himoku.csv", u"himoku", u"CBhimoku", u"Ehimoku", u"支出費目：", u""},
    {u"\\SHELVXGYO\\SXI\\syubetu.csv", u"syubetu", u"CBsyubetu", u"Eukeire", u"受入種別：", u""},
    {u"\\SHELVXGYO\\SXI\\siryou.csv", u"siryou", u"CBsiryou", u"Esiryou", u"資料種別：", u""},
    {u"\\SHELVXGYO\\SXI\\kyouka.csv", u"kyouka", u"CBkyoukaKobetu", u"Ekyouka", u"教科：", u""},
    {u"\\SHELVXGYO\\SXI\\tana.csv", u"tana", u"CBtana", u"Etana", u"書棚名：", u""},
    {u"\\SHELVXGYO\\SXI\\betu.csv", u"betu", u"CBbetu", u"Ebetu", u"別置名：", u""},
    {u"\\SHELVXGYO\\SXI\\kumi.csv", u"kumi", u"CBclass", u"Eclass", u"クラス名：", u""},
}};

// The file's lines; a missing file is an empty list. False with `err` set
// when the file exists but cannot be read.
bool LoadListLines(UnicodeStringView path, std::vector<UnicodeString>& lines, bool& missing, int& err)
{
    lines.clear();
    plat::TStringList file;
    err = file.LoadFromFile(path);
    missing = err == ENOENT;
    if (err != 0 && !missing)
        return false;
    err = 0;
    lines = file.Lines();
    return true;
}

UnicodeString EntryLine(const MasterListInfo& info, int code, UnicodeStringView name)
{
    return plat::IntToStr(code) + u"," + UnicodeString(name) + info.lineTail;
}

int SaveOneList(const MasterListInfo& info, MasterList& list)
{
    // Another PC may have added entries since this window read the list:
    // take the file as it is now and number our entries after its codes.
    std::vector<UnicodeString> lines;
    bool missing = false;
    int err = 0;
    if (!LoadListLines(info.path, lines, missing, err))
        return err;
    int code = HighestMasterCode(lines);
    for (const UnicodeString& name : list.addedNames)
        lines.push_back(EntryLine(info, ++code, name));

    plat::TStringList file;
    for (const UnicodeString& line : lines)
        file.Add(line);
    err = file.SaveToFile(info.path);
    if (err != 0)
        return err;

    list.items = std::move(lines);
    list.missing = false;
    list.nextCode = std::max(list.nextCode, code + 1);
    list.addedNames.clear();
    list.changed = false;
    return 0;
}

} // namespace

const std::array<MasterListInfo, kMasterListCount>& MasterListTable() { return kLists; }

int MasterListOfControl(UnicodeStringView controlName)
{
    for (int i = 0; i < kMasterListCount; ++i)
        if (controlName == kLists[i].entryField || controlName == kLists[i].pickList)
            return i;
    return -1;
}

int HighestMasterCode(const std::vector<UnicodeString>& lines)
{
    int highest = 0;
    for (const UnicodeString& line : lines)
        if (!line.empty())
            highest = std::max(highest, plat::LeadingInt(line));
    return highest;
}

int ReadMasterLists(MasterListsPage& page)
{
    for (int i = 0; i < kMasterListCount; ++i) {
        MasterList& list = page.lists[i];
        list = MasterList{};
        int err = 0;
        bool missing = false;
        // A file that cannot be read shows like a missing one; it is not
        // overwritten blindly, because a save reads it again first.
        if (!LoadListLines(kLists[i].path, list.items, missing, err))
            missing = true;
        list.missing = missing;
        list.nextCode = HighestMasterCode(list.items) + 1;
    }
    return 0;
}

UnicodeString StorableMasterName(UnicodeStringView typed)
{
    UnicodeString name;
    for (char16_t c : plat::Trim(typed)) {
        if (c == u',' || c == u' ' || c == u'"')
            name += plat::ToFullWidth(UnicodeString(1, c));
        else if (c >= 32 && c != 0x7F)
            name += c;
    }
    return name;
}

int AddMasterListEntry(MasterListsPage& page, EasySettingsState& state, int list, UnicodeStringView typed)
{
    if (list < 0 || list >= kMasterListCount)
        return MasterEntryBadList;
    const UnicodeString name = StorableMasterName(typed);
    if (name.empty())
        return MasterEntryEmptyName;
    MasterList& target = page.lists[list];
    target.items.push_back(EntryLine(kLists[list], target.nextCode, name));
    ++target.nextCode;
    target.addedNames.push_back(name);
    target.changed = true;
    state.changedMark = 1;
    return MasterEntryAdded;
}

int WriteMasterLists(MasterListsPage& page, const EasySettingsState& state)
{
    int firstFailure = 0;
    for (int i = 0; i < kMasterListCount; ++i) {
        MasterList& list = page.lists[i];
        if (!list.changed)
            continue;
        const bool locking = state.lockMode > 0;
        const int owner = state.terminalNumber;
        int result = 0;
        if (locking && LockSharedFile(kLists[i].lockName, owner, 1) != 1) {
            ShowMessage(kForeignLockMessage);
            result = -1;
        } else {
            result = SaveOneList(kLists[i], list);
            if (locking)
                LockSharedFile(kLists[i].lockName, owner, 9);
        }
        if (result != 0 && firstFailure == 0)
            firstFailure = result;
    }
    return firstFailure;
}

int DeleteClassNameFile(MasterListsPage& page)
{
    MasterList& classes = page.lists[ListKumi];
    classes.items.clear();
    classes.addedNames.clear();
    classes.changed = false;
    classes.missing = true;
    const int err = plat::DeleteFile(kLists[ListKumi].path);
    return err == ENOENT ? 0 : err;
}

} // namespace sx
