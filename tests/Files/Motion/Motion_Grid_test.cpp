// Motion planning through the built-in table: the linear and potential step planners and their
// paths, the potential settings, and the motion-planning grids with their path search.
#include "Files/Motion/Motion_Grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_Misc.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Collision.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_CollisionTree.h"
#include "Files/Room/Room_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Data_Structures_Grid.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestWorld.h"

namespace
{
enum MotionObjects : int32_t
{
    MOTION_MOVER = 0,
    MOTION_WALL = 1,
};

struct MotionPoint
{
    float x, y;
    bool operator==(const MotionPoint& o) const { return x == o.x && y == o.y; }
};
// A direction in [0, 360).
float MotionDegrees(float d)
{
    return std::fmod(std::fmod(d, 360.0f) + 360.0f, 360.0f);
}

void PrintTo(const MotionPoint& p, std::ostream* out)
{
    *out << "(" << p.x << ", " << p.y << ")";
}

// Every room, object and sprite these tests make, with the game family registered.
class MotionPlanning : public ::testing::Test
{
  protected:
    MotionPlanning()
    {
        InstancePrecise = InstancePreciseTests{};
        Motion_Release();
        MotionSettings = MotionPotentialSettings{};
        world.AddObject(MOTION_MOVER, "mover");
        world.AddObject(MOTION_WALL, "wall");
        world.Link();
        dot = Sprite_CreateEmpty(); // a 1 x 1 box
        Sprite_Get(dot)->numb = 1;
        block = Sprite_CreateEmpty();
        Sprite_Get(block)->numb = 1;
        room.width = 640;
        room.height = 480;
        CurrentRoom = &room;
        Function_Game_Register();
        path = Path_Add();
    }
    ~MotionPlanning() override
    {
        Motion_Release();
        MotionSettings = MotionPotentialSettings{};
        Function_Clear();
        Path_Init();
        CollisionTree_Shutdown();
        CurrentRoom = nullptr;
        DS_FreeAll();
        Sprite_Release();
    }

    // An instance at (x, y): the mover a 1 x 1 box, walls a box of (w, h) pixels.
    CInstance* Spawn(int32_t object, float x, float y, int32_t w = 1, int32_t h = 1)
    {
        CInstance* instance = world.Spawn(object, x, y);
        if (object == MOTION_WALL)
        {
            instance->instFlags |= INSTANCE_FLAG_SOLID;
            const int32_t sprite = Sprite_CreateEmpty();
            CSprite* s = Sprite_Get(sprite);
            s->numb = 1;
            s->bboxRight = w - 1;
            s->bboxBottom = h - 1;
            instance->SetSpriteIndex(sprite);
        }
        else
        {
            instance->SetSpriteIndex(dot);
        }
        instance->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
        CollisionTree_AddInstance(instance);
        return instance;
    }

    // The named built-in through the table, called by `self`; the result (undefined when the
    // built-in left it).
    static ScriptValue Call(const char* name, CInstance* self, std::vector<double> args)
    {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        std::vector<ScriptValue> values(args.size());
        std::vector<ScriptValue*> pointers;
        for (size_t i = 0; i < args.size(); ++i)
        {
            ScriptValue_SetReal(&values[i], args[i]);
            pointers.push_back(&values[i]);
        }
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        VM_CallBuiltin(self, self, &result, static_cast<int>(args.size()), id, pointers.data());
        return result;
    }
    static double Real(const char* name, CInstance* self, std::vector<double> args)
    {
        ScriptValue r = Call(name, self, std::move(args));
        return r.Is(ValueKind::Real) ? r.real : std::nan("");
    }
    std::vector<MotionPoint> PathPoints() const
    {
        std::vector<MotionPoint> out;
        const CPath* p = Path_Get(path);
        for (int32_t i = 0; p && i < p->GetCount(); ++i)
            out.push_back({p->GetPoint(i).x, p->GetPoint(i).y});
        return out;
    }

    TestWorld world;
    CRoom room;
    int32_t dot = -1, block = -1;
    int32_t path = -1;
};
// The grid drawn on the recording device: one filled rectangle per cell.
class MotionGridDraw : public RendererTest
{
  protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        GR_Primitives_Reset();
        GR_InitPrimitives();
        Motion_Release();
        Function_Game_Register();
    }
    void TearDown() override
    {
        Motion_Release();
        Function_Clear();
        GR_Primitives_Reset();
        RendererTest::TearDown();
    }
    static double GridCall(const char* name, std::vector<double> args)
    {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        std::vector<ScriptValue> values(args.size());
        std::vector<ScriptValue*> pointers;
        for (size_t i = 0; i < args.size(); ++i)
        {
            ScriptValue_SetReal(&values[i], args[i]);
            pointers.push_back(&values[i]);
        }
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        VM_CallBuiltin(nullptr, nullptr, &result, static_cast<int>(args.size()), id, pointers.data());
        return result.Is(ValueKind::Real) ? result.real : std::nan("");
    }
    // The colour word and the corners (smallest and largest x and y) of each drawn cell.
    struct DrawnCell
    {
        uint32_t colour;
        float x1, y1, x2, y2;
    };
    std::vector<DrawnCell> DrawnCells()
    {
        GR_Batch_Flush();
        std::vector<DrawnCell> cells;
        for (const RecordedDraw& draw : device.draws)
            for (uint32_t i = 0; i + 5 < draw.vertexCount; i += 6)
            {
                DrawnCell c{0, 1e9f, 1e9f, -1e9f, -1e9f};
                for (uint32_t k = 0; k < 6; ++k)
                {
                    const uint8_t* at = draw.vertices.data() + static_cast<size_t>(i + k) * draw.stride;
                    float x, y;
                    if (draw.stride == sizeof(GR_VertexColour))
                    {
                        GR_VertexColour v;
                        std::memcpy(&v, at, sizeof v);
                        x = v.x, y = v.y, c.colour = v.colour;
                    }
                    else
                    {
                        GR_VertexTextured v;
                        std::memcpy(&v, at, sizeof v);
                        x = v.x, y = v.y, c.colour = v.colour;
                    }
                    c.x1 = std::min(c.x1, x), c.y1 = std::min(c.y1, y);
                    c.x2 = std::max(c.x2, x), c.y2 = std::max(c.y2, y);
                }
                cells.push_back(c);
            }
        device.draws.clear();
        return cells;
    }
};
} // namespace

TEST_F(MotionGridDraw, EveryCellIsAFilledRectangleRedWhenForbiddenGreenWhenFree)
{
    // Two columns and one row of 10 x 8 cells at (5, 7); the second column forbidden.
    const double grid = GridCall("mp_grid_create", {5, 7, 2, 1, 10, 8});
    ASSERT_EQ(grid, 0);
    GridCall("mp_grid_add_cell", {grid, 1, 0});
    device.draws.clear();
    GridCall("mp_grid_draw", {grid});
    const std::vector<DrawnCell> cells = DrawnCells();
    ASSERT_EQ(cells.size(), 2u);
    const uint32_t opaque = 0xFF000000u;
    EXPECT_EQ(cells[0].colour, opaque | 32768u); // green
    EXPECT_EQ(cells[1].colour, opaque | 255u);   // red
    // From the cell's corner to the next cell's; the filled-rectangle drawer covers its far
    // corner's pixel too (its usual one pixel and a hundredth beyond the far corner).
    EXPECT_FLOAT_EQ(cells[0].x1, 5);
    EXPECT_FLOAT_EQ(cells[0].y1, 7);
    EXPECT_NEAR(cells[0].x2, 15 + 1.01, 1e-4);
    EXPECT_NEAR(cells[0].y2, 15 + 1.01, 1e-4);
    EXPECT_FLOAT_EQ(cells[1].x1, 15);
    EXPECT_NEAR(cells[1].x2, 25 + 1.01, 1e-4);
    // An id naming no grid draws nothing.
    GridCall("mp_grid_draw", {7});
    EXPECT_TRUE(DrawnCells().empty());
}

// ---- Step planners ------------------------------------------------------------------------------

TEST_F(MotionPlanning, StepsAtOrNearTheGoalAnswerOneWithoutMovingWhenTheGoalIsTaken)
{
    float base = 0.0f; // each planner works in a strip of its own
    for (const char* step : {"mp_linear_step", "mp_potential_step"})
    {
        SCOPED_TRACE(step);
        CInstance* mover = Spawn(MOTION_MOVER, 50, base + 50);
        EXPECT_EQ(Real(step, mover, {50, base + 50, 4, 0}), 1.0);
        EXPECT_EQ(mover->x, 50.0f);
        EXPECT_EQ(mover->y, base + 50);

        // A solid wall on a goal two pixels away: the goal is within the step, so 1, but the
        // mover stays.
        Spawn(MOTION_WALL, 52, base + 45, 4, 10);
        EXPECT_EQ(Real(step, mover, {52, base + 50, 4, 0}), 1.0);
        EXPECT_EQ(mover->x, 50.0f);

        // A free goal further than one step: one step along the line, answer 0 (facing it,
        // so the potential planner needs no turn).
        mover->SetDirection(270);
        EXPECT_EQ(Real(step, mover, {50, base + 90, 4, 0}), 0.0);
        EXPECT_FLOAT_EQ(mover->y, base + 54.0f);
        EXPECT_FLOAT_EQ(mover->direction, 270.0f);
        base += 200.0f;
    }
}

TEST_F(MotionPlanning, PotentialStepTakesTheFirstFreeDirectionWithinTheTurningLimit)
{
    // Straight ahead (direction 0) and 10 degrees either side are blocked 30 pixels ahead;
    // one of the two 20-degree directions is free. The order tried is 0, -10, +10, -20, +20.
    struct Case
    {
        float wallTop;
        float expectedDirection;
    };
    const Case cases[] = {
        {92.0f, 20.0f},  // the wall reaches 12 below the line: -20 (downwards) is blocked
        {88.0f, 340.0f}, // the wall reaches 12 above it: -20 is the first free one
    };
    float base = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.wallTop);
        CInstance* mover = Spawn(MOTION_MOVER, 100, base + 100);
        Spawn(MOTION_WALL, 125, base + c.wallTop, 11, 21);
        EXPECT_EQ(Real("mp_potential_step", mover, {300, base + 100, 10, 0}), 0.0);
        EXPECT_FLOAT_EQ(MotionDegrees(mover->direction), c.expectedDirection);
        const float r = c.expectedDirection * 3.1415927f / 180.0f;
        EXPECT_NEAR(mover->x, 100.0f + 10.0f * std::cos(r), 1e-4);
        EXPECT_NEAR(mover->y, base + 100.0f - 10.0f * std::sin(r), 1e-4);

        // Facing away from the goal only directions within 30 degrees of 180 may be taken:
        // the first of them in the order tried is 0 - 150.
        mover->SetPosition(100, base + 100);
        mover->SetDirection(180);
        EXPECT_EQ(Real("mp_potential_step", mover, {300, base + 100, 10, 0}), 0.0);
        EXPECT_FLOAT_EQ(MotionDegrees(mover->direction), 210.0f);
        EXPECT_NEAR(mover->x, 100.0f + 10.0f * std::cos(210.0f * 3.1415927f / 180.0f), 1e-4);
        base += 200.0f;
    }
}

TEST_F(MotionPlanning, PotentialSettingsAreRaisedToOneAndTheFlagStopsTurningOnTheSpot)
{
    CInstance* mover = Spawn(MOTION_MOVER, 100, 100);
    Call("mp_potential_settings", mover, {0, 0, 0, 0});
    EXPECT_EQ(MotionSettings.maxRotation, 1.0f);
    EXPECT_EQ(MotionSettings.rotateStep, 1.0f);
    EXPECT_EQ(MotionSettings.aheadSteps, 1.0f);
    EXPECT_FALSE(MotionSettings.onSpot);
    // Boxed in: no direction is free and the direction stays.
    Spawn(MOTION_WALL, 80, 80, 41, 41);
    mover->SetDirection(45);
    EXPECT_EQ(Real("mp_potential_step", mover, {300, 100, 5, 0}), 0.0);
    EXPECT_FLOAT_EQ(mover->direction, 45.0f);
    Call("mp_potential_settings", mover, {45, 5, 2, 1});
    EXPECT_EQ(MotionSettings.maxRotation, 45.0f);
    EXPECT_TRUE(MotionSettings.onSpot);
    EXPECT_EQ(Real("mp_potential_step", mover, {300, 100, 5, 0}), 0.0);
    EXPECT_FLOAT_EQ(mover->direction, 90.0f);
}

// The object forms of the potential planners test against the one object named, every
// instance of it whether solid or not: a solid wall of another object is no obstacle.
TEST_F(MotionPlanning, PotentialObjectFormsAvoidOnlyTheNamedObject)
{
    CInstance* mover = Spawn(MOTION_MOVER, 100, 100);
    CInstance* wall = Spawn(MOTION_WALL, 125, 88, 11, 21); // blocks 0, -10, +10 and +20 degrees
    const struct
    {
        int32_t object;
        bool solid;
        float direction;
    } cases[] = {{MOTION_MOVER, true, 0.0f}, {MOTION_WALL, true, 340.0f}, {MOTION_WALL, false, 340.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.object) + (c.solid ? " solid" : ""));
        if (c.solid)
            wall->instFlags |= INSTANCE_FLAG_SOLID;
        else
            wall->instFlags &= ~INSTANCE_FLAG_SOLID;
        mover->SetPosition(100, 100);
        mover->SetDirection(0);
        EXPECT_EQ(Real("mp_potential_step_object", mover, {300, 100, 10, double(c.object)}), 0.0);
        EXPECT_FLOAT_EQ(MotionDegrees(mover->direction), c.direction);
        const float r = c.direction * 3.1415927f / 180.0f;
        EXPECT_NEAR(mover->x, 100.0f + 10.0f * std::cos(r), 1e-4);
        EXPECT_NEAR(mover->y, 100.0f - 10.0f * std::sin(r), 1e-4);

        // The path form plans the same first step and leaves the mover where it was.
        mover->SetPosition(100, 100);
        mover->SetDirection(0);
        EXPECT_EQ(Real("mp_potential_path_object", mover, {double(path), 300, 100, 10, 4, double(c.object)}), 1.0);
        const std::vector<MotionPoint> points = PathPoints();
        ASSERT_GE(points.size(), 3u);
        EXPECT_EQ(points.front(), (MotionPoint{100, 100}));
        EXPECT_NEAR(points[1].x, 100.0f + 10.0f * std::cos(r), 1e-4);
        EXPECT_NEAR(points[1].y, 100.0f - 10.0f * std::sin(r), 1e-4);
        EXPECT_EQ(points.back(), (MotionPoint{300, 100}));
        EXPECT_EQ(mover->x, 100.0f);
        EXPECT_EQ(mover->y, 100.0f);
    }
}

// The settings and the grid copy read their arguments in order: of the unreadable arguments from
// one on, the first is the one the error names.
TEST_F(MotionPlanning, SettingsAndGridCopyReadTheirArgumentsInOrder)
{
    RuntimeErrorTrap trap;
    testbuiltins::ExpectNumbersReadInArgumentOrder(trap, "mp_potential_settings mp_grid_to_ds_grid");
}

TEST_F(MotionPlanning, PathPlannersRecordTheStepsAndLeaveTheInstanceWhereItWas)
{
    CInstance* mover = Spawn(MOTION_MOVER, 10, 10);
    mover->SetDirection(0);
    // A free line: the points every 4 pixels, then the goal.
    EXPECT_EQ(Real("mp_linear_path", mover, {double(path), 22, 10, 4, 0}), 1.0);
    EXPECT_EQ(PathPoints(), (std::vector<MotionPoint>{{10, 10}, {14, 10}, {18, 10}, {22, 10}}));
    EXPECT_EQ(mover->x, 10.0f);
    EXPECT_FALSE(Path_Get(path)->GetClosed());

    // A wall on the way: the points up to the obstacle, answer 0.
    Spawn(MOTION_WALL, 19, 0, 4, 20);
    EXPECT_EQ(Real("mp_linear_path", mover, {double(path), 40, 10, 4, 0}), 0.0);
    EXPECT_EQ(PathPoints(), (std::vector<MotionPoint>{{10, 10}, {14, 10}, {18, 10}}));
    EXPECT_EQ(mover->x, 10.0f);
    // The object form tests that object only: the wall object blocks, another does not.
    EXPECT_EQ(Real("mp_linear_path_object", mover, {double(path), 40, 10, 4, MOTION_WALL}), 0.0);
    EXPECT_EQ(Real("mp_linear_path_object", mover, {double(path), 40, 10, 4, MOTION_MOVER}), 1.0);

    // A missing path is reported and the result left as it was.
    RuntimeErrorTrap trap;
    ScriptValue r = Call("mp_potential_path", mover, {99, 40, 10, 4, 2, 0});
    EXPECT_TRUE(r.Is(ValueKind::Undefined));
    EXPECT_NE(trap.LastReport().find("Trying to assign to a non-existing path."), std::string::npos);
    EXPECT_EQ(Real("mp_potential_path", mover, {double(path), 40, 10, 0, 2, 0}), 0.0); // step 0
    EXPECT_EQ(Real("mp_potential_path", mover, {double(path), 40, 10, 4, 0.5, 0}), 0.0); // factor < 1
}

TEST_F(MotionPlanning, PotentialPathsStopWhenTheyCircleOrGrowPastTheFactor)
{
    // Boxed in: every step turns on the spot; the 101st unchanged step ends the search.
    CInstance* boxed = Spawn(MOTION_MOVER, 100, 300);
    Spawn(MOTION_WALL, 80, 280, 41, 41);
    EXPECT_EQ(Real("mp_potential_path", boxed, {double(path), 300, 300, 5, 1000, 0}), 0.0);
    EXPECT_EQ(PathPoints().size(), 1u + 101u);
    EXPECT_EQ(boxed->x, 100.0f);

    // Facing up with the goal to the right, the path has to turn 30 degrees a step: longer
    // than the straight distance, so factor 1 stops at the first step past it, factor 3 does not.
    CInstance* mover = Spawn(MOTION_MOVER, 100, 100);
    mover->SetDirection(90);
    EXPECT_EQ(Real("mp_potential_path", mover, {double(path), 140, 100, 8, 3, 0}), 1.0);
    EXPECT_EQ(mover->direction, 90.0f);
    EXPECT_EQ(Real("mp_potential_path", mover, {double(path), 140, 100, 8, 1, 0}), 0.0);
    const CPath* p = Path_Get(path);
    const int32_t n = p->GetCount();
    ASSERT_GE(n, 2);
    float before = 0.0f;
    for (int32_t i = 1; i < n - 1; ++i)
        before += std::hypot(p->GetPoint(i).x - p->GetPoint(i - 1).x, p->GetPoint(i).y - p->GetPoint(i - 1).y);
    EXPECT_GT(p->GetLength(), 40.0f);
    EXPECT_LE(before, 40.0f);
    EXPECT_EQ(mover->x, 100.0f);
}

TEST_F(MotionPlanning, PathPlannersEndForPlacesThatAreNotFiniteNumbers)
{
    // A step from or towards such a place puts the instance where x or y is not a number;
    // from there on it counts as staying put: the linear path ends there, the potential path
    // after its 101 unchanged steps. A potential path towards a goal that is not a finite
    // point fails at once and leaves the path as it was (1 point). The answer is 0 and the
    // instance is back where it started.
    struct Case
    {
        const char* planner;
        float startX;
        double goalX;
        int32_t points;
    };
    const Case cases[] = {
        {"mp_linear_path", 100, INFINITY, 3},     // (NaN, 100), then (NaN, NaN)
        {"mp_linear_path", 100, NAN, 2},          // (NaN, NaN) at once
        {"mp_linear_path", NAN, 200, 2},          // likewise
        {"mp_potential_path", NAN, 200, 2 + 101}, // the length is not a number from the first step
        {"mp_potential_path", 100, -INFINITY, 1}, // refused
        {"mp_potential_path", 100, NAN, 1},       // refused
    };
    CInstance* mover = Spawn(MOTION_MOVER, 100, 100);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.planner) + " from " + std::to_string(c.startX) + " to " +
                     std::to_string(c.goalX));
        Path_Get(path)->Clear();
        Path_Get(path)->AddPoint(7, 7, 100);
        mover->SetPosition(c.startX, 100);
        std::vector<double> args{double(path), c.goalX, 100, 4};
        if (std::string(c.planner) == "mp_potential_path") args.push_back(2);
        args.push_back(0);
        EXPECT_EQ(Real(c.planner, mover, args), 0.0);
        EXPECT_EQ(Path_Get(path)->GetCount(), c.points);
        EXPECT_EQ(mover->x == c.startX || (std::isnan(mover->x) && std::isnan(c.startX)), true);
        EXPECT_EQ(mover->y, 100.0f);
    }
}

TEST_F(MotionPlanning, PathPlannersRecordEveryStepOfALongSearch)
{
    // 16000 steps of 1/16 pixel along a free line, and a potential path that circles a
    // boxed-in goal 200 pixels away until it is longer than 250 times that: every step is in
    // the path, and the search takes time in proportion to its steps, not to their square.
    CInstance* mover = Spawn(MOTION_MOVER, 10, 10);
    EXPECT_EQ(Real("mp_linear_path", mover, {double(path), 1010, 10, 0.0625, 0}), 1.0);
    std::vector<MotionPoint> line;
    for (int k = 0; k <= 16000; ++k)
        line.push_back({10.0f + float(k) / 16.0f, 10.0f});
    EXPECT_EQ(PathPoints(), line);
    EXPECT_EQ(Path_Get(path)->GetLength(), 1000.0f);
    EXPECT_EQ(mover->x, 10.0f);

    mover->SetPosition(100, 300);
    Spawn(MOTION_WALL, 280, 280, 41, 41);
    EXPECT_EQ(Real("mp_potential_path", mover, {double(path), 300, 300, 4, 250, 0}), 0.0);
    const CPath* p = Path_Get(path);
    const int32_t n = p->GetCount();
    ASSERT_GE(n, 12500);
    EXPECT_GT(p->GetLength(), 50000.0f);
    const PathPoint last = p->GetPoint(n - 1), before = p->GetPoint(n - 2);
    EXPECT_LE(p->GetLength() - std::hypot(last.x - before.x, last.y - before.y), 50000.0f);
    EXPECT_EQ(mover->x, 100.0f);
    EXPECT_EQ(mover->y, 300.0f);
}

// ---- Grids --------------------------------------------------------------------------------------

TEST_F(MotionPlanning, FreeGridPathsRunDiagonallyOrDownThenRight)
{
    const double grid = Real("mp_grid_create", nullptr, {0, 0, 10, 10, 16, 16});
    ASSERT_EQ(grid, 0.0);
    auto centre = [](int c, int r) { return MotionPoint{float(c * 16 + 8), float(r * 16 + 8)}; };

    EXPECT_EQ(Real("mp_grid_path", nullptr, {grid, double(path), 3, 4, 150, 151, 1}), 1.0);
    std::vector<MotionPoint> diagonal{{3, 4}};
    for (int i = 1; i <= 8; ++i)
        diagonal.push_back(centre(i, i));
    diagonal.push_back({150, 151});
    EXPECT_EQ(PathPoints(), diagonal);

    EXPECT_EQ(Real("mp_grid_path", nullptr, {grid, double(path), 3, 4, 150, 151, 0}), 1.0);
    std::vector<MotionPoint> straight{{3, 4}};
    for (int r = 1; r <= 9; ++r)
        straight.push_back(centre(0, r));
    for (int c = 1; c <= 8; ++c)
        straight.push_back(centre(c, 9));
    straight.push_back({150, 151});
    EXPECT_EQ(PathPoints(), straight);

    // One cell: the start then the goal. Outside the grid: 0, the path untouched.
    EXPECT_EQ(Real("mp_grid_path", nullptr, {grid, double(path), 1, 1, 9, 9, 1}), 1.0);
    EXPECT_EQ(PathPoints(), (std::vector<MotionPoint>{{1, 1}, {9, 9}}));
    EXPECT_EQ(Real("mp_grid_path", nullptr, {grid, double(path), 1, 1, 160, 9, 1}), 0.0);
    EXPECT_EQ(PathPoints().size(), 2u);
}

// Walked back from a goal above the start, the path takes the cells below (or diagonally below)
// each one: straight up then left without diagonals, and up-left or up-right with them.
TEST_F(MotionPlanning, FreeGridPathsToAGoalAboveTheStartRunUpOrDiagonallyUp)
{
    const double grid = Real("mp_grid_create", nullptr, {0, 0, 10, 10, 16, 16});
    ASSERT_EQ(grid, 0.0);
    auto centre = [](int c, int r) { return MotionPoint{float(c * 16 + 8), float(r * 16 + 8)}; };
    std::vector<MotionPoint> upLeft{{150, 151}};
    for (int i = 8; i >= 1; --i)
        upLeft.push_back(centre(i, i));
    upLeft.push_back({3, 4});
    std::vector<MotionPoint> upThenLeft{{150, 151}};
    for (int r = 8; r >= 0; --r)
        upThenLeft.push_back(centre(9, r));
    for (int c = 8; c >= 1; --c)
        upThenLeft.push_back(centre(c, 0));
    upThenLeft.push_back({3, 4});
    std::vector<MotionPoint> upRight{{3, 151}};
    for (int i = 1; i <= 8; ++i)
        upRight.push_back(centre(i, 9 - i));
    upRight.push_back({150, 4});
    const struct
    {
        double x1, y1, x2, y2, diagonals;
        const std::vector<MotionPoint>* points;
    } cases[] = {
        {150, 151, 3, 4, 1, &upLeft},
        {150, 151, 3, 4, 0, &upThenLeft},
        {3, 151, 150, 4, 1, &upRight},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + " diagonals " + std::to_string(c.diagonals));
        EXPECT_EQ(Real("mp_grid_path", nullptr, {grid, double(path), c.x1, c.y1, c.x2, c.y2, c.diagonals}), 1.0);
        EXPECT_EQ(PathPoints(), *c.points);
        // The search leaves no wave numbers behind in the cells.
        EXPECT_EQ(Real("mp_grid_get_cell", nullptr, {grid, 5, 5}), 0.0);
    }
}

// Without precise marking an instance's mask box forbids every cell it touches, whatever the
// mask's pixels; precise marking tests the pixels, here none.
TEST_F(MotionPlanning, MarkingWithoutPrecisionForbidsTheWholeMaskBox)
{
    InstancePrecise.spriteShape = [](CSprite*, int32_t, int32_t, const int32_t*, int32_t, int32_t, float, float,
                                     float, const int32_t[4]) { return false; };
    CInstance* wall = Spawn(MOTION_WALL, 0, 0, 1, 1);
    const int32_t mask = Sprite_CreateEmpty();
    CSprite* m = Sprite_Get(mask);
    m->numb = 1;
    m->bboxRight = 14; // x 0..14: columns 0 and 1
    m->bboxBottom = 4;  // y 0..4: row 0
    m->precise = true;
    wall->SetMaskIndex(mask);
    wall->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    for (double precise : {0.0, 1.0})
    {
        SCOPED_TRACE(precise);
        const double grid = Real("mp_grid_create", nullptr, {0, 0, 3, 2, 10, 10});
        Call("mp_grid_add_instances", nullptr, {grid, MOTION_WALL, precise});
        std::vector<double> cells;
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 2; ++r)
                cells.push_back(Real("mp_grid_get_cell", nullptr, {grid, double(c), double(r)}));
        const double x = precise != 0.0 ? 0.0 : -1.0;
        EXPECT_EQ(cells, (std::vector<double>{x, 0, x, 0, 0, 0}));
        Call("mp_grid_destroy", nullptr, {grid});
    }
    InstancePrecise = InstancePreciseTests{};
}

TEST_F(MotionPlanning, CornerTouchingCellsBlockTheDiagonalAndCellsStayFreeOrForbidden)
{
    const double grid = Real("mp_grid_create", nullptr, {0, 0, 4, 4, 10, 10});
    Call("mp_grid_add_cell", nullptr, {grid, 1, 0});
    Call("mp_grid_add_cell", nullptr, {grid, 0, 1});
    Call("mp_grid_add_cell", nullptr, {grid, 9, 9}); // outside: nothing
    EXPECT_EQ(Real("mp_grid_path", nullptr, {grid, double(path), 5, 5, 15, 15, 1}), 0.0);
    EXPECT_EQ(Path_Get(path)->GetCount(), 0);
    // Around the corner from (3, 0): a path exists, and no search value stays in the cells.
    EXPECT_EQ(Real("mp_grid_path", nullptr, {grid, double(path), 35, 5, 15, 15, 1}), 1.0);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
        {
            const double v = Real("mp_grid_get_cell", nullptr, {grid, double(c), double(r)});
            EXPECT_EQ(v, (c == 1 && r == 0) || (c == 0 && r == 1) ? -1.0 : 0.0) << c << "," << r;
        }
    EXPECT_EQ(Real("mp_grid_get_cell", nullptr, {grid, 4, 0}), -1.0);
    EXPECT_EQ(Real("mp_grid_get_cell", nullptr, {7, 0, 0}), -1.0);
    Call("mp_grid_clear_cell", nullptr, {grid, 1, 0});
    EXPECT_EQ(Real("mp_grid_get_cell", nullptr, {grid, 1, 0}), 0.0);
    EXPECT_EQ(Real("mp_grid_path", nullptr, {grid, double(path), 5, 5, 15, 5, 1}), 1.0);
    Call("mp_grid_add_rectangle", nullptr, {grid, 100, 100, -100, -100});
    EXPECT_EQ(Real("mp_grid_get_cell", nullptr, {grid, 3, 3}), -1.0);
    Call("mp_grid_clear_all", nullptr, {grid});
    EXPECT_EQ(Real("mp_grid_get_cell", nullptr, {grid, 3, 3}), 0.0);
    // Down and to the left past a forbidden corner cell: the path goes round it, through the
    // centre of cell (1, 1).
    Call("mp_grid_add_cell", nullptr, {grid, 0, 0});
    EXPECT_EQ(Real("mp_grid_path", nullptr, {grid, double(path), 15, 5, 5, 15, 1}), 1.0);
    ASSERT_EQ(Path_Get(path)->GetCount(), 3);
    EXPECT_EQ(Path_Get(path)->GetPoint(1).x, 15.0f);
    EXPECT_EQ(Path_Get(path)->GetPoint(1).y, 15.0f);
}

TEST_F(MotionPlanning, RectanglesTruncateTowardsZeroAtTheGridsEdges)
{
    struct Case
    {
        double x1, x2;
        std::vector<double> columns; // the cells of row 0, columns 0 to 3
    };
    // The grid starts at x 100 with 16-pixel cells.
    const Case cases[] = {
        {90, 95, {-1, 0, 0, 0}},    // less than one cell left of the grid: column 0
        {70, 83, {0, 0, 0, 0}},     // further left: nothing
        {95, 120, {-1, -1, 0, 0}},  // across the edge
        {160, 90, {-1, -1, -1, -1}}, // corners in either order, the last column clamped
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x1);
        const double grid = Real("mp_grid_create", nullptr, {100, 0, 4, 1, 16, 16});
        Call("mp_grid_add_rectangle", nullptr, {grid, c.x1, 2, c.x2, 3});
        std::vector<double> got;
        for (int col = 0; col < 4; ++col)
            got.push_back(Real("mp_grid_get_cell", nullptr, {grid, double(col), 0}));
        EXPECT_EQ(got, c.columns);
        Call("mp_grid_destroy", nullptr, {grid});
    }
}

TEST_F(MotionPlanning, GridIdsReuseTheLowestFreeSlot)
{
    EXPECT_EQ(Real("mp_grid_create", nullptr, {0, 0, 2, 2, 8, 8}), 0.0);
    EXPECT_EQ(Real("mp_grid_create", nullptr, {0, 0, 2, 2, 8, 8}), 1.0);
    EXPECT_EQ(MPGrid_Count(), 2);
    Call("mp_grid_destroy", nullptr, {0});
    EXPECT_EQ(MPGrid_Count(), 1);
    {
        // The debug event's resource counts print the live grids.
        Function_Misc_Register();
        CapturedConsole console;
        int32_t id = -1;
        ASSERT_TRUE(Function_Find("debug_event", &id));
        ScriptValue name, result;
        ScriptValue_MakeString(&name, "ResourceCounts");
        ScriptValue_SetUndefined(&result);
        ScriptValue* args[] = {&name};
        VM_CallBuiltin(nullptr, nullptr, &result, 1, id, args);
        ScriptValue_Release(&name);
        ScriptValue_Release(&result);
        EXPECT_TRUE(console.Contains("MP Grids: 1\n")) << console.Text();
    }
    EXPECT_EQ(Real("mp_grid_create", nullptr, {0, 0, 2, 2, 8, 8}), 0.0);
    EXPECT_EQ(Real("mp_grid_create", nullptr, {0, 0, 2, 2, 8, 8}), 2.0);
    // Missing grids do nothing; a path search on one answers 0.
    Call("mp_grid_destroy", nullptr, {9});
    EXPECT_EQ(Real("mp_grid_path", nullptr, {9, double(path), 1, 1, 2, 2, 1}), 0.0);
    // Sizes without cells and cell sizes of 0 make grids that hold nothing and divide safely.
    const double empty = Real("mp_grid_create", nullptr, {0, 0, -3, 5, 0, 0});
    Call("mp_grid_add_rectangle", nullptr, {empty, 0, 0, 50, 50});
    EXPECT_EQ(Real("mp_grid_path", nullptr, {empty, double(path), 0, 0, 0, 0, 1}), 0.0);
}

TEST_F(MotionPlanning, GridsOfMoreCellsThanTheyCanHoldAreRefusedWithAMessage)
{
    // Column counts times row counts past what the cells' bytes can number, some of them
    // wrapping to 0 or a small number in 32 bits: no grid is made, the answer is -1 and the
    // size is reported; the next grid still takes id 0.
    struct Case
    {
        double columns, rows;
        const char* report;
    };
    const Case cases[] = {
        {65536, 65536, "mp_grid_create: size [65536,65536] is too large"},
        {65537, 65537, "mp_grid_create: size [65537,65537] is too large"},
        {2147483647, 2147483647, "mp_grid_create: size [2147483647,2147483647] is too large"},
        {536870912, 1, "mp_grid_create: size [536870912,1] is too large"},
    };
    RuntimeErrorTrap trap;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.report);
        trap.Next();
        EXPECT_EQ(Real("mp_grid_create", nullptr, {0, 0, c.columns, c.rows, 1, 1}), -1.0);
        EXPECT_NE(trap.LastReport().find(c.report), std::string::npos);
        EXPECT_EQ(MPGrid_Count(), 0);
    }
    trap.Next();
    EXPECT_EQ(Real("mp_grid_create", nullptr, {0, 0, 3, 3, 1, 1}), 0.0);
    EXPECT_FALSE(trap.Reported());
}

TEST_F(MotionPlanning, AWaveOfMoreThan4095CellsGrowsTheQueueTo8192)
{
    // With diagonals the wave from the centre is a square ring: 8 x 511 = 4088 cells at most
    // in a 1023-cell grid, 8 x 512 = 4096 in a 1025-cell one.
    struct Case
    {
        int size;
        int32_t capacity;
    };
    for (const Case& c : {Case{1023, 4096}, Case{1025, 8192}})
    {
        SCOPED_TRACE(c.size);
        const double grid = Real("mp_grid_create", nullptr, {0, 0, double(c.size), double(c.size), 1, 1});
        const double mid = c.size / 2, last = c.size - 1;
        EXPECT_EQ(Real("mp_grid_path", nullptr, {grid, double(path), mid, mid, last, last, 1}), 1.0);
        EXPECT_EQ(MPGrid_QueueCapacity(), c.capacity);
        Call("mp_grid_destroy", nullptr, {grid});
    }
}

// Precise marking tests each cell's own pixels, from its left and top edge to one short of the
// next cell's: a mask whose pixels start on the first pixel row of the second cell row leaves the
// first cell row free.
TEST_F(MotionPlanning, PreciseMarkingTestsEachCellsOwnPixels)
{
    InstancePrecise.spriteShape = [](CSprite*, int32_t, int32_t, const int32_t*, int32_t, int32_t, float, float,
                                     float, const int32_t rect[4]) { return rect[3] >= 10; };
    const double grid = Real("mp_grid_create", nullptr, {0, 0, 2, 2, 10, 10});
    CInstance* wall = Spawn(MOTION_WALL, 0, 3, 10, 10); // box y 3..12: both rows of column 0
    Sprite_Get(wall->sprite_index)->precise = true;
    wall->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    Call("mp_grid_add_instances", nullptr, {grid, MOTION_WALL, 1});
    EXPECT_EQ(Real("mp_grid_get_cell", nullptr, {grid, 0, 0}), 0.0);
    EXPECT_EQ(Real("mp_grid_get_cell", nullptr, {grid, 0, 1}), -1.0);
    EXPECT_EQ(Real("mp_grid_get_cell", nullptr, {grid, 1, 1}), 0.0);
    InstancePrecise = InstancePreciseTests{};
}

TEST_F(MotionPlanning, InstancesForbidTheirCellsAndGridsCopyIntoDsGrids)
{
    const double grid = Real("mp_grid_create", nullptr, {0, 0, 4, 3, 10, 10});
    Spawn(MOTION_WALL, 12, 3, 10, 5); // box x 12..21, y 3..7: columns 1 and 2 of row 0
    Spawn(MOTION_MOVER, 35, 25);      // another object
    Call("mp_grid_add_instances", nullptr, {grid, MOTION_WALL, 0});
    std::vector<double> cells;
    for (int c = 0; c < 4; ++c)
        cells.push_back(Real("mp_grid_get_cell", nullptr, {grid, double(c), 0}));
    EXPECT_EQ(cells, (std::vector<double>{0, -1, -1, 0}));
    EXPECT_EQ(Real("mp_grid_get_cell", nullptr, {grid, 3, 2}), 0.0);

    RuntimeErrorTrap trap;
    const int32_t ds = DsGrid_Create(4, 3);
    Call("mp_grid_to_ds_grid", nullptr, {grid, double(ds)});
    EXPECT_FALSE(trap.Reported());
    EXPECT_EQ(DsGrid_Get(ds)->Cell(1, 0)->real, -1.0);
    EXPECT_EQ(DsGrid_Get(ds)->Cell(3, 2)->real, 0.0);
    const int32_t wrong = DsGrid_Create(3, 4);
    Call("mp_grid_to_ds_grid", nullptr, {grid, double(wrong)});
    EXPECT_NE(trap.LastReport().find("Error, grid sizes do not match (mp_grid_to_ds_grid) "), std::string::npos);
    trap.Next();
    Call("mp_grid_to_ds_grid", nullptr, {grid + 5, double(ds)});
    EXPECT_NE(trap.LastReport().find("Invalid source or destination grid"), std::string::npos);
}

// A later argument is a script object whose valueOf destroys the grid (mp_grid_destroy) or
// deletes the path (path_delete) the built-in names: it answers as for a grid or path that is
// not there. Before, the grid built-ins wrote to or read the destroyed grid, and the planners
// wrote their path into the deleted one.
TEST(MotionConversions, AGridOrPathDeletedByAConvertedArgumentCountsAsMissing)
{
    const struct
    {
        const char* call;
        std::vector<const char*> args; // in order; OBJ is the object, G the grid, P the path
        bool grid;                     // the valueOf destroys the grid, else the path
        double result;                 // what the call gives (NaN: the preset result)
    } cases[] = {
        {"mp_grid_add_cell", {"G", "OBJ", "0"}, true, NAN},
        {"mp_grid_clear_cell", {"G", "0", "OBJ"}, true, NAN},
        {"mp_grid_get_cell", {"G", "OBJ", "0"}, true, -1},
        {"mp_grid_add_rectangle", {"G", "OBJ", "0", "40", "40"}, true, NAN},
        {"mp_grid_clear_rectangle", {"G", "0", "0", "OBJ", "40"}, true, NAN},
        {"mp_grid_add_instances", {"G", "OBJ", "0"}, true, NAN},
        {"mp_grid_path", {"G", "P", "OBJ", "8", "40", "40", "0"}, true, 0},
        {"mp_grid_path", {"G", "P", "8", "8", "OBJ", "40", "0"}, false, NAN},
        {"mp_linear_path", {"P", "OBJ", "40", "4", "0"}, false, NAN},
        {"mp_potential_path", {"P", "OBJ", "40", "4", "2", "0"}, false, NAN},
    };
    // Case k: the code entry maink makes a grid (global.grid) and a path (global.path) and
    // calls the built-in; the script convk, which its object's valueOf runs, destroys or
    // deletes one of them and gives 0 (for mp_grid_add_instances, the mover's object).
    std::string scripts, mains;
    for (size_t k = 0; k < std::size(cases); ++k)
    {
        const auto& c = cases[k];
        const std::string n = std::to_string(k);
        scripts += ".code conv" + n + "\n.script conv" + n + "\n" +
                   (c.grid ? "    push.v $grid$ global\n    call.i mp_grid_destroy 1\n"
                           : "    push.v $path$ global\n    call.i path_delete 1\n") +
                   "    popz.v\n    push.d 0\n    conv.d.v\n    ret.v\n";
        mains += ".code main" + n + "\n";
        for (const char* v : {"16", "16", "10", "10", "0", "0"})
            mains += "    push.d " + std::string(v) + "\n    conv.d.v\n";
        mains += "    call.i mp_grid_create 6\n    pop.v.v $grid$ global\n";
        mains += "    call.i path_add 0\n    pop.v.v $path$ global\n";
        for (auto arg = c.args.rbegin(); arg != c.args.rend(); ++arg)
        {
            const std::string text = *arg;
            if (text == "OBJ")
                mains += ReplaceAll(PushObjectWithMethod("valueOf"), "100000", std::to_string(100000 + k));
            else if (text == "G" || text == "P")
                mains += text == "G" ? "    push.v $grid$ global\n" : "    push.v $path$ global\n";
            else
                mains += "    push.d " + text + "\n    conv.d.v\n";
        }
        mains += "    call.i " + std::string(c.call) + " " + std::to_string(c.args.size()) + "\n    ret.v\n";
    }
    JS_RegisterCompilerBuiltins();
    Function_Game_Register();
    Function_Resource_Register();
    TestBytecode bc(scripts + mains);
    ASSERT_TRUE(bc.loaded) << bc.error;
    // The load takes the objects away: the room and the planning instance come after it.
    TestWorld world;
    world.AddObject(0, "mover");
    CRoom room;
    room.width = 640;
    room.height = 480;
    CurrentRoom = &room;
    CInstance* mover = world.Spawn(0, 8, 8);
    for (size_t k = 0; k < std::size(cases); ++k)
    {
        const auto& c = cases[k];
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(k));
        RuntimeErrorTrap trap;
        ScriptValue r = bc.Run("main" + std::to_string(k), mover);
        if (std::isnan(c.result))
            EXPECT_FALSE(r.Is(ValueKind::Real));
        else
            EXPECT_EQ(r.Is(ValueKind::Real) ? r.real : NAN, c.result);
        ScriptValue_Release(&r);
        EXPECT_EQ(MPGrid_Count(), c.grid ? 0 : 1);
        EXPECT_EQ(Path_CountExisting(), c.grid ? 1 : 0);
        if (!c.grid)
        {
            EXPECT_NE(trap.LastReport().find("Trying to assign to a non-existing path."), std::string::npos)
                << trap.LastReport();
        }
        Motion_Release();
        Path_Init();
    }
    CollisionTree_Shutdown();
    CurrentRoom = nullptr;
}
