// The winged boss's rock rain: the two flashing gems, the earlier rocks sent to fade, the
// glide to the view's middle with the camera let go, the sixty rocks in their two columns and
// their row with their two directions and sound, the camera and the chase back after the
// throws, the end; and in slow motion the throws at half the rate.
#include <vector>

#include "tests/game/objects/enemies/WingBossLateAttackStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class WingRocksFight : public WingBossLateAttackStage
{
  protected:
    double B(const char* variable) { return RealOf(boss, variable); }

    struct WingRock
    {
        double x, y, dir, second;
    };
    // Rock c of the table, the view's left edge at `left`.
    WingRock Expected(int c, double left)
    {
        if (c < 10) return {left + 512, FLOOR_TOP - 16 - 32 * c, 180, 36.0 * c};
        if (c < 20) return {left + 128, FLOOR_TOP - 336 + 32 * (c - 10), 0, 36.0 * (c - 10)};
        return {arenaLeft + 32 * (c - 20), FLOOR_TOP - 128, 90, 9.0 * (c - 20)};
    }
};

TEST_F(WingRocksFight, TwoGemsFlashOldRocksFadeTheBossCentresAndSixtyRocksComeInTwoColumnsAndARow)
{
    FightingBoss(-100, -150);
    const std::vector<int32_t> gems = GemRing();
    const int32_t old = harness.Create("QVenemy_0_76", PlayerX() + 100, PlayerY() - 100, 0);
    StartAttack(6);
    Step();
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(RealOf(gems[i], "white_on"), i == 10 || i == 11 ? 1 : 0) << i;
    EXPECT_EQ(RealOf(old, "des"), 1);
    EXPECT_EQ(B("move_dis_y"), FLOOR_TOP - 210);
    Step(28);
    EXPECT_EQ(B("camera_vs"), 1);
    const double left = HudReal("xx");
    Step();
    EXPECT_EQ(B("camera_vs"), 0);
    EXPECT_EQ(B("move_dis_x"), left + 320);

    // Counts 31 to 250: a rock every second count from 81 to 199, each with its sound.
    int c = 0;
    for (int count = 31; count <= 250; ++count)
    {
        Step();
        const int64_t frame = harness.Frame();
        const std::vector<GameHarnessCall> rocks = MadeIn("QVenemy_0_76", frame);
        const bool due = count >= 81 && count <= 199 && count % 2 == 1;
        ASSERT_EQ(rocks.size(), due ? 1u : 0u) << count;
        EXPECT_EQ(CallsWith("audio_play_sound", 63).size(), static_cast<size_t>(c + (due ? 1 : 0))) << count;
        if (due)
        {
            const WingRock want = Expected(c, HudReal("xx"));
            const int32_t rock = static_cast<int32_t>(rocks[0].result.real);
            EXPECT_EQ(rocks[0].args.at(0).real, want.x) << c;
            EXPECT_EQ(rocks[0].args.at(1).real, want.y) << c;
            EXPECT_EQ(rocks[0].args.at(2).real, 0) << c;
            EXPECT_EQ(RealOf(rock, "set_dir"), want.dir) << c;
            EXPECT_EQ(RealOf(rock, "second_dir"), want.second) << c;
            ++c;
        }
        if (count == 200)
        {
            EXPECT_EQ(B("camera_vs"), 0);
        }
        if (count == 201)
        {
            EXPECT_EQ(B("camera_vs"), 1);
            EXPECT_EQ(B("move_dis_x"), PlayerX());
        }
        if (count == 249)
        {
            EXPECT_EQ(B("attack_number"), 6);
            EXPECT_GT(B("attack_04c"), 60) << "the ticks go on counting after the last rock";
        }
        if (HasFailure()) return;
    }
    EXPECT_EQ(c, 60);
    EXPECT_EQ(B("attack_number"), 1);
    for (const char* counter : {"attack_04a", "attack_04b", "attack_04c"})
        EXPECT_EQ(B(counter), 0) << counter;
    EXPECT_EQ(B("move_dis_y"), FLOOR_TOP - 200);
}

TEST_F(WingRocksFight, InSlowMotionTheThrowTimerTooGrowsByHalfSoTheRocksComeFourStepsApart)
{
    FightingBoss(-100, -150);
    GemRing();
    SlowMotionOn();
    RemoveKnives();
    ASSERT_EQ(GlobalReal("slow_speed"), 0.5);
    StartAttack(6);
    std::vector<double> counts;
    std::vector<int64_t> frames;
    for (int i = 0; i < 520 && B("attack_number") == 6; ++i)
    {
        // The slow motion kept on past its own time limit.
        SetPlayer("slow_count", 0);
        Step();
        ASSERT_EQ(GlobalReal("slow_speed"), 0.5) << i;
        if (!MadeIn("QVenemy_0_76", harness.Frame()).empty())
        {
            counts.push_back(B("attack_04a"));
            frames.push_back(harness.Frame());
        }
    }
    ASSERT_EQ(counts.size(), 60u);
    for (size_t i = 0; i < counts.size(); ++i)
    {
        // The timer reaches 2 half a count later than at full speed.
        EXPECT_EQ(counts[i], 81.5 + 2.0 * i) << i;
        if (i > 0)
        {
            EXPECT_EQ(frames[i] - frames[i - 1], 4) << i;
        }
    }
    EXPECT_EQ(B("attack_number"), 1);
}
} // namespace
#endif
