// The winged boss's decoys on the time-stop stage: their record, the hover about the base
// point with the tremble the boss asks for and the look it names, the layer drawn beneath, what
// the weapons and the player's touch do while hidden and once opened, and the death the boss
// orders, which comes even in a stop.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/WingBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class DecoyStage : public WingBossStage
{
  protected:
    void SetUp() override { BootWingBoss(); }

    double BaseX() { return PlayerX() + 150; }
    double BaseY() { return PlayerY() - 120; }

    // A decoy as the boss makes one, with its hover phase and base point.
    int32_t Decoy(double phase)
    {
        const int32_t decoy = harness.Create("QVenemy_0_75", BaseX(), BaseY(), 101);
        SetOf(decoy, "huwahuwa_round", phase);
        SetOf(decoy, "temp_x", BaseX());
        SetOf(decoy, "temp_y", BaseY());
        return decoy;
    }
};

TEST_F(DecoyStage, ItHoversAboutItsBaseTremblesAsAskedAndShowsTheNamedLook)
{
    const int32_t made = harness.Create("QVenemy_0_75", BaseX(), BaseY(), 101);
    EXPECT_EQ(RealOf(made, "enemy_hp"), 10);
    EXPECT_EQ(RealOf(made, "enemy_atk"), 20);
    EXPECT_EQ(RealOf(made, "invincible"), 2);
    EXPECT_EQ(RealOf(made, "temp_x"), BaseX());
    EXPECT_EQ(RealOf(made, "sprite_anim"), 538);
    EXPECT_EQ(Of(made, "enemy_name"), GameHarnessValue("suiko"));
    harness.Destroy(made);

    const struct
    {
        double strength, span, look;
    } cases[] = {{0, 1, 538}, {1, 1, 554}, {0.5, 2, 554}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.strength);
        const int32_t decoy = Decoy(30);
        SetOf(decoy, "shake_scale", c.strength);
        SetOf(decoy, "huwahuwa_span", c.span);
        SetOf(decoy, "sprite_anim", c.look);
        harness.ClearCalls();
        for (int i = 1; i <= 12; ++i)
        {
            Step();
            const double hover = 30 + i, phase = 15.0 * i;
            EXPECT_DOUBLE_EQ(RealOf(decoy, "shake_rot"), phase);
            EXPECT_NEAR(RealOf(decoy, "x"),
                        BaseX() + Sin360(hover) * 5 * c.span +
                            Sin360(phase) * 2 * Cos360(phase * 1.5) * c.strength,
                        1e-3);
            EXPECT_NEAR(RealOf(decoy, "y"),
                        BaseY() + Cos360(hover * 2) * 10 * c.span +
                            Cos360(phase * 2) * 2 * Sin360(phase * 1.25) * c.strength,
                        1e-3);
            EXPECT_EQ(RealOf(decoy, "sprite_index"), c.look);
        }
        // The layer beneath advances a frame every five steps, drawn before the decoy.
        const std::vector<GameHarnessCall> under = CallsWith("draw_sprite_ext", 539);
        ASSERT_EQ(under.size(), 12u);
        EXPECT_EQ(under[3].args[1].real, 0);
        EXPECT_EQ(under[4].args[1].real, 1);
        EXPECT_EQ(under[11].args[1].real, 2);
        EXPECT_EQ(CallsWith("draw_sprite_ext", c.look).size(), 12u);
        harness.Destroy(decoy);
    }
}

TEST_F(DecoyStage, HiddenNothingTouchesItOpenedTheKnivesHurtItAndItsBodyNeverHurts)
{
    const int32_t decoy = Decoy(0);
    SetOf(decoy, "enemy_hp", 1000); // a hit shows, and leaves it standing
    Step();
    const auto knifeAt = [&]
    {
        const int32_t knife = harness.Create("player_bullet", RealOf(decoy, "x") - 10, RealOf(decoy, "y"));
        SetOf(knife, "dir", 0);
        Step(3);
    };
    knifeAt();
    EXPECT_EQ(RealOf(decoy, "enemy_hp"), 1000);
    SetOf(decoy, "invincible", 1);
    knifeAt();
    EXPECT_LT(RealOf(decoy, "enemy_hp"), 1000);
    EXPECT_EQ(RealOf(decoy, "damage_flash"), 1);

    // Laid on the player, open to the knives, it does not hurt her.
    const double hp = GlobalReal("hp");
    SetOf(decoy, "temp_x", PlayerX());
    SetOf(decoy, "temp_y", PlayerY() - 16);
    SetOf(decoy, "huwahuwa_span", 0);
    Step(4);
    EXPECT_EQ(GlobalReal("hp"), hp);
    EXPECT_EQ(PlayerReal("knock_back"), 0);
}

TEST_F(DecoyStage, TheBossesDeathOrderBreaksItEvenInAStopWithoutReward)
{
    const int32_t decoy = Decoy(0);
    Step();
    StopPastStartUp();
    const double x = RealOf(decoy, "x");
    Step(5);
    EXPECT_EQ(RealOf(decoy, "x"), x) << "frozen in the stop";
    const double experience = GlobalReal("experience");
    SetOf(decoy, "enemy_hp", -1);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(decoy));
    EXPECT_EQ(Made("bomb_maker").size(), 1u);
    EXPECT_TRUE(Made("mini_status").empty());
    EXPECT_EQ(GlobalReal("experience"), experience);
}
} // namespace
#endif
