// Room_Draw: drawing the live room for one view: the clear, the draw-begin and draw-end
// events, the layer walk with every element kind (or, in rooms without layers, the legacy
// backgrounds, instances, tiles and particle systems in depth order), the draw-event passes
// with their single-instance shortcut, and layer begin and end scripts.
//
// Layers are kept in ascending depth order (the first layer is the nearest). Drawing goes from
// the deepest to the nearest, so every walk here runs the list from its last layer to its
// first. Of two layers of equal depth the one inserted later (further down the list) is
// therefore drawn first, beneath the other. The legacy walks treat the room's instance list
// (also ascending) the same way.
#pragma once

#include <cstdint>

class CInstance;
class CRoom;
struct CLayer;
struct CLayerBackgroundElement;
struct CLayerInstanceElement;
struct CLayerTileElement;

// The area being drawn, in room coordinates.
struct RoomCullRect
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The cull rectangle every room drawer reads. Setting it (through the entry points below)
// marks the sprite cull area stale.
extern RoomCullRect RoomDrawCull;
void Room_SetCullRect(const RoomCullRect& cull);

// Draws the current room for the view that has just been set up: clear, draw begin (8, 72),
// the layers or the legacy depth walk, draw end (8, 73).
void DrawTheRoom(const RoomCullRect& cull);
// Draws every visible layer of the current room, deepest first; flushes the batch after.
void Room_DrawLayers(const RoomCullRect& cull);
// Runs one draw-event subtype over the current room.
void Room_RunDrawEvent(const RoomCullRect& cull, int32_t type, int32_t subtype);
// As Room_RunDrawEvent without setting draw depths; with clear set, the target is cleared to
// the window colour just before the first handler runs (once). Whether it cleared.
bool Room_RunPreDrawEvent(const RoomCullRect& cull, int32_t type, int32_t subtype, bool clear);
// Runs a layer's begin or end script (nothing for -1) with the event globals naming the
// layer, type and subtype for the call: on the global instance when the generational
// collector is on, else on the layer-script instance (its layer set, on-layer flag set for
// the call).
void Layer_RunScript(int32_t layerId, int32_t script, int32_t type, int32_t subtype);

// The element drawers (the layer may be null: no offset).
void LayerElement_DrawBackground(const RoomCullRect& cull, CLayer* layer, CLayerBackgroundElement* element);
// True (nothing drawn) when the element's instance is deactivated.
bool LayerElement_DrawInstance(const RoomCullRect& cull, CLayer* layer, CLayerInstanceElement* element);
void LayerElement_DrawTile(const RoomCullRect& cull, CLayer* layer, CLayerTileElement* element);

// Draws one instance as a room does: its draw event when its object has one (with the
// instance as the drawing instance), else its sprite.
void Room_DrawInstance(CInstance* instance);

// Whether the room is drawn through its layers (else through the legacy depth walks).
bool Room_HasLayers(const CRoom* room);
