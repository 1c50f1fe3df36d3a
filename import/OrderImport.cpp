#include "import/OrderImport.h"

#include <cerrno>

#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "import/ImportValues.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"

namespace sx::inport {
namespace {

// The bytes that append `lines` to the file as it stands: in its encoding,
// after a line end the file lacks. 0, or the errno of a file that cannot be read.
int AppendBytes(UnicodeStringView path, const UnicodeString& lines, std::string& bytes)
{
    plat::TextEncoding encoding = plat::TextEncoding::Cp932;
    bool lineEndMissing = false;
    const int look = plat::LookAtFile(path);
    if (look == 0) {
        std::string stored;
        const int err = plat::ReadWholeFile(path, stored);
        if (err != 0)
            return err;
        const plat::ByteOrderMark mark = plat::DetectByteOrderMark(stored);
        encoding = mark.encoding;
        const UnicodeString text = plat::DecodeText(stored, encoding);
        lineEndMissing = !text.empty() && text.back() != u'\n' && text.back() != u'\r';
    } else if (look != ENOENT) {
        return look; // a folder, or a file that could not be looked at
    }
    // A new file is CP932 without a mark; a file with a mark has it already.
    bytes = plat::EncodeText((lineEndMissing ? u"\r\n" : u"") + lines, encoding, false);
    return 0;
}

} // namespace

OrderSlots OrderRowSlots(const RowCells& cells, bool tagMode, const FieldMapping& mapping)
{
    OrderSlots slots;
    for (int i = 0; i < kOrderSlots; ++i) {
        if (tagMode) {
            const UnicodeString cell = cells(i);
            if (cell.empty())
                continue;
            const char16_t letter = cell[0];
            if (letter < u'a' || letter > u'q')
                continue;
            slots[static_cast<std::size_t>(letter - u'a')] = cell.size() > 2 ? cell.substr(2) : UnicodeString();
        } else {
            const int col = mapping.column[static_cast<std::size_t>(i)];
            if (col >= 0)
                slots[static_cast<std::size_t>(i)] = cells(col);
        }
    }
    for (UnicodeString& slot : slots)
        slot = CleanCellValue(slot);
    return slots;
}

UnicodeString OrderBookLine(const OrderSlots& slots)
{
    UnicodeString line;
    for (int i = 0; i < kOrderFields; ++i) {
        if (i)
            line += u',';
        line += slots[static_cast<std::size_t>(i)];
    }
    return line;
}

UnicodeString OrderDateLine(const OrderSlots& slots)
{
    return slots[0] + u"," + slots[14] + u"," + slots[15] + u",";
}

int ImportOrderRows(int start, int end, bool tagMode, const FieldMapping& mapping, const OrderHooks& hooks,
                    RunCounts& counts)
{
    WriteLogLine(0, u"007", u"055", u"発注データインポート",
                 u"開始=" + plat::IntToStr(start) + u"，終了=" + plat::IntToStr(end));
    UnicodeString bookLines, dateLines;
    std::vector<UnicodeString> numbers;
    int progress = 0;
    for (int r = start; r <= end; ++r) {
        if (hooks.rowStarted)
            hooks.rowStarted(++progress, r);
        const OrderSlots slots = OrderRowSlots([&](int col) { return hooks.cell(col, r); }, tagMode, mapping);
        if (hooks.showNumber)
            hooks.showNumber(slots[0]);
        bookLines += OrderBookLine(slots) + u"\r\n";
        dateLines += OrderDateLine(slots) + u"\r\n";
        numbers.push_back(slots[0]);
    }
    if (numbers.empty())
        return 0;

    // Both files are checked before either is written, so a file that
    // cannot be had leaves both as they were.
    std::string bookBytes, dateBytes;
    UnicodeString failedPath = kOrderBookPath;
    int err = AppendBytes(kOrderBookPath, bookLines, bookBytes);
    if (err == 0) {
        failedPath = kOrderDatePath;
        err = AppendBytes(kOrderDatePath, dateLines, dateBytes);
    }
    // Each append stands whole or not at all; when the date lines fail, the
    // order-book lines are taken back, so both files stay as they were and
    // a rerun adds each row once.
    bool bookStands = false;
    int takeBack = 0;
    if (err == 0) {
        failedPath = kOrderBookPath;
        plat::AppendedBytes bookAt;
        err = plat::AppendToFile(kOrderBookPath, bookBytes, &bookAt);
        if (err == 0) {
            failedPath = kOrderDatePath;
            err = plat::AppendToFile(kOrderDatePath, dateBytes);
            if (err != 0) {
                takeBack = plat::TakeBackAppend(kOrderBookPath, bookAt);
                bookStands = takeBack != 0;
            }
        }
    }
    const int rows = static_cast<int>(numbers.size());
    if (err != 0) {
        ShowFileError(failedPath, err);
        WriteLogLine(6, u"008", u"651", u"発注データ保存失敗", failedPath + u"/" + plat::IntToStr(err));
        if (takeBack != 0)
            WriteLogLine(6, u"008", u"651", u"発注データ保存失敗",
                         UnicodeString(kOrderBookPath) + u"/" + plat::IntToStr(takeBack));
    }
    const bool imported = err == 0 || bookStands;
    if (imported) {
        // The rows stand in the order book whether or not their date lines
        // followed: they are imported, so a rerun does not add them twice.
        for (const UnicodeString& number : numbers) {
            hooks.result(number + u":登録成功");
            if (err != 0)
                hooks.result(number + u":" + kOrderDateFailedLine + u"(" + plat::IntToStr(err) + u")");
        }
        counts.imported += rows;
        if (err != 0)
            counts.errors += rows;
    } else {
        for (const UnicodeString& number : numbers)
            hooks.result(number + u":登録失敗(" + plat::IntToStr(err) + u")");
        counts.errors += rows;
    }
    WriteLogLine(0, u"008", u"056", u"インポート結果",
                 u"成功＝" + plat::IntToStr(imported ? rows : 0) + u"／失敗=" + plat::IntToStr(imported ? 0 : rows) +
                     u"/エラー=" + plat::IntToStr(bookStands ? rows : 0));
    return 0;
}

} // namespace sx::inport
