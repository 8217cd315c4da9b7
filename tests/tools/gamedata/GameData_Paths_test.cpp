// The writer's path and background records: chunks only when there is something to write,
// the record layouts of each format, and the JSON forms matching the descriptions in code.
#include "tools/gamedata/GameData_Writer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tools/gamedata/GameData_Json.h"

namespace
{
// Checks path and background records at their byte offsets and their JSON forms against
// descriptions in code. ChunkData finds a chunk's data by tag; there a count is followed by one
// offset per entry, and each offset, counted from the start of the image, leads to a record that
// Word and Real then read. FromJson joins parsing and reading into one call and signals failure
// through the description's general tag.
uint32_t Word(const std::vector<uint8_t>& image, size_t at)
{
    // Only the top byte needs the cast: the lower three, shifted by at most 16, still fit an int.
    return image[at] | (image[at + 1] << 8) | (image[at + 2] << 16) | (static_cast<uint32_t>(image[at + 3]) << 24);
}
// The data offset and size of a chunk (offset 0 when absent).
size_t ChunkData(const std::vector<uint8_t>& image, const char* tag, uint32_t* size = nullptr)
{
    // Starts after the eight-byte file header and steps over tag, size and data. Data can begin at
    // 16 at the earliest, so 0 is free to mean absent.
    for (size_t at = 8; at + 8 <= image.size(); at += 8 + Word(image, at + 4))
        if (std::memcmp(&image[at], tag, 4) == 0)
        {
            if (size) *size = Word(image, at + 4);
            return at + 8;
        }
    return 0;
}
// Copies the bits of the word into a float; reading it through a cast pointer would break the
// aliasing rules.
float Real(const std::vector<uint8_t>& image, size_t at)
{
    uint32_t w = Word(image, at);
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
}
GameDataDescription FromJson(const char* text, std::string* error)
{
    JsonValue root;
    GameDataDescription d;
    // The tag becomes a mark of failure because the function returns the description itself.
    // Callers must check it, as the rest may be only partly filled; error holds the reason.
    if (!Json_Parse(text, &root, error) || !GameData_ReadDescription(root, &d, error)) d.general.tag = "FAIL";
    return d;
}
} // namespace

// Paths and backgrounds have no write switch: a list with entries is enough to bring out its
// chunk, and an empty one leaves it out.
TEST(GameDataPaths, ChunksAreWrittenOnlyForNonEmptyLists)
{
    GameDataDescription d;
    std::vector<uint8_t> image = GameData_Write(d);
    EXPECT_EQ(ChunkData(image, "PATH"), 0u);
    EXPECT_EQ(ChunkData(image, "BGND"), 0u);
}

TEST(GameDataPaths, PathRecordLayout)
{
    GameDataDescription d;
    GDPath p;
    p.name = "p";
    p.kind = 1;
    p.closed = false;
    p.precision = 7;
    p.points = {{1.5f, 2, 100}, {-3, 4.25f, 50}};
    GDPath none;
    none.present = false;
    // The absent entry comes first, so the real path has to keep index 1.
    d.paths = {none, p};
    std::vector<uint8_t> image = GameData_Write(d);
    size_t chunk = ChunkData(image, "PATH");
    ASSERT_NE(chunk, 0u);
    EXPECT_EQ(Word(image, chunk), 2u);
    // An absent entry keeps its slot in the offset table with offset 0, so the record is found
    // through the second slot, at +8.
    EXPECT_EQ(Word(image, chunk + 4), 0u);
    size_t r = Word(image, chunk + 8);
    uint32_t name = Word(image, r);
    // EXPECT_STREQ reads up to a zero byte, so this also relies on the text in the image being
    // terminated.
    EXPECT_STREQ(reinterpret_cast<const char*>(&image[name]), "p");
    EXPECT_EQ(Word(image, r + 4), 1u);
    EXPECT_EQ(Word(image, r + 8), 0u);
    EXPECT_EQ(Word(image, r + 12), 7u);
    EXPECT_EQ(Word(image, r + 16), 2u);
    const float expected[] = {1.5f, 2, 100, -3, 4.25f, 50};
    // A point is three floats, 12 bytes, starting after five words. The last value, i = 5, is at
    // 20 + 20 = 40. The numbers have exact float forms, so plain equality is enough.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Real(image, r + 20 + 4 * i), expected[i]) << i;
}

TEST(GameDataPaths, BackgroundRecordCarriesItsTileSetOnlyInVersionTwoWithFormatTwo)
{
    struct Case
    {
        uint32_t major, format;
        // The short record is 24 bytes. The tile set adds 40 bytes of fields and 4 per tile id: 64
        // + 4 * 4 = 80. Format 3 with major 2 carries it too, while format 1, or major 1, does
        // not.
        uint32_t recordSize; // up to the end of the chunk
    } cases[] = {{2, 2, 64 + 4 * 4}, {2, 1, 24}, {1, 2, 24}, {2, 3, 64 + 4 * 4}};
    for (const Case& c : cases)
    {
        GameDataDescription d;
        d.general.major = c.major;
        // The background refers to page entry 0, so that entry has to exist for its offset to be
        // written.
        d.pageEntries = {{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0}};
        GDBackground b;
        b.name = "b";
        b.transparent = true;
        b.preload = true;
        b.pageEntry = 0;
        b.format = c.format;
        b.tileWidth = 8;
        b.framesPerTile = 2;
        b.tileCount = 2;
        b.reserved = 9;
        // A value with different halves shows the word order: the low word, 2, is at +56 and the
        // high word, 1, at +60.
        b.frameTime = 0x100000002ll;
        // Two tiles of two frames each make four ids.
        b.tileIds = {1, 2, 3, 4};
        d.backgrounds = {b};
        std::vector<uint8_t> image = GameData_Write(d);
        uint32_t size = 0;
        size_t chunk = ChunkData(image, "BGND", &size);
        ASSERT_NE(chunk, 0u);
        size_t r = Word(image, chunk + 4);
        // The only record is the last thing in the chunk, so the distance from its start to the
        // chunk's end is its size.
        EXPECT_EQ(chunk + size - r, c.recordSize) << c.major << " " << c.format;
        EXPECT_EQ(Word(image, r + 4), 1u);
        EXPECT_EQ(Word(image, r + 8), 0u);
        EXPECT_EQ(Word(image, r + 12), 1u);
        size_t entry = ChunkData(image, "TPAG");
        EXPECT_EQ(Word(image, r + 16), Word(image, entry + 4)); // the page entry's offset
        EXPECT_EQ(Word(image, r + 20), c.format);
        // A short record ends here; the offsets below would lie beyond it.
        if (c.recordSize == 24) continue;
        EXPECT_EQ(Word(image, r + 24), 8u);
        EXPECT_EQ(Word(image, r + 44), 2u);
        EXPECT_EQ(Word(image, r + 48), 2u);
        EXPECT_EQ(Word(image, r + 52), 9u);
        EXPECT_EQ(Word(image, r + 56), 2u);
        EXPECT_EQ(Word(image, r + 60), 1u);
        // The fourth id: 64 + 3 * 4 = 76.
        EXPECT_EQ(Word(image, r + 76), 4u);
    }
}

// A default background is present but has neither name nor page entry. Both offsets must then be 0
// rather than lead to an empty text or to some entry.
TEST(GameDataPaths, BackgroundWithoutNameOrPageEntryWritesZeros)
{
    GameDataDescription d;
    d.backgrounds = {GDBackground{}};
    std::vector<uint8_t> image = GameData_Write(d);
    size_t r = Word(image, ChunkData(image, "BGND") + 4);
    EXPECT_EQ(Word(image, r), 0u);
    EXPECT_EQ(Word(image, r + 16), 0u);
}

TEST(GameDataPaths, JsonFormsMatchTheDescriptionInCode)
{
    std::string error;
    GameDataDescription fromJson = FromJson(R"({
        "general": {"major": 2},
        "pageEntries": [[0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 0]],
        "paths": [{"name": "p", "kind": 1, "closed": false, "precision": 2,
                   "points": [[0, 0, 100], [10.5, -4, 50]]}, null],
        "backgrounds": [null, {"name": "b", "transparent": true, "smooth": true, "preload": false,
                         "pageEntry": 0, "format": 2, "tileWidth": 4, "tileHeight": 5, "tileBorderX": 1,
                         "tileBorderY": 2, "tileColumns": 3, "framesPerTile": 1, "tileCount": 2,
                         "frameTime": "0x100000000", "tileIds": [0, 4294967295]}]
    })",
                                            &error);
    // "GEN8" is the default tag, which FromJson replaces with "FAIL" when either stage refuses.
    ASSERT_EQ(fromJson.general.tag, "GEN8") << error;
    GameDataDescription d;
    d.general.major = 2;
    d.pageEntries = {{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 0}};
    GDPath p;
    p.name = "p";
    p.kind = 1;
    p.closed = false;
    p.precision = 2;
    p.points = {{0, 0, 100}, {10.5f, -4, 50}};
    GDPath none;
    none.present = false;
    d.paths = {p, none};
    GDBackground b;
    b.name = "b";
    // The JSON also gives "preload" false and "format" 2, which the code leaves to the defaults.
    b.transparent = b.smooth = true;
    b.pageEntry = 0;
    b.tileWidth = 4;
    b.tileHeight = 5;
    b.tileBorderX = 1;
    b.tileBorderY = 2;
    b.tileColumns = 3;
    b.framesPerTile = 1;
    b.tileCount = 2;
    // Bit 32 alone is set, so a reader that kept only 32 bits would give 0 and a different image.
    b.frameTime = 0x100000000ll;
    b.tileIds = {0, 0xFFFFFFFFu};
    GDBackground empty;
    empty.present = false;
    d.backgrounds = {empty, b};
    EXPECT_EQ(GameData_Write(fromJson), GameData_Write(d));
}

TEST(GameDataPaths, JsonMistakesAreNamed)
{
    struct Case
    {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"paths": {}})", "paths: expected an array"},
        {R"({"paths": [3]})", "paths[0]: expected an object or null"},
        {R"({"paths": [{"points": [[1, 2]]}]})", "paths[0].points[0]: expected [x, y, speed]"},
        {R"({"paths": [{"points": [[1, 2, "x"]]}]})", "paths[0].points[0]: expected numbers"},
        {R"({"paths": [{"closed": 1}]})", "paths[0].closed: expected true or false"},
        {R"({"backgrounds": [{"tileIds": [-1]}]})", "backgrounds[0].tileIds[0]: expected a whole number in range"},
        {R"({"backgrounds": [{"format": -2}]})", "backgrounds[0].format: expected a whole number in range"},
        {R"({"backgrounds": [{"tileIds": 4}]})", "backgrounds[0].tileIds: expected an array"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        GameDataDescription d = FromJson(c.json, &error);
        EXPECT_EQ(d.general.tag, "FAIL") << c.json;
        // The whole message is compared, not a part of it, so the place and the wording must both
        // match exactly.
        EXPECT_EQ(error, c.message) << c.json;
    }
}
