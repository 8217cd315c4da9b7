// The event built-ins (inherited, perform, perform_object, user) and the variable built-ins
// that reach global and instance variables by name, with their registration.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Function/Function_Misc.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Main.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestValues.h"
#include "tests/support/TestWorld.h"

using namespace testvalues;

namespace
{
// Calls a built-in as the call by index does (the running built-in named for messages).
ScriptValue CallByName(const char* name, CInstance* self, std::vector<ScriptValue> args)
{
    return testbuiltins::CallBuiltinReleasingArgs(self, name, std::move(args));
}

class MiscBuiltins : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Function_Misc_RegisterEvents();
        Function_Misc_RegisterVariables();
    }
    void TearDown() override
    {
        Function_Clear();
        Object_ResetEventGlobals();
    }

    ScriptValue Call(const char* name, std::vector<ScriptValue> args, CInstance* self = nullptr)
    {
        return CallByName(name, self, std::move(args));
    }
    double Number(const char* name, std::vector<ScriptValue> args, CInstance* self = nullptr)
    {
        ScriptValue r = Call(name, std::move(args), self);
        EXPECT_TRUE(r.Is(ValueKind::Real)) << name;
        return r.real;
    }

    TestWorld world{8, 8};
    TestCode code;
};

// ---- Events ------------------------------------------------------------------------------------

class EventBuiltins : public MiscBuiltins
{
  protected:
    static void Define(CObjectPN* object, int32_t type, int32_t subtype, int32_t entry)
    {
        ASSERT_TRUE(object->AddEvent(type, subtype, TestCode::NewEvent(entry, object->objectIndex)));
    }
    // The action of a handler that calls event_inherited.
    void CallsInherited(int32_t entry)
    {
        code.SetAction(entry, [this](CInstance* self, CInstance*) { Call("event_inherited", {}, self); });
    }
};
} // namespace

TEST(MiscRegistration, RowsComeInTheirOrderWithTheirArgumentCounts)
{
    const int32_t first = BuiltinFunctionCount;
    Function_Misc_RegisterEvents();
    Function_Misc_RegisterVariables();
    struct Row
    {
        const char* name;
        int32_t count;
    };
    const Row rows[] = {
        {"event_inherited", 0},
        {"event_perform", 2},
        {"event_user", 1},
        {"event_perform_object", 3},
        {"variable_global_exists", 1},
        {"variable_global_get", 1},
        {"variable_global_set", 2},
        {"variable_instance_exists", 2},
        {"variable_instance_get", 2},
        {"variable_instance_set", 3},
        {"variable_instance_get_names", 1},
        {"variable_instance_names_count", 1},
    };
    ASSERT_EQ(BuiltinFunctionCount, first + 12);
    for (int32_t i = 0; i < 12; ++i)
    {
        EXPECT_STREQ(BuiltinFunctions[first + i].name, rows[i].name);
        EXPECT_EQ(BuiltinFunctions[first + i].argumentCount, rows[i].count) << rows[i].name;
    }
    Function_Clear();
}

TEST_F(EventBuiltins, InheritedClimbsOneLevelFromTheHandlersOwnerEachTime)
{
    CObjectPN* a = world.AddObject(0, "A");
    CObjectPN* b = world.AddObject(1, "B", 0);
    world.AddObject(2, "C", 1);
    CObjectPN* d = world.AddObject(3, "D", 2);
    Define(a, EVENT_STEP, 0, 10);
    Define(b, EVENT_STEP, 0, 11);
    Define(d, EVENT_STEP, 0, 13); // C does not define Step: D's parent handler is B's
    world.Link();
    for (int32_t entry : {10, 11, 13})
        CallsInherited(entry);
    PerformEventInst(world.Spawn(3), nullptr, EVENT_STEP, 0);
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{13, 11, 10}));
    std::vector<int32_t> owners;
    for (const RecordedCall& call : code.Calls())
        owners.push_back(call.eventObject);
    EXPECT_EQ(owners, (std::vector<int32_t>{3, 1, 0}));
}

// The climb keeps the running event's subtype: a user event's inherited call runs the parent's
// handler of that same user event, not of another subtype.
TEST_F(EventBuiltins, InheritedRunsTheParentsHandlerOfTheSameSubtype)
{
    CObjectPN* parent = world.AddObject(0, "parent");
    CObjectPN* child = world.AddObject(1, "child", 0);
    Define(parent, EVENT_OTHER, 0, 30);
    Define(parent, EVENT_OTHER, 12, 31);
    Define(child, EVENT_OTHER, 12, 32);
    world.Link();
    CallsInherited(32);
    PerformEventInst(world.Spawn(1), nullptr, EVENT_OTHER, 12);
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{32, 31}));
    ASSERT_EQ(code.Calls().size(), 2u);
    EXPECT_EQ(code.Calls()[1].eventSubtype, 12);
}

TEST_F(EventBuiltins, InheritedWithoutAnExistingParentOrOwnerDoesNothing)
{
    CObjectPN* lone = world.AddObject(0, "lone");
    Define(lone, EVENT_STEP, 0, 4);
    world.Link();
    CallsInherited(4);
    CInstance* instance = world.Spawn(0);
    PerformEventInst(instance, nullptr, EVENT_STEP, 0);
    lone->parentIndex = 42; // names no object
    PerformEventInst(instance, nullptr, EVENT_STEP, 0);
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{4, 4}));

    CurrentEventObject = 77; // outside an object's event
    Call("event_inherited", {}, instance);
    EXPECT_EQ(code.Calls().size(), 2u);
}

TEST_F(EventBuiltins, PerformRunsSelfsHandlerAndRestoresTheCurrentEvent)
{
    CObjectPN* parent = world.AddObject(0, "parent");
    world.AddObject(1, "child", 0);
    Define(parent, EVENT_OTHER, 4, 20);
    world.Link();
    CInstance* self = world.Spawn(1);
    CurrentEventType = EVENT_STEP;
    CurrentEventSubtype = 2;
    CurrentEventObject = 1;
    Call("event_perform", {Real(EVENT_OTHER), Real(4)}, self);
    ASSERT_EQ(code.Functions(), (std::vector<int32_t>{20}));
    const RecordedCall& call = code.Calls()[0];
    EXPECT_EQ(call.self, self);
    EXPECT_EQ(call.eventType, EVENT_OTHER);
    EXPECT_EQ(call.eventSubtype, 4);
    EXPECT_EQ(call.eventObject, 0); // the owner of the inherited handler
    EXPECT_EQ(CurrentEventType, EVENT_STEP);
    EXPECT_EQ(CurrentEventSubtype, 2);
    EXPECT_EQ(CurrentEventObject, 1);

    Call("event_perform", {Real(EVENT_OTHER), Real(5)}, self); // no such handler
    Call("event_perform", {Real(EVENT_OTHER), Real(4)}, nullptr);
    EXPECT_EQ(code.Calls().size(), 1u);
}

TEST_F(EventBuiltins, PerformObjectRunsTheGivenObjectsHandlerOnSelf)
{
    world.AddObject(0, "mine");
    CObjectPN* theirs = world.AddObject(1, "theirs");
    Define(theirs, EVENT_ALARM, 3, 21);
    world.Link();
    CInstance* self = world.Spawn(0);
    Call("event_perform_object", {Real(1), Real(EVENT_ALARM), Real(3)}, self);
    Call("event_perform_object", {Real(0), Real(EVENT_ALARM), Real(3)}, self);
    Call("event_perform_object", {Real(-1), Real(EVENT_ALARM), Real(3)}, self);
    ASSERT_EQ(code.Functions(), (std::vector<int32_t>{21}));
    EXPECT_EQ(code.Calls()[0].self, self);
    EXPECT_EQ(code.Calls()[0].eventObject, 1);
}

// The performed handler runs with the caller's other instance as its other, not with self.
TEST_F(EventBuiltins, PerformedHandlersKeepTheCallersOther)
{
    CObjectPN* object = world.AddObject(0, "performer");
    Define(object, EVENT_OTHER, 4, 25);
    Define(object, EVENT_ALARM, 1, 26);
    world.Link();
    CInstance* self = world.Spawn(0);
    CInstance* other = world.Spawn(0);
    const struct
    {
        const char* builtin;
        std::vector<double> args;
    } cases[] = {
        {"event_perform", {EVENT_OTHER, 4}},
        {"event_perform_object", {0, EVENT_ALARM, 1}},
    };
    for (const auto& c : cases)
    {
        std::vector<ScriptValue> args;
        for (double a : c.args)
            args.push_back(Real(a));
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& a : args)
            pointers.push_back(&a);
        int32_t id = -1;
        ASSERT_TRUE(Function_Find(c.builtin, &id)) << c.builtin;
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        VM_CallBuiltin(self, other, &result, static_cast<int>(args.size()), id, pointers.data());
        ScriptValue_Release(&result);
    }
    ASSERT_EQ(code.Functions(), (std::vector<int32_t>{25, 26}));
    for (const RecordedCall& call : code.Calls())
    {
        EXPECT_EQ(call.self, self);
        EXPECT_EQ(call.other, other);
    }
}

TEST_F(EventBuiltins, UserEventNIsTheOtherEventsSubtypeTenPlusN)
{
    CObjectPN* object = world.AddObject(0, "user");
    Define(object, EVENT_OTHER, 13, 22);
    Define(object, EVENT_OTHER, 10, 23);
    world.Link();
    CInstance* self = world.Spawn(0);
    Call("event_user", {Real(3)}, self);
    Call("event_user", {Real(0)}, self);
    Call("event_user", {Real(2147483647.0)}, self); // names no event
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{22, 23}));
    EXPECT_EQ(code.Calls()[0].eventSubtype, 13);
}

TEST_F(EventBuiltins, ArgumentsOfTheWrongKindGiveTheGettersMessage)
{
    world.AddObject(0, "plain");
    world.Link();
    RuntimeErrorTrap trap;
    Call("event_perform", {Kind(ValueKind::Unset), Real(0)}, world.Spawn(0));
    ASSERT_TRUE(trap.Reported());
    EXPECT_NE(trap.LastReport().find("event_perform argument 1 incorrect type"), std::string::npos)
        << trap.LastReport();
    EXPECT_TRUE(code.Calls().empty());
}

// The event and alarm built-ins handed fewer values than they read, in a block of exactly that
// many (as a function value's call hands them over): the call reports the count and does
// nothing. Before, they read past the block and ran the event, or set the alarm, it named.
TEST_F(EventBuiltins, CallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    Function_Misc_Register(); // the alarm built-ins too
    CObjectPN* object = world.AddObject(0, "short");
    Define(object, EVENT_OTHER, 10, 24);
    world.Link();
    CInstance* self = world.Spawn(0);
    const struct
    {
        const char* builtin;
        std::vector<ScriptValue> args;
    } cases[] = {
        {"event_perform", {Real(EVENT_OTHER)}},
        {"event_perform", {}},
        {"event_perform_object", {Real(0), Real(EVENT_OTHER)}},
        {"event_user", {}},
        {"alarm_set", {Real(3)}},
        {"alarm_get", {}},
    };
    RuntimeErrorTrap trap;
    for (const auto& c : cases)
    {
        EXPECT_TRUE(testbuiltins::ShortCallIsReported(trap, self, c.builtin, c.args));
    }
    EXPECT_TRUE(code.Calls().empty());
    for (int32_t k = 0; k < INSTANCE_ALARM_COUNT; ++k)
        EXPECT_EQ(self->GetAlarm(k), -1) << k;
}

// The alarm and event built-ins called from code that runs on a script object (a method of it,
// here its valueOf, which a conversion runs): the object is not an instance, so it has no
// alarms and no object's events; the calls answer as without an acting instance. Before, they
// read and wrote instance fields of the script object, past what it holds.
TEST(MiscOnAScriptObject, AlarmAndEventCallsActOnNoInstance)
{
    const struct
    {
        const char* call; // bytecode that leaves one value
        double result;    // the call's result
    } cases[] = {
#define NONE "    popz.v\n    push.d -2\n    conv.d.v\n" // an undefined result left as -2
        {"    push.d 5\n    conv.d.v\n    push.d 0\n    conv.d.v\n    call.i alarm_set 2\n" NONE, -2},
        {"    push.d 0\n    conv.d.v\n    call.i alarm_get 1\n", -1},
        {"    push.d 0\n    conv.d.v\n    call.i event_user 1\n" NONE, -2},
        {"    push.d 10\n    conv.d.v\n    push.d 7\n    conv.d.v\n    call.i event_perform 2\n" NONE, -2},
#undef NONE
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        Function_Clear();
        JS_RegisterCompilerBuiltins();
        Function_Misc_Register();
        // valueOf makes the call and keeps its result in the global "got"; main converts the
        // object (alarm_get's argument, the alarm number) without an acting instance.
        const std::string source = std::string(".code convert\n.script convert\n") + c.call +
                                   "    pop.v.v $got$ global\n    push.d 0\n    conv.d.v\n    ret.v\n"
                                   ".code main\n" +
                                   PushObjectWithMethod("valueOf") + "    call.i alarm_get 1\n    ret.v\n";
        TestBytecode bc(source);
        ASSERT_TRUE(bc.loaded) << bc.error;
        RuntimeErrorTrap trap;
        ScriptValue r = bc.Run("main");
        EXPECT_EQ(r.Is(ValueKind::Real) ? r.real : 0.0, -1); // alarm_get without an instance
        ScriptValue_Release(&r);
        ScriptValue got = bc.Global("got");
        EXPECT_EQ(got.Is(ValueKind::Real) ? got.real : 0.0, c.result);
        ScriptValue_Release(&got);
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    }
    Function_Clear();
}

// ---- Variables ---------------------------------------------------------------------------------

namespace
{
double s_score = 0;
double s_relative = 0;
int s_xSetterCalls = 0;
int s_anywhereSetterCalls = 0;

bool GetX(CInstance* self, int32_t, ScriptValue* value)
{
    if (!self) return false;
    ScriptValue_SetReal(value, self->x);
    return true;
}
bool SetX(CInstance* self, int32_t, const ScriptValue* value)
{
    ++s_xSetterCalls;
    if (!self) return false;
    self->x = static_cast<float>(ScriptValue::ToReal(value));
    return true;
}
// An instance-scope variable whose accessors answer even without an instance.
bool GetAnywhere(CInstance*, int32_t, ScriptValue* value)
{
    ScriptValue_SetReal(value, 7);
    return true;
}
bool SetAnywhere(CInstance*, int32_t, const ScriptValue*)
{
    ++s_anywhereSetterCalls;
    return true;
}
bool GetRelative(CInstance*, int32_t, ScriptValue* value)
{
    ScriptValue_SetReal(value, s_relative);
    return true;
}
bool SetRelative(CInstance*, int32_t, const ScriptValue* value)
{
    s_relative = ScriptValue::ToReal(value);
    return true;
}
bool GetScore(CInstance*, int32_t, ScriptValue* value)
{
    ScriptValue_SetReal(value, s_score);
    return true;
}
bool SetScore(CInstance*, int32_t, const ScriptValue* value)
{
    s_score = ScriptValue::ToReal(value);
    return true;
}

class VariableBuiltins : public MiscBuiltins
{
  protected:
    void SetUp() override
    {
        MiscBuiltins::SetUp();
        // An instance-scope variable, then the global-scope list from its first name.
        Variable_BuiltIn_Add("x", GetX, SetX);
        Variable_BuiltIn_Add("anywhere", GetAnywhere, SetAnywhere);
        Variable_BuiltIn_Add("argument_relative", GetRelative, SetRelative);
        Variable_BuiltIn_Add("score", GetScore, SetScore);
        s_score = 0;
        s_relative = 0;
        s_xSetterCalls = 0;
        s_anywhereSetterCalls = 0;
        // A global object of the world's size, without the variables of earlier tests.
        Variable_Global_DeleteObject();
        Variable_Global_CreateObject();
        world.AddObject(0, "holder");
        world.Link();
        self = world.Spawn(0, 5.0f, 6.0f);
    }
    void TearDown() override
    {
        Variable_Global_DeleteObject();
        MiscBuiltins::TearDown();
    }

    double Id(CInstance* instance) const { return instance->id; }

    // The names an instance's variables have, sorted (the map's order is its own).
    std::vector<std::string> Names(double id)
    {
        ScriptValue r = Call("variable_instance_get_names", {Real(id)});
        EXPECT_TRUE(r.Is(ValueKind::Array));
        std::vector<std::string> names;
        if (r.arr && r.arr->rowCount > 0)
            for (int32_t c = 0; c < r.arr->rows[0].length; ++c)
                names.emplace_back(ScriptValue_GetStringText(&r.arr->rows[0].values[c]));
        ScriptValue_Release(&r);
        std::sort(names.begin(), names.end());
        return names;
    }

    CInstance* self = nullptr;
};
} // namespace

TEST_F(VariableBuiltins, GlobalsAreWrittenReadAndFoundByName)
{
    RuntimeErrorTrap trap;
    EXPECT_EQ(Number("variable_global_exists", {Str("lives_left")}), 0.0);
    EXPECT_TRUE(Call("variable_global_get", {Str("lives_left")}).Is(ValueKind::Undefined));

    Call("variable_global_set", {Str("lives_left"), Real(3)});
    EXPECT_EQ(Number("variable_global_exists", {Str("lives_left")}), 1.0);
    EXPECT_EQ(Number("variable_global_get", {Str("lives_left")}), 3.0);
    ScriptValue* stored = GlobalObject->GetVarRef(Code_Variable_FindGlobal("lives_left"));
    EXPECT_EQ(stored->real, 3.0);
    EXPECT_EQ(stored->flags, VARIABLE_FLAGS_GLOBAL_WRITE);

    Call("variable_global_set", {Str("title"), Str("words")});
    ScriptValue text = Call("variable_global_get", {Str("title")});
    EXPECT_STREQ(ScriptValue_GetStringText(&text), "words");
    ScriptValue_Release(&text);
    EXPECT_FALSE(trap.Reported());
}

TEST_F(VariableBuiltins, GlobalsOnlyReachGlobalScopeBuiltins)
{
    Call("variable_global_set", {Str("score"), Real(250)});
    EXPECT_EQ(s_score, 250.0);
    EXPECT_EQ(Number("variable_global_get", {Str("score")}), 250.0);
    EXPECT_EQ(Number("variable_global_exists", {Str("score")}), 1.0);

    // x is instance-scope: not read, not written, and its getter fails without an instance.
    EXPECT_TRUE(Call("variable_global_get", {Str("x")}).Is(ValueKind::Undefined));
    Call("variable_global_set", {Str("x"), Real(99)});
    EXPECT_EQ(s_xSetterCalls, 0);
    EXPECT_EQ(Number("variable_global_exists", {Str("x")}), 0.0);
    EXPECT_EQ(Code_Variable_FindGlobal("x"), -1);

    // The first name of the global-scope list is global-scope itself.
    Call("variable_global_set", {Str("argument_relative"), Real(4)});
    EXPECT_EQ(s_relative, 4.0);
    EXPECT_EQ(Number("variable_global_get", {Str("argument_relative")}), 4.0);

    // An instance-scope variable stays out of reach even when its accessors would answer
    // without an instance.
    EXPECT_TRUE(Call("variable_global_get", {Str("anywhere")}).Is(ValueKind::Undefined));
    Call("variable_global_set", {Str("anywhere"), Real(1)});
    EXPECT_EQ(s_anywhereSetterCalls, 0);
}

TEST_F(VariableBuiltins, AnUnsetGlobalNamedLikeAFunctionReadsAsAMethod)
{
    Code_Variable_Bind("event_user", VARIABLE_SCOPE_GLOBAL, 3);
    ScriptValue method = Call("variable_global_get", {Str("event_user")});
    ASSERT_TRUE(method.Is(ValueKind::Object));
    int32_t id = -1;
    Function_Find("event_user", &id);
    auto* ref = static_cast<CScriptRef*>(method.obj);
    EXPECT_EQ(ref->functionId, id);
    EXPECT_EQ(ref->nativeFunction, &F_event_user);
    TBObjectBase_Free(ref, false);
}

TEST_F(VariableBuiltins, InstanceVariablesByIdAndName)
{
    RuntimeErrorTrap trap;
    double id = Id(self);
    EXPECT_EQ(Number("variable_instance_exists", {Real(id), Str("hp")}), 0.0);
    Call("variable_instance_set", {Real(id), Str("hp"), Real(12)});
    EXPECT_EQ(Number("variable_instance_get", {Real(id), Str("hp")}), 12.0);
    EXPECT_EQ(Number("variable_instance_exists", {Real(id), Str("hp")}), 1.0);
    EXPECT_EQ(self->GetVarRef(Code_Variable_FindInstanceSlot("hp"))->real, 12.0);

    // Built-in variables go through their accessors.
    Call("variable_instance_set", {Real(id), Str("x"), Real(40)});
    EXPECT_EQ(self->x, 40.0f);
    EXPECT_EQ(Number("variable_instance_get", {Real(id), Str("x")}), 40.0);

    // Self, other, all, an object index and an unknown id find no instance.
    for (double target : {-1.0, -2.0, -3.0, 0.0, id + 50})
    {
        EXPECT_EQ(Number("variable_instance_exists", {Real(target), Str("hp")}, self), 0.0) << target;
        EXPECT_TRUE(Call("variable_instance_get", {Real(target), Str("hp")}, self).Is(ValueKind::Undefined));
        Call("variable_instance_set", {Real(target), Str("hp"), Real(-5)}, self);
    }
    EXPECT_EQ(self->GetVarRef(Code_Variable_FindInstanceSlot("hp"))->real, 12.0);
    EXPECT_TRUE(Call("variable_instance_get", {Real(id), Str("never_named")}).Is(ValueKind::Undefined));
    EXPECT_FALSE(trap.Reported());
}

TEST_F(VariableBuiltins, ExistsIsFalseForDeactivatedAndDestroyedInstancesThatGetStillReads)
{
    double id = Id(self);
    Call("variable_instance_set", {Real(id), Str("hp"), Real(7)});
    for (uint32_t flag : {INSTANCE_FLAG_DEACTIVATED, INSTANCE_FLAG_MARKED})
    {
        self->instFlags |= flag;
        EXPECT_EQ(Number("variable_instance_exists", {Real(id), Str("hp")}), 0.0);
        EXPECT_EQ(Number("variable_instance_get", {Real(id), Str("hp")}), 7.0);
        // Writing still reaches it: the value is there once it is live again.
        Call("variable_instance_set", {Real(id), Str("hp"), Real(8)});
        self->instFlags &= ~flag;
        EXPECT_EQ(Number("variable_instance_get", {Real(id), Str("hp")}), 8.0);
        Call("variable_instance_set", {Real(id), Str("hp"), Real(7)});
    }
}

TEST_F(VariableBuiltins, ArraysAreReadAndWrittenAsWholeValues)
{
    RuntimeErrorTrap trap;
    double id = Id(self);
    ScriptValue array = Undefined();
    ScriptValue element = Real(6);
    ScriptValue_SetElement(&array, &element, 2);
    Call("variable_instance_set", {Real(id), Str("list"), array});
    ScriptValue read = Call("variable_instance_get", {Real(id), Str("list")});
    ASSERT_TRUE(read.Is(ValueKind::Array));
    ASSERT_EQ(read.arr->rowCount, 1);
    EXPECT_EQ(read.arr->rows[0].length, 3);
    EXPECT_EQ(read.arr->rows[0].values[2].real, 6.0);
    ScriptValue_Release(&read);
    EXPECT_FALSE(trap.Reported());
}

TEST_F(VariableBuiltins, NamesAndTheirCount)
{
    double id = Id(self);
    EXPECT_EQ(Number("variable_instance_names_count", {Real(id)}), -1.0);
    EXPECT_TRUE(Names(id).empty());
    Call("variable_instance_set", {Real(id), Str("hp"), Real(1)});
    Call("variable_instance_set", {Real(id), Str("mp"), Str("full")});
    EXPECT_EQ(Number("variable_instance_names_count", {Real(id)}), 2.0);
    EXPECT_EQ(Names(id), (std::vector<std::string>{"hp", "mp"}));

    EXPECT_EQ(Number("variable_instance_names_count", {Real(id + 9)}), -1.0);
    EXPECT_TRUE(Names(id + 9).empty());
    EXPECT_TRUE(Names(-1).empty());
}

// Id -5 names the global object: the names of the variables in its map (those past its slot
// array, as globals made after the code was loaded are), in the global scope, and their count.
TEST_F(VariableBuiltins, NamesOfTheGlobalObject)
{
    // An instance variable first, so that the instance scope's names differ from the globals'.
    Call("variable_instance_set", {Real(Id(self)), Str("hp"), Real(1)});
    // The world's eight global slots are the global object's slot array.
    for (int i = 0; i < 8; ++i)
        Call("variable_global_set", {Str(("loaded" + std::to_string(i)).c_str()), Real(i)});
    // None of those is named: -1 while the object has no map, 0 with an empty one.
    EXPECT_LE(Number("variable_instance_names_count", {Real(TARGET_GLOBAL)}), 0.0);
    EXPECT_TRUE(Names(TARGET_GLOBAL).empty());
    Call("variable_global_set", {Str("lives_left"), Real(3)});
    Call("variable_global_set", {Str("title"), Str("words")});
    EXPECT_EQ(Number("variable_instance_names_count", {Real(TARGET_GLOBAL)}), 2.0);
    EXPECT_EQ(Names(TARGET_GLOBAL), (std::vector<std::string>{"lives_left", "title"}));
    // Both kinds are found by name.
    for (const char* name : {"loaded7", "lives_left"})
        EXPECT_EQ(Number("variable_global_exists", {Str(name)}), 1.0) << name;
    EXPECT_EQ(Names(Id(self)), (std::vector<std::string>{"hp"}));
}

TEST_F(VariableBuiltins, AskingAboutAVariableGivesTheInstanceNoVariable)
{
    CInstance* holder = world.Spawn(0);
    Call("variable_instance_set", {Real(Id(holder)), Str("hp"), Real(3)});
    Call("variable_instance_set", {Real(Id(holder)), Str("mp"), Real(4)});
    const double id = Id(self);
    // "hp" names a variable of another instance; "never_named" names none at all.
    for (const char* name : {"hp", "never_named"})
    {
        EXPECT_EQ(Number("variable_instance_exists", {Real(id), Str(name)}), 0.0) << name;
        EXPECT_TRUE(Call("variable_instance_get", {Real(id), Str(name)}).Is(ValueKind::Undefined)) << name;
        EXPECT_EQ(Number("variable_instance_names_count", {Real(id)}), -1.0) << name;
        EXPECT_TRUE(Names(id).empty()) << name;
    }
    // An instance with a variable of its own keeps just that one.
    Call("variable_instance_set", {Real(id), Str("mp"), Real(1)});
    EXPECT_EQ(Number("variable_instance_exists", {Real(id), Str("hp")}), 0.0);
    EXPECT_TRUE(Call("variable_instance_get", {Real(id), Str("hp")}).Is(ValueKind::Undefined));
    EXPECT_EQ(Number("variable_instance_names_count", {Real(id)}), 1.0);
    EXPECT_EQ(Names(id), (std::vector<std::string>{"mp"}));
    EXPECT_EQ(Number("variable_instance_exists", {Real(id), Str("mp")}), 1.0);
    EXPECT_EQ(Number("variable_instance_get", {Real(Id(holder)), Str("hp")}), 3.0);
}

// The variable built-ins handed fewer values than they read, in a block of exactly that many (as
// a function value's call hands them over): the call reports the count and does nothing. Before,
// they read past the block for the name or the value and wrote what they found there.
TEST_F(VariableBuiltins, CallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    const double id = Id(self);
    const struct
    {
        const char* builtin;
        std::vector<ScriptValue> args;
    } cases[] = {
        {"variable_global_exists", {}},
        {"variable_global_get", {}},
        {"variable_global_set", {Str("lives_left")}},
        {"variable_instance_exists", {Real(id)}},
        {"variable_instance_get", {Real(id)}},
        {"variable_instance_set", {Real(id), Str("hp")}},
        {"variable_instance_get_names", {}},
        {"variable_instance_names_count", {}},
    };
    RuntimeErrorTrap trap;
    for (const auto& c : cases)
    {
        EXPECT_TRUE(testbuiltins::ShortCallIsReported(trap, self, c.builtin, c.args));
    }
    for (const auto& c : cases)
        for (ScriptValue v : c.args)
            ScriptValue_Release(&v);
    EXPECT_EQ(Code_Variable_FindGlobal("lives_left"), -1);
    EXPECT_EQ(Number("variable_instance_names_count", {Real(id)}), -1.0);
}

TEST_F(VariableBuiltins, BadArgumentsGiveTheGettersMessages)
{
    RuntimeErrorTrap trap;
    struct Case
    {
        const char* builtin;
        std::vector<ScriptValue> args;
        const char* message;
    };
    std::vector<Case> cases;
    cases.push_back({"variable_global_get",
                     {Undefined()},
                     "variable_global_get argument 1 incorrect type (undefined) expecting a String"});
    cases.push_back({"variable_instance_get",
                     {Real(Id(self)), Kind(ValueKind::Unset)},
                     "variable_instance_get argument 2 incorrect type"});
    cases.push_back({"variable_instance_set",
                     {Kind(ValueKind::Unset), Str("hp"), Real(1)},
                     "variable_instance_set argument 1 incorrect type"});
    for (Case& c : cases)
    {
        trap.Next();
        ScriptValue r = Call(c.builtin, c.args);
        EXPECT_TRUE(trap.Reported()) << c.builtin;
        EXPECT_NE(trap.LastReport().find(c.message), std::string::npos) << trap.LastReport();
        ScriptValue_Release(&r);
    }
}
