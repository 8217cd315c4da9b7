// JS_ObjectJson: the JSON form of a script object value, for the JSON writer of data structures.
#include "Files/Javascript/JS_ObjectJson.h"

#include <json-c/json.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Support/Support_Json.h"

namespace
{
// Objects on the way from the outermost one being written: one met again, or a chain deeper
// than this, writes as null instead of recursing without end.
constexpr size_t MAX_OBJECT_DEPTH = 512;
std::vector<const TBObjectBase*> s_converting;
int64_t s_cutShort = 0;
} // namespace

int64_t JS_ObjectToJSON_CutShortCount()
{
    return s_cutShort;
}

json_object* JS_ObjectToJSON(const ScriptValue* value)
{
    if (!value->Is(ValueKind::Object) || !value->obj) return nullptr;
    TBObjectBase* object = value->obj;
    if (s_converting.size() >= MAX_OBJECT_DEPTH ||
        std::find(s_converting.begin(), s_converting.end(), object) != s_converting.end())
    {
        ++s_cutShort;
        return nullptr;
    }
    s_converting.push_back(object);
    json_object* out = json_object_new_object();
    std::vector<std::string> names;
    {
        JS_PropertyIterator it;
        it.InitFiltered(object, 1);
        ScriptValue name;
        while (it.Next(&name))
        {
            const char* text = ScriptValue_GetStringText(&name);
            names.emplace_back(text ? text : "");
            ScriptValue_Release(&name);
        }
    }
    for (const std::string& name : names)
    {
        ScriptValue member;
        JS_GetProperty(object, &member, name.c_str());
        json_object_object_add(out, name.c_str(), JSON_FromValue(&member));
    }
    s_converting.pop_back();
    return out;
}
