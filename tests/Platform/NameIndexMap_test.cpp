// NameIndexMap and the text hash: reference hashes, Robin Hood insertion, growth, look-ups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/NameIndexMap.h"

// The length is passed without the terminator, and the seed is part of the input, so a case is
// fixed by text and seed together.
TEST(MurmurHash3, MatchesReferenceValues)
{
    struct Case
    {
        const char* text;
        uint32_t seed;
        uint32_t expected;
    };
    const Case cases[] = {
        {"", 0, 0x00000000u},
        {"", 1, 0x514E28B7u},
        {"Hello, world!", 1234, 0xFAF6CDB3u},
        {"The quick brown fox jumps over the lazy dog", 0, 0x2E4FF723u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MurmurHash3_x86_32(c.text, std::string(c.text).size(), c.seed), c.expected)
            << '"' << c.text << '"';
}

TEST(MurmurHash3, TailBytesAllCountAndTheTopBitIsClearedForNames)
{
    // Texts of every tail length differ in their last byte only; "abcde", "abcdefg" and
    // "abcdefh" hash with bit 31 set.
    const char* texts[] = {"abcd", "abcde", "abcdf", "abcdef", "abcdeg", "abcdefg", "abcdefh"};
    // Collects the hashes so far; each new one must differ from all of them, which fails if a tail
    // byte is ignored.
    std::vector<uint32_t> seen;
    for (const char* t : texts)
    {
        // The text hash is the whole 32-bit hash of the bytes before the NUL.
        uint32_t h = Hash_String(t);
        EXPECT_EQ(h, MurmurHash3_x86_32(t, std::string(t).size(), 0)) << t;
        for (uint32_t other : seen)
            EXPECT_NE(h, other) << t;
        seen.push_back(h);
        // The map keeps the hash with bit 31 cleared.
        NameIndexMap one;
        // A fresh map per text holds a single entry, so EntryAt(0) finds it whatever slot it went
        // to.
        one.Init(4);
        one.Insert(t, 1);
        ASSERT_NE(one.EntryAt(0), nullptr) << t;
        EXPECT_EQ(one.EntryAt(0)->hash, h & 0x7fffffffu) << t;
        EXPECT_EQ(one.FindValue(t, -1), 1) << t;
    }
    // Makes sure that a hash with bit 31 set was among the texts; otherwise the masked comparison
    // above would prove nothing.
    EXPECT_EQ(Hash_String("abcde") & 0x80000000u, 0x80000000u);
}

TEST(StringEqual, ComparesEveryByteUpToAndWithTheTerminator)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"", "", true},           {"name", "name", true}, {"name", "Name", false},
        {"name", "names", false}, {"names", "name", false}, {"", "a", false},
        {"ab\xff", "ab\xff", true}, {"ab\xff", "ab\x7f", false},
    };
    for (const Case& c : cases)
    {
        // Equal addresses could answer without reading a byte, so both texts are copied first.
        const std::string a = c.a, b = c.b; // other pointers, the same texts
        EXPECT_EQ(String_Equal(a.c_str(), b.c_str()), c.equal) << '"' << c.a << "\" \"" << c.b << '"';
    }
}

TEST(NameIndexMap, FindsByTextNotByPointerAndGrowsPastSixtyPercent)
{
    NameIndexMap map;
    map.Init(8);
    // 60 percent of 8 is 4.8, cut down to 4.
    EXPECT_EQ(map.growThreshold, 4);
    // All names are built before the first insert, so their addresses stay put while the map is in
    // use.
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i)
        names.push_back("name_" + std::to_string(i));
    for (int i = 0; i < 200; ++i)
        map.Insert(names[i].c_str(), i);
    EXPECT_EQ(map.count, 200);
    EXPECT_GE(map.capacity, 256);
    // The count may stand one above the threshold, but no further.
    EXPECT_LE(map.count, map.growThreshold + 1);
    for (int i = 0; i < 200; ++i)
    {
        std::string copy = names[i]; // another pointer, the same text
        EXPECT_EQ(map.FindValue(copy.c_str(), -1), i);
    }
    EXPECT_EQ(map.Find("name_200"), -1);
    // A missing name returns the caller's own default, while Find uses -1.
    EXPECT_EQ(map.FindValue("", -7), -7);
}

TEST(NameIndexMap, TheSamePointerTwiceIsOneEntryAndEntryAtWalksSlotOrder)
{
    NameIndexMap map;
    map.Init(16);
    const char* key = "alpha";
    map.Insert(key, 1);
    map.Insert(key, 1);
    EXPECT_EQ(map.count, 1);
    map.Insert("beta", 2);
    map.Insert("gamma", 3);
    int32_t sum = 0;
    // Slot order follows the hashes and not the order of insertion, so the test adds the values: 1
    // + 2 + 3 = 6.
    for (int32_t k = 0; k < map.count; ++k)
        sum += map.EntryAt(k)->value;
    EXPECT_EQ(sum, 6);
    EXPECT_EQ(map.EntryAt(map.count), nullptr);
    EXPECT_EQ(map.EntryAt(-1), nullptr);
}

// Init is not called here, so look-ups and a null key have to work without any slots.
TEST(NameIndexMap, AnEmptyMapFindsNothing)
{
    NameIndexMap map;
    EXPECT_EQ(map.Find("x"), -1);
    EXPECT_EQ(map.Find(nullptr), -1);
    map.Insert(nullptr, 3);
    EXPECT_EQ(map.count, 0);
}
