// The clock-tower stage's scenery on the time-stop stage (room 8): the backdrop following the
// view at 0.7, the two mist bands' parallax, their settling into the 320 pixels left of the
// view, their drift (held by the pause and by the time stop), their heights and alphas, the
// scenery hidden from map column 27 on; and the clock hands, on the local time, sweeping 0.1
// degree a step, with their 60-step animation and their drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestGimmickStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Creates the clock-tower scenery objects one by one in a booted stage, steps the game at a chosen
// view and compares their variables and the recorded draw calls with worked positions, alphas and
// angles. The helpers that gather draws and alphas look at the harness's current frame alone, so a
// test has to step first and read before it steps again. The clock tests build on the same fixture
// and add the angles expected from the local time, which can change while a test runs.
class Stage03SceneryStage : public TestGimmickStage
{
  protected:
    void SetUp() override
    {
        BootGimmicks();
        // A fatal assertion inside the boot returns from that helper only, so the failure is
        // checked here before the set-up goes on.
        if (HasFatalFailure()) return;
        // Alphas are set by calls of their own, apart from the sprite draws, so they are recorded
        // here for AlphasOfLastFrame to find.
        harness.Record("draw_set_alpha");
    }

    // Gathers the current frame's draws of one sprite, plain calls first and extended ones after.
    // Order within one built-in is kept, but order between the two is not the order of drawing.
    std::vector<GameHarnessCall> DrawsOf(double sprite)
    {
        std::vector<GameHarnessCall> out;
        for (const char* builtin : {"draw_sprite", "draw_sprite_ext"})
            for (const GameHarnessCall& call : CallsWith(builtin, sprite))
                if (call.frame == harness.Frame()) out.push_back(call);
        return out;
    }
    // The mist alphas (0.2, 0.4) set in the last frame.
    std::vector<double> AlphasOfLastFrame()
    {
        std::vector<double> out;
        // The comparison is exact, which drops other values, such as an alpha put back to 1, and
        // leaves the bands' settings in call order.
        for (const GameHarnessCall& call : harness.Calls("draw_set_alpha"))
            if (call.frame == harness.Frame() && (call.args[0].real == 0.2 || call.args[0].real == 0.4))
                out.push_back(call.args[0].real);
        return out;
    }
};

TEST_F(Stage03SceneryStage, TheBackdropFollowsTheViewAtSevenTenths)
{
    const int32_t back = harness.Create("stage03_back_ob", 500, 300, 0);
    EXPECT_EQ(RealOf(back, "depth"), 800);
    StepAtView(500, 300);
    EXPECT_EQ(RealOf(back, "x"), 500);
    EXPECT_EQ(RealOf(back, "y"), 300);
    StepAtView(600, 200);
    // The view went 100 right and 100 up from 500, 300, so seven tenths of that gives 500 + 70 and
    // 300 - 70.
    EXPECT_NEAR(RealOf(back, "x"), 570, 1e-3);
    EXPECT_NEAR(RealOf(back, "y"), 230, 1e-3);
    const std::vector<GameHarnessCall> draws = DrawsOf(779);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[1].real, 0);
    TapPause();
    StepAtView(700, 200);
    // Measured from the first view, not the last one: 500 + 0.7 * 200 = 640.
    EXPECT_NEAR(RealOf(back, "x"), 640, 1e-3) << "the pause does not hold it";
}

TEST_F(Stage03SceneryStage, TheMistBandsSettleLeftOfTheViewAndDriftAQuarterPixelAStep)
{
    // The x values follow from a view moved 1000 pixels from the anchor at 1000. The front band
    // goes three tenths against it, to 700, and the back band two tenths along with it, to 1200.
    // Whole widths of 320 then bring them into the range from 1680 up to 2000: 700 + 1280 = 1980
    // and 1200 + 640 = 1840. The y values are the view's 100 plus a fixed height.
    struct Band
    {
        const char* object;
        double depth, space, x, y, alpha;
        int32_t id = NOONE;
    } bands[] = {{"stage03_mist", -600, 1280, 1980, 296 + 100, 0.2},
                 {"stage03_mist_back", 720, 640, 1840, 232 + 100, 0.4}};
    for (Band& b : bands)
    {
        b.id = harness.Create(b.object, 1000, 0, 0);
        EXPECT_EQ(RealOf(b.id, "depth"), b.depth);
    }
    StepAtView(1000, 100); // count 1: no settling; the view at the anchor; a quarter pixel of drift
    StepAtView(2000, 100); // count 2: the settling
    for (Band& b : bands)
    {
        SCOPED_TRACE(b.object);
        EXPECT_EQ(RealOf(b.id, "count"), 2);
        // After two steps x shows one quarter pixel of drift while space has lost two, so the
        // position is taken before the step's own drift. For the front band that is 1979.75 with
        // space at 1279.5.
        EXPECT_NEAR(RealOf(b.id, "x"), b.x - 0.25, 1e-3);
        EXPECT_NEAR(RealOf(b.id, "space"), b.space - 0.5, 1e-9);
        EXPECT_EQ(RealOf(b.id, "y"), b.y);
    }
    const std::vector<GameHarnessCall> draws = DrawsOf(726);
    ASSERT_EQ(draws.size(), 2u);
    // GameMaker draws greater depths first, so the band at 720 sets its 0.4 before the band at
    // -600 sets its 0.2.
    EXPECT_EQ(AlphasOfLastFrame(), (std::vector<double>{0.4, 0.2})) << "the back band first";
    // A steady view: a quarter pixel left a step, 320 to the right when it would pass 1680.
    for (Band& b : bands)
    {
        SCOPED_TRACE(b.object);
        // Both bands move in every step, so a band's start is read when its turn comes, not before
        // the loops.
        double x = RealOf(b.id, "x");
        for (int i = 0; i < 700; ++i)
        {
            StepAtView(2000, 100);
            double expected = x - 0.25;
            // Exactly 1680 still belongs to the range, and the small margin keeps rounding from
            // causing a jump there.
            if (expected < 1680 - 1e-6) expected += 320;
            ASSERT_NEAR(RealOf(b.id, "x"), expected, 1e-2) << "step " << i;
            ASSERT_GE(RealOf(b.id, "x"), 1680 - 1e-3);
            ASSERT_LT(RealOf(b.id, "x"), 2000);
            x = RealOf(b.id, "x");
        }
    }
    // The pause holds them; the time stop only holds the drift.
    const double front = RealOf(bands[0].id, "x");
    TapPause();
    StepAtView(2100, 100);
    EXPECT_EQ(RealOf(bands[0].id, "x"), front);
    TapPause();
    TapStop();
    Step(2);
    ASSERT_EQ(PlayerReal("pause"), 1);
    for (int i = 0; i < 5; ++i)
        StepAtView(2000, 100); // back in its range after the steps at the camera's own view
    const double held = RealOf(bands[1].id, "x");
    StepAtView(2000, 100);
    StepAtView(2000, 100);
    // The view is the same in these steps, so drift alone could have moved the band.
    EXPECT_EQ(RealOf(bands[1].id, "x"), held);
}

TEST_F(Stage03SceneryStage, NothingOfTheSceneryIsDrawnFromMapColumn27On)
{
    harness.Create("stage03_back_ob", 500, 300, 0);
    harness.Create("stage03_mist", 500, 0, 0);
    harness.Create("stage03_mist_back", 500, 0, 0);
    Step();
    ASSERT_LE(harness.Get("scroll", "map_point_x").real, 26);
    EXPECT_EQ(DrawsOf(779).size(), 1u);
    EXPECT_EQ(DrawsOf(726).size(), 2u);
    // The map column is the stage's start column plus the player's own, so a start of 27 reaches
    // the hidden part without moving the player.
    harness.Set("stage03_task", "stage_start_x", 27);
    Step();
    ASSERT_GE(harness.Get("scroll", "map_point_x").real, 27);
    EXPECT_TRUE(DrawsOf(779).empty());
    EXPECT_TRUE(DrawsOf(726).empty());
    EXPECT_TRUE(AlphasOfLastFrame().empty()) << "the alpha is left alone";
}

class ClockHandsStage : public Stage03SceneryStage
{
  protected:
    // The hands' targets from the local time now.
    std::pair<double, double> Targets()
    {
        const GameHarnessValue date = harness.Call("date_current_datetime");
        const double h = harness.Call("date_get_hour", {date}).real,
                     m = harness.Call("date_get_minute", {date}).real;
        // fmod keeps the sign of its input, so a turn is added and the remainder taken again to
        // land in 0 up to 360.
        const auto dir360 = [](double d) { return std::fmod(std::fmod(d, 360) + 360, 360); };
        // Angles grow counterclockwise with 0 pointing down the screen, so clock time is
        // subtracted from a half turn. At 3:30 the hour hand is at -285, which becomes 75, and the
        // minute hand at -360, which becomes 0.
        return {dir360(-180 - h * 30 - m * 0.5), dir360(-180 - m * 6)};
    }
};

TEST_F(ClockHandsStage, TheHandsStartOnTheLocalTimeAndSweepATenthOfADegreeAStepTowardIt)
{
    int32_t clock = NOONE;
    std::pair<double, double> targets;
    for (int tries = 0; tries < 3; ++tries)
    {
        // Targets are read before and after the creation; only if both agree is it known which
        // minute the clock started on.
        targets = Targets();
        clock = harness.Create("stage03_hari_ob", 640, 300, 0);
        if (Targets() == targets) break; // the minute did not change meanwhile
        harness.Destroy(clock);
    }
    EXPECT_NEAR(RealOf(clock, "hh"), targets.first, 1e-6);
    EXPECT_NEAR(RealOf(clock, "mm"), targets.second, 1e-6);
    EXPECT_EQ(RealOf(clock, "anim"), 0);
    // Off their targets: the shorter way, 0.1 a step (across 0 and 360 too).
    struct Case
    {
        // The last case lies closer than one step: the hand still moves a full 0.1 and passes its
        // target by 0.05 instead of stopping on it.
        double offset, step;
    } const cases[] = {{-5, 0.1}, {5, -0.1}, {0.05, -0.1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.offset);
        targets = Targets();
        const double start = std::fmod(targets.second + c.offset + 360, 360);
        const double hourStart = std::fmod(targets.first + c.offset + 360, 360);
        SetOf(clock, "mm", start);
        SetOf(clock, "hh", hourStart);
        Step();
        if (Targets() != targets) continue; // a minute passed: its target moved
        for (const auto& [hand, from] : {std::pair{"mm", start}, std::pair{"hh", hourStart}})
        {
            SCOPED_TRACE(hand);
            double moved = RealOf(clock, hand) - from;
            // A hand crossing 0 seems to jump almost a full turn: from 0.05 to 359.95 is 359.9,
            // which becomes -0.1.
            if (moved > 180) moved -= 360;
            if (moved < -180) moved += 360;
            EXPECT_NEAR(moved, c.step, 1e-6);
        }
    }
    EXPECT_EQ(RealOf(clock, "depth"), 600);
}

TEST_F(ClockHandsStage, TheHandsDrawTheirShadowsHandsFittingsAndHubFromTheAnimationCycle)
{
    const int32_t clock = harness.Create("stage03_hari_ob", 640, 300, 0);
    struct Frames
    {
        double hour, minute, hub;
    };
    for (int step = 1; step <= 61; ++step)
    {
        // The hands are put back before each step, so the sweep toward the real time never takes
        // them more than one step from 90 and 180.
        SetOf(clock, "hh", 90);
        SetOf(clock, "mm", 180);
        Step();
        const double anim = RealOf(clock, "anim");
        // The count rises before the frame is drawn, from 1 on the first step, and returns to 0 on
        // the 60th.
        ASSERT_EQ(anim, step % 60);
        const std::vector<GameHarnessCall> hour = DrawsOf(780), minute = DrawsOf(781), hub = DrawsOf(782);
        ASSERT_EQ(hour.size(), 1u);
        ASSERT_EQ(minute.size(), 1u);
        ASSERT_EQ(hub.size(), 1u);
        EXPECT_EQ(hour[0].args[1].real, std::min(anim, 29.0)) << anim;
        EXPECT_EQ(minute[0].args[1].real, std::min(anim, 47.0)) << anim;
        // The hub runs at half speed: count 53 gives frame 26, and from 54 on it holds its last
        // frame, 27.
        EXPECT_EQ(hub[0].args[1].real, std::min(std::trunc(anim * 0.5), 27.0)) << anim;
    }
    // Read back after the step, since the sweep has already moved the hands off the round angles
    // and the drawing uses the moved ones.
    const double hh = RealOf(clock, "hh"), mm = RealOf(clock, "mm");
    const std::vector<GameHarnessCall> shadows = DrawsOf(785);
    ASSERT_EQ(shadows.size(), 4u);
    EXPECT_EQ(shadows[0].args[3].real, 310);
    EXPECT_NEAR(shadows[0].args[6].real, hh, 1e-9);
    EXPECT_NEAR(shadows[1].args[6].real, mm, 1e-9);
    EXPECT_EQ(shadows[3].args[3].real, 316);
    EXPECT_EQ(shadows[0].args[8].real, 0.5);
    const std::vector<GameHarnessCall> fittings = DrawsOf(783);
    ASSERT_EQ(fittings.size(), 5u);
    const double rad = M_PI / 180;
    // Each row is a frame, an x and a y at a fixed distance from the hub at 640, 300, and the
    // added 180 puts a fitting on the hand's opposite end. With the hour hand near 90, the one at
    // 53 lies near 693, 300.
    const double expected[5][3] = {
        {0, 640 + std::sin((hh + 180) * rad) * 31, 300 + std::cos((hh + 180) * rad) * 31},
        {1, 640 + std::sin(hh * rad) * 53, 300 + std::cos(hh * rad) * 53},
        {2, 640 + std::sin(hh * rad) * 27, 300 + std::cos(hh * rad) * 27},
        {0, 640 + std::sin((mm + 180) * rad) * 41, 300 + std::cos((mm + 180) * rad) * 41},
        {1, 640 + std::sin(mm * rad) * 72, 300 + std::cos(mm * rad) * 72}};
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(fittings[i].args[1].real, expected[i][0]);
        EXPECT_NEAR(fittings[i].args[2].real, expected[i][1], 1e-4);
        EXPECT_NEAR(fittings[i].args[3].real, expected[i][2], 1e-4);
    }
}
} // namespace
#endif
