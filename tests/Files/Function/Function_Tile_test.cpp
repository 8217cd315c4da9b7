// The tile_* built-ins over the running room's tiles, called through the built-in table on a
// room started from loaded game data: ids continuing the game's counter, look-ups by index
// and by point, the depth-wide operations and the reports for unknown ids.
#include "Files/Function/Function_Tile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestValues.h"

using testbuiltins::CallBuiltin;
using testbuiltins::CallReal;
using testvalues::Real;

namespace
{
// Game data with two backgrounds, the tile id counter at 700 and room 0 holding one tile
// (id 650, 16 x 8 at (3, 4), depth 100), started as the running room.
class TileBuiltins : public ::testing::Test
{
  protected:
    static GameDataDescription Sample()
    {
        GameDataDescription d = TestGameData::Describe();
        d.general.tileIdCounter = 700;
        d.general.roomOrder = {0};
        GDBackground b;
        b.name = "bg_a";
        b.format = 1;
        d.backgrounds = {b, b};
        d.backgrounds[1].name = "bg_b";
        GDRoom r;
        r.name = "rm_tiles";
        r.recordFormat = 0;
        GDRoomTile t;
        t.x = 3;
        t.y = 4;
        t.source = 1;
        t.width = 16;
        t.height = 8;
        t.depth = 100;
        t.id = 650;
        r.tiles = {t};
        d.rooms = {r};
        return d;
    }
    void SetUp() override
    {
        ASSERT_TRUE(game.Load(GameData_Write(Sample()))) << console.Text();
        Function_Graphics_Register();
        StartRoom(0, false);
        ASSERT_NE(CurrentRoom, nullptr);
        ASSERT_EQ(CurrentRoom->TileCount(), 1);
    }
    void TearDown() override
    {
        EndRoom(true);
        Function_Clear();
        Room_Release();
        Room_ResetGlobals();
        TestErrors_Forget(); // the cases' reported errors
    }

    // tile_add of a 10 x 10 region of background 0 at (x, y, depth).
    double Add(double x, double y, double depth)
    {
        return CallReal("tile_add", {Real(0), Real(0), Real(0), Real(10), Real(10), Real(x), Real(y), Real(depth)});
    }

    TestCode code;
    CapturedConsole console;
    TestGameData game;
};
} // namespace

TEST_F(TileBuiltins, IdsContinueTheGameCounterAndAreNeverReused)
{
    EXPECT_EQ(CallReal("tile_get_id", {Real(0)}), 650);
    EXPECT_EQ(CallReal("tile_exists", {Real(650)}), 1); // the room's first tile
    double first = Add(0, 0, 5);
    EXPECT_EQ(first, 701);
    CallBuiltin("tile_delete", {Real(first)});
    EXPECT_EQ(CallReal("tile_exists", {Real(first)}), 0);
    EXPECT_EQ(Add(0, 0, 5), 702);
    EXPECT_EQ(CallReal("tile_get_count", {}), 2);
    EXPECT_EQ(CallReal("tile_get_id", {Real(2)}), -1); // the count as index
    EXPECT_EQ(CallReal("tile_get_id", {Real(-1)}), -1);
    EXPECT_EQ(CallReal("tile_get_id", {Real(1e12)}), -1);

    // A new tile's defaults, and a missing background.
    EXPECT_EQ(CallReal("tile_get_xscale", {Real(702)}), 1);
    EXPECT_EQ(CallReal("tile_get_blend", {Real(702)}), 0xFFFFFF);
    EXPECT_EQ(CallReal("tile_get_alpha", {Real(702)}), 1);
    EXPECT_EQ(CallReal("tile_get_visible", {Real(702)}), 1);
    EXPECT_EQ(CallReal("tile_add", {Real(7), Real(0), Real(0), Real(1), Real(1), Real(0), Real(0), Real(0)}), -1);
    EXPECT_NE(console.Text().find("Background does not exist."), std::string::npos);
    EXPECT_EQ(CallReal("tile_get_count", {}), 2);
}

TEST_F(TileBuiltins, SettersAndGettersAndUnknownIds)
{
    CallBuiltin("tile_set_position", {Real(650), Real(-2.5), Real(9)});
    CallBuiltin("tile_set_region", {Real(650), Real(1), Real(2), Real(3), Real(4)});
    CallBuiltin("tile_set_scale", {Real(650), Real(2), Real(-1)});
    CallBuiltin("tile_set_alpha", {Real(650), Real(1.5)});
    CallBuiltin("tile_set_visible", {Real(650), Real(0)});
    CallBuiltin("tile_set_background", {Real(650), Real(99)});
    const std::vector<std::pair<const char*, double>> expected = {
        {"tile_get_x", -2.5},     {"tile_get_y", 9},      {"tile_get_left", 1},    {"tile_get_top", 2},
        {"tile_get_width", 3},    {"tile_get_height", 4}, {"tile_get_xscale", 2},  {"tile_get_yscale", -1},
        {"tile_get_alpha", 1.5},  {"tile_get_visible", 0}, {"tile_get_background", 99}, {"tile_get_depth", 100},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(CallReal(name, {Real(650)}), value) << name;

    console.Clear();
    EXPECT_EQ(CallReal("tile_get_x", {Real(12345)}), 0);
    CallBuiltin("tile_set_depth", {Real(12345), Real(3)});
    CallBuiltin("tile_delete", {Real(-7)});
    EXPECT_NE(console.Text().find("Tile does not exist."), std::string::npos);
    EXPECT_EQ(CallReal("tile_get_count", {}), 1);
    EXPECT_EQ(CallReal("tile_get_depth", {Real(650)}), 100);
}

TEST_F(TileBuiltins, LayerFindPicksTheNearestCentreAndHandlesNegativeScale)
{
    double a = Add(0, 0, 5);  // centre (5, 5)
    double b = Add(4, 0, 5);  // centre (9, 5)
    double c = Add(8, 0, 5);  // centre (13, 5)
    EXPECT_EQ(CallReal("tile_layer_find", {Real(5), Real(8), Real(5)}), b);  // b nearest
    EXPECT_EQ(CallReal("tile_layer_find", {Real(5), Real(11), Real(5)}), b); // tie b / c: the earlier
    EXPECT_EQ(CallReal("tile_layer_find", {Real(5), Real(1), Real(1)}), a);
    EXPECT_EQ(CallReal("tile_layer_find", {Real(6), Real(5), Real(5)}), -1); // other depth
    EXPECT_EQ(CallReal("tile_layer_find", {Real(5), Real(18), Real(5)}), -1); // right edge excluded

    double m = Add(100, 50, 7);
    CallBuiltin("tile_set_scale", {Real(m), Real(-1), Real(1)}); // covers x 90 .. 100
    EXPECT_EQ(CallReal("tile_layer_find", {Real(7), Real(95), Real(55)}), m);
    EXPECT_EQ(CallReal("tile_layer_find", {Real(7), Real(90), Real(55)}), m);
    EXPECT_EQ(CallReal("tile_layer_find", {Real(7), Real(100), Real(55)}), -1);
    EXPECT_EQ(CallReal("tile_layer_find", {Real(7), Real(105), Real(55)}), -1);
    CallBuiltin("tile_layer_delete_at", {Real(7), Real(91), Real(51)});
    EXPECT_EQ(CallReal("tile_exists", {Real(m)}), 0);
    EXPECT_EQ(CallReal("tile_exists", {Real(c)}), 1);
}

TEST_F(TileBuiltins, IdArraysAndLayerOperations)
{
    double a = Add(0, 0, 5);
    double b = Add(20, 0, 6);
    double c = Add(40, 0, 5);
    EXPECT_EQ(testvalues::ArrayReals(CallBuiltin("tile_get_ids", {})), (std::vector<double>{650, a, b, c}));
    EXPECT_EQ(testvalues::ArrayReals(CallBuiltin("tile_get_ids_at_depth", {Real(5)})),
              (std::vector<double>{a, c}));
    EXPECT_EQ(testvalues::ArrayReals(CallBuiltin("tile_get_ids_at_depth", {Real(42)})),
              (std::vector<double>{0}));

    CallBuiltin("tile_layer_hide", {Real(5)});
    EXPECT_EQ(CallReal("tile_get_visible", {Real(a)}), 0);
    EXPECT_EQ(CallReal("tile_get_visible", {Real(b)}), 1);
    CallBuiltin("tile_layer_show", {Real(5)});
    EXPECT_EQ(CallReal("tile_get_visible", {Real(c)}), 1);
    CallBuiltin("tile_layer_shift", {Real(5), Real(3), Real(-2)});
    EXPECT_EQ(CallReal("tile_get_x", {Real(c)}), 43);
    EXPECT_EQ(CallReal("tile_get_y", {Real(c)}), -2);
    EXPECT_EQ(CallReal("tile_get_x", {Real(b)}), 20);
    CallBuiltin("tile_layer_depth", {Real(5), Real(6)});
    CallBuiltin("tile_layer_delete", {Real(77)}); // no tile at that depth: nothing changes
    EXPECT_EQ(CallReal("tile_get_count", {}), 4);
    CallBuiltin("tile_layer_delete", {Real(6)});
    EXPECT_EQ(testvalues::ArrayReals(CallBuiltin("tile_get_ids", {})), (std::vector<double>{650}));
    CallBuiltin("tile_layer_delete", {Real(100)});
    EXPECT_EQ(CallReal("tile_get_count", {}), 0);

    // With no tiles at all the array results are left as passed (undefined here).
    ScriptValue none = CallBuiltin("tile_get_ids_at_depth", {Real(5)});
    EXPECT_TRUE(none.Is(ValueKind::Undefined));
    EXPECT_EQ(Add(0, 0, 1), 704);
}

// tile_get_ids takes no argument: one passed is reported as "Incorrect argument count" and the
// result is left as passed, while the room has tiles.
TEST_F(TileBuiltins, TileIdsWithAnArgumentReportTheCountAndLeaveTheResult)
{
    ScriptValue result = CallBuiltin("tile_get_ids", {Real(0)});
    EXPECT_TRUE(result.Is(ValueKind::Undefined));
    EXPECT_NE(console.Text().find("Incorrect argument count"), std::string::npos) << console.Text();
    EXPECT_EQ(CurrentRoom->TileCount(), 1);
}

// The built-ins of several values convert them in argument order, so that a type error names the
// first wrong one; the values name the room's tile 650, its depth 100 and background 0.
TEST_F(TileBuiltins, ValuesAreReadInArgumentOrder)
{
    RuntimeErrorTrap trap;
    const struct
    {
        const char* name;
        std::vector<testbuiltins::ConvertibleValue> good;
    } cases[] = {
        {"tile_layer_shift", {{nullptr, 100}, {nullptr, 0}, {nullptr, 0}}},
        {"tile_layer_find", {{nullptr, 100}, {nullptr, 5}, {nullptr, 5}}},
        {"tile_layer_delete_at", {{nullptr, 100}, {nullptr, -50}, {nullptr, -50}}},
        {"tile_layer_depth", {{nullptr, 100}, {nullptr, 100}}},
        {"tile_set_position", {{nullptr, 650}, {nullptr, 3}, {nullptr, 4}}},
        {"tile_set_region", {{nullptr, 650}, {nullptr, 0}, {nullptr, 0}, {nullptr, 16}, {nullptr, 8}}},
        {"tile_set_scale", {{nullptr, 650}, {nullptr, 1}, {nullptr, 1}}},
        {"tile_add",
         {{nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 1}, {nullptr, 1}, {nullptr, 0}, {nullptr, 0},
          {nullptr, 9}}},
    };
    for (const auto& c : cases)
        testbuiltins::ExpectValuesReadInArgumentOrder(trap, c.name, c.good, 0);
}

namespace
{
// The fixture without its game: each case loads the sample with a bytecode program and starts
// its room.
class TileConversions : public TileBuiltins
{
  protected:
    void SetUp() override {}
};

// A setter's later argument is a script object whose valueOf deletes tile 650, the room's only
// tile, or adds tiles until the table grows: a deleted tile counts as missing (reported, nothing
// written), a tile still there takes the value. Before, the setter wrote through its pointer
// into the table's freed storage.
TEST_F(TileConversions, ATableChangedByAConvertedArgumentIsFoundAgain)
{
    const struct
    {
        const char* call;
        std::vector<std::string> args; // in order; OBJ is the object
        const char* getter;            // reads the value the object gives
    } cases[] = {
        {"tile_set_background", {"650", "OBJ"}, "tile_get_background"},
        {"tile_set_region", {"650", "0", "0", "4", "OBJ"}, "tile_get_height"},
        {"tile_set_position", {"650", "OBJ", "0"}, "tile_get_x"},
        {"tile_set_depth", {"650", "OBJ"}, "tile_get_depth"},
        {"tile_set_scale", {"650", "1", "OBJ"}, "tile_get_yscale"},
        {"tile_set_blend", {"650", "OBJ"}, "tile_get_blend"},
        {"tile_set_alpha", {"650", "OBJ"}, "tile_get_alpha"},
    };
    for (const bool grow : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.call) + (grow ? " adding" : " deleting"));
            // The object's method deletes the tile, or adds 20 tiles, and gives 1.
            std::string source = ".code convert\n.script convert\n";
            if (grow)
                for (int i = 0; i < 20; ++i)
                    source +=
                        "    push.d 100\n    conv.d.v\n    push.d 0\n    conv.d.v\n    push.d 0\n    "
                        "conv.d.v\n"
                        "    push.d 1\n    conv.d.v\n    push.d 1\n    conv.d.v\n    push.d 0\n    conv.d.v\n"
                        "    push.d 0\n    conv.d.v\n    push.d 0\n    conv.d.v\n    call.i tile_add 8\n"
                        "    popz.v\n";
            else
                source += "    push.d 650\n    conv.d.v\n    call.i tile_delete 1\n    popz.v\n";
            source += "    push.d 1\n    conv.d.v\n    ret.v\n.code main\n";
            source += CallLinesWithObject(c.call, c.args) + "    ret.v\n";
            // Each load's end takes the built-ins with it.
            JS_RegisterCompilerBuiltins();
            Function_Graphics_Register();
            TestBytecode bc(source, Sample());
            ASSERT_TRUE(bc.loaded) << bc.error;
            StartRoom(0, false);
            ASSERT_NE(CurrentRoom, nullptr);
            ASSERT_EQ(CurrentRoom->TileCount(), 1);
            console.Clear();
            ScriptValue r = bc.Run("main");
            ScriptValue_Release(&r);
            if (grow)
            {
                EXPECT_EQ(CurrentRoom->TileCount(), 21);
                EXPECT_EQ(CallReal(c.getter, {Real(650)}), 1.0);
                EXPECT_EQ(console.Text().find("Tile does not exist."), std::string::npos);
            }
            else
            {
                EXPECT_EQ(CurrentRoom->TileCount(), 0);
                EXPECT_NE(console.Text().find("Tile does not exist."), std::string::npos);
            }
            EndRoom(true);
            Room_Release();
            Room_ResetGlobals();
            TestErrors_Forget();
        }
}
} // namespace

namespace
{
// The tile getter built-ins handed one value fewer than they read, in a block of exactly that many (as a
// function value's call hands them over): the call reports the count and leaves the result
// undefined. Before, they read past the block for the last value.
TEST_F(TileBuiltins, CallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "tile_get_alpha tile_get_background tile_get_blend tile_get_depth tile_get_height tile_get_left "
        "tile_get_top tile_get_visible tile_get_width tile_get_x tile_get_xscale tile_get_y tile_get_yscale",
        testvalues::Real(0)));
}
} // namespace

namespace
{
// The setters, the table and the depth-wide built-ins handed one value fewer than they read, the
// first value naming what exists (the room's tile 650, its depth 100, background 0 and index 0):
// each reports the count, leaves the result undefined and leaves the tile as it was. Before, they
// read past the passed values (the setters only for a tile that exists).
TEST_F(TileBuiltins, CallsOfLiveTilesWithTooFewArgumentsReportTheCountAndChangeNothing)
{
    RuntimeErrorTrap trap;
    const struct
    {
        double first;
        const char* names;
    } cases[] = {
        {650, "tile_set_visible tile_set_background tile_set_region tile_set_position tile_set_depth "
              "tile_set_scale tile_set_blend tile_set_alpha tile_exists tile_delete"},
        {100, "tile_get_ids_at_depth tile_layer_hide tile_layer_show tile_layer_delete tile_layer_shift "
              "tile_layer_find tile_layer_delete_at tile_layer_depth"},
        {0, "tile_add tile_get_id"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(testbuiltins::ShortCallsAreReported(trap, nullptr, c.names, Real(c.first)));
    ASSERT_EQ(CurrentRoom->TileCount(), 1);
    const RoomTile* t = CurrentRoom->Tile(0);
    EXPECT_EQ(t->id, 650);
    EXPECT_TRUE(t->visible);
    EXPECT_EQ(t->depth, 100);
    EXPECT_EQ(t->x, 3);
    EXPECT_EQ(t->alpha, 1);
}
} // namespace
