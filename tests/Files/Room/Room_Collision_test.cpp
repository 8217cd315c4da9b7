// The collision event pass in its tree mode and its object-pair list mode: events on both
// instances, solid instances moved back, and which instances search in a tree-mode pass.
#include "Files/Room/Room_Collision.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Option/Option_Main.h"
#include "Files/Room/Room_CollisionTree.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Run/Run_Command.h"
#include "Files/Sprite/Sprite_Main.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestWorld.h"

namespace
{
class CollisionPass : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        sprite = Sprite_CreateEmpty();
        CSprite* s = Sprite_Get(sprite);
        s->numb = 1;
        s->bboxLeft = s->bboxTop = 0;
        s->bboxRight = s->bboxBottom = 15;
    }
    void TearDown() override
    {
        ObjectLists_Free();
        Object_ResetEventGlobals();
        GameOptions = GameOptionSwitches{};
        Sprite_Release();
    }

    // Tree mode or list mode, chosen as the game data would.
    void Mode(bool tree)
    {
        GameOptions.collisionTree = tree;
        CollisionTree_InUse = tree;
    }
    // The object's collision event with `with` runs test function `entry`.
    void Define(int32_t object, int32_t with, int32_t entry)
    {
        CObjectPN* record = Object_FindByIndex(object);
        ASSERT_TRUE(record->AddEvent(EVENT_COLLISION, with, TestCode::NewEvent(entry, object)));
    }
    void Build()
    {
        world.Link();
        ObjectLists_Rebuild();
    }
    CInstance* Make(int32_t object, float x, float y)
    {
        CInstance* i = world.Spawn(object, x, y);
        i->SetSpriteIndex(sprite);
        i->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
        return i;
    }
    // Between the cases of one test: no objects, instances, tree state or recorded calls.
    void Clean()
    {
        ObjectLists_Free();
        while (CInstance* instance = RoomInstanceList.first)
            delete instance;
        Object_Release();
        Object_Init();
        CollisionTree_Shutdown();
        for (int32_t entry = 0; entry < 2; ++entry)
            code.SetAction(entry, nullptr);
        code.ClearCalls();
    }
    // The room starts: the tree is rebuilt from the room's instances.
    static void StartRoom() { CollisionTree_Rebuild(true); }
    // The collision events each instance ran since the last look.
    std::map<CInstance*, int> Events()
    {
        std::map<CInstance*, int> n;
        for (const RecordedCall& call : code.Calls())
            if (call.eventType == EVENT_COLLISION) ++n[call.self];
        code.ClearCalls();
        return n;
    }

    TestWorld world;
    TestCode code;
    int32_t sprite = -1;
};
} // namespace

TEST_F(CollisionPass, TheStepRunsThisPass)
{
    EXPECT_EQ(MainloopServices{}.collisions, &HandleCollision);
}

// A pair of one object with itself is visited both ways in list mode; in tree mode the second
// searcher skips the instance that has already searched.
TEST_F(CollisionPass, AnObjectCollidingWithItselfGivesTwoEventsInListModeAndOneInTreeMode)
{
    for (bool tree : {false, true})
    {
        SCOPED_TRACE(tree ? "tree" : "list");
        Mode(tree);
        world.AddObject(0, "ball");
        Define(0, 0, 0);
        Build();
        CInstance* a = Make(0, 0, 0);
        CInstance* b = Make(0, 8, 0);
        StartRoom();
        HandleCollision();
        std::map<CInstance*, int> events = Events();
        EXPECT_EQ(events[a], tree ? 1 : 2);
        EXPECT_EQ(events[b], tree ? 1 : 2);
        Clean();
    }
}

// Only one of the two objects defines the event: the pair is still found from either side and
// only that object's instance runs it; when both define it each runs its own once.
TEST_F(CollisionPass, EachInstanceRunsItsOwnEventOncePerStep)
{
    struct Case
    {
        bool tree;
        bool bothDefine;
        int32_t searcherObject; // the object whose instance searches first in tree mode
    } cases[] = {{false, false, 0}, {false, true, 0}, {true, false, 0}, {true, false, 1}, {true, true, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.tree << c.bothDefine << c.searcherObject);
        Mode(c.tree);
        world.AddObject(0, "hero");
        world.AddObject(1, "coin");
        Define(0, 1, 0);
        if (c.bothDefine) Define(1, 0, 1);
        Build();
        CInstance* hero = Make(0, 0, 0);
        CInstance* coin = Make(1, 8, 8);
        StartRoom();
        CInstance* searcher = c.searcherObject == 0 ? hero : coin;
        CollisionTree_MovedList().Unlink(searcher);
        CollisionTree_MovedList().PushFront(searcher);
        for (int step = 0; step < 3; ++step)
        {
            HandleCollision();
            std::map<CInstance*, int> events = Events();
            EXPECT_EQ(events[hero], 1) << step;
            EXPECT_EQ(events[coin], c.bothDefine ? 1 : 0) << step;
            for (const RecordedCall& call : code.Calls())
                EXPECT_EQ(call.eventSubtype, call.self == hero ? 1 : 0);
        }
        Clean();
    }
}

// A solid collision moves both back to their previous positions; after the events both move by
// their speeds again and are moved back once more if they still collide.
TEST_F(CollisionPass, SolidInstancesAreMovedBackUnlessTheirSpeedsCarryThemApart)
{
    for (bool tree : {false, true})
    {
        for (bool turnAround : {false, true})
        {
            SCOPED_TRACE(testing::Message() << (tree ? "tree " : "list ") << turnAround);
            Mode(tree);
            world.AddObject(0, "hero");
            world.AddObject(1, "wall");
            Define(0, 1, 0);
            Build();
            CInstance* wall = Make(1, 15, 0);
            wall->instFlags |= INSTANCE_FLAG_SOLID;
            wall->xprevious = 15;
            CInstance* hero = Make(0, 0, 0);
            hero->SetHSpeed(5);
            hero->SetPosition(5, 0); // moved this step from (0, 0)
            // The path position goes back with the position.
            hero->SetPathPositionPrevious(0.25f);
            hero->SetPathPosition(0.5f);
            StartRoom();
            if (turnAround) code.SetAction(0, [](CInstance* self, CInstance*) { self->SetHSpeed(-5); });
            HandleCollision();
            EXPECT_EQ(Events()[hero], 1);
            EXPECT_EQ(hero->x, turnAround ? -5.0f : 0.0f);
            EXPECT_EQ(hero->pathState->path_position, 0.25f);
            EXPECT_EQ(wall->x, 15.0f);
            EXPECT_EQ(wall->y, 0.0f);
            Clean();
        }
    }
}

TEST_F(CollisionPass, InTreeModeOnlyMovedQueuedOrPerFrameMaskInstancesSearch)
{
    Mode(true);
    world.AddObject(0, "hero");
    world.AddObject(1, "spinner");
    Define(0, 1, 0);
    Define(1, 0, 1);
    Build();
    CInstance* hero = Make(0, 0, 0);
    StartRoom();
    HandleCollision(); // hero searched: the moved list is empty now
    EXPECT_EQ(CollisionTree_MovedList().Count(), 0);

    int32_t frames = Sprite_CreateEmpty();
    CSprite* s = Sprite_Get(frames);
    s->numb = 2;
    s->bboxRight = s->bboxBottom = 15;
    s->precise = true;
    CInstance* spinner = Make(1, 300, 0);
    spinner->SetSpriteIndex(frames);
    CollisionTree_AddInstance(spinner);
    ASSERT_TRUE(spinner->instFlags & INSTANCE_FLAG_PRECISE);
    for (int step = 0; step < 3; ++step)
    {
        HandleCollision();
        EXPECT_TRUE(CollisionTree_MovedList().Contains(spinner));
        EXPECT_FALSE(CollisionTree_MovedList().Contains(hero));
    }
    // The spinner moves onto the resting hero: found by its own search every step, and the
    // hero, queued by each handled pair, searches too but skips the spinner that has searched.
    spinner->SetPosition(4, 0);
    EXPECT_EQ(Events().size(), 0u);
    for (int step = 0; step < 2; ++step)
    {
        HandleCollision();
        std::map<CInstance*, int> events = Events();
        EXPECT_EQ(events[hero], 1);
        EXPECT_EQ(events[spinner], 1);
    }
    // A destroyed instance is dropped from the moved list without a search.
    spinner->instFlags |= INSTANCE_FLAG_MARKED;
    HandleCollision();
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(CollisionTree_MovedList().Count(), 0);
}

// In tree mode the pairs of a pass are handled after the search: a pair whose instance an
// earlier pair's event deactivated is skipped.
TEST_F(CollisionPass, APairDeactivatedByAnEarlierPairsEventIsSkipped)
{
    Mode(true);
    world.AddObject(0, "hero");
    world.AddObject(1, "coin");
    Define(0, 1, 0);
    Build();
    CInstance* hero = Make(0, 0, 0);
    CInstance* coins[] = {Make(1, 8, 8), Make(1, 4, 4)};
    StartRoom();
    code.SetAction(0,
                   [&](CInstance*, CInstance* other)
                   {
                       for (CInstance* coin : coins)
                           if (coin != other) coin->SetDeactivated(true);
                   });
    HandleCollision();
    EXPECT_EQ(Events()[hero], 1);
}

TEST_F(CollisionPass, AnInstanceCreatedDuringAListModePassIsNotTestedInIt)
{
    Mode(false);
    world.AddObject(0, "ball");
    Define(0, 0, 0);
    Build();
    CInstance* a = Make(0, 0, 0);
    CInstance* b = Make(0, 4, 0);
    CInstance* made = nullptr;
    code.SetAction(0,
                   [&](CInstance*, CInstance*)
                   {
                       if (!made) made = Make(0, 2, 0);
                   });
    HandleCollision();
    std::map<CInstance*, int> events = Events();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(events[made], 0);
    EXPECT_EQ(events[a], 2);
    EXPECT_EQ(events[b], 2);
    HandleCollision(); // the next pass tests it: two partners, both ways
    EXPECT_EQ(Events()[made], 4);
}

// An instance that stays where it is but is changed into an object with a collision event
// collides from the next pass on, in both modes.
TEST_F(CollisionPass, AnInstanceChangedIntoACollidingObjectCollidesWithoutMoving)
{
    for (bool tree : {false, true})
    {
        SCOPED_TRACE(tree ? "tree" : "list");
        Mode(tree);
        world.AddObject(0, "hero")->sprite = sprite;
        world.AddObject(1, "coin")->sprite = sprite;
        world.AddObject(2, "rock")->sprite = sprite;
        Define(0, 1, 0);
        Build();
        CInstance* hero = Make(0, 0, 0);
        CInstance* rock = Make(2, 8, 8);
        StartRoom();
        for (int step = 0; step < 2; ++step)
        {
            HandleCollision();
            EXPECT_TRUE(Events().empty()) << step;
        }
        Instance_Change(rock, 1, false);
        UpdateActiveLists();
        for (int step = 0; step < 2; ++step)
        {
            HandleCollision();
            std::map<CInstance*, int> events = Events();
            EXPECT_EQ(events[hero], 1) << step;
            EXPECT_EQ(events[rock], 0) << step;
        }
        Clean();
    }
}

// In list mode the pair's lower object gives the outer walk and the higher one the inner walk,
// whichever of the two defines the event (here only the higher one, so the pair is stored
// from its side).
TEST_F(CollisionPass, AListModePairWalksTheLowerObjectsInstancesOutermost)
{
    Mode(false);
    world.AddObject(0, "wall");
    world.AddObject(1, "hero");
    Define(1, 0, 0);
    Build();
    CInstance* wall1 = Make(0, 0, 0);
    CInstance* wall2 = Make(0, 2, 0);
    CInstance* hero1 = Make(1, 4, 0);
    CInstance* hero2 = Make(1, 6, 0);
    HandleCollision();
    struct Seen
    {
        CInstance* self;
        CInstance* other;
    };
    std::vector<Seen> seen;
    for (const RecordedCall& call : code.Calls())
        if (call.eventType == EVENT_COLLISION) seen.push_back({call.self, call.other});
    const Seen expected[] = {{hero1, wall1}, {hero2, wall1}, {hero1, wall2}, {hero2, wall2}};
    ASSERT_EQ(seen.size(), std::size(expected));
    for (size_t i = 0; i < seen.size(); ++i)
    {
        EXPECT_EQ(seen[i].self, expected[i].self) << i;
        EXPECT_EQ(seen[i].other, expected[i].other) << i;
    }
}
