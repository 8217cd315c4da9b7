// The live room: starting a room from its stored definition with the creation events in order,
// ending and switching rooms, persistent rooms and instances, restart, depth re-sorting,
// deferred destruction and activation moves.
#include "Files/Room/Room_Class.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Files/Code/Code_Variable.h"
#include "Files/Function/Function_Activation.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Run/Run_Command.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Pondrel.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"

namespace
{
// Code entries: object events and the room's codes.
enum StartEntry : int32_t
{
    PRECREATE = 1,
    CREATE = 2,
    PRECREATION_CODE = 3,
    CREATION_CODE = 4,
    GAME_START = 5,
    ROOM_START = 6,
    ROOM_CREATION_CODE = 7,
    ROOM_END = 8,
    GAME_END = 9,
    CLEANUP = 10,
    P_CREATE = 11, // the persistent object's create event
    P_ROOM_START = 12,
    B_CREATE = 13, // object 2's create event
    ROOM1_CREATION_CODE = 14,
    DESTROY = 15, // a destroy event added by a test
};

constexpr int32_t START_FIRST_ID = 100001;

GDObject Object(const char* name, std::vector<GDEvent> events, bool persistent = false)
{
    GDObject o;
    o.name = name;
    o.persistent = persistent;
    o.events = std::move(events);
    return o;
}

GDRoomInstance StartPlaced(int32_t object, int32_t id, int32_t x = 0, int32_t preCode = -1, int32_t code = -1)
{
    GDRoomInstance i;
    i.object = object;
    i.id = id;
    i.x = x;
    i.preCreationCode = preCode;
    i.creationCode = code;
    return i;
}

GDRoom Room(const char* name, std::vector<GDRoomInstance> instances, bool persistent = false,
            int32_t code = -1)
{
    GDRoom r;
    r.name = name;
    r.persistent = persistent;
    r.creationCode = code;
    r.recordFormat = 0;
    r.instances = std::move(instances);
    return r;
}

// A call seen by the recording code: which entry ran on which instance id (-1: the temporary
// self of a room creation code) during which event type.
struct Seen
{
    int32_t entry, id, type;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s)
{
    return out << "{" << s.entry << ", " << s.id << ", " << s.type << "}";
}

class LiveRoom : public ::testing::Test
{
  protected:
    // Every entry records the id of its self when it runs (instances may be gone later).
    LiveRoom()
    {
        for (int32_t entry = 1; entry < TestCode::EVENTS; ++entry)
            Act(entry, nullptr);
    }
    // Starts the written game and enters room 1, the persistent one, whose instance C is kept.
    static constexpr int32_t C = START_FIRST_ID + 10;
    CInstance* EnterThePersistentRoom()
    {
        Load(Game());
        StartGame();
        SwitchRoom(1);
        return Instance_FindByID(C);
    }
    void Act(int32_t entry, std::function<void(CInstance*, CInstance*)> also)
    {
        code.SetAction(
            entry,
            [this, entry, also](CInstance* self, CInstance* other)
            {
                seen.push_back(Seen{entry, self && self->id != 0 ? self->id : -1, CurrentEventType});
                if (also) also(self, other);
            });
    }
    ~LiveRoom() override
    {
        Room_ReleaseLive();
        RoomHooks = RoomSystemHooks{};
        RoomLayers = RoomLayerServices{};
        Runner.version2Data = false;
        RoomSwitchCode = ROOM_SWITCH_NONE;
        CurrentRoomIndex = -1;
        Run_Command_Reset();
        Object_ResetEventGlobals();
    }

    // Objects: 0 "a" with the full set of start events, 1 "p" persistent, 2 "b".
    // Rooms: 0 (two a's with codes, creation code), 1 persistent (one a, creation code),
    // 2 empty, 3 (an a whose id is the first room's persistent instance's).
    GameDataDescription Game(uint32_t major = 1)
    {
        GameDataDescription d = TestGameData::Describe();
        d.general.major = major;
        d.general.roomOrder = {0, 1, 2, 3};
        d.objects = {
            Object("a", {{14, 0, {PRECREATE}},
                         {0, 0, {CREATE}},
                         {7, 2, {GAME_START}},
                         {7, 4, {ROOM_START}},
                         {7, 5, {ROOM_END}},
                         {7, 3, {GAME_END}},
                         {12, 0, {CLEANUP}}}),
            Object("p", {{0, 0, {P_CREATE}}, {7, 4, {P_ROOM_START}}, {12, 0, {CLEANUP}}}, true),
            Object("b", {{0, 0, {B_CREATE}}}),
        };
        d.rooms = {
            Room("r0",
                 {StartPlaced(0, START_FIRST_ID, 10, PRECREATION_CODE, CREATION_CODE),
                  StartPlaced(-1, START_FIRST_ID + 1), // no object: skipped
                  StartPlaced(0, START_FIRST_ID + 2, 20, PRECREATION_CODE, CREATION_CODE)},
                 false, ROOM_CREATION_CODE),
            Room("r1", {StartPlaced(0, START_FIRST_ID + 10, 30)}, true, ROOM1_CREATION_CODE),
            Room("r2", {}),
            Room("r3", {StartPlaced(2, START_FIRST_ID + 20, 40)}),
        };
        return d;
    }

    void Load(const GameDataDescription& d) { ASSERT_TRUE(game.Load(GameData_Write(d))); }

    std::vector<Seen> Trace() const { return seen; }

    // Ids of the running room's active list, in list order.
    static std::vector<int32_t> ActiveIds()
    {
        std::vector<int32_t> ids;
        for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
            ids.push_back(i->id);
        return ids;
    }

    TestCode code;
    CapturedConsole console;
    TestGameData game;
    std::vector<Seen> seen;
};
} // namespace

// ---- Start order --------------------------------------------------------------------------------

TEST_F(LiveRoom, FirstRoomRunsCreationSequencePerInstanceThenGameStartCreationCodeAndRoomStart)
{
    Load(Game());
    StartGame();
    const int32_t A = START_FIRST_ID, B = START_FIRST_ID + 2;
    // The codes run in whatever event was current (none: type 0 after the event globals reset).
    const std::vector<Seen> expected = {
        {PRECREATE, A, 14},    {PRECREATION_CODE, A, 0},     {CREATE, A, 0},
        {CREATION_CODE, A, 0}, {PRECREATE, B, 14},           {PRECREATION_CODE, B, 0},
        {CREATE, B, 0},        {CREATION_CODE, B, 0},        {GAME_START, A, 7},
        {GAME_START, B, 7},    {ROOM_CREATION_CODE, -1, -2}, {ROOM_START, A, 7},
        {ROOM_START, B, 7},
    };
    EXPECT_EQ(Trace(), expected);
    EXPECT_EQ(CurrentRoomIndex, 0);
    ASSERT_NE(CurrentRoom, nullptr);
    EXPECT_NE(CurrentRoom, Room_Get(0)); // a live copy of the stored room
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{A, B}));
    CInstance* a = Instance_FindByID(A);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->x, 10.0f);
    EXPECT_TRUE(a->instFlags & INSTANCE_FLAG_CREATED);
    EXPECT_EQ(Instance_FindByID(START_FIRST_ID + 1), nullptr);
    EXPECT_EQ(Object_FindByIndex(0)->instances.count, 2);
    EXPECT_TRUE(CurrentRoom->newInstanceIds.empty());
}

TEST_F(LiveRoom, SwitchingToALaterRoomRunsNoGameStart)
{
    Load(Game());
    StartGame();
    seen.clear();
    SwitchRoom(3);
    const int32_t B = START_FIRST_ID + 20;
    // Room end of the old room's instances, then the new room's start without game start.
    const std::vector<Seen> expected = {
        {ROOM_END, START_FIRST_ID, 7}, {ROOM_END, START_FIRST_ID + 2, 7}, {B_CREATE, B, 0}};
    EXPECT_EQ(Trace(), expected);
    EXPECT_EQ(CurrentRoomIndex, 3);
    EXPECT_EQ(Instance_FindByID(START_FIRST_ID), nullptr); // the old room's instances are gone
    EXPECT_EQ(ActiveIds(), std::vector<int32_t>{B});
    EXPECT_EQ(Room_GetLive(0), nullptr); // not persistent: deleted
}

TEST_F(LiveRoom, RoomChangeFreesEveryVirtualKey)
{
    Load(Game());
    StartGame();
    IO_CreateVirtualKeys();
    VirtualKeys[0].flags = 3;
    VirtualKeys[31].flags = 1;
    SwitchRoom(3);
    EXPECT_EQ(VirtualKeys[0].flags, 0);
    EXPECT_EQ(VirtualKeys[31].flags, 0);
    IO_FreeVirtualKeys();
}

TEST_F(LiveRoom, SwitchAskedForDuringTheFirstRoomsStartHappensInsideStartGame)
{
    Load(Game());
    Act(CREATE, [](CInstance*, CInstance*) { RoomSwitchCode = 2; });
    StartGame();
    EXPECT_EQ(CurrentRoomIndex, 2);
    EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_NONE);
}

TEST_F(LiveRoom, RoomSwitchAskedForInRoomEndIsIgnored)
{
    Load(Game());
    StartGame();
    Act(ROOM_END, [](CInstance*, CInstance*) { RoomSwitchCode = 3; });
    RoomSwitchCode = 2;
    EndRoom(false);
    EXPECT_EQ(RoomSwitchCode, 2); // the code from before room end is back
    StartRoom(RoomSwitchCode, false);
    EXPECT_EQ(CurrentRoomIndex, 2);
}

// ---- Persistence --------------------------------------------------------------------------------

TEST_F(LiveRoom, SecondVisitToAPersistentRoomRunsOnlyRoomStart)
{
    CInstance* kept = EnterThePersistentRoom();
    ASSERT_NE(kept, nullptr);
    kept->x = 99.0f;
    CRoom* live = CurrentRoom;

    SwitchRoom(2);
    EXPECT_EQ(Room_GetLive(1), live);         // kept for the next visit
    EXPECT_EQ(Instance_FindByID(C), nullptr); // out of sight while another room runs
    EXPECT_EQ(Object_FindByIndex(0)->instances.count, 0);
    EXPECT_EQ(RoomInstanceList.count, 0);

    seen.clear();
    SwitchRoom(1);
    EXPECT_EQ(CurrentRoom, live);
    EXPECT_EQ(Instance_FindByID(C), kept);
    EXPECT_EQ(kept->x, 99.0f);
    EXPECT_EQ(Object_FindByIndex(0)->instances.count, 1);
    // No pre-create, create, creation codes or room creation code: room start only.
    EXPECT_EQ(Trace(), (std::vector<Seen>{{ROOM_START, C, 7}}));
}

TEST_F(LiveRoom, AnObjectChangeAskedForInRoomEndStaysWithThePersistentRoom)
{
    CInstance* kept = EnterThePersistentRoom();
    ASSERT_NE(kept, nullptr);
    Act(ROOM_END, [](CInstance* self, CInstance*) { Instance_Change(self, 2, false); });

    SwitchRoom(2);
    Act(ROOM_END, nullptr);
    // The kept instance belongs to no object list and to nothing of the running room, before
    // and after the running room carries out what its passes queued.
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        EXPECT_EQ(Object_FindByIndex(0)->instances.count, 0);
        EXPECT_EQ(Object_FindByIndex(2)->instances.count, 0);
        EXPECT_EQ(RoomInstanceList.count, 0);
        UpdateActiveLists();
    }

    SwitchRoom(1);
    ASSERT_EQ(Instance_FindByID(C), kept);
    EXPECT_EQ(kept->object_index, 2);
    EXPECT_EQ(ActiveIds(), std::vector<int32_t>{C});
    EXPECT_EQ(Object_FindByIndex(0)->instances.count, 0);
    EXPECT_EQ(Object_FindByIndex(2)->instances.count, 1);
}

TEST_F(LiveRoom, ADepthSetInRoomEndOrdersThePersistentRoomForItsNextVisit)
{
    Variable_BuiltIn_Init();
    GameDataDescription d = Game();
    d.rooms[1].instances.push_back(StartPlaced(0, START_FIRST_ID + 11, 31));
    Load(d);
    StartGame();
    SwitchRoom(1);
    const int32_t C = START_FIRST_ID + 10, D = START_FIRST_ID + 11;
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{C, D}));
    Act(ROOM_END,
        [C](CInstance* self, CInstance*)
        {
            if (self->id != C) return;
            ScriptValue depth;
            ScriptValue_SetReal(&depth, 10.0);
            EXPECT_TRUE(Variable_SetValue(self, Variable_BuiltIn_Find("depth"), ARRAY_INDEX_NONE, &depth));
        });
    SwitchRoom(2);
    Act(ROOM_END, nullptr);
    UpdateActiveLists();
    SwitchRoom(1);
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{D, C})); // the greater depth comes later
}

TEST_F(LiveRoom, ADeactivatedInstanceOfAPersistentRoomIsOutOfReachWhileAnotherRoomRuns)
{
    CInstance* kept = EnterThePersistentRoom();
    ASSERT_NE(kept, nullptr);
    ScriptValue id, result;
    ScriptValue_SetReal(&id, C);
    ScriptValue_SetUndefined(&result);
    F_instance_deactivate_object(&result, nullptr, nullptr, 1, &id);
    UpdateActiveLists();
    ASSERT_TRUE(RoomDeactivatedList.Contains(kept));

    SwitchRoom(2);
    EXPECT_EQ(Instance_FindByID(C), nullptr);
    F_instance_activate_object(&result, nullptr, nullptr, 1, &id); // names nothing here
    UpdateActiveLists();
    EXPECT_TRUE(kept->instFlags & INSTANCE_FLAG_DEACTIVATED);
    EXPECT_EQ(RoomInstanceList.count + RoomDeactivatedList.count, 0);

    SwitchRoom(1);
    EXPECT_EQ(Instance_FindByID(C), kept);
    EXPECT_TRUE(RoomDeactivatedList.Contains(kept));
    EXPECT_EQ(Object_FindByIndex(0)->instances.count, 0);
    F_instance_activate_object(&result, nullptr, nullptr, 1, &id);
    UpdateActiveLists();
    EXPECT_EQ(ActiveIds(), std::vector<int32_t>{C});
    EXPECT_EQ(Object_FindByIndex(0)->instances.count, 1);
}

// Ids start at 100000: a stored instance with that very id is activated by its id.
TEST_F(LiveRoom, AnInstanceWithTheFirstIdIsActivatedByItsId)
{
    GameDataDescription d = Game();
    d.rooms[1].instances.push_back(StartPlaced(0, INSTANCE_ID_FIRST, 32));
    Load(d);
    StartGame();
    SwitchRoom(1);
    CInstance* first = Instance_FindByID(INSTANCE_ID_FIRST);
    ASSERT_NE(first, nullptr);
    ScriptValue id, result;
    ScriptValue_SetReal(&id, INSTANCE_ID_FIRST);
    ScriptValue_SetUndefined(&result);
    F_instance_deactivate_object(&result, nullptr, nullptr, 1, &id);
    UpdateActiveLists();
    ASSERT_TRUE(first->instFlags & INSTANCE_FLAG_DEACTIVATED);
    F_instance_activate_object(&result, nullptr, nullptr, 1, &id);
    EXPECT_FALSE(first->instFlags & INSTANCE_FLAG_DEACTIVATED);
    UpdateActiveLists();
    EXPECT_TRUE(RoomInstanceList.Contains(first));
}

TEST_F(LiveRoom, AnActivationChangeAskedForInRoomEndIsCarriedOutInThatRoom)
{
    // A kept instance deactivated by its room-end event goes to the kept room's deactivated
    // instances; a persistent instance activated by it goes on to the next room.
    GameDataDescription d = Game();
    d.rooms[0].instances.push_back(StartPlaced(1, START_FIRST_ID + 30, 5));
    Load(d);
    StartGame();
    const int32_t P = START_FIRST_ID + 30;
    ScriptValue target, result;
    ScriptValue_SetUndefined(&result);
    ScriptValue_SetReal(&target, P);
    F_instance_deactivate_object(&result, nullptr, nullptr, 1, &target);
    UpdateActiveLists();
    Act(ROOM_END,
        [&](CInstance* self, CInstance*)
        {
            if (self->id == START_FIRST_ID) F_instance_activate_object(&result, self, self, 1, &target);
        });
    SwitchRoom(1);
    CInstance* arrived = Instance_FindByID(P);
    ASSERT_NE(arrived, nullptr);
    EXPECT_TRUE(RoomInstanceList.Contains(arrived));
    EXPECT_FALSE(arrived->instFlags & INSTANCE_FLAG_DEACTIVATED);

    CInstance* kept = Instance_FindByID(C);
    ASSERT_NE(kept, nullptr);
    ScriptValue_SetReal(&target, -1.0);
    Act(ROOM_END,
        [&](CInstance* self, CInstance*)
        {
            if (self->id == C) F_instance_deactivate_object(&result, self, self, 1, &target);
        });
    SwitchRoom(2);
    Act(ROOM_END, nullptr);
    EXPECT_EQ(Instance_FindByID(C), nullptr);
    EXPECT_EQ(Object_FindByIndex(0)->instances.count, 0);
    SwitchRoom(1);
    EXPECT_EQ(Instance_FindByID(C), kept);
    EXPECT_TRUE(RoomDeactivatedList.Contains(kept));
    EXPECT_TRUE(kept->instFlags & INSTANCE_FLAG_DEACTIVATED);
}

TEST_F(LiveRoom, PersistentInstanceIsCarriedWithItsStateAndNotCreatedAgain)
{
    GameDataDescription d = Game();
    d.rooms[0].instances.push_back(StartPlaced(1, START_FIRST_ID + 30, 5));
    d.rooms[3].instances.push_back(StartPlaced(0, START_FIRST_ID + 31, 6)); // a room of its own
    Load(d);
    StartGame();
    const int32_t P = START_FIRST_ID + 30;
    CInstance* p = Instance_FindByID(P);
    ASSERT_NE(p, nullptr);
    p->x = 123.0f;
    p->alarm[3] = 7;
    seen.clear();

    EndRoom(false);
    EXPECT_EQ(Room_CarriedCount(), 1);
    EXPECT_EQ(Instance_FindByID(P), nullptr);
    StartRoom(2, false);
    EXPECT_EQ(Room_CarriedCount(), 0);
    CInstance* arrived = Instance_FindByID(P);
    ASSERT_NE(arrived, nullptr);
    EXPECT_EQ(arrived->x, 123.0f);
    EXPECT_EQ(arrived->alarm[3], 7);
    EXPECT_EQ(arrived->object_index, 1);
    EXPECT_TRUE(RoomInstanceList.Contains(arrived));
    EXPECT_EQ(Object_FindByIndex(1)->instances.count, 1);
    // Its create event does not run again; room start does.
    std::vector<Seen> trace = Trace();
    for (const Seen& s : trace)
        EXPECT_NE(s.entry, P_CREATE);
    EXPECT_NE(std::find(trace.begin(), trace.end(), Seen{P_ROOM_START, P, 7}), trace.end());
}

TEST_F(LiveRoom, RoomInstanceWithTheCarriedIdTakesItsStateWithoutCreationEvents)
{
    GameDataDescription d = Game();
    d.rooms[0].instances.push_back(StartPlaced(1, START_FIRST_ID + 30, 5));
    d.rooms[3].instances.push_back(StartPlaced(0, START_FIRST_ID + 30, 6, PRECREATION_CODE, CREATION_CODE));
    Load(d);
    StartGame();
    Instance_FindByID(START_FIRST_ID + 30)->y = 321.0f;
    seen.clear();
    SwitchRoom(3);
    CInstance* taken = Instance_FindByID(START_FIRST_ID + 30);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->object_index, 1); // the carried instance's object
    EXPECT_EQ(taken->y, 321.0f);
    EXPECT_FALSE(taken->instFlags & INSTANCE_FLAG_CARRIED); // consumed by the creation walk
    EXPECT_EQ(RoomInstanceList.count, 2);
    EXPECT_EQ(Object_FindByIndex(0)->instances.count, 0);
    EXPECT_EQ(Object_FindByIndex(1)->instances.count, 1);
    // Neither its own creation sequence nor the carried object's create: room start only.
    std::vector<Seen> trace = Trace();
    std::vector<Seen> forTaken;
    for (const Seen& s : trace)
        if (s.id == START_FIRST_ID + 30) forTaken.push_back(s);
    EXPECT_EQ(forTaken, (std::vector<Seen>{{P_ROOM_START, START_FIRST_ID + 30, 7}}));
}

// ---- Game end and restart -----------------------------------------------------------------------

TEST_F(LiveRoom, EndGameRunsRoomEndCleanUpOfPersistentAndGameEndThenRestartRunsGameStartAgain)
{
    GameDataDescription d = Game();
    d.rooms[0].instances.push_back(StartPlaced(1, START_FIRST_ID + 30, 5));
    Load(d);
    StartGame();
    SwitchRoom(1);
    seen.clear();
    EndGame();
    const int32_t C = START_FIRST_ID + 10, P = START_FIRST_ID + 30;
    const std::vector<Seen> expected = {{ROOM_END, C, 7}, {CLEANUP, P, 12}, {GAME_END, C, 7}};
    EXPECT_EQ(Trace(), expected);
    EXPECT_EQ(CurrentRoom, nullptr);
    EXPECT_EQ(Room_GetLive(1), nullptr); // the persistent room is gone with the game
    EXPECT_EQ(Instance_FindByID(C), nullptr);
    EXPECT_EQ(Instance_FindByID(P), nullptr);

    seen.clear();
    StartGame();
    std::vector<Seen> trace = Trace();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), Seen{GAME_START, START_FIRST_ID, 7}), 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), Seen{ROOM_CREATION_CODE, -1, -2}), 1);
    EXPECT_EQ(CurrentRoomIndex, 0);
}

// The game's end deletes a persistent room kept from an earlier visit; the clean-up events of its
// instances run with that room as the current room, so they read its settings. Before, they ran
// with no current room and room_width could not be read.
TEST_F(LiveRoom, AKeptPersistentRoomIsTheCurrentRoomForTheCleanUpsOfItsDeletion)
{
    Variable_BuiltIn_Init();
    GameDataDescription d = Game(2);
    d.rooms[1].width = 1000;
    Load(d);
    StartGame();
    SwitchRoom(1);
    SwitchRoom(2); // room 1 is kept with its instance C
    int32_t slot = -1;
    for (int32_t i = 0; i < BuiltinVariableCount; ++i)
        if (BuiltinVariables[i].name && std::string(BuiltinVariables[i].name) == "room_width") slot = i;
    ASSERT_GE(slot, 0);
    std::vector<double> widths;
    Act(CLEANUP,
        [&](CInstance* self, CInstance*)
        {
            ScriptValue width;
            ScriptValue_SetReal(&width, -1.0);
            if (self && self->id == C) BuiltinVariables[slot].getter(self, 0, &width);
            widths.push_back(width.real);
        });
    EndGame();
    Act(CLEANUP, nullptr);
    EXPECT_EQ(widths, std::vector<double>{1000.0});
    EXPECT_EQ(CurrentRoom, nullptr);
}

TEST_F(LiveRoom, CameraModeStartTakesTheGamesDrawColourAndGameEndResetsColourAndAlpha)
{
    GR_Primitives_InstallHooks();
    for (uint32_t major : {1u, 2u})
    {
        SCOPED_TRACE(major);
        GameDataDescription d = Game(major);
        d.writeOptions = true;
        d.options.constants = {{"@@DrawColour", "0x80FF0000"}};
        TestGameData again;
        ASSERT_TRUE(again.Load(GameData_Write(d)));
        GR_SetDrawColour(0x00FF00);
        StartGame();
        // Only camera-mode data sets the word, all 32 bits as stored.
        EXPECT_EQ(GR_GetDrawColour(), major == 2 ? 0x80FF0000u : 0xFF00FF00u);
        EXPECT_DOUBLE_EQ(GR_GetDrawAlpha(), major == 2 ? 128.0 / 255.0 : 1.0);
        GR_SetDrawAlpha(0.25f);
        EndGame();
        EXPECT_EQ(GR_GetDrawColour(), 0xFF000000u);
        EXPECT_EQ(GR_GetDrawAlpha(), 1.0);
    }
    GameHooks = GameSystemHooks{};
    GR_Primitives_Reset();
}

// Game end puts the text state back: no font, both alignments 0.
TEST_F(LiveRoom, GameEndPutsTheTextStateBack)
{
    Load(Game());
    StartGame();
    Text_SetHAlign(2);
    Text_SetVAlign(1);
    Text_SetFont(5); // no such font: the built-in font is made
    EndGame();
    EXPECT_EQ(Text_GetFont(), -1);
    EXPECT_EQ(Text_GetHAlign(), 0);
    EXPECT_EQ(Text_GetVAlign(), 0);
    Text_Shutdown();
}

TEST_F(LiveRoom, RestartIntoAPersistentFirstRoomRunsItsCreationAgain)
{
    GameDataDescription d = Game();
    d.general.roomOrder = {1, 0};
    Load(d);
    StartGame();
    EndGame();
    seen.clear();
    StartGame();
    const std::vector<Seen> expected = {{PRECREATE, C, 14},
                                        {CREATE, C, 0},
                                        {GAME_START, C, 7},
                                        {ROOM1_CREATION_CODE, -1, -2},
                                        {ROOM_START, C, 7}};
    EXPECT_EQ(Trace(), expected);
}

// ---- Failures -----------------------------------------------------------------------------------

TEST_F(LiveRoom, MissingStoredRoomStartsAnEmptyRoomAndAnIndexOutsideTheTableStartsNone)
{
    GameDataDescription d = Game();
    d.rooms[2].present = false;
    Load(d);
    StartRoom(2, false);
    ASSERT_NE(CurrentRoom, nullptr);
    EXPECT_EQ(CurrentRoomIndex, 2);
    EXPECT_EQ(CurrentRoom->width, 640);
    EXPECT_EQ(CurrentRoom->speed, 30);
    EXPECT_EQ(RoomInstanceList.count, 0);
    EndRoom(false);
    EXPECT_EQ(CurrentRoom, nullptr);

    for (int32_t index : {-1, 4, 2000000000})
    {
        StartRoom(index, false);
        EXPECT_EQ(CurrentRoom, nullptr) << index;
        EXPECT_NE(console.Text().find("Cannot start room " + std::to_string(index)), std::string::npos);
    }
}

TEST_F(LiveRoom, InstanceDestroyedBeforeItsCreationEventsIsSkipped)
{
    Load(Game());
    // The first instance's pre-create destroys the second before its turn.
    Act(PRECREATE,
        [](CInstance* self, CInstance*)
        {
            if (self->id == START_FIRST_ID) Instance_DestroyWithEvents(Instance_FindByID(START_FIRST_ID + 2));
        });
    StartGame();
    std::vector<Seen> trace = Trace();
    for (const Seen& s : trace)
        EXPECT_FALSE(s.id == START_FIRST_ID + 2 && (s.entry == CREATE || s.entry == CREATION_CODE)) << s;
    EXPECT_EQ(Instance_FindByID(START_FIRST_ID + 2), nullptr); // removed before game start
    EXPECT_EQ(DestroyedCount, 0);
}

// ---- Copy from the definition -------------------------------------------------------------------

TEST_F(LiveRoom, CopyFromDefinitionBuildsInstancesWithTheirRecordedLook)
{
    GameDataDescription d = Game();
    GDRoomInstance look = StartPlaced(2, START_FIRST_ID + 40, 7);
    look.y = 8;
    look.xscale = 2.0f;
    look.imageSpeed = 0.5f;
    look.imageIndex = 3;
    look.colour = 0x80FF0000u;
    look.angle = 45.0f;
    d.rooms[2].instances = {look, StartPlaced(2, START_FIRST_ID + 41)};
    Load(d);
    CRoom live;
    live.CopyFrom(Room_Get(2), false, true);
    EXPECT_EQ(live.newInstanceIds, (std::vector<int32_t>{START_FIRST_ID + 40, START_FIRST_ID + 41}));
    EXPECT_EQ(live.ActiveList()->count, 2);
    EXPECT_EQ(RoomInstanceList.count, 0); // not the running room: its own lists
    CInstance* i = Instance_FindByID(START_FIRST_ID + 40);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->x, 7.0f);
    EXPECT_EQ(i->y, 8.0f);
    EXPECT_EQ(i->image_xscale, 2.0f);
    EXPECT_EQ(i->image_yscale, 1.0f);
    EXPECT_EQ(i->image_speed, 0.5f);
    EXPECT_EQ(i->image_index, 3.0f);
    EXPECT_EQ(i->image_blend, 0xFF0000u);
    EXPECT_FLOAT_EQ(i->image_alpha, 128.0f / 255.0f);
    EXPECT_EQ(i->image_angle, 45.0f);
    EXPECT_FALSE(i->instFlags & INSTANCE_FLAG_SIMPLE_DRAW);
    EXPECT_TRUE(Instance_FindByID(START_FIRST_ID + 41)->instFlags & INSTANCE_FLAG_SIMPLE_DRAW);
    EXPECT_TRUE(seen.empty()); // copying runs no events
}

// ---- Per-step upkeep ----------------------------------------------------------------------------

namespace
{
// Room 2 holds three b's at x 1, 2, 3 (ids START_FIRST_ID + 50 ..).
GameDataDescription ThreeInstances(uint32_t major)
{
    GDRoom r =
        Room("r", {StartPlaced(2, START_FIRST_ID + 50, 1), StartPlaced(2, START_FIRST_ID + 51, 2), StartPlaced(2, START_FIRST_ID + 52, 3)});
    GameDataDescription d = TestGameData::Describe();
    d.general.major = major;
    d.general.roomOrder = {0};
    d.objects = {Object("b", {})};
    r.instances[0].object = r.instances[1].object = r.instances[2].object = 0;
    d.rooms = {r};
    return d;
}

void SetDepth(int32_t id, float depth)
{
    CInstance* i = Instance_FindByID(id);
    i->depth = depth;
    DirtyLayerList_Add(i);
}
} // namespace

TEST_F(LiveRoom, DepthChangesResortTheListBeforeTheNextPassForOlderGameData)
{
    Load(ThreeInstances(1));
    EXPECT_FALSE(Runner.version2Data);
    StartGame();
    const int32_t A = START_FIRST_ID + 50, B = START_FIRST_ID + 51, C = START_FIRST_ID + 52;
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{A, B, C}));
    SetDepth(A, 10.0f);
    SetDepth(C, -5.0f);
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{A, B, C})); // nothing moves during the pass
    Instances_ApplyDepthChanges();
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{C, B, A}));
    EXPECT_EQ(PendingDepthChange.count, 0);
    EXPECT_EQ(RoomInstanceList.count, 3);

    // A deactivated instance keeps its place in the deactivated list.
    CInstance* b = Instance_FindByID(B);
    b->SetDeactivated(true);
    CurrentRoom->UpdateActivation();
    SetDepth(B, -100.0f);
    Instances_ApplyDepthChanges();
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{C, A}));
    EXPECT_TRUE(RoomDeactivatedList.Contains(b));
}

TEST_F(LiveRoom, DepthChangesOfVersion2DataGoToTheLayersNotTheList)
{
    Load(ThreeInstances(2));
    EXPECT_TRUE(Runner.version2Data);
    StartGame();
    LayerDepthChangedHook = [](CRoom*, CInstance* i) { i->sortedDepth = -1.0f; };
    SetDepth(START_FIRST_ID + 50, 10.0f);
    Instances_ApplyDepthChanges();
    LayerDepthChangedHook = nullptr;
    EXPECT_EQ(Instance_FindByID(START_FIRST_ID + 50)->sortedDepth, -1.0f);
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{START_FIRST_ID + 50, START_FIRST_ID + 51, START_FIRST_ID + 52}));
    EXPECT_EQ(PendingDepthChange.count, 0);
}

TEST_F(LiveRoom, DestructionIsDeferredUntilTheRoomRemovesMarkedInstances)
{
    Load(ThreeInstances(1));
    StartGame();
    CInstance* a = Instance_FindByID(START_FIRST_ID + 50);
    CInstance* c = Instance_FindByID(START_FIRST_ID + 52);
    c->SetDeactivated(true);
    CurrentRoom->UpdateActivation();
    Instance_DestroyWithEvents(a);
    Instance_DestroyWithEvents(c);
    SetDepth(START_FIRST_ID + 50, 3.0f); // a pending change of a marked instance goes with it
    EXPECT_EQ(DestroyedCount, 2);
    EXPECT_EQ(Instance_FindByID(START_FIRST_ID + 50), a); // still there until the removal
    EXPECT_EQ(RoomInstanceList.count, 2);
    CurrentRoom->RemoveDestroyedInstances();
    EXPECT_EQ(DestroyedCount, 0);
    EXPECT_EQ(Instance_FindByID(START_FIRST_ID + 50), nullptr);
    EXPECT_EQ(Instance_FindByID(START_FIRST_ID + 52), nullptr);
    EXPECT_EQ(ActiveIds(), std::vector<int32_t>{START_FIRST_ID + 51});
    EXPECT_EQ(RoomDeactivatedList.count, 0);
    EXPECT_EQ(PendingDepthChange.count, 0);
    EXPECT_EQ(Object_FindByIndex(0)->instances.count, 1);
}

TEST_F(LiveRoom, ActivationMovesInstancesBetweenTheListsAndTheObjectLists)
{
    Load(ThreeInstances(1));
    StartGame();
    CInstance* a = Instance_FindByID(START_FIRST_ID + 50);
    CInstance* c = Instance_FindByID(START_FIRST_ID + 52);
    c->SetDeactivated(true);
    a->SetDeactivated(true);
    CurrentRoom->UpdateActivation();
    EXPECT_EQ(ActiveIds(), std::vector<int32_t>{START_FIRST_ID + 51});
    // The deactivated list keeps list order of the walk, not depth.
    EXPECT_EQ(RoomDeactivatedList.first, a);
    EXPECT_EQ(RoomDeactivatedList.last, c);
    EXPECT_EQ(Object_FindByIndex(0)->instances.count, 1);
    c->SetDeactivated(false);
    CurrentRoom->UpdateActivation();
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{START_FIRST_ID + 51, START_FIRST_ID + 52}));
    EXPECT_EQ(RoomDeactivatedList.count, 1);
    EXPECT_EQ(Object_FindByIndex(0)->instances.count, 2);
}

TEST_F(LiveRoom, BackgroundsScrollByTheirSpeeds)
{
    CRoom room;
    room.backgrounds[0].hspeed = 2.5f;
    room.backgrounds[7].vspeed = -1.0f;
    room.backgrounds[7].y = 4.0f;
    room.ScrollBackgrounds();
    room.ScrollBackgrounds();
    EXPECT_EQ(room.backgrounds[0].x, 5.0f);
    EXPECT_EQ(room.backgrounds[7].y, 2.0f);
    EXPECT_EQ(room.backgrounds[3].x, 0.0f);
}

TEST_F(LiveRoom, EndingARoomRunsCleanUpOnlyInCameraMode)
{
    for (uint32_t major : {1u, 2u})
    {
        SCOPED_TRACE(major);
        {
            TestGameData again;
            ASSERT_TRUE(again.Load(GameData_Write(Game(major))));
            StartGame();
            seen.clear();
            EndRoom(false);
            std::vector<Seen> expected = {{ROOM_END, START_FIRST_ID, 7}, {ROOM_END, START_FIRST_ID + 2, 7}};
            if (major == 2)
                expected.insert(expected.end(), {{CLEANUP, START_FIRST_ID, 12}, {CLEANUP, START_FIRST_ID + 2, 12}});
            EXPECT_EQ(Trace(), expected);
            EXPECT_EQ(RoomInstanceList.count, 0);
            Room_ReleaseLive();
        }
    }
}

// A clean-up event that destroys its own instance (instance_destroy with events) while its
// instance goes with its room (a room of camera-mode data left) or with the game (a persistent
// instance at the game's end): the clean-up runs once and the destroy event not at all. Before,
// the destroy event ran after the clean-up and the clean-up ran a second time.
TEST_F(LiveRoom, ACleanUpAtTheEndOfItsRoomOrGameThatDestroysItsInstanceRunsOnce)
{
    struct Case
    {
        const char* name;
        bool gameEnds;
        std::vector<Seen> expected;
    } cases[] = {
        {"room left",
         false,
         {{ROOM_END, START_FIRST_ID, 7},
          {ROOM_END, START_FIRST_ID + 2, 7},
          {CLEANUP, START_FIRST_ID, 12},
          {CLEANUP, START_FIRST_ID + 2, 12},
          {B_CREATE, START_FIRST_ID + 20, 0}}},
        {"game ended",
         true,
         {{ROOM_END, START_FIRST_ID, 7},
          {CLEANUP, START_FIRST_ID + 30, 12},
          {GAME_END, START_FIRST_ID, 7},
          {CLEANUP, START_FIRST_ID, 12}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            GameDataDescription d = Game(2);
            d.objects[0].events.push_back({1, 0, {DESTROY}});
            d.objects[1].events.push_back({1, 0, {DESTROY}});
            // One instance of object a and, for the game's end, one of the persistent p.
            d.rooms[0].instances = {StartPlaced(0, START_FIRST_ID, 10)};
            if (c.gameEnds) d.rooms[0].instances.push_back(StartPlaced(1, START_FIRST_ID + 30, 5));
            if (!c.gameEnds) d.rooms[0].instances.push_back(StartPlaced(0, START_FIRST_ID + 2, 20));
            TestGameData again;
            ASSERT_TRUE(again.Load(GameData_Write(d)));
            Function_Game_Register();
            StartGame();
            seen.clear();
            Act(CLEANUP,
                [](CInstance* self, CInstance*)
                {
                    std::vector<ScriptValue> none;
                    ScriptValue result = testbuiltins::CallBuiltinFor(self, "instance_destroy", none);
                    ScriptValue_Release(&result);
                });
            if (c.gameEnds)
                EndGame();
            else
                SwitchRoom(3);
            EXPECT_EQ(Trace(), c.expected);
            Act(CLEANUP, nullptr);
            Room_ReleaseLive();
        }
    }
}

TEST_F(LiveRoom, CreatedInstancesTakeTheNextIdAndTheirPlaceByDepth)
{
    Load(ThreeInstances(1));
    StartGame();
    const int32_t last = LastInstanceId;
    CInstance* deep = CurrentRoom->CreateInstanceAtDepth(4.0f, 5.0f, 50.0f, 0);
    CInstance* plain = CurrentRoom->CreateInstance(6.0f, 7.0f, 0);
    ASSERT_NE(deep, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(deep->id, last + 1);
    EXPECT_EQ(plain->id, last + 2);
    EXPECT_EQ(Instance_FindByID(last + 1), deep);
    EXPECT_EQ(deep->x, 4.0f);
    EXPECT_EQ(RoomInstanceList.last, deep); // the deepest goes last
    EXPECT_EQ(ActiveIds(),
              (std::vector<int32_t>{START_FIRST_ID + 50, START_FIRST_ID + 51, START_FIRST_ID + 52, last + 2, last + 1}));
    EXPECT_EQ(Object_FindByIndex(0)->instances.count, 5);
    EXPECT_TRUE(seen.empty()); // the room runs no events; the creating command does
}

TEST_F(LiveRoom, CarriedInstanceArrivesOnTheLayerOfItsLayersName)
{
    GameDataDescription d = Game();
    d.rooms[0].instances.push_back(StartPlaced(1, START_FIRST_ID + 30, 5));
    Load(d);
    static std::vector<std::string> asked;
    static int32_t binds, unbinds;
    asked.clear();
    binds = unbinds = 0;
    RoomHooks.carriedLayerName = [](CRoom*, const CInstance* i) -> const char*
    { return i->id == START_FIRST_ID + 30 ? "Top" : nullptr; };
    RoomHooks.layerForName = [](CRoom*, const char* name, int32_t depth)
    {
        asked.push_back(std::string(name) + "@" + std::to_string(depth));
        return 7;
    };
    RoomHooks.bindLayers = [](CRoom*) { ++binds; };
    RoomHooks.unbindLayers = [](CRoom*) { ++unbinds; };
    RoomLayers.find = [](CRoom*, int32_t id, bool* marked)
    {
        *marked = false;
        return id == 7;
    };
    RoomLayers.addInstance = [](CRoom*, int32_t, CInstance*) {};
    StartGame();
    Instance_FindByID(START_FIRST_ID + 30)->depth = -12.5f;
    SwitchRoom(2);
    EXPECT_EQ(asked, std::vector<std::string>{"Top@-12"});
    CInstance* arrived = Instance_FindByID(START_FIRST_ID + 30);
    ASSERT_NE(arrived, nullptr);
    EXPECT_EQ(arrived->layer, 7);
    EXPECT_TRUE(arrived->instFlags & INSTANCE_FLAG_ON_LAYER);
    EXPECT_EQ(binds, 2);
    EXPECT_EQ(unbinds, 1);
}
