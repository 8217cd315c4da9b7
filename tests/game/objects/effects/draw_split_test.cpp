// Split views in a stage room: the first frame turns views 1 and 2 on and routes them into
// their 1028 x 512 surfaces (the picture on the screen stays that of view 0), view 2's camera
// stands up and left of the pause screen's position, shifted by the arrow keys, the layers
// follow the camera of the view drawn last ("tile_map3" at half its x), view 3 goes into the
// small surface, and the surfaces go with the instance, which hides views 1 and 2 again.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/game/objects/effects/ScreenEffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t SPLIT_TEST_KEY_RIGHT = 39, SPLIT_TEST_KEY_UP = 38;
// The HUD and the clock lie above this row of the picture.
constexpr int SPLIT_TEST_BELOW_HUD = 80;

class DrawSplitStage : public ScreenEffectStage
{
  protected:
    double Split(const char* variable) { return Real("draw_split", variable); }
    double Scroll(const char* variable) { return Real("scroll", variable); }
    double LayerX(const char* layer) { return Builtin("layer_get_x", {Builtin("layer_get_id", {layer})}); }
    double LayerY(const char* layer) { return Builtin("layer_get_y", {Builtin("layer_get_id", {layer})}); }
};

TEST_F(DrawSplitStage, ViewsOneAndTwoAreDrawnIntoTheirSurfacesInTheFirstFrame)
{
    BootEffectRoom(true, {"surface_create", "draw_surface_general", "view_set_visible"});
    if (IsSkipped()) return;
    // The room's warp gate and save point animate from frame to frame: they go, so the two
    // pictures below differ only where the split views would.
    for (const char* animated : {"warp", "save_object"})
        if (harness.FirstInstance(animated) != NOONE) harness.Destroy(harness.FirstInstance(animated));
    // The pause screen's draw moves its object to (0, 0) in view 0, so views 1 and 2 would
    // read their camera from there: hidden, it keeps the camera point its step leaves.
    harness.Set("scroll", "visible", 0);
    uint32_t width = 0, height = 0;
    ASSERT_FALSE(ViewVisible(1));
    ASSERT_FALSE(ViewVisible(2));
    ASSERT_FALSE(ViewVisible(3));
    harness.ClearCalls();
    harness.Create("draw_split", 0, 0);
    const std::vector<GameHarnessCall> made = harness.Calls("surface_create");
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0].args, (std::vector<GameHarnessValue>{16, 16}));
    EXPECT_EQ(made[1].args, (std::vector<GameHarnessValue>{1028, 512}));
    EXPECT_EQ(made[2].args, (std::vector<GameHarnessValue>{1028, 512}));
    const double view1 = Split("view1"), view2 = Split("view2"), small = Split("view_temp");
    Step();
    // Only view 0 was visible at the frame's start; views 1 and 2 were drawn in it as well.
    EXPECT_EQ(Split("draw_count"), 3);
    EXPECT_TRUE(ViewVisible(1));
    EXPECT_TRUE(ViewVisible(2));
    EXPECT_FALSE(ViewVisible(3));
    EXPECT_EQ(ViewSurface(0), -1);
    EXPECT_EQ(ViewSurface(1), view1);
    EXPECT_EQ(ViewSurface(2), view2);
    EXPECT_EQ(ViewSurface(3), small);
    // The small surface's empty part, once per view drawn.
    const std::vector<GameHarnessCall> parts = harness.Calls("draw_surface_general");
    ASSERT_EQ(parts.size(), 3u);
    const std::vector<GameHarnessValue> empty{small, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16777215, 16777215, 16777215,
                                              16777215, 1};
    EXPECT_EQ(parts[0].args, empty);

    // The views drawn into the surfaces show the room around their cameras; the screen shows
    // view 0 alone, as without the instance, also once view 2's camera is shifted away (up).
    harness.PressKey(SPLIT_TEST_KEY_UP, harness.Frame() + 1, 20);
    Step(21);
    ASSERT_EQ(Split("testy"), -60);
    const auto viewPixel = [&](double surface, int x, int y) {
        return static_cast<int64_t>(Builtin("surface_getpixel", {surface, x, y}));
    };
    bool drawn = false;
    for (int y = 0; y < 512 && !drawn; y += 16)
        for (int x = 0; x < 1028 && !drawn; x += 16)
            drawn = viewPixel(view1, x, y) != 0 && viewPixel(view2, x, y) != 0;
    EXPECT_TRUE(drawn) << "views 1 and 2 drew into their surfaces";
    const std::vector<uint8_t> split = FramePixels("split", &width, &height);
    ASSERT_EQ(width, 640u);
    harness.Destroy(harness.FirstInstance("draw_split"));
    EXPECT_FALSE(ViewVisible(1));
    EXPECT_FALSE(ViewVisible(2));
    Step();
    const std::vector<uint8_t> plain = FramePixels("plain", &width, &height);
    ASSERT_EQ(split.size(), plain.size());
    // Left out: the HUD above row 80 and the player's animated figure.
    const int px = static_cast<int>(Real("player", "x") - CameraX(0));
    const int py = static_cast<int>(Real("player", "y") - CameraY(0));
    int differing = 0;
    for (int y = SPLIT_TEST_BELOW_HUD; y < 360; ++y)
        for (int x = 0; x < 640; ++x)
        {
            if (std::abs(x - px) <= 32 && y >= py - 80 && y <= py + 16) continue;
            const size_t at = (static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4;
            for (int k = 0; k < 3; ++k)
                differing += std::abs(static_cast<int>(split[at + k]) - static_cast<int>(plain[at + k])) > 2;
        }
    EXPECT_EQ(differing, 0);
}

// View 2's camera stands at (scroll.x - 320, scroll.y - 180) plus the offsets of the arrow
// keys, which are tested in the draw-begin of every view drawn: three views a frame. The
// layers lie where the camera of the last placement puts them: "background" at its x and y,
// "tile_map3" at half its x and at its y.
TEST_F(DrawSplitStage, ViewTwosCameraFollowsThePauseScreenAndTheArrowKeysShiftIt)
{
    BootEffectRoom(false);
    harness.Create("draw_split", 0, 0);
    Step(2);
    EXPECT_EQ(CameraX(2), Scroll("x") - 320);
    EXPECT_EQ(CameraY(2), Scroll("y") - 180);
    EXPECT_EQ(LayerX("background"), CameraX(2));
    EXPECT_EQ(LayerY("background"), CameraY(2));
    EXPECT_EQ(LayerX("tile_map3"), CameraX(2) / 2);
    EXPECT_EQ(LayerY("tile_map3"), CameraY(2));

    harness.PressKey(SPLIT_TEST_KEY_RIGHT, harness.Frame() + 1, 10);
    Step(10);
    // Held in 10 frames of three views each; the camera was placed in the second view's
    // draw-begin of the last of them, after that frame's first press.
    EXPECT_EQ(Split("testx"), 30);
    EXPECT_EQ(Split("testy"), 0);
    EXPECT_EQ(CameraX(2), Scroll("x") - 320 + 28);
    Step();
    EXPECT_EQ(Split("testx"), 30);
    EXPECT_EQ(CameraX(2), Scroll("x") - 320 + 30);
    EXPECT_EQ(CameraY(2), Scroll("y") - 180);
    EXPECT_EQ(LayerX("tile_map3"), CameraX(2) / 2);
}

// The step makes a lost view surface again; the small one is made only at creation.
TEST_F(DrawSplitStage, TheStepMakesLostViewSurfacesAgain)
{
    BootEffectRoom(false);
    harness.Create("draw_split", 0, 0);
    Step();
    const double view1 = Split("view1"), small = Split("view_temp");
    harness.Call("surface_free", {view1});
    harness.Call("surface_free", {small});
    Step();
    EXPECT_NE(Split("view1"), view1);
    EXPECT_TRUE(SurfaceExists(Split("view1")));
    EXPECT_EQ(ViewSurface(1), Split("view1"));
    EXPECT_EQ(Split("view_temp"), small);
    EXPECT_FALSE(SurfaceExists(small));
}

// The three surfaces go with the instance: destroyed, or gone with its room; room visits
// with a new instance each time leave no surfaces behind.
TEST_F(DrawSplitStage, TheSurfacesGoWithTheInstanceSoRoomVisitsLeaveNoneBehind)
{
    onStage = [this] { harness.Create("draw_split", 0, 0); };
    BootEffectRoom(false);
    const int32_t live = LiveSurfaces();
    ASSERT_NO_FATAL_FAILURE(ExpectRoomVisitsKeepSurfaces(live, [this] { EXPECT_FALSE(ViewVisible(1)); }));
    const double surfaces[] = {Split("view1"), Split("view2"), Split("view_temp")};
    harness.Destroy(harness.FirstInstance("draw_split"));
    for (double surface : surfaces)
        EXPECT_FALSE(SurfaceExists(surface));
    EXPECT_EQ(LiveSurfaces(), live - 3);
    // Without their surfaces views 1 and 2 would draw over view 0: they are hidden again.
    EXPECT_FALSE(ViewVisible(1));
    EXPECT_FALSE(ViewVisible(2));
    Step(2);
    EXPECT_EQ(LiveSurfaces(), live - 3);
}
} // namespace
#endif
