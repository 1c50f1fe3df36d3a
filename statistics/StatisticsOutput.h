#pragma once
// The lines each tab writes to a CSV file or hands to the print macro: what
// the window shows, cells joined by "," as they stand (nothing is quoted, so
// a comma in a cell adds a field).
#include <functional>
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::statistics {

inline constexpr const char16_t* kPrintDataPath = u"C:\\SX4FPTMP\\sx4ktoukeidata.$$$";
inline constexpr const char16_t* kSavedSuffix = u" に保存しました。";
inline constexpr const char16_t* kNotSavedMessage = u"保存できませんでした！";
inline constexpr const char16_t* kPrintFileFailedMessage = u"仮ファイルが作成できませんでした！ err=";

// A grid as shown: cell(col, row), rows 0 .. rowCount - 1.
struct ShownGrid {
    std::function<UnicodeString(int col, int row)> cell;
    int rowCount = 0;
};

struct ClassTabShown {
    bool rangeShown = false; // Pclhani
    int startValue = 0;      // Eclstdate and Ecleddate as numbers (mmdd)
    int endValue = 0;
    UnicodeString monthText; // CBcmonth
    UnicodeString userText;  // CBcuser
    ShownGrid grid;          // SGctoukei
};
struct BookTabShown {
    UnicodeString monthText; // CBtmonth
    ShownGrid running;       // SGtuusan
    ShownGrid year;          // SGtnendo
};
struct PersonTabShown {
    UnicodeString monthText; // CBkmonth
    UnicodeString userText;  // CBkuser
    ShownGrid grid;          // SGktoukei
};

// "0,1,2019/6/27": the tab, the preview mark, today.
UnicodeString ControlLine(int tab, bool preview, UnicodeStringView today);
std::vector<UnicodeString> ClassTabLines(const ClassTabShown& shown, UnicodeStringView today);
// `print`: the two grids side by side; else one after the other.
std::vector<UnicodeString> BookTabLines(const BookTabShown& shown, bool print, UnicodeStringView today);
std::vector<UnicodeString> PersonTabLines(const PersonTabShown& shown, UnicodeStringView today);

struct OutputRequest {
    int mode = 0; // 1 print data (with the control line), 0 a file output
    int tab = 0;
    bool preview = false;
    UnicodeString today;
    const ClassTabShown* classTab = nullptr;
    const BookTabShown* bookTab = nullptr;
    const PersonTabShown* personTab = nullptr;
};
// 0 written; -1 a tab other than 0..2 (nothing written); -2 the file is
// missing after a file output ("保存できませんでした！" shown; the saved
// message on success). Print data that cannot be written gives -2 as well.
int WriteStatisticsOutput(const OutputRequest& request, UnicodeStringView fileName);

} // namespace sx::statistics
