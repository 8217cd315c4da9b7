// Instance queries and contact movement, each run with list scans and with the collision
// tree; and random rooms on which both ways must give the same answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Game.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Collision.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_CollisionTree.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Run/Run_Command.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Data_Structures.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestWorld.h"

namespace
{
enum Objects : int32_t
{
    WALL = 0,
    THING = 1,
    CHILD = 2, // a child of THING
};

// A one-frame sprite with a 16 x 16 mask at the origin; precise masks ask the pixel hooks.
int32_t AddSprite(bool precise = false)
{
    int32_t index = Sprite_CreateEmpty();
    CSprite* s = Sprite_Get(index);
    s->numb = 1;
    s->bboxRight = 15;
    s->bboxBottom = 15;
    s->maskKind = precise ? 1 : 0;
    s->precise = precise;
    return index;
}

class QueryRoom
{
  public:
    explicit QueryRoom(bool tree)
    {
        world.AddObject(WALL, "wall");
        world.AddObject(THING, "thing");
        world.AddObject(CHILD, "child", THING);
        world.Link();
        sprite = AddSprite();
        CurrentRoom = &room;
        CollisionTree_InUse = tree;
    }
    ~QueryRoom()
    {
        CollisionTree_Shutdown();
        CurrentRoom = nullptr;
        InstancePrecise = InstancePreciseTests{};
        Sprite_Release();
    }
    QueryRoom(const QueryRoom&) = delete;
    QueryRoom& operator=(const QueryRoom&) = delete;

    // An instance with the 16 x 16 sprite, entered into the room as the room does.
    CInstance* Make(int32_t object, float x, float y, bool solid = false, int32_t spriteIndex = -1)
    {
        CInstance* instance = world.Spawn(object, x, y);
        if (solid) instance->instFlags |= INSTANCE_FLAG_SOLID;
        instance->SetSpriteIndex(spriteIndex >= 0 ? spriteIndex : sprite);
        instance->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
        CollisionTree_AddInstance(instance);
        return instance;
    }

    TestWorld world;
    CRoom room;
    int32_t sprite = -1;
};

class Queries : public ::testing::TestWithParam<bool>
{
  protected:
    Queries() : r(GetParam()) {}
    CInstance* Make(int32_t object, float x, float y, bool solid = false, int32_t spriteIndex = -1)
    {
        return r.Make(object, x, y, solid, spriteIndex);
    }
    QueryRoom r;
};

std::string ModeName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "Tree" : "Lists";
}

std::vector<const CInstance*> Items(CDS_List& list)
{
    std::vector<const CInstance*> items;
    for (int32_t i = 0; i < list.Size(); ++i)
    {
        EXPECT_TRUE(list.GetItem(i)->Is(ValueKind::Pointer));
        items.push_back(static_cast<const CInstance*>(list.GetItem(i)->ptr));
    }
    std::sort(items.begin(), items.end());
    return items;
}

std::vector<const CInstance*> Sorted(std::vector<const CInstance*> v)
{
    std::sort(v.begin(), v.end());
    return v;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Modes, Queries, ::testing::Values(false, true), ModeName);

// ---- Shape queries ------------------------------------------------------------------------------

TEST_P(Queries, ShapeQueriesFindLiveInstancesOfTheTarget)
{
    CInstance* a = Make(THING, 0, 0);  // box 0..15
    CInstance* b = Make(CHILD, 40, 0); // box 40..55
    CInstance* w = Make(WALL, 100, 100, true);

    EXPECT_EQ(Collision_Point(nullptr, 5, 5, -3, false, false, nullptr), a);
    EXPECT_EQ(Collision_Point(nullptr, 45, 5, THING, false, false, nullptr), b); // descendants count
    EXPECT_EQ(Collision_Point(nullptr, 5, 5, CHILD, false, false, nullptr), nullptr);
    EXPECT_EQ(Collision_Point(nullptr, 5, 5, a->id, false, false, nullptr), a);
    EXPECT_EQ(Collision_Point(a, 5, 5, -1, false, false, nullptr), nullptr); // -1 is not resolved here
    EXPECT_EQ(Collision_Point(nullptr, 5, 5, 77, false, false, nullptr), nullptr);
    EXPECT_EQ(Collision_Point(a, 5, 5, -3, false, true, nullptr), nullptr); // notme
    EXPECT_EQ(Collision_Point(nullptr, 16, 5, -3, false, false, nullptr), nullptr);

    EXPECT_EQ(Collision_Rectangle(nullptr, 16, 0, 39, 50, -3, false, false, nullptr), nullptr);
    EXPECT_EQ(Collision_Rectangle(nullptr, 39, 0, 16, 50, THING, false, false, nullptr), nullptr);
    EXPECT_EQ(Collision_Rectangle(nullptr, 50, 15, 15, 15, -3, false, false, nullptr) != nullptr, true);
    EXPECT_EQ(Collision_Rectangle(b, 50, 15, 41, 15, -3, false, true, nullptr), nullptr);
    EXPECT_EQ(Collision_Rectangle(nullptr, 90, 90, 200, 200, WALL, false, false, nullptr), w);

    EXPECT_EQ(Collision_Ellipse(nullptr, 16, 0, 24, 8, -3, false, false, nullptr), nullptr);
    EXPECT_EQ(Collision_Ellipse(nullptr, 15, 0, 25, 10, -3, false, false, nullptr), a);

    EXPECT_EQ(Collision_Line(nullptr, -10, 8, 16, 8, -3, false, false, nullptr), a);
    EXPECT_EQ(Collision_Line(nullptr, 20, -5, 20, 90, -3, false, false, nullptr), nullptr);
    EXPECT_EQ(Collision_Line(a, -10, 8, 30, 8, -3, false, true, nullptr), nullptr);
    EXPECT_EQ(Collision_Line(nullptr, 0, 200, 200, 0, WALL, false, false, nullptr), w);

    a->instFlags |= INSTANCE_FLAG_MARKED;
    EXPECT_EQ(Collision_Point(nullptr, 5, 5, -3, false, false, nullptr), nullptr);
    a->instFlags &= ~INSTANCE_FLAG_MARKED;
    b->instFlags |= INSTANCE_FLAG_DEACTIVATED;
    EXPECT_EQ(Collision_Rectangle(nullptr, 0, 0, 60, 10, CHILD, false, false, nullptr), nullptr);
}

TEST_P(Queries, ListFormsCollectEveryMatchAsAReference)
{
    CInstance* a = Make(THING, 0, 0);
    CInstance* b = Make(CHILD, 40, 0);
    Make(WALL, 100, 100, true);
    CDS_List list;
    EXPECT_EQ(Collision_Line(nullptr, -10, 8, 200, 8, -3, false, false, &list), nullptr);
    EXPECT_EQ(Items(list), Sorted({a, b}));
    list.Clear();
    EXPECT_EQ(Collision_Rectangle(a, -5, -5, 60, 60, THING, false, true, &list), nullptr);
    EXPECT_EQ(Items(list), Sorted({b}));
    list.Clear();
    Collision_Ellipse(nullptr, -20, -20, 200, 200, -3, false, false, &list);
    EXPECT_EQ(list.Size(), 3);
    list.Clear();
    Collision_Point(nullptr, 45, 5, THING, false, false, &list);
    EXPECT_EQ(Items(list), Sorted({b}));
}

TEST_P(Queries, PreciseQueriesAskTheMaskOnlyForPreciseSprites)
{
    InstancePrecise.spriteShape = [](CSprite*, int32_t, int32_t, const int32_t*, int32_t, int32_t, float,
                                     float, float, const int32_t*) { return false; };
    InstancePrecise.spritePoint = [](CSprite*, int32_t, const int32_t*, int32_t, int32_t, float, float, float,
                                     int32_t, int32_t) { return false; };
    CInstance* hollow = Make(THING, 0, 0, false, AddSprite(true));
    CInstance* plain = Make(WALL, 40, 0);
    for (bool precise : {false, true})
    {
        CInstance* expected = precise ? nullptr : hollow;
        EXPECT_EQ(Collision_Point(nullptr, 5, 5, THING, precise, false, nullptr), expected);
        EXPECT_EQ(Collision_Rectangle(nullptr, 2, 2, 8, 8, THING, precise, false, nullptr), expected);
        EXPECT_EQ(Collision_Ellipse(nullptr, 2, 2, 8, 8, THING, precise, false, nullptr), expected);
        EXPECT_EQ(Collision_Line(nullptr, 2, 2, 8, 8, THING, precise, false, nullptr), expected);
        EXPECT_EQ(Collision_Point(nullptr, 45, 5, WALL, precise, false, nullptr), plain);
    }
    // Positions are always precise.
    EXPECT_EQ(Instance_Position(5, 5, -3, nullptr), nullptr);
    EXPECT_EQ(Instance_Position(45, 5, -3, nullptr), plain);
}

// ---- Place and position queries ------------------------------------------------------------------

TEST_P(Queries, PlaceQueriesTestSelfThereAndPutItBack)
{
    CInstance* self = Make(THING, 0, 0);
    CInstance* wall = Make(WALL, 20, 0, true);
    CInstance* other = Make(THING, 0, 25);

    EXPECT_TRUE(Place_Meeting(self, 10, 0, WALL));
    EXPECT_FALSE(Place_Meeting(self, 0, 0, WALL));
    EXPECT_EQ(Instance_Place(self, 10, 0, -3, nullptr), wall);
    EXPECT_EQ(Instance_Place(self, 0, 30, -3, nullptr), other);
    EXPECT_EQ(Instance_Place(self, 0, 0, THING, nullptr), nullptr); // never self
    EXPECT_EQ(Instance_Place(self, 0, 0, self->id, nullptr), nullptr);
    EXPECT_EQ(Instance_Place(self, 10, 0, 77, nullptr), nullptr);
    CDS_List list;
    Instance_Place(self, 10, 10, -3, &list);
    EXPECT_EQ(Items(list), Sorted({wall, other}));

    EXPECT_FALSE(Place_Free(self, 10, 0));
    EXPECT_TRUE(Place_Free(self, 0, 30)); // other is not solid
    EXPECT_FALSE(Place_Empty(self, 0, 30, -3));
    EXPECT_TRUE(Place_Empty(self, 0, 30, WALL));
    EXPECT_TRUE(Place_Empty(self, 10, 0, 77));

    // Self is back where it was, box included, and found there.
    EXPECT_EQ(self->x, 0.0f);
    EXPECT_EQ(self->y, 0.0f);
    EXPECT_EQ(self->bbox_left, 0);
    EXPECT_EQ(self->bbox_right, 15);
    EXPECT_EQ(Collision_Point(nullptr, 1, 1, THING, false, false, nullptr), self);
    // A later move is seen by the next query.
    self->SetPosition(200, 200);
    EXPECT_TRUE(Place_Free(other, 0, 0));
    EXPECT_EQ(Collision_Rectangle(nullptr, 201, 201, 202, 202, THING, false, false, nullptr), self);
    EXPECT_EQ(Collision_Rectangle(nullptr, 1, 1, 2, 2, THING, false, false, nullptr), nullptr);
}

// The tree keeps an entry where it is while the box stays inside its enlarged box: every
// query must still see the box where it is now, not where it was entered.
TEST_P(Queries, ASmallMoveIsFoundAtItsNewPlaceAndNotItsOld)
{
    CInstance* a = Make(THING, 0, 0); // box 0..15
    CInstance* probe = Make(WALL, 100, 100);
    // The first tree query enters it at 0..15.
    ASSERT_EQ(Collision_Rectangle(nullptr, 1, 5, 1, 5, THING, false, false, nullptr), a);
    const int32_t held[4] = {a->treeBox[0], a->treeBox[1], a->treeBox[2], a->treeBox[3]};

    for (int32_t dx : {2, -2})
    {
        SCOPED_TRACE(dx);
        a->SetPosition(static_cast<float>(dx), 0); // box dx..dx+15, inside the enlarged box
        const float oldOnly = dx > 0 ? 0.5f : 15.5f, newOnly = dx > 0 ? 16.5f : -1.5f;
        EXPECT_EQ(Collision_Point(nullptr, oldOnly, 5, THING, false, false, nullptr), nullptr);
        EXPECT_EQ(Collision_Point(nullptr, newOnly, 5, THING, false, false, nullptr), a);
        EXPECT_EQ(Collision_Rectangle(nullptr, oldOnly, 0, oldOnly, 30, -3, false, false, nullptr), nullptr);
        EXPECT_EQ(Collision_Rectangle(nullptr, newOnly, 0, newOnly, 30, -3, false, false, nullptr), a);
        EXPECT_EQ(Collision_Line(nullptr, oldOnly, -10, oldOnly, 30, THING, false, false, nullptr), nullptr);
        EXPECT_EQ(Collision_Line(nullptr, newOnly, -10, newOnly, 30, THING, false, false, nullptr), a);
        // The probe's 16-pixel box placed to touch only the old box, then only the new one.
        const float probeOld = dx > 0 ? -15.0f : 15.0f, probeNew = dx > 0 ? 17.0f : -17.0f;
        EXPECT_FALSE(Place_Meeting(probe, probeOld, 0, THING));
        EXPECT_TRUE(Place_Meeting(probe, probeNew, 0, THING));
        EXPECT_EQ(Instance_Place(probe, probeNew, 0, -3, nullptr), a);
        EXPECT_TRUE(Place_Empty(probe, probeOld, 0, -3));
        EXPECT_FALSE(Place_Empty(probe, probeNew, 0, -3));
        if (GetParam())
        {
            // The entry was not moved: the small move was answered through the enlarged box.
            EXPECT_EQ(a->treeBox[0], held[0]);
            EXPECT_EQ(a->treeBox[2], held[2]);
        }
    }
    // A move beyond the enlarged box re-enters the instance where it now is.
    a->SetPosition(40, 0);
    EXPECT_EQ(Collision_Point(nullptr, 1, 5, THING, false, false, nullptr), nullptr);
    EXPECT_EQ(Collision_Point(nullptr, 54, 5, THING, false, false, nullptr), a);
    if (GetParam())
    {
        EXPECT_NE(a->treeBox[0], held[0]);
    }
}

TEST_P(Queries, PositionNearestAndFurthest)
{
    CInstance* a = Make(THING, 0, 0);
    CInstance* b = Make(CHILD, 20, 0);
    CInstance* c = Make(WALL, -20, 0);
    EXPECT_TRUE(Position_Meeting(5, 5, -3));
    EXPECT_FALSE(Position_Meeting(17, 5, -3));
    EXPECT_EQ(Instance_Position(25, 5, THING, nullptr), b);

    // b and c are equally far from (0, 0): the first in walk order wins.
    EXPECT_EQ(Instance_Nearest(0, 0, -3), a);
    EXPECT_EQ(Instance_Nearest(0, 0, THING), a);
    EXPECT_EQ(Instance_Furthest(0, 0, -3), b);
    EXPECT_EQ(Instance_Furthest(-100, 0, -3), b);
    EXPECT_EQ(Instance_Furthest(20, 0, CHILD), b); // the only one, at distance 0
    EXPECT_EQ(Instance_Nearest(-100, 0, -3), c);
    EXPECT_EQ(Instance_Nearest(0, 0, a->id), nullptr); // an id names no candidates here
    EXPECT_EQ(Instance_Nearest(0, 0, 77), nullptr);
    a->instFlags |= INSTANCE_FLAG_MARKED;
    EXPECT_EQ(Instance_Nearest(0, 0, THING), b);
    EXPECT_EQ(Instance_Nearest(0, 0, -3), b); // b and c tie: the first in walk order wins
}

// instance_change with the same sprite and another mask: the box follows the new mask at once,
// and the tree, already holding the new object's instances, holds the changed one too.
TEST_P(Queries, AnInstanceChangedIntoAnotherObjectIsFoundAsThatObjectWithItsMask)
{
    Function_Clear();
    Function_Game_Register();
    const int32_t wide = AddSprite();
    Sprite_Get(wide)->bboxRight = 31; // 32 x 16
    Object_FindByIndex(WALL)->sprite = r.sprite;
    Object_FindByIndex(WALL)->mask = wide;
    Object_FindByIndex(THING)->sprite = r.sprite;
    CInstance* mover = Make(THING, 100, 100);
    CInstance* wall = Make(WALL, 0, 200);
    CInstance* changed = Make(THING, 0, 0); // box 0..15
    auto call = [](CInstance* self, const char* name, std::vector<double> values)
    {
        std::vector<ScriptValue> args(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            ScriptValue_SetReal(&args[i], values[i]);
        ScriptValue result = testbuiltins::CallBuiltinFor(self, name, args);
        return result.Is(ValueKind::Real) ? result.real : -1.0;
    };
    // The wall's instances are held from now on (tree mode); the box is worked out (list mode).
    EXPECT_EQ(call(mover, "instance_place", {0, 200, WALL}), wall->id);
    EXPECT_EQ(call(mover, "instance_place", {0, 0, THING}), changed->id);
    ASSERT_EQ(changed->bbox_right, 15);
    call(changed, "instance_change", {WALL, 0});
    UpdateActiveLists();
    struct Case
    {
        float x;
        bool meets;
    } cases[] = {{10, true}, {24, true}, {40, false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(call(mover, "place_meeting", {c.x, 0, WALL}), c.meets ? 1.0 : 0.0) << c.x;
        EXPECT_EQ(call(mover, "instance_place", {c.x, 0, WALL}), c.meets ? changed->id : -4.0) << c.x;
    }
    EXPECT_EQ(changed->bbox_right, 31);
    EXPECT_FLOAT_EQ(mover->x, 100.0f);
    Function_Clear();
}

TEST(InstanceNumber, CountsLiveInstancesAndThoseThatJustJoinedTheObject)
{
    QueryRoom r(false);
    CInstance* a = r.Make(THING, 0, 0);
    r.Make(CHILD, 0, 0);
    CInstance* w = r.Make(WALL, 0, 0);
    EXPECT_EQ(Instance_Number(THING), 2);
    EXPECT_EQ(Instance_Number(-3), 3);
    EXPECT_EQ(Instance_Number(a->id), 1);
    EXPECT_EQ(Instance_Number(77), 0);
    w->ChangeObject(THING); // not in THING's lists until the change is applied
    EXPECT_EQ(Instance_Number(THING), 3);
    a->instFlags |= INSTANCE_FLAG_MARKED;
    EXPECT_EQ(Instance_Number(THING), 2);
    EXPECT_EQ(Instance_Number(a->id), 0);
}

// ---- Contact movement ---------------------------------------------------------------------------

TEST_P(Queries, ContactMovesStopAtSolidsAndOutsideMovesLeaveThem)
{
    CInstance* mover = Make(THING, 0, 0);
    Make(WALL, 40, 0, true); // solid, box 40..55
    Make(THING, 0, -40);     // not solid, box -40..-25 vertically

    Move_Contact(mover, 0, 5, false);
    EXPECT_FLOAT_EQ(mover->x, 5.0f);
    Move_Contact(mover, 0, 0, false);
    EXPECT_FLOAT_EQ(mover->x, 24.0f); // one more step would touch the wall
    Move_Contact(mover, 0, 0, false);
    EXPECT_FLOAT_EQ(mover->x, 24.0f);
    // A maximum of 0 means up to 1000 steps; so does one that is not a number.
    Move_Contact(mover, 180, 0, false);
    EXPECT_NEAR(mover->x, -976.0f, 0.01f);
    Move_Contact(mover, 0, std::nanf(""), false);
    EXPECT_NEAR(mover->x, 24.0f, 0.01f);
    mover->SetPosition(0, 0);
    // Upwards the non-solid instance stops only the "all" form.
    Move_Contact(mover, 90, 100, false);
    EXPECT_NEAR(mover->y, -100.0f, 0.01f);
    mover->SetPosition(0, 0);
    Move_Contact(mover, 90, 100, true);
    EXPECT_NEAR(mover->y, -24.0f, 0.01f);
    // Already in contact, nothing moves, even where the next step would be free.
    mover->SetPosition(55, 0); // box 55..70 shares the wall's last column
    Move_Contact(mover, 0, 10, false);
    EXPECT_FLOAT_EQ(mover->x, 55.0f);

    mover->SetPosition(30, 0);
    Move_Outside(mover, 180, 3, false);
    EXPECT_FLOAT_EQ(mover->x, 27.0f); // at most the maximum
    Move_Outside(mover, 180, 0, false);
    EXPECT_FLOAT_EQ(mover->x, 24.0f);
    Move_Outside(mover, 180, 0, false);
    EXPECT_FLOAT_EQ(mover->x, 24.0f); // already free
}

TEST_P(Queries, BouncesTurnAwayFromWhatIsMet)
{
    CInstance* wall = Make(WALL, 40, -100, true);
    wall->SetImageYScale(20.0f); // a tall wall: box 40..55 x -100..219
    CInstance* mover = Make(THING, 20, 50);

    // Imprecise, diagonally against a vertical wall: only hspeed turns.
    mover->SetHSpeed(8.0f);
    mover->SetVSpeed(4.0f);
    Move_Bounce(mover, false, false);
    EXPECT_FLOAT_EQ(mover->hspeed, -8.0f);
    EXPECT_FLOAT_EQ(mover->vspeed, 4.0f);

    // Precise, straight at the wall: the free directions either side give the way back.
    mover->SetHSpeed(8.0f);
    mover->SetVSpeed(0.0f);
    Move_Bounce(mover, true, false);
    EXPECT_FLOAT_EQ(mover->direction, 180.0f);

    // Inside the wall: back to the previous position first.
    mover->xprevious = 20.0f;
    mover->yprevious = 50.0f;
    mover->SetPosition(30, 50);
    mover->SetHSpeed(8.0f);
    Move_Bounce(mover, false, false);
    EXPECT_FLOAT_EQ(mover->x, 20.0f);
    EXPECT_FLOAT_EQ(mover->hspeed, -8.0f);

    // Nothing near: nothing changes.
    mover->SetPosition(-200, 50);
    mover->SetHSpeed(3.0f);
    mover->SetVSpeed(1.0f);
    Move_Bounce(mover, false, false);
    Move_Bounce(mover, true, false);
    EXPECT_FLOAT_EQ(mover->hspeed, 3.0f);
    EXPECT_FLOAT_EQ(mover->vspeed, 1.0f);

    // Free across and free down but not both at once (a corner ahead): both speeds turn.
    Make(WALL, -180, 70, true);
    mover->SetHSpeed(8.0f);
    mover->SetVSpeed(8.0f);
    Move_Bounce(mover, false, false);
    EXPECT_FLOAT_EQ(mover->hspeed, -8.0f);
    EXPECT_FLOAT_EQ(mover->vspeed, -8.0f);

    // A floor met diagonally turns only vspeed; a corner where neither way is free turns both.
    CInstance* floor = Make(WALL, 300, 100, true);
    floor->SetImageXScale(20.0f); // box 300..619 x 100..115
    CInstance* side = Make(WALL, 500, 0, true);
    side->SetImageYScale(6.0f); // box 500..515 x 0..95
    struct Case
    {
        float x, y, hspeed, vspeed, expectedH, expectedV;
    };
    for (const Case& c : {Case{400, 80, 4, 8, 4, -8}, Case{480, 80, 8, 8, -8, -8}})
    {
        mover->SetPosition(c.x, c.y);
        mover->SetHSpeed(c.hspeed);
        mover->SetVSpeed(c.vspeed);
        Move_Bounce(mover, false, false);
        EXPECT_FLOAT_EQ(mover->hspeed, c.expectedH) << c.x;
        EXPECT_FLOAT_EQ(mover->vspeed, c.expectedV) << c.x;
    }

    // Precise, the direction is first taken to the nearest multiple of 10 (7 to 10): the free
    // directions either side of it are 60 and -60, and the way back is 60 - 60 + 180 - 10.
    mover->SetPosition(20, 50);
    mover->SetSpeed(8.0f);
    mover->SetDirection(7.0f);
    Move_Bounce(mover, true, false);
    EXPECT_NEAR(mover->direction, 170.0f, 1e-3f);

    // Precise, moving right just above a wide floor: counter-clockwise 10 is free at once, while
    // clockwise every way down is met until straight back, 18 tries on: 10 - 180 + 180.
    CInstance* ground = Make(WALL, 600, 400, true);
    ground->SetImageXScale(10.0f); // box 600..759 x 400..415
    mover->SetPosition(650, 384);  // box 650..665 x 384..399, just above it
    mover->SetDirection(0.0f);
    mover->SetSpeed(8.0f);
    Move_Bounce(mover, true, false);
    EXPECT_NEAR(mover->direction, 10.0f, 1e-3f);
}

TEST(MoveTowardsPoint, SetsTheMotionTowardsThePoint)
{
    QueryRoom r(false);
    CInstance* mover = r.Make(THING, 10, 10);
    Move_TowardsPoint(mover, 10, 20, 3);
    EXPECT_FLOAT_EQ(mover->direction, 270.0f);
    EXPECT_FLOAT_EQ(mover->vspeed, 3.0f);
    EXPECT_NEAR(mover->hspeed, 0.0f, 1e-6f);
    // Its own position: no direction to keep but 0, and the speed goes along it.
    Move_TowardsPoint(mover, 10, 10, 4);
    EXPECT_FLOAT_EQ(mover->direction, 0.0f);
    EXPECT_FLOAT_EQ(mover->hspeed, 4.0f);
    EXPECT_FLOAT_EQ(mover->vspeed, 0.0f);
}

// ---- Lists and tree agree -----------------------------------------------------------------------

TEST(QueryModes, TreeAndListScansGiveTheSameAnswers)
{
    QueryRoom r(true);
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> coordinate(-120.0f, 300.0f);
    std::uniform_int_distribution<int> pick(0, 99);
    std::vector<CInstance*> instances;
    for (int i = 0; i < 60; ++i)
    {
        CInstance* instance = r.Make(pick(rng) % 3, coordinate(rng), coordinate(rng), pick(rng) < 30);
        if (pick(rng) < 20) instance->SetImageXScale(2.5f);
        instances.push_back(instance);
    }
    auto both = [&](auto query)
    {
        CollisionTree_Flush();
        CollisionTree_InUse = false;
        auto lists = query();
        CollisionTree_InUse = true;
        auto tree = query();
        return std::make_pair(lists, tree);
    };
    for (int round = 0; round < 300; ++round)
    {
        const int32_t targets[] = {-3, WALL, THING, CHILD,
                                   instances[static_cast<size_t>(pick(rng) % 60)]->id};
        const int32_t target = targets[pick(rng) % 5];
        float x1 = coordinate(rng), y1 = coordinate(rng);
        float x2 = x1 + coordinate(rng) * 0.2f, y2 = y1 + coordinate(rng) * 0.2f;
        if (pick(rng) < 30) x1 = std::floor(x1) - 0.5f;
        CInstance* self = instances[static_cast<size_t>(pick(rng) % 60)];
        auto listed = [&](auto run)
        {
            return [&, run]()
            {
                CDS_List list;
                run(&list);
                return Items(list);
            };
        };
        auto rect = both(
            listed([&](CDS_List* l) { Collision_Rectangle(self, x1, y1, x2, y2, target, false, true, l); }));
        EXPECT_EQ(rect.first, rect.second) << "rectangle, round " << round;
        auto line =
            both(listed([&](CDS_List* l) { Collision_Line(self, x1, y1, x2, y2, target, false, false, l); }));
        EXPECT_EQ(line.first, line.second) << "line, round " << round;
        auto place = both(listed([&](CDS_List* l) { Instance_Place(self, x1, y1, target, l); }));
        EXPECT_EQ(place.first, place.second) << "place, round " << round;
        auto empty = both([&] { return Place_Empty(self, x1, y1, target); });
        EXPECT_EQ(empty.first, empty.second) << "empty, round " << round;
        auto free = both([&] { return Place_Free(self, x1, y1); });
        EXPECT_EQ(free.first, free.second) << "free, round " << round;
        // Some instances move between rounds.
        instances[static_cast<size_t>(pick(rng) % 60)]->SetPosition(coordinate(rng), coordinate(rng));
    }
}
