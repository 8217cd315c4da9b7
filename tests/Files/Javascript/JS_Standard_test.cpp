// The standard objects a load with the object runtime builds: Object.prototype and the Object
// functions, Function, Boolean and the error kinds, the global functions and `pn`, the JSON
// form of script objects, and a relaunch building them anew.
#include "Files/Javascript/JS_Standard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstring>
#include <string>

#include "Files/Code/Code_Constant.h"
#include "Files/Function/Function_Math.h"
#include "Files/Javascript/JS_Global.h"
#include "Files/Javascript/JS_ObjectJson.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Json.h"
#include "tests/support/TestStandardObjects.h"

#include <json-c/json.h>

namespace
{
// Callbacks: `this` returned, and the sum of the first two arguments.
const char* const CALLBACKS = R"(
.code this_of
.script this_of
    call.i @@This@@ 0
    ret.v
.code sum2
.script sum2
.arguments 3
    call.i t_arg0 0
    call.i t_arg1 0
    add.v.v
    ret.v
.code first_of
.script first_of
.arguments 2
    call.i t_arg0 0
    ret.v
.code call_bound
    push.d 35
    conv.d.v
    call.i @@This@@ 0
    push.v $bound_sum$ global
    call.v 1
    ret.v
.code call_max
    push.d 4
    conv.d.v
    push.d 9
    conv.d.v
    push.v $Math$ -11
    push.v $Math$ -11
    push.v $max$ -9
    call.v 2
    ret.v
.code count_call
.script count_call
    push.v $calls$ global
    push.d 1
    conv.d.v
    add.v.v
    dup.v 0
    pop.v.v $calls$ global
    ret.v
)";

// An object whose valueOf is count_call (the source's fourth script), which gives 1 at its
// first run after the count is reset and 2 at the next: what each side of a comparison
// converts to tells which side went first.
const char* const COUNTED_OBJECT = R"(push.i 100003
    conv.i.v
    call.i @@script_ref@@ 1
    push.s "valueOf"
    conv.s.v
    call.i @@NewObject@@ 2)";

// Comparisons run by `set` in a code of their own each: the left operand is pushed first.
struct CompareCase
{
    const char* left;
    const char* right;
    const char* set;
    bool expected;
};
const CompareCase COMPARE_CASES[] = {
    {"call.i @@Null@@ 0", "push.u", "set.u.v 12", true},
    {"call.i @@Null@@ 0", "push.d 0", "set.d.v 12", false},
    {"call.i t_nan 0", "call.i t_nan 0", "set.v.v 12", false},
    {"push.d -0.0", "push.d 0", "set.d.d 12", true},
    {"push.s \"1\"", "push.d 1", "set.d.s 12", true},
    {"push.b true", "push.s \"1\"", "set.s.b 12", true},
    {"push.i 1", "push.d 1", "set.d.i 12", true},
    {"push.i 1", "push.d 1", "set.d.i 14", true},
    {"push.d 1", "push.i 1", "set.i.d 14", true},
    {"call.i @@Null@@ 0", "push.u", "set.u.v 14", false},
    {"push.s \"ab\"", "push.s \"abc\"", "set.s.s 7", true},
    {"push.s \"abc\"", "push.s \"ab\"", "set.s.s 7", false},
    {"push.s \"abc\"", "push.s \"abc\"", "set.s.s 7", false},
    {"push.s \"abd\"", "push.s \"abc\"", "set.s.s 7", false},
    {"push.s \"Infinity\"", "push.d 1", "set.d.s 7", false},
    {"push.b true", "push.b false", "set.b.b 14", false},
    {"push.d 1", "call.i t_nan 0", "set.v.d 7", false},
    {"push.d 1", "call.i t_nan 0", "set.v.d 10", false},
    {"push.d 2", "push.d 1", "set.d.d 8", true},
    {"push.d 2", "push.d 2", "set.d.d 9", true},
    {"push.d 2", "push.d 2", "set.d.d 10", true},
    // int64 operands compare as numbers under ==, === and <.
    {"push.l 1", "push.d 1", "set.d.l 12", true},
    {"push.l 1", "push.i 2", "set.i.l 12", false},
    {"push.l 3", "push.d 3", "set.d.l 14", true},
    {"push.l 1", "push.d 2", "set.d.l 7", true},
    {"push.d 2", "push.l 1", "set.l.d 7", false},
    // int32 and int64 values (not stack numbers) are the numbers they hold under ==.
    {"push.i 1\n    conv.i.v", "push.d 1", "set.d.v 12", true},
    {"push.i 1\n    conv.i.v", "push.d 2", "set.d.v 12", false},
    {"push.l 3\n    conv.l.v", "push.d 3", "set.d.v 12", true},
    {"push.l 3\n    conv.l.v", "push.d 4", "set.d.v 12", false},
    // undefined and null each equal themselves, under == and ===.
    {"push.u", "push.u", "set.u.u 12", true},
    {"call.i @@Null@@ 0", "call.i @@Null@@ 0", "set.v.v 12", true},
    {"push.u", "push.u", "set.u.u 14", true},
    {"call.i @@Null@@ 0", "call.i @@Null@@ 0", "set.v.v 14", true},
    // Two bools under == by their values.
    {"push.b true", "push.b true", "set.b.b 12", true},
    {"push.b false", "push.b true", "set.b.b 12", false},
    // Texts under === by their characters.
    {"push.s \"ab\"", "push.s \"ab\"", "set.s.s 14", true},
    {"push.s \"ab\"", "push.s \"abc\"", "set.s.s 14", false},
    // Objects under == and === by identity.
    {"call.i @@NewObject@@ 0\n    pop.v.v $same$ global\n    push.v $same$ global", "push.v $same$ global",
     "set.v.v 12", true},
    {"call.i @@NewObject@@ 0", "call.i @@NewObject@@ 0", "set.v.v 12", false},
    {"call.i @@NewObject@@ 0\n    pop.v.v $same$ global\n    push.v $same$ global", "push.v $same$ global",
     "set.v.v 14", true},
    {"call.i @@NewObject@@ 0", "call.i @@NewObject@@ 0", "set.v.v 14", false},
    // < with an infinity on one side: 1 < Infinity, -Infinity < 1, and not 1 < -Infinity.
    {"push.d 1", "push.s \"Infinity\"", "set.s.d 7", true},
    {"push.s \"-Infinity\"", "push.d 1", "set.d.s 7", true},
    {"push.d 1", "push.s \"-Infinity\"", "set.s.d 7", false},
    // A text and an object: the object is converted to a primitive (Object.prototype's
    // toString here) on either side.
    {"push.s \"[object Object]\"", "call.i @@NewObject@@ 0", "set.v.s 12", true},
    {"call.i @@NewObject@@ 0", "push.s \"[object Object]\"", "set.s.v 12", true},
    // > and <= convert their left operand first, as < and >= do: 1 > 2 and 1 <= 2.
    {"push.d 0\n    pop.v.d $calls$ global\n    COUNTED_OBJECT", "COUNTED_OBJECT", "set.v.v 8", false},
    {"push.d 0\n    pop.v.d $calls$ global\n    COUNTED_OBJECT", "COUNTED_OBJECT", "set.v.v 9", true},
    // in: a property that holds undefined is still there.
    {"push.s \"x\"\n    conv.s.v", "call.i t_arg0 0\n    push.s \"x\"\n    conv.s.v\n    call.i @@NewObject@@ 2",
     "set.v.v 11", true},
};

// Script assignments of 5 to a name through the global scope chain (-11), each reading the
// name back the same way.
struct GlobalStoreCase
{
    const char* name;
    bool fixed; // the runtime's value property, which no assignment replaces
};
const GlobalStoreCase GLOBAL_STORE_CASES[] = {
    {"undefined", true}, {"NaN", true}, {"Infinity", true}, {"parseFloat", false}, {"plain_global", false},
};

std::string GlobalStoreSource()
{
    std::string source;
    int s = 0;
    for (const GlobalStoreCase& c : GLOBAL_STORE_CASES)
        source += ".code store" + std::to_string(s++) + "\n    push.d 5\n    pop.v.d $" + c.name +
                  "$ -11\n    push.v $" + c.name + "$ -11\n    ret.v\n";
    return source;
}

std::string Source()
{
    std::string source = CALLBACKS;
    source += ".code read\n    push.v $t_five$ -11\n    ret.v\n";
    int n = 0;
    for (const CompareCase& c : COMPARE_CASES)
        source += ".code c" + std::to_string(n++) + "\n    " + c.left + "\n    " + c.right + "\n    " + c.set +
                  "\n    conv.b.v\n    ret.v\n";
    return ReplaceAll(source, "COUNTED_OBJECT", COUNTED_OBJECT);
}

class StandardObjects : public StandardObjectsTest
{
  protected:
    void SetUp() override
    {
        Load(Source());
    }
};

class StandardGlobalStores : public StandardObjectsTest
{
  protected:
    void SetUp() override
    {
        Load(GlobalStoreSource());
    }
};

} // namespace

TEST_F(StandardObjects, ObjectPrototypeToStringNamesTheClass)
{
    const ScriptValue toString = Get(ObjectValue(JS_ObjectPrototype), "toString");
    const ScriptValue array = ArrayOf({Real(1)});
    EXPECT_EQ(TextOf(Call(toString, array.obj)), "[object Array]");
    EXPECT_EQ(TextOf(Call(toString, JS_ObjectPrototype)), "[object [[Object]]]");
    EXPECT_EQ(TextOf(Call(toString, Global("Math").obj)), "[object Math]");
}

TEST_F(StandardObjects, KeysOfATwoElementArrayAreItsIndices)
{
    const ScriptValue keys = Call(Member("Object", "keys"), nullptr, {ArrayOf({Real(4), Real(5)})});
    ASSERT_TRUE(JS_IsArray(&keys));
    EXPECT_EQ(LengthOf(keys), 2);
    EXPECT_EQ(TextOf(Element(keys, 0)), "0");
    EXPECT_EQ(TextOf(Element(keys, 1)), "1");
}

TEST_F(StandardObjects, KeysAreTheEnumerableOwnNamesAndGetOwnPropertyNamesAllOfThem)
{
    ScriptValue o, descriptor;
    JS_NewPlainObject(&o)->AddReal("shown", 1, JS_PROP_ALL);
    JS_NewPlainObject(&descriptor)->AddReal("value", 2, JS_PROP_ALL);
    // defineProperty gives back its object; the property it defines is not enumerable.
    EXPECT_EQ(Call(Member("Object", "defineProperty"), nullptr, {o, Text("hidden"), descriptor}).obj, o.obj);
    auto names = [this](const char* function, const ScriptValue& object)
    {
        const ScriptValue list = Call(Member("Object", function), nullptr, {object});
        std::vector<std::string> out;
        for (int i = 0; i < static_cast<int>(LengthOf(list)); ++i)
            out.push_back(TextOf(Element(list, i)));
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(names("keys", o), std::vector<std::string>{"shown"});
    EXPECT_EQ(names("getOwnPropertyNames", o), (std::vector<std::string>{"hidden", "shown"}));
}

TEST_F(StandardObjects, IsPrototypeOfWalksTheChainFromThePrototype)
{
    ScriptValue plain;
    JS_NewPlainObject(&plain);
    const ScriptValue error = New(Global("TypeError"));
    const ScriptValue objectPrototype = ObjectValue(JS_ObjectPrototype);
    const struct
    {
        const char* what;
        ScriptValue prototype, value;
        bool expected;
    } rows[] = {
        {"Object.prototype of a plain object", objectPrototype, plain, true},
        {"Object.prototype of an error, three prototypes up", objectPrototype, error, true},
        {"Error.prototype of a TypeError", ObjectValue(JS_ErrorPrototype), error, true},
        {"an object of itself", plain, plain, false},
        {"Error.prototype of a plain object", ObjectValue(JS_ErrorPrototype), plain, false},
        {"Object.prototype of a number", objectPrototype, Real(5), false},
    };
    for (const auto& row : rows)
    {
        const ScriptValue answer = CallOn(row.prototype, "isPrototypeOf", {row.value});
        EXPECT_TRUE(answer.Is(ValueKind::Bool)) << row.what;
        EXPECT_EQ(answer.real, row.expected ? 1.0 : 0.0) << row.what;
    }
}

TEST_F(StandardObjects, PrototypesOfObjectPrototypeAndOfCreateNull)
{
    const ScriptValue none = Call(Member("Object", "getPrototypeOf"), nullptr, {ObjectValue(JS_ObjectPrototype)});
    EXPECT_TRUE(none.Is(ValueKind::Null));
    const ScriptValue bare = Call(Member("Object", "create"), nullptr, {Null()});
    ASSERT_TRUE(bare.Is(ValueKind::Object));
    EXPECT_EQ(bare.obj->prototype, nullptr);
    // With a second argument the properties go onto the new object, which is the result.
    ScriptValue props;
    TBObjectBase* p = JS_NewPlainObject(&props);
    ScriptValue descriptor;
    TBObjectBase* d = JS_NewPlainObject(&descriptor);
    d->AddReal("value", 9, 7);
    p->AddObject("nine", d, 7);
    // A descriptor under a name that is not enumerable is passed over.
    ScriptValue hiddenDescriptor;
    JS_NewPlainObject(&hiddenDescriptor)->AddReal("value", 8, 7);
    p->AddObject("hidden", hiddenDescriptor.obj, 6);
    const ScriptValue made = Call(Member("Object", "create"), nullptr, {ObjectValue(JS_ObjectPrototype), props});
    ASSERT_TRUE(made.Is(ValueKind::Object));
    EXPECT_NE(made.obj, JS_ObjectPrototype);
    EXPECT_EQ(Get(made, "nine").real, 9);
    EXPECT_EQ(Get(made, "hidden").kind, VALUE_KIND_UNSET);
    // The prototype of a plain object, and of an object made on another one.
    ScriptValue plain;
    JS_NewPlainObject(&plain);
    EXPECT_EQ(Call(Member("Object", "getPrototypeOf"), nullptr, {plain}).obj, JS_ObjectPrototype);
    const ScriptValue under = Call(Member("Object", "create"), nullptr, {plain});
    EXPECT_EQ(Call(Member("Object", "getPrototypeOf"), nullptr, {under}).obj, plain.obj);
    // A prototype that is neither an object nor null is refused.
    Call(Member("Object", "create"), nullptr, {Real(5)});
    EXPECT_EQ(TakeException(), "TypeError: NoMessage");
}

TEST_F(StandardObjects, ADescriptorWithValueAndGetThrowsNoMessage)
{
    ScriptValue target, descriptor;
    JS_NewPlainObject(&target);
    TBObjectBase* d = JS_NewPlainObject(&descriptor);
    d->AddReal("value", 1, 7);
    const ScriptValue keys = Member("Object", "keys");
    d->AddValue("get", &keys, 7);
    Call(Member("Object", "defineProperty"), nullptr, {target, Text("x"), descriptor});
    EXPECT_EQ(TakeException(), "TypeError: NoMessage");
    EXPECT_TRUE(Get(target, "x").kind == VALUE_KIND_UNSET);
}

namespace
{
// A getter that answers 42 and a setter that keeps what it is given.
void F_DescriptorTestGetter(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue_SetReal(r, 42);
}
double s_descriptorTestSet = 0;
void F_DescriptorTestSetter(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    s_descriptorTestSet = argc > 0 && args[0].Is(ValueKind::Real) ? args[0].real : -1;
}
} // namespace

TEST_F(StandardObjects, ObjectFunctionsThrowNoMessageWithoutAnObjectFirst)
{
    const char* const functions[] = {"getPrototypeOf", "getOwnPropertyDescriptor", "getOwnPropertyNames", "keys",
                                     "defineProperty", "defineProperties", "seal", "freeze", "preventExtensions",
                                     "isSealed", "isFrozen", "isExtensible"};
    for (const char* function : functions)
        for (const std::vector<ScriptValue>& args :
             {std::vector<ScriptValue>{}, {Real(5)}, {Text("o")}, {Undefined()}, {Null()}})
        {
            SCOPED_TRACE(std::string(function) + " with " + std::to_string(args.size()) + " arguments");
            const ScriptValue r = Call(Member("Object", function), nullptr, args);
            EXPECT_EQ(TakeException(), "TypeError: NoMessage");
            EXPECT_TRUE(r.Is(ValueKind::Undefined)) << r.kind;
        }
}

TEST_F(StandardObjects, AGetOrSetInTheDescriptorMakesAnAccessorProperty)
{
    ScriptValue getter, setter;
    JS_NewBuiltinFunction(&getter, F_DescriptorTestGetter, 0);
    JS_NewBuiltinFunction(&setter, F_DescriptorTestSetter, 1);
    const ScriptValue defineProperty = Member("Object", "defineProperty");
    const ScriptValue getDescriptor = Member("Object", "getOwnPropertyDescriptor");
    s_descriptorTestSet = 0;

    // get and set: reads call the getter, puts the setter; the descriptor hands both back.
    ScriptValue o, both;
    JS_NewPlainObject(&o);
    TBObjectBase* d = JS_NewPlainObject(&both);
    d->AddValue("get", &getter, JS_PROP_ALL);
    d->AddValue("set", &setter, JS_PROP_ALL);
    d->AddBool("enumerable", true, JS_PROP_ALL);
    EXPECT_EQ(Call(defineProperty, nullptr, {o, Text("x"), both}).obj, o.obj);
    EXPECT_EQ(TakeException(), "");
    ScriptValue read;
    JS_GetPropertyValue(o.obj, &read, "x");
    EXPECT_TRUE(read.Is(ValueKind::Real) && read.real == 42) << read.kind;
    const ScriptValue seven = Real(7);
    JS_Put(o.obj, &seven, "x", false);
    EXPECT_EQ(s_descriptorTestSet, 7);
    const ScriptValue described = Call(getDescriptor, nullptr, {o, Text("x")});
    ASSERT_TRUE(described.Is(ValueKind::Object));
    EXPECT_EQ(Get(described, "get").obj, getter.obj);
    EXPECT_EQ(Get(described, "set").obj, setter.obj);
    EXPECT_EQ(Get(described, "enumerable").real, 1.0);
    EXPECT_EQ(Get(described, "configurable").real, 0.0);
    EXPECT_EQ(Get(described, "value").kind, VALUE_KIND_UNSET);
    EXPECT_EQ(Get(described, "writable").kind, VALUE_KIND_UNSET);

    // A setter alone: no getter, so the descriptor's get is undefined and a read undefined.
    ScriptValue onlySet;
    JS_NewPlainObject(&onlySet)->AddValue("set", &setter, JS_PROP_ALL);
    Call(defineProperty, nullptr, {o, Text("w"), onlySet});
    EXPECT_EQ(TakeException(), "");
    const ScriptValue writeOnly = Call(getDescriptor, nullptr, {o, Text("w")});
    EXPECT_TRUE(Get(writeOnly, "get").Is(ValueKind::Undefined)) << Get(writeOnly, "get").kind;
    EXPECT_EQ(Get(writeOnly, "set").obj, setter.obj);
    JS_GetPropertyValue(o.obj, &read, "w");
    EXPECT_TRUE(read.Is(ValueKind::Undefined)) << read.kind;

    // An undefined getter makes an accessor without a function: reads give undefined.
    ScriptValue undefinedGet;
    const ScriptValue undefinedValue = Undefined();
    JS_NewPlainObject(&undefinedGet)->AddValue("get", &undefinedValue, JS_PROP_ALL);
    Call(defineProperty, nullptr, {o, Text("u"), undefinedGet});
    EXPECT_EQ(TakeException(), "");
    JS_GetPropertyValue(o.obj, &read, "u");
    EXPECT_TRUE(read.Is(ValueKind::Undefined)) << read.kind;
    const ScriptValue neither = Call(getDescriptor, nullptr, {o, Text("u")});
    EXPECT_TRUE(Get(neither, "get").Is(ValueKind::Undefined));
    EXPECT_TRUE(Get(neither, "set").Is(ValueKind::Undefined));
}

// Each attribute of a defined property comes from its own field of the descriptor, and the
// descriptor read back gives each one as it was defined.
TEST_F(StandardObjects, EachAttributeComesFromItsOwnDescriptorField)
{
    const ScriptValue defineProperty = Member("Object", "defineProperty");
    const ScriptValue getDescriptor = Member("Object", "getOwnPropertyDescriptor");
    ScriptValue o;
    JS_NewPlainObject(&o);
    const char* const fields[] = {"enumerable", "configurable", "writable"};
    for (const char* field : fields)
    {
        ScriptValue descriptor;
        TBObjectBase* d = JS_NewPlainObject(&descriptor);
        d->AddReal("value", 1, JS_PROP_ALL);
        d->AddBool(field, true, JS_PROP_ALL);
        Call(defineProperty, nullptr, {o, Text(field), descriptor});
        EXPECT_EQ(TakeException(), "") << field;
        const ScriptValue read = Call(getDescriptor, nullptr, {o, Text(field)});
        for (const char* other : fields)
            EXPECT_EQ(Get(read, other).real, other == field ? 1.0 : 0.0) << field << " defined, " << other << " read";
    }
}

TEST_F(StandardObjects, AWritableFieldMakesADataDescriptor)
{
    ScriptValue getter;
    JS_NewBuiltinFunction(&getter, F_DescriptorTestGetter, 0);
    const ScriptValue defineProperty = Member("Object", "defineProperty");
    const ScriptValue getDescriptor = Member("Object", "getOwnPropertyDescriptor");
    ScriptValue o;
    JS_NewPlainObject(&o);

    // writable false with a value: the put changes nothing; the descriptor says so.
    ScriptValue fixed;
    TBObjectBase* f = JS_NewPlainObject(&fixed);
    f->AddReal("value", 1, JS_PROP_ALL);
    f->AddBool("writable", false, JS_PROP_ALL);
    Call(defineProperty, nullptr, {o, Text("fixed"), fixed});
    const ScriptValue two = Real(2);
    JS_Put(o.obj, &two, "fixed", false);
    EXPECT_EQ(Get(o, "fixed").real, 1.0);
    EXPECT_EQ(Get(Call(getDescriptor, nullptr, {o, Text("fixed")}), "writable").real, 0.0);

    // writable true alone: a data property holding undefined (which has no descriptor) that a
    // put changes.
    ScriptValue open;
    JS_NewPlainObject(&open)->AddBool("writable", true, JS_PROP_ALL);
    Call(defineProperty, nullptr, {o, Text("open"), open});
    EXPECT_EQ(TakeException(), "");
    EXPECT_TRUE(Get(o, "open").Is(ValueKind::Undefined)) << Get(o, "open").kind;
    EXPECT_TRUE(Call(getDescriptor, nullptr, {o, Text("open")}).Is(ValueKind::Undefined));
    JS_Put(o.obj, &two, "open", false);
    EXPECT_EQ(Get(o, "open").real, 2.0);
    EXPECT_EQ(Get(Call(getDescriptor, nullptr, {o, Text("open")}), "writable").real, 1.0);

    // writable with a getter, or a getter that is not callable: TypeError, nothing defined.
    ScriptValue mixed, notCallable;
    TBObjectBase* m = JS_NewPlainObject(&mixed);
    m->AddBool("writable", true, JS_PROP_ALL);
    m->AddValue("get", &getter, JS_PROP_ALL);
    JS_NewPlainObject(&notCallable)->AddReal("set", 5, JS_PROP_ALL);
    for (const ScriptValue& descriptor : {mixed, notCallable})
    {
        Call(defineProperty, nullptr, {o, Text("bad"), descriptor});
        EXPECT_EQ(TakeException(), "TypeError: NoMessage");
        EXPECT_EQ(Get(o, "bad").kind, VALUE_KIND_UNSET);
    }
}

TEST_F(StandardObjects, DescriptorsOfAbsentNamesAndNamesWithoutText)
{
    ScriptValue o;
    JS_NewPlainObject(&o)->AddReal("a", 1, JS_PROP_ALL);
    const ScriptValue getDescriptor = Member("Object", "getOwnPropertyDescriptor");
    const ScriptValue absent = Call(getDescriptor, nullptr, {o, Text("b")});
    EXPECT_EQ(TakeException(), "");
    EXPECT_TRUE(absent.Is(ValueKind::Undefined)) << absent.kind;
    // A name whose conversion to text fails: an object without valueOf or toString.
    const ScriptValue noText = Call(Member("Object", "create"), nullptr, {Null()});
    Call(getDescriptor, nullptr, {o, noText});
    EXPECT_EQ(TakeException(), "TypeError: Could not convert property name to a string");
    ScriptValue descriptor;
    JS_NewPlainObject(&descriptor)->AddReal("value", 2, JS_PROP_ALL);
    const ScriptValue defined = Call(Member("Object", "defineProperty"), nullptr, {o, noText, descriptor});
    EXPECT_EQ(TakeException(), "TypeError: NoMessage");
    EXPECT_TRUE(defined.Is(ValueKind::Undefined));
    // hasOwnProperty answers false and propertyIsEnumerable 0, and neither throws.
    const ScriptValue has = CallOn(o, "hasOwnProperty", {noText});
    EXPECT_TRUE(has.Is(ValueKind::Bool) && has.real == 0.0) << has.kind;
    const ScriptValue enumerable = CallOn(o, "propertyIsEnumerable", {noText});
    EXPECT_TRUE(enumerable.Is(ValueKind::Real) && enumerable.real == 0.0) << enumerable.kind;
    EXPECT_EQ(TakeException(), "");
}

TEST_F(StandardObjects, DefinePropertiesGivesItsTargetAndStopsWhereADefinitionIsRefused)
{
    const ScriptValue defineProperties = Member("Object", "defineProperties");
    ScriptValue target, props, one, two;
    JS_NewPlainObject(&target);
    JS_NewPlainObject(&one)->AddReal("value", 1, JS_PROP_ALL);
    JS_NewPlainObject(&two)->AddReal("value", 2, JS_PROP_ALL);
    TBObjectBase* p = JS_NewPlainObject(&props);
    p->AddValue("one", &one, JS_PROP_ALL);
    p->AddValue("two", &two, JS_PROP_ALL);
    EXPECT_EQ(Call(defineProperties, nullptr, {target, props}).obj, target.obj);
    EXPECT_EQ(TakeException(), "");
    EXPECT_EQ(Get(target, "one").real, 1.0);
    EXPECT_EQ(Get(target, "two").real, 2.0);

    // An inextensible target takes no new name: TypeError.
    ScriptValue closed;
    JS_NewPlainObject(&closed);
    Call(Member("Object", "preventExtensions"), nullptr, {closed});
    const ScriptValue refused = Call(defineProperties, nullptr, {closed, props});
    EXPECT_EQ(TakeException(), "TypeError: NoMessage");
    EXPECT_TRUE(refused.Is(ValueKind::Undefined));
    EXPECT_EQ(Get(closed, "one").kind, VALUE_KIND_UNSET);
    // defineProperty on it is refused the same way.
    Call(Member("Object", "defineProperty"), nullptr, {closed, Text("one"), one});
    EXPECT_EQ(TakeException(), "TypeError: NoMessage");
    EXPECT_EQ(Get(closed, "one").kind, VALUE_KIND_UNSET);

    // Properties that are no object: a number or a text tells the debug console that it is not
    // converted.
    struct SaidConsole : tagIConsole
    {
        std::string text;
        bool Output(const char* t) override
        {
            text += t;
            return true;
        }
        void Printf(const char*, ...) override __attribute__((format(printf, 2, 3))) {}
    } said;
    tagIConsole* const debugConsole = DebugConsole;
    DebugConsole = &said;
    const struct
    {
        ScriptValue properties;
        const char* said; // nullptr: nothing
    } rows[] = {
        {Real(3), "should be converting this to a Boolean or Number but they don't exist yet"},
        {Text("abc"), "should be converting this to a String but they don't exist yet"},
        {Undefined(), nullptr},
        {Null(), nullptr},
    };
    for (const auto& row : rows)
    {
        said.text.clear();
        const ScriptValue r = Call(defineProperties, nullptr, {target, row.properties});
        EXPECT_EQ(TakeException(), "TypeError: NoMessage") << row.properties.kind;
        EXPECT_TRUE(r.Is(ValueKind::Undefined));
        EXPECT_EQ(said.text, row.said ? row.said : "") << row.properties.kind;
    }
    DebugConsole = debugConsole;
    // A value of no script kind is reported as well.
    ScriptValue pointer;
    ScriptValue_SetKind(&pointer, ValueKind::Pointer);
    trap.Next();
    Call(defineProperties, nullptr, {target, pointer});
    EXPECT_NE(trap.LastReport().find("unhandled type for F_JS_ToObject"), std::string::npos) << trap.LastReport();
    EXPECT_EQ(TakeException(), "TypeError: NoMessage");
}

TEST_F(StandardObjects, FreezeMakesPutsFailOrThrow)
{
    ScriptValue o;
    TBObjectBase* object = JS_NewPlainObject(&o);
    object->AddReal("a", 1, 7);
    Call(Member("Object", "freeze"), nullptr, {o});
    EXPECT_TRUE(Call(Member("Object", "isFrozen"), nullptr, {o}).real == 1.0);
    EXPECT_TRUE(Call(Member("Object", "isSealed"), nullptr, {o}).real == 1.0);
    const ScriptValue two = Real(2);
    JS_Put(object, &two, "a", false);
    EXPECT_EQ(Get(o, "a").real, 1.0);
    EXPECT_FALSE(JS_Exception.thrown);
    JS_Put(object, &two, "a", true);
    EXPECT_EQ(TakeException(), "TypeError: NoMessage");
    EXPECT_EQ(Get(o, "a").real, 1.0);
    // Inextensible: a new name is ignored without the throw flag.
    JS_Put(object, &two, "b", false);
    EXPECT_EQ(Get(o, "b").kind, VALUE_KIND_UNSET);
}

TEST_F(StandardObjects, IsSealedIsFrozenAndIsExtensibleAfterSealFreezeOrPreventExtensions)
{
    // An object with one enumerable property, or an empty one, after the function (none: left
    // as made): what isSealed, isFrozen and isExtensible answer, and whether a put changes the
    // property.
    const struct
    {
        const char* function;
        bool empty, sealed, frozen, extensible, writable;
    } rows[] = {
        {nullptr, false, false, false, true, true},
        {nullptr, true, false, false, true, true},
        {"preventExtensions", false, false, false, false, true},
        {"preventExtensions", true, true, true, false, true},
        {"seal", false, true, false, false, true},
        {"freeze", false, true, true, false, false},
    };
    for (const auto& row : rows)
    {
        const std::string what =
            std::string(row.function ? row.function : "none") + (row.empty ? " (empty)" : "");
        ScriptValue o;
        TBObjectBase* object = JS_NewPlainObject(&o);
        if (!row.empty) object->AddReal("a", 1, JS_PROP_ALL);
        if (row.function)
        {
            EXPECT_EQ(Call(Member("Object", row.function), nullptr, {o}).obj, o.obj) << what;
        }
        EXPECT_EQ(Call(Member("Object", "isSealed"), nullptr, {o}).real, row.sealed ? 1.0 : 0.0) << what;
        EXPECT_EQ(Call(Member("Object", "isFrozen"), nullptr, {o}).real, row.frozen ? 1.0 : 0.0) << what;
        EXPECT_EQ(Call(Member("Object", "isExtensible"), nullptr, {o}).real, row.extensible ? 1.0 : 0.0)
            << what;
        if (row.empty) continue;
        const ScriptValue two = Real(2);
        JS_Put(object, &two, "a", false);
        EXPECT_EQ(Get(o, "a").real, row.writable ? 2.0 : 1.0) << what;
    }
    EXPECT_EQ(TakeException(), "");
}

TEST_F(StandardObjects, SealAndFreezeKeepTheTextsOfTheirProperties)
{
    // Each property's own value is stored back with fewer attributes: its text stays held by
    // the object, so that the strings made afterwards (which would take a freed text's
    // storage) leave it as it was.
    for (const char* function : {"seal", "freeze"})
    {
        ScriptValue o;
        TBObjectBase* object = JS_NewPlainObject(&o);
        object->AddString("s", "a text the object holds", 7);
        Call(Member("Object", function), nullptr, {o});
        ASSERT_FALSE(JS_Exception.thrown) << function;
        const ScriptValue held = Get(o, "s");
        ASSERT_TRUE(held.Is(ValueKind::String)) << function;
        EXPECT_EQ(held.str->refCount.load(), 1) << function; // the object's reference alone
        for (int i = 0; i < 4; ++i)
            Text("another text, as long");
        EXPECT_EQ(TextOf(Get(o, "s")), "a text the object holds") << function;
        EXPECT_EQ(Get(o, "s").flags & JS_PROP_CONFIGURABLE, 0u) << function;
    }
}

TEST_F(StandardObjects, PropertyIsEnumerableIsARealAndHasOwnPropertyABool)
{
    ScriptValue o;
    TBObjectBase* object = JS_NewPlainObject(&o);
    object->AddReal("shown", 1, 7);
    object->AddReal("hidden", 1, 6);
    const ScriptValue yes = CallOn(o, "propertyIsEnumerable", {Text("shown")});
    const ScriptValue no = CallOn(o, "propertyIsEnumerable", {Text("hidden")});
    EXPECT_TRUE(yes.Is(ValueKind::Real));
    EXPECT_EQ(yes.real, 1.0);
    EXPECT_TRUE(no.Is(ValueKind::Real));
    EXPECT_EQ(no.real, 0.0);
    // A property that holds undefined counts as absent here, but not for hasOwnProperty.
    const ScriptValue undefinedValue = Undefined();
    object->AddValue("undefined", &undefinedValue, 7);
    EXPECT_EQ(CallOn(o, "propertyIsEnumerable", {Text("undefined")}).real, 0.0);
    EXPECT_EQ(CallOn(o, "hasOwnProperty", {Text("undefined")}).real, 1.0);
    const ScriptValue own = CallOn(o, "hasOwnProperty", {Text("hidden")});
    const ScriptValue inherited = CallOn(o, "hasOwnProperty", {Text("toString")});
    EXPECT_TRUE(own.Is(ValueKind::Bool));
    EXPECT_EQ(own.real, 1.0);
    EXPECT_EQ(inherited.real, 0.0);
}

TEST_F(StandardObjects, NewObjectWrapsNumbersAndKeepsObjects)
{
    const ScriptValue wrapped = New(Global("Object"), {Real(5)});
    ASSERT_TRUE(wrapped.Is(ValueKind::Object));
    EXPECT_STREQ(wrapped.obj->className, "Number");
    EXPECT_EQ(wrapped.obj->prototype, JS_NumberPrototype);
    const ScriptValue boolean = New(Global("Object"), {Bool(true)});
    ASSERT_TRUE(boolean.Is(ValueKind::Object));
    EXPECT_STREQ(boolean.obj->className, "Boolean");
    ScriptValue o;
    JS_NewPlainObject(&o);
    EXPECT_EQ(New(Global("Object"), {o}).obj, o.obj);
    const ScriptValue plain = Call(Global("Object"), nullptr, {Null()});
    ASSERT_TRUE(plain.Is(ValueKind::Object));
    EXPECT_EQ(plain.obj->prototype, JS_ObjectPrototype);
}

TEST_F(StandardObjects, ObjectCalledAsAFunctionWrapsEachPrimitiveKind)
{
    ScriptValue int32, plain;
    ScriptValue_SetInt32(&int32, 9);
    JS_NewPlainObject(&plain);
    const struct
    {
        const char* what;
        ScriptValue value;
        const char* className;
        TBObjectBase* prototype;
    } rows[] = {
        {"a real", Real(5), "Number", JS_NumberPrototype},
        {"an int32", int32, "Number", JS_NumberPrototype},
        {"a text", Text("ab"), "String", JS_StringPrototype},
        {"a bool", Bool(false), "Boolean", JS_BooleanPrototype},
    };
    for (const auto& row : rows)
    {
        const ScriptValue made = Call(Global("Object"), nullptr, {row.value});
        EXPECT_EQ(TakeException(), "") << row.what;
        ASSERT_TRUE(made.Is(ValueKind::Object)) << row.what;
        EXPECT_STREQ(made.obj->className, row.className) << row.what;
        EXPECT_EQ(made.obj->prototype, row.prototype) << row.what;
    }
    // The wrappers hold the value they were made from.
    ScriptValue int32Number = Call(Global("Object"), nullptr, {int32});
    EXPECT_EQ(CallOn(int32Number, "valueOf").real, 9.0);
    EXPECT_EQ(TextOf(CallOn(Call(Global("Object"), nullptr, {Text("ab")}), "toString")), "ab");
    const ScriptValue falseValue = CallOn(Call(Global("Object"), nullptr, {Bool(false)}), "valueOf");
    EXPECT_TRUE(falseValue.Is(ValueKind::Bool) && falseValue.real == 0.0) << falseValue.kind;
    // An object is its own result.
    EXPECT_EQ(Call(Global("Object"), nullptr, {plain}).obj, plain.obj);
}

TEST_F(StandardObjects, ObjectCalledOnAKindOfNoScriptValueReportsItAndThrowsNothing)
{
    // Object (x) for a pointer and for an engine array: reported, no exception, no object.
    for (ValueKind kind : {ValueKind::Pointer, ValueKind::Array})
    {
        trap.Next();
        ScriptValue foreign;
        ScriptValue_SetKind(&foreign, kind);
        const ScriptValue made = Call(Global("Object"), nullptr, {foreign});
        const std::string expected = "Calling ToObject on an unhandled type " + std::to_string(int(kind));
        EXPECT_NE(trap.LastReport().find(expected), std::string::npos) << trap.LastReport();
        EXPECT_EQ(TakeException(), "") << int(kind);
        EXPECT_TRUE(made.Is(ValueKind::Undefined)) << int(kind);
    }
}

TEST_F(StandardObjects, ConstructingWhatIsNoConstructorThrowsByWhatItIs)
{
    ScriptValue unset, plain;
    ScriptValue_InitUnset(&unset);
    JS_NewPlainObject(&plain);
    const struct
    {
        ScriptValue constructor;
        const char* thrown;
    } cases[] = {
        {unset, "ReferenceError: Trying to find a constructor which does not exist"},
        {Real(3), "TypeError: Trying to construct something which isn't an object"},
        {Null(), "TypeError: Trying to construct something which isn't an object"},
        {plain, "TypeError: Trying to construct something that isn't a function"},
        {ObjectValue(nullptr), "TypeError: Trying to construct something that isn't a function"},
    };
    for (const auto& c : cases)
    {
        const ScriptValue made = New(c.constructor);
        EXPECT_EQ(TakeException(), c.thrown);
        EXPECT_TRUE(made.Is(ValueKind::Undefined)) << c.thrown;
    }
}

TEST_F(StandardObjects, ABuiltInMethodHasNoConstructor)
{
    New(Member("Object", "keys"), {});
    ASSERT_TRUE(JS_Exception.thrown);
    EXPECT_EQ(TakeException(), "TypeError: Trying to construct something that does not have a constructor");
}

// ---- Function, Boolean, Error ------------------------------------------------------------------

TEST_F(StandardObjects, ApplyPassesTheElementsOfAnObjectWithALength)
{
    ScriptValue list;
    TBObjectBase* l = JS_NewPlainObject(&list);
    l->AddReal("length", 2, 7);
    l->AddReal("0", 30, 7);
    l->AddReal("1", 12, 7);
    const ScriptValue sum = ScriptFunction("sum2");
    EXPECT_EQ(CallOn(sum, "apply", {Undefined(), list}).real, 42.0);
    // Undefined or null as the list: no arguments.
    const ScriptValue none = CallOn(sum, "apply", {Undefined(), Null()});
    EXPECT_FALSE(JS_Exception.thrown);
    (void)none;
    CallOn(sum, "apply", {Undefined(), Real(3)});
    EXPECT_EQ(TakeException(), "TypeError: Second argument to Function.prototype.apply is not an object");
    // Missing arguments read as undefined: no this and no list, so the global object and no
    // arguments.
    const ScriptValue thisOf = ScriptFunction("this_of");
    EXPECT_EQ(CallOn(thisOf, "apply", {}).obj, GlobalObject);
    EXPECT_FALSE(JS_Exception.thrown);
}

namespace
{
// A getter for an argument list's element 1: puts 5 in element 0 of the list it is read on.
void F_ReplaceFirstElement(ScriptValue* result, CInstance* self, CInstance*, int, ScriptValue*)
{
    ScriptValue five;
    ScriptValue_SetReal(&five, 5);
    JS_Put(JS_Self(self), &five, "0", false);
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, 1);
}
} // namespace

TEST_F(StandardObjects, ApplyPassesAnElementThatALaterElementsGetterReplaces)
{
    // Element 0 is a text only the list holds (long enough to have a block of its own);
    // reading element 1 replaces it, which releases the text. The function still receives the
    // text that element 0 held when it was read.
    const std::string own = "the first element's own text " + std::string(1000, 'x');
    ScriptValue list;
    TBObjectBase* l = JS_NewPlainObject(&list);
    l->AddReal("length", 2, 7);
    ScriptValue text;
    ScriptValue_MakeString(&text, own.c_str());
    l->AddValue("0", &text, 7);
    ScriptValue_Release(&text);
    l->AddObject("1", JS_MakeBuiltinAccessor(F_ReplaceFirstElement, nullptr), 7);
    const ScriptValue first = CallOn(ScriptFunction("first_of"), "apply", {Undefined(), list});
    EXPECT_EQ(TakeException(), "");
    EXPECT_EQ(TextOf(first), own);
    EXPECT_EQ(Get(list, "0").real, 5.0);
}

namespace
{
// The text the getter below hands out: each read gives a copy holding a reference of its own.
ScriptValue g_getterText;
void F_GetHeldText(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue_Release(result);
    ScriptValue::CopyConstruct(result, &g_getterText);
}

// A lastIndex getter: the text above for its first two reads, then a place past the end of
// any text searched, so that a global search ends. Its setter keeps nothing.
int g_lastIndexReads;
void F_GetLastIndexThenPastTheEnd(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue_Release(result);
    if (g_lastIndexReads++ < 2)
        ScriptValue::CopyConstruct(result, &g_getterText);
    else
        ScriptValue_SetReal(result, 100);
}
void F_IgnoreSet(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*) {}
} // namespace

TEST_F(StandardObjects, BuiltInsLetGoOfTheTextsGettersHandThem)
{
    // Each case reads properties whose getter hands out a copy of a text only the test holds;
    // once the built-in is done the text has the test's reference alone again.
    const struct
    {
        const char* what;
        const char* text;
        std::function<void(TBObjectBase* getter)> run;
        const char* exception;
    } cases[] = {
        {"apply reads the length and an element", "1",
         [this](TBObjectBase* getter)
         {
             ScriptValue list;
             TBObjectBase* l = JS_NewPlainObject(&list);
             l->AddObject("length", getter, 7);
             l->AddObject("0", getter, 7);
             CallOn(ScriptFunction("this_of"), "apply", {Undefined(), list});
         },
         ""},
        {"an error's toString reads name and message", "a name and a message",
         [this](TBObjectBase* getter)
         {
             const ScriptValue error = New(Global("Error"), {Text("m")});
             error.obj->AddObject("name", getter, 7);
             error.obj->AddObject("message", getter, 7);
             EXPECT_EQ(TextOf(CallOn(error, "toString")), "a name and a message: a name and a message");
         },
         ""},
        {"defineProperties reads a descriptor that is a text", "no descriptor",
         [this](TBObjectBase* getter)
         {
             ScriptValue target, props;
             JS_NewPlainObject(&target);
             JS_NewPlainObject(&props)->AddObject("x", getter, 7);
             Call(Member("Object", "defineProperties"), nullptr, {target, props});
         },
         "TypeError: NoMessage"},
        {"a RegExp's toString, construction and exec read source, global and lastIndex", "7",
         [this](TBObjectBase* getter)
         {
             // RegExp.prototype is a RegExp without properties of its own, so its reads reach
             // the getters put on it.
             const char* const names[] = {"source", "global", "lastIndex"};
             for (const char* name : names)
                 JS_RegExpPrototype->AddObject(name, getter, 7);
             const ScriptValue prototype = ObjectValue(JS_RegExpPrototype);
             EXPECT_EQ(TextOf(CallOn(prototype, "toString")), "/7/");
             EXPECT_EQ(TextOf(CallOn(New(Global("RegExp"), {prototype}), "toString")), "/7/");
             CallOn(prototype, "exec", {Text("x")});
             for (const char* name : names)
             {
                 ScriptValue deleted;
                 JS_DefaultDelete(JS_RegExpPrototype, &deleted, name, false);
             }
         },
         ""},
        {"Array's methods read a length and elements", "2",
         [this](TBObjectBase* getter)
         {
             // Each method runs on an object of its own whose length and two elements are
             // getters; the arrays slice and splice make let go of their copies at length 0.
             const struct
             {
                 const char* method;
                 std::vector<ScriptValue> args;
                 const char* text; // the result's text, or the joined array's ("" unchecked)
             } calls[] = {{"join", {}, "2,2"}, {"pop", {}, "2"},     {"shift", {}, "2"},
                          {"reverse", {}, ""}, {"slice", {}, "2,2"}, {"splice", {Real(0), Real(2)}, "2,2"}};
             for (const auto& call : calls)
             {
                 SCOPED_TRACE(call.method);
                 ScriptValue object;
                 TBObjectBase* o = JS_NewPlainObject(&object);
                 for (const char* name : {"length", "0", "1"})
                     o->AddObject(name, getter, 7);
                 std::vector<ScriptValue> args = call.args;
                 const ScriptValue method = Get(ObjectValue(JS_ArrayPrototype), call.method);
                 ScriptValue result;
                 ScriptValue_SetUndefined(&result);
                 JS_CallValue(o, &result, &method, static_cast<int>(args.size()),
                              args.empty() ? nullptr : args.data());
                 if (JS_IsArray(&result))
                 {
                     EXPECT_EQ(TextOf(CallOn(result, "join")), call.text);
                     const ScriptValue zero = Real(0);
                     JS_Put(result.obj, &zero, "length", false);
                 }
                 else if (*call.text)
                 {
                     EXPECT_EQ(TextOf(result), call.text);
                 }
                 ScriptValue_Release(&result);
             }
         },
         ""},
        {"a string's match reads the RegExp's global", "7",
         [this](TBObjectBase* getter)
         {
             JS_RegExpPrototype->AddObject("global", getter, 7);
             const ScriptValue matched =
                 CallOn(New(Global("String"), {Text("x")}), "match", {ObjectValue(JS_RegExpPrototype)});
             EXPECT_TRUE(matched.Is(ValueKind::Null));
             ScriptValue deleted;
             JS_DefaultDelete(JS_RegExpPrototype, &deleted, "global", false);
         },
         ""},
        {"a string's global match reads the RegExp's lastIndex after each match", "0",
         [this](TBObjectBase*)
         {
             g_lastIndexReads = 0;
             const ScriptValue regexp = New(Global("RegExp"), {Text(""), Text("g")});
             regexp.obj->AddObject("lastIndex",
                                   JS_MakeBuiltinAccessor(F_GetLastIndexThenPastTheEnd, F_IgnoreSet),
                                   JS_PROP_WRITABLE);
             const ScriptValue matched = CallOn(New(Global("String"), {Text("x")}), "match", {regexp});
             EXPECT_TRUE(JS_IsArray(&matched));
             EXPECT_GT(g_lastIndexReads, 2);
         },
         ""},
        {"the conversion of an object reads valueOf and toString", "not a method",
         [this](TBObjectBase* getter)
         {
             ScriptValue object;
             TBObjectBase* o = JS_NewPlainObject(&object);
             o->AddObject("valueOf", getter, 7);
             o->AddObject("toString", getter, 7);
             Call(Global("String"), nullptr, {object});
         },
         "TypeError: NoMessage"},
        {"Array's toString reads join and toLocaleString reads each element's method", "not a method",
         [this](TBObjectBase* getter)
         {
             auto arrayMethod = [this](TBObjectBase* on, const char* name)
             {
                 const ScriptValue method = Get(ObjectValue(JS_ArrayPrototype), name);
                 ScriptValue result;
                 ScriptValue_SetUndefined(&result);
                 JS_CallValue(on, &result, &method, 0, nullptr);
                 std::string text = TextOf(result);
                 ScriptValue_Release(&result);
                 return text;
             };
             ScriptValue object, element, list;
             TBObjectBase* o = JS_NewPlainObject(&object);
             o->AddObject("join", getter, 7);
             EXPECT_EQ(arrayMethod(o, "toString"), "[object Object]");
             JS_NewPlainObject(&element)->AddObject("toLocaleString", getter, 7);
             TBObjectBase* l = JS_NewPlainObject(&list);
             const ScriptValue one = Real(1);
             JS_Put(l, &one, "length", false);
             JS_Put(l, &element, "0", false);
             EXPECT_EQ(arrayMethod(l, "toLocaleString"), "");
         },
         ""},
        {"Object's toLocaleString reads toString", "not a method",
         [this](TBObjectBase* getter)
         {
             ScriptValue object;
             JS_NewPlainObject(&object)->AddObject("toString", getter, 7);
             CallOn(object, "toLocaleString");
         },
         "TypeError: NoMessage"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScriptValue_MakeString(&g_getterText, c.text);
        c.run(JS_MakeBuiltinAccessor(F_GetHeldText, nullptr));
        EXPECT_EQ(TakeException(), c.exception);
        EXPECT_EQ(g_getterText.str->refCount.load(), 1);
        ScriptValue_Release(&g_getterText);
    }
}

TEST_F(StandardObjects, MethodLookupsLeaveAValueThatIsNoMethodToTheObject)
{
    // The text of an object and the dispose lookups read "toString" and "dispose" as stored;
    // a text there (long enough to have a block of its own) is no method and keeps the
    // object's reference: after the work it has the test's and the object's references, or
    // the test's alone once the object itself is freed.
    int32_t stringId = -1;
    if (!Function_Find("string", &stringId))
    {
        Function_Math_Register();
        Function_Find("string", &stringId);
    }
    const struct
    {
        const char* what;
        const char* name;
        std::function<void(ScriptValue* object)> run;
        int references;
    } cases[] = {
        {"string() of the object", "toString",
         [stringId](ScriptValue* object)
         {
             ScriptValue* args[] = {object};
             ScriptValue result;
             ScriptValue_SetUndefined(&result);
             VM_CallBuiltin(nullptr, nullptr, &result, 1, stringId, args);
             EXPECT_EQ(TextOf(result), "");
             ScriptValue_Release(&result);
         },
         2},
        {"the collector's dispose lookup", "dispose",
         [](ScriptValue* object)
         {
             ScriptValue method;
             TBObjectBase_FindDisposeMethod(&method, object->obj);
             EXPECT_TRUE(method.Is(ValueKind::Unset));
         },
         2},
        {"freeing the object with dispose calls on", "dispose",
         [](ScriptValue* object)
         {
             const bool was = DisposeEnabled;
             DisposeEnabled = true;
             TBObjectBase_Free(object->obj, false);
             DisposeEnabled = was;
         },
         1},
    };
    const std::string own = "a value that is no method " + std::string(1000, 'x');
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScriptValue object, text;
        TBObjectBase* o = JS_NewPlainObject(&object);
        ScriptValue_MakeString(&text, own.c_str());
        o->AddValue(c.name, &text, 7);
        c.run(&object);
        EXPECT_EQ(TakeException(), "");
        EXPECT_EQ(text.str->refCount.load(), c.references);
        if (c.references == 2)
        {
            EXPECT_EQ(TextOf(Get(object, c.name)), own);
        }
        ScriptValue_Release(&text);
    }
}

namespace
{
void F_TextX(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*) { ScriptValue_MakeString(r, "x"); }

int g_disposeCalls = 0;
void F_CountDispose(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    ++g_disposeCalls;
    ScriptValue_SetUndefined(r);
}
} // namespace

TEST_F(StandardObjects, ACallableDisposeRunsOnlyWhileDisposeCallsAreSwitchedOn)
{
    // The collector's lookup finds the callable method; freeing the object calls it only while
    // dispose calls are switched on.
    g_disposeCalls = 0;
    ScriptValue method = ObjectValue(JS_MakeNativeFunction(F_CountDispose, 0));
    for (bool on : {false, true})
    {
        SCOPED_TRACE(on);
        ScriptValue value;
        TBObjectBase* object = JS_NewPlainObject(&value);
        object->AddValue("dispose", &method, 7);
        ScriptValue found;
        TBObjectBase_FindDisposeMethod(&found, object);
        EXPECT_TRUE(JS_IsCallable(&found));
        const bool was = DisposeEnabled;
        DisposeEnabled = on;
        TBObjectBase_Free(object, false);
        DisposeEnabled = was;
        EXPECT_EQ(g_disposeCalls, on ? 1 : 0);
    }
    EXPECT_EQ(TakeException(), "");
}

TEST_F(StandardObjects, AnObjectHeldTwiceInAnArrayIsPrintedOnce)
{
    // One text conversion prints each object at most once: the second element prints nothing.
    int32_t stringId = -1;
    if (!Function_Find("string", &stringId))
    {
        Function_Math_Register();
        Function_Find("string", &stringId);
    }
    ScriptValue object, method = ObjectValue(JS_MakeNativeFunction(F_TextX, 0));
    TBObjectBase* o = JS_NewPlainObject(&object);
    o->AddValue("toString", &method, 7);
    ScriptValue array;
    ScriptValue_SetUndefined(&array);
    ScriptValue_SetElement(&array, &object, 0);
    ScriptValue_SetElement(&array, &object, 1);
    ScriptValue* args[] = {&array};
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    VM_CallBuiltin(nullptr, nullptr, &result, 1, stringId, args);
    EXPECT_EQ(TakeException(), "");
    EXPECT_EQ(TextOf(result), "{ { x, },  }");
    for (ScriptValue* v : {&result, &array, &object, &method}) ScriptValue_Release(v);
}

// instanceof of a built-in constructor walks the value's prototype chain from its prototype: a
// constructor's own "prototype" object is no instance of it.
TEST_F(StandardObjects, InstanceofLooksForTheConstructorsPrototypeAboveTheValue)
{
    int32_t id = -1;
    ASSERT_TRUE(Function_Find("@@instanceof@@", &id));
    auto instanceOf = [&](ScriptValue value, const char* constructor)
    {
        ScriptValue function = Global(constructor);
        ScriptValue* args[] = {&function, &value};
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        VM_CallBuiltin(nullptr, nullptr, &result, 2, id, args);
        EXPECT_EQ(TakeException(), "") << constructor;
        return result.Is(ValueKind::Bool) && result.real != 0.0;
    };
    ScriptValue plain;
    JS_NewPlainObject(&plain);
    const ScriptValue array = ArrayOf({Real(1)});
    const struct
    {
        ScriptValue value;
        const char* constructor;
        bool expected;
    } cases[] = {
        {array, "Array", true},
        {array, "Object", true},
        {plain, "Array", false},
        {ObjectValue(JS_ArrayPrototype), "Array", false},
        {ObjectValue(JS_ArrayPrototype), "Object", true},
        {ObjectValue(JS_ObjectPrototype), "Object", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(instanceOf(c.value, c.constructor), c.expected) << c.constructor << " " << &c - cases;
}

// A built-in function object carries its argument count as its "length".
TEST_F(StandardObjects, BuiltInFunctionsHaveTheirLengths)
{
    const ScriptValue functionPrototype = ObjectValue(JS_FunctionPrototype);
    const struct
    {
        ScriptValue function;
        const char* name;
        double length;
    } cases[] = {
        {Member("Object", "create"), "Object.create", 2},
        {Member("Object", "getPrototypeOf"), "Object.getPrototypeOf", 1},
        {Member("Object", "defineProperty"), "Object.defineProperty", 3},
        {Get(functionPrototype, "call"), "Function.prototype.call", 1},
        {Get(functionPrototype, "toString"), "Function.prototype.toString", 0},
    };
    for (const auto& c : cases)
    {
        const ScriptValue length = Get(c.function, "length");
        EXPECT_TRUE(length.Is(ValueKind::Real)) << c.name;
        EXPECT_EQ(length.real, c.length) << c.name;
    }
}

TEST_F(StandardObjects, CallChoosesTheGlobalObjectOrAWrapperAsThis)
{
    const ScriptValue thisOf = ScriptFunction("this_of");
    EXPECT_EQ(CallOn(thisOf, "call", {Undefined()}).obj, GlobalObject);
    const ScriptValue wrapped = CallOn(thisOf, "call", {Real(5)});
    ASSERT_TRUE(wrapped.Is(ValueKind::Object));
    EXPECT_STREQ(wrapped.obj->className, "Number");
    // With no argument at all the this value reads as undefined.
    EXPECT_EQ(CallOn(thisOf, "call", {}).obj, GlobalObject);
    // The arguments after the this value are the call's own.
    EXPECT_EQ(CallOn(ScriptFunction("first_of"), "call", {Undefined(), Real(5), Real(6)}).real, 5.0);
}

TEST_F(StandardObjects, BindAdjustsTheLengthAndCallsTheTarget)
{
    const ScriptValue sum = ScriptFunction("sum2"); // "length" 3
    const ScriptValue two = CallOn(sum, "bind", {Undefined(), Real(1), Real(2)});
    // A bound function has no hooks of its own: its cells are read directly.
    auto own = [](const ScriptValue& f, const char* name) {
        ScriptValue out;
        JS_DefaultGetOwnProperty(f.obj, &out, name);
        return out;
    };
    EXPECT_EQ(own(two, "length").real, 1.0);
    const ScriptValue five = CallOn(sum, "bind", {Undefined(), Real(1), Real(2), Real(3), Real(4), Real(5)});
    EXPECT_EQ(own(five, "length").real, 0.0);
    const ScriptValue seven = CallOn(sum, "bind", {Undefined(), Real(7)});
    const ScriptValue bound = own(seven, "[[BoundArgs]]");
    ASSERT_TRUE(JS_IsArray(&bound));
    EXPECT_EQ(LengthOf(bound), 1);
    EXPECT_EQ(Element(bound, 0).real, 7.0);
    // The bound arguments come before the call's own.
    EXPECT_EQ(Call(seven, nullptr, {Real(35)}).real, 42.0);
    const ScriptValue firstOfSeven = CallOn(ScriptFunction("first_of"), "bind", {Undefined(), Real(7)});
    EXPECT_EQ(Call(firstOfSeven, nullptr, {Real(35)}).real, 7.0);
    // The target's named own properties are copied.
    const ScriptValue tagged = ScriptFunction("sum2");
    tagged.obj->AddReal("tag", 4, JS_PROP_ALL);
    EXPECT_EQ(own(CallOn(tagged, "bind", {Undefined()}), "tag").real, 4.0);
    // bind with no argument at all: no bound this, no bound arguments, the whole "length".
    const ScriptValue bare = CallOn(ScriptFunction("this_of"), "bind", {});
    EXPECT_FALSE(JS_Exception.thrown);
    EXPECT_EQ(own(bare, "length").real, 0.0);
    EXPECT_EQ(Call(bare, nullptr).obj, GlobalObject);
    EXPECT_EQ(own(CallOn(sum, "bind", {}), "length").real, 3.0);
    // "caller" throws when its getter runs.
    const ScriptValue caller = own(seven, "caller");
    ASSERT_TRUE(JS_IsAccessorPair(&caller));
    ScriptValue read;
    ScriptValue_SetUndefined(&read);
    JS_CallGetter(seven.obj, &read, &caller);
    EXPECT_EQ(TakeException(), "TypeError: NoMessage");
}

TEST_F(StandardObjects, ABoundFunctionRunsWithItsBoundThisWhateverSelfTheCallerPasses)
{
    const ScriptValue target = New(Global("Object"));
    const ScriptValue other = New(Global("Object"));
    const ScriptValue bound = CallOn(ScriptFunction("this_of"), "bind", {target});
    ASSERT_TRUE(bound.Is(ValueKind::Object));
    for (TBObjectBase* self : {static_cast<TBObjectBase*>(nullptr), other.obj, GlobalObject})
        EXPECT_EQ(Call(bound, self).obj, target.obj);
    EXPECT_FALSE(JS_Exception.thrown);
}

TEST_F(StandardObjects, BytecodeCallsABoundFunctionThroughItsValue)
{
    const ScriptValue seven = CallOn(ScriptFunction("sum2"), "bind", {Undefined(), Real(7)});
    const int32_t global = Code_Variable_FindGlobal("bound_sum");
    ASSERT_GE(global, 0);
    Variable_Global_Set(VARIABLE_SLOT_GAME_BASE + global, ARRAY_INDEX_NONE, &seven);
    RuntimeErrorTrap trap;
    ScriptValue result = bytecode->Run("call_bound");
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    ASSERT_TRUE(result.Is(ValueKind::Real)) << static_cast<int>(result.Kind());
    EXPECT_EQ(result.real, 42.0); // the bound 7 before the call's own 35
    ScriptValue_Release(&result);
}

// A function of the standard objects, which no row of the built-in table holds, called from
// bytecode through its value runs with the call's arguments and gives its result.
TEST_F(StandardObjects, BytecodeCallsAStandardFunctionThroughItsValue)
{
    RuntimeErrorTrap trap;
    ScriptValue result = bytecode->Run("call_max");
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    ASSERT_TRUE(result.Is(ValueKind::Real)) << static_cast<int>(result.Kind());
    EXPECT_EQ(result.real, 9.0);
    ScriptValue_Release(&result);
}

TEST_F(StandardObjects, FunctionToStringOfABuiltInAndOfFunctionPrototype)
{
    const ScriptValue keys = Member("Object", "keys");
    const std::string text = TextOf(CallOn(keys, "toString"));
    EXPECT_EQ(text.rfind("function ", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 5), "() {}");
    Call(Get(ObjectValue(JS_FunctionPrototype), "toString"), JS_FunctionPrototype);
    EXPECT_EQ(TakeException(), "TypeError: NoMessage");
    // Function.prototype itself yields undefined; Function leaves the result alone.
    EXPECT_TRUE(Call(ObjectValue(JS_FunctionPrototype), nullptr).Is(ValueKind::Undefined));
}

TEST_F(StandardObjects, BooleanCallsAndObjects)
{
    const ScriptValue boolean = Global("Boolean");
    const ScriptValue zero = Call(boolean, nullptr, {Real(0)});
    EXPECT_TRUE(zero.Is(ValueKind::Bool));
    EXPECT_EQ(zero.real, 0.0);
    EXPECT_EQ(Call(boolean, nullptr, {Text("x")}).real, 1.0);
    const ScriptValue object = New(boolean, {Bool(false)});
    ASSERT_TRUE(object.Is(ValueKind::Object));
    EXPECT_STREQ(object.obj->className, "Boolean");
    const ScriptValue value = CallOn(object, "valueOf");
    EXPECT_TRUE(value.Is(ValueKind::Bool));
    EXPECT_EQ(value.real, 0.0);
    EXPECT_EQ(TextOf(CallOn(ObjectValue(JS_BooleanPrototype), "toString")), "false");
    EXPECT_EQ(TextOf(CallOn(New(boolean, {Bool(true)}), "toString")), "true");
    Call(Get(ObjectValue(JS_BooleanPrototype), "toString"), JS_ObjectPrototype);
    EXPECT_EQ(TakeException(), "TypeError: Boolean.toString : object is not a Boolean");
}

TEST_F(StandardObjects, BooleanCalledOnEachKindOfValue)
{
    ScriptValue int32Zero, int32, int64Zero, int64, pointer, plain;
    ScriptValue_SetInt32(&int32Zero, 0);
    ScriptValue_SetInt32(&int32, -3);
    ScriptValue_SetInt64(&int64Zero, 0);
    ScriptValue_SetInt64(&int64, int64_t{1} << 40); // no bit in the low 32
    ScriptValue_SetKind(&pointer, ValueKind::Pointer);
    JS_NewPlainObject(&plain);
    const struct
    {
        const char* what;
        ScriptValue value;
        bool expected;
        const char* reported; // nullptr: no runtime error
    } rows[] = {
        {"int32 0", int32Zero, false, nullptr},
        {"int32 -3", int32, true, nullptr},
        {"int64 0", int64Zero, false, nullptr},
        {"int64 2^40", int64, true, nullptr},
        {"undefined", Undefined(), false, nullptr},
        {"null", Null(), false, nullptr},
        {"NaN", Real(std::nan("")), false, nullptr},
        {"the empty text", Text(""), false, nullptr},
        {"an object", plain, true, nullptr},
        {"a pointer", pointer, false, "unhandled type (3) for JS_ToBoolean"},
    };
    for (const auto& row : rows)
    {
        trap.Next();
        const ScriptValue r = Call(Global("Boolean"), nullptr, {row.value});
        EXPECT_TRUE(r.Is(ValueKind::Bool)) << row.what;
        EXPECT_EQ(r.real != 0.0, row.expected) << row.what;
        if (row.reported)
        {
            EXPECT_NE(trap.LastReport().find(row.reported), std::string::npos) << trap.LastReport();
        }
        else
        {
            EXPECT_FALSE(trap.Reported()) << row.what << ": " << trap.LastReport();
        }
    }
}

TEST_F(StandardObjects, ErrorKindsAndTheirText)
{
    const ScriptValue error = New(Global("TypeError"), {Text("bad")});
    ASSERT_TRUE(error.Is(ValueKind::Object));
    EXPECT_STREQ(error.obj->className, "Error");
    EXPECT_EQ(TextOf(Get(error, "name")), "TypeError");
    EXPECT_EQ(error.obj->prototype, JS_TypeErrorPrototype);
    EXPECT_EQ(JS_TypeErrorPrototype->prototype, JS_ErrorPrototype);
    EXPECT_EQ(TextOf(CallOn(error, "toString")), "TypeError: bad");
    EXPECT_EQ(TextOf(CallOn(Call(Global("RangeError"), nullptr), "toString")), "RangeError");
    // An empty name shows the message alone (an error's own name is read-only to a put).
    const ScriptValue unnamed = New(Global("Error"), {Text("only the message")});
    unnamed.obj->AddString("name", "", JS_PROP_ALL);
    EXPECT_EQ(TextOf(CallOn(unnamed, "toString")), "only the message");
    Call(Get(ObjectValue(JS_ErrorPrototype), "toString"), JS_ErrorPrototype);
    EXPECT_EQ(TakeException(), "TypeError: NoMessage");
    // The runtime's own throws use the kinds' prototypes.
    JS_ThrowRangeError("NoMessage");
    ASSERT_TRUE(JS_Exception.current.Is(ValueKind::Object));
    EXPECT_EQ(JS_Exception.current.obj->prototype, JS_RangeErrorPrototype);
    JS_ResetExceptionState();
}

TEST_F(StandardObjects, AnErrorConstructorReadsItsMessageAsABuiltInsStringArgument)
{
    // The engine's text of the argument, not the script conversion: a fraction with two
    // decimals, a bool as 1; undefined is no text and is reported.
    const struct
    {
        ScriptValue argument;
        const char* message;
        bool reported;
    } cases[] = {
        {Real(1.5), "1.50", false}, {Bool(true), "1", false}, {Real(7), "7", false},
        {Text("bad"), "bad", false}, {Undefined(), "", true},
    };
    for (const auto& c : cases)
    {
        trap.Next();
        const ScriptValue error = New(Global("Error"), {c.argument});
        ASSERT_TRUE(error.Is(ValueKind::Object)) << c.message;
        EXPECT_EQ(TextOf(Get(error, "message")), c.message);
        EXPECT_EQ(trap.Reported(), c.reported) << c.message;
        if (c.reported)
        {
            EXPECT_NE(trap.LastReport().find("expecting a String"), std::string::npos);
        }
    }
}

// ---- Global functions ------------------------------------------------------------------------

struct ParseCase
{
    const char* text;
    double radix; // NaN: no radix argument
    double expected; // NaN expected when NaN
};

TEST_F(StandardObjects, ParseIntCases)
{
    const double none = std::nan("");
    const ParseCase cases[] = {
        {"  12px", none, 12},     {"-0x1A", none, -26},    {"0x1A", 10, 0},         {"z", 36, 35},
        {"12", 1, none},          {"12", 37, none},        {"\x0b" "12", none, none}, {"4294967297", none, 1},
        {"", none, none},         {"+", none, none},       {"2147483648", none, -2147483648.0},
        {"+12", none, 12},        {"0", 1, none},          {"0x1A", 16, 26},        {"0X1A", none, 26},
        {"0x1A", 0, 26},          {"Ff", 16, 255},
    };
    for (const ParseCase& c : cases)
    {
        std::vector<ScriptValue> args{Text(c.text)};
        if (!std::isnan(c.radix)) args.push_back(Real(c.radix));
        const ScriptValue r = Call(Global("parseInt"), nullptr, args);
        ASSERT_TRUE(r.Is(ValueKind::Real)) << c.text;
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(r.real)) << c.text << " radix " << c.radix;
        else
            EXPECT_EQ(r.real, c.expected) << c.text << " radix " << c.radix;
    }
}

TEST_F(StandardObjects, ParseFloatAndIsNaN)
{
    const struct
    {
        const char* text;
        double expected;
    } cases[] = {{"3.5e2x", 350}, {".5", 0.5}, {"-Infinity", -INFINITY}, {"0x10", 16}, {"1e999", NAN}, {"x", NAN},
                 {"nan", NAN},     {"-NaN(1)", NAN}, {"\x0b" "12", NAN}, {" \t\n\f\r12", 12},
                 // An underflow keeps its tiny or zero result.
                 {"1e-400", 0},    {"4e-320", 4e-320}};
    for (const auto& c : cases)
    {
        const ScriptValue r = Call(Global("parseFloat"), nullptr, {Text(c.text)});
        uint64_t bits;
        std::memcpy(&bits, &r.real, sizeof bits);
        if (std::isnan(c.expected))
            EXPECT_EQ(bits, 0x7FFFFFFFFFFFFFFFull) << c.text; // the runtime's one NaN
        else
            EXPECT_EQ(r.real, c.expected) << c.text;
    }
    EXPECT_EQ(Call(Global("isNaN"), nullptr, {Text(" ")}).real, 0.0);
    EXPECT_EQ(Call(Global("isNaN"), nullptr, {Text("abc")}).real, 1.0);
    EXPECT_EQ(Call(Global("isNaN"), nullptr, {}).real, 1.0);
    EXPECT_EQ(Call(Global("isFinite"), nullptr, {Real(INFINITY)}).real, 0.0);
    Call(Global("decodeURI"), nullptr, {Text("a")});
    EXPECT_EQ(TakeException(), "ReferenceError: unimplemented function");
}

TEST_F(StandardObjects, GlobalFunctionsConvertTheirArguments)
{
    // No argument at all: NaN.
    for (const char* name : {"parseInt", "parseFloat"})
    {
        const ScriptValue r = Call(Global(name), nullptr, {});
        EXPECT_TRUE(r.Is(ValueKind::Real) && std::isnan(r.real)) << name;
    }
    // The radix goes through the integer conversion: a text radix counts, 2^32 + 16 is 16.
    EXPECT_EQ(Call(Global("parseInt"), nullptr, {Text("ff"), Text("16")}).real, 255.0);
    EXPECT_EQ(Call(Global("parseInt"), nullptr, {Text("ff"), Real(4294967312.0)}).real, 255.0);
    // A minus sign before zero still gives +0: the sign is applied in 32-bit integers.
    const ScriptValue zero = Call(Global("parseInt"), nullptr, {Text("-0")});
    EXPECT_EQ(zero.real, 0.0);
    EXPECT_FALSE(std::signbit(zero.real));
    // isNaN and isFinite convert a text; the largest finite number is finite.
    const struct
    {
        const char* name;
        ScriptValue argument;
        double expected;
    } predicates[] = {
        {"isFinite", Text("12"), 1.0},    {"isFinite", Real(1e308), 1.0}, {"isFinite", Real(-1e308), 1.0},
        {"isFinite", Real(NAN), 0.0},     {"isFinite", Real(-INFINITY), 0.0}, {"isFinite", Text("x"), 0.0},
        {"isNaN", Text("12"), 0.0},       {"isNaN", Real(1e308), 0.0},
    };
    for (const auto& p : predicates)
    {
        const ScriptValue r = Call(Global(p.name), nullptr, {p.argument});
        EXPECT_TRUE(r.Is(ValueKind::Bool)) << p.name << " " << p.expected;
        EXPECT_EQ(r.real, p.expected) << p.name << " " << TextOf(p.argument) << " " << p.argument.real;
    }
    // An argument that cannot become a text: the TypeError, and the result left as it was.
    ScriptValue opaque;
    TBObjectBase* o = JS_NewPlainObject(&opaque);
    o->AddReal("toString", 5, 7);
    o->AddReal("valueOf", 5, 7);
    for (const char* name : {"parseInt", "parseFloat"})
    {
        const ScriptValue r = Call(Global(name), nullptr, {opaque});
        EXPECT_EQ(TakeException(), std::string("TypeError: ") + name + " expects a string as the first argument");
        EXPECT_TRUE(r.Is(ValueKind::Undefined)) << name;
    }
}

TEST_F(StandardObjects, GlobalFunctionsAndPnFunctionsHaveTheirAttributes)
{
    // The global functions are writable and configurable, not enumerable; pn's built-ins are
    // enumerable only.
    const struct
    {
        ScriptValue holder;
        const char* name;
        bool enumerable, writable, configurable;
    } cases[] = {
        {ObjectValue(GlobalObject), "parseInt", false, true, true},
        {ObjectValue(GlobalObject), "encodeURIComponent", false, true, true},
        {Global("pn"), "t_five", true, false, false},
    };
    const ScriptValue getDescriptor = Member("Object", "getOwnPropertyDescriptor");
    for (const auto& c : cases)
    {
        const ScriptValue descriptor = Call(getDescriptor, nullptr, {c.holder, Text(c.name)});
        ASSERT_TRUE(descriptor.Is(ValueKind::Object)) << c.name;
        EXPECT_EQ(Get(descriptor, "enumerable").real, c.enumerable ? 1.0 : 0.0) << c.name;
        EXPECT_EQ(Get(descriptor, "writable").real, c.writable ? 1.0 : 0.0) << c.name;
        EXPECT_EQ(Get(descriptor, "configurable").real, c.configurable ? 1.0 : 0.0) << c.name;
    }
    // Each of the four placeholders raises the ReferenceError.
    for (const char* name : {"decodeURI", "decodeURIComponent", "encodeURI", "encodeURIComponent"})
    {
        Call(Global(name), nullptr, {Text("a")});
        EXPECT_EQ(TakeException(), "ReferenceError: unimplemented function") << name;
    }
}

TEST_F(StandardObjects, GlobalValuesAreFixed)
{
    const ScriptValue nan = Global("NaN");
    uint64_t bits;
    std::memcpy(&bits, &nan.real, sizeof bits);
    EXPECT_EQ(bits, 0x7FFFFFFFFFFFFFFFull);
    EXPECT_EQ(Global("global").obj, GlobalObject);
    EXPECT_EQ(Global("pn").obj, JS_PnObject);
    EXPECT_EQ(Get(Global("pn"), "global").kind, VALUE_KIND_UNSET);
}

TEST_F(StandardGlobalStores, AssigningTheGlobalValuePropertiesChangesNothing)
{
    int n = 0;
    trap.Next();
    for (const GlobalStoreCase& c : GLOBAL_STORE_CASES)
    {
        const ScriptValue before = Global(c.name);
        ScriptValue read = bytecode->Run("store" + std::to_string(n++));
        EXPECT_FALSE(trap.Reported()) << c.name << ": " << trap.LastReport();
        trap.Next();
        const ScriptValue after = Global(c.name);
        if (c.fixed)
        {
            EXPECT_EQ(after.kind, before.kind) << c.name;
            EXPECT_EQ(after.i64, before.i64) << c.name; // NaN's bits too
            EXPECT_EQ(read.kind, before.kind) << c.name;
            EXPECT_EQ(read.i64, before.i64) << c.name;
        }
        else
        {
            EXPECT_TRUE(after.Is(ValueKind::Real) && after.real == 5.0) << c.name;
            EXPECT_EQ(read.real, 5.0) << c.name;
        }
        ScriptValue_Release(&read);
    }
    const ScriptValue five = Real(5);
    // The object runtime's own put: refused, and with the throw flag a TypeError.
    for (const char* name : {"undefined", "NaN", "Infinity"})
    {
        EXPECT_FALSE(JS_CanPut(GlobalObject, name)) << name;
        JS_Put(GlobalObject, &five, name, false);
        EXPECT_FALSE(JS_Exception.thrown) << name;
        JS_Put(GlobalObject, &five, name, true);
        EXPECT_EQ(TakeException(), "TypeError: NoMessage") << name;
        EXPECT_NE(Global(name).real, 5.0) << name;
    }
    EXPECT_TRUE(Global("undefined").Is(ValueKind::Undefined));
}

TEST_F(StandardObjects, ABuiltInNoGlobalNamesIsFoundOnPnThroughTheScopeChain)
{
    // t_five is a built-in of the test table; no global variable holds it.
    ScriptValue found = bytecode->Run("read");
    ASSERT_TRUE(found.Is(ValueKind::Object));
    const ScriptValue onPn = Get(Global("pn"), "t_five");
    ASSERT_TRUE(onPn.Is(ValueKind::Object));
    EXPECT_EQ(found.obj, onPn.obj);
}

namespace
{
// A load whose constant table holds a constant of the test's own and one named "global".
class PnConstants : public StandardObjectsTest
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(Constant_Count(), 0); // the table is this test's alone
        Constant_AddReal("t_pn_seven", 7);
        Constant_AddReal("global", 1);
        Load();
    }
    void TearDown() override
    {
        StandardObjectsTest::TearDown();
        Constant_Release();
    }
};
} // namespace

TEST_F(PnConstants, PnHoldsTheConstantsButGlobal)
{
    const ScriptValue pn = Global("pn");
    const ScriptValue seven = Get(pn, "t_pn_seven");
    EXPECT_TRUE(seven.Is(ValueKind::Real) && seven.real == 7.0) << seven.kind;
    // The constant named "global" is not copied: "global" stays the global object's own.
    EXPECT_EQ(Get(pn, "global").kind, VALUE_KIND_UNSET);
    EXPECT_EQ(Global("global").obj, GlobalObject);
}

// ---- Comparison through bytecode ------------------------------------------------------------------

TEST_F(StandardObjects, EqualityAndRelationsThroughBytecode)
{
    int n = 0;
    trap.Next();
    for (const CompareCase& c : COMPARE_CASES)
    {
        ScriptValue r = bytecode->Run("c" + std::to_string(n++));
        EXPECT_FALSE(trap.Reported()) << c.set << ": " << trap.LastReport();
        trap.Next();
        EXPECT_TRUE(r.Is(ValueKind::Bool)) << c.left << " " << c.set;
        EXPECT_EQ(r.real != 0.0, c.expected) << c.left << " / " << c.right << " " << c.set;
    }
}

// An operand the runtime could not find: a call whose result is left unset, as the read of a
// missing name leaves it.
namespace
{
void F_t_unset_operand(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue_InitUnset(result);
}

struct UnsetCompareCase
{
    const char* set;
    bool leftUnset; // else the right operand is the unset one
    const char* thrown;
};
const UnsetCompareCase UNSET_COMPARE_CASES[] = {
    {"set.v.v 11", true, "ReferenceError: could not find variable before 'in'"},
    {"set.v.v 11", false, "ReferenceError: could not find variable after 'in'"},
    {"set.v.v 12", true, "ReferenceError: could not find variable before comparison"},
    {"set.v.v 13", false, "ReferenceError: could not find variable after comparison"},
    {"set.v.v 14", true, "ReferenceError: could not find variable before '==='/'!=='"},
    {"set.v.v 14", false, "ReferenceError: could not find variable after '==='/'!=='"},
    {"set.v.v 15", true, "ReferenceError: could not find variable before '==='/'!=='"},
    {"set.v.v 15", false, "ReferenceError: could not find variable after '==='/'!=='"},
};


std::string UnsetCompareSource()
{
    std::string source;
    int n = 0;
    for (const UnsetCompareCase& c : UNSET_COMPARE_CASES)
    {
        const std::string unset = "call.i t_unset_operand 0", real = "push.d 1\n    conv.d.v";
        source += ".code u" + std::to_string(n++) + "\n    " + (c.leftUnset ? unset : real) + "\n    " +
                  (c.leftUnset ? real : unset) + "\n    " + c.set + "\n    conv.b.v\n    ret.v\n";
    }
    return source;
}

class StandardUnsetCompares : public StandardObjectsTest
{
  protected:
    void SetUp() override
    {
        int32_t id = -1;
        if (!Function_Find("t_unset_operand", &id)) Function_Add("t_unset_operand", F_t_unset_operand, 0, false);
        Load(UnsetCompareSource());
    }
};
} // namespace

TEST_F(StandardUnsetCompares, AComparisonWithAnOperandNotFoundThrowsTheOperatorsReferenceError)
{
    int n = 0;
    for (const UnsetCompareCase& c : UNSET_COMPARE_CASES)
    {
        SCOPED_TRACE(std::string(c.set) + (c.leftUnset ? " left" : " right"));
        bytecode->Run("u" + std::to_string(n++));
        EXPECT_EQ(TakeException(), c.thrown) << trap.LastReport();
        trap.Next();
    }
}

// An operand that gives no primitive: an object whose valueOf and toString both give the object
// itself (the source's first script).
namespace
{
const char* const SELF_GIVING_OBJECT = R"(push.i 100000
    conv.i.v
    call.i @@script_ref@@ 1
    push.s "toString"
    conv.s.v
    push.i 100000
    conv.i.v
    call.i @@script_ref@@ 1
    push.s "valueOf"
    conv.s.v
    call.i @@NewObject@@ 4)";

struct FailedCompareCase
{
    const char* left;
    const char* right;
    const char* set;
    const char* thrown;
};
const FailedCompareCase FAILED_COMPARE_CASES[] = {
    {"SELF_GIVING", "push.d 1", "set.d.v 12", "TypeError: Failed to convert left-hand-side of == to a primitive."},
    {"SELF_GIVING", "push.s \"x\"", "set.s.v 12", "TypeError: Failed to convert left-hand-side of == to a primitive."},
    {"push.d 1", "SELF_GIVING", "set.v.d 12", "TypeError: Failed to convert right-hand-side of == to a primitive."},
    {"push.s \"x\"", "SELF_GIVING", "set.v.s 13", "TypeError: Failed to convert right-hand-side of == to a primitive."},
    // A bool becomes a number first; the object on the other side still has no primitive.
    {"push.b true", "SELF_GIVING", "set.v.b 12", "TypeError: Failed to convert right-hand-side of == to a primitive."},
    // The relations throw one text whichever side fails.
    {"SELF_GIVING", "push.d 1", "set.d.v 7", "TypeError: Comparison failed to convert left argument to primitive value."},
    {"push.d 1", "SELF_GIVING", "set.v.d 7", "TypeError: Comparison failed to convert left argument to primitive value."},
    {"push.d 1", "SELF_GIVING", "set.v.d 8", "TypeError: Comparison failed to convert left argument to primitive value."},
    {"SELF_GIVING", "push.d 1", "set.d.v 10", "TypeError: Comparison failed to convert left argument to primitive value."},
};

// Operands of a kind that is no script value (a pointer, from t_pointer_operand): equality
// has no rule for them, not even against their own kind; a relation cannot make a primitive.
void F_t_pointer_operand(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue_SetKind(result, ValueKind::Pointer);
}
struct ForeignCompareCase
{
    const char* left;
    const char* right;
    const char* set;
    const char* thrown;   // "" for none
    const char* reported; // nullptr for no runtime error
};
const ForeignCompareCase FOREIGN_COMPARE_CASES[] = {
    {"POINTER", "POINTER", "set.v.v 12", "", nullptr},
    {"POINTER", "POINTER", "set.v.v 14", "", nullptr},
    {"push.d 1", "POINTER", "set.v.d 12", "", nullptr},
    {"push.d 1", "POINTER", "set.v.d 7", "TypeError: Comparison failed to convert left argument to primitive value.",
     "unhandled type for F_JS_ToPrimitive (3)"},
};

std::string FailedCompareSource()
{
    std::string source = ".code gives_itself\n.script gives_itself\n    call.i @@This@@ 0\n    ret.v\n";
    int n = 0;
    for (const FailedCompareCase& c : FAILED_COMPARE_CASES)
        source += ".code f" + std::to_string(n++) + "\n    " + c.left + "\n    " + c.right + "\n    " + c.set +
                  "\n    conv.b.v\n    ret.v\n";
    n = 0;
    for (const ForeignCompareCase& c : FOREIGN_COMPARE_CASES)
        source += ".code p" + std::to_string(n++) + "\n    " + c.left + "\n    " + c.right + "\n    " + c.set +
                  "\n    conv.b.v\n    ret.v\n";
    return ReplaceAll(ReplaceAll(source, "SELF_GIVING", SELF_GIVING_OBJECT), "POINTER", "call.i t_pointer_operand 0");
}

class StandardFailedCompares : public StandardObjectsTest
{
  protected:
    void SetUp() override
    {
        int32_t id = -1;
        if (!Function_Find("t_pointer_operand", &id)) Function_Add("t_pointer_operand", F_t_pointer_operand, 0, false);
        Load(FailedCompareSource());
    }
};
} // namespace

TEST_F(StandardFailedCompares, AnOperandWithoutPrimitiveThrowsTheComparisonsTypeError)
{
    int n = 0;
    for (const FailedCompareCase& c : FAILED_COMPARE_CASES)
    {
        SCOPED_TRACE(std::string(c.left) + " / " + c.right + " " + c.set);
        ScriptValue r = bytecode->Run("f" + std::to_string(n++));
        EXPECT_EQ(TakeException(), c.thrown) << trap.LastReport();
        EXPECT_FALSE(r.Is(ValueKind::Bool) && r.real != 0.0) << r.kind;
        ScriptValue_Release(&r);
        trap.Next();
    }
}

// ---- JSON and reload -----------------------------------------------------------------------------

TEST_F(StandardObjects, JsonEncodeOfAMapWritesAScriptObjectsMembers)
{
    ScriptValue o;
    TBObjectBase* object = JS_NewPlainObject(&o);
    object->AddReal("a", 1, 7);
    object->AddString("b", "two", 7);
    object->AddReal("hidden", 3, 6);
    auto member = [](json_object* json, const char* name) {
        json_object* m = nullptr;
        return json_object_object_get_ex(json, name, &m) ? m : nullptr;
    };
    json_object* json = JS_ObjectToJSON(&o);
    ASSERT_NE(json, nullptr);
    EXPECT_EQ(json_object_object_length(json), 2);
    EXPECT_EQ(json_object_get_double(member(json, "a")), 1.0);
    EXPECT_STREQ(json_object_get_string(member(json, "b")), "two");
    json_object_put(json);
    // An object that holds itself writes the inner occurrence as null.
    object->AddObject("self", object, 7);
    json = JS_ObjectToJSON(&o);
    ASSERT_NE(json, nullptr);
    json_object* self = nullptr;
    EXPECT_TRUE(json_object_object_get_ex(json, "self", &self));
    EXPECT_EQ(self, nullptr);
    json_object_put(json);
}

TEST_F(StandardObjects, AReloadBuildsNewStandardObjects)
{
    bytecode.reset();
    TestScriptObjects_FreeAll();
    EXPECT_EQ(JS_ObjectPrototype, nullptr);
    EXPECT_EQ(JS_ArrayPrototype, nullptr);
    Load(Source());
    ASSERT_NE(JS_ObjectPrototype, nullptr);
    // Every well-known pointer names an object of this load: the global object reaches them.
    EXPECT_EQ(Global("Object").obj->prototype, JS_FunctionPrototype);
    EXPECT_EQ(JS_FunctionPrototype->prototype, JS_ObjectPrototype);
    EXPECT_EQ(JS_InternalSlotObject(Global("Array").obj, JS_SLOT_PROTOTYPE), JS_ArrayPrototype);
    EXPECT_EQ(GlobalObject->prototype, JS_ObjectPrototype);
}

TEST_F(StandardFailedCompares, OperandsOfNoScriptKindAreEqualToNothing)
{
    int n = 0;
    for (const ForeignCompareCase& c : FOREIGN_COMPARE_CASES)
    {
        SCOPED_TRACE(std::string(c.left) + " / " + c.right + " " + c.set);
        trap.Next();
        ScriptValue r = bytecode->Run("p" + std::to_string(n++));
        EXPECT_EQ(TakeException(), c.thrown);
        if (c.reported)
        {
            EXPECT_NE(trap.LastReport().find(c.reported), std::string::npos) << trap.LastReport();
        }
        else
        {
            EXPECT_FALSE(trap.Reported()) << trap.LastReport();
            EXPECT_TRUE(r.Is(ValueKind::Bool)) << r.kind;
        }
        EXPECT_FALSE(r.Is(ValueKind::Bool) && r.real != 0.0);
        ScriptValue_Release(&r);
    }
}

// ---- defineProperties in a script's try ----------------------------------------------------------

namespace
{
// try { t_define_in_try() } catch (e) { caught = e }: the catch block starts at byte 56.
const std::string DEFINE_IN_TRY = AsmTryCatch("main", "    call.i t_define_in_try 0\n    popz.v", 56);

// What t_define_in_try defines on, and with.
ScriptValue s_defineTestTarget{}, s_defineTestProperties{};
void F_t_define_in_try(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue defineProperties;
    JS_GetPropertyValue(GlobalObject, &defineProperties, "Object");
    JS_GetPropertyValue(defineProperties.obj, &defineProperties, "defineProperties");
    ScriptValue args[] = {s_defineTestTarget, s_defineTestProperties};
    ScriptValue_SetUndefined(r);
    JS_CallValue(nullptr, r, &defineProperties, 2, args);
}
// A getter that throws a TypeError.
void F_DefineTestThrowingGetter(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    JS_ThrowTypeError("descriptor getter");
}

class StandardDefineInTry : public StandardObjectsTest
{
  protected:
    void SetUp() override
    {
        int32_t id = -1;
        if (!Function_Find("t_define_in_try", &id)) Function_Add("t_define_in_try", F_t_define_in_try, 0, false);
        Load(DEFINE_IN_TRY);
    }
    void TearDown() override
    {
        ScriptValue_InitUnset(&s_defineTestTarget);
        ScriptValue_InitUnset(&s_defineTestProperties);
        StandardObjectsTest::TearDown();
    }
};
} // namespace

TEST_F(StandardDefineInTry, ADescriptorWhoseReadThrowsDefinesNothing)
{
    // Properties with plain descriptors and one read through a getter that throws: the
    // descriptors are all read before any is defined, so the throw leaves the target without
    // any of them, and the script's catch takes the getter's error.
    ScriptValue descriptor, getter, getterDescriptor;
    JS_NewPlainObject(&descriptor)->AddReal("value", 1, JS_PROP_ALL);
    JS_NewBuiltinFunction(&getter, F_DefineTestThrowingGetter, 0);
    TBObjectBase* g = JS_NewPlainObject(&getterDescriptor);
    g->AddValue("get", &getter, JS_PROP_ALL);
    g->AddBool("enumerable", true, JS_PROP_ALL); // a descriptor list's names are its enumerable ones
    TBObjectBase* props = JS_NewPlainObject(&s_defineTestProperties);
    const char* const names[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
    for (const char* name : names)
        props->AddValue(name, &descriptor, JS_PROP_ALL);
    Call(Member("Object", "defineProperty"), nullptr, {s_defineTestProperties, Text("thrower"), getterDescriptor});
    ASSERT_EQ(TakeException(), "");
    JS_NewPlainObject(&s_defineTestTarget);
    const ScriptValue nothing = Undefined();
    Variable_Global_Set(VARIABLE_SLOT_GAME_BASE + Code_Variable_FindGlobal("caught"), ARRAY_INDEX_NONE, &nothing);
    ScriptValue result = bytecode->Run("main");
    ScriptValue_Release(&result);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    EXPECT_FALSE(JS_Exception.unwinding);
    ScriptValue caught = bytecode->Global("caught");
    ASSERT_TRUE(caught.Is(ValueKind::Object));
    EXPECT_EQ(TextOf(Get(caught, "message")), "descriptor getter");
    ScriptValue_Release(&caught);
    for (const char* name : names)
        EXPECT_EQ(Get(s_defineTestTarget, name).kind, VALUE_KIND_UNSET) << name;
}
