// The gun boss's homing missile on the boss-shot stage: its record, the launch that slows it to
// a stop while it turns a degree a step, the aiming that turns it five a step onto the point
// above the player, the final run that blows it up at the floor line (only then), its smoke,
// the halved steering of slow motion, a time stop and a missing player.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <cmath>

#include "tests/game/objects/enemies/GunBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double MISSILE_DEG = 0.0174532925199433;

class HomingMissileStage : public GunBossStage
{
  protected:
    // The missile as the boss launches it: its heading and the boss's floor line set on it.
    int32_t Missile(double x, double y, double dir, double floor)
    {
        const int32_t missile = harness.Create("QVenemy_0_63", x, y, 100);
        SetOf(missile, "set_dir", dir);
        SetOf(missile, "y_set_bottom", floor);
        return missile;
    }
    // The heading from the missile to the point 24 above the player.
    double TargetOf(int32_t missile)
    {
        const double dx = PlayerX() - RealOf(missile, "x");
        const double dy = (PlayerY() - 24) - RealOf(missile, "y");
        double dir = std::atan2(-dy, dx) / MISSILE_DEG;
        if (dir < 0) dir += 360;
        return std::fmod(dir + 90, 360);
    }
};

TEST_F(HomingMissileStage, TheCreateSetsTheRecordAndItsLaunchValues)
{
    const int32_t missile = harness.Create("QVenemy_0_63", 1000, 700, 100);
    const struct
    {
        const char* variable;
        double value;
    } cases[] = {{"enemy_hp", 1},   {"enemy_id", 3},        {"enemy_atk", 31},     {"experience", 0},
                 {"invincible", 0}, {"image_blend", WHITE}, {"y_set_bottom", 672}, {"set_dir", 0},
                 {"count", 0},      {"move_speed", 6},      {"second_speed", 0},   {"smoke_count", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(missile, c.variable), c.value) << c.variable;
    EXPECT_EQ(harness.Call("variable_instance_exists", {missile, "collision_Tiles"}).real, 0);
}

TEST_F(HomingMissileStage, ItSlowsToAStopTurningGentlyThenAimsFastThenRunsAtThePlayerAndBlowsUpAtTheFloorLine)
{
    const int32_t missile = Missile(1000, 700, 180, 900);
    harness.ClearCalls();
    double y = 700;
    for (int k = 1; k <= 30; ++k)
    {
        Step();
        y += std::cos((180 + k) * MISSILE_DEG) * (6 - 0.2 * k);
        EXPECT_NEAR(RealOf(missile, "set_dir"), 180 + k, 1e-9) << k;
        EXPECT_NEAR(RealOf(missile, "move_speed"), 6 - 0.2 * k, 1e-9) << k;
        EXPECT_EQ(RealOf(missile, "depth"), 90);
        EXPECT_EQ(RealOf(missile, "image_angle"), 180 + k + 90) << k;
    }
    EXPECT_NEAR(RealOf(missile, "y"), y, 1e-3);
    EXPECT_EQ(RealOf(missile, "second_speed"), 0);
    // A puff every step, 13 behind it, at half size and the missile's depth.
    const std::vector<GameHarnessCall> puffs = Made("koveth_after_mist");
    ASSERT_EQ(puffs.size(), 30u);
    EXPECT_EQ(puffs.back().args[2].real, 90);

    // Aiming: it hangs still while it turns five a step onto its target.
    const double x = RealOf(missile, "x");
    y = RealOf(missile, "y");
    Step();
    EXPECT_EQ(RealOf(missile, "second_speed"), 1);
    EXPECT_NEAR(RealOf(missile, "set_dir"), 215, 1e-9);
    Step(28);
    EXPECT_EQ(RealOf(missile, "count"), 29);
    EXPECT_EQ(RealOf(missile, "x"), x);
    EXPECT_EQ(RealOf(missile, "y"), y);
    EXPECT_NEAR(RealOf(missile, "set_dir"), TargetOf(missile), 1) << "on target, to the degree";

    // The final run: 0.5, 0.8, 1.1, ... a step.
    for (double speed : {0.5, 0.8, 1.1, 1.4})
    {
        Step();
        EXPECT_NEAR(RealOf(missile, "move_speed"), speed, 1e-9);
    }
    harness.ClearCalls();
    ClearShake();
    harness.RunUntil([&] { return !Alive(missile); }, 120, "the missile's end");
    const GameHarnessCall blast = OneMadeIn("bomb_maker", harness.Frame());
    EXPECT_GE(blast.args[1].real, 900);
    EXPECT_LT(blast.args[1].real, 900 + 11);
    EXPECT_EQ(blast.args[2].real, 0);
    EXPECT_TRUE(ShakenBy(5)) << Shake();
    Step(3);
    EXPECT_TRUE(FramesWith("audio_play_sound", LARGE_BLAST_SOUND).empty()) << "no sound at the floor";
}

TEST_F(HomingMissileStage, BelowTheFloorLineItBlowsUpOnlyWhenItsFinalRunBegins)
{
    const int32_t missile = Missile(1000, 800, 0, 700);
    Step(59);
    ASSERT_TRUE(Alive(missile));
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(missile));
    EXPECT_EQ(Made("bomb_maker").size(), 1u);
}

TEST_F(HomingMissileStage, InSlowMotionTheLaunchStillTakesThirtyStepsWithoutSteeringAndTheAimTurnsTwo)
{
    SlowOn();
    const int32_t missile = Missile(1000, 700, 180, 900);
    harness.ClearCalls();
    Step(30);
    EXPECT_EQ(RealOf(missile, "set_dir"), 180);
    EXPECT_NEAR(RealOf(missile, "y"), 700 - 43.5, 1e-6) << "half the distance";
    EXPECT_EQ(Made("koveth_after_mist").size(), 15u) << "a puff every second step";
    Step(11);
    EXPECT_EQ(RealOf(missile, "second_speed"), 1);
    EXPECT_NEAR(RealOf(missile, "set_dir"), 180 + 2 * 11, 1e-9);
    Step(48);
    EXPECT_NEAR(RealOf(missile, "move_speed"), 0, 1e-9) << "still aiming after 59 steps";
    Step();
    EXPECT_NEAR(RealOf(missile, "move_speed"), 0.5, 1e-9);
}

TEST_F(HomingMissileStage, ATimeStopFreezesItWholeButAHitStillBlowsItUpWithTheLargeExplosion)
{
    const int32_t missile = Missile(1000, 700, 180, 900);
    Step(5);
    SwitchTime(true);
    const double x = RealOf(missile, "x"), y = RealOf(missile, "y"), dir = RealOf(missile, "set_dir");
    harness.ClearCalls();
    Step(5);
    EXPECT_EQ(RealOf(missile, "x"), x);
    EXPECT_EQ(RealOf(missile, "y"), y);
    EXPECT_EQ(RealOf(missile, "set_dir"), dir);
    EXPECT_TRUE(Made("koveth_after_mist").empty());
    ClearShake();
    SetOf(missile, "enemy_hp", 0);
    Step();
    EXPECT_FALSE(Alive(missile));
    EXPECT_EQ(OneMadeIn("bomb_maker", harness.Frame()).args[0].real, x);
    EXPECT_TRUE(ShakenBy(3)) << Shake();
    Step(2);
    EXPECT_EQ(FramesWith("audio_play_sound", LARGE_BLAST_SOUND).size(), 1u);
}

TEST_F(HomingMissileStage, WithoutAPlayerItsStepIsTheEnginesMissingInstanceError)
{
    Missile(1000, 700, 180, 900);
    Step();
    harness.Destroy(harness.FirstInstance("player"));
    EXPECT_NONFATAL_FAILURE(Step(), "Unable to find any instance for object index");
}
} // namespace
#endif
