// Timelines: moments kept sorted by time, script moments, and the searches of the timeline pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Timeline/Timeline_Class.h"
#include "Files/Timeline/Timeline_Main.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestCode.h"

namespace
{
// Lists the times in index order, so comparing the result checks the sorting as well as the
// contents.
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
    // 15 goes in at index 1 and moves 20 and 30 up by one, so an index held across an insertion
    // may name another moment.
    t.AddMoment(15, 7);
    EXPECT_EQ(Times(t), (std::vector<int32_t>{10, 15, 20, 30}));
    EXPECT_EQ(TimeLineEntry_Script(t.GetMoment(1)), 7);
    t.AddMoment(20, 8);
    EXPECT_EQ(Times(t), (std::vector<int32_t>{10, 15, 20, 30}));
    // The moment at 20 keeps script 1 from Fill; script 8 is dropped without replacing it.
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
    // 25 falls between two moments, and neither neighbour may be taken in its place.
    t.DeleteMoment(25);
    EXPECT_EQ(Times(t), (std::vector<int32_t>{10, 20, 30}));
    t.DeleteMoment(20);
    EXPECT_EQ(Times(t), (std::vector<int32_t>{10, 30}));
    // Scripts travel with their times: after 20 and its script 1 are gone, scripts 0 and 2 remain.
    EXPECT_EQ(TimeLineEntry_Script(t.GetMoment(0)), 0);
    EXPECT_EQ(TimeLineEntry_Script(t.GetMoment(1)), 2);
    t.DeleteMoment(40);
    EXPECT_EQ(Times(t), (std::vector<int32_t>{10, 30}));
}

TEST(TimeLine, SearchesCompareTimesAsReals)
{
    CTimeLine t;
    Fill(t, {10, 20, 30});
    // With no match, the forward search gives the moment count (35 gives 3) and the backward one
    // gives -1 (5 gives -1). On an exact time both agree. 19.5 lies between indices 0 and 1;
    // rounding it to 20 would make both answers 1.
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
    // Index 3 is one past the last moment. The 0 returned looks the same as a moment at time 0, so
    // callers must check the index against the count.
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
    // The entry becomes a script at once, but the timeline keeps the old event. Freeing it here
    // would leave the pointer taken above dangling, as it would for a moment that is still
    // executing.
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
    // Reset first, so that a value left by an earlier test can't satisfy the check below.
    CurrentEventType = 0;
    EXPECT_TRUE(t.CheckMoments());
    EXPECT_EQ(CurrentEventType, EVENT_TYPE_TIMELINE);
    // The subtype carries the moment's time, not its index, and the last moment's value remains
    // after the pass.
    EXPECT_EQ(CurrentEventSubtype, 8);
}

TEST(TimeLineTable, DeletingMovesLaterTimelinesDown)
{
    EXPECT_EQ(TimeLine_Add(), 0);
    EXPECT_EQ(TimeLine_Add(), 1);
    EXPECT_EQ(TimeLine_Add(), 2);
    // Held across the deletion to show that the same object moves from index 2 to index 1, taking
    // its name along.
    CTimeLine* third = TimeLine_Get(2);
    EXPECT_STREQ(TimeLine_GetName(1), "__newtimeline1");
    EXPECT_EQ(TimeLine_Find("__newtimeline2"), 2);

    EXPECT_TRUE(TimeLine_Delete(1));
    // The table keeps its length and the freed last slot stays empty. Code that loops up to
    // TimeLine_Count must therefore test each index with TimeLine_Exists.
    EXPECT_EQ(TimeLine_Count(), 3);
    EXPECT_EQ(TimeLine_CountExisting(), 2);
    EXPECT_EQ(TimeLine_Get(1), third);
    EXPECT_STREQ(TimeLine_GetName(1), "__newtimeline2");
    EXPECT_FALSE(TimeLine_Exists(2));
    EXPECT_STREQ(TimeLine_GetName(2), "<undefined>");
    EXPECT_FALSE(TimeLine_Delete(2));
    EXPECT_FALSE(TimeLine_Delete(-1));
    // A new timeline goes behind the empty slot 2 instead of filling it.
    EXPECT_EQ(TimeLine_Add(), 3);
    EXPECT_TRUE(TimeLine_Prepare());
    // The table is shared by the tests, and the first Add above expects index 0, so it has to be
    // left empty.
    TimeLine_Release();
    EXPECT_EQ(TimeLine_Count(), 0);
}

TEST(TimeLineTable, AMomentThatClearsOrDeletesItsOwnTimelineRunsToItsEnd)
{
    // The moment's bytecode makes the calls of the case on timeline 0, then 70 probe calls:
    // its handler and code must stay alive until it ends (a body that long is a heap block of
    // its own, so a freed one would be seen).
    struct Case
    {
        std::string calls;
        bool timelineExists;
    };
    const Case cases[] = {
        {"    push.i 0\n    conv.i.v\n    call.i timeline_clear 1\n    popz.v\n", true},
        {"    push.i 0\n    conv.i.v\n    call.i timeline_delete 1\n    popz.v\n", false},
        // Its own moment taken out first (kept until the timeline is cleared), then cleared.
        {"    push.i 0\n    conv.i.v\n    push.i 0\n    conv.i.v\n    call.i timeline_moment_clear 2\n"
         "    popz.v\n    push.i 0\n    conv.i.v\n    call.i timeline_clear 1\n    popz.v\n",
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.calls);
        Function_Clear();
        Function_Resource_Register();
        std::string source = ".code moment\n" + c.calls;
        for (int i = 0; i < 70; ++i)
            source += "    call.i t_probe 0\n    popz.v\n";
        TestBytecode bc(source);
        ASSERT_TRUE(bc.loaded) << bc.error;
        auto* timeline = new CTimeLine();
        // The timeline takes over the event and its code, so clearing or deleting it puts both at
        // stake while the moment runs.
        ASSERT_TRUE(timeline->AppendEventMoment(3, new CEvent(new CCode(bc.CodeIndex("moment"), 0), -1)));
        ASSERT_TRUE(TimeLine_Set(0, timeline, "tl"));
        // The last argument is the moment's index, 0, not its time, which is 3.
        PerformTimelineMoment(nullptr, nullptr, 0, 0);
        // All 70 probes come after the clear or delete call, so the full count shows that the body
        // went on once its timeline had been emptied or removed.
        EXPECT_EQ(Probe.calls, 70);
        EXPECT_EQ(TimeLine_Exists(0), c.timelineExists);
        // Clearing removes the moments but leaves the timeline at its index; only deletion makes
        // the index invalid.
        if (c.timelineExists)
        {
            EXPECT_EQ(TimeLine_Get(0)->GetMomentCount(), 0);
        }
        // Each case places its timeline at index 0 again, so the table is emptied between them.
        TimeLine_Release();
    }
    Function_Clear();
}
