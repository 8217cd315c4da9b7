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

    void Set(const JS_OwnName& own)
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
    bool operator==(const JsonMemberName& other) const
    {
        return length == other.length && std::memcmp(text, other.text, length) == 0;
    }
};

// The names of the walk written further out stay below the current object's, so one list
// serves every level without a list per object.
std::vector<JS_OwnName> s_memberNames;
// The name look-ups seen to give their own numbers, for the whole of one outermost object.
JS_NameLookupMemo s_lookupMemo;

// The quoted forms of the member names met in the walk of one outermost object, each with the
// ": " that follows it, so that a name many objects share (the fields of a list of records)
// is escaped once: kept by the registry text's address, which stays for the walk.
class QuotedNameMemo
{
  public:
    // Names longer than this are written afresh each time, so that the memo stays small.
    static constexpr size_t LONGEST = 64;

    // At the start of each outermost object: the addresses may name other texts later.
    void Forget() { ++generation; }
    // Appends the quoted registry text of length at most LONGEST and ": ".
    void Append(std::string* out, const char* text, size_t length)
    {
        Slot& slot = slots[(reinterpret_cast<uintptr_t>(text) >> 3) % SIZE];
        if (slot.generation != generation || slot.text != text)
        {
            slot.text = text;
            slot.generation = generation;
            slot.quoted.clear();
            JSON_AppendQuoted(&slot.quoted, text, length);
            slot.quoted += ": ";
        }
        out->append(slot.quoted);
    }

  private:
    static constexpr size_t SIZE = 64;
    struct Slot
    {
        const char* text = nullptr;
        uint64_t generation = 0;
        std::string quoted;
    };
    Slot slots[SIZE];
    uint64_t generation = 1;
};
QuotedNameMemo s_quotedNames;

// Objects with up to this many names compare them pairwise, on the stack.
constexpr size_t FEW_NAMES = 8;

bool JsonIsDigits(const char* text)
{
    for (; *text; ++text)
        if (*text < '0' || *text > '9') return false;
    return true;
}

// The members of one object: the `count` names of the walk from `from`, and which of them
// repeat an earlier one.
class JsonMembers
{
  public:
    JsonMembers(size_t from, size_t count) : from(from), count(count)
    {
        if (count <= FEW_NAMES)
        {
            for (size_t i = 0; i < count; ++i)
            {
                few[i].Set(s_memberNames[from + i]);
                for (size_t k = 0; k < i; ++k)
                    if (few[k] == few[i])
                    {
                        fewRepeated |= 1u << i;
                        break;
                    }
            }
            return;
        }
        // Named properties come first and their texts are the registry's own; elements have
        // names of their own apart from a named property spelt as one of their indices.
        std::unordered_set<std::string_view> named;
        std::unordered_set<int32_t> digitNames;
        manyRepeated.assign(count, false);
        for (size_t i = 0; i < count; ++i)
        {
            const JS_OwnName& own = s_memberNames[from + i];
            if (own.name)
            {
                manyRepeated[i] = !named.insert(own.name).second;
                if (!manyRepeated[i] && JsonIsDigits(own.name))
                {
                    JsonMemberName name;
                    name.Set(own);
                    for (size_t k = i + 1; k < count; ++k)
                    {
                        const JS_OwnName& other = s_memberNames[from + k];
                        if (other.name) continue;
                        JsonMemberName decimal;
                        decimal.Set(other);
                        if (decimal == name) digitNames.insert(other.element);
                    }
                }
            }
            else
                manyRepeated[i] = !digitNames.empty() && digitNames.count(own.element) != 0;
        }
    }
    bool Repeated(size_t i) const
    {
        return count <= FEW_NAMES ? (fewRepeated >> i & 1u) != 0 : static_cast<bool>(manyRepeated[i]);
    }
    // The name of member i (room: where to write it when it is not kept here).
    const JsonMemberName& Name(size_t i, JsonMemberName* room) const
    {
        if (count <= FEW_NAMES) return few[i];
        room->Set(s_memberNames[from + i]);
        return *room;
    }

  private:
    size_t from;
    size_t count;
    JsonMemberName few[FEW_NAMES];
    uint32_t fewRepeated = 0;
    std::vector<bool> manyRepeated;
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
    if (s_converting.empty())
    {
        s_lookupMemo.Forget();
        s_quotedNames.Forget();
    }
    s_converting.push_back(object);
    const size_t from = s_memberNames.size();
    JS_EnumerableOwnNames(object, &s_memberNames);
    const size_t count = s_memberNames.size() - from;
    // A json-c object keeps one member per name, in the place where the name came first: a
    // later one (two registry numbers of one text, a named property spelt like an index) is
    // left out, its value being the same lookup of the same name.
    const JsonMembers members(from, count);
    const JS_EnumeratedReader reader(object, &s_lookupMemo);
    out->push_back('{');
    bool first = true;
    for (size_t i = 0; i < count; ++i)
    {
        if (members.Repeated(i)) continue;
        JsonMemberName room;
        const JsonMemberName& name = members.Name(i, &room);
        ScriptValue member;
        reader.Get(s_memberNames[from + i], name.text, &member);
        JSON_AppendSeparator(out, first);
        first = false;
        if (s_memberNames[from + i].name && name.length <= QuotedNameMemo::LONGEST)
            s_quotedNames.Append(out, name.text, name.length);
        else
        {
            JSON_AppendQuoted(out, name.text, name.length);
            *out += ": ";
        }
        writeMember(out, &member);
    }
    *out += " }";
    s_memberNames.resize(from);
    s_converting.pop_back();
}
