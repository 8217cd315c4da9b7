// What the runtime core needs of the script-object runtime: number conversion of values
// and the property calls used by the text form of objects.
#pragma once

struct ScriptValue;
class TBObjectBase;

// Result codes of conversions: 0 done, 1 failed, 2 an exception is unwinding.
int JS_ToNumber(ScriptValue* out, const ScriptValue* value);
// Reads the named property through the object and its prototype chain; out stays unset
// (kind 0xffffff) when there is none.
void JS_GetProperty(TBObjectBase* object, ScriptValue* out, const char* name);
bool JS_IsCallable(const ScriptValue* value);
int JS_CallValue(TBObjectBase* self, ScriptValue* result, const ScriptValue* callee, int argc, ScriptValue* args);
