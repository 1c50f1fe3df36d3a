#pragma once
// The reading records of an open My Page as the dialog edits them: entries
// "number,date,accession,title,memo", the memo's own encoding, the values
// that must stay one comma-text field, the lines a save writes and the
// pupil's export.
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::kiosk {

struct MyPageSession;

// "," to ";", blank to "/", CR and LF each to "_".
UnicodeString EncodeMemo(UnicodeStringView memo);
// The memo of an entry's fields (the fifth on, joined without separator),
// "__" back to CR LF.
UnicodeString MemoOfEntry(const std::vector<UnicodeString>& fields);

// What the record list shows of an entry: date, title and memo (line
// breaks as blanks), apart by an ideographic space; an entry of fewer than
// four fields as it is.
UnicodeString EntryShownText(UnicodeStringView entry);

// A title or nickname as stored: blank to U+3000, "," to "，", '"' to "＂",
// so it reads back as one field.
UnicodeString StoredFieldText(UnicodeStringView text);

// A new password: not empty, no blank, comma, quote or control character.
bool IsAcceptablePassword(UnicodeStringView password);

// "number,date,accession,title,memo".
UnicodeString MyPageEntry(UnicodeStringView number, UnicodeStringView date, UnicodeStringView accession,
                          UnicodeStringView title, UnicodeStringView encodedMemo);
// Whether the entry's record line stays within the file's 989 units.
bool EntryFitsLine(UnicodeStringView entry);
inline constexpr const char16_t* kMyPageEntryTooLong = u"メモが長すぎるため、記録できません！";

// The lines a save writes: "0,1", the account line, "2," + nickname, then
// "9" and each entry's fields from the second. Empty when the session holds
// no password digest.
std::vector<UnicodeString> MyPageSaveLines(const MyPageSession& session, UnicodeStringView nickname,
                                           const std::vector<UnicodeString>& entries);

// The nickname line replaced in place, or added when the lines hold none.
void SetNicknameLine(std::vector<UnicodeString>& lines, UnicodeStringView nickname);
// The first account line rewritten with the session's digest (false when none).
bool ReplaceAccountLine(std::vector<UnicodeString>& lines, const MyPageSession& session);

// The entries as shown, one CP932 line each with CR LF. 0, or the errno.
int ExportMyPageRecords(UnicodeStringView path, const std::vector<UnicodeString>& entries);

// The accession number of a typed number: its leading digits mod 1000000.
int AccessionOfTyped(UnicodeStringView text);

} // namespace sx::kiosk
