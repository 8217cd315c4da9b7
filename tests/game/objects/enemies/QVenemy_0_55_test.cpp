// The flame boss's leaping shot on the boss-shot stage, made as the boss makes it (created,
// then its heading written): its record, its leap against its heading from 7 a step turning
// into a fall along it up to 5, at full and at half speed, its mist burst on a solid, its exit
// 160 pixels above the view, and a time stop that holds it but lets a hit kill it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/GunBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class LeapingShotStage : public GunBossStage
{
  protected:
    int32_t Leaping(double x, double y, double dir)
    {
        const int32_t shot = harness.Create("QVenemy_0_55", x, y, 0);
        SetOf(shot, "set_dir", dir);
        return shot;
    }
};

TEST_F(LeapingShotStage, TheCreateSetsTheRecord)
{
    const int32_t shot = harness.Create("QVenemy_0_55", 1000, 850, 0);
    const struct
    {
        const char* variable;
        double value;
    } cases[] = {{"enemy_hp", 1},         {"enemy_id", 3},        {"enemy_atk", 23},   {"experience", 0},
                 {"invincible", 0},       {"image_blend", WHITE}, {"set_dir", 0},      {"des_anim", 0},
                 {"smoke_anim_count", 0}, {"move_speed", -7},     {"second_speed", 0}, {"effect_count", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(shot, c.variable), c.value) << c.variable;
    EXPECT_EQ(Of(shot, "enemy_name"), GameHarnessValue("suiko"));
}

TEST_F(LeapingShotStage, ItLeapsAgainstItsHeadingThenFallsAlongItUpTo5AtFullAndHalfSpeed)
{
    for (const bool slow : {false, true})
    {
        SCOPED_TRACE(slow);
        if (slow) SlowOn();
        const double rate = slow ? 0.5 : 1;
        const int32_t shot = Leaping(1000, 880, 0); // heading down: a leap up and a fall back
        double y = 880, speed = -7, highest = y;
        const int steps = slow ? 120 : 60;
        for (int step = 1; step <= steps; ++step)
        {
            Step();
            y += speed * rate;
            if (speed < 5 - 1e-5) speed += 0.2 * rate; // the game compares with play
            highest = std::min(highest, y);
            ASSERT_NEAR(RealOf(shot, "y"), y, 1e-3) << step;
            ASSERT_NEAR(RealOf(shot, "move_speed"), speed, 1e-9) << step;
            ASSERT_EQ(RealOf(shot, "x"), 1000) << step;
        }
        EXPECT_NEAR(speed, 5, 1e-6) << "full speed after the ramp";
        if (!slow)
        {
            EXPECT_NEAR(highest, 880 - 126, 1e-6) << "35 steps up, 7 down to 0.2";
        }
        Step();
        EXPECT_NEAR(RealOf(shot, "move_speed"), 5, 1e-6);
        EXPECT_NEAR(RealOf(shot, "y"), y + 5 * rate, 1e-3);
        harness.Destroy(shot);
    }
}

TEST_F(LeapingShotStage, OnASolidItBurstsIntoHalfSizedMistWithoutASound)
{
    // Heading up, so that its leap takes it down onto the hall's floor.
    const int32_t shot = Leaping(1000, HALL_FLOOR - 40, 180);
    harness.ClearCalls();
    Step(5);
    const double y = RealOf(shot, "y");
    ASSERT_TRUE(Alive(shot)) << y;
    Step(5);
    EXPECT_FALSE(Alive(shot));
    const std::vector<GameHarnessCall> mists = Made("koveth_after_mist");
    ASSERT_EQ(mists.size(), 1u);
    EXPECT_NEAR(mists[0].args[0].real, 1000, 1e-3);
    EXPECT_GT(mists[0].args[1].real, y) << "where it touched the floor";
    EXPECT_LT(mists[0].args[1].real, HALL_FLOOR + 8);
    EXPECT_EQ(mists[0].args[2].real, 0) << "on the shot's depth";
    if (Alive(IdOf(mists[0])))
    {
        EXPECT_EQ(RealOf(IdOf(mists[0]), "sprite_index"), 453);
        EXPECT_EQ(RealOf(IdOf(mists[0]), "image_xscale"), 0.5);
        EXPECT_EQ(RealOf(IdOf(mists[0]), "image_yscale"), 0.5);
    }
    EXPECT_TRUE(Made("bomb").empty());
    EXPECT_TRUE(harness.Calls("audio_play_sound").empty());
}

TEST_F(LeapingShotStage, FarOffItLeavesOnce160PixelsAboveTheView)
{
    const struct
    {
        double dy; // from the view's top
        bool stays;
    } cases[] = {{-150, true}, {-200, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dy);
        const int32_t shot = Leaping(1000, HALL_VIEW_TOP + c.dy, 0);
        SetOf(shot, "des_anim", 1); // held in place
        harness.ClearCalls();
        Step();
        EXPECT_EQ(Alive(shot), c.stays);
        EXPECT_TRUE(Made("koveth_after_mist").empty());
        if (Alive(shot)) harness.Destroy(shot);
    }
}

TEST_F(LeapingShotStage, AStopHoldsItButAHitStillKillsItSmall)
{
    const int32_t shot = Leaping(1000, 880, 0);
    SwitchTime(true);
    const double y = RealOf(shot, "y"), speed = RealOf(shot, "move_speed");
    Step(10);
    EXPECT_EQ(RealOf(shot, "y"), y);
    EXPECT_EQ(RealOf(shot, "move_speed"), speed);
    ClearShake();
    harness.ClearCalls();
    SetOf(shot, "enemy_hp", 0);
    Step();
    EXPECT_FALSE(Alive(shot));
    EXPECT_EQ(OneMadeIn("bomb", harness.Frame()).args[1].real, y);
    EXPECT_TRUE(ShakenBy(3)) << Shake();
    EXPECT_EQ(harness.Get("audio_task", "loop_audio_16").real, 1);
}
} // namespace
#endif
