#pragma once
// The salted one-way form in which text files keep a password (a My Page
// account line, the search terminal's settings-panel line): Argon2id over the
// password's UTF-8 with a fresh 16-byte salt and libsodium's interactive
// limits, written as the marker, the salt in 32 and the digest in 64 lower-case
// hexadecimal digits. The marker's "$" is no letter or digit, so no password of
// letters and digits takes this form; and the form holds no comma, blank, quote
// or control character, so it is one comma-text field of a Shift-JIS line.
#include "platform/UnicodeString.h"

namespace sx {

// The marker names the function and its limits: a digest can only be checked
// with the limits it was made with, so other limits need a marker of their own.
inline constexpr char16_t kPasswordDigestMarker[] = u"$A2$";

// The one-way form of password with a fresh salt; empty when it could not be
// made (the library unusable, no memory for the hash): then nothing is to be
// stored, and the caller reports the failure.
UnicodeString MakePasswordDigest(UnicodeStringView password);

// A stored field that begins with the marker is a digest, whole or damaged,
// and never a password kept in clear.
bool IsPasswordDigest(UnicodeStringView stored);

// Whether password matches a stored digest (the same function with the stored
// salt, compared in constant time). A damaged digest matches nothing.
bool VerifyPasswordDigest(UnicodeStringView password, UnicodeStringView stored);

// Whether password matches a stored password field: a digest is verified as
// above; any other field is a password older data kept in clear, compared
// exactly. An empty field matches nothing: "no password" is the caller's case.
bool CheckStoredPassword(UnicodeStringView password, UnicodeStringView stored);

// Whether two passwords in clear are the same, in a time that depends on
// their lengths only, never on where they first differ.
bool PasswordsEqual(UnicodeStringView a, UnicodeStringView b);

} // namespace sx
