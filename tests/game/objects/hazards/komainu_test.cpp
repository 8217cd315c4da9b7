// The guardian's attack objects on the time-stop stage, made as the guardian makes them: the
// crawling shot's start, its search out of solid ground, its turns in free air and fall, its
// run along the hall's floor away from its surface side and up the side wall, its flames every
// sixth step thrown away from the floor, its freeze far outside the view and end just outside
// it, its hold in the opening of a time stop; and the bolt's full width, narrowing and end.
#include <cmath>
#include <vector>

#include "tests/support/TestHazardStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// The hall's open floor runs from the side wall's face at x 672; a clear crawler glides six
// pixels above the floor's top (its probe's lowest point one pixel above it).
constexpr double CRAWL_WALL_FACE = 672;
constexpr double CRAWL_GLIDE_Y = 986;
constexpr double CRAWL_FLAME_DEPTH = 399;

class GuardianCrawlerStage : public TestHazardStage
{
  protected:
    void SetUp() override { BootHazards(); }
    int32_t Crawler(double x, double y, double setDir)
    {
        const int32_t crawler = harness.Create("komainu_bullet_ob", x, y, 400);
        SetOf(crawler, "set_dir", setDir);
        return crawler;
    }
};

TEST_F(GuardianCrawlerStage, ItStartsWithItsRecordAndSearchesOutOfSolidGround)
{
    const int32_t plain = harness.Create("komainu_bullet_ob", 960, 900, 400);
    EXPECT_EQ(Of(plain, "collision_Tiles"),
              harness.Call("layer_tilemap_get_id", {harness.Call("layer_get_id", {"collision_map"})}));
    for (const auto& [name, value] : {std::pair{"set_dir", 1.0},
                                      {"move_dir", 0.0},
                                      {"move_speed", 2.0},
                                      {"not_collision", 0.0},
                                      {"angle", 0.0},
                                      {"angle2", 0.0},
                                      {"kabe_out", 0.0},
                                      {"bullet_count", 0.0},
                                      {"life", 300.0}})
        EXPECT_EQ(RealOf(plain, name), value) << name;
    EXPECT_EQ(TestInstanceArray(plain, VAR_afterarray_x), std::vector<double>{0});
    EXPECT_EQ(TestInstanceArray(plain, VAR_afterarray_y), std::vector<double>{0});
    harness.Destroy(plain);

    struct
    {
        const char* where;
        double x, y, endX, endY;
    } const cases[] = {
        // Clear: left where it is (its first scan finds no wall, and the move is undone).
        {"in free air", 960, 900, 960, 900},
        // 18 into the floor: the seventh place tried, 29 above, is the first clear one.
        {"in the floor", 960, 1010, 960, 981},
        // In the middle of the block over the hall: the fifth place, 21 below, under it.
        {"in the block", 848, 944, 848, 965},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.where);
        const int32_t crawler = Crawler(c.x, c.y, 1);
        Step();
        EXPECT_EQ(RealOf(crawler, "kabe_out"), 1);
        EXPECT_NEAR(RealOf(crawler, "x"), c.endX, 1e-9);
        EXPECT_NEAR(RealOf(crawler, "y"), c.endY, 1e-9);
        harness.Destroy(crawler);
    }
}

TEST_F(GuardianCrawlerStage, InFreeAirItTurnsFourTimesInPlaceFallsAndRunsAwayFromItsSurfaceSide)
{
    struct
    {
        double setDir, turn, run;
    } const cases[] = {{1, 90, -2}, {0, -90, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.setDir);
        const int32_t crawler = Crawler(960, 900, c.setDir);
        for (int step = 1; step <= 4; ++step)
        {
            Step();
            ASSERT_EQ(RealOf(crawler, "x"), 960) << step;
            ASSERT_EQ(RealOf(crawler, "y"), 900) << step;
            ASSERT_EQ(RealOf(crawler, "move_dir"), c.turn * step) << step;
        }
        // Straight down at 2 a step, until a scan meets the floor: blocked there, it undoes the
        // move and turns away from its surface side.
        double y = 900;
        while (y < CRAWL_GLIDE_Y)
        {
            Step();
            y += 2;
            ASSERT_NEAR(RealOf(crawler, "y"), y, 1e-9);
            ASSERT_NEAR(RealOf(crawler, "x"), 960, 1e-9);
        }
        Step();
        EXPECT_NEAR(RealOf(crawler, "y"), CRAWL_GLIDE_Y, 1e-9);
        EXPECT_EQ(RealOf(crawler, "move_dir"), c.turn * 4 - c.turn);
        EXPECT_EQ(RealOf(crawler, "not_collision"), 0);
        for (int step = 1; step <= 5; ++step)
        {
            Step();
            ASSERT_NEAR(RealOf(crawler, "x"), 960 + c.run * step, 1e-9) << step;
            ASSERT_NEAR(RealOf(crawler, "y"), CRAWL_GLIDE_Y, 1e-9) << step;
        }
        harness.Destroy(crawler);
    }
}

TEST_F(GuardianCrawlerStage, OnTheFloorItThrowsAFlameEverySixthStepAwayFromTheFloor)
{
    // Made on the floor's glide height heading down: blocked at once, it turns to run left.
    const int32_t crawler = Crawler(940, CRAWL_GLIDE_Y, 1);
    harness.ClearCalls();
    std::vector<int64_t> flameFrames;
    for (int step = 1; step <= 40; ++step)
    {
        Step();
        ASSERT_TRUE(Alive(crawler)) << step;
        ASSERT_NEAR(RealOf(crawler, "x"), 940 - 2 * (step - 1), 1e-9) << step;
        ASSERT_NEAR(RealOf(crawler, "y"), CRAWL_GLIDE_Y, 1e-9) << step;
        ASSERT_NEAR(RealOf(crawler, "life"), 300 - step, 1e-9) << step;
        const std::vector<GameHarnessCall> flames = Made("QVenemy_0_2e");
        if (flames.size() == flameFrames.size()) continue;
        ASSERT_EQ(flames.size(), flameFrames.size() + 1) << step;
        flameFrames.push_back(step);
        const GameHarnessCall& made = flames.back();
        EXPECT_NEAR(made.args[0].real, RealOf(crawler, "x"), 1e-9);
        EXPECT_NEAR(made.args[1].real, CRAWL_GLIDE_Y, 1e-9);
        EXPECT_EQ(made.args[2].real, CRAWL_FLAME_DEPTH);
        const double thrown = RealOf(static_cast<int32_t>(made.result.real), "set_dir");
        EXPECT_LE(std::fabs(std::remainder(thrown - (RealOf(crawler, "angle2") - 180), 360)), 15 + 1e-9)
            << step;
    }
    EXPECT_EQ(flameFrames, (std::vector<int64_t>{1, 7, 13, 19, 25, 31, 37}));
    // Back along its way (to the right) turned toward its surface: straight down, by the
    // game's own degree factor; the throw has turned to meet it.
    const double down = std::atan2(2, 0) * 57.324840764 - 90;
    EXPECT_NEAR(RealOf(crawler, "angle"), down, 1e-4);
    EXPECT_LE(std::fabs(std::remainder(RealOf(crawler, "angle2") - down, 360)), 0.5 + 1e-6);
}

TEST_F(GuardianCrawlerStage, AtTheSideWallItTurnsUpAndClimbsIt)
{
    const int32_t crawler = Crawler(720, CRAWL_GLIDE_Y, 1);
    int steps = 0;
    while (RealOf(crawler, "move_dir") != -180 && steps < 60)
    {
        Step();
        ++steps;
    }
    ASSERT_EQ(RealOf(crawler, "move_dir"), -180);
    // Its probe's left point keeps clear of the wall's face.
    const double climbX = CRAWL_WALL_FACE + 5;
    double y = RealOf(crawler, "y");
    for (int step = 1; step <= 10; ++step)
    {
        Step();
        y -= 2;
        ASSERT_NEAR(RealOf(crawler, "x"), climbX, 1e-9) << step;
        ASSERT_NEAR(RealOf(crawler, "y"), y, 1e-9) << step;
    }
}

TEST_F(GuardianCrawlerStage, FarOutsideTheViewItFreezesAndJustOutsideItIsGone)
{
    const double top = HudReal("yy");
    const int32_t far = Crawler(960, top - 300, 1);
    const int32_t near = Crawler(960, top - 100, 1);
    Step();
    EXPECT_FALSE(Alive(near));
    Step(5);
    ASSERT_TRUE(Alive(far));
    EXPECT_EQ(RealOf(far, "y"), top - 300);
    EXPECT_EQ(RealOf(far, "life"), 300);
    EXPECT_EQ(RealOf(far, "move_dir"), 0);
    EXPECT_TRUE(Made("QVenemy_0_2e").size() == 1) << "only the one that was gone threw a flame";
}

TEST_F(GuardianCrawlerStage, ATimeStopHoldsItOnlyThroughItsOpening)
{
    const int32_t crawler = Crawler(940, CRAWL_GLIDE_Y, 1);
    Step(2);
    TapStop();
    const double x = RealOf(crawler, "x");
    Step(5);
    EXPECT_EQ(RealOf(crawler, "x"), x);
    EXPECT_EQ(RealOf(crawler, "image_speed"), 0);
    RunPastStopOpening();
    ASSERT_EQ(PlayerReal("pause"), 1);
    const double opened = RealOf(crawler, "x");
    Step();
    EXPECT_NEAR(RealOf(crawler, "x"), opened - 2, 1e-9);
}

class GuardianBoltStage : public TestHazardStage
{
  protected:
    void SetUp() override { BootHazards(); }
    int32_t Bolt() { return harness.Create("komainu_thunder", 960, 700, 101); }
};

TEST_F(GuardianBoltStage, ItStandsForTenCountsNarrowsOverTenAndIsGoneAtTwenty)
{
    const int32_t bolt = Bolt();
    for (int step = 1; step <= 19; ++step)
    {
        Step();
        const double width = step < 10 ? 1 : (20 - step) * 0.1;
        ASSERT_NEAR(RealOf(bolt, "image_xscale"), width, 1e-6) << step;
        ASSERT_EQ(RealOf(bolt, "x"), 960);
    }
    Step();
    EXPECT_FALSE(Alive(bolt));
}

TEST_F(GuardianBoltStage, SlowMotionHalvesItsCountAndAPauseOrATimeStopHoldsIt)
{
    SlowMotionOn();
    const int32_t bolt = Bolt();
    Step(30);
    EXPECT_NEAR(RealOf(bolt, "count"), 15, 1e-9);
    EXPECT_NEAR(RealOf(bolt, "image_xscale"), 0.5, 1e-6);
    TapPause();
    const double count = RealOf(bolt, "count");
    Step(5);
    EXPECT_EQ(RealOf(bolt, "count"), count) << "paused";
    TapPause();
    StopPastStartUp();
    const double stopped = RealOf(bolt, "count");
    Step(5);
    EXPECT_EQ(RealOf(bolt, "count"), stopped) << "time stopped";
}
} // namespace
#endif
