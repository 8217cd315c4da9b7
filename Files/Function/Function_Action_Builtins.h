// Function_Action_Builtins: what the action files share: the built-in signature, the relative
// flag as the actions read it, results and the call of another built-in.
#pragma once

#include <cstdint>
#include <string>

#include "Files/Code/Code_Main.h"

class CInstance;

#define ACTION_BUILTIN(name)                                                                                 \
    void F_##name([[maybe_unused]] ScriptValue* result, [[maybe_unused]] CInstance* self,                   \
                  [[maybe_unused]] CInstance* other, [[maybe_unused]] int argc,                              \
                  [[maybe_unused]] ScriptValue* args)

// Whether the actions add their arguments to the current values.
bool Action_Relative();
// The result becomes real 1 or 0.
void Action_SetAnswer(ScriptValue* result, bool yes);
void Action_SetReal(ScriptValue* result, double value);
// Runs the built-in registered under exactly that name with the action's own arguments
// (nothing when the table holds no such name).
void Action_CallNamed(const char* name, ScriptValue* result, CInstance* self, CInstance* other, int argc,
                      ScriptValue* args);
