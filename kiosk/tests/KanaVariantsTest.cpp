#include <gtest/gtest.h>

#include "kiosk/KanaVariants.h"
#include "platform/UnicodeString.h"

namespace sx::kiosk {
namespace {

struct VariantCase {
    const char16_t* key;
    const char16_t* half; // MakeKanaKeyVariant
    const char16_t* full; // MakeKanaKeyVariant2
};

TEST(KanaVariantsTest, BothVariantsOfEachKey)
{
    const VariantCase cases[] = {
        {u"ガッコウ", u"ｶﾞｯｺｳ", u"ガッコウ"},
        {u"ｶﾞｯｺｳ", u"ｶﾞｯｺｳ", u"ガッコウ"},
        {u"パン", u"ﾊﾟﾝ", u"パン"},
        {u"ﾊﾟﾝ", u"ﾊﾟﾝ", u"パン"},
        {u"ヴ", u"ｳﾞ", u"ヴ"},
        {u"ｳﾞ", u"ｳﾞ", u"ヴ"},
        // The long vowel goes to the ASCII hyphen-minus and back.
        {u"スーパー", u"ｽ-ﾊﾟ-", u"スーパー"},
        {u"CD-ROM", u"CD-ROM", u"CDーROM"},
        {u"ねこ", u"ねこ", u"ねこ"},
        {u"図書abc", u"図書abc", u"図書abc"},
        // Full-width ガ followed by half-width ｯｺｳ.
        {u"ガｯｺｳ", u"ｶﾞｯｺｳ", u"ガッコウ"},
        // A mark that completes no pair stays; so do ｰ (U+FF70) and ヶ.
        {u"ﾞ", u"ﾞ", u"ﾞ"},
        {u"ﾟ", u"ﾟ", u"ﾟ"},
        {u"ｱﾞ", u"ｱﾞ", u"アﾞ"},
        {u"ｰ", u"ｰ", u"ｰ"},
        {u"ヶヰヱヮヵ", u"ヶヰヱヮヵ", u"ヶヰヱヮヵ"},
        {u"", u"", u""},
        // Every voiced and semi-voiced pair of the tables.
        {u"ガギグゲゴザジズゼゾダヂヅデドバビブベボヴパピプペポ",
         u"ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞｳﾞﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ",
         u"ガギグゲゴザジズゼゾダヂヅデドバビブベボヴパピプペポ"},
        {u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲンァィゥェォャュョ"
         u"ッ",
         u"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝｧｨｩｪｫｬｭｮｯ",
         u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲンァィゥェォャュョ"
         u"ッ"},
    };
    for (const VariantCase& c : cases) {
        EXPECT_EQ(MakeKanaKeyVariant(c.key), c.half) << plat::ToUtf8(c.key);
        EXPECT_EQ(MakeKanaKeyVariant2(c.key), c.full) << plat::ToUtf8(c.key);
    }
    // The half-width form of every full-width kana goes back to it.
    const UnicodeString all = cases[17].key;
    EXPECT_EQ(MakeKanaKeyVariant2(MakeKanaKeyVariant(all)), all);
}

} // namespace
} // namespace sx::kiosk
