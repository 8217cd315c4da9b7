// One drawn frame on a recording null device: the order of the draw events, views and their
// ports scaled into the application surface, view surfaces, the default camera of rooms
// without views, the application surface in the window with its aspect kept, the owed clear
// of pre-draw, the unbalanced surface stack, the camera cache and the pointer's view mapping.
#include "Files/Room/Room_Frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_Variable.h"
#include "Files/Debug/Profiler.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Pointer.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Function/Tobrin_Functions.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Draw.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Run/Run_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestProfiler.h"
#include "tests/support/TestValues.h"
#include "tests/support/TestWorld.h"

namespace
{
constexpr int32_t EVENT_DRAW = 8;

// The handlers' entries: one per draw subtype.
enum FrameEntry : int32_t
{
    PRE = 0,   // 76
    BEGIN = 1, // 72
    DRAW = 2,  // 0
    END = 3,   // 73
    POST = 4,  // 77
    GUI_BEGIN = 5,
    GUI = 6,
    GUI_END = 7,
};

struct Viewport
{
    int32_t x, y, w, h;
    bool operator==(const Viewport& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

Viewport CurrentViewport()
{
    Viewport v{};
    GR_GetViewport(&v.x, &v.y, &v.w, &v.h);
    return v;
}

class RoomFrameTest : public RendererTest
{
  protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        GR_D3D_InstallTextureHooks();
        Surface_Reset();
        ApplicationSurfaceId = -1;
        RoomFrame_Reset();
        RoomFrame_InstallHooks();
        IO_Reset();
        IO_PointerReset();
        Window(640, 480);
        room.width = 800;
        room.height = 600;
        room.showColour = false;
        room.clearWindow = false;
        CurrentRoom = &room;
        object = world.AddObject(0, "drawer");
    }
    void TearDown() override
    {
        Tobrin_Functions_Reset();
        Function_Clear();
        CurrentRoom = nullptr;
        ObjectLists_Free();
        Object_ResetEventGlobals();
        Surface_Reset();
        RoomFrame_Reset();
        Run_ResetState();
        IO_Reset();
        IO_PointerReset();
        GameInfo = GameInfoRecord{};
        GR_Texture_ClearTable();
        GR_Texture_SetDeviceHooks({});
        GR_D3D_TexturesReset();
        GR_Transform_Reset();
        GR_Quad_Reset();
        Cameras_Reset();
        Mainloop_Reset();
        g_CameraMode = false;
        g_Display.windowWidth = g_Display.windowHeight = 0;
        g_Display.backWidth = g_Display.backHeight = 0;
        RendererTest::TearDown();
        Window_Reset();
    }

    // The window (and the back buffer) of that size.
    void Window(int32_t w, int32_t h)
    {
        g_Display.windowWidth = g_Display.backWidth = w;
        g_Display.windowHeight = g_Display.backHeight = h;
        MainWindow.requestedWidth = w;
        MainWindow.requestedHeight = h;
        device.ReleaseSwapChain();
        ASSERT_EQ(device.CreateSwapChain(nullptr, w, h, false), gfx::kOk);
    }
    // Handlers of the object for the subtypes, entry i for subtypes[i].
    void Handlers(std::vector<int32_t> subtypes)
    {
        for (size_t i = 0; i < subtypes.size(); ++i)
        {
            if (subtypes[i] < 0) continue;
            ASSERT_TRUE(object->AddEvent(EVENT_DRAW, subtypes[i],
                                         TestCode::NewEvent(static_cast<int32_t>(i), object->objectIndex)));
        }
        world.Link();
        ObjectLists_Rebuild();
    }
    void AllHandlers() { Handlers({76, 72, 0, 73, 77, 74, 64, 75}); }
    CView& View(int32_t slot, int32_t xport, int32_t yport, int32_t wport, int32_t hport)
    {
        room.viewsEnabled = true;
        CView& v = room.views[slot];
        v.visible = true;
        v.xport = xport, v.yport = yport, v.wport = wport, v.hport = hport;
        return v;
    }
    // One frame as the main loop draws it.
    void Frame()
    {
        ASSERT_NE(Mainloop.drawRoom, nullptr);
        Mainloop.drawRoom();
    }
    std::vector<int32_t> Take()
    {
        std::vector<int32_t> f = code.Functions();
        code.ClearCalls();
        return f;
    }

    TestWorld world;
    TestCode code;
    CRoom room;
    CObjectPN* object = nullptr;
};
} // namespace

TEST_F(RoomFrameTest, DrawSubtypesRunInTheFrameOrderOncePerVisibleView)
{
    AllHandlers();
    world.Spawn(0, 10, 10);
    View(0, 0, 0, 320, 480);
    View(2, 320, 0, 320, 480);
    room.views[1].visible = false;
    std::vector<int32_t> viewsSeen;
    code.SetAction(BEGIN, [&](CInstance*, CInstance*) { viewsSeen.push_back(ViewCurrent); });
    bool guiFlag = false;
    code.SetAction(GUI, [&](CInstance*, CInstance*) { guiFlag = RoomFrame.guiPass; });

    Frame();
    EXPECT_EQ(Take(), (std::vector<int32_t>{PRE, BEGIN, DRAW, END, BEGIN, DRAW, END, POST, GUI_BEGIN, GUI, GUI_END}));
    EXPECT_EQ(viewsSeen, (std::vector<int32_t>{0, 2}));
    EXPECT_TRUE(guiFlag);
    // Back at their outside values once the frame is over.
    EXPECT_EQ(ViewCurrent, 0);
    EXPECT_FALSE(RoomFrame.guiPass);
    EXPECT_EQ(RoomFrame.portScaleX, 1.0f);
    EXPECT_EQ(Surface_GetStackDepth(), 0);

    // Views enabled with none visible: nothing is drawn for views, the rest of the frame runs.
    for (CView& v : room.views)
        v.visible = false;
    Frame();
    EXPECT_EQ(Take(), (std::vector<int32_t>{PRE, POST, GUI_BEGIN, GUI, GUI_END}));
}


// The draw events read the view being drawn through view_current.
TEST_F(RoomFrameTest, DrawEventsReadTheViewBeingDrawnThroughViewCurrent)
{
    AllHandlers();
    Variable_BuiltIn_Init();
    world.Spawn(0, 10, 10);
    View(1, 0, 0, 320, 480);
    View(3, 320, 0, 320, 480);
    std::vector<double> read;
    code.SetAction(DRAW,
                   [&](CInstance* self, CInstance*)
                   {
                       ScriptValue out;
                       ScriptValue_SetKind(&out, ValueKind::Unset);
                       EXPECT_TRUE(Variable_GetValue(self, Variable_BuiltIn_Find("view_current"), ARRAY_INDEX_NONE, &out));
                       read.push_back(out.Is(ValueKind::Real) ? out.real : -1.0);
                   });
    Frame();
    EXPECT_EQ(read, (std::vector<double>{1, 3}));
}
TEST_F(RoomFrameTest, ARoomWithoutViewsIsDrawnOnceThroughTheDefaultCameraIntoTheApplicationSurface)
{
    g_CameraMode = true;
    Camera_CreateDefault();
    AllHandlers();
    world.Spawn(0);
    struct Seen
    {
        int32_t camera = -2;
        float x = -1, y = -1, w = -1, h = -1;
        Viewport viewport{};
        int32_t target = -2;
    } seen;
    code.SetAction(BEGIN, [&](CInstance*, CInstance*) {
        CCamera* camera = g_CameraManager.GetActiveCamera();
        seen.camera = camera ? camera->GetID() : -1;
        if (camera) seen.x = camera->GetX(), seen.y = camera->GetY(), seen.w = camera->GetWidth(), seen.h = camera->GetHeight();
        seen.viewport = CurrentViewport();
        seen.target = Surface_GetTarget();
    });

    Frame();
    const std::vector<int32_t> calls = code.Functions();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), BEGIN), 1);
    EXPECT_EQ(seen.camera, g_DefaultCameraID);
    EXPECT_EQ(seen.x, 0.0f);
    EXPECT_EQ(seen.y, 0.0f);
    EXPECT_EQ(seen.w, 800.0f);
    EXPECT_EQ(seen.h, 600.0f);
    ASSERT_GE(ApplicationSurfaceId, 0);
    EXPECT_EQ(seen.target, ApplicationSurfaceId);
    EXPECT_EQ(seen.viewport, (Viewport{0, 0, 640, 480}));
    EXPECT_EQ(Surface_GetWidth(ApplicationSurfaceId), 640);
}

TEST_F(RoomFrameTest, PortsAreScaledIntoTheApplicationSurface)
{
    Window(1280, 960);
    AllHandlers();
    world.Spawn(0);
    View(0, 0, 0, 320, 480);
    View(1, 320, 0, 320, 480);
    std::vector<Viewport> viewports;
    std::vector<float> scales;
    code.SetAction(BEGIN, [&](CInstance*, CInstance*) {
        viewports.push_back(CurrentViewport());
        scales.push_back(RoomFrame.portScaleX);
    });

    Frame();
    EXPECT_EQ(viewports, (std::vector<Viewport>{{0, 0, 640, 960}, {640, 0, 640, 960}}));
    EXPECT_EQ(scales, (std::vector<float>{2.0f, 2.0f}));

    // The clear-display flag clears the target once before the views; without it nothing does.
    device.colourClears.clear();
    Frame();
    EXPECT_TRUE(device.colourClears.empty());
    room.clearDisplay = true;
    Frame();
    EXPECT_EQ(device.colourClears.size(), 1u);
}

TEST_F(RoomFrameTest, AViewWithASurfaceDrawsIntoItAndAMissingSurfaceFallsBackToThePort)
{
    Handlers({-1, 72});
    world.Spawn(0);
    const int32_t surface = Surface_Create(100, 50, -1);
    ASSERT_GE(surface, 0);
    View(0, 0, 0, 640, 480).surfaceId = surface;
    View(1, 0, 0, 320, 240).surfaceId = surface + 40; // no such surface
    std::vector<int32_t> targets;
    std::vector<Viewport> viewports;
    code.SetAction(1, [&](CInstance*, CInstance*) {
        targets.push_back(Surface_GetTarget());
        viewports.push_back(CurrentViewport());
    });

    Frame();
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0], surface);
    EXPECT_EQ(viewports[0], (Viewport{0, 0, 100, 50}));
    EXPECT_EQ(targets[1], ApplicationSurfaceId);
    EXPECT_EQ(viewports[1], (Viewport{0, 0, 320, 240}));
    EXPECT_EQ(Surface_GetStackDepth(), 0);
}

TEST_F(RoomFrameTest, TheApplicationSurfaceKeepsItsAspectInTheWindow)
{
    Window(1000, 600);
    GameInfo.flags |= GAMEINFO_FLAG_KEEP_ASPECT;
    Application_SurfaceRequestResize(320, 240);
    Frame();
    ASSERT_GE(ApplicationSurfaceId, 0);
    EXPECT_EQ(Surface_GetWidth(ApplicationSurfaceId), 320);
    EXPECT_EQ(RoomFrame.appSurfaceLeft, 100);
    EXPECT_EQ(RoomFrame.appSurfaceRight, 900);

    // The copy itself: the application surface's texture stretched over 800 x 600 at x = 100.
    device.draws.clear();
    Room_DrawApplicationSurface(ApplicationSurfaceId, 0, 0, 1000, 600, true, false);
    std::vector<GR_VertexTextured> v = DrawnTexturedVertices();
    ASSERT_EQ(v.size(), 6u);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const GR_VertexTextured& p : v)
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    EXPECT_FLOAT_EQ(minX, 100.0f);
    EXPECT_FLOAT_EQ(maxX, 900.0f);
    EXPECT_FLOAT_EQ(minY, 0.0f);
    EXPECT_FLOAT_EQ(maxY, 600.0f);

    // Taller than the window's shape: centred vertically.
    Room_DrawApplicationSurface(ApplicationSurfaceId, 0, 0, 320, 600, true, false);
    v = DrawnTexturedVertices();
    ASSERT_EQ(v.size(), 6u);
    minY = 1e9f, maxY = -1e9f;
    for (const GR_VertexTextured& p : v)
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    EXPECT_FLOAT_EQ(minY, 180.0f);
    EXPECT_FLOAT_EQ(maxY, 420.0f);

    // With the copy left to the game the frame makes none.
    Tobrin_Functions_Register();
    testbuiltins::CallReal("application_surface_draw_enable", {testvalues::Real(0)});
    RoomFrame.appSurfaceLeft = -1;
    Frame();
    EXPECT_EQ(RoomFrame.appSurfaceLeft, -1);
}

// A resize of the application surface to a size no texture can have is refused when the
// frame carries it out: the surface keeps its id and size. The largest side is taken.
TEST_F(RoomFrameTest, TheApplicationSurfaceRefusesASizeBeyondTheLargestTexture)
{
    Application_SurfaceRequestResize(320, 240);
    Frame();
    const int32_t app = ApplicationSurfaceId;
    ASSERT_GE(app, 0);
    const int32_t largest = GR_D3D_GetMaxTextureSize();
    struct Case
    {
        int32_t w, h;
    };
    for (const Case& c :
         {Case{largest + 1, 10}, Case{10, largest + 1}, Case{20000, 10}, Case{100000, 100000}})
    {
        Application_SurfaceRequestResize(c.w, c.h);
        Frame();
        EXPECT_EQ(ApplicationSurfaceId, app) << c.w << " x " << c.h;
        EXPECT_TRUE(Surface_Exists(app)) << c.w << " x " << c.h;
        EXPECT_EQ(Surface_GetWidth(app), 320) << c.w << " x " << c.h;
        EXPECT_EQ(Surface_GetHeight(app), 240) << c.w << " x " << c.h;
    }
    Application_SurfaceRequestResize(largest, 8);
    Frame();
    EXPECT_EQ(ApplicationSurfaceId, app);
    EXPECT_EQ(Surface_GetWidth(app), largest);
    EXPECT_EQ(Surface_GetHeight(app), 8);
}

TEST_F(RoomFrameTest, TheCopyIntoTheWindowLeavesTheGamesRenderStates)
{
    GR_RenderState_Set(GR_RS_BLENDENABLE, 1);
    GR_RenderState_Set(GR_RS_ALPHATESTENABLE, 1);
    Frame();
    EXPECT_EQ(GR_RenderState_Get(GR_RS_BLENDENABLE), 1);
    EXPECT_EQ(GR_RenderState_Get(GR_RS_ALPHATESTENABLE), 1);
}

TEST_F(RoomFrameTest, PreDrawClearsOnceWithHandlersAndOtherwiseBeforePostDraw)
{
    room.clearWindow = true;
    Window_SetColour(0xFF0000FFu); // red
    Handlers({76, -1, -1, -1, 77});
    std::vector<size_t> clearsSeen;
    auto look = [&](CInstance*, CInstance*) { clearsSeen.push_back(device.colourClears.size()); };
    code.SetAction(PRE, look);
    code.SetAction(POST, look);

    room.clearWindow = false;
    Frame(); // makes the application surface
    device.colourClears.clear();

    // No instance: no pre-draw handler runs, and the clear owed is made before post-draw.
    room.clearWindow = true;
    Frame();
    EXPECT_TRUE(clearsSeen.empty());
    EXPECT_EQ(device.colourClears.size(), 1u);

    // Two handlers each: one clear before the first, none owed afterwards.
    world.Spawn(0);
    world.Spawn(0);
    device.colourClears.clear();
    Frame();
    EXPECT_EQ(clearsSeen, (std::vector<size_t>{1, 1, 1, 1})); // both pre-draws, then both post-draws
    ASSERT_EQ(device.colourClears.size(), 1u);
    EXPECT_FLOAT_EQ(device.colourClears[0][0], 1.0f);
    EXPECT_FLOAT_EQ(device.colourClears[0][1], 0.0f);

    // Without the application surface the window is not cleared for the room.
    Application_SurfaceEnable(false);
    device.colourClears.clear();
    Frame();
    EXPECT_TRUE(device.colourClears.empty());
}

TEST_F(RoomFrameTest, ATargetLeftSetEndsTheFrameAfterPostDraw)
{
    AllHandlers();
    world.Spawn(0);
    View(0, 0, 0, 640, 480);
    const int32_t surface = Surface_Create(16, 16, -1);
    code.SetAction(DRAW, [&](CInstance*, CInstance*) { Surface_SetTarget(0, surface); });
    RuntimeErrorTrap trap;

    Frame();
    EXPECT_EQ(Take(), (std::vector<int32_t>{PRE, BEGIN, DRAW, END, POST}));
    EXPECT_NE(trap.LastReport().find("Unbalanced surface stack. You MUST use surface_reset_target() for each set."),
              std::string::npos)
        << trap.LastReport();
    EXPECT_EQ(ViewCurrent, 0);
}

// The frame is measured as the region "DrawRoom" whoever asks for it (the main loop, or a
// redraw in the middle of a step), the room's drawing beneath it; a frame that ends early at
// the unbalanced surface stack closes the region too.
TEST_F(RoomFrameTest, TheFrameIsOneProfilerRegionAlsoWhenItEndsEarly)
{
    AllHandlers();
    world.Spawn(0);
    View(0, 0, 0, 640, 480);
    const int32_t surface = Surface_Create(16, 16, -1);
    RuntimeErrorTrap trap;
    Profiler::Init(nullptr, 0);
    Profiler::Enable(true);
    auto measured = [](int32_t parent, int32_t region)
    { return testprofiler::Child(parent, testprofiler::Key(PROFILE_REGION, region)); };

    Profiler::BeginFrame();
    Frame();
    Profiler::EndFrame();
    code.SetAction(DRAW, [&](CInstance*, CInstance*) { Surface_SetTarget(0, surface); });
    Profiler::BeginFrame();
    Frame();
    Profiler::EndFrame();

    const int32_t frame = measured(0, PROFILE_DRAW_ROOM);
    ASSERT_GT(frame, 0);
    EXPECT_EQ(Profiler::Nodes()[static_cast<size_t>(frame)].calls, 2u);
    const int32_t room = measured(frame, PROFILE_DRAW_THE_ROOM);
    ASSERT_GT(room, 0);
    EXPECT_EQ(Profiler::Nodes()[static_cast<size_t>(room)].calls, 2u);
    EXPECT_NE(trap.LastReport().find("Unbalanced surface stack."), std::string::npos);
    Profiler::Destroy();
}

TEST_F(RoomFrameTest, AFlatCameraPointedTwiceAtOneRectangleBuildsItsMatricesOnce)
{
    CCamera* camera = g_CameraManager.CreateCamera();
    const int64_t builds = RoomFrame.cameraBuilds;
    View_SetupCamera(10, 20, 320, 240, 0, camera);
    float first[16];
    GR_GetMatrix(GR_MATRIX_VIEW, first);
    View_SetupCamera(10, 20, 320, 240, 0, camera);
    EXPECT_EQ(RoomFrame.cameraBuilds, builds + 1);
    float second[16];
    GR_GetMatrix(GR_MATRIX_VIEW, second);
    EXPECT_EQ(std::memcmp(first, second, sizeof first), 0);

    // Another camera at the rectangle takes the cached matrices too; a new rectangle builds.
    CCamera* other = g_CameraManager.CreateCamera();
    View_SetupCamera(10, 20, 320, 240, 0, other);
    EXPECT_EQ(RoomFrame.cameraBuilds, builds + 1);
    EXPECT_EQ(other->GetX(), 10.0f);
    EXPECT_EQ(std::memcmp(other->GetViewMat().m, camera->GetViewMat().m, sizeof(Matrix4)), 0);
    View_SetupCamera(10, 20, 320, 240.5f, 0, other);
    EXPECT_EQ(RoomFrame.cameraBuilds, builds + 2);
    // So does the same rectangle turned.
    View_SetupCamera(10, 20, 320, 240.5f, 30, other);
    EXPECT_EQ(RoomFrame.cameraBuilds, builds + 3);

    // Full, the cache gives the entry used longest ago to a new rectangle.
    for (int32_t i = 0; i < CAMERA_CACHE_SLOTS; ++i)
    {
        FrameTiming.frameCounter = 100 + i;
        View_SetupCamera(static_cast<float>(i), 0, 64, 64, 0, camera);
    }
    ASSERT_NE(CameraCache_Find(0, 0, 64, 64, 0), nullptr);
    FrameTiming.frameCounter = 200;
    View_SetupCamera(1000, 0, 64, 64, 0, camera);
    EXPECT_EQ(CameraCache_Find(0, 0, 64, 64, 0), nullptr);
    EXPECT_NE(CameraCache_Find(1, 0, 64, 64, 0), nullptr);
    EXPECT_NE(CameraCache_Find(1000, 0, 64, 64, 0), nullptr);
}

// A camera with a perspective projection looks at the rectangle's centre from as far in front
// as the rectangle is wide, builds its matrices every time (no cache) and gives the rectangle
// as the view area.
TEST_F(RoomFrameTest, APerspectiveCameraBuildsItsMatricesForEveryRectangle)
{
    CCamera* camera = g_CameraManager.CreateCamera();
    Matrix4 perspective;
    Matrix_BuildPerspective(perspective, 1.0f, 1.0f, 1.0f, 100.0f);
    camera->SetProjMat(perspective);
    ASSERT_FALSE(camera->Is2D());
    const int64_t builds = RoomFrame.cameraBuilds;
    GR_SetViewArea(0, 0, 1, 1, 0);
    View_SetupCamera(10, 20, 320, 240, 0, camera);
    View_SetupCamera(10, 20, 320, 240, 0, camera);
    EXPECT_EQ(RoomFrame.cameraBuilds, builds + 2);
    EXPECT_EQ(CameraCache_Find(10, 20, 320, 240, 0), nullptr);
    EXPECT_FALSE(camera->Is2D());

    const GR_ViewArea& area = GR_GetViewArea();
    // The rectangle (10, 20) to (330, 260), widened to whole pixels.
    EXPECT_NEAR(area.left, 9, 1);
    EXPECT_NEAR(area.top, 19, 1);
    EXPECT_NEAR(area.right, 331, 1);
    EXPECT_NEAR(area.bottom, 261, 1);
    // The rectangle's centre lies straight ahead, 320 away; a point to its right stays right.
    const Matrix4& view = camera->GetViewMat();
    auto through = [&](float x, float y, int column) {
        return x * view(0, column) + y * view(1, column) + view(3, column);
    };
    EXPECT_NEAR(through(170, 140, 0), 0.0f, 1e-3f);
    EXPECT_NEAR(through(170, 140, 1), 0.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(through(170, 140, 2)), 320.0f, 1e-2f);
    EXPECT_GT(through(200, 140, 0), 0.0f);
    float applied[16];
    GR_GetMatrix(GR_MATRIX_VIEW, applied);
    EXPECT_EQ(std::memcmp(applied, view.m, sizeof applied), 0);
}

TEST_F(RoomFrameTest, AfterAFrameTheMouseMapsThroughTheViewItFallsIn)
{
    CView& view = View(0, 0, 0, 640, 480);
    view.xview = 100, view.yview = 50, view.wview = 320, view.hview = 240;
    IO_OnMouseMove(64, 48);
    IO_UpdateKeyboardMouse();

    Frame();
    EXPECT_EQ(Window_MouseRoomX(0), 132);
    EXPECT_EQ(Window_MouseRoomY(0), 74);
}

// Ports of 320 x 240 are scaled by 2 into the 640 x 480 application surface: while a view is
// drawn the mouse maps through the port as drawn (the window's middle shows the view's middle),
// and outside the frame's drawing the factors are 1 again, the window point read as port units.
TEST_F(RoomFrameTest, TheMouseReadInADrawEventMapsThroughThePortScaledIntoTheSurface)
{
    Handlers({-1, -1, 0});
    world.Spawn(0);
    CView& view = View(0, 0, 0, 320, 240);
    view.xview = 100, view.yview = 50, view.wview = 320, view.hview = 240;
    IO_OnMouseMove(320, 240);
    IO_UpdateKeyboardMouse();
    int32_t drawX = -1, drawY = -1, viewX = -1;
    code.SetAction(DRAW, [&](CInstance*, CInstance*) {
        drawX = Window_MouseRoomX(0);
        drawY = Window_MouseRoomY(0);
        viewX = Window_GetViewMouseX(0);
    });
    Frame();
    ASSERT_EQ(ApplicationSurfaceWidth, 640);
    EXPECT_EQ(drawX, 260);
    EXPECT_EQ(drawY, 170);
    EXPECT_EQ(viewX, 260);
    EXPECT_EQ(RoomFrame.portScaleX, 1.0f);
    EXPECT_EQ(Window_GetViewMouseX(0), 420);
}

TEST_F(RoomFrameTest, ViewsFollowTheirObjectInsideTheRoom)
{
    CView& view = View(0, 0, 0, 640, 480);
    view.wview = 200, view.hview = 100, view.hborder = 20, view.vborder = 20;
    view.object = 0;
    CInstance* followed = world.Spawn(0, 790, 300.5f);
    Frame();
    EXPECT_EQ(view.xview, 600.0f); // kept inside the 800-wide room
    EXPECT_EQ(view.yview, 300.0f + 20.0f - 100.0f);

    view.hspeed = 5; // limited to 5 a frame
    room.width = 2000;
    followed->x = 1500;
    Frame();
    EXPECT_EQ(view.xview, 605.0f);
}

TEST_F(RoomFrameTest, TheScreenSizeARoomNeedsComesFromItsVisiblePorts)
{
    View(0, 0, 0, 300, 200);
    View(3, 100, 100, 300, 250);
    Room_UpdateScreenSize();
    int32_t w, h;
    GR_GetScreenArea(&w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 350);

    room.viewsEnabled = false; // the room's size, at most the window's
    Room_UpdateScreenSize();
    GR_GetScreenArea(&w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
}

// Ports from a damaged file: an edge beyond the int range is added in 64 bits and clamped, and
// ports of size 0 keep the scale finite instead of sending the viewport to the end of the range.
TEST_F(RoomFrameTest, PortsNearTheIntRangeOrOfSizeZeroKeepTheScreenSizeAndScaleSound)
{
    View(0, INT32_MAX - 10, INT32_MAX - 20, 100, 100);
    Room_UpdateScreenSize();
    int32_t w, h;
    GR_GetScreenArea(&w, &h);
    EXPECT_EQ(w, 640); // the window's size, not the 8 of a wrapped negative edge
    EXPECT_EQ(h, 480);

    AllHandlers();
    world.Spawn(0);
    room.views[0] = CView{};
    View(0, 10, 20, 0, 0);
    std::vector<Viewport> viewports;
    std::vector<float> scales;
    code.SetAction(BEGIN, [&](CInstance*, CInstance*) {
        viewports.push_back(CurrentViewport());
        scales.push_back(RoomFrame.portScaleX);
        scales.push_back(RoomFrame.portScaleY);
    });
    Frame();
    EXPECT_EQ(viewports, (std::vector<Viewport>{{10, 20, 0, 0}}));
    EXPECT_EQ(scales, (std::vector<float>{1.0f, 1.0f}));

}

// A far port scaled up passes the int range: it stops at the range's end, not at its start.
// The extent starts at 999999, so the port at 1000000 of width 1 spans 2 pixels, scaled to 8192.
TEST_F(RoomFrameTest, AScaledPortBeyondTheIntRangeStopsAtItsEnd)
{
    Window(8192, 480);
    AllHandlers();
    world.Spawn(0);
    View(0, 1000000, 0, 1, 480);
    std::vector<Viewport> viewports;
    std::vector<float> scales;
    code.SetAction(BEGIN, [&](CInstance*, CInstance*) {
        viewports.push_back(CurrentViewport());
        scales.push_back(RoomFrame.portScaleX);
    });
    Frame();
    ASSERT_EQ(viewports.size(), 1u);
    EXPECT_EQ(scales[0], 4096.0f);
    EXPECT_EQ(viewports[0].x, INT32_MAX);
    EXPECT_EQ(viewports[0].w, 4096);
}

TEST_F(RoomFrameTest, DrawGetPixelMapsARoomPositionThroughTheViewBeingDrawn)
{
    Handlers({-1, -1, 0});
    world.Spawn(0);
    CView& view = View(1, 0, 0, 320, 240);
    view.xview = 100, view.yview = 50, view.wview = 160, view.hview = 120;
    int32_t px = -1, py = -1;
    bool mapped = false;
    code.SetAction(DRAW, [&](CInstance*, CInstance*) { mapped = View_RoomToPixel(ViewCurrent, 110.0f, 60.0f, &px, &py); });
    Frame();
    ASSERT_TRUE(mapped);
    // Port scale 2 (640 / 320): the port is 640 x 480 pixels; 10 room units are 40.
    EXPECT_EQ(px, 40);
    EXPECT_EQ(py, 40);

    room.viewsEnabled = false;
    EXPECT_FALSE(View_RoomToPixel(0, 1, 1, &px, &py));
}

TEST_F(RoomFrameTest, InCameraModeEachViewDrawsThroughItsCameraAndAViewWithoutOneIsSkipped)
{
    g_CameraMode = true;
    Camera_CreateDefault();
    Handlers({-1, 72});
    world.Spawn(0);
    CCamera* camera = g_CameraManager.CreateCamera();
    camera->SetX(40), camera->SetY(30), camera->SetWidth(320), camera->SetHeight(240);
    camera->rebuild = true;
    View(0, 0, 0, 640, 480).cameraId = camera->GetID();
    View(1, 0, 0, 320, 240).cameraId = camera->GetID() + 50; // no such camera
    std::vector<int32_t> seen;
    std::vector<GR_ViewArea> areas;
    code.SetAction(1, [&](CInstance*, CInstance*) {
        CCamera* active = g_CameraManager.GetActiveCamera();
        seen.push_back(active ? active->GetID() : -1);
        areas.push_back(GR_GetViewArea());
    });

    Frame();
    ASSERT_EQ(seen, (std::vector<int32_t>{camera->GetID()}));
    // The camera's rectangle (40, 30) to (360, 270), widened to whole pixels.
    EXPECT_NEAR(areas[0].left, 39, 1);
    EXPECT_NEAR(areas[0].right, 361, 1);
    EXPECT_NEAR(areas[0].top, 29, 1);
    EXPECT_NEAR(areas[0].bottom, 271, 1);
    EXPECT_EQ(g_CameraManager.GetActiveCamera(), nullptr) << "no active camera after the view";
}

TEST_F(RoomFrameTest, ADisabledApplicationSurfaceIsFreedAndTheRoomDrawsStraightIntoTheWindow)
{
    Handlers({-1, 72});
    world.Spawn(0);
    Application_SurfaceRequestResize(320, 240);
    Frame();
    const int32_t first = ApplicationSurfaceId;
    ASSERT_GE(first, 0);

    Application_SurfaceEnable(false);
    std::vector<int32_t> targets;
    std::vector<Viewport> viewports;
    code.SetAction(1, [&](CInstance*, CInstance*) {
        targets.push_back(Surface_GetTarget());
        viewports.push_back(CurrentViewport());
    });
    Frame();
    EXPECT_FALSE(Surface_Exists(first));
    EXPECT_EQ(ApplicationSurfaceId, SURFACE_NO_APPLICATION_SURFACE);
    EXPECT_EQ(targets, (std::vector<int32_t>{-1}));
    EXPECT_EQ(viewports, (std::vector<Viewport>{{0, 0, 640, 480}}));
    EXPECT_FALSE(PointerDisplay.appSurfaceInUse);

    // Enabled again: a new surface of the size it had before.
    Application_SurfaceEnable(true);
    Frame();
    ASSERT_GE(ApplicationSurfaceId, 0);
    EXPECT_NE(ApplicationSurfaceId, first);
    EXPECT_EQ(Surface_GetWidth(ApplicationSurfaceId), 320);
    EXPECT_EQ(Surface_GetHeight(ApplicationSurfaceId), 240);
    EXPECT_EQ(targets.back(), ApplicationSurfaceId);
}

TEST_F(RoomFrameTest, InCameraModeAViewsCameraFollowsItsTargetBeforeTheViewsDraw)
{
    g_CameraMode = true;
    Camera_CreateDefault();
    CCamera* camera = g_CameraManager.CreateCamera();
    camera->SetWidth(200), camera->SetHeight(100);
    camera->borderX = camera->borderY = 20;
    camera->speedX = camera->speedY = -1; // unlimited
    camera->target = 0;
    camera->rebuild = true;
    View(0, 0, 0, 640, 480).cameraId = camera->GetID();
    world.Spawn(0, 500, 300);
    Frame();
    EXPECT_FLOAT_EQ(camera->GetX(), 500.0f + 20.0f - 200.0f);
    EXPECT_FLOAT_EQ(camera->GetY(), 300.0f + 20.0f - 100.0f);
}

TEST_F(RoomFrameTest, AGuiSizeSetDuringTheGuiPassMovesTheCullRectangleWithTheGuiMatrix)
{
    Tobrin_Functions_Register();
    Handlers({64});
    world.Spawn(0);
    RoomCullRect before{}, after{};
    code.SetAction(0, [&](CInstance*, CInstance*) {
        before = RoomDrawCull;
        // Twice the window's size: the GUI is drawn at half scale and shows 1280 x 960.
        testbuiltins::CallReal("display_set_gui_size", {testvalues::Real(1280), testvalues::Real(960)});
        after = RoomDrawCull;
    });
    Frame();
    EXPECT_EQ(std::vector<int32_t>({before.left, before.top, before.right, before.bottom}),
              std::vector<int32_t>({0, 0, 640, 480}));
    EXPECT_EQ(std::vector<int32_t>({after.left, after.top, after.right, after.bottom}),
              std::vector<int32_t>({0, 0, 1280, 960}));
}

// The GUI cull rectangle holds every GUI pixel that is partly in the window: its edges are
// rounded outwards.
TEST_F(RoomFrameTest, TheGuiCullEdgesRoundOutwards)
{
    Tobrin_Functions_Register();
    Handlers({64});
    world.Spawn(0);
    testbuiltins::CallReal("display_set_gui_maximise", {testvalues::Real(3), testvalues::Real(3),
                                                        testvalues::Real(0), testvalues::Real(0)});
    Frame();
    EXPECT_EQ(Gui.cullLeft, 0);
    EXPECT_EQ(Gui.cullRight, 214); // 640 / 3 is 213.3
    EXPECT_EQ(Gui.cullTop, 0);
    EXPECT_EQ(Gui.cullBottom, 160);
}

// A GUI scale of 2e-7 about the window's centre puts the GUI cull edges about 1.6e9 and 1.2e9
// units either side of 0: the area sprites cull against during the GUI pass still spans them
// (its size does not wrap around the 32-bit range).
TEST_F(RoomFrameTest, AVerySmallGuiScaleKeepsTheWholeGuiAreaForCulling)
{
    Tobrin_Functions_Register();
    Handlers({64});
    world.Spawn(0);
    testbuiltins::CallReal("display_set_gui_maximise", {testvalues::Real(2e-7), testvalues::Real(2e-7),
                                                        testvalues::Real(320), testvalues::Real(240)});
    GR_ViewArea seen{};
    code.SetAction(0, [&](CInstance*, CInstance*) { seen = GR_GetViewArea(); });
    Frame();
    EXPECT_LT(Gui.cullLeft, -1000000000);
    EXPECT_GT(Gui.cullRight, 1000000000);
    EXPECT_LT(Gui.cullTop, -1000000000);
    EXPECT_GT(Gui.cullBottom, 1000000000);
    EXPECT_LE(seen.left, Gui.cullLeft);
    EXPECT_GE(seen.right, Gui.cullRight);
    EXPECT_LE(seen.top, Gui.cullTop);
    EXPECT_GE(seen.bottom, Gui.cullBottom);
}
