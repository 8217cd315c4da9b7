// The ice boss's freezing bubble on the shot stage: its fields; the braking drift, the turn
// straight to the player and the homing with its mist and wobble; the catch with the HUD's
// flash and its sound; the freeze that holds the player in her stop state with the ice on her,
// its one landing shake, and the shatter in the 120th step (the 240th at half speed); the blue
// glow it draws over her.
#include <cmath>
#include <vector>

#include "tests/game/objects/bosses/IceBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double FREEZING_BUBBLE_ICE = 658;
constexpr double FREEZING_BUBBLE_CATCH_SOUND = 196;
constexpr double FREEZING_BUBBLE_GLOW = 34 + 99 * 256 + 172 * 65536;

class FreezingBubbleStage : public IceBossStage
{
  protected:
    void SetUp() override { BootIceBoss(); }
    // A bubble as the boss releases it, facing toward smaller x: heading -90.
    int32_t Bubble(double x, double y)
    {
        const int32_t bubble = Attack("QVenemy_0_3e", x, y, 90);
        SetOf(bubble, "set_dir", -90);
        return bubble;
    }
    double Sin360(double d) { return std::sin(d * 0.0174532925199433); }
    double Cos360(double d) { return std::cos(d * 0.0174532925199433); }
};

TEST_F(FreezingBubbleStage, ItBrakesTurnsToThePlayerAndHomesWithMistAndWobbleUntilItCatchesHer)
{
    const double x0 = PlayerX() + 250, y0 = PlayerY() - 60;
    const int32_t bubble = Bubble(x0, y0);
    const struct
    {
        const char* variable;
        double value;
    } cases[] = {
        {"move", 0},      {"set_speed", 6}, {"effect_count", 0},   {"ice_on", 0},    {"ice_count", 0},
        {"glavity_C", 0}, {"ground_D", 2},  {"huwahuwa_round", 0}, {"set_dir", -90},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(bubble, c.variable), c.value) << c.variable;
    SetHud("flash_effect", 0);
    harness.ClearCalls();
    const int64_t start = harness.Frame();
    double x = x0, speed = 6;
    for (int step = 1; step <= 20; ++step)
    {
        Step();
        x -= speed;
        speed -= 0.3;
        ASSERT_NEAR(RealOf(bubble, "x"), x, 1e-3) << step;
        ASSERT_NEAR(RealOf(bubble, "y"), y0, 1e-3) << step;
        ASSERT_EQ(RealOf(bubble, "move"), 0) << step;
        ASSERT_NEAR(RealOf(bubble, "image_xscale"), 1 + Sin360(step * 6) * 0.2, 1e-6) << step;
        ASSERT_NEAR(RealOf(bubble, "image_yscale"), 1 + Cos360(step * 6 + 45) * 0.2, 1e-6) << step;
    }
    Step();
    EXPECT_EQ(RealOf(bubble, "move"), 1);
    EXPECT_NEAR(RealOf(bubble, "set_dir"),
                HeadingTo(RealOf(bubble, "x"), RealOf(bubble, "y"), PlayerX(), PlayerY()), 1e-3)
        << "straight at her";
    EXPECT_NEAR(RealOf(bubble, "set_speed"), 0, 1e-9);
    // Homing: the speed grows by 0.3 to 10, the heading turns at most 3 degrees a step.
    double heading = RealOf(bubble, "set_dir");
    int steps = 0;
    while (RealOf(bubble, "ice_on") == 0 && steps < 80)
    {
        Step();
        ++steps;
        const double turned = RealOf(bubble, "set_dir");
        ASSERT_LE(std::fabs(turned - heading), 3 + 1e-9) << steps;
        heading = turned;
        ASSERT_NEAR(RealOf(bubble, "set_speed"), std::min(0.3 * steps, 10.2), 1e-6) << steps;
    }
    ASSERT_EQ(RealOf(bubble, "ice_on"), 1);
    EXPECT_EQ(HudReal("flash_effect"), 1);
    EXPECT_EQ(FramesWith("audio_play_sound", FREEZING_BUBBLE_CATCH_SOUND),
              (std::vector<int64_t>{harness.Frame()}));
    // A mist puff every third step, in front of it.
    std::vector<int64_t> puffs;
    for (const GameHarnessCall& puff : Made("brell_mist_effect"))
    {
        puffs.push_back(puff.frame - start);
        EXPECT_EQ(puff.args[2].real, 80);
    }
    ASSERT_GE(puffs.size(), 8u);
    for (size_t i = 0; i < puffs.size(); ++i)
        EXPECT_EQ(puffs[i], static_cast<int64_t>(1 + 3 * i)) << i;
}

TEST_F(FreezingBubbleStage, TheFreezeHoldsThePlayerWithTheIceOnHerAndShattersInItsHundredAndTwentiethStep)
{
    const int32_t bubble = Bubble(PlayerX() + 4, PlayerY() - 20);
    Step();
    ASSERT_EQ(RealOf(bubble, "ice_on"), 1) << "caught at once";
    ClearShake();
    ClearRequests();
    harness.ClearCalls();
    int landings = 0;
    for (int step = 1; step <= 119; ++step)
    {
        Step();
        ASSERT_TRUE(Alive(bubble)) << step;
        ASSERT_EQ(RealOf(bubble, "ice_count"), step);
        ASSERT_EQ(RealOf(bubble, "sprite_index"), FREEZING_BUBBLE_ICE) << step;
        ASSERT_EQ(RealOf(bubble, "image_xscale"), 1) << step;
        ASSERT_EQ(PlayerReal("stop"), 1) << step;
        ASSERT_EQ(RealOf(bubble, "x"), PlayerX()) << step;
        ASSERT_EQ(RealOf(bubble, "y"), PlayerY() - 32) << step;
        ASSERT_EQ(RealOf(bubble, "depth"), harness.Get("player_vision", "depth").real - 10) << step;
        if (Shake() > 4)
        {
            ++landings;
            ClearShake();
        }
    }
    EXPECT_EQ(landings, 1) << "the landing shake comes once";
    EXPECT_EQ(RealOf(bubble, "ground_D"), 0);
    EXPECT_EQ(harness.Get("player_vision", "x").real, PlayerX());
    // The player stands on the floor again, not in it.
    EXPECT_LE(PlayerY(), SHOT_PLAYER_Y + 1);
    EXPECT_EQ(CallsWith("audio_play_sound", FREEZING_BUBBLE_CATCH_SOUND).size(), 0u) << "no second catch";

    const double x = RealOf(bubble, "x"), y = RealOf(bubble, "y");
    Step();
    EXPECT_FALSE(Alive(bubble));
    const std::vector<GameHarnessCall> chips = MadeIn("brell_ice_kakera", harness.Frame());
    const std::vector<GameHarnessCall> fragments = MadeIn("brell_ice_hahen_ob", harness.Frame());
    EXPECT_EQ(chips.size(), 3u);
    EXPECT_EQ(fragments.size(), 8u);
    for (const GameHarnessCall& piece : fragments)
    {
        EXPECT_LE(std::fabs(piece.args[0].real - x), 16);
        EXPECT_GE(piece.args[1].real, y - 32);
        EXPECT_LE(piece.args[1].real, y + 16);
    }
    EXPECT_GT(Shake(), 1);
}

// Frozen in the air she drops ever faster; the step she reaches the floor lifts her out of it
// again, however far the drop took her in.
TEST_F(FreezingBubbleStage, FrozenInTheAirSheFallsAndTheLandingStepLiftsHerOutOfTheFloor)
{
    SetPlayer("y", SHOT_PLAYER_Y - 80);
    const int32_t bubble = Bubble(PlayerX() + 4, PlayerY() - 20);
    Step();
    ASSERT_EQ(RealOf(bubble, "ice_on"), 1);
    ClearShake();
    int step = 0;
    while (Shake() <= 4 && step < 60)
    {
        Step();
        ++step;
    }
    ASSERT_GT(Shake(), 4) << "landed";
    EXPECT_GT(step, 10) << "a fall, not a stand";
    EXPECT_LE(PlayerY(), SHOT_PLAYER_Y + 1);
    EXPECT_GE(PlayerY(), SHOT_PLAYER_Y - 1);
}

TEST_F(FreezingBubbleStage, AtHalfSpeedTheFreezeLastsTwiceAsManySteps)
{
    SlowMotionOn();
    RemoveKnives();
    const int32_t bubble = Bubble(PlayerX() + 4, PlayerY() - 20);
    Step();
    ASSERT_EQ(RealOf(bubble, "ice_on"), 1);
    Step(239);
    EXPECT_TRUE(Alive(bubble));
    EXPECT_EQ(RealOf(bubble, "ice_count"), 119.5);
    EXPECT_EQ(PlayerReal("stop"), 1);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(bubble));
    EXPECT_EQ(Made("brell_ice_hahen_ob").size(), 8u);
}

TEST_F(FreezingBubbleStage, ItDrawsABlueGlowOverThePlayersFigureAndItselfUnturned)
{
    const int32_t bubble = Bubble(PlayerX() + 250, PlayerY() - 60);
    SetOf(bubble, "image_angle", 40);
    harness.ClearCalls();
    Step();
    const int64_t frame = harness.Frame();
    const double visionSprite = harness.Get("player_vision", "sprite_index").real;
    bool glow = false, body = false;
    for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", frame))
    {
        if (call.args[0].real == visionSprite && call.args[7].real == FREEZING_BUBBLE_GLOW)
        {
            glow = true;
            EXPECT_EQ(call.args[2].real, harness.Get("player_vision", "x").real);
            EXPECT_EQ(call.args[6].real, 0);
            EXPECT_EQ(call.args[8].real, 0.5);
        }
        if (call.args[0].real == 1029)
        {
            body = true;
            EXPECT_EQ(call.args[2].real, RealOf(bubble, "x"));
            EXPECT_EQ(call.args[6].real, 0);
            EXPECT_EQ(call.args[7].real, ICE_WHITE);
        }
    }
    EXPECT_TRUE(glow);
    EXPECT_TRUE(body);
    bool glowFog = false;
    for (const GameHarnessCall& call : CallsIn("gpu_set_fog", frame))
        if (call.args[0].real == 1 && call.args[1].real == FREEZING_BUBBLE_GLOW) glowFog = true;
    EXPECT_TRUE(glowFog);
}
} // namespace
#endif
