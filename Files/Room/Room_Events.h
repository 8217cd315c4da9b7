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

// How many nodes ahead of the visited one the walks fetch the instance's fields, so that the
// memory reads of the next instances overlap the visit of this one; only for objects with at
// least EVENTS_WALK_AHEAD_FROM instances (fewer stay in the caches from one pass to the next,
// where reading ahead costs more than it saves).
constexpr int32_t EVENTS_WALK_AHEAD = 6;
constexpr int32_t EVENTS_WALK_AHEAD_FROM = 2048;

// Starts fetching the lines of the fields the walk tests and the motion fields most event
// bodies read (nothing is read here).
inline void Events_PrefetchInstance(const CInstance* instance)
{
    __builtin_prefetch(&instance->passStamp);
    __builtin_prefetch(&instance->object_index);
    __builtin_prefetch(&instance->x);
    __builtin_prefetch(&instance->vspeed);
}

// One object's instances for Events_WalkObjectsBy, from the node `first` on, for objects with
// many instances: the instances a few nodes ahead are fetched. Those nodes are read only while
// no instance list has changed since they were reached; after a change the read-ahead starts
// again at the next node. Kept out of line so that the walk of short lists stays as small.
template <typename Visit>
[[gnu::noinline]] void Events_WalkInstancesAhead(SLinkedList<CInstance>::Node* first, uint64_t serial, Visit& visit)
{
    using Node = SLinkedList<CInstance>::Node;
    Node* ahead = first;
    for (int32_t d = 0; d < EVENTS_WALK_AHEAD && ahead; ++d, ahead = ahead->next)
        if (ahead->item) Events_PrefetchInstance(ahead->item);
    uint64_t changes = CObjectPN::instanceListChanges;
    Node* next = nullptr;
    for (Node* node = first; node; node = next)
    {
        next = node->next;
        if (ahead)
        {
            if (ahead->item) Events_PrefetchInstance(ahead->item);
            ahead = ahead->next;
        }
        CInstance* instance = node->item;
        if (!instance) break;
        if (instance->instFlags & INSTANCE_FLAGS_NOT_LIVE) continue;
        if (instance->passStamp > serial) continue;
        visit(instance);
        if (CObjectPN::instanceListChanges != changes)
        {
            changes = CObjectPN::instanceListChanges;
            ahead = next;
            for (int32_t d = 0; d < EVENTS_WALK_AHEAD && ahead; ++d, ahead = ahead->next)
                if (ahead->item) Events_PrefetchInstance(ahead->item);
        }
    }
}

// The walk of the event passes: every live instance of every object of the (type, subtype)
// list whose creation serial is not above `serial` (instances made during the pass wait for
// the next one). `begin` is told each object before its instances are visited. The next node
// is read before the instance is handed on, so an instance destroyed by its own event does
// not break the walk.
template <typename Begin, typename Visit>
void Events_WalkObjectsBy(int32_t type, int32_t subtype, uint64_t serial, Begin&& begin, Visit&& visit)
{
    for (int32_t i = 0; i < ObjectLists_Count(type, subtype); ++i)
    {
        const int32_t objectIndex = ObjectLists_Indices(type, subtype)[i];
        CObjectPN* object = Object_FindByIndex(objectIndex);
        if (!object) continue;
        begin(objectIndex);
        if (object->instances.count >= EVENTS_WALK_AHEAD_FROM)
        {
            Events_WalkInstancesAhead(object->instances.first, serial, visit);
            continue;
        }
        SLinkedList<CInstance>::Node* next = nullptr;
        for (SLinkedList<CInstance>::Node* node = object->instances.first; node; node = next)
        {
            next = node->next;
            CInstance* instance = node->item;
            if (!instance) break;
            if (instance->instFlags & INSTANCE_FLAGS_NOT_LIVE) continue;
            if (instance->passStamp > serial) continue;
            visit(instance);
        }
    }
}

template <typename Visit> void Events_WalkObjects(int32_t type, int32_t subtype, uint64_t serial, Visit&& visit)
{
    Events_WalkObjectsBy(type, subtype, serial, [](int32_t) {}, visit);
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
