// Room_Layers: the layers of a room, their elements, the id maps and the record pools.
#include "Files/Room/Room_Layers.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <strings.h>
#include <vector>

#include "Files/Background/Background_Main.h"
#include "Files/Buffer/Buffer_Record.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Room/Room_Tilemap.h"
#include "Files/Run/Run_Command.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"

// Table of callbacks through which the placement functions below reach the layer code.
// RoomLayers_InstallHooks fills addInstance, removeInstance, bindInstanceElement and
// resortInstanceElement, and each caller here tests its entry for null first, so before
// installation an instance is simply not placed.
RoomLayerServices RoomLayers;

// Id for the next element, shared by all rooms and only ever counted up, so the id of a removed
// element is not handed out again. Copies made by Room_CopyLayers keep their source's ids and do
// not draw on it.
int32_t LayerElementIdCounter = 0;
// Largest id among the layers built from game data. Layer_Create starts above it, so a layer made
// at run time cannot take the id of one that a room not yet started will bring in.
int32_t LayerHighestDataLayerId = 0;
// Id given to the newest layer made by Layer_Create. It is kept apart from the game data maximum
// because either may be the larger one when the next id is chosen.
int32_t LayerLastRuntimeLayerId = 0;
// Index of the stored room that the layer built-ins act on. With -1, or an index that names no
// room, Layer_GetTargetRoom falls back to the running room.
int32_t LayerTargetRoom = -1;
bool LayerForceDrawDepth = false;
// Set by layer_force_draw_depth, which clamps it to -16000..16000. The value is kept even while
// forcing is switched off.
float LayerForcedDrawDepth = 0.0f;
// The one instance that layer begin and end scripts run on. It is null until a layer with such a
// script needs it, and is owned here: Layer_EnsureScriptInstance makes it and
// Layer_DeleteScriptInstance deletes it.
CInstance* LayerScriptInstance = nullptr;

namespace
{
// A free list of records. An empty pool allocates a batch and doubles the next batch; records
// are reset to their defaults when returned and never freed while the process runs (the
// batches stay listed, so they remain reachable). A record taken or returned may be a layer
// or tilemap whose placement a kept pixel look-up holds: both move the placement count.
template <typename T> class RecordPool
{
  public:
    // The argument is the size of the first batch only. A pool made with 32 allocates 32 records,
    // then 64, then 128, each time it runs dry.
    explicit RecordPool(size_t firstBatch) : batch(firstBatch) {}
    // Pops the head of the free list. The record arrives with default values, because a fresh one
    // comes from new T[] and a returned one was reset by Give, so callers set only the fields that
    // differ from the defaults.
    T* Take()
    {
        Tilemap_TouchPlacement();
        if (!free) Refill();
        T* record = free;
        // Free records are chained through their own next field. For elements that field has the
        // base type, hence the cast; it holds because a pool only ever chains records of its own
        // type.
        free = static_cast<T*>(record->next);
        record->next = nullptr;
        return record;
    }
    // The reset overwrites every field, pointers included. Whatever the record owns, such as a
    // name, cells or settings, must be released before this call or the last pointer to it is
    // lost.
    void Give(T* record)
    {
        Tilemap_TouchPlacement();
        *record = T{};
        // Must follow the reset, which would otherwise wipe the link and cut off the rest of the
        // free list.
        record->next = free;
        free = record;
    }

  private:
    T* free = nullptr;
    size_t batch;
    // Start of each batch. Records are handed out singly, so this list is what still refers to a
    // batch as a whole.
    std::vector<T*> blocks;
    void Refill()
    {
        T* block = new T[batch];
        blocks.push_back(block);
        // Runs from the last record to the first, so block[0] ends up at the head and records are
        // handed out in address order. The unsigned counter is tested before it is decremented,
        // which ends the loop cleanly at 0.
        for (size_t i = batch; i-- > 0;)
        {
            block[i].next = free;
            free = &block[i];
        }
        batch *= 2;
    }
};

// The pool is a function-local static, built on first use, so it does not depend on the order in
// which globals of different source files are constructed. The pools below work the same way.
RecordPool<CLayer>& LayerPool()
{
    static RecordPool<CLayer> pool(32);
    return pool;
}
RecordPool<CLayerBackgroundElement>& BackgroundPool()
{
    static RecordPool<CLayerBackgroundElement> pool(32);
    return pool;
}
RecordPool<CLayerInstanceElement>& InstancePool()
{
    static RecordPool<CLayerInstanceElement> pool(256);
    return pool;
}
RecordPool<CLayerSpriteElement>& SpritePool()
{
    static RecordPool<CLayerSpriteElement> pool(64);
    return pool;
}
RecordPool<CLayerTilemapElement>& TilemapPool()
{
    static RecordPool<CLayerTilemapElement> pool(32);
    return pool;
}
RecordPool<CLayerParticleElement>& ParticlePool()
{
    static RecordPool<CLayerParticleElement> pool(32);
    return pool;
}
RecordPool<CLayerTileElement>& TilePool()
{
    // Starts with a far larger batch than the other pools; an asset layer takes one record for
    // every tile listed in it.
    static RecordPool<CLayerTileElement> pool(1024);
    return pool;
}

// Set by the first Layer_InitPools call and not cleared again here, so the resets in that function
// happen once per run however many rooms are built.
bool PoolsReady = false;

// The copy comes from MemoryManager because FreeLayerName returns it there. The text must not be
// null; callers test for that first. The length includes the terminator.
char* CopyText(const char* text)
{
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(MemoryManager::Alloc(n, __FILE__, __LINE__, false));
    std::memcpy(copy, text, n);
    return copy;
}

// A name is either a MemoryManager copy owned by the layer or a pointer straight into the loaded
// game data. Only the first kind may be freed, and the address range tells them apart. The pointer
// is cleared in both cases, so a second call does nothing.
void FreeLayerName(CLayer* layer)
{
    if (layer->name && !Layer_InGameData(layer->name)) MemoryManager::Free(layer->name);
    layer->name = nullptr;
}

// True only for an instance element that is bound to an active instance. An unbound element gives
// false, which is why Layer_LinkElement does not count it as part of the leading run of active
// instances.
bool InstanceBoundAndActive(const CLayerElementBase* e)
{
    if (e->type != LAYER_ELEMENT_INSTANCE) return false;
    const CInstance* inst = static_cast<const CLayerInstanceElement*>(e)->instance;
    return inst && !(inst->instFlags & INSTANCE_FLAG_DEACTIVATED);
}

// Not the opposite of InstanceBoundAndActive: an unbound instance element and an element of
// another type give false in both. Only elements for which this is true belong at the end of the
// list.
bool InstanceDeactivated(const CLayerElementBase* e)
{
    if (e->type != LAYER_ELEMENT_INSTANCE) return false;
    const CInstance* inst = static_cast<const CLayerInstanceElement*>(e)->instance;
    return inst && (inst->instFlags & INSTANCE_FLAG_DEACTIVATED);
}

// Takes the element out of the list and lowers the count, but leaves the room's id maps alone.
// Because it also clears e->layer, code that links the element again with LinkAfter has to set
// that field itself.
void UnlinkElement(CLayer* layer, CLayerElementBase* e)
{
    if (e->prev)
        e->prev->next = e->next;
    else
        layer->first = e->next;
    if (e->next)
        e->next->prev = e->prev;
    else
        layer->last = e->prev;
    e->next = e->prev = nullptr;
    e->layer = nullptr;
    --layer->elementCount;
}

// Links e after `after` (null: at the front).
void LinkAfter(CLayer* layer, CLayerElementBase* after, CLayerElementBase* e)
{
    // Only the list and the count are handled here; e->layer and the id maps are the caller's. On
    // an empty list with a null `after`, next and prev both become null and the element becomes
    // first and last at once.
    e->prev = after;
    e->next = after ? after->next : layer->first;
    if (e->next)
        e->next->prev = e;
    else
        layer->last = e;
    if (after)
        after->next = e;
    else
        layer->first = e;
    ++layer->elementCount;
}

// The layer stays in the layerIds map. That suits Layer_SetDepth, which links the same layer again
// at another place; code that destroys the layer must also erase its id or free the map.
void UnlinkLayer(CRoom* room, CLayer* layer)
{
    RoomLayerState& s = room->layers;
    if (layer->prev)
        layer->prev->next = layer->next;
    else
        s.first = layer->next;
    if (layer->next)
        layer->next->prev = layer->prev;
    else
        s.last = layer->prev;
    layer->next = layer->prev = nullptr;
    --s.count;
}

// The name goes first, since giving the record back resets it and would drop the pointer. The
// layer must already be unlinked and hold no elements.
void ReleaseLayer(CLayer* layer)
{
    FreeLayerName(layer);
    LayerPool().Give(layer);
}
} // namespace

// Tells whether a pointer lies inside the loaded game data and so must not be freed. With a base
// of 1000 and a size of 500, address 1499 is inside and 1500 is not. Subtracting the base avoids
// forming base + size, which could wrap around.
bool Layer_InGameData(const void* p)
{
    if (!p || !GameDataView.base) return false;
    auto at = reinterpret_cast<uintptr_t>(p);
    auto base = reinterpret_cast<uintptr_t>(GameDataView.base);
    return at >= base && at - base < GameDataView.size;
}

// --- Instance placement through the room-layer services --------------------------------------

bool Room_FindLayerById(CRoom* room, int32_t layerId, bool* marked)
{
    // Uses the installed find callback when there is one, otherwise the id map.
    // RoomLayers_InstallHooks does not set find, so the map serves unless something else has set
    // it. The three-argument form answers yes or no; the two-argument form returns the layer
    // itself.
    bool isMarked = false;
    bool found = false;
    if (room && RoomLayers.find)
        found = RoomLayers.find(room, layerId, &isMarked);
    else if (CLayer* layer = Room_FindLayerById(room, layerId))
    {
        found = true;
        isMarked = layer->beingDestroyed != 0;
    }
    // The mark is reported only together with a hit, so a caller never reads a mark for a layer
    // that was not found.
    if (marked) *marked = found && isMarked;
    return found;
}

// Places an instance on the layer with the given id. Nothing happens when the instance is already
// on a layer, the layer is unknown or the callback is not installed.
void Layer_AddInstance(CRoom* room, int32_t layerId, CInstance* instance)
{
    if (!instance || (instance->instFlags & INSTANCE_FLAG_ON_LAYER)) return;
    if (!Room_FindLayerById(room, layerId, nullptr) || !RoomLayers.addInstance) return;
    RoomLayers.addInstance(room, layerId, instance);
    // The flag may only be set after the callback: Layer_AddInstanceToLayer, which it leads to,
    // turns away an instance that already carries it.
    instance->instFlags |= INSTANCE_FLAG_ON_LAYER;
    instance->layer = layerId;
}

// The callback runs while the flag and the layer id are still set, because RemoveInstanceService
// finds the layer through instance->layer and Layer_RemoveInstanceElement ignores an instance
// without the flag. Both are then cleared here in any case, so an instance whose layer no longer
// exists is freed of it too.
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

// --- Pools -----------------------------------------------------------------------------------

void Layer_InitPools()
{
    // Later calls return here, so building further rooms neither deletes a script instance in use
    // nor resets the global tile mask again.
    if (PoolsReady) return;
    PoolsReady = true;
    Layer_DeleteScriptInstance();
    Tilemap_ResetGlobalMask();
}

CLayerParticleElement* Layer_NewParticleSystemElement()
{
    return ParticlePool().Take();
}
CLayerBackgroundElement* Layer_NewBackgroundElement()
{
    // The settings are a separate heap object owned by the element. Layer_FreeElement deletes
    // them, so code that copies a background must copy what settings points to and not the
    // pointer.
    CLayerBackgroundElement* e = BackgroundPool().Take();
    e->settings = new CLayerBackgroundSettings();
    return e;
}
CLayerInstanceElement* Layer_NewInstanceElement()
{
    return InstancePool().Take();
}
CLayerSpriteElement* Layer_NewSpriteElement()
{
    return SpritePool().Take();
}
CLayerTilemapElement* Layer_NewTilemapElement()
{
    return TilemapPool().Take();
}
CLayerTileElement* Layer_NewTileElement()
{
    return TilePool().Take();
}

// Sends the record back to the pool its type names, so type must match the class the element was
// made as. It does not unlink: the element must already be off its layer and out of the room's
// maps, or they would go on pointing at a record that can be handed out again.
void Layer_FreeElement(CLayerElementBase* e)
{
    if (!e) return;
    switch (e->type)
    {
    case LAYER_ELEMENT_BACKGROUND:
    {
        auto* bg = static_cast<CLayerBackgroundElement*>(e);
        delete bg->settings;
        bg->settings = nullptr;
        BackgroundPool().Give(bg);
        break;
    }
    case LAYER_ELEMENT_INSTANCE:
        InstancePool().Give(static_cast<CLayerInstanceElement*>(e));
        break;
    case LAYER_ELEMENT_SPRITE:
        SpritePool().Give(static_cast<CLayerSpriteElement*>(e));
        break;
    case LAYER_ELEMENT_TILEMAP:
    {
        auto* tm = static_cast<CLayerTilemapElement*>(e);
        // Cells go back to MemoryManager before the record is reset. A grid lying inside the game
        // data is left alone, as with layer names.
        if (tm->cells && !Layer_InGameData(tm->cells)) MemoryManager::Free(tm->cells);
        tm->cells = nullptr;
        TilemapPool().Give(tm);
        break;
    }
    case LAYER_ELEMENT_PARTICLE:
        ParticlePool().Give(static_cast<CLayerParticleElement*>(e));
        break;
    case LAYER_ELEMENT_TILE:
        TilePool().Give(static_cast<CLayerTileElement*>(e));
        break;
    default:
        break; // not a pooled kind: left alone
    }
}

// --- Rooms -----------------------------------------------------------------------------------

CLayer* Room_FindLayerById(CRoom* room, int32_t id)
{
    return room ? room->layers.layerIds.Find(id) : nullptr;
}

// Ignores case and returns the first match in list order, so of two layers with equal names the
// one with the smaller depth is found. Layers without a name are passed over.
CLayer* Room_FindLayerByName(CRoom* room, const char* name)
{
    if (!room || !name) return nullptr;
    for (CLayer* l = room->layers.first; l; l = l->next)
        if (l->name && strcasecmp(l->name, name) == 0) return l;
    return nullptr;
}

CLayer* Room_FindLayerAtDepth(CRoom* room, int32_t depth, bool managedOnly)
{
    if (!room) return nullptr;
    for (CLayer* l = room->layers.first; l; l = l->next)
    {
        // The list is kept in ascending depth, so once a deeper layer is met no match can follow.
        // Looking for 10 among 0, 5, 20 stops at 20.
        if (l->depth > depth) break;
        if (l->depth == depth && (!managedOnly || l->managed)) return l;
    }
    return nullptr;
}

// Finds an element in any layer of the room. The last element found is remembered, so a run of
// calls on one element skips the map.
CLayerElementBase* Room_FindLayerElement(CRoom* room, int32_t elementId, CLayer** layerOut)
{
    if (layerOut) *layerOut = nullptr;
    if (!room) return nullptr;
    RoomLayerState& s = room->layers;
    // This shortcut is sound only while lastHit names an element of this room.
    // Layer_RemoveElement, DropInstanceElement and Room_DestroyLayers therefore clear it before
    // the record goes back to the pool or when the room is emptied; new removal code must do the
    // same.
    CLayerElementBase* e = s.lastHit;
    if (!e || e->id != elementId)
    {
        e = s.elementIds.Find(elementId);
        if (!e) return nullptr;
        s.lastHit = e;
    }
    if (layerOut) *layerOut = e->layer;
    return e;
}

// Looks up by instance id and needs no live instance, so it also works for stored rooms, whose
// elements are not bound. Gives -1 when the room has no element for that id.
int32_t Room_GetInstanceLayerId(CRoom* room, int32_t instanceId)
{
    if (!room) return -1;
    CLayerInstanceElement* e = room->layers.instanceElements.Find(instanceId);
    return e && e->layer ? e->layer->id : -1;
}

void Room_InsertLayer(CRoom* room, CLayer* layer)
{
    if (!room || !layer) return;
    RoomLayerState& s = room->layers;
    CLayer* before = s.first;
    // Equal depths are passed as well, so a new layer goes behind those already at its depth.
    // Inserting depth 10 into 0, 10, 20 gives 0, 10, new 10, 20. With no deeper layer, before ends
    // as null and the layer becomes the last.
    while (before && before->depth <= layer->depth)
        before = before->next;
    layer->next = before;
    layer->prev = before ? before->prev : s.last;
    if (layer->prev)
        layer->prev->next = layer;
    else
        s.first = layer;
    if (before)
        before->prev = layer;
    else
        s.last = layer;
    ++s.count;
    // Registers the layer under its id, so both the id and the depth must be set before this
    // function is called.
    s.layerIds.Insert(layer->id, layer);
}

// Destroys the layer along with the live instances bound to its elements, whose destroy events run
// on the way.
void Room_DestroyLayer(CRoom* room, int32_t layerId)
{
    CLayer* layer = Room_FindLayerById(room, layerId);
    if (!layer || layer->beingDestroyed) return;
    // Set before any event can run. Game code in a destroy event may ask for this same layer to be
    // destroyed; that inner call then returns at once, and the record is released only by the
    // outer one.
    layer->beingDestroyed = 1;
    // Reads first anew each time round and keeps no next pointer, because the events behind a
    // removal may take other elements off the layer as well.
    while (layer->first)
        Layer_RemoveElement(room, layer, layer->first, true);
    UnlinkLayer(room, layer);
    room->layers.layerIds.Erase(layer->id);
    ReleaseLayer(layer);
}

// Empties the room without destroying instances, so no destroy events run. Bound instances are
// only taken off their layers by Layer_ResetElement.
void Room_DestroyLayers(CRoom* room)
{
    if (!room) return;
    RoomLayerState& s = room->layers;
    while (CLayer* layer = s.first)
    {
        while (layer->first)
            Layer_RemoveElement(room, layer, layer->first, false);
        UnlinkLayer(room, layer);
        ReleaseLayer(layer);
    }
    s.lastHit = nullptr;
    // The layers released above were not erased from this map one by one; freeing the three maps
    // as a whole drops those entries.
    s.layerIds.Free();
    s.elementIds.Free();
    s.instanceElements.Free();
}

// The layer is found through the element, so the caller needs only the element id. An unknown id
// changes nothing. A named layer is kept even when it ends up empty.
void Room_RemoveLayerElement(CRoom* room, int32_t elementId, bool destroyEmptyManaged, bool destroyInstance)
{
    CLayer* layer = nullptr;
    CLayerElementBase* e = Room_FindLayerElement(room, elementId, &layer);
    if (!e || !layer) return;
    Layer_RemoveElement(room, layer, e, destroyInstance);
    if (destroyEmptyManaged && layer->managed && layer->elementCount == 0) Room_DestroyLayer(room, layer->id);
}

// --- Layers ----------------------------------------------------------------------------------

CLayer* Layer_Create(CRoom* room, int32_t depth, const char* name)
{
    if (!room) return nullptr;
    CLayer* layer = LayerPool().Take();
    // One more than the larger of the two counters. With 12 as the highest id from game data and 7
    // as the last run-time id, the new layer gets 13 and the next one 14.
    int32_t id = (LayerHighestDataLayerId > LayerLastRuntimeLayerId ? LayerHighestDataLayerId
                                                                    : LayerLastRuntimeLayerId) +
                 1;
    LayerLastRuntimeLayerId = id;
    layer->id = id;
    layer->depth = depth;
    layer->managed = 0;
    if (name) layer->name = CopyText(name);
    // Comes after the id and depth are set, because insertion sorts by depth and files the layer
    // under its id.
    Room_InsertLayer(room, layer);
    return layer;
}

// A managed layer exists only to hold instances placed by depth. It starts without a name, and the
// functions that take an instance off a layer destroy it once its last element is gone.
CLayer* Layer_CreateManaged(CRoom* room, int32_t depth)
{
    CLayer* layer = Layer_Create(room, depth, nullptr);
    if (layer) layer->managed = 1;
    return layer;
}

CLayer* Layer_CreateWithDefaultName(CRoom* room, int32_t depth, const char* name)
{
    CLayer* layer = Layer_Create(room, depth, name);
    if (layer && !name)
    {
        char text[32];
        // The id is written in hexadecimal: layer 26 becomes "_layer_1a". The longest result is 7
        // characters, 8 digits and the terminator, 16 bytes in all, so the buffer cannot cut it
        // short.
        std::snprintf(text, sizeof text, "_layer_%x", static_cast<unsigned>(layer->id));
        layer->name = CopyText(text);
    }
    return layer;
}

void Layer_SetName(CLayer* layer, const char* name)
{
    if (!layer) return;
    char* copy = name ? CopyText(name) : nullptr; // before freeing: name may be the old one
    FreeLayerName(layer);
    layer->name = copy;
}

// Gives the element its id, links it and returns the id. On -1 nothing was linked and the element
// still belongs to the caller. With init false the element stays not ready, which is what a stored
// room needs until Room_BindLayers runs on its copy.
int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool init)
{
    if (!room || !layer || !element) return -1;
    // The id comes before linking, since Layer_LinkElement files the element in the room's map
    // under it.
    element->id = LayerElementIdCounter++;
    Layer_LinkElement(room, layer, element, false);
    if (init) Layer_InitElement(room, layer, element);
    return element->id;
}

// With managed set, only a managed layer at that exact depth is used, and one is made when there
// is none. Without it any layer at the depth will do, but none is created and -1 comes back.
int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElementBase* element, bool init,
                                bool managed)
{
    if (!room || !element) return -1;
    CLayer* layer = Room_FindLayerAtDepth(room, depth, managed);
    if (!layer)
    {
        if (!managed) return -1;
        layer = Layer_CreateManaged(room, depth);
    }
    return Layer_AddElement(room, layer, element, init);
}

// Keeps the order that other code here relies on: active instances first, then the other elements,
// deactivated instances at the end. It also files the element by id, and an instance element by
// instance id too, so both ids must be set beforehand.
void Layer_LinkElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool atEnd)
{
    if (!room || !layer || !element) return;
    // The element's id is given before it is linked, and a move links it into another layer:
    // kept pixel look-ups test neither, the placement count tells them.
    Tilemap_TouchPlacement();
    if (atEnd)
        LinkAfter(layer, layer->last, element);
    else if (element->type == LAYER_ELEMENT_INSTANCE)
        LinkAfter(layer, nullptr, element);
    else
    {
        // Walks over the leading run of active instances and links behind it. With active
        // instances A and B followed by a sprite, a new tile gives A, B, tile, sprite. When no
        // bound active instance leads the list, the element goes to the very front.
        CLayerElementBase* after = nullptr;
        for (CLayerElementBase* e = layer->first; e && InstanceBoundAndActive(e); e = e->next)
            after = e;
        LinkAfter(layer, after, element);
    }
    element->layer = layer;
    room->layers.elementIds.Insert(element->id, element);
    if (element->type == LAYER_ELEMENT_INSTANCE)
    {
        auto* ie = static_cast<CLayerInstanceElement*>(element);
        room->layers.instanceElements.Insert(ie->instanceId, ie);
    }
}

void Layer_InitElement(CRoom* room, CLayer* layer, CLayerElementBase* element)
{
    // Does nothing for an element that is already ready, so a repeated call cannot bind an
    // instance twice.
    if (!element || element->ready || element->type < 1 || element->type > 7) return;
    if (element->type == LAYER_ELEMENT_INSTANCE)
    {
        // Binding belongs to the room-layer code; until it is installed the element stays
        // unbound.
        if (RoomLayers.bindInstanceElement)
            RoomLayers.bindInstanceElement(room, layer, static_cast<CLayerInstanceElement*>(element));
        return;
    }
    element->ready = 1;
}

// Puts an element back to unbound and not ready while leaving it in its list and maps, so that
// Room_BindLayers can bind it again later from its instance id.
void Layer_ResetElement(CLayerElementBase* element)
{
    if (!element) return;
    if (element->type == LAYER_ELEMENT_INSTANCE)
    {
        auto* ie = static_cast<CLayerInstanceElement*>(element);
        // Only the instance bound to this element leaves its layer. An element of a stored
        // room, or one whose instance was bound to another element, names by id an instance
        // that another element holds: clearing that instance's layer would leave the other
        // element holding it after it is deleted.
        CInstance* inst = Instance_FindByID(ie->instanceId);
        if (inst && inst == ie->instance)
        {
            inst->instFlags &= ~INSTANCE_FLAG_ON_LAYER;
            inst->layer = -1;
        }
        ie->instance = nullptr;
    }
    element->ready = 0;
}

// Removes one element completely: out of the maps, off the list and back into its pool. With
// destroyInstance the bound instance is destroyed too, with its events. Neither element nor, once
// events have run, the layer can be relied on by the caller afterwards.
void Layer_RemoveElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool destroyInstance)
{
    if (!room || !layer || !element) return;
    RoomLayerState& s = room->layers;
    s.elementIds.Erase(element->id);
    // The remembered look-up is dropped together with the map entry; otherwise the next search for
    // this id would return a recycled record.
    if (s.lastHit == element) s.lastHit = nullptr;
    // Only the instance bound to this element is destroyed: an element of a stored room names
    // by id a live instance that belongs to the live room's copy of the layer.
    CInstance* bound = element->type == LAYER_ELEMENT_INSTANCE
                           ? static_cast<CLayerInstanceElement*>(element)->instance
                           : nullptr;
    // Clears the element's instance pointer, which is why bound was read just before. It is needed
    // below to tell whether the live instance with this id really belonged to this element.
    Layer_ResetElement(element);
    CInstance* doomed = nullptr;
    if (element->type == LAYER_ELEMENT_INSTANCE)
    {
        auto* ie = static_cast<CLayerInstanceElement*>(element);
        // Only this element's own entry: another element may name the same instance.
        if (s.instanceElements.Find(ie->instanceId) == ie) s.instanceElements.Erase(ie->instanceId);
        if (destroyInstance)
        {
            CInstance* inst = Instance_FindByID(ie->instanceId);
            // An instance already marked by one of the INSTANCE_FLAGS_NOT_LIVE flags is left out,
            // so removing its element does not start its destruction here.
            if (inst && inst == bound && !(inst->instFlags & INSTANCE_FLAGS_NOT_LIVE)) doomed = inst;
        }
    }
    // The element is off its layer and back in its pool before the instance's destroy and
    // clean-up events run: game code in them may destroy this layer or remove its other
    // elements, and must find neither this element nor a list that still holds it.
    UnlinkElement(layer, element);
    Layer_FreeElement(element);
    if (doomed) Instance_DestroyWithEvents(doomed);
}

// Moves an element between layers of the same room; its id stays the same, so ids held by scripts
// remain good. Moving to the layer it is already on does nothing. The depth of a bound instance is
// not changed here.
void Layer_MoveElement(CRoom* room, CLayerElementBase* element, CLayer* target)
{
    if (!room || !element || !target || element->layer == target) return;
    if (element->layer) UnlinkElement(element->layer, element);
    if (element->type == LAYER_ELEMENT_INSTANCE)
    {
        if (CInstance* inst = static_cast<CLayerInstanceElement*>(element)->instance)
        {
            inst->layer = target->id;
            inst->instFlags |= INSTANCE_FLAG_ON_LAYER;
        }
    }
    Layer_LinkElement(room, target, element, false);
    // Linking put the element at the front, where only active instances belong. The callback sends
    // it to the end if its instance is deactivated.
    if (element->type == LAYER_ELEMENT_INSTANCE && RoomLayers.resortInstanceElement)
        RoomLayers.resortInstanceElement(room, static_cast<CLayerInstanceElement*>(element));
}

CLayerElementBase* Layer_FindElementById(CLayer* layer, int32_t id)
{
    if (!layer) return nullptr;
    for (CLayerElementBase* e = layer->first; e; e = e->next)
        if (e->id == id) return e;
    return nullptr;
}

CLayerElementBase* Layer_FindElementByName(CLayer* layer, const char* name)
{
    if (!layer || !name) return nullptr;
    for (CLayerElementBase* e = layer->first; e; e = e->next)
        if (e->name && strcasecmp(e->name, name) == 0) return e;
    return nullptr;
}

// Restores the rule that deactivated instances close the list, leaving the other elements in their
// order. With active A and C and deactivated b and d, the list A, b, C, d becomes A, C, d, b: d is
// already last and stays, then b is moved behind it.
void Layer_SortDeactivated(CLayer* layer)
{
    if (!layer) return;
    // Walk from the end towards the front; each deactivated one goes to the end. Elements
    // already moved lie behind the walk, so each is visited once.
    CLayerElementBase* e = layer->last;
    // The count taken at the start bounds the walk to one visit per element, whatever is moved
    // meanwhile.
    int32_t left = layer->elementCount;
    while (e && left-- > 0)
    {
        CLayerElementBase* prev = e->prev;
        if (InstanceDeactivated(e) && e != layer->last)
        {
            UnlinkElement(layer, e);
            LinkAfter(layer, layer->last, e);
            // UnlinkElement cleared the field, and LinkAfter does not set it.
            e->layer = layer;
        }
        e = prev;
    }
}

// --- Room layers: building, copying, binding, placing instances, the step update -------------

namespace
{

// The low 24 bits are the blend colour and the top 8 bits the alpha, scaled to 0..1. For
// 0x80FFFFFF the blend is 0xFFFFFF and the alpha is 128 / 255, about 0.502.
void SplitColour(uint32_t colour, int32_t* blend, float* alpha)
{
    *blend = static_cast<int32_t>(colour & 0xFFFFFFu);
    *alpha = static_cast<float>(colour >> 24) / 255.0f;
}

// Adds the layer at the end without looking at its depth, so it keeps the list sorted only when
// layers arrive in ascending order. Room_CopyLayers does that by walking a source list that is
// already sorted.
void AppendLayer(CRoom* room, CLayer* layer)
{
    RoomLayerState& s = room->layers;
    layer->next = nullptr;
    layer->prev = s.last;
    if (s.last)
        s.last->next = layer;
    else
        s.first = layer;
    s.last = layer;
    ++s.count;
    s.layerIds.Insert(layer->id, layer);
}

// Links the layer after `after` (null: at the front) in the room's list.
void LinkLayerAfter(CRoom* room, CLayer* after, CLayer* layer)
{
    // The counterpart of UnlinkLayer for moving a layer: the id map is not touched, because the
    // layer never left it.
    RoomLayerState& s = room->layers;
    layer->prev = after;
    layer->next = after ? after->next : s.first;
    if (layer->next)
        layer->next->prev = layer;
    else
        s.last = layer;
    if (after)
        after->next = layer;
    else
        s.first = layer;
    ++s.count;
}

// Takes an element off its layer and the room's maps and returns it to its pool (the
// instance it names is not touched).
void DropInstanceElement(CRoom* room, CLayerInstanceElement* e)
{
    // Map entries are erased only when they point at this very element. Another element may have
    // been filed under the same instance id, and that entry has to survive.
    RoomLayerState& s = room->layers;
    if (s.elementIds.Find(e->id) == e) s.elementIds.Erase(e->id);
    if (s.instanceElements.Find(e->instanceId) == e) s.instanceElements.Erase(e->instanceId);
    if (s.lastHit == e) s.lastHit = nullptr;
    if (e->layer) UnlinkElement(e->layer, e);
    Layer_FreeElement(e);
}

// Moves an instance element to the end of its list when its instance is deactivated.
void ResortInstanceElement(CRoom* room, CLayerInstanceElement* e)
{
    (void)room;
    CLayer* layer = e ? e->layer : nullptr;
    if (!layer || !e->instance || !(e->instance->instFlags & INSTANCE_FLAG_DEACTIVATED) || e == layer->last)
        return;
    UnlinkElement(layer, e);
    LinkAfter(layer, layer->last, e);
    e->layer = layer;
}

// Number of images to wrap an animation at: 0 when there is no such sprite, and 1 for a skeleton
// sprite, whose numb is not used.
int32_t SpriteImageCount(int32_t index)
{
    const CSprite* sprite = Sprite_Get(index);
    if (!sprite) return 0;
    return sprite->kind == SPRITE_KIND_SKELETON ? 1 : sprite->numb;
}

// Moves an image index on by one step. With speedType 1 the speed is images per step, otherwise
// images per second: speed 15 at 60 steps a second adds 0.25. With 4 images, 3.9 becomes 4.15 and
// wraps to 0.15. One image count at most is added or taken off per call. Without a sprite the
// count is 0, so the index is never wrapped.
float AdvanceImage(float index, float speed, int32_t speedType, int32_t sprite, double stepsPerSecond)
{
    if (speedType == 1)
        index += speed;
    else
        index += static_cast<float>(static_cast<double>(speed) / stepsPerSecond);
    float n = static_cast<float>(SpriteImageCount(sprite));
    if (index >= n)
        index -= n;
    else if (index < 0.0f)
        index += n;
    return index;
}

// Hook adapters for the room and room-layer services.
void AddInstanceService(CRoom* room, int32_t layerId, CInstance* instance)
{
    Layer_AddInstanceToLayer(room, Room_FindLayerById(room, layerId), instance);
}
void RemoveInstanceService(CRoom* room, CInstance* instance)
{
    Layer_RemoveInstanceElement(room, Room_FindLayerById(room, instance->layer), instance);
}
// Tells the caller whether an instance was found: the element becomes ready only when binding
// succeeded.
bool BindInstanceService(CRoom* room, CLayer* layer, CLayerInstanceElement* element)
{
    Layer_BindInstanceElement(room, layer, element);
    return element->ready != 0;
}
int32_t InstanceLayerIdService(CRoom* room, int32_t instanceId)
{
    return Room_GetInstanceLayerId(room, instanceId);
}
// Managed layers give null, since they belong to a depth and have no lasting identity to carry
// into another room. The returned text is the layer's own and is good only while the layer exists
// and keeps that name.
const char* CarriedLayerNameService(CRoom* room, const CInstance* instance)
{
    if (!instance || !(instance->instFlags & INSTANCE_FLAG_ON_LAYER)) return nullptr;
    CLayer* layer = Room_FindLayerById(room, instance->layer);
    return layer && !layer->managed ? layer->name : nullptr;
}
// Finds the named layer or makes one at the given depth; the depth is ignored when the name
// already exists. Without a room the answer is -1.
int32_t LayerForNameService(CRoom* room, const char* name, int32_t depth)
{
    CLayer* layer = Room_FindLayerByName(room, name);
    if (!layer) layer = Layer_Create(room, depth, name);
    return layer ? layer->id : -1;
}
void UpdateLayersService()
{
    Room_UpdateLayers(CurrentRoom);
}
} // namespace

// Turns the layer table of a room into layer and element records. The elements are only linked,
// not bound or made ready, because this is the stored form of the room; Room_BindLayers does the
// rest on the room that runs.
void Room_BuildLayersFromGameData(CRoom* room)
{
    if (!room) return;
    Layer_InitPools();
    for (uint32_t i = 0; i < room->layerCount; ++i)
    {
        RoomLayerRecord rec;
        if (!RoomLayers_Get(room, i, &rec)) break; // the loader has checked the table
        CLayer* layer = LayerPool().Take();
        layer->id = rec.id;
        layer->depth = rec.depth;
        layer->xoffset = rec.xOffset;
        layer->yoffset = rec.yOffset;
        layer->hspeed = rec.hSpeed;
        layer->vspeed = rec.vSpeed;
        layer->visible = rec.visible ? 1 : 0;
        layer->name = const_cast<char*>(rec.name); // inside the game data: never freed
        switch (rec.kind)
        {
        case ROOM_LAYER_BACKGROUND:
        {
            CLayerBackgroundElement* e = Layer_NewBackgroundElement();
            CLayerBackgroundSettings& s = *e->settings;
            const RoomLayerBackground& b = rec.background;
            s = CLayerBackgroundSettings{};
            s.visible = b.visible ? 1 : 0;
            s.flag2 = b.flag2 ? 1 : 0;
            s.spriteIndex = b.sprite;
            s.htiled = b.htiled ? 1 : 0;
            s.vtiled = b.vtiled ? 1 : 0;
            s.stretch = b.stretch ? 1 : 0;
            // The table gives no scale for a background, so it starts unscaled.
            s.xscale = s.yscale = 1.0f;
            SplitColour(b.colour, &s.blend, &s.alpha);
            s.imageIndex = b.imageIndex;
            s.imageSpeed = b.imageSpeed;
            s.speedType = b.speedType;
            e->name = rec.name;
            Layer_AddElement(room, layer, e, false);
            break;
        }
        case ROOM_LAYER_INSTANCES:
            for (uint32_t k = 0; k < rec.instanceCount; ++k)
            {
                int32_t id = -1;
                if (!RoomLayers_InstanceId(rec, k, &id)) break;
                CLayerInstanceElement* e = Layer_NewInstanceElement();
                e->instanceId = id;
                // Same steps as Layer_AddElement without initialisation: first the id, then the
                // link that files it. The instance id is set before both, because linking files
                // the element under that too.
                e->id = LayerElementIdCounter++;
                Layer_LinkElement(room, layer, e, false);
            }
            break;
        case ROOM_LAYER_ASSETS:
            for (uint32_t k = 0; k < rec.tileCount; ++k)
            {
                RoomLayerTile t;
                if (!RoomLayers_Tile(rec, k, &t)) break;
                CLayerTileElement* e = Layer_NewTileElement();
                e->visible = 1;
                e->x = static_cast<float>(t.x);
                e->y = static_cast<float>(t.y);
                e->spriteIndex = t.sprite;
                e->sourceLeft = t.left;
                e->sourceTop = t.top;
                e->width = t.width;
                e->height = t.height;
                e->xscale = t.xscale;
                e->yscale = t.yscale;
                SplitColour(t.colour, &e->blend, &e->alpha);
                e->unused = 0.0f;
                e->name = nullptr;
                Layer_AddElement(room, layer, e, false);
            }
            for (uint32_t k = 0; k < rec.spriteCount; ++k)
            {
                RoomLayerSprite sp;
                if (!RoomLayers_Sprite(rec, k, &sp)) break;
                CLayerSpriteElement* e = Layer_NewSpriteElement();
                e->name = sp.name;
                e->spriteIndex = sp.sprite;
                e->x = static_cast<float>(sp.x);
                e->y = static_cast<float>(sp.y);
                e->xscale = sp.xscale;
                e->yscale = sp.yscale;
                SplitColour(sp.colour, &e->blend, &e->alpha);
                e->imageSpeed = sp.imageSpeed;
                e->speedType = sp.speedType;
                e->imageIndex = sp.imageIndex;
                e->angle = sp.angle;
                e->id = LayerElementIdCounter++;
                Layer_LinkElement(room, layer, e, false);
            }
            break;
        // The grid size comes from the table; a width or height of 0 or less yields an element
        // without cells.
        case ROOM_LAYER_TILEMAP:
        {
            CLayerTilemapElement* e = Layer_NewTilemapElement();
            e->tileSet = rec.tileSet;
            e->width = rec.tilemapWidth;
            e->height = rec.tilemapHeight;
            e->x = e->y = 0.0f;
            e->name = rec.name;
            // Both sides are widened before the multiplication. A grid of 70000 by 70000 has 4.9
            // billion cells, more than a 32-bit product can hold.
            size_t n = rec.tilemapWidth > 0 && rec.tilemapHeight > 0
                           ? static_cast<size_t>(rec.tilemapWidth) * static_cast<size_t>(rec.tilemapHeight)
                           : 0;
            if (n > 0)
            {
                // A copy: the cells in the file need not be 4-byte aligned, and reads of the
                // grid go through plain uint32 loads.
                e->cells = static_cast<uint32_t*>(MemoryManager::Alloc(n * 4, __FILE__, __LINE__, true));
                for (size_t k = 0; k < n; ++k)
                    if (!RoomLayers_Cell(rec, static_cast<uint32_t>(k), &e->cells[k])) e->cells[k] = 0;
            }
            Layer_AddElement(room, layer, e, false);
            break;
        }
        default:
            break; // an unknown kind: a layer without elements
        }
        Room_InsertLayer(room, layer);
        // Raised over every room that is built, so that ids made later by Layer_Create lie above
        // all ids seen in the data.
        if (rec.id > LayerHighestDataLayerId) LayerHighestDataLayerId = rec.id;
    }
}

// Replaces the room's layers with copies of the source's. Layer, element and instance ids are
// kept, so ids known from the source hold in the copy, but no element is bound to an instance yet.
// A null source leaves the room without layers.
void Room_CopyLayers(CRoom* room, const CRoom* source)
{
    if (!room) return;
    Room_DestroyLayers(room);
    if (!source || source == room) return;
    for (const CLayer* from = source->layers.first; from; from = from->next)
    {
        CLayer* layer = LayerPool().Take();
        layer->id = from->id;
        layer->depth = from->depth;
        layer->xoffset = from->xoffset;
        layer->yoffset = from->yoffset;
        layer->hspeed = from->hspeed;
        layer->vspeed = from->vspeed;
        layer->visible = from->visible;
        layer->beginScript = from->beginScript;
        layer->endScript = from->endScript;
        layer->shader = from->shader;
        // A copied layer is not managed, whatever the source was, so it is not destroyed when its
        // last instance leaves.
        layer->managed = 0;
        if (layer->beginScript != -1 || layer->endScript != -1) Layer_EnsureScriptInstance();
        // A name inside the game data can be shared, as nobody frees it. A name on the heap
        // belongs to the source layer and needs its own copy, or both layers would free the same
        // block.
        layer->name = !from->name || Layer_InGameData(from->name) ? from->name : CopyText(from->name);
        for (const CLayerElementBase* e = from->first; e; e = e->next)
        {
            CLayerElementBase* copy = nullptr;
            switch (e->type)
            {
            case LAYER_ELEMENT_BACKGROUND:
            {
                auto* src = static_cast<const CLayerBackgroundElement*>(e);
                // A background without settings has nothing to show and is left out of the copy.
                if (!src->settings) break;
                CLayerBackgroundElement* c = Layer_NewBackgroundElement();
                *c->settings = *src->settings;
                copy = c;
                break;
            }
            case LAYER_ELEMENT_INSTANCE:
            {
                CLayerInstanceElement* c = Layer_NewInstanceElement();
                // Only the id is taken. The instance pointer stays null until binding, even when
                // the source element was bound.
                c->instanceId = static_cast<const CLayerInstanceElement*>(e)->instanceId;
                copy = c;
                break;
            }
            case LAYER_ELEMENT_SPRITE:
            {
                CLayerSpriteElement* c = Layer_NewSpriteElement();
                *c = *static_cast<const CLayerSpriteElement*>(e);
                copy = c;
                break;
            }
            case LAYER_ELEMENT_TILEMAP:
            {
                auto* src = static_cast<const CLayerTilemapElement*>(e);
                CLayerTilemapElement* c = Layer_NewTilemapElement();
                c->tileSet = src->tileSet;
                c->x = src->x;
                c->y = src->y;
                c->width = src->width;
                c->height = src->height;
                c->frameTime = src->frameTime;
                // The mask is set to this fixed value and not taken from the source, unlike the
                // other tilemap fields.
                c->mask = 0x7FFFFFFF;
                if (src->cells && src->width > 0 && src->height > 0)
                {
                    size_t n = static_cast<size_t>(src->width) * static_cast<size_t>(src->height);
                    c->cells = static_cast<uint32_t*>(MemoryManager::Alloc(n * 4, __FILE__, __LINE__, false));
                    // Each tilemap has its own grid, so changing cells in the running room leaves
                    // the stored room as it was.
                    std::memcpy(c->cells, src->cells, n * 4);
                }
                copy = c;
                break;
            }
            case LAYER_ELEMENT_PARTICLE:
            {
                CLayerParticleElement* c = Layer_NewParticleSystemElement();
                c->systemIndex = static_cast<const CLayerParticleElement*>(e)->systemIndex;
                copy = c;
                break;
            }
            case LAYER_ELEMENT_TILE:
            {
                CLayerTileElement* c = Layer_NewTileElement();
                *c = *static_cast<const CLayerTileElement*>(e);
                copy = c;
                break;
            }
            default:
                break;
            }
            if (!copy) continue;
            // The common head is the copy's own: unlinked, unbound, not ready.
            copy->id = e->id;
            copy->name = e->name;
            copy->ready = 0;
            copy->layer = nullptr;
            copy->next = copy->prev = nullptr;
            // No copy is bound yet, so each one goes to the front and the order is reversed:
            // source 3, 2, 1 gives 1, 2, 3. Room_BuildLayersFromGameData links the same way, so
            // copying a freshly built room brings back the order of the table.
            Layer_LinkElement(room, layer, copy, false);
        }
        AppendLayer(room, layer);
    }
}

// Joins an element to the live instance its id names. When no such instance exists the element
// stays unbound and not ready, and can be tried again later. The instance takes the layer's id but
// keeps its own depth.
void Layer_BindInstanceElement(CRoom* room, CLayer* layer, CLayerInstanceElement* element)
{
    if (!room || !layer || !element) return;
    CInstance* instance = Instance_FindByID(element->instanceId);
    if (!instance) return;
    // The instance may already be held by another element of this room. That element is dropped
    // first, so an instance is never shown by two elements at once.
    if ((instance->instFlags & INSTANCE_FLAG_ON_LAYER) && instance->layer != -1)
    {
        CLayer* other = nullptr;
        for (CLayer* l = room->layers.first; l && !other; l = l->next)
            if (l->id == instance->layer) other = l;
        if (other)
        {
            for (CLayerElementBase* e = other->first; e; e = e->next)
            {
                if (e == element || e->type != LAYER_ELEMENT_INSTANCE) continue;
                auto* ie = static_cast<CLayerInstanceElement*>(e);
                if (ie->instance != instance) continue;
                // The old element leaves its list and both maps, so no look-up reaches
                // the pooled record.
                DropInstanceElement(room, ie);
                break;
            }
        }
    }
    element->instance = instance;
    // Comes after the drop, which may just have erased the entry filed under this instance id.
    room->layers.instanceElements.Insert(element->instanceId, element);
    instance->instFlags |= INSTANCE_FLAG_ON_LAYER;
    instance->layer = layer->id;
    element->ready = 1;
}

// Makes a room's layers live in three passes: bind the elements that name instances, give each
// remaining instance a layer, then sort. The second pass depends on the first, because binding
// sets the flag that makes Layer_AddInstance skip an instance.
void Room_BindLayers(CRoom* room)
{
    if (!room || !Runner.version2Data) return;
    for (CLayer* layer = room->layers.first; layer; layer = layer->next)
    {
        for (CLayerElementBase* e = layer->first; e;)
        {
            CLayerElementBase* next = e->next;
            if (!e->ready)
            {
                if (e->type == LAYER_ELEMENT_INSTANCE)
                    Layer_BindInstanceElement(room, layer, static_cast<CLayerInstanceElement*>(e));
                else
                    e->ready = 1;
            }
            e = next;
        }
    }
    // Both lists are covered, so instances deactivated at this point get a layer as well.
    InstanceList* lists[] = {room->ActiveList(), room->DeactivatedList()};
    for (InstanceList* list : lists)
        for (CInstance* instance = list->first; instance; instance = instance->listNext)
            Layer_AddInstance(room, instance);
    // Done last, because binding leaves an element where it stood even when its instance is
    // deactivated, and later walks stop at the first deactivated one.
    for (CLayer* layer = room->layers.first; layer; layer = layer->next)
        Layer_SortDeactivated(layer);
}

// Takes all instances off their layers but keeps layers and elements, which still name the
// instances by id, so the room can be bound again.
void Room_UnbindLayers(CRoom* room)
{
    if (!room) return;
    for (CLayer* layer = room->layers.first; layer; layer = layer->next)
        for (CLayerElementBase* e = layer->first; e; e = e->next)
            Layer_ResetElement(e);
    Layer_DeleteScriptInstance();
}

// Changes a layer's depth and moves it to keep the list sorted; returns the depth, or -1 without a
// room or layer. With merge, a managed layer that moves to a greater depth can be absorbed by a
// managed layer already there. Its record is then released, so the caller must not use the pointer
// after such a call.
int32_t Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool merge)
{
    if (!room || !layer) return -1;
    if (layer->depth == depth) return depth;
    int32_t old = layer->depth;
    layer->depth = depth;
    if (depth < old)
    {
        CLayer* stop = layer->prev;
        // Going to a smaller depth, the walk passes layers of equal depth too, so the layer lands
        // in front of them. In 0, 10, 20, 30, setting 30 to 10 stops at 0 and gives 0, 10 (moved),
        // 10, 20.
        while (stop && !(stop->depth < depth))
            stop = stop->prev;
        // The neighbour in front is already shallower, or there is none, so the place is right as
        // it is.
        if (stop == layer->prev) return depth;
        UnlinkLayer(room, layer);
        LinkLayerAfter(room, stop, layer);
        return depth;
    }
    // Going to a greater depth, the layer lands behind its equals: it is linked just before the
    // first deeper layer. In 0, 10, 20, 30, setting 0 to 20 gives 10, 20, 20 (moved), 30.
    for (CLayer* l = layer->next; l; l = l->next)
    {
        if (l->depth > depth)
        {
            if (l == layer->next) return depth;
            UnlinkLayer(room, layer);
            // l->prev is read after the unlinking, so it cannot be the layer that is being moved.
            LinkLayerAfter(room, l->prev, layer);
            return depth;
        }
        if (l->depth == depth && merge && l->managed && layer->managed)
        {
            // Every element and bound instance is pointed at the surviving layer before the lists
            // are joined. The element maps need no change, since element and instance ids stay the
            // same.
            for (CLayerElementBase* e = layer->first; e; e = e->next)
            {
                e->layer = l;
                if (e->type == LAYER_ELEMENT_INSTANCE)
                    if (CInstance* inst = static_cast<CLayerInstanceElement*>(e)->instance)
                        inst->layer = l->id;
            }
            if (layer->first)
            {
                layer->first->prev = l->last;
                if (l->last)
                    l->last->next = layer->first;
                else
                    l->first = layer->first;
                l->last = layer->last;
                l->elementCount += layer->elementCount;
            }
            // The elements now belong to the other layer, so this one is emptied before its record
            // is released.
            layer->first = layer->last = nullptr;
            layer->elementCount = 0;
            // Joining can leave active instances behind deactivated ones. A, b joined with C, d
            // gives A, b, C, d with b and d deactivated, and sorting makes it A, C, d, b.
            Layer_SortDeactivated(l);
            UnlinkLayer(room, layer);
            if (room->layers.layerIds.Find(layer->id) == layer) room->layers.layerIds.Erase(layer->id);
            ReleaseLayer(layer);
            return depth;
        }
    }
    // The walk found no deeper layer, so the layer belongs at the end, unless it is there already.
    if (layer != room->layers.last)
    {
        UnlinkLayer(room, layer);
        LinkLayerAfter(room, room->layers.last, layer);
    }
    return depth;
}

// Finds a layer for an instance that is on none. The layer its id names is preferred; failing
// that, a managed layer at its depth is used or created. A named layer at the same depth is not
// joined.
void Layer_AddInstance(CRoom* room, CInstance* instance)
{
    if (!room || !instance || !Runner.version2Data || (instance->instFlags & INSTANCE_FLAG_ON_LAYER)) return;
    CLayer* layer = instance->layer != -1 ? Room_FindLayerById(room, instance->layer) : nullptr;
    if (!layer)
    {
        int32_t depth = Real_SaturateToInt32(instance->depth);
        layer = Room_FindLayerAtDepth(room, depth, true);
        if (!layer) layer = Layer_CreateManaged(room, depth);
    }
    Layer_AddInstanceToLayer(room, layer, instance);
}

// Puts an instance on a layer, taking over an unbound element that already names it or making a
// new one. The instance takes the layer's depth. It must not be on a layer already; such a call
// does nothing.
void Layer_AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance)
{
    if (!room || !layer || !instance || (instance->instFlags & INSTANCE_FLAG_ON_LAYER)) return;
    CLayerInstanceElement* e = room->layers.instanceElements.Find(instance->id);
    // The map holds an element bound to an instance although this instance lacks the on-layer
    // flag. A second element would show the instance twice, so the call only reports it.
    if (e && e->instance)
    {
        DebugConsole->Printf("Attempting to add instance %d multiple times to a layer\n", instance->id);
        return;
    }
    bool reused = e && e->layer;
    if (reused && e->layer != layer)
    {
        // The unbound element stands on another layer: it moves to the one asked for, so the
        // instance's layer id and the element's layer agree.
        UnlinkElement(e->layer, e);
        LinkAfter(layer, nullptr, e);
        e->layer = layer;
        Tilemap_TouchPlacement(); // a change of layer, as Layer_LinkElement counts it
    }
    else if (!reused)
    {
        e = Layer_NewInstanceElement();
        // Both ids have to be set before Layer_LinkElement below, which files the element under
        // each of them.
        e->id = LayerElementIdCounter++;
        e->instanceId = instance->id;
    }
    e->instance = instance;
    instance->instFlags |= INSTANCE_FLAG_ON_LAYER;
    instance->layer = layer->id;
    instance->depth = static_cast<float>(layer->depth);
    e->ready = 1;
    if (!reused)
        Layer_LinkElement(room, layer, e, (instance->instFlags & INSTANCE_FLAG_DEACTIVATED) != 0);
    else
        ResortInstanceElement(room, e);
}

// Takes a live instance off its layer. A managed layer left empty is destroyed with it, so the
// caller's layer pointer may no longer be good afterwards.
void Layer_RemoveInstanceElement(CRoom* room, CLayer* layer, CInstance* instance)
{
    if (!room || !layer || !instance || !(instance->instFlags & INSTANCE_FLAG_ON_LAYER)) return;
    CLayerInstanceElement* e = room->layers.instanceElements.Find(instance->id);
    if (!e || !e->layer) return;
    // When element and layer disagree, nothing is changed beyond the message, and the instance
    // keeps its flag and layer id.
    if (e->layer != layer)
    {
        DebugConsole->Printf("Layer system integrity compromised, instance %d not on layer %d\n",
                             instance->id, layer->id);
        return;
    }
    DropInstanceElement(room, e);
    instance->instFlags &= ~INSTANCE_FLAG_ON_LAYER;
    instance->layer = -1;
    if (layer->managed && layer->elementCount == 0) Room_DestroyLayer(room, layer->id);
}

// Works from the id alone, for rooms that are not running. No instance's flag or layer is touched,
// because a live instance with this id may be standing on a layer of the running room.
void Layer_RemoveInstanceById(CRoom* room, CLayer* layer, int32_t instanceId)
{
    if (!room || !layer || instanceId == -1) return;
    CLayerInstanceElement* e = room->layers.instanceElements.Find(instanceId);
    if (!e || !e->layer) return;
    if (e->layer != layer)
    {
        DebugConsole->Printf("Layer system integrity compromised, instance %d not on layer %d\n", instanceId,
                             layer->id);
        return;
    }
    DropInstanceElement(room, e);
    if (layer->managed && layer->elementCount == 0) Room_DestroyLayer(room, layer->id);
}

// Brings layers into line after an instance's depth has changed. Either its whole layer moves with
// it, or the instance leaves and joins a layer at the new depth.
void Layer_InstanceDepthChanged(CRoom* room, CInstance* instance)
{
    if (!room || !instance || !(instance->instFlags & INSTANCE_FLAG_ON_LAYER)) return;
    CLayer* layer = Room_FindLayerById(room, instance->layer);
    if (!layer) return;
    int32_t d = Real_SaturateToInt32(instance->depth);
    if (d == layer->depth) return;
    // An instance alone on a managed layer that moves less than 20 takes the layer along, which
    // saves destroying one layer and making another. From 100 to 105 the layer moves; from 100 to
    // 150 the instance leaves, the emptied layer goes, and a managed layer at 150 is found or
    // made.
    if (std::fabs(static_cast<double>(instance->depth) - static_cast<double>(layer->depth)) < 20.0 &&
        layer->managed && layer->elementCount == 1)
    {
        const CLayerElementBase* only = layer->first;
        if (only && only->type == LAYER_ELEMENT_INSTANCE &&
            static_cast<const CLayerInstanceElement*>(only)->instance == instance)
            Layer_SetDepth(room, layer, d, true);
        return;
    }
    Layer_RemoveInstanceElement(room, layer, instance);
    // Cleared again here because the removal can return early without doing so. Layer_AddInstance
    // skips an instance that still has the flag, and with a layer id left over it would go back to
    // the old layer and not by depth.
    instance->instFlags &= ~INSTANCE_FLAG_ON_LAYER;
    instance->layer = -1;
    Layer_AddInstance(room, instance);
}

// Relinks the element after its instance was activated or deactivated: deactivated to the end,
// active to the front. The maps and the layer stay as they are.
void Layer_InstanceActivationChanged(CRoom* room, CInstance* instance)
{
    if (!room || !instance || !Runner.version2Data || !(instance->instFlags & INSTANCE_FLAG_ON_LAYER)) return;
    CLayer* layer = Room_FindLayerById(room, instance->layer);
    CLayerInstanceElement* e = room->layers.instanceElements.Find(instance->id);
    if (!layer || !e || !e->layer) return;
    CLayer* on = e->layer;
    UnlinkElement(on, e);
    if (instance->instFlags & INSTANCE_FLAG_DEACTIVATED)
        LinkAfter(on, on->last, e);
    else
        LinkAfter(on, nullptr, e);
    e->layer = on;
}

// Advances a room's layers by one step: scrolls the offsets and moves on the animation of
// backgrounds, sprites and tilemaps.
void Room_UpdateLayers(CRoom* room)
{
    if (!room || !Runner.version2Data) return;
    double f = Timing_GetFPS();
    // Written as a negated comparison so that a NaN rate is caught as well as zero and negative
    // ones. The rate divides the per-second speeds, so it must be positive.
    if (!(f > 0.0)) f = 30.0;
    for (CLayer* layer = room->layers.first; layer; layer = layer->next)
    {
        layer->xoffset += layer->hspeed;
        layer->yoffset += layer->vspeed;
        // Layers that stand still do not move the count, so kept pixel look-ups remain usable
        // between steps.
        if (layer->hspeed != 0.0f || layer->vspeed != 0.0f) Tilemap_TouchPlacement();
        for (CLayerElementBase* e = layer->first; e; e = e->next)
        {
            if (e->type == LAYER_ELEMENT_BACKGROUND)
            {
                CLayerBackgroundSettings* s = static_cast<CLayerBackgroundElement*>(e)->settings;
                if (s)
                    s->imageIndex =
                        AdvanceImage(s->imageIndex, s->imageSpeed, s->speedType, s->spriteIndex, f);
            }
            else if (e->type == LAYER_ELEMENT_SPRITE)
            {
                auto* sp = static_cast<CLayerSpriteElement*>(e);
                sp->imageIndex =
                    AdvanceImage(sp->imageIndex, sp->imageSpeed, sp->speedType, sp->spriteIndex, f);
            }
            else if (e->type == LAYER_ELEMENT_TILEMAP)
            {
                auto* tm = static_cast<CLayerTilemapElement*>(e);
                // A tile set whose frame length is 0 does not animate.
                if (const CBackground* set = Background_Data(tm->tileSet))
                    tm->frameTime = Tilemap_AdvanceFrame(set, tm->frameTime, f);
            }
            else if (InstanceDeactivated(e))
            {
                // Deactivated instances close the list, so nothing after this one needs updating.
                // Code that breaks that order would stop animations from running.
                break;
            }
        }
    }
}

// --- Saved games -------------------------------------------------------------------------------

namespace
{
// Element names are not owned by their elements: restored names are kept once each for the
// rest of the run.
const char* KeptName(const char* text)
{
    // A set never moves its strings when others are added, so the returned pointers stay good.
    // Nothing is ever erased from it.
    static std::set<std::string> names;
    return names.insert(text).first->c_str();
}

// Holds one tilemap while the record is being read. The cells sit in a vector, so giving up
// halfway through needs no freeing by hand.
struct SavedTilemap
{
    int32_t tileSet = -1;
    const char* name = nullptr;
    float x = 0.0f, y = 0.0f;
    int32_t width = 0, height = 0;
    float frameTime = 0.0f;
    std::vector<uint32_t> cells;
    uint32_t mask = TILE_DEFAULT_MASK;
};

// Minimum bytes of each saved element (all of its fixed fields; a tilemap's name is at least
// its terminator).
constexpr int64_t SAVED_BACKGROUND_BYTES = 13 * 4;
// Seven 4-byte fields (tile set, x, y, width, height, frame time and mask) and one byte for an
// empty name, 29 in all. A field added to Room_WriteLayer and Room_ReadLayer has to be counted in
// these constants too.
constexpr int64_t SAVED_TILEMAP_BYTES = 7 * 4 + 1;
constexpr int64_t SAVED_SPRITE_BYTES = 10 * 4;
constexpr int64_t SAVED_TILE_BYTES = 13 * 4;
} // namespace

// Can be called whenever a script is set, copied or restored; only the first call creates the
// instance.
void Layer_EnsureScriptInstance()
{
    if (LayerScriptInstance) return;
    LayerScriptInstance = new CInstance(0.0f, 0.0f, 0, -1, false);
    // Objects held only in its variables live as long as it does: the collector roots it.
    ScriptHostInstances[SCRIPT_HOST_LAYER] = LayerScriptInstance;
}

void Layer_DeleteScriptInstance()
{
    // The collector's root is cleared before the delete, so it never points at a deleted instance.
    // Calling this without an instance does no harm, as deleting null does nothing.
    ScriptHostInstances[SCRIPT_HOST_LAYER] = nullptr;
    delete LayerScriptInstance;
    LayerScriptInstance = nullptr;
}

// Writes the layer's own fields, then backgrounds, tilemaps, sprites and tiles, each group led by
// its count. Room_ReadLayer reads in exactly this order, so both must change together. Instance
// and particle elements are not written, nor are element ids.
bool Room_WriteLayer(const CLayer* layer, IBuffer* buffer)
{
    if (!layer || !buffer) return false;
    BufferRecordWriter w(buffer);
    w.Int(layer->id);
    w.Text(layer->name);
    w.Int(layer->depth);
    w.Float(layer->xoffset);
    w.Float(layer->yoffset);
    w.Float(layer->hspeed);
    w.Float(layer->vspeed);
    w.Int(layer->visible ? 1 : 0);
    w.Int(layer->managed ? 1 : 0);
    w.Int(layer->beginScript);
    w.Int(layer->endScript);
    w.Int(layer->shader);
    // Has to count just what the loops below write. Backgrounds without settings are skipped there
    // and so are not counted here; otherwise the reader would take the following fields for a
    // background.
    auto count = [layer](uint32_t kind)
    {
        int32_t n = 0;
        for (const CLayerElementBase* e = layer->first; e; e = e->next)
            if (e->type == kind &&
                (kind != LAYER_ELEMENT_BACKGROUND || static_cast<const CLayerBackgroundElement*>(e)->settings))
                ++n;
        return n;
    };
    w.Int(count(LAYER_ELEMENT_BACKGROUND));
    for (const CLayerElementBase* e = layer->first; e; e = e->next)
    {
        if (e->type != LAYER_ELEMENT_BACKGROUND) continue;
        const CLayerBackgroundSettings* s = static_cast<const CLayerBackgroundElement*>(e)->settings;
        if (!s) continue;
        w.Int(s->visible);
        w.Int(s->flag2);
        w.Int(s->spriteIndex);
        w.Int(s->htiled);
        w.Int(s->vtiled);
        w.Float(s->xscale);
        w.Float(s->yscale);
        w.Int(s->stretch);
        w.Int(s->blend);
        w.Float(s->alpha);
        w.Float(s->imageIndex);
        w.Float(s->imageSpeed);
        w.Int(s->speedType);
    }
    w.Int(count(LAYER_ELEMENT_TILEMAP));
    for (const CLayerElementBase* e = layer->first; e; e = e->next)
    {
        if (e->type != LAYER_ELEMENT_TILEMAP) continue;
        const auto* tm = static_cast<const CLayerTilemapElement*>(e);
        w.Int(tm->tileSet);
        w.Text(tm->name);
        w.Float(tm->x);
        w.Float(tm->y);
        w.Int(tm->width);
        w.Int(tm->height);
        w.Float(tm->frameTime);
        // A size that holds no cells writes none; missing cells are written empty.
        if (tm->width > 0 && tm->height > 0)
        {
            size_t n = static_cast<size_t>(tm->width) * static_cast<size_t>(tm->height);
            // Stops at the first failed write, so a large grid does not go on against a buffer
            // that takes no more.
            for (size_t k = 0; k < n && w.Ok(); ++k)
                w.Uint(tm->cells ? tm->cells[k] : 0u);
        }
        w.Uint(tm->mask);
    }
    w.Int(count(LAYER_ELEMENT_SPRITE));
    for (const CLayerElementBase* e = layer->first; e; e = e->next)
    {
        if (e->type != LAYER_ELEMENT_SPRITE) continue;
        const auto* sp = static_cast<const CLayerSpriteElement*>(e);
        w.Int(sp->spriteIndex);
        w.Float(sp->imageSpeed);
        w.Int(sp->speedType);
        w.Float(sp->xscale);
        w.Float(sp->yscale);
        w.Float(sp->angle);
        w.Uint(static_cast<uint32_t>(sp->blend));
        w.Float(sp->alpha);
        w.Float(sp->x);
        w.Float(sp->y);
    }
    w.Int(count(LAYER_ELEMENT_TILE));
    for (const CLayerElementBase* e = layer->first; e; e = e->next)
    {
        if (e->type != LAYER_ELEMENT_TILE) continue;
        const auto* t = static_cast<const CLayerTileElement*>(e);
        w.Int(t->visible);
        w.Int(t->spriteIndex);
        w.Float(t->x);
        w.Float(t->y);
        w.Int(t->width);
        w.Int(t->height);
        w.Float(t->xscale);
        w.Float(t->yscale);
        w.Float(t->unused);
        w.Uint(static_cast<uint32_t>(t->blend));
        w.Float(t->alpha);
        w.Int(t->sourceLeft);
        w.Int(t->sourceTop);
    }
    return w.Ok();
}

// Restores one layer written by Room_WriteLayer and adds it to the room. False means the record
// could not be read in full, and the room is then unchanged.
bool Room_ReadLayer(CRoom* room, IBuffer* buffer)
{
    if (!room || !buffer) return false;
    // The whole record is read before anything changes.
    BufferRecordReader r(buffer);
    // A plain local used to collect the fields; it is neither pooled nor linked.
    CLayer head;
    head.id = r.Int();
    // Owned from here on: it either passes to the new layer or is freed on the failure path below.
    char* name = r.Text();
    head.depth = r.Int();
    head.xoffset = r.Float();
    head.yoffset = r.Float();
    head.hspeed = r.Float();
    head.vspeed = r.Float();
    head.visible = r.Int() != 0 ? 1 : 0;
    head.managed = r.Int() != 0 ? 1 : 0;
    head.beginScript = r.Int();
    head.endScript = r.Int();
    head.shader = r.Int();

    std::vector<CLayerBackgroundSettings> backgrounds(static_cast<size_t>(r.Count(SAVED_BACKGROUND_BYTES)));
    for (CLayerBackgroundSettings& s : backgrounds)
    {
        s.visible = static_cast<uint8_t>(r.Int() != 0);
        s.flag2 = static_cast<uint8_t>(r.Int() != 0);
        s.spriteIndex = r.Int();
        s.htiled = static_cast<uint8_t>(r.Int() != 0);
        s.vtiled = static_cast<uint8_t>(r.Int() != 0);
        s.xscale = r.Float();
        s.yscale = r.Float();
        s.stretch = static_cast<uint8_t>(r.Int() != 0);
        s.blend = r.Int();
        s.alpha = r.Float();
        s.imageIndex = r.Float();
        s.imageSpeed = r.Float();
        s.speedType = r.Int();
    }
    std::vector<SavedTilemap> tilemaps(static_cast<size_t>(r.Count(SAVED_TILEMAP_BYTES)));
    for (SavedTilemap& t : tilemaps)
    {
        // Once the reader has failed, the remaining tilemaps are left at their defaults; the check
        // after all groups then rejects the record.
        if (!r.Ok()) break;
        t.tileSet = r.Int();
        char* text = r.Text();
        if (text)
        {
            t.name = KeptName(text);
            // The element uses the kept copy, so the text that was read is freed straight away.
            MemoryManager::Free(text);
        }
        t.x = r.Float();
        t.y = r.Float();
        t.width = r.Int();
        t.height = r.Int();
        t.frameTime = r.Float();
        if (t.width > 0 && t.height > 0)
        {
            // Multiplied in 64 bits, so a damaged width and height cannot wrap to a small count
            // that would pass the check below.
            int64_t n = static_cast<int64_t>(t.width) * t.height;
            // The cells must be there before anything is allocated for them.
            if (!r.Fits(n, 4)) r.Fail();
            if (!r.Ok()) break;
            t.cells.resize(static_cast<size_t>(n));
            for (uint32_t& c : t.cells)
                c = r.Uint();
        }
        t.mask = r.Uint();
    }
    std::vector<CLayerSpriteElement> sprites(static_cast<size_t>(r.Count(SAVED_SPRITE_BYTES)));
    for (CLayerSpriteElement& sp : sprites)
    {
        sp.spriteIndex = r.Int();
        sp.imageSpeed = r.Float();
        sp.speedType = r.Int();
        sp.xscale = r.Float();
        sp.yscale = r.Float();
        sp.angle = r.Float();
        sp.blend = static_cast<int32_t>(r.Uint());
        sp.alpha = r.Float();
        sp.x = r.Float();
        sp.y = r.Float();
    }
    std::vector<CLayerTileElement> tiles(static_cast<size_t>(r.Count(SAVED_TILE_BYTES)));
    for (CLayerTileElement& t : tiles)
    {
        t.visible = static_cast<uint8_t>(r.Int() != 0);
        t.spriteIndex = r.Int();
        t.x = r.Float();
        t.y = r.Float();
        t.width = r.Int();
        t.height = r.Int();
        t.xscale = r.Float();
        t.yscale = r.Float();
        t.unused = r.Float();
        t.blend = static_cast<int32_t>(r.Uint());
        t.alpha = r.Float();
        t.sourceLeft = r.Int();
        t.sourceTop = r.Int();
    }
    // One check covers all groups. Nothing has been added to the room yet, so the name is the only
    // thing to free by hand.
    if (!r.Ok())
    {
        if (name) MemoryManager::Free(name);
        return false;
    }

    CLayer* layer = LayerPool().Take();
    layer->id = head.id;
    layer->name = name; // owned
    layer->depth = head.depth;
    layer->xoffset = head.xoffset;
    layer->yoffset = head.yoffset;
    layer->hspeed = head.hspeed;
    layer->vspeed = head.vspeed;
    layer->visible = head.visible;
    layer->managed = head.managed;
    layer->beginScript = head.beginScript;
    layer->endScript = head.endScript;
    layer->shader = head.shader;
    // Restored scripts need the instance they run on, as they do after layer_script_begin or
    // layer_script_end.
    if (layer->beginScript != -1 || layer->endScript != -1) Layer_EnsureScriptInstance();
    // Restored ids are kept; the run-time layer id counter is not advanced by them.
    Room_InsertLayer(room, layer);
    // Backgrounds, tilemaps and sprites are made ready at once only in the running room. In
    // another room they wait for Room_BindLayers.
    const bool live = room == CurrentRoom;
    for (const CLayerBackgroundSettings& s : backgrounds)
    {
        CLayerBackgroundElement* e = Layer_NewBackgroundElement();
        *e->settings = s;
        // Elements get new ids from the counter here, so an element id noted before saving does
        // not name the restored element.
        Layer_AddElement(room, layer, e, live);
    }
    for (SavedTilemap& t : tilemaps)
    {
        CLayerTilemapElement* e = Layer_NewTilemapElement();
        e->tileSet = t.tileSet;
        e->name = t.name;
        e->x = t.x;
        e->y = t.y;
        e->width = t.width;
        e->height = t.height;
        e->frameTime = t.frameTime;
        e->mask = t.mask;
        // Without cells the pointer stays null, which Room_WriteLayer accepts.
        if (!t.cells.empty())
        {
            e->cells = static_cast<uint32_t*>(
                MemoryManager::Alloc(t.cells.size() * sizeof(uint32_t), __FILE__, __LINE__, false));
            std::memcpy(e->cells, t.cells.data(), t.cells.size() * sizeof(uint32_t));
        }
        Layer_AddElement(room, layer, e, live);
    }
    for (const CLayerSpriteElement& sp : sprites)
    {
        CLayerSpriteElement* e = Layer_NewSpriteElement();
        e->spriteIndex = sp.spriteIndex;
        e->imageIndex = 0.0f; // not saved
        e->imageSpeed = sp.imageSpeed;
        e->speedType = sp.speedType;
        e->xscale = sp.xscale;
        e->yscale = sp.yscale;
        e->angle = sp.angle;
        e->blend = sp.blend;
        e->alpha = sp.alpha;
        e->x = sp.x;
        e->y = sp.y;
        Layer_AddElement(room, layer, e, live);
    }
    for (const CLayerTileElement& t : tiles)
    {
        CLayerTileElement* e = Layer_NewTileElement();
        e->visible = t.visible;
        e->spriteIndex = t.spriteIndex;
        e->x = t.x;
        e->y = t.y;
        e->width = t.width;
        e->height = t.height;
        e->xscale = t.xscale;
        e->yscale = t.yscale;
        e->unused = t.unused;
        e->blend = t.blend;
        e->alpha = t.alpha;
        e->sourceLeft = t.sourceLeft;
        e->sourceTop = t.sourceTop;
        Layer_AddElement(room, layer, e, false);
    }
    return true;
}

// Connects this code to the room, instance and main loop code, which reach it through these
// tables. Until it has run, Layer_AddInstance with a layer id places nothing and Layer_InitElement
// leaves instance elements unbound.
void RoomLayers_InstallHooks()
{
    RoomLayers.addInstance = AddInstanceService;
    RoomLayers.removeInstance = RemoveInstanceService;
    RoomLayers.bindInstanceElement = BindInstanceService;
    RoomLayers.resortInstanceElement = ResortInstanceElement;
    RoomHooks.copyLayers = Room_CopyLayers;
    RoomHooks.instanceLayerId = InstanceLayerIdService;
    RoomHooks.bindLayers = Room_BindLayers;
    RoomHooks.unbindLayers = Room_UnbindLayers;
    RoomHooks.carriedLayerName = CarriedLayerNameService;
    RoomHooks.layerForName = LayerForNameService;
    LayerDepthChangedHook = Layer_InstanceDepthChanged;
    Mainloop.updateLayers = UpdateLayersService;
}
