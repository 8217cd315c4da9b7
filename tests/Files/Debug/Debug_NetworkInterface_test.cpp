// The remote debugger's service and packets, driven by a Python debugger peer over loopback
// (tests/support/debug_peer.py) against the server the "-debugger" option opens.
#include "Files/Debug/Debug_NetworkInterface.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Load.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/MemoryManager.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Networking/tbSocket.h"
#include "Files/IO/IO_Main.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Error.h"
#include "Files/Debug/Debug_GameData.h"
#include "Files/Buffer/IBuffer.h"
#include "Pondrel.h"
#include "tests/support/OffscreenGLFixture.h"
#include "tests/support/TestBuffers.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestValues.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestNetwork.h"
#include "tests/support/TestRunner.h"
#include "tests/support/TestWorld.h"
#include "tools/asm/Asm.h"

// What the replies take from the service (kept with the service, written by the packets): the
// status reply's frame samples and console output, the instance under the mouse.
void Debug_WriteFrameSamples(IBuffer* b);
void Debug_WriteOutputText(IBuffer* b);
int32_t Debug_PickedInstance();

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
    bool Connect()
    {
        return Line() == "tcp" && Line() == "connected" && ServiceUntil([] { return Debug_IsConnected(); });
    }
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

namespace
{
// Frames of the offscreen runner are not paced: a game run that waits for the peer is ended
// by the test (closing its window) and runs at most this many frames should the peer fail.
// A waiting frame can take as little as a few microseconds, and the peer takes a second and
// a half of pings before it connects: the cap leaves half a minute even then.
constexpr int DebugRunnerFrameCap = 20000000;
} // namespace

TEST(DebugNetworkInterface, TheRunnerOptionOpensTheServerForGamesThatAllowADebuggerAndWaitsForIt)
{
    // With the collector's flag the loader waits (before the scripts first run) until the
    // debugger has resumed the game and sent its breakpoints; then the first room starts.
    struct Case
    {
        bool allowed;
        bool collector;
    } const cases[] = {{false, false}, {true, false}, {true, true}};
    for (const Case& c : cases)
    {
        const bool allowed = c.allowed;
        const uint32_t flags = c.collector ? GAMEINFO_FLAG_GENERATIONAL_GC : 0;
        SCOPED_TRACE(std::to_string(allowed) + " collector " + std::to_string(c.collector));
        const int port = DebugPeerFreePort();
        std::unique_ptr<PythonPeer> peer;
        if (allowed) peer = std::make_unique<PythonPeer>("debug_peer.py", std::vector<std::string>{std::to_string(port), "resume", "3"});
        static bool ran, opened, connectedAtStart;
        ran = opened = connectedAtStart = false;
        TempFolder folder;
        EXPECT_EQ(TestRunner_RunGame(
                      folder, "DebuggerRun",
                      []
                      {
                          // The first room starts only once the debugger has resumed the game;
                          // then the game is closed.
                          ran = true;
                          opened = Debug_Server() != nullptr;
                          connectedAtStart = Debug_IsConnected();
                          Window_PostQuit();
                      },
                      [allowed, flags](GameDataDescription& d)
                      {
                          d.general.noDebugger = allowed ? 0 : 1;
                          d.general.flags |= flags;
                      },
                      {"-debugger", std::to_string(port)}, DebugRunnerFrameCap),
                  0);
        EXPECT_TRUE(ran);
        EXPECT_EQ(opened, allowed);
        EXPECT_EQ(connectedAtStart, allowed);
        EXPECT_EQ(Debug_Server(), nullptr); // closed with the game
        if (!allowed) continue;
        EXPECT_EQ(peer->Line(), "tcp");
        EXPECT_EQ(peer->Line(), "connected");
        EXPECT_EQ(peer->Line(), "status paused=1 echo=3 messages=0 first="); // held at the start
        EXPECT_EQ(peer->Line(), "status paused=0 echo=4 messages=0 first=");
    }
}

TEST(DebugNetworkInterface, AWaitingGamePingsTheDebuggerPortUntilADebuggerConnects)
{
    const int port = DebugPeerFreePort();
    PythonPeer peer("debug_peer.py", {std::to_string(port), "ping"});
    TempFolder folder;
    EXPECT_EQ(TestRunner_RunGame(
                  folder, "DebuggerPing",
                  [] { Window_PostQuit(); }, // the game is closed once the debugger resumed it
                  [](GameDataDescription& d) { d.general.noDebugger = 0; }, {"-debugger", std::to_string(port)},
                  DebugRunnerFrameCap),
              0);
    EXPECT_EQ(peer.Line(), "pings text=PONDREL-DEBUG-PING apart=1");
    EXPECT_EQ(peer.Line(), "tcp");
    EXPECT_EQ(peer.Line(), "connected");
    EXPECT_EQ(peer.Line(), "after=0");
}

// A restart the debugger asks for takes its breakpoints out of the code; they are back before
// the first room starts again, so a breakpoint in that room's start code is met.
TEST(DebugNetworkInterface, ARestartAskedByTheDebuggerGivesTheBreakpointsBackBeforeTheFirstRoom)
{
    const int port = DebugPeerFreePort();
    PythonPeer peer("debug_peer.py", {std::to_string(port), "resumehold", "3"});
    static uint32_t s_restartWord;
    static std::vector<uint32_t> s_restartSeen;
    s_restartWord = 0x12345678u;
    s_restartSeen.clear();
    TempFolder folder;
    EXPECT_EQ(TestRunner_RunGame(
                  folder, "DebuggerRestart",
                  []
                  {
                      if (s_restartSeen.empty())
                      {
                          Debug_SetBreakpoint(&s_restartWord, 0, nullptr);
                          Debug_ApplyBreakpoints();
                          s_restartSeen.push_back(s_restartWord);
                          Debug_Restart(); // as the debugger's restart request does
                          return;
                      }
                      s_restartSeen.push_back(s_restartWord);
                      Window_PostQuit();
                  },
                  [](GameDataDescription& d) { d.general.noDebugger = 0; }, {"-debugger", std::to_string(port)},
                  DebugRunnerFrameCap),
              0);
    Debug_ClearAllBreakpoints();
    EXPECT_EQ(s_restartSeen, (std::vector<uint32_t>{DEBUG_BREAK_WORD, DEBUG_BREAK_WORD}));
    EXPECT_EQ(s_restartWord, 0x12345678u); // the word is its own again once the game has ended
    EXPECT_EQ(peer.Line(), "tcp");
    EXPECT_EQ(peer.Line(), "connected");
    EXPECT_EQ(peer.Line(), "status paused=1 echo=3 messages=0 first=");
    EXPECT_EQ(peer.Line(), "status paused=0 echo=4 messages=0 first=");
    EXPECT_EQ(peer.Line(), "closed");
}

// While the restart the debugger asked for waits for the frame's end, the game's own game_end
// does not end the game (its exit code is still kept); once the game has restarted, it does.
TEST(DebugNetworkInterface, AGameEndWhileTheDebuggersRestartIsPendingLeavesTheRestart)
{
    static int s_starts;
    s_starts = 0;
    TempFolder folder;
    const int exitCode = TestRunner_RunGame(
        folder, "DebuggerRestartEnd",
        []
        {
            ScriptValue code;
            ScriptValue_SetReal(&code, ++s_starts == 1 ? 7.0 : 5.0);
            if (s_starts == 1) Debug_Restart(); // as the debugger's restart request does
            Game_EndDirect(1, &code);
        },
        nullptr, {}, 6);
    EXPECT_EQ(s_starts, 2);
    EXPECT_EQ(exitCode, 5);
}

namespace
{
// Set when the runner's console says that its main loop starts: its window system is up.
std::atomic<bool> s_mainLoopEntered{false};
void WatchForTheMainLoop(const char* text, size_t length)
{
    if (std::string(text, length).find("Entering main loop.") != std::string::npos)
        s_mainLoopEntered.store(true, std::memory_order_release);
}
} // namespace

TEST(DebugNetworkInterface, AGameWaitingForTheDebuggerClosesWithItsWindow)
{
    // No debugger ever connects: the window's close (pushed as the window system reports it,
    // once the game is waiting in its loop) ends the run. The frame cap is out of reach: a run
    // that ignored the close would not end.
    const int port = DebugPeerFreePort();
    bool ran = false;
    static bool* s_ran;
    s_ran = &ran;
    s_mainLoopEntered = false;
    Console_SetStdoutWriter(WatchForTheMainLoop);
    std::thread closer(
        []
        {
            // The window system's queue exists once the loop has started (waited for at most
            // ten seconds, so that the run ends whatever happens).
            for (int i = 0; i < 1000 && !s_mainLoopEntered.load(std::memory_order_acquire); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            SDL_Event event{};
            event.type = SDL_QUIT;
            SDL_PushEvent(&event);
        });
    TempFolder folder;
    EXPECT_EQ(TestRunner_RunGame(
                  folder, "DebuggerClosed", [] { *s_ran = true; },
                  [](GameDataDescription& d) { d.general.noDebugger = 0; }, {"-debugger", std::to_string(port)},
                  2000000000),
              0);
    closer.join();
    Console_SetStdoutWriter(nullptr);
    EXPECT_TRUE(s_mainLoopEntered.load());
    EXPECT_FALSE(ran); // the first room never started
    EXPECT_EQ(Debug_Server(), nullptr);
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

// Each serviced frame that the debugger does not hold gives a speed sample (1,000,000 over the
// frame's microseconds); the status reply sends those since the last reply: each sample and
// the frame count with second-format data, their truncated mean with first-format data.
TEST(DebugNetworkInterface, TheStatusReplySendsTheFrameSpeedsSinceTheLastReply)
{
    auto bits = [](float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    };
    struct Case
    {
        bool version2;
        std::vector<uint32_t> first, second;
    } const cases[] = {
        {true, {2, bits(50.0f), bits(25.0f), static_cast<uint32_t>(Fps)}, {0, static_cast<uint32_t>(Fps)}},
        {false, {37}, {0}},
    };
    const int64_t savedDelta = FrameTiming.deltaTime;
    for (const Case& c : cases)
    {
        DebuggerSession s({"hold"}, c.version2);
        ASSERT_TRUE(s.started);
        for (int64_t frame : {20000, 40000})
        {
            FrameTiming.deltaTime = frame;
            Debug_Service();
        }
        DebuggerPaused = true; // a held frame gives none
        Debug_Service();
        DebuggerPaused = false;
        for (const std::vector<uint32_t>* expected : {&c.first, &c.second})
        {
            IBuffer reply(16, buffer_grow, 1);
            Debug_WriteFrameSamples(&reply);
            std::vector<uint32_t> words(static_cast<size_t>(reply.position) / 4);
            std::memcpy(words.data(), reply.data, words.size() * 4);
            EXPECT_EQ(words, *expected) << c.version2;
        }
    }
    FrameTiming.deltaTime = savedDelta;
}

// A press of the left mouse button picks, for the debugger, the first instance in the room's
// list that holds the point and is neither deactivated nor being destroyed.
TEST(DebugNetworkInterface, ThePickUnderTheMouseSkipsInstancesThatAreNotLive)
{
    TestWorld world;
    world.AddObject(0, "obj_box");
    world.Link();
    const int32_t sprite = Sprite_CreateEmpty();
    CSprite* box = Sprite_Get(sprite);
    box->numb = 1;
    box->bboxRight = box->bboxBottom = 1023; // wherever the window point lands in the room
    std::vector<CInstance*> instances;
    for (uint32_t flag : {INSTANCE_FLAG_DEACTIVATED, INSTANCE_FLAG_MARKED, 0u})
    {
        CInstance* instance = world.Spawn(0, 0.0f, 0.0f);
        instance->SetSpriteIndex(sprite);
        instance->instFlags |= INSTANCE_FLAG_BBOX_DIRTY | flag;
        instances.push_back(instance);
    }
    InputState.mouseWindowX = InputState.mouseWindowY = 5;
    InputState.buttonDown[0] = 1; // button 1 of device 0
    Debug_PickInstanceUnderMouse();
    EXPECT_EQ(Debug_PickedInstance(), instances[2]->id);
    InputState.buttonDown[0] = 0;
    InputState.mouseWindowX = InputState.mouseWindowY = 0;
    Debug_Shutdown(); // the pick and the button's state go
    Sprite_Release();
}

// A restart the debugger asks for says "Game restarted" to it only with second-format data.
TEST(DebugNetworkInterface, ARestartTellsTheDebuggerOnlyWithSecondFormatData)
{
    const bool savedVersion2 = Runner.version2Data;
    for (bool version2 : {true, false})
    {
        Runner.version2Data = version2;
        Debug_Restart();
        EXPECT_EQ(Debug_MessageCount(), version2 ? 1 : 0) << version2;
        RoomSwitchCode = ROOM_SWITCH_NONE;
        DebuggerRestartInProgress = false;
        Debug_Shutdown();
    }
    Runner.version2Data = savedVersion2;
}

// Console output beyond what the block holds (32,766 characters) is dropped whole; the block
// stays as it was.
TEST(DebugNetworkInterface, ConsoleOutputPastTheBlocksRoomIsDropped)
{
    const std::string most(DEBUG_OUTPUT_CAPACITY - 2, 'x');
    Debug_AppendOutput(most.c_str());
    Debug_AppendOutput("y");
    IBuffer reply(16, buffer_grow, 1);
    Debug_WriteOutputText(&reply);
    uint32_t length = 0;
    ASSERT_GE(reply.position, 4);
    std::memcpy(&length, reply.data, 4);
    EXPECT_EQ(length, static_cast<uint32_t>(most.size() + 1));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply.data) + 4), most);
    Debug_Shutdown();
}

TEST(DebugNetworkInterface, ConsoleOutputReachesTheNextStatusReplyOnce)
{
    DebuggerSession s({"output"});
    ASSERT_TRUE(s.Connect());
    s.Line(); // whatever was printed while the debugger connected
    DebugConsole->Printf("marker %d\n", 5);
    EXPECT_EQ(s.Line(), "output=marker 5|");
}

TEST(DebugNetworkInterface, AModalDialogKeepsAnsweringTheDebuggerUntilItCloses)
{
    DebuggerSession s({"output"});
    ASSERT_TRUE(s.Connect());
    // The peer's second status request comes while the message box is open; nothing on the
    // main thread services the debugger then.
    static DebuggerSession* session;
    static std::vector<std::string> heard;
    session = &s;
    heard.clear();
    ShowMessageBox_SetHook(
        [](const char*)
        {
            for (int i = 0; i < 2; ++i)
                heard.push_back(session->peer->Line(nullptr, 3000));
            return 0;
        });
    Function_Interaction_Register();
    ScriptValue text;
    ScriptValue_MakeString(&text, "hello");
    ScriptValue result = testbuiltins::CallBuiltin("show_message", {text}); // releases the text
    ScriptValue_Release(&result);
    ShowMessageBox_SetHook(nullptr);
    Function_Clear();
    Function_Interaction_Reset();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].rfind("output=", 0), 0u) << heard[1];
}

TEST(DebugNetworkInterface, PauseThenStepMakesTheWaitReturnOne)
{
    DebuggerSession s({"pausestep"});
    ASSERT_TRUE(s.Connect());
    EXPECT_EQ(s.Line(), "sent");
    EXPECT_EQ(Debug_WaitWhilePaused(), 1);
    EXPECT_EQ(DebuggerState.stepKind, DEBUG_STEP_INTO);
}

TEST(DebugNetworkInterface, TheStateOfAGameHeldAtAnErrorCarriesTheReportOnceAndTheOutput)
{
    DebuggerSession s({"state"});
    ASSERT_TRUE(s.Connect());
    DebugConsole->Printf("marker %d\n", 7);
    // The report holds the game until the peer, having read the state, resumes it.
    Error_ShowDialog("boom", true);
    const std::string line = s.Line();
    // The console output printed before reaches the debugger with the state.
    EXPECT_NE(line.find("marker 7|"), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.find(" message=")), " message=|" + std::string(43, '_') + "|boom|") << line;
    IBuffer again(16, buffer_grow, 1);
    Debug_WriteVMState(&again, 0);
    // Read once: the state now ends with the empty table section and an empty message.
    ASSERT_GE(again.position, 5);
    EXPECT_EQ(std::vector<uint8_t>(again.data + again.position - 5, again.data + again.position),
              std::vector<uint8_t>(5, 0));
}

TEST(DebugNetworkInterface, QuitFreesTheServerOnlyAfterTheDisconnect)
{
    DebuggerSession s({"quit"});
    ASSERT_TRUE(s.Connect());
    EXPECT_EQ(s.Line(), "status paused=0 echo=5 messages=0 first=");
    EXPECT_EQ(s.Line(), "alive");
    EXPECT_NE(Debug_Server(), nullptr); // still connected after the quit
    // The debugger goes while it holds the game with the frame-rate wait off: its leaving
    // releases the game and switches the wait back on.
    DebuggerPaused = true;
    TimingWaitEnabled = false;
    ASSERT_TRUE(s.ServiceUntil([] { return Debug_Server() == nullptr; }));
    EXPECT_FALSE(Debug_IsConnected());
    EXPECT_FALSE(DebuggerPaused);
    EXPECT_TRUE(TimingWaitEnabled);
    EXPECT_TRUE(s.console.Contains("Got Debugger quit command\n"));
    EXPECT_TRUE(s.console.Contains("Killing debug server\n"));
}

// The ping socket's entry is a socket-table id like any other: a script that destroys that id
// and gets it again for a socket of its own keeps that socket when a debugger connects (which
// lets the ping socket go), and its sends still go out.
TEST(DebugNetworkInterface, AScriptsSocketInTheEntryThePingSocketHadOutlivesTheDebuggersConnect)
{
    NetworkSession net;
    DebuggerSession s({"hold"});
    ASSERT_TRUE(s.started);
    net.Call("network_destroy", {testvalues::Real(0)}); // the ping socket, the table's first entry
    const double mine = net.Call("network_create_socket", {testvalues::Real(SOCKET_UDP)});
    ASSERT_EQ(mine, 0.0);
    ASSERT_TRUE(s.Connect());
    int port = 0;
    const int receiver = testnet::UdpSocket(&port);
    const int32_t buffer = net.Buffer("abc");
    EXPECT_EQ(net.Call("network_send_udp_raw",
                       {testvalues::Real(mine), testvalues::Str("127.0.0.1"), testvalues::Real(port),
                        testvalues::Real(buffer), testvalues::Real(3)}),
              3.0);
    close(receiver);
}

TEST(DebugNetworkInterface, ShuttingDownClosesTheConnectedDebuggersConnectionWithTheServer)
{
    DebuggerSession s({"hold"});
    ASSERT_TRUE(s.Connect());
    Debug_Shutdown();
    EXPECT_EQ(Debug_Server(), nullptr);
    EXPECT_EQ(s.peer->Line(), "closed");
}

TEST(DebugNetworkInterface, ABatchAnswersInOneReply)
{
    DebuggerSession s({"batch"});
    ASSERT_TRUE(s.Connect());
    EXPECT_EQ(s.Line(), "batch replies=1 n=2 first=1");
}

TEST(DebugNetworkInterface, BufferPagesPastTheEndAnswerTheLastPage)
{
    struct Case
    {
        int32_t size;
        const char* page;
        const char* answer; // past the index
    } const cases[] = {
        {2500, "5", " size=2500 offset=2048 count=452"},
        {2048, "2", " size=2048 offset=1024 count=1024"}, // the page that starts at the end
    };
    for (const Case& c : cases)
    {
        const int32_t index = Buffer_Create(c.size, 0, 1);
        {
            DebuggerSession s({"buffer", std::to_string(index), c.page});
            ASSERT_TRUE(s.Connect());
            EXPECT_EQ(s.Line(), "buffer index=" + std::to_string(index) + c.answer);
        }
        Buffer_Delete(index);
    }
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

TEST(DebugNetworkInterface, ADataStructureAskedFromBelowZeroIsSentWholeWhenSmallEnough)
{
    using testbuiltins::CallReal;
    using testvalues::Real;
    Function_Data_Structures_Register();
    const int32_t grid20 = static_cast<int32_t>(CallReal("ds_grid_create", {Real(20), Real(20)}));
    const int32_t grid21 = static_cast<int32_t>(CallReal("ds_grid_create", {Real(21), Real(20)}));
    const int32_t list = static_cast<int32_t>(CallReal("ds_list_create", {}));
    for (int i = 0; i < 60; ++i)
        CallReal("ds_list_add", {Real(list), Real(i)});
    // Kind 5 is a grid (width, height, columns sent), kind 0 a list (size, entries sent, the
    // first entry's kind word); the start in the reply is never below 0.
    struct Case
    {
        const char* what;
        int32_t kind, index, start;
        const char* words;
    } const cases[] = {
        {"a grid of 400 cells from -1: every column", 5, grid20, -1, "20,20,20"},
        {"a grid of 420 cells from -1: none", 5, grid21, -1, "21,20,0"},
        {"a grid from column 3: that column", 5, grid20, 3, "20,20,1"},
        {"a list of 60 from -1: none", 0, list, -1, "60,0"},
        {"a list of 60 from 10: 50", 0, list, 10, "60,50,0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DebuggerSession s(
            {"datastructure", std::to_string(c.kind), std::to_string(c.index), std::to_string(c.start)});
        ASSERT_TRUE(s.Connect());
        EXPECT_EQ(s.Line(), "ds kind=" + std::to_string(c.kind) + " index=" + std::to_string(c.index) +
                                " start=" + std::to_string(c.start < 0 ? 0 : c.start) + " words=" + c.words);
    }
    DS_FreeAll();
    Function_Clear();
}

// A queue whose head has moved, asked from the largest start the request can carry: the
// reply has its size and no entries. Before, the start was added to the head index in 32 bits,
// past the integer range.
TEST(DebugNetworkInterface, AQueueAskedFromFarPastItsEndSendsNoEntries)
{
    using testbuiltins::CallReal;
    using testvalues::Real;
    Function_Data_Structures_Register();
    const int32_t queue = static_cast<int32_t>(CallReal("ds_queue_create", {}));
    for (int i = 0; i < 3; ++i)
        CallReal("ds_queue_enqueue", {Real(queue), Real(i)});
    CallReal("ds_queue_dequeue", {Real(queue)});
    {
        DebuggerSession s({"datastructure", "3", std::to_string(queue), "2147483647"});
        ASSERT_TRUE(s.Connect());
        EXPECT_EQ(s.Line(), "ds kind=3 index=" + std::to_string(queue) + " start=2147483647 words=2,0");
    }
    DS_FreeAll();
    Function_Clear();
}

TEST(DebugNetworkInterface, TheGameStructureChunksComeInOrder)
{
    TestCode code;
    TestGameData game;
    GameDataDescription d = TestGameData::DescribeOneRoom(64, 48, "rm_plain", -1);
    GDObject parent, child;
    parent.name = "o_parent";
    parent.events = {{3, 0, {0}}};
    child.name = "o_child";
    child.parent = 0;
    d.objects = {parent, child};
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    Object_LinkAndExpand(); // the child inherits the step event: it is not the child's own
    DebuggerSession s({"structure"});
    ASSERT_TRUE(s.Connect());
    EXPECT_EQ(s.Line(), "tags CODE,OBJ_,SCRT,FUNC,CCOD,TMLN version=9 rooms=1 first=rm_plain:none "
                        "objects=o_parent:1,o_child:0");
    EXPECT_TRUE(s.console.Contains("Debug_SendGameStructure: packet size "));
}

TEST(DebugNetworkInterface, FirstFormatDataNamesTheBuiltInVariablesAndTheStringTable)
{
    for (const uint32_t major : {1u, 2u})
    {
        SCOPED_TRACE(major);
        TestCode code;
        TestGameData game;
        GameDataDescription d = TestGameData::Describe();
        d.general.major = major;
        d.strings = {"alpha", "beta"};
        d.variables = {{"speedy", -1, 0, {}}}; // instance variable 0
        d.instanceCount = 1;
        ASSERT_TRUE(game.Load(GameData_Write(d)));
        Variable_BuiltIn_Init(); // as the runner registers them
        ASSERT_GT(BuiltinVariableCount, 0);
        const std::string functions = "names functions=" + std::to_string(BuiltinFunctionCount);
        const std::string variables = major == 1 ? " variables=" + std::to_string(BuiltinVariableCount) +
                                                       " first=" + BuiltinVariables[0].name
                                                 : " variables=- first=-";
        const std::string strings = " strings=" + std::to_string(StringChunkCount) + ":";
        {
            DebuggerSession s({"names", std::to_string(major)}, major == 2);
            ASSERT_TRUE(s.Connect());
            const std::string line = s.Line();
            EXPECT_EQ(line.rfind(functions + variables + " globals=", 0), 0u) << line;
            EXPECT_NE(line.find(" instance=1:100000 "), std::string::npos) << line; // ids from 100000
            if (major == 1)
            {
                EXPECT_NE(line.find(" table=1" + strings), std::string::npos) << line;
                EXPECT_NE(line.find("|alpha|beta"), std::string::npos) << line;
            }
            else
                EXPECT_NE(line.find(" table=- strings=- "), std::string::npos) << line;
            EXPECT_EQ(line.substr(line.size() - 10), " next=CCOD") << line;
        }
        Variable_FreeBuiltInTable();
    }
}

namespace
{
// Loads the game with its debug side file (its source lines) and prepares its scripts.
bool DebugNetLoadWithSideFile(TestGameData* game, const GameDataDescription& d)
{
    return TestGameData::LoadDebugSideFile(GameData_WriteDebugInfo(d.debugCodes)) && game->Load(GameData_Write(d)) &&
           Script_Prepare();
}

// A game of bytecode loaded with its source lines (the debug side file), whose main body runs as
// a code body does.
struct DebugNetGame
{
    DebugNetGame() = default;
    ~DebugNetGame()
    {
        delete main;
        VM_Reset(); // the stack pool, as the runner leaves it at its end
    }
    DebugNetGame(const DebugNetGame&) = delete;
    DebugNetGame& operator=(const DebugNetGame&) = delete;

    // Assembles and loads `source`, whose body "main" is kept: the body of the script named
    // `script`, or null when the game did not load (`loaded` then is false).
    CCode* Load(const std::string& source, const char* script)
    {
        GameDataDescription d;
        std::string error;
        loaded = Asm_Assemble(source, &d, &error);
        EXPECT_TRUE(loaded) << error;
        if (!loaded) return nullptr;
        loaded = DebugNetLoadWithSideFile(&game, d);
        if (!loaded) return nullptr;
        main = new CCode(Asm_CodeIndex(d, "main"), 0);
        CCode* body = Script_Get(Script_Find(script))->GetCode();
        loaded = main->bytecode && body && body->bytecode;
        return body;
    }
    void Run()
    {
        ScriptValue r;
        ScriptValue_SetUndefined(&r);
        VM_ExecCode(main, nullptr, nullptr, &r, nullptr, 0, nullptr);
        ScriptValue_Release(&r);
    }

    TestCode code;
    TestGameData game;
    bool loaded = false;
    CCode* main = nullptr;
};

// A game of bytecode with its source lines (the debug side file), for stops and steps: main
// calls the script callee between two lines of its own.
struct DebugStepGame : DebugNetGame
{
    DebugStepGame()
    {
        const std::string source = ".code callee_code\n"
                                   ".script callee\n"
                                   "    push.e 1\n"         // callee @0
                                   "    popz.i\n"           // callee @4
                                   ".code main\n"
                                   "    call.i callee 0\n" // main @0
                                   "    popz.v\n"           // main @8
                                   "    push.e 2\n"         // main @12
                                   "    popz.i\n";          // main @16
        callee = Load(source, "callee");
        loaded = loaded && main->positionTable && callee->positionTable;
    }

    static uint64_t At(const CCode* body, int32_t position)
    {
        return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(body->bytecode->words)) + static_cast<uint64_t>(position);
    }

    CCode* callee = nullptr;
};

std::string DebugStepStop(const CCode* body, int32_t position)
{
    return "stopped code=" + std::to_string(DebugStepGame::At(body, 0)) + " pos=" + std::to_string(position);
}
} // namespace

TEST(DebugNetworkInterface, StepsStopWhereTheirKindSays)
{
    RuntimeErrorTrap trap;
    DebugStepGame g;
    ASSERT_TRUE(g.loaded) << trap.LastReport() << trap.console.Text();
    struct Case
    {
        const char* what;
        bool inCallee;
        int32_t at;
        int32_t kind;
        bool stopInCallee;
        int32_t stopAt;
    } const cases[] = {
        {"over a call: the next line of the same body", false, 0, DEBUG_STEP_OVER, false, 8},
        {"into a call: the callee's first line", false, 0, DEBUG_STEP_INTO, true, 0},
        {"out of the callee: the caller's next line", true, 0, DEBUG_STEP_OUT, false, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const CCode* at = c.inCallee ? g.callee : g.main;
        DebuggerSession s({"step", std::to_string(DebugStepGame::At(at, c.at)), std::to_string(c.kind)});
        ASSERT_TRUE(s.Connect());
        ASSERT_EQ(s.Line(), "armed");
        g.Run();
        EXPECT_EQ(s.Line(), DebugStepStop(at, c.at));
        EXPECT_EQ(s.Line(), DebugStepStop(c.stopInCallee ? g.callee : g.main, c.stopAt));
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

namespace
{
// A debugger-compiled expression (named "c" unless told) as hex text: its code assembled
// from source, one variable-reference table entry linking name to the instructions at offsets
// (instance kind unless told), a function-reference entry per function the code calls by
// name, and no strings or marks to link.
std::string DebugExpressionHex(const std::string& source, const std::string& name = "",
                               const std::vector<uint32_t>& offsets = {},
                               const std::string& expressionName = "c", uint32_t referenceKind = 1)
{
    GameDataDescription d;
    std::string error;
    EXPECT_TRUE(Asm_Assemble(".code c\n" + source, &d, &error)) << error;
    if (d.codes.empty()) return "";
    const std::vector<uint32_t>& words = d.codes[0].words;
    std::string bytes;
    auto u32 = [&](uint32_t v) { bytes += testnet::U32(v); };
    u32(static_cast<uint32_t>(expressionName.size() + 1));
    bytes += expressionName + '\0';
    u32(static_cast<uint32_t>(words.size() * 4));
    for (uint32_t w : words)
        u32(w);
    u32(name.empty() ? 0 : 1);
    if (!name.empty())
    {
        u32(static_cast<uint32_t>(name.size() + 1));
        bytes += name + '\0';
        u32(static_cast<uint32_t>(offsets.size()));
        for (uint32_t at : offsets)
        {
            u32(referenceKind);
            u32(at);
        }
    }
    u32(static_cast<uint32_t>(d.functions.size()));
    for (const GDFunction& f : d.functions)
    {
        u32(static_cast<uint32_t>(f.name.size() + 1));
        bytes += f.name + '\0';
        u32(static_cast<uint32_t>(f.places.size()));
        for (const GDPlace& place : f.places)
            u32(static_cast<uint32_t>(place.word * 4)); // the call's word; its function id follows
    }
    for (int i = 0; i < 2; ++i)
        u32(0);
    std::string hex;
    for (unsigned char ch : bytes)
    {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", ch);
        hex += two;
    }
    return hex;
}
} // namespace

TEST(DebugNetworkInterface, ABreakpointStopsOnlyWhenItsConditionHolds)
{
    DebugStepGame g;
    ASSERT_TRUE(g.loaded);
    for (const char* value : {"0", "1"})
    {
        SCOPED_TRACE(value);
        // The condition pushes the value.
        const std::string hex = DebugExpressionHex(std::string("    push.e ") + value + "\n");
        DebuggerSession s({"condition", std::to_string(DebugStepGame::At(g.main, 0)), hex});
        ASSERT_TRUE(s.Connect());
        ASSERT_EQ(s.Line(), "armed");
        g.Run();
        EXPECT_EQ(s.Line(), std::string(value) == "1" ? "stopped" : "ran");
    }
}

namespace
{
// A script with two locals (tmp = 0, then count = 1) before a line the breakpoint stops on.
struct DebugLocalsGame : DebugNetGame
{
    DebugLocalsGame()
    {
        const std::string source = ".code probe_code\n"
                                   ".script probe\n"
                                   "    push.i 0\n"             // @0
                                   "    pop.v.i $tmp$ local\n"   // @8
                                   "    push.i 1\n"             // @16
                                   "    pop.v.i $count$ local\n" // @24
                                   "    push.e 2\n"             // @32
                                   "    popz.i\n"               // @36
                                   ".code main\n"
                                   "    call.i probe 0\n"
                                   "    popz.v\n";
        probe = Load(source, "probe");
    }

    CCode* probe = nullptr;
};
} // namespace

// A condition that names a local (reference kind 2) is linked to that local of the body the
// breakpoint stopped in: count holds 1, so the breakpoint stops; tmp holds 0, so it does not.
TEST(DebugNetworkInterface, AConditionReadsALocalOfThePausedBodyByName)
{
    DebugLocalsGame g;
    ASSERT_TRUE(g.loaded);
    const std::pair<const char*, const char*> cases[] = {{"count", "stopped"}, {"tmp", "ran"}};
    for (const auto& [local, outcome] : cases)
    {
        SCOPED_TRACE(local);
        const std::string hex = DebugExpressionHex("    push.v $#0$ local\n", local, {0}, "c", 2);
        DebuggerSession s({"condition", std::to_string(DebugStepGame::At(g.probe, 32)), hex});
        ASSERT_TRUE(s.Connect());
        ASSERT_EQ(s.Line(), "armed");
        g.Run();
        EXPECT_EQ(s.Line(), outcome);
    }
}

TEST(DebugNetworkInterface, ABreakpointIsSetOnlyOnAWholeWordInsideLoadedCode)
{
    DebugStepGame g;
    ASSERT_TRUE(g.loaded);
    const uint64_t start = DebugStepGame::At(g.main, 0);
    const uint64_t size = static_cast<uint64_t>(g.main->bytecode->size);
    struct Case
    {
        const char* what;
        uint64_t address;
        bool set;
    } const cases[] = {
        {"the second word of the body", start + 4, true},
        {"the last word of the body", start + size - 4, true},
        {"a word past the body's end", start + size, false},
        {"inside a word", start + 2, false},
        {"the last word of the address space", ~uint64_t{3}, false},
    };
    std::vector<std::string> scenario{"breakpoints"};
    for (const Case& c : cases)
        scenario.push_back(std::to_string(c.address));
    DebuggerSession s(scenario);
    ASSERT_TRUE(s.Connect());
    ASSERT_EQ(s.Line(), "armed");
    Debug_Service(); // the breakpoints are written into the code
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto* word = reinterpret_cast<const uint32_t*>(static_cast<uintptr_t>(c.address));
        EXPECT_EQ(Debug_FindBreakpoint(word) != nullptr, c.set);
        if (c.set)
        {
            EXPECT_EQ(*word, DEBUG_BREAK_WORD);
        }
    }
}

TEST(DebugNetworkInterface, AWatchWithNoCodeRunningActsOnAScratchInstance)
{
    Variable_BuiltIn_Init(); // as the runner registers them
    {
        // x = 5, then x: self is an instance of its own while no code is paused.
        const std::string hex = DebugExpressionHex("    push.i 5\n"
                                                   "    pop.v.i $#0$\n" // @8
                                                   "    push.v $#0$\n", // @16
                                                   "x", {8, 16});
        DebuggerSession s({"watch", hex});
        ASSERT_TRUE(s.Connect());
        EXPECT_EQ(s.Line(), "watch id=7 kind=0 value=5");
        EXPECT_EQ(VM_CurrentFrame, nullptr);
    }
    Variable_FreeBuiltInTable();
}

TEST(DebugNetworkInterface, AWatchThatDeletesOrResizesTheRequestsBufferLeavesTheRestOfTheRequestReadable)
{
    // The request is shown to scripts as a byte buffer that takes the lowest free slot. The first
    // watch deletes it (and fills its slot with a buffer of the game's own) or resizes it; the
    // second watch, read after the first has run, carries a long name so that the request's
    // bytes are a block of their own.
    testbuffers::RegisterOnce();
    const int32_t own = Buffer_Create(1, buffer_fixed, 1);
    Buffer_Delete(own);
    const int32_t liveBefore = Buffer_CountLive();
    const std::string push = "    push.i " + std::to_string(own) + "\n    conv.i.v\n";
    struct Case
    {
        const char* what;
        std::string source;
        std::string value;
        int32_t buffersLeft; // table buffers that outlive the request
    } const cases[] = {
        {"deleted, its slot taken by the game",
         push + "    call.i buffer_delete 1\n    popz.v\n"
                "    push.i 1\n    conv.i.v\n    push.i 0\n    conv.i.v\n    push.i 16\n    conv.i.v\n"
                "    call.i buffer_create 3\n",
         std::to_string(own), 1},
        {"resized",
         "    push.i 100000\n    conv.i.v\n" + push + "    call.i buffer_resize 2\n    popz.v\n" + push +
             "    call.i buffer_get_size 1\n",
         "100000", 0},
    };
    const std::string second = DebugExpressionHex("    push.i 42\n", "", {}, std::string(40000, 'n'));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        {
            DebuggerSession s({"watches", DebugExpressionHex(c.source), second});
            ASSERT_TRUE(s.Connect());
            EXPECT_EQ(s.Line(), "watches n=2");
            EXPECT_EQ(s.Line(), "watch id=1 kind=0 value=" + c.value);
            EXPECT_EQ(s.Line(), "watch id=2 kind=0 value=42");
        }
        // The game's buffer stays; the request's own is gone.
        EXPECT_EQ(Buffer_CountLive(), liveBefore + c.buffersLeft);
        if (c.buffersLeft)
        {
            ASSERT_NE(Buffer_Get(own), nullptr);
            EXPECT_EQ(Buffer_Get(own)->size, 16);
            Buffer_Delete(own);
        }
    }
    Function_Clear();
}

namespace
{
// The debugger's pixel command against surfaces and textures on the offscreen OpenGL device.
class DebugNetworkInterfacePixels : public OffscreenGLFixture
{
};
} // namespace

TEST_F(DebugNetworkInterfacePixels, SurfacesAndTexturesAnswerTheirWholeTextureTopRowFirst)
{
    using testvalues::Real;
    const int32_t surface = Surface_Create(4, 3, -1);
    ASSERT_GE(surface, 0);
    ASSERT_TRUE(Surface_SetTarget(0, surface));
    Call("draw_clear", {Real(0x0000FF)}); // red
    Call("draw_set_colour", {Real(0xFF0000)}); // blue in the bottom-right corner
    Call("draw_rectangle", {Real(3), Real(2), Real(3), Real(2), Real(0)});
    ASSERT_TRUE(Surface_ResetTarget());
    const std::string texture = std::to_string(Surface_GetTexture(surface));
    const std::string whole = " size=4x3 bytes=48 first=ff0000ff last=0000ffff";
    struct Case
    {
        std::string item;
        std::string answer;
    } const cases[] = {
        {std::to_string(surface) + ":0", "texture=" + texture + " surface=" + std::to_string(surface) + whole},
        {texture + ":1", "texture=" + texture + " surface=-1" + whole},
        {std::to_string(surface + 100) + ":0", "missing"},
        {"99999:1", "missing"},
        {"-1:1", "missing"},
    };
    std::vector<std::string> scenario{"pixels"};
    for (const Case& c : cases)
        scenario.push_back(c.item);
    DebuggerSession s(scenario);
    ASSERT_TRUE(s.Connect());
    EXPECT_EQ(s.Line(), "pixels n=" + std::to_string(std::size(cases)));
    for (const Case& c : cases)
        EXPECT_EQ(s.Line(), c.answer) << c.item;
    Surface_Free(surface, false);
}
