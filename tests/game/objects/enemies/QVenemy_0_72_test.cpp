// The winged boss's cat spirits on the time-stop stage: their record, the flight's cone, the
// growth on a jewel with its appearance, the speed and the smoke at full and at half speed, the
// bounce off the floor into a fall and the landing at the arena floor, the ring death, and the
// removal far off.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/WingBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class CatSpiritStage : public WingBossStage
{
  protected:
    void SetUp() override { BootWingBoss(); }

    // Above a stretch of the hall's floor with no step on it.
    static constexpr double CLEAR_FLOOR_X = 900;

    // A point in the view, well above the floor and away from the player.
    double AirX() { return PlayerX() + 120; }
    double AirY() { return PlayerY() - 200; }

    // The smoke puffs (sprite 556 is set on them after they are made: the creations one depth
    // in front of the cat).
    std::vector<int64_t> SmokeFrames(int32_t cat)
    {
        std::vector<int64_t> frames;
        for (const GameHarnessCall& call : Made("koveth_after_mist"))
            if (call.args[2].real == RealOf(cat, "depth") - 1) frames.push_back(call.frame);
        return frames;
    }
};

TEST_F(CatSpiritStage, ItCarriesItsRecordAndFliesWithinFortyFiveDegreesOfStraightDown)
{
    const int32_t made = harness.Create("QVenemy_0_72", AirX(), AirY(), 99);
    EXPECT_EQ(RealOf(made, "enemy_hp"), 1);
    EXPECT_EQ(RealOf(made, "enemy_id"), 2);
    EXPECT_EQ(RealOf(made, "enemy_atk"), 30);
    EXPECT_EQ(RealOf(made, "experience"), 2.5);
    EXPECT_EQ(RealOf(made, "invincible"), 3);
    EXPECT_EQ(Of(made, "enemy_name"), GameHarnessValue("nekomata"));
    EXPECT_GE(RealOf(made, "enemy_mp"), 10);
    EXPECT_LT(RealOf(made, "enemy_mp"), 15);
    EXPECT_EQ(RealOf(made, "y_set_bottom"), 672);
    EXPECT_EQ(RealOf(made, "master_ob"), -1);
    // Aimed at the player, within 30 degrees.
    const double toward = std::atan2(PlayerX() - AirX(), PlayerY() - AirY()) / DEG;
    double off = std::fmod(RealOf(made, "set_dir") - toward + 720 + 180, 360.0) - 180;
    EXPECT_LE(std::fabs(off), 30 + 1e-3);
    harness.Destroy(made);

    const struct
    {
        double heading, flies;
    } cases[] = {{180, 315}, {100, 45}, {350, 350}, {-90, 315}, {44, 44}, {45, 45}, {316, 316}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.heading);
        const int32_t cat = Cat(AirX(), AirY(), c.heading, 1200);
        Step();
        EXPECT_DOUBLE_EQ(RealOf(cat, "set_dir"), c.flies);
        harness.Destroy(cat);
    }
}

TEST_F(CatSpiritStage, GrowingItRidesItsJewelThenAppearsSpeedsUpAndTrailsSmokeAtItsPace)
{
    const struct
    {
        bool slow;
        int toTopSpeed, firstSmoke, smokeGap;
    } cases[] = {{false, 28, 1, 11}, {true, 56, 2, 22}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.slow ? "slow" : "full speed");
        if (c.slow) SlowMotionOn();
        Boss({PlayerX() + 40, PlayerY() - 260, 100, 2, 0, {}, 0});
        const int32_t jewel = Jewel(5);
        Step();
        const int32_t cat = Cat(RealOf(jewel, "center_x"), RealOf(jewel, "center_y"), 0, 1200, jewel,
                                RealOf(jewel, "depth") - 1);
        harness.ClearCalls();
        const int64_t start = harness.Frame();
        for (int i = 1; i <= 10; ++i)
        {
            Step();
            EXPECT_NEAR(RealOf(cat, "x"), RealOf(jewel, "center_x"), 1e-3);
            EXPECT_NEAR(RealOf(cat, "y"), RealOf(jewel, "center_y"), 1e-3);
            SetOf(boss, "juel_rot", i * 3); // the jewel sways on
            EXPECT_NEAR(RealOf(cat, "scale"), 0.1 * i, 1e-9);
            EXPECT_NEAR(RealOf(cat, "image_xscale"), 0.1 * i, 1e-6);
            EXPECT_EQ(RealOf(cat, "move_speed"), 0);
            EXPECT_EQ(RealOf(cat, "depth"), 110);
        }
        const std::vector<GameHarnessCall> appear = MadeIn("koveth_after_mist", start + 10);
        bool flash = false;
        for (const GameHarnessCall& call : appear)
            flash = flash || call.args[2].real == 111;
        EXPECT_TRUE(flash) << "the appearance, one depth behind";
        EXPECT_EQ(FramesWith("audio_play_sound", 9), std::vector<int64_t>{start + 10});
        // Grown, it leaves the jewel and speeds up to 7.
        const double y = RealOf(cat, "y");
        int steps = 0;
        while (RealOf(cat, "move_speed") < 7 - 1e-9 && steps < 100)
        {
            Step();
            ++steps;
        }
        EXPECT_EQ(steps, c.toTopSpeed);
        EXPECT_GT(RealOf(cat, "y"), y + 50) << "flying down on its own";
        Step(3);
        EXPECT_EQ(RealOf(cat, "move_speed"), 7);
        const std::vector<int64_t> smoke = SmokeFrames(cat);
        ASSERT_GE(smoke.size(), 3u);
        EXPECT_EQ(smoke[0], start + c.firstSmoke);
        for (size_t i = 1; i < smoke.size(); ++i)
            EXPECT_EQ(smoke[i] - smoke[i - 1], c.smokeGap);
        harness.Destroy(cat);
        harness.Destroy(jewel);
        harness.Destroy(boss);
    }
}

TEST_F(CatSpiritStage, OffAFlatFloorItLeavesMirroredRisesAndLandsOnTheArenaFloorInItsLandingAnimation)
{
    // Down and to the right onto the hall's floor; the arena floor lies above it.
    const double arena = FLOOR_TOP - 12;
    const int32_t cat = Cat(CLEAR_FLOOR_X, FLOOR_TOP - 150, 20, arena);
    int steps = 0;
    while (RealOf(cat, "second_speed") == 0 && steps < 200)
    {
        Step();
        ++steps;
    }
    ASSERT_EQ(RealOf(cat, "second_speed"), 1);
    EXPECT_NEAR(RealOf(cat, "set_dir"), 160, 1e-9);
    EXPECT_NEAR(RealOf(cat, "gravity_C"), Cos360(160) * RealOf(cat, "move_speed"), 1e-9);
    EXPECT_LT(RealOf(cat, "gravity_C"), 0);
    harness.ClearCalls();
    ClearShake();
    Step();
    // Already below the arena floor: it lands at once.
    EXPECT_EQ(RealOf(cat, "third_speed"), 1);
    EXPECT_EQ(RealOf(cat, "sprite_index"), 546);
    EXPECT_EQ(FramesWith("audio_play_sound", 12), std::vector<int64_t>{harness.Frame()});
    EXPECT_EQ(FramesWith("audio_play_sound", 16), std::vector<int64_t>{harness.Frame()});
    Step();
    EXPECT_EQ(RealOf(cat, "y"), arena);
    // The landing plays once at the floor line, then it goes.
    steps = 0;
    while (Alive(cat) && steps < 20)
    {
        EXPECT_EQ(RealOf(cat, "y"), arena);
        EXPECT_EQ(RealOf(cat, "sprite_index"), 546);
        Step();
        ++steps;
    }
    EXPECT_FALSE(Alive(cat));
    EXPECT_GE(steps, 2);
    EXPECT_LE(steps, 8);
}

TEST_F(CatSpiritStage, ARisingBounceFallsBackOnTheArenaFloor)
{
    // Straight down onto the floor with the arena floor at it: the bounce sends it back up
    // with its full speed, and it falls back onto the floor line.
    const int32_t cat = Cat(CLEAR_FLOOR_X + 40, FLOOR_TOP - 150, 0, FLOOR_TOP);
    int steps = 0;
    while (RealOf(cat, "second_speed") == 0 && steps < 200)
    {
        Step();
        ++steps;
    }
    EXPECT_NEAR(RealOf(cat, "set_dir"), 180, 1e-9);
    const double top = RealOf(cat, "y");
    double highest = top;
    steps = 0;
    while (RealOf(cat, "third_speed") == 0 && steps < 400)
    {
        Step();
        highest = std::min(highest, RealOf(cat, "y"));
        ++steps;
    }
    EXPECT_EQ(RealOf(cat, "third_speed"), 1);
    EXPECT_LT(highest, top - 100) << "it rose first";
    Step();
    EXPECT_EQ(RealOf(cat, "y"), FLOOR_TOP);
}

TEST_F(CatSpiritStage, ItDiesInARedRingAndGoesFarOffScreen)
{
    const int32_t cat = Cat(AirX(), AirY(), 0, 1200);
    Step();
    SetOf(cat, "enemy_hp", 0);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(cat));
    const std::vector<GameHarnessCall> ring = Made("white_ring");
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(ring[0].args[2].real, 110);
    const std::vector<int32_t> rings = Instances("white_ring");
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(RealOf(rings[0], "color"), 255);
    EXPECT_TRUE(Made("bomb_maker").empty());

    const int32_t far = Cat(PlayerX() + 1400, AirY(), 0, 1200);
    Step();
    EXPECT_FALSE(Alive(far));
    EXPECT_TRUE(Made("bomb").empty());
}
} // namespace
#endif
