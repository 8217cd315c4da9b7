// The gun boss's floor mine on the boss-shot stage: its record, the wait and the arming with
// its click, the lamps and the light it then draws, the column it watches, the fuse that ends
// it in one step or over ten in the player's slow mode (never put out), the blast it leaves,
// a time stop that freezes it, and its large death.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/objects/enemies/GunBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Steps a QVenemy_0_62 through its life frame by frame and checks its variables, its draw calls
// and the objects and sounds it leaves. The MineStage helpers create the mine, run it until
// jirai_set turns 1, and pick its fog and sprite draws out of the recorded calls. Order matters in
// the fuse tests: the player is moved into the column after the arming, and the recorded calls are
// cleared before the steps under test, so that counts start from there.
constexpr double MINE_OWN_LOOK = 1005, MINE_ARMED_LOOK = 484;
constexpr double MINE_X = 1000, MINE_FLOOR_Y = 991;

class MineStage : public GunBossStage
{
  protected:
    void SetUp() override
    {
        // The base stage is set up first; these four built-ins are then recorded on top of it, so
        // that CallsIn can return the lamp, alpha and fog calls of a frame.
        GunBossStage::SetUp();
        for (const char* builtin : {"draw_sprite", "draw_circle", "draw_set_alpha", "gpu_set_fog"})
            harness.Record(builtin);
    }
    int32_t Mine(double x = MINE_X, double y = MINE_FLOOR_Y)
    {
        return harness.Create("QVenemy_0_62", x, y, 0);
    }
    // Runs until the mine has armed: the frame it armed in.
    int64_t Armed(int32_t mine)
    {
        // Polls jirai_set rather than counting steps, so the same helper serves normal speed and
        // slow mode, where the first image is held twice as long.
        harness.RunUntil([&] { return RealOf(mine, "jirai_set") == 1; }, 120, "the mine's arming");
        return harness.Frame();
    }
    // The yellow fog switched on in the frame.
    int YellowFogs(int64_t frame)
    {
        int fogs = 0;
        // The colour is red plus green in the engine's blue-green-red order: 255 + 255 * 256 =
        // 65535. The argument count is tested first, so a call with fewer arguments is never
        // indexed.
        for (const GameHarnessCall& call : CallsIn("gpu_set_fog", frame))
            fogs += call.args.size() == 4 && call.args[1].real == 65535 ? 1 : 0;
        return fogs;
    }
    // The mine's draws of its sprite with draw_sprite_ext in the last frame.
    std::vector<GameHarnessCall> ExtDraws(double sprite)
    {
        std::vector<GameHarnessCall> draws;
        // The filter compares x with MINE_X, so a mine created at another x yields an empty list.
        // Call order is kept, which lets the slow-mode test read the light at index 0 and the glow
        // at index 1.
        for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", harness.Frame()))
            if (call.args[0].real == sprite && call.args[2].real == MINE_X) draws.push_back(call);
        return draws;
    }
};

TEST_F(MineStage, TheCreateSetsTheRecordAndItsCounters)
{
    const int32_t mine = Mine();
    const struct
    {
        const char* variable;
        double value;
    } cases[] = {{"enemy_hp", 1},   {"enemy_id", 3},  {"enemy_atk", 20}, {"experience", 0},
                 {"invincible", 0}, {"jirai_set", 0}, {"alpha_rot", 0},  {"count", 0},
                 {"ranp_count", 0}, {"fire", 0},      {"fire_count", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(mine, c.variable), c.value) << c.variable;
    // Unlike the diagonal shot, the mine gets no collision map variable from its create.
    EXPECT_EQ(harness.Call("variable_instance_exists", {mine, "collision_Tiles"}).real, 0);
}

TEST_F(MineStage, ItHoldsItsFirstImageTwentyStepsThenArmsAtImageThirteenWithOneClickAndPulses)
{
    const int32_t mine = Mine();
    for (int k = 1; k <= 20; ++k)
    {
        Step();
        EXPECT_EQ(RealOf(mine, "image_index"), 0) << k;
        EXPECT_EQ(RealOf(mine, "depth"), 90);
    }
    // Then it animates (as fast as its sprite plays) and arms in the step that finds image 13.
    double image = 0;
    int64_t armed = 0;
    // The loop stops at the arming step, and image keeps the value of the step before it. That
    // last value must lie from 12 up to but not including 13, which ties the arming to image 13
    // whatever the sprite's speed.
    for (int k = 21; k <= 120 && !armed; ++k)
    {
        Step();
        if (RealOf(mine, "jirai_set") == 1)
            armed = harness.Frame();
        else
            image = RealOf(mine, "image_index");
    }
    ASSERT_NE(armed, 0);
    EXPECT_LT(image, 13);
    EXPECT_GE(image, 12);
    EXPECT_EQ(RealOf(mine, "sprite_index"), MINE_ARMED_LOOK);
    EXPECT_EQ(RealOf(mine, "image_speed"), 0);
    EXPECT_EQ(SoundsIn(armed), std::vector<double>{66});
    // Both counters already advance in the arming step itself, so the 45 steps below bring them to
    // 46 ticks.
    EXPECT_EQ(RealOf(mine, "ranp_count"), 1);
    EXPECT_EQ(RealOf(mine, "alpha_rot"), 9);
    Step(45);
    EXPECT_EQ(FramesWith("audio_play_sound", 66).size(), 1u) << "one click";
    // Tick 40 sets the counter to 0, so tick 46 leaves 6. The angle beside it is not wrapped: 9 *
    // 46 = 414.
    EXPECT_EQ(RealOf(mine, "ranp_count"), 6) << "back to 0 on reaching 40";
    EXPECT_EQ(RealOf(mine, "alpha_rot"), 9 * 46);
    // The lamps, the body and the light of an armed mine.
    std::vector<GameHarnessCall> circles = CallsIn("draw_circle", harness.Frame());
    ASSERT_EQ(circles.size(), 2u);
    const double lamp[][4] = {{MINE_X - 19, MINE_FLOOR_Y - 18, 1.5, 0},
                              {MINE_X + 15, MINE_FLOOR_Y - 18, 1.5, 0}};
    for (size_t i = 0; i < 2; ++i)
        for (size_t a = 0; a < 4; ++a)
            EXPECT_NEAR(circles[i].args[a].real, lamp[i][a], 1e-9) << i << " " << a;
    const std::vector<GameHarnessCall> alphas = CallsIn("draw_set_alpha", harness.Frame());
    bool lampAlpha = false;
    // Other draws may set an alpha in the same frame, so one match is enough: (40 - 6) * 0.025 =
    // 0.85, a lamp that fades as ranp_count grows.
    for (const GameHarnessCall& call : alphas)
        lampAlpha = lampAlpha || std::fabs(call.args[0].real - (40 - 6) * 0.025) < 1e-9;
    EXPECT_TRUE(lampAlpha);
    const std::vector<GameHarnessCall> light = ExtDraws(MINE_ARMED_LOOK);
    ASSERT_EQ(light.size(), 1u);
    EXPECT_EQ(light[0].args[1].real, 1);
    // Argument 8 of draw_sprite_ext is the alpha. At 414 degrees the cosine is about 0.588, giving
    // roughly 0.206; the formula swings between 0 and 1.
    EXPECT_NEAR(light[0].args[8].real, 0.5 - std::cos(9 * 46 * 0.0174532925199433) * 0.5, 1e-9);
}

TEST_F(MineStage, OnlyAPlayerInTheColumnAboveItLightsTheFuseWhichThenEndsItInThatStep)
{
    const struct
    {
        const char* name;
        double mineY, playerX, playerY;
        // The column has a limited height: a player 291 above the mine does not light it, nor does
        // one 291 below.
        bool lit;
    } cases[] = {{"in the column", MINE_FLOOR_Y, MINE_X, MINE_FLOOR_Y, true},
                 {"beside it", MINE_FLOOR_Y, MINE_X + 60, MINE_FLOOR_Y, false},
                 {"above it", MINE_FLOOR_Y, MINE_X, 700, false},
                 {"below it", 700, MINE_X, MINE_FLOOR_Y, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The player waits 280 to the left while the mine arms, so the fuse cannot be lit before
        // the step being checked.
        Place(720, MINE_FLOOR_Y);
        const int32_t mine = Mine(MINE_X, c.mineY);
        Armed(mine);
        Place(c.playerX, c.playerY);
        ClearShake();
        harness.ClearCalls();
        Step();
        EXPECT_EQ(Alive(mine), !c.lit);
        EXPECT_EQ(MadeIn("QVenemy_0_69", harness.Frame()).size(), c.lit ? 1u : 0u);
        if (c.lit)
        {
            const GameHarnessCall blast = OneMadeIn("QVenemy_0_69", harness.Frame());
            EXPECT_EQ(blast.args[0].real, MINE_X);
            EXPECT_EQ(blast.args[1].real, c.mineY);
            EXPECT_EQ(blast.args[2].real, PlayerReal("depth") + 10);
            EXPECT_EQ(SoundsIn(harness.Frame()), std::vector<double>{141});
            EXPECT_TRUE(ShakenBy(7)) << Shake();
            EXPECT_EQ(YellowFogs(harness.Frame()), 0) << "gone before its glow is drawn";
            // The cases share one stage, so the blast, or the unlit mine in the other branch, is
            // removed before the next case counts its objects.
            for (int32_t blastId : Instances("QVenemy_0_69"))
                harness.Destroy(blastId);
        }
        else
        {
            EXPECT_EQ(RealOf(mine, "fire"), 0);
            harness.Destroy(mine);
        }
    }
}

TEST_F(MineStage, InThePlayersSlowModeTheFuseBurnsTenStepsWithAGrowingGlowAndIsNeverPutOut)
{
    SlowOn();
    const int32_t mine = Mine();
    for (int k = 1; k <= 40; ++k)
    {
        Step();
        EXPECT_EQ(RealOf(mine, "image_index"), 0) << "the first image held 40 steps at half speed: " << k;
    }
    Armed(mine);
    Place(MINE_X, MINE_FLOOR_Y);
    harness.ClearCalls();
    for (int k = 1; k <= 9; ++k)
    {
        Step();
        // The move comes after the first step, which has to find her in the column to light the
        // fuse; fire staying 1 afterwards shows that leaving does not reset it.
        if (k == 1) Place(720, MINE_FLOOR_Y); // she leaves the column at once
        ASSERT_TRUE(Alive(mine)) << k;
        EXPECT_EQ(RealOf(mine, "fire"), 1);
        EXPECT_EQ(RealOf(mine, "fire_count"), k);
        const std::vector<GameHarnessCall> draws = ExtDraws(MINE_ARMED_LOOK);
        ASSERT_EQ(draws.size(), 2u) << "the light, then the glow";
        // The glow's alpha follows fire_count, 0.1 at the first step and 0.9 at the ninth; the
        // tenth step removes the mine.
        EXPECT_NEAR(draws[1].args[8].real, 0.1 * k, 1e-9);
        EXPECT_EQ(YellowFogs(harness.Frame()), 1) << "the yellow fog";
    }
    Step();
    EXPECT_FALSE(Alive(mine));
    EXPECT_EQ(Made("QVenemy_0_69").size(), 1u);
}

TEST_F(MineStage, ATimeStopFreezesItsArmingButAHitStillKillsItWithTheLargeExplosion)
{
    const int32_t mine = Mine();
    Step(5);
    SwitchTime(true);
    const double count = RealOf(mine, "count");
    // Forty steps are twice the normal hold of the first image, so a count that still ran would
    // show.
    Step(40);
    EXPECT_EQ(RealOf(mine, "count"), count);
    EXPECT_EQ(RealOf(mine, "jirai_set"), 0);
    ClearShake();
    harness.ClearCalls();
    SetOf(mine, "enemy_hp", 0);
    Step();
    EXPECT_FALSE(Alive(mine));
    EXPECT_EQ(OneMadeIn("bomb_maker", harness.Frame()).args[2].real, 0);
    EXPECT_TRUE(ShakenBy(3)) << Shake();
    Step(2);
    EXPECT_EQ(FramesWith("audio_play_sound", LARGE_BLAST_SOUND).size(), 1u);
    // A mine killed by a hit makes a bomb_maker, not the blast object that its fuse leaves.
    EXPECT_TRUE(Made("QVenemy_0_69").empty());
}
} // namespace
#endif
