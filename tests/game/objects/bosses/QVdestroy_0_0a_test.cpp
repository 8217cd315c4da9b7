// The defeat of boss 0_0a's first phase in the test hall: the body itself shakes and rises
// through the chain, whose volleys go off all around it with a small screen shake, the
// player's time stop holds it, the title and caption come at step 15
// (the title left out in boss rush and once the story has reached the second phase; the
// caption in either edition's word), the music and the achievements are left alone, no rumble
// off the console, and at the end of the pause the twenty shards and the unseen second phase
// with the first phase's arena and boss-rush flag, in every mode.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "tests/game/objects/bosses/DefeatStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class Destroy0aStage : public DefeatStage
{
  protected:
    void SetUp() override { BootDefeat(); }
    // Runs frames until the object is gone (titles read through), at most `budget`.
    bool RunUntilGone(int32_t defeat, int64_t budget)
    {
        return ReadUntil([&] { return !Alive(defeat); }, budget, "the hand-over");
    }
};

double Destroy0aSin(double degrees)
{
    return std::sin(degrees * 0.0174532925199433);
}

TEST_F(Destroy0aStage, ItRisesThroughTheChainAndHandsOverToTheSecondPhaseWithItsArena)
{
    harness.SetGlobal("music_play", "boss05");
    DefeatHandOver hand;
    hand.depth = 50;
    hand.xscale = -1;
    const int32_t defeat = Defeat("QVdestroy_0_0a", hand);
    Step();
    EXPECT_NEAR(RealOf(defeat, "x"), 960 + Destroy0aSin(45) * 2, 1e-4);
    EXPECT_NEAR(RealOf(defeat, "y"), 799.8, 1e-4);

    // The player's time stop holds it, as the pause does.
    harness.SetGlobal("exitem_B", 1);
    TapStop();
    ASSERT_EQ(PlayerReal("pause"), 1);
    const double held = RealOf(defeat, "count");
    Step(45);
    EXPECT_EQ(RealOf(defeat, "count"), held);
    TapStop();
    ASSERT_TRUE(harness.RunUntil([&] { return PlayerReal("pause") == 0; }, 120, "the end of the time stop"));

    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(defeat, "count") == 15; }, 20, "step 15"));
    EXPECT_EQ(BoxMessage(), "#t63");
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(1));
    EXPECT_EQ(MadeIn("patapata_anim_j", harness.Frame()).size(), 1u);
    ASSERT_TRUE(CloseBox());

    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(defeat, "count") == 255; }, 300, "the big explosion"));
    EXPECT_EQ(MadeIn("hyper_bomb", harness.Frame()).size(), 1u);
    EXPECT_EQ(LastAchievement(), "") << "no achievement";
    EXPECT_NEAR(RealOf(defeat, "y"), 800 - 51, 0.01) << "0.2 a step, kept in single precision";
    const double x = RealOf(defeat, "x"), y = RealOf(defeat, "y");
    EXPECT_NEAR(x, 960 + Destroy0aSin(255 * 45) * 2, 1e-4);

    ASSERT_TRUE(RunUntilGone(defeat, 45));
    const int64_t handOver = harness.Frame();
    std::vector<GameHarnessCall> made;
    for (const GameHarnessCall& call : CallsIn("instance_create_depth", handOver))
        made.push_back(call);
    ASSERT_EQ(made.size(), 21u);
    for (size_t i = 0; i < made.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(made[i].args[3].real, harness.ObjectIndex(i < 20 ? "nusa_hahen" : "QVenemy_0_1a"));
        EXPECT_EQ(made[i].args[0].real, x);
        EXPECT_EQ(made[i].args[1].real, y);
        EXPECT_EQ(made[i].args[2].real, 50);
    }
    for (int32_t shard : Instances("nusa_hahen"))
    {
        EXPECT_EQ(RealOf(shard, "image_xscale"), 0.5);
        EXPECT_EQ(RealOf(shard, "image_yscale"), 0.5);
    }
    const int32_t second = harness.FirstInstance("QVenemy_0_1a");
    EXPECT_EQ(RealOf(second, "image_alpha"), 0);
    EXPECT_EQ(RealOf(second, "x_set_left"), 672);
    EXPECT_EQ(RealOf(second, "x_set_right"), 1248);
    EXPECT_EQ(RealOf(second, "y_set_bottom"), 992);
    EXPECT_EQ(RealOf(second, "bosslash_mode"), 0);
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(1))
        << "the second phase gives them back";
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("boss05"));
    EXPECT_EQ(harness.Get("input_task", "swc_shake_min").real, 160) << "no rumble off the console";
}

TEST_F(Destroy0aStage, EachVolleyGoesOffAllAroundTheBodyWithASmallScreenShake)
{
    DefeatHandOver hand;
    hand.bossRush = 1; // no title to read
    const int32_t defeat = Defeat("QVdestroy_0_0a", hand);
    std::map<int64_t, std::pair<double, double>> at; // the body's position after each frame
    std::vector<double> shakes;
    while (RealOf(defeat, "count") < 254)
    {
        const size_t made = Made("smoke").size();
        Step();
        at[harness.Frame()] = {RealOf(defeat, "x"), RealOf(defeat, "y")};
        if (Made("smoke").size() > made) shakes.push_back(std::fabs(harness.Get("scroll", "vertical_shake").real));
    }
    ASSERT_EQ(shakes.size(), 24u);
    for (double shake : shakes)
    {
        EXPECT_GE(shake, 3 * 0.85 - 1e-9);
        EXPECT_LE(shake, 3 + 1e-9);
    }
    double least[2] = {0, 0}, most[2] = {0, 0};
    for (const char* object : {"bomb_maker", "smoke"})
        for (const GameHarnessCall& call : Made(object))
        {
            SCOPED_TRACE(object);
            ASSERT_EQ(at.count(call.frame), 1u);
            const double off[2] = {call.args[0].real - at[call.frame].first, call.args[1].real - at[call.frame].second};
            for (int axis = 0; axis < 2; ++axis)
            {
                EXPECT_LE(std::fabs(off[axis]), 48 + 1e-3);
                least[axis] = std::fmin(least[axis], off[axis]);
                most[axis] = std::fmax(most[axis], off[axis]);
            }
        }
    for (int axis = 0; axis < 2; ++axis)
    {
        SCOPED_TRACE(axis);
        EXPECT_LT(least[axis], -24) << "some volleys go off before the body";
        EXPECT_GT(most[axis], 24) << "some behind it";
    }
}

TEST_F(Destroy0aStage, InBossRushOrOnceTheSecondPhaseWasSeenTheTitleIsLeftOutButTheHandOverComes)
{
    const struct
    {
        const char* name;
        double bossRush, notsave, china;
        const char* caption;
    } cases[] = {{"boss rush", 1, 0, 0, "決着"}, {"second phase seen, Chinese edition", 0, 8, 1, "决斗"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        harness.SetGlobal("notsave", c.notsave);
        harness.SetGlobal("steam_china", c.china);
        DefeatHandOver hand;
        hand.bossRush = c.bossRush;
        const int32_t defeat = Defeat("QVdestroy_0_0a", hand);
        ASSERT_TRUE(harness.RunUntil([&] { return RealOf(defeat, "count") == 15; }, 20, "step 15"));
        EXPECT_EQ(BoxMessage(), "");
        EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(1));
        const std::vector<GameHarnessCall> caption = MadeIn("patapata_anim_j", harness.Frame());
        ASSERT_EQ(caption.size(), 1u);
        EXPECT_EQ(Of(static_cast<int32_t>(caption[0].result.real), "set_string"),
                  GameHarnessValue(c.caption));
        ASSERT_TRUE(harness.RunUntil([&] { return !Alive(defeat); }, 300, "the hand-over"));
        const std::vector<int32_t> seconds = Instances("QVenemy_0_1a");
        ASSERT_EQ(seconds.size(), 1u);
        EXPECT_EQ(RealOf(seconds[0], "bosslash_mode"), c.bossRush);
        harness.Destroy(seconds[0]);
        harness.Set("input_task", "ignore_A", 0);
    }
}
} // namespace
#endif
