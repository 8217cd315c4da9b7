// Javascript_Function: the object runtime's internal built-ins.
#include "Files/Javascript/Javascript_Function.h"

#include <cstdint>
#include <cstring>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Array.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Javascript/JS_Exception.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Javascript/JS_Standard.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Support/Support_Console.h"

namespace
{
// An argument past the count reads as undefined.
const ScriptValue* Arg(const ScriptValue* args, int argc, int n)
{
    // One shared constant stands in for every missing argument, so the returned pointer is never
    // null and callers can read its kind without a check. The same cell serves all callers, hence
    // the const result.
    static ScriptValue s_undefined = {{0}, 0, VALUE_KIND_UNDEFINED};
    return n < argc && args ? &args[n] : &s_undefined;
}

// Overwrites the result without releasing what it held and without taking a reference on the
// object. A null object still gives a value of kind Object, which is why code that reads such
// values has to test obj as well as the kind.
void SetObject(ScriptValue* result, TBObjectBase* object)
{
    result->obj = object;
    result->flags = 0;
    result->kind = static_cast<uint32_t>(ValueKind::Object);
}

// The text of an argument as data (never a format).
const char* ArgText(const ScriptValue* args, int argc, int n)
{
    // Arg_GetString indexes the argument array itself, so a missing argument has to be caught
    // before the call.
    if (n >= argc || !args) return "undefined";
    return Arg_GetString(args, n);
}

void F_Print(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DebugConsole->Output(ArgText(args, argc, 0));
}

void F_Fail(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The script's text goes through "%s", so a percent sign in it is printed and not read as a
    // conversion.
    VM_RuntimeError("%s", ArgText(args, argc, 0));
}

// An unset value answers "undefined" here without an error, whereas F_New and F_InstanceOf throw a
// ReferenceError for one.
void F_Typeof(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const ScriptValue* v = Arg(args, argc, 0);
    // Stays in place for kinds the switch does not name, such as Array or Iterator.
    const char* text = "[[unknown]]";
    switch (v->Kind())
    {
    case ValueKind::Real:
    case ValueKind::Int32:
    case ValueKind::Int64: text = "number"; break;
    case ValueKind::String: text = "string"; break;
    case ValueKind::Bool: text = "boolean"; break;
    case ValueKind::Undefined:
    case ValueKind::Unset: text = "undefined"; break;
    case ValueKind::Object:
        // Functions share the Object kind with other objects and are told apart by objectKind. An
        // object value with a null pointer counts as "object".
        text = v->obj && v->obj->objectKind == OBJECT_KIND_SCRIPTREF ? "function" : "object";
        break;
    case ValueKind::Null: text = "object"; break;
    default: break;
    }
    ScriptValue_MakeString(result, text);
}

// Argument 0 is the constructor and the rest are its own arguments. The work is left to the
// function's constructHook, which receives the function itself as self; JS_ConstructScriptFunction
// depends on that to find the prototype and the script.
void F_New(ScriptValue* result, CInstance*, CInstance* other, int argc, ScriptValue* args)
{
    const ScriptValue* constructor = Arg(args, argc, 0);
    if (argc >= 1 && constructor->Is(ValueKind::Object))
    {
        // An object value without an object is no function either.
        CScriptRef* function = JS_FunctionOf(constructor);
        if (!function)
        {
            JS_ThrowTypeError("Trying to construct something that isn't a function");
            return;
        }
        if (!function->constructHook)
        {
            JS_ThrowTypeError("Trying to construct something that does not have a constructor");
            return;
        }
        GC_PushContext(function);
        // Skips the constructor in the argument list: a call with F, 1, 2 arrives with argc 3, and
        // the hook sees argc 2 with 1 as its first argument.
        function->constructHook(result, reinterpret_cast<CInstance*>(function), other, argc - 1, args + 1);
        GC_PopContext();
        return;
    }
    // An unset value means the name was not found, hence a ReferenceError. Anything else that is
    // no object, such as a number or a missing argument read as undefined, is a TypeError.
    if (constructor->kind == VALUE_KIND_UNSET)
        JS_ThrowReferenceError("Trying to find a constructor which does not exist");
    else
        JS_ThrowTypeError("Trying to construct something which isn't an object");
}

// Argument 0 goes with the call's arguments: every caller releases its arguments after the call
// (the interpreter its copies of the stack's values, compiled code its own variables, which the
// table's call hands over as copies without a reference of their own), so a release here would
// drop a reference the built-in never held.
void F_Delete(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*) {}

void F_TryHook(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    JSTryRecord** stack = JS_CurrentTryStack();
    if (!stack) return;
    // The new record links to the former top, so nested try blocks form a list with the innermost
    // first. F_TryUnhook pops and frees it; missing arguments are stored as 0.
    auto* record = new JSTryRecord{*stack, argc > 0 ? Arg_GetInt32(args, 0) : 0, argc > 1 ? Arg_GetInt32(args, 1) : 0};
    *stack = record;
}

void F_TryUnhook(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    JSTryRecord** stack = JS_CurrentTryStack();
    if (!stack || !*stack) return;
    // The link to the outer record lives inside the top one, so the head must move to it before
    // the record is deleted.
    JSTryRecord* top = *stack;
    *stack = top->previous;
    delete top;
}

void F_Throw(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    JS_Throw(Arg(args, argc, 0));
}

void F_FinishCatch(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    // With thrown cleared, a later F_FinishFinally returns at once and does not pass the handled
    // exception on. The value in current is left as it is.
    JS_Exception.thrown = false;
    JS_Exception.handlingFrame = nullptr;
}

// With no exception pending the result is left untouched and execution goes on normally. Otherwise
// the exception survives the finally block: the next handler is looked up and the value is handed
// back.
void F_FinishFinally(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    if (!JS_Exception.thrown) return;
    JS_FindExceptionHandler();
    // The result takes a reference of its own (the caller releases it); the state keeps its own.
    *result = JS_Exception.current;
    // The plain assignment is enough for kinds that own nothing. For owning kinds CopyConstruct
    // writes over it; releasing the result in between would drop the reference that belongs to the
    // exception state.
    if (result->IsOwningKind()) ScriptValue::CopyConstruct(result, &JS_Exception.current);
}

// The constructHook that F_ScriptRef installs. It puts a new plain object into the result, links
// it to the function's prototype and runs the script with that object as self. If self is no
// script function, the plain object is returned as it stands.
void JS_ConstructScriptFunction(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    TBObjectBase* object = JS_NewPlainObject(result);
    auto* callee = reinterpret_cast<TBObjectBase*>(self);
    CScriptRef* function = callee && callee->objectKind == OBJECT_KIND_SCRIPTREF ? static_cast<CScriptRef*>(callee)
                                                                                 : nullptr;
    if (!function) return;
    // Read at each construction, so replacing the function's prototype affects only objects made
    // afterwards.
    object->prototype = JS_InternalSlotObject(function, JS_SLOT_PROTOTYPE);
    GC_WriteBarrier(object, object->prototype);
    if (!function->script) return;
    ScriptValue dropped;
    // Gives the value a valid state before the call, so the release below is sound even if the
    // call writes nothing to it.
    ScriptValue_SetUndefined(&dropped);
    JS_Call(object, &dropped, function, argc, args);
    ScriptValue_Release(&dropped);
}

// Turns a script id into a function object that closes over the running frame's locals. The
// function and its prototype object refer to each other, through the prototype slot and the
// "constructor" property.
void F_ScriptRef(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (argc < 1) return;
    // Script ids start at 100000; one far below them names no script (and the subtraction
    // must not wrap).
    const int64_t index = static_cast<int64_t>(Arg_GetInt32(args, 0)) - 100000;
    // Id 100003 gives index 3, while 99999 gives -1 and so no script. In that case the result is
    // left as it was.
    CScript* script = index >= 0 && index <= INT32_MAX ? Script_Get(static_cast<int32_t>(index)) : nullptr;
    if (!script) return;
    CScriptRef* function = ScriptValue_NewScriptRef(result);
    JS_InitClassObject(function, "Function", JS_FunctionPrototype);
    function->hasInstanceHook = JS_HasInstance;
    function->constructHook = JS_ConstructScriptFunction;
    function->scope.flags = 0;
    function->scope.kind = static_cast<uint32_t>(ValueKind::Object);
    // The captured scope is the frame's own locals object and not a copy, so the function sees
    // later changes to those variables. Without a running frame the scope is a null object.
    function->scope.obj = VM_CurrentFrame ? VM_CurrentFrame->locals : nullptr;
    if (function->scope.obj)
    {
        // The locals outlive this call now: neither the frame nor the running call's record
        // frees them; the collector does.
        VM_CurrentFrame->localsBorrowed = 1;
        if (VM_CurrentFrame->callRecord)
            reinterpret_cast<VMCallRecord*>(VM_CurrentFrame->callRecord)->calleeOwnsLocals = 0;
        GC_WriteBarrier(function, function->scope.obj);
    }
    function->script = script;
    CCode* code = script->GetCode();
    function->AddReal("length", code ? code->argumentCount : 0, 0);
    ScriptValue prototypeValue;
    TBObjectBase* prototype = ScriptValue_NewObject(&prototypeValue);
    JS_InitPlainObject(prototype);
    prototype->className = "FunctionPrototype";
    prototype->AddObject("constructor", function, 6);
    JS_SetInternalSlotObject(function, JS_SLOT_PROTOTYPE, prototype, 6);
}

// The operands arrive reversed: argument 0 is the right-hand side and argument 1 the left. The
// left one is checked first, so when both are unset the error names the lhs.
void F_InstanceOf(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const ScriptValue* rhs = Arg(args, argc, 0);
    const ScriptValue* lhs = Arg(args, argc, 1);
    if (lhs->kind == VALUE_KIND_UNSET)
    {
        JS_ThrowReferenceError("lhs of instanceof does not exist");
        return;
    }
    if (rhs->kind == VALUE_KIND_UNSET)
    {
        JS_ThrowReferenceError("rhs of instanceof does not exist");
        return;
    }
    // Set before the remaining checks, so the result holds false on each path below that throws or
    // returns early.
    ScriptValue_SetBool(result, false);
    if (!rhs->Is(ValueKind::Object))
    {
        JS_ThrowTypeError("Trying to look for instances of something which isn't an object");
        return;
    }
    if (!rhs->obj) return;
    CScriptRef* function = JS_FunctionOf(rhs);
    if (!function)
    {
        JS_ThrowTypeError("Trying to find instances of something which isn't a function (2)");
        return;
    }
    if (!function->hasInstanceHook)
    {
        JS_ThrowTypeError("Trying to find instances of something which isn't a function (1)");
        return;
    }
    // The hook has three answers: 1 for an instance, 2 for a left side that is no object, which
    // throws, and anything else for false.
    const int answer = function->hasInstanceHook(function, lhs);
    if (answer == 2)
        JS_ThrowTypeError("Left-hand side of instanceof is not an object");
    else
        ScriptValue_SetBool(result, answer == 1);
}

void F_This(ScriptValue* result, CInstance* self, CInstance*, int, ScriptValue*)
{
    SetObject(result, reinterpret_cast<TBObjectBase*>(self));
}

void F_Null(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue_SetKind(result, ValueKind::Null);
}

void F_Other(ScriptValue* result, CInstance*, CInstance* other, int, ScriptValue*)
{
    SetObject(result, reinterpret_cast<TBObjectBase*>(other));
}

void F_GlobalScope(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetObject(result, GlobalObject);
}

// An array literal: a store of room for at least eight elements, holding the arguments as
// elements that are writable, enumerable and configurable, as every literal's members are.
void F_NewArray(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const int count = argc > 0 && args ? argc : 0;
    ScriptValue made;
    // Three arguments get room for eight elements, twelve get room for twelve.
    JS_NewArray(&made, nullptr, nullptr, count > 8 ? count : 8, nullptr);
    TBObjectBase* store = JS_ArrayStore(made.obj);
    // The flags are set only when the store took the element and the slot is not unset, so an
    // unset argument does not turn into a visible member.
    for (int i = 0; i < count; ++i)
        if (JS_ArrayStore_Set(store, i, &args[i]) && store->slots[i].kind != VALUE_KIND_UNSET)
            store->slots[i].flags = JS_PROP_ALL;
    // The old value is released only once the array is complete. The assignment then hands over
    // the reference held by made, so made must not be released as well.
    ScriptValue_Release(result);
    *result = made;
}

// Arguments alternate between name and value: "a", 1, "b", 2 is read at i = 0 and i = 2. A last
// name without a value gets undefined.
void F_NewObject(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    TBObjectBase* object = JS_NewPlainObject(result);
    GC_PushContext(object);
    for (int i = 0; i < argc; i += 2)
    {
        const char* name = ScriptValue_GetStringText(Arg(args, argc, i));
        const int32_t id = JS_NameId(object, name ? name : "");
        if (id < 0) continue;
        ScriptValue* cell = object->GetVarRef(id);
        // A repeated name yields the cell filled earlier, so its value is released before the new
        // one is copied in, and the last value wins.
        ScriptValue_Release(cell);
        ScriptValue::CopyConstruct(cell, Arg(args, argc, i + 1));
        // Set after the copy, so that the flags that count are these and not any the copy brought
        // along.
        cell->flags = JS_PROP_ALL;
    }
    GC_PopContext();
}

// The setter comes first in the arguments and the getter second, the reverse of the order
// JS_NewAccessorPair takes.
void F_NewProperty(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    CScriptRef* setter = JS_FunctionOf(Arg(args, argc, 0));
    CScriptRef* getter = JS_FunctionOf(Arg(args, argc, 1));
    SetObject(result, JS_NewAccessorPair(getter, setter));
}

// Returns null after raising the runtime error, so callers must test the pointer before using it.
JS_PropertyIterator* IteratorOf(const ScriptValue* value)
{
    if (!value->Is(ValueKind::Iterator))
    {
        VM_RuntimeError("For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point");
        return nullptr;
    }
    return static_cast<JS_PropertyIterator*>(value->ptr);
}

void F_ForInIterator(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const ScriptValue* value = Arg(args, argc, 0);
    // Looping over undefined, null or an unset value is no error: no iterator is made and the
    // result is left untouched.
    if (value->Is(ValueKind::Undefined) || value->Is(ValueKind::Null) || value->kind == VALUE_KIND_UNSET) return;
    ScriptValue object;
    if (F_JS_ToObject(&object, value) != 0)
    {
        JS_ThrowTypeError("Cannot convert argument of for-in loop to an object");
        return;
    }
    // The iterator is a plain heap object held by pointer in the result. F_ForInIteratorDelete has
    // to be called with that value to free it.
    auto* iterator = new JS_PropertyIterator();
    iterator->Init(object.obj);
    iterator->walkPrototypes = 1;
    result->ptr = iterator;
    result->flags = 0;
    result->kind = static_cast<uint32_t>(ValueKind::Iterator);
}

// Undefined in the result marks the end of the loop; until then it receives one property name per
// call, along with the ownership of that name.
void F_ForInIteratorGetNext(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    JS_PropertyIterator* iterator = IteratorOf(Arg(args, argc, 0));
    if (!iterator) return;
    ScriptValue name;
    if (iterator->Next(&name))
        *result = name;
    else
        ScriptValue_SetUndefined(result);
}

void F_ForInIteratorDelete(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const ScriptValue* value = Arg(args, argc, 0);
    // Undefined stands for no iterator. As the argument is set to Undefined after the delete
    // below, passing the same cell twice does not free the iterator twice.
    if (value->Is(ValueKind::Undefined)) return;
    JS_PropertyIterator* iterator = IteratorOf(value);
    if (!iterator) return;
    delete iterator;
    args[0].ptr = nullptr;
    ScriptValue_SetUndefined(&args[0]);
}
} // namespace

// Builds a runtime array of kind Array, where F_NewArray builds an array object. Argument i
// becomes element i, and no arguments give an empty array.
void F_JS_NewPSLArray(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The result owns the new array; each argument is copied in, as an element write would.
    ScriptValue_SetKind(result, ValueKind::Array);
    result->arr = ValueArray_Create(result);
    GC_PushContext(nullptr);
    for (int i = 0; i < argc; ++i)
        ValueArray_SetElement(result, &args[i], i);
    GC_PopContext();
}

void JS_RegisterCompilerBuiltins()
{
    struct Member
    {
        const char* name;
        BuiltinFunction function;
        int32_t count;
    };
    // The last number is the argument count given to Function_Add. It does not bound what a
    // function reads: @@NewArray@@ is listed with 0 and takes as many as it is passed, so each
    // function checks argc itself.
    static const Member MEMBERS[] = {
        {"$PRINT", F_Print, 1},
        {"$FAIL", F_Fail, 1},
        {"$ERROR", F_Fail, 1},
        {"ERROR", F_Fail, 1},
        {"testFailed", F_Fail, 1},
        {"@@typeof@@", F_Typeof, 1},
        {"@@new@@", F_New, 1},
        {"@@delete@@", F_Delete, 1},
        {"@@try_hook@@", F_TryHook, 2},
        {"@@try_unhook@@", F_TryUnhook, 0},
        {"@@throw@@", F_Throw, 1},
        {"@@finish_catch@@", F_FinishCatch, 0},
        {"@@finish_finally@@", F_FinishFinally, 0},
        {"@@script_ref@@", F_ScriptRef, 0},
        {"@@instanceof@@", F_InstanceOf, 2},
        {"@@This@@", F_This, 0},
        {"@@Null@@", F_Null, 0},
        {"@@Other@@", F_Other, 0},
        {"@@GlobalScope@@", F_GlobalScope, 0},
        {"@@NewPSLArray@@", F_JS_NewPSLArray, 0},
        {"@@NewArray@@", F_NewArray, 0},
        {"@@NewObject@@", F_NewObject, 0},
        {"@@NewProperty@@", F_NewProperty, 0},
        {"@@ForInIterator@@", F_ForInIterator, 0},
        {"@@ForInIteratorGetNext@@", F_ForInIteratorGetNext, 0},
        {"@@ForInIteratorDelete@@", F_ForInIteratorDelete, 0},
    };
    for (const Member& m : MEMBERS)
        Function_Add(m.name, m.function, m.count, false);
}

void JS_RegisterInternals()
{
    JS_RegisterCompilerBuiltins();
}
