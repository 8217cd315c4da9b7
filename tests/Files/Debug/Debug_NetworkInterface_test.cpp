// The remote debugger's service and packets, driven by a Python debugger peer over loopback
// (tests/support/debug_peer.py) against the server the "-debugger" option opens.
#include "Files/Debug/Debug_NetworkInterface.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Room/Room_Mainloop.h"
#include "Pondrel.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestNetwork.h"

namespace
{
// A free loopback port: bound once and let go.
int DebugPeerFreePort()
{
    int port = 0;
    const int fd = testnet::ListenTcp(&port);
    close(fd);
    return port;
}

// The debugger's server on a free port with a peer playing one scenario; the frame's service
// runs while the test waits for the peer's lines. Everything is put back at the end.
class DebuggerSession
{
  public:
    explicit DebuggerSession(const std::vector<std::string>& scenario, bool version2 = true)
        : port(DebugPeerFreePort()), savedVersion2(Runner.version2Data), savedQuit(Runner.quitReceived)
    {
        Runner.version2Data = version2;
        Runner.quitReceived = false; // a quitting game is not held
        Window_ResetQuit();
        started = Debug_StartServer(port);
        std::vector<std::string> args{std::to_string(port)};
        args.insert(args.end(), scenario.begin(), scenario.end());
        peer = new PythonPeer("debug_peer.py", args);
    }
    ~DebuggerSession()
    {
        delete peer;
        Debug_Shutdown();
        DebuggerPaused = false;
        TimingWaitEnabled = true;
        Runner.version2Data = savedVersion2;
        Runner.quitReceived = savedQuit;
    }
    DebuggerSession(const DebuggerSession&) = delete;
    DebuggerSession& operator=(const DebuggerSession&) = delete;

    std::string Line()
    {
        return peer->Line([] { Debug_Service(); });
    }
    // Services until the peer has connected.
    bool Connect() { return Line() == "connected" && ServiceUntil([] { return Debug_IsConnected(); }); }
    template <typename F> bool ServiceUntil(F done)
    {
        for (int i = 0; i < 5000 && !done(); ++i)
        {
            Debug_Service();
            usleep(1000);
        }
        return done();
    }

    CapturedConsole console;
    int port;
    bool savedVersion2;
    bool savedQuit;
    bool started = false;
    PythonPeer* peer = nullptr;
};
} // namespace

TEST(DebugNetworkInterface, WithoutAServerTheServiceDoesNothing)
{
    EXPECT_EQ(Debug_Server(), nullptr);
    Debug_Service();
    EXPECT_FALSE(Debug_IsConnected());
    EXPECT_EQ(Debug_WaitWhilePaused(), 0); // nothing can hold the game
    DebuggerPaused = false;
}

TEST(DebugNetworkInterface, MessagesPastTheLimitAreDroppedAndTheStatusEmptiesTheQueue)
{
    DebuggerSession s({"status", "77"});
    ASSERT_TRUE(s.started);
    for (int i = 0; i < DEBUG_MESSAGE_LIMIT + 1; ++i)
        Debug_AddMessage(1, "message %d", i);
    EXPECT_EQ(Debug_MessageCount(), DEBUG_MESSAGE_LIMIT);
    EXPECT_TRUE(Debug_MessagesOverflowed());
    ASSERT_TRUE(s.Connect());
    EXPECT_EQ(s.Line(), "status paused=0 echo=77 messages=4096 first=message 0");
    EXPECT_EQ(Debug_MessageCount(), 0);
    EXPECT_FALSE(Debug_MessagesOverflowed());
    // The older name forwards to the queue.
    Debug_QueueOutput(2, "Save game");
    EXPECT_EQ(Debug_MessageCount(), 1);
}

TEST(DebugNetworkInterface, PauseThenStepMakesTheWaitReturnOne)
{
    DebuggerSession s({"pausestep"});
    ASSERT_TRUE(s.Connect());
    EXPECT_EQ(s.Line(), "sent");
    EXPECT_EQ(Debug_WaitWhilePaused(), 1);
    EXPECT_EQ(DebuggerState.stepKind, DEBUG_STEP_INTO);
}

TEST(DebugNetworkInterface, QuitFreesTheServerOnlyAfterTheDisconnect)
{
    DebuggerSession s({"quit"});
    ASSERT_TRUE(s.Connect());
    EXPECT_EQ(s.Line(), "status paused=0 echo=5 messages=0 first=");
    EXPECT_EQ(s.Line(), "alive");
    EXPECT_NE(Debug_Server(), nullptr); // still connected after the quit
    ASSERT_TRUE(s.ServiceUntil([] { return Debug_Server() == nullptr; }));
    EXPECT_FALSE(Debug_IsConnected());
    EXPECT_TRUE(s.console.Contains("Got Debugger quit command\n"));
    EXPECT_TRUE(s.console.Contains("Killing debug server\n"));
}

TEST(DebugNetworkInterface, ABatchAnswersInOneReply)
{
    DebuggerSession s({"batch"});
    ASSERT_TRUE(s.Connect());
    EXPECT_EQ(s.Line(), "batch replies=1 n=2 first=1");
}

TEST(DebugNetworkInterface, BufferPagesPastTheEndAnswerTheLastPage)
{
    const int32_t index = Buffer_Create(2500, 0, 1);
    {
        DebuggerSession s({"buffer", std::to_string(index), "5"});
        ASSERT_TRUE(s.Connect());
        EXPECT_EQ(s.Line(), "buffer index=" + std::to_string(index) + " size=2500 offset=2048 count=452");
    }
    Buffer_Delete(index);
}

TEST(DebugNetworkInterface, UnknownAndShortRequestsAreIgnored)
{
    {
        DebuggerSession s({"unknown"});
        ASSERT_TRUE(s.Connect());
        EXPECT_EQ(s.Line(), "status paused=0 echo=1 messages=0 first=");
        EXPECT_TRUE(s.console.Contains("ProcessDebugPacket called with unknown command 5\n"));
    }
    DebuggerSession s({"short"});
    ASSERT_TRUE(s.Connect());
    EXPECT_EQ(s.Line(), "status paused=0 echo=9 messages=0 first=");
}

TEST(DebugNetworkInterface, TheGameStructureChunksComeInOrder)
{
    DebuggerSession s({"structure"});
    ASSERT_TRUE(s.Connect());
    EXPECT_EQ(s.Line(), "tags CODE,OBJ_,SCRT,FUNC,CCOD,TMLN");
    EXPECT_TRUE(s.console.Contains("Debug_SendGameStructure: packet size "));
}
