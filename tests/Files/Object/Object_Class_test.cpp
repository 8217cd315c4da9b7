// Object records: event maps, inheritance from ancestors, collision expansion, parents and instance lists.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"

namespace
{
class Objects : public ::testing::Test
{
  protected:
    void SetUp() override { Object_Init(); }
    // Runs before the fixture's members are destroyed, so the object table is released while the
    // code entries in TestCode still exist.
    void TearDown() override { Object_Release(); }

    // An object at index with the given parent index.
    static CObjectPN* Make(int32_t index, int32_t parent = -1)
    {
        auto* object = new CObjectPN(index);
        // This sets just the index. The parent pointer and the child map are filled by
        // Object_LinkAndExpand, which is why a test may name a parent that it creates later, and
        // why it must link before it looks at inherited events.
        object->parentIndex = parent;
        EXPECT_TRUE(Object_Insert(index, object));
        return object;
    }
    // The object defines (type, subtype) with code entry `entry`.
    static CEvent* Define(CObjectPN* object, int32_t type, int32_t subtype, int32_t entry = 0)
    {
        // The event's owner is the index of the defining object. It stays the same when
        // descendants share the event, and that is how own entries are told from inherited ones.
        CEvent* event = TestCode::NewEvent(entry, object->objectIndex);
        EXPECT_TRUE(object->AddEvent(type, subtype, event));
        return event;
    }
    static std::set<int32_t> CollisionSubtypes(const CObjectPN* object)
    {
        // A set sorts its contents, so the order in which the event map visits its slots doesn't
        // matter to the comparisons.
        std::set<int32_t> out;
        object->events.ForEach(
            [&out](uint64_t key, CEvent*)
            {
                if (EventKey_Type(key) == EVENT_COLLISION) out.insert(EventKey_Subtype(key));
            });
        return out;
    }
    TestCode code;
};

CInstance* Fake(int n)
{
    // Gives made-up but distinct addresses: 0x100 for 1, 0x200 for 2. They may be stored and
    // compared but not followed, so they suit the instance lists and nothing that looks inside an
    // instance.
    return reinterpret_cast<CInstance*>(static_cast<uintptr_t>(0x100 * n));
}

std::vector<CInstance*> Items(const SLinkedList<CInstance>& list)
{
    std::vector<CInstance*> out;
    // Keeps the list's own order, so the tests check the order of the instances as well as which
    // ones are there.
    for (auto* node = list.first; node; node = node->next)
        out.push_back(node->item);
    return out;
}
} // namespace

TEST_F(Objects, TheNearestDefinitionWinsAndOwnersNameTheDefiningObject)
{
    CObjectPN* grand = Make(0);
    CObjectPN* parent = Make(1, 0);
    CObjectPN* child = Make(2, 1);
    CEvent* grandAlarm = Define(grand, EVENT_ALARM, 0);
    Define(grand, EVENT_STEP, 0);
    CEvent* parentStep = Define(parent, EVENT_STEP, 0);
    CEvent* parentDraw = Define(parent, EVENT_DRAW, 0);
    CEvent* childStep = Define(child, EVENT_STEP, 0);
    // Linking has to come after the definitions. The child then has three entries: its own step,
    // the parent's draw and the grandparent's alarm.
    Object_LinkAndExpand();

    EXPECT_EQ(child->FindEvent(EVENT_STEP, 0), childStep);
    EXPECT_EQ(child->FindEvent(EVENT_DRAW, 0), parentDraw);
    // The child's entry is the parent's event itself, not a copy, so its owner still reads 1 and
    // not 2.
    EXPECT_EQ(child->FindEvent(EVENT_DRAW, 0)->owner, 1);
    EXPECT_EQ(child->FindEvent(EVENT_ALARM, 0), grandAlarm);
    EXPECT_EQ(child->FindEvent(EVENT_ALARM, 0)->owner, 0);
    EXPECT_EQ(parent->FindEvent(EVENT_STEP, 0), parentStep);
    // The draw entry is in the child's map, but its owner is another object, so the search for own
    // events doesn't return it.
    EXPECT_EQ(child->FindOwnEvent(EVENT_DRAW, 0), nullptr);
    EXPECT_EQ(child->FindOwnEvent(EVENT_STEP, 0), childStep);
    EXPECT_FALSE(child->HasEvent(EVENT_ALARM, 1));
    EXPECT_EQ(child->parent, parent);
    EXPECT_EQ(parent->children.Find(ChildKey(2)), child);

    // Of the three entries two have a foreign owner and go, which leaves the step event.
    child->DropInheritedEvents();
    EXPECT_EQ(child->events.Count(), 1);
    EXPECT_EQ(child->FindEvent(EVENT_STEP, 0), childStep);
}

// The objects inherit in index order: a child listed before its parent still takes the
// grandparent's handlers, which its parent has not inherited yet.
TEST_F(Objects, AChildListedBeforeItsAncestorsInheritsFromTheWholeChain)
{
    CObjectPN* child = Make(0, 1);
    Make(1, 2);
    CObjectPN* grand = Make(2);
    CEvent* grandAlarm = Define(grand, EVENT_ALARM, 0);
    Object_LinkAndExpand();
    EXPECT_EQ(child->FindEvent(EVENT_ALARM, 0), grandAlarm);
}

TEST_F(Objects, CollisionEventsServeTheTargetsDescendants)
{
    // A collides with B; B has children C and D; D has child E.
    CObjectPN* a = Make(0);
    // Object 1 is the target, 2 and 3 are its children and 4 is a child of 3, so the expansion has
    // to go down two levels.
    Make(1);
    Make(2, 1);
    Make(3, 1);
    Make(4, 3);
    CEvent* withB = Define(a, EVENT_COLLISION, 1);
    Object_LinkAndExpand();
    EXPECT_EQ(CollisionSubtypes(a), (std::set<int32_t>{1, 2, 3, 4}));
    // The added entries share the one event defined for object 1; no new handlers are made for the
    // descendants.
    for (int32_t subtype : {2, 3, 4})
        EXPECT_EQ(a->FindEvent(EVENT_COLLISION, subtype), withB);
    EXPECT_TRUE(a->flags & OBJECT_FLAG_COLLISIONS_EXPANDED);
}

TEST_F(Objects, AnOwnCollisionEventStopsTheExpansionBelowIt)
{
    CObjectPN* a = Make(0);
    Make(1);
    Make(2, 1);
    Make(3, 1);
    Make(4, 3);
    // The two handlers have different code entries, 1 and 2, and object 3 is itself a child of
    // object 1, so both could claim objects 3 and 4.
    CEvent* withB = Define(a, EVENT_COLLISION, 1, 1);
    CEvent* withD = Define(a, EVENT_COLLISION, 3, 2);
    Object_LinkAndExpand();
    EXPECT_EQ(CollisionSubtypes(a), (std::set<int32_t>{1, 2, 3, 4}));
    // Object 2 is a sibling of 3, not below it, so the event for object 1 still serves it.
    EXPECT_EQ(a->FindEvent(EVENT_COLLISION, 2), withB);
    EXPECT_EQ(a->FindEvent(EVENT_COLLISION, 3), withD);
    EXPECT_EQ(a->FindEvent(EVENT_COLLISION, 4), withD); // E is served by the nearer D event, not B's
}

TEST_F(Objects, ChildrenTakeTheirParentsExpandedCollisionEvents)
{
    CObjectPN* parent = Make(0);
    // Inherits from object 0 and takes no part in the family of objects 1 and 2 that the collision
    // event is about.
    CObjectPN* child = Make(5, 0);
    Make(1);
    Make(2, 1);
    CEvent* withB = Define(parent, EVENT_COLLISION, 1);
    Object_LinkAndExpand();
    // Nobody defines a collision with object 2. The child can have that entry only if the parent's
    // expanded events reach it and not just the defined ones.
    EXPECT_EQ(CollisionSubtypes(child), (std::set<int32_t>{1, 2}));
    EXPECT_EQ(child->FindEvent(EVENT_COLLISION, 2), withB);
}

TEST_F(Objects, NegativeSubtypesOfDifferentTypesAreDifferentEvents)
{
    CObjectPN* object = Make(0);
    // Type and subtype share one 64-bit key. If the sign of -1 spread over the bits of the type,
    // step and draw would get the same key and the second definition would replace the first.
    CEvent* step = Define(object, EVENT_STEP, -1, 1);
    CEvent* draw = Define(object, EVENT_DRAW, -1, 2);
    EXPECT_EQ(object->FindEvent(EVENT_STEP, -1), step);
    EXPECT_EQ(object->FindEvent(EVENT_DRAW, -1), draw);
    EXPECT_EQ(object->FindEvent(EVENT_STEP, 1), nullptr);
}

TEST_F(Objects, AReplacedHandlerStaysAliveForTheEntriesThatShareIt)
{
    CObjectPN* parent = Make(0);
    CObjectPN* child = Make(1, 0);
    CEvent* first = Define(parent, EVENT_STEP, 0, 1);
    Object_LinkAndExpand();
    // Replaces the parent's entry after linking. The child isn't linked again, so its entry still
    // points at the first event, which therefore can't be freed on replacement.
    CEvent* second = Define(parent, EVENT_STEP, 0, 2);
    EXPECT_EQ(parent->FindEvent(EVENT_STEP, 0), second);
    EXPECT_EQ(child->FindEvent(EVENT_STEP, 0), first);
    EXPECT_EQ(child->FindEvent(EVENT_STEP, 0)->code->index, 1); // not freed
}

TEST_F(Objects, AncestorsAreFoundThroughParentIndices)
{
    Make(0);
    Make(1, 0);
    CObjectPN* leaf = Make(2, 1);
    Make(3, 77); // names no object
    Object_LinkAndExpand();
    EXPECT_TRUE(leaf->HasAncestor(1));
    EXPECT_TRUE(leaf->HasAncestor(0));
    // An object doesn't count as its own ancestor.
    EXPECT_FALSE(leaf->HasAncestor(2));
    EXPECT_FALSE(Object_FindByIndex(3)->HasAncestor(77));
    EXPECT_EQ(Object_FindByIndex(3)->parent, nullptr);
}

TEST_F(Objects, AParentCycleIsReportedAndCut)
{
    // Set up before linking, because the report about the loops comes out of Object_LinkAndExpand.
    RuntimeErrorTrap trap;
    // Parents run 0 to 2, 2 to 1 and 1 back to 0. Objects 3 and 5 are their own parents, and
    // object 4 hangs on the loop without being part of it.
    CObjectPN* a = Make(0, 2);
    CObjectPN* b = Make(1, 0);
    CObjectPN* c = Make(2, 1);
    CObjectPN* self = Make(3, 3);
    CObjectPN* outside = Make(4, 2); // leads into the loop
    CObjectPN* lastSelf = Make(5, 5); // the last object is checked too
    Define(b, EVENT_COLLISION, 4);
    Define(c, EVENT_STEP, 0);
    Object_LinkAndExpand();
    EXPECT_NE(trap.LastReport().find("cycle in the parent relation"), std::string::npos) << trap.LastReport();
    // The loop is reported but doesn't end the program: no exit code was recorded.
    EXPECT_EQ(trap.exits.Codes().size(), 0u);

    // The first object of each loop keeps no parent; the others keep theirs.
    EXPECT_EQ(a->parentIndex, -1);
    // Cutting at object 0 leaves the chain 4, 2, 1, 0, so inheritance and ancestor searches come
    // to an end.
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(self->parent, nullptr);
    EXPECT_EQ(lastSelf->parent, nullptr);
    EXPECT_EQ(b->parent, a);
    EXPECT_EQ(c->parent, b);
    EXPECT_EQ(outside->parent, c);
    EXPECT_FALSE(a->HasAncestor(2));
    EXPECT_TRUE(outside->HasAncestor(0));
    EXPECT_NE(outside->FindEvent(EVENT_STEP, 0), nullptr);
    // Defined on object 1 and reached by way of object 2, which shows that events still pass along
    // the chain after the cut.
    EXPECT_NE(outside->FindEvent(EVENT_COLLISION, 4), nullptr);
    outside->AddInstance(Fake(1));
    // Adding an instance walks up the parents. The walk from object 4 must end at object 0 and
    // enter the instance there once.
    EXPECT_EQ(Items(a->instancesWithDescendants), (std::vector<CInstance*>{Fake(1)}));
}

TEST_F(Objects, SetParentRefusesCyclesAndClearsAParentThatNamesNoObject)
{
    CObjectPN* a = Make(0);
    CObjectPN* b = Make(1, 0);
    CObjectPN* c = Make(2, 1);
    Object_LinkAndExpand();
    // Object 2 already descends from object 0 through 1, so this would close a loop. The next line
    // tries the shortest loop, an object as its own parent.
    EXPECT_FALSE(Object_SetParent(a, 2));
    EXPECT_FALSE(Object_SetParent(a, 0));
    EXPECT_EQ(a->parentIndex, -1);

    EXPECT_TRUE(Object_SetParent(c, 0));
    EXPECT_EQ(c->parent, a);
    // The move takes effect at once, without linking again: the old parent loses the child and
    // object 0 now has both 1 and 2.
    EXPECT_EQ(b->children.Count(), 0);
    EXPECT_EQ(a->children.Count(), 2);
    // An index of -1 names no object, so this detaches the child and still counts as success.
    EXPECT_TRUE(Object_SetParent(c, -1));
    EXPECT_EQ(c->parent, nullptr);
    EXPECT_EQ(c->parentIndex, -1);
    EXPECT_EQ(a->children.Count(), 1);
}

TEST_F(Objects, InstancesJoinTheListsOfEveryAncestor)
{
    CObjectPN* grand = Make(0);
    CObjectPN* parent = Make(1, 0);
    CObjectPN* child = Make(2, 1);
    Object_LinkAndExpand();
    child->AddInstance(Fake(1));
    parent->AddInstance(Fake(2));
    EXPECT_EQ(Items(child->instances), (std::vector<CInstance*>{Fake(1)}));
    EXPECT_EQ(Items(parent->instances), (std::vector<CInstance*>{Fake(2)}));
    EXPECT_TRUE(grand->instances.count == 0);
    // The list with descendants is in order of adding, not of depth: the child's instance came
    // first.
    EXPECT_EQ(Items(grand->instancesWithDescendants), (std::vector<CInstance*>{Fake(1), Fake(2)}));
    EXPECT_EQ(Items(parent->instancesWithDescendants), (std::vector<CInstance*>{Fake(1), Fake(2)}));
    EXPECT_EQ(Items(child->instancesWithDescendants), (std::vector<CInstance*>{Fake(1)}));

    // Removal has to walk the same ancestors as adding did, or the grandparent would keep an entry
    // for an instance that is gone.
    child->RemoveInstance(Fake(1));
    child->RemoveInstance(Fake(3)); // not there: skipped
    EXPECT_EQ(Items(grand->instancesWithDescendants), (std::vector<CInstance*>{Fake(2)}));
    EXPECT_EQ(child->instancesWithDescendants.count, 0);
    Object_ClearAllInstanceLists();
    EXPECT_EQ(parent->instancesWithDescendants.count, 0);
}

TEST_F(Objects, CollisionRelevanceSpreadsToDescendantsOnce)
{
    CObjectPN* top = Make(0);
    CObjectPN* mid = Make(1, 0);
    CObjectPN* low = Make(2, 1);
    Object_LinkAndExpand();
    // Object 1 now has collision events of its own. The marking stops there, so object 2 below it
    // isn't reached either, although it has neither flag.
    mid->flags |= OBJECT_FLAG_COLLISION_EVENTS;
    top->MarkCollisionRelevant();
    EXPECT_TRUE(top->flags & OBJECT_FLAG_COLLISION_RELEVANT);
    EXPECT_FALSE(mid->flags & OBJECT_FLAG_COLLISION_RELEVANT); // already takes part: stops here
    EXPECT_FALSE(low->flags & OBJECT_FLAG_COLLISION_RELEVANT);
    // Back to the defaults, so that nothing stops the second call at object 1 and the mark gets
    // down to object 2.
    mid->flags = OBJECT_FLAGS_DEFAULT;
    top->flags = OBJECT_FLAGS_DEFAULT;
    top->MarkCollisionRelevant();
    EXPECT_TRUE(low->flags & OBJECT_FLAG_COLLISION_RELEVANT);
}

TEST_F(Objects, TheTableNamesAddsAndDeletesObjects)
{
    Make(0);
    Make(4)->SetName("player");
    // The table counts up to the highest index, gaps included: objects at 0 and 4 make a count of
    // 5, and the next one added gets index 5.
    EXPECT_EQ(Object_Count(), 5);
    EXPECT_FALSE(Object_Exists(2));
    // An empty place and an object without a name give the same text, so the name alone doesn't
    // tell whether an object exists.
    EXPECT_STREQ(Object_GetName(2), "<undefined>");
    EXPECT_STREQ(Object_GetName(0), "<undefined>"); // no name
    EXPECT_EQ(Object_Find("player"), 4);
    EXPECT_EQ(Object_Add(), 5);
    EXPECT_STREQ(Object_GetName(5), "__newobject5");
    EXPECT_EQ(Object_FindByIndex(5)->flags, OBJECT_FLAGS_DEFAULT);
    EXPECT_EQ(Object_FindByIndex(5)->sprite, -1);

    CapturedConsole console;
    EXPECT_TRUE(Object_Prepare());
    EXPECT_TRUE(Object_Delete(4));
    EXPECT_FALSE(Object_Delete(4));
    EXPECT_EQ(Object_Find("player"), -1);
    // Index 4 is free again by now, but the new object goes to the end of the table, so an old
    // index can't come to mean a different object.
    EXPECT_EQ(Object_Add(), 6); // indices are not reused
}

// The lookup by name sees a name the record adopts as well as one it copies.
TEST_F(Objects, TheAssetLookupFollowsARenamedObject)
{
    CObjectPN* object = Make(0);
    object->SetName("first_name");
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    ASSERT_TRUE(Asset_FindIndexByName("first_name", &result));
    EXPECT_EQ(result.real, 0);
    EXPECT_FALSE(Asset_FindIndexByName("adopted_name", &result));

    // TakeName keeps the very text it is given, so it gets a copy made for it and not a literal.
    // The lookup must drop the old name and learn the new one here just as it does after SetName.
    object->TakeName(Text_Duplicate("adopted_name"));
    EXPECT_FALSE(Asset_FindIndexByName("first_name", &result));
    ASSERT_TRUE(Asset_FindIndexByName("adopted_name", &result));
    EXPECT_EQ(result.real, 0);
}

TEST_F(Objects, DeletingAnAncestorLeavesNoEntryPointingAtIt)
{
    CObjectPN* parent = Make(0);
    CObjectPN* child = Make(1, 0);
    Define(parent, EVENT_STEP, 0);
    CEvent* own = Define(child, EVENT_DRAW, 0);
    Object_LinkAndExpand();
    ASSERT_NE(child->FindEvent(EVENT_STEP, 0), nullptr);
    // The child's step entry points at an event of object 0. The delete must take it out of the
    // child's map too, while the child's own draw event stays.
    EXPECT_TRUE(Object_Delete(0));
    EXPECT_EQ(child->FindEvent(EVENT_STEP, 0), nullptr);
    EXPECT_EQ(child->FindEvent(EVENT_DRAW, 0), own);
    EXPECT_EQ(child->parent, nullptr);
}

TEST_F(Objects, CollisionEventTimeIsPrinted)
{
    CapturedConsole console;
    Make(0);
    Object_LinkAndExpand();
    // Checks just the label, since the measured time differs from run to run. The line is printed
    // even though no object here has a collision event.
    EXPECT_TRUE(console.Contains("Collision Event time(microsecs)=")) << console.Text();
}

// The map against a reference under a random mix of inserts, replacements and erasures.
TEST(EventMapStorage, AgreesWithAReferenceMapUnderRandomOperations)
{
    // Starts with 8 slots while the loop has up to 600 different keys, so the map must grow
    // several times with its entries in place.
    EventMap map(8);
    std::map<uint64_t, CEvent*> reference;
    // The fixed seed gives the same sequence in each run, so a failure can be repeated.
    std::mt19937 random(12345);
    std::deque<CEvent> values;
    for (int i = 0; i < 64; ++i)
        values.emplace_back(nullptr, i);
    for (int step = 0; step < 20000; ++step)
    {
        int32_t type = static_cast<int32_t>(random() % 15);
        // Subtypes run from -3 to 36, so negative ones are mixed in with the rest.
        int32_t subtype = static_cast<int32_t>(random() % 40) - 3;
        uint64_t key = EventKey(type, subtype);
        CEvent* value = &values[random() % values.size()];
        // Two steps in three insert and one in three erases. The map settles at about two thirds
        // of the 600 keys, so replacements and erasures that hit or miss all come up often.
        if (random() % 3)
        {
            ASSERT_TRUE(map.Insert(key, value));
            reference[key] = value;
        }
        else
        {
            // Erase must also report whether the key was there; the reference's erase returns 1 or
            // 0 for the same question.
            EXPECT_EQ(map.Erase(key), reference.erase(key) == 1);
        }
        if (step % 500 == 0)
        {
            // Equal counts matter as much as the lookups below: together they rule out extra keys
            // in the map, which the loop over the reference alone would not see.
            ASSERT_EQ(map.Count(), static_cast<int32_t>(reference.size()));
            for (const auto& [k, v] : reference)
                ASSERT_EQ(map.Find(k), v);
        }
    }
    int32_t owner = 7;
    // Takes out many entries in one pass. The comparison afterwards shows that the survivors can
    // still be found.
    map.EraseIf([owner](uint64_t, CEvent* e) { return e->owner < owner; });
    for (auto it = reference.begin(); it != reference.end();)
        it = it->second->owner < owner ? reference.erase(it) : std::next(it);
    ASSERT_EQ(map.Count(), static_cast<int32_t>(reference.size()));
    for (const auto& [k, v] : reference)
        EXPECT_EQ(map.Find(k), v);
    // At most about six slots in ten may be filled; the 1 allows for the integer division. With 8
    // slots, 8 * 6 / 10 is 4, so 5 entries pass.
    EXPECT_LE(map.Count(), map.SlotCount() * 6 / 10 + 1);
}

// Keys whose raw hash comes out as 0, the empty-slot mark, are still stored and found.
TEST(EventMapStorage, KeysWhoseHashWrapsToZeroAreKept)
{
    const uint64_t multiplier = 0x9E3779B97F4A7C55ull;
    // The multiplier is odd and so has an inverse modulo 2 to the 64th. An odd number is its own
    // inverse modulo 8, which makes this a start with 3 correct bits. Each round doubles them: 6,
    // 12, 24, 48, and after the fifth all 64.
    uint64_t inverse = multiplier;
    for (int i = 0; i < 6; ++i)
        inverse *= 2 - multiplier * inverse;
    ASSERT_EQ(inverse * multiplier, 1u);
    EventMap map(8);
    CEvent a(nullptr, 1), b(nullptr, 2);
    // Multiplying by the inverse works backwards from the wanted product: this key times the
    // multiplier has 0x7FFFFFFF as its upper half, and the next key 0xFFFFFFFF. One more than
    // these is 0 when cut to 31 or 32 bits.
    uint64_t wrapsAt31Bits = (0x7FFFFFFFull << 32) * inverse;
    uint64_t wrapsAt32Bits = (0xFFFFFFFFull << 32) * inverse;
    ASSERT_TRUE(map.Insert(wrapsAt31Bits, &a));
    ASSERT_TRUE(map.Insert(wrapsAt32Bits, &b));
    EXPECT_EQ(map.Find(wrapsAt31Bits), &a);
    EXPECT_EQ(map.Find(wrapsAt32Bits), &b);
    // An entry stored under hash 0 would look like an empty slot, so it could be lost or
    // overwritten. Both keys must be counted, and erasing one must leave the other within reach.
    EXPECT_EQ(map.Count(), 2);
    EXPECT_TRUE(map.Erase(wrapsAt31Bits));
    EXPECT_EQ(map.Find(wrapsAt32Bits), &b);
}
