/*
 * Keeps the shared code lists in memory between reading, typing and saving. Reading fills each
 * pick list and its next code, adding an entry changes memory only and marks the list, and saving
 * appends the typed names of the marked lists to their files. Deleting the class-name file acts on
 * disk at once.
 */
#include "settings/sx41kkset/MasterListsPage.h"

#include <algorithm>
#include <cerrno>

#include "common/UiHooks.h"
#include "platform/FileIO.h"
#include "settings/KeyedLineFile.h"

namespace sx {

int ReadMasterLists(MasterListsPage& page)
{
    const auto& table = MasterListTable();
    for (int i = 0; i < kMasterListCount; ++i) {
        MasterList& list = page.lists[i];
        // Starts from a fresh list, so a new read drops names typed but not saved.
        list = MasterList{};
        KeyedLineFile file(table[i].path);
        const SettingsFileState read = file.Read();
        if (read == SettingsFileState::Unreadable)
            file.ShowReadError();
        list.items = file.Lines().Lines();
        list.missing = read != SettingsFileState::Read;
        list.nextCode = HighestMasterCode(list.items) + 1;
    }
    return 0;
}

int AddMasterListEntry(MasterListsPage& page, EasySettingsState& state, int list, UnicodeStringView typed)
{
    if (list < 0 || list >= kMasterListCount)
        return MasterEntryBadList;
    const UnicodeString name = StorableMasterName(typed);
    if (name.empty())
        return MasterEntryEmptyName;
    MasterList& target = page.lists[list];
    // The code shown here is provisional: a save passes only the names and numbers them from the
    // file.
    target.items.push_back(MasterEntryLine(list, target.nextCode, name));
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
        std::vector<UnicodeString> written;
        int lastCode = 0;
        int result =
            AppendMasterListEntries(i, list.addedNames, state.terminalNumber, state.lockMode, &written, &lastCode);
        if (result == kSettingsLockRefused) {
            ShowMessage(kForeignLockMessage);
            result = -1;
        } else if (result == 0) {
            list.items = std::move(written);
            list.missing = false;
            // Never goes back: with nextCode 13 and a last written code of 14 it becomes 15.
            list.nextCode = std::max(list.nextCode, lastCode + 1);
            list.addedNames.clear();
            list.changed = false;
        }
        // Later lists are still tried after a failure, but the first error is the one returned.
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
    const int err = plat::DeleteFile(MasterListTable()[ListKumi].path);
    // A file that is already gone counts as deleted.
    return err == ENOENT ? 0 : err;
}

} // namespace sx
