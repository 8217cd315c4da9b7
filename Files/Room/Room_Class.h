// Room_Class: the room record: its settings, legacy backgrounds, views, the stored instance and
// tile definitions, and the game-data room loader with its layer tables.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Files/Extension/Extension_Main.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Layers.h"

class CCode;
class CPhysicsWorld;
class IBuffer;
struct GameDataReader;

// instFlags bit 8: the instance took the place of a carried persistent instance when the
// room started, so its creation events do not run again.
constexpr uint32_t INSTANCE_FLAG_CARRIED = 0x100;

constexpr int32_t ROOM_BACKGROUND_SLOTS = 8;
constexpr int32_t ROOM_VIEW_SLOTS = 8;

// Sizes of the room's game-data records.
constexpr uint32_t ROOM_RECORD_BASE_SIZE = 56;    // up to the tile list
constexpr uint32_t ROOM_RECORD_PHYSICS_SIZE = 88; // with the physics block (version 6 and later)
constexpr uint32_t ROOM_RECORD_LAYERS_SIZE = 92;  // with the layer list (record format 2 and later)
constexpr uint32_t ROOM_BACKGROUND_RECORD_SIZE = 40;
constexpr uint32_t ROOM_VIEW_RECORD_SIZE = 56;
constexpr uint32_t ROOM_INSTANCE_RECORD_SIZE = 48;
constexpr uint32_t ROOM_TILE_RECORD_SIZE = 48;

// Flags word of a room record.
constexpr uint32_t ROOM_FLAG_VIEWS_ENABLED = 0x1;
constexpr uint32_t ROOM_FLAG_CLEAR_DISPLAY = 0x2;
constexpr uint32_t ROOM_FLAG_NO_CLEAR_WINDOW = 0x4;

// One legacy background slot.
struct RoomBackground
{
    bool visible = false;
    bool foreground = false;
    int32_t index = -1;
    float x = 0.0f, y = 0.0f;
    bool htiled = true, vtiled = true;
    float hspeed = 0.0f, vspeed = 0.0f;
    float xscale = 1.0f, yscale = 1.0f;
    int32_t blend = 0xFFFFFF;
    float alpha = 1.0f;
};

// One view slot of a room.
struct CView
{
    bool visible = false;
    float xview = 0.0f, yview = 0.0f, wview = 640.0f, hview = 480.0f;
    int32_t xport = 0, yport = 0, wport = 640, hport = 480;
    float angle = 0.0f;
    int32_t hborder = 32, vborder = 32;
    int32_t hspeed = -1, vspeed = -1;
    int32_t object = -1;
    int32_t surfaceId = -1;
    int32_t cameraId = -1;

    // The view record of saved games (Room_GameSave): the view rectangle in whole pixels.
    void Save(IBuffer* buffer) const;
    void Load(IBuffer* buffer);

    // A value for the integer fields, as both the view_set_* built-ins and the view_* variables
    // store it: the nearest integer, halves to even; not-a-number and values outside 32 bits
    // give 0.
    static int32_t IntField(double d);
};

// A stored instance as the room's definition holds it. The two code fields hold code-table
// ids (Code_GetEntry) once the room is loaded.
struct RoomInstanceDef
{
    int32_t x = 0, y = 0;
    int32_t objectIndex = -1;
    int32_t id = 0;
    int32_t creationCode = -1;
    float xscale = 1.0f, yscale = 1.0f;
    float imageSpeed = 1.0f;
    int32_t imageIndex = 0;
    uint32_t colour = 0xFFFFFFFFu; // low 24 bits blend, top 8 bits alpha x 255
    float angle = 0.0f;
    int32_t preCreationCode = -1;
};

// A stored legacy tile as the room's definition holds it.
struct RoomTileDef
{
    int32_t x = 0, y = 0;
    int32_t background = -1;
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t depth = 0;
    int32_t id = 0;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFFu;
};

// A legacy tile of a live room.
struct RoomTile
{
    float x = 0.0f, y = 0.0f;
    int32_t background = -1;
    int32_t left = 0, top = 0, width = 0, height = 0; // the source rectangle in the background
    float depth = 0.0f;
    int32_t id = 0;
    float xscale = 1.0f, yscale = 1.0f;
    int32_t blend = 0xFFFFFF; // low 24 bits
    float alpha = 1.0f;
    bool visible = true;
};

// The definition of a room: what a live room is built from when it starts. Loaded rooms
// share theirs with their copies; rooms made at run time own a private one.
struct RoomDefinition
{
    int32_t speed = 30;
    std::vector<RoomInstanceDef> instances;
    std::vector<RoomTileDef> tiles;
};

class CRoom
{
  public:
    CRoom();
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    // Every field back to the defaults of a new room (views, backgrounds, definition, layers).
    void Clear();
    // Fills the room from its record at offset `record` of the image. The name is not taken
    // (the room manager sets it). False, with a message on the debug console, when the record
    // or anything it points to lies outside the image or its counts overrun it.
    bool LoadFromGameData(const GameDataReader& image, uint32_t record, uint32_t version);
    // The room's own physics world from its settings (scale, gravity, update speed), replacing
    // any it had; none when the scale is not above 0.
    void CreatePhysicsWorld();
    // A private, empty definition (room_add): speed 30, no instances, no tiles.
    void CreateEmptyDefinition();
    void SetName(const char* text);
    // Copies settings, backgrounds, views, creation code, definition and the stored layer
    // table from the source (the room copy behind room_duplicate and room_assign). A room
    // with a private definition gets a copy of the source's definition; others share it.
    // With createFromDefinition the room's tiles and instances are made from the source's
    // definition (a room start); the new instances' ids are kept in newInstanceIds.
    void CopyFrom(const CRoom* source, bool clearFirst, bool createFromDefinition = false);

    // The room's active (depth-ordered) and deactivated instance lists: the running room's
    // lists when this is the current room, otherwise the lists it keeps while not running.
    InstanceList* ActiveList();
    InstanceList* DeactivatedList();
    // A new instance (id LastInstanceId + 1) of the object at the position, placed in the
    // room: object lists, depth list, id table and, in camera mode, a managed layer at its
    // depth. No events run.
    CInstance* CreateInstance(float x, float y, int32_t objectIndex);
    // The same with the depth set before the instance is placed.
    CInstance* CreateInstanceAtDepth(float x, float y, float depth, int32_t objectIndex);
    // The same at the layer's depth, on that layer; null (nothing made) for a null layer.
    CInstance* CreateInstanceOnLayer(float x, float y, CLayer* layer, int32_t objectIndex);
    // Places an existing instance (not in any list) in the room by depth and in the id table.
    void AddInstance(CInstance* instance);
    // Deletes every instance marked for destruction (after their events ran); DestroyedCount
    // is 0 afterwards.
    void RemoveDestroyedInstances();
    // Moves instances whose deactivated flag changed between the active and deactivated lists.
    void UpdateActivation();
    // The eight legacy backgrounds move by their speeds.
    void ScrollBackgrounds();
    // Takes the instance out of whichever of the room's lists holds it.
    void UnlinkInstance(CInstance* instance);
    // The clean-up event (12, 0) for every active persistent instance (the game ends).
    void RunCleanUpForPersistent();
    // Deletes the room's instances without events.
    void DeleteInstances();
    void DeleteDeactivatedInstances();

    // Stored-room edits (room_instance_add, room_tile_add, room_tile_clear): the definition
    // gains a record with the next instance or tile id, which is returned.
    int32_t AddInstanceDefinition(int32_t x, int32_t y, int32_t objectIndex);
    int32_t AddTile(int32_t background, int32_t left, int32_t top, int32_t width, int32_t height, int32_t x,
                    int32_t y, int32_t depth, float xscale, float yscale, uint32_t colour);
    void ClearTileDefinitions();

    // The live tile table. Tiles of a layer are those of exactly that depth; a tile holds the
    // point (px, py) when it lies in the half-open area from (x, y) to (x + width * xscale,
    // y + height * yscale), each axis's bounds in ascending order (negative scales work).
    // InsertTile: a copy with id LastTileId + 1; its index.
    int32_t InsertTile(const RoomTile* tile);
    // The index of the tile with that id, -1 when none (the last index found is tried first).
    int32_t FindTileIndex(int32_t id);
    void DeleteTile(int32_t index);
    void DeleteTilesAtDepth(float depth);
    void DeleteTilesAt(float depth, float x, float y);
    void SetTilesDepth(float depth, float newDepth);
    void ShiftTiles(float depth, float dx, float dy);
    void HideTiles(float depth);
    void ShowTiles(float depth);
    // Of the tiles at that depth holding the point, the one whose centre is nearest (the
    // earlier on a tie); -1 when none.
    int32_t FindTileAt(float depth, float x, float y);
    // Puts the table in non-increasing depth order (deepest first), keeping the order of equal
    // depths.
    void SortTiles();
    int32_t TileCount() const { return static_cast<int32_t>(tiles.size()); }
    RoomTile* Tile(int32_t index)
    {
        return index >= 0 && index < TileCount() ? &tiles[static_cast<size_t>(index)] : nullptr;
    }

    // The room record of saved games (Room_GameSave): settings, backgrounds, views, tiles,
    // layers and both instance lists. Load reads into a new room; in the current room the
    // instances also enter the id table and their layers. False when the record was refused.
    bool Save(IBuffer* buffer);
    bool Load(IBuffer* buffer, bool currentRoom);

    int32_t InstanceDefinitionCount() const;
    const RoomInstanceDef* InstanceDefinition(int32_t i) const;
    int32_t TileDefinitionCount() const;
    const RoomTileDef* TileDefinition(int32_t i) const;

    char* caption = nullptr; // owned
    int32_t speed = 30;
    int32_t width = 640, height = 480;
    bool persistent = false; // the room keeps its state when the game leaves it
    int32_t colour = 0xC0C0C0;
    bool showColour = true;
    RoomBackground backgrounds[ROOM_BACKGROUND_SLOTS];
    bool viewsEnabled = false;
    bool clearDisplay = false;
    bool clearWindow = false;
    CView views[ROOM_VIEW_SLOTS];
    char* creationCodeText = nullptr; // owned
    CCode* creationCode = nullptr;    // an entry of the code table (not owned)
    bool physics = false;
    int32_t gravityX = 0, gravityY = 0;
    float pixelsToMetres = 0.1f;
    CPhysicsWorld* physicsWorld = nullptr; // owned
    std::shared_ptr<RoomDefinition> definition;
    bool privateDefinition = false; // made at run time: the definition is the room's own
    bool duplicate = false;         // made by room_duplicate
    char* name = nullptr;           // owned
    int32_t recordFormat = 0;       // bits 16-31 of the record's flags; 2 or more: layers
    // The stored layer table: its offset in the loaded game data (GameDataView; 0 none) and
    // its layer count, checked at load; read it with RoomLayers_*.
    uint32_t layerTable = 0;
    uint32_t layerCount = 0;
    // The ids of the instances made from the definition when the room started, in creation
    // order; the room start runs their creation events and empties it.
    std::vector<int32_t> newInstanceIds;
    // The room's layers with their id maps (camera mode); Room_Layers keeps their content.
    RoomLayerState layers;

  private:
    std::vector<RoomTile> tiles;
    int32_t tileCache = -1;
    void CreateFromDefinition(const RoomDefinition& from);
    CInstance* AdmitNewInstance(CInstance* instance, CLayer* layer);
    // The lists the room keeps while it is not the running room (a persistent room between
    // visits); the running room's lists are RoomInstanceList and RoomDeactivatedList.
    InstanceList keptActive;
    InstanceList keptDeactivated;
    friend void Room_MoveLists(CRoom* room, bool toRunning);
};

// Services of the layer and camera systems that rooms call while they start, copy and end.
// Each is null until its system installs it; until then rooms have no layers or cameras.
struct RoomSystemHooks
{
    void (*copyLayers)(CRoom* to, const CRoom* from) = nullptr;
    // The id of the stored layer that lists the instance id, -1 when none.
    int32_t (*instanceLayerId)(CRoom* room, int32_t instanceId) = nullptr;
    void (*bindLayers)(CRoom* room) = nullptr;
    void (*unbindLayers)(CRoom* room) = nullptr;
    // The name of the instance's layer when it is a layer the game made itself (not a managed
    // one); null otherwise. The room copies the text at once.
    const char* (*carriedLayerName)(CRoom* room, const CInstance* instance) = nullptr;
    // The id of the layer with that name (any case), or of a new one at that depth.
    int32_t (*layerForName)(CRoom* room, const char* name, int32_t depth) = nullptr;
    void (*camerasBeginRoom)(CRoom* room) = nullptr;
    void (*camerasEndRoom)(CRoom* room) = nullptr;
    void (*updateScreenSize)() = nullptr; // the screen size the started room needs
    void (*particlesRoomStart)() = nullptr; // particle systems onto the new room's layers
    void (*particlesRoomEnd)() = nullptr;   // particle systems off the ending room's layers
};
extern RoomSystemHooks RoomHooks;

// Services of other systems that the start and end of a game call: the extensions'
// initialisation and finalisation; until the sound and drawing systems install theirs, there
// is no sound to stop and no drawing state to set.
struct GameSystemHooks
{
    bool (*extensionsInitialise)() = Extension_Initialise; // false: the game gets no room
    bool (*extensionsFinalise)() = Extension_Finalise;     // false: the rest of the game end is skipped
    void (*stopAllSounds)() = nullptr;
    void (*setDrawColour)(uint32_t colour) = nullptr; // camera mode: the game's default draw colour
    void (*resetDrawState)() = nullptr;               // font, alignment, colour and alpha of drawing
};
extern GameSystemHooks GameHooks;

// --- Room start, end and switching ---------------------------------------------------------

// Makes the room the running room: a persistent room kept from an earlier visit is reused,
// otherwise a live copy of the stored room is made with its instances; carried persistent
// instances are brought in, then the creation events, game start (when gameStart), the room
// creation code and room start run.
void StartRoom(int32_t roomIndex, bool gameStart);
// Runs room end (and game end), carries the persistent instances aside and deletes the
// running room, or keeps it when it is persistent.
void EndRoom(bool gameEnd);
// EndRoom(false), then StartRoom(roomIndex, false).
void SwitchRoom(int32_t roomIndex);
// Starts the game (also after a restart): in camera mode the default draw colour and the
// game speed; the random seed, object lists and game globals; the extensions; the cursor and
// texture interpolation from the game's options; then the first room of the room order
// (unless the game waits for a debugger).
void StartGame();
// Ends the running room with game end and deletes every live room; then, when the extensions
// finish, the cursor, sounds, drawing and render states go back to their defaults, the
// collision tree is reset and the collector frees what is unreachable.
void EndGame();
// The live room kept for the index (a persistent room between visits, or the running room).
CRoom* Room_GetLive(int32_t roomIndex);
// The live-room table as saved games replace it: its slot count, a new count (slots past it
// must be empty), and a slot's room swapped for another (the old one returned, not deleted).
int32_t Room_LiveSlots();
void Room_ResizeLive(int32_t slots);
CRoom* Room_ReplaceLive(int32_t roomIndex, CRoom* room);
// The number of persistent instances waiting to be carried into the next room.
int32_t Room_CarriedCount();
// Shutdown: deletes the live rooms and the carried instances.
void Room_ReleaseLive();

// The running room, null before the first room starts.
extern CRoom* CurrentRoom;
// The last tile id handed out (a new tile takes LastTileId + 1).
extern int32_t LastTileId;

// Asks the background manager for a background's size (stretched background slots); false
// when no background has that index. Null until the background manager installs it.
extern bool (*RoomBackgroundSizeHook)(int32_t index, int32_t* width, int32_t* height);

// --- Stored layer records --------------------------------------------------------------
// A room's layer table holds, for each layer, the offset of a record in the game data. The
// room loader checks every record, list and cell range; these readers give them back.

enum RoomLayerKind : int32_t
{
    ROOM_LAYER_BACKGROUND = 1,
    ROOM_LAYER_INSTANCES = 2,
    ROOM_LAYER_ASSETS = 3,
    ROOM_LAYER_TILEMAP = 4,
};
constexpr uint32_t ROOM_LAYER_HEADER_WORDS = 9;
constexpr uint32_t ROOM_LAYER_BACKGROUND_WORDS = 10;
constexpr uint32_t ROOM_LAYER_TILE_WORDS = 12;
constexpr uint32_t ROOM_LAYER_SPRITE_WORDS = 11;
constexpr uint32_t ROOM_LAYER_TILEMAP_WORDS = 3; // before the cells

struct RoomLayerBackground
{
    bool visible = false, flag2 = false;
    int32_t sprite = -1;
    bool htiled = false, vtiled = false, stretch = false;
    uint32_t colour = 0;
    float imageIndex = 0.0f, imageSpeed = 0.0f;
    int32_t speedType = 0;
};

struct RoomLayerTile
{
    int32_t x = 0, y = 0;
    int32_t sprite = -1;
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t depth = 0, id = 0;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0;
};

struct RoomLayerSprite
{
    const char* name = nullptr; // inside the game data
    int32_t sprite = -1;
    int32_t x = 0, y = 0;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0;
    float imageSpeed = 0.0f;
    int32_t speedType = 0;
    float imageIndex = 0.0f;
    float angle = 0.0f;
};

// The nine header words of a layer record and where its kind's lists stand.
struct RoomLayerRecord
{
    uint32_t offset = 0;        // the record in the game data
    const char* name = nullptr; // inside the game data
    int32_t id = 0;
    int32_t kind = 0;
    int32_t depth = 0;
    float xOffset = 0.0f, yOffset = 0.0f, hSpeed = 0.0f, vSpeed = 0.0f;
    bool visible = false;
    RoomLayerBackground background; // kind 1
    uint32_t instanceCount = 0;     // kind 2
    uint32_t instanceIds = 0;       // offset of the ids
    uint32_t tileCount = 0;         // kind 3
    uint32_t tileList = 0;          // offset of the tile record offsets
    uint32_t spriteCount = 0;       // kind 3
    uint32_t spriteList = 0;        // offset of the sprite record offsets
    int32_t tileSet = -1;           // kind 4
    int32_t tilemapWidth = 0, tilemapHeight = 0;
    uint32_t cells = 0; // offset of width x height cell words
};

// Checks a layer table (count, then count record offsets) and every record it reaches;
// false with `problem` describing the first fault.
bool RoomLayers_Check(const GameDataReader& image, uint32_t table, uint32_t* count, const char** problem);
// Layer i of the room's stored table, read from the loaded game data; false outside it.
// The list readers below take the record it gives.
bool RoomLayers_Get(const CRoom* room, uint32_t i, RoomLayerRecord* out);
bool RoomLayers_InstanceId(const RoomLayerRecord& layer, uint32_t i, int32_t* id);
bool RoomLayers_Tile(const RoomLayerRecord& layer, uint32_t i, RoomLayerTile* out);
bool RoomLayers_Sprite(const RoomLayerRecord& layer, uint32_t i, RoomLayerSprite* out);
// Cell i (row by row) of a tilemap layer.
bool RoomLayers_Cell(const RoomLayerRecord& layer, uint32_t i, uint32_t* cell);
