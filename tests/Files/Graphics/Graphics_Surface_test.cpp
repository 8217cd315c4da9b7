// Surfaces on a recording null device: ids, the target slots and stack with their limits and
// messages, what a reset puts back, freeing and resizing targets, drawing, region copies and
// read-back with its bounds, and the buffers' surface copies.
#include "Files/Graphics/Graphics_Surface.h"

#include <gtest/gtest.h>

#include "Files/Platform/TBitmap.h"

#include <cstring>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Graphics/Graphics_Support.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Run/Run_Main.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestBuffers.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestRunner.h"
#include "tests/support/TestValues.h"

namespace
{
class Surfaces : public RendererTest
{
  protected:
    // The base fixture comes up first, since the hooks and surfaces rest on its device. With
    // ApplicationSurfaceId at -1, the first surface a test makes, id 0, counts as an ordinary one
    // unless the test says otherwise.
    void SetUp() override
    {
        RendererTest::SetUp();
        GR_D3D_InstallTextureHooks();
        Surface_Reset();
        ApplicationSurfaceId = -1;
    }
    // Surfaces are reset while the texture table and its device hooks are still in place, and the
    // base fixture goes last. The camera state is cleared here rather than in the tests that use
    // it, so a failed ASSERT that leaves a test early does not carry camera mode into the next
    // one.
    void TearDown() override
    {
        Surface_Reset();
        Run_ResetState();
        GR_Texture_ClearTable();
        GR_Texture_SetDeviceHooks({});
        GR_D3D_TexturesReset();
        GR_Transform_Reset();
        GR_Quad_Reset();
        Cameras_Reset();
        g_CameraMode = false;
        RendererTest::TearDown();
    }

    // Goes from surface id to texture id to device texture on every call. Tests call it again
    // after a resize or a pop instead of keeping the pointer, because the texture behind a surface
    // can be replaced.
    static DeviceTexture* TextureOf(int32_t surface) { return GR_Texture_Get(Surface_GetTexture(surface)); }

    struct Viewport
    {
        int32_t x, y, w, h;
        bool operator==(const Viewport& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
    };
    static Viewport CurrentViewport()
    {
        Viewport v{};
        GR_GetViewport(&v.x, &v.y, &v.w, &v.h);
        return v;
    }


    // Fills a surface with pixels whose bytes name their place: (x, y, 7, 255).
    static void Fill(int32_t surface, int32_t w, int32_t h)
    {
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
            {
                // Rows are packed with no padding, so in a 16-wide surface pixel (2, 3) starts at
                // (3 * 16 + 2) * 4 = 200. The cast to size_t comes before the multiplication,
                // which keeps the product out of 32-bit arithmetic.
                uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(y);
                // The constant 7 and the full alpha keep even pixel (0, 0) different from the
                // all-zero pixels that a read outside the surface gives.
                p[2] = 7;
                p[3] = 255;
            }
        GR_D3D_WriteTextureRect(px.data(), TextureOf(surface), 0, 0, w, h);
    }
};

TEST_F(Surfaces, IdsCountUpAndAreNeverGivenOutAgain)
{
    EXPECT_EQ(Surface_Create(8, 8, -1), 0);
    EXPECT_EQ(Surface_Create(8, 8, -1), 1);
    EXPECT_EQ(Surface_Create(8, 8, -1), 2);
    Surface_Free(1, false);
    EXPECT_FALSE(Surface_Exists(1));
    EXPECT_EQ(Surface_Create(8, 8, -1), 3);
    // Surfaces 0, 2 and 3 are alive: the count is of existing surfaces, not of ids handed out.
    EXPECT_EQ(Surface_Count(), 3);
    // Re-creating names an existing surface, whose old texture goes; an id without one gives -1.
    const int32_t textures = GR_Texture_Count();
    // A third argument of -1 asks for a new id; any other value names the surface to make again
    // under the same id.
    EXPECT_EQ(Surface_Create(16, 4, 2), 2);
    EXPECT_EQ(Surface_GetWidth(2), 16);
    EXPECT_EQ(GR_Texture_Count(), textures);
    EXPECT_EQ(Surface_Create(16, 4, 1), -1);
    // A size that is not above 0 makes no surface, and its entry goes again.
    EXPECT_EQ(Surface_Create(0, 8, -1), -1);
    // Ids 0 to 3 are used up, so 4 is the one the failed creation would have had.
    EXPECT_FALSE(Surface_Exists(4));
    EXPECT_EQ(Surface_GetWidth(4), -1);
    EXPECT_EQ(Surface_GetTexture(4), -1);
}

TEST_F(Surfaces, SettingTheCurrentTargetAgainPushesAnEntryAndItsResetChangesNothing)
{
    // A viewport and view area unlike the surface's 64 x 32, so that the last reset can be seen to
    // bring back the screen's own values and not some default.
    GR_SetViewport(1, 2, 300, 200);
    GR_SetViewProjection(10, 20, 300, 200, 0);
    int32_t s = Surface_Create(64, 32, -1);
    ASSERT_TRUE(Surface_SetTarget(0, s));
    EXPECT_EQ(Surface_GetTarget(), s);
    EXPECT_EQ(GR_D3D_GetRenderTarget(0), TextureOf(s));
    EXPECT_EQ(GR_D3D_GetRenderTargetLevel(), 1);
    EXPECT_EQ(CurrentViewport(), (Viewport{0, 0, 64, 32}));
    EXPECT_FLOAT_EQ(GR_GetViewArea().width, 64.0f);
    ASSERT_FALSE(GR_GetCullBypass());
    // The projection call switches the cull bypass on. The last reset has to switch it off again,
    // or sprites outside the screen's view would go on being drawn.
    GR_SetProjectionOrtho(0, 0, 64, 32, 0); // drawn into the surface without culling
    ASSERT_TRUE(GR_GetCullBypass());

    ASSERT_TRUE(Surface_SetTarget(0, s));
    // Two counters part here: the stack depth counts the pushes on slot 0, while the device level
    // rises only when the target really changes.
    EXPECT_EQ(Surface_GetStackDepth(), 2);
    EXPECT_EQ(GR_D3D_GetRenderTargetLevel(), 1);
    GR_SetViewport(5, 5, 10, 10); // drawn into the surface with a viewport of its own
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_GetStackDepth(), 1);
    EXPECT_EQ(GR_D3D_GetRenderTargetLevel(), 1);
    // The inner entry restored nothing, so the viewport set after the second push is still in
    // force. Putting back 0, 0, 64, 32 here would undo a change the game made while drawing to the
    // same surface.
    EXPECT_EQ(CurrentViewport(), (Viewport{5, 5, 10, 10}));
    EXPECT_EQ(Surface_GetTarget(), s);

    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_GetStackDepth(), 0);
    EXPECT_EQ(GR_D3D_GetRenderTargetLevel(), 0);
    EXPECT_EQ(Surface_GetTarget(), -1);
    EXPECT_EQ(CurrentViewport(), (Viewport{1, 2, 300, 200}));
    EXPECT_FLOAT_EQ(GR_GetViewArea().x, 10.0f);
    EXPECT_FLOAT_EQ(GR_GetViewArea().height, 200.0f);
    EXPECT_FALSE(GR_GetCullBypass()) << "sprites outside the view are culled again";
}

TEST_F(Surfaces, OtherSlotsPushNothingAndTheResetPutsThemBackWithSlotZero)
{
    int32_t a = Surface_Create(8, 8, -1), b = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(0, a));
    ASSERT_TRUE(Surface_SetTarget(1, b));
    // The depth stays at 1 because slot 1 has no entry of its own. Its earlier value, -1, was
    // saved with the push on slot 0, and that is why a single reset clears both slots.
    EXPECT_EQ(Surface_GetStackDepth(), 1);
    EXPECT_EQ(Surface_GetTargetExt(1), b);
    EXPECT_EQ(GR_D3D_GetRenderTarget(1), TextureOf(b));
    EXPECT_TRUE(Surface_IsOnTargetStack(b));
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_GetTargetExt(0), -1);
    EXPECT_EQ(Surface_GetTargetExt(1), -1);
    EXPECT_EQ(GR_D3D_GetRenderTarget(1), nullptr);
    // Slot 4 is past the end: asking for its target gives -1, and setting it fails, as it does for
    // slot -1.
    EXPECT_EQ(Surface_GetTargetExt(4), -1);
    EXPECT_FALSE(Surface_SetTarget(4, a));
    EXPECT_FALSE(Surface_SetTarget(-1, a));
}

TEST_F(Surfaces, NineNestedSurfacesFillTheDeviceLevels)
{
    RuntimeErrorTrap trap;
    // Every pass makes a new surface, ids 0 to 7, so each push takes a device level as well as a
    // stack entry.
    for (int32_t i = 0; i < 8; ++i)
        ASSERT_TRUE(Surface_SetTarget(0, Surface_Create(4, 4, -1))) << i;
    // The ninth surface, id 8, finds all eight device levels taken although the surface stack
    // still has room. This message begins with a small s; the one for the full stack begins with a
    // capital.
    EXPECT_FALSE(Surface_SetTarget(0, Surface_Create(4, 4, -1)));
    EXPECT_NE(trap.LastReport().find("surface stack is full - ensure surface_reset_target() is called for each "
                                     "surface_set_target()."),
              std::string::npos);
    // The entry stays pushed and its reset changes nothing.
    EXPECT_EQ(Surface_GetStackDepth(), 9);
    EXPECT_TRUE(Surface_ResetTarget());
    // Popping the failed entry leaves the level at 8 and surface 7 as the target. If it popped a
    // device level too, later resets would be one step out of line with the surfaces they belong
    // to.
    EXPECT_EQ(GR_D3D_GetRenderTargetLevel(), 8);
    EXPECT_EQ(Surface_GetTarget(), 7);
}

TEST_F(Surfaces, SeventeenEntriesFillTheStack)
{
    RuntimeErrorTrap trap;
    int32_t s = Surface_Create(4, 4, -1);
    // Using one surface throughout keeps the device level at 1, so the limit of 17 stack entries
    // is reached and not the limit of eight device levels.
    for (int32_t i = 0; i < 17; ++i)
        ASSERT_TRUE(Surface_SetTarget(0, s)) << i;
    EXPECT_FALSE(Surface_SetTarget(0, s));
    EXPECT_NE(trap.LastReport().find("Surface stack is full - ensure surface_reset_target() is called for each "
                                     "surface_set_target()."),
              std::string::npos);
    // Unlike a push that runs out of device levels, a push on a full stack leaves no entry behind,
    // so the caller has no extra reset to make.
    EXPECT_EQ(Surface_GetStackDepth(), 17);
    // Other slots are refused once the stack is full too.
    trap.Next();
    EXPECT_FALSE(Surface_SetTarget(1, Surface_Create(4, 4, -1)));
    EXPECT_TRUE(trap.Reported());
}

TEST_F(Surfaces, BadTargetsAndResetsAreRuntimeErrors)
{
    const struct
    {
        const char* what;
        // The lambdas capture nothing, which is what lets them convert to a plain function
        // pointer.
        bool (*call)();
        const char* message;
    } cases[] = {
        {"unknown surface", [] { return Surface_SetTarget(0, 12); },
         "Trying to set a surface target that does not exist."},
        {"reset without set", [] { return Surface_ResetTarget(); },
         "Unbalanced surface stack. you are trying to pop a surface that has not been set."},
    };
    for (const auto& c : cases)
    {
        // A trap made afresh for every case keeps the report of one case from satisfying the check
        // of the next.
        RuntimeErrorTrap trap;
        // No surface has been made in this test, so id 12 is unknown and the stack is empty. Both
        // failures must leave the depth at 0, so that no reset is owed after them.
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_NE(trap.LastReport().find(c.message), std::string::npos) << c.what;
        EXPECT_EQ(Surface_GetStackDepth(), 0) << c.what;
    }
}

TEST_F(Surfaces, ResizingASurfaceOnTheStackIsRefused)
{
    int32_t a = Surface_Create(8, 8, -1), b = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(0, a));
    ASSERT_TRUE(Surface_SetTarget(0, b));
    {
        RuntimeErrorTrap trap;
        // The search covers the whole stack and not just the current target, which is b here.
        EXPECT_FALSE(Surface_Resize(a, 20, 10)); // saved in an entry below the top
        EXPECT_NE(trap.LastReport().find("Surface in use via surface_set_target(). It can not be resized until it has "
                                         "been removed from the surface stack."),
                  std::string::npos);
    }
    EXPECT_EQ(Surface_GetWidth(a), 8);
    ASSERT_TRUE(Surface_ResetTarget());
    ASSERT_TRUE(Surface_ResetTarget());
    // Taken after both resets, when a is on no slot and in no entry, so the same resize that was
    // refused above can now go ahead.
    int32_t before = Surface_GetTexture(a);
    EXPECT_TRUE(Surface_Resize(a, 20, 10));
    EXPECT_EQ(Surface_GetWidth(a), 20);
    EXPECT_EQ(Surface_GetHeight(a), 10);
    EXPECT_EQ(TextureOf(a)->width, 20);
    EXPECT_EQ(Surface_GetTexture(a), before); // the freed texture slot is taken again
    EXPECT_FALSE(Surface_Resize(99, 4, 4));
}

TEST_F(Surfaces, FreeingTheCurrentTargetPopsItAndADeeperTargetIsKept)
{
    int32_t a = Surface_Create(8, 8, -1), b = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(0, a));
    ASSERT_TRUE(Surface_SetTarget(0, b));
    // Freeing the surface on top acts as its reset too: the depth drops from 2 to 1 and a is bound
    // again, with no reset call from the test.
    Surface_Free(b, false);
    EXPECT_FALSE(Surface_Exists(b));
    EXPECT_EQ(Surface_GetStackDepth(), 1);
    EXPECT_EQ(Surface_GetTarget(), a);
    EXPECT_EQ(GR_D3D_GetRenderTargetLevel(), 1);

    // The old b is gone, so the variable takes a new id within the call, and a lies below the top
    // once more.
    ASSERT_TRUE(Surface_SetTarget(0, b = Surface_Create(8, 8, -1)));
    RuntimeErrorTrap trap;
    Surface_Free(a, false); // a is saved below b: its texture stays bound there
    EXPECT_NE(trap.LastReport().find("Cannot free this surface - call surface_reset_target before calling surface_free"),
              std::string::npos);
    EXPECT_TRUE(Surface_Exists(a));
    ASSERT_NE(TextureOf(a), nullptr);
    ASSERT_TRUE(Surface_ResetTarget());
    // This is why the free was refused: popping b binds the texture of a again, and that texture
    // has to exist still.
    EXPECT_EQ(GR_D3D_GetRenderTarget(0), TextureOf(a));
    ASSERT_TRUE(Surface_ResetTarget());
    Surface_Free(a, false);
    EXPECT_FALSE(Surface_Exists(a));

    // Set on another slot with nothing pushed: the slot goes back to the screen.
    trap.Next();
    // b is alive but on no stack entry after the two resets, so this sets slot 2 at depth 0.
    // Freeing it has nothing to pop and only has to clear the slot.
    ASSERT_TRUE(Surface_SetTarget(2, b));
    Surface_Free(b, false);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    EXPECT_FALSE(Surface_Exists(b));
    EXPECT_EQ(Surface_GetTargetExt(2), -1);
    EXPECT_EQ(GR_D3D_GetRenderTarget(2), nullptr);

    // One set on another slot before the first push is saved in the bottom entry, and stays
    // while that entry holds it.
    trap.Next();
    int32_t c = Surface_Create(8, 8, -1), d = Surface_Create(8, 8, -1), e = Surface_Create(8, 8, -1);
    // The push of d saves slot 1 with c in it, and e then replaces c in the slot. From there on c
    // is current nowhere, yet the bottom entry will bind it again on the reset, so freeing it must
    // be refused.
    ASSERT_TRUE(Surface_SetTarget(1, c));
    ASSERT_TRUE(Surface_SetTarget(0, d));
    ASSERT_TRUE(Surface_SetTarget(1, e));
    Surface_Free(c, false);
    EXPECT_NE(trap.LastReport().find("Cannot free this surface"), std::string::npos);
    EXPECT_TRUE(Surface_Exists(c));
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_GetTargetExt(1), c);
    EXPECT_EQ(GR_D3D_GetRenderTarget(1), TextureOf(c));
}

TEST_F(Surfaces, TheApplicationSurfaceKeepsItsSizeAndIsFreedOnlyWhenForced)
{
    // The id is set before the creation: the first surface gets id 0, is recognised as the
    // application surface, and has its size copied to ApplicationSurfaceWidth and
    // ApplicationSurfaceHeight.
    ApplicationSurfaceId = 0;
    ASSERT_EQ(Surface_Create(320, 240, -1), 0);
    EXPECT_EQ(ApplicationSurfaceWidth, 320);
    EXPECT_EQ(ApplicationSurfaceHeight, 240);
    // Dropping the texture keeps the record, which then reports 1 x 1 and texture -1. Drawing
    // fails until a creation that names id 0 supplies a texture again.
    EXPECT_TRUE(Surface_DropTexture(0));
    EXPECT_EQ(Surface_GetWidth(0), 1);
    EXPECT_EQ(Surface_GetHeight(0), 1);
    EXPECT_EQ(Surface_GetTexture(0), -1);
    EXPECT_FALSE(Surface_Draw(0, 0, 0));
    ASSERT_EQ(Surface_Create(640, 360, 0), 0);
    EXPECT_EQ(Surface_GetWidth(0), 640);
    // Without the force flag the call leaves the application surface alone, where an ordinary
    // surface would go.
    Surface_Free(0, false);
    EXPECT_TRUE(Surface_Exists(0));
    Surface_Free(0, true);
    EXPECT_FALSE(Surface_Exists(0));
    // A failed creation leaves it 1 x 1.
    ApplicationSurfaceId = 1;
    // Id 1 is the next to be given out, so the failing creation is the application surface's. The
    // 640 x 360 kept from before must give way to 1 x 1.
    EXPECT_EQ(Surface_Create(-5, 10, -1), -1);
    EXPECT_EQ(ApplicationSurfaceWidth, 1);
    EXPECT_EQ(ApplicationSurfaceHeight, 1);
    // Its size is still answered without a record; another unknown id stays -1.
    EXPECT_FALSE(Surface_Exists(1));
    EXPECT_EQ(Surface_GetWidth(1), 1);
    EXPECT_EQ(Surface_GetHeight(1), 1);
    EXPECT_EQ(Surface_GetWidth(7), -1);
    // A resize that fails deletes the record and leaves the kept size at 1 x 1.
    ApplicationSurfaceId = Surface_Create(32, 16, -1);
    ASSERT_GE(ApplicationSurfaceId, 0);
    // A width of 0 is found out too late to keep the old surface, so after a failed resize the id
    // has no record, unlike a refused resize of a surface on the stack, which changes nothing.
    EXPECT_FALSE(Surface_Resize(ApplicationSurfaceId, 0, 16));
    EXPECT_FALSE(Surface_Exists(ApplicationSurfaceId));
    EXPECT_EQ(Surface_GetWidth(ApplicationSurfaceId), 1);
    EXPECT_EQ(Surface_GetHeight(ApplicationSurfaceId), 1);
}

TEST_F(Surfaces, FreeingAllTexturesEmptiesTheTableAndTheTargets)
{
    ApplicationSurfaceId = Surface_Create(8, 8, -1);
    int32_t a = Surface_Create(8, 8, -1), b = Surface_Create(8, 8, -1), c = Surface_Create(8, 8, -1);
    // The texture ids are noted now because Surface_GetTexture answers -1 once the surfaces are
    // gone.
    const int32_t textures[] = {Surface_GetTexture(a), Surface_GetTexture(b), Surface_GetTexture(c)};
    // Nested targets, whatever order the table is walked in, and another slot.
    ASSERT_TRUE(Surface_SetTarget(0, a));
    ASSERT_TRUE(Surface_SetTarget(0, b));
    ASSERT_TRUE(Surface_SetTarget(0, ApplicationSurfaceId));
    ASSERT_TRUE(Surface_SetTarget(1, c));
    RuntimeErrorTrap trap;
    // Freeing a on its own would be refused at this point, as it lies below the top of the stack.
    // Freeing everything has to get by that check, so the trap must stay silent with three entries
    // pushed and slot 1 in use.
    Surface_FreeAllTextures();
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    for (int32_t t : textures) EXPECT_FALSE(GR_Texture_Exists(t)) << t;
    EXPECT_EQ(Surface_GetTargetExt(1), -1);
    EXPECT_EQ(Surface_Count(), 0);
    EXPECT_EQ(Surface_GetStackDepth(), 0);
    EXPECT_EQ(Surface_GetTarget(), -1);
    EXPECT_EQ(GR_D3D_GetRenderTargetLevel(), 0);
    EXPECT_EQ(ApplicationSurfaceId, SURFACE_NO_APPLICATION_SURFACE);
    // The four surfaces had ids 0 to 3. Emptying the table does not start the count over, so an
    // old id kept by a game cannot come to mean a new surface.
    EXPECT_EQ(Surface_Create(8, 8, -1), 4); // ids still count on
}

TEST_F(Surfaces, ATargetInCameraModePointsTheDefaultCameraAtItAndTheResetPutsTheCameraBack)
{
    g_CameraMode = true;
    Camera_CreateDefault();
    CCamera* cam = g_CameraManager.CreateCamera();
    cam->SetX(100);
    cam->SetY(50);
    cam->SetWidth(400);
    cam->SetHeight(300);
    cam->Rebuild();
    g_CameraManager.SetActive(cam->GetID());
    // A copy and not a reference, since the camera's own matrix may change before the comparison
    // at the end.
    const Matrix4 view = cam->GetViewMat();

    int32_t s = Surface_Create(64, 32, -1);
    ASSERT_TRUE(Surface_SetTarget(0, s));
    CCamera* def = g_CameraManager.GetCamera(g_DefaultCameraID);
    ASSERT_NE(def, nullptr);
    // Setting the target makes the default camera active and sizes it to the surface, so cam keeps
    // its own 400 x 300 while the surface is drawn to.
    EXPECT_EQ(g_CameraManager.GetActiveCamera(), def);
    EXPECT_FLOAT_EQ(def->GetWidth(), 64.0f);
    EXPECT_FLOAT_EQ(def->GetHeight(), 32.0f);

    // The camera the game made active again before the reset gets the saved view back.
    g_CameraManager.SetActive(cam->GetID());
    // Moves cam off its saved position, so the x of 100 below can come only from the reset.
    cam->SetX(0);
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_FLOAT_EQ(cam->GetX(), 100.0f);
    EXPECT_FLOAT_EQ(cam->GetWidth(), 400.0f);
    EXPECT_EQ(std::memcmp(&cam->GetViewMat(), &view, sizeof view), 0);
}

TEST_F(Surfaces, TheRoomRendererSetsUpCamerasAndTheLastResetOfTheGuiPass)
{
    // The hooks are lambdas without captures, so what they record has to live in statics. The list
    // is cleared because a static outlasts one run of the test.
    static std::vector<std::string> calls;
    calls.clear();
    static bool gui = false;
    SurfaceFrameHooks hooks;
    hooks.setupDefaultCamera = [](float, float, float w, float, float) { calls.push_back("default " + std::to_string(int(w))); };
    hooks.setupCamera = [](float, float, float w, float, float, CCamera*) { calls.push_back("camera " + std::to_string(int(w))); };
    hooks.guiPass = [] { return gui; };
    hooks.drawGuiBegin = [] { calls.push_back("gui"); };
    Surface_SetFrameHooks(hooks);
    g_CameraMode = true;
    Camera_CreateDefault();
    g_CameraManager.SetActive(g_DefaultCameraID);
    // A width unlike both surfaces, so the recorded number tells which view a reset used.
    g_CameraManager.GetActiveCamera()->SetWidth(500);
    int32_t a = Surface_Create(64, 32, -1), b = Surface_Create(16, 16, -1);
    ASSERT_TRUE(Surface_SetTarget(0, a));
    ASSERT_TRUE(Surface_SetTarget(0, b));
    gui = true;
    // The GUI pass is on already, but popping b leaves a on the stack, so this reset sets up a
    // camera. The next one empties the stack and calls drawGuiBegin instead.
    ASSERT_TRUE(Surface_ResetTarget());
    ASSERT_TRUE(Surface_ResetTarget());
    // The stand-in set-ups leave the camera as it was, so the first reset points it back at
    // the 500-wide view saved when b was set; the last one of the GUI pass sets the GUI up.
    EXPECT_EQ(calls, (std::vector<std::string>{"default 64", "default 16", "camera 500", "gui"}));
    gui = false;
}

TEST_F(Surfaces, SurfacesDrawAsQuadsOfTheirTexture)
{
    int32_t s = Surface_Create(40, 20, -1);
    ASSERT_TRUE(Surface_Draw(s, 5, 6));
    // A quad is two triangles, six vertices, with 0 the top left, 1 the top right and 2 the bottom
    // right corner. Drawn at (5, 6), the 40 x 20 surface ends at (45, 26).
    std::vector<GR_VertexTextured> v = DrawnVertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 5);
    EXPECT_FLOAT_EQ(v[2].x, 45);
    EXPECT_FLOAT_EQ(v[2].y, 26);

    // The last two sizes are pixels, not scales: the corner lands at (80, 10) whatever the surface
    // measures.
    ASSERT_TRUE(Surface_DrawStretched(s, 0, 0, 80, 10, 0xFFFFFF, 1));
    v = DrawnVertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[2].x, 80);
    EXPECT_FLOAT_EQ(v[2].y, 10);

    // A width of 0 counts as success with nothing drawn, so a caller cannot take true to mean that
    // vertices were added.
    EXPECT_TRUE(Surface_DrawStretched(s, 0, 0, 0, 10, 0xFFFFFF, 1));
    EXPECT_TRUE(DrawnVertices().empty());

    // With y pointing down, the corner (40, 0) turns to (0, -40). The tolerance allows for the
    // rounding of the sine and cosine.
    ASSERT_TRUE(Surface_DrawExt(s, 0, 0, 1, 1, 90, 0xFFFFFF, 1)); // quarter turn anticlockwise on screen
    v = DrawnVertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_NEAR(v[1].x, 0, 1e-3); // the top-right corner goes up
    EXPECT_NEAR(v[1].y, -40, 1e-3);
    ASSERT_TRUE(Surface_DrawGeneral(s, 0, 0, 40, 20, 0, 0, 1, 1, 90, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1));
    v = DrawnVertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_NEAR(v[1].x, 0, 1e-3); // the angle is in degrees here too
    EXPECT_NEAR(v[1].y, -40, 1e-3);

    // The part starts at x 10 and is 10 wide in a 40-wide texture, so u runs from 10 / 40 = 0.25
    // to 20 / 40 = 0.5.
    ASSERT_TRUE(Surface_DrawPart(s, 10, 0, 10, 20, 0, 0, 1, 1, 0xFFFFFF, 1));
    v = DrawnVertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].u, 0.25f);
    EXPECT_FLOAT_EQ(v[2].u, 0.5f);

    RuntimeErrorTrap trap;
    // An unknown id makes Surface_Draw return false quietly, while Surface_DrawPart also reports a
    // runtime error.
    EXPECT_FALSE(Surface_Draw(77, 0, 0));
    EXPECT_FALSE(trap.Reported());
    EXPECT_FALSE(Surface_DrawPart(77, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1));
    EXPECT_NE(trap.LastReport().find("Trying to use non-existing surface."), std::string::npos);
    EXPECT_TRUE(DrawnVertices().empty());
}

TEST_F(Surfaces, ACopiedRegionIsOneOpaqueQuadAndTheViewIsPutBack)
{
    int32_t target = Surface_Create(100, 50, -1), source = Surface_Create(40, 20, -1);
    ASSERT_TRUE(Surface_SetTarget(0, target));
    GR_SetViewport(3, 4, 50, 25);
    float projection[16];
    GR_GetMatrix(GR_MATRIX_PROJECTION, projection);
    // Takes texture ids, not surface ids. The 8 x 4 block goes from (20, 10) in the source to (10,
    // 5) in the target, so the quad ends at (18, 9) and the coordinates run from 20 / 40 and 10 /
    // 20 to 28 / 40 and 14 / 20.
    Surface_CopyRegion(Surface_GetTexture(target), 10, 5, Surface_GetTexture(source), 20, 10, 8, 4);
    std::vector<GR_VertexTextured> v = DrawnVertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 10);
    EXPECT_FLOAT_EQ(v[0].y, 5);
    EXPECT_FLOAT_EQ(v[2].x, 18);
    EXPECT_FLOAT_EQ(v[2].y, 9);
    EXPECT_FLOAT_EQ(v[0].u, 0.5f);
    EXPECT_FLOAT_EQ(v[0].v, 0.5f);
    EXPECT_FLOAT_EQ(v[2].u, 0.7f);
    EXPECT_FLOAT_EQ(v[2].v, 0.7f);
    for (const GR_VertexTextured& each : v) EXPECT_EQ(each.colour, 0xFFFFFFFFu);
    float after[16];
    GR_GetMatrix(GR_MATRIX_PROJECTION, after);
    EXPECT_EQ(std::memcmp(projection, after, sizeof after), 0);
    int32_t x, y, w, h;
    // The copy needs a viewport and projection of its own, so the 3, 4, 50, 25 set above must be
    // back for whatever is drawn next.
    GR_D3D_GetViewportScissor(&x, &y, &w, &h);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(w, 50);
    ASSERT_TRUE(Surface_ResetTarget());
}

TEST_F(Surfaces, AReadReachingOutsideGivesZerosThereAfterTheBoundsLine)
{
    int32_t s = Surface_Create(16, 16, -1);
    Fill(s, 16, 16);
    CapturedConsole console;
    // The rectangle covers -5 to 4 on both axes, so bitmap pixel (5, 5) is surface pixel (0, 0)
    // and 5 * 5 = 25 pixels hold real data. The bitmap keeps the size asked for, and the caller
    // deletes it.
    TBitmap* bitmap = Surface_GetBitmap(s, -5, -5, 10, 10);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(console.Contains("Trying to grab data from outside surface bounds: x = -5, y = -5, w = 10, h = 10\n"));
    ASSERT_EQ(bitmap->GetWidth(), 10);
    int real = 0;
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x)
        {
            const uint8_t* p = &bitmap->GetPixels()[(static_cast<size_t>(y) * 10 + x) * 4];
            if (x >= 5 && y >= 5)
            {
                ++real;
                EXPECT_EQ(p[0], x - 5);
                EXPECT_EQ(p[1], y - 5);
                EXPECT_EQ(p[3], 255);
            }
            else
                EXPECT_EQ(p[0] | p[1] | p[2] | p[3], 0) << x << "," << y;
        }
    EXPECT_EQ(real, 25);
    delete bitmap;

    console.Clear();
    bitmap = Surface_GetBitmap(s, 2, 3, 4, 4);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_FALSE(console.Contains("outside surface bounds"));
    EXPECT_EQ(bitmap->GetPixels()[0], 2);
    EXPECT_EQ(bitmap->GetPixels()[1], 3);
    delete bitmap;
    // 12 + 4 = 16 equals the surface's size, so the far edge itself is still inside and must not
    // print the bounds line.
    bitmap = Surface_GetBitmap(s, 12, 12, 4, 4); // up to the last column and row
    ASSERT_NE(bitmap, nullptr);
    EXPECT_FALSE(console.Contains("outside surface bounds"));
    delete bitmap;

    // Entirely outside: all zeros; rectangles that are empty or larger than a texture: none.
    bitmap = Surface_GetBitmap(s, 100, 100, 2, 2);
    ASSERT_NE(bitmap, nullptr);
    // Bytes 0 and 15 are the first and last of the 2 * 2 * 4 = 16.
    EXPECT_EQ(bitmap->GetPixels()[0] | bitmap->GetPixels()[15], 0);
    delete bitmap;
    const struct
    {
        int32_t id, x, y, w, h;
    } refused[] = {{s, 0, 0, 0, 4}, {s, 0, 0, 4, -1}, {s, 0, 0, 1 << 30, 1}, {s, INT32_MIN, 0, 1, 1 << 20}, {9, 0, 0, 1, 1}};
    for (const auto& r : refused)
        EXPECT_EQ(Surface_GetBitmap(r.id, r.x, r.y, r.w, r.h), nullptr) << r.w << "x" << r.h;
}

TEST_F(Surfaces, AWriteIsClippedToTheTexture)
{
    int32_t s = Surface_Create(4, 4, -1);
    std::vector<uint8_t> px(3 * 3 * 4);
    // The first byte of each pixel numbers it from 10 to 18 row by row, so a value read back tells
    // which source pixel landed there.
    for (size_t i = 0; i < px.size() / 4; ++i) px[i * 4] = static_cast<uint8_t>(10 + i);
    GR_D3D_WriteTextureRect(px.data(), TextureOf(s), -1, 2, 3, 3); // only columns 1, 2 and row 0, 1 land
    // Nothing may land here, and adding the width to INT32_MAX would overflow 32 bits, so the
    // clipping has to cope with positions at both ends of the range.
    GR_D3D_WriteTextureRect(px.data(), TextureOf(s), INT32_MAX, INT32_MIN, 3, 3);
    GR_D3D_WriteTextureRect(px.data(), TextureOf(s), 2, -1, 3, 3); // only columns 0, 1 and rows 1, 2 land
    uint8_t* back = GR_D3D_ReadTextureRect(TextureOf(s), 0, 0, 4, 4);
    ASSERT_NE(back, nullptr);
    // From the write at (2, -1), source row 1 column 0 (10 + 3 = 13) lands at (2, 0), and row 2
    // column 1 (10 + 7 = 17) at (3, 1).
    EXPECT_EQ(back[(0 * 4 + 2) * 4], 13);
    EXPECT_EQ(back[(1 * 4 + 3) * 4], 17);
    // From the write at (-1, 2), source column 1 becomes column 0: 11 and 12 fill the start of row
    // 2, and 14 starts row 3.
    EXPECT_EQ(back[(2 * 4 + 0) * 4], 11);
    EXPECT_EQ(back[(2 * 4 + 1) * 4], 12);
    EXPECT_EQ(back[(3 * 4 + 0) * 4], 14);
    EXPECT_EQ(back[(2 * 4 + 2) * 4], 0);
    EXPECT_EQ(back[0], 0);
    // The read hands over a plain array, hence delete[], where a TBitmap takes delete.
    delete[] back;
}
TEST_F(Surfaces, ASurfaceCopiedIntoABufferAndBackIsUnchanged)
{
    using testbuffers::CallReal;
    using testvalues::Real;
    // Connects the buffer functions to the surfaces; the two copy calls below go through these
    // hooks.
    Surface_InstallHooks();
    int32_t s = Surface_Create(3, 2, -1);
    Fill(s, 3, 2);
    TBitmap* before = Surface_GetBitmap(s, 0, 0, 3, 2);
    ASSERT_NE(before, nullptr);
    // 3 * 2 pixels of 4 bytes fill the fixed buffer exactly, leaving no room for row padding or a
    // header.
    int32_t b = static_cast<int32_t>(CallReal("buffer_create", {Real(24), Real(buffer_fixed), Real(1)}));
    CallReal("buffer_get_surface", {Real(b), Real(s), Real(0), Real(0), Real(0)});
    EXPECT_EQ(Buffer_Get(b)->usedSize, 24);
    EXPECT_EQ(std::memcmp(Buffer_Get(b)->data, before->GetPixels(), 24), 0);

    const std::vector<uint8_t> zeros(24, 0);
    // Wiping the surface first means that the match afterwards can come only from the buffer.
    GR_D3D_WriteTextureRect(zeros.data(), TextureOf(s), 0, 0, 3, 2);
    CallReal("buffer_set_surface", {Real(b), Real(s), Real(0), Real(0), Real(0)});
    TBitmap* after = Surface_GetBitmap(s, 0, 0, 3, 2);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(std::memcmp(after->GetPixels(), before->GetPixels(), 24), 0);
    delete before;
    delete after;

    // A surface that does not exist is refused.
    RuntimeErrorTrap trap;
    CallReal("buffer_get_surface", {Real(b), Real(s + 1), Real(0), Real(0), Real(0)});
    EXPECT_NE(trap.LastReport().find("surface does not exist 1"), std::string::npos);
    // BufferSurfaces is global and the fixture's TearDown does not touch it, so the hooks are
    // taken out here.
    BufferSurfaces = BufferSurfaceServices{};
    testbuffers::ResetAll();
}
// The runner's display reset frees every surface, and the application surface id with them.
TEST(SurfacesInTheRunner, ADisplayResetFreesEverySurface)
{
    TempFolder folder;
    // The starting values are chosen to fail the checks on made and existedAfter, so a callback
    // that did not run cannot pass for a reset that worked.
    int32_t made = -1;
    bool existedAfter = true;
    int32_t applicationAfter = 0;
    EXPECT_EQ(TestRunner_RunGame(folder, "SurfaceReset",
                                 [&]
                                 {
                                     made = Surface_Create(8, 8, -1);
                                     ApplicationSurfaceId = made;
                                     GR_ResetDisplay();
                                     // Read within the callback, straight after the reset, so the
                                     // shutdown of the game cannot be what freed the surface.
                                     existedAfter = Surface_Exists(made);
                                     applicationAfter = ApplicationSurfaceId;
                                 }),
              0);
    EXPECT_GE(made, 0);
    EXPECT_FALSE(existedAfter);
    EXPECT_EQ(applicationAfter, SURFACE_NO_APPLICATION_SURFACE);
}
} // namespace
