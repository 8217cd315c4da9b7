// JS_Standard: the standard objects of the object runtime: their set-up at game-data load,
// the one way built-in function objects and native accessors are made, and the small
// helpers the built-ins of the runtime share.
#pragma once

#include <cstdint>
#include <span>

#include "Files/Code/Code_Function.h"

class CInstance;
class CScriptRef;
class TBObjectBase;
struct ScriptValue;

// Builds every standard object in its order and installs them on the global object (made
// when there is none). Runs once per game-data load that switches the object runtime on.
void JS_InitStandardObjects();

// The builders, in the order JS_InitStandardObjects runs them.
void JS_Function_Init();
void JS_Global_Init();
void JS_Object_Init();
void JS_Array_Init();
void JS_String_Init();
void JS_Math_Init();
void JS_Boolean_Init();
void JS_Error_Init();
void JS_Number_Init();
void JS_Date_Init();
void JS_RegExp_Init();
void JS_JSON_Init();

// The wrapper objects: a Boolean object and a Number object holding the value.
void JS_NewBooleanObject(ScriptValue* result, bool value);
void JS_NewNumberObject(ScriptValue* result, double value);
// Builds K.prototype (kept in *outPrototype) and the K constructor running the behaviour.
CScriptRef* JS_Error_MakeKind(const char* kind, BuiltinFunction behaviour, TBObjectBase** outPrototype,
                              TBObjectBase* parentPrototype);

// A built-in function object in out: prototype Function.prototype, class "Function", the
// default hooks, the native function, hasInstance hook, no construct hook, "length" (flags 0).
CScriptRef* JS_NewBuiltinFunction(ScriptValue* out, BuiltinFunction function, double length);
// The same, stored under its name on the holder with the flags.
CScriptRef* JS_AddBuiltinFunction(TBObjectBase* holder, const char* name, BuiltinFunction function, double length,
                                  uint32_t flags);
// One row of a table of built-in methods: the name, the native function and its "length".
struct JS_BuiltinMethod
{
    const char* name;
    BuiltinFunction function;
    double length = 0;
};
// Every method of the table stored on the holder as JS_AddBuiltinFunction stores it, in table
// order, each with the flags.
void JS_AddBuiltinMethods(TBObjectBase* holder, std::span<const JS_BuiltinMethod> methods, uint32_t flags);
// A bare function object whose "[[Call_Cpp_Builtin]]" holds the native pointer, with the
// hasInstance hook and JS_NativeConstruct as its construct hook.
CScriptRef* JS_MakeNativeFunction(BuiltinFunction function, double count);
void JS_NativeConstruct(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Accessor pairs of native halves: built-in variable halves (either may be null) or built-in
// function objects of "length" 0.
TBObjectBase* JS_MakeNativeAccessor(bool (*getter)(CInstance*, int32_t, ScriptValue*),
                                    bool (*setter)(CInstance*, int32_t, const ScriptValue*));
TBObjectBase* JS_MakeBuiltinAccessor(BuiltinFunction getter, BuiltinFunction setter);
// A constructor's instanceof test (1 yes, 0 no, 2 its "prototype" is not an object).
int JS_HasInstance(CScriptRef* function, const ScriptValue* value);

// Built-in helpers: an argument, undefined past the count; the script object a built-in
// was called on (null when self is no object); an object result.
const ScriptValue* JS_Arg(const ScriptValue* args, int argc, int n);
TBObjectBase* JS_Self(CInstance* self);
void JS_SetObjectResult(ScriptValue* result, TBObjectBase* object);
// Whether the object's class name is exactly the text.
bool JS_HasClass(const TBObjectBase* object, const char* className);
// The this value chosen from a value as Function.prototype.call chooses it: an object
// itself, a wrapper of a primitive, else the global object.
TBObjectBase* JS_ThisFromValue(const ScriptValue* value);
