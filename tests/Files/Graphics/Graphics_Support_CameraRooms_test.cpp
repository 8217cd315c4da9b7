// Cameras in a written game of the camera-and-layer format, run through the loader and the frame
// loop on the null device: the rooms' view cameras, their live copies, camera scripts, the view
// events through a rotated camera, and game end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Files/Code/Code_GC.h"
#include "Files/Graphics/Graphics_Support.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Events.h"
#include "Files/Room/Room_Frame.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Script/Script_Main.h"
#include "Pondrel.h"
#include "host/gfx/gfx_null.h"
#include "tests/support/GameHarness.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestValues.h"

namespace
{
constexpr int32_t OUTSIDE_VIEW = 1;

gfx::GfxDevice* MakeNull()
{
    gfx::NullDeviceOptions options;
    options.containingOutputResult = gfx::kOk;
    options.refreshRate = 60.0f;
    return gfx::CreateNullDevice(options);
}

class CameraRooms : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        TestDisplay_Reset();
        GR_Display_SetDeviceFactory(MakeNull, false);
        GR_Display_InstallHooks();
        ASSERT_TRUE(GR_Display_Init(nullptr, 8, 8, GR_DISPLAY_VSYNC));
        g_Display.refreshRate = 60.0f;
        Cameras_InstallHooks();
        code.SetAction(OUTSIDE_VIEW, [this](CInstance* self, CInstance*) { outside.push_back(self->id); });
    }
    void TearDown() override
    {
        Room_ReleaseLive();
        RoomHooks = RoomSystemHooks{};
        Mainloop_Reset();
        RoomEvents_Reset();
        Run_Command_Reset();
        Run_ResetState();
        Object_ResetEventGlobals();
        Runner = RunnerGlobals{};
        RoomSwitchCode = ROOM_SWITCH_NONE;
        CurrentRoomIndex = -1;
        Cameras_Reset();
        Surface_Reset();
        RoomFrame_Reset();
        // A collector game's script objects go now, while the collector still knows it is on.
        if (GC_Enabled) GC_FreeAllObjects();
        GC_Enabled = false;
        TestDisplay_Reset();
        Window_ResetQuit();
    }

    // Loads and starts the game: its first room's view-0 camera and the camera-script instance.
    void StartWithCamera(const GameDataDescription& d, CCamera** camera, CInstance** host)
    {
        ASSERT_TRUE(game.Load(GameData_Write(d)));
        ASSERT_TRUE(Script_Prepare());
        Mainloop_Prepare();
        *camera = g_CameraManager.GetCamera(CurrentRoom->views[0].cameraId);
        ASSERT_NE(*camera, nullptr);
        *host = g_CameraManager.GetScriptInstance();
        ASSERT_NE(*host, nullptr);
    }

    // One 200 x 200 room with view 0 showing (0, 0, 100, 100); two watchers with the
    // outside-view-0 event: one near the top-left corner, one above the view's top edge.
    GameDataDescription Game()
    {
        GameDataDescription d = TestGameData::Describe();
        d.general.roomOrder = {0};
        GDObject watcher;
        watcher.name = "watcher";
        watcher.events = {{7, OTHER_OUTSIDE_VIEW_0, {OUTSIDE_VIEW}}};
        d.objects = {watcher};
        d.scripts.push_back(GDScript{true, "camera_script", TestCode::Script(0)});
        GDRoom room;
        room.name = "rm_view";
        room.width = 200;
        room.height = 200;
        room.recordFormat = 0;
        room.viewsEnabled = true;
        GDRoomView view;
        view.visible = true;
        view.wview = view.hview = 100;
        view.wport = view.hport = 100;
        room.views = {view};
        GDRoomInstance corner;
        corner.object = 0;
        corner.id = 100001;
        corner.x = corner.y = 5;
        GDRoomInstance above = corner;
        above.id = 100002;
        above.x = 50;
        above.y = -15;
        room.instances = {corner, above};
        d.rooms = {room};
        return d;
    }

    TestClock clock;
    TestCode code;
    CapturedConsole console;
    TestGameData game;
    std::vector<int32_t> outside;
};
} // namespace

TEST_F(CameraRooms, ARotatedViewTestsOutsideViewThroughItsCamera)
{
    ASSERT_TRUE(game.Load(GameData_Write(Game())));
    ASSERT_TRUE(g_CameraMode);
    // Loading made the room's view camera, then the default camera above it.
    const int32_t definitionCamera = Room_Get(0)->views[0].cameraId;
    ASSERT_NE(g_CameraManager.GetCamera(definitionCamera), nullptr);
    EXPECT_GT(g_DefaultCameraID, definitionCamera);

    Mainloop_Prepare();
    ASSERT_NE(CurrentRoom, nullptr);
    const int32_t liveCamera = CurrentRoom->views[0].cameraId;
    CCamera* camera = g_CameraManager.GetCamera(liveCamera);
    ASSERT_NE(camera, nullptr);
    EXPECT_NE(liveCamera, definitionCamera);
    EXPECT_GT(liveCamera, g_DefaultCameraID);
    EXPECT_EQ(g_CameraManager.GetViewTableCamera(0), g_CameraManager.GetCamera(g_DefaultCameraID));
    EXPECT_EQ(g_CameraManager.GetViewTableCamera(1), camera);
    EXPECT_NE(ScriptHostInstances[SCRIPT_HOST_CAMERA], nullptr);

    // Unrotated: only the instance above the view is outside it.
    Runner.runningFlag = true;
    Mainloop_Process();
    EXPECT_EQ(outside, (std::vector<int32_t>{100002}));

    // Turned by 45 degrees about its centre, the view leaves the corner out and takes in the
    // point above its old top edge.
    outside.clear();
    camera->SetAngle(45.0f);
    camera->rebuild = true;
    Mainloop_Process();
    EXPECT_EQ(outside, (std::vector<int32_t>{100001}));

    // Game end frees the live room's camera and the camera-script instance; the room's own
    // camera and the default camera stay for the next start.
    EndGame();
    EXPECT_EQ(g_CameraManager.GetCamera(liveCamera), nullptr);
    EXPECT_NE(g_CameraManager.GetCamera(definitionCamera), nullptr);
    EXPECT_NE(g_CameraManager.GetCamera(g_DefaultCameraID), nullptr);
    EXPECT_EQ(ScriptHostInstances[SCRIPT_HOST_CAMERA], nullptr);
    EXPECT_EQ(g_CameraManager.GetViewTableCamera(1), nullptr);
}

TEST_F(CameraRooms, CameraScriptsRunOnTheCameraInstanceWithTheCameraAsEventObject)
{
    CCamera* camera = nullptr;
    CInstance* host = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartWithCamera(Game(), &camera, &host));
    EXPECT_EQ(ScriptHostInstances[SCRIPT_HOST_CAMERA], host); // a root of the collector

    const float before = camera->GetX();
    camera->target = 100001;
    camera->updateScript = 0;
    camera->beginScript = 0;
    camera->endScript = -1;
    CurrentEventObject = 12;
    code.ClearCalls();
    camera->Update(); // the script replaces following
    camera->RunBeginScript();
    camera->RunEndScript();
    const std::vector<RecordedCall>& calls = code.Calls();
    ASSERT_EQ(calls.size(), 2u);
    for (const RecordedCall& call : calls)
    {
        EXPECT_EQ(call.function, TestCode::Script(0));
        EXPECT_EQ(call.self, host);
        EXPECT_EQ(call.other, host);
        EXPECT_EQ(call.eventObject, camera->GetID());
        EXPECT_EQ(call.argc, 0);
    }
    EXPECT_EQ(CurrentEventObject, 12);
    EXPECT_EQ(camera->GetX(), before);

    // A room change frees the old room's camera copy and makes a fresh one from the room's
    // own camera in the slot that became free.
    const int32_t oldId = camera->GetID();
    SwitchRoom(0);
    EXPECT_EQ(CurrentRoom->views[0].cameraId, oldId);
    const CCamera* fresh = g_CameraManager.GetCamera(oldId);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->updateScript, -1);
    EXPECT_EQ(g_CameraManager.GetSlot(oldId + 1), nullptr);
}

TEST_F(CameraRooms, CameraScriptsRunOnTheGlobalInstanceWhenTheCollectorIsOn)
{
    GameDataDescription d = Game();
    d.general.flags |= GAMEINFO_FLAG_GENERATIONAL_GC;
    CCamera* camera = nullptr;
    CInstance* host = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartWithCamera(d, &camera, &host));
    ASSERT_TRUE(GC_Enabled);
    camera->updateScript = 0;
    camera->beginScript = 0;
    camera->endScript = 0;
    code.ClearCalls();

    // One drawn frame: the update script in the view update, the begin and end scripts around
    // the view.
    DrawRoom();
    std::vector<RecordedCall> scripts;
    for (const RecordedCall& call : code.Calls())
        if (call.function == TestCode::Script(0)) scripts.push_back(call);
    ASSERT_EQ(scripts.size(), 3u);
    for (const RecordedCall& call : scripts)
    {
        EXPECT_NE(call.self, nullptr);
        EXPECT_NE(call.self, host);
        EXPECT_EQ(call.other, call.self);
        EXPECT_EQ(call.eventObject, camera->GetID());
    }
}

TEST_F(CameraRooms, ApplyingACameraSetsTheDeviceMatricesAndTheViewAreaFromItsInverse)
{
    ASSERT_TRUE(game.Load(GameData_Write(Game())));
    Mainloop_Prepare();
    CCamera* camera = g_CameraManager.GetCamera(CurrentRoom->views[0].cameraId);
    ASSERT_NE(camera, nullptr);
    camera->SetAngle(30.0f);
    camera->rebuild = true;
    camera->Apply();
    EXPECT_FALSE(camera->GetRebuild());

    float view[16], projection[16];
    GR_GetMatrix(GR_MATRIX_VIEW, view);
    GR_GetMatrix(GR_MATRIX_PROJECTION, projection);
    EXPECT_EQ(std::memcmp(view, camera->viewMat.m, sizeof view), 0);
    for (int i = 0; i < 16; ++i)
    {
        // Room y grows downwards: the projection's second column is negated.
        const float want = (i % 4 == 1) ? -camera->projMat.m[i] : camera->projMat.m[i];
        EXPECT_EQ(projection[i], want) << i;
    }
    // The 100 x 100 view at (0, 0) turned by 30 degrees: its bounding rectangle reaches
    // 18.3 beyond each edge.
    const GR_ViewArea& area = GR_GetViewArea();
    EXPECT_EQ(area.left, -18);
    EXPECT_EQ(area.top, -18);
    EXPECT_EQ(area.right, 118);
    EXPECT_EQ(area.bottom, 118);

    // A perspective camera culls against the whole room.
    camera->BuildPerspective(50.0f, 50.0f);
    camera->Apply();
    EXPECT_EQ(GR_GetViewArea().left, 0);
    EXPECT_EQ(GR_GetViewArea().right, 200);
    EXPECT_EQ(GR_GetViewArea().bottom, 200);
}

TEST_F(CameraRooms, APersistentRoomKeepsItsCameraCopyUntilTheGameEnds)
{
    GameDataDescription d = Game();
    d.rooms[0].persistent = true;
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    Mainloop_Prepare();
    const int32_t id = CurrentRoom->views[0].cameraId;
    CCamera* camera = g_CameraManager.GetCamera(id);
    ASSERT_NE(camera, nullptr);
    camera->SetX(42.0f);

    // Leaving and re-entering the kept room: the same camera, still where the game left it.
    SwitchRoom(0);
    EXPECT_EQ(CurrentRoom->views[0].cameraId, id);
    ASSERT_EQ(g_CameraManager.GetCamera(id), camera);
    EXPECT_EQ(camera->GetX(), 42.0f);
    EXPECT_EQ(g_CameraManager.GetViewTableCamera(1), camera);

    // The game's end deletes the kept room, and its camera goes with it.
    EndGame();
    EXPECT_EQ(g_CameraManager.GetSlot(id), nullptr);
}

// A view camera whose update script destroys it, in a running game: the frame that runs the
// script goes on without the camera (the view is not drawn), and later frames too.
TEST(CameraUpdateScript, DestroyingItsOwnCameraEndsTheUpdateAndTheFramesGoOn)
{
    TestCode code;
    TestGameData data;
    struct Seen
    {
        int32_t scriptRuns = 0;
        int32_t draws = 0;
    };
    static Seen seen;
    seen = Seen{};
    code.SetAction(TestCode::Script(0),
                   [](CInstance*, CInstance*)
                   {
                       ++seen.scriptRuns;
                       testbuiltins::CallReal("camera_destroy", {testvalues::Real(CurrentEventObject)});
                   });
    code.SetAction(0, [](CInstance*, CInstance*) { ++seen.draws; });

    GameHarness harness;
    GameDataDescription d = TestGameData::Describe();
    d.general.projectName = "CameraDropGame";
    d.general.major = 2;
    d.general.width = d.general.height = 64;
    d.general.roomOrder = {0};
    d.scripts = {GDScript{true, "scr_drop_camera", TestCode::Script(0)}};
    GDObject drawer;
    drawer.name = "obj_drawer";
    drawer.events = {{8, 0, {0}}};
    d.objects = {drawer};
    GDRoom room;
    room.name = "rm_view";
    room.width = room.height = 64;
    room.speed = 60;
    room.recordFormat = 0;
    room.viewsEnabled = true;
    GDRoomView view;
    view.visible = true;
    view.wview = view.hview = view.wport = view.hport = 64;
    room.views = {view};
    GDRoomInstance at;
    at.object = 0;
    at.id = 100001;
    room.instances = {at};
    d.rooms = {room};
    std::vector<uint8_t> image = GameData_Write(d);
    const std::string path = harness.Folder() + "/game/data.win";
    TempFolder::Write(path, std::string(image.begin(), image.end()));

    ASSERT_TRUE(harness.Boot(path));
    const GameHarnessValue camera = harness.Call("view_get_camera", {0});
    ASSERT_TRUE(camera.IsReal());
    ASSERT_GE(camera.real, 0);
    harness.Call("camera_set_update_script", {camera, 0});
    harness.Run(1);
    EXPECT_EQ(seen.scriptRuns, 1);
    EXPECT_EQ(harness.Call("camera_get_update_script", {camera}), GameHarnessValue(-1))
        << "the camera is gone";
    const int32_t drawsBefore = seen.draws;
    EXPECT_EQ(harness.Run(2), 2);
    EXPECT_EQ(seen.scriptRuns, 1);
    EXPECT_EQ(seen.draws, drawsBefore) << "a view without its camera is not drawn";
}
