// Stage 00's scenery layers and fog bands. The layers are made on the test stage, whose view
// stands still: an anchor d pixels left of the view's edge stands as the view d pixels right
// of the anchor. The fog's cells are those of stage 00's room, where the player is held.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestStage00Looks.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class SceneryStage : public Stage00LooksStage
{
  protected:
    void SetUp() override
    {
        onStage = [this]
        {
            RemovePlacedEnemies();
            harness.SetGlobal("exitem_B", 1); // the time stop is unlocked
        };
        BootLooks();
        if (HasFatalFailure()) return;
        Step(); // the HUD has stored the view's edges
    }
};

TEST_F(SceneryStage, EachLayerFollowsTheViewAtItsOwnRateAndShowsItsTimeStopFrames)
{
    const double left = ViewX();
    ASSERT_EQ(left, 640);
    struct
    {
        const char* object;
        double depth;
        double dx;          // how far the view's edge is right of the anchor
        double x;           // the layer's x then, from the anchor
        double plain, held; // image_index outside and inside the time stop
    } const cases[] = {
        {"stage00_take", 700, 0, 0, 0, 1},
        {"stage00_take", 700, 100, 10, 0, 1},
        {"stage00_take", 700, -100, -10, 0, 1},
        {"stage00_take_front", -500, 0, 0, 0, 3},
        {"stage00_take_front", -500, 100, -30, 0, 3},
        {"stage00_enkei_orrelk", 800, 0, 0, 0, 1},
        {"stage00_enkei_orrelk", 800, 100, 70, 0, 1},
    };
    std::vector<int32_t> layers;
    for (const auto& c : cases)
    {
        // Made at depth 700, as the controller makes the near layer and the distant view.
        const int32_t layer = harness.Create(c.object, left - c.dx, 900, 700);
        EXPECT_EQ(RealOf(layer, "depth"), c.depth) << c.object;
        EXPECT_EQ(RealOf(layer, "pos_x"), left - c.dx);
        layers.push_back(layer);
    }
    Step();
    for (size_t i = 0; i < layers.size(); ++i)
    {
        SCOPED_TRACE(std::string(cases[i].object) + " " + std::to_string(cases[i].dx));
        EXPECT_NEAR(RealOf(layers[i], "x"), left - cases[i].dx + cases[i].x, 1e-9);
        EXPECT_EQ(RealOf(layers[i], "y"), 900);
        // The engine's animation moves the near layer and the distant view on after their end
        // step; the frame shown is the one set there.
        EXPECT_EQ(std::floor(RealOf(layers[i], "image_index")), cases[i].plain);
    }
    StopTime();
    Step();
    for (size_t i = 0; i < layers.size(); ++i)
    {
        SCOPED_TRACE(cases[i].object);
        EXPECT_EQ(std::floor(RealOf(layers[i], "image_index")), cases[i].held);
        EXPECT_NEAR(RealOf(layers[i], "x"), left - cases[i].dx + cases[i].x, 1e-9);
    }
}

TEST_F(SceneryStage, TheFrontLayerShowsTheFrameItsCreationCodeGivesAndItsTimeStopVersion)
{
    const int32_t front = harness.Create("stage00_take_front", 700, 900);
    EXPECT_EQ(RealOf(front, "draw_image_number"), 0);
    EXPECT_EQ(RealOf(front, "image_speed"), 0);
    SetOf(front, "draw_image_number", 2);
    Step();
    EXPECT_EQ(RealOf(front, "image_index"), 2);
    StopTime();
    Step();
    EXPECT_EQ(RealOf(front, "image_index"), 5);
}

TEST_F(SceneryStage, FarOutsideTheViewTheNearAndFrontLayersHoldWhileTheDistantViewFollows)
{
    // Their 32-pixel boxes lie more than 320 pixels right of the view (x 640 to 1280).
    const int32_t take = harness.Create("stage00_take", 2000, 900);
    const int32_t front = harness.Create("stage00_take_front", 2000, 900);
    const int32_t distant = harness.Create("stage00_enkei_orrelk", 2000, 900);
    // And one below the view by more than 180 pixels.
    const int32_t low = harness.Create("stage00_take", 700, 1300);
    SetOf(front, "image_index", 1);
    Step(3);
    EXPECT_EQ(RealOf(take, "x"), 2000);
    EXPECT_EQ(RealOf(low, "x"), 700);
    EXPECT_EQ(RealOf(front, "image_index"), 1); // not set back to its frame 0
    EXPECT_EQ(RealOf(front, "x"), 2000);
    EXPECT_NEAR(RealOf(distant, "x"), 2000 + 0.7 * (640 - 2000), 1e-9);
    // Brought near the view, the near layer jumps to the formula's place from its anchor (and
    // lies far outside again there).
    SetOf(take, "x", 1500);
    Step();
    EXPECT_NEAR(RealOf(take, "x"), 2000 + 0.1 * (640 - 2000), 1e-9);
    Step(2);
    EXPECT_NEAR(RealOf(take, "x"), 2000 + 0.1 * (640 - 2000), 1e-9);
}

TEST_F(SceneryStage, TheLayersUpdateWhileTheGameIsPaused)
{
    TapPause();
    ASSERT_TRUE(Paused());
    const int32_t take = harness.Create("stage00_take", 540, 900);
    const int32_t distant = harness.Create("stage00_enkei_orrelk", 540, 900);
    Step();
    EXPECT_NEAR(RealOf(take, "x"), 550, 1e-9);
    EXPECT_NEAR(RealOf(distant, "x"), 610, 1e-9);
}

TEST_F(SceneryStage, AFogBandEntersItsWindowOnItsSecondStepAndDriftsLeftWhileTimeRuns)
{
    const double left = ViewX();
    struct
    {
        const char* object;
        double depth;
        double made; // its anchor
    } const cases[] = {
        {"stage00_mist", -600, 640},
        {"stage00_mist_back", 720, 640},
        // The formula puts these 30 periods right and 35 left of the window.
        {"stage00_mist_back", 720, 640 + 320 * 30 / 0.8},
        {"stage00_mist", -600, 640 - 320 * 35 / 1.3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.object) + " " + std::to_string(c.made));
        const int32_t band = harness.Create(c.object, c.made, 1440);
        EXPECT_EQ(RealOf(band, "depth"), c.depth);
        EXPECT_EQ(RealOf(band, "image_speed"), 0);
        for (const char* zero : {"temp_x", "space", "count"})
            EXPECT_EQ(RealOf(band, zero), 0) << zero;
        Step();
        // The first step moves it by at most one period from the formula's place (the position
        // is kept in single precision).
        const double formula = RealOf(band, "temp_x");
        EXPECT_LE(std::abs(RealOf(band, "x") - formula), 320 + 0.01);
        EXPECT_EQ(RealOf(band, "count"), 1);
        double last = 0;
        for (int step = 2; step <= 6; ++step)
        {
            Step();
            const double x = RealOf(band, "x");
            EXPECT_GT(x, left - 320);
            EXPECT_LT(x, left);
            if (step > 2)
            {
                EXPECT_NEAR(x, last - 0.25, 1e-9);
            }
            last = x;
        }
        EXPECT_EQ(RealOf(band, "y"), 1440);
        harness.Destroy(band);
    }
}

TEST_F(SceneryStage, PausedTheFogStandsAndDoesNotCountAndInTheTimeStopItDoesNotDrift)
{
    const int32_t band = harness.Create("stage00_mist", 640, 1440);
    Step(3);
    const double x = RealOf(band, "x");
    TapPause();
    Step(3);
    EXPECT_EQ(RealOf(band, "x"), x);
    EXPECT_EQ(RealOf(band, "count"), 3);
    TapPause();
    ASSERT_FALSE(Paused());
    StopTime();
    const double held = RealOf(band, "x");
    const double count = RealOf(band, "count");
    Step(3);
    EXPECT_EQ(RealOf(band, "x"), held);
    EXPECT_EQ(RealOf(band, "count"), count + 3);
}

// In stage 00's room: the fog shows by the pause-map cell the player stands in.
class SceneryFogCells : public Stage00LooksStage
{
  protected:
    void SetUp() override
    {
        onStage = [this]
        {
            for (const char* placed : {"stage00_mist", "stage00_mist_back"})
                for (int32_t id : Instances(placed))
                    harness.Destroy(id);
            harness.Create("stage00_mist", 640, 1440);
            harness.Create("stage00_mist_back", 640, 1440);
        };
        BootLooks(STAGE00_ROOM);
    }

    // The alphas the fog sprite is drawn at in the last frame.
    std::vector<double> FogAlphas()
    {
        std::vector<double> alphas;
        double alpha = 1;
        for (const GameHarnessCall& call : LastFrameCalls({"draw_set_alpha", "draw_sprite"}))
        {
            if (call.name == "draw_set_alpha") alpha = call.args.at(0).real;
            if (call.name == "draw_sprite" && call.args.at(0).real == 726)
            {
                EXPECT_EQ(call.args.at(1).real, 0);
                alphas.push_back(alpha);
            }
        }
        return alphas;
    }
};

TEST_F(SceneryFogCells, TheBandsShowInRow13AtTheEndsOfTheMap)
{
    struct
    {
        int column, row;
        std::vector<double> alphas; // in draw order: the front band's depth is the nearer
    } const cases[] = {
        {6, 13, {0.4, 0.2}}, {0, 13, {0.4, 0.2}}, {13, 13, {0.2}}, {17, 13, {0.2}},
        {7, 13, {}},         {12, 13, {}},        {6, 12, {}},     {13, 14, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.column) + ", " + std::to_string(c.row));
        StepInCell(c.column, c.row);
        ASSERT_EQ(harness.Get("scroll", "map_point_x").real, c.column);
        ASSERT_EQ(harness.Get("scroll", "map_point_y").real, c.row);
        std::vector<double> alphas = FogAlphas();
        for (double& a : alphas)
            a = std::round(a * 10) / 10;
        EXPECT_EQ(alphas, c.alphas);
    }
}
} // namespace
#endif
