// The winged boss's wing jewels on the time-stop stage, with a stand-in boss: where each pair
// hangs on the boss's trail, mirrored by side, its sway, tilt, frame, depth and size; the blade,
// beam and rest modes with their folds and what touching a jewel does; the whitening and its
// one-step report, slowed by slow motion and held in a stop; and the jewels' end with the boss.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/game/objects/enemies/WingBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class WingJewelStage : public WingBossStage
{
  protected:
    void SetUp() override
    {
        BootWingBoss();
        if (HasFatalFailure()) return;
        Boss({PlayerX() + 160, PlayerY() - 150, 100, 3, -1, {}, 7});
    }
};

TEST_F(WingJewelStage, EachPairHangsOnTheBossTrailMirroredBySideWithItsSwayFrameDepthAndSize)
{
    HoldBossTrail();
    SetOf(boss, "juel_size", 0.75);
    const double bx = RealOf(boss, "x"), by = RealOf(boss, "y");
    const struct
    {
        double number;
        int pair;
        bool mirrored;
    } cases[] = {{0, 0, false}, {1, 0, true}, {6, 3, false}, {12, 6, false}, {13, 6, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.number);
        const int32_t jewel = Jewel(c.number);
        EXPECT_EQ(RealOf(jewel, "invincible"), 2);
        EXPECT_EQ(RealOf(jewel, "enemy_atk"), 45);
        EXPECT_EQ(RealOf(jewel, "juel_rot_scale"), 1);
        Step();
        const int u = c.pair;
        const double back = (u + 1) * 6;
        const double ox = 20.0 + 10 * u, oy = 4.0 * u;
        const double tempX = bx + 3 * back + (c.mirrored ? -ox : ox);
        const double tempY = by - back + oy;
        EXPECT_DOUBLE_EQ(RealOf(jewel, "temp_x"), tempX);
        EXPECT_DOUBLE_EQ(RealOf(jewel, "temp_y"), tempY);
        const double sway = Sin360(7 * 5 + u * 56) * 10;
        const double angle = c.mirrored ? -sway : sway;
        EXPECT_NEAR(RealOf(jewel, "image_angle"), angle, 1e-4);
        EXPECT_EQ(RealOf(jewel, "image_index"), u);
        EXPECT_EQ(RealOf(jewel, "image_speed"), 0);
        EXPECT_EQ(RealOf(jewel, "depth"), 99);
        EXPECT_EQ(RealOf(jewel, "image_xscale"), 0.75);
        EXPECT_EQ(RealOf(jewel, "image_yscale"), 0.75);
        EXPECT_NEAR(RealOf(jewel, "center_x"), tempX + Sin360(angle) * 24, 1e-3);
        EXPECT_NEAR(RealOf(jewel, "center_y"), tempY + Cos360(angle) * 24, 1e-3);
        // Outside a whitening the tremble is a fixed offset of its phase.
        const double phase = RealOf(jewel, "shake_rot");
        EXPECT_NEAR(RealOf(jewel, "x"), tempX + Sin360(phase * 10) * 4 * Cos360(phase * 15), 1e-3);
        EXPECT_NEAR(RealOf(jewel, "y"), tempY + Cos360(phase * 20) * 4 * Sin360(phase * 25), 1e-3);
        Step();
        EXPECT_EQ(RealOf(jewel, "shake_rot"), phase);
        harness.Destroy(jewel);
    }
}

TEST_F(WingJewelStage, BladesFoldOutInTenStepsTheBeamSteadiesTheSwayAndRestFoldsBack)
{
    const int32_t jewel = Jewel(4);
    Step();
    SetOf(jewel, "blade_mode", 1);
    Step();
    EXPECT_EQ(RealOf(jewel, "invincible"), 3);
    EXPECT_NEAR(RealOf(jewel, "juel_rot_scale"), 0.9, 1e-9);
    EXPECT_NEAR(RealOf(jewel, "balde_scale"), 0.1, 1e-9);
    Step(9);
    EXPECT_NEAR(RealOf(jewel, "juel_rot_scale"), 0, 1e-9);
    EXPECT_NEAR(RealOf(jewel, "balde_scale"), 1, 1e-9);
    Step();
    EXPECT_NEAR(RealOf(jewel, "balde_scale"), 1, 1e-9) << "no further than whole";
    Step(); // the tilt of the full blade, read after this step's fold
    const double sway = Sin360(7 * 5 + 2 * 56) * 10;
    EXPECT_NEAR(RealOf(jewel, "image_angle"), sway * RealOf(jewel, "juel_rot_scale") + 40, 1e-4);

    // The beam over blades keeps them hurting and the blade where it stands.
    SetOf(jewel, "balde_scale", 0.6);
    SetOf(jewel, "beam_mode", 1);
    Step(5);
    EXPECT_EQ(RealOf(jewel, "invincible"), 3);
    EXPECT_EQ(RealOf(jewel, "balde_scale"), 0.6);

    // Back to rest: harmless, the sway back in ten steps; then the beam brings it to half in
    // five steps and holds it there.
    SetOf(jewel, "beam_mode", 0);
    SetOf(jewel, "blade_mode", 0);
    Step(10);
    EXPECT_EQ(RealOf(jewel, "invincible"), 2);
    EXPECT_NEAR(RealOf(jewel, "juel_rot_scale"), 1, 1e-9);
    EXPECT_NEAR(RealOf(jewel, "balde_scale"), 0, 1e-9);
    SetOf(jewel, "beam_mode", 1);
    Step(5);
    EXPECT_NEAR(RealOf(jewel, "juel_rot_scale"), 0.5, 1e-9);
    Step(5);
    EXPECT_NEAR(RealOf(jewel, "juel_rot_scale"), 0.5, 1e-9);
    EXPECT_EQ(RealOf(jewel, "invincible"), 2);
}

TEST_F(WingJewelStage, AJewelHurtsThePlayerOnlyAsABladeAndTheKnivesNeverHurtIt)
{
    // The boss's trail laid so that pair 0 hangs on the player.
    harness.Destroy(boss);
    Boss({PlayerX(), PlayerY() - 16, 100, 0, 0, std::vector<double>(21, 0), 0});
    const int32_t jewel = Jewel(0);
    Step(3);
    const double hp = GlobalReal("hp");
    Step(3);
    EXPECT_EQ(GlobalReal("hp"), hp) << "resting jewels are harmless";
    EXPECT_EQ(PlayerReal("knock_back"), 0);
    SetOf(jewel, "blade_mode", 1);
    Step(3);
    EXPECT_EQ(GlobalReal("hp"), hp - std::max(45 - PlayerReal("def_power"), 1.0));
    EXPECT_EQ(PlayerReal("knock_back"), 1);

    const int32_t knife = harness.Create("player_bullet", RealOf(jewel, "x") - 10, RealOf(jewel, "y"));
    SetOf(knife, "dir", 0);
    Step(3);
    EXPECT_EQ(RealOf(jewel, "enemy_hp"), 20);
    EXPECT_EQ(RealOf(jewel, "damage_flash"), 0);
}

TEST_F(WingJewelStage, WhiteningTakesItsTimeSlowedHeldInAStopAndIsReportedForOneStep)
{
    const int32_t jewel = Jewel(2);
    Step();
    SetOf(jewel, "white_on", 1);
    harness.ClearCalls();
    Step(120);
    EXPECT_NEAR(RealOf(jewel, "white_alpha"), 1, 1e-9);
    EXPECT_EQ(RealOf(jewel, "white_out"), 0);
    EXPECT_NEAR(RealOf(jewel, "shake_scale"), 1, 1e-9);
    // The overlay: the white silhouette in fog at the jewel's alpha, after its own draw.
    const std::vector<GameHarnessCall> overlay = CallsWith("draw_sprite_ext", 534);
    ASSERT_EQ(overlay.size(), 120u);
    const GameHarnessCall& last = overlay.back();
    EXPECT_EQ(last.args[1].real, 1);
    EXPECT_DOUBLE_EQ(last.args[2].real, RealOf(jewel, "x"));
    EXPECT_NEAR(last.args[8].real, 1, 1e-9);
    EXPECT_GE(CallNamesIn(last.frame, {"gpu_set_fog"}).size(), 2u);
    Step();
    EXPECT_EQ(RealOf(jewel, "white_out"), 1);
    EXPECT_EQ(RealOf(jewel, "white_on"), 0);
    EXPECT_EQ(RealOf(jewel, "white_alpha"), 0);
    Step();
    EXPECT_EQ(RealOf(jewel, "white_out"), 0) << "reported once";
    EXPECT_EQ(CallsWith("draw_sprite_ext", 534).size(), 120u);

    // In a stop nothing whitens, moves or folds.
    SetOf(jewel, "white_on", 1);
    Step(10);
    StopPastStartUp();
    const double alpha = RealOf(jewel, "white_alpha"), x = RealOf(jewel, "x");
    SetOf(jewel, "blade_mode", 1);
    SetOf(boss, "juel_rot", 40);
    Step(20);
    EXPECT_EQ(RealOf(jewel, "white_alpha"), alpha);
    EXPECT_EQ(RealOf(jewel, "x"), x);
    EXPECT_EQ(RealOf(jewel, "balde_scale"), 0);
    EXPECT_EQ(RealOf(jewel, "invincible"), 2);
}

TEST_F(WingJewelStage, InSlowMotionWhiteningTakesTwiceAsLongAndTheFoldsDoNot)
{
    SlowMotionOn();
    ASSERT_EQ(GlobalReal("slow_speed"), 0.5);
    const int32_t jewel = Jewel(3);
    Step();
    SetOf(jewel, "white_on", 1);
    SetOf(jewel, "blade_mode", 1);
    const double phase = RealOf(jewel, "shake_rot");
    Step(10);
    EXPECT_NEAR(RealOf(jewel, "balde_scale"), 1, 1e-9);
    Step(50);
    EXPECT_NEAR(RealOf(jewel, "white_alpha"), 60.0 / 240, 1e-9);
    EXPECT_NEAR(RealOf(jewel, "shake_rot"), phase + 30, 1e-9);
    EXPECT_EQ(GlobalReal("slow_speed"), 0.5) << "slow all along";
}

TEST_F(WingJewelStage, WithTheBossGoneEveryJewelRemovesItselfOnItsNextStep)
{
    const int32_t first = Jewel(0), second = Jewel(13);
    Step();
    harness.Destroy(boss);
    Step();
    EXPECT_FALSE(Alive(first));
    EXPECT_FALSE(Alive(second));
    // A jewel made with no boss at all goes the same way.
    const int32_t orphan = harness.Create("QVenemy_0_71", PlayerX() + 100, PlayerY() - 100, 800);
    Step();
    EXPECT_FALSE(Alive(orphan));
}
} // namespace
#endif
