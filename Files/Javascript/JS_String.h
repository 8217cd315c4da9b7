// JS_String: String objects of the object runtime: the constructor, wrapper objects whose index
// properties give the UTF-16 units, and the methods of String.prototype.
#pragma once

#include <cstdint>
#include <string>

class CInstance;
class TBObjectBase;
struct ScriptValue;

// The UTF-16 unit at the index of a UTF-8 text (a code point above U+FFFF counts as its two
// surrogates), 0 when the index is outside the text.
uint16_t Utf8_CodeUnitAt(const char* text, int32_t index);
// Appends the units as UTF-8: a surrogate pair joins into one code point, a lone half is
// written as itself, a high half before anything but a low one is dropped; with stopAtZero a
// unit 0 ends the text.
void JS_String_AppendUnits(std::string* out, const uint16_t* units, int32_t count, bool stopAtZero);

// A new String object holding the text value (result not released first).
void JS_NewStringObject(ScriptValue* result, const ScriptValue* text);
// Releases the one-unit texts the index properties hand out (start, relaunch, tests).
void JS_String_ResetCache();

void JS_String_Construct(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_String_Call(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_String_GetOwnProperty(TBObjectBase* object, ScriptValue* out, const char* name);

void JS_String_toString(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_String_charAt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_String_charCodeAt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_String_concat(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_String_indexOf(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_String_lastIndexOf(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_String_localeCompare(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_String_match(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_String_replace(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_String_search(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_String_slice(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_String_split(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_String_substring(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_String_toLowerCase(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_String_toUpperCase(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_String_trim(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_String_fromCharCode(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// The end of the separator when its bytes stand at position of the text, else -1.
int32_t JS_String_SplitMatch(const char* text, int32_t length, int32_t position, const char* separator,
                             int32_t separatorLength);
// The RegExp branch of split: pieces and groups appended to the array up to the limit (-1: none).
void JS_String_SplitRegExp(ScriptValue* array, TBObjectBase* regexp, const char* text, int64_t limit, int32_t length);
