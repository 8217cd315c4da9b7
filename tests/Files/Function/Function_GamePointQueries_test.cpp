// collision_point and collision_point_list over every instance, called through the built-in
// table: with the collision tree in use they search the tree, and must answer exactly as the
// scan of the room's list does (the same instance first, the list in the room's order), for
// precise masks, rotated masks, deactivated and destroyed instances, instances moved or
// re-sorted since the last query, and notme.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_Game.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Collision.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_CollisionTree.h"
#include "Files/Room/Room_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Data_Structures.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestWorld.h"

namespace
{
enum PointObjects : int32_t
{
    POINT_WALL = 0,
    POINT_THING = 1,
};

// Precise masks in these tests are hollow in every odd column (counted from the origin).
bool PointOddColumnsHollow(CSprite*, int32_t, const int32_t*, int32_t x, int32_t, float, float, float, int32_t px,
                           int32_t)
{
    return ((px - x) & 1) == 0;
}

class PointQueryRoom : public ::testing::Test
{
  protected:
    PointQueryRoom()
    {
        Function_Clear();
        Function_Game_Register();
        Function_Data_Structures_Register();
        InstancePrecise = InstancePreciseTests{};
        InstancePrecise.spritePoint = PointOddColumnsHollow;
        world.AddObject(POINT_WALL, "wall");
        world.AddObject(POINT_THING, "thing");
        world.Link();
        plainSprite = AddPointSprite(0);
        preciseSprite = AddPointSprite(1);
        rotatedSprite = AddPointSprite(2);
        CurrentRoom = &room;
        CollisionTree_InUse = true;
        list = static_cast<int32_t>(testbuiltins::CallReal("ds_list_create", {}));
    }
    ~PointQueryRoom() override
    {
        CollisionTree_Shutdown();
        CurrentRoom = nullptr;
        InstancePrecise = InstancePreciseTests{};
        DS_FreeAll();
        Sprite_Release();
        Function_Clear();
    }

    // A one-frame 16 x 16 sprite: mask kind 0 boxes, 1 precise, 2 rotated boxes.
    static int32_t AddPointSprite(int32_t maskKind)
    {
        const int32_t index = Sprite_CreateEmpty();
        CSprite* s = Sprite_Get(index);
        s->numb = 1;
        s->width = 16;
        s->height = 16;
        s->bboxRight = 15;
        s->bboxBottom = 15;
        s->maskKind = maskKind;
        s->precise = maskKind == 1;
        return index;
    }

    // An instance entered into the room as the room does, at a depth.
    CInstance* Make(int32_t object, float x, float y, float depth = 0.0f, int32_t sprite = -1)
    {
        CInstance* instance = world.Spawn(object, x, y);
        instance->depth = depth;
        InstanceList::InsertByDepth(&RoomInstanceList, instance);
        instance->SetSpriteIndex(sprite >= 0 ? sprite : plainSprite);
        instance->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
        CollisionTree_AddInstance(instance);
        return instance;
    }

    // The room re-sorts an instance whose depth changed.
    static void SetDepth(CInstance* instance, float depth)
    {
        instance->depth = depth;
        InstanceList::Remove(&RoomInstanceList, instance);
        InstanceList::InsertByDepth(&RoomInstanceList, instance);
    }

    // collision_point(x, y, all, precise, notme) for self through the table: the id, or -4.
    static double PointAt(CInstance* self, double x, double y, bool precise, bool notme)
    {
        std::vector<ScriptValue> args(5);
        const double values[] = {x, y, -3, precise ? 1.0 : 0.0, notme ? 1.0 : 0.0};
        for (size_t i = 0; i < args.size(); ++i)
            ScriptValue_SetReal(&args[i], values[i]);
        ScriptValue result = testbuiltins::CallBuiltinFor(self, "collision_point", args);
        EXPECT_TRUE(result.Is(ValueKind::Real));
        return result.real;
    }

    // collision_point_list(x, y, all, precise, notme, list, unordered): the ids in list order.
    std::vector<double> PointListAt(CInstance* self, double x, double y, bool precise, bool notme)
    {
        DsList_Get(list)->Clear();
        std::vector<ScriptValue> args(7);
        const double values[] = {x, y, -3, precise ? 1.0 : 0.0, notme ? 1.0 : 0.0, static_cast<double>(list), 0};
        for (size_t i = 0; i < args.size(); ++i)
            ScriptValue_SetReal(&args[i], values[i]);
        ScriptValue result = testbuiltins::CallBuiltinFor(self, "collision_point_list", args);
        ScriptValue_Release(&result);
        std::vector<double> ids;
        CDS_List* held = DsList_Get(list);
        for (int32_t i = 0; i < held->Size(); ++i)
            ids.push_back(held->GetItem(i)->real);
        return ids;
    }

    // Both forms with the tree, then with list scans (the tree left as it was): the answers
    // must be the same; the tree's are returned.
    struct PointAnswers
    {
        double first;
        std::vector<double> all;
    };
    PointAnswers BothWays(CInstance* self, double x, double y, bool precise, bool notme)
    {
        const PointAnswers tree{PointAt(self, x, y, precise, notme), PointListAt(self, x, y, precise, notme)};
        EXPECT_TRUE(CollisionTree_KeepAll) << "the tree was not searched";
        CollisionTree_InUse = false;
        const PointAnswers scan{PointAt(self, x, y, precise, notme), PointListAt(self, x, y, precise, notme)};
        CollisionTree_InUse = true;
        EXPECT_EQ(tree.first, scan.first) << "at " << x << ", " << y;
        EXPECT_EQ(tree.all, scan.all) << "at " << x << ", " << y;
        return tree;
    }

    static double Id(const CInstance* instance) { return static_cast<double>(instance->id); }

    TestWorld world;
    CRoom room;
    int32_t plainSprite = -1, preciseSprite = -1, rotatedSprite = -1;
    int32_t list = -1;
};
} // namespace

// Overlapping instances answer in the room's order (depth, then the order they came in),
// whatever order the tree holds them in; re-sorting one changes the answer at once.
TEST_F(PointQueryRoom, OverlappingInstancesAnswerInTheRoomsOrder)
{
    // Made in an order that differs from the room's: the room sorts by depth.
    CInstance* back = Make(POINT_THING, 0, 0, 10);
    CInstance* front = Make(POINT_WALL, 4, 4, -10);
    CInstance* middle1 = Make(POINT_THING, 8, 0, 0);
    CInstance* middle2 = Make(POINT_WALL, 2, 6, 0);
    for (int i = 0; i < 40; ++i) // enough others that the tree splits and regroups its nodes
        Make(POINT_THING, static_cast<float>(40 + (i % 8) * 20), static_cast<float>((i / 8) * 20), 5);

    PointAnswers at = BothWays(nullptr, 9.5, 6.5, false, false);
    EXPECT_EQ(at.first, Id(front));
    EXPECT_EQ(at.all, (std::vector<double>{Id(front), Id(middle1), Id(middle2), Id(back)}));

    // notme leaves the caller out, whichever place it has.
    at = BothWays(front, 9.5, 6.5, false, true);
    EXPECT_EQ(at.first, Id(middle1));
    EXPECT_EQ(at.all, (std::vector<double>{Id(middle1), Id(middle2), Id(back)}));
    at = BothWays(front, 9.5, 6.5, false, false);
    EXPECT_EQ(at.first, Id(front));

    // A new depth re-sorts the room's list; the next query follows it.
    SetDepth(back, -20);
    SetDepth(middle1, 0); // to the end of its depth
    at = BothWays(nullptr, 9.5, 6.5, false, false);
    EXPECT_EQ(at.first, Id(back));
    EXPECT_EQ(at.all, (std::vector<double>{Id(back), Id(front), Id(middle2), Id(middle1)}));

    // Edges: a box holds its left and top pixel edges, not its right and bottom ones.
    EXPECT_EQ(BothWays(nullptr, 0, 0, false, false).first, Id(back));
    EXPECT_EQ(BothWays(nullptr, -0.001, 0, false, false).first, -4.0);
    EXPECT_EQ(BothWays(nullptr, 15.999, 15.999, false, false).first, Id(back));
    EXPECT_EQ(BothWays(nullptr, 24, 21.5, false, false).first, -4.0);
}

// Precise masks answer by their pixels only when asked precisely; rotated masks by their
// turned box, not the upright box around it.
TEST_F(PointQueryRoom, PreciseAndRotatedMasksAnswerByTheirShape)
{
    CInstance* under = Make(POINT_WALL, 0, 0, 5);
    CInstance* hollow = Make(POINT_THING, 0, 0, 0, preciseSprite);
    EXPECT_EQ(BothWays(nullptr, 2.2, 3.2, true, false).first, Id(hollow)); // even column
    PointAnswers at = BothWays(nullptr, 3.2, 3.2, true, false);            // odd column: hollow
    EXPECT_EQ(at.first, Id(under));
    EXPECT_EQ(at.all, (std::vector<double>{Id(under)}));
    EXPECT_EQ(BothWays(nullptr, 3.2, 3.2, false, false).first, Id(hollow));

    CInstance* turned = Make(POINT_THING, 100, 100, -5, rotatedSprite);
    turned->SetImageAngle(45.0f);
    // Turned about its origin (100, 100): a square standing on that corner, its centre near
    // (111, 100); the upright box around it reaches up to y 89, where its corners are empty.
    EXPECT_EQ(BothWays(nullptr, 111, 100, false, false).first, Id(turned));
    ASSERT_LT(turned->bbox_top, 92);
    EXPECT_EQ(BothWays(nullptr, turned->bbox_left + 0.5, turned->bbox_top + 0.5, false, false).first, -4.0);
    EXPECT_EQ(BothWays(nullptr, turned->bbox_right + 0.5, turned->bbox_top + 0.5, false, false).first, -4.0);
}

// Destroyed and deactivated instances never answer; moved instances answer where they are
// now, right after the move, also for moves smaller than the tree's margin.
TEST_F(PointQueryRoom, GoneAndMovedInstancesAnswerAsTheyAreNow)
{
    CInstance* a = Make(POINT_THING, 0, 0, 0);
    CInstance* b = Make(POINT_THING, 0, 0, 1);
    ASSERT_EQ(BothWays(nullptr, 5, 5, false, false).first, Id(a));

    a->instFlags |= INSTANCE_FLAG_MARKED;
    EXPECT_EQ(BothWays(nullptr, 5, 5, false, false).first, Id(b));
    a->instFlags &= ~INSTANCE_FLAG_MARKED;
    b->SetDeactivated(true);
    EXPECT_EQ(BothWays(nullptr, 5, 5, false, false).all, (std::vector<double>{Id(a)}));
    b->SetDeactivated(false);
    EXPECT_EQ(BothWays(nullptr, 5, 5, false, false).all, (std::vector<double>{Id(a), Id(b)}));

    for (float dx : {2.0f, 40.0f, -1.0f})
    {
        SCOPED_TRACE(dx);
        a->SetPosition(dx, 0);
        EXPECT_EQ(BothWays(nullptr, dx + 15.5, 5, false, false).first, Id(a));
        const bool inB = dx - 0.5f >= 0.0f && dx - 0.5f < 16.0f;
        EXPECT_EQ(BothWays(nullptr, dx - 0.5, 5, false, false).first, inB ? Id(b) : -4.0);
    }
    a->SetImageXScale(3.0f); // a box grown by its scale
    EXPECT_EQ(BothWays(nullptr, 40, 5, false, false).first, Id(a));
}

// Random rooms: instances over and around each other, moved, re-sorted, destroyed and made
// between the queries; every point query answers as the list scan does.
// A crowd at one point, more than a search keeps in place: every match still answers, in
// the room's order, with and without the caller.
TEST_F(PointQueryRoom, ACrowdAtThePointAnswersWhole)
{
    std::vector<CInstance*> crowd;
    for (int i = 0; i < 70; ++i)
        crowd.push_back(Make(i % 2 ? POINT_WALL : POINT_THING, static_cast<float>(i % 5), static_cast<float>(i % 3),
                             static_cast<float>(70 - i)));
    // The room's order: the deepest first, the last one made has the smallest depth.
    std::vector<double> inOrder;
    for (auto it = crowd.rbegin(); it != crowd.rend(); ++it)
        inOrder.push_back(Id(*it));

    PointAnswers at = BothWays(nullptr, 8.5, 8.5, false, false);
    EXPECT_EQ(at.first, Id(crowd.back()));
    EXPECT_EQ(at.all, inOrder);
    at = BothWays(crowd.back(), 8.5, 8.5, false, true);
    EXPECT_EQ(at.first, Id(crowd[crowd.size() - 2]));
    EXPECT_EQ(at.all, std::vector<double>(inOrder.begin() + 1, inOrder.end()));
}

TEST_F(PointQueryRoom, RandomRoomsAnswerAsTheListScanDoes)
{
    std::mt19937 rng(52);
    std::uniform_real_distribution<float> place(-40.0f, 200.0f);
    std::uniform_int_distribution<int> pick(0, 99);
    const int32_t sprites[] = {plainSprite, preciseSprite, rotatedSprite};
    std::vector<CInstance*> instances;
    for (int i = 0; i < 70; ++i)
    {
        CInstance* instance = Make(pick(rng) % 2, place(rng), place(rng), static_cast<float>(pick(rng) % 4),
                                   sprites[pick(rng) % 3]);
        if (instance->sprite_index == rotatedSprite) instance->SetImageAngle(static_cast<float>(pick(rng) * 3));
        instances.push_back(instance);
    }
    for (int round = 0; round < 30; ++round)
    {
        SCOPED_TRACE(round);
        for (CInstance* instance : instances)
        {
            const int what = pick(rng);
            if (what < 15)
                instance->SetPosition(instance->x + static_cast<float>(pick(rng) % 7 - 3), instance->y);
            else if (what < 20)
                instance->SetPosition(place(rng), place(rng));
            else if (what < 23)
                SetDepth(instance, static_cast<float>(pick(rng) % 4));
        }
        if (round % 5 == 4) instances.push_back(Make(POINT_WALL, place(rng), place(rng), 1));
        for (int q = 0; q < 20; ++q)
        {
            CInstance* self = instances[static_cast<size_t>(pick(rng)) % instances.size()];
            BothWays(self, place(rng), place(rng), pick(rng) % 2 == 0, pick(rng) % 2 == 0);
        }
    }
}
