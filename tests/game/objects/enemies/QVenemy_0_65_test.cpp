// The gun boss's glowing shot on the boss-shot stage: its record, its straight flight turned to
// its heading, the violet ring at the floor line, a time stop that holds it only through the
// stop's opening, its speed in slow motion, its removal far off and its pulsing glow.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/objects/enemies/GunBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double GLOWING_VIOLET = 175 + 95 * 256 + 255 * 65536;

class GlowingShotStage : public GunBossStage
{
  protected:
    // The shot as the boss makes it: its heading and the boss's floor line set on it.
    int32_t Glowing(double x, double y, double dir, double floor = 2000)
    {
        const int32_t shot = harness.Create("QVenemy_0_65", x, y, 99);
        SetOf(shot, "set_dir", dir);
        SetOf(shot, "y_set_bottom", floor);
        return shot;
    }
};

TEST_F(GlowingShotStage, TheCreateSetsTheRecordWithoutTheCollisionMap)
{
    const int32_t shot = harness.Create("QVenemy_0_65", 1000, 500, 99);
    const struct
    {
        const char* variable;
        double value;
    } cases[] = {{"enemy_hp", 1},        {"enemy_id", 3},   {"enemy_atk", 28},
                 {"experience", 0},      {"invincible", 3}, {"damage_flash", 0},
                 {"image_blend", WHITE}, {"set_dir", 0},    {"y_set_bottom", 672}};
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(shot, c.variable), c.value) << c.variable;
    EXPECT_EQ(Of(shot, "enemy_name"), GameHarnessValue("suiko"));
    EXPECT_EQ(harness.Call("variable_instance_exists", {shot, "collision_Tiles"}).real, 0);
}

TEST_F(GlowingShotStage, ItFliesSixAStepAlongItsHeadingAndBurstsIntoAVioletRingAtTheFloorLine)
{
    const struct
    {
        double dir, dx, dy, angle;
    } cases[] = {{0, 0, 6, 90}, {90, 6, 0, 180}, {270, -6, 0, 360}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dir);
        const int32_t shot = Glowing(1000, 650, c.dir);
        Step(3);
        EXPECT_NEAR(RealOf(shot, "x"), 1000 + 3 * c.dx, 1e-9);
        EXPECT_NEAR(RealOf(shot, "y"), 650 + 3 * c.dy, 1e-9);
        EXPECT_EQ(RealOf(shot, "image_angle"), c.angle);
        EXPECT_EQ(RealOf(shot, "depth"), 90);
        harness.Destroy(shot);
    }
    // Straight down onto a floor line 30 below: the fifth move reaches it.
    const int32_t shot = Glowing(1000, 650, 0, 680);
    Step(4);
    ASSERT_TRUE(Alive(shot));
    ClearShake();
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(shot));
    const GameHarnessCall ring = OneMadeIn("white_ring", harness.Frame());
    EXPECT_NEAR(ring.args[0].real, 1000, 1e-9);
    EXPECT_NEAR(ring.args[1].real, 680, 1e-9);
    EXPECT_EQ(ring.args[2].real, 0);
    if (Alive(IdOf(ring)))
    {
        EXPECT_EQ(RealOf(IdOf(ring), "color"), GLOWING_VIOLET);
    }
    EXPECT_TRUE(ShakenBy(1)) << Shake();
    EXPECT_TRUE(Made("bomb").empty());
    // One made at the floor line bursts in its first step, after moving once.
    const int32_t low = Glowing(900, 600, 90, 600);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(low));
    EXPECT_NEAR(OneMadeIn("white_ring", harness.Frame()).args[0].real, 906, 1e-9);
}

TEST_F(GlowingShotStage, ATimeStopHoldsItOnlyThroughTheOpeningAndTheFrameOutStillRemovesItThen)
{
    const int32_t shot = Glowing(1000, 650, 90);
    Step();
    const double x = RealOf(shot, "x");
    SwitchTime(true);
    // A shot far above the view is removed even in the opening.
    const int32_t far = Glowing(1000, 100, 0);
    Step(30);
    ASSERT_LT(PlayerReal("pause_ivent_count"), 40);
    EXPECT_EQ(RealOf(shot, "x"), x) << "held in the opening";
    EXPECT_FALSE(Alive(far));
    Step(15);
    ASSERT_EQ(PlayerReal("pause"), 1);
    ASSERT_GE(PlayerReal("pause_ivent_count"), 41);
    const double moving = RealOf(shot, "x");
    EXPECT_GT(moving, x);
    Step();
    EXPECT_NEAR(RealOf(shot, "x"), moving + 6, 1e-9) << "flying on in stopped time";
    // A hit kills it in a stop too.
    SetOf(shot, "enemy_hp", 0);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(shot));
    EXPECT_EQ(OneMadeIn("bomb", harness.Frame()).args[2].real, 0);
}

TEST_F(GlowingShotStage, InSlowMotionItMovesThreeAStep)
{
    SlowOn();
    const int32_t shot = Glowing(1000, 650, 0);
    Step(2);
    EXPECT_NEAR(RealOf(shot, "y"), 656, 1e-9);
}

TEST_F(GlowingShotStage, ItsGlowIsDrawnAdditivelyUnderTheBodyPulsingWithTheRoomController)
{
    harness.Record("gpu_set_blendmode");
    const int32_t shot = Glowing(1000, 800, 90);
    for (int i = 0; i < 3; ++i)
    {
        Step();
        const int64_t frame = harness.Frame();
        int glows = 0;
        for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", frame))
        {
            if (call.args[0].real != 488) continue;
            ++glows;
            EXPECT_EQ(call.args[1].real, 1);
            EXPECT_NEAR(call.args[2].real, RealOf(shot, "x"), 1e-9);
            EXPECT_EQ(call.args[6].real, 180);
            const double count =
                harness.FirstInstance("stage_task") == NOONE ? 0 : harness.Get("stage_task", "count").real;
            EXPECT_NEAR(call.args[8].real, 0.75 + 0.25 * std::sin(count * 5 * 0.0174532925199433), 1e-9);
        }
        EXPECT_EQ(glows, 1);
        const std::vector<GameHarnessCall> modes = CallsIn("gpu_set_blendmode", frame);
        ASSERT_GE(modes.size(), 2u);
    }
}
} // namespace
#endif
