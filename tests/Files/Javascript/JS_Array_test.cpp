// Array objects of a load with the object runtime: the constructor and its holes, the element
// store behind index names and "length", the text methods, concat, sort, the searches, the
// callback methods (script callbacks), and the store methods on other objects.
#include "Files/Javascript/JS_Array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Javascript/JS_Standard.h"
#include "tests/support/TestStandardObjects.h"

namespace
{
const char* const ARRAY_CALLBACKS = R"(
.code add
.script add
.arguments 2
    call.i t_probe 0
    popz.v
    call.i t_arg0 0
    call.i t_arg1 0
    add.v.v
    ret.v
.code yes
.script yes
    call.i t_probe 0
    popz.v
    push.b true
    conv.b.v
    ret.v
.code same
.script same
.arguments 1
    call.i t_probe 0
    popz.v
    call.i t_arg0 0
    ret.v
.code equal
.script equal
    push.d 0.5
    conv.d.v
    ret.v
.code cut
.script cut
.arguments 3
    call.i t_arg2 0
    push.d 1
    conv.d.v
    call.i t_setlength 2
    popz.v
    push.b true
    conv.b.v
    ret.v
.code descending
.script descending
.arguments 2
    call.i t_arg1 0
    call.i t_arg0 0
    sub.v.v
    ret.v
.code drop
.script drop
; delete array[key]; nothing without a key, as when the load runs each script once
.arguments 2
    call.i t_arg1 0
    conv.v.b
    bf none
    call.i t_arg1 0
    call.i t_arg0 0
    pop.v.~ $k$ -10
    ret.v
none: push.b false
    conv.b.v
    ret.v
.code drop_named
.script drop_named
; delete array[key] with a key of any kind, when the third argument is true
.arguments 3
    call.i t_arg2 0
    conv.v.b
    bf none_named
    call.i t_arg1 0
    call.i t_arg0 0
    pop.v.~ $k$ -10
    ret.v
none_named: push.b false
    conv.b.v
    ret.v
.code this_of
.script this_of
    call.i @@This@@ 0
    ret.v
.code second
.script second
.arguments 3
    call.i t_arg1 0
    ret.v
.code third
.script third
.arguments 3
    call.i t_arg2 0
    ret.v
.code not_a_number
.script not_a_number
    call.i t_nan 0
    ret.v
)";

// Comparators for sort: one that throws, one that cuts the array being sorted.
const char* const SORT_COMPARATORS = R"(
.code throwing_order
.script throwing_order
    call.i t_probe 0
    popz.v
    push.d 1
    conv.d.v
    call.i @@throw@@ 1
    popz.v
    push.d 1
    conv.d.v
    ret.v
.code shrinking_order
.script shrinking_order
    call.i t_probe 0
    popz.v
    call.i t_cut_sorted 0
    popz.v
    push.d -1
    conv.d.v
    ret.v
.code growing_order
.script growing_order
    call.i t_probe 0
    popz.v
    call.i t_grow_sorted 0
    popz.v
    push.d -1
    conv.d.v
    ret.v
)";

// The Array that t_cut_sorted cuts to one element, as a comparator that shortens the array
// it sorts does.
ScriptValue s_arraySortedAndCut{};
void F_t_cut_sorted(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue one;
    ScriptValue_SetReal(&one, 1);
    if (s_arraySortedAndCut.Is(ValueKind::Object)) JS_Put(s_arraySortedAndCut.obj, &one, "length", false);
}

class ArrayObjects : public StandardObjectsTest
{
  protected:
    void SetUp() override
    {
        Load(ARRAY_CALLBACKS);
    }
    ScriptValue Method(const char* name) { return Get(ObjectValue(JS_ArrayPrototype), name); }
    std::string Join(const ScriptValue& array, std::vector<ScriptValue> args = {})
    {
        return TextOf(CallOn(array, "join", std::move(args)));
    }
    ScriptValue Hole()
    {
        ScriptValue v;
        ScriptValue_InitUnset(&v);
        return v;
    }
    // An Array of the values with holes where the value is unset.
    ScriptValue WithHoles(std::vector<ScriptValue> values)
    {
        ScriptValue a = ArrayOf({});
        TBObjectBase* store = JS_ArrayStore(a.obj);
        for (size_t i = 0; i < values.size(); ++i)
            JS_ArrayStore_Set(store, static_cast<int64_t>(i), &values[i]);
        // A write fills the holes before it with undefined: the holes are made afterwards.
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i].kind == VALUE_KIND_UNSET) ScriptValue_InitUnset(&store->slots[i]);
        return a;
    }
};
} // namespace

TEST_F(ArrayObjects, TheConstructorMakesHolesOrThrows)
{
    const ScriptValue three = Call(Global("Array"), nullptr, {Real(3)});
    ASSERT_TRUE(JS_IsArray(&three));
    EXPECT_EQ(LengthOf(three), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Element(three, i).kind, VALUE_KIND_UNSET) << i;
    // The holes take no storage.
    EXPECT_EQ(JS_ArrayStore(three.obj)->slots, nullptr);
    const ScriptValue text = Call(Global("Array"), nullptr, {Text("a")});
    EXPECT_EQ(LengthOf(text), 1);
    EXPECT_EQ(TextOf(Element(text, 0)), "a");
    EXPECT_EQ(LengthOf(New(Global("Array"), {Real(1), Real(2)})), 2);
    // Not a whole number of 32 bits, or more than the largest length (2^31 - 1).
    for (double bad : {1.5, -1.0, 5e9, 3e9, 2147483648.0})
    {
        Call(Global("Array"), nullptr, {Real(bad)});
        EXPECT_EQ(TakeException(), "RangeError: NoMessage") << bad;
    }
    EXPECT_EQ(LengthOf(Call(Global("Array"), nullptr, {Real(2147483647.0)})), 2147483647.0);
    const ScriptValue isArray = Member("Array", "isArray");
    EXPECT_EQ(Call(isArray, nullptr, {three}).real, 1.0);
    EXPECT_EQ(Call(isArray, nullptr, {ObjectValue(JS_ArrayPrototype)}).real, 0.0);
}

TEST_F(ArrayObjects, ElementsAndLengthThroughNames)
{
    ScriptValue a = ArrayOf({});
    const ScriptValue x = Text("x");
    JS_Put(a.obj, &x, "5", false);
    EXPECT_EQ(LengthOf(a), 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Element(a, i).Is(ValueKind::Undefined)) << i;
    EXPECT_EQ(TextOf(Element(a, 5)), "x");
    // "length" 2 releases elements 2 to 5; 8 then gives undefined elements.
    const ScriptValue two = Real(2), eight = Real(8);
    JS_Put(a.obj, &two, "length", false);
    EXPECT_EQ(LengthOf(a), 2);
    ScriptValue three;
    JS_GetPropertyValue(a.obj, &three, "3");
    EXPECT_TRUE(three.Is(ValueKind::Undefined));
    JS_Put(a.obj, &eight, "length", false);
    EXPECT_EQ(LengthOf(a), 8);
    EXPECT_TRUE(Element(a, 7).Is(ValueKind::Undefined));
    // "" and "0" name the same element.
    const ScriptValue nine = Real(9);
    JS_Put(a.obj, &nine, "", false);
    ScriptValue zero;
    JS_GetPropertyValue(a.obj, &zero, "0");
    EXPECT_EQ(zero.real, 9.0);
    // An index past every store is refused, not allocated.
    JS_Put(a.obj, &nine, "4000000000", false);
    EXPECT_EQ(TakeException(), "RangeError: NoMessage");
    EXPECT_EQ(LengthOf(a), 8);
    // So is a "length" past the largest, which leaves the length as it was.
    const ScriptValue tooLong = Real(3e9);
    JS_Put(a.obj, &tooLong, "length", false);
    EXPECT_EQ(TakeException(), "RangeError: NoMessage");
    EXPECT_EQ(LengthOf(a), 8);
}

TEST_F(ArrayObjects, JoinCases)
{
    EXPECT_EQ(Join(WithHoles({Real(1), Hole(), Real(3)})), "1,3");
    EXPECT_EQ(Join(WithHoles({Real(1), Real(2), Hole()}), {Text("-")}), "1-2-");
    EXPECT_EQ(Join(ArrayOf({Null(), Undefined(), Real(1)})), ",,1");
    EXPECT_EQ(Join(ArrayOf({Real(1), Real(2)}), {Undefined()}), "1undefined2");
    EXPECT_EQ(Join(ArrayOf({})), "");
    // An array that holds itself writes the inner occurrence as the empty text.
    ScriptValue a = ArrayOf({Real(1)});
    JS_ArrayStore_Set(JS_ArrayStore(a.obj), 1, &a);
    EXPECT_EQ(Join(a), "1,");
    EXPECT_EQ(TextOf(CallOn(a, "toString")), "1,");
}

namespace
{
// The Array that this toString cuts to one element, as a join separator whose conversion
// shortens the array being joined does.
ScriptValue s_arrayCutBySeparator{};
void F_SeparatorCuttingTheArray(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue one;
    ScriptValue_SetReal(&one, 1);
    if (s_arrayCutBySeparator.Is(ValueKind::Object)) JS_Put(s_arrayCutBySeparator.obj, &one, "length", false);
    ScriptValue_MakeString(r, "-");
}
} // namespace

TEST_F(ArrayObjects, JoinReadsTheLengthBeforeItConvertsTheSeparator)
{
    // [1, 2, 3].join(separator) whose toString cuts the array to one element: the length
    // read before the cut still counts three indices, the two past the cut joined as nothing.
    ScriptValue separator;
    TBObjectBase* s = JS_NewPlainObject(&separator);
    JS_AddBuiltinFunction(s, "toString", F_SeparatorCuttingTheArray, 0, 6);
    const ScriptValue a = ArrayOf({Real(1), Real(2), Real(3)});
    s_arrayCutBySeparator = a;
    const std::string text = Join(a, {separator});
    ScriptValue_InitUnset(&s_arrayCutBySeparator);
    EXPECT_FALSE(JS_Exception.thrown);
    EXPECT_EQ(text, "1--");
    EXPECT_EQ(LengthOf(a), 1);
}

TEST_F(ArrayObjects, ConcatDropsHolesAndTurnsOtherItemsIntoText)
{
    const ScriptValue r = CallOn(ArrayOf({Real(1)}), "concat", {Real(2), WithHoles({Real(3), Hole(), Real(4)})});
    ASSERT_TRUE(JS_IsArray(&r));
    ASSERT_EQ(LengthOf(r), 4);
    EXPECT_EQ(Element(r, 0).real, 1);
    EXPECT_EQ(TextOf(Element(r, 1)), "2");
    EXPECT_EQ(Element(r, 2).real, 3);
    EXPECT_EQ(Element(r, 3).real, 4);
}

TEST_F(ArrayObjects, SortCases)
{

    const ScriptValue numbers = ArrayOf({Real(10), Real(9), Real(1)});
    CallOn(numbers, "sort");
    EXPECT_EQ(Join(numbers), "1,10,9");
    const ScriptValue withUndefined = ArrayOf({Undefined(), Text("b"), Text("a")});
    CallOn(withUndefined, "sort");
    EXPECT_EQ(TextOf(Element(withUndefined, 0)), "a");
    EXPECT_TRUE(Element(withUndefined, 2).Is(ValueKind::Undefined));
    // A comparator giving 0.5 counts as equal: the order is the sort's own, nothing breaks.
    const ScriptValue equal = ArrayOf({Real(3), Real(1), Real(2)});
    CallOn(equal, "sort", {ScriptFunction("equal")});
    EXPECT_FALSE(JS_Exception.thrown);
    EXPECT_EQ(LengthOf(equal), 3);
    CallOn(equal, "sort", {Undefined()});
    EXPECT_EQ(TakeException(), "TypeError: Could not call comparison function from Array.prototype.sort");
}

namespace
{
// Writes element 20 of the same Array, as a comparator that lengthens the array it sorts does.
void F_t_grow_sorted(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue nine;
    ScriptValue_SetReal(&nine, 9);
    if (s_arraySortedAndCut.Is(ValueKind::Object)) JS_Put(s_arraySortedAndCut.obj, &nine, "20", false);
}

class ArraySortComparators : public StandardObjectsTest
{
  protected:
    void SetUp() override
    {
        int32_t id = -1;
        if (!Function_Find("t_cut_sorted", &id)) Function_Add("t_cut_sorted", F_t_cut_sorted, 0, false);
        if (!Function_Find("t_grow_sorted", &id)) Function_Add("t_grow_sorted", F_t_grow_sorted, 0, false);
        Load(SORT_COMPARATORS);
    }
    void TearDown() override
    {
        ScriptValue_InitUnset(&s_arraySortedAndCut);
        StandardObjectsTest::TearDown();
    }
    double SumOf(const ScriptValue& array, int count)
    {
        double sum = 0;
        for (int i = 0; i < count; ++i)
            sum += Element(array, i).real;
        return sum;
    }
};
} // namespace

TEST_F(ArraySortComparators, SortWithAComparatorThatThrowsOrChangesTheArrayStaysInBounds)
{
    // A comparator that throws: the exception is raised and every element is still there.
    const ScriptValue thrown = ArrayOf({Real(3), Real(1), Real(2), Real(5), Real(4)});
    CallOn(thrown, "sort", {ScriptFunction("throwing_order")});
    EXPECT_TRUE(JS_Exception.thrown);
    JS_ResetExceptionState();
    ASSERT_EQ(LengthOf(thrown), 5);
    EXPECT_EQ(SumOf(thrown, 5), 15.0);

    // A comparator that cuts the array being sorted: the store does not move under the sort,
    // the cut is refused (TypeError) and the sort ends over the slots it started with.
    const ScriptValue cut = ArrayOf({Real(3), Real(1), Real(2), Real(5), Real(4), Real(6), Real(0)});
    s_arraySortedAndCut = cut;
    trap.Next();
    Probe.calls = 0;
    CallOn(cut, "sort", {ScriptFunction("shrinking_order")});
    EXPECT_GT(Probe.calls, 0);
    EXPECT_NE(trap.LastReport().find("TypeError: NoMessage"), std::string::npos) << trap.LastReport();
    JS_ResetExceptionState();
    ASSERT_EQ(LengthOf(cut), 7);
    EXPECT_EQ(SumOf(cut, 7), 21.0);
}

TEST_F(ArraySortComparators, AComparatorThatWritesPastTheStorageIsRefused)
{
    // The store cannot grow while it is sorted: the write throws TypeError, the Array keeps
    // its length and elements, and element 20 is never made.
    const ScriptValue grown = ArrayOf({Real(3), Real(1), Real(2), Real(5), Real(4)});
    s_arraySortedAndCut = grown;
    trap.Next();
    Probe.calls = 0;
    CallOn(grown, "sort", {ScriptFunction("growing_order")});
    EXPECT_GT(Probe.calls, 0);
    EXPECT_NE(trap.LastReport().find("TypeError: NoMessage"), std::string::npos) << trap.LastReport();
    JS_ResetExceptionState();
    ASSERT_EQ(LengthOf(grown), 5);
    EXPECT_EQ(SumOf(grown, 5), 15.0);
    // Once the sort is over the store grows again.
    const ScriptValue nine = Real(9);
    JS_Put(grown.obj, &nine, "20", false);
    EXPECT_FALSE(JS_Exception.thrown);
    EXPECT_EQ(Element(grown, 20).real, 9.0);
    EXPECT_EQ(LengthOf(grown), 21);
}

TEST_F(ArrayObjects, SortOfManyEqualKeysKeepsItsDepthBounded)
{
    // Equal keys put every element on one side of its pivot: the ranges to sort are kept on
    // a list of their own, not on the native stack, however deep the partition goes.
    const ScriptValue seven = Text("7");
    std::vector<ScriptValue> values(3000, seven);
    const ScriptValue a = ArrayOf(values);
    CallOn(a, "sort");
    EXPECT_FALSE(JS_Exception.thrown);
    EXPECT_EQ(LengthOf(a), 3000);
    EXPECT_EQ(TextOf(Element(a, 2999)), "7");
}

TEST_F(ArrayObjects, SearchesAndPopShift)
{
    const ScriptValue a = ArrayOf({Real(1), Real(2), Real(3)});
    EXPECT_EQ(CallOn(a, "indexOf", {Real(3), Real(-1)}).real, -1);
    EXPECT_EQ(CallOn(a, "indexOf", {Real(3)}).real, 2);
    EXPECT_EQ(CallOn(a, "lastIndexOf", {Real(3), Real(10)}).real, 2);
    EXPECT_EQ(CallOn(a, "lastIndexOf", {Real(1)}).real, 0);
    const ScriptValue empty = ArrayOf({});
    // pop on [] writes no "length": a frozen-length object would show it; here the result.
    EXPECT_TRUE(CallOn(empty, "pop").Is(ValueKind::Undefined));
    EXPECT_TRUE(CallOn(empty, "shift").Is(ValueKind::Undefined));
    EXPECT_EQ(CallOn(a, "pop").real, 3);
    EXPECT_EQ(LengthOf(a), 2);
    EXPECT_EQ(CallOn(a, "shift").real, 1);
    EXPECT_EQ(Join(a), "2");
    EXPECT_EQ(CallOn(a, "push", {Real(5)}).real, 2);
    EXPECT_EQ(CallOn(a, "unshift", {Real(0)}).real, 3);
    EXPECT_EQ(Join(a), "0,2,5");
    CallOn(a, "reverse");
    EXPECT_EQ(Join(a), "5,2,0");
    // An element exchanged with a hole moves into it and is deleted where it was (a delete
    // inside an Array's store leaves undefined): [ , 2] reversed is [2, undefined].
    const ScriptValue holed = WithHoles({Hole(), Real(2)});
    CallOn(holed, "reverse");
    EXPECT_EQ(Element(holed, 0).real, 2);
    EXPECT_TRUE(Element(holed, 1).Is(ValueKind::Undefined)) << Element(holed, 1).kind;
    EXPECT_EQ(LengthOf(holed), 2);
    const ScriptValue removed = CallOn(a, "splice", {Real(1), Real(1), Text("x"), Text("y")});
    EXPECT_EQ(Join(removed), "2");
    EXPECT_EQ(Join(a), "5,x,y,0");
    EXPECT_EQ(Join(CallOn(a, "slice", {Real(1), Real(-1)})), "x,y");
    // Missing start and count read as undefined, which the integer reader takes as 0:
    // nothing is removed and nothing inserted.
    for (std::vector<ScriptValue> args : {std::vector<ScriptValue>{}, std::vector<ScriptValue>{Real(1)}})
    {
        const ScriptValue none = CallOn(a, "splice", args);
        EXPECT_FALSE(JS_Exception.thrown) << args.size();
        ASSERT_TRUE(JS_IsArray(&none)) << args.size();
        EXPECT_EQ(LengthOf(none), 0) << args.size();
        EXPECT_EQ(Join(a), "5,x,y,0") << args.size();
    }
    // A negative count removes nothing; a push of more than one element answers the new length.
    EXPECT_EQ(LengthOf(CallOn(a, "splice", {Real(1), Real(-1)})), 0);
    EXPECT_EQ(CallOn(a, "push", {Real(7), Real(8)}).real, 6);
    EXPECT_EQ(Join(a), "5,x,y,0,7,8");
    // A start past the length is the length: the items go on at the end.
    EXPECT_EQ(LengthOf(CallOn(a, "splice", {Real(10), Real(0), Text("z")})), 0);
    EXPECT_EQ(Join(a), "5,x,y,0,7,8,z");
}

TEST_F(ArrayObjects, PopAndShiftOnAnEmptyObjectWriteLengthOnlyForShift)
{
    ScriptValue o;
    TBObjectBase* object = JS_NewPlainObject(&o);
    Call(Method("pop"), object);
    EXPECT_EQ(Get(o, "length").kind, VALUE_KIND_UNSET);
    Call(Method("shift"), object);
    EXPECT_EQ(Get(o, "length").real, 0.0);
}

TEST_F(ArrayObjects, CallbackMethods)
{
    Probe.calls = 0;
    EXPECT_EQ(CallOn(ArrayOf({}), "every", {ScriptFunction("yes")}).real, 1.0);
    EXPECT_EQ(CallOn(ArrayOf({}), "some", {ScriptFunction("yes")}).real, 0.0);
    EXPECT_EQ(Probe.calls, 0);
    CallOn(ArrayOf({}), "every", {Real(5)});
    EXPECT_EQ(TakeException(), "TypeError: Could not call comparison function from Array.prototype.every");
    Probe.calls = 0;
    EXPECT_EQ(CallOn(ArrayOf({Real(1), Real(2), Real(3)}), "reduce", {ScriptFunction("add"), Real(10)}).real, 16);
    EXPECT_EQ(Probe.calls, 3);
    Probe.calls = 0;
    EXPECT_EQ(CallOn(ArrayOf({Real(1), Real(2), Real(3)}), "reduce", {ScriptFunction("add")}).real, 6);
    EXPECT_EQ(Probe.calls, 2);
    CallOn(ArrayOf({}), "reduce", {ScriptFunction("add")});
    EXPECT_EQ(TakeException(), "TypeError: NoMessage");
    Probe.calls = 0;
    const ScriptValue mapped = CallOn(WithHoles({Real(1), Hole(), Real(3)}), "map", {ScriptFunction("same")});
    EXPECT_EQ(Probe.calls, 2);
    ASSERT_EQ(LengthOf(mapped), 3);
    EXPECT_EQ(Element(mapped, 1).kind, VALUE_KIND_UNSET);
    EXPECT_EQ(Element(mapped, 2).real, 3);
    const ScriptValue filtered = CallOn(WithHoles({Real(1), Hole(), Real(3)}), "filter", {ScriptFunction("yes")});
    EXPECT_EQ(LengthOf(filtered), 2);
}

TEST_F(ArrayObjects, ACallbackMethodWithoutAFunctionThrowsItsOwnTypeError)
{
    const char* const methods[] = {"every", "some", "forEach", "map", "filter", "reduce", "reduceRight"};
    for (const char* method : methods)
    {
        const std::string expected =
            std::string("TypeError: Could not call comparison function from Array.prototype.") + method;
        for (const std::vector<ScriptValue>& args : {std::vector<ScriptValue>{}, {Real(5)}, {Text("same")}})
        {
            Probe.calls = 0;
            const ScriptValue r = CallOn(ArrayOf({Real(1), Real(2)}), method, args);
            EXPECT_EQ(TakeException(), expected) << method << " with " << args.size() << " arguments";
            EXPECT_TRUE(r.Is(ValueKind::Undefined)) << method;
            EXPECT_EQ(Probe.calls, 0) << method;
        }
    }
}

TEST_F(ArrayObjects, ReduceWithoutAnInitialValueFromAHoleWithoutStorageGivesTheHole)
{
    // new Array(3): slot 0 has no storage, and every later index is a hole the walk passes
    // over, so no callback runs and the result is the hole itself.
    for (const char* method : {"reduce", "reduceRight"})
    {
        Probe.calls = 0;
        const ScriptValue holes = Call(Global("Array"), nullptr, {Real(3)});
        const ScriptValue r = CallOn(holes, method, {ScriptFunction("add")});
        EXPECT_EQ(TakeException(), "") << method;
        EXPECT_EQ(r.kind, VALUE_KIND_UNSET) << method;
        EXPECT_EQ(Probe.calls, 0) << method;
    }
    // With an initial value the holes are passed over and the value is the result.
    const ScriptValue holes = Call(Global("Array"), nullptr, {Real(3)});
    EXPECT_EQ(CallOn(holes, "reduce", {ScriptFunction("add"), Real(4)}).real, 4.0);
}

TEST_F(ArrayObjects, ACallbackThatShortensTheArrayLeavesTheRestAsHoles)
{
    Probe.calls = 0;
    const ScriptValue a = ArrayOf({Real(1), Real(2), Real(3), Real(4)});
    const ScriptValue r = CallOn(a, "filter", {ScriptFunction("cut")});
    EXPECT_FALSE(JS_Exception.thrown);
    EXPECT_EQ(LengthOf(a), 1);
    EXPECT_EQ(LengthOf(r), 1);
}

TEST_F(ArrayObjects, StoreMethodsOnAnotherThisThrow)
{
    ScriptValue o;
    TBObjectBase* object = JS_NewPlainObject(&o);
    for (const char* name : {"sort", "unshift", "indexOf", "lastIndexOf"})
    {
        Call(Method(name), object);
        EXPECT_EQ(TakeException(), "TypeError: NoMessage") << name;
    }
    Call(Method("forEach"), object, {ScriptFunction("yes")});
    EXPECT_EQ(TakeException(), "TypeError: NoMessage");
}

TEST_F(ArrayObjects, ArrayLiteralsOfTheCompilerSupportAreArrays)
{
    int32_t id = -1;
    ASSERT_TRUE(Function_Find("@@NewArray@@", &id));
    ScriptValue one = Real(1), two = Real(2);
    ScriptValue* args[] = {&one, &two};
    ScriptValue r;
    ScriptValue_SetUndefined(&r);
    VM_CallBuiltin(nullptr, nullptr, &r, 2, id, args);
    ASSERT_TRUE(JS_IsArray(&r));
    EXPECT_EQ(r.obj->prototype, JS_ArrayPrototype);
    EXPECT_EQ(Join(r), "1,2");
    // A literal's elements are enumerable, writable and configurable, in a store of eight.
    ScriptValue getDescriptor = Member("Object", "getOwnPropertyDescriptor");
    for (const char* index : {"0", "1"})
    {
        ScriptValue descriptor = Call(getDescriptor, nullptr, {r, Text(index)});
        for (const char* field : {"enumerable", "writable", "configurable"})
        {
            ScriptValue answer = Get(descriptor, field);
            EXPECT_TRUE(answer.Is(ValueKind::Bool) && answer.real == 1.0) << index << " " << field;
        }
    }
    EXPECT_EQ(JS_ArrayStore(r.obj)->slotCount, 2);
    EXPECT_EQ(JS_ArrayStore(r.obj)->slotCapacity, 8);
}

namespace
{
// The Array whose element 1 this toString replaces by 0, as an element's
// toString that writes into the array being sorted does.
ScriptValue s_arrayOverwritten{};
void F_ToStringOverwritingElementOne(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue zero;
    ScriptValue_SetReal(&zero, 0);
    if (s_arrayOverwritten.Is(ValueKind::Object)) JS_Put(s_arrayOverwritten.obj, &zero, "1", false);
    ScriptValue_MakeString(r, "m");
}
} // namespace

TEST_F(ArrayObjects, SortByTextKeepsAStringWhoseSlotAnElementsToStringOverwrites)
{
    // [object, long text]: the text (held by the array alone, long enough to take a block of
    // its own) is compared with the object, whose toString replaces the text's element.
    ScriptValue object;
    TBObjectBase* o = JS_NewPlainObject(&object);
    JS_AddBuiltinFunction(o, "toString", F_ToStringOverwritingElementOne, 0, 6);
    const std::string longText(100000, 'z');
    ScriptValue text;
    ScriptValue_MakeString(&text, longText.c_str());
    const ScriptValue a = ArrayOf({object, text});
    ScriptValue_Release(&text);
    s_arrayOverwritten = a;
    const ScriptValue sorted = CallOn(a, "sort");
    ScriptValue_InitUnset(&s_arrayOverwritten);
    EXPECT_FALSE(JS_Exception.thrown);
    EXPECT_EQ(sorted.obj, a.obj);
    // The long text compared above "m": nothing moved; element 1 is what toString wrote.
    ASSERT_EQ(LengthOf(a), 2);
    EXPECT_EQ(Element(a, 0).obj, o);
    EXPECT_EQ(Element(a, 1).real, 0.0);
}

namespace
{
// A getter of element 1 that replaces element 0 of the object it is read on by 0.
void F_GetterOverwritingElementZero(ScriptValue* r, CInstance* self, CInstance*, int, ScriptValue*)
{
    ScriptValue zero;
    ScriptValue_SetReal(&zero, 0);
    if (TBObjectBase* object = JS_Self(self)) JS_Put(object, &zero, "0", false);
    ScriptValue_SetReal(r, 1);
}
} // namespace

TEST_F(ArrayObjects, ReverseKeepsTheLowerElementWhileTheUpperOnesGetterRuns)
{
    // { length: 2, 0: long text, get 1() { this[0] = 0; return 1 } }: reading element 1
    // drops the object's reference to the text of element 0, which reverse still holds.
    ScriptValue object;
    TBObjectBase* o = JS_NewPlainObject(&object);
    o->AddReal("length", 2, 7);
    const std::string longText(100000, 'z');
    ScriptValue text;
    ScriptValue_MakeString(&text, longText.c_str());
    o->AddValue("0", &text, 7);
    ScriptValue_Release(&text);
    o->AddObject("1", JS_MakeBuiltinAccessor(F_GetterOverwritingElementZero, nullptr), 7);
    Call(Method("reverse"), o);
    EXPECT_FALSE(JS_Exception.thrown);
    ScriptValue zero, one;
    JS_GetProperty(o, &zero, "0");
    JS_GetProperty(o, &one, "1");
    // Element 0 takes the getter's 1; the put of the text on element 1, which has no setter,
    // is refused.
    EXPECT_EQ(zero.real, 1.0);
    EXPECT_TRUE(JS_IsAccessorPair(&one));
}

TEST_F(ArrayObjects, WalksOverAHugeLengthOfHolesVisitOnlyTheStoredElements)
{
    // new Array(2147483647) with element 1 written: storage for two slots, the rest holes.
    const ScriptValue a = Call(Global("Array"), nullptr, {Real(2147483647.0)});
    const ScriptValue seven = Real(7);
    JS_Put(a.obj, &seven, "1", false);
    ASSERT_EQ(LengthOf(a), 2147483647.0);
    Probe.calls = 0;
    CallOn(a, "forEach", {ScriptFunction("yes")});
    EXPECT_EQ(CallOn(a, "every", {ScriptFunction("yes")}).real, 1.0);
    EXPECT_EQ(CallOn(a, "some", {ScriptFunction("yes")}).real, 1.0);
    EXPECT_EQ(Probe.calls, 3);
    const ScriptValue mapped = CallOn(a, "map", {ScriptFunction("same")});
    EXPECT_EQ(LengthOf(mapped), 2147483647.0);
    EXPECT_EQ(Element(mapped, 0).kind, VALUE_KIND_UNSET);
    EXPECT_EQ(Element(mapped, 1).real, 7.0);
    EXPECT_EQ(Element(mapped, 2147483646).kind, VALUE_KIND_UNSET);
    EXPECT_EQ(LengthOf(CallOn(a, "filter", {ScriptFunction("yes")})), 1.0);
    EXPECT_EQ(CallOn(a, "reduce", {ScriptFunction("add"), Real(10)}).real, 17.0);
    EXPECT_EQ(CallOn(a, "reduceRight", {ScriptFunction("add"), Real(10)}).real, 17.0);
    EXPECT_EQ(CallOn(a, "lastIndexOf", {Real(7)}).real, 1.0);
    EXPECT_EQ(CallOn(a, "lastIndexOf", {Real(8)}).real, -1.0);
    EXPECT_FALSE(JS_Exception.thrown);
}

TEST_F(ArrayObjects, JoinAndSliceOverAHugeLengthOfHolesReadWhatTheStorageAndThePrototypesHold)
{
    // new Array(2147483647) with element 1 written, and Array.prototype[100000] = "p": the
    // elements past the storage are holes but for what the prototype gives.
    const ScriptValue a = Call(Global("Array"), nullptr, {Real(2147483647.0)});
    const ScriptValue seven = Real(7);
    JS_Put(a.obj, &seven, "1", false);
    EXPECT_EQ(Join(a), "7,");
    const ScriptValue p = Text("p");
    JS_Put(JS_ArrayPrototype, &p, "100000", false);
    EXPECT_EQ(Join(a, {Text("-")}), "7-p-");
    EXPECT_EQ(TextOf(CallOn(a, "toLocaleString")), "7,p,");
    const ScriptValue all = CallOn(a, "slice", {Real(0)});
    EXPECT_EQ(LengthOf(all), 100001.0);
    EXPECT_EQ(Element(all, 1).real, 7.0);
    EXPECT_EQ(TextOf(Element(all, 100000)), "p");
    const ScriptValue tail = CallOn(a, "slice", {Real(5)});
    EXPECT_EQ(LengthOf(tail), 99996.0);
    EXPECT_EQ(TextOf(Element(tail, 99995)), "p");
    EXPECT_FALSE(JS_Exception.thrown);
}

TEST_F(ArrayObjects, ReverseOverAHugeLengthOfHolesExchangesOnlyThePairsWithAnElement)
{
    // new Array(2147483647) reversed: every pair is two holes, and nothing is stored.
    const ScriptValue holes = Call(Global("Array"), nullptr, {Real(2147483647.0)});
    EXPECT_EQ(CallOn(holes, "reverse").obj, holes.obj);
    EXPECT_EQ(LengthOf(holes), 2147483647.0);
    EXPECT_EQ(JS_ArrayStore(holes.obj)->slots, nullptr);
    // With Array.prototype[2147483000] = "p" only the pair of index 646 takes anything: "p"
    // at 646, the holes around it staying holes.
    const ScriptValue p = Text("p");
    JS_Put(JS_ArrayPrototype, &p, "2147483000", false);
    const ScriptValue a = Call(Global("Array"), nullptr, {Real(2147483647.0)});
    CallOn(a, "reverse");
    EXPECT_EQ(LengthOf(a), 2147483647.0);
    EXPECT_EQ(TextOf(Element(a, 646)), "p");
    EXPECT_EQ(Element(a, 645).kind, VALUE_KIND_UNSET);
    EXPECT_EQ(JS_ArrayStore(a.obj)->slotCapacity, 647);
    EXPECT_FALSE(JS_Exception.thrown);
}

TEST_F(ArrayObjects, ALengthShortenedInsideAHugeLengthOfHolesTakesNoStorage)
{
    // new Array(2147483647): pop, and "length" written below the count or as it is, shorten
    // the holes without cells for them.
    const ScriptValue a = Call(Global("Array"), nullptr, {Real(2147483647.0)});
    EXPECT_TRUE(CallOn(a, "pop").Is(ValueKind::Undefined));
    EXPECT_EQ(LengthOf(a), 2147483646.0);
    for (double length : {2147483646.0, 40000000.0})
    {
        const ScriptValue n = Real(length);
        JS_Put(a.obj, &n, "length", false);
        EXPECT_EQ(LengthOf(a), length);
    }
    EXPECT_EQ(JS_ArrayStore(a.obj)->slots, nullptr);
    EXPECT_FALSE(JS_Exception.thrown);
}

TEST_F(ArrayObjects, ShiftOverAHugeLengthOfHolesMovesOnlyTheElements)
{
    // new Array(2147483647) with element 1 written and Array.prototype[100000] = "p": the
    // elements move down one, the rest are holes moved down as holes.
    const ScriptValue p = Text("p"), seven = Real(7);
    JS_Put(JS_ArrayPrototype, &p, "100000", false);
    const ScriptValue a = Call(Global("Array"), nullptr, {Real(2147483647.0)});
    JS_Put(a.obj, &seven, "1", false);
    EXPECT_TRUE(CallOn(a, "shift").Is(ValueKind::Undefined));
    EXPECT_EQ(LengthOf(a), 2147483646.0);
    EXPECT_EQ(Element(a, 0).real, 7.0);
    EXPECT_EQ(TextOf(Element(a, 99999)), "p");
    EXPECT_EQ(Element(a, 99998).kind, VALUE_KIND_UNSET);
    EXPECT_FALSE(JS_Exception.thrown);
}

TEST_F(ArrayObjects, SpliceOverAHugeLengthOfHolesMovesOnlyTheElements)
{
    // Arrays of a huge length with element 1 written, and Array.prototype[100000] = "p".
    const ScriptValue p = Text("p"), seven = Real(7);
    JS_Put(JS_ArrayPrototype, &p, "100000", false);
    const auto huge = [&](double length)
    {
        const ScriptValue a = Call(Global("Array"), nullptr, {Real(length)});
        JS_Put(a.obj, &seven, "1", false);
        return a;
    };
    // Removing the hole at 0 moves the elements down one.
    const ScriptValue a = huge(2147483647.0);
    CallOn(a, "splice", {Real(0), Real(1)});
    EXPECT_EQ(LengthOf(a), 2147483646.0);
    EXPECT_EQ(Element(a, 0).real, 7.0);
    EXPECT_EQ(TextOf(Element(a, 99999)), "p");
    EXPECT_EQ(Element(a, 99998).kind, VALUE_KIND_UNSET);
    EXPECT_FALSE(JS_Exception.thrown);
    // Inserting at 1 moves them up one; the longer length is then refused, as its new element
    // would need a cell past the storage's reach.
    const ScriptValue b = huge(2147483000.0);
    CallOn(b, "splice", {Real(1), Real(0), Text("x")});
    EXPECT_EQ(TextOf(Element(b, 1)), "x");
    EXPECT_EQ(Element(b, 2).real, 7.0);
    EXPECT_EQ(TextOf(Element(b, 100001)), "p");
    EXPECT_EQ(TakeException(), "RangeError: NoMessage");
}

TEST_F(ArrayObjects, UnshiftOntoAHugeLengthOfHolesTakesCellsOnlyForTheElements)
{
    // new Array(2147483000) with element 1 written: two elements go in front, the holes past
    // the storage stay holes past it.
    const ScriptValue a = Call(Global("Array"), nullptr, {Real(2147483000.0)});
    const ScriptValue seven = Real(7);
    JS_Put(a.obj, &seven, "1", false);
    EXPECT_EQ(CallOn(a, "unshift", {Text("x"), Text("y")}).real, 2147483002.0);
    EXPECT_EQ(LengthOf(a), 2147483002.0);
    EXPECT_EQ(TextOf(Element(a, 0)), "x");
    EXPECT_EQ(TextOf(Element(a, 1)), "y");
    EXPECT_EQ(Element(a, 2).kind, VALUE_KIND_UNSET);
    EXPECT_EQ(Element(a, 3).real, 7.0);
    EXPECT_EQ(Element(a, 4).kind, VALUE_KIND_UNSET);
    EXPECT_EQ(JS_ArrayStore(a.obj)->slotCapacity, 4);
    EXPECT_FALSE(JS_Exception.thrown);
    // A length past the largest is refused, the Array left as it was.
    const ScriptValue full = Call(Global("Array"), nullptr, {Real(2147483647.0)});
    CallOn(full, "unshift", {Text("x")});
    EXPECT_EQ(TakeException(), "RangeError: NoMessage");
    EXPECT_EQ(LengthOf(full), 2147483647.0);
}

TEST_F(ArrayObjects, TheNamesOfAHugeLengthOfHolesAreOnlyTheStoredElements)
{
    // new Array(2147483647) with elements 1 and 3 written (element 2 a hole in the storage).
    const ScriptValue a = Call(Global("Array"), nullptr, {Real(2147483647.0)});
    const ScriptValue seven = Real(7);
    JS_Put(a.obj, &seven, "1", false);
    JS_Put(a.obj, &seven, "3", false);
    const ScriptValue keys = Call(Member("Object", "keys"), nullptr, {a});
    ASSERT_EQ(LengthOf(keys), 2.0);
    EXPECT_EQ(TextOf(Element(keys, 0)), "1");
    EXPECT_EQ(TextOf(Element(keys, 1)), "3");
    EXPECT_FALSE(JS_Exception.thrown);
}

TEST_F(ArrayObjects, SortOverAHugeLengthOfHolesPutsTheElementsFirstAndLeavesTheHoles)
{
    // new Array(2147483647) with 10, 9 and 1 written at 1, 3 and 4 (0 and 2 holes in the
    // storage): the three are sorted at 0 to 2, and every other index is a hole.
    struct Case
    {
        const char* comparator; // none: the default order, by text
        double expected[3];
    } cases[] = {{nullptr, {1, 10, 9}}, {"descending", {10, 9, 1}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.comparator ? c.comparator : "default");
        const ScriptValue a = Call(Global("Array"), nullptr, {Real(2147483647.0)});
        const ScriptValue ten = Real(10), nine = Real(9), one = Real(1);
        JS_Put(a.obj, &ten, "1", false);
        JS_Put(a.obj, &nine, "3", false);
        JS_Put(a.obj, &one, "4", false);
        std::vector<ScriptValue> args;
        if (c.comparator) args.push_back(ScriptFunction(c.comparator));
        EXPECT_EQ(CallOn(a, "sort", args).obj, a.obj);
        EXPECT_EQ(TakeException(), "");
        EXPECT_EQ(LengthOf(a), 2147483647.0);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Element(a, i).real, c.expected[i]) << i;
        for (int i : {3, 4, 5, 2147483646})
            EXPECT_EQ(Element(a, i).kind, VALUE_KIND_UNSET) << i;
    }
}

TEST_F(ArrayObjects, DeletingByADigitNameTakesItsDecimalValueLeadingZerosAndAll)
{
    // delete a[key] with a text key on [5, 6] (the interpreter's delete of a keyed element): a
    // digit name names the element of its decimal value however many zeros lead it; past the
    // length the delete answers false.
    const struct
    {
        const char* key;
        double answer;
        int cleared; // the element made undefined, or -1
    } cases[] = {
        {"1", 1.0, 1},
        {"01", 1.0, 1},
        {"000000000001", 1.0, 1},
        {"0000000000000000000000", 1.0, 0},
        {"000000000002", 0.0, -1},
        {"99999999999999999999", 0.0, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        const ScriptValue a = Call(Global("Array"), nullptr, {Real(5), Real(6)});
        EXPECT_EQ(Call(ScriptFunction("drop_named"), nullptr, {a, Text(c.key), Real(1)}).real, c.answer);
        for (int i = 0; i < 2; ++i)
        {
            if (i == c.cleared)
                EXPECT_TRUE(Element(a, i).Is(ValueKind::Undefined)) << i;
            else
                EXPECT_EQ(Element(a, i).real, i == 0 ? 5.0 : 6.0) << i;
        }
        EXPECT_EQ(LengthOf(a), 2.0);
        EXPECT_FALSE(JS_Exception.thrown);
    }
}

TEST_F(ArrayObjects, DeletingAHolePastTheStorageOfAHugeArrayLeavesNoName)
{
    // delete a[i] (the interpreter's delete of a keyed element) on new Array(2147483647) with
    // element 1 written: the hole deleted stays a hole, and the names are element 1's alone.
    for (double index : {5.0, 2147483646.0})
    {
        SCOPED_TRACE(index);
        const ScriptValue a = Call(Global("Array"), nullptr, {Real(2147483647.0)});
        const ScriptValue seven = Real(7);
        JS_Put(a.obj, &seven, "1", false);
        EXPECT_EQ(Call(ScriptFunction("drop"), nullptr, {a, Real(index)}).real, 1.0);
        EXPECT_EQ(Element(a, static_cast<int>(index)).kind, VALUE_KIND_UNSET);
        const ScriptValue keys = Call(Member("Object", "keys"), nullptr, {a});
        EXPECT_EQ(LengthOf(keys), 1.0);
        EXPECT_EQ(TextOf(Element(keys, 0)), "1");
        EXPECT_FALSE(JS_Exception.thrown);
    }
}

namespace
{
// An object whose toString and valueOf are not functions: it has no primitive, so every
// conversion of it to text fails.
ScriptValue ArrayTestObjectWithoutText()
{
    ScriptValue object;
    TBObjectBase* o = JS_NewPlainObject(&object);
    o->AddReal("toString", 5, 7);
    o->AddReal("valueOf", 5, 7);
    return object;
}

} // namespace

TEST_F(ArrayObjects, AnElementOrArgumentWithoutTextThrowsTheMethodsTypeError)
{
    const ScriptValue opaque = ArrayTestObjectWithoutText();
    const struct
    {
        const char* method;
        bool opaqueFirst; // [opaque, 1] rather than [1]
        bool opaqueArgument;
        const char* message;
    } cases[] = {
        {"join", false, true, "TypeError: Array.join : toString on seperator caused exception"},
        {"join", true, false, "TypeError: Array.join : toString on element caused exception"},
        {"concat", false, true, "TypeError: Array.concat : toString on element caused exception"},
        {"sort", true, false, "TypeError: Could not convert array entry to string in call to Array.prototype.sort."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.method) + (c.opaqueArgument ? " argument" : " element"));
        const ScriptValue a = c.opaqueFirst ? ArrayOf({opaque, Real(1)}) : ArrayOf({Real(1)});
        std::vector<ScriptValue> args;
        if (c.opaqueArgument) args.push_back(opaque);
        const ScriptValue r = CallOn(a, c.method, args);
        EXPECT_EQ(TakeException(), c.message);
        // The result stays as it was.
        EXPECT_TRUE(r.Is(ValueKind::Undefined)) << r.kind;
    }
}

TEST_F(ArrayObjects, ToStringWithoutACallableJoinNamesTheClass)
{
    // An Array whose own "join" is a number: toString falls back to the class name.
    const ScriptValue a = ArrayOf({Real(1)});
    const ScriptValue five = Real(5);
    JS_Put(a.obj, &five, "join", false);
    EXPECT_EQ(TextOf(CallOn(a, "toString")), "[object Array]");
    ScriptValue o;
    TBObjectBase* object = JS_NewPlainObject(&o);
    object->AddReal("join", 5, 7);
    EXPECT_EQ(TextOf(Call(Method("toString"), object)), "[object Object]");
}

TEST_F(ArrayObjects, MinusZeroJoinsAndSortsAsTheTextZero)
{
    EXPECT_EQ(Join(ArrayOf({Real(-0.0), Real(1)})), "0,1");
    // By text "-1" comes before "0"; were -0 written "-0" it would come first.
    const ScriptValue a = ArrayOf({Text("-1"), Real(-0.0)});
    CallOn(a, "sort");
    EXPECT_EQ(TextOf(Element(a, 0)), "-1");
    EXPECT_EQ(Element(a, 1).real, 0.0);
}

TEST_F(ArrayObjects, ReadsOfAnUndefinedKeyAndAtTheLengthGiveUndefined)
{
    // Five single pushes leave a store of six cells for five elements.
    const ScriptValue a = ArrayOf({});
    for (int i = 0; i < 5; ++i)
        CallOn(a, "push", {Real(10 + i)});
    ASSERT_EQ(LengthOf(a), 5);
    ASSERT_GT(JS_ArrayStore(a.obj)->slotCapacity, 5);
    const struct
    {
        ScriptValue key;
        const char* what;
    } keys[] = {{Undefined(), "undefined"}, {Real(5), "the length"}, {Real(6), "past the length"}};
    for (const auto& k : keys)
    {
        ScriptValue out;
        ScriptValue_InitUnset(&out);
        EXPECT_TRUE(JS_GetIndexed(&a, &k.key, &out)) << k.what;
        EXPECT_TRUE(out.Is(ValueKind::Undefined)) << k.what << ": kind " << out.kind;
    }
    // Another object answers its own variables only, not what it inherits.
    ScriptValue o;
    TBObjectBase* object = JS_NewPlainObject(&o);
    object->AddReal("own", 3, 7);
    for (const char* name : {"own", "toString"})
    {
        const ScriptValue key = Text(name);
        ScriptValue out;
        ScriptValue_InitUnset(&out);
        const bool found = JS_GetIndexed(&o, &key, &out);
        EXPECT_EQ(found, std::string(name) == "own") << name;
        if (found)
        {
            EXPECT_EQ(out.real, 3.0);
        }
    }
}

TEST_F(ArrayObjects, ALongerLengthLeavesTheHolesInsideTheOldLength)
{
    // new Array(3) with "length" 5: indices 0 to 2 stay holes, 3 and 4 are undefined.
    const ScriptValue a = Call(Global("Array"), nullptr, {Real(3)});
    const ScriptValue five = Real(5);
    JS_Put(a.obj, &five, "length", false);
    ASSERT_EQ(LengthOf(a), 5);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Element(a, i).kind, VALUE_KIND_UNSET) << i;
    for (int i = 3; i < 5; ++i)
        EXPECT_TRUE(Element(a, i).Is(ValueKind::Undefined)) << i;
}

TEST_F(ArrayObjects, TheConstructorTakesIntegerLengthsAndIsArrayWantsAnArgument)
{
    ScriptValue three, two, minusOne;
    ScriptValue_SetInt32(&three, 3);
    ScriptValue_SetInt64(&two, 2);
    ScriptValue_SetInt32(&minusOne, -1);
    const struct
    {
        ScriptValue length;
        double expected;
    } lengths[] = {{three, 3}, {two, 2}};
    for (const auto& l : lengths)
    {
        const ScriptValue a = Call(Global("Array"), nullptr, {l.length});
        ASSERT_TRUE(JS_IsArray(&a)) << l.expected;
        EXPECT_EQ(LengthOf(a), l.expected);
        EXPECT_EQ(Element(a, 0).kind, VALUE_KIND_UNSET) << l.expected;
    }
    const ScriptValue bad = Call(Global("Array"), nullptr, {minusOne});
    EXPECT_EQ(TakeException(), "RangeError: NoMessage");
    EXPECT_FALSE(JS_IsArray(&bad));
    // Integer lengths past the largest: beyond 32 bits, or beyond 2^31 - 1 within them.
    ScriptValue past32, past31, largest;
    ScriptValue_SetInt64(&past32, int64_t{1} << 32);
    ScriptValue_SetInt64(&past31, int64_t{1} << 31);
    ScriptValue_SetInt64(&largest, (int64_t{1} << 31) - 1);
    for (const ScriptValue& length : {past32, past31})
    {
        const ScriptValue refused = Call(Global("Array"), nullptr, {length});
        EXPECT_EQ(TakeException(), "RangeError: NoMessage") << length.i64;
        EXPECT_FALSE(JS_IsArray(&refused)) << length.i64;
    }
    EXPECT_EQ(LengthOf(Call(Global("Array"), nullptr, {largest})), 2147483647.0);
    EXPECT_EQ(Call(Member("Array", "isArray"), nullptr, {}).real, 0.0);
    EXPECT_FALSE(JS_Exception.thrown);
}

TEST_F(ArrayObjects, StoredElementsAreNotEnumerable)
{
    const ScriptValue a = ArrayOf({Real(1)});
    CallOn(a, "push", {Real(2)});
    for (const char* index : {"0", "1"})
    {
        const ScriptValue answer = CallOn(a, "propertyIsEnumerable", {Text(index)});
        EXPECT_TRUE(answer.Is(ValueKind::Real) && answer.real == 0.0) << index << ": " << answer.kind << " " << answer.real;
    }
}

TEST_F(ArrayObjects, PopPushAndShiftOnAnArrayLikeObjectKeepItsNamesAndLength)
{
    // { length: 2, 0: "a", 1: "b" } and its like: the property-based methods delete the
    // names they empty and put the new length.
    const auto arrayLike = [&](int n)
    {
        ScriptValue o;
        TBObjectBase* object = JS_NewPlainObject(&o);
        object->AddReal("length", n, 7);
        const char* const names[] = {"0", "1"};
        const char* const texts[] = {"a", "b"};
        for (int i = 0; i < n; ++i)
        {
            const ScriptValue text = Text(texts[i]);
            object->AddValue(names[i], &text, 7);
        }
        return object;
    };
    TBObjectBase* popped = arrayLike(2);
    EXPECT_EQ(TextOf(Call(Method("pop"), popped)), "b");
    EXPECT_EQ(Get(ObjectValue(popped), "1").kind, VALUE_KIND_UNSET);
    EXPECT_EQ(Get(ObjectValue(popped), "length").real, 1.0);

    TBObjectBase* shifted = arrayLike(2);
    EXPECT_EQ(TextOf(Call(Method("shift"), shifted)), "a");
    EXPECT_EQ(TextOf(Get(ObjectValue(shifted), "0")), "b");
    EXPECT_EQ(Get(ObjectValue(shifted), "1").kind, VALUE_KIND_UNSET);
    EXPECT_EQ(Get(ObjectValue(shifted), "length").real, 1.0);

    for (int count : {1, 2})
    {
        TBObjectBase* pushed = arrayLike(1);
        std::vector<ScriptValue> args(count, Text("c"));
        EXPECT_EQ(Call(Method("push"), pushed, args).real, 1.0 + count) << count;
        EXPECT_EQ(Get(ObjectValue(pushed), "length").real, 1.0 + count) << count;
        EXPECT_EQ(TextOf(Get(ObjectValue(pushed), count == 1 ? "1" : "2")), "c") << count;
    }
    EXPECT_FALSE(JS_Exception.thrown);
}

TEST_F(ArrayObjects, ReverseShiftAndSpliceMoveAHoleAsADeletion)
{
    // A delete inside an Array's store leaves undefined: where a hole moves to, the element
    // that was there becomes undefined.
    const ScriptValue reversed = WithHoles({Real(1), Hole()});
    CallOn(reversed, "reverse");
    EXPECT_TRUE(Element(reversed, 0).Is(ValueKind::Undefined)) << Element(reversed, 0).kind;
    EXPECT_EQ(Element(reversed, 1).real, 1.0);

    const ScriptValue shifted = WithHoles({Real(1), Hole(), Real(3)});
    EXPECT_EQ(CallOn(shifted, "shift").real, 1.0);
    ASSERT_EQ(LengthOf(shifted), 2);
    EXPECT_TRUE(Element(shifted, 0).Is(ValueKind::Undefined)) << Element(shifted, 0).kind;
    EXPECT_EQ(Element(shifted, 1).real, 3.0);

    const ScriptValue spliced = WithHoles({Real(1), Real(2), Hole(), Real(4)});
    EXPECT_EQ(Join(CallOn(spliced, "splice", {Real(0), Real(1)})), "1");
    ASSERT_EQ(LengthOf(spliced), 3);
    EXPECT_EQ(Element(spliced, 0).real, 2.0);
    EXPECT_TRUE(Element(spliced, 1).Is(ValueKind::Undefined)) << Element(spliced, 1).kind;
    EXPECT_EQ(Element(spliced, 2).real, 4.0);
}

TEST_F(ArrayObjects, SliceAndSpliceBoundsCases)
{
    const struct
    {
        const char* method;
        std::vector<double> args; // NaN: undefined
        const char* result;       // the answer joined
        double resultLength;
        const char* after; // the array joined afterwards
    } cases[] = {
        // A negative start past the front is the front; an end past the length the length.
        {"slice", {-10}, "1,2,3,4", 4, "1,2,3,4"},
        {"slice", {1, 10}, "2,3,4", 3, "1,2,3,4"},
        // An explicit undefined end reads as 0.
        {"slice", {0, NAN}, "", 0, "1,2,3,4"},
        // A count past the end removes the rest only.
        {"splice", {1, 10}, "2,3,4", 3, "1"},
        // Removing from the front moves the rest down and cuts the tail.
        {"splice", {0, 2}, "1,2", 2, "3,4"},
        {"splice", {-1, 1}, "4", 1, "1,2,3"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.args[0]));
        const ScriptValue a = ArrayOf({Real(1), Real(2), Real(3), Real(4)});
        std::vector<ScriptValue> args;
        for (double d : c.args)
            args.push_back(std::isnan(d) ? Undefined() : Real(d));
        const ScriptValue r = CallOn(a, c.method, args);
        EXPECT_FALSE(JS_Exception.thrown);
        ASSERT_TRUE(JS_IsArray(&r));
        EXPECT_EQ(Join(r), c.result);
        EXPECT_EQ(LengthOf(r), c.resultLength);
        EXPECT_EQ(Join(a), c.after);
        EXPECT_EQ(LengthOf(a), std::count(c.after, c.after + std::strlen(c.after), ',') + 1.0);
    }
    // An undefined element is there: slice copies it and counts it in the length.
    const ScriptValue copy = CallOn(ArrayOf({Real(1), Undefined()}), "slice", {Real(0)});
    ASSERT_EQ(LengthOf(copy), 2);
    EXPECT_TRUE(Element(copy, 1).Is(ValueKind::Undefined)) << Element(copy, 1).kind;
}

TEST_F(ArrayObjects, UnshiftUpToTheLargestLengthAndLastIndexOfFromANegativeStart)
{
    const ScriptValue a = Call(Global("Array"), nullptr, {Real(2147483646.0)});
    EXPECT_EQ(CallOn(a, "unshift", {Text("x")}).real, 2147483647.0);
    EXPECT_FALSE(JS_Exception.thrown);
    EXPECT_EQ(LengthOf(a), 2147483647.0);
    EXPECT_EQ(TextOf(Element(a, 0)), "x");
    // A negative start finds nothing; it does not count from the end.
    EXPECT_EQ(CallOn(ArrayOf({Real(1), Real(2), Real(3)}), "lastIndexOf", {Real(3), Real(-1)}).real, -1.0);
}

TEST_F(ArrayObjects, CallbacksGetTheElementItsIndexTheArrayAndTheGivenThis)
{
    const ScriptValue a = ArrayOf({Real(5), Real(6), Real(7)});
    const ScriptValue indices = CallOn(a, "map", {ScriptFunction("second")});
    const ScriptValue arrays = CallOn(a, "map", {ScriptFunction("third")});
    ScriptValue holder;
    JS_NewPlainObject(&holder);
    const ScriptValue selves = CallOn(a, "map", {ScriptFunction("this_of"), holder});
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Element(indices, i).real, i) << i;
        EXPECT_EQ(Element(arrays, i).obj, a.obj) << i;
        EXPECT_EQ(Element(selves, i).obj, holder.obj) << i;
    }
    // reduce's third argument is the index too: the last one, 2, is the answer.
    EXPECT_EQ(CallOn(a, "reduce", {ScriptFunction("third"), Real(0)}).real, 2.0);
    // Without a function, even without any argument, the TypeError of the method.
    CallOn(a, "forEach");
    EXPECT_EQ(TakeException(), "TypeError: Could not call comparison function from Array.prototype.forEach");
}

TEST_F(ArrayObjects, EveryStopsAtTheFirstFalseAnswer)
{
    Probe.calls = 0;
    const ScriptValue answer = CallOn(ArrayOf({Real(0), Real(1), Real(2)}), "every", {ScriptFunction("same")});
    EXPECT_TRUE(answer.Is(ValueKind::Bool) && answer.real == 0.0);
    EXPECT_EQ(Probe.calls, 1);
}

namespace
{
// A comparator that answers the integer -1 whatever it compares.
void F_ArrayTestIntegerLess(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue_SetInt32(r, -1);
}
} // namespace

TEST_F(ArrayObjects, SortOrdersByTheComparatorsTruncatedAnswerAndByUnsignedBytes)
{
    // The partition sort over [3, 1, 2]: all-equal answers (0.5 truncates to 0) leave the
    // order the first pivot exchange makes, [1, 3, 2]; all-less answers (NaN counts as less)
    // turn it into [3, 2, 1].
    const struct
    {
        const char* comparator;
        const char* order;
    } cases[] = {{"equal", "1,3,2"}, {"not_a_number", "3,2,1"}};
    for (const auto& c : cases)
    {
        const ScriptValue a = ArrayOf({Real(3), Real(1), Real(2)});
        EXPECT_EQ(CallOn(a, "sort", {ScriptFunction(c.comparator)}).obj, a.obj) << c.comparator;
        EXPECT_EQ(Join(a), c.order) << c.comparator;
    }
    // A native comparator's integer -1 counts as less too.
    ScriptValue holder;
    TBObjectBase* h = JS_NewPlainObject(&holder);
    JS_AddBuiltinFunction(h, "order", F_ArrayTestIntegerLess, 2, 6);
    const ScriptValue integers = ArrayOf({Real(3), Real(1), Real(2)});
    CallOn(integers, "sort", {Get(holder, "order")});
    EXPECT_EQ(Join(integers), "3,2,1");
    // "\xC3\xA9" (e acute) sorts after "a": bytes compare unsigned.
    const ScriptValue texts = ArrayOf({Text("\xC3\xA9"), Text("a")});
    CallOn(texts, "sort");
    EXPECT_EQ(Join(texts), "a,\xC3\xA9");
    EXPECT_FALSE(JS_Exception.thrown);
}

namespace
{
// main: try { t_array_method_in_try() } catch { }, the catch at byte 44; and a script that
// throws 1 when its first argument is true (nothing without one, as when the load runs it).
const char* const METHOD_IN_TRY = R"(
.code main
    push.e -1
    conv.i.v
    push.e 44
    conv.i.v
    call.i @@try_hook@@ 2
    popz.v
    call.i t_array_method_in_try 0
    popz.v
    exit.i
    popz.v
    call.i @@finish_catch@@ 0
    popz.v
    call.i @@Null@@ 0
    popz.v
    exit.i
.code raise
.script raise
.arguments 1
    call.i t_probe 0
    popz.v
    call.i t_arg0 0
    conv.v.b
    bf raise_quiet
    push.d 1
    conv.d.v
    call.i @@throw@@ 1
    popz.v
raise_quiet: push.d 1
    conv.d.v
    ret.v
)";

// The call t_array_method_in_try makes (this, the method, one argument) and what it gave.
struct MethodInTryCall
{
    ScriptValue self, method, argument, result;
    int code = -1;
    int probes = -1;
} s_methodInTry;

void F_t_array_method_in_try(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    MethodInTryCall& c = s_methodInTry;
    Probe.calls = 0;
    ScriptValue_SetUndefined(&c.result);
    c.code = JS_CallValue(c.self.obj, &c.result, &c.method, 1, &c.argument);
    c.probes = Probe.calls;
    ScriptValue_SetUndefined(r);
}

// A toLocaleString that throws a TypeError.
void F_ArrayTestThrowingToLocaleString(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    JS_ThrowTypeError("locale");
}

class ArrayMethodsInATry : public StandardObjectsTest
{
  protected:
    void SetUp() override
    {
        int32_t id = -1;
        if (!Function_Find("t_array_method_in_try", &id))
            Function_Add("t_array_method_in_try", F_t_array_method_in_try, 0, false);
        Load(METHOD_IN_TRY);
    }
    void TearDown() override
    {
        ScriptValue_Release(&s_methodInTry.result);
        s_methodInTry = MethodInTryCall{};
        StandardObjectsTest::TearDown();
    }
};
} // namespace

TEST_F(ArrayMethodsInATry, AnExceptionInACallbackEndsTheMethodAndLeavesItsResult)
{
    // Each method runs inside a script's try: the first callback's throw finds the catch,
    // the method returns at once (one callback ran) and its result stays undefined.
    ScriptValue localeThrower;
    TBObjectBase* thrower = JS_NewPlainObject(&localeThrower);
    JS_AddBuiltinFunction(thrower, "toLocaleString", F_ArrayTestThrowingToLocaleString, 0, 6);
    const struct
    {
        const char* method;
        bool throwingElement; // [thrower, 1, 2] and no callback, rather than [1, 2, 3]
        int probes;
    } cases[] = {
        {"forEach", false, 1}, {"map", false, 1},     {"filter", false, 1},        {"every", false, 1},
        {"some", false, 1},    {"reduce", false, 1}, {"sort", false, 1}, {"toLocaleString", true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.method);
        const ScriptValue a =
            c.throwingElement ? ArrayOf({localeThrower, Real(1), Real(2)}) : ArrayOf({Real(1), Real(2), Real(3)});
        s_methodInTry.self = a;
        s_methodInTry.method = Get(a, c.method);
        s_methodInTry.argument = c.throwingElement ? Undefined() : ScriptFunction("raise");
        ScriptValue r = bytecode->Run("main");
        ScriptValue_Release(&r);
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        EXPECT_FALSE(JS_Exception.thrown); // caught
        EXPECT_EQ(s_methodInTry.code, 2);
        EXPECT_EQ(s_methodInTry.probes, c.probes);
        EXPECT_TRUE(s_methodInTry.result.Is(ValueKind::Undefined)) << s_methodInTry.result.kind;
        ScriptValue_Release(&s_methodInTry.result);
        ScriptValue_SetUndefined(&s_methodInTry.result);
    }
}

namespace
{
// A comparator that answers b - a as an int64: a descending order.
void ArrayTestInt64Descending(ScriptValue* r, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const double a = argc > 0 ? args[0].real : 0, b = argc > 1 ? args[1].real : 0;
    ScriptValue_SetInt64(r, static_cast<int64_t>(b - a));
}
// A comparator that answers b - a as an int32.
void ArrayTestInt32Descending(ScriptValue* r, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const double a = argc > 0 ? args[0].real : 0, b = argc > 1 ? args[1].real : 0;
    ScriptValue_SetInt32(r, static_cast<int32_t>(b - a));
}
// A comparator whose int64 answer lies past the 32-bit range.
void ArrayTestInt64PastTheInt32Range(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue_SetInt64(r, 3000000000);
}
// toLocaleString answers that give a real, and a text.
void ArrayTestLocaleReal(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue_SetReal(r, 1.5);
}
void ArrayTestLocaleText(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue_MakeString(r, "t");
}
} // namespace

TEST_F(ArrayObjects, AComparatorsInt32OrInt64AnswerOrdersAsItsNumber)
{
    // b - a as either integer kind sorts in descending order. An int64 answer past the 32-bit
    // range truncates as that number does, to the lowest int32, and so counts as less: over
    // [3, 1, 2] every answer less gives [3, 2, 1], as NaN answers do.
    const struct
    {
        BuiltinFunction native;
        std::vector<double> values;
        const char* order;
    } cases[] = {
        {ArrayTestInt64Descending, {3, 1, 4, 2}, "4,3,2,1"},
        {ArrayTestInt32Descending, {3, 1, 4, 2}, "4,3,2,1"},
        {ArrayTestInt64PastTheInt32Range, {3, 1, 2}, "3,2,1"},
    };
    for (const auto& c : cases)
    {
        ScriptValue comparator;
        JS_NewBuiltinFunction(&comparator, c.native, 2);
        std::vector<ScriptValue> values;
        for (double v : c.values)
            values.push_back(Real(v));
        const ScriptValue a = ArrayOf(values);
        EXPECT_EQ(CallOn(a, "sort", {comparator}).obj, a.obj) << c.order;
        EXPECT_EQ(Join(a), c.order);
    }
}

TEST_F(ArrayObjects, ToLocaleStringAppendsWhatEachElementsMethodGivesAsABuiltInsText)
{
    // A real answer is written as a built-in's text argument reads it (two decimals).
    ScriptValue realOne, textOne;
    JS_AddBuiltinFunction(JS_NewPlainObject(&realOne), "toLocaleString", ArrayTestLocaleReal, 0, 6);
    JS_AddBuiltinFunction(JS_NewPlainObject(&textOne), "toLocaleString", ArrayTestLocaleText, 0, 6);
    EXPECT_EQ(TextOf(CallOn(ArrayOf({realOne, textOne, Null(), realOne}), "toLocaleString")), "1.50,t,,1.50");
    EXPECT_EQ(TakeException(), "");
}

TEST_F(ArrayObjects, APushPastTheStoragesReachIsRefused)
{
    // new Array(40000000): its next index lies past what any store holds (2^25 cells).
    const ScriptValue a = Call(Global("Array"), nullptr, {Real(40000000.0)});
    const ScriptValue r = CallOn(a, "push", {Real(1)});
    EXPECT_EQ(TakeException(), "RangeError: NoMessage");
    EXPECT_TRUE(r.Is(ValueKind::Undefined)) << r.kind;
    EXPECT_EQ(LengthOf(a), 40000000.0);
    EXPECT_EQ(JS_ArrayStore(a.obj)->slots, nullptr);
    // Within the reach the push stores the element.
    const ScriptValue b = Call(Global("Array"), nullptr, {Real(3.0)});
    EXPECT_EQ(CallOn(b, "push", {Real(1)}).real, 4.0);
    EXPECT_EQ(Element(b, 3).real, 1.0);
}

TEST_F(ArrayObjects, ToLocaleStringOfAnElementOfNoScriptKindThrows)
{
    // A pointer has no object to call toLocaleString on: reported, then the method's TypeError.
    ScriptValue pointer;
    ScriptValue_SetKind(&pointer, ValueKind::Pointer);
    trap.Next();
    const ScriptValue r = CallOn(ArrayOf({Real(1), pointer}), "toLocaleString");
    EXPECT_NE(trap.LastReport().find("unhandled type (3) for F_JS_ToObject"), std::string::npos)
        << trap.LastReport();
    EXPECT_EQ(TakeException(), "TypeError: Array.toLocaleString : toString on element caused exception");
    EXPECT_TRUE(r.Is(ValueKind::Undefined)) << r.kind;
}

TEST_F(ArrayObjects, SpliceOverHolesPastTheStorageRemovesWhatThePrototypeHolds)
{
    // new Array(10) with element 1 written (storage for two cells) and Array.prototype[3]:
    // splice(0, 5) takes element 1 and the inherited element 3, the rest of its range being
    // holes that are neither read nor removed (so the trailing hole adds no length).
    const ScriptValue p = Text("p"), seven = Real(7);
    JS_Put(JS_ArrayPrototype, &p, "3", false);
    const ScriptValue a = Call(Global("Array"), nullptr, {Real(10)});
    JS_Put(a.obj, &seven, "1", false);
    const ScriptValue removed = CallOn(a, "splice", {Real(0), Real(5)});
    EXPECT_EQ(TakeException(), "");
    ASSERT_TRUE(JS_IsArray(&removed));
    EXPECT_EQ(LengthOf(removed), 4.0);
    EXPECT_EQ(Element(removed, 1).real, 7.0);
    ScriptValue own;
    JS_GetOwnProperty(removed.obj, &own, "3");
    EXPECT_EQ(TextOf(own), "p");
    for (const char* hole : {"0", "2", "4"})
    {
        JS_GetOwnProperty(removed.obj, &own, hole);
        EXPECT_TRUE(own.kind == VALUE_KIND_UNSET || own.Is(ValueKind::Undefined)) << hole << " " << own.kind;
    }
    EXPECT_EQ(LengthOf(a), 5.0);
}

TEST_F(ArrayMethodsInATry, AGetterThatThrowsWhileJoinReadsEndsTheJoin)
{
    // { length: 2, 0: <a getter that throws>, 1: "b" }: join and toLocaleString read element 0
    // through the getter; its throw finds the script's catch and the method gives no result.
    ScriptValue arrayLike, descriptor, getter;
    TBObjectBase* object = JS_NewPlainObject(&arrayLike);
    object->AddReal("length", 2, JS_PROP_ALL);
    object->AddString("1", "b", JS_PROP_ALL);
    JS_NewBuiltinFunction(&getter, F_ArrayTestThrowingToLocaleString, 0);
    JS_NewPlainObject(&descriptor)->AddValue("get", &getter, JS_PROP_ALL);
    Call(Member("Object", "defineProperty"), nullptr, {arrayLike, Text("0"), descriptor});
    ASSERT_FALSE(JS_Exception.thrown);
    for (const char* method : {"join", "toLocaleString"})
    {
        SCOPED_TRACE(method);
        s_methodInTry.self = arrayLike;
        s_methodInTry.method = Get(ObjectValue(JS_ArrayPrototype), method);
        s_methodInTry.argument = Text("-");
        ScriptValue r = bytecode->Run("main");
        ScriptValue_Release(&r);
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        EXPECT_FALSE(JS_Exception.thrown); // caught
        EXPECT_EQ(s_methodInTry.code, 2);
        EXPECT_TRUE(s_methodInTry.result.Is(ValueKind::Undefined)) << s_methodInTry.result.kind;
        ScriptValue_Release(&s_methodInTry.result);
        ScriptValue_SetUndefined(&s_methodInTry.result);
    }
}
