// Script objects: property lookup along prototypes, put and define with attributes, delete,
// the property-name walk, the internal slots kept apart from named properties, and the UTF-16
// form of a text.
#include "Files/Javascript/JS_Object.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Javascript/JS_Exception.h"
#include "Files/Javascript/JS_Function.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestScriptObjects.h"

namespace
{
// Builds small script objects by hand and checks what lookup, put, define, delete and enumeration
// do with them. Values are made with their attribute flags by Real, stored by the define or put
// functions, and read back by Get, which follows prototypes; own properties are read with
// JS_GetOwnProperty instead. The thrown state is global, so tests that cause an error reset it
// before they go on. The objects live until the teardown, which frees them all at once.
class JSObjectTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        TestScriptObjects_FreeAll();
    }

    // The local value is dropped without a release, and the returned pointer stays valid until the
    // teardown.
    static TBObjectBase* NewObject()
    {
        ScriptValue v;
        return JS_NewPlainObject(&v);
    }
    // The default flags make a property writable, enumerable and configurable; a test passes fewer
    // to fix or hide one.
    static ScriptValue Real(double d, uint32_t flags = JS_PROP_ALL)
    {
        ScriptValue v;
        ScriptValue_SetReal(&v, d);
        v.flags = flags;
        return v;
    }
    // A name found nowhere gives the kind Unset, which differs from a property that holds
    // undefined.
    static ScriptValue Get(TBObjectBase* o, const char* name)
    {
        ScriptValue out;
        JS_GetProperty(o, &out, name);
        return out;
    }
    // Each name is copied into a std::string before its value is released. The order is kept, so a
    // test can check that prototypes come last.
    static std::vector<std::string> Walk(TBObjectBase* o, bool prototypes)
    {
        JS_PropertyIterator it;
        it.Init(o);
        it.walkPrototypes = prototypes ? 1 : 0;
        std::vector<std::string> names;
        ScriptValue name;
        while (it.Next(&name))
        {
            names.push_back(ScriptValue_GetStringText(&name));
            ScriptValue_Release(&name);
        }
        return names;
    }
};
} // namespace

TEST_F(JSObjectTest, AnOwnUndefinedHidesThePrototypesPropertyButCountsAsAbsentForCanPut)
{
    TBObjectBase* proto = NewObject();
    TBObjectBase* object = NewObject();
    object->prototype = proto;
    ScriptValue fixed = Real(5, JS_PROP_ENUMERABLE); // read-only on the prototype
    // Define returns 1 when the property is stored and 0 when it is refused.
    ASSERT_EQ(JS_DefineOwnProperty(proto, "p", &fixed, false), 1);
    EXPECT_FALSE(JS_CanPut(object, "p")); // inherited read-only data
    ScriptValue undefined;
    ScriptValue_SetUndefined(&undefined);
    undefined.flags = JS_PROP_ALL;
    ASSERT_EQ(JS_DefineOwnProperty(object, "p", &undefined, false), 1);
    EXPECT_TRUE(Get(object, "p").Is(ValueKind::Undefined)); // the walk stops at the own undefined
    EXPECT_TRUE(JS_CanPut(object, "p")); // absent for can-put: the object's extensible bit answers
    // An own undefined on a non-extensible object is absent for can-put and the define rules.
    object->objFlags &= ~OBJECT_FLAG_EXTENSIBLE;
    EXPECT_FALSE(JS_CanPut(object, "p"));
    ScriptValue one = Real(1);
    // The own undefined counts as absent, so this define would add a property, and the object is
    // no longer extensible.
    EXPECT_EQ(JS_DefineOwnProperty(object, "p", &one, false), 0);
}

TEST_F(JSObjectTest, AnOwnUndefinedThatIsNotWritableRefusesThePut)
{
    // Held read-only: the writable bit answers, as for any own data property.
    TBObjectBase* object = NewObject();
    ScriptValue fixed;
    ScriptValue_SetUndefined(&fixed);
    // No flags at all: this undefined is read-only, unlike the one in the test above, which had
    // all flags and counted as absent.
    fixed.flags = 0;
    ASSERT_EQ(JS_DefineOwnProperty(object, "u", &fixed, false), 1);
    EXPECT_FALSE(JS_CanPut(object, "u"));
    ScriptValue five = Real(5);
    JS_Put(object, &five, "u", false);
    EXPECT_TRUE(Get(object, "u").Is(ValueKind::Undefined));
    {
        // The trap lives only in this block, around the one put that is meant to throw.
        RuntimeErrorTrap trap;
        EXPECT_FALSE(JS_Exception.thrown);
        JS_Put(object, &five, "u", true); // with the throw flag: a TypeError
        EXPECT_TRUE(JS_Exception.thrown);
        // Clears the thrown state so that the puts below do not start with this error.
        JS_ResetExceptionState();
    }
    EXPECT_TRUE(Get(object, "u").Is(ValueKind::Undefined));

    // A hook that answers undefined for a name the object does not hold still lets the put
    // through: the arguments object's element past the given ones.
    ScriptValue function, argumentsValue, one = Real(1);
    // The function declares three parameters but gets one argument, so element 2 lies past the
    // given ones.
    CScriptRef* three = ScriptValue_NewScriptRef(&function);
    three->AddReal("length", 3, 0);
    JS_MakeArguments(&argumentsValue, three, 1, &one, true);
    TBObjectBase* store = JS_InternalSlotObject(argumentsValue.obj, JS_SLOT_ELEMENTS);
    ASSERT_NE(store, nullptr);
    ScriptValue hole;
    // The answer is undefined and not Unset, though nothing is stored for the name.
    JS_GetOwnProperty(argumentsValue.obj, &hole, "2");
    ASSERT_TRUE(hole.Is(ValueKind::Undefined));
    EXPECT_TRUE(JS_CanPut(argumentsValue.obj, "2"));
    JS_Put(argumentsValue.obj, &five, "2", false);
    // The put must reach the element store itself, at index 2, and not make a named property
    // beside it.
    EXPECT_EQ(store->GetVarRef(2)->real, 5.0);
}

TEST_F(JSObjectTest, APutThatTheDefineRefusesThrowsOnlyWithTheThrowFlag)
{
    // An inherited writable name passes can-put, but a non-extensible object takes no new
    // property: the define refuses, and the put throws when asked to.
    TBObjectBase* proto = NewObject();
    TBObjectBase* object = NewObject();
    object->prototype = proto;
    ScriptValue inherited = Real(1);
    ASSERT_EQ(JS_DefineOwnProperty(proto, "w", &inherited, false), 1);
    object->objFlags &= ~OBJECT_FLAG_EXTENSIBLE;
    ASSERT_TRUE(JS_CanPut(object, "w"));
    ScriptValue five = Real(5);
    RuntimeErrorTrap trap;
    // The same put runs first without and then with the throw flag. The reset inside the loop
    // keeps one pass from affecting the next.
    for (bool throwFlag : {false, true})
    {
        JS_Put(object, &five, "w", throwFlag);
        EXPECT_EQ(JS_Exception.thrown, throwFlag) << throwFlag;
        JS_ResetExceptionState();
        ScriptValue own;
        // The own lookup shows that nothing was added, and the lookup along the prototypes still
        // finds the inherited 1.
        JS_GetOwnProperty(object, &own, "w");
        EXPECT_TRUE(own.Is(ValueKind::Unset)) << throwFlag;
        EXPECT_EQ(Get(object, "w").real, 1.0) << throwFlag;
    }
}

TEST_F(JSObjectTest, DefiningAFrozenPropertyAcceptsOnlyTheSameValueAndFlags)
{
    TBObjectBase* object = NewObject();
    // Enumerable only, so the property can be neither written nor configured again.
    ScriptValue frozen = Real(3, JS_PROP_ENUMERABLE);
    ASSERT_EQ(JS_DefaultDefineOwnProperty(object, "f", &frozen, false), 1);
    EXPECT_EQ(JS_DefaultDefineOwnProperty(object, "f", &frozen, false), 1);
    ScriptValue other = Real(4, JS_PROP_ENUMERABLE);
    EXPECT_EQ(JS_DefaultDefineOwnProperty(object, "f", &other, false), 0);
    // With the throw flag a refusal returns 2 instead of 0, and the old value stays.
    EXPECT_EQ(JS_DefaultDefineOwnProperty(object, "f", &other, true), 2);
    EXPECT_EQ(Get(object, "f").real, 3.0);
    // The value is the same, but the added configurable flag is a change and is refused.
    ScriptValue configurable = Real(3, JS_PROP_ENUMERABLE | JS_PROP_CONFIGURABLE);
    EXPECT_EQ(JS_DefaultDefineOwnProperty(object, "f", &configurable, false), 0);
}

TEST_F(JSObjectTest, SameValueComparesNumbersAsDoublesAndBoolsByTruth)
{
    // This is plain double comparison: NaN differs from itself and the two zeros are the same.
    // ECMAScript's SameValue gives the opposite answer in both cases.
    ScriptValue nan = Real(JS_NaN()), plus = Real(0.0), minus = Real(-0.0);
    ScriptValue t1, t2, f;
    ScriptValue_SetBool(&t1, true);
    ScriptValue_SetBool(&t2, true);
    ScriptValue_SetBool(&f, false);
    EXPECT_FALSE(JS_SameValue(&nan, &nan));
    EXPECT_TRUE(JS_SameValue(&plus, &minus));
    EXPECT_TRUE(JS_SameValue(&t1, &t2));
    EXPECT_FALSE(JS_SameValue(&t1, &f));
    EXPECT_FALSE(JS_SameValue(&t1, &plus)); // kinds differ
}

TEST_F(JSObjectTest, DeletingAbsentConfigurableAndFixedNames)
{
    RuntimeErrorTrap trap;
    TBObjectBase* object = NewObject();
    ScriptValue result;
    for (bool strict : {false, true})
    {
        // There is nothing to remove, so the delete answers true, even in strict mode.
        JS_DefaultDelete(object, &result, "never_there", strict);
        EXPECT_TRUE(result.Is(ValueKind::Bool) && result.real == 1.0) << strict;
    }
    ScriptValue v = Real(1);
    JS_DefineOwnProperty(object, "gone", &v, false);
    JS_DefaultDelete(object, &result, "gone", false);
    EXPECT_EQ(result.real, 1.0);
    EXPECT_TRUE(Get(object, "gone").Is(ValueKind::Unset));
    // Without the configurable flag the property cannot be deleted. The answer is false in both
    // modes, and only strict mode also throws.
    ScriptValue fixed = Real(2, JS_PROP_WRITABLE);
    JS_DefineOwnProperty(object, "kept", &fixed, false);
    JS_DefaultDelete(object, &result, "kept", false);
    EXPECT_EQ(result.real, 0.0);
    EXPECT_FALSE(JS_Exception.thrown);
    JS_DefaultDelete(object, &result, "kept", true);
    EXPECT_EQ(result.real, 0.0);
    EXPECT_TRUE(JS_Exception.thrown); // strict: a TypeError
    EXPECT_EQ(Get(object, "kept").real, 2.0);
}

TEST_F(JSObjectTest, EnumerationHidesLongInternalNamesAndShadowedPrototypeNames)
{
    TBObjectBase* proto = NewObject();
    TBObjectBase* object = NewObject();
    object->prototype = proto;
    ScriptValue v = Real(1);
    // The bare "[[" is an ordinary name; longer names that begin with it are internal and stay out
    // of the walk.
    for (const char* name : {"[[", "[[x", "[[PrimitiveValue]]", "own"})
        JS_DefineOwnProperty(object, name, &v, false);
    // Left out for another reason: it lacks the enumerable flag.
    ScriptValue hidden = Real(1, JS_PROP_WRITABLE);
    JS_DefineOwnProperty(object, "quiet", &hidden, false);
    ScriptValue p = Real(2);
    JS_DefineOwnProperty(proto, "own", &p, false);    // shadowed by a different value
    JS_DefineOwnProperty(proto, "inherited", &p, false);
    std::vector<std::string> names = Walk(object, true);
    // A multiset ignores the order of the own names but still shows a name listed twice, such as
    // "own" from both objects. A set would hide that.
    std::multiset<std::string> got(names.begin(), names.end());
    EXPECT_EQ(got, (std::multiset<std::string>{"[[", "own", "inherited"}));
    EXPECT_EQ(names.back(), "inherited"); // prototypes come after the own names
    EXPECT_EQ(Walk(object, false).size(), 2u);
}

TEST_F(JSObjectTest, ANamedPropertyWithIdZeroAndInternalSlotZeroAreApart)
{
    TBObjectBase* object = NewObject();
    // The ids are asserted because the test rests on them: "first" must have id 0, so that a slot
    // stored under the same number would collide with it.
    ASSERT_EQ(JS_NameId(object, "first"), 0);
    ASSERT_EQ(JS_NameId(object, "second"), 1);
    ScriptValue named = Real(11);
    JS_DefineOwnProperty(object, "first", &named, false);
    TBObjectBase* slotted = NewObject();
    JS_SetInternalSlotObject(object, JS_SLOT_PROTOTYPE, slotted, 6);
    // Setting the slot must not overwrite the named property, nor the name hide the slot.
    EXPECT_EQ(Get(object, "first").real, 11.0);
    EXPECT_EQ(JS_InternalSlotObject(object, JS_SLOT_PROTOTYPE), slotted);
    EXPECT_EQ(Walk(object, false), std::vector<std::string>{"first"}); // the slot is no name
}

TEST_F(JSObjectTest, RedefiningAnAccessorWithAnAccessorStoresTheNewPairQuietly)
{
    RuntimeErrorTrap trap;
    TBObjectBase* object = NewObject();
    ScriptValue first, second;
    first.obj = JS_NewAccessorPair(nullptr, nullptr);
    first.kind = static_cast<uint32_t>(ValueKind::Object);
    first.flags = JS_PROP_ALL;
    second = first;
    // The copy takes over kind and flags but gets a pair of its own, so the pointers tell at the
    // end which pair is stored.
    second.obj = JS_NewAccessorPair(nullptr, nullptr);
    ASSERT_EQ(JS_DefineOwnProperty(object, "a", &first, false), 1);
    EXPECT_EQ(JS_DefineOwnProperty(object, "a", &second, false), 1);
    // A redefinition that is allowed must not report an error on the way.
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    EXPECT_EQ(Get(object, "a").obj, second.obj);
}

TEST_F(JSObjectTest, AnOwnedPointerIsNeverCopiedAsASecondOwner)
{
    TBObjectBase* object = NewObject();
    ScriptValue owned;
    owned.ptr = new C_UTF16String("x");
    // The owned flag means that releasing this value deletes the string. If the stored copy kept
    // the flag, the string would be deleted twice.
    owned.flags = JS_PROP_ALL | JS_PROP_OWNED;
    owned.kind = static_cast<uint32_t>(ValueKind::Pointer);
    JS_DefineOwnProperty(object, "p", &owned, false);
    EXPECT_EQ(Get(object, "p").flags & JS_PROP_OWNED, 0u); // the stored copy owns nothing
    // Comes last, because the property still holds the same pointer and must not be read through
    // after this.
    ScriptValue_Release(&owned);                            // the one owner deletes it once
}

TEST_F(JSObjectTest, UTF16FormSplitsAstralCodePointsIntoPairs)
{
    // The four bytes encode U+1F600. Less 0x10000 that is 0xF600: its upper bits 0x3D give 0xD83D
    // and its lower ten bits 0x200 give 0xDE00. The length counts units, so it is 3.
    C_UTF16String s("a\xF0\x9F\x98\x80");
    ASSERT_EQ(s.length, 3);
    EXPECT_EQ(s.units[0], 0x0061);
    EXPECT_EQ(s.units[1], 0xD83D);
    EXPECT_EQ(s.units[2], 0xDE00);
    // The literal is split so that the b is not read as another hex digit of the escape. The
    // decoded zero ends the text, and the b after it is dropped.
    C_UTF16String endsAtZero("a\xC0\x80"
                             "b"); // C0 80 is the code point 0
    EXPECT_EQ(endsAtZero.length, 1);
    EXPECT_EQ(endsAtZero.units[0], 0x0061);
    C_UTF16String empty("");
    // The start is limited to the length, so an empty text searched from 9 is found at 3.
    EXPECT_EQ(s.IndexOf(&empty, 9), 3);
    C_UTF16String a("a");
    EXPECT_EQ(s.IndexOf(&a, 0), 0);
    EXPECT_EQ(s.IndexOf(&a, 1), -1);
    // The cursor gives whole code points, not UTF-16 units, and 0 at the end of the text.
    Utf8Cursor cursor{"a\xF0\x9F\x98\x80", 0};
    EXPECT_EQ(cursor.Next(), 0x61u);
    EXPECT_EQ(cursor.Next(), 0x1F600u);
    EXPECT_EQ(cursor.Next(), 0u);
}
