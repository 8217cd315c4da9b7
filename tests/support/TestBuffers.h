// Test fixtures for the buffer built-ins: calls by script name through the built-in table,
// and the clean-up of the buffer table, the buffer groups and the pending requests.
#pragma once

#include <string>
#include <vector>

#include "Files/Code/Code_Main.h"

namespace testbuffers
{
// Registers the buffer built-ins once per process.
void RegisterOnce();
// Calls the built-in of that name through the table; the result starts undefined and the
// arguments are released afterwards.
ScriptValue Call(const char* name, std::vector<ScriptValue> args);
double CallReal(const char* name, std::vector<ScriptValue> args);
// The text of a string result ("<not a string>" otherwise); the result is released.
std::string CallText(const char* name, std::vector<ScriptValue> args);
// Empties the buffer table, the groups, the pending requests and the data structures.
void ResetAll();
} // namespace testbuffers
