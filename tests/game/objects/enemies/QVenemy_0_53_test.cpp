// The flame boss's accelerating shot on the time-stop stage, made as the boss makes it (created,
// then its heading and angle written): its record, its ramp from 8 to 10 pixels a step, its mist
// burst on a solid, its wide sideways and narrow vertical exits, its death, and the time stop.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class RushingShotStage : public TestShotStage
{
  protected:
    void SetUp() override { BootShotsInView(); }
    int32_t Rushing(double x, double y, double heading)
    {
        const int32_t shot = harness.Create("QVenemy_0_53", x, y, 0);
        SetOf(shot, "set_dir", heading);
        SetOf(shot, "image_angle", heading + 180);
        return shot;
    }
};

TEST_F(RushingShotStage, ItCarriesItsRecordAndRampsFrom8To10TurnedAgainstItsHeading)
{
    const int32_t shot = Rushing(viewX + 100, viewY + 60, 90);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 1}, {"enemy_id", 3},   {"enemy_atk", 25},   {"experience", 0},   {"invincible", 0},
        {"des_anim", 0}, {"move_speed", 8}, {"second_speed", 0}, {"effect_count", 0}, {"smoke_anim_count", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(shot, c.variable), c.value) << c.variable;
    EXPECT_EQ(Of(shot, "enemy_name"), GameHarnessValue("suiko"));
    double x = viewX + 100, speed = 8;
    for (int step = 1; step <= 14; ++step)
    {
        Step();
        x += speed; // the move comes before the speed's gain
        if (speed < 10 - 1e-5) speed += 0.2;
        ASSERT_NEAR(RealOf(shot, "x"), x, 1e-2) << step;
        ASSERT_NEAR(RealOf(shot, "move_speed"), speed, 1e-9) << step;
    }
    EXPECT_EQ(std::fmod(RealOf(shot, "image_angle") + 360, 360), 270) << "its heading less 180";
}

TEST_F(RushingShotStage, OnASolidItBurstsIntoHalfSizedMist)
{
    // Straight down onto the hall's floor.
    const int32_t shot = Rushing(viewX + 100, FLOOR_TOP - 20, 0);
    harness.ClearCalls();
    Step(4);
    EXPECT_FALSE(Alive(shot));
    const std::vector<GameHarnessCall> mists = Made("koveth_after_mist");
    ASSERT_EQ(mists.size(), 1u);
    EXPECT_GE(mists[0].args[1].real, FLOOR_TOP);
    const int32_t mist = MadeId(mists[0]);
    if (Alive(mist))
    {
        EXPECT_EQ(RealOf(mist, "sprite_index"), 453);
        EXPECT_EQ(RealOf(mist, "image_xscale"), 0.5);
        EXPECT_EQ(RealOf(mist, "image_yscale"), 0.5);
    }
    EXPECT_TRUE(FramesWith("audio_play_sound", 18).empty()) << "no sound";
}

TEST_F(RushingShotStage, FarOffItLeavesOnce160PixelsAboveTheView)
{
    // The hall is open above the view; beside it lies rock, where a shot bursts at once.
    struct
    {
        double dy; // from the view's top
        bool stays;
    } const cases[] = {{-150, true}, {-200, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dy);
        const int32_t shot = Rushing(viewX + 160, viewY + c.dy, 180);
        SetOf(shot, "des_anim", 1); // held in place
        harness.ClearCalls();
        Step();
        EXPECT_EQ(Alive(shot), c.stays);
        EXPECT_TRUE(Made("koveth_after_mist").empty()) << "in the open";
        if (Alive(shot)) harness.Destroy(shot);
    }
}

TEST_F(RushingShotStage, ShotDownItExplodesWithoutRewardEvenInAStop)
{
    const int32_t shot = Rushing(viewX + 100, viewY + 60, 90);
    Step();
    TapStop();
    const double x = RealOf(shot, "x");
    Step(3);
    EXPECT_EQ(RealOf(shot, "x"), x) << "held by the stop";
    const double experience = GlobalReal("experience");
    SetOf(shot, "enemy_hp", 0);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(shot));
    EXPECT_EQ(Made("bomb").size(), 1u);
    EXPECT_TRUE(Made("juel").empty());
    EXPECT_TRUE(Made("mini_status").empty());
    EXPECT_EQ(GlobalReal("experience"), experience);
    EXPECT_EQ(harness.Get("audio_task", "loop_audio_16").real, 1);
}
} // namespace
#endif
