// The vane machine and the drum on the time-stop stage: the machine's vanes made in its first
// step whatever the pause or the stop, spread evenly and handed its values, and a count that
// is huge or unreadable; the drum's hitbox once a turn at normal speed, in slow mode, in a
// stop and while paused, the hitbox's slide and end, the machine sound's loudness by
// distance, and the drum's drawing in depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/game/objects/hazards/HazardStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Runs the two spawners beside the view and compares what they create, sound and draw with values
// worked out here. The fixture makes a spawner and writes its values before its first step;
// creations are then counted from the harness's calls, which a test clears first so that older
// ones do not count. Turning is followed through rot, which falls by 2 degrees a step in slow mode
// and four times as fast otherwise, and the hitboxes, the drum's picture and its spikes follow
// from that angle. For the drawing, a second model of the drum lists the expected parts in order.
constexpr double SPAWNER_PI = 3.14159265358979323846;

double SpawnerSin(double degrees)
{
    return std::sin(degrees * SPAWNER_PI / 180);
}

class HazardSpawnerStage : public HazardStage
{
  protected:
    // A machine made as a stage controller makes one (at depth 0), its values then set.
    int32_t Machine(double x, double y, const std::vector<std::pair<const char*, GameHarnessValue>>& values)
    {
        const int32_t machine = harness.Create("bat_machine_ob", x, y, 0);
        EXPECT_NE(machine, NOONE);
        // Written before the first step, in which the machine reads them to make its vanes.
        for (const auto& [name, value] : values)
            SetOf(machine, name, value);
        return machine;
    }
    // A drum made as the stage-1 controller makes one.
    int32_t Drum(double x, double y, double yscale, double dir)
    {
        const int32_t drum = harness.Create("rottoge_maker", x, y, 400);
        EXPECT_NE(drum, NOONE);
        SetOf(drum, "yscale", yscale);
        SetOf(drum, "set_dir", dir);
        return drum;
    }
    // The frames in which a drum hitbox was made, counted from `from`.
    std::vector<int64_t> HitboxSteps(int64_t from)
    {
        // With `from` taken just before a step, a hitbox made in that step counts as 1. Calls from
        // before the last ClearCalls are not seen.
        std::vector<int64_t> steps;
        for (const GameHarnessCall& call : Made("QVenemy_a_02"))
            steps.push_back(call.frame - from);
        return steps;
    }
};

TEST_F(HazardSpawnerStage, AMachineMakesItsVanesInItsFirstStepSpreadEvenlyWithItsValues)
{
    const double x = ViewX() + 300, y = ViewY() + 60;
    const int32_t machine = Machine(
        x, y, {{"hane_number", 3}, {"rot_speed", -0.5}, {"green", 1}, {"image", 1}, {"backobject", 1}});
    EXPECT_EQ(RealOf(machine, "depth"), 90);
    EXPECT_EQ(RealOf(machine, "first_on"), 0);
    // Drops the calls made while setting up, so that the creations below belong to the first step
    // alone.
    harness.ClearCalls();
    Step();
    const std::vector<GameHarnessCall> made = Made("QVenemy_a_01");
    ASSERT_EQ(made.size(), 3u);
    const std::vector<int32_t> vanes = Instances("QVenemy_a_01");
    ASSERT_EQ(vanes.size(), 3u);
    for (size_t i = 0; i < vanes.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(made[i].args.at(0).real, x);
        EXPECT_EQ(made[i].args.at(1).real, y);
        // The vanes stand at 80 against the machine's 90; a lower depth is drawn in front.
        EXPECT_EQ(made[i].args.at(2).real, 80);
        const int32_t v = vanes[i];
        // Its first turn may have been taken in the same step.
        EXPECT_EQ(RealOf(v, "rot_angle") - RealOf(v, "count") * -0.5, 120.0 * i);
        EXPECT_EQ(RealOf(v, "image_index"), i);
        EXPECT_EQ(RealOf(v, "rot_speed"), -0.5);
        EXPECT_EQ(RealOf(v, "green"), 1);
        // Not among the values written to the machine, so its default arrives.
        EXPECT_EQ(RealOf(v, "nonstop"), 0);
        EXPECT_EQ(RealOf(v, "image"), 1);
        EXPECT_EQ(RealOf(v, "backobject"), i == 0 ? 1 : 0) << "the first vane keeps the back wheel";
    }
    Step(3);
    EXPECT_EQ(Instances("QVenemy_a_01").size(), 3u) << "made once";
    // One rotate_draw for three vanes agrees with backobject being 1 on the first vane alone.
    EXPECT_EQ(Made("rotate_draw").size(), 1u);
    for (int32_t v : vanes)
        EXPECT_EQ(RealOf(v, "depth"), 80);
}

TEST_F(HazardSpawnerStage, AMachineMadeWhilePausedOrInAStopStillMakesItsVanesAndDefaultsMakeOne)
{
    TapPause();
    ASSERT_EQ(harness.Get("input_task", "pause").real, 1);
    Machine(ViewX() + 300, ViewY() + 60, {{"hane_number", 2}});
    Step();
    EXPECT_EQ(Instances("QVenemy_a_01").size(), 2u) << "while paused";
    TapPause();
    Step(2);
    ASSERT_EQ(harness.Get("input_task", "pause").real, 0);
    // The first machine stays but has already made its vanes; with these gone, the count below
    // sees only the second machine's.
    for (int32_t v : Instances("QVenemy_a_01"))
        harness.Destroy(v);

    StopPastStartUp();
    ASSERT_EQ(PlayerReal("pause"), 1);
    Machine(ViewX() + 300, ViewY() + 60, {});
    Step(2);
    const std::vector<int32_t> vanes = Instances("QVenemy_a_01");
    ASSERT_EQ(vanes.size(), 1u) << "in a stop, with the defaults";
    EXPECT_EQ(RealOf(vanes[0], "rot_speed"), 1);
    EXPECT_EQ(RealOf(vanes[0], "image"), 0);
    EXPECT_EQ(RealOf(vanes[0], "backobject"), 0);
    // Two steps have run, yet the angle shows a single turn at the default speed of 1.
    EXPECT_EQ(RealOf(vanes[0], "rot_angle"), 1) << "its first turn";
}

TEST_F(HazardSpawnerStage, AHugeVaneCountStopsAt360AndANegativeOrUnreadableOneMakesNone)
{
    struct
    {
        double count;
        size_t vanes;
    } const cases[] = {{1000, 360}, {0, 0}, {-2, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}, {2.5, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.count);
        const int32_t machine = Machine(ViewX() + 300, ViewY() + 60, {{"hane_number", c.count}});
        Step();
        const std::vector<int32_t> vanes = Instances("QVenemy_a_01");
        EXPECT_EQ(vanes.size(), c.vanes);
        // Set even when no vane was made, so an empty machine also counts as done.
        EXPECT_EQ(RealOf(machine, "first_on"), 1);
        // Vanes outlive this check unless removed, and would be counted in the next case.
        for (int32_t v : vanes)
            harness.Destroy(v);
        harness.Destroy(machine);
    }
}

TEST_F(HazardSpawnerStage, ADrumSendsAHitboxInItsThirtyFourthStepThenEveryFortyFiveWhichSlidesAndEnds)
{
    const int32_t drum = Drum(ViewX() + 500, ViewY() + 40, 6, 1);
    EXPECT_EQ(RealOf(drum, "depth"), 500);
    harness.ClearCalls();
    // Frames are counted from here, so the first step below is step 1.
    const int64_t start = harness.Frame();
    int32_t hitbox = NOONE;
    std::vector<double> slide;
    for (int i = 0; i < 150; ++i)
    {
        Step();
        // Only the first hitbox is followed; the later two are covered by the step counts.
        if (hitbox == NOONE && !Made("QVenemy_a_02").empty())
        {
            hitbox = Instances("QVenemy_a_02").at(0);
            EXPECT_EQ(RealOf(hitbox, "set_dir"), 1);
            EXPECT_EQ(RealOf(hitbox, "yscale"), 6);
            EXPECT_EQ(RealOf(hitbox, "image_xscale"), 1);
            EXPECT_EQ(RealOf(hitbox, "depth"), 0);
        }
        // The slide is measured from set_pos_y, the hitbox's own record of where it began, and is
        // read only while it is alive.
        if (hitbox != NOONE && Alive(hitbox))
            slide.push_back(RealOf(hitbox, "y") - RealOf(hitbox, "set_pos_y"));
    }
    // A whole turn takes 45 steps, 8 degrees each: 34 + 45 = 79 and 79 + 45 = 124. The next would
    // be 169, beyond the 150 steps run.
    EXPECT_EQ(HitboxSteps(start), (std::vector<int64_t>{34, 79, 124}));
    ASSERT_FALSE(slide.empty());
    for (size_t k = 1; k < slide.size(); ++k)
        EXPECT_NEAR(slide[k] - slide[k - 1], 2.13333, 1e-3) << k;
    // Six tiles of 32 are 192, less 16 gives 176. 82 slides reach 174.93 and still count; the 83rd
    // would reach 177.07, so the hitbox ends there.
    EXPECT_LE(slide.back(), 176);
    EXPECT_GT(slide.back() + 2.13333, 176) << "gone in the step it passes the drum's height less 16";
    EXPECT_FALSE(Alive(hitbox));
    // Positions are kept in single precision.
    EXPECT_NEAR(slide.back() - slide.front(), 2.13333 * (slide.size() - 1), 1e-2);
    // The first reading is either 0 or already one slide of 2.13. From 0 up to 174.93 there are 83
    // readings, from 2.13 there are 82.
    EXPECT_GE(slide.size(), 82u);
    EXPECT_LE(slide.size(), 83u);
}

TEST_F(HazardSpawnerStage, InSlowModeADrumTurnsAQuarterAsFastSoAHitboxLeavesEvery180StepsAndSlidesSlower)
{
    const int32_t drum = Drum(ViewX() + 500, ViewY() + 40, 6, -1);
    SlowMotionOn();
    // A slow spell lasts less than one slow turn: the drum is put 30 degrees before its send.
    SetOf(drum, "rot", 120);
    SetOf(drum, "create_d", 0);
    harness.ClearCalls();
    const int64_t start = harness.Frame();
    for (int i = 0; i < 20; ++i)
    {
        const double rot = RealOf(drum, "rot"), anim = RealOf(drum, "anim");
        Step();
        // Checked in each step, because the slow spell could run out and the drum would then turn
        // at full rate.
        ASSERT_EQ(PlayerReal("slow"), 1);
        EXPECT_EQ(rot - RealOf(drum, "rot"), 2) << "a whole turn in 180 steps";
        // The + 2 and the remainder undo the wrap: from 1.95 to 0.05 gives -1.9 + 2 = 0.1, and
        // without a wrap 0.1 + 2 = 2.1 also leaves 0.1.
        EXPECT_NEAR(std::fmod(RealOf(drum, "anim") - anim + 2, 2), 0.1, 1e-9)
            << "the body's frames, kept below 2";
    }
    EXPECT_EQ(HitboxSteps(start), (std::vector<int64_t>{16}));
    const int32_t hitbox = Instances("QVenemy_a_02").at(0);
    EXPECT_EQ(RealOf(hitbox, "image_xscale"), -1);
    const double y = RealOf(hitbox, "y");
    Step();
    // A quarter of the normal slide: 2.13333 / 4 = 0.53333.
    EXPECT_NEAR(RealOf(hitbox, "y") - y, 0.53333, 1e-4);
}

TEST_F(HazardSpawnerStage, ADrumHoldsInAStopAndTurnsOnWhilePausedWithoutRaisingItsSound)
{
    // The drum's middle lies only 48 pixels below the view's middle, where it would raise the
    // sound fully, so a volume that stays at 0 really shows that it is not raising it.
    const int32_t drum = Drum(ViewX() + 320, ViewY() + 180 - 48, 6, 1);
    Step(40);
    StopPastStartUp();
    ASSERT_EQ(PlayerReal("pause"), 1);
    const double rot = RealOf(drum, "rot");
    harness.ClearCalls();
    harness.Set("audio_task", "volume_1021", 0);
    // More than two turns at normal speed, so a drum that went on turning would have sent a
    // hitbox.
    Step(100);
    // The stop must have lasted through all 100 steps for the checks below to mean anything.
    ASSERT_EQ(PlayerReal("pause"), 1);
    EXPECT_EQ(RealOf(drum, "rot"), rot);
    EXPECT_TRUE(Made("QVenemy_a_02").empty());
    EXPECT_EQ(harness.Get("audio_task", "volume_1021").real, 0) << "the sound fades in a stop";
    TapStop();
    harness.RunUntil([&] { return PlayerReal("pause") == 0; }, 60, "the end of the stop");

    TapPause();
    ASSERT_EQ(harness.Get("input_task", "pause").real, 1);
    harness.Set("audio_task", "volume_1021", 0);
    harness.ClearCalls();
    const double before = RealOf(drum, "rot");
    // Longer than one turn of 45 steps and shorter than two. It also turns the drum by 400
    // degrees, 40 past a whole turn, so rot cannot come back to the value it had before.
    Step(50);
    EXPECT_NE(RealOf(drum, "rot"), before);
    EXPECT_EQ(Made("QVenemy_a_02").size(), 1u) << "one a turn while paused";
    const int32_t hitbox = Instances("QVenemy_a_02").at(0);
    const double y = RealOf(hitbox, "y");
    Step();
    EXPECT_NEAR(RealOf(hitbox, "y") - y, 2.13333, 1e-3) << "the hitbox slides on while paused";
    EXPECT_LE(harness.Get("audio_task", "volume_1021").real, 0);
}

TEST_F(HazardSpawnerStage, TheMachineSoundIsRaisedByTheDrumsDistanceFromTheViewsMiddle)
{
    struct
    {
        double dx, dy;
        double loudness;
    } const cases[] = {{300, 0, 50}, {0, 150, 100}, {120, 90, 100}, {240, 320, 0}, {500, 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
        // The drum's middle is its y plus half its height (16 a tile).
        const int32_t drum = Drum(ViewX() + 320 + c.dx, ViewY() + 180 + c.dy - 16 * 6, 6, 1);
        harness.Set("audio_task", "volume_1021", 0);
        Step();
        // The sound manager lowers it by one a step: it may have done so in the same frame.
        const double loudness = harness.Get("audio_task", "volume_1021").real;
        // For 50 this accepts 49 to 50; the lower bound stops at 0 where nothing is raised.
        EXPECT_GE(loudness, std::max(0.0, c.loudness - 1));
        EXPECT_LE(loudness, c.loudness);
        // A drum left standing would go on raising the sound in the next case.
        harness.Destroy(drum);
    }
    // Never lowered by a drum: a louder value stays.
    const int32_t drum = Drum(ViewX() + 320 + 300, ViewY() + 180 - 96, 6, 1);
    harness.Set("audio_task", "volume_1021", 90);
    Step();
    EXPECT_GE(harness.Get("audio_task", "volume_1021").real, 89);
    harness.Destroy(drum);
}
// One drawn part of the drum as the test expects it.
struct SpawnerPart
{
    double sprite, frame, x, y, xscale;
    int grey; // -1: drawn untinted (draw_sprite)
};

// What the drum's draw should give for its values, in order.
std::vector<SpawnerPart> SpawnerDrumParts(double x, double y, double yscale, double dir, double rot,
                                          double anim)
{
    std::vector<SpawnerPart> parts;
    // Four rows of 8 pixels to a tile of 32: a drum of 6 tiles has 24 rows.
    const int rows = static_cast<int>(4 * yscale);
    // Each row stands 30 degrees on from the one above, so the spiral closes after 12 rows.
    const auto a = [&](int i) { return rot + 30.0 * i; };
    const auto far = [&](int i)
    {
        // fmod keeps the sign of its input: -30 stays -30 and becomes 330, which is on the far
        // half.
        double b = std::fmod(a(i), 360);
        if (b < 0) b += 360;
        return b >= 180;
    };
    const auto spike = [&](int i)
    {
        // Row 1 is darker, from 0 to 128, where the other rows run from 1 to 255.
        const double g = (i == 1 ? 64 + 64 * SpawnerSin(a(i) + 15) : 128 + 127 * SpawnerSin(a(i) + 15));
        // Row i is drawn at its middle, 8i + 4. The swing is 6.5 to either side: at 0 degrees the
        // sine of -90 puts the spike at -6.5, at 180 degrees at +6.5, mirrored by dir.
        parts.push_back({410, std::trunc(0.238 * a(i)), x + 6.5 * SpawnerSin(a(i) - 90) * dir,
                         y + 8.0 * i + 4, dir, static_cast<int>(std::trunc(g))});
    };
    parts.push_back({412, 0, x, y, 1, -1});
    // The far spikes come before the body, which then covers them; the first and last rows carry
    // none.
    for (int i = 1; i < rows - 1; ++i)
        if (far(i)) spike(i);
    // Three frames to each step of the picture: top, middle and bottom. anim stays below 2, so f
    // is 0, 3 or 6; nearbyint takes a half to the even side, 0.5 to 0 and 1.5 to 2.
    const double f = 3 * std::nearbyint(anim);
    for (int i = 0; i < yscale; ++i)
    {
        // Separate tests instead of else, because a drum of one tile is both first and last and
        // gets its top and its bottom at the same place.
        if (i == 0) parts.push_back({409, f, x, y, 1, -1});
        if (i > 0 && i < yscale - 1) parts.push_back({409, f + 1, x, y + 32.0 * i, 1, -1});
        if (i == yscale - 1) parts.push_back({409, f + 2, x, y + 32.0 * i, 1, -1});
    }
    for (int i = 1; i < rows - 1; ++i)
    {
        if (!far(i)) spike(i);
        // The marker stands half a turn from its far spike, hence + 90 against - 90 and + 195
        // against + 15. Its width follows the cosine: nothing at 180 degrees, full at 270. Row 1
        // has none.
        if (far(i) && i > 1)
            parts.push_back({413, std::trunc(0.238 * a(i)), x + 6.5 * SpawnerSin(a(i) + 90) * dir,
                             y + 8.0 * i + 4, std::cos((a(i) + 90) * SPAWNER_PI / 180) * dir,
                             static_cast<int>(std::trunc(128 + 127 * SpawnerSin(a(i) + 195)))});
    }
    return parts;
}

TEST_F(HazardSpawnerStage, TheDrumDrawsItsFarSpikesBehindItsBodyAndItsNearSpikesAndMarkersBeforeIt)
{
    struct
    {
        double yscale, dir;
        int steps;
    } const cases[] = {{6, 1, 3}, {6, -1, 8}, {1, 1, 5}, {4, -1, 30}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.yscale) + " tiles, facing " + std::to_string(c.dir));
        const double x = ViewX() + 400, y = ViewY() + 40;
        const int32_t drum = Drum(x, y, c.yscale, c.dir);
        Step(c.steps);
        // Keeps only the calls of the one frame that is compared below.
        harness.ClearCalls();
        Step();
        const std::vector<SpawnerPart> expected =
            SpawnerDrumParts(x, y, c.yscale, c.dir, RealOf(drum, "rot"), RealOf(drum, "anim"));
        std::vector<GameHarnessCall> drawn;
        for (const GameHarnessCall& call : harness.Calls())
        {
            if (call.frame != harness.Frame() || call.args.empty()) continue;
            // Both built-ins go into one list, as the order between body and spikes is what is
            // being checked.
            if (call.name != "draw_sprite" && call.name != "draw_sprite_ext") continue;
            const double sprite = call.args[0].real;
            if (sprite == 409 || sprite == 410 || sprite == 412 || sprite == 413) drawn.push_back(call);
        }
        // Fatal on purpose: the loop below uses one index for both lists.
        ASSERT_EQ(drawn.size(), expected.size());
        int spikes = 0;
        for (size_t k = 0; k < drawn.size(); ++k)
        {
            SCOPED_TRACE(k);
            const std::vector<GameHarnessValue>& got = drawn[k].args;
            const SpawnerPart& want = expected[k];
            ASSERT_EQ(got[0].real, want.sprite);
            EXPECT_EQ(got[1].real, want.frame);
            EXPECT_NEAR(got[2].real, want.x, 1e-4);
            EXPECT_NEAR(got[3].real, want.y, 1e-4);
            if (want.grey < 0)
            {
                EXPECT_EQ(drawn[k].name, "draw_sprite");
                // draw_sprite takes only four arguments, so the scale and colour below do not
                // exist for these parts.
                continue;
            }
            spikes += want.sprite == 410;
            ASSERT_EQ(got.size(), 9u);
            EXPECT_NEAR(got[4].real, want.xscale, 1e-4);
            const int colour = static_cast<int>(got[7].real);
            // Equal red, green and blue bytes make a grey; with that known, one byte is enough for
            // the level.
            EXPECT_EQ(colour & 255, (colour >> 8) & 255);
            EXPECT_EQ(colour & 255, (colour >> 16) & 255);
            EXPECT_NEAR(colour & 255, want.grey, 1);
            EXPECT_EQ(got[8].real, 1);
        }
        // 6 tiles give 24 - 2 = 22 spikes, and 1 tile gives 2.
        EXPECT_EQ(spikes, 4 * c.yscale - 2) << "rows 1 to the last but one carry a spike";
        harness.Destroy(drum);
    }
}

TEST_F(HazardSpawnerStage, ADrumOfAHugeOrUnreadableHeightDrawsOnlyWhatCanBeInView)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct
    {
        const char* name;
        double yscale;
        size_t most;
    } const cases[] = {{"a million tiles", 1e6, 300}, {"not a number", nan, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t drum = Drum(ViewX() + 400, ViewY() + 40, c.yscale, 1);
        Step();
        size_t parts = 0;
        for (double sprite : {409.0, 412.0})
            parts += DrawsIn("draw_sprite", sprite, harness.Frame()).size();
        for (double sprite : {410.0, 413.0})
            parts += DrawsIn("draw_sprite_ext", sprite, harness.Frame()).size();
        EXPECT_GE(parts, 1u) << "its base";
        EXPECT_LE(parts, c.most);
        harness.Destroy(drum);
    }
}
TEST_F(HazardSpawnerStage, ADrumDrawsTheRowsOfTheViewItIsDrawnInWhenTheHudsRecordOfItLags)
{
    // A drum taller than the view, whose top is in the view; the HUD's record of the view's
    // top then stands far above it, as after a jump of the camera (the HUD records the view
    // in its own drawing, after the drum's).
    const double vx = ViewX(), vy = ViewY();
    const double x = vx + 400, y = vy + 40;
    const int32_t drum = Drum(x, y, 40, 1);
    Step();
    StepAtView(vx, vy - 2000);
    // Stays at -1 if no spike is drawn, which fails the first check below.
    double lowest = -1;
    for (const GameHarnessCall& call : DrawsIn("draw_sprite_ext", 410, harness.Frame()))
        lowest = std::max(lowest, call.args[3].real);
    // The drum runs from 40 down to 1320 below the view's top. Rows chosen from the lagging record
    // would miss it altogether, and drawing all of them would go far past 460.
    EXPECT_GT(lowest, vy + 300) << "spikes down to the view's bottom";
    EXPECT_LT(lowest, vy + 460) << "and none far below it";
    harness.Destroy(drum);
}
} // namespace
#endif
