/*
 * Turns each storable character along a ring of 92 by a shift its position picks, forward to store
 * and backward to read. Both directions run through Shift, so one undoes the other.
 */
#include "common/LoginScramble.h"

namespace sx {
namespace {

constexpr char16_t kFirst = 0x21;
constexpr char16_t kLast = 0x7E;
constexpr int kRingSize = (kLast - kFirst + 1) - 2; // without ',' and '"'

int RingIndex(char16_t ch)
{
    int index = ch - kFirst;
    if (ch > u'"')
        --index;
    if (ch > u',')
        --index;
    return index;
}

char16_t RingChar(int index)
{
    char16_t ch = static_cast<char16_t>(kFirst + index);
    // The quote step must come first: index 10 starts as '+', becomes ',' here, and the comma step
    // then makes it '-'.
    if (ch >= u'"')
        ++ch;
    if (ch >= u',')
        ++ch;
    return ch;
}

UnicodeString Shift(UnicodeStringView text, int direction)
{
    UnicodeString out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        if (!IsLoginTextChar(out[i]))
            continue;
        const int shift = kLoginScrambleTable[i % kLoginScrambleTable.size()] * direction;
        // C++ keeps the sign of a remainder, so the ring size is added back: '!' unscrambled at
        // position 0 gives -3, then 89, which is '|'.
        const int index = ((RingIndex(out[i]) + shift) % kRingSize + kRingSize) % kRingSize;
        out[i] = RingChar(index);
    }
    return out;
}

} // namespace

bool IsLoginTextChar(char16_t ch)
{
    return ch >= kFirst && ch <= kLast && ch != u',' && ch != u'"';
}

bool IsStorableLoginText(UnicodeStringView text)
{
    if (text.empty())
        return false;
    for (char16_t ch : text)
        if (!IsLoginTextChar(ch))
            return false;
    return true;
}

UnicodeString ScramblePassword(UnicodeStringView clear)
{
    return Shift(clear, 1);
}
UnicodeString UnscramblePassword(UnicodeStringView stored)
{
    return Shift(stored, -1);
}

} // namespace sx
