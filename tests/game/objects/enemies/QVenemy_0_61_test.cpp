// The gun boss's diagonal shot on the boss-shot stage: its record, its flight to the side its
// xscale picks until it meets a solid and bursts into mist, its speed in slow motion, no
// removal far off, and a time stop that holds it in a solid while a hit still kills it.
#include <gtest/gtest.h>

#include "tests/game/objects/enemies/GunBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class DiagonalShotStage : public GunBossStage
{
  protected:
    // The shot as the boss makes it: one depth in front of itself, its own xscale copied on.
    int32_t Diagonal(double x, double y, double xscale)
    {
        const int32_t shot = harness.Create("QVenemy_0_61", x, y, 99);
        SetOf(shot, "image_xscale", xscale);
        return shot;
    }
};

TEST_F(DiagonalShotStage, TheCreateSetsTheRecordAndItsUnusedOwnValues)
{
    const int32_t shot = harness.Create("QVenemy_0_61", 1000, 500, 99);
    const struct
    {
        const char* variable;
        double value;
    } cases[] = {{"enemy_hp", 1},     {"enemy_id", 3},     {"enemy_atk", 27},       {"experience", 0},
                 {"invincible", 0},   {"damage_flash", 0}, {"dmage_shockwave", 0},  {"image_blend", WHITE},
                 {"set_dir", 0},      {"des_anim", 0},     {"smoke_anim_count", 0}, {"move_speed", 8},
                 {"second_speed", 0}, {"effect_count", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(shot, c.variable), c.value) << c.variable;
    EXPECT_EQ(Of(shot, "enemy_name"), GameHarnessValue("suiko"));
    EXPECT_GE(RealOf(shot, "enemy_mp"), 3);
    EXPECT_LE(RealOf(shot, "enemy_mp"), 7.2);
    EXPECT_GE(RealOf(shot, "collision_Tiles"), 0) << "the room's collision map";
}

TEST_F(DiagonalShotStage, ItFliesNineAStepDownToTheSideItsXscalePicksAndBurstsIntoMistOnTheFirstSolid)
{
    const struct
    {
        double xscale, x, y, dx;
        int burstAfter; // the step whose move ends inside a solid
    } cases[] = {
        {1, 1000, 900, -9, 11}, // into the floor at (901, 999)
        {-1, 700, 900, 9, 11},  // into the floor at (799, 999)
        {0.5, 700, 900, 9, 11}, // any xscale but 1 flies toward positive x
        {1, 1240, 390, -9, 64}, // far above the view first, into the left wall at (664, 966)
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x + c.xscale);
        const int32_t shot = Diagonal(c.x, c.y, c.xscale);
        harness.ClearCalls();
        for (int k = 1; k < c.burstAfter; ++k)
        {
            Step();
            ASSERT_TRUE(Alive(shot)) << k;
            EXPECT_NEAR(RealOf(shot, "x"), c.x + c.dx * k, 1e-9);
            EXPECT_NEAR(RealOf(shot, "y"), c.y + 9 * k, 1e-9);
        }
        EXPECT_TRUE(Made("koveth_after_mist").empty());
        Step();
        EXPECT_FALSE(Alive(shot));
        const GameHarnessCall mist = OneMadeIn("koveth_after_mist", harness.Frame());
        EXPECT_NEAR(mist.args[0].real, c.x + c.dx * c.burstAfter, 1e-9);
        EXPECT_NEAR(mist.args[1].real, c.y + 9 * c.burstAfter, 1e-9);
        EXPECT_EQ(mist.args[2].real, 99) << "the shot's own depth";
        if (Alive(IdOf(mist)))
        {
            EXPECT_EQ(RealOf(IdOf(mist), "sprite_index"), 366);
            EXPECT_EQ(RealOf(IdOf(mist), "image_xscale"), 0.5);
            EXPECT_EQ(RealOf(IdOf(mist), "image_yscale"), 0.5);
        }
        EXPECT_TRUE(Made("bomb").empty()) << "no explosion on a solid";
        Step(3);
        EXPECT_TRUE(FramesWith("audio_play_sound", SMALL_BLAST_SOUND).empty()) << "and no sound";
    }
}

TEST_F(DiagonalShotStage, InSlowMotionItMovesFourAndAHalfOnEachAxis)
{
    SlowOn();
    const int32_t shot = Diagonal(1000, 450, 1);
    Step(2);
    EXPECT_NEAR(RealOf(shot, "x"), 991, 1e-9);
    EXPECT_NEAR(RealOf(shot, "y"), 459, 1e-9);
}

TEST_F(DiagonalShotStage, ATimeStopHoldsItInASolidButAHitStillKillsItWithTheSmallExplosion)
{
    SwitchTime(true);
    const int32_t shot = Diagonal(1000, 1000, 1); // inside the floor
    Step(5);
    ASSERT_TRUE(Alive(shot));
    EXPECT_EQ(RealOf(shot, "x"), 1000);
    EXPECT_EQ(RealOf(shot, "y"), 1000);
    EXPECT_TRUE(Made("koveth_after_mist").empty());
    ClearShake();
    harness.ClearCalls();
    SetOf(shot, "enemy_hp", 0);
    Step();
    EXPECT_FALSE(Alive(shot));
    const GameHarnessCall bomb = OneMadeIn("bomb", harness.Frame());
    EXPECT_EQ(bomb.args[0].real, 1000);
    EXPECT_EQ(bomb.args[1].real, 1000);
    EXPECT_EQ(bomb.args[2].real, 0);
    EXPECT_TRUE(ShakenBy(3)) << Shake();
    EXPECT_TRUE(Made("mini_status").empty());
    Step(2);
    EXPECT_EQ(FramesWith("audio_play_sound", SMALL_BLAST_SOUND).size(), 1u);
}
} // namespace
#endif
