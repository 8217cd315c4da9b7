// The defeat of boss 0_60 in the test hall: the throne flagged at steps 15 and 20, the burning
// fall along its arc to the point 256 pixels beside the player (turning on its schedule), the
// crash with its fragments, the actor beside the wreck, the two dialogues around her
// transformation (which the test ends as her animation would), the wreck's destruction into
// gems and the next boss at her place; and, once the arena's second fight was reached, the
// same without title, dialogues or destruction, with the player at the arena's very middle;
// and in boss rush the throne still flagged at steps 15 and 20 while the music plays on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/game/objects/bosses/DefeatStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class Destroy60Stage : public DefeatStage
{
  protected:
    void SetUp() override { BootDefeat({"random_range"}); }

    // The wreck as its boss leaves it: also its facing in `dir`.
    int32_t Wreck(double x)
    {
        DefeatHandOver hand;
        hand.x = x;
        hand.y = 700;
        hand.depth = PlayerReal("depth") + 10;
        const int32_t wreck = Defeat("QVdestroy_0_60", hand);
        SetOf(wreck, "dir", 1);
        return wreck;
    }
    bool RunToValue(int32_t wreck, const char* variable, double value, int64_t budget)
    {
        return ReadUntil([&] { return RealOf(wreck, variable) == value; }, budget, variable);
    }
    bool WaitForValue(int32_t wreck, const char* variable, double value, int64_t budget)
    {
        return harness.RunUntil([&] { return RealOf(wreck, variable) == value; }, budget, variable);
    }
    // The actor's transformation animation ends, as her own events would report it.
    void TransformationEnds() { harness.Set("tesvi_stage04_ivent", "anim_stop0", 1); }
};

TEST_F(Destroy60Stage, ItCrashesBesideThePlayerTheActorTalksTheWreckBurstsIntoGemsAndTheNextBossComes)
{
    const int32_t throne = harness.Create("stone_gyokuza_ob", 960, 600);
    const int32_t wreck = Wreck(1000);
    EXPECT_EQ(RealOf(wreck, "sprite_index"), 827);
    ASSERT_TRUE(WaitForValue(wreck, "count", 15, 20));
    EXPECT_EQ(BoxMessage(), "#t44");
    EXPECT_EQ(RealOf(throne, "monitor_damage"), 1);
    EXPECT_EQ(RealOf(wreck, "depth"), 449);
    SetOf(throne, "monitor", 1);
    ASSERT_TRUE(RunToValue(wreck, "count", 20, 200));
    EXPECT_EQ(RealOf(throne, "monitor"), 0);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("0"));

    ASSERT_TRUE(WaitForValue(wreck, "drop", 1, 300));
    EXPECT_EQ(LastAchievement(), "morvane_07");
    SetPlayer("player_dir", -1);
    const double startX = RealOf(wreck, "x");
    const double px = PlayerX();
    Step();
    const double landingX = RealOf(wreck, "landing_x");
    EXPECT_EQ(landingX, px + 256) << "the player is left of the middle";
    EXPECT_EQ(RealOf(wreck, "last_dir"), 1);
    EXPECT_EQ(RealOf(wreck, "start_x"), startX);
    Step();
    EXPECT_EQ(PlayerReal("player_dir"), 1) << "the virtual press turned her";

    // A puff every 5 steps and the burning sound every 10 until the crash.
    ASSERT_TRUE(WaitForValue(wreck, "fall_count", 5, 10));
    const std::vector<GameHarnessCall> small = MadeIn("tesvi_des_fire_A", harness.Frame());
    ASSERT_EQ(small.size(), 1u);
    EXPECT_EQ(small[0].args[2].real, 450);
    ASSERT_TRUE(WaitForValue(wreck, "fall_count", 10, 10));
    const std::vector<GameHarnessCall> flame = MadeIn("tesvi_des_fire_A", harness.Frame());
    ASSERT_EQ(flame.size(), 1u);
    EXPECT_EQ(flame[0].args[2].real, 0);
    EXPECT_EQ(harness.Get("audio_task", "loop_audio_16").real, 1);

    // Its schedule turns it away at fall step 60.
    ASSERT_TRUE(WaitForValue(wreck, "fall_count", 60, 60));
    EXPECT_EQ(RealOf(wreck, "sprite_index"), 828);
    EXPECT_EQ(RealOf(wreck, "image_xscale"), -1);
    ASSERT_TRUE(WaitForValue(wreck, "sprite_index", 827, 20));

    // At the end of the arc it stands at the landing point, then crashes.
    ASSERT_TRUE(WaitForValue(wreck, "fall_count", 181, 130));
    EXPECT_NEAR(RealOf(wreck, "x"), landingX, 1e-3);
    EXPECT_NEAR(RealOf(wreck, "y"), HALL_FLOOR - 48, 1e-3);
    EXPECT_EQ(RealOf(wreck, "landing"), 0);
    Step();
    const int64_t crash = harness.Frame();
    EXPECT_EQ(RealOf(wreck, "landing"), 1);
    EXPECT_EQ(RealOf(wreck, "sprite_index"), 490);
    const std::vector<double> crashSounds = SoundsIn(crash);
    const double crashPair[] = {16, 60};
    EXPECT_NE(std::search(crashSounds.begin(), crashSounds.end(), std::begin(crashPair), std::end(crashPair)),
              crashSounds.end());
    const std::vector<int32_t> pieces = Instances("tesvi_hahen_ob");
    ASSERT_EQ(pieces.size(), 12u);
    for (size_t i = 0; i < 10; ++i)
    {
        EXPECT_GE(RealOf(pieces[i], "set_speed"), 3);
        EXPECT_LE(RealOf(pieces[i], "set_speed"), 7);
        EXPECT_EQ(RealOf(pieces[i], "y_set_bottom"), HALL_FLOOR);
    }
    // The large ones, for a wreck facing left (its schedule turned it back at fall step 110).
    EXPECT_EQ(RealOf(wreck, "image_xscale"), 1);
    EXPECT_EQ(RealOf(pieces[10], "set_dir"), -120);
    EXPECT_EQ(RealOf(pieces[10], "angle"), 8);
    EXPECT_EQ(RealOf(pieces[10], "set_mode"), 1);
    EXPECT_EQ(RealOf(pieces[11], "set_dir"), -170);
    EXPECT_EQ(RealOf(pieces[11], "set_speed"), 8);
    // Once the crash's explosion is over no burning sound is asked for.
    ASSERT_TRUE(WaitForValue(wreck, "landing_count", 60, 60));
    const double soundsBefore = FramesWith("audio_play_sound", 18).size();
    Step(40);
    EXPECT_EQ(FramesWith("audio_play_sound", 18).size(), soundsBefore) << "no burning sound after the crash";

    // The actor beside the wreck on the 10th step after the crash, the first dialogue on the 120th.
    ASSERT_TRUE(WaitForValue(wreck, "landing_count", 120, 100));
    const std::vector<GameHarnessCall> actor = Made("tesvi_stage04_ivent");
    ASSERT_EQ(actor.size(), 1u);
    EXPECT_EQ(actor[0].frame, crash + 9);
    EXPECT_EQ(actor[0].args[0].real, std::round(RealOf(wreck, "x") - 48));
    EXPECT_EQ(actor[0].args[1].real, std::round(HALL_FLOOR - 48 + 16));
    EXPECT_EQ(actor[0].args[2].real, 448);
    EXPECT_EQ(harness.Get("tesvi_stage04_ivent", "image_xscale").real, 1);
    EXPECT_EQ(BoxMessage(), "#s45");
    ASSERT_TRUE(
        ReadUntil([&] { return harness.Get("tesvi_stage04_ivent", "hensin").real == 1; }, 600, "hensin"));
    ASSERT_TRUE(CloseBox());

    // Her transformation ends: the second dialogue under the event track.
    TransformationEnds();
    Step();
    EXPECT_EQ(BoxMessage(), "#s46");
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("ivent06"));
    ASSERT_TRUE(RunToValue(wreck, "robo_des", 1, 600));
    EXPECT_EQ(harness.Get("tesvi_stage04_ivent", "sprite_index").real, 559);
    ASSERT_TRUE(CloseBox());

    // The destruction: the poses, the float, the burst into gems, the next boss.
    ASSERT_TRUE(WaitForValue(wreck, "robo_des_count", 60, 80));
    EXPECT_EQ(harness.Get("tesvi_stage04_ivent", "sprite_index").real, 560);
    ASSERT_TRUE(WaitForValue(wreck, "robo_des_count", 96, 40));
    EXPECT_EQ(RealOf(wreck, "huyu"), 1);
    EXPECT_LT(RealOf(wreck, "y"), HALL_FLOOR - 48);
    EXPECT_NEAR(RealOf(wreck, "image_angle"), (HALL_FLOOR - 48 - RealOf(wreck, "y")) * 0.25, 1e-3);
    EXPECT_EQ(FramesWith("audio_play_sound", 155).size(), 1u);
    // The light shakes while it floats: the first at step 99, the counter then back at -3.
    ASSERT_TRUE(WaitForValue(wreck, "robo_des_count", 99, 5));
    EXPECT_EQ(RealOf(wreck, "huyu_shake"), -3);
    ASSERT_TRUE(WaitForValue(wreck, "robo_des_count", 200, 110));
    EXPECT_EQ(harness.Get("tesvi_stage04_ivent", "sprite_index").real, 561);
    EXPECT_EQ(RealOf(wreck, "image_alpha"), 0);
    const std::vector<int32_t> gems = Instances("juel_ending");
    ASSERT_EQ(gems.size(), 30u);
    for (int32_t gem : gems)
    {
        const double kind = RealOf(gem, "juel_number");
        EXPECT_EQ(kind, std::floor(kind));
        EXPECT_GE(kind, 0);
        EXPECT_LE(kind, 6);
    }
    // Each kind is drawn from 0 to 6.99, so that all seven kinds can come.
    int kindDraws = 0;
    for (const GameHarnessCall& call : harness.Calls("random_range"))
        kindDraws += call.args.size() == 2 && call.args[0].real == 0 && call.args[1].real == 6.99;
    EXPECT_EQ(kindDraws, 30);
    ASSERT_TRUE(WaitForValue(wreck, "kaiwa_end", 1, 70));
    EXPECT_EQ(RealOf(wreck, "robo_des_count"), 260);
    ASSERT_TRUE(harness.RunUntil([&] { return harness.FirstInstance("QVenemy_0_70") != NOONE; }, 25,
                                 "the next boss"));
    EXPECT_EQ(RealOf(wreck, "kaiwa_end_count"), 20);
    const std::vector<GameHarnessCall> next = Made("QVenemy_0_70");
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].args[0].real, harness.Get("tesvi_stage04_ivent", "x").real);
    EXPECT_EQ(next[0].args[2].real, 448);
    EXPECT_EQ(harness.Get("QVenemy_0_70", "appearance").real, 1);
    EXPECT_EQ(harness.Get("tesvi_stage04_ivent", "ostel_on").real, 1);
    Step(5);
    EXPECT_TRUE(Alive(wreck)) << "it stays until its room ends";
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(1));
}

TEST_F(Destroy60Stage, InBossRushTheThroneIsStillFlaggedAtStepsFifteenAndTwentyButTheMusicPlaysOn)
{
    harness.SetGlobal("music_play", "boss04");
    const int32_t throne = harness.Create("stone_gyokuza_ob", 960, 600);
    DefeatHandOver hand;
    hand.x = 1000;
    hand.y = 700;
    hand.depth = PlayerReal("depth") + 10;
    hand.bossRush = 1;
    const int32_t wreck = Defeat("QVdestroy_0_60", hand);
    ASSERT_TRUE(WaitForValue(wreck, "count", 15, 20));
    EXPECT_EQ(BoxMessage(), "") << "no title in boss rush";
    EXPECT_EQ(RealOf(throne, "monitor_damage"), 1);
    SetOf(throne, "monitor", 1);
    ASSERT_TRUE(WaitForValue(wreck, "count", 19, 10));
    EXPECT_EQ(RealOf(throne, "monitor"), 1);
    Step();
    EXPECT_EQ(RealOf(throne, "monitor"), 0);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("boss04"));
}

TEST_F(Destroy60Stage, OnceTheSecondFightWasReachedItOnlySmokesAndTheNextBossFollowsTheTransformation)
{
    harness.SetGlobal("notsave", 6);
    SetPlayer("x", 960); // the arena's very middle: the wreck lands on her left
    const int32_t wreck = Wreck(1000);
    ASSERT_TRUE(WaitForValue(wreck, "count", 15, 20));
    EXPECT_EQ(BoxMessage(), "") << "no title";
    ASSERT_TRUE(WaitForValue(wreck, "fall_count", 1, 300));
    EXPECT_EQ(RealOf(wreck, "landing_x"), 960 - 256);
    EXPECT_EQ(RealOf(wreck, "last_dir"), -1);
    ASSERT_TRUE(WaitForValue(wreck, "landing", 1, 200));
    EXPECT_EQ(RealOf(wreck, "x"), 672 + 96) << "the landing point is held inside the arena";

    ASSERT_TRUE(WaitForValue(wreck, "landing_count", 10, 10));
    EXPECT_EQ(harness.Get("tesvi_stage04_ivent", "hensin").real, 1) << "she transforms at once";
    // Her own animation ends the transformation; the next boss follows 19 steps later.
    ASSERT_TRUE(WaitForValue(wreck, "hensin_end", 1, 120));
    EXPECT_EQ(harness.Get("tesvi_stage04_ivent", "anim_stop0").real, 1);
    EXPECT_EQ(BoxMessage(), "");
    EXPECT_EQ(RealOf(wreck, "kaiwa_end"), 1);
    EXPECT_EQ(RealOf(wreck, "kaiwa_end_count"), 1);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("ivent06"));
    Step(18);
    EXPECT_EQ(harness.FirstInstance("QVenemy_0_70"), NOONE);
    Step();
    EXPECT_NE(harness.FirstInstance("QVenemy_0_70"), NOONE);
    ASSERT_TRUE(WaitForValue(wreck, "landing_count", 120, 110));
    EXPECT_EQ(BoxMessage(), "");
    EXPECT_EQ(RealOf(wreck, "kemuri"), 1);
    ASSERT_TRUE(WaitForValue(wreck, "fire_count", 0, 10)); // the second puff of ten steps
    const std::vector<GameHarnessCall> smoke = MadeIn("tesvi_des_fire_A", harness.Frame());
    ASSERT_EQ(smoke.size(), 1u);
    EXPECT_EQ(smoke[0].args[2].real, 448);
    bool grey = false;
    for (int32_t puff : Instances("tesvi_des_fire_A"))
        grey = grey || (RealOf(puff, "image_blend") == 8421504 && RealOf(puff, "sprite_index") == 220);
    EXPECT_TRUE(grey);

    EXPECT_EQ(RealOf(wreck, "robo_des"), 0);
    EXPECT_EQ(RealOf(wreck, "sprite_index"), 490);
    EXPECT_EQ(RealOf(wreck, "image_alpha"), 1);
}
} // namespace
#endif
