// The variable registry: the built-in table, access by slot, targets, globals, saves and names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Javascript/JS_Function.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestWorld.h"

namespace
{
// Filled by RecordVariableBox through the message box hook. It lives for the whole program run, so
// a test that counts the boxes has to clear it before it installs the hook.
std::vector<std::string> s_variableBoxes;
// Takes the place of the real message box while hooked, so a refusal can be checked without a
// window. The text is copied into a std::string, so the caller's buffer need not outlive the call.
int RecordVariableBox(const char* text)
{
    s_variableBoxes.emplace_back(text);
    return 0;
}

// Refuses without an instance and leaves v alone. The tests use that to see that the registry
// passes a null self when the target object is not an instance.
bool GetX(CInstance* self, int32_t, ScriptValue* v)
{
    if (!self) return false;
    ScriptValue_SetReal(v, self->x);
    return true;
}
// Reads v->real without asking for the kind, so the tests write only reals through it. The value
// is narrowed to float: 9.0 is exact there, so the stored x can be compared for equality.
bool SetX(CInstance* self, int32_t, const ScriptValue* v)
{
    if (!self) return false;
    self->x = static_cast<float>(v->real);
    return true;
}
// Never looks at the instance, so a read through it succeeds even with a null self, where GetX
// refuses.
bool GetSeven(CInstance*, int32_t, ScriptValue* v)
{
    ScriptValue_SetReal(v, 7.0);
    return true;
}

// Game variable n is addressed as slot G + n, while a built-in variable is addressed by its bare
// number. The calls that take a variable by number, such as Variable_GetInstanceVarFromTarget,
// want n without G.
constexpr int32_t G = VARIABLE_SLOT_GAME_BASE;

// Gives a number that no test here expects when the value is not a real, so a wrong kind fails the
// comparison instead of passing on whatever the payload holds.
double Real(const ScriptValue& v)
{
    return v.Is(ValueKind::Real) ? v.real : -12345.0;
}

// Base of the other fixtures here. The world is a member, so it exists before SetUp runs. SetUp
// fills slots 0, 1 and 2 of the built-in table, and many tests rely on those numbers and on slot 3
// being the first one not in use.
class Variables : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The name map has to be ready before the first add, since each add must make its name
        // findable. The adds that follow number the variables in call order, so moving or
        // inserting one changes the slots the tests name.
        BuiltinVariableNames.Init(128);
        Variable_BuiltIn_Add("x", GetX, SetX);           // slot 0
        Variable_BuiltIn_Add("room", GetSeven, nullptr); // slot 1, read-only
        // Slot 2. The odd name is chosen for its hash, which FindComparesTheTextNotOnlyTheHash
        // needs; another name would leave that test without a collision.
        Variable_BuiltIn_Add("var47053", GetSeven, nullptr);
    }
    TestWorld world{8, 8};
};

// Parent (0) with a child object (1), and an object without instances (2).
class Targets : public Variables
{
  protected:
    void SetUp() override
    {
        // This override hides the base version, so the built-ins are registered only because of
        // this call. Link comes after the last AddObject, once object 1 and the parent it names by
        // index are both there.
        Variables::SetUp();
        world.AddObject(0, "parent_ob");
        world.AddObject(1, "child_ob", 0);
        world.AddObject(2, "lonely_ob");
        world.Link();
    }
    // Goes straight to the instance and skips the search for a target, so a test can give a value
    // to a deactivated, pending or marked instance that a search would pass over.
    static void Write(CInstance* i, int32_t n, double d)
    {
        ScriptValue v;
        ScriptValue_SetReal(&v, d);
        Variable_SetValue(i, G + n, ARRAY_INDEX_NONE, &v);
    }
    // Also bypasses the target search. A variable that was never written comes back as -12345
    // through Real, so a write that missed the instance shows up as a mismatch.
    static double Read(CInstance* i, int32_t n)
    {
        ScopedValue out;
        Variable_GetValue(i, G + n, ARRAY_INDEX_NONE, &out.v);
        return Real(out.v);
    }
};
} // namespace

// ---- Built-in table ---------------------------------------------------------------------------

TEST_F(Variables, TheFiveHundredAndFirstBuiltinIsRefusedWithAMessageBox)
{
    // The list keeps its entries between tests, so it is emptied before the hook goes in. The
    // count of exactly one box below depends on it.
    s_variableBoxes.clear();
    ShowMessageBox_SetHook(RecordVariableBox);
    // Starts after the three variables of the fixture and adds v3 to v499, so each name carries
    // its own slot number and the table ends up exactly full with no box shown.
    for (int i = BuiltinVariableCount; i < BUILTIN_VARIABLE_MAX; ++i)
        Variable_BuiltIn_Add(("v" + std::to_string(i)).c_str(), GetSeven, nullptr);
    EXPECT_TRUE(s_variableBoxes.empty());
    Variable_BuiltIn_Add("one_too_many", GetSeven, nullptr);
    // Taken out before the first ASSERT, because a failing ASSERT returns from the test at once
    // and would leave the hook in place for the tests after it.
    ShowMessageBox_SetHook(nullptr);
    ASSERT_EQ(s_variableBoxes.size(), 1u);
    EXPECT_EQ(s_variableBoxes[0], "INTERNAL ERROR: Adding too many variables");
    EXPECT_EQ(BuiltinVariableCount, BUILTIN_VARIABLE_MAX);
    // A refused variable must leave nothing behind in the name lookup either, or its name would
    // lead to a slot past the table's end. The last accepted one, v499, is still found at 499.
    EXPECT_EQ(Variable_BuiltIn_Find("one_too_many"), -1);
    EXPECT_EQ(Variable_BuiltIn_Find("v499"), 499);
}

TEST_F(Variables, FindComparesTheTextNotOnlyTheHash)
{
    // The two names share the map's 31-bit hash (their text hashes differ in bit 31 only).
    EXPECT_EQ(Hash_String("var47053") & 0x7fffffffu, Hash_String("var66952") & 0x7fffffffu);
    EXPECT_EQ(Variable_BuiltIn_Find("var47053"), 2);
    // Nothing was registered under this name, yet its masked hash leads to the entry of slot 2.
    // Only the comparison of the text can turn that hit into -1.
    EXPECT_EQ(Variable_BuiltIn_Find("var66952"), -1);
    EXPECT_EQ(Variable_BuiltIn_Find(nullptr), -1);
}

TEST_F(Variables, BuiltinNamesAndTheCanSetFlag)
{
    EXPECT_STREQ(Variable_BuiltIn_GetName(1), "room");
    // Three built-ins are registered, so 3 is the first slot without a name and -1 lies before the
    // table. Both get the placeholder text rather than a null pointer.
    EXPECT_STREQ(Variable_BuiltIn_GetName(3), "<unknown built-in variable>");
    EXPECT_STREQ(Variable_BuiltIn_GetName(-1), "<unknown built-in variable>");
    // The flag follows from the setter passed at registration: x came with SetX, room with
    // nullptr.
    EXPECT_TRUE(BuiltinVariables[0].canSet);
    EXPECT_FALSE(BuiltinVariables[1].canSet);
    Variable_Global_InitFlags();
    Variable_Global_SetDeclared(1, true);
    // Checked before the table is freed, so that the 0 read at the end shows the effect of the
    // freeing and not a flag that was never set.
    ASSERT_EQ(Variable_IsGlobalVar(G + 1), 1);
    Variable_FreeBuiltInTable();
    EXPECT_EQ(BuiltinVariableCount, 0);
    EXPECT_EQ(Variable_BuiltIn_Find("x"), -1);
    EXPECT_EQ(Variable_IsGlobalVar(G + 1), 0) << "the shutdown frees the is-global table too";
}

// ---- Access by slot ---------------------------------------------------------------------------

TEST_F(Variables, BuiltinSlotsCallTheAccessorsAndReadOnlyOnesRefuse)
{
    CInstance* self = world.Spawn(-1, 4.0f, 0.0f);
    ScopedValue out, value(9.0);
    EXPECT_TRUE(Variable_GetValue(self, 0, ARRAY_INDEX_NONE, &out.v));
    EXPECT_EQ(Real(out.v), 4.0);
    EXPECT_TRUE(Variable_SetValue(self, 0, ARRAY_INDEX_NONE, &value.v));
    EXPECT_EQ(self->x, 9.0f);
    // Slot 1 has no setter, so the write returns false. The read after it goes to the getter as
    // before and still gives 7.
    EXPECT_FALSE(Variable_SetValue(self, 1, ARRAY_INDEX_NONE, &value.v));
    EXPECT_TRUE(Variable_GetValue(self, 1, ARRAY_INDEX_NONE, &out.v));
    EXPECT_EQ(Real(out.v), 7.0);
}

TEST_F(Variables, AccessorsSeeNoInstanceOnThePlainGlobalObject)
{
    // The global object is a plain object, not a CInstance, so the accessors are handed a null
    // self. GetX and SetX refuse that and their false comes back to the caller; GetSeven does not
    // care, so slot 1 can still be read.
    TBObjectBase* global = Variable_Global_CreateObject();
    ScopedValue out, value(1.0);
    EXPECT_FALSE(Variable_GetValue(global, 0, ARRAY_INDEX_NONE, &out.v)); // x needs an instance
    EXPECT_FALSE(Variable_SetValue(global, 0, ARRAY_INDEX_NONE, &value.v));
    EXPECT_TRUE(Variable_GetValue(global, 1, ARRAY_INDEX_NONE, &out.v));
}

TEST_F(Variables, GameSlotsHoldValuesAndArraysPerInstance)
{
    CInstance* a = world.Spawn(-1);
    CInstance* b = world.Spawn(-1);
    ScopedValue five(5.0), out;
    // The same variable number is a plain number in a and an array in b, which shows that the
    // storage belongs to the instance. A write with an index to a variable never written before
    // turns it into an array.
    EXPECT_TRUE(Variable_SetValue(a, G + 3, ARRAY_INDEX_NONE, &five.v));
    EXPECT_TRUE(Variable_SetValue(b, G + 3, 2, &five.v));
    EXPECT_TRUE(Variable_GetValue(a, G + 3, ARRAY_INDEX_NONE, &out.v));
    EXPECT_EQ(Real(out.v), 5.0);
    EXPECT_TRUE(Variable_GetValue(b, G + 3, 2, &out.v));
    EXPECT_EQ(Real(out.v), 5.0);
    EXPECT_TRUE(Variable_GetValue(b, G + 3, ARRAY_INDEX_NONE, &out.v));
    EXPECT_TRUE(out.v.Is(ValueKind::Array));
    // The read without an index left the array in out. It is let go here, before the next read
    // fills out again.
    ScriptValue_Release(&out.v);
    // A valid game slot that was never written still reads successfully and yields an unset value.
    // A slot outside the tables differs: its read returns false.
    EXPECT_TRUE(Variable_GetValue(a, G + 4, ARRAY_INDEX_NONE, &out.v)); // never written: unset
    EXPECT_TRUE(out.v.Is(ValueKind::Unset));
}

TEST_F(Variables, SlotsOutsideEveryTableAreRefusedSafely)
{
    CInstance* self = world.Spawn(-1);
    ScopedValue value(1.0), out;
    // The negatives fall before the tables, 3 and 499 are inside the built-in table but not
    // registered, and the rest lie between that table and the first game slot. INT32_MIN is there
    // for arithmetic on the slot that could overflow.
    const int32_t bad[] = {-1, -100000, INT32_MIN, 3, 499, 9999, 10000, 99999};
    for (int32_t slot : bad)
    {
        EXPECT_FALSE(Variable_GetValue(self, slot, ARRAY_INDEX_NONE, &out.v)) << slot;
        EXPECT_TRUE(out.v.Is(ValueKind::Unset)) << slot;
        EXPECT_FALSE(Variable_SetValue(self, slot, ARRAY_INDEX_NONE, &value.v)) << slot;
    }
    EXPECT_TRUE(Variable_SetValue(self, INT32_MAX, ARRAY_INDEX_NONE, &value.v)); // a far game variable
    EXPECT_TRUE(Variable_GetValue(self, INT32_MAX, ARRAY_INDEX_NONE, &out.v));
    EXPECT_EQ(Real(out.v), 1.0);
    // A null target is refused for a game slot on reading and for a built-in slot on writing, so
    // neither path may look into the target first.
    EXPECT_FALSE(Variable_GetValue(nullptr, G, ARRAY_INDEX_NONE, &out.v));
    EXPECT_FALSE(Variable_SetValue(nullptr, 0, ARRAY_INDEX_NONE, &value.v));
}

// ---- Targets ----------------------------------------------------------------------------------

TEST_F(Targets, AllReadsTheFirstLiveInstanceAndWritesEveryOne)
{
    CInstance* first = world.Spawn(0);
    CInstance* second = world.Spawn(1);
    CInstance* third = world.Spawn(2);
    // A marked instance counts as destroyed. It is spawned first, so both the read and the write
    // have to step over it rather than merely stop before reaching it.
    first->instFlags |= INSTANCE_FLAG_MARKED;
    // Only second gets variable 1, so reading 10 shows which instance answered. Had the read
    // stopped at first or gone on to third, it would have found nothing written.
    Write(second, 1, 10.0);
    ScopedValue out, value(3.0);
    EXPECT_TRUE(Variable_GetFromTarget(TARGET_ALL, G + 1, ARRAY_INDEX_NONE, &out.v));
    EXPECT_EQ(Real(out.v), 10.0);
    EXPECT_TRUE(Variable_SetOnTarget(TARGET_ALL, G + 2, ARRAY_INDEX_NONE, &value.v));
    EXPECT_EQ(Read(second, 2), 3.0);
    EXPECT_EQ(Read(third, 2), 3.0);
    // An instance that never received a variable may have no map at all, so the pointer is tested
    // before the lookup. GetVariableBySlot takes the bare number, here 2 and not G + 2.
    EXPECT_TRUE(first->varMap == nullptr || first->GetVariableBySlot(2) == nullptr);
}

namespace
{
// A built-in that instances left of 0 refuse; the others take the value as their y.
bool SetYRightOfZero(CInstance* self, int32_t, const ScriptValue* v)
{
    if (!self || self->x < 0.0f) return false;
    self->y = static_cast<float>(v->real);
    return true;
}
} // namespace

// One instance refusing a built-in does not keep the write from the instances after it; the
// write as a whole reports the refusal.
TEST_F(Targets, AWriteGoesOnPastAnInstanceThatRefusesIt)
{
    // The count before the add is the slot the add will use: with three built-ins registered that
    // is slot 3.
    const int32_t slot = BuiltinVariableCount;
    Variable_BuiltIn_Add("y_right_of_zero", GetSeven, SetYRightOfZero);
    world.Spawn(2);
    world.Spawn(2);
    // Which instance comes first is read from the room's list instead of being assumed from the
    // order of spawning. The refusing one must stand before the other, or the test would not show
    // that the walk goes on.
    CInstance* refusing = RoomInstanceList.first;
    ASSERT_NE(refusing, nullptr);
    CInstance* taking = refusing->listNext;
    ASSERT_NE(taking, nullptr);
    refusing->x = -1.0f;
    ScopedValue value(5.0);
    // The two targets take different ways to the same instances: TARGET_ALL covers the whole room,
    // while 2 names their object.
    for (int32_t target : {TARGET_ALL, 2})
    {
        // Set back to 0 in each round, so that the 5 left by the first target cannot pass for a
        // write by the second.
        taking->y = 0.0f;
        // False here does not mean that nothing was written. One refusal makes the whole call
        // report false although the other instance took the value, so a caller must not read false
        // as no change.
        EXPECT_FALSE(Variable_SetOnTarget(target, slot, ARRAY_INDEX_NONE, &value.v)) << target;
        EXPECT_EQ(taking->y, 5.0f) << target;
        EXPECT_EQ(refusing->y, 0.0f) << target;
    }
}

TEST_F(Targets, AnObjectIndexVisitsItsInstancesAndItsDescendants)
{
    CInstance* child = world.Spawn(1);
    CInstance* deactivated = world.Spawn(0);
    // This is the only direct instance of object 0. With it out of play, the read and the write
    // through the parent can succeed only by going down to the child object's instance.
    deactivated->SetDeactivated(true);
    Write(child, 0, 21.0);
    ScopedValue out, value(4.0);
    EXPECT_TRUE(Variable_GetFromTarget(0, G, ARRAY_INDEX_NONE, &out.v)); // through the parent
    EXPECT_EQ(Real(out.v), 21.0);
    EXPECT_TRUE(Variable_SetOnTarget(0, G + 5, ARRAY_INDEX_NONE, &value.v));
    EXPECT_EQ(Read(child, 5), 4.0);
    EXPECT_TRUE(deactivated->varMap == nullptr || deactivated->GetVariableBySlot(5) == nullptr);
    EXPECT_TRUE(Variable_SetOnTarget(1, G + 6, ARRAY_INDEX_NONE, &value.v));
    EXPECT_EQ(Read(child, 6), 4.0);

    // A read passes over instances of the list that are deactivated, before and after the live one.
    CInstance* before = world.Spawn(2);
    CInstance* live = world.Spawn(2);
    CInstance* after = world.Spawn(2);
    // Deactivated on both sides of the live one, so the test holds whichever end of the object's
    // list the walk begins at. The values 1, 2 and 3 tell which instance was read.
    before->SetDeactivated(true);
    after->SetDeactivated(true);
    Write(before, 0, 1.0);
    Write(live, 0, 2.0);
    Write(after, 0, 3.0);
    EXPECT_TRUE(Variable_GetFromTarget(2, G, ARRAY_INDEX_NONE, &out.v));
    EXPECT_EQ(Real(out.v), 2.0);
}

TEST_F(Targets, PendingInstancesAreFoundThroughAncestorsForSlotsOnly)
{
    CInstance* pending = world.SpawnDetached(1);
    CObjectPN* child = Object_FindByIndex(1);
    // The instance is taken out of its object's list, which leaves the activation queue as the
    // only way to find it. The reads below would otherwise prove nothing about the queue.
    child->RemoveInstance(pending); // only the activation queue knows it
    PendingActivationArrays.activations.Add(pending);
    Write(pending, 0, 8.0);

    ScopedValue out;
    EXPECT_TRUE(Variable_GetFromTarget(1, G, ARRAY_INDEX_NONE, &out.v));
    EXPECT_EQ(Real(out.v), 8.0);
    // Object 0 is not the instance's own object. It matches because the search compares the queued
    // instance's ancestors too, while the access by variable number below compares only the object
    // index itself.
    EXPECT_TRUE(Variable_GetFromTarget(0, G, ARRAY_INDEX_NONE, &out.v)); // the parent, by ancestry
    EXPECT_EQ(Real(out.v), 8.0);
    EXPECT_TRUE(Variable_GetInstanceVarFromTarget(1, 0, ARRAY_INDEX_NONE, &out.v));
    EXPECT_FALSE(Variable_GetInstanceVarFromTarget(0, 0, ARRAY_INDEX_NONE, &out.v)); // own index only
    // A write through the object or its parent reaches it as well.
    RuntimeErrorTrap trap;
    ScopedValue value(9.0);
    EXPECT_TRUE(Variable_SetOnTarget(0, G + 1, ARRAY_INDEX_NONE, &value.v));
    // The value alone would not show this: a write that reached the queued instance must not also
    // raise the error for a target without instances.
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    EXPECT_EQ(Read(pending, 1), 9.0);

    // Destroyed while it waits, it is found no more.
    pending->instFlags |= INSTANCE_FLAG_MARKED;
    // Cleared by hand, because a successful read is not relied on to reset it. The check two lines
    // on then belongs to this read alone.
    VariableNotFound = false;
    EXPECT_FALSE(Variable_GetFromTarget(1, G, ARRAY_INDEX_NONE, &out.v));
    EXPECT_TRUE(VariableNotFound);
    // The queue is shared by the whole program. The mark is undone and the entry removed, so that
    // no pointer to this test's instance stays behind for later tests.
    pending->instFlags &= ~INSTANCE_FLAG_MARKED;
    PendingActivationArrays.activations.Remove(pending);
}

// An instance deactivated in an earlier step that is activated, deactivated and activated again
// in this one waits in both arrays, live: a write by number through its own object reaches it,
// one through its parent does not.
TEST_F(Targets, InstanceVariableWritesReachAPendingInstanceThroughItsOwnObject)
{
    CInstance* pending = world.SpawnDetached(1);
    Object_FindByIndex(1)->RemoveInstance(pending);
    // The three adds replay the order of the step: activate, deactivate, activate again. That
    // leaves two activations against one deactivation, which is what makes the instance count as
    // live.
    PendingActivationArrays.activations.Add(pending);
    PendingActivationArrays.deactivations.Add(pending);
    PendingActivationArrays.activations.Add(pending);
    ScopedValue value(3.0), other(4.0), out;
    EXPECT_TRUE(Variable_SetInstanceVarOnTarget(1, 2, ARRAY_INDEX_NONE, &value.v));
    EXPECT_EQ(Read(pending, 2), 3.0);
    // Returns true although no instance took the value; the check after it shows that variable 3
    // is absent. Writes by number do not report a target without instances, unlike
    // Variable_SetOnTarget.
    EXPECT_TRUE(Variable_SetInstanceVarOnTarget(0, 3, ARRAY_INDEX_NONE, &other.v));
    EXPECT_TRUE(pending->varMap == nullptr || pending->GetVariableBySlot(3) == nullptr);
    EXPECT_TRUE(Variable_GetInstanceVarFromTarget(1, 2, ARRAY_INDEX_NONE, &out.v));
    EXPECT_EQ(Real(out.v), 3.0);
    // Two removals from the activations, to match the two adds, and one from the deactivations.
    PendingActivationArrays.activations.Remove(pending);
    PendingActivationArrays.activations.Remove(pending);
    PendingActivationArrays.deactivations.Remove(pending);
}

TEST_F(Targets, AnInstanceIdReachesOneInstanceUnlessItIsBeingDestroyed)
{
    CInstance* a = world.Spawn(2);
    CInstance* b = world.Spawn(2);
    ScopedValue out, value(6.0);
    // Both instances belong to object 2, so the id has to single out b; the line after next checks
    // that a stayed untouched.
    EXPECT_TRUE(Variable_SetOnTarget(b->id, G + 1, ARRAY_INDEX_NONE, &value.v));
    EXPECT_EQ(Read(b, 1), 6.0);
    EXPECT_TRUE(a->varMap == nullptr || a->GetVariableBySlot(1) == nullptr);
    b->SetDeactivated(true);
    EXPECT_TRUE(Variable_GetFromTarget(b->id, G + 1, ARRAY_INDEX_NONE, &out.v)); // by id even deactivated
    // Deactivation does not hide an instance from access by id, but the destroy mark does, and the
    // read then raises the not-found flag just as for an id that does not exist.
    b->instFlags |= INSTANCE_FLAG_MARKED;
    VariableNotFound = false;
    EXPECT_FALSE(Variable_GetFromTarget(b->id, G + 1, ARRAY_INDEX_NONE, &out.v));
    EXPECT_TRUE(VariableNotFound);

    // The lowest id is an id, not an object index.
    LastInstanceId = INSTANCE_ID_FIRST - 1;
    CInstance* lowest = world.Spawn(2);
    ASSERT_EQ(lowest->id, INSTANCE_ID_FIRST);
    Write(lowest, 2, 11.0);
    EXPECT_TRUE(Variable_GetFromTarget(INSTANCE_ID_FIRST, G + 2, ARRAY_INDEX_NONE, &out.v));
    EXPECT_EQ(Real(out.v), 11.0);
    EXPECT_TRUE(Variable_GetInstanceVarFromTarget(INSTANCE_ID_FIRST, 2, ARRAY_INDEX_NONE, &out.v));
    EXPECT_EQ(Real(out.v), 11.0);
}

TEST_F(Targets, NoInstanceGivesTheFlagOnReadsAndTheErrorOnWrites)
{
    RuntimeErrorTrap trap;
    // An instance of another object is present, so the room is not empty and each failure below
    // comes from the target itself.
    world.Spawn(0);
    ScopedValue out, value(1.0);
    struct Case
    {
        int32_t target;
        const char* message;
    };
    // Three forms of the message: an object that exists but has no instances gives its name, an
    // index without an object gives '(null)', and a number in the id range gives no name part at
    // all.
    const Case cases[] = {
        {2, "Unable to find any instance for object index '2' name 'lonely_ob'"},
        {77, "Unable to find any instance for object index '77' name '(null)'"},
        {123456, "Unable to find any instance for object index '123456'"},
    };
    for (const Case& c : cases)
    {
        VariableNotFound = false;
        EXPECT_FALSE(Variable_GetFromTarget(c.target, G, ARRAY_INDEX_NONE, &out.v)) << c.target;
        EXPECT_TRUE(VariableNotFound) << c.target;
        // Called between the cases so that the report looked at next comes from this write and not
        // from the one before.
        trap.Next();
        EXPECT_FALSE(Variable_SetOnTarget(c.target, G, ARRAY_INDEX_NONE, &value.v));
        EXPECT_NE(trap.LastReport().find(c.message), std::string::npos) << trap.LastReport();
    }
    // Deleting an instance unlinks it from the room's list, so the loop reads the first entry anew
    // each time and ends when the list is empty. Keeping a next pointer across the delete is not
    // needed.
    while (CInstance* i = RoomInstanceList.first)
        delete i;
    trap.Next();
    EXPECT_FALSE(Variable_SetOnTarget(TARGET_ALL, G, ARRAY_INDEX_NONE, &value.v));
    // TARGET_ALL fails only once no instance is left in the room, and the message then shows its
    // raw number, -3.
    EXPECT_NE(trap.LastReport().find("Unable to find any instance for object index '-3'"), std::string::npos);
}

TEST_F(Targets, OtherNegativeTargetsFindNothingAndReportNothing)
{
    RuntimeErrorTrap trap;
    world.Spawn(0);
    ScopedValue out, value(1.0);
    // These calls take no current instance, so a target like TARGET_SELF means nothing to them and
    // has to be turned into an id or an object index by the caller. They return false and leave
    // both the flag and the error alone, unlike index 77 in the test above.
    for (int32_t target : {TARGET_SELF, TARGET_OTHER, TARGET_NOONE, TARGET_GLOBAL, -7, -100, INT32_MIN})
    {
        VariableNotFound = false;
        EXPECT_FALSE(Variable_GetFromTarget(target, G, ARRAY_INDEX_NONE, &out.v)) << target;
        EXPECT_FALSE(VariableNotFound);
        EXPECT_FALSE(Variable_SetOnTarget(target, G, ARRAY_INDEX_NONE, &value.v)) << target;
        EXPECT_FALSE(Variable_GetInstanceVarFromTarget(target, 0, ARRAY_INDEX_NONE, &out.v));
        EXPECT_FALSE(Variable_SetInstanceVarOnTarget(target, 0, ARRAY_INDEX_NONE, &value.v));
    }
    EXPECT_FALSE(trap.Reported());
}

TEST_F(Targets, InstanceVariablesByNumberAcceptOnlyRealNumbers)
{
    CInstance* self = world.Spawn(2);
    ScopedValue out, value(2.0);
    // The target is an id for the write and the object index 2 for the read, with the same
    // variable number 3; both lead to the one instance there is.
    EXPECT_TRUE(Variable_SetInstanceVarOnTarget(self->id, 3, ARRAY_INDEX_NONE, &value.v));
    EXPECT_TRUE(Variable_GetInstanceVarFromTarget(2, 3, ARRAY_INDEX_NONE, &out.v));
    EXPECT_EQ(Real(out.v), 2.0);
    EXPECT_TRUE(Variable_SetInstanceVarOnTarget(999999, 3, ARRAY_INDEX_NONE, &value.v)); // no such id: fine
    ScopedValue all(5.0);
    EXPECT_TRUE(Variable_SetInstanceVarOnTarget(TARGET_ALL, 3, ARRAY_INDEX_NONE, &all.v)); // every instance
    EXPECT_TRUE(Variable_GetInstanceVarFromTarget(self->id, 3, ARRAY_INDEX_NONE, &out.v));
    EXPECT_EQ(Real(out.v), 5.0);
    // The write is dropped yet reports success, while a read of the same number returns false. The
    // result of a write by number therefore does not tell whether a value was stored.
    EXPECT_TRUE(Variable_SetInstanceVarOnTarget(2, -1, ARRAY_INDEX_NONE, &value.v));
    EXPECT_FALSE(Variable_GetInstanceVarFromTarget(2, -1, ARRAY_INDEX_NONE, &out.v));
    EXPECT_FALSE(Variable_GetInstanceVarFromTarget(2, INT32_MAX, ARRAY_INDEX_NONE, &out.v));
    // Variable 3 is the one entry. The write to number -1 must not have made another, and neither
    // may the failed reads.
    EXPECT_EQ(self->MapCount(), 1);
}

TEST_F(Targets, TargetObjectNames)
{
    // No instance exists yet, so there is no first one to take the name from; the call returns the
    // placeholder and sets the not-found flag.
    EXPECT_STREQ(Variable_TargetObjectName(TARGET_ALL), "<unknown_object>");
    EXPECT_TRUE(VariableNotFound);
    CInstance* self = world.Spawn(1);
    EXPECT_STREQ(Variable_TargetObjectName(TARGET_ALL), "child_ob");
    // An object index names the object directly and needs no instance, while TARGET_ALL and an id
    // get the name by way of an instance. That is why marking the instance below takes the name
    // away for its id.
    EXPECT_STREQ(Variable_TargetObjectName(2), "lonely_ob");
    EXPECT_STREQ(Variable_TargetObjectName(self->id), "child_ob");
    self->instFlags |= INSTANCE_FLAG_MARKED;
    EXPECT_STREQ(Variable_TargetObjectName(self->id), "<unknown_object>");
    EXPECT_STREQ(Variable_TargetObjectName(-5), "<unknown_object>");
}

// ---- Globals ----------------------------------------------------------------------------------

TEST_F(Variables, GlobalsAreSlotsOfTheGlobalObjectAndFirstWritesGetFlagsSeven)
{
    Variable_Global_CreateObject();
    ASSERT_NE(GlobalObject, nullptr);
    // Variable 2 therefore has a slot in the array, while 20 lies beyond it and takes the other
    // path at the end of the test.
    EXPECT_EQ(GlobalObject->slotCount, 8);
    ScopedValue value(3.5), out;
    Variable_Global_Set(G + 2, ARRAY_INDEX_NONE, &value.v);
    EXPECT_EQ(GlobalObject->slots[2].flags, VARIABLE_FLAGS_GLOBAL_WRITE);
    EXPECT_TRUE(Variable_Global_Get(G + 2, ARRAY_INDEX_NONE, &out.v));
    EXPECT_EQ(Real(out.v), 3.5);
    // The flags are given at the first write only, when the slot is still unset. With the word
    // changed to 1 by hand, a second write must leave that 1 in place.
    GlobalObject->slots[2].flags = 1;
    Variable_Global_Set(G + 2, ARRAY_INDEX_NONE, &value.v);
    EXPECT_EQ(GlobalObject->slots[2].flags, 1u);
    Variable_Global_Set(G + 20, ARRAY_INDEX_NONE, &value.v); // past the slot array: in the map
    EXPECT_TRUE(Variable_Global_Get(G + 20, ARRAY_INDEX_NONE, &out.v));
    EXPECT_EQ(Real(out.v), 3.5);
}

TEST_F(Variables, DeletingAGlobalNeedsTheDeletableBit)
{
    Variable_Global_CreateObject();
    ScopedValue value(1.0), out;
    // No scope defines the variable yet, so the write lands in the global object and gets the
    // flags of a first global write, which allow deleting it.
    Variable_Scope_Set(G + 1, ARRAY_INDEX_NONE, &value.v);
    EXPECT_TRUE(Variable_Scope_Delete(G + 1, ARRAY_INDEX_NONE));
    EXPECT_FALSE(Variable_Scope_Get(G + 1, ARRAY_INDEX_NONE, &out.v));
    // Set directly in the slot, because a write through the scope calls would give the deletable
    // flags. The word 1 lacks that bit, so the delete is refused and the value stays readable.
    ScriptValue_SetReal(&GlobalObject->slots[3], 2.0);
    GlobalObject->slots[3].flags = 1;
    EXPECT_FALSE(Variable_Scope_Delete(G + 3, ARRAY_INDEX_NONE));
    EXPECT_TRUE(Variable_Scope_Get(G + 3, ARRAY_INDEX_NONE, &out.v));
    // Deleting a variable that no scope defines counts as success; false is kept for one that
    // exists and must stay.
    EXPECT_TRUE(Variable_Scope_Delete(G + 4, ARRAY_INDEX_NONE)); // never defined
}

TEST_F(Variables, LaterScopesAnswerWhenTheGlobalObjectDoesNot)
{
    Variable_Global_CreateObject();
    // Its slots start as unset, and an unset slot does not answer, so the search goes on past it.
    // Only slot 5 is given a value here.
    TBObjectBase* scope = TBObjectBase_Alloc(8, VALUE_KIND_UNSET, true);
    Variable_Scope_Add(scope);
    ScriptValue_SetReal(&scope->slots[5], 12.0);
    ScopedValue out, value(13.0);
    EXPECT_TRUE(Variable_Scope_Get(G + 5, ARRAY_INDEX_NONE, &out.v));
    EXPECT_EQ(Real(out.v), 12.0);
    Variable_Scope_Set(G + 5, ARRAY_INDEX_NONE, &value.v); // the scope that defines it
    EXPECT_EQ(scope->slots[5].real, 13.0);
    // The write went to the scope that already had the variable and left no second copy at the
    // head, where it would hide the scope's value from later reads.
    EXPECT_TRUE(GlobalObject->slots[5].Is(ValueKind::Unset));
    Variable_Scope_Set(G + 6, ARRAY_INDEX_NONE, &value.v); // nobody: the head
    EXPECT_EQ(GlobalObject->slots[6].real, 13.0);

    // The global object's scope parents answer before the added scopes, however far up the chain.
    TBObjectBase* near = TBObjectBase_Alloc(8, VALUE_KIND_UNSET, true);
    TBObjectBase* far = TBObjectBase_Alloc(8, VALUE_KIND_UNSET, true);
    // Only far holds variable 5, so the read has to climb two links, past near. It gives 21
    // although the added scope holds 13, which shows that the parents come first.
    GlobalObject->scopeParent = near;
    near->scopeParent = far;
    ScriptValue_SetReal(&far->slots[5], 21.0);
    EXPECT_TRUE(Variable_Scope_Get(G + 5, ARRAY_INDEX_NONE, &out.v));
    EXPECT_EQ(Real(out.v), 21.0);
    // The links are cut before the two objects are freed, so that the global object is not left
    // pointing at freed memory.
    GlobalObject->scopeParent = nullptr;
    near->scopeParent = nullptr;
    TBObjectBase_Free(near, false);
    TBObjectBase_Free(far, false);
    // The chain still refers to scope, so it is emptied before scope is freed.
    Variable_Scope_Clear();
    TBObjectBase_Free(scope, false);
}

// The scopes after the global object go with it: a new global object starts a chain of its own.
TEST_F(Variables, DeletingTheGlobalObjectEndsItsScopeChain)
{
    Variable_Global_CreateObject();
    TBObjectBase* scope = TBObjectBase_Alloc(8, VALUE_KIND_UNSET, true);
    ScriptValue_SetReal(&scope->slots[5], 12.0);
    Variable_Scope_Add(scope);
    Variable_Global_DeleteObject();
    // The test made the scope and frees it itself, after the chain is gone. If the chain outlived
    // the global object, the read below would reach this freed object or still give 12.
    TBObjectBase_Free(scope, false);
    Variable_Global_CreateObject();
    ScopedValue out;
    EXPECT_FALSE(Variable_Scope_Get(G + 5, ARRAY_INDEX_NONE, &out.v));
    EXPECT_TRUE(out.v.Is(ValueKind::Unset));
}

// The global object holds a slot for every global name and every instance name, the collector's
// code naming its globals by the instance names.
TEST_F(Variables, TheGlobalObjectCoversTheLargerNameCount)
{
    Code_Variable_Init(3, 12);
    EXPECT_EQ(Variable_Global_CreateObject()->slotCount, 12);
    // The slot count is settled when the object is made, so it is deleted before the second pair
    // of counts. The larger number is given first one way and then the other: 3 and 12 give 12, 10
    // and 4 give 10.
    Variable_Global_DeleteObject();
    Code_Variable_Init(10, 4);
    EXPECT_EQ(Variable_Global_CreateObject()->slotCount, 10);
}

namespace
{
// Does nothing and is never called here; only its address matters, compared with the function
// pointer in the method object.
void NamedBuiltin(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*) {}
} // namespace

TEST_F(Variables, AnUnsetGlobalNamedLikeAFunctionReadsAsAMethod)
{
    Function_Add("apply_damage", NamedBuiltin, 2, false);
    int32_t id = -1;
    ASSERT_TRUE(Function_Find("apply_damage", &id));
    // The name ties global 4 to the function. Nothing is written to the slot, so a read finds it
    // unset, looks for a function of the same name and returns a script reference to it.
    Code_Variable_Bind("apply_damage", VARIABLE_SCOPE_GLOBAL, 4);
    Variable_Global_CreateObject();
    ScopedValue out;
    EXPECT_TRUE(Variable_Global_Get(G + 4, ARRAY_INDEX_NONE, &out.v));
    ASSERT_TRUE(out.v.Is(ValueKind::Object));
    ASSERT_EQ(out.v.obj->objectKind, OBJECT_KIND_SCRIPTREF);
    auto* method = static_cast<CScriptRef*>(out.v.obj);
    EXPECT_EQ(method->functionId, id);
    EXPECT_EQ(method->nativeFunction, &NamedBuiltin);
    TBObjectBase_Free(method, false);

    Script_SetCount(1);
    Script_Set(0, new CScript("scr_spawn_wave"));
    Code_Variable_Bind("scr_spawn_wave", VARIABLE_SCOPE_GLOBAL, 6);
    EXPECT_TRUE(Variable_Global_Get(G + 6, ARRAY_INDEX_NONE, &out.v));
    ASSERT_TRUE(out.v.Is(ValueKind::Object));
    auto* script = static_cast<CScriptRef*>(out.v.obj);
    // A script's function id is its index counted from FUNCTION_ID_SCRIPT_BASE, and this script
    // has index 0. It runs no native function, so that pointer is null.
    EXPECT_EQ(script->functionId, FUNCTION_ID_SCRIPT_BASE);
    EXPECT_EQ(script->nativeFunction, nullptr);
    TBObjectBase_Free(script, false);

    // Once the global holds a value, the value wins over the script of the same name. The name is
    // looked at only while the slot is unset.
    ScriptValue_SetReal(&GlobalObject->slots[6], 1.0); // set: the value itself
    EXPECT_TRUE(Variable_Global_Get(G + 6, ARRAY_INDEX_NONE, &out.v));
    EXPECT_EQ(Real(out.v), 1.0);
    Variable_Global_Get(G + 5, ARRAY_INDEX_NONE, &out.v); // no such function: stays unset
    EXPECT_TRUE(out.v.Is(ValueKind::Unset));
    // The script and function tables belong to the whole program, so they are emptied for the
    // tests that follow.
    Script_Release();
    Function_Clear();
}

TEST_F(Variables, TheIsGlobalTable)
{
    // Asked before the table has been set up: the answer is 0, not a read through a missing table.
    EXPECT_EQ(Variable_IsGlobalVar(G + 1), 0);
    Variable_Global_InitFlags();
    Variable_Global_SetDeclared(1, true);
    Variable_Global_SetDeclared(IS_GLOBAL_TABLE_SIZE, true); // outside: nothing
    EXPECT_EQ(Variable_IsGlobalVar(G + 1), 1);
    EXPECT_EQ(Variable_IsGlobalVar(G + 2), 0);
    Variable_Global_SetDeclared(2, true);
    Variable_Global_SetDeclared(2, false);
    EXPECT_EQ(Variable_IsGlobalVar(G + 2), 0) << "undeclared again";
    // The bare 1 is a built-in slot. The table answers only for game slots, so the flag set for G
    // + 1 must not show here.
    EXPECT_EQ(Variable_IsGlobalVar(1), 0);
    // Valid table indices end at IS_GLOBAL_TABLE_SIZE - 1. This is the first one past it, and it
    // stays 0 even though the test tried to declare it above.
    EXPECT_EQ(Variable_IsGlobalVar(G + IS_GLOBAL_TABLE_SIZE), 0);
    EXPECT_EQ(Variable_IsGlobalVar(INT32_MAX), 0);
}

// ---- Globals in saves -------------------------------------------------------------------------

namespace
{
// Prepares one global of each sort a save has to carry: a number in slot 0, a string in slot 1,
// and in slot 2 an unset value whose only mark is the is-global flag. The object must exist before
// its slots are filled.
class GlobalSaves : public Variables
{
  protected:
    void SetUp() override
    {
        Variables::SetUp();
        for (int i = 0; i < 3; ++i)
            Code_Variable_Bind(("g" + std::to_string(i)).c_str(), VARIABLE_SCOPE_GLOBAL, i);
        Variable_Global_CreateObject();
        Variable_Global_InitFlags();
        Variable_Global_SetDeclared(2, true);
        ScriptValue_SetReal(&GlobalObject->slots[0], 1.25);
        ScriptValue_MakeString(&GlobalObject->slots[1], "saved text");
    }
    // Starts at 64 bytes and grows, because a save holds the values followed by the is-global
    // table.
    IBuffer buffer{64, buffer_grow, 1};
};
} // namespace

TEST_F(GlobalSaves, RoundTripRestoresValuesAndTheIsGlobalTable)
{
    Variable_Global_Save(&buffer);
    // The string is released before the load. All three saved facts are spoiled here, so the
    // checks below can pass only if the load brings each of them back.
    ScriptValue_Release(&GlobalObject->slots[1]);
    ScriptValue_SetReal(&GlobalObject->slots[0], 0.0);
    Variable_Global_SetDeclared(2, false);
    // Saving leaves the position at the end of the data, and a load reads from the current
    // position, so each test rewinds first.
    buffer.Seek(buffer_seek_start, 0);
    EXPECT_TRUE(Variable_Global_Load(&buffer));
    EXPECT_EQ(GlobalObject->slots[0].real, 1.25);
    EXPECT_STREQ(ScriptValue_GetStringText(&GlobalObject->slots[1]), "saved text");
    EXPECT_EQ(Variable_IsGlobalVar(G + 2), 1);
}

// A load reads each global in place: what the variable held goes, its flags word stays, so a
// global made by a global write (flags 7) may still be deleted after a load.
TEST_F(GlobalSaves, ALoadKeepsEachGlobalsFlagsWord)
{
    // Slot 2 is made unset so that the next write counts as a first one and gives it the flags 7.
    // Slot 0 gets 1 instead, and the two deletes at the end tell the words apart.
    ScriptValue_Release(&GlobalObject->slots[2]);
    ScriptValue_SetKind(&GlobalObject->slots[2], ValueKind::Unset);
    ScopedValue value(4.0), out;
    Variable_Global_Set(G + 2, ARRAY_INDEX_NONE, &value.v);
    GlobalObject->slots[0].flags = 1;
    Variable_Global_Save(&buffer);
    buffer.Seek(buffer_seek_start, 0);
    ASSERT_TRUE(Variable_Global_Load(&buffer));
    EXPECT_EQ(GlobalObject->slots[0].flags, 1u);
    EXPECT_EQ(GlobalObject->slots[0].real, 1.25);
    EXPECT_FALSE(Variable_Scope_Delete(G + 0, ARRAY_INDEX_NONE));
    EXPECT_TRUE(Variable_Scope_Delete(G + 2, ARRAY_INDEX_NONE));
    EXPECT_FALSE(Variable_Scope_Get(G + 2, ARRAY_INDEX_NONE, &out.v));
}

// Globals named while the game runs, past the global object's slots, stay out of the saved form:
// a save taken before them still loads as one of the same game.
TEST_F(GlobalSaves, GlobalsNamedWhileTheGameRunsKeepTheSavedForm)
{
    const int32_t slots = GlobalObject->slotCount;
    Variable_Global_Save(&buffer);
    // Adds names until there are more of them than slots in the global object, so at least one
    // late global has no slot. The saved count must then still be the slot count, or the load
    // would see a changed format.
    for (int i = 0; Code_Variable_GlobalCount() <= slots; ++i)
        ASSERT_GE(Code_Variable_SlotForTarget(GlobalObject, ("late_global" + std::to_string(i)).c_str()), 0);
    EXPECT_EQ(Variable_Global_SavedCount(), slots);
    RuntimeErrorTrap trap;
    buffer.Seek(buffer_seek_start, 0);
    EXPECT_TRUE(Variable_Global_Load(&buffer));
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    EXPECT_EQ(GlobalObject->slots[0].real, 1.25);
}

TEST_F(GlobalSaves, ADifferentGlobalCountIsReported)
{
    RuntimeErrorTrap trap;
    // A save begins with the number of globals. The global object has a different number of slots
    // than 5, which is enough to bring up the report; the rest of the save is not needed.
    Buffer_WriteInt(&buffer, 5);
    buffer.Seek(buffer_seek_start, 0);
    Variable_Global_Load(&buffer);
    EXPECT_NE(trap.LastReport().find("Save game format has changed"), std::string::npos);
}

TEST_F(GlobalSaves, TruncatedOrDamagedSavesStopSafely)
{
    Variable_Global_Save(&buffer);
    const int32_t whole = buffer.usedSize;
    // Tries each length up to 64, where the count and the first values lie, then goes on in steps
    // of 997: 64, 1061, 2058 and so on. Checking each byte of the long table would add time but no
    // new case.
    for (int32_t cut = 0; cut < whole; cut += cut < 64 ? 1 : 997)
    {
        // A buffer of at least one byte is made even for a cut of 0. Nothing is copied then, and
        // one byte is still too short for the 32-bit count.
        IBuffer part(cut > 0 ? cut : 1, buffer_fixed, 1);
        std::memcpy(part.data, buffer.data, static_cast<size_t>(cut));
        EXPECT_FALSE(Variable_Global_Load(&part)) << cut;
    }
    IBuffer damaged(64, buffer_grow, 1);
    // The count matches the global object and eight good values follow, so the load gets as far as
    // the table length. Only that length is wrong.
    Buffer_WriteInt(&damaged, 8);
    for (int i = 0; i < 8; ++i)
    {
        ScriptValue v;
        ScriptValue_SetReal(&v, i);
        ScriptValue_Serialise(&v, &damaged);
    }
    // Marks where the table length starts, so the second attempt can keep the good values and
    // write another length in place of the first.
    const int32_t valuesEnd = damaged.usedSize;
    Buffer_WriteInt(&damaged, 0x7fffffff); // an impossible table length
    damaged.Seek(buffer_seek_start, 0);
    EXPECT_FALSE(Variable_Global_Load(&damaged));
    // One byte more than the table holds is refused too, even with every byte present.
    damaged.Seek(buffer_seek_start, valuesEnd);
    damaged.usedSize = valuesEnd;
    Buffer_WriteInt(&damaged, IS_GLOBAL_TABLE_SIZE + 1);
    // Runs IS_GLOBAL_TABLE_SIZE + 1 times, with four bytes each time. There is more than enough
    // data, so the refusal can come only from the check against the table's size.
    for (int32_t i = 0; i <= IS_GLOBAL_TABLE_SIZE; ++i)
        Buffer_WriteInt(&damaged, 0);
    damaged.Seek(buffer_seek_start, 0);
    EXPECT_FALSE(Variable_Global_Load(&damaged));
}

// ---- Names ------------------------------------------------------------------------------------

// A data file that names one instance slot twice: the second name replaces the first, and the
// first is no longer found (its text is gone, not left behind in the lookup).
TEST_F(Variables, RebindingAnInstanceSlotForgetsItsOldName)
{
    // The first name is long enough to be its own heap block, so a lookup that still read its
    // freed text would be caught.
    const std::string firstName = "first_" + std::string(2000, 'n');
    EXPECT_EQ(Code_Variable_Bind(firstName.c_str(), VARIABLE_SCOPE_INSTANCE, 5), G + 5);
    EXPECT_EQ(Code_Variable_Bind("kept_name", VARIABLE_SCOPE_INSTANCE, 6), G + 6);
    // A name at a number of its own, away from the small ones. It shows that replacing the name of
    // slot 5 keeps such an entry both in the lookup by name and in the lookup by slot.
    EXPECT_EQ(Code_Variable_Bind("arguments", VARIABLE_SCOPE_INSTANCE, JS_ARGUMENTS_VARIABLE),
              G + JS_ARGUMENTS_VARIABLE);
    EXPECT_EQ(Code_Variable_Bind("second_name", VARIABLE_SCOPE_INSTANCE, 5), G + 5);
    EXPECT_EQ(Code_Variable_FindInstanceSlot(firstName.c_str()), -1);
    EXPECT_EQ(Code_Variable_FindInstanceSlot("arguments"), JS_ARGUMENTS_VARIABLE) << "kept by the remade map";
    EXPECT_STREQ(Code_Variable_GetName(nullptr, VARIABLE_SCOPE_INSTANCE, G + JS_ARGUMENTS_VARIABLE),
                 "arguments");
    EXPECT_EQ(Code_Variable_FindInstanceSlot("second_name"), 5);
    EXPECT_EQ(Code_Variable_FindInstanceSlot("kept_name"), 6);
    EXPECT_STREQ(Code_Variable_GetName(nullptr, VARIABLE_SCOPE_INSTANCE, G + 5), "second_name");
    // A name added later by a running program still gets a free slot of its own.
    const int32_t added = Code_Variable_SlotForTarget(nullptr, "added_name");
    EXPECT_GE(added, 0);
    EXPECT_NE(added, 5);
    EXPECT_EQ(Code_Variable_FindInstanceSlot("added_name"), added);
}

TEST_F(Variables, BoundNamesGiveSlotsAndSlotsGiveNames)
{
    EXPECT_EQ(Code_Variable_Bind("health", VARIABLE_SCOPE_GLOBAL, 2), G + 2);
    EXPECT_EQ(Code_Variable_Bind("speed_x", VARIABLE_SCOPE_INSTANCE, 5), G + 5);
    EXPECT_EQ(Code_Variable_Bind("far_name", VARIABLE_SCOPE_INSTANCE, 40), G + 40); // the list grows
    // With VARIABLE_SCOPE_LOOKUP nothing is bound and the number passed is ignored: the result is
    // the slot of an existing name, or -1. Global names are tried first, then instance names, then
    // built-in ones, as the checks below show one by one.
    EXPECT_EQ(Code_Variable_Bind("health", VARIABLE_SCOPE_LOOKUP, 0), G + 2);
    EXPECT_EQ(Code_Variable_Bind("speed_x", VARIABLE_SCOPE_LOOKUP, 0), G + 5);
    Code_Variable_Bind("shared", VARIABLE_SCOPE_GLOBAL, 3);
    Code_Variable_Bind("shared", VARIABLE_SCOPE_INSTANCE, 7);
    EXPECT_EQ(Code_Variable_Bind("shared", VARIABLE_SCOPE_LOOKUP, 0), G + 3) << "the global name first";
    EXPECT_EQ(Code_Variable_Bind("room", VARIABLE_SCOPE_LOOKUP, 0), 1);
    EXPECT_EQ(Code_Variable_Bind("nothing", VARIABLE_SCOPE_LOOKUP, 0), -1);
    Code_Variable_Bind("x", VARIABLE_SCOPE_INSTANCE, 9);
    EXPECT_EQ(Code_Variable_Bind("x", VARIABLE_SCOPE_LOOKUP, 0), G + 9) << "a game name before a built-in one";
    EXPECT_EQ(Code_Variable_Bind("bad", VARIABLE_SCOPE_GLOBAL, -3), -1);
    // The result would be G + INT32_MAX, which does not fit in 32 bits, so the number is refused
    // before the sum is made. A negative number would give a slot below the game range.
    EXPECT_EQ(Code_Variable_Bind("bad", VARIABLE_SCOPE_GLOBAL, INT32_MAX), -1);

    // A slot below G is looked up in the built-in table, so the instance scope given here does not
    // matter.
    EXPECT_STREQ(Code_Variable_GetName(nullptr, VARIABLE_SCOPE_INSTANCE, 1), "room");
    EXPECT_STREQ(Code_Variable_GetName(nullptr, VARIABLE_SCOPE_GLOBAL, G + 2), "health");
    EXPECT_STREQ(Code_Variable_GetName(nullptr, VARIABLE_SCOPE_INSTANCE, G + 5), "speed_x");
    // The scope may also be an instance id or certain negative numbers, and these read the
    // instance names. The scope -3 and an object index such as 5 do not, so the same slot gets the
    // placeholder below.
    EXPECT_STREQ(Code_Variable_GetName(nullptr, 100123, G + 40), "far_name");
    EXPECT_STREQ(Code_Variable_GetName(nullptr, -9, G + 5), "speed_x");
    EXPECT_STREQ(Code_Variable_GetName(nullptr, -11, G + 5), "speed_x");
    EXPECT_STREQ(Code_Variable_GetName(nullptr, VARIABLE_SCOPE_GLOBAL, G + 1000), "<unknown variable>");
    EXPECT_STREQ(Code_Variable_GetName(nullptr, VARIABLE_SCOPE_INSTANCE, G + 1000), "<unknown variable>");
    EXPECT_STREQ(Code_Variable_GetName(nullptr, -3, G + 5), "<unknown variable>");
    EXPECT_STREQ(Code_Variable_GetName(nullptr, 5, G + 5), "<unknown variable>") << "an object index";
    EXPECT_STREQ(Code_Variable_GetName(nullptr, VARIABLE_SCOPE_INSTANCE, INT32_MAX), "<unknown variable>");
}

TEST_F(Variables, NamesForTargetsAreAddedAtTheFirstFreePlace)
{
    Code_Variable_Bind("second", VARIABLE_SCOPE_INSTANCE, 1);
    TBObjectBase plain(0, VALUE_KIND_UNSET);
    // Only place 1 is taken, so the new name goes to 0 in front of it. A target that is not the
    // global object uses the instance names.
    EXPECT_EQ(Code_Variable_SlotForTarget(&plain, "first_free"), 0);
    EXPECT_EQ(Code_Variable_SlotForTarget(&plain, "second"), 1);
    EXPECT_EQ(Code_Variable_FindSlot(&plain, "first_free"), 0);
    EXPECT_EQ(Code_Variable_FindSlot(&plain, "absent"), -1);
    Variable_Global_CreateObject();
    // Gets 0 although first_free holds place 0 already: global and instance names are numbered
    // apart, so a bare number means nothing without its scope.
    EXPECT_EQ(Code_Variable_SlotForTarget(GlobalObject, "score_total"), 0);
    EXPECT_EQ(Code_Variable_FindGlobal("score_total"), 0);
    EXPECT_EQ(Code_Variable_FindInstanceSlot("score_total"), -1);
    EXPECT_STREQ(Code_Variable_GetName(nullptr, VARIABLE_SCOPE_GLOBAL, G), "score_total");
    // The second argument chooses the names that are searched. The global name answers to 0 and
    // not to 1, the instance name answers to 3, and the built-in x answers to 2 with its bare
    // slot.
    EXPECT_EQ(Code_Variable_FindByName("score_total", 0), G);
    EXPECT_EQ(Code_Variable_FindByName("score_total", 1), -1);
    EXPECT_EQ(Code_Variable_FindByName("second", 3), G + 1);
    EXPECT_EQ(Code_Variable_FindByName("x", 2), 0);

    // With the collector the global object's variables take instance names.
    GC_Enabled = true;
    const int32_t number = Code_Variable_SlotForTarget(GlobalObject, "collected_global");
    EXPECT_EQ(Code_Variable_FindInstanceSlot("collected_global"), number);
    EXPECT_EQ(Code_Variable_FindGlobal("collected_global"), -1);
    EXPECT_EQ(Code_Variable_FindSlot(GlobalObject, "collected_global"), number);
    // The switch is shared by the whole program, and left on it would change where later tests
    // find the names of globals.
    GC_Enabled = false;
}

// A new name takes the first place no name holds, below the highest place in use, else the
// next place after it: the numbers follow that rule through the loader's scattered places,
// places bound later past the end, and thousands of names (the registry's numbers are what
// saved games, stored files and the debugger hold).
TEST_F(Variables, NewNamesTakeTheFirstFreePlaceThroughHolesAndGrowth)
{
    Variable_Global_CreateObject();
    TBObjectBase plain(0, VALUE_KIND_UNSET);
    struct Registry
    {
        const char* label;
        int32_t scope;
        TBObjectBase* target;
    };
    for (const Registry& registry : {Registry{"instance", VARIABLE_SCOPE_INSTANCE, &plain},
                                     Registry{"global", VARIABLE_SCOPE_GLOBAL, GlobalObject}})
    {
        SCOPED_TRACE(registry.label);
        const std::string prefix = std::string(registry.label) + "_name_";
        // The test's own model of the places in use, kept beside the registry. Each bind and each
        // new name must be entered here too, or the next expected place would be wrong.
        std::vector<bool> taken;
        auto bind = [&](int32_t place)
        {
            Code_Variable_Bind((prefix + "bound" + std::to_string(place)).c_str(), registry.scope, place);
            if (taken.size() <= static_cast<size_t>(place))
                taken.resize(static_cast<size_t>(place) + 1, false);
            taken[static_cast<size_t>(place)] = true;
        };
        // Finds the first free entry, or adds one at the end when there is none, and marks it as
        // taken. Calling it uses up a place, so it is called once for each new name.
        auto expectedPlace = [&taken]()
        {
            size_t place = 0;
            while (place < taken.size() && taken[place])
                ++place;
            if (place == taken.size()) taken.push_back(false);
            taken[place] = true;
            return static_cast<int32_t>(place);
        };
        int32_t added = 0;
        auto add = [&](int count)
        {
            for (int i = 0; i < count; ++i, ++added)
            {
                const std::string name = prefix + std::to_string(added);
                const int32_t expected = expectedPlace();
                ASSERT_EQ(Code_Variable_SlotForTarget(registry.target, name.c_str()), expected) << name;
                // Asked a second time, the name must give the same place and not take another; the
                // model counts it only once.
                ASSERT_EQ(Code_Variable_SlotForTarget(registry.target, name.c_str()), expected) << name;
                ASSERT_STREQ(Code_Variable_GetName(nullptr, registry.scope, G + expected), name.c_str());
            }
        };
        // With 2, 5 and 9 taken, the twelve names go to 0, 1, 3, 4, 6, 7 and 8, and then to 10
        // through 14.
        for (int32_t place : {2, 5, 9})
            bind(place);
        add(12);
        bind(40); // past the end: the places before it are free
        bind(45);
        // Places 15 to 39 and 41 to 44 are free, which takes 29 of the forty names. The other
        // eleven go after 45, to 46 through 56.
        add(40);
        add(1000);
        // Leaves a gap of 100 places before the bound one. Of the 200 names that follow, the first
        // hundred fill the gap and the rest go behind it.
        bind(static_cast<int32_t>(taken.size()) + 100);
        add(200);
        // Every name is still found at its place.
        for (int32_t i = 0; i < added; ++i)
        {
            const std::string name = prefix + std::to_string(i);
            const int32_t place = Code_Variable_FindSlot(registry.target, name.c_str());
            ASSERT_GE(place, 0) << name;
            EXPECT_STREQ(Code_Variable_GetName(nullptr, registry.scope, G + place), name.c_str());
        }
    }
}

// A global name held at two places is found at the lower one, also once the lower place is
// given another name or the name is bound again further down.
TEST_F(Variables, AGlobalNameIsFoundAtItsLowestPlace)
{
    Code_Variable_Bind("twice", VARIABLE_SCOPE_GLOBAL, 6);
    EXPECT_EQ(Code_Variable_FindGlobal("twice"), 6);
    Code_Variable_Bind("twice", VARIABLE_SCOPE_GLOBAL, 3);
    EXPECT_EQ(Code_Variable_FindGlobal("twice"), 3);
    // Place 3 loses the name twice, so the lookup has to fall back to the copy still held at 6.
    // Forgetting the name altogether would be wrong here.
    Code_Variable_Bind("other", VARIABLE_SCOPE_GLOBAL, 3);
    EXPECT_EQ(Code_Variable_FindGlobal("twice"), 6);
    EXPECT_EQ(Code_Variable_FindGlobal("other"), 3);
    Code_Variable_Bind("twice", VARIABLE_SCOPE_GLOBAL, 1);
    EXPECT_EQ(Code_Variable_FindGlobal("twice"), 1);
    EXPECT_EQ(Code_Variable_Bind("twice", VARIABLE_SCOPE_LOOKUP, 0), G + 1);
    Variable_Global_CreateObject();
    // The name exists, so its place is returned and no new one is made. The next name is new and
    // takes 0, the lowest place not held.
    EXPECT_EQ(Code_Variable_SlotForTarget(GlobalObject, "twice"), 1);
    EXPECT_EQ(Code_Variable_SlotForTarget(GlobalObject, "fresh"), 0);
    EXPECT_EQ(Code_Variable_FindGlobal("fresh"), 0);
    Code_Variable_Reset();
    EXPECT_EQ(Code_Variable_FindGlobal("twice"), -1);
    EXPECT_EQ(Code_Variable_FindGlobal("fresh"), -1);
}

TEST_F(Variables, TheFlatListNamesEveryVariableOnce)
{
    // A built-in name gives its own slot and takes no place in the list, so the first game name
    // after it still gets G.
    EXPECT_EQ(Code_Variable_FindOrAddName("x"), 0);
    EXPECT_EQ(Code_Variable_FindOrAddName("alpha"), G);
    EXPECT_EQ(Code_Variable_FindOrAddName("beta"), G + 1);
    EXPECT_EQ(Code_Variable_FindOrAddName("alpha"), G);
    // From here on the names come from the flat list, whatever scope is asked for, which is why
    // beta is found although it was never bound as a global.
    Code_Variable_FlatListModel = true;
    EXPECT_STREQ(Code_Variable_GetName(nullptr, VARIABLE_SCOPE_GLOBAL, G + 1), "beta");
    EXPECT_STREQ(Code_Variable_GetName(nullptr, VARIABLE_SCOPE_GLOBAL, G + 2), "<unknown variable>");
}

namespace
{
// A game-data image holding a local-name table after some texts.
struct LocalTableImage
{
    std::vector<uint8_t> bytes;
    // Returns the offset at which the text starts, the form in which the table refers to names.
    // The closing zero is copied too, as the reader needs it to find the end.
    uint32_t Text(const char* t)
    {
        uint32_t at = static_cast<uint32_t>(bytes.size());
        bytes.insert(bytes.end(), t, t + std::strlen(t) + 1);
        return at;
    }
    // Lowest byte first: the word 2 becomes the bytes 2, 0, 0, 0.
    void Word(uint32_t w)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    }
};
} // namespace

TEST_F(Variables, LocalNamesComeFromTheGameDataTable)
{
    LocalTableImage image;
    uint32_t body = image.Text("psl_Object_player_Step_0");
    uint32_t a = image.Text("tmp");
    uint32_t b = image.Text("count");
    uint32_t other = image.Text("psl_Script_scr_far");
    uint32_t far = image.Text("far_local");
    uint32_t table = static_cast<uint32_t>(image.bytes.size());
    // The table starts with the number of bodies. Each body gives its number of locals and the
    // offset of its name, then a pair for each local: its index and the offset of its name.
    image.Word(2);
    image.Word(2), image.Word(body);
    image.Word(0), image.Word(a);
    image.Word(1), image.Word(b);
    image.Word(1), image.Word(other);
    // The only local of this body has index 4 but stands at place 0 of its list. The two numbers
    // differ on purpose, to tell the lookups below apart.
    image.Word(4), image.Word(far);
    ASSERT_TRUE(Code_Variable_LoadLocalNames(image.bytes.data(), image.bytes.size(), table));
    EXPECT_STREQ(Code_Variable_GetName("psl_Object_player_Step_0", VARIABLE_SCOPE_LOCAL, G + 1), "count");
    EXPECT_STREQ(Code_Variable_GetName("psl_Object_player_Step_0", -12, G), "tmp");
    EXPECT_STREQ(Code_Variable_GetName("psl_Object_player_Step_0", VARIABLE_SCOPE_LOCAL, G + 2),
                 "<unknown variable>");
    EXPECT_STREQ(Code_Variable_GetName("other_body", VARIABLE_SCOPE_LOCAL, G), "<unknown variable>");
    // Local names are found in the body the interpreter runs, and only while one runs.
    EXPECT_EQ(Code_Variable_FindByName("count", 2), -1);
    {
        CCode running(-1, 0);
        running.name = "psl_Object_player_Step_0";
        VMFrame frame{};
        frame.body = &running;
        // Points at a frame on this test's stack, so it is set back to null before the block ends
        // and the frame is gone.
        VM_CurrentFrame = &frame;
        EXPECT_EQ(Code_Variable_FindByName("count", 2), G + 1);
        EXPECT_EQ(Code_Variable_FindByName("tmp", 3), G);
        // The debugger's slot is the name's place in the body's list, not its local index.
        running.name = "psl_Script_scr_far";
        EXPECT_EQ(Code_Variable_FindByName("far_local", 2), G);
        EXPECT_STREQ(Code_Variable_GetName("psl_Script_scr_far", VARIABLE_SCOPE_LOCAL, G + 4), "far_local");
        VM_CurrentFrame = nullptr;
    }
    // The collector's code names a script's locals by the script: its body's table answers.
    Script_SetCount(1);
    Script_Set(0, new CScript("scr_far"));
    EXPECT_STREQ(Code_Variable_GetName("scr_far", VARIABLE_SCOPE_LOCAL, G + 4), "<unknown variable>");
    GC_Enabled = true;
    // The table knows this body as psl_Script_scr_far. With the collector on, the name of an
    // existing script leads there; scr_near is not a script, so it finds nothing.
    EXPECT_STREQ(Code_Variable_GetName("scr_far", VARIABLE_SCOPE_LOCAL, G + 4), "far_local");
    EXPECT_STREQ(Code_Variable_GetName("scr_near", VARIABLE_SCOPE_LOCAL, G + 4), "<unknown variable>");
    GC_Enabled = false;
    Script_Release();

    // Cut anywhere, or pointing outside the data, the table is refused without reading past it.
    for (size_t cut = table; cut < image.bytes.size(); ++cut)
    {
        std::vector<uint8_t> part(image.bytes.begin(), image.bytes.begin() + static_cast<long>(cut));
        EXPECT_FALSE(Code_Variable_LoadLocalNames(part.data(), part.size(), table)) << cut;
    }
    LocalTableImage bad = image;
    // Bytes 0 to 3 of the table are the body count, 4 to 7 the first body's local count, and 8 is
    // the low byte of its name offset. The offset goes from 0 to 255, beyond the 108 bytes of the
    // image.
    bad.bytes[table + 8] = 0xff; // the body name's offset far outside
    EXPECT_FALSE(Code_Variable_LoadLocalNames(bad.bytes.data(), bad.bytes.size(), table));
    std::vector<uint8_t> unterminated = {'a', 'b', 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    // Only two bytes are given as the size, so the table offset 2 is exactly the end of the data.
    // The array holds more bytes after that, but the loader has to go by the size and refuse.
    EXPECT_FALSE(Code_Variable_LoadLocalNames(unterminated.data(), 2, 2));
    EXPECT_FALSE(Code_Variable_LoadLocalNames(nullptr, 0, 0));
}
