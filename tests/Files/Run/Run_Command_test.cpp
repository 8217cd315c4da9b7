// Instance commands: creation with its events, the room-start creation sequence, object change,
// destruction once, room switch requests, game end and restart, snapping, wrapping, sprites.
#include "Files/Run/Run_Command.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Files/Code/Code_Code.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Function/Function_Game.h"
#include "Files/Object/Instance_Collision.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Pondrel.h"
#include "host/gfx/gfx_null.h"
#include "Files/Graphics_API/Graphics_FunctionsM.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRooms.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestWorld.h"

namespace
{
// Code entries of the handlers.
enum Entry : int32_t
{
    // Each handler has its own number, so the recorded list of calls shows both which handlers ran
    // and in what order.
    PRECREATE = 1,
    CREATE = 2,
    PRECREATION_CODE = 3,
    CREATION_CODE = 4,
    DESTROY = 5,
    CLEANUP = 6,
    NEW_PRECREATE = 7,
    NEW_CREATE = 8,
    GAME_END_CODE = 9,
};

// Sets up two objects. Object 0 handles pre-create, create, destroy and clean-up, while object 1
// handles only the two creation events, under different entries. After a change from 0 to 1, each
// recorded entry therefore tells which object's handler ran.
class InstanceCommands : public ::testing::Test
{
  protected:
    InstanceCommands()
    {
        CObjectPN* a = world.AddObject(0, "a");
        CObjectPN* b = world.AddObject(1, "b");
        Define(a, EVENT_PRECREATE, PRECREATE);
        Define(a, EVENT_CREATE, CREATE);
        Define(a, EVENT_DESTROY, DESTROY);
        Define(a, EVENT_CLEANUP, CLEANUP);
        Define(b, EVENT_PRECREATE, NEW_PRECREATE);
        Define(b, EVENT_CREATE, NEW_CREATE);
        world.Link();
        // CurrentRoom only points at the fixture's own room. The wrap test sets that room's size
        // and expects the command to use it.
        CurrentRoom = &room;
    }
    // These globals outlive the fixture. CurrentRoom has to be cleared here because the room
    // member is destroyed as soon as this body ends.
    ~InstanceCommands() override
    {
        CurrentRoom = nullptr;
        RuntimeErrorPending = false;
        Run_Command_Reset();
        Object_ResetEventGlobals();
    }

    // GoogleTest's ASSERT macros need a function that returns void, so the constructor cannot use
    // them itself. A failure here leaves only this helper, and the constructor carries on.
    static void Define(CObjectPN* object, int32_t type, int32_t entry)
    {
        ASSERT_TRUE(object->AddEvent(type, 0, TestCode::NewEvent(entry, object->objectIndex)));
    }

    TestWorld world;
    TestCode code;
    CRoom room;
};
} // namespace

// ---- Creation -----------------------------------------------------------------------------------

TEST_F(InstanceCommands, CreateRunsPreCreateThenCreateOnALiveInstance)
{
    // Read before the creation, so the last check can compare the new instance's stamp with the
    // serial that was current at that time.
    uint64_t serialAtCreation = PassCounter;
    bool liveDuringCreate = false;
    // The action runs inside the create event. The flag it sets starts as false, so the test also
    // fails if the event never runs.
    code.SetAction(CREATE,
                   [&](CInstance* self, CInstance*)
                   {
                       liveDuringCreate = Instance_FindByID(self->id) == self &&
                                          RoomInstanceList.Contains(self) &&
                                          !(self->instFlags & INSTANCE_FLAG_CREATED);
                   });
    CInstance* instance = Instance_Create(12.0f, 34.0f, 0);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{PRECREATE, CREATE}));
    for (const RecordedCall& call : code.Calls())
    {
        // When creation is called from outside any event, the new instance is both self and other
        // in its handlers.
        EXPECT_EQ(call.self, instance);
        EXPECT_EQ(call.other, instance);
    }
    EXPECT_TRUE(liveDuringCreate);
    // The create handler saw this flag clear and it is set now, so it is raised only after the
    // create event has run.
    EXPECT_TRUE(instance->instFlags & INSTANCE_FLAG_CREATED);
    EXPECT_EQ(instance->x, 12.0f);
    EXPECT_EQ(instance->y, 34.0f);
    EXPECT_EQ(instance->id, LAST_INSTANCE_ID_START + 1);
    // The running pass, whose serial is the counter, does not visit it.
    EXPECT_EQ(instance->passStamp, serialAtCreation);
}

TEST_F(InstanceCommands, CreateAtDepthTakesTheDepthBeforePlacing)
{
    CInstance* deep = Instance_CreateDepth(0.0f, 0.0f, 50.0f, 1);
    CInstance* shallow = Instance_CreateDepth(0.0f, 0.0f, -50.0f, 1);
    ASSERT_NE(deep, nullptr);
    ASSERT_NE(shallow, nullptr);
    EXPECT_EQ(deep->depth, 50.0f);
    // The shallow instance was made second yet stands first, so the list is kept by rising depth
    // and not by order of creation.
    EXPECT_EQ(RoomInstanceList.first, shallow);
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{NEW_PRECREATE, NEW_CREATE, NEW_PRECREATE, NEW_CREATE}));
}

TEST_F(InstanceCommands, CreatingAMissingObjectReportsAndMakesNothing)
{
    // The trap catches the report so the test can go on and read its text. Calling Next between
    // the two attempts keeps their reports apart.
    RuntimeErrorTrap trap;
    EXPECT_EQ(Instance_Create(0.0f, 0.0f, 9), nullptr);
    EXPECT_NE(trap.LastReport().find("Creating instance for non-existing object: 9"), std::string::npos);
    trap.Next();
    // The indices 9 and -3 lie on either side of the two objects that exist, so both ends of the
    // range are tried.
    EXPECT_EQ(Instance_CreateDepth(0.0f, 0.0f, 1.0f, -3), nullptr);
    EXPECT_NE(trap.LastReport().find("Creating instance for non-existing object: -3"), std::string::npos);
    EXPECT_EQ(RoomInstanceList.count, 0);
    // A refused creation must not use up an instance id, or ids handed out later would shift.
    EXPECT_EQ(LastInstanceId, LAST_INSTANCE_ID_START);
    EXPECT_TRUE(code.Calls().empty());
}

TEST_F(InstanceCommands, CreateOnAMissingLayerSaysSoAndMakesNothing)
{
    // The missing layer is looked for in the console text, whereas the missing object above is
    // looked for in a runtime error report.
    CapturedConsole console;
    EXPECT_EQ(Instance_CreateLayerId(0.0f, 0.0f, 7, 0), nullptr);
    EXPECT_TRUE(console.Contains("Specified layer does not exist"));
    EXPECT_EQ(RoomInstanceList.count, 0);
}

TEST_F(InstanceCommands, RoomStartSequenceRunsEventsAndCodesInOrder)
{
    // Spawn puts the instance in the room without running its events. The exact call list below
    // holds although nothing was cleared after this line.
    CInstance* instance = world.Spawn(0);
    instance->preCreationCode = TestCode::NewCode(PRECREATION_CODE);
    instance->creationCode = TestCode::NewCode(CREATION_CODE);
    Instance_RunCreationSequence(instance);
    // Each of the instance's own codes follows the matching event. The creation code comes last,
    // so it sees what the create event set and can override it.
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{PRECREATE, PRECREATION_CODE, CREATE, CREATION_CODE}));
    for (const RecordedCall& call : code.Calls())
        EXPECT_EQ(call.self, instance);
    EXPECT_TRUE(instance->instFlags & INSTANCE_FLAG_CREATED);

    // A marked instance runs nothing.
    code.ClearCalls();
    CInstance* marked = world.Spawn(0);
    // The mark is set before the sequence reaches the instance, as for one destroyed while it
    // still waits for its turn.
    marked->instFlags |= INSTANCE_FLAG_MARKED;
    Instance_RunCreationSequence(marked);
    EXPECT_TRUE(code.Calls().empty());
    // The test made these codes, so it deletes them, then clears both pointers so nothing later
    // follows them to freed memory.
    delete instance->preCreationCode;
    delete instance->creationCode;
    instance->preCreationCode = instance->creationCode = nullptr;
}

// ---- Destruction --------------------------------------------------------------------------------

TEST_F(InstanceCommands, DestroyTwiceRunsTheEventsOnce)
{
    struct Case
    {
        void (*first)(CInstance*);
        void (*second)(CInstance*);
        std::vector<int32_t> expected;
    };
    // The first call alone decides which events run. The form without events skips the destroy
    // event but still runs clean-up, and the second call adds nothing in any of the four pairings.
    const Case cases[] = {
        {Instance_DestroyWithEvents, Instance_DestroyWithEvents, {DESTROY, CLEANUP}},
        {Instance_DestroyNoEvents, Instance_DestroyNoEvents, {CLEANUP}},
        {Instance_DestroyNoEvents, Instance_DestroyWithEvents, {CLEANUP}},
        {Instance_DestroyWithEvents, Instance_DestroyNoEvents, {DESTROY, CLEANUP}},
    };
    // Kept as a running total because the global count is not reset between cases. It goes up by
    // one per case although two destroy calls are made.
    int32_t destroyed = DestroyedCount;
    for (const Case& c : cases)
    {
        CInstance* instance = world.Spawn(0);
        code.ClearCalls();
        // Cleared for each case; otherwise the flag raised by the case before would satisfy the
        // check below.
        InstanceListChanged = false;
        c.first(instance);
        c.second(instance);
        EXPECT_EQ(code.Functions(), c.expected);
        EXPECT_TRUE(instance->instFlags & INSTANCE_FLAG_MARKED);
        EXPECT_EQ(DestroyedCount, ++destroyed);
        EXPECT_TRUE(InstanceListChanged);
        // It stays in the room until the step removes destroyed instances.
        EXPECT_TRUE(RoomInstanceList.Contains(instance));
        // Look-up by id still finds a destroyed instance at this stage, so a caller that needs a
        // live one has to check the mark too.
        EXPECT_EQ(Instance_FindByID(instance->id), instance);
    }
}

TEST_F(InstanceCommands, DestroyFromItsOwnDestroyEventDoesNotRunItAgain)
{
    CInstance* instance = world.Spawn(0);
    // The nested call arrives while the destroy event is still running. The instance must already
    // count as destroyed by then, or each call would start the event again without end.
    code.SetAction(DESTROY, [](CInstance* self, CInstance*) { Instance_DestroyWithEvents(self); });
    Instance_DestroyWithEvents(instance);
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{DESTROY, CLEANUP}));
    EXPECT_EQ(DestroyedCount, 1);
}

TEST_F(InstanceCommands, DestroyOfADeactivatedInstanceRaisesTheOtherListFlag)
{
    CInstance* instance = world.Spawn(0);
    instance->instFlags |= INSTANCE_FLAG_DEACTIVATED;
    // Both flags start clear, so the two checks below show which one the destruction raised.
    InstanceListChanged = InstanceCountChanged = false;
    Instance_DestroyWithEvents(instance);
    EXPECT_FALSE(InstanceListChanged);
    EXPECT_TRUE(InstanceCountChanged);
}

// ---- Object change ------------------------------------------------------------------------------

TEST_F(InstanceCommands, ChangeRunsTheEventsAsAsked)
{
    struct Case
    {
        int32_t to;
        bool events;
        std::vector<int32_t> expected;
        int32_t objectAfter;
    };
    // Changing to the object the instance already has does nothing, even when events are asked
    // for. In a real change with events, the old object's destroy and clean-up come before the new
    // object's pre-create and create. Without events the object still changes.
    const Case cases[] = {
        {0, true, {}, 0},
        {0, false, {}, 0},
        {1, true, {DESTROY, CLEANUP, NEW_PRECREATE, NEW_CREATE}, 1},
        {1, false, {}, 1},
    };
    for (const Case& c : cases)
    {
        CInstance* instance = world.Spawn(0);
        code.ClearCalls();
        Instance_Change(instance, c.to, c.events);
        EXPECT_EQ(code.Functions(), c.expected) << c.to << " " << c.events;
        EXPECT_EQ(instance->object_index, c.objectAfter);
        // The new object index is visible at once, but the instance is also queued in
        // PendingObjectChange. A change to the same object queues nothing.
        EXPECT_EQ(PendingObjectChange.Contains(instance), c.to != 0);
        // A change runs the destroy event without destroying the instance, so the mark must stay
        // clear.
        EXPECT_EQ(instance->instFlags & INSTANCE_FLAG_MARKED, 0u);
    }
}

TEST_F(InstanceCommands, ChangeAfterDestroyRunsOnlyTheCreateEvents)
{
    CInstance* instance = world.Spawn(0);
    // The destroy and clean-up events have already run here. The change must not run them a second
    // time, which leaves only the new object's two events.
    Instance_DestroyWithEvents(instance);
    code.ClearCalls();
    Instance_Change(instance, 1, true);
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{NEW_PRECREATE, NEW_CREATE}));
}

TEST_F(InstanceCommands, ChangeIntoAMissingObjectReportsAndChangesNothing)
{
    RuntimeErrorTrap trap;
    CInstance* instance = world.Spawn(0);
    // The target is checked before anything is touched: no event runs, the object index stays 0
    // and nothing is queued.
    Instance_Change(instance, 42, true);
    EXPECT_NE(trap.LastReport().find("Asking to change into non-existing object: 42"), std::string::npos);
    EXPECT_EQ(instance->object_index, 0);
    EXPECT_TRUE(code.Calls().empty());
    EXPECT_EQ(PendingObjectChange.count, 0);
    // The same at a point, even where no instance stands.
    trap.Next();
    // The target object is checked before the search for instances, so a bad index is reported
    // even where the search would find none.
    Position_Change(500.0f, 500.0f, 43, true);
    EXPECT_NE(trap.LastReport().find("Asking to change into non-existing object: 43"), std::string::npos);
}

// ---- Room switch requests ----------------------------------------------------------------------

class RoomRequests : public ::testing::Test
{
  protected:
    // Starts at a value other than 0, so that a request setting it back to 0 can be seen.
    RoomRequests() { BuiltinGlobals.transitionKind = 5; }
    ~RoomRequests() override { Variable_BuiltIn_ResetGlobals(); }
    TestRoomOrder rooms;
    RuntimeErrorTrap trap;
};

TEST_F(RoomRequests, GotoRecordsTheRoomOrQuitsOnAMissingOne)
{
    Room_Goto(1);
    // A request only records where to go. The same variable holds either a room index or one of
    // the special ROOM_SWITCH codes.
    EXPECT_EQ(RoomSwitchCode, 1);
    EXPECT_EQ(BuiltinGlobals.transitionKind, 0);
    EXPECT_FALSE(trap.Reported());

    Room_Goto(7);
    // The bad request replaces the room 1 recorded just before, so the latest request is the one
    // that counts.
    EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_QUIT);
    EXPECT_NE(trap.LastReport().find("Unexisting room number: 7"), std::string::npos);
    EXPECT_NE(trap.LastReport().find("FATAL"), std::string::npos);
}

TEST_F(RoomRequests, NextPreviousAndRestartFollowTheRoomOrder)
{
    struct Case
    {
        int32_t current;
        void (*request)();
        int32_t code;
        const char* message; // null: no report
    };
    // The rows show a room order of 2, 0, 1: the room after 2 is 0, the room after 0 is 1, and 1
    // is the last. Next and previous follow that order and not the index, so stepping back from
    // room 1 gives 0 and stepping back from room 2 is an error.
    const Case cases[] = {
        {2, Room_GotoNext, 0, nullptr},
        {0, Room_GotoNext, 1, nullptr},
        {1, Room_GotoNext, ROOM_SWITCH_QUIT, "Moving to next room after the last room."},
        {1, Room_GotoPrevious, 0, nullptr},
        {2, Room_GotoPrevious, ROOM_SWITCH_QUIT, "Moving to previous room before the first room."},
        {0, Room_Restart, 0, nullptr},
        {1, Room_GotoNextDirect, ROOM_SWITCH_QUIT, "Moving to next room after the last room."},
    };
    for (const Case& c : cases)
    {
        // Forgets the report of the case before, so that a case with no message really checks its
        // own request.
        trap.Next();
        RoomSwitchCode = ROOM_SWITCH_NONE;
        // The request of the case before has set this to 0, so it is raised again to make the next
        // reset visible.
        BuiltinGlobals.transitionKind = 5;
        CurrentRoomIndex = c.current;
        c.request();
        EXPECT_EQ(RoomSwitchCode, c.code) << c.current;
        EXPECT_EQ(BuiltinGlobals.transitionKind, 0) << c.current; // no transition, whatever the request
        if (c.message)
            EXPECT_NE(trap.LastReport().find(c.message), std::string::npos) << c.message;
        else
            EXPECT_FALSE(trap.Reported()) << c.current;
    }
}

// ---- Game end and restart ------------------------------------------------------------------------

class GameEnding : public ::testing::Test
{
  protected:
    GameEnding()
    {
        // The room switch code is global, and the tests below compare it with exact values, so
        // both ends of the fixture reset it.
        Room_ResetGlobals();
        // The game-end code list as the game data holds it: a count of little-endian indices.
        GameEndList = list;
        // Two entries of four bytes each, which matches the eight bytes of the list.
        GameEndCount = 2;
        Runner.exitCode = 0;
    }
    ~GameEnding() override
    {
        // The global points into this object, so it is cleared before the list goes away with the
        // fixture.
        GameEndList = nullptr;
        GameEndCount = 0;
        Room_ResetGlobals();
        Run_Command_Reset();
        Runner.exitCode = 0;
    }
    // Read as 32-bit values with the low byte first, the bytes give 9 and 2, which are
    // GAME_END_CODE and CREATE. The initialiser has already run when the constructor body stores
    // the pointer.
    const uint8_t list[8] = {GAME_END_CODE, 0, 0, 0, CREATE, 0, 0, 0};
    TestWorld world;
    TestCode code;
};

TEST_F(GameEnding, EndRunsTheEndCodeOnceThenAsksToEnd)
{
    Game_End();
    // The entries run in list order, and the request to end is in place once the call returns.
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{GAME_END_CODE, CREATE}));
    EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_END_GAME);
    EXPECT_FALSE(Game_EndCodeRunning());
    // The second call must not run the end code again, so the number of recorded calls stays at
    // two.
    Game_End();
    EXPECT_EQ(code.Calls().size(), 2u);
}

TEST_F(GameEnding, GameEndFromTheEndCodeOnlyRecordsTheExitCode)
{
    bool runningInside = false;
    // Ends the game again from inside the end code. The nested call stores its exit code and
    // returns without asking for a room switch, so the outer call can finish the list first.
    code.SetAction(GAME_END_CODE,
                   [&](CInstance*, CInstance*)
                   {
                       runningInside = Game_EndCodeRunning();
                       ScriptValue three;
                       ScriptValue_SetReal(&three, 3.0);
                       Game_EndDirect(1, &three);
                       EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_NONE);
                   });
    // The outer call passes no exit code, so the 3 stored by the nested call is still there at the
    // end.
    Game_EndDirect(0, nullptr);
    EXPECT_TRUE(runningInside);
    // The nested call neither restarts the list nor cuts it short: the second entry still runs,
    // and each runs once.
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{GAME_END_CODE, CREATE}));
    EXPECT_EQ(Runner.exitCode, 3);
    EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_END_GAME);
}

TEST_F(GameEnding, NothingEndsWhileTheDebuggerRestarts)
{
    // With this flag set, ending the game does nothing: the end code does not run and no switch is
    // requested.
    DebuggerRestartInProgress = true;
    Game_End();
    EXPECT_TRUE(code.Calls().empty());
    EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_NONE);
}

TEST_F(GameEnding, RestartAsksForTheRestartCode)
{
    Game_Restart();
    EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_RESTART);
}

// ---- Single-purpose commands ----------------------------------------------------------------------

TEST_F(InstanceCommands, SnapGoesToTheNearestMultipleWithTiesToEven)
{
    struct Case
    {
        float x, y, hsnap, vsnap, expectedX, expectedY;
    };
    // In the first row 5.5 and 4.5 are both ties, and they go to the even neighbours 6 and 4. In
    // the last row 25 / 10 = 2.5 goes to 2, giving 20, and -17 / 16 is nearest to -1, giving -16.
    // A step of zero or below leaves its axis as it was, while the other axis still snaps.
    const Case cases[] = {
        {5.5f, 4.5f, 1.0f, 1.0f, 6.0f, 4.0f},
        {13.0f, 7.0f, 0.0f, 0.0f, 13.0f, 7.0f},
        {13.0f, 7.0f, 10.0f, -4.0f, 10.0f, 7.0f},
        {-17.0f, 25.0f, 16.0f, 10.0f, -16.0f, 20.0f},
    };
    CInstance* instance = world.Spawn(0);
    for (const Case& c : cases)
    {
        instance->x = c.x;
        instance->y = c.y;
        Instance_Snap(instance, c.hsnap, c.vsnap);
        EXPECT_EQ(instance->x, c.expectedX) << c.x;
        EXPECT_EQ(instance->y, c.expectedY) << c.y;
    }
}

TEST_F(InstanceCommands, WrapMovesOutgoingInstancesInAtTheOtherSide)
{
    room.width = 640;
    room.height = 480;
    int32_t sprite = Sprite_CreateEmpty();
    ASSERT_GE(sprite, 0);
    // Easy sizes for the sums below: with the scale at 1, an instance wraps by 640 + 32 across and
    // by 480 + 16 down.
    Sprite_Get(sprite)->width = 32;
    Sprite_Get(sprite)->height = 16;
    // The scales come last and default to 1, so only the rows that test scaling have to give them.
    struct Case
    {
        float x, y, hspeed, vspeed;
        bool horizontal, vertical;
        float expectedX, expectedY;
        float xscale = 1.0f, yscale = 1.0f;
    };
    // A wrap moves the instance by the room size plus the scaled sprite size. Going right, 640 -
    // (640 + 32) = -32, and with a doubled width it is -64. Going left, -5 + 640 + 32 = 667. Going
    // up, -1 + 480 + 16 = 495. It happens only when the position is at or past the far edge, or
    // below zero, and the speed points outwards.
    const Case cases[] = {
        {640.0f, 10.0f, 2.0f, 0.0f, true, true, -32.0f, 10.0f},
        {640.0f, 10.0f, 2.0f, 0.0f, true, true, -64.0f, 10.0f, 2.0f, 1.0f}, // the scaled width
        {10.0f, 480.0f, 0.0f, 1.0f, true, true, 10.0f, -48.0f, 1.0f, 3.0f}, // the scaled height
        {0.0f, 0.0f, -2.0f, -1.0f, true, true, 0.0f, 0.0f},                // on the edges: still inside
        {639.5f, 479.5f, 2.0f, 1.0f, true, true, 639.5f, 479.5f},
        {-5.0f, 10.0f, -2.0f, 0.0f, true, true, 667.0f, 10.0f},
        {-5.0f, 10.0f, 2.0f, 0.0f, true, true, -5.0f, 10.0f},    // moving inwards
        {640.0f, 10.0f, 2.0f, 0.0f, false, true, 640.0f, 10.0f}, // not asked
        {10.0f, 480.0f, 0.0f, 1.0f, true, true, 10.0f, -16.0f},
        {10.0f, -1.0f, 0.0f, -1.0f, false, true, 10.0f, 495.0f},
    };
    CInstance* instance = world.Spawn(0);
    instance->sprite_index = sprite;
    for (const Case& c : cases)
    {
        // One instance serves every row, so position, speed and scale are all written again each
        // time and nothing carries over from the row before.
        instance->x = c.x;
        instance->y = c.y;
        instance->hspeed = c.hspeed;
        instance->vspeed = c.vspeed;
        instance->SetImageXScale(c.xscale);
        instance->SetImageYScale(c.yscale);
        Instance_Wrap(instance, c.horizontal, c.vertical);
        EXPECT_EQ(instance->x, c.expectedX) << c.x << "," << c.y;
        EXPECT_EQ(instance->y, c.expectedY) << c.x << "," << c.y;
    }
}

TEST_F(InstanceCommands, BadSpriteAndEmptySnapshotNameAreReported)
{
    RuntimeErrorTrap trap;
    CInstance* instance = world.Spawn(0);
    int32_t before = instance->sprite_index;
    Instance_SetSprite(instance, 77);
    EXPECT_NE(trap.LastReport().find("Setting instance to non-existing sprite: 77"), std::string::npos);
    // A sprite that does not exist is refused, and the instance keeps the one it had.
    EXPECT_EQ(instance->sprite_index, before);
    trap.Next();
    Screen_SaveToFile("");
    EXPECT_NE(trap.LastReport().find("Trying to save screen to empty image file name."), std::string::npos);
}

TEST_F(InstanceCommands, PositionCommandsActOnLiveInstancesHoldingThePoint)
{
    int32_t sprite = Sprite_CreateEmpty();
    CSprite* s = Sprite_Get(sprite);
    s->numb = 1;
    // The box runs from 0 to 9 on both axes, so an instance at x = 100 holds the point (105, 5)
    // and one at x = 0 does not.
    s->bboxLeft = s->bboxTop = 0;
    s->bboxRight = s->bboxBottom = 9;
    auto make = [&](float x)
    {
        CInstance* instance = world.Spawn(0, x, 0.0f);
        instance->SetSpriteIndex(sprite);
        // Marks the stored box as out of date, so the point test works it out again from the
        // sprite and position just given.
        instance->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
        return instance;
    };
    CInstance* here = make(0.0f);
    CInstance* away = make(100.0f);
    // Stands exactly where the first instance stands. Only its deactivated flag can keep the
    // position commands from acting on it.
    CInstance* asleep = make(0.0f);
    asleep->instFlags |= INSTANCE_FLAG_DEACTIVATED;

    // A precise mask with no pixel at the point: its box holds the point, the mask does not.
    const InstancePreciseTests savedPrecise = InstancePrecise;
    // Answers that no point hits the mask, whatever it is asked, so a hit on the box alone is not
    // enough.
    InstancePrecise.spritePoint = [](CSprite*, int32_t, const int32_t*, int32_t, int32_t, float, float, float,
                                     int32_t, int32_t) { return false; };
    const int32_t hollowSprite = Sprite_CreateEmpty();
    CSprite* h = Sprite_Get(hollowSprite);
    h->numb = 1;
    h->bboxLeft = h->bboxTop = 0;
    h->bboxRight = h->bboxBottom = 9;
    h->maskKind = 1;
    h->precise = true;
    CInstance* hollow = world.Spawn(0, 200.0f, 0.0f);
    hollow->SetSpriteIndex(hollowSprite);
    hollow->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    // The point lies inside the box, which starts at x = 200. Both commands must still pass the
    // instance by, because the precise test refuses it.
    Position_Change(205.0f, 5.0f, 1, false);
    Position_Destroy(205.0f, 5.0f);
    EXPECT_EQ(hollow->object_index, 0);
    EXPECT_TRUE(hollow->IsLive());
    EXPECT_EQ(DestroyedCount, 0);
    // Put back before the remaining checks. Only EXPECT checks stand between the change and this
    // line, so no failed check can leave the test early and skip it.
    InstancePrecise = savedPrecise;

    // Both the first and the deactivated instance cover this point, but only the first one
    // changes. Events are not asked for, so the change runs none.
    Position_Change(5.0f, 5.0f, 1, false);
    EXPECT_EQ(here->object_index, 1);
    EXPECT_EQ(away->object_index, 0);
    EXPECT_EQ(asleep->object_index, 0);

    code.ClearCalls();
    Position_Destroy(105.0f, 5.0f);
    // This instance is still object 0, so its destroy and clean-up handlers are the ones recorded.
    // The instance at x = 0 is too far away to be touched.
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{DESTROY, CLEANUP}));
    EXPECT_FALSE(away->IsLive());
    EXPECT_TRUE(here->IsLive());
    EXPECT_EQ(DestroyedCount, 1);
}

namespace
{
// Passed as the device factory, so the display can be set up and read back without a real graphics
// device.
gfx::GfxDevice* MakeNullScreen()
{
    return gfx::CreateNullDevice(gfx::NullDeviceOptions{});
}

} // namespace

TEST(ScreenSave, TheWindowIsWrittenOpaqueIntoTheSaveAreaAndAFailedWriteIsReported)
{
    GameFolder game("ShotGame");
    CapturedConsole console;
    // The display state is global, so it is reset before the set-up here and again at the end of
    // the test.
    TestDisplay_Reset();
    // The factory is given before GR_Display_Init, which needs it to make the null device.
    GR_Display_SetDeviceFactory(MakeNullScreen, false);
    GR_Display_InstallHooks();
    ASSERT_TRUE(GR_Display_Init(nullptr, 6, 4, 0));
    Start_Frame();
    GR_D3D_SetViewportScissor(0, 0, 6, 4);
    // The colour has alpha 0 on purpose. If the saved file copied the alpha as it is, the pixels
    // would not be opaque and the last check in the loop would fail.
    GR_D3D_Clear(0x00996633u, 1.0f, 0, 1); // red 0x33, green 0x66, blue 0x99, alpha 0

    EXPECT_TRUE(Screen_SaveToFile("shots/screen.png"));
    uint32_t width = 0, height = 0;
    // The name given to the save call is relative. The file is read back from under the game
    // folder's prefix, which shows where the save put it.
    std::vector<uint8_t> pixels = TestImages_ReadPng(game.prefix + "shots/screen.png", &width, &height);
    // Four bytes for each of 6 x 4 pixels make 96. This is an ASSERT so the loop below never walks
    // a buffer of the wrong size.
    ASSERT_EQ(pixels.size(), 6u * 4u * 4u);
    EXPECT_EQ(width, 6u);
    EXPECT_EQ(height, 4u);
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        ASSERT_EQ(pixels[i], 0x33) << i;
        ASSERT_EQ(pixels[i + 1], 0x66) << i;
        ASSERT_EQ(pixels[i + 2], 0x99) << i;
        ASSERT_EQ(pixels[i + 3], 0xFF) << i; // opaque, as the window shows it
    }

    // A folder where the file should go: nothing is written and the failure is reported.
    TempFolder::Write(game.prefix + "blocked.png/inside.txt", "x");
    EXPECT_FALSE(Screen_SaveToFile("blocked.png"));
    EXPECT_TRUE(console.Contains("Could not save the screen to blocked.png\n")) << console.Text();
    // The frame is closed only now, so both saves ran while it was still open.
    End_Frame(false);
    TestDisplay_Reset();
}
