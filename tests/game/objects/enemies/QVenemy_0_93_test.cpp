// The cat egg on the time-stop stage: its wait until the player is within 128 pixels, the crack
// at 10 with its sound, smoke and cap, the hatch at 60 with one cat, one shell piece thrown
// upward and its sounds, and its shell left behind; weapons pass through it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/WingBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class CatEggStage : public WingBossStage
{
  protected:
    void SetUp() override { BootWingBoss(); }
};

TEST_F(CatEggStage, ItWaitsForThePlayerThenCracksAndHatchesOneCatThrowingOffItsCap)
{
    // 128 pixels from the point 24 above the player, and a little farther.
    const double px = PlayerX(), py = PlayerY() - 24;
    const int32_t near = harness.Create("QVenemy_0_93", px + 128, py, 50);
    const int32_t far = harness.Create("QVenemy_0_93", px + 129, py - 60, 50);
    EXPECT_EQ(RealOf(near, "invincible"), 2);
    EXPECT_EQ(std::fabs(RealOf(near, "image_xscale")), 1);
    harness.ClearCalls();
    const int64_t start = harness.Frame();
    Step(9);
    EXPECT_EQ(RealOf(near, "count"), 9);
    EXPECT_EQ(RealOf(near, "image_index"), 0);
    EXPECT_EQ(RealOf(far, "count"), 0);
    EXPECT_EQ(RealOf(far, "move_on"), 0);
    EXPECT_TRUE(CallsWith("draw_sprite", 511).empty()) << "no cap before the crack";
    Step();
    EXPECT_EQ(RealOf(near, "image_index"), 1);
    EXPECT_EQ(FramesWith("audio_play_sound", 151), std::vector<int64_t>{start + 10});
    Step(50);
    std::vector<int64_t> smoke;
    for (const GameHarnessCall& call : Made("smoke"))
        smoke.push_back(call.frame);
    EXPECT_EQ(smoke, (std::vector<int64_t>{start + 10, start + 11, start + 12, start + 13, start + 14}));
    const std::vector<GameHarnessCall> caps = CallsWith("draw_sprite", 511);
    ASSERT_FALSE(caps.empty());
    EXPECT_EQ(caps[0].args[1].real, 3);
    EXPECT_EQ(caps[0].args[3].real, RealOf(near, "y") - 12);

    // The hatch at 60.
    const std::vector<GameHarnessCall> cats = Made("QVenemy_0_92");
    ASSERT_EQ(cats.size(), 1u);
    EXPECT_EQ(cats[0].frame, start + 60);
    EXPECT_EQ(cats[0].args[2].real, 51);
    const std::vector<GameHarnessCall> pieces = Made("tamago_kakera");
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].args[1].real, RealOf(near, "y") - 12);
    EXPECT_EQ(pieces[0].args[2].real, 49);
    const std::vector<int32_t> live = Instances("tamago_kakera");
    if (live.size() == 1u)
    {
        EXPECT_EQ(RealOf(live[0], "set_speed"), 2);
    }
    EXPECT_EQ(RealOf(near, "image_index"), 2);
    EXPECT_EQ(FramesWith("audio_play_sound", 150).front(), start + 60);
    EXPECT_EQ(FramesWith("audio_play_sound", 9).front(), start + 60);
    // It stays as an empty shell and hatches nothing more, wherever the player goes.
    Step(100);
    EXPECT_TRUE(Alive(near));
    EXPECT_EQ(RealOf(near, "image_index"), 2);
    EXPECT_EQ(Made("QVenemy_0_92").size(), 1u);
    EXPECT_EQ(Made("tamago_kakera").size(), 1u);
}

TEST_F(CatEggStage, TheKnivesPassThroughItAndItsOwnCodeNeverRemovesIt)
{
    const int32_t egg = harness.Create("QVenemy_0_93", PlayerX() + 300, PlayerY() - 40, 50);
    const int32_t knife = harness.Create("player_bullet", RealOf(egg, "x") - 10, RealOf(egg, "y"));
    SetOf(knife, "dir", 0);
    Step(3);
    EXPECT_EQ(RealOf(egg, "enemy_hp"), 43);
    SetOf(egg, "enemy_hp", -5);
    Step(3);
    EXPECT_TRUE(Alive(egg));
    EXPECT_TRUE(Made("bomb_maker").empty());
}
} // namespace
#endif
