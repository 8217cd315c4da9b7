// The boss's corner-turning shot on the time-stop stage: its record, the dropped shot falling
// to 32 pixels above the player and turning toward her with one ring and shake, and the
// sideways shot flying toward her until level with her, then falling (straight down once it
// has been on both sides of her).
#include <vector>

#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double CORNER_RING_LOOK = 366;

class CornerShotStage : public TestShotStage
{
  protected:
    void SetUp() override { BootShots(); }
    int32_t Corner(double x, double y, double sideMode)
    {
        const int32_t shot = harness.Create("QVenemy_0_30", x, y, 300);
        if (sideMode) SetOf(shot, "side_mode", sideMode);
        return shot;
    }
    // The rings made so far: each at the shot's place above it, with the ring look.
    size_t Rings(int32_t shot)
    {
        const std::vector<GameHarnessCall> rings = Made("pemrith_bullet_ring_ob");
        for (const GameHarnessCall& ring : rings)
        {
            EXPECT_EQ(ring.args[2].real, RealOf(shot, "depth") - 50);
            EXPECT_EQ(RealOf(MadeId(ring), "sprite_index"), CORNER_RING_LOOK);
        }
        return rings.size();
    }
};

TEST_F(CornerShotStage, TheCreateSetsItsRecord)
{
    const int32_t shot = harness.Create("QVenemy_0_30", 960, 600, 300);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 20}, {"enemy_atk", 25}, {"experience", 2}, {"invincible", 3}, {"atk_on", 0},
        {"des_anim", 0},  {"side_mode", 0},  {"side_down", 0},  {"left_on", 0},    {"right_on", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(shot, c.variable), c.value) << c.variable;
    const double mp = RealOf(shot, "enemy_mp");
    EXPECT_TRUE(mp >= 1 && mp < 2) << mp;
}

TEST_F(CornerShotStage, DroppedItFallsToAboveThePlayerAndTurnsTowardHerOnce)
{
    const double px = PlayerX(), py = PlayerY();
    const int32_t shot = Corner(px + 100, 700, 0);
    double y = 700;
    int steps = 0;
    while (RealOf(shot, "left_on") == 0 && steps < 100)
    {
        Step();
        ++steps;
        y += 6;
        ASSERT_EQ(RealOf(shot, "y"), y) << steps;
        EXPECT_EQ(RealOf(shot, "x"), px + 100) << "through walls, straight down";
        EXPECT_EQ(RealOf(shot, "image_angle"), -90) << "pointing down";
    }
    EXPECT_GE(y, py - 32);
    EXPECT_LT(y - 6, py - 32) << "the first step at or below the mark";
    EXPECT_EQ(RealOf(shot, "right_on"), 0);
    EXPECT_EQ(Rings(shot), 1u);
    Step(3);
    EXPECT_EQ(RealOf(shot, "x"), px + 100 - 18);
    EXPECT_EQ(RealOf(shot, "y"), y);
    EXPECT_EQ(RealOf(shot, "image_angle"), -180);
    EXPECT_EQ(Rings(shot), 1u);
}

TEST_F(CornerShotStage, SentSidewaysItFliesTowardThePlayerUntilLevelThenFalls)
{
    struct
    {
        double dx; // its x less the player's at the start
        int sideSteps;
        // Whether it turns down already past her x (else level with it, so that it goes on one
        // more step on her side, which it is still on).
        bool past;
    } const cases[] = {{0, 1, true}, {-60, 10, true}, {60, 10, false}};
    for (const auto& c : cases)
    {
        const double px = PlayerX();
        const int32_t shot = Corner(px + c.dx, 800, 1);
        harness.ClearCalls();
        int steps = 0;
        while (RealOf(shot, "side_down") == 0 && steps < 40)
        {
            Step();
            ++steps;
        }
        EXPECT_EQ(steps, c.sideSteps) << c.dx;
        EXPECT_EQ(RealOf(shot, "y"), 800) << c.dx << ": it turns down in that step";
        EXPECT_EQ(Rings(shot), 1u) << c.dx;
        double x = RealOf(shot, "x");
        double y = 800;
        if (!c.past)
        {
            Step();
            x -= 6;
            y += 6;
            EXPECT_EQ(RealOf(shot, "x"), x) << c.dx;
            EXPECT_EQ(RealOf(shot, "left_on") + RealOf(shot, "right_on"), 1) << c.dx;
        }
        Step();
        EXPECT_EQ(RealOf(shot, "left_on") + RealOf(shot, "right_on"), 2) << c.dx << ": on both sides, both";
        EXPECT_EQ(RealOf(shot, "x"), x) << c.dx << ": straight down";
        EXPECT_EQ(RealOf(shot, "y"), y + 6) << c.dx;
        EXPECT_EQ(Rings(shot), 1u) << c.dx;
        harness.Destroy(shot);
    }
}
} // namespace
#endif
