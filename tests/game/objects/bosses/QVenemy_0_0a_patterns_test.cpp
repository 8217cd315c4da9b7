// The first boss of stage 5's patterns on the test stage: the close-combat walk and its four
// attacks, the eruption under the player, the talisman fan, the wave of homing shots, the leap
// over the player dropping talismans, the rain from the view's top, and the charged grab that
// holds, drains and throws the player (or misses and ends).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/objects/bosses/PemrithStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
double PemrithSin(double degrees)
{
    return std::sin(degrees * 0.0174532925199433);
}

class PemrithPatternStage : public PemrithStage
{
  protected:
    void SetUp() override { BootPemrith(); }

    // The pattern's timer after each step, with the frame it ran in, until the pattern ends.
    struct PemrithTick
    {
        int64_t frame;
        double timer;
    };
    std::vector<PemrithTick> RunTimed(double number, const char* timer, int budget, bool shield = true)
    {
        std::vector<PemrithTick> ticks;
        for (int step = 0; step < budget && (step == 0 || RealOf(boss, "attack_number") == number); ++step)
        {
            if (shield) ShieldPlayer();
            Step();
            ticks.push_back({harness.Frame(), RealOf(boss, timer)});
        }
        return ticks;
    }
    // The grab from `start` pixels right of her, expected to face `facing` (1: towards smaller x)
    // and to catch her in its swing's first step.
    void CatchFromClose(double start, double facing)
    {
        const double herX = PlayerX();
        Pemrith(start);
        ChooseNext(7);
        int steps = 0;
        for (; steps < 200 && RealOf(boss, "attack_06a") < 100; ++steps)
        {
            Step();
            ASSERT_EQ(RealOf(boss, "attack_number"), 8) << steps;
            if (RealOf(boss, "attack_06a") < 100)
            {
                ASSERT_EQ(RealOf(boss, "attack_06b"), 0) << "not caught before the swing, " << steps;
            }
        }
        ASSERT_EQ(RealOf(boss, "attack_06a"), 100);
        EXPECT_EQ(RealOf(boss, "image_xscale"), facing);
        EXPECT_EQ((RealOf(boss, "x") - herX) * facing, 40) << "it stopped 40 pixels in front of her";
        EXPECT_EQ(PlayerReal("knock_back"), 0) << "clear of its body";
        EXPECT_EQ(RealOf(boss, "attack_06b"), 1) << "caught in the swing's first step";
        for (; steps < 200 && RealOf(boss, "attack_06a") < 1000; ++steps)
            Step();
        ASSERT_EQ(RealOf(boss, "attack_06a"), 1000);
        EXPECT_NEAR(PlayerX(), RealOf(boss, "x") - 172 * facing, 1e-3) << "held at full reach";
        EXPECT_EQ(FramesWith("audio_play_sound", 46).size(), 1u) << "the catch's sound, once";
    }
    // The frame in which the timer stood at `value` after the step.
    static int64_t FrameAt(const std::vector<PemrithTick>& ticks, double value)
    {
        for (const PemrithTick& tick : ticks)
            if (tick.timer == value) return tick.frame;
        return -1;
    }
};

TEST_F(PemrithPatternStage, CloseCombatWalksToEachVariantsStopAndStrikesDashesOrLeapsBackToTheFloor)
{
    const struct
    {
        const char* name;
        double leap, dash;
        double stop;        // where the walk ends, from the player
        double attackSteps; // steps from the first attack step to the end, both included
        double travel;      // how far the attack carries it towards the player
        std::vector<double> sounds;
        bool closed;     // closed to hits during the move
        double facing;   // the way it faces at the end (1: towards smaller x)
        double lookAt20; // its look once the attack's timer reached 20
    } cases[] = {
        {"standing attack", 0, 0, 64, 61, 0, {168}, false, 1, 563},
        // The dash carries it past her: it turns to face her.
        {"ground dash", 0, 1, 128, 91, 160, {79, 83, 168}, true, -1, 578},
        // The fall drifts a pixel a step backwards from the way it faces: 23 steps.
        {"short leap", 1, 0, 96, 88, 70 - 23, {168}, false, 1, 570},
        {"long leap", 1, 1, 184, 93, 200 + 23, {79, 168}, true, -1, 570},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (boss != NOONE) harness.Destroy(boss);
        Pemrith(400);
        SetOf(boss, "attack_number", 2);
        SetOf(boss, "attack_00a", 1);
        SetOf(boss, "image_xscale", 1);
        SetOf(boss, "attack_00b", c.leap);
        SetOf(boss, "attack_00c", c.dash);
        SetOf(boss, "attack_00d", 1);
        SetOf(boss, "invincible", 0); // as the fight's start leaves it
        const double px = PlayerX();
        double stopAt = NAN, lowest = floorY;
        int attackSteps = 0;
        bool closed = false;
        double strikeFrame = NAN; // the strike's frame as the step that sounded it found it
        double lookAt5 = NAN, lookAt20 = NAN, landingLook = NAN;
        const int64_t start = harness.Frame() + 1;
        for (int step = 0; step < 400 && RealOf(boss, "attack_number") == 2; ++step)
        {
            ShieldPlayer();
            const double x = RealOf(boss, "x");
            const bool attacking = RealOf(boss, "attack_00e") == 1;
            const double frameBefore = RealOf(boss, "image_index");
            Step();
            const std::vector<double> sounded = SoundsBetween(harness.Frame(), harness.Frame());
            if (std::find(sounded.begin(), sounded.end(), 168.0) != sounded.end()) strikeFrame = frameBefore;
            if (attacking) ++attackSteps;
            if (!attacking && RealOf(boss, "attack_00e") == 1) stopAt = RealOf(boss, "x") - px;
            if (!attacking)
            {
                ASSERT_GE(x - RealOf(boss, "x"), 0) << step << ": it walks towards her";
            }
            lowest = std::min(lowest, RealOf(boss, "y"));
            closed = closed || RealOf(boss, "invincible") == 2;
            if (RealOf(boss, "attack_00f") == 5) lookAt5 = RealOf(boss, "sprite_anim");
            if (RealOf(boss, "attack_00f") == 20) lookAt20 = RealOf(boss, "sprite_anim");
            if (lowest < floorY && std::isnan(landingLook) && RealOf(boss, "y") == floorY)
                landingLook = RealOf(boss, "sprite_anim");
        }
        EXPECT_EQ(RealOf(boss, "attack_number"), 1);
        EXPECT_EQ(stopAt, c.stop);
        EXPECT_EQ(attackSteps, c.attackSteps);
        EXPECT_NEAR(c.stop - (RealOf(boss, "x") - px), c.travel, 1e-3);
        std::vector<double> own;
        for (double sound : SoundsBetween(start, harness.Frame()))
            if (sound == 79 || sound == 83 || sound == 168) own.push_back(sound);
        EXPECT_EQ(own, c.sounds);
        // The strike sounds in the step that takes its sprite from frame 3.5 to its fifth frame.
        EXPECT_EQ(strikeFrame, 3.5);
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(RealOf(boss, "invincible"), 0);
        EXPECT_EQ(RealOf(boss, "y"), floorY) << "back on the floor";
        // A leap rises 64 pixels, and 7.5 more as the fall begins upwards at 3 a step.
        EXPECT_NEAR(floorY - lowest, c.leap ? 71.5 : 0, 1e-3);
        EXPECT_EQ(RealOf(boss, "sprite_anim"), 562);
        EXPECT_EQ(RealOf(boss, "jump_mode"), 0);
        for (const char* state : {"attack_00a", "attack_00b", "attack_00c", "attack_00d", "attack_00e", "attack_00f",
                                  "attack_00g", "attack_00h"})
            EXPECT_EQ(RealOf(boss, state), 0) << state;
        EXPECT_EQ(!Made("sunabokori_ob").empty(), c.closed) << "the dust of a dash";
        if (c.closed)
        {
            // Raised behind it where the dash starts.
            EXPECT_EQ(Made("sunabokori_ob").at(0).args[0].real, px + c.stop + 32);
        }
        EXPECT_EQ(RealOf(boss, "image_xscale"), c.facing);
        EXPECT_EQ(lookAt5, 562) << "it stands still before it attacks";
        EXPECT_EQ(lookAt20, c.lookAt20);
        if (c.leap)
        {
            EXPECT_EQ(landingLook, 562) << "it lands standing";
        }
        harness.ClearCalls();
    }

    // Near either of the arena's bounds the variant is never a dashing one.
    for (int run = 0; run < 8; ++run)
    {
        const double side = run < 4 ? 1 : -1;
        SCOPED_TRACE(run);
        harness.Destroy(boss);
        Pemrith(400 * side);
        SetOf(boss, side > 0 ? "x_set_left" : "x_set_right", PlayerX() - 100 * side);
        for (const char* state : {"attack_00a", "attack_00c", "attack_00d", "attack_00e"})
            SetOf(boss, state, 0);
        ChooseNext(0);
        for (int step = 0; step < 40 && RealOf(boss, "attack_00d") == 0; ++step)
        {
            ShieldPlayer();
            Step();
        }
        EXPECT_EQ(RealOf(boss, "attack_00d"), 1);
        EXPECT_EQ(RealOf(boss, "attack_00c"), 0);
        EXPECT_EQ(RealOf(boss, "attack_00a"), side > 0 ? 1 : 2);
    }
}

// From her left it walks right to the standing stop 64 pixels short of her and strikes.
TEST_F(PemrithPatternStage, FromHerLeftTheCloseAttackWalksRightToItsStopAndStrikes)
{
    Pemrith(-400);
    SetOf(boss, "attack_number", 2);
    SetOf(boss, "attack_00a", 2);
    SetOf(boss, "image_xscale", -1);
    SetOf(boss, "attack_00d", 1);
    const double px = PlayerX();
    double stopAt = NAN;
    int steps = 0;
    for (; steps < 300 && RealOf(boss, "attack_number") == 2; ++steps)
    {
        ShieldPlayer();
        const bool attacking = RealOf(boss, "attack_00e") == 1;
        Step();
        if (!attacking && RealOf(boss, "attack_00e") == 1) stopAt = RealOf(boss, "x") - px;
    }
    EXPECT_EQ(RealOf(boss, "attack_number"), 1) << "the pattern ends";
    EXPECT_EQ(stopAt, -64);
    EXPECT_EQ(RealOf(boss, "image_xscale"), -1);
    EXPECT_EQ(FramesWith("audio_play_sound", 168).size(), 1u);
}

TEST_F(PemrithPatternStage, TheCloseAttackFacesTheWayToThePlayerAndAwayFromTheBoundsTossesForADash)
{
    // From either side of her, inside the arena's bounds: the side it comes from sets its
    // state and facing, and the variant is tossed (both kinds come up over the runs).
    Pemrith(400);
    SetOf(boss, "x_set_left", PlayerX() - 1000);
    SetOf(boss, "x_set_right", PlayerX() + 1000);
    for (const double side : {1.0, -1.0})
    {
        SCOPED_TRACE(side);
        bool dashed = false, plain = false;
        for (int run = 0; run < 16; ++run)
        {
            SetOf(boss, "x", PlayerX() + 400 * side);
            for (const char* state : {"attack_00a", "attack_00c", "attack_00d", "attack_00e"})
                SetOf(boss, state, 0);
            ChooseNext(0);
            for (int step = 0; step < 40 && RealOf(boss, "attack_00d") == 0; ++step)
            {
                ShieldPlayer();
                Step();
            }
            ASSERT_EQ(RealOf(boss, "attack_00d"), 1);
            EXPECT_EQ(RealOf(boss, "attack_00a"), side > 0 ? 1 : 2);
            EXPECT_EQ(RealOf(boss, "image_xscale"), side);
            const double variant = RealOf(boss, "attack_00c");
            EXPECT_TRUE(variant == 0 || variant == 1) << variant;
            dashed = dashed || variant == 1;
            plain = plain || variant == 0;
        }
        EXPECT_TRUE(dashed && plain);
    }

    // Level with her it comes as from her left: towards larger x, facing that way.
    SetOf(boss, "x", PlayerX());
    for (const char* state : {"attack_00a", "attack_00c", "attack_00d", "attack_00e"})
        SetOf(boss, state, 0);
    ChooseNext(0);
    ShieldPlayer();
    Step();
    EXPECT_EQ(RealOf(boss, "attack_00a"), 2);
    EXPECT_EQ(RealOf(boss, "image_xscale"), -1);
}

TEST_F(PemrithPatternStage, TheEruptionStepsBackMarksThePlayerAndBreaksTheGroundWhereSheStoodAt60)
{
    Pemrith(300);
    ChooseNext(1);
    const double px = PlayerX();
    const double startX = RealOf(boss, "x");
    std::vector<PemrithTick> ticks;
    int64_t eruption = -1;
    for (int step = 0; step < 200 && (step == 0 || RealOf(boss, "attack_number") == 3); ++step)
    {
        ShieldPlayer();
        Step();
        const double t = RealOf(boss, "attack_01a");
        ticks.push_back({harness.Frame(), t});
        if (t == 25)
        {
            EXPECT_EQ(RealOf(boss, "x"), startX + 128) << "16 steps of 8 away from her";
            EXPECT_EQ(RealOf(boss, "sprite_anim"), 562);
            EXPECT_EQ(RealOf(boss, "image_xscale"), 1);
        }
        if (t == 60)
        {
            EXPECT_EQ(RealOf(boss, "attack_01b"), px);
        }
        if (t == 50 || t == 80)
        {
            EXPECT_EQ(RealOf(boss, "sprite_anim"), t == 50 ? 567 : 566) << "charging, then erupting";
        }
        if (t == 70) SetPlayer("x", px - 40);
        if (t == 84) harness.Set("scroll", "vertical_shake", 0);
        if (t == 85)
        {
            eruption = harness.Frame();
            EXPECT_GT(std::fabs(harness.Get("scroll", "vertical_shake").real), 2) << "the ground's jolt";
        }
    }
    EXPECT_EQ(ticks.size(), 130u);
    EXPECT_EQ(RealOf(boss, "attack_number"), 1);
    EXPECT_EQ(RealOf(boss, "attack_01a"), 0);
    EXPECT_EQ(RealOf(boss, "attack_01b"), 0);
    EXPECT_EQ(RealOf(boss, "sprite_anim"), 562);
    ASSERT_GT(eruption, 0);
    const double y = floorY, depth = RealOf(boss, "depth"), x = startX + 128;
    const struct
    {
        const char* object;
        size_t count;
        double x, depth;
    } made[] = {
        {"QVenemy_0_0b", 1, px, depth},
        {"smoke", 1, px, depth - 10},
        {"hahen_ob", 5, px, depth - 5},
    };
    for (const auto& m : made)
    {
        const std::vector<GameHarnessCall> calls = MadeIn(m.object, eruption);
        ASSERT_EQ(calls.size(), m.count) << m.object;
        for (const GameHarnessCall& call : calls)
        {
            EXPECT_EQ(call.args[0].real, m.x) << m.object;
            EXPECT_EQ(call.args[1].real, y + 32) << m.object;
            EXPECT_EQ(call.args[2].real, m.depth) << m.object;
        }
    }
    const std::vector<GameHarnessCall> dust = MadeIn("sunabokori_ob", eruption);
    ASSERT_EQ(dust.size(), 2u);
    EXPECT_EQ(dust[0].args[0].real, x + 32);
    EXPECT_EQ(dust[1].args[0].real, x - 32);
    EXPECT_EQ(SoundsBetween(eruption, eruption), std::vector<double>{16});
}

TEST_F(PemrithPatternStage, TheFanSendsFiveTalismansFourStepsApartEachTurnedALittleMore)
{
    Pemrith(300);
    ChooseNext(2);
    const std::vector<PemrithTick> ticks = RunTimed(4, "attack_02a", 200);
    EXPECT_EQ(ticks.size(), 100u);
    EXPECT_EQ(RealOf(boss, "sprite_anim"), 562);
    EXPECT_EQ(RealOf(boss, "attack_02c"), 0);
    const std::vector<GameHarnessCall> talismans = Made("QVenemy_0_0d");
    ASSERT_EQ(talismans.size(), 5u);
    const double x = RealOf(boss, "x"), y = RealOf(boss, "y");
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(talismans[i].frame, FrameAt(ticks, 40 + 4 * i));
        EXPECT_EQ(talismans[i].args[0].real, x - 32);
        EXPECT_EQ(talismans[i].args[1].real, y - 10);
        EXPECT_EQ(talismans[i].args[2].real, RealOf(boss, "depth") - 1);
    }
    EXPECT_EQ(FramesWith("audio_play_sound", 169).size(), 5u);
    // Each flies along its heading: -90 turned by 4 sin(30 k) degrees.
    harness.Destroy(boss);
    for (int32_t talisman : Instances("QVenemy_0_0d"))
        harness.Destroy(talisman);
    Pemrith(300);
    ChooseNext(2);
    for (int step = 0; step < 56; ++step)
    {
        ShieldPlayer();
        Step();
    }
    std::vector<int32_t> live = Instances("QVenemy_0_0d");
    ASSERT_EQ(live.size(), 5u);
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(RealOf(live[k], "dir"), -90 - 4 * PemrithSin(30.0 * k), 1e-5) << k;
}

TEST_F(PemrithPatternStage, TheWaveFiresNineShotsSixteenStepsApartOnASineOfHeightsFromItsFront)
{
    Pemrith(300);
    ChooseNext(4);
    const std::vector<PemrithTick> ticks = RunTimed(5, "attack_03a", 300);
    EXPECT_EQ(ticks.size(), 200u);
    EXPECT_EQ(RealOf(boss, "sprite_anim"), 562);
    const std::vector<GameHarnessCall> shots = Made("QVenemy_0_0c");
    ASSERT_EQ(shots.size(), 9u);
    const double x = RealOf(boss, "x"), y = RealOf(boss, "y");
    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(shots[i].frame, FrameAt(ticks, 20 + 16 * i));
        EXPECT_EQ(shots[i].args[0].real, x - 32);
        EXPECT_NEAR(shots[i].args[1].real, y - 10 + 16 * PemrithSin(30.0 * i), 1e-4);
    }
    EXPECT_EQ(FramesWith("audio_play_sound", 9).size(), 9u);

    // Each shot jolts the view.
    harness.Destroy(boss);
    Pemrith(300);
    ChooseNext(4);
    for (int step = 0; step < 19; ++step)
    {
        ShieldPlayer();
        Step();
    }
    harness.Set("scroll", "vertical_shake", 0);
    ShieldPlayer();
    Step();
    ASSERT_EQ(RealOf(boss, "attack_03a"), 20);
    EXPECT_GT(std::fabs(harness.Get("scroll", "vertical_shake").real), 2);

    // Level with the player it faces larger x and fires from there, heading right.
    harness.Destroy(boss);
    for (int32_t shot : Instances("QVenemy_0_0c"))
        harness.Destroy(shot);
    Pemrith(0);
    ChooseNext(4);
    for (int step = 0; step < 20; ++step)
    {
        ShieldPlayer();
        Step();
    }
    EXPECT_EQ(RealOf(boss, "image_xscale"), -1);
    const std::vector<int32_t> level = Instances("QVenemy_0_0c");
    ASSERT_EQ(level.size(), 1u);
    EXPECT_EQ(Made("QVenemy_0_0c").back().args[0].real, RealOf(boss, "x") + 32);
    EXPECT_NEAR(RealOf(level[0], "set_dir"), 90, 2.0 + 1e-9) << "90, turned at most 2 degrees since";
}

TEST_F(PemrithPatternStage, TheLeapArcsOverThePlayerDroppingSeventeenTalismansAndLandsAt88)
{
    Pemrith(300);
    const double startX = RealOf(boss, "x");
    ChooseNext(5);
    const std::vector<PemrithTick> ticks = RunTimed(6, "attack_04a", 200);
    EXPECT_EQ(ticks.size(), 100u);
    EXPECT_EQ(RealOf(boss, "y"), floorY);
    EXPECT_EQ(RealOf(boss, "jump_mode"), 0);
    EXPECT_EQ(RealOf(boss, "sprite_anim"), 562);
    const double speed = -300.0 * 2 / 78;
    EXPECT_NEAR(RealOf(boss, "x"), startX + 79 * speed, 1e-2) << "79 flight steps";
    const std::vector<GameHarnessCall> landing = harness.Calls("show_debug_message");
    ASSERT_EQ(landing.size(), 1u);
    EXPECT_EQ(landing[0].args[0].real, 88);
    EXPECT_EQ(landing[0].frame, FrameAt(ticks, 88));
    const std::vector<GameHarnessCall> drops = Made("QVenemy_0_0d");
    ASSERT_EQ(drops.size(), 17u);
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(drops[i].frame, FrameAt(ticks, 20 + 3 * i)) << i;
    EXPECT_EQ(FramesWith("audio_play_sound", 169).size(), 17u);
    // Over her and down on her far side, it turns to face her.
    EXPECT_EQ(RealOf(boss, "image_xscale"), -1);
}

TEST_F(PemrithPatternStage, TheLeapsTalismansFallFlutteringRatherThanFly)
{
    Pemrith(300);
    ChooseNext(5);
    for (int step = 0; step < 30; ++step)
    {
        ShieldPlayer();
        Step();
    }
    const std::vector<int32_t> drops = Instances("QVenemy_0_0d");
    ASSERT_FALSE(drops.empty());
    for (int32_t drop : drops)
    {
        EXPECT_EQ(RealOf(drop, "drop_mode"), 1);
        EXPECT_EQ(RealOf(drop, "drop"), 1);
    }
}

TEST_F(PemrithPatternStage, TheRainDropsNineteenPairsFromTheViewsTopClosingInBy32)
{
    Pemrith(300);
    SetOf(boss, "bosslash_mode", 1);
    SetOf(boss, "enemy_hp", 3000);
    ChooseNext(6);
    const double x = RealOf(boss, "x");
    const double top = harness.Get("gauge", "y").real - 32;
    const std::vector<PemrithTick> ticks = RunTimed(7, "attack_05a", 300);
    EXPECT_EQ(ticks.size(), 200u);
    EXPECT_EQ(RealOf(boss, "sprite_anim"), 572) << "kept after the pattern";
    const std::vector<GameHarnessCall> shots = Made("QVenemy_0_0c");
    ASSERT_EQ(shots.size(), 38u);
    for (int volley = 0; volley < 19; ++volley)
    {
        SCOPED_TRACE(volley);
        const double spread = 32 + 32 * (19 - volley);
        EXPECT_EQ(shots[2 * volley].frame, FrameAt(ticks, 12 + 7 * volley));
        EXPECT_EQ(shots[2 * volley].args[0].real, x + spread);
        EXPECT_EQ(shots[2 * volley + 1].args[0].real, x - spread);
        EXPECT_EQ(shots[2 * volley].args[1].real, top);
        EXPECT_EQ(shots[2 * volley].args[2].real, 0);
    }

    // Its shots fall straight down.
    harness.Destroy(boss);
    for (int32_t shot : Instances("QVenemy_0_0c"))
        harness.Destroy(shot);
    Pemrith(300);
    SetOf(boss, "bosslash_mode", 1);
    SetOf(boss, "enemy_hp", 3000);
    ChooseNext(6);
    for (int step = 0; step < 12; ++step)
    {
        ShieldPlayer();
        Step();
    }
    const std::vector<int32_t> falling = Instances("QVenemy_0_0c");
    ASSERT_EQ(falling.size(), 2u);
    for (int32_t shot : falling)
        EXPECT_EQ(RealOf(shot, "drop_mode"), 1);
}

TEST_F(PemrithPatternStage, TheGrabChargesDashesCatchesHoldsDrainsAndThrowsThePlayerShakingOffHerTalisman)
{
    harness.SetGlobal("hpup", 30); // room for the whole hold's damage
    harness.SetGlobal("hp", 400);
    Pemrith(400);
    ChooseNext(7);
    const double startX = RealOf(boss, "x");
    int64_t charge = -1, dashStart = -1, swing = -1, hold = -1, thrown = -1;
    int chainFrames = 0;
    double hpAtHold = 0;
    int32_t talisman = NOONE;
    int64_t caught = -1, shakenOff = -1;
    for (int step = 0; step < 400 && (step == 0 || RealOf(boss, "attack_number") == 8); ++step)
    {
        Step();
        const double t = RealOf(boss, "attack_06a");
        const int64_t frame = harness.Frame();
        // A talisman on her when the hand catches her falls off at once.
        if (t == 50) talisman = harness.Create("QVenemy_0_0d", PlayerX(), PlayerY() - 20, 0);
        if (caught < 0 && RealOf(boss, "attack_06b") == 1) caught = frame;
        if (talisman != NOONE && shakenOff < 0 && Alive(talisman) && RealOf(talisman, "drop") == 1)
            shakenOff = frame;
        if (t == 15) charge = frame;
        if (t == 60) dashStart = frame;
        if (t == 100 && swing < 0)
        {
            swing = frame;
            EXPECT_TRUE(Instances("salwe_rokusei_effect").empty()) << "the ring's stars grew out";
            EXPECT_EQ(RealOf(boss, "invincible"), 0) << "open to hits as it swings";
        }
        // Its ring of stars, each as its place in the ring sets it.
        if (t == 50)
        {
            const std::vector<int32_t> stars = Instances("salwe_rokusei_effect");
            const double looks[][3] = {{1, -1, 0}, {-1, -1, 1}, {-1, 1, 1}, {1, 1, 0}, {1, 1, 1}, {1, -1, 1}};
            ASSERT_EQ(stars.size(), 6u);
            for (size_t k = 0; k < 6; ++k)
            {
                EXPECT_EQ(RealOf(stars[k], "image_xscale"), looks[k][0]) << k;
                EXPECT_EQ(RealOf(stars[k], "image_yscale"), looks[k][1]) << k;
                EXPECT_EQ(RealOf(stars[k], "image_index"), looks[k][2]) << k;
            }
        }
        // Dashing, only weapons can hit it.
        if (t > 60 && t < 75)
        {
            EXPECT_EQ(RealOf(boss, "invincible"), 1) << t;
        }
        // As if a hit's knock-back were still counting: the throw starts a fresh one.
        if (t == 1150) SetPlayer("knock_back_count", 5);
        if (t == 1100)
        {
            EXPECT_NEAR(RealOf(boss, "attack_06c"), 10, 0.1 + 1e-9) << "a tenth of a degree a step";
        }
        if (t < 1000 && RealOf(boss, "attack_06b") == 1)
        {
            // Caught but not yet held: no chain.
            for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", frame))
                ASSERT_NE(call.args.at(0).real, 612) << t;
        }
        if (t == 1000)
        {
            hold = frame;
            hpAtHold = GlobalReal("hp");
            EXPECT_NEAR(PlayerX(), RealOf(boss, "x") - 172, 1e-3) << "at full reach";
            EXPECT_NEAR(PlayerY(), RealOf(boss, "y") + 25, 1e-3);
        }
        // The hold's swing turns her a tenth of a degree a step, up to 15 degrees.
        if (t == 1200)
        {
            EXPECT_NEAR(RealOf(boss, "attack_06c"), 15, 0.1 + 1e-9);
        }
        if (t == 1100)
        {
            // The chain's first link sits at the hand, its frame half the hold's count.
            std::vector<GameHarnessCall> links;
            for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", frame))
                if (call.args.at(0).real == 612) links.push_back(call);
            ASSERT_EQ(links.size(), 20u);
            EXPECT_NEAR(links[0].args[2].real, RealOf(boss, "x") - 47 * RealOf(boss, "image_xscale"), 1e-3);
            EXPECT_NEAR(links[0].args[3].real, RealOf(boss, "y") - 7, 1e-3);
            EXPECT_EQ(links[0].args[1].real, std::trunc(RealOf(boss, "attack_06d") * 0.5));
        }
        if (t >= 1000 && RealOf(boss, "attack_06b") == 1)
        {
            ASSERT_EQ(harness.Get("input_task", "ignore_A").real, 1) << t;
            ASSERT_EQ(harness.Get("player_vision", "sprite_anim").real, t < 1030 ? 80 : 81) << t;
            ASSERT_EQ(PlayerReal("player_dir"), 1) << "she faces the boss on her right, " << t;
            int links = 0;
            for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", frame))
                links += call.args.at(0).real == 612;
            chainFrames += links == 20;
        }
        if (thrown < 0 && t >= 1000 && RealOf(boss, "attack_06b") == 0)
        {
            thrown = frame;
            EXPECT_EQ(PlayerReal("knock_back"), 1);
            EXPECT_EQ(harness.Get("input_task", "ignore_A").real, 0);
            EXPECT_EQ(harness.Get("player_vision", "sprite_anim").real, 18);
            // Thrown up off the ground with the hit's mark, the boss at its swing's tail.
            EXPECT_EQ(PlayerReal("knock_back_count"), 0);
            EXPECT_EQ(PlayerReal("gravity_C"), -8);
            EXPECT_EQ(PlayerReal("ground_D"), 1);
            EXPECT_EQ(MadeIn("damage", frame).size(), 1u);
            EXPECT_EQ(RealOf(boss, "image_index"), 11);
        }
    }
    ASSERT_GT(charge, 0);
    ASSERT_GT(dashStart, 0);
    ASSERT_GT(swing, 0);
    ASSERT_GT(hold, 0);
    ASSERT_GT(thrown, 0);
    EXPECT_EQ(RealOf(boss, "attack_number"), 1);
    for (const char* state : {"attack_06a", "attack_06b", "attack_06c", "attack_06d", "attack_06e", "attack_06f",
                              "attack_06g"})
        EXPECT_EQ(RealOf(boss, state), 0) << state;

    // The charge ring: six after-images 48 pixels round it and six star pieces, the first with
    // its sound; at the dash's start every piece is told to grow out.
    const std::vector<GameHarnessCall> mists = Made("koveth_after_mist");
    ASSERT_GE(mists.size(), 6u);
    EXPECT_EQ(mists[0].frame, charge);
    EXPECT_EQ(mists[0].args[0].real, startX);
    EXPECT_EQ(mists[0].args[1].real, floorY + 48);
    EXPECT_EQ(Made("salwe_rokusei_effect").size(), 6u);
    EXPECT_EQ(FramesWith("audio_play_sound", 56), std::vector<int64_t>{charge});
    EXPECT_EQ(SoundsBetween(dashStart, dashStart), (std::vector<double>{79, 83}));
    // It dashed 16 steps (timer 60 to 75) and swung from within 180 pixels.
    EXPECT_EQ(swing - dashStart, 15);
    // The grab's first touch: shake, sounds 46 and 16 once.
    EXPECT_EQ(FramesWith("audio_play_sound", 46).size(), 1u);
    // Twelve drains of 8 and the throw's 30 less the player's defence, at least 1 each, each
    // shown as a number.
    const double defence = PlayerReal("def_power");
    const double drain = std::max(8 - defence, 1.0), blow = std::max(30 - defence, 1.0);
    EXPECT_EQ(hpAtHold - GlobalReal("hp"), 12 * drain + blow);
    const std::vector<GameHarnessCall> numbers = Made("counter_object");
    ASSERT_EQ(numbers.size(), 13u);
    for (size_t k = 1; k < 12; ++k)
        EXPECT_EQ(numbers[k].frame - numbers[k - 1].frame, 16) << "a drain every 16 steps, " << k;
    const std::vector<int32_t> shown = Instances("counter_object");
    if (!shown.empty())
    {
        EXPECT_EQ(RealOf(shown.back(), "counter_val"), blow);
    }
    EXPECT_EQ(thrown - hold, 209);
    EXPECT_EQ(FramesWith("audio_play_sound", 19), std::vector<int64_t>{thrown});
    EXPECT_EQ(FramesWith("audio_play_sound", 12).size(), 1u);
    // Each drain asks for the hurt sound of the drain's channel.
    EXPECT_EQ(FramesWith("audio_play_sound", 20).size(), 12u);
    // A spark every 8 steps of the drain: 23, each with a thunder and two sparks at her depth
    // less 10.
    EXPECT_EQ(Made("salwe_nage_thunder").size(), 23u);
    size_t sparks = 0;
    for (const GameHarnessCall& call : mists)
        sparks += call.frame > hold && call.args[2].real == PlayerReal("depth") - 10;
    EXPECT_EQ(sparks, 46u);
    for (const int32_t number : shown)
        EXPECT_EQ(RealOf(number, "counter_img"), 1) << "shown as damage taken";
    EXPECT_GT(chainFrames, 200);
    ASSERT_GT(caught, 0);
    // Made after the boss, it steps after it in the frame of the catch.
    EXPECT_EQ(shakenOff, caught) << "its hold raised to 200 by the catch";
}

// A throw that takes the last hit point plays the fatal sound instead of asking for the hurt one.
TEST_F(PemrithPatternStage, AThrowThatLeavesNoHitPointsPlaysTheFatalSound)
{
    harness.SetGlobal("hpup", 30);
    Pemrith(400);
    ChooseNext(7);
    int64_t thrown = -1;
    for (int step = 0; step < 400 && thrown < 0; ++step)
    {
        Step();
        const double t = RealOf(boss, "attack_06a");
        // At the hold's start: just enough for its twelve drains and the throw.
        const double defence = PlayerReal("def_power");
        if (t == 1000) harness.SetGlobal("hp", 12 * std::max(8 - defence, 1.0) + std::max(30 - defence, 1.0));
        if (t >= 1000 && RealOf(boss, "attack_06b") == 0) thrown = harness.Frame();
    }
    ASSERT_GT(thrown, 0);
    EXPECT_EQ(GlobalReal("hp"), 0);
    EXPECT_EQ(FramesWith("audio_play_sound", 17), std::vector<int64_t>{thrown});
}

TEST_F(PemrithPatternStage, InTheSlowModeTheFanFiresAtHalfStepsOnItsExactMarksOnly)
{
    SlowMotionOn();
    if (HasFatalFailure()) return;
    ASSERT_EQ(GlobalReal("slow_speed"), 0.5);
    RemoveKnives();
    Pemrith(300);
    ChooseNext(2);
    const std::vector<PemrithTick> ticks = RunTimed(4, "attack_02a", 400);
    EXPECT_EQ(ticks.size(), 200u) << "100 on its timer at half a step";
    const std::vector<GameHarnessCall> talismans = Made("QVenemy_0_0d");
    ASSERT_EQ(talismans.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(talismans[i].frame, FrameAt(ticks, 40.5 + 4 * i)) << i;
    // The idle wait counts at half a step too: the next pattern comes on the 61st step.
    ASSERT_EQ(RealOf(boss, "attack_number"), 1);
    for (int step = 1; step <= 60; ++step)
    {
        Step();
        ASSERT_EQ(RealOf(boss, "attack_number"), 1) << step;
    }
    Step();
    EXPECT_EQ(RealOf(boss, "attack_number"), 2);
}

TEST_F(PemrithPatternStage, CaughtAtTheArenasBoundThePlayerIsHeldThereAndTheBossMovesToKeepItsHandOnHer)
{
    Pemrith(400);
    const double left = PlayerX() - 2;
    SetOf(boss, "x_set_left", left);
    ChooseNext(7);
    for (int step = 0; step < 200 && (step == 0 || RealOf(boss, "attack_06a") < 1000); ++step)
        Step();
    ASSERT_EQ(RealOf(boss, "attack_06a"), 1000);
    // The dash stopped 144 pixels right of her; the hand caught her at its full frame-7 reach of
    // 151, which would take her 7 pixels past the bound: she is held at it and the boss moved
    // 151 right of it (the hold then holds her at 172).
    EXPECT_NEAR(RealOf(boss, "x"), left + 151, 1e-3);
    EXPECT_NEAR(PlayerX(), left + 151 - 172, 1e-3);
}

// In the slow mode the leap's timer and fall run at half a step but its sideways speed does not:
// each step of the flight still carries it the whole of its per-step speed.
TEST_F(PemrithPatternStage, InTheSlowModeTheLeapKeepsItsFullSidewaysSpeed)
{
    SlowMotionOn();
    if (HasFatalFailure()) return;
    ASSERT_EQ(GlobalReal("slow_speed"), 0.5);
    RemoveKnives();
    Pemrith(300);
    ChooseNext(5);
    for (int step = 0; step < 40 && RealOf(boss, "jump_mode") == 0; ++step)
    {
        ShieldPlayer();
        Step();
    }
    ASSERT_EQ(RealOf(boss, "jump_mode"), 1) << "taken off";
    const double speed = RealOf(boss, "attack_04c");
    EXPECT_NEAR(speed, -300.0 * 2 / 78, 1e-9);
    for (int step = 0; step < 20; ++step)
    {
        const double x = RealOf(boss, "x");
        ShieldPlayer();
        Step();
        ASSERT_EQ(GlobalReal("slow_speed"), 0.5);
        ASSERT_EQ(RealOf(boss, "jump_mode"), 1);
        EXPECT_NEAR(RealOf(boss, "x") - x, speed, 1e-3) << step;
    }
}

// Mirrored at the right bound: she is held at it and the boss stands its reach left of it.
TEST_F(PemrithPatternStage, CaughtAtTheArenasRightBoundThePlayerIsHeldThereToo)
{
    Pemrith(-400);
    const double right = PlayerX() + 2;
    SetOf(boss, "x_set_right", right);
    ChooseNext(7);
    for (int step = 0; step < 200 && (step == 0 || RealOf(boss, "attack_06a") < 1000); ++step)
        Step();
    ASSERT_EQ(RealOf(boss, "attack_06a"), 1000);
    EXPECT_NEAR(RealOf(boss, "x"), right - 151, 1e-3);
    EXPECT_NEAR(PlayerX(), right - 151 + 172, 1e-3);
}

// From far off the dash runs on past its earliest stop until it is within 180 pixels of her.
TEST_F(PemrithPatternStage, TheGrabsDashFromFarOffRunsOnUntilItIsNearHer)
{
    Pemrith(-600);
    ChooseNext(7);
    for (int step = 0; step < 200 && RealOf(boss, "attack_06a") < 100; ++step)
    {
        ShieldPlayer();
        Step();
    }
    ASSERT_EQ(RealOf(boss, "attack_06a"), 100);
    EXPECT_GE(RealOf(boss, "x"), PlayerX() - 180);
    EXPECT_EQ(RealOf(boss, "image_xscale"), -1);
}

// Out of the hand's reach until its last frame, 172 pixels in front: it still catches her there.
TEST_F(PemrithPatternStage, TheHandsLastFrameStillCatchesHerAtItsFullReach)
{
    Pemrith(430); // the dash stops 174 pixels right of her
    ChooseNext(7);
    double caughtAt = NAN;
    for (int step = 0; step < 200 && RealOf(boss, "attack_06a") < 1000; ++step)
    {
        const double frame = RealOf(boss, "image_index");
        Step();
        if (std::isnan(caughtAt) && RealOf(boss, "attack_06b") == 1) caughtAt = frame;
    }
    ASSERT_EQ(RealOf(boss, "attack_06a"), 1000);
    EXPECT_GE(caughtAt, 7) << "caught only as the swing reaches its last frame, 8";
}

// Stopped close in front of her, well inside the hand's first reach of 46, the swing catches her
// in the step it begins, and the hold then takes her to its full reach. She stands on the stage's
// open floor: the boss starts where its dash of 16 steps of 16 pixels stops it 40 pixels from her.
TEST_F(PemrithPatternStage, AGrabThatStopsCloseInFrontOfHerCatchesHerAsTheSwingBegins)
{
    CatchFromClose(296, 1);
}

// The same with her on its right: the hand reaches the other way.
TEST_F(PemrithPatternStage, AGrabThatStopsCloseInFrontOfHerOnItsRightCatchesHerToo)
{
    CatchFromClose(-296, -1);
}

TEST_F(PemrithPatternStage, AGrabThatCatchesNobodyEndsOnceTheSwingHasPlayedOut)
{
    // A player invincible after a hit or during her skill, or one defeated, cannot be caught.
    for (const char* state : {"hit", "skill", "defeated"})
    {
        SCOPED_TRACE(state);
        const bool skill = std::string(state) == "skill";
        const bool defeated = std::string(state) == "defeated";
        if (defeated) harness.SetGlobal("hp", 0);
        if (boss != NOONE) harness.Destroy(boss);
        Pemrith(400);
        ChooseNext(7);
        int steps = 0;
        for (; steps < 300 && (steps == 0 || RealOf(boss, "attack_number") == 8); ++steps)
        {
            if (skill)
                SetPlayer("skill_invincible", 1);
            else if (!defeated)
                ShieldPlayer();
            Step();
            ASSERT_EQ(RealOf(boss, "attack_06b"), 0) << steps;
        }
        SetPlayer("skill_invincible", 0);
        EXPECT_EQ(RealOf(boss, "attack_number"), 1);
        EXPECT_EQ(harness.Get("input_task", "ignore_A").real, 0);
        EXPECT_TRUE(Made("counter_object").empty());
        // The swing's 14 frames play out at the sprite's own pace after the dash stopped at 75.
        EXPECT_LT(steps, 110) << steps;
        EXPECT_EQ(RealOf(boss, "sprite_anim"), 562);
        EXPECT_EQ(RealOf(boss, "attack_06a"), 0);
    }
}
} // namespace
#endif
