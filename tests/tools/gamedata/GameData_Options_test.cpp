// The writer's options and language chunks and their JSON form.
#include "tools/gamedata/GameData_Options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tools/gamedata/GameData_Json.h"
#include "tools/gamedata/GameData_Writer.h"

namespace
{
// Checks the bytes of the options and language chunks at fixed offsets, then that their JSON form
// gives the same image. FindChunk walks the written image by tag and returns where a chunk's data
// starts, Get32 reads little-endian words relative to that, and TextAt follows a string offset
// found in such a word. The offsets in the checks count from the chunk's data, while string
// offsets count from the start of the image. A chunk must be asserted as found before its words
// are read, because 0 means absent.
uint32_t Get32(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t v = 0;
    // The byte is widened to unsigned before the shift, since a value of 0x80 or more moved up by
    // 24 bits would not fit an int. Bytes 10 00 00 80 give 0x80000010.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    return v;
}

// Offset of the data of the chunk with the tag (0 when absent), and its size.
size_t FindChunk(const std::vector<uint8_t>& image, const char* tag, uint32_t* size)
{
    // The first chunk follows eight bytes of file header. Each chunk has a tag and a size of four
    // bytes each, then its data: one at 8 with size 20 has its data at 16, and the next header is
    // at 36. The size is left untouched when the tag is not found.
    for (size_t at = 8; at + 8 <= image.size(); at += 8 + Get32(image, at + 4))
        if (std::memcmp(&image[at], tag, 4) == 0)
        {
            *size = Get32(image, at + 4);
            return at + 8;
        }
    return 0;
}

// The offset points at the first character, and the length is the word just before it, so the
// offset must be at least 4.
std::string TextAt(const std::vector<uint8_t>& image, uint32_t offset)
{
    return std::string(reinterpret_cast<const char*>(&image[offset]), Get32(image, offset - 4));
}
} // namespace

// Constants and entries are filled in but the two write switches stay off, so content alone must
// not bring the chunks out.
TEST(GameDataOptions, ChunksAreWrittenOnlyWhenAsked)
{
    GameDataDescription d;
    d.options.constants = {{"a", "1"}};
    d.languages.entries = {"e"};
    uint32_t size = 0;
    std::vector<uint8_t> image = GameData_Write(d);
    EXPECT_EQ(FindChunk(image, "OPTN", &size), 0u);
    EXPECT_EQ(FindChunk(image, "LANG", &size), 0u);
}

TEST(GameDataOptions, CurrentLayoutFields)
{
    GameDataDescription d;
    d.writeOptions = true;
    // The 64-bit flags are stored low word first: 0x10 at +8 and 5 at +12.
    d.options.flags = 0x0000000500000010ull;
    d.options.windowColour = 0x112233;
    d.options.resolutionCode = 3;
    // A value other than 0 or 1 shows that the word is written as given and not reduced to a truth
    // value.
    d.options.storedFlag = 7;
    d.options.constants = {{"@@DrawColour", "0xFF"}, {"VersionMajor", "2"}};
    std::vector<uint8_t> image = GameData_Write(d);
    uint32_t size = 0;
    size_t at = FindChunk(image, "OPTN", &size);
    ASSERT_NE(at, 0u);
    // 64 fixed bytes, the last four being the number of constants, then two string offsets per
    // constant: 64 + 16 = 80.
    EXPECT_EQ(size, 64u + 8 * 2);
    EXPECT_EQ(Get32(image, at), 0x80000000u);
    EXPECT_EQ(Get32(image, at + 4), 2u);
    EXPECT_EQ(Get32(image, at + 8), 0x10u);
    EXPECT_EQ(Get32(image, at + 12), 5u);
    // Not set by this test, so the 100 comes from the defaults.
    EXPECT_EQ(Get32(image, at + 16), 100u);
    EXPECT_EQ(Get32(image, at + 20), 0x112233u);
    EXPECT_EQ(Get32(image, at + 28), 3u);
    EXPECT_EQ(Get32(image, at + 56), 7u);
    EXPECT_EQ(Get32(image, at + 60), 2u);
    EXPECT_EQ(TextAt(image, Get32(image, at + 64)), "@@DrawColour");
    EXPECT_EQ(TextAt(image, Get32(image, at + 68)), "0xFF");
    // The value of the second constant: 64 + 8 for the first pair + 4 for the second name's offset
    // = 76.
    EXPECT_EQ(TextAt(image, Get32(image, at + 76)), "2");
}

// In this layout the options are separate words, 36 of them, and the constants follow directly.
TEST(GameDataOptions, OlderLayoutWritesOneWordPerOption)
{
    GameDataDescription d;
    d.writeOptions = true;
    d.options.olderLayout = true;
    d.options.flags = (1ull << 0) | (1ull << 15) | (1ull << 21) | (1ull << 23);
    d.options.windowColour = 0x445566;
    d.options.constants = {{"k", "v"}};
    std::vector<uint8_t> image = GameData_Write(d);
    uint32_t size = 0;
    size_t at = FindChunk(image, "OPTN", &size);
    ASSERT_NE(at, 0u);
    EXPECT_EQ(size, 36u * 4 + 8);
    // Pairs of word number and expected value. A flag's bit number is not its word number: bits
    // 15, 21 and 23 are set, but words 15, 21 and 23 are not the ones listed.
    const uint32_t expected[][2] = {{0, 1},  {4, 0},  {5, 100}, {8, 0x445566},
                                    {22, 1}, {32, 1}, {34, 1},  {35, 1}};
    for (const auto& [word, value] : expected)
        EXPECT_EQ(Get32(image, at + 4 * word), value) << "word " << word;
    // 36 words of 4 bytes put the first constant's name offset at 144.
    EXPECT_EQ(TextAt(image, Get32(image, at + 144)), "k");
}

TEST(GameDataOptions, LanguageTableLayout)
{
    GameDataDescription d;
    d.writeLanguages = true;
    d.languages.header = 9;
    d.languages.entries = {"one", "two"};
    d.languages.languages = {{"English", "en", {"One", "Two"}}, {"Short", "xx", {"Only"}}};
    std::vector<uint8_t> image = GameData_Write(d);
    uint32_t size = 0;
    size_t at = FindChunk(image, "LANG", &size);
    ASSERT_NE(at, 0u);
    // Three header words, one offset per entry, then four words per language: name, region and one
    // string for each of the two entries. That is 12 + 8 + 32 = 52 bytes.
    EXPECT_EQ(size, 12u + 4 * 2 + 2 * 4 * (2 + 2));
    EXPECT_EQ(Get32(image, at), 9u);
    EXPECT_EQ(Get32(image, at + 4), 2u);
    EXPECT_EQ(Get32(image, at + 8), 2u);
    EXPECT_EQ(TextAt(image, Get32(image, at + 16)), "two");
    EXPECT_EQ(TextAt(image, Get32(image, at + 20)), "English");
    // The first language starts at 20, after the header and entries, so its second string is at 20
    // + 8 + 4 = 32. The second language starts at 36.
    EXPECT_EQ(TextAt(image, Get32(image, at + 32)), "Two");
    EXPECT_EQ(TextAt(image, Get32(image, at + 40)), "xx");
    EXPECT_EQ(TextAt(image, Get32(image, at + 44)), "Only");
    // "Short" has one string for two entries. The missing one is written as an offset to an empty
    // text, which keeps each language at the same width.
    EXPECT_EQ(TextAt(image, Get32(image, at + 48)), "");
}

TEST(GameDataOptions, JsonFormWritesTheSameImage)
{
    const char* text = R"({
      "options": {"olderLayout": false, "layoutVersion": 2, "flags": "0x10000210",
                  "windowColour": 255, "colourDepth": 2, "resolution": 4, "frequency": 1,
                  "storedValue": 5, "storedFlag": 0,
                  "constants": [{"name": "@@SleepMargin", "value": "3"}, {"name": "x", "value": "y"}]},
      "languages": {"entries": ["hi"], "languages": [{"name": "English", "region": "en", "strings": ["Hi"]}]}
    })";
    JsonValue root;
    std::string error;
    ASSERT_TRUE(Json_Parse(text, &root, &error)) << error;
    GameDataDescription fromJson;
    ASSERT_TRUE(GameData_ReadDescription(root, &fromJson, &error)) << error;
    // The presence of the "options" object is what turns the chunk on; the JSON has no separate
    // switch for it.
    EXPECT_TRUE(fromJson.writeOptions);
    EXPECT_TRUE(fromJson.writeLanguages);

    GameDataDescription d;
    d.writeOptions = true;
    // The JSON also gives olderLayout false and layoutVersion 2; neither is set here, so both must
    // equal the defaults.
    d.options.flags = 0x10000210;
    d.options.windowColour = 255;
    d.options.colourDepthCode = 2;
    d.options.resolutionCode = 4;
    d.options.frequencyCode = 1;
    d.options.storedValue = 5;
    d.options.storedFlag = 0;
    d.options.constants = {{"@@SleepMargin", "3"}, {"x", "y"}};
    d.writeLanguages = true;
    d.languages.entries = {"hi"};
    d.languages.languages = {{"English", "en", {"Hi"}}};
    EXPECT_EQ(GameData_Write(fromJson), GameData_Write(d));
}

TEST(GameDataOptions, JsonErrorsNameTheMember)
{
    struct Case
    {
        const char* text;
        const char* error;
    } cases[] = {
        {R"({"options": 3})", "options: expected an object"},
        {R"({"options": {"constants": [{"value": "1"}]}})", "options.constants[0]: expected"},
        {R"({"options": {"constants": [{"name": 1}]}})", "options.constants[0].name: expected a string"},
        {R"({"options": {"flags": "0xZZ"}})", "options.flags: malformed number"},
        {R"({"options": {"olderLayout": 1}})", "options.olderLayout: expected true or false"},
        {R"({"languages": {"entries": [1]}})", "languages.entries[0]: expected a string"},
        {R"({"languages": {"languages": [{"strings": "x"}]}})",
         "languages.languages[0].strings: expected an array"},
    };
    for (const Case& c : cases)
    {
        JsonValue root;
        std::string error;
        // The texts are all well-formed JSON, so a parse failure here would be a mistake in the
        // row, and the refusal is left to the reader. A constant without a name is reported at the
        // constant, a name of the wrong type at its "name" member.
        ASSERT_TRUE(Json_Parse(c.text, &root, &error)) << c.text;
        GameDataDescription d;
        EXPECT_FALSE(GameData_ReadDescription(root, &d, &error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave " << error;
    }
}
