// The ice boss's rising floor pillar on the shot stage: its fields, the climb of 96 pixels in six
// steps, the stand, the shrinking that makes it harmless and its end in the 70th step; the
// same at half speed; its contact with the player while it stands.
#include <cmath>

#include "tests/game/objects/bosses/IceBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class FloorPillarStage : public IceBossStage
{
  protected:
    void SetUp() override { BootIceBoss(); }
    // A pillar as the boss makes it: at depth 350, 96 pixels below where it ends its climb.
    int32_t FloorPillar(double x, double top) { return Attack("QVenemy_0_3c", x, top + 96, 350); }
};

TEST_F(FloorPillarStage, ItClimbsNinetySixPixelsInSixStepsStandsThenShrinksAndGoesInItsSeventiethStep)
{
    const double top = PlayerY() - 150;
    const int32_t pillar = FloorPillar(PlayerX() + 200, top);
    EXPECT_EQ(RealOf(pillar, "y_move"), 0);
    EXPECT_EQ(RealOf(pillar, "start_y"), top + 96);
    EXPECT_EQ(RealOf(pillar, "image_yscale"), -1);
    EXPECT_EQ(RealOf(pillar, "y_scale"), 1);
    EXPECT_EQ(RealOf(pillar, "count"), 0);
    for (int step = 1; step <= 69; ++step)
    {
        Step();
        const double size = step < 20 ? 1 : 1 - 0.02 * (step - 19);
        ASSERT_EQ(RealOf(pillar, "y"), top + 96 - 16 * std::min(step, 6)) << step;
        ASSERT_NEAR(RealOf(pillar, "y_scale"), size, 1e-9) << step;
        // The scales are kept in single precision.
        ASSERT_NEAR(RealOf(pillar, "image_yscale"), -size, 1e-6) << step;
        ASSERT_NEAR(RealOf(pillar, "image_xscale"), 0.25 + 0.75 * size, 1e-6) << step;
        ASSERT_EQ(RealOf(pillar, "invincible"), step < 20 ? 3 : 2) << step;
        ASSERT_EQ(RealOf(pillar, "depth"), 350) << step;
    }
    EXPECT_TRUE(Alive(pillar));
    Step();
    EXPECT_FALSE(Alive(pillar));
}

TEST_F(FloorPillarStage, AtHalfSpeedItClimbsByEightTo88ShrinksFromStep40AndGoesInStep140)
{
    SlowMotionOn();
    RemoveKnives();
    const double top = PlayerY() - 150;
    const int32_t pillar = FloorPillar(PlayerX() + 200, top);
    for (int step = 1; step <= 139; ++step)
    {
        Step();
        ASSERT_EQ(RealOf(pillar, "y_move"), 8 * std::min(step, 11)) << step;
        ASSERT_EQ(RealOf(pillar, "invincible"), step < 40 ? 3 : 2) << step;
    }
    EXPECT_NEAR(RealOf(pillar, "y_scale"), 0, 1e-9);
    Step();
    EXPECT_FALSE(Alive(pillar));
}

TEST_F(FloorPillarStage, StandingItHurtsThePlayerAndShrinkingItNoLongerDoes)
{
    const double hp = GlobalReal("hp");
    // Rising into the player from the floor in front of her.
    const int32_t pillar = FloorPillar(PlayerX(), PlayerY() - 8);
    Step(6);
    EXPECT_LT(GlobalReal("hp"), hp);
    harness.Destroy(pillar);

    // A shrinking pillar under the player, once her blink is over.
    const int32_t shrinking = FloorPillar(PlayerX() + 300, PlayerY() - 8);
    Step(25);
    ASSERT_EQ(RealOf(shrinking, "invincible"), 2);
    Step(60);
    const double before = GlobalReal("hp");
    SetOf(shrinking, "x", PlayerX());
    Step(5);
    EXPECT_EQ(GlobalReal("hp"), before);
}
} // namespace
#endif
