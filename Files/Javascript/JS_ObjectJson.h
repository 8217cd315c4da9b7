// JS_ObjectJson: the JSON form of a script object value, for the JSON writer of data structures.
#pragma once

#include <cstdint>
#include <string>

struct ScriptValue;
struct json_object;

// A new json-c object holding the script object's own enumerable properties (prototypes not
// walked, getters not run), or null (written as null) for no object or one already being
// written further out.
json_object* JS_ObjectToJSON(const ScriptValue* value);
// How many objects have been written as null so far because they were met again on their own
// way in (or lay too deep); JSON.stringify compares it before and after.
int64_t JS_ObjectToJSON_CutShortCount();
// Appends the text that JSON_ToText gives for JS_ObjectToJSON (value), without building the
// json-c object: the same members in the same order, a name met again keeping its first
// place, each value written by writeMember, and the same count of objects cut short.
void JS_ObjectToJSONText(std::string* out, const ScriptValue* value,
                         void (*writeMember)(std::string* out, const ScriptValue* member));
