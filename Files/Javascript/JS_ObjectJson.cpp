// JS_ObjectJson: the JSON form of a script object value, for the JSON writer of data structures.
#include "Files/Javascript/JS_ObjectJson.h"

json_object* JS_ObjectToJSON(const ScriptValue*)
{
    return nullptr;
}
