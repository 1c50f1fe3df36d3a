#include "kiosk/NewBooks.h"

#include <algorithm>
#include <cerrno>
#include <map>

#include "catalogue/NewArrivals.h"
#include "kiosk/KioskReaders.h"
#include "kiosk/KioskRecords.h"
#include "common/LockFiles.h"
#include "common/SharedFileLock.h"
#include "common/TerminalSettings.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"

namespace sx::kiosk {
namespace {

constexpr std::size_t kEntryBytes = kNewArrivalRecordBytes;
constexpr std::size_t kFileBound = kEntryBytes * kNewBookEntryLimit;

// The whole entries of the file, at most the entry limit. Reads past the
// limit are cut, never refused: the first million entries still count.
int ReadEntries(std::string& bytes)
{
    std::int64_t size = 0;
    if (const int err = plat::LookAtFile(kNewArrivalsPath, &size); err != 0)
        return err;
    const std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(size), kFileBound);
    const int err = plat::ReadAt(kNewArrivalsPath, 0, wanted, bytes);
    if (err != 0)
        return err;
    bytes.resize(bytes.size() / kEntryBytes * kEntryBytes);
    return 0;
}

} // namespace

int ReadSpecialShelves(SpecialShelfNames& names)
{
    plat::TStringList lines;
    if (const int err = lines.LoadFromFile(kSpecialShelfListPath); err != 0) {
        if (err != ENOENT)
            ShowFileError(kSpecialShelfListPath, err, false);
        return -1;
    }
    for (int i = 0; i < lines.Count(); ++i) {
        if (lines[i].empty())
            break;
        const std::vector<UnicodeString> fields = plat::SplitCommaText(lines[i]);
        if (fields.size() < 2)
            continue;
        const int code = plat::LeadingInt(fields[0]);
        if (code >= 1 && code <= 4)
            names[static_cast<std::size_t>(code - 1)] = fields[1];
    }
    return 0;
}

UnicodeString SixDigits(int v)
{
    return plat::IntToStr(static_cast<long long>(v) + 1000000).substr(1);
}

UnicodeString TwoDigits(int v)
{
    const UnicodeString text = plat::IntToStr(static_cast<long long>(v) + 100);
    return text.size() >= 3 ? text.substr(1, 2) : text;
}

int NewBookClassIndex(UnicodeStringView classText)
{
    if (classText.empty())
        return 10;
    UnicodeString text(classText);
    if (text[0] == u'K')
        text[0] = u'0';
    if (text[0] == u'E')
        text = u"726";
    else if (text[0] == u'C')
        text = u"756";
    const int value = plat::LeadingInt(text) / 100;
    return value < 0 || value > 9 ? 10 : value;
}

int NewBookCodeValue(UnicodeStringView codeText)
{
    if (codeText.empty())
        return 0;
    const int value = plat::LeadingInt(codeText);
    return value >= 0 && value <= 999 ? value : 0;
}

UnicodeString NewBookButtonCode(int counter)
{
    if (counter >= 0 && counter <= 9)
        return u",C" + TwoDigits(counter) + u"/";
    if (counter >= 10 && counter <= 13)
        return u",B" + TwoDigits(counter - 9) + u"/";
    return u",S02/";
}

int ReadNewBooksFile(NewBooks& books, bool* read)
{
    if (read)
        *read = false;
    std::string bytes;
    if (const int err = ReadEntries(bytes); err != 0) {
        if (err != ENOENT)
            ShowFileError(kNewArrivalsPath, err, false);
        return 0;
    }
    if (read)
        *read = true;
    books.lines.clear();
    books.counts.fill(0);
    const int entries = static_cast<int>(bytes.size() / kEntryBytes);
    books.lines.reserve(static_cast<std::size_t>(entries));
    for (int k = 0; k < entries; ++k) {
        NewArrivalRecord r;
        DecodeNewArrivalRecord(std::string_view(bytes).substr(static_cast<std::size_t>(k) * kEntryBytes, kEntryBytes),
                               r);
        books.lines.push_back(SixDigits(k + 1) + u"," + SixDigits(r.accessionNumber) + u",C" + TwoDigits(r.mainClass) +
                              u"/,B" + TwoDigits(r.shelfCode) + u"/,S" + TwoDigits(r.materialKindCode) + u"/,");
        if (r.mainClass >= 0 && r.mainClass <= 9)
            ++books.counts[static_cast<std::size_t>(r.mainClass)];
        if (r.shelfCode >= 1 && r.shelfCode <= 4)
            ++books.counts[static_cast<std::size_t>(9 + r.shelfCode)];
        if (r.materialKindCode == 2)
            ++books.counts[14];
    }
    return entries;
}

std::vector<UnicodeString> NewBookLinesOf(const NewBooks& books, UnicodeStringView code)
{
    std::vector<UnicodeString> found;
    for (const UnicodeString& line : books.lines)
        if (line.find(code) != UnicodeString::npos)
            found.push_back(line);
    return found;
}

int RebuildNewBooksFile(RebuildReport* report, const std::function<void()>& whileRunning)
{
    RebuildReport local;
    RebuildReport& r = report ? *report : local;
    r = {};
    // A second rebuild at the same time would replace the first one's file
    // with its own, losing what was appended to the first: it waits, or gives way.
    SharedFileLock lock(kNewArrivalsRebuildLock, TerminalEnv().terminalNumber);
    if (!lock.Taken())
        return kRebuildBusy;

    bool fileRead = false, unreadableRecord = false;
    const auto rebuild = [&](std::string& bytes) -> int {
        fileRead = true;
        // One entry a book, the first met in the file; the map orders them by number.
        std::map<int, NewArrivalRecord> books;
        const std::size_t entries = bytes.size() / kEntryBytes;
        for (std::size_t k = 0; k < entries; ++k) {
            NewArrivalRecord entry;
            DecodeNewArrivalRecord(std::string_view(bytes).substr(k * kEntryBytes, kEntryBytes), entry);
            if (!books.emplace(entry.accessionNumber, entry).second)
                ++r.dropped;
        }

        std::string rebuilt;
        rebuilt.reserve(books.size() * kEntryBytes);
        for (auto& [n, entry] : books) {
            // Only a book the catalogue no longer holds is dropped; a record
            // that cannot be read now (a share away for a moment, a folder in
            // its place) stops the rebuild rather than lose its entry.
            const int status = ReadHoldingsRecord(n);
            if (status == -1 || status == -2) {
                unreadableRecord = true;
                return EIO;
            }
            CurrentRecords records;
            int full = 0, brief = 0;
            if (status == 1) {
                full = ReadBookMasterRecord(n, records);
                if (full == 1)
                    brief = ReadShortBookRecord(n, records);
            }
            if (full == -1 || full == -2 || brief == -1 || brief == -2) {
                unreadableRecord = true;
                return EIO;
            }
            UnicodeString fullClass;
            ShortRecordCodes codes;
            const bool usable = brief == 1 && ReadRecordClass(records.fullText, fullClass) >= 0 &&
                                ReadShortRecordCodes(records.shortText, codes) >= 0;
            if (!usable) {
                ++r.dropped;
                continue;
            }
            const UnicodeString& classText = codes.classCode.empty() ? fullClass : codes.classCode;
            // The list lines carry two digits of each code, so a code of 100 or
            // more keeps its last two.
            entry.mainClass = static_cast<std::int16_t>(plat::LeadingInt(TwoDigits(NewBookClassIndex(classText))));
            entry.shelfCode =
                static_cast<std::int16_t>(plat::LeadingInt(TwoDigits(NewBookCodeValue(codes.specialShelf))));
            entry.materialKindCode =
                static_cast<std::int16_t>(plat::LeadingInt(TwoDigits(NewBookCodeValue(codes.materialKind))));
            rebuilt += EncodeNewArrivalRecord(entry);
            ++r.kept;
        }
        bytes = std::move(rebuilt);
        if (whileRunning)
            whileRunning();
        return 0;
    };

    // Registrations appended by other PCs while the rebuild runs go along as
    // they came, after the rebuilt entries; the next rebuild orders them.
    std::int64_t gained = 0;
    const int err = plat::RewriteAppendedFile(kNewArrivalsPath, kEntryBytes, kFileBound, rebuild, &gained);
    r.appended = static_cast<int>(gained / static_cast<std::int64_t>(kEntryBytes));
    if (unreadableRecord)
        return kRebuildRecordUnread;
    if (err != 0) {
        r.error = err;
        return fileRead ? kRebuildNotWritten : kRebuildUnread;
    }
    return kRebuildDone;
}

} // namespace sx::kiosk
