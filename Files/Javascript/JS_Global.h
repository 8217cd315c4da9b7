// JS_Global: the object runtime's shared predicates: white space and radix digits.
#pragma once

#include <cstdint>

// White space as the number grammar and the string trimming see it: the listed ASCII and
// Latin-1 code points, U+2028, and above U+00A0 every code point whose Unicode general
// category is Mc, Zs, Zl, Zp, Cc, Cf, Cs or Co.
bool JS_IsWhiteSpace(uint32_t codePoint);
// The value of a byte as a digit of the radix (2 to 36, either letter case), or -1.
int32_t JS_DigitValue(uint8_t byte, int32_t radix);
bool JS_IsRadixDigit(uint8_t byte, int32_t radix);

struct ScriptValue;
class CInstance;
class TBObjectBase;

// Whether a built-in variable belongs to the global scope (not to each instance).
bool JS_IsGlobalBuiltinVariable(const char* name);
bool JS_IsFunctionObject(const TBObjectBase* object);
// True when the real's exponent bits are all ones (an infinity or a NaN).
bool JS_IsNonFinite(const double* value);

// The global functions.
void F_JS_isNaN(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_isFinite(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_parseInt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_parseFloat(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_Unimplemented(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// The comparisons. Codes: 0 done, 1 a conversion failed (TypeError raised here), 2 an
// exception from a conversion is unwinding.
// out = 1.0 when x == y, else 0.0.
int JS_AbstractEquals(double* out, const ScriptValue* x, const ScriptValue* y);
bool JS_StrictEquals(const ScriptValue* x, const ScriptValue* y);
// out: the real 1.0 (x < y), 0.0, or undefined (a NaN was met).
int JS_RelationalCompare(ScriptValue* out, const ScriptValue* x, const ScriptValue* y, bool leftFirst);
