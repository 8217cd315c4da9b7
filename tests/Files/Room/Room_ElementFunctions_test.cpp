// Element built-ins: background, sprite, tilemap and tile elements made, read and changed
// through the built-ins, the tilemap cell and pixel look-ups with layer offsets, the
// cell-value helpers and the exact wrong-count texts.
#include "Files/Room/Room_ElementFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_LayerFunctions.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Tilemap.h"
#include "Files/Runner/Runner_Reader.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Pondrel.h"
#include "Platform/MemoryManager.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Javascript/Javascript_Function.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestValues.h"

using namespace testvalues;

namespace
{
// Calls a built-in with the given arguments and returns its result.
ScriptValue Call(BuiltinFunction fn, std::initializer_list<ScriptValue> list)
{
    std::vector<ScriptValue> args(list);
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    fn(&result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    return result;
}
double CallReal(BuiltinFunction fn, std::initializer_list<ScriptValue> list)
{
    ScriptValue r = Call(fn, list);
    EXPECT_TRUE(r.Is(ValueKind::Real) || r.Is(ValueKind::Bool));
    double d = r.real;
    ScriptValue_Release(&r);
    return d;
}

// A live room with one layer "Ground" at depth 100 and a tile set of 8 tiles of 16 x 16 in
// the background table.
class ElementFunctions : public ::testing::Test
{
  protected:
    ElementFunctions()
    {
        CurrentRoom = &room;
        layer = Layer_Create(&room, 100, "Ground");
        MakeTileSet();
    }
    // The tile set's slot in the background table (again after a game load emptied it).
    void MakeTileSet()
    {
        tileSet = Background_AppendSlot();
        bytes.assign(64 + 4 * 8, 0);
        Put(20, 2);  // record format
        Put(24, 16); // tile width
        Put(28, 16); // tile height
        Put(40, 1);  // columns
        Put(44, 1);  // frames
        Put(48, 8);  // tiles
        for (size_t i = 0; i < 8; ++i)
            Put(64 + 4 * i, static_cast<uint32_t>(100 + i));
        EXPECT_TRUE(
            Background_Data(tileSet)->LoadFromGameData(GameDataReader(bytes.data(), bytes.size()), 0, true));
    }
    ~ElementFunctions() override
    {
        Room_DestroyLayers(&room);
        CurrentRoom = nullptr;
        Background_ClearTable();
        Tilemap_ResetGlobalMask();
    }
    void Put(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    // A 4 x 4 tilemap of the tile set at (x, y) on the layer.
    double NewTilemap(double x, double y)
    {
        return CallReal(F_layer_tilemap_create,
                        {Real(layer->id), Real(x), Real(y), Real(tileSet), Real(4), Real(4)});
    }

    CRoom room;
    CLayer* layer = nullptr;
    int32_t tileSet = -1;
    std::vector<uint8_t> bytes;
    RuntimeErrorTrap trap;
};

TEST(ElementFunctionsCounts, WrongArgumentCountsReportTheExactTextAndKeepTheDefault)
{
    RuntimeErrorTrap trap;
    struct Case
    {
        BuiltinFunction fn;
        int argc;
        const char* text;
        double preset;
    };
    const Case cases[] = {
        {F_layer_background_alpha, 1, "layer_background_alpha() - wrong number of arguments", -1},
        {F_layer_background_get_visible, 2, "layer_background_get_visible() - wrong number of arguments", 1},
        {F_layer_background_change, 1, "layer_background_sprite() - wrong number of arguments", -1},
        {F_layer_background_sprite, 3, "layer_background_sprite() - wrong number of arguments", -1},
        {F_layer_sprite_create, 3, "layer_sprite_create() - wrong number of arguments", -1},
        {F_layer_sprite_get_xscale, 0, "layer_sprite_get_xscale() - wrong number of arguments", 1},
        {F_layer_tilemap_get_id, 2, "layer_tilemap_get_id() - wrong number of arguments", -1},
        {F_tilemap_set, 3, "tilemap_set() - wrong number of arguments\n", 0},
        {F_tilemap_set_width, 1, "tilemap_set_width() - wrong number of arguments", -1},
        {F_tilemap_get_at_pixel, 2, "tilemap_get_at_pixel() - wrong number of arguments", -1},
        {F_tile_get_index, 0, "tilemap_tile_get_index() - wrong number of arguments", -1},
        {F_tile_set_flip, 1, "tile_set_flip() - wrong number of arguments", -1},
        {F_layer_tile_x, 1, "\"layer_tile_x\"() - wrong number of arguments", -1},
        {F_layer_tile_get_visible, 2, "\"layer_tile_get_visible\"() - wrong number of arguments", 0},
        {F_layer_tile_region, 2, "layer_tile_region() - wrong number of arguments", -1},
        {F_layer_tile_exists, 3, "layer_tile_exists() - takes one or two parameters", 0},
    };
    for (const Case& c : cases)
    {
        trap.Next();
        std::vector<ScriptValue> args(static_cast<size_t>(c.argc), Real(0));
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        c.fn(&result, nullptr, nullptr, c.argc, args.data());
        EXPECT_EQ(trap.LastReport(), c.text);
        EXPECT_EQ(result.real, c.preset) << c.text;
    }
}

TEST(ElementFunctionsCells, CellValueMembers)
{
    struct Case
    {
        BuiltinFunction fn;
        double value;
        double on;
        double expected;
    };
    const Case cases[] = {
        {F_tile_get_index, -1, 0, 524287},
        {F_tile_get_flip, -1, 0, 1},
        {F_tile_get_mirror, 0x10000000, 0, 1},
        {F_tile_get_rotate, 0x20000000, 0, 0},
        {F_tile_get_empty, 0x70000000, 0, 1},
        {F_tile_get_empty, 3, 0, 0},
        {F_tile_set_empty, 0x10000005, 0, 0x10000000},
        {F_tile_set_flip, 5, 0.6, 0x20000005},
        {F_tile_set_flip, 0x20000005, 0.5, 5}, // 0.5 is not on
        {F_tile_set_mirror, 5, 1, 0x10000005},
        {F_tile_set_rotate, 5, 1, 0x40000005},
        {F_tile_set_index, 0x10000005, 9, 0x10000009},
        {F_tile_set_index, -1, 5, -524283}, // 0xFFF80005 reads back signed
    };
    for (const Case& c : cases)
    {
        bool one = c.fn == F_tile_get_index || c.fn == F_tile_get_flip || c.fn == F_tile_get_mirror ||
                   c.fn == F_tile_get_rotate || c.fn == F_tile_get_empty || c.fn == F_tile_set_empty;
        double got = one ? CallReal(c.fn, {Real(c.value)}) : CallReal(c.fn, {Real(c.value), Real(c.on)});
        EXPECT_EQ(got, c.expected) << c.value << " " << c.on;
    }
    Tilemap_GlobalMask = 0x7FFFFFFF;
    EXPECT_EQ(CallReal(F_tilemap_set_global_mask, {Real(7)}), -1);
    EXPECT_EQ(CallReal(F_tilemap_get_global_mask, {}), 7);
    CallReal(F_tilemap_set_global_mask, {Real(4294967295.0)}); // every bit, the top one too
    EXPECT_EQ(CallReal(F_tilemap_get_global_mask, {}), 4294967295.0);
    Tilemap_ResetGlobalMask();
}

// The two-value cell members convert their values in argument order, so that a type error
// names the first wrong one.
TEST(ElementFunctionsCells, CellValueMembersReadTheirValuesInArgumentOrder)
{
    RuntimeErrorTrap trap;
    Function_Clear();
    RoomLayers_Register();
    for (const char* name : {"tile_set_index", "tile_set_flip", "tile_set_mirror", "tile_set_rotate"})
        testbuiltins::ExpectValuesReadInArgumentOrder(trap, name, {{nullptr, 5}, {nullptr, 1}}, 0);
    Function_Clear();
}

TEST_F(ElementFunctions, BackgroundElementsAreCreatedReadAndChanged)
{
    double id = CallReal(F_layer_background_create, {Str("ground"), Real(12)});
    ASSERT_GE(id, 0);
    EXPECT_EQ(CallReal(F_layer_background_get_sprite, {Real(id)}), 12);
    EXPECT_EQ(CallReal(F_layer_background_get_blend, {Real(id)}), -1); // white, signed
    EXPECT_EQ(CallReal(F_layer_background_get_visible, {Real(id)}), 1);
    EXPECT_EQ(CallReal(F_layer_background_get_xscale, {Real(id)}), 1);
    EXPECT_EQ(CallReal(F_layer_background_get_speed, {Real(id)}), 1);
    EXPECT_EQ(CallReal(F_layer_background_exists, {Real(layer->id), Real(id)}), 1);
    EXPECT_EQ(CallReal(F_layer_background_alpha, {Real(id), Real(0.25)}), -1);
    EXPECT_EQ(CallReal(F_layer_background_get_alpha, {Real(id)}), 0.25);
    CallReal(F_layer_background_visible, {Real(id), Real(0.3)}); // not above 0.5: false
    EXPECT_EQ(CallReal(F_layer_background_get_visible, {Real(id)}), 0);
    CallReal(F_layer_background_change, {Real(id), Real(4)});
    EXPECT_EQ(CallReal(F_layer_background_get_sprite, {Real(id)}), 4);
    CallReal(F_layer_background_htiled, {Real(id), Real(1)});
    EXPECT_EQ(CallReal(F_layer_background_get_htiled, {Real(id)}), 1);
    // Made without a name: not found by the layer's name.
    EXPECT_EQ(CallReal(F_layer_background_get_id, {Real(layer->id)}), -1);
    Room_FindLayerElement(&room, static_cast<int32_t>(id), nullptr)->name = layer->name;
    EXPECT_EQ(CallReal(F_layer_background_get_id, {Str("GROUND")}), id);
    // The element named like the layer is a background: the other kinds' look-ups find none.
    EXPECT_EQ(CallReal(F_layer_tilemap_get_id, {Str("Ground")}), -1);
    EXPECT_EQ(CallReal(F_layer_sprite_get_id, {Real(layer->id), Str("ground")}), -1);
    // An id with a fraction names the element of its whole part.
    EXPECT_EQ(CallReal(F_layer_background_get_sprite, {Real(id + 0.75)}), 4);
    // A sprite member on a background's id changes nothing.
    CallReal(F_layer_sprite_x, {Real(id), Real(50)});
    EXPECT_EQ(CallReal(F_layer_sprite_get_x, {Real(id)}), 0);
    CallReal(F_layer_background_destroy, {Real(id)});
    EXPECT_EQ(CallReal(F_layer_background_exists, {Real(layer->id), Real(id)}), 0);
    EXPECT_EQ(trap.console.Text(), "");
    EXPECT_FALSE(trap.Reported());
}

TEST_F(ElementFunctions, UnknownElementsGiveTheGettersDefaultsSilently)
{
    struct Case
    {
        BuiltinFunction fn;
        double expected;
    };
    const Case cases[] = {{F_layer_background_get_visible, 1}, {F_layer_background_get_xscale, 1},
                          {F_layer_background_get_index, -1},  {F_layer_background_get_alpha, 0},
                          {F_layer_sprite_get_yscale, 1},      {F_layer_sprite_get_sprite, -1},
                          {F_layer_sprite_get_index, -1},      {F_layer_sprite_get_alpha, 0},
                          {F_layer_tile_get_xscale, 1},        {F_layer_tile_get_region, -1},
                          {F_tilemap_get_width, -1},           {F_tilemap_get_mask, -1}};
    for (const Case& c : cases)
    {
        ScriptValue r = Call(c.fn, {Real(999)});
        EXPECT_TRUE(r.Is(ValueKind::Real));
        EXPECT_EQ(r.real, c.expected);
    }
    EXPECT_EQ(trap.console.Text(), "");
    EXPECT_FALSE(trap.Reported());
}

TEST_F(ElementFunctions, SpriteElementsAreCreatedReadAndChanged)
{
    double id = CallReal(F_layer_sprite_create, {Real(layer->id), Real(10), Real(20), Real(3)});
    ASSERT_GE(id, 0);
    EXPECT_EQ(CallReal(F_layer_sprite_get_x, {Real(id)}), 10);
    EXPECT_EQ(CallReal(F_layer_sprite_get_y, {Real(id)}), 20);
    EXPECT_EQ(CallReal(F_layer_sprite_get_sprite, {Real(id)}), 3);
    EXPECT_EQ(CallReal(F_layer_sprite_get_blend, {Real(id)}), 4294967295.0); // white, unsigned
    CallReal(F_layer_sprite_angle, {Real(id), Real(90)});
    EXPECT_EQ(CallReal(F_layer_sprite_get_angle, {Real(id)}), 90);
    EXPECT_EQ(CallReal(F_layer_sprite_exists, {Str("Ground"), Real(id)}), 1);
    Room_FindLayerElement(&room, static_cast<int32_t>(id), nullptr)->name = "Hero";
    EXPECT_EQ(CallReal(F_layer_sprite_get_id, {Real(layer->id), Str("hero")}), id);
    // One-argument layer_tile_exists sees an element of any kind.
    EXPECT_EQ(CallReal(F_layer_tile_exists, {Real(id)}), 1);
    EXPECT_EQ(CallReal(F_layer_tile_exists, {Real(layer->id), Real(id)}), 0);

    EXPECT_EQ(CallReal(F_layer_sprite_create, {Str("nowhere"), Real(0), Real(0), Real(0)}), -1);
    EXPECT_EQ(trap.console.Text(),
              "layer_sprite_create() - could not find specified layer in current room\n");
}

TEST_F(ElementFunctions, TileElementsAreCreatedReadAndDestroyedByAnyDestroyer)
{
    double id = CallReal(F_layer_tile_create,
                         {Real(layer->id), Real(5), Real(6), Real(2), Real(16), Real(32), Real(8), Real(9)});
    ASSERT_GE(id, 0);
    EXPECT_EQ(CallReal(F_layer_tile_get_visible, {Real(id)}), 1);
    EXPECT_EQ(CallReal(F_layer_tile_get_blend, {Real(id)}), 4294967295.0);
    ScriptValue region = Call(F_layer_tile_get_region, {Real(id)});
    ASSERT_TRUE(region.Is(ValueKind::Array));
    const double expected[4] = {16, 32, 8, 9};
    for (int32_t i = 0; i < 4; ++i)
    {
        ScriptValue element{};
        ASSERT_TRUE(ScriptValue_GetElement(&element, &region, i));
        EXPECT_EQ(element.real, expected[i]);
    }
    ScriptValue_Release(&region);
    CallReal(F_layer_tile_visible, {Real(id), Real(0)});
    EXPECT_EQ(CallReal(F_layer_tile_get_visible, {Real(id)}), 0);
    CallReal(F_layer_tile_visible, {Real(id), Real(0.3)}); // any non-zero value shows it
    EXPECT_EQ(CallReal(F_layer_tile_get_visible, {Real(id)}), 1);
    CallReal(F_layer_tile_blend, {Real(id), Real(4294967296.0 + 255.7)}); // low 32 bits of 2^32 + 255
    EXPECT_EQ(CallReal(F_layer_tile_get_blend, {Real(id)}), 255);
    EXPECT_EQ(CallReal(F_layer_tile_exists, {Str("Ground"), Real(id)}), 1);
    CallReal(F_layer_sprite_destroy, {Real(id)}); // removes an element of any kind
    EXPECT_EQ(CallReal(F_layer_tile_exists, {Real(id)}), 0);
    EXPECT_EQ(trap.console.Text(), "");
}

TEST_F(ElementFunctions, TilemapSetChecksTheMaskedIndexAgainstTheTileSet)
{
    // A map of 3 x 2: cell (2, 1) is inside, (1, 2) outside.
    double wide = CallReal(F_layer_tilemap_create,
                           {Real(layer->id), Real(0), Real(0), Real(tileSet), Real(3), Real(2)});
    EXPECT_EQ(CallReal(F_tilemap_get_width, {Real(wide)}), 3);
    EXPECT_EQ(CallReal(F_tilemap_get_height, {Real(wide)}), 2);
    EXPECT_EQ(CallReal(F_tilemap_get, {Real(wide), Real(2), Real(1)}), 0);
    EXPECT_EQ(CallReal(F_tilemap_get, {Real(wide), Real(1), Real(2)}), -1);

    double id = NewTilemap(0, 0);
    ASSERT_GE(id, 0);
    EXPECT_EQ(CallReal(F_tilemap_get_width, {Real(id)}), 4);
    EXPECT_EQ(CallReal(F_tilemap_get_mask, {Real(id)}), 0x7FFFFFFF);
    CallReal(F_tilemap_set_mask, {Real(id), Real(0x7FFFFFF8)});
    EXPECT_EQ(CallReal(F_tilemap_get_mask, {Real(id)}), 0x7FFFFFF8); // every bit kept

    ScriptValue r = Call(F_tilemap_set, {Real(id), Real(9), Real(1), Real(1)});
    EXPECT_TRUE(r.Is(ValueKind::Bool));
    EXPECT_EQ(r.real, 0);
    EXPECT_EQ(trap.console.Text(), "tilemap_set() - tile index outside tile set size\n");
    trap.Next();
    EXPECT_EQ(CallReal(F_tilemap_set, {Real(id), Real(7), Real(1), Real(1)}), 1); // masked index 0
    EXPECT_EQ(CallReal(F_tilemap_get, {Real(id), Real(1), Real(1)}), 7);
    EXPECT_EQ(CallReal(F_tilemap_set, {Real(id), Real(1), Real(4), Real(0)}), 0); // outside: silent
    EXPECT_EQ(trap.console.Text(), "");

    // Without a tile set nothing is checked; a stored 0xFFFFFFFF reads back unsigned.
    CallReal(F_tilemap_tileset, {Real(id), Real(77)});
    EXPECT_EQ(CallReal(F_tilemap_set, {Real(id), Real(-1), Real(2), Real(2)}), 1);
    EXPECT_EQ(CallReal(F_tilemap_get, {Real(id), Real(2), Real(2)}), 4294967295.0);
    trap.Next();
    CallReal(F_tilemap_get_tile_width, {Real(id)});
    EXPECT_EQ(trap.LastReport(), "tilemap_get_tile_width() - could not find tileset for this map");

    trap.Next();
    EXPECT_EQ(CallReal(F_tilemap_set, {Real(999), Real(1), Real(0), Real(0)}), 0);
    EXPECT_EQ(trap.console.Text(), "tilemap_set() - couldn't find specified tilemap\n");
}

TEST_F(ElementFunctions, PixelLookUpsAddTheLayerOffsets)
{
    layer->xoffset = 5;
    layer->yoffset = 3;
    double id = NewTilemap(10, 20); // cells start at (15, 23); 64 x 64 pixels
    EXPECT_EQ(CallReal(F_tilemap_set, {Real(id), Real(2), Real(0), Real(0)}), 1);
    EXPECT_EQ(CallReal(F_tilemap_set, {Real(id), Real(6), Real(1), Real(0)}), 1);
    EXPECT_EQ(CallReal(F_tilemap_set, {Real(id), Real(3), Real(3), Real(3)}), 1);
    struct Case
    {
        double x, y, value, cx, cy;
    };
    const Case cases[] = {
        {15, 23, 2, 0, 0},      {30.9, 23, 2, 0, 0},  {31, 23, 6, 1, 0},
        {78.9, 86.9, 3, 3, 3},  {79, 23, -1, -1, -1}, // the right edge is outside
        {14.9, 23, -1, -1, -1}, {15, 87, -1, -1, -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CallReal(F_tilemap_get_at_pixel, {Real(id), Real(c.x), Real(c.y)}), c.value)
            << c.x << "," << c.y;
        EXPECT_EQ(CallReal(F_tilemap_get_cell_x_at_pixel, {Real(id), Real(c.x), Real(c.y)}), c.cx);
        EXPECT_EQ(CallReal(F_tilemap_get_cell_y_at_pixel, {Real(id), Real(c.x), Real(c.y)}), c.cy);
    }
    // Integer arguments take the general getters' path.
    EXPECT_EQ(CallReal(F_tilemap_get_at_pixel, {Int32(static_cast<int32_t>(id)), Int32(31), Int32(23)}), 6);
    EXPECT_EQ(CallReal(F_tilemap_set_at_pixel, {Real(id), Real(5), Real(47), Real(39)}), 1);
    EXPECT_EQ(CallReal(F_tilemap_get, {Real(id), Real(2), Real(1)}), 5);
    EXPECT_EQ(trap.console.Text(), "");

    EXPECT_EQ(CallReal(F_tilemap_get_at_pixel, {Real(999), Real(0), Real(0)}), -1);
    EXPECT_EQ(trap.console.Text(), "tilemap_get_at_pixel() - couldn't find specified tilemap\n");
    trap.Next();
    CallReal(F_tilemap_tileset, {Real(id), Real(77)});
    EXPECT_EQ(CallReal(F_tilemap_get_at_pixel, {Real(id), Real(15), Real(23)}), -1);
    EXPECT_EQ(trap.LastReport(), "tilemap_get_at_pixel() - could not find tileset for this map");
}

TEST_F(ElementFunctions, ResizingATilemapKeepsCellsInPlace)
{
    // A 4 x 4 map whose cell (cx, cy) holds tile 1 + cx with the row in the bits above the
    // index (the tile set has 8 tiles).
    double id = NewTilemap(0, 0);
    auto value = [](int32_t cx, int32_t cy) { return static_cast<double>(1 + cx + (cy << 19)); };
    auto cells = [&](int32_t width, int32_t height)
    {
        EXPECT_EQ(CallReal(F_tilemap_get_width, {Real(id)}), width);
        EXPECT_EQ(CallReal(F_tilemap_get_height, {Real(id)}), height);
        std::vector<double> all;
        for (int32_t cy = 0; cy < height; ++cy)
            for (int32_t cx = 0; cx < width; ++cx)
                all.push_back(CallReal(F_tilemap_get, {Real(id), Real(cx), Real(cy)}));
        return all;
    };
    for (int32_t cy = 0; cy < 4; ++cy)
        for (int32_t cx = 0; cx < 4; ++cx)
            CallReal(F_tilemap_set, {Real(id), Real(value(cx, cy)), Real(cx), Real(cy)});
    CallReal(F_tilemap_set_width, {Real(id), Real(2)});
    CallReal(F_tilemap_set_height, {Real(id), Real(5)});
    EXPECT_EQ(cells(2, 5), (std::vector<double>{value(0, 0), value(1, 0), value(0, 1), value(1, 1), value(0, 2),
                                                value(1, 2), value(0, 3), value(1, 3), 0, 0}));
    CallReal(F_tilemap_set_width, {Real(id), Real(-3)}); // below 1 becomes 1
    CallReal(F_tilemap_set_width, {Real(id), Real(3)});
    EXPECT_EQ(cells(3, 5), (std::vector<double>{value(0, 0), 0, 0, value(0, 1), 0, 0, value(0, 2), 0, 0, value(0, 3),
                                                0, 0, 0, 0, 0}));
}

// Resizing to the size a tilemap already has changes nothing: the same cell array stays, and
// a tilemap that has lost its cells is still reported as corrupted afterwards.
TEST_F(ElementFunctions, ResizingATilemapToItsOwnSizeChangesNothing)
{
    double id = NewTilemap(0, 0);
    CallReal(F_tilemap_set, {Real(id), Real(5), Real(3), Real(3)});
    auto* tm = static_cast<CLayerTilemapElement*>(Room_FindLayerElement(&room, static_cast<int32_t>(id), nullptr));
    ASSERT_NE(tm, nullptr);
    const uint32_t* before = tm->cells;
    CallReal(F_tilemap_set_width, {Real(id), Real(4)});
    EXPECT_EQ(tm->cells, before);
    CallReal(F_tilemap_set_height, {Real(id), Real(4)});
    EXPECT_EQ(tm->cells, before);
    EXPECT_EQ(CallReal(F_tilemap_get, {Real(id), Real(3), Real(3)}), 5);

    CallReal(F_tilemap_set_height, {Real(id), Real(0)}); // 0 becomes 1: a new size
    ASSERT_NE(tm->cells, nullptr);
    EXPECT_NE(tm->cells, before);
    MemoryManager::Free(tm->cells);
    tm->cells = nullptr;
    trap.Next();
    CallReal(F_tilemap_set_height, {Real(id), Real(-7)}); // 1 again: nothing happens
    CallReal(F_tilemap_set_width, {Real(id), Real(4)});
    EXPECT_EQ(tm->cells, nullptr);
    EXPECT_EQ(CallReal(F_tilemap_get, {Real(id), Real(0), Real(0)}), -1);
    EXPECT_EQ(trap.LastReport(), "tilemap_get() - tilemap element corrupted");
}

TEST_F(ElementFunctions, TilemapsAreFoundByTheLayerNameResizedAndCleared)
{
    double id = NewTilemap(0, 0);
    EXPECT_EQ(CallReal(F_layer_tilemap_get_id, {Real(layer->id)}), -1); // nameless: silent
    EXPECT_EQ(trap.console.Text(), "");
    Room_FindLayerElement(&room, static_cast<int32_t>(id), nullptr)->name = layer->name;
    EXPECT_EQ(CallReal(F_layer_tilemap_get_id, {Str("ground")}), id);
    EXPECT_EQ(CallReal(F_layer_tilemap_exists, {Real(layer->id), Real(id)}), 1);
    EXPECT_EQ(CallReal(F_layer_tilemap_get_id, {Str("missing")}), -1);
    EXPECT_EQ(trap.console.Text(), "layer_tilemap_get_id() - specified tilemap not found\n");

    CallReal(F_tilemap_set, {Real(id), Real(4), Real(1), Real(1)});
    CallReal(F_tilemap_set_width, {Real(id), Real(2)});
    CallReal(F_tilemap_set_height, {Real(id), Real(0)}); // below 1 becomes 1
    EXPECT_EQ(CallReal(F_tilemap_get_width, {Real(id)}), 2);
    EXPECT_EQ(CallReal(F_tilemap_get_height, {Real(id)}), 1);
    CallReal(F_tilemap_set_height, {Real(id), Real(3)});
    EXPECT_EQ(CallReal(F_tilemap_get, {Real(id), Real(1), Real(1)}), 0); // dropped, then regrown empty
    CallReal(F_tilemap_clear, {Real(id), Real(3)});
    for (int32_t cy = 0; cy < 3; ++cy)
        EXPECT_EQ(CallReal(F_tilemap_get, {Real(id), Real(1), Real(cy)}), 3);
    CallReal(F_tilemap_clear, {Real(id), Real(0x30000002)}); // the flag bits are kept
    EXPECT_EQ(CallReal(F_tilemap_get, {Real(id), Real(0), Real(2)}), 0x30000002);

    // A tilemap of 0 cells is reported as corrupted where cells are read.
    trap.Next();
    double empty = CallReal(F_layer_tilemap_create,
                            {Real(layer->id), Real(0), Real(0), Real(tileSet), Real(0), Real(5)});
    EXPECT_EQ(CallReal(F_tilemap_get, {Real(empty), Real(0), Real(0)}), -1);
    EXPECT_EQ(trap.LastReport(), "tilemap_get() - tilemap element corrupted");
    trap.Next();
    EXPECT_EQ(CallReal(F_tilemap_set, {Real(empty), Real(1), Real(0), Real(0)}), 0);
    EXPECT_EQ(trap.console.Text(), "tilemap_set() - tilemap is 0 by 0, not setting anything\n");
    CallReal(F_layer_tilemap_destroy, {Real(empty)});
    EXPECT_EQ(CallReal(F_layer_tilemap_exists, {Real(layer->id), Real(empty)}), 0);
}
// Negative sizes give no cells (their product would otherwise size an array that the
// cell loops index with the negative width).
TEST_F(ElementFunctions, NegativeTilemapSizesHoldNoCells)
{
    double id = CallReal(F_layer_tilemap_create,
                         {Real(layer->id), Real(0), Real(0), Real(tileSet), Real(-2), Real(-3)});
    ASSERT_GE(id, 0);
    EXPECT_EQ(CallReal(F_tilemap_set, {Real(id), Real(1), Real(0), Real(0)}), 0);
    EXPECT_EQ(trap.console.Text(), "tilemap_set() - tilemap is 0 by 0, not setting anything\n");
    EXPECT_EQ(CallReal(F_tilemap_get_at_pixel, {Real(id), Real(0), Real(0)}), -1);
    EXPECT_EQ(trap.LastReport(), "tilemap_get_at_pixel() - tilemap element corrupted");
}

// The global mask narrows the index the setters check against the tile set; a tilemap's own
// mask reads back as it was set, and the value is stored whole.
TEST_F(ElementFunctions, TheGlobalMaskNarrowsTheIndexTheSettersCheck)
{
    double id = NewTilemap(0, 0);
    CallReal(F_tilemap_set_global_mask, {Real(0x7FFFFFF0)});
    // 9 is outside a set of 8 tiles, but its masked index 0 is inside.
    EXPECT_EQ(CallReal(F_tilemap_set, {Real(id), Real(9), Real(0), Real(0)}), 1);
    EXPECT_EQ(CallReal(F_tilemap_get, {Real(id), Real(0), Real(0)}), 9);
    EXPECT_EQ(CallReal(F_tilemap_set_at_pixel, {Real(id), Real(10), Real(16), Real(0)}), 1);
    EXPECT_EQ(CallReal(F_tilemap_get, {Real(id), Real(1), Real(0)}), 10);
    EXPECT_EQ(CallReal(F_tilemap_get_mask, {Real(id)}), 0x7FFFFFFF);
    EXPECT_EQ(trap.console.Text(), "");
    Tilemap_ResetGlobalMask();
    EXPECT_EQ(CallReal(F_tilemap_set, {Real(id), Real(9), Real(0), Real(1)}), 0);
    EXPECT_EQ(trap.console.Text(), "tilemap_set() - tile index outside tile set size\n");
}

struct DrawnTile
{
    int calls = 0;
    uint32_t value = 0;
    int32_t frame = 0;
    float x = 0, y = 0;
};
DrawnTile drawn;

TEST_F(ElementFunctions, DrawTileChecksTheTileSetAndIndexBeforeHandingOn)
{
    drawn = DrawnTile{};
    ElementDrawTileHook = [](const CBackground*, uint32_t value, int32_t frame, float x, float y, float)
    {
        ++drawn.calls;
        drawn.value = value;
        drawn.frame = frame;
        drawn.x = x;
        drawn.y = y;
    };
    CallReal(F_draw_tile, {Real(77), Real(1), Real(0), Real(0), Real(0)});
    EXPECT_EQ(trap.console.Text(), "draw_tile() - couldn't find specified tilemap\n");
    trap.Next();
    CallReal(F_draw_tile, {Real(tileSet), Real(8), Real(0), Real(0), Real(0)}); // 8 tiles: 0..7
    EXPECT_EQ(trap.console.Text(), "draw_tile() - tile index outside tile set count\n");
    EXPECT_EQ(drawn.calls, 0);
    CallReal(F_draw_tile, {Real(tileSet), Real(0x10000007), Real(2), Real(30), Real(40)});
    EXPECT_EQ(drawn.calls, 1);
    EXPECT_EQ(drawn.value, 0x10000007u);
    EXPECT_EQ(drawn.frame, 2);
    EXPECT_EQ(drawn.x, 30.0f);
    EXPECT_EQ(drawn.y, 40.0f);
    ElementDrawTileHook = nullptr;
}

namespace
{
struct ElementDrawnAt
{
    int calls = 0;
    float x = 0, y = 0, depth = 0;
};
ElementDrawnAt s_elementDrawnAt;
} // namespace

// draw_tile and draw_tilemap draw at the calling instance's depth, at the position given.
TEST_F(ElementFunctions, TilesAndTilemapsAreDrawnAtTheCallersDepth)
{
    double id = NewTilemap(0, 0);
    CInstance caller(0.0f, 0.0f, 1, -1, false);
    caller.depth = -35.0f;
    ElementDrawTileHook = [](const CBackground*, uint32_t, int32_t, float x, float y, float depth)
    { s_elementDrawnAt = {s_elementDrawnAt.calls + 1, x, y, depth}; };
    ElementDrawTilemapHook = [](const CLayerTilemapElement*, float x, float y, float depth)
    { s_elementDrawnAt = {s_elementDrawnAt.calls + 1, x, y, depth}; };
    struct Case
    {
        BuiltinFunction fn;
        std::vector<ScriptValue> args;
        float x, y;
    };
    const Case cases[] = {
        {F_draw_tile, {Real(tileSet), Real(1), Real(0), Real(12), Real(34)}, 12, 34},
        {F_draw_tilemap, {Real(id), Real(56), Real(78)}, 56, 78},
    };
    for (const Case& c : cases)
    {
        s_elementDrawnAt = {};
        std::vector<ScriptValue> args = c.args;
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        c.fn(&result, &caller, &caller, static_cast<int>(args.size()), args.data());
        EXPECT_EQ(s_elementDrawnAt.calls, 1);
        EXPECT_EQ(s_elementDrawnAt.x, c.x);
        EXPECT_EQ(s_elementDrawnAt.y, c.y);
        EXPECT_EQ(s_elementDrawnAt.depth, -35.0f);
    }
    ElementDrawTileHook = nullptr;
    ElementDrawTilemapHook = nullptr;
    EXPECT_EQ(trap.console.Text(), "");
}

TEST_F(ElementFunctions, ATargetRoomGetsTheElementsNotTheLiveRoom)
{
    int32_t index = Room_Add();
    CRoom* stored = Room_Get(index);
    ASSERT_NE(stored, nullptr);
    CLayer* storedLayer = Layer_Create(stored, 0, "Stored");
    LayerTargetRoom = index;
    double id =
        CallReal(F_layer_tilemap_create, {Str("stored"), Real(0), Real(0), Real(tileSet), Real(2), Real(2)});
    EXPECT_EQ(CallReal(F_tilemap_set, {Real(id), Real(6), Real(1), Real(0)}), 1);
    EXPECT_EQ(CallReal(F_tilemap_get_at_pixel, {Real(id), Real(16), Real(0)}), 6);
    CLayer* found = nullptr;
    CLayerElementBase* e = Room_FindLayerElement(stored, static_cast<int32_t>(id), &found);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(found, storedLayer);
    EXPECT_EQ(e->ready, 0); // initialised only when the room is copied into the live room
    EXPECT_EQ(Room_FindLayerElement(&room, static_cast<int32_t>(id), nullptr), nullptr);
    // A layer of the live room is not found through the target room.
    EXPECT_EQ(CallReal(F_layer_sprite_create, {Str("Ground"), Real(0), Real(0), Real(0)}), -1);
    LayerTargetRoom = -1;
    EXPECT_EQ(CallReal(F_tilemap_get_at_pixel, {Real(id), Real(16), Real(0)}), -1);
    Room_DestroyLayers(stored);
    Room_Init();
}
} // namespace

namespace
{
std::vector<double> Reals(ScriptValue* array)
{
    std::vector<double> out;
    for (int32_t i = 0; i < 8; ++i)
    {
        ScriptValue v{};
        if (!ScriptValue_GetElement(&v, array, i)) break;
        out.push_back(v.real);
        ScriptValue_Release(&v);
    }
    return out;
}
} // namespace

TEST_F(ElementFunctions, TileSetsGiveTheirTextureCoordinatesAndName)
{
    // Without a page entry: the plain coordinates and the background's own texture (none).
    ScriptValue uvs = Call(F_tileset_get_uvs, {Real(tileSet)});
    ASSERT_TRUE(uvs.Is(ValueKind::Array));
    EXPECT_EQ(Reals(&uvs), (std::vector<double>{0, 0, 1, 1, 0, 0, 1, 1}));
    ScriptValue_Release(&uvs);
    ScriptValue texture = Call(F_tileset_get_texture, {Real(tileSet)});
    EXPECT_TRUE(texture.Is(ValueKind::Pointer));
    EXPECT_EQ(texture.i64, -1);
    ScriptValue name = Call(F_tileset_get_name, {Real(tileSet)});
    EXPECT_STREQ(ScriptValue_GetStringText(&name), Background_GetName(tileSet));
    ScriptValue_Release(&name);

    // A page entry (source 8, 4; 16 x 16 from an untrimmed 32 x 16; target 2, 1, 12 x 14) on
    // a page of 64 x 32.
    // The table may hand the entry's id to the device texture, so the stand-in is a whole one.
    static DeviceTexture standIn{};
    const int32_t page = GR_Texture_Register(&standIn, 64, 32);
    ASSERT_GE(page, 0);
    std::vector<uint8_t> record(96, 0);
    record[16] = 64; // page entry offset
    const int16_t entry[11] = {8, 4, 16, 16, 2, 1, 12, 14, 32, 16, static_cast<int16_t>(page)};
    for (int i = 0; i < 11; ++i)
    {
        record[64 + 2 * i] = static_cast<uint8_t>(entry[i] & 0xFF);
        record[65 + 2 * i] = static_cast<uint8_t>((entry[i] >> 8) & 0xFF);
    }
    const int32_t paged = Background_AppendSlot();
    ASSERT_TRUE(Background_Data(paged)->LoadFromGameData(GameDataReader(record.data(), record.size()), 0, true));
    uvs = Call(F_tileset_get_uvs, {Real(paged)});
    EXPECT_EQ(Reals(&uvs), (std::vector<double>{8.0f / 64, 4.0f / 32, 20.0f / 64, 18.0f / 32, 2, 1, 0.5, 1}));
    ScriptValue_Release(&uvs);
    // The texture value is a checked handle number naming the tile set's entry, not its page.
    texture = Call(F_tileset_get_texture, {Real(paged)});
    GR_TextureValue named = GR_Texture_ResolveValue(texture.i64);
    EXPECT_EQ(named.kind, GR_TextureValueKind::Entry);
    EXPECT_EQ(named.id, page);
    ASSERT_NE(named.entry, nullptr);
    EXPECT_EQ(named.entry->x, 8);
    GR_Texture_ClearTable();
    // Without the page's texture the coordinates are not divided by a missing size.
    uvs = Call(F_tileset_get_uvs, {Real(paged)});
    EXPECT_EQ(Reals(&uvs), (std::vector<double>{0, 0, 1, 1, 2, 1, 0.5, 1}));
    ScriptValue_Release(&uvs);

    // A missing tile set: the error and no result; its name is "<undefined>".
    for (BuiltinFunction f : {F_tileset_get_uvs, F_tileset_get_texture})
    {
        trap.Next();
        ScriptValue none = Call(f, {Real(99)});
        EXPECT_TRUE(none.Is(ValueKind::Undefined));
        EXPECT_NE(trap.LastReport().find("Trying to get texture from non-existing background."), std::string::npos);
    }
    name = Call(F_tileset_get_name, {Real(99)});
    EXPECT_STREQ(ScriptValue_GetStringText(&name), "<undefined>");
    ScriptValue_Release(&name);
}

TEST_F(ElementFunctions, PixelLookUpsFollowTheTileSetSlotWhenTheTableChanges)
{
    // The look-up keeps the tile set it found last: a slot emptied and refilled at the same
    // index, with another tile size, and then a table without it, are both seen.
    double id = NewTilemap(0, 0);
    EXPECT_EQ(CallReal(F_tilemap_set, {Real(id), Real(5), Real(0), Real(0)}), 1);
    EXPECT_EQ(CallReal(F_tilemap_set, {Real(id), Real(2), Real(1), Real(0)}), 1);
    EXPECT_EQ(CallReal(F_tilemap_get_at_pixel, {Real(id), Real(16), Real(0)}), 2);

    Background_ClearTable();
    ASSERT_EQ(Background_AppendSlot(), tileSet);
    Put(24, 32); // tile width
    Put(28, 32); // tile height
    ASSERT_TRUE(Background_Data(tileSet)->LoadFromGameData(GameDataReader(bytes.data(), bytes.size()), 0, true));
    EXPECT_EQ(CallReal(F_tilemap_get_at_pixel, {Real(id), Real(16), Real(0)}), 5);
    EXPECT_EQ(CallReal(F_tilemap_get_at_pixel, {Real(id), Real(32), Real(0)}), 2);
    EXPECT_EQ(trap.console.Text(), "");

    Background_ClearTable();
    EXPECT_EQ(CallReal(F_tilemap_get_at_pixel, {Real(id), Real(16), Real(0)}), -1);
    EXPECT_EQ(trap.LastReport(), "tilemap_get_at_pixel() - could not find tileset for this map");
}

namespace
{
// The look-up by pixel asked twice (the second call reads what the first kept), both answers
// the same.
double PixelTwice(double id, double x, double y)
{
    const double first = CallReal(F_tilemap_get_at_pixel, {Real(id), Real(x), Real(y)});
    const double second = CallReal(F_tilemap_get_at_pixel, {Real(id), Real(x), Real(y)});
    EXPECT_EQ(first, second) << x << "," << y;
    return second;
}
} // namespace

TEST_F(ElementFunctions, PixelLookUpsFollowEveryChangeOfTheTilemapsPlacement)
{
    // After each look-up, a change to what it derives from (the layer's offsets, set or
    // scrolled, the tilemap's position, size and layer, the tile set's tile size changed in
    // place) is seen by the next one.
    double id = NewTilemap(0, 0);
    for (int32_t cx = 0; cx < 4; ++cx)
        ASSERT_EQ(CallReal(F_tilemap_set, {Real(id), Real(1 + cx), Real(cx), Real(0)}), 1);
    ASSERT_EQ(CallReal(F_tilemap_set, {Real(id), Real(7), Real(0), Real(1)}), 1);
    EXPECT_EQ(PixelTwice(id, 16, 0), 2);
    EXPECT_EQ(PixelTwice(id, 0, 16), 7);

    CallReal(F_layer_x, {Real(layer->id), Real(16)});
    EXPECT_EQ(PixelTwice(id, 16, 0), 1);
    EXPECT_EQ(PixelTwice(id, 8, 0), -1);
    CallReal(F_layer_y, {Real(layer->id), Real(16)});
    EXPECT_EQ(PixelTwice(id, 16, 16), 1);
    EXPECT_EQ(PixelTwice(id, 16, 0), -1);
    CallReal(F_layer_x, {Real(layer->id), Real(0)});
    CallReal(F_layer_y, {Real(layer->id), Real(0)});
    EXPECT_EQ(PixelTwice(id, 16, 0), 2);

    CallReal(F_tilemap_x, {Real(id), Real(32)});
    EXPECT_EQ(PixelTwice(id, 32, 0), 1);
    EXPECT_EQ(PixelTwice(id, 16, 0), -1);
    CallReal(F_tilemap_y, {Real(id), Real(-16)});
    EXPECT_EQ(PixelTwice(id, 32, 0), 7);
    CallReal(F_tilemap_x, {Real(id), Real(0)});
    CallReal(F_tilemap_y, {Real(id), Real(0)});
    EXPECT_EQ(PixelTwice(id, 16, 0), 2);

    // The layer scrolls by its speeds once a step.
    CallReal(F_layer_hspeed, {Real(layer->id), Real(16)});
    EXPECT_EQ(PixelTwice(id, 16, 0), 2);
    const bool version2 = Runner.version2Data;
    Runner.version2Data = true;
    Room_UpdateLayers(&room);
    Runner.version2Data = version2;
    EXPECT_EQ(PixelTwice(id, 16, 0), 1);
    CallReal(F_layer_hspeed, {Real(layer->id), Real(0)});
    CallReal(F_layer_x, {Real(layer->id), Real(0)});

    // Resized: the pixels of the new columns are inside.
    EXPECT_EQ(PixelTwice(id, 100, 0), -1);
    CallReal(F_tilemap_set_width, {Real(id), Real(8)});
    EXPECT_EQ(PixelTwice(id, 100, 0), 0);
    EXPECT_EQ(PixelTwice(id, 16, 0), 2);
    CallReal(F_tilemap_set_width, {Real(id), Real(1)});
    EXPECT_EQ(PixelTwice(id, 16, 0), -1);
    EXPECT_EQ(PixelTwice(id, 0, 0), 1);
    CallReal(F_tilemap_set_width, {Real(id), Real(4)});
    for (int32_t cx = 1; cx < 4; ++cx)
        ASSERT_EQ(CallReal(F_tilemap_set, {Real(id), Real(1 + cx), Real(cx), Real(0)}), 1);
    EXPECT_EQ(PixelTwice(id, 16, 0), 2);

    // Moved to a layer with other offsets.
    CLayer* other = Layer_Create(&room, 50, "Other");
    CallReal(F_layer_x, {Real(other->id), Real(48)});
    EXPECT_EQ(PixelTwice(id, 0, 0), 1);
    CallReal(F_layer_element_move, {Real(id), Real(other->id)});
    EXPECT_EQ(PixelTwice(id, 0, 0), -1);
    EXPECT_EQ(PixelTwice(id, 48, 0), 1);
    CallReal(F_layer_element_move, {Real(id), Real(layer->id)});
    EXPECT_EQ(PixelTwice(id, 0, 0), 1);

    // The tile set read again in place with tiles of 32 x 32 (no slot changes).
    Put(24, 32);
    Put(28, 32);
    ASSERT_TRUE(
        Background_Data(tileSet)->LoadFromGameData(GameDataReader(bytes.data(), bytes.size()), 0, true));
    EXPECT_EQ(PixelTwice(id, 16, 0), 1);
    EXPECT_EQ(PixelTwice(id, 32, 0), 2);
    EXPECT_EQ(PixelTwice(id, 100, 0), 4);
    EXPECT_EQ(trap.console.Text(), "");
}

TEST_F(ElementFunctions, PixelLookUpsOfADestroyedTilemapFindNothing)
{
    // A tilemap destroyed after a look-up is not found, and one made after it (from the
    // same pool) is read by its own id, cells and place.
    double id = NewTilemap(0, 0);
    ASSERT_EQ(CallReal(F_tilemap_set, {Real(id), Real(3), Real(1), Real(0)}), 1);
    EXPECT_EQ(PixelTwice(id, 16, 0), 3);
    CallReal(F_layer_tilemap_destroy, {Real(id)});
    EXPECT_EQ(CallReal(F_tilemap_get_at_pixel, {Real(id), Real(16), Real(0)}), -1);
    EXPECT_EQ(trap.console.Text(), "tilemap_get_at_pixel() - couldn't find specified tilemap\n");
    trap.Next();
    double again = NewTilemap(16, 0);
    ASSERT_NE(again, id);
    EXPECT_EQ(PixelTwice(again, 16, 0), 0);
    EXPECT_EQ(PixelTwice(again, 0, 0), -1);
    EXPECT_EQ(CallReal(F_tilemap_get_at_pixel, {Real(id), Real(16), Real(0)}), -1);
    EXPECT_EQ(trap.console.Text(), "tilemap_get_at_pixel() - couldn't find specified tilemap\n");
}

TEST_F(ElementFunctions, PixelLookUpsFollowTheLayersCopiedBackWithTheSameIds)
{
    // The live room's layers copied back from a saved copy keep their ids, and their records
    // come from the pools that the destroyed ones just went back to: the look-up reads the
    // copy's offsets, not those of the layer it found before.
    double id = NewTilemap(0, 0);
    ASSERT_EQ(CallReal(F_tilemap_set, {Real(id), Real(1), Real(0), Real(0)}), 1);
    ASSERT_EQ(CallReal(F_tilemap_set, {Real(id), Real(2), Real(1), Real(0)}), 1);
    CRoom saved;
    Room_CopyLayers(&saved, &room);
    CallReal(F_layer_x, {Real(layer->id), Real(16)});
    EXPECT_EQ(PixelTwice(id, 16, 0), 1);

    Room_CopyLayers(&room, &saved);
    layer = nullptr; // the fixture's layer went with the room's layers
    EXPECT_EQ(CallReal(F_tilemap_get, {Real(id), Real(1), Real(0)}), 2); // found by id again
    EXPECT_EQ(PixelTwice(id, 16, 0), 2);
    EXPECT_EQ(PixelTwice(id, 0, 0), 1);
    Room_DestroyLayers(&saved);
    EXPECT_EQ(trap.console.Text(), "");
}

// A setter's later argument is a script object whose valueOf destroys the element the first
// argument names and makes a new one of its kind on the same layer, from the record just
// returned to the pool (a background element with new settings): the value goes nowhere and
// the new element keeps its own. Before, the setters wrote to the destroyed record, so to the
// new element (a background's to its deleted settings), and the tilemap members set, read,
// cleared and resized the new tilemap's cells.
TEST_F(ElementFunctions, AnElementRemovedByAConvertedArgumentCountsAsMissing)
{
    const struct
    {
        const char* call;
        std::vector<std::string> args; // E is the element, OBJ the object
        const char* maker;             // the new element's creation, L its layer, T the tile set
        const char* getter;            // read on the new element (NEW) with GETARGS after the call
        std::vector<std::string> getArgs;
        double expected;
        double result = std::nan(""); // the call's, when checked
    } cases[] = {
        {"layer_sprite_change",
         {"E", "OBJ"},
         "layer_sprite_create L 0 0 3",
         "layer_sprite_get_sprite",
         {"NEW"},
         3},
        {"layer_sprite_xscale",
         {"E", "OBJ"},
         "layer_sprite_create L 0 0 3",
         "layer_sprite_get_xscale",
         {"NEW"},
         1},
        {"layer_sprite_x", {"E", "OBJ"}, "layer_sprite_create L 0 0 3", "layer_sprite_get_x", {"NEW"}, 0},
        {"layer_sprite_alpha",
         {"E", "OBJ"},
         "layer_sprite_create L 0 0 3",
         "layer_sprite_get_alpha",
         {"NEW"},
         1},
        {"layer_tile_xscale",
         {"E", "OBJ"},
         "layer_tile_create L 0 0 3 0 0 4 4",
         "layer_tile_get_xscale",
         {"NEW"},
         1},
        {"layer_tile_y", {"E", "OBJ"}, "layer_tile_create L 0 0 3 0 0 4 4", "layer_tile_get_y", {"NEW"}, 0},
        // The region's width (its third value) stays the new tile's.
        {"layer_tile_region",
         {"E", "0", "0", "OBJ", "9"},
         "layer_tile_create L 0 0 3 0 0 4 4",
         "layer_tile_get_region",
         {"NEW"},
         4},
        {"tilemap_x", {"E", "OBJ"}, "layer_tilemap_create L 0 0 T 4 4", "tilemap_get_x", {"NEW"}, 0},
        {"tilemap_tileset",
         {"E", "OBJ"},
         "layer_tilemap_create L 0 0 T 4 4",
         "tilemap_get_tileset",
         {"NEW"},
         0},
        {"tilemap_set_width",
         {"E", "OBJ"},
         "layer_tilemap_create L 0 0 T 4 4",
         "tilemap_get_width",
         {"NEW"},
         4},
        {"tilemap_set_mask",
         {"E", "OBJ"},
         "layer_tilemap_create L 0 0 T 4 4",
         "tilemap_get_mask",
         {"NEW"},
         static_cast<double>(TILE_DEFAULT_MASK)},
        {"tilemap_set",
         {"E", "OBJ", "0", "0"},
         "layer_tilemap_create L 0 0 T 4 4",
         "tilemap_get",
         {"NEW", "0", "0"},
         0},
        {"tilemap_set_at_pixel",
         {"E", "OBJ", "1", "1"},
         "layer_tilemap_create L 0 0 T 4 4",
         "tilemap_get",
         {"NEW", "0", "0"},
         0},
        {"tilemap_clear",
         {"E", "OBJ"},
         "layer_tilemap_create L 0 0 T 4 4",
         "tilemap_get",
         {"NEW", "0", "0"},
         0},
        // The readers answer as for a missing tilemap, not with the new one's cell.
        {"tilemap_get",
         {"E", "OBJ", "0"},
         "layer_tilemap_create L 0 0 T 4 4",
         "tilemap_get",
         {"NEW", "0", "0"},
         0,
         -1},
        {"tilemap_get_at_pixel",
         {"E", "OBJ", "1"},
         "layer_tilemap_create L 0 0 T 4 4",
         "tilemap_get",
         {"NEW", "0", "0"},
         0,
         -1},
        {"tilemap_get_cell_x_at_pixel",
         {"E", "OBJ", "1"},
         "layer_tilemap_create L 0 0 T 4 4",
         "tilemap_get",
         {"NEW", "0", "0"},
         0,
         -1},
        {"tilemap_get_cell_y_at_pixel",
         {"E", "1", "OBJ"},
         "layer_tilemap_create L 0 0 T 4 4",
         "tilemap_get",
         {"NEW", "0", "0"},
         0,
         -1},
        {"layer_background_xscale",
         {"E", "OBJ"},
         "layer_background_create L 3",
         "layer_background_get_xscale",
         {"NEW"},
         1},
        {"layer_background_sprite",
         {"E", "OBJ"},
         "layer_background_create L 3",
         "layer_background_get_sprite",
         {"NEW"},
         3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        // Each game load takes the built-ins with it, and empties the background table, whose
        // tile set comes back in slot 0 (T).
        JS_RegisterCompilerBuiltins();
        RoomLayers_Register();
        const int32_t element = LayerElementIdCounter; // the id the element made first takes
        const auto lines = [&](const std::string& call)
        {
            std::vector<std::string> words;
            for (size_t at = 0; at <= call.size();)
            {
                size_t end = std::min(call.find(' ', at), call.size());
                std::string w = call.substr(at, end - at);
                words.push_back(w == "L" ? std::to_string(layer->id) : w == "T" ? "0" : w);
                at = end + 1;
            }
            const std::string name = words[0];
            words.erase(words.begin());
            return CallLinesWithObject(name, words);
        };
        std::vector<std::string> args = c.args;
        for (std::string& a : args)
            if (a == "E") a = std::to_string(element);
        const std::string source =
            ".code convert\n.script convert\n" +
            CallLinesWithObject("layer_sprite_destroy", {std::to_string(element)}) + "    popz.v\n" +
            lines(c.maker) + "    popz.v\n    push.d 2\n    conv.d.v\n    ret.v\n.code make\n" +
            lines(c.maker) + "    ret.v\n.code main\n" + CallLinesWithObject(c.call, args) + "    ret.v\n";
        TestBytecode bc(source);
        ASSERT_TRUE(bc.loaded) << bc.error;
        CurrentRoom = &room;
        MakeTileSet();
        ASSERT_EQ(tileSet, 0);
        ScriptValue made = bc.Run("make");
        ASSERT_EQ(made.real, element);
        ScriptValue r = bc.Run("main");
        if (!std::isnan(c.result))
        {
            EXPECT_EQ(r.real, c.result);
        }
        ScriptValue_Release(&r);
        const int32_t fresh = LayerElementIdCounter - 1;
        ASSERT_NE(Room_FindLayerElement(&room, fresh, nullptr), nullptr);
        EXPECT_EQ(Room_FindLayerElement(&room, element, nullptr), nullptr);
        int32_t index = -1;
        ASSERT_TRUE(Function_Find(c.getter, &index));
        BuiltinFunctionEntry* entry = nullptr;
        BuiltinFunction getter = nullptr;
        int32_t count = 0;
        Function_GetEntry(index, &entry, &getter, &count);
        std::vector<ScriptValue> getArgs;
        for (const std::string& a : c.getArgs)
            getArgs.push_back(Real(a == "NEW" ? fresh : std::stod(a)));
        ScriptValue got;
        ScriptValue_SetUndefined(&got);
        getter(&got, nullptr, nullptr, static_cast<int>(getArgs.size()), getArgs.data());
        if (got.Is(ValueKind::Array))
        {
            ASSERT_TRUE(got.arr && got.arr->rowCount == 1 && got.arr->rows[0].length == 4);
            EXPECT_EQ(got.arr->rows[0].values[2].real, c.expected);
        }
        else
        {
            EXPECT_EQ(got.real, c.expected);
        }
        ScriptValue_Release(&got);
        CallReal(F_layer_sprite_destroy, {Real(fresh)});
        TestErrors_Forget();
    }
}

namespace
{
int32_t s_elementDrawsSeen = 0;
} // namespace

// draw_tile's and draw_tilemap's position is a script object whose valueOf deletes the tile set
// (background_delete) or destroys the tilemap: nothing is handed to the drawer. Before, the
// drawer got the deleted tile set, or the destroyed tilemap's record.
TEST_F(ElementFunctions, ATileSetOrTilemapGoneInAConvertedPositionIsNotDrawn)
{
    const struct
    {
        const char* call;
        std::vector<std::string> args;
        const char* removal;
    } cases[] = {
        {"draw_tile", {"0", "1", "0", "OBJ", "0"}, "background_delete 0"},
        {"draw_tilemap", {"E", "OBJ", "0"}, "layer_tilemap_destroy E"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        JS_RegisterCompilerBuiltins();
        RoomLayers_Register();
        Function_Resource_Register();
        const std::string element = std::to_string(LayerElementIdCounter);
        std::vector<std::string> args = c.args;
        for (std::string& a : args)
            if (a == "E") a = element;
        const std::string removal = c.removal;
        const std::string name = removal.substr(0, removal.find(' '));
        std::string what = removal.substr(removal.find(' ') + 1);
        if (what == "E") what = element;
        const std::string source = ".code convert\n.script convert\n" + CallLinesWithObject(name, {what}) +
                                   "    popz.v\n    push.d 1\n    conv.d.v\n    ret.v\n.code main\n" +
                                   CallLinesWithObject(c.call, args) + "    ret.v\n";
        TestBytecode bc(source);
        ASSERT_TRUE(bc.loaded) << bc.error;
        CurrentRoom = &room;
        MakeTileSet();
        ASSERT_EQ(tileSet, 0);
        ASSERT_EQ(NewTilemap(0, 0), std::stod(element));
        s_elementDrawsSeen = 0;
        ElementDrawTileHook = [](const CBackground*, uint32_t, int32_t, float, float, float)
        { ++s_elementDrawsSeen; };
        ElementDrawTilemapHook = [](const CLayerTilemapElement*, float, float, float)
        { ++s_elementDrawsSeen; };
        ScriptValue r = bc.Run("main");
        ScriptValue_Release(&r);
        ElementDrawTileHook = nullptr;
        ElementDrawTilemapHook = nullptr;
        EXPECT_EQ(s_elementDrawsSeen, 0);
        Room_DestroyLayers(&room);
        layer = Layer_Create(&room, 100, "Ground");
        TestErrors_Forget();
    }
}

namespace
{
// A member read by its getter through the built-in table: the real, or for an array result its
// four values' sum weighted by place (so that every value counts).
double ElementMemberRead(const char* getter, double id)
{
    ScriptValue r = testbuiltins::CallBuiltin(getter, {Real(id)});
    double out = r.real;
    if (r.Is(ValueKind::Array))
    {
        out = 0;
        for (int32_t i = 0; i < 4; ++i)
        {
            ScriptValue v{};
            if (ScriptValue_GetElement(&v, &r, i)) out += v.real * std::pow(1000.0, i);
            ScriptValue_Release(&v);
        }
    }
    ScriptValue_Release(&r);
    return out;
}

struct ElementMemberCase
{
    const char* setter;
    std::vector<double> values; // after the element's id
    const char* getter;
    double reads;
};

// Each setter called by name on a fresh element: its getter reads the value back and every
// other getter of the kind still reads what it read before.
void ExpectEachSetterChangesOnlyItsMember(const char* maker, const std::vector<ScriptValue>& makerArgs,
                                          const std::vector<const char*>& getters,
                                          const std::vector<ElementMemberCase>& cases)
{
    for (const ElementMemberCase& c : cases)
    {
        SCOPED_TRACE(c.setter);
        const double id = testbuiltins::CallReal(maker, makerArgs);
        ASSERT_GE(id, 0);
        std::vector<double> before;
        for (const char* g : getters)
            before.push_back(ElementMemberRead(g, id));
        std::vector<ScriptValue> args{Real(id)};
        for (double v : c.values)
            args.push_back(Real(v));
        EXPECT_EQ(testbuiltins::CallReal(c.setter, args), -1) << "the setters answer -1";
        for (size_t i = 0; i < getters.size(); ++i)
        {
            const bool own = std::string(getters[i]) == c.getter;
            EXPECT_EQ(ElementMemberRead(getters[i], id), own ? c.reads : before[i]) << getters[i];
        }
        testbuiltins::CallReal("layer_sprite_destroy", {Real(id)});
    }
}
} // namespace

TEST_F(ElementFunctions, EverySetterByNameChangesOnlyTheMemberItsGetterReads)
{
    Function_Clear();
    RoomLayers_Register();
    ExpectEachSetterChangesOnlyItsMember(
        "layer_background_create", {Real(layer->id), Real(3)},
        {"layer_background_get_visible", "layer_background_get_sprite", "layer_background_get_htiled",
         "layer_background_get_vtiled", "layer_background_get_xscale", "layer_background_get_yscale",
         "layer_background_get_stretch", "layer_background_get_blend", "layer_background_get_alpha",
         "layer_background_get_index", "layer_background_get_speed"},
        {
            {"layer_background_visible", {0}, "layer_background_get_visible", 0},
            {"layer_background_sprite", {7}, "layer_background_get_sprite", 7},
            {"layer_background_change", {8}, "layer_background_get_sprite", 8},
            {"layer_background_htiled", {1}, "layer_background_get_htiled", 1},
            {"layer_background_vtiled", {1}, "layer_background_get_vtiled", 1},
            {"layer_background_xscale", {2.5}, "layer_background_get_xscale", 2.5},
            {"layer_background_yscale", {3.5}, "layer_background_get_yscale", 3.5},
            {"layer_background_stretch", {1}, "layer_background_get_stretch", 1},
            {"layer_background_blend", {255}, "layer_background_get_blend", 255},
            // A colour given unsigned keeps its low 32 bits: white with every bit reads -1.
            {"layer_background_blend", {4294967295.0}, "layer_background_get_blend", -1},
            {"layer_background_alpha", {0.5}, "layer_background_get_alpha", 0.5},
            {"layer_background_index", {2}, "layer_background_get_index", 2},
            {"layer_background_speed", {0.25}, "layer_background_get_speed", 0.25},
        });
    ExpectEachSetterChangesOnlyItsMember(
        "layer_sprite_create", {Real(layer->id), Real(10), Real(20), Real(3)},
        {"layer_sprite_get_sprite", "layer_sprite_get_index", "layer_sprite_get_speed", "layer_sprite_get_xscale",
         "layer_sprite_get_yscale", "layer_sprite_get_angle", "layer_sprite_get_blend", "layer_sprite_get_alpha",
         "layer_sprite_get_x", "layer_sprite_get_y"},
        {
            {"layer_sprite_change", {6}, "layer_sprite_get_sprite", 6},
            {"layer_sprite_index", {2}, "layer_sprite_get_index", 2},
            {"layer_sprite_speed", {0.5}, "layer_sprite_get_speed", 0.5},
            {"layer_sprite_xscale", {2.5}, "layer_sprite_get_xscale", 2.5},
            {"layer_sprite_yscale", {3.5}, "layer_sprite_get_yscale", 3.5},
            {"layer_sprite_angle", {45}, "layer_sprite_get_angle", 45},
            {"layer_sprite_blend", {255}, "layer_sprite_get_blend", 255},
            {"layer_sprite_blend", {4294967295.0 + 256.0}, "layer_sprite_get_blend", 255},
            {"layer_sprite_alpha", {0.25}, "layer_sprite_get_alpha", 0.25},
            {"layer_sprite_x", {-7}, "layer_sprite_get_x", -7},
            {"layer_sprite_y", {33}, "layer_sprite_get_y", 33},
        });
    ExpectEachSetterChangesOnlyItsMember(
        "layer_tile_create", {Real(layer->id), Real(5), Real(6), Real(2), Real(16), Real(32), Real(8), Real(9)},
        {"layer_tile_get_sprite", "layer_tile_get_xscale", "layer_tile_get_yscale", "layer_tile_get_blend",
         "layer_tile_get_alpha", "layer_tile_get_x", "layer_tile_get_y", "layer_tile_get_visible",
         "layer_tile_get_region"},
        {
            {"layer_tile_change", {4}, "layer_tile_get_sprite", 4},
            {"layer_tile_xscale", {2.5}, "layer_tile_get_xscale", 2.5},
            {"layer_tile_yscale", {3.5}, "layer_tile_get_yscale", 3.5},
            {"layer_tile_blend", {255}, "layer_tile_get_blend", 255},
            {"layer_tile_alpha", {0.5}, "layer_tile_get_alpha", 0.5},
            {"layer_tile_x", {-3}, "layer_tile_get_x", -3},
            {"layer_tile_y", {44}, "layer_tile_get_y", 44},
            {"layer_tile_visible", {0}, "layer_tile_get_visible", 0},
            // [left, top, width, height] = [1, 2, 3, 4]
            {"layer_tile_region", {1, 2, 3, 4}, "layer_tile_get_region", 1 + 2e3 + 3e6 + 4e9},
        });
    Function_Clear();
    EXPECT_EQ(trap.console.Text(), "");
    EXPECT_FALSE(trap.Reported());
}

// The tile destroyer removes a single tile, and leaves the layer's other elements.
TEST_F(ElementFunctions, TileDestroyRemovesOnlyThatTile)
{
    Function_Clear();
    RoomLayers_Register();
    const double tile = testbuiltins::CallReal(
        "layer_tile_create", {Real(layer->id), Real(0), Real(0), Real(2), Real(0), Real(0), Real(8), Real(8)});
    const double sprite =
        testbuiltins::CallReal("layer_sprite_create", {Real(layer->id), Real(0), Real(0), Real(1)});
    ASSERT_GE(tile, 0);
    EXPECT_EQ(testbuiltins::CallReal("layer_tile_exists", {Real(layer->id), Real(tile)}), 1);
    EXPECT_EQ(testbuiltins::CallReal("layer_tile_destroy", {Real(tile)}), -1);
    EXPECT_EQ(testbuiltins::CallReal("layer_tile_exists", {Real(layer->id), Real(tile)}), 0);
    EXPECT_EQ(Room_FindLayerElement(&room, static_cast<int32_t>(tile), nullptr), nullptr);
    EXPECT_EQ(testbuiltins::CallReal("layer_sprite_exists", {Real(layer->id), Real(sprite)}), 1);
    testbuiltins::CallReal("layer_tile_destroy", {Real(tile)}); // gone already: nothing happens
    EXPECT_EQ(testbuiltins::CallReal("layer_sprite_exists", {Real(layer->id), Real(sprite)}), 1);
    Function_Clear();
    EXPECT_FALSE(trap.Reported());
}

// A layer or tilemap that is not there (a missing id, or the id of an element of another kind)
// gives the member's preset result and its console line, and makes nothing.
TEST_F(ElementFunctions, MissingLayersAndTilemapsGiveTheirConsoleLines)
{
    Function_Clear();
    RoomLayers_Register();
    const double sprite =
        testbuiltins::CallReal("layer_sprite_create", {Real(layer->id), Real(0), Real(0), Real(1)});
    ASSERT_GE(sprite, 0);
    const int32_t elements = LayerElementIdCounter;
    const struct
    {
        const char* name;
        std::vector<ScriptValue> args;
        double result;
        const char* line;
    } cases[] = {
        {"layer_background_create",
         {Str("nowhere"), Real(1)},
         -1,
         "layer_background_create() - could not find specified layer in current room"},
        {"layer_tilemap_create",
         {Str("nowhere"), Real(0), Real(0), Real(tileSet), Real(2), Real(2)},
         -1,
         "layer_tilemap_create() - could not find specified layer in current room\n"},
        {"layer_tile_create",
         {Real(9999), Real(0), Real(0), Real(1), Real(0), Real(0), Real(4), Real(4)},
         -1,
         "layer_tile_create() - could not find specified layer in current room\n"},
        {"layer_tilemap_exists", {Str("nowhere"), Real(sprite)}, 0, "layer_tilemap_exists() - specified tilemap not found\n"},
        {"tilemap_get", {Real(sprite), Real(0), Real(0)}, -1, "tilemap_get() - couldn't find specified tilemap\n"},
        {"tilemap_get_frame", {Real(sprite)}, -1, "tilemap_get_frame() - couldn't find specified tilemap\n"},
        {"tilemap_get_frame", {Real(9999)}, -1, "tilemap_get_frame() - couldn't find specified tilemap\n"},
        {"tilemap_set_mask", {Real(sprite), Real(7)}, -1, "tilemap_set_mask() - couldn't find specified tilemap\n"},
        {"draw_tilemap", {Real(9999), Real(0), Real(0)}, -1, "draw_tilemap() - couldn't find specified tilemap\n"},
        {"tilemap_set_at_pixel",
         {Real(sprite), Real(1), Real(0), Real(0)},
         0,
         "tilemap_set_at_pixel() - couldn't find specified tilemap\n"},
        {"tilemap_get_cell_x_at_pixel",
         {Real(9999), Real(0), Real(0)},
         -1,
         "tilemap_get_cell_x_at_pixel() - couldn't find specified tilemap\n"},
        {"tilemap_get_cell_y_at_pixel",
         {Real(sprite), Real(0), Real(0)},
         -1,
         "tilemap_get_cell_y_at_pixel() - couldn't find specified tilemap\n"},
    };
    for (const auto& c : cases)
    {
        trap.Next();
        EXPECT_EQ(testbuiltins::CallReal(c.name, c.args), c.result) << c.name;
        EXPECT_EQ(trap.console.Text(), c.line);
        EXPECT_FALSE(trap.Reported()) << c.name;
    }
    EXPECT_EQ(LayerElementIdCounter, elements) << "no element was made";
    EXPECT_EQ(testbuiltins::CallReal("layer_sprite_get_sprite", {Real(sprite)}), 1);
    Function_Clear();
}

namespace
{
int32_t s_elementTilemapDraws = 0;
} // namespace

// A tilemap without cells is reported as corrupted by the members that read or write cells,
// and a tilemap whose tile set is gone by the pixel members and the tile size getters; none of
// them changes a cell or draws.
TEST_F(ElementFunctions, TilemapsWithoutCellsOrTileSetAreReported)
{
    Function_Clear();
    RoomLayers_Register();
    const double empty = testbuiltins::CallReal(
        "layer_tilemap_create", {Real(layer->id), Real(0), Real(0), Real(tileSet), Real(0), Real(3)});
    const double orphan = NewTilemap(0, 0);
    ASSERT_EQ(testbuiltins::CallReal("tilemap_set", {Real(orphan), Real(5), Real(0), Real(0)}), 1);
    Put(28, 24); // the tile set read again with tiles 24 high
    ASSERT_TRUE(Background_Data(tileSet)->LoadFromGameData(GameDataReader(bytes.data(), bytes.size()), 0, true));
    EXPECT_EQ(testbuiltins::CallReal("tilemap_get_tile_width", {Real(orphan)}), 16);
    EXPECT_EQ(testbuiltins::CallReal("tilemap_get_tile_height", {Real(orphan)}), 24);
    testbuiltins::CallReal("tilemap_tileset", {Real(orphan), Real(77)});
    s_elementTilemapDraws = 0;
    ElementDrawTilemapHook = [](const CLayerTilemapElement*, float, float, float) { ++s_elementTilemapDraws; };
    const struct
    {
        const char* name;
        std::vector<ScriptValue> args;
        double result;
        const char* report;
    } cases[] = {
        {"tilemap_set_at_pixel",
         {Real(empty), Real(1), Real(0), Real(0)},
         0,
         "tilemap_set_at_pixel() - tilemap element corrupted\n"},
        {"tilemap_get_cell_x_at_pixel",
         {Real(empty), Real(0), Real(0)},
         -1,
         "tilemap_get_cell_x_at_pixel() - tilemap element corrupted"},
        {"tilemap_clear", {Real(empty), Real(3)}, -1, "tilemap_clear() - tilemap element corrupted"},
        {"draw_tilemap", {Real(empty), Real(0), Real(0)}, -1, "draw_tilemap() - tilemap element corrupted"},
        {"tilemap_set_at_pixel",
         {Real(orphan), Real(1), Real(0), Real(0)},
         0,
         "tilemap_set_at_pixel() - could not find tileset for this map\n"},
        {"tilemap_get_cell_y_at_pixel",
         {Real(orphan), Real(0), Real(0)},
         -1,
         "tilemap_get_cell_y_at_pixel() - could not find tileset for this map"},
        {"tilemap_get_tile_height",
         {Real(orphan)},
         -1,
         "tilemap_get_tile_height() - could not find tileset for this map"},
    };
    for (const auto& c : cases)
    {
        trap.Next();
        EXPECT_EQ(testbuiltins::CallReal(c.name, c.args), c.result) << c.name;
        EXPECT_EQ(trap.LastReport(), c.report) << c.name;
    }
    ElementDrawTilemapHook = nullptr;
    EXPECT_EQ(s_elementTilemapDraws, 0);
    const auto* tm =
        static_cast<CLayerTilemapElement*>(Room_FindLayerElement(&room, static_cast<int32_t>(empty), nullptr));
    ASSERT_NE(tm, nullptr);
    EXPECT_EQ(tm->cells, nullptr);
    EXPECT_EQ(testbuiltins::CallReal("tilemap_get", {Real(orphan), Real(0), Real(0)}), 5) << "the cell stays";
    Function_Clear();
}

// A sprite element's frame moves on with each step of the layers by its speed (frames a second
// here) and wraps at its sprite's frame count; a skeleton sprite counts as one frame whatever
// its frame count.
TEST_F(ElementFunctions, SpriteElementFramesWrapAtTheirSpritesFrameCount)
{
    Sprite_Init();
    const int32_t plain = Sprite_CreateEmpty();
    Sprite_Get(plain)->numb = 3;
    const int32_t skeletal = Sprite_CreateEmpty();
    Sprite_Get(skeletal)->kind = SPRITE_KIND_SKELETON;
    Sprite_Get(skeletal)->numb = 10;
    const double onPlain = CallReal(F_layer_sprite_create, {Real(layer->id), Real(0), Real(0), Real(plain)});
    const double onSkeleton =
        CallReal(F_layer_sprite_create, {Real(layer->id), Real(0), Real(0), Real(skeletal)});
    CallReal(F_layer_sprite_index, {Real(onPlain), Real(1.5)});
    CallReal(F_layer_sprite_index, {Real(onSkeleton), Real(0)});
    const GameSpeedRecord speed = GameSpeed;
    const bool version2 = Runner.version2Data;
    Timing_SetFPS(2); // one frame a second is half a frame a step
    Runner.version2Data = true;
    const double plainFrames[] = {2, 2.5, 0, 0.5};
    const double skeletonFrames[] = {0.5, 0, 0.5, 0};
    for (size_t k = 0; k < 4; ++k)
    {
        Room_UpdateLayers(&room);
        EXPECT_EQ(CallReal(F_layer_sprite_get_index, {Real(onPlain)}), plainFrames[k]) << k;
        EXPECT_EQ(CallReal(F_layer_sprite_get_index, {Real(onSkeleton)}), skeletonFrames[k]) << k;
    }
    Runner.version2Data = version2;
    GameSpeed = speed;
    Room_DestroyLayers(&room);
    layer = Layer_Create(&room, 100, "Ground");
    Sprite_Release();
    EXPECT_EQ(trap.console.Text(), "");
}

// A tilemap's animation frame moves on with each step of the layers by the tile set's frame
// length, wraps at its frames per tile, and is read by tilemap_get_frame.
TEST_F(ElementFunctions, TilemapFrameFollowsTheTileSetsAnimation)
{
    // The tile set again with 4 frames per tile, each 0.1 s long.
    bytes.assign(64 + 4 * 8 * 4, 0);
    Put(20, 2);
    Put(24, 16);
    Put(28, 16);
    Put(40, 1);
    Put(44, 4);
    Put(48, 8);
    Put(56, 100000);
    ASSERT_TRUE(Background_Data(tileSet)->LoadFromGameData(GameDataReader(bytes.data(), bytes.size()), 0, true));
    Function_Clear();
    RoomLayers_Register();
    const double id = NewTilemap(0, 0);
    EXPECT_EQ(testbuiltins::CallReal("tilemap_get_frame", {Real(id)}), 0);
    const GameSpeedRecord speed = GameSpeed;
    const bool version2 = Runner.version2Data;
    Timing_SetFPS(20); // a frame of 0.1 s is 2 steps: half a frame a step
    Runner.version2Data = true;
    const double frames[] = {0.5, 1, 1.5, 2, 2.5, 3, 3.5, 0, 0.5};
    for (double expected : frames)
    {
        Room_UpdateLayers(&room);
        EXPECT_FLOAT_EQ(testbuiltins::CallReal("tilemap_get_frame", {Real(id)}), expected);
    }
    Runner.version2Data = version2;
    GameSpeed = speed;
    Function_Clear();
    EXPECT_EQ(trap.console.Text(), "");
}
