// Frame loop: the order of one step, room switches and game end after the frame, frame pacing
// against the display's refresh rate, the motion pass and image animation.
#include "Files/Room/Room_Mainloop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Files/Base/Common.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Debug/Profiler.h"
#include "Files/Function/Function_Activation.h"
#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Files/Physics/PhysicsWorld_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Events.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Timeline/Timeline_Class.h"
#include "Files/Timeline/Timeline_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"
#include "host/gfx/gfx_null.h"
#include "tests/support/TestDebugger.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestWorld.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestProfiler.h"

namespace
{
gfx::NullDeviceOptions g_options;
gfx::GfxDevice* MakeMainloopNullDevice()
{
    return gfx::CreateNullDevice(g_options);
}

std::vector<std::string> g_log;
template <const char* Name> void Log()
{
    g_log.push_back(Name);
}
constexpr char kLoad[] = "load", kInput[] = "input", kLayers[] = "layers", kNetwork[] = "network",
               kKeyboard[] = "keyboard", kJoystick[] = "joystick", kMouse[] = "mouse",
               kCollisions[] = "collisions", kParticles[] = "particles", kDraw[] = "draw", kAsync[] = "async",
               kSound[] = "sound";
bool LogLoad()
{
    g_log.push_back(kLoad);
    return false;
}

// The clock and its timer waits as the frame's wait left them (read by the sound tick,
// which is the first thing after the wait).
TestClock* g_clock = nullptr;
int64_t g_afterWait = 0;
size_t g_timerWaitsAfterWait = 0;
void NoteWaitEnd()
{
    g_afterWait = g_clock->Now();
    g_timerWaitsAfterWait = g_clock->TimerWaits().size();
}


// Code entries of the events the tests define.
enum MainloopEntry : int32_t
{
    ANIMATION_END = 0,
    BEGIN_STEP,
    MOMENT,
    ALARM,
    STEP,
    OUTSIDE_ROOM,
    END_STEP,
};
const char* const ENTRY_NAMES[] = {"animation end", "begin step",   "timeline", "alarm 0",
                                   "step",          "outside room", "end step"};

class MainLoop : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_log.clear();
        // Steps other tests ran through the step alone are counted from this loop's start, and
        // the frame sleep keeps its start margin.
        Mainloop_Reset();
        Timing_SetSleepMargin(10);
        TestDisplay_Reset();
        g_options = gfx::NullDeviceOptions{};
        g_options.containingOutputResult = gfx::kOk;
        ASSERT_EQ(Room_Add(), 0);
        ASSERT_EQ(Room_Add(), 1);
        for (int32_t e = ANIMATION_END; e <= END_STEP; ++e)
            code.SetAction(e, [e](CInstance*, CInstance*) { g_log.push_back(ENTRY_NAMES[e]); });
    }
    void TearDown() override
    {
        Room_ReleaseLive();
        Room_Release();
        TimeLine_Release();
        Mainloop_Reset();
        RoomEvents_Reset();
        ObjectLists_Free();
        Object_ResetEventGlobals();
        Run_ResetState();
        Run_Command_Reset(); // a game_end of a test's step marks the game-end list as run
        Runner = RunnerGlobals{};
        GameSpeed = GameSpeedRecord{};
        g_CameraMode = false;
        TestDisplay_Reset();
        Window_ResetQuit();
        RoomSwitchCode = ROOM_SWITCH_NONE;
        g_clock = nullptr;
    }

    void InitDisplay(float refreshRate = 60.0f)
    {
        TestDisplay_Reset();
        g_options.refreshRate = refreshRate;
        GR_Display_SetDeviceFactory(MakeMainloopNullDevice, false);
        GR_Display_InstallHooks();
        ASSERT_TRUE(GR_Display_Init(nullptr, 8, 8, GR_DISPLAY_VSYNC));
        g_Display.refreshRate = refreshRate;
    }
    uint64_t Presents() { return GR_Render_Device()->Stats().presents; }

    void Define(CObjectPN* object, int32_t type, int32_t subtype, int32_t entry)
    {
        ASSERT_TRUE(object->AddEvent(type, subtype, TestCode::NewEvent(entry, object->objectIndex)));
    }
    // Object 0 with the step events and alarm 0; room 0 running with one instance of it.
    CInstance* StartWithStepObject()
    {
        CObjectPN* object = world.AddObject(0, "stepper");
        Define(object, EVENT_STEP, STEP_BEGIN, BEGIN_STEP);
        Define(object, EVENT_ALARM, 0, ALARM);
        Define(object, EVENT_STEP, STEP_NORMAL, STEP);
        Define(object, EVENT_STEP, STEP_END, END_STEP);
        world.Link();
        ObjectLists_Rebuild();
        StartRoom(0, true);
        CInstance* instance = world.Spawn(0, 10.0f, 10.0f);
        instance->SetAlarm(0, 1);
        return instance;
    }
    void RunLoop()
    {
        Runner.runningFlag = true;
        Mainloop_Start();
    }
    bool Logged(const char* name) const { return std::find(g_log.begin(), g_log.end(), name) != g_log.end(); }

    TestClock clock;
    TestWorld world;
    TestCode code;
    CapturedConsole console;
};
} // namespace

TEST_F(MainLoop, OneStepRunsItsPassesInTheFixedOrder)
{
    InitDisplay();
    CObjectPN* object = world.AddObject(0, "everything");
    Define(object, EVENT_OTHER, 7, ANIMATION_END);
    Define(object, EVENT_STEP, STEP_BEGIN, BEGIN_STEP);
    Define(object, EVENT_ALARM, 0, ALARM);
    Define(object, EVENT_STEP, STEP_NORMAL, STEP);
    Define(object, EVENT_OTHER, OTHER_OUTSIDE_ROOM, OUTSIDE_ROOM);
    Define(object, EVENT_STEP, STEP_END, END_STEP);
    world.Link();
    ObjectLists_Rebuild();
    auto* timeline = new CTimeLine();
    ASSERT_TRUE(timeline->AppendEventMoment(0, TestCode::NewEvent(MOMENT, -1)));
    ASSERT_TRUE(TimeLine_Set(0, timeline, "tl"));
    StartRoom(0, true);
    CInstance* instance = world.Spawn(0, -50.0f, 10.0f); // a point left of the room
    instance->SetAlarm(0, 1);
    instance->SetTimelineIndex(0);
    instance->instFlags |= INSTANCE_FLAG_TIMELINE_RUNNING;
    instance->hspeed = 3.0f;

    Mainloop.gameLoad = LogLoad;
    Mainloop.inputUpdate = Log<kInput>;
    Mainloop.updateLayers = Log<kLayers>;
    Mainloop.networkEvents = Log<kNetwork>;
    Mainloop.keyboardEvents = Log<kKeyboard>;
    Mainloop.joystickEvents = Log<kJoystick>;
    Mainloop.mouseEvents = Log<kMouse>;
    Mainloop.collisions = Log<kCollisions>;
    Mainloop.particles = Log<kParticles>;
    Mainloop.drawRoom = Log<kDraw>;
    AsyncPendingCallbacksHook = Log<kAsync>;
    g_log.clear();

    DoAStep();
    const std::vector<std::string> expected = {
        "load",         "input",   "animation end", "layers",   "begin step", "network",
        "timeline",     "alarm 0", "keyboard",      "joystick", "mouse",      "step",
        "outside room", "async",   "collisions",    "end step", "particles",  "draw"};
    EXPECT_EQ(g_log, expected);
    EXPECT_EQ(StepCount, 1);
    EXPECT_FLOAT_EQ(instance->x, -47.0f); // moved by the motion pass
    EXPECT_FLOAT_EQ(instance->xprevious, -50.0f);

    // With a physics world the motion pass hands over to it and no collision pass runs.
    CPhysicsWorld physics(0.1f, 60);
    CurrentRoomPhysicsWorld = &physics;
    g_log.clear();
    DoAStep();
    CurrentRoomPhysicsWorld = nullptr;
    EXPECT_FALSE(Logged(kCollisions));
    EXPECT_FLOAT_EQ(instance->x, -47.0f);
}

namespace
{
// The innermost open bar of the debug overlay as a service of the step runs.
template <const char* Name> void LogOpenOverlayBar()
{
    const char* open = DebugOverlay.depth > 0 ? DebugOverlay.bars[DebugOverlay.stack[DebugOverlay.depth - 1]].name
                                              : "none";
    g_log.push_back(std::string(Name) + " in " + open);
}
} // namespace

// The frame times the phases of its step as bars of the debug overlay, in their colours; a
// step that a room switch ends early closes its open bar with it.
TEST_F(MainLoop, TheStepTimesItsPhasesAsBarsOfTheDebugOverlay)
{
    const DebugOverlayState keptOverlay = DebugOverlay;
    InitDisplay();
    const GR_DisplayServices keptServices = GR_Display_Services();
    GR_DisplayServices services = keptServices;
    services.overlayFrameStart = DebugOverlay_StartFrame;
    services.overlayFrameEnd = DebugOverlay_EndFrame;
    GR_Display_SetServices(services);
    StartWithStepObject();
    Mainloop.inputUpdate = LogOpenOverlayBar<kInput>;
    Mainloop.particles = LogOpenOverlayBar<kParticles>;
    Mainloop.drawRoom = LogOpenOverlayBar<kDraw>;
    RunLoop();
    auto bars = []
    {
        std::vector<std::pair<std::string, uint32_t>> out;
        for (int32_t i = 0; i < DebugOverlay.count; ++i)
        {
            out.emplace_back(DebugOverlay.bars[i].name, DebugOverlay.bars[i].colour);
            EXPECT_GE(DebugOverlay.bars[i].end, DebugOverlay.bars[i].start) << DebugOverlay.bars[i].name;
        }
        return out;
    };
    using Bars = std::vector<std::pair<std::string, uint32_t>>;

    g_log.clear();
    Mainloop_Process();
    EXPECT_EQ(bars(), (Bars{{"Total", 0xFF000080u},
                            {"Garbage Collector", 0xFF808080u},
                            {"IO&Tobrin", 0xFF00FF00u},
                            {"Update", 0xFF0000FFu},
                            {"Draw", 0xFF00FFFFu},
                            {"Scroll", 0xFF008080u}}));
    EXPECT_EQ(g_log, (std::vector<std::string>{"input in IO&Tobrin", "begin step", "alarm 0", "step", "end step",
                                               "particles in Update", "draw in Draw"}));
    EXPECT_EQ(DebugOverlay.depth, 0); // the frame's end closed the Total bar

    // A room switch in the begin step ends the step inside the Update bar.
    code.SetAction(BEGIN_STEP, [](CInstance*, CInstance*) { Room_Goto(1); });
    g_log.clear();
    Mainloop_Process();
    EXPECT_EQ(bars(), (Bars{{"Total", 0xFF000080u},
                            {"Garbage Collector", 0xFF808080u},
                            {"IO&Tobrin", 0xFF00FF00u},
                            {"Update", 0xFF0000FFu}}));
    EXPECT_EQ(DebugOverlay.depth, 0);
    EXPECT_GT(DebugOverlay.bars[0].end, DebugOverlay.bars[3].end) << "Total closes after Update";

    GR_Display_SetServices(keptServices);
    DebugOverlay = keptOverlay;
}

TEST_F(MainLoop, RoomGotoInBeginStepSkipsTheRestAndSwitchesAfterTheFrame)
{
    InitDisplay();
    StartWithStepObject();
    Mainloop.drawRoom = Log<kDraw>;
    Mainloop.particles = Log<kParticles>;
    code.SetAction(BEGIN_STEP,
                   [](CInstance*, CInstance*)
                   {
                       g_log.push_back("begin step");
                       Room_Goto(1);
                   });
    RunLoop();
    g_log.clear();
    // A restart the debugger asked for, which the room_goto takes the place of.
    DebuggerRestartInProgress = true;

    EXPECT_EQ(Mainloop_Process(), 30); // the new room's speed
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin step"}));
    EXPECT_EQ(Presents(), 0u);
    EXPECT_EQ(StepCount, 0);
    EXPECT_EQ(CurrentRoomIndex, 1);
    EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_NONE);
    EXPECT_TRUE(Runner.runningFlag);

    // The next frame runs in the new room and is shown.
    g_log.clear();
    Mainloop_Process();
    EXPECT_EQ(Presents(), 1u);
    EXPECT_EQ(StepCount, 1);
    // The restart is over with the switch: game_end ends the game again.
    Game_End();
    EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_END_GAME);
}

// The switch the frame makes after a room_goto is told to a connected debugger, by the two
// rooms' names, with version-2 game data that lets a debugger in.
TEST_F(MainLoop, ARoomSwitchIsToldToTheDebuggerWhenItsMessagesAreOn)
{
    struct Case
    {
        bool version2;
        uint8_t noDebugger;
        bool told;
    };
    DebuggerOutputSettings settings;
    InitDisplay();
    StartWithStepObject();
    code.SetAction(BEGIN_STEP, [](CInstance*, CInstance*) { Room_Goto(CurrentRoomIndex == 0 ? 1 : 0); });
    RunLoop();
    TakeDebuggerMessages();
    for (Case c : {Case{true, 0, true}, Case{true, 1, false}, Case{false, 0, false}})
    {
        settings.Set(c.version2, c.noDebugger);
        const std::string from = Room_GetName(CurrentRoomIndex);
        CInstance* stepper = world.Spawn(0, 10.0f, 10.0f);
        ASSERT_NE(stepper, nullptr);
        Mainloop_Process();
        const std::string to = Room_GetName(CurrentRoomIndex);
        ASSERT_NE(from, to);
        EXPECT_EQ(TakeDebuggerMessages(),
                  c.told ? std::vector<std::string>{"2:Room switch from " + from + " to " + to}
                         : std::vector<std::string>{})
            << c.version2 << int(c.noDebugger);
    }
}

TEST_F(MainLoop, GameEndInStepShowsTheFrameAndEndsTheLoopWithTheExitCode)
{
    InitDisplay();
    StartWithStepObject();
    code.SetAction(STEP,
                   [](CInstance*, CInstance*)
                   {
                       g_log.push_back("step");
                       ScriptValue code3;
                       ScriptValue_SetReal(&code3, 3.0);
                       Game_EndDirect(1, &code3);
                   });
    RunLoop();
    g_log.clear();

    EXPECT_EQ(Mainloop_Process(), 60);
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin step", "alarm 0", "step"}));
    EXPECT_EQ(Presents(), 1u);
    EXPECT_FALSE(Runner.runningFlag);
    EXPECT_EQ(Runner.exitCode, 3);
    // The loop has ended: a further turn neither steps nor presents.
    EXPECT_EQ(Mainloop_Process(), 60);
    EXPECT_EQ(Presents(), 1u);
}

TEST_F(MainLoop, WithoutDrawEventsNothingIsShownButTheStepEnds)
{
    InitDisplay();
    StartWithStepObject();
    Mainloop.drawRoom = Log<kDraw>;
    DrawEventsEnabled = false;
    RunLoop();
    Mainloop_Process();
    EXPECT_EQ(Presents(), 0u);
    EXPECT_FALSE(Logged(kDraw));
    EXPECT_EQ(StepCount, 1);
}

TEST_F(MainLoop, DrawEventBuiltinStopsTheDrawPassUntilSwitchedBackOn)
{
    InitDisplay();
    StartWithStepObject();
    Function_Graphics_Register();
    Mainloop.drawRoom = Log<kDraw>;
    double enable = 0.0;
    code.SetAction(STEP,
                   [&enable](CInstance* self, CInstance* other)
                   {
                       int32_t id = -1;
                       ASSERT_TRUE(Function_Find("draw_enable_drawevent", &id));
                       ScriptValue arg;
                       ScriptValue_SetReal(&arg, enable);
                       ScriptValue* args[] = {&arg};
                       ScriptValue result;
                       ScriptValue_SetReal(&result, 0.0);
                       VM_CallBuiltin(self, other, &result, 1, id, args);
                   });
    RunLoop();
    for (int frame = 0; frame < 2; ++frame)
    {
        g_log.clear();
        Mainloop_Process();
        EXPECT_FALSE(Logged(kDraw)) << frame;
    }
    EXPECT_EQ(StepCount, 2);
    EXPECT_EQ(Presents(), 0u);

    enable = 1.0;
    g_log.clear();
    Mainloop_Process();
    EXPECT_TRUE(Logged(kDraw));
    Function_Clear();
}

TEST_F(MainLoop, QuitFromTheWindowEndsTheLoop)
{
    InitDisplay();
    StartWithStepObject();
    RunLoop();
    Window_PostQuit();
    EXPECT_EQ(Mainloop_Process(), 60);
    EXPECT_FALSE(Runner.runningFlag);
    EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_QUIT);
    // A quit the runner received ends it likewise.
    Window_ResetQuit();
    RoomSwitchCode = ROOM_SWITCH_NONE;
    RunLoop();
    Runner.quitReceived = true;
    EXPECT_EQ(Mainloop_Process(), 60);
    EXPECT_FALSE(Runner.runningFlag);
    EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_QUIT);
}

TEST_F(MainLoop, FramesArePacedByVerticalBlanksWhenTheRefreshRateIsAMultiple)
{
    struct Case
    {
        int32_t fps;
        float hz;
        bool sleeps;
        int32_t vblanks;
    };
    const Case cases[] = {
        {60, 60.0f, false, 1}, {30, 60.0f, false, 2}, {60, 144.0f, true, 1}, {20, 60.0f, false, 3}};
    Room_Get(0)->speed = 60;
    StartRoom(0, true);
    g_clock = &clock;
    Mainloop.soundTick = NoteWaitEnd;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fps);
        InitDisplay(c.hz);
        CurrentRoom->speed = c.fps;
        RunLoop();
        size_t waitsBefore = clock.TimerWaits().size();
        int64_t before = clock.Now();
        Mainloop_Process();
        EXPECT_EQ(g_TargetFrameRate, c.fps);
        EXPECT_EQ(g_VBlankCount, c.vblanks);
        if (c.sleeps)
        {
            // Nearly a whole frame of 1/60 s is left to wait, and the loop sleeps it.
            EXPECT_GT(FrameWait, 16000);
            EXPECT_LE(FrameWait, 16666);
            EXPECT_GT(g_timerWaitsAfterWait, waitsBefore);
            EXPECT_GE(g_afterWait - before, FrameWait);
        }
        else
        {
            // The presentation's vertical-blank waits pace the frame; the loop does not sleep.
            EXPECT_EQ(FrameWait, 0);
            EXPECT_EQ(g_timerWaitsAfterWait, waitsBefore);
            EXPECT_LT(g_afterWait - before, 1000);
        }
    }
}

TEST_F(MainLoop, WaitsAreCutToOneSecondAndLateFramesDoNotWait)
{
    InitDisplay();
    StartWithStepObject();
    g_Display.sleepTiming = true; // no vertical-blank pacing
    CurrentRoom->speed = 0;       // corrected to 1 frame per second in the room
    RunLoop();
    Mainloop_Process();
    EXPECT_EQ(CurrentRoom->speed, 1);
    EXPECT_EQ(g_TargetFrameRate, 1);
    EXPECT_LE(FrameWait, 1000000);
    EXPECT_GT(FrameWait, 990000);

    CurrentRoom->speed = 60;
    clock.Advance(100000); // far past the frame's time
    Mainloop_Process();
    EXPECT_EQ(FrameWait, 0);
}

TEST_F(MainLoop, WithTheProfilerOnItsOwnTimeOfTheLastFrameIsNotCountedAsTheFramesTime)
{
    InitDisplay();
    StartWithStepObject();
    g_Display.sleepTiming = true; // no vertical-blank pacing: the loop sleeps the whole wait
    CurrentRoom->speed = 10;      // frames of 100000 us
    Profiler::Init(nullptr, 0);
    Profiler::Enable(true);
    RunLoop();
    Mainloop_Process(); // measured: the profiler's calls of this frame take time
    clock.Advance(30000);
    const int64_t lastEnd = LastFrameEnd;
    Mainloop_Process();
    const int64_t overhead = ProfilerPreviousOverhead; // the first frame's
    Profiler::Destroy();
    ASSERT_GT(overhead, 0);
    EXPECT_EQ(FrameElapsed, FrameStart - lastEnd - overhead);
    EXPECT_EQ(FrameWait, 100000 - FrameElapsed);
}

// The frame's wait is measured as the profiler's region "RoomSpeedSync", and only when the
// loop waits at all.
TEST_F(MainLoop, TheWaitIsAProfilerRegionOnlyWhileTheLoopWaits)
{
    InitDisplay();
    StartWithStepObject();
    g_Display.sleepTiming = true;
    CurrentRoom->speed = 10;
    Profiler::Init(nullptr, 0);
    Profiler::Enable(true);
    RunLoop();
    auto waits = []
    { return testprofiler::ChildCalls(0, testprofiler::Key(PROFILE_REGION, PROFILE_ROOM_SPEED_SYNC)); };
    TimingWaitEnabled = false;
    Mainloop_Process();
    EXPECT_EQ(waits(), 0u);
    TimingWaitEnabled = true;
    Mainloop_Process();
    Mainloop_Process();
    EXPECT_EQ(waits(), 2u);
    Profiler::Destroy();
}

TEST_F(MainLoop, FpsCountsTheFramesOfThePreviousSecond)
{
    InitDisplay();
    StartWithStepObject();
    TimingWaitEnabled = false; // the test moves the clock itself
    CurrentRoom->speed = 10;
    RunLoop();
    for (int i = 0; i < 25; ++i)
    {
        clock.Advance(100000);
        Mainloop_Process();
        if (i == 8)
        {
            EXPECT_EQ(Fps, 0) << "no whole second has passed yet";
        }
    }
    // Frames of 0.1 s: the second window before the last one held 10 frames.
    EXPECT_EQ(Fps, 10);
    EXPECT_EQ(FrameTiming.fps, 10);
    EXPECT_GT(DeltaTime, 90000);
}

// fps_real is the rate the last frame's work alone would allow: 25 ms of work between the end
// of one frame's wait and the start of the next gives 40.
TEST_F(MainLoop, FpsRealIsTheRateOfTheLastFramesWork)
{
    InitDisplay();
    StartWithStepObject();
    g_Display.sleepTiming = true; // no vertical-blank pacing in the presentation
    TimingWaitEnabled = false;    // and no wait: the test moves the clock itself
    CurrentRoom->speed = 10;
    RunLoop();
    Mainloop_Process();
    clock.Advance(25000);
    Mainloop_Process();
    // The clock moves a microsecond at each read: the frame's own reads add a few.
    EXPECT_NEAR(static_cast<double>(FrameElapsed), 25000.0, 20.0);
    EXPECT_NEAR(FrameTiming.fpsReal, 40.0f, 0.05f);
}

// The step reads the frame's timing through the built-in variables: delta_time is the time
// since the previous step in microseconds, fps the frames of the previous second and fps_real
// the rate of the last frame's work.
TEST_F(MainLoop, TheStepReadsTheFrameTimingThroughItsVariables)
{
    InitDisplay();
    StartWithStepObject();
    Variable_BuiltIn_Init();
    g_Display.sleepTiming = true;
    TimingWaitEnabled = false; // the test moves the clock itself
    CurrentRoom->speed = 10;
    struct Seen
    {
        double delta, fps, fpsReal;
    };
    std::vector<Seen> seen;
    code.SetAction(STEP,
                   [&seen](CInstance* self, CInstance*)
                   {
                       auto row = [self](const char* name)
                       {
                           ScriptValue out;
                           ScriptValue_SetKind(&out, ValueKind::Unset);
                           EXPECT_TRUE(Variable_GetValue(self, Variable_BuiltIn_Find(name), ARRAY_INDEX_NONE, &out));
                           return out.Is(ValueKind::Real) ? out.real : -1.0;
                       };
                       seen.push_back(Seen{row("delta_time"), row("fps"), row("fps_real")});
                   });
    RunLoop();
    for (int i = 0; i < 25; ++i)
    {
        clock.Advance(100000);
        Mainloop_Process();
    }
    ASSERT_EQ(seen.size(), 25u);
    // The clock moves a microsecond at each read: the frame's own reads add a few.
    EXPECT_NEAR(seen.back().delta, 100000.0, 50.0);
    EXPECT_EQ(seen.back().delta, static_cast<double>(FrameTiming.deltaTime));
    EXPECT_EQ(seen.back().fps, 10) << "a whole second of frames of 0.1 s";
    EXPECT_EQ(seen.front().fps, 0) << "no whole second yet";
    EXPECT_EQ(seen.back().fpsReal, static_cast<double>(FrameTiming.fpsReal));
    EXPECT_NEAR(seen.back().fpsReal, 10.0, 0.05);
}

TEST_F(MainLoop, AnimationEndFiresWhenTheImageWraps)
{
    CObjectPN* object = world.AddObject(0, "o");
    Define(object, EVENT_OTHER, 7, ANIMATION_END);
    world.Link();
    CInstance* instance = world.Spawn(0);
    struct Case
    {
        float index, speed, after;
        bool fires;
    };
    // Without a sprite the frame count is 0: every step passes an end, and nothing wraps.
    const Case cases[] = {{0.0f, 1.0f, 1.0f, true}, {-2.0f, 0.5f, -1.5f, true}, {3.0f, 0.0f, 3.0f, true}};
    for (const Case& c : cases)
    {
        g_log.clear();
        instance->image_index = c.index;
        instance->image_speed = c.speed;
        Instance_AdvanceAnimation(instance);
        EXPECT_FLOAT_EQ(instance->image_index, c.after);
        EXPECT_EQ(Logged("animation end"), c.fires) << c.index;
    }
}

TEST_F(MainLoop, PendingObjectChangesAreAppliedBetweenPasses)
{
    InitDisplay();
    CObjectPN* from = world.AddObject(0, "from");
    CObjectPN* to = world.AddObject(1, "to");
    Define(from, EVENT_STEP, STEP_BEGIN, BEGIN_STEP);
    Define(to, EVENT_STEP, STEP_NORMAL, STEP);
    world.Link();
    ObjectLists_Rebuild();
    StartRoom(0, true);
    CInstance* instance = world.Spawn(0);
    code.SetAction(BEGIN_STEP,
                   [](CInstance* self, CInstance*)
                   {
                       g_log.push_back("begin step");
                       Instance_Change(self, 1, false);
                   });
    DoAStep();
    // The step pass walks the new object's list: the change was applied after begin step.
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin step", "step"}));
    EXPECT_EQ(instance->object_index, 1);
    EXPECT_EQ(PendingObjectChange.count, 0);
    EXPECT_TRUE(to->instances.Contains(instance));
}

TEST_F(MainLoop, AnInstanceActivatedOrDeactivatedAsItChangesObjectIsOnceInItsNewObjectsList)
{
    // A controller's begin step flips the activation of an instance of "from" and changes it
    // to "to" in the same pass; afterwards everything is activated.
    struct Case
    {
        const char* name;
        bool deactivatedBefore;
        const char* flip; // the activation call of the begin step, if any
    };
    const Case cases[] = {
        {"activated and changed", true, "instance_activate_object"},
        {"deactivated and changed", false, "instance_deactivate_object"},
        {"changed while deactivated", true, nullptr},
    };
    InitDisplay();
    CObjectPN* from = world.AddObject(0, "from");
    CObjectPN* to = world.AddObject(1, "to");
    CObjectPN* controller = world.AddObject(2, "controller");
    Define(to, EVENT_STEP, STEP_NORMAL, STEP);
    Define(controller, EVENT_STEP, STEP_BEGIN, BEGIN_STEP);
    world.Link();
    ObjectLists_Rebuild();
    StartRoom(0, true);
    world.Spawn(2);
    auto call = [](const char* name, double argument)
    {
        ScriptValue arg, result;
        ScriptValue_SetReal(&arg, argument);
        ScriptValue_SetUndefined(&result);
        if (std::string(name) == "instance_activate_object")
            F_instance_activate_object(&result, nullptr, nullptr, 1, &arg);
        else
            F_instance_deactivate_object(&result, nullptr, nullptr, 1, &arg);
    };
    auto nodes = [](const CObjectPN* object, const CInstance* instance)
    {
        int n = 0;
        for (auto* node = object->instances.first; node; node = node->next)
            n += node->item == instance;
        return n;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CInstance* target = world.Spawn(0);
        const double id = target->id;
        if (c.deactivatedBefore)
        {
            call("instance_deactivate_object", id);
            UpdateActiveLists();
        }
        code.SetAction(BEGIN_STEP,
                       [&](CInstance*, CInstance*)
                       {
                           if (c.flip) call(c.flip, id);
                           Instance_Change(target, 1, false);
                       });
        g_log.clear();
        DoAStep();
        code.SetAction(BEGIN_STEP, nullptr);
        EXPECT_EQ(nodes(from, target), 0);
        EXPECT_EQ(nodes(to, target), (target->instFlags & INSTANCE_FLAG_DEACTIVATED) ? 0 : 1);
        call("instance_activate_object", id);
        UpdateActiveLists();
        EXPECT_EQ(nodes(to, target), 1);
        g_log.clear();
        DoAStep();
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "step"), 1);
        Instance_DestroyWithEvents(target);
        DoAStep(); // removes it
        EXPECT_EQ(nodes(to, target), 0);
    }
}

TEST_F(MainLoop, WhileTheDebuggerHoldsTheGameFramesPassWithoutSteps)
{
    InitDisplay();
    StartWithStepObject();
    Mainloop.soundTick = Log<kSound>;
    Runner.runningFlag = true; // already running: preparing does not start the game again
    WaitingForDebugger = true;
    Mainloop_Prepare();
    EXPECT_TRUE(console.Contains("Entering main loop.\n"));
    EXPECT_TRUE(console.Contains("...Waiting for debugger to connect...\n"));
    EXPECT_TRUE(DebuggerPaused);
    EXPECT_EQ(CurrentRoomIndex, 0);

    g_log.clear();
    Mainloop_Process();
    EXPECT_EQ(g_log, (std::vector<std::string>{"sound"})); // the sound still ticks
    EXPECT_EQ(StepCount, 0);
    EXPECT_EQ(Presents(), 0u);

    // Held, the game still closes with its window, without a step, and so on a quit the
    // runner received.
    Window_PostQuit();
    EXPECT_EQ(Mainloop_Process(), 60);
    EXPECT_FALSE(Runner.runningFlag);
    EXPECT_EQ(StepCount, 0);
    Window_ResetQuit();
    Runner.runningFlag = true;
    Runner.quitReceived = true;
    EXPECT_EQ(Mainloop_Process(), 60);
    EXPECT_FALSE(Runner.runningFlag);
    EXPECT_EQ(StepCount, 0);
    EXPECT_EQ(Presents(), 0u);
}

TEST_F(MainLoop, AnAlarmSetToThreeFiresInTheThirdStep)
{
    InitDisplay();
    CInstance* instance = StartWithStepObject();
    instance->SetAlarm(0, 3);
    for (int step = 1; step <= 4; ++step)
    {
        g_log.clear();
        DoAStep();
        EXPECT_EQ(Logged("alarm 0"), step == 3) << "step " << step;
    }
}

TEST_F(MainLoop, InCameraModeTheGameSpeedSetsTheFrameRate)
{
    InitDisplay();
    StartWithStepObject();
    TestGameHeader version2(2, 30.0f); // version-2 data with a game speed of 30, as loaded
    ASSERT_TRUE(version2.loaded && g_CameraMode);
    RunLoop();
    EXPECT_EQ(Mainloop_Process(), 30);
    EXPECT_EQ(g_TargetFrameRate, 30);
    EXPECT_EQ(g_VBlankCount, 2);
    EXPECT_EQ(FrameWait, 0);

    // Without a set speed the clock follows real time: 60 is only the reported rate, no
    // wait is made and no vertical-blank multiple is looked for.
    Timing_SetFPS(0.0);
    g_Display.refreshRate = 120.0f;
    Mainloop_Process();
    EXPECT_EQ(g_TargetFrameRate, 60);
    EXPECT_EQ(FrameWait, 0);
    EXPECT_EQ(g_VBlankCount, 1);
}

TEST_F(MainLoop, InCameraModeImagesFollowTheSpritePlaybackSpeed)
{
    world.AddObject(0, "o");
    world.Link();
    int32_t index = Sprite_CreateEmpty();
    CSprite* sprite = Sprite_Get(index);
    sprite->numb = 4;
    CInstance* instance = world.Spawn(0);
    instance->SetSpriteIndex(index);
    TestGameHeader version2(2, 60.0f);
    ASSERT_TRUE(version2.loaded && g_CameraMode);
    struct Case
    {
        int32_t speedType;
        float playback, imageSpeed, after;
    };
    const Case cases[] = {
        {1, 2.0f, 0.5f, 1.0f},   // frames per game frame
        {0, 30.0f, 1.0f, 0.5f},  // frames per second at 60 game frames per second
        {0, 30.0f, -2.0f, 3.0f}, // backwards past the first frame wraps to the end
    };
    for (const Case& c : cases)
    {
        sprite->speedType = c.speedType;
        sprite->playbackSpeed = c.playback;
        instance->image_index = 0.0f;
        instance->image_speed = c.imageSpeed;
        Instance_AdvanceAnimation(instance);
        EXPECT_FLOAT_EQ(instance->image_index, c.after) << c.speedType << " " << c.imageSpeed;
    }
}

TEST_F(MainLoop, DepthChangesReorderTheRoomBeforeTheNextPass)
{
    InitDisplay();
    CInstance* first = StartWithStepObject();
    CInstance* second = world.Spawn(0, 20.0f, 20.0f);
    ASSERT_EQ(RoomInstanceList.first, first);
    CInstance* firstAtStep = nullptr;
    code.SetAction(BEGIN_STEP,
                   [first](CInstance* self, CInstance*)
                   {
                       if (self != first) return;
                       self->depth = 10.0f; // deeper than the other instance (game data before version 2)
                       DirtyLayerList_Add(self);
                   });
    code.SetAction(STEP, [&firstAtStep](CInstance*, CInstance*) { firstAtStep = RoomInstanceList.first; });
    DoAStep();
    EXPECT_EQ(firstAtStep, second);
    EXPECT_EQ(RoomInstanceList.last, first);
    EXPECT_EQ(PendingDepthChange.count, 0);
}

TEST_F(MainLoop, TextsThatBuiltinsReadAsArgumentsAreFreedEveryFrame)
{
    InitDisplay();
    StartWithStepObject();
    // Each step reads a number as text a thousand times, as a built-in taking a text would.
    code.SetAction(STEP,
                   [](CInstance*, CInstance*)
                   {
                       ScriptValue number;
                       ScriptValue_SetReal(&number, 12345.0);
                       for (int i = 0; i < 1000; ++i)
                           ASSERT_STREQ(Arg_GetString(&number, 0), "12345");
                   });
    RunLoop();
    for (int frame = 0; frame < 5; ++frame)
        Mainloop_Process();
    const uint64_t settled = MemoryManager::TotalBytes();
    for (int frame = 0; frame < 200; ++frame)
        Mainloop_Process();
    EXPECT_EQ(StepCount, 205);
    EXPECT_EQ(MemoryManager::TotalBytes(), settled);
}

// A display reset costs the frame rate nothing: the frame that asks for it is neither shown
// nor paced, the reset is carried out at the start of the next one, and no frame after it
// waits longer than the room's period, so the first whole second after it holds 60 frames.
// With the vertical-blank pacing, and with the sleep timing that the pacing falls back to when
// no output can wait (the reset tries the vertical blanks again).
class MainLoopResetPacing : public MainLoop, public ::testing::WithParamInterface<gfx::GfxResult>
{
  protected:
    void TearDown() override
    {
        Function_Clear();
        MainLoop::TearDown();
    }
};

TEST_P(MainLoopResetPacing, ADisplayResetLeavesTheFramesAfterItAtTheRoomsRate)
{
    g_options.containingOutputResult = GetParam();
    InitDisplay();
    StartWithStepObject();
    CurrentRoom->speed = 60;
    Function_Graphics_Register();
    bool askReset = false;
    code.SetAction(STEP,
                   [&askReset](CInstance* self, CInstance* other)
                   {
                       if (!askReset) return;
                       int32_t id = -1;
                       ASSERT_TRUE(Function_Find("display_reset", &id));
                       ScriptValue args[2];
                       ScriptValue_SetReal(&args[0], 0.0);
                       ScriptValue_SetReal(&args[1], 1.0);
                       ScriptValue* pointers[] = {&args[0], &args[1]};
                       ScriptValue result;
                       ScriptValue_SetReal(&result, 0.0);
                       VM_CallBuiltin(self, other, &result, 2, id, pointers);
                   });
    RunLoop();
    for (int frame = 0; frame < 30; ++frame)
        Mainloop_Process();
    EXPECT_EQ(g_Display.vsyncFallback, GetParam() != gfx::kOk);

    askReset = true;
    const uint64_t shown = Presents();
    Mainloop_Process();
    askReset = false;
    EXPECT_EQ(Presents(), shown) << "the frame that asks for the reset is not shown";
    EXPECT_EQ(g_DisplayResetCountdown, 1);
    const int64_t period = 1000000 / 60;
    Mainloop_Process();
    EXPECT_EQ(g_DisplayResetCountdown, 0) << "carried out at the start of the next frame";
    EXPECT_EQ(Presents(), shown + 1);
    EXPECT_LE(DeltaTime, period + 10);

    // The frames up to the end of the second window that began after the reset.
    int32_t windowsEnded = 0;
    for (int frame = 0; frame < 200 && windowsEnded < 2; ++frame)
    {
        const int32_t counted = FramesThisSecond;
        Mainloop_Process();
        EXPECT_LE(DeltaTime, period + 10) << "frame " << frame << " after the reset";
        if (FramesThisSecond < counted) ++windowsEnded;
    }
    ASSERT_EQ(windowsEnded, 2);
    EXPECT_EQ(Fps, 60) << "the first whole second after the reset";
    EXPECT_EQ(g_Display.vsyncFallback, GetParam() != gfx::kOk);
}

INSTANTIATE_TEST_SUITE_P(Pacing, MainLoopResetPacing, ::testing::Values(gfx::kOk, gfx::kErrUnsupported),
                         [](const ::testing::TestParamInfo<gfx::GfxResult>& info)
                         { return info.param == gfx::kOk ? std::string("VerticalBlanks") : std::string("SleepTiming"); });

TEST_F(MainLoop, UpdateAndMotionPassesFollowTheListWhenAnEventChangesIt)
{
    InitDisplay();
    // Four instances at depths 0 to 3; without a sprite each reaches its animation's end in
    // every update pass. The second step's walks run from the list as the first one left it.
    CObjectPN* object = world.AddObject(0, "o");
    Define(object, EVENT_OTHER, 7, ANIMATION_END);
    world.Link();
    ObjectLists_Rebuild();
    StartRoom(0, true);
    std::vector<CInstance*> made;
    for (int32_t i = 0; i < 4; ++i)
    {
        CInstance* instance = world.Spawn(0, 10.0f * i, 0.0f);
        instance->depth = static_cast<float>(i);
        InstanceList::InsertByDepth(&RoomInstanceList, instance);
        instance->hspeed = 1.0f;
        made.push_back(instance);
    }
    std::vector<CInstance*> visited;
    CInstance* early = nullptr;
    CInstance* late = nullptr;
    bool change = false;
    code.SetAction(ANIMATION_END,
                   [&](CInstance* self, CInstance*)
                   {
                       visited.push_back(self);
                       if (!change || self != made[0]) return;
                       change = false;
                       // One right after the visited instance (the walk has taken its successor
                       // already) and one further on (reached through the links); the third
                       // instance is deleted before the walk gets to it.
                       early = world.Spawn(0, 100.0f, 0.0f);
                       early->depth = 0.5f;
                       InstanceList::InsertByDepth(&RoomInstanceList, early);
                       late = world.Spawn(0, 200.0f, 0.0f);
                       late->depth = 2.5f;
                       InstanceList::InsertByDepth(&RoomInstanceList, late);
                       delete made[2];
                       made[2] = nullptr;
                   });

    DoAStep();
    EXPECT_EQ(visited, (std::vector<CInstance*>{made[0], made[1], made[2], made[3]}));
    visited.clear();
    DoAStep(); // the list has not changed since the last walks
    EXPECT_EQ(visited, (std::vector<CInstance*>{made[0], made[1], made[2], made[3]}));
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(made[i]->x, 10.0f * i + 2.0f) << i;
        EXPECT_FLOAT_EQ(made[i]->xprevious, 10.0f * i + 1.0f) << i;
    }

    visited.clear();
    change = true;
    DoAStep();
    EXPECT_EQ(visited, (std::vector<CInstance*>{made[0], made[1], late, made[3]}));
    // The motion pass moves every instance of the list, the two new ones too.
    EXPECT_FLOAT_EQ(made[0]->x, 3.0f);
    EXPECT_FLOAT_EQ(made[3]->x, 33.0f);
    EXPECT_FLOAT_EQ(early->x, 100.0f); // no speed of its own
    // Not visited by the update pass: its previous position is still the one it was made at.
    EXPECT_FLOAT_EQ(early->xprevious, 0.0f);
    EXPECT_FLOAT_EQ(late->xprevious, 200.0f);

    visited.clear();
    DoAStep();
    EXPECT_EQ(visited, (std::vector<CInstance*>{made[0], early, made[1], late, made[3]}));
}

// The motion pass slows an instance by its friction, speeds one up by its gravity, and moves
// one along its path, whose end gives the end-of-path event once, in the step that reaches it.
TEST_F(MainLoop, TheMotionPassAppliesFrictionAndGravityAndEndsPaths)
{
    InitDisplay();
    CObjectPN* object = world.AddObject(0, "mover");
    Define(object, EVENT_OTHER, 8, MOMENT); // end of path
    world.Link();
    ObjectLists_Rebuild();
    StartRoom(0, true);
    std::vector<CInstance*> ended;
    code.SetAction(MOMENT, [&](CInstance* self, CInstance*) { ended.push_back(self); });
    // An open straight path of length 10 along x, released with the test.
    struct PathsReleased
    {
        ~PathsReleased() { Path_Release(); }
    } released;
    const int32_t line = Path_Add();
    CPath* path = Path_Get(line);
    ASSERT_NE(path, nullptr);
    path->SetKind(PATH_KIND_STRAIGHT);
    path->SetClosed(false);
    path->AddPoint(0.0f, 0.0f, 100.0f);
    path->AddPoint(10.0f, 0.0f, 100.0f);

    CInstance* sliding = world.Spawn(0, 0.0f, 0.0f);
    sliding->SetHSpeed(3.0f);
    sliding->friction = 1.0f;
    CInstance* falling = world.Spawn(0, 0.0f, 100.0f);
    falling->gravity = 0.5f;
    falling->gravity_direction = 270.0f;
    CInstance* walker = world.Spawn(0, 100.0f, 50.0f);
    walker->StartPath(line, 4.0f, 1.0f, 0.0f, true, 0);

    struct After
    {
        float slidingX, slidingSpeed, fallingY, fallingSpeed, walkerX;
        size_t ends;
    };
    const After steps[] = {
        {2.0f, 2.0f, 100.5f, 0.5f, 104.0f, 0},
        {3.0f, 1.0f, 101.5f, 1.0f, 108.0f, 0},
        {3.0f, 0.0f, 103.0f, 1.5f, 110.0f, 1},
        {3.0f, 0.0f, 105.0f, 2.0f, 110.0f, 1}, // the path has stopped: no second event
    };
    int step = 0;
    for (const After& a : steps)
    {
        ++step;
        DoAStep();
        EXPECT_FLOAT_EQ(sliding->x, a.slidingX) << "step " << step;
        EXPECT_FLOAT_EQ(sliding->hspeed, a.slidingSpeed) << "step " << step;
        EXPECT_FLOAT_EQ(falling->y, a.fallingY) << "step " << step;
        EXPECT_FLOAT_EQ(falling->vspeed, a.fallingSpeed) << "step " << step;
        EXPECT_NEAR(falling->x, 0.0f, 1e-5f) << "step " << step;
        EXPECT_FLOAT_EQ(walker->x, a.walkerX) << "step " << step;
        EXPECT_EQ(ended.size(), a.ends) << "step " << step;
    }
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], walker);
}

TEST_F(MainLoop, AnimationEndWithoutAHandlerRunsNothing)
{
    // Two objects without a sprite: only the one with the handler runs it, every step.
    CObjectPN* with = world.AddObject(0, "with");
    world.AddObject(1, "without");
    Define(with, EVENT_OTHER, 7, ANIMATION_END);
    world.Link();
    CInstance* a = world.Spawn(0);
    CInstance* b = world.Spawn(1);
    for (int32_t step = 0; step < 2; ++step)
    {
        g_log.clear();
        Instance_AdvanceAnimation(b);
        EXPECT_TRUE(g_log.empty());
        Instance_AdvanceAnimation(a);
        EXPECT_EQ(g_log, (std::vector<std::string>{"animation end"}));
    }
    EXPECT_FLOAT_EQ(a->image_index, 2.0f);
    EXPECT_FLOAT_EQ(b->image_index, 2.0f);
}

TEST_F(MainLoop, AnimationEndHandlersAddedDuringAndBetweenUpdatePassesRunFromThenOn)
{
    InitDisplay();
    // Instances without a sprite reach their animation's end in every update pass. Object 0's
    // handler gives object 1 a handler in the first step: object 1's instance after it in the
    // list runs it in that pass, the one before it from the next. Object 2 gets a handler
    // between two steps, outside any event.
    constexpr int32_t LATE = END_STEP + 1;
    CObjectPN* adder = world.AddObject(0, "adder");
    CObjectPN* late = world.AddObject(1, "late");
    CObjectPN* plain = world.AddObject(2, "plain");
    Define(adder, EVENT_OTHER, 7, ANIMATION_END);
    world.Link();
    ObjectLists_Rebuild();
    StartRoom(0, true);
    const int32_t objects[] = {1, 0, 1, 2};
    std::vector<CInstance*> made;
    for (int32_t i = 0; i < 4; ++i)
    {
        CInstance* instance = world.Spawn(objects[i]);
        instance->depth = static_cast<float>(i);
        InstanceList::InsertByDepth(&RoomInstanceList, instance);
        made.push_back(instance);
    }
    std::vector<CInstance*> visited;
    bool added = false;
    code.SetAction(ANIMATION_END,
                   [&](CInstance* self, CInstance*)
                   {
                       visited.push_back(self);
                       if (added) return;
                       added = true;
                       Define(late, EVENT_OTHER, 7, LATE);
                   });
    code.SetAction(LATE, [&](CInstance* self, CInstance*) { visited.push_back(self); });

    struct Case
    {
        bool givePlainAHandler; // before the step
        std::vector<int32_t> visited; // indices into made
    };
    const Case cases[] = {
        {false, {1, 2}},
        {false, {0, 1, 2}},
        {true, {0, 1, 2, 3}},
        {false, {0, 1, 2, 3}},
    };
    for (size_t c = 0; c < std::size(cases); ++c)
    {
        if (cases[c].givePlainAHandler) Define(plain, EVENT_OTHER, 7, LATE);
        visited.clear();
        DoAStep();
        std::vector<CInstance*> expected;
        for (int32_t i : cases[c].visited)
            expected.push_back(made[i]);
        EXPECT_EQ(visited, expected) << "step " << c;
    }
}

TEST_F(MainLoop, AnimationEndHandlerGivenBetweenStepsWithoutEventsRunsInTheNextStep)
{
    InitDisplay();
    // No event runs in the first two steps; the handler given after them runs in the third.
    CObjectPN* object = world.AddObject(0, "o");
    world.Link();
    ObjectLists_Rebuild();
    StartRoom(0, true);
    world.Spawn(0);
    for (int32_t step = 0; step < 3; ++step)
    {
        if (step == 2) Define(object, EVENT_OTHER, 7, ANIMATION_END);
        g_log.clear();
        DoAStep();
        EXPECT_EQ(Logged("animation end"), step == 2) << "step " << step;
    }
}

TEST_F(MainLoop, TheUpdatePassOverALongerListFollowsTheLinksAfterAChangeAnywhereInIt)
{
    InitDisplay();
    // Twenty instances without a sprite, each reaching its animation's end in every update
    // pass, walked from the copy of the list taken in the step before. At the change one
    // instance is made behind all the others, and the two after the one that follows the
    // changing one (which the walk has taken already) are deleted.
    struct Case
    {
        int32_t at;         // the instance whose animation end makes the change
        bool newOneVisited; // reached along the links (not after the last one: nothing followed it)
    };
    const Case cases[] = {{3, true}, {15, true}, {17, true}, {19, false}};
    constexpr int32_t COUNT = 20;
    CObjectPN* object = world.AddObject(0, "o");
    Define(object, EVENT_OTHER, 7, ANIMATION_END);
    world.Link();
    ObjectLists_Rebuild();
    StartRoom(0, true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.at);
        std::vector<CInstance*> made;
        for (int32_t i = 0; i < COUNT; ++i)
        {
            CInstance* instance = world.Spawn(0);
            instance->depth = static_cast<float>(i);
            InstanceList::InsertByDepth(&RoomInstanceList, instance);
            made.push_back(instance);
        }
        std::vector<CInstance*> visited;
        CInstance* added = nullptr;
        bool change = false;
        code.SetAction(ANIMATION_END,
                       [&](CInstance* self, CInstance*)
                       {
                           visited.push_back(self);
                           if (!change || self != made[c.at]) return;
                           change = false;
                           added = world.Spawn(0);
                           added->depth = static_cast<float>(COUNT + 1);
                           InstanceList::InsertByDepth(&RoomInstanceList, added);
                           for (int32_t k = c.at + 2; k < c.at + 4 && k < COUNT; ++k)
                           {
                               delete made[k];
                               made[k] = nullptr;
                           }
                       });
        DoAStep(); // takes the copy
        EXPECT_EQ(visited, made);
        visited.clear();
        change = true;
        DoAStep();
        std::vector<CInstance*> expected;
        for (CInstance* instance : made)
            if (instance) expected.push_back(instance);
        if (c.newOneVisited) expected.push_back(added);
        EXPECT_EQ(visited, expected);
        while (CInstance* instance = RoomInstanceList.first)
            delete instance;
    }
}
