#include "catalogue/CatalogueBase.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "catalogue/CatalogueFields.h"
#include "catalogue/RecordFiles.h"
#include "platform/ByteOrder.h"
#include "platform/FileIO.h"

namespace sx {
namespace {

void ShowCounts(CatalogueFields& window)
{
    window.Llastzn = window.base.highestAccessionNumber;
    window.Ltotalzn = window.base.registeredCount;
}

} // namespace

FixedRecordFile CatalogueBaseFile()
{
    FixedRecordFormat f;
    f.recordBytes = kCatalogueBaseBytes;
    f.recordsPerFile = 1;
    f.numbered = false;
    f.pathPrefix = kCatalogueBasePath;
    f.lockPrefix = kCatalogueBaseLockName;
    f.locking = RecordLocking::ModeTwoAndAbove;
    // A short record is read as far as it goes; the rest keeps what the program holds.
    f.partialRecordReadable = true;
    return FixedRecordFile(std::move(f));
}

std::string EncodeCatalogueBase(const CatalogueBase& base)
{
    std::string bytes(kCatalogueBaseBytes, '\0');
    plat::PutI32(bytes, 0, base.registeredCount);
    plat::PutI32(bytes, 4, base.highestAccessionNumber);
    plat::PutI32(bytes, 8, base.highestFileNumber);
    std::memcpy(bytes.data() + 12, base.reserved.data(), base.reserved.size());
    return bytes;
}

void DecodeCatalogueBase(std::string_view bytes, CatalogueBase& base)
{
    std::string merged = EncodeCatalogueBase(base);
    std::memcpy(merged.data(), bytes.data(), std::min<std::size_t>(bytes.size(), merged.size()));
    base.registeredCount = plat::GetI32(merged, 0);
    base.highestAccessionNumber = plat::GetI32(merged, 4);
    base.highestFileNumber = plat::GetI32(merged, 8);
    std::memcpy(base.reserved.data(), merged.data() + 12, base.reserved.size());
}

int ReadCatalogueBase(CatalogueFields& window)
{
    // Only a record that is not there is made; one not looked at is not known missing.
    const int look = plat::LookAtFile(kCatalogueBasePath);
    if (look != 0 && look != ENOENT)
        return -2;
    if (look == ENOENT) {
        const CatalogueBase empty;
        const int err = plat::CreateExclusive(kCatalogueBasePath, EncodeCatalogueBase(empty));
        if (err == 0) {
            window.base = empty;
            window.currentHighestFileNumber = 0;
            ShowCounts(window);
            return 0;
        }
        // EEXIST: another PC created it meanwhile, so read theirs.
        if (!plat::FileExists(kCatalogueBasePath))
            return -1;
    }
    std::string bytes;
    if (CatalogueBaseFile().Read(1, bytes) != RecordResult::Done)
        return -2;
    DecodeCatalogueBase(bytes, window.base);
    window.currentHighestFileNumber = window.base.highestFileNumber;
    ShowCounts(window);
    return 0;
}

int UpdateCatalogueBase(int n, CatalogueFields& window)
{
    if (!IsAccessionNumber(n))
        return -4;
    // Only a record that is not there is made; one not looked at is not known missing.
    const int look = plat::LookAtFile(kCatalogueBasePath);
    if (look != 0 && look != ENOENT)
        return -2;
    if (look == ENOENT) {
        CatalogueBase first = window.base;
        first.registeredCount = 1;
        first.highestAccessionNumber = n;
        first.highestFileNumber = window.currentHighestFileNumber;
        const int err = plat::CreateExclusive(kCatalogueBasePath, EncodeCatalogueBase(first));
        if (err == 0) {
            window.base = first;
            ShowCounts(window);
            return 0;
        }
        // Created by another PC meanwhile: count into theirs, under the lock.
        if (!plat::FileExists(kCatalogueBasePath))
            return -1;
    }

    // Other terminals may have counted since this program read the record:
    // raise what is stored now, not what was read at start, all under one lock.
    CatalogueBase raised;
    const RecordResult result = CatalogueBaseFile().Update(1, [&](std::string& bytes) {
        CatalogueBase stored = window.base;
        DecodeCatalogueBase(bytes, stored);
        window.base = stored;
        raised = stored;
        if (!window.alreadyRegistered) {
            raised.highestAccessionNumber = std::max(raised.highestAccessionNumber, n);
            raised.registeredCount += 1;
            raised.highestFileNumber = std::max(raised.highestFileNumber, window.currentHighestFileNumber);
        }
        bytes = EncodeCatalogueBase(raised);
        return true;
    });
    if (result == RecordResult::LockRefused)
        return -3;
    // In place: a failed write leaves the old record, never an empty file.
    if (result == RecordResult::Done)
        window.base = raised;
    window.currentHighestFileNumber = std::max(window.currentHighestFileNumber, window.base.highestFileNumber);
    ShowCounts(window);
    return result == RecordResult::Done ? 0 : -2;
}

int RaiseCatalogueBase(int n, CatalogueBase& remembered)
{
    if (!IsAccessionNumber(n))
        return -4;
    const std::int32_t k = RecordFileNumber(n);
    // Only a record that is not there is made; one not looked at is not known missing.
    const int look = plat::LookAtFile(kCatalogueBasePath);
    if (look != 0 && look != ENOENT)
        return -2;
    if (look == ENOENT) {
        CatalogueBase first = remembered;
        first.registeredCount = 1;
        first.highestAccessionNumber = n;
        first.highestFileNumber = std::max(k, remembered.highestFileNumber);
        const int err = plat::CreateExclusive(kCatalogueBasePath, EncodeCatalogueBase(first));
        if (err == 0) {
            remembered = first;
            return 0;
        }
        if (!plat::FileExists(kCatalogueBasePath))
            return -1;
    }
    CatalogueBase raised;
    const RecordResult result = CatalogueBaseFile().Update(1, [&](std::string& bytes) {
        raised = remembered;
        DecodeCatalogueBase(bytes, raised);
        raised.highestAccessionNumber = std::max(raised.highestAccessionNumber, n);
        raised.highestFileNumber = std::max(raised.highestFileNumber, k);
        bytes = EncodeCatalogueBase(raised);
        return true;
    });
    if (result == RecordResult::LockRefused)
        return -3;
    if (result != RecordResult::Done)
        return -2;
    remembered = raised;
    return 0;
}

} // namespace sx
