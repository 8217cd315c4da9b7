// The cannons' straight shot on the time-stop stage: its record, its flight at 10 a step that
// carries no one and is never solid, the hit on a solid block (harmless from then on, the kick
// up, the drift back and the fall until well below the view), a start inside the floor, the
// slow time's three tenths of the speed and its platform flag by the player's height, and the
// time stop holding it with nothing to carry.
#include <vector>

#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double BOLT_HIT_SOUND = 131;

class BoltStage : public TestShotStage
{
  protected:
    void SetUp() override { BootShots(); }
    int32_t Bolt(double x, double y, double heading) { return Shot("QVenemy_0_24", x, y, heading); }
};

TEST_F(BoltStage, TheCreateSetsItsRecord)
{
    const int32_t bolt = harness.Create("QVenemy_0_24", 960, 600, 400);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 20}, {"enemy_atk", 24}, {"experience", 2},  {"invincible", 3},   {"atk_on", 0},
        {"set_dir", 0},   {"des_anim", 0},   {"move_speed", 10}, {"collision_on", 1}, {"platform_move", 10},
        {"x_move", 0},    {"y_move", 0},     {"gravity_C", 0},   {"down_through", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(bolt, c.variable), c.value) << c.variable;
    const double mp = RealOf(bolt, "enemy_mp");
    EXPECT_GE(mp, 1);
    EXPECT_LT(mp, 2);
    EXPECT_EQ(Of(bolt, "collision_Tiles"),
              harness.Call("layer_tilemap_get_id", {harness.Call("layer_get_id", {"collision_map"})}));
}

TEST_F(BoltStage, ItFliesLevelUntilABlockThenFallsBackHarmlesslyUntilWellBelowTheView)
{
    const double x0 = SHOT_PLAYER_X + 100, y0 = 900;
    // A 32-pixel block whose left edge the fourth step reaches.
    harness.Create("collision_static", x0 + 35, y0 - 16);
    const int32_t bolt = Bolt(x0, y0, 90);
    for (int step = 1; step <= 3; ++step)
    {
        Step();
        EXPECT_NEAR(RealOf(bolt, "x"), x0 + 10 * step, 1e-9) << step;
        EXPECT_NEAR(RealOf(bolt, "y"), y0, 1e-9) << step;
        EXPECT_EQ(RealOf(bolt, "image_index"), 1) << step;
        EXPECT_EQ(RealOf(bolt, "collision_on"), 0) << step << ": no platform in normal time";
        EXPECT_NEAR(RealOf(bolt, "x_move"), 10, 1e-9) << step;
        EXPECT_EQ(RealOf(bolt, "des_anim"), 0) << step;
    }
    EXPECT_TRUE(FramesWith("audio_play_sound", BOLT_HIT_SOUND).empty());
    Step();
    EXPECT_NEAR(RealOf(bolt, "x"), x0 + 40, 1e-9);
    EXPECT_EQ(RealOf(bolt, "des_anim"), 1);
    EXPECT_EQ(RealOf(bolt, "invincible"), 2) << "harmless from the hit on";
    EXPECT_EQ(RealOf(bolt, "gravity_C"), -3);
    EXPECT_EQ(RealOf(bolt, "depth"), 0);
    EXPECT_EQ(FramesWith("audio_play_sound", BOLT_HIT_SOUND), (std::vector<int64_t>{harness.Frame()}));

    // The fall: a kick of 3 up, 0.2 more down each step, 1 pixel back each step (positions are
    // kept in single precision), until it is 400 below the view's top as the HUD last drew it
    // (the shake moves the view).
    double x = x0 + 40, y = y0, fall = -3;
    for (int steps = 1; steps < 100; ++steps)
    {
        const double top = HudReal("yy");
        fall += 0.2;
        x = static_cast<float>(x - 1);
        y = static_cast<float>(y + fall);
        Step();
        if (y >= top + 400)
        {
            EXPECT_FALSE(Alive(bolt)) << steps;
            EXPECT_GT(steps, 20);
            return;
        }
        ASSERT_TRUE(Alive(bolt)) << steps;
        EXPECT_EQ(RealOf(bolt, "x"), x) << steps;
        EXPECT_EQ(RealOf(bolt, "y"), y) << steps;
        EXPECT_EQ(RealOf(bolt, "image_index"), 0) << steps;
    }
    ADD_FAILURE() << "never removed";
}

TEST_F(BoltStage, AShotStartingInsideTheFloorMovesOnceAndFallsBack)
{
    const int32_t bolt = Bolt(SHOT_PLAYER_X + 100, FLOOR_TOP + 20, 270);
    Step();
    EXPECT_NEAR(RealOf(bolt, "x"), SHOT_PLAYER_X + 90, 1e-9);
    EXPECT_EQ(RealOf(bolt, "des_anim"), 1);
    EXPECT_EQ(FramesWith("audio_play_sound", BOLT_HIT_SOUND).size(), 1u);
}

TEST_F(BoltStage, InSlowTimeItFliesAtThreeTenthsAndIsSolidOnlyForAPlayerWellAboveIt)
{
    SlowMotionOn();
    RemoveKnives();
    // The player on a block high over the floor, the shot in the air beside her.
    const double px = PlayerX(), py = 800;
    harness.Create("collision_static", px - 16, py + 1);
    Place(px, py);
    Step(2);
    ASSERT_EQ(PlayerY(), py);
    const int32_t bolt = Bolt(px + 200, py + 20, 270);
    SetOf(bolt, "collision_on", 0);
    Step();
    EXPECT_NEAR(RealOf(bolt, "x"), px + 197, 1e-9);
    EXPECT_EQ(RealOf(bolt, "image_index"), 0);
    EXPECT_NEAR(RealOf(bolt, "x_move"), -3, 1e-9) << "what a rider is carried by";
    // The player's height above the shot's origin, and what that leaves of the flag.
    struct
    {
        double above;
        double solid;
    } const cases[] = {{20, 1}, {7, 1}, {3, 0}, {7, 0}, {11, 1}, {-4, 0}};
    for (const auto& c : cases)
    {
        SetOf(bolt, "y", PlayerY() + c.above);
        Step();
        EXPECT_EQ(RealOf(bolt, "collision_on"), c.solid) << c.above;
    }
}

TEST_F(BoltStage, InATimeStopItHoldsStillAndCarriesNothing)
{
    const int32_t bolt = Bolt(SHOT_PLAYER_X + 150, 900, 90);
    StopPastStartUp();
    const double x = RealOf(bolt, "x");
    Step(5);
    EXPECT_EQ(RealOf(bolt, "x"), x);
    EXPECT_EQ(RealOf(bolt, "x_move"), 0);
    EXPECT_EQ(RealOf(bolt, "des_anim"), 0);
}
} // namespace
#endif
