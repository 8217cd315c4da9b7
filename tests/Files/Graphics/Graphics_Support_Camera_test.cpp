// Cameras: following a target inside the room, the 2D flag, the stored form of saved games and
// its refusal of impossible records, and mouse room positions through a view's camera.
#include "Files/Graphics/Graphics_Support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_GC.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Pointer.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Events.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestWorld.h"

namespace
{
// A running room of the given size with one object whose instance the camera follows.
class CameraFollow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        world.AddObject(0, "target");
        world.Link();
        room.width = 1000;
        room.height = 800;
        CurrentRoom = &room;
    }
    void TearDown() override
    {
        CurrentRoom = nullptr;
        Cameras_Reset();
    }

    TestWorld world;
    CRoom room;
};

TEST_F(CameraFollow, TheViewFollowsWithinBordersRoomAndSpeed)
{
    struct Case
    {
        const char* what;
        int32_t roomWidth;
        float viewX, viewWidth, border, speed;
        float targetX;
        float expectedX;
    };
    const Case cases[] = {
        // 100.7 floors to 100, inside [0 + 32, 320 - 32]: no move.
        {"inside the borders", 1000, 0.0f, 320.0f, 32.0f, -1.0f, 100.7f, 0.0f},
        {"past the right border", 1000, 0.0f, 320.0f, 32.0f, -1.0f, 300.0f, 12.0f},
        {"past the left border", 1000, 200.0f, 320.0f, 32.0f, -1.0f, 220.0f, 188.0f},
        // 2 * 200 >= 320: centred on the instance.
        {"border of half the view or more", 1000, 0.0f, 320.0f, 200.0f, -1.0f, 500.0f, 340.0f},
        // Left clamp to 0, then the right-edge rule wins: 300 - 400.
        {"view wider than the room", 300, 0.0f, 400.0f, 32.0f, -1.0f, 150.0f, -100.0f},
        {"clamped at the room's right edge", 1000, 600.0f, 320.0f, 32.0f, -1.0f, 990.0f, 680.0f},
        // A speed limit of 0 holds the view where it is.
        {"speed 0", 1000, 0.0f, 320.0f, 32.0f, 0.0f, 300.0f, 0.0f},
    };
    CInstance* target = world.Spawn(0, 0.0f, 50.0f);
    for (const Case& c : cases)
    {
        room.width = c.roomWidth;
        CCamera* camera = g_CameraManager.CreateCamera();
        camera->viewX = c.viewX;
        camera->viewY = 0.0f;
        camera->viewWidth = c.viewWidth;
        camera->viewHeight = 240.0f;
        camera->borderX = c.border;
        camera->borderY = 32.0f;
        camera->speedX = c.speed;
        camera->speedY = -1.0f;
        camera->target = 0;
        target->x = c.targetX;
        camera->Update();
        EXPECT_FLOAT_EQ(camera->GetX(), c.expectedX) << c.what;
        // The matrices follow the new rectangle: the inverse view's translation is its centre.
        EXPECT_FLOAT_EQ(camera->invViewMat(3, 0), c.expectedX + c.viewWidth / 2.0f) << c.what;
        g_CameraManager.Remove(camera->GetID());
    }
}

TEST_F(CameraFollow, ASpeedLimitMovesAFewPixelsPerUpdateAndTheInstanceIdWorksAsTarget)
{
    LastInstanceId = INSTANCE_ID_FIRST - 1; // the target takes the lowest instance id, 100000
    CInstance* target = world.Spawn(0, 100.0f, 100.0f);
    ASSERT_EQ(target->id, INSTANCE_ID_FIRST);
    CCamera* camera = g_CameraManager.CreateCamera();
    camera->viewWidth = 320.0f;
    camera->viewHeight = 240.0f;
    camera->borderX = camera->borderY = 32.0f;
    camera->speedX = 4.0f;
    camera->speedY = -1.0f;
    camera->target = target->id;
    camera->Update();
    EXPECT_FLOAT_EQ(camera->GetX(), 0.0f);
    // A jump to 400: the wanted x is 400 + 32 - 320 = 112, reached 4 pixels per update.
    target->x = 400.0f;
    for (int step = 1; step <= 3; ++step)
    {
        camera->Update();
        EXPECT_FLOAT_EQ(camera->GetX(), 4.0f * static_cast<float>(step));
    }
    for (int step = 0; step < 40; ++step)
        camera->Update();
    EXPECT_FLOAT_EQ(camera->GetX(), 112.0f); // arrived: 400 + 32 - 320
    // A target marked for destruction is not followed.
    target->instFlags |= INSTANCE_FLAG_MARKED;
    target->x = 900.0f;
    camera->Update();
    EXPECT_FLOAT_EQ(camera->GetX(), 112.0f);
}

TEST(Camera, TheTwoDFlagClearsForAnySkewOrPerspectiveTerm)
{
    CCamera camera;
    camera.viewWidth = 320.0f;
    camera.viewHeight = 240.0f;
    camera.BuildOrtho(160.0f, 120.0f);
    EXPECT_TRUE(camera.Is2D());
    const Matrix4 ortho = camera.projMat;

    struct Case
    {
        bool view;
        int row, column;
        float value;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {false, 2, 3, 1.0f}, {false, 1, 0, 0.01f}, {false, 2, 0, -0.5f}, {false, 0, 1, 1e-30f},
        {false, 2, 1, 0.2f}, {false, 0, 2, 0.3f},  {false, 1, 2, nan},   {true, 0, 2, 0.1f},
        {true, 1, 2, -0.1f},
    };
    for (const Case& c : cases)
    {
        camera.BuildOrtho(160.0f, 120.0f);
        Matrix4 m = c.view ? camera.viewMat : ortho;
        m(c.row, c.column) = c.value;
        if (c.view)
            camera.SetViewMat(m);
        else
            camera.SetProjMat(m);
        EXPECT_FALSE(camera.Is2D()) << (c.view ? "view " : "projection ") << c.row << "," << c.column;
    }
    // Terms that neither skew nor add perspective leave it set.
    Matrix4 m = ortho;
    m(3, 0) = 5.0f;
    m(2, 2) = 3.0f;
    camera.BuildOrtho(160.0f, 120.0f);
    camera.SetProjMat(m);
    EXPECT_TRUE(camera.Is2D());
    // A perspective build gives a perspective camera, which stays one on rebuilds.
    camera.BuildPerspective(160.0f, 120.0f);
    EXPECT_FALSE(camera.Is2D());
    camera.Rebuild();
    EXPECT_NE(camera.projMat(2, 3), 0.0f);
}

TEST(Camera, ASingularMatrixLeavesItsInverseUninvertedAndTheRestUpdated)
{
    CCamera camera;
    Matrix4 zero{};
    camera.SetProjMat(zero);
    EXPECT_EQ(std::memcmp(camera.invProjMat.m, zero.m, sizeof zero.m), 0);
    EXPECT_EQ(std::memcmp(camera.viewProjMat.m, zero.m, sizeof zero.m), 0);
}

// --- The stored form -----------------------------------------------------------------------------

class CameraStore : public ::testing::Test
{
  protected:
    // The store starts as a fresh process has it: the tests count on its first capacity.
    void SetUp() override { Cameras_Reset(); }
    void TearDown() override { Cameras_Reset(); }

    // Cameras 0, 1 and 5 with distinct rectangles and matrices; 2 to 4 removed.
    void MakeZeroOneFive()
    {
        for (int32_t i = 0; i < 6; ++i)
        {
            CCamera* c = g_CameraManager.CreateCamera();
            c->viewX = 10.0f * static_cast<float>(i);
            c->viewY = 5.0f;
            c->viewWidth = 320.0f + static_cast<float>(i);
            c->viewHeight = 200.0f;
            c->angle = 15.0f * static_cast<float>(i);
            c->speedX = 3.0f;
            c->borderY = 40.0f;
            c->target = 100 + i;
            c->updateScript = i;
            c->BuildOrtho(c->viewX + c->viewWidth / 2.0f, c->viewY + 100.0f);
        }
        for (int32_t i = 2; i <= 4; ++i)
            g_CameraManager.Remove(i);
        g_CameraManager.GetCamera(5)->rebuild = true;
    }

    // The stored form of the manager as it is now.
    std::vector<uint8_t> Stored()
    {
        IBuffer buffer(64, buffer_grow, 1);
        EXPECT_TRUE(g_CameraManager.Write(&buffer));
        return std::vector<uint8_t>(buffer.data, buffer.data + buffer.usedSize);
    }

    bool ReadBack(std::vector<uint8_t> bytes)
    {
        IBuffer buffer(static_cast<int32_t>(bytes.size()), buffer_fixed, 1);
        if (!bytes.empty()) std::memcpy(buffer.data, bytes.data(), bytes.size());
        buffer.usedSize = static_cast<int32_t>(bytes.size());
        return g_CameraManager.Read(&buffer);
    }

    static void PutInt(std::vector<uint8_t>& bytes, size_t at, int32_t value)
    {
        std::memcpy(bytes.data() + at, &value, 4);
    }
};

TEST_F(CameraStore, CamerasZeroOneAndFiveComeBackAtTheirIdsWithTheirMatrices)
{
    MakeZeroOneFive();
    std::vector<CCamera> before;
    for (int32_t id : {0, 1, 5})
        before.push_back(*g_CameraManager.GetCamera(id));
    const std::vector<uint8_t> bytes = Stored();
    ASSERT_EQ(bytes.size(), 4u + 8u * 4u + 3u * CAMERA_RECORD_BYTES);

    Cameras_Reset();
    g_CameraManager.CreateCamera(); // replaced by the read
    ASSERT_TRUE(ReadBack(bytes));
    for (int32_t slot = 2; slot <= 4; ++slot)
        EXPECT_EQ(g_CameraManager.GetSlot(slot), nullptr) << slot;
    for (const CCamera& want : before)
    {
        const CCamera* got = g_CameraManager.GetSlot(want.id);
        ASSERT_NE(got, nullptr) << want.id;
        EXPECT_EQ(got->GetID(), want.id);
        EXPECT_EQ(g_CameraManager.GetCamera(want.id), got);
        for (auto member : {&CCamera::projMat, &CCamera::viewMat, &CCamera::viewProjMat, &CCamera::invProjMat,
                            &CCamera::invViewMat, &CCamera::invViewProjMat})
            EXPECT_EQ(std::memcmp((got->*member).m, (want.*member).m, 64), 0) << want.id;
        EXPECT_EQ(got->viewX, want.viewX);
        EXPECT_EQ(got->viewWidth, want.viewWidth);
        EXPECT_EQ(got->angle, want.angle);
        EXPECT_EQ(got->speedX, want.speedX);
        EXPECT_EQ(got->borderY, want.borderY);
        EXPECT_EQ(got->target, want.target);
        EXPECT_EQ(got->updateScript, want.updateScript);
        EXPECT_EQ(got->Is2D(), want.Is2D());
        EXPECT_EQ(got->GetRebuild(), want.GetRebuild());
    }
}

TEST_F(CameraStore, ImpossibleSlotCountsAndIdsAreRefusedBeforeTheArrayGrows)
{
    MakeZeroOneFive();
    const std::vector<uint8_t> good = Stored();
    // Offsets in the stored form: the count, then slot 0's word and camera 0's record.
    const size_t countAt = 0, firstIdAt = 8;
    const size_t lastIdAt = good.size() - 2 * 4 - CAMERA_RECORD_BYTES; // camera 5, before slots 6 and 7
    struct Case
    {
        const char* what;
        size_t at;
        int32_t value;
        size_t keep; // bytes kept (0: all)
    };
    const Case cases[] = {
        {"slot count beyond the buffer", countAt, 1000, 0},
        {"largest slot count", countAt, 0x7FFFFFFF, 0},
        {"negative slot count", countAt, -1, 0},
        {"camera id far beyond the slots", lastIdAt, 50000000, 0},
        {"camera id just past the slots", firstIdAt, 8, 0},
        {"negative camera id", firstIdAt, -3, 0},
        {"record cut short", countAt, 8, good.size() - 10},
        {"slot words missing", countAt, 8, 12},
    };
    // An untouched camera set to compare with after each refusal.
    Cameras_Reset();
    CCamera* kept = g_CameraManager.CreateCamera();
    kept->viewX = 77.0f;
    const int32_t capacity = g_CameraManager.GetCapacity();
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        PutInt(bytes, c.at, c.value);
        if (c.keep) bytes.resize(c.keep);
        EXPECT_FALSE(ReadBack(bytes)) << c.what;
        EXPECT_EQ(g_CameraManager.GetCapacity(), capacity) << c.what;
        EXPECT_EQ(g_CameraManager.GetSlot(0), kept) << c.what;
        EXPECT_EQ(kept->viewX, 77.0f) << c.what;
    }
    // The sound form still reads.
    EXPECT_TRUE(ReadBack(good));
    EXPECT_NE(g_CameraManager.GetSlot(5), nullptr);
}

TEST_F(CameraStore, InsertRefusesIndicesBelowMinusOneAndBeyondTheBound)
{
    const int32_t capacity = g_CameraManager.GetCapacity();
    EXPECT_FALSE(g_CameraManager.Insert(new CCamera(), -2));
    EXPECT_FALSE(g_CameraManager.Insert(new CCamera(), CAMERA_MAX_STORED_SLOTS));
    EXPECT_EQ(g_CameraManager.GetCapacity(), capacity);
    // Index -1 takes the first free slot; a large legal index grows to index + 16.
    ASSERT_TRUE(g_CameraManager.Insert(new CCamera(), -1));
    EXPECT_NE(g_CameraManager.GetCamera(0), nullptr);
    ASSERT_TRUE(g_CameraManager.Insert(new CCamera(), 40));
    EXPECT_EQ(g_CameraManager.GetCapacity(), 56);
    EXPECT_EQ(g_CameraManager.GetCamera(40)->GetID(), 40);
}
} // namespace

// --- The pointer through a camera ----------------------------------------------------------------

TEST(CameraPointer, MouseRoomPositionsGoThroughTheViewsCamera)
{
    TestGameHeader version2(2);
    ASSERT_TRUE(version2.loaded && g_CameraMode);
    IO_Reset();
    IO_PointerReset();
    Cameras_InstallHooks();
    g_Display.backWidth = MainWindow.requestedWidth = PointerDisplay.appSurfaceWidth = 320;
    g_Display.backHeight = MainWindow.requestedHeight = PointerDisplay.appSurfaceHeight = 240;

    CCamera* camera = g_CameraManager.CreateCamera();
    camera->viewX = 100.0f;
    camera->viewY = 50.0f;
    camera->viewWidth = 320.0f;
    camera->viewHeight = 240.0f;
    camera->BuildOrtho(260.0f, 170.0f);
    View_RegisterSnapshot(0, 0, 0, 320, 240, 0, 0, 320, 240, 0.0f, -1, camera->GetID());
    int32_t x = 0, y = 0;
    View_WindowToRoom(0, 0, 0, &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    View_WindowToRoom(0, 160, 120, &x, &y);
    EXPECT_EQ(x, 260);
    EXPECT_EQ(y, 170);
    View_RoomToWindow(0, 260.0f, 170.0f, &x, &y);
    EXPECT_EQ(x, 160);
    EXPECT_EQ(y, 120);

    // A camera moved by the game and flagged is rebuilt before it maps the pointer.
    camera->SetX(0.0f);
    camera->rebuild = true;
    View_WindowToRoom(0, 0, 0, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_FALSE(camera->GetRebuild());

    IO_PointerReset();
    IO_Reset();
    Cameras_Reset();
    GameInfo = GameInfoRecord{};
    g_Display.backWidth = g_Display.backHeight = 0;
    g_CameraMode = false;
    Window_Reset();
}
