// The fighter boss's four attacks on the time-stop stage, each reached through the walking
// phase and the rotation (the rotation's place set to the attack's): the slam's timeline, shot,
// ring, dust and wave, facing either way; the leaping dash's jump, dash, shot point, hover and
// volley, hop and landing; the diving kick's leap to the far corner, hang, dive and impact; and
// the charge's guard, tremble and crackle, its big shot at 300 or early for a near player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/objects/enemies/FighterBossStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class PemrithAttackStage : public FighterBossStage
{
  protected:
    void SetUp() override { BootPemrith(); }

    // The boss at x with the rotation's place set, run until that attack has begun: the
    // attack's first step has run.
    void ToAttack(double x, double place, double expected)
    {
        FightingBoss(x);
        SetBoss("attack_number00", place);
        Step();
        ASSERT_EQ(RunUntilStateLeaves(1, 200), expected);
    }
    // One step of the attack, the player kept well; the frame it ran in.
    int64_t AttackStep()
    {
        KeepPlayerWell();
        Step();
        return harness.Frame();
    }
    int32_t Id(const GameHarnessCall& call) { return static_cast<int32_t>(call.result.real); }
    int Count(const std::vector<double>& sounds, double sound)
    {
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), sound));
    }
};

TEST_F(PemrithAttackStage, TheSlamStrikesAtFortyTwoSendingItsShotForwardWithARingDustAndAWaveInWaterBelow)
{
    struct
    {
        double x, facing, heading;
        bool water;
    } const cases[] = {{1000, 1, 0, true}, {300, -1, 180, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.facing);
        int32_t water = NOONE;
        if (c.water)
        {
            water = harness.Create("water_ob", 800, 1000, 500);
            SetOf(water, "xscale", 2);
        }
        ToAttack(c.x, 0, 2);
        if (HasFatalFailure()) return;
        int steps = 1;
        while (BossReal("attack_number") == 2 && steps < 80)
        {
            const int64_t frame = AttackStep();
            ++steps;
            const double clock = BossReal("attack_01a");
            if (clock == 10)
            {
                EXPECT_EQ(BossReal("sprite_index"), 270);
            }
            if (clock == 10)
            {
                EXPECT_EQ(BossReal("image_xscale"), c.facing);
            }
            if (clock == 40)
            {
                EXPECT_EQ(BossReal("sprite_index"), 269);
            }
            const std::vector<GameHarnessCall> shots = MadeIn("QVenemy_0_09", frame);
            if (clock != 42)
            {
                EXPECT_TRUE(shots.empty()) << clock;
                continue;
            }
            const double x = BossReal("x"), y = BossReal("y");
            ASSERT_EQ(shots.size(), 1u);
            EXPECT_EQ(shots[0].args[0].real, x - 32 * c.facing);
            EXPECT_EQ(shots[0].args[1].real, y);
            EXPECT_EQ(shots[0].args[2].real, 350);
            EXPECT_EQ(RealOf(Id(shots[0]), "set_dir"), c.heading);
            EXPECT_EQ(RealOf(Id(shots[0]), "image_angle"), c.heading);
            const std::vector<GameHarnessCall> rings = MadeIn("pemrith_bullet_ring_ob", frame);
            ASSERT_EQ(rings.size(), 1u);
            EXPECT_EQ(rings[0].args[0].real, x - 32 * c.facing);
            const std::vector<GameHarnessCall> dust = MadeIn("sunabokori_ob", frame);
            ASSERT_EQ(dust.size(), 1u);
            EXPECT_EQ(dust[0].args[0].real, x + 32 * c.facing);
            EXPECT_EQ(dust[0].args[1].real, y + 32);
            EXPECT_EQ(dust[0].args[2].real, 500);
            EXPECT_EQ(RealOf(Id(dust[0]), "image_xscale"), c.facing);
            EXPECT_TRUE(SoundIn(3, frame));
            EXPECT_GE(std::fabs(Shake()), 2.5);
            EXPECT_EQ(MadeIn("mizushibuki_collision", frame).size(), c.water ? 14u : 0u);
            EXPECT_EQ(SoundIn(36, frame), c.water);
            if (c.water)
            {
                EXPECT_LE(TestInstanceArray(water, VAR_suimen_power).at(3), -3 * 0.98);
            }
        }
        EXPECT_EQ(steps, 60) << "it ends at 60";
        EXPECT_EQ(BossReal("attack_01a"), 0);
        EXPECT_EQ(BossReal("attack_number"), 1);
        harness.Destroy(boss);
        if (water != NOONE) harness.Destroy(water);
    }
}

TEST_F(PemrithAttackStage, TheLeapDashesPastThePlayerHoversFiringItsVolleyHopsAndLands)
{
    ToAttack(1000, 1, 3);
    if (HasFatalFailure()) return;
    const double start = BossReal("x");
    std::vector<double> dashSounds;
    int64_t shotPoint = 0;
    double shotClock = 0, hoverY = 0;
    std::vector<double> headings, offsets;
    int steps = 1;
    while (BossReal("attack_number") == 3 && steps < 300)
    {
        const double before = BossReal("attack_02a"), x = BossReal("x"), y = BossReal("y");
        const int64_t frame = AttackStep();
        ++steps;
        dashSounds.push_back(Count(SoundsIn(frame), 83));
        if (before + 1 == 5)
        {
            EXPECT_EQ(BossReal("jump_mode"), 1);
        }
        if (!shotPoint && BossReal("attack_02a") == 130)
        {
            shotPoint = frame;
            shotClock = before + 1;
            EXPECT_LT(x - 7, playerX - 128 + 1e-9) << "more than 128 pixels past the player";
            EXPECT_EQ(BossReal("jump_mode"), 0);
            EXPECT_EQ(BossReal("image_xscale"), -1) << "turned to the player behind it";
            EXPECT_EQ(BossReal("sprite_index"), 282);
            hoverY = BossReal("y");
            continue;
        }
        const double clock = BossReal("attack_02a");
        if (shotPoint && clock > 130 && clock < 200)
        {
            EXPECT_EQ(BossReal("y"), y - 1) << clock << ": the hover rises a pixel a step";
        }
        for (const GameHarnessCall& shot : MadeIn("QVenemy_0_09", frame))
        {
            headings.push_back(RealOf(Id(shot), "set_dir"));
            offsets.push_back(shot.args[0].real - BossReal("x"));
            EXPECT_EQ(RealOf(Id(shot), "image_angle"), headings.back());
        }
        if (clock == 200)
        {
            EXPECT_EQ(BossReal("sprite_index"), 272);
            EXPECT_EQ(BossReal("jump_mode"), 1);
        }
        if (clock > 200 && BossReal("jump_mode") == 1)
        {
            EXPECT_EQ(BossReal("x"), x - 1) << "drifting back";
        }
    }
    EXPECT_LT(shotClock, 130) << "the dash passed the player before 130";
    EXPECT_LT(hoverY, STANDING_Y - 50) << "in the air";
    EXPECT_EQ(std::count(dashSounds.begin(), dashSounds.end(), 1.0), 1) << "the dash's sound once";
    EXPECT_LT(BossReal("x"), start);
    // The volley: a shallow shot at frame 1 and a steep one at frame 5 of every pass of the pose
    // (its frames and speed from the game data: four passes at least).
    ASSERT_GE(headings.size(), 8u);
    for (size_t i = 0; i < headings.size(); ++i)
    {
        EXPECT_EQ(headings[i], i % 2 == 0 ? 150 : 135) << i;
        EXPECT_EQ(offsets[i], i % 2 == 0 ? 30 : 22) << i;
    }
    EXPECT_EQ(steps, shotClock + 111) << "from the shot point at 130 it ends past 240";
    EXPECT_EQ(BossReal("attack_02a"), 0);
    EXPECT_EQ(BossReal("attack_number"), 1);
    // Still falling at the end, it lands under the jump rule early in the walking phase.
    EXPECT_EQ(BossReal("jump_mode"), 1);
    ASSERT_TRUE(harness.RunUntil([&] { return BossReal("jump_mode") == 0; }, 30, "the landing"));
    EXPECT_EQ(BossReal("y"), STANDING_Y);
    EXPECT_TRUE(SoundIn(14, harness.Frame()));
    EXPECT_EQ(BossReal("sprite_index"), 278);
    EXPECT_EQ(BossReal("gravity_C"), 0);
}

TEST_F(PemrithAttackStage, TheKickLeapsToTheFarTopCornerHangsAndDivesBeyondThePlayerWithMoreStrength)
{
    // From the right of the view's middle it leaps to the left corner facing left, from the
    // left to the right corner facing right.
    struct
    {
        double bossX, playerX, facing;
    } const cases[] = {{1090, ARENA_LEFT + 40, -1}, {300, ARENA_RIGHT - 40, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.facing);
        PutPlayerAt(c.playerX);
        ToAttack(c.bossX, 2, 4);
        if (HasFatalFailure()) return;
        const double left = HudReal("xx"), top = HudReal("yy");
        double startX = 0, startY = 0, aimX = 0, cornerX = 0, cornerY = 0, startFacing = 0;
        int steps = 1;
        while (BossReal("attack_number") == 4 && steps < 100)
        {
            const int64_t frame = AttackStep();
            ++steps;
            const double clock = BossReal("attack_03a"), x = BossReal("x"), y = BossReal("y");
            const std::vector<double> sounds = SoundsIn(frame);
            if (clock == 10)
            {
                startX = BossReal("temp_x");
                startY = BossReal("temp_y");
                startFacing = BossReal("image_xscale");
                EXPECT_EQ(BossReal("image_xscale"), startX < left + 320 ? 1 : -1);
                EXPECT_EQ(BossReal("sprite_index"), 279);
                EXPECT_EQ(Count(sounds, 83), 1);
                const std::vector<GameHarnessCall> dust = MadeIn("sunabokori_ob", frame);
                ASSERT_EQ(dust.size(), 1u);
                EXPECT_EQ(dust[0].args[0].real, startX - 32 * BossReal("image_xscale"));
                EXPECT_EQ(RealOf(Id(dust[0]), "image_xscale"), -BossReal("image_xscale"));
            }
            const double targetX = BossReal("image_xscale") == 1 ? left + 608 : left + 32;
            if (clock >= 10 && clock <= 40)
            {
                const double k = 0.0333 * (clock - 10);
                EXPECT_NEAR(x, startX + (targetX - startX) * k, 1e-3) << clock;
                EXPECT_NEAR(y, startY + (top + 96 - startY) * k, 1e-3) << clock;
            }
            if (clock == 40)
            {
                aimX = PlayerReal("x") - 64 * BossReal("image_xscale");
                EXPECT_EQ(BossReal("player_x"), aimX);
                EXPECT_EQ(BossReal("sprite_index"), 277);
                EXPECT_EQ(Count(sounds, 10), 1);
                const std::vector<GameHarnessCall> smoke = MadeIn("smoke", frame);
                ASSERT_EQ(smoke.size(), 1u);
                EXPECT_EQ(smoke[0].args[0].real, x + 32 * BossReal("image_xscale"));
                cornerX = x;
                cornerY = y;
            }
            if (clock > 40 && clock < 55)
            {
                EXPECT_EQ(x, cornerX) << clock << ": it hangs";
                EXPECT_EQ(y, cornerY) << clock;
            }
            EXPECT_EQ(BossReal("enemy_atk"), clock >= 55 && clock < 71 ? 27 : 13) << clock;
            if (clock == 55)
            {
                EXPECT_EQ(Count(sounds, 9), 1);
            }
            if (clock >= 55 && clock < 70)
            {
                EXPECT_NEAR(x, cornerX + (aimX - cornerX) * 0.06666 * (clock - 55), 1e-3) << clock;
            }
            if (clock == 70)
            {
                EXPECT_EQ(y, STANDING_Y);
                EXPECT_NEAR(x, aimX, 0.1);
                EXPECT_EQ(BossReal("sprite_index"), 278);
                EXPECT_EQ(Count(sounds, 14), 1);
                EXPECT_GE(Count(sounds, 16), 1);
                EXPECT_NEAR(std::fabs(Shake()), 6, 1.0);
                const std::vector<GameHarnessCall> dust = MadeIn("sunabokori_ob", frame);
                ASSERT_EQ(dust.size(), 2u);
                EXPECT_EQ(dust[0].args[0].real, x + 32);
                EXPECT_EQ(dust[1].args[0].real, x - 32);
            }
        }
        EXPECT_EQ(steps, 80) << "it ends at 80";
        EXPECT_LT(cornerY, startY - 100) << "it leapt up to the top";
        EXPECT_EQ(BossReal("attack_number"), 1);
        EXPECT_EQ(startFacing, c.facing);
        harness.Destroy(boss);
        PutPlayerAt(playerX);
    }
}

TEST_F(PemrithAttackStage, TheChargeHoldsItsGuardTremblesAndCracklesThenFiresTheBigShotAtThreeHundredOrEarlyForANearPlayer)
{
    struct
    {
        bool near;
        double shotAt;
    } const cases[] = {{false, 300}, {true, 121}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.near ? "near" : "far");
        FightingBoss(1000);
        SetBoss("enemy_hp", 400);
        SetBoss("attack_number00", 5);
        Step();
        ASSERT_EQ(RunUntilStateLeaves(1, 200), 5);
        int steps = 1;
        double shotClock = 0;
        std::vector<int> crackles, trembles;
        bool blocked = false;
        while (BossReal("attack_number") == 5 && steps < 400)
        {
            const double before = BossReal("attack_04a");
            if (c.near && before == 100) PutPlayerAt(BossReal("x") - 100);
            if (!c.near && before == 150)
            {
                // A knife flying in is knocked down as it reaches the front.
                const int32_t knife = harness.Create("player_bullet", BossReal("x") - 60, BossReal("y"));
                SetOf(knife, "dir", 0);
                const double hp = BossReal("enemy_hp");
                const size_t drops = Made("knife_drop_ob").size();
                for (int k = 0; k < 3 && Alive(knife); ++k, ++steps)
                    AttackStep();
                EXPECT_FALSE(Alive(knife));
                EXPECT_EQ(Made("knife_drop_ob").size(), drops + 1) << "blocked by the held guard";
                EXPECT_EQ(BossReal("enemy_hp"), hp);
                blocked = true;
                continue;
            }
            const int64_t frame = AttackStep();
            ++steps;
            const double clock = BossReal("attack_04a");
            const std::vector<double> sounds = SoundsIn(frame);
            if (before + 1 == 10)
            {
                EXPECT_EQ(BossReal("sprite_index"), 275);
                std::vector<double> stance;
                for (double s : sounds)
                    if (s == 8 || s == 53) stance.push_back(s);
                EXPECT_EQ(stance, (std::vector<double>{8, 53}));
                EXPECT_EQ(MadeIn("sunabokori_ob", frame).size(), 2u);
            }
            if (clock >= 10 && clock < 300)
            {
                EXPECT_EQ(BossReal("gurad_mode"), 1) << clock;
                EXPECT_EQ(BossReal("gurad_count"), 48) << clock;
                EXPECT_EQ(BossReal("invincible"), 0) << clock << ": the held guard blocks without invincibility";
                if (Count(sounds, 118)) crackles.push_back(steps);
                if (BossReal("shake_count") == 0) trembles.push_back(steps);
            }
            const std::vector<GameHarnessCall> shots = MadeIn("QVenemy_0_10", frame);
            if (!shots.empty())
            {
                shotClock = before + 1;
                const double x = BossReal("x"), y = BossReal("y"), facing = BossReal("image_xscale");
                ASSERT_EQ(shots.size(), 1u);
                EXPECT_EQ(shots[0].args[0].real, x - 38 * facing);
                EXPECT_EQ(shots[0].args[1].real, y);
                EXPECT_EQ(shots[0].args[2].real, 350);
                EXPECT_EQ(RealOf(Id(shots[0]), "set_dir"), facing == 1 ? 0 : 180);
                EXPECT_EQ(RealOf(Id(shots[0]), "image_angle"), facing == 1 ? 0 : 180);
                const std::vector<GameHarnessCall> rings = MadeIn("pemrith_bullet_ring_ob", frame);
                ASSERT_EQ(rings.size(), 1u);
                EXPECT_EQ(rings[0].args[0].real, x - 32 * facing);
                const std::vector<GameHarnessCall> dust = MadeIn("sunabokori_ob", frame);
                ASSERT_EQ(dust.size(), 1u);
                EXPECT_EQ(dust[0].args[0].real, x + 32 * facing);
                EXPECT_EQ(RealOf(Id(dust[0]), "image_xscale"), facing);
                EXPECT_EQ(BossReal("sprite_index"), 274);
                EXPECT_EQ(Count(sounds, 9), 1);
                EXPECT_EQ(clock, 300);
            }
        }
        EXPECT_EQ(shotClock, c.shotAt);
        EXPECT_EQ(BossReal("sprite_anim"), 281);
        EXPECT_EQ(BossReal("attack_04a"), 0);
        EXPECT_EQ(blocked, !c.near);
        for (size_t i = 1; i < crackles.size(); ++i)
        {
            EXPECT_GE(crackles[i] - crackles[i - 1], 11) << i;
            EXPECT_LE(crackles[i] - crackles[i - 1], 21) << i;
        }
        for (size_t i = 1; i < trembles.size(); ++i)
            EXPECT_EQ(trembles[i] - trembles[i - 1], 6) << i;
        EXPECT_GE(trembles.size(), c.near ? 15u : 40u);
        // The guard is not renewed after the shot and times out a few steps on.
        Step(3);
        EXPECT_EQ(BossReal("gurad_mode"), 0);
        harness.Destroy(boss);
        PutPlayerAt(playerX);
        for (int32_t box = harness.FirstInstance("textbox"); box != NOONE; box = harness.FirstInstance("textbox"))
            harness.Destroy(box);
    }
}
// With the player close to a wall it cannot get past her: the dash stops on reaching that
// wall, and the hop's drift back does not take it through the wall either.
TEST_F(PemrithAttackStage, TheLeapsDashAndDriftStopAtTheArenaWall)
{
    struct
    {
        double bossX, playerX;
        bool leftWall;
    } const cases[] = {{1000, ARENA_LEFT + 40, true}, {300, ARENA_RIGHT - 40, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.leftWall ? "left wall" : "right wall");
        PutPlayerAt(c.playerX);
        ToAttack(c.bossX, 1, 3);
        if (HasFatalFailure()) return;
        double lowest = BossReal("x"), highest = BossReal("x");
        int steps = 1;
        while (BossReal("attack_number") == 3 && steps < 300)
        {
            PutPlayerAt(c.playerX);
            AttackStep();
            ++steps;
            lowest = std::min(lowest, BossReal("x"));
            highest = std::max(highest, BossReal("x"));
        }
        EXPECT_EQ(BossReal("attack_number"), 1);
        if (c.leftWall)
        {
            EXPECT_LE(lowest, ARENA_LEFT) << "it reached the wall";
            EXPECT_GT(lowest, ARENA_LEFT - 7) << "and stopped there";
        }
        else
        {
            EXPECT_GE(highest, ARENA_RIGHT) << "it reached the wall";
            EXPECT_LT(highest, ARENA_RIGHT + 7) << "and stopped there";
        }
        EXPECT_EQ(BossReal("x"), c.leftWall ? lowest : highest) << "the drift keeps it at the wall";
        harness.Destroy(boss);
        PutPlayerAt(playerX);
    }
}

// Dashing rightward past the player it turns back to her, and its hop drifts it rightward.
TEST_F(PemrithAttackStage, PassingThePlayerRightwardItTurnsBackAndItsHopDriftsItRightward)
{
    PutPlayerAt(600);
    ToAttack(300, 1, 3);
    if (HasFatalFailure()) return;
    int drifting = 0, steps = 1;
    while (BossReal("attack_number") == 3 && steps < 300)
    {
        PutPlayerAt(600);
        const double x = BossReal("x");
        AttackStep();
        ++steps;
        if (BossReal("attack_02a") > 200 && BossReal("jump_mode") == 1)
        {
            ++drifting;
            EXPECT_EQ(BossReal("image_xscale"), 1);
            EXPECT_EQ(BossReal("x"), x + 1) << "drifting back";
        }
    }
    EXPECT_GT(drifting, 0);
    PutPlayerAt(playerX);
}

// The charge fires early only for a player near it across or below it: one far off on its
// right waits for the shot at 300; one below it, even far off, draws it at once.
TEST_F(PemrithAttackStage, TheChargeFiresEarlyForAPlayerBelowItButNotForOneFarOffOnItsRight)
{
    struct
    {
        double raise, shotAt;
    } const cases[] = {{0, 300}, {100, 121}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.raise);
        FightingBoss(500);
        SetBoss("enemy_hp", 400);
        SetBoss("attack_number00", 5);
        Step();
        ASSERT_EQ(RunUntilStateLeaves(1, 200), 5);
        const double far = BossReal("x") + 300;
        SetBoss("y", BossReal("y") - c.raise);
        double shotClock = 0;
        int steps = 1;
        while (BossReal("attack_number") == 5 && steps < 400 && shotClock == 0)
        {
            PutPlayerAt(far);
            const double before = BossReal("attack_04a");
            const int64_t frame = AttackStep();
            ++steps;
            if (!MadeIn("QVenemy_0_10", frame).empty()) shotClock = before + 1;
        }
        EXPECT_EQ(shotClock, c.shotAt);
        harness.Destroy(boss);
        PutPlayerAt(playerX);
        for (int32_t box = harness.FirstInstance("textbox"); box != NOONE; box = harness.FirstInstance("textbox"))
            harness.Destroy(box);
    }
}
} // namespace
#endif
