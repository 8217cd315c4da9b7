// The missile on the test stage: its record; its flight of 4 pixels a step into the left
// wall, where it bursts in its 75th step with the ring and the shake and is gone half-way
// through its burst's last frame; the burst on touching the player; the splash of the water
// below a burst (both ends lifted on every body within its points, droplets at the first
// body's ends, the sound) and none without water; the smoke trail of level fliers; the time
// stop and slow mode; a position that is not a number.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/support/TestInstanceArray.h"
#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double MISSILE_BURST_SPRITE = 285;
constexpr double MISSILE_RING_SPRITE = 288;
constexpr double MISSILE_SMOKE_SPRITE = 286;
constexpr double MISSILE_SPLASH_SOUND = 36;

class MissileStage : public TestShotStage
{
  protected:
    void SetUp() override { BootShots(); }
    // A missile that flies left along the hall at y 900, toward the left wall (x < 672).
    int32_t LeftFlier() { return Shot("QVenemy_0_09", 1000, 900, 0); }
    // Runs until the missile bursts (at most `budget` steps): the steps run.
    int StepsUntilBurst(int32_t missile, int budget)
    {
        return StepsWhile([&] { return RealOf(missile, "des_anim") == 0; }, budget);
    }
};

TEST_F(MissileStage, TheCreateSetsTheShotLikeRecord)
{
    const int32_t missile = harness.Create("QVenemy_0_09", 1000, 900, 400);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 20}, {"enemy_id", 3}, {"enemy_atk", 27}, {"experience", 2},       {"invincible", 3},
        {"atk_on", 0},    {"set_dir", 0},  {"des_anim", 0},   {"smoke_anim_count", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(missile, c.variable), c.value) << c.variable;
    const double mp = RealOf(missile, "enemy_mp");
    EXPECT_GE(mp, 1);
    EXPECT_LT(mp, 2);
    EXPECT_EQ(TestInstanceArray(missile, VAR_damage_category), std::vector<double>(6, 0.0));
    EXPECT_EQ(Of(missile, "collision_Tiles"),
              harness.Call("layer_tilemap_get_id", {harness.Call("layer_get_id", {"collision_map"})}));
}

TEST_F(MissileStage, ItFliesIntoTheWallAndBurstsInItsSeventyFifthStepThenEndsHalfWayThroughTheLastFrame)
{
    const int32_t missile = LeftFlier();
    for (int step = 1; step <= 74; ++step)
    {
        Step();
        ASSERT_EQ(RealOf(missile, "x"), 1000 - 4 * step) << step;
        ASSERT_EQ(RealOf(missile, "y"), 900) << step;
        ASSERT_EQ(RealOf(missile, "des_anim"), 0) << step;
    }
    EXPECT_EQ(RealOf(missile, "image_angle"), 0);
    Step();
    const int64_t burst = harness.Frame();
    EXPECT_EQ(RealOf(missile, "x"), 700) << "the cell 32 pixels ahead (x 668) is the wall's";
    EXPECT_EQ(RealOf(missile, "des_anim"), 1);
    EXPECT_EQ(RealOf(missile, "sprite_index"), MISSILE_BURST_SPRITE);
    EXPECT_EQ(RealOf(missile, "invincible"), 3) << "harmless from the next step";
    // The shake is set to 2; the camera may have turned it already this frame (-15 %).
    const double shake = harness.Get("scroll", "vertical_shake").real;
    EXPECT_TRUE(shake == 2 || shake == -1.7) << shake;
    const std::vector<GameHarnessCall> rings = MadeIn("pemrith_bullet_ring_ob", burst);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0].args[0].real, 700);
    EXPECT_EQ(rings[0].args[1].real, 900);
    EXPECT_EQ(rings[0].args[2].real, 400);
    EXPECT_EQ(RealOf(MadeId(rings[0]), "sprite_index"), MISSILE_RING_SPRITE);
    EXPECT_TRUE(MadeIn("mizushibuki_collision", burst).empty()) << "no water below";
    EXPECT_TRUE(CallsWith("audio_play_sound", MISSILE_SPLASH_SOUND).empty());

    // Sprite 285 has 4 frames at half a frame a step, advanced before each step: index 0.5 k
    // in the k-th step after the burst, which removes it at 3.5.
    const double last = harness.Call("sprite_get_number", {MISSILE_BURST_SPRITE}).real - 0.5;
    int after = 0;
    while (Alive(missile) && after < 20)
    {
        const double index = RealOf(missile, "image_index") + 0.5;
        Step();
        ++after;
        if (Alive(missile))
        {
            ASSERT_LT(index, last) << after;
            ASSERT_EQ(RealOf(missile, "invincible"), 2) << after;
            ASSERT_EQ(RealOf(missile, "x"), 700) << "it stands still";
        }
        else
            EXPECT_GE(index, last);
    }
    EXPECT_EQ(after, 7);
    EXPECT_EQ(MadeIn("pemrith_bullet_ring_ob", burst).size(), Made("pemrith_bullet_ring_ob").size())
        << "one burst only";
}

TEST_F(MissileStage, TouchingThePlayerBurstsItOnItsNextRunningStepWhereItIs)
{
    // Level with the player's body, flying left toward her along the floor.
    const int32_t missile = Shot("QVenemy_0_09", 800, 975, 0);
    const double hp = GlobalReal("hp");
    int steps = 0;
    while (RealOf(missile, "atk_on") == 0 && steps < 30)
    {
        Step();
        ++steps;
    }
    ASSERT_EQ(RealOf(missile, "atk_on"), 1) << "the player's contact test marks it";
    EXPECT_LT(GlobalReal("hp"), hp);
    if (RealOf(missile, "des_anim") == 0)
    {
        const double x = RealOf(missile, "x");
        Step();
        EXPECT_EQ(RealOf(missile, "x"), x - 4) << "it flies that step, then bursts";
    }
    EXPECT_EQ(RealOf(missile, "des_anim"), 1);
    EXPECT_GT(RealOf(missile, "x"), 700) << "no wall was near";
    Step();
    EXPECT_EQ(RealOf(missile, "invincible"), 2);
}

TEST_F(MissileStage, ABurstAboveWaterLiftsBothEndsOfEveryBodyWithinItsPointsAndSplashesTheFirst)
{
    // The burst writes the points 3 inside the ends of a surface of springs 2 pixels apart;
    // bodies with other springs, or narrower ones, get only the points they have.
    struct
    {
        double firstX, firstScale, secondScale, waveScale;
    } const cases[] = {
        {672, 4, 1, 2},    // 129 points and 33: the second holds only the left point
        {672, 4, 4, 2},    // both bodies get both points
        {672, 4, 4, 4},    // the body's own 4-pixel springs: 65 points, the right one (125) is past
        {698, 0.05, 4, 2}, // the right point is -1.4: nothing is written for it; the left misses
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.firstScale);
        const int32_t first = WaterBody(c.firstX, 960, c.firstScale, c.waveScale);
        const int32_t second = WaterBody(1100, 700, c.secondScale, c.waveScale);
        if (c.firstScale == 4 && c.waveScale == 2)
        {
            ASSERT_EQ(TestInstanceArray(first, VAR_suimen_power).size(), 129u);
        }
        const std::vector<double> before[] = {TestInstanceArray(first, VAR_suimen_power),
                                              TestInstanceArray(second, VAR_suimen_power)};
        const int32_t missile = LeftFlier();
        ASSERT_EQ(StepsUntilBurst(missile, 80), 75);
        const int64_t burst = harness.Frame();

        const double right = std::trunc(c.firstScale * 32 - 3);
        const int32_t bodies[] = {first, second};
        for (int b = 0; b < 2; ++b)
        {
            const std::vector<double> power = TestInstanceArray(bodies[b], VAR_suimen_power);
            ASSERT_EQ(power.size(), before[b].size()) << "no surface grows";
            for (double k : {3.0, right})
            {
                if (k >= 0 && k < power.size())
                {
                    // -3, less the 2 % the body's own step in that frame takes off.
                    EXPECT_NEAR(power[static_cast<size_t>(k)], -3, 0.1) << b << " " << k;
                }
            }
        }
        const std::vector<GameHarnessCall> drops = MadeIn("mizushibuki_collision", burst);
        ASSERT_EQ(drops.size(), 8u);
        for (size_t i = 0; i < drops.size(); ++i)
        {
            const bool left = i < 4;
            EXPECT_EQ(drops[i].args[0].real, left ? c.firstX : c.firstX + c.firstScale * 64) << i;
            EXPECT_EQ(drops[i].args[1].real, 960) << i;
            EXPECT_EQ(drops[i].args[2].real, 0) << i;
            if (Alive(MadeId(drops[i])))
            {
                EXPECT_EQ(RealOf(MadeId(drops[i]), "velo_X"), left ? 1 : -1) << i;
            }
        }
        std::vector<int64_t> sounds = FramesWith("audio_play_sound", MISSILE_SPLASH_SOUND);
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), burst), 1);

        for (int32_t id : {missile, first, second})
            if (Alive(id)) harness.Destroy(id);
        for (int32_t id : Instances("mizushibuki_collision"))
            harness.Destroy(id);
        harness.ClearCalls();
    }
}

TEST_F(MissileStage, LevelFliersTrailSmokeThroughFramesZeroToThirteenThenSevenToThirteen)
{
    struct
    {
        double setDir;
        double dx, xscale; // the trail's place beside the missile and its x scale
        bool trails;
    } const cases[] = {{0, 32, 1, true}, {180, -32, -1, true}, {30, 0, 0, false}, {135, 0, 0, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.setDir);
        const int32_t missile = Shot("QVenemy_0_09", 960, 600, c.setDir);
        double count = 0;
        for (int step = 1; step <= 40; ++step)
        {
            Step();
            count += 0.5;
            if (count > 13) count -= 6;
            const std::vector<GameHarnessCall> draws = SpriteDrawsIn(MISSILE_SMOKE_SPRITE, harness.Frame());
            if (!c.trails)
            {
                ASSERT_TRUE(draws.empty()) << step;
                continue;
            }
            ASSERT_EQ(draws.size(), 1u) << step;
            const std::vector<GameHarnessValue>& a = draws[0].args;
            ASSERT_EQ(a.size(), 9u);
            ASSERT_EQ(a[1].real, std::trunc(count)) << step;
            ASSERT_EQ(a[2].real, RealOf(missile, "x") + c.dx) << step;
            ASSERT_EQ(a[3].real, RealOf(missile, "y") + 32) << step;
            ASSERT_EQ(a[4].real, c.xscale);
            ASSERT_EQ(a[5].real, 1);
            ASSERT_EQ(a[6].real, 0);
            ASSERT_EQ(a[7].real, 16777215);
            ASSERT_EQ(a[8].real, 1);
        }
        EXPECT_EQ(RealOf(missile, "smoke_anim_count"), count);
        EXPECT_EQ(RealOf(missile, "image_angle"), c.setDir);
        harness.Destroy(missile);
    }
}

TEST_F(MissileStage, SlantedFlightFollowsTheAngleLessAQuarterTurn)
{
    // Angle 30: heading -60, up and to the left; 135: heading 45, down and to the right.
    struct
    {
        double setDir;
    } const cases[] = {{30}, {135}, {180}};
    for (const auto& c : cases)
    {
        const int32_t missile = Shot("QVenemy_0_09", 960, 600, c.setDir);
        Step();
        const double heading = (c.setDir - 90) * 0.017453292519943295;
        EXPECT_NEAR(RealOf(missile, "x"), 960 + std::sin(heading) * 4, 1e-5) << c.setDir;
        EXPECT_NEAR(RealOf(missile, "y"), 600 + std::cos(heading) * 4, 1e-5) << c.setDir;
        harness.Destroy(missile);
    }
}

TEST_F(MissileStage, ThePauseAndATimeStopFreezeItAndSlowModeHalvesItsFlight)
{
    const int32_t missile = LeftFlier();
    Step();
    TapPause();
    double x = RealOf(missile, "x"), smoke = RealOf(missile, "smoke_anim_count");
    Step(5);
    EXPECT_EQ(RealOf(missile, "x"), x) << "paused";
    EXPECT_EQ(RealOf(missile, "smoke_anim_count"), smoke) << "paused";
    TapPause();
    Step();
    StopPastStartUp();
    x = RealOf(missile, "x");
    smoke = RealOf(missile, "smoke_anim_count");
    Step(5);
    EXPECT_EQ(RealOf(missile, "x"), x) << "time stopped";
    EXPECT_EQ(RealOf(missile, "smoke_anim_count"), smoke) << "time stopped";
    TapStop();
    Step(START_UP_STEPS + 1);
    ASSERT_NE(RealOf(missile, "x"), x) << "time runs again";
    harness.Destroy(missile);

    SlowMotionOn();
    const int32_t slow = Shot("QVenemy_0_09", 760, 900, 0);
    Step();
    EXPECT_EQ(RealOf(slow, "x"), 758);
    // At 2 pixels a step it stands at 702 in its 29th step, and the cell 32 pixels ahead
    // (x 670) is the wall's.
    ASSERT_EQ(StepsUntilBurst(slow, 40), 28) << "the trigger still looks 32 pixels ahead";
    EXPECT_EQ(RealOf(slow, "x"), 702);
}

TEST_F(MissileStage, FlyingOffTheViewWithoutATileItIsRemovedUnburst)
{
    // Right of the room, where the tile map has no cells, flying right into the view margin.
    const int32_t missile = Shot("QVenemy_0_09", 1400, 600, 180);
    const int steps = StepsUntilGone(missile, 400);
    EXPECT_FALSE(Alive(missile));
    EXPECT_LT(steps, 400);
    EXPECT_TRUE(Made("pemrith_bullet_ring_ob").empty()) << "it never burst";
}

TEST_F(MissileStage, APositionThatIsNotANumberIsRemovedAsFarOff)
{
    for (const char* axis : {"x", "y"})
    {
        const int32_t missile = LeftFlier();
        Step();
        SetOf(missile, axis, std::nan(""));
        Step();
        EXPECT_FALSE(Alive(missile)) << axis;
    }
}
} // namespace
#endif
