// The R-tree (splits, inclusive overlap, removal, segments, agreement with brute force) and
// the instance collision tree's upkeep, preparation and query callbacks.
#include "Files/Room/Room_CollisionTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Function/Function_Game.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Option/Option_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Command.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Pondrel.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestWorld.h"
#include "tools/gamedata/GameData_Writer.h"

namespace
{
using Tree = RTree<int*, int, float, 6, 2>;
using Rect = Tree::Rect;

std::vector<int*> Found(Tree& tree, const Rect& query)
{
    std::vector<int*> hits;
    int count = 0;
    tree.SearchWith(tree.Root(), query, count,
                    [&](int* p)
                    {
                        hits.push_back(p);
                        return true;
                    });
    EXPECT_EQ(count, static_cast<int>(hits.size()));
    std::sort(hits.begin(), hits.end());
    return hits;
}

std::vector<int*> FoundOnSegment(Tree& tree, int x1, int y1, int x2, int y2)
{
    std::vector<int*> hits;
    int count = tree.SearchSegmentWith(x1, y1, x2, y2,
                                       [&](int* p)
                                       {
                                           hits.push_back(p);
                                           return true;
                                       });
    EXPECT_EQ(count, static_cast<int>(hits.size()));
    std::sort(hits.begin(), hits.end());
    return hits;
}

// Every entry of the subtree, checking the node invariants on the way.
void Walk(const Tree::Node* node, bool isRoot, std::vector<int*>* out)
{
    if (!isRoot)
    {
        EXPECT_GE(node->count, 2);
    }
    EXPECT_LE(node->count, 6);
    for (int i = 0; i < node->count; ++i)
    {
        const Tree::Branch& b = node->branch[i];
        if (node->IsLeaf())
        {
            out->push_back(b.data);
            continue;
        }
        EXPECT_EQ(b.child->level, node->level - 1);
        const Rect cover = Tree::Cover(b.child);
        EXPECT_TRUE(b.rect.minX <= cover.minX && b.rect.minY <= cover.minY && b.rect.maxX >= cover.maxX &&
                    b.rect.maxY >= cover.maxY);
        Walk(b.child, false, out);
    }
}
} // namespace

TEST(RTree, TheSeventhInsertSplitsTheRoot)
{
    Tree tree(16);
    int items[7];
    for (int i = 0; i < 6; ++i)
        tree.Insert(Rect{i * 10, 0, i * 10 + 5, 5}, &items[i]);
    EXPECT_EQ(tree.Height(), 0);
    EXPECT_EQ(tree.Root()->count, 6);
    tree.Insert(Rect{60, 0, 65, 5}, &items[6]);
    ASSERT_EQ(tree.Height(), 1);
    ASSERT_EQ(tree.Root()->count, 2);
    EXPECT_GE(tree.Root()->branch[0].child->count, 2);
    EXPECT_GE(tree.Root()->branch[1].child->count, 2);
    EXPECT_EQ(tree.Root()->branch[0].child->count + tree.Root()->branch[1].child->count, 7);
    EXPECT_EQ(Found(tree, Rect{-100, -100, 100, 100}).size(), 7u);
}

TEST(RTree, BoxesThatTouchOverlap)
{
    Tree tree;
    int item = 0;
    tree.Insert(Rect{0, 0, 9, 9}, &item);
    struct Case
    {
        Rect query;
        bool hit;
    } cases[] = {
        {{9, 0, 20, 9}, true},     {{10, 0, 20, 9}, false}, {{-5, 9, 0, 15}, true}, {{9, 9, 9, 9}, true},
        {{-5, -5, -1, -1}, false}, {{0, 10, 9, 12}, false}, {{-5, -5, 0, 0}, true}, {{3, 3, 4, 4}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Found(tree, c.query).size(), c.hit ? 1u : 0u)
            << c.query.minX << "," << c.query.minY << " " << c.query.maxX << "," << c.query.maxY;
}

TEST(RTree, RemovalFindsByPointerUnderOverlappingEntriesAndCollapsesTheRootOneLevel)
{
    Tree tree(4); // small blocks: the pool grows and recycles
    int items[7];
    for (int i = 0; i < 7; ++i)
        tree.Insert(Rect{i * 10, 0, i * 10 + 5, 5}, &items[i]);
    ASSERT_EQ(tree.Height(), 1);
    int other = 0;
    EXPECT_TRUE(tree.Remove(Rect{0, 0, 5, 5}, &other));             // not there
    EXPECT_TRUE(tree.Remove(Rect{200, 200, 205, 205}, &items[0]));  // under a rectangle that misses it
    EXPECT_FALSE(tree.Remove(Tree::Cover(tree.Root()), &items[0])); // the whole tree's cover reaches it
    EXPECT_TRUE(tree.Remove(Rect{0, 0, 5, 5}, &items[0]));          // gone
    std::vector<int*> left;
    for (int i = 1; i < 7; ++i)
        left.push_back(&items[i]);
    while (tree.Height() == 1)
    {
        ASSERT_FALSE(left.empty());
        int* victim = left.back();
        left.pop_back();
        const long index = victim - items;
        EXPECT_FALSE(
            tree.Remove(Rect{static_cast<int>(index) * 10, 0, static_cast<int>(index) * 10 + 5, 5}, victim));
    }
    EXPECT_EQ(tree.Height(), 0); // one level, the root is a leaf again
    std::sort(left.begin(), left.end());
    EXPECT_EQ(Found(tree, Rect{-100, -100, 100, 100}), left);
    std::vector<int*> walked;
    Walk(tree.Root(), true, &walked);
    EXPECT_EQ(walked.size(), left.size());
}

TEST(RTree, ACallbackThatSaysStopEndsTheSearch)
{
    Tree tree;
    int items[20];
    for (int i = 0; i < 20; ++i)
        tree.Insert(Rect{i, i, i + 1, i + 1}, &items[i]);
    int calls = 0, count = 0;
    EXPECT_FALSE(tree.Search(
        tree.Root(), Rect{0, 0, 30, 30}, count,
        [](int*, void* user) { return ++*static_cast<int*>(user) < 3; }, &calls));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(count, 3);
    count = 0;
    EXPECT_TRUE(tree.Search(tree.Root(), Rect{0, 0, 30, 30}, count, nullptr, nullptr)); // counting only
    EXPECT_EQ(count, 20);
    EXPECT_EQ(tree.SearchSegment(1, 1, 1, 1, nullptr, nullptr), 2); // (1,1) lies in two boxes
}

TEST(RTree, SegmentsMeetTheBoxesAlongThem)
{
    Tree tree;
    int column = 0, beside = 0, below = 0, across = 0;
    tree.Insert(Rect{10, 10, 12, 20}, &column);
    tree.Insert(Rect{13, 10, 15, 20}, &beside);
    tree.Insert(Rect{10, 30, 12, 40}, &below);
    tree.Insert(Rect{0, 50, 100, 52}, &across);
    // A vertical segment runs from its second end point with dx 0.
    EXPECT_EQ(FoundOnSegment(tree, 11, 0, 11, 25), (std::vector<int*>{&column}));
    std::vector<int*> columnAndBelow{&column, &below};
    std::sort(columnAndBelow.begin(), columnAndBelow.end());
    EXPECT_EQ(FoundOnSegment(tree, 11, 45, 11, 5), columnAndBelow);
    EXPECT_EQ(FoundOnSegment(tree, 20, 0, 20, 45), std::vector<int*>{});
    EXPECT_EQ(FoundOnSegment(tree, -10, 51, 200, 51), (std::vector<int*>{&across}));
    EXPECT_EQ(FoundOnSegment(tree, 200, 51, -10, 51), (std::vector<int*>{&across}));
    EXPECT_EQ(FoundOnSegment(tree, 0, 0, 9, 9), std::vector<int*>{});
}

// Random boxes inserted, moved and removed; rectangle and segment searches through the tree
// agree with testing every live box, and the tree keeps its shape throughout.
TEST(RTree, AgreesWithBruteForceOverRandomBoxesMovesAndRemovals)
{
    std::mt19937 random(12345);
    auto coord = [&](int span)
    { return static_cast<int>(random() % static_cast<unsigned>(span)) - span / 4; };
    constexpr int N = 400;
    std::vector<int> items(N);
    std::vector<Rect> boxes(N);
    std::vector<bool> live(N, false);
    Tree tree(8);
    auto randomBox = [&]()
    {
        int x = coord(1000), y = coord(1000);
        return Rect{x, y, x + static_cast<int>(random() % 40), y + static_cast<int>(random() % 40)};
    };
    auto check = [&]()
    {
        for (int q = 0; q < 20; ++q)
        {
            Rect query = randomBox();
            query.maxX += static_cast<int>(random() % 200);
            std::vector<int*> expected;
            for (int i = 0; i < N; ++i)
                if (live[i] && Tree::Overlap(boxes[i], query)) expected.push_back(&items[i]);
            std::sort(expected.begin(), expected.end());
            ASSERT_EQ(Found(tree, query), expected);

            const int x1 = coord(1200), y1 = coord(1200), x2 = coord(1200),
                      y2 = random() % 4 ? coord(1200) : y1;
            expected.clear();
            for (int i = 0; i < N; ++i)
                if (live[i] && Tree::SegmentMeetsRect(x1, y1, x2, y2, boxes[i]))
                    expected.push_back(&items[i]);
            std::sort(expected.begin(), expected.end());
            ASSERT_EQ(FoundOnSegment(tree, x1, y1, x2, y2), expected)
                << x1 << "," << y1 << " " << x2 << "," << y2;
        }
        std::vector<int*> walked;
        Walk(tree.Root(), true, &walked);
        ASSERT_EQ(walked.size(), static_cast<size_t>(std::count(live.begin(), live.end(), true)));
    };
    for (int i = 0; i < N; ++i)
    {
        boxes[i] = randomBox();
        tree.Insert(boxes[i], &items[i]);
        live[i] = true;
    }
    ASSERT_GE(tree.Height(), 2);
    check();
    for (int round = 0; round < 30; ++round)
    {
        for (int k = 0; k < 40; ++k)
        {
            const int i = static_cast<int>(random() % N);
            const int height = tree.Height();
            if (live[i] && random() % 3 == 0)
            {
                ASSERT_FALSE(tree.Remove(boxes[i], &items[i]));
                live[i] = false;
                ASSERT_GE(tree.Height(), height - 1);
            }
            else if (live[i])
            {
                ASSERT_FALSE(tree.Remove(boxes[i], &items[i]));
                boxes[i] = randomBox();
                tree.Insert(boxes[i], &items[i]);
            }
            else
            {
                boxes[i] = randomBox();
                tree.Insert(boxes[i], &items[i]);
                live[i] = true;
            }
        }
        check();
    }
    for (int i = 0; i < N; ++i)
    {
        if (live[i])
        {
            ASSERT_FALSE(tree.Remove(boxes[i], &items[i]));
        }
    }
    EXPECT_EQ(tree.Height(), 0);
    EXPECT_EQ(tree.Root()->count, 0);
}

// ---- The instance collision tree ---------------------------------------------------------------

namespace
{
class CollisionTreeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        CollisionTree_InUse = true;
        sprite = Sprite_CreateEmpty();
        CSprite* s = Sprite_Get(sprite);
        s->numb = 1;
        s->bboxLeft = s->bboxTop = 0;
        s->bboxRight = s->bboxBottom = 15;
    }
    void TearDown() override
    {
        CollisionTree_Shutdown();
        Sprite_Release();
    }

    // An instance of the object at (x, y) with the 16x16 sprite.
    CInstance* Make(int32_t object, float x, float y)
    {
        CInstance* i = world.Spawn(object, x, y);
        i->SetSpriteIndex(sprite);
        i->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
        return i;
    }
    // The instances the tree holds over the rectangle.
    std::vector<CInstance*> InTree(const RTreeRect& r)
    {
        std::vector<CInstance*> hits;
        CollisionRTree* tree = CollisionTree_Get();
        if (!tree) return hits;
        int count = 0;
        tree->SearchWith(tree->Root(), r, count,
                         [&](CInstance* i)
                         {
                             hits.push_back(i);
                             return true;
                         });
        return hits;
    }
    // A rectangle query through the callbacks as the query built-ins make it.
    CInstance* RectangleQuery(int32_t target, float x1, float y1, float x2, float y2,
                              CInstance* self = nullptr, CDS_List* list = nullptr)
    {
        CObjectPN* object = nullptr;
        if (CollisionTree_Prepare(target, &object) != 1) return nullptr;
        CollisionTree_Flush();
        CollisionQuery_Target = target;
        CollisionQuery_ResultList = list;
        CollisionQuery_FirstHit = nullptr;
        CollisionQueryArgs args;
        args.self = self;
        args.notMe = self != nullptr;
        args.x1 = x1, args.y1 = y1, args.x2 = x2, args.y2 = y2;
        int count = 0;
        CollisionRTree* tree = CollisionTree_Get();
        tree->Search(
            tree->Root(),
            RTreeRect{static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2), static_cast<int>(y2)},
            count, CollisionQuery_RectangleHit, &args);
        CollisionQuery_ResultList = nullptr;
        return CollisionQuery_FirstHit;
    }

    TestWorld world;
    int32_t sprite = -1;
};
} // namespace

TEST_F(CollisionTreeTest, PreparingDecidesBetweenTreeListAndNothing)
{
    CObjectPN* parent = world.AddObject(0, "parent");
    CObjectPN* child = world.AddObject(1, "child", 0);
    world.AddObject(2, "empty");
    world.Link();
    CInstance* a = Make(1, 0, 0);
    CObjectPN* out = nullptr;
    EXPECT_EQ(CollisionTree_Prepare(a->id, &out), 2);
    EXPECT_EQ(CollisionTree_Prepare(7, &out), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(CollisionTree_Prepare(2, &out), -1);
    EXPECT_EQ(out, Object_FindByIndex(2));
    EXPECT_EQ(CollisionTree_Get(), nullptr); // nothing to find: the tree is not touched

    EXPECT_EQ(CollisionTree_Prepare(0, &out), 1);
    EXPECT_EQ(out, parent);
    EXPECT_TRUE(parent->flags & OBJECT_FLAG_COLLISION_RELEVANT);
    EXPECT_TRUE(child->flags & OBJECT_FLAG_COLLISION_RELEVANT);
    EXPECT_TRUE(a->instFlags & INSTANCE_FLAG_IN_TREE);
    EXPECT_EQ(InTree(RTreeRect{0, 0, 0, 0}), std::vector<CInstance*>{a});

    CollisionTree_InUse = false;
    EXPECT_EQ(CollisionTree_Prepare(0, &out), 2);
}

// The game reads whether an instance is held by the tree through in_collision_tree: a query
// enters it, and taking it out clears it.
TEST_F(CollisionTreeTest, InCollisionTreeReadsWhetherTheTreeHoldsTheInstance)
{
    world.AddObject(0, "a");
    world.Link();
    Variable_BuiltIn_Init();
    CInstance* held = Make(0, 0, 0);
    CInstance* other = Make(0, 100, 0);
    auto row = [](CInstance* instance)
    {
        ScriptValue out;
        ScriptValue_SetKind(&out, ValueKind::Unset);
        EXPECT_TRUE(Variable_GetValue(instance, Variable_BuiltIn_Find("in_collision_tree"), ARRAY_INDEX_NONE, &out));
        return out.Is(ValueKind::Real) ? out.real : -1.0;
    };
    EXPECT_EQ(row(held), 0);
    ASSERT_EQ(CollisionTree_Prepare(0, nullptr), 1);
    EXPECT_EQ(row(held), 1);
    EXPECT_EQ(row(other), 1);
    CollisionTree_Remove(held);
    EXPECT_EQ(row(held), 0);
    EXPECT_EQ(row(other), 1) << "each instance reads its own entry";
}

// A solid instance is held by the tree for the solid queries: making it solid enters it at the
// next flush; making it not solid takes it out, unless its object is tracked anyway or the tree
// holds every instance.
TEST_F(CollisionTreeTest, TheSolidRowEntersTheInstanceAndTakesItOutUnlessTheTreeKeepsIt)
{
    world.AddObject(0, "wall");
    CObjectPN* tracked = world.AddObject(1, "tracked");
    world.Link();
    tracked->flags |= OBJECT_FLAG_COLLISION_EVENTS;
    Variable_BuiltIn_Init();
    CInstance* wall = Make(0, 0, 0);
    CInstance* watched = Make(1, 100, 0);
    const auto setSolid = [](CInstance* instance, double value)
    {
        ScriptValue v;
        ScriptValue_SetReal(&v, value);
        return Variable_SetValue(instance, Variable_BuiltIn_Find("solid"), ARRAY_INDEX_NONE, &v);
    };
    const auto held = [](CInstance* instance) { return (instance->instFlags & INSTANCE_FLAG_IN_TREE) != 0; };
    CollisionTree_Flush();
    ASSERT_FALSE(held(wall));

    EXPECT_TRUE(setSolid(wall, 1));
    EXPECT_TRUE(CollisionTree_IsDirty(wall));
    CollisionTree_Flush();
    EXPECT_TRUE(held(wall));
    EXPECT_EQ(InTree(RTreeRect{5, 5, 5, 5}), std::vector<CInstance*>{wall});
    EXPECT_TRUE(setSolid(wall, 0));
    EXPECT_FALSE(held(wall));
    EXPECT_TRUE(InTree(RTreeRect{5, 5, 5, 5}).empty());

    EXPECT_TRUE(setSolid(watched, 1));
    CollisionTree_Flush();
    ASSERT_TRUE(held(watched));
    EXPECT_TRUE(setSolid(watched, 0));
    EXPECT_TRUE(held(watched)) << "its object is tracked";

    CollisionTree_KeepAll = true;
    EXPECT_TRUE(setSolid(wall, 1));
    CollisionTree_Flush();
    ASSERT_TRUE(held(wall));
    EXPECT_TRUE(setSolid(wall, 0));
    EXPECT_TRUE(held(wall)) << "the tree holds every instance";
    CollisionTree_KeepAll = false;
}

TEST_F(CollisionTreeTest, AQueryOverAllInstancesKeepsEveryObjectInTheTree)
{
    world.AddObject(0, "a");
    CObjectPN* b = world.AddObject(1, "b");
    world.Link();
    CInstance* i0 = Make(0, 0, 0);
    CInstance* i1 = Make(1, 100, 0);
    CInstance* spriteless = world.Spawn(1, 200, 0);
    EXPECT_EQ(CollisionTree_Prepare(-3, nullptr), 1);
    EXPECT_TRUE(CollisionTree_KeepAll);
    EXPECT_TRUE(b->flags & OBJECT_FLAG_COLLISION_RELEVANT);
    EXPECT_TRUE(i0->instFlags & INSTANCE_FLAG_IN_TREE);
    EXPECT_TRUE(i1->instFlags & INSTANCE_FLAG_IN_TREE);
    EXPECT_FALSE(spriteless->instFlags & INSTANCE_FLAG_IN_TREE);
    // Later instances of any object are entered as they are added.
    CInstance* late = Make(0, 300, 0);
    CollisionTree_AddInstance(late);
    EXPECT_EQ(InTree(RTreeRect{300, 0, 300, 0}), std::vector<CInstance*>{late});
    EXPECT_EQ(CollisionTree_Prepare(1, nullptr), 1);
}

TEST_F(CollisionTreeTest, AnObjectWithFewerInstancesThanTheTreeIsTallIsScanned)
{
    CObjectPN* many = world.AddObject(0, "many");
    CObjectPN* few = world.AddObject(1, "few");
    world.Link();
    many->flags |= OBJECT_FLAG_COLLISION_EVENTS;
    for (int i = 0; i < 60; ++i)
        CollisionTree_AddInstance(Make(0, static_cast<float>(i * 20), 0));
    ASSERT_GE(CollisionTree_Get()->Height(), 2);
    Make(1, 0, 0);
    EXPECT_EQ(CollisionTree_Prepare(1, nullptr), 2);
    EXPECT_FALSE(few->flags & OBJECT_FLAG_COLLISION_RELEVANT);
}

TEST_F(CollisionTreeTest, QueriesFilterByTargetAndFillListsOrStopAtTheFirstHit)
{
    world.AddObject(0, "base");
    world.AddObject(1, "derived", 0);
    world.AddObject(2, "other");
    world.Link();
    CInstance* derived = Make(1, 0, 0);
    CInstance* other = Make(2, 4, 4);
    CInstance* gone = Make(0, 8, 8);
    CInstance* asleep = Make(0, 2, 2);
    gone->instFlags |= INSTANCE_FLAG_MARKED;
    asleep->instFlags |= INSTANCE_FLAG_DEACTIVATED;

    EXPECT_EQ(RectangleQuery(0, 0, 0, 30, 30), derived); // a descendant counts
    EXPECT_EQ(RectangleQuery(2, 0, 0, 30, 30), other);
    EXPECT_EQ(RectangleQuery(other->id, 0, 0, 30, 30), nullptr);  // ids scan lists (2)
    EXPECT_EQ(RectangleQuery(0, 0, 0, 30, 30, derived), nullptr); // not me
    EXPECT_EQ(RectangleQuery(0, 100, 100, 130, 130), nullptr);

    CDS_List list;
    EXPECT_EQ(RectangleQuery(-3, 0, 0, 30, 30, nullptr, &list), nullptr);
    ASSERT_EQ(list.Size(), 2);
    std::vector<void*> listed{list.GetItem(0)->ptr, list.GetItem(1)->ptr};
    std::sort(listed.begin(), listed.end());
    std::vector<void*> expected{derived, other};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
}

TEST_F(CollisionTreeTest, PlaceCallbacksSkipTheCallerAndClearTheFreeResult)
{
    world.AddObject(0, "mover");
    world.AddObject(1, "wall");
    world.Link();
    CInstance* mover = Make(0, 0, 0);
    CInstance* wall = Make(1, 10, 0);
    CInstance* ghost = Make(1, 5, 0);
    ghost->instFlags &= ~INSTANCE_FLAG_SOLID;
    wall->instFlags |= INSTANCE_FLAG_SOLID;
    ASSERT_EQ(CollisionTree_Prepare(-3, nullptr), 1);
    CollisionTree_Flush();
    CollisionRTree* tree = CollisionTree_Get();
    auto run = [&](bool (*callback)(CInstance*, void*), int32_t target)
    {
        CollisionQuery_Target = target;
        CollisionQuery_FirstHit = nullptr;
        CollisionQueryArgs args;
        args.self = mover;
        int count = 0;
        tree->Search(tree->Root(), CollisionTree_BoxOf(mover), count, callback, &args);
        return args;
    };
    EXPECT_FALSE(run(CollisionQuery_PlaceFreeHit, 0).free); // every solid instance counts
    EXPECT_FALSE(run(CollisionQuery_PlaceEmptyHit, 1).free);
    EXPECT_TRUE(run(CollisionQuery_PlaceEmptyHit, 0).free); // only the caller is of object 0
    run(CollisionQuery_PlaceHit, 1);
    EXPECT_NE(CollisionQuery_FirstHit, nullptr);
    EXPECT_NE(CollisionQuery_FirstHit, mover);
    wall->instFlags &= ~INSTANCE_FLAG_SOLID;
    EXPECT_TRUE(run(CollisionQuery_PlaceFreeHit, 0).free);
}

TEST_F(CollisionTreeTest, MovesAreEnteredAtTheNextFlushAndDestructionLeavesNothingBehind)
{
    CObjectPN* object = world.AddObject(0, "thing");
    world.Link();
    object->flags |= OBJECT_FLAG_COLLISION_EVENTS;
    CInstance* i = Make(0, 0, 0);
    CollisionTree_AddInstance(i);
    EXPECT_TRUE(CollisionTree_MovedList().Contains(i));
    EXPECT_EQ(InTree(RTreeRect{5, 5, 5, 5}), std::vector<CInstance*>{i});
    i->SetPosition(100, 100);
    EXPECT_TRUE(CollisionTree_IsDirty(i));
    CollisionTree_Flush();
    EXPECT_FALSE(CollisionTree_IsDirty(i));
    EXPECT_TRUE(InTree(RTreeRect{5, 5, 5, 5}).empty());
    EXPECT_EQ(InTree(RTreeRect{110, 110, 110, 110}), std::vector<CInstance*>{i});

    // A box changed behind the tree's back: removal still finds the entry.
    i->bbox_left += 500;
    i->bbox_right += 500;
    delete i;
    EXPECT_TRUE(InTree(RTreeRect{-10000, -10000, 10000, 10000}).empty());
    EXPECT_EQ(CollisionTree_DirtyCount(), 0);
    EXPECT_EQ(CollisionTree_MovedList().Count(), 0);
}

TEST_F(CollisionTreeTest, ChangingObjectTakesTheInstanceOutUntilItsBoxIsNextUpdated)
{
    CObjectPN* tracked = world.AddObject(0, "tracked");
    CObjectPN* other = world.AddObject(1, "other");
    world.Link();
    tracked->flags |= OBJECT_FLAG_COLLISION_EVENTS;
    other->flags |= OBJECT_FLAG_COLLISION_EVENTS;
    CInstance* i = Make(0, 0, 0);
    CollisionTree_AddInstance(i);
    ASSERT_EQ(InTree(RTreeRect{5, 5, 5, 5}), std::vector<CInstance*>{i});
    Instance_Change(i, 1, false);
    EXPECT_TRUE(InTree(RTreeRect{5, 5, 5, 5}).empty());
    EXPECT_FALSE(i->instFlags & INSTANCE_FLAG_IN_TREE);
    i->ApplyObjectChange();
    i->SetSpriteIndex(sprite); // the new object's sprite marks the box as moved
    CollisionTree_Flush();
    EXPECT_EQ(InTree(RTreeRect{5, 5, 5, 5}), std::vector<CInstance*>{i});
}

TEST_F(CollisionTreeTest, ABoxChangedDuringASearchIsMovedAfterIt)
{
    CObjectPN* object = world.AddObject(0, "thing");
    world.Link();
    object->flags |= OBJECT_FLAG_COLLISION_EVENTS;
    CInstance* i = Make(0, 0, 0);
    CInstance* j = Make(0, 4, 0);
    CollisionTree_AddInstance(i);
    CollisionTree_AddInstance(j);
    CollisionRTree* tree = CollisionTree_Get();
    int count = 0;
    tree->SearchWith(tree->Root(), RTreeRect{0, 0, 20, 20}, count,
                     [&](CInstance* hit)
                     {
                         hit->x += 1000;
                         hit->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
                         hit->RefreshBoundingBox(); // tree upkeep while the tree is walked
                         return true;
                     });
    EXPECT_EQ(count, 2);
    CollisionTree_Flush();
    EXPECT_TRUE(InTree(RTreeRect{0, 0, 20, 20}).empty());
    EXPECT_EQ(InTree(RTreeRect{1000, 0, 1020, 20}).size(), 2u);
}

TEST_F(CollisionTreeTest, RebuildingEntersTheRoomsInstancesAndForgetsStaleMarks)
{
    CObjectPN* tracked = world.AddObject(0, "tracked");
    CObjectPN* plain = world.AddObject(1, "plain");
    world.Link();
    tracked->flags |= OBJECT_FLAG_COLLISION_EVENTS;
    plain->flags |= OBJECT_FLAG_COLLISION_RELEVANT;
    CInstance* a = Make(0, 0, 0);
    CInstance* b = Make(1, 50, 0);
    CInstance* sleeping = world.SpawnDetached(0);
    sleeping->instFlags |= INSTANCE_FLAG_IN_TREE | INSTANCE_FLAG_DEACTIVATED;
    InstanceList::InsertByDepth(&RoomDeactivatedList, sleeping);
    CollisionTree_Rebuild(true);
    EXPECT_FALSE(plain->flags & OBJECT_FLAG_COLLISION_RELEVANT);
    EXPECT_TRUE(a->instFlags & INSTANCE_FLAG_IN_TREE);
    EXPECT_FALSE(b->instFlags & INSTANCE_FLAG_IN_TREE);
    EXPECT_FALSE(sleeping->instFlags & INSTANCE_FLAG_IN_TREE);
    EXPECT_EQ(InTree(RTreeRect{-100, -100, 100, 100}), std::vector<CInstance*>{a});
    EXPECT_TRUE(CollisionTree_MovedList().Contains(a));
    CollisionTree_Reset();
    EXPECT_TRUE(InTree(RTreeRect{-100, -100, 100, 100}).empty());
    EXPECT_EQ(CollisionTree_MovedList().Count(), 0);
    EXPECT_EQ(CollisionTree_DirtyCount(), 0);
}

// An instance's tree membership is its own: a copy or a loaded record never claims an entry
// it does not have (it would then never be entered), and never drops one it has (the tree
// would keep a pointer to it after it is gone).
TEST_F(CollisionTreeTest, CopiesAndLoadedInstancesKeepTheirOwnTreeMembership)
{
    CObjectPN* object = world.AddObject(0, "thing");
    world.Link();
    object->flags |= OBJECT_FLAG_COLLISION_EVENTS;
    CInstance* held = Make(0, 0, 0);
    CollisionTree_AddInstance(held);
    ASSERT_TRUE(held->instFlags & INSTANCE_FLAG_IN_TREE);

    CInstance* copy = world.SpawnDetached(0);
    const int32_t copyId = copy->id;
    copy->CopyFrom(held, true);
    copy->id = copyId; // as instance_copy does
    EXPECT_FALSE(copy->instFlags & INSTANCE_FLAG_IN_TREE);
    CollisionTree_AddInstance(copy);
    EXPECT_EQ(InTree(RTreeRect{0, 0, 0, 0}).size(), 2u);

    IBuffer saved(64, buffer_grow, 1);
    ASSERT_TRUE(held->Save(&saved));
    auto* loaded = new CInstance(0.0f, 0.0f, 0, 0, false);
    saved.position = 0;
    ASSERT_TRUE(loaded->Load(&saved, false));
    EXPECT_FALSE(loaded->instFlags & INSTANCE_FLAG_IN_TREE);
    delete loaded;

    auto* entered = new CInstance(0.0f, 0.0f, 0, 0, false);
    entered->SetSpriteIndex(sprite);
    CollisionTree_AddInstance(entered);
    ASSERT_TRUE(entered->instFlags & INSTANCE_FLAG_IN_TREE);
    saved.position = 0;
    entered->instFlags |= INSTANCE_FLAG_MARKED; // the saved record has bit 0 clear
    ASSERT_TRUE(entered->Load(&saved, false));
    EXPECT_TRUE(entered->instFlags & INSTANCE_FLAG_IN_TREE);
    EXPECT_FALSE(entered->instFlags & INSTANCE_FLAG_MARKED);
    delete entered;
    delete copy;
    EXPECT_EQ(InTree(RTreeRect{0, 0, 0, 0}), std::vector<CInstance*>{held});
}

TEST_F(CollisionTreeTest, RemovingManyDestroyedInstancesAtOnceRebuildsTheTreeKeepingMarks)
{
    CObjectPN* object = world.AddObject(0, "thing");
    world.Link();
    CRoom room;
    CurrentRoom = &room;
    std::vector<CInstance*> made;
    for (int i = 0; i < 300; ++i)
        made.push_back(Make(0, static_cast<float>(i % 30) * 20.0f, static_cast<float>(i / 30) * 20.0f));
    ASSERT_EQ(CollisionTree_Prepare(0, nullptr), 1); // the object's instances enter the tree
    for (int i = 0; i < 260; ++i)
        made[i]->instFlags |= INSTANCE_FLAG_MARKED;
    DestroyedCount = 260;
    room.RemoveDestroyedInstances();
    EXPECT_TRUE(object->flags & OBJECT_FLAG_COLLISION_RELEVANT);
    std::vector<CInstance*> held = InTree(RTreeRect{-1000, -1000, 10000, 10000});
    std::sort(held.begin(), held.end());
    std::vector<CInstance*> kept(made.begin() + 260, made.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(held, kept);
    EXPECT_EQ(CollisionTree_DirtyCount(), 40); // entered again by the rebuild, not one by one
    CurrentRoom = nullptr;
    for (CInstance* i : kept)
        InstanceList::Remove(&RoomInstanceList, i); // the room's destructor must not delete them twice
    for (CInstance* i : kept)
        delete i;
}

// The tree is in use when the game data's options have bit 26 set or the data is of the
// camera-and-layer format (major version 2 or more).
TEST(CollisionTreeOption, IsDecidedWhenTheGameDataIsLoaded)
{
    struct Case
    {
        uint64_t flags;
        uint32_t major;
        bool inUse;
    } cases[] = {{0, 1, false}, {OptionBit(26), 1, true}, {0, 2, true}, {OptionBit(27), 1, false}};
    for (const Case& c : cases)
    {
        TestCode code;
        TestGameData game;
        GameDataDescription d = TestGameData::Describe();
        d.general.major = c.major;
        d.writeOptions = true;
        d.options.flags = c.flags;
        ASSERT_TRUE(game.Load(GameData_Write(d)));
        EXPECT_EQ(CollisionTree_InUse, c.inUse) << c.flags << " " << c.major;
        Runner.version2Data = false;
        Options_Init();
        EXPECT_FALSE(CollisionTree_InUse);
    }
}

namespace
{
// A running game of one persistent room holding a "mover" at (0, 0) and a "looker" at
// (200, 0), neither with collision events nor solid, both with a 16 x 16 box, with the tree in
// use.
class CollisionTreeRooms : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GameDataDescription d = TestGameData::Describe();
        d.writeOptions = true;
        d.options.flags = OptionBit(26);
        d.general.roomOrder = {0};
        d.objects = {TestGameData_Object("mover"), TestGameData_Object("looker")};
        GDRoom room;
        room.name = "kept";
        room.persistent = true;
        room.recordFormat = 0;
        GDRoomInstance mover, looker;
        mover.object = 0, mover.id = 100001;
        looker.object = 1, looker.id = 100002, looker.x = 200;
        room.instances = {mover, looker};
        d.rooms = {room};
        ASSERT_TRUE(game.Load(GameData_Write(d)));
        ASSERT_TRUE(CollisionTree_InUse);
        StartGame();
        const int32_t sprite = Sprite_CreateEmpty();
        CSprite* s = Sprite_Get(sprite);
        s->numb = 1;
        s->bboxRight = s->bboxBottom = 15;
        m = Instance_FindByID(100001);
        l = Instance_FindByID(100002);
        ASSERT_TRUE(m && l);
        m->SetSpriteIndex(sprite);
        l->SetSpriteIndex(sprite);
    }
    void TearDown() override
    {
        Room_ReleaseLive();
        Room_Release();
        CurrentRoomIndex = -1;
        RoomSwitchCode = ROOM_SWITCH_NONE;
        Run_Command_Reset();
        Object_ResetEventGlobals();
        CollisionTree_Shutdown();
        Options_Init();
    }
    // place_meeting as the looker asks it.
    double LookerMeets(int32_t target)
    {
        ScriptValue args[3], result;
        ScriptValue_SetReal(&args[0], l->x);
        ScriptValue_SetReal(&args[1], l->y);
        ScriptValue_SetReal(&args[2], target);
        ScriptValue_SetUndefined(&result);
        F_place_meeting(&result, l, nullptr, 3, args);
        return result.real;
    }
    // The mover goes onto the looker and back: every query sees it where it stands. (The
    // first query brings the tree up to date before the mover leaves.)
    void MoverIsSeenWhereItStands()
    {
        EXPECT_EQ(LookerMeets(1), 0.0);
        m->SetPosition(200, 0);
        EXPECT_EQ(LookerMeets(0), 1.0);
        EXPECT_EQ(LookerMeets(-3), 1.0);
        m->SetPosition(0, 0);
        EXPECT_EQ(LookerMeets(0), 0.0);
    }

    TestCode code;
    TestGameData game;
    CInstance* m = nullptr;
    CInstance* l = nullptr;
};
} // namespace

// A query over every instance makes the tree hold every instance. Restarting a persistent room
// starts it again from its kept instances, which resets the objects' held-in-tree marks while
// the tree still holds everything: a later move of an instance of an object without collision
// events must still reach the tree, or a query there misses the instance where it now stands.
TEST_F(CollisionTreeRooms, MovesReachTheTreeAfterAPersistentRoomRestartsWhileItHoldsEveryInstance)
{
    EXPECT_EQ(LookerMeets(-3), 0.0);
    ASSERT_TRUE(CollisionTree_KeepAll);
    SwitchRoom(0); // the persistent room starts again with its kept instances
    ASSERT_EQ(Instance_FindByID(100001), m);
    ASSERT_EQ(Instance_FindByID(100002), l);
    ASSERT_TRUE(CollisionTree_KeepAll);
    MoverIsSeenWhereItStands();
}

// Making a room (room_add) clears a room record, which rebuilds the tree with the objects'
// marks reset and ends its holding every instance. An instance the rebuild entered while the
// tree still held everything would stay there under a box that no later move refreshes, and
// a query over its object, which enters only instances not already held, would miss it.
TEST_F(CollisionTreeRooms, MovesReachTheTreeAfterARoomIsMadeWhileItHoldsEveryInstance)
{
    EXPECT_EQ(LookerMeets(-3), 0.0);
    ASSERT_TRUE(CollisionTree_KeepAll);
    ASSERT_GE(Room_Add(), 0);
    EXPECT_FALSE(CollisionTree_KeepAll);
    MoverIsSeenWhereItStands();
}
