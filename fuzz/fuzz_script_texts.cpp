// Feeds arbitrary texts to the object runtime's text readers: the first byte picks RegExp
// construction and matching (pattern, flags and subject separated by newlines; exec, test,
// replace and split run over the subject), JSON.parse (its result written back by stringify)
// or Date.parse (its result written by toISOString). Whatever the bytes, every search ends and
// nothing is read past a text's end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Exception.h"
#include "Files/Javascript/JS_Function.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Javascript/JS_Standard.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"
#include "fuzz/FuzzBuiltins.h"
#include "host/os/os_process.h"

namespace
{
void Quiet(const char*, size_t) {}
void NoExit(int) {}

ScriptValue Member(const ScriptValue& holder, const char* name)
{
    ScriptValue out;
    ScriptValue_InitUnset(&out);
    if (holder.Is(ValueKind::Object) && holder.obj) JS_GetProperty(holder.obj, &out, name);
    return out;
}

ScriptValue Global(const char* name)
{
    ScriptValue out;
    ScriptValue_InitUnset(&out);
    JS_GetProperty(GlobalObject, &out, name);
    return out;
}

// Calls the function value on self; the result is released unless kept.
ScriptValue CallOn(const ScriptValue& function, TBObjectBase* self, std::vector<ScriptValue> args)
{
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    JS_CallValue(self, &result, &function, static_cast<int>(args.size()), args.empty() ? nullptr : args.data());
    JS_ResetExceptionState();
    RuntimeErrorPending = false;
    ErrorAborting = false;
    return result;
}

ScriptValue Construct(const ScriptValue& constructor, std::vector<ScriptValue> args)
{
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    CScriptRef* function = JS_FunctionOf(&constructor);
    if (function && function->constructHook)
        function->constructHook(&result, reinterpret_cast<CInstance*>(function), nullptr, static_cast<int>(args.size()),
                                args.data());
    JS_ResetExceptionState();
    return result;
}

void FuzzRegExp(const std::string& text)
{
    std::vector<std::string> parts(3);
    size_t part = 0;
    for (char c : text)
    {
        if (c == '\n' && part < 2)
            ++part;
        else
            parts[part] += c;
    }
    std::vector<ScriptValue> owned = {FuzzValue_Text(parts[0].c_str()), FuzzValue_Text(parts[1].c_str()),
                                      FuzzValue_Text(parts[2].c_str())};
    ScriptValue regexp = Construct(Global("RegExp"), {owned[0], owned[1]});
    if (regexp.Is(ValueKind::Object) && regexp.obj)
    {
        for (const char* method : {"exec", "test", "toString"})
        {
            ScriptValue r = CallOn(Member(regexp, method), regexp.obj, {owned[2]});
            ScriptValue_Release(&r);
        }
        ScriptValue subject = Construct(Global("String"), {owned[2]});
        if (subject.Is(ValueKind::Object) && subject.obj)
        {
            ScriptValue dollar = FuzzValue_Text("[$&$1$`$'$$$]");
            for (const char* method : {"replace", "split", "match", "search"})
            {
                ScriptValue r = CallOn(Member(subject, method), subject.obj, {regexp, dollar});
                ScriptValue_Release(&r);
            }
            ScriptValue_Release(&dollar);
        }
        ScriptValue_Release(&subject);
    }
    ScriptValue_Release(&regexp);
    for (ScriptValue& v : owned)
        ScriptValue_Release(&v);
}

void FuzzJsonParse(const std::string& text)
{
    ScriptValue argument = FuzzValue_Text(text.c_str());
    ScriptValue parsed = CallOn(Member(Global("JSON"), "parse"), nullptr, {argument});
    ScriptValue written = CallOn(Member(Global("JSON"), "stringify"), nullptr, {parsed});
    ScriptValue_Release(&written);
    ScriptValue_Release(&parsed);
    ScriptValue_Release(&argument);
}

void FuzzDateParse(const std::string& text)
{
    ScriptValue argument = FuzzValue_Text(text.c_str());
    ScriptValue date = Construct(Global("Date"), {argument});
    if (date.Is(ValueKind::Object) && date.obj)
    {
        ScriptValue iso = CallOn(Member(date, "toISOString"), date.obj, {});
        ScriptValue_Release(&iso);
    }
    ScriptValue_Release(&date);
    ScriptValue_Release(&argument);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        MemoryManager::Init();
        Console_SetStdoutWriter(Quiet);
        OS_SetExitHook(NoExit);
        ErrorCaptureFlag = true;
        ErrorDialogEnabled = false;
        return true;
    }();
    (void)ready;
    if (size < 1 || size > (8u << 10)) return 0;
    Code_Variable_Init(8, 8);
    JS_InitStandardObjects();
    if (!GlobalObject) return 0;
    // A script string ends at its first NUL, as the runtime's strings do.
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    text = text.c_str();
    switch (data[0] % 3)
    {
    case 0: FuzzRegExp(text); break;
    case 1: FuzzJsonParse(text); break;
    default: FuzzDateParse(text); break;
    }
    // Everything the input made goes: the runtime's state, every script object, the names.
    JS_Reset();
    const bool collector = GC_Enabled;
    GC_Enabled = true;
    GC_FreeAllObjects();
    GC_Enabled = collector;
    Code_Variable_Reset();
    return 0;
}
