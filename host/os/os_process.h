// Process control: ending the process, with a hook that tests install to observe it.
#pragma once

// Ends the process with the code. With an exit hook installed, the hook receives the
// code and the call returns to its caller instead.
void OS_ExitProcess(int code);

using ExitHook = void (*)(int code);
void OS_SetExitHook(ExitHook hook);
