// The sprite table: sprites loaded from a written game-data file in both record layouts,
// damaged records refused, and the table's add, copy and delete operations.
#include "Files/Sprite/Sprite_Main.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Animation/Animation_Skeleton.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Pondrel.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestGameImage.h"
#include "tests/support/TestWorld.h"
#include "tests/support/TestVector.h"

namespace
{
// Becomes record 0 of the sample. Most fields differ from their neighbours, so a reader that swaps
// or skips a field shows up when the record is compared.
GDSprite Plain()
{
    GDSprite s;
    s.name = "spr_plain";
    s.width = 10;
    s.height = 2;
    s.bboxLeft = 1;
    s.bboxRight = 8;
    s.bboxBottom = 1;
    s.bboxTop = 0;
    s.transparent = false;
    s.smooth = true;
    s.preload = false;
    s.bboxMode = 2;
    s.collisionKind = 1;
    s.xOrigin = 5;
    s.yOrigin = -1;
    // These are indices into the description's page entries. The -1 stands for a frame without an
    // entry and comes back from the load as a null pointer between two valid ones.
    s.frames = {0, -1, 2};
    // Rows are padded to whole bytes: 10 pixels need 2 bytes, and 2 rows make the 4 bytes given
    // here.
    s.masks = {{0x80, 0x40, 0x01, 0xC0}}; // one mask for the three frames
    return s;
}

// Builds the game data that the load tests share. The order of the sprites is their index in the
// table, and the damage cases also address records by these positions, so a sprite inserted in the
// middle shifts both.
GameDataDescription MainSample(uint32_t major)
{
    GameDataDescription d = TestGameData::Describe();
    d.general.major = major;
    d.textures = {{0, 0, {1, 2, 3}}, {0, 0, {4, 5}}};
    // Distinct numbers expose mixed-up fields. The last value is the texture page, so entries 0
    // and 3 lie on page 1 and entries 1 and 2 on page 0.
    d.pageEntries = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1},
                     {0, 0, 8, 1, 0, 0, 8, 1, 8, 1, 0},
                     {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 0},
                     {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 1}};
    GDSprite ext;
    ext.name = "spr_ext";
    ext.extended = true;
    ext.playbackSpeed = 15.5f;
    ext.playbackSpeedType = 1;
    ext.width = 8;
    ext.height = 1;
    ext.frames = {1, 3};
    // At a width of 8 a mask row is one byte. 0xF0 sets x 0 to 3 and 0x0F sets x 4 to 7, so the
    // two masks have no pixel in common and cannot be confused.
    ext.masks = {{0xF0}, {0x0F}};
    GDSprite vector;
    vector.name = "spr_vector";
    vector.extended = true;
    vector.kind = 1;
    vector.vectorEntries = {2};
    vector.body = TestVector_EmptyBody();
    GDSprite skeleton;
    skeleton.name = "spr_skeleton";
    skeleton.extended = true;
    skeleton.kind = 2;
    skeleton.body = {9, 9, 9, 9};
    GDSprite empty;
    empty.name = "spr_empty";
    d.sprites = {Plain(), {}, ext, vector, skeleton, empty};
    // The record keeps its place but has no sprite, so the table has six slots of which five
    // exist, and the later sprites keep indices 2 to 5.
    d.sprites[1].present = false;
    return d;
}

// Compares a loaded entry with its description. The assertion on null leaves just this helper, as
// gtest assertions return from the function they stand in, so the calling test goes on with its
// next check.
void ExpectEntry(const TexturePageEntry* e, const GDPageEntry& g)
{
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->x, g.sourceX);
    EXPECT_EQ(e->y, g.sourceY);
    EXPECT_EQ(e->w, g.sourceWidth);
    EXPECT_EQ(e->h, g.sourceHeight);
    EXPECT_EQ(e->xOffset, g.targetX);
    EXPECT_EQ(e->yOffset, g.targetY);
    EXPECT_EQ(e->cropWidth, g.targetWidth);
    EXPECT_EQ(e->cropHeight, g.targetHeight);
    EXPECT_EQ(e->ow, g.untrimmedWidth);
    EXPECT_EQ(e->oh, g.untrimmedHeight);
    EXPECT_EQ(e->tp, TextureIds[g.page]); // the page's texture id once the pages are made
}

// Texture pages get ids unlike their page indices, so entries must show the ids.
int32_t s_nextTexture = 0;
// Hands out 40, 41 and so on in the order of the calls, ignoring the image data. With the sample's
// two pages, page 0 gets 40 and page 1 gets 41.
int32_t MakePage(const uint8_t*, uint32_t, bool)
{
    return 40 + s_nextTexture++;
}

// The parameter is the major version written into the game data, so one test body covers both
// record layouts.
class SpriteLoad : public ::testing::TestWithParam<uint32_t>
{
  protected:
    void SetUp() override
    {
        // The counter is static and outlives a test. Without this reset the second parameter's run
        // would get 42 and 43, and the check for id 41 would fail.
        s_nextTexture = 0;
        // Has to be in place before the test body loads the data, since the page ids are handed
        // out during that load.
        GameDataServices.createTexturePage = MakePage;
    }
    void TearDown() override
    {
        GameDataServices.createTexturePage = nullptr;
        // TearDown runs before the fixture's members are destroyed, so the sprites go while the
        // game data their page entries point into still exists.
        Sprite_Release();
    }
    TestCode code;
    CapturedConsole console;
    TestGameData game;
};
} // namespace

TEST_P(SpriteLoad, EveryRecordReadsBackAsWritten)
{
    const uint32_t major = GetParam();
    GameDataDescription d = MainSample(major);
    ASSERT_TRUE(game.Load(GameData_Write(d))) << console.Text();
    ASSERT_EQ(Runner.version2Data, major >= 2);
    // Page 1 was the second one made, so its id is 41. Checked first because the entry comparisons
    // below rest on these ids.
    ASSERT_EQ(TextureIds[1], 41);
    EXPECT_EQ(Sprite_Count(), 6);
    EXPECT_EQ(Sprite_CountExisting(), 5);
    EXPECT_FALSE(Sprite_Exists(1));
    EXPECT_STREQ(Sprite_GetName(1), "<undefined>");
    EXPECT_STREQ(Sprite_GetName(2), "spr_ext");
    const char* names[] = {"spr_plain", nullptr, "spr_ext", "spr_vector", "spr_skeleton", "spr_empty"};
    // Index 1 has no name to look up and is skipped; the others must be found at the position they
    // were written in.
    for (int32_t i = 0; i < 6; ++i)
        if (names[i])
        {
            EXPECT_EQ(Sprite_Find(names[i]), i) << names[i];
        }
    EXPECT_EQ(Sprite_Find("spr_missing"), -1);
    EXPECT_EQ(Sprite_Find(nullptr), -1);

    const CSprite* plain = Sprite_Get(0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->index, 0);
    EXPECT_STREQ(plain->name, "spr_plain");
    EXPECT_EQ(plain->kind, SPRITE_KIND_BITMAP);
    EXPECT_EQ(plain->width, 10);
    EXPECT_EQ(plain->height, 2);
    EXPECT_EQ(plain->bboxLeft, 1);
    EXPECT_EQ(plain->bboxRight, 8);
    EXPECT_EQ(plain->bboxBottom, 1);
    EXPECT_EQ(plain->bboxTop, 0);
    EXPECT_FALSE(plain->transparent);
    EXPECT_TRUE(plain->smooth);
    EXPECT_FALSE(plain->preload);
    EXPECT_EQ(plain->bboxMode, 2);
    // The record's collision kind 1 is split on loading into two flags: precise is set and
    // rotatedRect stays clear.
    EXPECT_TRUE(plain->precise);
    EXPECT_FALSE(plain->rotatedRect);
    EXPECT_EQ(plain->xOrigin, 5);
    EXPECT_EQ(plain->yOrigin, -1);
    EXPECT_EQ(plain->playbackSpeed, 30.0f); // the plain form gives no speed
    EXPECT_EQ(plain->speedType, 0);
    // Fatal on purpose: the entries are indexed next, and a wrong frame count would make those
    // reads meaningless.
    ASSERT_EQ(plain->numb, 3);
    ExpectEntry(plain->pageEntries[0], d.pageEntries[0]);
    EXPECT_EQ(plain->pageEntries[1], nullptr); // offset 0
    ExpectEntry(plain->pageEntries[2], d.pageEntries[2]);
    EXPECT_EQ(plain->rawMaskCount, 1);
    // One mask for three frames means the frames share it; the flag is set when each frame has its
    // own, as in the extended sprite below.
    EXPECT_FALSE(plain->maskPerFrame);
    // Mask bytes 80 40 / 01 C0: row 0 has x 0 and x 9, row 1 has x 7, 8 and 9.
    std::string pixels;
    // Collects the pixels row by row into one string of 20 characters, so a failure prints the
    // whole mask. The first ten characters are row 0.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x)
            pixels += plain->RawMaskPixel(0, x, y) ? '#' : '.';
    EXPECT_EQ(pixels, "#........#.......###");
    // Pixel (0, 0) is set in mask 0, so a false here shows that a mask index past the count reads
    // as clear and does not fall back to mask 0.
    EXPECT_FALSE(plain->RawMaskPixel(1, 0, 0));
    // The square root of 34 is about 5.83, which is stored as the whole number 6.
    EXPECT_EQ(plain->cullRadius, 6); // corner (10, 2) from (5, -1): sqrt(34)

    const CSprite* ext = Sprite_Get(2);
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->kind, SPRITE_KIND_BITMAP);
    // The speed and its type are taken from the record from version 2 on; older data leaves the
    // defaults of 30 and 0, although the description sets 15.5 and 1.
    EXPECT_EQ(ext->playbackSpeed, major >= 2 ? 15.5f : 30.0f);
    EXPECT_EQ(ext->speedType, major >= 2 ? 1 : 0);
    EXPECT_EQ(ext->rawMaskCount, 2);
    EXPECT_TRUE(ext->RawMaskPixel(0, 3, 0));
    EXPECT_FALSE(ext->RawMaskPixel(0, 4, 0));
    EXPECT_TRUE(ext->RawMaskPixel(1, 4, 0));
    if (major >= 2)
    {
        ASSERT_EQ(ext->numb, 2);
        ExpectEntry(ext->pageEntries[0], d.pageEntries[1]);
        ExpectEntry(ext->pageEntries[1], d.pageEntries[3]);
        EXPECT_TRUE(ext->maskPerFrame);
        // A negative frame number wraps round: with two frames, -1 means frame 1, the last one.
        EXPECT_EQ(ext->GetFrameTexture(-1).entry, ext->pageEntries[1]);
    }
    else
    {
        // The extended form of older data carries no frame count and so no frames.
        EXPECT_EQ(ext->numb, 0);
        // Two masks were read but there are no frames to match them with, so they do not count as
        // one per frame.
        EXPECT_FALSE(ext->maskPerFrame);
    }

    const CSprite* vector = Sprite_Get(3);
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(vector->kind, SPRITE_KIND_VECTOR);
    EXPECT_TRUE(vector->vectorLoaded);
    ASSERT_EQ(vector->fillEntryCount, 1);
    ExpectEntry(vector->fillEntries[0], d.pageEntries[2]);
    // A vector sprite has no bitmap frame to hand out, so the lookup answers with id -1, even
    // though a fill entry is loaded.
    EXPECT_EQ(vector->GetFrameTexture(0).id, -1);

    const CSprite* skeleton = Sprite_Get(4);
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->kind, SPRITE_KIND_SKELETON);
    // The frame count of a skeleton sprite is a fixed constant and does not come from the record.
    EXPECT_EQ(skeleton->numb, SPRITE_SKELETON_FRAME_COUNT);

    const CSprite* empty = Sprite_Get(5);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->numb, 0);
    // With no frames and no masks nothing is allocated, so code that walks these arrays must go by
    // the counts and not expect a valid pointer.
    EXPECT_EQ(empty->pageEntries, nullptr);
    EXPECT_EQ(empty->rawMasks, nullptr);

    // The graphics start leaves sprites on the game data's entries as they are.
    Sprite_InitTextures();
    EXPECT_FALSE(Sprite_Get(0)->pageEntriesOwned);
    EXPECT_EQ(Sprite_Get(0)->textureCount, 0);
}

// The tests branch at major >= 2, so 1 and 2 are the values on either side of that border.
INSTANTIATE_TEST_SUITE_P(BothLayouts, SpriteLoad, ::testing::Values(1u, 2u));

namespace
{
// Overwrites four bytes in the machine's own byte order. memcpy allows any alignment; the caller
// must pick a position with four bytes left in the image.
void Patch(std::vector<uint8_t>& image, uint32_t at, uint32_t v)
{
    std::memcpy(&image[at], &v, 4);
}

// One way to spoil a valid image: a single 32-bit word is overwritten, and the load must then fail
// with the given message.
struct Damage
{
    const char* what;
    int32_t sprite; // record index; -1 patches the chunk's count
    // The value ~0u selects the record's slot in the chunk's offset table instead of a field, so
    // the record itself appears to lie elsewhere.
    uint32_t field; // byte offset inside the record
    uint32_t value; // written there; ~0u - n means "image size - n"
    const char* message;
};
} // namespace

TEST(SpriteLoadDamaged, RecordsPointingOutsideTheFileFailTheLoad)
{
    // Values within 0x1000 of this marker are taken relative to the end of the image: END - 2
    // becomes size - 2, END + 100 becomes size + 100. Others, such as 0xFFFFFFF0, lie outside that
    // window and are written as they are.
    const uint32_t END = 0xFFFF0000u; // replaced by the image size
    // Record 0 is the plain sprite (frame table at 60), record 2 the extended one (kind at
    // 64, frame count at 76 in version-2 data), record 5 the empty one (mask count at 64).
    const Damage cases[] = {
        {"chunk count", -1, 0, 0x40000000u, "its count does not fit its size"},
        {"record offset", 0, ~0u, END - 2, "its name lies outside"},
        {"name offset", 0, 0, END + 100, "its name lies outside"},
        {"frame count", 0, 56, 0x10000000u, "its frame table runs past the end"},
        {"negative frame count", 0, 56, 0xFFFFFFF0u, "its frame count cannot be right"},
        {"frame entry", 0, 60, END - 4, "a frame's page entry lies outside"},
        {"mask count", 0, 72, 0x01000000u, "its masks run past the end"},
        {"negative width with masks", 0, 4, 0xFFFFFFFEu, "its masks cannot be right"},
        {"masks of no pixels", 5, 64, 0x7FFFFFFFu, "its masks cannot be right"}, // 0 x 0, no frames
        {"version-2 frame count", 2, 76, 0x20000000u, "its frame table runs past the end"},
        {"vector page entry", 3, 84, END + 2, "a page entry lies outside"},
        {"vector entry count", 3, 80, 0x7FFFFFFFu, "its page entries run past the end"},
    };
    // Some counts are chosen to defeat simple arithmetic. 0x40000000 offsets of 4 bytes make 2^32,
    // which is 0 in 32 bits, and any number of masks of 0 x 0 pixels takes no bytes at all, so a
    // plain size comparison would let both pass.
    for (const Damage& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestCode code;
        CapturedConsole console;
        TestGameData game;
        // Built anew for each case, so that the damage of one case cannot cause the failure
        // expected of the next.
        std::vector<uint8_t> image = GameData_Write(MainSample(2));
        const uint32_t sprt = static_cast<uint32_t>(TestChunkData(image, "SPRT"));
        ASSERT_NE(sprt, 0u);
        uint32_t value =
            c.value >= END && c.value < END + 0x1000   ? static_cast<uint32_t>(image.size()) + (c.value - END)
            : c.value >= END - 0x1000 && c.value < END ? static_cast<uint32_t>(image.size()) - (END - c.value)
                                                       : c.value;
        // The chunk data starts with the count, followed by one 4-byte offset per record. Record 2
        // therefore has its offset at sprt + 12, and its frame count at that offset plus 76.
        if (c.sprite < 0)
            Patch(image, sprt, value);
        else if (c.field == ~0u)
            Patch(image, sprt + 4 + 4 * c.sprite, value);
        else
            Patch(image, TestImageWord(image, sprt + 4 + 4 * c.sprite) + c.field, value);
        EXPECT_FALSE(game.Load(image));
        EXPECT_TRUE(console.Contains(c.message)) << console.Text();
        EXPECT_TRUE(console.Contains("Chunk SPRT of the game data is damaged")) << console.Text();
        // Empties the table before this round's game data is destroyed and the next case loads.
        Sprite_Release();
    }
}

namespace
{
// Stands in for the file loaders while it is alive: the constructor hooks the functions in, the
// destructor restores the default hooks and releases the sprites. The records are static because
// the hooked functions are static and have no object to write to.
struct FakeFiles
{
    static inline std::vector<std::string> loaded;
    static inline std::vector<SpriteDownloadRequest> downloads;
    static bool Image(CSprite* sprite, const char* path, int32_t frames, int32_t, int32_t xOrigin,
                      int32_t yOrigin, bool)
    {
        // Noted before the failure check, so attempts that fail are recorded too.
        loaded.push_back(path);
        if (std::strstr(path, "bad")) return false;
        // Clearing comes first, as it would wipe the fields set below. It also drops the sprite's
        // name, which the table has to give back afterwards.
        sprite->Clear();
        sprite->numb = frames;
        sprite->xOrigin = xOrigin;
        sprite->yOrigin = yOrigin;
        return true;
    }
    static bool Skeleton(CSprite* sprite, const char* path)
    {
        // The prefix tells the tests which loader was chosen for a path; plain image loads carry
        // none.
        loaded.push_back(std::string("skeleton:") + path);
        sprite->Clear();
        sprite->kind = SPRITE_KIND_SKELETON;
        return true;
    }
    static bool Vector(CSprite* sprite, const char* path, int32_t, int32_t)
    {
        loaded.push_back(std::string("vector:") + path);
        sprite->Clear();
        sprite->kind = SPRITE_KIND_VECTOR;
        return true;
    }
    static void Download(const char*, const SpriteDownloadRequest& request) { downloads.push_back(request); }

    FakeFiles()
    {
        loaded.clear();
        downloads.clear();
        SpriteFileHooks.loadImageFile = Image;
        SpriteFileHooks.loadSkeletonFile = Skeleton;
        SpriteFileHooks.loadVectorFile = Vector;
        SpriteFileHooks.startDownload = Download;
    }
    ~FakeFiles()
    {
        SpriteFileHooks = SpriteFileServices();
        Sprite_Release();
    }
};
} // namespace

TEST(SpriteTable, AddTakesTheCountAsIndexAndDeletedSlotsStayEmpty)
{
    GameFolder game("sprites");
    FakeFiles files;
    // The loaders are fakes, so the content does not matter, but the files must be there: a
    // missing one is refused.
    TempFolder::Write(game.folder.Game() + "/a.png", "x");
    TempFolder::Write(game.folder.Game() + "/bad.png", "x");
    TempFolder::Write(game.folder.Game() + "/b.TBS", "x");
    TempFolder::Write(game.folder.Game() + "/c.Json", "x");
    Sprite_Init();
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(Sprite_CreateEmpty(), i);
    // Makes a hole inside the table. A second delete of the same slot reports false, and its name
    // can no longer be found.
    ASSERT_TRUE(Sprite_Delete(3));
    EXPECT_FALSE(Sprite_Delete(3));
    EXPECT_EQ(Sprite_Find("__newsprite3"), -1);
    EXPECT_EQ(Sprite_Find("__newsprite4"), 4);

    // The new sprite gets index 5, the length of the table, although slot 3 is free. An index once
    // handed out is thus not given to another sprite by adding.
    EXPECT_EQ(Sprite_Add("a.png", 4, false, true, false, false, 3, 7), 5);
    EXPECT_FALSE(Sprite_Exists(3));
    ASSERT_TRUE(Sprite_Exists(5));
    EXPECT_EQ(Sprite_Get(5)->numb, 4);
    EXPECT_EQ(Sprite_Get(5)->yOrigin, 7);
    EXPECT_EQ(Sprite_Get(5)->index, 5);
    EXPECT_EQ(Sprite_Find("__newsprite5"), 5);

    // A file that exists nowhere or does not load leaves no slot behind.
    EXPECT_EQ(Sprite_Add("missing.png", 1, false, false, false, false, 0, 0), -1);
    EXPECT_EQ(Sprite_Add("bad.png", 1, false, false, false, false, 0, 0), -1);
    // Neither failed call has grown the table, so the next successful add gets 6.
    EXPECT_EQ(Sprite_Count(), 6);
    EXPECT_EQ(Sprite_Find("__newsprite6"), -1);

    // ".tbs" in any case is a vector sprite file, ".json" a skeleton file first.
    EXPECT_EQ(Sprite_Add("b.TBS", 1, false, false, false, false, 0, 0), 6);
    EXPECT_EQ(Sprite_Get(6)->kind, SPRITE_KIND_VECTOR);
    // rfind with position 0 tests whether the string starts with the prefix; back() is the latest
    // loader call.
    EXPECT_EQ(files.loaded.back().rfind("vector:", 0), 0u);
    EXPECT_EQ(Sprite_Add("c.Json", 1, false, false, false, false, 0, 0), 7);
    EXPECT_EQ(Sprite_Get(7)->kind, SPRITE_KIND_SKELETON);
    EXPECT_EQ(files.loaded.back().rfind("skeleton:", 0), 0u);

    // An address starts a download into a new, empty sprite at once.
    EXPECT_EQ(Sprite_Add("https://example.invalid/s.png", 2, true, false, true, false, 1, 1), 8);
    ASSERT_EQ(files.downloads.size(), 1u);
    EXPECT_EQ(files.downloads[0].index, 8);
    EXPECT_EQ(files.downloads[0].frames, 2);
    // The first and third switches were passed as true, and these are the two bits they end up as.
    EXPECT_EQ(files.downloads[0].flags, SPRITE_LOAD_REMOVE_BACKGROUND | SPRITE_LOAD_FLAG1);
    ASSERT_TRUE(Sprite_Exists(8));
    // The index is valid at once, but the sprite has no frames until the download completes.
    EXPECT_EQ(Sprite_Get(8)->numb, 0);
    EXPECT_EQ(Sprite_Find("__newsprite8"), 8);
    // The same kind of address is refused by this variant, which returns -1 instead of a new
    // index.
    EXPECT_EQ(Sprite_AddAlpha("https://example.invalid/s.png", 1, false, false, false, false, 0, 0), -1);
}

TEST(SpriteTable, ReplaceAssignAndDuplicateKeepTheirOwnNames)
{
    GameFolder game("sprites");
    FakeFiles files;
    TempFolder::Write(game.folder.Game() + "/a.png", "x");
    Sprite_Init();
    ASSERT_EQ(Sprite_CreateEmpty(), 0);
    ASSERT_EQ(Sprite_CreateEmpty(), 1);
    // Leaves a table of length 2 whose last slot is empty, so the calls below can tell an empty
    // slot from an index past the end.
    ASSERT_TRUE(Sprite_Delete(1));

    EXPECT_FALSE(Sprite_Replace(2, "a.png", 3, false, false, false, false, 0, 0)); // outside the table
    EXPECT_FALSE(Sprite_Replace(0, "missing.png", 3, false, false, false, false, 0, 0));
    EXPECT_TRUE(Sprite_Replace(1, "a.png", 3, false, false, false, false, 2, 2)); // an empty slot is made
    ASSERT_TRUE(Sprite_Exists(1));
    EXPECT_EQ(Sprite_Get(1)->numb, 3);
    EXPECT_EQ(Sprite_Find("__newsprite1"), 1);
    EXPECT_STREQ(Sprite_Get(1)->name, "__newsprite1");
    // The result is false because nothing has been replaced yet; the request recorded next carries
    // the index the data is meant for.
    EXPECT_FALSE(Sprite_Replace(0, "http://example.invalid/x.png", 1, false, false, false, false, 0, 0));
    ASSERT_EQ(files.downloads.size(), 1u);
    EXPECT_EQ(files.downloads[0].index, 0);

    // The first argument is the target and the second the source. Here the source does not exist,
    // in the next two lines the target does not.
    EXPECT_FALSE(Sprite_Assign(0, 5));
    EXPECT_FALSE(Sprite_Assign(5, 1));
    EXPECT_FALSE(Sprite_Assign(Sprite_Count(), 1)); // one past the table's end
    ASSERT_TRUE(Sprite_Assign(0, 1));
    EXPECT_EQ(Sprite_Get(0)->numb, 3);
    EXPECT_EQ(Sprite_Get(0)->xOrigin, 2);
    // Frames and origin come from sprite 1, but index and name stay those of the target; otherwise
    // lookups by name would lead to the wrong slot.
    EXPECT_EQ(Sprite_Get(0)->index, 0);
    EXPECT_STREQ(Sprite_Get(0)->name, "__newsprite0");

    EXPECT_EQ(Sprite_Duplicate(9), -1);
    int32_t copy = Sprite_Duplicate(1);
    ASSERT_EQ(copy, 2);
    EXPECT_EQ(Sprite_Get(copy)->numb, 3);
    EXPECT_STREQ(Sprite_GetName(copy), "__newsprite2");
    EXPECT_EQ(Sprite_Find("__newsprite2"), 2);
}

TEST(SpriteTable, CopiesOfGameDataSpritesShareTheirPageEntries)
{
    TestCode code;
    CapturedConsole console;
    TestGameData game;
    ASSERT_TRUE(game.Load(GameData_Write(MainSample(2))));
    int32_t copy = Sprite_Duplicate(0);
    // The sample fills slots 0 to 5, counting the absent sprite, so the copy lands at 6.
    ASSERT_EQ(copy, 6);
    const CSprite* source = Sprite_Get(0);
    const CSprite* made = Sprite_Get(copy);
    ASSERT_EQ(made->numb, 3);
    // Pointers are compared, not contents: the copy refers to the very same entry and does not own
    // it.
    EXPECT_EQ(made->pageEntries[0], source->pageEntries[0]);
    EXPECT_FALSE(made->pageEntriesOwned);
    EXPECT_EQ(made->rawMasks, source->rawMasks);
    // Rules out that the next comparison passes merely because both values are 0.
    ASSERT_GT(source->cullRadius, 0);
    EXPECT_EQ(made->cullRadius, source->cullRadius);
    ASSERT_TRUE(Sprite_Delete(copy));
    // Deleting the copy must leave the shared entries alone. 3 is the source width of entry 0 in
    // the sample.
    EXPECT_EQ(source->pageEntries[0]->w, 3); // still there
    Sprite_Release();
}

namespace
{
// Records which image kind the download code recognised. It clears the sprite and sets the frame
// count even when it goes on to report failure, as it does for GIF.
struct Decoder
{
    static inline std::vector<int> kinds;
    static bool Decode(CSprite* sprite, const uint8_t*, size_t, SpriteImageKind kind,
                       const SpriteDownloadRequest& r)
    {
        kinds.push_back(kind);
        sprite->Clear();
        sprite->numb = r.frames;
        return kind != SPRITE_IMAGE_GIF; // GIF data "fails" here
    }
};
} // namespace

TEST(SpriteTable, DownloadsDecodeByTheirFirstBytes)
{
    CapturedConsole console;
    SpriteFileHooks.loadImageData = Decoder::Decode;
    Sprite_Init();
    ASSERT_EQ(Sprite_CreateEmpty(), 0);
    ASSERT_EQ(Sprite_CreateEmpty(), 1);
    ASSERT_TRUE(Sprite_Delete(1));
    struct Case
    {
        int32_t index, status;
        // Built from a literal, so it would end at the first zero byte; none of the samples
        // contains one.
        std::string data;
        int kind; // -1: not decoded
        // Tells whether the failure message is expected. A bad status, empty data or a vanished
        // slot pass silently; a failed decode and unknown first bytes are reported.
        bool message;
    } cases[] = {
        {0, 404, "\x89PNG....", -1, false},
        {0, 200, "", -1, false},
        {1, 200, "\x89PNG....", -1, false}, // the slot is empty by now
        {0, 200, "\x89PNG....", SPRITE_IMAGE_PNG, false},
        {0, 200, "\xFF\xD8\xFF\xE0", SPRITE_IMAGE_JPEG, false},
        {0, 200, "GIF89a", SPRITE_IMAGE_GIF, true},
        {0, 200, "BM....", -1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.data);
        Decoder::kinds.clear();
        console.Clear();
        const SpriteDownloadRequest request{c.index, 3, 0, 0, 0};
        Sprite_DownloadComplete(request, "http://example.invalid/s", c.status,
                                reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size());
        // A kind of -1 expects an empty list, so a decoder call that should not have happened
        // fails the check as well.
        EXPECT_EQ(Decoder::kinds, c.kind < 0 ? std::vector<int>{} : std::vector<int>{c.kind});
        EXPECT_EQ(console.Contains("Failed to decode data in Sprite_Add http://example.invalid/s"),
                  c.message);
    }
    // A download that arrives after its sprite was deleted must not bring the slot back to life.
    EXPECT_FALSE(Sprite_Exists(1));
    EXPECT_STREQ(Sprite_Get(0)->name, "__newsprite0"); // given back after the decoder's clear
    EXPECT_EQ(Sprite_Get(0)->index, 0);
    SpriteFileHooks = SpriteFileServices();
    Sprite_Release();
}

TEST(SpriteTable, ReplacingASpriteRefreshesTheBoxesOfItsInstances)
{
    TestWorld world;
    GameFolder game("sprites");
    FakeFiles files;
    TempFolder::Write(game.folder.Game() + "/a.png", "x");
    Sprite_Init();
    ASSERT_EQ(Sprite_CreateEmpty(), 0);
    ASSERT_EQ(Sprite_CreateEmpty(), 1);
    world.AddObject(0, "o_thing");
    CInstance* active = world.Spawn(0, 10, 20);
    CInstance* deactivated = world.SpawnDetached(0);
    // Deactivated instances are kept in a list of their own, so a refresh that walks just the
    // active ones would miss this one.
    InstanceList::InsertByDepth(&RoomDeactivatedList, deactivated);
    CInstance* other = world.Spawn(0, 30, 40);
    active->sprite_index = deactivated->sprite_index = 0;
    other->sprite_index = 1;
    for (CInstance* i : {active, deactivated, other})
    {
        // The impossible box and the cleared dirty flag make any later change traceable to the
        // replace call.
        i->bbox_left = -999;
        i->instFlags &= ~INSTANCE_FLAG_BBOX_DIRTY;
    }
    ASSERT_TRUE(Sprite_Replace(0, "a.png", 2, false, false, false, false, 0, 0));
    // The instance stands at x 10 and the new sprite has origin 0, so the left edge is 10.
    EXPECT_EQ(active->bbox_left, 10);
    EXPECT_NE(deactivated->bbox_left, -999);
    // This instance uses sprite 1, so replacing sprite 0 leaves its box untouched.
    EXPECT_EQ(other->bbox_left, -999);
    // The box was recomputed during the call, not merely marked for a later update.
    EXPECT_EQ(active->instFlags & INSTANCE_FLAG_BBOX_DIRTY, 0u);
}
