// JS_String: the String constructor, String wrapper objects with their index properties, and
// the methods of String.prototype: UTF-16 positions over the UTF-8 storage of script strings,
// byte positions for the pattern methods that run through the RegExp engine.
#include "Files/Javascript/JS_String.h"

#include <utf8proc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Files/Base/Utf8.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Array.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Javascript/JS_Exception.h"
#include "Files/Javascript/JS_Function.h"
#include "Files/Javascript/JS_Global.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Javascript/JS_RegExp.h"
#include "Files/Javascript/JS_Standard.h"


// ---- Text forms -------------------------------------------------------------------------------------

void JS_String_AppendUnits(std::string* out, const uint16_t* units, int32_t count, bool stopAtZero)
{
    // Walks the units once, joining surrogate pairs into one code point before encoding, since
    // UTF-8 stores a character above U+FFFF as a single four-byte sequence. A lone low surrogate,
    // or a high one in the last place, has no partner to join and is encoded by itself.
    for (int32_t i = 0; i < count; ++i)
    {
        uint32_t c = units[i];
        // With stopAtZero the units 65, 0, 66 give just "A"; without it the zero is encoded like
        // any other unit.
        if (c == 0 && stopAtZero) return;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count)
        {
            const uint32_t low = units[i + 1];
            // A high surrogate joins the low one that follows; before anything else it is dropped.
            if (low < 0xDC00 || low > 0xDFFF) continue;
            // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of i
            // then keeps the low half from being encoded a second time.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        }
        char bytes[4];
        char* cursor = bytes;
        Utf8_Encode(&cursor, c);
        out->append(bytes, static_cast<size_t>(cursor - bytes));
    }
}

void C_UTF16String::ToUtf8Range(ScriptValue* out, int32_t start, int32_t count) const
{
    // The start is clamped before the count, so length - start cannot be negative. With length 5,
    // start 3 and count 10 the count becomes 2; a negative start moves to 0 without shortening the
    // count. A count of zero or less leaves the text empty.
    if (start < 0) start = 0;
    if (start > length) start = length;
    if (count > length - start) count = length - start;
    std::string text;
    if (count > 0) JS_String_AppendUnits(&text, units + start, count, false);
    ScriptValue_MakeStringLen(out, text.data(), text.size());
}

uint16_t Utf8_CodeUnitAt(const char* text, int32_t index)
{
    // Counts UTF-16 units while decoding from the front, so each call costs time in proportion to
    // the index. In a text of "a", U+1F600 and "b", index 1 gives D83D, index 2 gives DE00 and
    // index 3 gives "b". The result 0 stands for a null text, a negative index and an index past
    // the end alike.
    if (!text || index < 0) return 0;
    Utf8Cursor cursor{text, 0};
    int32_t at = 0;
    for (;;)
    {
        const uint32_t c = cursor.Next();
        if (c == 0) return 0;
        if (c >= 0x10000)
        {
            if (at == index) return static_cast<uint16_t>(0xD800 | (((c - 0x10000) >> 10) & 0x3FF));
            // The low ten bits can be taken from c without subtracting 0x10000, which is a
            // multiple of 0x400: 0x1F600 & 0x3FF is 0x200, giving DE00.
            if (at + 1 == index) return static_cast<uint16_t>(0xDC00 | (c & 0x3FF));
            at += 2;
        }
        else
        {
            if (at == index) return static_cast<uint16_t>(c);
            ++at;
        }
    }
}

namespace
{
// Strings of one code unit as the index properties hand them out: kept for the run so that
// the value a lookup gives stays valid without a reference of its own.
std::unordered_map<uint32_t, ScriptValue>& StringUnitCache()
{
    static std::unordered_map<uint32_t, ScriptValue> s_cache;
    return s_cache;
}

// Callers get a pointer into the map. Elements of an unordered_map stay in place when it grows, so
// the pointer holds until JS_String_ResetCache empties the cache.
const ScriptValue* StringUnitText(uint16_t unit)
{
    auto& cache = StringUnitCache();
    auto found = cache.find(unit);
    if (found != cache.end()) return &found->second;
    std::string text;
    // Unit 0 becomes the empty text here, the same answer charAt gives for a position outside the
    // string.
    JS_String_AppendUnits(&text, &unit, 1, true);
    ScriptValue v;
    ScriptValue_MakeStringLen(&v, text.data(), text.size());
    // The made string is not released here: the cache entry carries its reference until
    // JS_String_ResetCache lets it go.
    return &cache.emplace(unit, v).first->second;
}

void StringSetText(ScriptValue* result, const char* text, size_t length)
{
    // The new string is made before the old result is released, so the text passed in may still
    // belong to the value that result holds.
    ScriptValue made;
    ScriptValue_MakeStringLen(&made, text, length);
    ScriptValue_Release(result);
    *result = made;
}

void StringSetReal(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

const char* StringTextOf(const ScriptValue* value)
{
    // A value without text reads as the empty string, so users of this helper can scan or measure
    // the pointer without a null check.
    const char* text = ScriptValue_GetStringText(value);
    return text ? text : "";
}

// The text of a value: 0 done (out owns a string), 2 an exception is unwinding, 1 thrown here.
int StringConvert(ScriptValue* out, const ScriptValue* value)
{
    // The output is made undefined first so that the conversion starts from a valid value. Callers
    // treat any code but 0 as the end of the method and leave without writing a result, because an
    // exception is then pending.
    ScriptValue_SetUndefined(out);
    const int code = JS_ToString(out, value);
    if (code == 1) JS_ThrowTypeError("NoMessage");
    return code;
}

// Self's text: the object the method was called on converted as a value.
bool StringSelf(CInstance* self, ScriptValue* out)
{
    TBObjectBase* object = JS_Self(self);
    ScriptValue value;
    ScriptValue_SetUndefined(&value);
    if (object)
    {
        // The object is only borrowed for the conversion: this temporary value takes no reference,
        // and so it is not released either. Without an object the value stays undefined and is
        // converted as such.
        value.obj = object;
        value.kind = static_cast<uint32_t>(ValueKind::Object);
    }
    return StringConvert(out, &value) == 0;
}

// A position argument: the integer, as a signed 32-bit value (outside that range the lowest).
int32_t StringPosition(const ScriptValue* value)
{
    return Real_TruncToInt32(JS_ToInteger(value));
}

bool StringIsUndefined(const ScriptValue* value)
{
    // An unset value counts as undefined too, so a slot that was never filled gets the same
    // default as an explicit undefined.
    return value->Is(ValueKind::Undefined) || value->kind == VALUE_KIND_UNSET;
}

C_UTF16String* StringUnitsOf(TBObjectBase* object)
{
    ScriptValue* cell = object ? object->FindVariableByName("[[PrimitiveValue_UTF16]]") : nullptr;
    // The cell must be a pointer and carry the owned flag, which JS_NewStringObject sets, before
    // it is taken for a unit buffer. Anything else under that name reads as no buffer.
    if (!cell || !cell->Is(ValueKind::Pointer) || !(cell->flags & JS_PROP_OWNED)) return nullptr;
    // The cast goes back through COwnedObject because the pointer was stored as one. A void
    // pointer must be cast to the type it came from before going down to the derived class.
    return static_cast<C_UTF16String*>(static_cast<COwnedObject*>(cell->ptr));
}

// Self in UTF-16. A String object whose conversion would run the built-in toString gives its
// own text, whose UTF-16 form it holds already; anything else is converted and decoded.
class StringSelfUnits
{
  public:
    bool Load(CInstance* self)
    {
        TBObjectBase* object = JS_Self(self);
        // On the short way units points into the String object, so it is valid only as long as
        // that object keeps its buffer. If toString turns out to be replaced, the pointer set here
        // is overwritten further down with the converted text.
        if (JS_HasClass(object, "String") && (units = StringUnitsOf(object)) != nullptr)
        {
            ScriptValue method;
            ScriptValue_InitUnset(&method);
            JS_GetProperty(object, &method, "toString");
            const CScriptRef* function = method.Is(ValueKind::Object) ? JS_FunctionOf(&method) : nullptr;
            // The native pointer is compared rather than the function object, so any function
            // object that runs JS_String_toString qualifies. A script function is refused whatever
            // its native field holds.
            if (function && !function->script && function->nativeFunction == JS_String_toString) return true;
        }
        ScriptValue text;
        if (!StringSelf(self, &text)) return false;
        // The decoded copy belongs to this helper, so the converted text can be released right
        // after it is made.
        owned = std::make_unique<C_UTF16String>(StringTextOf(&text));
        ScriptValue_Release(&text);
        units = owned.get();
        return true;
    }
    // Usable only after Load returned true, since units may be null before that. An index outside
    // the text answers 0, which the callers pass on without a range check of their own.
    uint16_t At(int32_t index) const { return index >= 0 && index < units->length ? units->units[index] : 0; }

    const C_UTF16String* units = nullptr;

  private:
    std::unique_ptr<C_UTF16String> owned;
};

// The RegExp that match and search use: argument 0 itself, else one built from it (held by
// holder), which has no compiled pattern when its construction threw.
TBObjectBase* StringRegExpOf(const ScriptValue* argument, ScriptValue* holder)
{
    // The holder is valid from the start, so match and search can release it on every path,
    // including the one where the argument was a RegExp and nothing was built.
    ScriptValue_SetUndefined(holder);
    if (JS_IsRegExp(argument)) return argument->obj;
    ScriptValue args[2];
    args[0] = *argument;
    ScriptValue_SetUndefined(&args[1]);
    JS_RegExp_Construct(holder, nullptr, nullptr, 2, args);
    // The returned pointer may be kept alive only by the holder, so the holder must not be
    // released until the RegExp has been used for the last time.
    return holder->Is(ValueKind::Object) ? holder->obj : nullptr;
}

void StringAppendElement(ScriptValue* array, int32_t index, const char* text, size_t length)
{
    ScriptValue key, element;
    ScriptValue_SetReal(&key, index);
    ScriptValue_MakeStringLen(&element, text, length);
    JS_SetIndexed(array, &key, &element);
    ScriptValue_Release(&element);
}

bool StringIsTrimmed(uint32_t c)
{
    // Works on decoded code points, not bytes: U+00A0 is stored as C2 A0, and a byte test for A0
    // would also hit the inside of other characters.
    return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20 || c == 0xA0 || c == 0x2028 || c == 0x2029;
}
} // namespace

void JS_String_ResetCache()
{
    // Each string is released by hand before the map is cleared. Pointers that StringUnitText gave
    // out earlier are no longer valid after this.
    for (auto& entry : StringUnitCache())
        ScriptValue_Release(&entry.second);
    StringUnitCache().clear();
}

// ---- Objects ----------------------------------------------------------------------------------------

void JS_NewStringObject(ScriptValue* result, const ScriptValue* text)
{
    TBObjectBase* object = ScriptValue_NewObject(result);
    JS_InitClassObject(object, "String", JS_StringPrototype);
    object->getOwnPropertyHook = JS_String_GetOwnProperty;
    object->AddValue("[[PrimitiveValue]]", text, 0);
    // The text is decoded once here and kept beside the primitive value, so methods called on the
    // wrapper can index units without decoding again while toString is the built-in one.
    auto* units = new C_UTF16String(StringTextOf(text));
    ScriptValue* cell = object->GetOrCreateVariableByName("[[PrimitiveValue_UTF16]]");
    ScriptValue_Release(cell);
    cell->ptr = static_cast<COwnedObject*>(units);
    cell->kind = static_cast<uint32_t>(ValueKind::Pointer);
    // The owned flag hands the buffer to the object. It is also what StringUnitsOf looks for, so
    // without it the buffer would never be found again.
    cell->flags = JS_PROP_OWNED;
    // The index properties hold undefined as a mere placeholder that makes the names exist on the
    // object. JS_String_GetOwnProperty sees the undefined and puts the unit's text in its place on
    // reading, so no string is made per character.
    ScriptValue undefined;
    ScriptValue_SetUndefined(&undefined);
    char name[16];
    for (int32_t i = 0; i < units->length; ++i)
    {
        std::snprintf(name, sizeof name, "%d", i);
        object->AddValue(name, &undefined, JS_PROP_ALL);
    }
    // The length counts UTF-16 units, not bytes or characters: "a" followed by U+1F600 has length
    // 3.
    object->AddReal("length", units->length, 0);
}

void JS_String_Construct(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    ScriptValue text;
    ScriptValue_SetUndefined(&text);
    if (argc <= 0 || !args)
        ScriptValue_MakeString(&text, "");
    else
    {
        const int code = JS_ToString(&text, &args[0]);
        // Code 2 means an exception is already under way, so none is thrown over it; code 1 means
        // the conversion failed without one, and it is raised here. Both leave result as it was.
        if (code == 2) return;
        if (code == 1)
        {
            JS_ThrowTypeError("Could not convert argument to a string in new String");
            return;
        }
    }
    ScriptValue made;
    JS_NewStringObject(&made, &text);
    ScriptValue_Release(&text);
    ScriptValue_Release(result);
    *result = made;
}

void JS_String_Call(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // String() without an argument gives the empty text, while an argument that is present but
    // undefined goes through the conversion like any other value.
    if (argc <= 0 || !args || args[0].kind == VALUE_KIND_UNSET)
    {
        StringSetText(result, "", 0);
        return;
    }
    ScriptValue text;
    if (StringConvert(&text, &args[0]) != 0) return;
    // The converted string moves into result with its reference, which is why text is not released
    // afterwards.
    ScriptValue_Release(result);
    *result = text;
}

void JS_String_GetOwnProperty(TBObjectBase* object, ScriptValue* out, const char* name)
{
    // The ordinary lookup goes first, and a value it finds other than undefined wins. The
    // undefined placeholders of the index names fall through to the index code below.
    JS_DefaultGetOwnProperty(object, out, name);
    if (out->kind != VALUE_KIND_UNSET && !out->Is(ValueKind::Undefined)) return;
    ScriptValue_InitUnset(out);
    // Only a name of decimal digits can be the decimal text of an integer's absolute value.
    if (!name || !*name) return;
    for (const char* p = name; *p; ++p)
        if (*p < '0' || *p > '9') return;
    ScriptValue nameValue;
    ScriptValue_MakeString(&nameValue, name);
    const double n = JS_ToInteger(&nameValue);
    ScriptValue_Release(&nameValue);
    char digits[64];
    // Printing the number back and comparing keeps one spelling per index: "7" passes, while "007"
    // prints as "7" and is refused. A number too long for the buffer is cut short and so differs
    // from its name as well.
    std::snprintf(digits, sizeof digits, "%.0f", std::fabs(n));
    if (!std::isfinite(n) || std::strcmp(digits, name) != 0) return;
    const C_UTF16String* units = StringUnitsOf(object);
    // The name has digits only, so n cannot be negative, and the upper bound is the wrapper's own
    // length. If a replaced toString yields a shorter text, At answers 0 and the value is the
    // empty string.
    if (units && n < units->length)
    {
        // The index reads what charAt gives there: the unit of the text the object converts
        // to, which is its own text while its toString is the built-in one.
        StringSelfUnits self;
        if (!self.Load(reinterpret_cast<CInstance*>(object)))
        {
            ScriptValue_SetUndefined(out); // the conversion threw
            return;
        }
        *out = *StringUnitText(self.At(static_cast<int32_t>(n)));
        // Set after the copy, which brings the flags of the cached string along. Enumerable alone
        // leaves the index neither writable nor configurable.
        out->flags = JS_PROP_ENUMERABLE;
        return;
    }
    // A well-formed index past the end reports undefined, whereas the names refused above stay
    // unset.
    ScriptValue_SetUndefined(out);
}

// ---- Methods ----------------------------------------------------------------------------------------

void JS_String_toString(ScriptValue* result, CInstance* self, CInstance*, int, ScriptValue*)
{
    TBObjectBase* object = JS_Self(self);
    if (!JS_HasClass(object, "String"))
    {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    ScriptValue own;
    // The slot is read by the ordinary lookup, not through the object's own hook, so fetching the
    // primitive text does not run the index code.
    JS_DefaultGetOwnProperty(object, &own, "[[PrimitiveValue]]");
    const char* text = StringTextOf(&own);
    StringSetText(result, text, std::strlen(text));
}

void JS_String_fromCharCode(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    std::vector<uint16_t> units;
    for (int i = 0; i < argc && args; ++i)
    {
        ScriptValue n;
        ScriptValue_SetReal(&n, 0.0);
        const int code = JS_ToNumber(&n, &args[i]);
        if (code == 1) JS_ThrowTypeError("NoMessage"); // an argument without a primitive
        if (code != 0) return;
        // Brings the number into 0 to 65535 by wrapping: 65601 gives 65, -1 gives 65535 and 3.9
        // gives 3. Not-a-number and the infinities become 0 first, as fmod would give no usable
        // remainder for them.
        double x = n.Is(ValueKind::Real) ? n.real : 0.0;
        if (!std::isfinite(x)) x = 0.0;
        double m = std::fmod(std::trunc(x), 65536.0);
        if (m < 0) m += 65536.0;
        units.push_back(static_cast<uint16_t>(m));
    }
    std::string text;
    // The units are collected before encoding so that two halves of a pair passed as separate
    // arguments, such as 0xD83D and 0xDE00, join into one character. A zero unit ends the text.
    JS_String_AppendUnits(&text, units.data(), static_cast<int32_t>(units.size()), true);
    StringSetText(result, text.data(), text.size());
}

void JS_String_charAt(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    StringSelfUnits s;
    if (!s.Load(self)) return;
    // A position outside the string yields unit 0, and stopping at zero below turns that into the
    // empty text. For a character above U+FFFF each position gives only one half of the pair.
    const uint16_t unit = s.At(StringPosition(JS_Arg(args, argc, 0)));
    std::string out;
    JS_String_AppendUnits(&out, &unit, 1, true);
    StringSetText(result, out.data(), out.size());
}

void JS_String_charCodeAt(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    StringSelfUnits s;
    if (!s.Load(self)) return;
    // The unit At returns is passed on as it is, so a position outside the text reports 0.
    StringSetReal(result, s.At(StringPosition(JS_Arg(args, argc, 0))));
}

void JS_String_concat(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    ScriptValue text;
    if (!StringSelf(self, &text)) return;
    // The text is copied into a string of its own and released at once, so a failing argument
    // further on can return with nothing left to clean up.
    std::string out = StringTextOf(&text);
    ScriptValue_Release(&text);
    for (int i = 0; i < argc && args; ++i)
    {
        ScriptValue piece;
        if (StringConvert(&piece, &args[i]) != 0) return;
        out += StringTextOf(&piece);
        ScriptValue_Release(&piece);
    }
    StringSetText(result, out.data(), out.size());
}

namespace
{
// Self and the search text in UTF-16; false when a conversion ended the method.
bool StringUnitsPair(CInstance* self, const ScriptValue* search, StringSelfUnits* s,
                     std::unique_ptr<C_UTF16String>* r)
{
    // Self is converted before the search text, an order scripts can observe when both conversions
    // run their own functions.
    if (!s->Load(self)) return false;
    ScriptValue searched;
    if (StringConvert(&searched, search) != 0) return false;
    *r = std::make_unique<C_UTF16String>(StringTextOf(&searched));
    ScriptValue_Release(&searched);
    return true;
}

bool StringUnitsAt(const C_UTF16String& s, const C_UTF16String& r, int64_t at)
{
    // The caller must make sure that at + r.length stays within s, as nothing is checked here. An
    // empty search text matches at any position without a comparison.
    return r.length == 0 || std::memcmp(s.units + at, r.units, static_cast<size_t>(r.length) * sizeof(uint16_t)) == 0;
}
} // namespace

void JS_String_indexOf(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    StringSelfUnits s;
    std::unique_ptr<C_UTF16String> r;
    if (!StringUnitsPair(self, JS_Arg(args, argc, 0), &s, &r)) return;
    const int64_t length = s.units->length;
    const int64_t pos = argc >= 2 ? StringPosition(&args[1]) : 0;
    // The start is held within 0 and the length, so an empty search text past the end is found at
    // the end: in "abc" from 9 the answer is 3. Positions are 64-bit, so at + r->length cannot
    // overflow.
    const int64_t start = std::min(std::max<int64_t>(pos, 0), length);
    double found = -1;
    for (int64_t at = start; at + r->length <= length; ++at)
        if (StringUnitsAt(*s.units, *r, at))
        {
            found = static_cast<double>(at);
            break;
        }
    StringSetReal(result, found);
}

void JS_String_lastIndexOf(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    StringSelfUnits s;
    std::unique_ptr<C_UTF16String> r;
    if (!StringUnitsPair(self, JS_Arg(args, argc, 0), &s, &r)) return;
    const int64_t length = s.units->length;
    const int64_t pos = argc >= 2 ? StringPosition(&args[1]) : length;
    // The last place where the search text still fits limits the start. "banana" with "an" starts
    // at min(6, 4) = 4, misses there and finds 3. A search text longer than self makes the start
    // negative, so the loop never runs and -1 stays.
    const int64_t start = std::min(pos, length - r->length);
    double found = -1;
    for (int64_t at = start; at >= 0; --at)
        if (StringUnitsAt(*s.units, *r, at))
        {
            found = static_cast<double>(at);
            break;
        }
    StringSetReal(result, found);
}

void JS_String_localeCompare(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    ScriptValue text, that;
    if (!StringSelf(self, &text)) return;
    if (StringConvert(&that, JS_Arg(args, argc, 0)) != 0)
    {
        ScriptValue_Release(&text);
        return;
    }
    const int c = std::strcmp(StringTextOf(&text), StringTextOf(&that)); // compares as unsigned bytes
    ScriptValue_Release(&text);
    ScriptValue_Release(&that);
    // strcmp promises only a sign, so the result is reduced to -1, 0 or 1. Byte order in UTF-8 is
    // code point order, with no regard to the rules of a language.
    StringSetReal(result, c < 0 ? -1 : c > 0 ? 1 : 0);
}

void JS_String_match(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
{
    ScriptValue text;
    if (!StringSelf(self, &text)) return;
    ScriptValue holder;
    TBObjectBase* regexp = StringRegExpOf(JS_Arg(args, argc, 0), &holder);
    // Building the RegExp ended without an object, so the method leaves with result untouched.
    if (!regexp)
    {
        ScriptValue_Release(&text);
        ScriptValue_Release(&holder);
        return;
    }
    CInstance* regexpSelf = reinterpret_cast<CInstance*>(regexp);
    ScriptValue global;
    JS_GetPropertyValueHeld(regexp, &global, "global");
    const bool isGlobal = global.kind != VALUE_KIND_UNSET && Arg_GetBool(&global, 0);
    ScriptValue_Release(&global);
    if (!isGlobal)
    {
        // Without the global flag the answer is whatever exec gives, groups included. The holder
        // is released only after the call because it may own the RegExp being run.
        JS_RegExp_exec(result, regexpSelf, other, 1, &text);
        ScriptValue_Release(&text);
        ScriptValue_Release(&holder);
        return;
    }
    ScriptValue zero;
    // A global match covers the whole text whatever lastIndex held before; from here on exec
    // itself carries the position from one round to the next.
    ScriptValue_SetReal(&zero, 0.0);
    JS_Put(regexp, &zero, "lastIndex", false);
    ScriptValue array;
    JS_NewArray(&array, nullptr, nullptr, 0, nullptr);
    int32_t previous = 0, count = 0;
    for (;;)
    {
        ScriptValue match;
        ScriptValue_SetUndefined(&match);
        JS_RegExp_exec(&match, regexpSelf, other, 1, &text);
        // The loop ends when exec returns no match object, and also when an exception is
        // unwinding, since further calls to exec must not run on top of it.
        if (!match.Is(ValueKind::Object) || JS_Exception.unwinding)
        {
            ScriptValue_Release(&match);
            break;
        }
        // Read with a reference of its own (a getter's result may be a text) and released once read.
        ScriptValue lastIndex;
        JS_GetPropertyValueHeld(regexp, &lastIndex, "lastIndex");
        int32_t index = lastIndex.kind == VALUE_KIND_UNSET ? 0 : ScriptValue::ToInt32(&lastIndex);
        ScriptValue_Release(&lastIndex);
        // A match ends at or past the place the loop left lastIndex at. A lastIndex below it
        // did not keep what the loop wrote (read-only, or a getter answering an earlier place):
        // exec searched a place already passed again and would go on finding the same matches.
        if (index < previous)
        {
            ScriptValue_Release(&match);
            break;
        }
        if (index == previous)
        {
            ++index;
            ScriptValue raised;
            ScriptValue_SetReal(&raised, index);
            JS_Put(regexp, &raised, "lastIndex", false);
        }
        previous = index;
        ScriptValue key, element;
        ScriptValue_SetReal(&key, 0);
        ScriptValue_InitUnset(&element);
        // The element read holds a reference of its own; the list takes its own copy.
        JS_GetIndexed(&match, &key, &element);
        // Element 0 of the match is the whole matched text; groups are not collected in a global
        // match.
        ScriptValue_SetReal(&key, count++);
        JS_SetIndexed(&array, &key, &element);
        ScriptValue_Release(&element);
        ScriptValue_Release(&match);
    }
    ScriptValue_Release(&text);
    ScriptValue_Release(&holder);
    ScriptValue_Release(result);
    // No match gives null rather than an empty array, so the array made in advance is released.
    if (count == 0)
    {
        ScriptValue_Release(&array);
        ScriptValue_SetKind(result, ValueKind::Null);
        return;
    }
    *result = array;
}

namespace
{
// The first code-point boundary of the text (as its lead bytes step through it) at which the
// pattern's `length` code points follow, or null; an empty text contains nothing, an empty
// pattern is found at the start of any other. A match never starts inside a sequence.
const char* StringFindAtBoundary(const char* text, const char* pattern, int32_t length)
{
    for (const char* at = text; *at; Utf8_Decode(&at))
        if (Utf8_CompareN(at, pattern, length) == 0) return at;
    return nullptr;
}
} // namespace

void JS_String_replace(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
{
    ScriptValue text;
    if (!StringSelf(self, &text)) return;
    const ScriptValue* search = JS_Arg(args, argc, 0);
    const ScriptValue* replacement = JS_Arg(args, argc, 1);
    if (JS_IsRegExp(search))
    {
        JS_RegExp_Replace(result, self, other, search->obj, &text, replacement);
        ScriptValue_Release(&text);
        return;
    }
    ScriptValue searched;
    if (StringConvert(&searched, search) != 0)
    {
        ScriptValue_Release(&text);
        return;
    }
    const char* subject = StringTextOf(&text);
    const char* pattern = StringTextOf(&searched);
    const int32_t patternPoints = Utf8_Length(pattern);
    const char* at = StringFindAtBoundary(subject, pattern, patternPoints);
    // Nothing to replace: the converted text itself becomes the result and its reference moves
    // along, so only the search text is released.
    if (!at)
    {
        ScriptValue_Release(&searched);
        ScriptValue_Release(result);
        *result = text;
        return;
    }
    // This is a byte offset, used both to cut the prefix and as the position handed to a
    // replacement function. Searching for "1" in a text of U+00E9 and "1" gives 2, as the first
    // character takes two bytes.
    const auto k = static_cast<size_t>(at - subject);
    // The match is of code points: it ends where as many code points as the search text has
    // end in self, which need not be the search text's byte length away (over-long sequences).
    const char* const after = Utf8_Advance(at, patternPoints);
    std::string out(subject, k);
    bool done = true;
    if (JS_IsCallable(replacement))
    {
        ScriptValue callArgs[3];
        // The arguments are the matched text, its position and the whole subject. The copies are
        // released once the call is over, whether or not it threw.
        ScriptValue::CopyConstruct(&callArgs[0], &searched);
        ScriptValue_SetReal(&callArgs[1], static_cast<double>(k));
        ScriptValue::CopyConstruct(&callArgs[2], &text);
        ScriptValue called;
        ScriptValue_SetUndefined(&called);
        const int code = JS_CallValue(GlobalObject, &called, replacement, 3, callArgs);
        for (ScriptValue& v : callArgs)
            ScriptValue_Release(&v);
        // An exception from the replacement function must leave result alone; done carries that
        // past the clean-up at the end.
        if (code == 2)
            done = false;
        else
        {
            StringBuilder piece;
            StringBuilder::AppendValue(&piece, &called);
            out.append(piece.Text(), piece.length);
        }
        ScriptValue_Release(&called);
    }
    else
    {
        ScriptValue replacementText;
        if (StringConvert(&replacementText, replacement) != 0)
            done = false;
        else
        {
            // The expanded text grows as far as it needs.
            for (const char* p = StringTextOf(&replacementText); *p; ++p)
            {
                // A dollar sign at the very end has no partner and is copied literally. This test
                // also keeps the switch from reading the terminator as a code.
                if (*p != '$' || !p[1])
                {
                    out += *p;
                    continue;
                }
                // Replacing "b" in "abcd" with "[$`|$&|$']" gives "a[a|b|cd]cd". A plain search
                // text has no groups, so "$1" and other unknown pairs are copied as both
                // characters.
                switch (p[1])
                {
                case '$': out += '$'; break;
                case '&': out += pattern; break;
                case '`': out.append(subject, k); break;
                case '\'':
                    out += after;
                    break;
                default: out.append(p, 2); break;
                }
                ++p;
            }
            ScriptValue_Release(&replacementText);
        }
    }
    if (done)
    {
        out += after;
        StringSetText(result, out.data(), out.size());
    }
    ScriptValue_Release(&searched);
    ScriptValue_Release(&text);
}

void JS_String_search(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    ScriptValue text;
    if (!StringSelf(self, &text)) return;
    ScriptValue holder;
    TBObjectBase* regexp = StringRegExpOf(JS_Arg(args, argc, 0), &holder);
    double found = -1;
    if (regexp)
    {
        const char* subject = StringTextOf(&text);
        std::vector<int32_t> offsets;
        // The search begins at 0 and neither reads nor writes lastIndex here, unlike match. On
        // success offsets[0] is the byte where the match starts.
        const int rc = JS_RegExp_Search(regexp, subject, JS_TextByteLength(&text), 0, &offsets);
        if (rc > 0)
            found = offsets[0];
        else
            JS_RegExp_ReportError(rc, true);
    }
    // The holder may own the RegExp and the subject points into text, so both are kept until the
    // search is over.
    ScriptValue_Release(&holder);
    ScriptValue_Release(&text);
    StringSetReal(result, found);
}

namespace
{
// slice and substring: the self's units from start to end, the two (read as positions, a
// missing end as the length) settled by `bound` first.
template <typename Bound>
void StringRange(ScriptValue* result, CInstance* self, int argc, ScriptValue* args, Bound bound)
{
    StringSelfUnits self16;
    if (!self16.Load(self)) return;
    const C_UTF16String& units = *self16.units;
    const int64_t length = units.length;
    const ScriptValue* endArg = JS_Arg(args, argc, 1);
    int64_t start = StringPosition(JS_Arg(args, argc, 0));
    // A missing or undefined end means the length, settled before `bound` runs, so slice and
    // substring only have to deal with real numbers.
    int64_t end = StringIsUndefined(endArg) ? length : StringPosition(endArg);
    bound(&start, &end, length);
    ScriptValue out;
    // After `bound` both positions lie within 0 and the length, so narrowing them to 32 bits loses
    // nothing. An end before the start gives a count of 0 and an empty text.
    units.ToUtf8Range(&out, static_cast<int32_t>(start), static_cast<int32_t>(std::max<int64_t>(end - start, 0)));
    ScriptValue_Release(result);
    *result = out;
}
} // namespace

void JS_String_slice(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    // Negative positions count from the end: "abcdef".slice(-3, -1) becomes 3 to 5 and gives "de".
    // The positions are not swapped, so slice(4, 2) is empty.
    StringRange(result, self, argc, args, [](int64_t* start, int64_t* end, int64_t length) {
        *start = *start < 0 ? std::max<int64_t>(length + *start, 0) : std::min(*start, length);
        *end = *end < 0 ? std::max<int64_t>(length + *end, 0) : std::min(*end, length);
    });
}

void JS_String_substring(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    StringRange(result, self, argc, args, [](int64_t* start, int64_t* end, int64_t length) {
        *start = std::min(std::max<int64_t>(*start, 0), length);
        *end = std::min(std::max<int64_t>(*end, 0), length);
        // The swap comes after the clamping, so substring(4, 1) on "abcdef" reads 1 to 4 and gives
        // "bcd", and substring(3, -2) becomes 0 to 3, "abc".
        if (*start > *end) std::swap(*start, *end);
    });
}

namespace
{
void StringMapCase(ScriptValue* result, CInstance* self, bool upper)
{
    ScriptValue text;
    if (!StringSelf(self, &text)) return;
    Utf8Cursor cursor{StringTextOf(&text), 0};
    std::string out;
    for (uint32_t c = cursor.Next(); c != 0; c = cursor.Next())
    {
        // Values beyond the Unicode range are left unmapped, as utf8proc maps code points only.
        // Each code point maps to exactly one other, though its byte length may change, which is
        // why the text is built anew.
        if (c <= 0x10FFFF)
            c = static_cast<uint32_t>(upper ? utf8proc_toupper(static_cast<utf8proc_int32_t>(c))
                                            : utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
        char bytes[4];
        char* p = bytes;
        Utf8_Encode(&p, c);
        out.append(bytes, static_cast<size_t>(p - bytes));
    }
    ScriptValue_Release(&text);
    StringSetText(result, out.data(), out.size());
}
} // namespace

void JS_String_toLowerCase(ScriptValue* result, CInstance* self, CInstance*, int, ScriptValue*)
{
    StringMapCase(result, self, false);
}

void JS_String_toUpperCase(ScriptValue* result, CInstance* self, CInstance*, int, ScriptValue*)
{
    StringMapCase(result, self, true);
}

void JS_String_trim(ScriptValue* result, CInstance* self, CInstance*, int, ScriptValue*)
{
    ScriptValue text;
    if (!StringSelf(self, &text)) return;
    const char* s = StringTextOf(&text);
    Utf8Cursor cursor{s, 0};
    // One pass finds both ends: first is the byte where the first kept character starts, last the
    // byte after the latest kept one. For two spaces, "a b" and one space they end as 2 and 5, so
    // three bytes are copied and the inner space stays.
    int32_t first = -1, last = 0;
    for (;;)
    {
        // Read before Next moves the cursor, since first needs the start of the character and last
        // its end.
        const int32_t at = cursor.position;
        const uint32_t c = cursor.Next();
        if (c == 0) break;
        if (StringIsTrimmed(c)) continue;
        if (first < 0) first = at;
        last = cursor.position;
    }
    if (first < 0)
        StringSetText(result, "", 0);
    else
        StringSetText(result, s + first, static_cast<size_t>(last - first));
    ScriptValue_Release(&text);
}

// ---- split --------------------------------------------------------------------------------------------

int32_t JS_String_SplitMatch(const char* text, int32_t length, int32_t position, const char* separator,
                             int32_t separatorLength)
{
    // The range is checked before the comparison so that memcmp stays inside the text; a separator
    // longer than the text makes the difference negative and fails too. An empty separator matches
    // at every position and returns that same position.
    if (separatorLength < 0 || position < 0 || position > length - separatorLength) return -1;
    if (std::memcmp(text + position, separator, static_cast<size_t>(separatorLength)) != 0) return -1;
    return position + separatorLength;
}

void JS_String_SplitRegExp(ScriptValue* array, TBObjectBase* regexp, const char* text, int64_t limit, int32_t length)
{
    const JS_RegExpPattern* pattern = JS_RegExp_Pattern(regexp);
    std::vector<int32_t> offsets;
    if (length == 0)
    {
        // An empty text gives an empty array if the pattern matches it, otherwise an array holding
        // one empty string.
        if (!pattern || pattern->Match(text, 0, 0, &offsets) <= 0) StringAppendElement(array, 0, text, 0);
        return;
    }
    // i is where the next search starts and p where the current piece starts. The limit must not
    // be 0, since it is compared only after the count has been raised; -1 is never reached and
    // means no limit.
    int32_t i = 0, p = 0, count = 0;
    for (;;)
    {
        // A null pattern reports JS_PCRE_NULL, not JS_PCRE_NOMATCH, so the test of
        // pattern->anchored below is reached only with a real pattern.
        const int rc = pattern ? pattern->Match(text, length, i, &offsets) : JS_PCRE_NULL;
        ++i;
        // A match ending where the piece began would cut off nothing, so it is passed over and the
        // search moves on a byte. An empty pattern on "ab" is skipped at 0, cuts "a" at 1, is
        // skipped there and leaves "b" as the tail.
        if (rc > 0 && offsets[1] != p)
        {
            StringAppendElement(array, count, text + p, static_cast<size_t>(offsets[0] - p));
            if (++count == limit) return;
            // Groups go between the pieces: "a1b" split by /(\d)/ gives "a", "1", "b". A group
            // that took no part adds an empty string, and each one counts towards the limit.
            for (int g = 1; g < rc; ++g)
            {
                const int32_t from = offsets[static_cast<size_t>(2 * g)];
                const int32_t to = offsets[static_cast<size_t>(2 * g + 1)];
                if (from >= 0 && to >= from)
                    StringAppendElement(array, count, text + from, static_cast<size_t>(to - from));
                else
                    StringAppendElement(array, count, "", 0);
                if (++count == limit) return;
            }
            i = p = offsets[1];
        }
        else if (rc == JS_PCRE_NOMATCH && !pattern->anchored)
            i = length; // every later start fails the same way
        if (i >= length)
        {
            // The rest is added even when it is empty, so "a," split by /,/ ends with an empty
            // string after "a".
            StringAppendElement(array, count, text + p, static_cast<size_t>(length - p));
            return;
        }
    }
}

void JS_String_split(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    ScriptValue text;
    if (!StringSelf(self, &text)) return;
    ScriptValue array;
    JS_NewArray(&array, nullptr, nullptr, 0, nullptr);
    int64_t limit = -1;
    if (argc >= 2 && args && !args[1].Is(ValueKind::Undefined))
    {
        ScriptValue n;
        ScriptValue_SetReal(&n, 0.0);
        const int code = JS_ToUint32(&n, &args[1]);
        if (code != 0)
        {
            if (code == 1) JS_ThrowTypeError("NoMessage"); // a limit without a primitive
            ScriptValue_Release(&array);
            ScriptValue_Release(&text);
            return;
        }
        // The unsigned limit is read as signed, so 4294967295 becomes -1, and every value from
        // 2147483648 up counts as no limit.
        const auto count = static_cast<int32_t>(static_cast<uint32_t>(n.real));
        limit = count < 0 ? -1 : count;
    }
    const char* s = StringTextOf(&text);
    const int32_t length = JS_TextByteLength(&text);
    const ScriptValue* separator = JS_Arg(args, argc, 0);
    // Common end of the successful paths: the array moves into result with its reference. It
    // releases text, which s points into, so s must not be used afterwards.
    auto finish = [&]()
    {
        ScriptValue_Release(&text);
        ScriptValue_Release(result);
        *result = array;
    };
    if (argc <= 0 || separator->Is(ValueKind::Undefined))
    {
        StringAppendElement(&array, 0, s, static_cast<size_t>(length));
        finish();
        return;
    }
    if (JS_IsRegExp(separator))
    {
        // The pattern is run directly, not through exec, so the separator's lastIndex plays no
        // part. A limit of 0 leaves the array empty.
        if (limit != 0) JS_String_SplitRegExp(&array, separator->obj, s, limit, length);
        finish();
        return;
    }
    ScriptValue separatorText;
    if (StringConvert(&separatorText, separator) != 0)
    {
        ScriptValue_Release(&array);
        ScriptValue_Release(&text);
        return;
    }
    const char* r = StringTextOf(&separatorText);
    const auto rLength = static_cast<int32_t>(std::strlen(r));
    TBObjectBase* a = array.obj;
    int32_t count = 0;
    auto append = [&](int32_t from, int32_t to)
    {
        char name[16];
        std::snprintf(name, sizeof name, "%d", count++);
        ScriptValue element;
        ScriptValue_MakeStringLen(&element, s + from, static_cast<size_t>(to - from));
        JS_PutIndexAware(a, name, &element);
        ScriptValue_Release(&element);
    };
    if (limit != 0)
    {
        if (length == 0)
        {
            // With an empty text, an empty separator matches and the array stays empty; any other
            // separator yields one empty string.
            if (JS_String_SplitMatch(s, length, 0, r, rLength) < 0) append(0, 0);
        }
        else
        {
            int32_t p = 0, q = 0;
            bool full = false;
            while (q != length)
            {
                const int32_t e = JS_String_SplitMatch(s, length, q, r, rLength);
                // A match ending at p is an empty separator at the start of the current piece and
                // is skipped, otherwise q would never advance. Splitting "ab" by "" cuts at 1 and
                // leaves "b" for the tail.
                if (e < 0 || e == p)
                {
                    ++q;
                    continue;
                }
                // "a,b," split by "," appends "a" at q = 1, restarts at 2, appends "b" at q = 3
                // and restarts at 4, where the loop ends. The tail from 4 to 4 then adds the
                // closing empty string.
                append(p, q);
                if (count == limit)
                {
                    full = true;
                    break;
                }
                p = q = e;
            }
            // Once the limit is reached the rest of the text is dropped, not added as a last
            // piece.
            if (!full) append(p, length);
        }
    }
    ScriptValue_Release(&separatorText);
    finish();
}

// ---- Set-up ---------------------------------------------------------------------------------------------

void JS_String_Init()
{
    ScriptValue prototypeValue, constructorValue;
    TBObjectBase* prototype = ScriptValue_NewObject(&prototypeValue);
    JS_InitClassObject(prototype, "[[String]]", JS_ObjectPrototype);
    // JS_NewStringObject links each wrapper to this pointer, so it has to be set before the first
    // wrapper is made. JS_ObjectPrototype must exist already, which the order of the builders has
    // to ensure.
    JS_StringPrototype = prototype;
    const JS_BuiltinMethod methods[] = {
        {"toString", JS_String_toString, 0},         {"valueOf", JS_String_toString, 0},
        {"charAt", JS_String_charAt, 1},             {"charCodeAt", JS_String_charCodeAt, 1},
        {"concat", JS_String_concat, 1},             {"indexOf", JS_String_indexOf, 1},
        {"lastIndexOf", JS_String_lastIndexOf, 1},   {"localeCompare", JS_String_localeCompare, 1},
        {"match", JS_String_match, 1},               {"replace", JS_String_replace, 2},
        {"search", JS_String_search, 1},             {"slice", JS_String_slice, 2},
        {"split", JS_String_split, 2},               {"substring", JS_String_substring, 2},
        {"toLowerCase", JS_String_toLowerCase, 0},   {"toLocaleLowerCase", F_JS_Unimplemented, 0},
        {"toUpperCase", JS_String_toUpperCase, 0},   {"toLocaleUpperCase", F_JS_Unimplemented, 0},
        {"trim", JS_String_trim, 0},
    };
    // The methods can be replaced or deleted by scripts but are not enumerable. Replacing toString
    // on the prototype also sends StringSelfUnits::Load the long way for wrappers that inherit it.
    JS_AddBuiltinMethods(prototype, methods, JS_PROP_WRITABLE | JS_PROP_CONFIGURABLE);
    prototype->AddReal("length", 0.0, 0);
    prototype->AddString("[[PrimitiveValue]]", "", 0);
    CScriptRef* constructor = JS_NewBuiltinFunction(&constructorValue, JS_String_Call, 1);
    // JS_NewBuiltinFunction sets no construct hook, so it is added here: a plain call runs
    // JS_String_Call and gives a text, while construction runs JS_String_Construct and gives a
    // wrapper object.
    constructor->constructHook = JS_String_Construct;
    prototype->AddObject("constructor", constructor, 0);
    JS_AddBuiltinFunction(constructor, "fromCharCode", JS_String_fromCharCode, 1, 0);
    // JS_HasInstance reads this slot, so without it an instanceof test against String on an object
    // would report 2.
    JS_SetInternalSlotObject(constructor, JS_SLOT_PROTOTYPE, prototype, 0);
    GlobalObject->AddObject("String", constructor, 0);
}
