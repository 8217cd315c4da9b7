// Javascript_Function: the object runtime's internal built-ins, the ones compiled code calls
// for what plain operations cannot express.
#pragma once

class CInstance;
struct ScriptValue;

// Registers the object runtime's internal built-ins (the platform registration runs it last).
void JS_RegisterInternals();
// The compiler-support built-ins, in their order.
void JS_RegisterCompilerBuiltins();

// "@@NewPSLArray@@": an array literal. The result becomes a new engine array holding the
// arguments in order as elements 0 .. argc - 1 of row 0 (strings and arrays shared by
// reference count); with no argument the array has no rows.
void F_JS_NewPSLArray(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
