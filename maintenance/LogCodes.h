#pragma once
// The explanations of the log's event codes: the list the viewer reads
// (\SHELVXGYO\SXLGS41\logcode.csv, "code,explanation" a line), the group
// files it is made from (Code\logcode_101.txt ... logcode_901.txt) and the
// editor's operations on its sorted list.
#include <vector>
#include "platform/StringList.h"
#include "platform/UnicodeString.h"

namespace sx::maintenance {

inline constexpr const char16_t* kLogCodeListPath = u"\\SHELVXGYO\\SXLGS41\\logcode.csv";
inline constexpr const char16_t* kLogCodeFolder = u"\\SHELVXGYO\\SXLGS41\\Code";
inline constexpr const char16_t* kNoCodeData = u"コード説明データが不在です。";
inline constexpr const char16_t* kCodeNotFound = u"コードの情報が見つかりません。";

// 0 loaded with more than 9 lines; -2 with 9 or fewer (kept all the same);
// -1 missing, -3 there but not read (its errno into `err`); the list stays
// empty on either.
int LoadLogCodeList(plat::TStringList& list, int* err = nullptr);

// Fills the code label's text ("605") and the explanation of code 1 to 999.
void ExplainLogCode(const plat::TStringList& list, int code, UnicodeString& codeText, UnicodeString& explanation);

// The group file names that exist, 101 first; the Code folder is made when missing.
std::vector<UnicodeString> ListCodeFiles();
UnicodeString CodeFilePath(UnicodeStringView name);

// Appends the lines of a file to the editor's list (a missing file adds
// nothing). A file cut by a NUL adds nothing either and is shown as damaged
// (kErrDamagedFile), so the editor never saves the cut list over it; one that
// cannot be read adds nothing and its errno comes back after its file error.
int AppendCodeFile(plat::TStringList& list, UnicodeStringView path);

// "追加" / "編集": the code's number + 1000, its second to fourth digit ("5"
// gives "005"), a comma and the explanation, quoted when it holds a comma or
// blank so the viewer reads it whole.
UnicodeString CodeLine(UnicodeStringView codeEdit, UnicodeStringView explanation);
// Puts `line` in place of entry `index` (the list stays in order); false
// when there is no such entry.
bool ReplaceCodeLine(plat::TStringList& list, int index, UnicodeStringView line);
// "重複を除外": drops every line equal to the one before it.
void RemoveDuplicateCodeLines(plat::TStringList& list);
// "説明ファイルを保存": 0, or the errno of the failed write (the file error shown).
int SaveCodeFile(UnicodeStringView path, const plat::TStringList& list);

} // namespace sx::maintenance
