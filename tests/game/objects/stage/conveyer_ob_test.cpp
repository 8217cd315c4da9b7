// The conveyor belt on the time-stop stage: its mask set 4 pixels below where it was made and
// stretched over its cells, the carry along the belt and the pull down past its flat top, the
// rider carried by the foot sensor, the rollers' and links' phases, its time-stop kinds and
// slow motion, the wheels it makes behind its ends and turns, and its drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestGimmickStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Boots the stage, places belts with a chosen length and signed speed, then steps the game frame
// by frame and compares the belt's own variables, the player's movement and the recorded draw
// calls with worked values. Flags such as green or backobject are written after a belt is made but
// before the step that has to see them. Time-stop and pause changes go through taps, so the tests
// step on and assert the player's pause value where the next checks depend on it.
class ConveyorStage : public TestGimmickStage
{
  protected:
    void SetUp() override { BootGimmicks(); }

    // A belt made at (x, y) at depth 400 with its length and speed set, as the controller makes one.
    int32_t Belt(double x, double y, double cells, double speed)
    {
        return Placed("conveyer_ob", x, y, 400, {{"x_size", cells}, {"move_speed", speed}});
    }

    // The draw_sprite_ext calls of the last frame with the sprite: frame, x, y, x scale.
    std::vector<std::vector<double>> DrawsOf(double sprite)
    {
        // Earlier frames stay in the recorded calls, so without the frame check a test spanning
        // several steps would count old draws too.
        std::vector<std::vector<double>> out;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
            if (call.frame == harness.Frame() && call.args[0].real == sprite)
                out.push_back({call.args[1].real, call.args[2].real, call.args[3].real, call.args[4].real});
        return out;
    }
};

TEST_F(ConveyorStage, TheBeltCarriesAlongItAndPullsDownPastItsFlatTop)
{
    const int32_t belt = Belt(700, 700, 8, -2);
    EXPECT_EQ(RealOf(belt, "y"), 704) << "set 4 pixels below where it was made";
    EXPECT_EQ(RealOf(belt, "sprite_index"), 1);
    struct Case
    {
        // A cell is 32 pixels, so this belt spans 700 to 956 and its flat top 716 to 940. The
        // expected pull is half the distance beyond that: 690 is 26 short of 716 and gives 13,
        // while 950 is 10 past 940 and gives 5.
        double px, pull;
    } const cases[] = {{708, 4}, {716, 0}, {800, 0}, {940, 0}, {950, 5}, {690, 13}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.px);
        Place(c.px, 400);
        Step();
        EXPECT_EQ(RealOf(belt, "x_move"), -2);
        EXPECT_EQ(RealOf(belt, "y_move"), c.pull);
    }
    EXPECT_EQ(RealOf(belt, "image_xscale"), 8);
    EXPECT_EQ(RealOf(belt, "image_yscale"), 0.75);
}

TEST_F(ConveyorStage, ARiderOnTheFlatTopIsCarriedAtTheBeltsSpeed)
{
    // The belt reaches from 40 pixels left of her to 88 right, with its flat part from x - 24 to x
    // + 72. The 16 pixels she is carried therefore never bring her to a sloping end.
    const double x = PlayerX();
    // Its top (4 pixels below where it is made) level with the floor's, under the player.
    const int32_t belt = Belt(x - 40, FLOOR_TOP - 4, 4, 2);
    double moved = 0;
    for (int i = 0; i < 8; ++i)
    {
        const double before = PlayerX();
        Step();
        ASSERT_EQ(PlayerReal("platform_move"), 1) << "step " << i;
        EXPECT_EQ(RealOf(belt, "platform_move"), 0);
        moved += PlayerX() - before;
    }
    EXPECT_NEAR(moved, 16, 1e-3);
}

TEST_F(ConveyorStage, TheRollersAndLinksCycleWithTheBelt)
{
    const int32_t left = Belt(800, 400, 4, -2);
    const int32_t right = Belt(800, 500, 4, 2);
    // Each step adds a quarter of the speed to anim, which wraps within 0 to below 4, so 0 - 0.5
    // becomes 3.5. The chain adds the whole speed and wraps within -8 to below 8: -8 - 2 becomes
    // 6, and 6 + 2 becomes -8. Both repeat after eight steps, hence the ninth entry equals the
    // first.
    const std::vector<double> leftAnim = {3.5, 3, 2.5, 2, 1.5, 1, 0.5, 0, 3.5};
    const std::vector<double> leftChain = {-2, -4, -6, -8, 6, 4, 2, 0, -2};
    const std::vector<double> rightChain = {2, 4, 6, -8, -6, -4, -2, 0, 2};
    const std::vector<double> rightAnim = {0.5, 1, 1.5, 2, 2.5, 3, 3.5, 0, 0.5};
    for (size_t i = 0; i < leftAnim.size(); ++i)
    {
        Step();
        SCOPED_TRACE(i);
        EXPECT_EQ(RealOf(left, "anim"), leftAnim[i]);
        EXPECT_EQ(RealOf(left, "chain"), leftChain[i]);
        EXPECT_EQ(RealOf(right, "anim"), rightAnim[i]);
        EXPECT_EQ(RealOf(right, "chain"), rightChain[i]);
    }
}

TEST_F(ConveyorStage, TheKindsRunByTheTimeStopAndAtAFifthInSlowMotion)
{
    struct Kind
    {
        const char* flag;
        // Expected movement per step with time running, in the first part of a time stop, and
        // after that part. In the opening even the nonstop kind stands still.
        double running, opening, stopped;
        int32_t id = NOONE;
    } kinds[] = {{nullptr, 2, 0, 0}, {"nonstop", 2, 0, 2}, {"reverse", 2, 0, -2}, {"green", 0, 0, 2}};
    double y = 300;
    for (Kind& k : kinds)
    {
        k.id = Belt(600, y += 60, 4, 2);
        if (k.flag) SetOf(k.id, k.flag, 1);
    }
    // Each call runs one whole step for every belt but checks just one, so a loop over the kinds
    // takes four frames and the state under test has to last that long.
    const auto ran = [&](Kind& k, double expected, const char* when)
    {
        const double chain = RealOf(k.id, "chain");
        Step();
        SCOPED_TRACE(std::string(k.flag ? k.flag : "plain") + ", " + when);
        double moved = RealOf(k.id, "chain") - chain;
        // Undoes the chain's wrap: going from 6 to -8 reads as -14, and adding 16 gives the real
        // step of 2.
        if (moved < -8) moved += 16;
        if (moved > 8) moved -= 16;
        EXPECT_NEAR(moved, expected, 1e-9);
        EXPECT_NEAR(RealOf(k.id, "x_move"), expected, 1e-9);
        if (expected == 0)
        {
            EXPECT_EQ(RealOf(k.id, "y_move"), 0);
        }
    };
    for (Kind& k : kinds)
        ran(k, k.running, "running");
    EXPECT_EQ(RealOf(kinds[3].id, "image_xscale"), 1) << "a belt that has not run keeps its one-cell mask";
    TapStop();
    Step(2);
    ASSERT_EQ(PlayerReal("pause"), 1);
    for (Kind& k : kinds)
        ran(k, k.opening, "in the stop's opening");
    RunPastStopOpening();
    for (Kind& k : kinds)
        ran(k, k.stopped, "past the opening");
    // Having run during the stop, the green belt has now stretched its mask over its four cells.
    EXPECT_EQ(RealOf(kinds[3].id, "image_xscale"), 4);
    TapStop();
    Step(3);
    ASSERT_EQ(PlayerReal("pause"), 0);
    SlowMotionOn();
    ran(kinds[0], 0.4, "slow motion");
    // The stop is over, so the reverse belt runs forwards again, at a fifth of 2.
    ran(kinds[2], 0.4, "slow motion");
}

TEST_F(ConveyorStage, ABeltWithBackobjectMakesTwoWheelsBehindItsEndsAndTurnsThem)
{
    const int32_t plain = Belt(600, 400, 6, 2);
    // The plain belt is made before the pause and the one with wheels during it, which shows that
    // making the wheels does not wait for the game to run.
    TapPause();
    const int32_t belt = Belt(800, 500, 6, -2);
    SetOf(belt, "backobject", 1);
    Step();
    const std::vector<GameHarnessCall> wheels = Made("rotate_draw");
    ASSERT_EQ(wheels.size(), 2u) << "made in its first step, even in the game's pause";
    // The wheels sit 16 pixels in from each end and 16 below the made position: 800 + 16 = 816,
    // and 800 + 6 * 32 - 16 = 976. Depth 550 puts them behind the belt's 400.
    EXPECT_EQ(wheels[0].args[0].real, 816);
    EXPECT_EQ(wheels[0].args[1].real, 516);
    EXPECT_EQ(wheels[0].args[2].real, 550);
    EXPECT_EQ(wheels[1].args[0].real, 976);
    EXPECT_EQ(wheels[1].args[1].real, 516);
    const int32_t first = static_cast<int32_t>(RealOf(belt, "backobject_temp"));
    const int32_t second = static_cast<int32_t>(RealOf(belt, "backobject_temp2"));
    EXPECT_EQ(RealOf(first, "rot"), 0);
    TapPause();
    Step(4);
    EXPECT_EQ(Made("rotate_draw").size(), 2u);
    const double turned = RealOf(first, "rot");
    // The number of running steps depends on the tap, so the test asks for a whole multiple of
    // 5.625 degrees, not a fixed angle. The sign follows the belt's negative speed.
    EXPECT_NEAR(std::fmod(turned, 2 * 2.8125), 0, 1e-9);
    EXPECT_LT(turned, 0);
    EXPECT_EQ(RealOf(second, "rot"), turned);
    EXPECT_EQ(RealOf(plain, "backobject_temp"), -1);
    EXPECT_EQ(RealOf(plain, "backcreate"), 0);
}

TEST_F(ConveyorStage, TheBeltDrawsItsGlowLinksAndRollers)
{
    const int32_t belt = Belt(1000, 696, 8, 2);
    SetOf(belt, "green", 1);
    // A green belt moves only past the stop's opening, so the stop has to get that far before the
    // chain and rollers have phases worth checking.
    TapStop();
    RunPastStopOpening();
    Step();
    const double chain = RealOf(belt, "chain"), anim = RealOf(belt, "anim");
    const std::vector<std::vector<double>> links = DrawsOf(759);
    ASSERT_EQ(links.size(), 26u) << "13 links a run";
    for (size_t i = 0; i < 13; ++i)
    {
        // Links start one cell in, at 1032, and end at 1224, one cell before the right end. The
        // upper run shifts with the chain and the lower against it, drawn in alternating pairs.
        EXPECT_EQ(links[2 * i], (std::vector<double>{0, 1032 + 16.0 * i + chain, 701, 1}));
        EXPECT_EQ(links[2 * i + 1], (std::vector<double>{0, 1032 + 16.0 * i - chain, 723, 1}));
    }
    // The right roller is mirrored from the far edge, 1000 + 8 * 32 = 1256, and counts its frames
    // down as the left one counts up: an anim of 0.5 gives frames 0 and 6. Both use the made
    // height 696, not the mask's 700.
    EXPECT_EQ(DrawsOf(758), (std::vector<std::vector<double>>{{std::trunc(anim), 1000, 696, 1},
                                                              {std::trunc(7 - anim), 1256, 696, -1}}));
    const std::vector<std::vector<double>> glow = DrawsOf(767);
    ASSERT_EQ(glow.size(), 8u);
    EXPECT_EQ(glow.front(), (std::vector<double>{2, 1000, 696, 1}));
    EXPECT_EQ(glow[1], (std::vector<double>{3, 1032, 696, 1}));
    EXPECT_EQ(glow[6], (std::vector<double>{3, 1192, 696, 1}));
    EXPECT_EQ(glow.back(), (std::vector<double>{2, 1256, 696, -1}));
}
} // namespace
#endif
