// JS_JSON: the JSON object of the object runtime: parse over json-c's tokener with the text's
// exact length (a document in the plain form read straight into script values, with the same
// results), and stringify through the engine's value-to-JSON conversion and its text form.
#include <json-c/json.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Array.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Javascript/JS_Exception.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Javascript/JS_RegExp.h"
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

// A document in the plain form, read without the tokener's tree: an array or object at the
// top, nested less deeply than the tokener allows, lowercase words, no comments, strings
// without control bytes, lone surrogates or \u0000, numbers in the strict grammar (integers of
// at most 18 digits, fractions that read without overflow), and nothing but blanks after it.
// For such a text the tokener gives the same tree, and the values made from it are made here
// in the same order and the same way. Anything else is left to the tokener, which decides
// what it means or which error it is. A first pass checks the whole text and counts each
// container's entries, so that nothing is made for a text the tokener will read instead.
class PlainJsonReader
{
  public:
    PlainJsonReader(const char* text, int length) : m_at(text), m_end(text + length) {}

    // True when the text is in the plain form; then Read makes its value.
    bool Check()
    {
        const char* start = m_at;
        SkipBlanks();
        if (m_at == m_end || (*m_at != '[' && *m_at != '{')) return false;
        if (!CheckValue(0)) return false;
        SkipBlanks();
        if (m_at != m_end) return false;
        m_at = start;
        return true;
    }

    void Read(ScriptValue* out)
    {
        SkipBlanks();
        m_container = 0;
        ReadValue(out);
    }

  private:
    static constexpr int MAX_DEPTH = 24; // the tokener's own limit is 32

    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool Ends(char c) { return IsBlank(c) || c == ',' || c == ']' || c == '}'; }
    static int HexValue(char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    void SkipBlanks()
    {
        while (m_at != m_end && IsBlank(*m_at))
            ++m_at;
    }

    bool CheckWord(const char* word, size_t length)
    {
        if (static_cast<size_t>(m_end - m_at) <= length || std::memcmp(m_at, word, length) != 0) return false;
        m_at += length;
        return Ends(*m_at);
    }

    // The code point of the four hex digits at p, or -1.
    static int32_t HexUnit(const char* p)
    {
        int32_t unit = 0;
        for (int i = 0; i < 4; ++i)
        {
            const int digit = HexValue(p[i]);
            if (digit < 0) return -1;
            unit = unit * 16 + digit;
        }
        return unit;
    }

    bool CheckString()
    {
        ++m_at; // the opening quote
        while (m_at != m_end)
        {
            const auto c = static_cast<unsigned char>(*m_at++);
            if (c == '"') return true;
            if (c < 0x20) return false;
            if (c != '\\') continue;
            if (m_at == m_end) return false;
            const char e = *m_at++;
            if (e == 'u')
            {
                if (m_end - m_at < 4) return false;
                const int32_t unit = HexUnit(m_at);
                if (unit <= 0 || (unit >= 0xD800 && unit <= 0xDFFF)) return false;
                m_at += 4;
            }
            else if (!std::strchr("\"\\/bfnrt", e) || e == '\0')
                return false;
        }
        return false;
    }

    bool CheckNumber()
    {
        const char* p = m_at;
        if (*p == '-') ++p;
        if (p == m_end) return false;
        bool whole = true;
        if (*p == '0')
            ++p;
        else if (*p >= '1' && *p <= '9')
        {
            const char* first = p;
            while (p != m_end && *p >= '0' && *p <= '9')
                ++p;
            // Longer integers are the tokener's: it clamps those past the 64-bit range.
            if (p - first > 18) return false;
        }
        else
            return false;
        if (p != m_end && *p == '.')
        {
            whole = false;
            const char* digits = ++p;
            while (p != m_end && *p >= '0' && *p <= '9')
                ++p;
            if (p == digits) return false;
        }
        if (p != m_end && (*p == 'e' || *p == 'E'))
        {
            whole = false;
            ++p;
            if (p != m_end && (*p == '+' || *p == '-')) ++p;
            const char* digits = p;
            while (p != m_end && *p >= '0' && *p <= '9')
                ++p;
            if (p == digits) return false;
        }
        if (p == m_end || !Ends(*p)) return false;
        if (!whole)
        {
            double d = 0.0;
            const std::from_chars_result r = std::from_chars(m_at, p, d);
            if (r.ec != std::errc() || r.ptr != p) return false;
        }
        m_at = p;
        return true;
    }

    bool CheckValue(int depth)
    {
        if (m_at == m_end) return false;
        switch (*m_at)
        {
        case '[':
        case '{':
        {
            if (depth >= MAX_DEPTH) return false;
            const bool object = *m_at == '{';
            const char close = object ? '}' : ']';
            const size_t index = m_counts.size();
            m_counts.push_back(0);
            ++m_at;
            SkipBlanks();
            if (m_at != m_end && *m_at == close)
            {
                ++m_at;
                return true;
            }
            for (int32_t count = 1;; ++count)
            {
                if (object)
                {
                    if (m_at == m_end || *m_at != '"' || !CheckString()) return false;
                    SkipBlanks();
                    if (m_at == m_end || *m_at != ':') return false;
                    ++m_at;
                    SkipBlanks();
                }
                if (!CheckValue(depth + 1)) return false;
                SkipBlanks();
                if (m_at == m_end) return false;
                if (*m_at == close)
                {
                    ++m_at;
                    m_counts[index] = count;
                    return true;
                }
                if (*m_at != ',') return false;
                ++m_at;
                SkipBlanks();
            }
        }
        case '"':
            return CheckString();
        case 't':
            return CheckWord("true", 4);
        case 'f':
            return CheckWord("false", 5);
        case 'n':
            return CheckWord("null", 4);
        default:
            return CheckNumber();
        }
    }

    // The checked string at m_at, its escapes decoded, in m_scratch (or in place when it has
    // none); m_at moves past it.
    void ReadString(const char** text, size_t* length)
    {
        const char* start = ++m_at;
        while (*m_at != '"' && *m_at != '\\')
            ++m_at;
        if (*m_at == '"')
        {
            *text = start;
            *length = static_cast<size_t>(m_at - start);
            ++m_at;
            return;
        }
        m_scratch.assign(start, m_at);
        while (*m_at != '"')
        {
            if (*m_at != '\\')
            {
                const char* run = m_at;
                while (*m_at != '"' && *m_at != '\\')
                    ++m_at;
                m_scratch.append(run, m_at);
                continue;
            }
            const char e = m_at[1];
            m_at += 2;
            switch (e)
            {
            case 'b':
                m_scratch += '\b';
                break;
            case 'f':
                m_scratch += '\f';
                break;
            case 'n':
                m_scratch += '\n';
                break;
            case 'r':
                m_scratch += '\r';
                break;
            case 't':
                m_scratch += '\t';
                break;
            case 'u':
            {
                const int32_t unit = HexUnit(m_at);
                m_at += 4;
                if (unit < 0x80)
                    m_scratch += static_cast<char>(unit);
                else if (unit < 0x800)
                {
                    m_scratch += static_cast<char>(0xC0 | (unit >> 6));
                    m_scratch += static_cast<char>(0x80 | (unit & 0x3F));
                }
                else
                {
                    m_scratch += static_cast<char>(0xE0 | (unit >> 12));
                    m_scratch += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
                    m_scratch += static_cast<char>(0x80 | (unit & 0x3F));
                }
                break;
            }
            default:
                m_scratch += e;
                break; // " \ /
            }
        }
        ++m_at;
        *text = m_scratch.data();
        *length = m_scratch.size();
    }

    double ReadNumber()
    {
        const char* start = m_at;
        bool whole = true;
        while (m_at != m_end && !Ends(*m_at))
        {
            if (*m_at == '.' || *m_at == 'e' || *m_at == 'E') whole = false;
            ++m_at;
        }
        if (whole)
        {
            // At most 18 digits: the 64-bit integer the tokener keeps, then as a real.
            const bool negative = *start == '-';
            int64_t value = 0;
            for (const char* p = start + (negative ? 1 : 0); p != m_at; ++p)
                value = value * 10 + (*p - '0');
            return static_cast<double>(negative ? -value : value);
        }
        double d = 0.0;
        std::from_chars(start, m_at, d);
        return d;
    }

    // Moves past one checked value, counting the containers it holds.
    void SkipValue()
    {
        const char* from = m_at;
        PlainJsonReader inner(from, static_cast<int>(m_end - from));
        inner.CheckValue(0);
        m_container += inner.m_counts.size();
        m_at = inner.m_at;
    }

    // The same values, in the same order, as the conversion of the tokener's tree makes.
    void ReadValue(ScriptValue* out)
    {
        switch (*m_at)
        {
        case '[':
        {
            const int count = m_counts[m_container++];
            ScriptValue made;
            JS_NewArray(&made, nullptr, nullptr, count, nullptr);
            ScriptValue_Release(out);
            *out = made;
            TBObjectBase* store = JS_ArrayStore(made.obj);
            ++m_at;
            int i = 0;
            for (; i < count && store; ++i)
            {
                SkipBlanks();
                ScriptValue element;
                ScriptValue_SetUndefined(&element);
                ReadValue(&element);
                const bool stored = JS_ArrayStore_Set(store, i, &element);
                ScriptValue_Release(&element);
                SkipBlanks();
                ++m_at; // the comma or the closing bracket
                if (!stored)
                {
                    ++i;
                    break;
                }
            }
            // What is left of an array the store refused is not made.
            for (; i < count; ++i)
            {
                SkipBlanks();
                SkipValue();
                SkipBlanks();
                ++m_at;
            }
            if (count == 0)
            {
                SkipBlanks();
                ++m_at;
            }
            return;
        }
        case '{':
        {
            const int count = m_counts[m_container++];
            ScriptValue made;
            TBObjectBase* target = JS_NewPlainObject(&made);
            ScriptValue_Release(out);
            *out = made;
            ++m_at;
            std::string key;
            for (int i = 0; i < count; ++i)
            {
                SkipBlanks();
                const char* name = nullptr;
                size_t length = 0;
                ReadString(&name, &length);
                key.assign(name, length);
                SkipBlanks();
                ++m_at; // the colon
                SkipBlanks();
                ScriptValue value;
                ScriptValue_SetUndefined(&value);
                ReadValue(&value);
                target->AddValue(key.c_str(), &value, JS_PROP_ALL);
                ScriptValue_Release(&value);
                SkipBlanks();
                ++m_at;
            }
            if (count == 0)
            {
                SkipBlanks();
                ++m_at;
            }
            return;
        }
        case '"':
        {
            const char* text = nullptr;
            size_t length = 0;
            ReadString(&text, &length);
            ScriptValue_Release(out);
            ScriptValue_MakeStringLen(out, text, length);
            return;
        }
        case 't':
        case 'f':
            ScriptValue_Release(out);
            ScriptValue_SetReal(out, *m_at == 't' ? 1.0 : 0.0);
            m_at += *m_at == 't' ? 4 : 5;
            return;
        case 'n':
            ScriptValue_Release(out);
            ScriptValue_SetUndefined(out);
            m_at += 4;
            return;
        default:
        {
            const double d = ReadNumber();
            ScriptValue_Release(out);
            ScriptValue_SetReal(out, d);
            return;
        }
        }
    }

    const char* m_at;
    const char* m_end;
    std::vector<int32_t> m_counts; // entries of each container, in the order they open
    size_t m_container = 0;
    std::string m_scratch;
};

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
    // The whole text is parsed, a NUL byte inside it included: the tokener stops there.
    const int length = JS_TextByteLength(&text);
    {
        PlainJsonReader plain(s, length);
        if (plain.Check())
        {
            plain.Read(result);
            ScriptValue_Release(&text);
            return;
        }
    }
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

// The text being written by JSON.stringify on this thread: kept with its room from one call
// to the next, so that a large text is written into memory already at hand instead of a
// buffer that doubles through fresh pages on every call (then copied once into the string).
// A room larger than MAX_KEPT_ROOM is given back after the call; a call made while another
// is writing (through a property's lookup) writes into a text of its own.
class StringifyText
{
  public:
    StringifyText() : text(t_inUse ? own : t_kept), kept(!t_inUse)
    {
        if (kept) t_inUse = true;
        text.clear();
    }
    ~StringifyText()
    {
        if (!kept) return;
        if (text.capacity() > MAX_KEPT_ROOM) std::string().swap(text);
        t_inUse = false;
    }
    StringifyText(const StringifyText&) = delete;
    StringifyText& operator=(const StringifyText&) = delete;
    std::string& text;

  private:
    static constexpr size_t MAX_KEPT_ROOM = size_t{16} << 20;
    static thread_local std::string t_kept;
    static thread_local bool t_inUse;
    std::string own;
    bool kept;
};
thread_local std::string StringifyText::t_kept;
thread_local bool StringifyText::t_inUse = false;

void F_JS_JSON_stringify(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const int64_t cutBefore = JS_ObjectToJSON_CutShortCount();
    StringifyText written;
    // The text of the value's JSON form, written without building the json-c objects.
    JSON_AppendValueText(&written.text, JS_Arg(args, argc, 0));
    if (JS_ObjectToJSON_CutShortCount() != cutBefore)
    {
        // An object that contains itself has no JSON text.
        JS_ThrowTypeError("NoMessage");
        return;
    }
    ScriptValue made;
    ScriptValue_MakeStringLen(&made, written.text.data(), written.text.size());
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
