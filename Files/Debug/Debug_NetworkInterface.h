// The remote-debugger interface as the rest of the engine sees it.
#pragma once

#include <cstdint>

// True while a remote debugger is connected.
bool Debug_IsConnected();
// Holds the game while the debugger keeps it paused (returns at once when none is connected).
void Debug_WaitWhilePaused();
// The report text the debugger shows while it holds the game after an error.
void Debug_SetErrorText(const char* text);
// Queues a text for the debugger as an output message of the given kind (1: debug output).
void Debug_QueueOutput(int kind, const char* text);
// Evaluates a breakpoint's condition (size bytes of debugger-compiled bytecode) and returns
// its value; a run-time error during the evaluation sets RuntimeErrorPending. The stop is met
// when the value is above 0.5 or an error was raised.
double Debug_EvaluateCondition(const uint8_t* condition, int32_t size);
