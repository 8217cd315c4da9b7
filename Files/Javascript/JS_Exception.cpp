// JS_Exception: error objects, the exception state, the handler search and the report of an
// exception that no handler takes.
#include "Files/Javascript/JS_Exception.h"

#include <cstring>
#include <string>

#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Javascript/JS_String.h"

JSExceptionState JS_Exception;

void JS_ResetExceptionState()
{
    ScriptValue_Release(&JS_Exception.current);
    ScriptValue_InitUnset(&JS_Exception.current);
    JS_Exception.thrown = false;
    JS_Exception.unwinding = false;
    JS_Exception.stopRecord = nullptr;
    JS_Exception.handlingFrame = nullptr;
}

void JS_NewErrorObject(const char* name, TBObjectBase* prototype, ScriptValue* result, CInstance*, CInstance*,
                       int argc, ScriptValue* args)
{
    ScriptValue_Release(result);
    TBObjectBase* error = JS_NewPlainObject(result);
    error->className = "Error";
    error->prototype = prototype;
    GC_WriteBarrier(error, prototype);
    GC_PushContext(error);
    // The message is argument 0 as a built-in's string argument reads it: the engine's own
    // text of a number, a bool or an object; a kind it cannot read is reported and gives "".
    const char* message = argc > 0 && args ? Arg_GetString(args, 0) : "";
    error->AddString("message", message ? message : "", 0);
    error->AddString("name", name ? name : "Error", 0);
    error->AddString("callstack", "", 0);
    ScriptValue holder;
    TBObjectBase* constructorHolder = JS_NewPlainObject(&holder);
    constructorHolder->AddObject("constructor", error, 6);
    JS_SetInternalSlotObject(error, JS_SLOT_PROTOTYPE, constructorHolder, 6);
    GC_PopContext();
}

namespace
{
// The current exception keeps what it holds alive for the collector.
void ScanException(GCObjectList* work)
{
    GC_PushValueObject(&JS_Exception.current, work);
}
} // namespace

void JS_Throw(const ScriptValue* value)
{
    GC_AddRootScanner(ScanException);
    ScriptValue copy;
    ScriptValue::CopyConstruct(&copy, value);
    ScriptValue_Release(&JS_Exception.current);
    JS_Exception.current = copy;
    JS_Exception.thrown = true;
    JS_FindExceptionHandler();
}

namespace
{
void ThrowError(const char* kind, const char* message, TBObjectBase* prototype)
{
    ScriptValue text, error;
    ScriptValue_MakeString(&text, message ? message : "");
    ScriptValue_SetUndefined(&error);
    JS_NewErrorObject(kind, prototype, &error, nullptr, nullptr, 1, &text);
    ScriptValue_Release(&text);
    JS_Throw(&error);
    ScriptValue_Release(&error);
}

// Set while the report converts an unhandled exception to text: a throw from inside that
// conversion only marks it failed, so that the report never recurses.
bool s_converting = false;
bool s_conversionThrew = false;

// The text of the unhandled exception, or false when its conversion fails or throws.
bool ExceptionText(ScriptValue* text)
{
    ScriptValue_InitUnset(text);
    ScriptValue exception;
    ScriptValue::CopyConstruct(&exception, &JS_Exception.current);
    s_converting = true;
    s_conversionThrew = false;
    const int code = JS_ToString(text, &exception);
    s_converting = false;
    ScriptValue_Release(&exception);
    if (code != 0 || s_conversionThrew || JS_Exception.unwinding || !text->Is(ValueKind::String))
    {
        if (code == 0 && text->kind != VALUE_KIND_UNSET) ScriptValue_Release(text);
        JS_Exception.unwinding = false;
        return false;
    }
    return true;
}

// The text of an error object from its own "name" and "message" strings: "name: message",
// or the one that is not empty; false for any other value.
bool ErrorOwnText(std::string* text)
{
    const ScriptValue& current = JS_Exception.current;
    if (!current.Is(ValueKind::Object) || !current.obj || !current.obj->className ||
        std::strcmp(current.obj->className, "Error") != 0)
        return false;
    ScriptValue name, message; // bitwise copies of the object's cells
    JS_GetOwnProperty(current.obj, &name, "name");
    JS_GetOwnProperty(current.obj, &message, "message");
    const char* n = name.Is(ValueKind::String) ? ScriptValue_GetStringText(&name) : nullptr;
    const char* m = message.Is(ValueKind::String) ? ScriptValue_GetStringText(&message) : nullptr;
    if (!n && !m) return false;
    const std::string first = n ? n : "", second = m ? m : "";
    *text = first.empty() ? second : second.empty() ? first : first + ": " + second;
    return true;
}

void ReportUnhandled()
{
    // What the report takes from the exception itself is read before its conversion, which
    // can run script code and, when it throws, replaces the current exception.
    std::string callstack = "NO CALLSTACK", own;
    const bool hasOwnText = ErrorOwnText(&own);
    if (JS_Exception.current.Is(ValueKind::Object) && JS_Exception.current.obj)
    {
        ScriptValue field; // a bitwise copy of the object's cell
        JS_GetOwnProperty(JS_Exception.current.obj, &field, "callstack");
        if (field.Is(ValueKind::String))
        {
            const char* t = ScriptValue_GetStringText(&field);
            callstack = t ? t : "";
        }
    }
    ScriptValue text;
    const bool converted = ExceptionText(&text);
    // A value whose text cannot be made is still reported: an error object (one the runtime
    // threw while the standard objects, and with them Error's toString, are absent) by its
    // own name and message, as that toString gives them, anything else with a fixed text.
    // The running code body stops, as after the interpreter's own errors: nothing after the
    // throw runs.
    const char* shown = converted ? ScriptValue_GetStringText(&text) : hasOwnText ? own.c_str() : nullptr;
    VM_StopFrame(VM_CurrentFrame);
    VM_RuntimeError("Unable to find a handler for exception %s\n%s\n",
                    shown ? shown : "<exception without text>", callstack.c_str());
    if (converted) ScriptValue_Release(&text);
}
} // namespace

void JS_FindExceptionHandler()
{
    JS_Exception.unwinding = true;
    JS_Exception.handlingFrame = nullptr;
    for (VMFrame* f = VM_CurrentFrame; f; f = f->outer)
    {
        int32_t position = -1;
        uint8_t* record = nullptr;
        if (VM_FindTryHandler(f, &record, &position))
        {
            JS_Exception.handlingFrame = f;
            JS_Exception.stopRecord = record;
            JS_Exception.resumePosition = position;
            VM_StopFramesForHandler(f);
            return;
        }
    }
    JS_Exception.unwinding = false;
    if (s_converting)
    {
        s_conversionThrew = true;
        return;
    }
    ReportUnhandled();
}

void JS_ThrowTypeError(const char* message)
{
    ThrowError("TypeError", message, JS_TypeErrorPrototype);
}

void JS_ThrowRangeError(const char* message)
{
    ThrowError("RangeError", message, JS_RangeErrorPrototype);
}

void JS_ThrowReferenceError(const char* message)
{
    ThrowError("ReferenceError", message, JS_ReferenceErrorPrototype);
}

void JS_ThrowSyntaxError(const char* message)
{
    ThrowError("SyntaxError", message, JS_SyntaxErrorPrototype);
}

void JS_FreeTryRecords(JSTryRecord* top)
{
    while (top)
    {
        JSTryRecord* previous = top->previous;
        delete top;
        top = previous;
    }
}

JSTryRecord** JS_CurrentTryStack()
{
    if (!VM_CurrentFrame) return nullptr;
    return reinterpret_cast<JSTryRecord**>(&VM_CurrentFrame->reserved);
}

void JS_Reset()
{
    JS_ResetExceptionState();
    JS_ForgetStandardObjects();
    JS_String_ResetCache();
}
