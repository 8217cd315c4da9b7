// The floating spitter on the test stage: its record, one hovering step (its look and facing,
// the push of its drift, the anchor, the bob and the target's turn), no spitting while it moves
// fast across, the spitting of thirteen shots from its mouth while it hangs still, and the
// free-space probes before its mouth that a block below, right of or above hold the attack off
// with (one on its left does not).
#include <cmath>
#include <vector>

#include "tests/support/TestEnemyStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double SPITTER_HOVER = 405, SPITTER_SPIT = 406;

class SpitterStage : public TestEnemyStage
{
  protected:
    void SetUp() override { BootEnemiesAlone(); }
    // A spitter on the player's right, in the open air above the hall, that will not spit for a
    // while.
    int32_t Spitter()
    {
        const int32_t spitter =
            harness.Create("QVenemy_0_42", PlayerReal("x") + 160, PlayerReal("y") - 200, 500);
        SetOf(spitter, "attack_count", -1000);
        return spitter;
    }
    static double Sin360(double a) { return std::sin(a * M_PI / 180); }
    static double Cos360(double a) { return std::cos(a * M_PI / 180); }
};

TEST_F(SpitterStage, TheCreateSetsItsRecord)
{
    const int32_t spitter = harness.Create("QVenemy_0_42", 900, 850, 500);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 43},     {"enemy_atk", 20},     {"experience", 2.5},
        {"invincible", 0},    {"frame_on", 0},       {"attack", 0},
        {"attack_count2", 0}, {"move_dis_x", 0},     {"move_dis_y", 0},
        {"move_x", 0},        {"move_y", 0},         {"temp_x", 900},
        {"temp_y", 850},      {"huwahuwa_round", 0}, {"image_blend", 16777215},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(spitter, c.variable), c.value) << c.variable;
    const double wait = RealOf(spitter, "attack_count"), turn = RealOf(spitter, "random_r"),
                 mp = RealOf(spitter, "enemy_mp");
    EXPECT_TRUE(wait >= -200 && wait <= 100) << wait;
    EXPECT_TRUE(turn >= 0 && turn <= 360) << turn;
    EXPECT_TRUE(mp >= 6 && mp < 7) << mp;
}

TEST_F(SpitterStage, AHoveringStepPushesItsDriftTurnsItsTargetAndBobs)
{
    const int32_t spitter = Spitter();
    const double x0 = RealOf(spitter, "x"), y0 = RealOf(spitter, "y"), turn = RealOf(spitter, "random_r");
    Step();
    EXPECT_EQ(RealOf(spitter, "depth"), 0);
    EXPECT_EQ(RealOf(spitter, "sprite_index"), SPITTER_HOVER);
    EXPECT_EQ(RealOf(spitter, "image_xscale"), 1) << "on her right";
    const double px = PlayerReal("x"), py = PlayerReal("y");
    EXPECT_NEAR(RealOf(spitter, "move_dis_x"), px + 160 + 16 * Sin360(turn), 1e-6);
    EXPECT_NEAR(RealOf(spitter, "move_dis_y"), py - 80 + 64 * Cos360(turn), 1e-6);
    EXPECT_LT(y0, RealOf(spitter, "move_dis_y"));
    const double dx = (RealOf(spitter, "move_dis_x") - x0) * 0.02,
                 dy = (RealOf(spitter, "move_dis_y") - y0) * 0.02;
    const double vx = std::fabs(dx) > 1e-5 ? (dx < 0 ? -0.1 : 0.1) : dx;
    const double vy = std::fabs(dy) > 1e-5 ? (dy < 0 ? -0.02 : 0.02) : dy;
    EXPECT_NEAR(RealOf(spitter, "move_x"), vx, 1e-9);
    EXPECT_NEAR(RealOf(spitter, "move_y"), vy, 1e-9);
    EXPECT_NEAR(RealOf(spitter, "temp_x"), x0 + vx, 1e-9);
    EXPECT_NEAR(RealOf(spitter, "temp_y"), y0 + vy, 1e-9);
    EXPECT_EQ(RealOf(spitter, "huwahuwa_round"), 1);
    EXPECT_NEAR(RealOf(spitter, "random_r"), turn + 2, 1e-9);
    EXPECT_NEAR(RealOf(spitter, "x"), x0 + vx + 5 * Sin360(1), 1e-3);
    EXPECT_NEAR(RealOf(spitter, "y"), y0 + vy + 10 * Cos360(2), 1e-3);
}

TEST_F(SpitterStage, MovingSidewaysAtFourPixelsAStepOrMoreItHoldsItsSpitBack)
{
    // 220 right of its target and under way towards it: its drift keeps it 4 or more across.
    const int32_t spitter =
        harness.Create("QVenemy_0_42", PlayerReal("x") + 380, PlayerReal("y") - 200, 500);
    SetOf(spitter, "move_x", -4.3);
    SetOf(spitter, "attack_count", 149.5);
    Step();
    EXPECT_LE(RealOf(spitter, "move_x"), -4);
    EXPECT_EQ(RealOf(spitter, "attack"), 0);
    EXPECT_EQ(RealOf(spitter, "attack_count"), 150.5);
}

TEST_F(SpitterStage, ItHangsStillAndSpitsThirteenShotsFromItsMouth)
{
    const int32_t spitter = Spitter();
    Step(3);
    SetOf(spitter, "attack_count", 149.5);
    Step();
    ASSERT_EQ(RealOf(spitter, "attack"), 1);
    const double x = RealOf(spitter, "x"), y = RealOf(spitter, "y");
    harness.ClearCalls();
    for (int count = 1; count <= 70; ++count)
    {
        Step();
        if (count < 70)
        {
            ASSERT_EQ(RealOf(spitter, "attack"), 1) << count;
        }
        EXPECT_EQ(RealOf(spitter, "sprite_index"), SPITTER_SPIT) << count;
        EXPECT_EQ(RealOf(spitter, "x"), x) << count;
        EXPECT_EQ(RealOf(spitter, "y"), y) << count;
    }
    EXPECT_EQ(RealOf(spitter, "attack"), 0);
    const double wait = RealOf(spitter, "attack_count");
    EXPECT_TRUE(wait >= -100 && wait <= 0) << wait;
    const std::vector<GameHarnessCall> shots = Made("QVenemy_0_43");
    ASSERT_EQ(shots.size(), 13u);
    const int64_t first = shots[0].frame;
    for (size_t i = 0; i < shots.size(); ++i)
    {
        EXPECT_EQ(shots[i].frame, first + 5 * static_cast<int64_t>(i)) << i;
        EXPECT_EQ(shots[i].args[0].real, x - 26) << i;
        EXPECT_EQ(shots[i].args[1].real, y + 3) << i;
        EXPECT_EQ(shots[i].args[2].real, -10) << i;
    }
    EXPECT_FALSE(FramesWith("audio_play_sound", 134).empty()) << "the spit sound";
}

TEST_F(SpitterStage, ABlockBelowRightOfOrAboveItsMouthHoldsTheAttackOff)
{
    struct
    {
        const char* where;
        double dx, dy; // the block's corner from the mouth point
        double attacks;
    } const cases[] = {
        {"below", -4, 12, 0}, {"right", 12, -4, 0}, {"above", -4, -44, 0},
        {"left", -44, -4, 1}, {"none", 0, 0, 1},
    };
    for (const auto& c : cases)
    {
        const int32_t spitter = Spitter();
        Step(2);
        const double mouthX = RealOf(spitter, "x") - 26, mouthY = RealOf(spitter, "y") + 3;
        int32_t block = NOONE;
        if (c.dx != 0 || c.dy != 0) block = harness.Create("collision_static", mouthX + c.dx, mouthY + c.dy);
        SetOf(spitter, "attack_count", 149.5);
        Step();
        EXPECT_EQ(RealOf(spitter, "attack"), c.attacks) << c.where;
        if (block != NOONE) harness.Destroy(block);
        harness.Destroy(spitter);
    }
}
} // namespace
#endif
