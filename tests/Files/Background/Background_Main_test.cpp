// Backgrounds: loading the "BGND" chunk written by the writer (with and without tile sets),
// names and lookups, the table operations, and malformed records failing the load without
// reading outside the file.
#include "Files/Background/Background_Main.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "Files/Background/Background_Class.h"
#include "Files/Runner/Runner_Form.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestGameImage.h"

namespace
{
// Builds five records whose indices the tests rely on: 0 has a full tile set, 1 is absent, 2 is
// nameless, 3 has tiles but no frames, and 4 repeats the name of 0. The major version is what lets
// the two loading tests write the same records with and without tile sets.
GameDataDescription Backgrounds(uint32_t major)
{
    GameDataDescription d = TestGameData::Describe();
    d.general.major = major;
    // The first entry is trimmed: a 16 x 8 area at (1, 2) is placed at offset (3, 4) inside a 20 x
    // 12 image. Because the trimmed and full sizes differ, a getter that returned the wrong one
    // would show up.
    d.pageEntries = {{1, 2, 16, 8, 3, 4, 16, 8, 20, 12, 0}, {0, 0, 32, 32, 0, 0, 32, 32, 32, 32, 0}};
    GDBackground tiles;
    tiles.name = "bg_tiles";
    tiles.transparent = true;
    tiles.preload = true;
    tiles.pageEntry = 0;
    tiles.tileWidth = 8;
    tiles.tileHeight = 4;
    tiles.tileBorderX = 1;
    tiles.tileBorderY = 2;
    tiles.tileColumns = 3;
    tiles.framesPerTile = 2;
    tiles.tileCount = 3;
    // Wider than 32 bits, so the high half is not zero and both half getters can be checked: low
    // 0x23456789, high 1.
    tiles.frameTime = 0x123456789ll;
    // Three tiles of two frames need six ids. Each id equals its own position, so a looked-up id
    // shows directly which table entry was read.
    tiles.tileIds = {0, 1, 2, 3, 4, 5};
    GDBackground empty;
    // An absent record still takes up an index: the count stays 5 and the following records keep
    // their positions.
    empty.present = false;
    GDBackground plain; // no name, no page entry, an old record format
    plain.smooth = true;
    plain.format = 1;
    GDBackground still; // a tile set whose frame time and frame count are 0
    still.name = "bg_still";
    still.pageEntry = 1;
    still.tileWidth = 32;
    still.tileHeight = 32;
    GDBackground twin; // shares a name with the first
    twin.name = "bg_tiles";
    d.backgrounds = {tiles, empty, plain, still, twin};
    return d;
}

} // namespace

TEST(BackgroundMain, VersionTwoRecordsReadBackWithTheirTileSets)
{
    TestCode code;
    TestGameData data;
    ASSERT_TRUE(data.Load(GameData_Write(Backgrounds(2))));
    ASSERT_EQ(Background_Count(), 5);
    EXPECT_FALSE(Background_Exists(1));
    // The same text comes back for an absent slot and for a nameless record, so the name alone
    // can't tell whether a background exists.
    EXPECT_STREQ(Background_GetName(1), "<undefined>");
    EXPECT_STREQ(Background_GetName(2), "<undefined>"); // a record without a name
    EXPECT_TRUE(Background_Exists(2));
    EXPECT_EQ(Background_Find("bg_tiles"), 0); // the lower of two equal names
    EXPECT_EQ(Background_Find("bg_still"), 3);
    EXPECT_EQ(Background_Find("bg_none"), -1);

    const CBackground* b = Background_Data(0);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->GetTransparent());
    EXPECT_FALSE(b->GetSmooth());
    EXPECT_TRUE(b->GetPreload());
    EXPECT_EQ(b->GetWidth(), 20); // the entry's untrimmed size
    EXPECT_EQ(b->GetHeight(), 12);
    EXPECT_EQ(b->GetTextureId(), -1);
    TexturePageEntry e;
    ASSERT_TRUE(b->GetPageEntry(&e));
    // The entry belongs to the game data, in contrast to the run-time backgrounds, which get one
    // of their own in the table test below.
    EXPECT_FALSE(b->OwnsPageEntry());
    EXPECT_EQ(e.x, 1);
    EXPECT_EQ(e.y, 2);
    EXPECT_EQ(e.xOffset, 3);
    EXPECT_EQ(e.yOffset, 4);
    EXPECT_EQ(e.cropWidth, 16);
    EXPECT_EQ(b->GetTileWidth(), 8);
    EXPECT_EQ(b->GetTileHeight(), 4);
    EXPECT_EQ(b->GetTileBorderX(), 1);
    EXPECT_EQ(b->GetTileBorderY(), 2);
    EXPECT_EQ(b->GetTileColumns(), 3);
    EXPECT_EQ(b->GetFramesPerTile(), 2);
    EXPECT_EQ(b->GetTileCount(), 3);
    EXPECT_EQ(b->GetFrameTime(), 0x123456789ll);
    EXPECT_EQ(b->GetFrameTimeLow(), 0x23456789u);
    EXPECT_EQ(b->GetFrameTimeHigh(), 1u);
    // Entry t x frames per tile + frame, the frame wrapping at the frame count.
    struct
    {
        int32_t tile, frame;
        uint32_t id;
    } ids[] = {{0, 0, 0}, {0, 1, 1}, {1, 0, 2}, {2, 1, 5}, {2, 3, 5}, {2, -1, 5}, {3, 0, 0}, {-1, 0, 0}};
    // Tile 2 with frame 3 wraps to 3 mod 2 = 1 and reads entry 2 x 2 + 1 = 5; frame -1 also lands
    // on entry 5. Tiles 3 and -1 lie outside the three tiles and give 0, so an id of 0 can mean
    // either the first tile or no tile.
    for (auto c : ids)
        EXPECT_EQ(b->GetTileId(c.tile, c.frame), c.id) << c.tile << " " << c.frame;

    const CBackground* plain = Background_Data(2);
    EXPECT_TRUE(plain->GetSmooth());
    // The size comes from the page entry, so a background without one measures 0.
    EXPECT_EQ(plain->GetWidth(), 0);
    EXPECT_FALSE(plain->GetPageEntry(&e));
    EXPECT_EQ(plain->GetTileWidth(), 0); // format 1: no tile set

    const CBackground* still = Background_Data(3);
    EXPECT_EQ(still->GetWidth(), 32);
    EXPECT_EQ(still->GetTileWidth(), 32);
    // The frame count is 0 here, so the lookup has to answer 0 before it wraps the frame by that
    // count.
    EXPECT_EQ(still->GetTileId(0, 0), 0u);
}

// Writes the same five records under major version 1. The page entry survives, so the width is
// still 20, while the tile fields read as 0 even though the description sets them.
TEST(BackgroundMain, OlderDataCarriesNoTileSets)
{
    TestCode code;
    TestGameData data;
    ASSERT_TRUE(data.Load(GameData_Write(Backgrounds(1))));
    ASSERT_EQ(Background_Count(), 5);
    const CBackground* b = Background_Data(0);
    EXPECT_EQ(b->GetWidth(), 20);
    EXPECT_EQ(b->GetTileWidth(), 0);
    EXPECT_EQ(b->GetTileCount(), 0);
    EXPECT_EQ(b->GetFrameTime(), 0);
    EXPECT_EQ(b->GetTileId(0, 0), 0u);
}

TEST(BackgroundMain, PageEntryNamesTheTextureOfItsPage)
{
    TestCode code;
    TestGameData data;
    GameDataDescription d = Backgrounds(2);
    d.textures = {{0, 0, {1, 2, 3}}};
    ASSERT_TRUE(data.Load(GameData_Write(d)));
    TexturePageEntry e;
    ASSERT_TRUE(Background_Data(0)->GetPageEntry(&e));
    // Asserted before TextureIds[0] is read, as that element only counts as loaded once there is
    // one texture.
    ASSERT_EQ(TextureIdCount, 1);
    // After loading, the entry carries the texture's id from TextureIds, which need not equal the
    // page number in the file.
    EXPECT_EQ(e.tp, TextureIds[0]);
}

TEST(BackgroundMain, TileAnimationAdvancesAndNeverDividesByZero)
{
    TestCode code;
    TestGameData data;
    GameDataDescription d = Backgrounds(2);
    // The time is in microseconds: 100000 of them are a tenth of a second. Index 0 now has one
    // tile of four frames, so its table needs 1 x 4 ids.
    d.backgrounds[0].frameTime = 100000; // ten frames a second
    d.backgrounds[0].framesPerTile = 4;
    d.backgrounds[0].tileCount = 1;
    d.backgrounds[0].tileIds = {7, 8, 9, 10};
    d.backgrounds[3].framesPerTile = 3; // frame time 0
    d.backgrounds[4].frameTime = 1000;  // frame count 0
    ASSERT_TRUE(data.Load(GameData_Write(d)));
    const CBackground* b = Background_Data(0);
    // The second argument is the rate of steps per second. Ten frames a second over 30 steps moves
    // the position by 10 / 30 per step.
    EXPECT_NEAR(b->AdvanceTileFrame(0, 30), 1.0 / 3.0, 1e-12);
    // One step at 10 per second adds a whole frame: 3.9 + 1 = 4.9, which wraps at four frames to
    // 0.9.
    EXPECT_NEAR(b->AdvanceTileFrame(3.9, 10), 0.9, 1e-12); // wraps at the frame count
    // 2.5 + 1 = 3.5, cut to frame 3, whose id is 10.
    EXPECT_EQ(b->GetTileId(0, static_cast<int32_t>(b->AdvanceTileFrame(2.5, 10))), 10u);
    // The three possible zero divisors follow: the step rate here, then the frame time, then the
    // frame count. Each gives position 0.
    EXPECT_EQ(b->AdvanceTileFrame(1, 0), 0.0);
    EXPECT_EQ(Background_Data(3)->AdvanceTileFrame(1, 30), 0.0);
    EXPECT_EQ(Background_Data(4)->AdvanceTileFrame(1, 30), 0.0);
    EXPECT_EQ(Background_Data(4)->GetTileId(0, 5), 0u);
}

TEST(BackgroundMain, TableOperationsKeepIndicesAndNames)
{
    TestCode code;
    TestGameData data;
    ASSERT_TRUE(data.Load(GameData_Write(Backgrounds(2))));
    EXPECT_EQ(Background_AddEmpty(), 5);
    // The generated name ends in the slot's index, so backgrounds added at run time get different
    // names.
    EXPECT_STREQ(Background_GetName(5), "__newbackground5");
    EXPECT_EQ(Background_Data(5)->GetWidth(), 0);

    // A copy of a game-data background shares its page entry.
    int32_t copy = Background_Duplicate(0);
    EXPECT_EQ(copy, 6);
    EXPECT_STREQ(Background_GetName(copy), "__newbackground6");
    const CBackground* c = Background_Data(copy);
    TexturePageEntry e;
    ASSERT_TRUE(c->GetPageEntry(&e));
    EXPECT_EQ(e.x, 1);
    EXPECT_EQ(c->GetWidth(), 20);
    EXPECT_TRUE(c->GetTransparent());
    // Copying an absent slot or an index past the end adds nothing and reports -1, so the table
    // still has seven slots afterwards.
    EXPECT_EQ(Background_Duplicate(1), -1);
    EXPECT_EQ(Background_Duplicate(99), -1);

    EXPECT_TRUE(Background_Assign(1, 3)); // an empty slot gets a background
    EXPECT_EQ(Background_Data(1)->GetWidth(), 32);
    EXPECT_TRUE(Background_Assign(3, 3)); // onto itself: unchanged
    EXPECT_EQ(Background_Data(3)->GetWidth(), 32);
    // The slots now run from 0 to 6, so 7 is the first index past the end. Assigning never extends
    // the table.
    EXPECT_FALSE(Background_Assign(7, 3));
    EXPECT_FALSE(Background_Assign(-1, 3));

    EXPECT_TRUE(Background_Delete(0));
    EXPECT_FALSE(Background_Delete(0));
    EXPECT_FALSE(Background_Delete(42));
    // With slot 0 gone, the search reaches the second record of that name at index 4.
    EXPECT_EQ(Background_Find("bg_tiles"), 4); // the deleted slot is never found
    EXPECT_STREQ(Background_GetName(0), "<undefined>");
    // New slots go to the end. The freed index 0 is not reused, so an old index can't come to mean
    // another background.
    EXPECT_EQ(Background_AddEmpty(), 7);

    // Start-up gives run-time backgrounds an entry of their own; game-data ones keep theirs.
    Background_InitTextures();
    ASSERT_TRUE(Background_Data(5)->GetPageEntry(&e));
    EXPECT_TRUE(Background_Data(5)->OwnsPageEntry());
    // The background added at run time has no texture yet, which a page of -1 expresses.
    EXPECT_EQ(e.tp, -1);
    EXPECT_FALSE(Background_Data(3)->OwnsPageEntry());

    Background_ClearTable();
    EXPECT_EQ(Background_Count(), 0);
    EXPECT_EQ(Background_Find("bg_still"), -1);
    // After clearing, indices and generated names start again from 0.
    EXPECT_EQ(Background_AppendSlot(), 0);
    EXPECT_STREQ(Background_GetName(0), "__newbackground0");
    Background_Shutdown();
    EXPECT_EQ(Background_Count(), 0);
}

TEST(BackgroundMain, MalformedRecordsFailTheLoadWithAMessage)
{
    // Record words: +16 page entry, +20 format, +44 frames per tile, +48 tile count.
    auto record = [](std::vector<uint8_t>& im, size_t chunk) { return TestImageWord(im, chunk + 4); };
    // The chunk begins with its record count, followed by the record offsets, so the word at chunk
    // + 4 locates record 0. Each case overwrites one field of a freshly written image, apart from
    // the 2^62 case, which needs two.
    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&, size_t)> damage;
    } cases[] = {
        {"chunk count past its end",
         [](std::vector<uint8_t>& im, size_t c) { TestSetImageWord(im, c, 0x40000000u); }},
        {"record outside the file",
         [](std::vector<uint8_t>& im, size_t c) { TestSetImageWord(im, c + 4, 0xFFFFFFF0u); }},
        {"name outside the file",
         [&](std::vector<uint8_t>& im, size_t c) { TestSetImageWord(im, record(im, c), 0x7FFFFFF0u); }},
        {"page entry outside the file", [&](std::vector<uint8_t>& im, size_t c)
         { TestSetImageWord(im, record(im, c) + 16, static_cast<uint32_t>(im.size()) - 4); }},
        {"tile count past the file",
         [&](std::vector<uint8_t>& im, size_t c) { TestSetImageWord(im, record(im, c) + 48, 0x01000000u); }},
        {"tile table of 2^62 entries",
         [&](std::vector<uint8_t>& im, size_t c)
         {
             // The product is close to 2^62, but in 32 bits it would wrap to 1 and look like a
             // tiny table. The size check therefore has to work in a wider type.
             TestSetImageWord(im, record(im, c) + 44, 0x7FFFFFFFu);
             TestSetImageWord(im, record(im, c) + 48, 0x7FFFFFFFu);
         }},
        {"negative tile count",
         [&](std::vector<uint8_t>& im, size_t c) { TestSetImageWord(im, record(im, c) + 48, 0xFFFFFFFFu); }},
    };
    for (const Case& c : cases)
    {
        TestCode code;
        TestGameData data;
        std::vector<uint8_t> image = GameData_Write(Backgrounds(2));
        size_t chunk = TestChunkData(image, "BGND");
        // Offset 0 means the chunk was not found. Damaging the image there would overwrite its
        // start and fail the load for another reason.
        ASSERT_NE(chunk, 0u);
        c.damage(image, chunk);
        // Capturing starts just before the load, so the message found below belongs to this case.
        CapturedConsole console;
        EXPECT_FALSE(data.Load(image)) << c.what;
        EXPECT_TRUE(console.Contains("Chunk BGND of the game data is damaged")) << c.what << console.Text();
    }
}
