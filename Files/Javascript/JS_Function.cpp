// JS_Function: calls of function objects, accessor calls and arguments objects.
#include "Files/Javascript/JS_Function.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Debug/Profiler.h"
#include "Files/Javascript/JS_Array.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Javascript/JS_Exception.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Javascript/JS_Standard.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Script/Script_Class.h"

namespace
{
int32_t s_depth = 0;

// Built-ins take an instance pointer as self; the runtime passes its objects through it
// unchanged, as the built-ins of the runtime expect.
CInstance* AsSelf(TBObjectBase* object)
{
    return reinterpret_cast<CInstance*>(object);
}

// Guards one native call level; false (reported) when the nesting is too deep.
struct CallLevel
{
    bool entered;
    CallLevel()
    {
        entered = s_depth < JS_MAX_CALL_DEPTH;
        if (entered)
            ++s_depth;
        else
            VM_RuntimeError("Stack overflow detected - %d nested calls of the script-object runtime", s_depth);
    }
    ~CallLevel()
    {
        if (entered) --s_depth;
    }
};

// Whether a name is "length", compared in line: the check runs on every call.
bool IsLengthName(const char* name)
{
    static constexpr char LENGTH[] = "length";
    if (!name) return false;
    for (size_t i = 0; i < sizeof LENGTH; ++i)
        if (name[i] != LENGTH[i]) return false; // a shorter name stops at its terminator
    return true;
}

// The variable id of "length", looked up once; checked against the name registry on each
// use, since a reset of the registry may give the name another id.
int32_t LengthId(TBObjectBase* function)
{
    static int32_t s_id = -1;
    if (s_id >= 0 &&
        IsLengthName(Code_Variable_GetName(nullptr, VARIABLE_SCOPE_INSTANCE, VARIABLE_SLOT_GAME_BASE + s_id)))
        return s_id;
    s_id = JS_NameId(function, "length");
    return s_id;
}

double LengthOf(TBObjectBase* function)
{
    ScriptValue length;
    ScriptValue_InitUnset(&length);
    const int32_t id = LengthId(function);
    // A function's own "length" cell is read at once; anything else walks the chain.
    ScriptValue* own = id >= 0 && function->varMap ? function->GetVariableBySlot(id) : nullptr;
    if (own && own->kind != VALUE_KIND_UNSET)
        length = *own;
    else
        JS_GetProperty(function, &length, "length");
    if (length.Is(ValueKind::Real)) return length.real; // what the conversion gives a real
    ScriptValue number;
    ScriptValue_SetReal(&number, 0.0);
    if (length.kind == VALUE_KIND_UNSET || JS_ToNumber(&number, &length) != 0) return 0.0;
    return number.real;
}

TBObjectBase* NewLocalsFor(CScriptRef* function, CCode* code)
{
    TBObjectBase* locals = VM_NewLocalsObject(code && code->bytecode ? code->bytecode->localsCount : 0);
    locals->className = "Locals";
    if (function->scope.Is(ValueKind::Object) && function->scope.obj)
    {
        locals->scopeParent = function->scope.obj;
        GC_WriteBarrier(locals, locals->scopeParent);
    }
    return locals;
}

} // namespace

TBObjectBase* JS_NewCallLocals(CScriptRef* function, CCode* code, int argc, const ScriptValue* args)
{
    TBObjectBase* locals = NewLocalsFor(function, code);
    if (code && (code->codeFlags & 1))
    {
        ScriptValue arguments;
        JS_MakeArguments(&arguments, function, argc, args, false);
        GC_PushContext(locals);
        ScriptValue* cell = locals->GetVarRef(JS_ARGUMENTS_VARIABLE);
        ScriptValue_Release(cell);
        *cell = arguments;
        GC_WriteBarrier(locals, arguments.obj);
        GC_PopContext();
    }
    return locals;
}

namespace
{
// Runs a script body as a call of the function: locals, arguments object, the run (a profiler
// region of the code body around it while profiling), and the locals freed at once unless the
// code sets one of the `keepLocals` flags, which leave them to the collector (a call keeps them
// for either flag, an accessor only for a capturing body).
void RunScriptBody(CScriptRef* function, TBObjectBase* self, ScriptValue* result, int argc, ScriptValue* args,
                   uint32_t keepLocals)
{
    CScript* script = function->script;
    if (script->compiled && script->compiled->script)
    {
        // A compiled body keeps its own locals: it takes the arguments as it takes a call's.
        std::vector<ScriptValue*> pointers(static_cast<size_t>(argc));
        for (int i = 0; i < argc; ++i)
            pointers[static_cast<size_t>(i)] = &args[i];
        GC_PushContext(self);
        script->compiled->script(AsSelf(self), AsSelf(self), result, argc, pointers.data());
        GC_PopContext();
        return;
    }
    CCode* code = script->GetCode();
    if (!code) return;
    TBObjectBase* locals = JS_NewCallLocals(function, code, argc, args);
    {
        ProfileScope region(PROFILE_CODE, code->index);
        GC_PushContext(self);
        VM_ExecCode(code, AsSelf(self), AsSelf(self), result, locals, argc, args);
        GC_PopContext();
    }
    if (!(code->codeFlags & keepLocals)) VM_FreeLocalsObject(locals);
}
// A function made by bind: its target runs with the bound this and the bound arguments
// before the call's own. The target gets copies of the bound arguments, which go after the
// call, and the call's own arguments as they are: what a native target leaves in them goes
// back to the caller's array, as when the target is called directly.
void CallBoundTarget(CScriptRef* function, TBObjectBase* self, ScriptValue* result, int argc, ScriptValue* args)
{
    ScriptValue target, bound;
    JS_DefaultGetOwnProperty(function, &target, "[[TargetFunction]]");
    CScriptRef* callee = JS_FunctionOf(&target);
    if (!callee) return;
    JS_DefaultGetOwnProperty(function, &bound, "[[BoundArgs]]");
    TBObjectBase* store = bound.Is(ValueKind::Object) ? JS_ArrayStore(bound.obj) : nullptr;
    std::vector<ScriptValue> all;
    const int32_t boundCount = store ? store->slotCount : 0;
    for (int32_t i = 0; i < boundCount; ++i)
    {
        ScriptValue v;
        if (store->slots && i < store->slotCapacity && store->slots[i].kind != VALUE_KIND_UNSET)
            ScriptValue::CopyConstruct(&v, &store->slots[i]);
        else
            ScriptValue_SetUndefined(&v);
        all.push_back(v);
    }
    for (int i = 0; i < argc; ++i)
        all.push_back(args[i]);
    JS_Call(self, result, callee, static_cast<int>(all.size()), all.empty() ? nullptr : all.data());
    for (int32_t i = 0; i < boundCount; ++i)
        ScriptValue_Release(&all[static_cast<size_t>(i)]);
    for (int i = 0; i < argc; ++i)
        args[i] = all[static_cast<size_t>(boundCount + i)];
}
} // namespace

int32_t JS_CallDepth()
{
    return s_depth;
}

double JS_FunctionLength(TBObjectBase* function)
{
    return function ? LengthOf(function) : 0.0;
}

CScriptRef* JS_FunctionOf(const ScriptValue* value)
{
    if (!value->Is(ValueKind::Object) && !value->Is(ValueKind::Accessor)) return nullptr;
    if (!value->obj || value->obj->objectKind != OBJECT_KIND_SCRIPTREF) return nullptr;
    return static_cast<CScriptRef*>(value->obj);
}

bool JS_IsCallable(const ScriptValue* value)
{
    switch (value->Kind())
    {
    case ValueKind::Array:
    case ValueKind::Pointer:
    case ValueKind::Vec3:
    case ValueKind::Vec4:
    case ValueKind::Vec44:
    case ValueKind::Accessor:
    case ValueKind::Iterator:
        VM_RuntimeError("unhandled type for JS_IsCallable %d", static_cast<int>(value->Kind()));
        return false;
    default:
        return value->Is(ValueKind::Object) && JS_FunctionOf(value) != nullptr;
    }
}

int JS_Call(TBObjectBase* self, ScriptValue* result, CScriptRef* function, int argc, ScriptValue* args)
{
    if (argc < 0 || !args) argc = 0;
    CallLevel level;
    if (function && level.entered)
    {
        if (function->boundThis.Is(ValueKind::Object) && function->boundThis.obj) self = function->boundThis.obj;
        if (function->script)
        {
            // Missing arguments are filled up to the declared "length" with undefined.
            const double length = LengthOf(function);
            std::vector<ScriptValue> filled;
            if (length > argc && length < 65536.0)
            {
                filled.resize(static_cast<size_t>(length));
                for (size_t i = 0; i < filled.size(); ++i)
                {
                    if (static_cast<int>(i) < argc)
                        filled[i] = args[i];
                    else
                        ScriptValue_SetUndefined(&filled[i]);
                }
                args = filled.data();
                argc = static_cast<int>(filled.size());
            }
            RunScriptBody(function, self, result, argc, args, 3);
        }
        else if (function->nativeFunction)
        {
            GC_PushContext(self);
            function->nativeFunction(result, AsSelf(self), AsSelf(self), argc, args);
            GC_PopContext();
        }
        else
            CallBoundTarget(function, self, result, argc, args);
    }
    return JS_Exception.unwinding ? 2 : 0;
}

int JS_CallValue(TBObjectBase* self, ScriptValue* result, const ScriptValue* callee, int argc, ScriptValue* args)
{
    CScriptRef* function = callee->Is(ValueKind::Object) ? JS_FunctionOf(callee) : nullptr;
    if (!function) return 1;
    return JS_Call(self, result, function, argc, args);
}

namespace
{
// Runs one half of an accessor pair: the getter with no argument, the setter with one.
void CallAccessorHalf(TBObjectBase* self, ScriptValue* result, CScriptRef* half, int argc, ScriptValue* args)
{
    CallLevel level;
    if (!level.entered || !half) return;
    if (half->script)
    {
        RunScriptBody(half, self, result, argc, args, 2);
        return;
    }
    if (half->nativeFunction)
    {
        GC_PushContext(self);
        half->nativeFunction(result, AsSelf(self), AsSelf(self), argc, argc > 0 ? args : nullptr);
        GC_PopContext();
        return;
    }
    // A built-in variable's accessor gets the instance it reads, or none when self is no
    // instance: a global variable's halves (those of `pn`) read the engine's own state, and an
    // instance variable's halves test for the instance.
    if (half->nativeGetter || half->nativeSetter)
    {
        CInstance* instance =
            self && self->objectKind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self) : nullptr;
        GC_PushContext(self);
        if (argc == 0 && half->nativeGetter)
            half->nativeGetter(instance, ARRAY_INDEX_NONE, result);
        else if (argc > 0 && half->nativeSetter)
            half->nativeSetter(instance, ARRAY_INDEX_NONE, args);
        GC_PopContext();
    }
}

CScriptRef* HalfOf(const ScriptValue* accessor, int32_t slot, bool* present)
{
    *present = false;
    if (!accessor->Is(ValueKind::Object) || !accessor->obj || accessor->obj->objectKind != OBJECT_KIND_ACCESSOR)
        return nullptr;
    const ScriptValue* cell = JS_FindInternalSlot(accessor->obj, slot);
    if (!cell || cell->kind == VALUE_KIND_UNSET) return nullptr;
    *present = true;
    return JS_FunctionOf(cell);
}
} // namespace

void JS_CallGetter(TBObjectBase* self, ScriptValue* result, const ScriptValue* accessor)
{
    bool present = false;
    CScriptRef* getter = HalfOf(accessor, JS_SLOT_GETTER, &present);
    if (!accessor->Is(ValueKind::Object) || !accessor->obj || accessor->obj->objectKind != OBJECT_KIND_ACCESSOR)
        return;
    if (!present)
    {
        ScriptValue_Release(result);
        return;
    }
    CallAccessorHalf(self, result, getter, 0, nullptr);
}

void JS_CallSetter(TBObjectBase* self, const ScriptValue* value, const ScriptValue* accessor)
{
    bool present = false;
    CScriptRef* setter = HalfOf(accessor, JS_SLOT_SETTER, &present);
    if (!present) return;
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    ScriptValue argument = *value;
    CallAccessorHalf(self, &result, setter, 1, &argument);
    ScriptValue_Release(&result);
}

// ---- Arguments objects ------------------------------------------------------------------------------

void JS_MakeArguments(ScriptValue* out, CScriptRef* function, int argc, const ScriptValue* args, bool leaveOutCallee)
{
    if (argc < 0 || !args) argc = 0;
    TBObjectBase* object = JS_NewPlainObject(out);
    GC_PushContext(object);
    object->objFlags |= OBJECT_FLAG_EXTENSIBLE;
    object->getOwnPropertyHook = JS_Arguments_GetOwnProperty;
    object->className = "Arguments";
    object->AddReal("length", argc, 6);
    const double length = function ? LengthOf(function) : 0.0;
    const int32_t count = length > argc && length < 65536.0 ? static_cast<int32_t>(length) : argc;
    TBObjectBase* store = TBObjectBase_Alloc(count, VALUE_KIND_UNDEFINED, false);
    JS_SetInternalSlotObject(object, JS_SLOT_ELEMENTS, store, 0);
    GC_PushContext(store);
    for (int i = argc - 1; i >= 0; --i)
    {
        ScriptValue* element = store->GetVarRef(i);
        ScriptValue_Release(element);
        ScriptValue::CopyConstruct(element, &args[i]);
        element->flags = JS_PROP_ALL;
    }
    GC_PopContext();
    if (!leaveOutCallee && function)
    {
        ScriptValue callee;
        callee.obj = function;
        callee.flags = 6;
        callee.kind = static_cast<uint32_t>(ValueKind::Object);
        JS_DefineOwnProperty(object, "callee", &callee, false);
    }
    GC_PopContext();
}

void JS_Arguments_GetOwnProperty(TBObjectBase* object, ScriptValue* out, const char* name)
{
    GC_PushContext(nullptr);
    int64_t index = 0;
    TBObjectBase* store = JS_InternalSlotObject(object, JS_SLOT_ELEMENTS);
    if (JS_IndexOfDigitsName(name, INT32_MAX, &index) && store && index < store->slotCount)
    {
        // Cells of the store that were never written read as undefined (its default kind).
        *out = *store->GetVarRef(static_cast<int32_t>(index));
    }
    else
    {
        JS_DefaultGetOwnProperty(object, out, name);
    }
    GC_PopContext();
}

void JS_Arguments_Put(TBObjectBase* object, const ScriptValue* value, const char* name)
{
    GC_PushContext(object);
    int64_t index = 0;
    TBObjectBase* store = JS_InternalSlotObject(object, JS_SLOT_ELEMENTS);
    if (JS_IndexOfDigitsName(name, INT32_MAX, &index) && store)
    {
        // An index past the count makes a cell that the count never covers.
        GC_PushContext(store);
        ScriptValue* element = store->GetVarRef(static_cast<int32_t>(index));
        ScriptValue_Release(element);
        ScriptValue::CopyConstruct(element, value);
        element->flags &= ~JS_PROP_OWNED;
        GC_PopContext();
    }
    else
    {
        JS_DefineOwnProperty(object, name, value, false);
    }
    GC_PopContext();
}

namespace
{
// One half of a native accessor: a bare function object whose "[[Call_Cpp_Builtin]]" records
// the pointer, with the instanceof test, a construct entry that makes a plain object and the
// "length" of its calls (0 for a getter, 1 for a setter). Class name, prototype and property
// hooks stay as a new function object has them.
CScriptRef* NativeAccessorHalf(void* pointer, double length)
{
    ScriptValue holder;
    CScriptRef* half = ScriptValue_NewScriptRef(&holder);
    half->AddPtr("[[Call_Cpp_Builtin]]", pointer, 0);
    half->hasInstanceHook = JS_HasInstance;
    half->constructHook = JS_NativeConstruct;
    half->AddReal("length", length, 0);
    return half;
}
} // namespace

TBObjectBase* AccessorPair_Create(bool (*getter)(CInstance*, int32_t, ScriptValue*),
                                  bool (*setter)(CInstance*, int32_t, const ScriptValue*))
{
    // A function object of its own for each half; a null pointer leaves its half unset.
    CScriptRef* getterHalf = nullptr;
    CScriptRef* setterHalf = nullptr;
    if (getter)
    {
        getterHalf = NativeAccessorHalf(reinterpret_cast<void*>(getter), 0);
        getterHalf->nativeGetter = getter;
    }
    if (setter)
    {
        setterHalf = NativeAccessorHalf(reinterpret_cast<void*>(setter), 1);
        setterHalf->nativeSetter = setter;
    }
    return JS_NewAccessorPair(getterHalf, setterHalf);
}

namespace
{
struct SharedAccessorPair
{
    bool (*getter)(CInstance*, int32_t, ScriptValue*);
    bool (*setter)(CInstance*, int32_t, const ScriptValue*);
    TBObjectBase* pair;
    TBObjectBase* halves[2];
};
std::vector<SharedAccessorPair> s_sharedPairs;

// Out of the collector's table and older than any collection descends into but the full
// one: never freed by a sweep; what a script would store in it passes the write barrier as
// into any old object.
void MakeShared(TBObjectBase* object)
{
    GC_UnregisterObject(object);
    object->gcGeneration = GC_GENERATION_COUNT - 1;
}
} // namespace

TBObjectBase* AccessorPair_Shared(bool (*getter)(CInstance*, int32_t, ScriptValue*),
                                  bool (*setter)(CInstance*, int32_t, const ScriptValue*))
{
    for (const SharedAccessorPair& shared : s_sharedPairs)
        if (shared.getter == getter && shared.setter == setter) return shared.pair;
    TBObjectBase* pair = AccessorPair_Create(getter, setter);
    TBObjectBase* getterHalf = JS_InternalSlotObject(pair, JS_SLOT_GETTER);
    TBObjectBase* setterHalf = JS_InternalSlotObject(pair, JS_SLOT_SETTER);
    MakeShared(pair);
    for (TBObjectBase* half : {getterHalf, setterHalf})
        if (half) MakeShared(half);
    s_sharedPairs.push_back(SharedAccessorPair{getter, setter, pair, {getterHalf, setterHalf}});
    return pair;
}

namespace
{
const SharedAccessorPair* SharedEntry(const TBObjectBase* pair)
{
    if (!pair || pair->objectKind != OBJECT_KIND_ACCESSOR || pair->gcSlot >= 0) return nullptr;
    for (const SharedAccessorPair& shared : s_sharedPairs)
        if (shared.pair == pair) return &shared;
    return nullptr;
}
} // namespace

bool AccessorPair_IsShared(const TBObjectBase* pair)
{
    return SharedEntry(pair) != nullptr;
}

TBObjectBase* AccessorPair_OwnShared(TBObjectBase* holder, int32_t key)
{
    if (!holder || !holder->varMap || s_sharedPairs.empty()) return nullptr;
    TBObjectBase* owned = nullptr;
    VariableMap& map = *holder->varMap;
    for (int32_t i = 0; i < map.capacity; ++i)
    {
        VariableMap::Entry& e = map.entries[i];
        if (e.hash == 0 || (key >= 0 && e.key != key)) continue;
        ScriptValue* cell = e.value;
        if (!cell->Is(ValueKind::Object)) continue;
        const SharedAccessorPair* shared = SharedEntry(cell->obj);
        if (!shared) continue;
        cell->obj = AccessorPair_Create(shared->getter, shared->setter);
        GC_WriteBarrier(holder, cell->obj);
        owned = cell->obj;
    }
    return owned;
}

void AccessorPair_FreeShared()
{
    for (const SharedAccessorPair& shared : s_sharedPairs)
    {
        for (TBObjectBase* half : shared.halves)
            delete half;
        delete shared.pair;
    }
    s_sharedPairs.clear();
    s_sharedPairs.shrink_to_fit();
}
