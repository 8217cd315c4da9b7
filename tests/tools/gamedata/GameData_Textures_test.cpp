// Texture pages and page entries written by the writer reach the loader's texture table,
// and each entry's page field is rewritten to the page's texture id.
#include "tools/gamedata/GameData_Writer.h"

#include <gtest/gtest.h>

#include "Files/Runner/Runner_Form.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestGameData.h"
#include "tools/gamedata/GameData_Json.h"

namespace
{
// Takes an entry's byte offset in the loaded image and a field number. Fields are 16-bit, low byte
// first, so field 10, the page, is at bytes 20 and 21. The cast makes values from 0x8000 up
// negative.
int16_t EntryField(uint32_t entry, int field)
{
    uint8_t lo = GameDataImage[entry + 2 * field], hi = GameDataImage[entry + 2 * field + 1];
    return static_cast<int16_t>(lo | (hi << 8));
}
// The chunk starts with a four-byte count, followed by one four-byte offset per entry, so entry 1
// has its offset at byte 8. The top byte is widened to unsigned first, because shifting it as an
// int could reach the sign bit.
uint32_t EntryOffset(uint32_t i)
{
    const uint8_t* p = TexturePageEntriesChunk + 4 + 4 * i;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
} // namespace

TEST(GameDataTextures, PagesAndEntriesLoadAndEntriesNameTheirPageTexture)
{
    TestCode code;
    TestGameData data;
    GameDataDescription d = TestGameData::Describe();
    d.textures = {{0, 0, {1, 2, 3}}, {1, 0, {4, 5}}};
    // The first entry names page 1 and the second page 0, so a loader that used the entry's own
    // index as its page would fail. Fields 0 to 9 of the first entry hold 1 to 10, which makes a
    // shifted field visible.
    d.pageEntries = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1}, {0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 0}};
    ASSERT_TRUE(data.Load(GameData_Write(d)));
    ASSERT_EQ(TextureIdCount, 2);
    ASSERT_NE(TexturePageEntriesChunk, nullptr);
    uint32_t first = EntryOffset(0);
    // Stops before field 10, the one field that loading changes.
    for (int f = 0; f < 10; ++f)
        EXPECT_EQ(EntryField(first, f), f + 1);
    EXPECT_EQ(EntryField(first, 10), TextureIds[1]);
    EXPECT_EQ(EntryField(EntryOffset(1), 10), TextureIds[0]);
}

TEST(GameDataTextures, JsonFormMatchesTheDescriptionInCode)
{
    JsonValue root;
    std::string error;
    ASSERT_TRUE(Json_Parse(R"({"textures": [{"flags": 1, "hex": "0a0b"}],
                              "pageEntries": [[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0]]})",
                           &root, &error));
    GameDataDescription fromJson;
    ASSERT_TRUE(GameData_ReadDescription(root, &fromJson, &error)) << error;
    GameDataDescription d;
    d.textures = {{1, 0, {0x0a, 0x0b}}};
    d.pageEntries = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}};
    EXPECT_EQ(GameData_Write(fromJson), GameData_Write(d));

    // A page entry is a bare list without member names, so its length is the check that catches a
    // missing number.
    ASSERT_TRUE(Json_Parse(R"({"pageEntries": [[1, 2, 3]]})", &root, &error));
    EXPECT_FALSE(GameData_ReadDescription(root, &fromJson, &error));
    EXPECT_EQ(error, "pageEntries[0]: expected 11 numbers");
}

TEST(GameDataTextures, TextureGroupAndEmbeddedImageChunksAreReadByTheWalk)
{
    // Turns each word into four bytes, lowest first: 5 becomes 05 00 00 00.
    auto words = [](std::initializer_list<uint32_t> ws) {
        std::vector<uint8_t> bytes;
        for (uint32_t w : ws)
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
        return bytes;
    };
    // For the group table case, a count of 5 needs 20 bytes of offsets but only one word follows
    // it.
    struct Case
    {
        const char* tag;
        std::vector<uint8_t> data;
        bool loads;
    } cases[] = {
        {"TGIN", words({1, 0}), true},
        {"TGIN", words({2, 0}), false},       // a later version than the runner reads
        {"TGIN", words({1, 5, 0}), false},    // the group table overruns the chunk
        {"EMBI", words({1, 0}), true},
        {"EMBI", words({0, 0}), false},
        {"EMBI", words({1, 1, 0, 0xFFFFFF}), false}, // an entry outside the game data
    };
    for (const Case& c : cases)
    {
        // Both fixtures are made anew for each case, so that a refused load leaves nothing behind
        // for the next.
        TestCode code;
        TestGameData data;
        GameDataDescription d = TestGameData::Describe();
        d.chunks = {{c.tag, c.data}};
        EXPECT_EQ(data.Load(GameData_Write(d)), c.loads) << c.tag << " " << c.data.size();
    }
}
