/*
 * Checks the Put and Get functions for integers of 8 to 64 bits, signed and unsigned, against
 * bytes written out by hand. Each width has a test that hands its tables, with the matching pair
 * of functions, to CheckTable, which does the writing, the reading back and the comparing. Because
 * the expected bytes are spelled out, an error made alike in Put and Get still shows. The last
 * test reads overlapping stretches of one byte string, to catch sign extension.
 */
#include "platform/ByteOrder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace {

// The bytes spelled out, least significant first, as every record file holds them.
std::string Bytes(std::initializer_list<unsigned> values)
{
    // The list takes unsigned values because 0x80 and above would be a narrowing error in a list
    // of signed char; the cast keeps the bit pattern.
    std::string bytes;
    for (unsigned v : values)
        bytes.push_back(static_cast<char>(v));
    return bytes;
}

// One table row: a value and its encoding, which must be exactly sizeof(T) bytes long.
template <typename T>
struct Case {
    T value;
    std::string bytes;
};

// Each value is put at offset 3 of a field of 0xEE bytes: the bytes around it
// stay, and reading at that offset gives the value back.
template <typename T>
void CheckTable(const std::vector<Case<T>>& cases, void (*put)(std::string&, std::size_t, T),
                T (*get)(std::string_view, std::size_t))
{
    for (const Case<T>& c : cases) {
        // Stops at a mistyped row, whose wrong length would make the comparisons below
        // meaningless.
        ASSERT_EQ(c.bytes.size(), sizeof(T));
        // Three bytes before the value and two after it: a 16-bit value gets a field of 7 bytes
        // and lies at offsets 3 and 4.
        std::string field(sizeof(T) + 5, '\xEE');
        put(field, 3, c.value);
        // Comparing the whole field also catches a Put that writes too many bytes or changes the
        // length. The unary plus turns 8-bit values into int, so that a failure prints a number
        // and not a character.
        EXPECT_EQ(field, std::string(3, '\xEE') + c.bytes + std::string(2, '\xEE')) << +c.value;
        EXPECT_EQ(get(field, 3), c.value) << +c.value;
        // Here the string ends with the value, so a Get that needs more bytes than its width would
        // fail.
        EXPECT_EQ(get(c.bytes, 0), c.value) << +c.value;
    }
}

TEST(ByteOrderTest, EightBits)
{
    CheckTable<std::uint8_t>(
        {{0, Bytes({0x00})}, {1, Bytes({0x01})}, {0x7F, Bytes({0x7F})}, {0x80, Bytes({0x80})}, {0xFF, Bytes({0xFF})}},
        plat::PutU8, plat::GetU8);
    // Negative values are in two's complement: -6 is 256 - 6 = 250, which is 0xFA.
    CheckTable<std::int8_t>({{0, Bytes({0x00})},
                             {1, Bytes({0x01})},
                             {-1, Bytes({0xFF})},
                             {127, Bytes({0x7F})},
                             {-128, Bytes({0x80})},
                             {-6, Bytes({0xFA})}},
                            plat::PutI8, plat::GetI8);
}

TEST(ByteOrderTest, SixteenBits)
{
    CheckTable<std::uint16_t>({{0, Bytes({0x00, 0x00})},
                               {1, Bytes({0x01, 0x00})},
                               {0x00FF, Bytes({0xFF, 0x00})},
                               {0x0100, Bytes({0x00, 0x01})},
                               {0x8000, Bytes({0x00, 0x80})},
                               {0x1234, Bytes({0x34, 0x12})},
                               {0xFFFF, Bytes({0xFF, 0xFF})}},
                              plat::PutU16, plat::GetU16);
    // 2013 is 7 * 256 + 221, so 0xDD comes before 0x07. -256 is 0xFF00: its low byte is zero and
    // the sign sits in the high byte alone.
    CheckTable<std::int16_t>({{0, Bytes({0x00, 0x00})},
                              {1, Bytes({0x01, 0x00})},
                              {-1, Bytes({0xFF, 0xFF})},
                              {32767, Bytes({0xFF, 0x7F})},
                              {-32768, Bytes({0x00, 0x80})},
                              {2013, Bytes({0xDD, 0x07})},
                              {-256, Bytes({0x00, 0xFF})}},
                             plat::PutI16, plat::GetI16);
}

TEST(ByteOrderTest, ThirtyTwoBits)
{
    CheckTable<std::uint32_t>({{0, Bytes({0, 0, 0, 0})},
                               {1, Bytes({1, 0, 0, 0})},
                               {0x80000000u, Bytes({0, 0, 0, 0x80})},
                               {0x01020304u, Bytes({4, 3, 2, 1})},
                               {0x000000FFu, Bytes({0xFF, 0, 0, 0})},
                               {0xFFFFFFFFu, Bytes({0xFF, 0xFF, 0xFF, 0xFF})}},
                              plat::PutU32, plat::GetU32);
    // 999999 is 0x000F423F and 20190331 is 0x0134147B, each stored from its last byte to its
    // first.
    CheckTable<std::int32_t>({{0, Bytes({0, 0, 0, 0})},
                              {1, Bytes({1, 0, 0, 0})},
                              {-1, Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
                              {std::numeric_limits<std::int32_t>::max(), Bytes({0xFF, 0xFF, 0xFF, 0x7F})},
                              {std::numeric_limits<std::int32_t>::min(), Bytes({0, 0, 0, 0x80})},
                              {999999, Bytes({0x3F, 0x42, 0x0F, 0x00})},
                              {20190331, Bytes({0x7B, 0x14, 0x34, 0x01})}},
                             plat::PutI32, plat::GetI32);
}

TEST(ByteOrderTest, SixtyFourBits)
{
    // 9999999999 is 0x2540BE3FF: it needs more than 32 bits, so a value cut to 32 would lose the
    // 0x02 in the fifth byte.
    CheckTable<std::uint64_t>({{0, Bytes({0, 0, 0, 0, 0, 0, 0, 0})},
                               {1, Bytes({1, 0, 0, 0, 0, 0, 0, 0})},
                               {0x8000000000000000ull, Bytes({0, 0, 0, 0, 0, 0, 0, 0x80})},
                               {0x0102030405060708ull, Bytes({8, 7, 6, 5, 4, 3, 2, 1})},
                               {0xFFFFFFFFFFFFFFFFull, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
                               // A ten-digit user number, the largest the lending records hold.
                               {9999999999ull, Bytes({0xFF, 0xE3, 0x0B, 0x54, 0x02, 0, 0, 0})}},
                              plat::PutU64, plat::GetU64);
    // 0x100000000 has only bit 32 set, so a shift done in 32 bits would lose it altogether.
    CheckTable<std::int64_t>(
        {{0, Bytes({0, 0, 0, 0, 0, 0, 0, 0})},
         {-1, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
         {std::numeric_limits<std::int64_t>::max(), Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})},
         {std::numeric_limits<std::int64_t>::min(), Bytes({0, 0, 0, 0, 0, 0, 0, 0x80})},
         {0x100000000ll, Bytes({0, 0, 0, 0, 1, 0, 0, 0})}},
        plat::PutI64, plat::GetI64);
}

TEST(ByteOrderTest, ReadsBytesAboveSevenBitsWithoutSignSpill)
{
    // Every byte has its top bit set: a sign-extended char would leak into the higher bytes.
    const std::string bytes = Bytes({0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88});
    EXPECT_EQ(plat::GetU16(bytes, 0), 0x8281u);
    // Offset 1 takes the bytes 82 83 84 85, and the last of them becomes the highest.
    EXPECT_EQ(plat::GetU32(bytes, 1), 0x85848382u);
    EXPECT_EQ(plat::GetU64(bytes, 0), 0x8887868584838281ull);
    // The result itself is signed, so here the top bit does count: 0x8887 is 34951, and less 65536
    // that is -30585.
    EXPECT_EQ(plat::GetI16(bytes, 6), static_cast<std::int16_t>(0x8887));
}

} // namespace
