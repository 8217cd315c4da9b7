// Room_Layers: the layers of a room, their elements, the id maps and the record pools.
#include "Files/Room/Room_Layers.h"

#include <cstdio>
#include <strings.h>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Tilemap.h"
#include "Files/Run/Run_Command.h"
#include "Files/Runner/Runner_Form.h"
#include "Platform/MemoryManager.h"

RoomLayerServices RoomLayers;

int32_t LayerElementIdCounter = 0;
int32_t LayerHighestDataLayerId = 0;
int32_t LayerLastRuntimeLayerId = 0;
int32_t LayerTargetRoom = -1;
bool LayerForceDrawDepth = false;
float LayerForcedDrawDepth = 0.0f;
CInstance* LayerScriptInstance = nullptr;

namespace
{
// A free list of records. An empty pool allocates a batch and doubles the next batch; records
// are reset to their defaults when returned and never freed while the process runs (the
// batches stay listed, so they remain reachable).
template <typename T> class RecordPool
{
  public:
    explicit RecordPool(size_t firstBatch) : batch(firstBatch) {}
    T* Take()
    {
        if (!free) Refill();
        T* record = free;
        free = static_cast<T*>(record->next);
        record->next = nullptr;
        return record;
    }
    void Give(T* record)
    {
        *record = T{};
        record->next = free;
        free = record;
    }

  private:
    T* free = nullptr;
    size_t batch;
    std::vector<T*> blocks;
    void Refill()
    {
        T* block = new T[batch];
        blocks.push_back(block);
        for (size_t i = batch; i-- > 0;)
        {
            block[i].next = free;
            free = &block[i];
        }
        batch *= 2;
    }
};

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
    static RecordPool<CLayerTileElement> pool(1024);
    return pool;
}

bool PoolsReady = false;

char* CopyText(const char* text)
{
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(MemoryManager::Alloc(n, __FILE__, __LINE__, false));
    std::memcpy(copy, text, n);
    return copy;
}

void FreeLayerName(CLayer* layer)
{
    if (layer->name && !Layer_InGameData(layer->name)) MemoryManager::Free(layer->name);
    layer->name = nullptr;
}

bool InstanceBoundAndActive(const CLayerElementBase* e)
{
    if (e->type != LAYER_ELEMENT_INSTANCE) return false;
    const CInstance* inst = static_cast<const CLayerInstanceElement*>(e)->instance;
    return inst && !(inst->instFlags & INSTANCE_FLAG_DEACTIVATED);
}

bool InstanceDeactivated(const CLayerElementBase* e)
{
    if (e->type != LAYER_ELEMENT_INSTANCE) return false;
    const CInstance* inst = static_cast<const CLayerInstanceElement*>(e)->instance;
    return inst && (inst->instFlags & INSTANCE_FLAG_DEACTIVATED);
}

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

void ReleaseLayer(CLayer* layer)
{
    FreeLayerName(layer);
    LayerPool().Give(layer);
}
} // namespace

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
    bool isMarked = false;
    bool found = false;
    if (room && RoomLayers.find)
        found = RoomLayers.find(room, layerId, &isMarked);
    else if (CLayer* layer = Room_FindLayerById(room, layerId))
    {
        found = true;
        isMarked = layer->beingDestroyed != 0;
    }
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

// --- Pools -----------------------------------------------------------------------------------

void Layer_InitPools()
{
    if (PoolsReady) return;
    PoolsReady = true;
    delete LayerScriptInstance;
    LayerScriptInstance = nullptr;
    Tilemap_ResetGlobalMask();
}

CLayerParticleElement* Layer_NewParticleSystemElement()
{
    return ParticlePool().Take();
}
CLayerBackgroundElement* Layer_NewBackgroundElement()
{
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
        if (l->depth > depth) break;
        if (l->depth == depth && (!managedOnly || l->managed)) return l;
    }
    return nullptr;
}

CLayerElementBase* Room_FindLayerElement(CRoom* room, int32_t elementId, CLayer** layerOut)
{
    if (layerOut) *layerOut = nullptr;
    if (!room) return nullptr;
    RoomLayerState& s = room->layers;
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
    s.layerIds.Insert(layer->id, layer);
}

void Room_DestroyLayer(CRoom* room, int32_t layerId)
{
    CLayer* layer = Room_FindLayerById(room, layerId);
    if (!layer || layer->beingDestroyed) return;
    layer->beingDestroyed = 1;
    while (layer->first)
        Layer_RemoveElement(room, layer, layer->first, true);
    UnlinkLayer(room, layer);
    room->layers.layerIds.Erase(layer->id);
    ReleaseLayer(layer);
}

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
    s.layerIds.Free();
    s.elementIds.Free();
    s.instanceElements.Free();
}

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
    int32_t id = (LayerHighestDataLayerId > LayerLastRuntimeLayerId ? LayerHighestDataLayerId
                                                                    : LayerLastRuntimeLayerId) +
                 1;
    LayerLastRuntimeLayerId = id;
    layer->id = id;
    layer->depth = depth;
    layer->managed = 0;
    if (name) layer->name = CopyText(name);
    Room_InsertLayer(room, layer);
    return layer;
}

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

int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool init)
{
    if (!room || !layer || !element) return -1;
    element->id = LayerElementIdCounter++;
    Layer_LinkElement(room, layer, element, false);
    if (init) Layer_InitElement(room, layer, element);
    return element->id;
}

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

void Layer_LinkElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool atEnd)
{
    if (!room || !layer || !element) return;
    if (atEnd)
        LinkAfter(layer, layer->last, element);
    else if (element->type == LAYER_ELEMENT_INSTANCE)
        LinkAfter(layer, nullptr, element);
    else
    {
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

void Layer_ResetElement(CLayerElementBase* element)
{
    if (!element) return;
    if (element->type == LAYER_ELEMENT_INSTANCE)
    {
        auto* ie = static_cast<CLayerInstanceElement*>(element);
        if (CInstance* inst = Instance_FindByID(ie->instanceId))
        {
            inst->instFlags &= ~INSTANCE_FLAG_ON_LAYER;
            inst->layer = -1;
        }
        ie->instance = nullptr;
    }
    element->ready = 0;
}

void Layer_RemoveElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool destroyInstance)
{
    if (!room || !layer || !element) return;
    RoomLayerState& s = room->layers;
    s.elementIds.Erase(element->id);
    if (s.lastHit == element) s.lastHit = nullptr;
    Layer_ResetElement(element);
    if (element->type == LAYER_ELEMENT_INSTANCE)
    {
        auto* ie = static_cast<CLayerInstanceElement*>(element);
        // Only this element's own entry: another element may name the same instance.
        if (s.instanceElements.Find(ie->instanceId) == ie) s.instanceElements.Erase(ie->instanceId);
        if (destroyInstance)
        {
            CInstance* inst = Instance_FindByID(ie->instanceId);
            if (inst && !(inst->instFlags & INSTANCE_FLAGS_NOT_LIVE)) Instance_DestroyWithEvents(inst);
        }
    }
    UnlinkElement(layer, element);
    Layer_FreeElement(element);
}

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

void Layer_SortDeactivated(CLayer* layer)
{
    if (!layer) return;
    // Walk from the end towards the front; each deactivated one goes to the end. Elements
    // already moved lie behind the walk, so each is visited once.
    CLayerElementBase* e = layer->last;
    int32_t left = layer->elementCount;
    while (e && left-- > 0)
    {
        CLayerElementBase* prev = e->prev;
        if (InstanceDeactivated(e) && e != layer->last)
        {
            UnlinkElement(layer, e);
            LinkAfter(layer, layer->last, e);
            e->layer = layer;
        }
        e = prev;
    }
}
