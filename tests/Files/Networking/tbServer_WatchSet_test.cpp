// A server's watch set: the handles it reports readable, from the system's readiness set and,
// when the set has none, from polling its list; both ways report the same handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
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

// More handles than the few polled from the stack (sixteen): every one with bytes is reported
// at once, both ways.
TEST(NetWatchSet, ALongListReportsEachReadyHandleBothWays)
{
    for (bool polling : {false, true})
    {
        SCOPED_TRACE(polling ? "polling the list" : "the readiness set");
        SocketWatchSet set;
        if (polling) WatchByPolling(set);
        std::vector<std::unique_ptr<WatchPair>> pairs;
        for (int i = 0; i < 40; ++i)
        {
            pairs.push_back(std::make_unique<WatchPair>());
            ASSERT_GE(pairs.back()->peer, 0);
            set.Add(pairs.back()->socket.get());
        }
        EXPECT_TRUE(WatchReady(set).empty());
        // More of them ready than the few, too: the first, every other one, and the last.
        std::vector<NetHandle> expected;
        for (size_t i = 0; i < pairs.size(); ++i)
            if (i % 2 == 0 || i + 1 == pairs.size())
            {
                ASSERT_EQ(write(pairs[i]->peer, "z", 1), 1);
                expected.push_back(pairs[i]->socket->handle);
            }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(WatchReady(set), expected);
    }
}

// A handle the readiness set cannot watch (a file's) gives the set up for polling the list:
// the handles added before it are still reported, and so is the file, which polling finds
// always readable.
TEST(NetWatchSet, AHandleTheReadinessSetRefusesTurnsTheSetToPollingTheList)
{
    SocketWatchSet set;
    ASSERT_NE(set.readySet, NET_INVALID_HANDLE);
    WatchPair talking, quiet;
    set.Add(talking.socket.get());
    set.Add(quiet.socket.get());
    const int file = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    auto plain = std::make_unique<tbSocket>(file, SOCKET_TCP, false);
    const NetHandle given = set.readySet;
    set.Add(plain.get());
    EXPECT_EQ(set.readySet, NET_INVALID_HANDLE);
    EXPECT_EQ(::fcntl(given, F_GETFD), -1); // the set given up is closed
    EXPECT_TRUE(set.Contains(file));
    ASSERT_EQ(write(talking.peer, "hi", 2), 2);
    std::vector<NetHandle> expected = {talking.socket->handle, file};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(WatchReady(set), expected);
    EXPECT_TRUE(set.Remove(plain.get()));
    EXPECT_EQ(WatchReady(set), std::vector<NetHandle>{talking.socket->handle});
}
