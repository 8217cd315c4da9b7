// Room_Layers: the layers of a room and the elements on them (backgrounds, instances,
// sprites, tilemaps, particle systems and single tiles), the room's id maps, the record
// pools, and the look-ups, linking, moving and removal of layers and elements.
//
// The whole layer system is used only with camera-and-layer game data. Placing instances on
// layers and binding layers at room start come from the room-layer services below; until
// those are installed a room's layers hold only what is added to them directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Files/Room/Room_Tilemap.h"

class CInstance;
class CRoom;
class IBuffer;
struct CLayer;

// --- Element kinds and records -------------------------------------------------------------

// The kind of a layer element. 3 is not used; kinds outside 1..7 are ignored wherever an
// element's kind is dispatched.
enum LayerElementType : uint32_t
{
    LAYER_ELEMENT_BACKGROUND = 1,
    LAYER_ELEMENT_INSTANCE = 2,
    LAYER_ELEMENT_SPRITE = 4,
    LAYER_ELEMENT_TILEMAP = 5,
    LAYER_ELEMENT_PARTICLE = 6,
    LAYER_ELEMENT_TILE = 7,
};

// The common head of every element. The kind is fixed for the record's life: each kind has
// its own pool.
struct CLayerElementBase
{
    uint32_t type = 0;
    int32_t id = -1;            // -1 while in its pool or not yet added to a layer
    uint8_t ready = 0;          // run-time initialisation done for the live room
    const char* name = nullptr; // not owned: game data or the owning layer's name
    CLayer* layer = nullptr;    // null while unlinked
    CLayerElementBase* next = nullptr;
    CLayerElementBase* prev = nullptr;

  protected:
    explicit CLayerElementBase(uint32_t kind) : type(kind) {}
};

// The settings of a background element, with the values a background made at run time gets.
struct CLayerBackgroundSettings
{
    uint8_t visible = 1;
    uint8_t flag2 = 0; // carried from the game data through copies and saves only
    int32_t spriteIndex = -1;
    uint8_t htiled = 0;
    uint8_t vtiled = 0;
    float xscale = 1.0f;
    float yscale = 1.0f;
    uint8_t stretch = 0;
    int32_t blend = -1;
    float alpha = 1.0f;
    float imageIndex = 0.0f;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;
};

struct CLayerBackgroundElement : CLayerElementBase
{
    CLayerBackgroundElement() : CLayerElementBase(LAYER_ELEMENT_BACKGROUND) {}
    CLayerBackgroundSettings* settings = nullptr; // owned; freed when the element is released
};

// Names an instance by id; it may be unbound (the instance is not, or not yet, in the room).
struct CLayerInstanceElement : CLayerElementBase
{
    CLayerInstanceElement() : CLayerElementBase(LAYER_ELEMENT_INSTANCE) {}
    int32_t instanceId = -1;
    CInstance* instance = nullptr; // null until bound
};

struct CLayerSpriteElement : CLayerElementBase
{
    CLayerSpriteElement() : CLayerElementBase(LAYER_ELEMENT_SPRITE) {}
    int32_t spriteIndex = -1;
    float imageIndex = 0.0f;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;
    float xscale = 1.0f;
    float yscale = 1.0f;
    float angle = 0.0f;
    int32_t blend = -1;
    float alpha = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
};

// A grid of cells drawn from a tile set (a background resource). The cells are width x height
// uint32 values, row by row; they are owned unless they point into the game data.
struct CLayerTilemapElement : CLayerElementBase
{
    CLayerTilemapElement() : CLayerElementBase(LAYER_ELEMENT_TILEMAP) {}
    int32_t tileSet = -1;
    float x = 0.0f;
    float y = 0.0f;
    int32_t width = 0;  // in cells
    int32_t height = 0; // in cells
    float frameTime = 0.0f;
    uint32_t* cells = nullptr;
    uint32_t mask = 0x7FFFFFFF;

    // The cells as a grid for the cell and pixel functions of Room_Tilemap (0 by 0 without
    // cells). The sizes are read whatever the cells and masked, with no branch, so that a
    // loop of look-ups can make its grid and pixel block once, before the loop.
    TilemapGrid Grid() const
    {
        TilemapGrid g;
        const int32_t keep = -static_cast<int32_t>(cells != nullptr);
        g.cells = cells;
        g.width = width & keep;
        g.height = height & keep;
        return g;
    }
    uint32_t EffectiveMask() const { return mask & Tilemap_GlobalMask; }
    int32_t Frame() const { return Tilemap_FrameOf(frameTime); }
};

// Places a particle system (which the element does not own) on a layer.
struct CLayerParticleElement : CLayerElementBase
{
    CLayerParticleElement() : CLayerElementBase(LAYER_ELEMENT_PARTICLE) {}
    int32_t systemIndex = -1;
};

// A single tile cut from a sprite or background image.
struct CLayerTileElement : CLayerElementBase
{
    CLayerTileElement() : CLayerElementBase(LAYER_ELEMENT_TILE) {}
    uint8_t visible = 0; // every creation path sets it
    int32_t spriteIndex = -1;
    float x = 0.0f;
    float y = 0.0f;
    int32_t width = 0;
    int32_t height = 0;
    float xscale = 1.0f;
    float yscale = 1.0f;
    float unused = 0.0f; // always 0; carried through copies and saves
    int32_t blend = -1;
    float alpha = 1.0f;
    int32_t sourceLeft = 0;
    int32_t sourceTop = 0;
};

// --- Layers ----------------------------------------------------------------------------------

struct CLayer
{
    int32_t id = -1;
    int32_t depth = 0; // smaller is nearer the viewer
    float xoffset = 0.0f, yoffset = 0.0f;
    float hspeed = 0.0f, vspeed = 0.0f; // added to the offsets once per step
    uint8_t visible = 1;
    uint8_t beingDestroyed = 0;
    uint8_t managed = 0;  // made to hold instances at a depth; destroyed when it empties
    char* name = nullptr; // owned copy, or a pointer into the game data (never freed)
    int32_t beginScript = -1;
    int32_t endScript = -1;
    int32_t shader = -1;
    CLayerElementBase* first = nullptr;
    CLayerElementBase* last = nullptr;
    int32_t elementCount = 0;
    CLayer* next = nullptr;
    CLayer* prev = nullptr;
};

// --- IdMap -----------------------------------------------------------------------------------

// An open-addressing map from int32 keys to pointers with Robin-Hood probing and
// backward-shift deletion. The slot array is made on the first insert (capacity 128) and
// released by Free. A key holds at most one entry; inserting it again replaces the value.
template <typename T> class IdMap
{
  public:
    struct Slot
    {
        T* value;
        int32_t key;
        int32_t hash; // 0: empty
    };
    static constexpr int32_t START_CAPACITY = 128;

    IdMap() = default;
    ~IdMap() { Free(); }
    IdMap(const IdMap&) = delete;
    IdMap& operator=(const IdMap&) = delete;

    // (key * 0x9E3779B1 + 1) mod 2^32, with the top bit cleared.
    static int32_t Hash(int32_t key)
    {
        return static_cast<int32_t>((static_cast<uint32_t>(key) * 0x9E3779B1u + 1u) & 0x7FFFFFFFu);
    }
    // The hash kept in a slot. Hash 0 marks an empty slot, so the two keys that hash to 0 are
    // kept under 0x7FFFFFFF instead; slots match on hash and key, so keys sharing a hash
    // (those differing only in the top bit) stay apart.
    static int32_t SlotHash(int32_t key)
    {
        int32_t h = Hash(key);
        return h != 0 ? h : 0x7FFFFFFF;
    }
    static int32_t Threshold(int32_t capacity)
    {
        return static_cast<int32_t>(static_cast<float>(capacity) * 0.6f);
    }

    int32_t Capacity() const { return capacity; }
    int32_t Count() const { return count; }
    int32_t GrowThreshold() const { return threshold; }
    const Slot* Slots() const { return slots; }

    T* Find(int32_t key) const
    {
        if (!slots) return nullptr;
        int32_t hash = SlotHash(key);
        uint32_t pos = static_cast<uint32_t>(hash) & mask;
        for (uint32_t dist = 0;; ++dist)
        {
            const Slot& s = slots[pos];
            if (s.hash == 0) return nullptr;
            if (dist > Distance(s.hash, pos)) return nullptr;
            if (s.hash == hash && s.key == key) return s.value;
            pos = (pos + 1) & mask;
        }
    }

    void Insert(int32_t key, T* value)
    {
        if (!slots) Allocate(START_CAPACITY);
        if (count > threshold) Grow();
        ++count;
        Place(key, SlotHash(key), value);
    }

    // Removes the key's entry; false when there is none.
    bool Erase(int32_t key)
    {
        int32_t index = FindSlot(key);
        if (index < 0) return false;
        uint32_t pos = static_cast<uint32_t>(index);
        for (;;)
        {
            uint32_t following = (pos + 1) & mask;
            const Slot& f = slots[following];
            if (f.hash == 0 || Distance(f.hash, following) == 0) break;
            slots[pos] = f;
            pos = following;
        }
        slots[pos].hash = 0;
        slots[pos].value = nullptr;
        --count;
        return true;
    }

    // Releases the slot array; the next insert starts again at capacity 128.
    void Free()
    {
        delete[] slots;
        slots = nullptr;
        capacity = START_CAPACITY;
        mask = START_CAPACITY - 1;
        threshold = Threshold(START_CAPACITY);
        count = 0;
    }

  private:
    Slot* slots = nullptr;
    int32_t capacity = START_CAPACITY;
    int32_t count = 0;
    uint32_t mask = START_CAPACITY - 1;
    int32_t threshold = Threshold(START_CAPACITY);

    uint32_t Distance(int32_t hash, uint32_t pos) const
    {
        return (static_cast<uint32_t>(capacity) + pos - (static_cast<uint32_t>(hash) & mask)) & mask;
    }
    int32_t FindSlot(int32_t key) const
    {
        if (!slots) return -1;
        int32_t hash = SlotHash(key);
        uint32_t pos = static_cast<uint32_t>(hash) & mask;
        for (uint32_t dist = 0;; ++dist)
        {
            const Slot& s = slots[pos];
            if (s.hash == 0 || dist > Distance(s.hash, pos)) return -1;
            if (s.hash == hash && s.key == key) return static_cast<int32_t>(pos);
            pos = (pos + 1) & mask;
        }
    }
    void Allocate(int32_t newCapacity)
    {
        slots = new Slot[static_cast<size_t>(newCapacity)]();
        capacity = newCapacity;
        mask = static_cast<uint32_t>(newCapacity - 1);
        threshold = Threshold(newCapacity);
    }
    void Grow()
    {
        Slot* old = slots;
        int32_t oldCapacity = capacity;
        Allocate(oldCapacity * 2);
        for (int32_t i = 0; i < oldCapacity; ++i)
            if (old[i].hash != 0) Place(old[i].key, old[i].hash, old[i].value);
        delete[] old;
    }
    // Walks the entry from its home slot (count already includes it).
    void Place(int32_t key, int32_t hash, T* value)
    {
        uint32_t pos = static_cast<uint32_t>(hash) & mask;
        uint32_t dist = 0;
        for (;;)
        {
            Slot& s = slots[pos];
            if (s.hash == 0)
            {
                s = Slot{value, key, hash};
                return;
            }
            uint32_t resident = Distance(s.hash, pos);
            if (resident < dist)
            {
                Slot walker{value, key, hash};
                value = s.value;
                key = s.key;
                hash = s.hash;
                s = walker;
                dist = resident;
            }
            else if (resident == dist && s.hash == hash && s.key == key)
            {
                s.value = value;
                --count;
                return;
            }
            pos = (pos + 1) & mask;
            ++dist;
        }
    }
};

// What a room holds of its layers: the list sorted by depth (ascending; later insertions after
// equal depths), the layer-id, element-id and instance-element maps, and the last element
// found by id.
struct RoomLayerState
{
    CLayer* first = nullptr;
    CLayer* last = nullptr;
    int32_t count = 0;
    IdMap<CLayer> layerIds;
    IdMap<CLayerElementBase> elementIds;
    CLayerElementBase* lastHit = nullptr;
    IdMap<CLayerInstanceElement> instanceElements;
};

// --- Process-wide layer state ----------------------------------------------------------------

extern int32_t LayerElementIdCounter;   // next element id; ids are never reused
extern int32_t LayerHighestDataLayerId; // highest layer id of the game data's rooms
extern int32_t LayerLastRuntimeLayerId; // last id given to a layer made at run time
extern int32_t LayerTargetRoom;         // room the layer built-ins act on; -1 the current
extern bool LayerForceDrawDepth;
extern float LayerForcedDrawDepth;
// The instance (of no object) that runs layer begin and end scripts; null until needed.
extern CInstance* LayerScriptInstance;

// Whether the pointer lies inside the loaded game data (names and cells there are not freed).
bool Layer_InGameData(const void* p);

// --- Services of the room-layer code (binding, instance placement) ----------------------------

struct RoomLayerServices
{
    // Whether the room has a live layer with that id; *marked tells whether it is marked
    // for deletion. Null: the room's own layer-id map answers.
    bool (*find)(CRoom* room, int32_t layerId, bool* marked) = nullptr;
    // Adds an instance element for the instance to the layer (the instance is on no layer).
    void (*addInstance)(CRoom* room, int32_t layerId, CInstance* instance) = nullptr;
    // Removes the instance's element from its layer (the layer exists).
    void (*removeInstance)(CRoom* room, CInstance* instance) = nullptr;
    // Binds an instance element to its instance in the live room; true when bound (ready).
    bool (*bindInstanceElement)(CRoom* room, CLayer* layer, CLayerInstanceElement* element) = nullptr;
    // Puts a moved instance element where its instance's state places it in the list.
    void (*resortInstanceElement)(CRoom* room, CLayerInstanceElement* element) = nullptr;
};
extern RoomLayerServices RoomLayers;

// Whether the room has a layer with that id, and whether it is being destroyed.
bool Room_FindLayerById(CRoom* room, int32_t layerId, bool* marked);
// When the instance is on no layer (bit 10 clear): puts it on the layer, sets bit 10 and its
// layer id.
void Layer_AddInstance(CRoom* room, int32_t layerId, CInstance* instance);
// When the instance is on a layer (bit 10 set): takes it off that layer (a layer the room
// does not know is left alone); either way bit 10 is cleared and the instance's layer is -1.
void Layer_RemoveInstance(CRoom* room, CInstance* instance);

// --- Rooms (a null room does nothing / finds nothing) ----------------------------------------

// Removes every element of every layer (instances are not destroyed), returns the layers to
// their pool and frees the three maps.
void Room_DestroyLayers(CRoom* room);
CLayer* Room_FindLayerById(CRoom* room, int32_t id);
// First in list order whose name equals (any case); null names never match.
CLayer* Room_FindLayerByName(CRoom* room, const char* name);
// First in list order with exactly that depth (and managed, when asked).
CLayer* Room_FindLayerAtDepth(CRoom* room, int32_t depth, bool managedOnly);
// The element with that id (last hit first); *layerOut (may be null) gets its layer.
CLayerElementBase* Room_FindLayerElement(CRoom* room, int32_t elementId, CLayer** layerOut);
// The id of the layer holding the instance element that names the instance, or -1.
int32_t Room_GetInstanceLayerId(CRoom* room, int32_t instanceId);
void Room_InsertLayer(CRoom* room, CLayer* layer);
// Destroys the layer with its elements (active instances on it are destroyed with events).
void Room_DestroyLayer(CRoom* room, int32_t layerId);
// Removes the element; with destroyEmptyManaged a managed layer left empty is destroyed.
void Room_RemoveLayerElement(CRoom* room, int32_t elementId, bool destroyEmptyManaged, bool destroyInstance);

// --- Layers and elements ---------------------------------------------------------------------

// Sets up the record pools once (later calls do nothing); deletes the layer-script instance
// and resets the global tile mask (Tilemap_ResetGlobalMask).
void Layer_InitPools();
// A pooled layer with the next run-time id at the depth, an owned copy of the name (if any),
// inserted into the room. Null for a null room.
CLayer* Layer_Create(CRoom* room, int32_t depth, const char* name);
// Layer_Create without a name and with the managed flag set.
CLayer* Layer_CreateManaged(CRoom* room, int32_t depth);
// Layer_Create, naming a layer made without a name "_layer_" and its id in lower-case hex
// (what game code's layer creation does).
CLayer* Layer_CreateWithDefaultName(CRoom* room, int32_t depth, const char* name);
// Replaces the name with an owned copy (null: nameless); an owned old name is freed.
void Layer_SetName(CLayer* layer, const char* name);
// Gives the element the next element id and links it; with init, initialises it for the
// live room. The id, or -1 for a null room, layer or element.
int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool init);
// Layer_AddElement on the first layer at that depth; without one, -1 unless managed, which
// creates a managed layer there.
int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElementBase* element, bool init,
                                bool managed);
// Links the element into the layer's list (active instance elements first, then the other
// elements newest first, then deactivated instance elements) and enters it in the maps.
void Layer_LinkElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool atEnd);
void Layer_InitElement(CRoom* room, CLayer* layer, CLayerElementBase* element);
// Unbinds the element (an instance element's instance leaves its layer); clears ready.
void Layer_ResetElement(CLayerElementBase* element);
void Layer_RemoveElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool destroyInstance);
void Layer_MoveElement(CRoom* room, CLayerElementBase* element, CLayer* target);
CLayerElementBase* Layer_FindElementById(CLayer* layer, int32_t id);
CLayerElementBase* Layer_FindElementByName(CLayer* layer, const char* name);
// Moves every instance element whose instance is deactivated to the end of the list.
void Layer_SortDeactivated(CLayer* layer);

// Fresh records from the pools (id -1, pool defaults). A background element comes with a
// settings record of its defaults.
CLayerParticleElement* Layer_NewParticleSystemElement();
CLayerBackgroundElement* Layer_NewBackgroundElement();
CLayerInstanceElement* Layer_NewInstanceElement();
CLayerSpriteElement* Layer_NewSpriteElement();
CLayerTilemapElement* Layer_NewTilemapElement();
CLayerTileElement* Layer_NewTileElement();
// Returns an element that is on no layer to its pool (its owned data is freed).
void Layer_FreeElement(CLayerElementBase* element);

// --- Room layers: building, copying, binding, placing instances, the step update -------------
// Placing instances, binding and the step update act only with camera-and-layer game data
// (Runner.version2Data).

// Builds a stored room's layers from its layer table in the loaded game data (the loader has
// checked every record). Names stay in the game data; tilemap cells are copied (the game data
// gives no alignment). Elements are linked front-first, so an assets layer listing tiles
// T1, T2 and sprites S1, S2 holds [S2, S1, T2, T1].
void Room_BuildLayersFromGameData(CRoom* room);
// Destroys the room's layers and rebuilds them as unbound, unmanaged copies of the source's,
// keeping ids. Copying links front-first again, which gives the game data's own order.
void Room_CopyLayers(CRoom* room, const CRoom* source);
// Room start: binds instance elements to their instances, places every other instance of the
// room on a layer and moves deactivated instances' elements to the ends of their lists.
void Room_BindLayers(CRoom* room);
// Room end: every element becomes unbound (instances leave their layers).
void Room_UnbindLayers(CRoom* room);
// Once per step: layer scrolling, background and sprite image animation, tilemap animation.
void Room_UpdateLayers(CRoom* room);

// Moves the layer to its place for the new depth; with merge, a managed layer meeting a
// managed layer of exactly that depth (moving deeper) hands its elements over and is
// released. Returns the new depth.
int32_t Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool merge);
// Binds the element to the live instance with its id (taking the instance off another layer
// first); nothing when no such instance exists.
void Layer_BindInstanceElement(CRoom* room, CLayer* layer, CLayerInstanceElement* element);
// Places an instance that is on no layer: on the layer its layer id names, else on the first
// managed layer at its depth, else on a new managed layer there.
void Layer_AddInstance(CRoom* room, CInstance* instance);
void Layer_AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance);
// Removes the instance's element from the layer (a managed layer left empty is destroyed).
void Layer_RemoveInstanceElement(CRoom* room, CLayer* layer, CInstance* instance);
void Layer_RemoveInstanceById(CRoom* room, CLayer* layer, int32_t instanceId);
// After a depth change: a managed layer holding only this instance follows changes below
// 20; otherwise the instance moves to a managed layer at its new depth.
void Layer_InstanceDepthChanged(CRoom* room, CInstance* instance);
// After (de)activation: the element goes to the end (deactivated) or the front (active).
void Layer_InstanceActivationChanged(CRoom* room, CInstance* instance);

// Makes the layer-script instance when it does not exist yet (a layer got a begin or end
// script).
void Layer_EnsureScriptInstance();
// Deletes the layer-script instance, if any, and its place among the collector's roots.
void Layer_DeleteScriptInstance();

// Saved games. Room_WriteLayer writes the layer's record (its background, tilemap, sprite and
// tile elements; instance and particle-system elements are not kept); false when the buffer
// refused a write. Room_ReadLayer reads one record and inserts the layer with its saved id
// (the run-time id counter is not advanced); its elements take new element ids, are linked
// front-first and, in the live room, initialised; a sprite starts at image 0. False, with the
// room unchanged, when the record is cut short or malformed.
bool Room_WriteLayer(const CLayer* layer, IBuffer* buffer);
bool Room_ReadLayer(CRoom* room, IBuffer* buffer);

// Installs the functions above into the room, room-layer, depth-change and step services.
void RoomLayers_InstallHooks();
