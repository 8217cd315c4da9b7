// Timelines: moments kept sorted by time, script moments, and the searches of the timeline pass.
#include <gtest/gtest.h>

#include <vector>

#include "Files/Code/Code_Code.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Timeline/Timeline_Class.h"
#include "Files/Timeline/Timeline_Main.h"
#include "tests/support/TestCode.h"

namespace
{
std::vector<int32_t> Times(const CTimeLine& t)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < t.GetMomentCount(); ++i)
        out.push_back(t.GetMomentTime(i));
    return out;
}

// A timeline with script moments at the given times, script n at the n-th time.
void Fill(CTimeLine& t, const std::vector<int32_t>& times)
{
    for (size_t i = 0; i < times.size(); ++i)
        t.AddMoment(times[i], static_cast<int32_t>(i));
}
} // namespace

TEST(TimeLine, AddMomentKeepsTimesSortedAndIgnoresATakenTime)
{
    CTimeLine t;
    Fill(t, {10, 20, 30});
    t.AddMoment(15, 7);
    EXPECT_EQ(Times(t), (std::vector<int32_t>{10, 15, 20, 30}));
    EXPECT_EQ(TimeLineEntry_Script(t.GetMoment(1)), 7);
    t.AddMoment(20, 8);
    EXPECT_EQ(Times(t), (std::vector<int32_t>{10, 15, 20, 30}));
    EXPECT_EQ(TimeLineEntry_Script(t.GetMoment(2)), 1);
    t.AddMoment(1, 9);
    t.AddMoment(99, 10);
    EXPECT_EQ(Times(t), (std::vector<int32_t>{1, 10, 15, 20, 30, 99}));

    CTimeLine empty;
    empty.AddMoment(5, 0);
    EXPECT_EQ(Times(empty), (std::vector<int32_t>{5}));
}

TEST(TimeLine, DeleteMomentRemovesOnlyAnExactTime)
{
    CTimeLine t;
    Fill(t, {10, 20, 30});
    t.DeleteMoment(25);
    EXPECT_EQ(Times(t), (std::vector<int32_t>{10, 20, 30}));
    t.DeleteMoment(20);
    EXPECT_EQ(Times(t), (std::vector<int32_t>{10, 30}));
    EXPECT_EQ(TimeLineEntry_Script(t.GetMoment(0)), 0);
    EXPECT_EQ(TimeLineEntry_Script(t.GetMoment(1)), 2);
    t.DeleteMoment(40);
    EXPECT_EQ(Times(t), (std::vector<int32_t>{10, 30}));
}

TEST(TimeLine, SearchesCompareTimesAsReals)
{
    CTimeLine t;
    Fill(t, {10, 20, 30});
    struct Case
    {
        double x;
        int32_t first, last;
    } cases[] = {{25, 2, 1}, {35, 3, 2}, {20, 1, 1}, {5, 0, -1}, {10, 0, 0}, {19.5, 1, 0}, {30, 2, 2}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(t.FirstMomentAtOrAfter(c.x), c.first) << c.x;
        EXPECT_EQ(t.LastMomentAtOrBefore(c.x), c.last) << c.x;
    }
    CTimeLine empty;
    EXPECT_EQ(empty.FirstMomentAtOrAfter(3), 0);
    EXPECT_EQ(empty.LastMomentAtOrBefore(3), -1);
    EXPECT_EQ(t.FindMoment(20), 1);
    EXPECT_EQ(t.FindMoment(21), -1);
    EXPECT_EQ(t.GetMomentTime(3), 0);
    EXPECT_EQ(t.GetMoment(-1), 0u);
}

TEST(TimeLine, EventMomentsAreOwnedAndReplacedHandlersStayAliveUntilClear)
{
    TestCode code;
    CTimeLine t;
    EXPECT_TRUE(t.AppendEventMoment(5, TestCode::NewEvent(1, -1)));
    EXPECT_TRUE(t.AppendEventMoment(9, TestCode::NewEvent(2, -1)));
    CEvent* running = TimeLineEntry_Event(t.GetMoment(0));
    ASSERT_NE(running, nullptr);
    t.SetMomentScript(5, 3);
    EXPECT_TRUE(TimeLineEntry_IsScript(t.GetMoment(0)));
    EXPECT_EQ(running->code->index, 1); // still valid: a moment may replace itself while it runs
    t.DeleteMoment(9);
    EXPECT_EQ(Times(t), (std::vector<int32_t>{5}));
}

TEST(TimeLine, CheckMomentsPublishesEachMoment)
{
    CTimeLine t;
    Fill(t, {3, 8});
    CurrentEventType = 0;
    EXPECT_TRUE(t.CheckMoments());
    EXPECT_EQ(CurrentEventType, EVENT_TYPE_TIMELINE);
    EXPECT_EQ(CurrentEventSubtype, 8);
}

TEST(TimeLineTable, DeletingMovesLaterTimelinesDown)
{
    EXPECT_EQ(TimeLine_Add(), 0);
    EXPECT_EQ(TimeLine_Add(), 1);
    EXPECT_EQ(TimeLine_Add(), 2);
    CTimeLine* third = TimeLine_Get(2);
    EXPECT_STREQ(TimeLine_GetName(1), "__newtimeline1");
    EXPECT_EQ(TimeLine_Find("__newtimeline2"), 2);

    EXPECT_TRUE(TimeLine_Delete(1));
    EXPECT_EQ(TimeLine_Count(), 3);
    EXPECT_EQ(TimeLine_CountExisting(), 2);
    EXPECT_EQ(TimeLine_Get(1), third);
    EXPECT_STREQ(TimeLine_GetName(1), "__newtimeline2");
    EXPECT_FALSE(TimeLine_Exists(2));
    EXPECT_STREQ(TimeLine_GetName(2), "<undefined>");
    EXPECT_FALSE(TimeLine_Delete(2));
    EXPECT_FALSE(TimeLine_Delete(-1));
    EXPECT_EQ(TimeLine_Add(), 3);
    EXPECT_TRUE(TimeLine_Prepare());
    TimeLine_Release();
    EXPECT_EQ(TimeLine_Count(), 0);
}
