// JS_Convert: the object runtime's conversions between value kinds (to primitive, number,
// text, boolean, the integer forms and objects), property descriptors, and number text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Files/Javascript/JS_Function.h"
#include "Files/Javascript/JS_Object.h"

struct ScriptValue;
class TBObjectBase;

// Result codes of conversions: 0 done, 1 failed, 2 an exception is unwinding.
int F_JS_ToPrimitive(ScriptValue* out, const ScriptValue* value, uint32_t hint);
int JS_Object_DefaultValue(TBObjectBase* object, ScriptValue* out, uint32_t hint);
bool JS_IsPrimitive(const ScriptValue* value);
int JS_ToNumber(ScriptValue* out, const ScriptValue* value);
int JS_ToString(ScriptValue* out, const ScriptValue* value);
bool JS_ToBoolean(const ScriptValue* value);
double JS_ToInteger(const ScriptValue* value);
int JS_ToInt32(ScriptValue* out, const ScriptValue* value);
int JS_ToUint32(ScriptValue* out, const ScriptValue* value);
// 0 done, 1 not convertible. Numbers and bools become Number and Boolean objects once the
// standard objects exist; strings are not convertible.
int F_JS_ToObject(ScriptValue* out, const ScriptValue* value);
int JS_ToObjectNoWrapper(ScriptValue* out, const ScriptValue* value);
// Object called as a conversion, in the built-in shape: arguments[0] as an object, numbers,
// strings and bools wrapped; 1 for undefined and null. Any kind that is no value of the
// object runtime is reported as a runtime error and gives 0 with out untouched.
int JS_Object_ToObject(ScriptValue* out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
int JS_ToPropertyDescriptor(ScriptValue* out, const ScriptValue* object);
void JS_FromPropertyDescriptor(ScriptValue* out, const ScriptValue* property);
bool JS_TypesDiffer(uint32_t a, uint32_t b);
// Reads the named property through the object and its prototype chain; out stays unset
// (kind 0xffffff) when there is none.
void JS_GetProperty(TBObjectBase* object, ScriptValue* out, const char* name);

// The runtime's NaN (every bit but the sign set).
double JS_NaN();

// Number text: the shortest digits that read back as the same double, laid out by the
// runtime's rules. Returns the terminator written, or null when the buffer is too small.
char* JS_FormatNumberShortest(char* out, const double* value, int digits, size_t size);
// Lays out digits (d1..dn, value 0.d1..dn x 10^decpt) with the sign.
char* JS_FormatDigits(char* out, const char* digits, const char* digitsEnd, int decpt, bool negative, size_t size);
