// TestRunner: one in-process runner turn over a written one-room game.
#include "tests/support/TestRunner.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "Files/Base/Common.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Graphics/Graphics_Support.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Object/Instance_Collision.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Run/Run_Command.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Support/Support_Console.h"
#include "Pondrel.h"
#include "PondrelM.h"
#include "host/gfx/gfx_null.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestGameData.h"

namespace
{
constexpr int32_t ROOM_CREATION = 3;
std::function<void()> s_action;

gfx::GfxDevice* MakeNull()
{
    return gfx::CreateNullDevice(gfx::NullDeviceOptions{});
}
int NoBox(const char*)
{
    return 0;
}
} // namespace

int TestRunner_RunGame(TempFolder& folder, const char* projectName, const std::function<void()>& action,
                       const std::function<void(GameDataDescription&)>& describe,
                       const std::vector<std::string>& extraArguments, int frames)
{
    s_action = action;
    TestCode code;
    TestGameData data;
    code.SetAction(ROOM_CREATION, [](CInstance*, CInstance*) {
        if (s_action) s_action();
    });
    GameDataDescription d = TestGameData::DescribeOneRoom(32, 32, "rm_test", ROOM_CREATION);
    d.general.projectName = projectName;
    if (describe) describe(d);
    std::vector<uint8_t> image = GameData_Write(d);
    std::string path = folder.Game() + "/data.win";
    TempFolder::Write(path, std::string(image.begin(), image.end()));

    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("PONDREL_EXIT_AFTER_FRAMES", std::to_string(frames).c_str(), 1);
    TestDisplay_Reset();
    GR_Display_SetDeviceFactory(MakeNull, false);
    ShowMessageBox_SetHook(NoBox);
    Runner = RunnerGlobals{};
    CommandLine_Reset();
    std::vector<std::string> args = {"pondrel", "-game", path};
    args.insert(args.end(), extraArguments.begin(), extraArguments.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    int rc = Pondrel_Main(static_cast<int>(argv.size()), argv.data());
    unsetenv("PONDREL_EXIT_AFTER_FRAMES");
    ShowMessageBox_SetHook(nullptr);
    TestRunner_ResetAfterRun();
    s_action = nullptr;
    return rc;
}

void TestRunner_ResetAfterRun()
{
    TestDisplay_Reset();
    Console_Reset();
    CommandLine_Reset();
    Runner = RunnerGlobals{};
    // The run installed the sprite-mask pixel tests; a test of its own installs what it needs.
    InstancePrecise = InstancePreciseTests{};
    // The step count and frame timing a game's first room would start again.
    Mainloop_Reset();
    // The room the game ended in, the instance id counter and the pending lists: a fresh
    // process is in no room.
    Room_ResetGlobals();
    // The project name of the game's general information, and the folder of a game that
    // started this one.
    SaveArea_Reset();
    LoadSave_SetLauncherFolder(nullptr);
    // The frame sleep's margin that the command line or the options may have set.
    Timing_SetSleepMargin(10);
    // The game-end list marked as run, and the restart flags.
    Run_Command_Reset();
    // An error the game reported: its aborting state would silence the next game's reports.
    TestErrors_Forget();
    // The cameras the game made: the runner's end keeps the store's size for a next game, the
    // next test starts with the store a fresh process has.
    Cameras_Reset();
    // The object table the game grew (thousands of places) would meet the next test, which
    // counts on the start-up table. The collector's switch came with the game's code (off in a
    // fresh process).
    TestRunner_ResetScriptObjects();
    GC_Enabled = false;
    // The game's choice of sound system came with its options: a fresh process starts with
    // the legacy layer.
    NewAudioOption = false;
    // The pointer's position, the keys and buttons the game's window last reported: the next
    // game would start with the mouse where this one left it.
    IO_Reset();
    // The gamepads' back end that the built-ins' registration started (a runner keeps it for
    // its process's life, with the kernel sockets it watches for devices): a fresh process has
    // none started.
    Gamepad_ResetState();
}

void TestRunner_ResetScriptObjects()
{
    // Left in the table, the objects would outlive it unreachable.
    const bool collector = GC_Enabled;
    GC_Enabled = true;
    GC_FreeAllObjects();
    GC_Enabled = collector;
    // The table, and the pool with it.
    GC_ResetState();
    // The script-object runtime's well-known objects went with the pool.
    JS_Reset();
    VariableCellPool::FreeAll();
}
