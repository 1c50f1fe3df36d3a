/*
 * Keeps two append-only lists that grow at registration. The binary list turns six codes into one
 * 32-byte entry and hands it to the record layer to append. The text list builds its line from a
 * number, two fields of decimal flag digits and a cleaned key, makes sure the file ends in a line
 * break, then appends the whole line in CP932. Reading goes the other way: the file is split into
 * lines, and each line of exactly five fields becomes a display summary. Failed appends are logged
 * and reported as -1.
 */
#include "catalogue/NewArrivals.h"

#include <cerrno>

#include "catalogue/RecordTextHelpers.h"
#include "common/DailyLog.h"
#include "platform/ByteOrder.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"

namespace sx {
namespace {

// Reads one decimal digit as a flag: for 110 and unit 10, 110 / 10 = 11 and 11 % 10 = 1, so the
// flag is set.
int Digit(int value, int unit)
{
    return value / unit % 10;
}

// What to put in front of a new line so that it starts a line of its own.
int LineBreakBefore(UnicodeStringView path, std::string& prefix)
{
    prefix.clear();
    std::int64_t size = 0;
    // A missing file needs no break and is not an error; any other failure goes back to the
    // caller, which then appends nothing.
    if (const int look = plat::LookAtFile(path, &size); look != 0)
        return look == ENOENT ? 0 : look;
    if (size == 0)
        return 0;
    // One byte is enough to judge the ending, because the second byte of a CP932 character is
    // never CR or LF.
    std::string last;
    const int err = plat::ReadAt(path, size - 1, 1, last);
    if (err != 0)
        return err;
    // A line torn between CR and LF gets only its LF, so that no empty line arises; any other
    // unfinished line gets the full CR LF.
    if (last == "\r")
        prefix = "\n";
    else if (last != "\n")
        prefix = "\r\n";
    return 0;
}

} // namespace

FixedRecordFile AppendedListFile(UnicodeStringView path, int entryBytes)
{
    FixedRecordFormat f;
    f.recordBytes = entryBytes;
    // With unnumbered entries the path prefix is the complete file name, and entries are only
    // added at the end, not placed by number.
    f.recordsPerFile = 1;
    f.numbered = false;
    f.pathPrefix = UnicodeString(path);
    f.locking = RecordLocking::Never;
    return FixedRecordFile(std::move(f));
}

FixedRecordFile NewArrivalsFile()
{
    return AppendedListFile(kNewArrivalsPath, kNewArrivalRecordBytes);
}

std::string EncodeNewArrivalRecord(const NewArrivalRecord& record)
{
    // The buffer starts as zeros, so bytes 14 to 31 stay zero without being set. The offsets here
    // and in DecodeNewArrivalRecord must stay the same, since they are the layout on disk.
    std::string bytes(kNewArrivalRecordBytes, '\0');
    plat::PutI32(bytes, 0, record.accessionNumber);
    plat::PutI16(bytes, 4, record.publicationYear);
    plat::PutI16(bytes, 6, record.acceptanceYear);
    plat::PutI16(bytes, 8, record.mainClass);
    plat::PutI16(bytes, 10, record.shelfCode);
    plat::PutI16(bytes, 12, record.materialKindCode);
    return bytes;
}

bool DecodeNewArrivalRecord(std::string_view bytes, NewArrivalRecord& record)
{
    // A short entry leaves the caller's record untouched; bytes past the fields are ignored.
    if (bytes.size() < static_cast<std::size_t>(kNewArrivalRecordBytes))
        return false;
    record.accessionNumber = plat::GetI32(bytes, 0);
    record.publicationYear = plat::GetI16(bytes, 4);
    record.acceptanceYear = plat::GetI16(bytes, 6);
    record.mainClass = plat::GetI16(bytes, 8);
    record.shelfCode = plat::GetI16(bytes, 10);
    record.materialKindCode = plat::GetI16(bytes, 12);
    return true;
}

// The parameters run class, shelf, material, then the years, unlike the order of the fields. All
// five are 16-bit, so the compiler does not notice swapped arguments.
NewArrivalRecord MakeNewArrivalRecord(std::int32_t n, std::int16_t mainClass, std::int16_t shelfCode,
                                      std::int16_t materialKindCode, std::int16_t publicationYear,
                                      std::int16_t acceptanceYear)
{
    NewArrivalRecord record;
    record.accessionNumber = n;
    record.publicationYear = publicationYear;
    record.acceptanceYear = acceptanceYear;
    record.mainClass = mainClass;
    record.shelfCode = shelfCode;
    record.materialKindCode = materialKindCode;
    return record;
}

int AppendNewArrival(std::int32_t n, std::int16_t mainClass, std::int16_t shelfCode, std::int16_t materialKindCode,
                     std::int16_t publicationYear, std::int16_t acceptanceYear)
{
    const NewArrivalRecord record =
        MakeNewArrivalRecord(n, mainClass, shelfCode, materialKindCode, publicationYear, acceptanceYear);
    if (NewArrivalsFile().Append(EncodeNewArrivalRecord(record)) == RecordResult::Done)
        return 0;
    // The detail holds the number and the class: n = 55 with class 4 is logged as "0,55/4".
    WriteLogLine(6, u"003", u"626", u"新着記録失敗", u"0," + plat::IntToStr(n) + u"/" + plat::IntToStr(mainClass));
    return -1;
}

int AppendNewArrival(const NewArrivalRecord& record, UnicodeStringView logPlace, UnicodeStringView logKind,
                     UnicodeStringView logDetail)
{
    if (NewArrivalsFile().Append(EncodeNewArrivalRecord(record)) == RecordResult::Done)
        return 0;
    WriteLogLine(6, logPlace, logKind, u"新着記録失敗", logDetail);
    return -1;
}

int RecheckMarks(int incomplete, UnicodeStringView specialNote)
{
    auto has = [&](UnicodeStringView marker) { return specialNote.find(marker) != UnicodeStringView::npos; };
    // Each marker is searched for anywhere in the note and adds its own decimal digit: incomplete
    // 1 with "NDL再検索" gives 1000 + 1 = 1001. The digits stay separate only while incomplete is 0
    // to 9.
    return incomplete * kMarkIncomplete + (has(u"近刊図書") ? kMarkForthcoming : 0) +
           (has(u"書誌なし図書") ? kMarkNoRecord : 0) + (has(u"NDL再検索") ? kMarkResearch : 0);
}

UnicodeString RecheckKey(const RecheckItem& item)
{
    // The choice is made on the raw texts, before cleaning: a found ISBN that cleans down to
    // nothing still wins, and the key is then empty.
    const UnicodeString& key = !item.foundIsbn.empty() ? item.foundIsbn : !item.isbn.empty() ? item.isbn : item.jan;
    // A fetched ISBN must not add a field or a line of its own.
    UnicodeString clean;
    for (char16_t ch : NormalizeIsbn(key)) {
        if (ch >= u' ' && ch != u',')
            clean.push_back(ch);
    }
    return clean;
}

UnicodeString RecheckLine(std::int32_t n, int missingFlags, int marks, UnicodeStringView key)
{
    // The number is not padded here; RecheckSummary pads it to six digits. The closing 0 marks the
    // item as not yet registered again, and the key must hold no comma or the line no longer has
    // five fields.
    return plat::IntToStr(n) + u"," + plat::IntToStr(missingFlags) + u"," + plat::IntToStr(marks) + u"," +
           UnicodeString(key) + u",0";
}

UnicodeString RecheckSummary(UnicodeStringView line)
{
    if (line.empty())
        return {};
    const std::vector<UnicodeString> fields = plat::Split(line, u',');
    // An extra or missing comma makes the whole line invalid, and the empty result tells
    // LoadRecheckList to skip it.
    if (fields.size() != 5)
        return {};
    const int missing = plat::LeadingInt(fields[1]);
    const int marks = plat::LeadingInt(fields[2]);
    UnicodeString names;
    // A fifth field above 0 replaces all the names, whatever flags the line still carries.
    if (plat::LeadingInt(fields[4]) > 0) {
        names = u"再登録済み";
    } else {
        // Every name brings its own closing slash, so 110 and 1001 give
        // "/費目不明/受入日不明/個別館不足/NDL再検索/", and a line without flags shows a single "/".
        names = u"/";
        // The missing flags are named thousands, tens, hundreds, units.
        if (Digit(missing, 1000))
            names += u"登録番号不在/";
        if (Digit(missing, 10))
            names += u"費目不明/";
        if (Digit(missing, 100))
            names += u"受入日不明/";
        if (Digit(missing, 1))
            names += u"分類不明/";
        if (Digit(marks, 1000))
            names += u"個別館不足/";
        if (Digit(marks, 100))
            names += u"近刊/";
        if (Digit(marks, 10))
            names += u"書誌なし/";
        if (Digit(marks, 1))
            names += u"NDL再検索/";
    }
    // Only the number is reformatted, from 55 to "000055"; the last four fields are passed on as
    // written in the file.
    return plat::IntToStrZ(plat::LeadingInt(fields[0]), 6) + u"," + names + u"," + fields[1] + u"," + fields[2] + u"," +
           fields[3] + u"," + fields[4];
}

int LoadRecheckList(std::vector<UnicodeString>& summaries)
{
    // Cleared before the read, so after a failure the caller does not keep summaries of an earlier
    // load.
    summaries.clear();
    std::string bytes;
    const int err = plat::ReadWholeFile(kRecheckListPath, bytes);
    if (err == ENOENT)
        return -9;
    if (err != 0)
        return 0;
    plat::TStringList lines;
    lines.SetText(plat::Cp932ToUtf16(bytes));
    for (const UnicodeString& line : lines.Lines()) {
        UnicodeString summary = RecheckSummary(line);
        if (!summary.empty())
            summaries.push_back(std::move(summary));
    }
    return static_cast<int>(summaries.size());
}

int SaveRecheckEntry(std::int32_t n, std::int16_t missingFlags, std::int16_t incomplete, const RecheckItem& item,
                     std::vector<UnicodeString>* summaries)
{
    const UnicodeString line =
        RecheckLine(n, missingFlags, RecheckMarks(incomplete, item.specialNote), RecheckKey(item));
    // One append of one whole line: lines other PCs added meanwhile stay.
    std::string bytes;
    int err = LineBreakBefore(kRecheckListPath, bytes);
    if (err == 0) {
        // The break that closes an unfinished last line travels in the same append as the new
        // line.
        bytes += plat::Utf16ToCp932(line + u"\r\n");
        err = plat::AppendToFile(kRecheckListPath, bytes);
    }
    if (err != 0) {
        WriteLogLine(6, u"005", u"628", u"再登録記録失敗", u"0," + plat::IntToStr(n) + u"/" + plat::IntToStr(err));
        return -1;
    }
    // Only a line that reached the file is summarised, so the caller's list does not show an entry
    // that was not saved.
    if (summaries)
        summaries->push_back(RecheckSummary(line));
    return 0;
}

} // namespace sx
