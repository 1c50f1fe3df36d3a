/*
 * Reads the loan-record files into display rows and brings the stored current-loan count into line
 * with them. A scan walks the files and their slots, counts each lent record and builds rows up to
 * the list limit, looking up borrower and book for each row. The count is then compared with the
 * one the caller remembers, and a difference rewrites one field of the counters record. That
 * remembered count first comes from CheckLendingCounters, which therefore has to run before the
 * first scan.
 */
#include "overdue/LoanScan.h"

#include <cerrno>

#include "common/DailyLog.h"
#include "common/FixedRecordFile.h"
#include "common/LockFiles.h"
#include "common/UiHooks.h"
#include "lending/BookLoanRecords.h"
#include "lending/LendingCounters.h"
#include "lending/LendingRecount.h"
#include "overdue/LoanLookup.h"
#include "platform/ByteOrder.h"
#include "platform/FileIO.h"

namespace sx::overdue {
namespace {

// At most 1000 records are read from a file. This keeps the slot below 1000, so the accession
// numbers of neighbouring files cannot overlap.
constexpr std::size_t kLoanFileBytes = static_cast<std::size_t>(lending::kBookLoanRecordBytes) * 1000;

// The file number a loan-record file's name ends with.
int FileNumberOf(const UnicodeString& path)
{
    // Steps back over the digits at the end of the path: "Kbook_12" gives 12.
    std::size_t at = path.size();
    while (at > 0 && path[at - 1] >= u'0' && path[at - 1] <= u'9')
        --at;
    return plat::LeadingInt(UnicodeStringView(path).substr(at));
}

// Reading and writing both go through here, so they agree on path, record length and lock name.
FixedRecordFile CountersFile(UnicodeStringView schoolYearText)
{
    return lending::SingleRecordFile(lending::kLendingCountersBytes, CountersPath(schoolYearText),
                                     lending::LendingCountersLockName(), true);
}

// A borrower who cannot be read leaves columns 5 to 9 and 12 to 14 empty, but the row still gets
// its number and its book, so a lent book is not dropped from the list.
LoanRow MakeRow(const lending::BookLoanRecord& record, int fileNumber, int slot, int listed, int today)
{
    LoanRow row;
    row.Column(1) = plat::IntToStrZ(listed, 4);

    const UnicodeString number = plat::FromUtf8(std::to_string(record.userNumber));
    BorrowerValues borrower;
    if (ReadLoanBorrower(record.userKind, number, borrower) == kBorrowerRead) {
        // A due date of 0 counts as overdue; a book due today is not.
        const bool overdue = static_cast<std::uint32_t>(record.dueDate) < static_cast<std::uint32_t>(today);
        row.Column(4) = number;
        UnicodeString sortKey;
        // Staff share one fixed key and general users another; only pupils get a key built from
        // grade, class and seat.
        switch (record.userKind) {
        case 2:
            row.Column(5) = u"職員";
            sortKey = u"88888";
            break;
        case 3:
            row.Column(5) = u"一般";
            sortKey = u"99999";
            break;
        default:
            row.Column(5) =
                borrower.gradeText + u"年" + borrower.classText + u"組" + borrower.seatText + u"席";
            sortKey = plat::IntToStr(borrower.sortKey);
            break;
        }
        row.Column(6) = borrower.name;
        // The parts add up: a late book with a reservation reads "貸出中/遅延/予約".
        row.Column(7) = UnicodeString(kLentText) + (overdue ? kOverdueText : u"") +
                        (record.reservationMark > 0 ? kReservedText : u"");
        row.Column(8) = FormatDateText(plat::IntToStr(record.loanDate));
        // Taken as unsigned, as in the overdue test, so the date shown and the state rest on the
        // same value.
        row.Column(9) = FormatDateText(plat::IntToStr(static_cast<std::uint32_t>(record.dueDate)));
        row.Column(12) = u"1";
        row.Column(13) = sortKey;
        row.Column(14) = plat::IntToStr(record.userKind);
    } else {
        row.Column(4) = kUnknownBorrower;
    }

    // Slots count from 0 and accession numbers from 1: file 2, slot 4 is 2005, shown as "002005".
    const int n = fileNumber * 1000 + slot + 1;
    row.Column(2) = plat::IntToStrZ(n, 6);
    BookValues book;
    if (ReadLoanBookData(n, book) == kBookRead) {
        row.Column(3) = book.title;
        row.Column(15) = plat::IntToStr(book.materialKind);
        row.Column(16) = book.classification;
        for (int i = 0; i < 3; ++i)
            row.Column(19 + i) = book.codes[static_cast<std::size_t>(i)];
    }
    row.Column(17) = plat::IntToStr(fileNumber);
    row.Column(18) = plat::IntToStr(slot);
    return row;
}

} // namespace

UnicodeString FormatDateText(UnicodeStringView text)
{
    // A date stored as 0 arrives as "0" and is shown like that instead of being cut into parts.
    if (text.size() != 8)
        return UnicodeString(text);
    return UnicodeString(text.substr(0, 4)) + u"/" + UnicodeString(text.substr(4, 2)) + u"/" +
           UnicodeString(text.substr(6, 2));
}

LoanScan ScanCurrentLoans(UnicodeStringView loanStem, int today)
{
    LoanScan scan;
    if (loanStem.empty())
        return scan;
    int listed = 0;
    const std::vector<UnicodeString> paths = lending::BookLoanFilesPresent(UnicodeString(loanStem), &listed);
    // ENOENT passes as a folder without loans. Any other listing error ends the scan, and the stem
    // is cut at its last backslash to name the folder.
    if (listed != 0 && listed != ENOENT) {
        scan.readError = listed;
        scan.unreadPath = UnicodeString(loanStem).substr(0, UnicodeString(loanStem).rfind(u'\\'));
        return scan;
    }
    for (const UnicodeString& path : paths) {
        std::string bytes;
        if (const int err = plat::ReadAt(path, 0, kLoanFileBytes, bytes); err != 0) {
            // A file deleted since the listing holds no loans; any other failure leaves the count short.
            if (err != ENOENT && scan.readError == 0) {
                // Only the first failure is kept. The remaining files are still read, so their
                // loans can be listed.
                scan.readError = err;
                scan.unreadPath = path;
            }
            continue;
        }
        const int fileNumber = FileNumberOf(path);
        int slot = 0;
        // An incomplete record at the end of a file is ignored. The slot advances for records that
        // are skipped too, because the accession number depends on the position in the file.
        for (std::size_t at = 0; at + lending::kBookLoanRecordBytes <= bytes.size();
             at += lending::kBookLoanRecordBytes, ++slot) {
            const std::string_view bytesAt = std::string_view(bytes).substr(at, lending::kBookLoanRecordBytes);
            if (plat::GetI8(bytesAt, 23) == 0)
                continue;
            // Counted before the limit is tested: with 5200 lent records the list holds 5000 rows,
            // while the counter check still sees 5200.
            ++scan.lentRecords;
            if (scan.rows.size() >= static_cast<std::size_t>(kListedLoansMax))
                continue; // counted, not listed
            scan.rows.push_back(MakeRow(lending::DecodeBookLoanRecord(bytesAt), fileNumber, slot,
                                        static_cast<int>(scan.rows.size()) + 1, today));
        }
    }
    return scan;
}

UnicodeString CountersPath(UnicodeStringView schoolYearText)
{
    return lending::LendingCountersPath(plat::LeadingInt(schoolYearText));
}

CountersCheck CheckLendingCounters(UnicodeStringView schoolYearText)
{
    CountersCheck check;
    std::string bytes;
    const RecordResult read = CountersFile(schoolYearText).Read(1, bytes);
    const bool whole = read == RecordResult::Done && bytes.size() == lending::kLendingCountersBytes;
    // A full record gives 0, a shorter one -2, and a failed read -1.
    check.result = read == RecordResult::Done ? (whole ? 0 : -2) : -1;
    if (read != RecordResult::Done)
        bytes.clear();
    // The count compared by the scans is what the file held; bytes it lacks are zeros.
    check.currentLoans = bytes.size() >= 6 ? plat::GetI16(bytes, 4) : 0;
    bytes.resize(lending::kLendingCountersBytes, '\0');
    check.record = bytes;
    // With bytes missing, the totals stay 0 and are not compared, since the zeros filled in could
    // look like a mismatch.
    if (!whole)
        return check;

    check.yearlyTotal = plat::GetI16(bytes, 0);
    // The day counts are two bytes each from offset 8; the last, day 399, sits at 806 and ends the
    // 808-byte record.
    for (std::size_t day = 0; day < 400; ++day)
        check.perDaySum += plat::GetI16(bytes, 8 + 2 * day);
    if (check.perDaySum != check.yearlyTotal)
        WriteLogLine(7, u"001", u"713", u"年度内貸出累計:不一致",
                     plat::IntToStr(check.perDaySum) + u"/" + plat::IntToStr(check.yearlyTotal));
    return check;
}

int WriteLendingCounters(UnicodeStringView schoolYearText, int currentLoans)
{
    const RecordResult result = CountersFile(schoolYearText).Update(1, [currentLoans](std::string& record) {
        // A short file's missing bytes are zeros, written with the record.
        record.resize(lending::kLendingCountersBytes, '\0');
        // The field is a signed 16-bit number, so 32767 is the largest count it can hold.
        plat::PutI16(record, 4, static_cast<std::int16_t>(currentLoans));
        return true;
    });
    switch (result) {
    case RecordResult::Done: return kCountersWritten;
    case RecordResult::LockRefused: return kCountersLockRefused;
    case RecordResult::NotWritten: return kCountersNotWritten;
    default: return kCountersUnopened;
    }
}

ScanOutcome ScanAndCheckLoans(UnicodeStringView loanStem, int today, UnicodeStringView schoolYearText,
                              int& rememberedCount)
{
    ScanOutcome outcome;
    outcome.scan = ScanCurrentLoans(loanStem, today);
    const int lent = outcome.scan.lentRecords;
    if (lent > kListedLoansMax) {
        outcome.cut = true;
        WriteLogLine(7, u"002", u"715", u"貸出状況取得：表示件数超過",
                     plat::IntToStr(kListedLoansMax) + u"/" + plat::IntToStr(lent));
        ShowMessage(kListCutMessage);
    }
    // This must come before the comparison: a count from only some of the files would otherwise
    // replace a good one.
    if (outcome.scan.readError != 0) {
        ShowFileError(outcome.scan.unreadPath, outcome.scan.readError, false);
        return outcome;
    }
    if (lent == rememberedCount)
        return outcome;
    outcome.corrected = true;
    // Logged before the remembered count changes, so the line shows new and old, such as "12/10".
    WriteLogLine(7, u"002", u"714", u"貸出状況取得：不一致自動修正",
                 plat::IntToStr(lent) + u"/" + plat::IntToStr(rememberedCount));
    // Replaced whether or not the write below succeeds, so a later scan with the same count
    // neither logs nor writes again.
    rememberedCount = lent;
    outcome.writeResult = WriteLendingCounters(schoolYearText, lent);
    if (outcome.writeResult != kCountersWritten && outcome.writeResult != kCountersLockRefused)
        WriteLogLine(7, u"002", u"716", u"貸出状況取得：自動修正失敗",
                     CountersPath(schoolYearText) + u"/" + plat::IntToStr(outcome.writeResult));
    return outcome;
}

} // namespace sx::overdue
