/*
 * Stores the results of a registration: the two record texts, the catalogue base, the new-arrivals
 * entry and the re-registration entry. The text writers and the without-data digit read
 * Registration(), so the texts must be built before and the values not yet reset. The record
 * writers return a code, while the two list writers return nothing and leave a failure to the log.
 */
#include "desk/RegistrationWriters.h"

#include "catalogue/NewArrivals.h"
#include "catalogue/RecordFiles.h"
#include "common/DailyLog.h"
#include "common/GlobalState.h"
#include "desk/Registration.h"
#include "platform/ByteOrder.h"
#include "platform/FileIO.h"

namespace sx::desk {

namespace {

// The number is checked first because the file path is worked out from it. The folder is made
// before the write.
int WriteRecord(const TextRecordFormat& format, int n, const UnicodeString& text)
{
    if (!IsAccessionNumber(n))
        return kRecordOpenFailed;
    if (!MakeFolderOf(TextRecordFilePath(format, RecordFileNumber(n))))
        return kRecordOpenFailed;
    return WriteTextRecord(format, n, text);
}

} // namespace

// The path must contain a backslash: without one the whole text would be taken as the folder.
bool MakeFolderOf(UnicodeStringView path)
{
    const UnicodeStringView folder = path.substr(0, path.rfind(u'\\'));
    return plat::DirectoryExists(folder) || plat::ForceDirectories(folder) == 0;
}

int WriteBookMasterRecord(int n)
{
    return WriteRecord(BookMasterRecord, n, Registration().FullRecordText);
}

int WriteShortBookRecord(int n)
{
    return WriteRecord(ShortBookRecord, n, Registration().ShortRecordText);
}

bool RecordTextsFit()
{
    return TextFitsRecord(BookMasterRecord, Registration().FullRecordText) &&
           TextFitsRecord(ShortBookRecord, Registration().ShortRecordText);
}

CatalogueBase& RememberedCatalogueBase()
{
    static CatalogueBase base = [] {
        CatalogueBase b;
        b.highestFileNumber = 999;
        return b;
    }();
    static CatalogueBase& registered = RegisteredGlobal(base);
    return registered;
}

// The remembered base is passed on to be raised. Code -4 is reported as -1, so callers have one
// code fewer to tell apart.
int UpdateCatalogueBase(int n)
{
    const int result = RaiseCatalogueBase(n, RememberedCatalogueBase());
    return result == -4 ? -1 : result;
}

void AppendNewArrival(std::int32_t n, std::int16_t classCode, std::int16_t shelfCode, std::int16_t materialCode,
                      std::int16_t publishYear, std::int16_t schoolYear)
{
    // The sx:: is needed to name the shared writer, as this function has the same name.
    sx::AppendNewArrival(MakeNewArrivalRecord(n, classCode, shelfCode, materialCode, publishYear, schoolYear), u"010",
                         u"614", plat::IntToStr(n) + u"/" + plat::IntToStr(classCode));
}

std::string EncodeReRegistrationEntry(const ReRegistrationEntry& entry)
{
    // The string gets its full length of zeros first and the numbers are put into it, so bytes 18
    // to 31 stay zero. Offsets must match DecodeReRegistrationEntry.
    std::string bytes(kReRegistrationEntryBytes, '\0');
    plat::PutI32(bytes, 0, entry.accessionNumber);
    plat::PutI32(bytes, 4, entry.stateCode);
    plat::PutI64(bytes, 8, entry.isbnNumber);
    plat::PutI16(bytes, 16, entry.classCode);
    return bytes;
}

bool DecodeReRegistrationEntry(std::string_view bytes, ReRegistrationEntry& entry)
{
    // Checked before anything is read, so entry is unchanged when false is returned.
    if (bytes.size() < static_cast<std::size_t>(kReRegistrationEntryBytes))
        return false;
    entry.accessionNumber = plat::GetI32(bytes, 0);
    entry.stateCode = plat::GetI32(bytes, 4);
    entry.isbnNumber = plat::GetI64(bytes, 8);
    entry.classCode = plat::GetI16(bytes, 16);
    return true;
}

FixedRecordFile ReRegistrationListFile()
{
    return AppendedListFile(kReRegistrationListPath, kReRegistrationEntryBytes);
}

// The limit is tested before multiplying, so number * 10 + 9 still fits. Of "12345678901234567890"
// the first 19 digits are kept, because 1234567890123456789 is already above the limit.
std::int64_t IsbnNumberOf(UnicodeStringView searchCode)
{
    std::int64_t number = 0;
    for (char16_t c : searchCode) {
        if (c < u'0' || c > u'9')
            break;
        // An overlong code keeps the digits that fit rather than wrapping.
        if (number > (INT64_MAX - 9) / 10)
            break;
        number = number * 10 + (c - u'0');
    }
    return number;
}

void AppendReRegistration(std::int32_t n, std::int16_t classCode, std::int16_t collectionIncomplete,
                          UnicodeStringView searchCode)
{
    ReRegistrationEntry entry;
    entry.accessionNumber = n;
    // Gives 1010 when both apply, 1000 or 10 for one of them. From WriteRegistration, 0 means that
    // only the look-ups were incomplete, since a missing class already counts as incomplete
    // collection data.
    entry.stateCode = 1000 * (collectionIncomplete != 0 ? 1 : 0) + 10 * (Registration().NoDataDigit != 0 ? 1 : 0);
    entry.isbnNumber = IsbnNumberOf(searchCode);
    entry.classCode = classCode;
    if (ReRegistrationListFile().Append(EncodeReRegistrationEntry(entry)) != RecordResult::Done)
        WriteLogLine(6, u"011", u"615", u"再登録図書記録失敗", plat::IntToStr(n));
}

} // namespace sx::desk
