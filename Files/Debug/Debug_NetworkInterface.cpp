// The remote-debugger interface as the rest of the engine sees it.
#include "Files/Debug/Debug_NetworkInterface.h"

#include "Files/Code/VM_Exec.h"

bool Debug_IsConnected()
{
    // The debugger service arrives with networking; no debugger can be connected yet.
    return false;
}

void Debug_WaitWhilePaused() {}

void Debug_SetErrorText(const char*) {}

// Nothing is queued while no debugger can be connected.
void Debug_QueueOutput(int, const char*) {}

// The expression evaluator comes with the debugger service. Until then only that service
// could set a condition; one that cannot be evaluated counts as a failed evaluation, which
// stops at the breakpoint.
double Debug_EvaluateCondition(const uint8_t*, int32_t)
{
    RuntimeErrorPending = true;
    return 0.0;
}
