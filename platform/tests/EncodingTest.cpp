/*
 * Checks the conversions between UTF-16 text and CP932, UTF-16LE and UTF-16BE bytes, and the
 * handling of byte-order marks. Most tests walk a table that spells out both the text and its
 * bytes, so an error made alike in both directions still shows. Faults are replaced, not reported:
 * text that CP932 lacks becomes a question mark, and bytes that mean nothing become U+FFFD. Such
 * rows cannot be turned back and are checked one way only. Long texts and parallel calls then put
 * the same rules under load.
 */
#include "platform/Encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace plat {
namespace {

// Writes bytes as pairs of hex digits with a space between them, "8E 52" for 山, so that a failure
// shows bytes a terminal could not print.
std::string Hex(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Taken as unsigned, since a negative char shifted right would index before the digit table.
    for (unsigned char b : bytes) {
        if (!out.empty())
            out.push_back(' ');
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// Position of the first difference, -1 when equal: keeps a failure on a large text readable.
template <typename Str>
long long FirstDifference(const Str& a, const Str& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return static_cast<long long>(i);
    }
    // When one text is the start of the other, the difference is where the shorter one ends: "ab"
    // and "abc" give 2.
    return a.size() == b.size() ? -1 : static_cast<long long>(n);
}

// Characters that must map both ways exactly as the suite's files hold them.
TEST(EncodingCp932, RoundTripTable)
{
    struct Case {
        const char* what;
        UnicodeString text;
        std::string bytes;
    };
    // The wave dash and minus rows fix the Windows mapping, in which 81 60 is U+FF5E and 81 7C is
    // U+FF0D; other Shift_JIS tables give U+301C and U+2212. U+2170 has two codes in CP932, and FA
    // 40 is the one that must be written.
    const Case cases[] = {
        {"ascii", u"AZaz09 ,\"", "AZaz09 ,\""},
        {"backslash", u"\\SHELVXGYO\\SXI", "\\SHELVXGYO\\SXI"},
        {"tilde", u"~", "~"},
        {"wave dash", u"\uFF5E", "\x81\x60"},
        {"minus", u"\uFF0D", "\x81\x7C"},
        {"kanji", u"山田東京都", "\x8E\x52\x93\x63\x93\x8C\x8B\x9E\x93\x73"},
        {"ideographic space", u"\u3000", "\x81\x40"},
        {"half-width katakana", u"ｱﾟ", "\xB1\xDF"},
        {"NEC special", u"①", "\x87\x40"},
        {"IBM extension", u"\u2170", "\xFA\x40"},
        {"user-defined area", u"\uE000", "\xF0\x40"},
        {"full-width backslash", u"\uFF3C", "\x81\x5F"},
        {"line end", u"a\r\nb", "a\r\nb"},
        {"empty", u"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Hex(Utf16ToCp932(c.text)), Hex(c.bytes)) << c.what;
        EXPECT_EQ(Cp932ToUtf16(c.bytes), c.text) << c.what;
    }
}

TEST(EncodingCp932, UnconvertibleWritesQuestionMark)
{
    struct Case {
        const char* what;
        UnicodeString text;
        std::string bytes;
    };
    const Case cases[] = {
        {"emoji is one character", u"a\U0001F4DAb", "a?b"},
        {"two emoji", u"\U0001F600\U0001F600", "??"},
        {"latin accent", u"caf\u00E9", "caf?"},
        {"lone high surrogate", UnicodeString{u'x', char16_t(0xD83D), u'y'}, "x?y"},
        {"lone low surrogate", UnicodeString{char16_t(0xDC00), u'z'}, "?z"},
        {"high surrogate at the end", UnicodeString{u'k', char16_t(0xD83D)}, "k?"},
        {"kanji around", u"山\u00E9田", "\x8E\x52?\x93\x63"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(Utf16ToCp932(c.text)), Hex(c.bytes)) << c.what;
}

TEST(EncodingCp932, InvalidBytesReadAsReplacement)
{
    struct Case {
        const char* what;
        std::string bytes;
        UnicodeString text;
    };
    // Some literals are split because a hex escape takes in every hex digit after it: "\x80b"
    // would be one escape and not two characters. In the bad trail row 81 alone is replaced, and
    // 20 is then read as a space, so a damaged character does not swallow the one after it.
    const Case cases[] = {
        {"undefined single byte",
         "a\x80"
         "b",
         u"a\uFFFDb"},
        {"0xFF", "\xFF", u"\uFFFD"},
        {"bad trail byte, the trail byte is read again",
         "\x81\x20"
         "c",
         u"\uFFFD c"},
        {"lead byte cut off at the end", "x\x82", u"x\uFFFD"},
        {"two bad bytes", "\x80\x80", u"\uFFFD\uFFFD"},
        {"good text after", "\xFD\x8E\x52", u"\uFFFD山"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cp932ToUtf16(c.bytes), c.text) << c.what;

    // One unit for every byte, half-width kana and bad bytes by turns: the
    // decoded text fills all the room its bytes allow, up to the last unit.
    std::string bytes;
    UnicodeString text;
    // Each round adds two bytes and two units, so 10000 bytes decode to 10000 units, the most that
    // CP932 bytes can give.
    for (int i = 0; i < 5000; ++i) {
        bytes += "\xB1\x80";
        text += u"ｱ\uFFFD";
    }
    EXPECT_EQ(FirstDifference(Cp932ToUtf16(bytes), text), -1);
    // The lead byte cut off at the end must still produce its own unit after all the others.
    EXPECT_EQ(FirstDifference(Cp932ToUtf16(bytes + "\x82"), text + u"\uFFFD"), -1);
}

TEST(EncodingCp932, LargeTextWithFaultsInTheMiddle)
{
    // Far beyond any first buffer guess, with faults mid-stream, so the chunked
    // path and the fallback after an error both have to line up.
    UnicodeString text;
    std::string bytes;
    // 20000 lines of 9 units and 13 bytes make 180000 units and 260000 bytes.
    for (int i = 0; i < 20000; ++i) {
        text += u"山田,ｱ～①A\r\n";
        bytes += "\x8E\x52\x93\x63,\xB1\x81\x60\x87\x40"
                 "A\r\n";
    }
    EXPECT_EQ(FirstDifference(Utf16ToCp932(text), bytes), -1);
    EXPECT_EQ(FirstDifference(Cp932ToUtf16(bytes), text), -1);

    const std::size_t lineUnits = 9, lineBytes = 13, middle = 10000;
    UnicodeString withEmoji = text;
    // The emoji takes two units in the text but only one question mark in the bytes.
    withEmoji.insert(lineUnits * middle, u"\U0001F4DA");
    EXPECT_EQ(FirstDifference(Utf16ToCp932(withEmoji),
                              bytes.substr(0, lineBytes * middle) + "?" + bytes.substr(lineBytes * middle)),
              -1);

    std::string broken = bytes;
    broken[lineBytes * middle] = '\x80'; // lead byte of 山: the trail byte 0x52 reads as "R"
    UnicodeString expected = text;
    // One unit gives way to two: U+FFFD for the bad byte and R for 0x52. After that the decoder is
    // in step again, and the rest of the text must be unchanged.
    expected.replace(lineUnits * middle, 1, u"\uFFFDR");
    EXPECT_EQ(FirstDifference(Cp932ToUtf16(broken), expected), -1);
}

TEST(EncodingCp932, ConcurrentCallsDoNotInterfere)
{
    // The emoji makes every encoding call meet a fault, and the 0x80 put in front below does the
    // same for decoding, so the threads also share the replacement path.
    const UnicodeString text = u"東京都\\～－①ｱ\U0001F4DA";
    const std::string bytes = "\x93\x8C\x8B\x9E\x93\x73\\\x81\x60\x81\x7C\x87\x40\xB1?";
    // Each thread counts in its own element, so no lock is needed; the counts are read only after
    // the threads are joined.
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                if (Utf16ToCp932(text) != bytes)
                    ++failures[t];
                // The emoji's two units are cut off and a question mark is expected instead, as
                // the bytes no longer hold the emoji.
                if (Cp932ToUtf16("\x80" + bytes) != u"\uFFFD" + text.substr(0, text.size() - 2) + u"?")
                    ++failures[t];
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
}

TEST(EncodingUtf16Le, Bytes)
{
    // 山 is U+5C71, stored as 71 5C. The emoji U+1F4DA is the pair D83D DCDA: each unit has its
    // bytes swapped, but the order of the two units stays.
    EXPECT_EQ(Hex(Utf16ToUtf16Le(u"A山\U0001F4DA")), "41 00 71 5C 3D D8 DA DC");
    // The length is given because the literal contains zero bytes, at which a plain conversion to
    // std::string would stop.
    EXPECT_EQ(Utf16LeToUtf16(std::string("\x41\x00\x71\x5C\x3D\xD8\xDA\xDC", 8)), u"A山\U0001F4DA");
    // No byte-order mark is written, and none is taken away here.
    EXPECT_EQ(Hex(Utf16ToUtf16Le(u"")), "");
    EXPECT_EQ(Utf16LeToUtf16(std::string("\xFF\xFE\x41\x00", 4)), u"\uFEFFA");
    // An odd final byte is dropped.
    EXPECT_EQ(Utf16LeToUtf16(std::string("\x41\x00\x42", 3)), u"A");
    EXPECT_EQ(Utf16LeToUtf16(std::string("\x42", 1)), u"");
    // U+0000 survives both ways (record padding).
    EXPECT_EQ(Hex(Utf16ToUtf16Le(UnicodeString(2, u'\0'))), "00 00 00 00");
    EXPECT_EQ(Utf16LeToUtf16(std::string(4, '\0')), UnicodeString(2, u'\0'));
}

TEST(EncodingUtf16Be, Bytes)
{
    EXPECT_EQ(Hex(Utf16ToUtf16Be(u"A山\U0001F4DA")), "00 41 5C 71 D8 3D DC DA");
    EXPECT_EQ(Utf16BeToUtf16(std::string("\x00\x41\x5C\x71\xD8\x3D\xDC\xDA", 8)), u"A山\U0001F4DA");
    // The odd last byte is dropped here as well.
    EXPECT_EQ(Utf16BeToUtf16(std::string("\x00\x41\x00", 3)), u"A");
}

TEST(ByteOrderMark, DetectedOnlyWhole)
{
    struct Case {
        const char* what;
        std::string bytes;
        TextEncoding encoding;
        std::size_t length;
    };
    // A mark counts only when it is complete and at the very start. Everything else is reported as
    // CP932 with length 0, even bytes that are good UTF-8, since the content is not used to guess
    // an encoding.
    const Case cases[] = {
        {"UTF-8", "\xEF\xBB\xBFx", TextEncoding::Utf8, 3},
        {"UTF-8 mark alone", "\xEF\xBB\xBF", TextEncoding::Utf8, 3},
        {"UTF-16LE", std::string("\xFF\xFE\x41\x00", 4), TextEncoding::Utf16Le, 2},
        {"UTF-16BE", std::string("\xFE\xFF\x00\x41", 4), TextEncoding::Utf16Be, 2},
        {"UTF-8 mark cut short", "\xEF\xBB", TextEncoding::Cp932, 0},
        {"one byte of a UTF-16 mark", "\xFF", TextEncoding::Cp932, 0},
        {"UTF-8 text without a mark", "\xE5\xB1\xB1", TextEncoding::Cp932, 0},
        {"CP932 text", "\x8E\x52\x93\x63", TextEncoding::Cp932, 0},
        {"empty", "", TextEncoding::Cp932, 0},
        {"mark further in", "a\xEF\xBB\xBF", TextEncoding::Cp932, 0},
    };
    for (const Case& c : cases) {
        const ByteOrderMark mark = DetectByteOrderMark(c.bytes);
        EXPECT_EQ(mark.encoding, c.encoding) << c.what;
        EXPECT_EQ(mark.length, c.length) << c.what;
    }
}

TEST(ByteOrderMark, DecodeSkipsTheMarkOfItsEncodingOnly)
{
    struct Case {
        const char* what;
        std::string bytes;
        TextEncoding encoding;
        UnicodeString text;
    };
    const Case cases[] = {
        {"UTF-8 with mark", "\xEF\xBB\xBF\xE5\xB1\xB1", TextEncoding::Utf8, u"山"},
        {"UTF-8 without", "\xE5\xB1\xB1", TextEncoding::Utf8, u"山"},
        {"UTF-16LE with mark", std::string("\xFF\xFE\x71\x5C", 4), TextEncoding::Utf16Le, u"山"},
        {"UTF-16BE with mark", std::string("\xFE\xFF\x5C\x71", 4), TextEncoding::Utf16Be, u"山"},
        // A mark of another encoding is text of this one.
        {"UTF-16BE mark read as UTF-16LE", std::string("\xFE\xFF\x71\x5C", 4), TextEncoding::Utf16Le, u"\uFFFE山"},
        // CP932 has no mark: the UTF-8 one reads as an unmapped pair, then the kana of BB and BF.
        {"CP932 keeps the bytes as text", "\xEF\xBB\xBF", TextEncoding::Cp932, u"\uFFFDｻｿ"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeText(c.bytes, c.encoding), c.text) << c.what;

    EXPECT_EQ(Hex(EncodeText(u"山", TextEncoding::Utf8, true)), "EF BB BF E5 B1 B1");
    EXPECT_EQ(Hex(EncodeText(u"山", TextEncoding::Utf16Le, true)), "FF FE 71 5C");
    EXPECT_EQ(Hex(EncodeText(u"山", TextEncoding::Utf16Be, true)), "FE FF 5C 71");
    EXPECT_EQ(Hex(EncodeText(u"山", TextEncoding::Utf16Be, false)), "5C 71");
    // CP932 has no mark, so asking for one adds nothing.
    EXPECT_EQ(Hex(EncodeText(u"山", TextEncoding::Cp932, true)), "8E 52");
}

} // namespace
} // namespace plat
