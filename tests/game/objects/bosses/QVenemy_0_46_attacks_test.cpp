// The flame boss's seven attacks on the boss-shot stage, each reached through its attack cycle:
// the orb volley and the dash with its double and drops, the line of drops (also in slow
// motion) and the twin turning streams, the twin fans, and the emitter pairs and rows.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/objects/bosses/FlameBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Each test here drives the boss step by step against a timeline counted in t and compares what it
// made in that frame. The two helpers supply the expected values: an orb's stored place and an aim
// toward a point.
class FlameBossAttackStage : public FlameBossStage
{
  protected:
    struct FlameBossOrbPlace
    {
        double x, y;
    };
    // The orb's place as the last draw stored it.
    FlameBossOrbPlace Orb(const char* name)
    {
        // The name is the middle of the variable names, so "l1" reads obu_l1x and obu_l1y. Tests
        // that compare shots call this before Step, because an attack fires from the place the
        // previous draw left, and the draw of the new step overwrites it.
        const std::string n(name);
        return {RealOf(boss, ("obu_" + n + "x").c_str()), RealOf(boss, ("obu_" + n + "y").c_str())};
    }
    // The boss's aims run 90 degrees ahead of point_direction, which gives 0 for right and counts
    // counterclockwise. Right is therefore 90, left is 180 + 90 = 270 and straight down is 270 +
    // 90 = 360. Expected aims must be built in this scale before they are compared with set_dir or
    // shot_ldir.
    double Direction(double x1, double y1, double x2, double y2)
    {
        return harness.Call("point_direction", {x1, y1, x2, y2}).real + 90;
    }
};

TEST_F(FlameBossAttackStage, TheOrbVolleyFiresSixChargedShotsThenTheDashStrewsDropsBehindTheDouble)
{
    const int32_t apparition = harness.Create("QVenemy_0_47", BOSS_X, BOSS_Y, 0);
    FightingBoss();
    // The calls of the set-up are dropped here, so the total of six shots after the loop counts
    // the volley alone.
    harness.ClearCalls();
    // Attack 00: counted step t falls in the frame t - 1 after this one.
    const char* order[] = {"l1", "r1", "l2", "r2", "l3", "r3"};
    // The first three shots are 60 steps apart and the rest 30. Entry i belongs to the orb in
    // order[i], so the two lists must stay the same length and in the same sequence.
    const double shotsAt[] = {130, 190, 250, 280, 310, 340};
    size_t shots = 0;
    for (int t = 2; t <= 450; ++t)
    {
        // The place is taken before the step for the reason given at Orb. Once six shots are
        // counted the index would run past order, so a dummy place stands in and is not compared
        // with anything.
        const FlameBossOrbPlace next = shots < 6 ? Orb(order[shots]) : FlameBossOrbPlace{0, 0};
        Step();
        const int64_t frame = harness.Frame();
        // attack_number is the attack's own number plus two: attack 00 reads 2 and attack 01 reads
        // 3, while 1 means the pause between attacks. Step 450 is the one that ends this attack.
        ASSERT_EQ(RealOf(boss, "attack_number"), t < 450 ? 2 : 1) << t;
        EXPECT_EQ(RealOf(boss, "move_dis_x"), PlayerReal("x")) << t;
        const std::vector<GameHarnessCall> made = MadeIn("QVenemy_0_48", frame);
        const bool shotHere = shots < 6 && t == shotsAt[shots];
        ASSERT_EQ(made.size(), shotHere ? 1u : 0u) << t;
        EXPECT_EQ(SoundsOf(9, frame), shotHere ? 1u : 0u) << t;
        if (t == 40)
        {
            // Orb l1 has charged for 11 steps: its glow is at 0.22 of its size.
            const std::vector<GameHarnessCall> glows = DrawsOf(445, frame);
            ASSERT_EQ(glows.size(), 1u);
            EXPECT_NEAR(glows[0].args[4].real, 0.22, 1e-9);
            EXPECT_NEAR(glows[0].args[2].real, Orb("l1").x, 1e-9);
        }
        // From here on the step is known to have made exactly one shot, since the size was
        // asserted above, so made[0] can be read.
        if (!shotHere) continue;
        EXPECT_NEAR(made[0].args[0].real, next.x, 1e-9) << order[shots];
        EXPECT_NEAR(made[0].args[1].real, next.y, 1e-9) << order[shots];
        EXPECT_EQ(made[0].args[2].real, 0);
        const int32_t shot = IdOf(made[0]);
        ASSERT_TRUE(Alive(shot));
        EXPECT_EQ(RealOf(shot, "bottom_pos"), ARENA_FLOOR);
        EXPECT_EQ(RealOf(shot, "nonstop"), 1);
        ++shots;
    }
    EXPECT_EQ(shots, 6u);
    EXPECT_EQ(Made("QVenemy_0_48").size(), 6u);

    // Attack 01 follows 31 steps later.
    Step(30);
    // After 30 steps the boss still pauses. The first Step of the next loop is the 31st and
    // chooses the attack, so t starts at 1 here, while loops entered after the choosing step start
    // at 2.
    ASSERT_EQ(RealOf(boss, "attack_number"), 1);
    std::vector<double> dropsAt;
    for (int t = 1; t <= 220; ++t)
    {
        Step();
        const double bx = RealOf(boss, "x"), by = RealOf(boss, "y");
        const int64_t frame = harness.Frame();
        ASSERT_EQ(RealOf(boss, "attack_number"), t < 220 ? 3 : 1) << t;
        if (t == 1)
        {
            EXPECT_EQ(RealOf(boss, "sprite_index"), 461);
        }
        if (t == 30 || t == 40)
        {
            EXPECT_EQ(SoundsOf(136, frame), 1u) << t;
        }
        // The body is switched off in the same step in which the apparition is switched on, so the
        // double takes the boss's place for the dash.
        if (t == 30)
        {
            EXPECT_EQ(RealOf(boss, "hontai_on"), 0);
            EXPECT_EQ(RealOf(apparition, "span_on"), 1);
        }
        // The side is settled once, at step 40: 0 when the boss stands left of the player, 1
        // otherwise. The drops carry it as set_dir and the dash's target depends on it.
        if (t == 40)
        {
            EXPECT_EQ(RealOf(boss, "attack_01c"), bx < PlayerReal("x") ? 0 : 1);
        }
        const double side = RealOf(boss, "attack_01c");
        for (const GameHarnessCall& drop : MadeIn("QVenemy_0_51", frame))
        {
            dropsAt.push_back(t);
            EXPECT_LE(std::fabs(drop.args[0].real - bx), 16) << t;
            EXPECT_LE(std::fabs(drop.args[1].real - by), 16) << t;
            EXPECT_EQ(drop.args[2].real, RealOf(boss, "depth") - 10) << t;
            // A drop may already be gone by the end of the step that made it, so its variables are
            // read only while it lives. Its creation still counts in dropsAt.
            if (Alive(IdOf(drop)))
            {
                EXPECT_EQ(RealOf(IdOf(drop), "set_dir"), side) << t;
            }
        }
        if (t >= 40 && t < 120)
        {
            EXPECT_EQ(RealOf(boss, "move_dis_y"), ARENA_FLOOR - 128) << t;
            // The target lies 192 pixels beyond the player on her far side, so the boss crosses
            // over her. With side 0 and the player at x 1000 it is 1192. It is compared with her
            // current place in every step of the dash, not with one noted at the start.
            EXPECT_EQ(RealOf(boss, "move_dis_x"), PlayerReal("x") + (side == 0 ? 192 : -192)) << t;
        }
        if (t == 110)
        {
            EXPECT_EQ(RealOf(apparition, "hontai_back"), 1);
        }
        if (t == 120)
        {
            EXPECT_EQ(RealOf(apparition, "span_on"), 0);
        }
    }
    std::vector<double> expected;
    for (double t = 42; t <= 117; t += 3)
        expected.push_back(t);
    // Comparing the whole list checks number and timing together: from 42 to 117 by 3 there are 75
    // / 3 + 1 = 26 entries, and a missing, extra or late drop breaks the match.
    EXPECT_EQ(dropsAt, expected) << "26 drops, every 3 steps of the dash";
    EXPECT_EQ(RealOf(boss, "move_dis_y"), ARENA_FLOOR - 208);
}

TEST_F(FlameBossAttackStage, TheLineOfDropsRunsWallToWallAndTheTwinStreamsTurnTowardThePlayer)
{
    FightingBoss();
    // SkipToAttack returns the frame in which the attack was chosen, which counts as step 1. That
    // is why t is checked below as frame - chosen + 1.
    const int64_t chosen = SkipToAttack(4);
    EXPECT_NE(RealOf(boss, "sprite_anim"), 439) << "the start mark falls in the second step";
    Step();
    EXPECT_EQ(RealOf(boss, "sprite_anim"), 439);
    EXPECT_EQ(RealOf(boss, "move_dis_x"), PlayerReal("x"));
    harness.ClearCalls();
    // The marks are 50 pixels apart and both ends of the count are used, so n intervals give n + 1
    // drops. A width of 1280, for example, would give n = 25 and 26 launches, the last at step 54
    // + 5 * 25 = 179.
    const int n = static_cast<int>(std::floor((ARENA_RIGHT - ARENA_LEFT) / 50));
    int launched = 0;
    for (int t = 3; t <= 250; ++t)
    {
        // The shake is cleared before each step so that ShakenBy below sees what this launch
        // caused and not the rest of an earlier one.
        ClearShake();
        Step();
        // What the attack makes comes from where this step's glide left the boss.
        const double bx = RealOf(boss, "x"), by = RealOf(boss, "y");
        const int64_t frame = harness.Frame();
        ASSERT_EQ(frame - chosen + 1, t);
        const std::vector<GameHarnessCall> drops = MadeIn("QVenemy_0_52", frame);
        // launched is the index of the next drop and grows only at the foot of the loop, so the
        // test with <= lets n + 1 drops through, at steps 54, 59, 64 and so on.
        const bool launch = launched <= n && t >= 54 && (t - 54) % 5 == 0;
        ASSERT_EQ(drops.size(), launch ? 1u : 0u) << t;
        if (!launch) continue;
        const bool fromLeft = RealOf(boss, "attack_02e") == 0;
        EXPECT_EQ(fromLeft, bx < (ARENA_LEFT + ARENA_RIGHT) / 2) << t;
        EXPECT_NEAR(drops[0].args[0].real, bx, 1e-9);
        EXPECT_NEAR(drops[0].args[1].real, by, 1e-9);
        const int32_t drop = IdOf(drops[0]);
        ASSERT_TRUE(Alive(drop));
        // The line starts 8 pixels inside the wall on the boss's own half and runs to the other
        // side. The third drop, with launched 2, is aimed at 108 pixels from that wall.
        EXPECT_EQ(RealOf(drop, "set_x"), fromLeft ? ARENA_LEFT + 8 + 50 * launched : ARENA_RIGHT - 8 - 50 * launched);
        EXPECT_EQ(RealOf(drop, "set_y"), ARENA_FLOOR - 300);
        EXPECT_EQ(RealOf(drop, "bottom_pos"), ARENA_FLOOR);
        // The drops repeat a pattern of eight in which places 0, 2, 3 and 5 reverse; drop 10 has
        // kind 2 and so reverses. Taking the kind straight from launched works because this is the
        // fight's first run and the boss's own counter starts at 0.
        const int kind = launched % 8;
        const bool reversing = kind == 0 || kind == 2 || kind == 3 || kind == 5;
        EXPECT_EQ(RealOf(drop, "reverse"), reversing ? 1 : 0) << launched;
        size_t flashes = 0;
        for (const GameHarnessCall& flash : MadeIn("koveth_after_mist", frame))
            if (flash.args[0].real == bx && flash.args[1].real == by)
            {
                ++flashes;
                EXPECT_EQ(flash.args[2].real, 0);
                if (Alive(IdOf(flash)))
                {
                    EXPECT_EQ(RealOf(IdOf(flash), "sprite_index"), 453);
                }
            }
        EXPECT_EQ(flashes, 1u);
        EXPECT_EQ(SoundsOf(3, frame), 1u);
        EXPECT_TRUE(ShakenBy(3)) << Shake();
        ++launched;
    }
    EXPECT_EQ(launched, n + 1);
    EXPECT_EQ(RealOf(boss, "attack_number"), 1);
    EXPECT_EQ(RealOf(boss, "sprite_anim"), 431);
    // The counter is not reset with the attack. With 26 drops it would stand at 26 % 8 = 2, and
    // the next run would begin with that kind.
    EXPECT_EQ(RealOf(boss, "attack_02d"), (n + 1) % 8) << "the kinds run on into the next run";

    // Attack 03, with the player below the boss: the aims leave straight sideways and turn
    // toward her by a degree a step from step 50.
    Place(RealOf(boss, "x"), PlayerY());
    harness.RunUntil([&] { return RealOf(boss, "attack_number") == 5; }, 40, "attack 03");
    harness.ClearCalls();
    std::vector<double> volleys;
    // These hold the aims as they stood after the previous step, starting straight left and
    // straight right. A volley is compared with them because the boss fires before it turns; they
    // are renewed only at the end of the loop body.
    double left = 270, right = 90;
    for (int t = 2; t <= 250; ++t)
    {
        const FlameBossOrbPlace l2 = Orb("l2"), r2 = Orb("r2");
        Step();
        const int64_t frame = harness.Frame();
        const std::vector<GameHarnessCall> shots = MadeIn("QVenemy_0_53", frame);
        if (!shots.empty())
        {
            volleys.push_back(t);
            ASSERT_EQ(shots.size(), 2u);
            EXPECT_NEAR(shots[0].args[0].real, l2.x, 1e-9);
            EXPECT_NEAR(shots[1].args[0].real, r2.x, 1e-9);
            const int32_t a = IdOf(shots[0]), b = IdOf(shots[1]);
            EXPECT_NEAR(RealOf(a, "set_dir"), left, 1e-9) << t;
            EXPECT_NEAR(RealOf(b, "set_dir"), right, 1e-9) << t;
            EXPECT_NEAR(RealOf(a, "image_angle"), left + 180, 1e-4) << t;
            // The muzzle mists at the two orbs (a stream shot bursting on a wall leaves its own).
            std::vector<GameHarnessCall> mists;
            for (const GameHarnessCall& mist : MadeIn("koveth_after_mist", frame))
                if (mist.args[0].real == l2.x || mist.args[0].real == r2.x) mists.push_back(mist);
            ASSERT_EQ(mists.size(), 2u);
            if (Alive(IdOf(mists[1])))
            {
                EXPECT_EQ(RealOf(IdOf(mists[1]), "image_yscale"), 0.5);
                EXPECT_NEAR(RealOf(IdOf(mists[1]), "image_angle"), right, 1e-4);
            }
            EXPECT_EQ(SoundsOf(3, frame), 1u);
            // Turning begins in step 50, so by the first volley in step 55 five turns are done,
            // those of steps 50 to 54: 270 + 5 = 275 and 90 - 5 = 85. Both lean downward, toward
            // the player.
            if (volleys.size() == 1)
            {
                EXPECT_NEAR(left, 275, 1e-9);
                EXPECT_NEAR(right, 85, 1e-9);
            }
        }
        const double newLeft = RealOf(boss, "attack_03c"), newRight = RealOf(boss, "attack_03d");
        if (t >= 50 && t < 100)
        {
            EXPECT_NEAR(std::fabs(newLeft - left), 1, 1e-9) << t;
        }
        left = newLeft;
        right = newRight;
    }
    std::vector<double> expected;
    for (double t = 55; t <= 199; t += 6)
        expected.push_back(t);
    EXPECT_EQ(volleys, expected) << "25 volleys, 6 steps apart";
    EXPECT_EQ(RealOf(boss, "attack_number"), 1);
    EXPECT_EQ(RealOf(boss, "attack_03c"), 0);
    EXPECT_EQ(RealOf(boss, "sprite_anim"), 431);
}

TEST_F(FlameBossAttackStage, InSlowMotionTheLineOfDropsLaunchesAtHalfPaceMeetingEachMarkOnce)
{
    FightingBoss();
    SkipToAttack(4);
    SlowMotionOn(0);
    RemoveKnives();
    harness.ClearCalls();
    std::vector<int64_t> slowDrops;
    double counter = RealOf(boss, "attack_02a");
    // The limit of 120 keeps the loop finite, and it ends early when slow motion runs out.
    for (int i = 0; i < 120 && GlobalReal("slow_speed") == 0.5; ++i)
    {
        Step();
        // If slow motion ended during this step, the step may not have counted a half, so it is
        // left out of the checks.
        if (GlobalReal("slow_speed") != 0.5) break;
        // A paused step does not advance the attack, so the half step is expected only while the
        // game runs. The counter is read anew either way.
        if (harness.Get("input_task", "pause").real == 0)
        {
            EXPECT_NEAR(RealOf(boss, "attack_02a"), counter + 0.5, 1e-9) << i;
        }
        counter = RealOf(boss, "attack_02a");
        if (!MadeIn("QVenemy_0_52", harness.Frame()).empty()) slowDrops.push_back(harness.Frame());
    }
    ASSERT_GE(slowDrops.size(), 3u);
    // Five counted steps at half pace take ten frames. The counter also stops at half values
    // between marks, and a mark met twice would show up here as a gap shorter than ten.
    for (size_t i = 1; i < slowDrops.size(); ++i)
        EXPECT_EQ(slowDrops[i] - slowDrops[i - 1], 10) << i;
}

TEST_F(FlameBossAttackStage, TheTwinFansLeaveFromTheirAimedPointsSweepingThenInCurvingRings)
{
    FightingBoss();
    const int64_t chosen = SkipToAttack(6);
    harness.ClearCalls();
    std::vector<double> firstAt, secondAt;
    double lx = 0, ly = 0, rx = 0, ry = 0, ldir = 0, rdir = 0;
    for (int t = 2; t <= 250; ++t)
    {
        const FlameBossOrbPlace l3 = Orb("l3"), r3 = Orb("r3");
        Step();
        const int64_t frame = harness.Frame();
        ASSERT_EQ(frame - chosen + 1, t);
        EXPECT_EQ(RealOf(boss, "move_dis_x"), PlayerReal("x"));
        // The two points and aims are fixed at steps 60 and 180, each time for the fan that
        // follows. The boss moves on meanwhile, so the shots are compared with these kept places
        // and not with the orbs' current ones.
        if (t == 60 || t == 180)
        {
            lx = l3.x, ly = l3.y, rx = r3.x, ry = r3.y;
            EXPECT_EQ(RealOf(boss, "shot_lx"), lx);
            EXPECT_EQ(RealOf(boss, "shot_ry"), ry);
            const double px = PlayerReal("x"), py = PlayerReal("y") - 24;
            ldir = Direction(lx, ly, px, py);
            rdir = Direction(rx, ry, px, py);
            EXPECT_NEAR(RealOf(boss, "shot_ldir"), ldir, 1e-4);
            EXPECT_NEAR(RealOf(boss, "shot_rdir"), rdir, 1e-4);
            // The boss's own values replace the computed ones after the looser check, so the
            // shots' directions can be held to 1e-9.
            ldir = RealOf(boss, "shot_ldir");
            rdir = RealOf(boss, "shot_rdir");
        }
        for (const char* object : {"QVenemy_0_55", "QVenemy_0_56"})
        {
            const std::vector<GameHarnessCall> shots = MadeIn(object, frame);
            if (shots.empty()) continue;
            // Index 11 is the last character of the object's name, which tells the two kinds
            // apart.
            const bool first = object[11] == '5';
            std::vector<double>& at = first ? firstAt : secondAt;
            const double k = static_cast<double>(at.size());
            at.push_back(t);
            ASSERT_EQ(shots.size(), 2u);
            EXPECT_EQ(shots[0].args[0].real, lx);
            EXPECT_EQ(shots[0].args[1].real, ly);
            EXPECT_EQ(shots[1].args[0].real, rx);
            EXPECT_EQ(shots[1].args[1].real, ry);
            const int32_t left = IdOf(shots[0]), right = IdOf(shots[1]);
            // k counts the earlier pairs of the same fan, from 0 to 20. The first fan sweeps from
            // 30 degrees on one side of the aim to 30 on the other, crossing it at k = 10. The
            // second turns 18 degrees a pair, so its last pair has come full circle: 20 * 18 =
            // 360. The right side mirrors the left.
            EXPECT_NEAR(RealOf(left, "set_dir"), first ? ldir - 30 + 3 * k : ldir + 18 * k, 1e-9) << t;
            EXPECT_NEAR(RealOf(right, "set_dir"), first ? rdir + 30 - 3 * k : rdir - 18 * k, 1e-9) << t;
            if (!first)
            {
                EXPECT_EQ(RealOf(left, "rot"), -0.2);
                EXPECT_EQ(RealOf(right, "rot"), 0.2);
            }
            EXPECT_EQ(harness.Get("audio_task", "loop_audio_02").real, 1);
        }
    }
    std::vector<double> first, second;
    for (double t = 62; t <= 122; t += 3)
        first.push_back(t);
    for (double t = 181; t <= 221; t += 2)
        second.push_back(t);
    EXPECT_EQ(firstAt, first);
    EXPECT_EQ(secondAt, second);
    EXPECT_EQ(RealOf(boss, "attack_number"), 1);
    EXPECT_EQ(Made("QVenemy_0_55").size(), 42u);
    EXPECT_EQ(Made("QVenemy_0_56").size(), 42u);
}

// With the player near the right wall the pairs' place keeps 448 pixels inside that wall.
TEST_F(FlameBossAttackStage, ThePairsPlaceKeepsAsFarInsideTheRightWall)
{
    FightingBoss(1500);
    // The player is moved before the attack is chosen, because the place is already expected in
    // the choosing step. Her own x would lie only 100 pixels from the wall, so the limit of 448
    // decides.
    SetPlayer("x", ARENA_RIGHT - 100);
    SkipToAttack(7);
    EXPECT_EQ(RealOf(boss, "move_dis_x"), ARENA_RIGHT - 448);
}

TEST_F(FlameBossAttackStage, BelowTwoThousandTheEmittersComeInMirroredPairsAndThenInRowsAcrossTheArena)
{
    FightingBoss(1500);
    const int64_t chosen = SkipToAttack(7);
    // It settles at least 448 pixels inside the left wall.
    EXPECT_EQ(RealOf(boss, "move_dis_x"), ARENA_LEFT + 448);
    harness.ClearCalls();
    // The rows are in order of time, since pair moves on only after a match. Angles are those of
    // the first emitter; the second has the opposite sign, so the pair at step 70 has set_dir -105
    // and 105.
    const struct
    {
        double at;
        const char* first;
        const char* second;
        double setDir, speed, fireDir, rot;
    } pairs[] = {{70, "l3", "r3", -105, 20, 35, -0.5},
                 {80, "l1", "r1", 65, 17, 30, -0.3},
                 {90, "l2", "r2", -75, 12, 45, -0.4},
                 {100, "l1", "r1", 115, 10, 20, -0.3},
                 {110, "l3", "r3", -90, 6, 30, -0.35}};
    size_t pair = 0;
    std::vector<int32_t> emitters;
    for (int t = 2; t <= 550; ++t)
    {
        const FlameBossOrbPlace a = pair < 5 ? Orb(pairs[pair].first) : FlameBossOrbPlace{};
        const FlameBossOrbPlace b = pair < 5 ? Orb(pairs[pair].second) : FlameBossOrbPlace{};
        ClearShake();
        Step();
        const int64_t frame = harness.Frame();
        ASSERT_EQ(frame - chosen + 1, t);
        const std::vector<GameHarnessCall> made = MadeIn("QVenemy_0_57", frame);
        const bool here = pair < 5 && t == pairs[pair].at;
        ASSERT_EQ(made.size(), here ? 2u : 0u) << t;
        if (here)
        {
            const auto& p = pairs[pair];
            const double sign[2] = {1, -1};
            const FlameBossOrbPlace from[2] = {a, b};
            for (int i = 0; i < 2; ++i)
            {
                const int32_t e = IdOf(made[i]);
                emitters.push_back(e);
                EXPECT_NEAR(made[i].args[0].real, from[i].x, 1e-9) << t;
                EXPECT_NEAR(made[i].args[1].real, from[i].y, 1e-9) << t;
                EXPECT_EQ(made[i].args[2].real, 110);
                EXPECT_EQ(RealOf(e, "set_dir"), sign[i] * p.setDir) << t;
                EXPECT_EQ(RealOf(e, "fire_dir"), sign[i] * p.fireDir) << t;
                EXPECT_EQ(RealOf(e, "rot"), sign[i] * p.rot) << t;
                // Of the ten emitters just one is the master, the second of the first pair.
                EXPECT_EQ(RealOf(e, "master"), t == 70 && i == 1 ? 1 : 0) << t;
            }
            EXPECT_EQ(SoundsOf(9, frame), 1u);
            EXPECT_TRUE(ShakenBy(4)) << Shake();
            ++pair;
        }
        if (t == 200)
        {
            EXPECT_EQ(SoundsOf(12, frame), 1u);
            for (int32_t e : emitters)
            {
                EXPECT_EQ(RealOf(e, "fire_on"), 1);
            }
        }
        // Unlike at step 200, an emitter may be gone by now, so each is looked at only if it still
        // lives.
        if (t == 500)
        {
            for (int32_t e : emitters)
            {
                if (Alive(e))
                {
                    EXPECT_EQ(RealOf(e, "fire_des"), 1);
                }
            }
        }
        ASSERT_EQ(RealOf(boss, "attack_number"), t < 550 ? 7 : 1) << t;
    }
    EXPECT_EQ(emitters.size(), 10u);

    // Attack 06 follows: two rows of ten from the two walls.
    harness.RunUntil([&] { return RealOf(boss, "attack_number") == 8; }, 40, "attack 06");
    const int64_t rows = harness.Frame();
    harness.ClearCalls();
    std::vector<double> at, places;
    double startWall = -1;
    for (int t = 2; t <= 600; ++t)
    {
        Step();
        const double bx = RealOf(boss, "x"), by = RealOf(boss, "y");
        const int64_t frame = harness.Frame();
        ASSERT_EQ(frame - rows + 1, t);
        EXPECT_EQ(RealOf(boss, "sprite_anim"), t < 600 ? 439 : 431) << t;
        // The side is noted at step 50, before the first emitter at 59, and later tells which wall
        // the first row starts from.
        if (t == 50)
        {
            startWall = RealOf(boss, "attack_06b");
            EXPECT_EQ(startWall, bx < PlayerReal("x") ? 0 : 1);
        }
        for (const GameHarnessCall& call : MadeIn("QVenemy_0_57", frame))
        {
            at.push_back(t);
            EXPECT_NEAR(call.args[0].real, bx, 1e-9);
            EXPECT_NEAR(call.args[1].real, by, 1e-9);
            const int32_t e = IdOf(call);
            places.push_back(RealOf(e, "dis_x"));
            // The sign of rot shows which wall an emitter's row starts from, and the fire
            // direction must agree with it. Which row that is gets checked by the list of places
            // after the loop.
            const bool fromRight = RealOf(e, "rot") < 0;
            EXPECT_EQ(RealOf(e, "fire_dir"), fromRight ? 30 : -30);
            EXPECT_EQ(RealOf(e, "rot"), fromRight ? -0.55 : 0.55);
            EXPECT_EQ(RealOf(e, "auto"), 1);
            EXPECT_EQ(RealOf(e, "move_speed"), 0);
            EXPECT_EQ(RealOf(e, "dis_y"), ARENA_FLOOR - 192);
        }
    }
    std::vector<double> expectedAt, expectedPlaces;
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 10; ++k)
        {
            // The rows follow without a break: the first runs from 59 to 239, and the second
            // starts 20 steps later at 259 and ends at 439.
            expectedAt.push_back(59 + 200 * row + 20 * k);
            // A boss right of the player, with startWall 1, starts its first row at the left wall
            // and its second at the right; with 0 it is the other way round. For startWall 1 and
            // row 1 the comparison is false == true, so the row comes from the right.
            const bool fromLeft = (row == 0) == (startWall == 1);
            expectedPlaces.push_back(fromLeft ? ARENA_LEFT + 64 + 128 * k : ARENA_RIGHT - 64 - 128 * k);
        }
    EXPECT_EQ(at, expectedAt);
    EXPECT_EQ(places, expectedPlaces);
    EXPECT_EQ(RealOf(boss, "attack_number"), 1);
    EXPECT_EQ(RealOf(boss, "attack_06d"), 0);
}
} // namespace
#endif
