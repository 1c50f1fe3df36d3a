#pragma once
// A kiosk test tree: holdings status, short and full records and keyword index
// files laid out byte for byte as the catalogue store writes them.
#include <string>
#include <vector>
#include "catalogue/HoldingsStatus.h"
#include "catalogue/KeywordIndex.h"
#include "catalogue/RecordFiles.h"
#include "common/testing/ProgramFixture.h"
#include "kiosk/KioskReaders.h"
#include "platform/UnicodeString.h"

namespace sx::kiosk::testing {

class KioskFixture : public sx::testing::ProgramFixture {
protected:
    KioskFixture() { UseIdentity(KioskIdentity()); }

    void PutStatus(int n, int status) const
    {
        const UnicodeString path = HoldingsFilePath(RecordFileNumber(n));
        std::string file = tree.Exists(path) ? tree.Read(path) : NewHoldingsFile(RecordFileNumber(n));
        HoldingsRecord record;
        record.accessionNumber = n;
        record.status = static_cast<std::int8_t>(status);
        file.replace(static_cast<std::size_t>(RecordSlot(n)) * kHoldingsRecordBytes, kHoldingsRecordBytes,
                     EncodeHoldingsRecord(record));
        tree.Write(path, file);
    }

    void PutRecord(const TextRecordFormat& format, int n, UnicodeStringView text) const
    {
        const UnicodeString path = TextRecordFilePath(format, RecordFileNumber(n));
        std::string file = tree.Exists(path) ? tree.Read(path) : NewTextRecordFile(format, RecordFileNumber(n));
        std::string record;
        ASSERT_TRUE(EncodeTextRecord(format, n, text, record));
        file.replace(static_cast<std::size_t>(RecordSlot(n) * format.Bytes()), record.size(), record);
        tree.Write(path, file);
    }

    // A registered book with its short record title.
    void PutBook(int n, UnicodeStringView title) const
    {
        PutStatus(n, kStatusRegistered);
        PutRecord(ShortBookRecord, n, u",$v1,$T" + UnicodeString(title) + u",$$");
    }

    // The index file of `key` holding `lines` (CR LF after each), CP932.
    void PutIndex(UnicodeStringView key, const std::vector<UnicodeString>& lines) const
    {
        KeywordIndexPlace place;
        ASSERT_TRUE(KeywordIndexPlaceOf(key, place));
        UnicodeString text;
        for (const UnicodeString& line : lines)
            text += line + u"\r\n";
        tree.WriteCp932(place.file, text);
    }
};

inline std::string U8(UnicodeStringView text)
{
    return plat::ToUtf8(text);
}

} // namespace sx::kiosk::testing
