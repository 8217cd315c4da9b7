// Function_String: the text built-ins and the `string` and `real` conversions. Texts are
// counted, indexed and cut by code point (1-based for scripts); the byte built-ins and
// `ansi_char` work on bytes. Results are written straight into their new shared string.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <utf8proc.h>

#include "Files/Base/Utf8.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Math.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"

#define MATH_BUILTIN(name)                                                                                   \
    void F_##name([[maybe_unused]] ScriptValue* result, [[maybe_unused]] CInstance* self, [[maybe_unused]] CInstance* other,   \
                  [[maybe_unused]] int argc, [[maybe_unused]] ScriptValue* args)

namespace
{
const char* const STRING_FILE = "Files\\Function\\Function_Math";
// string_format's text is cut to this many characters, whatever width the script asks for.
constexpr size_t FORMAT_LIMIT = 255;
// Decimals beyond this add only zeros to a double's exact expansion.
constexpr int32_t FORMAT_MAX_DECIMALS = 1100;
// Longest text a shared string holds.
constexpr size_t TEXT_LIMIT = 0x7FFFFFFF;

void SetReal(ScriptValue* result, double d)
{
    if (result->IsOwningKind()) ScriptValue::Free(result);
    ScriptValue_SetReal(result, d);
}

// A new string result of n bytes for the caller to fill; null (the result an empty string)
// when it cannot be made.
char* FillResult(ScriptValue* result, size_t n)
{
    if (result->IsOwningKind()) ScriptValue::Free(result);
    result->flags = 0;
    result->kind = static_cast<uint32_t>(ValueKind::String);
    result->i64 = 0;
    // A text longer than a shared string can hold is the empty text, with nothing to fill.
    const bool tooLong = n > TEXT_LIMIT;
    result->str = SharedString_CreateForFill(tooLong ? 0 : n);
    if (!result->str || tooLong) return nullptr;
    if (!result->str->text) return nullptr;
    return result->str->text;
}

void SetText(ScriptValue* result, const char* bytes, size_t n)
{
    char* out = FillResult(result, n);
    if (out && n) std::memcpy(out, bytes, n);
}

void SetText(ScriptValue* result, const char* text) { SetText(result, text, std::strlen(text)); }

// The bytes of the code point at the 1-based index (below 1 counts as 1): [*from, return).
const char* CodePointAt(const char* text, int32_t index, const char** from)
{
    *from = Utf8_Advance(text, index > 1 ? index - 1 : 0);
    const char* to = *from;
    if (*to) Utf8_Decode(&to);
    return to;
}

// Copies the code points that the filter keeps.
template <typename Keep> void Filter(ScriptValue* result, ScriptValue* args, Keep keep)
{
    const char* text = Arg_GetString(args, 0);
    size_t n = 0;
    for (const char* p = text; *p;)
    {
        const char* at = p;
        if (keep(Utf8_Decode(&p))) n += static_cast<size_t>(p - at);
    }
    char* out = FillResult(result, n);
    if (!out) return;
    for (const char* p = text; *p;)
    {
        const char* at = p;
        if (keep(Utf8_Decode(&p)))
        {
            std::memcpy(out, at, static_cast<size_t>(p - at));
            out += p - at;
        }
    }
}

bool IsLetter(uint32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(uint32_t c) { return c >= '0' && c <= '9'; }

// Case mapping by Unicode data (never the process locale, which other threads share). Code
// points are mapped as 16-bit wide characters: those above 0xFFFF are copied unchanged.
uint32_t MapCase(uint32_t c, bool upper)
{
    // The sharp s has no one-letter upper case in the C library's wide-character mapping
    // (only the two letters "SS" of the full mapping): it stays as it is.
    constexpr uint32_t SHARP_S = 0xDF;
    if (c > 0xFFFF || (upper && c == SHARP_S)) return c;
    auto cp = static_cast<utf8proc_int32_t>(c);
    // A title-case letter (the capital and small pair in one code point, such as U+01C5) is
    // classed as both upper and lower case, as the C library's wide-character classes do.
    bool title = utf8proc_category(cp) == UTF8PROC_CATEGORY_LT;
    if (!title && (upper ? !utf8proc_islower(cp) : !utf8proc_isupper(cp))) return c;
    uint32_t mapped = static_cast<uint32_t>(upper ? utf8proc_toupper(cp) : utf8proc_tolower(cp));
    return mapped & 0xFFFF;
}

void ChangeCase(ScriptValue* result, ScriptValue* args, bool upper)
{
    const char* text = Arg_GetString(args, 0);
    size_t n = 0;
    for (const char* p = text; *p;)
        n += static_cast<size_t>(Utf8_EncodedSize(MapCase(Utf8_Decode(&p), upper)));
    char* out = FillResult(result, n);
    if (!out) return;
    for (const char* p = text; *p;)
        Utf8_Encode(&out, MapCase(Utf8_Decode(&p), upper));
}

// A Utf8 operation's new text as the result, then freed.
void TakeText(ScriptValue* result, char* text)
{
    SetText(result, text ? text : "");
    MemoryManager::Free(text);
}

// The text argument with the pattern argument replaced by the replacement argument (the
// arguments converted in that order): at its first match, or at every one.
void Replace(ScriptValue* result, const ScriptValue* args, bool all)
{
    const char* text = Arg_GetString(args, 0);
    const char* pattern = Arg_GetString(args, 1);
    const char* replacement = Arg_GetString(args, 2);
    char* replaced = nullptr;
    Utf8_Replace(&replaced, text, pattern, replacement, all);
    TakeText(result, replaced);
}
} // namespace

char* Value_ToNewString(const ScriptValue* value)
{
    size_t capacity = 256;
    char* start = static_cast<char*>(MemoryManager::Alloc(capacity, STRING_FILE, __LINE__, true));
    char* cursor = start;
    if (start) ScriptValue_AppendText(&cursor, &start, &capacity, value);
    return start;
}

// ---- Conversions ------------------------------------------------------------------------------

MATH_BUILTIN(string)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (args[0].Is(ValueKind::Real))
    {
        // The common case builds no temporary text.
        char text[512];
        int n = Real_FormatText(args[0].real, text, sizeof text);
        SetText(result, text, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof text) - 1)));
        return;
    }
    char* text = Value_ToNewString(&args[0]);
    TakeText(result, text);
}

MATH_BUILTIN(real)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (args[0].Is(ValueKind::Real))
    {
        SetReal(result, args[0].real);
        return;
    }
    SetReal(result, ScriptValue::ToReal(&args[0]));
}

MATH_BUILTIN(string_format)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    if (args[0].kind == static_cast<uint32_t>(ValueKind::String))
    {
        ScriptValue::Assign(result, &args[0]);
        return;
    }
    double x = Arg_GetReal(args, 0);
    int64_t total = std::max<int32_t>(Arg_GetInt32(args, 1), 0);
    int64_t decimals = std::max<int32_t>(Arg_GetInt32(args, 2), 0);
    int64_t width = total + decimals + (decimals > 0 ? 1 : 0);
    // The number right-aligned in width characters, then cut at the limit. The padding is
    // counted rather than formatted, so a huge width costs nothing.
    char number[FORMAT_MAX_DECIMALS + 400];
    int64_t shown = std::min<int64_t>(decimals, FORMAT_MAX_DECIMALS);
    int length = std::snprintf(number, sizeof number, "%.*f", static_cast<int>(shown), x);
    length = std::clamp(length, 0, static_cast<int>(sizeof number) - 1);
    // The decimals past those formatted are zeros that still take their place in the width (a
    // number text that long is cut before any of them shows); infinities and NaN have none.
    int64_t fullLength = length + (std::isfinite(x) ? decimals - shown : 0);
    int64_t padding = std::max<int64_t>(width - fullLength, 0);
    size_t spaces = static_cast<size_t>(std::min<int64_t>(padding, FORMAT_LIMIT));
    size_t digits = std::min(static_cast<size_t>(length), FORMAT_LIMIT - spaces);
    char* out = FillResult(result, spaces + digits);
    if (!out) return;
    std::memset(out, ' ', spaces);
    std::memcpy(out + spaces, number, digits);
}

// ---- Characters -------------------------------------------------------------------------------

MATH_BUILTIN(chr)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    int32_t n = Arg_GetInt32(args, 0);
    char bytes[4];
    char* cursor = bytes;
    if (n <= 127)
    {
        // Only the low seven bits: 0 (and any multiple of 128 below it) gives the empty text.
        char c = static_cast<char>(n & 0x7F);
        SetText(result, &c, c ? 1 : 0);
        return;
    }
    if (n <= 0xFFFF)
    {
        Utf8_Encode(&cursor, static_cast<uint32_t>(n));
    }
    else
    {
        // Any larger n takes four bytes, made from its bits 0 to 20 (whatever they are).
        const auto bits = static_cast<uint32_t>(n) & 0x1FFFFF;
        *cursor++ = static_cast<char>(0xF0 | (bits >> 18));
        *cursor++ = static_cast<char>(0x80 | ((bits >> 12) & 0x3F));
        *cursor++ = static_cast<char>(0x80 | ((bits >> 6) & 0x3F));
        *cursor++ = static_cast<char>(0x80 | (bits & 0x3F));
    }
    SetText(result, bytes, static_cast<size_t>(cursor - bytes));
}

MATH_BUILTIN(ansi_char)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    char c = static_cast<char>(Arg_GetInt32(args, 0) & 0xFF);
    SetText(result, &c, c ? 1 : 0);
}

MATH_BUILTIN(ord)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    const char* text = Arg_GetString(args, 0);
    SetReal(result, *text ? static_cast<double>(Utf8_Decode(&text)) : 0.0);
}

// ---- Measuring and indexing -------------------------------------------------------------------

MATH_BUILTIN(string_length)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    SetReal(result, Utf8_Length(Arg_GetString(args, 0)));
}

MATH_BUILTIN(string_byte_length)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    SetReal(result, static_cast<double>(std::strlen(Arg_GetString(args, 0))));
}

MATH_BUILTIN(string_pos)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const char* pattern = Arg_GetString(args, 0);
    const char* text = Arg_GetString(args, 1);
    SetReal(result, Utf8_IndexOf(pattern, text) + 1);
}

MATH_BUILTIN(string_copy)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    const char* text = Arg_GetString(args, 0);
    int32_t index = Arg_GetInt32(args, 1);
    int32_t count = Arg_GetInt32(args, 2);
    const char* from = Utf8_Advance(text, index > 1 ? index - 1 : 0);
    const char* to = Utf8_Advance(from, count > 0 ? count : 0);
    SetText(result, from, static_cast<size_t>(to - from));
}

MATH_BUILTIN(string_char_at)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const char* text = Arg_GetString(args, 0);
    const char* from = nullptr;
    const char* to = CodePointAt(text, Arg_GetInt32(args, 1), &from);
    SetText(result, from, static_cast<size_t>(to - from));
}

MATH_BUILTIN(string_ord_at)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const char* text = Arg_GetString(args, 0);
    const char* from = nullptr;
    CodePointAt(text, Arg_GetInt32(args, 1), &from);
    SetReal(result, *from ? static_cast<double>(Utf8_Decode(&from)) : -1.0);
}

MATH_BUILTIN(string_byte_at)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const char* text = Arg_GetString(args, 0);
    int32_t index = Arg_GetInt32(args, 1);
    auto length = static_cast<int64_t>(std::strlen(text));
    if (length == 0)
    {
        SetReal(result, 0.0);
        return;
    }
    int64_t at = std::clamp<int64_t>(index, 1, length) - 1;
    SetReal(result, static_cast<unsigned char>(text[at]));
}

MATH_BUILTIN(string_set_byte_at)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    const char* text = Arg_GetString(args, 0);
    int32_t index = Arg_GetInt32(args, 1);
    int32_t byte = Arg_GetInt32(args, 2);
    size_t length = std::strlen(text);
    if (index < 1 || static_cast<size_t>(index) > length)
    {
        Error_ReportAction("string_set_byte_at : index beyond end of string", false);
        SetText(result, text, length);
        return;
    }
    // A byte of 0 ends the text there: a shared string never holds a NUL inside.
    char b = static_cast<char>(byte & 0xFF);
    size_t n = b ? length : static_cast<size_t>(index - 1);
    char* out = FillResult(result, n);
    if (!out) return;
    std::memcpy(out, text, n);
    if (b) out[index - 1] = b;
}

// ---- Cutting and joining ----------------------------------------------------------------------

MATH_BUILTIN(string_delete)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    const char* text = Arg_GetString(args, 0);
    int32_t index = Arg_GetInt32(args, 1);
    int32_t count = Arg_GetInt32(args, 2);
    size_t length = std::strlen(text);
    const char* from = index >= 1 ? Utf8_Advance(text, index - 1) : text;
    if (index < 1 || count <= 0 || !*from)
    {
        SetText(result, text, length);
        return;
    }
    const char* to = Utf8_Advance(from, count);
    size_t head = static_cast<size_t>(from - text);
    size_t tail = length - static_cast<size_t>(to - text);
    char* out = FillResult(result, head + tail);
    if (!out) return;
    std::memcpy(out, text, head);
    std::memcpy(out + head, to, tail);
}

MATH_BUILTIN(string_insert)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    const char* insert = Arg_GetString(args, 0);
    const char* text = Arg_GetString(args, 1);
    int32_t index = Arg_GetInt32(args, 2);
    // Below 1 inserts at the front; beyond the end appends.
    const char* at = Utf8_Advance(text, index > 1 ? index - 1 : 0);
    size_t head = static_cast<size_t>(at - text);
    size_t middle = std::strlen(insert);
    size_t tail = std::strlen(at);
    char* out = FillResult(result, head + middle + tail);
    if (!out) return;
    std::memcpy(out, text, head);
    std::memcpy(out + head, insert, middle);
    std::memcpy(out + head + middle, at, tail);
}

MATH_BUILTIN(string_repeat)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const char* text = Arg_GetString(args, 0);
    int32_t count = Arg_GetInt32(args, 1);
    size_t length = std::strlen(text);
    if (count < 1 || length == 0)
    {
        SetText(result, "", 0);
        return;
    }
    // A text longer than a shared string can hold is refused: the empty text.
    if (length > TEXT_LIMIT / static_cast<size_t>(count))
    {
        Error_ReportAction("string_repeat : result is too long", false);
        SetText(result, "", 0);
        return;
    }
    char* out = FillResult(result, length * static_cast<size_t>(count));
    if (!out) return;
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(out + length * static_cast<size_t>(i), text, length);
}

MATH_BUILTIN(string_lower)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    ChangeCase(result, args, false);
}
MATH_BUILTIN(string_upper)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    ChangeCase(result, args, true);
}

MATH_BUILTIN(string_letters)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    Filter(result, args, IsLetter);
}
MATH_BUILTIN(string_digits)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    Filter(result, args, IsDigit);
}
MATH_BUILTIN(string_lettersdigits)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    Filter(result, args, [](uint32_t c) { return IsLetter(c) || IsDigit(c); });
}

MATH_BUILTIN(string_replace)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    Replace(result, args, false);
}

MATH_BUILTIN(string_replace_all)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    Replace(result, args, true);
}

MATH_BUILTIN(string_count)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const char* pattern = Arg_GetString(args, 0);
    const char* text = Arg_GetString(args, 1);
    // Matches may overlap: each search starts one byte after the last match began.
    double count = 0;
    for (const char* at = text; *at;)
    {
        const char* match = Utf8_FindSubstring(at, pattern);
        if (!match) break;
        count += 1;
        at = match + 1;
    }
    SetReal(result, count);
}

MATH_BUILTIN(string_hash_to_newline)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    char* own = nullptr;
    const char* text = nullptr;
    if (args[0].Is(ValueKind::String))
        text = Arg_GetString(args, 0);
    else
        text = own = Value_ToNewString(&args[0]);
    if (!text) text = "";
    StringBuilder out;
    uint32_t previous = 0;
    for (const char* p = text; *p;)
    {
        const char* at = p;
        uint32_t c = Utf8_Decode(&p);
        if (c == '#' && previous != '\\')
            out.Append("\r\n", 2);
        else
            out.Append(at, static_cast<size_t>(p - at));
        previous = c;
    }
    SetText(result, out.Text(), out.length);
    MemoryManager::Free(own);
}
