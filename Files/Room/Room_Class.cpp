// Room_Class: the room record, its defaults, the game-data room loader and the stored layer tables.
#include "Files/Room/Room_Class.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Files/Base/Common.h"
#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Load.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Graphics/Graphics_Support.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Option/Option_Main.h"
#include "Files/Physics/PhysicsWorld_Class.h"
#include "Files/Room/Room_CollisionTree.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Run/Run_Command.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Runner/Runner_Reader.h"
#include "Files/Support/Support_Console.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"
#include "host/os/os_process.h"

// The running room, or null while none runs. StartRoom copies a loaded room into a live one and
// makes it current; EndRoom puts it away or deletes it. ActiveList and DeactivatedList give the
// global running lists for the room this points to and the room's own kept lists for another, so a
// change here has to go together with Room_MoveLists. Otherwise a room would look for its
// instances in the wrong lists.
CRoom* CurrentRoom = nullptr;
RoomSystemHooks RoomHooks;
GameSystemHooks GameHooks;
// Raised before use by both AddTile (definitions) and InsertTile (live tiles), so the two kinds
// share one number range; from this start value the first id handed out is 10000001.
int32_t LastTileId = 10000000;
// Gives the pixel size of a background for the stretch setting of a room record. While it is null,
// or when it returns false, a stretched background keeps the scale that Clear gave it.
bool (*RoomBackgroundSizeHook)(int32_t index, int32_t* width, int32_t* height) = nullptr;

namespace
{
const char* const ROOM_FILE = "Files\\Room\\Room_Class";

// The copy belongs to the caller and goes back through MemoryManager::Free. Null in gives null
// out, and null also comes back when the allocation fails; an empty text still gets a one-byte
// copy, so the two cases stay distinguishable.
char* CopyText(const char* text)
{
    if (!text) return nullptr;
    size_t n = std::strlen(text);
    char* copy = static_cast<char*>(MemoryManager::Alloc(n + 1, ROOM_FILE, __LINE__, false));
    if (copy) std::memcpy(copy, text, n + 1);
    return copy;
}

// A null text empties the slot. The slot must hold null or a MemoryManager text, since its old
// content is freed.
void ReplaceText(char** slot, const char* text)
{
    // Copied before the old text is freed, so that `text` may be the slot's own text.
    char* copy = CopyText(text);
    MemoryManager::Free(*slot);
    *slot = copy;
}


// Reads a {count, count x record offsets} list at `list` whose records have `recordSize`
// bytes; calls read(record offset, index) for each. False when the list, an offset or a
// record lies outside the image.
template <typename Fn>
bool ReadRecordList(const GameDataReader& image, uint32_t list, uint32_t recordSize, Fn read)
{
    // Offset 0 stands for an empty list: success, with no call of read.
    if (list == 0) return true;
    uint32_t count;
    // The 4ull makes the sum 64 bits wide. In 32 bits a list offset of 0xFFFFFFFE plus 4 would
    // wrap to 2 and pass as a place near the start of the image.
    if (!image.U32(list, &count) || !image.Table(list + 4ull, count)) return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t record;
        if (!image.U32(list + 4ull + 4ull * i, &record) || !image.Has(record, recordSize)) return false;
        // A false from read ends the walk and fails the whole list. Callbacks that want to pass
        // over surplus entries therefore return true for them, as the background and view readers
        // do.
        if (!read(record, i)) return false;
    }
    return true;
}

// Words of a record, one after the other.
struct WordCursor
{
    // Borrowed, so the image has to outlive the cursor.
    const GameDataReader& image;
    uint64_t at;
    // Moves on by 4 bytes whatever the read returns, so the place of each later word depends on
    // nothing but the number of calls before it. Calls must stand in record order; a word that is
    // not wanted still has to be read.
    int32_t I() // the caller has checked the record's size
    {
        int32_t v = 0;
        image.I32(at, &v);
        at += 4;
        return v;
    }
    uint32_t U() { return static_cast<uint32_t>(I()); }
    float F()
    {
        float v = 0.0f;
        image.F32(at, &v);
        at += 4;
        return v;
    }
};

// Returns false in each case, so that a loader can report and leave in one statement. A null name
// is for damage found before the room's name could be read.
bool Fail(const char* name, const char* what)
{
    // The printable text is a temporary; it lives until the end of this call, which is long enough
    // for its c_str() to be used here and no longer.
    GameData_Damaged("room %s: %s lies outside the game data", name ? GameData_Printable(name).c_str() : "<unnamed>",
                     what);
    return false;
}

// A list {count, count x offsets} at `list` (0: empty) whose records have `words` words.
bool CheckList(const GameDataReader& image, uint32_t list, uint32_t words, uint32_t* count, uint32_t* table)
{
    *count = 0;
    *table = 0;
    // The outputs have been zeroed above, so an empty list and a failed check both leave the
    // caller with no records to walk.
    if (list == 0) return true;
    uint32_t n;
    if (!image.U32(list, &n) || !image.Table(list + 4ull, n)) return false;
    // Walks all offsets although the caller gets just the count and the table position: a record
    // outside the image is then found while the room loads instead of when an element is first
    // asked for.
    for (uint32_t i = 0; i < n; ++i)
    {
        uint32_t record;
        if (!image.U32(list + 4ull + 4ull * i, &record) || !image.Has(record, 4ull * words)) return false;
    }
    *count = n;
    *table = list + 4;
    return true;
}

// Builds the element in a local and stores it at the end, so *out is unchanged when the result is
// false. ReadLayer uses it to check names, RoomLayers_Sprite to fetch an element.
bool ReadSprite(const GameDataReader& image, const RoomLayerRecord& layer, uint32_t i, RoomLayerSprite* out)
{
    uint32_t record;
    // The order of the tests matters: spriteList is meaningful for an asset layer with i below its
    // count, and the record's size must be known to fit before the cursor, which checks nothing,
    // reads it.
    if (layer.kind != ROOM_LAYER_ASSETS || i >= layer.spriteCount ||
        !image.U32(layer.spriteList + 4ull * i, &record) ||
        !image.Has(record, 4ull * ROOM_LAYER_SPRITE_WORDS))
        return false;
    WordCursor w{image, record};
    RoomLayerSprite s;
    if (!image.String(w.U(), &s.name)) return false;
    s.sprite = w.I();
    s.x = w.I();
    s.y = w.I();
    s.xscale = w.F();
    s.yscale = w.F();
    s.colour = w.U();
    s.imageSpeed = w.F();
    s.speedType = w.I();
    s.imageIndex = w.F();
    s.angle = w.F();
    *out = s;
    return true;
}

// Reads the header and the kind's list positions of the layer record at `record`, checking
// every record and cell the layer reaches.
bool ReadLayer(const GameDataReader& image, uint32_t record, RoomLayerRecord* out, const char** problem)
{
    // Filled here and copied to *out after the last check, so a failure leaves *out alone.
    // *problem is set ahead of each check, so on failure it names the part being looked at; after
    // a success its text means nothing.
    RoomLayerRecord layer;
    layer.offset = record;
    *problem = "a layer record";
    if (!image.Has(record, 4ull * ROOM_LAYER_HEADER_WORDS)) return false;
    WordCursor w{image, record};
    uint32_t nameOffset = w.U();
    *problem = "a layer name";
    if (!image.String(nameOffset, &layer.name)) return false;
    layer.id = w.I();
    layer.kind = w.I();
    layer.depth = w.I();
    layer.xOffset = w.F();
    layer.yOffset = w.F();
    layer.hSpeed = w.F();
    layer.vSpeed = w.F();
    layer.visible = w.I() != 0;
    // Position just past the header. The background and tilemap cases go on reading with w, the
    // instance and asset cases address from here; the two agree as long as the header reads above
    // take exactly ROOM_LAYER_HEADER_WORDS words. A field added to the header has to change both.
    uint64_t data = record + 4ull * ROOM_LAYER_HEADER_WORDS;
    switch (layer.kind)
    {
    case ROOM_LAYER_BACKGROUND:
    {
        *problem = "a background layer's settings record";
        if (!image.Has(data, 4ull * ROOM_LAYER_BACKGROUND_WORDS)) return false;
        RoomLayerBackground& b = layer.background;
        b.visible = w.I() != 0;
        b.flag2 = w.I() != 0;
        b.sprite = w.I();
        b.htiled = w.I() != 0;
        b.vtiled = w.I() != 0;
        b.stretch = w.I() != 0;
        b.colour = w.U();
        b.imageIndex = w.F();
        b.imageSpeed = w.F();
        b.speedType = w.I();
        break;
    }
    case ROOM_LAYER_INSTANCES:
        *problem = "an instance layer's id list";
        // The layer data is a count followed directly by the ids themselves, not by offsets to
        // records, so checking the table covers all there is to read.
        if (!image.U32(data, &layer.instanceCount) || !image.Table(data + 4, layer.instanceCount))
            return false;
        layer.instanceIds = static_cast<uint32_t>(data + 4);
        break;
    case ROOM_LAYER_ASSETS:
    {
        uint32_t tiles, sprites;
        *problem = "an asset layer's header";
        if (!image.U32(data, &tiles) || !image.U32(data + 4, &sprites)) return false;
        *problem = "an asset layer's tile list";
        if (!CheckList(image, tiles, ROOM_LAYER_TILE_WORDS, &layer.tileCount, &layer.tileList)) return false;
        *problem = "an asset layer's sprite list";
        if (!CheckList(image, sprites, ROOM_LAYER_SPRITE_WORDS, &layer.spriteCount, &layer.spriteList))
            return false;
        // CheckList has proved that the records fit, but not that their name offsets lead to
        // strings. Each element is read once and thrown away to find that out now.
        for (uint32_t i = 0; i < layer.spriteCount; ++i)
        {
            RoomLayerSprite sprite;
            *problem = "a sprite element's name";
            if (!ReadSprite(image, layer, i, &sprite)) return false;
        }
        break;
    }
    case ROOM_LAYER_TILEMAP:
    {
        *problem = "a tilemap layer's cell range";
        if (!image.Has(data, 4ull * ROOM_LAYER_TILEMAP_WORDS)) return false;
        layer.tileSet = w.I();
        layer.tilemapWidth = w.I();
        layer.tilemapHeight = w.I();
        // Must come before the casts below, which would turn a width of -1 into a huge unsigned
        // number.
        if (layer.tilemapWidth < 0 || layer.tilemapHeight < 0) return false;
        // Multiplied in 64 bits: a 70000 by 70000 map has 4,900,000,000 cells, more than 32 bits
        // hold. Even two sides of 2147483647, times 4 bytes a cell, stay just below 2^64, so the
        // range check cannot be fooled by wrapping.
        uint64_t cells =
            static_cast<uint64_t>(layer.tilemapWidth) * static_cast<uint64_t>(layer.tilemapHeight);
        layer.cells = static_cast<uint32_t>(data + 4ull * ROOM_LAYER_TILEMAP_WORDS);
        if (!image.Has(layer.cells, cells * 4)) return false;
        break;
    }
    // Accepted with its header alone, so an unknown kind does not make the room fail to load.
    default: // a kind without data
        break;
    }
    *out = layer;
    return true;
}
} // namespace

// --- CView -------------------------------------------------------------------------------

int32_t CView::IntField(double d)
{
    // NaN and values outside int32 become 0 rather than the nearest limit, because converting such
    // a double directly is undefined.
    if (std::isnan(d)) return 0;
    // Rounds by the current rounding mode; in the default one halves go to the even neighbour, so
    // 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(d);
    // Compared after rounding, and as doubles, which hold both int32 limits exactly: 2147483647.4
    // rounds to 2147483647 and passes, while 2147483647.6 gives 0.
    if (r < static_cast<double>(INT32_MIN) || r > static_cast<double>(INT32_MAX)) return 0;
    return static_cast<int32_t>(r);
}

// --- CRoom -------------------------------------------------------------------------------

CRoom::CRoom()
{
    // Shares one set of defaults with reloading. Clear frees and deletes what the pointer members
    // hold, so they need their initial values before this body runs.
    Clear();
}

CRoom::~CRoom()
{
    // In camera mode a live room is deleted with the clean-up events of its instances that
    // are neither marked, deactivated nor persistent (a persistent one lives on in the carry).
    // Each is being destroyed with the room: an instance_destroy from its clean-up does nothing.
    // The room is the current room while they run: a room that is not running (a persistent room
    // kept from an earlier visit) brings its lists in, the running room's lists wait aside, and
    // the room that was current is current again afterwards.
    if (Runner.version2Data && ActiveList()->first)
    {
        // Remembered because clean-up events look at CurrentRoom and the running lists; both are
        // put back below.
        CRoom* previous = CurrentRoom;
        // With no current room, this room's lists move in only if the running lists are empty.
        // MoveList overwrites its target, so instances still standing there would be lost. If the
        // lists are not moved, the events run on the kept list.
        const bool enter =
            previous != this && (previous || (!RoomInstanceList.first && !RoomDeactivatedList.first));
        if (enter)
        {
            if (previous) Room_MoveLists(previous, false);
            Room_MoveLists(this, true);
            CurrentRoom = this;
        }
        CInstance* next = nullptr;
        for (CInstance* instance = ActiveList()->first; instance; instance = next)
        {
            // Taken before the event runs, so the walk does not depend on this instance's own link
            // afterwards.
            next = instance->listNext;
            if (instance->instFlags & (INSTANCE_FLAGS_NOT_LIVE | INSTANCE_FLAG_PERSISTENT)) continue;
            instance->instFlags |= INSTANCE_FLAG_DESTROY_DONE;
            PerformEventObj(instance, instance, instance->object_index, EVENT_CLEANUP, 0);
        }
        if (enter)
        {
            // The exact reverse of the entry: this room's lists leave the running ones before the
            // previous room's come back into them.
            Room_MoveLists(this, false);
            CurrentRoom = previous;
            if (previous) Room_MoveLists(previous, true);
        }
    }
    // Has to run while CurrentRoom is still right. Clear finds the instances through ActiveList;
    // if the pointer were nulled first, a running room would empty its kept lists and leave its
    // instances in the running ones.
    Clear();
    if (CurrentRoom == this) CurrentRoom = nullptr;
    // The name is freed here because Clear keeps it, so that a room can be reloaded or copied into
    // without being renamed.
    MemoryManager::Free(name);
    name = nullptr;
}

// Brings everything but the name back to the defaults, giving up what the room owns. Shared by the
// constructor, the destructor, LoadFromGameData and CopyFrom.
void CRoom::Clear()
{
    Room_DestroyLayers(this);
    // Works on whichever lists ActiveList and DeactivatedList name now, so clearing the current
    // room empties the running lists.
    DeleteInstances();
    DeleteDeactivatedInstances();
    CollisionTree_RoomDeleted();
    newInstanceIds.clear();
    tiles.clear();
    // clear() alone would keep the capacity of the old tile table.
    tiles.shrink_to_fit();
    // -1 means that no tile index is remembered.
    tileCache = -1;
    MemoryManager::Free(caption);
    caption = nullptr;
    MemoryManager::Free(creationCodeText);
    creationCodeText = nullptr;
    // Just forgotten, not deleted: the pointer comes from Code_GetEntry, and rooms copied from one
    // another share it.
    creationCode = nullptr;
    speed = 30;
    width = 640;
    height = 480;
    persistent = false;
    colour = 0xC0C0C0;
    showColour = true;
    for (RoomBackground& b : backgrounds)
        b = RoomBackground{};
    viewsEnabled = false;
    clearDisplay = false;
    clearWindow = false;
    for (CView& v : views)
        v = CView{};
    physics = false;
    gravityX = gravityY = 0;
    pixelsToMetres = 0.1f;
    // After the instances, whose physics bodies were made in this world, so that none of them
    // outlives it.
    delete physicsWorld;
    physicsWorld = nullptr;
    // Gives up this room's share. A definition that CopyFrom shared with another room lives on
    // there.
    definition.reset();
    privateDefinition = false;
    duplicate = false;
    recordFormat = 0;
    // An offset of 0 makes RoomLayers_Get answer false, so nothing is read from the record of an
    // earlier load.
    layerTable = 0;
    layerCount = 0;
}

void CRoom::SetName(const char* text)
{
    ReplaceText(&name, text);
}

void CRoom::CreateEmptyDefinition()
{
    // A definition of the room's own. The mark makes a later CopyFrom into this room duplicate the
    // source's definition instead of sharing it, and it survives the clearing that CopyFrom can
    // do.
    definition = std::make_shared<RoomDefinition>();
    privateDefinition = true;
}

bool CRoom::LoadFromGameData(const GameDataReader& image, uint32_t record, uint32_t version)
{
    // The room is filled as the record is read, so a failure further down leaves the fields read
    // so far. The definition is different: it is reset here and set after the last check, so a
    // room that failed to load has none.
    Clear();
    const char* roomName = nullptr;
    uint32_t nameOffset = 0;
    if (!image.Has(record, ROOM_RECORD_BASE_SIZE) || !image.U32(record, &nameOffset) ||
        !image.String(nameOffset, &roomName))
        return Fail(nullptr, "a room record");

    // Starts at the second word, the name offset having been read above. From here the reads must
    // follow the record's field order.
    WordCursor w{image, record + 4ull};
    uint32_t captionOffset = w.U();
    const char* captionText = nullptr;
    if (!image.String(captionOffset, &captionText)) return Fail(roomName, "the caption");
    width = w.I();
    height = w.I();
    speed = w.I();
    persistent = w.I() != 0;
    colour = w.I();
    showColour = w.I() != 0;
    int32_t codeIndex = w.I();
    uint32_t flags = w.U();
    // Declarators separated by commas are evaluated from left to right, so these four offsets are
    // read in record order. As arguments of one call the order would not be fixed.
    uint32_t backgroundList = w.U(), viewList = w.U(), instanceList = w.U(), tileList = w.U();
    // The upper half of the flag word carries the record format and the lower half holds flag
    // bits: 0x00020001 gives format 2 with the lowest flag set.
    recordFormat = static_cast<int32_t>(flags) >> 16;

    // The base size was checked above; records from this version on are longer, and the extra part
    // must be proved present before its fixed offsets are read below.
    const bool hasPhysicsBlock = version >= 6;
    if (hasPhysicsBlock && !image.Has(record, ROOM_RECORD_PHYSICS_SIZE))
        return Fail(roomName, "the physics block");
    uint32_t layerList = 0;
    if (recordFormat >= 2)
    {
        if (!image.Has(record, ROOM_RECORD_LAYERS_SIZE)) return Fail(roomName, "the layer list offset");
        // The result needs no test because the size check just made covers these four bytes. An
        // offset of 0 leaves the room without stored layers.
        image.U32(record + 88ull, &layerList);
    }

    caption = CopyText(captionText);
    if (CodePresent)
    {
        creationCodeText = CopyText("");
        // -1 is a room without creation code. Otherwise the index is entered in the code table and
        // the pointer to that entry is kept.
        if (codeIndex != -1) creationCode = Code_GetEntry(Code_AddEntry(codeIndex, 0));
    }
    viewsEnabled = (flags & ROOM_FLAG_VIEWS_ENABLED) != 0;
    clearDisplay = (flags & ROOM_FLAG_CLEAR_DISPLAY) != 0;
    // This flag is stored the other way round: a set bit means that the window is not cleared.
    clearWindow = (flags & ROOM_FLAG_NO_CLEAR_WINDOW) == 0;
    physics = false;
    if (hasPhysicsBlock)
    {
        // The words read so far, the name included, are 14 and end at byte 56. These fields are
        // read by fixed offset instead of through w, since bytes 60 to 75 are passed over.
        int32_t world = 0;
        float gx = 0.0f, gy = 0.0f;
        image.I32(record + 56ull, &world);
        image.F32(record + 76ull, &gx);
        image.F32(record + 80ull, &gy);
        image.F32(record + 84ull, &pixelsToMetres);
        physics = world != 0;
        // Passes through int32, so a fraction in the record's gravity does not survive; values
        // beyond the range are held at its limits.
        gravityX = Real_SaturateToInt32(gx);
        gravityY = Real_SaturateToInt32(gy);
    }

    // Legacy backgrounds, in slot order; a list longer than the slots fills only the slots.
    if (!ReadRecordList(image, backgroundList, ROOM_BACKGROUND_RECORD_SIZE,
                        [&](uint32_t at, uint32_t i)
                        {
                            if (i >= static_cast<uint32_t>(ROOM_BACKGROUND_SLOTS)) return true;
                            // The fields have to be read in this order, one word each, including
                            // those that are converted afterwards.
                            WordCursor r{image, at};
                            RoomBackground& b = backgrounds[i];
                            b.visible = r.I() != 0;
                            b.foreground = r.I() != 0;
                            b.index = r.I();
                            b.x = static_cast<float>(r.I());
                            b.y = static_cast<float>(r.I());
                            b.htiled = r.I() != 0;
                            b.vtiled = r.I() != 0;
                            b.hspeed = static_cast<float>(r.I());
                            b.vspeed = static_cast<float>(r.I());
                            bool stretch = r.I() != 0;
                            // The record has no word for blend or alpha, so each filled slot gets
                            // white and fully opaque.
                            b.blend = 0xFFFFFF;
                            b.alpha = 1.0f;
                            int32_t bw = 0, bh = 0;
                            // Stretching is turned into a scale: in a room 640 wide, a background
                            // 320 wide gets xscale 640 / 320 = 2. The room's width and height must
                            // have been read before, and a size of 0 or less leaves that axis's
                            // scale alone, which also avoids dividing by 0.
                            if (stretch && RoomBackgroundSizeHook &&
                                RoomBackgroundSizeHook(b.index, &bw, &bh))
                            {
                                if (bw > 0) b.xscale = static_cast<float>(width) / static_cast<float>(bw);
                                if (bh > 0) b.yscale = static_cast<float>(height) / static_cast<float>(bh);
                            }
                            return true;
                        }))
        return Fail(roomName, "the background list");

    if (!ReadRecordList(image, viewList, ROOM_VIEW_RECORD_SIZE,
                        [&](uint32_t at, uint32_t i)
                        {
                            // Surplus views are passed over; returning false here would reject the
                            // whole room.
                            if (i >= static_cast<uint32_t>(ROOM_VIEW_SLOTS)) return true;
                            WordCursor r{image, at};
                            CView& v = views[i];
                            v.visible = r.I() != 0;
                            v.xview = static_cast<float>(r.I());
                            v.yview = static_cast<float>(r.I());
                            v.wview = static_cast<float>(r.I());
                            v.hview = static_cast<float>(r.I());
                            v.xport = r.I();
                            v.yport = r.I();
                            v.wport = r.I();
                            v.hport = r.I();
                            v.angle = 0.0f;
                            v.hborder = r.I();
                            v.vborder = r.I();
                            v.hspeed = r.I();
                            v.vspeed = r.I();
                            v.object = r.I();
                            // Last, because the camera is made from the view's fields, which must
                            // all have been read. The view stores its id, not a pointer.
                            if (g_CameraMode) v.cameraId = g_CameraManager.CreateFromViewDef(v)->GetID();
                            return true;
                        }))
        return Fail(roomName, "the view list");

    // Built aside and handed to the room at the very end, so a damaged list further on does not
    // leave a half-filled definition behind.
    auto def = std::make_shared<RoomDefinition>();
    def->speed = speed;
    // Kept apart from def until the end, because their code indices are still to be exchanged for
    // code-table entries.
    std::vector<RoomInstanceDef> instances;
    if (!ReadRecordList(image, instanceList, ROOM_INSTANCE_RECORD_SIZE,
                        [&](uint32_t at, uint32_t)
                        {
                            WordCursor r{image, at};
                            RoomInstanceDef d;
                            d.x = r.I();
                            d.y = r.I();
                            d.objectIndex = r.I();
                            d.id = r.I();
                            d.creationCode = r.I();
                            d.xscale = r.F();
                            d.yscale = r.F();
                            d.imageSpeed = r.F();
                            d.imageIndex = r.I();
                            d.colour = r.U();
                            d.angle = r.F();
                            d.preCreationCode = r.I();
                            instances.push_back(d);
                            return true;
                        }))
        return Fail(roomName, "the instance list");
    if (!ReadRecordList(image, tileList, ROOM_TILE_RECORD_SIZE,
                        [&](uint32_t at, uint32_t)
                        {
                            WordCursor r{image, at};
                            RoomTileDef t;
                            t.x = r.I();
                            t.y = r.I();
                            t.background = r.I();
                            t.left = r.I();
                            t.top = r.I();
                            t.width = r.I();
                            t.height = r.I();
                            t.depth = r.I();
                            t.id = r.I();
                            t.xscale = r.F();
                            t.yscale = r.F();
                            t.colour = r.U();
                            def->tiles.push_back(t);
                            return true;
                        }))
        return Fail(roomName, "the tile list");
    if (recordFormat >= 2 && layerList != 0)
    {
        const char* problem = nullptr;
        // Proves the whole layer table before anything is built from it. layerCount stays 0 unless
        // every layer passes.
        if (!RoomLayers_Check(image, layerList, &layerCount, &problem)) return Fail(roomName, problem);
        // Set before the layers are built: RoomLayers_Get refuses a room whose layerTable is 0.
        layerTable = layerList;
        Room_BuildLayersFromGameData(this);
    }

    // Only a room that loaded whole takes code-table entries for its instances.
    for (RoomInstanceDef& d : instances)
    {
        // The number in the record gives way to what Code_AddEntry returns, since
        // CreateFromDefinition passes this field to Code_GetEntry.
        d.creationCode = Code_AddEntry(d.creationCode, 0);
        d.preCreationCode = Code_AddEntry(d.preCreationCode, 0);
    }
    def->instances = std::move(instances);
    definition = std::move(def);
    // Needs the scale, the gravity and the room speed, all read by now. The live copy later
    // duplicates this world.
    if (physics) CreatePhysicsWorld();
    return true;
}

void CRoom::CreatePhysicsWorld()
{
    // Deleted even when the scale is then refused, so a failed call leaves no world rather than
    // the old one.
    delete physicsWorld;
    physicsWorld = nullptr;
    // A scale of 0 or less (or not a number) cannot convert between pixels and metres.
    if (!(pixelsToMetres > 0.0f) || !std::isfinite(pixelsToMetres))
    {
        DebugConsole->Printf("Room %s: the physics scale %g is not above 0; the room has no physics world\n",
                             name ? name : "", static_cast<double>(pixelsToMetres));
        return;
    }
    // With version 2 data the game has one speed for all rooms; otherwise the world is updated at
    // the room's own speed, which must be set before this runs.
    const int32_t updateSpeed =
        Runner.version2Data ? Real_SaturateToInt32(GameInfo.gameSpeed) : speed;
    physicsWorld = new CPhysicsWorld(pixelsToMetres, updateSpeed);
    physicsWorld->SetGravity(static_cast<float>(gravityX), static_cast<float>(gravityY));
}

void CRoom::CopyFrom(const CRoom* source, bool clearFirst, bool createFromDefinition)
{
    // Clear resets privateDefinition, yet the choice below between sharing and duplicating the
    // definition depends on it, so it is carried over the clearing.
    if (clearFirst)
    {
        bool keepPrivate = privateDefinition;
        Clear();
        privateDefinition = keepPrivate;
    }
    // With a null source and clearFirst set, the room is left at its defaults.
    if (!source || source == this) return;
    // The texts are duplicated because each room frees its own. The name is not among the copied
    // fields.
    ReplaceText(&caption, source->caption);
    width = source->width;
    height = source->height;
    speed = source->speed;
    persistent = source->persistent;
    colour = source->colour;
    showColour = source->showColour;
    ReplaceText(&creationCodeText, source->creationCodeText);
    // Shared, as neither room owns the code entry.
    creationCode = source->creationCode;
    physics = source->physics;
    gravityX = source->gravityX;
    gravityY = source->gravityY;
    pixelsToMetres = source->pixelsToMetres;
    // The live copy gets a world of its own (the source's scale, speeds and current gravity)
    // before its instances are made, so that they get their bodies in it.
    delete physicsWorld;
    physicsWorld = source->physicsWorld ? new CPhysicsWorld(*source->physicsWorld) : nullptr;
    for (int32_t i = 0; i < ROOM_BACKGROUND_SLOTS; ++i)
        backgrounds[i] = source->backgrounds[i];
    viewsEnabled = source->viewsEnabled;
    clearDisplay = source->clearDisplay;
    clearWindow = source->clearWindow;
    for (int32_t i = 0; i < ROOM_VIEW_SLOTS; ++i)
    {
        views[i] = source->views[i];
        // Each view looks through a copy of the source view's camera.
        if (g_CameraMode)
        {
            // Without a copy the view gets -1 instead of the source's id, which the assignment
            // above has put there; keeping that would make both rooms move one camera. Outside
            // camera mode the id is copied as it is.
            const CCamera* copy = g_CameraManager.CopyCamera(source->views[i].cameraId);
            views[i].cameraId = copy ? copy->GetID() : -1;
        }
    }
    recordFormat = source->recordFormat;
    layerTable = source->layerTable;
    layerCount = source->layerCount;
    // Before the instances are made, so that the layers exist when CreateFromDefinition puts each
    // instance on its own.
    if (RoomHooks.copyLayers) RoomHooks.copyLayers(this, source);
    // A private definition is a duplicate, so edits such as AddTile stay in this room. Otherwise
    // both rooms hold one object, and an edit through either is seen by both.
    if (privateDefinition)
    {
        auto copy = std::make_shared<RoomDefinition>();
        if (source->definition) *copy = *source->definition;
        // A source without a definition gives an empty one with speed 30, the same speed that
        // Clear sets.
        copy->speed = source->definition ? source->definition->speed : 30;
        definition = std::move(copy);
    }
    else
    {
        definition = source->definition;
    }
    // StartRoom asks for this way: tiles and instances are made afresh from the definition.
    // Otherwise, or when the source has no definition, the source's live tiles are copied, unless
    // this room's definition is private.
    if (createFromDefinition && source->definition)
        CreateFromDefinition(*source->definition);
    else if (!privateDefinition)
        tiles = source->tiles;
}

void CRoom::CreateFromDefinition(const RoomDefinition& from)
{
    // Replaces the live tiles, while instances are added to those already in the active list.
    tiles.clear();
    tileCache = -1;
    for (const RoomTileDef& d : from.tiles)
    {
        RoomTile t;
        t.x = static_cast<float>(d.x);
        t.y = static_cast<float>(d.y);
        t.depth = static_cast<float>(d.depth);
        t.background = d.background;
        t.left = d.left;
        t.top = d.top;
        t.width = d.width;
        t.height = d.height;
        t.id = d.id;
        t.xscale = d.xscale;
        t.yscale = d.yscale;
        // The colour word holds alpha in its top byte and the blend in the other three: 0x80FFFFFF
        // gives blend 0xFFFFFF and alpha 128 / 255, about 0.5.
        t.blend = static_cast<int32_t>(d.colour & 0xFFFFFFu);
        t.alpha = static_cast<float>(d.colour >> 24) / 255.0f;
        t.visible = true;
        tiles.push_back(t);
    }
    // Collects the ids for RunCreationEvents. No creation event is run here, so when the first one
    // runs, all of the room's instances are already there.
    newInstanceIds.clear();
    newInstanceIds.reserve(from.instances.size());
    // Copied first: creating instances never changes the definition, but the copy keeps the
    // walk safe whatever an instance's object set-up does.
    const std::vector<RoomInstanceDef> records = from.instances;
    for (const RoomInstanceDef& d : records)
    {
        // A record without an object makes no instance, and its id is not put in the creation
        // list.
        if (d.objectIndex < 0) continue;
        auto* instance =
            new CInstance(static_cast<float>(d.x), static_cast<float>(d.y), d.id, d.objectIndex, true);
        // Takes the code-table entry that LoadFromGameData stored, not the index from the game
        // data.
        instance->creationCode = Code_GetEntry(d.creationCode);
        instance->preCreationCode = Code_GetEntry(d.preCreationCode);
        instance->SetImageXScale(d.xscale);
        instance->SetImageYScale(d.yscale);
        instance->image_speed = d.imageSpeed;
        instance->image_index = static_cast<float>(d.imageIndex);
        instance->image_blend = d.colour & 0xFFFFFFu;
        instance->image_alpha = static_cast<float>(d.colour >> 24) / 255.0f;
        instance->SetImageAngle(d.angle);
        instance->UpdateSimpleDraw();
        // After the scales and the angle are set, so that the body is made for the instance in its
        // final shape. The world has been set up by CopyFrom, and is null in a room without
        // physics.
        instance->CreatePhysicsBody(physicsWorld);
        if (RoomHooks.instanceLayerId)
            Layer_AddInstance(this, RoomHooks.instanceLayerId(this, d.id), instance);
        // Goes to the running lists only if this room is already current, which is why StartRoom
        // sets CurrentRoom before it calls CopyFrom.
        InstanceList::InsertByDepth(ActiveList(), instance);
        Instance_AddToIdTable(instance);
        instance->MarkMoved();
        CollisionTree_AddInstance(instance);
        newInstanceIds.push_back(d.id);
    }
}

// --- The live room's instances -----------------------------------------------------------

InstanceList* CRoom::ActiveList()
{
    // Ask again after CurrentRoom changes: a list pointer taken before that may belong to another
    // room afterwards.
    return CurrentRoom == this ? &RoomInstanceList : &keptActive;
}

InstanceList* CRoom::DeactivatedList()
{
    return CurrentRoom == this ? &RoomDeactivatedList : &keptDeactivated;
}

namespace
{
// Moves every element of `from` to `to` (which is empty), keeping the order.
void MoveList(InstanceList* from, InstanceList* to)
{
    *to = *from;
    to->Touch();
    *from = InstanceList{};
    // The instances and the links between them stay as they are, but each one also names the list
    // it is in, and that still points to the old one.
    for (CInstance* instance = to->first; instance; instance = instance->listNext)
        instance->inList = to;
}

void DeleteAll(InstanceList* list)
{
    // Starts again from the head each time, as the deletion takes the head out of the list; no
    // next pointer has to be held across it.
    while (CInstance* instance = list->first)
    {
        // First, while the instance still exists, so that the id table does not keep a pointer to
        // a deleted one.
        Instance_RemoveFromIdTable(instance);
        delete instance; // unlinks itself
    }
}
} // namespace

void Room_MoveLists(CRoom* room, bool toRunning)
{
    // Both target lists must be empty, because their heads are overwritten. CurrentRoom is left to
    // the caller, who has to change it along with the lists.
    if (toRunning)
    {
        MoveList(&room->keptActive, &RoomInstanceList);
        MoveList(&room->keptDeactivated, &RoomDeactivatedList);
    }
    else
    {
        MoveList(&RoomInstanceList, &room->keptActive);
        MoveList(&RoomDeactivatedList, &room->keptDeactivated);
    }
}

void CRoom::DeleteInstances()
{
    DeleteAll(ActiveList());
}

void CRoom::DeleteDeactivatedInstances()
{
    DeleteAll(DeactivatedList());
}

// A new instance joins the running room: its physics body, the active list by depth, the id
// table, a layer (the given one, else a managed layer at its depth), the collision tree.
CInstance* CRoom::AdmitNewInstance(CInstance* instance, CLayer* layer)
{
    // Makes the instance known everywhere but runs none of its events; that is left to the caller.
    // Its depth must be final, as both the list position and the managed layer depend on it.
    instance->CreatePhysicsBody(physicsWorld);
    InstanceList::InsertByDepth(ActiveList(), instance);
    Instance_AddToIdTable(instance);
    if (layer)
        Layer_AddInstanceToLayer(this, layer, instance);
    else
        Layer_AddInstance(this, instance); // a managed layer at its depth (camera mode)
    instance->MarkMoved();
    CollisionTree_AddInstance(instance);
    // Tells users of the instance lists that the order and the number of instances have changed.
    InstanceListChanged = true;
    InstanceCountChanged = true;
    return instance;
}

CInstance* CRoom::CreateInstanceAtDepth(float x, float y, float depth, int32_t objectIndex)
{
    auto* instance = new CInstance(x, y, Instance_NextId(), objectIndex, true);
    // Replaces the depth that the constructor gave, before AdmitNewInstance sorts the instance in
    // by it.
    instance->depth = depth;
    return AdmitNewInstance(instance, nullptr);
}

CInstance* CRoom::CreateInstance(float x, float y, int32_t objectIndex)
{
    // Keeps the depth with which the constructor left the instance.
    return AdmitNewInstance(new CInstance(x, y, Instance_NextId(), objectIndex, true), nullptr);
}

CInstance* CRoom::CreateInstanceOnLayer(float x, float y, CLayer* layer, int32_t objectIndex)
{
    // Checked before anything is made, so no instance is created and no id is used up.
    if (!layer) return nullptr;
    auto* instance = new CInstance(x, y, Instance_NextId(), objectIndex, true);
    // The instance takes its layer's depth, so that its place in the list agrees with the layer it
    // is on.
    instance->depth = static_cast<float>(layer->depth);
    return AdmitNewInstance(instance, layer);
}

// For an instance that already exists: unlike AdmitNewInstance it makes no physics body.
void CRoom::AddInstance(CInstance* instance)
{
    if (!instance) return;
    InstanceList::InsertByDepth(ActiveList(), instance);
    Instance_AddToIdTable(instance);
    Layer_AddInstance(this, instance); // its layer id's layer, else a managed one at its depth
    instance->MarkMoved();
    CollisionTree_AddInstance(instance);
    InstanceListChanged = true;
    InstanceCountChanged = true;
}

void CRoom::RemoveDestroyedInstances()
{
    // The counter is the signal, not the flags. Whoever marks an instance must also raise
    // DestroyedCount, as EndRoom does, or the instance stays in the lists until some other one is
    // counted.
    if (DestroyedCount <= 0) return;
    // Many removals at once: the tree is dropped and rebuilt instead of shrinking entry by entry.
    const bool dropTree = CollisionTree_InUse && DestroyedCount > 250;
    if (dropTree) CollisionTree_Delete();
    // Both, since an instance that was marked may be sitting in the deactivated list.
    InstanceList* lists[] = {ActiveList(), DeactivatedList()};
    for (InstanceList* list : lists)
    {
        CInstance* next = nullptr;
        for (CInstance* instance = list->first; instance; instance = next)
        {
            // Read before the instance is deleted below.
            next = instance->listNext;
            if (!(instance->instFlags & INSTANCE_FLAG_MARKED)) continue;
            // The list of waiting depth changes holds pointers, so the instance must leave it
            // before it is deleted; the same goes for the lists, the layer and the id table below.
            PendingDepthChange.Remove(instance);
            InstanceList::Remove(list, instance);
            Layer_RemoveInstance(this, instance);
            Instance_RemoveFromIdTable(instance);
            delete instance;
        }
    }
    // After the walk, so that the new tree is built from the survivors alone.
    if (dropTree) CollisionTree_Rebuild(false);
    PendingDestroyList.Clear();
    DestroyedCount = 0;
}

void CRoom::UpdateActivation()
{
    // The flag says what was asked for, the list says what is in force. Both walks move the
    // instances for which the two differ, so an instance deactivated and activated again before
    // this call stays where it is.
    InstanceList* active = ActiveList();
    InstanceList* deactivated = DeactivatedList();
    CInstance* next = nullptr;
    for (CInstance* instance = deactivated->first; instance; instance = next)
    {
        // The move below changes the instance's links, so the next one is taken first.
        next = instance->listNext;
        if (instance->instFlags & INSTANCE_FLAG_DEACTIVATED) continue;
        InstanceList::Remove(deactivated, instance);
        InstanceList::InsertByDepth(active, instance);
        // One whose object change waits is added to its new object's lists with that change.
        if (CObjectPN* object = instance->ObjectRecord(); object && !instance->ObjectChangePending())
            object->AddInstance(instance);
        Layer_InstanceActivationChanged(this, instance);
    }
    // Instances brought back by the first walk are met again here, but their flag is clear, so
    // they are passed over.
    for (CInstance* instance = active->first; instance; instance = next)
    {
        next = instance->listNext;
        if (!(instance->instFlags & INSTANCE_FLAG_DEACTIVATED)) continue;
        InstanceList::Append(deactivated, instance);
        // A deactivated instance leaves its object's list, which the first walk restores on its
        // return.
        if (CObjectPN* object = instance->ObjectRecord()) object->RemoveInstance(instance);
        Layer_InstanceActivationChanged(this, instance);
    }
}

void CRoom::ScrollBackgrounds()
{
    // Adds one step of speed to every slot, visible or not. The positions are not wrapped here and
    // go on growing.
    for (RoomBackground& b : backgrounds)
    {
        b.x += b.hspeed;
        b.y += b.vspeed;
    }
}

void CRoom::UnlinkInstance(CInstance* instance)
{
    // Takes the instance out of whichever of the two lists holds it, so the caller need not know.
    // It is not deleted and stays in the id table, on its layer and in the collision tree.
    if (!instance) return;
    InstanceList::Remove(DeactivatedList(), instance);
    InstanceList::Remove(ActiveList(), instance);
}

// The counterpart of the destructor's clean-up, which leaves persistent instances out because they
// normally live on in the next room. EndRoom calls it when the game ends.
void CRoom::RunCleanUpForPersistent()
{
    CInstance* next = nullptr;
    for (CInstance* instance = ActiveList()->first; instance; instance = next)
    {
        next = instance->listNext;
        if (!(instance->instFlags & INSTANCE_FLAG_PERSISTENT)) continue;
        // It ends with the game: an instance_destroy from its clean-up does nothing.
        instance->instFlags |= INSTANCE_FLAG_DESTROY_DONE;
        PerformEventObj(instance, instance, instance->object_index, EVENT_CLEANUP, 0);
    }
}

int32_t CRoom::InstanceDefinitionCount() const
{
    // A room without a definition counts as 0, which makes InstanceDefinition return null for
    // every index.
    return definition ? static_cast<int32_t>(definition->instances.size()) : 0;
}

const RoomInstanceDef* CRoom::InstanceDefinition(int32_t i) const
{
    // The pointer leads into the definition's vector, so adding an instance definition can make it
    // stale.
    return i >= 0 && i < InstanceDefinitionCount() ? &definition->instances[static_cast<size_t>(i)] : nullptr;
}

int32_t CRoom::TileDefinitionCount() const
{
    return definition ? static_cast<int32_t>(definition->tiles.size()) : 0;
}

const RoomTileDef* CRoom::TileDefinition(int32_t i) const
{
    return i >= 0 && i < TileDefinitionCount() ? &definition->tiles[static_cast<size_t>(i)] : nullptr;
}

// --- Stored layer records ----------------------------------------------------------------

bool RoomLayers_Check(const GameDataReader& image, uint32_t table, uint32_t* count, const char** problem)
{
    *count = 0;
    *problem = "the layer list";
    // Proves every layer with everything it reaches and sets *count at the end, so one bad layer
    // leaves the count at 0 and *problem naming the part that failed.
    uint32_t n;
    if (!image.U32(table, &n) || !image.Table(table + 4ull, n)) return false;
    for (uint32_t i = 0; i < n; ++i)
    {
        uint32_t record = 0;
        RoomLayerRecord layer;
        // Needs no test, as the table check above covers this entry.
        image.U32(table + 4ull + 4ull * i, &record);
        if (!ReadLayer(image, record, &layer, problem)) return false;
    }
    *count = n;
    return true;
}

bool RoomLayers_Get(const CRoom* room, uint32_t i, RoomLayerRecord* out)
{
    // The layer is decoded anew from the game data on each call, its lists being checked again
    // each time; a loop should fetch it once and keep the record.
    if (!room || room->layerTable == 0 || i >= room->layerCount) return false;
    // The offsets were checked against the image given to LoadFromGameData, so GameDataView must
    // show the same data.
    const GameDataReader& image = GameDataView;
    uint32_t record;
    const char* problem;
    return image.U32(room->layerTable + 4ull + 4ull * i, &record) && ReadLayer(image, record, out, &problem);
}

bool RoomLayers_InstanceId(const RoomLayerRecord& layer, uint32_t i, int32_t* id)
{
    // False for another kind of layer or an index past its ids, and then *id is not set by these
    // tests. The ids lie side by side, 4 bytes each.
    return layer.kind == ROOM_LAYER_INSTANCES && i < layer.instanceCount &&
           GameDataView.I32(layer.instanceIds + 4ull * i, id);
}

bool RoomLayers_Tile(const RoomLayerRecord& layer, uint32_t i, RoomLayerTile* out)
{
    const GameDataReader& image = GameDataView;
    uint32_t record;
    // The kind is tested first because tileList means something for asset layers alone. The size
    // check then allows the unchecked reads below.
    if (layer.kind != ROOM_LAYER_ASSETS || i >= layer.tileCount ||
        !image.U32(layer.tileList + 4ull * i, &record) || !image.Has(record, 4ull * ROOM_LAYER_TILE_WORDS))
        return false;
    WordCursor w{image, record};
    RoomLayerTile t;
    t.x = w.I();
    t.y = w.I();
    t.sprite = w.I();
    t.left = w.I();
    t.top = w.I();
    t.width = w.I();
    t.height = w.I();
    t.depth = w.I();
    t.id = w.I();
    t.xscale = w.F();
    t.yscale = w.F();
    t.colour = w.U();
    *out = t;
    return true;
}

bool RoomLayers_Sprite(const RoomLayerRecord& layer, uint32_t i, RoomLayerSprite* out)
{
    return ReadSprite(GameDataView, layer, i, out);
}

bool RoomLayers_Cell(const RoomLayerRecord& layer, uint32_t i, uint32_t* cell)
{
    if (layer.kind != ROOM_LAYER_TILEMAP) return false;
    // 64 bits, as when the layer was checked. A map with a side of 0 has no cells, so every index
    // gives false.
    uint64_t cells = static_cast<uint64_t>(layer.tilemapWidth) * static_cast<uint64_t>(layer.tilemapHeight);
    return i < cells && GameDataView.U32(layer.cells + 4ull * i, cell);
}

// --- Definition edits and the live tile table ----------------------------------------------

int32_t CRoom::AddInstanceDefinition(int32_t x, int32_t y, int32_t objectIndex)
{
    // Edits the definition, not the live instances: the new entry turns into an instance when a
    // room is next made from the definition. If the definition is shared, each room that shares it
    // sees the entry.
    if (!definition) definition = std::make_shared<RoomDefinition>();
    RoomInstanceDef d;
    d.x = x;
    d.y = y;
    d.objectIndex = objectIndex;
    d.id = Instance_NextId();
    // Fully opaque white, as the top byte is the alpha.
    d.colour = 0xFFFFFFFFu;
    // -1 stands for no code, as in the room record.
    d.creationCode = d.preCreationCode = -1;
    definition->instances.push_back(d);
    return d.id;
}

int32_t CRoom::AddTile(int32_t background, int32_t left, int32_t top, int32_t width, int32_t height,
                       int32_t x, int32_t y, int32_t depth, float xscale, float yscale, uint32_t colour)
{
    // Adds to the definition, from which later live rooms are made; InsertTile is the one that
    // adds to the tiles of this room.
    if (!definition) definition = std::make_shared<RoomDefinition>();
    RoomTileDef t;
    t.x = x;
    t.y = y;
    t.background = background;
    t.left = left;
    t.top = top;
    t.width = width;
    t.height = height;
    t.depth = depth;
    t.id = ++LastTileId;
    t.xscale = xscale;
    t.yscale = yscale;
    t.colour = colour;
    definition->tiles.push_back(t);
    return t.id;
}

void CRoom::ClearTileDefinitions()
{
    // The live tiles made from the definition stay.
    if (definition) definition->tiles.clear();
}

namespace
{
// The area runs from (x, y) to (x + width * xscale, y + height * yscale), each axis's bounds
// put in ascending order so that negative scales cover the other side; left and top inclusive.
bool Holds(const RoomTile& t, float x, float y)
{
    // A tile at x 100, 32 wide with xscale -1, has x2 = 68 and covers 68 up to but not including
    // 100. The excluded right and bottom edges keep a point on the border of two adjoining tiles
    // from matching both. A scale of 0 covers nothing.
    float x2 = t.x + static_cast<float>(t.width) * t.xscale;
    float y2 = t.y + static_cast<float>(t.height) * t.yscale;
    float left = std::min(t.x, x2), right = std::max(t.x, x2);
    float top = std::min(t.y, y2), bottom = std::max(t.y, y2);
    return x >= left && x < right && y >= top && y < bottom;
}
} // namespace

int32_t CRoom::InsertTile(const RoomTile* tile)
{
    if (!tile) return -1;
    RoomTile t = *tile;
    // The stored copy gets a new id, whatever id the given tile carried, so a tile can be
    // duplicated by passing it in. The caller's tile is not changed.
    t.id = ++LastTileId;
    tiles.push_back(t);
    // Remembered so that looking up the new tile's id next needs no search.
    tileCache = TileCount() - 1;
    return tileCache;
}

int32_t CRoom::FindTileIndex(int32_t id)
{
    // The remembered index is a hint and is tested before use, which is why deleting and sorting
    // need not reset it. With tile 50 remembered at index 3, deleting index 1 moves it to 2; the
    // id at 3 then differs, and the search below finds and remembers 2.
    if (tileCache >= 0 && tileCache < TileCount() && tiles[static_cast<size_t>(tileCache)].id == id)
        return tileCache;
    for (int32_t i = 0; i < TileCount(); ++i)
        if (tiles[static_cast<size_t>(i)].id == id) return tileCache = i;
    return -1;
}

void CRoom::DeleteTile(int32_t index)
{
    if (index < 0 || index >= TileCount()) return;
    // The tiles after it move down by one, so indices held by a caller past this one no longer
    // fit.
    tiles.erase(tiles.begin() + index);
    if (tiles.empty()) tiles.shrink_to_fit();
}

void CRoom::DeleteTilesAtDepth(float depth)
{
    // Depths are compared exactly here and in the methods below, so the caller has to pass the
    // very value the tiles have.
    std::erase_if(tiles, [depth](const RoomTile& t) { return t.depth == depth; });
    if (tiles.empty()) tiles.shrink_to_fit();
}

void CRoom::DeleteTilesAt(float depth, float x, float y)
{
    std::erase_if(tiles, [=](const RoomTile& t) { return t.depth == depth && Holds(t, x, y); });
    if (tiles.empty()) tiles.shrink_to_fit();
}

void CRoom::SetTilesDepth(float depth, float newDepth)
{
    // The tiles keep their places in the table, so the depth order that SortTiles makes may no
    // longer hold afterwards.
    for (RoomTile& t : tiles)
        if (t.depth == depth) t.depth = newDepth;
}

void CRoom::ShiftTiles(float depth, float dx, float dy)
{
    for (RoomTile& t : tiles)
        if (t.depth == depth)
        {
            t.x += dx;
            t.y += dy;
        }
}

void CRoom::HideTiles(float depth)
{
    // Hidden tiles stay in the table; FindTileAt and the deleting methods still see them.
    for (RoomTile& t : tiles)
        if (t.depth == depth) t.visible = false;
}

void CRoom::ShowTiles(float depth)
{
    for (RoomTile& t : tiles)
        if (t.depth == depth) t.visible = true;
}

int32_t CRoom::FindTileAt(float depth, float x, float y)
{
    // Of several tiles of this depth holding the point, the one with the nearest centre wins; on
    // equal distance the earlier one stays. For point (10, 10), a 32 by 32 tile at (0, 0) has its
    // centre 6 away on both axes, giving 72, and a 16 by 16 tile at (4, 4) is 2 away, giving 8, so
    // the second is chosen.
    int32_t found = -1;
    float best = 0.0f;
    for (int32_t i = 0; i < TileCount(); ++i)
    {
        const RoomTile& t = tiles[static_cast<size_t>(i)];
        if (t.depth != depth || !Holds(t, x, y)) continue;
        // Half the scaled size is added to the tile's position, which gives the true centre for
        // negative scales too. The distance stays squared, since it is just compared.
        float cx = t.x + static_cast<float>(t.width) * t.xscale * 0.5f - x;
        float cy = t.y + static_cast<float>(t.height) * t.yscale * 0.5f - y;
        float distance = cx * cx + cy * cy;
        if (found < 0 || distance < best)
        {
            found = i;
            best = distance;
        }
    }
    // Also when nothing was found: -1 then simply means that no index is remembered.
    tileCache = found;
    return found;
}

void CRoom::SortTiles()
{
    // Insertion sort to descending depth. Depths 100, 300, 200 become 300, 100, 200 and then 300,
    // 200, 100. Tiles of equal depth keep their order, as both comparisons are strict.
    for (size_t i = 1; i < tiles.size(); ++i)
    {
        // A tile already in its place costs one comparison, so a table that is nearly in order is
        // sorted in little more than one pass.
        if (!(tiles[i - 1].depth < tiles[i].depth)) continue;
        RoomTile moving = tiles[i];
        size_t j = i;
        while (j > 0 && tiles[j - 1].depth < moving.depth)
        {
            tiles[j] = tiles[j - 1];
            --j;
        }
        tiles[j] = moving;
    }
}

// --- Room start, end and switching -------------------------------------------------------

namespace
{
// Live rooms by room index: a persistent room kept between visits, or the running room.
std::vector<CRoom*> s_live;
// Copies of the persistent instances of the room that ended, waiting for the next room,
// with the names of the layers they were on (empty: none or a managed layer).
std::vector<CInstance*> s_carried;
// Entry k belongs to s_carried[k]. The two are filled and emptied together, and must stay in step.
std::vector<std::string> s_carriedLayers;

void DeleteCarried()
{
    for (CInstance* instance : s_carried)
        delete instance;
    s_carried.clear();
    s_carriedLayers.clear();
}

void DeleteLiveRooms()
{
    for (CRoom*& room : s_live)
    {
        // The slot is emptied before the deletion, because the destructor may run clean-up events,
        // and Room_GetLive must not give them a room that is being taken apart.
        CRoom* doomed = room;
        room = nullptr;
        delete doomed;
    }
    s_live.clear();
}

CInstance* FindInList(InstanceList* list, int32_t id)
{
    // Searches the given list alone, so BringInCarried does not find a deactivated instance with
    // the id.
    for (CInstance* instance = list->first; instance; instance = instance->listNext)
        if (instance->id == id) return instance;
    return nullptr;
}

// Brings the carried persistent instances into the running room: one of the room's own
// instances with the same id takes the carried state, otherwise a new instance does.
void BringInCarried(CRoom* room)
{
    std::vector<CInstance*> carried;
    std::vector<std::string> layers;
    // Takes over the copies and their names; the shared lists are empty from here on, and each
    // copy is deleted at the end of its turn below.
    carried.swap(s_carried);
    layers.swap(s_carriedLayers);
    for (size_t k = 0; k < carried.size(); ++k)
    {
        CInstance* c = carried[k];
        // -1 means no named layer: the instance was on none or a managed one, or no hook can look
        // the name up.
        int32_t layer = -1;
        if (k < layers.size() && !layers[k].empty() && RoomHooks.layerForName)
            layer = RoomHooks.layerForName(room, layers[k].c_str(), Real_SaturateToInt32(c->depth));
        CInstance* instance = FindInList(room->ActiveList(), c->id);
        // Happens when a persistent instance comes back to a room whose definition made an
        // instance with its id: that one is given the carried state, so the id does not occur
        // twice.
        if (instance)
        {
            if (Runner.version2Data) instance->depth = c->depth;
            // Taken off its layer and out of the tree before the state changes, since both entries
            // were made for the old depth and position.
            Layer_RemoveInstance(room, instance);
            CollisionTree_Remove(instance); // entered again below with the carried state
            instance->CopyFrom(c, true);
            instance->RecreatePhysicsBody(room->physicsWorld);
            // At this point the instance is on no layer and in no tree, and the flags must say so
            // before it is added to both below.
            instance->instFlags &= ~(INSTANCE_FLAG_ON_LAYER | INSTANCE_FLAG_IN_TREE);
            // Tells RunCreationEvents to pass this instance over: its creation events ran when it
            // was first made.
            instance->instFlags |= INSTANCE_FLAG_CARRIED;
            instance->layer = layer;
            Layer_AddInstance(room, layer, instance);
            Layer_AddInstance(room, instance); // no named layer: a managed one at its depth
            instance->MarkMoved();
            CollisionTree_AddInstance(instance);
        }
        else
        {
            instance = new CInstance(c->x, c->y, c->id, c->object_index, false);
            if (Runner.version2Data) instance->depth = c->depth;
            instance->CopyFrom(c, true);
            instance->RecreatePhysicsBody(room->physicsWorld);
            // After the state is copied, so that it is sorted in with the depth it brought.
            InstanceList::InsertByDepth(room->ActiveList(), instance);
            Instance_AddToIdTable(instance);
            instance->instFlags &= ~(INSTANCE_FLAG_ON_LAYER | INSTANCE_FLAG_IN_TREE);
            instance->instFlags |= INSTANCE_FLAG_CARRIED;
            instance->layer = layer;
            Layer_AddInstance(room, layer, instance);
            Layer_AddInstance(room, instance); // no named layer: a managed one at its depth
            instance->MarkMoved();
            CollisionTree_AddInstance(instance);
        }
        // Its state has been taken over, and the copy itself was never put in the room's list.
        delete c;
    }
}

// Pre-create, pre-creation code, create and creation code of every instance the room made
// from its definition, in creation order.
void RunCreationEvents(CRoom* room)
{
    // The ids are taken out of the room first, so an event that changes newInstanceIds does not
    // disturb this walk. Ids are used instead of pointers because an earlier instance's event may
    // destroy a later one.
    std::vector<int32_t> ids;
    ids.swap(room->newInstanceIds);
    for (int32_t id : ids)
    {
        CInstance* instance = Instance_FindByID(id);
        if (!instance) continue; // destroyed meanwhile
        if (instance->instFlags & INSTANCE_FLAG_CARRIED)
        {
            // The mark serves for one pass and is then dropped.
            instance->instFlags &= ~INSTANCE_FLAG_CARRIED;
            continue;
        }
        Instance_RunCreationSequence(instance);
    }
}

// The room's creation code, run as room-creation "event" (type -2) on a temporary instance.
void RunRoomCreationCode(CRoom* room)
{
    // The current event is saved and put back below, so that a caller inside an event finds its
    // own event unchanged.
    int32_t type = CurrentEventType, subtype = CurrentEventSubtype, object = CurrentEventObject;
    CurrentEventObject = -1;
    CurrentEventType = EVENT_TYPE_ROOM_CREATION;
    CurrentEventSubtype = -1;
    // In no list of the room and without an entry in the id table, so it is simply deleted when
    // the code is done.
    auto* self = new CInstance(0.0f, 0.0f, 0, 0, false);
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    Code_ExecuteReportError(self, self, room->creationCode, &result, 0);
    // After the code has run, whatever it left in the result is given back.
    ScriptValue_Release(&result);
    delete self;
    // A headless run ends once the room's creation code has run, with the code game_end gave.
    if (CommandLine.headless) OS_ExitProcess(Runner.exitCode);
    CurrentEventType = type;
    CurrentEventSubtype = subtype;
    CurrentEventObject = object;
}
} // namespace

CRoom* Room_GetLive(int32_t roomIndex)
{
    // Null both for an index outside the table and for a room that has no live copy.
    return roomIndex >= 0 && static_cast<size_t>(roomIndex) < s_live.size() ? s_live[roomIndex] : nullptr;
}

int32_t Room_LiveSlots()
{
    return static_cast<int32_t>(s_live.size());
}

void Room_ResizeLive(int32_t slots)
{
    // A negative count is taken as 0. Shrinking drops the pointers without deleting the rooms, so
    // the caller must take over the rooms past the new end first, for example with
    // Room_ReplaceLive.
    s_live.resize(static_cast<size_t>(slots > 0 ? slots : 0), nullptr);
}

CRoom* Room_ReplaceLive(int32_t roomIndex, CRoom* room)
{
    // The caller owns what comes back, and nothing is deleted here. When the index has no slot,
    // that is the given room itself, because the table did not take it.
    if (roomIndex < 0 || static_cast<size_t>(roomIndex) >= s_live.size()) return room;
    CRoom* old = s_live[static_cast<size_t>(roomIndex)];
    s_live[static_cast<size_t>(roomIndex)] = room;
    return old;
}

int32_t Room_CarriedCount()
{
    return static_cast<int32_t>(s_carried.size());
}

void StartRoom(int32_t roomIndex, bool gameStart)
{
    // Cleared at the beginning, so that a value found after StartRoom is a switch that the start
    // events asked for. StartGame relies on this.
    RoomSwitchCode = ROOM_SWITCH_NONE;
    if (gameStart) IO_Clear();
    if (roomIndex < 0 || roomIndex >= Room_Count())
    {
        // Outside the room table no slot can hold it: the game stays without a room rather
        // than growing the table to an arbitrary index.
        DebugConsole->Printf("Cannot start room %d: no room has that index\n", roomIndex);
        return;
    }
    // New slots are null, meaning no live copy yet.
    if (s_live.size() <= static_cast<size_t>(roomIndex))
        s_live.resize(static_cast<size_t>(roomIndex) + 1, nullptr);
    CurrentRoomIndex = roomIndex;
    CRoom* room = s_live[roomIndex];
    CurrentRoom = room;
    // A room still in its slot is a persistent one from an earlier visit. It gets its instances
    // back as they were, without creation events or room creation code.
    const bool reused = room != nullptr;
    if (reused)
    {
        // After CurrentRoom is set, so that ActiveList and the running lists agree again.
        Room_MoveLists(room, true);
        for (CInstance* instance = RoomInstanceList.first; instance; instance = instance->listNext)
        {
            // Undoes what EndRoom did when it put the room away: back into the object lists, the
            // id table and the tree.
            if (CObjectPN* object = instance->ObjectRecord()) object->AddInstance(instance);
            Instance_AddToIdTable(instance);
            // The flag dates from the earlier visit; the tree has been reset since, so it must be
            // cleared before the instance is entered again.
            instance->instFlags &= ~INSTANCE_FLAG_IN_TREE;
            instance->MarkMoved();
            CollisionTree_AddInstance(instance);
        }
        // Deactivated instances get their id entry back but stay out of the object lists and the
        // tree.
        for (CInstance* instance = RoomDeactivatedList.first; instance; instance = instance->listNext)
        {
            Instance_AddToIdTable(instance);
            instance->instFlags &= ~INSTANCE_FLAG_IN_TREE;
        }
        CollisionTree_Rebuild(true);
    }
    else
    {
        room = new CRoom();
        // Both the slot and CurrentRoom are set before CopyFrom, which creates the instances: they
        // must go straight into the running lists.
        s_live[roomIndex] = room;
        CurrentRoom = room;
        room->CopyFrom(Room_Get(roomIndex), false, true);
    }
    // The tree has to exist before the carried instances and the events below need it.
    if (!CollisionTree_Get()) CollisionTree_Rebuild(true);
    CurrentRoomPhysicsWorld = room->physicsWorld;
    if (Runner.version2Data && RoomHooks.camerasBeginRoom) RoomHooks.camerasBeginRoom(room);
    if (RoomHooks.bindLayers) RoomHooks.bindLayers(room);
    if (RoomHooks.updateScreenSize) RoomHooks.updateScreenSize();
    if (RoomHooks.particlesRoomStart) RoomHooks.particlesRoomStart();

    // Before the creation events, so that these find the persistent instances present, and so that
    // instances which took a carried state are already marked to be passed over.
    BringInCarried(room);
    if (!reused) RunCreationEvents(room);
    // After every round of events the destroyed instances are removed, so the next round does not
    // meet them.
    room->RemoveDestroyedInstances();
    if (gameStart)
    {
        PerformEventAll(EVENT_OTHER, 2);
        room->RemoveDestroyedInstances();
    }
    // After the creation events of the instances, and on the first visit alone.
    if (!reused && room->creationCode) RunRoomCreationCode(room);
    PerformEventAll(EVENT_OTHER, 4);
    room->RemoveDestroyedInstances();
}

void EndRoom(bool gameEnd)
{
    CRoom* room = CurrentRoom;
    if (!room) return;
    if (Runner.version2Data && RoomHooks.camerasEndRoom) RoomHooks.camerasEndRoom(room);
    room->RemoveDestroyedInstances();
    // The switch code is held aside while the end events run and put back afterwards, so a room
    // switch requested by those events has no effect.
    int32_t code = RoomSwitchCode;
    RoomSwitchCode = ROOM_SWITCH_NONE;
    PerformEventAll(EVENT_OTHER, 5);
    room->RemoveDestroyedInstances();
    if (gameEnd)
    {
        // The persistent instances have no next room to go to, so their clean-up events run here.
        room->RunCleanUpForPersistent();
        PerformEventAll(EVENT_OTHER, 3);
        room->RemoveDestroyedInstances();
    }
    RoomSwitchCode = code;
    // The activation, object and depth changes the room-end and game-end events asked for are
    // carried out while this room still runs, as after any pass: later, the lists they move an
    // instance into would be the next room's, a persistent room would keep its instance in its
    // old object's lists and miss the new depths, and an instance activated or deactivated
    // there would be carried, kept or dropped by its old list.
    UpdateActiveLists();

    // Copies still waiting from an earlier room end are dropped before the new ones are gathered.
    DeleteCarried();
    s_carried.reserve(10);
    for (CInstance* instance = RoomInstanceList.first; instance; instance = instance->listNext)
    {
        if (!(instance->instFlags & INSTANCE_FLAG_PERSISTENT) ||
            (instance->instFlags & INSTANCE_FLAGS_NOT_LIVE))
            continue;
        // A detached copy crosses over instead of the instance, whose lists, layer and body belong
        // to the ending room. Marked and deactivated instances are left behind.
        auto* copy = new CInstance(instance->x, instance->y, instance->id, instance->object_index, false);
        copy->CopyFrom(instance, false);
        s_carried.push_back(copy);
        const char* layerName =
            RoomHooks.carriedLayerName ? RoomHooks.carriedLayerName(room, instance) : nullptr;
        s_carriedLayers.emplace_back(layerName ? layerName : "");
        // The original is marked and counted, so the removal below deletes it. Without the count
        // that call would return at once, and the instance would exist twice.
        instance->instFlags |= INSTANCE_FLAG_MARKED;
        ++DestroyedCount;
    }
    room->RemoveDestroyedInstances();
    InstanceListChanged = true;
    InstanceCountChanged = true;
    IO_ClearVirtualKeys(); // virtual keys belong to the room that made them
    if (RoomHooks.particlesRoomEnd) RoomHooks.particlesRoomEnd();

    const int32_t index = CurrentRoomIndex;
    if (!room->persistent)
    {
        if (RoomHooks.unbindLayers) RoomHooks.unbindLayers(room);
        // The slot is emptied before the deletion, and just if it holds this room, as
        // Room_ReplaceLive may have put another one there.
        if (Room_GetLive(index) == room) s_live[index] = nullptr;
        // While the room is still current, so that its destructor finds the instances in the
        // running lists; the pointer is nulled afterwards.
        delete room; // deletes its instances
        CurrentRoom = nullptr;
        CurrentRoomPhysicsWorld = nullptr;
    }
    else
    {
        // The room is kept: its instances leave the object lists, layers and id table, so that
        // events and searches in other rooms do not reach them. StartRoom enters them again.
        for (CInstance* instance = RoomInstanceList.first; instance; instance = instance->listNext)
        {
            if (instance->instFlags & (INSTANCE_FLAGS_NOT_LIVE | INSTANCE_FLAG_PERSISTENT)) continue;
            if (CObjectPN* object = instance->ObjectRecord()) object->RemoveInstance(instance);
            // Layer_RemoveInstance may change the layer id. It is put back so that the next visit
            // knows which layer the instance belongs to.
            int32_t layer = instance->layer;
            Layer_RemoveInstance(room, instance);
            instance->layer = layer;
            Instance_RemoveFromIdTable(instance);
        }
        // Its deactivated instances leave the id table too until the next visit: found by id
        // from another room, they could be activated there, out of any room's lists.
        for (CInstance* instance = RoomDeactivatedList.first; instance; instance = instance->listNext)
            Instance_RemoveFromIdTable(instance);
        if (RoomHooks.unbindLayers) RoomHooks.unbindLayers(room);
        // The room keeps its instances out of sight until its next visit.
        Room_MoveLists(room, false);
        CurrentRoom = nullptr;
        CurrentRoomPhysicsWorld = nullptr;
    }
    // Requests still waiting concern the room that has ended and must not be applied in the next
    // one.
    PendingActivationArrays.deactivations.Clear();
    PendingActivationArrays.activations.Clear();
    // The carried copies and the kept instances of a persistent room leave the tree's lists.
    CollisionTree_Reset();
}

void SwitchRoom(int32_t roomIndex)
{
    // A connected debugger hears of the switch when the game's messages reach it.
    if (Debug_GameTakesOutput())
        Debug_AddMessage(2, "Room switch from %s to %s", Room_GetName(CurrentRoomIndex),
                         Room_GetName(roomIndex));
    MemoryManager::LogEvent("SwitchRoom to %s", Room_GetName(roomIndex));
    // The end must be complete before the start: it leaves the running lists empty and the
    // persistent copies waiting, and StartRoom takes both up. Switching to the current index works
    // the same way; a room that is not persistent is deleted and made anew.
    EndRoom(false);
    StartRoom(roomIndex, false);
}

void StartGame()
{
    if (g_CameraMode)
    {
        if (GameHooks.setDrawColour) GameHooks.setDrawColour(GameOptions.drawColour);
        Timing_SetFPS(GameInfo.gameSpeed);
    }
    // Each start begins from the same seed, so the random sequence repeats from run to run until
    // the game sets another one.
    Random_SetSeed(0);
    // Before the first room is made, as its instances are entered in these lists.
    ObjectLists_Rebuild();
    BuiltinGlobals.score = 0;
    BuiltinGlobals.lives = -1;
    BuiltinGlobals.cursorSprite = -1;
    BuiltinGlobals.transitionKind = 0;
    StepCount = 0;
    // A game whose extensions cannot start is left without a room.
    if (GameHooks.extensionsInitialise && !GameHooks.extensionsInitialise()) return;
    Window_SetCursor(GameOptions.showCursor ? 0 : -1);
    GR_SetTextureInterpolation((GameInfo.flags & GR_DISPLAY_INTERPOLATE) != 0);
    // The rooms are deleted before the table is filled anew; assigning over the pointers would
    // lose them.
    DeleteLiveRooms();
    s_live.assign(static_cast<size_t>(Room_Count() > 0 ? Room_Count() : 0), nullptr);
    DeleteCarried();
    // While a debugger is awaited the game is set up but no room is started here.
    if (!WaitingForDebugger)
    {
        RoomSwitchCode = Room_First();
        // Passed by value, so StartRoom can reset RoomSwitchCode. A code of 0 or more afterwards
        // is a request made during the start; it is carried out once, and a request made during
        // that switch stays in RoomSwitchCode.
        StartRoom(RoomSwitchCode, true);
        if (RoomSwitchCode >= 0) SwitchRoom(RoomSwitchCode);
    }
    MemoryManager::DumpTotal();
}

void EndGame()
{
    // Runs the room-end and game-end events while the room and its instances still exist. It does
    // nothing without a current room.
    EndRoom(true);
    // Reaches the persistent rooms kept from earlier visits, which EndRoom does not touch. Copies
    // that EndRoom set aside remain until StartGame or Room_ReleaseLive deletes them.
    DeleteLiveRooms();
    CurrentRoom = nullptr;
    CurrentRoomPhysicsWorld = nullptr;
    // When the extensions cannot finish, the rest of the game's state is left as it is.
    if (GameHooks.extensionsFinalise && !GameHooks.extensionsFinalise()) return;
    Window_SetCursor(0);
    if (GameHooks.stopAllSounds) GameHooks.stopAllSounds();
    if (GameHooks.resetDrawState) GameHooks.resetDrawState();
    Text_ResetState(); // no font, both alignments back to 0
    Cameras_EndGame();
    GR_RenderState_SetDefaults();
    CollisionTree_Reset();
    // At the end, when the rooms and their instances are gone and no longer hold on to anything.
    GC_CollectUnreachable(nullptr);
}

void Room_ReleaseLive()
{
    // Unlike EndGame it sends no room-end or game-end events, though deleting a room can still run
    // clean-up events. CurrentRoom is therefore nulled after the deletion, so that the running
    // room's instances are found and deleted with it.
    DeleteLiveRooms();
    CurrentRoom = nullptr;
    CurrentRoomPhysicsWorld = nullptr;
    DeleteCarried();
}
