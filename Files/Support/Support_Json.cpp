// Support_Json: conversion between values and data structures and JSON text over json-c,
// with our own writer of the classic spaced text form.
#include "Files/Support/Support_Json.h"

#include <json-c/json.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Files/Code/Code_Main.h"
#include "Files/Javascript/JS_ObjectJson.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"

#define JSON_FILE "Files\\Support\\Support_Json"

namespace
{
// Containers on the way from the outermost one being written: one met again writes as null,
// and chains of nested containers deeper than this write their deeper members as null.
constexpr size_t MAX_WRITE_DEPTH = 512;
using Path = std::vector<const void*>;

json_object* FromValue(const ScriptValue* value, Path* path);

// The containers on the ways of the writes that enclose the one in progress. Each member of a
// script object is written with a way of its own (a container met again inside an object is
// no cycle), but the depth limit counts the containers outside the object too: else chains of
// containers between objects (each object's member an array nested hundreds deep, and so on
// hundreds of times) would go as deep as their whole nesting. Used under the lock.
size_t s_enclosingDepth = 0;

// Counts a way's containers as enclosing for the script object written in its scope.
struct EnclosingWay
{
    size_t depth;
    explicit EnclosingWay(const Path* path) : depth(path->size()) { s_enclosingDepth += depth; }
    ~EnclosingWay() { s_enclosingDepth -= depth; }
    EnclosingWay(const EnclosingWay&) = delete;
    EnclosingWay& operator=(const EnclosingWay&) = delete;
};

bool OnPath(const Path* path, const void* container)
{
    for (const void* p : *path)
        if (p == container) return true;
    return path->size() + s_enclosingDepth >= MAX_WRITE_DEPTH;
}

// The id a marked value names (its marks cleared), or -1 for a payload that is not a real.
int32_t MarkedId(const ScriptValue* value)
{
    if ((value->kind & VALUE_KIND_MASK) != static_cast<uint32_t>(ValueKind::Real)) return -1;
    if (!(value->real >= 0.0 && value->real < 2147483648.0)) return -1;
    return static_cast<int32_t>(value->real);
}

// The text form of a key that is a script object, or an array (whose elements may be
// objects), runs the objects' toString, and that code may destroy or change any map, list or
// array a conversion is walking. So a conversion walks without converting such keys: it notes
// each one it meets (holding a reference of its own) and writes on; once the walk is done the
// noted keys are converted, with nothing being walked, and the conversion starts again from
// its root, now finding their texts here. Objects stay alive meanwhile: the collector frees
// nothing before the next step.
struct CodeKeyTexts
{
    struct Converted
    {
        ScriptValue key; // an array holds a reference of its own
        std::string text;
    };
    std::vector<Converted> converted;
    std::vector<ScriptValue> waiting; // an array holds a reference of its own

    static bool Same(const ScriptValue* a, const ScriptValue* b)
    {
        return a->kind == b->kind && a->obj == b->obj;
    }
    const std::string* Find(const ScriptValue* key) const
    {
        for (const Converted& c : converted)
            if (Same(&c.key, key)) return &c.text;
        return nullptr;
    }
    void Note(const ScriptValue* key)
    {
        for (const ScriptValue& w : waiting)
            if (Same(&w, key)) return;
        // The array's reference is taken as the print takes one, naming no owner.
        if (key->Is(ValueKind::Array) && key->arr) key->arr->refCount.fetch_add(1, std::memory_order_relaxed);
        waiting.push_back(*key);
    }
    static void Let(ScriptValue* key)
    {
        if (key->Is(ValueKind::Array) && key->arr) ValueArray_Release(key->arr, nullptr);
    }
    // Converts the keys noted in the last walk; false when there were none.
    bool ConvertWaiting()
    {
        if (waiting.empty()) return false;
        std::vector<ScriptValue> keys;
        keys.swap(waiting);
        for (ScriptValue& key : keys)
        {
            char* text = ScriptValue_ToText(&key);
            converted.push_back(Converted{key, text ? text : ""});
            MemoryManager::Free(text);
        }
        return true;
    }
    CodeKeyTexts() = default;
    CodeKeyTexts(const CodeKeyTexts&) = delete;
    CodeKeyTexts& operator=(const CodeKeyTexts&) = delete;
    ~CodeKeyTexts()
    {
        for (Converted& c : converted)
            Let(&c.key);
        for (ScriptValue& w : waiting)
            Let(&w);
    }
};
// The key texts of the conversion in progress on this thread (null outside one).
thread_local CodeKeyTexts* t_codeKeyTexts = nullptr;
// Walks of one conversion: a key still not converted in the last one (each round's code made
// new keys of that kind) is written as an empty name.
constexpr int MAX_KEY_ROUNDS = 8;

// Runs walk (which converts nothing that runs code, and starts again from its root each time)
// until a walk meets no key that was not converted before it; restart undoes what a walk
// that is to be taken again wrote.
template <typename Walk, typename Restart> void ConvertingCodeKeys(Walk walk, Restart restart)
{
    // Inside another conversion (a script object's member) the walk is part of that one's,
    // whose rounds convert the keys it notes.
    if (t_codeKeyTexts)
    {
        walk();
        return;
    }
    CodeKeyTexts keys;
    for (int round = 0;; ++round)
    {
        t_codeKeyTexts = &keys;
        walk();
        t_codeKeyTexts = nullptr;
        if (round == MAX_KEY_ROUNDS || !keys.ConvertWaiting()) return;
        restart();
    }
}

// Whether the structure is still one of the live ones of its kind (a key's conversion may have
// destroyed it).
bool StillLive(int32_t kind, const void* structure)
{
    const DsTable* table = DsTable_ForKind(kind);
    for (int32_t i = 0; table && i < table->used; ++i)
        if (table->slots[i] == structure) return true;
    return false;
}

std::string KeyText(const ScriptValue* key)
{
    if (key->kind == static_cast<uint32_t>(ValueKind::String)) return ScriptValue_TextOrEmpty(key);
    ScriptValue plain = *key;
    plain.kind &= ~DS_MARKS_MASK;
    if (plain.Is(ValueKind::Object) || plain.Is(ValueKind::Array))
    {
        if (!t_codeKeyTexts) return std::string();
        if (const std::string* text = t_codeKeyTexts->Find(&plain)) return *text;
        t_codeKeyTexts->Note(&plain);
        return std::string();
    }
    char* text = ScriptValue_ToText(&plain);
    std::string out = text ? text : "";
    MemoryManager::Free(text);
    return out;
}

json_object* FromMap(const CDS_Map* map, Path* path)
{
    if (!map || OnPath(path, map)) return nullptr;
    path->push_back(map);
    json_object* object = json_object_new_object();
    map->ForEach(
        [&](const CDS_MapEntry* entry)
        {
            const std::string name = KeyText(&entry->key);
            json_object_object_add(object, name.c_str(), FromValue(&entry->value, path));
        });
    path->pop_back();
    return object;
}

json_object* FromList(const CDS_List* list, Path* path)
{
    if (!list || OnPath(path, list)) return nullptr;
    path->push_back(list);
    json_object* array = json_object_new_array();
    auto* items = const_cast<CDS_List*>(list);
    for (int32_t i = 0; i < list->Size(); ++i)
        json_object_array_add(array, FromValue(items->GetItem(i), path));
    path->pop_back();
    return array;
}

json_object* FromArray(const ScriptValue* value, Path* path)
{
    json_object* array = json_object_new_array();
    const ValueArray* values = value->arr;
    if (!values || OnPath(path, values)) return array;
    path->push_back(values);
    for (int32_t r = 0; r < values->rowCount; ++r)
        for (int32_t c = 0; c < values->rows[r].length; ++c)
            json_object_array_add(array, FromValue(&values->rows[r].values[c], path));
    path->pop_back();
    return array;
}

json_object* FromValue(const ScriptValue* value, Path* path)
{
    if (value->kind & DS_MARK_MAP)
    {
        const int32_t id = MarkedId(value);
        return id < 0 ? nullptr : FromMap(DsMap_Get(id), path);
    }
    if (value->kind & DS_MARK_LIST)
    {
        const int32_t id = MarkedId(value);
        return id < 0 ? nullptr : FromList(DsList_Get(id), path);
    }
    switch (static_cast<ValueKind>(value->kind & VALUE_KIND_MASK))
    {
    case ValueKind::Real: return json_object_new_double(value->real);
    case ValueKind::String: return json_object_new_string(ScriptValue_TextOrEmpty(value));
    case ValueKind::Array: return FromArray(value, path);
    case ValueKind::Pointer:
    {
        char text[32];
        std::snprintf(text, sizeof text, "%p", value->ptr);
        return json_object_new_string(text);
    }
    case ValueKind::Object:
    {
        const EnclosingWay enclosing(path);
        return JS_ObjectToJSON(value);
    }
    // Integers keep all 64 bits.
    case ValueKind::Int32: return json_object_new_int64(value->i32);
    case ValueKind::Int64: return json_object_new_int64(value->i64);
    case ValueKind::Bool: return json_object_new_boolean(value->real != 0.0);
    default: return nullptr; // undefined and the kinds JSON has no form for
    }
}

ScriptValue Marked(int32_t id, uint32_t mark)
{
    ScriptValue v;
    ScriptValue_SetReal(&v, id);
    v.kind = mark;
    return v;
}

// The value a member or element becomes: nested maps and lists, or a scalar.
void ToValue(json_object* object, ScriptValue* out)
{
    switch (json_object_get_type(object))
    {
    case json_type_object: *out = Marked(JSON_ToNewMap(object), DS_MARK_MAP); return;
    case json_type_array: *out = Marked(JSON_ToNewList(object, nullptr), DS_MARK_LIST); return;
    default: JSON_ScalarToValue(object, out); return;
    }
}

// Members of the object added to the map (an equal name keeps its first value).
void AddMembers(CDS_Map* map, json_object* object)
{
    for (json_object_iterator it = json_object_iter_begin(object), end = json_object_iter_end(object);
         !json_object_iter_equal(&it, &end); json_object_iter_next(&it))
    {
        ScriptValue key, value;
        ScriptValue_MakeString(&key, json_object_iter_peek_name(&it));
        ScriptValue_SetUndefined(&value);
        ToValue(json_object_iter_peek_value(&it), &value);
        if (!map->Add(&key, &value)) Ds_DestroyNested(&value);
        ScriptValue_Release(&key);
        value.kind &= ~DS_MARKS_MASK;
        ScriptValue_Release(&value);
    }
}

// A double as "%lf" writes it (six decimals); NaN and the infinities in the words the parser
// reads back.
void AppendDouble(std::string* out, double d)
{
    if (std::isnan(d))
    {
        *out += "NaN";
        return;
    }
    if (std::isinf(d))
    {
        *out += d < 0 ? "-Infinity" : "Infinity";
        return;
    }
    char number[512];
    // A whole number of 64ths below 2^40 has at most six decimals: its digits are exact, the
    // whole part and the millionths written as integers.
    const double magnitude = std::fabs(d);
    if (magnitude < 1099511627776.0 && magnitude * 64.0 == std::floor(magnitude * 64.0))
    {
        const auto whole = static_cast<uint64_t>(magnitude);
        auto millionths = static_cast<uint32_t>((magnitude - static_cast<double>(whole)) * 1000000.0);
        char* at = number;
        if (std::signbit(d)) *at++ = '-';
        at = std::to_chars(at, number + sizeof number, whole).ptr;
        *at++ = '.';
        for (int place = 5; place >= 0; --place, millionths /= 10)
            at[place] = static_cast<char>('0' + millionths % 10);
        out->append(number, static_cast<size_t>(at + 6 - number));
        return;
    }
    const std::to_chars_result r = std::to_chars(number, number + sizeof number, d, std::chars_format::fixed, 6);
    out->append(number, static_cast<size_t>(r.ptr - number));
}

// Whether the byte is written as an escape: a control byte, a quote, a slash or a backslash.
inline bool NeedsEscape(unsigned char c)
{
    return c < 32 || c == '"' || c == '/' || c == '\\';
}

// The position of the first byte at or after `from` that needs an escape, or length when none
// does: 16 bytes at a time while a whole block lies within the text, then byte by byte.
size_t NextEscape(const char* text, size_t from, size_t length)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i lastControl = _mm_set1_epi8(31);
    for (; length - from >= 16; from += 16)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from));
        // A byte at most 31 (unsigned) is its own minimum with 31.
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, lastControl), v);
        const __m128i marks = _mm_or_si128(_mm_or_si128(control, _mm_cmpeq_epi8(v, quote)),
                                           _mm_or_si128(_mm_cmpeq_epi8(v, slash), _mm_cmpeq_epi8(v, backslash)));
        if (const int bits = _mm_movemask_epi8(marks)) return from + static_cast<size_t>(__builtin_ctz(bits));
    }
#endif
    for (; from < length; ++from)
        if (NeedsEscape(static_cast<unsigned char>(text[from]))) return from;
    return length;
}

void AppendString(std::string* out, const char* text, size_t length)
{
    out->push_back('"');
    size_t run = 0; // the start of the bytes that need no escape, appended together
    for (size_t i = NextEscape(text, 0, length); i < length; i = NextEscape(text, i + 1, length))
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        out->append(text + run, i - run);
        run = i + 1;
        switch (c)
        {
        case '\b': *out += "\\b"; break;
        case '\t': *out += "\\t"; break;
        case '\n': *out += "\\n"; break;
        case '\r': *out += "\\r"; break;
        case '"': *out += "\\\""; break;
        case '/': *out += "\\/"; break;
        case '\\': *out += "\\\\"; break;
        default:
        {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u00%02x", c);
            *out += escape;
        }
        }
    }
    out->append(text + run, length - run);
    out->push_back('"');
}

void AppendText(std::string* out, json_object* object)
{
    char number[512];
    switch (json_object_get_type(object))
    {
    case json_type_null: *out += "null"; return;
    case json_type_boolean: *out += json_object_get_boolean(object) ? "true" : "false"; return;
    case json_type_int:
        std::snprintf(number, sizeof number, "%" PRId64, json_object_get_int64(object));
        *out += number;
        return;
    case json_type_double: AppendDouble(out, json_object_get_double(object)); return;
    case json_type_string:
        AppendString(out, json_object_get_string(object), static_cast<size_t>(json_object_get_string_len(object)));
        return;
    case json_type_array:
    {
        out->push_back('[');
        const size_t n = json_object_array_length(object);
        for (size_t i = 0; i < n; ++i)
        {
            JSON_AppendSeparator(out, i == 0);
            AppendText(out, json_object_array_get_idx(object, i));
        }
        *out += " ]";
        return;
    }
    case json_type_object:
    {
        out->push_back('{');
        bool first = true;
        for (json_object_iterator it = json_object_iter_begin(object), end = json_object_iter_end(object);
             !json_object_iter_equal(&it, &end); json_object_iter_next(&it))
        {
            JSON_AppendSeparator(out, first);
            first = false;
            const char* name = json_object_iter_peek_name(&it);
            AppendString(out, name, std::strlen(name));
            *out += ": ";
            AppendText(out, json_object_iter_peek_value(&it));
        }
        *out += " }";
        return;
    }
    }
}
// The text of a value written straight from the data structures: the same text as building
// the json-c objects (JSON_FromValue) and writing those, without building them.
void WriteValue(std::string* out, const ScriptValue* value, Path* path);

// A member of a script object starts again with no container visited, as JSON_FromValue
// converts each member.
void WriteMemberValue(std::string* out, const ScriptValue* member)
{
    Path path;
    WriteValue(out, member, &path);
}

// Starts fetching the parts of a value that a write reaches at the given step of the walk
// from it: step 0 the string or the container, step 1 a container's nodes or items (the
// container now at hand), step 2 what those hold, and so on down. Called for members some way
// ahead of the one being written, each at a step that the earlier calls have made ready, so
// that the chains of memory reads of the members ahead overlap with the writing.
void PrefetchStep(const ScriptValue* value, int step)
{
    if (value->kind & DS_MARK_MAP)
    {
        const CDS_Map* map = DsMap_Get(MarkedId(value));
        if (!map) return;
        if (step == 0)
        {
            __builtin_prefetch(map);
            __builtin_prefetch(reinterpret_cast<const char*>(map) + 64);
            return;
        }
        if (map->Size() > 16) return; // a large map's walk fetches its own way
        map->ForEach(
            [step](const CDS_MapEntry* entry)
            {
                if (step == 1)
                {
                    __builtin_prefetch(entry);
                    __builtin_prefetch(entry + 1);
                    return;
                }
                if (step == 2 && entry->key.kind == static_cast<uint32_t>(ValueKind::String))
                    __builtin_prefetch(entry->key.str);
                PrefetchStep(&entry->value, step - 2);
            });
        return;
    }
    if (value->kind & DS_MARK_LIST)
    {
        CDS_List* list = DsList_Get(MarkedId(value));
        if (!list) return;
        if (step == 0)
        {
            __builtin_prefetch(list);
            return;
        }
        const int32_t n = std::min<int32_t>(list->Size(), 16);
        for (int32_t i = 0; i < n; ++i)
        {
            const ScriptValue* item = list->GetItem(i);
            if (step == 1)
            {
                if (i % 4 == 0) __builtin_prefetch(item);
            }
            else
                PrefetchStep(item, step - 2);
        }
        return;
    }
    if (step == 0 && value->kind == static_cast<uint32_t>(ValueKind::String)) __builtin_prefetch(value->str);
}

void WriteMap(std::string* out, const CDS_Map* map, Path* path)
{
    if (!map || OnPath(path, map))
    {
        *out += "null";
        return;
    }
    path->push_back(map);
    // Text keys are names of their own, all different unless the map may hold a key twice:
    // written as they come, in one walk. A key of another kind, or a map whose keys may repeat,
    // takes the general path below, from its opening brace.
    const size_t start = out->size();
    bool textKeys = !map->KeysMayRepeat();
    out->push_back('{');
    // The entries are gathered first, so that the texts and structures of the next ones are
    // on their way from memory while one is written: bucket order visits them far apart. A
    // small map gathers them on the stack.
    constexpr size_t ON_STACK = 16;
    const CDS_MapEntry* few[ON_STACK];
    std::vector<const CDS_MapEntry*> many;
    const CDS_MapEntry** entries = few;
    size_t count = 0;
    if (static_cast<size_t>(map->Size()) <= ON_STACK)
        map->ForEach([&](const CDS_MapEntry* entry) { if (count < ON_STACK) few[count++] = entry; });
    else
    {
        many.reserve(static_cast<size_t>(map->Size()));
        map->ForEach([&](const CDS_MapEntry* entry) { many.push_back(entry); });
        entries = many.data();
        count = many.size();
    }
    // In a map of many members each member ahead is fetched in steps, one step further every
    // two members; in a small one the next members' first step is enough.
    constexpr int STEPS = 5;
    constexpr size_t STRIDE = 2;
    const bool deep = count > 2 * STRIDE * STEPS;
    const int steps = deep ? STEPS : 1;
    const size_t stride = deep ? STRIDE : 4;
    auto prefetch = [&](size_t i, int step)
    {
        if (i >= count) return;
        const CDS_MapEntry* e = entries[i];
        if (step == 0 && e->key.kind == static_cast<uint32_t>(ValueKind::String)) __builtin_prefetch(e->key.str);
        PrefetchStep(&e->value, step);
    };
    for (int step = 0; step < steps; ++step)
        for (size_t i = 0; i < stride * static_cast<size_t>(steps - step); ++i)
            prefetch(i, step);
    for (size_t i = 0; textKeys && i < count; ++i)
    {
        for (int step = 0; step < steps; ++step)
            prefetch(i + stride * static_cast<size_t>(steps - step), step);
        const CDS_MapEntry* entry = entries[i];
        if (entry->key.kind != static_cast<uint32_t>(ValueKind::String))
        {
            textKeys = false;
            break;
        }
        JSON_AppendSeparator(out, i == 0);
        const char* name = ScriptValue_TextOrEmpty(&entry->key);
        AppendString(out, name, std::strlen(name));
        *out += ": ";
        WriteValue(out, &entry->value, path);
    }
    if (textKeys)
    {
        *out += " }";
        path->pop_back();
        return;
    }
    out->resize(start);
    struct Member
    {
        std::string name;
        const ScriptValue* value;
    };
    std::vector<Member> members;
    members.reserve(static_cast<size_t>(map->Size()));
    bool allText = true;
    map->ForEach(
        [&](const CDS_MapEntry* entry)
        {
            if (entry->key.kind != static_cast<uint32_t>(ValueKind::String)) allText = false;
            members.push_back(Member{KeyText(&entry->key), &entry->value});
        });
    // Keys of other kinds can share a name with another key, and so can the keys of a map that
    // may hold a key twice: as in a json-c object, the later value replaces the earlier one in
    // the earlier place.
    // The names are found through a hash of them, so a large map takes time in proportion to
    // its size (each member searched among those before it took the square of it).
    if (!allText || map->KeysMayRepeat())
    {
        std::vector<Member> unique;
        unique.reserve(members.size()); // never grows past this: the names' views stay valid
        std::unordered_map<std::string_view, size_t> places;
        places.reserve(members.size());
        for (Member& m : members)
        {
            const auto found = places.find(m.name);
            if (found != places.end())
            {
                unique[found->second].value = m.value;
                continue;
            }
            unique.push_back(std::move(m));
            places.emplace(unique.back().name, unique.size() - 1);
        }
        members.swap(unique);
    }
    out->push_back('{');
    for (size_t i = 0; i < members.size(); ++i)
    {
        JSON_AppendSeparator(out, i == 0);
        AppendString(out, members[i].name.data(), members[i].name.size());
        *out += ": ";
        WriteValue(out, members[i].value, path);
    }
    *out += " }";
    path->pop_back();
}

void WriteList(std::string* out, const CDS_List* list, Path* path)
{
    if (!list || OnPath(path, list))
    {
        *out += "null";
        return;
    }
    path->push_back(list);
    auto* items = const_cast<CDS_List*>(list);
    out->push_back('[');
    for (int32_t i = 0; i < list->Size(); ++i)
    {
        JSON_AppendSeparator(out, i == 0);
        WriteValue(out, items->GetItem(i), path);
    }
    *out += " ]";
    path->pop_back();
}

void WriteArray(std::string* out, const ScriptValue* value, Path* path)
{
    const ValueArray* values = value->arr;
    out->push_back('[');
    bool first = true;
    if (values && !OnPath(path, values))
    {
        path->push_back(values);
        for (int32_t r = 0; r < values->rowCount; ++r)
            for (int32_t c = 0; c < values->rows[r].length; ++c)
            {
                JSON_AppendSeparator(out, first);
                first = false;
                WriteValue(out, &values->rows[r].values[c], path);
            }
        path->pop_back();
    }
    *out += " ]";
}

void WriteValue(std::string* out, const ScriptValue* value, Path* path)
{
    if (value->kind & DS_MARK_MAP)
    {
        const int32_t id = MarkedId(value);
        if (id < 0)
            *out += "null";
        else
            WriteMap(out, DsMap_Get(id), path);
        return;
    }
    if (value->kind & DS_MARK_LIST)
    {
        const int32_t id = MarkedId(value);
        if (id < 0)
            *out += "null";
        else
            WriteList(out, DsList_Get(id), path);
        return;
    }
    char number[32];
    switch (static_cast<ValueKind>(value->kind & VALUE_KIND_MASK))
    {
    case ValueKind::Real: AppendDouble(out, value->real); return;
    case ValueKind::String:
    {
        const char* text = ScriptValue_TextOrEmpty(value);
        AppendString(out, text, std::strlen(text));
        return;
    }
    case ValueKind::Array: WriteArray(out, value, path); return;
    case ValueKind::Pointer:
        std::snprintf(number, sizeof number, "%p", value->ptr);
        AppendString(out, number, std::strlen(number));
        return;
    case ValueKind::Object:
    {
        const EnclosingWay enclosing(path);
        JS_ObjectToJSONText(out, value, WriteMemberValue);
        return;
    }
    case ValueKind::Int32:
    case ValueKind::Int64:
    {
        const int64_t i = value->Is(ValueKind::Int32) ? value->i32 : value->i64;
        const std::to_chars_result r = std::to_chars(number, number + sizeof number, i);
        out->append(number, static_cast<size_t>(r.ptr - number));
        return;
    }
    case ValueKind::Bool:
        if (value->real != 0.0)
            out->append("true", 4);
        else
            out->append("false", 5);
        return;
    default: *out += "null"; return;
    }
}

// Converts a source under the data-structure lock, starting with no container visited; each
// walk of the conversion first checks that the source is still there.
template <typename T>
json_object* ConvertLocked(json_object* (*convert)(const T*, Path*), const T* source, bool (*live)(const T*))
{
    DsMutexGuard guard;
    json_object* out = nullptr;
    ConvertingCodeKeys(
        [&]
        {
            Path path;
            out = live(source) ? convert(source, &path) : nullptr;
        },
        [&]
        {
            json_object_put(out);
            out = nullptr;
        });
    return out;
}
} // namespace

json_object* JSON_FromValue(const ScriptValue* value)
{
    return ConvertLocked(FromValue, value, +[](const ScriptValue*) { return true; });
}

json_object* JSON_FromMap(const CDS_Map* map)
{
    return ConvertLocked(FromMap, map, +[](const CDS_Map* m) { return StillLive(DS_TYPE_MAP, m); });
}

json_object* JSON_FromList(const CDS_List* list)
{
    return ConvertLocked(FromList, list, +[](const CDS_List* l) { return StillLive(DS_TYPE_LIST, l); });
}

json_object* JSON_FromArray(const ScriptValue* array)
{
    return ConvertLocked(FromArray, array, +[](const ScriptValue*) { return true; });
}

int32_t JSON_ToNewMap(json_object* object)
{
    if (json_object_get_type(object) != json_type_object) return -1;
    DsMutexGuard guard;
    auto* map = new CDS_Map();
    AddMembers(map, object);
    const int32_t id = DsMap_NewIndex();
    if (id < 0)
    {
        delete map;
        return -1;
    }
    DsTable_ForKind(DS_TYPE_MAP)->slots[id] = map;
    return id;
}

int32_t JSON_ToNewList(json_object* object, const char* member)
{
    if (member && !json_object_object_get_ex(object, member, &object)) return -1;
    if (json_object_get_type(object) != json_type_array) return -1;
    DsMutexGuard guard;
    auto* list = new CDS_List();
    const size_t n = json_object_array_length(object);
    for (size_t i = 0; i < n; ++i)
    {
        ScriptValue value;
        ScriptValue_SetUndefined(&value);
        ToValue(json_object_array_get_idx(object, i), &value);
        list->Add(&value);
        value.kind &= ~DS_MARKS_MASK;
        ScriptValue_Release(&value);
    }
    const int32_t id = DsList_NewIndex();
    if (id < 0)
    {
        delete list;
        return -1;
    }
    DsTable_ForKind(DS_TYPE_LIST)->slots[id] = list;
    return id;
}

void JSON_ScalarToValue(json_object* object, ScriptValue* out)
{
    switch (json_object_get_type(object))
    {
    case json_type_null:
        ScriptValue_Release(out);
        ScriptValue_SetUndefined(out);
        return;
    case json_type_boolean:
        ScriptValue_Release(out);
        ScriptValue_SetReal(out, json_object_get_boolean(object) ? 1.0 : 0.0);
        return;
    case json_type_double:
        ScriptValue_Release(out);
        ScriptValue_SetReal(out, json_object_get_double(object));
        return;
    case json_type_int:
        // Through the integer's whole 64-bit value.
        ScriptValue_Release(out);
        ScriptValue_SetReal(out, static_cast<double>(json_object_get_int64(object)));
        return;
    case json_type_string:
        ScriptValue_Release(out);
        ScriptValue_MakeStringLen(out, json_object_get_string(object),
                                  static_cast<size_t>(json_object_get_string_len(object)));
        return;
    default: return;
    }
}

std::string JSON_ToText(json_object* object)
{
    std::string out;
    AppendText(&out, object);
    return out;
}

void JSON_AppendValueText(std::string* out, const ScriptValue* value)
{
    DsMutexGuard guard;
    const size_t start = out->size();
    ConvertingCodeKeys(
        [&]
        {
            Path path;
            WriteValue(out, value, &path);
        },
        [&] { out->resize(start); });
}

void JSON_AppendQuoted(std::string* out, const char* text, size_t length)
{
    AppendString(out, text, length);
}

json_object* JSON_Parse(const char* text, bool* tooDeep)
{
    *tooDeep = false;
    json_tokener* tokener = json_tokener_new();
    if (!tokener) return nullptr;
    json_object* object = json_tokener_parse_ex(tokener, text, -1);
    const json_tokener_error error = json_tokener_get_error(tokener);
    if (error != json_tokener_success)
    {
        json_object_put(object);
        object = nullptr;
        *tooDeep = error == json_tokener_error_depth;
    }
    json_tokener_free(tokener);
    return object;
}

namespace
{
// The length of the last text json_encode wrote on this thread: a game encodes much the same
// maps again and again, so the next text starts with that room (plus a little), which spares
// the regrowth of a large text and the copies and fresh pages that come with it.
thread_local size_t t_lastEncodedLength = 0;
constexpr size_t MAX_ROOM_AHEAD = size_t{64} << 20;
} // namespace

std::string JSON_EncodeMap(int32_t mapId)
{
    DsMutexGuard guard;
    if (!DsMap_Get(mapId)) return std::string();
    std::string text;
    text.reserve(std::min(t_lastEncodedLength + t_lastEncodedLength / 16 + 64, MAX_ROOM_AHEAD));
    // Each walk finds the map again: a key's conversion may have destroyed it.
    ConvertingCodeKeys(
        [&]
        {
            Path path;
            if (const CDS_Map* map = DsMap_Get(mapId)) WriteMap(&text, map, &path);
        },
        [&] { text.clear(); });
    t_lastEncodedLength = text.size();
    return text;
}

namespace
{
std::string Wrapped(const char* format, const std::string& text)
{
    std::string out = format;
    const size_t at = out.find("%s");
    out.replace(at, 2, text);
    return out;
}

// Parses the text as json_decode does: wrapped when it is not an object, and once more as a
// string when it does not parse. Null when neither parses.
json_object* ParseForDecode(const char* given)
{
    const char* text = given;
    if (std::strlen(text) >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        text += 3;
    const size_t length = std::strlen(text);
    size_t first = 0, last = length;
    while (first < length && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    // An object parses as it is, without a copy; other texts are wrapped.
    const bool object = first < last && text[first] == '{' && text[last - 1] == '}';
    std::string wrapped;
    if (object)
        ;
    else if (first < last && text[first] == '[' && text[last - 1] == ']')
        wrapped = Wrapped("{ \"default\" : %s }", text);
    else
        wrapped = Wrapped("{ \"default\" : \"%s\" }", text);
    const char* source = object ? text : wrapped.c_str();
    // Any failure, a nesting beyond the parser's depth included, is tried once more with the
    // text as a string.
    bool tooDeep = false;
    json_object* parsed = JSON_Parse(source, &tooDeep);
    if (!parsed) parsed = JSON_Parse(Wrapped("{ \"default\" : \"%s\" }", source).c_str(), &tooDeep);
    return parsed;
}
} // namespace

namespace
{
// json_decode's common case, an object in plain JSON, read straight into maps and lists
// without json-c's objects. The reader takes only what json-c reads to the same values:
// objects, arrays, strings in double quotes with the standard escapes, numbers in JSON's own
// form, true, false and null, with spaces, tabs and line ends between. It gives up on anything
// else and leaves the text to json-c: json-c's other forms (comments, single quotes, other
// words, trailing commas), a repeated member name (json-c keeps the last value in the first
// place), nesting near json-c's depth limit, escapes of NUL or of surrogate halves, control
// bytes in strings, integers of 19 digits or more and reals out of range. Maps and lists take
// their ids as JSON_ToNewMap and JSON_ToNewList take them, each after its members.
class PlainJsonReader
{
  public:
    // The id of the new map in *id; false, with nothing left made, when the text is not one
    // for this reader. Called under the DsMutex.
    bool ReadTopObject(const char* text, int32_t* id)
    {
        m_at = text;
        if (static_cast<unsigned char>(m_at[0]) == 0xEF && static_cast<unsigned char>(m_at[1]) == 0xBB &&
            static_cast<unsigned char>(m_at[2]) == 0xBF)
            m_at += 3;
        SkipBlanks();
        if (*m_at != '{' || !ReadObject(id, 1)) return false;
        SkipBlanks();
        if (*m_at == '\0') return true;
        DsMap_DestroySlot(*id);
        return false;
    }

  private:
    // Deeper nesting is left to json-c, which refuses what passes its own limit.
    static constexpr int MAX_DEPTH = 16;
    // Integers of up to this many digits are exact in json-c's 64-bit read.
    static constexpr int MAX_INTEGER_DIGITS = 18;

    void SkipBlanks()
    {
        while (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r')
            ++m_at;
    }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    bool ReadObject(int32_t* id, int depth)
    {
        ++m_at; // the '{'
        auto* map = new CDS_Map();
        SkipBlanks();
        if (*m_at == '}')
            ++m_at;
        else
            for (;;)
            {
                const char* name = nullptr;
                size_t length = 0;
                if (*m_at != '"' || !ReadString(&name, &length)) return GiveUp(map);
                ScriptValue key, value;
                ScriptValue_MakeStringLen(&key, name, length);
                ScriptValue_SetUndefined(&value);
                SkipBlanks();
                bool ok = *m_at == ':';
                if (ok)
                {
                    ++m_at;
                    SkipBlanks();
                    ok = ReadValue(&value, depth);
                }
                if (ok && !map->Add(&key, &value))
                {
                    Ds_DestroyNested(&value);
                    ok = false;
                }
                ScriptValue_Release(&key);
                value.kind &= ~DS_MARKS_MASK;
                ScriptValue_Release(&value);
                if (!ok) return GiveUp(map);
                SkipBlanks();
                if (*m_at == ',')
                {
                    ++m_at;
                    SkipBlanks();
                    continue;
                }
                if (*m_at != '}') return GiveUp(map);
                ++m_at;
                break;
            }
        *id = DsMap_NewIndex();
        if (*id < 0)
        {
            delete map;
            return true;
        }
        DsTable_ForKind(DS_TYPE_MAP)->slots[*id] = map;
        return true;
    }

    bool ReadArray(int32_t* id, int depth)
    {
        ++m_at; // the '['
        auto* list = new CDS_List();
        SkipBlanks();
        if (*m_at == ']')
            ++m_at;
        else
            for (;;)
            {
                ScriptValue value;
                ScriptValue_SetUndefined(&value);
                if (!ReadValue(&value, depth)) return GiveUp(list);
                list->Add(&value);
                value.kind &= ~DS_MARKS_MASK;
                ScriptValue_Release(&value);
                SkipBlanks();
                if (*m_at == ',')
                {
                    ++m_at;
                    SkipBlanks();
                    continue;
                }
                if (*m_at != ']') return GiveUp(list);
                ++m_at;
                break;
            }
        *id = DsList_NewIndex();
        if (*id < 0)
        {
            delete list;
            return true;
        }
        DsTable_ForKind(DS_TYPE_LIST)->slots[*id] = list;
        return true;
    }

    // A container given up is destroyed with the structures its members hold.
    template <typename T> static bool GiveUp(T* container)
    {
        delete container;
        return false;
    }

    bool ReadValue(ScriptValue* out, int depth)
    {
        switch (*m_at)
        {
        case '{':
        case '[':
        {
            if (depth >= MAX_DEPTH) return false;
            const bool object = *m_at == '{';
            int32_t id = -1;
            if (!(object ? ReadObject(&id, depth + 1) : ReadArray(&id, depth + 1))) return false;
            ScriptValue_SetReal(out, id);
            out->kind = object ? DS_MARK_MAP : DS_MARK_LIST;
            return true;
        }
        case '"':
        {
            const char* text = nullptr;
            size_t length = 0;
            if (!ReadString(&text, &length)) return false;
            ScriptValue_MakeStringLen(out, text, length);
            return true;
        }
        case 't': return ReadWord("true", 4, out, 1.0);
        case 'f': return ReadWord("false", 5, out, 0.0);
        case 'n':
            if (std::strncmp(m_at, "null", 4) != 0) return false;
            m_at += 4;
            ScriptValue_SetUndefined(out);
            return true;
        default: return ReadNumber(out);
        }
    }

    bool ReadWord(const char* word, size_t length, ScriptValue* out, double real)
    {
        if (std::strncmp(m_at, word, length) != 0) return false;
        m_at += length;
        ScriptValue_SetReal(out, real);
        return true;
    }

    // JSON's number form: an integer becomes a real through its 64-bit value, as json-c's int
    // does (so -0 is 0), a number with a fraction or an exponent the nearest real.
    bool ReadNumber(ScriptValue* out)
    {
        const char* start = m_at;
        const char* p = start;
        if (*p == '-') ++p;
        const char* digits = p;
        if (*p == '0')
            ++p;
        else if (IsDigit(*p))
            while (IsDigit(*p))
                ++p;
        else
            return false;
        const char* wholeEnd = p;
        bool real = false;
        if (*p == '.')
        {
            real = true;
            ++p;
            if (!IsDigit(*p)) return false;
            while (IsDigit(*p))
                ++p;
        }
        if (*p == 'e' || *p == 'E')
        {
            real = true;
            ++p;
            if (*p == '+' || *p == '-') ++p;
            if (!IsDigit(*p)) return false;
            while (IsDigit(*p))
                ++p;
        }
        if (real)
        {
            double d = 0.0;
            const std::from_chars_result r = std::from_chars(start, p, d);
            if (r.ec != std::errc() || r.ptr != p || !std::isfinite(d)) return false;
            ScriptValue_SetReal(out, d);
        }
        else
        {
            if (wholeEnd - digits > MAX_INTEGER_DIGITS) return false;
            int64_t whole = 0;
            for (const char* d = digits; d < wholeEnd; ++d)
                whole = whole * 10 + (*d - '0');
            ScriptValue_SetReal(out, static_cast<double>(*start == '-' ? -whole : whole));
        }
        m_at = p;
        return true;
    }

    // The text of a string: in place when it has no escapes, else decoded into the scratch
    // buffer (valid until the next string).
    bool ReadString(const char** text, size_t* length)
    {
        const char* start = ++m_at;
        const char* p = start;
        for (;; ++p)
        {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c == '"')
            {
                *text = start;
                *length = static_cast<size_t>(p - start);
                m_at = p + 1;
                return true;
            }
            if (c == '\\') break;
            if (c < 32) return false;
        }
        m_scratch.assign(start, p);
        for (;;)
        {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c == '"') break;
            if (c < 32) return false;
            if (c != '\\')
            {
                m_scratch.push_back(static_cast<char>(c));
                ++p;
                continue;
            }
            const char escape = p[1];
            p += 2;
            switch (escape)
            {
            case '"':
            case '\\':
            case '/': m_scratch.push_back(escape); break;
            case 'b': m_scratch.push_back('\b'); break;
            case 'f': m_scratch.push_back('\f'); break;
            case 'n': m_scratch.push_back('\n'); break;
            case 'r': m_scratch.push_back('\r'); break;
            case 't': m_scratch.push_back('\t'); break;
            case 'u':
            {
                uint32_t code = 0;
                for (int i = 0; i < 4; ++i, ++p)
                {
                    const char h = *p;
                    const int digit = IsDigit(h)                ? h - '0'
                                      : (h >= 'a' && h <= 'f') ? h - 'a' + 10
                                      : (h >= 'A' && h <= 'F') ? h - 'A' + 10
                                                               : -1;
                    if (digit < 0) return false;
                    code = code << 4 | static_cast<uint32_t>(digit);
                }
                if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return false;
                if (code < 0x80)
                    m_scratch.push_back(static_cast<char>(code));
                else if (code < 0x800)
                {
                    m_scratch.push_back(static_cast<char>(0xC0 | code >> 6));
                    m_scratch.push_back(static_cast<char>(0x80 | (code & 0x3F)));
                }
                else
                {
                    m_scratch.push_back(static_cast<char>(0xE0 | code >> 12));
                    m_scratch.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
                    m_scratch.push_back(static_cast<char>(0x80 | (code & 0x3F)));
                }
                break;
            }
            default: return false;
            }
        }
        *text = m_scratch.data();
        *length = m_scratch.size();
        m_at = p + 1;
        return true;
    }

    const char* m_at = nullptr;
    std::string m_scratch;
};
} // namespace

bool JSON_ReadPlainObject(const char* text, int32_t* id)
{
    DsMutexGuard guard;
    PlainJsonReader reader;
    return reader.ReadTopObject(text ? text : "", id);
}

int32_t JSON_DecodeText(const char* text)
{
    int32_t id = -1;
    if (JSON_ReadPlainObject(text, &id)) return id;
    json_object* object = ParseForDecode(text ? text : "");
    if (!object) return -1;
    id = JSON_ToNewMap(object);
    json_object_put(object);
    return id;
}

void JSON_MapToText(int32_t mapId, char** text)
{
    DsMutexGuard guard;
    if (!DsMap_Get(mapId)) return;
    const std::string json = JSON_EncodeMap(mapId);
    char* copy = static_cast<char*>(MemoryManager::Alloc(json.size() + 1, JSON_FILE, 380, true));
    if (!copy) return;
    std::memcpy(copy, json.c_str(), json.size() + 1);
    MemoryManager::Free(*text);
    *text = copy;
}

int32_t JSON_TextToMap(const char* text, int32_t mapId)
{
    bool tooDeep = false;
    json_object* object = JSON_Parse(text ? text : "", &tooDeep);
    if (!object) return -1;
    int32_t result = -1;
    {
        DsMutexGuard guard;
        if (mapId >= 0)
        {
            if (CDS_Map* map = DsMap_Get(mapId); map && json_object_get_type(object) == json_type_object)
                AddMembers(map, object);
        }
        else
            result = JSON_ToNewMap(object);
    }
    json_object_put(object);
    return result;
}
