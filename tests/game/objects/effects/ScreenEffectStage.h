// ScreenEffectStage: the stand-in's quick-test profile brought to a stub stage room (room 8)
// with everything the rooms place kept (the player, the pause screen, the HUD and the input
// object) and with the views 1-3 the stage rooms hold beside view 0; the screen-effect objects
// are made there as a room would place them (instance_create_depth). Frames may be drawn
// through offscreen OpenGL; views, cameras and surfaces are read through the game's built-ins.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Files/Graphics/Graphics_Surface.h"
#include "game/Game_Table.h"
#include "host/window/window.h"
#include "tests/support/GameHarness.h"
#include "tests/support/TestImages.h"

#ifdef PONDREL_STANDIN_DIR
class ScreenEffectStage : public ::testing::Test
{
  protected:
    static constexpr int32_t EFFECT_ROOM = 8;
    static constexpr int32_t EFFECT_OTHER_ROOM = 9;
    static constexpr int32_t NOONE = -4;
    // The stage's black fade at the room's start is over after this many steps.
    static constexpr int64_t EFFECT_FADE_STEPS = 21;

    // Boots, comes to room 8 and runs until its fade has cleared. With `picture` frames are
    // drawn (the test is skipped without a video subsystem: check IsSkipped()).
    void BootEffectRoom(bool picture, const std::vector<std::string>& record = {})
    {
        if (picture)
        {
            if (!hostwin::VideoInit()) GTEST_SKIP() << "no video subsystem";
            hostwin::VideoQuit();
        }
        GameHarnessOptions options;
        options.gameFile = std::string(PONDREL_STANDIN_DIR) + "/quick-test/data.win";
        options.install = Game_Install;
        options.picture = picture;
        options.record = record;
        harness.OnRoomStart([this](int32_t room) {
            if (onRoom) onRoom(room);
        });
        ASSERT_TRUE(harness.Boot(options));
        ASSERT_TRUE(harness.RunUntilRoom(15, 120));
        ASSERT_TRUE(harness.GotoRoom(EFFECT_ROOM));
        ASSERT_TRUE(harness.RunUntilRoom(EFFECT_ROOM, 5));
        Step(EFFECT_FADE_STEPS);
    }

    void Step(int64_t frames = 1) { ASSERT_EQ(harness.Run(frames), frames); }
    double Real(const char* object, const char* variable) { return harness.Get(object, variable).real; }
    double Builtin(const char* name, const std::vector<GameHarnessValue>& args = {})
    {
        return harness.Call(name, args).real;
    }
    int32_t Camera(int32_t view) { return static_cast<int32_t>(Builtin("view_get_camera", {view})); }
    double CameraX(int32_t view) { return Builtin("camera_get_view_x", {Camera(view)}); }
    double CameraY(int32_t view) { return Builtin("camera_get_view_y", {Camera(view)}); }
    int32_t ViewSurface(int32_t view) { return static_cast<int32_t>(Builtin("view_get_surface_id", {view})); }
    bool ViewVisible(int32_t view) { return Builtin("view_get_visible", {view}) == 1; }
    bool SurfaceExists(double surface) { return Builtin("surface_exists", {surface}) == 1; }
    static int32_t LiveSurfaces() { return Surface_Count(); }

    // The last frame drawn, as RGBA pixels (width x height of them); empty when none was saved.
    std::vector<uint8_t> FramePixels(const std::string& name, uint32_t* width, uint32_t* height)
    {
        const std::string path = harness.Folder() + "/" + name + ".png";
        if (!harness.SavePng(path)) return {};
        return TestImages_ReadPng(path, width, height);
    }

    // Runs after each room start, before that room's first step (set before the boot).
    std::function<void(int32_t)> onRoom;
    GameHarness harness;
};
#endif
