// Process control over POSIX.
#include "host/os/os_process.h"

#include <cstdio>
#include <cstdlib>

namespace
{
ExitHook s_exitHook = nullptr;
}

void OS_SetExitHook(ExitHook hook) { s_exitHook = hook; }

void OS_ExitProcess(int code)
{
    if (s_exitHook)
    {
        s_exitHook(code);
        return;
    }
    std::fflush(nullptr);
    std::exit(code);
}
