// Room_GameSave: saved games. Saving writes the five blocks (game globals, global variables,
// cameras, the live rooms, virtual keys) at once; loading is queued and carried out at the
// start of the next step, after the whole stream was read and checked once without changing
// anything, so that a damaged or foreign stream leaves the running game as it was.
#include "Files/Room/Room_GameSave.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Files/Base/Common.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/Buffer_Record.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Graphics/Graphics_Support.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_CollisionTree.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"

namespace
{
// The load queue: the buffer to load at the next step (-1 none) and the buffer that a load
// from a file made (-1 none), deleted once the load was carried out.
int32_t s_pendingLoad = -1;
int32_t s_fileLoadBuffer = -1;

constexpr int32_t SAVE_PATH_SIZE = 1024;
constexpr int32_t VIRTUAL_KEY_RECORD_BYTES = 2 * 2 + 10 * 4;
constexpr int32_t BACKGROUND_RECORD_BYTES = 13 * 4;
constexpr int32_t VIEW_RECORD_BYTES = 17 * 4;
constexpr int32_t TILE_RECORD_BYTES = 14 * 4;
// The fixed part of a layer record: its words and the name's terminator.
constexpr int32_t LAYER_RECORD_MIN_BYTES = 11 * 4 + 1 + 4 * 4;
// The fixed part of an instance record: 43 words up to the path flag, the flag and the layer id.
constexpr int32_t INSTANCE_RECORD_MIN_BYTES = 45 * 4;
// A room record: two texts and its fixed words.
constexpr int32_t ROOM_RECORD_MIN_BYTES = 2 + 6 * 4 + 8 * BACKGROUND_RECORD_BYTES + 4 + 8 * VIEW_RECORD_BYTES + 4 * 4;

const char* const PHYSICS_SAVE_ERROR = "ERROR: game_save unavailable for rooms using physics";

// Typed reads at the buffer's position through the buffer's own read, each refused before
// the buffer is asked when it would run past the end; a refusal fails every later read.
class SaveReader
{
  public:
    explicit SaveReader(IBuffer* buffer) : buffer_(buffer) {}
    int32_t Int() { return Number(buffer_s32, [](ScriptValue* v) { return Arg_GetInt32(v, 0); }); }
    uint32_t Uint() { return Number(buffer_u32, [](ScriptValue* v) { return Arg_GetUint32(v, 0); }); }
    int32_t Short() { return Number(buffer_s16, [](ScriptValue* v) { return Arg_GetInt32(v, 0); }); }
    float Float() { return Number(buffer_f32, [](ScriptValue* v) { return Arg_GetFloat(v, 0); }); }
    double Double() { return Number(buffer_f64, [](ScriptValue* v) { return Arg_GetReal(v, 0); }); }
    // Saved booleans are words read back as true when 1 or more.
    bool Bool() { return Int() >= 1; }
    // A new text (the caller frees it); null, failing the reader, when there is none.
    char* Text()
    {
        if (!ok_ || buffer_->BytesLeft() <= 0)
        {
            ok_ = false;
            return nullptr;
        }
        char* text = buffer_->ReadString();
        if (!text) ok_ = false;
        return text;
    }
    void SkipText() { MemoryManager::Free(Text()); }
    // A count of records of at least minBytes each that the rest of the buffer can hold.
    int32_t Count(int64_t minBytes)
    {
        const int32_t n = Int();
        if (n < 0 || static_cast<int64_t>(n) * minBytes > buffer_->BytesLeft()) ok_ = false;
        return ok_ ? n : 0;
    }
    // One saved value, read and let go.
    void SkipValue()
    {
        if (!ok_) return;
        ScriptValue v;
        ScriptValue_SetUndefined(&v);
        if (!ScriptValue_Deserialise(&v, buffer_)) ok_ = false;
        ScriptValue_Release(&v);
    }
    void Skip(int32_t type, int32_t n)
    {
        for (int32_t i = 0; i < n && ok_; ++i)
            Number(type, [](ScriptValue*) { return 0; });
    }
    bool Fits(int64_t count, int64_t size) const { return ok_ && count <= buffer_->BytesLeft() / size; }
    void Fail(const char* why)
    {
        if (ok_ && !problem_) problem_ = why;
        ok_ = false;
    }
    bool Ok() const { return ok_; }
    const char* Problem() const { return problem_ ? problem_ : "the stream ends early"; }
    IBuffer* Buffer() const { return buffer_; }

  private:
    template <typename Convert> auto Number(int32_t type, Convert convert) -> decltype(convert(nullptr))
    {
        ScriptValue v;
        ScriptValue_SetReal(&v, 0.0);
        if (ok_ && (buffer_->BytesLeft() < Buffer_TypeSize(type) || buffer_->Read(type, &v) != 0))
        {
            ok_ = false;
            ScriptValue_SetReal(&v, 0.0);
        }
        if (!ok_) ScriptValue_SetReal(&v, 0.0);
        return convert(&v);
    }

    IBuffer* buffer_;
    bool ok_ = true;
    const char* problem_ = nullptr;
};

void WriteDouble(IBuffer* buffer, double d)
{
    ScriptValue v;
    ScriptValue_SetReal(&v, d);
    buffer->Write(buffer_f64, &v);
}

const char* CaptionText(const SharedString* caption)
{
    return caption && caption->text ? caption->text : "";
}

void SetCaption(SharedString** slot, const char* text)
{
    SharedString* replaced = *slot;
    *slot = SharedString_Create(text ? text : "", text ? std::strlen(text) : 0);
    if (replaced) SharedString_Release(replaced);
}

// ---- The whole-stream check ---------------------------------------------------------------------
// Each reads one block or record as its reader below does, with the same bounds, keeping
// nothing.

void CheckGlobals(SaveReader& r, int32_t* roomIndex, int32_t* switchCode)
{
    if (r.Int() != GAME_SAVE_VERSION)
    {
        r.Fail("the saved game is of another format version");
        return;
    }
    r.Int();               // game id
    *roomIndex = r.Int();  // room
    *switchCode = r.Int(); // the pending room switch
    r.Skip(buffer_s32, 4);
    r.SkipText();
    r.Skip(buffer_s32, 2);
    r.SkipText();
    r.Double();
    r.Int();
    r.SkipText();
    r.Skip(buffer_s32, 3);
}

void CheckGlobalVariables(SaveReader& r, bool* formatChanged)
{
    const int32_t count = r.Count(4);
    *formatChanged = r.Ok() && count != Variable_Global_SavedCount();
    for (int32_t i = 0; i < count && r.Ok(); ++i)
        r.SkipValue();
    const int32_t flags = r.Count(4);
    if (flags > IS_GLOBAL_TABLE_SIZE) r.Fail("too many global variable flags");
    r.Skip(buffer_s32, flags);
}

void CheckCameras(SaveReader& r)
{
    const int32_t count = r.Count(4);
    if (count > CAMERA_MAX_STORED_SLOTS) r.Fail("too many camera slots");
    for (int32_t i = 0; i < count && r.Ok(); ++i)
    {
        if (r.Int() == 0 || !r.Ok()) continue;
        CCamera camera;
        if (r.Buffer()->BytesLeft() < CAMERA_RECORD_BYTES || !camera.Read(r.Buffer()) || camera.id < 0 ||
            camera.id >= count)
            r.Fail("a camera record is damaged");
    }
}

void CheckLayer(SaveReader& r)
{
    r.Int();
    r.SkipText();
    r.Skip(buffer_s32, 1);
    r.Skip(buffer_f32, 4);
    r.Skip(buffer_s32, 5);
    const int32_t backgrounds = r.Count(13 * 4);
    for (int32_t i = 0; i < backgrounds && r.Ok(); ++i)
        r.Skip(buffer_s32, 13);
    const int32_t tilemaps = r.Count(7 * 4 + 1);
    for (int32_t i = 0; i < tilemaps && r.Ok(); ++i)
    {
        r.Int();
        r.SkipText();
        r.Skip(buffer_f32, 2);
        const int32_t width = r.Int(), height = r.Int();
        r.Float();
        if (width > 0 && height > 0)
        {
            const int64_t cells = static_cast<int64_t>(width) * height;
            if (!r.Fits(cells, 4)) r.Fail("a tilemap's cells run past the end");
            r.Skip(buffer_u32, static_cast<int32_t>(cells));
        }
        r.Uint();
    }
    const int32_t sprites = r.Count(10 * 4);
    r.Skip(buffer_s32, sprites * 10);
    const int32_t tiles = r.Count(13 * 4);
    r.Skip(buffer_s32, tiles * 13);
}

void CheckInstance(SaveReader& r, bool withVariables)
{
    r.Skip(buffer_s32, 43); // id to the alarms
    if (r.Bool())
    {
        r.Int();
        r.Skip(buffer_f32, 5);
        r.Int();
        r.Skip(buffer_f32, 2);
        r.Int();
        r.Skip(buffer_f32, 3);
    }
    r.Int(); // layer
    if (!withVariables) return;
    const int32_t count = r.Count(4);
    for (int32_t i = 0; i < count && r.Ok(); ++i)
        r.SkipValue();
}

void CheckRoom(SaveReader& r)
{
    r.SkipText();
    r.Skip(buffer_s32, 4);
    r.Uint();
    r.Int();
    r.SkipText();
    r.Skip(buffer_s32, 8 * 13 + 1 + 8 * 17);
    const int32_t tiles = r.Count(TILE_RECORD_BYTES);
    r.Skip(buffer_s32, tiles * 14);
    const int32_t layers = r.Count(LAYER_RECORD_MIN_BYTES);
    for (int32_t i = 0; i < layers && r.Ok(); ++i)
        CheckLayer(r);
    const bool withVariables = Code_Variable_InstanceCount() != 0;
    for (int list = 0; list < 2 && r.Ok(); ++list)
    {
        const int32_t instances = r.Count(INSTANCE_RECORD_MIN_BYTES);
        for (int32_t i = 0; i < instances && r.Ok(); ++i)
            CheckInstance(r, withVariables);
    }
}

void CheckRooms(SaveReader& r, int32_t roomIndex, int32_t switchCode)
{
    const int32_t slots = r.Count(4);
    r.Skip(buffer_s32, 2); // the id counters
    bool currentPresent = false;
    for (int32_t i = 0; i < slots && r.Ok(); ++i)
    {
        if (r.Int() == 0) continue;
        if (!r.Fits(1, ROOM_RECORD_MIN_BYTES)) r.Fail("a room record runs past the end");
        if (i == roomIndex) currentPresent = true;
        CheckRoom(r);
    }
    if (r.Ok() && !currentPresent) r.Fail("the saved room slot holds no room");
    // The running room and a pending switch name rooms of the game that saved: one this game
    // does not have (a stream of another game, or of a run that had added rooms) could be
    // neither restarted nor entered, and the game would end or be left without a room.
    if (r.Ok() && (!Room_Exists(roomIndex) || (switchCode >= 0 && !Room_Exists(switchCode))))
        r.Fail("the saved game names a room that is not one of this game's rooms");
}

void CheckVirtualKeys(SaveReader& r)
{
    if (r.Int() != GAME_SAVE_VERSION)
    {
        r.Fail("the virtual keys are of another format version");
        return;
    }
    const int32_t count = r.Count(VIRTUAL_KEY_RECORD_BYTES);
    if (count > VIRTUAL_KEY_COUNT) r.Fail("more virtual keys than the table holds");
    for (int32_t i = 0; i < count && r.Ok(); ++i)
    {
        r.Skip(buffer_s16, 2);
        r.Skip(buffer_s32, 10);
    }
}

// ---- Rooms ---------------------------------------------------------------------------------------

int32_t ListLength(const InstanceList* list)
{
    int32_t n = 0;
    for (const CInstance* i = list->first; i; i = i->listNext)
        ++n;
    return n;
}

// Deletes a live room being replaced by a loaded one: its views let go of their cameras
// (the loaded cameras replaced them), and the running room first leaves its layers.
void DeleteReplacedRoom(CRoom* room)
{
    if (g_CameraMode)
        for (CView& view : room->views)
            view.cameraId = -1;
    if (room == CurrentRoom)
    {
        if (RoomHooks.particlesRoomEnd) RoomHooks.particlesRoomEnd();
        if (RoomHooks.unbindLayers) RoomHooks.unbindLayers(room);
    }
    delete room; // forgets itself as the current room
}
} // namespace

// ---- Records -------------------------------------------------------------------------------------

void RoomBackground_Save(const RoomBackground* b, IBuffer* buffer)
{
    BufferRecordWriter w(buffer);
    w.Int(b->visible ? 1 : 0);
    w.Int(b->foreground ? 1 : 0);
    w.Int(b->index);
    w.Float(b->x);
    w.Float(b->y);
    w.Int(b->htiled ? 1 : 0);
    w.Int(b->vtiled ? 1 : 0);
    w.Float(b->hspeed);
    w.Float(b->vspeed);
    w.Float(b->xscale);
    w.Float(b->yscale);
    w.Int(b->blend);
    w.Float(b->alpha);
}

void RoomBackground_Load(RoomBackground* b, IBuffer* buffer)
{
    SaveReader r(buffer);
    b->visible = r.Bool();
    b->foreground = r.Bool();
    b->index = r.Int();
    b->x = r.Float();
    b->y = r.Float();
    b->htiled = r.Bool();
    b->vtiled = r.Bool();
    b->hspeed = r.Float();
    b->vspeed = r.Float();
    b->xscale = r.Float();
    b->yscale = r.Float();
    b->blend = r.Int();
    b->alpha = r.Float();
}

void CView::Save(IBuffer* buffer) const
{
    BufferRecordWriter w(buffer);
    w.Int(visible ? 1 : 0);
    // The view rectangle is kept in whole pixels.
    for (float v : {xview, yview, wview, hview})
        w.Int(Real_SaturateToInt32(std::trunc(static_cast<double>(v))));
    for (int32_t v : {xport, yport, wport, hport})
        w.Int(v);
    w.Float(angle);
    for (int32_t v : {hborder, vborder, hspeed, vspeed, object, surfaceId, cameraId})
        w.Int(v);
}

void CView::Load(IBuffer* buffer)
{
    SaveReader r(buffer);
    visible = r.Bool();
    for (float* v : {&xview, &yview, &wview, &hview})
        *v = static_cast<float>(r.Int());
    for (int32_t* v : {&xport, &yport, &wport, &hport})
        *v = r.Int();
    angle = r.Float();
    for (int32_t* v : {&hborder, &vborder, &hspeed, &vspeed, &object, &surfaceId, &cameraId})
        *v = r.Int();
}

void RoomTile_Save(const RoomTile* t, IBuffer* buffer)
{
    BufferRecordWriter w(buffer);
    w.Float(t->x);
    w.Float(t->y);
    w.Int(t->background);
    w.Int(t->left);
    w.Int(t->top);
    w.Int(t->width);
    w.Int(t->height);
    w.Float(t->depth);
    w.Int(t->id);
    w.Float(t->xscale);
    w.Float(t->yscale);
    w.Int(t->blend);
    w.Float(t->alpha);
    w.Int(t->visible ? 1 : 0);
}

void RoomTile_Load(RoomTile* t, IBuffer* buffer)
{
    SaveReader r(buffer);
    t->x = r.Float();
    t->y = r.Float();
    t->background = r.Int();
    t->left = r.Int();
    t->top = r.Int();
    t->width = r.Int();
    t->height = r.Int();
    t->depth = r.Float();
    t->id = r.Int();
    t->xscale = r.Float();
    t->yscale = r.Float();
    t->blend = r.Int();
    t->alpha = r.Float();
    t->visible = r.Bool();
}

bool CRoom::Save(IBuffer* buffer)
{
    // The physics world cannot be saved; the game ends after this step, but the rest of the
    // room is written all the same.
    if (physicsWorld) Error_Report(PHYSICS_SAVE_ERROR, true);
    BufferRecordWriter w(buffer);
    w.Text(caption);
    w.Int(width);
    w.Int(height);
    w.Int(speed);
    w.Int(persistent ? 1 : 0);
    w.Uint(static_cast<uint32_t>(colour));
    w.Int(showColour ? 1 : 0);
    w.Text(creationCodeText);
    for (const RoomBackground& b : backgrounds)
        RoomBackground_Save(&b, buffer);
    w.Int(viewsEnabled ? 1 : 0);
    for (const CView& view : views)
        view.Save(buffer);
    w.Int(TileCount());
    for (const RoomTile& t : tiles)
        RoomTile_Save(&t, buffer);
    w.Int(layers.count);
    bool ok = w.Ok();
    for (const CLayer* layer = layers.first; layer; layer = layer->next)
        ok = Room_WriteLayer(layer, buffer) && ok;
    for (InstanceList* list : {ActiveList(), DeactivatedList()})
    {
        w.Int(ListLength(list));
        for (CInstance* instance = list->first; instance; instance = instance->listNext)
            ok = instance->Save(buffer) && ok;
    }
    return ok && w.Ok();
}

bool CRoom::Load(IBuffer* buffer, bool currentRoom)
{
    SaveReader r(buffer);
    MemoryManager::Free(caption);
    caption = r.Text();
    width = r.Int();
    height = r.Int();
    speed = r.Int();
    persistent = r.Bool();
    colour = static_cast<int32_t>(r.Uint());
    showColour = r.Bool();
    MemoryManager::Free(creationCodeText);
    creationCodeText = r.Text();
    for (RoomBackground& b : backgrounds)
        RoomBackground_Load(&b, buffer);
    viewsEnabled = r.Bool();
    for (CView& view : views)
        view.Load(buffer);
    if (!r.Ok()) return false;

    // Tiles take their saved ids back, and the counter stays as saved.
    const int32_t tileCount = r.Count(TILE_RECORD_BYTES);
    for (int32_t i = 0; i < tileCount && r.Ok(); ++i)
    {
        RoomTile tile;
        RoomTile_Load(&tile, buffer);
        if (RoomTile* inserted = Tile(InsertTile(&tile)))
        {
            inserted->id = tile.id;
            --LastTileId;
        }
    }
    const int32_t layerCount = r.Count(LAYER_RECORD_MIN_BYTES);
    bool ok = r.Ok();
    for (int32_t i = 0; i < layerCount && ok; ++i)
        ok = Room_ReadLayer(this, buffer);

    for (int list = 0; list < 2 && ok; ++list)
    {
        SaveReader counts(buffer);
        const int32_t n = counts.Count(INSTANCE_RECORD_MIN_BYTES);
        ok = counts.Ok();
        for (int32_t i = 0; i < n && ok; ++i)
        {
            auto* instance = new CInstance(0.0f, 0.0f, 0, 0, false);
            // An instance of the deactivated list joins its object's lists only when the
            // activation pass moves it to the active list, even when it was saved activated
            // again but not yet moved: linked here as well, that pass would link it twice.
            if (!instance->Load(buffer, currentRoom && list == 0))
            {
                delete instance;
                ok = false;
                break;
            }
            if (list == 0)
                InstanceList::InsertByDepth(ActiveList(), instance);
            else
                InstanceList::Append(DeactivatedList(), instance);
            if (currentRoom)
            {
                Instance_AddToIdTable(instance);
                Layer_AddInstance(this, instance->layer, instance);
                Layer_AddInstance(this, instance); // no such layer: a managed one at its depth
            }
        }
    }
    InstanceListChanged = true;
    InstanceCountChanged = true;
    return ok;
}

// ---- Blocks --------------------------------------------------------------------------------------

void GameSave_WriteGlobals(IBuffer* buffer)
{
    BufferRecordWriter w(buffer);
    const BuiltinVariableGlobals& g = BuiltinGlobals;
    w.Int(GAME_SAVE_VERSION);
    w.Int(static_cast<int32_t>(GameInfo.gameId));
    w.Int(CurrentRoomIndex);
    w.Int(RoomSwitchCode);
    w.Int(g.transitionKind);
    w.Int(g.score);
    w.Int(g.showScore ? 1 : 0);
    w.Int(g.showScoreSetByGame ? 1 : 0);
    w.Text(CaptionText(g.captionScore));
    w.Int(g.lives);
    w.Int(g.showLives ? 1 : 0);
    w.Text(CaptionText(g.captionLives));
    WriteDouble(buffer, g.health);
    w.Int(g.showHealth ? 1 : 0);
    w.Text(CaptionText(g.captionHealth));
    w.Int(g.cursorSprite);
    w.Int(StepCount);
    w.Int(DrawEventsEnabled ? 1 : 0);
}

bool GameLoad_ReadGlobals(IBuffer* buffer)
{
    SaveReader r(buffer);
    if (r.Int() != GAME_SAVE_VERSION) return false;
    const int32_t gameId = r.Int(), room = r.Int(), switchCode = r.Int(), transition = r.Int();
    const int32_t score = r.Int();
    const bool showScore = r.Bool(), captionSet = r.Bool();
    char* captionScore = r.Text();
    const int32_t lives = r.Int();
    const bool showLives = r.Bool();
    char* captionLives = r.Text();
    const double health = r.Double();
    const bool showHealth = r.Bool();
    char* captionHealth = r.Text();
    const int32_t cursor = r.Int(), steps = r.Int();
    const bool drawEvents = r.Bool();
    if (r.Ok())
    {
        BuiltinVariableGlobals& g = BuiltinGlobals;
        GameInfo.gameId = static_cast<uint32_t>(gameId);
        CurrentRoomIndex = room;
        RoomSwitchCode = switchCode;
        g.transitionKind = transition;
        g.score = score;
        g.showScore = showScore;
        g.showScoreSetByGame = captionSet;
        SetCaption(&g.captionScore, captionScore);
        g.lives = lives;
        g.showLives = showLives;
        SetCaption(&g.captionLives, captionLives);
        g.health = health;
        g.showHealth = showHealth;
        SetCaption(&g.captionHealth, captionHealth);
        g.cursorSprite = cursor;
        StepCount = steps;
        DrawEventsEnabled = drawEvents;
    }
    MemoryManager::Free(captionScore);
    MemoryManager::Free(captionLives);
    MemoryManager::Free(captionHealth);
    return r.Ok();
}

void GameSave_WriteRooms(IBuffer* buffer)
{
    BufferRecordWriter w(buffer);
    const int32_t slots = Room_LiveSlots();
    w.Int(slots);
    w.Int(LastInstanceId);
    w.Int(LastTileId);
    for (int32_t i = 0; i < slots; ++i)
    {
        CRoom* room = Room_GetLive(i);
        w.Int(room ? 1 : 0);
        if (room) room->Save(buffer);
    }
}

bool GameLoad_ReadRooms(IBuffer* buffer)
{
    // The running room's instances go without events; with them go their entries in the
    // object lists, the id table and the collision tree.
    if (CRoom* running = CurrentRoom)
    {
        running->DeleteInstances();
        running->DeleteDeactivatedInstances();
    }
    SaveReader r(buffer);
    const int32_t slots = r.Count(4);
    const int32_t lastInstance = r.Int(), lastTile = r.Int();
    if (!r.Ok()) return false;
    LastInstanceId = lastInstance;
    LastTileId = lastTile;

    // Every live room is replaced: the old ones go first, the loaded ones take the slots.
    for (int32_t i = 0; i < Room_LiveSlots(); ++i)
        if (CRoom* old = Room_ReplaceLive(i, nullptr)) DeleteReplacedRoom(old);
    CurrentRoom = nullptr;
    CurrentRoomPhysicsWorld = nullptr;
    Room_ResizeLive(slots);
    bool ok = true;
    for (int32_t i = 0; i < slots && ok; ++i)
    {
        SaveReader present(buffer);
        const bool held = present.Int() != 0;
        ok = present.Ok();
        if (!ok || !held) continue;
        auto* room = new CRoom();
        if (const CRoom* stored = Room_Get(i))
        {
            room->definition = stored->definition;
            room->SetName(Room_GetName(i));
        }
        Room_ReplaceLive(i, room);
        const bool current = i == CurrentRoomIndex;
        if (current) CurrentRoom = room;
        ok = room->Load(buffer, current);
    }

    CRoom* room = Room_GetLive(CurrentRoomIndex);
    CurrentRoom = room;
    if (!room) return false;
    if (Runner.version2Data && RoomHooks.camerasBeginRoom) RoomHooks.camerasBeginRoom(room);
    if (RoomHooks.bindLayers) RoomHooks.bindLayers(room);
    if (RoomHooks.updateScreenSize) RoomHooks.updateScreenSize();
    if (RoomHooks.particlesRoomStart) RoomHooks.particlesRoomStart();
    for (CInstance* instance = RoomInstanceList.first; instance; instance = instance->listNext)
    {
        if (Instance_FindByID(instance->id) != instance)
        {
            Instance_AddToIdTable(instance);
            Layer_AddInstance(room, instance);
        }
        instance->MarkMoved();
        CollisionTree_AddInstance(instance);
    }
    CollisionTree_Rebuild(true);
    // A deactivation or activation that waited for the end of the pass when the game was
    // saved waits for the end of this step's first pass again, as it was asked for then.
    for (CInstance* instance = RoomInstanceList.first; instance; instance = instance->listNext)
        if (instance->instFlags & INSTANCE_FLAG_DEACTIVATED)
            PendingActivationArrays.deactivations.Add(instance);
    for (CInstance* instance = RoomDeactivatedList.first; instance; instance = instance->listNext)
        if (!(instance->instFlags & INSTANCE_FLAG_DEACTIVATED))
        {
            PendingActivationArrays.activations.Add(instance);
            CollisionTree_MarkMoved(instance);
        }
    // Likewise an instance destroyed before the save waits for the next removal of destroyed
    // instances (the replaced instances took their own marks with them): left unremoved, it
    // would stay in its object's lists, and a kept room would link it there again when it is
    // visited again.
    DestroyedCount = 0;
    for (InstanceList* list : {&RoomInstanceList, &RoomDeactivatedList})
        for (CInstance* instance = list->first; instance; instance = instance->listNext)
            if (instance->instFlags & INSTANCE_FLAG_MARKED) ++DestroyedCount;
    return ok;
}

bool GameLoad_Check(IBuffer* buffer, const char** problem)
{
    static const char* const FORMAT_CHANGED = "Save game format has changed";
    *problem = nullptr;
    if (!buffer) return false;
    const int32_t start = buffer->position;
    SaveReader r(buffer);
    int32_t roomIndex = -1, switchCode = -1;
    bool formatChanged = false;
    CheckGlobals(r, &roomIndex, &switchCode);
    if (r.Ok()) CheckGlobalVariables(r, &formatChanged);
    if (r.Ok()) CheckCameras(r);
    if (r.Ok()) CheckRooms(r, roomIndex, switchCode);
    if (r.Ok()) CheckVirtualKeys(r);
    buffer->Seek(buffer_seek_start, start);
    if (!r.Ok())
    {
        *problem = r.Problem();
        return false;
    }
    if (formatChanged)
    {
        *problem = FORMAT_CHANGED;
        return false;
    }
    return true;
}

// ---- Requests and the queue ----------------------------------------------------------------------

bool GameSave_ToBuffer(int32_t bufferIndex)
{
    IBuffer* buffer = Buffer_Get(bufferIndex);
    if (!buffer) return false;
    GameSave_WriteGlobals(buffer);
    Variable_Global_Save(buffer);
    g_CameraManager.Write(buffer);
    GameSave_WriteRooms(buffer);
    IO_SaveVirtualKeysState(buffer);
    // Told to the remote debugger only when the game data lets its output go there.
    if (Debug_GameTakesOutput()) Debug_QueueOutput(2, "Save game");
    return true;
}

bool GameSave_ToFile(const char* fileName)
{
    const int32_t index = Buffer_Create(GAME_SAVE_BUFFER_SIZE, buffer_grow, 1);
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) return false;
    GameSave_ToBuffer(index);
    // A write that fails is printed on the debug console by the save area's writer.
    const bool written = fileName && LoadSave_WriteSaveFile(fileName, buffer->data, buffer->position);
    Buffer_Delete(index);
    return written;
}

bool GameLoad_FromBuffer(int32_t bufferIndex)
{
    if (s_fileLoadBuffer >= 0)
    {
        DebugConsole->Printf("WARNING: Load game being ignored due to load game already queued\n");
        return false;
    }
    if (!Buffer_Get(bufferIndex))
    {
        DebugConsole->Printf("WARNING: No buffer available for %d\n", bufferIndex);
        return false;
    }
    s_pendingLoad = bufferIndex;
    if (Debug_GameTakesOutput()) Debug_QueueOutput(2, "Load game");
    return true;
}

bool GameLoad_FromFile(const char* fileName)
{
    if (!fileName)
    {
        DebugConsole->Printf("WARNING: Game load failed, null filename passed\n");
        return false;
    }
    char path[SAVE_PATH_SIZE] = "";
    if (LoadSave_SaveFileExists(fileName))
        LoadSave_MapToSave(path, sizeof path, fileName);
    else if (LoadSave_BundleFileExists(fileName))
        LoadSave_MapToBundle(path, sizeof path, fileName);
    int size = 0;
    char* bytes = path[0] ? LoadSave_ReadWholeFile(path, &size) : nullptr;
    if (!bytes)
    {
        DebugConsole->Printf("WARNING: Game load failed, %s not found\n", path);
        return false;
    }
    const int32_t index = Buffer_Create(size > 0 ? size : 1, buffer_grow, 1);
    IBuffer* buffer = Buffer_Get(index);
    if (buffer && size > 0) buffer->WriteBytes(bytes, 1, size);
    MemoryManager::Free(bytes);
    if (!buffer) return false;
    buffer->Seek(buffer_seek_start, 0);
    if (!GameLoad_FromBuffer(index))
    {
        Buffer_Delete(index);
        return false;
    }
    s_fileLoadBuffer = index;
    return true;
}

bool GameSaveLoad_Process()
{
    if (s_pendingLoad < 0) return false;
    const int32_t index = s_pendingLoad;
    s_pendingLoad = -1;
    bool loaded = false;
    if (IBuffer* buffer = Buffer_Get(index))
    {
        const char* problem = nullptr;
        if (GameLoad_Check(buffer, &problem))
        {
            loaded = GameLoad_ReadGlobals(buffer) && Variable_Global_Load(buffer) &&
                     g_CameraManager.Read(buffer) && GameLoad_ReadRooms(buffer) && IO_LoadVirtualKeysState(buffer);
            if (!loaded) DebugConsole->Printf("WARNING: Game load stopped part way\n");
        }
        else if (problem && std::strcmp(problem, "Save game format has changed") == 0)
        {
            VM_RuntimeError("%s", problem);
        }
        else
        {
            DebugConsole->Printf("WARNING: Game load failed, %s\n", problem ? problem : "the stream is damaged");
        }
    }
    if (s_fileLoadBuffer >= 0)
    {
        Buffer_Delete(s_fileLoadBuffer);
        s_fileLoadBuffer = -1;
    }
    return loaded;
}

void GameSaveLoad_InstallHooks()
{
    Mainloop.gameLoad = GameSaveLoad_Process;
}

void GameSaveLoad_Reset()
{
    if (s_fileLoadBuffer >= 0) Buffer_Delete(s_fileLoadBuffer);
    s_fileLoadBuffer = -1;
    s_pendingLoad = -1;
}
