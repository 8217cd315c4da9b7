// The slow-motion zoom blur in a stage room: camera 1 keeps to camera 0; without slow motion
// view 0 draws to the screen and nothing is drawn; a full charge's slow motion routes view 0
// into a surface that the GUI-begin pass lays over the window, black first, then an enlarged
// copy at alpha 0.4 about the player's point, which stays in place on the picture; in the last
// step of the fade-out view 0 goes back to the screen; the surface goes with the instance.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/game/objects/effects/ScreenEffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t BLUR_KEY_ATTACK = 90; // Z
constexpr int64_t BLUR_CHARGE_STEPS = 45;
constexpr double BLUR_RED_MAX = 15;

class MotionBlurStage : public ScreenEffectStage
{
  protected:
    double Blur(const char* variable) { return Real("motion_blur", variable); }
    double Player(const char* variable) { return Real("player", variable); }

    // A full charge of the attack button and its release: slow motion starts (slow_red 1).
    void BlurStartSlowMotion()
    {
        harness.SetGlobal("mp", 100);
        harness.PressKey(BLUR_KEY_ATTACK, harness.Frame() + 1, BLUR_CHARGE_STEPS);
        Step(BLUR_CHARGE_STEPS + 1);
        ASSERT_EQ(Player("slow"), 1);
        ASSERT_EQ(Player("slow_red"), 1);
    }
    // The recorded calls of this frame.
    std::vector<GameHarnessCall> BlurCallsNow(const char* builtin)
    {
        std::vector<GameHarnessCall> now;
        for (const GameHarnessCall& call : harness.Calls(builtin))
            if (call.frame == harness.Frame()) now.push_back(call);
        return now;
    }
};

TEST_F(MotionBlurStage, WithoutSlowMotionViewZeroDrawsToTheScreenAndCameraOneKeepsToCameraZero)
{
    BootEffectRoom(false, {"draw_surface_stretched"});
    harness.Create("motion_blur", 0, 0);
    EXPECT_EQ(Blur("stretch_s"), -1);
    EXPECT_EQ(Blur("temp_window_x"), 360);
    // Wherever camera 1 was put, the next draw step puts it on camera 0.
    const double places[][2] = {{0, 0}, {200, 96}, {1000, 500}};
    for (const auto& place : places)
    {
        harness.Call("camera_set_view_pos", {Camera(1), place[0], place[1]});
        ASSERT_EQ(CameraX(1), place[0]);
        Step();
        EXPECT_EQ(CameraX(1), CameraX(0)) << place[0];
        EXPECT_EQ(CameraY(1), CameraY(0)) << place[1];
        EXPECT_EQ(ViewSurface(0), -1);
    }
    EXPECT_EQ(Blur("stretch_s"), -1) << "no surface is made without slow motion";
    EXPECT_TRUE(harness.Calls("draw_surface_stretched").empty());
    // The size check went on in every draw step; only the effect's GUI pass takes it back.
    EXPECT_EQ(Blur("change_resize"), 1);
    EXPECT_EQ(Blur("temp_window_x"), 360);
}

TEST_F(MotionBlurStage, SlowMotionLaysAnEnlargedCopyOverTheViewAboutThePlayersPoint)
{
    BootEffectRoom(true, {"draw_surface_stretched", "surface_create", "draw_rectangle", "draw_set_alpha",
                          "draw_set_colour"});
    if (IsSkipped()) return;
    harness.Create("motion_blur", 0, 0);
    Step();
    harness.ClearCalls();
    BlurStartSlowMotion();
    // The step in which slow_red became 1 made the surface and routed view 0 into it.
    const double surface = Blur("stretch_s");
    ASSERT_TRUE(SurfaceExists(surface));
    EXPECT_EQ(ViewSurface(0), surface);
    std::vector<GameHarnessCall> made;
    for (const GameHarnessCall& call : harness.Calls("surface_create"))
        if (call.result == GameHarnessValue(surface)) made.push_back(call);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].args, (std::vector<GameHarnessValue>{640, 360}));
    EXPECT_EQ(made[0].frame, harness.Frame());

    ASSERT_TRUE(harness.RunUntil([&] { return Player("slow_red") == BLUR_RED_MAX; }, 60, "the full strength"));
    Step();
    ASSERT_EQ(Player("slow_red"), BLUR_RED_MAX);
    // The window (640 x 360, not square) is covered with black, then the two copies are laid.
    const std::vector<GameHarnessValue> window{0, 0, 640, 360, 0};
    int covers = 0;
    for (const GameHarnessCall& rectangle : BlurCallsNow("draw_rectangle"))
        covers += rectangle.args == window;
    EXPECT_EQ(covers, 1);
    EXPECT_EQ(Blur("change_resize"), 0);
    const std::vector<GameHarnessCall> copies = BlurCallsNow("draw_surface_stretched");
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].args, (std::vector<GameHarnessValue>{surface, 0, 0, 640, 360}));
    const double zoom = 1 + BLUR_RED_MAX * 0.004;
    const double px = Player("x") - CameraX(0), py = Player("y") - 32 - CameraY(0);
    const double ox = (640 * zoom - 640) * (px / 640), oy = (360 * zoom - 360) * (py / 360);
    ASSERT_EQ(copies[1].args.size(), 5u);
    EXPECT_EQ(copies[1].args[0], GameHarnessValue(surface));
    EXPECT_DOUBLE_EQ(copies[1].args[1].real, -ox);
    EXPECT_DOUBLE_EQ(copies[1].args[2].real, -oy);
    EXPECT_DOUBLE_EQ(copies[1].args[3].real, 640 * zoom);
    EXPECT_DOUBLE_EQ(copies[1].args[4].real, 360 * zoom);
    // The copy at 0.4, then the alpha back at 1.
    const std::vector<GameHarnessCall> alphas = BlurCallsNow("draw_set_alpha");
    ASSERT_GE(alphas.size(), 2u);
    bool copyAlpha = false;
    for (const GameHarnessCall& alpha : alphas)
        copyAlpha = copyAlpha || alpha.args[0] == GameHarnessValue(0.4);
    EXPECT_TRUE(copyAlpha);

    // The picture: the player's point shows what view 0 drew there, while the enlarged copy
    // moves the rest of the view away from it.
    uint32_t width = 0, height = 0;
    const std::vector<uint8_t> frame = FramePixels("blur", &width, &height);
    ASSERT_EQ(width, 640u);
    ASSERT_EQ(height, 360u);
    auto viewColour = [&](int x, int y) {
        const auto c = static_cast<int64_t>(Builtin("surface_getpixel", {surface, x, y}));
        return std::vector<int>{static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                                static_cast<int>((c >> 16) & 0xFF)};
    };
    auto frameColour = [&](int x, int y) {
        const size_t at = (static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4;
        return std::vector<int>{frame[at], frame[at + 1], frame[at + 2]};
    };
    auto near = [](const std::vector<int>& a, const std::vector<int>& b) {
        for (size_t k = 0; k < 3; ++k)
            if (std::abs(a[k] - b[k]) > 2) return false;
        return true;
    };
    const int cx = static_cast<int>(std::floor(px)), cy = static_cast<int>(std::floor(py));
    EXPECT_TRUE(near(frameColour(cx, cy), viewColour(cx, cy)));
    int moved = 0;
    for (int y = 0; y < 360; y += 8)
        for (int x = 0; x < 640; x += 8)
            moved += !near(frameColour(x, y), viewColour(x, y));
    EXPECT_GT(moved, 0) << "the enlarged copy shows";
}

// In the last step of the fade-out (slow off, slow_red 1) view 0 goes back to the screen,
// one frame before slow_red reaches 0; from then on nothing is drawn.
TEST_F(MotionBlurStage, TheLastFadeOutStepRoutesViewZeroBackToTheScreen)
{
    BootEffectRoom(false, {"draw_surface_stretched"});
    harness.Create("motion_blur", 0, 0);
    Step();
    BlurStartSlowMotion();
    ASSERT_TRUE(harness.RunUntil([&] { return Player("slow") == 0; }, 400, "the end of slow motion"));
    ASSERT_TRUE(harness.RunUntil([&] { return Player("slow_red") <= 2; }, 30, "the fade-out"));
    ASSERT_EQ(Player("slow_red"), 2);
    const double surface = Blur("stretch_s");
    EXPECT_EQ(ViewSurface(0), surface);
    Step(); // slow_red 1 in this step: routed back
    ASSERT_EQ(Player("slow_red"), 1);
    EXPECT_EQ(ViewSurface(0), -1);
    harness.ClearCalls();
    Step(); // slow_red 0: nothing drawn
    ASSERT_EQ(Player("slow_red"), 0);
    EXPECT_EQ(ViewSurface(0), -1);
    EXPECT_TRUE(harness.Calls("draw_surface_stretched").empty());
    EXPECT_TRUE(SurfaceExists(surface)) << "kept for the next slow motion while the instance lives";
}

// The surface goes with the instance: destroyed, or gone with its room; visiting the room
// again and again, with slow motion each time, leaves no surfaces behind.
TEST_F(MotionBlurStage, TheSurfaceGoesWithTheInstanceSoRoomVisitsLeaveNoneBehind)
{
    onStage = [this] { harness.Create("motion_blur", 0, 0); };
    BootEffectRoom(false);
    std::vector<int32_t> during, away;
    for (int visit = 0; visit < 3; ++visit)
    {
        BlurStartSlowMotion();
        ASSERT_TRUE(SurfaceExists(Blur("stretch_s")));
        during.push_back(LiveSurfaces());
        ASSERT_NO_FATAL_FAILURE(VisitRoom(EFFECT_OTHER_ROOM, 2));
        away.push_back(LiveSurfaces());
        ASSERT_NO_FATAL_FAILURE(VisitRoom(EFFECT_ROOM, EFFECT_FADE_STEPS));
    }
    EXPECT_EQ(during[2], during[0]);
    EXPECT_EQ(away[2], away[0]);

    BlurStartSlowMotion();
    const double surface = Blur("stretch_s");
    const int32_t live = LiveSurfaces();
    harness.Destroy(harness.FirstInstance("motion_blur"));
    EXPECT_FALSE(SurfaceExists(surface));
    EXPECT_EQ(LiveSurfaces(), live - 1);
}
} // namespace
#endif
