#pragma once
// A pupil's My Page: one file \SHELVXMYPG\<bucket>\<account><ID> of
// scrambled UTF-16LE lines, each ended by one LF. The bucket is the first
// unit of the account mod 512. Every unit but "_" and "," is replaced by a
// fixed bijection (no key), so the commas and the memo's line-break marks
// stay in clear and nothing else does. Lines: "0,saved", "1,ID,account,
// password field", "2,nickname", "9,date,accession,title,memo". Only the
// administration makes a page (and its bucket folder): login and dialog
// work on pages that exist.
#include <string>
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::kiosk {

inline constexpr const char16_t* kMyPageRoot = u"\\SHELVXMYPG";
inline constexpr std::size_t kMyPageLineLimit = 989;

// A text that may stand as one file-name component: not empty, not "." or
// "..", without "\", "/" or ":".
bool IsPlainNameComponent(UnicodeStringView text);

// "\SHELVXMYPG\116" for "taro"; empty for an empty account.
UnicodeString MyPageBucketFolder(UnicodeStringView account);
// Empty when the account or the ID is not a plain name component.
UnicodeString MyPageFilePath(UnicodeStringView account, UnicodeStringView id);

// The substitution and its inverse. Units other than "_", ",", CR, LF and
// NUL map among themselves; those five are kept.
char16_t ScrambleUnit(char16_t unit);
char16_t UnscrambleUnit(char16_t unit);

// The file's bytes of the lines (empty lines skipped) and back (lines cut at
// 989 units and at CR or LF, lines of two units or fewer dropped).
std::string EncodeMyPageLines(const std::vector<UnicodeString>& lines);
std::vector<UnicodeString> DecodeMyPageBytes(std::string_view bytes);

// 0, or -1 when the file cannot be opened (missing, not a file, unreadable),
// with `err` its errno (ENOENT: missing).
int ReadMyPageFile(UnicodeStringView path, std::vector<UnicodeString>& lines, int* err = nullptr);
// Replaces an existing page whole (a failed write keeps the old one). 0; -1
// no lines (nothing written); -2 no such file or the write failed; -3 a line
// longer than 989 units (nothing written).
int WriteMyPageFile(UnicodeStringView path, const std::vector<UnicodeString>& lines);

// ---- the login

inline constexpr const char16_t* kMyPageNoAccount = u"あなたのアカウントはまだ作成されていません！\n管理者に連絡して下さい。";
inline constexpr const char16_t* kMyPageDamaged = u"マイページデータが破損しています！\n管理者に連絡して下さい。bb";
inline constexpr const char16_t* kMyPageWrongAccount =
    u"アカウント情報が正しくありません！\n正しいアカウント情報でアクセスして下さい。";

// What an open page holds. The typed password is never kept: only a digest
// of it and whether it equals the account name.
struct MyPageSession {
    UnicodeString id, account;
    UnicodeString passwordDigest; // what a save writes (empty when none could be made)
    bool passwordIsAccount = false;
    UnicodeString nickname;
    UnicodeString path;
    std::vector<UnicodeString> lines;   // the file's lines in clear
    std::vector<UnicodeString> records; // "1,date,accession,title,memo", numbered in file order
    void Clear();
};

// 2 (saved before) or 1 on success, the session filled; -1 no My Page
// folder, -2 no bucket folder, -3 no file, a damaged or missing account line,
// -4 another ID, account or password, -5 a folder or the file that could not
// be looked at or read (its file error shown). The check's message is shown.
int CheckMyPageLogin(UnicodeStringView id, UnicodeStringView account, UnicodeStringView password,
                     MyPageSession& session);

// The account line with a fresh digest of `password`; empty when no digest
// could be made.
UnicodeString MyPageAccountLine(UnicodeStringView id, UnicodeStringView account, UnicodeStringView password);

} // namespace sx::kiosk
