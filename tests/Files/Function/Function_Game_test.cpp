// The game family of built-ins: its registration, the instance built-ins, the room and game
// built-ins and their argument-count reports.
#include "Files/Function/Function_Game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Command.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Pondrel.h"
#include "tests/support/TestDebugger.h"
#include "tests/support/TestRooms.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestWorld.h"

namespace
{
// Entry numbers given to the test events. TestCode records the entry of each event it runs, so
// comparing code.Functions() with these shows which events ran and in what order.
enum Entry : int32_t
{
    CREATE = 1,
    DESTROY = 2,
    CLEANUP = 3,
    PRECREATE = 4,
};

// Calls a built-in with real arguments and no other instance. The result starts as Undefined, so a
// call that wrote nothing can be told from one that answered.
ScriptValue GameCall(BuiltinFunction f, CInstance* self, std::vector<double> args)
{
    std::vector<ScriptValue> values(args.size());
    for (size_t i = 0; i < args.size(); ++i)
        ScriptValue_SetReal(&values[i], args[i]);
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    f(&result, self, nullptr, static_cast<int>(values.size()), values.data());
    return result;
}

// For calls that should give a real; the kind is checked without stopping the test.
double GameCallReal(BuiltinFunction f, CInstance* self, std::vector<double> args)
{
    ScriptValue result = GameCall(f, self, std::move(args));
    EXPECT_TRUE(result.Is(ValueKind::Real));
    return result.real;
}

// Object 0 has create, destroy and clean-up events and object 1 has none. Tests that expect
// recorded calls work with object 0, and changing between the two shows whose events run.
class GameBuiltins : public ::testing::Test
{
  protected:
    GameBuiltins()
    {
        CObjectPN* a = world.AddObject(0, "a");
        world.AddObject(1, "b");
        Define(a, EVENT_CREATE, CREATE);
        Define(a, EVENT_DESTROY, DESTROY);
        Define(a, EVENT_CLEANUP, CLEANUP);
        // Linking comes after the events are defined; the copy test, which adds another event
        // later, links again for the same reason.
        world.Link();
        CurrentRoom = &room;
        Runner.exitCode = 0;
    }
    ~GameBuiltins() override
    {
        // CurrentRoom points at a member of this fixture, so it is cleared before that member
        // goes. The rest is global state that single tests change, such as the flags that switch
        // on the object model, and it would carry over into the next test.
        CurrentRoom = nullptr;
        RuntimeErrorPending = false;
        Run_Command_Reset();
        Object_ResetEventGlobals();
        GameInfo.flags = 2;
        Runner.exitCode = 0;
    }
    // Adds an event of the given type, with sub-event 0, whose code is one of the recorded
    // entries. The assertion leaves this function alone, not the test that called it.
    static void Define(CObjectPN* object, int32_t type, int32_t entry)
    {
        ASSERT_TRUE(object->AddEvent(type, 0, TestCode::NewEvent(entry, object->objectIndex)));
    }

    TestWorld world;
    TestCode code;
    CRoom room;
};
} // namespace

// ---- Registration -------------------------------------------------------------------------------

TEST(GameRegistration, RegistersTheFamilyInOrderWithItsCounts)
{
    // A count of -1 marks a built-in that takes a varying number of arguments: instance_destroy is
    // called below with none, one and two, and game_end with none and one.
    struct Expected
    {
        const char* name;
        int32_t count;
    };
    const Expected expected[] = {
        {"move_random", 2},
        {"place_free", 2},
        {"place_empty", 3},
        {"place_meeting", 3},
        {"place_snapped", 2},
        {"move_snap", 2},
        {"move_towards_point", 3},
        {"move_contact", 1},
        {"move_contact_solid", 2},
        {"move_contact_all", 2},
        {"move_outside_solid", 2},
        {"move_outside_all", 2},
        {"move_bounce", 1},
        {"move_bounce_solid", 1},
        {"move_bounce_all", 1},
        {"move_wrap", 3},
        {"motion_set", 2},
        {"motion_add", 2},
        {"distance_to_point", 2},
        {"distance_to_object", 1},
        {"path_start", 4},
        {"path_end", 0},
        {"mp_linear_step", 4},
        {"mp_linear_path", 5},
        {"mp_linear_step_object", 4},
        {"mp_linear_path_object", 5},
        {"mp_potential_settings", 4},
        {"mp_potential_step", 4},
        {"mp_potential_path", 6},
        {"mp_potential_step_object", 4},
        {"mp_potential_path_object", 6},
        {"mp_grid_create", 6},
        {"mp_grid_destroy", 1},
        {"mp_grid_clear_all", 1},
        {"mp_grid_clear_cell", 3},
        {"mp_grid_clear_rectangle", 5},
        {"mp_grid_add_cell", 3},
        {"mp_grid_get_cell", 3},
        {"mp_grid_add_rectangle", 5},
        {"mp_grid_add_instances", 3},
        {"mp_grid_path", 7},
        {"mp_grid_draw", 1},
        {"mp_grid_to_ds_grid", 2},
        {"collision_point", 5},
        {"collision_point_list", 7},
        {"collision_rectangle", 7},
        {"collision_rectangle_list", 9},
        {"collision_circle", 6},
        {"collision_circle_list", 8},
        {"collision_ellipse", 7},
        {"collision_ellipse_list", 9},
        {"collision_line", 7},
        {"collision_line_list", 9},
        {"instance_find", 2},
        {"instance_exists", 1},
        {"instance_number", 1},
        {"instance_position", 3},
        {"instance_position_list", 5},
        {"instance_nearest", 3},
        {"instance_furthest", 3},
        {"instance_place", 3},
        {"instance_place_list", 5},
        {"instance_create", 3},
        {"instance_create_depth", 4},
        {"instance_create_layer", 4},
        {"instance_copy", 1},
        {"instance_change", 2},
        {"instance_destroy", -1},
        {"position_empty", 2},
        {"position_meeting", 3},
        {"position_destroy", 2},
        {"position_change", 4},
        {"instance_id_get", 1},
        {"instance_deactivate_all", 1},
        {"instance_deactivate_object", 1},
        {"instance_deactivate_region", 6},
        {"instance_activate_all", 0},
        {"instance_activate_object", 1},
        {"instance_activate_region", 5},
        {"instance_deactivate_region_special", 8},
        {"room_goto", 1},
        {"room_goto_previous", 0},
        {"room_goto_next", 0},
        {"room_previous", 1},
        {"room_next", 1},
        {"room_restart", 0},
        {"game_end", -1},
        {"game_restart", 0},
        {"game_load", 1},
        {"game_save", 1},
        {"game_save_buffer", 1},
        {"game_load_buffer", 1},
        {"transition_define", 2},
        {"transition_exists", 1},
        {"sleep", 1},
        {"point_in_rectangle", 6},
        {"point_in_triangle", 8},
        {"point_in_circle", 5},
        {"rectangle_in_rectangle", 8},
        {"rectangle_in_triangle", 10},
        {"rectangle_in_circle", 7},
    };
    // Emptied first so that the table holds this family alone and its rows can be matched by
    // position.
    Function_Clear();
    Function_Game_Register();
    // Stops the test on a mismatch, since the loop below uses the same index for both tables and
    // could run past the end of the expected one.
    ASSERT_EQ(BuiltinFunctionCount, static_cast<int32_t>(std::size(expected)));
    std::vector<BuiltinFunction> functions;
    for (int32_t i = 0; i < BuiltinFunctionCount; ++i)
    {
        const BuiltinFunctionEntry& row = BuiltinFunctions[i];
        EXPECT_STREQ(row.name, expected[i].name) << i;
        EXPECT_EQ(row.argumentCount, expected[i].count) << expected[i].name;
        EXPECT_EQ(row.reserved, -1);
        functions.push_back(row.function);
    }
    // move_bounce and move_bounce_solid share one function; every other name has its own.
    EXPECT_EQ(functions[12], functions[13]);
    std::sort(functions.begin(), functions.end());
    // std::unique drops neighbours that are equal, which is why the pointers are sorted first. The
    // table has 101 names and one shared function, which leaves 100.
    EXPECT_EQ(std::unique(functions.begin(), functions.end()) - functions.begin(), 100);
    Function_Clear();
}

// ---- Argument counts ----------------------------------------------------------------------------

TEST_F(GameBuiltins, WrongArgumentCountsAreReportedByNameAndDoNothing)
{
    RuntimeErrorTrap trap;
    struct Case
    {
        BuiltinFunction function;
        std::vector<double> args;
        const char* message;
    };
    // The cases include too few and too many arguments. The caller is null, so the count has to be
    // checked before the caller is used.
    const Case cases[] = {
        {F_instance_create, {1, 2}, "instance_create() - wrong number of arguments"},
        {F_instance_create_depth, {1, 2, 3, 0, 5}, "instance_create_depth() - wrong number of arguments"},
        {F_room_goto, {}, "room_goto() - wrong number of arguments"},
        {F_room_goto_next, {1}, "room_goto_next() - wrong number of arguments"},
        {F_instance_change, {1}, "instance_change() - wrong number of arguments"},
        {F_game_restart, {0}, "game_restart() - wrong number of arguments"},
    };
    for (const Case& c : cases)
    {
        trap.Next();
        ScriptValue result = GameCall(c.function, nullptr, c.args);
        EXPECT_NE(trap.LastReport().find(c.message), std::string::npos) << c.message;
        EXPECT_TRUE(result.Is(ValueKind::Undefined)) << c.message;
    }
    // A rejected call must have created no instance and asked for no room change.
    EXPECT_EQ(RoomInstanceList.count, 0);
    EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_NONE);
}

// ---- Instance built-ins --------------------------------------------------------------------------

TEST_F(GameBuiltins, CreateGivesTheIdOrMinusOne)
{
    RuntimeErrorTrap trap;
    // Ids are handed out one after another from the start value, so the first instance created
    // gets start + 1.
    double id = GameCallReal(F_instance_create, nullptr, {5, 6, 0});
    EXPECT_EQ(id, LAST_INSTANCE_ID_START + 1);
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{CREATE}));
    // There is no object 8. The failed call uses up no id either: the next instance created gets
    // start + 2.
    EXPECT_EQ(GameCallReal(F_instance_create, nullptr, {5, 6, 8}), -1.0);
    EXPECT_EQ(GameCallReal(F_instance_create_depth, nullptr, {0, 0, -10, 1}), LAST_INSTANCE_ID_START + 2);
    // The depth comes third and the object last in this call; the instance is found at the head of
    // the room's list.
    EXPECT_EQ(RoomInstanceList.first->depth, -10.0f);
}

TEST_F(GameBuiltins, CreateGivesTheInstanceItselfUnderTheObjectModel)
{
    // With this flag set the result holds the instance itself and not its number, so the test
    // can't use GameCallReal. The fixture's destructor puts the flags back.
    GameInfo.flags |= GAMEINFO_FLAG_GENERATIONAL_GC;
    ScriptValue result = GameCall(F_instance_create, nullptr, {0, 0, 1});
    ASSERT_TRUE(result.Is(ValueKind::Object));
    EXPECT_EQ(result.obj, Instance_FindByID(LAST_INSTANCE_ID_START + 1));
}

TEST_F(GameBuiltins, DestroyDefaultsToTheCallerWithEvents)
{
    // Both are instances of object 0, so destroying the caller alone shows that a call without
    // arguments doesn't act on its whole object.
    CInstance* self = world.Spawn(0);
    CInstance* target = world.Spawn(0);
    GameCall(F_instance_destroy, self, {});
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{DESTROY, CLEANUP}));
    EXPECT_FALSE(self->IsLive());
    EXPECT_TRUE(target->IsLive());

    // With an id and false only that instance's clean-up runs.
    code.ClearCalls();
    // The second argument is the events flag. At 0 the destroy event is left out, but the clean-up
    // still runs.
    GameCall(F_instance_destroy, self, {static_cast<double>(target->id), 0});
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{CLEANUP}));
    EXPECT_FALSE(target->IsLive());
    // Both destroyed instances are still counted here, which is why the first one can go on
    // serving as the caller.
    EXPECT_EQ(DestroyedCount, 2);

    // Targets naming nothing, and instances already destroyed, do nothing.
    code.ClearCalls();
    GameCall(F_instance_destroy, self, {123456});
    // Object 0 still exists, but both its instances are destroyed, and their events must not run a
    // second time.
    GameCall(F_instance_destroy, self, {0});
    EXPECT_TRUE(code.Calls().empty());
}

TEST_F(GameBuiltins, NumberOfSelfFollowsItsLife)
{
    CInstance* self = world.Spawn(0);
    EXPECT_EQ(GameCallReal(F_instance_number, self, {-1}), 1.0);
    // GameCall passes no other instance, so -2 names nothing and the count is 0.
    EXPECT_EQ(GameCallReal(F_instance_number, self, {-2}), 0.0); // no other instance
    GameCall(F_instance_destroy, self, {});
    // The instance is destroyed but still there to be passed as the caller; being the caller
    // doesn't make it count.
    EXPECT_EQ(GameCallReal(F_instance_number, self, {-1}), 0.0);
}

TEST_F(GameBuiltins, FindCountsOnlyLiveInstances)
{
    CInstance* first = world.Spawn(0);
    CInstance* second = world.Spawn(0);
    CInstance* third = world.Spawn(0);
    // The mark alone is enough to hide the first instance, without its having gone through
    // instance_destroy.
    first->instFlags |= INSTANCE_FLAG_MARKED;
    // Instances are visited in creation order; the marked one is not counted.
    struct Case
    {
        // n counts from 0 among the matching live instances. With two of the three left, 0 gives
        // the second, 1 the third and 2 gives noone. An instance id works as a target too, unless
        // that instance is marked.
        double target, n, expected;
    };
    const Case cases[] = {
        {0, 0, static_cast<double>(second->id)},
        {0, 1, static_cast<double>(third->id)},
        {0, 2, -4.0},
        {-3, 0, static_cast<double>(second->id)},
        {static_cast<double>(third->id), 0, static_cast<double>(third->id)},
        {static_cast<double>(first->id), 0, -4.0},
        {7, 0, -4.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameCallReal(F_instance_find, nullptr, {c.target, c.n}), c.expected) << c.target << " " << c.n;
}

TEST_F(GameBuiltins, ExistsIsFalseWhileEveryInstanceIsDeactivated)
{
    CInstance* a = world.Spawn(0);
    EXPECT_EQ(GameCallReal(F_instance_exists, nullptr, {0}), 1.0);
    EXPECT_EQ(GameCallReal(F_instance_exists, nullptr, {static_cast<double>(a->id)}), 1.0);
    a->SetDeactivated(true);
    EXPECT_EQ(GameCallReal(F_instance_exists, nullptr, {0}), 0.0);
    // Object 1 has no instances at all, which gives the same answer as object 0 with its one
    // instance deactivated.
    EXPECT_EQ(GameCallReal(F_instance_exists, nullptr, {1}), 0.0);
    // The C++ function behind the same question, asked by id, must agree.
    EXPECT_FALSE(Instance_ExistsDirect(nullptr, nullptr, a->id));
}

TEST_F(GameBuiltins, CopyTakesTheNextIdAndRunsCreateWhenAsked)
{
    // The fixture defines no pre-create event, so it is added here to show that it runs before
    // create.
    Define(Object_FindByIndex(0), EVENT_PRECREATE, PRECREATE);
    world.Link();
    CInstance* self = world.Spawn(0, 20.0f, 30.0f);
    self->SetAlarm(3, 9);
    // Read after the spawn, which takes an id itself, so that the copy's id is exactly one more.
    int32_t lastId = LastInstanceId;
    double id = GameCallReal(F_instance_copy, self, {1});
    EXPECT_EQ(id, lastId + 1);
    CInstance* copy = Instance_FindByID(static_cast<int32_t>(id));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{PRECREATE, CREATE}));
    // The events run on the copy and not on the instance it was made from.
    EXPECT_EQ(code.Calls()[0].self, copy);
    EXPECT_EQ(copy->x, 20.0f);
    // State set at run time is carried over too, not just the position.
    EXPECT_EQ(copy->GetAlarm(3), 9);
    EXPECT_TRUE(RoomInstanceList.Contains(copy));

    code.ClearCalls();
    // With 0 the copy runs no events, but it still takes the next id.
    double quiet = GameCallReal(F_instance_copy, self, {0});
    EXPECT_EQ(quiet, lastId + 2);
    EXPECT_TRUE(code.Calls().empty());
}

TEST_F(GameBuiltins, ACopyMadeByADestroyedInstanceIsNotDestroyed)
{
    // The copy is made from inside the destroy event, or after instance_destroy returned.
    for (bool inDestroyEvent : {true, false})
    {
        SCOPED_TRACE(inDestroyEvent);
        CInstance* self = world.Spawn(0);
        double copyId = -1.0;
        // The action captures the loop's variables by reference, so it must be gone before they
        // are. The test on destroyed limits the copying to the original's destroy event.
        code.SetAction(DESTROY,
                       [&](CInstance* destroyed, CInstance*)
                       {
                           if (inDestroyEvent && destroyed == self)
                               copyId = GameCallReal(F_instance_copy, self, {0});
                       });
        GameCall(F_instance_destroy, self, {});
        if (!inDestroyEvent) copyId = GameCallReal(F_instance_copy, self, {0});
        // Removed before the copy is destroyed further down, since that runs the same event again.
        code.SetAction(DESTROY, nullptr);
        CInstance* copy = Instance_FindByID(static_cast<int32_t>(copyId));
        ASSERT_NE(copy, nullptr);
        // The original is already being destroyed when it is copied, and the copy must not take
        // that state over. If it did, the destroy below would pass it by and run no events.
        EXPECT_TRUE(copy->IsLive());
        code.ClearCalls();
        GameCall(F_instance_destroy, copy, {});
        EXPECT_EQ(code.Functions(), (std::vector<int32_t>{DESTROY, CLEANUP}));
        EXPECT_FALSE(copy->IsLive());
        // Destroying marks the instance; this call takes it out of the room, and from then on its
        // id finds nothing.
        room.RemoveDestroyedInstances();
        EXPECT_EQ(Instance_FindByID(static_cast<int32_t>(copyId)), nullptr);
    }
}

// A copy joins a layer like any instance entering the room: its original's layer when that
// exists, else a managed layer at its depth; layer queries then find it.
TEST_F(GameBuiltins, CopyJoinsItsOriginalsLayerOrAManagedOne)
{
    // Set for the layer calls in this test and switched off again at the end, as it is global.
    Runner.version2Data = true;
    CLayer* layer = Layer_Create(&room, 40, "Units");
    CInstance* placed = world.Spawn(0);
    Layer_AddInstanceToLayer(&room, layer, placed);
    CInstance* loose = world.Spawn(0);
    // This instance is on no layer. Its depth of 7 is what the copy's managed layer is later
    // looked up by.
    loose->depth = 7.0f;

    auto copyId = static_cast<int32_t>(GameCallReal(F_instance_copy, placed, {0}));
    CInstance* copy = Instance_FindByID(copyId);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->instFlags & INSTANCE_FLAG_ON_LAYER);
    EXPECT_EQ(copy->layer, layer->id);
    EXPECT_EQ(Room_GetInstanceLayerId(&room, copyId), layer->id);
    // The original and its copy are both elements of the layer now.
    EXPECT_EQ(layer->elementCount, 2);

    auto looseCopyId = static_cast<int32_t>(GameCallReal(F_instance_copy, loose, {0}));
    // Looked up among managed layers at depth 7; the named layer at depth 40 can't be the answer.
    CLayer* managed = Room_FindLayerAtDepth(&room, 7, true);
    ASSERT_NE(managed, nullptr);
    EXPECT_EQ(Room_GetInstanceLayerId(&room, looseCopyId), managed->id);

    // The layers are taken down while the room that holds them is still there.
    Room_DestroyLayers(&room);
    Runner.version2Data = false;
}

TEST_F(GameBuiltins, ChangeActsOnTheCaller)
{
    CInstance* self = world.Spawn(0);
    // The events flag is 0, so the destroy and clean-up events of object 0 don't run, although the
    // caller leaves that object.
    GameCall(F_instance_change, self, {1, 0});
    EXPECT_EQ(self->object_index, 1);
    EXPECT_TRUE(code.Calls().empty());
}

// The position built-ins act on the live instances whose box holds the point, reading x, y,
// then the object and the events flag.
TEST_F(GameBuiltins, PositionChangeAndDestroyActOnTheInstancesAtThePoint)
{
    // Releases the sprites when the test's scope ends, whichever way it is left.
    struct SpritesReleased
    {
        ~SpritesReleased() { Sprite_Release(); }
    } released;
    const int32_t sprite = Sprite_CreateEmpty();
    CSprite* s = Sprite_Get(sprite);
    s->numb = 1;
    // Inclusive edges again: the box is 10 pixels wide, so near covers 0..9 and far 50..59, and no
    // point lies in both.
    s->bboxRight = s->bboxBottom = 9;
    // A change takes the new object's sprite: both objects have the box's.
    for (int32_t object : {0, 1})
        Object_FindByIndex(object)->sprite = sprite;
    // Marking the box stale after setting the sprite has it worked out afresh for the position
    // tests.
    auto make = [&](int32_t object, float x)
    {
        CInstance* instance = world.Spawn(object, x, 0.0f);
        instance->SetSpriteIndex(sprite);
        instance->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
        return instance;
    };
    CInstance* near = make(1, 0.0f);
    CInstance* far = make(1, 50.0f);

    // Into object 0 without events: no event runs.
    GameCall(F_position_change, nullptr, {5, 5, 0, 0});
    EXPECT_EQ(near->object_index, 0);
    // Far doesn't hold the point (5, 5), so it keeps its object.
    EXPECT_EQ(far->object_index, 1);
    EXPECT_TRUE(code.Calls().empty());

    // Back into 1 with events: the old object's destroy and clean-up run (the new one has none).
    GameCall(F_position_change, nullptr, {5, 5, 1, 1});
    EXPECT_EQ(near->object_index, 1);
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{DESTROY, CLEANUP}));

    // Into 0 with events at the far one: its create runs.
    code.ClearCalls();
    GameCall(F_position_change, nullptr, {55, 5, 0, 1});
    EXPECT_EQ(far->object_index, 0);
    // Object 1 has no destroy or clean-up event, so the create event of object 0 is the one call
    // recorded.
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{CREATE}));

    // A missing object is reported and nothing changes.
    {
        RuntimeErrorTrap trap;
        GameCall(F_position_change, nullptr, {5, 5, 9, 0});
        EXPECT_NE(trap.LastReport().find("Asking to change into non-existing object: 9"), std::string::npos);
        EXPECT_EQ(near->object_index, 1);
    }

    // Destroying at the far one's point runs its destroy and clean-up and leaves the other.
    code.ClearCalls();
    GameCall(F_position_destroy, nullptr, {55, 5});
    // near now belongs to object 1 and far to object 0, which is why events are recorded for this
    // destroy.
    EXPECT_FALSE(far->IsLive());
    EXPECT_TRUE(near->IsLive());
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{DESTROY, CLEANUP}));
    // A point that holds nothing destroys nothing.
    GameCall(F_position_destroy, nullptr, {5, 30});
    // (5, 30) is in near's columns but below its box, which ends at y = 9.
    EXPECT_TRUE(near->IsLive());
}

// ---- Room and game built-ins -------------------------------------------------------------------

class RoomGameBuiltins : public ::testing::Test
{
  protected:
    // The exit code is global; it is set to 0 on both sides so that no test sees another's value.
    RoomGameBuiltins() { Runner.exitCode = 0; }
    ~RoomGameBuiltins() override { Runner.exitCode = 0; }
    TestRoomOrder rooms;
    TestWorld world;
    TestCode code;
};

TEST_F(RoomGameBuiltins, NextAndPreviousOfARoom)
{
    struct Case
    {
        double room, next, previous;
    };
    // The rooms stand in the order 2, 0, 1, so their neighbours don't follow from their numbers:
    // after 0 comes 1 and before it 2. Both ends of the order give -1, as do 9 and -1, which are
    // not in it.
    const Case cases[] = {{2, 0, -1}, {0, 1, 2}, {1, -1, 0}, {9, -1, -1}, {-1, -1, -1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(GameCallReal(F_room_next, nullptr, {c.room}), c.next) << c.room;
        EXPECT_EQ(GameCallReal(F_room_previous, nullptr, {c.room}), c.previous) << c.room;
    }
}

TEST_F(RoomGameBuiltins, GotoAndRestartRecordTheRequest)
{
    // The calls below record a request and leave the current room alone. Next and previous are
    // therefore both counted from room 0, giving 1 and then 2, and each request replaces the one
    // before it.
    CurrentRoomIndex = 0;
    GameCall(F_room_goto, nullptr, {1});
    EXPECT_EQ(RoomSwitchCode, 1);
    GameCall(F_room_restart, nullptr, {});
    // Restarting a room is a request for the current room's own index.
    EXPECT_EQ(RoomSwitchCode, 0);
    GameCall(F_room_goto_next, nullptr, {});
    EXPECT_EQ(RoomSwitchCode, 1);
    GameCall(F_room_goto_previous, nullptr, {});
    EXPECT_EQ(RoomSwitchCode, 2);
    GameCall(F_game_restart, nullptr, {});
    EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_RESTART);
}

// The restart is told to a connected debugger with version-2 game data that lets it in.
TEST_F(RoomGameBuiltins, RestartTellsTheDebuggerWhenItsMessagesAreOn)
{
    struct Case
    {
        bool version2;
        uint8_t noDebugger;
        bool told;
    };
    // Clears the recorded request when the test ends, also when it ends early.
    struct Restore
    {
        ~Restore() { RoomSwitchCode = ROOM_SWITCH_NONE; }
    } restore;
    DebuggerOutputSettings settings;
    // Taking the messages also empties the store, so anything left from before can't be mistaken
    // for the first case's output.
    TakeDebuggerMessages();
    // The message needs both conditions: version-2 data and noDebugger at 0. The second and third
    // cases each break one of them, and the restart itself is still requested.
    for (Case c : {Case{true, 0, true}, Case{true, 1, false}, Case{false, 0, false}})
    {
        settings.Set(c.version2, c.noDebugger);
        // Cleared before each call, so that the check after it can't pass on the previous case's
        // request.
        RoomSwitchCode = ROOM_SWITCH_NONE;
        GameCall(F_game_restart, nullptr, {});
        EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_RESTART);
        EXPECT_EQ(TakeDebuggerMessages(),
                  c.told ? std::vector<std::string>{"2:Game restarted"} : std::vector<std::string>{})
            << c.version2 << int(c.noDebugger);
    }
}

TEST_F(RoomGameBuiltins, GameEndWithACodeSetsTheExitCodeAndEndsTheGame)
{
    GameCall(F_game_end, nullptr, {3});
    EXPECT_EQ(Runner.exitCode, 3);
    EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_END_GAME);
}

TEST_F(RoomGameBuiltins, GameEndWithoutACodeKeepsTheExitCode)
{
    // A value other than the usual 0 shows that a call without arguments leaves the code as it was
    // and doesn't write a 0.
    Runner.exitCode = 7;
    GameCall(F_game_end, nullptr, {});
    EXPECT_EQ(Runner.exitCode, 7);
    EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_END_GAME);
}

// sleep waits the milliseconds given, and returns at once for none or fewer.
TEST_F(RoomGameBuiltins, SleepWaitsTheGivenMilliseconds)
{
    TestClock clock;
    struct Case
    {
        double milliseconds;
        // The bounds are inclusive. A sleep of 5 ms must take at least 5000 microseconds and may
        // run over by 999; 0 and -3 may take up to 99.
        int64_t least, most; // microseconds that pass
    } const cases[] = {{5, 5000, 5999}, {0, 0, 99}, {-3, 0, 99}};
    for (const Case& c : cases)
    {
        const int64_t before = clock.Now();
        ScriptValue result = GameCall(F_sleep, nullptr, {c.milliseconds});
        ScriptValue_Release(&result);
        const int64_t passed = clock.Now() - before;
        EXPECT_GE(passed, c.least) << c.milliseconds;
        EXPECT_LE(passed, c.most) << c.milliseconds;
    }
}

TEST_F(RoomGameBuiltins, TransitionsDoNotExist)
{
    // Both answer -1 whatever is asked of them here, whether looking up transition 4 or defining
    // transition 1.
    EXPECT_EQ(GameCallReal(F_transition_exists, nullptr, {4}), -1.0);
    EXPECT_EQ(GameCallReal(F_transition_define, nullptr, {1, 2}), -1.0);
}

TEST_F(GameBuiltins, CreateOnALayerNamedNowhereIsARuntimeError)
{
    RuntimeErrorTrap trap;
    // Built by hand because the layer is given by name, and GameCall passes reals.
    ScriptValue args[4];
    ScriptValue_SetReal(&args[0], 0.0);
    ScriptValue_SetReal(&args[1], 0.0);
    ScriptValue_MakeString(&args[2], "missing");
    ScriptValue_SetReal(&args[3], 0.0);
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    F_instance_create_layer(&result, nullptr, nullptr, 4, args);
    EXPECT_NE(trap.LastReport().find("instance_create_layer :: specified layer \"missing\" does not exist"),
              std::string::npos);
    // Unlike a wrong argument count, which leaves Undefined, this failure writes -1 as the result.
    ASSERT_TRUE(result.Is(ValueKind::Real));
    EXPECT_EQ(result.real, -1.0);
    EXPECT_EQ(RoomInstanceList.count, 0);
    // The name was made by this test, so the test releases it.
    ScriptValue_Release(&args[2]);
}

// The layer argument is read before the object: with both unreadable, the error reported names
// the layer's argument.
TEST_F(GameBuiltins, CreateOnALayerReadsTheLayerBeforeTheObject)
{
    RuntimeErrorTrap trap;
    ScriptValue args[4];
    ScriptValue_SetReal(&args[0], 0.0);
    ScriptValue_SetReal(&args[1], 0.0);
    // Undefined is neither a layer name nor a number, and the text in the last argument is no
    // object index, so both would be reported if read.
    ScriptValue_SetUndefined(&args[2]);
    ScriptValue_MakeString(&args[3], "thing");
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    F_instance_create_layer(&result, nullptr, nullptr, 4, args);
    // Messages count arguments from 1, so this is args[2]. The space after the 3 keeps a longer
    // number from matching.
    EXPECT_NE(trap.LastReport().find("argument 3 "), std::string::npos) << trap.LastReport();
    EXPECT_EQ(RoomInstanceList.count, 0);
    ScriptValue_Release(&args[3]);
    ScriptValue_Release(&result);
}

TEST_F(GameBuiltins, IdGetReadsTheRoomListByPosition)
{
    Variable_BuiltIn_Init();
    CInstance* first = world.Spawn(0);
    CInstance* second = world.Spawn(0);
    EXPECT_EQ(GameCallReal(F_instance_id_get, first, {0}), first->id);
    EXPECT_EQ(GameCallReal(F_instance_id_get, first, {1}), second->id);
    // Positions count from 0, so with two instances in the room 2 is past the end and gives noone.
    EXPECT_EQ(GameCallReal(F_instance_id_get, first, {2}), -4.0);
}
