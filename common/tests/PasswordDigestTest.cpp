#include "common/PasswordDigest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Encoding.h"
#include "platform/StringList.h"

namespace sx {
namespace {

// Made once with libsodium's Argon2id, the interactive limits and the salt
// A0 A1 ... AF for the password "秘密abc123": digests already stored in files
// must keep verifying whatever this code becomes.
const UnicodeString kStoredDigest = u"$A2$a0a1a2a3a4a5a6a7a8a9aaabacadaeaf"
                                    u"54189d39debcaeb6e40e8358c63511af65431db2ac37229f5b319563648622ae";

std::string Show(UnicodeStringView text)
{
    return plat::ToUtf8(text);
}

TEST(PasswordDigest, AStoredDigestVerifiesOnlyItsPassword)
{
    EXPECT_TRUE(VerifyPasswordDigest(u"秘密abc123", kStoredDigest));
    EXPECT_TRUE(CheckStoredPassword(u"秘密abc123", kStoredDigest));
    const char16_t* wrong[] = {u"秘密abc124", u"秘密ABC123", u"秘密abc123 ", u"abc123", u""};
    for (const char16_t* password : wrong)
        EXPECT_FALSE(CheckStoredPassword(password, kStoredDigest)) << Show(password);
}

TEST(PasswordDigest, MadeDigestsVerifyAndEachHasItsOwnSalt)
{
    const UnicodeString first = MakePasswordDigest(u"tosyo2025");
    const UnicodeString second = MakePasswordDigest(u"tosyo2025");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first.substr(0, 36), second.substr(0, 36)); // marker and salt
    EXPECT_NE(first, second);
    EXPECT_TRUE(CheckStoredPassword(u"tosyo2025", first));
    EXPECT_TRUE(CheckStoredPassword(u"tosyo2025", second));
    EXPECT_FALSE(CheckStoredPassword(u"tosyo2026", first));

    // Characters beyond the BMP go in as their UTF-8.
    const UnicodeString emoji = MakePasswordDigest(u"本\U0001F4DA");
    EXPECT_TRUE(VerifyPasswordDigest(u"本\U0001F4DA", emoji));
    EXPECT_FALSE(VerifyPasswordDigest(u"本", emoji));
}

TEST(PasswordDigest, FormIsOneFieldOfAShiftJisCommaLine)
{
    const UnicodeString digest = MakePasswordDigest(u"a,b \"c\"");
    ASSERT_EQ(digest.size(), 100u);
    EXPECT_TRUE(IsPasswordDigest(digest));
    EXPECT_EQ(digest.substr(0, 4), u"$A2$");
    for (char16_t c : digest.substr(4))
        EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')) << Show(digest);

    // An account line keeps it whole through the comma-text split and the Shift-JIS round trip.
    const UnicodeString line = u"1,2025000001,taro," + digest;
    const UnicodeString back = plat::Cp932ToUtf16(plat::Utf16ToCp932(line));
    EXPECT_EQ(plat::SplitCommaText(back), (std::vector<UnicodeString>{u"1", u"2025000001", u"taro", digest}));
}

TEST(PasswordDigest, DamagedDigestMatchesNothing)
{
    const UnicodeString body = kStoredDigest.substr(4);
    UnicodeString flippedSalt = kStoredDigest;
    flippedSalt[4] = u'b';
    UnicodeString flippedDigest = kStoredDigest;
    flippedDigest.back() = u'f';
    UnicodeString fullWidth = kStoredDigest;
    fullWidth[10] = u'０';
    UnicodeString withNul = kStoredDigest;
    withNul[50] = u'\0';
    struct Case {
        const char* what;
        UnicodeString stored;
    };
    const Case cases[] = {
        {"marker alone", u"$A2$"},
        {"cut short", kStoredDigest.substr(0, 99)},
        {"one digit more", kStoredDigest + u"0"},
        {"no hex digit", u"$A2$" + body.substr(0, 95) + u"g"},
        {"a blank inside", u"$A2$" + body.substr(0, 40) + u" " + body.substr(41)},
        {"full-width digit", fullWidth},
        {"U+0000 inside", withNul},
        {"another salt", flippedSalt},
        {"another digest", flippedDigest},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(IsPasswordDigest(c.stored)) << c.what;
        EXPECT_FALSE(VerifyPasswordDigest(u"秘密abc123", c.stored)) << c.what;
        // A damaged digest is never taken for a clear password, not even for its own text.
        EXPECT_FALSE(CheckStoredPassword(c.stored, c.stored)) << c.what;
    }
}

TEST(PasswordDigest, FieldWithoutTheMarkerIsAClearPasswordOfOlderData)
{
    EXPECT_FALSE(IsPasswordDigest(u"taro"));
    EXPECT_TRUE(CheckStoredPassword(u"taro", u"taro"));
    EXPECT_TRUE(CheckStoredPassword(u"秘密", u"秘密"));
    EXPECT_FALSE(CheckStoredPassword(u"Taro", u"taro"));
    EXPECT_FALSE(CheckStoredPassword(u"taro2", u"taro"));
    EXPECT_FALSE(CheckStoredPassword(u"tar", u"taro"));
    EXPECT_FALSE(VerifyPasswordDigest(u"taro", u"taro")); // only the digest form verifies here
    // A marker of another case is no marker.
    const UnicodeString lower = u"$a2$" + kStoredDigest.substr(4);
    EXPECT_FALSE(IsPasswordDigest(lower));
    EXPECT_TRUE(CheckStoredPassword(lower, lower));
    // No stored password opens nothing here.
    EXPECT_FALSE(CheckStoredPassword(u"", u""));
    EXPECT_FALSE(CheckStoredPassword(u"x", u""));
}

} // namespace
} // namespace sx
