// Graphics_Transform tests: world transforms and their stack, projections, draw depth and 3D mode.
#include "Files/Graphics_API/Graphics_Transform.h"

#include "Files/Graphics_API/Graphics_Matrix.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "host/gfx/gfx_null.h"
#include "tests/support/TestConsole.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstring>

namespace
{
// Drives the transform functions on a null device and reads the matrix slots back to check world
// changes, the saved-matrix stack, projections, draw depth and the 3D switch. The module keeps its
// state outside the fixture, so it is reset both before and after each test. Two variables here
// connect the tests to its callbacks: a counter raised when the cull area is marked stale, and a
// flag answering the camera mode query. A test that counts notifications must zero the counter
// after its own preparation, because preparing the world raises it too.
int s_cullInvalidations = 0;
// Read through CameraModeFlag when the module asks, so a test can change it between calls without
// registering again.
bool s_cameraMode = false;

void CountInvalidation()
{
    s_cullInvalidations++;
}
bool CameraModeFlag()
{
    return s_cameraMode;
}

struct TransformPoint4
{
    float x, y, z, w;
};

// Treats the point as a row vector with w = 1 and returns w undivided; ToClip does the division.
TransformPoint4 TransformByMatrix(const Matrix4& m, float x, float y, float z)
{
    const float* e = m.m;
    return {x * e[0] + y * e[4] + z * e[8] + e[12], x * e[1] + y * e[5] + z * e[9] + e[13],
            x * e[2] + y * e[6] + z * e[10] + e[14], x * e[3] + y * e[7] + z * e[11] + e[15]};
}

// Returns a copy, so a matrix fetched before a change can be compared with the slot afterwards.
Matrix4 Slot(int slot)
{
    Matrix4 m;
    GR_GetMatrix(slot, m.m);
    return m;
}

Matrix4 World()
{
    return Slot(GR_MATRIX_WORLD);
}

bool TransformSameBits(const Matrix4& a, const Matrix4& b)
{
    // Saving and restoring should not alter a single bit, so the stack tests need no tolerance.
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

// The matrix slots keep values only while a device exists, so every test runs on the null device.
class GraphicsTransform : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_device = gfx::CreateNullDevice(gfx::NullDeviceOptions{});
        const int32_t levels[] = {gfx::kFeatureLevel_11_0};
        int32_t obtained = 0;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
        // working device. The device must be attached before the world is set below.
        ASSERT_EQ(m_device->CreateDevice(gfx::GfxDriver::Hardware, levels, 1, &obtained), gfx::kOk);
        GR_Render_SetDevice(m_device);
        GR_Transform_Reset();
        GR_Transform_SetCullRectInvalidator(&CountInvalidation);
        GR_Transform_SetCameraModeSource(&CameraModeFlag);
        // The draw depth test leaves this flag on, so it is cleared for each test.
        s_cameraMode = false;
        GR_WorldSetIdentity();
        // Must come after the identity call above, which itself raises the counter through the
        // callback just registered.
        s_cullInvalidations = 0;
    }

    void TearDown() override
    {
        // The stack, the record, 3D mode, the depth and the world go back to the start.
        GR_Transform_Reset();
        // Done while the device is still attached, since the slot would not keep the value without
        // one.
        GR_WorldSetIdentity();
        GR_Transform_SetCullRectInvalidator(nullptr);
        GR_Transform_SetCameraModeSource(nullptr);
        GR_VertexBuilder_Reset();
        // The module lets go of the device before it is released and deleted, so it is not left
        // holding a dangling pointer.
        GR_Render_SetDevice(nullptr);
        m_device->ReleaseDevice();
        delete m_device;
    }

    // A world matrix that differs from every other one used here.
    static void SetDistinctWorld(float n)
    {
        // The scaling acts after the move, so the x offset becomes n * (n + 1): n = 2 gives
        // offsets 6, 4, 6. The same n always yields the same bits, which lets the stack tests
        // rebuild an expected matrix instead of storing it.
        GR_WorldSetTranslation(n, 2.0f * n, 3.0f * n);
        GR_WorldAddScaling(n + 1.0f, 1.0f, 1.0f);
    }

    // Owned by the fixture: created in SetUp and deleted in TearDown.
    gfx::GfxDevice* m_device = nullptr;
};

// ---------------------------------------------------------------------------------------------
// World transforms

TEST_F(GraphicsTransform, TranslationAfterRotationAppliesAfterIt)
{
    // The point (1, 0, 0) turns to (0, -1, 0) and then moves to (10, -1, 0). In the opposite order
    // it would end at (0, -11, 0).
    GR_WorldSetRotationZ(90.0f);
    GR_WorldAddTranslation(10.0f, 0.0f, 0.0f);
    float x = 1.0f, y = 0.0f, z = 0.0f;
    GR_TransformVertex(x, y, z);
    EXPECT_NEAR(x, 10.0f, 1e-5f);
    EXPECT_NEAR(y, -1.0f, 1e-5f);
    EXPECT_NEAR(z, 0.0f, 1e-5f);
}

struct WorldCase
{
    const char* name;
    // Lambdas without captures convert to this pointer type, so each row can carry its own
    // sequence of world calls.
    void (*apply)();
    float in[3];
    float out[3];
};

// Names the case in test listings (instead of its bytes).
void PrintTo(const WorldCase& c, std::ostream* os)
{
    *os << c.name;
}

// Takes the parameter through WithParamInterface because GraphicsTransform already derives from
// Test; TestWithParam would add a second Test base. Each row thus gets the full device set-up.
class GraphicsTransformWorld : public GraphicsTransform, public ::testing::WithParamInterface<WorldCase>
{
};

TEST_P(GraphicsTransformWorld, MapsThePoint)
{
    const WorldCase& c = GetParam();
    c.apply();
    // Copied into variables because GR_TransformVertex writes the result back into its arguments.
    float x = c.in[0], y = c.in[1], z = c.in[2];
    GR_TransformVertex(x, y, z);
    EXPECT_NEAR(x, c.out[0], 1e-4f);
    EXPECT_NEAR(y, c.out[1], 1e-4f);
    EXPECT_NEAR(z, c.out[2], 1e-4f);
}

// Rows whose name starts with Add or joins two steps use points for which the wrong order gives a
// different result. The AxisTurns rows show that the world functions turn like the single-axis
// ones, opposite to Matrix_BuildRotationAxis for the same angle, and accept axes of any length.
const WorldCase kWorld[] = {
    {"Identity",
     []
     {
         GR_WorldSetScaling(5, 5, 5);
         GR_WorldSetIdentity();
     },
     {1, 2, 3},
     {1, 2, 3}},
    {"SetTranslationReplaces",
     []
     {
         // The scaling must vanish: (1, 1, 1) gives (2, 3, 4). Had the translation been combined
         // with it, the result would be (6, 7, 8).
         GR_WorldSetScaling(5, 5, 5);
         GR_WorldSetTranslation(1, 2, 3);
     },
     {1, 1, 1},
     {2, 3, 4}},
    {"ScaleThenMove",
     []
     {
         // Scale first: 1 * 2 + 1 = 3, 1 * 3 + 1 = 4, 1 * 4 + 1 = 5. The next row swaps the steps
         // and gets (1 + 1) * 2 = 4, then 6 and 8.
         GR_WorldSetScaling(2, 3, 4);
         GR_WorldAddTranslation(1, 1, 1);
     },
     {1, 1, 1},
     {3, 4, 5}},
    {"MoveThenScale",
     []
     {
         GR_WorldSetTranslation(1, 1, 1);
         GR_WorldAddScaling(2, 3, 4);
     },
     {1, 1, 1},
     {4, 6, 8}},
    {"RotateX", [] { GR_WorldSetRotationX(90); }, {0, 1, 0}, {0, 0, -1}},
    {"RotateY", [] { GR_WorldSetRotationY(90); }, {1, 0, 0}, {0, 0, 1}},
    {"AddRotationAfterMove",
     []
     {
         // The origin is used on purpose: a rotation leaves it in place, so it reaches (0, -1, 0)
         // only if the move comes first.
         GR_WorldSetTranslation(1, 0, 0);
         GR_WorldAddRotationZ(90);
     },
     {0, 0, 0},
     {0, -1, 0}},
    {"AddRotationX",
     []
     {
         GR_WorldSetTranslation(0, 1, 0);
         GR_WorldAddRotationX(90);
     },
     {0, 0, 0},
     {0, 0, -1}},
    {"AddRotationY",
     []
     {
         GR_WorldSetTranslation(1, 0, 0);
         GR_WorldAddRotationY(90);
     },
     {0, 0, 0},
     {0, 0, 1}},
    {"AxisTurnsLikeZ", [] { GR_WorldSetRotationAxis(0, 0, 5, 90); }, {1, 0, 0}, {0, -1, 0}},
    {"AxisTurnsLikeX", [] { GR_WorldSetRotationAxis(3, 0, 0, 90); }, {0, 1, 0}, {0, 0, -1}},
    {"AddAxisAfterScale",
     []
     {
         // The point goes from (1, 0, 0) to (2, 0, 0) and then turns to (0, -2, 0). A uniform
         // scaling commutes with the turn, so this row checks that both are kept.
         GR_WorldSetScaling(2, 2, 2);
         GR_WorldAddRotationAxis(0, 0, 1, 90);
     },
     {1, 0, 0},
     {0, -2, 0}},
};
INSTANTIATE_TEST_SUITE_P(Cases, GraphicsTransformWorld, ::testing::ValuesIn(kWorld),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GraphicsTransform, TransformVertexDoesNotDivideByW)
{
    Matrix4 m;
    Matrix_SetIdentity(m);
    m(0, 3) = 1.0f; // w' = x + 1
    m(3, 3) = 1.0f;
    // Written straight to the slot, because the world functions offer no way to set column 3. For
    // x = 3 this gives w = 4, and a division would turn the point into (0.75, 1, 1.25).
    GR_SetMatrix(GR_MATRIX_WORLD, m.m);
    float x = 3.0f, y = 4.0f, z = 5.0f;
    GR_TransformVertex(x, y, z);
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(y, 4.0f);
    EXPECT_EQ(z, 5.0f);
    EXPECT_TRUE(TransformSameBits(World(), m));
}

TEST_F(GraphicsTransform, WorldChangesMarkTheCullAreaStale)
{
    void (*const changes[])() = {
        [] { GR_WorldSetIdentity(); },
        [] { GR_WorldSetTranslation(1, 2, 3); },
        [] { GR_WorldAddTranslation(1, 2, 3); },
        [] { GR_WorldSetScaling(1, 2, 3); },
        [] { GR_WorldAddScaling(1, 2, 3); },
        [] { GR_WorldSetRotationX(1); },
        [] { GR_WorldAddRotationX(1); },
        [] { GR_WorldSetRotationY(1); },
        [] { GR_WorldAddRotationY(1); },
        [] { GR_WorldSetRotationZ(1); },
        [] { GR_WorldAddRotationZ(1); },
        [] { GR_WorldSetRotationAxis(1, 0, 0, 1); },
        [] { GR_WorldAddRotationAxis(1, 0, 0, 1); },
    };
    int expected = 0;
    for (auto change : changes)
    {
        change();
        // Each change must notify exactly once, including the Add forms that read, multiply and
        // store. The running total also catches a call that notifies twice.
        EXPECT_EQ(s_cullInvalidations, ++expected);
    }
}

// ---------------------------------------------------------------------------------------------
// World stack

TEST_F(GraphicsTransform, StackHolds51Matrices)
{
    CapturedConsole console;
    EXPECT_TRUE(GR_WorldStackIsEmpty());
    for (int i = 0; i < GR_WORLD_STACK_SIZE; i++)
    {
        SetDistinctWorld(static_cast<float>(i));
        EXPECT_TRUE(GR_WorldStackPush()) << i;
    }
    // The index counts from zero, so 51 saved matrices put the top at 50.
    EXPECT_EQ(GR_WorldStackTopIndex(), 50);
    // A matrix unlike the saved ones, so a refused push that overwrote the top entry would be
    // noticed at the first pop.
    SetDistinctWorld(99.0f);
    EXPECT_FALSE(GR_WorldStackPush());
    EXPECT_EQ(GR_WorldStackTopIndex(), 50);
    // The refused push saved nothing: the pops give the matrices back newest first.
    for (int i = GR_WORLD_STACK_SIZE - 1; i >= 0; i--)
    {
        SetDistinctWorld(static_cast<float>(i));
        const Matrix4 expected = World();
        // The world is replaced before the pop, so a pop that reports success without restoring
        // anything fails for the non-identity matrices.
        GR_WorldSetIdentity();
        EXPECT_TRUE(GR_WorldStackPop()) << i;
        EXPECT_TRUE(TransformSameBits(World(), expected)) << i;
    }
    EXPECT_TRUE(GR_WorldStackIsEmpty());
    EXPECT_EQ(console.Text(), "");
}

TEST_F(GraphicsTransform, EmptyStackRefusesQuietlyAndKeepsTheWorld)
{
    CapturedConsole console;
    SetDistinctWorld(7.0f);
    const Matrix4 world = World();
    // SetDistinctWorld has just notified twice; the check below is about the refused calls alone.
    s_cullInvalidations = 0;
    EXPECT_FALSE(GR_WorldStackPop());
    EXPECT_FALSE(GR_WorldStackTop());
    EXPECT_FALSE(GR_WorldStackDiscard());
    EXPECT_TRUE(TransformSameBits(World(), world));
    // An empty stack reports -1, one below the index of its first entry.
    EXPECT_EQ(GR_WorldStackTopIndex(), -1);
    EXPECT_EQ(s_cullInvalidations, 0);
    EXPECT_EQ(console.Text(), "");
}

TEST_F(GraphicsTransform, TopRestoresAndKeepsTheSavedMatrix)
{
    SetDistinctWorld(1.0f);
    const Matrix4 saved = World();
    ASSERT_TRUE(GR_WorldStackPush());
    GR_WorldSetRotationZ(45.0f);
    s_cullInvalidations = 0;
    EXPECT_TRUE(GR_WorldStackTop());
    EXPECT_TRUE(TransformSameBits(World(), saved));
    // Still 0: the top was copied into the world and stayed on the stack, which is why the later
    // pop succeeds as well.
    EXPECT_EQ(GR_WorldStackTopIndex(), 0);
    EXPECT_EQ(s_cullInvalidations, 1);
    GR_WorldSetRotationZ(10.0f);
    EXPECT_TRUE(GR_WorldStackPop());
    EXPECT_TRUE(TransformSameBits(World(), saved));
    // Three notifications since the counter was zeroed: the top restore, the rotation and the pop.
    EXPECT_EQ(s_cullInvalidations, 3);
    EXPECT_TRUE(GR_WorldStackIsEmpty());
}

TEST_F(GraphicsTransform, DiscardDropsWithoutTouchingTheWorld)
{
    SetDistinctWorld(1.0f);
    ASSERT_TRUE(GR_WorldStackPush());
    SetDistinctWorld(2.0f);
    ASSERT_TRUE(GR_WorldStackPush());
    SetDistinctWorld(3.0f);
    const Matrix4 current = World();
    s_cullInvalidations = 0;
    // The stack holds the matrices for 1 and 2 while the world holds the one for 3. Discarding
    // removes 2, so the pop further down must return 1.
    EXPECT_TRUE(GR_WorldStackDiscard());
    EXPECT_TRUE(TransformSameBits(World(), current));
    // The world did not change, so the cull area is still valid and no notification is due.
    EXPECT_EQ(s_cullInvalidations, 0);
    EXPECT_EQ(GR_WorldStackTopIndex(), 0);
    SetDistinctWorld(1.0f);
    const Matrix4 first = World();
    GR_WorldSetIdentity();
    EXPECT_TRUE(GR_WorldStackPop());
    EXPECT_TRUE(TransformSameBits(World(), first));
}

TEST_F(GraphicsTransform, ClearEmptiesWithoutTouchingTheWorld)
{
    ASSERT_TRUE(GR_WorldStackPush());
    ASSERT_TRUE(GR_WorldStackPush());
    SetDistinctWorld(4.0f);
    const Matrix4 current = World();
    EXPECT_TRUE(GR_WorldStackClear());
    EXPECT_TRUE(GR_WorldStackIsEmpty());
    EXPECT_TRUE(TransformSameBits(World(), current));
    EXPECT_FALSE(GR_WorldStackPop());
    // After a clear the whole depth is available again.
    for (int i = 0; i < GR_WORLD_STACK_SIZE; i++)
        EXPECT_TRUE(GR_WorldStackPush());
    // Refused after exactly 51 pushes, so clearing restored the full depth and did not lift the
    // limit.
    EXPECT_FALSE(GR_WorldStackPush());
}

// ---------------------------------------------------------------------------------------------
// Projections

TransformPoint4 ToClip(float x, float y, float z)
{
    // The world matrix is left out, so the arguments are world coordinates. x, y and z come back
    // divided by w, which must not be zero; w itself is returned undivided so that a test can
    // check the viewing distance.
    Matrix4 viewProjection;
    Matrix_Multiply(viewProjection, Slot(GR_MATRIX_VIEW), Slot(GR_MATRIX_PROJECTION));
    const TransformPoint4 p = TransformByMatrix(viewProjection, x, y, z);
    return {p.x / p.w, p.y / p.w, p.z / p.w, p.w};
}

TEST_F(GraphicsTransform, OrthoMapsTheRoomAreaOntoClipSpace)
{
    // Switched off first, so that finding it on later proves the orthographic set-up turned it on.
    GR_SetCullBypass(false);
    GR_SetProjectionOrtho(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
    struct Case
    {
        float x, y, cx, cy;
    };
    // Room y grows downwards and clip y upwards, so the top edge maps to +1. The point (160, 360)
    // gives 160 / 320 - 1 = -0.5 and 1 - 360 / 240 = -0.5.
    const Case cases[] = {
        {0, 0, -1, 1}, {640, 480, 1, -1}, {320, 240, 0, 0}, {640, 0, 1, 1}, {160, 360, -0.5f, -0.5f}};
    for (const Case& c : cases)
    {
        const TransformPoint4 p = ToClip(c.x, c.y, 0.0f);
        EXPECT_NEAR(p.x, c.cx, 1e-5f) << c.x << "," << c.y;
        EXPECT_NEAR(p.y, c.cy, 1e-5f) << c.x << "," << c.y;
        EXPECT_GT(p.z, 0.0f);
        EXPECT_LT(p.z, 1.0f);
    }
    const GR_ProjectionRecord& record = GR_GetProjectionRecord();
    EXPECT_TRUE(record.orthographic);
    EXPECT_EQ(record.zNear, 1.0f);
    EXPECT_EQ(record.zFar, 32000.0f);
    EXPECT_TRUE(GR_GetCullBypass());
    // View and projection are both replaced, yet the cull area is reported stale once.
    EXPECT_EQ(s_cullInvalidations, 1);
}

TEST_F(GraphicsTransform, OrthoWithAnOffsetAreaAndAnAngle)
{
    // The area starts at (100, 50) and is 200 wide and high, so its centre is (200, 150). Being
    // square, it still has its corners on the screen corners after a quarter turn.
    GR_SetProjectionOrtho(100.0f, 50.0f, 200.0f, 200.0f, 0.0f);
    TransformPoint4 p = ToClip(100.0f, 50.0f, 0.0f);
    EXPECT_NEAR(p.x, -1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 1.0f, 1e-5f);
    // Turned by 90 degrees the area's top-left corner lies at the top right of the screen.
    GR_SetProjectionOrtho(100.0f, 50.0f, 200.0f, 200.0f, 90.0f);
    p = ToClip(100.0f, 50.0f, 0.0f);
    EXPECT_NEAR(std::fabs(p.x), 1.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(p.y), 1.0f, 1e-5f);
    // The checks above accept any of the four corners; this one rules out the corner of the
    // unturned view.
    EXPECT_FALSE(p.x == -1.0f && p.y == 1.0f);
    // The turn is about the centre of the area, so the centre stays in the middle of the screen.
    const TransformPoint4 centre = ToClip(200.0f, 150.0f, 0.0f);
    EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
}

TEST_F(GraphicsTransform, PerspectiveLooksAtTheAreaFromItsWidth)
{
    GR_SetCullBypass(true);
    GR_SetProjectionPerspective(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
    const TransformPoint4 centre = ToClip(320.0f, 240.0f, 0.0f);
    EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
    // w is the distance from the eye to depth 0, which equals the width of the area. The view is 1
    // wide at distance 1, so at 640 it spans the full 640 units.
    EXPECT_NEAR(centre.w, 640.0f, 1e-3f);
    // The area fills the view at depth 0; without the y flip of the orthographic set-up.
    const TransformPoint4 corner = ToClip(0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(corner.x, -1.0f, 1e-5f);
    EXPECT_NEAR(corner.y, -1.0f, 1e-5f);
    Matrix4 expected;
    Matrix_BuildPerspective(expected, 1.0f, 480.0f / 640.0f, 1.0f, 32000.0f);
    EXPECT_TRUE(TransformSameBits(Slot(GR_MATRIX_PROJECTION), expected));
    const GR_ProjectionRecord& record = GR_GetProjectionRecord();
    EXPECT_FALSE(record.orthographic);
    EXPECT_EQ(record.zNear, 1.0f);
    EXPECT_EQ(record.zFar, 32000.0f);
    EXPECT_FALSE(GR_GetCullBypass());
    EXPECT_EQ(s_cullInvalidations, 1);
}

TEST_F(GraphicsTransform, ExtSetsViewFieldOfViewAndRecord)
{
    GR_SetCullBypass(true);
    // In order: eye, target, up, angle, aspect, near and far. The angle is in degrees, while the
    // matrix builder used for the expected value takes radians. The bit comparison therefore needs
    // the same float conversion on both sides.
    GR_SetProjectionExt(0, 0, -10, 0, 0, 0, 0, 1, 0, 90.0f, 2.0f, 2.0f, 500.0f);
    Matrix4 view, projection;
    Matrix_BuildLookAt(view, {0, 0, -10}, {0, 0, 0}, {0, 1, 0});
    Matrix_BuildPerspectiveFov(projection, 90.0f * 0.017453292f, 2.0f, 2.0f, 500.0f);
    EXPECT_TRUE(TransformSameBits(Slot(GR_MATRIX_VIEW), view));
    EXPECT_TRUE(TransformSameBits(Slot(GR_MATRIX_PROJECTION), projection));
    const GR_ProjectionRecord& record = GR_GetProjectionRecord();
    EXPECT_FALSE(record.orthographic);
    EXPECT_EQ(record.zNear, 2.0f);
    EXPECT_EQ(record.zFar, 500.0f);
    EXPECT_FALSE(GR_GetCullBypass());
    EXPECT_EQ(s_cullInvalidations, 1);
}

TEST_F(GraphicsTransform, LookAtLeavesTheProjectionAndRecord)
{
    // Sets up a known projection, record and bypass flag for the look-at call to leave alone.
    // Changing the view must still notify once, as the visible area moves with it.
    GR_SetProjectionOrtho(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
    const Matrix4 projection = Slot(GR_MATRIX_PROJECTION);
    s_cullInvalidations = 0;
    GR_SetProjectionLookAt(1, 2, 3, 4, 5, 6, 0, 0, 1);
    Matrix4 view;
    Matrix_BuildLookAt(view, {1, 2, 3}, {4, 5, 6}, {0, 0, 1});
    EXPECT_TRUE(TransformSameBits(Slot(GR_MATRIX_VIEW), view));
    EXPECT_TRUE(TransformSameBits(Slot(GR_MATRIX_PROJECTION), projection));
    EXPECT_TRUE(GR_GetProjectionRecord().orthographic);
    EXPECT_TRUE(GR_GetCullBypass());
    EXPECT_EQ(s_cullInvalidations, 1);
}

TEST_F(GraphicsTransform, CombinedMatricesFollowTheProjection)
{
    GR_WorldSetTranslation(10.0f, 0.0f, 0.0f);
    GR_SetProjectionOrtho(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
    // This slot includes the world matrix, so the point is given before the translation: -10 + 10
    // = 0, the top left corner of the area, which maps to (-1, 1).
    const TransformPoint4 p = TransformByMatrix(Slot(GR_MATRIX_WORLDVIEWPROJ), -10.0f, 0.0f, 0.0f);
    EXPECT_NEAR(p.x / p.w, -1.0f, 1e-5f);
    EXPECT_NEAR(p.y / p.w, 1.0f, 1e-5f);
}

TEST_F(GraphicsTransform, ProjectionRecordStartsOrthographic)
{
    const GR_ProjectionRecord& record = GR_GetProjectionRecord();
    EXPECT_TRUE(record.orthographic);
    EXPECT_EQ(record.zNear, 1.0f);
    EXPECT_EQ(record.zFar, 32000.0f);
    // Writes the record by itself, without any projection call.
    GR_SetProjectionRecord(false, 3.0f, 4.0f);
    EXPECT_FALSE(GR_GetProjectionRecord().orthographic);
    EXPECT_EQ(GR_GetProjectionRecord().zFar, 4.0f);
}

// ---------------------------------------------------------------------------------------------
// Draw depth and 3D mode

TEST_F(GraphicsTransform, DrawDepth)
{
    struct Case
    {
        bool cameraMode, threeD;
        float depth, result;
    };
    // With both modes off the depth becomes 0 whatever was asked. With either one on it is limited
    // to -16000 to 16000: -16000.5 becomes -16000, while 123.5 passes unchanged.
    const Case cases[] = {
        {false, false, 20000.0f, 0.0f},      {false, false, -50.0f, 0.0f},  {true, false, 20000.0f, 16000.0f},
        {true, false, -20000.0f, -16000.0f}, {true, false, 123.5f, 123.5f}, {false, true, 16000.0f, 16000.0f},
        {false, true, -16000.5f, -16000.0f}, {false, true, -7.0f, -7.0f},   {true, true, 1e30f, 16000.0f},
    };
    for (const Case& c : cases)
    {
        s_cameraMode = c.cameraMode;
        GR_Set3DModeFlag(c.threeD);
        // A start value that no row expects, so a call that stored nothing would be noticed, also
        // in the rows that expect 0.
        GR_SetCurrentDrawDepth(55.0f);
        GR_SetDrawDepth(c.depth);
        EXPECT_EQ(GR_GetDrawDepth(), c.result) << c.cameraMode << c.threeD << " " << c.depth;
    }
}

TEST_F(GraphicsTransform, DrawDepthStartsAtZeroAndCanBeForced)
{
    EXPECT_EQ(GR_GetDrawDepth(), 0.0f);
    // The direct setter applies neither the mode test nor the limit: -30000 is kept although
    // GR_SetDrawDepth could not produce it.
    GR_SetCurrentDrawDepth(-30000.0f);
    EXPECT_EQ(GR_GetDrawDepth(), -30000.0f);
}

TEST_F(GraphicsTransform, ThreeDModeFlushesOnlyOnChange)
{
    EXPECT_FALSE(GR_Get3DMode());
    GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, nullptr, GR_FORMAT_COLOUR, 3);
    ASSERT_EQ(GR_Batch_Info().count, 3);
    EXPECT_TRUE(GR_Set3DMode(true));
    // A kind of -1 means no batch is open: vertices collected before the switch must be drawn with
    // the old settings.
    EXPECT_EQ(GR_Batch_Info().kind, -1);
    EXPECT_TRUE(GR_Get3DMode());
    GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, nullptr, GR_FORMAT_COLOUR, 3);
    EXPECT_TRUE(GR_Set3DMode(true));
    // The mode was already on, so the call reports success but leaves the three reserved vertices
    // in their batch.
    EXPECT_EQ(GR_Batch_Info().count, 3);
    EXPECT_TRUE(GR_Set3DMode(false));
    EXPECT_EQ(GR_Batch_Info().kind, -1);
    EXPECT_FALSE(GR_Get3DMode());
}

TEST_F(GraphicsTransform, ThreeDModeSwitchesPerspectiveAndDepthTesting)
{
    // Both start off, so finding them on shows that the mode switch did it.
    GR_SetPerspective(false);
    GR_SetHidden(false);
    GR_Set3DMode(true);
    EXPECT_TRUE(GR_GetPerspective());
    EXPECT_TRUE(GR_GetHidden());
    EXPECT_TRUE(GR_RenderState_ThreeD());
    EXPECT_EQ(GR_RenderState_Get(GR_RS_ZENABLE), 1);
    GR_Set3DMode(false);
    EXPECT_FALSE(GR_GetPerspective());
    EXPECT_FALSE(GR_GetHidden());
    EXPECT_FALSE(GR_RenderState_ThreeD());
    EXPECT_EQ(GR_RenderState_Get(GR_RS_ZENABLE), 0);
}

TEST_F(GraphicsTransform, SettingTheFlagAloneChangesNothingElse)
{
    GR_SetPerspective(false);
    GR_Set3DModeFlag(true);
    EXPECT_TRUE(GR_Get3DMode());
    EXPECT_FALSE(GR_GetPerspective());
    // Already on: switching on again does nothing.
    GR_Set3DMode(true);
    // GR_Set3DMode compares the request with the flag, and the flag was already set, so the step
    // that enables perspective is skipped.
    EXPECT_FALSE(GR_GetPerspective());
}

TEST_F(GraphicsTransform, ResetReturnsToTheStart)
{
    ASSERT_TRUE(GR_WorldStackPush());
    GR_SetProjectionPerspective(0, 0, 10, 10, 0);
    // Must precede the draw depth call: with 3D and camera mode both off, 40 would be stored as 0
    // and the check after the reset would prove nothing.
    GR_Set3DModeFlag(true);
    GR_SetDrawDepth(40.0f);
    // Comes after the projection call, because setting a perspective projection switches the
    // bypass off again.
    GR_SetCullBypass(true);
    GR_Transform_Reset();
    EXPECT_TRUE(GR_WorldStackIsEmpty());
    EXPECT_TRUE(GR_GetProjectionRecord().orthographic);
    EXPECT_FALSE(GR_Get3DMode());
    EXPECT_EQ(GR_GetDrawDepth(), 0.0f);
    EXPECT_FALSE(GR_GetCullBypass());
}
} // namespace
