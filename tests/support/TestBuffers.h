// Test fixtures for the buffer built-ins: calls by script name through the built-in table,
// and the clean-up of the buffer table, the buffer groups and the pending requests.
#pragma once

#include <cstdint>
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
// A fixed buffer of `bytes` bytes, each of them `value` and all of them used; its index.
int32_t FilledBuffer(int32_t bytes, uint8_t value = 0x40);
// Empties the buffer table, the groups, the pending requests and the data structures.
void ResetAll();
} // namespace testbuffers
