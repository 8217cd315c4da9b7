// Instance_Class: game-object instances: fields and defaults, ids and the id table, the
// room's depth-ordered list, object change, copy and destruction.
#pragma once

#include <cstdint>

#include "Files/Code/Code_Object.h"

class CCode;
class CInstance;
class IBuffer;
class CObjectPN;
class CPhysicsObject;
class CPhysicsWorld;
class CSkeletonInstance;

// instFlags bits.
constexpr uint32_t INSTANCE_FLAG_MARKED = 0x1; // being destroyed; collision tests ignore it
constexpr uint32_t INSTANCE_FLAG_DEACTIVATED = 0x2;
constexpr uint32_t INSTANCE_FLAG_CREATED = 0x4; // the create event has run
constexpr uint32_t INSTANCE_FLAG_BBOX_DIRTY = 0x8;
constexpr uint32_t INSTANCE_FLAG_VISIBLE = 0x10;
constexpr uint32_t INSTANCE_FLAG_SOLID = 0x20;
constexpr uint32_t INSTANCE_FLAG_PERSISTENT = 0x40;
constexpr uint32_t INSTANCE_FLAG_DESTROY_DONE = 0x80; // the destroy events have run (or are running)
constexpr uint32_t INSTANCE_FLAG_PRECISE = 0x200;
constexpr uint32_t INSTANCE_FLAG_ON_LAYER = 0x400;
constexpr uint32_t INSTANCE_FLAG_TIMELINE_RUNNING = 0x800;
constexpr uint32_t INSTANCE_FLAG_TIMELINE_LOOP = 0x1000;
constexpr uint32_t INSTANCE_FLAG_SIMPLE_DRAW = 0x4000;
constexpr uint32_t INSTANCE_FLAG_IN_TREE = 0x8000;
// An instance takes part in targets, lists and passes only with neither bit set.
constexpr uint32_t INSTANCE_FLAGS_NOT_LIVE = INSTANCE_FLAG_MARKED | INSTANCE_FLAG_DEACTIVATED;

constexpr int32_t INSTANCE_ALARM_COUNT = 12;
constexpr int32_t INSTANCE_ID_TABLE_BUCKETS = 512;

// Path and timeline state, made on first use.
struct InstancePathTimelineState
{
    int32_t path_index;
    float path_position;         // kept in 0..1
    float path_positionprevious; // kept in 0..1
    float path_speed;
    float path_scale;
    float path_orientation;
    int32_t path_endaction; // 0 stop, 1 restart, 2 continue, 3 reverse
    float pathXStart, pathYStart;
    int32_t timeline_index;
    float timelinePrevPosition;
    float timeline_position;
    float timeline_speed;

    void Init();
};

// A link of one of the collision tree's intrusive instance lists {next, previous, owning list,
// the instance}; unlinked, it points to itself and has no list.
struct InstanceLink
{
    InstanceLink* next;
    InstanceLink* prev;
    void* list;
    CInstance* instance;
};

// An intrusive list head owned by an instance: empty when first and last point at the head.
struct InstanceOwnedList
{
    void* first;
    void* last;
    int32_t count;

    void InitEmpty()
    {
        first = this;
        last = this;
        count = 0;
    }
    bool Empty() const { return count == 0; }
};

// The room's depth-ordered list, threaded through listNext and listPrev, ascending depth
// from first to last.
struct InstanceList
{
    CInstance* first = nullptr;
    CInstance* last = nullptr;
    int32_t count = 0;
    // Changes with every change of the linkage (a value no list had before; 0 only for a
    // list never linked), and the version at which the instances' listRank were numbered.
    uint64_t version = 0;
    uint64_t rankedVersion = 0;

    // After the last element whose sortedDepth is not greater than the instance's depth.
    static void InsertByDepth(InstanceList* list, CInstance* instance);
    // After the last element, whatever its depth (the deactivated list keeps the order of
    // deactivation). Either way an instance in a list leaves it first.
    static void Append(InstanceList* list, CInstance* instance);
    static void Remove(InstanceList* list, CInstance* instance);
    bool Contains(const CInstance* instance) const;
    // Every change of the linkage calls this.
    void Touch();
    // Numbers the instances in list order (listRank 0, 1, ...) unless they are numbered for
    // the current linkage already; queries that search elsewhere put their matches back
    // into walk order by these numbers.
    void RankInstances();
};

// A growable array of instance pointers {elements, capacity (32 at first), count}.
struct InstanceArray
{
    CInstance** elements = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;

    bool Add(CInstance* instance);
    bool AddUnique(CInstance* instance);
    // Removes every occurrence, keeping the order of the others; whether one was there.
    bool Remove(const CInstance* instance);
    bool Contains(const CInstance* instance) const;
    void Clear() { count = 0; }
    void Free();
};

class CInstance : public TBObjectBase
{
    // With the generational collector on: a named accessor property per built-in variable
    // outside the global scope.
    void AddBuiltinAccessors();

  public:
    // The instance's variables have as many slots as the game has instance variables;
    // an object index of -1 is stored as 0.
    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool addToObjectLists);
    ~CInstance() override;

    void SetObjectIndex(int32_t objectIndex, bool addToObjectLists);
    // instance_change: the object changes now, the object lists when the change is applied.
    void ChangeObject(int32_t objectIndex);
    void ApplyObjectChange();
    // Whether a change of object waits for ApplyObjectChange.
    bool ObjectChangePending() const { return changePending; }
    void CopyFrom(CInstance* source, bool addToObjectLists);
    void RecreatePhysicsBody(CPhysicsWorld* world);
    void CreatePhysicsBody(CPhysicsWorld* world);
    void SetDeactivated(bool deactivated);
    void SetSpriteIndex(int32_t index);
    CSkeletonInstance* GetSkeleton();

    // Motion (Instance_Motion.cpp). Speed and direction and the hspeed/vspeed pair are kept
    // in step; values within 0.0001 of a whole number snap to it.
    void ComputeSpeedDirection();
    void ComputeHVSpeed();
    void SetDirection(float value);
    void SetSpeed(float value);
    void SetHSpeed(float value);
    void SetVSpeed(float value);
    void AddMotion(float direction, float speed);
    void SetPosition(float x, float y);
    void SetMaskIndex(int32_t index);
    void SetImageXScale(float value);
    void SetImageYScale(float value);
    void SetImageAngle(float value);
    float GetImageIndex();
    int32_t GetImageNumber();
    int32_t GetAlarm(int32_t index) const; // -1 outside 0..11
    void SetAlarm(int32_t index, int32_t value);
    void SetPathIndex(int32_t index);
    void SetPathSpeed(float value);
    void SetPathScale(float value);
    void SetPathOrientation(float value);
    void SetPathEndAction(int32_t value);
    void SetPathXStart(float value);
    void SetPathYStart(float value);
    void SetPathPosition(float value);         // clamped to 0..1
    void SetPathPositionPrevious(float value); // clamped to 0..1
    void SetTimelineIndex(int32_t index);
    // The path and timeline state, made (with its start values) on first use.
    InstancePathTimelineState& PathTimelineState();
    // The timeline position and speed, -1 without a path-and-timeline record; the setters
    // make the record when it is missing.
    float GetTimelinePosition() const;
    float GetTimelineSpeed() const;
    void SetTimelinePosition(float value);
    void SetTimelinePrevPosition(float value);
    void StartPath(int32_t path, float speed, float scale, float orientation, bool relative, int32_t endAction);
    // One step along the path; true when an end was reached with a non-zero path speed.
    bool UpdatePath();
    void ApplyFrictionGravity();
    // Sets the box-out-of-date bit and tells the collision tree the instance moved.
    void MarkMoved();
    // Recomputes the simple-draw bit from the scales, angle, blend and alpha.
    void UpdateSimpleDraw();

    // Collision tests against shapes (Instance_Collision.cpp); coordinates in room pixels.
    bool CollisionRectangle(float x1, float y1, float x2, float y2, bool precise);
    bool CollisionEllipse(float x1, float y1, float x2, float y2, bool precise);
    bool CollisionLine(float x1, float y1, float x2, float y2, bool precise);
    bool CollisionPoint(float x, float y, bool precise);
    static bool CollisionSkeleton(CInstance* self, CInstance* other, bool precise);
    // The skeleton's box when the instance has a skeleton, then the box when out of date.
    void RefreshBoundingBox();

    bool IsLive() const { return (instFlags & INSTANCE_FLAGS_NOT_LIVE) == 0; }
    // The object record when it is still the table's record of the instance's object index.
    CObjectPN* ObjectRecord() const;

    // The saved-game record (Instance_Serialise.cpp). Save: false when the buffer refused a
    // write. Load: false, with the instance unchanged, when the record is cut short or malformed.
    bool Save(IBuffer* buffer);
    bool Load(IBuffer* buffer, bool addToObjectLists);

    // Fields. The ones every pass of a step reads come first and together: the serial, the
    // flags and the object index the event walks test share one 16-byte block (so one cache
    // line), and the motion, animation and path fields of the update and motion passes and of
    // most event bodies follow right after, so that a visit waits for as few lines as it can.
    alignas(16) uint64_t passStamp;
    uint32_t instFlags;
    int32_t object_index;
    float x, y;
    float hspeed, vspeed;
    float friction;
    float gravity;
    float xprevious, yprevious;
    int32_t sprite_index;
    float image_index;
    float image_speed;
    float direction;
    InstancePathTimelineState* pathState;
    CSkeletonInstance* skeleton;
    CObjectPN* objectRec;
    float speed;
    float gravity_direction;
    CPhysicsObject* physicsBody;
    int32_t id;
    float image_xscale, image_yscale;
    float image_angle;
    float image_alpha;
    uint32_t image_blend;
    float xstart, ystart;
    int32_t bbox_left, bbox_top, bbox_right, bbox_bottom;
    int32_t alarm[INSTANCE_ALARM_COUNT];
    CCode* preCreationCode;
    CCode* creationCode;
    CObjectPN* pendingOldObject;
    int32_t layer;
    int32_t mask_index;
    int16_t mouseState;
    CInstance* listNext;
    CInstance* listPrev;
    InstanceOwnedList ownedLists[3];
    float depth;
    float sortedDepth;
    float skeletonFrameCount;
    int32_t collisionMark;
    // The collision tree's dirty list and moved list (Room_CollisionTree).
    InstanceLink treeDirtyLink{&treeDirtyLink, &treeDirtyLink, nullptr, this};
    InstanceLink treeMovedLink{&treeMovedLink, &treeMovedLink, nullptr, this};
    // The enlarged box the collision tree holds the instance under (left, top, right,
    // bottom), valid while the in-tree flag is set; never copied or saved.
    int32_t treeBox[4] = {0, 0, 0, 0};
    // The list (active or deactivated) that listNext and listPrev thread, or null.
    InstanceList* inList = nullptr;
    // The position in inList, valid while the list's rankedVersion is its version.
    int32_t listRank = 0;

  private:
    void ApplyObjectFlags(const CObjectPN* record);
    void TakeObjectDefaults(const CObjectPN* record, bool takeDepth);
    void CopyPathState(const InstancePathTimelineState* from);
    CObjectPN* PendingOldRecord() const;
    void DestroyPhysicsBody(CPhysicsWorld* world);
    int32_t pendingOldIndex = -1; // the index pendingOldObject had, to find it again safely
    bool changePending = false;   // an object change waits for ApplyObjectChange
};

// ---- Ids and the instance-id table ---------------------------------------------------------

// The live instance with that id, or null (negative ids and ids no instance has).
CInstance* Instance_FindByID(int32_t id);
// Enters the instance under its id (an entry under the same id is replaced); false without memory.
bool Instance_AddToIdTable(CInstance* instance);
// Removes the instance's entry when the table holds this instance under its id.
void Instance_RemoveFromIdTable(CInstance* instance);
int32_t Instance_IdTableCount();
// The next id: the last-instance-id counter advanced by one.
int32_t Instance_NextId();
// Shutdown: takes every instance out of the id table and deletes it.
void Instance_DeleteAll();
