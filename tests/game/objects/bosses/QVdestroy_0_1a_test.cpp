// The defeat of boss 0_1a in the test hall: the shared chain with the title "#t65" and the
// music fade, a big explosion without achievement, the 100-step pause with its two blasts
// ending with the achievement, the rest on the floor with the player and the camera held at
// the arena's middle under the fading cover, the dialogue at rest step 400 after which the
// player is left free, and the rise that the stage-5 controller starts, held by the player's
// time stop; the rise started before the rest; and the boss-rush course, which fades the music
// too and ends with the pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "tests/game/objects/bosses/DefeatStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class Destroy1aStage : public DefeatStage
{
  protected:
    static constexpr double MIDDLE = 960; // of the test hall

    void SetUp() override { BootDefeat(); }

    int32_t Body(double bossRush = 0)
    {
        DefeatHandOver hand;
        hand.x = 1000;
        hand.depth = PlayerReal("depth") + 10;
        hand.xscale = -1;
        hand.bossRush = bossRush;
        return Defeat("QVdestroy_0_1a", hand);
    }
    bool WaitForValue(int32_t body, const char* variable, double value, int64_t budget)
    {
        return harness.RunUntil([&] { return RealOf(body, variable) == value; }, budget, variable);
    }
    // The pause's blasts at its steps 60 and 90: a flash and the two sounds.
    void ExpectBlasts(int32_t body)
    {
        for (double blast : {60.0, 90.0})
        {
            SCOPED_TRACE(blast);
            ASSERT_TRUE(WaitForValue(body, "interval_count", blast, 100));
            ASSERT_EQ(MadeIn("hyper_bomb", harness.Frame()).size(), 1u);
            EXPECT_EQ(MadeIn("hyper_bomb", harness.Frame())[0].args[2].real, -500);
            const std::vector<double> sounds = SoundsIn(harness.Frame());
            const double pair[] = {119, 16};
            EXPECT_NE(std::search(sounds.begin(), sounds.end(), std::begin(pair), std::end(pair)),
                      sounds.end());
            EXPECT_GE(std::fabs(harness.Get("scroll", "vertical_shake").real), 16 * 0.85 - 1e-9);
        }
    }
    // The alpha the draw end event set last but one in this frame (it draws last).
    double CoverAlpha()
    {
        const std::vector<GameHarnessCall> alphas = CallsIn("draw_set_alpha", harness.Frame());
        if (alphas.size() < 2 || alphas.back().args[0].real != 1) return -1;
        return alphas[alphas.size() - 2].args[0].real;
    }
};

TEST_F(Destroy1aStage, ItRestsWithThePlayerHeldAtTheMiddleTalksAndRisesWhenAsked)
{
    harness.SetGlobal("music_play", "boss05");
    const int32_t body = Body();
    EXPECT_EQ(RealOf(body, "sprite_index"), 1204) << "its object's own sprite";
    ASSERT_TRUE(WaitForValue(body, "count", 15, 20));
    EXPECT_EQ(BoxMessage(), "#t65");
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(1));
    ASSERT_TRUE(RunToCount(body, 20));
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("0"));
    ASSERT_TRUE(CloseBox());

    ASSERT_TRUE(WaitForValue(body, "count", 255, 300));
    EXPECT_EQ(MadeIn("boss_destroy_ring", harness.Frame()).size(), 1u);
    EXPECT_EQ(RealOf(body, "interval"), 1);
    EXPECT_EQ(LastAchievement(), "") << "no achievement with the big explosion";
    const double hangY = RealOf(body, "y");
    ExpectBlasts(body);
    EXPECT_EQ(RealOf(body, "y"), hangY) << "it hangs still in the pause";
    ASSERT_TRUE(WaitForValue(body, "interval_count", 100, 20));
    EXPECT_EQ(RealOf(body, "drop"), 1);
    EXPECT_EQ(LastAchievement(), "morvane_09");
    EXPECT_TRUE(Alive(body));

    // The rest: the player is put back at the middle every step, the body 148 pixels right.
    harness.Set("scroll", "v_scrollx", 12345);
    SetPlayer("x", 800);
    SetPlayer("player_dir", -1);
    Step();
    EXPECT_EQ(RealOf(body, "landing_count"), 1);
    EXPECT_EQ(PlayerX(), MIDDLE);
    EXPECT_EQ(PlayerReal("player_dir"), 1);
    EXPECT_EQ(RealOf(body, "x"), MIDDLE + 148);
    EXPECT_EQ(RealOf(body, "y"), HALL_FLOOR);
    EXPECT_EQ(RealOf(body, "image_xscale"), 1);
    EXPECT_EQ(RealOf(body, "sprite_index"), 607);
    EXPECT_EQ(harness.Get("scroll", "v_scrollx").real, MIDDLE);
    const struct
    {
        double rested, alpha;
    } covers[] = {{2, 1}, {200, 1}, {300, 0.5}, {399, 0.005}};
    for (const auto& cover : covers)
    {
        SCOPED_TRACE(cover.rested);
        ASSERT_TRUE(WaitForValue(body, "landing_count", cover.rested - 1, 400));
        SetPlayer("x", 1200);
        Step();
        EXPECT_EQ(PlayerX(), MIDDLE);
        EXPECT_NEAR(CoverAlpha(), cover.alpha, 1e-9);
    }
    // On the 400th she is left where she stands and turned toward the body.
    SetPlayer("x", 1600);
    SetPlayer("player_dir", 1);
    Step();
    EXPECT_NEAR(PlayerX(), 1600, 16);
    EXPECT_EQ(PlayerReal("player_dir"), -1);
    EXPECT_EQ(BoxMessage(), "#s66");
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("ivent05"));
    EXPECT_EQ(CoverAlpha(), 0);
    ASSERT_TRUE(CloseBox());
    // From rest step 400 on she is left where she is and the body keeps its place.
    SetPlayer("x", 800);
    Step();
    EXPECT_NEAR(PlayerX(), 800, 16) << "she is no longer put back at the middle";
    EXPECT_EQ(RealOf(body, "x"), MIDDLE + 148);

    // The rise: 0.05 pixels a step faster each step, up to 8; the time stop holds it.
    const double restY = RealOf(body, "y");
    const double count = RealOf(body, "count");
    SetOf(body, "back_on", 1);
    Step();
    EXPECT_NEAR(RealOf(body, "y"), restY - 0.05, 1e-3);
    Step();
    EXPECT_NEAR(RealOf(body, "y"), restY - 0.15, 1e-3);
    EXPECT_EQ(RealOf(body, "sprite_index"), 596);
    // The controls are given back for the taps of the time-stop button.
    harness.SetGlobal("exitem_B", 1);
    harness.Set("input_task", "ignore_A", 0);
    TapStop();
    ASSERT_EQ(PlayerReal("pause"), 1);
    const double held = RealOf(body, "y");
    Step(10);
    EXPECT_EQ(RealOf(body, "y"), held);
    TapStop();
    harness.Set("input_task", "ignore_A", 1);
    ASSERT_TRUE(harness.RunUntil([&] { return PlayerReal("pause") == 0; }, 120, "the end of the time stop"));
    Step(200);
    EXPECT_NEAR(RealOf(body, "gravity_C"), 8, 1e-5);
    const double y = RealOf(body, "y");
    Step();
    EXPECT_NEAR(RealOf(body, "y"), y - RealOf(body, "gravity_C"), 1e-3);
    EXPECT_EQ(RealOf(body, "count"), count) << "nothing else of the sequence runs";
    EXPECT_EQ(CoverAlpha(), 0);
    EXPECT_TRUE(Alive(body));
}

TEST_F(Destroy1aStage, SetToRiseDuringTheChainItStopsTheChainAndRisesFromWhereItIs)
{
    const int32_t body = Body();
    ASSERT_TRUE(RunToCount(body, 100));
    const double x = RealOf(body, "x"), y = RealOf(body, "y");
    const size_t volleys = Made("smoke").size();
    SetOf(body, "back_on", 1);
    Step(30);
    EXPECT_EQ(RealOf(body, "count"), 100);
    EXPECT_EQ(Made("smoke").size(), volleys) << "no more volleys";
    EXPECT_EQ(RealOf(body, "x"), x);
    EXPECT_NEAR(RealOf(body, "y"), y - 0.05 * (30 * 31 / 2), 1e-3);
    EXPECT_EQ(RealOf(body, "drop"), 0);
}

TEST_F(Destroy1aStage, InBossRushItFadesTheMusicPlaysThePauseAndEndsWithItsAchievement)
{
    harness.SetGlobal("music_play", "boss05");
    const int32_t body = Body(1);
    ASSERT_TRUE(WaitForValue(body, "count", 15, 20));
    EXPECT_EQ(BoxMessage(), "") << "no title in boss rush";
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(1));
    ASSERT_TRUE(WaitForValue(body, "count", 20, 10));
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("0"));
    ASSERT_TRUE(WaitForValue(body, "count", 256, 300));
    EXPECT_TRUE(Alive(body)) << "the pause is played";
    ExpectBlasts(body);
    ASSERT_TRUE(WaitForValue(body, "interval_count", 99, 20));
    EXPECT_EQ(LastAchievement(), "");
    Step();
    EXPECT_FALSE(Alive(body)) << "gone in the last step of its pause";
    EXPECT_EQ(LastAchievement(), "morvane_09");
}
} // namespace
#endif
