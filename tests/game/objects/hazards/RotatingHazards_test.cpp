// The vane and the spinner on the time-stop stage: their turn by `rot_speed` a step in each
// time-stop variant through a stop that button 2 starts, the vane's first turn whatever the
// time, slow mode's share, the mirror, the back wheel, the glows and their pulse, and the vane
// that turns on undrawn far off the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/objects/hazards/HazardStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Needed because the pulse of the glows is reckoned in degrees while std::sin takes radians.
constexpr double ROTATING_PI = 3.14159265358979323846;
constexpr double ROTATING_WHITE = 16777215;

// Tells the helpers which object to make and which variable holds its angle, so one helper serves
// both hazards.
struct RotatingKind
{
    const char* object;
    const char* angle; // the angle variable it turns
    double slowShare;
};
constexpr RotatingKind ROTATING_VANE = {"QVenemy_a_01", "rot_angle", 0.25};
constexpr RotatingKind ROTATING_SPINNER = {"QVenemy_a_03", "rot", 0.2};

// The hazards are placed by the view and judged by how far their angle moves in a step, so a test
// need not know the angle they start from.
class RotatingHazardStage : public HazardStage
{
  protected:
    // A hazard made as its creator makes it, away from the player, with the variant's flag.
    int32_t Hazard(const RotatingKind& kind, double dx, const char* flag, double speed = 2)
    {
        const int32_t id = harness.Create(kind.object, ViewX() + dx, ViewY() + 40, 400);
        EXPECT_NE(id, NOONE);
        // Speed and flag are written after creation but before the first step, so that step
        // already runs with them. A null flag leaves the plain variant.
        SetOf(id, "rot_speed", speed);
        if (flag) SetOf(id, flag, 1);
        return id;
    }
    // The turn each hazard made in one step.
    std::vector<double> TurnsOfAStep(const RotatingKind& kind, const std::vector<int32_t>& ids)
    {
        // All the hazards are measured around one shared step, and the turns come back in the
        // order of the ids. Every call moves the stage on by a step.
        std::vector<double> before;
        for (int32_t id : ids)
            before.push_back(RealOf(id, kind.angle));
        Step();
        std::vector<double> turns;
        for (size_t i = 0; i < ids.size(); ++i)
            turns.push_back(RealOf(ids[i], kind.angle) - before[i]);
        return turns;
    }
};

TEST_F(RotatingHazardStage, EachVariantTurnsOrHoldsThroughATimeStopAsItsFlagSays)
{
    // The order of the flags sets the order of all expected lists below: plain, nonstop, green,
    // reverse.
    const char* const flags[] = {nullptr, "nonstop", "green", "reverse"};
    std::vector<int32_t> vanes, spinners;
    for (int k = 0; k < 4; ++k)
    {
        vanes.push_back(Hazard(ROTATING_VANE, 40 + 60 * k, flags[k]));
        spinners.push_back(Hazard(ROTATING_SPINNER, 340 + 60 * k, flags[k]));
    }
    // Vanes and spinners must be compared over the same step, while two calls of TurnsOfAStep
    // would take two. In `before` the vanes fill places 0 to 3 and the spinners 4 to 7.
    const auto turns = [&](std::vector<double>& vane, std::vector<double>& spinner)
    {
        std::vector<double> before;
        for (int32_t id : vanes)
            before.push_back(RealOf(id, ROTATING_VANE.angle));
        for (int32_t id : spinners)
            before.push_back(RealOf(id, ROTATING_SPINNER.angle));
        Step();
        vane.clear();
        spinner.clear();
        for (size_t i = 0; i < 4; ++i)
        {
            vane.push_back(RealOf(vanes[i], ROTATING_VANE.angle) - before[i]);
            spinner.push_back(RealOf(spinners[i], ROTATING_SPINNER.angle) - before[4 + i]);
        }
    };
    std::vector<double> vane, spinner;
    turns(vane, spinner);
    // The green vane tells the difference: it turns by 2 here and holds from the next step on,
    // while the green spinner holds from the start.
    EXPECT_EQ(vane, (std::vector<double>{2, 2, 2, 2})) << "a vane's first turn is always taken";
    EXPECT_EQ(spinner, (std::vector<double>{2, 2, 0, 2}));
    // While time runs, green is the one variant that holds, and reverse turns forwards like the
    // plain one.
    const std::vector<double> running = {2, 2, 0, 2};
    for (int i = 0; i < 5; ++i)
    {
        turns(vane, spinner);
        EXPECT_EQ(vane, running);
        EXPECT_EQ(spinner, running);
    }
    TapStop();
    int opening = 0, past = 0;
    // Runs through the whole stop and leaves at the first step after which it is over; the turns
    // of that step are not compared.
    for (int i = 0; i < 120; ++i)
    {
        turns(vane, spinner);
        const bool stopped = PlayerReal("pause") == 1;
        if (!stopped) break;
        SCOPED_TRACE(i);
        // During the opening of the stop even the variants that turn in stopped time hold. After
        // it, plain stays at 0, nonstop and green turn by 2 and reverse by -2.
        const bool open = PlayerReal("pause_ivent_count") < 40;
        const std::vector<double> expected =
            open ? std::vector<double>{0, 0, 0, 0} : std::vector<double>{0, 2, 2, -2};
        EXPECT_EQ(vane, expected);
        EXPECT_EQ(spinner, expected);
        ++(open ? opening : past);
        // The second tap ends the stop. Comparing for equality sends it once, although further
        // steps may follow before time runs again.
        if (past == 20) TapStop();
    }
    // The loop could leave early having compared little or nothing, so these counts make sure that
    // both phases were really seen.
    EXPECT_GE(opening, 35);
    EXPECT_GE(past, 20);
    ASSERT_EQ(PlayerReal("pause"), 0);
    turns(vane, spinner);
    EXPECT_EQ(vane, running) << "after the stop";
    EXPECT_EQ(spinner, running);
    // The mirror follows the sign of `rot_speed`, which stayed 2 while the vane turned by -2.
    EXPECT_EQ(RealOf(vanes[3], "image_xscale"), 1) << "a reverse vane turning back is not mirrored";
}
TEST_F(RotatingHazardStage, InSlowModeAVaneTurnsAQuarterAndASpinnerAFifthOfItsSpeed)
{
    const int32_t vane = Hazard(ROTATING_VANE, 100, nullptr, 4);
    const int32_t spinner = Hazard(ROTATING_SPINNER, 400, nullptr, 4);
    SlowMotionOn();
    for (int i = 0; i < 3; ++i)
    {
        // At a speed of 4 the vane turns 4 * 0.25 = 1 and the spinner 4 * 0.2 = 0.8. Each line
        // takes its own step, so both hazards turn in both.
        EXPECT_NEAR(TurnsOfAStep(ROTATING_VANE, {vane})[0], 1, 1e-9);
        EXPECT_NEAR(TurnsOfAStep(ROTATING_SPINNER, {spinner})[0], 0.8, 1e-9);
    }
}

TEST_F(RotatingHazardStage, AVaneMadeInAStopTurnsOnceThenFollowsItsVariantASpinnerDoesNot)
{
    TapStop();
    Step(3);
    ASSERT_EQ(PlayerReal("pause"), 1);
    // The four steps that follow must still fall into the opening, which lasts while this count is
    // below 40.
    ASSERT_LT(PlayerReal("pause_ivent_count"), 30);
    const int32_t plain = Hazard(ROTATING_VANE, 100, nullptr, 3);
    const int32_t reverse = Hazard(ROTATING_VANE, 200, "reverse", 3);
    const int32_t spinner = Hazard(ROTATING_SPINNER, 400, nullptr, 3);
    // The first turn is taken although the opening holds everything else, and it already has the
    // variant's direction: 3 for the plain vane, -3 for the reverse one.
    EXPECT_EQ(TurnsOfAStep(ROTATING_VANE, {plain, reverse}), (std::vector<double>{3, -3}));
    // The spinner went through the same step and did not move, so the free first turn belongs to
    // the vane alone.
    EXPECT_EQ(RealOf(spinner, "rot"), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(TurnsOfAStep(ROTATING_VANE, {plain, reverse}), (std::vector<double>{0, 0}))
            << "the opening";
    EXPECT_EQ(RealOf(spinner, "rot"), 0);
    EXPECT_EQ(RealOf(reverse, "image_xscale"), 1);
}

TEST_F(RotatingHazardStage, ANegativeSpeedMirrorsAVaneAndTheSpinnerShowsItsLastAngleWithItsMaskFrame)
{
    // Only the sign counts: -0.5 mirrors to a full -1, and a speed of 0 leaves the vane
    // unmirrored.
    struct
    {
        double speed;
        double xscale;
    } const cases[] = {{-1, -1}, {1, 1}, {-0.5, -1}, {0, 1}};
    for (const auto& c : cases)
    {
        const int32_t vane = Hazard(ROTATING_VANE, 100, nullptr, c.speed);
        Step(2);
        EXPECT_EQ(RealOf(vane, "image_xscale"), c.xscale) << c.speed;
        EXPECT_EQ(RealOf(vane, "image_angle"), RealOf(vane, "rot_angle")) << c.speed;
        EXPECT_EQ(RealOf(vane, "depth"), 80);
        harness.Destroy(vane);
    }
    const int32_t spinner = Hazard(ROTATING_SPINNER, 400, nullptr, 5);
    SetOf(spinner, "image", 1);
    EXPECT_EQ(RealOf(spinner, "image_index"), 1) << "its first mask frame";
    for (int i = 0; i < 3; ++i)
    {
        const double before = RealOf(spinner, "rot");
        Step();
        // The shown angle is set before the turn is added, so it trails `rot` by one turn, here 5
        // degrees.
        EXPECT_EQ(RealOf(spinner, "image_angle"), before) << "the angle of the previous turn";
        // With `image` at 1 the body is drawn as frame 2 * 1 = 2, and the mask uses the frame
        // after it.
        EXPECT_EQ(RealOf(spinner, "image_index"), 3);
        EXPECT_EQ(RealOf(spinner, "image_speed"), 0);
    }
}

TEST_F(RotatingHazardStage, ABackWheelIsMadeOnceFarBehindAndTurnsAgainstItsHazard)
{
    const int32_t vane = Hazard(ROTATING_VANE, 100, nullptr, 3);
    const int32_t spinner = Hazard(ROTATING_SPINNER, 400, nullptr, 5);
    for (int32_t id : {vane, spinner})
        SetOf(id, "backobject", 1);
    // Drops the calls of the set-up, so that the six steps below account for every wheel in the
    // log. Two wheels after six steps mean one for each hazard.
    harness.ClearCalls();
    Step(6);
    const std::vector<GameHarnessCall> wheels = Made("rotate_draw");
    ASSERT_EQ(wheels.size(), 2u);
    // The depth of 550 puts the wheels behind the hazards, which were made at 400; a greater depth
    // lies further back.
    for (const GameHarnessCall& wheel : wheels)
        EXPECT_EQ(wheel.args.at(2).real, 550);
    std::vector<double> xs = {wheels[0].args.at(0).real, wheels[1].args.at(0).real};
    // The log may hold the wheels in either order. Sorted, the vane's x comes first, as it stands
    // 300 pixels to the left of the spinner.
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<double>{RealOf(vane, "x"), RealOf(spinner, "x")})) << "at the hazards' places";
    EXPECT_EQ(wheels[0].args.at(1).real, RealOf(spinner, "y"));
    EXPECT_EQ(RealOf(vane, "backcreate"), 1);
    // Each hazard keeps the id of its wheel, which is how the right wheel is matched to it.
    const int32_t vaneWheel = static_cast<int32_t>(RealOf(vane, "backobject_temp"));
    const int32_t spinnerWheel = static_cast<int32_t>(RealOf(spinner, "backobject_temp"));
    // After six steps the vane stands at 6 * 3 = 18 and its wheel at -18. The spinner stands at 6
    // * 5 = 30, but its wheel goes back at half the rate, to -15.
    EXPECT_EQ(RealOf(vaneWheel, "rot"), -RealOf(vane, "rot_angle"));
    EXPECT_EQ(RealOf(vane, "rot_angle"), 18);
    EXPECT_EQ(RealOf(spinnerWheel, "rot"), -0.5 * RealOf(spinner, "rot"));
    EXPECT_EQ(RealOf(spinner, "rot"), 30);
}

TEST_F(RotatingHazardStage, GlowsShowTheVariantPulsingWithTheStageCounterUnderTheHazardsOwnLook)
{
    struct
    {
        // Held by reference because the loop tells a vane from a spinner by the address of its
        // kind; a copy would never match.
        const RotatingKind& kind;
        double image;
        const char* flag;
        double glowSprite, glowFrame; // -1: no glow
    } const cases[] = {
        {ROTATING_VANE, 0, nullptr, -1, 0},       {ROTATING_VANE, 0, "nonstop", 296, 0},
        {ROTATING_VANE, 0, "green", 297, 0},      {ROTATING_VANE, 0, "reverse", -1, 0},
        {ROTATING_VANE, 1, "nonstop", 415, 0},    {ROTATING_VANE, 1, "green", 415, 1},
        {ROTATING_VANE, 1, "reverse", 415, 2},    {ROTATING_SPINNER, 0, nullptr, -1, 0},
        {ROTATING_SPINNER, 0, "nonstop", 771, 0}, {ROTATING_SPINNER, 1, "green", 771, 1},
        {ROTATING_SPINNER, 0, "reverse", 771, 2},
    };
    harness.Record("gpu_set_blendmode");
    for (const auto& c : cases)
    {
        const bool vane = &c.kind == &ROTATING_VANE;
        SCOPED_TRACE(std::string(c.kind.object) + " image " + std::to_string(c.image) + " " +
                     (c.flag ? c.flag : "plain"));
        // The negative speed mirrors the vane, which shows whether its glow takes over the mirror.
        const int32_t id = Hazard(c.kind, 200, c.flag, vane ? -2 : 2);
        SetOf(id, "image", c.image);
        Step(2);
        // The steps before let the hazard settle; after this the log holds the draws of a single
        // step.
        harness.ClearCalls();
        Step();
        const int64_t frame = harness.Frame();
        const double count = harness.Get("stage_task", "count").real;
        // The sine keeps the alpha between 0.5 and 1 and repeats every 72 counts: a count of 18
        // gives 5 * 18 = 90 degrees and alpha 1, a count of 54 gives 270 degrees and 0.5.
        const double alpha = 0.75 + 0.25 * std::sin(5 * count * ROTATING_PI / 180);
        std::vector<GameHarnessCall> glows;
        // All four glow sprites are searched in every case, so a glow of the wrong variant or
        // hazard is found as well as a missing one.
        for (double sprite : {296.0, 297.0, 415.0, 771.0})
            for (const GameHarnessCall& call : DrawsIn("draw_sprite_ext", sprite, frame))
                glows.push_back(call);
        if (c.glowSprite < 0)
        {
            EXPECT_TRUE(glows.empty());
        }
        else
        {
            ASSERT_EQ(glows.size(), 1u);
            const std::vector<GameHarnessValue>& a = glows[0].args;
            EXPECT_EQ(a.at(0).real, c.glowSprite);
            EXPECT_EQ(a.at(1).real, c.glowFrame);
            EXPECT_EQ(a.at(2).real, RealOf(id, "x"));
            EXPECT_EQ(a.at(4).real, vane ? -1 : 1) << "the vane's own mirror";
            EXPECT_EQ(a.at(5).real, 1);
            EXPECT_EQ(a.at(6).real, RealOf(id, "image_angle"));
            EXPECT_EQ(a.at(7).real, ROTATING_WHITE);
            EXPECT_NEAR(a.at(8).real, alpha, 1e-6);
            const std::vector<std::string> order =
                CallNamesIn(frame, {"gpu_set_blendmode", "draw_sprite_ext", "draw_self"});
            EXPECT_GE(order.size(), 3u);
        }
        if (vane)
        {
            EXPECT_EQ(RealOf(id, "sprite_index"), c.image == 1 ? 414 : 1078);
        }
        else
        {
            // The body takes the even frames, 0 or 2 by `image`, and keeps an alpha of 1 while its
            // glow pulses.
            const std::vector<GameHarnessCall> body = DrawsIn("draw_sprite_ext", 765, frame);
            ASSERT_EQ(body.size(), 1u);
            EXPECT_EQ(body[0].args.at(1).real, 2 * c.image);
            EXPECT_EQ(body[0].args.at(6).real, RealOf(id, "image_angle"));
            EXPECT_EQ(body[0].args.at(8).real, 1);
        }
        // A hazard left standing would add its glow to the next case's count.
        harness.Destroy(id);
    }
}

TEST_F(RotatingHazardStage, FarOffTheViewAVaneTurnsOnUndrawn)
{
    const int32_t near = Hazard(ROTATING_VANE, 100, "nonstop", 2);
    const int32_t far = harness.Create("QVenemy_a_01", ViewX() - 300, ViewY() + 40, 400);
    SetOf(far, "nonstop", 1);
    SetOf(far, "rot_speed", 2);
    Step(2);
    harness.ClearCalls();
    Step();
    const std::vector<GameHarnessCall> glows = DrawsIn("draw_sprite_ext", 296, harness.Frame());
    // Both vanes are nonstop and would glow alike, so a single glow at the near one's x shows that
    // the far one was left out.
    ASSERT_EQ(glows.size(), 1u) << "only the near vane is drawn";
    EXPECT_EQ(glows[0].args.at(2).real, RealOf(near, "x"));
    // Three steps at 2 make 6, so no turn was lost while it was out of view.
    EXPECT_EQ(RealOf(far, "rot_angle"), 6);
}

TEST_F(RotatingHazardStage, TheChineseEditionShowsEveryVanesFourthFrameAndItsOwnSpinner)
{
    harness.SetGlobal("steam_china", 1);
    const int32_t vane = Hazard(ROTATING_VANE, 100, nullptr, 2);
    Hazard(ROTATING_SPINNER, 400, nullptr, 2);
    Step();
    // Frames count from 0, so index 3 is the fourth.
    EXPECT_EQ(RealOf(vane, "image_index"), 3);
    // The body comes from sprite 766 in place of 765, and the check after it makes sure the usual
    // one is not drawn as well.
    EXPECT_EQ(DrawsIn("draw_sprite_ext", 766, harness.Frame()).size(), 1u);
    EXPECT_TRUE(DrawsIn("draw_sprite_ext", 765, harness.Frame()).empty());
}

TEST_F(RotatingHazardStage, WithoutAStageControllerTheGlowStaysAtThreeQuarters)
{
    // The pulse takes its count from this object, so without it the sine has nothing to run on.
    harness.DestroyAll("stage_task");
    const int32_t vane = Hazard(ROTATING_VANE, 100, "nonstop", 2);
    Step(2);
    harness.ClearCalls();
    Step();
    const std::vector<GameHarnessCall> glows = DrawsIn("draw_sprite_ext", 296, harness.Frame());
    ASSERT_EQ(glows.size(), 1u);
    EXPECT_EQ(glows[0].args.at(2).real, RealOf(vane, "x"));
    // This is the middle of the pulse, 0.75 + 0.25 * 0, so the glow stays visible and steady.
    EXPECT_EQ(glows[0].args.at(8).real, 0.75);
}
} // namespace
#endif
