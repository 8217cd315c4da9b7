// A server's watch set: the handles it reports readable, from the system's readiness set and,
// when the set has none, from polling its list; both ways report the same handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include "Files/Networking/tbServer.h"
#include "Files/Networking/tbSocket.h"

namespace
{
// A stream socket of the set's kind over one end of a connected pair; the other end is the
// test's to write to and close.
struct WatchPair
{
    std::unique_ptr<tbSocket> socket;
    int peer = -1;

    WatchPair()
    {
        int ends[2] = {-1, -1};
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
        socket = std::make_unique<tbSocket>(ends[0], SOCKET_TCP, false);
        peer = ends[1];
    }
    ~WatchPair()
    {
        if (peer >= 0) close(peer);
    }
    WatchPair(const WatchPair&) = delete;
    WatchPair& operator=(const WatchPair&) = delete;
};

std::vector<NetHandle> WatchReady(SocketWatchSet& set)
{
    std::vector<NetHandle> ready;
    EXPECT_GE(set.Ready(&ready), 0);
    std::sort(ready.begin(), ready.end());
    return ready;
}

// The set without its readiness set: it polls its list.
void WatchByPolling(SocketWatchSet& set)
{
    if (set.readySet != NET_INVALID_HANDLE) HostNet_Close(set.readySet);
    set.readySet = NET_INVALID_HANDLE;
}
} // namespace

TEST(NetWatchSet, OnlyTheHandlesWithBytesOrAHangUpAreReadyBothWays)
{
    for (bool polling : {false, true})
    {
        SCOPED_TRACE(polling ? "polling the list" : "the readiness set");
        SocketWatchSet set;
        if (polling)
            WatchByPolling(set);
        else
            ASSERT_NE(set.readySet, NET_INVALID_HANDLE);
        WatchPair quiet, talking, leaving;
        for (WatchPair* p : {&quiet, &talking, &leaving})
        {
            ASSERT_GE(p->peer, 0);
            set.Add(p->socket.get());
        }
        EXPECT_TRUE(WatchReady(set).empty());
        ASSERT_EQ(write(talking.peer, "hi", 2), 2);
        close(leaving.peer);
        leaving.peer = -1;
        std::vector<NetHandle> expected = {talking.socket->handle, leaving.socket->handle};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(WatchReady(set), expected);
        // Still ready until the bytes are read: the set reports the level, not the change.
        EXPECT_EQ(WatchReady(set), expected);
        char bytes[4];
        ASSERT_EQ(read(talking.socket->handle, bytes, sizeof bytes), 2);
        EXPECT_EQ(WatchReady(set), std::vector<NetHandle>{leaving.socket->handle});
    }
}

TEST(NetWatchSet, ARemovedSocketIsNoLongerReportedAndAHandleOpenedAgainIsWatchedAgain)
{
    for (bool polling : {false, true})
    {
        SCOPED_TRACE(polling ? "polling the list" : "the readiness set");
        SocketWatchSet set;
        if (polling) WatchByPolling(set);
        WatchPair kept, removed;
        set.Add(kept.socket.get());
        set.Add(removed.socket.get());
        ASSERT_TRUE(set.Remove(removed.socket.get()));
        ASSERT_EQ(write(removed.peer, "x", 1), 1);
        EXPECT_TRUE(WatchReady(set).empty());
        // A socket closed while still listed leaves its handle's number in the list; a new
        // socket that gets the same number is watched when it is added.
        auto closed = std::make_unique<WatchPair>();
        set.Add(closed->socket.get());
        const NetHandle number = closed->socket->handle;
        closed->socket->Close();
        closed.reset();
        WatchPair again;
        ASSERT_EQ(again.socket->handle, number);
        set.Add(again.socket.get());
        EXPECT_TRUE(WatchReady(set).empty());
        ASSERT_EQ(write(again.peer, "y", 1), 1);
        EXPECT_EQ(WatchReady(set), std::vector<NetHandle>{number});
    }
}
