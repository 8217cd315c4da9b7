// The remote-debugger interface as the rest of the engine sees it.
#include "Files/Debug/Debug_NetworkInterface.h"

bool Debug_IsConnected()
{
    // The debugger service arrives with networking; no debugger can be connected yet.
    return false;
}

void Debug_WaitWhilePaused() {}

void Debug_SetErrorText(const char*) {}

// Nothing is queued while no debugger can be connected.
void Debug_QueueOutput(int, const char*) {}
