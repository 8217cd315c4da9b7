// The room manager (tables, look-up, order navigation, the room-creating operations) and
// the game-speed clock.
#include "Files/Room/Room_Main.h"

#include <gtest/gtest.h>

#include "Files/Room/Room_Class.h"
#include "Files/Runner/Runner_Form.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"

namespace
{
// Builds a room that differs from a default one only in name and width, so a test can tell by the
// width which slot it got back.
GDRoom NamedRoom(const char* name, int32_t width)
{
    GDRoom r;
    r.name = name;
    r.width = width;
    return r;
}

class RoomManager : public ::testing::Test
{
  protected:
    // Loads a file whose rooms are given (and whose room order is `order`).
    void Load(std::vector<GDRoom> rooms, std::vector<int32_t> order = {0})
    {
        // The rooms go through the writer and the loader, so the tables are filled from game data,
        // not by hand.
        GameDataDescription d = TestGameData::Describe();
        d.general.roomOrder = std::move(order);
        d.rooms = std::move(rooms);
        // ASSERT_TRUE compiles only in a function returning void. When it fails it leaves Load,
        // not the test that called it.
        ASSERT_TRUE(game.Load(GameData_Write(d)));
    }
    TestCode code;
    CapturedConsole console;
    TestGameData game;
};
} // namespace

TEST_F(RoomManager, OrderNavigation)
{
    // Only room 0 exists, yet the order names 3, 5 and 7: navigation reads the order and does not
    // ask for the rooms themselves.
    Load({NamedRoom("a", 1)}, {3, 5, 7});
    EXPECT_EQ(Room_First(), 3);
    EXPECT_EQ(Room_Last(), 7);
    // Room 4 is not in the order and -1 is no room; both give -1, so the "none" result can be
    // passed back in.
    struct
    {
        int32_t room, next, previous;
    } cases[] = {{3, 5, -1}, {5, 7, 3}, {7, -1, 5}, {4, -1, -1}, {-1, -1, -1}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(Room_Next(c.room), c.next) << c.room;
        EXPECT_EQ(Room_Previous(c.room), c.previous) << c.room;
    }
}

TEST_F(RoomManager, OrderNavigationWithRepeatsAndShortOrders)
{
    // Next looks from the end (the last place of the room), previous from the second entry.
    Load({NamedRoom("a", 1)}, {1, 2, 1, 3});
    // The last 1 stands at place 2, so 3 follows it; a search from the front would answer 2.
    EXPECT_EQ(Room_Next(1), 3);
    // Starting at place 1 skips the leading 1, which has nothing before it, and finds the 1 at
    // place 2, preceded by 2.
    EXPECT_EQ(Room_Previous(1), 2);
    EXPECT_EQ(Room_Previous(3), 1);
    EXPECT_EQ(Room_Next(2), 1);
}

TEST_F(RoomManager, SingleRoomOrderHasNoNeighbours)
{
    Load({NamedRoom("a", 1)}, {0});
    EXPECT_EQ(Room_First(), 0);
    EXPECT_EQ(Room_Last(), 0);
    EXPECT_EQ(Room_Next(0), -1);
    EXPECT_EQ(Room_Previous(0), -1);
}

TEST_F(RoomManager, LookUpByIndexAndName)
{
    GDRoom missing;
    // An absent room still takes up its index: four slots, three existing rooms, and "rm_c" stays
    // at 2.
    missing.present = false;
    Load({NamedRoom("rm_a", 100), missing, NamedRoom("rm_c", 300), NamedRoom("rm_a", 400)});
    EXPECT_EQ(Room_Count(), 4);
    EXPECT_EQ(Room_CountExisting(), 3);
    EXPECT_TRUE(Room_Exists(2));
    EXPECT_FALSE(Room_Exists(1));
    EXPECT_FALSE(Room_Exists(4));
    EXPECT_FALSE(Room_Exists(-1));
    EXPECT_EQ(Room_Get(1), nullptr);
    EXPECT_EQ(Room_Get(-5), nullptr);
    EXPECT_STREQ(Room_GetName(2), "rm_c");
    EXPECT_STREQ(Room_GetName(1), "<undefined>");
    EXPECT_STREQ(Room_GetName(99), "<undefined>");
    EXPECT_EQ(Room_Find("rm_a"), 0); // the first match
    EXPECT_EQ(Room_Find("rm_c"), 2);
    // Names match whole and by case; a prefix finds nothing.
    EXPECT_EQ(Room_Find("rm_"), -1);
    EXPECT_EQ(Room_Find("RM_C"), -1);
    EXPECT_EQ(Room_Find(nullptr), -1);
    // The second "rm_a" is reached by index only, as the look-up by name stops at slot 0.
    EXPECT_EQ(Room_Get(3)->width, 400);
}

TEST_F(RoomManager, AddDuplicateAndAssign)
{
    GDRoom source = NamedRoom("rm_src", 800);
    source.caption = "Source";
    source.instances.resize(3);
    source.instances[1].id = 100005;
    source.views.resize(1);
    source.views[0].visible = true;
    Load({source, NamedRoom("rm_dst", 320)});

    int32_t added = Room_Add();
    EXPECT_EQ(added, 2);
    // The name comes from the new slot's index, here 2.
    EXPECT_STREQ(Room_GetName(added), "__newroom2");
    CRoom* room = Room_Get(added);
    ASSERT_NE(room, nullptr);
    EXPECT_STREQ(room->name, "__newroom2");
    EXPECT_TRUE(room->privateDefinition);
    EXPECT_EQ(room->width, 640);
    EXPECT_EQ(room->InstanceDefinitionCount(), 0);
    EXPECT_EQ(room->definition->speed, 30);

    int32_t copy = Room_Duplicate(0);
    EXPECT_EQ(copy, 3);
    EXPECT_STREQ(Room_GetName(copy), "__newroom3");
    room = Room_Get(copy);
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->duplicate);
    EXPECT_EQ(room->width, 800);
    EXPECT_STREQ(room->caption, "Source");
    // Compares addresses, since the texts are equal.
    EXPECT_NE(room->caption, Room_Get(0)->caption); // an owned copy
    EXPECT_TRUE(room->views[0].visible);
    ASSERT_EQ(room->InstanceDefinitionCount(), 3);
    EXPECT_EQ(room->InstanceDefinition(1)->id, 100005);
    // A source that does not exist adds no slot, so the count stays at 4.
    EXPECT_EQ(Room_Duplicate(7), -1);
    EXPECT_EQ(Room_Count(), 4);

    // The destination comes first, then the source.
    EXPECT_TRUE(Room_Assign(1, 0));
    EXPECT_STREQ(Room_GetName(1), "rm_dst"); // the slot keeps its name
    EXPECT_EQ(Room_Get(1)->width, 800);
    EXPECT_EQ(Room_Get(1)->InstanceDefinitionCount(), 3);
    EXPECT_EQ(Room_Find("rm_dst"), 1);
    // A room assigned to itself stays as it is.
    EXPECT_TRUE(Room_Assign(0, 0));
    EXPECT_EQ(Room_Get(0)->width, 800);
    EXPECT_STREQ(Room_Get(0)->caption, "Source");
    EXPECT_EQ(Room_Get(0)->InstanceDefinitionCount(), 3);

    // Index 9 is out of range as source and as destination. The unchanged pointer shows that a
    // refused assignment does not replace the room.
    CRoom* before = Room_Get(1);
    EXPECT_FALSE(Room_Assign(1, 9));
    EXPECT_FALSE(Room_Assign(9, 0));
    EXPECT_EQ(Room_Get(1), before);
    EXPECT_EQ(Room_Count(), 4);
}

TEST_F(RoomManager, AddAfterAnEmptyTableStartsAtZero)
{
    Room_Release();
    EXPECT_EQ(Room_Count(), 0);
    EXPECT_EQ(Room_Add(), 0);
    EXPECT_EQ(Room_Add(), 1);
    EXPECT_EQ(Room_Find("__newroom1"), 1);
}

TEST_F(RoomManager, GeneralInformationSetsGameSpeedAndIdCounters)
{
    GameDataDescription d = TestGameData::Describe();
    d.general.gameSpeed = 45.0f;
    d.general.instanceIdCounter = 123456;
    d.general.tileIdCounter = 10000500;
    d.general.roomOrder = {0};
    d.rooms = {NamedRoom("a", 1)};
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    EXPECT_EQ(Timing_GetFPS(), 45.0);
    EXPECT_EQ(LastInstanceId, 123456);
    EXPECT_EQ(LastTileId, 10000500);
}

TEST(GameSpeed, SixtyFramesPerSecondAdvancesOneFramePerTick)
{
    TestClock clock;
    // With a step of 0 reading the clock does not move it, so exact times can be expected.
    clock.SetStep(0);
    clock.Set(1000000);
    Timing_SetFPS(60.0);
    EXPECT_EQ(GameSpeed.lastTime, 1000000);
    clock.Advance(5000000); // however long the frame really took
    Timing_Tick();
    EXPECT_EQ(GameSpeed.frameTime, 16666);
    // 1000000 / 60 is cut to 16666, and lastTime moves on by that amount rather than jumping to
    // the clock's 6000000.
    EXPECT_EQ(GameSpeed.lastTime, 1016666);
    EXPECT_EQ(GameSpeed.elapsed, 16666);
    Timing_Tick();
    EXPECT_EQ(GameSpeed.elapsed, 33332);
    GameSpeed.paused = true;
    Timing_Tick();
    EXPECT_EQ(GameSpeed.elapsed, 33332);
    // A paused tick still moves lastTime, 1000000 + 3 * 16666 = 1049998, while elapsed stands
    // still.
    EXPECT_EQ(GameSpeed.lastTime, 1049998);
    EXPECT_EQ(Timing_GetFPS(), 60.0);

    Timing_Restart();
    EXPECT_EQ(GameSpeed.elapsed, 0);
    EXPECT_FALSE(GameSpeed.paused);
    // A restart takes the clock's present time, 1000000 + 5000000, and ends the pause.
    EXPECT_EQ(GameSpeed.lastTime, 6000000);
}

TEST(GameSpeed, WithoutASpeedTheClockFollowsRealTime)
{
    TestClock clock;
    clock.SetStep(0);
    Timing_SetFPS(0.0);
    EXPECT_EQ(Timing_GetFPS(), 30.0); // no speed, no frame yet
    EXPECT_EQ(GameSpeed.lastTime, 0);
    clock.Set(20000);
    Timing_Tick();
    EXPECT_EQ(GameSpeed.frameTime, 20000);
    EXPECT_EQ(GameSpeed.elapsed, 20000);
    // The rate is worked out from the last frame: 1000000 / 20000 = 50.
    EXPECT_EQ(Timing_GetFPS(), 50.0);
}

TEST(GameSpeed, TinySpeedsDoNotOverflowTheClock)
{
    TestClock clock;
    clock.SetStep(0);
    // One frame would last about 1e306 microseconds, far beyond int64_t, so lastTime has to stop
    // at INT64_MAX. The further ticks check that adding to it there does not wrap round.
    Timing_SetFPS(1e-300);
    for (int i = 0; i < 3; ++i)
        Timing_Tick();
    EXPECT_EQ(GameSpeed.lastTime, INT64_MAX);
    EXPECT_GE(GameSpeed.elapsed, 0);
    // GameSpeed is global and outlives the test, so the tiny speed is taken off again.
    Timing_SetFPS(0.0);
}
