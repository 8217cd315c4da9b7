// The engine's UTF-8 text operations on plain C texts.
#include <gtest/gtest.h>

#include <string>

#include "Files/Base/Utf8.h"
#include "Platform/MemoryManager.h"

namespace
{
// Takes over a text made by the engine and frees it. A null comes back as "<null>", so it cannot
// be mistaken for an empty text.
std::string Take(char* text)
{
    std::string out = text ? text : "<null>";
    MemoryManager::Free(text);
    return out;
}
} // namespace

TEST(Utf8, EncodeDecodeAndLengthRoundTrip)
{
    // Includes the values on both sides of each change in encoded size: 0x7F and 0x80, 0x7FF and
    // 0x800, 0xFFFF and 0x10000.
    const uint32_t codePoints[] = {0x41, 0x7F, 0x80, 0xE9, 0x7FF, 0x800, 0x20AC, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF};
    for (uint32_t c : codePoints)
    {
        char bytes[5] = {};
        char* out = bytes;
        Utf8_Encode(&out, c);
        EXPECT_EQ(out - bytes, Utf8_EncodedSize(c)) << c;
        const char* in = bytes;
        EXPECT_EQ(Utf8_Decode(&in), c);
        // Encoding and decoding both move their pointer, and must stop at the same byte.
        EXPECT_EQ(in, out);
    }
    // Counts code points, not bytes: five letters, a space, the euro sign and an emoji make 8.
    EXPECT_EQ(Utf8_Length("h\xC3\xA9llo \xE2\x82\xAC\xF0\x9F\x98\x80"), 8);
    EXPECT_EQ(Utf8_Length(nullptr), 0);
    // A sequence cut short by the end stops on the NUL: nothing past the text is read.
    EXPECT_EQ(Utf8_Length("a\xE2\x82"), 2);
}

TEST(Utf8, CompareAndSearch)
{
    EXPECT_EQ(Utf8_CompareN("abc", "abd", 2), 0);
    EXPECT_LT(Utf8_CompareN("abc", "abd", 3), 0);
    EXPECT_GT(Utf8_CompareN("ab", "a", 2), 0) << "the end counts as code point 0";
    EXPECT_EQ(Utf8_CompareN("a", "a", 5), 0);
    EXPECT_EQ(Utf8_CompareN("x", "y", 0), 0);
    // The limit counts code points, so 1 covers all three bytes of the euro sign. The result is
    // the difference of the two code points, 8364 - 233 = 8131.
    EXPECT_EQ(Utf8_CompareN("\xE2\x82\xAC", "\xC3\xA9", 1), 0x20AC - 0xE9);

    EXPECT_EQ(Utf8_CompareNoCase("HeLLo", "hello"), 0);
    EXPECT_EQ(Utf8_CompareNoCase("\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89"), 0); // Été / éTÉ
    EXPECT_EQ(Utf8_CompareNoCase("abc", "abd"), 'c' - 'd');
    // The shorter text ends first and its end counts as 0, which gives 0 - 'c'.
    EXPECT_EQ(Utf8_CompareNoCase("ab", "abc"), -'c');

    // The text sought comes first here, but second in Utf8_FindSubstring below, which returns a
    // pointer and not an index.
    EXPECT_EQ(Utf8_IndexOf("\xC3\xA9", "a\xC3\xA9"), 1);
    EXPECT_EQ(Utf8_IndexOf("", "abc"), -1);
    EXPECT_EQ(Utf8_IndexOf("a", ""), -1);
    EXPECT_EQ(Utf8_IndexOf(nullptr, "abc"), -1);
    EXPECT_EQ(Utf8_IndexOf("cd", "abc"), -1);

    const char* text = "one/two\\three";
    EXPECT_EQ(Utf8_FindSubstring(text, "two"), text + 4);
    EXPECT_EQ(Utf8_FindSubstring(text, "four"), nullptr);
    EXPECT_EQ(Utf8_FindSubstring("", "a"), nullptr);
    EXPECT_EQ(Utf8_FindLastOf2(text, '/', '\\'), text + 7);
    EXPECT_EQ(Utf8_FindLastOf2("abc", '/', '\\'), nullptr);
}

TEST(Utf8, MadeTextsCutDeleteReplaceAndAppend)
{
    char* out = nullptr;
    Utf8_Substring(&out, "h\xC3\xA9llo", 1, 2);
    EXPECT_EQ(std::string(out), "\xC3\xA9l");
    // A count past the end is cut to what is left, and a start past the end gives an empty text.
    Utf8_Substring(&out, "hello", 3, 100);
    EXPECT_EQ(std::string(out), "lo");
    Utf8_Substring(&out, "hello", 9, 1);
    EXPECT_EQ(Take(out), "");

    char text[] = "h\xC3\xA9llo";
    // Positions count from 1 here, unlike the 0-based start of Utf8_Substring: 2, 2 removes the
    // accented letter and the first l.
    Utf8_DeleteInPlace(text, 2, 2);
    EXPECT_STREQ(text, "hlo");
    Utf8_DeleteInPlace(text, 4, 1); // beyond the end: nothing
    // Position 0 lies before the first character, so nothing is removed.
    Utf8_DeleteInPlace(text, 0, 1);
    Utf8_DeleteInPlace(text, 1, 0);
    EXPECT_STREQ(text, "hlo");
    Utf8_DeleteInPlace(text, 2, 50);
    EXPECT_STREQ(text, "h");

    // The replacement "xb" contains the pattern "b", which shows that inserted text is not
    // searched again. An empty pattern changes nothing.
    const struct
    {
        const char* text;
        const char* pattern;
        const char* replacement;
        bool all;
        const char* expected;
    } cases[] = {
        {"abab", "b", "xb", false, "axbab"},
        {"abab", "b", "xb", true, "axbaxb"},
        {"abc", "", "x", true, "abc"},
        {"abc", "z", "x", true, "abc"},
        {"abc", "abc", "", false, ""},
        {"", "a", "b", true, ""},
        {"\xC3\xA9\xC3\xA9", "\xC3\xA9", "e", true, "ee"},
    };
    for (const auto& c : cases)
    {
        char* replaced = nullptr;
        Utf8_Replace(&replaced, c.text, c.pattern, c.replacement, c.all);
        EXPECT_EQ(Take(replaced), c.expected) << c.text << " " << c.pattern;
    }

    char* joined = nullptr;
    // A null text counts as empty, and the pointer is updated to the joined text.
    Text_Append(&joined, "ab");
    Text_Append(&joined, "cd");
    EXPECT_EQ(Take(joined), "abcd");
}
