// Rooms: the room-switch code, the current room, room names, instance lists and pending lists.
#include "Files/Room/Room_Main.h"

int32_t RoomSwitchCode = ROOM_SWITCH_NONE;
int32_t CurrentRoomIndex = -1;

InstanceList RoomInstanceList;
InstanceList RoomDeactivatedList;
PendingActivationRecord PendingActivationArrays;
InstanceArray PendingDestroyList;
int32_t DestroyedCount = 0;
InstanceArray PendingDepthChange;
InstanceArray PendingObjectChange;
bool InstanceListChanged = false;
bool InstanceCountChanged = false;
int32_t LastInstanceId = LAST_INSTANCE_ID_START;
uint64_t PassCounter = 0;
CPhysicsWorld* CurrentRoomPhysicsWorld = nullptr;

const char* Room_GetName(int32_t)
{
    // The room table is filled when game data is loaded; until then no room exists.
    return "<undefined>";
}

void Instance_RemoveFromPendingLists(CInstance* instance)
{
    if (PendingDestroyList.count > 0 && PendingDestroyList.Remove(instance) && DestroyedCount > 0)
        --DestroyedCount;
    if (PendingDepthChange.count > 0) PendingDepthChange.Remove(instance);
    if (PendingObjectChange.count > 0) PendingObjectChange.Remove(instance);
}

void DirtyLayerList_Add(CInstance* instance)
{
    PendingDepthChange.AddUnique(instance);
}

void Room_ResetGlobals()
{
    RoomSwitchCode = ROOM_SWITCH_NONE;
    CurrentRoomIndex = -1;
    RoomInstanceList = InstanceList{};
    RoomDeactivatedList = InstanceList{};
    PendingActivationArrays.deactivations.Free();
    PendingActivationArrays.activations.Free();
    PendingDestroyList.Free();
    DestroyedCount = 0;
    PendingDepthChange.Free();
    PendingObjectChange.Free();
    InstanceListChanged = false;
    InstanceCountChanged = false;
    LastInstanceId = LAST_INSTANCE_ID_START;
    PassCounter = 0;
    CurrentRoomPhysicsWorld = nullptr;
}
