// Object_Class: object records with their event maps, parents, children and instance lists.
#include "Files/Object/Object_Class.h"

#include <cstring>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Main.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"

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
    delete code;
}

CObjectPN::CObjectPN(int32_t index)
    : name(nullptr), parent(nullptr), children(CHILD_MAP_SLOTS), events(EVENT_MAP_SLOTS),
      physicsVertices(nullptr), physicsEnabled(0), physicsSensor(0), physicsAwake(0), physicsKinematic(0),
      physicsShape(0), physicsGroup(0), physicsDensity(0), physicsRestitution(0), physicsLinearDamping(0),
      physicsAngularDamping(0), physicsFriction(0), physicsVertexCount(0), flags(0), sprite(-1), depth(0),
      parentIndex(-1), mask(-1), objectIndex(index)
{
    Reset();
}

CObjectPN::~CObjectPN()
{
    Reset();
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
    instances.Clear();
    instancesWithDescendants.Clear();
    events.Clear();
}

void CObjectPN::SetName(const char* text)
{
    MemoryManager::Free(name);
    name = (text && *text) ? Text_Duplicate(text) : nullptr;
}

void CObjectPN::TakeName(char* text)
{
    MemoryManager::Free(name);
    name = text;
}

CEvent* CObjectPN::FindOwnEvent(int32_t type, int32_t subtype) const
{
    CEvent* event = FindEvent(type, subtype);
    return event && event->owner == objectIndex ? event : nullptr;
}

bool CObjectPN::AddEvent(int32_t type, int32_t subtype, CEvent* event)
{
    if (!event || !events.Insert(EventKey(type, subtype), event)) return false;
    // A replaced handler stays owned until the record goes: other entries may share it.
    if (!ownedEvents.Contains(event)) ownedEvents.Append(event);
    return true;
}

void CObjectPN::InheritEvents()
{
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
    events.EraseIf([self](uint64_t, CEvent* event) { return !event || event->owner != self; });
}

void CObjectPN::AddCollisionEventForDescendants(const CObjectPN* object, CEvent* event)
{
    object->children.ForEach(
        [this, event](uint64_t, CObjectPN* child)
        {
            uint64_t key = EventKey(EVENT_COLLISION, child->objectIndex);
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
    if (parent) parent->ExpandCollisionEvents();

    // Gathered first: the additions change the map being read.
    int32_t capacity = events.Count();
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
            if (target && target->children.Count() > 0) found[count++] = CollisionEntry{target, event};
        });
    for (int32_t i = 0; i < count; ++i)
        AddCollisionEventForDescendants(found[i].target, found[i].event);
    MemoryManager::Free(found);
    if (parent)
    {
        parent->events.ForEach(
            [this](uint64_t key, CEvent* event)
            {
                if (EventKey_Type(key) == EVENT_COLLISION && !events.Find(key)) events.Insert(key, event);
            });
    }
}

bool CObjectPN::HasAncestor(int32_t index) const
{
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
    instances.Append(instance);
    for (CObjectPN* object = this; object; object = object->parent)
    {
        object->instancesWithDescendants.Append(instance);
    }
}

void CObjectPN::RemoveInstance(CInstance* instance)
{
    instances.Remove(instance);
    for (CObjectPN* object = this; object; object = object->parent)
    {
        object->instancesWithDescendants.Remove(instance);
    }
}

void CObjectPN::ClearInstanceLists()
{
    instances.Clear();
    instancesWithDescendants.Clear();
}

void CObjectPN::MarkCollisionRelevant()
{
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
    return position < array.count ? array.elements[position] : nullptr;
}
} // namespace

void WithIterator::Begin(int32_t target, CInstance* self, CInstance* other, bool secondList)
{
    m_target = target;
    m_secondList = secondList;
    m_object = nullptr;
    m_node = nullptr;
    m_position = 0;
    m_current = nullptr;
    m_source = SOURCE_DONE;
    if (target == -1 || target == -2)
    {
        m_source = SOURCE_SINGLE;
        m_current = target == -1 ? self : other;
        if (!m_current) m_source = SOURCE_DONE;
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
    m_object = Object_FindByIndex(target);
    StartSource(SOURCE_OBJECT);
}

void WithIterator::StartSource(Source source)
{
    m_source = source;
    m_position = 0;
    m_node = source == SOURCE_OBJECT && m_object ? m_object->instancesWithDescendants.first : nullptr;
    m_current = source == SOURCE_SECOND_LIST ? RoomDeactivatedList.first : nullptr;
    Settle();
}

void WithIterator::NextSource()
{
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
    switch (m_source)
    {
    case SOURCE_OBJECT:
        m_current = m_node ? m_node->item : nullptr;
        if (!m_current) NextSource();
        return;
    case SOURCE_DEACTIVATIONS:
    case SOURCE_ACTIVATIONS:
    {
        const InstanceArray& array = m_source == SOURCE_DEACTIVATIONS ? PendingActivationArrays.deactivations
                                                                      : PendingActivationArrays.activations;
        while (ArrayAt(array, m_position) && ArrayAt(array, m_position)->object_index != m_target)
            ++m_position;
        m_current = ArrayAt(array, m_position);
        if (!m_current) NextSource();
        return;
    }
    case SOURCE_SECOND_LIST:
        while (m_current && m_current->object_index != m_target)
            m_current = m_current->listNext;
        if (!m_current) m_source = SOURCE_DONE;
        return;
    default:
        return;
    }
}

void WithIterator::Advance()
{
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
