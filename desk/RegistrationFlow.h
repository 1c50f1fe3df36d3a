#pragma once
// The steps of registering at the desk a book that has no catalogue record:
// the entry checks, the book data of the ISBN road and of the title road,
// and the writes common to both, under the book-number lock.
#include "catalogue/CollectionDefaults.h"
#include "web/WebLookup.h"
#include "platform/UnicodeString.h"

namespace sx::desk {

inline constexpr const char16_t* kOutOfRangeMessage = u"資料番号が範囲外です！";
inline constexpr const char16_t* kNoWebDataQuestion =
    u"Webからデータを取得できませんでした！\nISBN(JAN)コードは正しいですか?"
    u"\n検索し直す場合は＜いいえ＞を選んで下さい。";
inline constexpr const char16_t* kNoWebDataCaption = u"コードの確認";
inline constexpr const char16_t* kBookLockedMessage =
    u"この資料は、他の端末で登録・修正中の可能性があります。\n他の端末を確認して作業の重複があれば、\n登録（修正）を中"
    u"止して下さい。";
inline constexpr const char16_t* kContinueQuestion = u"作業を継続しますか?";
inline constexpr const char16_t* kContinueCaption = u"登録（修正）の継続確認";
inline constexpr const char16_t* kRecordNotWrittenMessage = u"書誌データを記録できませんでした！";
inline constexpr const char16_t* kNoDataNotLentMessage =
    u"この資料は、未登録です！（書誌なし図書として登録）\nこの資料は貸出できません！";
inline constexpr const char16_t* kNotRegisteredNotLentMessage =
    u"この資料を登録できませんでした！\nコンピュータでは貸出できません。\nメモ記録で貸出して下さい。";

// The log places of the two roads.
inline constexpr const char16_t* kIsbnRoadPlace = u"129";
inline constexpr const char16_t* kTitleRoadPlace = u"130";

// The accession number of the panel's number text; 0 when it lies outside 1..999999.
int PanelAccessionNumber(UnicodeStringView text);
// The entered code as the look-ups take it: "-" removed, the first "x"
// made "X"; empty for an empty code or one beginning with "888".
UnicodeString SearchCodeOf(UnicodeStringView entered);

// A fresh run for n: the earlier run's data emptied, $v set.
void BeginRegistration(int n);
// The title road's book data.
void SetTypedBook(UnicodeStringView title, UnicodeStringView classText);
// "Yes" to the question after an empty title: registered without data.
void AcceptBookWithoutData();
// After a look-up that found a title: asks the holdings service while the
// class is empty and cleans the data. True when the look-ups were incomplete.
bool FinishWebBook(const web::WebLookupResults& results, UnicodeStringView searchCode);

struct RegistrationRun {
    bool declined = false; // "No" to going on while another terminal holds the number
    int lock = 1;          // the book-number lock's result
    int r = 0;             // the record writes
    int h = 0;             // the holdings record
    bool Failed() const { return r < 0 || h < 0; }
};

struct RegistrationWrite {
    int n = 0;
    UnicodeStringView place;      // kIsbnRoadPlace or kTitleRoadPlace
    UnicodeStringView panelClass; // Ebunrui: its letter gives the holdings' material code
    UnicodeStringView searchCode; // the ISBN of the re-registration entry
    bool lookupIncomplete = false;
    bool newArrivals = false; // the run-time switch of the defaults dialog
};

// The common steps: the book-number lock (lock mode 3, with its question),
// both record texts, the records (refused whole when one does not fit), the
// holdings record, the base record, the new-arrivals entry, the lock's
// release and the re-registration entry.
RegistrationRun WriteRegistration(const RegistrationWrite& write, const CollectionDefaultValues& defaults);

} // namespace sx::desk
