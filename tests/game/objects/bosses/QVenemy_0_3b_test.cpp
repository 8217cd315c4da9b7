// The ice boss's turning shot on the shot stage: its fields; the braking first leg and the
// speeding second leg with its sprite, depth, frames and star trail; the second leg's modes
// toward the player; the homing lean and the burst on the floor; the slide along the floor;
// both legs and the trail at half speed.
#include <cmath>
#include <vector>

#include "tests/game/objects/bosses/IceBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double TURNING_SHOT_STAR_SPREAD = 8;
constexpr double TURNING_SHOT_LIGHT_BLUE = 157 + 228 * 256 + 255 * 65536;

class TurningShotStage : public IceBossStage
{
  protected:
    void SetUp() override { BootIceBoss(); }
    // A shot as the boss leaves it: depth 110 (behind the boss at 100) and its two legs.
    int32_t TurningShot(double x, double y, double firstDir, double secondDir, bool homing = false)
    {
        const int32_t shot = Attack("QVenemy_0_3b", x, y, 110);
        SetOf(shot, "first_dir", firstDir);
        SetOf(shot, "second_dir", secondDir);
        if (homing) SetOf(shot, "is_homing", 1);
        return shot;
    }
};

TEST_F(TurningShotStage, ItsCreateSetsItsOwnFields)
{
    const int32_t shot = harness.Create("QVenemy_0_3b", PlayerX() + 200, PlayerY() - 150, 110);
    const struct
    {
        const char* variable;
        double value;
    } cases[] = {
        {"y_set_bottom", 2464}, {"set_dir", 0}, {"set_speed", 5}, {"effect_count", 0}, {"first_dir", 0},
        {"second_dir", 0},      {"move", 0},    {"des", 0},       {"is_homing", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(shot, c.variable), c.value) << c.variable;
}

TEST_F(TurningShotStage, ItBrakesTwentyFiveStepsThenSpeedsUpSidewaysToFifteenTrailingAStarEveryFourSteps)
{
    const double x0 = PlayerX() - 300, y0 = PlayerY() - 100;
    const int32_t shot = TurningShot(x0, y0, 180, 90);
    harness.ClearCalls();
    const int64_t start = harness.Frame();
    // The first step moves along the heading it was made with (down), then up along `first_dir`.
    double x = x0, y = y0 + 5, speed = 4.8;
    Step();
    for (int step = 2; step <= 100; ++step)
    {
        Step();
        if (step <= 25)
        {
            y -= speed;
            speed -= 0.2;
        }
        else
        {
            x += speed;
            if (speed < 15 - 1e-5) speed += 0.2;
        }
        ASSERT_NEAR(RealOf(shot, "x"), x, 1e-3) << step;
        ASSERT_NEAR(RealOf(shot, "y"), y, 1e-3) << step;
        ASSERT_NEAR(RealOf(shot, "set_speed"), std::max(speed, 0.0), 1e-6) << step;
        ASSERT_EQ(RealOf(shot, "move"), step >= 26 ? 1 : 0) << step;
        ASSERT_EQ(RealOf(shot, "set_dir"), step >= 26 ? 90 : 180) << step;
        ASSERT_EQ(RealOf(shot, "image_angle"), 180) << step;
        ASSERT_EQ(RealOf(shot, "depth"), step >= 21 ? 0 : 110) << step;
        for (const GameHarnessCall& star : MadeIn("brell_star_effect", harness.Frame()))
        {
            EXPECT_EQ(RealOf(MadeId(star), "move_speed"), 0.5) << step;
            EXPECT_EQ(star.args[2].real, -10) << "in front of the shot at depth 0";
            EXPECT_LE(std::fabs(star.args[0].real - RealOf(shot, "x")), TURNING_SHOT_STAR_SPREAD);
            EXPECT_LE(std::fabs(star.args[1].real - RealOf(shot, "y")), TURNING_SHOT_STAR_SPREAD);
        }
    }
    EXPECT_NEAR(RealOf(shot, "set_speed"), 15, 1e-6);
    EXPECT_EQ(RealOf(shot, "image_index"), 9) << "its frames played once";
    EXPECT_EQ(RealOf(shot, "image_speed"), 0);

    std::vector<int64_t> starSteps;
    for (const GameHarnessCall& star : Made("brell_star_effect"))
        starSteps.push_back(star.frame - start);
    std::vector<int64_t> expected;
    for (int64_t step = 26; step <= 100; step += 4)
        expected.push_back(step);
    EXPECT_EQ(starSteps, expected);
}

TEST_F(TurningShotStage, TheSecondLegsModesAimAtThePlayerWithinALowerQuarter)
{
    // The shot stands 55 pixels above where it is made (5 down, then 60 up); the point it aims
    // at is 32 above the player's origin.
    const double tx = PlayerX(), ty = PlayerY() - 32;
    struct
    {
        const char* name;
        double mode, standX, standY, secondDir;
    } const cases[] = {
        {"left-down, the player above: straight left", -45, tx, ty + 100, 270},
        {"left-down, the player to the lower left: at her", -45, tx + 100, ty - 100, 315},
        {"left-down, the player to the right: straight down", -45, tx - 100, ty, 0},
        {"right-down, the player to the left: straight down", 45, tx + 100, ty, 0},
        {"right-down, the player to the lower right: at her", 45, tx - 100, ty - 100, 45},
        {"right-down, the player to the upper right: straight right", 45, tx - 100, ty + 100, 90},
        {"a side: kept", 90, tx + 100, ty, 90},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t shot = TurningShot(c.standX, c.standY + 55, 180, c.mode);
        SetOf(shot, "y_set_bottom", 5000);
        Step(25);
        ASSERT_EQ(RealOf(shot, "move"), 0);
        EXPECT_EQ(RealOf(shot, "second_dir"), c.mode);
        Step();
        ASSERT_EQ(RealOf(shot, "move"), 1);
        EXPECT_NEAR(RealOf(shot, "second_dir"), c.secondDir, 1e-3);
        EXPECT_NEAR(RealOf(shot, "set_dir"), c.secondDir, 1e-3);
        EXPECT_NEAR(RealOf(shot, "image_angle"), c.secondDir + 90, 1e-3);
        harness.Destroy(shot);
    }
    // On a quarter's edge (a shot made standing): 135, up and right, is the left's; 225, up and
    // left, is the down's.
    struct
    {
        double mode, dx, secondDir;
    } const edges[] = {{-45, -100, 270}, {45, 100, 0}};
    for (const auto& e : edges)
    {
        SCOPED_TRACE(e.mode);
        const int32_t shot = TurningShot(tx + e.dx, ty + 100, 180, e.mode);
        SetOf(shot, "set_speed", 0);
        SetOf(shot, "y_set_bottom", 5000);
        Step();
        ASSERT_EQ(RealOf(shot, "move"), 1);
        EXPECT_EQ(RealOf(shot, "second_dir"), e.secondDir);
        harness.Destroy(shot);
    }
}

TEST_F(TurningShotStage, AHomingShotLeansADegreeTowardThePlayerAndBurstsOnceOnTheFloor)
{
    // Flying right, high above the player and left of her: the lean is one degree down toward her.
    const int32_t flying = TurningShot(PlayerX() - 300, PlayerY() - 200, 90, 90, true);
    SetOf(flying, "y_set_bottom", 5000);
    Step(3);
    EXPECT_NEAR(RealOf(flying, "set_dir"), 89, 1e-9);
    harness.Destroy(flying);

    // One that reaches the floor line exactly (5 down in its first step) has landed.
    const int32_t exact = TurningShot(PlayerX() + 100, FLOOR_TOP - 100, 0, -45, true);
    SetOf(exact, "y_set_bottom", FLOOR_TOP - 95);
    Step();
    EXPECT_FALSE(Alive(exact)) << "bursts on the floor line";

    // Falling onto the floor in its first leg.
    const double x = PlayerX() + 200;
    const int32_t shot = TurningShot(x, FLOOR_TOP - 30, 0, -45, true);
    ClearShake();
    ClearRequests();
    harness.ClearCalls();
    int steps = 0;
    while (Alive(shot) && steps < 20)
    {
        Step();
        ++steps;
    }
    ASSERT_FALSE(Alive(shot));
    const std::vector<GameHarnessCall> rings = Made("white_ring");
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_NEAR(rings[0].args[0].real, x, 1) << "leaning toward her";
    EXPECT_GE(rings[0].args[1].real, FLOOR_TOP);
    EXPECT_EQ(rings[0].args[2].real, 0);
    EXPECT_EQ(RealOf(MadeId(rings[0]), "color"), TURNING_SHOT_LIGHT_BLUE);
    EXPECT_GT(Shake(), 0.5);
    EXPECT_EQ(Request("loop_audio_08"), 1);
    EXPECT_EQ(Request("loop_audio_34"), 1);
}

TEST_F(TurningShotStage, AnyOtherShotIsHeldSixteenAboveTheFloorAndSlidesAlongIt)
{
    const double x = PlayerX() + 150;
    const int32_t shot = TurningShot(x, FLOOR_TOP - 40, 0, 90);
    Step(26);
    EXPECT_EQ(RealOf(shot, "y"), FLOOR_TOP - 16);
    EXPECT_EQ(RealOf(shot, "x"), x);
    EXPECT_EQ(RealOf(shot, "move"), 1);
    Step(10);
    EXPECT_EQ(RealOf(shot, "y"), FLOOR_TOP - 16);
    EXPECT_NEAR(RealOf(shot, "x"), x + 0.2 * (1 + 10) * 10 / 2, 1e-3);
    EXPECT_TRUE(Made("white_ring").empty());
}

TEST_F(TurningShotStage, AtHalfSpeedTheFirstLegTakesFiftyStepsAndTheTrailDropsAStarEveryEight)
{
    SlowMotionOn();
    RemoveKnives();
    const int32_t shot = TurningShot(PlayerX() - 300, PlayerY() - 100, 180, 90);
    harness.ClearCalls();
    const int64_t start = harness.Frame();
    Step(50);
    EXPECT_EQ(RealOf(shot, "move"), 0);
    EXPECT_NEAR(RealOf(shot, "set_speed"), 0, 1e-6);
    Step();
    EXPECT_EQ(RealOf(shot, "move"), 1);
    EXPECT_NEAR(RealOf(shot, "set_speed"), 0.1, 1e-6);
    Step(25);
    std::vector<int64_t> starSteps;
    for (const GameHarnessCall& star : Made("brell_star_effect"))
        starSteps.push_back(star.frame - start);
    EXPECT_EQ(starSteps, (std::vector<int64_t>{52, 60, 68, 76}));
}
} // namespace
#endif
