// The live room's legacy tile table: tiles made at room start, look-up by id and by point,
// the operations on a depth, the draw-order sort, and the stored-room edits.
#include "Files/Room/Room_Class.h"

#include <gtest/gtest.h>

#include <vector>

#include "Files/Room/Room_Main.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"

namespace
{
// Fields not set here keep RoomTile's own defaults. The depth test counts on that: its rectangle
// keeps a height of 10 because yscale is left alone.
RoomTile At(float x, float y, float depth, int32_t w = 10, int32_t h = 10)
{
    RoomTile t;
    t.x = x;
    t.y = y;
    t.depth = depth;
    t.width = w;
    t.height = h;
    return t;
}

// Values come back in table order, so comparing the whole vector checks the order of the rows as
// well as their depths.
std::vector<float> Depths(CRoom& room)
{
    std::vector<float> out;
    for (int32_t i = 0; i < room.TileCount(); ++i)
        out.push_back(room.Tile(i)->depth);
    return out;
}

std::vector<int32_t> Ids(CRoom& room)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < room.TileCount(); ++i)
        out.push_back(room.Tile(i)->id);
    return out;
}
} // namespace

TEST(RoomTiles, RoomCopyBuildsTheLiveTilesFromTheDefinition)
{
    TestCode code;
    CapturedConsole console;
    TestGameData game;
    GameDataDescription d = TestGameData::Describe();
    d.general.roomOrder = {0};
    GDRoom r;
    r.name = "r";
    r.recordFormat = 0;
    GDRoomTile t;
    t.x = 3;
    t.y = 4;
    t.source = 2;
    t.left = 5;
    t.width = 16;
    t.height = 8;
    t.depth = 1000;
    t.id = 10000001;
    t.xscale = 2.0f;
    // The top byte is the alpha and the low three bytes are the blend colour. Below, 0x7F becomes
    // 127/255 and 0x00FF00 is kept as it is.
    t.colour = 0x7F00FF00u;
    r.tiles = {t};
    d.rooms = {r};
    ASSERT_TRUE(game.Load(GameData_Write(d)));

    CRoom live;
    // The last argument is passed when the source is a stored room, whose tiles exist only as
    // definition records. The plain copy further down leaves it out.
    live.CopyFrom(Room_Get(0), false, true);
    // This has to be an ASSERT, because the next line takes a pointer to row 0 and the checks
    // after it read through that pointer.
    ASSERT_EQ(live.TileCount(), 1);
    const RoomTile* tile = live.Tile(0);
    EXPECT_EQ(tile->x, 3.0f);
    EXPECT_EQ(tile->y, 4.0f);
    EXPECT_EQ(tile->depth, 1000.0f);
    EXPECT_EQ(tile->background, 2);
    EXPECT_EQ(tile->left, 5);
    EXPECT_EQ(tile->width, 16);
    EXPECT_EQ(tile->id, 10000001);
    EXPECT_EQ(tile->xscale, 2.0f);
    EXPECT_EQ(tile->blend, 0x00FF00);
    EXPECT_FLOAT_EQ(tile->alpha, 127.0f / 255.0f);
    EXPECT_TRUE(tile->visible);
    EXPECT_EQ(Room_Get(0)->TileCount(), 0); // the stored room keeps only the definition

    CRoom copy; // a plain copy takes the source's live table
    copy.CopyFrom(&live, false);
    EXPECT_EQ(Ids(copy), std::vector<int32_t>{10000001});
}

TEST(RoomTiles, InsertAndFindById)
{
    CRoom room;
    // The id counter is global. Setting it fixes the ids: each insert raises it first and then
    // uses it, so 500 gives 501 and 502.
    LastTileId = 500;
    RoomTile t = At(0, 0, 0);
    t.id = 7; // replaced by the next id
    EXPECT_EQ(room.InsertTile(&t), 0);
    // Inserting the same local tile again gives a second row with its own id, so the table holds
    // copies and not the caller's pointer.
    EXPECT_EQ(room.InsertTile(&t), 1);
    EXPECT_EQ(Ids(room), (std::vector<int32_t>{501, 502}));
    EXPECT_EQ(room.FindTileIndex(501), 0);
    EXPECT_EQ(room.FindTileIndex(502), 1);
    EXPECT_EQ(room.FindTileIndex(7), -1);
    // Removing row 0 moves tile 502 from row 1 to row 0. An index kept across a delete may
    // therefore name another tile.
    room.DeleteTile(0);
    EXPECT_EQ(room.FindTileIndex(502), 0); // the remembered index is checked, not trusted
    EXPECT_EQ(room.FindTileIndex(501), -1);
    // An index past the end or below zero is ignored, and the one remaining tile stays.
    room.DeleteTile(5);
    room.DeleteTile(-1);
    EXPECT_EQ(room.TileCount(), 1);
}

TEST(RoomTiles, OperationsOnADepthMatchItExactly)
{
    CRoom room;
    // The middle tile's 10.5 would be caught by a comparison that cut depths down to whole
    // numbers.
    for (RoomTile t : {At(0, 0, 10), At(20, 0, 10.5f), At(40, 0, 10)})
        room.InsertTile(&t);
    // Tiles 0 and 2 move to (1, 2) and (41, 2). The point checks further down use these shifted
    // positions.
    room.ShiftTiles(10, 1, 2);
    EXPECT_EQ(room.Tile(0)->x, 1.0f);
    EXPECT_EQ(room.Tile(1)->x, 20.0f);
    EXPECT_EQ(room.Tile(2)->y, 2.0f);
    room.HideTiles(10);
    EXPECT_FALSE(room.Tile(0)->visible);
    EXPECT_TRUE(room.Tile(1)->visible);
    room.ShowTiles(10);
    EXPECT_TRUE(room.Tile(2)->visible);
    // Changing a depth does not move the row: the 3 stays between the two tens until something
    // sorts the table.
    room.SetTilesDepth(10.5f, 3);
    EXPECT_EQ(Depths(room), (std::vector<float>{10, 3, 10}));
    // The scaled rectangle [41, 61) x [2, 12) holds its left and top edges only.
    room.Tile(2)->xscale = 2.0f;
    // x = 61 is the right edge and, in the next call, y = 12 is the bottom edge. Both lie outside,
    // so nothing goes.
    room.DeleteTilesAt(10, 61, 5);
    room.DeleteTilesAt(10, 50, 12);
    EXPECT_EQ(room.TileCount(), 3);
    room.DeleteTilesAt(10, 60.9f, 5);
    EXPECT_EQ(Depths(room), (std::vector<float>{10, 3}));
    // The point is exactly tile 0's top left corner after the shift, which counts as inside.
    room.DeleteTilesAt(10, 1, 2);
    EXPECT_EQ(Depths(room), std::vector<float>{3});
    room.DeleteTilesAtDepth(3);
    EXPECT_EQ(room.TileCount(), 0);
    room.DeleteTilesAtDepth(3); // nothing on an empty table
}

TEST(RoomTiles, FindAtGivesTheNearestCentreAndTheEarlierOnATie)
{
    CRoom room;
    for (RoomTile t : {At(0, 0, 5, 20, 20), At(10, 0, 5, 20, 20), At(0, 0, 6, 20, 20), At(0, 0, 5, 20, 20)})
        room.InsertTile(&t);
    // Rows 0 and 1 both cover x = 18, with centres at 10 and 20. The distances are 8 and 2, so row
    // 1 wins.
    EXPECT_EQ(room.FindTileAt(5, 18, 10), 1); // centre 20 is nearer than centre 10
    EXPECT_EQ(room.FindTileAt(5, 8, 10), 0);  // tiles 0 and 3 tie: the earlier
    EXPECT_EQ(room.FindTileAt(6, 8, 10), 2);
    EXPECT_EQ(room.FindTileAt(5, 100, 100), -1);
    EXPECT_EQ(room.FindTileAt(7, 8, 10), -1);
}

TEST(RoomTiles, SortPutsTheDeepestFirstAndKeepsEqualDepthsInOrder)
{
    CRoom room;
    for (RoomTile t : {At(0, 0, 10), At(0, 0, 100), At(0, 0, 10), At(0, 0, 50)})
        room.InsertTile(&t);
    std::vector<int32_t> ids = Ids(room);
    room.SortTiles();
    EXPECT_EQ(Depths(room), (std::vector<float>{100, 50, 10, 10}));
    // The ids tell the two tiles of depth 10 apart, which the depths cannot. Rows 0 and 2 must
    // come out in that same order.
    EXPECT_EQ(Ids(room), (std::vector<int32_t>{ids[1], ids[3], ids[0], ids[2]}));
    // A tile moving forward stops behind an earlier one of its own depth.
    CRoom again;
    for (RoomTile t : {At(0, 0, 50), At(0, 0, 10), At(0, 0, 50)})
        again.InsertTile(&t);
    ids = Ids(again);
    again.SortTiles();
    EXPECT_EQ(Ids(again), (std::vector<int32_t>{ids[0], ids[2], ids[1]}));
    CRoom empty;
    empty.SortTiles();
    EXPECT_EQ(empty.TileCount(), 0);
}

TEST(RoomTiles, StoredRoomEditsAppendRecordsWithTheNextIds)
{
    CRoom room;
    room.CreateEmptyDefinition();
    // Instances and tiles count their ids separately, so each add call below advances only its own
    // counter.
    LastInstanceId = 100020;
    LastTileId = 10000040;
    EXPECT_EQ(room.AddInstanceDefinition(5, 6, 3), 100021);
    EXPECT_EQ(room.AddTile(1, 2, 3, 4, 5, 6, 7, 8, 0.5f, 2.0f, 0xFF123456u), 10000041);
    ASSERT_EQ(room.InstanceDefinitionCount(), 1);
    const RoomInstanceDef* i = room.InstanceDefinition(0);
    EXPECT_EQ(i->x, 5);
    EXPECT_EQ(i->objectIndex, 3);
    // The caller passed neither a colour nor a creation code, so these two checks show the values
    // a new record starts with.
    EXPECT_EQ(i->colour, 0xFFFFFFFFu);
    EXPECT_EQ(i->creationCode, -1);
    ASSERT_EQ(room.TileDefinitionCount(), 1);
    // The eighth argument of AddTile ends up in depth and the tenth in yscale. Neighbouring
    // arguments differ, so a swapped pair would show.
    EXPECT_EQ(room.TileDefinition(0)->depth, 8);
    EXPECT_EQ(room.TileDefinition(0)->yscale, 2.0f);
    // Clearing the tile records must leave the instance records of the same room alone.
    room.ClearTileDefinitions();
    EXPECT_EQ(room.TileDefinitionCount(), 0);
    EXPECT_EQ(room.InstanceDefinitionCount(), 1);
}
