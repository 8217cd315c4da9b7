// The warp-hole shot on the shot stage, with a pair of warp holes as the boss lays them: the
// aim at its entry hole and the speeding flight; the catch, the slide into the hole and the
// shrinking, the jump to the exit hole with its direction, the growth back and the sound of
// the way out; the flight on to the floor and the rising puff there; the puffs on its way; an
// exit hole that catches nothing and a shot without a hole to aim at; the spin and the glow.
#include <cmath>
#include <vector>

#include "tests/game/objects/bosses/TalismanBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double WARP_SHOT_OUT_SOUND = 3;
constexpr double WARP_SHOT_SMALL_PUFF = 556;
constexpr double WARP_SHOT_PUFF = 815;
constexpr double WARP_SHOT_WALL_PUFF = 466;

class WarpShotStage : public TalismanBossStage
{
  protected:
    void SetUp() override { BootIceBoss(); }
    // A shot as the boss fires it: 20 in front of the boss, its heading and hole written after.
    int32_t WarpShot(double x, double y, double setDir, double target)
    {
        const int32_t shot = harness.Create("QVenemy_0_0f", x, y, 80);
        SetOf(shot, "set_dir", setDir);
        SetOf(shot, "target", target);
        return shot;
    }
    // An entry hole at (x, y) leading to an exit hole at (ex, ey) that sends shots along `out`.
    std::pair<int32_t, int32_t> HolePair(double x, double y, double ex, double ey, double out)
    {
        const int32_t exit = harness.Create("salwe_warphole", ex, ey, 90);
        SetOf(exit, "set_dir", out);
        const int32_t entry = harness.Create("salwe_warphole", x, y, 90);
        SetOf(entry, "exit_ob", exit);
        return {entry, exit};
    }
    // One step, noting the look of each puff made in it while it still lives.
    struct WarpShotPuffSeen
    {
        double sprite, xscale, x, depth;
    };
    std::vector<WarpShotPuffSeen> puffs;
    void StepNotingPuffs()
    {
        Step();
        for (const GameHarnessCall& call : MadeIn("koveth_after_mist", harness.Frame()))
            puffs.push_back({RealOf(MadeId(call), "sprite_index"), RealOf(MadeId(call), "image_xscale"),
                             call.args[0].real, call.args[2].real});
    }
    std::vector<WarpShotPuffSeen> PuffsOf(double sprite)
    {
        std::vector<WarpShotPuffSeen> seen;
        for (const WarpShotPuffSeen& puff : puffs)
            if (puff.sprite == sprite) seen.push_back(puff);
        return seen;
    }
};

TEST_F(WarpShotStage, ItHomesOnItsEntryHoleSinksComesOutOfTheExitWithItsDirectionAndFliesOnToTheFloor)
{
    // Holes in the hall, clear of the player; the exit sends shots straight down to the floor.
    const double y = viewY + 60, ex = 900;
    const auto [entry, exit] = HolePair(1100, y + 50, ex, y, 0);
    const int32_t shot = WarpShot(760, y + 70, 45, entry);
    EXPECT_EQ(RealOf(shot, "set_speed"), 3);
    EXPECT_EQ(RealOf(shot, "exit_ob"), -1);
    const double phase = RealOf(shot, "effect_count");
    EXPECT_EQ(phase, std::round(phase));
    EXPECT_GE(phase, 0);
    EXPECT_LE(phase, 20);

    harness.ClearCalls();
    // Homing: each step it aims afresh at the hole and flies, speeding up by a half.
    int homing = 0;
    double speed = 3;
    while (RealOf(shot, "warp_on") == 0 && homing < 80)
    {
        const double x0 = RealOf(shot, "x"), y0 = RealOf(shot, "y");
        const double aim = HeadingTo(x0, y0, RealOf(entry, "x"), RealOf(entry, "y"));
        StepNotingPuffs();
        ++homing;
        ASSERT_NEAR(RealOf(shot, "set_dir"), aim, 1e-4) << homing;
        ASSERT_NEAR(RealOf(shot, "x"), x0 + std::sin(aim * M_PI / 180) * speed, 1e-2) << homing;
        speed = std::min(speed + 0.5, 12.0);
        ASSERT_EQ(RealOf(shot, "set_speed"), speed) << homing;
    }
    ASSERT_EQ(RealOf(shot, "warp_on"), 1);
    EXPECT_EQ(RealOf(shot, "stop"), 1);
    EXPECT_EQ(RealOf(shot, "exit_ob"), entry);
    EXPECT_EQ(RealOf(shot, "warp_count"), 0) << "the step of the catch does not count";

    // Sinking: it slides a tenth of the way to the hole's middle a step and shrinks away.
    for (int step = 1; step <= 9; ++step)
    {
        const double x0 = RealOf(shot, "x");
        StepNotingPuffs();
        ASSERT_EQ(RealOf(shot, "warp_count"), step);
        ASSERT_NEAR(RealOf(shot, "x"), x0 + 0.1 * (RealOf(entry, "x") - x0), 1e-2) << step;
        ASSERT_NEAR(RealOf(shot, "image_xscale"), 1 - 0.1 * step, 1e-6) << step;
    }
    // Out at the exit, turned to its direction, growing back.
    for (int step = 10; step <= 19; ++step)
    {
        StepNotingPuffs();
        ASSERT_EQ(RealOf(shot, "x"), ex) << step;
        ASSERT_EQ(RealOf(shot, "y"), y) << step;
        ASSERT_EQ(RealOf(shot, "set_dir"), 0) << step;
        ASSERT_NEAR(RealOf(shot, "image_yscale"), 0.1 * (step - 10), 1e-6) << step;
        ASSERT_EQ(RealOf(shot, "stop"), 1) << step;
    }
    EXPECT_TRUE(FramesWith("audio_play_sound", WARP_SHOT_OUT_SOUND).empty());
    EXPECT_EQ(RealOf(shot, "set_speed"), 12) << "it sped up in the hole all the same";
    StepNotingPuffs();
    EXPECT_EQ(RealOf(shot, "stop"), 0);
    EXPECT_EQ(RealOf(shot, "image_xscale"), 1);
    EXPECT_EQ(FramesWith("audio_play_sound", WARP_SHOT_OUT_SOUND), std::vector<int64_t>{harness.Frame()});
    StepNotingPuffs();
    EXPECT_GT(RealOf(shot, "y"), y) << "flying down again from the next step";

    // Down to the floor, where it leaves a rising puff.
    for (int step = 0; step < 40 && Alive(shot); ++step)
        StepNotingPuffs();
    EXPECT_FALSE(Alive(shot));
    EXPECT_EQ(FramesWith("audio_play_sound", WARP_SHOT_OUT_SOUND).size(), 1u) << "once";
    const std::vector<GameHarnessCall> made = Made("koveth_after_mist");
    ASSERT_FALSE(made.empty());
    const GameHarnessCall& last = made.back();
    EXPECT_EQ(last.args[0].real, ex);
    EXPECT_EQ(last.args[2].real, 101);
    EXPECT_EQ(RealOf(MadeId(last), "sprite_index"), WARP_SHOT_WALL_PUFF);
    EXPECT_EQ(RealOf(MadeId(last), "depth_mode"), 1);
    EXPECT_EQ(RealOf(MadeId(last), "y_ran"), -1.5);
    // The puffs on its way: small ones at half-scale, the others at full, 3 depths in front.
    const std::vector<WarpShotPuffSeen> small = PuffsOf(WARP_SHOT_SMALL_PUFF);
    const std::vector<WarpShotPuffSeen> large = PuffsOf(WARP_SHOT_PUFF);
    EXPECT_FALSE(small.empty());
    EXPECT_FALSE(large.empty());
    for (const WarpShotPuffSeen& puff : small)
    {
        EXPECT_EQ(puff.depth, 77);
        EXPECT_EQ(puff.xscale, 0.5);
    }
    for (const WarpShotPuffSeen& puff : large)
    {
        EXPECT_EQ(puff.depth, 77);
        EXPECT_EQ(puff.xscale, 1);
    }
}

TEST_F(WarpShotStage, AnExitHoleCatchesNothingAndWithoutATargetTheShotKeepsItsHeading)
{
    const double y = viewY + 100;
    const auto [entry, exit] = HolePair(1150, y - 60, 900, y, 0);
    (void)entry;
    // Straight right along its own heading, over the exit hole.
    const int32_t shot = WarpShot(700, y, 90, -1);
    Step(30);
    EXPECT_EQ(RealOf(shot, "set_dir"), 90);
    EXPECT_EQ(RealOf(shot, "warp_on"), 0);
    EXPECT_EQ(RealOf(shot, "y"), y);
    EXPECT_GT(RealOf(shot, "x"), RealOf(exit, "x") + 16) << "flown over the exit";
}

TEST_F(WarpShotStage, ItSpinsThreeDegreesAStepAndGlowsWhiteInATwelveStepPulse)
{
    const int32_t shot = WarpShot(800, viewY + 100, 90, -1);
    const double sprite = RealOf(shot, "sprite_index");
    for (int step = 1; step <= 3; ++step)
    {
        harness.ClearCalls();
        Step();
        const int64_t frame = harness.Frame();
        ASSERT_EQ(RealOf(shot, "image_rot"), 3 * step);
        const std::vector<GameHarnessCall> draws = SpriteDrawsIn(sprite, frame);
        ASSERT_EQ(draws.size(), 2u);
        for (const GameHarnessCall& draw : draws)
        {
            EXPECT_EQ(draw.args[1].real, 0);
            EXPECT_EQ(draw.args[6].real, 3 * step) << "turned by its spin";
        }
        EXPECT_EQ(draws[0].args[8].real, 1);
        EXPECT_NEAR(draws[1].args[8].real, 0.5 + 0.5 * std::sin(step * 30 * M_PI / 180), 1e-6);
        // The glow, without a hit, in white fog: on just before it, off just after it.
        int ours = 0;
        double fogBefore = -1, fogAfter = -1;
        for (const GameHarnessCall& call : harness.Calls())
        {
            if (call.frame != frame) continue;
            if (call.name == "draw_sprite_ext" && call.args[0].real == sprite) ++ours;
            if (call.name != "gpu_set_fog") continue;
            if (ours == 1) fogBefore = call.args[0].real;
            if (ours == 2 && fogAfter < 0) fogAfter = call.args[0].real;
        }
        EXPECT_EQ(fogBefore, 1);
        EXPECT_EQ(fogAfter, 0);
    }
}
} // namespace
#endif
