// The flying cats on the time-stop stage: the poison cat's sleep until it is in the view, its
// station beside the player, its breath of seven puffs with one sound, its wait while its mouth
// is blocked, and its death with reward; the sturdy cat's volley phase, its fans of three
// shots, its big death and its slow refill of magic points; and the fan shot's flight and burst.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/FlyingCatStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{

TEST_F(FlyingCatStage, ThePoisonCatSleepsOutOfViewThenKeepsStationBesideThePlayer)
{
    const double left = HudReal("xx");
    const int32_t cat = harness.Create("QVenemy_0_87", left + 640 + 100, AirY(), 0);
    EXPECT_EQ(RealOf(cat, "enemy_hp"), 43);
    EXPECT_GE(RealOf(cat, "attack_count"), -200);
    EXPECT_LT(RealOf(cat, "attack_count"), 100);
    Step(10);
    EXPECT_EQ(RealOf(cat, "frame_on"), 0);
    EXPECT_EQ(RealOf(cat, "x"), left + 740) << "asleep it waits";
    SetOf(cat, "x", AirX() + 100);
    SetOf(cat, "temp_x", AirX() + 100);
    Step();
    EXPECT_EQ(RealOf(cat, "frame_on"), 1);
    EXPECT_EQ(RealOf(cat, "image_xscale"), 1) << "it faces the player on its left";
    EXPECT_EQ(RealOf(cat, "sprite_index"), 513);
    EXPECT_EQ(RealOf(cat, "depth"), 0);
    EXPECT_NEAR(RealOf(cat, "move_dis_x"), PlayerX() + 160 + Sin360(RealOf(cat, "random_r") - 2) * 16, 1e-3);
    // It closes in on its station, 160 pixels right of the player.
    SetOf(cat, "attack_count", -10000); // no breath in this test
    Step(400);
    EXPECT_NEAR(RealOf(cat, "temp_x"), PlayerX() + 160, 24);
}

TEST_F(FlyingCatStage, ABreathGivesSevenPuffsTowardThePlayerWithOneSoundThenTheCatHoversAgain)
{
    const int32_t cat = harness.Create("QVenemy_0_87", AirX(), AirY(), 0);
    SetOf(cat, "attack_count", 200);
    Step();
    ASSERT_EQ(RealOf(cat, "attack"), 1) << "still enough, mouth clear, waited long enough";
    EXPECT_EQ(RealOf(cat, "attack_count"), 0);
    harness.ClearCalls();
    const int64_t start = harness.Frame();
    std::vector<int64_t> expected;
    for (int s : {10, 15, 20, 25, 30, 35, 40})
        expected.push_back(start + s);
    for (int i = 1; i <= 40; ++i)
    {
        Step();
        if (i < 40)
        {
            EXPECT_EQ(RealOf(cat, "sprite_index"), 512);
            EXPECT_EQ(RealOf(cat, "move_x"), 0);
        }
        if (harness.Frame() == start + 10)
            for (int32_t puff : Instances("QVpoison_0_03"))
            {
                EXPECT_GE(RealOf(puff, "set_dir"), -100);
                EXPECT_LE(RealOf(puff, "set_dir"), -80);
            }
    }
    EXPECT_EQ(MadeFrames("QVpoison_0_03"), expected);
    for (const GameHarnessCall& call : Made("QVpoison_0_03"))
        EXPECT_EQ(call.args[2].real, -10);
    EXPECT_EQ(FramesWith("audio_play_sound", 147), std::vector<int64_t>{start + 10});
    EXPECT_EQ(RealOf(cat, "attack"), 0);
    EXPECT_EQ(RealOf(cat, "sound_on"), 0);
    EXPECT_GE(RealOf(cat, "attack_count"), -100);
    EXPECT_LT(RealOf(cat, "attack_count"), 0);
}

TEST_F(FlyingCatStage, ABlockedMouthOrAFastDriftKeepsTheCatHovering)
{
    // Low over the floor: the probe below the mouth finds it.
    const int32_t low = harness.Create("QVenemy_0_87", AirX(), FLOOR_TOP - 24, 0);
    SetOf(low, "attack_count", 300);
    // Awake, then far beyond its station and racing toward it.
    const int32_t fast = harness.Create("QVenemy_0_87", AirX() + 60, AirY(), 0);
    Step();
    ASSERT_EQ(RealOf(fast, "frame_on"), 1);
    SetOf(fast, "x", PlayerX() + 660);
    SetOf(fast, "temp_x", PlayerX() + 660);
    SetOf(fast, "attack_count", 300);
    SetOf(fast, "move_x", -8);
    Step(3);
    EXPECT_LT(RealOf(fast, "move_x"), -8);
    EXPECT_EQ(RealOf(low, "attack"), 0);
    EXPECT_GT(RealOf(low, "attack_count"), 300);
    EXPECT_EQ(RealOf(fast, "attack"), 0);
}

TEST_F(FlyingCatStage, InSlowMotionTheCatSteersAtTheSlowedRate)
{
    // Far right of its station, slower than a fiftieth of the distance (it gains 0.1 a step,
    // slowed) and faster (it takes that share at once, slowed).
    struct Case
    {
        double speed;
        bool gaining;
    } const cases[] = {{-8, true}, {-20, false}};
    std::vector<int32_t> cats;
    for (size_t i = 0; i < 2; ++i)
        cats.push_back(harness.Create("QVenemy_0_87", AirX() + 60, AirY() + 40 * i, 0));
    Step();
    harness.SetGlobal("slow_speed", 0.5);
    std::vector<double> from;
    for (size_t i = 0; i < 2; ++i)
    {
        ASSERT_EQ(RealOf(cats[i], "frame_on"), 1);
        SetOf(cats[i], "temp_x", PlayerX() + 660);
        SetOf(cats[i], "attack_count", -10000);
        SetOf(cats[i], "move_x", cases[i].speed);
        from.push_back(PlayerX() + 660);
    }
    Step();
    harness.SetGlobal("slow_speed", 1);
    for (size_t i = 0; i < 2; ++i)
    {
        const double target = (RealOf(cats[i], "move_dis_x") - from[i]) * 0.02;
        ASSERT_EQ(target < cases[i].speed, cases[i].gaining) << target;
        EXPECT_NEAR(RealOf(cats[i], "move_x"), cases[i].gaining ? cases[i].speed - 0.05 : target * 0.5, 1e-9)
            << cases[i].speed;
    }
}

TEST_F(FlyingCatStage, ThePoisonCatDiesWithItsReward)
{
    ExpectDeathWithReward("QVenemy_0_87", 0, 3, 2.5);
}

TEST_F(FlyingCatStage, TheSturdyCatFiresEightFansOfThreeInItsVolleyPhase)
{
    const int32_t cat = harness.Create("QVenemy_0_88", AirX(), AirY(), 0);
    EXPECT_EQ(RealOf(cat, "enemy_hp"), 420);
    SetOf(cat, "attack_count", 149);
    Step();
    ASSERT_EQ(RealOf(cat, "attack"), 1) << "after 150 hovering steps";
    const double x = RealOf(cat, "x");
    // Offsets outside their ranges, drawn anew on the return to hovering.
    SetOf(cat, "x_span", 500);
    SetOf(cat, "y_span", 500);
    harness.ClearCalls();
    ClearShake();
    const int64_t start = harness.Frame();
    Step(19);
    EXPECT_EQ(RealOf(cat, "x"), x) << "no shudder before step 20";
    EXPECT_EQ(FramesWith("audio_play_sound", 148), std::vector<int64_t>{start + 1});
    // From step 20 it shudders: its bob turns 15 a step, 2 across at most.
    Step();
    const double h = RealOf(cat, "huwahuwa_round");
    EXPECT_NEAR(RealOf(cat, "x"), RealOf(cat, "temp_x") + Sin360(h) * 2 * Cos360(h * 1.5), 1e-3);
    Step(100);
    std::vector<int64_t> frames = MadeFrames("QVenemy_0_89");
    ASSERT_EQ(frames.size(), 24u);
    for (int v = 0; v < 8; ++v)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(frames[3 * v + k], start + 50 + 10 * v);
    EXPECT_EQ(FramesWith("audio_play_sound", 15).size(), 8u);
    EXPECT_EQ(RealOf(cat, "attack"), 0);
    EXPECT_LE(std::fabs(RealOf(cat, "x_span")), 96);
    EXPECT_LE(std::fabs(RealOf(cat, "y_span")), 32);
    // The last fan: across and 30 degrees to either side, toward the player on the left.
    std::vector<double> headings;
    for (int32_t shot : Instances("QVenemy_0_89"))
        if (RealOf(shot, "x") > RealOf(cat, "x") - 68 - 7.5) headings.push_back(RealOf(shot, "set_dir"));
    std::sort(headings.begin(), headings.end());
    EXPECT_EQ(headings, (std::vector<double>{-120, -90, -60}));
}

TEST_F(FlyingCatStage, TheSturdyCatRefillsLowMagicAndDiesBig)
{
    const int32_t cat = harness.Create("QVenemy_0_88", AirX(), AirY(), 0);
    SetOf(cat, "enemy_mp", 3);
    Step(10);
    EXPECT_NEAR(RealOf(cat, "enemy_mp"), 3.01, 1e-9);
    SetOf(cat, "enemy_mp", 5);
    Step(10);
    EXPECT_EQ(RealOf(cat, "enemy_mp"), 5);
    SetOf(cat, "enemy_hp", 0);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(cat));
    const std::vector<int32_t> explosions = Instances("bomb_maker");
    ASSERT_EQ(Made("bomb_maker").size(), 1u);
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_EQ(RealOf(explosions[0], "is_big"), 1);
    EXPECT_EQ(Made("juel").size(), 4u);
}

TEST_F(FlyingCatStage, TheFanShotFliesBehindThePlayerAndBurstsRedOnSolids)
{
    const int32_t shot = harness.Create("QVenemy_0_89", AirX(), FLOOR_TOP - 30, -1);
    SetOf(shot, "set_dir", 0);
    Step();
    EXPECT_EQ(RealOf(shot, "depth"), 110);
    EXPECT_NEAR(RealOf(shot, "y"), FLOOR_TOP - 23, 1e-3);
    EXPECT_EQ(RealOf(shot, "image_angle"), 90);
    harness.ClearCalls();
    int steps = 0;
    while (Alive(shot) && steps < 10)
    {
        Step();
        ++steps;
    }
    EXPECT_FALSE(Alive(shot));
    EXPECT_EQ(steps, 4);
    ASSERT_EQ(Made("white_ring").size(), 1u);
    EXPECT_EQ(Made("white_ring")[0].args[2].real, 110);
}
} // namespace
#endif
