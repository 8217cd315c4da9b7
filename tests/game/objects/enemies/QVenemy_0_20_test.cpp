// The lunging flier on the test stage: its record, the hover target beside and above the
// player and the steering towards it, the proximity box on the hover point and its timer that
// keeps what it gathered, the attack's still wind-up and eased 135-pixel lunge, waiting off the
// view, and the eight knives that kill it with grade-1 gems.
#include <cmath>
#include <vector>

#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestEnemyStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Checks a flier that keeps two positions: a hover point in temp_x and temp_y, steered towards a
// target near the player, and its place in x and y, which is the hover point plus a bob. Steps its
// hover point spends in a box by the player add up until an attack starts; the bob then freezes,
// the body lunges, and the hover point is moved to where the lunge ended. The target depends on a
// random phase, so expected values are worked out from the phase read before the step.
constexpr double LUNGER_OWN_SPRITE = 963, LUNGER_HOVERING = 352, LUNGER_ATTACKING = 353;
// The player's start.
constexpr double LUNGER_PLAYER_X = 720, LUNGER_PLAYER_Y = 991;

// Positions are kept in single precision.
constexpr double LUNGER_PLACE_TOLERANCE = 1e-3;

class LungerStage : public TestEnemyStage
{
  protected:
    // The game's own sine and cosine of degrees.
    double LungerSin(double degrees)
    {
        // Expected places are computed with these scripts rather than std::sin, which keeps
        // differences in rounding out of checks as tight as 1e-9.
        return Game_Script(psl_Script_sin360, nullptr, nullptr, degrees).Real();
    }
    double LungerCos(double degrees)
    {
        return Game_Script(psl_Script_cos360, nullptr, nullptr, degrees).Real();
    }

    void SetUp() override { BootEnemiesAlone(); }
    int32_t Lunger(double x, double y) { return harness.Create("QVenemy_0_20", x, y, 500); }
};

TEST_F(LungerStage, TheCreateSetsItsRecordWithTheHoverPointAtItsPlace)
{
    const int32_t lunger = Lunger(900, 880);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 38},
        {"enemy_id", 2},
        {"enemy_atk", 23},
        {"experience", 2.5},
        {"invincible", 0},
        {"damage_flash", 0},
        {"image_blend", 16777215},
        {"frame_on", 0},
        {"attack", 0},
        {"attack_sin", 0},
        {"attack_count", 0},
        {"move_dis_x", 0},
        {"move_dis_y", 0},
        {"move_x", 0},
        {"move_y", 0},
        {"temp_x", 900},
        {"temp_y", 880},
        {"huwahuwa_round", 0},
        {"sprite_index", LUNGER_OWN_SPRITE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(lunger, c.variable), c.value) << c.variable;
    EXPECT_EQ(Of(lunger, "enemy_name"), GameHarnessValue("nekomata"));
    // The phase may start anywhere from 0 up to, but not including, 360, so a test must not assume
    // a fixed one.
    const double phase = RealOf(lunger, "random_r");
    EXPECT_GE(phase, 0);
    EXPECT_LT(phase, 360);
    const double mp = RealOf(lunger, "enemy_mp");
    EXPECT_GE(mp, 5.7);
    EXPECT_LT(mp, 6.2);
}

TEST_F(LungerStage, ItSteersItsHoverPointTowardsATargetBesideAndAbovePlayerAndBobs)
{
    struct
    {
        double x, y;
        double facing, side;
    } const cases[] = {
        {900, 880, 1, 96},   // on her right
        {680, 800, -1, -96}, // on her left
    };
    for (const auto& c : cases)
    {
        const int32_t lunger = Lunger(c.x, c.y);
        // Must be read before the step, which uses this phase for the target and then adds 2 to
        // it.
        const double phase = RealOf(lunger, "random_r");
        Step();
        EXPECT_EQ(RealOf(lunger, "depth"), 0) << c.x;
        EXPECT_EQ(RealOf(lunger, "image_xscale"), c.facing) << c.x;
        // The phase sways the target by up to 16 pixels across and 64 up or down, so it lies 80 to
        // 112 pixels to her side and 6 to 134 above her.
        const double targetX = LUNGER_PLAYER_X + c.side + LungerSin(phase) * 16;
        const double targetY = LUNGER_PLAYER_Y - 70 + LungerCos(phase) * 64;
        EXPECT_NEAR(RealOf(lunger, "move_dis_x"), targetX, 1e-9) << c.x;
        EXPECT_NEAR(RealOf(lunger, "move_dis_y"), targetY, 1e-9) << c.x;
        // Far from it, each speed gains a step's worth towards it: 0.1 across, 0.05 up or down.
        const double moveX = targetX < c.x ? -0.1 : 0.1;
        const double moveY = targetY < c.y ? -0.05 : 0.05;
        EXPECT_NEAR(RealOf(lunger, "move_x"), moveX, 1e-12) << c.x;
        EXPECT_NEAR(RealOf(lunger, "move_y"), moveY, 1e-12) << c.x;
        EXPECT_NEAR(RealOf(lunger, "temp_x"), c.x + moveX, 1e-12) << c.x;
        EXPECT_NEAR(RealOf(lunger, "temp_y"), c.y + moveY, 1e-12) << c.x;
        EXPECT_EQ(RealOf(lunger, "huwahuwa_round"), 1) << c.x;
        EXPECT_NEAR(RealOf(lunger, "random_r"), phase + 2, 1e-9) << c.x;
        // The bob's angle has just gone from 0 to 1. Across it takes the sine of the angle, up and
        // down the cosine of twice the angle, which here adds about 0.09 and 9.99 pixels to the
        // hover point.
        EXPECT_NEAR(RealOf(lunger, "x"), c.x + moveX + LungerSin(1) * 5, LUNGER_PLACE_TOLERANCE) << c.x;
        EXPECT_NEAR(RealOf(lunger, "y"), c.y + moveY + LungerCos(2) * 10, LUNGER_PLACE_TOLERANCE) << c.x;
        EXPECT_EQ(RealOf(lunger, "sprite_index"), LUNGER_HOVERING) << c.x;
        harness.Destroy(lunger);
    }
    // Near the target the wanted speed (2 % of the way) is taken over as it is.
    const int32_t lunger = Lunger(900, 880);
    const double phase = RealOf(lunger, "random_r");
    // At -5 it is already faster than 2 % of the way asks for: with the target at 816 that is (816
    // - 900) * 0.02 = -1.68. The excess goes in a single step, while a gain in speed is limited to
    // 0.1 a step.
    SetOf(lunger, "move_x", -5);
    Step();
    const double targetX = LUNGER_PLAYER_X + 96 + LungerSin(phase) * 16;
    EXPECT_NEAR(RealOf(lunger, "move_x"), (targetX - 900) * 0.02, 1e-12);
}

TEST_F(LungerStage, TheProximityBoxIsTestedOnTheHoverPointWithBothEndsIncluded)
{
    struct
    {
        double dx, dy; // the hover point less the player's position
        double counted;
    } const cases[] = {
        {112, 0, 1}, {113, 0, 0}, {112, -40, 1}, {0, -41, 0}, {0, 1, 0}, {50, -20, 1},
    };
    for (const auto& c : cases)
    {
        // From rest the hover point moves at most 0.1 pixel in this step. The body itself ends
        // about 10 pixels below it, so in the -41 case it stands near -31, and still the step is
        // not counted.
        const int32_t lunger = Lunger(LUNGER_PLAYER_X + c.dx, LUNGER_PLAYER_Y + c.dy);
        Step();
        EXPECT_EQ(RealOf(lunger, "attack_count"), c.counted) << c.dx << "," << c.dy;
        harness.Destroy(lunger);
    }
}

TEST_F(LungerStage, TenStepsInTheBoxStartAnAttackOfTwentyNineStillStepsAndALungeOf135Pixels)
{
    // Its hover point in the box; five steps there, then away, and the count is kept.
    const int32_t lunger = Lunger(830, 960);
    // The hover point starts 110 pixels to her right and 31 above her, inside the limits of 112
    // and 40.
    Step(5);
    EXPECT_EQ(RealOf(lunger, "attack_count"), 5);
    // Lifts the hover point to 91 pixels above her, out of the box. Setting y instead would not
    // do, since the box looks at the hover point.
    SetOf(lunger, "temp_y", 900);
    Step(3);
    EXPECT_EQ(RealOf(lunger, "attack_count"), 5) << "kept while out of the box";
    SetOf(lunger, "temp_y", 960);
    // Counted steps six to nine; the attack must not have begun yet.
    Step(4);
    ASSERT_EQ(RealOf(lunger, "attack"), 0);
    Step();
    ASSERT_EQ(RealOf(lunger, "attack"), 1) << "the tenth counted step";
    EXPECT_EQ(RealOf(lunger, "attack_count"), 1) << "the attack counts in the same step";
    EXPECT_EQ(RealOf(lunger, "sprite_index"), LUNGER_ATTACKING);
    EXPECT_EQ(RealOf(lunger, "move_x"), 0);
    // The lunge is measured from the place where the body stopped, not from the hover point.
    const double startX = RealOf(lunger, "x"), startY = RealOf(lunger, "y");
    const double bob = RealOf(lunger, "huwahuwa_round");
    ASSERT_EQ(RealOf(lunger, "image_xscale"), 1) << "facing left, towards her";
    // The step that started the attack was its count 1, so this covers counts 2 to 29.
    for (int still = 2; still <= 29; ++still)
    {
        Step();
        EXPECT_EQ(RealOf(lunger, "x"), startX) << still;
        EXPECT_EQ(RealOf(lunger, "y"), startY) << still;
        EXPECT_EQ(RealOf(lunger, "attack_sin"), 0) << still;
    }
    EXPECT_EQ(RealOf(lunger, "huwahuwa_round"), bob) << "the bob is frozen";
    double lastX = startX;
    // Forty moving steps, counts 30 to 69, with x falling in each; the attack ends on count 70.
    for (int step = 30; step < 70; ++step)
    {
        Step();
        ASSERT_EQ(RealOf(lunger, "attack"), 1) << step;
        const double x = RealOf(lunger, "x");
        EXPECT_LT(x, lastX) << step << ": lunging left";
        lastX = x;
    }
    // The easing angle has nearly reached 90. As 135 times the sine of 89 degrees is 134.98, an
    // angle in this range fits the 0.1 allowed on the distance below.
    EXPECT_GT(RealOf(lunger, "attack_sin"), 89);
    EXPECT_LT(RealOf(lunger, "attack_sin"), 90);
    EXPECT_NEAR(startX - lastX, 135, 0.1);
    Step();
    EXPECT_EQ(RealOf(lunger, "attack"), 0) << "ended on its 70th step";
    EXPECT_EQ(RealOf(lunger, "attack_sin"), 0);
    EXPECT_EQ(RealOf(lunger, "attack_count"), 0);
    EXPECT_NEAR(RealOf(lunger, "x"), lastX, LUNGER_PLACE_TOLERANCE)
        << "no jump when the hover point moves to it";
    // The hover point takes over the end of the lunge less the frozen bob. Adding the same bob
    // back gives the same x, which is why the body does not jump when hovering resumes.
    EXPECT_NEAR(RealOf(lunger, "temp_x"), lastX - LungerSin(bob) * 5, 1e-9);
    EXPECT_EQ(RealOf(lunger, "y"), startY);
    Step();
    EXPECT_EQ(RealOf(lunger, "sprite_index"), LUNGER_HOVERING);
    EXPECT_EQ(RealOf(lunger, "huwahuwa_round"), bob + 1);
}

TEST_F(LungerStage, OffTheViewItWaitsWhereItWasPlaced)
{
    // It is only 100 pixels from the player, yet out of the view neither its steering nor its bob
    // advances.
    const int32_t lunger = Lunger(620, 900);
    Step(10);
    EXPECT_EQ(RealOf(lunger, "frame_on"), 0);
    EXPECT_EQ(RealOf(lunger, "x"), 620);
    EXPECT_EQ(RealOf(lunger, "temp_x"), 620);
    EXPECT_EQ(RealOf(lunger, "huwahuwa_round"), 0);
    EXPECT_EQ(RealOf(lunger, "sprite_index"), LUNGER_OWN_SPRITE);
}

TEST_F(LungerStage, EightKnivesKillItWithGradeOneGemsAndTwoAndAHalfExperience)
{
    SetPlayer("atk_power", 5.25);
    const int32_t lunger = Lunger(900, 900);
    // One step first, so that it is hovering in the view before the first knife; the calls are
    // cleared after it.
    Step();
    const double experience = GlobalReal("experience");
    harness.ClearCalls();
    // 38 hit points take eight knives at 5.25: seven come to 36.75, eight to 42. The check at the
    // top of each pass shows that the knives before it did not kill.
    for (int knife = 1; knife <= 8; ++knife)
    {
        EXPECT_TRUE(Alive(lunger)) << knife;
        const double hp = RealOf(lunger, "enemy_hp");
        // Thrown from 10 pixels left of where it is now, since it keeps moving between knives.
        const int32_t thrown = harness.Create("player_bullet", RealOf(lunger, "x") - 10, RealOf(lunger, "y"));
        SetOf(thrown, "dir", 0);
        int steps = 0;
        // Waits for this knife's hit before the next is thrown, for five steps at most. Alive is
        // asked first because the last hit may remove the instance whose hit points are read next.
        while (Alive(lunger) && RealOf(lunger, "enemy_hp") == hp && steps < 5)
        {
            Step();
            ++steps;
        }
    }
    Step();
    ASSERT_FALSE(Alive(lunger));
    EXPECT_EQ(GlobalReal("experience"), experience + 2.5);
    EXPECT_EQ(Made("bomb_maker").size(), 1u);
    EXPECT_EQ(Made("mini_status").size(), 1u);
    // Grade 1: the third gem is of kind 2 or 3, the fourth of kind 1 or 4.
    const std::vector<GameHarnessCall> gems = Made("juel");
    // Stops the test here on any other number, as the third and fourth gem are indexed below.
    ASSERT_EQ(gems.size(), 4u);
    // The recorded result of the creating call is the new gem's id, through which its kind is
    // read.
    const double third = RealOf(static_cast<int32_t>(gems[2].result.real), "juel_number");
    const double fourth = RealOf(static_cast<int32_t>(gems[3].result.real), "juel_number");
    EXPECT_TRUE(third == 2 || third == 3) << third;
    EXPECT_TRUE(fourth == 1 || fourth == 4) << fourth;
}
} // namespace
#endif
