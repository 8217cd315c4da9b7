// Pondrel: the process entry of the runner and its process-wide state.
#include "Pondrel.h"

#include "Files/Code/VM_Exec.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"

RunnerGlobals Runner;

namespace
{
const char* const BANNER = "Pondrel runner 1.0";
}

int Pondrel_Main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    MemoryManager::Init();
    MemoryManager::SetAllocationFailureCallback(VM_AllocationFailed);
    ReleaseConsole->Printf("%s\n", BANNER);
    // Game data loading arrives with the loader; until then there is nothing to run.
    DebugConsole->Printf("No game data is loaded yet: this build of the runner cannot load game data.\n");
    Runner.exitCode = 1;
    return Runner.exitCode;
}
