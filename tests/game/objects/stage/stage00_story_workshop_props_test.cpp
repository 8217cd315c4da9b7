// The workshop character and her props in stage 00's workshop, made as their creators make
// them: her object's count and her scene clock hold while the game is paused, while time is
// stopped and (her object) while it is far outside the view, and go on afterwards; she is drawn
// through the time-stop shader while time is stopped; she places no second object when one is
// already in the room; the laboratory prop stands at depth 570 and is drawn only within 128
// pixels of the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/TestStage00Workshop.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Right of the workshop's start line: nothing of the introduction starts there.
constexpr double PROPS_QUIET_X = 4400;

class WorkshopProps : public TestStage00Workshop
{
  protected:
    // A revisit (her object on her first step), time stop available, the player standing aside.
    void BootRevisit()
    {
        BootWorkshop(PROPS_QUIET_X, {203}, 1);
        ASSERT_TRUE(
            harness.RunUntil([&] { return harness.FirstInstance("tesvi_ob") != NOONE; }, 30, "her object"));
    }
    double Count() { return harness.Get("tesvi_ob", "count").real; }
};

// What holds the props' and the character's steps.
enum class WorkshopHold
{
    Paused,
    TimeStopped,
    OutOfView,
};
struct WorkshopHoldCase
{
    const char* name;
    WorkshopHold hold;
};
class WorkshopPropHolds : public WorkshopProps, public ::testing::WithParamInterface<WorkshopHoldCase>
{
};

TEST_P(WorkshopPropHolds, HerObjectsCountHoldsAndThenGoesOn)
{
    const WorkshopHoldCase& c = GetParam();
    BootRevisit();
    Step(5);
    const double before = Count();
    EXPECT_GT(before, 0);
    switch (c.hold)
    {
    case WorkshopHold::Paused:
        TapPause();
        ASSERT_EQ(harness.Get("input_task", "pause"), GameHarnessValue(1));
        break;
    case WorkshopHold::TimeStopped:
        StopTime();
        break;
    case WorkshopHold::OutOfView:
        // 320 pixels right of the view's right edge and beyond, its box wholly outside.
        harness.Set("tesvi_ob", "x", harness.Get("gauge", "xx").real + 640 + 320 + 40);
        break;
    }
    const double held = Count();
    EXPECT_LE(held - before, 2) << "at most the frames the hold took to start";
    Step(40);
    EXPECT_EQ(Count(), held);
    switch (c.hold)
    {
    case WorkshopHold::Paused:
        TapPause();
        break;
    case WorkshopHold::TimeStopped:
        ResumeTime();
        break;
    case WorkshopHold::OutOfView:
        harness.Set("tesvi_ob", "x", 4097);
        break;
    }
    const double resumed = Count();
    Step(10);
    EXPECT_EQ(Count(), resumed + 10);
}

INSTANTIATE_TEST_SUITE_P(Holds, WorkshopPropHolds,
                         ::testing::Values(WorkshopHoldCase{"Paused", WorkshopHold::Paused},
                                           WorkshopHoldCase{"TimeStopped", WorkshopHold::TimeStopped},
                                           WorkshopHoldCase{"OutOfView", WorkshopHold::OutOfView}),
                         [](const ::testing::TestParamInfo<WorkshopHoldCase>& info)
                         { return info.param.name; });

TEST_F(WorkshopProps, InTheTimeStopSheNeitherMovesNorCountsAndIsDrawnTinted)
{
    BootWorkshop(PROPS_QUIET_X, {}, 1);
    Step(30);
    ASSERT_NE(harness.Create("tesvi_room", 3791, 1000, 550), NOONE);
    harness.Set("tesvi_room", "move", 1);
    ASSERT_TRUE(harness.RunUntil([&] { return harness.Get("tesvi_room", "move_count").real >= 80; }, 120,
                                 "her lift-off"));
    EXPECT_FALSE(LastDrawTinted(827));
    ASSERT_EQ(LastFrameDraws(827).size(), 1u);

    StopTime();
    const WorkshopSample stopped = Sample();
    Step(40);
    const WorkshopSample held = Sample();
    EXPECT_EQ(held.moveCount, stopped.moveCount);
    EXPECT_EQ(held.x, stopped.x);
    EXPECT_EQ(held.y, stopped.y);
    EXPECT_TRUE(LastDrawTinted(827));
    const std::vector<GameHarnessCall> draws = LastFrameDraws(827);
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].args.size(), 9u);
    EXPECT_EQ(draws[0].args[2].real, held.x);
    EXPECT_EQ(draws[0].args[3].real, held.y);
    EXPECT_EQ(draws[0].args[4].real, -1) << "her own scale";
    EXPECT_EQ(draws[0].args[7].real, 16777215);
    EXPECT_EQ(draws[0].args[8].real, 1);

    ResumeTime();
    const double resumed = harness.Get("tesvi_room", "move_count").real;
    EXPECT_LE(resumed - held.moveCount, 2) << "her clock goes on from where it stood";
    Step(10);
    EXPECT_EQ(harness.Get("tesvi_room", "move_count").real, resumed + 10);
    EXPECT_FALSE(LastDrawTinted(827));
}

TEST_F(WorkshopProps, SheWaitsWhileTheGameIsPaused)
{
    BootWorkshop(PROPS_QUIET_X);
    Step(30);
    ASSERT_NE(harness.Create("tesvi_room", 3791, 1000, 550), NOONE);
    harness.Set("tesvi_room", "move", 1);
    Step(70);
    TapPause();
    const WorkshopSample paused = Sample();
    Step(30);
    EXPECT_EQ(Sample().moveCount, paused.moveCount);
    EXPECT_EQ(Sample().x, paused.x);
    TapPause();
    Step(5);
    EXPECT_GT(Sample().moveCount, paused.moveCount);
}

TEST_F(WorkshopProps, WithHerObjectAlreadyInTheRoomSheMakesNoSecond)
{
    BootWorkshop(PROPS_QUIET_X);
    Step(30);
    const int32_t first = harness.Create("tesvi_ob", 4300, 1024, 540);
    ASSERT_NE(first, NOONE);
    ASSERT_NE(harness.Create("tesvi_room", 4056, 1008, 550), NOONE);
    harness.Set("tesvi_room", "ivent_skip", 1);
    harness.Set("tesvi_room", "image_xscale", -1);
    Step(10);
    EXPECT_EQ(harness.Get("tesvi_room", "sprite_index"), GameHarnessValue(832));
    EXPECT_EQ(harness.Call("instance_number", {harness.ObjectIndex("tesvi_ob")}), GameHarnessValue(1));
    EXPECT_EQ(harness.FirstInstance("tesvi_ob"), first);
}

TEST_F(WorkshopProps, HighAboveTheFloorSheBlowsNoSmokeAndHerCounterRestartsEverySixthStep)
{
    BootWorkshop(PROPS_QUIET_X);
    Step(30);
    // Over 144 pixels of open hall: the floor lies 276 pixels below her.
    ASSERT_NE(harness.Create("tesvi_room", 4200, 780, 550), NOONE);
    harness.Set("tesvi_room", "move", 1);
    ASSERT_TRUE(harness.RunUntil([&] { return harness.Get("tesvi_room", "tesvi_shake").real == 1; }, 90,
                                 "her lift-off"));
    double highest = 0;
    for (int i = 0; i < 40; ++i)
    {
        Step();
        ASSERT_GT(1056 - harness.Get("tesvi_room", "y").real, 48 + 16 * 6) << "still high";
        highest = std::max(highest, harness.Get("tesvi_room", "air_smoke").real);
    }
    EXPECT_TRUE(Made("tracing_smoke").empty());
    EXPECT_EQ(highest, 5) << "counted to 6 and restarted at 0 within the step";
}

// Where the laboratory prop stands against the view widened by 128 pixels on the right.
struct WorkshopLaboratoryCase
{
    const char* name;
    double pastEdge; // how far its box's left side lies past the widened view's right edge
    bool drawn;
};
class WorkshopLaboratory : public WorkshopProps, public ::testing::WithParamInterface<WorkshopLaboratoryCase>
{
};

TEST_P(WorkshopLaboratory, ItStandsBehindHerAndIsDrawnOnlyNearTheView)
{
    const WorkshopLaboratoryCase& c = GetParam();
    BootWorkshop(4000);
    harness.Set("player", "stop", 1);
    Step(90);
    EXPECT_EQ(harness.Get("stage00_tesvi_labo_ob", "depth"), GameHarnessValue(570));
    const double viewRight = harness.Get("gauge", "xx").real + 640;
    // Its sprite is 32 wide with its origin in the middle.
    harness.Set("stage00_tesvi_labo_ob", "x", viewRight + 128 + c.pastEdge + 16);
    Step();
    EXPECT_EQ(harness.Get("gauge", "xx").real + 640, viewRight) << "the view stands still";
    EXPECT_EQ(LastFrameDraws(1201).size(), c.drawn ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Places, WorkshopLaboratory,
                         ::testing::Values(WorkshopLaboratoryCase{"Touching", 0, true},
                                           WorkshopLaboratoryCase{"Beyond", 1, false},
                                           WorkshopLaboratoryCase{"InView", -400, true}),
                         [](const ::testing::TestParamInfo<WorkshopLaboratoryCase>& info)
                         { return info.param.name; });
} // namespace
#endif
