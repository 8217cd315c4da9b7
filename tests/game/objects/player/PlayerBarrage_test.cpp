// The timed skills on the test stage: the knife barrage (its volleys' timing, the knives'
// places and their sway, the hang in the air, the aim at the nearest enemy ahead within 45
// degrees and at the earlier of two as near, the knives short in a stop, its lists gone in their
// step) and the fairy-arrow volley (its arrows, rings and spread, nothing without knives).
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/game/objects/player/SkillStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// The tests count from the frame that StartSkill returns, which is the skill's own first step.
// Step n therefore runs in frame first + n - 1: the eleventh step is first + 10, and the 121st is
// first + 120. Stepping too far before reading a shot matters, because the directions come from
// the live instances and not from the recorded calls.
class PlayerBarrageStage : public SkillStage
{
  protected:
    void SetUp() override { BootSkills(); }

    // The barrage (skill 1) or the volley (skill 3) started by a tap: its first step's frame.
    int64_t StartSkill(double skill)
    {
        SetSkills({skill});
        return TapSkill();
    }
    // The skill started in a stop with time to spare, so that the stop outlasts its first steps.
    int64_t StartSkillInAStop(double skill)
    {
        StopPastStartUp();
        SetHud("maxstop", 200);
        SetHud("time_stop_count", 100);
        return StartSkill(skill);
    }
    // Nine steps, then the tenth with `knives` knives left.
    void TenthStepWithKnivesLeft(double knives)
    {
        // The count is written between the ninth and the tenth step after the start, so it is what
        // the firing step at first + 10 finds. Both callers assert that frame afterwards.
        Step(9);
        SetPlayer("knife_total", knives);
        Step();
    }
    // The knives' flight directions made in the frame.
    std::vector<double> KnifeDirsIn(int64_t frame)
    {
        std::vector<double> dirs;
        // The recorded call's result is the new knife's instance id, and its direction is read
        // from that instance. The knife must still exist, so call this in the frame that made it.
        for (const GameHarnessCall& call : MadeIn("player_bullet", frame))
            dirs.push_back(RealOf(static_cast<int32_t>(call.result.real), "dir"));
        return dirs;
    }
    int32_t Enemy(double x, double y, double invincible = 0)
    {
        // The fourth argument is hit points. With 1000 the target is there for the whole of a
        // nine-step wait and the shot after it.
        return EnemyWith("QVenemy_0_00", x, y, 1000, invincible);
    }
};

TEST_F(PlayerBarrageStage, TheBarrageFiresOnItsEleventhStepThenEverySixthAndEndsOnThe121st)
{
    const int64_t first = StartSkill(1);
    EXPECT_EQ(PlayerReal("skill00_count"), 1) << "runs in its start step";
    EXPECT_EQ(PlayerReal("skill_invincible"), 1);
    // This reaches first + 119, the 120th step. The last volley falls at first + 10 + 6 * 18 =
    // first + 118, so all 19 are in and the barrage is still on.
    Step(119);
    std::vector<int64_t> volleys;
    for (const GameHarnessCall& call : Made("player_bullet"))
        if (volleys.empty() || volleys.back() != call.frame) volleys.push_back(call.frame);
    ASSERT_EQ(volleys.size(), 19u);
    for (size_t i = 0; i < volleys.size(); ++i)
        EXPECT_EQ(volleys[i], first + 10 + 6 * static_cast<int64_t>(i)) << i;
    EXPECT_EQ(Made("player_bullet").size(), 57u);
    EXPECT_EQ(PlayerReal("skill00"), 1);
    EXPECT_EQ(Anim(), 38);
    Step();
    EXPECT_EQ(PlayerReal("skill00"), 0);
    EXPECT_EQ(PlayerReal("skill_ignore"), 0);
    EXPECT_EQ(PlayerReal("skill_invincible"), 0);
    EXPECT_EQ(PlayerReal("skill00_count"), 0);
    EXPECT_EQ(PlayerReal("skill00_loop2"), 19) << "kept for the next barrage";
    int shots = 0;
    for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
        shots += call.args.at(0).real == 76 ? 1 : 0;
    // The sound is played once for each volley, not once for each of the 57 knives.
    EXPECT_EQ(shots, 19);
}

TEST_F(PlayerBarrageStage, TheKnivesLeaveFromThreePlacesSwayingByVolleyAndFlyStraightAheadWithoutAnEnemy)
{
    for (const double facing : {1.0, -1.0})
    {
        SCOPED_TRACE(facing);
        SetPlayer("player_dir", facing);
        // Starting a skill spends magic (the volley test sees 100 fall to 70), so it is filled up
        // again before every start.
        harness.SetGlobal("mp", 100);
        const int64_t first = StartSkill(1);
        const double x = PlayerX(), y = PlayerY();
        const double sway[] = {0, 22.5, 0, -22.5};
        // The volley counter is not reset between barrages, so the sway goes on from where the
        // last one stopped. The first barrage leaves it at 19, and the one facing left then begins
        // at 19 % 4 = 3, a sway of -22.5.
        const double loop2 = PlayerReal("skill00_loop2");
        for (int v = 0; v < 4; ++v)
        {
            Step(v == 0 ? 10 : 6); // the knives read in the frame they are made
            const std::vector<GameHarnessCall> knives = MadeIn("player_bullet", first + 10 + 6 * v);
            ASSERT_EQ(knives.size(), 3u) << v;
            const double w = sway[(static_cast<int>(loop2) + v) % 4];
            // Only the horizontal offsets turn with the facing; heights and sway are the same on
            // both sides.
            const double places[3][2] = {
                {x + 32 * facing, y - 27 + w}, {x + 16 * facing, y - 36 + w}, {x, y - 18 + w}};
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_EQ(knives[k].args[0].real, places[k][0]) << v << " " << k;
                EXPECT_NEAR(knives[k].args[1].real, places[k][1], 1e-9) << v << " " << k;
                EXPECT_EQ(knives[k].args[2].real, 0);
            }
            EXPECT_EQ(KnifeDirsIn(first + 10 + 6 * v), std::vector<double>(3, facing == 1 ? 0 : 180));
        }
        // From first + 28 this runs to first + 128, beyond the ending step at first + 120. The
        // full 19 volleys are needed for the counter the next pass reads.
        Step(100);
        ASSERT_EQ(PlayerReal("skill00"), 0);
        harness.ClearCalls();
    }
}

TEST_F(PlayerBarrageStage, TheBarrageInTheAirHangsWithItsAirPose)
{
    Place(800, 600);
    Step();
    StartSkill(1);
    // Guards the loop below: on the floor the pose would be 38, as the timing test shows, and not
    // 39.
    ASSERT_NE(PlayerReal("ground_D"), 0);
    for (int step = 0; step < 5; ++step)
    {
        EXPECT_EQ(PlayerReal("gravity_C"), 0) << step;
        EXPECT_EQ(Anim(), 39) << step;
        Step();
    }

    // Begun on the way up, the hang is the top of the jump: the next step turns the rise into
    // the fall.
    Step(130);
    Place(800, 600);
    // 1 is the rise and 2 the fall. The upward speed of -8 must be gone after the start step while
    // the state still reads 1; the change to 2 comes one step later.
    SetPlayer("ground_D", 1);
    SetPlayer("gravity_C", -8);
    StartSkill(1);
    ASSERT_EQ(PlayerReal("gravity_C"), 0);
    ASSERT_EQ(PlayerReal("ground_D"), 1);
    Step();
    EXPECT_EQ(PlayerReal("ground_D"), 2);
}

TEST_F(PlayerBarrageStage, TheKnivesAimAtTheNearestEnemyWithin45DegreesAhead)
{
    const double x = PlayerX(), y = PlayerY();
    struct Case
    {
        const char* what;
        double dx, dy, invincible;
        bool aimed;
    };
    // Each refused case breaks one condition. An invincibility of 1 is still aimed at, 2 is not.
    // The last case lies exactly on the limit: 28 + 32 = 60 down and 60 ahead is 45 degrees, which
    // no longer counts.
    for (const Case c : {Case{"ahead and up", 150, -100, 0, true}, Case{"ahead and down", 120, 40, 1, true},
                         Case{"straight above", 0, -200, 0, false}, Case{"closed", 150, -100, 2, false},
                         Case{"behind", -150, -32, 0, false}, Case{"45 degrees down", 60, 28, 0, false}})
    {
        SCOPED_TRACE(c.what);
        harness.SetGlobal("mp", 100);
        const int64_t first = StartSkill(1);
        const int32_t enemy = Enemy(x + c.dx, y + c.dy, c.invincible);
        Step(9);
        // The enemy has had nine steps to move, so it is put back on its case's offset right
        // before the firing step. Otherwise the expected angle would not hold.
        SetOf(enemy, "x", x + c.dx);
        SetOf(enemy, "y", y + c.dy);
        Step();
        ASSERT_EQ(harness.Frame(), first + 10);
        const std::vector<double> dirs = KnifeDirsIn(first + 10);
        ASSERT_EQ(dirs.size(), 3u);
        // The angle is taken from a point 32 above the player's y, and the sign is turned because
        // y grows downwards. For "ahead and up" this is atan2(68, 150), about 24.4 degrees; for
        // "ahead and down" atan2(-72, 120), which wraps to about 329.
        const double toward = std::fmod(std::atan2(-(c.dy + 32), c.dx) * 180 / M_PI + 360, 360);
        for (double dir : dirs)
        {
            if (c.aimed)
            {
                EXPECT_NEAR(std::fmod(dir + 360, 360), toward, 1.0);
            }
            else
            {
                EXPECT_EQ(dir, 0);
            }
        }
        harness.Destroy(enemy);
        // Ends the barrage at first + 125. The enemy is already destroyed, so the next case has
        // only its own target.
        Step(115);
        ASSERT_EQ(PlayerReal("skill00"), 0);
        harness.ClearCalls();
    }
}

TEST_F(PlayerBarrageStage, OfTwoEnemiesTheOneNearestThePointAheadIsAimedAt)
{
    const double x = PlayerX(), y = PlayerY();
    const int64_t first = StartSkill(1);
    // This one is nearer to the player (about 85 against 157), but farther from the point 128
    // ahead at the player's y (about 91 against 71).
    const int32_t nearPlayer = Enemy(x + 60, y - 60);
    const int32_t nearPoint = Enemy(x + 140, y - 70);
    Step(9);
    for (const auto& [id, dx, dy] :
         {std::tuple{nearPlayer, 60.0, -60.0}, std::tuple{nearPoint, 140.0, -70.0}})
    {
        SetOf(id, "x", x + dx);
        SetOf(id, "y", y + dy);
    }
    Step();
    const std::vector<double> dirs = KnifeDirsIn(first + 10);
    ASSERT_EQ(dirs.size(), 3u);
    // The chosen enemy gives about 15.2 degrees and the other about 25, so a tolerance of 1 tells
    // them apart.
    EXPECT_NEAR(dirs[0], std::atan2(38, 140) * 180 / M_PI, 1.0) << "the point 128 ahead decides";
}

TEST_F(PlayerBarrageStage, AnEnemyAtNoNumberedPlaceLiesOffTheView)
{
    const double x = PlayerX(), y = PlayerY();
    const int64_t first = StartSkill(1);
    const int32_t lost = Enemy(x + 150, y - 100);
    Step(9);
    // The offset is the one aimed at in the "ahead and up" case, so only the x that is not a
    // number can make the knives fly straight.
    SetOf(lost, "x", std::nan(""));
    Step();
    EXPECT_EQ(KnifeDirsIn(first + 10), std::vector<double>(3, 0));
}

TEST_F(PlayerBarrageStage, InAStopTwoKnivesLeftMakeTwoKnives)
{
    const int64_t first = StartSkillInAStop(1);
    EXPECT_EQ(PlayerReal("skill00"), 1);
    TenthStepWithKnivesLeft(2);
    ASSERT_EQ(harness.Frame(), first + 10);
    EXPECT_EQ(MadeIn("player_bullet", first + 10).size(), 2u);
    // The count falls by three, from 2 to -1, though only two knives are made.
    EXPECT_EQ(PlayerReal("knife_total"), -1);
    EXPECT_EQ(PlayerReal("knife_02"), 0);
    EXPECT_EQ(PlayerReal("knife_00"), 1);
}

TEST_F(PlayerBarrageStage, TheVolleySendsOneArrowEverySixthStepInASpreadWithItsRing)
{
    for (const double facing : {1.0, -1.0})
    {
        SCOPED_TRACE(facing);
        SetPlayer("player_dir", facing);
        harness.SetGlobal("mp", 100);
        const int64_t first = StartSkill(3);
        EXPECT_NEAR(Global("mp"), 70, 0.1);
        EXPECT_EQ(PlayerReal("skill02"), 1);
        EXPECT_EQ(SoundCount(first, 8), 1);
        const double x = PlayerX(), y = PlayerY();
        // The arrows fly off and leave the view: each is read in the step that made it.
        std::vector<double> dirs, angles;
        for (int step = 0; step < 119; ++step)
        {
            Step();
            for (const GameHarnessCall& made : MadeIn("fairy_arrow", harness.Frame()))
            {
                dirs.push_back(RealOf(static_cast<int32_t>(made.result.real), "dir"));
                angles.push_back(RealOf(static_cast<int32_t>(made.result.real), "image_angle"));
            }
        }
        const std::vector<GameHarnessCall> arrows = Made("fairy_arrow");
        const std::vector<GameHarnessCall> rings = Made("arrow_ring_big");
        ASSERT_EQ(arrows.size(), 19u);
        ASSERT_EQ(rings.size(), 19u);
        // Unlike the barrage's sway, this pattern starts anew with each volley: both facings
        // expect the first arrow without spread.
        const double spread[] = {0, 10, 0, -10};
        for (size_t i = 0; i < arrows.size(); ++i)
        {
            EXPECT_EQ(arrows[i].frame, first + 10 + 6 * static_cast<int64_t>(i));
            // The place varies around a centre 32 above the player's y, so only its range is
            // checked: -48 is allowed, 48 is not. The ring must share the arrow's exact place.
            const double dx = arrows[i].args[0].real - x, dy = arrows[i].args[1].real - (y - 32);
            EXPECT_TRUE(dx >= -48 && dx < 48) << dx;
            EXPECT_TRUE(dy >= -48 && dy < 48) << dy;
            EXPECT_EQ(arrows[i].args[2].real, -10);
            EXPECT_EQ(rings[i].args[0].real, arrows[i].args[0].real);
            EXPECT_EQ(rings[i].args[1].real, arrows[i].args[1].real);
            EXPECT_EQ(rings[i].args[2].real, -10);
            // An arrow's direction is 90 more than its drawn angle, so 90 is straight right here,
            // where a knife has 0. Facing left mirrors the spread: the second arrow has 90 + 10 =
            // 100 to the right and 270 - 10 = 260 to the left.
            const double dir = facing == 1 ? 90 + spread[i % 4] : 270 - spread[i % 4];
            ASSERT_EQ(dirs.size(), arrows.size());
            EXPECT_NEAR(dirs[i], dir, 1e-9) << i;
            EXPECT_NEAR(angles[i], dir - 90, 1e-9) << i;
        }
        Step();
        EXPECT_EQ(PlayerReal("skill02"), 0);
        EXPECT_EQ(PlayerReal("skill02_angle"), 0);
        harness.ClearCalls();
    }
}

TEST_F(PlayerBarrageStage, AVolleyWithoutKnivesMakesNothingAndKeepsItsAngle)
{
    const int64_t first = StartSkillInAStop(3);
    ASSERT_EQ(PlayerReal("skill02"), 1);
    // The volley starts with knives in hand and loses them only before its first shot, so the
    // start itself is not refused.
    TenthStepWithKnivesLeft(0);
    ASSERT_EQ(harness.Frame(), first + 10);
    EXPECT_TRUE(Made("fairy_arrow").empty());
    EXPECT_TRUE(Made("arrow_ring_big").empty());
    EXPECT_EQ(SoundCount(first + 10, 3), 0);
    EXPECT_EQ(PlayerReal("skill02_angle"), 0);
    EXPECT_EQ(PlayerReal("skill02_loop"), 5) << "the counters still run";
}
TEST_F(PlayerBarrageStage, OfTwoEnemiesAsNearThePointAheadTheEarlierInTheRoomIsAimedAt)
{
    harness.Record("ds_list_create");
    harness.Record("ds_list_destroy");
    const double x = PlayerX(), y = PlayerY();
    // Both 50 px from the point 128 px ahead of the player: one above it, one below.
    const double dxs[] = {128, 128};
    const double dys[] = {-50, 50};
    for (int order = 0; order < 2; ++order)
    {
        SCOPED_TRACE(order == 0 ? "the upper one made first" : "the lower one made first");
        harness.SetGlobal("mp", 100);
        harness.ClearCalls();
        const int64_t first = StartSkill(1);
        int32_t ids[2];
        // ids[0] is the upper enemy and ids[1] the lower in both passes; only the order of
        // creation changes.
        ids[order] = Enemy(x + dxs[order], y + dys[order]);
        ids[1 - order] = Enemy(x + dxs[1 - order], y + dys[1 - order]);
        Step(9);
        for (int i = 0; i < 2; ++i)
        {
            SetOf(ids[i], "x", x + dxs[i]);
            SetOf(ids[i], "y", y + dys[i]);
        }
        // The room's order of the two.
        const double enemyObject = harness.ObjectIndex("QVenemy_0_00");
        // The room is asked for its first instance, so the test does not assume that creation
        // order is room order.
        const int32_t earlier = static_cast<int32_t>(harness.Call("instance_find", {enemyObject, 0}).real);
        ASSERT_TRUE(earlier == ids[0] || earlier == ids[1]);
        const int e = earlier == ids[0] ? 0 : 1;
        Step();
        ASSERT_EQ(harness.Frame(), first + 10);
        const std::vector<double> dirs = KnifeDirsIn(first + 10);
        ASSERT_EQ(dirs.size(), 3u);
        // The two answers lie far apart: about 8 degrees for the upper enemy, atan2(18, 128), and
        // about 327 for the lower, atan2(-82, 128).
        const double toward = std::fmod(std::atan2(-(dys[e] + 32), dxs[e]) * 180 / M_PI + 360, 360);
        EXPECT_NEAR(std::fmod(dirs[0] + 360, 360), toward, 1.0);
        for (int i = 0; i < 2; ++i)
            harness.Destroy(ids[i]);
        Step(115);
        ASSERT_EQ(PlayerReal("skill00"), 0);
        // Every list made while the barrage ran was destroyed in the step that made it.
        std::vector<std::pair<int64_t, double>> made, destroyed;
        for (const GameHarnessCall& call : harness.Calls("ds_list_create"))
            made.emplace_back(call.frame, call.result.real);
        for (const GameHarnessCall& call : harness.Calls("ds_list_destroy"))
            destroyed.emplace_back(call.frame, call.args.at(0).real);
        // Pairs of frame and list index are compared in order. The frame is needed because a freed
        // index can be given out again, and lists made in one step must also be destroyed in the
        // order they were made.
        EXPECT_EQ(made, destroyed);
    }
}

} // namespace
#endif
