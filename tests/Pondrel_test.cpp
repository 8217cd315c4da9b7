// The process entry run in this process on a written game: the set-up's step log, game_end's
// exit code, a missing game file, the '@' file mover, the command line and automated runs.
#include "Pondrel.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Files/Function/Function_Game.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/IO/IO_Events.h"
#include "Files/IO/IO_Pointer.h"
#include "Files/IO/IO_Record.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Files/Support/Win32/Support_DLLM.h"
#include "Files/Code/Code_Load.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Physics/PhysicsFixture_Class.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "host/gfx/gfx_null.h"
#include "host/particles/particles.h"
#include "host/os/os_process.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/Buffer/IBuffer.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestValues.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestEnvVar.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestRunner.h"

using testvalues::Real;
using testvalues::Str;

namespace
{
constexpr int32_t ROOM_CREATION = 3;

// Whether the device's output can wait for vertical blanks.
bool g_verticalBlanks = true;

gfx::GfxDevice* MakeNull()
{
    gfx::NullDeviceOptions options;
    options.containingOutputResult = g_verticalBlanks ? gfx::kOk : gfx::kErrUnsupported;
    options.refreshRate = 60.0f;
    return gfx::CreateNullDevice(options);
}

size_t Occurrences(const std::string& text, const std::string& piece)
{
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

int NoBox(const char*)
{
    return 0;
}

// Runs the runner in this process on a game written into a temporary game folder.
class RunnerProcess : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("PONDREL_EXIT_AFTER_FRAMES", "3", 1);
        unsetenv("PONDREL_SCREENSHOT");
        TestDisplay_Reset();
        g_verticalBlanks = true;
        GR_Display_SetDeviceFactory(MakeNull, false);
        ShowMessageBox_SetHook(NoBox);
        Runner = RunnerGlobals{};
        CommandLine_Reset();
        SteamSwitch = false; // once on it stays on for the process
    }
    void TearDown() override
    {
        unsetenv("PONDREL_EXIT_AFTER_FRAMES");
        ShowMessageBox_SetHook(nullptr);
        TestRunner_ResetAfterRun();
    }

    // One room with a creation code and one instance-less object; change edits the
    // description before it is written.
    std::string WriteGame(const std::function<void(GameDataDescription&)>& change = nullptr)
    {
        GameDataDescription d = TestGameData::DescribeOneRoom(64, 48, "rm_only", ROOM_CREATION);
        if (change) change(d);
        std::vector<uint8_t> image = GameData_Write(d);
        std::string path = folder.Game() + "/data.win";
        TempFolder::Write(path, std::string(image.begin(), image.end()));
        return path;
    }

    int Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), "pondrel");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        return Pondrel_Main(static_cast<int>(argv.size()), argv.data());
    }

    TempFolder folder;
    TestCode code;
    CapturedConsole console;
    ExitRecorder exits;
    TestGameData game;
};
} // namespace

TEST_F(RunnerProcess, DebugOutputLogsEveryStepInOrderAndTheGameRuns)
{
    std::string path = WriteGame();
    EXPECT_EQ(Run({"-game", path, "-debugoutput", folder.Root() + "/debug.txt"}), 0);
    EXPECT_FALSE(exits.Exited());
    EXPECT_EQ(code.Functions(), std::vector<int32_t>{ROOM_CREATION});

    const char* steps[] = {"Create Error Form\n",
                           "*     Tobrin Games Runner v1.0(999)[r0]    *\n",
                           "RunnerLoadGame: " /* the path follows */,
                           "TBG Game launching. Game file: ",
                           "Get Resolution\n",
                           "InitPSLFunctions\n",
                           "Game..\n",
                           "Tobrin..\n",
                           "Fini\n",
                           "Create Window\n",
                           "Init Graphics\n",
                           "GR_D3D_Init()\n",
                           "IO Init\n",
                           "Process Messages\n",
                           "Splash!\n",
                           "Start Frame\n",
                           "Part Create Textures\n",
                           "Debug Init Remote Interface\n",
                           "VM Init\n",
                           "Create Score Form\n",
                           "Create Load Form\n",
                           "Do The Work\n",
                           "LoadGameData()\n",
                           "initialise everything!\n",
                           "PrepareGame()\n",
                           "Finished PrepareGame() \n",
                           "Run_Start\n",
                           "Entering main loop.\n"};
    const std::string& text = console.Text();
    size_t at = 0;
    for (const char* step : steps)
    {
        size_t found = text.find(step, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << step << "\n" << text;
        at = found + 1;
    }
    // The game file was made absolute and kept as the first game file of the process.
    EXPECT_TRUE(console.Contains("RunnerLoadGame() - " + path + "\n"));
    EXPECT_EQ(Runner.firstGameFilePath, path);
    // The set-up marked this thread, and only this one, as the main thread.
    EXPECT_TRUE(Runner_IsMainThread());
    bool other = true;
    std::thread([&] { other = Runner_IsMainThread(); }).join();
    EXPECT_FALSE(other);
}

TEST_F(RunnerProcess, StepLinesAppearOnlyWithDebugOutput)
{
    EXPECT_EQ(Run({"-game", WriteGame()}), 0);
    EXPECT_FALSE(console.Contains("Create Error Form"));
    EXPECT_TRUE(console.Contains("Entering main loop.\n")); // the debug console still writes
}

TEST_F(RunnerProcess, GameEndInRoomCreationCodeGivesTheExitCode)
{
    static ScriptValue seven;
    ScriptValue_SetReal(&seven, 7.0);
    code.SetAction(ROOM_CREATION, [](CInstance*, CInstance*) { Game_EndDirect(1, &seven); });
    setenv("PONDREL_EXIT_AFTER_FRAMES", "1000", 1); // the game ends itself long before
    EXPECT_EQ(Run({"-game", WriteGame()}), 7);
    EXPECT_FALSE(exits.Exited());
}

// A headless run ends the process as soon as the first room's creation code has run, with the
// exit code that game_end gave.
TEST_F(RunnerProcess, AHeadlessRunEndsAfterTheRoomCreationCode)
{
    static ScriptValue five;
    ScriptValue_SetReal(&five, 5.0);
    code.SetAction(ROOM_CREATION, [](CInstance*, CInstance*) { Game_EndDirect(1, &five); });
    setenv("PONDREL_EXIT_AFTER_FRAMES", "1000", 1);
    Run({"-game", WriteGame(), "-headless"});
    EXPECT_EQ(exits.Codes(), std::vector<int>{5});
}

// The start-up gates the mouse pass on the window-visible flag: installed by the time the
// game's first room starts, and following the flag.
TEST_F(RunnerProcess, StartUpGatesTheMousePassOnTheWindowVisibleFlag)
{
    Input_EventsReset();
    static bool installed, shownVisible, hiddenVisible;
    installed = shownVisible = false;
    hiddenVisible = true;
    code.SetAction(ROOM_CREATION,
                   [](CInstance*, CInstance*)
                   {
                       installed = InputEvents.windowVisible != nullptr;
                       if (!installed) return;
                       shownVisible = InputEvents.windowVisible();
                       Window_Visible = false;
                       hiddenVisible = InputEvents.windowVisible();
                       Window_Visible = true;
                   });
    EXPECT_EQ(Run({"-game", WriteGame()}), 0);
    EXPECT_TRUE(installed);
    EXPECT_TRUE(shownVisible);
    EXPECT_FALSE(hiddenVisible);
    Input_EventsReset();
}

TEST_F(RunnerProcess, ExitPathRunsTheReturnGameInASecondTurn)
{
    std::string first = WriteGame();
    std::string second = folder.Game() + "/return.win";
    TempFolder::Write(second, TempFolder::Read(first));
    EXPECT_EQ(Run({"-game", first, "-exit", second, "-debugoutput", folder.Root() + "/d.txt"}), 0);
    // Every subsystem was shut down and started again: the second game ran as the first did.
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{ROOM_CREATION, ROOM_CREATION}));
    EXPECT_TRUE(console.Contains("RunnerLoadGame() - " + second + "\n"));
    EXPECT_FALSE(Runner.relaunchFlag);
    EXPECT_EQ(Runner.firstGameFilePath, first);
    EXPECT_EQ(GlobalObject, nullptr); // deleted at the end of each turn, made again by the load
}

// A game launched to return that ends through a fatal error hands over to the game it returns
// to, whose own errors are still reported: the relaunch clears the aborting state.
TEST_F(RunnerProcess, TheGameReturnedToAfterAFatalErrorReportsItsOwnErrors)
{
    static int turn;
    turn = 0;
    code.SetAction(ROOM_CREATION,
                   [](CInstance*, CInstance*)
                   {
                       if (++turn == 1)
                           VM_RuntimeError("first game fails");
                       else
                           Error_ReportAction("second game complains", false);
                   });
    DialogAnswer dialog(0); // continue
    std::string first = WriteGame();
    std::string second = folder.Game() + "/return.win";
    TempFolder::Write(second, TempFolder::Read(first));
    Run({"-game", first, "-exit", second});
    ASSERT_EQ(turn, 2);
    ASSERT_EQ(dialog.Shown().size(), 2u);
    EXPECT_NE(dialog.Shown()[0].find("first game fails"), std::string::npos);
    EXPECT_NE(dialog.Shown()[1].find("second game complains"), std::string::npos);
    EXPECT_TRUE(dialog.CanIgnore()[1]);
    EXPECT_TRUE(console.Contains("ERROR!!! :: "));
    EXPECT_NE(console.Text().find("second game complains"), std::string::npos);
    ASSERT_NE(error_last, nullptr);
    EXPECT_NE(std::string(error_last->text).find("second game complains"), std::string::npos);
    EXPECT_FALSE(exits.Exited());
}

TEST_F(RunnerProcess, MissingGameFileEndsWithCode1AfterTheMessage)
{
    std::string path = folder.Game() + "/absent.win";
    Run({"-game", path});
    EXPECT_EQ(exits.LastCode(), 1);
    EXPECT_TRUE(console.Contains("Unable to find game!!: " + path)) << console.Text();
    EXPECT_TRUE(code.Calls().empty());
}

TEST_F(RunnerProcess, GameDataThatFailsToLoadEndsWithCode1)
{
    // The first pass accepts the file; the chunk walk refuses the unknown chunk.
    std::string path = WriteGame([](GameDataDescription& d) { d.chunks.push_back(GDChunk{"ABCD", {1, 2, 3, 4}}); });
    EXPECT_EQ(Run({"-game", path}), 1);
    EXPECT_TRUE(console.Contains("Failed to load the game\n")) << console.Text();
    EXPECT_TRUE(code.Functions().empty());
    EXPECT_FALSE(exits.Exited());
}

// Skeleton sprites of the game data that cannot be read end the game once it is prepared, with
// one report counting them and naming the last one's reason; a game without such sprites runs.
TEST_F(RunnerProcess, UnreadableSkeletonSpritesEndTheGameWithOneReportAfterItIsPrepared)
{
    DialogAnswer dialog(0);
    GDSprite unknown;
    unknown.name = "spr_unknown_version";
    unknown.extended = true;
    unknown.kind = 2;
    unknown.body = {9, 9, 9, 9};
    GDSprite damaged = unknown;
    damaged.name = "spr_damaged_text";
    damaged.body = GD_SkeletonBlock(2, "{ not a skeleton", "page.png\nsize: 4,4\n", {});
    std::string path = WriteGame([&](GameDataDescription& d) { d.sprites = {unknown, damaged}; });
    EXPECT_EQ(Run({"-game", path}), 1) << console.Text();
    const std::string text = console.Text();
    const size_t report = text.find("ERROR!!! :: Spine Errors Detected: 2 errors found - last error:\n");
    ASSERT_NE(report, std::string::npos) << text;
    // The sprites' own lines come first, as the load met them; the last one's reason is the
    // reader's (the unknown version has none of its own).
    EXPECT_EQ(Occurrences(text.substr(0, report), "Spine Error Detected: "), 2u) << text;
    // Each sprite's line names it and gives its own reason, between two pairs of '!' rules.
    const std::string rules = std::string(77, '!') + "\n" + std::string(77, '!') + "\n";
    for (const char* line : {"Spine Error Detected: spr_unknown_version - the skeleton data is not valid\n",
                             "Spine Error Detected: spr_damaged_text - Skeleton text is not JSON\n"})
        EXPECT_NE(text.substr(0, report).find(rules + line + rules), std::string::npos) << line << text;
    EXPECT_EQ(text.find("last error:\nSkeleton text is not JSON\n see console output for further errors\n"),
              report + std::string("ERROR!!! :: Spine Errors Detected: 2 errors found - ").size())
        << text;
    ASSERT_EQ(dialog.Shown().size(), 1u);
    EXPECT_NE(dialog.Shown()[0].find("Spine Errors Detected: 2 errors found"), std::string::npos) << dialog.Shown()[0];
    EXPECT_FALSE(dialog.CanIgnore()[0]);

    // One unreadable sprite alone ends the game the same way, counted as one.
    console.Clear();
    TestRunner_ResetAfterRun();
    Runner = RunnerGlobals{};
    CommandLine_Reset();
    std::string one = WriteGame([&](GameDataDescription& d) { d.sprites = {damaged}; });
    EXPECT_EQ(Run({"-game", one}), 1) << console.Text();
    EXPECT_TRUE(console.Contains("ERROR!!! :: Spine Errors Detected: 1 errors found - last error:\n"
                                 "Skeleton text is not JSON\n"))
        << console.Text();

    // A game whose sprites all read starts with no such report (the count starts again).
    console.Clear();
    TestRunner_ResetAfterRun();
    Runner = RunnerGlobals{};
    CommandLine_Reset();
    Run({"-game", WriteGame()});
    EXPECT_FALSE(console.Contains("Spine Errors Detected")) << console.Text();
}

// A chunk the walk does not know, or a function chunk too short for its count, fails the load
// with the game file named first; the runner then shuts down in order (the gamepads are freed)
// instead of leaving the process from inside the walk.
TEST_F(RunnerProcess, FailuresOfTheChunkWalkNameTheGameFileAndShutDownInOrder)
{
    struct Case
    {
        GDChunk chunk;
        const char* said;
    } cases[] = {{{"ABCD", {1, 2, 3, 4}}, "unknown Chunk ABCD:1145258561\n"},
                 {{"FUNC", {1}},
                  "Chunk FUNC of the game data is damaged: its count does not fit its size of 1 bytes\n"},
                 {{"FUNC", {1, 0}},
                  "Chunk FUNC of the game data is damaged: its count does not fit its size of 2 bytes\n"},
                 {{"FUNC", {1, 0, 0}},
                  "Chunk FUNC of the game data is damaged: its count does not fit its size of 3 bytes\n"}};
    for (const Case& c : cases)
    {
        console.Clear();
        Runner = RunnerGlobals{};
        CommandLine_Reset();
        std::string path = WriteGame([&c](GameDataDescription& d) { d.chunks.push_back(c.chunk); });
        EXPECT_EQ(Run({"-game", path}), 1) << c.said;
        EXPECT_TRUE(console.Contains("Error on load of " + path + "\n" + c.said)) << console.Text();
        EXPECT_TRUE(console.Contains("Failed to load the game\n")) << c.said;
        EXPECT_FALSE(exits.Exited()) << c.said;
        EXPECT_EQ(Gamepad_SlotCount(), 0) << c.said;
        EXPECT_TRUE(code.Functions().empty()) << c.said;
    }
}

// A report that ends the game ends the process with 1: an extension whose initialisation
// function is missing stops the game before its first room.
TEST_F(RunnerProcess, AMissingExtensionInitialisationEndsTheGameWithCode1)
{
    setenv("PONDREL_EXIT_AFTER_FRAMES", "1000", 1); // the report ends the game long before
    std::string path = WriteGame([](GameDataDescription& d) {
        GDExtensionFile file;
        file.fileName = "absent.so";
        file.initialiseName = "no_such_init";
        d.extensions = {GDExtension{true, "Shop", "", "", {file}}};
    });
    EXPECT_EQ(Run({"-game", path, "-headless"}), 1);
    EXPECT_TRUE(console.Contains("Could not locate initialization function no_such_init")) << console.Text();
    EXPECT_TRUE(code.Functions().empty()); // no room started
}

// A room order that starts outside the room table leaves no game to run: it is refused at
// load, as a file without general information is, instead of running roomless frames.
TEST_F(RunnerProcess, ARoomOrderNamingNoRoomIsRefusedAtLoad)
{
    for (const std::vector<int32_t>& order : {std::vector<int32_t>{}, std::vector<int32_t>{5}, std::vector<int32_t>{1},
                                               std::vector<int32_t>{-1, 0}})
    {
        SCOPED_TRACE(order.size());
        console.Clear();
        Runner = RunnerGlobals{};
        CommandLine_Reset();
        Error_Reset(); // each run is a process of its own
        const int32_t expected = order.empty() ? -1 : order[0];
        std::string path = WriteGame([&](GameDataDescription& d) { d.general.roomOrder = order; });
        const size_t exited = exits.Codes().size();
        Run({"-game", path, "-headless"});
        ASSERT_EQ(exits.Codes().size(), exited + 1);
        EXPECT_EQ(exits.LastCode(), 1);
        EXPECT_TRUE(console.Contains("Cannot start room " + std::to_string(expected) + ": the room order names no room"))
            << console.Text();
        EXPECT_FALSE(console.Contains("Entering main loop."));
        EXPECT_TRUE(code.Functions().empty());
    }
}

namespace
{
// What the engine still holds when a refused file ends the process.
int32_t g_slotsAtExit = -1;
size_t g_groupsAtExit = 0;
void RecordHeldAtExit(int)
{
    g_slotsAtExit = Gamepad_SlotCount();
    g_groupsAtExit = g_AudioGroups.size();
}
} // namespace

// A file refused after its audio groups were read ends the process at once: the gamepads and
// the audio groups are freed before it ends, so a leak checker has nothing of theirs to report.
TEST_F(RunnerProcess, AnEarlyExitFreesTheGamepadsAndTheAudioGroupsFirst)
{
    std::string path = WriteGame([](GameDataDescription& d) {
        d.audioGroups = {"audiogroup_default", "audiogroup_music"};
        d.general.roomOrder = {};
    });
    g_slotsAtExit = -1;
    g_groupsAtExit = 99;
    OS_SetExitHook(RecordHeldAtExit);
    Run({"-game", path, "-headless"});
    EXPECT_EQ(g_slotsAtExit, 0);
    EXPECT_EQ(g_groupsAtExit, 0u);
    // Once the runner has returned, an exit frees nothing of its own: slots made afterwards stay.
    Gamepad_SetCount(2);
    OS_ExitProcess(0);
    EXPECT_EQ(g_slotsAtExit, 2);
    OS_SetExitHook(nullptr);
    Gamepad_ResetState();
}

// Empty chunks have nothing to read: no line each, one line with their count, and the game runs.
TEST_F(RunnerProcess, EmptyChunksAreCountedInOneLine)
{
    std::string path = WriteGame([](GameDataDescription& d) {
        for (int i = 0; i < 3000; ++i)
            d.chunks.push_back(GDChunk{i % 2 ? "HELP" : "ABCD", {}});
        d.chunks.push_back(GDChunk{"DAFL", {1, 2, 3, 4}}); // a reader between the runs
        for (int i = 0; i < 7; ++i)
            d.chunks.push_back(GDChunk{"HELP", {}});
    });
    EXPECT_EQ(Run({"-game", path, "-debugoutput", folder.Root() + "/debug.txt"}), 0);
    EXPECT_EQ(code.Functions(), std::vector<int32_t>{ROOM_CREATION});
    EXPECT_EQ(Occurrences(console.Text(), "3007 empty chunks\n"), 1u) << console.Text();
    EXPECT_FALSE(console.Contains("Process Chunk: HELP"));
    EXPECT_FALSE(console.Contains("Process Chunk: ABCD"));
    EXPECT_TRUE(console.Contains("Process Chunk: DAFL   4\n"));
}

namespace
{
// Stands for a SIGTERM that comes while the game file is read.
void TerminateWhileLoading(CompiledCodeDescriptor*)
{
    std::raise(SIGTERM);
}
} // namespace

// A SIGTERM while the game loads ends the load and the process (128 + 15) instead of waiting
// for the frame loop; afterwards SIGTERM is handled as before.
TEST_F(RunnerProcess, ASigtermWhileLoadingEndsTheProcess)
{
    struct sigaction before;
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &before), 0);
    std::string path = WriteGame();
    CompiledCode_SetFiller(TerminateWhileLoading);
    const int rc = Run({"-game", path, "-headless"});
    CompiledCode_SetFiller(nullptr);
    EXPECT_EQ(rc, 143);
    EXPECT_TRUE(console.Contains("Loading stopped: the process was asked to end\n")) << console.Text();
    EXPECT_FALSE(console.Contains("Failed to load the game"));
    EXPECT_FALSE(console.Contains("Entering main loop."));
    EXPECT_TRUE(code.Functions().empty());
    struct sigaction after;
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST_F(RunnerProcess, WithoutVerticalBlankWaitsSleepTimingIsChosenOnceAtTheFirstFrame)
{
    g_verticalBlanks = false;
    setenv("PONDREL_EXIT_AFTER_FRAMES", "5", 1);
    EXPECT_EQ(Run({"-game", WriteGame()}), 0);
    EXPECT_EQ(Occurrences(console.Text(), "Vsync timing not supported in this output configuration - reverting to "
                                          "sleep-based timing\n"),
              1u)
        << console.Text();
    EXPECT_TRUE(g_Display.vsyncFallback);
}

TEST_F(RunnerProcess, AWindowLargerThanTheDeviceCanMakeIsHeldToItsLimitAndSaidOnce)
{
    // A side past the int range is as large as the device allows, never negative; a side of 0
    // is 1.
    struct Case
    {
        uint32_t width, height;
        const char* said;
    } cases[] = {
        {70000, 48, "The window size 70000x48 is larger than the graphics device can make; using 16384x48\n"},
        {0xFFFFFFFFu, 0,
         "The window size 2147483647x1 is larger than the graphics device can make; using 16384x1\n"}};
    for (const Case& c : cases)
    {
        console.Clear();
        code.ClearCalls();
        TestDisplay_Reset();
        Runner = RunnerGlobals{};
        CommandLine_Reset();
        setenv("PONDREL_EXIT_AFTER_FRAMES", "4", 1);
        std::string path = WriteGame(
            [&c](GameDataDescription& d)
            {
                d.general.width = c.width;
                d.general.height = c.height;
            });
        EXPECT_EQ(Run({"-game", path}), 0) << c.width;
        EXPECT_EQ(Occurrences(console.Text(), c.said), 1u) << console.Text();
        EXPECT_FALSE(console.Contains("Cannot free this surface"));
        EXPECT_EQ(code.Functions(), std::vector<int32_t>{ROOM_CREATION}) << c.width;
    }
}

TEST_F(RunnerProcess, MessageBoxesArePrintedWithoutADisplayOrWhenHeadless)
{
    ShowMessageBox_SetHook(nullptr); // the runner's own box
    std::string path = folder.Game() + "/absent.win";
    for (bool headless : {false, true})
    {
        CommandLine_Reset();
        Runner = RunnerGlobals{};
        std::vector<std::string> args = {"-game", path};
        if (headless) args.push_back("-headless");
        testing::internal::CaptureStderr();
        Run(args);
        std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_NE(printed.find("Unable to find game!!: " + path + "\n"), std::string::npos) << printed;
    }
    EXPECT_EQ(exits.Codes(), (std::vector<int>{1, 1}));
}

TEST_F(RunnerProcess, MalformedOptionsFileIsReadWithoutHarm)
{
    std::string path = WriteGame();
    std::string options = "[Windows]\nSleepMargin=" + std::string(5000, '9') + "\n[DEFAULT\nDebug=" +
                          std::string(10000, 'x') + "\n\x01\xff[[]]==\n[DEFAULT]\nTrace=1\n=\n";
    options.push_back('\0');
    options += "ignored after the NUL";
    TempFolder::Write(folder.Game() + "/options.ini", options);
    EXPECT_EQ(Run({"-game", path}), 0);
    EXPECT_EQ(code.Functions(), std::vector<int32_t>{ROOM_CREATION});
}

namespace
{
// Calls a built-in by name as compiled game code does, with real or text arguments.
void CallBuiltin(const char* name, CInstance* self, ScriptValue* result, std::vector<ScriptValue> args)
{
    int32_t id;
    ASSERT_TRUE(Function_Find(name, &id)) << name;
    std::vector<ScriptValue*> pointers;
    for (ScriptValue& a : args)
        pointers.push_back(&a);
    VM_CallBuiltin(self, self, result, static_cast<int>(args.size()), id, pointers.data());
    for (ScriptValue& a : args)
        ScriptValue_Release(&a);
}
} // namespace

TEST_F(RunnerProcess, GlobalInitialisationCodesRunBeforeTheFirstRoomAndSetItsGlobals)
{
    constexpr int32_t FIRST_INIT = 5, SECOND_INIT = 6;
    static double seen;
    seen = -1.0;
    code.SetAction(FIRST_INIT,
                   [](CInstance* self, CInstance*)
                   {
                       ScriptValue ignored;
                       ScriptValue_SetUndefined(&ignored);
                       CallBuiltin("variable_global_set", self, &ignored, {Str("gate"), Real(40.0)});
                   });
    code.SetAction(SECOND_INIT,
                   [](CInstance* self, CInstance*)
                   {
                       ScriptValue value, ignored;
                       ScriptValue_SetUndefined(&value);
                       ScriptValue_SetUndefined(&ignored);
                       CallBuiltin("variable_global_get", self, &value, {Str("gate")});
                       CallBuiltin("variable_global_set", self, &ignored,
                                   {Str("gate"), Real(ScriptValue::ToReal(&value) + 1.0)});
                       ScriptValue_Release(&value);
                   });
    code.SetAction(ROOM_CREATION,
                   [](CInstance* self, CInstance*)
                   {
                       ScriptValue value;
                       ScriptValue_SetUndefined(&value);
                       CallBuiltin("variable_global_get", self, &value, {Str("gate")});
                       seen = ScriptValue::ToReal(&value);
                       ScriptValue_Release(&value);
                   });
    std::string path = WriteGame([](GameDataDescription& d) { d.globalInit = {FIRST_INIT, SECOND_INIT}; });
    EXPECT_EQ(Run({"-game", path}), 0);
    // Each code ran once, in list order, before the room's creation code read their result.
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{FIRST_INIT, SECOND_INIT, ROOM_CREATION}));
    EXPECT_EQ(seen, 41.0);
}

// The temporary folder is read at start-up: the game's first room already sees it.
TEST_F(RunnerProcess, TheTemporaryFolderIsReadAtStartUp)
{
    TestEnvVar tmp("TMPDIR", (folder.Root() + "/scratch").c_str());
    static std::string seen;
    seen = "<not read>";
    code.SetAction(ROOM_CREATION,
                   [](CInstance* self, CInstance*)
                   {
                       ScriptValue value;
                       ScriptValue_SetUndefined(&value);
                       Variable_GetValue(self, Variable_BuiltIn_Find("temp_directory"), ARRAY_INDEX_NONE,
                                         &value);
                       const char* text = ScriptValue_GetStringText(&value);
                       seen = text ? text : "<no text>";
                       ScriptValue_Release(&value);
                   });
    EXPECT_EQ(Run({"-game", WriteGame()}), 0);
    EXPECT_EQ(seen, folder.Root() + "/scratch");
}

TEST_F(RunnerProcess, VersionTwoDataIsPacedByTheGameSpeedNotTheRoomSpeed)
{
    TestClock clock; // the frame waits are recorded, not slept
    setenv("PONDREL_EXIT_AFTER_FRAMES", "30", 1);
    std::string path = WriteGame(
        [](GameDataDescription& d)
        {
            d.general.major = 2;
            d.general.gameSpeed = 60.0f;
            d.rooms[0].speed = 10;
        });
    EXPECT_EQ(Run({"-game", path}), 0);
    // 30 frames at 60 a second take half a second of the game's time, not three seconds.
    EXPECT_EQ(g_TargetFrameRate, 60);
    EXPECT_LT(clock.Now(), 1000000) << "the loop waited as if each frame lasted a tenth of a second";
}

TEST_F(RunnerProcess, SteamOnTheCommandLineLeavesOutTheCallingConventionConstants)
{
    static bool cdecl = true, stdcall = true;
    code.SetAction(ROOM_CREATION,
                   [](CInstance*, CInstance*)
                   {
                       cdecl = Constant_FindValue("dll_cdecl") != nullptr;
                       stdcall = Constant_FindValue("dll_stdcall") != nullptr;
                   });
    EXPECT_EQ(Run({"-game", WriteGame(), "-steam"}), 0);
    EXPECT_FALSE(cdecl);
    EXPECT_FALSE(stdcall);
}

TEST_F(RunnerProcess, WithoutSteamTheCallingConventionConstantsAreThere)
{
    static bool cdecl;
    cdecl = false;
    code.SetAction(ROOM_CREATION,
                   [](CInstance*, CInstance*) { cdecl = Constant_FindValue("dll_cdecl") != nullptr; });
    EXPECT_EQ(Run({"-game", WriteGame()}), 0);
    EXPECT_TRUE(cdecl);
}

// The constants are registered before a turn reads its game data, so the first turn sees
// them as for older data; a relaunch turn sees them as the newer data of the first game left
// the switch, even when the game it runs is of the older format.
TEST_F(RunnerProcess, NewerDataOfAFirstGameKeepsItsConstantsForTheRelaunchedOlderGame)
{
    struct Turn
    {
        bool version2, linear, preCreate;
    };
    static std::vector<Turn> turns;
    turns.clear();
    code.SetAction(ROOM_CREATION,
                   [](CInstance*, CInstance*)
                   {
                       turns.push_back(Turn{Runner.version2Data, Constant_FindValue("tf_linear") != nullptr,
                                            Constant_FindValue("ev_pre_create") != nullptr});
                   });
    // The older game is written first and set aside: both are written to the same file name.
    const std::string second = folder.Game() + "/return.win";
    TempFolder::Write(second, TempFolder::Read(WriteGame([](GameDataDescription& d) { d.general.major = 1; })));
    const std::string first = WriteGame([](GameDataDescription& d) { d.general.major = 2; });
    EXPECT_EQ(Run({"-game", first, "-exit", second}), 0);
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_TRUE(turns[0].version2);
    EXPECT_FALSE(turns[0].linear);
    EXPECT_FALSE(turns[0].preCreate);
    EXPECT_TRUE(turns[1].version2) << "the older game of the second turn cleared the switch";
    EXPECT_TRUE(turns[1].linear);
    EXPECT_TRUE(turns[1].preCreate);
}

TEST_F(RunnerProcess, ARelaunchFreesTheStandardObjectsOfTheFirstLoadAndBuildsNewOnes)
{
    struct Turn
    {
        int32_t liveObjects;
        bool markedPrototype;
    };
    static std::vector<Turn> turns;
    turns.clear();
    code.SetAction(ROOM_CREATION,
                   [](CInstance*, CInstance*)
                   {
                       ASSERT_NE(JS_ObjectPrototype, nullptr);
                       ScriptValue mark;
                       ScriptValue_InitUnset(&mark);
                       JS_GetProperty(JS_ObjectPrototype, &mark, "first_turn_mark");
                       turns.push_back(Turn{GC_SlotTable.count, mark.kind != VALUE_KIND_UNSET});
                       // The first turn marks its Object.prototype: a prototype of the second
                       // turn that carries the mark would be the first turn's.
                       ScriptValue_SetReal(&mark, 1);
                       JS_Put(JS_ObjectPrototype, &mark, "first_turn_mark", false);
                   });
    const std::string first = WriteGame([](GameDataDescription& d) { d.general.flags |= GAMEINFO_FLAG_GENERATIONAL_GC; });
    const std::string second = folder.Game() + "/return.win";
    TempFolder::Write(second, TempFolder::Read(first));
    EXPECT_EQ(Run({"-game", first, "-exit", second}), 0);
    ASSERT_EQ(turns.size(), 2u);
    // Nothing of the first load is left: the second turn starts with as many live script
    // objects as the first, and its standard objects are new.
    EXPECT_EQ(turns[1].liveObjects, turns[0].liveObjects);
    EXPECT_GT(turns[0].liveObjects, 0);
    EXPECT_FALSE(turns[0].markedPrototype);
    EXPECT_FALSE(turns[1].markedPrototype);
    EXPECT_EQ(GlobalObject, nullptr);
    EXPECT_EQ(JS_ObjectPrototype, nullptr);
    EXPECT_EQ(GC_SlotTable.count, 0);
}

TEST_F(RunnerProcess, GameRestartPutsTheRenderStatesBackToTheirDefaults)
{
    struct Seen
    {
        int32_t srcBlend, destBlend, alphaTest, fog, depth;
        bool fogSetting, interpolation;
    };
    static std::vector<Seen> seen;
    seen.clear();
    code.SetAction(ROOM_CREATION,
                   [](CInstance* self, CInstance*)
                   {
                       seen.push_back(Seen{GR_RenderState_Get(GR_RS_SRCBLEND), GR_RenderState_Get(GR_RS_DESTBLEND),
                                           GR_RenderState_Get(GR_RS_ALPHATESTENABLE),
                                           GR_RenderState_Get(GR_RS_FOGENABLE), g_RenderStates.depth,
                                           GR_GetFogSettings().enable, GR_GetTextureInterpolation()});
                       if (seen.size() > 1) return;
                       // The first run changes the states and restarts the game.
                       GR_StatePush();
                       GR_SetBlendModePreset(1); // additive
                       GR_SetAlphaTestEnable(true);
                       GR_SetFog(true, 0x00FF00, 10, 100);
                       GR_SetTextureInterpolation(true);
                       GR_StatePush();
                       ScriptValue ignored;
                       ScriptValue_SetUndefined(&ignored);
                       CallBuiltin("game_restart", self, &ignored, {});
                   });
    EXPECT_EQ(Run({"-game", WriteGame()}), 0);
    ASSERT_EQ(seen.size(), 2u);
    const Seen& fresh = seen[0];
    const Seen& restarted = seen[1];
    EXPECT_EQ(restarted.srcBlend, fresh.srcBlend);
    EXPECT_EQ(restarted.destBlend, fresh.destBlend);
    EXPECT_EQ(restarted.alphaTest, fresh.alphaTest);
    EXPECT_EQ(restarted.fog, fresh.fog);
    EXPECT_FALSE(restarted.fogSetting);
    EXPECT_EQ(restarted.depth, 0);
    // Texture interpolation follows the game's option (off here) at every start.
    EXPECT_FALSE(fresh.interpolation);
    EXPECT_FALSE(restarted.interpolation);
    EXPECT_EQ(fresh.srcBlend, GR_RenderState_Default(GR_RS_SRCBLEND));
    EXPECT_EQ(fresh.alphaTest, GR_RenderState_Default(GR_RS_ALPHATESTENABLE));
}

// game_restart leaves the corner-id switch as the game set it and keeps the texture values
// handed out before it, since the page entries they name stay; the end of the turn puts both
// back.
TEST_F(RunnerProcess, GameRestartKeepsTheCornerIdSwitchAndTextureValues)
{
    struct Seen
    {
        bool cornerIds;
        TexturePageEntry* resolved;
    };
    static std::vector<Seen> restartSeen;
    static TexturePageEntry restartEntry{};
    static int64_t restartHandle = -1;
    restartSeen.clear();
    code.SetAction(ROOM_CREATION,
                   [](CInstance* self, CInstance*)
                   {
                       restartSeen.push_back(
                           Seen{GR_Quad_GetCornerIds(), GR_Texture_ResolveValue(restartHandle).entry});
                       if (restartSeen.size() > 1) return;
                       ScriptValue ignored;
                       ScriptValue_SetUndefined(&ignored);
                       CallBuiltin("shader_enable_corner_id", self, &ignored, {Real(1.0)});
                       restartHandle = GR_PageEntry_GetHandle(&restartEntry);
                       CallBuiltin("game_restart", self, &ignored, {});
                   });
    EXPECT_EQ(Run({"-game", WriteGame()}), 0);
    ASSERT_EQ(restartSeen.size(), 2u);
    EXPECT_FALSE(restartSeen[0].cornerIds);
    EXPECT_TRUE(restartSeen[1].cornerIds);
    EXPECT_EQ(restartSeen[1].resolved, &restartEntry);
    // The turn is over: the switch is off and the number names nothing.
    EXPECT_FALSE(GR_Quad_GetCornerIds());
    EXPECT_EQ(GR_Texture_ResolveValue(restartHandle).kind, GR_TextureValueKind::Illegal);
}

TEST(RunnerCommandLine, ArgumentsRoundTripThroughTheReaderWithoutOverflow)
{
    CommandLine_Reset();
    Runner = RunnerGlobals{};
    std::string longValue(10000, 'v');
    std::vector<std::string> args = {"/opt/my runner/pondrel", "-game", "/games/a b/da\"ta.win", "", "-exit",
                                     longValue};
    for (int i = 0; i < 200; ++i)
        args.push_back("p" + std::to_string(i));
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    std::string line = Runner_BuildCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(line.substr(0, 58), "\"/opt/my runner/pondrel\" -game \"/games/a b/da\"\"ta.win\" \"\" ");
    ParseCommandLine(line.c_str());
    EXPECT_EQ(Runner.gameFilePath, "/games/a b/da\"ta.win");
    // The over-long value is cut to the reader's token size; only the first 100 parameters are kept.
    EXPECT_EQ(Runner.exitGamePath, std::string(COMMANDLINE_TOKEN_SIZE - 1, 'v'));
    EXPECT_EQ(CommandLine_ParameterCount(), COMMANDLINE_MAX_PARAMETERS);
    CommandLine_Reset();
    Runner = RunnerGlobals{};
}

TEST(RunnerCommandLine, NamesWithBytesAbove127OrQuotesComeBackWhole)
{
    const std::string names[] = {"/jeux/été/jeu.win", "/g/\"quoted\" name/d.win", "/g/\"\"/x\"", "\"", "plain"};
    for (const std::string& name : names)
    {
        CommandLine_Reset();
        Runner = RunnerGlobals{};
        const char* argv[] = {"pondrel", "-game", name.c_str(), "-exit", name.c_str()};
        ParseCommandLine(Runner_BuildCommandLine(5, argv).c_str());
        EXPECT_EQ(Runner.gameFilePath, name);
        EXPECT_EQ(Runner.exitGamePath, name);
        EXPECT_EQ(CommandLine_ParameterCount(), 5) << name;

        // The relaunch line carries the name the same way.
        Runner_PrepareRelaunch();
        ParseCommandLine(Runner.commandLine.c_str());
        EXPECT_EQ(Runner.gameFilePath, name);
    }
    CommandLine_Reset();
    Runner = RunnerGlobals{};
}

// A backslash is an ordinary character of a Linux file name: a game in such a folder, or of
// such a name, is found where it is, and its options file beside it is read.
TEST_F(RunnerProcess, GamesWhosePathHoldsABackslashRunFromWhereTheyAre)
{
    std::string image = TempFolder::Read(WriteGame());
    for (const std::string& path : {folder.Game() + "/a\\b/data.win", folder.Game() + "/back\\slash.win"})
    {
        SCOPED_TRACE(path);
        Runner = RunnerGlobals{};
        CommandLine_Reset();
        code.ClearCalls();
        TempFolder::Write(path, image);
        const std::string options = path.substr(0, path.rfind('/') + 1) + "options.ini";
        TempFolder::Write(options, "[Windows]\n");
        EXPECT_EQ(Run({"-game", path, "-debugoutput", folder.Root() + "/debug.txt"}), 0);
        EXPECT_EQ(code.Functions(), std::vector<int32_t>{ROOM_CREATION});
        EXPECT_EQ(Runner.firstGameFilePath, path);
        EXPECT_TRUE(console.Contains("INIFile " + options + " Exists")) << console.Text();
    }
}

TEST_F(RunnerProcess, GamesInFoldersWithUtf8OrQuotedNamesRunAndRelaunch)
{
    std::string image = TempFolder::Read(WriteGame());
    std::string first = folder.Game() + "/été/jeu.win";
    std::string second = folder.Game() + "/\"retour\" à/data.win";
    TempFolder::Write(first, image);
    TempFolder::Write(second, image);
    EXPECT_EQ(Run({"-game", first, "-exit", second}), 0);
    // Both games ran: the first from the command line, the second from the relaunch line.
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{ROOM_CREATION, ROOM_CREATION}));
    EXPECT_EQ(Runner.firstGameFilePath, first);
    EXPECT_FALSE(exits.Exited());
}

// Each turn starts with no view snapshots: the second game's first room maps the pointer
// without the views the first game drew last.
TEST_F(RunnerProcess, ARelaunchedGameStartsWithoutTheViewsOfTheGameBefore)
{
    auto withView = [](int32_t xview)
    {
        return [xview](GameDataDescription& d)
        {
            GDRoomView view;
            view.visible = true;
            view.xview = xview;
            view.wview = view.wport = 64;
            view.hview = view.hport = 48;
            d.general.major = 1; // views of their own, not cameras
            d.rooms[0].viewsEnabled = true;
            d.rooms[0].views = {view};
        };
    };
    std::string first = folder.Game() + "/first.win", second = folder.Game() + "/second.win";
    TempFolder::Write(first, TempFolder::Read(WriteGame(withView(1000))));
    TempFolder::Write(second, TempFolder::Read(WriteGame(withView(0))));
    static std::vector<int32_t> mouseX;
    mouseX.clear();
    code.SetAction(ROOM_CREATION, [](CInstance*, CInstance*) { mouseX.push_back(Window_MouseRoomX(0)); });
    EXPECT_EQ(Run({"-game", first, "-exit", second}), 0);
    EXPECT_EQ(mouseX, (std::vector<int32_t>{0, 0}));
    IO_PointerReset();
}

// An animation left open by the first game goes with its buffer: the relaunched game's
// buffer of the same id is not the animation's.
TEST_F(RunnerProcess, ARelaunchedGameFindsNoAnimationOfTheGameBefore)
{
    std::string first = folder.Game() + "/first.win", second = folder.Game() + "/second.win";
    TempFolder::Write(first, TempFolder::Read(WriteGame()));
    TempFolder::Write(second, TempFolder::Read(WriteGame()));
    static std::vector<double> seen;
    seen.clear();
    code.SetAction(ROOM_CREATION,
                   [](CInstance*, CInstance*)
                   {
                       if (seen.empty())
                       {
                           seen.push_back(testbuiltins::CallReal("gif_open",
                                                                 {testvalues::Real(8), testvalues::Real(8)}));
                           return;
                       }
                       const double buffer = testbuiltins::CallReal(
                           "buffer_create",
                           {testvalues::Real(16), testvalues::Real(buffer_grow), testvalues::Real(1)});
                       seen.push_back(buffer);
                       seen.push_back(testbuiltins::CallReal("gif_save_buffer", {testvalues::Real(seen[0])}));
                       seen.push_back(testbuiltins::CallReal("buffer_exists", {testvalues::Real(buffer)}));
                   });
    EXPECT_EQ(Run({"-game", first, "-exit", second}), 0);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], 0.0);
    EXPECT_EQ(seen[2], -1.0) << "the first game's animation is still open";
    EXPECT_EQ(seen[3], 1.0) << "the second game's buffer " << seen[1] << " was taken";
}

TEST_F(RunnerProcess, TheGamesFixturesGoWhenItEnds)
{
    WriteGame();
    static double fixture;
    fixture = -1;
    code.SetAction(ROOM_CREATION,
                   [](CInstance*, CInstance*) { fixture = testbuiltins::CallReal("physics_fixture_create", {}); });
    EXPECT_EQ(Run({"-game", folder.Game() + "/data.win"}), 0);
    ASSERT_GE(fixture, 0.0);
    EXPECT_EQ(PhysicsFixture_Find(static_cast<int32_t>(fixture)), nullptr) << "the ended game's fixture is still there";
    PhysicsFixture_DeleteAll();
}

// The native libraries a game defined functions of go when it ends, with the records of those
// functions: a relaunched game defines its own again and starts from the first id. Before, each
// turn's records stayed for the process, and the library of a game that had ended stayed loaded.
TEST_F(RunnerProcess, TheLibrariesAGameDefinedFunctionsOfGoWhenItEnds)
{
    static std::vector<double> ids;
    ids.clear();
    code.SetAction(ROOM_CREATION,
                   [](CInstance*, CInstance*)
                   {
                       ids.push_back(testbuiltins::CallReal(
                           "external_define", {testvalues::Str(PONDREL_TEST_EXTLIB), testvalues::Str("ext_count_calls"),
                                               testvalues::Real(0), testvalues::Real(0), testvalues::Real(0)}));
                   });
    const std::string first = WriteGame();
    const std::string second = folder.Game() + "/return.win";
    TempFolder::Write(second, TempFolder::Read(first));
    EXPECT_EQ(Run({"-game", first, "-exit", second}), 0);
    EXPECT_EQ(ids, (std::vector<double>{0, 0}));
    EXPECT_EQ(DLL_Count(), 0);
    void* still = dlopen(PONDREL_TEST_EXTLIB, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(still, nullptr) << "the ended game's library is still loaded";
    if (still) dlclose(still);
    DLL_Reset();
}

TEST(RunnerRelaunch, ExitPathBecomesTheNextCommandLine)
{
    Runner = RunnerGlobals{};
    Runner_PrepareRelaunch();
    EXPECT_FALSE(Runner.relaunchFlag); // nothing asked: the process ends

    Runner.exitGamePath = "/games/parent.win";
    Runner.childGameFlag = true;
    Runner_PrepareRelaunch();
    EXPECT_TRUE(Runner.relaunchFlag);
    EXPECT_FALSE(Runner.childGameFlag);
    EXPECT_EQ(Runner.commandLine, "-game \"/games/parent.win\"");
    EXPECT_TRUE(Runner.exitGamePath.empty());

    Runner = RunnerGlobals{};
    Runner.nextGamePath = "/games/child.win";
    Runner.nextExitPath = "/games/parent.win";
    Runner_PrepareRelaunch();
    EXPECT_TRUE(Runner.relaunchFlag && Runner.childGameFlag);
    EXPECT_EQ(Runner.commandLine, "-game \"/games/child.win\" -exit \"/games/parent.win\"");
    Runner = RunnerGlobals{};
}

TEST(RunnerAutomation, OnlyWholeNumbersAboveZeroEndTheGame)
{
    CapturedConsole console;
    struct Case
    {
        const char* text;
        int64_t frames;
    } cases[] = {{"30", 30}, {"0", 0}, {"-4", 0}, {"12abc", 0}, {"", 0}, {"99999999999999999999999", 0}};
    for (const Case& c : cases)
    {
        setenv("PONDREL_EXIT_AFTER_FRAMES", c.text, 1);
        EXPECT_EQ(Runner_ReadAutomation().exitAfterFrames, c.frames) << c.text;
        // Every text given that is refused is said to be ignored, 0 among them.
        if (c.frames == 0 && *c.text)
        {
            EXPECT_TRUE(console.Contains(std::string("PONDREL_EXIT_AFTER_FRAMES: \"") + c.text +
                                         "\" is not a whole number above 0; ignored\n"))
                << c.text;
        }
    }
    unsetenv("PONDREL_EXIT_AFTER_FRAMES");
    setenv("PONDREL_SCREENSHOT", "/tmp/x.png", 1);
    EXPECT_EQ(Runner_ReadAutomation().screenshotPath, "/tmp/x.png");
    unsetenv("PONDREL_SCREENSHOT");
}

TEST(AtSignFiles, NamesAreMovedIntoTheirFoldersAndNeverOutOfTheGameFolder)
{
    TempFolder folder;
    struct Case
    {
        std::string name;
        std::string target; // "" when the file must stay
    } cases[] = {
        {"a@b.txt", "a/b.txt"},
        {"x@y@z.txt", "x/y/z.txt"},
        {"..@escape.txt", ""},
        {"a@..@..@escape.txt", ""},
        {"@root.txt", ""},
        {"trailing@", ""},
        {"a@@b.txt", ""},
        {"a@.@b.txt", ""},
        {"back\\slash@b.txt", ""},
        {".hidden@b.txt", ""},
    };
    for (const Case& c : cases)
        TempFolder::Write(folder.Game() + "/" + c.name, "x");
    // A read-only file stays; an existing target is never replaced.
    TempFolder::Write(folder.Game() + "/ro@b.txt", "x");
    chmod((folder.Game() + "/ro@b.txt").c_str(), 0444);
    TempFolder::Write(folder.Game() + "/k/kept.txt", "old");
    TempFolder::Write(folder.Game() + "/k@kept.txt", "new");

    // A folder on the way that is a link to another folder is not entered.
    TempFolder::Write(folder.Root() + "/elsewhere/keep.txt", "x");
    ASSERT_EQ(symlink((folder.Root() + "/elsewhere").c_str(), (folder.Game() + "/link").c_str()), 0);
    TempFolder::Write(folder.Game() + "/link@out.txt", "x");

    EXPECT_EQ(MoveAtSignFiles(folder.Game().c_str()), 2);
    for (const Case& c : cases)
    {
        bool moved = !c.target.empty();
        EXPECT_EQ(TempFolder::Exists(folder.Game() + "/" + c.name), !moved) << c.name;
        if (moved)
        {
            EXPECT_TRUE(TempFolder::Exists(folder.Game() + "/" + c.target)) << c.name;
        }
    }
    EXPECT_TRUE(TempFolder::Exists(folder.Game() + "/ro@b.txt"));
    EXPECT_EQ(TempFolder::Read(folder.Game() + "/k/kept.txt"), "old");
    EXPECT_FALSE(TempFolder::Exists(folder.Root() + "/escape.txt"));
    EXPECT_TRUE(TempFolder::Exists(folder.Game() + "/link@out.txt"));
    EXPECT_FALSE(TempFolder::Exists(folder.Root() + "/elsewhere/out.txt"));
    chmod((folder.Game() + "/ro@b.txt").c_str(), 0644);

    // Names given directly: absolute, over-long, null; no folder.
    const std::string gameFolder = folder.Game();
    const char* game = gameFolder.c_str();
    EXPECT_FALSE(MoveAtSignFile(game, "/tmp/a@b"));
    EXPECT_FALSE(MoveAtSignFile(game, std::string(3000, 'n').append("@x").c_str()));
    EXPECT_FALSE(MoveAtSignFile(game, nullptr));
    EXPECT_FALSE(MoveAtSignFile(nullptr, "a@b.txt"));
    EXPECT_EQ(MoveAtSignFiles(""), 0);
}

TEST_F(RunnerProcess, AtSignFilesAreMovedInTheGamesFolderNotTheWorkingFolder)
{
    // The runner starts in the working folder; the game lies in a folder below it.
    std::string path = WriteGame();
    std::string gameFolder = folder.Game() + "/game one";
    std::string game = gameFolder + "/my@game.win";
    TempFolder::Write(game, TempFolder::Read(path));
    TempFolder::Write(gameFolder + "/a@b.txt", "moved");
    TempFolder::Write(folder.Game() + "/w@x.txt", "stays");

    EXPECT_EQ(Run({"-game", game}), 0);
    EXPECT_EQ(code.Functions(), std::vector<int32_t>{ROOM_CREATION}); // the game file itself stayed
    EXPECT_EQ(TempFolder::Read(gameFolder + "/a/b.txt"), "moved");
    EXPECT_TRUE(TempFolder::Exists(folder.Game() + "/w@x.txt"));
    EXPECT_FALSE(TempFolder::Exists(folder.Game() + "/w/x.txt"));
}

TEST_F(RunnerProcess, RecordedInputIsPlayedBackAndTheFileOnlyRead)
{
    std::string path = WriteGame();
    std::string recording = folder.Game() + "/input.rec";
    EXPECT_EQ(Run({"-game", path, "-record", recording}), 0);
    const std::string recorded = TempFolder::Read(recording);
    EXPECT_GE(recorded.size(), 3 * IO_RECORD_SIZE);
    EXPECT_EQ(recorded.size() % IO_RECORD_SIZE, 0u);

    CommandLine_Reset();
    Runner = RunnerGlobals{};
    EXPECT_EQ(Run({"-game", path, "-playback", recording, "-record", recording}), 0);
    EXPECT_EQ(TempFolder::Read(recording), recorded);
}

TEST_F(RunnerProcess, VirtualButtonsOfTheOptionsFileAreThereWhenTheGameStarts)
{
    std::string path = WriteGame();
    TempFolder::Write(folder.Game() + "/options.ini",
                      "[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=1\n[IO_BUTTON_0]\nX=4\nY=5\nW=6\nH=7\nKEY=vk_space\n");
    int32_t key = -1, right = -1;
    code.SetAction(ROOM_CREATION,
                   [&](CInstance*, CInstance*)
                   {
                       if (!VirtualKeys) return;
                       key = VirtualKeys[0].key;
                       right = VirtualKeys[0].x2;
                   });
    EXPECT_EQ(Run({"-game", path}), 0);
    EXPECT_EQ(key, 32);
    EXPECT_EQ(right, 10);
}

TEST_F(RunnerProcess, DebuggingFromTheCommandLineOrTheOptionsFileReportsFailedParticleConditions)
{
    struct Case
    {
        std::vector<std::string> args; // "-debug" counts only while no game file is known
        const char* options;
    };
    const Case cases[] = {{{"-debug", "-game"}, ""}, {{"-game"}, "[DEFAULT]\nDebug=1\n"}};
    for (const Case& c : cases)
    {
        CommandLine_Reset();
        Runner = RunnerGlobals{};
        std::string path = WriteGame();
        TempFolder::Write(folder.Game() + "/options.ini", c.options);
        DialogAnswer answer(0);
        int32_t overlay = -1;
        code.SetAction(ROOM_CREATION,
                       [&](CInstance*, CInstance*)
                       {
                           overlay = CommandLine.debugOverlayFlags;
                           particles::Check(false, "probe_condition");
                       });
        std::vector<std::string> args = c.args;
        args.push_back(path);
        Run(args);
        particles::SetAssertHandler(nullptr);
        TestErrors_Forget();
        EXPECT_EQ(overlay, 2) << c.options;
        bool reported = false;
        for (const std::string& text : answer.Shown())
            reported = reported || text.find("probe_condition") != std::string::npos;
        EXPECT_TRUE(reported) << c.options;
    }
}
