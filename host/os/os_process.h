// Process control: ending the process, with a hook that tests install to observe it.
#pragma once

// Ends the process with the code. With an exit hook installed, the hook receives the
// code and the call returns to its caller instead.
void OS_ExitProcess(int code);

using ExitHook = void (*)(int code);
void OS_SetExitHook(ExitHook hook);

// Work that OS_ExitProcess does first, hook or not: the owner of memory that the process
// keeps for its whole life frees it here, so that an early end leaves nothing unfreed behind
// (a leak checker then reports only real leaks). Null: nothing.
using ExitCleanup = void (*)();
void OS_SetExitCleanup(ExitCleanup cleanup);

// While a long piece of work runs before the window's messages are read (loading the game),
// a SIGTERM is noted here instead of being queued for a message loop that is not running
// yet; the work asks OS_TerminationRequested and ends early. OS_EndTerminationWatch puts
// the earlier handling back and tells whether a SIGTERM came meanwhile (clearing the note).
void OS_BeginTerminationWatch();
bool OS_EndTerminationWatch();
bool OS_TerminationRequested();

// Starts a program with its arguments (argv[0] is the program; a name without '/' is looked
// up in PATH) in the folder (null: the current one), never through a shell. With wait set,
// pump runs about every 50 ms until the program ends. False when it cannot be started.
bool OS_SpawnProcess(const char* const* argv, const char* folder, bool wait, void (*pump)());
