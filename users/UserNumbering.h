#pragma once
// User numbers of the register: the six-character folder prefix, the serials
// a folder's files use, the next free serial proposed for a new user, and the
// check of a typed number against the listed folder.
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::users {

inline constexpr int kMaxSerial = 9999;
inline constexpr int kNoFreeSerial = -1;
inline constexpr const char16_t* kNoFreeSerialMessage =
    u"このフォルダーには、新しく発行できるＩＤ番号が残っていません！";
inline constexpr const char16_t* kNumberInUseMessage = u"既登録のIDです！\n確認して下さい。";

// Pupil folder S + yy: "1", the school number, yy; staff: "2", the school
// number, "00". Empty for a folder kind other than 1 or 2 or a short name.
UnicodeString FolderPrefix(int folderKind, UnicodeStringView schoolNumber3, UnicodeStringView folderName);

// The serials 1..9999 of every file in the folder named by `prefix` and four
// digits, whatever the file holds (a file the listing skips still uses its
// number). A folder that does not exist uses none; one that could not be
// looked at or listed gives none with its errno in `listErr` (else 0).
std::vector<int> UsedSerials(UnicodeStringView folderPath, UnicodeStringView prefix, int* listErr = nullptr);

// One above the highest serial in use; when that is past 9999, the lowest
// serial no file uses; kNoFreeSerial when all 9999 are taken. From a folder,
// no serial is proposed when it could not be listed: kNoFreeSerial with its
// errno in `listErr` (else 0).
int NextFreeSerial(const std::vector<int>& used);
int NextFreeSerial(UnicodeStringView folderPath, UnicodeStringView prefix, int* listErr = nullptr);

// "0042"
UnicodeString SerialText(int serial);

// -1 when the listed folder holds a file of that number, else 0.
int UserFileExists(UnicodeStringView listedPath, UnicodeStringView userNumber);

} // namespace sx::users
