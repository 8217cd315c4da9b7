// JS_JSON: the JSON object of the object runtime: parse over json-c's tokener with the text's
// exact length, and stringify through the engine's value-to-JSON conversion and its text form.
#include <json-c/json.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Array.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Javascript/JS_Exception.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Javascript/JS_ObjectJson.h"
#include "Files/Javascript/JS_Standard.h"
#include "Files/Support/Support_Json.h"

void JS_JSONToValue(json_object* object, ScriptValue* out);

namespace
{
void JS_JSONArrayToValue(json_object* array, ScriptValue* out)
{
    const auto count = static_cast<int>(json_object_array_length(array));
    ScriptValue made;
    JS_NewArray(&made, nullptr, nullptr, count, nullptr);
    ScriptValue_Release(out);
    *out = made;
    TBObjectBase* store = JS_ArrayStore(made.obj);
    for (int i = 0; i < count && store; ++i)
    {
        ScriptValue element;
        ScriptValue_SetUndefined(&element);
        JS_JSONToValue(json_object_array_get_idx(array, static_cast<size_t>(i)), &element);
        const bool stored = JS_ArrayStore_Set(store, i, &element);
        ScriptValue_Release(&element);
        if (!stored) return;
    }
}

void JS_JSONObjectToValue(json_object* object, ScriptValue* out)
{
    ScriptValue made;
    TBObjectBase* target = JS_NewPlainObject(&made);
    ScriptValue_Release(out);
    *out = made;
    json_object_object_foreach(object, key, member)
    {
        ScriptValue value;
        ScriptValue_SetUndefined(&value);
        JS_JSONToValue(member, &value);
        target->AddValue(key, &value, JS_PROP_ALL);
        ScriptValue_Release(&value);
    }
}

void F_JS_JSON_parse(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    ScriptValue text;
    ScriptValue_SetUndefined(&text);
    const int code = JS_ToString(&text, JS_Arg(args, argc, 0));
    if (code == 2) return;
    if (code == 1)
    {
        JS_ThrowTypeError("Could not convert JSON.parse argument to string before parsing");
        return;
    }
    const char* s = ScriptValue_GetStringText(&text);
    if (!s) s = "";
    const auto length = static_cast<int>(std::strlen(s));
    json_tokener* tokener = json_tokener_new();
    if (!tokener)
    {
        ScriptValue_Release(&text);
        JS_ThrowSyntaxError("JSON.parse - error parsing input data");
        return;
    }
    json_object* parsed = json_tokener_parse_ex(tokener, s, length);
    const auto consumed = static_cast<int>(json_tokener_get_parse_end(tokener));
    const json_tokener_error error = json_tokener_get_error(tokener);
    json_tokener_free(tokener);
    ScriptValue_Release(&text);
    if (consumed < length)
    {
        json_object_put(parsed);
        char message[128];
        std::snprintf(message, sizeof message, "JSON.parse - unexpected non-whitespace character at pos %d of input",
                      consumed);
        JS_ThrowSyntaxError(message);
        return;
    }
    if (error != json_tokener_success)
    {
        json_object_put(parsed);
        JS_ThrowSyntaxError("JSON.parse - error parsing input data");
        return;
    }
    JS_JSONToValue(parsed, result);
    json_object_put(parsed);
}

void F_JS_JSON_stringify(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const int64_t cutBefore = JS_ObjectToJSON_CutShortCount();
    // The text of the value's JSON form, written without building the json-c objects.
    const std::string text = JSON_ValueToText(JS_Arg(args, argc, 0));
    if (JS_ObjectToJSON_CutShortCount() != cutBefore)
    {
        // An object that contains itself has no JSON text.
        JS_ThrowTypeError("NoMessage");
        return;
    }
    ScriptValue made;
    ScriptValue_MakeStringLen(&made, text.data(), text.size());
    ScriptValue_Release(result);
    *result = made;
}
} // namespace

void JS_JSONToValue(json_object* object, ScriptValue* out)
{
    switch (json_object_get_type(object))
    {
    case json_type_null:
    case json_type_boolean:
    case json_type_double:
    case json_type_int:
    case json_type_string: JSON_ScalarToValue(object, out); return;
    case json_type_array: JS_JSONArrayToValue(object, out); return;
    case json_type_object: JS_JSONObjectToValue(object, out); return;
    default: return;
    }
}

void JS_JSON_Init()
{
    ScriptValue value;
    TBObjectBase* json = JS_NewPlainObject(&value);
    json->className = "JSON";
    JS_AddBuiltinFunction(json, "parse", F_JS_JSON_parse, 0, JS_PROP_WRITABLE | JS_PROP_CONFIGURABLE);
    JS_AddBuiltinFunction(json, "stringify", F_JS_JSON_stringify, 0, JS_PROP_WRITABLE | JS_PROP_CONFIGURABLE);
    GlobalObject->AddObject("JSON", json, 0);
}
