// The second stage's segmented bouncer on the test stage: the head's first step making its ten
// segments on the starting arc, the hop with its bounces and landing sound, the freeze while it
// flashes, its turn at a wall and stop under a ceiling, the death of the head and its segments
// one after another, and a head that dies before its first step.
#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/LeaperStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double BOUNCER_X = 900, BOUNCER_Y = 900;
constexpr double BOUNCER_LANDING_SOUND = 178;

class BouncerStage : public LeaperStage
{
  protected:
    int32_t Head()
    {
        head = harness.Create("QVenemy_0_2a", BOUNCER_X, BOUNCER_Y, 300);
        return head;
    }
    // The segments the head made, nearest first.
    std::vector<GameHarnessCall> Body()
    {
        std::vector<GameHarnessCall> body;
        for (const GameHarnessCall& call : Made("QVenemy_0_2a"))
            if (call.result.real != head) body.push_back(call);
        return body;
    }
    int32_t head = NOONE;
    double Sin360(double a) { return std::sin(a * 0.0174532925199433); }
    double Cos360(double a) { return std::cos(a * 0.0174532925199433); }
};

TEST_F(BouncerStage, ItsFirstStepMakesTenSegmentsLaidOnTheStartingArc)
{
    Head();
    EXPECT_EQ(RealOf(head, "master_ob"), -1);
    EXPECT_EQ(RealOf(head, "des_count"), -1);
    EXPECT_EQ(RealOf(head, "x_velo"), 3);
    Step();
    const std::vector<GameHarnessCall> made = Body();
    ASSERT_EQ(made.size(), 10u);
    // The arc: 3 pixels a point, turning 3 degrees a point from leftwards.
    std::vector<double> ax, ay;
    double a = BOUNCER_X, b = BOUNCER_Y, c = 90;
    for (int j = 0; j < 50; ++j)
    {
        ax.push_back(a);
        ay.push_back(b);
        c += 3;
        a += 3 * Sin360(c - 180);
        b += 3 * Cos360(c - 180);
    }
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(made[i].args[2].real, 300 + 1 + i);
        const int32_t segment = static_cast<int32_t>(made[i].result.real);
        EXPECT_EQ(RealOf(segment, "master_ob"), head);
        EXPECT_EQ(RealOf(segment, "invincible"), 3);
        EXPECT_EQ(RealOf(segment, "image_index"), i == 2 || i == 6 ? 2 : 1);
        EXPECT_NEAR(RealOf(segment, "x"), ax[5 * i], 1e-3);
        EXPECT_NEAR(RealOf(segment, "y"), ay[5 * i], 1e-3);
    }
    EXPECT_EQ(Trail(head, VAR_afterarray_x).size(), 51u);
    EXPECT_EQ(Instances("QVenemy_0_2a").size(), 11u);
}

TEST_F(BouncerStage, ItFallsBouncesAtNineTenthsAndTurnsTowardsThePlayerOnLanding)
{
    Head();
    harness.ClearCalls();
    double fall = 0;
    int steps = 0;
    while (SoundFrames(BOUNCER_LANDING_SOUND).empty() && steps < 200)
    {
        fall = RealOf(head, "gravity_C");
        Step();
        ++steps;
    }
    ASSERT_EQ(SoundFrames(BOUNCER_LANDING_SOUND).size(), 1u);
    const double landedAt = fall + 0.1;
    EXPECT_NEAR(RealOf(head, "gravity_C"), -landedAt * 0.9 > -2 ? -6 : -landedAt * 0.9, 1e-9);
    EXPECT_LT(RealOf(head, "x_velo"), 0) << "she is on its left";
    EXPECT_EQ(RealOf(head, "landing"), 1);
    EXPECT_EQ(RealOf(head, "image_xscale"), -1);
    EXPECT_EQ(RealOf(head, "image_angle"), 0);
    EXPECT_EQ(RealOf(head, "landing_count"), 1);
    Step();
    EXPECT_EQ(RealOf(head, "landing"), 0) << "the landing lasts two steps";
    EXPECT_EQ(RealOf(head, "landing_count"), 0);
}

// A block 16 pixels ahead sends it back at 2 to 5 a step with the wall sound, facing its new
// way; a block 16 pixels above stops its rise.
TEST_F(BouncerStage, AWallTurnsItBackWithTheWallSoundAndACeilingStopsItsRise)
{
    constexpr double BOUNCER_WALL_SOUND = 179;
    struct
    {
        double velocity, rise;
        double blockX, blockY; // the 32-pixel block's top left corner
        double backLeast, backMost; // the new velocity's range; 0, 0: unchanged
        double riseAfter;
    } const cases[] = {
        {3, 0, BOUNCER_X + 9, BOUNCER_Y - 20, -5, -2, 0.1},  // a wall on the right
        {-3, 0, BOUNCER_X - 41, BOUNCER_Y - 20, 2, 5, 0.1},  // a wall on the left
        {3, -5, BOUNCER_X - 16, BOUNCER_Y - 50, 3, 3, 0},     // a ceiling
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.blockX - BOUNCER_X);
        Head();
        const int32_t block = harness.Create("collision_static", c.blockX, c.blockY);
        Step();
        SetOf(head, "x", BOUNCER_X);
        SetOf(head, "y", BOUNCER_Y);
        SetOf(head, "x_velo", c.velocity);
        SetOf(head, "gravity_C", c.rise);
        harness.ClearCalls();
        Step();
        const double velocity = RealOf(head, "x_velo");
        EXPECT_GE(velocity, c.backLeast);
        EXPECT_LE(velocity, c.backMost);
        EXPECT_EQ(SoundFrames(BOUNCER_WALL_SOUND).size(), c.backLeast == c.backMost ? 0u : 1u);
        EXPECT_EQ(RealOf(head, "image_xscale"), velocity > 0 ? 1 : -1);
        EXPECT_NEAR(RealOf(head, "gravity_C"), c.riseAfter, 1e-9);
        for (int32_t id : Instances("QVenemy_0_2a"))
            harness.Destroy(id);
        harness.Destroy(block);
        Step();
    }
}

TEST_F(BouncerStage, WhileTheHeadFlashesTheWholeCreatureStandsStill)
{
    Head();
    Step(3);
    const double x = RealOf(head, "x"), y = RealOf(head, "y");
    const int32_t last = static_cast<int32_t>(Body().back().result.real);
    const double lastX = RealOf(last, "x");
    SetOf(head, "damage_flash", 1);
    Step(5);
    EXPECT_EQ(RealOf(head, "x"), x);
    EXPECT_EQ(RealOf(head, "y"), y);
    EXPECT_EQ(RealOf(last, "x"), lastX);
    Step();
    EXPECT_EQ(RealOf(head, "damage_flash"), 0);
    EXPECT_NE(RealOf(head, "x"), x) << "it moves on as the flash ends";
}

TEST_F(BouncerStage, TheHeadExplodesBigAndItsSegmentsFollowTenStepsApartHarmless)
{
    Head();
    Step(2);
    std::vector<int32_t> segments;
    for (const GameHarnessCall& call : Body())
        segments.push_back(static_cast<int32_t>(call.result.real));
    ASSERT_EQ(segments.size(), 10u);
    // Its experience would raise the player's level, whose announcement holds the game.
    SetOf(head, "experience", 0);
    SetOf(head, "enemy_hp", 0);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(head));
    ASSERT_EQ(Made("bomb_maker").size(), 1u);
    EXPECT_EQ(RealOf(static_cast<int32_t>(Made("bomb_maker")[0].result.real), "is_big"), 1);
    EXPECT_EQ(Made("mini_status").size(), 1u);
    const int64_t death = harness.Frame();
    for (size_t i = 0; i < segments.size(); ++i)
    {
        EXPECT_EQ(RealOf(segments[i], "invincible"), 2) << i;
        EXPECT_EQ(RealOf(segments[i], "des_count"), 10.0 * (i + 1) - 1)
            << i << ": counting in that same step";
    }
    Step(101);
    std::vector<int64_t> ends;
    for (const GameHarnessCall& call : Made("bomb_maker"))
        ends.push_back(call.frame - death);
    const std::vector<int64_t> expected = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    EXPECT_EQ(ends, expected);
    EXPECT_TRUE(Instances("QVenemy_0_2a").empty());
}

TEST_F(BouncerStage, AHeadThatDiesBeforeItsFirstStepMakesNoBodyAndTouchesNothingElse)
{
    Head();
    SetOf(head, "enemy_hp", 0);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(head));
    EXPECT_EQ(Made("bomb_maker").size(), 1u);
    EXPECT_TRUE(Body().empty());
    const int32_t boot = harness.FirstInstance("on_game");
    if (boot != NOONE)
    {
        EXPECT_EQ(Of(boot, "des_count"), GameHarnessValue());
    }
}
} // namespace
#endif
