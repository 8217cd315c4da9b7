// object_set_parent with the collision tree in use: an object that takes a parent whose
// instances the tree holds for its queries (the parent takes part in collision events, or an
// earlier query over it had the tree hold them) brings its own instances into the tree, so that
// a query over the parent finds them as a scan of the parent's instances does, in this room and
// the next.
#include <gtest/gtest.h>

#include <vector>

#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Option/Option_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_CollisionTree.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Room/Room_Main.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestFrameLoop.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestValues.h"

using testbuiltins::CallBuiltinFor;
using testbuiltins::CallReal;
using testvalues::Real;

namespace
{
// The objects: hitter (collision event with target, when the game has one), target, stray (no
// parent, no events of its own).
enum ParentTreeObject : int32_t
{
    PARENTTREE_HITTER,
    PARENTTREE_TARGET,
    PARENTTREE_STRAY,
};
constexpr int32_t PARENTTREE_HITTER_HITS = 1;
// The room's instances: hitter far off, target at (100, 100), stray at (32, 32); 16 x 16 boxes.
constexpr int32_t PARENTTREE_HITTER_ID = 100001;
constexpr int32_t PARENTTREE_TARGET_ID = 100002;
constexpr int32_t PARENTTREE_STRAY_ID = 100003;

// How the target's instances came to be held by the tree before stray takes it as parent.
enum class TargetHeld
{
    CollisionEvent, // hitter has a collision event with target
    EarlierQuery,   // no collision events; a query over target ran first
};

class ParentTreeFrame : public ::testing::TestWithParam<TargetHeld>
{
  protected:
    void SetUp() override { ASSERT_TRUE(TestFrameLoop_OpenDisplay()); }
    void TearDown() override { TestFrameLoop_CloseGame(); }

    static GameDataDescription Describe(bool collisionEvent)
    {
        GameDataDescription d = TestGameData::Describe();
        d.options.flags |= 1ull << 26; // the collision tree
        GDSprite sprite;
        sprite.name = "spr_box";
        sprite.width = 16;
        sprite.height = 16;
        sprite.bboxRight = 15;
        sprite.bboxBottom = 15;
        sprite.frames = {-1};
        d.sprites = {sprite};
        std::vector<GDEvent> hitterEvents;
        if (collisionEvent) hitterEvents.push_back({4, PARENTTREE_TARGET, {PARENTTREE_HITTER_HITS}});
        d.objects = {TestGameData_Object("hitter", hitterEvents), TestGameData_Object("target"),
                     TestGameData_Object("stray")};
        for (GDObject& object : d.objects)
            object.sprite = 0;
        GDRoom room;
        room.name = "rm_parenttree";
        room.speed = 60;
        room.recordFormat = 0;
        const int32_t places[][3] = {
            {PARENTTREE_HITTER, 400, 400}, {PARENTTREE_TARGET, 100, 100}, {PARENTTREE_STRAY, 32, 32}};
        int32_t id = PARENTTREE_HITTER_ID;
        for (const auto& place : places)
            room.instances.push_back(TestGameData_Placed(place[0], id++, place[1], place[2]));
        d.general.roomOrder = {0};
        d.rooms = {room};
        return d;
    }
    void Start(TestGameData& data, bool collisionEvent)
    {
        ASSERT_TRUE(data.Load(GameData_Write(Describe(collisionEvent))));
        Function_Game_Register();
        Function_Resource_Register();
        Mainloop_Prepare();
        ASSERT_NE(CurrentRoom, nullptr);
        ASSERT_TRUE(CollisionTree_InUse);
        Runner.runningFlag = true;
    }
    // collision_rectangle over the 3 x 3 pixels around (x, y) and the object, not precise, not
    // notme, for the hitter: the id, or -4.
    static double PointOver(double x, double y, int32_t object)
    {
        std::vector<ScriptValue> args = {Real(x - 1),  Real(y - 1), Real(x + 1), Real(y + 1),
                                         Real(object), Real(0),     Real(0)};
        ScriptValue result =
            CallBuiltinFor(Instance_FindByID(PARENTTREE_HITTER_ID), "collision_rectangle", args);
        EXPECT_TRUE(result.Is(ValueKind::Real));
        const double id = result.real;
        ScriptValue_Release(&result);
        return id;
    }
    // position_meeting (x, y, object) for the hitter.
    static double MeetingOver(double x, double y, int32_t object)
    {
        std::vector<ScriptValue> args = {Real(x), Real(y), Real(object)};
        ScriptValue result =
            CallBuiltinFor(Instance_FindByID(PARENTTREE_HITTER_ID), "position_meeting", args);
        const double meets = result.real;
        ScriptValue_Release(&result);
        return meets;
    }

    TestClock clock;
    TestCode code;
    CapturedConsole console;
};
} // namespace

// stray had no tracking of its own when it took target as parent: queries over target, which
// search the tree, find stray's instance at its place, and only there.
TEST_P(ParentTreeFrame, AQueryOverTheNewParentFindsTheChildsInstances)
{
    TestGameData data;
    const bool collisionEvent = GetParam() == TargetHeld::CollisionEvent;
    Start(data, collisionEvent);
    if (!collisionEvent)
    {
        EXPECT_EQ(PointOver(104, 104, PARENTTREE_TARGET), PARENTTREE_TARGET_ID);
    }
    EXPECT_NE(Object_FindByIndex(PARENTTREE_TARGET)->flags & COLLISION_TREE_TRACKING_BITS, 0u);
    ASSERT_EQ(Object_FindByIndex(PARENTTREE_STRAY)->flags & COLLISION_TREE_TRACKING_BITS, 0u);
    EXPECT_EQ(PointOver(40, 40, PARENTTREE_TARGET), -4);

    CallReal("object_set_parent", {Real(PARENTTREE_STRAY), Real(PARENTTREE_TARGET)});

    EXPECT_EQ(PointOver(40, 40, PARENTTREE_TARGET), PARENTTREE_STRAY_ID);
    EXPECT_EQ(MeetingOver(40, 40, PARENTTREE_TARGET), 1);
    EXPECT_EQ(PointOver(104, 104, PARENTTREE_TARGET), PARENTTREE_TARGET_ID);
    EXPECT_EQ(PointOver(70, 70, PARENTTREE_TARGET), -4);
    // It moves on: the tree follows it.
    Instance_FindByID(PARENTTREE_STRAY_ID)->SetPosition(200, 32);
    EXPECT_EQ(PointOver(40, 40, PARENTTREE_TARGET), -4);
    EXPECT_EQ(PointOver(204, 36, PARENTTREE_TARGET), PARENTTREE_STRAY_ID);
    // The room starts again: the room's end forgets what the queries had the tree hold, but
    // stray's instances, made afresh, still count for target.
    CallReal("room_restart", {});
    Mainloop_Process();
    ASSERT_NE(Instance_FindByID(PARENTTREE_STRAY_ID), nullptr);
    if (!collisionEvent)
    {
        EXPECT_EQ(PointOver(104, 104, PARENTTREE_TARGET), PARENTTREE_TARGET_ID);
    }
    EXPECT_EQ(PointOver(40, 40, PARENTTREE_TARGET), PARENTTREE_STRAY_ID);
    EXPECT_EQ(MeetingOver(40, 40, PARENTTREE_TARGET), 1);
    TestFrameLoop_ResetRun();
}

INSTANTIATE_TEST_SUITE_P(HowTheParentIsHeld, ParentTreeFrame,
                         ::testing::Values(TargetHeld::CollisionEvent, TargetHeld::EarlierQuery));
