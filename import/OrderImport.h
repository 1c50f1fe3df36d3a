#pragma once
// Order rows into the order book: one line of \SHELVXDAT\Hat\hatdata.txt and
// one of hatdate.txt per row, appended to what the files hold.
#include <array>
#include <functional>
#include "import/FieldMapping.h"
#include "import/ImportRun.h"
#include "platform/UnicodeString.h"

namespace sx::inport {

inline constexpr const char16_t* kOrderBookPath = u"\\SHELVXDAT\\Hat\\hatdata.txt";
inline constexpr const char16_t* kOrderDatePath = u"\\SHELVXDAT\\Hat\\hatdate.txt";
inline constexpr int kOrderSlots = 25;
inline constexpr int kOrderFields = 17;

using OrderSlots = std::array<UnicodeString, kOrderSlots>;
// A row's slots: tag mode takes columns 0..24 whose first character is a..q
// (the value from the third character on), column mode the mapped columns.
// Blank markers are deleted and each half-width comma becomes "，", so a
// line keeps its 17 fields.
OrderSlots OrderRowSlots(const RowCells& cells, bool tagMode, const FieldMapping& mapping);
// The 17 fields joined by ",".
UnicodeString OrderBookLine(const OrderSlots& slots);
// Order number, order date, receipt date, each followed by ",".
UnicodeString OrderDateLine(const OrderSlots& slots);

struct OrderHooks {
    std::function<UnicodeString(int col, int row)> cell;
    std::function<void(int progress, int row)> rowStarted;
    std::function<void(const UnicodeString& orderNumber)> showNumber;
    std::function<void(const UnicodeString& line)> result;
};

// The result line after a row's ":登録成功" when its order-book line
// stands and its date line does not.
inline constexpr const char16_t* kOrderDateFailedLine = u"hatdate.txt記録失敗";

// ImportOrderRows: rows start..end appended to both files in one write each,
// in each file's own encoding, after a line end that a file lacks. A file
// that cannot be read, or an append that fails, is reported and logged and
// the rows count as errors with both files as they were: an append stands
// whole or not at all, and the order-book lines are taken back when the date
// lines fail. Only when that take-back fails too (the order book changed
// meanwhile) do the rows stand as imported, each with the date-file line and
// counted as an error, so the report says exactly what stands. Returns 0.
int ImportOrderRows(int start, int end, bool tagMode, const FieldMapping& mapping, const OrderHooks& hooks,
                    RunCounts& counts);

} // namespace sx::inport
