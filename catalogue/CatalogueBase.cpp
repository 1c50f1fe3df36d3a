#include "catalogue/CatalogueBase.h"

#include <algorithm>
#include <cstring>

#include "catalogue/CatalogueFields.h"
#include "catalogue/RecordFiles.h"
#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "platform/FileIO.h"

namespace sx {
namespace {

void PutInt32(std::string& bytes, std::size_t at, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int b = 0; b < 4; ++b)
        bytes[at + b] = static_cast<char>((u >> (8 * b)) & 0xFF);
}

std::int32_t GetInt32(std::string_view bytes, std::size_t at)
{
    std::uint32_t u = 0;
    for (int b = 0; b < 4; ++b)
        u |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + b])) << (8 * b);
    return static_cast<std::int32_t>(u);
}

void ShowCounts(CatalogueFields& window)
{
    window.Llastzn = window.base.highestAccessionNumber;
    window.Ltotalzn = window.base.registeredCount;
}

// Reads the stored record over `base`; a short file leaves the rest as held.
int ReadStoredBase(CatalogueBase& base)
{
    std::string bytes;
    const int err = plat::ReadAt(kCatalogueBasePath, 0, kCatalogueBaseBytes, bytes);
    if (err == 0)
        DecodeCatalogueBase(bytes, base);
    return err;
}

} // namespace

std::string EncodeCatalogueBase(const CatalogueBase& base)
{
    std::string bytes(kCatalogueBaseBytes, '\0');
    PutInt32(bytes, 0, base.registeredCount);
    PutInt32(bytes, 4, base.highestAccessionNumber);
    PutInt32(bytes, 8, base.highestFileNumber);
    std::memcpy(bytes.data() + 12, base.reserved.data(), base.reserved.size());
    return bytes;
}

void DecodeCatalogueBase(std::string_view bytes, CatalogueBase& base)
{
    std::string merged = EncodeCatalogueBase(base);
    std::memcpy(merged.data(), bytes.data(), std::min<std::size_t>(bytes.size(), merged.size()));
    base.registeredCount = GetInt32(merged, 0);
    base.highestAccessionNumber = GetInt32(merged, 4);
    base.highestFileNumber = GetInt32(merged, 8);
    std::memcpy(base.reserved.data(), merged.data() + 12, base.reserved.size());
}

int ReadCatalogueBase(CatalogueFields& window)
{
    if (!plat::FileExists(kCatalogueBasePath)) {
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
    if (ReadStoredBase(window.base) != 0)
        return -2;
    window.currentHighestFileNumber = window.base.highestFileNumber;
    ShowCounts(window);
    return 0;
}

int UpdateCatalogueBase(int n, CatalogueFields& window)
{
    if (!IsAccessionNumber(n))
        return -4;
    if (!plat::FileExists(kCatalogueBasePath)) {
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

    const bool locking = Locking().mode >= 2;
    const int owner = TerminalEnv().terminalNumber;
    if (locking && LockSharedFile(kCatalogueBaseLockName, owner, 1) != 1)
        return -3;

    // Other terminals may have counted since this program read the record:
    // raise what is stored now, not what was read at start.
    int result = 0;
    CatalogueBase stored = window.base;
    if (ReadStoredBase(stored) != 0) {
        result = -2;
    } else {
        window.base = stored;
        CatalogueBase raised = stored;
        if (!window.alreadyRegistered) {
            raised.highestAccessionNumber = std::max(raised.highestAccessionNumber, n);
            raised.registeredCount += 1;
            raised.highestFileNumber = std::max(raised.highestFileNumber, window.currentHighestFileNumber);
        }
        // In place: a failed write leaves the old record, never an empty file.
        if (plat::WriteAt(kCatalogueBasePath, 0, EncodeCatalogueBase(raised)) == 0)
            window.base = raised;
        else
            result = -2;
    }
    if (locking)
        LockSharedFile(kCatalogueBaseLockName, owner, 9);
    window.currentHighestFileNumber = std::max(window.currentHighestFileNumber, window.base.highestFileNumber);
    ShowCounts(window);
    return result;
}

} // namespace sx
