// ScreenEffectStage: the HUD stage's boot brought to a stub stage room (room 8) with everything
// the rooms place kept (the player, the pause screen, the HUD and the input object) and with the
// views 1-3 the stage rooms hold beside view 0; the screen-effect objects are made there as a
// room would place them (instance_create_depth). Frames may be drawn through offscreen OpenGL;
// views, cameras and surfaces are read through the game's built-ins.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Files/Graphics/Graphics_Surface.h"
#include "tests/support/GameHarness.h"
#include "tests/support/TestHudStage.h"
#include "tests/support/TestImages.h"

#ifdef PONDREL_STANDIN_DIR
class ScreenEffectStage : public TestHudStage
{
  protected:
    static constexpr int32_t EFFECT_ROOM = LOOK_ROOM;
    static constexpr int32_t EFFECT_OTHER_ROOM = 9;
    // The stage's black fade at the room's start is over after this many steps.
    static constexpr int64_t EFFECT_FADE_STEPS = 21;

    // Boots, comes to room 8 and runs until its fade has cleared. With `drawn` frames are
    // drawn (the test is skipped without a video subsystem: check IsSkipped()). `onStage`
    // runs at every start of room 8, before that room's first step (set before the boot).
    void BootEffectRoom(bool drawn, const std::vector<std::string>& record = {})
    {
        picture = drawn;
        stageRoom = EFFECT_ROOM;
        BootHud(record);
        if (IsSkipped() || HasFatalFailure()) return;
        Step(EFFECT_FADE_STEPS);
    }

    // Goes to the room and runs `steps` steps in it.
    void VisitRoom(int32_t room, int64_t steps)
    {
        ASSERT_TRUE(harness.GotoRoom(room));
        ASSERT_TRUE(harness.RunUntilRoom(room, 5));
        Step(steps);
    }

    // Leaves room 8 for room 9 and comes back, three times, two steps into each stay: the live
    // surfaces are as many at every stay away as at the first, and `live` at every return.
    // `away` checks more at each stay away.
    void ExpectRoomVisitsKeepSurfaces(int32_t live, const std::function<void()>& away = {})
    {
        int32_t awayLive = -1;
        for (int visit = 0; visit < 3; ++visit)
        {
            ASSERT_NO_FATAL_FAILURE(VisitRoom(EFFECT_OTHER_ROOM, 2));
            if (awayLive < 0) awayLive = LiveSurfaces();
            EXPECT_EQ(LiveSurfaces(), awayLive) << "visit " << visit;
            if (away) away();
            ASSERT_NO_FATAL_FAILURE(VisitRoom(EFFECT_ROOM, 2));
            EXPECT_EQ(LiveSurfaces(), live) << "visit " << visit;
        }
    }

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
};
#endif
