// The second stage's floating column-summoner on the test stage: its record with a drawn first
// cooldown, the attack begun with the player within 128 pixels across once that cooldown is
// over, the twelve segments over the view's height from the top the HUD recorded at count 60
// with their sounds, the pull on the player from then on (none while she is held), and the end
// at 130 with its cooldown.
#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/LeaperStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double SUMMONER_IDLE = 618, SUMMONER_ATTACKING = 619;

class SummonerStage : public LeaperStage
{
  protected:
    // A summoner ready to attack, 100 right of the player at her height less 150.
    int32_t Summoner()
    {
        const int32_t summoner = harness.Create("QVenemy_0_2l", PlayerReal("x") + 100, 840, 500);
        SetOf(summoner, "attack_interval", 0);
        return summoner;
    }
};

TEST_F(SummonerStage, ItsRecordDrawsAFirstCooldownOfUpTo400)
{
    const int32_t summoner = harness.Create("QVenemy_0_2l", 900, 800, 500);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 500}, {"enemy_atk", 30}, {"experience", 12}, {"invincible", 0}, {"frame_on", 0},
        {"temp_x", 900},   {"temp_y", 800},   {"atk_x", 900},     {"atk_y", 800},    {"attack_on", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(summoner, c.variable), c.value) << c.variable;
    EXPECT_GE(RealOf(summoner, "attack_interval"), 0);
    EXPECT_LE(RealOf(summoner, "attack_interval"), 400);
}

TEST_F(SummonerStage, ItAttacksWithinExactly128AcrossAtAnyHeightOnceItsCooldownIsOver)
{
    SetPlayer("x", 900); // room on both sides of her in the view
    Step();
    const double px = PlayerReal("x");
    struct
    {
        double dx, y;
        bool attacks;
        double coolDown = 0;
    } const cases[] = {{128, 760, true}, {-128, 900, true}, {129, 900, false}, {64, 900, false, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dx);
        const int32_t summoner = harness.Create("QVenemy_0_2l", px + c.dx, c.y, 500);
        SetOf(summoner, "attack_interval", c.coolDown);
        SetOf(summoner, "x_velo", c.dx > 0 ? 0.01 : -0.01); // its first step's drift is then nil
        Step();
        EXPECT_EQ(RealOf(summoner, "attack_on"), c.attacks ? 1 : 0);
        harness.Destroy(summoner);
    }
}

TEST_F(SummonerStage, AtSixtyItRaisesTwelveSegmentsOverTheViewAndPullsThePlayerUntil130)
{
    const int32_t summoner = Summoner();
    Step();
    ASSERT_EQ(RealOf(summoner, "attack_on"), 1);
    const double atkX = RealOf(summoner, "atk_x");
    harness.ClearCalls();
    Step(59);
    EXPECT_TRUE(Made("QVenemy_0_2m").empty());
    EXPECT_EQ(RealOf(summoner, "sprite_index"), SUMMONER_ATTACKING);
    const double before = PlayerReal("x");
    Step();
    const std::vector<GameHarnessCall> segments = Made("QVenemy_0_2m");
    ASSERT_EQ(segments.size(), 12u);
    const double top = HudReal("yy");
    for (size_t i = 0; i < 12; ++i)
    {
        EXPECT_EQ(segments[i].args[0].real, atkX);
        EXPECT_EQ(segments[i].args[1].real, top + 30 * i);
        EXPECT_EQ(segments[i].args[2].real, RealOf(summoner, "depth") + 1);
    }
    for (double sound : {21.0, 9.0})
        EXPECT_EQ(SoundFrames(sound), std::vector<int64_t>{harness.Frame()}) << sound;
    EXPECT_GT(PlayerReal("x"), before) << "pulled towards it, on her right";
    Step(70);
    EXPECT_EQ(RealOf(summoner, "attack_on"), 0);
    EXPECT_EQ(RealOf(summoner, "attack_interval"), 200);
    EXPECT_EQ(RealOf(summoner, "sprite_index"), SUMMONER_IDLE);
    EXPECT_EQ(RealOf(summoner, "x_velo"), 0);
}

TEST_F(SummonerStage, ThePullTakesATenthLessASixteenthOfAThousandthPerPixelOfTheGapAndNoneWhileSheIsHeld)
{
    struct
    {
        double gap;
        bool held;
        double moved;
    } const cases[] = {{80, false, 4}, {160, false, 0}, {200, false, 0}, {80, true, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.gap << (c.held ? " held" : ""));
        const int32_t summoner = Summoner();
        Step();
        SetOf(summoner, "attack_count", 59);
        // Its tremble starts again from nothing: it stands within 0.12 of its rest place.
        SetOf(summoner, "attack_span", 0);
        SetOf(summoner, "temp_x", PlayerReal("x") + c.gap);
        SetOf(summoner, "x", PlayerReal("x") + c.gap);
        const double px = PlayerReal("x");
        SetPlayer("stop", c.held ? 1 : 0);
        Step();
        EXPECT_NEAR(RealOf(summoner, "x"), px + c.gap, 0.2);
        EXPECT_NEAR(PlayerReal("x"), px + c.moved, 1e-3);
        SetPlayer("stop", 0);
        harness.Destroy(summoner);
        for (int32_t segment : Instances("QVenemy_0_2m"))
            harness.Destroy(segment);
    }
}
} // namespace
#endif
