// The path orb on the time-stop stage: its record and start values, its eased legs along the
// route with the float round its route position, the routes a room may get wrong, its
// time-stop variants under a stop that button 2 starts, the stuck knives it knocks loose, its
// touch and its draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/objects/enemies/OrbStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Fixture for the orb on its route. An orb's place is the sum of three parts: start_x and start_y
// where it was made, temp_x and temp_y for its progress along the route, and a small float offset.
// The tests follow temp_x and temp_y to judge movement, since x and y also contain the float.
class OrbPathStage : public OrbStage
{
  protected:
    void SetUp() override { BootOrbs(); }

    // The orb's distance from its route position (its float offset) on each axis.
    void ExpectFloatWithinFive(int32_t orb)
    {
        // For a start of 700 and a route progress of 32, x may lie between 727 and 737. The extra
        // 1e-4 leaves room for rounding in the stored position.
        EXPECT_LE(std::fabs(RealOf(orb, "x") - RealOf(orb, "start_x") - RealOf(orb, "temp_x")), 5 + 1e-4);
        EXPECT_LE(std::fabs(RealOf(orb, "y") - RealOf(orb, "start_y") - RealOf(orb, "temp_y")), 5 + 1e-4);
    }
};

TEST_F(OrbPathStage, TheCreateSetsTheRecordThenTheDefaultsThenTheState)
{
    // Created without the Orb helper, so the values below come from the object's own create event
    // and not from a room's settings.
    const int32_t orb = harness.Create("QVenemy_a_04", 700, 600, 100);
    ASSERT_NE(orb, NOONE);
    const struct
    {
        const char* variable;
        double value;
    } reals[] = {{"enemy_hp", 1},
                 {"enemy_id", 3},
                 {"enemy_atk", 20},
                 {"experience", 0},
                 {"invincible", 3},
                 {"damage_flash", 0},
                 {"flash_count", 0},
                 {"dmage_shockwave", 0},
                 {"shockwave_count", 0},
                 {"image_blend", 16777215},
                 {"obu_number", 0},
                 {"move_on", 1},
                 {"move_speed_max", 1},
                 {"nonstop", 0},
                 {"green", 0},
                 {"reverse", 0},
                 {"on_count", 0},
                 {"count", 0},
                 {"start_x", 700},
                 {"start_y", 600},
                 {"temp_x", 0},
                 {"temp_y", 0},
                 {"move_count", 0},
                 {"move_start", 0},
                 {"move_left", 0},
                 {"move_right", 0},
                 {"move_down", 0},
                 {"move_up", 0},
                 {"move_xspeed", 0},
                 {"move_yspeed", 0},
                 {"width_end", 0},
                 {"height_end", 0},
                 {"reberse_true", 0},
                 {"reverse_switch_on", 10},
                 {"reverse_switch_off", 10},
                 {"reverse_switch", 0},
                 {"opp_ob", -1},
                 {"thunder_on", 0},
                 {"thunder_ob", -1},
                 {"switch_count", 0},
                 {"effect_count", 0}};
    for (const auto& r : reals)
        EXPECT_EQ(Of(orb, r.variable), GameHarnessValue(r.value)) << r.variable;
    EXPECT_EQ(Of(orb, "enemy_name"), GameHarnessValue("suiko"));
    EXPECT_GE(RealOf(orb, "enemy_mp"), 5);
    EXPECT_LE(RealOf(orb, "enemy_mp"), 8);
    EXPECT_GE(RealOf(orb, "huwahuwa_count"), 0);
    EXPECT_LE(RealOf(orb, "huwahuwa_count"), 1000);
    // Arrays: `damage_category` by its element 5, an empty route, a timetable of one -1.
    CInstance* self = InstanceOf(orb);
    // The pointer is handed to Game_Var next, so a missing instance has to end the test here.
    ASSERT_NE(self, nullptr);
    for (GameVariable array : {VAR_damage_category, VAR_move_array, VAR_on_off})
        EXPECT_EQ(Game_Var(self, array).Kind(), ValueKind::Array) << array;
    // Writing element 5 of a new array fills elements 0 to 4 with zero, which makes six zeros in
    // all.
    EXPECT_EQ(TestInstanceArray(orb, VAR_damage_category), std::vector<double>(6, 0.0));
    EXPECT_TRUE(TestInstanceArray(orb, VAR_move_array).empty());
    EXPECT_EQ(TestInstanceArray(orb, VAR_on_off), std::vector<double>{-1});
    // The begin step's last act; the sprite stays the object's own until a beam switch.
    SetArray(orb, VAR_move_array, {0, 0});
    const double ownSprite = RealOf(orb, "sprite_index");
    Step();
    EXPECT_EQ(RealOf(orb, "not_fighting"), 1);
    EXPECT_EQ(RealOf(orb, "count"), 1);
    EXPECT_EQ(RealOf(orb, "sprite_index"), ownSprite);
}

TEST_F(OrbPathStage, AThirtyTwoPixelLegEasesInByAFortiethToOneThenToATenthOfTheRestAndEndsOnItsPoint)
{
    // Route numbers are read in pairs as offsets from the start, so {32, 0} is one point 32 pixels
    // to the right.
    const int32_t orb = Orb({AboveX(), AboveY(), 2, {32, 0}});
    double speed = 0, at = 0;
    bool tenth = false, top = false;
    int steps = 0;
    // The exact comparison works because the last move is cut to end on the point. The limit of
    // 200 steps ends the loop if the orb does not arrive.
    while (RealOf(orb, "temp_x") != 32 && steps < 200)
    {
        // The leg's rules, as the orb keeps them.
        const double left = 32 - at;
        // Step 1 gives 0.025, raised to the floor of 0.2; step 2 gives 0.225, and step 33 reaches
        // 1. From then on a tenth of the rest takes over once less than 10 pixels are left: with
        // 9.2 left the speed is 0.92.
        if (speed < 0.1 * left - 1e-5) speed += 0.025;
        if (speed > 0.1 * left + 1e-5) speed = 0.1 * left;
        // The floor is what lets the leg end. A tenth of the remaining distance alone would shrink
        // for ever without reaching the point.
        if (speed < 0.2) speed = 0.2;
        if (speed > 1) speed = 1;
        at = std::min(32.0, at + speed);
        top = top || speed == 1;
        // Speeds between 0.2 and 1 also occur while the orb is still gaining pace, up to step 32,
        // so the slowing part is recognised only after more than 40 steps.
        tenth = tenth || (speed < 1 && speed > 0.2 && steps > 40);
        Step();
        ++steps;
        SCOPED_TRACE(steps);
        ASSERT_NEAR(RealOf(orb, "move_xspeed"), speed, 1e-9);
        ASSERT_NEAR(RealOf(orb, "temp_x"), at, 1e-9);
        EXPECT_EQ(RealOf(orb, "temp_y"), 0);
        ExpectFloatWithinFive(orb);
        if (steps == 1)
        {
            EXPECT_NEAR(RealOf(orb, "move_xspeed"), 0.2, 1e-9);
        }
        if (steps == 2)
        {
            EXPECT_NEAR(RealOf(orb, "move_xspeed"), 0.225, 1e-9);
        }
    }
    ASSERT_EQ(RealOf(orb, "temp_x"), 32) << "exactly on the point";
    EXPECT_TRUE(top && tenth);
    // A route of one point: each step ends a leg of no length.
    for (int i = 0; i < 30; ++i)
    {
        Step();
        EXPECT_EQ(RealOf(orb, "temp_x"), 32);
        EXPECT_EQ(RealOf(orb, "move_count"), 0);
        ExpectFloatWithinFive(orb);
    }
}

TEST_F(OrbPathStage, AnEmptyRouteKeepsTheOrbAtItsPlaceAndAnOddOneDropsItsLastHalfPoint)
{
    const struct
    {
        const char* name;
        std::vector<double> route;
        // The odd route loses its unpaired 40 and becomes the single point (16, -8). The two-point
        // route moves between (0, 0) and (0, 24) without coming to rest.
        double endX, endY;
    } cases[] = {{"empty", {}, 0, 0}, {"odd", {16, -8, 40}, 16, -8}, {"two points", {0, 0, 0, 24}, 0, 24}};
    std::vector<int32_t> orbs;
    double x = AboveX() - 200;
    for (const auto& c : cases)
    {
        orbs.push_back(Orb({x, AboveY(), 2, c.route}));
        x += 100;
    }
    // The shuttling orb may be anywhere on its way when the loop ends, so its farthest y is
    // recorded during the run instead of its final place.
    std::vector<double> maxY(orbs.size(), -1e9);
    for (int i = 0; i < 150; ++i)
    {
        Step();
        for (size_t k = 0; k < orbs.size(); ++k)
        {
            maxY[k] = std::max(maxY[k], RealOf(orbs[k], "temp_y"));
            ExpectFloatWithinFive(orbs[k]);
        }
    }
    for (size_t k = 0; k < orbs.size(); ++k)
    {
        SCOPED_TRACE(cases[k].name);
        // Index 2 is the two-point entry of the table above, so changing the order of the cases
        // means changing this test too.
        if (k == 2)
        {
            EXPECT_EQ(maxY[k], 24) << "the two-point route shuttles";
            continue;
        }
        EXPECT_EQ(RealOf(orbs[k], "temp_x"), cases[k].endX);
        EXPECT_EQ(RealOf(orbs[k], "temp_y"), cases[k].endY);
        EXPECT_EQ(RealOf(orbs[k], "move_count"), 0);
    }
}

TEST_F(OrbPathStage, PlainFreezesAllTheStopNonstopRunsPastTheOpeningGreenOnlyThenAndInItsFirstTwoSteps)
{
    struct Kind
    {
        const char* name;
        const char* flag;
        int32_t id = NOONE;
    } kinds[] = {{"plain", nullptr}, {"nonstop", "nonstop"}, {"green", "green"}};
    double x = AboveX() - 200;
    for (Kind& k : kinds)
    {
        // Speed is at most 1 pixel a step, so the 70 steps of the stop loop below cannot use up a
        // leg of 192 pixels.
        k.id = Orb({x, AboveY(), 2, {192, 0, 0, 0}, {}, k.flag});
        x += 120;
    }
    // Compares route progress and not x, because the float can shift x without any movement along
    // the route.
    const auto moved = [&](const Kind& k, double before) { return RealOf(k.id, "temp_x") != before; };
    std::vector<double> before(3);
    for (int step = 1; step <= 5; ++step)
    {
        for (size_t k = 0; k < 3; ++k)
            before[k] = RealOf(kinds[k].id, "temp_x");
        Step();
        SCOPED_TRACE(step);
        EXPECT_TRUE(moved(kinds[0], before[0]) && moved(kinds[1], before[1]));
        EXPECT_EQ(moved(kinds[2], before[2]), step <= 2)
            << "green runs its first two steps whatever the time";
    }
    EXPECT_EQ(RealOf(kinds[2].id, "image_speed"), 0);
    EXPECT_EQ(RealOf(kinds[1].id, "image_speed"), 1);

    TapStop();
    int pastOpening = 0;
    for (int i = 0; i < 70; ++i)
    {
        // Both flags are read before the step, since the state at its start decides which orbs are
        // expected to move in it.
        const bool stopped = PlayerReal("pause") == 1;
        const bool opening = stopped && PlayerReal("pause_ivent_count") < 40;
        for (size_t k = 0; k < 3; ++k)
            before[k] = RealOf(kinds[k].id, "temp_x");
        const double plainCount = RealOf(kinds[0].id, "count");
        Step();
        SCOPED_TRACE(i);
        EXPECT_EQ(RealOf(kinds[0].id, "count"), plainCount + 1) << "the count runs on in a stop";
        if (stopped)
        {
            EXPECT_FALSE(moved(kinds[0], before[0]));
        }
        // In short, nonstop moves except in the opening, and green moves only in a stop past its
        // opening. Plain is checked just while stopped, where it must stay put although its count
        // goes on.
        EXPECT_EQ(moved(kinds[1], before[1]), !opening);
        EXPECT_EQ(moved(kinds[2], before[2]), stopped && !opening);
        if (opening)
        {
            EXPECT_EQ(RealOf(kinds[1].id, "image_speed"), 0);
            EXPECT_EQ(RealOf(kinds[2].id, "image_speed"), 0);
        }
        if (stopped && !opening)
        {
            ++pastOpening;
            EXPECT_EQ(RealOf(kinds[1].id, "image_speed"), 1) << "nonstop animates past the opening";
            EXPECT_EQ(RealOf(kinds[2].id, "image_speed"), 1);
        }
    }
    // Shows that the loop really spent more than 20 steps past the opening. If the stop had ended
    // early, the checks for that phase would have passed without being run.
    EXPECT_GT(pastOpening, 20);
    TapStop();
    Step(3);
    ASSERT_EQ(PlayerReal("pause"), 0);
    // Progress is read again after the stop has ended, so the comparison covers a single step of
    // normal time.
    for (size_t k = 0; k < 3; ++k)
        before[k] = RealOf(kinds[k].id, "temp_x");
    Step();
    EXPECT_TRUE(moved(kinds[0], before[0]) && moved(kinds[1], before[1]));
    EXPECT_FALSE(moved(kinds[2], before[2]));
    EXPECT_EQ(RealOf(kinds[2].id, "image_speed"), 0);
}

TEST_F(OrbPathStage, AReverseOrbTurnsBackOnceTheStopsOpeningIsOverAndAgainAfterTheStop)
{
    const int32_t orb = Orb({AboveX(), AboveY(), 2, {192, 0, 0, 0}, {}, "reverse"});
    Step(20);
    ASSERT_GT(RealOf(orb, "move_xspeed"), 0);
    EXPECT_TRUE(ReverseFrames().empty()) << "no turn before any stop";
    TapStop();
    const int64_t opened = RunPastStopOpening();
    // The list must hold this one frame, which proves both that the turn happens as the opening
    // ends and that it happens once.
    EXPECT_EQ(ReverseFrames(), (std::vector<int64_t>{opened}));
    EXPECT_EQ(RealOf(orb, "reberse_true"), 1);
    // Index 1 is the second pair of the route, (0, 0), so the orb gives up the leg to 192 midway
    // and heads back to where it started.
    EXPECT_EQ(RealOf(orb, "move_count"), 1) << "heading for the first point, (0, 0)";
    EXPECT_NEAR(RealOf(orb, "move_xspeed"), 0.2, 1e-9) << "the new leg starts at the floor speed";
    EXPECT_EQ(RealOf(orb, "move_right"), 1);
    double x = RealOf(orb, "temp_x");
    Step(10);
    EXPECT_LT(RealOf(orb, "temp_x"), x) << "back toward the start";
    const int64_t ended = TapStop();
    Step(3);
    ASSERT_EQ(PlayerReal("pause"), 0);
    const std::vector<int64_t> turns = ReverseFrames();
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_GT(turns[1], ended);
    // The second turn may come up to two frames after the tap that ends the stop, so a range is
    // checked instead of one exact frame.
    EXPECT_LE(turns[1], ended + 2);
    EXPECT_EQ(RealOf(orb, "reberse_true"), 0);
    // The orb has kept moving since x was last read, so the starting value for this comparison has
    // to be taken again.
    x = RealOf(orb, "temp_x");
    Step(5);
    EXPECT_GT(RealOf(orb, "temp_x"), x) << "toward the far point again";
}

TEST_F(OrbPathStage, TwoStuckKnivesInItsBoxFallOneAStep)
{
    const double x = AboveX(), y = AboveY();
    const int32_t orb = Orb({x, y, 2});
    const int32_t first = StuckKnife(x - 4, y - 4);
    const int32_t second = StuckKnife(x + 4, y + 4);
    // At 60 pixels to the side this knife lies outside the box and has to stay stuck through every
    // step of the test.
    const int32_t outside = StuckKnife(x + 60, y);
    harness.ClearCalls();
    Step();
    // The two states must differ, which means exactly one knife fell. Which of the two goes first
    // is left open.
    EXPECT_NE(Alive(first), Alive(second)) << "one knife a step";
    EXPECT_EQ(Made("knife_drop_ob").size(), 1u);
    Step();
    EXPECT_FALSE(Alive(first));
    EXPECT_FALSE(Alive(second));
    std::vector<GameHarnessCall> drops = Made("knife_drop_ob");
    ASSERT_EQ(drops.size(), 2u);
    for (const GameHarnessCall& drop : drops)
    {
        // A range of 5 covers the orb's float and also the knives' own offset of 4.
        EXPECT_NEAR(drop.args[0].real, x, 5);
        EXPECT_NEAR(drop.args[1].real, y, 5);
        EXPECT_EQ(drop.args[2].real, 0);
    }
    Step(3);
    EXPECT_TRUE(Alive(outside));
    EXPECT_EQ(Made("knife_drop_ob").size(), 2u);
    EXPECT_TRUE(Alive(orb));
}

TEST_F(OrbPathStage, TouchingItHurtsAndTheKnivesPassThroughIt)
{
    Step();
    // Health is read before the orb is placed on the player, so the drop measured below belongs to
    // the single step after it.
    const double hp = GlobalReal("hp");
    const int32_t orb = Orb({PlayerX(), PlayerY() - 16, 2});
    Step();
    EXPECT_EQ(PlayerReal("knock_back"), 1);
    EXPECT_LT(GlobalReal("hp"), hp);

    // A second orb away from the player keeps the knife check apart from the touch. With 1 health
    // a hit that counted would show at once.
    const int32_t far = Orb({AboveX(), AboveY(), 2});
    harness.ClearCalls();
    const int32_t knife = harness.Create("player_bullet", RealOf(far, "x") - 10, RealOf(far, "y"));
    SetOf(knife, "dir", 0);
    Step(3);
    EXPECT_EQ(RealOf(far, "enemy_hp"), 1);
    EXPECT_EQ(RealOf(far, "damage_flash"), 0);
    EXPECT_TRUE(Made("counter_object").empty());
    EXPECT_TRUE(Alive(orb) && Alive(far));
}

TEST_F(OrbPathStage, EachVariantDrawsItsBodyByTheBeamAndTheFlaggedOnesAPulsingGlowUnderIt)
{
    const struct
    {
        // A glow frame of -1 marks a variant without a glow. Reverse shares the plain body sprites
        // and has none either.
        const char* flag;
        double bodyDown, bodyUp, glowFrame;
    } cases[] = {
        {nullptr, 471, 470, -1}, {"reverse", 471, 470, -1}, {"nonstop", 474, 473, 0}, {"green", 477, 476, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flag ? c.flag : "plain");
        // A pair with the default timetable: down in the pairing step, up from the next.
        const OrbPair pair = Pair(AboveX(), AboveY(), 53, 0, {}, c.flag);
        const int32_t orb = pair.leader;
        // The first pass is the pairing step with the beam still down and the second is the step
        // after it, so each pass expects a different body sprite.
        for (int up = 0; up < 2; ++up)
        {
            harness.ClearCalls();
            Step();
            const double count = harness.Get("stage_task", "count").real;
            const std::vector<GameHarnessCall> calls = harness.Calls();
            // Positions in the call list are stored and not the calls themselves, because the
            // checks below compare the order of drawing.
            std::vector<size_t> body, glow;
            for (size_t i = 0; i < calls.size(); ++i)
            {
                const GameHarnessCall& call = calls[i];
                if (call.name == "draw_sprite" && call.args[2].real == RealOf(orb, "x") &&
                    call.args[3].real == RealOf(orb, "y"))
                    body.push_back(i);
                if (call.name == "draw_sprite_ext" && call.args[0].real == 479 &&
                    call.args[2].real == RealOf(orb, "x") && call.args[3].real == RealOf(orb, "y"))
                    glow.push_back(i);
            }
            ASSERT_EQ(body.size(), 1u);
            EXPECT_EQ(calls[body[0]].args[0].real, up ? c.bodyUp : c.bodyDown);
            EXPECT_EQ(calls[body[0]].args[1].real, RealOf(orb, "image_index"));
            if (c.glowFrame < 0)
            {
                EXPECT_TRUE(glow.empty());
                continue;
            }
            ASSERT_EQ(glow.size(), 1u);
            const size_t g = glow[0];
            // The call before the glow is read below, so the glow must not be the first entry.
            ASSERT_GE(g, 1u);
            const GameHarnessCall& ext = calls[g];
            EXPECT_EQ(ext.args[1].real, c.glowFrame);
            EXPECT_EQ(ext.args[2].real, RealOf(orb, "x"));
            EXPECT_EQ(ext.args[3].real, RealOf(orb, "y"));
            EXPECT_EQ(ext.args[4].real, 1);
            EXPECT_EQ(ext.args[5].real, 1);
            EXPECT_EQ(ext.args[6].real, 0);
            EXPECT_EQ(ext.args[7].real, 16777215);
            // Opacity swings between 0.5 and 1 and repeats every 72 counts. At a count of 18 the
            // angle is 90 degrees and the opacity is 1.
            EXPECT_NEAR(ext.args[8].real, 0.75 + 0.25 * std::sin(5 * count * M_PI / 180), 1e-4);
            // Additive for the glow, normal again before the body.
            EXPECT_EQ(calls[g - 1].name, "gpu_set_blendmode");
            EXPECT_EQ(calls[g - 1].args[0].real, 1);
            EXPECT_EQ(calls[g + 1].name, "gpu_set_blendmode");
            EXPECT_EQ(calls[g + 1].args[0].real, 0);
            // Blend mode on, glow, blend mode off and body have to be four calls in a row, so
            // nothing else is drawn additively.
            EXPECT_EQ(body[0], g + 2);
        }
        EXPECT_EQ(RealOf(orb, "thunder_on"), 1);
        // Leader, follower and beam all go before the next variant is placed on the same spot,
        // where leftovers would add draws at the same place.
        harness.Destroy(pair.leader);
        harness.Destroy(pair.follower);
        harness.Destroy(Beam(pair.leader));
    }
}
TEST_F(OrbPathStage, ThePauseMenuHoldsOrbsAndBeamsCountsAndTimetablesIncluded)
{
    const OrbPair pair = Pair(AboveX(), AboveY(), 53, 0, {30, 30});
    const int32_t mover = Orb({AboveX() - 100, AboveY(), 2, {192, 0}});
    SetOf(pair.leader, "nonstop", 1);
    Step(10);
    TapPause();
    // Two steps pass before the values are noted, so they are taken with the menu already holding
    // the game.
    Step(2);
    const char* held[] = {"count", "on_count", "temp_x", "x", "y", "huwahuwa_count"};
    std::vector<double> before;
    for (int32_t orb : {pair.leader, mover})
        for (const char* variable : held)
            before.push_back(RealOf(orb, variable));
    // Forty steps are more than the first 30 of the timetable, so a timetable that kept running
    // would have switched the beam on by the check below.
    Step(40);
    size_t k = 0;
    for (int32_t orb : {pair.leader, mover})
        for (const char* variable : held)
            EXPECT_EQ(RealOf(orb, variable), before[k++]) << orb << " " << variable;
    EXPECT_EQ(RealOf(pair.leader, "thunder_on"), 0) << "its timetable waits";
    TapPause();
    Step(2);
    // The list holds six values for the leader and then six for the mover, so 2 + 6 is the mover's
    // temp_x and 0 is the leader's count.
    EXPECT_GT(RealOf(mover, "temp_x"), before[2 + 6]);
    EXPECT_GT(RealOf(pair.leader, "count"), before[0]);
}

TEST_F(OrbPathStage, WithoutTheHudOrTheStageControllerTheViewCornerAndTheGlowsCountReadZero)
{
    for (const char* object : {"gauge", "stage_task"})
        harness.DestroyAll(object);
    harness.Set("audio_task", "loop_audio_18", 0);
    // In the view's bounds only when its corner is read as (0, 0).
    const OrbPair pair = Pair(200, 100, 53, 0, {}, "nonstop");
    harness.ClearCalls();
    Step(14);
    EXPECT_EQ(RealOf(pair.leader, "thunder_on"), 1);
    EXPECT_FALSE(FramesWith("audio_play_sound", 20).empty()) << "the crackle is asked for";
    std::vector<GameHarnessCall> glows = CallsWith("draw_sprite_ext", 479);
    // Without at least one glow the loop below would check nothing and still pass.
    ASSERT_FALSE(glows.empty());
    for (const GameHarnessCall& glow : glows)
        EXPECT_EQ(glow.args[8].real, 0.75);
}
} // namespace
#endif
