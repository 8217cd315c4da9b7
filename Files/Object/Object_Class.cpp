// Object_Class: object records with their event maps, parents, children and instance lists.
#include "Files/Object/Object_Class.h"
#include "Files/Code/Code_AssetNames.h"

#include <cstring>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Main.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_Reader.h"
#include "Platform/MemoryManager.h"

// Loads object records from the game data and keeps, for each, a map from event type and subtype
// to handler, plus lists of its instances. Load fills a record's own events; InheritEvents and
// ExpandCollisionEvents then add shared pointers to handlers that other records may own, so each
// record deletes just what its ownedEvents holds. Adding or removing an instance updates the whole
// parent chain. WithIterator builds on those lists: Begin picks a source from the target number
// and finds the first match, and Advance moves on, passing from one source to the next until none
// is left.
bool SpriteTopBitSeen = false;

namespace
{
constexpr int32_t EVENT_MAP_SLOTS = 8;
constexpr int32_t CHILD_MAP_SLOTS = 4;

// A collision event whose target object has children.
struct CollisionEntry
{
    CObjectPN* target;
    CEvent* event;
};
} // namespace

CEvent::~CEvent()
{
    // The event owns its code; the event itself is owned by the record whose AddEvent took it.
    delete code;
}

// One counter serves all records, so each stamp taken from it is new. Comparing a remembered
// instancesChanged with the present one shows whether the record's own list was touched in
// between.
uint64_t CObjectPN::instanceListChanges = 0;

CObjectPN::CObjectPN(int32_t index)
    : name(nullptr), parent(nullptr), children(CHILD_MAP_SLOTS), events(EVENT_MAP_SLOTS),
      physicsVertices(nullptr), physicsEnabled(0), physicsSensor(0), physicsAwake(0), physicsKinematic(0),
      physicsShape(0), physicsGroup(0), physicsDensity(0), physicsRestitution(0), physicsLinearDamping(0),
      physicsAngularDamping(0), physicsFriction(0), physicsVertexCount(0), flags(0), sprite(-1), depth(0),
      parentIndex(-1), mask(-1), objectIndex(index)
{
    // Reset frees the name, so the initialiser list has to null it first.
    Reset();
}

CObjectPN::~CObjectPN()
{
    Reset();
    // The maps hold handlers of ancestors as well, so they cannot be used for deleting;
    // ownedEvents has each event taken by this record exactly once.
    for (auto* node = ownedEvents.first; node; node = node->next)
        delete node->item;
    ownedEvents.Clear();
    MemoryManager::Free(physicsVertices);
}

void CObjectPN::Reset()
{
    MemoryManager::Free(name);
    name = nullptr;
    sprite = -1;
    mask = -1;
    parentIndex = -1;
    parent = nullptr;
    depth = 0;
    flags = OBJECT_FLAGS_DEFAULT;
    instancesChanged = ++instanceListChanges;
    instances.Clear();
    instancesWithDescendants.Clear();
    // ownedEvents is left alone: maps of descendants may still point at these handlers, so they
    // live until the record is destroyed.
    events.Clear();
}

CEvent* CEvent::Load(const GameDataReader& image, uint64_t offset, int32_t owner, int32_t* subtype)
{
    uint32_t actions;
    int32_t codeIndex = -1;
    if (!image.I32(offset, subtype) || !image.U32(offset + 4, &actions) || !image.Table(offset + 8, actions))
        return nullptr;
    // Only the first action is followed, and its first word is the code index. With no actions, or
    // a negative index, the event still exists but has no code, and it can still take the place of
    // an inherited one.
    if (actions > 0)
    {
        uint32_t action = 0;
        image.U32(offset + 8, &action);
        if (!image.I32(action, &codeIndex)) return nullptr;
    }
    return new CEvent(codeIndex >= 0 ? new CCode(codeIndex, 0) : nullptr, owner);
}

// A false return leaves the record partly filled, with the fields and events read before the
// failure. Words are checked as they are read, and counts before they drive a loop or an
// allocation.
bool CObjectPN::Load(const GameDataReader& image, uint64_t offset, uint32_t formatVersion)
{
    Reset();
    uint32_t sprite, visible, solid, persistent;
    int32_t depthWord, parentWord, maskWord;
    if (!image.U32(offset + 4, &sprite) || !image.U32(offset + 8, &visible) || !image.U32(offset + 12, &solid) ||
        !image.I32(offset + 16, &depthWord) || !image.U32(offset + 20, &persistent) ||
        !image.I32(offset + 24, &parentWord) || !image.I32(offset + 28, &maskWord))
        return false;
    // The top bit is stripped only when the three bits below it are clear: 0x80000005 becomes
    // sprite 5 and is noted in SpriteTopBitSeen, while 0xFFFFFFFF goes to the other branch and
    // stays -1.
    if ((sprite & 0x70000000u) == 0)
    {
        if (sprite & 0x80000000u) SpriteTopBitSeen = true;
        this->sprite = static_cast<int32_t>(sprite & 0x7FFFFFFFu);
    }
    else
    {
        this->sprite = static_cast<int32_t>(sprite);
    }
    // Replaces just these three bits; the rest keep the defaults set by Reset.
    flags = (flags & ~(OBJECT_FLAG_SOLID | OBJECT_FLAG_VISIBLE | OBJECT_FLAG_PERSISTENT)) |
            (solid ? OBJECT_FLAG_SOLID : 0) | (visible ? OBJECT_FLAG_VISIBLE : 0) |
            (persistent ? OBJECT_FLAG_PERSISTENT : 0);
    depth = depthWord;
    parentIndex = parentWord;
    mask = maskWord;
    // Reset does not touch the physics fields, so what an earlier load left in them is dropped
    // here.
    physicsEnabled = physicsSensor = physicsAwake = physicsKinematic = 0;
    MemoryManager::Free(physicsVertices);
    physicsVertices = nullptr;
    physicsVertexCount = 0;
    uint64_t at = offset + 32;
    // The position has to advance by exactly what each version stores, or the event table is read
    // from the wrong place. From version 9 on, with three vertices, the table starts at offset +
    // 32 + 36 + 12 + 24, which is offset + 104.
    if (formatVersion >= 6)
    {
        uint32_t enabled, sensor, count;
        if (!image.U32(at, &enabled) || !image.U32(at + 4, &sensor) || !image.I32(at + 8, &physicsShape) ||
            !image.F32(at + 12, &physicsDensity) || !image.F32(at + 16, &physicsRestitution) ||
            !image.I32(at + 20, &physicsGroup) || !image.F32(at + 24, &physicsLinearDamping) ||
            !image.F32(at + 28, &physicsAngularDamping) || !image.U32(at + 32, &count))
            return false;
        physicsEnabled = enabled != 0;
        physicsSensor = sensor != 0;
        at += 36;
        if (formatVersion >= 9)
        {
            uint32_t awake, kinematic;
            if (!image.F32(at, &physicsFriction) || !image.U32(at + 4, &awake) || !image.U32(at + 8, &kinematic))
                return false;
            physicsAwake = awake != 0;
            physicsKinematic = kinematic != 0;
            at += 12;
        }
        else
        {
            // Records before version 9 lack these three items and get fixed values: friction 0.2,
            // awake, not kinematic.
            physicsFriction = 0.2f;
            physicsAwake = 1;
            physicsKinematic = 0;
        }
        // Tested before the count sizes the allocation; 8 bytes are the two floats of one vertex.
        if (!image.Table(at, count, 8)) return false;
        if (count > 0)
        {
            physicsVertices = static_cast<float*>(MemoryManager::Alloc(sizeof(float) * 2 * count,
                                                                       "Files\\Object\\Object_Class", __LINE__, false));
            if (!physicsVertices) return false;
            for (uint32_t i = 0; i < 2 * count; ++i)
                image.F32(at + 4ull * i, &physicsVertices[i]);
            // Set last, so a failed allocation leaves a null array with a count of 0.
            physicsVertexCount = static_cast<int32_t>(count);
        }
        at += 8ull * count;
    }
    uint32_t types;
    if (!image.U32(at, &types) || !image.Table(at + 4, types)) return false;
    // The position in the outer table is the event type; each entry leads to a list of events of
    // that type.
    for (uint32_t t = 0; t < types; ++t)
    {
        uint32_t list = 0, count = 0;
        image.U32(at + 4 + 4ull * t, &list);
        if (list == 0) continue; // no events of this type
        if (!image.U32(list, &count) || !image.Table(list + 4ull, count)) return false;
        for (uint32_t e = 0; e < count; ++e)
        {
            uint32_t record = 0;
            int32_t subtype;
            image.U32(list + 4ull + 4ull * e, &record);
            CEvent* event = CEvent::Load(image, record, objectIndex, &subtype);
            if (!event) return false;
            // A refused event was not added to ownedEvents, so it has to be deleted here.
            if (!AddEvent(static_cast<int32_t>(t), subtype, event))
            {
                delete event;
                return false;
            }
        }
    }
    return true;
}

void CObjectPN::SetName(const char* text)
{
    ResourceNames_Touch();
    MemoryManager::Free(name);
    // Null and empty text both end up as a null name.
    name = (text && *text) ? Text_Duplicate(text) : nullptr;
}

void CObjectPN::TakeName(char* text)
{
    ResourceNames_Touch(); // the asset lookup by name answers from the names as they are now
    MemoryManager::Free(name);
    // The record now owns the text and later frees it through MemoryManager, so it must come from
    // that allocator.
    name = text;
}

CEvent* CObjectPN::FindOwnEvent(int32_t type, int32_t subtype) const
{
    CEvent* event = FindEvent(type, subtype);
    // The map also holds inherited handlers, which carry the index of the object that loaded them;
    // the owner test filters those out.
    return event && event->owner == objectIndex ? event : nullptr;
}

// On false the event was not taken and still belongs to the caller. One event can be added under
// several keys, so it goes into ownedEvents once; a second entry would make the destructor delete
// it twice.
bool CObjectPN::AddEvent(int32_t type, int32_t subtype, CEvent* event)
{
    if (!event || !events.Insert(EventKey(type, subtype), event)) return false;
    // A replaced handler stays owned until the record goes: other entries may share it.
    if (!ownedEvents.Contains(event)) ownedEvents.Append(event);
    return true;
}

void CObjectPN::InheritEvents()
{
    // Walks upwards and fills only missing keys, so the nearest ancestor wins: when parent and
    // grandparent both handle a key, the parent's handler is kept. The handlers keep their owner,
    // which is how DropInheritedEvents recognises them later.
    for (CObjectPN* ancestor = Object_FindByIndex(parentIndex); ancestor;
         ancestor = Object_FindByIndex(ancestor->parentIndex))
    {
        ancestor->events.ForEach(
            [this](uint64_t key, CEvent* event)
            {
                if (!events.Find(key)) events.Insert(key, event);
            });
    }
}

void CObjectPN::DropInheritedEvents()
{
    const int32_t self = objectIndex;
    // Collision entries expanded from this object's own handlers carry its index too, so they
    // stay.
    events.EraseIf([self](uint64_t, CEvent* event) { return !event || event->owner != self; });
}

void CObjectPN::AddCollisionEventForDescendants(const CObjectPN* object, CEvent* event)
{
    object->children.ForEach(
        [this, event](uint64_t, CObjectPN* child)
        {
            uint64_t key = EventKey(EVENT_COLLISION, child->objectIndex);
            // Returning here skips the child's whole subtree. Say A has child B, and B has child
            // D, with handlers for both A and B: the walk from A stops at B, and D gets B's
            // handler when B is expanded, whichever of the two comes first.
            if (events.Find(key)) return;
            events.Insert(key, event);
            AddCollisionEventForDescendants(child, event);
        });
}

void CObjectPN::ExpandCollisionEvents()
{
    if (flags & OBJECT_FLAG_COLLISIONS_EXPANDED) return;
    // Marked first, so that a parent chain can never bring the walk back here.
    flags |= OBJECT_FLAG_COLLISIONS_EXPANDED;
    // The parent's map has to be complete before its collision entries are copied at the end.
    if (parent) parent->ExpandCollisionEvents();

    // Gathered first: the additions change the map being read.
    int32_t capacity = events.Count();
    // Room for as many entries as the map has events is always enough, and at least one is
    // requested so that the size is never 0.
    auto* found = static_cast<CollisionEntry*>(
        MemoryManager::Alloc(sizeof(CollisionEntry) * static_cast<size_t>(capacity > 0 ? capacity : 1),
                             "Files/Object/Object_Class", __LINE__, false));
    if (!found) return;
    int32_t count = 0;
    events.ForEach(
        [found, &count, capacity](uint64_t key, CEvent* event)
        {
            if (EventKey_Type(key) != EVENT_COLLISION || count >= capacity) return;
            CObjectPN* target = Object_FindByIndex(EventKey_Subtype(key));
            // A target without children adds no entries, so it is not gathered.
            if (target && target->children.Count() > 0) found[count++] = CollisionEntry{target, event};
        });
    for (int32_t i = 0; i < count; ++i)
        AddCollisionEventForDescendants(found[i].target, found[i].event);
    MemoryManager::Free(found);
    if (parent)
    {
        // Comes after the object's own additions, so for the same key an entry made from its own
        // map is kept over the parent's.
        parent->events.ForEach(
            [this](uint64_t key, CEvent* event)
            {
                if (EventKey_Type(key) == EVENT_COLLISION && !events.Find(key)) events.Insert(key, event);
            });
    }
}

bool CObjectPN::HasAncestor(int32_t index) const
{
    // The step limit ends the walk even if the parent indices form a loop. The search starts at
    // the parent, not at the object itself.
    int32_t steps = Object_Count();
    for (CObjectPN* ancestor = Object_FindByIndex(parentIndex); ancestor && steps >= 0;
         ancestor = Object_FindByIndex(ancestor->parentIndex), --steps)
    {
        if (ancestor->objectIndex == index) return true;
    }
    return false;
}

void CObjectPN::AddInstance(CInstance* instance)
{
    instancesChanged = ++instanceListChanges;
    instances.Append(instance);
    // instances holds those of exactly this object, instancesWithDescendants also those of its
    // descendants. An instance of a child thus appears once in the child's longer list and once in
    // that of each ancestor. RemoveInstance follows the same pointers, so a parent changed in
    // between would leave entries behind in the old chain.
    for (CObjectPN* object = this; object; object = object->parent)
    {
        object->instancesWithDescendants.Append(instance);
    }
}

void CObjectPN::RemoveInstance(CInstance* instance)
{
    instancesChanged = ++instanceListChanges;
    instances.Remove(instance);
    for (CObjectPN* object = this; object; object = object->parent)
    {
        object->instancesWithDescendants.Remove(instance);
    }
}

void CObjectPN::ClearInstanceLists()
{
    instancesChanged = ++instanceListChanges;
    // Only this record's lists are emptied; ancestors keep their entries for the same instances
    // until they are cleared too.
    instances.Clear();
    instancesWithDescendants.Clear();
}

void CObjectPN::MarkCollisionRelevant()
{
    // Either flag ends the descent, so the children below such an object are not visited from
    // here. Setting the flag before descending keeps a marked object from being walked twice.
    if (flags & (OBJECT_FLAG_COLLISION_EVENTS | OBJECT_FLAG_COLLISION_RELEVANT)) return;
    flags |= OBJECT_FLAG_COLLISION_RELEVANT;
    children.ForEach([](uint64_t, CObjectPN* child) { child->MarkCollisionRelevant(); });
}

// ---- WithIterator ---------------------------------------------------------------------------

namespace
{
// The instance at position of a pending array, or null past its end.
CInstance* ArrayAt(const InstanceArray& array, int32_t position)
{
    // Count and elements are read afresh at each step, so entries appended while the caller works
    // on an instance are still reached.
    return position < array.count ? array.elements[position] : nullptr;
}
} // namespace

bool Instance_IsInstance(const CInstance* self)
{
    const TBObjectBase* object = self;
    // Null gives false, and so does an object of another kind passed in as an instance pointer.
    return object && object->objectKind == OBJECT_KIND_INSTANCE;
}

void WithIterator::Begin(int32_t target, CInstance* self, CInstance* other, bool secondList)
{
    m_target = target;
    m_secondList = secondList;
    m_object = nullptr;
    m_node = nullptr;
    m_position = 0;
    m_current = nullptr;
    m_source = SOURCE_DONE;
    m_pendingVisited.clear();
    // The target number selects the source: -1 is self, -2 other, -3 the room's list, 100000 and
    // up an instance id, and 0 to 99999 an object index. Any other negative number yields nothing.
    // secondList matters for object indices alone.
    if (target == -1 || target == -2)
    {
        m_source = SOURCE_SINGLE;
        m_current = target == -1 ? self : other;
        // Self or other may be null or not an instance; the iteration is then empty.
        if (!Instance_IsInstance(m_current))
        {
            m_current = nullptr;
            m_source = SOURCE_DONE;
        }
        return;
    }
    if (target == -3)
    {
        m_source = SOURCE_ROOM;
        m_current = RoomInstanceList.first;
        if (!m_current) m_source = SOURCE_DONE;
        return;
    }
    if (target >= 100000)
    {
        m_current = Instance_FindByID(target);
        m_source = m_current ? SOURCE_SINGLE : SOURCE_DONE;
        return;
    }
    if (target < 0) return;
    // An unknown object is not an early end: the pending arrays and the deactivated list are still
    // searched for its index.
    m_object = Object_FindByIndex(target);
    StartSource(SOURCE_OBJECT);
}

void WithIterator::StartSource(Source source)
{
    m_source = source;
    m_position = 0;
    // This list includes instances of descendants, whereas the later sources compare object_index
    // with the target exactly.
    m_node = source == SOURCE_OBJECT && m_object ? m_object->instancesWithDescendants.first : nullptr;
    m_current = source == SOURCE_SECOND_LIST ? RoomDeactivatedList.first : nullptr;
    Settle();
}

void WithIterator::NextSource()
{
    // The order is fixed: the object's list, pending deactivations, pending activations, then the
    // deactivated list if asked for. NextSource, StartSource and Settle call one another, but each
    // round moves forward in this order, so empty sources are passed over and the chain ends.
    switch (m_source)
    {
    case SOURCE_OBJECT:
        StartSource(SOURCE_DEACTIVATIONS);
        break;
    case SOURCE_DEACTIVATIONS:
        StartSource(SOURCE_ACTIVATIONS);
        break;
    case SOURCE_ACTIVATIONS:
        if (m_secondList)
            StartSource(SOURCE_SECOND_LIST);
        else
            m_source = SOURCE_DONE;
        break;
    default:
        m_source = SOURCE_DONE;
        break;
    }
    if (m_source == SOURCE_DONE) m_current = nullptr;
}

void WithIterator::Settle()
{
    // Afterwards m_current is a matching instance, or it is null and the source is done. A
    // position that already matches stays put, so Advance has to step first.
    switch (m_source)
    {
    case SOURCE_OBJECT:
        m_current = m_node ? m_node->item : nullptr;
        if (!m_current) NextSource();
        return;
    case SOURCE_DEACTIVATIONS:
    case SOURCE_ACTIVATIONS:
    {
        // A pending entry is returned only while its instance still sits in the deactivated
        // list (one flipped back and forth from the active list is in the object's lists
        // already), and only once however many entries it has.
        const InstanceArray& array = m_source == SOURCE_DEACTIVATIONS ? PendingActivationArrays.deactivations
                                                                      : PendingActivationArrays.activations;
        CInstance* at = nullptr;
        while ((at = ArrayAt(array, m_position)) != nullptr)
        {
            if (at->object_index == m_target && RoomDeactivatedList.Contains(at) &&
                m_pendingVisited.insert(at).second)
                break;
            ++m_position;
        }
        m_current = at;
        if (!m_current) NextSource();
        return;
    }
    case SOURCE_SECOND_LIST:
        // Instances already returned from the pending arrays are skipped, so none of them comes up
        // again here.
        while (m_current && (m_current->object_index != m_target ||
                             (!m_pendingVisited.empty() && m_pendingVisited.count(m_current) != 0)))
            m_current = m_current->listNext;
        if (!m_current) m_source = SOURCE_DONE;
        return;
    default:
        return;
    }
}

void WithIterator::Advance()
{
    // The link to the next element is read only now, after the caller has used the current
    // instance, so that instance or its list node must still be intact. The two single-list cases
    // return directly; the others leave it to Settle to find the next match.
    switch (m_source)
    {
    case SOURCE_SINGLE:
        m_source = SOURCE_DONE;
        m_current = nullptr;
        return;
    case SOURCE_ROOM:
        m_current = m_current ? m_current->listNext : nullptr;
        if (!m_current) m_source = SOURCE_DONE;
        return;
    case SOURCE_OBJECT:
        m_node = m_node ? m_node->next : nullptr;
        break;
    case SOURCE_DEACTIVATIONS:
    case SOURCE_ACTIVATIONS:
        ++m_position;
        break;
    case SOURCE_SECOND_LIST:
        m_current = m_current ? m_current->listNext : nullptr;
        break;
    default:
        return;
    }
    Settle();
}
