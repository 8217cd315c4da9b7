// The defeat of boss 0_70 in the test hall: the shared chain with the title "#t51" and the
// music fade, a big explosion without achievement, the 100-step pause with its two blasts and
// its end (the achievement, the fight's scenery and the first defeat's flames stopped), the
// rest on the floor beside the player (held inside the arena) under the fading cover, the
// dialogue at rest step 400, and the white-out to black that the stage-4 controller starts,
// held by the game's pause; and the boss-rush course that ends with the big explosion.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "tests/game/objects/bosses/DefeatStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class Destroy70Stage : public DefeatStage
{
  protected:
    void SetUp() override
    {
        BootDefeat();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(harness.Record("draw_set_colour"));
    }

    // The defeat object as boss 0_70 leaves it: its facing is not handed over.
    int32_t Body(double bossRush = 0)
    {
        DefeatHandOver hand;
        hand.x = 1000;
        hand.depth = PlayerReal("depth") + 10;
        hand.bossRush = bossRush;
        const int32_t body = harness.Create("QVdestroy_0_70", hand.x, hand.y, hand.depth);
        SetOf(body, "x_set_left", hand.left);
        SetOf(body, "x_set_right", hand.right);
        SetOf(body, "y_set_bottom", hand.bottom);
        SetOf(body, "bosslash_mode", hand.bossRush);
        return body;
    }
    bool WaitForValue(int32_t body, const char* variable, double value, int64_t budget)
    {
        return harness.RunUntil([&] { return RealOf(body, variable) == value; }, budget, variable);
    }
    // The last `n` alphas set in this frame (the draw end event draws last).
    std::vector<double> LastAlphas(size_t n)
    {
        const std::vector<GameHarnessCall> alphas = CallsIn("draw_set_alpha", harness.Frame());
        std::vector<double> last;
        for (size_t i = alphas.size() >= n ? alphas.size() - n : 0; i < alphas.size(); ++i)
            last.push_back(alphas[i].args[0].real);
        return last;
    }
    // The rectangles of this frame that fill the view from the HUD's corner.
    int Covers()
    {
        const double x = HudReal("xx"), y = HudReal("yy");
        int covers = 0;
        for (const GameHarnessCall& call : CallsIn("draw_rectangle", harness.Frame()))
            if (call.args.size() == 5 && call.args[0].real == x && call.args[1].real == y &&
                call.args[2].real == x + 640 && call.args[3].real == y + 360 && call.args[4].real == 0)
                ++covers;
        return covers;
    }
    // The pause button tapped: the controls are given back for the tap, as they are taken.
    void TogglePause()
    {
        harness.Set("input_task", "ignore_A", 0);
        TapPause();
        harness.Set("input_task", "ignore_A", 1);
    }
    bool BigExplosionIn(int64_t frame)
    {
        bool big = false;
        for (int32_t maker : Instances("bomb_maker"))
            big = big || RealOf(maker, "is_big") == 1;
        return big && MadeIn("hyper_bomb", frame).size() == 1 &&
               MadeIn("boss_destroy_ring", frame).size() == 1;
    }
};

TEST_F(Destroy70Stage, ItPausesRestsBesideThePlayerUnderTheCoverTalksAndFadesToWhiteAndBlack)
{
    harness.SetGlobal("music_play", "boss04");
    const int32_t throne = harness.Create("stone_gyokuza_ob", 960, 600);
    const int32_t body = Body();
    EXPECT_EQ(RealOf(body, "sprite_index"), 1192) << "its object's own sprite";
    EXPECT_EQ(RealOf(body, "image_xscale"), 1);
    EXPECT_EQ(RealOf(body, "white_out"), 0);
    ASSERT_TRUE(WaitForValue(body, "count", 15, 20));
    EXPECT_EQ(BoxMessage(), "#t51");
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(1));
    ASSERT_TRUE(RunToCount(body, 20));
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("0"));
    ASSERT_TRUE(CloseBox());

    // The big explosion sends no achievement here.
    ASSERT_TRUE(WaitForValue(body, "count", 255, 300));
    EXPECT_TRUE(BigExplosionIn(harness.Frame()));
    EXPECT_EQ(RealOf(body, "interval"), 1);
    EXPECT_EQ(Covers(), 0) << "no cover before the rest";
    EXPECT_EQ(LastAchievement(), "");
    const double hangX = RealOf(body, "x"), hangY = RealOf(body, "y");

    // The pause: the body hangs still; a blast with its two sounds at pause steps 60 and 90.
    for (double blast : {60.0, 90.0})
    {
        SCOPED_TRACE(blast);
        ASSERT_TRUE(WaitForValue(body, "interval_count", blast, 100));
        ASSERT_EQ(MadeIn("hyper_bomb", harness.Frame()).size(), 1u);
        EXPECT_EQ(MadeIn("hyper_bomb", harness.Frame())[0].args[2].real, -500);
        const std::vector<double> sounds = SoundsIn(harness.Frame());
        const double pair[] = {119, 16};
        EXPECT_NE(std::search(sounds.begin(), sounds.end(), std::begin(pair), std::end(pair)), sounds.end());
        EXPECT_EQ(RealOf(body, "x"), hangX);
        EXPECT_EQ(RealOf(body, "y"), hangY);
    }
    EXPECT_EQ(MadeFrames("hyper_bomb").size(), 3u);

    // Its end stops the arena's scenery and the first defeat's flames, and sends the achievement.
    ASSERT_TRUE(WaitForValue(body, "interval_count", 99, 20));
    const int32_t stones = harness.Create("stone_ob", 900, 600);
    const int32_t cloud = harness.Create("boss_cloud_ob", 900, 500);
    const int32_t wreck = harness.Create("QVdestroy_0_60", 1100, 900);
    Step();
    EXPECT_EQ(RealOf(body, "drop"), 1);
    EXPECT_EQ(RealOf(body, "gravity_C"), -4);
    EXPECT_EQ(RealOf(body, "sprite_index"), 1192);
    EXPECT_EQ(LastAchievement(), "morvane_08");
    for (int32_t scenery : {throne, stones, cloud})
        EXPECT_EQ(RealOf(scenery, "stop"), 1);
    EXPECT_EQ(RealOf(wreck, "fire_off"), 1);
    harness.Destroy(wreck);

    // The rest: on the floor 256 pixels from the player, on her side towards the middle (960),
    // both facing each other; held 96 pixels inside the arena (768 to 1152).
    const struct
    {
        double playerX, xscale, playerDir;
    } rests[] = {{800, 1, 1}, {1100, -1, -1}, {920, 1, 1}, {1010, -1, -1}};
    for (const auto& rest : rests)
    {
        SCOPED_TRACE(rest.playerX);
        SetPlayer("x", rest.playerX);
        Step();
        const double px = PlayerX(); // after her own step, which runs first
        EXPECT_EQ(RealOf(body, "x"), std::clamp(px + 256 * rest.xscale, 768.0, 1152.0));
        EXPECT_EQ(RealOf(body, "image_xscale"), rest.xscale);
        EXPECT_EQ(PlayerReal("player_dir"), rest.playerDir);
    }
    EXPECT_EQ(RealOf(body, "landing_count"), 4);
    EXPECT_EQ(RealOf(body, "y"), HALL_FLOOR - 32);
    EXPECT_EQ(RealOf(body, "sprite_index"), 558);
    SetPlayer("x", 800);

    // The cover: opaque until rest step 200, gone at 400, when the dialogue opens.
    const struct
    {
        double rested, alpha;
    } covers[] = {{5, 1}, {200, 1}, {300, 0.5}, {399, 0.005}};
    for (const auto& cover : covers)
    {
        SCOPED_TRACE(cover.rested);
        ASSERT_TRUE(WaitForValue(body, "landing_count", cover.rested, 400));
        EXPECT_EQ(Covers(), 1);
        const std::vector<double> alphas = LastAlphas(2);
        ASSERT_EQ(alphas.size(), 2u);
        EXPECT_NEAR(alphas[0], cover.alpha, 1e-9);
        EXPECT_EQ(alphas[1], 1);
    }
    EXPECT_EQ(BoxMessage(), "");
    Step();
    EXPECT_EQ(BoxMessage(), "#s52");
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("ivent05"));
    EXPECT_EQ(PlayerReal("player_dir"), 1);
    ASSERT_TRUE(CloseBox());
    EXPECT_EQ(LastAlphas(2), (std::vector<double>{0, 1})) << "the spent cover is still drawn";

    // The white-out that the stage-4 controller starts: white over 200 steps, black from 300.
    SetOf(body, "white_out", 1);
    Step();
    EXPECT_EQ(RealOf(body, "white_count"), 1);
    EXPECT_EQ(Covers(), 2);
    // The game's pause holds the count; the fade is still drawn.
    ASSERT_TRUE(WaitForValue(body, "white_count", 100, 120));
    TogglePause();
    const double paused = RealOf(body, "white_count");
    Step(5);
    EXPECT_EQ(RealOf(body, "white_count"), paused);
    EXPECT_NEAR(LastAlphas(2)[0], paused * 0.005, 1e-9);
    TogglePause();
    const struct
    {
        double white;
        std::vector<double> alphas;
        int covers;
    } whites[] = {{250, {0, 1, 1, 1}, 2}, {400, {0, 1, 1, 1, 0.5, 1}, 3}, {520, {0, 1, 1, 1, 1, 1}, 3}};
    for (const auto& white : whites)
    {
        SCOPED_TRACE(white.white);
        ASSERT_TRUE(WaitForValue(body, "white_count", white.white, 500));
        EXPECT_EQ(Covers(), white.covers);
        const std::vector<double> alphas = LastAlphas(white.alphas.size());
        ASSERT_EQ(alphas.size(), white.alphas.size());
        for (size_t i = 0; i < alphas.size(); ++i)
            EXPECT_NEAR(alphas[i], white.alphas[i], 1e-9) << i;
    }
    const std::vector<GameHarnessCall> colours = CallsIn("draw_set_colour", harness.Frame());
    ASSERT_GE(colours.size(), 2u);
    EXPECT_EQ(colours[colours.size() - 2].args[0].real, 0);
    EXPECT_EQ(colours.back().args[0].real, WHITE);
    EXPECT_TRUE(Alive(body)) << "it stays until its room ends";
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(1));
}

TEST_F(Destroy70Stage, InBossRushItKeepsTheMusicAndEndsWithTheBigExplosionAndTheAchievement)
{
    harness.SetGlobal("OS", 6);
    harness.SetGlobal("music_play", "boss04");
    const int32_t body = Body(1);
    ASSERT_TRUE(WaitForValue(body, "count", 15, 20));
    EXPECT_EQ(BoxMessage(), "") << "no title in boss rush";
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(1));
    EXPECT_EQ(MadeIn("patapata_anim_j", harness.Frame()).size(), 1u);
    harness.Set("input_task", "swc_shake_min", 999);
    ASSERT_TRUE(WaitForValue(body, "count", 254, 300));
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("boss04"));
    EXPECT_EQ(LastAchievement(), "");
    Step();
    EXPECT_FALSE(Alive(body)) << "gone in the step of the big explosion";
    EXPECT_TRUE(BigExplosionIn(harness.Frame()));
    EXPECT_EQ(LastAchievement(), "morvane_08");
    EXPECT_EQ(harness.Get("input_task", "swc_shake_min").real, 160);
    EXPECT_EQ(Covers(), 0);
}
} // namespace
#endif
