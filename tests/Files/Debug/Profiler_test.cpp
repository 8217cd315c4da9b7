// The frame profiler: the call-path tree and its merged report, the report written by
// "-profiledump" as the runner's frames pass, and the data handed to the remote debugger.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Debug/Profiler.h"
#include "Pondrel.h"
#include "tools/gamedata/GameData_Writer.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuffers.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestProfiler.h"
#include "tests/support/TestRunner.h"

namespace
{
class ProfilerTest : public ::testing::Test
{
  protected:
    void SetUp() override { clock.SetStep(0); }
    void TearDown() override { Profiler::Destroy(); }

    // One frame whose step runs body (the clock moves 1 ms before the step).
    void Frame(const std::function<void()>& body)
    {
        Profiler::BeginFrame();
        clock.Advance(1000);
        if (ProfilerActive) Profiler::BeginStep();
        body();
        if (ProfilerActive) Profiler::EndStep();
        Profiler::EndFrame();
    }
    void Scope(int32_t category, int32_t sub, int64_t microseconds, const std::function<void()>& inner = nullptr)
    {
        Profiler::Push(category, sub);
        clock.Advance(microseconds);
        if (inner) inner();
        Profiler::Pop();
    }

    TestClock clock;
    TempFolder folder;
    CapturedConsole console;
};

std::string Padded(const char* format, const char* label, double value)
{
    char line[200];
    std::snprintf(line, sizeof line, format, label, value);
    return line;
}
std::string Counted(const char* label, int value)
{
    char line[200];
    std::snprintf(line, sizeof line, "%-30s %d", label, value);
    return line;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(ProfilerTest, OnePairUnderTwoParentsMakesTwoNodesAndOneReportLine)
{
    const std::string path = folder.Root() + "/report.txt";
    Profiler::Init(path.c_str(), 0);
    Frame(
        [&]
        {
            Scope(PROFILE_REGION, PROFILE_HANDLE_STEP, 100, [&] { Scope(PROFILE_CODE, 5, 300); });
            Scope(PROFILE_REGION, PROFILE_DRAW_ROOM, 100, [&] { Scope(PROFILE_CODE, 5, 500); });
        });
    const std::vector<ProfileNode>& nodes = Profiler::Nodes();
    ASSERT_EQ(nodes.size(), 6u); // root, DoAStep, HandleStep, its child, DrawRoom, its child
    int pairs = 0;
    for (const ProfileNode& node : nodes)
        if (node.key == testprofiler::Key(PROFILE_CODE, 5))
        {
            ++pairs;
            EXPECT_EQ(node.calls, 1u);
        }
    EXPECT_EQ(pairs, 2);

    Profiler::Dump();
    EXPECT_TRUE(console.Contains("Dumping profile data to " + path + "\n"));
    std::vector<std::string> lines = Lines(TempFolder::Read(path));
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], " (Win32)");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], Counted("Frame Count:", 1));
    EXPECT_EQ(lines[3], Counted("Frame total ms:", 2));
    EXPECT_EQ(lines[4], Padded("%-30s %.2f", "Average frame time(ms):", 2.0));
    EXPECT_EQ(lines[5], Padded("%-30s %.2f", "Average step time(ms):", 1.0));
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7].substr(0, 4), "CALL");
    // Merged and sorted by total time: DoAStep (1000 us), the code body (800 us in 2 calls
    // under two parents), DrawRoom (600 us), HandleStep (400 us).
    ASSERT_EQ(lines.size(), 8u + 4u);
    EXPECT_EQ(lines[8].substr(0, 9), "[DoAStep]");
    EXPECT_EQ(lines[9], std::string("<?>") + std::string(48, ' ') + "0.800        0.400        2.000");
    EXPECT_EQ(lines[10].substr(0, 10), "[DrawRoom]");
    EXPECT_EQ(lines[11].substr(0, 12), "[HandleStep]");
}

int32_t BuiltinRow(const char* name)
{
    int32_t id = -1;
    Function_Find(name, &id);
    return id;
}

// A code body run as an event runs is measured as its code index; inside it every built-in
// call is measured as its row and a script call as the script's body, with what that body
// calls beneath it.
TEST_F(ProfilerTest, TheInterpreterMeasuresCodeBodiesScriptCallsAndBuiltInCallsUnderTheirCaller)
{
    TestBytecode bc(R"(
.code main
    call.i t_one 0
    call.i helper 0
    call.i t_sum 2
.code helper_code
.script helper
    call.i t_two 0
    call.i t_two 0
    ret.v
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    const std::string path = folder.Root() + "/report.txt";
    Profiler::Init(path.c_str(), 0);
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    CCode body(bc.CodeIndex("main"), 0); // the body as the loader's code index makes it
    Frame([&] { Code_Execute(nullptr, nullptr, &body, &result, 0); });
    EXPECT_EQ(result.real, 3.0);
    ScriptValue_Release(&result);

    const std::vector<ProfileNode>& nodes = Profiler::Nodes();
    const int32_t step = testprofiler::Child(0, testprofiler::Key(PROFILE_REGION, PROFILE_DO_A_STEP));
    ASSERT_GT(step, 0);
    const int32_t main = testprofiler::Child(step, testprofiler::Key(PROFILE_CODE, bc.CodeIndex("main")));
    ASSERT_GT(main, 0);
    const int32_t one = testprofiler::Child(main, testprofiler::Key(PROFILE_BUILTIN, BuiltinRow("t_one")));
    const int32_t sum = testprofiler::Child(main, testprofiler::Key(PROFILE_BUILTIN, BuiltinRow("t_sum")));
    const int32_t helper =
        testprofiler::Child(main, testprofiler::Key(PROFILE_CODE, bc.CodeIndex("helper_code")));
    ASSERT_GT(one, 0);
    ASSERT_GT(sum, 0);
    ASSERT_GT(helper, 0);
    EXPECT_EQ(nodes[static_cast<size_t>(one)].calls, 1u);
    EXPECT_EQ(nodes[static_cast<size_t>(helper)].calls, 1u);
    const int32_t two = testprofiler::Child(helper, testprofiler::Key(PROFILE_BUILTIN, BuiltinRow("t_two")));
    ASSERT_GT(two, 0);
    EXPECT_EQ(nodes[static_cast<size_t>(two)].calls, 2u);
    // The script's return closed its region: t_sum is its caller's child, not the script's.
    EXPECT_EQ(testprofiler::Child(helper, testprofiler::Key(PROFILE_BUILTIN, BuiltinRow("t_sum"))), -1);

    // The report names each by its built-in or code body.
    Profiler::Dump();
    const std::string report = TempFolder::Read(path);
    EXPECT_NE(report.find("\nt_two "), std::string::npos) << report;
    EXPECT_NE(report.find("\nhelper_code "), std::string::npos) << report;
}

TEST_F(ProfilerTest, AReportThatCannotBeOpenedIsSaidAndProfilingGoesOn)
{
    const std::string path = folder.Root() + "/missing/folder/report.txt";
    Profiler::Init(path.c_str(), 0);
    Frame([&] { Scope(PROFILE_CODE, 1, 10); });
    Profiler::Dump();
    EXPECT_TRUE(console.Contains("...FAILED to open file\n"));
    Frame([] {});
    EXPECT_EQ(Profiler::FrameCount(), 2);
}

TEST_F(ProfilerTest, WriteDebugDataTwiceBetweenFramesSendsTheDataThenOneZero)
{
    testbuffers::RegisterOnce();
    Runner.version2Data = false;
    Profiler::Init(nullptr, 0);
    EXPECT_FALSE(Profiler::Enabled());
    Profiler::Enable(true);
    Frame([&] { Scope(PROFILE_BUILTIN, 3, 250); });
    int32_t index = Buffer_Create(16, buffer_grow, 1);
    IBuffer* buffer = Buffer_Get(index);
    Profiler::WriteDebugData(buffer);
    const int32_t first = buffer->position;
    // frame count, three times, node count, 3 nodes x 5 words, the frame flag, the frame words
    // (3 + 3 x 3)
    EXPECT_EQ(first, 4 * (1 + 3 + 1 + 15 + 1 + 12));
    auto word = [&](int32_t at)
    {
        uint32_t w = 0;
        for (int b = 3; b >= 0; --b)
            w = w << 8 | buffer->data[at + b];
        return w;
    };
    EXPECT_EQ(word(0), 1u);
    EXPECT_EQ(word(16), 3u);                     // nodes
    EXPECT_EQ(word(40), 600000u + 21u);          // DoAStep's combined id
    EXPECT_EQ(word(60), 3u);                     // the built-in's combined id
    EXPECT_EQ(word(64), 1u);                     // its calls
    EXPECT_EQ(word(68), 250u);                   // its time
    EXPECT_EQ(word(80), 1u);                     // per-frame records follow
    EXPECT_EQ(word(84 + 8), 3u);                 // the frame's node count
    Profiler::WriteDebugData(buffer);
    EXPECT_EQ(buffer->position, first + 4);
    EXPECT_EQ(word(first), 0u);
    Buffer_Delete(index);
}

TEST_F(ProfilerTest, PausingMidFrameStopsMeasuringAndPopOnAnEmptyStackDoesNothing)
{
    Profiler::Init(nullptr, 0);
    Profiler::Enable(true);
    Profiler::Pop();
    Profiler::BeginFrame();
    EXPECT_TRUE(ProfilerActive);
    Profiler::Pause(true);
    EXPECT_FALSE(ProfilerActive);
    Profiler::EndFrame();
    EXPECT_EQ(Profiler::FrameCount(), 0);
    Profiler::BeginFrame();
    EXPECT_FALSE(ProfilerActive);
    Profiler::EndFrame();
    Profiler::Pause(false);
    Frame([] {});
    EXPECT_EQ(Profiler::FrameCount(), 1);
    Profiler::Enable(false);
    EXPECT_FALSE(ProfilerActive);
}

// A break in the step's code pauses profiling at once: what was still open then (the code
// body, the step) records nothing of that frame, however long the game stands there; once
// resumed, the next frame is measured as usual.
TEST_F(ProfilerTest, ABreakInTheStepsCodeLeavesTheRestOfThatFrameUnmeasured)
{
    testbuffers::RegisterOnce();
    TestBytecode bc(R"(
.code held
    call.i t_one 0
    break 0
    call.i t_two 0
.code plain
    call.i t_one 0
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    Profiler::Init(nullptr, 0);
    Profiler::Enable(true);
    // A frame as the frame loop brackets it: the step is measured when profiling is active as
    // it begins.
    const auto frameRunning = [&](const char* code, int64_t afterCode)
    {
        Profiler::BeginFrame();
        const bool stepProfiled = ProfilerActive;
        if (stepProfiled) Profiler::BeginStep();
        clock.Advance(1000);
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        CCode body(bc.CodeIndex(code), 0);
        Code_Execute(nullptr, nullptr, &body, &result, 0);
        ScriptValue_Release(&result);
        clock.Advance(afterCode);
        if (stepProfiled) Profiler::EndStep();
        Profiler::EndFrame();
    };
    frameRunning("held", 5000000);
    EXPECT_TRUE(Profiler::Paused());
    EXPECT_EQ(Profiler::FrameCount(), 0);
    const int32_t step = testprofiler::Child(0, testprofiler::Key(PROFILE_REGION, PROFILE_DO_A_STEP));
    ASSERT_GT(step, 0);
    const int32_t held = testprofiler::Child(step, testprofiler::Key(PROFILE_CODE, bc.CodeIndex("held")));
    ASSERT_GT(held, 0);
    const int32_t one = testprofiler::Child(held, testprofiler::Key(PROFILE_BUILTIN, BuiltinRow("t_one")));
    ASSERT_GT(one, 0);
    EXPECT_EQ(Profiler::Nodes()[static_cast<size_t>(one)].calls, 1u); // before the break
    EXPECT_EQ(Profiler::Nodes()[static_cast<size_t>(held)].calls, 0u);
    EXPECT_EQ(Profiler::Nodes()[static_cast<size_t>(step)].calls, 0u);
    EXPECT_EQ(testprofiler::Child(held, testprofiler::Key(PROFILE_BUILTIN, BuiltinRow("t_two"))), -1);

    Profiler::Pause(false); // the debugger resumes the game
    frameRunning("plain", 2000);
    EXPECT_EQ(Profiler::FrameCount(), 1);
    EXPECT_EQ(Profiler::Nodes()[static_cast<size_t>(step)].calls, 1u);
    EXPECT_EQ(Profiler::Nodes()[static_cast<size_t>(step)].totalTime, 3000u);
    // The totals the debugger is sent hold the measured frame alone: 3 ms of step.
    int32_t index = Buffer_Create(16, buffer_grow, 1);
    IBuffer* buffer = Buffer_Get(index);
    Profiler::WriteDebugData(buffer);
    float stepMs = 0.0f;
    std::memcpy(&stepMs, buffer->data + 8, 4);
    EXPECT_FLOAT_EQ(stepMs, 3.0f);
    Buffer_Delete(index);
}

// The runner's frames on the injected clock: a report after 10 s, another after 20 s, and the
// last one when the main loop ends.
TEST(ProfilerInARun, ProfileDumpWritesEveryIntervalAndOnceAtTheEnd)
{
    TestClock clock;
    TempFolder folder;
    CapturedConsole console;
    const std::string report = folder.Root() + "/profile.txt";
    // The game data allows debugging (its header's first byte is 0).
    EXPECT_EQ(TestRunner_RunGame(folder, "ProfiledGame", [] {}, [](GameDataDescription& d) { d.general.noDebugger = 0; },
                                 {"-profiledump", report, "10"}, 750),
              0);
    // 750 frames at the game's 30 a second: the clock has passed 20 s and not 30 s.
    EXPECT_GT(clock.Now(), 20000000);
    EXPECT_LT(clock.Now(), 30000000);
    size_t dumps = 0;
    for (size_t at = 0; (at = console.Text().find("Dumping profile data to " + report, at)) != std::string::npos; ++at)
        ++dumps;
    EXPECT_EQ(dumps, 3u) << console.Text().substr(0, 2000);
    std::vector<std::string> lines = Lines(TempFolder::Read(report));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "data.win (Win32)");
    EXPECT_EQ(lines[2].substr(0, 12), "Frame Count:");
    EXPECT_NE(TempFolder::Read(report).find("[DoAStep]"), std::string::npos);
    EXPECT_NE(TempFolder::Read(report).find("[DrawTheRoom]"), std::string::npos);
    EXPECT_FALSE(Profiler::Initialised());
}

// The last report is written after the game-end work: the room-end and game-end events that
// run when the main loop has ended are in it beside the step's code.
TEST(ProfilerInARun, TheLastReportHoldsTheRoomEndAndGameEndEvents)
{
    TestClock clock;
    TempFolder folder;
    CapturedConsole console;
    const std::string report = folder.Root() + "/profile.txt";
    const char* const source = R"(
.code obj_profiled_Step_0
    push.i 1
    popz.i
.code obj_profiled_Other_5
    push.i 2
    popz.i
.code obj_profiled_Other_3
    push.i 3
    popz.i
)";
    std::string error;
    const int rc = TestRunner_RunGame(
        folder, "ProfiledGameEnd", [] {},
        [&](GameDataDescription& d) {
            d.codes.clear();
            ASSERT_TRUE(Asm_Assemble(source, &d, &error)) << error;
            d.general.noDebugger = 0;
            d.rooms[0].creationCode = -1;
            GDObject profiled;
            profiled.name = "obj_profiled";
            profiled.events = {GDEvent{3, 0, {Asm_CodeIndex(d, "obj_profiled_Step_0")}},
                               GDEvent{7, 5, {Asm_CodeIndex(d, "obj_profiled_Other_5")}},
                               GDEvent{7, 3, {Asm_CodeIndex(d, "obj_profiled_Other_3")}}};
            d.objects = {profiled};
            GDRoomInstance placed;
            placed.object = 0;
            placed.id = 100001;
            d.rooms[0].instances = {placed};
        },
        {"-profiledump", report, "0"}, 3);
    EXPECT_EQ(rc, 0) << console.Text().substr(0, 2000);
    const std::string text = TempFolder::Read(report);
    EXPECT_NE(text.find("\nobj_profiled_Step_0 "), std::string::npos) << text;
    EXPECT_NE(text.find("\nobj_profiled_Other_5 "), std::string::npos) << text;
    EXPECT_NE(text.find("\nobj_profiled_Other_3 "), std::string::npos) << text;
    EXPECT_FALSE(Profiler::Initialised());
}
} // namespace
