/*
 * Builds a tree of generated settings, catalogue and user files, and counts one borrower's loans
 * from the book-loan files. MakeLendingTree drives the build in a fixed order: folders, settings,
 * the Ebase41 totals, the catalogue, then the users. The first error ends it, and what was written
 * by then stays. Records and user numbers follow from their index, with the school year added for
 * pupils, so a caller can work out the same numbers through the Tree...Number functions without
 * reading the tree. CountLoansOf stands apart from the build and depends on the file prefix held
 * by DeskLending().
 */
#include "lending/tools/LendingTree.h"

#include <string>
#include <vector>

#include "catalogue/BarcodeToAccession.h"
#include "catalogue/HoldingsStatus.h"
#include "catalogue/RecordFiles.h"
#include "lending/BookLoanRecords.h"
#include "lending/DeskLending.h"
#include "lending/LendingRecount.h"
#include "common/DeskTerminalSettings.h"
#include "common/LendingRules.h"
#include "common/SchoolSettings.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "common/TodayDates.h"
#include "users/UserFiles.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/FileIO.h"
#include "settings/KeyedLineFile.h"
#include "settings/LendingRulesStore.h"
#include "settings/SchoolSettingsStore.h"
#include "settings/SystemSettingsStore.h"
#include "settings/TerminalSettingsStore.h"

using namespace sx::users;

namespace sx::lending {
namespace {

constexpr int kGrades = 3;
constexpr int kClasses = 10;

const char16_t* const kWords[] = {u"図書館", u"物語", u"歴史", u"科学", u"宇宙", u"動物", u"植物", u"音楽",
                                  u"数学",   u"日本", u"世界", u"地図", u"料理", u"昆虫", u"恐竜", u"鉄道"};
// The empty last entry gives titles 8, 17, 26 and so on a $b field without text.
const char16_t* const kClassTexts[] = {u"913.6", u"E", u"K913", u"486", u"210.1", u"007", u"440", u"C726", u""};
const char16_t* const kFamily[] = {u"山田", u"佐藤", u"鈴木", u"高橋", u"田中", u"伊藤", u"渡辺", u"中村"};
const char16_t* const kGiven[] = {u"太郎", u"花子", u"一郎", u"美咲", u"健太", u"陽子"};

// Writes default settings, first replacing the lines whose leading number equals key with line;
// key 0 leaves the defaults as they come. A file already there counts as success and keeps its
// content, so a second run with another lockMode does not change the mode in it. A look-up error
// other than ENOENT is handed back.
int WriteIfMissing(const char16_t* path, std::vector<UnicodeString> lines, int key, UnicodeStringView line)
{
    // Only a name not there is written: a file that cannot be looked at is left as it is.
    if (const int look = plat::LookAtFile(path); look != ENOENT)
        return look == 0 ? 0 : look;
    for (UnicodeString& l : lines)
        if (key > 0 && plat::LeadingInt(l) == key)
            l = UnicodeString(line);
    return plat::WriteWholeFile(path, SettingsFileBytes(lines));
}

UnicodeString Name(int i)
{
    return UnicodeString(kFamily[i % 8]) + u"　" + kGiven[(i / 8) % 6];
}

// Title n: every tenth title has a second copy at n + 1 (copy group n / 10).
UnicodeString ShortRecordText(int n)
{
    UnicodeString text = u",$v" + AccessionNumberText(n) + u",$q1,$b" + kClassTexts[n % 9];
    // Counting from n - 1 puts titles 11 and 12 both in group 1, with $R00001 and then $r00001 or
    // $r00002; titles 13 to 20 get neither field.
    const int group = (n - 1) / 10;
    if ((n - 1) % 10 < 2)
        text += u",$R" + plat::IntToStrZ(group % 100000, 5) + u",$r" + plat::IntToStrZ((n - 1) % 10 + 1, 5);
    // The two words repeat after 256 titles; the number behind them keeps the titles distinct.
    text += u",$T" + UnicodeString(kWords[n % 16]) + u"の" + kWords[(n / 16) % 16] + u" " + plat::IntToStr(n) + u",$$";
    return text;
}

// Fills one holdings file and one short record file in memory, then writes the pair, holdings
// first. With 0 titles the loop never starts and no file is written. Slots after the last title
// keep what the New... functions put there.
int WriteCatalogue(int titles)
{
    for (int k = 0; k * kRecordsPerFile < titles; ++k) {
        std::string holdings = NewHoldingsFile(k);
        std::string shortRecords = NewTextRecordFile(ShortBookRecord, k);
        for (int slot = 0; slot < kRecordsPerFile; ++slot) {
            const int n = k * kRecordsPerFile + slot + 1;
            if (n > titles)
                break;
            HoldingsRecord r;
            r.accessionNumber = n;
            r.acceptanceDate = 20240401;
            r.status = kStatusRegistered;
            r.mainClass = static_cast<std::int8_t>(n % 11);
            // Exactly one record's length is replaced by one encoded record, so the slots behind
            // it stay at their offsets.
            holdings.replace(static_cast<std::size_t>(slot) * kHoldingsRecordBytes, kHoldingsRecordBytes,
                             EncodeHoldingsRecord(r));
            std::string record;
            // A text that cannot be encoded leaves its slot as created; the holdings record stays
            // and the run goes on.
            if (EncodeTextRecord(ShortBookRecord, n, ShortRecordText(n), record))
                shortRecords.replace(static_cast<std::size_t>(slot) * ShortBookRecord.Bytes(),
                                     static_cast<std::size_t>(ShortBookRecord.Bytes()), record);
        }
        if (const int err = plat::WriteWholeFile(HoldingsFilePath(k), holdings))
            return err;
        if (const int err = plat::WriteWholeFile(TextRecordFilePath(ShortBookRecord, k), shortRecords))
            return err;
    }
    return 0;
}

int WriteUser(int kind, const UnicodeString& number, const std::vector<UnicodeString>& lines)
{
    return WriteUserFile(kind, number, lines, false, UserFileWrite::ReplaceWhole);
}

int WriteUsers(const LendingTreeSize& size)
{
    const LendingTreeCounts counts = TreeUserCounts(size);
    // Grade changes fastest, then class, then seat. Pupil 31 gets grade 2, class 1, seat 2, and
    // the last line of the file reads 12,1,2.
    for (int i = 0; i < counts.pupils; ++i) {
        const int grade = i % kGrades + 1;
        const int classNumber = (i / kGrades) % kClasses + 1;
        const int seat = i / (kGrades * kClasses) + 1;
        const UnicodeString number = TreePupilNumber(i);
        const int err =
            WriteUser(1, number,
                      {u"0,1", u"1," + number, u"2,0", u"3,1", u"4," + plat::IntToStr(grade),
                       u"5," + plat::IntToStr(classNumber), u"6," + plat::IntToStr(seat), u"7," + Name(i) + u"／ヤマダ",
                       plat::IntToStr(10 + grade) + u"," + plat::IntToStr(classNumber) + u"," + plat::IntToStr(seat)});
        if (err != 0)
            return err;
    }
    for (int j = 0; j < counts.staff; ++j) {
        const UnicodeString number = TreeStaffNumber(j);
        if (const int err =
                WriteUser(2, number,
                          {u"0,1", u"1," + number, u"2,0", u"3,2", u"4," + plat::IntToStr(j % 9), u"7," + Name(j + 3)}))
            return err;
    }
    for (int k = 0; k < counts.general; ++k) {
        const UnicodeString number = TreeGeneralNumber(k);
        if (const int err = WriteUser(3, number,
                                      {u"0,1", u"1," + number, u"2,0", u"3,3", u"7," + Name(k + 5), u"8,東京都",
                                       u"9,03-0000-" + plat::IntToStrZ(k, 4)}))
            return err;
    }
    return 0;
}

} // namespace

UnicodeString TreePupilNumber(int i)
{
    // Entered in the school year of their grade: 2026, 2025, 2024 for grades 1 to 3.
    const int grade = i % kGrades + 1;
    // Three pupils, one of each grade, share a running number and differ by entry year: in school
    // year 2026 pupils 0, 1 and 2 end in 260001, 250001 and 240001. The clock is read on each
    // call, so numbers asked for after the school year turns no longer match a tree laid out
    // before.
    const int entry = (SchoolYearOf(plat::Now().year, plat::Now().month) - (grade - 1)) % 100;
    return u"1123" + plat::IntToStrZ(entry, 2) + plat::IntToStrZ(i / kGrades + 1, 4);
}

// Staff and general users carry 00 where pupils have the entry year: staff 0 is 2123000001.
UnicodeString TreeStaffNumber(int j)
{
    return u"2123" + plat::IntToStrZ(0, 2) + plat::IntToStrZ(j + 1, 4);
}
UnicodeString TreeGeneralNumber(int k)
{
    return u"3123" + plat::IntToStrZ(0, 2) + plat::IntToStrZ(k + 1, 4);
}

// Each division rounds down and the general users take the remainder, so the three counts add up
// to users: 1000 gives 900, 80 and 20; 1 gives 0, 0 and 1.
LendingTreeCounts TreeUserCounts(const LendingTreeSize& size)
{
    LendingTreeCounts c;
    c.pupils = size.users * 9 / 10;
    c.staff = (size.users - c.pupils) * 4 / 5;
    c.general = size.users - c.pupils - c.staff;
    return c;
}

int MakeLendingTree(const LendingTreeSize& size)
{
    for (const char16_t* folder : {u"\\SHELVXGYO\\SXI", u"\\SHELVXGYO\\SXLGS41", u"\\SHELVXGYO\\HAITA41",
                                   u"\\SHELVXGYO\\KIDOU41", u"\\SHELVXGYO\\KASIDASI", u"\\SHELVXDAT\\WZFLAG41",
                                   u"\\SHELVXDAT\\ZBDATA41", u"\\SHELVXDAT\\ZLDATA41", u"C:\\SX41LENV"})
        if (const int err = plat::ForceDirectories(folder))
            return err;
    const UnicodeString lockLine = u"3," + plat::IntToStr(size.lockMode) + u",5,";
    if (const int err = WriteIfMissing(kSystemSettingsPath, SystemEnvDefaultLines(), 3, lockLine))
        return err;
    if (const int err = WriteIfMissing(kSchoolSettingsPath, SchoolEnvDefaultLines(), 1, u"1,123"))
        return err;
    if (const int err = WriteIfMissing(kLendingRulesPath, LendingRulesDefaultLines(), 0, {}))
        return err;
    if (const int err = WriteIfMissing(kTerminalSettingsPath, TerminalEnvDefaultLines(), 0, {}))
        return err;
    if (const int err = WriteIfMissing(kDeskTerminalSettingsPath, DeskTerminalDefaultLines(), 0, {}))
        return err;

    std::string base(128, '\0');
    plat::PutI32(base, 0, size.titles);
    plat::PutI32(base, 4, size.titles);
    // Without titles there is no last record to find a file for, so the number is set to 0
    // directly.
    plat::PutI32(base, 8, size.titles > 0 ? RecordFileNumber(size.titles) : 0);
    if (const int err = plat::WriteWholeFile(u"\\SHELVXDAT\\Ebase41", base))
        return err;
    if (const int err = WriteCatalogue(size.titles))
        return err;
    return WriteUsers(size);
}

int CountLoansOf(std::uint64_t borrower)
{
    const UnicodeString& prefix = DeskLending().files.bookLoanPrefix;
    // No prefix means the loan files cannot be named, which is told apart from a borrower with no
    // loans.
    if (prefix.empty())
        return -1;
    int count = 0;
    for (const UnicodeString& path : BookLoanFilesPresent(prefix)) {
        std::string bytes;
        // One unreadable file discards the count so far, since a partial figure would look like a
        // real one.
        if (plat::ReadAt(path, 0, static_cast<std::size_t>(kBookLoanRecordBytes) * 1000, bytes) != 0)
            return -1;
        // The bound leaves out an incomplete record at the end of a file.
        for (std::size_t at = 0; at + kBookLoanRecordBytes <= bytes.size(); at += kBookLoanRecordBytes) {
            const BookLoanRecord r = DecodeBookLoanRecord(std::string_view(bytes).substr(at, kBookLoanRecordBytes));
            const int state = LoanStateOf(r);
            if ((state == kLent || state == kLentAndReserved) && r.userNumber == borrower)
                ++count;
        }
    }
    return count;
}

} // namespace sx::lending
