// Stored rooms: the defaults of a new room, loading every record of a written file, and
// refusing damaged room records.
#include "Files/Room/Room_Class.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Files/Code/Code_Code.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"

namespace
{
// Fills the four fields that layers of all kinds share. The other fields keep the defaults of
// GDLayer until the caller sets those that its kind needs.
GDLayer Layer(const char* name, int32_t id, int32_t kind, int32_t depth)
{
    GDLayer l;
    l.name = name;
    l.id = id;
    l.kind = kind;
    l.depth = depth;
    return l;
}

// Builds the game data that the loading tests share. The first room holds mostly values that
// differ from the defaults, so a field that is skipped or read from the wrong place shows up; the
// second has just a name and shows what an otherwise unset room loads as. The literals here are
// repeated as expectations in the tests, so change both together.
GameDataDescription Sample()
{
    GameDataDescription d = TestGameData::Describe();
    d.general.roomOrder = {0, 1};
    GDRoom r;
    r.name = "rm_stage";
    r.caption = "Stage one";
    r.width = 1280;
    r.height = 720;
    r.speed = 60;
    r.persistent = true;
    r.colour = 0x123456;
    r.showColour = false;
    r.creationCode = 7;
    r.viewsEnabled = true;
    r.clearDisplay = true;
    r.clearWindow = false;
    r.physics = true;
    // The fractions are deliberate: gravity is read back as whole numbers, 1 and -9, while the
    // pixel scale keeps its fraction.
    r.gravityX = 1.75f;
    r.gravityY = -9.5f;
    r.pixelsToMetres = 0.05f;
    GDRoomBackground stretched;
    stretched.visible = true;
    stretched.foreground = true;
    // The one index for which BackgroundSize knows a size, so this background is the one that gets
    // scaled.
    stretched.index = 4;
    stretched.x = 10;
    stretched.y = -20;
    stretched.htiled = false;
    stretched.hspeed = 2;
    stretched.vspeed = -3;
    stretched.stretch = true;
    GDRoomBackground plain;
    plain.index = 9; // no such background: stays at scale 1 even when stretched
    plain.stretch = true;
    r.backgrounds = {stretched, plain};
    GDRoomView view;
    view.visible = true;
    view.xview = 5;
    view.yview = 6;
    view.wview = 320;
    view.hview = 180;
    view.xport = 1;
    view.yport = 2;
    view.wport = 1280;
    view.hport = 720;
    view.hborder = 64;
    view.vborder = 48;
    view.hspeed = 4;
    view.vspeed = 3;
    view.object = 2;
    r.views = {view};
    r.views.resize(ROOM_VIEW_SLOTS); // the last slot is read like the first
    r.views.back().xview = 77;
    GDRoomInstance a;
    a.x = 16;
    a.y = -32;
    a.object = 3;
    a.id = 100001;
    a.creationCode = 5;
    a.xscale = 2.0f;
    a.yscale = 0.5f;
    a.imageSpeed = 0.25f;
    a.imageIndex = 4;
    a.colour = 0x80FF0000u;
    a.angle = 90.0f;
    GDRoomInstance b;
    b.object = -1;
    b.id = 100002;
    // The first instance has just creation code and this one just pre-creation code, so a reader
    // that mixes up the two fields is caught.
    b.preCreationCode = 6;
    r.instances = {a, b};
    GDRoomTile tile;
    tile.x = 32;
    tile.y = 48;
    tile.source = 2;
    tile.left = 1;
    tile.top = 2;
    tile.width = 16;
    tile.height = 8;
    tile.depth = 1000000;
    tile.id = 10000001;
    tile.xscale = -1.0f;
    tile.colour = 0x7F00FF00u;
    r.tiles = {tile};

    GDLayer background = Layer("Background", 10, 1, 200);
    background.xOffset = 1.5f;
    background.vSpeed = -0.5f;
    background.visible = false;
    background.background.sprite = 12;
    background.background.htiled = true;
    background.background.stretch = true;
    background.background.colour = 0x40ABCDEFu;
    background.background.imageIndex = 2.0f;
    background.background.imageSpeed = 15.0f;
    background.background.speedType = 1;
    GDLayer instances = Layer("Instances", 11, 2, 0);
    // These are the ids of the two instances defined in the room above; the layer refers to them
    // by id and does not repeat their records.
    instances.instances = {100001, 100002};
    GDLayer assets = Layer("Assets", 12, 3, -100);
    GDRoomTile assetTile = tile;
    assetTile.source = 30;
    // The second tile is left at its defaults and must read back with a sprite of -1.
    assets.tiles = {assetTile, {}};
    GDLayerSprite sprite;
    sprite.name = "graphic_1";
    sprite.sprite = 31;
    sprite.x = -4;
    sprite.y = 9;
    sprite.xscale = 3.0f;
    sprite.colour = 0xFF0000FFu;
    sprite.imageSpeed = 0.5f;
    sprite.speedType = 1;
    sprite.imageIndex = 1.0f;
    sprite.angle = 45.0f;
    assets.sprites = {sprite};
    GDLayer tilemap = Layer("Tiles", 13, 4, 100);
    tilemap.tileSet = 3;
    tilemap.tilemapWidth = 3;
    tilemap.tilemapHeight = 2;
    // Six cells for a map of 3 by 2. The values with the high bits set check that all 32 bits of a
    // cell survive.
    tilemap.cells = {0, 1, 2, 0x80000003u, 0x7FFFFFFFu, 5};
    GDLayer other = Layer("Effect", 14, 6, 50);
    r.layers = {background, instances, assets, tilemap, other};

    GDRoom second;
    second.name = "rm_second";
    d.rooms = {r, second};
    return d;
}

// Stands in for the background lookup through RoomBackgroundSizeHook. For an index other than 4 it
// returns false and leaves both outputs untouched, so a caller may not use them then.
bool BackgroundSize(int32_t index, int32_t* width, int32_t* height)
{
    if (index != 4) return false;
    *width = 640;
    *height = 360;
    return true;
}

// Puts a word together from its lowest byte upwards, so the bytes 78 56 34 12 give 0x12345678
// whatever the byte order of the machine. The at calls throw on an offset past the end instead of
// reading there.
uint32_t Word(const std::vector<uint8_t>& image, uint64_t at)
{
    return static_cast<uint32_t>(image.at(at)) | (static_cast<uint32_t>(image.at(at + 1)) << 8) |
           (static_cast<uint32_t>(image.at(at + 2)) << 16) | (static_cast<uint32_t>(image.at(at + 3)) << 24);
}

// The reverse of Word: the lowest byte goes first, so 0x12345678 is stored as 78 56 34 12. It
// overwrites in place, so the image keeps its size and other offsets stay valid.
void SetWord(std::vector<uint8_t>& image, uint64_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        image.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

// The "ROOM" chunk's data offset and size.
void FindRoomChunk(const std::vector<uint8_t>& image, uint64_t* at, uint32_t* size)
{
    // The first 8 bytes are the tag and size of the outer chunk. From there each chunk has a
    // 4-byte tag, a 4-byte data size and its data, so a chunk with 100 bytes of data puts the next
    // one 108 bytes further on.
    for (uint64_t p = 8; p + 8 <= image.size(); p += 8ull + Word(image, p + 4))
        if (std::memcmp(image.data() + p, "ROOM", 4) == 0)
        {
            *at = p + 8;
            *size = Word(image, p + 4);
            return;
        }
    // FAIL returns from the function it stands in, which is why this helper returns void and hands
    // its results back through pointers.
    FAIL() << "no ROOM chunk";
}

class StoredRoom : public ::testing::Test
{
  protected:
    // The hook is a global, so it is cleared after each test; otherwise a later test would get
    // background sizes it did not ask for.
    void TearDown() override { RoomBackgroundSizeHook = nullptr; }
    TestCode code;
};
} // namespace

TEST_F(StoredRoom, NewRoomHasTheDefaults)
{
    CRoom room;
    EXPECT_EQ(room.width, 640);
    EXPECT_EQ(room.height, 480);
    EXPECT_EQ(room.speed, 30);
    EXPECT_EQ(room.colour, 0xC0C0C0);
    EXPECT_TRUE(room.showColour);
    EXPECT_FALSE(room.viewsEnabled);
    EXPECT_FALSE(room.persistent);
    EXPECT_EQ(room.caption, nullptr);
    // A view starts with the same 640 by 480 as the room, both for the part of the room it shows
    // and for its port. The -1 values mean that no object and no camera is set.
    for (const CView& v : room.views)
    {
        EXPECT_FALSE(v.visible);
        EXPECT_EQ(v.wview, 640.0f);
        EXPECT_EQ(v.hview, 480.0f);
        EXPECT_EQ(v.wport, 640);
        EXPECT_EQ(v.hport, 480);
        EXPECT_EQ(v.hborder, 32);
        EXPECT_EQ(v.vborder, 32);
        EXPECT_EQ(v.hspeed, -1);
        EXPECT_EQ(v.vspeed, -1);
        EXPECT_EQ(v.object, -1);
        EXPECT_EQ(v.cameraId, -1);
    }
    for (const RoomBackground& b : room.backgrounds)
    {
        EXPECT_FALSE(b.visible);
        EXPECT_EQ(b.index, -1);
        EXPECT_TRUE(b.htiled && b.vtiled);
        EXPECT_EQ(b.xscale, 1.0f);
        EXPECT_EQ(b.blend, 0xFFFFFF);
        EXPECT_EQ(b.alpha, 1.0f);
    }
    EXPECT_EQ(room.InstanceDefinitionCount(), 0);
    EXPECT_EQ(room.TileDefinitionCount(), 0);
}

TEST_F(StoredRoom, EveryRecordReadsBackAsWritten)
{
    // Set before the load, because the scales of stretched backgrounds checked below are worked
    // out from the sizes it reports.
    RoomBackgroundSizeHook = BackgroundSize;
    CapturedConsole console;
    TestGameData game;
    ASSERT_TRUE(game.Load(GameData_Write(Sample())));

    ASSERT_EQ(Room_Count(), 2);
    CRoom* room = Room_Get(0);
    ASSERT_NE(room, nullptr);
    EXPECT_STREQ(room->name, "rm_stage");
    EXPECT_STREQ(Room_GetName(0), "rm_stage");
    EXPECT_STREQ(room->caption, "Stage one");
    EXPECT_EQ(room->width, 1280);
    EXPECT_EQ(room->height, 720);
    EXPECT_EQ(room->speed, 60);
    EXPECT_TRUE(room->persistent);
    EXPECT_EQ(room->colour, 0x123456);
    EXPECT_FALSE(room->showColour);
    ASSERT_NE(room->creationCode, nullptr);
    // The stored number is an index into the table of compiled functions, so the 7 written by
    // Sample must lead to entry 7.
    EXPECT_EQ(room->creationCode->compiled, &CompiledCodeTable[7]);
    EXPECT_STREQ(room->creationCodeText, "");
    EXPECT_TRUE(room->viewsEnabled);
    EXPECT_TRUE(room->clearDisplay);
    EXPECT_FALSE(room->clearWindow);
    EXPECT_TRUE(room->physics);
    // The fraction is cut off towards zero: 1.75 becomes 1 and -9.5 becomes -9, where rounding
    // down would give -10.
    EXPECT_EQ(room->gravityX, 1);
    EXPECT_EQ(room->gravityY, -9);
    EXPECT_EQ(room->pixelsToMetres, 0.05f);
    EXPECT_EQ(room->recordFormat, 2);

    const RoomBackground& b0 = room->backgrounds[0];
    EXPECT_TRUE(b0.visible && b0.foreground);
    EXPECT_EQ(b0.index, 4);
    EXPECT_EQ(b0.x, 10.0f);
    EXPECT_EQ(b0.y, -20.0f);
    EXPECT_FALSE(b0.htiled);
    // Sample never sets this flag, so it still has its default of true next to the horizontal one
    // that was turned off.
    EXPECT_TRUE(b0.vtiled);
    EXPECT_EQ(b0.hspeed, 2.0f);
    EXPECT_EQ(b0.vspeed, -3.0f);
    EXPECT_EQ(b0.xscale, 2.0f); // 1280 / 640
    EXPECT_EQ(b0.yscale, 2.0f); // 720 / 360
    EXPECT_EQ(room->backgrounds[1].xscale, 1.0f);
    EXPECT_EQ(room->backgrounds[1].index, 9);
    EXPECT_EQ(room->backgrounds[2].index, -1); // slots past the list keep their defaults

    const CView& v = room->views[0];
    EXPECT_TRUE(v.visible);
    EXPECT_EQ(v.xview, 5.0f);
    EXPECT_EQ(v.yview, 6.0f);
    EXPECT_EQ(v.wview, 320.0f);
    EXPECT_EQ(v.hview, 180.0f);
    EXPECT_EQ(v.xport, 1);
    EXPECT_EQ(v.yport, 2);
    EXPECT_EQ(v.wport, 1280);
    EXPECT_EQ(v.hport, 720);
    EXPECT_EQ(v.hborder, 64);
    EXPECT_EQ(v.vborder, 48);
    EXPECT_EQ(v.hspeed, 4);
    EXPECT_EQ(v.vspeed, 3);
    EXPECT_EQ(v.object, 2);
    // Sample fills the first and the last view slot; those in between were written with defaults
    // and must not pick up values from a neighbour.
    EXPECT_FALSE(room->views[1].visible);
    EXPECT_EQ(room->views[ROOM_VIEW_SLOTS - 1].xview, 77.0f);

    ASSERT_EQ(room->InstanceDefinitionCount(), 2);
    const RoomInstanceDef* a = room->InstanceDefinition(0);
    EXPECT_EQ(a->x, 16);
    EXPECT_EQ(a->y, -32);
    EXPECT_EQ(a->objectIndex, 3);
    EXPECT_EQ(a->id, 100001);
    // An instance keeps a value that Code_GetEntry turns into the entry, whereas the room above
    // holds a pointer to its entry. An instance without such code gives null, as the next check
    // but one shows.
    ASSERT_NE(Code_GetEntry(a->creationCode), nullptr);
    EXPECT_EQ(Code_GetEntry(a->creationCode)->compiled, &CompiledCodeTable[5]);
    EXPECT_EQ(Code_GetEntry(a->preCreationCode), nullptr);
    EXPECT_EQ(a->xscale, 2.0f);
    EXPECT_EQ(a->yscale, 0.5f);
    EXPECT_EQ(a->imageSpeed, 0.25f);
    EXPECT_EQ(a->imageIndex, 4);
    EXPECT_EQ(a->colour, 0x80FF0000u);
    EXPECT_EQ(a->angle, 90.0f);
    const RoomInstanceDef* b = room->InstanceDefinition(1);
    EXPECT_EQ(b->objectIndex, -1);
    EXPECT_EQ(Code_GetEntry(b->preCreationCode)->compiled, &CompiledCodeTable[6]);
    // An index equal to the count is already outside and gives null.
    EXPECT_EQ(room->InstanceDefinition(2), nullptr);

    ASSERT_EQ(room->TileDefinitionCount(), 1);
    const RoomTileDef* t = room->TileDefinition(0);
    EXPECT_EQ(t->x, 32);
    EXPECT_EQ(t->y, 48);
    // The source of a room tile is read as a background, while the same field of a tile in an
    // asset layer is read as a sprite further down.
    EXPECT_EQ(t->background, 2);
    EXPECT_EQ(t->left, 1);
    EXPECT_EQ(t->top, 2);
    EXPECT_EQ(t->width, 16);
    EXPECT_EQ(t->height, 8);
    EXPECT_EQ(t->depth, 1000000);
    EXPECT_EQ(t->id, 10000001);
    EXPECT_EQ(t->xscale, -1.0f);
    EXPECT_EQ(t->yscale, 1.0f);
    EXPECT_EQ(t->colour, 0x7F00FF00u);

    ASSERT_EQ(room->layerCount, 5u);
    // RoomLayers_Get fills this one record again for each layer, so the checks on a layer have to
    // come before the next call. The calls are asserted because the checks after them would
    // otherwise look at the previous layer.
    RoomLayerRecord layer;
    ASSERT_TRUE(RoomLayers_Get(room, 0, &layer));
    EXPECT_STREQ(layer.name, "Background");
    EXPECT_EQ(layer.id, 10);
    EXPECT_EQ(layer.kind, ROOM_LAYER_BACKGROUND);
    EXPECT_EQ(layer.depth, 200);
    EXPECT_EQ(layer.xOffset, 1.5f);
    EXPECT_EQ(layer.vSpeed, -0.5f);
    EXPECT_FALSE(layer.visible);
    // The layer and the background inside it have separate visibility flags: the layer was hidden,
    // the background was not.
    EXPECT_TRUE(layer.background.visible);
    EXPECT_EQ(layer.background.sprite, 12);
    EXPECT_TRUE(layer.background.htiled);
    EXPECT_FALSE(layer.background.vtiled);
    EXPECT_TRUE(layer.background.stretch);
    EXPECT_EQ(layer.background.colour, 0x40ABCDEFu);
    EXPECT_EQ(layer.background.imageIndex, 2.0f);
    EXPECT_EQ(layer.background.imageSpeed, 15.0f);
    EXPECT_EQ(layer.background.speedType, 1);

    ASSERT_TRUE(RoomLayers_Get(room, 1, &layer));
    EXPECT_EQ(layer.kind, ROOM_LAYER_INSTANCES);
    ASSERT_EQ(layer.instanceCount, 2u);
    int32_t id = 0;
    EXPECT_TRUE(RoomLayers_InstanceId(layer, 1, &id));
    EXPECT_EQ(id, 100002);
    // The layer lists two ids, so index 2 is refused through the return value.
    EXPECT_FALSE(RoomLayers_InstanceId(layer, 2, &id));

    ASSERT_TRUE(RoomLayers_Get(room, 2, &layer));
    EXPECT_EQ(layer.kind, ROOM_LAYER_ASSETS);
    EXPECT_EQ(layer.depth, -100);
    ASSERT_EQ(layer.tileCount, 2u);
    RoomLayerTile lt;
    ASSERT_TRUE(RoomLayers_Tile(layer, 0, &lt));
    EXPECT_EQ(lt.sprite, 30);
    EXPECT_EQ(lt.width, 16);
    EXPECT_EQ(lt.xscale, -1.0f);
    EXPECT_EQ(lt.colour, 0x7F00FF00u);
    ASSERT_TRUE(RoomLayers_Tile(layer, 1, &lt));
    EXPECT_EQ(lt.sprite, -1);
    ASSERT_EQ(layer.spriteCount, 1u);
    RoomLayerSprite ls;
    ASSERT_TRUE(RoomLayers_Sprite(layer, 0, &ls));
    EXPECT_STREQ(ls.name, "graphic_1");
    EXPECT_EQ(ls.sprite, 31);
    EXPECT_EQ(ls.x, -4);
    EXPECT_EQ(ls.y, 9);
    EXPECT_EQ(ls.xscale, 3.0f);
    EXPECT_EQ(ls.yscale, 1.0f);
    EXPECT_EQ(ls.colour, 0xFF0000FFu);
    EXPECT_EQ(ls.imageSpeed, 0.5f);
    EXPECT_EQ(ls.speedType, 1);
    EXPECT_EQ(ls.imageIndex, 1.0f);
    EXPECT_EQ(ls.angle, 45.0f);

    ASSERT_TRUE(RoomLayers_Get(room, 3, &layer));
    EXPECT_EQ(layer.kind, ROOM_LAYER_TILEMAP);
    EXPECT_EQ(layer.tileSet, 3);
    ASSERT_EQ(layer.tilemapWidth, 3);
    ASSERT_EQ(layer.tilemapHeight, 2);
    // The same values as in Sample, in the same order. The loop also prints the index, as a wrong
    // cell would otherwise not say where it is.
    const uint32_t cells[] = {0, 1, 2, 0x80000003u, 0x7FFFFFFFu, 5};
    for (uint32_t i = 0; i < 6; ++i)
    {
        uint32_t cell = 0;
        EXPECT_TRUE(RoomLayers_Cell(layer, i, &cell));
        EXPECT_EQ(cell, cells[i]) << i;
    }
    uint32_t cell;
    EXPECT_FALSE(RoomLayers_Cell(layer, 6, &cell));

    ASSERT_TRUE(RoomLayers_Get(room, 4, &layer)); // an unknown kind has no data
    EXPECT_EQ(layer.kind, 6);
    EXPECT_STREQ(layer.name, "Effect");
    EXPECT_FALSE(RoomLayers_Get(room, 5, &layer));

    CRoom* second = Room_Get(1);
    ASSERT_NE(second, nullptr);
    // Sample gives the second room no creation code and no caption, and both come back as null
    // rather than as empty entries.
    EXPECT_EQ(second->creationCode, nullptr);
    EXPECT_EQ(second->caption, nullptr);
    EXPECT_EQ(second->layerCount, 0u);
    EXPECT_TRUE(second->clearWindow);
}

TEST_F(StoredRoom, OlderVersionsCarryNoPhysicsBlockOrLayers)
{
    // Version 5: the record ends after the tile list; record format 0 has no layer list.
    GameDataDescription d = Sample();
    d.general.version = 5;
    d.general.major = 1;
    // The format and the layers are changed together, as format 0 has no place for a layer list.
    d.rooms[0].recordFormat = 0;
    d.rooms[0].layers.clear();
    std::vector<uint8_t> image = GameData_Write(d);
    uint64_t chunk;
    uint32_t size;
    FindRoomChunk(image, &chunk, &size);
    // The chunk data starts with the room count, followed by one offset per room, so the word at 4
    // belongs to the first room. Offsets count from the start of the image, not from the chunk.
    uint32_t record = Word(image, chunk + 4);
    EXPECT_EQ(Word(image, record + 40) - record, ROOM_RECORD_BASE_SIZE); // the background list follows

    CapturedConsole console;
    TestGameData game;
    ASSERT_TRUE(game.Load(image));
    CRoom* room = Room_Get(0);
    ASSERT_NE(room, nullptr);
    // Sample turns physics on and sets gravity, so these defaults show that the settings were left
    // out and not that they happened to be zero.
    EXPECT_FALSE(room->physics);
    EXPECT_EQ(room->gravityX, 0);
    EXPECT_EQ(room->layerCount, 0u);
    EXPECT_EQ(room->InstanceDefinitionCount(), 2);
    EXPECT_EQ(room->views[0].wview, 320.0f);
}

TEST_F(StoredRoom, AnOlderVersionRecordOfTheLayerFormatKeepsItsLayerListInPlace)
{
    // Version 5 reads no physics settings, yet the words before the layer list are written so
    // that the list stays at offset 88.
    GameDataDescription d = Sample();
    // The version is lowered but the record format stays as Sample has it, so the layers are still
    // written, unlike in the test above.
    d.general.version = 5;
    d.general.major = 1;
    CapturedConsole console;
    TestGameData game;
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    CRoom* room = Room_Get(0);
    ASSERT_NE(room, nullptr);
    EXPECT_FALSE(room->physics);
    ASSERT_EQ(room->layerCount, 5u);
    RoomLayerRecord layer;
    // The tilemap layer is the fourth in the list. Reading its name and width correctly shows that
    // the list was found at the right place, not just that its count looked right.
    ASSERT_TRUE(RoomLayers_Get(room, 3, &layer));
    EXPECT_STREQ(layer.name, "Tiles");
    EXPECT_EQ(layer.kind, ROOM_LAYER_TILEMAP);
    EXPECT_EQ(layer.tilemapWidth, 3);
}

TEST_F(StoredRoom, DamagedRecordsFailTheLoadWithAMessage)
{
    const std::vector<uint8_t> image = GameData_Write(Sample());
    uint64_t chunk;
    uint32_t chunkSize;
    FindRoomChunk(image, &chunk, &chunkSize);
    const uint32_t record = Word(image, chunk + 4);
    // The words at 40, 44, 48 and 52 of a room record lead to its background, view, instance and
    // tile lists, and the one at 88 to its layers. A list starts with its count, which is why a
    // case that damages a count writes at the list offset itself.
    const uint32_t backgrounds = Word(image, record + 40), views = Word(image, record + 44),
                   instances = Word(image, record + 48), tiles = Word(image, record + 52),
                   layers = Word(image, record + 88);
    // Record offsets follow the count of the layer list, so these are the background, instance,
    // asset and tilemap layers in the order of Sample.
    const uint32_t layerAt[] = {Word(image, layers + 4), Word(image, layers + 8), Word(image, layers + 12),
                                Word(image, layers + 16)};
    // The first value lies far past the end of the image yet is still positive as a signed number.
    // The second starts inside, but leaves just 8 bytes, too few for a record, so checking the
    // start alone would not be enough.
    const uint32_t huge = 0x7FFFFFF0u, outside = static_cast<uint32_t>(image.size()) - 8;
    // One damaged word: where it is, what is written there and a part of the message the load must
    // print. For the tilemap, 0x10000 in one dimension asks for at least 131072 cells, which is
    // too many for the image. With 0x7FFFFFFF the cell count no longer fits a signed 32-bit
    // number, so the check must use wider arithmetic or it could wrap to a small size.
    struct Case
    {
        const char* what;
        uint64_t at;
        uint32_t value;
        const char* message;
    } cases[] = {
        {"room count overruns the chunk", chunk, huge, "Chunk ROOM"},
        {"room record outside", chunk + 4, outside, "record lies outside"},
        {"caption outside", record + 4, huge, "the caption lies outside"},
        {"background list outside", record + 40, huge, "the background list lies outside"},
        {"background count overruns", backgrounds, huge, "the background list lies outside"},
        {"view record outside", views + 4, outside, "the view list lies outside"},
        {"instance count overruns", instances, huge, "the instance list lies outside"},
        {"instance record outside", instances + 8, outside, "the instance list lies outside"},
        {"tile count overruns", tiles, huge, "the tile list lies outside"},
        {"layer list outside", record + 88, huge, "the layer list lies outside"},
        {"layer count overruns", layers, huge, "the layer list lies outside"},
        {"layer record outside", layers + 4, outside, "a layer record lies outside"},
        {"layer name outside", layerAt[0], huge, "a layer name lies outside"},
        {"instance ids overrun", layerAt[1] + 36, huge, "an instance layer's id list lies outside"},
        {"asset tile list outside", layerAt[2] + 36, huge, "an asset layer's tile list lies outside"},
        {"asset sprite list outside", layerAt[2] + 40, huge, "an asset layer's sprite list lies outside"},
        {"tilemap cells overrun", layerAt[3] + 40, 0x10000, "a tilemap layer's cell range lies outside"},
        {"tilemap size overflows", layerAt[3] + 40, 0x7FFFFFFF, "a tilemap layer's cell range lies outside"},
        {"tilemap size negative", layerAt[3] + 44, 0xFFFFFFFF, "a tilemap layer's cell range lies outside"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so exactly one word is wrong and the message can be tied to
        // it.
        std::vector<uint8_t> damaged = image;
        SetWord(damaged, c.at, c.value);
        CapturedConsole console;
        // Declared after the console and therefore destroyed before it.
        TestGameData game;
        EXPECT_FALSE(game.Load(damaged));
        EXPECT_TRUE(console.Contains(c.message)) << console.Text();
    }
    // A sprite element whose name lies outside.
    std::vector<uint8_t> damaged = image;
    // Follows two more offsets: the asset layer leads to its sprite list, and the word after the
    // count there leads to the first sprite, whose first word is the offset of its name.
    uint32_t spriteList = Word(image, layerAt[2] + 40);
    SetWord(damaged, Word(image, spriteList + 4), huge);
    CapturedConsole console;
    TestGameData game;
    EXPECT_FALSE(game.Load(damaged));
    EXPECT_TRUE(console.Contains("a sprite element's name lies outside")) << console.Text();
}

TEST_F(StoredRoom, EveryDamagedWordOfTheRoomChunkLoadsOrFailsWithoutReadingOutside)
{
    // Every word of the room chunk in turn set to a large value: the load either succeeds or
    // fails, and never reads outside (the sanitizers watch).
    const std::vector<uint8_t> image = GameData_Write(Sample());
    uint64_t chunk;
    uint32_t size;
    FindRoomChunk(image, &chunk, &size);
    // Goes through the chunk data one aligned word at a time and stops while a whole word is left.
    for (uint64_t at = chunk; at + 4 <= chunk + size; at += 4)
    {
        std::vector<uint8_t> damaged = image;
        // Sets the two middle bytes and keeps the outer ones, so 5 becomes 0x00FFFF05, or
        // 16776965. The sign bit does not change, so small counts and offsets turn into large
        // positive numbers.
        damaged[at + 1] = 0xFF;
        damaged[at + 2] = 0xFF;
        CapturedConsole console;
        TestGameData game;
        // The result is ignored on purpose, since some words, such as a colour or a position, may
        // hold any value and still load.
        game.Load(damaged);
    }
}

TEST_F(StoredRoom, CopiesShareTheDefinitionUnlessTheirsIsPrivate)
{
    CapturedConsole console;
    TestGameData game;
    ASSERT_TRUE(game.Load(GameData_Write(Sample())));
    const CRoom* source = Room_Get(0);

    CRoom shared;
    shared.CopyFrom(source, true);
    // The same pointer, not equal contents: a room without a definition of its own refers to that
    // of the source.
    EXPECT_EQ(shared.definition, source->definition);
    EXPECT_EQ(shared.layerCount, 5u);
    EXPECT_EQ(shared.creationCode, source->creationCode);

    CRoom own;
    // Has to come before the copy, because having a private definition is what makes CopyFrom copy
    // the contents instead of sharing the pointer.
    own.CreateEmptyDefinition();
    own.CopyFrom(source, true);
    EXPECT_TRUE(own.privateDefinition);
    ASSERT_NE(own.definition, source->definition);
    // The separate definition must hold the source's values, here the speed of 60 instead of the
    // default 30. The instance and tile checks show that the lists came along too.
    EXPECT_EQ(own.definition->speed, 60);
    ASSERT_EQ(own.InstanceDefinitionCount(), 2);
    EXPECT_EQ(own.InstanceDefinition(0)->id, 100001);
    EXPECT_EQ(own.TileDefinitionCount(), 1);

    own.CopyFrom(nullptr, true); // a null source only clears
    // The width was 1280 after the copy above, so 640 shows that the room went back to its
    // defaults.
    EXPECT_EQ(own.width, 640);
    EXPECT_EQ(own.caption, nullptr);
}
