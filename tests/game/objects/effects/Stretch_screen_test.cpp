// The stretched view in a stage room: view 0 goes into a 640 x 360 surface from the frame after
// the instance is made, the GUI pass lays it over the whole GUI (the picture stays as it was),
// a lost surface is made again, the window-size check keeps the window's height, and the
// surface goes with the instance, whether it is destroyed or its room ends.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/game/objects/effects/ScreenEffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// The HUD and the clock lie above this row of the picture.
constexpr int STRETCH_TEST_BELOW_HUD = 80;

class StretchScreenStage : public ScreenEffectStage
{
  protected:
    double Stretch(const char* variable) { return Real("Stretch_screen", variable); }
};

TEST_F(StretchScreenStage, ViewZeroIsDrawnIntoItsSurfaceAndLaidOverTheWholeGui)
{
    BootEffectRoom(true, {"surface_create", "draw_surface_stretched", "draw_clear_alpha"});
    if (IsSkipped()) return;
    uint32_t width = 0, height = 0;
    const std::vector<uint8_t> plain = FramePixels("plain", &width, &height);
    ASSERT_EQ(width, 640u);
    ASSERT_EQ(height, 360u);

    harness.ClearCalls();
    const int32_t id = harness.Create("Stretch_screen", 0, 0);
    ASSERT_NE(id, NOONE);
    EXPECT_EQ(Stretch("stretch_s"), -1);
    Step();
    // The first draw step makes the surface and routes view 0 into it; the GUI pass of that
    // frame already lays the new surface over the GUI.
    const double surface = Stretch("stretch_s");
    ASSERT_EQ(harness.Calls("surface_create").size(), 1u);
    EXPECT_EQ(harness.Calls("surface_create")[0].args, (std::vector<GameHarnessValue>{640, 360}));
    EXPECT_EQ(ViewSurface(0), surface);
    const std::vector<GameHarnessValue> shown{surface, 0, 0, 640, 360};
    ASSERT_EQ(harness.Calls("draw_surface_stretched").size(), 1u);
    EXPECT_EQ(harness.Calls("draw_surface_stretched")[0].args, shown);

    // From the next frame view 0 draws into the surface, and the GUI shows it 1:1 over the
    // 640 x 360 window: below the HUD the picture is what view 0 drew, and that is the stage.
    Step(2);
    EXPECT_EQ(harness.Calls("surface_create").size(), 1u);
    EXPECT_EQ(harness.Calls("draw_surface_stretched").back().args, shown);
    const std::vector<uint8_t> stretched = FramePixels("stretched", &width, &height);
    ASSERT_EQ(stretched.size(), plain.size());
    int differing = 0, stage = 0, samples = 0;
    for (int y = STRETCH_TEST_BELOW_HUD; y < 360; y += 16)
        for (int x = 0; x < 640; x += 16)
        {
            const auto colour = static_cast<int64_t>(Builtin("surface_getpixel", {surface, x, y}));
            const size_t at = (static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4;
            for (int k = 0; k < 3; ++k)
            {
                const int drawn = static_cast<int>((colour >> (8 * k)) & 0xFF);
                differing += std::abs(drawn - stretched[at + k]) > 2;
                stage += std::abs(drawn - plain[at + k]) <= 2;
                ++samples;
            }
        }
    EXPECT_EQ(differing, 0);
    // All but the player's animation is the stage as drawn without the effect.
    EXPECT_GT(stage, samples * 9 / 10) << "the surface holds the stage";
}

TEST_F(StretchScreenStage, ALostSurfaceIsMadeAgainAndViewZeroPointedAtTheNewOne)
{
    BootEffectRoom(false, {"surface_create", "draw_surface_stretched"});
    harness.Create("Stretch_screen", 0, 0);
    Step(2);
    const double first = Stretch("stretch_s");
    ASSERT_TRUE(SurfaceExists(first));
    harness.Call("surface_free", {first});
    harness.ClearCalls();
    Step();
    const double second = Stretch("stretch_s");
    EXPECT_NE(second, first);
    EXPECT_TRUE(SurfaceExists(second));
    EXPECT_EQ(ViewSurface(0), second);
    ASSERT_EQ(harness.Calls("surface_create").size(), 1u);
    EXPECT_EQ(harness.Calls("surface_create")[0].args, (std::vector<GameHarnessValue>{640, 360}));
    ASSERT_EQ(harness.Calls("draw_surface_stretched").size(), 1u);
    EXPECT_EQ(harness.Calls("draw_surface_stretched")[0].args[0], GameHarnessValue(second));
}

// The size check keeps the width and at once the height in one variable, so on a window that
// is not square it finds a change in every draw step: every GUI pass clears its target, then
// clears it again and draws the surface.
TEST_F(StretchScreenStage, TheSizeCheckKeepsTheHeightSoEveryGuiPassClearsTwice)
{
    BootEffectRoom(false, {"draw_clear_alpha"});
    ASSERT_EQ(Builtin("window_get_width"), 640);
    ASSERT_EQ(Builtin("window_get_height"), 360);
    harness.Create("Stretch_screen", 0, 0);
    EXPECT_EQ(Stretch("temp_window_x"), 360);
    EXPECT_EQ(Stretch("change_resize"), 0);
    Step();
    harness.ClearCalls();
    for (int frame = 0; frame < 3; ++frame)
    {
        Step();
        EXPECT_EQ(Stretch("temp_window_x"), 360);
        EXPECT_EQ(Stretch("change_resize"), 0) << "the GUI pass took it back";
    }
    const std::vector<GameHarnessCall> clears = harness.Calls("draw_clear_alpha");
    ASSERT_EQ(clears.size(), 6u);
    for (const GameHarnessCall& clear : clears)
        EXPECT_EQ(clear.args, (std::vector<GameHarnessValue>{0, 0}));
}

// The surface goes with the instance: destroyed, or gone with its room. Visiting the room
// again and again, with a new instance each time, leaves no surfaces behind.
TEST_F(StretchScreenStage, TheSurfaceGoesWithTheInstanceSoRoomVisitsLeaveNoneBehind)
{
    onStage = [this] { harness.Create("Stretch_screen", 0, 0); };
    BootEffectRoom(false);
    const double kept = Stretch("stretch_s");
    ASSERT_TRUE(SurfaceExists(kept));
    const int32_t live = LiveSurfaces();
    ASSERT_NO_FATAL_FAILURE(ExpectRoomVisitsKeepSurfaces(live));
    EXPECT_FALSE(SurfaceExists(kept));

    const double surface = Stretch("stretch_s");
    harness.Destroy(harness.FirstInstance("Stretch_screen"));
    EXPECT_FALSE(SurfaceExists(surface));
    EXPECT_EQ(LiveSurfaces(), live - 1);
    // View 0 draws to the screen again: nothing makes a new surface.
    Step(2);
    EXPECT_EQ(LiveSurfaces(), live - 1);
    EXPECT_FALSE(SurfaceExists(ViewSurface(0)));
}
} // namespace
#endif
