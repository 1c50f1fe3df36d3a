#pragma once
// The bytes of the text record files, spelled out unit by unit rather than
// through the encoder, for the tests that check files byte for byte.
#include <string>

#include "platform/Encoding.h"
#include "platform/UnicodeString.h"

namespace sx::testing::records {

inline std::string Le(UnicodeStringView text)
{
    return plat::Utf16ToUtf16Le(text);
}

inline std::string U8(UnicodeStringView text)
{
    return plat::ToUtf8(text);
}

// A blank record of `units` UTF-16 units for number n.
inline std::string ExpectedBlank(int units, int n)
{
    return Le(u"00," + plat::IntToStrZ(n, 6) + UnicodeString(units - 11, u' ') + u"\r\n");
}

// A written record: its text, NUL padding, and the closing line end.
inline std::string ExpectedWritten(int units, int n, UnicodeStringView text)
{
    UnicodeString record = u"00," + plat::IntToStrZ(n, 6) + UnicodeString(text) + u"\r\n";
    record += UnicodeString(units - 2 - record.size(), u'\0');
    record += u"\r\n";
    return Le(record);
}

} // namespace sx::testing::records
