// The boss's spiral bomb and its shots on the time-stop stage: their records; the bomb's
// flight of 7, 6, ... 1, then fifteen volleys of three arms turning by 3 a volley (turned by
// -60 a unit of `set_pos`) and its removal with the last; its spin; a shot's speed-up to 4,
// its spin, and its end look at a quarter size where it meets something solid.
#include <cmath>
#include <vector>

#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Each test steps real bomb and shot instances through the harness one frame at a time, keeps its
// own model of position, speed or heading beside them, and compares the two after the step.
// Creation and spawn counts come from the harness's call log, so a test clears that log before the
// stretch it counts. Exact comparisons are used where the model reproduces the value bit for bit,
// and tolerances where sines or repeated fractions come in. Loops that wait for an instance to
// change or vanish carry a step limit, so a behaviour that never happens fails the test and does
// not hang it.
constexpr double SPIRAL_DEGREE = 0.017453292519943295;
constexpr double SPIRAL_END_LOOK = 366;

class SpiralBombStage : public TestShotStage
{
  protected:
    void SetUp() override { BootShots(); }
    // A bomb as the boss throws it.
    int32_t Bomb(double x, double y, double setDir, double setPos)
    {
        const int32_t bomb = harness.Create("QVenemy_0_36", x, y, 0);
        SetOf(bomb, "set_dir", setDir);
        SetOf(bomb, "set_pos", setPos);
        return bomb;
    }
};

TEST_F(SpiralBombStage, TheCreatesSetTheirRecords)
{
    const int32_t bomb = harness.Create("QVenemy_0_36", 960, 600, 0);
    const int32_t shot = harness.Create("QVenemy_0_37", 960, 600, 0);
    struct
    {
        int32_t id;
        const char* variable;
        double value;
    } const cases[] = {
        {bomb, "enemy_hp", 20},  {bomb, "enemy_atk", 40}, {bomb, "experience", 2}, {bomb, "invincible", 3},
        {bomb, "atk_on", 0},     {bomb, "set_dir", 0},    {bomb, "des_anim", 0},   {bomb, "danmaku", 0},
        {bomb, "danmaku2", 0},   {bomb, "set_pos", 0},    {bomb, "move_speed", 7}, {shot, "enemy_hp", 20},
        {shot, "enemy_atk", 20}, {shot, "experience", 2}, {shot, "invincible", 3}, {shot, "atk_on", 0},
        {shot, "set_dir", 0},    {shot, "des_anim", 0},   {shot, "move_speed", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(c.id, c.variable), c.value) << c.variable;
    // `enemy_mp` is held to a half-open range, while the other record values must match exactly.
    const double bombMp = RealOf(bomb, "enemy_mp"), shotMp = RealOf(shot, "enemy_mp");
    EXPECT_TRUE(bombMp >= 2 && bombMp < 4) << bombMp;
    EXPECT_TRUE(shotMp >= 1 && shotMp < 2) << shotMp;
}

TEST_F(SpiralBombStage, ItStopsAfterTwentyEightPixelsThenFiresFifteenVolleysOfThreeArmsAndGoes)
{
    struct
    {
        double setPos;
    } const cases[] = {{0}, {1}, {-1.5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.setPos);
        const int32_t bomb = Bomb(960, 600, 90, c.setPos);
        harness.ClearCalls();
        double x = 960;
        for (int step = 1; step <= 7; ++step)
        {
            Step();
            // The model adds 7, 6, ... 1, so x goes 967, 973, ... and ends at 988, the centre of
            // the volleys below.
            x += 8 - step;
            ASSERT_EQ(RealOf(bomb, "x"), x) << step;
            ASSERT_EQ(RealOf(bomb, "y"), 600) << step;
            // Adding 3600 keeps a negative angle from giving a negative remainder, and reducing
            // both sides makes it irrelevant whether the stored angle is wrapped.
            ASSERT_EQ(std::fmod(RealOf(bomb, "image_angle") + 3600, 360), std::fmod(45.0 * step, 360))
                << step;
        }
        EXPECT_EQ(x, 988);
        EXPECT_TRUE(Made("QVenemy_0_37").empty());
        for (int volley = 0; volley < 15; ++volley)
        {
            ASSERT_TRUE(Alive(bomb)) << volley;
            Step();
            const std::vector<GameHarnessCall> shots = MadeIn("QVenemy_0_37", harness.Frame());
            ASSERT_EQ(shots.size(), 3u) << volley;
            for (int arm = 0; arm < 3; ++arm)
            {
                // The heading is not reduced to 360: with `set_pos` 1, arm 2 and volley 14 it is
                // 157.5 + 240 - 60 + 42 = 379.5, and `set_dir` must hold exactly that.
                const double heading = 157.5 + 120 * arm - 60 * c.setPos + 3 * volley;
                const GameHarnessCall& made = shots[arm];
                // Sine goes to x and cosine to y, so 0 points down the screen and 90 right.
                // Heading 157.5 puts a shot about 15.3 right of the bomb and 37 above it.
                EXPECT_NEAR(made.args[0].real, x + std::sin(heading * SPIRAL_DEGREE) * 40, 1e-3) << volley;
                EXPECT_NEAR(made.args[1].real, 600 + std::cos(heading * SPIRAL_DEGREE) * 40, 1e-3) << volley;
                EXPECT_EQ(made.args[2].real, 0);
                EXPECT_EQ(RealOf(MadeId(made), "set_dir"), heading) << volley;
            }
            // The last volley's step removes the bomb, so its position is read only after the
            // first fourteen.
            if (volley < 14)
            {
                EXPECT_EQ(RealOf(bomb, "x"), x) << "it stands still";
            }
        }
        EXPECT_FALSE(Alive(bomb)) << "gone with its fifteenth volley";
        EXPECT_EQ(Made("QVenemy_0_37").size(), 45u);
        // The shots outlive their bomb and are cleared before the next case starts.
        for (int32_t shot : Instances("QVenemy_0_37"))
            harness.Destroy(shot);
    }
}

TEST_F(SpiralBombStage, AShotSpeedsUpByAFiftiethToFourAndSpins)
{
    const int32_t shot = harness.Create("QVenemy_0_37", 960, 600, 0);
    SetOf(shot, "set_dir", 90);
    double x = 960, speed = 1;
    for (int step = 1; step <= 70; ++step)
    {
        Step();
        // The shot moves at the old speed before gaining any, so the first step is a full 1.
        // Rounding the model to float each step is what lets the comparison below be exact.
        x = static_cast<float>(x + speed);
        // Sixty additions of 0.05 lead from 1 to 4. The small margin keeps rounding error from
        // allowing a sixty-first, and the last ten steps run at top speed.
        if (speed < 4 - 1e-5) speed += 0.05;
        ASSERT_EQ(RealOf(shot, "x"), x) << step;
        ASSERT_NEAR(RealOf(shot, "move_speed"), speed, 1e-9) << step;
        ASSERT_NEAR(std::fmod(RealOf(shot, "image_angle") + 3600, 360), std::fmod(6.0 * step, 360), 1e-3)
            << step;
    }
    EXPECT_NEAR(speed, 4, 1e-9);
}

TEST_F(SpiralBombStage, AShotThatMeetsSomethingSolidEndsInPlaceAtAQuarterSize)
{
    struct
    {
        double y; // falling toward the floor (top at 992)
        // From 1000 the shot is already below the floor's top and ends at once. From 980 it has
        // fallen 10.8 after nine steps and 12.25 after ten, which first passes 992.
        int steps;
    } const cases[] = {{1000, 1}, {980, 10}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.y);
        const int32_t shot = harness.Create("QVenemy_0_37", 960, c.y, 0);
        int steps = 0;
        while (RealOf(shot, "des_anim") == 0 && steps < 40)
        {
            Step();
            ++steps;
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_GE(RealOf(shot, "y"), FLOOR_TOP);
        EXPECT_EQ(RealOf(shot, "sprite_index"), SPIRAL_END_LOOK);
        EXPECT_EQ(RealOf(shot, "image_index"), 0);
        EXPECT_EQ(RealOf(shot, "invincible"), 2);
        EXPECT_EQ(RealOf(shot, "image_xscale"), 0.25);
        EXPECT_EQ(RealOf(shot, "image_yscale"), 0.25);
        const double y = RealOf(shot, "y"), angle = RealOf(shot, "image_angle");
        int ending = 0;
        while (Alive(shot) && ending < 40)
        {
            Step();
            ++ending;
            // The step may have removed the shot, so its variables are read only if it is still
            // there.
            if (!Alive(shot)) break;
            EXPECT_EQ(RealOf(shot, "y"), y) << ending;
            EXPECT_EQ(RealOf(shot, "image_angle"), angle) << ending;
            EXPECT_LT(RealOf(shot, "image_index"), RealOf(shot, "image_number") - 1) << ending;
        }
        EXPECT_FALSE(Alive(shot));
    }
}
TEST_F(SpiralBombStage, InSlowModeTheBombNeedsFourteenStepsToStopAndThirtyForItsVolleys)
{
    SlowMotionOn();
    RemoveKnives();
    const int32_t bomb = Bomb(960, 600, 90, 0);
    harness.ClearCalls();
    double x = 960, speed = 7;
    int stopping = 0;
    while (speed > 1e-5)
    {
        Step();
        ++stopping;
        // Half the speed is travelled and half a unit lost per step, so the bomb covers 26.25
        // pixels here, not 28.
        x += speed * 0.5;
        speed -= 0.5;
        ASSERT_EQ(RealOf(bomb, "x"), x) << stopping;
    }
    EXPECT_EQ(stopping, 14);
    std::vector<int> volleySteps;
    int bursting = 0;
    while (Alive(bomb) && bursting < 40)
    {
        Step();
        ++bursting;
        const size_t made = MadeIn("QVenemy_0_37", harness.Frame()).size();
        if (made) volleySteps.push_back(bursting);
        ASSERT_TRUE(made == 0 || made == 3) << bursting;
        ASSERT_EQ(std::fmod(RealOf(bomb, "image_angle"), 6), 0) << "it spins 6 a step";
    }
    // Volleys fall on steps 1, 3, ... 29, and the bomb lasts one step beyond the fifteenth, where
    // at normal speed it goes in the same step.
    EXPECT_EQ(bursting, 30);
    EXPECT_EQ(volleySteps.size(), 15u);
    EXPECT_EQ(volleySteps.front(), 1);
    EXPECT_EQ(volleySteps.back(), 29) << "one volley every second step";
    for (int32_t shot : Instances("QVenemy_0_37"))
        harness.Destroy(shot);
}
} // namespace
#endif
