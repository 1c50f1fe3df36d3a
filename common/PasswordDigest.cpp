/*
 * Turns a password into a salted Argon2id text form and checks typed passwords against stored
 * ones. MakePasswordDigest draws a salt, hashes and writes both as hex after the marker;
 * VerifyPasswordDigest parses that form, hashes the typed password with the same salt and compares
 * the results. CheckStoredPassword chooses between that path and a direct comparison by the marker
 * alone. Hashing goes through SodiumReady first, and a failure there ends as an empty form or a
 * refused password.
 */
#include "common/PasswordDigest.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

namespace sx {
namespace {

// libsodium's interactive limits for Argon2id, pinned here rather than taken
// from its macros, so a library that moves its defaults still checks the
// digests already stored.
constexpr unsigned long long kOpsLimit = 2;
// This is 64 MiB for each hash. When that memory cannot be had, crypto_pwhash fails and Hash
// returns false.
constexpr std::size_t kMemLimit = std::size_t{64} << 20;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kDigestBytes = 32;
// The array size counts the closing null, hence the minus one: "$A2$" gives 4.
constexpr std::size_t kMarkerLength = sizeof(kPasswordDigestMarker) / sizeof(char16_t) - 1;
// 4 + 2 * (16 + 32) = 100 characters, the one length ParseForm accepts.
constexpr std::size_t kFormLength = kMarkerLength + 2 * (kSaltBytes + kDigestBytes);

static_assert(kSaltBytes == crypto_pwhash_SALTBYTES);
static_assert(kDigestBytes >= crypto_pwhash_BYTES_MIN);

using Salt = std::array<unsigned char, kSaltBytes>;
using Digest = std::array<unsigned char, kDigestBytes>;

// sodium_init returns 1 when the library was already set up, so only a negative result is a
// failure. The static runs it once, and a failure is remembered for the rest of the run.
bool SodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The password's UTF-8, wiped when it goes.
class SecretUtf8 {
public:
    explicit SecretUtf8(UnicodeStringView text) : m_bytes(plat::ToUtf8(text)) {}
    ~SecretUtf8() { sodium_memzero(m_bytes.data(), m_bytes.size()); }
    // Not copyable, so no second buffer with the password is made through this class.
    SecretUtf8(const SecretUtf8&) = delete;
    SecretUtf8& operator=(const SecretUtf8&) = delete;
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

bool Hash(UnicodeStringView password, const Salt& salt, Digest& digest)
{
    if (!SodiumReady())
        return false;
    const SecretUtf8 utf8(password);
    return crypto_pwhash(digest.data(), digest.size(), utf8.Bytes().data(), utf8.Bytes().size(), salt.data(), kOpsLimit,
                         kMemLimit, crypto_pwhash_ALG_ARGON2ID13) == 0;
}

void AppendHex(UnicodeString& out, const unsigned char* bytes, std::size_t count)
{
    static const char16_t digits[] = u"0123456789abcdef";
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
    }
}

int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Reads two digits a byte, high half first: "a7" gives 10 << 4 | 7 = 167. The output may be partly
// filled when it returns false.
bool ParseHex(UnicodeStringView hex, unsigned char* out, std::size_t count)
{
    if (hex.size() != 2 * count)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        const int hi = HexValue(hex[2 * i]);
        const int lo = HexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out[i] = static_cast<unsigned char>(hi << 4 | lo);
    }
    return true;
}

// Salt and digest of a whole stored form; false for anything else.
bool ParseForm(UnicodeStringView stored, Salt& salt, Digest& digest)
{
    if (stored.size() != kFormLength || !IsPasswordDigest(stored))
        return false;
    // In a whole form the salt is characters 4 to 35 and the digest 36 to 99.
    const UnicodeStringView hex = stored.substr(kMarkerLength);
    return ParseHex(hex.substr(0, 2 * kSaltBytes), salt.data(), salt.size()) &&
           ParseHex(hex.substr(2 * kSaltBytes), digest.data(), digest.size());
}

} // namespace

UnicodeString MakePasswordDigest(UnicodeStringView password)
{
    if (!SodiumReady())
        return {};
    Salt salt;
    // A new salt each time makes two forms of the same password differ, so forms cannot be
    // compared as text; VerifyPasswordDigest has to be used.
    randombytes_buf(salt.data(), salt.size());
    Digest digest;
    if (!Hash(password, salt, digest))
        return {};
    UnicodeString form(kPasswordDigestMarker);
    form.reserve(kFormLength);
    AppendHex(form, salt.data(), salt.size());
    AppendHex(form, digest.data(), digest.size());
    return form;
}

bool IsPasswordDigest(UnicodeStringView stored)
{
    return stored.substr(0, kMarkerLength) == kPasswordDigestMarker;
}

bool VerifyPasswordDigest(UnicodeStringView password, UnicodeStringView stored)
{
    Salt salt;
    Digest expected;
    if (!ParseForm(stored, salt, expected))
        return false;
    Digest actual;
    // A hash that could not be computed gives the same false as a wrong password.
    if (!Hash(password, salt, actual))
        return false;
    const bool same = sodium_memcmp(actual.data(), expected.data(), actual.size()) == 0;
    sodium_memzero(actual.data(), actual.size());
    return same;
}

bool CheckStoredPassword(UnicodeStringView password, UnicodeStringView stored)
{
    if (stored.empty())
        return false;
    // The marker settles it: a damaged digest ends here as false and is never compared as clear
    // text.
    if (IsPasswordDigest(stored))
        return VerifyPasswordDigest(password, stored);
    // sodium_memcmp takes a single length for both sides, so the sizes must agree first. The count
    // is in bytes, 16 for eight characters.
    if (password.size() != stored.size() || !SodiumReady())
        return false;
    return sodium_memcmp(password.data(), stored.data(), stored.size() * sizeof(char16_t)) == 0;
}

} // namespace sx

namespace sx {

bool PasswordsEqual(UnicodeStringView a, UnicodeStringView b)
{
    // Every character of the longer text is looked at, whatever matched before.
    const std::size_t length = std::max(a.size(), b.size());
    // Characters past the end are read as 0, so without this starting value a text and the same
    // text with a trailing null would compare equal.
    unsigned difference = a.size() == b.size() ? 0u : 1u;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned x = i < a.size() ? a[i] : 0u;
        const unsigned y = i < b.size() ? b[i] : 0u;
        difference |= x ^ y;
    }
    // The volatile store needs the complete OR of the differences, so the loop cannot be cut short
    // at the first mismatch.
    volatile unsigned seen = difference;
    return seen == 0;
}

} // namespace sx
