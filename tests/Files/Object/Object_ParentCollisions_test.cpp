// object_set_parent and the collision event pass: an object that takes a parent with a collision
// event has its instances meet that event from the next frame on, also while they stand still, as
// if the game data had given it that parent; one whose parent is taken away no longer does; a
// change made by a collision event of the pass itself leaves the pass handling each pair once. In
// both modes of the pass (the collision tree, the list of object pairs).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Option/Option_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_CollisionTree.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Room/Room_Main.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestFrameLoop.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestValues.h"

using testbuiltins::CallReal;
using testvalues::Real;

namespace
{
// The objects: stray (no events of its own; its parent is hitter in the game data when the case
// says so), hitter (a collision event with target), target.
enum ParentHitObject : int32_t
{
    PARENTHIT_STRAY,
    PARENTHIT_HITTER,
    PARENTHIT_TARGET,
};
constexpr int32_t PARENTHIT_HITS = 1;
// The room's instances: stray and target on top of each other, hitter far off (or on them too);
// 16 x 16 boxes.
constexpr int32_t PARENTHIT_STRAY_ID = 100001;
constexpr int32_t PARENTHIT_HITTER_ID = 100002;
constexpr int32_t PARENTHIT_TARGET_ID = 100003;

// A case: stray's parent in the game data, the parent it takes at run time, and whether stray's
// instance meets hitter's collision event with target in the frames after.
struct ParentHitCase
{
    const char* name;
    int32_t loadedParent;
    int32_t newParent;
    bool hits;
};

class ParentHitFrame : public ::testing::TestWithParam<bool>
{
  protected:
    void SetUp() override { ASSERT_TRUE(TestFrameLoop_OpenDisplay()); }
    void TearDown() override { TestFrameLoop_CloseGame(); }

    static GameDataDescription Describe(bool tree, int32_t strayParent, bool hitterOnTarget)
    {
        GameDataDescription d = TestGameData::Describe();
        // Game data of the camera-and-layer format always has the tree; older data only with
        // the option.
        if (tree)
            d.options.flags |= 1ull << 26;
        else
            d.general.major = 1;
        GDSprite sprite;
        sprite.name = "spr_box";
        sprite.width = 16;
        sprite.height = 16;
        sprite.bboxRight = 15;
        sprite.bboxBottom = 15;
        sprite.frames = {-1};
        d.sprites = {sprite};
        d.objects = {TestGameData_Object("stray", {}, strayParent),
                     TestGameData_Object("hitter", {{4, PARENTHIT_TARGET, {PARENTHIT_HITS}}}),
                     TestGameData_Object("target")};
        for (GDObject& object : d.objects)
            object.sprite = 0;
        GDRoom room;
        room.name = "rm_parenthit";
        room.speed = 60;
        room.recordFormat = 0;
        const int32_t hitterAt = hitterOnTarget ? 96 : 400;
        const int32_t places[][3] = {
            {PARENTHIT_STRAY, 104, 104}, {PARENTHIT_HITTER, hitterAt, hitterAt}, {PARENTHIT_TARGET, 100, 100}};
        int32_t id = 100001;
        for (const auto& place : places)
            room.instances.push_back(TestGameData_Placed(place[0], id++, place[1], place[2]));
        d.general.roomOrder = {0};
        d.rooms = {room};
        return d;
    }

    void Start(TestGameData& data, bool tree, int32_t strayParent, bool hitterOnTarget)
    {
        ASSERT_TRUE(data.Load(GameData_Write(Describe(tree, strayParent, hitterOnTarget))));
        Function_Game_Register();
        Function_Resource_Register();
        Mainloop_Prepare();
        ASSERT_NE(CurrentRoom, nullptr);
        ASSERT_EQ(CollisionTree_InUse, tree);
        Runner.runningFlag = true;
    }

    TestClock clock;
    TestCode code;
    CapturedConsole console;
};
} // namespace

TEST_P(ParentHitFrame, TheNewParentsCollisionEventReachesTheStillInstance)
{
    const bool tree = GetParam();
    const ParentHitCase cases[] = {
        {"stray takes hitter as parent", -1, PARENTHIT_HITTER, true},
        {"stray loses hitter as parent", PARENTHIT_HITTER, -1, false},
    };
    for (const ParentHitCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestGameData data;
        Start(data, tree, c.loadedParent, false);
        Mainloop_Process();
        const int32_t before = c.loadedParent == PARENTHIT_HITTER ? 1 : 0;
        EXPECT_EQ(code.Functions(), std::vector<int32_t>(before, PARENTHIT_HITS));

        CallReal("object_set_parent", {Real(PARENTHIT_STRAY), Real(c.newParent)});
        for (int32_t frame = 0; frame < 2; ++frame)
        {
            SCOPED_TRACE(testing::Message() << "frame " << frame);
            code.ClearCalls();
            Mainloop_Process();
            ASSERT_EQ(code.Calls().size(), c.hits ? 1u : 0u);
            if (!c.hits) continue;
            EXPECT_EQ(code.Calls()[0].self, Instance_FindByID(PARENTHIT_STRAY_ID));
            EXPECT_EQ(code.Calls()[0].other, Instance_FindByID(PARENTHIT_TARGET_ID));
        }
        code.ClearCalls();
        TestFrameLoop_ResetRun();
    }
}

// A collision event changes a parent, which rebuilds the pairs of objects under the pass: a pair
// put in or taken out before the one being handled moves the later ones. The pass still handles
// every pair it had not reached once and none twice; a pair put in before the one handled
// counts from the next frame.
TEST_P(ParentHitFrame, AParentChangeDuringTheCollisionPassHandlesEachPairOnce)
{
    struct Case
    {
        const char* name;
        int32_t loadedParent;
        int32_t changer; // the instance whose collision event gives stray the new parent
        int32_t newParent;
        std::vector<int32_t> firstFrame, secondFrame; // the instances whose event ran, sorted
    } cases[] = {
        {"stray takes hitter as parent in hitter's collision",
         -1,
         PARENTHIT_HITTER_ID,
         PARENTHIT_HITTER,
         {PARENTHIT_HITTER_ID},
         {PARENTHIT_STRAY_ID, PARENTHIT_HITTER_ID}},
        {"stray loses hitter as parent in its own collision",
         PARENTHIT_HITTER,
         PARENTHIT_STRAY_ID,
         -1,
         {PARENTHIT_STRAY_ID, PARENTHIT_HITTER_ID},
         {PARENTHIT_HITTER_ID}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestGameData data;
        Start(data, GetParam(), c.loadedParent, true);
        bool changed = false;
        code.SetAction(PARENTHIT_HITS,
                       [&](CInstance* self, CInstance*)
                       {
                           if (self->id != c.changer || changed) return;
                           changed = true;
                           CallReal("object_set_parent", {Real(PARENTHIT_STRAY), Real(c.newParent)});
                       });
        auto selves = [this]
        {
            std::vector<int32_t> ids;
            for (const RecordedCall& call : code.Calls())
                ids.push_back(call.self ? call.self->id : -1);
            std::sort(ids.begin(), ids.end());
            code.ClearCalls();
            return ids;
        };
        Mainloop_Process();
        EXPECT_EQ(selves(), c.firstFrame);
        Mainloop_Process();
        EXPECT_EQ(selves(), c.secondFrame);
        code.SetAction(PARENTHIT_HITS, [](CInstance*, CInstance*) {});
        TestFrameLoop_ResetRun();
    }
}

INSTANTIATE_TEST_SUITE_P(BothPassModes, ParentHitFrame, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "Tree" : "PairList"; });
