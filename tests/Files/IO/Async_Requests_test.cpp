// Pending-request records: ids, ready-made events and their buffers in the asynchronous pass.
#include "Files/IO/Async_Requests.h"

#include <gtest/gtest.h>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Run/Run_Main.h"
#include "Files/Support/Support_Data_Structures.h"
#include "tests/support/TestAsync.h"
#include "tests/support/TestBuffers.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestValues.h"

TEST(AsyncRequests, IdsStartAtZeroAndRecordsStartAsCreated)
{
    // Ids are never reused within a process: the counter starts at 0 (as a test alone in its
    // process sees) and goes on from wherever earlier requests of the process left it.
    const int32_t base = HttpRequest_NextId;
    if (::testing::UnitTest::GetInstance()->test_to_run_count() == 1)
    {
        EXPECT_EQ(base, 0);
    }
    auto* first = new HttpRequestContext("http://host/a", 4, nullptr, nullptr, nullptr, false);
    auto* second = new HttpRequestContext(nullptr, 0, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(first->id, base);
    EXPECT_EQ(second->id, base + 1);
    EXPECT_EQ(HttpRequests, second); // without append a record becomes the head
    EXPECT_EQ(second->next, first);
    EXPECT_STREQ(first->url, "http://host/a");
    EXPECT_EQ(second->url, nullptr);
    EXPECT_EQ(first->status, HTTP_STATUS_CREATED);
    EXPECT_EQ(first->active, 1);
    EXPECT_EQ(first->httpStatus, 200);
    EXPECT_EQ(first->contentLength, -1);
    EXPECT_EQ(first->received, 0);
    ASSERT_NE(first->data, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(first->data[i], 0xFF);
    EXPECT_EQ(second->data, nullptr);
    EXPECT_NE(DsMap_Get(first->headersMap), nullptr);
    int32_t headers = first->headersMap;
    HttpRequests_DropAll();
    EXPECT_EQ(DsMap_Get(headers), nullptr); // the record takes its headers map with it
    EXPECT_EQ(HttpRequests, nullptr);
    EXPECT_EQ(HttpRequest_NextId, base + 2); // ids are never reused
    DS_FreeAll();
}

TEST(AsyncRequests, QueuedEventsFireInOrderEachWithItsOwnMap)
{
    AsyncEventWatcher watcher;
    watcher.Pass(); // an empty list fires nothing
    EXPECT_TRUE(watcher.seen.empty());
    int32_t a = DsMap_CreateFromPairs(1, "n", 1.0, static_cast<const char*>(nullptr));
    int32_t b = DsMap_CreateFromPairs(1, "n", 2.0, static_cast<const char*>(nullptr));
    AsyncEvent_Queue(a, 70);
    AsyncEvent_Queue(b, 62);
    EXPECT_TRUE(watcher.seen.empty()); // nothing fires before the pass
    watcher.Pass();
    ASSERT_EQ(watcher.seen.size(), 2u);
    EXPECT_EQ(watcher.seen[0].subtype, 70);
    EXPECT_EQ(watcher.seen[0].map, a);
    EXPECT_EQ(watcher.seen[0].reals["n"], 1.0);
    EXPECT_EQ(watcher.seen[1].subtype, 62);
    EXPECT_EQ(watcher.seen[1].map, b);
    EXPECT_EQ(watcher.seen[1].reals["n"], 2.0);
    EXPECT_EQ(AsyncEventMaps.asyncLoad, -1);
    EXPECT_EQ(DsMap_Get(a), nullptr); // freed after their events
    EXPECT_EQ(DsMap_Get(b), nullptr);
    EXPECT_EQ(HttpRequests, nullptr);
    watcher.Pass(); // each fires once
    EXPECT_EQ(watcher.seen.size(), 2u);
    testbuffers::ResetAll();
}

TEST(AsyncRequests, AQueuedBufferLivesThroughItsEventOnly)
{
    AsyncEventWatcher watcher;
    int32_t buffer = Buffer_Create(16, buffer_grow, 1);
    bool existedDuring = false;
    watcher.during = [&](int32_t) { existedDuring = Buffer_Get(buffer) != nullptr; };
    AsyncEvent_QueueWithBuffer(DsMap_Create(), buffer, 74);
    watcher.Pass();
    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_TRUE(existedDuring);
    EXPECT_EQ(Buffer_Get(buffer), nullptr);
    testbuffers::ResetAll();
}

namespace
{
using testvalues::Real;
using testvalues::Str;

void RegisterMapBuiltinsOnce()
{
    int32_t id = -1;
    if (!Function_Find("ds_map_create", &id)) Function_Data_Structures_Register();
}

// A record whose own completion builds its async_load map, as the request kinds do.
int32_t BuildOneEntryMap(HttpRequestContext*, void*, int32_t* asyncLoad)
{
    *asyncLoad = DsMap_CreateFromPairs(1, "n", 1.0, static_cast<const char*>(nullptr));
    return 62;
}
} // namespace

// The game destroys async_load during its event and makes a map, which takes the same index:
// the pass frees only the map it handed over, so the game's map stays with its entry.
TEST(AsyncRequests, AMapMadeDuringTheEventAtAsyncLoadsIndexStays)
{
    RegisterMapBuiltinsOnce();
    const bool queuedKinds[] = {true, false};
    for (bool queued : queuedKinds)
    {
        SCOPED_TRACE(queued ? "a queued event" : "a record with its own completion");
        AsyncEventWatcher watcher;
        if (queued)
            AsyncEvent_Queue(DsMap_CreateFromPairs(1, "n", 1.0, static_cast<const char*>(nullptr)), 70);
        else
            (new HttpRequestContext(nullptr, 0, BuildOneEntryMap, nullptr, nullptr, true))->status =
                HTTP_STATUS_COMPLETE;
        int32_t handed = -1, made = -1;
        watcher.during = [&](int32_t)
        {
            handed = AsyncEventMaps.asyncLoad;
            testbuiltins::CallReal("ds_map_destroy", {Real(handed)});
            made = static_cast<int32_t>(testbuiltins::CallReal("ds_map_create", {}));
            testbuiltins::CallReal("ds_map_add", {Real(made), Str("kept"), Real(5)});
        };
        watcher.Pass();
        ASSERT_EQ(watcher.seen.size(), 1u);
        ASSERT_EQ(made, handed);
        EXPECT_NE(DsMap_Get(made), nullptr);
        EXPECT_EQ(testbuiltins::CallReal("ds_map_find_value", {Real(made), Str("kept")}), 5.0);
        EXPECT_EQ(HttpRequests, nullptr);
        testbuffers::ResetAll();
    }
}
