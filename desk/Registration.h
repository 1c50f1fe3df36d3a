#pragma once
// The two catalogue record texts of a book registered at the desk: the full
// record from the web data (or a typed title) and the short per-collection
// record from the web data and the dialog's defaults, and the numbers of the
// registration that the holdings record and the two lists store.
#include <cstdint>
#include "catalogue/CollectionDefaults.h"
#include "platform/UnicodeString.h"

namespace sx::desk {

struct RegistrationValues {
    UnicodeString AccessionText; // $v: no leading zeros
    UnicodeString EnteredCode;   // $j: the ISBN field as entered
    UnicodeString NoDataMark;    // $n: "書誌なし図書"
    std::int32_t NoDataDigit = 0;
    std::int16_t ClassCode = 10; // 0..9, 7 picture books and comics, 10 no class
    std::int16_t PublishYear = 0;
    std::int16_t MaterialCode = 0;
    std::int16_t SeparateShelfCode = 0;
    std::int16_t ExpenseCode = 0;
    std::int32_t AcceptDate = 0;
    std::int16_t SchoolYear = 0;
    std::int32_t PriceNumber = 0;
    std::int16_t DiscountMethod = 0;
    std::int16_t TaxMethod = 0;
    std::int32_t DiscountedPrice = 0;
    UnicodeString DiscountedPriceText;
    std::int32_t TaxedPrice = 0;
    UnicodeString TaxedPriceText;
    std::int16_t CollectionDataIncomplete = 0;
    UnicodeString NotesText;
    UnicodeString FullRecordText;
    UnicodeString ShortRecordText;
};

// The one instance of the program.
RegistrationValues& Registration();

inline constexpr const char16_t* kNoDataMark = u"書誌なし図書";
inline constexpr const char16_t* kNoDataTitle = u"未入力資料（再登録必要）";

// Empties the web data and the values an earlier registration left.
void ResetRegistration();

// Blank -> U+3000, "," -> "，"; full-width digits, letters and the twelve
// signs ．？！／＋－＝＄％＃＆＊ -> ASCII; every other character stays.
UnicodeString ToHalfWidth(UnicodeStringView text);

// A date yyyymmdd from "2019/3/31", "2019.4" (day 0) or "20190331" (read as
// one number); sets Registration().SchoolYear (0 for fewer than two parts).
int ParseDateText(UnicodeStringView text);

// A value as it may stand in a tagged record text: "," -> "，" and '"' -> "＂",
// so a value can neither end its field nor start a tag.
UnicodeString RecordValue(UnicodeStringView value);

// Cleans the web data in place and sets PriceNumber (the ISBN road).
void BuildRecordFromWebData();
// Sets ClassCode, PublishYear and NotesText, fills empty fields from the
// national library's, and builds FullRecordText.
void BuildFullRecordText();
// Sets the per-collection values from the dialog's and builds ShortRecordText.
// Call after BuildFullRecordText (it needs ClassCode).
void BuildShortRecordText(const CollectionDefaultValues& defaults);

// The class group of a class text: "K..." read with "0" for the "K", "E"/"C"
// 7, else the leading number div 100; an empty text 10.
std::int16_t DeskRecordClassCode(UnicodeStringView classText);

} // namespace sx::desk
