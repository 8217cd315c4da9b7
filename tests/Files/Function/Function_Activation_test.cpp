// The instance activation built-ins: what each one deactivates or activates, the region
// rules, the lists of the special region call, the pending arrays and their flush, and that
// deactivated instances sit out queries and come back as they were.
#include "Files/Function/Function_Activation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Game.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Run/Run_Command.h"
#include "Files/Sprite/Sprite_Main.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestWorld.h"

namespace
{
constexpr int32_t PARENT = 0, CHILD = 1, OTHER = 2;

void Call(BuiltinFunction f, CInstance* self, std::vector<double> args)
{
    std::vector<ScriptValue> values(args.size());
    for (size_t i = 0; i < args.size(); ++i)
        ScriptValue_SetReal(&values[i], args[i]);
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    f(&result, self, nullptr, static_cast<int>(values.size()), values.data());
    EXPECT_TRUE(result.Is(ValueKind::Undefined)); // none of them sets a result
}

// An array value whose first row holds the numbers.
struct ListValue
{
    ScriptValue v;
    explicit ListValue(std::vector<double> items)
    {
        ScriptValue_SetKind(&v, ValueKind::Array);
        v.arr = ValueArray_Create(&v);
        for (size_t i = 0; i < items.size(); ++i)
        {
            ScriptValue item;
            ScriptValue_SetReal(&item, items[i]);
            ValueArray_SetElement(&v, &item, static_cast<int32_t>(i));
        }
    }
    ~ListValue() { ScriptValue_Release(&v); }
};

class Activation : public ::testing::Test
{
  protected:
    Activation()
    {
        world.AddObject(PARENT, "parent");
        world.AddObject(CHILD, "child", PARENT);
        world.AddObject(OTHER, "other");
        world.Link();
        CurrentRoom = &room;
    }
    ~Activation() override { CurrentRoom = nullptr; }

    // An instance whose up-to-date box is (left, top) to (right, bottom).
    CInstance* At(int32_t object, int32_t left, int32_t top, int32_t right, int32_t bottom)
    {
        CInstance* i = world.Spawn(object, static_cast<float>(left), static_cast<float>(top));
        i->bbox_left = left;
        i->bbox_top = top;
        i->bbox_right = right;
        i->bbox_bottom = bottom;
        i->instFlags &= ~INSTANCE_FLAG_BBOX_DIRTY;
        return i;
    }
    static bool Off(const CInstance* i) { return (i->instFlags & INSTANCE_FLAG_DEACTIVATED) != 0; }
    static std::vector<CInstance*> List(const InstanceList& list)
    {
        std::vector<CInstance*> out;
        for (CInstance* i = list.first; i; i = i->listNext)
            out.push_back(i);
        return out;
    }
    static std::vector<CInstance*> Array(const InstanceArray& array)
    {
        return std::vector<CInstance*>(array.elements, array.elements + array.count);
    }

    TestWorld world;
    CRoom room;
};
} // namespace

TEST(ActivationCounts, WrongArgumentCountsAreReportedAndNothingChanges)
{
    struct Case
    {
        BuiltinFunction f;
        const char* name;
        int count;
    };
    const Case cases[] = {
        {F_instance_deactivate_all, "instance_deactivate_all", 1},
        {F_instance_deactivate_object, "instance_deactivate_object", 1},
        {F_instance_deactivate_region, "instance_deactivate_region", 6},
        {F_instance_deactivate_region_special, "instance_deactivate_region_special", 8},
        {F_instance_activate_all, "instance_activate_all", 0},
        {F_instance_activate_object, "instance_activate_object", 1},
        {F_instance_activate_region, "instance_activate_region", 5},
    };
    TestWorld world;
    world.AddObject(0, "a");
    world.Link();
    CInstance* i = world.Spawn(0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RuntimeErrorTrap trap;
        Call(c.f, i, std::vector<double>(static_cast<size_t>(c.count + 1), -3.0));
        EXPECT_EQ(trap.LastReport().find(std::string(c.name) + "() - wrong number of arguments"), 0u)
            << trap.LastReport();
        EXPECT_EQ(PendingActivationArrays.deactivations.count + PendingActivationArrays.activations.count, 0);
        EXPECT_TRUE(i->IsLive());
    }
}

TEST_F(Activation, DeactivatedInstancesSitOutAndComeBackAsTheyWere)
{
    CInstance* me = At(PARENT, 0, 0, 9, 9);
    CInstance* b = At(CHILD, 20, 0, 29, 9);
    CInstance* c = At(OTHER, 40, 0, 49, 9);
    c->depth = 7.0f;
    c->hspeed = 3.0f;
    const std::vector<CInstance*> before = List(RoomInstanceList);

    Call(F_instance_deactivate_all, me, {1.0}); // not me
    EXPECT_FALSE(Off(me));
    EXPECT_TRUE(Off(b));
    EXPECT_TRUE(Off(c));
    // The caller is queued twice: deactivated by the walk, then activated again.
    EXPECT_EQ(Array(PendingActivationArrays.deactivations), (std::vector<CInstance*>{me, b, c}));
    EXPECT_EQ(Array(PendingActivationArrays.activations), (std::vector<CInstance*>{me}));
    // They keep their places until the pass ends.
    EXPECT_EQ(List(RoomInstanceList), before);
    EXPECT_FALSE(Instance_ExistsDirect(nullptr, nullptr, OTHER));

    UpdateActiveLists();
    EXPECT_EQ(PendingActivationArrays.deactivations.count + PendingActivationArrays.activations.count, 0);
    EXPECT_EQ(List(RoomInstanceList), (std::vector<CInstance*>{me}));
    EXPECT_EQ(List(RoomDeactivatedList), (std::vector<CInstance*>{b, c}));
    EXPECT_EQ(Object_FindByIndex(OTHER)->instances.count, 0);
    EXPECT_TRUE(Instance_ExistsDirect(nullptr, nullptr, PARENT));
    EXPECT_FALSE(Instance_ExistsDirect(nullptr, nullptr, CHILD));
    EXPECT_FALSE(Instance_ExistsDirect(nullptr, nullptr, c->id));

    Call(F_instance_activate_all, nullptr, {});
    // Back on before the object's lists take them back: they exist already.
    EXPECT_EQ(Object_FindByIndex(OTHER)->instances.count, 0);
    EXPECT_TRUE(Instance_ExistsDirect(nullptr, nullptr, OTHER));
    EXPECT_TRUE(Instance_ExistsDirect(nullptr, nullptr, CHILD));
    UpdateActiveLists();
    EXPECT_EQ(List(RoomInstanceList), before);
    EXPECT_TRUE(RoomDeactivatedList.first == nullptr);
    EXPECT_EQ(c->depth, 7.0f);
    EXPECT_EQ(c->hspeed, 3.0f);
    EXPECT_EQ(Object_FindByIndex(OTHER)->instances.count, 1);
    EXPECT_TRUE(Instance_ExistsDirect(nullptr, nullptr, CHILD));
}

TEST_F(Activation, ObjectTargetsReachDescendantsIdsAndTheCaller)
{
    CInstance* p = At(PARENT, 0, 0, 1, 1);
    CInstance* child = At(CHILD, 0, 0, 1, 1);
    CInstance* o = At(OTHER, 0, 0, 1, 1);

    Call(F_instance_deactivate_object, nullptr, {PARENT});
    EXPECT_TRUE(Off(p));
    EXPECT_TRUE(Off(child));
    EXPECT_FALSE(Off(o));
    Call(F_instance_deactivate_object, nullptr, {PARENT}); // already off: not queued again
    EXPECT_EQ(Array(PendingActivationArrays.deactivations), (std::vector<CInstance*>{p, child}));

    // The children of an object are activated through their parent; ids one by one.
    Call(F_instance_activate_object, nullptr, {PARENT});
    EXPECT_FALSE(Off(p));
    EXPECT_FALSE(Off(child));
    Call(F_instance_deactivate_object, nullptr, {static_cast<double>(o->id)});
    EXPECT_TRUE(Off(o));
    Call(F_instance_activate_object, nullptr, {static_cast<double>(o->id)});
    EXPECT_FALSE(Off(o));

    // -1 activates the caller even when it is active, and still queues it.
    const int32_t queued = PendingActivationArrays.activations.count;
    Call(F_instance_activate_object, p, {-1.0});
    EXPECT_EQ(PendingActivationArrays.activations.count, queued + 1);
    EXPECT_EQ(PendingActivationArrays.activations.elements[queued], p);

    // Off and on again in one pass: active, with an entry on each side, and still active
    // once the room applies the arrays.
    UpdateActiveLists();
    Call(F_instance_deactivate_object, nullptr, {-3.0});
    Call(F_instance_activate_object, nullptr, {-3.0});
    EXPECT_EQ(PendingActivationArrays.deactivations.count, 3);
    EXPECT_EQ(PendingActivationArrays.activations.count, 3);
    UpdateActiveLists();
    EXPECT_EQ(RoomInstanceList.count, 3);
    EXPECT_EQ(RoomDeactivatedList.count, 0);
}

TEST_F(Activation, RegionDeactivationActsOnBoxesMeetingOrWhollyOutsideTheRegion)
{
    // The region is (10, 10) to (30, 30).
    struct Box
    {
        const char* what;
        int32_t l, t, r, b;
        bool meets;
    };
    const Box boxes[] = {
        {"within", 12, 12, 20, 20, true},   {"straddling", 25, 25, 40, 40, true},
        {"touching the right edge", 30, 12, 40, 20, true}, {"touching the top", 12, 0, 20, 10, true},
        {"left of it", 0, 12, 9, 20, false}, {"below it", 12, 31, 20, 40, false},
        {"touching the bottom", 12, 30, 20, 40, true}, {"touching the left edge", 0, 12, 10, 20, true},
        {"above it", 12, 0, 20, 9, false},
    };
    std::vector<CInstance*> made;
    for (const Box& b : boxes)
        made.push_back(At(PARENT, b.l, b.t, b.r, b.b));
    for (bool inside : {true, false})
    {
        SCOPED_TRACE(inside ? "inside" : "outside");
        Call(F_instance_deactivate_region, nullptr, {10, 10, 20, 20, inside ? 1.0 : 0.0, 0});
        for (size_t k = 0; k < made.size(); ++k)
            EXPECT_EQ(Off(made[k]), boxes[k].meets == inside) << boxes[k].what;
        Call(F_instance_activate_all, nullptr, {});
        UpdateActiveLists();
    }
}

TEST_F(Activation, RegionCallsKeepTheCallerWithNotMe)
{
    CInstance* me = At(PARENT, 12, 12, 14, 14);
    CInstance* near = At(OTHER, 15, 15, 16, 16);
    Call(F_instance_deactivate_region, me, {10, 10, 20, 20, 1.0, 1.0});
    EXPECT_FALSE(Off(me));
    EXPECT_TRUE(Off(near));
    EXPECT_EQ(Array(PendingActivationArrays.activations), (std::vector<CInstance*>{me}));
    // A caller the region call did not deactivate is not queued again.
    UpdateActiveLists();
    Call(F_instance_deactivate_region, me, {100, 100, 20, 20, 1.0, 1.0});
    EXPECT_FALSE(Off(me));
    EXPECT_EQ(PendingActivationArrays.activations.count, 0);
}

// Without not me the caller goes with the others.
TEST_F(Activation, WithoutNotMeTheCallerIsDeactivatedToo)
{
    CInstance* me = At(PARENT, 12, 12, 14, 14);
    CInstance* other = At(OTHER, 15, 15, 16, 16);
    Call(F_instance_deactivate_all, me, {0.0});
    EXPECT_TRUE(Off(me));
    EXPECT_TRUE(Off(other));
    EXPECT_EQ(PendingActivationArrays.activations.count, 0);
    Call(F_instance_activate_all, nullptr, {});
    UpdateActiveLists();
    Call(F_instance_deactivate_region, me, {10, 10, 20, 20, 1.0, 0.0});
    EXPECT_TRUE(Off(me));
    EXPECT_TRUE(Off(other));
    EXPECT_EQ(PendingActivationArrays.activations.count, 0);
}

// The region tests an instance's box as it is now: one moved since its box was last worked out
// counts where it stands.
TEST_F(Activation, RegionCallsTestTheBoxOfAMovedInstanceWhereItIsNow)
{
    CInstance* moved = At(PARENT, 0, 0, 1, 1);
    moved->sprite_index = moved->mask_index = -1;
    moved->SetPosition(15, 15);
    Call(F_instance_deactivate_region, nullptr, {10, 10, 20, 20, 1.0, 0.0});
    EXPECT_TRUE(Off(moved));
}

// Instances destroyed earlier in the pass are neither activated nor deactivated.
TEST_F(Activation, InstancesDestroyedInThePassAreLeftAsTheyAre)
{
    CInstance* me = At(PARENT, 0, 0, 1, 1);
    CInstance* sleeper = At(OTHER, 0, 0, 1, 1);
    Call(F_instance_deactivate_object, nullptr, {static_cast<double>(sleeper->id)});
    UpdateActiveLists();
    Instance_DestroyNoEvents(me);
    Instance_DestroyNoEvents(sleeper);
    ASSERT_TRUE(Instance_FindByID(sleeper->id) == sleeper); // still known until the pass ends
    Call(F_instance_deactivate_object, nullptr, {PARENT});
    Call(F_instance_deactivate_all, nullptr, {0.0});
    EXPECT_FALSE(Off(me));
    Call(F_instance_activate_object, me, {-1.0});
    Call(F_instance_activate_object, nullptr, {static_cast<double>(sleeper->id)});
    Call(F_instance_activate_object, nullptr, {OTHER});
    Call(F_instance_activate_all, nullptr, {});
    EXPECT_TRUE(Off(sleeper));
    EXPECT_EQ(PendingActivationArrays.deactivations.count + PendingActivationArrays.activations.count, 0);
}

TEST_F(Activation, ActivatingARegionTestsTheBoxWithASpriteAndThePositionWithout)
{
    const int32_t sprite = Sprite_CreateEmpty();
    ASSERT_TRUE(Sprite_Exists(sprite));
    // Position outside the region, box reaching into it.
    CInstance* shaped = At(PARENT, 0, 0, 15, 15);
    shaped->sprite_index = sprite;
    CInstance* masked = At(PARENT, 0, 0, 15, 15);
    masked->sprite_index = -1;
    masked->mask_index = sprite;
    CInstance* bare = At(PARENT, 0, 0, 15, 15);
    bare->sprite_index = bare->mask_index = -1;
    // Position inside, box outside: a bare instance counts by its position.
    CInstance* bareInside = At(PARENT, 50, 50, 60, 60);
    bareInside->sprite_index = bareInside->mask_index = -1;
    bareInside->x = bareInside->y = 12.0f;
    Call(F_instance_deactivate_all, nullptr, {0});
    UpdateActiveLists();

    Call(F_instance_activate_region, nullptr, {10, 10, 20, 20, 1.0});
    EXPECT_FALSE(Off(shaped));
    EXPECT_FALSE(Off(masked));
    EXPECT_TRUE(Off(bare));
    EXPECT_FALSE(Off(bareInside));

    // A position on the region's edge counts as inside; one beside it does not.
    const struct
    {
        float x, y;
        bool inside;
    } points[] = {{12, 30, true}, {20, 10, true}, {12, 5, false}, {12, 31, false}, {9, 12, false}, {21, 12, false}};
    for (const auto& p : points)
    {
        CInstance* point = At(PARENT, 50, 50, 60, 60);
        point->sprite_index = point->mask_index = -1;
        point->x = p.x;
        point->y = p.y;
        Call(F_instance_deactivate_object, nullptr, {static_cast<double>(point->id)});
        UpdateActiveLists();
        Call(F_instance_activate_region, nullptr, {10, 10, 10, 20, 1.0});
        EXPECT_EQ(Off(point), !p.inside) << p.x << ", " << p.y;
        UpdateActiveLists();
    }
}

TEST_F(Activation, SpecialRegionListsOverrideTheRegion)
{
    CInstance* farParent = At(PARENT, 100, 100, 110, 110);
    CInstance* farChild = At(CHILD, 200, 200, 210, 210);
    CInstance* keptInside = At(OTHER, 12, 12, 14, 14);
    CInstance* inside = At(OTHER, 15, 15, 16, 16);
    CInstance* farOther = At(OTHER, 300, 300, 310, 310);
    // farParent is in both lists: the always list wins.
    ListValue keep({static_cast<double>(keptInside->id), static_cast<double>(farParent->id)});
    ListValue always({PARENT});
    std::vector<ScriptValue> args(8);
    const double numbers[6] = {10, 10, 20, 20, 1.0, 0.0};
    for (int k = 0; k < 6; ++k)
        ScriptValue_SetReal(&args[static_cast<size_t>(k)], numbers[k]);
    args[6] = keep.v;
    args[7] = always.v;
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    F_instance_deactivate_region_special(&result, nullptr, nullptr, 8, args.data());
    EXPECT_TRUE(Off(farParent));  // always list: the object
    EXPECT_TRUE(Off(farChild));   // and its descendants, wherever they are
    EXPECT_FALSE(Off(keptInside)); // keep list
    EXPECT_TRUE(Off(inside));
    EXPECT_FALSE(Off(farOther));

    // A value that is not an array means no list.
    UpdateActiveLists();
    Call(F_instance_activate_all, nullptr, {});
    UpdateActiveLists();
    Call(F_instance_deactivate_region_special, nullptr, {10, 10, 20, 20, 1.0, 0.0, static_cast<double>(keptInside->id), PARENT});
    EXPECT_TRUE(Off(keptInside));
    EXPECT_FALSE(Off(farParent));
}

TEST_F(Activation, ARegionCallThatDeactivatesNothingLeavesTheActiveCacheWhole)
{
    CInstance* a = At(PARENT, 0, 0, 1, 1);
    CInstance* b = At(OTHER, 5, 5, 6, 6);
    Instances_ForEachActive(nullptr);
    Call(F_instance_deactivate_region, nullptr, {100, 100, 10, 10, 1, 0}); // meets nobody
    EXPECT_FALSE(Off(a) || Off(b));
    Call(F_instance_deactivate_all, nullptr, {0});
    EXPECT_TRUE(Off(a) && Off(b));
}

TEST_F(Activation, CachesFollowChangesOfThePassAndForgetDeletedInstances)
{
    CInstance* a = At(PARENT, 0, 0, 1, 1);
    CInstance* b = At(OTHER, 0, 0, 1, 1);
    EXPECT_EQ(Array(Instances_ForEachActive(nullptr)), (std::vector<CInstance*>{a, b}));
    // Deactivated earlier in the pass: still in the active list, but on the deactivated side.
    Call(F_instance_deactivate_object, nullptr, {OTHER});
    EXPECT_EQ(Array(Instances_ForEachActive(nullptr)), (std::vector<CInstance*>{a}));
    EXPECT_EQ(Array(Instances_ForEachDeactivated(nullptr)), (std::vector<CInstance*>{b}));
    UpdateActiveLists();
    // Activated earlier in the pass: still in the deactivated list, but counted as active.
    Call(F_instance_activate_object, nullptr, {OTHER});
    EXPECT_EQ(Array(Instances_ForEachActive(nullptr)), (std::vector<CInstance*>{a, b}));
    UpdateActiveLists();
    // A deleted instance never comes back out of a cache.
    Instance_RemoveFromIdTable(b);
    delete b;
    EXPECT_EQ(Array(Instances_ForEachActive(nullptr)), (std::vector<CInstance*>{a}));
    EXPECT_TRUE(Array(Instances_ForEachDeactivated(nullptr)).empty());
    // One destroyed while it is deactivated is on neither side.
    CInstance* c = At(OTHER, 0, 0, 1, 1);
    Call(F_instance_deactivate_object, nullptr, {OTHER});
    Instance_DestroyNoEvents(c);
    EXPECT_EQ(Array(Instances_ForEachActive(nullptr)), (std::vector<CInstance*>{a}));
    EXPECT_TRUE(Array(Instances_ForEachDeactivated(nullptr)).empty());
}

// instance_number counts an instance once whatever the pending arrays hold: activating an
// active caller, or flipping a sleeping instance on, off and on again in one pass.
TEST_F(Activation, NumberCountsAnInstanceOnceWhateverItsPendingEntries)
{
    auto number = [](int32_t target)
    {
        ScriptValue args[1];
        ScriptValue_SetReal(&args[0], target);
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        F_instance_number(&result, nullptr, nullptr, 1, args);
        return result.real;
    };
    CInstance* me = At(PARENT, 0, 0, 1, 1);
    CInstance* sleeper = At(PARENT, 0, 0, 1, 1);
    Call(F_instance_deactivate_object, nullptr, {static_cast<double>(sleeper->id)});
    UpdateActiveLists();
    ASSERT_EQ(number(PARENT), 1);

    Call(F_instance_activate_object, me, {-1.0});
    Call(F_instance_activate_object, me, {-1.0});
    EXPECT_EQ(number(PARENT), 1);

    const double id = sleeper->id;
    Call(F_instance_activate_object, nullptr, {id});
    EXPECT_EQ(number(PARENT), 2);
    Call(F_instance_deactivate_object, nullptr, {id});
    EXPECT_EQ(number(PARENT), 1);
    Call(F_instance_activate_object, nullptr, {id});
    EXPECT_EQ(number(PARENT), 2);
    UpdateActiveLists();
    EXPECT_EQ(number(PARENT), 2);
}
