#pragma once
// The loan list as staff narrow and sort it, and the two files it is printed
// or saved as: the loan list (print hand-over or CSV) and the dunning notices
// of the ticked rows, one line per run of one borrower's books.
#include <vector>
#include "common/MasterListFiles.h"
#include "overdue/LoanScan.h"
#include "platform/UnicodeString.h"

namespace sx::overdue {

inline constexpr const char16_t* kNoMaterialListMessage =
    u"資料区分データが見つかりませんでした！\n全資料を対象とします。";
inline constexpr const char16_t* kTickMark = u"ﾚ";

// What the selectors choose. The user filter is held apart from the kind
// values, so a grade's entry year can never read as "生徒", "職員" or "一般".
struct LoanListChoice {
    enum class Users { All, Pupils, Staff, General, Grade };
    Users users = Users::All;
    int grade = 0;           // Users::Grade: 1..12
    bool allMaterials = true;
    int materialCode = 0;    // the chosen entry's code before ":"
    int sortEntry = 0;       // 0 "ソートしない" .. 7 "タイトル順"
    bool descending = false; // "降順"
};
// The choice of a user filter entry ("全利用者", "生徒", "    3年生", "職員", "一般").
void ChooseUsers(LoanListChoice& choice, UnicodeStringView entry);
// The choice of a material entry: "全資料" or "3:絵本".
void ChooseMaterial(LoanListChoice& choice, UnicodeStringView entry);

// The rows shown for the choice: filtered, ordered by the sort key (ties in
// scan order; "降順" the whole order reversed), renumbered 1, 2, 3 ...
// "利用者年組席順" orders its key as a number, the other keys as texts.
std::vector<LoanRow> BuildLoanList(const std::vector<LoanRow>& rows, const LoanListChoice& choice);

// "全資料", then "code:name" for every line of the material list with two
// fields. 0 filled; -1 list missing (or unreadable); -2 empty.
int FillMaterialKinds(std::vector<UnicodeString>& entries);

// What the list files say about the list besides its rows.
struct LoanListHeader {
    bool preview = false;
    UnicodeString dateText; // "2026/4/10"
    UnicodeString yearLoans, currentLoans; // the two figures as shown
    UnicodeString userEntry, materialEntry, sortEntry;
    bool descending = false;
    bool tickedOnly = false; // "選択したデータのみ出力"
    UnicodeString schoolName; // the notices' second line
};

// The shown rows with their ticks.
struct ShownList {
    std::vector<LoanRow> rows;
    std::vector<bool> ticked; // one a row
};

enum class ListFileMode { Print = 0, Saved = 1 };
// The loan list's lines; the print file cuts titles to 16 characters.
std::vector<UnicodeString> LoanListLines(ListFileMode mode, const ShownList& shown, const LoanListHeader& header);
// The dunning notice lines of the ticked rows.
std::vector<UnicodeString> DunningNoticeLines(const ShownList& shown, const LoanListHeader& header);

// 0 written, -1 not. The print file is deleted first and written as the
// hand-over writes; a saved file replaces the chosen one only once written
// whole, so a failed save keeps the old file.
int WriteLoanListFile(ListFileMode mode, UnicodeStringView path, const ShownList& shown,
                      const LoanListHeader& header);
int WriteDunningNoticeFile(UnicodeStringView path, const ShownList& shown, const LoanListHeader& header);

} // namespace sx::overdue
