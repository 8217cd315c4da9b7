// The returning shot on the time-stop stage: its record, the flight out at 10 a step spinning
// until it leaves the screen, the turn (shake and sound, one more step on its old heading), the
// way back through a wall to its thrower that ends the thrower's attack, a start inside a wall
// and the homing on the point above the thrower, the explosion when the thrower is gone, and
// three tenths of the speed in slow time.
#include <cmath>
#include <vector>

#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double RETURNER_TURN_SOUND = 132;

class ReturnerStage : public TestShotStage
{
  protected:
    void SetUp() override { BootShots(); }
    // A thrower that stands and decides nothing for a long while, in its attack as it is while
    // its shot is out.
    int32_t Thrower(double x, double y)
    {
        const int32_t thrower = harness.Create("QVenemy_0_25", x, y, 500);
        SetOf(thrower, "system_random", 1000);
        SetOf(thrower, "attack_on", 1);
        SetOf(thrower, "attack_count", 60);
        SetOf(thrower, "sprite_anim", 341);
        return thrower;
    }
    // A shot as the thrower makes it: at its origin, depth 0, its heading and thrower set.
    int32_t Returner(double x, double y, double heading, int32_t thrower)
    {
        const int32_t shot = harness.Create("QVenemy_0_26", x, y, 0);
        SetOf(shot, "set_dir", heading);
        SetOf(shot, "return_object", thrower);
        return shot;
    }
};

TEST_F(ReturnerStage, TheCreateSetsItsRecord)
{
    const int32_t shot = harness.Create("QVenemy_0_26", 960, 600, 0);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 20},      {"enemy_atk", 20},     {"experience", 2},     {"invincible", 3},
        {"atk_on", 0},         {"set_dir", 0},        {"des_anim", 0},       {"smoke_anim_count", 0},
        {"move_speed", 10},    {"second_speed", 0},   {"effect_count", 0},   {"collision_on", 1},
        {"platform_move", 10}, {"x_move", 0},         {"y_move", 0},         {"gravity_C", 0},
        {"return_on", 0},      {"return_object", -1}, {"sprite_index", 970},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(shot, c.variable), c.value) << c.variable;
    const double mp = RealOf(shot, "enemy_mp");
    EXPECT_GE(mp, 1);
    EXPECT_LT(mp, 2);
    harness.SetGlobal("steam_china", 1);
    EXPECT_EQ(RealOf(harness.Create("QVenemy_0_26", 960, 600, 0), "sprite_index"), 344);
}

TEST_F(ReturnerStage, ItFliesOutSpinningUntilOffTheScreenThenComesBackThroughAWallAndEndsTheAttack)
{
    const double x0 = SHOT_PLAYER_X + 100;
    const int32_t thrower = Thrower(x0, 960);
    // A block on the way back, between the turn and the thrower.
    harness.Create("collision_static", x0 - 16, 850);
    const int32_t shot = Returner(x0, 800, 180, thrower);
    const double top = HudReal("yy");
    int out = 0;
    double y = 800;
    while (RealOf(shot, "return_on") == 0 && out < 100)
    {
        Step();
        ++out;
        y = static_cast<float>(y - 10);
        ASSERT_EQ(RealOf(shot, "y"), y) << out;
        EXPECT_EQ(RealOf(shot, "image_angle"), std::fmod(9.0 * out, 360)) << out;
    }
    EXPECT_EQ(out, static_cast<int>(std::ceil((800 - top) / 10))) << "the first step past the top";
    EXPECT_EQ(FramesWith("audio_play_sound", RETURNER_TURN_SOUND), (std::vector<int64_t>{harness.Frame()}));
    Step();
    EXPECT_EQ(RealOf(shot, "y"), static_cast<float>(y - 10)) << "one more step on its old heading";
    EXPECT_EQ(RealOf(shot, "set_dir"), 360) << "homing on the point above the thrower";

    int back = 0;
    while (Alive(shot) && back < 100)
    {
        EXPECT_EQ(RealOf(thrower, "attack_on"), 1) << back;
        Step();
        ++back;
    }
    EXPECT_FALSE(Alive(shot));
    EXPECT_GT(back, out) << "it came back the whole way, through the block";
    EXPECT_EQ(RealOf(thrower, "attack_on"), 0);
    EXPECT_EQ(RealOf(thrower, "sprite_anim"), 342);
    EXPECT_TRUE(Made("bomb_maker").empty());
}

TEST_F(ReturnerStage, AShotInsideAWallTurnsOnItsFirstStep)
{
    const int32_t thrower = Thrower(SHOT_PLAYER_X + 100, 960);
    const int32_t shot = Returner(SHOT_PLAYER_X + 100, FLOOR_TOP + 40, 90, thrower);
    Step();
    EXPECT_EQ(RealOf(shot, "return_on"), 1);
    EXPECT_EQ(RealOf(shot, "x"), SHOT_PLAYER_X + 110);
    // On the way back it homes on the point 16 above its thrower: from 20 to its right, 88
    // below that point.
    Step();
    ASSERT_EQ(RealOf(shot, "x"), SHOT_PLAYER_X + 120);
    EXPECT_NEAR(RealOf(shot, "set_dir"), std::atan2(88.0, -20.0) * 180 / M_PI + 90, 1e-4);
}

TEST_F(ReturnerStage, WithItsThrowerGoneItExplodesWhereItIsOnItsWayBack)
{
    const int32_t thrower = Thrower(SHOT_PLAYER_X + 100, 960);
    const int32_t shot = Returner(SHOT_PLAYER_X + 100, FLOOR_TOP + 40, 90, thrower);
    Step();
    ASSERT_EQ(RealOf(shot, "return_on"), 1);
    harness.Destroy(thrower);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(shot));
    const std::vector<GameHarnessCall> blasts = Made("bomb_maker");
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts[0].args[0].real, SHOT_PLAYER_X + 120);
    EXPECT_EQ(blasts[0].args[1].real, FLOOR_TOP + 40);
    EXPECT_EQ(blasts[0].args[2].real, 0);
}

TEST_F(ReturnerStage, InSlowTimeItFliesAtThreeTenths)
{
    SlowMotionOn();
    RemoveKnives();
    const int32_t thrower = Thrower(PlayerX() + 200, 960);
    const int32_t shot = Returner(PlayerX() + 200, 800, 90, thrower);
    Step();
    EXPECT_NEAR(RealOf(shot, "x"), PlayerX() + 203, 1e-9);
    Step();
    EXPECT_NEAR(RealOf(shot, "x"), PlayerX() + 206, 1e-9);
}
} // namespace
#endif
