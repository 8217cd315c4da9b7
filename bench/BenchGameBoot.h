// The start of a whole game in a benchmark, as the runner's entry starts one: a save area of
// the program's own, no display or sound card, the runner's console quiet, the null graphics
// device (the window made without a GL surface) and the runner's start-up in its parts.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"
#include "host/gfx/gfx_null.h"

namespace benchgame
{
// Once a process: the save area (a fresh folder under /tmp that goes with the program, also
// the working folder), the drivers and the quiet console. False when the folder cannot be made.
inline bool PrepareProcess()
{
    static bool prepared = false, ready = false;
    if (prepared) return ready;
    prepared = true;
    static char folder[] = "/tmp/pondrel-bench-game-XXXXXX";
    if (!mkdtemp(folder)) return false;
    std::atexit(
        []
        {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
    setenv("XDG_DATA_HOME", folder, 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (chdir(folder) != 0) return false;
    Console_SetStdoutWriter([](const char*, size_t) {});
    ready = true;
    return ready;
}

inline gfx::GfxDevice* NullDevice()
{
    return gfx::CreateNullDevice(gfx::NullDeviceOptions{});
}

// Boots the game file on the null device: the runner's subsystems, then the load and the
// start. False when the subsystems did not start; otherwise the turn is on (the caller ends
// it) and Runner.runningFlag tells whether the game started.
inline bool Boot(const std::string& game)
{
    GR_Display_SetDeviceFactory(NullDevice, false);
    MemoryManager::Init();
    const char* argv[] = {"pondrel", "-game", game.c_str()};
    Runner.exitCode = 0;
    Runner.commandLine = Runner_BuildCommandLine(3, argv);
    Runner.commandLineCopy = Runner.commandLine;
    if (!Runner_BeginTurn(true)) return false;
    if (Runner_SetupLoad()) Runner_SetupStart();
    return true;
}
} // namespace benchgame
