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
// The shared built-in calls (TestBuiltins.h), with the buffer built-ins registered first.
ScriptValue Call(const char* name, std::vector<ScriptValue> args);
double CallReal(const char* name, std::vector<ScriptValue> args);
std::string CallText(const char* name, std::vector<ScriptValue> args);
// Empties the buffer table, the groups, the pending requests and the data structures.
void ResetAll();
} // namespace testbuffers
