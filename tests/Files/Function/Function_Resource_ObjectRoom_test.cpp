// The object and stored-room built-ins, called through the built-in table after the resource
// registration.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Function.h"
#include "Files/Graphics/Graphics_Support.h"
#include "Files/Function/Function_Action.h"
#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_CollisionTree.h"
#include "Files/Room/Room_Main.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Pondrel.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestScriptObjects.h"
#include "tests/support/TestValues.h"
#include "tests/support/TestWorld.h"

using testbuiltins::CallBuiltin;
using testbuiltins::CallReal;
using testbuiltins::CallText;
using testvalues::Real;
using testvalues::Str;

namespace
{
class ResObjectRoom : public ::testing::Test
{
  protected:
    void SetUp() override { Register(false); }
    void TearDown() override
    {
        // The rooms the tests add go with the test.
        Room_Release();
        Function_Clear();
        Runner.version2Data = savedVersion2;
    }
    // The built-ins as registered for game data with or without the version-2 flag.
    void Register(bool version2)
    {
        Function_Clear();
        Runner.version2Data = version2;
        Function_Resource_Register();
    }
    const bool savedVersion2 = Runner.version2Data;
    static void Define(CObjectPN* object, int32_t type, int32_t subtype)
    {
        ASSERT_TRUE(object->AddEvent(type, subtype, TestCode::NewEvent(0, object->objectIndex)));
    }
    // The (type, subtype, owner) of every event in the object's map, sorted.
    static std::vector<std::vector<int32_t>> Events(const CObjectPN* object)
    {
        std::vector<std::vector<int32_t>> out;
        for (int32_t type = 0; type < EVENT_TYPE_COUNT; ++type)
            for (int32_t subtype = 0; subtype < 4; ++subtype)
                if (const CEvent* e = object->FindEvent(type, subtype)) out.push_back({type, subtype, e->owner});
        return out;
    }

    TestWorld world;
    TestCode code;
};

TEST_F(ResObjectRoom, QueriesOfAMissingObject)
{
    struct Case
    {
        const char* name;
        double missing;
    } cases[] = {
        {"object_get_sprite", -1},    {"object_get_mask", -1},    {"object_get_parent", -1},
        {"object_get_depth", -1},     {"object_get_solid", 0},    {"object_get_visible", 0},
        {"object_get_persistent", 0}, {"object_get_physics", 0},  {"object_exists", 0},
    };
    world.AddObject(0, "obj_there");
    for (const Case& c : cases)
        EXPECT_EQ(CallReal(c.name, {Real(3)}), c.missing) << c.name;
    EXPECT_EQ(CallText("object_get_name", {Real(3)}), "<undefined>");
    EXPECT_EQ(CallText("object_name", {Real(0)}), "obj_there");
    EXPECT_EQ(CallReal("object_get_visible", {Real(0)}), 1);
    CallBuiltin("object_set_solid", {Real(0), Real(1)});
    CallBuiltin("object_set_visible", {Real(0), Real(0)});
    CallBuiltin("object_set_sprite", {Real(0), Real(7)});
    EXPECT_EQ(CallReal("object_get_solid", {Real(0)}), 1);
    EXPECT_EQ(CallReal("object_get_visible", {Real(0)}), 0);
    EXPECT_EQ(CallReal("object_get_sprite", {Real(0)}), 7);
    world.AddObject(1, "obj_physics")->physicsEnabled = true;
    EXPECT_EQ(CallReal("object_get_physics", {Real(1)}), 1);
    EXPECT_EQ(CallReal("object_get_physics", {Real(0)}), 0);
}

// Once a query over every instance has the collision tree hold them all, the tree answers such
// queries only while every object keeps its collisions on: after object_set_collisions turns an
// object's off, the tree no longer follows its instances, and a query still finds one where it
// moved to.
TEST_F(ResObjectRoom, AnObjectWhoseCollisionsGoOffIsFoundWhereItMoved)
{
    Function_Game_Register(); // the collision queries
    CollisionTree_InUse = true;
    const int32_t box = Sprite_CreateEmpty();
    CSprite* s = Sprite_Get(box);
    s->numb = 1;
    s->bboxRight = 15;
    s->bboxBottom = 15;
    world.AddObject(0, "obj_mover");
    CInstance* mover = world.Spawn(0, 100, 0);
    mover->SetSpriteIndex(box);
    mover->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    const auto pointQuery = [](double x, double y)
    { return CallReal("collision_point", {Real(x), Real(y), Real(-3), Real(0), Real(0)}); };
    EXPECT_EQ(pointQuery(105, 5), mover->id);
    CallBuiltin("object_set_collisions", {Real(0), Real(0)});
    mover->SetPosition(300, 0);
    EXPECT_EQ(pointQuery(305, 5), mover->id);
    EXPECT_EQ(pointQuery(105, 5), -4);
    CollisionTree_Shutdown();
    Sprite_Release();
}

TEST_F(ResObjectRoom, ParentsRefuseCyclesAndKeepTheirEvents)
{
    // 0 <- 1 <- 2: the grandparent defines step, the parent draw, the child create.
    CObjectPN* grandparent = world.AddObject(0, "obj_grand");
    CObjectPN* parent = world.AddObject(1, "obj_parent", 0);
    CObjectPN* child = world.AddObject(2, "obj_child", 1);
    world.AddObject(3, "obj_other");
    Define(grandparent, EVENT_STEP, 0);
    Define(parent, EVENT_DRAW, 0);
    Define(child, EVENT_CREATE, 0);
    world.Link();
    const auto childEvents = Events(child);
    ASSERT_EQ(childEvents.size(), 3u);

    EXPECT_EQ(CallReal("object_is_ancestor", {Real(2), Real(0)}), 1);
    EXPECT_EQ(CallReal("object_is_ancestor", {Real(2), Real(2)}), 0);
    EXPECT_EQ(CallReal("object_is_ancestor", {Real(0), Real(2)}), 0);
    EXPECT_EQ(CallReal("object_is_ancestor", {Real(9), Real(0)}), 0);

    RuntimeErrorTrap trap;
    CallBuiltin("object_set_parent", {Real(0), Real(2)}); // the grandparent under its grandchild
    EXPECT_NE(trap.LastReport().find("Creating a cycle in the parent relation."), std::string::npos);
    EXPECT_EQ(CallReal("object_get_parent", {Real(0)}), -1);
    EXPECT_EQ(Events(child), childEvents);
    trap.Next();
    CallBuiltin("object_set_parent", {Real(2), Real(40)});
    EXPECT_NE(trap.LastReport().find("Setting a non-existing parent."), std::string::npos);
    EXPECT_EQ(CallReal("object_get_parent", {Real(2)}), 1);
    EXPECT_EQ(Events(child), childEvents);

    // A new parent: the old chain's events go, the new one's come in.
    trap.Next();
    Define(world.AddObject(4, "obj_new"), EVENT_ALARM, 1);
    CallBuiltin("object_set_parent", {Real(2), Real(4)});
    EXPECT_FALSE(trap.Reported());
    EXPECT_EQ(Events(child), (std::vector<std::vector<int32_t>>{{EVENT_CREATE, 0, 2}, {EVENT_ALARM, 1, 4}}));
    EXPECT_EQ(CallReal("object_is_ancestor", {Real(2), Real(0)}), 0);

    // A negative parent clears it and leaves only the object's own events.
    CallBuiltin("object_set_parent", {Real(2), Real(-5)});
    EXPECT_EQ(CallReal("object_get_parent", {Real(2)}), -1);
    EXPECT_EQ(Events(child), (std::vector<std::vector<int32_t>>{{EVENT_CREATE, 0, 2}}));
    EXPECT_FALSE(trap.Reported());
}

TEST_F(ResObjectRoom, AddedObjectsContinueAfterTheLastIndex)
{
    for (int32_t i = 0; i < 450; ++i)
        ASSERT_EQ(Object_Add(), i);
    EXPECT_EQ(CallReal("object_add", {}), 450);
    EXPECT_EQ(CallText("object_get_name", {Real(450)}), "__newobject450");
    EXPECT_EQ(CallReal("object_delete", {Real(450)}), 1);
    EXPECT_EQ(CallReal("object_add", {}), 451);
    RuntimeErrorTrap trap;
    EXPECT_EQ(CallReal("object_delete", {Real(450)}), 0);
    EXPECT_NE(trap.LastReport().find("Trying to delete non-existing object."), std::string::npos);
    CallBuiltin("object_event_add", {Real(0), Real(0), Real(0), Real(0)});
    EXPECT_TRUE(trap.console.Contains("object_event_add :: deprecated function\n"));
}

TEST_F(ResObjectRoom, RoomSettingsViewsAndTheirBounds)
{
    Register(true);
    const double room = CallReal("room_add", {});
    EXPECT_EQ(CallText("room_get_name", {Real(room)}), "__newroom" + std::to_string(int(room)));
    CRoom* r = Room_Get(static_cast<int32_t>(room));
    ASSERT_NE(r, nullptr);
    CallBuiltin("room_set_width", {Real(room), Real(320)});
    CallBuiltin("room_set_caption", {Real(room), Str("Level one")});
    CallBuiltin("room_set_caption", {Real(room), Str("Level two")});
    CallBuiltin("room_set_background_colour", {Real(room), Real(0x123456), Real(0)});
    EXPECT_EQ(r->width, 320);
    EXPECT_STREQ(r->caption, "Level two");
    EXPECT_EQ(r->colour, 0x123456);
    EXPECT_FALSE(r->showColour);
    CallBuiltin("room_set_background_colour", {Real(room), Real(0x654321), Real(1)});
    EXPECT_TRUE(r->showColour);
    for (bool flag : {true, false})
    {
        CallBuiltin("room_set_persistent", {Real(room), Real(flag ? 1 : 0)});
        CallBuiltin("room_set_view_enabled", {Real(room), Real(flag ? 1 : 0)});
        EXPECT_EQ(r->persistent, flag);
        EXPECT_EQ(r->viewsEnabled, flag);
    }

    // Background numbers outside 0..7 change nothing; the slot's scales go back to 1.
    r->backgrounds[2].xscale = 3;
    r->backgrounds[2].yscale = 4;
    for (double number : {8.0, -1.0, 2.0})
        CallBuiltin("room_set_background", {Real(room), Real(number), Real(1), Real(0), Real(4), Real(5), Real(6),
                                            Real(1), Real(0), Real(2), Real(3), Real(0.5)});
    for (int32_t i = 0; i < ROOM_BACKGROUND_SLOTS; ++i)
        EXPECT_EQ(r->backgrounds[i].visible, i == 2) << i;
    const RoomBackground& b = r->backgrounds[2];
    EXPECT_FALSE(b.foreground);
    EXPECT_EQ(b.index, 4);
    EXPECT_EQ((std::vector<float>{b.x, b.y, b.hspeed, b.vspeed, b.xscale, b.yscale, b.alpha}),
              (std::vector<float>{5, 6, 2, 3, 1, 1, 0.5f}));
    EXPECT_TRUE(b.htiled);
    EXPECT_FALSE(b.vtiled);

    CallBuiltin("room_set_viewport", {Real(room), Real(1), Real(1), Real(10), Real(20), Real(300), Real(200)});
    EXPECT_EQ(testvalues::ArrayReals(CallBuiltin("room_get_viewport", {Real(room), Real(1)})),
              (std::vector<double>{1, 10, 20, 300, 200}));
    for (double bad : {9.0, -1.0})
        EXPECT_EQ(testvalues::ArrayReals(CallBuiltin("room_get_viewport", {Real(room), Real(bad)})),
                  (std::vector<double>{0, 0, 0, 0, 0}));
    EXPECT_EQ(testvalues::ArrayReals(CallBuiltin("room_get_viewport", {Real(900), Real(0)})),
              (std::vector<double>{0, 0, 0, 0, 0}));
    CallBuiltin("room_set_camera", {Real(room), Real(3), Real(12)});
    EXPECT_EQ(CallReal("room_get_camera", {Real(room), Real(3)}), 12);
    EXPECT_EQ(CallReal("room_get_camera", {Real(room), Real(8)}), -1);
    CallBuiltin("room_set_camera", {Real(room), Real(8), Real(12)}); // ignored
    CallBuiltin("room_set_width", {Real(900), Real(5)});           // missing room: nothing

    // Without the version-2 flag room_set_view sets the whole view but its camera.
    Register(false);
    CallBuiltin("room_set_view", {Real(room), Real(3), Real(1), Real(5), Real(6), Real(320), Real(240), Real(1),
                                  Real(2), Real(640), Real(480), Real(32), Real(16), Real(4), Real(-1), Real(7)});
    const CView& v = r->views[3];
    EXPECT_TRUE(v.visible);
    EXPECT_EQ((std::vector<float>{v.xview, v.yview, v.wview, v.hview}), (std::vector<float>{5, 6, 320, 240}));
    EXPECT_EQ((std::vector<int32_t>{v.xport, v.yport, v.wport, v.hport, v.hborder, v.vborder, v.hspeed, v.vspeed,
                                    v.object, v.cameraId}),
              (std::vector<int32_t>{1, 2, 640, 480, 32, 16, 4, -1, 7, 12}));
}

TEST_F(ResObjectRoom, StoredInstancesAndTiles)
{
    ASSERT_EQ(Background_AddEmpty(), 0);
    const double room = CallReal("room_add", {});
    const CRoom* r = Room_Get(static_cast<int32_t>(room));

    const double first = CallReal("room_instance_add", {Real(room), Real(10.9), Real(-3.7), Real(5)});
    EXPECT_EQ(CallReal("room_instance_add", {Real(room), Real(0), Real(0), Real(5)}), first + 1);
    ASSERT_EQ(r->InstanceDefinitionCount(), 2);
    EXPECT_EQ(r->InstanceDefinition(0)->x, 10);
    EXPECT_EQ(r->InstanceDefinition(0)->y, -3);
    EXPECT_EQ(CallReal("room_instance_add", {Real(900), Real(0), Real(0), Real(5)}), -1);

    struct Case
    {
        double alpha;
        uint32_t colour;
    } cases[] = {{2, 0xFFFFFFFFu}, {-1, 0x00FFFFFFu}, {0.5, 0x7FFFFFFFu}, {std::nan(""), 0x00FFFFFFu}};
    for (const Case& c : cases)
    {
        const double id = CallReal("room_tile_add_ext", {Real(room), Real(0), Real(0), Real(0), Real(8), Real(8),
                                                         Real(1), Real(2), Real(100), Real(2), Real(3), Real(c.alpha)});
        const RoomTileDef* t = r->TileDefinition(r->TileDefinitionCount() - 1);
        EXPECT_EQ(t->id, id);
        EXPECT_EQ(t->colour, c.colour) << c.alpha;
        EXPECT_EQ(t->xscale, 2.0f);
        EXPECT_EQ(t->yscale, 3.0f);
    }
    CallReal("room_tile_add", {Real(room), Real(0), Real(3), Real(4), Real(8), Real(6), Real(1), Real(2), Real(100)});
    const RoomTileDef* plain = r->TileDefinition(r->TileDefinitionCount() - 1);
    EXPECT_EQ(plain->colour, 0xFFFFFFFFu);
    EXPECT_EQ((std::vector<int32_t>{plain->background, plain->left, plain->top, plain->width, plain->height,
                                    plain->x, plain->y, plain->depth}),
              (std::vector<int32_t>{0, 3, 4, 8, 6, 1, 2, 100}));
    EXPECT_EQ(CallReal("room_tile_add", {Real(900), Real(0), Real(0), Real(0), Real(8), Real(8), Real(1), Real(2),
                                          Real(100)}),
              -1);

    RuntimeErrorTrap trap;
    EXPECT_EQ(CallReal("room_tile_add", {Real(900), Real(6), Real(0), Real(0), Real(8), Real(8), Real(1), Real(2),
                                          Real(100)}),
              -1);
    EXPECT_NE(trap.LastReport().find("Background does not exist."), std::string::npos);
    // A duplicate's tiles and instances are its own.
    const double copy = CallReal("room_duplicate", {Real(room)});
    const CRoom* c = Room_Get(static_cast<int32_t>(copy));
    ASSERT_EQ(c->TileDefinitionCount(), 5);
    CallBuiltin("room_tile_clear", {Real(copy)});
    CallReal("room_instance_add", {Real(copy), Real(0), Real(0), Real(5)});
    EXPECT_EQ(c->TileDefinitionCount(), 0);
    EXPECT_EQ(c->InstanceDefinitionCount(), 3);
    EXPECT_EQ(r->TileDefinitionCount(), 5);
    EXPECT_EQ(r->InstanceDefinitionCount(), 2);
    CallBuiltin("room_tile_clear", {Real(room)});
    EXPECT_EQ(r->TileDefinitionCount(), 0);
    // The first change of a fresh duplicate, an instance or a tile, is its own as well.
    const auto second = static_cast<int32_t>(CallReal("room_duplicate", {Real(room)}));
    const auto third = static_cast<int32_t>(CallReal("room_duplicate", {Real(room)}));
    CallReal("room_instance_add", {Real(second), Real(0), Real(0), Real(5)});
    CallReal("room_tile_add", {Real(third), Real(0), Real(0), Real(0), Real(8), Real(8), Real(1), Real(2), Real(100)});
    EXPECT_EQ(Room_Get(second)->InstanceDefinitionCount(), 3);
    EXPECT_EQ(Room_Get(third)->TileDefinitionCount(), 1);
    EXPECT_EQ(r->InstanceDefinitionCount(), 2);
    EXPECT_EQ(r->TileDefinitionCount(), 0);
    // Positions past the int range stop at its ends; NaN is 0.
    const struct
    {
        double x, y;
        int32_t storedX, storedY;
    } far[] = {{3e9, -3e9, INT32_MAX, INT32_MIN}, {std::nan(""), 1e300, 0, INT32_MAX}};
    const double farRoom = CallReal("room_add", {});
    for (const auto& f : far)
    {
        CallReal("room_instance_add", {Real(farRoom), Real(f.x), Real(f.y), Real(5)});
        const CRoom* fr = Room_Get(static_cast<int32_t>(farRoom));
        const RoomInstanceDef* d = fr->InstanceDefinition(fr->InstanceDefinitionCount() - 1);
        EXPECT_EQ(d->x, f.storedX) << f.x;
        EXPECT_EQ(d->y, f.storedY) << f.y;
    }
    Background_ClearTable();
}

TEST_F(ResObjectRoom, DuplicatedRoomsLeaveTheirCamerasAlive)
{
    Register(true);
    CCamera* camera = g_CameraManager.CreateCamera();
    ASSERT_NE(camera, nullptr);
    const int32_t id = camera->id;
    camera->roomCopy = true; // as the running room's cameras are
    const double room = CallReal("room_add", {});
    Room_Get(static_cast<int32_t>(room))->views[2].cameraId = id;
    const double copy = CallReal("room_duplicate", {Real(room)});
    EXPECT_EQ(copy, room + 1);
    // The copy's view names the same camera, or a copy of it when cameras are copied.
    const auto copyCamera = static_cast<int32_t>(CallReal("room_get_camera", {Real(copy), Real(2)}));
    ASSERT_NE(copyCamera, -1);
    g_CameraManager.EndRoom();
    EXPECT_NE(g_CameraManager.GetCamera(copyCamera), nullptr);
    EXPECT_EQ(CallReal("room_duplicate", {Real(900)}), -1);

    RuntimeErrorTrap trap;
    CallBuiltin("room_assign", {Real(room), Real(900)});
    EXPECT_NE(trap.LastReport().find("Error assigning a room."), std::string::npos);
    g_CameraManager.Reset();
}
// The room setters and queries whose later argument is a script object whose valueOf (or
// toString) assigns room 1 to room 0, the room the first argument names: the value goes to
// the room that holds index 0 afterwards. Before, they wrote into (or read) the deleted room.
TEST_F(ResObjectRoom, ARoomReplacedByAConvertedArgumentTakesTheValue)
{
    using Read = double (*)(const CRoom*, ScriptValue&);
    const struct
    {
        const char* call;
        std::vector<std::string> args; // in order; OBJ is the object
        const char* method;
        bool version2;
        Read read; // what the call left, read from room 0 (or from its result)
    } cases[] = {
        {"room_set_width",
         {"0", "OBJ"},
         "valueOf",
         false,
         [](const CRoom* r, ScriptValue&) { return double(r->width); }},
        {"room_set_height",
         {"0", "OBJ"},
         "valueOf",
         false,
         [](const CRoom* r, ScriptValue&) { return double(r->height); }},
        {"room_set_caption",
         {"0", "OBJ"},
         "toString",
         false,
         [](const CRoom* r, ScriptValue&) { return std::strcmp(r->caption, "7") == 0 ? 7.0 : 0.0; }},
        {"room_set_code",
         {"0", "OBJ"},
         "toString",
         false,
         [](const CRoom* r, ScriptValue&) { return std::strcmp(r->creationCodeText, "7") == 0 ? 7.0 : 0.0; }},
        {"room_set_background_colour",
         {"0", "OBJ", "1"},
         "valueOf",
         false,
         [](const CRoom* r, ScriptValue&) { return double(r->colour); }},
        {"room_set_background",
         {"0", "0", "1", "0", "1", "OBJ", "0", "0", "0", "0", "0", "1"},
         "valueOf",
         false,
         [](const CRoom* r, ScriptValue&) { return double(r->backgrounds[0].x); }},
        {"room_set_view",
         {"0", "0", "1", "OBJ", "0", "9", "9", "0", "0", "9", "9", "0", "0", "0", "0", "-1"},
         "valueOf",
         false,
         [](const CRoom* r, ScriptValue&) { return double(r->views[0].xview); }},
        {"room_set_viewport",
         {"0", "0", "1", "OBJ", "0", "9", "9"},
         "valueOf",
         true,
         [](const CRoom* r, ScriptValue&) { return double(r->views[0].xport); }},
        {"room_set_camera",
         {"0", "0", "OBJ"},
         "valueOf",
         true,
         [](const CRoom* r, ScriptValue&) { return double(r->views[0].cameraId); }},
        {"room_get_camera",
         {"0", "OBJ"},
         "valueOf",
         true,
         [](const CRoom* r, ScriptValue& v) { return v.real == r->views[7].cameraId ? 7.0 : 0.0; }},
        {"room_get_viewport",
         {"0", "OBJ"},
         "valueOf",
         true,
         [](const CRoom*, ScriptValue& v)
         {
             ScriptValue x;
             ScriptValue_SetUndefined(&x);
             const bool got = ScriptValue_GetElement(&x, &v, 1);
             return got ? x.real : -1.0;
         }},
        {"room_instance_add",
         {"0", "OBJ", "0", "5"},
         "valueOf",
         false,
         [](const CRoom* r, ScriptValue&)
         { return r->InstanceDefinitionCount() == 1 ? double(r->InstanceDefinition(0)->x) : -1.0; }},
        {"room_tile_add",
         {"0", "0", "OBJ", "0", "8", "8", "1", "2", "100"},
         "valueOf",
         false,
         [](const CRoom* r, ScriptValue&)
         { return r->TileDefinitionCount() == 1 ? double(r->TileDefinition(0)->left) : -1.0; }},
        {"room_tile_add_ext",
         {"0", "0", "0", "OBJ", "8", "8", "1", "2", "100", "1", "1", "1"},
         "valueOf",
         false,
         [](const CRoom* r, ScriptValue&)
         { return r->TileDefinitionCount() == 1 ? double(r->TileDefinition(0)->top) : -1.0; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        // The object's method assigns room 1 to room 0 and gives 7 (or "7").
        const std::string give = std::strcmp(c.method, "toString") == 0 ? "    push.s \"7\"\n    conv.s.v\n"
                                                                        : "    push.d 7\n    conv.d.v\n";
        std::string source = ".code convert\n.script convert\n    push.d 1\n    conv.d.v\n    push.d 0\n"
                             "    conv.d.v\n    call.i room_assign 2\n    popz.v\n" +
                             give + "    ret.v\n.code main\n";
        source += CallLinesWithObject(c.call, c.args, c.method) + "    ret.v\n";
        Register(c.version2);
        JS_RegisterCompilerBuiltins();
        TestBytecode bc(source);
        ASSERT_TRUE(bc.loaded) << bc.error;
        ASSERT_EQ(Background_AddEmpty(), 0);
        ASSERT_EQ(Room_Add(), 0);
        ASSERT_EQ(Room_Add(), 1);
        Room_Get(1)->views[7].xport = 7;
        ScriptValue r = bc.Run("main");
        ASSERT_NE(Room_Get(0), nullptr);
        EXPECT_EQ(c.read(Room_Get(0), r), 7.0);
        ScriptValue_Release(&r);
        TestScriptObjects_FreeAll();
        Room_Release();
        Background_ClearTable();
    }
}
} // namespace

namespace
{
// The object and room built-ins handed one value fewer than they read, in a block of exactly that
// many (as a function value's call hands them over): the call reports the count and leaves the
// result undefined. Before, they read past the block for the last value.
TEST_F(ResObjectRoom, CallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "object_exists object_get_name object_name object_get_sprite object_get_mask object_get_parent "
        "object_get_depth object_get_solid object_get_visible object_get_persistent object_get_physics "
        "object_is_ancestor object_set_parent object_delete room_exists room_get_name room_name "
        "room_duplicate "
        "room_assign room_tile_add_ext room_tile_clear",
        Real(0)));
}
} // namespace

namespace
{
// The setters and the view and camera built-ins handed one value fewer than they read, with the
// first value naming an object and a room that exist: the call reports the count and changes
// nothing. Before, they read the values past the block for the live object or room (and the
// room setters read them for any room).
TEST_F(ResObjectRoom, ShortCallsOnALiveObjectOrRoomAreReportedAndChangeNothing)
{
    CObjectPN* object = world.AddObject(0, "obj_live");
    const struct
    {
        bool version2;
        const char* names;
    } cases[] = {
        {false,
         "object_set_sprite object_set_mask object_set_depth object_set_solid object_set_visible "
         "object_set_persistent object_set_collisions object_event_clear room_set_width "
         "room_set_height room_set_persistent room_set_caption room_set_code room_set_background_color "
         "room_set_background_colour room_set_background room_set_view room_set_view_enabled "
         "room_instance_add room_tile_add"},
        {true, "room_set_viewport room_get_viewport room_get_camera room_set_camera"},
    };
    for (const auto& c : cases)
    {
        Register(c.version2);
        ASSERT_EQ(Room_Add(), 0);
        const int32_t width = Room_Get(0)->width;
        const uint32_t flags = object->flags;
        const int32_t sprite = object->sprite;
        RuntimeErrorTrap trap;
        EXPECT_TRUE(testbuiltins::ShortCallsAreReported(trap, nullptr, c.names, Real(0))) << c.version2;
        EXPECT_EQ(Room_Get(0)->width, width);
        EXPECT_EQ(Room_Get(0)->views[0].cameraId, -1);
        EXPECT_EQ(object->sprite, sprite);
        EXPECT_EQ(object->flags, flags);
        Room_Release();
    }
}
} // namespace

// object_event_clear reads the event type before its number, so that the first value that is no
// number is the one the error names. Before, it read them as the arguments of one call, the
// number first in this build.
TEST_F(ResObjectRoom, EventClearReadsTheTypeBeforeTheNumber)
{
    world.AddObject(0, "obj_events");
    RuntimeErrorTrap trap;
    testbuiltins::ExpectValuesReadInArgumentOrder(trap, "object_event_clear",
                                                  {{nullptr, 0}, {nullptr, EVENT_STEP}, {nullptr, 1}}, 0);
}

namespace
{
// Code entries of the far-parent test's step events.
constexpr int32_t RESOBJ_KID_STEP = 1, RESOBJ_FAR_STEP = 2;

// object_set_parent links a parent whose index lies past the loader's 0..99999 (an object added
// after a hundred thousand others; the link reaches up to 999999): the object's step event that
// runs action_inherited then runs the parent's step. Before, the link was made only for 0..99999,
// so the parent index was stored but the parent's handler never ran.
TEST_F(ResObjectRoom, ObjectSetParentLinksAParentPastTheLoadersIndices)
{
    Function_Action_Register();
    CObjectPN* kid = world.AddObject(0, "obj_kid");
    ASSERT_TRUE(kid->AddEvent(EVENT_STEP, 0, TestCode::NewEvent(RESOBJ_KID_STEP, 0)));
    code.SetAction(RESOBJ_KID_STEP,
                   [](CInstance* self, CInstance*)
                   {
                       std::vector<ScriptValue> none;
                       ScriptValue r = testbuiltins::CallBuiltinFor(self, "action_inherited", none);
                       ScriptValue_Release(&r);
                   });
    constexpr int32_t farIndex = 100000;
    CObjectPN* far = world.AddObject(farIndex, "obj_far");
    ASSERT_TRUE(far->AddEvent(EVENT_STEP, 0, TestCode::NewEvent(RESOBJ_FAR_STEP, farIndex)));
    CallBuiltin("object_set_parent", {Real(0), Real(farIndex)});
    ASSERT_EQ(CallReal("object_get_parent", {Real(0)}), farIndex);
    CInstance* instance = world.Spawn(0);
    code.ClearCalls();
    PerformEventInst(instance, instance, EVENT_STEP, 0);
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{RESOBJ_KID_STEP, RESOBJ_FAR_STEP}));
    Object_ResetEventGlobals();
}
} // namespace
