// Jumping, the second jump and gravity on the test stage: the arc of a full jump, the short
// hop, the fall-speed caps, the re-arming of the jump button and the knives of the second jump.
#include <algorithm>
#include <ostream>

#include "tests/game/objects/player/PlayerAirStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class PlayerJump : public PlayerAirStage
{
  protected:
    // Holds the jump button for the next `frames` steps, the y after each.
    std::vector<double> JumpHeld(int frames)
    {
        std::vector<double> ys;
        SetPlayer("p_button01", 1);
        for (int i = 0; i < frames; ++i)
            ys.push_back(StepY());
        return ys;
    }
};

TEST_F(PlayerJump, AFullJumpRisesTwentyOneStepsAndEightyTwoPointFiftyThreePixels)
{
    BootAir();
    harness.Run(2);
    ASSERT_DOUBLE_EQ(PlayerReal("y"), START_Y);
    std::vector<double> ys = JumpHeld(1);
    EXPECT_NEAR(ys[0], START_Y - 7.63, 1e-3);
    EXPECT_EQ(PlayerReal("time_decrease"), 5);
    EXPECT_EQ(harness.Get("player_vision", "sprite_anim").real, 3);
    for (double y : JumpHeld(25))
        ys.push_back(y);
    int rising = 0;
    double previous = START_Y;
    for (double y : ys)
    {
        if (y >= previous) break;
        ++rising;
        previous = y;
    }
    EXPECT_EQ(rising, 21);
    EXPECT_NEAR(START_Y - previous, 82.53, 1e-3);
    EXPECT_EQ(PlayerReal("ground_D"), 2);
}

TEST_F(PlayerJump, ReleasingEarlyBrakesTheRiseByThreeQuartersAStep)
{
    BootAir();
    harness.Run(2);
    JumpHeld(1);
    SetPlayer("p_button01", 0);
    double speed = PlayerReal("gravity_C");
    EXPECT_NEAR(speed, -7.63, 1e-9);
    while (speed < -1)
    {
        harness.Run(1);
        const double next = PlayerReal("gravity_C");
        EXPECT_NEAR(next - speed, 0.75 + 0.37, 1e-9);
        speed = next;
    }
    harness.Run(1);
    EXPECT_NEAR(PlayerReal("gravity_C") - speed, 0.37, 1e-9) << "no brake once the rise is slower than 1";
}

// The slow-motion start pose stays through a jump in the air: neither the second jump nor the
// air poses replace it.
TEST_F(PlayerJump, TheSlowMotionStartPoseStaysThroughASecondJump)
{
    beforeFirstStep = [this] { harness.SetGlobal("exaction", 2); };
    BootAir();
    harness.Run(2);
    JumpHeld(1);
    SetPlayer("p_button01", 0);
    harness.Run(1);
    harness.Set("player_vision", "sprite_anim", 57);
    JumpHeld(1);
    EXPECT_EQ(PlayerReal("secondjump"), 1);
    EXPECT_EQ(harness.Get("player_vision", "sprite_anim").real, 57);
    ASSERT_TRUE(harness.RunUntil([this] { return PlayerReal("ground_D") == 2; }, 30, "the apex"));
    harness.Run(1);
    EXPECT_EQ(harness.Get("player_vision", "sprite_anim").real, 57);
}

// A fall from high up in the room (the box clear of the ceiling): the speed grows by 0.37 a
// step up to the cap, which water halves.
struct PlayerJumpCapCase
{
    double resistance;
    double cap;
};
void PrintTo(const PlayerJumpCapCase& c, std::ostream* out)
{
    *out << "resistance " << c.resistance;
}
class PlayerJumpFallCap : public PlayerAirStage, public ::testing::WithParamInterface<PlayerJumpCapCase>
{
};

TEST_P(PlayerJumpFallCap, FallingSpeedStopsAtTheCap)
{
    // The water objects mark the player as in water on every step (the step clears it late);
    // the step turns that into the resistance.
    const double inWater = GetParam().resistance < 1 ? 1 : 0;
    beforeFirstStep = [this, inWater] { SetPlayer("in_water", inWater); };
    BootAir();
    PlacePlayer(START_X, 500);
    double previous = 500;
    double fastest = 0;
    for (int i = 0; i < 40; ++i)
    {
        SetPlayer("in_water", inWater);
        const double y = StepY();
        fastest = std::max(fastest, y - previous);
        previous = y;
    }
    EXPECT_NEAR(fastest, GetParam().cap, 1e-3);
    EXPECT_NEAR(PlayerReal("gravity_C"), GetParam().cap, 1e-9);
    EXPECT_NEAR(PlayerReal("landing_C"), GetParam().cap, 1e-9);
    EXPECT_EQ(PlayerReal("ground_D"), 2);
}
INSTANTIATE_TEST_SUITE_P(DryAndInWater, PlayerJumpFallCap,
                         ::testing::Values(PlayerJumpCapCase{1.0, 8.0}, PlayerJumpCapCase{0.5, 4.0}));

TEST_F(PlayerJump, ASlideProfileRefusesTheJump)
{
    beforeFirstStep = [this] { SetPlayer("sliding_box2", 28); };
    BootAir();
    harness.Run(2);
    JumpHeld(3);
    EXPECT_EQ(PlayerReal("ground_D"), 0);
    EXPECT_EQ(PlayerReal("gravity_C"), 0);
    EXPECT_DOUBLE_EQ(PlayerReal("y"), START_Y);
}

TEST_F(PlayerJump, HoldingJumpThroughALandingDoesNotJumpAgainUntilReleased)
{
    BootAir();
    harness.Run(2);
    SetPlayer("p_button01", 1);
    ASSERT_TRUE(harness.RunUntil([this] { return PlayerReal("ground_D") == 2; }, 40, "the apex"));
    ASSERT_TRUE(harness.RunUntil([this] { return PlayerReal("ground_D") == 0; }, 120, "the landing"));
    harness.Run(10);
    EXPECT_EQ(PlayerReal("ground_D"), 0);
    EXPECT_EQ(PlayerReal("jumprelease"), 0);
    EXPECT_GE(PlayerReal("gravity_C"), 0);

    SetPlayer("p_button01", 0);
    harness.Run(1);
    EXPECT_EQ(PlayerReal("jumprelease"), 1);
    SetPlayer("p_button01", 1);
    harness.Run(1);
    EXPECT_NEAR(PlayerReal("gravity_C"), -7.63, 1e-9);
    EXPECT_EQ(PlayerReal("ground_D"), 1);
}

// The second jump: jump, release in the air, press again. It needs `exaction` 2 and dry
// feet, and throws a knife to each side while the stock lasts; the stock is spent either way
// (and, time running, refilled at the end of the step).
struct PlayerJumpSecondCase
{
    const char* name;
    double exaction;
    double inWater;
    double knives;
    bool fires;
    std::vector<double> knifeDirs; // right-hand knife first
};
void PrintTo(const PlayerJumpSecondCase& c, std::ostream* out)
{
    *out << c.name;
}
class PlayerJumpSecond : public PlayerAirStage, public ::testing::WithParamInterface<PlayerJumpSecondCase>
{
};

TEST_P(PlayerJumpSecond, FiresOncePerFlightWithItsKnives)
{
    const PlayerJumpSecondCase& c = GetParam();
    beforeFirstStep = [&]
    {
        harness.SetGlobal("exaction", c.exaction);
        SetPlayer("in_water", c.inWater);
    };
    BootAir();
    // Water sets `in_water` on every step the player is in it (the step clears it late).
    const auto run = [&](int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            SetPlayer("in_water", c.inWater);
            harness.Run(1);
        }
    };
    run(2);
    SetPlayer("p_button01", 1);
    run(1);
    SetPlayer("p_button01", 0);
    run(3);
    const double speedBefore = PlayerReal("gravity_C");
    const double x = PlayerReal("x");
    const double y = PlayerReal("y");
    SetPlayer("p_button01", 1);
    harness.Set("player_vision", "image_index", 0);
    SetPlayer("knife_total", c.knives); // the stock of this step: it refills on every step
    run(1);

    EXPECT_EQ(PlayerReal("secondjump"), c.fires ? 1 : 0);
    EXPECT_EQ(harness.Get("player_vision", "sprite_anim").real, c.fires ? 9 : 3);
    // The swirl under the feet starts with the rise of the second jump.
    const std::vector<GameHarnessCall> swirls = Made("second_jump_cyclone");
    ASSERT_EQ(swirls.size(), c.fires ? 1u : 0u);
    if (c.fires)
    {
        EXPECT_EQ(swirls[0].frame, harness.Frame());
        EXPECT_EQ(swirls[0].args[0].real, x);
        EXPECT_LE(std::fabs(swirls[0].args[1].real - (y - 24)), 8);
        EXPECT_EQ(swirls[0].args[2].real, PlayerReal("depth") - 1);
    }
    EXPECT_NEAR(PlayerReal("gravity_C"), c.fires ? -7.63 : speedBefore + 0.37, 1e-9);
    EXPECT_EQ(SoundFrames(76).size(), c.fires ? 1u : 0u);
    EXPECT_EQ(PlayerReal("knife_total"), 18) << "refilled at the end of the step";
    const std::vector<GameHarnessCall> knives = Made("player_bullet");
    ASSERT_EQ(knives.size(), c.knifeDirs.size());
    for (size_t i = 0; i < knives.size(); ++i)
    {
        EXPECT_EQ(knives[i].args[0].real, x + (i == 0 ? 15 : -15));
        EXPECT_NEAR(knives[i].args[1].real, y - 10, 1e-3);
    }
    // By x: the left-hand knife (dir 180) first.
    const std::vector<std::vector<double>> made = TakeInstances("player_bullet", {"dir", "second_jump_mode"});
    ASSERT_EQ(made.size(), c.knifeDirs.size());
    for (size_t i = 0; i < made.size(); ++i)
    {
        EXPECT_EQ(made[i][1], c.knifeDirs[made.size() - 1 - i]);
        EXPECT_EQ(made[i][2], 1);
    }
    const std::vector<std::vector<double>> runs = TakeInstances("player_bullet_run", {"image_angle"});
    ASSERT_EQ(runs.size(), c.fires ? 1u : 0u);
    if (c.fires)
    {
        EXPECT_EQ(runs[0][1], 90);
    }

    // Once per flight: a second release and press do nothing more.
    SetPlayer("p_button01", 0);
    run(1);
    SetPlayer("p_button01", 1);
    run(1);
    EXPECT_EQ(SoundFrames(76).size(), c.fires ? 1u : 0u);
}
INSTANTIATE_TEST_SUITE_P(Cases, PlayerJumpSecond,
                         ::testing::Values(PlayerJumpSecondCase{"TwoKnives", 2, 0, 5, true, {90, 180}},
                                           PlayerJumpSecondCase{"LastKnife", 2, 0, 1, true, {90}},
                                           PlayerJumpSecondCase{"NoKnife", 3, 0, 0, true, {}},
                                           PlayerJumpSecondCase{"NotUnlocked", 1, 0, 5, false, {}},
                                           PlayerJumpSecondCase{"InWater", 2, 1, 5, false, {}}),
                         [](const ::testing::TestParamInfo<PlayerJumpSecondCase>& info)
                         { return std::string(info.param.name); });
} // namespace
#endif
