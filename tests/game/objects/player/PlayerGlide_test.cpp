// The glide on the test stage: holding jump while falling sinks at a steady slow speed and
// drains the time gauge; over ground within reach it blows pairs of dust puffs at intervals
// paced by the game speed; released, the fall pose shows and the fall speeds up again.
#include <cmath>
#include <ostream>
#include <vector>

#include "tests/game/objects/player/PlayerAirStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double GLIDE_STEP = 1.6 + 0.37;

class PlayerGlide : public PlayerAirStage
{
  protected:
    // The floor goes from under the player at height y, jump held from the first step.
    void FallHolding(double y)
    {
        beforeFirstStep = [this, y]
        {
            SetPlayer("y", y);
            SetPlayer("p_button01", 1);
        };
        BootAir();
    }
};

TEST_F(PlayerGlide, HoldingJumpSinksSteadilyAndReleasingFallsAgain)
{
    FallHolding(700);
    ASSERT_TRUE(harness.RunUntil([this] { return PlayerReal("gravity_C") >= 1.6; }, 10, "the glide speed"));
    EXPECT_LT(PlayerReal("gravity_C"), 1.6 + 0.37) << "a slower fall is not caught";
    double y = PlayerReal("y");
    double drain = PlayerReal("time_decrease");
    double wave = PlayerReal("water_sin");
    for (int i = 0; i < 12; ++i)
    {
        const double next = StepY();
        EXPECT_NEAR(next - y, GLIDE_STEP, 1e-3);
        EXPECT_NEAR(PlayerReal("time_decrease") - drain, 0.25, 1e-9);
        EXPECT_EQ(PlayerReal("water_sin") - wave, 6) << "the wave angle turns 6 degrees a step";
        wave = PlayerReal("water_sin");
        EXPECT_EQ(harness.Get("player_vision", "sprite_anim").real, 40);
        EXPECT_LE(PlayerReal("air_smoke"), 5);
        y = next;
        drain = PlayerReal("time_decrease");
    }
    // The ground lies 290 px below: no puffs, though the dust timer went round twice.
    EXPECT_TRUE(Made("tracing_smoke").empty());

    SetPlayer("p_button01", 0);
    harness.Run(1);
    EXPECT_NEAR(PlayerReal("gravity_C"), GLIDE_STEP + 0.37, 1e-9);
    EXPECT_EQ(harness.Get("player_vision", "sprite_anim").real, 2);
    EXPECT_EQ(PlayerReal("time_decrease"), drain);
    // A player knocked back keeps that pose through the fall.
    harness.Set("player_vision", "sprite_anim", 18);
    harness.Run(1);
    EXPECT_EQ(harness.Get("player_vision", "sprite_anim").real, 18);
}

// A position another object broke (NaN) meets only bounded searches: the steps go on and no
// dust is made from it.
TEST_F(PlayerGlide, ABrokenPositionFindsNoGround)
{
    FallHolding(850);
    ASSERT_TRUE(harness.RunUntil([this] { return PlayerReal("gravity_C") >= 1.6; }, 10, "the glide speed"));
    harness.ClearCalls();
    SetPlayer("y", std::nan(""));
    EXPECT_EQ(harness.Run(20), 20);
    EXPECT_TRUE(Made("tracing_smoke").empty());
}

// The ground is looked for in ten samples 16 px apart under the feet: a floor 144 px below
// is within reach, one a fraction of a pixel further is not.
TEST_F(PlayerGlide, DustReachesGroundUpToOneHundredFortyFourPixelsBelow)
{
    FallHolding(700);
    ASSERT_TRUE(harness.RunUntil([this] { return PlayerReal("gravity_C") >= 1.6; }, 10, "the glide speed"));
    for (const double below : {144.0, 144.5})
    {
        SCOPED_TRACE(below);
        SetPlayer("y", 992 - below);
        SetPlayer("air_smoke", 5); // the dust timer turns in the next step
        harness.ClearCalls();
        harness.Run(1);
        EXPECT_EQ(Made("tracing_smoke").size(), below <= 144 ? 2u : 0u);
        EXPECT_EQ(PlayerReal("air_smoke"), 0);
    }
}

// Over ground within reach, a pair of puffs (right-hand set_dir 0, left-hand 1) at each turn
// of the dust timer: every 6 steps at normal speed, every 11 at half speed.
struct PlayerGlideDustCase
{
    const char* name;
    double slowSpeed;
    int64_t period;
};
void PrintTo(const PlayerGlideDustCase& c, std::ostream* out)
{
    *out << c.name;
}
class PlayerGlideDust : public PlayerGlide, public ::testing::WithParamInterface<PlayerGlideDustCase>
{
};

TEST_P(PlayerGlideDust, PuffPairsStandJustAboveTheGround)
{
    FallHolding(850);
    harness.SetGlobal("slow_speed", GetParam().slowSpeed);
    harness.Run(40);
    ASSERT_EQ(PlayerReal("ground_D"), 2) << "still in the air";
    const std::vector<GameHarnessCall> puffs = Made("tracing_smoke");
    ASSERT_GE(puffs.size(), 4u);
    ASSERT_EQ(puffs.size() % 2, 0u);
    for (size_t i = 0; i < puffs.size(); i += 2)
    {
        const GameHarnessCall& right = puffs[i];
        const GameHarnessCall& left = puffs[i + 1];
        EXPECT_EQ(right.frame, left.frame);
        if (i > 0)
        {
            EXPECT_EQ(right.frame - puffs[i - 2].frame, GetParam().period);
        }
        EXPECT_EQ(right.args[0].real - left.args[0].real, 10);
        EXPECT_EQ(right.args[1].real, left.args[1].real);
        // 6 px above the first free point found stepping up 4 px at a time from inside the
        // floor, whose top is y 992.
        EXPECT_GE(right.args[1].real, 992 - 4 - 6);
        EXPECT_LT(right.args[1].real, 992 - 6);
        EXPECT_EQ(right.args[2].real, 330);
    }
    const std::vector<std::vector<double>> made =
        TakeInstances("tracing_smoke", {"set_dir", "image_xscale", "image_yscale"});
    ASSERT_EQ(made.size(), puffs.size());
    const double x = PlayerReal("x");
    for (size_t i = 0; i < made.size(); ++i)
    {
        EXPECT_EQ(made[i][1], made[i][0] < x ? 1 : 0);
        EXPECT_EQ(made[i][2], 0.5);
        EXPECT_EQ(made[i][3], 0.5);
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, PlayerGlideDust,
                         ::testing::Values(PlayerGlideDustCase{"NormalSpeed", 1, 6},
                                           PlayerGlideDustCase{"HalfSpeed", 0.5, 11}),
                         [](const ::testing::TestParamInfo<PlayerGlideDustCase>& info)
                         { return std::string(info.param.name); });
// Over water (a 64 x 64 body whose top is 50 px under the player) the glide splashes every
// fourth step and pushes the surface column under the player; no dust is made there, however
// long the dust timer runs. The push is 3 plus the sine of the glide's wave angle, on the
// column the player's offset into the water gives, the first one too. A broken wave scale
// pushes nothing and stops nothing.
struct PlayerGlideWaterCase
{
    const char* name;
    double waveScale;
    bool pushed;
    double waterX = 688;
};
void PrintTo(const PlayerGlideWaterCase& c, std::ostream* out)
{
    *out << c.name;
}
class PlayerGlideWater : public PlayerGlide, public ::testing::WithParamInterface<PlayerGlideWaterCase>
{
};

TEST_P(PlayerGlideWater, SplashesAndPushesTheSurface)
{
    FallHolding(850);
    const int32_t water = harness.Create("water_ob", GetParam().waterX, 900);
    ASSERT_NE(water, -4);
    harness.Call("variable_instance_set", {water, "wave_scale", GetParam().waveScale});
    ASSERT_TRUE(harness.RunUntil([this] { return PlayerReal("gravity_C") >= 1.6; }, 10, "the glide speed"));
    harness.ClearCalls();
    harness.Run(16);

    const std::vector<GameHarnessCall> splashes = Made("mizusibuki_maker");
    ASSERT_EQ(splashes.size(), 4u);
    for (size_t i = 1; i < splashes.size(); ++i)
        EXPECT_EQ(splashes[i].frame - splashes[i - 1].frame, 4);
    for (const GameHarnessCall& splash : splashes)
    {
        EXPECT_LE(std::fabs(splash.args[0].real - START_X), 16);
        EXPECT_GE(splash.args[1].real, 900);
        EXPECT_LE(splash.args[1].real, 916);
    }
    EXPECT_TRUE(Made("tracing_smoke").empty());
    EXPECT_GT(PlayerReal("air_smoke"), 5);
    const GameHarnessValue surface = harness.Call("variable_instance_get", {water, "suimen_power"});
    if (GetParam().pushed)
    {
        EXPECT_EQ(surface.valueKind, 2u) << "an array of column pushes";
        const std::vector<double> pushes = TestInstanceArray(water, VAR_suimen_power);
        const size_t column = static_cast<size_t>((PlayerReal("x") - GetParam().waterX) / GetParam().waveScale);
        ASSERT_LT(column, pushes.size());
        // The last push, which the pool's own step has since damped a little.
        const double push = 3 + std::sin((PlayerReal("water_sin") - 6) * M_PI / 180);
        EXPECT_LE(pushes[column], push + 1e-9);
        EXPECT_GT(pushes[column], 0.9 * push);
    }
    else
    {
        // The live pool's own surface, whose last point a zero spacing puts at 0.
        EXPECT_EQ(TestInstanceArray(water, VAR_suimen_power), std::vector<double>{0}) << "nothing written";
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, PlayerGlideWater,
                         ::testing::Values(PlayerGlideWaterCase{"Columns", 8, true},
                                           PlayerGlideWaterCase{"FirstColumn", 8, true, 716},
                                           PlayerGlideWaterCase{"NoWaveScale", 0, false}),
                         [](const ::testing::TestParamInfo<PlayerGlideWaterCase>& info)
                         { return std::string(info.param.name); });
} // namespace
#endif
