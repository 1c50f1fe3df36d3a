#pragma once
// Catalogue files of a kiosk test tree, laid out byte for byte as the
// catalogue store writes them; shared by the logic and the form tests.
#include <map>
#include <string>
#include <vector>
#include "catalogue/HoldingsStatus.h"
#include "catalogue/KeywordIndex.h"
#include "catalogue/RecordFiles.h"
#include "platform/testing/TempTree.h"

namespace sx::kiosk::testing {

inline void PutStatus(const plat::testing::TempTree& tree, int n, int status)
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

// False when the text does not fit the record.
inline bool PutRecord(const plat::testing::TempTree& tree, const TextRecordFormat& format, int n,
                      UnicodeStringView text)
{
    const UnicodeString path = TextRecordFilePath(format, RecordFileNumber(n));
    std::string file = tree.Exists(path) ? tree.Read(path) : NewTextRecordFile(format, RecordFileNumber(n));
    std::string record;
    if (!EncodeTextRecord(format, n, text, record))
        return false;
    file.replace(static_cast<std::size_t>(RecordSlot(n) * format.Bytes()), record.size(), record);
    tree.Write(path, file);
    return true;
}

// Books first .. first + count - 1, registered, with both records of the
// given fields; each record file is written once, so thousands are cheap.
inline void PutBooks(const plat::testing::TempTree& tree, int first, int count, UnicodeStringView fullFields,
                     UnicodeStringView shortFields)
{
    std::map<UnicodeString, std::string> files;
    const auto fileOf = [&](const UnicodeString& path, auto make) -> std::string& {
        auto it = files.find(path);
        if (it == files.end())
            it = files.emplace(path, tree.Exists(path) ? tree.Read(path) : make()).first;
        return it->second;
    };
    for (int n = first; n < first + count; ++n) {
        const int number = RecordFileNumber(n);
        HoldingsRecord status;
        status.accessionNumber = n;
        status.status = kStatusRegistered;
        fileOf(HoldingsFilePath(number), [&] { return NewHoldingsFile(number); })
            .replace(static_cast<std::size_t>(RecordSlot(n)) * kHoldingsRecordBytes, kHoldingsRecordBytes,
                     EncodeHoldingsRecord(status));
        const std::pair<const TextRecordFormat*, UnicodeStringView> records[] = {{&BookMasterRecord, fullFields},
                                                                                 {&ShortBookRecord, shortFields}};
        for (const auto& [format, fields] : records) {
            std::string bytes;
            EncodeTextRecord(*format, n, u",$v1," + UnicodeString(fields) + u",$$", bytes);
            fileOf(TextRecordFilePath(*format, number), [&] {
                return NewTextRecordFile(*format, number);
            }).replace(static_cast<std::size_t>(RecordSlot(n) * format->Bytes()), bytes.size(), bytes);
        }
    }
    for (const auto& [path, bytes] : files)
        tree.Write(path, bytes);
}

// The index file of `key` holding `lines` (CR LF after each), CP932.
inline bool PutIndex(const plat::testing::TempTree& tree, UnicodeStringView key,
                     const std::vector<UnicodeString>& lines)
{
    KeywordIndexPlace place;
    if (!KeywordIndexPlaceOf(key, place))
        return false;
    UnicodeString text;
    for (const UnicodeString& line : lines)
        text += line + u"\r\n";
    tree.WriteCp932(place.file, text);
    return true;
}

} // namespace sx::kiosk::testing
