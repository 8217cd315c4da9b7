// The jet drone's hanging shot on the boss-shot stage: its record, hanging still while time
// runs, flying 6 a step only in stopped time past the stop's opening and stopping again when
// time runs, the green ring at the floor line on a flight step only, its removal far off, its
// pulsing glow, its small death and the engine's error when the player or the room controller
// it reads is missing.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <cmath>

#include "tests/game/objects/enemies/GunBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class HangingShotStage : public GunBossStage
{
  protected:
    void SetUp() override
    {
        GunBossStage::SetUp();
        if (!HasFatalFailure()) WithRoomController();
    }
    // The shot as the drone fires it: its heading set on it.
    int32_t Hanging(double x, double y, double dir, double floor = 2000)
    {
        const int32_t shot = harness.Create("QVenemy_0_67", x, y, 104);
        SetOf(shot, "set_dir", dir);
        SetOf(shot, "y_set_bottom", floor);
        return shot;
    }
};

TEST_F(HangingShotStage, TheCreateSetsTheRecord)
{
    const int32_t shot = harness.Create("QVenemy_0_67", 1000, 850, 104);
    const struct
    {
        const char* variable;
        double value;
    } cases[] = {{"enemy_hp", 1},   {"enemy_id", 3},        {"enemy_atk", 28}, {"experience", 0},
                 {"invincible", 3}, {"image_blend", WHITE}, {"set_dir", 0},    {"y_set_bottom", 672}};
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(shot, c.variable), c.value) << c.variable;
}

TEST_F(HangingShotStage, ItHangsWhileTimeRunsAndFliesOnlyInStoppedTimePastTheOpening)
{
    const int32_t shot = Hanging(1000, 850, 90);
    const int32_t low = Hanging(900, 850, 0, 672); // hanging below its floor line
    Step(30);
    for (int32_t id : {shot, low})
    {
        ASSERT_TRUE(Alive(id));
        EXPECT_EQ(RealOf(id, "depth"), 90);
    }
    EXPECT_EQ(RealOf(shot, "x"), 1000);
    EXPECT_EQ(RealOf(shot, "image_angle"), 180);
    SwitchTime(true);
    Step(30);
    ASSERT_LT(PlayerReal("pause_ivent_count"), 40);
    EXPECT_EQ(RealOf(shot, "x"), 1000) << "still in the opening";
    EXPECT_TRUE(Alive(low)) << "no burst without a flight step";
    ClearShake();
    harness.ClearCalls();
    harness.RunUntil([&] { return RealOf(shot, "x") != 1000; }, 20, "the first flight step");
    const int64_t first = harness.Frame();
    EXPECT_NEAR(RealOf(shot, "x"), 1006, 1e-3);
    // The low one bursts on its first flight step, 6 lower.
    EXPECT_FALSE(Alive(low));
    const GameHarnessCall ring = OneMadeIn("white_ring", first);
    EXPECT_NEAR(ring.args[0].real, 900, 1e-3);
    EXPECT_NEAR(ring.args[1].real, 856, 1e-3);
    if (Alive(IdOf(ring)))
    {
        EXPECT_EQ(RealOf(IdOf(ring), "color"), 65280);
    }
    EXPECT_TRUE(ShakenBy(1)) << Shake();
    Step(5);
    EXPECT_NEAR(RealOf(shot, "x"), 1036, 1e-3);
    SwitchTime(false);
    const double x = RealOf(shot, "x");
    Step(10);
    EXPECT_EQ(RealOf(shot, "x"), x) << "hanging again where it is";
}

TEST_F(HangingShotStage, FarOffTheViewItIsRemovedWithoutABurst)
{
    const int32_t shot = Hanging(1000, 400, 180);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(shot));
    EXPECT_TRUE(Made("white_ring").empty());
}

TEST_F(HangingShotStage, ItsGlowPulsesBehindItsBodyAndAHitKillsItSmall)
{
    const int32_t shot = Hanging(1000, 850, 45);
    Step();
    int glows = 0;
    for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", harness.Frame()))
    {
        if (call.args[0].real != 483) continue;
        ++glows;
        EXPECT_EQ(call.args[1].real, 1);
        EXPECT_EQ(call.args[6].real, 135);
        const double count = harness.Get("stage_task", "count").real;
        EXPECT_NEAR(call.args[8].real, 0.75 + 0.25 * std::sin(count * 5 * 0.0174532925199433), 1e-6);
    }
    EXPECT_EQ(glows, 1);
    ClearShake();
    harness.ClearCalls();
    SetOf(shot, "enemy_hp", 0);
    Step();
    EXPECT_FALSE(Alive(shot));
    EXPECT_EQ(OneMadeIn("bomb", harness.Frame()).args[0].real, 1000);
    EXPECT_TRUE(ShakenBy(3)) << Shake();
}

// The player's time stop is read by the step and the controller's count by the glow, each
// without a test that the instance is there.
TEST_F(HangingShotStage, WithoutAPlayerItsStepIsTheEnginesMissingInstanceError)
{
    Hanging(1000, 850, 90);
    harness.Destroy(harness.FirstInstance("player"));
    // The player's sight, which reads her too, goes with her.
    harness.Destroy(harness.FirstInstance("player_vision"));
    EXPECT_NONFATAL_FAILURE(Step(), "for object QVenemy_0_67:");
}

TEST_F(HangingShotStage, WithoutARoomControllerItsGlowIsTheEnginesMissingInstanceError)
{
    Hanging(1000, 850, 90);
    harness.Destroy(harness.FirstInstance("stage_task"));
    EXPECT_NONFATAL_FAILURE(Step(), "for object QVenemy_0_67:");
}
} // namespace
#endif
