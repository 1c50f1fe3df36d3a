#pragma once
// The backups of the initialisation program: whole data folders copied into
// a place the user chose, beside a small list file naming the kind of backup
// and its date. Copies are made by the program on the paths themselves.
#include <vector>
#include "platform/UnicodeString.h"

namespace sx {

enum class BackupKind { Image, Catalogue, Lending };

inline constexpr const char16_t* kBackupListDefaultName = u"BKinfo.txt";

// "書誌データ" for 0, "貸出統計" for 9, empty for the other kinds 1..14.
UnicodeString BackupKindName(int kind);
// The list file: the start date with slashes and "<kind>,<name>のバックアップ",
// CP932, CR LF. 0, or the errno of the failed write.
int WriteBackupList(int kind, UnicodeStringView fileName);

// The notices before the save dialog (the image backup has one more).
void ShowBackupNotices(BackupKind kind);

struct BackupFolderResult {
    UnicodeString source; // "\SHELVXGYO\KASIDASI"
    UnicodeString target; // the folder in the chosen place
    int code = 0;         // 0 copied or up to date; else the first failure's errno
};
struct BackupOutcome {
    bool refused = false; // the chosen place lies inside a source: nothing written
    int listError = 0;    // the list file could not be written: nothing copied
    std::vector<BackupFolderResult> folders;
    bool Complete() const
    {
        if (refused || listError != 0)
            return false;
        for (const BackupFolderResult& f : folders)
            if (f.code != 0)
                return false;
        return true;
    }
};
// The backup into the folder of `listFile` (the save dialog's name), after
// the dialog: the list file, then each source folder copied (only missing or
// older files, no hidden files, no empty folders, past failures) and logged.
// It ends with a message: done, or the folders that failed with their codes
// (headed as a backup that failed whole when no file was backed up).
BackupOutcome RunBackup(BackupKind kind, UnicodeStringView listFile);

} // namespace sx
