// The bouncing minion on the time-stop stage: its record and start toward the player, its
// speed ramp along its heading, the bounce off the hall's floor, the burst at the end of its
// life or in water and the kill's burst, the untouchable frame, the time stop that holds it,
// its removal far off, and its wobbling draw.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/TestInstanceArray.h"
#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double MINION_BURST_LOOK = 408;
constexpr double MINION_BURST_SOUND = 134;
constexpr double MINION_DEGREE = 0.0174532925199433;

class MinionStage : public TestShotStage
{
  protected:
    void SetUp() override { BootShotsInView(); }
    // A minion as its maker leaves it (nothing set on it), then, for a test that needs one, a
    // heading and a frame of its own in place of the random ones.
    int32_t Minion(double x, double y) { return harness.Create("QVenemy_0_43", x, y, 400); }
    int32_t MinionHeading(double x, double y, double heading, double anim = 1)
    {
        const int32_t minion = Minion(x, y);
        SetOf(minion, "set_dir", heading);
        SetOf(minion, "anim", anim);
        SetOf(minion, "life", 1000);
        return minion;
    }
};

TEST_F(MinionStage, ItStartsWithItsRecordTowardThePlayerWithinThirtyDegreesOnAFixedFrame)
{
    for (int round = 0; round < 6; ++round)
    {
        const double x = viewX + 500, y = viewY + 100;
        const int32_t minion = Minion(x, y);
        struct
        {
            const char* variable;
            double value;
        } const cases[] = {
            {"enemy_hp", 1},        {"enemy_id", 2},     {"enemy_atk", 23},   {"experience", 2.5},
            {"invincible", 0},      {"damage_flash", 0}, {"flash_count", 0},  {"dmage_shockwave", 0},
            {"shockwave_count", 0}, {"atk_on", 0},       {"des_anim", 0},     {"smoke_anim_count", 0},
            {"move_speed", 0},      {"second_speed", 0}, {"effect_count", 0}, {"count", 0},
            {"round_len", 0},       {"image_speed", 0},
        };
        for (const auto& c : cases)
            EXPECT_EQ(RealOf(minion, c.variable), c.value) << c.variable;
        EXPECT_EQ(Of(minion, "enemy_name"), GameHarnessValue("nekomata"));
        EXPECT_EQ(TestInstanceArray(minion, VAR_damage_category), std::vector<double>(6, 0.0));
        EXPECT_EQ(Of(minion, "collision_Tiles"),
                  harness.Call("layer_tilemap_get_id", {harness.Call("layer_get_id", {"collision_map"})}));
        const double anim = RealOf(minion, "anim");
        EXPECT_TRUE(anim == 0 || anim == 1 || anim == 2) << anim;
        EXPECT_EQ(RealOf(minion, "image_index"), anim);
        const double life = RealOf(minion, "life");
        EXPECT_GE(life, 150);
        EXPECT_LE(life, 300);
        const double phase = RealOf(minion, "round_count");
        EXPECT_GE(phase, 0);
        EXPECT_LE(phase, 360);
        // The heading toward the player in the movement convention is her direction + 90.
        const double toward =
            std::atan2(-(PlayerReal("y") - y), PlayerReal("x") - x) / MINION_DEGREE + 360 + 90;
        const double spread = std::remainder(RealOf(minion, "set_dir") - toward, 360);
        EXPECT_LE(std::fabs(spread), 30 + 1e-6);
        harness.Destroy(minion);
    }
}

TEST_F(MinionStage, ItSpeedsUpByAWentiethAStepToOneAndAHalfAlongItsHeading)
{
    const double x = viewX + 300, y = viewY + 100;
    const int32_t minion = MinionHeading(x, y, 90);
    double expectedX = x, speed = 0;
    for (int step = 1; step <= 40; ++step)
    {
        Step();
        expectedX += speed; // the move comes before the speed's gain
        if (speed < 1.5 - 1e-5) speed += 0.05;
        ASSERT_NEAR(RealOf(minion, "x"), expectedX, 1e-3) << step;
        ASSERT_NEAR(RealOf(minion, "move_speed"), speed, 1e-9) << step;
    }
    EXPECT_NEAR(RealOf(minion, "move_speed"), 1.5, 1e-9);
    EXPECT_NEAR(RealOf(minion, "y"), y, 1e-3);
    EXPECT_EQ(RealOf(minion, "depth"), PlayerReal("depth") + 10);
    EXPECT_NEAR(RealOf(minion, "count"), 40 * 12, 1e-9);
    EXPECT_EQ(RealOf(minion, "life"), 1000 - 40);
}

TEST_F(MinionStage, OnTheFloorItsHeadingIsReflectedUpward)
{
    struct
    {
        double heading, reflected;
    } const cases[] = {{30, 150}, {0, 180}, {-40, 220}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.heading);
        const int32_t minion = MinionHeading(viewX + 300, FLOOR_TOP - 4, c.heading);
        Step();
        EXPECT_NEAR(RealOf(minion, "set_dir"), c.reflected, 1e-9);
        harness.Destroy(minion);
    }
}

TEST_F(MinionStage, ItBurstsOnceItsLifeIsBelowZeroOrInWaterWithItsSoundOnScreen)
{
    struct
    {
        const char* name;
        double life;
        bool water;
        bool bursts;
    } const cases[] = {
        {"life just spent", 0.5, false, true},
        {"life exactly at zero", 1, false, false},
        {"in water", 1000, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const double x = viewX + 300, y = viewY + 100;
        int32_t water = NOONE;
        if (c.water) water = WaterBody(x - 64, y - 8, 2);
        const int32_t minion = MinionHeading(x, y, 90);
        SetOf(minion, "life", c.life);
        harness.ClearCalls();
        Step();
        EXPECT_EQ(RealOf(minion, "des_anim"), c.bursts ? 1 : 0);
        if (c.bursts)
        {
            EXPECT_EQ(RealOf(minion, "sprite_index"), MINION_BURST_LOOK);
            EXPECT_EQ(harness.Get("audio_task", "loop_audio_1021").real, 1);
            const double bx = RealOf(minion, "x");
            Step();
            EXPECT_EQ(RealOf(minion, "invincible"), 2);
            EXPECT_EQ(RealOf(minion, "x"), bx) << "no movement while bursting";
            EXPECT_EQ(FramesWith("audio_play_sound", MINION_BURST_SOUND).size(), 1u);
            StepsUntilGone(minion, 30);
            EXPECT_FALSE(Alive(minion)) << "the burst ends it";
        }
        else
        {
            EXPECT_EQ(RealOf(minion, "life"), 0);
            Step();
            EXPECT_EQ(RealOf(minion, "des_anim"), 1) << "the next step is below zero";
            harness.Destroy(minion);
        }
        if (water != NOONE) harness.Destroy(water);
        Step(10); // the sound manager's window is over
    }
}

TEST_F(MinionStage, AKillAsksForTheBurstSoundOnceEvenOffScreenAndKeepsItsLook)
{
    // Beyond the view but not yet far off.
    const int32_t minion = MinionHeading(viewX - 100, viewY + 100, 90);
    Step();
    const double sprite = RealOf(minion, "sprite_index");
    SetOf(minion, "enemy_hp", 0);
    harness.ClearCalls();
    Step();
    EXPECT_EQ(RealOf(minion, "des_anim"), 1);
    EXPECT_EQ(RealOf(minion, "sprite_index"), sprite);
    EXPECT_EQ(RealOf(minion, "invincible"), 2);
    Step(3);
    EXPECT_EQ(FramesWith("audio_play_sound", MINION_BURST_SOUND).size(), 1u);
    EXPECT_TRUE(Made("bomb").empty());
    EXPECT_TRUE(Made("juel").empty());
}

TEST_F(MinionStage, TheSecondFrameKeepsItUntouchableAllItsFlight)
{
    const int32_t minion = MinionHeading(viewX + 300, viewY + 100, 90, 2);
    for (int step = 0; step < 5; ++step)
    {
        SetOf(minion, "invincible", 0);
        Step();
        EXPECT_EQ(RealOf(minion, "invincible"), 2);
        EXPECT_EQ(RealOf(minion, "image_index"), 2);
    }
    const int32_t plain = MinionHeading(viewX + 200, viewY + 100, 90, 1);
    Step();
    EXPECT_EQ(RealOf(plain, "invincible"), 0);
}

TEST_F(MinionStage, StoppedTimeHoldsItsFlightAndLifeButNotItsKill)
{
    const int32_t minion = MinionHeading(viewX + 300, viewY + 100, 90);
    Step(5);
    TapStop();
    const double x = RealOf(minion, "x"), life = RealOf(minion, "life");
    Step(10);
    EXPECT_EQ(RealOf(minion, "x"), x);
    EXPECT_EQ(RealOf(minion, "life"), life);
    SetOf(minion, "enemy_hp", 0);
    Step();
    EXPECT_EQ(RealOf(minion, "des_anim"), 1);
    EXPECT_EQ(harness.Get("audio_task", "loop_audio_1021").real, 1);
}

TEST_F(MinionStage, FarOffItIsDestroyedAfterItsStep)
{
    const int32_t minion = MinionHeading(viewX - 500, viewY + 100, 90);
    SetOf(minion, "move_speed", 1);
    Step();
    EXPECT_FALSE(Alive(minion));
}

TEST_F(MinionStage, ItIsDrawnWobblingInScaleShakenSidewaysWithItsFlash)
{
    const int32_t minion = MinionHeading(viewX + 300, viewY + 100, 90);
    Step(3);
    SetOf(minion, "damage_flash", 1);
    SetOf(minion, "dmage_shockwave", 6);
    harness.ClearCalls();
    Step();
    const double count = RealOf(minion, "count");
    const double x = RealOf(minion, "x") + RealOf(minion, "dmage_shockwave");
    std::vector<GameHarnessCall> draws;
    for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
        if (call.args[2].real == x && call.args[3].real == RealOf(minion, "y")) draws.push_back(call);
    ASSERT_EQ(draws.size(), 2u) << "the body and its white copy";
    // The drawn scales are passed on in single precision.
    EXPECT_NEAR(draws[0].args[4].real, 1 + std::sin(count * MINION_DEGREE) * 0.1, 1e-6);
    EXPECT_NEAR(draws[0].args[5].real, 1 + std::cos((count + 45) * MINION_DEGREE) * 0.1, 1e-6);
    EXPECT_EQ(draws[0].args[1].real, 1);
}
} // namespace
#endif
