/*
 * Lists catalogue records by number range and resets chosen ones to blank in the book master,
 * short record and holdings files. ExtractRecords turns the files into rows of text columns, the
 * tick functions mark rows in column 0, and ResetMarkedRows clears the marked ones and writes the
 * result back into the same rows. Columns 8 and 9 carry the file number and slot from the listing
 * to the reset, which uses them to check the row's number before touching a file. Steps report
 * through small codes, 0 for done and other values for the reason they failed.
 */
#include "maintenance/InitRecords.h"

#include <algorithm>

#include "catalogue/HoldingsStatus.h"
#include "catalogue/RecordFiles.h"
#include "catalogue/RecordTextHelpers.h"
#include "common/DailyLog.h"
#include "common/UiHooks.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/RemovalCheck.h"

namespace sx {
namespace {

constexpr int kMaxNumber = 999999;
// File 0 begins with number 1, hence the minus one: 1000 is still in file 0, 1001 opens file 1,
// and 999999 lies in file 999.
constexpr int kMaxFileNumber = (kMaxNumber - 1) / 1000;

// Reads one record's text. Gives 0, -1 for a number out of range or a failed read, -2 for a file
// that ends before the record does, -3 for a missing file. memo is set only on 0.
int LoadMemo(const TextRecordFormat& format, int n, UnicodeString& memo)
{
    if (n < 1 || n > kMaxNumber)
        return -1;
    const UnicodeString path = TextRecordFilePath(format, RecordFileNumber(n));
    std::string bytes;
    const int err = plat::ReadAt(path, std::int64_t{format.Bytes()} * RecordSlot(n), format.Bytes(), bytes);
    if (err == ENOENT)
        return -3;
    if (err != 0)
        return -1;
    if (bytes.size() < static_cast<std::size_t>(format.Bytes()))
        return -2;
    UnicodeString text = plat::Utf16LeToUtf16(bytes);
    // The text ends at the first NUL; what fills the rest of the fixed-length record is cut off.
    if (const std::size_t end = text.find(u'\0'); end != UnicodeString::npos)
        text.resize(end);
    memo = std::move(text);
    return 0;
}

// One step's write: one record in place into an existing file, never past its end.
struct StepTarget {
    UnicodeString path;
    std::int64_t offset = 0;
    std::string record;
    int missing = -1; // the step's result for a file that does not exist
};

// A missing text file gives -1, a failed step, unlike a missing holdings file, which gives 0.
StepTarget TextRecordTarget(const TextRecordFormat& format, int n)
{
    return {TextRecordFilePath(format, RecordFileNumber(n)), std::int64_t{format.Bytes()} * RecordSlot(n),
            BlankTextRecord(format, n), -1};
}

// The blank keeps the record's own accession number and leaves the other fields at their defaults.
StepTarget HoldingsTarget(int n)
{
    HoldingsRecord blank;
    blank.accessionNumber = n;
    return {HoldingsFilePath(RecordFileNumber(n)), std::int64_t{kHoldingsRecordBytes} * RecordSlot(n),
            EncodeHoldingsRecord(blank), 0};
}

// With `write` false only looks: the file opened for update as the write
// would, its length checked, nothing written.
int ClearRecord(const StepTarget& t, bool write)
{
    // A path that fails the check is not opened at all, and gives the same -2 as a file that
    // cannot be opened.
    if (plat::CheckInsideDataRoot(t.path) != 0)
        return -2;
    // Set inside the callback, so a failure after opening (-3) can be told from a failure to open
    // (-2, or the target's missing code).
    bool opened = false;
    const int err = plat::UpdateInPlace(t.path, false, [&](plat::InPlaceFile& file) {
        opened = true;
        // The whole record must already fit in the file; otherwise the write would make the file
        // longer.
        if (file.Size() < t.offset + static_cast<std::int64_t>(t.record.size()))
            return EFBIG;
        return write ? file.WriteAt(t.offset, t.record) : 0;
    });
    if (err == 0)
        return 0;
    if (opened)
        return -3;
    return err == ENOENT ? t.missing : -2;
}

int ClearTextRecord(const TextRecordFormat& format, int n)
{
    if (n < 1 || n > kMaxNumber)
        return -1;
    return ClearRecord(TextRecordTarget(format, n), true);
}

// One mark per step, o for code 0 and x for any other: 0, -1, 0 gives 基o個x蔵o.
UnicodeString StepMarks(int b, int p, int h)
{
    UnicodeString marks = b == 0 ? u"基o" : u"基x";
    marks += p == 0 ? u"個o" : u"個x";
    marks += h == 0 ? u"蔵o" : u"蔵x";
    return marks;
}

} // namespace

// Joins two parts with a slash that IsUnregisteredStatus later splits on: bytes 0 and 1 give
// 本登録/登録. A status outside 0 to 3, negative ones included, gets the invalid-flag text instead of
// an index into the table.
UnicodeString HoldingsStatusText(int provisionalByte, int statusByte)
{
    static constexpr const char16_t* kStatus[] = {u"未登録", u"登録", u"除籍", u"不明"};
    UnicodeString text = provisionalByte == 0 ? u"本登録" : u"仮登録";
    text += u"/";
    text += statusByte >= 0 && statusByte <= 3 ? kStatus[statusByte] : u"登録ﾌﾗｸﾞ不正";
    return text;
}

// Looks only behind the slash, so the provisional part does not matter. Text without a slash, such
// as a reset result, is not unregistered.
bool IsUnregisteredStatus(UnicodeStringView statusText)
{
    const std::size_t slash = statusText.find(u'/');
    return slash != UnicodeStringView::npos && statusText.substr(slash + 1) == kUnregisteredText;
}

// Splits a holdings file into its records and returns their count, -1 for a missing file or -2 for
// a failed read. records is emptied first, and an incomplete record at the end is dropped.
int ReadHoldingsFile(int fileNumber, std::vector<std::string>& records)
{
    records.clear();
    std::string bytes;
    const int err = plat::ReadAt(HoldingsFilePath(fileNumber), 0, std::size_t{kHoldingsRecordBytes} * 1000, bytes);
    if (err == ENOENT)
        return -1;
    if (err != 0)
        return -2;
    const std::size_t count = bytes.size() / kHoldingsRecordBytes;
    for (std::size_t i = 0; i < count; ++i)
        records.push_back(bytes.substr(i * kHoldingsRecordBytes, kHoldingsRecordBytes));
    return static_cast<int>(count);
}

int LoadBookMasterMemo(int n, UnicodeString& memo)
{
    return LoadMemo(BookMasterRecord, n, memo);
}

int LoadShortBookMemo(int n, UnicodeString& memo)
{
    return LoadMemo(ShortBookRecord, n, memo);
}

UnicodeString ParseRecordTitle(UnicodeStringView memo)
{
    UnicodeString title;
    // The walk over the fields runs to the end, so this flag keeps the first fitting title from
    // being replaced by a later one.
    bool found = false;
    ForEachTaggedField(memo, [&](char16_t tag, UnicodeStringView value) {
        // Only T fields starting with 1 count, and the 1 is cut off: 1宇宙 gives 宇宙.
        if (found || tag != u'T' || value.empty() || value[0] != u'1')
            return;
        const UnicodeStringView text = value.substr(1);
        if (BlankOutSeparators(text) == 0)
            return;
        title = UnicodeString(text);
        found = true;
    });
    return title;
}

// Tags are case-sensitive, and a repeated tag overwrites, so the last one stands, whereas
// ParseRecordTitle keeps the first.
AcceptanceFieldTexts ParseAcceptanceFields(UnicodeStringView memo)
{
    AcceptanceFieldTexts fields;
    ForEachTaggedField(memo, [&](char16_t tag, UnicodeStringView value) {
        if (tag == u'M')
            fields.shop = UnicodeString(value);
        else if (tag == u'Y')
            fields.expenseItem = UnicodeString(value);
        else if (tag == u'u')
            fields.acceptanceDate = UnicodeString(value);
    });
    return fields;
}

// Bounds may come in either order; a lower bound below 1 gives no rows. For 1500 to 2500 files 1
// and 2 are read: in file 1 slots 0 to 498 are skipped, as slot 499 holds 1500, and in file 2
// reading stops after slot 499.
SyosiRows ExtractRecords(int start, int end)
{
    if (end < start)
        std::swap(start, end);
    SyosiRows rows;
    if (start < 1)
        return rows;
    end = std::min(end, kMaxNumber);
    std::vector<std::string> records;
    for (int k = (start - 1) / 1000; k <= std::min((end - 1) / 1000, kMaxFileNumber); ++k) {
        const int count = ReadHoldingsFile(k, records);
        // A missing or unreadable file returns a negative count, so this loop does not run and the
        // next file follows.
        for (int m = 0; m < count; ++m) {
            const int n = 1000 * k + m + 1;
            if (n < start)
                continue;
            if (n > end)
                break;
            if (static_cast<int>(rows.size()) >= kSyosiMaxExtract)
                return rows;
            const std::string& record = records[static_cast<std::size_t>(m)];
            SyosiRow row;
            row[1] = plat::IntToStr(n);
            // Byte 29 is the provisional flag and byte 28 the status. The cast makes bytes above
            // 127 negative whatever the sign of char, so they show as an invalid status.
            row[2] = HoldingsStatusText(static_cast<std::int8_t>(record[29]), static_cast<std::int8_t>(record[28]));
            UnicodeString memo;
            // A record that cannot be loaded leaves its columns empty; the row is listed all the
            // same.
            if (LoadBookMasterMemo(n, memo) == 0)
                row[3] = ParseRecordTitle(memo);
            memo.clear();
            if (LoadShortBookMemo(n, memo) == 0) {
                AcceptanceFieldTexts fields = ParseAcceptanceFields(memo);
                row[4] = std::move(fields.shop);
                row[5] = std::move(fields.expenseItem);
                row[6] = std::move(fields.acceptanceDate);
            }
            row[8] = plat::IntToStr(k);
            row[9] = plat::IntToStr(m);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

bool RowTickable(const SyosiRow& row)
{
    return !row[1].empty() && !IsUnregisteredStatus(row[2]);
}

// count is the caller's running number of ticks and is kept from going below 0. Any mark other
// than the tick is replaced by a tick and counted.
void ToggleRow(SyosiRow& row, int& count)
{
    if (!RowTickable(row))
        return;
    if (row[0] == kTickMark) {
        row[0].clear();
        count = std::max(0, count - 1);
    } else {
        row[0] = kTickMark;
        ++count;
    }
}

// Returns the number of ticked rows afresh, replacing the caller's count; rows that cannot be
// ticked keep their column 0.
int SelectAllRows(SyosiRows& rows)
{
    int count = 0;
    for (SyosiRow& row : rows)
        if (RowTickable(row)) {
            row[0] = kTickMark;
            ++count;
        }
    return count;
}

// Clears result marks as well as ticks and returns the new count, 0.
int UnselectAllRows(SyosiRows& rows)
{
    for (SyosiRow& row : rows)
        if (!row[1].empty())
            row[0].clear();
    return 0;
}

int ClearBookMasterRecord(int n)
{
    return ClearTextRecord(BookMasterRecord, n);
}

int ClearShortBookRecord(int n)
{
    return ClearTextRecord(ShortBookRecord, n);
}

// A holdings file that does not exist gives 0, as there is no record left to clear.
int ClearHoldingsRecord(int n)
{
    if (n < 1 || n > kMaxNumber)
        return -1;
    return ClearRecord(HoldingsTarget(n), true);
}

// The first box has only an OK button and decides nothing; the answer comes from the second, where
// anything but Yes gives false.
bool ConfirmRecordReset()
{
    ShowMessageBox(u"書誌データの初期化を実行しようとしています。\nもしバックアップを行っていないなら\n"
                   u"ここで中断して、まず書誌データのバックアップを行って下さい。",
                   u"", plat::MB_OK | plat::MB_ICONINFORMATION);
    return ShowMessageBox(u"選択した書誌ﾃﾞｰﾀを初期化します。\nよろしいか?", u"書誌ﾃﾞｰﾀ初期化の確認",
                          plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES;
}

ResetOutcome ResetMarkedRows(SyosiRows& rows)
{
    WriteLogLine(0, u"201", u"041", u"データ初期化実行", u"書誌データ");
    ResetOutcome outcome;
    for (SyosiRow& row : rows) {
        // Any mark in column 0 selects the row, not just the tick.
        if (row[0].empty() || IsUnregisteredStatus(row[2]) || row[8].empty() || row[9].empty())
            continue;
        const int n = plat::LeadingInt(row[1]);
        int b = kRowNumberMismatch, p = kRowNumberMismatch, h = kRowNumberMismatch;
        // The numbers are compared as text, so 007 is refused although it reads as 7. Number 1500
        // needs 1 in column 8 and 499 in column 9. A row that disagrees keeps the mismatch code
        // for all three steps and no file is touched.
        const bool agrees = n >= 1 && n <= kMaxNumber && row[1] == plat::IntToStr(n) &&
                            row[8] == plat::IntToStr(RecordFileNumber(n)) && row[9] == plat::IntToStr(RecordSlot(n));
        if (agrees) {
            // Every target is looked at before any step writes: a refused file
            // (reached through a link, or not to be opened) holds back all
            // three, so the holdings are never cleared while the records stay.
            // A missing file, or one too short to hold the record, holds back
            // nothing: no record stands there to keep.
            const StepTarget targets[] = {TextRecordTarget(BookMasterRecord, n), TextRecordTarget(ShortBookRecord, n),
                                          HoldingsTarget(n)};
            int codes[3];
            bool heldBack = false;
            for (std::size_t i = 0; i < 3; ++i) {
                codes[i] = ClearRecord(targets[i], false);
                heldBack = heldBack || codes[i] == -2;
            }
            for (std::size_t i = 0; i < 3; ++i)
                if (heldBack)
                    codes[i] = codes[i] != 0 ? codes[i] : kStepHeldBack;
                else
                    codes[i] = ClearRecord(targets[i], true);
            b = codes[0];
            p = codes[1];
            h = codes[2];
        }
        row[2] = StepMarks(b, p, h);
        UnicodeString result;
        if (b == 0 && p == 0 && h == 0) {
            result = u"初期化成功";
            row[2] = result;
            row[0] = u"◎";
        } else {
            ++outcome.failed;
            // The order of these tests matters: once total failure and a failure of the holdings
            // alone are ruled out, h == 0 means a text record failed, and the rest is the holdings
            // with exactly one text record, as in -1, 0, -3.
            if (b != 0 && p != 0 && h != 0) {
                result = u"全て失敗";
                row[0] = u"×";
            } else if (h != 0 && b == 0 && p == 0) {
                result = u"ｴﾝﾄﾘｰ失敗";
                row[0] = u"×e";
            } else if (h == 0) {
                result = u"書誌失敗";
                row[0] = u"×s";
            } else {
                result = u"失敗";
                row[0] = u"×?";
            }
        }
        // A row with codes -1, 0, 0 gives 1500：書誌失敗/-1/0/0. The lines are only collected here, for
        // the caller.
        outcome.logLines.push_back(row[1] + u"：" + result + u"/" + plat::IntToStr(b) + u"/" + plat::IntToStr(p) +
                                   u"/" + plat::IntToStr(h));
        ++outcome.processed;
    }
    return outcome;
}

} // namespace sx
