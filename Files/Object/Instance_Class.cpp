// Instance_Class: game-object instances: defaults, ids, depth-ordered lists, object change, copy,
// destruction.
#include "Files/Javascript/JS_Function.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Object/Instance_Class.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Files/Animation/Animation_Skeleton.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Physics/PhysicsFixture_Class.h"
#include "Files/Physics/PhysicsWorld_Class.h"
#include "Files/Room/Room_CollisionTree.h"
#include "Files/Room/Room_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Error.h"
#include "Platform/Hash.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"

namespace
{
// The table is built on the first call, so code that runs while other statics are still being
// constructed can already use it.
Hash<CInstance>& IdTable()
{
    static Hash<CInstance> table(INSTANCE_ID_TABLE_BUCKETS);
    return table;
}
} // namespace

// ---- Path and timeline state ------------------------------------------------------------------

void InstancePathTimelineState::Init()
{
    path_index = -1;
    path_position = path_positionprevious = 0.0f;
    path_speed = path_scale = path_orientation = 0.0f;
    path_endaction = 0;
    pathXStart = pathYStart = 0.0f;
    timeline_index = -1;
    timelinePrevPosition = timeline_position = 0.0f;
    timeline_speed = 1.0f;
}

// ---- Instance arrays --------------------------------------------------------------------------

bool InstanceArray::Add(CInstance* instance)
{
    // When the block cannot be grown, the method returns false with elements, capacity and count
    // untouched, so the array still holds what it held before.
    if (count >= capacity)
    {
        // Capacity runs 0, 32, 64, 128 and so on; doubling keeps the average cost of an Add
        // constant.
        int32_t grown = capacity < 32 ? 32 : capacity * 2;
        void* block = MemoryManager::Realloc(elements, sizeof(CInstance*) * static_cast<size_t>(grown),
                                             "Platform/List", 50);
        if (!block) return false;
        elements = static_cast<CInstance**>(block);
        capacity = grown;
    }
    elements[count++] = instance;
    return true;
}

// True means the instance is in the array afterwards, whether or not this call put it there; false
// means that growing the array failed.
bool InstanceArray::AddUnique(CInstance* instance)
{
    return Contains(instance) || Add(instance);
}

// Takes out every occurrence in one pass and keeps the order of the rest: removing A from A, B, A,
// C leaves B, C with count 2. Pointers are compared but not followed, so this works for an
// instance in the middle of its destructor. Capacity does not shrink.
bool InstanceArray::Remove(const CInstance* instance)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
        if (elements[i] != instance) elements[kept++] = elements[i];
    bool removed = kept != count;
    count = kept;
    return removed;
}

bool InstanceArray::Contains(const CInstance* instance) const
{
    for (int32_t i = 0; i < count; ++i)
        if (elements[i] == instance) return true;
    return false;
}

// Releases the pointer block, not the instances. With capacity back at 0 the array can be used
// again, and the next Add allocates 32 slots.
void InstanceArray::Free()
{
    MemoryManager::Free(elements);
    elements = nullptr;
    capacity = count = 0;
}

// ---- The depth-ordered list ---------------------------------------------------------------------

namespace
{
// One counter serves all lists, so no two changes share a version, even in different lists. Touch
// increments before assigning, which leaves 0 to mean a list that was never changed.
uint64_t s_listVersions = 0;
}

void InstanceList::Touch()
{
    version = ++s_listVersions;
}

// Numbers the instances 0, 1, 2 from first to last, so that two members of a list can be ordered
// by listRank without walking it. The walk is skipped while the version is the one last ranked;
// any code that relinks the list must therefore call Touch, or old ranks stay in use.
void InstanceList::RankInstances()
{
    if (version != 0 && rankedVersion == version) return;
    int32_t rank = 0;
    for (CInstance* instance = first; instance; instance = instance->listNext)
        instance->listRank = rank++;
    rankedVersion = version;
}

// Keeps the list in ascending depth, with equal depths in order of arrival. Inserting depth 20
// into 10, 20, 20, 30 steps back over 30, stops at the second 20 and links in right after it.
void InstanceList::InsertByDepth(InstanceList* list, CInstance* instance)
{
    // An instance has a single pair of links and so can be in one list at a time. Leaving the
    // current list first also makes this the way to re-sort an instance within the same list.
    if (instance->inList) Remove(instance->inList, instance);
    list->Touch();
    ++list->count;
    // Back from the last element past every one whose depth is greater; a depth that is not
    // a number is greater than none and less than none, so it ends the search where it meets it.
    CInstance* after = list->last;
    // Compares with the depth each element was sorted by, not its live depth, which may have been
    // changed since without the element being moved.
    while (after && after->sortedDepth > instance->depth)
        after = after->listPrev;
    instance->listPrev = after;
    // With no element to follow, the instance goes to the front and the old first element, if
    // there is one, becomes its successor.
    instance->listNext = after ? after->listNext : list->first;
    if (instance->listNext)
        instance->listNext->listPrev = instance;
    else
        list->last = instance;
    if (after)
        after->listNext = instance;
    else
        list->first = instance;
    // Records the key used for this position. A later change to depth has no effect on the order
    // until the instance is inserted again.
    instance->sortedDepth = instance->depth;
    instance->inList = list;
}

// Links at the tail whatever the depth is, so the list stays in depth order only if callers append
// in that order. InsertByDepth relies on that order when it searches back from the end.
void InstanceList::Append(InstanceList* list, CInstance* instance)
{
    if (instance->inList) Remove(instance->inList, instance);
    list->Touch();
    instance->listPrev = list->last;
    instance->listNext = nullptr;
    if (list->last)
        list->last->listNext = instance;
    else
        list->first = instance;
    list->last = instance;
    instance->sortedDepth = instance->depth;
    instance->inList = list;
    ++list->count;
}

void InstanceList::Remove(InstanceList* list, CInstance* instance)
{
    // Null, or an instance held by another list or by none, is ignored; count and version change
    // for real removals alone.
    if (!instance || instance->inList != list) return;
    list->Touch();
    if (instance->listPrev)
        instance->listPrev->listNext = instance->listNext;
    else
        list->first = instance->listNext;
    if (instance->listNext)
        instance->listNext->listPrev = instance->listPrev;
    else
        list->last = instance->listPrev;
    instance->listNext = nullptr;
    instance->listPrev = nullptr;
    instance->inList = nullptr;
    --list->count;
}

// Answers from the instance's back pointer in constant time, which is why each insertion and
// removal has to keep inList exact.
bool InstanceList::Contains(const CInstance* instance) const
{
    return instance && instance->inList == this;
}

// ---- Construction -------------------------------------------------------------------------------

CInstance::CInstance(float ax, float ay, int32_t anId, int32_t objectIndex, bool addToObjectLists)
    : TBObjectBase(Code_Variable_InstanceCount(), VALUE_KIND_UNSET), passStamp(PassCounter), instFlags(0),
      object_index(0), x(0.0f), y(0.0f), hspeed(0.0f), vspeed(0.0f), friction(0.0f), gravity(0.0f),
      xprevious(0.0f), yprevious(0.0f), sprite_index(-1), image_index(0.0f), image_speed(0.0f),
      direction(0.0f), pathState(nullptr), skeleton(nullptr), objectRec(nullptr), speed(0.0f),
      gravity_direction(0.0f), physicsBody(nullptr), id(0), image_xscale(0.0f), image_yscale(0.0f),
      image_angle(0.0f), image_alpha(0.0f), image_blend(0), xstart(0.0f), ystart(0.0f), bbox_left(0),
      bbox_top(0), bbox_right(0), bbox_bottom(0), alarm{}, preCreationCode(nullptr), creationCode(nullptr),
      pendingOldObject(nullptr), layer(-1), mask_index(-1), mouseState(2), listNext(nullptr),
      listPrev(nullptr), depth(0.0f), sortedDepth(0.0f), skeletonFrameCount(-1.0f), collisionMark(-1)
{
    // The owned lists are made empty before SetObjectIndex, which may already hand this instance
    // to its object's lists and to the collision tree.
    for (InstanceOwnedList& list : ownedLists)
        list.InitEmpty();
    // Runs on the values of the initialiser list: objectRec is null, so there is no old object to
    // leave, and sprite_index is -1, so the object's sprite counts as a change. Sprite, mask,
    // depth and flags come from here and are not reset below.
    SetObjectIndex(objectIndex, addToObjectLists);
    x = ax;
    y = ay;
    // The id is stored but not entered in the id table; Instance_FindByID finds the instance once
    // Instance_AddToIdTable has been called.
    id = anId;
    image_index = 0.0f;
    image_speed = image_xscale = image_yscale = 1.0f;
    image_angle = 0.0f;
    image_alpha = 1.0f;
    image_blend = 0xffffff;
    xstart = xprevious = ax;
    ystart = yprevious = ay;
    direction = speed = hspeed = vspeed = gravity = friction = 0.0f;
    gravity_direction = 270.0f;
    for (int32_t& a : alarm)
        a = -1;
    bbox_left = bbox_top = bbox_right = bbox_bottom = 0;
    preCreationCode = creationCode = nullptr;
    pendingOldObject = nullptr;
    mouseState = 2;
    layer = -1;
    GC_RegisterObject(this);
    // An instance that got a collector slot starts in generation 0, stamped with the current
    // collection count. The built-in accessors are added in this branch alone, so an instance made
    // while the collector is off gets none from the constructor.
    if (GC_Enabled && gcSlot >= 0)
    {
        gcGeneration = 0;
        gcCreatedStamp = GC_CollectionCounter;
        GC_Generations[0].IncludeSlot(gcSlot);
        AddBuiltinAccessors();
    }
    objectKind = OBJECT_KIND_INSTANCE;
}

namespace
{
// Whether a built-in variable is mirrored on instances (its name is not one of the global
// scope's), by slot, with the name it was worked out for: the name list is searched once per
// name rather than once per new instance.
struct BuiltinMirror
{
    std::string name;
    // Tells a worked-out entry from one that resize has merely created.
    bool known = false;
    bool mirrored = false;
};
std::vector<BuiltinMirror> s_builtinMirrors;

// The slot must not be negative and the name must not be null; AddBuiltinAccessors tests the name
// before it calls this.
bool MirroredOnInstances(int32_t slot, const char* name)
{
    // Slots may arrive in any order: slot 5 on an empty vector makes six entries. The reference
    // below is taken after the resize because growing can move the elements.
    if (slot >= static_cast<int32_t>(s_builtinMirrors.size())) s_builtinMirrors.resize(static_cast<size_t>(slot) + 1);
    BuiltinMirror& mirror = s_builtinMirrors[static_cast<size_t>(slot)];
    // The names are compared as text, so a slot that is given a different variable later has its
    // answer worked out again.
    if (!mirror.known || mirror.name != name)
    {
        mirror.name = name;
        mirror.known = true;
        mirror.mirrored = !GlobalVariableNames_Contains(name);
    }
    return mirror.mirrored;
}
} // namespace

void CInstance::AddBuiltinAccessors()
{
    // Scripts that treat the instance as an object reach its built-in variables as accessor
    // properties; the global-scope ones belong to the global object instead. Its own
    // properties are found as a plain object's are. The pairs are the ones every instance
    // shares until a script could tell them apart (AccessorPair_Shared).
    getOwnPropertyHook = JS_DefaultGetOwnProperty;
    deletePropertyHook = JS_DefaultDelete;
    defineOwnPropertyHook = JS_DefaultDefineOwnProperty;
    for (int32_t slot = 0; slot < BuiltinVariableCount; ++slot)
    {
        const BuiltinVariableEntry& entry = BuiltinVariables[slot];
        // A name and a getter are required, while the setter is passed on as it is, null or not.
        if (!entry.name || !entry.getter || !MirroredOnInstances(slot, entry.name)) continue;
        AddObject(entry.name, AccessorPair_Shared(entry.getter, entry.setter), 1);
    }
}

// The cached pointer may outlive the object, so it is returned only if a fresh lookup of
// object_index still yields the same address. The cached record itself is not read, which keeps
// the test valid after the object was deleted or replaced.
CObjectPN* CInstance::ObjectRecord() const
{
    if (!objectRec) return nullptr;
    return Object_FindByIndex(object_index) == objectRec ? objectRec : nullptr;
}

// The same check as ObjectRecord, for the object the instance had before a pending change.
CObjectPN* CInstance::PendingOldRecord() const
{
    if (!pendingOldObject) return nullptr;
    return Object_FindByIndex(pendingOldIndex) == pendingOldObject ? pendingOldObject : nullptr;
}

// Solid, visible and persistent from the object; a solid instance is tracked by the tree.
void CInstance::ApplyObjectFlags(const CObjectPN* record)
{
    // Each of the three flags is either set or cleared, so that nothing of the previous object's
    // settings survives a change of object.
    if (record->flags & OBJECT_FLAG_SOLID)
    {
        instFlags |= INSTANCE_FLAG_SOLID | INSTANCE_FLAG_BBOX_DIRTY;
        CollisionTree_MarkMoved(this);
    }
    else
    {
        instFlags &= ~INSTANCE_FLAG_SOLID;
        // Not being solid is not enough to leave the tree: the instance stays if the tree keeps
        // everything or if the object has one of the tracking bits.
        if (!CollisionTree_KeepAll && !(record->flags & COLLISION_TREE_TRACKING_BITS))
            CollisionTree_Remove(this);
    }
    if (record->flags & OBJECT_FLAG_VISIBLE)
        instFlags |= INSTANCE_FLAG_VISIBLE;
    else
        instFlags &= ~INSTANCE_FLAG_VISIBLE;
    if (record->flags & OBJECT_FLAG_PERSISTENT)
        instFlags |= INSTANCE_FLAG_PERSISTENT;
    else
        instFlags &= ~INSTANCE_FLAG_PERSISTENT;
}

// The record must not be null. SetSpriteIndex returns early when the sprite is unchanged, so a
// caller cannot count on it to mark the box dirty; both callers do that themselves.
void CInstance::TakeObjectDefaults(const CObjectPN* record, bool takeDepth)
{
    mask_index = record->mask;
    if (takeDepth) depth = static_cast<float>(record->depth);
    ApplyObjectFlags(record);
    SetSpriteIndex(record->sprite);
}

// Changes the object at once, lists included, whereas ChangeObject leaves the lists alone until
// ApplyObjectChange.
void CInstance::SetObjectIndex(int32_t objectIndex, bool addToObjectLists)
{
    // Has to come before the two assignments below, since ObjectRecord finds the old object
    // through object_index and objectRec.
    if (CObjectPN* current = ObjectRecord()) current->RemoveInstance(this);
    // An index of -1 is turned into object 0. Any other index is kept even when no such object
    // exists; objectRec is then null and no defaults are taken.
    object_index = objectIndex == -1 ? 0 : objectIndex;
    objectRec = Object_FindByIndex(object_index);
    if (!objectRec) return;
    if (addToObjectLists) objectRec->AddInstance(this);
    TakeObjectDefaults(objectRec, true);
    instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    CollisionTree_MarkMoved(this);
}

// ---- Object change --------------------------------------------------------------------------------

void CInstance::ChangeObject(int32_t objectIndex)
{
    // The object's variables take effect now, but the instance stays in the old object's lists
    // until ApplyObjectChange, so that code walking those lists is not disturbed.
    PendingObjectChange.AddUnique(this);
    // Only the first of several changes notes the old object. Going from A to B to C before the
    // change is applied keeps A, the one whose lists still hold the instance; B's lists never
    // received it.
    if (!changePending)
    {
        changePending = true;
        pendingOldObject = ObjectRecord();
        pendingOldIndex = object_index;
    }
    object_index = objectIndex;
    objectRec = Object_FindByIndex(objectIndex);
    // For an unknown object the change stays pending, and the sprite, flags and physics body
    // remain those of the old one.
    if (!objectRec) return;
    // With version 2 data the instance keeps its own depth instead of taking the new object's.
    TakeObjectDefaults(objectRec, !Runner.version2Data);
    // The new object's mask may shape another box even with the same sprite, and the collision
    // tree took the instance out for its old object: the box is worked out again and the
    // instance goes back into the tree's upkeep as the new object's.
    MarkMoved();
    if (!Runner.version2Data) DirtyLayerList_Add(this);
    // The fixture is shaped by the object's vertices and settings, so the old body cannot be kept;
    // a new one is made if the new object uses physics.
    DestroyPhysicsBody(CurrentRoomPhysicsWorld);
    if (objectRec->physicsEnabled) CreatePhysicsBody(CurrentRoomPhysicsWorld);
}

void CInstance::ApplyObjectChange()
{
    // Must run before the pending fields are cleared, because PendingOldRecord reads them. It
    // yields null if the old object has been deleted, and then there is no list to leave. Changing
    // to the same object also works: the instance leaves its lists and joins them again.
    if (CObjectPN* old = PendingOldRecord()) old->RemoveInstance(this);
    pendingOldObject = nullptr;
    pendingOldIndex = -1;
    changePending = false;
    // A deactivated instance is in no object's lists: it joins its object's when activated.
    if (instFlags & INSTANCE_FLAG_DEACTIVATED) return;
    if (CObjectPN* record = ObjectRecord()) record->AddInstance(this);
    // Linking it in again places the instance by its present depth, which may have been replaced
    // by the new object's default.
    InstanceList::Remove(&RoomInstanceList, this);
    InstanceList::InsertByDepth(&RoomInstanceList, this);
}

// ---- Copy -------------------------------------------------------------------------------------------

InstancePathTimelineState& CInstance::PathTimelineState()
{
    // The state is allocated on first use, so instances that follow no path or timeline carry just
    // a null pointer. The destructor deletes it.
    if (!pathState)
    {
        pathState = new InstancePathTimelineState;
        pathState->Init();
    }
    return *pathState;
}

// The source state must not be null. This instance's own state is created if needed and filled
// field by field, so the two never share a block.
void CInstance::CopyPathState(const InstancePathTimelineState* from)
{
    InstancePathTimelineState& to = PathTimelineState();
    to.path_index = from->path_index;
    // Held to the range 0 to 1: 1.25 becomes 1 and -0.5 becomes 0. A position that is not a number
    // becomes 0, since fmax returns its other argument. The previous position is copied without
    // this limit.
    to.path_position = std::fmin(std::fmax(from->path_position, 0.0f), 1.0f);
    to.path_speed = from->path_speed;
    to.path_scale = from->path_scale;
    to.path_orientation = from->path_orientation;
    to.path_endaction = from->path_endaction;
    to.path_positionprevious = from->path_positionprevious;
    to.timeline_index = from->timeline_index;
    to.timelinePrevPosition = from->timelinePrevPosition;
    to.timeline_position = from->timeline_position;
    to.timeline_speed = from->timeline_speed;
}

void CInstance::CopyFrom(CInstance* source, bool addToObjectLists)
{
    // Copying an instance onto itself would lose its object, because objectRec is cleared before
    // the source's is read.
    if (!source || source == this) return;
    if (CObjectPN* current = ObjectRecord()) current->RemoveInstance(this);
    objectRec = nullptr;
    skeletonFrameCount = -1.0f;
    // Both instances now carry the same id, and the id table is left as it was.
    id = source->id;
    // Assigned directly rather than through SetSpriteIndex, which could reset image_index; the
    // cached frame count is cleared above and the skeleton is dealt with further down.
    sprite_index = source->sprite_index;
    image_index = source->image_index;
    image_speed = source->image_speed;
    image_xscale = source->image_xscale;
    image_yscale = source->image_yscale;
    image_angle = source->image_angle;
    image_alpha = source->image_alpha;
    image_blend = source->image_blend;
    mask_index = source->mask_index;
    depth = source->depth;
    x = source->x, y = source->y;
    xstart = source->xstart, ystart = source->ystart;
    xprevious = source->xprevious, yprevious = source->yprevious;
    direction = source->direction, speed = source->speed, friction = source->friction;
    gravity_direction = source->gravity_direction, gravity = source->gravity;
    hspeed = source->hspeed, vspeed = source->vspeed;
    // A box that is up to date is taken over as it stands. One that is not also has the copy
    // reported to the collision tree.
    if (source->instFlags & INSTANCE_FLAG_BBOX_DIRTY)
    {
        instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
        CollisionTree_MarkMoved(this);
    }
    else
        instFlags &= ~INSTANCE_FLAG_BBOX_DIRTY;
    bbox_left = source->bbox_left, bbox_top = source->bbox_top;
    bbox_right = source->bbox_right, bbox_bottom = source->bbox_bottom;
    object_index = source->object_index;
    // Goes through the check in ObjectRecord, so a stale pointer in the source becomes null here
    // instead of being passed on.
    objectRec = source->ObjectRecord();
    if (addToObjectLists && objectRec) objectRec->AddInstance(this);
    for (int32_t i = 0; i < INSTANCE_ALARM_COUNT; ++i)
        alarm[i] = source->alarm[i];
    if (source->varMap)
    {
        // The copy holds the very pairs the source holds, as with any property it copies.
        AccessorPair_OwnShared(source, -1);
        CopyPropertiesFrom(source);
    }
    // Whether this record is held in the collision tree is its own, not the source's.
    instFlags = (source->instFlags & ~INSTANCE_FLAG_IN_TREE) | (instFlags & INSTANCE_FLAG_IN_TREE);
    // Tested first so that copying an instance without path state does not allocate one.
    if (source->pathState) CopyPathState(source->pathState);
    preCreationCode = source->preCreationCode;
    creationCode = source->creationCode;
    // GetSkeleton first brings the source's record up to date, so a record of outdated sprite data
    // is not copied. The copy gets a record of its own, as each instance releases its skeleton in
    // its destructor.
    if (source->GetSkeleton())
    {
        Skeleton_Release(skeleton);
        skeleton = new CSkeletonInstance(*source->skeleton);
    }
    // The physics body, the room-list links and any pending object change are not copied.
    layer = source->layer;
}

// ---- Sprite, physics, activation --------------------------------------------------------------------

void CInstance::SetSpriteIndex(int32_t index)
{
    if (index == sprite_index) return;
    skeletonFrameCount = -1.0f;
    sprite_index = index;
    // Stays 0 when the sprite does not exist, which sends any image_index of 0 or more back to 0.
    // For a sprite of 4 frames, 3.9 is kept because its integer part is 3, while 4.0 starts again
    // at 0.
    int32_t frames = 0;
    if (CSprite* sprite = Sprite_Get(index))
    {
        frames = sprite->numb;
        Skeleton_Release(skeleton); // a skeleton event that changed the sprite may be using it
        skeleton = nullptr;
        // Called for its effect: it makes the new skeleton record at once if the new sprite is a
        // skeletal one.
        GetSkeleton();
    }
    // Compare the index's integer part (toward zero, so -0.5 counts as frame 0); an index that
    // is not a number starts again too.
    if (!(std::trunc(image_index) < static_cast<float>(frames))) image_index = 0.0f;
    MarkMoved();
}

// Returns null for a sprite that is missing or not skeletal. The instance owns the result, and a
// later call may release and replace it, so callers should not hold on to the pointer.
CSkeletonInstance* CInstance::GetSkeleton()
{
    CSprite* sprite = Sprite_Get(sprite_index);
    const bool skeletal = sprite && sprite->kind == SPRITE_KIND_SKELETON;
    // A record made from skeleton data the sprite no longer holds (the sprite was deleted,
    // replaced or given another image since) is let go: that data is gone.
    if (skeleton &&
        (!skeletal || skeleton->spriteSerial != (sprite->skeletonData ? sprite->skeletonData->serial : 0)))
    {
        Skeleton_Release(skeleton);
        skeleton = nullptr;
    }
    if (skeletal && !skeleton) skeleton = new CSkeletonInstance(sprite->skeletonData);
    return skeleton;
}

void CInstance::DestroyPhysicsBody(CPhysicsWorld*)
{
    if (!physicsBody) return;
    // The physics object releases its body in the world that holds it (a persistent
    // instance's body may live in another room's world).
    delete physicsBody;
    physicsBody = nullptr;
}

void CInstance::CreatePhysicsBody(CPhysicsWorld* world)
{
    CObjectPN* record = ObjectRecord();
    // Without a world, a valid object that uses physics and an existing sprite, no body is made
    // and nothing is reported.
    if (!world || !record || !record->physicsEnabled || !Sprite_Exists(sprite_index)) return;
    const float s = world->scale;
    const float* v = record->physicsVertices;
    // A missing vertex array counts as zero points, so the loop and the circle check below never
    // read through null.
    const int32_t n = v ? record->physicsVertexCount : 0;
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    float offsetX = 0.0f, offsetY = 0.0f;
    if (record->physicsShape == 1 || record->physicsShape == 2)
    {
        fixture->SetPolygonShape();
        // Mirroring reverses the order, so that the points stay clockwise.
        const bool mirrored = image_xscale * image_yscale < 0.0f;
        for (int32_t k = 0; k < n; ++k)
        {
            // With four points and one axis mirrored the order is 3, 2, 1, 0. Mirroring both axes
            // gives a positive product, which amounts to a half turn, and the order stays as it
            // is.
            int32_t i = mirrored ? n - 1 - k : k;
            fixture->AddPoint(v[2 * i] * s * image_xscale, v[2 * i + 1] * s * image_yscale);
        }
    }
    else if (record->physicsShape == 0)
    {
        const char* name = record->name ? record->name : "";
        // A circle needs two points: the first is its offset, and the x of the second is its
        // radius.
        if (n < 2)
        {
            char text[512];
            std::snprintf(text, sizeof text, "Corrupt shape data for %s\n", name);
            Error_Report(text, false);
            // This exit skips the deletion at the end, so the fixture has to be given back here.
            PhysicsFixture_Delete(fixture->id);
            return;
        }
        float d = image_xscale;
        // The negated test also catches scales that are not numbers. Scales 2 and 2 give d = 2;
        // scales 1 and 2 are reported, and the circle is still built, with d = 1.
        if (!(std::fabs(image_xscale - image_yscale) < 0.0001f))
        {
            char text[512];
            std::snprintf(text, sizeof text,
                          "Image scale for physics object using circle collision should not vary across axes: %s\n",
                          name);
            Error_Report(text, false);
            d = 1.0f;
        }
        // With radius 16, s = 0.1 and d = 2 the circle gets 3.2. The offset below takes d but not
        // s: a first point of (16, 16) gives (-32, -32).
        fixture->SetCircleShape(v[2] * s * d);
        offsetX = -d * v[0];
        offsetY = -d * v[1];
    }
    fixture->definition.density = record->physicsDensity;
    fixture->definition.restitution = record->physicsRestitution;
    fixture->definition.friction = record->physicsFriction;
    // The group is narrowed to 16 bits, so values outside -32768 to 32767 do not survive.
    fixture->definition.filter.groupIndex = static_cast<int16_t>(record->physicsGroup);
    fixture->definition.isSensor = record->physicsSensor != 0;
    fixture->linearDamping = record->physicsLinearDamping;
    fixture->angularDamping = record->physicsAngularDamping;
    fixture->awake = record->physicsAwake != 0;
    fixture->kinematic = record->physicsKinematic != 0;
    world->BindFixture(fixture, this, offsetX, offsetY);
    // The fixture serves only to carry the settings into BindFixture and is deleted once that has
    // returned.
    PhysicsFixture_Delete(fixture->id);
}

void CInstance::RecreatePhysicsBody(CPhysicsWorld* world)
{
    // Done whatever the object says, so an instance whose object does not use physics ends up
    // without a body.
    DestroyPhysicsBody(world);
    CObjectPN* record = ObjectRecord();
    if (record && record->physicsEnabled) CreatePhysicsBody(world);
}

void CInstance::SetDeactivated(bool deactivated)
{
    uint32_t before = instFlags;
    // Only a real return from deactivation reports the instance as moved, so that the tree takes
    // it up again.
    if (CollisionTree_InUse && !deactivated && (before & INSTANCE_FLAG_DEACTIVATED))
        CollisionTree_MarkMoved(this);
    if (deactivated)
        instFlags |= INSTANCE_FLAG_DEACTIVATED;
    else
        instFlags &= ~INSTANCE_FLAG_DEACTIVATED;
    // The list and count signals are raised only when the flag really changed; setting the same
    // state twice costs nothing further.
    if (instFlags != before)
    {
        InstanceListChanged = true;
        InstanceCountChanged = true;
    }
}

// ---- Destruction ------------------------------------------------------------------------------------

CInstance::~CInstance()
{
    Instance_RemoveFromPendingLists(this);
    // Nothing that outlives the instance may keep pointing at it.
    PendingActivationArrays.deactivations.Remove(this);
    PendingActivationArrays.activations.Remove(this);
    if (inList) InstanceList::Remove(inList, this);
    // Id and pointer are both passed on, since CopyFrom can leave two instances with the same id.
    Instance_RemoveFromIdTable(this);
    DestroyPhysicsBody(CurrentRoomPhysicsWorld);
    delete pathState;
    pathState = nullptr;
    CollisionTree_Remove(this);
    Object_DetachMovedInstances();
    Object_DetachDeletedInstances();
    // During a pending change the old object's lists still hold the instance, so both the current
    // and the old object are asked to drop it. Each lookup yields null if that object is gone.
    if (CObjectPN* record = ObjectRecord()) record->RemoveInstance(this);
    if (CObjectPN* old = PendingOldRecord()) old->RemoveInstance(this);
    Skeleton_Release(skeleton);
    skeleton = nullptr;
    GC_UnregisterObject(this);
}

// ---- Ids and the instance-id table ------------------------------------------------------------------

CInstance* Instance_FindByID(int32_t id)
{
    // A negative id finds nothing, without a search.
    if (id < 0) return nullptr;
    return IdTable().Find(id);
}

bool Instance_AddToIdTable(CInstance* instance)
{
    if (!instance) return false;
    // An entry already under this id is taken out first, so the latest instance wins; the one
    // displaced is not deleted.
    IdTable().Remove(instance->id);
    return IdTable().Insert(instance->id, instance);
}

void Instance_RemoveFromIdTable(CInstance* instance)
{
    if (instance) IdTable().RemoveValue(instance->id, instance);
}

int32_t Instance_IdTableCount()
{
    return IdTable().Count();
}

int32_t Instance_NextId()
{
    // LastInstanceId holds the last id handed out, so after 100 this returns 101. The table is not
    // consulted.
    return ++LastInstanceId;
}

void Instance_DeleteAll()
{
    // Taking one entry at a time stays valid although each destructor edits the table itself,
    // which would upset an ordinary walk over it. Instances that are not in the table are not
    // reached.
    while (CInstance* instance = IdTable().TakeAny(nullptr))
        delete instance;
    IdTable().Clear(0);
}
