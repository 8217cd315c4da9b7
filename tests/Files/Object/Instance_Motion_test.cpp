// Instance motion: the two motion pairs kept in step with snapping, friction and gravity, and
// following a path with each end action.
#include <gtest/gtest.h>

#include <cmath>

#include "Files/Code/Code_Variable.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "tests/support/TestValues.h"
#include "tests/support/TestWorld.h"

namespace
{
struct Motion : ::testing::Test
{
    TestWorld world;
    CInstance* inst = nullptr;
    void SetUp() override
    {
        world.AddObject(0, "mover");
        inst = world.Spawn(0, 100.0f, 50.0f);
    }
    void TearDown() override { Path_Release(); }

    // A straight path through the points (closed or open), added to the path table.
    int32_t AddPath(std::initializer_list<std::pair<float, float>> points, bool closed)
    {
        int32_t index = Path_Add();
        CPath* p = Path_Get(index);
        p->SetKind(PATH_KIND_STRAIGHT);
        p->SetClosed(closed);
        for (auto [x, y] : points)
            p->AddPoint(x, y, 100.0f);
        return index;
    }
};
} // namespace

TEST_F(Motion, SettingOnePairRecomputesTheOther)
{
    inst->SetHSpeed(3.0f);
    EXPECT_EQ(inst->direction, 0.0f);
    EXPECT_EQ(inst->speed, 3.0f);

    inst->SetHSpeed(0.0f);
    inst->SetVSpeed(-3.0f);
    EXPECT_EQ(inst->direction, 90.0f);
    inst->SetVSpeed(2.0f);
    EXPECT_EQ(inst->direction, 270.0f);

    inst->SetSpeed(2.0f);
    inst->SetDirection(-90.0f); // fmod keeps the sign
    EXPECT_EQ(inst->direction, -90.0f);
    EXPECT_EQ(inst->hspeed, 0.0f);
    EXPECT_EQ(inst->vspeed, 2.0f);

    inst->SetDirection(450.0f);
    EXPECT_EQ(inst->direction, 90.0f);
    EXPECT_EQ(inst->hspeed, 0.0f); // cos(90) snapped
    EXPECT_EQ(inst->vspeed, -2.0f);

    inst->SetHSpeed(0.0f);
    inst->SetVSpeed(0.0f);
    inst->SetSpeed(0.99995f);
    EXPECT_EQ(inst->speed, 0.99995f); // stored as given; the pair is snapped
    inst->SetHSpeed(0.99995f);
    EXPECT_EQ(inst->speed, 1.0f);
    EXPECT_EQ(inst->hspeed, 0.99995f);
}

TEST_F(Motion, ChangesMarkTheBoxOutOfDate)
{
    inst->instFlags &= ~INSTANCE_FLAG_BBOX_DIRTY;
    inst->SetPosition(100.0f, 50.0f); // unchanged: nothing
    EXPECT_FALSE(inst->instFlags & INSTANCE_FLAG_BBOX_DIRTY);
    inst->SetPosition(101.0f, 50.0f);
    EXPECT_TRUE(inst->instFlags & INSTANCE_FLAG_BBOX_DIRTY);

    inst->instFlags &= ~INSTANCE_FLAG_BBOX_DIRTY;
    inst->SetImageAngle(30.0f);
    EXPECT_TRUE(inst->instFlags & INSTANCE_FLAG_BBOX_DIRTY);
    EXPECT_FALSE(inst->instFlags & INSTANCE_FLAG_SIMPLE_DRAW);
    inst->SetImageAngle(0.0f);
    EXPECT_TRUE(inst->instFlags & INSTANCE_FLAG_SIMPLE_DRAW);
}

TEST_F(Motion, FrictionStopsRatherThanReversesAndGravityAddsMotion)
{
    struct Case
    {
        float speed, friction, expected;
    } cases[] = {{0.3f, 0.5f, 0.0f}, {-0.3f, 0.5f, 0.0f}, {2.0f, 0.5f, 1.5f}, {-2.0f, 0.5f, -1.5f}, {0.0f, 0.5f, 0.0f}};
    for (const Case& c : cases)
    {
        inst->SetDirection(0.0f);
        inst->speed = c.speed;
        inst->friction = c.friction;
        inst->gravity = 0.0f;
        inst->ApplyFrictionGravity();
        EXPECT_EQ(inst->speed, c.expected) << c.speed;
    }

    inst->friction = 0.0f;
    inst->SetHSpeed(0.0f);
    inst->SetVSpeed(0.0f);
    inst->gravity = 0.5f;
    inst->gravity_direction = 270.0f;
    inst->ApplyFrictionGravity();
    inst->ApplyFrictionGravity();
    EXPECT_EQ(inst->vspeed, 1.0f);
    EXPECT_EQ(inst->direction, 270.0f);
    EXPECT_EQ(inst->speed, 1.0f);
}

TEST_F(Motion, AlarmsOutsideTheTwelveAreIgnored)
{
    inst->SetAlarm(11, 7);
    inst->SetAlarm(12, 9);
    inst->SetAlarm(-1, 9);
    EXPECT_EQ(inst->GetAlarm(11), 7);
    EXPECT_EQ(inst->GetAlarm(12), -1);
    EXPECT_EQ(inst->GetAlarm(-1), -1);
}

TEST_F(Motion, StartPathPlacesTheInstanceOrTakesItsOffset)
{
    int32_t square = AddPath({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    inst->StartPath(square, 2.0f, 1.0f, 0.0f, false, 0);
    EXPECT_EQ(inst->pathState->path_index, square);
    EXPECT_EQ(inst->x, 0.0f);
    EXPECT_EQ(inst->y, 0.0f);

    inst->SetPosition(100.0f, 50.0f);
    inst->StartPath(square, -2.0f, 1.0f, 0.0f, true, 0);
    EXPECT_EQ(inst->pathState->path_position, 1.0f);
    EXPECT_EQ(inst->pathState->pathXStart, 100.0f);
    EXPECT_EQ(inst->pathState->pathYStart, 50.0f);

    inst->StartPath(square, 2.0f, 0.0f, 0.0f, true, 0); // a scale of 0 is taken
    EXPECT_EQ(inst->pathState->path_index, square);
    inst->StartPath(square, 2.0f, -1.0f, 0.0f, true, 0); // a negative scale stops
    EXPECT_EQ(inst->pathState->path_index, -1);
    int32_t empty = Path_Add();
    inst->StartPath(empty, 2.0f, 1.0f, 0.0f, true, 0); // length 0
    EXPECT_EQ(inst->pathState->path_index, -1);
}

TEST_F(Motion, FollowingAPathWithEachEndAction)
{
    // An open straight path of length 10 along x, followed at 4 pixels a step.
    int32_t line = AddPath({{0, 0}, {10, 0}}, false);
    struct Case
    {
        int32_t action;
        float positionAfter3; // after the third step, which reaches the end
        int32_t indexAfter3;
        float speedAfter3;
        float xAfter3;
    } cases[] = {
        // The position is clamped to 0..1 before the end action, so the overshoot is lost.
        {0, 1.0f, -1, 4.0f, 110.0f},   // stop at the end
        {1, 0.0f, line, 4.0f, 100.0f}, // restart from the start
        {2, 0.0f, line, 4.0f, 110.0f}, // continue: the offset moves on by the path's delta
        {3, 1.0f, line, -4.0f, 110.0f}, // reverse
    };
    for (const Case& c : cases)
    {
        inst->SetPosition(100.0f, 50.0f);
        inst->StartPath(line, 4.0f, 1.0f, 0.0f, true, c.action);
        EXPECT_FALSE(inst->UpdatePath());
        EXPECT_FLOAT_EQ(inst->x, 104.0f);
        EXPECT_FALSE(inst->UpdatePath());
        EXPECT_TRUE(inst->UpdatePath()) << c.action;
        EXPECT_FLOAT_EQ(inst->pathState->path_position, c.positionAfter3) << c.action;
        EXPECT_EQ(inst->pathState->path_index, c.indexAfter3) << c.action;
        EXPECT_EQ(inst->pathState->path_speed, c.speedAfter3) << c.action;
        EXPECT_FLOAT_EQ(inst->x, c.xAfter3) << c.action;
        EXPECT_EQ(inst->y, 50.0f);
        // The step's direction is kept while the speeds end at 0.
        EXPECT_EQ(inst->speed, 0.0f);
        EXPECT_EQ(inst->hspeed, 0.0f);
    }

    // Continuing: every lap shifts the offset by the path's end-to-start delta.
    inst->SetPosition(100.0f, 50.0f);
    inst->StartPath(line, 4.0f, 1.0f, 0.0f, true, 2);
    for (int step = 0; step < 4; ++step)
        inst->UpdatePath();
    EXPECT_FLOAT_EQ(inst->x, 114.0f);
    EXPECT_FLOAT_EQ(inst->pathState->pathXStart, 110.0f);
}

// path_position is kept within 0..1, so a value that is not a number (0 / 0 in game code) becomes
// 0 as an instance copy or a loaded game makes it, and the next step follows the path on from
// its start.
TEST_F(Motion, APathPositionThatIsNotANumberBecomesTheStart)
{
    Variable_BuiltIn_Init();
    const int32_t line = AddPath({{0, 0}, {10, 0}}, false);
    inst->StartPath(line, 4.0f, 1.0f, 0.0f, true, 0);
    HandleInstanceMovement(true);
    ScriptValue nan = testvalues::Real(std::nan(""));
    ASSERT_TRUE(Variable_SetValue(inst, Variable_BuiltIn_Find("path_position"), ARRAY_INDEX_NONE, &nan));
    ScriptValue read;
    ScriptValue_SetKind(&read, ValueKind::Unset);
    Variable_GetValue(inst, Variable_BuiltIn_Find("path_position"), ARRAY_INDEX_NONE, &read);
    EXPECT_EQ(read.real, 0.0);
    HandleInstanceMovement(true);
    EXPECT_FLOAT_EQ(inst->x, 104.0f);
    EXPECT_FLOAT_EQ(inst->pathState->path_position, 0.4f);
}

// Followed backwards (a negative speed), each end action acts at the path's start, and the
// vertical step goes through vspeed just as a horizontal one goes through hspeed.
TEST_F(Motion, FollowingAPathBackwardsWithEachEndAction)
{
    // An open straight path of length 10 down the y axis, followed at -4 pixels a step from its end.
    int32_t line = AddPath({{0, 0}, {0, 10}}, false);
    struct Case
    {
        int32_t action;
        float positionAfter3;
        int32_t indexAfter3;
        float speedAfter3;
        float yAfter3;
        float yStartAfter3;
    } cases[] = {
        {0, 0.0f, -1, -4.0f, 50.0f, 50.0f},   // stop at the start
        {1, 1.0f, line, -4.0f, 60.0f, 50.0f}, // restart from the end
        {2, 1.0f, line, -4.0f, 50.0f, 40.0f}, // continue: the offset moves back by the path's delta
        {3, 0.0f, line, 4.0f, 50.0f, 50.0f},  // reverse: now forwards
        {7, 1.0f, -1, -4.0f, 60.0f, 50.0f},   // an unknown action stops at the end
        {-1, 1.0f, -1, -4.0f, 60.0f, 50.0f},
    };
    for (const Case& c : cases)
    {
        inst->SetPosition(100.0f, 50.0f);
        inst->StartPath(line, -4.0f, 1.0f, 0.0f, true, c.action);
        EXPECT_FALSE(inst->UpdatePath());
        EXPECT_FLOAT_EQ(inst->y, 56.0f) << c.action;
        EXPECT_EQ(inst->direction, 270.0f) << c.action; // the step went down the screen
        EXPECT_EQ(inst->vspeed, 0.0f);
        EXPECT_FALSE(inst->UpdatePath());
        EXPECT_FLOAT_EQ(inst->y, 52.0f) << c.action;
        EXPECT_TRUE(inst->UpdatePath()) << c.action;
        EXPECT_FLOAT_EQ(inst->pathState->path_position, c.positionAfter3) << c.action;
        EXPECT_EQ(inst->pathState->path_index, c.indexAfter3) << c.action;
        EXPECT_EQ(inst->pathState->path_speed, c.speedAfter3) << c.action;
        EXPECT_FLOAT_EQ(inst->y, c.yAfter3) << c.action;
        EXPECT_FLOAT_EQ(inst->pathState->pathYStart, c.yStartAfter3) << c.action;
        EXPECT_EQ(inst->x, 100.0f) << c.action;
    }
}

// The path variables written by game code steer the following steps: the speed, the scale and
// the orientation shape the next step and the end action chosen decides what the end does.
TEST_F(Motion, PathVariablesSetByGameCodeSteerTheNextSteps)
{
    Variable_BuiltIn_Init();
    const int32_t line = AddPath({{0, 0}, {8, 0}}, false);
    inst->StartPath(line, 4.0f, 1.0f, 0.0f, true, 0);
    auto set = [&](const char* name, double value)
    {
        ScriptValue v = testvalues::Real(value);
        ASSERT_TRUE(Variable_SetValue(inst, Variable_BuiltIn_Find(name), ARRAY_INDEX_NONE, &v)) << name;
    };
    auto get = [&](const char* name)
    {
        ScriptValue read;
        ScriptValue_SetKind(&read, ValueKind::Unset);
        Variable_GetValue(inst, Variable_BuiltIn_Find(name), ARRAY_INDEX_NONE, &read);
        return read.real;
    };
    set("path_speed", 2.0);
    set("path_scale", 2.0);
    set("path_orientation", 90.0);
    set("path_endaction", 3.0);
    EXPECT_EQ(get("path_speed"), 2.0);
    EXPECT_EQ(get("path_scale"), 2.0);
    EXPECT_EQ(get("path_orientation"), 90.0);
    EXPECT_EQ(get("path_endaction"), 3.0);

    // At twice the scale a speed of 2 moves an eighth of the path: 1 pixel of the path, 2 on
    // the screen, turned a quarter turn (up the screen).
    EXPECT_FALSE(inst->UpdatePath());
    EXPECT_FLOAT_EQ(inst->pathState->path_position, 0.125f);
    EXPECT_NEAR(inst->x, 100.0f, 1e-4f);
    EXPECT_FLOAT_EQ(inst->y, 48.0f);
    EXPECT_FLOAT_EQ(inst->direction, 90.0f);

    // Seven more steps reach the end, where the chosen action reverses the path.
    for (int step = 0; step < 6; ++step)
        EXPECT_FALSE(inst->UpdatePath()) << step;
    EXPECT_TRUE(inst->UpdatePath());
    EXPECT_EQ(get("path_speed"), -2.0);
    EXPECT_EQ(inst->pathState->path_index, line);
    EXPECT_FLOAT_EQ(inst->y, 34.0f);
}

// Setting a value that only the other member of the pair already holds still takes effect, a
// direction a hair below the x axis wraps to 0 rather than 360, and motion added to a resting
// instance gives it its speed and direction.
TEST_F(Motion, StopsNearLevelDirectionsAndAddedMotionKeepThePairsInStep)
{
    inst->SetDirection(90.0f);
    inst->SetSpeed(2.0f);
    ASSERT_EQ(inst->hspeed, 0.0f);
    inst->SetSpeed(0.0f); // equal to hspeed, not to speed
    EXPECT_EQ(inst->speed, 0.0f);
    EXPECT_EQ(inst->vspeed, 0.0f);

    inst->SetHSpeed(1.0f);
    inst->SetVSpeed(1e-6f); // 359.99994 degrees, snapped to 360
    EXPECT_EQ(inst->direction, 0.0f);
    EXPECT_EQ(inst->speed, 1.0f);

    inst->SetHSpeed(0.0f);
    inst->SetVSpeed(0.0f);
    inst->AddMotion(90.0f, 3.0f);
    EXPECT_EQ(inst->vspeed, -3.0f);
    EXPECT_EQ(inst->speed, 3.0f);
    EXPECT_EQ(inst->direction, 90.0f);
}

// A scale, a mask change, or a negative friction each act as their own setters promise.
TEST_F(Motion, ScalesAndMasksMarkTheBoxAndNegativeFrictionSpeedsUp)
{
    inst->instFlags &= ~INSTANCE_FLAG_BBOX_DIRTY;
    inst->SetImageXScale(2.0f);
    EXPECT_TRUE(inst->instFlags & INSTANCE_FLAG_BBOX_DIRTY);
    EXPECT_FALSE(inst->instFlags & INSTANCE_FLAG_SIMPLE_DRAW);
    inst->SetImageXScale(1.0f);
    EXPECT_TRUE(inst->instFlags & INSTANCE_FLAG_SIMPLE_DRAW);

    inst->instFlags &= ~INSTANCE_FLAG_BBOX_DIRTY;
    inst->SetImageYScale(3.0f);
    EXPECT_TRUE(inst->instFlags & INSTANCE_FLAG_BBOX_DIRTY);
    inst->SetImageYScale(1.0f);

    inst->instFlags &= ~INSTANCE_FLAG_BBOX_DIRTY;
    inst->SetMaskIndex(inst->mask_index + 1);
    EXPECT_TRUE(inst->instFlags & INSTANCE_FLAG_BBOX_DIRTY);

    inst->SetDirection(0.0f);
    inst->SetSpeed(2.0f);
    inst->friction = -0.5f;
    inst->gravity = 0.0f;
    inst->ApplyFrictionGravity();
    EXPECT_EQ(inst->speed, 2.5f);
    EXPECT_EQ(inst->hspeed, 2.5f);

    // Gravity pulling to the right adds to hspeed alone.
    inst->friction = 0.0f;
    inst->SetHSpeed(0.0f);
    inst->SetVSpeed(0.0f);
    inst->gravity = 0.5f;
    inst->gravity_direction = 0.0f;
    inst->ApplyFrictionGravity();
    EXPECT_EQ(inst->hspeed, 0.5f);
    EXPECT_EQ(inst->vspeed, 0.0f);
    EXPECT_EQ(inst->direction, 0.0f);
}

// Started at its own place, a path followed backwards puts the instance at its end point while
// the offset stays the path's first point; a path that does not begin at the origin is followed
// relative to its first point; and a new path starts its previous position where it starts.
TEST_F(Motion, PathsAreFollowedFromTheirFirstPoint)
{
    Variable_BuiltIn_Init();
    const int32_t line = AddPath({{20, 30}, {30, 30}}, false);
    inst->StartPath(line, -2.0f, 1.0f, 0.0f, false, 0);
    EXPECT_EQ(inst->x, 30.0f);
    EXPECT_EQ(inst->y, 30.0f);
    EXPECT_EQ(inst->pathState->pathXStart, 20.0f);
    EXPECT_EQ(inst->pathState->pathYStart, 30.0f);
    EXPECT_FALSE(inst->UpdatePath());
    EXPECT_FLOAT_EQ(inst->x, 28.0f);
    EXPECT_FLOAT_EQ(inst->y, 30.0f);

    inst->SetPosition(100.0f, 50.0f);
    inst->StartPath(line, 4.0f, 1.0f, 0.0f, true, 0);
    EXPECT_FALSE(inst->UpdatePath());
    EXPECT_FLOAT_EQ(inst->x, 104.0f);
    EXPECT_FLOAT_EQ(inst->y, 50.0f);
    inst->UpdatePath();
    inst->UpdatePath();

    // path_positionprevious of a new path read by game code: its starting place.
    ScriptValue v = testvalues::Real(0.5);
    ASSERT_TRUE(Variable_SetValue(inst, Variable_BuiltIn_Find("path_positionprevious"), ARRAY_INDEX_NONE, &v));
    inst->StartPath(line, -4.0f, 1.0f, 0.0f, true, 0);
    ScriptValue read;
    ScriptValue_SetKind(&read, ValueKind::Unset);
    Variable_GetValue(inst, Variable_BuiltIn_Find("path_positionprevious"), ARRAY_INDEX_NONE, &read);
    EXPECT_EQ(read.real, 1.0);
}

// A path held still (a speed of 0) at either end neither ends nor wraps, whatever its action.
TEST_F(Motion, APathAtRestAtItsEndNeitherEndsNorWraps)
{
    Variable_BuiltIn_Init();
    const int32_t line = AddPath({{0, 0}, {10, 0}}, false);
    for (int32_t action : {0, 1, 2, 3})
    {
        SCOPED_TRACE(action);
        inst->SetPosition(100.0f, 50.0f);
        inst->StartPath(line, 0.0f, 1.0f, 0.0f, true, action);
        EXPECT_FALSE(inst->UpdatePath()); // at the start
        EXPECT_EQ(inst->pathState->path_position, 0.0f);
        ScriptValue end = testvalues::Real(1.0);
        ASSERT_TRUE(Variable_SetValue(inst, Variable_BuiltIn_Find("path_position"), ARRAY_INDEX_NONE, &end));
        EXPECT_FALSE(inst->UpdatePath());
        EXPECT_EQ(inst->pathState->path_position, 1.0f);
        EXPECT_EQ(inst->pathState->path_index, line);
        EXPECT_FLOAT_EQ(inst->x, 110.0f);
        EXPECT_FLOAT_EQ(inst->pathState->pathXStart, 100.0f);
    }
}

// Continuing past the end moves the offset by the path's delta as drawn: scaled, and turned
// by the orientation.
TEST_F(Motion, ContinuingAPathMovesTheOffsetByTheScaledAndTurnedDelta)
{
    const int32_t line = AddPath({{0, 0}, {10, 0}}, false);
    struct Case
    {
        float scale, orientation, xStart, yStart;
    } cases[] = {
        {2.0f, 0.0f, 120.0f, 50.0f},  // twice the path's 10 pixels to the right
        {1.0f, 90.0f, 100.0f, 40.0f}, // a quarter turn: 10 pixels up the screen
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.orientation);
        inst->SetPosition(100.0f, 50.0f);
        inst->StartPath(line, 4.0f, c.scale, c.orientation, true, 2);
        int steps = 0;
        while (!inst->UpdatePath() && steps < 20)
            ++steps;
        ASSERT_LT(steps, 20);
        EXPECT_NEAR(inst->pathState->pathXStart, c.xStart, 1e-4f);
        EXPECT_NEAR(inst->pathState->pathYStart, c.yStart, 1e-4f);
        EXPECT_NEAR(inst->x, c.xStart, 1e-4f);
        EXPECT_NEAR(inst->y, c.yStart, 1e-4f);
    }
}
