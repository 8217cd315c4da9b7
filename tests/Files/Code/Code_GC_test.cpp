// The generational collector: roots, write barrier, generations and escalation, dispose
// phases, the collector's thread and the switch in the game data.
#include "Files/Code/Code_GC.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <dirent.h>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_Activation.h"
#include "Files/Javascript/JS_Function.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Javascript/JS_Standard.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Support/Support_Data_Structures.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestRunner.h"
#include "tests/support/TestWorld.h"

namespace
{
TBObjectBase* NewObject()
{
    return TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false);
}

bool Alive(const TBObjectBase* object)
{
    return object->gcSlot >= 0 && GC_ObjectAt(object->gcSlot) == object;
}

ScriptValue ObjectValue(TBObjectBase* object)
{
    ScriptValue v;
    v.obj = object;
    v.flags = 0;
    v.kind = static_cast<uint32_t>(ValueKind::Object);
    return v;
}

// Objects kept alive through a ds_list, as a game keeps them.
std::vector<TBObjectBase*> RootInList(int32_t list, int count)
{
    std::vector<TBObjectBase*> made;
    for (int i = 0; i < count; ++i)
    {
        made.push_back(NewObject());
        ScriptValue v = ObjectValue(made.back());
        DsList_Get(list)->Add(&v);
    }
    return made;
}

// Threads of this process whose name is the collector's.
int CollectorThreadsRunning()
{
    int found = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return -1;
    while (dirent* entry = readdir(tasks))
    {
        if (entry->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        if (name == "GC Thread") ++found;
    }
    closedir(tasks);
    return found;
}

// The collector's thread count once it settles: a joined thread can still be listed under
// /proc for a moment after the join returns (the kernel takes its entry away after waking the
// joiner), so a count that differs is read again for up to two seconds.
int CollectorThreadsSettledAt(int expected)
{
    int found = CollectorThreadsRunning();
    for (int tries = 0; found != expected && tries < 200; ++tries)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        found = CollectorThreadsRunning();
    }
    return found;
}

// A dispose method for the objects listed: records its calls.
std::vector<TBObjectBase*> s_withDispose;
std::vector<TBObjectBase*> s_disposeCalls;
bool FakeDispose(TBObjectBase* object)
{
    for (TBObjectBase* o : s_withDispose)
    {
        if (o != object) continue;
        s_disposeCalls.push_back(object);
        return true;
    }
    return false;
}

class GCTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GC_Enabled = true;
        GC_MultithreadOn = false;
        world.AddObject(0, "obj_holder");
    }
    void TearDown() override
    {
        GC_FreeAllObjects();
        DS_FreeAll();
        s_withDispose.clear();
        s_disposeCalls.clear();
    }
    // Collects the generation with roots as the step would, with the next tick number.
    void Collect(int32_t generation) { GC_Collect(generation, tick++, true); }

    TestWorld world;
    int32_t tick = 0;
};
} // namespace

TEST(GCOff, NothingIsCollectedAndTheContextStackStaysEmpty)
{
    TestWorld world;
    ASSERT_FALSE(GC_Enabled);
    // The counters as an earlier game of this process left them: nothing moves them here.
    const uint32_t collections = GC_CollectionCounter;
    const int32_t ticks = GC_TickCounter;
    TBObjectBase* loose = NewObject();
    TBObjectBase* other = NewObject();
    EXPECT_EQ(GC_PushContext(loose), loose);
    EXPECT_EQ(GC_GetContext(), nullptr);
    EXPECT_EQ(GC_PopContext(), 0);
    loose->gcGeneration = 3;
    GC_WriteBarrier(loose, other);
    EXPECT_EQ(GC_Generations[0].set.count, 0);

    GC_Tick();
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g)
        GC_Collect(g, g, true);
    GC_CollectUnreachable(nullptr);
    EXPECT_TRUE(Alive(loose));
    EXPECT_TRUE(Alive(other));
    EXPECT_EQ(GC_CollectionCounter, collections);
    EXPECT_EQ(GC_TickCounter, ticks);
    EXPECT_FALSE(GC_StartThread());
    EXPECT_FALSE(GC_ThreadRunning());
    TBObjectBase_Free(loose, false);
    TBObjectBase_Free(other, false);
}

TEST_F(GCTest, ContextStackPushesEvenANullContainer)
{
    TBObjectBase* a = NewObject();
    EXPECT_EQ(GC_PushContext(a), a);
    EXPECT_EQ(GC_PushContext(nullptr), nullptr);
    EXPECT_EQ(GC_GetContext(), nullptr);
    EXPECT_EQ(GC_PopContext(), 1);
    EXPECT_EQ(GC_GetContext(), a);
    EXPECT_EQ(GC_PopContext(), 0);
    EXPECT_EQ(GC_PopContext(), 0); // popping an empty stack leaves it empty
}

TEST_F(GCTest, YoungCollectionFreesWhatNoRootReaches)
{
    CInstance* instance = world.Spawn(0);
    TBObjectBase* held = NewObject();
    TBObjectBase* nested = NewObject();
    TBObjectBase* loose = NewObject();
    instance->AddObject("held", held, 0);
    held->AddObject("nested", nested, 0);
    int32_t pooled = TBObjectBase_PoolCount();

    Collect(0);
    EXPECT_TRUE(Alive(instance));
    EXPECT_TRUE(Alive(held));
    EXPECT_TRUE(Alive(nested));
    EXPECT_FALSE(Alive(loose));
    EXPECT_EQ(TBObjectBase_PoolCount(), pooled + 1);
    EXPECT_EQ(GC_Generations[0].survivors, 3);
    EXPECT_EQ(GC_Generations[0].freed, 1);

    // Without roots only the remembered sets count: the instance's objects go too, the
    // instance itself stays with its room.
    GC_Collect(0, tick++, false);
    EXPECT_FALSE(Alive(held));
    EXPECT_FALSE(Alive(nested));
    EXPECT_TRUE(Alive(instance));
}

// Marking follows what a game's values hang on: an object's prototype and each of its variable
// slots up to the last; the room's deactivated instances are roots as its active ones are.
TEST_F(GCTest, MarkingFollowsPrototypesEverySlotAndTheDeactivatedInstances)
{
    CRoom room;
    CurrentRoom = &room;
    CInstance* active = world.Spawn(0);
    CInstance* away = world.Spawn(0);
    TBObjectBase* holder = NewObject();
    TBObjectBase* prototype = NewObject();
    holder->prototype = prototype;
    TBObjectBase* slotted = TBObjectBase_Alloc(3, VALUE_KIND_UNSET, true);
    ASSERT_NE(slotted->slots, nullptr);
    TBObjectBase* inLastSlot = NewObject();
    slotted->slots[2] = ObjectValue(inLastSlot);
    active->AddObject("holder", holder, 0);
    active->AddObject("slotted", slotted, 0);
    TBObjectBase* heldAway = NewObject();
    away->AddObject("held", heldAway, 0);
    std::vector<ScriptValue> id(1);
    ScriptValue_SetReal(&id[0], away->id);
    ScriptValue none;
    ScriptValue_SetUndefined(&none);
    F_instance_deactivate_object(&none, active, active, 1, id.data());
    UpdateActiveLists();
    ASSERT_TRUE(RoomDeactivatedList.Contains(away));

    Collect(0);
    EXPECT_TRUE(Alive(prototype));
    EXPECT_TRUE(Alive(inLastSlot));
    EXPECT_TRUE(Alive(heldAway));
    CurrentRoom = nullptr;
}

TEST_F(GCTest, TheLayerScriptInstanceIsARootWhileItExists)
{
    Layer_EnsureScriptInstance(); // a layer got a begin or end script
    ASSERT_NE(LayerScriptInstance, nullptr);
    TBObjectBase* held = NewObject();
    LayerScriptInstance->AddObject("held", held, 0);
    Collect(0);
    EXPECT_TRUE(Alive(held));
    Collect(0);
    EXPECT_TRUE(Alive(held));

    CRoom room;
    Room_UnbindLayers(&room); // the room ends: the instance is deleted, its root cleared
    EXPECT_EQ(LayerScriptInstance, nullptr);
    Collect(0);
    EXPECT_FALSE(Alive(held));
}

TEST_F(GCTest, DataStructureValuesAreRoots)
{
    int32_t list = DsList_Create();
    int32_t map = DsMap_Create();
    TBObjectBase* inList = RootInList(list, 1)[0];
    TBObjectBase* inMap = NewObject();
    TBObjectBase* loose = NewObject();
    ScriptValue key;
    ScriptValue_SetReal(&key, 1.0);
    ScriptValue value = ObjectValue(inMap);
    DsMap_Get(map)->Add(&key, &value);
    // An object that is a map's key is held as its values are.
    TBObjectBase* mapKey = NewObject();
    ScriptValue objectKey = ObjectValue(mapKey), number;
    ScriptValue_SetReal(&number, 2.0);
    DsMap_Get(map)->Add(&objectKey, &number);

    for (int32_t g : {0, 3})
    {
        Collect(g);
        EXPECT_TRUE(Alive(inList)) << g;
        EXPECT_TRUE(Alive(inMap)) << g;
        EXPECT_TRUE(Alive(mapKey)) << g;
    }
    EXPECT_FALSE(Alive(loose));

    DsList_DestroySlot(list);
    Collect(0);
    EXPECT_TRUE(Alive(inMap));
    Collect(1); // the list's object was promoted to generation 1 by the collection of 3
    EXPECT_FALSE(Alive(inList));
}

// Stacks, queues, grids and priority queues (their values and their priorities) keep the
// objects they hold alive, until the one holding an object is destroyed.
TEST_F(GCTest, StacksQueuesGridsAndPriorityQueuesAreRootsWhileTheyExist)
{
    Function_Data_Structures_Register();
    using testbuiltins::CallBuiltin;
    using testbuiltins::CallReal;
    using testvalues::Real;
    const double stack = CallReal("ds_stack_create", {});
    const double queue = CallReal("ds_queue_create", {});
    const double grid = CallReal("ds_grid_create", {Real(3), Real(2)});
    const double values = CallReal("ds_priority_create", {});
    const double priorities = CallReal("ds_priority_create", {});
    struct Held
    {
        const char* where;
        double id;
        const char* destroy;
        TBObjectBase* object;
    } held[] = {
        {"stack", stack, "ds_stack_destroy", NewObject()},
        {"queue", queue, "ds_queue_destroy", NewObject()},
        {"grid", grid, "ds_grid_destroy", NewObject()},
        {"priority value", values, "ds_priority_destroy", NewObject()},
        {"priority", priorities, "ds_priority_destroy", NewObject()},
    };
    CallBuiltin("ds_stack_push", {Real(stack), ObjectValue(held[0].object)});
    CallBuiltin("ds_queue_enqueue", {Real(queue), ObjectValue(held[1].object)});
    CallBuiltin("ds_grid_set", {Real(grid), Real(2), Real(1), ObjectValue(held[2].object)});
    CallBuiltin("ds_priority_add", {Real(values), ObjectValue(held[3].object), Real(1)});
    CallBuiltin("ds_priority_add", {Real(priorities), Real(1), ObjectValue(held[4].object)});
    TBObjectBase* loose = NewObject();
    for (int32_t g : {0, 3})
    {
        Collect(g);
        for (const Held& h : held)
            EXPECT_TRUE(Alive(h.object)) << h.where << " " << g;
    }
    EXPECT_FALSE(Alive(loose));
    // Each container destroyed in turn lets its object go (promoted to generation 1 by the
    // collection of 3); the others stay.
    for (size_t i = 0; i < std::size(held); ++i)
    {
        CallBuiltin(held[i].destroy, {Real(held[i].id)});
        Collect(1);
        // (an object found gone is not looked at again: a later collection recycles it)
        for (size_t j = i; j < std::size(held); ++j)
            EXPECT_EQ(Alive(held[j].object), j > i) << held[j].where << " after the " << held[i].where;
    }
    Function_Clear();
}

TEST_F(GCTest, WriteBarrierKeepsAYoungObjectStoredInTheGlobalObject)
{
    TBObjectBase* global = Variable_Global_CreateObject();
    GC_Generations[3].set.Add(global);
    global->gcGeneration = 3;
    TBObjectBase* young = NewObject();
    global->AddObject("child", young, 0);
    EXPECT_TRUE(GC_Generations[0].set.Contains(young));
    EXPECT_TRUE(GC_Generations[1].set.Contains(global));
    EXPECT_TRUE(GC_Generations[2].set.Contains(global));
    EXPECT_FALSE(GC_Generations[3].set.Contains(young));

    // A store through the context stack passes the barrier; one without a context does not.
    TBObjectBase* viaContext = NewObject();
    TBObjectBase* unrecorded = NewObject();
    ScriptValue* first = global->GetOrCreateVariableByName("viaContext");
    ScriptValue* second = global->GetOrCreateVariableByName("unrecorded");
    ScriptValue v = ObjectValue(viaContext);
    GC_PushContext(global);
    ScriptValue::Assign(first, &v);
    GC_PopContext();
    v = ObjectValue(unrecorded);
    ScriptValue::Assign(second, &v);

    Collect(0);
    EXPECT_TRUE(Alive(young));
    EXPECT_TRUE(Alive(viaContext));
    EXPECT_FALSE(Alive(unrecorded));
    ScriptValue_SetKind(second, ValueKind::Undefined);
    for (int32_t g : {1, 2, 0})
    {
        Collect(g);
        EXPECT_TRUE(Alive(young)) << g;
        EXPECT_TRUE(Alive(viaContext)) << g;
    }
}

TEST_F(GCTest, UntrackLeavesTheSetsOfItsOwnAndYoungerGenerations)
{
    TBObjectBase* object = NewObject();
    object->gcGeneration = 2;
    for (GCGeneration& g : GC_Generations)
        g.set.Add(object);
    GC_UntrackObject(object);
    EXPECT_FALSE(GC_Generations[0].set.Contains(object));
    EXPECT_FALSE(GC_Generations[2].set.Contains(object));
    EXPECT_TRUE(GC_Generations[3].set.Contains(object));
    GC_Generations[3].set.Remove(object);
}

TEST_F(GCTest, FreeingAnObjectOutsideTheCollectorTakesItOutOfTheSets)
{
    TBObjectBase* old = NewObject();
    old->gcGeneration = 3;
    TBObjectBase* young = NewObject();
    old->AddObject("young", young, 0);
    ASSERT_TRUE(GC_Generations[0].set.Contains(young));
    ASSERT_TRUE(GC_Generations[1].set.Contains(old));
    TBObjectBase_Free(young, false);
    TBObjectBase_Free(old, false);
    for (GCGeneration& g : GC_Generations)
        EXPECT_EQ(g.set.count, 0);
}

TEST_F(GCTest, OlderCollectionsPromoteMoveTheSetsUpAndCompactTheTable)
{
    TBObjectBase* global = Variable_Global_CreateObject();
    global->gcGeneration = 3;
    GC_Generations[3].set.Add(global);
    int32_t list = DsList_Create();
    NewObject(); // a hole below the survivors once it is freed
    std::vector<TBObjectBase*> kept = RootInList(list, 3);
    TBObjectBase* remembered = NewObject();
    global->AddObject("r", remembered, 0);
    ASSERT_TRUE(GC_Generations[0].set.Contains(remembered));

    Collect(2);
    EXPECT_EQ(GC_SlotTable.count, 5);
    for (int32_t slot = 0; slot < GC_SlotTable.count; ++slot)
    {
        ASSERT_NE(GC_SlotTable.places[slot], nullptr) << slot;
        EXPECT_EQ(GC_SlotTable.places[slot]->gcSlot, slot);
    }
    EXPECT_EQ(GC_SlotTable.cursor, 5);
    for (TBObjectBase* o : kept)
        EXPECT_EQ(o->gcGeneration, 1);
    EXPECT_EQ(global->gcGeneration, 3);
    EXPECT_EQ(GC_Generations[0].set.count, 0);
    EXPECT_TRUE(GC_Generations[1].set.Contains(remembered));
    EXPECT_EQ(GC_Generations[3].slotMin, global->gcSlot);
    EXPECT_EQ(GC_Generations[0].slotMax, -1);

    // Generation 1 is not below 2 - 1: another collection of 2 leaves it where it is.
    Collect(2);
    for (TBObjectBase* o : kept)
        EXPECT_EQ(o->gcGeneration, 1);

    Collect(3);
    for (TBObjectBase* o : kept)
        EXPECT_EQ(o->gcGeneration, 2);
    EXPECT_EQ(remembered->gcGeneration, 2);
    EXPECT_TRUE(GC_Generations[2].set.Contains(remembered));
    EXPECT_EQ(global->gcGeneration, 3);
    EXPECT_TRUE(Alive(global));
    // A new object starts in generation 0 at the first free place.
    TBObjectBase* fresh = NewObject();
    EXPECT_EQ(fresh->gcGeneration, 0);
    EXPECT_EQ(fresh->gcSlot, 5);
}

// Promoted objects left unreachable stay through young collections even where the young
// generation's places surround them, and go with a collection of their own generation; a
// place an older object left and a new object took is swept as the new object's.
TEST_F(GCTest, YoungCollectionsKeepUnreachableOlderObjectsAndSweepReusedPlaces)
{
    int32_t list = DsList_Create();
    std::vector<TBObjectBase*> promoted = RootInList(list, 3);
    Collect(2);
    for (TBObjectBase* o : promoted)
        ASSERT_EQ(o->gcGeneration, 1);
    DsList_Get(list)->Clear();

    const int32_t leftPlace = promoted[0]->gcSlot;
    TBObjectBase_Free(promoted[0], false);
    TBObjectBase* inLeftPlace = NewObject();
    ASSERT_EQ(inLeftPlace->gcSlot, leftPlace);
    TBObjectBase* past = NewObject();
    ASSERT_GT(past->gcSlot, promoted[2]->gcSlot);

    Collect(0);
    EXPECT_FALSE(Alive(inLeftPlace));
    EXPECT_FALSE(Alive(past));
    EXPECT_TRUE(Alive(promoted[1]));
    EXPECT_TRUE(Alive(promoted[2]));
    EXPECT_EQ(GC_Generations[0].freed, 2);

    Collect(1);
    EXPECT_FALSE(Alive(promoted[1]));
    EXPECT_FALSE(Alive(promoted[2]));
    EXPECT_EQ(GC_Generations[1].freed, 2);
}

TEST_F(GCTest, SurvivorsDoublingTheReferenceEscalateForOneStep)
{
    TestClock clock;
    clock.SetStep(0); // no collection takes time: the duration rule stays out
    int32_t list = DsList_Create();
    RootInList(list, 100);
    GC_Tick();
    EXPECT_EQ(GC_Generations[0].referenceSurvivors, 100);
    EXPECT_EQ(GC_CurrentGeneration, 0);
    RootInList(list, 101);
    GC_Tick();
    EXPECT_EQ(GC_Generations[0].survivors, 201);
    EXPECT_EQ(GC_CurrentGeneration, 1);
    GC_Tick();
    EXPECT_EQ(GC_Generations[1].lastCollection, 2);
    EXPECT_EQ(GC_CurrentGeneration, 0);
    EXPECT_EQ(GC_TickCounter, 3);
}

TEST_F(GCTest, AnAdvancePastTheOldestGenerationReturnsToTheYoungest)
{
    TestClock clock;
    clock.SetStep(0);
    int32_t list = DsList_Create();
    RootInList(list, 100);
    GC_CurrentGeneration = 3;
    GC_Tick();
    EXPECT_EQ(GC_Generations[3].referenceSurvivors, 100);
    RootInList(list, 101);
    GC_Tick(); // generation 0
    GC_CurrentGeneration = 3;
    GC_Tick();
    EXPECT_EQ(GC_Generations[3].survivors, 201);
    EXPECT_EQ(GC_Generations[3].referenceSurvivors, 201); // set when the advance wrapped
    EXPECT_EQ(GC_CurrentGeneration, 0);
}

TEST_F(GCTest, AgeingRememberedObjectsEscalateAfterThirtySteps)
{
    TestClock clock;
    clock.SetStep(0);
    int32_t list = DsList_Create();
    RootInList(list, 201);
    TBObjectBase* old = NewObject();
    old->gcGeneration = 3;
    GC_Generations[3].set.Add(old);
    TBObjectBase* young = NewObject();
    old->AddObject("young", young, 0);

    int32_t escalatedAt = -1;
    for (int32_t step = 1; step <= 40 && escalatedAt < 0; ++step)
    {
        GC_Tick();
        if (GC_CurrentGeneration != 0) escalatedAt = step;
    }
    EXPECT_EQ(escalatedAt, 31); // the age first exceeds 30 in the 31st collection
    EXPECT_EQ(GC_Generations[0].maximumAge, 31);
    EXPECT_EQ(GC_CurrentGeneration, 1);
    EXPECT_TRUE(Alive(young));
    GC_Generations[3].set.Remove(old);
}

TEST_F(GCTest, WithTheThreadADisposeMethodRunsFirstAndTheObjectIsFreedNextTime)
{
    GC_MultithreadOn = true;
    ASSERT_TRUE(GC_StartThread());
    GC_SetDisposeCaller(FakeDispose);
    TBObjectBase* disposable = NewObject();
    s_withDispose.push_back(disposable);
    TBObjectBase* plain = NewObject();
    plain->AddString("text", "contents freed by the thread", 0);
    ScriptValue method;
    ScriptValue_NewScriptRef(&method);
    const int32_t pooled = TBObjectBase_PoolCount();

    Collect(0);
    EXPECT_EQ(s_disposeCalls.size(), 1u);
    EXPECT_TRUE(Alive(disposable));
    EXPECT_NE(disposable->objFlags & OBJECT_FLAG_DISPOSED, 0u);
    EXPECT_FALSE(Alive(plain));
    EXPECT_EQ(GC_SlotTable.count, 1); // the method value was deleted at once
    EXPECT_EQ(GC_WorkPostedCount.load(), 1u);
    GC_RecycleFreed();
    EXPECT_EQ(GC_WorkDoneCount.load(), 1u);
    EXPECT_EQ(TBObjectBase_PoolCount(), pooled + 1);
    EXPECT_EQ(plain->MapCount(), 0);

    Collect(0);
    EXPECT_EQ(s_disposeCalls.size(), 1u); // not called again
    EXPECT_FALSE(Alive(disposable));
    EXPECT_EQ(GC_Generations[0].freed, 1);
    GC_RecycleFreed();
    EXPECT_EQ(GC_WorkDoneCount.load(), 2u);
    EXPECT_EQ(TBObjectBase_PoolCount(), pooled + 2);
}

namespace
{
int g_gcDefaultDisposeCalls = 0;
TBObjectBase* g_gcDefaultDisposeSelf = nullptr;
void GCTestCountDispose(ScriptValue* r, CInstance* self, CInstance*, int, ScriptValue*)
{
    ++g_gcDefaultDisposeCalls;
    g_gcDefaultDisposeSelf = reinterpret_cast<TBObjectBase*>(self);
    ScriptValue_SetUndefined(r);
}
} // namespace

// Without a caller of its own the collector looks the object's "dispose" up: a callable one
// runs once, on the object, which is freed by the next collection; the method stays whole for
// whoever else holds it. An object without one is freed at once.
TEST_F(GCTest, WithTheThreadTheObjectsOwnDisposeMethodRunsOnceBeforeItIsFreed)
{
    GC_MultithreadOn = true;
    ASSERT_TRUE(GC_StartThread());
    g_gcDefaultDisposeCalls = 0;
    g_gcDefaultDisposeSelf = nullptr;
    // The method is kept by a list; the objects are reached by nothing.
    CScriptRef* method = JS_MakeNativeFunction(GCTestCountDispose, 0);
    ASSERT_NE(method, nullptr);
    int32_t list = DsList_Create();
    ScriptValue held = ObjectValue(method);
    DsList_Get(list)->Add(&held);
    ScriptValue methodValue = ObjectValue(method);
    ScriptValue disposableValue;
    TBObjectBase* disposable = JS_NewPlainObject(&disposableValue);
    ASSERT_NE(disposable, nullptr);
    disposable->AddValue("dispose", &methodValue, 7);
    TBObjectBase* plain = NewObject();

    Collect(0);
    EXPECT_EQ(g_gcDefaultDisposeCalls, 1);
    EXPECT_EQ(g_gcDefaultDisposeSelf, disposable);
    EXPECT_TRUE(Alive(disposable));
    EXPECT_NE(disposable->objFlags & OBJECT_FLAG_DISPOSED, 0u);
    EXPECT_FALSE(Alive(plain));
    GC_RecycleFreed();

    Collect(0);
    EXPECT_EQ(g_gcDefaultDisposeCalls, 1); // not called again
    EXPECT_FALSE(Alive(disposable));
    GC_RecycleFreed();
    // The list's method is still the callable it was.
    EXPECT_TRUE(Alive(method));
    const ScriptValue* again = DsList_Get(list)->GetItem(0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->obj, method);
    EXPECT_TRUE(JS_IsCallable(again));
}

TEST_F(GCTest, ADisposedObjectReachedAgainIsKept)
{
    GC_MultithreadOn = true;
    ASSERT_TRUE(GC_StartThread());
    GC_SetDisposeCaller(FakeDispose);
    TBObjectBase* disposable = NewObject();
    s_withDispose.push_back(disposable);
    Collect(0);
    ASSERT_NE(disposable->objFlags & OBJECT_FLAG_DISPOSED, 0u);
    int32_t list = DsList_Create();
    ScriptValue v = ObjectValue(disposable);
    DsList_Get(list)->Add(&v);
    Collect(0);
    EXPECT_TRUE(Alive(disposable));
    EXPECT_EQ(disposable->objFlags & OBJECT_FLAG_DISPOSED, 0u); // marking clears the flag
}

TEST_F(GCTest, CountersOfTheThreadAreLockFreeAtomics)
{
    static_assert(std::is_same_v<decltype(GC_WorkPostedCount), std::atomic<uint32_t>>);
    static_assert(std::is_same_v<decltype(GC_WorkDoneCount), std::atomic<uint32_t>>);
    static_assert(std::atomic<uint32_t>::is_always_lock_free);
    // Many hand-overs: every collection waits for the thread's previous work first.
    GC_MultithreadOn = true;
    ASSERT_TRUE(GC_StartThread());
    // The counters run for the process: this test counts from where they stand.
    const uint32_t postedBefore = GC_WorkPostedCount.load();
    int32_t list = DsList_Create();
    for (int step = 0; step < 200; ++step)
    {
        for (int i = 0; i < 40; ++i)
        {
            TBObjectBase* o = NewObject();
            o->AddString("name", "a string released on the collector's thread", 0);
            o->AddReal("n", i, 0);
            if (i % 10 == 0)
            {
                ScriptValue v = ObjectValue(o);
                DsList_Get(list)->Add(&v);
            }
        }
        GC_Tick();
    }
    GC_RecycleFreed();
    EXPECT_EQ(GC_WorkDoneCount.load(), GC_WorkPostedCount.load());
    EXPECT_EQ(GC_WorkPostedCount.load() - postedBefore, 200u);
    EXPECT_EQ(GC_SlotTable.count, 200 * 4);
}

// The collector's thread releases the values of dead objects while the main thread rewrites
// values that share their arrays and texts: a write through a shared array (copy first), an
// array value assigned its own element (`a = a[0]`) and a text replaced. Whatever the
// interleaving, nothing is used after it is freed, nothing leaks (the leak checker of the
// sanitizer build) and every value ends as written. The main thread walks the values in the
// opposite order to the thread's, so the two meet on the same records every round.
TEST_F(GCTest, MainThreadRewritesValuesThatTheThreadReleases)
{
    GC_MultithreadOn = true;
    ASSERT_TRUE(GC_StartThread());
    constexpr int kValues = 96, kRounds = 120;
    std::vector<ScriptValue> arrays(kValues), texts(kValues);
    for (int round = 0; round < kRounds; ++round)
    {
        for (int k = 0; k < kValues; ++k)
        {
            std::string text = "element " + std::to_string(round) + "/" + std::to_string(k);
            ScriptValue element, made;
            ScriptValue_MakeString(&element, text.c_str());
            ScriptValue_SetUndefined(&made);
            ScriptValue_SetElement(&made, &element, 0);
            ScriptValue_Release(&element);
            ScriptValue_MakeString(&texts[k], text.c_str());
            // The dead object and arrays[k] share the array, which neither owns, and the text.
            ScriptValue::Assign(&arrays[k], &made);
            TBObjectBase* dead = NewObject();
            dead->AddValue("a", &made, 0);
            dead->AddValue("s", &texts[k], 0);
            ScriptValue_Release(&made);
        }
        Collect(0); // queues the dead objects: the thread frees them from now on
        for (int k = kValues - 1; k >= 0; --k)
        {
            if (k % 2)
                ScriptValue_SetReal(ScriptValue::ArrayElementForWrite(&arrays[k], 1), k);
            else
                ScriptValue::Assign(&arrays[k], ScriptValue::ElementRef(&arrays[k], 0));
            ScriptValue replaced;
            ScriptValue_MakeString(&replaced, "replaced");
            ScriptValue::Assign(&texts[k], &replaced);
            ScriptValue_Release(&replaced);
        }
        GC_RecycleFreed(); // waits for the thread
        for (int k = 0; k < kValues; ++k)
        {
            std::string text = "element " + std::to_string(round) + "/" + std::to_string(k);
            if (k % 2)
            {
                ASSERT_TRUE(arrays[k].Is(ValueKind::Array)) << k;
                ASSERT_EQ(arrays[k].arr->rowCount, 1);
                ASSERT_EQ(arrays[k].arr->rows[0].length, 2);
                EXPECT_EQ(arrays[k].arr->refCount.load(), 1);
                EXPECT_STREQ(ScriptValue_GetStringText(&arrays[k].arr->rows[0].values[0]), text.c_str());
                EXPECT_EQ(arrays[k].arr->rows[0].values[1].real, k);
            }
            else
            {
                ASSERT_TRUE(arrays[k].Is(ValueKind::String)) << k;
                EXPECT_STREQ(ScriptValue_GetStringText(&arrays[k]), text.c_str());
            }
            EXPECT_STREQ(ScriptValue_GetStringText(&texts[k]), "replaced");
            ScriptValue_Release(&arrays[k]);
            ScriptValue_Release(&texts[k]);
        }
    }
    GC_RecycleFreed();
    EXPECT_EQ(GC_WorkDoneCount.load(), GC_WorkPostedCount.load());
}

TEST_F(GCTest, TheThreadStartsOnceAndStopsCleanlyAtShutdown)
{
    TBObjectBase* global = Variable_Global_CreateObject();
    GC_MultithreadOn = true;
    ASSERT_TRUE(GC_StartThread());
    ASSERT_TRUE(GC_StartThread());
    EXPECT_EQ(CollectorThreadsRunning(), 1);
    EXPECT_EQ(global->gcGeneration, 3);
    EXPECT_TRUE(GC_Generations[3].set.Contains(global));
    CInstance* instance = world.Spawn(0);
    for (int step = 0; step < 5; ++step)
    {
        NewObject()->AddString("s", "garbage", 0);
        global->AddObject("kept", NewObject(), 0);
        GC_Tick();
    }
    GC_FreeAllObjects();
    EXPECT_EQ(GlobalObject, nullptr);
    EXPECT_EQ(GC_SlotTable.count, 1); // the instance stays with its room
    EXPECT_TRUE(Alive(instance));
    GC_Reset();
    EXPECT_FALSE(GC_ThreadRunning());
    EXPECT_EQ(CollectorThreadsSettledAt(0), 0);
    EXPECT_EQ(GC_WorkDoneCount.load(), GC_WorkPostedCount.load());
    EXPECT_EQ(GC_CurrentGeneration, 0);
    EXPECT_EQ(GC_TickCounter, 0);
    for (const GCGeneration& g : GC_Generations)
    {
        EXPECT_EQ(g.lastCollection, -1);
        EXPECT_EQ(g.set.count, 0);
    }
}

TEST_F(GCTest, AnEntryInTheWrongSlotIsReportedAndFreedFromItsPosition)
{
    CapturedConsole console;
    TBObjectBase* object = NewObject();
    const int32_t slot = object->gcSlot;
    object->gcSlot = slot + 1000;
    Collect(0);
    EXPECT_TRUE(console.Contains("Entry in wrong slot - entry = " + std::to_string(slot + 1000) +
                                 ", actual = " + std::to_string(slot) + "\n"));
    EXPECT_EQ(GC_ObjectAt(slot), nullptr);
    EXPECT_EQ(GC_SlotTable.count, 0);
}

TEST_F(GCTest, CollectUnreachableMarksFromTheGlobalObject)
{
    TBObjectBase* global = Variable_Global_CreateObject();
    TBObjectBase* kept = NewObject();
    global->AddObject("kept", kept, 0);
    TBObjectBase* loose = NewObject();
    EXPECT_FALSE(GC_CollectUnreachable(kept));
    EXPECT_TRUE(GC_CollectUnreachable(loose));
    EXPECT_TRUE(Alive(loose)); // asking frees nothing
    EXPECT_FALSE(GC_CollectUnreachable(nullptr));
    EXPECT_FALSE(Alive(loose));
    EXPECT_TRUE(Alive(kept));
    EXPECT_TRUE(Alive(global));
    // The window covered every slot, so the next call starts again from the first.
    TBObjectBase* later = NewObject();
    EXPECT_FALSE(GC_CollectUnreachable(nullptr));
    EXPECT_FALSE(Alive(later));
    EXPECT_TRUE(Alive(kept));
}

// A restart of the collector's state (as between two games of one process) sets its counter
// back to 0: the object pool goes with it, so that the objects the next load makes from its
// shells do not count as marked and take what they hold with them into the sweep.
TEST(GCSwitch, ObjectsMadeAfterARestartKeepWhatTheyHoldThroughCollections)
{
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        {
            TestCode code;
            TestGameData game;
            GameDataDescription d = TestGameData::Describe();
            d.general.flags = 0x8002u;
            GC_MultithreadOn = false;
            ASSERT_TRUE(game.Load(GameData_Write(d)));
            ASSERT_NE(GlobalObject, nullptr);
            // The second load takes back every shell the first one left: an object made
            // after it is a new one, which only the global object holds.
            TBObjectBase* held = nullptr;
            if (run == 1)
            {
                held = NewObject();
                GlobalObject->AddObject("held", held, 0);
            }
            for (int32_t tick = 0; tick < 8; ++tick)
                GC_Collect(GC_GENERATION_COUNT - 1, tick, true);
            if (held)
            {
                EXPECT_TRUE(Alive(held));
            }
            // Marking from the global object walks everything the standard objects hold.
            EXPECT_FALSE(GC_CollectUnreachable(nullptr));
        }
        TestRunner_ResetScriptObjects(); // the collector's state, and the standard objects with it
    }
}

TEST(GCSwitch, TheGeneralInformationFlagTurnsTheCollectorOn)
{
    for (uint32_t flags : {0x8002u, 0x0002u})
    {
        SCOPED_TRACE(flags);
        {
            TestCode code;
            RuntimeErrorTrap trap;
            TestGameData game;
            GameDataDescription d = TestGameData::Describe();
            d.general.flags = flags;
            ASSERT_TRUE(game.Load(GameData_Write(d)));
            const bool on = flags & 0x8000u;
            EXPECT_EQ(GC_Enabled, on);
            EXPECT_EQ(GC_ThreadRunning(), on);
            ASSERT_NE(GlobalObject, nullptr);
            EXPECT_EQ(GlobalObject->gcGeneration, on ? 3 : 0);
            EXPECT_EQ(GC_Generations[3].set.Contains(GlobalObject), on);
        }
        TestRunner_ResetScriptObjects(); // the collector's state, and the standard objects with it
        EXPECT_FALSE(GC_ThreadRunning());
    }
}
