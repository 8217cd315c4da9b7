// JS_FunctionBuiltins: Function.prototype with apply, call, bind and toString, the Function
// constructor, Boolean objects and the seven error kinds.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_Code.h"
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
#include "Files/Script/Script_Class.h"

namespace
{
// Gives the this value of a call as a function object, or null when there is none or it is of
// another object kind. The kind test has to come before the cast, which checks nothing itself. The
// toString, apply, call and bind built-ins turn the null into a TypeError.
CScriptRef* FunctionObject(CInstance* self)
{
    TBObjectBase* object = JS_Self(self);
    if (!object || object->objectKind != OBJECT_KIND_SCRIPTREF) return nullptr;
    return static_cast<CScriptRef*>(object);
}

// Replaces the result with a text. The release comes first because the slot may still hold a
// reference to its previous value, which plain overwriting would lose.
void SetText(ScriptValue* result, const char* text)
{
    ScriptValue_Release(result);
    ScriptValue_MakeString(result, text);
}

// ---- Function.prototype ----------------------------------------------------------------------------

void F_FunctionProto_Call(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // Function.prototype is itself a function object; a call of it ignores its arguments and gives
    // undefined.
    ScriptValue_Release(result);
    ScriptValue_SetUndefined(result);
}

// Gives a one-line text with an empty body, not the function's source. A script function named foo
// gives "function foo() {}", with the name left empty when there is no code or no name; a native
// function shows its C++ function pointer instead. snprintf cuts the text to the buffer, 1023
// characters and the terminator.
void F_FunctionProto_toString(ScriptValue* result, CInstance* self, CInstance*, int, ScriptValue*)
{
    TBObjectBase* object = JS_Self(self);
    CScriptRef* function = FunctionObject(self);
    if (!JS_HasClass(object, "Function") || !function)
    {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    char text[1024];
    CCode* code = function->script ? function->script->GetCode() : nullptr;
    if (function->script)
        std::snprintf(text, sizeof text, "function %s() {}", code && code->name ? code->name : "");
    else
        std::snprintf(text, sizeof text, "function %p() {}", reinterpret_cast<void*>(function->nativeFunction));
    SetText(result, text);
}

// Calls the this value as a function, with argument 0 as its this value and the elements of
// argument 1 as its arguments. The list need not be an array: an object with a length and numbered
// properties will do, so {length: 2, 0: "a"} calls with "a" and undefined.
void F_FunctionProto_apply(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    CScriptRef* function = FunctionObject(self);
    if (!function)
    {
        JS_ThrowTypeError("Using Function.prototype.apply on a non-callable object");
        return;
    }
    TBObjectBase* thisObject = JS_ThisFromValue(JS_Arg(args, argc, 0));
    const ScriptValue* list = JS_Arg(args, argc, 1);
    // A null or undefined list means a call without arguments, not an error.
    if (list->Is(ValueKind::Undefined) || list->Is(ValueKind::Null))
    {
        JS_Call(thisObject, result, function, 0, nullptr);
        return;
    }
    if (!list->Is(ValueKind::Object) || !list->obj)
    {
        JS_ThrowTypeError("Second argument to Function.prototype.apply is not an object");
        return;
    }
    ScriptValue length;
    JS_GetPropertyValueHeld(list->obj, &length, "length");
    ScriptValue number;
    ScriptValue_SetReal(&number, 0.0);
    // Stays 0 when the list has no length, when the conversion fails or when it gives no Real; the
    // call is then made without arguments.
    double n = 0.0;
    if (length.kind != VALUE_KIND_UNSET && JS_ToNumber(&number, &length) == 0 && number.Is(ValueKind::Real))
        n = number.real;
    // The length was read with a reference of its own, so it is given back here, ahead of the
    // RangeError return below.
    if (length.kind != VALUE_KIND_UNSET) ScriptValue_Release(&length);
    // The negated test also catches NaN, which compares false with 0, so NaN and negative lengths
    // both become 0.
    if (!(n > 0.0)) n = 0.0;
    // An argument list longer than any array can hold is refused rather than allocated.
    if (n > JS_ARRAY_MAX_STORAGE)
    {
        JS_ThrowRangeError("NoMessage");
        return;
    }
    // The cast drops a fraction: a length of 2.7 reads elements 0 and 1. It comes after the limit
    // check, so an infinite length does not reach it.
    const int count = static_cast<int>(n);
    // Each element is held by a reference of the block's own as it is read (a getter's result
    // is its call's reference): a later element's getter may replace an earlier element and so
    // release what the list held for it.
    std::vector<ScriptValue> block(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        // Room for the longest int index, ten digits, and the terminator.
        char name[16];
        std::snprintf(name, sizeof name, "%d", i);
        JS_GetPropertyValueHeld(list->obj, &block[i], name);
        // A missing element is passed as undefined, so the arguments after it keep their
        // positions.
        if (block[i].kind == VALUE_KIND_UNSET) ScriptValue_SetUndefined(&block[i]);
    }
    JS_Call(thisObject, result, function, count, block.data());
    // The arguments must stay held until the callee has returned. This loop also runs when JS_Call
    // reports an exception, so the references are given back on that path too.
    for (ScriptValue& value : block)
        ScriptValue_Release(&value);
}

// Argument 0 becomes the this value and the rest move down by one: call(o, 1, 2) arrives with argc
// 3 and passes args + 1 with a count of 2. With just a this value, or nothing, the callee gets a
// count of 0 and a null list.
void F_FunctionProto_call(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    CScriptRef* function = FunctionObject(self);
    if (!function)
    {
        JS_ThrowTypeError("Using Function.prototype.call on a non-callable object");
        return;
    }
    TBObjectBase* thisObject = JS_ThisFromValue(JS_Arg(args, argc, 0));
    JS_Call(thisObject, result, function, argc > 1 ? argc - 1 : 0, argc > 1 ? args + 1 : nullptr);
}

// Serves as both getter and setter of a bound function's "caller" and "arguments", so reading and
// assigning them both raise a TypeError.
void F_ThrowerAccessor(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    JS_ThrowTypeError("NoMessage");
}

// Makes a new function object that records the target, the this object and the leading arguments;
// the target is not run here. The three are kept in [[TargetFunction]], boundThis and
// [[BoundArgs]].
void F_FunctionProto_bind(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    CScriptRef* target = FunctionObject(self);
    if (!target)
    {
        JS_ThrowTypeError("Using Function.prototype.bind on a non-callable object");
        return;
    }
    ScriptValue boundValue;
    CScriptRef* bound = ScriptValue_NewScriptRef(&boundValue);
    // Stays pushed while the properties, accessors and argument array are made. No return lies
    // between here and the matching GC_PopContext; one added later would have to pop first.
    GC_PushContext(bound);
    // The target's named own properties, hidden ones included.
    {
        // This copy comes before the steps that set caller, arguments, length, [[BoundArgs]] and
        // [[TargetFunction]]. Run after them, it could put the target's own values in their place,
        // for instance when the target is itself a bound function. Copied properties keep the
        // flags they have on the target.
        JS_PropertyIterator it;
        it.InitFiltered(target, 0);
        it.showInternal = 1;
        ScriptValue name;
        while (it.Next(&name))
        {
            const char* text = ScriptValue_GetStringText(&name);
            ScriptValue own;
            JS_DefaultGetOwnProperty(target, &own, text ? text : "");
            if (own.kind != VALUE_KIND_UNSET) bound->AddValue(text ? text : "", &own, own.flags);
            // The text used as the property name comes from this value, so it is released after
            // AddValue has run.
            ScriptValue_Release(&name);
        }
    }
    bound->AddObject("caller", JS_MakeBuiltinAccessor(F_ThrowerAccessor, F_ThrowerAccessor), 0);
    bound->AddObject("arguments", JS_MakeBuiltinAccessor(F_ThrowerAccessor, F_ThrowerAccessor), 0);
    ScriptValue length;
    JS_DefaultGetOwnProperty(target, &length, "length");
    if (length.kind != VALUE_KIND_UNSET)
    {
        // The target's length less the bound arguments (those after the this value); a call
        // without even a this value binds none.
        const int64_t n = ScriptValue::ToInt32(&length);
        // A target of length 3 bound with a this value and one argument has argc 2 and gets 3 - 1
        // = 2. With five bound arguments the difference is -2 and the length becomes 0. The 64-bit
        // type keeps the subtraction from overflowing for a very negative length.
        const int64_t left = n - (argc > 1 ? argc - 1 : 0);
        bound->AddReal("length", static_cast<double>(left > 0 ? left : 0), 0);
    }
    TBObjectBase* thisObject = JS_ThisFromValue(JS_Arg(args, argc, 0));
    // boundThis is filled in field by field rather than through an Add call, so the write barrier
    // after it has to report the new reference to the collector.
    bound->boundThis.obj = thisObject;
    bound->boundThis.flags = 0;
    bound->boundThis.kind = static_cast<uint32_t>(ValueKind::Object);
    GC_WriteBarrier(bound, thisObject);
    ScriptValue boundArgs;
    // The array is made even when no arguments are bound; it is then empty, so a bound function
    // has a [[BoundArgs]] in either case.
    JS_NewArrayOf(&boundArgs, argc > 1 ? argc - 1 : 0, argc > 1 ? args + 1 : nullptr);
    bound->AddObject("[[BoundArgs]]", boundArgs.obj, 0);
    // The target is kept so that a call of the bound function runs it.
    bound->AddObject("[[TargetFunction]]", target, 0);
    GC_PopContext();
    // The result slot is replaced once the function is complete. boundValue is copied into it as
    // it stands and not released afterwards.
    ScriptValue_Release(result);
    *result = boundValue;
}

// The Function constructor: called or constructed, it leaves the result as it is.
void F_Function_Nothing(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*) {}

// ---- Boolean -------------------------------------------------------------------------------------------

void F_Boolean_Call(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Called as a plain function, Boolean gives a primitive: false without an argument, else the
    // argument's truth value.
    const bool value = argc > 0 && JS_ToBoolean(&args[0]);
    ScriptValue_Release(result);
    ScriptValue_SetBool(result, value);
}

void F_Boolean_Construct(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Constructed, Boolean applies the same conversion but wraps the outcome in an object, with
    // the primitive in its [[PrimitiveValue]].
    const bool value = argc > 0 && JS_ToBoolean(&args[0]);
    ScriptValue_Release(result);
    JS_NewBooleanObject(result, value);
}

// The payload of a Boolean object's own "[[PrimitiveValue]]": 1 true, 0 false, -1 none.
int PrimitiveBool(TBObjectBase* object)
{
    // The lookup covers the object's own properties, so an object without the slot gives -1 rather
    // than the false that Boolean.prototype holds.
    ScriptValue own;
    JS_DefaultGetOwnProperty(object, &own, "[[PrimitiveValue]]");
    if (own.kind == VALUE_KIND_UNSET) return -1;
    return own.real != 0.0 ? 1 : 0;
}

void F_BooleanProto_toString(ScriptValue* result, CInstance* self, CInstance*, int, ScriptValue*)
{
    TBObjectBase* object = JS_Self(self);
    if (!JS_HasClass(object, "Boolean"))
    {
        JS_ThrowTypeError("Boolean.toString : object is not a Boolean");
        return;
    }
    const int value = PrimitiveBool(object);
    // Tests for -1 first, since a plain truth test would take the missing payload for true.
    SetText(result, value < 0 ? "unknown-bool" : value ? "true" : "false");
}

void F_BooleanProto_valueOf(ScriptValue* result, CInstance* self, CInstance*, int, ScriptValue*)
{
    TBObjectBase* object = JS_Self(self);
    if (!JS_HasClass(object, "Boolean"))
    {
        JS_ThrowTypeError("Boolean.valueOf : object is not a Boolean");
        return;
    }
    const int value = PrimitiveBool(object);
    // Without a payload the result is left as it was, unlike toString, which gives a text for this
    // case.
    if (value < 0) return;
    ScriptValue_Release(result);
    ScriptValue_SetBool(result, value == 1);
}

// ---- Errors -----------------------------------------------------------------------------------------------

void F_ErrorProto_toString(ScriptValue* result, CInstance* self, CInstance*, int, ScriptValue*)
{
    TBObjectBase* object = JS_Self(self);
    if (!JS_HasClass(object, "Error"))
    {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    // Reads a property and converts it to text. Both steps can run script, through a getter or an
    // object's own conversion, so the value is held throughout. The characters are copied into a
    // std::string before the converted text is released.
    auto textOf = [object](const char* property) {
        ScriptValue v;
        JS_GetPropertyValueHeld(object, &v, property);
        if (v.kind == VALUE_KIND_UNSET) ScriptValue_SetUndefined(&v);
        ScriptValue text;
        ScriptValue_SetUndefined(&text);
        std::string out;
        // A conversion that throws leaves its exception pending; the text is built anyway.
        if (JS_ToString(&text, &v) == 0)
        {
            const char* t = ScriptValue_GetStringText(&text);
            out = t ? t : "";
            ScriptValue_Release(&text);
        }
        ScriptValue_Release(&v);
        return out;
    };
    const std::string name = textOf("name");
    const std::string message = textOf("message");
    std::string text;
    // The separator appears when both parts have text: "TypeError" and "bad value" give
    // "TypeError: bad value", while an empty message gives just "TypeError".
    if (name.empty())
        text = message;
    else if (message.empty())
        text = name;
    else
        text = name + ": " + message;
    SetText(result, text.c_str());
}

// One error kind: its global name and the variable holding its prototype. The variable's address
// is kept, not its value, because the table is set up before JS_Error_Init makes the prototypes.
struct ErrorKind
{
    const char* name;
    TBObjectBase** prototype;
};
// The position in this table is the K of F_Error_Construct and the index into ERROR_CONSTRUCTORS,
// so the two tables must keep the same order. Error has to stay first: JS_Error_Init makes its
// prototype the parent of the others.
const ErrorKind ERROR_KINDS[] = {
    {"Error", &JS_ErrorPrototype},
    {"EvalError", &JS_EvalErrorPrototype},
    {"RangeError", &JS_RangeErrorPrototype},
    {"ReferenceError", &JS_ReferenceErrorPrototype},
    {"SyntaxError", &JS_SyntaxErrorPrototype},
    {"TypeError", &JS_TypeErrorPrototype},
    {"URIError", &JS_URIErrorPrototype},
};

// Each kind's constructor: called or constructed, a new error object of the kind.
template <int K> void F_Error_Construct(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
{
    // The prototype is read through the pointer at call time, when JS_Error_Init has filled it in.
    JS_NewErrorObject(ERROR_KINDS[K].name, *ERROR_KINDS[K].prototype, result, self, other, argc, args);
}
const BuiltinFunction ERROR_CONSTRUCTORS[] = {F_Error_Construct<0>, F_Error_Construct<1>, F_Error_Construct<2>,
                                              F_Error_Construct<3>, F_Error_Construct<4>, F_Error_Construct<5>,
                                              F_Error_Construct<6>};

// Sets up a new script object as the runtime's objects of a class are: extensible, default
// hooks, the prototype given.
TBObjectBase* NewClassObject(ScriptValue* value, const char* className, TBObjectBase* prototype)
{
    TBObjectBase* object = ScriptValue_NewObject(value);
    JS_InitClassObject(object, className, prototype);
    return object;
}
} // namespace

// Makes the object in the result without releasing what the slot held; F_Boolean_Construct does
// that before calling.
void JS_NewBooleanObject(ScriptValue* result, bool value)
{
    TBObjectBase* object = NewClassObject(result, "Boolean", JS_BooleanPrototype);
    GC_PushContext(object);
    object->AddBool("[[PrimitiveValue]]", value, 0);
    JS_SetConstructorHolder(object, 6);
    GC_PopContext();
}

// Makes Function.prototype by hand as a callable object of length 0, then its methods, then the
// Function constructor. JS_FunctionPrototype is set before the methods are made, as those are
// function objects themselves.
void JS_Function_Init()
{
    ScriptValue prototypeValue;
    CScriptRef* prototype = ScriptValue_NewScriptRef(&prototypeValue);
    prototype->className = "[[Function]]";
    prototype->objFlags |= OBJECT_FLAG_EXTENSIBLE;
    prototype->getOwnPropertyHook = JS_DefaultGetOwnProperty;
    prototype->deletePropertyHook = JS_DefaultDelete;
    prototype->defineOwnPropertyHook = JS_DefaultDefineOwnProperty;
    prototype->nativeFunction = F_FunctionProto_Call;
    prototype->AddReal("length", 0, 0);
    JS_FunctionPrototype = prototype;
    JS_AddBuiltinFunction(prototype, "toString", F_FunctionProto_toString, 0, 6);
    JS_AddBuiltinFunction(prototype, "apply", F_FunctionProto_apply, 1, 6);
    JS_AddBuiltinFunction(prototype, "call", F_FunctionProto_call, 1, 6);
    JS_AddBuiltinFunction(prototype, "bind", F_FunctionProto_bind, 1, 6);

    ScriptValue constructorValue;
    CScriptRef* constructor = JS_NewBuiltinFunction(&constructorValue, F_Function_Nothing, 0);
    constructor->constructHook = F_Function_Nothing;
    // Prototype and constructor refer to each other: the constructor through its prototype slot,
    // the prototype through its "constructor" property.
    JS_SetInternalSlotObject(constructor, JS_SLOT_PROTOTYPE, prototype, 6);
    prototype->AddObject("constructor", constructor, 0);
    GlobalObject->AddObject("Function", constructor, 0);
}

// JS_ObjectPrototype is passed by value here, so it must be set before this runs.
// Boolean.prototype is itself a Boolean object holding false, so its own toString gives "false".
void JS_Boolean_Init()
{
    ScriptValue prototypeValue, constructorValue;
    TBObjectBase* prototype = NewClassObject(&prototypeValue, "Boolean", JS_ObjectPrototype);
    prototype->AddBool("[[PrimitiveValue]]", false, 0);
    JS_AddBuiltinFunction(prototype, "toString", F_BooleanProto_toString, 0, 0);
    JS_AddBuiltinFunction(prototype, "valueOf", F_BooleanProto_valueOf, 0, 0);
    CScriptRef* constructor = JS_NewBuiltinFunction(&constructorValue, F_Boolean_Call, 0);
    // Call and construct get different functions here, since Boolean(x) gives a primitive and new
    // Boolean(x) an object.
    constructor->constructHook = F_Boolean_Construct;
    JS_SetInternalSlotObject(constructor, JS_SLOT_PROTOTYPE, prototype, 6);
    prototype->AddObject("constructor", constructor, 0);
    JS_BooleanPrototype = prototype;
    GlobalObject->AddObject("Boolean", constructor, 0);
}

// Builds the prototype and constructor of one error kind and links them to each other. The one
// behaviour serves both call and construct. The prototype supplies the kind's name and an empty
// message, so an error without a message of its own prints as just its name. The caller puts the
// constructor on the global object.
CScriptRef* JS_Error_MakeKind(const char* kind, BuiltinFunction behaviour, TBObjectBase** outPrototype,
                              TBObjectBase* parentPrototype)
{
    ScriptValue prototypeValue, constructorValue;
    TBObjectBase* prototype = NewClassObject(&prototypeValue, "[[Error]]", parentPrototype);
    prototype->AddString("name", kind, 6);
    prototype->AddString("message", "", 6);
    JS_AddBuiltinFunction(prototype, "toString", F_ErrorProto_toString, 0, 6);
    CScriptRef* constructor = JS_NewBuiltinFunction(&constructorValue, behaviour, 0);
    constructor->constructHook = behaviour;
    prototype->AddObject("constructor", constructor, 0);
    JS_SetInternalSlotObject(constructor, JS_SLOT_PROTOTYPE, prototype, 6);
    *outPrototype = prototype;
    return constructor;
}

void JS_Error_Init()
{
    CScriptRef* constructors[7];
    // Error is made first, at k = 0, with the object prototype as parent. That call stores
    // JS_ErrorPrototype, which the later rounds read as their parent; in another order they would
    // pass it on before it is set.
    for (int k = 0; k < 7; ++k)
        constructors[k] = JS_Error_MakeKind(ERROR_KINDS[k].name, ERROR_CONSTRUCTORS[k], ERROR_KINDS[k].prototype,
                                            k == 0 ? JS_ObjectPrototype : JS_ErrorPrototype);
    for (int k = 0; k < 7; ++k)
        GlobalObject->AddObject(ERROR_KINDS[k].name, constructors[k], 0);
}
