// Room_Events: the engine-driven event passes of one step: begin step, step and end step,
// the twelve alarms, timelines, the room and view "other" events, and the asynchronous
// completions with the firing of one asynchronous event subtype.
#pragma once

#include <cstdint>

#include "Files/IO/Async_Requests.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"

// Step kinds of HandleStep (the subtype of event type 3).
constexpr int32_t STEP_NORMAL = 0;
constexpr int32_t STEP_BEGIN = 1;
constexpr int32_t STEP_END = 2;

// Other-event subtypes the passes fire.
constexpr int32_t OTHER_OUTSIDE_ROOM = 0;
constexpr int32_t OTHER_INTERSECT_BOUNDARY = 1;
constexpr int32_t OTHER_OUTSIDE_VIEW_0 = 40;
constexpr int32_t OTHER_BOUNDARY_VIEW_0 = 50;

// Instance flag bit 13: the instance was outside the room at its last test.
constexpr uint32_t INSTANCE_FLAG_OUTSIDE_ROOM = 0x2000;

// How many nodes ahead of the visited one the walks along the links fetch the instance's
// fields, so that the memory reads of the next instances overlap the visit of this one; only
// for objects with at least EVENTS_WALK_AHEAD_FROM instances (fewer stay in the caches from
// one pass to the next, where reading ahead costs more than it saves).
constexpr int32_t EVENTS_WALK_AHEAD = 6;
constexpr int32_t EVENTS_WALK_AHEAD_FROM = 2048;
// How many places ahead a walk of a copied order fetches the instance's fields; as along the
// links, only for orders of at least EVENTS_WALK_AHEAD_FROM instances.
constexpr size_t EVENTS_ORDER_AHEAD = 8;

// Starts fetching the line of the fields the walk tests, at the front of the instance's block
// of the fields most passes and bodies read (nothing is read here). The rest of the block is
// left to the body: fetching it too cost a walk whose bodies do not read it more than it saved.
inline void Events_PrefetchInstance(const CInstance* instance)
{
    __builtin_prefetch(&instance->passStamp);
}

// Runs step(k) for k = 0 .. count-1 over a copied order of instances, until a step returns
// false (it sent the rest of the walk along the links). In an order of at least
// EVENTS_WALK_AHEAD_FROM instances the instance EVENTS_ORDER_AHEAD places further on is
// fetched before each step that has one; a shorter order's instances mostly stay in the
// caches from pass to pass, and its walk is quicker without the two instructions a step.
template <typename Item, typename Prefetch, typename Step>
[[gnu::always_inline]] inline void Events_StepOrderAhead(Item* const* items, size_t count, Prefetch&& prefetch,
                                                         Step&& step)
{
    static_assert(EVENTS_WALK_AHEAD_FROM > EVENTS_ORDER_AHEAD);
    const size_t fetched = count >= EVENTS_WALK_AHEAD_FROM ? count - EVENTS_ORDER_AHEAD : 0;
    size_t k = 0;
    for (; k < fetched; ++k)
    {
        prefetch(items[k + EVENTS_ORDER_AHEAD]);
        if (!step(k)) return;
    }
    for (; k < count; ++k)
        if (!step(k)) return;
}

// Visits the instance when it is live and not newer than the pass.
inline bool Events_Visits(const CInstance* instance, uint64_t serial)
{
    return !(instance->instFlags & INSTANCE_FLAGS_NOT_LIVE) && instance->passStamp <= serial;
}

// The walk along the links of one object's instances from the node `node` on, as
// Events_WalkObjectsBy makes it. With `take` set the items and nodes met are copied into the
// object's walk order while no instance list has changed since `changes`; `ahead` fetches the
// instances a few nodes ahead (those nodes are read only while no instance list has changed
// since they were reached; after a change the read-ahead starts again at the next node). A
// visit that rebuilt the per-event lists (`builds` then differs from ObjectListBuilds) has
// `begin` told the object again before the next instance. Returns false when a node without an
// item ended the walk.
template <bool Ahead, typename Begin, typename Visit>
bool Events_WalkLinks(int32_t objectIndex, CObjectPN* object, SLinkedList<CInstance>::Node* node,
                      uint64_t serial, bool take, uint64_t changes, uint64_t builds, Begin& begin,
                      Visit& visit)
{
    using Node = SLinkedList<CInstance>::Node;
    Node* ahead = node;
    if constexpr (Ahead)
        for (int32_t d = 0; d < EVENTS_WALK_AHEAD && ahead; ++d, ahead = ahead->next)
            if (ahead->item) Events_PrefetchInstance(ahead->item);
    uint64_t seen = CObjectPN::instanceListChanges;
    Node* next = nullptr;
    for (; node; node = next)
    {
        next = node->next;
        if constexpr (Ahead)
        {
            if (ahead)
            {
                if (ahead->item) Events_PrefetchInstance(ahead->item);
                ahead = ahead->next;
            }
        }
        CInstance* instance = node->item;
        if (!instance) return false;
        if (take && CObjectPN::instanceListChanges == changes)
        {
            object->walkItems.push_back(instance);
            object->walkNodes.push_back(node);
        }
        if (!Events_Visits(instance, serial)) continue;
        if (ObjectListBuilds != builds)
        {
            builds = ObjectListBuilds;
            begin(objectIndex);
        }
        visit(instance);
        if constexpr (Ahead)
        {
            if (CObjectPN::instanceListChanges != seen)
            {
                seen = CObjectPN::instanceListChanges;
                ahead = next;
                for (int32_t d = 0; d < EVENTS_WALK_AHEAD && ahead; ++d, ahead = ahead->next)
                    if (ahead->item) Events_PrefetchInstance(ahead->item);
            }
        }
    }
    return true;
}

// One object's instances for Events_WalkObjectsBy. While the object's list has not changed
// since a walk copied its order, the copy is walked: the next instances are fetched a few
// places ahead, which a walk along the links cannot do as early. The instance visited next is
// the one that followed the visited one before its visit, as along the links: after a visit
// that changed any instance list the walk goes on along the links from the node that followed.
// Otherwise the walk goes along the links and copies the order when nothing changed meanwhile
// (a walk of the same object started by a visit during the copy only walks the links). A
// rebuild of the per-event lists counts as a change of the lists, so the copy's walk needs no
// test of its own for it. Kept out of line so that the walk of each object stays one call.
template <typename Begin, typename Visit>
[[gnu::noinline]] void Events_WalkInstances(int32_t objectIndex, CObjectPN* object, uint64_t serial,
                                            Begin& begin, Visit& visit)
{
    using Node = SLinkedList<CInstance>::Node;
    const uint64_t changes = CObjectPN::instanceListChanges;
    const uint64_t builds = ObjectListBuilds;
    if (object->walkOrderStamp != 0 && object->walkOrderStamp == object->instancesChanged)
    {
        CInstance* const* items = object->walkItems.data();
        // One more node than items: the null after the last one.
        Node* const* nodes = object->walkNodes.data();
        const size_t count = object->walkItems.size();
        // Visits items[k]; false when a change of the lists sent the rest of the walk along the links.
        auto step = [&](size_t k)
        {
            CInstance* instance = items[k];
            if (!Events_Visits(instance, serial)) return true;
            Node* next = nodes[k + 1];
            visit(instance);
            if (CObjectPN::instanceListChanges == changes) return true;
            Events_WalkLinks<false>(objectIndex, object, next, serial, false, changes, builds, begin, visit);
            return false;
        };
        Events_StepOrderAhead(items, count, [](const CInstance* i) { Events_PrefetchInstance(i); }, step);
        return;
    }
    const bool take = !object->walkOrderTaking;
    if (take)
    {
        object->walkOrderStamp = 0;
        object->walkItems.clear();
        object->walkNodes.clear();
        object->walkOrderTaking = true;
    }
    const bool whole = object->instances.count >= EVENTS_WALK_AHEAD_FROM
                           ? Events_WalkLinks<true>(objectIndex, object, object->instances.first, serial,
                                                    take, changes, builds, begin, visit)
                           : Events_WalkLinks<false>(objectIndex, object, object->instances.first, serial,
                                                     take, changes, builds, begin, visit);
    if (!take) return;
    // A visit may have deleted the object (a change of the lists): it is looked up again.
    if (Object_FindByIndex(objectIndex) != object) return;
    object->walkOrderTaking = false;
    if (whole && CObjectPN::instanceListChanges == changes)
    {
        object->walkNodes.push_back(nullptr);
        object->walkOrderStamp = object->instancesChanged;
    }
}

// The walk of the event passes: every live instance of every object of the (type, subtype)
// list whose creation serial is not above `serial` (instances made during the pass wait for
// the next one). `begin` is told each object before its instances are visited. The next node
// is read before the instance is handed on, so an instance destroyed by its own event does
// not break the walk. An event that rebuilds the list (a parent change, an event cleared) may
// put objects in or take them out before the object being walked: the walk goes on at the first
// object above the one it walked last, so that none is walked twice or passed over.
template <typename Begin, typename Visit>
void Events_WalkObjectsBy(int32_t type, int32_t subtype, uint64_t serial, Begin&& begin, Visit&& visit)
{
    uint64_t builds = ObjectListBuilds;
    int32_t i = 0;
    while (i < ObjectLists_Count(type, subtype))
    {
        const int32_t objectIndex = ObjectLists_Indices(type, subtype)[i];
        if (CObjectPN* object = Object_FindByIndex(objectIndex))
        {
            begin(objectIndex);
            Events_WalkInstances(objectIndex, object, serial, begin, visit);
        }
        if (ObjectListBuilds == builds)
        {
            ++i;
            continue;
        }
        builds = ObjectListBuilds;
        i = ObjectLists_FirstAbove(type, subtype, objectIndex);
    }
}

template <typename Visit> void Events_WalkObjects(int32_t type, int32_t subtype, uint64_t serial, Visit&& visit)
{
    auto begin = [](int32_t) {};
    Events_WalkObjectsBy(type, subtype, serial, begin, visit);
}

// Fires (3, kind) on every live instance of every object that has it.
void HandleStep(int32_t kind);
// Counts down and fires the twelve alarms, alarm 0 of all objects first.
void HandleAlarm();
// Runs the due moments of every instance whose timeline runs.
void HandleTimelines();
// Outside room, intersect boundary, outside view and boundary view events.
void HandleOther();
// Pending callbacks of other threads, then the active records of the pending-request list.
void HandleAsyncCompletions();
// Fires (7, subtype) for subtypes 60 to 64 and 66 to 75; any other subtype does nothing.
void AsyncEvent_Fire(int32_t subtype);

// Runs the callbacks other threads queued for the main thread and reaps finished request
// threads; null until the networking code installs it.
extern void (*AsyncPendingCallbacksHook)();

// The progress map of a request in progress: "id", "status" (1), "url", "contentLength",
// "sizeDownloaded"; its index goes to *asyncLoad. Returns 62.
int32_t HttpProgress_BuildMap(HttpRequestContext* request, void* user, int32_t* asyncLoad);

// Services of later modules that the other-event pass needs. The camera look-up gives the
// inverse view-projection matrix of a camera (16 floats, row vectors); null, or false from
// it, means the camera does not exist.
struct RoomEventServices
{
    bool (*cameraInverseViewProjection)(int32_t cameraId, float matrix[16]) = nullptr;
};
extern RoomEventServices RoomEvents;

// Deletes every pending request without running it and puts the hooks back (a new run).
void RoomEvents_Reset();
