// The dashing homer on the time-stop stage: its record (shared with the stopped-time wisp), the
// view that wakes it and the far-off wait, its drift toward the player, the knife dodges and
// the charged dash with its headings, the 17-step dash, the time stop's opening that holds it,
// its death, and its purple glow.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/WispStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double HOMER_PI = 3.14159265358979323846;

class HomerStage : public WispStage
{
  protected:
    int32_t Homer(double x, double y) { return Wisp("QVenemy_0_44", x, y); }
    // A homer in the view's upper half, well to the right of the player.
    int32_t HomerInView() { return Homer(viewX + 500, viewY + 100); }
};

TEST_F(HomerStage, BothWispsStartWithTheirRecordUnseenWithACanvasAndACharge)
{
    struct
    {
        const char* object;
        double hp, attack;
    } const kinds[] = {{"QVenemy_0_44", 15, 22}, {"QVenemy_0_45", 30, 25}};
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.object);
        const int32_t wisp = Wisp(kind.object, viewX + 500, viewY + 100);
        struct
        {
            const char* variable;
            double value;
        } const cases[] = {
            {"enemy_hp", kind.hp},     {"enemy_id", 0},        {"enemy_atk", kind.attack},
            {"experience", 1},         {"invincible", 0},      {"damage_flash", 0},
            {"flash_count", 0},        {"dmage_shockwave", 0}, {"shockwave_count", 0},
            {"image_blend", 16777215}, {"frame_on", 0},        {"move_speed", 0},
            {"system_count", 0},       {"quick_move", 0},      {"quick_dir", 0},
            {"quick_count", 0},
        };
        for (const auto& c : cases)
            EXPECT_EQ(RealOf(wisp, c.variable), c.value) << c.variable;
        EXPECT_EQ(Of(wisp, "enemy_name"), GameHarnessValue("hitodama"));
        EXPECT_EQ(TestInstanceArray(wisp, VAR_damage_category), std::vector<double>(6, 0.0));
        const double mp = RealOf(wisp, "enemy_mp");
        EXPECT_GE(mp, 3);
        EXPECT_LE(mp, 5.2);
        const double charge = RealOf(wisp, "chage_count");
        EXPECT_GE(charge, -100);
        EXPECT_LE(charge, 0);
        EXPECT_EQ(harness.Call("surface_exists", {Of(wisp, "bold_out_surf")}).real, 1);
        const double frame = RealOf(wisp, "image_index");
        EXPECT_EQ(frame, std::floor(frame)) << "a whole frame";
        // The Destroy frees the canvas.
        const GameHarnessValue canvas = Of(wisp, "bold_out_surf");
        harness.Destroy(wisp);
        EXPECT_EQ(harness.Call("surface_exists", {canvas}).real, 0);
    }
}

TEST_F(HomerStage, ItWakesOnlyInsideTheViewDriftsTowardAboveThePlayerAndWaitsFarOff)
{
    struct
    {
        const char* name;
        double dx, dy; // from the view's corner
        double frameOn, counted;
    } const cases[] = {
        {"inside the view", 500, 100, 1, 1},
        {"beside the view, near", -100, 100, 0, 1},
        {"far off", -400, 100, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const double x = viewX + c.dx, y = viewY + c.dy;
        const int32_t homer = Homer(x, y);
        const double aimX = AimX(), aimY = AimY();
        Step();
        EXPECT_EQ(RealOf(homer, "frame_on"), c.frameOn);
        EXPECT_EQ(RealOf(homer, "system_count"), c.counted);
        EXPECT_EQ(RealOf(homer, "depth"), 0);
        EXPECT_EQ(RealOf(homer, "image_speed"), 1);
        if (c.frameOn)
        {
            // The first drift step moves 0.025 along the heading to the point (positions are
            // kept in single precision).
            const double heading = std::atan2(aimX - x, aimY - y) * 57.324840764 * 0.0174532925199433;
            EXPECT_EQ(RealOf(homer, "move_speed"), 0.025);
            EXPECT_NEAR(RealOf(homer, "x"), x + std::sin(heading) * 0.025, 1e-4);
            EXPECT_NEAR(RealOf(homer, "y"), y + std::cos(heading) * 0.025, 1e-4);
        }
        else
        {
            EXPECT_EQ(RealOf(homer, "x"), x);
            EXPECT_EQ(RealOf(homer, "y"), y);
            EXPECT_EQ(RealOf(homer, "move_speed"), 0);
        }
        harness.Destroy(homer);
    }
    // The drift speeds up by 0.025 a step to 0.5, and a value a creator left in `invincible` is
    // cleared on the fifteenth counted step.
    const int32_t homer = HomerInView();
    SetOf(homer, "chage_count", -1000);
    SetOf(homer, "invincible", 2);
    Step(14);
    EXPECT_EQ(RealOf(homer, "invincible"), 2);
    Step();
    EXPECT_EQ(RealOf(homer, "invincible"), 0);
    Step(10);
    EXPECT_NEAR(RealOf(homer, "move_speed"), 0.5, 1e-9);
    Step(5);
    EXPECT_NEAR(RealOf(homer, "move_speed"), 0.5, 1e-9);
}

TEST_F(HomerStage, AKnifeInABandStartsADashStraightOutOfItsWayTheLowerBandWinning)
{
    struct
    {
        const char* name;
        std::vector<double> knives; // below the homer, negative above
        double heading;
    } const cases[] = {
        {"above", {-16}, 0},
        {"below", {16}, 180},
        {"above and below", {-16, 16}, 180},
        {"beyond the bands", {-40, 40}, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t homer = HomerInView();
        SetOf(homer, "chage_count", -1000);
        Step();
        std::vector<int32_t> knives;
        for (double dy : c.knives)
            knives.push_back(KnifeBeside(homer, dy));
        Step();
        for (int32_t knife : knives)
            if (Alive(knife)) harness.Destroy(knife);
        if (c.heading < 0)
        {
            EXPECT_EQ(RealOf(homer, "quick_move"), 0);
        }
        else
        {
            EXPECT_EQ(RealOf(homer, "quick_move"), 1);
            EXPECT_EQ(RealOf(homer, "quick_dir"), c.heading);
            const double charge = RealOf(homer, "chage_count");
            EXPECT_GE(charge, -100) << "a fresh charge";
            EXPECT_LE(charge, 0);
        }
        harness.Destroy(homer);
    }
}

TEST_F(HomerStage, TheDashWindsUpLungesJumpsRecoversAndEndsOnItsDriftingLookAfterSeventeenSteps)
{
    const int32_t homer = HomerInView();
    SetOf(homer, "chage_count", -1000);
    Step();
    const int32_t knife = KnifeBeside(homer, -16);
    Step();
    harness.Destroy(knife);
    ASSERT_EQ(RealOf(homer, "quick_dir"), 0) << "straight down";
    struct Expected
    {
        double sprite, frame, angle, move; // `move`: the dash's own part of the step's fall
    };
    std::vector<Expected> expected;
    for (int q = 1; q <= 17; ++q)
    {
        const double frame = q < 6 ? q : q < 11 ? 6 : q < 17 ? 6 - (q - 11) : 0;
        const double angle = q < 11 ? 180 : 0;
        const double move = q >= 6 && q < 11 ? 10 : q == 11 ? 32 : 0;
        expected.push_back({q < 17 ? WISP_DASH_LOOK : WISP_DRIFT_LOOK, frame, angle, move});
    }
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i + 1);
        const double y = RealOf(homer, "y");
        Step();
        const Expected& e = expected[i];
        EXPECT_EQ(RealOf(homer, "sprite_index"), e.sprite);
        EXPECT_EQ(RealOf(homer, "image_angle"), e.angle);
        // The frame it was left on, as the Draw drew the body (before the step's animation).
        const int64_t frame = harness.Frame();
        bool drawn = false;
        for (const GameHarnessCall& draw : CallsIn("draw_sprite_ext", frame))
            if (draw.args[2].real == RealOf(homer, "x") && draw.args[3].real == RealOf(homer, "y"))
            {
                EXPECT_EQ(draw.args[0].real, e.sprite);
                EXPECT_EQ(draw.args[1].real, e.frame);
                EXPECT_EQ(draw.args[4].real, 1);
                EXPECT_EQ(draw.args[5].real, 1);
                EXPECT_EQ(draw.args[6].real, e.angle);
                drawn = true;
            }
        EXPECT_TRUE(drawn);
        // The drift underneath adds at most 0.5 a step.
        EXPECT_NEAR(RealOf(homer, "y") - y, e.move, 0.5);
    }
    EXPECT_EQ(RealOf(homer, "quick_move"), 0);
    EXPECT_EQ(RealOf(homer, "quick_count"), 0);
}

TEST_F(HomerStage, AChargedDashComesAfterAHundredToTwoHundredStepsAndKeepsAwayFromThePlayer)
{
    // From the view's upper part the homer lies over 80 pixels above the point 32 pixels over
    // the player: its charged dash heads down within 25 degrees.
    const int32_t high = Homer(viewX + 400, viewY + 20);
    int steps = 0;
    while (RealOf(high, "quick_move") == 0 && steps < 250)
    {
        Step();
        ++steps;
    }
    EXPECT_GE(steps, 100);
    EXPECT_LE(steps, 201);
    const double down = RealOf(high, "quick_dir");
    EXPECT_GE(down, -25);
    EXPECT_LE(down, 25);
    harness.Destroy(high);

    // Level with that point, the heading keeps at least 45 degrees from it; far below it, the
    // dash heads right within 25 degrees.
    struct
    {
        const char* name;
        double dyFromAim; // from the point 32 pixels above the player
        bool right;
    } const cases[] = {{"level", 0, false}, {"below", 82, true}};
    for (const auto& c : cases)
        for (int round = 0; round < 8; ++round)
        {
            SCOPED_TRACE(c.name);
            const double y = PlayerReal("y") - 32 + c.dyFromAim;
            const int32_t homer = Homer(viewX + 500, y);
            SetOf(homer, "chage_count", 99.5);
            Step();
            ASSERT_EQ(RealOf(homer, "quick_move"), 1);
            const double heading = RealOf(homer, "quick_dir");
            if (c.right)
            {
                EXPECT_GE(heading, 65);
                EXPECT_LE(heading, 115);
            }
            else
            {
                // The heading toward the point in the game's convention is its direction + 90;
                // the player lies to the left here, at heading 270.
                const double away = std::fabs(std::remainder(heading - 270, 360));
                EXPECT_GE(away, 45 - 0.5);
                EXPECT_GE(heading, 0);
                EXPECT_LT(heading, 360);
            }
            harness.Destroy(homer);
        }
}

TEST_F(HomerStage, ATimeStopHoldsItThroughItsOpeningAndThenItActsAsUsual)
{
    const int32_t homer = HomerInView();
    SetOf(homer, "chage_count", -1000);
    Step();
    TapStop();
    ASSERT_EQ(PlayerReal("pause"), 1);
    const double x = RealOf(homer, "x"), y = RealOf(homer, "y");
    const double counted = RealOf(homer, "system_count");
    // Its hit still shakes it while it stands.
    SetOf(homer, "dmage_shockwave", 6);
    // The player counts the stop's steps before the homer's step: a frame that leaves 39 is the
    // last one it stands in.
    while (PlayerReal("pause_ivent_count") < 39)
        Step();
    EXPECT_EQ(RealOf(homer, "image_speed"), 0);
    EXPECT_EQ(RealOf(homer, "x"), x);
    EXPECT_EQ(RealOf(homer, "y"), y);
    EXPECT_EQ(RealOf(homer, "system_count"), counted);
    EXPECT_EQ(RealOf(homer, "dmage_shockwave"), 0) << "the shake ran down";
    Step();
    EXPECT_EQ(RealOf(homer, "image_speed"), 1);
    EXPECT_NE(RealOf(homer, "y"), y);
    EXPECT_EQ(RealOf(homer, "system_count"), counted + 1);
}

TEST_F(HomerStage, WithoutAPlayerAnUnseenHomerWaitsAndASeenOneReportsTheMissingInstance)
{
    const int32_t unseen = Homer(viewX - 100, viewY + 100);
    Step();
    RemovePlayer();
    Step(3);
    EXPECT_EQ(RealOf(unseen, "system_count"), 4);
    EXPECT_EQ(RealOf(unseen, "image_speed"), 1);
    const int32_t seen = HomerInView();
    EXPECT_NONFATAL_FAILURE(Step(), "Unable to find any instance for object index");
    EXPECT_TRUE(Alive(seen));
}

TEST_F(HomerStage, PausedNothingChangesNotEvenItsDeath)
{
    const int32_t homer = HomerInView();
    Step();
    TapPause();
    ASSERT_EQ(harness.Get("input_task", "pause").real, 1);
    SetOf(homer, "enemy_hp", 0);
    const double x = RealOf(homer, "x"), counted = RealOf(homer, "system_count");
    harness.ClearCalls();
    Step(5);
    EXPECT_TRUE(Alive(homer));
    EXPECT_EQ(RealOf(homer, "x"), x);
    EXPECT_EQ(RealOf(homer, "system_count"), counted);
    EXPECT_TRUE(Made("bomb_maker").empty());
}

TEST_F(HomerStage, ItsDeathLeavesTheExplosionSoundExperienceGemsAndPopupEvenFarOff)
{
    for (double dx : {500.0, -400.0})
    {
        SCOPED_TRACE(dx);
        const int32_t homer = Homer(viewX + dx, viewY + 100);
        Step();
        const double experience = GlobalReal("experience");
        SetOf(homer, "enemy_hp", 0);
        const double x = RealOf(homer, "x"), y = RealOf(homer, "y");
        harness.ClearCalls();
        Step();
        const int64_t died = harness.Frame();
        EXPECT_FALSE(Alive(homer));
        const std::vector<GameHarnessCall> bombs = Made("bomb_maker");
        ASSERT_EQ(bombs.size(), 1u);
        EXPECT_EQ(bombs[0].args[0].real, x);
        EXPECT_EQ(bombs[0].args[1].real, y);
        EXPECT_EQ(bombs[0].args[2].real, 0);
        const std::vector<GameHarnessCall> popups = Made("mini_status");
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_EQ(popups[0].args[2].real, -500);
        EXPECT_FALSE(Made("juel").empty());
        EXPECT_EQ(GlobalReal("experience"), experience + 1);
        Step(2);
        EXPECT_EQ(FramesWith("audio_play_sound", 16).size(), 1u);
        EXPECT_LE(FramesWith("audio_play_sound", 16).at(0), died + 1);
        Step(10); // the sound manager's window for the request is over
    }
}

TEST_F(HomerStage, ItGlowsPurpleOnItsCanvasPulsingWithTheRoomCounterUnderItsBodyAndFlash)
{
    const int32_t homer = HomerInView();
    SetOf(homer, "chage_count", -1000);
    Step();
    SetOf(homer, "damage_flash", 1);
    SetOf(homer, "flash_count", -100);
    SetOf(homer, "image_angle", 30);
    harness.ClearCalls();
    Step();
    const int64_t frame = harness.Frame();
    const double x = RealOf(homer, "x"), y = RealOf(homer, "y");
    const std::vector<GameHarnessCall> fog = CallsIn("gpu_set_fog", frame);
    std::vector<double> fogColours;
    for (const GameHarnessCall& call : fog)
        if (call.args[0].real == 1) fogColours.push_back(call.args[1].real);
    const double outer = 111 + 175 * 65536, inner = 162 + 255 * 65536;
    // Fog of other draws of the frame may come before; the homer's are the last five.
    ASSERT_GE(fogColours.size(), 5u);
    const std::vector<double> last(fogColours.end() - 5, fogColours.end());
    EXPECT_EQ(last, (std::vector<double>{outer, inner, inner, inner, 16777215}));
    // Thirty-six copies round the canvas centre, then the body and the white copy in place.
    std::vector<GameHarnessCall> rings, bodies;
    for (const GameHarnessCall& draw : CallsIn("draw_sprite_ext", frame))
    {
        if (std::fabs(draw.args[2].real - 64) <= 3 && std::fabs(draw.args[3].real - 64) <= 3)
            rings.push_back(draw);
        if (draw.args[2].real == x && draw.args[3].real == y) bodies.push_back(draw);
    }
    ASSERT_EQ(rings.size(), 36u);
    EXPECT_NEAR(rings[0].args[3].real, 67, 1e-9) << "the outer ring 3 pixels out";
    EXPECT_NEAR(rings[35].args[3].real, 64, 1e-9) << "the core in place";
    for (const GameHarnessCall& ring : rings)
        EXPECT_EQ(ring.args[6].real, 30);
    EXPECT_EQ(bodies.size(), 2u);
    const std::vector<GameHarnessCall> surfaces = CallsIn("draw_surface", frame);
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_EQ(surfaces[0].args[0], Of(homer, "bold_out_surf"));
    EXPECT_EQ(surfaces[0].args[1].real, x - 64);
    EXPECT_EQ(surfaces[0].args[2].real, y - 64);
    const double count = harness.Get("stage_task", "count").real;
    bool pulsed = false;
    for (const GameHarnessCall& alpha : CallsIn("draw_set_alpha", frame))
        if (std::fabs(alpha.args[0].real - (0.75 + std::sin(count * 5 * HOMER_PI / 180) * 0.25)) < 1e-9)
            pulsed = true;
    EXPECT_TRUE(pulsed);
    // A lost canvas is made anew before it is drawn on.
    harness.Call("surface_free", {Of(homer, "bold_out_surf")});
    Step();
    EXPECT_EQ(harness.Call("surface_exists", {Of(homer, "bold_out_surf")}).real, 1);
}
} // namespace
#endif
