// The boss's bursting drop and its fragments on the time-stop stage: their records; the launch
// heading toward the point 32 pixels above the player held in the cone its `two_dir` names;
// the flight of 205 pixels over 40 steps, the fall and the burst on the floor line into seven
// fragments with a shake and a sound; a fragment's throw, spin and removal 400 pixels below
// the view's top, harmless when it shows frame 5.
#include <cmath>
#include <vector>

#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Checks a thrown drop and the fragments it breaks into against a model of their motion, advanced
// in step with the game. A drop is created, given its facing, and picks its heading once, in its
// first step; after that its speed runs out, it falls, and its burst creates the fragments where
// it ended. The fragment test makes its own fragment and overwrites the random values, so that its
// path can be computed. Headings run from 0 for down to 90 for right.
constexpr double BURST_DEGREE = 0.017453292519943295;
constexpr double BURST_SOUND = 16;

class BurstingDropStage : public TestShotStage
{
  protected:
    void SetUp() override { BootShots(); }
    // A drop as the boss throws it, with its facing.
    int32_t Drop(double x, double y, double twoDir)
    {
        const int32_t drop = harness.Create("QVenemy_0_34", x, y, 0);
        // The Create leaves two_dir at 0 and the first step fixes the heading, so the facing must
        // be set between the two.
        SetOf(drop, "two_dir", twoDir);
        return drop;
    }
};

TEST_F(BurstingDropStage, TheCreatesSetTheirRecords)
{
    const int32_t drop = harness.Create("QVenemy_0_34", 960, 600, 0);
    const int32_t fragment = harness.Create("QVenemy_0_35", 960, 600, 0);
    struct
    {
        int32_t id;
        const char* variable;
        double value;
    } const cases[] = {
        {drop, "enemy_hp", 20},      {drop, "enemy_atk", 26},      {drop, "experience", 2},
        {drop, "invincible", 3},     {drop, "atk_on", 0},          {drop, "set_dir", 0},
        {drop, "des_anim", 0},       {drop, "y_set_bottom", 1056}, {drop, "gravity_C", 0},
        {drop, "dir_on", 0},         {drop, "two_dir", 0},         {drop, "move_speed", 10},
        {fragment, "enemy_hp", 20},  {fragment, "enemy_atk", 15},  {fragment, "experience", 2},
        {fragment, "invincible", 3}, {fragment, "atk_on", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(c.id, c.variable), c.value) << c.variable;
    struct
    {
        int32_t id;
        const char* variable;
        double low, high;
    } const ranges[] = {
        {drop, "enemy_mp", 1, 2},        {fragment, "enemy_mp", 1, 2},    {fragment, "x_velo", -1, 1},
        {fragment, "gravity_C", -8, -2}, {fragment, "rot_random", -2, 2}, {fragment, "image", 0, 5.5},
    };
    for (const auto& r : ranges)
    {
        const double value = RealOf(r.id, r.variable);
        EXPECT_TRUE(value >= r.low && value < r.high) << r.variable << " " << value;
    }
    // Together with the range above, a whole value means one of 0 to 5.
    EXPECT_EQ(RealOf(fragment, "image"), std::round(RealOf(fragment, "image")));
}

TEST_F(BurstingDropStage, ItLaunchesTowardTheAimHeldInTheConeItsFacingNames)
{
    // Facing 1 allows 225 to 315, on the left, and -1 allows 45 to 135, on the right; 0 is tried
    // with one aim and gives the same as 1. An aim inside the cone is kept, such as 60 or 300, and
    // one outside goes to the nearer edge, so 200 becomes 225. Straight behind, both edges are 135
    // degrees away: 90 then gives 225, and 270 gives 45.
    struct
    {
        double aim; // the heading from the drop to the point above the player
        double twoDir;
        double launch;
    } const cases[] = {
        {0, 1, 315},   {0, 0, 315},   {0, -1, 45},   {30, 1, 315},   {30, -1, 45},
        {60, -1, 60},  {90, 1, 225},  {90, -1, 90},  {180, -1, 135}, {180, 1, 225},
        {270, 1, 270}, {270, -1, 45}, {300, 1, 300}, {200, 1, 225},  {240, -1, 135},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.aim << " facing " << c.twoDir);
        const double ax = PlayerX(), ay = PlayerY() - 32;
        // Going back 80 pixels from the aim point along the heading makes the drop's aim exactly
        // c.aim. With the player at 991, aim 180 starts it lowest, at 991 - 32 + 80 = 1039, still
        // above 1056.
        const double x = ax - 80 * std::sin(c.aim * BURST_DEGREE);
        const double y = ay - 80 * std::cos(c.aim * BURST_DEGREE); // above the floor line
        const int32_t drop = Drop(x, y, c.twoDir);
        Step();
        EXPECT_EQ(RealOf(drop, "dir_on"), 1);
        EXPECT_NEAR(RealOf(drop, "set_dir"), c.launch, 1e-3);
        const double heading = RealOf(drop, "set_dir") * BURST_DEGREE;
        EXPECT_NEAR(RealOf(drop, "x"), x + 10 * std::sin(heading), 1e-3);
        EXPECT_NEAR(RealOf(drop, "y"), y + 10 * std::cos(heading), 1e-3);
        // Chosen once: the player moving changes nothing.
        const double launch = RealOf(drop, "set_dir");
        Place(PlayerX() + 100, 991);
        Step();
        EXPECT_EQ(RealOf(drop, "set_dir"), launch);
        harness.Destroy(drop);
        Place(SHOT_PLAYER_X, 991);
        Step(20); // she settles back
    }
}

TEST_F(BurstingDropStage, ItFliesTwoHundredFivePixelsFallsAndBurstsIntoSevenFragmentsOnTheFloorLine)
{
    const int32_t drop = Drop(900, 600, 1);
    harness.ClearCalls();
    double x = 900, y = 600, speed = 10, fall = 0;
    const double heading = 315 * BURST_DEGREE;
    int steps = 0;
    while (Alive(drop) && steps < 200)
    {
        Step();
        ++steps;
        // The move uses the speed before its cut, so the distances run 10, 9.75 and so on down to
        // 0.25, which add up to 205 over 40 steps.
        x += std::sin(heading) * speed;
        y += std::cos(heading) * speed;
        if (speed > 1e-5)
            speed -= 0.25;
        else if (fall < 8 - 1e-5)
            fall += 0.1;
        y += fall;
        // The model has already moved here, so x and y keep the burst position for the fragment
        // checks, and a removed drop is not read.
        if (!Alive(drop)) break;
        ASSERT_NEAR(RealOf(drop, "x"), x, 1e-2) << steps;
        ASSERT_NEAR(RealOf(drop, "y"), y, 1e-2) << steps;
        ASSERT_NEAR(RealOf(drop, "gravity_C"), fall, 1e-9) << steps;
        ASSERT_LT(y, 1056) << steps;
        if (steps == 40)
        {
            EXPECT_NEAR(std::hypot(x - 900, y - 600), 205, 1e-6);
        }
    }
    ASSERT_FALSE(Alive(drop));
    // The flight ends near 745; 79 steps of falling add 316, so the line is passed in step 119.
    EXPECT_GE(y, 1056);
    const std::vector<GameHarnessCall> fragments = Made("QVenemy_0_35");
    ASSERT_EQ(fragments.size(), 7u);
    for (const GameHarnessCall& made : fragments)
    {
        EXPECT_EQ(made.frame, harness.Frame());
        EXPECT_NEAR(made.args[0].real, x, 1e-2);
        EXPECT_NEAR(made.args[1].real, y, 1e-2);
        EXPECT_EQ(made.args[2].real, 0);
    }
    EXPECT_EQ(SoundsIn(harness.Frame()), std::vector<double>{BURST_SOUND});
    EXPECT_NE(harness.Get("scroll", "vertical_shake").real, 0);
}

TEST_F(BurstingDropStage, AFragmentIsThrownUpSpinsFallsAndGoesFourHundredBelowTheViewTop)
{
    struct
    {
        double image;
        double invincible;
    } const cases[] = {{2, 3}, {5, 2}, {0, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.image);
        const int32_t fragment = harness.Create("QVenemy_0_35", 900, 700, 0);
        SetOf(fragment, "x_velo", 0.5);
        SetOf(fragment, "gravity_C", -4);
        SetOf(fragment, "image", c.image);
        SetOf(fragment, "rot_random", 1.5);
        double x = 900, y = 700, fall = -4, angle = 0;
        int steps = 0;
        while (Alive(fragment) && steps < 200)
        {
            Step();
            ++steps;
            // The gain comes before the move, so a fragment starting at -4 first rises 3.8. It is
            // 38 pixels up, at 662, by step 19 and back at 700 in step 39.
            if (fall < 8 - 1e-5) fall += 0.2;
            y += fall;
            x += 0.5;
            angle += 1.5;
            if (!Alive(fragment)) break;
            ASSERT_NEAR(RealOf(fragment, "y"), y, 1e-2) << steps;
            ASSERT_NEAR(RealOf(fragment, "x"), x, 1e-2) << steps;
            ASSERT_EQ(RealOf(fragment, "image_index"), c.image) << steps;
            ASSERT_EQ(RealOf(fragment, "invincible"), c.invincible) << steps;
            ASSERT_NEAR(RealOf(fragment, "image_angle"), angle, 1e-3) << steps;
            ASSERT_LT(y, HudReal("yy") + 400) << steps;
        }
        EXPECT_FALSE(Alive(fragment));
        EXPECT_GE(y, HudReal("yy") + 400);
    }
}
} // namespace
#endif
