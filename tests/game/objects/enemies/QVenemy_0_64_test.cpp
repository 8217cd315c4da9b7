// The stationary hazard on the boss-shot stage: its record, its stretch by `count` drawn with
// its fixed look at angle 0, its depth, the time stop that keeps its last stretch, the knives
// that pass through it, and its small death.
#include <gtest/gtest.h>

#include "tests/game/objects/enemies/GunBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Steps one hazard at a time through whole frames of the harness, then checks its fields and the
// calls recorded in that frame. HazardDraws keeps only the draw_sprite_ext calls whose sprite is
// 485, and it looks at the current frame alone, so it has to be read before the next Step. Values
// set on the instance show up in the drawing only after a step has run.
class StandingHazardStage : public GunBossStage
{
  protected:
    // Its draws of the last frame.
    std::vector<GameHarnessCall> HazardDraws()
    {
        std::vector<GameHarnessCall> draws;
        for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", harness.Frame()))
            if (call.args[0].real == 485) draws.push_back(call);
        return draws;
    }
};

TEST_F(StandingHazardStage, TheCreateSetsTheRecordAndItsStretch)
{
    const int32_t hazard = harness.Create("QVenemy_0_64", 1000, 900, 0);
    const struct
    {
        const char* variable;
        double value;
    } cases[] = {{"enemy_hp", 1},   {"enemy_id", 3},        {"enemy_atk", 37}, {"experience", 0},
                 {"invincible", 3}, {"image_blend", WHITE}, {"count", 0},      {"anim", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(hazard, c.variable), c.value) << c.variable;
    EXPECT_EQ(harness.Call("variable_instance_exists", {hazard, "collision_Tiles"}).real, 0);
    // Created at depth 0, it must have moved itself to 90 by now.
    Step(2);
    EXPECT_EQ(RealOf(hazard, "anim"), 1);
    EXPECT_EQ(RealOf(hazard, "depth"), 90);
}

TEST_F(StandingHazardStage, ItIsDrawnWithItsFixedLookStretchedByItsCountAtAngleZero)
{
    const struct
    {
        // The height stretch is 1 + count * 0.05, so 20 gives 2 and 10 gives 1.5. The width scale
        // passes through unchanged, -1 included.
        double count, xscale, angle, yscale;
    } cases[] = {{0, 1, 0, 1}, {20, 1, 45, 2}, {10, -1, 90, 1.5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.count);
        const int32_t hazard = harness.Create("QVenemy_0_64", 1000, 900, 0);
        SetOf(hazard, "count", c.count);
        SetOf(hazard, "image_xscale", c.xscale);
        SetOf(hazard, "image_angle", c.angle);
        SetOf(hazard, "image_index", 2);
        Step();
        EXPECT_TRUE(Alive(hazard));
        EXPECT_EQ(RealOf(hazard, "x"), 1000);
        EXPECT_EQ(RealOf(hazard, "y"), 900);
        const std::vector<GameHarnessCall> draws = HazardDraws();
        ASSERT_EQ(draws.size(), 1u);
        // In the order of draw_sprite_ext's arguments: image 0 and angle 0 are expected although
        // image_index was set to 2 and image_angle to as much as 90.
        const double expected[] = {485, 0, 1000, 900, c.xscale, c.yscale, 0, WHITE, 1};
        for (size_t i = 0; i < 9; ++i)
            EXPECT_NEAR(draws[0].args[i].real, expected[i], 1e-9) << i;
        // A hazard left alive would add a second draw to the next case, which expects exactly one.
        harness.Destroy(hazard);
    }
}

TEST_F(StandingHazardStage, ATimeStopKeepsItsLastStretchAndAHitStillKillsItSmall)
{
    const int32_t hazard = harness.Create("QVenemy_0_64", 1000, 900, 0);
    Step();
    SwitchTime(true);
    // Set after the stop began, so the stretch stays at the 1 that count 0 gave; the first step
    // after the stop makes it 1 + 20 * 0.05 = 2.
    SetOf(hazard, "count", 20);
    Step(3);
    EXPECT_EQ(RealOf(hazard, "image_yscale"), 1);
    ASSERT_EQ(HazardDraws().size(), 1u);
    EXPECT_EQ(HazardDraws()[0].args[5].real, 1);
    SwitchTime(false);
    Step();
    EXPECT_EQ(RealOf(hazard, "image_yscale"), 2);
    // The knives fly through it.
    const int32_t knife = harness.Create("player_bullet", 960, 900);
    SetOf(knife, "dir", 0);
    Step(4);
    EXPECT_EQ(RealOf(hazard, "enemy_hp"), 1);
    ClearShake();
    harness.ClearCalls();
    SetOf(hazard, "enemy_hp", 0);
    Step();
    EXPECT_FALSE(Alive(hazard));
    EXPECT_EQ(OneMadeIn("bomb", harness.Frame()).args[0].real, 1000);
    EXPECT_TRUE(ShakenBy(3)) << Shake();
    Step(2);
    EXPECT_EQ(FramesWith("audio_play_sound", SMALL_BLAST_SOUND).size(), 1u);
}
} // namespace
#endif
