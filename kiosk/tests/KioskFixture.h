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
#include "kiosk/tests/KioskTreeWrites.h"
#include "platform/UnicodeString.h"

namespace sx::kiosk::testing {

class KioskFixture : public sx::testing::ProgramFixture {
protected:
    KioskFixture() { UseIdentity(KioskIdentity()); }

    void PutStatus(int n, int status) const { testing::PutStatus(tree, n, status); }

    void PutRecord(const TextRecordFormat& format, int n, UnicodeStringView text) const
    {
        ASSERT_TRUE(testing::PutRecord(tree, format, n, text));
    }

    // A registered book with its short record title.
    void PutBook(int n, UnicodeStringView title) const
    {
        PutStatus(n, kStatusRegistered);
        PutRecord(ShortBookRecord, n, u",$v1,$T" + UnicodeString(title) + u",$$");
    }

    void PutIndex(UnicodeStringView key, const std::vector<UnicodeString>& lines) const
    {
        ASSERT_TRUE(testing::PutIndex(tree, key, lines));
    }
};

inline std::string U8(UnicodeStringView text)
{
    return plat::ToUtf8(text);
}

} // namespace sx::kiosk::testing
