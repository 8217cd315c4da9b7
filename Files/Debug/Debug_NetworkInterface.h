// The remote-debugger interface as the rest of the engine sees it.
#pragma once

// True while a remote debugger is connected.
bool Debug_IsConnected();
// Holds the game while the debugger keeps it paused (returns at once when none is connected).
void Debug_WaitWhilePaused();
// The report text the debugger shows while it holds the game after an error.
void Debug_SetErrorText(const char* text);
// Queues a text for the debugger as an output message of the given kind (1: debug output).
void Debug_QueueOutput(int kind, const char* text);
