// The lightning of a pair of path orbs on the time-stop stage: the leader's pairing with the
// flags it hands on, its timetables (at full speed and in slow motion), the beam laid from it
// to its follower, the sparks along it and the crackle it asks for; and the beam itself, its
// record, its touch, its time-stop variants and looks, and its death.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/objects/enemies/OrbStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// The tests place orbs through OrbStage and leave the lightning to the leader, which creates the
// beam itself. What they check is mostly read from the leader's thunder_on and opp_ob, the beam's
// variables and the recorded creations.
class OrbLightningStage : public OrbStage
{
  protected:
    void SetUp() override { BootOrbs(); }

    // The steps until the beam first changes, and the steps it then keeps each state, over
    // `budget` steps from now.
    std::vector<int> SwitchSteps(int32_t leader, int budget)
    {
        // Compares thunder_on before and after a step and notes the steps since the last change,
        // the changing step included. A phase still running when the budget ends is not reported,
        // so a caller has to allow enough steps for the last switch it expects.
        std::vector<int> steps;
        double state = RealOf(leader, "thunder_on");
        int since = 0;
        for (int i = 0; i < budget; ++i)
        {
            Step();
            ++since;
            if (RealOf(leader, "thunder_on") == state) continue;
            state = RealOf(leader, "thunder_on");
            // The leader shows the change on both orbs.
            const int32_t follower = static_cast<int32_t>(RealOf(leader, "opp_ob"));
            EXPECT_EQ(RealOf(leader, "sprite_index"), state ? ORB_BEAM_UP : ORB_BEAM_DOWN);
            if (Alive(follower))
            {
                EXPECT_EQ(RealOf(follower, "thunder_on"), state);
                EXPECT_EQ(RealOf(follower, "sprite_index"), state ? ORB_BEAM_UP : ORB_BEAM_DOWN);
            }
            EXPECT_EQ(Alive(Beam(leader)), state == 1);
            // Counts beams in the whole room, so this helper can be used only while no other pair
            // has one up.
            EXPECT_EQ(Instances("QVenemy_0_58").size(), state ? 1u : 0u);
            steps.push_back(since);
            since = 0;
        }
        return steps;
    }
};

TEST_F(OrbLightningStage, TheLeaderPairsWithTheOrbNumberedOneHigherAndHandsOnItsGreenAndNonstop)
{
    const double x = AboveX(), y = AboveY();
    const int32_t leader = Orb({x, y, 4, {0, 0}, {}, "green"});
    // Written before the first step, because the pairing happens in that step and hands on what
    // the leader holds then. The followers are made plain, so their flags below can come only from
    // the leader.
    SetOf(leader, "nonstop", 1);
    const int32_t stranger = Orb({x + 40, y, 7});
    const int32_t first = Orb({x + 80, y, 5});
    // Two orbs carry the number 5, one above the leader's 4. Both receive the flags, but opp_ob
    // can hold just one: the later of the two.
    const int32_t last = Orb({x + 120, y, 5});
    // No orb numbered 9 exists, so this one stays without a follower for the whole test.
    const int32_t single = Orb({x - 80, y, 8});
    Step();
    EXPECT_EQ(RealOf(leader, "opp_ob"), last) << "the last one found";
    for (int32_t follower : {first, last})
    {
        EXPECT_EQ(RealOf(follower, "green"), 1);
        EXPECT_EQ(RealOf(follower, "nonstop"), 1);
        EXPECT_EQ(RealOf(follower, "opp_ob"), -1) << "followers run no leader duty";
    }
    EXPECT_EQ(RealOf(stranger, "green"), 0);
    EXPECT_EQ(RealOf(leader, "thunder_on"), 0) << "no switch in the pairing step";
    EXPECT_TRUE(Instances("QVenemy_0_58").empty());
    // A leader without a follower searches on and never raises a beam, moving all the while.
    SetArray(single, VAR_move_array, {32, 0});
    Step(40);
    EXPECT_EQ(RealOf(single, "opp_ob"), -1);
    EXPECT_EQ(RealOf(single, "thunder_on"), 0);
    EXPECT_GT(RealOf(single, "temp_x"), 10);
    EXPECT_EQ(Instances("QVenemy_0_58").size(), 1u) << "only the pair's beam";
}

TEST_F(OrbLightningStage, WithTheDefaultTimetableTheBeamRisesTheStepAfterPairingAndNeverFalls)
{
    const OrbPair pair = Pair(AboveX(), AboveY(), 53, 0);
    const double ownSprite = RealOf(pair.leader, "sprite_index");
    harness.ClearCalls();
    // The first step only pairs. The sprite was read beforehand to show that this step leaves the
    // orb's look alone as well.
    Step();
    EXPECT_TRUE(Made("QVenemy_0_58").empty());
    EXPECT_EQ(RealOf(pair.leader, "sprite_index"), ownSprite);
    Step();
    const std::vector<GameHarnessCall> made = Made("QVenemy_0_58");
    ASSERT_EQ(made.size(), 1u);
    // Ten more than the leader's depth puts the beam behind the orbs.
    EXPECT_EQ(made[0].args[2].real, RealOf(pair.leader, "depth") + 10);
    const int32_t beam = Beam(pair.leader);
    ASSERT_TRUE(Alive(beam));
    for (int32_t orb : {pair.leader, pair.follower})
    {
        EXPECT_EQ(RealOf(orb, "thunder_on"), 1);
        EXPECT_EQ(RealOf(orb, "sprite_index"), ORB_BEAM_UP);
    }
    Step(300);
    // The same id and a single creation in 300 steps together show that the beam was neither
    // lowered nor replaced in between.
    EXPECT_EQ(Beam(pair.leader), beam);
    EXPECT_TRUE(Alive(beam));
    EXPECT_EQ(Made("QVenemy_0_58").size(), 1u);
}

TEST_F(OrbLightningStage, ATimetableSwitchesTheBeamByItsEntriesSlowedBySlowMotion)
{
    const struct
    {
        const char* name;
        std::vector<double> timetable;
        double onCount;
        bool slow;
        // The first number includes the pairing step. For [30, 90] the beam stays down for 30
        // steps, so it rises in step 1 + 30 = 31, then stays up for 90 and down for 30.
        std::vector<int> expected; // from the pairing step: steps to the first switch, then each phase
    } cases[] = {
        {"[60, 60]", {60, 60}, 0, false, {61, 60, 60, 60}},
        {"[30, 90]", {30, 90}, 0, false, {31, 90, 30, 90}},
        {"[0]", {0}, 0, false, {2}},
        {"[90, 90] from 100", {90, 90}, 100, false, {2, 90, 90}},
        {"[30, 30] slowed", {30, 30}, 0, true, {61, 60}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Slow motion is not switched off again in this loop, so the slowed case has to stay last
        // in the table.
        if (c.slow) SlowMotionOn();
        if (c.slow)
        {
            EXPECT_EQ(GlobalReal("slow_speed"), 0.5);
        }
        const OrbPair pair = Pair(AboveX(), AboveY(), 53, 0, c.timetable);
        if (c.onCount) SetOf(pair.leader, "on_count", c.onCount);
        int budget = 0;
        // The budget ends exactly on the last expected switch: for [60, 60] it is 61 + 3 x 60 =
        // 241 steps.
        for (int s : c.expected)
            budget += s;
        std::vector<int> steps = SwitchSteps(pair.leader, budget);
        EXPECT_EQ(steps, c.expected);
        if (c.slow)
        {
            EXPECT_EQ(GlobalReal("slow_speed"), 0.5) << "slow all along";
        }
        harness.Destroy(pair.leader);
        harness.Destroy(pair.follower);
        // The beam is an instance of its own and is removed separately from its orbs. One left
        // over would break the count of beams in SwitchSteps for the next case.
        for (int32_t beam : Instances("QVenemy_0_58"))
            harness.Destroy(beam);
        Step();
    }
}

TEST_F(OrbLightningStage, TheBeamLiesFromTheLeaderTurnedToTheFollowerAndStretchedOverTheDistance)
{
    const struct
    {
        double dx, dy;
        double angle, yscale;
    } cases[] = {{53, 0, 90, 1}, {0, 53, 360, 1}, {-106, 0, 270, 2}, {0, -26.5, 180, 0.5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.angle);
        const OrbPair pair = Pair(AboveX(), AboveY(), c.dx, c.dy);
        Step(2);
        const int32_t beam = Beam(pair.leader);
        ASSERT_TRUE(Alive(beam));
        for (int i = 0; i < 20; ++i)
        {
            // Laid where the leader was before its own float of the step.
            const double x = RealOf(pair.leader, "x"), y = RealOf(pair.leader, "y");
            Step();
            EXPECT_NEAR(RealOf(beam, "x"), x, 1e-4);
            EXPECT_NEAR(RealOf(beam, "y"), y, 1e-4);
            // Both angles are brought into one turn, so that 360 and 0 count as the same; the 360
            // added first also takes care of a negative angle.
            EXPECT_NEAR(std::fmod(RealOf(beam, "image_angle") + 360, 360), std::fmod(c.angle, 360), 1e-3);
            EXPECT_NEAR(RealOf(beam, "image_yscale"), c.yscale, 1e-4);
        }
        harness.Destroy(pair.leader);
        harness.Destroy(pair.follower);
        harness.Destroy(beam);
    }
}

TEST_F(OrbLightningStage, ASparkFallsOnTheBeamEveryFifthStepWhileItIsUpOfTheKindItsFlagsChoose)
{
    const struct
    {
        const char* flag;
        const char* spark;
    } cases[] = {{nullptr, "koveth_after_mist"},
                 {"reverse", "koveth_after_mist"},
                 {"nonstop", "pemrith_bullet_ring_ob"},
                 {"green", "pemrith_bullet_ring_ob"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flag ? c.flag : "plain");
        // The beam is down for 10 steps, enough to see that no spark falls then, and up for 60,
        // which covers the 25 steps in which sparks are counted.
        const OrbPair pair = Pair(AboveX(), AboveY(), 53, 0, {10, 60}, c.flag);
        if (c.flag && std::string(c.flag) == "green")
        {
            // The green pair is tried inside a time stop that is past its opening, with the count
            // at 40 or more. The other three cases run in normal time.
            StopPastStartUp();
            ASSERT_EQ(PlayerReal("pause_ivent_count") >= 40, true);
        }
        harness.ClearCalls();
        harness.RunUntil([&] { return RealOf(pair.leader, "thunder_on") == 1; }, 40, "the beam's rise");
        ASSERT_EQ(RealOf(pair.leader, "thunder_on"), 1);
        EXPECT_TRUE(Made(c.spark).empty()) << "none while the beam is down";
        // The beam takes the leader's nonstop and green, never its reverse.
        const int32_t beam = Beam(pair.leader);
        EXPECT_EQ(RealOf(beam, "nonstop"), RealOf(pair.leader, "nonstop"));
        EXPECT_EQ(RealOf(beam, "green"), RealOf(pair.leader, "green"));
        EXPECT_EQ(RealOf(beam, "reverse"), 0);
        // The record starts afresh at the rise, so the sparks counted below all belong to the
        // raised beam.
        harness.ClearCalls();
        const double x = RealOf(pair.leader, "x"), y = RealOf(pair.leader, "y");
        const double depth = RealOf(pair.leader, "depth");
        Step(25);
        const std::vector<GameHarnessCall> sparks = Made(c.spark);
        // Twenty-five steps at one spark every five make five, at offsets 0, 5, 10, 15 and 20 from
        // the first.
        ASSERT_EQ(sparks.size(), 5u);
        for (size_t k = 0; k < sparks.size(); ++k)
        {
            EXPECT_EQ(sparks[k].frame - sparks[0].frame, static_cast<int64_t>(5 * k));
            // The leader's place was read once, yet it goes on floating, and the sparks scatter
            // about the beam. The bounds therefore leave 15 beyond both ends of the 53 between the
            // orbs, and 15 above and below.
            EXPECT_GE(sparks[k].args[0].real, x - 5 - 10 - 1e-4);
            EXPECT_LE(sparks[k].args[0].real, x + 53 + 5 + 10 + 1e-4);
            EXPECT_NEAR(sparks[k].args[1].real, y, 15 + 1e-4);
            // Sparks lie 10 in front of the leader while the beam lies 10 behind it, so they show
            // on top of both.
            EXPECT_EQ(sparks[k].args[2].real, depth - 10);
            const int32_t spark = static_cast<int32_t>(sparks[k].result.real);
            if (!Alive(spark)) continue;
            EXPECT_EQ(RealOf(spark, "sprite_index"), SPARK_SPRITE);
        }
        // The same tap starts and ends a stop, so it is given only if one is still running. A tap
        // in normal time would begin a new one.
        if (PlayerReal("pause") == 1) TapStop();
        Step(3);
        harness.Destroy(pair.leader);
        harness.Destroy(pair.follower);
        for (int32_t beam : Instances("QVenemy_0_58"))
            harness.Destroy(beam);
    }
}

TEST_F(OrbLightningStage, TheCrackleIsAskedOnlyWhileTheBeamIsUpWithTheLeaderInViewAndNoSceneHoldingInput)
{
    const double vx = HudReal("xx"), vy = HudReal("yy");
    const struct
    {
        const char* name;
        double x, y;
        bool ignoreA;
        bool heard;
    } cases[] = {{"in view", vx + 200, vy + 100, false, true},
                 {"left of the bounds", vx - 40, vy + 100, false, false},
                 {"below the view", vx + 200, vy + 420, false, false},
                 {"input held", vx + 200, vy + 100, true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The request is a value kept by audio_task and not by the orbs, so it is cleared to keep
        // one case from being heard in the next.
        harness.Set("audio_task", "loop_audio_18", 0);
        const OrbPair pair = Pair(c.x, c.y, 53, 0);
        if (c.ignoreA) harness.Set("input_task", "ignore_A", 1);
        harness.ClearCalls();
        // One step to pair and one to raise the beam. It rises in all four cases, held input
        // included, so the silent ones are silent although the beam is up.
        Step(2);
        ASSERT_EQ(RealOf(pair.leader, "thunder_on"), 1);
        Step(12);
        EXPECT_EQ(FramesWith("audio_play_sound", 20).empty(), !c.heard);
        if (c.ignoreA) harness.Set("input_task", "ignore_A", 0);
        harness.Destroy(pair.leader);
        harness.Destroy(pair.follower);
        harness.Destroy(Beam(pair.leader));
        // Lets the crackle run out before the next case clears the request and starts its own
        // count.
        Step(12);
    }
}

TEST_F(OrbLightningStage, TheBeamCarriesTheShotRecordHurtsOnTouchAndTheKnivesPassThroughIt)
{
    // Made directly, without a leader, so the values are the beam's own defaults and not flags
    // handed to it.
    const int32_t beam = harness.Create("QVenemy_0_58", AboveX(), AboveY(), 110);
    ASSERT_NE(beam, NOONE);
    const struct
    {
        const char* variable;
        double value;
    } reals[] = {{"enemy_hp", 1},
                 {"enemy_id", 3},
                 {"enemy_atk", 35},
                 {"experience", 0},
                 {"invincible", 3},
                 {"damage_flash", 0},
                 {"image_blend", 16777215},
                 {"not_fighting", 1},
                 {"move_speed", 10},
                 {"nonstop", 0},
                 {"green", 0},
                 {"reverse", 0},
                 {"start_x", AboveX()},
                 {"start_y", AboveY()},
                 {"count", 0}};
    for (const auto& r : reals)
        EXPECT_EQ(Of(beam, r.variable), GameHarnessValue(r.value)) << r.variable;
    EXPECT_EQ(Of(beam, "enemy_name"), GameHarnessValue("suiko"));
    // bomb_count is random, so only its range is checked.
    EXPECT_GE(RealOf(beam, "bomb_count"), -8);
    EXPECT_LE(RealOf(beam, "bomb_count"), 1);
    harness.Destroy(beam);

    // A beam laid over the player hurts her; a knife flies through one unharmed.
    Step();
    const double hp = GlobalReal("hp");
    // The beam spans 240 centred on the player, from 120 on her left to 120 on her right, and 16
    // above her own position, so it crosses her body.
    const OrbPair pair = Pair(PlayerX() - 120, PlayerY() - 16, 240, 0);
    // Pairing, the rise and the touch take a step each.
    Step(3);
    EXPECT_EQ(PlayerReal("knock_back"), 1);
    EXPECT_LT(GlobalReal("hp"), hp);
    const int32_t laid = Beam(pair.leader);
    ASSERT_TRUE(Alive(laid));
    harness.ClearCalls();
    // The knife starts 40 along the beam and flies parallel to it, so it stays on the beam during
    // the three steps.
    const int32_t knife = harness.Create("player_bullet", RealOf(laid, "x") + 40, RealOf(laid, "y"));
    SetOf(knife, "dir", 0);
    Step(3);
    // The beam has a single hit point, so even the weakest hit would show here.
    EXPECT_EQ(RealOf(laid, "enemy_hp"), 1);
    EXPECT_EQ(RealOf(laid, "damage_flash"), 0);
    EXPECT_TRUE(Made("counter_object").empty());
}

TEST_F(OrbLightningStage, InAStopEachBeamVariantAnimatesAsItsFlagsSayAndTakesItsLook)
{
    const struct
    {
        const char* name;
        bool nonstop, green, reverse;
        double openingSpeed, pastSpeed, sprite;
    } cases[] = {{"plain", false, false, false, 0, 0, BEAM_OWN_SPRITE},
                 {"nonstop", true, false, false, 0, 1, BEAM_NONSTOP},
                 {"green", false, true, false, 0, 1, BEAM_GREEN},
                 {"reverse", false, false, true, 0, 1, BEAM_OWN_SPRITE},
                 {"green and nonstop", true, true, false, 0, 1, BEAM_NONSTOP}};
    std::vector<int32_t> beams;
    for (const auto& c : cases)
    {
        const int32_t beam = harness.Create("QVenemy_0_58", AboveX() + 40 * beams.size(), AboveY(), 110);
        SetOf(beam, "nonstop", c.nonstop);
        SetOf(beam, "green", c.green);
        SetOf(beam, "reverse", c.reverse);
        // Neither of the speeds the beam sets itself, 0 and 1, equals 0.5. A beam that still reads
        // 0.5 has therefore left its animation speed alone, as the plain one does in normal time.
        SetOf(beam, "image_speed", 0.5);
        beams.push_back(beam);
    }
    Step(3);
    for (size_t k = 0; k < beams.size(); ++k)
    {
        SCOPED_TRACE(cases[k].name);
        // In normal time a green beam stands frozen with the object's own look.
        const bool green = cases[k].green;
        // Green decides first: the green and nonstop beam is frozen in its own look in normal
        // time, although it takes the nonstop look once the stop is past its opening.
        EXPECT_EQ(RealOf(beams[k], "image_speed"), green                                   ? 0
                                                   : cases[k].name == std::string("plain") ? 0.5
                                                                                           : 1);
        EXPECT_EQ(RealOf(beams[k], "sprite_index"), green ? BEAM_OWN_SPRITE : cases[k].sprite);
    }
    TapStop();
    Step(5);
    // Below a count of 40 the stop is still opening, and in that span all five variants stand
    // still.
    ASSERT_LT(PlayerReal("pause_ivent_count"), 40);
    for (size_t k = 0; k < beams.size(); ++k)
        EXPECT_EQ(RealOf(beams[k], "image_speed"), cases[k].openingSpeed) << cases[k].name;
    // From a count of 40 on, only the plain beam stays frozen; the variants with a flag animate at
    // full speed.
    Step(START_UP_STEPS);
    ASSERT_EQ(PlayerReal("pause"), 1);
    ASSERT_GE(PlayerReal("pause_ivent_count"), 40);
    for (size_t k = 0; k < beams.size(); ++k)
    {
        SCOPED_TRACE(cases[k].name);
        EXPECT_EQ(RealOf(beams[k], "image_speed"), cases[k].pastSpeed);
        EXPECT_EQ(RealOf(beams[k], "sprite_index"), cases[k].sprite);
    }
}

TEST_F(OrbLightningStage, ABeamWithoutHitPointsBurstsAndItsLeaderCountsItAsDown)
{
    const OrbPair pair = Pair(AboveX(), AboveY(), 53, 0);
    Step(2);
    const int32_t beam = Beam(pair.leader);
    ASSERT_TRUE(Alive(beam));
    const double x = RealOf(beam, "x"), y = RealOf(beam, "y");
    // Cleared so that the shake read after the burst comes from the burst.
    harness.Set("scroll", "vertical_shake", 0);
    // While a scene holds the input nothing of the beam's step runs.
    harness.Set("input_task", "ignore_A", 1);
    SetOf(beam, "enemy_hp", 0);
    // With no hit points left the beam would burst in its next step; three steps without a burst
    // show that the held input keeps it waiting.
    Step(3);
    EXPECT_TRUE(Alive(beam));
    harness.Set("input_task", "ignore_A", 0);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(beam));
    const std::vector<GameHarnessCall> bombs = Made("bomb");
    ASSERT_EQ(bombs.size(), 1u);
    // The position was read some steps earlier and the beam follows a floating leader, hence the
    // play of 5.
    EXPECT_NEAR(bombs[0].args[0].real, x, 5);
    EXPECT_NEAR(bombs[0].args[1].real, y, 5);
    EXPECT_EQ(bombs[0].args[2].real, 0);
    const std::vector<GameHarnessCall> popups = Made("mini_status");
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].args[2].real, -500);
    // The shake is 3, or swung once already when the pause map stepped after the beam.
    const double shake = harness.Get("scroll", "vertical_shake").real;
    // The swing turns the shake round and damps it: 3 x -0.85 = -2.55. Which of the two values is
    // seen depends on the order in which the instances step.
    EXPECT_TRUE(shake == 3 || std::abs(shake + 2.55) < 1e-9) << shake;
    EXPECT_TRUE(Made("bomb_maker").empty());
    Step(2);
    EXPECT_EQ(FramesWith("audio_play_sound", 18).size(), 1u) << "the small burst's sound";
    // With no timetable a beam counted as down rises again at once.
    const int32_t again = Beam(pair.leader);
    // A new id shows that the leader raised a second beam and did not keep the burst one.
    EXPECT_NE(again, beam);
    EXPECT_TRUE(Alive(again));
    EXPECT_EQ(RealOf(pair.follower, "thunder_on"), 1);
}

TEST_F(OrbLightningStage, ALeaderWhoseFollowerIsGoneKeepsItsBeamAsLastLaidAndItsTimetable)
{
    const OrbPair pair = Pair(AboveX(), AboveY(), 53, 0, {20, 20});
    // The beam rises in step 1 + 20 = 21, so after 25 steps it is up and has been laid over the
    // pair at least once.
    Step(25);
    ASSERT_EQ(RealOf(pair.leader, "thunder_on"), 1);
    const int32_t beam = Beam(pair.leader);
    // Angle and length come from the follower's place, so they should stay at these last values
    // once it is gone, while the position goes on following the leader.
    const double angle = RealOf(beam, "image_angle"), yscale = RealOf(beam, "image_yscale");
    harness.Destroy(pair.follower);
    Step(5);
    EXPECT_EQ(RealOf(beam, "image_angle"), angle);
    EXPECT_EQ(RealOf(beam, "image_yscale"), yscale);
    EXPECT_NEAR(RealOf(beam, "x"), RealOf(pair.leader, "x"), 5) << "it still follows the leader";
    const std::vector<int> steps = SwitchSteps(pair.leader, 35);
    // Thirty steps have run since the pairing began. The beam falls in step 41, which is 11 more,
    // and rises again in step 61, which is 20 after that; the next fall, in step 81, lies beyond
    // the budget of 35.
    EXPECT_EQ(steps, (std::vector<int>{11, 20})) << "its timetable runs on";
    EXPECT_EQ(RealOf(pair.leader, "sprite_index"), ORB_BEAM_UP);
    // The second rise needs no follower: the leader keeps counting and creates a new beam on its
    // own.
    EXPECT_TRUE(Alive(Beam(pair.leader)));
}
} // namespace
#endif
