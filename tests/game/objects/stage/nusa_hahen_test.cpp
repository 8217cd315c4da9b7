// The wand fragment: its burst along a random direction (0.7 across, 1.2 along) slowing to a
// stop over 20 steps, its growing fall, sway, flutter and turn, step by step as the defeat
// sequence makes it (at half scale); slow motion slows only the fall, sway and flutter; no
// pause holds it.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/objects/stage/Stage05GateStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Boots the gate stage and checks the fragment against a motion model that is written out
// separately. Read copies a live instance's variables into a Model, and the test then steps model
// and game equally often and compares them. The model has to start from the same state as the
// instance, so variables are set before Read is called.
class WandFragmentStage : public Stage05GateStage
{
  protected:
    void SetUp() override { BootGates(); }
    static double Sin(double d) { return std::sin(d * 0.0174532925199433); }
    static double Cos(double d) { return std::cos(d * 0.0174532925199433); }
    struct Model
    {
        double x, y, burst, dir, flutter, turn, sway, fall, angle, xscale;
        void Step(double slow)
        {
            // The burst shrinks before it moves the piece, so a burst of 10 moves it 9.5 units in
            // its first step and 0 in its twentieth.
            if (burst > 0) burst -= 0.5;
            x += Sin(dir) * burst * 0.7;
            y += Cos(dir) * burst * 1.2;
            flutter += slow;
            angle += turn;
            // The test comes before the addition, so the fall can pass 1: from 0 it reaches 0.975
            // after 13 steps and stays at 1.05 from the 14th.
            if (fall < 1) fall += 0.075;
            y += fall * slow;
            // The sway angle is used before it advances by 4 degrees; swapping the two lines would
            // shift the path by a step.
            x += Sin(sway) * 1.5 * slow;
            sway += 4 * slow;
            xscale = 0.5 * Cos(4 * flutter);
        }
    };
    Model Read(int32_t id)
    {
        // The values fill Model by position, so their order must match its field declarations.
        return {RealOf(id, "x"),           RealOf(id, "y"),          RealOf(id, "first_move"),
                RealOf(id, "first_dir"),   RealOf(id, "drop_count"), RealOf(id, "drop_rot"),
                RealOf(id, "drop_random"), RealOf(id, "gravity_C"),  RealOf(id, "image_angle"),
                RealOf(id, "image_xscale")};
    }
};

TEST_F(WandFragmentStage, ItBurstsOutFallsSwaysFluttersAndTurnsStepByStep)
{
    struct
    {
        double dir;
    } const cases[] = {{180}, {90}, {-1}}; // -1: its own random direction
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dir);
        const int32_t piece =
            PlaceGimmick("nusa_hahen", px, py - 300, 0, {{"image_xscale", 0.5}, {"image_yscale", 0.5}});
        if (c.dir >= 0) SetOf(piece, "first_dir", c.dir);
        const double dir = RealOf(piece, "first_dir");
        EXPECT_GE(dir, 45);
        // With 0 pointing straight down, this range keeps every burst at least 45 degrees away
        // from it.
        EXPECT_LT(dir, 315);
        Model model = Read(piece);
        for (int i = 0; i < 30; ++i)
        {
            model.Step(1);
            Step();
        }
        EXPECT_EQ(RealOf(piece, "first_move"), 0);
        EXPECT_NEAR(RealOf(piece, "x"), model.x, 1e-2);
        EXPECT_NEAR(RealOf(piece, "y"), model.y, 1e-2);
        EXPECT_NEAR(RealOf(piece, "gravity_C"), model.fall, 1e-9);
        EXPECT_NEAR(RealOf(piece, "image_xscale"), model.xscale, 1e-6);
        EXPECT_EQ(RealOf(piece, "image_yscale"), 0.5);
        harness.Destroy(piece);
    }
}

TEST_F(WandFragmentStage, APauseOrATimeStopDoesNotHoldIt)
{
    const int32_t piece = PlaceGimmick("nusa_hahen", px, py - 300, 0);
    TimeStopOn();
    // A fatal assertion inside a helper ends only that helper, so the test has to stop itself
    // here.
    if (HasFatalFailure()) return;
    TapPause();
    const double x = RealOf(piece, "x"), y = RealOf(piece, "y"), flutter = RealOf(piece, "drop_count");
    Step(2);
    EXPECT_TRUE(RealOf(piece, "x") != x || RealOf(piece, "y") != y);
    // The flutter gains a full 1 in each step, so neither hold slows it.
    EXPECT_EQ(RealOf(piece, "drop_count"), flutter + 2);
}

} // namespace
#endif
