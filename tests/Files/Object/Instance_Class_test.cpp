// Instances: defaults and ids, object lists, the depth-ordered list, object change, copy and destruction.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Files/Animation/Animation_Skeleton.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_CollisionTree.h"
#include "Files/Room/Room_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Pondrel.h"
#include "tests/support/TestWorld.h"

namespace
{
// Each test starts with the same three object records: 0 is solid, persistent and at depth 10, 1
// is invisible and at depth -5, and 2 is a visible child of 1 at depth 0. The tests spawn
// instances of them, change or delete those instances, and then check that the lists, flags and
// counters elsewhere in the runtime agree. Much of that state is global, such as RoomInstanceList,
// the pending lists and Runner, so expected counts cover everything spawned in the test.
class Instances : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Only the flags named here are changed, so wall keeps the visible flag that AddObject
        // gave it, and the exact flag check in the construction test relies on that.
        wall = world.AddObject(0, "wall_ob");
        wall->flags |= OBJECT_FLAG_SOLID | OBJECT_FLAG_PERSISTENT;
        wall->depth = 10;
        wall->mask = 4;
        ghost = world.AddObject(1, "ghost_ob");
        ghost->flags &= ~OBJECT_FLAG_VISIBLE;
        ghost->depth = -5;
        // The third argument makes object 1 the parent. Instances of child must therefore also
        // appear in ghost's instancesWithDescendants, while depth and visibility stay child's own.
        child = world.AddObject(2, "ghost_child_ob", 1);
        world.Link();
    }

    // Follows listNext only, so it proves the forward order. The tests check count, last and the
    // links of removed elements separately.
    std::vector<int32_t> RoomOrder() const
    {
        std::vector<int32_t> ids;
        for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
            ids.push_back(i->id);
        return ids;
    }

    TestWorld world{4, 4};
    // Tests that call Object_Delete(0) do not read wall afterwards, and nothing reads any of the
    // three after Object_Release.
    CObjectPN* wall = nullptr;
    CObjectPN* ghost = nullptr;
    CObjectPN* child = nullptr;
};
} // namespace

TEST_F(Instances, ConstructionGivesTheDefaultsAndTakesTheObjectsSettings)
{
    // Set before construction because the constructor stamps the current counter into passStamp.
    PassCounter = 77;
    CInstance* wallInstance = world.Spawn(0);
    // Calling the constructor directly shows that it enters the instance in the object's list by
    // itself: wall then counts two, and one again after the delete.
    CInstance* i = new CInstance(12.5f, -3.0f, 100500, 0, true);
    EXPECT_EQ(i->objectKind, OBJECT_KIND_INSTANCE);
    EXPECT_EQ(i->id, 100500);
    EXPECT_EQ(i->object_index, 0);
    EXPECT_EQ(i->objectRec, wall);
    EXPECT_EQ(i->passStamp, 77u);
    EXPECT_EQ(i->x, 12.5f);
    EXPECT_EQ(i->xstart, 12.5f);
    EXPECT_EQ(i->yprevious, -3.0f);
    EXPECT_EQ(i->image_index, 0.0f);
    EXPECT_EQ(i->image_speed, 1.0f);
    EXPECT_EQ(i->image_xscale, 1.0f);
    EXPECT_EQ(i->image_alpha, 1.0f);
    EXPECT_EQ(i->image_blend, 0xffffffu);
    EXPECT_EQ(i->gravity_direction, 270.0f);
    EXPECT_EQ(i->speed, 0.0f);
    for (int32_t a : i->alarm)
        EXPECT_EQ(a, -1);
    EXPECT_EQ(i->mouseState, 2);
    EXPECT_EQ(i->layer, -1);
    EXPECT_EQ(i->collisionMark, -1);
    EXPECT_EQ(i->skeletonFrameCount, -1.0f);
    EXPECT_EQ(i->depth, 10.0f);
    EXPECT_EQ(i->mask_index, 4);
    // An exact comparison, so an unexpected extra flag fails too. Solid, visible and persistent
    // come from the object, while the dirty bounding box is set on construction.
    EXPECT_EQ(i->instFlags, INSTANCE_FLAG_SOLID | INSTANCE_FLAG_VISIBLE | INSTANCE_FLAG_PERSISTENT |
                                INSTANCE_FLAG_BBOX_DIRTY);
    // An empty owned list points back at itself, not at null. The loop must take references, since
    // a copied list would have a different address.
    for (const InstanceOwnedList& list : i->ownedLists)
        EXPECT_EQ(list.first, &list);
    // No variable map exists yet at this point, although the slot count is already known.
    EXPECT_EQ(i->varMap, nullptr);
    EXPECT_EQ(i->slotCount, Code_Variable_InstanceCount());
    EXPECT_GE(i->gcSlot, 0);
    EXPECT_EQ(wall->instances.count, 2);
    EXPECT_NE(wallInstance->id, i->id);
    delete i;
    EXPECT_EQ(wall->instances.count, 1);
}

TEST_F(Instances, AnObjectIndexWithoutARecordLeavesEverythingClear)
{
    struct Case
    {
        int32_t given, stored;
    };
    // Only -1 is rewritten, to 0. Both 55 and -9 are stored as given, even though no record
    // answers to them.
    for (Case c : {Case{-1, 0}, Case{55, 55}, Case{-9, -9}})
    {
        Object_Delete(0); // index 0 names nothing here
        // A local instance is destroyed at the end of each pass, so the same id can be used again
        // in the next one.
        CInstance i(1.0f, 2.0f, 100001, c.given, true);
        EXPECT_EQ(i.object_index, c.stored);
        EXPECT_EQ(i.objectRec, nullptr);
        EXPECT_EQ(i.depth, 0.0f);
        // Without a record even the visible and dirty bounding box flags stay clear, unlike in the
        // test above.
        EXPECT_EQ(i.instFlags, 0u);
        EXPECT_EQ(i.sprite_index, -1);
    }
}

TEST_F(Instances, IdsComeFromTheCounterAndTheTableFindsLiveOnesOnly)
{
    // The counter holds the last id handed out, so it is raised before use: 100000 gives 100001
    // and then 100002.
    LastInstanceId = 100000;
    CInstance* a = world.Spawn(0);
    CInstance* b = world.Spawn(1);
    EXPECT_EQ(a->id, 100001);
    EXPECT_EQ(b->id, 100002);
    EXPECT_EQ(Instance_FindByID(100002), b);
    EXPECT_EQ(Instance_FindByID(-100002), nullptr);
    EXPECT_EQ(Instance_FindByID(100003), nullptr);
    delete b;
    EXPECT_EQ(Instance_FindByID(100002), nullptr);
    EXPECT_EQ(Instance_IdTableCount(), 1);
    // Deletes the remaining instance a, which must also take it out of the id table, the room list
    // and wall's list.
    Instance_DeleteAll();
    EXPECT_EQ(Instance_IdTableCount(), 0);
    EXPECT_EQ(RoomInstanceList.count, 0);
    EXPECT_EQ(wall->instances.count, 0);
}

TEST_F(Instances, TheRoomListIsOrderedByDepthWithTiesInArrivalOrder)
{
    const float depths[] = {5.0f, -1.0f, 5.0f, 3.0f, -1.0f};
    std::vector<CInstance*> made;
    for (float d : depths)
    {
        // Spawned detached so that InsertByDepth is what puts it in the room list, with its depth
        // already set.
        CInstance* i = world.SpawnDetached(0);
        i->depth = d;
        InstanceList::InsertByDepth(&RoomInstanceList, i);
        made.push_back(i);
    }
    // Ascending depth gives -1, -1, 3, 5, 5. Within each tie the earlier insertion comes first, so
    // made[1] precedes made[4] and made[0] precedes made[2].
    EXPECT_EQ(RoomOrder(),
              (std::vector<int32_t>{made[1]->id, made[4]->id, made[3]->id, made[0]->id, made[2]->id}));
    EXPECT_EQ(RoomInstanceList.count, 5);
    EXPECT_EQ(RoomInstanceList.first, made[1]);
    EXPECT_EQ(RoomInstanceList.last, made[2]);

    made[1]->depth = 4.0f; // re-inserting moves it and records the depth it sits under
    InstanceList::InsertByDepth(&RoomInstanceList, made[1]);
    EXPECT_EQ(made[1]->sortedDepth, 4.0f);
    EXPECT_EQ(RoomOrder(),
              (std::vector<int32_t>{made[4]->id, made[3]->id, made[1]->id, made[0]->id, made[2]->id}));
    // Still five: an element already in the list is moved, not linked a second time.
    EXPECT_EQ(RoomInstanceList.count, 5);

    // These two are the last and the first element, so both ends of the list have to be updated.
    InstanceList::Remove(&RoomInstanceList, made[2]);
    InstanceList::Remove(&RoomInstanceList, made[4]);
    InstanceList::Remove(&RoomInstanceList, made[4]);    // not in the list any more: nothing
    InstanceList::Remove(&RoomDeactivatedList, made[3]); // in another list: nothing
    EXPECT_EQ(RoomOrder(), (std::vector<int32_t>{made[3]->id, made[1]->id, made[0]->id}));
    EXPECT_EQ(RoomInstanceList.count, 3);
    EXPECT_EQ(RoomDeactivatedList.count, 0);
    EXPECT_EQ(made[2]->listNext, nullptr);
    EXPECT_EQ(made[2]->listPrev, nullptr);
}

TEST_F(Instances, ADepthThatIsNotANumberGoesAfterTheElementWhereTheSearchMeetsIt)
{
    // Through the depth variable and the frame's re-sort: the search from the last element
    // passes only elements whose depth is greater, and no comparison with NaN is greater.
    Variable_BuiltIn_Init();
    std::vector<CInstance*> made;
    for (float d : {1.0f, 2.0f, 3.0f})
    {
        made.push_back(world.Spawn(0));
        made.back()->depth = d;
        // Must follow the depth assignment, because the position is chosen from the depth at the
        // time of the call.
        InstanceList::InsertByDepth(&RoomInstanceList, made.back());
    }
    const int32_t depthSlot = Variable_BuiltIn_Find("depth");
    ScriptValue value;
    ScriptValue_SetReal(&value, std::nan(""));
    ASSERT_TRUE(Variable_SetValue(made[1], depthSlot, ARRAY_INDEX_NONE, &value));
    // With made[1] taken out the list holds depths 1 and 3. The search starts at 3, finds that 3 >
    // NaN is false, and puts made[1] after made[2].
    Instances_ApplyDepthChanges();
    EXPECT_EQ(RoomOrder(), (std::vector<int32_t>{made[0]->id, made[2]->id, made[1]->id}));

    ScriptValue_SetReal(&value, 0.0); // met first from the back, the NaN element ends the search
    ASSERT_TRUE(Variable_SetValue(made[2], depthSlot, ARRAY_INDEX_NONE, &value));
    // Now the list without made[2] is 1, NaN. NaN > 0 is false, so made[2] lands last although its
    // depth 0 is below 1. A list holding NaN is therefore not fully sorted.
    Instances_ApplyDepthChanges();
    EXPECT_EQ(RoomOrder(), (std::vector<int32_t>{made[0]->id, made[1]->id, made[2]->id}));
}

TEST_F(Instances, ASolidObjectsInstanceIsTrackedByTheCollisionTreeFromConstruction)
{
    // Has to be on before the spawns, since the construction itself is what marks an instance for
    // the tree.
    CollisionTree_InUse = true;
    CInstance* solid = world.Spawn(0);
    CInstance* plain = world.Spawn(1);
    EXPECT_TRUE(CollisionTree_IsDirty(solid));
    EXPECT_FALSE(CollisionTree_IsDirty(plain));
    child->flags |= 0x08; // takes part in collision events: tracked too
    CInstance* tracked = world.Spawn(2);
    EXPECT_TRUE(CollisionTree_IsDirty(tracked));
    // Deleting a dirty instance must drop it from the dirty set. Of the two marked ones only
    // tracked remains.
    delete solid;
    EXPECT_EQ(CollisionTree_DirtyCount(), 1);
}

TEST_F(Instances, ChangingObjectTwiceRemembersTheFirstOldObjectUntilApplied)
{
    CInstance* i = world.Spawn(0);
    i->ChangeObject(1);
    i->ChangeObject(2);
    // Wall is kept, not the intermediate ghost, because the instance still sits in wall's lists
    // and must be removed from there later.
    EXPECT_EQ(i->pendingOldObject, wall);
    EXPECT_EQ(i->object_index, 2);
    EXPECT_EQ(i->objectRec, child);
    // The second change does not queue the instance again.
    EXPECT_EQ(PendingObjectChange.count, 1);
    EXPECT_EQ(i->depth, 0.0f); // the object's depth unless the data is version 2
    EXPECT_FALSE(i->instFlags & INSTANCE_FLAG_SOLID);
    EXPECT_FALSE(i->instFlags & INSTANCE_FLAG_PERSISTENT);
    // Ghost has this flag clear and child has it set, so the flags follow the latest object even
    // before the change is applied.
    EXPECT_TRUE(i->instFlags & INSTANCE_FLAG_VISIBLE);
    EXPECT_TRUE(PendingDepthChange.Contains(i));
    EXPECT_TRUE(wall->instances.Contains(i)); // lists change when the change is applied

    i->ApplyObjectChange();
    EXPECT_EQ(i->pendingOldObject, nullptr);
    EXPECT_FALSE(wall->instances.Contains(i));
    EXPECT_TRUE(child->instances.Contains(i));
    // Joining child's list also means joining the descendant list of its parent.
    EXPECT_TRUE(ghost->instancesWithDescendants.Contains(i));
    EXPECT_TRUE(RoomInstanceList.Contains(i));
    // Applying the change must not link the instance into the room list a second time.
    EXPECT_EQ(RoomInstanceList.count, 1);
    delete i;
    EXPECT_EQ(PendingObjectChange.count, 0);
    // The depth change was never applied in this test, so the delete has to leave no entry for it.
    EXPECT_EQ(PendingDepthChange.count, 0);
    EXPECT_EQ(child->instances.count, 0);
}

TEST_F(Instances, VersionTwoDataKeepsTheDepthOnObjectChange)
{
    Runner.version2Data = true;
    CInstance* i = world.Spawn(0);
    i->ChangeObject(1);
    // Keeps wall's 10 instead of taking ghost's -5, so there is nothing to re-sort either.
    EXPECT_EQ(i->depth, 10.0f);
    EXPECT_FALSE(PendingDepthChange.Contains(i));
    // Runner is global, so the setting is put back by hand. The checks above are EXPECT and not
    // ASSERT, so a failure still reaches this line.
    Runner.version2Data = false;
}

TEST_F(Instances, ADeletedInstanceStillPendingAChangeLeavesTheOldObjectsLists)
{
    CInstance* i = world.Spawn(0);
    i->ChangeObject(1);
    // At this point object_index already says 1 while the lists still belong to wall. Removal has
    // to go by the pending old object, or wall would keep a dangling pointer.
    delete i;
    EXPECT_EQ(wall->instances.count, 0);
    EXPECT_EQ(wall->instancesWithDescendants.count, 0);
}

TEST_F(Instances, CopyTakesStateVariablesAndAClampedPathButNotTheOffset)
{
    CInstance* source = world.Spawn(1, 40.0f, 50.0f);
    source->alarm[3] = 9;
    // The last alarm shows that the copy covers the whole array.
    source->alarm[INSTANCE_ALARM_COUNT - 1] = 4;
    source->hspeed = 2.0f;
    source->layer = 7;
    source->instFlags |= INSTANCE_FLAG_TIMELINE_RUNNING | INSTANCE_FLAG_ON_LAYER;
    ScriptValue_MakeString(source->GetVarRef(2), "carried");
    source->pathState = new InstancePathTimelineState;
    source->pathState->Init();
    source->pathState->path_index = 3;
    source->pathState->path_position = 1.5f; // out of range: the copy clamps
    source->pathState->path_speed = 4.0f;
    source->pathState->path_endaction = 2;
    source->pathState->pathXStart = 99.0f;

    // instance_copy: a fresh instance with the next id copies self and keeps its own id.
    CInstance* copy = world.Spawn(1);
    // Saved first because CopyFrom overwrites the id with the source's, as the check after it
    // shows.
    int32_t freshId = copy->id;
    copy->CopyFrom(source, true);
    EXPECT_EQ(copy->id, source->id);
    copy->id = freshId;
    copy->instFlags &= ~INSTANCE_FLAG_ON_LAYER;

    EXPECT_NE(copy->id, source->id);
    EXPECT_EQ(copy->x, 40.0f);
    EXPECT_EQ(copy->hspeed, 2.0f);
    EXPECT_EQ(copy->alarm[3], 9);
    EXPECT_EQ(copy->alarm[INSTANCE_ALARM_COUNT - 1], 4);
    EXPECT_EQ(copy->layer, 7);
    EXPECT_TRUE(copy->instFlags & INSTANCE_FLAG_TIMELINE_RUNNING);
    ASSERT_NE(copy->pathState, nullptr);
    EXPECT_EQ(copy->pathState->path_index, 3);
    EXPECT_EQ(copy->pathState->path_position, 1.0f);
    EXPECT_EQ(copy->pathState->path_speed, 4.0f);
    EXPECT_EQ(copy->pathState->path_endaction, 2);
    // The 99 in the source is not carried over: the copy's path start stays at 0.
    EXPECT_EQ(copy->pathState->pathXStart, 0.0f);
    EXPECT_STREQ(ScriptValue_GetStringText(copy->GetVarRef(2)), "carried");
    // Both variables share one counted string, so the copy raises its count to 2 instead of
    // duplicating the text.
    EXPECT_EQ(source->GetVarRef(2)->str->refCount.load(), 2);
    // The copy was listed when it was spawned, so CopyFrom must not list it again: source and copy
    // make two.
    EXPECT_EQ(ghost->instances.count, 2); // in the object's list once, not twice
    EXPECT_EQ(child->instancesWithDescendants.count, 0);
}

TEST_F(Instances, SpriteChangesResetTheFrameAndMakeSkeletonsForSkeletonSprites)
{
    Sprite_Init();
    int32_t three = Sprite_CreateEmpty();
    Sprite_Get(three)->numb = 3;
    int32_t skeletal = Sprite_CreateEmpty();
    Sprite_Get(skeletal)->kind = SPRITE_KIND_SKELETON;
    Sprite_Get(skeletal)->numb = 10;

    CInstance* i = world.Spawn(1);
    i->image_index = 2.9f;
    i->SetSpriteIndex(three);
    // The integer part of 2.9 is 2, which is below 3 frames, so the frame is kept with its
    // fraction.
    EXPECT_EQ(i->image_index, 2.9f);
    i->image_index = 3.0f;
    i->SetSpriteIndex(skeletal);
    // Frame 3 fits into the skeletal sprite's 10 frames, so nothing is reset.
    EXPECT_EQ(i->image_index, 3.0f);
    ASSERT_NE(i->skeleton, nullptr);
    i->image_index = 5.0f;
    i->SetSpriteIndex(three);
    // Frame 5 is past the 3 frames, so it restarts at 0. Leaving the skeletal sprite also drops
    // the skeleton.
    EXPECT_EQ(i->image_index, 0.0f);
    EXPECT_EQ(i->skeleton, nullptr);

    CInstance* copy = world.Spawn(1);
    i->SetSpriteIndex(skeletal);
    copy->CopyFrom(i, false);
    ASSERT_NE(copy->skeleton, nullptr);
    // Each instance needs its own skeleton, so the copy must not share the source's pointer.
    EXPECT_NE(copy->skeleton, i->skeleton);
    i->SetSpriteIndex(-1);
    EXPECT_EQ(i->image_index, 0.0f);
}

TEST_F(Instances, ASpriteChangeComparesTheIntegerPartOfTheFrameWithTheFrameCount)
{
    // Through the image_index and sprite_index variables; a missing sprite has no frames.
    Variable_BuiltIn_Init();
    Sprite_Init();
    const int32_t three = Sprite_CreateEmpty();
    Sprite_Get(three)->numb = 3;
    const int32_t missing = three + 5;
    struct Case
    {
        float frame;
        int32_t sprite;
        float kept;
    };
    // The frame is cut toward zero and reset when the result is at or above the frame count. With
    // 0 frames, -0.5 becomes 0 and is reset, but -1.5 becomes -1 and is kept. Rounding down
    // instead would turn -0.5 into -1 and keep it.
    for (Case c : {Case{-0.5f, missing, 0.0f}, Case{-0.5f, three, -0.5f}, Case{-1.5f, missing, -1.5f},
                   Case{2.9f, three, 2.9f}, Case{3.0f, three, 0.0f}})
    {
        CInstance* i = world.Spawn(1);
        ScriptValue value;
        ScriptValue_SetReal(&value, c.frame);
        // The frame must be set before the sprite, because the sprite change is what compares and
        // possibly resets it.
        ASSERT_TRUE(Variable_SetValue(i, Variable_BuiltIn_Find("image_index"), ARRAY_INDEX_NONE, &value));
        ScriptValue_SetReal(&value, c.sprite);
        ASSERT_TRUE(Variable_SetValue(i, Variable_BuiltIn_Find("sprite_index"), ARRAY_INDEX_NONE, &value));
        EXPECT_EQ(i->image_index, c.kept) << c.frame << " with sprite " << c.sprite;
        delete i;
    }
}

TEST_F(Instances, DeactivationRaisesTheListFlagsOnlyOnChange)
{
    CInstance* i = world.Spawn(0);
    i->SetDeactivated(false);
    EXPECT_FALSE(InstanceListChanged);
    i->SetDeactivated(true);
    EXPECT_TRUE(InstanceListChanged);
    EXPECT_TRUE(InstanceCountChanged);
    EXPECT_FALSE(i->IsLive());
    // Cleared so that the next call, which changes nothing, can be seen to leave the flag down.
    InstanceListChanged = InstanceCountChanged = false;
    i->SetDeactivated(true);
    EXPECT_FALSE(InstanceListChanged);
    CollisionTree_InUse = true;
    i->SetDeactivated(false);
    // Coming back to life makes the solid instance dirty for the tree, so that its place there is
    // brought up to date.
    EXPECT_TRUE(CollisionTree_IsDirty(i));
}

TEST_F(Instances, DestructionLeavesNoPointerBehind)
{
    CInstance* i = world.Spawn(2);
    // Puts the instance on every pending list directly, without the calls that normally do so, so
    // the delete has to clear each list whatever the instance's own state says.
    PendingDestroyList.Add(i);
    // Matches the one entry added by hand. The delete must lower it together with the list.
    DestroyedCount = 1;
    PendingActivationArrays.deactivations.Add(i);
    PendingActivationArrays.activations.Add(i);
    PendingObjectChange.Add(i);
    // Id and slot are read now because i cannot be read after the delete.
    int32_t id = i->id;
    int32_t slot = i->gcSlot;
    delete i;
    EXPECT_EQ(Instance_FindByID(id), nullptr);
    EXPECT_EQ(RoomInstanceList.count, 0);
    EXPECT_EQ(RoomInstanceList.first, nullptr);
    EXPECT_EQ(PendingDestroyList.count, 0);
    EXPECT_EQ(DestroyedCount, 0);
    EXPECT_EQ(PendingActivationArrays.deactivations.count, 0);
    EXPECT_EQ(PendingActivationArrays.activations.count, 0);
    EXPECT_EQ(PendingObjectChange.count, 0);
    EXPECT_EQ(child->instances.count, 0);
    EXPECT_EQ(ghost->instancesWithDescendants.count, 0);
    EXPECT_EQ(GC_ObjectAt(slot), nullptr);
}

TEST_F(Instances, AnInstanceOutlivingItsObjectRecordIsSafe)
{
    CInstance* i = world.Spawn(0);
    Object_Delete(0);
    // The lookup gives null once the record is gone, and the object change below has to work
    // without an old record to leave.
    EXPECT_EQ(i->ObjectRecord(), nullptr);
    i->ChangeObject(1);
    i->ApplyObjectChange();
    EXPECT_TRUE(ghost->instances.Contains(i));
    // Removes the object records before the instance, so the destructor runs with no object list
    // to leave.
    Object_Release();
    delete i;
}

TEST_F(Instances, WithTheCollectorOnNewInstancesJoinGenerationZero)
{
    // Switched on before the spawn, since an instance joins its generation during construction.
    GC_Enabled = true;
    CInstance* i = world.Spawn(0);
    EXPECT_EQ(i->gcGeneration, 0);
    // The generation's slot range includes both ends, and it has to cover the slot of the new
    // instance.
    EXPECT_LE(GC_Generations[0].slotMin, i->gcSlot);
    EXPECT_GE(GC_Generations[0].slotMax, i->gcSlot);
    GC_Enabled = false;
}
