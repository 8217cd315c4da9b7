// Object_Class: object records with their event maps, parents, children and instance lists.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "Files/Object/Object_EventMap.h"
#include "Platform/SLinkedList.h"

class CCode;
class CInstance;
class CObjectPN;
struct GameDataReader;

// Set when an object record's sprite word had bit 31 set (read by the debug overlay).
extern bool SpriteTopBitSeen;

// Event types.
enum EventType : int32_t
{
    EVENT_CREATE = 0,
    EVENT_DESTROY = 1,
    EVENT_ALARM = 2,
    EVENT_STEP = 3,
    EVENT_COLLISION = 4,
    EVENT_KEYBOARD = 5,
    EVENT_MOUSE = 6,
    EVENT_OTHER = 7,
    EVENT_DRAW = 8,
    EVENT_KEYPRESS = 9,
    EVENT_KEYRELEASE = 10,
    EVENT_TRIGGER = 11,
    EVENT_CLEANUP = 12,
    EVENT_GESTURE = 13,
    EVENT_PRECREATE = 14,
};
constexpr int32_t EVENT_TYPE_COUNT = 15;

// Object flags.
constexpr uint32_t OBJECT_FLAG_SOLID = 0x01;
constexpr uint32_t OBJECT_FLAG_VISIBLE = 0x02;
constexpr uint32_t OBJECT_FLAG_PERSISTENT = 0x04;
constexpr uint32_t OBJECT_FLAG_COLLISION_EVENTS = 0x08; // takes part in collision events
constexpr uint32_t OBJECT_FLAG_COLLISIONS_ON = 0x10;
constexpr uint32_t OBJECT_FLAG_COLLISION_RELEVANT = 0x20; // through an ancestor or a descendant
constexpr uint32_t OBJECT_FLAG_COLLISIONS_EXPANDED = 0x40;
constexpr uint32_t OBJECT_FLAGS_DEFAULT = OBJECT_FLAG_VISIBLE | OBJECT_FLAG_COLLISIONS_ON;

// The handler of one event of an object (or one timeline moment). Inherited map entries
// share the ancestor's CEvent, so owner names the object that defines it.
class CEvent
{
  public:
    // Takes ownership of the code body.
    CEvent(CCode* eventCode, int32_t ownerIndex) : code(eventCode), owner(ownerIndex) {}
    ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // Runs the code with the relative flag cleared; the result is discarded.
    void Execute(CInstance* self, CInstance* other);

    // An event record {subtype, action count, action offsets} at offset of the image: a new
    // handler for owner bound to the code index of the first action (each action record is
    // one word, its code index). Null when the record lies outside the image.
    static CEvent* Load(const GameDataReader& image, uint64_t offset, int32_t owner, int32_t* subtype);

    CCode* code;
    int32_t owner;
};

// (type, subtype) as one key: the type in the high word, the subtype's bits in the low word.
inline uint64_t EventKey(int32_t type, int32_t subtype)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(type)) << 32) | static_cast<uint32_t>(subtype);
}
inline int32_t EventKey_Type(uint64_t key)
{
    return static_cast<int32_t>(key >> 32);
}
inline int32_t EventKey_Subtype(uint64_t key)
{
    return static_cast<int32_t>(static_cast<uint32_t>(key));
}
inline uint64_t ChildKey(int32_t objectIndex)
{
    return static_cast<uint64_t>(static_cast<int64_t>(objectIndex));
}

using EventMap = IndexedMap<CEvent>;
using ObjectChildMap = IndexedMap<CObjectPN>;

class CObjectPN
{
  public:
    explicit CObjectPN(int32_t index);
    ~CObjectPN();
    CObjectPN(const CObjectPN&) = delete;
    CObjectPN& operator=(const CObjectPN&) = delete;

    // Defaults: no name, sprite and mask -1, no parent, depth 0, visible and collisions
    // on; both instance lists and the event map emptied.
    void Reset();
    void SetName(const char* text); // copies; null or "" leaves no name
    // Fills the record from its object record at offset of the image (the name is the
    // manager's); false when any part lies outside the image.
    bool Load(const GameDataReader& image, uint64_t offset, uint32_t formatVersion);
    void TakeName(char* text);      // adopts a memory-manager text

    CEvent* FindEvent(int32_t type, int32_t subtype) const { return events.Find(EventKey(type, subtype)); }
    bool HasEvent(int32_t type, int32_t subtype) const { return FindEvent(type, subtype) != nullptr; }
    // Only an event this object defines itself.
    CEvent* FindOwnEvent(int32_t type, int32_t subtype) const;
    // Puts a handler the object owns from now on under (type, subtype). A handler it
    // replaces stays alive (inherited and expanded entries may share it) until the record goes.
    bool AddEvent(int32_t type, int32_t subtype, CEvent* event);

    void InheritEvents();
    void DropInheritedEvents();
    void ExpandCollisionEvents();
    // Adds event under (4, descendant) for every descendant of object that lacks one,
    // descending only below entries it added.
    void AddCollisionEventForDescendants(const CObjectPN* object, CEvent* event);
    bool HasAncestor(int32_t index) const;

    void AddInstance(CInstance* instance);
    void RemoveInstance(CInstance* instance);
    void ClearInstanceLists();
    // Counts every change of any object's instance lists (a node added or freed), so that a
    // walk that reads ahead of the node it visits knows when the nodes ahead may be gone.
    static uint64_t instanceListChanges;
    // The value instanceListChanges took at the last change of this record's `instances` (a
    // value no other change shares), so that a copy of the list's order knows it still holds.
    uint64_t instancesChanged = 0;
    // The items and the nodes of `instances` in list order, as a walk along the links took
    // them (Events_WalkObjectsBy): they hold while walkOrderStamp is instancesChanged (0: none),
    // and the nodes then end with a null one after the last item's. walkOrderTaking is set while
    // a walk takes them.
    std::vector<CInstance*> walkItems;
    std::vector<SLinkedList<CInstance>::Node*> walkNodes;
    uint64_t walkOrderStamp = 0;
    bool walkOrderTaking = false;
    void MarkCollisionRelevant();

    char* name;
    CObjectPN* parent;
    ObjectChildMap children;
    EventMap events;
    float* physicsVertices; // x, y pairs
    uint8_t physicsEnabled, physicsSensor, physicsAwake, physicsKinematic;
    int32_t physicsShape;
    int32_t physicsGroup;
    float physicsDensity, physicsRestitution, physicsLinearDamping, physicsAngularDamping, physicsFriction;
    int32_t physicsVertexCount;
    SLinkedList<CInstance> instances;                // exactly this object
    SLinkedList<CInstance> instancesWithDescendants; // this object and every descendant
    uint32_t flags;
    int32_t sprite;
    int32_t depth;
    int32_t parentIndex;
    int32_t mask;
    int32_t objectIndex;
    SLinkedList<CEvent> ownedEvents; // the handlers this record created and deletes
};

// Self and other are instance pointers, but a script object acts as self or other as it is
// (a with block over a struct, a method of one): whether the pointer is an instance, which
// alone has an instance's fields (null is none).
bool Instance_IsInstance(const CInstance* self);

// Iterates the instances of a target: -1 self, -2 other (nothing when it is no instance), -3
// every instance of the running room, an instance id (100000 up), or an object index: its
// instances with descendants, then the queued deactivations and activations of exactly that
// object, then (with the second-list flag) the room's second list's instances of exactly that
// object. Instances are not filtered by their flags; callers test them.
class WithIterator
{
  public:
    void Begin(int32_t target, CInstance* self, CInstance* other, bool secondList);
    CInstance* Current() const { return m_current; }
    void Advance();

  private:
    enum Source : int32_t
    {
        SOURCE_DONE,
        SOURCE_SINGLE,
        SOURCE_ROOM,
        SOURCE_OBJECT,
        SOURCE_DEACTIVATIONS,
        SOURCE_ACTIVATIONS,
        SOURCE_SECOND_LIST,
    };
    void StartSource(Source source);
    void NextSource();
    // Moves to the first acceptable position at or after the cursor, switching sources.
    void Settle();

    int32_t m_target = -4;
    Source m_source = SOURCE_DONE;
    CInstance* m_current = nullptr;
    SLinkedList<CInstance>::Node* m_node = nullptr;
    int32_t m_position = 0;
    CObjectPN* m_object = nullptr;
    bool m_secondList = false;
    // Pending entries already returned: an instance flipped more than once in a pass has
    // several entries, and it also sits in the second list.
    std::unordered_set<const CInstance*> m_pendingVisited;
};
