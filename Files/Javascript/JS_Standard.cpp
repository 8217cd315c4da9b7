// JS_Standard: the set-up of the standard objects, built-in function objects, native
// accessors and the helpers the runtime's built-ins share.
#include "Files/Javascript/JS_Standard.h"

#include <cstring>

#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Javascript/JS_Function.h"
#include "Files/Javascript/JS_Object.h"

// Brings up the object runtime's standard objects and holds the tools its built-ins are made with.
// JS_InitStandardObjects secures the global object first and gives up if it cannot, then runs the
// builders one after another. The function objects they make through JS_NewBuiltinFunction link to
// JS_FunctionPrototype as it stands at the time of the call, so the order of the builders matters.
// Such a function is called through its nativeFunction field and answers instanceof through
// JS_HasInstance. The remaining helpers serve running built-ins: they read arguments, turn self or
// a value into an object and store object results.
void JS_InitStandardObjects()
{
    if (!Variable_Global_CreateObject()) return;
    // Every well-known pointer of an earlier load is dropped before anything is built, so
    // that no builder links to the objects of that load.
    JS_ForgetStandardObjects();
    JS_Function_Init();
    JS_Global_Init();
    JS_Object_Init();
    JS_Array_Init();
    JS_String_Init();
    JS_Math_Init();
    JS_Boolean_Init();
    JS_Error_Init();
    JS_Number_Init();
    JS_Date_Init();
    JS_RegExp_Init();
    JS_JSON_Init();
    // The global object and `pn` were made before Object.prototype: they get it now.
    for (TBObjectBase* object : {GlobalObject, JS_PnObject})
        if (object && !object->prototype)
        {
            object->prototype = JS_ObjectPrototype;
            // The prototype field is written directly, so the collector is told of the new link
            // here; a store without the barrier would leave it unaware of the reference.
            GC_WriteBarrier(object, JS_ObjectPrototype);
        }
}

// ---- Built-in function objects ------------------------------------------------------------------

int JS_HasInstance(CScriptRef* function, const ScriptValue* value)
{
    // A primitive or a null object answers 0 before the prototype slot is read, so result 2 can
    // only come up for a real object on the left-hand side.
    if (!value->Is(ValueKind::Object) || !value->obj) return 0;
    TBObjectBase* prototype = JS_InternalSlotObject(function, JS_SLOT_PROTOTYPE);
    if (!prototype) return 2;
    int d = 0;
    // The walk starts at the object's prototype, not at the object, so an object is not an
    // instance merely by being the prototype itself. The count of 1024 links ends the walk even if
    // the chain loops back on itself.
    for (TBObjectBase* p = value->obj->prototype; p && d < 1024; p = p->prototype, ++d)
        if (p == prototype) return 1;
    return 0;
}

CScriptRef* JS_NewBuiltinFunction(ScriptValue* out, BuiltinFunction function, double length)
{
    CScriptRef* f = ScriptValue_NewScriptRef(out);
    JS_InitClassObject(f, "Function", JS_FunctionPrototype);
    f->nativeFunction = function;
    f->hasInstanceHook = JS_HasInstance;
    f->AddReal("length", length, 0);
    return f;
}

CScriptRef* JS_AddBuiltinFunction(TBObjectBase* holder, const char* name, BuiltinFunction function, double length,
                                  uint32_t flags)
{
    ScriptValue value;
    CScriptRef* f = JS_NewBuiltinFunction(&value, function, length);
    holder->AddObject(name, f, flags);
    return f;
}

void JS_AddBuiltinMethods(TBObjectBase* holder, std::span<const JS_BuiltinMethod> methods, uint32_t flags)
{
    for (const JS_BuiltinMethod& m : methods)
        JS_AddBuiltinFunction(holder, m.name, m.function, m.length, flags);
}

CScriptRef* JS_MakeNativeFunction(BuiltinFunction function, double count)
{
    ScriptValue value;
    CScriptRef* f = ScriptValue_NewScriptRef(&value);
    // The pointer is recorded for what reads the property; the call itself goes through the
    // native function field, never through a value a script could write.
    f->AddPtr("[[Call_Cpp_Builtin]]", reinterpret_cast<void*>(function), 0);
    f->nativeFunction = function;
    f->hasInstanceHook = JS_HasInstance;
    f->constructHook = JS_NativeConstruct;
    f->AddReal("length", count, 0);
    return f;
}

void JS_NativeConstruct(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    JS_NewPlainObject(result);
}

TBObjectBase* JS_MakeNativeAccessor(bool (*getter)(CInstance*, int32_t, ScriptValue*),
                                    bool (*setter)(CInstance*, int32_t, const ScriptValue*))
{
    return AccessorPair_Create(getter, setter);
}

TBObjectBase* JS_MakeBuiltinAccessor(BuiltinFunction getter, BuiltinFunction setter)
{
    ScriptValue g, s;
    CScriptRef* getterObject = getter ? JS_NewBuiltinFunction(&g, getter, 0) : nullptr;
    CScriptRef* setterObject = setter ? JS_NewBuiltinFunction(&s, setter, 0) : nullptr;
    return JS_NewAccessorPair(getterObject, setterObject);
}

// ---- Helpers ------------------------------------------------------------------------------------

const ScriptValue* JS_Arg(const ScriptValue* args, int argc, int n)
{
    // One shared undefined value stands in for every missing argument, so callers can read through
    // the pointer without a null check. With argc 1, n = 0 gives args[0] and n = 1 gives this
    // value. It is shared, hence the const.
    static const ScriptValue s_undefined = {{0}, 0, VALUE_KIND_UNDEFINED};
    return args && n >= 0 && n < argc ? &args[n] : &s_undefined;
}

TBObjectBase* JS_Self(CInstance* self)
{
    // The runtime passes its objects through the instance pointer unchanged.
    return reinterpret_cast<TBObjectBase*>(self);
}

void JS_SetObjectResult(ScriptValue* result, TBObjectBase* object)
{
    // The old content is released before the fields are overwritten; afterwards nothing would be
    // left to release it by.
    ScriptValue_Release(result);
    result->obj = object;
    result->flags = 0;
    result->kind = static_cast<uint32_t>(ValueKind::Object);
}

bool JS_HasClass(const TBObjectBase* object, const char* className)
{
    return object && object->className && std::strcmp(object->className, className) == 0;
}

TBObjectBase* JS_ThisFromValue(const ScriptValue* value)
{
    // An object value is used as it is, and one with a null pointer falls back to the global
    // object.
    if (value->Is(ValueKind::Object)) return value->obj ? value->obj : GlobalObject;
    switch (value->Kind())
    {
    case ValueKind::Real:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::String:
    case ValueKind::Bool:
    case ValueKind::Undefined:
    case ValueKind::Null:
    {
        ScriptValue wrapper;
        ScriptValue_SetUndefined(&wrapper);
        // A conversion that fails, as one may for undefined or null, falls back to the global
        // object, so callers get the same answer as for the kinds not listed.
        if (F_JS_ToObject(&wrapper, value) == 0 && wrapper.Is(ValueKind::Object) && wrapper.obj) return wrapper.obj;
        return GlobalObject;
    }
    default:
        return GlobalObject;
    }
}
