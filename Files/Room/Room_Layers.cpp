// Room_Layers: the running room's layers as instances meet them.
#include "Files/Room/Room_Layers.h"

#include "Files/Object/Instance_Class.h"

RoomLayerServices RoomLayers;

bool Room_FindLayerById(CRoom* room, int32_t layerId, bool* marked)
{
    bool isMarked = false;
    bool found = room && RoomLayers.find && RoomLayers.find(room, layerId, &isMarked);
    if (marked) *marked = found && isMarked;
    return found;
}

void Layer_AddInstance(CRoom* room, int32_t layerId, CInstance* instance)
{
    if (!instance || (instance->instFlags & INSTANCE_FLAG_ON_LAYER)) return;
    if (!Room_FindLayerById(room, layerId, nullptr) || !RoomLayers.addInstance) return;
    RoomLayers.addInstance(room, layerId, instance);
    instance->instFlags |= INSTANCE_FLAG_ON_LAYER;
    instance->layer = layerId;
}

void Layer_RemoveInstance(CRoom* room, CInstance* instance)
{
    if (!instance || !(instance->instFlags & INSTANCE_FLAG_ON_LAYER)) return;
    if (Room_FindLayerById(room, instance->layer, nullptr) && RoomLayers.removeInstance)
    {
        RoomLayers.removeInstance(room, instance);
    }
    instance->layer = -1;
    instance->instFlags &= ~INSTANCE_FLAG_ON_LAYER;
}
