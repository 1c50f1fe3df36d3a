#pragma once
// A user registered at the counter when the scanned card's file is missing,
// marks the user invalid or is not updated to the school year: the few data
// the desk needs, written through the user files' one writer, then read back
// so the loans that follow carry what the file now says.
#include <vector>
#include "common/MasterListFiles.h"
#include "lending/UserLookup.h"
#include "platform/UnicodeString.h"

namespace sx::desk {

inline constexpr const char16_t* kNoAffiliationEntry = u"0:教科未設定";

// The staff affiliations as loaded at start (CBsyozoku), or the one entry
// kNoAffiliationEntry when the list file is missing.
std::vector<UnicodeString>& DeskAffiliations();
// Loads the list file's lines as they are. A file that cannot be read shows
// its file error and leaves the list as it was. 0 read, -1 missing, -2 unreadable.
int LoadDeskAffiliations();
// The affiliation item at `index` (the list's first item when the index is
// negative or beyond the list; "" for an empty list).
UnicodeString AffiliationItem(int index);

// The affiliation editor (Bsyozoku): the per-collection settings program's
// subject list, waited for; the list is loaded again afterwards when the file
// exists, so a start that failed leaves the list from the unchanged file.
void CallAffiliationEditor();

// What the new-user panel holds.
struct NewUserEntry {
    int kind = 1;            // Luseridtouroku's tag: 1 pupil, 2 staff, 3 general user
    UnicodeString userId;    // Luseridtouroku / Ekasiuserbar
    UnicodeString grade;     // Enen
    UnicodeString classText; // Ekumi
    UnicodeString seat;      // Eseki
    UnicodeString name;      // Ename
    int affiliation = -1;    // CBsyozoku's item index, -1 when none is chosen
    UnicodeString address;   // Eadrs
    UnicodeString contact;   // Erenrakusaki
};

// The lines of the file in the order written, each text as a line can hold
// it whole (users::LineFieldText). The per-grade history lines (keys 11 to
// 14) only for a new file: an existing file keeps its own.
std::vector<UnicodeString> NewUserLines(const NewUserEntry& entry, bool newFile);

// Lkasiuserinfo after a registration: "2年3組15席・山田", the affiliation
// item + "・" + name, or "一般・" + name (the name without its reading).
UnicodeString NewUserInfoText(const NewUserEntry& entry);

// The class (key 5) and the name with its reading (key 7) as the file holds
// them, for the panel's prefill: the look-up's values show the class as this
// PC displays it and the name without its reading, and writing those back
// would lose the rest. Empty texts for a file or line that is not there.
struct StoredUserTexts {
    UnicodeString classText;
    UnicodeString name;
};
StoredUserTexts ReadStoredUserTexts(int kind, UnicodeStringView userNumber);

struct NewUserResult {
    int result = 0;                 // lending::CreateUserLendingFile's
    int reloadResult = lending::kUserNoFile; // lending::ReadUserLendingFile's after a write
    lending::UserLendingValues values;       // the user as read back from the written file
    UnicodeString infoText;         // Lkasiuserinfo
};
// "登録": writes the file and reads the user back. On a failure the message
// "登録できませんでした！ err = " and the code has been shown.
NewUserResult RegisterDeskUser(const NewUserEntry& entry);

} // namespace sx::desk
