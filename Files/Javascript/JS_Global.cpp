// JS_Global: the global values and functions, the `pn` object and the runtime's shared
// predicates: white space, radix digits, the global built-in variable names.
#include "Files/Javascript/JS_Global.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Javascript/JS_Exception.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Javascript/JS_Standard.h"

#include <utf8proc.h>

namespace
{
// A digit's value is its index, so 'a' at index 10 is worth 10. Both tables must keep the same
// order, because JS_DigitValue compares the same index in each.
const char LOWER_DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyz";
const char UPPER_DIGITS[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Decides for the code points that JS_IsWhiteSpace does not settle itself, those above U+00A0. The
// paragraph separator U+2029 (ZP) and the byte order mark U+FEFF (CF) are accepted here.
bool IsWhiteSpaceCategory(utf8proc_category_t category)
{
    switch (category)
    {
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_CO:
        return true;
    default:
        return false;
    }
}
} // namespace

// Settles the common characters by a direct list and asks the Unicode category table about the
// rest.
bool JS_IsWhiteSpace(uint32_t codePoint)
{
    switch (codePoint)
    {
    case 0x20:
    case 0x09:
    case 0x0A:
    case 0x0D:
    case 0x0B:
    case 0xA0:
    case 0x0C:
    case 0x2028:
        return true;
    default:
        break;
    }
    // Must come before the category lookup: control characters such as NUL and U+0085 have
    // category CC, which the lookup would accept as white space.
    if (codePoint <= 0xA0) return false;
    // Code points past U+10FFFF take the table's first entry (Cn), which is not white space.
    if (codePoint >= 0x110000) return false;
    return IsWhiteSpaceCategory(utf8proc_category(static_cast<utf8proc_int32_t>(codePoint)));
}

// The value of a digit in the radix, in either letter case, or -1. The search stops at the radix,
// so 'f' gives 15 in radix 16 and -1 in radix 10. The string terminator is in neither searched
// range, so digit loops end there. A radix of 0 or less matches nothing.
int32_t JS_DigitValue(uint8_t byte, int32_t radix)
{
    for (int32_t i = 0; i < radix && i < 36; ++i)
        if (LOWER_DIGITS[i] == byte || UPPER_DIGITS[i] == byte) return i;
    return -1;
}

bool JS_IsRadixDigit(uint8_t byte, int32_t radix)
{
    return JS_DigitValue(byte, radix) >= 0;
}

// ---- Global built-in variables, predicates -----------------------------------------------------------


namespace
{
// The built-in variables that FillPn puts on the pn object; a variable not named here is passed
// over there. The search is linear, so the order of the names does not matter.
const char* const GLOBAL_BUILTIN_VARIABLES[] = {
    "application_surface", "argument", "argument0", "argument1", "argument10", "argument11", "argument12",
    "argument13", "argument14", "argument15", "argument2", "argument3", "argument4", "argument5", "argument6",
    "argument7", "argument8", "argument9", "argument_count", "argument_relative", "async_load", "background_alpha",
    "background_blend", "background_color", "background_colour", "background_foreground", "background_height",
    "background_hspeed", "background_htiled", "background_index", "background_showcolor", "background_showcolour",
    "background_visible", "background_vspeed", "background_vtiled", "background_width", "background_x",
    "background_xscale", "background_y", "background_yscale", "browser_height", "browser_width", "caption_health",
    "caption_lives", "caption_score", "current_day", "current_hour", "current_minute", "current_month",
    "current_second", "current_time", "current_weekday", "current_year", "cursor_sprite", "debug_mode", "delta_time",
    "display_aa", "error_last", "error_occurred", "event_action", "event_number", "event_object", "event_type", "fps",
    "fps_real", "game_display_name", "game_id", "game_project_name", "game_save_id", "pondrel_version", "health",
    "iap_data", "instance_count", "instance_id", "keyboard_key", "keyboard_lastchar", "keyboard_lastkey",
    "keyboard_string", "lives", "mouse_button", "mouse_lastbutton", "mouse_x", "mouse_y", "os_browser", "os_device",
    "os_type", "os_version", "pointer_invalid", "pointer_null", "program_directory", "room", "room_caption",
    "room_first", "room_height", "room_last", "room_persistent", "room_speed", "room_width", "score", "secure_mode",
    "show_health", "show_lives", "show_score", "temp_directory", "transition_color", "transition_kind",
    "transition_steps", "undefined", "view_angle", "view_current", "view_enabled", "view_hborder", "view_hport",
    "view_hspeed", "view_hview", "view_object", "view_surface_id", "view_camera", "view_vborder", "view_visible",
    "view_vspeed", "view_wport", "view_wview", "view_xport", "view_xview", "view_yport", "view_yview",
};
// Adding or removing a name means changing this count as well.
static_assert(sizeof GLOBAL_BUILTIN_VARIABLES / sizeof GLOBAL_BUILTIN_VARIABLES[0] == 127, "127 global names");

void SetRealResult(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

// The five white-space bytes parseInt and parseFloat skip (not vertical tab).
const char* SkipParseSpace(const char* p)
{
    // The loop also ends at the terminator, which is none of these bytes.
    while (*p == 0x20 || *p == 0x09 || *p == 0x0A || *p == 0x0C || *p == 0x0D)
        ++p;
    return p;
}

// The text of argument 0; false (TypeError raised, or an exception unwinding) when it cannot
// become one.
bool ArgumentText(const ScriptValue* args, ScriptValue* text, const char* message)
{
    // args[0] is read without a check, so callers first make sure there is an argument. On true
    // the caller owns the text and must release it. On false the callers return at once and leave
    // their result as it was.
    ScriptValue_SetUndefined(text);
    const int code = JS_ToString(text, &args[0]);
    if (code == 1) JS_ThrowTypeError(message);
    return code == 0;
}
} // namespace

bool JS_IsGlobalBuiltinVariable(const char* name)
{
    // A null name matches nothing; strcmp must not be given one.
    if (!name) return false;
    for (const char* candidate : GLOBAL_BUILTIN_VARIABLES)
        if (std::strcmp(candidate, name) == 0) return true;
    return false;
}

bool JS_IsFunctionObject(const TBObjectBase* object)
{
    return object && object->objectKind == OBJECT_KIND_SCRIPTREF;
}

bool JS_IsNonFinite(const double* value)
{
    uint64_t bits;
    std::memcpy(&bits, value, sizeof bits);
    return ((bits >> 32) & 0x7FF00000u) == 0x7FF00000u;
}

// ---- The global functions ------------------------------------------------------------------------------

void F_JS_isNaN(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    ScriptValue number;
    ScriptValue_SetReal(&number, JS_NaN());
    // A conversion that fails, or gives no Real, counts as NaN, so isNaN answers true for it.
    if (JS_ToNumber(&number, JS_Arg(args, argc, 0)) != 0 || !number.Is(ValueKind::Real)) ScriptValue_SetReal(&number, JS_NaN());
    ScriptValue_Release(result);
    ScriptValue_SetBool(result, std::isnan(number.real));
}

void F_JS_isFinite(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    ScriptValue number;
    ScriptValue_SetReal(&number, JS_NaN());
    // As in isNaN, a failed conversion becomes NaN, and isFinite then answers false.
    if (JS_ToNumber(&number, JS_Arg(args, argc, 0)) != 0 || !number.Is(ValueKind::Real)) ScriptValue_SetReal(&number, JS_NaN());
    ScriptValue_Release(result);
    ScriptValue_SetBool(result, !JS_IsNonFinite(&number.real));
}

// Reads the longest number at the start of the text and ignores what follows, so "3.5px" gives
// 3.5. No argument, or a text without a leading number, gives NaN.
void F_JS_parseFloat(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (argc <= 0 || !args)
    {
        SetRealResult(result, JS_NaN());
        return;
    }
    ScriptValue text;
    if (!ArgumentText(args, &text, "parseFloat expects a string as the first argument")) return;
    const char* start = SkipParseSpace(ScriptValue_GetStringText(&text) ? ScriptValue_GetStringText(&text) : "");
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it otherwise, so an old ERANGE would
    // be taken for one of this call.
    errno = 0;
    const double value = std::strtod(start, &end);
    // A number too large for a double, such as "1e999", gives NaN. The word Infinity sets no range
    // error and stays infinite, and a number too small is kept because it is not infinite.
    const bool overflow = errno == ERANGE && std::isinf(value);
    // The library would skip a vertical tab too; a number must start where the skip stopped.
    const bool nothing = end == start || std::isspace(static_cast<unsigned char>(*start));
    // start and end point into the text, so it is released after the last look at them.
    ScriptValue_Release(&text);
    // The words nan and NaN(...) read as the library's NaN; the result is the runtime's own.
    SetRealResult(result, nothing || overflow || std::isnan(value) ? JS_NaN() : value);
}

// Reads an optional sign, an optional 0x prefix and then digits up to the first byte that is none:
// "12px" gives 12. A radix outside 2 to 36 other than 0, or no digit at all, gives NaN.
void F_JS_parseInt(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (argc <= 0 || !args)
    {
        SetRealResult(result, JS_NaN());
        return;
    }
    ScriptValue text;
    if (!ArgumentText(args, &text, "parseInt expects a string as the first argument")) return;
    const char* whole = ScriptValue_GetStringText(&text);
    const auto* p = reinterpret_cast<const unsigned char*>(SkipParseSpace(whole ? whole : ""));
    int32_t sign = 1;
    // One sign at most is taken: in "--5" the second one is no digit and the answer is NaN.
    if (*p == '-' || *p == '+')
    {
        if (*p == '-') sign = -1;
        ++p;
    }
    ScriptValue radixValue;
    // Starts at 0, the value that lets the text decide the radix.
    ScriptValue_SetReal(&radixValue, 0.0);
    JS_ToInt32(&radixValue, JS_Arg(args, argc, 1));
    int32_t radix = radixValue.Is(ValueKind::Real) ? static_cast<int32_t>(radixValue.real) : 0;
    double answer = JS_NaN();
    if (radix == 0 || (radix >= 2 && radix <= 36))
    {
        // Settled before 0 is replaced by 10; afterwards an absent radix could not be told from an
        // explicit 10, which does not accept the 0x prefix.
        const bool mayBeHex = radix == 0 || radix == 16;
        if (radix == 0) radix = 10;
        // p[1] is read only after p[0] proved to be '0', so the test does not run past the
        // terminator. "0x1F" goes on at "1F" in radix 16 and gives 31.
        if (mayBeHex && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        {
            p += 2;
            radix = 16;
        }
        // Without a first digit the answer stays NaN, as for "0x" with nothing after it.
        if (JS_IsRadixDigit(*p, radix))
        {
            uint32_t value = 0;
            for (; JS_IsRadixDigit(*p, radix); ++p)
                value = value * static_cast<uint32_t>(radix) + static_cast<uint32_t>(JS_DigitValue(*p, radix));
            // The sign is applied in unsigned arithmetic, where wrapping is defined. For "-12" the
            // sign is 0xFFFFFFFF, the product 0xFFFFFFF4, and that reads back as -12.
            const uint32_t signedValue = static_cast<uint32_t>(sign) * value;
            answer = static_cast<double>(static_cast<int32_t>(signedValue));
        }
    }
    // p runs through this text's bytes, so the release waits until the digits are read.
    ScriptValue_Release(&text);
    SetRealResult(result, answer);
}

// Stands behind the four URI functions, so that their names exist and a call raises a
// ReferenceError.
void F_JS_Unimplemented(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    JS_ThrowReferenceError("unimplemented function");
}

// ---- The global object's set-up ------------------------------------------------------------------------

namespace
{
// Fills pn from three tables in turn: built-in functions, constants, then the global built-in
// variables as accessors. The context pushed here covers the objects made on the way; the entries
// passed over use continue, so the pop at the end is reached.
void FillPn(TBObjectBase* pn)
{
    GC_PushContext(pn);
    for (int32_t i = 0; i < BuiltinFunctionCount; ++i)
    {
        const BuiltinFunctionEntry& entry = BuiltinFunctions[i];
        if (!entry.name[0] || !entry.function) continue;
        ScriptValue value;
        CScriptRef* function = JS_NewBuiltinFunction(&value, entry.function, entry.argumentCount);
        // The id is the table index, not a count of functions added, so skipped entries leave gaps
        // in the ids.
        function->functionId = i;
        pn->AddObject(entry.name, function, 1);
    }
    for (int32_t i = 0; i < Constant_Count(); ++i)
    {
        const char* name = Constant_Name(i);
        const ScriptValue* value = Constant_Value(i);
        // The constant "global" is left out: JS_Global_Init puts that name on the global object,
        // referring to the object itself.
        if (!name || !value || std::strcmp(name, "global") == 0) continue;
        pn->AddValue(name, value, 1);
    }
    for (int32_t slot = 0; slot < BuiltinVariableCount; ++slot)
    {
        const BuiltinVariableEntry& entry = BuiltinVariables[slot];
        // Variables that the name list does not hold are skipped.
        if (!entry.name || !JS_IsGlobalBuiltinVariable(entry.name)) continue;
        pn->AddObject(entry.name, JS_MakeNativeAccessor(entry.getter, entry.setter), 1);
    }
    GC_PopContext();
}
} // namespace

// Puts the fixed values and the functions on the global object, then builds pn and hangs it behind
// the global object as its scope parent. GlobalObject must exist before this runs.
void JS_Global_Init()
{
    TBObjectBase* global = GlobalObject;
    ScriptValue v;
    ScriptValue_SetUndefined(&v);
    global->AddValue("undefined", &v, 0);
    global->AddReal("NaN", JS_NaN(), 0);
    global->AddReal("Infinity", INFINITY, 0);
    // Scripts assign through the scope chain, which stores without reading attributes:
    // these three are remembered so that those stores leave them alone.
    const char* const fixed[] = {"undefined", "NaN", "Infinity"};
    // The ids are taken after the three names have been added above, in the order of the array.
    for (int i = 0; i < 3; ++i)
        JS_FixedGlobalIds[i] = JS_FindNameId(global, fixed[i]);
    const JS_BuiltinMethod functions[] = {
        {"isNaN", F_JS_isNaN},
        {"isFinite", F_JS_isFinite},
        {"parseInt", F_JS_parseInt},
        {"parseFloat", F_JS_parseFloat},
        {"decodeURI", F_JS_Unimplemented},
        {"decodeURIComponent", F_JS_Unimplemented},
        {"encodeURI", F_JS_Unimplemented},
        {"encodeURIComponent", F_JS_Unimplemented},
    };
    JS_AddBuiltinMethods(global, functions, 6);
    JS_InitPlainObject(global);

    ScriptValue pnValue;
    TBObjectBase* pn = ScriptValue_NewObject(&pnValue);
    JS_InitPlainObject(pn);
    JS_PnObject = pn;
    FillPn(pn);
    global->AddObject("pn", pn, 1);
    global->AddObject("global", global, 1);
    // The global scope continues in pn and ends there, as pn gets no parent. The field is stored
    // directly, so the write barrier has to follow it to report the reference to the collector.
    global->scopeParent = pn;
    GC_WriteBarrier(global, pn);
    pn->scopeParent = nullptr;
}
