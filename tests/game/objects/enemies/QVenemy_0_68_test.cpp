// The lobbed projectile on the boss-shot stage, thrown as the thrower throws it (small, turned
// by its angle, one depth in front of it): its record with the player's spot, its flight by
// whole steps (growing, spinning, far back), its landing on the 23rd step that smashes it on a
// stone block within 48 pixels or passes it to the front to fade out, slow motion, a time stop
// and a missing player.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <cmath>

#include "tests/game/objects/enemies/GunBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double LOBBED_DEG = 0.0174532925199433;
constexpr double LOBBED_X = 1000, LOBBED_Y = 700;

class LobbedStage : public GunBossStage
{
  protected:
    int32_t Lobbed(double angle = 8)
    {
        const int32_t lobbed = harness.Create("QVenemy_0_68", LOBBED_X, LOBBED_Y, 629);
        SetOf(lobbed, "image_xscale", 0.2);
        SetOf(lobbed, "image_yscale", 0.2);
        SetOf(lobbed, "image_angle", angle);
        return lobbed;
    }
    // Where it is after k running steps, toward (tx, ty).
    static double Along(double start, double target, int k)
    {
        const double c = 1 - std::cos(3 * k * LOBBED_DEG);
        return start + (target - start) / 69 * 90 * c;
    }
};

TEST_F(LobbedStage, TheCreateTakesThePlayersSpotAndItsOwnAsTheThrowsPoints)
{
    const int32_t lobbed = Lobbed();
    const struct
    {
        const char* variable;
        double value;
    } cases[] = {{"enemy_hp", 1},       {"enemy_id", 3},          {"enemy_atk", 36},        {"experience", 0},
                 {"invincible", 2},     {"set_pos_x", PlayerX()}, {"set_pos_y", PlayerY()}, {"rot", 0},
                 {"start_x", LOBBED_X}, {"start_y", LOBBED_Y}};
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(lobbed, c.variable), c.value) << c.variable;
}

TEST_F(LobbedStage, ItFliesFarBackGrowingAndSpinningLandsOnItsTwentyThirdStepThenFadesInFront)
{
    const double tx = PlayerX(), ty = PlayerY();
    const int32_t lobbed = Lobbed(8);
    Place(900, 991); // the spot it flies to was taken at the throw
    for (int k = 1; k <= 30; ++k)
    {
        Step();
        ASSERT_TRUE(Alive(lobbed)) << k;
        const double c = 1 - std::cos(3 * k * LOBBED_DEG);
        EXPECT_EQ(RealOf(lobbed, "rot"), 3 * k);
        EXPECT_NEAR(RealOf(lobbed, "image_xscale"), 0.2 + 0.8 * c, 1e-6) << k;
        EXPECT_NEAR(RealOf(lobbed, "image_yscale"), 0.2 + 0.8 * c, 1e-6) << k;
        EXPECT_NEAR(RealOf(lobbed, "x"), Along(LOBBED_X, tx, k), 1e-3) << k;
        EXPECT_NEAR(RealOf(lobbed, "y"), Along(LOBBED_Y, ty, k), 1e-3) << k;
        EXPECT_NEAR(std::fmod(RealOf(lobbed, "image_angle"), 360), std::fmod(8 + 9 * k, 360), 1e-3) << k;
        EXPECT_EQ(RealOf(lobbed, "depth"), k < 23 ? 630 : k == 23 ? 410 : 0) << k;
        EXPECT_EQ(RealOf(lobbed, "invincible"), k < 23 ? 2 : 3) << k;
        if (k > 23)
        {
            EXPECT_NEAR(RealOf(lobbed, "image_alpha"), 1 - (3 * k - 70) * 0.05, 1e-6) << k;
        }
    }
    Step();
    EXPECT_FALSE(Alive(lobbed)) << "gone at 90";
    EXPECT_TRUE(Made("koveth_after_mist").empty()) << "no stone, no smash";
}

TEST_F(LobbedStage, OnItsLandingStepOnlyAStoneBlockWithinFortyEightPixelsSmashesIt)
{
    const double lx = Along(LOBBED_X, PlayerX(), 23), ly = Along(LOBBED_Y, PlayerY(), 23);
    const struct
    {
        const char* name;
        double dx, dy;
        bool smashed;
    } cases[] = {
        {"under the landing", 0, 0, true}, {"40 to the side", 40, 0, true}, {"70 to the side", 70, 0, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t stone = harness.Create("stone_ob", lx + c.dx, ly + c.dy, 500);
        // A block on the way, passed before the landing, is ignored.
        const int32_t passed =
            harness.Create("stone_ob", Along(LOBBED_X, PlayerX(), 10), Along(LOBBED_Y, PlayerY(), 10), 500);
        const int32_t lobbed = Lobbed();
        Step(22);
        ClearShake();
        harness.ClearCalls();
        Step();
        EXPECT_EQ(Alive(lobbed), !c.smashed);
        EXPECT_EQ(RealOf(passed, "dmage_shockwave"), 0);
        if (c.smashed)
        {
            // The shake of 6, already turned by the block's own end step into its first swing.
            EXPECT_NEAR(RealOf(stone, "dmage_shockwave"), -6 * 0.8, 1e-9);
            const GameHarnessCall mist = OneMadeIn("koveth_after_mist", harness.Frame());
            EXPECT_NEAR(mist.args[0].real, lx, 1e-3);
            EXPECT_NEAR(mist.args[1].real, ly, 1e-3);
            EXPECT_EQ(mist.args[2].real, 630) << "its depth before the landing's";
            if (Alive(IdOf(mist)))
            {
                EXPECT_EQ(RealOf(IdOf(mist), "sprite_index"), 366);
            }
            EXPECT_TRUE(ShakenBy(4)) << Shake();
            Step(2);
            EXPECT_EQ(FramesWith("audio_play_sound", LARGE_BLAST_SOUND).size(), 1u) << "the crash";
        }
        else
        {
            EXPECT_EQ(RealOf(stone, "dmage_shockwave"), 0);
            EXPECT_TRUE(Made("koveth_after_mist").empty());
            harness.Destroy(lobbed);
        }
        harness.Destroy(stone);
        harness.Destroy(passed);
    }
}

TEST_F(LobbedStage, SlowMotionDoesNotStretchItsFlightAndATimeStopHoldsItWhileAHitStillKillsIt)
{
    SlowOn();
    const int32_t lobbed = Lobbed();
    Step(23);
    EXPECT_EQ(RealOf(lobbed, "rot"), 69);
    EXPECT_EQ(RealOf(lobbed, "depth"), 410) << "landed on its 23rd step";
    SwitchTime(true);
    const double rot = RealOf(lobbed, "rot");
    Step(5);
    EXPECT_EQ(RealOf(lobbed, "rot"), rot);
    harness.ClearCalls();
    SetOf(lobbed, "enemy_hp", 0);
    Step();
    EXPECT_FALSE(Alive(lobbed));
    EXPECT_EQ(OneMadeIn("bomb", harness.Frame()).args[2].real, 0);
}

TEST_F(LobbedStage, WithoutAPlayerItsThrowIsTheEnginesMissingInstanceError)
{
    harness.Destroy(harness.FirstInstance("player"));
    EXPECT_NONFATAL_FAILURE(
        {
            harness.Create("QVenemy_0_68", LOBBED_X, LOBBED_Y, 629);
            Step();
        },
        "Unable to find any instance for object index");
}
} // namespace
#endif
