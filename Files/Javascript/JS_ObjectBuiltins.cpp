// JS_ObjectBuiltins: Object.prototype, the Object constructor and its functions.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Array.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Javascript/JS_Exception.h"
#include "Files/Javascript/JS_Function.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Javascript/JS_Standard.h"

namespace
{
// A value of object kind whose pointer is null is not counted as an object, so callers that got
// true may read v->obj without a test of their own.
bool IsObjectValue(const ScriptValue* v)
{
    return v->kind == static_cast<uint32_t>(ValueKind::Object) && v->obj;
}

void SetBoolResult(ScriptValue* result, bool b)
{
    // The old contents are released before the overwrite, because setting a bool only writes the
    // cell. The other functions here keep the same order on result.
    ScriptValue_Release(result);
    ScriptValue_SetBool(result, b);
}

// The text of a name argument; false when it cannot be converted (code in *code).
bool NameText(const ScriptValue* value, std::string* out, int* code)
{
    ScriptValue text;
    ScriptValue_SetUndefined(&text);
    *code = JS_ToString(&text, value);
    // On failure out keeps what it had, and the code tells callers what is left to do: they raise
    // a TypeError or give a default for code 1, but leave result and exception state alone for
    // code 2.
    if (*code != 0) return false;
    const char* t = ScriptValue_GetStringText(&text);
    // The text belongs to the string value, so it is copied before the release below. A null text
    // becomes the empty name.
    out->assign(t ? t : "");
    ScriptValue_Release(&text);
    return true;
}

// The own names of an object (filter 0: all, 1: enumerable only), internal names hidden.
std::vector<std::string> OwnNames(TBObjectBase* object, int32_t filter)
{
    // The names are gathered into copies before anything is done with them. Callers can therefore
    // run getters or redefine properties while going through the list, with no iterator still
    // walking the object.
    std::vector<std::string> names;
    JS_PropertyIterator it;
    it.InitFiltered(object, filter);
    ScriptValue name;
    while (it.Next(&name))
    {
        const char* t = ScriptValue_GetStringText(&name);
        names.emplace_back(t ? t : "");
        // Next hands out a new string value each time, and the caller owns it. Without this
        // release every name would leak.
        ScriptValue_Release(&name);
    }
    return names;
}

// ---- Object.prototype -----------------------------------------------------------------------------

void F_ObjectProto_toString(ScriptValue* result, CInstance* self, CInstance*, int, ScriptValue*)
{
    TBObjectBase* object = JS_Self(self);
    const char* className = object && object->className ? object->className : "";
    // The fixed parts need 10 bytes: 8 for "[object ", 1 for "]" and 1 for the terminator. For
    // "Array" the buffer is 5 + 16 = 21 bytes, of which 15 are used.
    const size_t size = std::strlen(className) + 16;
    std::string text(size, '\0');
    std::snprintf(text.data(), size, "%s%s%s", "[object ", className, "]");
    ScriptValue_Release(result);
    ScriptValue_MakeString(result, text.c_str());
}

void F_ObjectProto_toLocaleString(ScriptValue* result, CInstance* self, CInstance*, int, ScriptValue*)
{
    TBObjectBase* object = JS_Self(self);
    ScriptValue method;
    // The value is set to unset first so that it has defined contents even when object is null and
    // no lookup runs. The release calls below depend on that.
    ScriptValue_InitUnset(&method);
    if (object) JS_GetPropertyValueHeld(object, &method, "toString");
    // A getter that throws ends the call with its own exception.
    if (JS_Exception.unwinding)
    {
        ScriptValue_Release(&method);
        return;
    }
    if (!JS_IsCallable(&method))
    {
        ScriptValue_Release(&method);
        JS_ThrowTypeError("NoMessage");
        return;
    }
    // The held reference keeps the function alive during the call, even if the script replaces or
    // deletes the toString property while it runs.
    JS_CallValue(object, result, &method, 0, nullptr);
    ScriptValue_Release(&method);
}

void F_ObjectProto_valueOf(ScriptValue* result, CInstance* self, CInstance*, int, ScriptValue*)
{
    JS_SetObjectResult(result, JS_Self(self));
}

void F_ObjectProto_hasOwnProperty(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    std::string name;
    int code = 0;
    TBObjectBase* object = JS_Self(self);
    // With a null object NameText is not called and code stays 0, so the answer is false. Only
    // code 2 leaves result untouched.
    if (!object || !NameText(JS_Arg(args, argc, 0), &name, &code))
    {
        if (code != 2) SetBoolResult(result, false);
        return;
    }
    // The lookup fills this with a bitwise copy that takes no reference, so it must not be
    // released here.
    ScriptValue own;
    JS_GetOwnProperty(object, &own, name.c_str());
    // The test is for unset, not undefined: a property that exists and holds undefined still gives
    // true.
    SetBoolResult(result, own.kind != VALUE_KIND_UNSET);
}

void F_ObjectProto_isPrototypeOf(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    const ScriptValue* v = JS_Arg(args, argc, 0);
    TBObjectBase* object = JS_Self(self);
    bool found = false;
    if (IsObjectValue(v))
    {
        // The walk starts at the value's prototype, not the value itself, so an object is not
        // reported as its own prototype. With a chain v, A, B and object B, the match comes at d =
        // 1. The limit of 1024 steps ends the walk even if the chain forms a loop.
        int d = 0;
        for (TBObjectBase* p = v->obj->prototype; p && d < 1024; p = p->prototype, ++d)
            if (p == object)
            {
                found = true;
                break;
            }
    }
    SetBoolResult(result, found);
}

void F_ObjectProto_propertyIsEnumerable(ScriptValue* result, CInstance* self, CInstance*, int argc,
                                        ScriptValue* args)
{
    std::string name;
    int code = 0;
    TBObjectBase* object = JS_Self(self);
    if (!object || !NameText(JS_Arg(args, argc, 0), &name, &code))
    {
        if (code != 2)
        {
            ScriptValue_Release(result);
            ScriptValue_SetReal(result, 0.0);
        }
        return;
    }
    ScriptValue own;
    JS_GetOwnProperty(object, &own, name.c_str());
    const bool absent = own.kind == VALUE_KIND_UNSET || own.Is(ValueKind::Undefined);
    ScriptValue_Release(result);
    // The conditional operator binds last, so the whole && expression picks between 1.0 and 0.0.
    // The flags are looked at only when the property was found.
    ScriptValue_SetReal(result, !absent && (own.flags & JS_PROP_ENUMERABLE) ? 1.0 : 0.0);
}

// ---- The Object functions ----------------------------------------------------------------------------

// Argument 0 as an object; null (TypeError thrown) when it is none.
TBObjectBase* ObjectArgument(const ScriptValue* args, int argc)
{
    const ScriptValue* v = JS_Arg(args, argc, 0);
    if (!IsObjectValue(v))
    {
        // After this throw the callers return at once without writing result, so a null return
        // must not be answered with a second exception.
        JS_ThrowTypeError("NoMessage");
        return nullptr;
    }
    return v->obj;
}

void F_Object_getPrototypeOf(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    TBObjectBase* object = ObjectArgument(args, argc);
    if (!object) return;
    if (object->prototype)
        JS_SetObjectResult(result, object->prototype);
    else
    {
        ScriptValue_Release(result);
        ScriptValue_SetKind(result, ValueKind::Null);
    }
}

void F_Object_getOwnPropertyDescriptor(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    TBObjectBase* object = ObjectArgument(args, argc);
    if (!object) return;
    std::string name;
    int code = 0;
    if (!NameText(JS_Arg(args, argc, 1), &name, &code))
    {
        // Only code 1 is turned into a TypeError here. For other failures the function returns
        // without raising one of its own.
        if (code == 1) JS_ThrowTypeError("Could not convert property name to a string");
        return;
    }
    ScriptValue own;
    // own is a local copy of the cell, taken before the object may get its own pair. When that
    // happens own.obj must be switched to the new pair, or the descriptor would still expose the
    // functions of the shared one.
    JS_GetOwnProperty(object, &own, name.c_str());
    // The descriptor hands out the pair's function: the object first takes a pair of its own.
    if (own.Is(ValueKind::Object) && AccessorPair_IsShared(own.obj))
        if (TBObjectBase* pair = AccessorPair_OwnShared(object, JS_FindNameId(object, name.c_str()))) own.obj = pair;
    ScriptValue_Release(result);
    JS_FromPropertyDescriptor(result, &own);
}

void NamesResult(ScriptValue* result, TBObjectBase* object, int32_t filter)
{
    const std::vector<std::string> names = OwnNames(object, filter);
    ScriptValue array;
    // The built-in array constructor is called directly, with the number of names as its argument
    // count and no argument pointer. The elements themselves are written by the loop below.
    JS_NewArray(&array, nullptr, nullptr, static_cast<int>(names.size()), nullptr);
    TBObjectBase* store = JS_ArrayStore(array.obj);
    for (size_t i = 0; i < names.size(); ++i)
    {
        ScriptValue text;
        ScriptValue_MakeString(&text, names[i].c_str());
        // The flags are written only after the store accepted the element, since only then is slot
        // i known to exist. JS_PROP_ALL is 1 + 2 + 4 = 7, so each name is enumerable, configurable
        // and writable.
        if (store && JS_ArrayStore_Set(store, static_cast<int64_t>(i), &text)) store->slots[i].flags = JS_PROP_ALL;
        ScriptValue_Release(&text);
    }
    // The array value moves into result bitwise, so the local must not be released afterwards.
    ScriptValue_Release(result);
    *result = array;
}

void F_Object_getOwnPropertyNames(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (TBObjectBase* object = ObjectArgument(args, argc)) NamesResult(result, object, 0);
}

void F_Object_keys(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (TBObjectBase* object = ObjectArgument(args, argc)) NamesResult(result, object, 1);
}

// The defineProperties steps on a target: every descriptor converted first, then defined.
// False when an exception was thrown.
bool DefineProperties(TBObjectBase* target, const ScriptValue* properties)
{
    ScriptValue source;
    ScriptValue_SetUndefined(&source);
    if (JS_ToObjectNoWrapper(&source, properties) != 0 || !IsObjectValue(&source))
    {
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    struct Entry
    {
        std::string name;
        ScriptValue descriptor;
    };
    // Each descriptor in the list is owned by it until freeList runs; copying an Entry copies the
    // value bitwise and adds no reference.
    std::vector<Entry> list;
    auto freeList = [&list](size_t from) {
        for (size_t i = from; i < list.size(); ++i)
            ScriptValue_Release(&list[i].descriptor);
    };
    // From here on every exit must pass the matching GC_PopContext and freeList at the end. That
    // is why failures set ok and break instead of returning.
    GC_PushContext(target);
    bool ok = true;
    for (const std::string& name : OwnNames(source.obj, 1))
    {
        ScriptValue value;
        // This can run a getter, and so script code. The held form gives a value that is released
        // in the same way whether it came from a cell or from a getter.
        JS_GetPropertyValueHeld(source.obj, &value, name.c_str());
        if (JS_Exception.unwinding)
        {
            if (value.kind != VALUE_KIND_UNSET) ScriptValue_Release(&value);
            ok = false;
            break;
        }
        // A getter run for an earlier name may have deleted this property since the names were
        // gathered. It is then skipped.
        if (value.kind == VALUE_KIND_UNSET) continue;
        ScriptValue descriptor;
        ScriptValue_SetUndefined(&descriptor);
        const int made = JS_ToPropertyDescriptor(&descriptor, &value);
        ScriptValue_Release(&value);
        if (made != 0)
        {
            JS_ThrowTypeError("NoMessage");
            ok = false;
            break;
        }
        list.push_back({name, descriptor});
    }
    // Defining starts only once every descriptor has been converted, so a bad third descriptor
    // leaves target unchanged. A definition rejected at the third entry, however, leaves the first
    // two in place. Only the answer 2 stops the loop; 0 does not.
    for (size_t i = 0; ok && i < list.size(); ++i)
        if (JS_DefineOwnProperty(target, list[i].name.c_str(), &list[i].descriptor, true) == 2)
        {
            JS_ThrowTypeError("NoMessage");
            ok = false;
        }
    freeList(0);
    GC_PopContext();
    return ok;
}

void F_Object_create(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const ScriptValue* p = JS_Arg(args, argc, 0);
    const bool isNull = p->kind == static_cast<uint32_t>(ValueKind::Null);
    // Null is accepted as well as an object and gives an object with no prototype. Anything else,
    // a missing argument included, is a TypeError.
    if (!IsObjectValue(p) && !isNull)
    {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    ScriptValue created;
    TBObjectBase* object = JS_NewPlainObject(&created);
    // JS_NewPlainObject has already linked Object.prototype, so the requested prototype replaces
    // it here. The field is written directly, which is why the write barrier has to follow.
    object->prototype = isNull ? nullptr : p->obj;
    GC_WriteBarrier(object, object->prototype);
    if (argc >= 2 && !DefineProperties(object, &args[1])) return;
    ScriptValue_Release(result);
    *result = created;
}

void F_Object_defineProperty(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    TBObjectBase* object = ObjectArgument(args, argc);
    if (!object) return;
    ScriptValue name;
    ScriptValue_SetUndefined(&name);
    int code = JS_ToString(&name, JS_Arg(args, argc, 1));
    if (code != 0)
    {
        if (code == 1) JS_ThrowTypeError("NoMessage");
        return;
    }
    ScriptValue descriptor;
    ScriptValue_SetUndefined(&descriptor);
    if (JS_ToPropertyDescriptor(&descriptor, JS_Arg(args, argc, 2)) != 0)
    {
        ScriptValue_Release(&name);
        JS_ThrowTypeError("NoMessage");
        return;
    }
    const int defined = JS_DefineOwnPropertyByValue(object, &name, &descriptor, true);
    // Both temporaries are released before the outcome is tested, so the throwing path and the
    // normal path need no cleanup of their own.
    ScriptValue_Release(&name);
    ScriptValue_Release(&descriptor);
    if (defined == 2)
    {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    JS_SetObjectResult(result, object);
}

void F_Object_defineProperties(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    TBObjectBase* object = ObjectArgument(args, argc);
    if (!object) return;
    if (!DefineProperties(object, JS_Arg(args, argc, 1))) return;
    JS_SetObjectResult(result, object);
}

// seal and freeze: every own property redefined without the cleared bits, then the object
// made inextensible.
void Restrict(ScriptValue* result, int argc, ScriptValue* args, uint32_t clear)
{
    TBObjectBase* object = ObjectArgument(args, argc);
    if (!object) return;
    for (const std::string& name : OwnNames(object, 0))
    {
        ScriptValue own;
        JS_GetOwnProperty(object, &own, name.c_str());
        if (own.kind == VALUE_KIND_UNSET) continue;
        // The descriptor is another bitwise copy of the cell and holds no reference, so neither it
        // nor own is released.
        ScriptValue descriptor = own;
        // With flags 7, seal gives 7 & ~2 = 5 and freeze gives 7 & ~6 = 1. The mask with
        // JS_PROP_ALL also drops the owned bit: 15 becomes 5 under seal.
        descriptor.flags = own.flags & ~clear & JS_PROP_ALL;
        if (JS_DefaultDefineOwnProperty(object, name.c_str(), &descriptor, true) == 2)
        {
            JS_ThrowTypeError("NoMessage");
            return;
        }
    }
    // Extensibility goes last. If a redefinition throws, the object stays extensible, although
    // properties handled earlier already have their bits cleared.
    object->objFlags &= ~OBJECT_FLAG_EXTENSIBLE;
    JS_SetObjectResult(result, object);
}

void F_Object_seal(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Restrict(result, argc, args, JS_PROP_CONFIGURABLE);
}

void F_Object_freeze(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Restrict(result, argc, args, JS_PROP_CONFIGURABLE | JS_PROP_WRITABLE);
}

void F_Object_preventExtensions(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    TBObjectBase* object = ObjectArgument(args, argc);
    if (!object) return;
    // Only the extensible flag changes; existing properties keep their attributes.
    object->objFlags &= ~OBJECT_FLAG_EXTENSIBLE;
    JS_SetObjectResult(result, object);
}

// isSealed (frozen false) and isFrozen (frozen true).
bool Restricted(TBObjectBase* object, bool frozen)
{
    for (const std::string& name : OwnNames(object, 1))
    {
        ScriptValue own;
        JS_GetOwnProperty(object, &own, name.c_str());
        if (own.flags & JS_PROP_CONFIGURABLE) return false;
        // The writable bit matters only to the frozen test and only for data properties. An
        // accessor pair holds no value to be written, so its bit is ignored.
        if (frozen && own.kind != VALUE_KIND_UNSET && !JS_IsAccessorPair(&own) && (own.flags & JS_PROP_WRITABLE))
            return false;
    }
    // An object that gives no names skips the loop, so its answer rests on this flag alone: empty
    // and extensible is neither sealed nor frozen.
    return !object->IsExtensible();
}

void F_Object_isSealed(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (TBObjectBase* object = ObjectArgument(args, argc)) SetBoolResult(result, Restricted(object, false));
}

void F_Object_isFrozen(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (TBObjectBase* object = ObjectArgument(args, argc)) SetBoolResult(result, Restricted(object, true));
}

void F_Object_isExtensible(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (TBObjectBase* object = ObjectArgument(args, argc)) SetBoolResult(result, object->IsExtensible());
}

// Object called as a function.
void F_Object_Call(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const ScriptValue* v = JS_Arg(args, argc, 0);
    if (argc > 0 && v->kind != VALUE_KIND_UNDEFINED && v->kind != static_cast<uint32_t>(ValueKind::Null))
    {
        ScriptValue object;
        ScriptValue_SetUndefined(&object);
        if (JS_Object_ToObject(&object, nullptr, nullptr, argc, args) != 0)
        {
            JS_ThrowTypeError("NoMessage");
            return;
        }
        // result is replaced only once the conversion has succeeded. The new value then moves in
        // bitwise, which passes its ownership on.
        ScriptValue_Release(result);
        *result = object;
        return;
    }
    // JS_NewPlainObject does not release what the value held before, so that must happen first.
    ScriptValue_Release(result);
    JS_NewPlainObject(result);
}

// new Object.
void F_Object_Construct(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const ScriptValue* v = JS_Arg(args, argc, 0);
    // Without arguments the kind is taken as undefined, which leads to the default case and a new
    // plain object, as null does.
    switch (argc > 0 ? v->Kind() : ValueKind::Undefined)
    {
    case ValueKind::Real:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::String:
    case ValueKind::Bool:
    {
        ScriptValue object;
        ScriptValue_SetUndefined(&object);
        if (F_JS_ToObject(&object, v) != 0)
        {
            JS_ThrowTypeError("Could not convert argument to new Object");
            return;
        }
        ScriptValue_Release(result);
        *result = object;
        return;
    }
    // An object argument comes back as itself: the result refers to the same object, not to a
    // copy.
    case ValueKind::Object:
        ScriptValue_Release(result);
        *result = *v;
        return;
    default:
        ScriptValue_Release(result);
        JS_NewPlainObject(result);
        return;
    }
}

} // namespace

void JS_Object_Init()
{
    ScriptValue prototypeValue, constructorValue;
    // The bare allocation is used because JS_NewPlainObject links to Object.prototype, which is
    // the very object being made. Flags, class name and hooks are therefore set by hand below.
    TBObjectBase* prototype = ScriptValue_NewObject(&prototypeValue);
    CScriptRef* constructor = JS_NewBuiltinFunction(&constructorValue, F_Object_Call, 0);
    JS_ObjectConstructor = constructorValue;

    prototype->objFlags |= OBJECT_FLAG_EXTENSIBLE;
    // This object ends the prototype chain, and the null is what stops walks such as the one in
    // isPrototypeOf.
    prototype->prototype = nullptr;
    prototype->className = "[[Object]]";
    // In attribute bits 6 is configurable (2) plus writable (4). Without the enumerable bit,
    // "constructor" stays out of Object.keys.
    prototype->AddObject("constructor", constructor, 6);
    const JS_BuiltinMethod methods[] = {
        {"toString", F_ObjectProto_toString, 0},
        {"toLocaleString", F_ObjectProto_toLocaleString, 0},
        {"valueOf", F_ObjectProto_valueOf, 0},
        {"hasOwnProperty", F_ObjectProto_hasOwnProperty, 0},
        {"isPrototypeOf", F_ObjectProto_isPrototypeOf, 0},
        {"propertyIsEnumerable", F_ObjectProto_propertyIsEnumerable, 0},
    };
    // The last argument is not an entry count: the longer table of Object functions below passes
    // the same 6.
    JS_AddBuiltinMethods(prototype, methods, 6);
    prototype->getOwnPropertyHook = JS_DefaultGetOwnProperty;
    prototype->deletePropertyHook = JS_DefaultDelete;
    prototype->defineOwnPropertyHook = JS_DefaultDefineOwnProperty;

    JS_ObjectPrototype = prototype;
    // The function prototype may have been built before this object existed. If so, it is linked
    // now, so that functions inherit from Object.prototype too.
    if (JS_FunctionPrototype)
    {
        JS_FunctionPrototype->prototype = prototype;
        GC_WriteBarrier(JS_FunctionPrototype, prototype);
    }

    constructor->AddReal("length", 1, 0);
    const JS_BuiltinMethod functions[] = {
        {"getPrototypeOf", F_Object_getPrototypeOf, 1},
        {"getOwnPropertyDescriptor", F_Object_getOwnPropertyDescriptor, 2},
        {"getOwnPropertyNames", F_Object_getOwnPropertyNames, 1},
        {"keys", F_Object_keys, 1},
        {"create", F_Object_create, 2},
        {"defineProperty", F_Object_defineProperty, 3},
        {"defineProperties", F_Object_defineProperties, 2},
        {"seal", F_Object_seal, 1},
        {"freeze", F_Object_freeze, 1},
        {"preventExtensions", F_Object_preventExtensions, 1},
        {"isSealed", F_Object_isSealed, 1},
        {"isFrozen", F_Object_isFrozen, 1},
        {"isExtensible", F_Object_isExtensible, 1},
    };
    JS_AddBuiltinMethods(constructor, functions, 6);
    // Calls and constructions take separate paths: F_Object_Call was given when the function was
    // created, and new Object goes through this hook.
    constructor->constructHook = F_Object_Construct;
    // Slot 0 is stored under key -1 - 0 = -1, below every variable id, so it cannot collide with a
    // named property.
    JS_SetInternalSlotObject(constructor, JS_SLOT_PROTOTYPE, prototype, 6);

    // The constructor is published under its global name last, when its functions, hook and
    // prototype slot are all in place.
    GlobalObject->AddValue("Object", &constructorValue, 0);
}
