// The crawler launcher on the test stage: its record, the first attack's timeline with the
// pose, the two sounds, the crawler released from its front and the shake, the rest after an
// attack, its facing when level with the player, and an attack that finishes off the view or
// holds while paused.
#include <cmath>
#include <vector>

#include "tests/support/TestEnemyStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double LAUNCHER_STAND_SPRITE = 263, LAUNCHER_ATTACK_SPRITE = 264;
// A spot inside the view on the player's right, and one left of her by the stage's wall
// where its 64-pixel box (from x - 32 to x + 31) stays clear of her body at x 720.
constexpr double LAUNCHER_RIGHT_X = 900, LAUNCHER_LEFT_X = 680, LAUNCHER_Y = 960;
// Inside the view above her head: its box ends above her body's top (y - 32).
constexpr double LAUNCHER_ABOVE_Y = 896;

class LauncherStage : public TestEnemyStage
{
  protected:
    void SetUp() override { BootEnemiesAlone(); }
    int32_t Launcher(double x, double y = LAUNCHER_Y) { return harness.Create("QVenemy_0_04", x, y, 500); }
};

TEST_F(LauncherStage, TheCreateSetsItsRecord)
{
    const int32_t launcher = Launcher(LAUNCHER_RIGHT_X);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 45},    {"enemy_id", 4},       {"enemy_atk", 15},   {"experience", 2},
        {"invincible", 0},   {"count", 0},          {"frame_on", 0},     {"system_count", 0},
        {"dir", 1},          {"stand", 263},        {"attack", 264},     {"attack_on", 0},
        {"attack_count", 0}, {"image_blend", 16777215}, {"move_speed", 2}, {"gravity_P", 0.25},
        {"gravity_MAX", 8},  {"player_distance", 64},   {"xsize", 16},   {"ysize", 48},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(launcher, c.variable), c.value) << c.variable;
    EXPECT_EQ(Of(launcher, "enemy_name"), GameHarnessValue("yadokai"));
    const double mp = RealOf(launcher, "enemy_mp");
    EXPECT_GE(mp, 6);
    EXPECT_LT(mp, 7.2);
    const double extra = RealOf(launcher, "system_random");
    EXPECT_EQ(extra, std::nearbyint(extra));
    EXPECT_GE(extra, 0);
    EXPECT_LE(extra, 15);
}

TEST_F(LauncherStage, ItsAttackPosesAtFiveLaunchesAtFortyFiveFromItsFrontAndEndsAtSixtyFive)
{
    struct
    {
        double x;
        double dir, crawlerX, setDir;
    } const cases[] = {
        {LAUNCHER_RIGHT_X, 1, LAUNCHER_RIGHT_X - 25, 1}, // the player on its left: it faces left
        {LAUNCHER_LEFT_X, -1, LAUNCHER_LEFT_X + 25, 0},  // on its right
    };
    for (const auto& c : cases)
    {
        const int32_t launcher = Launcher(c.x);
        const double x = RealOf(launcher, "x");
        const double extra = RealOf(launcher, "system_random");
        const double ownSprite = RealOf(launcher, "sprite_index");
        harness.ClearCalls();
        EXPECT_EQ(StepsUntilAttack(launcher, 100), 60 + extra) << c.x;
        EXPECT_EQ(RealOf(launcher, "attack_count"), 1) << c.x;
        EXPECT_EQ(RealOf(launcher, "dir"), c.dir) << c.x;
        EXPECT_EQ(RealOf(launcher, "image_xscale"), c.dir) << c.x;
        Step(3);
        EXPECT_EQ(RealOf(launcher, "sprite_index"), ownSprite) << c.x << ": its own sprite until the pose";
        Step();
        EXPECT_EQ(RealOf(launcher, "sprite_index"), LAUNCHER_ATTACK_SPRITE) << c.x;
        EXPECT_EQ(RealOf(launcher, "image_index"), 0) << c.x;
        Step(39);
        EXPECT_TRUE(Made("QVenemy_0_05").empty()) << c.x;
        harness.Set("scroll", "vertical_shake", 0);
        Step();
        const int64_t launch = harness.Frame();
        EXPECT_EQ(RealOf(launcher, "attack_count"), 45) << c.x;
        EXPECT_EQ(SoundFrames(101), std::vector<int64_t>{launch}) << c.x;
        EXPECT_EQ(SoundFrames(9), std::vector<int64_t>{launch}) << c.x;
        const std::vector<GameHarnessCall> crawlers = Made("QVenemy_0_05");
        ASSERT_EQ(crawlers.size(), 1u) << c.x;
        EXPECT_EQ(crawlers[0].args[0].real, c.crawlerX) << c.x;
        EXPECT_EQ(crawlers[0].args[1].real, LAUNCHER_Y + 32) << c.x;
        EXPECT_EQ(crawlers[0].args[2].real, 400) << c.x;
        const int32_t crawler = static_cast<int32_t>(crawlers[0].result.real);
        EXPECT_EQ(RealOf(crawler, "set_dir"), c.setDir) << c.x;
        const double shake = harness.Get("scroll", "vertical_shake").real;
        EXPECT_TRUE(shake == 3 || std::abs(shake + 2.55) < 1e-9) << shake;
        EXPECT_EQ(x, RealOf(launcher, "x")) << "it never moves";

        Step(19);
        EXPECT_EQ(RealOf(launcher, "attack_on"), 1) << c.x;
        Step();
        EXPECT_EQ(RealOf(launcher, "attack_on"), 0) << c.x;
        EXPECT_EQ(RealOf(launcher, "attack_count"), 0) << c.x;
        EXPECT_EQ(RealOf(launcher, "sprite_index"), LAUNCHER_STAND_SPRITE) << c.x;
        const double rest = RealOf(launcher, "system_count");
        EXPECT_EQ(rest, std::nearbyint(rest)) << c.x;
        EXPECT_GE(rest, -60) << c.x;
        EXPECT_LE(rest, 0) << c.x;
        EXPECT_EQ(Made("QVenemy_0_05").size(), 1u) << c.x << ": one crawler an attack";
        harness.Destroy(launcher);
        harness.Destroy(crawler);
    }
}

TEST_F(LauncherStage, ItsCrawlerWorksFreeOfTheFloorItIsReleasedInAndCrawlsAlongItTowardTheFront)
{
    // Released 32 pixels below the origin, in the lower floor's top: freed, it finds nothing
    // near, turns a full circle and falls onto the floor.
    const int32_t launcher = Launcher(LAUNCHER_RIGHT_X);
    StepsUntilAttack(launcher, 100);
    Step(44);
    const std::vector<GameHarnessCall> crawlers = Made("QVenemy_0_05");
    ASSERT_EQ(crawlers.size(), 1u);
    const int32_t crawler = static_cast<int32_t>(crawlers[0].result.real);
    int steps = 0;
    auto onFloor = [&] {
        return std::fmod(RealOf(crawler, "move_dir") + 720, 360) == 270 && RealOf(crawler, "not_collision") == 0;
    };
    while (!onFloor() && steps < 40)
    {
        Step();
        ++steps;
    }
    EXPECT_EQ(RealOf(crawler, "kabe_out"), 1);
    ASSERT_TRUE(onFloor()) << "crawling left, the floor below";
    Step();
    const double x = RealOf(crawler, "x");
    Step(5);
    EXPECT_EQ(RealOf(crawler, "y"), LAUNCHER_Y + 32 - 6) << "riding the floor";
    EXPECT_EQ(RealOf(crawler, "x"), x - 10);
}

TEST_F(LauncherStage, AfterAnAttackTheNextComesItsRestAndItsIdleTimeLater)
{
    const int32_t launcher = Launcher(LAUNCHER_RIGHT_X);
    StepsUntilAttack(launcher, 100);
    Step(64);
    ASSERT_EQ(RealOf(launcher, "attack_on"), 0);
    const double rest = -RealOf(launcher, "system_count");
    EXPECT_EQ(StepsUntilAttack(launcher, 200), 60 + RealOf(launcher, "system_random") + rest);
}

TEST_F(LauncherStage, LevelWithThePlayerItFacesLeftOnItsFirstStepAndRightWhenActive)
{
    struct
    {
        double offset; // its x less the player's
        double firstDir, activeDir;
    } const cases[] = {{0, 1, -1}, {10, 1, 1}, {-10, -1, -1}};
    const double px = PlayerReal("x");
    for (const auto& c : cases)
    {
        // Above the view: it steps but has not come into the view yet.
        const int32_t launcher = Launcher(px + c.offset, STAGE_VIEW_Y - 20);
        Step();
        EXPECT_EQ(RealOf(launcher, "frame_on"), 0) << c.offset;
        EXPECT_EQ(RealOf(launcher, "dir"), c.firstDir) << c.offset;
        EXPECT_EQ(RealOf(launcher, "system_count"), 0) << c.offset << ": idle time counts only in the view";
        // In the view, level with her but clear of her body: touching her would knock her away.
        SetOf(launcher, "y", LAUNCHER_ABOVE_Y);
        Step();
        EXPECT_EQ(RealOf(launcher, "frame_on"), 1) << c.offset;
        EXPECT_EQ(RealOf(launcher, "dir"), c.activeDir) << c.offset;
        EXPECT_EQ(RealOf(launcher, "image_xscale"), c.activeDir) << c.offset;
        EXPECT_EQ(PlayerReal("x"), px) << c.offset << ": she stood where she was";
        harness.Destroy(launcher);
    }
}

TEST_F(LauncherStage, AnAttackUnderWayFinishesOffTheViewWhileTheIdleTimeHolds)
{
    const int32_t launcher = Launcher(LAUNCHER_RIGHT_X);
    StepsUntilAttack(launcher, 100);
    Step(9);
    ASSERT_EQ(RealOf(launcher, "attack_count"), 10);
    // Past the wide view, but not so far that its box is beyond the waiting margin.
    const double offX = STAGE_VIEW_X - 330;
    SetOf(launcher, "x", offX);
    Step();
    EXPECT_EQ(RealOf(launcher, "frame_on"), 0);
    EXPECT_EQ(RealOf(launcher, "attack_count"), 11);
    Step(34);
    const std::vector<GameHarnessCall> crawlers = Made("QVenemy_0_05");
    ASSERT_EQ(crawlers.size(), 1u);
    EXPECT_EQ(crawlers[0].args[0].real, offX - 25) << "it kept facing left";
    Step(20);
    EXPECT_EQ(RealOf(launcher, "attack_on"), 0);
    const double rest = RealOf(launcher, "system_count");
    Step(100);
    EXPECT_EQ(RealOf(launcher, "system_count"), rest);
    EXPECT_EQ(RealOf(launcher, "attack_on"), 0);
}

TEST_F(LauncherStage, PausedOrInATimeStopItsAttackHolds)
{
    const int32_t launcher = Launcher(LAUNCHER_RIGHT_X);
    StepsUntilAttack(launcher, 100);
    TapPause();
    const double paused = RealOf(launcher, "attack_count");
    Step(50);
    EXPECT_EQ(RealOf(launcher, "attack_count"), paused);
    TapPause();
    const double resumed = RealOf(launcher, "attack_count");
    SetPlayer("pause", 1);
    Step(50);
    EXPECT_EQ(RealOf(launcher, "attack_count"), resumed);
    EXPECT_TRUE(Made("QVenemy_0_05").empty());
    SetPlayer("pause", 0);
}
} // namespace
#endif
