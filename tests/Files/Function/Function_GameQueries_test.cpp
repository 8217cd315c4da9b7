// The game family's query, motion and geometric built-ins: argument counts, results, the
// list forms and their order, and the geometric tests' edges.
#include "Files/Function/Function_Game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Collision.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_CollisionTree.h"
#include "Files/Room/Room_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Data_Structures.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestWorld.h"

namespace
{
// Runs a built-in through its function pointer, the way the tests here reach most of the family.
// The doubles are turned into script reals, so a case that needs a string argument has to build
// its own array. An empty argument list passes a count of 0, with a data pointer that may then be
// null.
ScriptValue QueriesCall(BuiltinFunction f, CInstance* self, std::vector<double> args, CInstance* other = nullptr)
{
    std::vector<ScriptValue> values(args.size());
    for (size_t i = 0; i < args.size(); ++i)
        ScriptValue_SetReal(&values[i], args[i]);
    ScriptValue result;
    // Undefined is the mark of a built-in that wrote no result. The wrong-count and missing-list
    // tests depend on it to tell "left alone" from an answer of 0.
    ScriptValue_SetUndefined(&result);
    f(&result, self, other, static_cast<int>(values.size()), values.data());
    return result;
}

// For built-ins that answer with a real. The kind check doesn't stop the test, so the number is
// still returned and compared after a mismatch. position_meeting answers with a Bool and therefore
// goes through QueriesCall.
double QueriesReal(BuiltinFunction f, CInstance* self, std::vector<double> args, CInstance* other = nullptr)
{
    ScriptValue result = QueriesCall(f, self, std::move(args), other);
    EXPECT_TRUE(result.Is(ValueKind::Real));
    return result.real;
}

// Object indices, passed to the built-ins as targets, so they must match the indices given to
// AddObject. Negative targets have meanings of their own in these tests: -1 is the caller, -2 the
// other instance, -3 everything and -4 noone.
enum Objects : int32_t
{
    WALL = 0,
    THING = 1,
};

// Gives each test a fresh world with two objects, a one-frame sprite and a 320 x 240 room.
// Expected numbers throughout the tests follow from the 16-pixel box and that room size, so
// changing either means reworking them.
class QueryBuiltins : public ::testing::Test
{
  protected:
    QueryBuiltins()
    {
        // Boxes only: no sprite-mask pixel tests that another test installed.
        InstancePrecise = InstancePreciseTests{};
        world.AddObject(WALL, "wall");
        world.AddObject(THING, "thing");
        world.Link();
        // The box edges are inclusive: 0 to 15 is 16 pixels. An instance at x = 40 therefore
        // covers 40..55, and one at x = 24 ends at 39, just short of it.
        sprite = Sprite_CreateEmpty();
        CSprite* s = Sprite_Get(sprite);
        s->numb = 1;
        s->bboxRight = 15;
        s->bboxBottom = 15;
        // move_wrap and move_random measure against these two sizes.
        room.width = 320;
        room.height = 240;
        CurrentRoom = &room;
    }
    ~QueryBuiltins() override
    {
        // The body of a destructor runs before the members are destroyed, so the tree is shut down
        // and CurrentRoom cleared while the world, its instances and the room still exist.
        CollisionTree_Shutdown();
        CurrentRoom = nullptr;
        DS_FreeAll();
        Sprite_Release();
    }
    // An instance with a 16 x 16 box at its position.
    CInstance* Make(int32_t object, float x, float y, bool solid = false)
    {
        // The sprite is set first and the box marked stale after it, so that the box is worked out
        // from the 16 x 16 sprite. The instance then goes into the collision tree, which the test
        // that switches the tree on needs.
        CInstance* instance = world.Spawn(object, x, y);
        if (solid) instance->instFlags |= INSTANCE_FLAG_SOLID;
        instance->SetSpriteIndex(sprite);
        instance->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
        CollisionTree_AddInstance(instance);
        return instance;
    }
    // Copies the list's values out as doubles for comparison with a vector. A list that doesn't
    // exist gives an empty vector, the same as a list with nothing in it, and the items' kind is
    // not checked.
    static std::vector<double> ListContents(int32_t id)
    {
        std::vector<double> out;
        CDS_List* list = DsList_Get(id);
        for (int32_t i = 0; list && i < list->Size(); ++i)
            out.push_back(list->GetItem(i)->real);
        return out;
    }

    TestWorld world;
    CRoom room;
    int32_t sprite = -1;
};

// Results arrive as doubles; a 32-bit id converts to one exactly, so ids can be compared with
// plain equality.
double Id(const CInstance* instance)
{
    return static_cast<double>(instance->id);
}
} // namespace

// ---- Argument counts ----------------------------------------------------------------------------

TEST_F(QueryBuiltins, WrongArgumentCountsAreReportedByName)
{
    RuntimeErrorTrap trap;
    struct Case
    {
        // The count held here is the right one; the loop below passes one more than that.
        BuiltinFunction function;
        const char* name;
        int count;
    };
    const Case cases[] = {
        {F_collision_point, "collision_point", 5},
        {F_collision_point_list, "collision_point_list", 7},
        {F_collision_rectangle, "collision_rectangle", 7},
        {F_collision_rectangle_list, "collision_rectangle_list", 9},
        {F_collision_circle, "collision_circle", 6},
        {F_collision_circle_list, "collision_circle_list", 8},
        {F_collision_ellipse, "collision_ellipse", 7},
        {F_collision_ellipse_list, "collision_ellipse_list", 9},
        {F_collision_line, "collision_line", 7},
        {F_collision_line_list, "collision_line_list", 9},
        {F_instance_place, "instance_place", 3},
        {F_instance_place_list, "instance_place_list", 5},
        {F_instance_position, "instance_position", 3},
        {F_instance_position_list, "instance_position_list", 5},
        {F_place_meeting, "place_meeting", 3},
        {F_place_free, "place_free", 2},
        {F_place_empty, "place_empty", 3},
        {F_position_empty, "position_empty", 2},
        {F_position_meeting, "position_meeting", 3},
        {F_place_snapped, "place_snapped", 2},
        {F_distance_to_point, "distance_to_point", 2},
        {F_distance_to_object, "distance_to_object", 1},
        {F_point_in_rectangle, "point_in_rectangle", 6},
        {F_point_in_triangle, "point_in_triangle", 8},
        {F_point_in_circle, "point_in_circle", 5},
        {F_rectangle_in_rectangle, "rectangle_in_rectangle", 8},
        {F_rectangle_in_triangle, "rectangle_in_triangle", 10},
        {F_rectangle_in_circle, "rectangle_in_circle", 7},
        {F_motion_add, "motion_add", 2},
        {F_motion_set, "motion_set", 2},
        {F_move_towards_point, "move_towards_point", 3},
        {F_move_bounce_solid, "move_bounce_solid", 1},
        {F_move_bounce_all, "move_bounce_all", 1},
        {F_move_contact_solid, "move_contact_solid", 2},
        {F_move_contact_all, "move_contact_all", 2},
        {F_move_outside_solid, "move_outside_solid", 2},
        {F_move_outside_all, "move_outside_all", 2},
        {F_move_contact, "move_contact", 1},
        {F_move_random, "move_random", 2},
        {F_move_wrap, "move_wrap", 3},
        {F_path_start, "path_start", 4},
        {F_path_end, "path_end", 0},
        {F_instance_nearest, "instance_nearest", 3},
        {F_instance_furthest, "instance_furthest", 3},
    };
    // The motion built-ins are in the table too, so they get a real instance whose state can be
    // checked afterwards.
    CInstance* self = Make(THING, 0, 0);
    for (const Case& c : cases)
    {
        trap.Next();
        // One argument too many, rather than one too few, gives a wrong count even for path_end,
        // which takes none. With 0 as the right count, one argument is passed.
        ScriptValue result =
            QueriesCall(c.function, self, std::vector<double>(static_cast<size_t>(c.count + 1), 0.0));
        // The "()" after the name matters: without it a report about collision_point_list would
        // also satisfy the search for collision_point.
        EXPECT_NE(trap.LastReport().find(std::string(c.name) + "() - wrong number of arguments"),
                  std::string::npos)
            << c.name;
        EXPECT_TRUE(result.Is(ValueKind::Undefined)) << c.name;
    }
    // A rejected call must not have moved the caller or given it speed, although motion_set,
    // move_wrap and the others were all called on it.
    EXPECT_EQ(self->x, 0.0f);
    EXPECT_EQ(self->speed, 0.0f);
}

// ---- Queries ------------------------------------------------------------------------------------

TEST_F(QueryBuiltins, ShapeQueriesGiveIdsOrNoone)
{
    // The caller's box is 0..15 on both axes and the wall's is 40..55 by 0..15, which leaves a gap
    // from 16 to 39 between them.
    CInstance* self = Make(THING, 0, 0);
    CInstance* wall = Make(WALL, 40, 0, true);
    EXPECT_EQ(QueriesReal(F_collision_point, self, {5, 5, -1, 0, 0}), -4.0); // -1 is not resolved
    EXPECT_EQ(QueriesReal(F_collision_point, self, {5, 5, -3, 0, 0}), Id(self));
    // The last argument leaves the caller out. It is the one instance that holds (5, 5), so the
    // answer turns from its id into noone.
    EXPECT_EQ(QueriesReal(F_collision_point, self, {5, 5, -3, 0, 1}), -4.0);
    // This rectangle touches both boxes, the caller's at 10..15 and the wall's at 40..45; the
    // target and the last argument pick the wall.
    EXPECT_EQ(QueriesReal(F_collision_rectangle, self, {10, 10, 45, 12, WALL, 1, 1}), Id(wall));
    // The circle's leftmost point is 60 - 5 = 55, exactly the wall's right edge, and touching
    // counts. With radius 4 it stops at 56 and misses.
    EXPECT_EQ(QueriesReal(F_collision_circle, self, {60, 8, 5, -3, 0, 1}), Id(wall));
    EXPECT_EQ(QueriesReal(F_collision_circle, self, {60, 8, 4, -3, 0, 1}), -4.0);
    // The ellipse is centred on (30, 4) with a half-width of 10, so its rightmost point (40, 4)
    // just touches the wall's left edge.
    EXPECT_EQ(QueriesReal(F_collision_ellipse, self, {20, 0, 40, 8, -3, 0, 1}), Id(wall));
    EXPECT_EQ(QueriesReal(F_collision_line, self, {0, 8, 100, 8, -3, 0, 1}), Id(wall));
    EXPECT_EQ(QueriesReal(F_instance_position, self, {41, 1, -3}), Id(wall));
    // Asks as if the caller stood at (30, 0): its box would be 30..45 and meet the wall at 40. At
    // (0, 30) it would cover 0..15 by 30..45 and meet nothing.
    EXPECT_EQ(QueriesReal(F_instance_place, self, {30, 0, -3}), Id(wall));
    EXPECT_EQ(QueriesReal(F_instance_place, self, {0, 30, -3}), -4.0);
}

TEST_F(QueryBuiltins, EllipseCornerTestsHoldForEllipsesFarOutOrWiderThanTheIntegerRange)
{
    // The box lies beside the ellipse's centre lines, so only its corners can meet the ellipse;
    // the ellipse's rounded corners sum, or span, past the 32-bit range.
    struct Case
    {
        // A corner is inside when the squares of its offsets from the centre, divided by the
        // half-axes, sum to at most 1. First case: centre 1.65e9, half-width 0.45e9, so (0.25 /
        // 0.45)² + (10 / 50)² is about 0.35. Second case: (0.44 / 0.45)² + (40 / 50)² is about
        // 1.6. The nearest corner is the wall's top left one in each case.
        const char* what;
        double x1, x2;
        float wallX, wallY;
        bool hit;
    } cases[] = {
        {"far out, corner inside", 1.2e9, 2.1e9, 1.9e9f, 60, true},
        {"far out, corner outside", 1.2e9, 2.1e9, 2.09e9f, 90, false},
        {"wider than the range, corner inside", -2.1e9, 2.1e9, 1.9e9f, 60, true},
        {"wider than the range, corner outside", -2.1e9, 2.1e9, 2.09e9f, 95, false},
    };
    CInstance* self = Make(THING, 0, 0);
    for (const Case& c : cases)
    {
        CInstance* wall = Make(WALL, c.wallX, c.wallY);
        // Floats near 2e9 are 128 apart, so a 16-pixel box would collapse to a single value; 16 x
        // 1024 = 16384 keeps its edges distinct.
        wall->SetImageXScale(1024.0f); // a box wider than the float spacing out there
        // The target is this wall's id because walls from earlier cases stay in the world and
        // could answer for it.
        const double found = QueriesReal(F_collision_ellipse, self, {c.x1, 0, c.x2, 100, Id(wall), 0, 1});
        EXPECT_EQ(found, c.hit ? Id(wall) : -4.0) << c.what;
    }
}

TEST_F(QueryBuiltins, PlaceAndPositionAnswers)
{
    // Layout: caller 0..15 by 0..15, a non-solid instance at 40..55 by 0..15, and a solid wall at
    // 0..15 by 40..55.
    CInstance* self = Make(THING, 0, 0);
    CInstance* other = Make(THING, 40, 0);
    Make(WALL, 0, 40, true);
    // place_free looks at solid instances. At (0, 30) the caller would reach y = 45 and hit the
    // wall; at (30, 0) it would overlap the other thing, which is not solid, so the place counts
    // as free.
    EXPECT_EQ(QueriesReal(F_place_free, self, {0, 30}), 0.0);
    EXPECT_EQ(QueriesReal(F_place_free, self, {30, 0}), 1.0);
    // The same spot that was free is not empty, since place_empty counts non-solid instances as
    // well. Naming WALL as the target makes it empty again.
    EXPECT_EQ(QueriesReal(F_place_empty, self, {30, 0, -3}), 0.0);
    EXPECT_EQ(QueriesReal(F_place_empty, self, {30, 0, WALL}), 1.0);
    EXPECT_EQ(QueriesReal(F_place_meeting, self, {30, 0, THING}), 1.0);
    EXPECT_EQ(QueriesReal(F_place_meeting, self, {30, 0, -2}, other), 1.0); // -2 is the other instance
    EXPECT_EQ(QueriesReal(F_place_meeting, self, {30, 0, -4}), 0.0);
    // The place queries test the caller's box somewhere else. Both the position and the box must
    // read as before once they return.
    EXPECT_EQ(self->x, 0.0f);
    EXPECT_EQ(self->bbox_right, 15);

    // Here -1 does stand for the caller, unlike in collision_point, and the result is a Bool
    // rather than a real.
    ScriptValue meeting = QueriesCall(F_position_meeting, self, {5, 5, -1});
    EXPECT_TRUE(meeting.Is(ValueKind::Bool));
    EXPECT_EQ(meeting.real, 1.0);
    // x = 20 lies in the gap between the caller's right edge at 15 and the other thing's left edge
    // at 40.
    EXPECT_EQ(QueriesCall(F_position_meeting, self, {20, 5, -3}).real, 0.0);
    EXPECT_EQ(QueriesCall(F_position_meeting, self, {45, 5, -2}, other).real, 1.0);
    EXPECT_EQ(QueriesReal(F_position_empty, self, {5, 45}), 0.0);
    EXPECT_EQ(QueriesReal(F_position_empty, self, {20, 20}), 1.0);
}

TEST_F(QueryBuiltins, PositionMeetingGivesTheSameAnswerWithTheTree)
{
    // A box that ends at -1 shows how fractions are rounded: -0.5 must go down to pixel -1, inside
    // the box. Cutting the fraction off would give 0, just outside it.
    CInstance* thing = Make(THING, -16, -16); // box -16..-1
    CInstance* away = Make(WALL, 40, 40);
    for (bool tree : {false, true})
    {
        CollisionTree_InUse = tree;
        CollisionTree_Flush();
        EXPECT_EQ(QueriesCall(F_position_meeting, nullptr, {-0.5, -0.5, THING}).real, 1.0) << tree;
        // An instance id asks about that instance only.
        EXPECT_EQ(QueriesCall(F_position_meeting, nullptr, {-0.5, -0.5, Id(thing)}).real, 1.0) << tree;
        EXPECT_EQ(QueriesCall(F_position_meeting, nullptr, {-0.5, -0.5, Id(away)}).real, 0.0) << tree;
        EXPECT_EQ(QueriesCall(F_position_meeting, nullptr, {45, 45, Id(away)}).real, 1.0) << tree;
        // The pixel that holds the point is -1 on both axes, however near 0 it lies.
        EXPECT_EQ(QueriesCall(F_position_meeting, nullptr, {-0.5, -0.4, THING}).real, 1.0) << tree;
        // x = 0.5 belongs to pixel 0, one past the box's right edge at -1, so a match on y alone
        // is not enough.
        EXPECT_EQ(QueriesCall(F_position_meeting, nullptr, {0.5, -0.5, THING}).real, 0.0) << tree;
        EXPECT_EQ(QueriesCall(F_position_meeting, nullptr, {-0.5, -0.5, WALL}).real, 0.0) << tree;
        // The shapes start at -0.5 and run away from the box, so they meet it just in pixel -1.
        // Comparing with 0 is enough to tell a hit, as ids are positive and noone is -4.
        EXPECT_EQ(QueriesReal(F_collision_rectangle, nullptr, {-0.5, -0.5, 3, 3, THING, 0, 0}) > 0, true) << tree;
        EXPECT_EQ(QueriesReal(F_collision_line, nullptr, {-0.5, -0.5, 3, 3, THING, 0, 0}) > 0, true) << tree;
    }
}

TEST_F(QueryBuiltins, ListFormsAppendIdsInTheOrderAsked)
{
    // Created in an order that differs from their order along x. Walk order gives far, near,
    // middle; from the left it is near, middle, far; from the right far, middle, near. No two of
    // the expected orders can be mistaken for each other.
    CInstance* far = Make(THING, 100, 0);
    CInstance* near = Make(THING, 20, 0);
    CInstance* middle = Make(WALL, 60, 0);
    const double list = QueriesReal(F_ds_list_create, nullptr, {});
    // A value already in the list shows that the list forms append and don't replace what was
    // there.
    ScriptValue seed;
    ScriptValue_SetReal(&seed, 7.0);
    DsList_Get(static_cast<int32_t>(list))->Add(&seed);

    // Unordered: walk order, after what the list held.
    EXPECT_EQ(QueriesReal(F_collision_line_list, nullptr, {0, 8, 200, 8, -3, 0, 0, list, 0}), 3.0);
    EXPECT_EQ(ListContents(static_cast<int32_t>(list)),
              (std::vector<double>{7, Id(far), Id(near), Id(middle)}));
    // Since results are appended, the list has to be emptied between calls or the next comparison
    // would see the old ids too.
    DsList_Get(static_cast<int32_t>(list))->Clear();
    // Ordered from the line's first end point.
    EXPECT_EQ(QueriesReal(F_collision_line_list, nullptr, {200, 8, 0, 8, -3, 0, 0, list, 1}), 3.0);
    EXPECT_EQ(ListContents(static_cast<int32_t>(list)), (std::vector<double>{Id(far), Id(middle), Id(near)}));
    DsList_Get(static_cast<int32_t>(list))->Clear();
    EXPECT_EQ(QueriesReal(F_collision_line_list, nullptr, {0, 8, 200, 8, -3, 0, 0, list, 1}), 3.0);
    EXPECT_EQ(ListContents(static_cast<int32_t>(list)), (std::vector<double>{Id(near), Id(middle), Id(far)}));
    DsList_Get(static_cast<int32_t>(list))->Clear();
    // Rectangles and ellipses measure from their centre, circles and points from the point.
    QueriesReal(F_collision_rectangle_list, nullptr, {50, 0, 130, 8, -3, 0, 0, list, 1}); // centre (90, 4)
    // The rectangle covers x 50..130, so near, at 20..35, is left out. From x = 90 far starts 10
    // away and middle, at 60..75, lies farther off.
    EXPECT_EQ(ListContents(static_cast<int32_t>(list)), (std::vector<double>{Id(far), Id(middle)}));
    DsList_Get(static_cast<int32_t>(list))->Clear();
    // The circle reaches x = 70 and so touches middle at 60 as well; the target THING leaves that
    // wall out.
    QueriesReal(F_collision_circle_list, nullptr, {30, 8, 40, THING, 0, 0, list, 1});
    EXPECT_EQ(ListContents(static_cast<int32_t>(list)), (std::vector<double>{Id(near)}));
    DsList_Get(static_cast<int32_t>(list))->Clear();
    // Measured from the centre (100, 8), so far comes first although the ellipse starts at x = 0.
    QueriesReal(F_collision_ellipse_list, nullptr, {0, 0, 200, 16, -3, 0, 0, list, 1});
    EXPECT_EQ(ListContents(static_cast<int32_t>(list)), (std::vector<double>{Id(far), Id(middle), Id(near)}));
    DsList_Get(static_cast<int32_t>(list))->Clear();
    // Asked as if near stood at x = 60, where it covers 60..75 and meets middle, but not far at
    // 100.
    EXPECT_EQ(QueriesReal(F_instance_place_list, near, {60, 0, -3, list, 1}), 1.0);
    EXPECT_EQ(ListContents(static_cast<int32_t>(list)), (std::vector<double>{Id(middle)}));
    DsList_Get(static_cast<int32_t>(list))->Clear();
    EXPECT_EQ(QueriesReal(F_instance_position_list, nullptr, {61, 1, -3, list, 0}), 1.0);
    // The point lies in middle, which is a wall, so asking for things finds none. The list was not
    // cleared after the call before, and the check below shows that it still holds just that
    // call's id.
    EXPECT_EQ(QueriesReal(F_collision_point_list, nullptr, {61, 1, THING, 0, 0, list, 0}), 0.0);
    EXPECT_EQ(ListContents(static_cast<int32_t>(list)), (std::vector<double>{Id(middle)}));

    // A list that does not exist: nothing happens and the result stays as it was.
    EXPECT_TRUE(
        QueriesCall(F_collision_line_list, nullptr, {0, 8, 200, 8, -3, 0, 0, 99, 0}).Is(ValueKind::Undefined));
}

// The list forms read their arguments in order: with both the list and the ordered flag
// unreadable, the error reported names the list's argument.
TEST_F(QueryBuiltins, ListFormsReadTheListBeforeTheOrderedFlag)
{
    struct Case
    {
        BuiltinFunction function;
        int count;
        // The ordered flag is the argument right after this one.
        int listArgument; // counted from 0
    };
    const Case cases[] = {
        {F_collision_point_list, 7, 5},   {F_collision_rectangle_list, 9, 7}, {F_collision_circle_list, 8, 6},
        {F_collision_ellipse_list, 9, 7}, {F_collision_line_list, 9, 7},      {F_instance_place_list, 5, 3},
        {F_instance_position_list, 5, 3},
    };
    CInstance* self = Make(THING, 0, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.listArgument);
        RuntimeErrorTrap trap;
        std::vector<ScriptValue> values(static_cast<size_t>(c.count));
        for (ScriptValue& v : values)
            ScriptValue_SetReal(&v, 0.0);
        // Neither text reads as a number, so either argument alone would raise an error; which one
        // is named shows the order of reading.
        ScriptValue_MakeString(&values[static_cast<size_t>(c.listArgument)], "abc");
        ScriptValue_MakeString(&values[static_cast<size_t>(c.listArgument) + 1], "xyz");
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        c.function(&result, self, nullptr, c.count, values.data());
        // Reports count arguments from 1 and the table from 0: the list of collision_point_list is
        // at 5 here and "argument 6" in the message.
        const std::string expected = "argument " + std::to_string(c.listArgument + 1) + " incorrect type";
        EXPECT_NE(trap.LastReport().find(expected), std::string::npos) << trap.LastReport();
        // The two strings were made by this test, so it releases them itself; QueriesCall has no
        // such step because it passes reals.
        for (ScriptValue& v : values)
            ScriptValue_Release(&v);
        ScriptValue_Release(&result);
    }
}

TEST_F(QueryBuiltins, SnappedAndDistances)
{
    // Half a thousandth off the grid still counts as snapped, while 32.002 further down does not,
    // so the tolerance lies between the two.
    CInstance* self = Make(THING, 32.0005f, 16);
    EXPECT_EQ(QueriesReal(F_place_snapped, self, {16, 0}), 1.0);
    EXPECT_EQ(QueriesReal(F_place_snapped, self, {16, 16}), 1.0);
    // A step of 0 leaves that axis unchecked: x is ignored here, and y = 16 is no multiple of 5.
    EXPECT_EQ(QueriesReal(F_place_snapped, self, {0, 5}), 0.0);
    // 32 is no multiple of 3 either, so the answer of 1 shows that a negative step is skipped like
    // 0.
    EXPECT_EQ(QueriesReal(F_place_snapped, self, {-3, 0}), 1.0);
    self->SetPosition(32.002f, 16);
    EXPECT_EQ(QueriesReal(F_place_snapped, self, {16, 0}), 0.0);

    self->SetPosition(0, 0); // box 0..15
    EXPECT_EQ(QueriesReal(F_distance_to_point, self, {5, 5}), 0.0);
    // Distance is measured from the box's edges at 15: gaps of 3 and 4 give the square root of 9 +
    // 16, which is 5.
    EXPECT_DOUBLE_EQ(QueriesReal(F_distance_to_point, self, {18, 19}), 5.0);
    EXPECT_DOUBLE_EQ(QueriesReal(F_distance_to_point, self, {-3, 5}), 3.0);
    // The answer when there is nothing to measure to. The next check shows that the caller doesn't
    // count as its own target.
    EXPECT_EQ(QueriesReal(F_distance_to_object, self, {WALL}), 1000000.0);
    EXPECT_EQ(QueriesReal(F_distance_to_object, self, {THING}), 1000000.0); // only itself
    EXPECT_EQ(QueriesReal(F_instance_nearest, self, {0, 0, WALL}), -4.0);     // none: noone
    Make(WALL, 18, 19);                                              // gaps 3 and 4
    EXPECT_DOUBLE_EQ(QueriesReal(F_distance_to_object, self, {WALL}), 5.0);
    Make(WALL, -20, 0); // box -20..-5: a gap of 5 before
    Make(WALL, 0, -20);
    EXPECT_DOUBLE_EQ(QueriesReal(F_distance_to_object, self, {WALL}), 5.0);
    // This wall, 10..25 on both axes, overlaps the caller's box, and an overlap is a distance of
    // 0.
    Make(WALL, 10, 10);
    EXPECT_EQ(QueriesReal(F_distance_to_object, self, {-3}), 0.0);
}

// Nearest and furthest measure from the instances' positions and give the instance's id, or
// noone when no instance of the target is live; an instance id is not a target they take.
TEST_F(QueryBuiltins, NearestAndFurthestGiveTheInstanceByItsPosition)
{
    // From (10, 0) the walls are 10, 90 and about 44.7 pixels away, in the order made. From (100,
    // 100) they are about 141, 100 and 92.
    CInstance* origin = Make(WALL, 0, 0);
    CInstance* right = Make(WALL, 100, 0);
    CInstance* below = Make(WALL, 30, 40);
    CInstance* thing = Make(THING, 500, 500);
    const struct
    {
        BuiltinFunction f;
        double x, y, target;
        const CInstance* expected; // null: noone
    } cases[] = {
        {F_instance_nearest, 10, 0, WALL, origin},
        {F_instance_furthest, 10, 0, WALL, right},
        {F_instance_nearest, 100, 100, WALL, below}, // 92 pixels, nearer than the 100 straight up
        {F_instance_furthest, 100, 100, WALL, origin},
        {F_instance_furthest, 0, 0, -3, thing}, // all instances
        {F_instance_nearest, 499, 499, THING, thing},
        {F_instance_furthest, 0, 0, THING, thing},
        {F_instance_furthest, 0, 0, 7, nullptr}, // no such object
        {F_instance_furthest, 0, 0, Id(right), nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " target " + std::to_string(c.target));
        EXPECT_EQ(QueriesReal(c.f, nullptr, {c.x, c.y, c.target}), c.expected ? Id(c.expected) : -4.0);
    }
    // A deactivated instance is passed over.
    right->instFlags |= INSTANCE_FLAG_DEACTIVATED;
    // With right at 90 pixels out of the running, below at about 44.7 is farther than origin at
    // 10.
    EXPECT_EQ(QueriesReal(F_instance_furthest, nullptr, {10, 0, WALL}), Id(below));
}

// ---- Geometric tests ----------------------------------------------------------------------------

TEST(GeometricBuiltins, TableOfTests)
{
    // These tests depend on their arguments alone, so they need no world and pass a null caller.
    struct Case
    {
        BuiltinFunction function;
        std::vector<double> args;
        double expected;
        const char* what;
    };
    // The point tests answer 0 or 1. The rectangle tests answer 0 for apart, 1 for wholly inside
    // and 2 for a partial meeting or for surrounding the other shape. A triangle's edges from its
    // first corner belong to it and the opposite edge does not: (5, 0) is in, but (5, 5), halfway
    // between the second and third corners, is out. Circles include their rim: 3² + 4² = 5².
    const Case cases[] = {
        {F_point_in_circle, {3, 4, 0, 0, 5}, 1, "on the circle"},
        {F_point_in_circle, {3, 4.01, 0, 0, 5}, 0, "just outside"},
        {F_point_in_circle, {0, 0, 0, 0, 0}, 1, "the centre of an empty circle"},
        {F_point_in_rectangle, {0, 0, 0, 0, 10, 10}, 1, "corner"},
        {F_point_in_rectangle, {10, 5, 0, 0, 10, 10}, 1, "right edge"},
        {F_point_in_rectangle, {10.01, 5, 0, 0, 10, 10}, 0, "past the right edge"},
        {F_point_in_rectangle, {5, 5, 10, 10, 0, 0}, 0, "corners right to left"},
        {F_point_in_triangle, {1, 1, 0, 0, 10, 0, 0, 10}, 1, "inside"},
        {F_point_in_triangle, {5, 0, 0, 0, 10, 0, 0, 10}, 1, "edge from the first corner"},
        {F_point_in_triangle, {0, 5, 0, 0, 10, 0, 0, 10}, 1, "other edge from the first corner"},
        {F_point_in_triangle, {5, 5, 0, 0, 10, 0, 0, 10}, 0, "edge between the second and third"},
        {F_point_in_triangle, {6, 6, 0, 0, 10, 0, 0, 10}, 0, "outside"},
        {F_point_in_triangle, {1, 1, 0, 0, 5, 5, 10, 10}, 0, "degenerate"},
        {F_rectangle_in_circle, {-1, -1, 1, 1, 0, 0, 5}, 1, "rectangle inside"},
        {F_rectangle_in_circle, {0, 0, 10, 10, 0, 0, 5}, 2, "overlap"},
        {F_rectangle_in_circle, {6, 6, 10, 10, 0, 0, 5}, 0, "apart"},
        {F_rectangle_in_circle, {-10, -10, 10, 10, 0, 0, 5}, 2, "circle inside the rectangle"},
        {F_rectangle_in_circle, {-3, -4, 3, 4, 0, 0, 5}, 1, "every corner on the circle"},
        {F_rectangle_in_rectangle, {0, 0, 10, 10, 0, 0, 10, 10}, 1, "the same"},
        {F_rectangle_in_rectangle, {10, 10, 2, 2, 0, 0, 10, 10}, 1, "inside, given reversed"},
        {F_rectangle_in_rectangle, {10, 0, 20, 10, 0, 0, 10, 10}, 2, "sharing an edge"},
        {F_rectangle_in_rectangle, {-10, 0, 0, 10, 0, 0, 10, 10}, 2, "sharing the other edge"},
        {F_rectangle_in_rectangle, {-5, -5, 20, 20, 0, 0, 10, 10}, 2, "around the other"},
        {F_rectangle_in_rectangle, {11, 0, 20, 10, 0, 0, 10, 10}, 0, "apart"},
        {F_rectangle_in_triangle, {1, 1, 2, 2, 0, 0, 10, 0, 0, 10}, 1, "inside"},
        {F_rectangle_in_triangle, {-1, -1, 2, 2, 0, 0, 10, 0, 0, 10}, 2, "a corner inside"},
        {F_rectangle_in_triangle, {-5, -5, 20, 20, 0, 0, 10, 0, 0, 10}, 2, "around the triangle"},
        {F_rectangle_in_triangle, {-5, 3, 20, 4, 0, 0, 10, 0, 0, 10}, 2, "crossing, no corner inside"},
        {F_rectangle_in_triangle, {5, 5, 8, 8, 0, 0, 10, 0, 0, 10}, 0, "touching the long edge at a corner"},
        {F_rectangle_in_triangle,
         {-5, 2, 0, 4, 0, 0, 10, 0, 0, 10},
         2,
         "corners on an edge from the first corner"},
        {F_rectangle_in_triangle, {6, 6, 9, 9, 0, 0, 10, 0, 0, 10}, 0, "apart across the long edge"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QueriesReal(c.function, nullptr, c.args), c.expected) << c.what;
    // The plain C++ function follows the same edge rule as the built-in.
    EXPECT_TRUE(PointInTriangle(1, 1, 0, 0, 10, 0, 0, 10));
    EXPECT_FALSE(PointInTriangle(5, 5, 0, 0, 10, 0, 0, 10));
}

// ---- Motion built-ins ---------------------------------------------------------------------------

TEST_F(QueryBuiltins, MotionBuiltinsMoveTheCallingInstance)
{
    // The caller covers y 50..65, the same rows as the solid wall at x 40..55, so horizontal moves
    // run into it.
    CInstance* self = Make(THING, 0, 50);
    Make(WALL, 40, 50, true);
    QueriesCall(F_motion_set, self, {90, 3});
    EXPECT_FLOAT_EQ(self->direction, 90.0f);
    EXPECT_FLOAT_EQ(self->speed, 3.0f);
    // The speeds add as vectors: 3 up and 4 to the right give a length of 5.
    QueriesCall(F_motion_add, self, {0, 4});
    EXPECT_FLOAT_EQ(self->speed, 5.0f);
    QueriesCall(F_motion_add, self, {90, 3}); // up the screen: vspeed falls
    EXPECT_FLOAT_EQ(self->vspeed, -6.0f);
    // The target is straight below the caller at (0, 50), and the new motion replaces the old -6
    // instead of adding to it.
    QueriesCall(F_move_towards_point, self, {0, 60, 2});
    EXPECT_FLOAT_EQ(self->vspeed, 2.0f);

    // A maximum of 0 stands for 1000 steps, so the wall is what stops the move: at x = 24 the
    // caller's right edge is 39, next to the wall's 40.
    QueriesCall(F_move_contact_solid, self, {0, 0});
    EXPECT_FLOAT_EQ(self->x, 24.0f);
    // Nothing lies to the left, so the maximum of 4 ends this move: 24 - 4 = 20.
    QueriesCall(F_move_contact_all, self, {180, 4});
    EXPECT_FLOAT_EQ(self->x, 20.0f);
    self->SetPosition(30, 50);
    // At x = 30 the caller overlaps the wall and is moved left until it is clear, again at 24.
    // With a maximum of 2, as below, it stops at 28, still overlapping.
    QueriesCall(F_move_outside_solid, self, {180, 0});
    EXPECT_FLOAT_EQ(self->x, 24.0f);
    self->SetPosition(30, 50);
    QueriesCall(F_move_outside_all, self, {180, 2});
    EXPECT_FLOAT_EQ(self->x, 28.0f);
    // move_contact: into contact when free, out of it otherwise.
    QueriesCall(F_move_contact, self, {180});
    // The caller was at 28, inside the wall, so it was moved out; from x = 10 it is free and moves
    // up to the wall. Both end at the same place.
    EXPECT_FLOAT_EQ(self->x, 24.0f);
    self->SetPosition(10, 50);
    QueriesCall(F_move_contact, self, {0});
    EXPECT_FLOAT_EQ(self->x, 24.0f);

    // move_bounce and move_bounce_solid are one function.
    Function_Clear();
    Function_Game_Register();
    int32_t bounce = -1, bounceSolid = -1;
    // These must stop the test on failure, because an index left at -1 would read outside the
    // table below.
    ASSERT_TRUE(Function_Find("move_bounce", &bounce));
    ASSERT_TRUE(Function_Find("move_bounce_solid", &bounceSolid));
    EXPECT_EQ(BuiltinFunctions[bounce].function, BuiltinFunctions[bounceSolid].function);
    Function_Clear();
    // The caller stands at x = 24, in contact with the wall, so a step of 5 to the right would
    // enter it and the horizontal speed is turned round.
    self->SetHSpeed(5);
    self->SetVSpeed(0);
    QueriesCall(F_move_bounce_solid, self, {0});
    EXPECT_FLOAT_EQ(self->hspeed, -5.0f);
    QueriesCall(F_move_bounce_all, self, {0});
    EXPECT_FLOAT_EQ(self->hspeed, -5.0f); // nothing in the way going left
}

// The maximum of the contact moves: rounded to the nearest integer (ties to even) when above
// 0; 0, negative, not a number, infinite or beyond the 32-bit range mean 1000 steps.
TEST_F(QueryBuiltins, ContactMaximaOutsideTheIntegerRangeMeanAThousandSteps)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        // The caller starts at x = 0 with nothing in its way and moves a pixel per step, so the
        // steps taken can be read straight from x.
        double maximum;
        float steps;
    };
    const Case cases[] = {{12.5, 12},   {13.5, 14},   {0, 1000},    {-7, 1000},  {nan, 1000},
                          {inf, 1000},  {-inf, 1000}, {3e9, 1000},  {1e30, 1000}, {2147483520.0 * 2, 1000}};
    CInstance* self = Make(THING, 0, 100);
    for (const Case& c : cases)
    {
        self->SetPosition(0, 100);
        QueriesCall(F_move_contact_solid, self, {0, c.maximum});
        EXPECT_FLOAT_EQ(self->x, c.steps) << "contact " << c.maximum;
    }
    // Out of a wall wider than 1000 steps: the move gives up after 1000.
    CInstance* wall = Make(WALL, 0, 100, true);
    // The wall has to be wider than 1000 steps; otherwise the caller would get out before the
    // limit and the limit would not show.
    wall->SetImageXScale(200.0f); // 3,200 pixels wide
    for (double maximum : {1e30, inf, nan, 5e9})
    {
        self->SetPosition(0, 100);
        QueriesCall(F_move_outside_solid, self, {0, maximum});
        EXPECT_FLOAT_EQ(self->x, 1000.0f) << "outside " << maximum;
    }
}

TEST_F(QueryBuiltins, WrapRandomAndPaths)
{
    CInstance* self = Make(THING, 321, 10);
    // Just past the right edge, one room width is taken off: 321 - 320 = 1. Exactly 320 is not
    // past the edge and stays as it is.
    QueriesCall(F_move_wrap, self, {1, 0, 0});
    EXPECT_FLOAT_EQ(self->x, 1.0f);
    self->SetPosition(320, 10);
    QueriesCall(F_move_wrap, self, {1, 0, 0});
    EXPECT_FLOAT_EQ(self->x, 320.0f);
    self->SetPosition(10, -30);
    // Past the top margin: 240 - 30 + 2 * 10 = 230. The flags choose the axes, here the vertical
    // one.
    QueriesCall(F_move_wrap, self, {0, 1, 10});
    EXPECT_FLOAT_EQ(self->y, 230.0f);
    self->SetPosition(-30, 10); // past the margin on the left: 320 - 30 + 2 * 10
    QueriesCall(F_move_wrap, self, {1, 0, 10});
    EXPECT_FLOAT_EQ(self->x, 310.0f);

    // The position is random, so several draws are checked against the grid and the room's bounds.
    for (int i = 0; i < 20; ++i)
    {
        QueriesCall(F_move_random, self, {32, 32});
        EXPECT_EQ(std::fmod(self->x, 32.0f), 0.0f);
        EXPECT_EQ(std::fmod(self->y, 32.0f), 0.0f);
        // The box is brought up to date with the new position before its edges are read.
        self->RefreshBoundingBox();
        EXPECT_GE(self->bbox_left, 0);
        EXPECT_LE(self->bbox_right, 320);
    }
    // A room full of solid instances: nowhere to go.
    CInstance* cover = Make(WALL, 0, 0, true);
    // 16 x 40 = 640 pixels each way, more than the room, so no grid position is free and the
    // caller must stay where it was.
    cover->SetImageXScale(40.0f);
    cover->SetImageYScale(40.0f);
    self->SetPosition(7, 7);
    QueriesCall(F_move_random, self, {1, 1});
    EXPECT_FLOAT_EQ(self->x, 7.0f);
    EXPECT_FLOAT_EQ(self->y, 7.0f);

    self->SetPathIndex(3);
    QueriesCall(F_path_end, self, {});
    // Ending a path clears its index and leaves the instance where it stands.
    EXPECT_EQ(self->pathState->path_index, -1);
    EXPECT_FLOAT_EQ(self->x, 7.0f);
    QueriesCall(F_path_start, self, {42, 2, 0, 1}); // no such path
    EXPECT_EQ(self->pathState->path_index, -1);
}
