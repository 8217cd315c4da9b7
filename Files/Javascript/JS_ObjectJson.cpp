// JS_ObjectJson: the JSON form of a script object value, for the JSON writer of data structures.
#include "Files/Javascript/JS_ObjectJson.h"

#include <json-c/json.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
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

// Whether the object is written as null instead: met again on its own way in, or too deep.
bool JsonCutShort(const TBObjectBase* object)
{
    if (s_converting.size() < MAX_OBJECT_DEPTH &&
        std::find(s_converting.begin(), s_converting.end(), object) == s_converting.end())
        return false;
    ++s_cutShort;
    return true;
}

// A member name of the walk as a NUL-terminated text: the registry's text, or an element's
// decimal name written into digits.
struct JsonMemberName
{
    const char* text;
    size_t length;
    char digits[12];

    explicit JsonMemberName(const JS_OwnName& own)
    {
        if (own.name)
        {
            text = own.name;
            length = std::strlen(text);
            return;
        }
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits - 1, own.element);
        *r.ptr = '\0';
        text = digits;
        length = static_cast<size_t>(r.ptr - digits);
    }
    JsonMemberName(const JsonMemberName&) = delete;
    JsonMemberName& operator=(const JsonMemberName&) = delete;

    bool operator==(const JsonMemberName& other) const
    {
        return length == other.length && std::memcmp(text, other.text, length) == 0;
    }
};

// The names of the walk written further out stay below the current object's, so one list
// serves every level without a list per object.
std::vector<JS_OwnName> s_memberNames;

// Which names repeat an earlier one of the same object: the `count` names from `from`.
class JsonRepeatedNames
{
  public:
    JsonRepeatedNames(size_t from, size_t count)
    {
        if (count <= 1) return;
        if (count <= FEW)
        {
            for (size_t i = 1; i < count; ++i)
            {
                const JsonMemberName name(s_memberNames[from + i]);
                for (size_t k = 0; k < i; ++k)
                    if (JsonMemberName(s_memberNames[from + k]) == name)
                    {
                        few |= 1u << i;
                        break;
                    }
            }
            return;
        }
        std::vector<std::string> texts;
        texts.reserve(count);
        for (size_t i = 0; i < count; ++i)
        {
            const JsonMemberName name(s_memberNames[from + i]);
            texts.emplace_back(name.text, name.length);
        }
        std::unordered_set<std::string_view> seen;
        seen.reserve(count);
        many.assign(count, false);
        for (size_t i = 0; i < count; ++i)
            many[i] = !seen.insert(texts[i]).second;
    }
    bool operator[](size_t i) const { return many.empty() ? (few >> i & 1u) != 0 : many[i]; }

  private:
    static constexpr size_t FEW = 32;
    uint32_t few = 0;
    std::vector<bool> many;
};
} // namespace

int64_t JS_ObjectToJSON_CutShortCount()
{
    return s_cutShort;
}

json_object* JS_ObjectToJSON(const ScriptValue* value)
{
    if (!value->Is(ValueKind::Object) || !value->obj) return nullptr;
    TBObjectBase* object = value->obj;
    if (JsonCutShort(object)) return nullptr;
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

void JS_ObjectToJSONText(std::string* out, const ScriptValue* value,
                         void (*writeMember)(std::string* out, const ScriptValue* member))
{
    if (!value->Is(ValueKind::Object) || !value->obj || JsonCutShort(value->obj))
    {
        *out += "null";
        return;
    }
    TBObjectBase* object = value->obj;
    s_converting.push_back(object);
    const size_t from = s_memberNames.size();
    JS_EnumerableOwnNames(object, &s_memberNames);
    const size_t count = s_memberNames.size() - from;
    // A json-c object keeps one member per name, in the place where the name came first: a
    // later one (two registry numbers of one text, a named property spelt like an index) is
    // left out, its value being the same lookup of the same name.
    const JsonRepeatedNames repeated(from, count);
    out->push_back('{');
    bool first = true;
    for (size_t i = 0; i < count; ++i)
    {
        if (repeated[i]) continue;
        const JsonMemberName name(s_memberNames[from + i]);
        ScriptValue member;
        JS_GetProperty(object, &member, name.text);
        *out += first ? " " : ", ";
        first = false;
        JSON_AppendQuoted(out, name.text, name.length);
        *out += ": ";
        writeMember(out, &member);
    }
    *out += " }";
    s_memberNames.resize(from);
    s_converting.pop_back();
}
