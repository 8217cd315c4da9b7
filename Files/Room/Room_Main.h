// Rooms: the room-switch code, the current room, room names, the running room's instance
// lists and the pending lists that the frame loop flushes.
#pragma once

#include <cstdint>

#include "Files/Object/Instance_Class.h"

class CPhysicsWorld;

// -1 none, a room index, -100 end the game, -200 restart, -300 load, -400 quit.
constexpr int32_t ROOM_SWITCH_NONE = -1;
constexpr int32_t ROOM_SWITCH_END_GAME = -100;
constexpr int32_t ROOM_SWITCH_RESTART = -200;
constexpr int32_t ROOM_SWITCH_LOAD = -300;
constexpr int32_t ROOM_SWITCH_QUIT = -400;

extern int32_t RoomSwitchCode;
extern int32_t CurrentRoomIndex; // -1 before the first room

// The room's name, or "<undefined>" when no room has that index.
const char* Room_GetName(int32_t index);

// The running room's active instances in processing (depth) order, and its second list:
// the deactivated instances.
extern InstanceList RoomInstanceList;
extern InstanceList RoomDeactivatedList;

// Instances whose deactivation or activation was queued in this step; variable access and
// `with` over an object index also visit them until the end of the pass flushes them.
struct PendingActivationRecord
{
    InstanceArray deactivations;
    InstanceArray activations;
};
extern PendingActivationRecord PendingActivationArrays;

// The frame loop's pending lists: instances to be destroyed (and how many), instances
// whose depth changed, instances that changed object.
extern InstanceArray PendingDestroyList;
extern int32_t DestroyedCount;
extern InstanceArray PendingDepthChange;
extern InstanceArray PendingObjectChange;

// Raised whenever the set of live instances changes; instance counting reads them.
extern bool InstanceListChanged;
extern bool InstanceCountChanged;

// The counter from which new instance ids are taken (a new id is the counter + 1).
extern int32_t LastInstanceId;
constexpr int32_t LAST_INSTANCE_ID_START = 100000;
// Advanced by the collision and motion passes; new instances copy it.
extern uint64_t PassCounter;

// The running room's physics world, null when the room has none.
extern CPhysicsWorld* CurrentRoomPhysicsWorld;

// Removes the instance from those of the three pending lists that hold anything.
void Instance_RemoveFromPendingLists(CInstance* instance);
// Queues the instance as one whose depth changed (once).
void DirtyLayerList_Add(CInstance* instance);

void Room_ResetGlobals();
