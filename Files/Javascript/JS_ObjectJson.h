// JS_ObjectJson: the JSON form of a script object value, for the JSON writer of data structures.
#pragma once

struct ScriptValue;
struct json_object;

// A new json-c object for the script object the value holds, or null (written as null).
// Until script objects carry properties, every script object writes as null.
json_object* JS_ObjectToJSON(const ScriptValue* value);
