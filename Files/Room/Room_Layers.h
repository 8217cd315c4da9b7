// Room_Layers: the running room's layers as instances meet them. The layer records and
// their elements come with the layer system; until it installs its services the room has
// no layers, so every look-up finds none.
#pragma once

#include <cstdint>

class CInstance;
class CRoom;

struct RoomLayerServices
{
    // Whether the room has a live layer with that id; *marked tells whether it is marked
    // for deletion.
    bool (*find)(CRoom* room, int32_t layerId, bool* marked) = nullptr;
    // Adds an instance element for the instance to the layer (the instance is on no layer).
    void (*addInstance)(CRoom* room, int32_t layerId, CInstance* instance) = nullptr;
    // Removes the instance's element from its layer (the layer exists).
    void (*removeInstance)(CRoom* room, CInstance* instance) = nullptr;
};
extern RoomLayerServices RoomLayers;

// Whether the room has a layer with that id, and whether it is marked.
bool Room_FindLayerById(CRoom* room, int32_t layerId, bool* marked);
// When the instance is on no layer (bit 10 clear): puts it on the layer, sets bit 10 and its
// layer id.
void Layer_AddInstance(CRoom* room, int32_t layerId, CInstance* instance);
// When the instance is on a layer (bit 10 set): takes it off that layer (a layer the room
// does not know is left alone); either way bit 10 is cleared and the instance's layer is -1.
void Layer_RemoveInstance(CRoom* room, CInstance* instance);
