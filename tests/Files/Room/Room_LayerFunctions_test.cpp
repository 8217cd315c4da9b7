// Layer built-ins: their registration with the element, tilemap and tile families, the
// argument-count reports, finding, creating, changing and destroying layers, the target
// room and the forced draw depth.
#include "Files/Room/Room_LayerFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Activation.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Command.h"
#include "Files/Runner/Runner_Form.h"
#include "Pondrel.h"
#include "Files/Javascript/Javascript_Function.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestScriptObjects.h"
#include "tests/support/TestWorld.h"

namespace
{
// An argument: a real, or a string when text is set.
struct Arg
{
    double real = 0.0;
    const char* text = nullptr;
    Arg(double d) : real(d) {}
    Arg(int i) : real(i) {}
    Arg(const char* t) : text(t) {}
};

// Calls the built-in; the result is released by the caller (ScopedValue).
void Call(ScopedValue& result, BuiltinFunction f, std::vector<Arg> args)
{
    std::vector<ScriptValue> values(args.size());
    for (size_t i = 0; i < args.size(); ++i)
    {
        if (args[i].text)
            ScriptValue_MakeString(&values[i], args[i].text);
        else
            ScriptValue_SetReal(&values[i], args[i].real);
    }
    ScriptValue_Release(&result.v);
    ScriptValue_SetUndefined(&result.v);
    f(&result.v, nullptr, nullptr, static_cast<int>(values.size()), values.data());
    for (ScriptValue& v : values)
        ScriptValue_Release(&v);
}

double CallReal(BuiltinFunction f, std::vector<Arg> args)
{
    ScopedValue result;
    Call(result, f, std::move(args));
    EXPECT_TRUE(result.v.Is(ValueKind::Real));
    return result.v.Is(ValueKind::Real) ? result.v.real : -99999.0;
}

// The reals of an array result (one row).
std::vector<double> ArrayOf(ScopedValue& result)
{
    std::vector<double> out;
    if (!result.v.Is(ValueKind::Array) || !result.v.arr || result.v.arr->rowCount < 1) return out;
    const ArrayRow& row = result.v.arr->rows[0];
    for (int32_t i = 0; i < row.length; ++i)
        out.push_back(row.values[i].real);
    return out;
}

// Calls a built-in that does not write its result.
void CallNoResult(BuiltinFunction f, std::vector<Arg> args)
{
    ScopedValue result;
    Call(result, f, std::move(args));
    EXPECT_TRUE(result.v.Is(ValueKind::Undefined));
}

// ---- Registration --------------------------------------------------------------------------------

struct Registered
{
    const char* name;
    int32_t count;
};

// The whole family in its registration order.
const Registered FAMILY[] = {
    {"layer_get_id", 1}, {"layer_get_id_at_depth", 1}, {"layer_get_depth", 1},
    {"layer_create", 2}, {"layer_destroy", 1}, {"layer_destroy_instances", 1},
    {"layer_add_instance", 2}, {"layer_has_instance", 2}, {"layer_set_visible", 2},
    {"layer_get_visible", 1}, {"layer_exists", 1}, {"layer_x", 2}, {"layer_y", 2},
    {"layer_get_x", 1}, {"layer_get_y", 1}, {"layer_hspeed", 2}, {"layer_vspeed", 2},
    {"layer_get_hspeed", 1}, {"layer_get_vspeed", 1}, {"layer_script_begin", 2},
    {"layer_script_end", 2}, {"layer_shader", 2}, {"layer_get_script_begin", 1},
    {"layer_get_script_end", 1}, {"layer_get_shader", 1}, {"layer_set_target_room", 1},
    {"layer_get_target_room", 0}, {"layer_reset_target_room", 0}, {"layer_get_all", 0},
    {"layer_get_all_elements", 1}, {"layer_get_name", 1}, {"layer_depth", 2},
    {"layer_get_element_layer", 1}, {"layer_get_element_type", 1},
    {"layer_element_move", 2}, {"layer_force_draw_depth", 2},
    {"layer_is_draw_depth_forced", 0}, {"layer_get_forced_depth", 0},
    // Background elements.
    {"layer_background_get_id", 1}, {"layer_background_exists", 2},
    {"layer_background_create", 2}, {"layer_background_destroy", 1},
    {"layer_background_visible", 2}, {"layer_background_htiled", 2},
    {"layer_background_vtiled", 2}, {"layer_background_xscale", 2},
    {"layer_background_yscale", 2}, {"layer_background_stretch", 2},
    {"layer_background_blend", 2}, {"layer_background_alpha", 2},
    {"layer_background_index", 2}, {"layer_background_speed", 2},
    {"layer_background_sprite", 2}, {"layer_background_change", 2},
    {"layer_background_get_visible", 1}, {"layer_background_get_sprite", 1},
    {"layer_background_get_htiled", 1}, {"layer_background_get_vtiled", 1},
    {"layer_background_get_xscale", 1}, {"layer_background_get_yscale", 1},
    {"layer_background_get_stretch", 1}, {"layer_background_get_blend", 1},
    {"layer_background_get_alpha", 1}, {"layer_background_get_index", 1},
    {"layer_background_get_speed", 1},
    // Sprite elements.
    {"layer_sprite_get_id", 2}, {"layer_sprite_exists", 2}, {"layer_sprite_create", 4},
    {"layer_sprite_destroy", 1}, {"layer_sprite_change", 2}, {"layer_sprite_index", 2},
    {"layer_sprite_speed", 2}, {"layer_sprite_xscale", 2}, {"layer_sprite_yscale", 2},
    {"layer_sprite_angle", 2}, {"layer_sprite_blend", 2}, {"layer_sprite_alpha", 2},
    {"layer_sprite_x", 2}, {"layer_sprite_y", 2}, {"layer_sprite_get_sprite", 1},
    {"layer_sprite_get_index", 1}, {"layer_sprite_get_speed", 1},
    {"layer_sprite_get_xscale", 1}, {"layer_sprite_get_yscale", 1},
    {"layer_sprite_get_angle", 1}, {"layer_sprite_get_blend", 1},
    {"layer_sprite_get_alpha", 1}, {"layer_sprite_get_x", 1}, {"layer_sprite_get_y", 1},
    {"instance_activate_layer", 1}, {"instance_deactivate_layer", 1},
    // Tilemaps.
    {"layer_tilemap_get_id", 1}, {"layer_tilemap_exists", 2}, {"layer_tilemap_create", 6},
    {"layer_tilemap_destroy", 1}, {"tilemap_tileset", 2}, {"tilemap_x", 2},
    {"tilemap_y", 2}, {"tilemap_set", 4}, {"tilemap_set_at_pixel", 4},
    {"tileset_get_texture", 1}, {"tileset_get_uvs", 1}, {"tileset_get_name", 1},
    {"tilemap_get_tileset", 1}, {"tilemap_get_tile_width", 1},
    {"tilemap_get_tile_height", 1}, {"tilemap_get_width", 1}, {"tilemap_get_height", 1},
    {"tilemap_set_width", 1}, {"tilemap_set_height", 1}, {"tilemap_get_x", 1},
    {"tilemap_get_y", 1}, {"tilemap_get", 3}, {"tilemap_get_at_pixel", 3},
    {"tilemap_get_cell_x_at_pixel", 3}, {"tilemap_get_cell_y_at_pixel", 3},
    {"tilemap_clear", 2}, {"draw_tilemap", 3}, {"draw_tile", 5},
    {"tilemap_set_global_mask", 1}, {"tilemap_get_global_mask", 0},
    {"tilemap_set_mask", 2}, {"tilemap_get_mask", 1}, {"tilemap_get_frame", 1},
    // Cell values.
    {"tile_set_empty", 1}, {"tile_set_index", 2}, {"tile_set_flip", 2},
    {"tile_set_mirror", 2}, {"tile_set_rotate", 2}, {"tile_get_empty", 1},
    {"tile_get_index", 1}, {"tile_get_flip", 1}, {"tile_get_mirror", 1},
    {"tile_get_rotate", 1},
    // Tile elements.
    {"layer_tile_exists", 2}, {"layer_tile_create", 8}, {"layer_tile_destroy", 1},
    {"layer_tile_change", 2}, {"layer_tile_xscale", 2}, {"layer_tile_yscale", 2},
    {"layer_tile_blend", 2}, {"layer_tile_alpha", 2}, {"layer_tile_x", 2},
    {"layer_tile_y", 2}, {"layer_tile_region", 5}, {"layer_tile_visible", 2},
    {"layer_tile_get_sprite", 1}, {"layer_tile_get_xscale", 1},
    {"layer_tile_get_yscale", 1}, {"layer_tile_get_blend", 1}, {"layer_tile_get_alpha", 1},
    {"layer_tile_get_x", 1}, {"layer_tile_get_y", 1}, {"layer_tile_get_region", 1},
    {"layer_tile_get_visible", 1},
    {"layer_instance_get_instance", 1},
};

TEST(RoomLayersRegistration, RegistersTheFamilyInOrderWithItsCounts)
{
    ASSERT_EQ(std::size(FAMILY), 156u);
    std::vector<const Registered*> expected;
    for (const Registered& r : FAMILY)
        expected.push_back(&r);

    Function_Clear();
    RoomLayers_Register();
    ASSERT_EQ(BuiltinFunctionCount, 156);
    ASSERT_EQ(static_cast<size_t>(BuiltinFunctionCount), expected.size());
    for (int32_t i = 0; i < BuiltinFunctionCount; ++i)
    {
        EXPECT_STREQ(BuiltinFunctions[i].name, expected[static_cast<size_t>(i)]->name) << i;
        EXPECT_EQ(BuiltinFunctions[i].argumentCount, expected[static_cast<size_t>(i)]->count)
            << expected[static_cast<size_t>(i)]->name;
        EXPECT_NE(BuiltinFunctions[i].function, nullptr);
    }
    // The layer members are registered under their own functions.
    int32_t id = -1;
    ASSERT_TRUE(Function_Find("layer_get_id", &id));
    BuiltinFunctionEntry* entry = nullptr;
    BuiltinFunction function = nullptr;
    int32_t count = 0;
    Function_GetEntry(id, &entry, &function, &count);
    EXPECT_EQ(function, &F_layer_get_id);
    Function_Clear();
}

// ---- Built-ins on a room --------------------------------------------------------------------

class LayerBuiltins : public ::testing::Test
{
  protected:
    LayerBuiltins()
    {
        savedHighest = LayerHighestDataLayerId;
        savedLast = LayerLastRuntimeLayerId;
        LayerHighestDataLayerId = 0;
        LayerLastRuntimeLayerId = 0;
        world.AddObject(0, "a");
        world.AddObject(1, "b", 0);
        world.Link();
        CurrentRoom = &room;
        LayerTargetRoom = -1;
    }
    ~LayerBuiltins() override
    {
        LayerTargetRoom = -1;
        LayerForceDrawDepth = false;
        LayerForcedDrawDepth = 0.0f;
        for (int32_t i = 0; i < Room_Count(); ++i)
            Room_DestroyLayers(Room_Get(i));
        Room_DestroyLayers(&room);
        CurrentRoom = nullptr;
        // The stored rooms a test added go: the next test's table starts empty.
        Room_Release();
        Layer_DeleteScriptInstance();
        Run_Command_Reset();
        LayerHighestDataLayerId = savedHighest;
        LayerLastRuntimeLayerId = savedLast;
    }

    TestWorld world;
    TestCode code;
    CRoom room;
    int32_t savedHighest = 0, savedLast = 0;
};

TEST_F(LayerBuiltins, WrongArgumentCountsAreReportedWithTheirExactTexts)
{
    RuntimeErrorTrap trap;
    struct Case
    {
        BuiltinFunction function;
        int argc;
        const char* message;
        double preset;
    };
    const Case cases[] = {
        {F_layer_get_id, 2, "layer_get_id() - wrong number of arguments", -1},
        {F_layer_get_depth, 0, "layer_get_depth() - wrong number of arguments", -1},
        {F_layer_set_visible, 1, "layer_set_visible() - wrong number of arguments", -1},
        {F_layer_get_visible, 2, "layer_get_visible() - wrong number of arguments", 0},
        {F_layer_exists, 0, "layer_exists() - wrong number of arguments", 0},
        {F_layer_x, 1, "layer_x() - wrong number of arguments", -1},
        {F_layer_get_hspeed, 0, "layer_get_hspeed() - wrong number of arguments", 0},
        {F_layer_shader, 3, "layer_shader() - wrong number of arguments", -1},
        {F_layer_destroy, 2, "layer_destroy() - wrong number of arguments", -1},
        {F_layer_add_instance, 1, "layer_add_instance() - wrong number of arguments", -1},
        {F_layer_has_instance, 1, "layer_has_instance() - wrong number of arguments", -1},
        {F_instance_activate_layer, 0, "instance_activate_layer() - wrong number of arguments", 0},
        {F_instance_deactivate_layer, 2, "instance_deactivate_layer() - wrong number of arguments", 0},
        {F_layer_instance_get_instance, 0, "layer_instance_get_instance() - wrong number of arguments", -4},
        {F_layer_create, 0, "layer_create() - must have at least 1 argument", -1},
        {F_layer_destroy_instances, 2, "layer_destroy_instances() - takes one argument", -1},
        {F_layer_get_all, 1, "layer_get_all() - doesn't take any arguments", -1},
        {F_layer_get_all_elements, 0, "layer_get_all_elements() - takes one argument", -1},
        {F_layer_get_name, 2, "layer_get_name() - takes a layer name or ID", -1},
        {F_layer_depth, 1, "layer_depth() - wrong number of parameters", -1},
        {F_layer_get_element_layer, 2, "layer_get_element_layer() - takes a single parameter", -1},
        {F_layer_get_element_type, 0, "layer_get_element_type() - takes a single parameter", -1},
        {F_layer_element_move, 1, "layer_element_move() - takes two parameters", -1},
    };
    for (const Case& c : cases)
    {
        trap.Next();
        std::vector<Arg> args(static_cast<size_t>(c.argc), Arg(0));
        EXPECT_DOUBLE_EQ(CallReal(c.function, args), c.preset) << c.message;
        EXPECT_EQ(trap.LastReport().find(c.message) != std::string::npos, true)
            << c.message << " / " << trap.LastReport();
    }

    // The depth query answers with its one-entry array even on the error.
    trap.Next();
    ScopedValue result;
    Call(result, F_layer_get_id_at_depth, {});
    EXPECT_NE(trap.LastReport().find("layer_get_id_at_depth() - takes a single argument"), std::string::npos);
    EXPECT_EQ(ArrayOf(result), (std::vector<double>{-1}));

    // The forced depth's wrong count leaves the state and does not write the result.
    trap.Next();
    Call(result, F_layer_force_draw_depth, {1});
    EXPECT_NE(trap.LastReport().find("layer_force_draw_depth() - takes two parameters"), std::string::npos);
    EXPECT_TRUE(result.v.Is(ValueKind::Undefined));
    EXPECT_FALSE(LayerForceDrawDepth);
}

TEST_F(LayerBuiltins, FindsLayersByNameIdAndDepth)
{
    CLayer* back = Layer_Create(&room, 100, "Background");
    CLayer* twin = Layer_Create(&room, 100, "background");
    CLayer* front = Layer_Create(&room, -10, "Instances");
    CLayer* numbered = Layer_Create(&room, 5, "1000");
    CLayer* managed = Layer_CreateManaged(&room, 100);

    EXPECT_EQ(CallReal(F_layer_get_id, {"instances"}), front->id);
    EXPECT_EQ(CallReal(F_layer_get_id, {"INSTANCES"}), front->id);
    EXPECT_EQ(CallReal(F_layer_get_id, {"BACKGROUND"}), back->id); // first inserted at equal depth
    EXPECT_EQ(CallReal(F_layer_get_id, {"missing"}), -1);
    // A number is a name here.
    EXPECT_EQ(CallReal(F_layer_get_id, {1000}), numbered->id);

    // Name or id; a string of digits is a name.
    EXPECT_EQ(CallReal(F_layer_get_depth, {"Instances"}), -10);
    EXPECT_EQ(CallReal(F_layer_get_depth, {front->id}), -10);
    EXPECT_EQ(CallReal(F_layer_exists, {std::to_string(front->id).c_str()}), 0);
    EXPECT_EQ(CallReal(F_layer_exists, {"1000"}), 1);
    EXPECT_EQ(CallReal(F_layer_exists, {front->id}), 1);
    EXPECT_EQ(CallReal(F_layer_exists, {987654}), 0);

    {
        CapturedConsole console;
        EXPECT_EQ(CallReal(F_layer_get_depth, {"nothing"}), -1);
        EXPECT_TRUE(console.Contains("layer_get_depth() - layer not found in current room\n"));
    }

    ScopedValue result;
    Call(result, F_layer_get_id_at_depth, {100});
    EXPECT_EQ(ArrayOf(result), (std::vector<double>{double(back->id), double(twin->id)}));
    Call(result, F_layer_get_id_at_depth, {7});
    EXPECT_EQ(ArrayOf(result), (std::vector<double>{-1}));
    Call(result, F_layer_get_all, {});
    EXPECT_EQ(ArrayOf(result),
              (std::vector<double>{double(front->id), double(numbered->id), double(back->id), double(twin->id)}));
    (void)managed;
    // A layer moved to a smaller depth goes before the layers already at that depth.
    CallReal(F_layer_depth, {numbered->id, -10});
    Call(result, F_layer_get_all, {});
    EXPECT_EQ(ArrayOf(result),
              (std::vector<double>{double(numbered->id), double(front->id), double(back->id), double(twin->id)}));

    // Without a room: the default stays.
    CurrentRoom = nullptr;
    EXPECT_EQ(CallReal(F_layer_get_all, {}), -1);
    Call(result, F_layer_get_id_at_depth, {100});
    EXPECT_EQ(ArrayOf(result), (std::vector<double>{-1}));
    CurrentRoom = &room;
}

TEST_F(LayerBuiltins, CreatesNamesChangesAndDestroysLayers)
{
    LayerHighestDataLayerId = 0x3E7;
    int32_t id = static_cast<int32_t>(CallReal(F_layer_create, {100}));
    EXPECT_EQ(id, 0x3E8);
    ScopedValue name;
    Call(name, F_layer_get_name, {id});
    ASSERT_TRUE(name.v.Is(ValueKind::String));
    EXPECT_STREQ(ScriptValue_GetStringText(&name.v), "_layer_3e8");
    int32_t named = static_cast<int32_t>(CallReal(F_layer_create, {50, "Mine"}));
    Call(name, F_layer_get_name, {"mine"});
    EXPECT_STREQ(ScriptValue_GetStringText(&name.v), "Mine");
    EXPECT_EQ(CallReal(F_layer_get_depth, {named}), 50);
    // A nameless layer made by other code reads as the empty string.
    CLayer* bare = Layer_Create(&room, 0, nullptr);
    Call(name, F_layer_get_name, {bare->id});
    EXPECT_STREQ(ScriptValue_GetStringText(&name.v), "");

    // Visible flag (a real counts as true above 0.5).
    EXPECT_EQ(CallReal(F_layer_get_visible, {id}), 1);
    EXPECT_EQ(CallReal(F_layer_set_visible, {id, 0.3}), -1);
    EXPECT_EQ(CallReal(F_layer_get_visible, {id}), 0);
    CallReal(F_layer_set_visible, {id, 1});
    EXPECT_EQ(CallReal(F_layer_get_visible, {id}), 1);

    // Offsets, speeds, scripts, shader.
    struct Pair
    {
        BuiltinFunction set, get;
        double value;
    };
    const Pair pairs[] = {
        {F_layer_x, F_layer_get_x, 12.5},          {F_layer_y, F_layer_get_y, -3.25},
        {F_layer_hspeed, F_layer_get_hspeed, 2.0}, {F_layer_vspeed, F_layer_get_vspeed, -0.5},
        {F_layer_shader, F_layer_get_shader, 4},
    };
    for (const Pair& p : pairs)
    {
        EXPECT_EQ(CallReal(p.set, {id, p.value}), -1);
        EXPECT_DOUBLE_EQ(CallReal(p.get, {id}), p.value);
    }
    EXPECT_EQ(CallReal(F_layer_get_script_begin, {id}), -1);
    EXPECT_EQ(LayerScriptInstance, nullptr);
    CallReal(F_layer_script_begin, {id, 3});
    CallReal(F_layer_script_end, {id, 5});
    EXPECT_EQ(CallReal(F_layer_get_script_begin, {id}), 3);
    EXPECT_EQ(CallReal(F_layer_get_script_end, {id}), 5);
    EXPECT_NE(LayerScriptInstance, nullptr);
    // Either script alone makes the instance the scripts run on.
    for (BuiltinFunction setter : {F_layer_script_begin, F_layer_script_end})
    {
        Layer_DeleteScriptInstance();
        CallReal(setter, {id, 6});
        EXPECT_NE(LayerScriptInstance, nullptr);
    }
    // Getters of a missing layer keep their defaults.
    EXPECT_EQ(CallReal(F_layer_get_x, {987654}), 0);
    EXPECT_EQ(CallReal(F_layer_get_shader, {987654}), -1);

    // Depth moves the layer in the order.
    CallReal(F_layer_depth, {id, -100});
    EXPECT_EQ(room.layers.first->id, id);
    EXPECT_EQ(CallReal(F_layer_get_depth, {id}), -100);

    // Destroying.
    EXPECT_EQ(CallReal(F_layer_destroy, {id}), -1);
    EXPECT_EQ(CallReal(F_layer_exists, {id}), 0);
    CapturedConsole console;
    CallReal(F_layer_destroy, {id});
    EXPECT_TRUE(console.Contains("layer_destroy() - layer not found in current room\n"));
}

TEST_F(LayerBuiltins, ElementsAreListedTypedAndMoved)
{
    CLayer* a = Layer_Create(&room, 0, "A");
    CLayer* b = Layer_Create(&room, 10, "B");
    CLayerSpriteElement* s1 = Layer_NewSpriteElement();
    CLayerSpriteElement* s2 = Layer_NewSpriteElement();
    Layer_AddElement(&room, a, s1, false);
    Layer_AddElement(&room, a, s2, false);

    ScopedValue result;
    Call(result, F_layer_get_all_elements, {"a"});
    EXPECT_EQ(ArrayOf(result), (std::vector<double>{double(s2->id), double(s1->id)}));
    EXPECT_EQ(CallReal(F_layer_get_element_type, {s1->id}), LAYER_ELEMENT_SPRITE);
    EXPECT_EQ(CallReal(F_layer_get_element_layer, {s1->id}), a->id);

    CallReal(F_layer_element_move, {s1->id, b->id});
    EXPECT_EQ(CallReal(F_layer_get_element_layer, {s1->id}), b->id);

    CapturedConsole console;
    EXPECT_EQ(CallReal(F_layer_get_element_type, {424242}), -1);
    EXPECT_TRUE(console.Contains("layer_get_element_type() - can't find specified element\n"));
    CallReal(F_layer_element_move, {s1->id, 424242});
    EXPECT_TRUE(console.Contains("layer_element_move() - can't find target layer\n"));
    Call(result, F_layer_get_all_elements, {"none"});
    EXPECT_TRUE(console.Contains("layer_get_all_elements() - can't find specified layer\n"));
    CurrentRoom = nullptr;
    CallReal(F_layer_get_element_layer, {s1->id});
    EXPECT_TRUE(console.Contains("layer_get_element_layer() - room is invalid\n"));
    CurrentRoom = &room;
}

// A layer, element or instance that is not there, or no room at all: each built-in says so in
// its own words, answers -1 and changes nothing.
TEST_F(LayerBuiltins, MissingLayersElementsInstancesAndRoomsAreReported)
{
    CLayer* layer = Layer_Create(&room, 30, "Kept");
    CLayer* other = Layer_Create(&room, 60, "Other");
    CLayerSpriteElement* sprite = Layer_NewSpriteElement();
    Layer_AddElement(&room, layer, sprite, false);
    CInstance* instance = world.Spawn(0);
    CallReal(F_layer_add_instance, {layer->id, instance->id});
    ASSERT_EQ(layer->elementCount, 2);

    struct Case
    {
        BuiltinFunction function;
        std::vector<Arg> args;
        const char* said;
    };
    const Case cases[] = {
        {F_layer_destroy_instances, {"nowhere"}, "layer_destroy_instances() - can't find specified layer\n"},
        {F_layer_depth, {"nowhere", 5}, "layer_depth() - can't find specified layer\n"},
        {F_layer_get_element_layer, {424242}, "layer_get_element_layer() - can't find specified element\n"},
        {F_layer_element_move, {424242, other->id}, "layer_element_move() - can't find specified element\n"},
        {F_layer_has_instance, {layer->id, 199999}, "layer_has_instance() - could not find specified instance\n"},
    };
    for (const Case& c : cases)
    {
        CapturedConsole console;
        EXPECT_EQ(CallReal(c.function, c.args), -1) << c.said;
        EXPECT_EQ(console.Text(), c.said);
    }
    // Nothing moved, nothing destroyed, no depth changed.
    EXPECT_EQ(layer->elementCount, 2);
    EXPECT_EQ(other->elementCount, 0);
    EXPECT_EQ(layer->depth, 30);
    EXPECT_EQ(CallReal(F_layer_get_element_layer, {sprite->id}), layer->id);
    EXPECT_TRUE(instance->IsLive());
    EXPECT_FLOAT_EQ(instance->depth, 30.0f);

    // Without a room.
    CurrentRoom = nullptr;
    {
        CapturedConsole console;
        EXPECT_EQ(CallReal(F_layer_get_element_type, {sprite->id}), -1);
        EXPECT_EQ(console.Text(), "layer_get_element_type() - room is invalid\n");
        console.Clear();
        EXPECT_EQ(CallReal(F_layer_element_move, {sprite->id, other->id}), -1);
        EXPECT_EQ(console.Text(), "layer_element_move() - room is invalid\n");
    }
    {
        RuntimeErrorTrap trap;
        EXPECT_EQ(CallReal(F_layer_create, {10, "Made"}), -1);
        EXPECT_NE(trap.LastReport().find("layer_create() - can't create layer"), std::string::npos)
            << trap.LastReport();
    }
    CurrentRoom = &room;
    EXPECT_EQ(CallReal(F_layer_get_element_layer, {sprite->id}), layer->id);
    EXPECT_EQ(CallReal(F_layer_exists, {"made"}), 0);
}

TEST_F(LayerBuiltins, InstanceQueriesOnALayer)
{
    CLayer* layer = Layer_Create(&room, 0, "Instances");
    CInstance* instance = world.Spawn(1);
    CLayerInstanceElement* e = Layer_NewInstanceElement();
    e->instanceId = instance->id;
    e->instance = instance;
    instance->instFlags |= INSTANCE_FLAG_ON_LAYER;
    instance->layer = layer->id;
    Layer_AddElement(&room, layer, e, false);

    EXPECT_EQ(CallReal(F_layer_instance_get_instance, {e->id}), instance->id);
    EXPECT_EQ(CallReal(F_layer_instance_get_instance, {424242}), -4);
    EXPECT_EQ(CallReal(F_layer_has_instance, {layer->id, instance->id}), 1);
    EXPECT_EQ(CallReal(F_layer_has_instance, {layer->id, 1}), 1); // its object
    EXPECT_EQ(CallReal(F_layer_has_instance, {layer->id, 0}), 1); // its parent
    EXPECT_EQ(CallReal(F_layer_has_instance, {layer->id, 7}), -1);
    CLayer* other = Layer_Create(&room, 5, "Other");
    EXPECT_EQ(CallReal(F_layer_has_instance, {other->id, instance->id}), -1);
}

TEST_F(LayerBuiltins, PlacesActivatesAndDestroysTheInstancesOfALayer)
{
    CLayer* layer = Layer_Create(&room, 40, "Units");
    CInstance* first = world.Spawn(0);
    CInstance* second = world.Spawn(1);
    EXPECT_EQ(CallReal(F_layer_add_instance, {"units", first->id}), -1);
    EXPECT_EQ(CallReal(F_layer_add_instance, {layer->id, second->id}), -1);
    EXPECT_EQ(CallReal(F_layer_has_instance, {layer->id, first->id}), 1);
    EXPECT_FLOAT_EQ(first->depth, 40.0f);
    EXPECT_EQ(layer->elementCount, 2);

    // Deactivation walks from the front; a second call finds nothing left to do.
    PendingActivationArrays.deactivations.Clear();
    PendingActivationArrays.activations.Clear();
    EXPECT_EQ(CallReal(F_instance_deactivate_layer, {layer->id}), 0);
    EXPECT_TRUE(first->instFlags & INSTANCE_FLAG_DEACTIVATED);
    EXPECT_TRUE(second->instFlags & INSTANCE_FLAG_DEACTIVATED);
    EXPECT_EQ(PendingActivationArrays.deactivations.count, 2);
    CallReal(F_instance_deactivate_layer, {layer->id});
    EXPECT_EQ(PendingActivationArrays.deactivations.count, 2);
    // An active instance joining the layer goes to the front: activation still finds the
    // deactivated ones behind it.
    CInstance* third = world.Spawn(0);
    CallReal(F_layer_add_instance, {layer->id, third->id});
    EXPECT_EQ(CallReal(F_instance_activate_layer, {layer->id}), 0);
    EXPECT_FALSE(first->instFlags & INSTANCE_FLAG_DEACTIVATED);
    EXPECT_FALSE(second->instFlags & INSTANCE_FLAG_DEACTIVATED);
    EXPECT_FALSE(third->instFlags & INSTANCE_FLAG_DEACTIVATED);
    EXPECT_EQ(PendingActivationArrays.activations.count, 2);
    PendingActivationArrays.deactivations.Clear();
    PendingActivationArrays.activations.Clear();

    // A new depth moves the layer and queues its instances as depth-changed.
    PendingDepthChange.Clear();
    CallReal(F_layer_depth, {layer->id, 70});
    EXPECT_FLOAT_EQ(first->depth, 70.0f);
    EXPECT_TRUE(PendingDepthChange.Contains(first));
    EXPECT_TRUE(PendingDepthChange.Contains(second));
    PendingDepthChange.Clear();
    // The same depth again changes nothing.
    CallReal(F_layer_depth, {layer->id, 70});
    EXPECT_EQ(PendingDepthChange.count, 0);

    // Destroying the instances keeps the layer.
    CallReal(F_layer_destroy_instances, {layer->id});
    EXPECT_EQ(layer->elementCount, 0);
    EXPECT_EQ(CallReal(F_layer_exists, {layer->id}), 1);
    EXPECT_FALSE(first->IsLive());
    EXPECT_FALSE(second->IsLive());
    EXPECT_FALSE(third->IsLive());

    RuntimeErrorTrap trap;
    CallReal(F_layer_add_instance, {layer->id, 199999});
    EXPECT_NE(trap.LastReport().find("layer_add_instance() - could not find specified instance"), std::string::npos);
    trap.Next();
    CallReal(F_layer_add_instance, {"nowhere", 199999});
    EXPECT_NE(trap.LastReport().find("layer_add_instance() - could not find specified layer in current room"),
              std::string::npos);
}

// An instance deactivated on its own keeps its element in place until the step moves it: a
// layer's deactivation that meets it first stops there, and the instances behind it stay
// active.
TEST_F(LayerBuiltins, DeactivatingALayerStopsAtTheFirstInstanceAlreadyDeactivated)
{
    CLayer* layer = Layer_Create(&room, 40, "Units");
    CInstance* behind = world.Spawn(0);
    CInstance* front = world.Spawn(1);
    CallReal(F_layer_add_instance, {layer->id, behind->id});
    CallReal(F_layer_add_instance, {layer->id, front->id});
    ASSERT_EQ(static_cast<CLayerInstanceElement*>(layer->first)->instance, front);
    PendingActivationArrays.deactivations.Clear();
    ScopedValue result;
    ScriptValue id;
    ScriptValue_SetReal(&id, front->id);
    F_instance_deactivate_object(&result.v, nullptr, nullptr, 1, &id);
    ASSERT_TRUE(front->instFlags & INSTANCE_FLAG_DEACTIVATED);
    CallReal(F_instance_deactivate_layer, {layer->id});
    EXPECT_FALSE(behind->instFlags & INSTANCE_FLAG_DEACTIVATED);
    EXPECT_FALSE(PendingActivationArrays.deactivations.Contains(behind));
    PendingActivationArrays.deactivations.Clear();
    PendingActivationArrays.activations.Clear();
    Activation_Reset();
}

// An instance added to the managed layer it already holds alone stays on it: the layer is not
// emptied, destroyed and pooled while the instance still names it.
TEST_F(LayerBuiltins, AddingAnInstanceToItsOwnManagedLayerKeepsIt)
{
    Runner.version2Data = true;
    CInstance* instance = room.CreateInstanceAtDepth(0.0f, 0.0f, 15.0f, 0);
    ASSERT_NE(instance, nullptr);
    CLayer* own = Room_FindLayerById(&room, instance->layer);
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(own->managed);
    const int32_t ownId = own->id;

    CallReal(F_layer_add_instance, {ownId, instance->id});
    EXPECT_TRUE(instance->instFlags & INSTANCE_FLAG_ON_LAYER);
    EXPECT_EQ(instance->layer, ownId);
    ASSERT_EQ(Room_FindLayerById(&room, ownId), own);
    EXPECT_EQ(own->elementCount, 1);
    EXPECT_EQ(Room_GetInstanceLayerId(&room, instance->id), ownId);
    EXPECT_EQ(CallReal(F_layer_has_instance, {ownId, instance->id}), 1);

    // The next layer made is a clean one.
    CLayer* fresh = Layer_Create(&room, 3, "Fresh");
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, own);
    EXPECT_EQ(fresh->first, nullptr);
    EXPECT_EQ(fresh->elementCount, 0);
    Room_DestroyLayers(&room);
    Runner.version2Data = false;
}

// A managed layer moved to the depth of another managed layer keeps its own instances: the
// two layers stay apart.
TEST_F(LayerBuiltins, AManagedLayerMovedOntoAnothersDepthStaysApart)
{
    struct LayeredData
    {
        bool saved = Runner.version2Data;
        LayeredData() { Runner.version2Data = true; }
        ~LayeredData() { Runner.version2Data = saved; }
    } layered;
    CInstance* near = room.CreateInstanceAtDepth(0.0f, 0.0f, 10.0f, 0);
    CInstance* far = room.CreateInstanceAtDepth(0.0f, 0.0f, 20.0f, 0);
    ASSERT_TRUE(near && far);
    const int32_t nearLayer = near->layer, farLayer = far->layer;
    ASSERT_NE(nearLayer, farLayer);
    CallReal(F_layer_depth, {nearLayer, 20});
    const CLayer* moved = Room_FindLayerById(&room, nearLayer);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->depth, 20);
    EXPECT_EQ(moved->elementCount, 1);
    EXPECT_EQ(Room_FindLayerById(&room, farLayer)->elementCount, 1);
    EXPECT_EQ(near->layer, nearLayer);
    EXPECT_EQ(Room_GetInstanceLayerId(&room, near->id), nearLayer);
    PendingDepthChange.Clear();
    room.DeleteInstances();
    Room_DestroyLayers(&room);
}

TEST_F(LayerBuiltins, AddingAnInstanceInAStoredRoomLeavesAnUnboundElement)
{
    int32_t index = Room_Add();
    CRoom* stored = Room_Get(index);
    ASSERT_NE(stored, nullptr);
    CLayer* one = Layer_Create(stored, 0, "One");
    CLayer* two = Layer_Create(stored, 5, "Two");
    CallNoResult(F_layer_set_target_room, {index});
    CallReal(F_layer_add_instance, {"one", 123456});
    EXPECT_EQ(Room_GetInstanceLayerId(stored, 123456), one->id);
    ASSERT_NE(one->first, nullptr);
    EXPECT_EQ(static_cast<CLayerInstanceElement*>(one->first)->instance, nullptr);
    // The unbound element still names its instance.
    EXPECT_EQ(CallReal(F_layer_instance_get_instance, {one->first->id}), 123456);
    // Added again elsewhere: it leaves the first layer.
    CallReal(F_layer_add_instance, {"two", 123456});
    EXPECT_EQ(Room_GetInstanceLayerId(stored, 123456), two->id);
    EXPECT_EQ(one->elementCount, 0);
    EXPECT_EQ(two->elementCount, 1);
}

TEST_F(LayerBuiltins, TargetRoomRedirectsTheBuiltinsToAStoredRoom)
{
    int32_t index = Room_Add();
    CRoom* stored = Room_Get(index);
    ASSERT_NE(stored, nullptr);
    CLayer* live = Layer_Create(&room, 0, "Main");
    CLayer* kept = Layer_Create(stored, 0, "Main");

    CallNoResult(F_layer_set_target_room, {index});
    EXPECT_EQ(CallReal(F_layer_get_target_room, {}), index);
    CallReal(F_layer_x, {"main", 40});
    EXPECT_FLOAT_EQ(kept->xoffset, 40.0f);
    EXPECT_FLOAT_EQ(live->xoffset, 0.0f);
    int32_t made = static_cast<int32_t>(CallReal(F_layer_create, {3}));
    EXPECT_NE(Room_FindLayerById(stored, made), nullptr);
    EXPECT_EQ(Room_FindLayerById(&room, made), nullptr);

    // An index without a room: the live room, while the index is still reported.
    CallNoResult(F_layer_set_target_room, {index + 50});
    EXPECT_EQ(CallReal(F_layer_get_target_room, {}), index + 50);
    CallReal(F_layer_y, {"main", 7});
    EXPECT_FLOAT_EQ(live->yoffset, 7.0f);

    CallNoResult(F_layer_reset_target_room, {});
    EXPECT_EQ(CallReal(F_layer_get_target_room, {}), -1);
    EXPECT_EQ(Layer_GetTargetRoom(), &room);
}

TEST_F(LayerBuiltins, ForcedDrawDepthIsClampedAndKept)
{
    EXPECT_EQ(CallReal(F_layer_is_draw_depth_forced, {}), 0);
    EXPECT_EQ(CallReal(F_layer_get_forced_depth, {}), 0);
    struct Case
    {
        double given, stored;
    };
    const Case cases[] = {{20000, 16000}, {-20000, -16000}, {123.9, 123}, {-5, -5}};
    for (const Case& c : cases)
    {
        ScopedValue result;
        Call(result, F_layer_force_draw_depth, {1, c.given});
        EXPECT_TRUE(result.v.Is(ValueKind::Undefined));
        EXPECT_EQ(CallReal(F_layer_is_draw_depth_forced, {}), 1);
        EXPECT_EQ(CallReal(F_layer_get_forced_depth, {}), c.stored) << c.given;
    }
    CallNoResult(F_layer_force_draw_depth, {0, 50});
    EXPECT_EQ(CallReal(F_layer_is_draw_depth_forced, {}), 0);
    EXPECT_EQ(CallReal(F_layer_get_forced_depth, {}), 50); // kept whether or not forced
}
} // namespace

// A built-in's later argument is a script object whose valueOf destroys layer 2, the one the
// first argument names, and makes layer 3 at depth 0 from the record just returned to the pool:
// the built-in answers as for a missing layer, and layer 3 keeps its own settings and stays
// empty. Before, the setters wrote to the destroyed record, so to layer 3 (layer_depth moved
// it), the element makers put their element on it and layer_sprite_exists looked among its
// elements. layer_element_move's target id, converted after the element is found, removes
// that element and makes a sprite element from its record: that one stays where it is.
TEST(LayerBuiltinsConversions, ALayerOrElementRemovedByAConvertedArgumentCountsAsMissing)
{
    const std::string remake = CallLinesWithObject("layer_destroy", {"2"}) + "    popz.v\n" +
                               CallLinesWithObject("layer_create", {"0"}) + "    popz.v\n";
    const struct
    {
        const char* call;
        std::vector<std::string> args;
        std::string convert; // the object's method, without its return value
        const char* gives = "5";
        double result = std::nan(""); // the call's, when checked
    } cases[] = {
        {"layer_x", {"2", "OBJ"}, remake},
        {"layer_y", {"2", "OBJ"}, remake},
        {"layer_hspeed", {"2", "OBJ"}, remake},
        {"layer_vspeed", {"2", "OBJ"}, remake},
        {"layer_script_begin", {"2", "OBJ"}, remake},
        {"layer_script_end", {"2", "OBJ"}, remake},
        {"layer_shader", {"2", "OBJ"}, remake},
        {"layer_depth", {"2", "OBJ"}, remake},
        {"layer_background_create", {"2", "OBJ"}, remake, "5", -1},
        {"layer_sprite_create", {"2", "OBJ", "0", "0"}, remake, "5", -1},
        {"layer_tilemap_create", {"2", "OBJ", "0", "0", "4", "4"}, remake, "5", -1},
        {"layer_tile_create", {"2", "OBJ", "0", "0", "0", "0", "4", "4"}, remake, "5", -1},
        {"layer_sprite_exists",
         {"2", "OBJ"},
         remake + CallLinesWithObject("layer_sprite_create", {"3", "0", "0", "0"}),
         nullptr,
         0},
        {"layer_element_move",
         {"E", "OBJ"},
         CallLinesWithObject("layer_sprite_destroy", {"E"}) + "    popz.v\n" +
             CallLinesWithObject("layer_sprite_create", {"2", "0", "0", "0"}) + "    popz.v\n",
         "1"},
    };
    const int32_t savedHighest = LayerHighestDataLayerId, savedLast = LayerLastRuntimeLayerId;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        const bool move = std::strcmp(c.call, "layer_element_move") == 0;
        // Each game load takes the built-ins with it.
        JS_RegisterCompilerBuiltins();
        RoomLayers_Register();
        LayerHighestDataLayerId = 0;
        LayerLastRuntimeLayerId = 0;
        const int32_t element = LayerElementIdCounter; // the sprite element made on layer 2
        const std::string e = std::to_string(element);
        std::vector<std::string> args = c.args;
        for (std::string& a : args)
            if (a == "E") a = e;
        std::string source = ".code convert\n.script convert\n" +
                             ReplaceAll(c.convert, "push.d E\n", "push.d " + e + "\n") +
                             (c.gives ? std::string("    push.d ") + c.gives + "\n    conv.d.v\n" : "") +
                             "    ret.v\n.code main\n" + CallLinesWithObject(c.call, args) + "    ret.v\n";
        TestBytecode bc(source);
        ASSERT_TRUE(bc.loaded) << bc.error;
        CRoom room;
        CurrentRoom = &room;
        LayerTargetRoom = -1;
        ASSERT_EQ(Layer_Create(&room, 50, nullptr)->id, 1);
        ASSERT_EQ(Layer_Create(&room, 0, nullptr)->id, 2);
        ASSERT_EQ(Layer_AddElement(&room, Room_FindLayerById(&room, 2), Layer_NewSpriteElement(), true),
                  element);
        ScriptValue r = bc.Run("main");
        if (!std::isnan(c.result))
        {
            EXPECT_TRUE(r.Is(ValueKind::Real) && r.real == c.result);
        }
        ScriptValue_Release(&r);
        if (move)
        {
            CLayer* owner = nullptr;
            EXPECT_NE(Room_FindLayerElement(&room, LayerElementIdCounter - 1, &owner), nullptr);
            EXPECT_TRUE(owner && owner->id == 2);
            EXPECT_EQ(Room_FindLayerById(&room, 1)->elementCount, 0);
        }
        else
        {
            EXPECT_EQ(Room_FindLayerById(&room, 2), nullptr);
            const CLayer* fresh = Room_FindLayerById(&room, 3);
            ASSERT_NE(fresh, nullptr);
            EXPECT_EQ(room.layers.count, 2);
            EXPECT_EQ(room.layers.first, fresh);
            EXPECT_EQ((std::vector<double>{double(fresh->depth), fresh->xoffset, fresh->yoffset,
                                           fresh->hspeed, fresh->vspeed, double(fresh->visible),
                                           double(fresh->beginScript), double(fresh->endScript),
                                           double(fresh->shader), double(fresh->elementCount)}),
                      (std::vector<double>{0, 0, 0, 0, 0, 1, -1, -1, -1, c.gives ? 0.0 : 1.0}));
        }
        Room_DestroyLayers(&room);
        CurrentRoom = nullptr;
        Layer_DeleteScriptInstance();
        TestErrors_Forget();
    }
    LayerHighestDataLayerId = savedHighest;
    LayerLastRuntimeLayerId = savedLast;
}

namespace
{
// The live room of the conversion tests of an instance's layer: bytecode SOURCE loaded with
// one object "thing", newer data, layers 1 (depth 50) and 2 (depth 0), and instance 100001 (the
// first id after the game's last) of that object on a managed layer of its own. Everything
// goes back at the end.
class InstanceLayerRoom
{
  public:
    explicit InstanceLayerRoom(const std::string& source)
        : savedHighest(LayerHighestDataLayerId), savedLast(LayerLastRuntimeLayerId)
    {
        JS_RegisterCompilerBuiltins();
        RoomLayers_Register();
        LayerHighestDataLayerId = 0;
        LayerLastRuntimeLayerId = 0;
        GameDataDescription d = TestGameData::Describe();
        d.objects = {GDObject{}};
        d.objects[0].name = "thing";
        bc.emplace(source, d);
        if (!bc->loaded) return;
        room.emplace();
        CurrentRoom = &*room;
        LayerTargetRoom = -1;
        layer1 = Layer_Create(&*room, 50, nullptr);
        layer2 = Layer_Create(&*room, 0, nullptr);
        instance = room->CreateInstanceAtDepth(0.0f, 0.0f, 15.0f, 0);
    }
    ~InstanceLayerRoom()
    {
        if (room)
        {
            room->DeleteInstances();
            Room_DestroyLayers(&*room);
            CurrentRoom = nullptr;
            room.reset();
        }
        bc.reset();
        TestErrors_Forget();
        LayerHighestDataLayerId = savedHighest;
        LayerLastRuntimeLayerId = savedLast;
    }
    InstanceLayerRoom(const InstanceLayerRoom&) = delete;
    InstanceLayerRoom& operator=(const InstanceLayerRoom&) = delete;

    // Set up as described: the bytecode loaded, the layers and the instance with their ids.
    ::testing::AssertionResult Ready() const
    {
        if (!bc->loaded) return ::testing::AssertionFailure() << bc->error;
        if (!layer1 || layer1->id != 1 || !layer2 || layer2->id != 2)
            return ::testing::AssertionFailure() << "layers 1 and 2 were not made";
        if (!instance || instance->id != 100001) return ::testing::AssertionFailure() << "no instance 100001";
        return ::testing::AssertionSuccess();
    }

    const int32_t savedHighest, savedLast;
    std::optional<TestBytecode> bc;
    std::optional<CRoom> room;
    CLayer* layer1 = nullptr;
    CLayer* layer2 = nullptr;
    CInstance* instance = nullptr;
};
} // namespace

// layer_add_instance's instance id is a script object whose valueOf destroys layer 2, the one
// named, makes a layer from its pooled record and gives the id of an instance on a managed
// layer: the instance stays where it is. Before, it left its layer for the destroyed layer's
// record, so joined the new layer.
TEST(LayerBuiltinsConversions, AnInstanceAddedToALayerDestroyedByTheConversionStaysWhereItIs)
{
    InstanceLayerRoom world(".code convert\n.script convert\n" + CallLinesWithObject("layer_destroy", {"2"}) +
                            "    popz.v\n" + CallLinesWithObject("layer_create", {"0"}) +
                            "    popz.v\n    push.d 100001\n    conv.d.v\n    ret.v\n.code main\n" +
                            CallLinesWithObject("layer_add_instance", {"2", "OBJ"}) + "    ret.v\n");
    ASSERT_TRUE(world.Ready());
    CRoom& room = *world.room;
    const int32_t own = world.instance->layer;
    ScriptValue r = world.bc->Run("main");
    ScriptValue_Release(&r);
    EXPECT_EQ(world.instance->layer, own);
    EXPECT_EQ(Room_GetInstanceLayerId(&room, world.instance->id), own);
    const CLayer* fresh = Room_FindLayerById(&room, LayerLastRuntimeLayerId); // made by the conversion
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(Room_FindLayerById(&room, 2), nullptr);
    EXPECT_EQ(fresh->elementCount, 0);
}

// layer_has_instance's value is a script object whose valueOf destroys layer 2, the one named,
// makes layer 4 from its pooled record, puts an instance on layer 4 and gives that instance's
// id: layer 2 is gone, so it does not hold the instance (-1). Before, the answer was read from
// the record, now layer 4's, and was 1.
TEST(LayerBuiltinsConversions, ALayerDestroyedByTheConversionDoesNotHoldTheInstance)
{
    InstanceLayerRoom world(".code convert\n.script convert\n" + CallLinesWithObject("layer_destroy", {"2"}) +
                            "    popz.v\n" + CallLinesWithObject("layer_create", {"0"}) + "    popz.v\n" +
                            CallLinesWithObject("layer_add_instance", {"4", "100001"}) +
                            "    popz.v\n    push.d 100001\n    conv.d.v\n    ret.v\n.code main\n" +
                            CallLinesWithObject("layer_has_instance", {"2", "OBJ"}) + "    ret.v\n");
    ASSERT_TRUE(world.Ready());
    CRoom& room = *world.room;
    CInstance* instance = world.instance;
    // Off its managed layer 3 (which goes), so that joining another layer needs no more.
    Layer_RemoveInstanceElement(&room, Room_FindLayerById(&room, instance->layer), instance);
    ASSERT_EQ(Room_FindLayerById(&room, 3), nullptr);
    ScriptValue r = world.bc->Run("main");
    EXPECT_TRUE(r.Is(ValueKind::Real) && r.real == -1.0) << (r.Is(ValueKind::Real) ? r.real : 0.0);
    ScriptValue_Release(&r);
    // The conversion did what it was asked: the instance is on layer 4, in layer 2's record.
    EXPECT_EQ(Room_FindLayerById(&room, 2), nullptr);
    EXPECT_EQ(Room_FindLayerById(&room, 4), world.layer2);
    EXPECT_EQ(instance->layer, 4);
    EXPECT_EQ(Room_GetInstanceLayerId(&room, instance->id), 4);
}

// layer_sprite_get_id's name is a script object whose toString destroys layer 2, the one named,
// makes layer 3 from its pooled record and moves the sprite element "Hero" of layer 1 onto it:
// the layer named is gone, so nothing is found. Before, the name was looked for among the
// elements of layer 3, and the moved element's id came back.
TEST(LayerBuiltinsConversions, ASpriteLookedUpOnALayerDestroyedByTheNamesConversionIsNotFound)
{
    const int32_t savedHighest = LayerHighestDataLayerId, savedLast = LayerLastRuntimeLayerId;
    JS_RegisterCompilerBuiltins();
    RoomLayers_Register();
    LayerHighestDataLayerId = 0;
    LayerLastRuntimeLayerId = 0;
    const std::string hero = std::to_string(LayerElementIdCounter);
    const std::string source = ".code convert\n.script convert\n" +
                               CallLinesWithObject("layer_destroy", {"2"}) + "    popz.v\n" +
                               CallLinesWithObject("layer_create", {"0"}) + "    popz.v\n" +
                               CallLinesWithObject("layer_element_move", {hero, "3"}) +
                               "    popz.v\n    push.s \"Hero\"\n    conv.s.v\n    ret.v\n.code main\n" +
                               CallLinesWithObject("layer_sprite_get_id", {"2", "OBJ"}, "toString") +
                               "    ret.v\n";
    {
        TestBytecode bc(source);
        ASSERT_TRUE(bc.loaded) << bc.error;
        CRoom room;
        CurrentRoom = &room;
        LayerTargetRoom = -1;
        CLayer* first = Layer_Create(&room, 50, nullptr);
        ASSERT_EQ(first->id, 1);
        ASSERT_EQ(Layer_Create(&room, 0, nullptr)->id, 2);
        CLayerSpriteElement* sprite = Layer_NewSpriteElement();
        sprite->name = "Hero";
        ASSERT_EQ(Layer_AddElement(&room, first, sprite, true), std::stoi(hero));
        ScriptValue r = bc.Run("main");
        EXPECT_TRUE(r.Is(ValueKind::Real) && r.real == -1) << r.real;
        ScriptValue_Release(&r);
        CLayer* owner = nullptr;
        ASSERT_NE(Room_FindLayerElement(&room, std::stoi(hero), &owner), nullptr);
        EXPECT_TRUE(owner && owner->id == 3); // the conversion ran
        Room_DestroyLayers(&room);
        CurrentRoom = nullptr;
    }
    TestErrors_Forget();
    LayerHighestDataLayerId = savedHighest;
    LayerLastRuntimeLayerId = savedLast;
}

// A layer built-in aimed at stored room 0 (layer_set_target_room) whose later argument is a
// script object whose valueOf assigns room 1 (without layers) to room 0: the call goes on in
// room 0 as it now is, where the layer it named is not. Before, it went on in the room that
// room_assign had deleted (use after free).
TEST(LayerBuiltinsConversions, ATargetRoomReplacedByTheConversionIsTheRoomAsItNowIs)
{
    const struct
    {
        const char* call;
        std::vector<std::string> args; // in order; L is the layer of room 0, OBJ the object
    } cases[] = {
        {"layer_x", {"L", "OBJ"}},
        {"layer_depth", {"L", "OBJ"}},
        {"layer_add_instance", {"L", "OBJ"}},
        {"layer_background_create", {"L", "OBJ"}},
        {"layer_get_id_at_depth", {"OBJ"}},
    };
    const int32_t savedHighest = LayerHighestDataLayerId, savedLast = LayerLastRuntimeLayerId;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        JS_RegisterCompilerBuiltins();
        RoomLayers_Register();
        Function_Resource_Register();
        LayerHighestDataLayerId = 0;
        LayerLastRuntimeLayerId = 0;
        std::vector<std::string> args = c.args;
        for (std::string& a : args)
            if (a == "L") a = "1";
        const std::string source = ".code convert\n.script convert\n" +
                                   CallLinesWithObject("room_assign", {"0", "1"}) +
                                   "    popz.v\n    push.d 7\n    conv.d.v\n    ret.v\n.code main\n" +
                                   CallLinesWithObject(c.call, args) + "    ret.v\n";
        {
            TestBytecode bc(source);
            ASSERT_TRUE(bc.loaded) << bc.error;
            ASSERT_EQ(Room_Add(), 0);
            ASSERT_EQ(Room_Add(), 1);
            ASSERT_EQ(Layer_Create(Room_Get(0), 7, "L")->id, 1);
            LayerTargetRoom = 0;
            ScriptValue r = bc.Run("main");
            ScriptValue_Release(&r);
            ASSERT_NE(Room_Get(0), nullptr);
            EXPECT_EQ(Room_Get(0)->layers.count, 0); // as room 1 has none
            LayerTargetRoom = -1;
            TestScriptObjects_FreeAll();
            Room_Release();
        }
        TestErrors_Forget();
    }
    LayerHighestDataLayerId = savedHighest;
    LayerLastRuntimeLayerId = savedLast;
}
