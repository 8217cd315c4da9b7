// JS_Function: calls of function objects (script bodies and built-ins), the getter and setter
// calls of accessor pairs, and arguments objects.
#pragma once

#include <cstdint>

class CCode;
class CInstance;
class CScriptRef;
class TBObjectBase;
struct ScriptValue;

// 0 done, 2 an exception is unwinding.
int JS_Call(TBObjectBase* self, ScriptValue* result, CScriptRef* function, int argc, ScriptValue* args);
// 1 when the callee is not a function object (nothing called), else as JS_Call.
int JS_CallValue(TBObjectBase* self, ScriptValue* result, const ScriptValue* callee, int argc, ScriptValue* args);
void JS_CallGetter(TBObjectBase* self, ScriptValue* result, const ScriptValue* accessor);
void JS_CallSetter(TBObjectBase* self, const ScriptValue* value, const ScriptValue* accessor);
bool JS_IsCallable(const ScriptValue* value);
// The argument count a function declares: its "length" property as a number (0 when it has
// none or it is no number).
double JS_FunctionLength(TBObjectBase* function);
// The function object a value holds, or null.
CScriptRef* JS_FunctionOf(const ScriptValue* value);

// A new locals object for a call of the function's script body: as many slots as the body
// declares, hung from the function's scope, and holding the call's arguments object when the
// body asks for one (code flag 1).
TBObjectBase* JS_NewCallLocals(CScriptRef* function, CCode* code, int argc, const ScriptValue* args);
void JS_MakeArguments(ScriptValue* out, CScriptRef* function, int argc, const ScriptValue* args, bool leaveOutCallee);
void JS_Arguments_GetOwnProperty(TBObjectBase* object, ScriptValue* out, const char* name);
void JS_Arguments_Put(TBObjectBase* object, const ScriptValue* value, const char* name);

// An accessor pair whose halves run a built-in variable's getter and setter on the instance
// they are called for (a null setter leaves the pair without one).
TBObjectBase* AccessorPair_Create(bool (*getter)(CInstance*, int32_t, ScriptValue*),
                                  bool (*setter)(CInstance*, int32_t, const ScriptValue*));

// The accessor pairs that new instances hold for their built-in variables: one pair per
// getter and setter, shared by every instance until a script could tell pairs apart. Such a
// pair and its native functions are no collector objects: they sit outside the object table
// in the oldest generation, so marking an instance passes over them and a new instance makes
// no objects for its built-in variables. A script reaches a pair's function only through a
// property descriptor, and an instance is copied with its pairs: there the holder first takes
// a pair of its own (AccessorPair_OwnShared), made as AccessorPair_Create makes one.
TBObjectBase* AccessorPair_Shared(bool (*getter)(CInstance*, int32_t, ScriptValue*),
                                  bool (*setter)(CInstance*, int32_t, const ScriptValue*));
bool AccessorPair_IsShared(const TBObjectBase* pair);
// Replaces every shared pair in the object's variables by a pair of its own (same property
// flags); with a key of 0 or more, only the variable of that key. The pair now held at the
// key, or null when it holds no shared pair.
TBObjectBase* AccessorPair_OwnShared(TBObjectBase* holder, int32_t key);
// Frees the shared pairs, with the collector's other objects and before the variable cells
// go: an instance that still holds one is no longer marked or read through it.
void AccessorPair_FreeShared();

// The map key under which a call's locals object holds its arguments object (the id the
// loader gives the name "arguments").
constexpr int32_t JS_ARGUMENTS_VARIABLE = 10000000;
// Native calls nested through the runtime (getters, setters, calls from built-ins) allowed
// before a call is refused as a stack overflow.
constexpr int32_t JS_MAX_CALL_DEPTH = 128;
// The runtime's native calls under way (getters, setters and function calls).
int32_t JS_CallDepth();
