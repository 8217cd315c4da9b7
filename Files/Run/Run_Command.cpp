// Run_Command: the instance and room commands: creating instances, changing their object,
// destroying them, room switch requests, ending and restarting the game, and a few
// single-purpose commands (sprite change, snapping, wrapping, snapshot, unzipping).
#include "Files/Run/Run_Command.h"

#include <cmath>
#include <string>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Files/Variable/Variable_BuiltIn.h"

bool DebuggerRestartInProgress = false;

namespace
{
// Flags bit 7: the destroy events have run (or are running) for this instance.
constexpr uint32_t INSTANCE_FLAG_DESTROY_DONE = 0x80;

// Set while the game-end code list runs.
bool s_gameEndRunning = false;
// Set once the game-end code list has run; it never runs twice in one game turn.
bool s_gameEndListRun = false;

void ReportWithNumber(const char* text, int32_t number, bool fatal)
{
    std::string message = text;
    message += std::to_string(number);
    Error_ReportAction(message.c_str(), fatal);
}

// The running room makes a new instance (id, depth list, id table, object lists, physics
// body); null when no room is running.
CInstance* PlaceNewInstance(float x, float y, int32_t object, const float* depth)
{
    if (!CurrentRoom) return nullptr;
    return depth ? CurrentRoom->CreateInstanceAtDepth(x, y, *depth, object)
                 : CurrentRoom->CreateInstance(x, y, object);
}

// Pre-create then create on the new instance, with it as self and other; then the creation bit.
CInstance* RunCreateEvents(CInstance* instance)
{
    if (!instance) return nullptr;
    PerformEventInst(instance, instance, EVENT_PRECREATE, 0);
    PerformEventInst(instance, instance, EVENT_CREATE, 0);
    instance->instFlags |= INSTANCE_FLAG_CREATED;
    return instance;
}

bool ObjectMissing(int32_t object)
{
    if (Object_Exists(object)) return false;
    ReportWithNumber("Creating instance for non-existing object: ", object, false);
    return true;
}

void RunCode(CInstance* instance, CCode* code)
{
    if (!code) return;
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    Code_ExecuteReportError(instance, instance, code, &result, 0);
    ScriptValue_Release(&result);
}

// Visits every active live instance whose mask holds the point; the next one is taken
// before the action runs, which may destroy or change the instance.
template <typename Fn> void ForEachAtPoint(float x, float y, Fn action)
{
    CInstance* next = nullptr;
    for (CInstance* instance = RoomInstanceList.first; instance; instance = next)
    {
        next = instance->listNext;
        if (!instance->IsLive()) continue;
        if (instance->CollisionPoint(x, y, true)) action(instance);
    }
}

// Nearest integer with ties to the even one, as a float multiple of the snap.
float SnapCoordinate(float value, float snap)
{
    if (!(snap > 0.0f)) return value;
    return std::nearbyint(value / snap) * snap;
}

void MarkDestroyed(CInstance* instance)
{
    instance->instFlags |= INSTANCE_FLAG_MARKED;
    ++DestroyedCount;
    if (instance->instFlags & INSTANCE_FLAG_DEACTIVATED)
        InstanceCountChanged = true;
    else
        InstanceListChanged = true;
}
} // namespace

// ---- Creation -----------------------------------------------------------------------------------

CInstance* Instance_Create(float x, float y, int32_t object)
{
    if (ObjectMissing(object)) return nullptr;
    return RunCreateEvents(PlaceNewInstance(x, y, object, nullptr));
}

CInstance* Instance_CreateDepth(float x, float y, float depth, int32_t object)
{
    if (ObjectMissing(object)) return nullptr;
    return RunCreateEvents(PlaceNewInstance(x, y, object, &depth));
}

CInstance* Instance_CreateLayerId(float x, float y, int32_t layerId, int32_t object)
{
    bool marked = false;
    if (!CurrentRoom || !Room_FindLayerById(CurrentRoom, layerId, &marked))
    {
        DebugConsole->Printf("Specified layer does not exist\n");
        return nullptr;
    }
    if (ObjectMissing(object)) return nullptr;
    CInstance* instance = PlaceNewInstance(x, y, object, nullptr);
    if (instance) Layer_AddInstance(CurrentRoom, layerId, instance);
    return RunCreateEvents(instance);
}

CInstance* Instance_CreateLayerName(float x, float y, const char* layerName, int32_t object)
{
    (void)x, (void)y, (void)object;
    // The running room has no named layers until the layer system provides them.
    VM_RuntimeError("instance_create_layer :: specified layer \"%s\" does not exist",
                    layerName ? layerName : "");
    return nullptr;
}

void Instance_RunCreationSequence(CInstance* instance)
{
    if (!instance || (instance->instFlags & INSTANCE_FLAG_MARKED)) return;
    PerformEventObj(instance, instance, instance->object_index, EVENT_PRECREATE, 0);
    RunCode(instance, instance->preCreationCode);
    PerformEventObj(instance, instance, instance->object_index, EVENT_CREATE, 0);
    RunCode(instance, instance->creationCode);
    instance->instFlags |= INSTANCE_FLAG_CREATED;
}

// ---- Object change ------------------------------------------------------------------------------

void Instance_Change(CInstance* instance, int32_t object, bool performEvents)
{
    if (!instance) return;
    if (!Object_Exists(object))
    {
        ReportWithNumber("Asking to change into non-existing object: ", object, false);
        return;
    }
    if (object == instance->object_index) return;
    if (performEvents && !(instance->instFlags & INSTANCE_FLAG_DESTROY_DONE))
    {
        PerformEventInst(instance, instance, EVENT_DESTROY, 0);
        PerformEventInst(instance, instance, EVENT_CLEANUP, 0);
    }
    instance->ChangeObject(object);
    if (performEvents)
    {
        PerformEventInst(instance, instance, EVENT_PRECREATE, 0);
        PerformEventInst(instance, instance, EVENT_CREATE, 0);
    }
}

void Position_Change(float x, float y, int32_t object, bool performEvents)
{
    if (!Object_Exists(object))
    {
        ReportWithNumber("Asking to change into non-existing object: ", object, false);
        return;
    }
    ForEachAtPoint(x, y, [&](CInstance* instance) { Instance_Change(instance, object, performEvents); });
}

// ---- Destruction --------------------------------------------------------------------------------

void Instance_DestroyWithEvents(CInstance* instance)
{
    if (!instance || (instance->instFlags & INSTANCE_FLAG_DESTROY_DONE)) return;
    instance->instFlags |= INSTANCE_FLAG_DESTROY_DONE;
    PerformEventInst(instance, instance, EVENT_DESTROY, 0);
    PerformEventInst(instance, instance, EVENT_CLEANUP, 0);
    MarkDestroyed(instance);
}

void Instance_DestroyNoEvents(CInstance* instance)
{
    if (!instance) return;
    PerformEventInst(instance, instance, EVENT_CLEANUP, 0);
    MarkDestroyed(instance);
}

void Position_Destroy(float x, float y)
{
    ForEachAtPoint(x, y, [](CInstance* instance) { Instance_DestroyWithEvents(instance); });
}

// ---- Room switch requests -----------------------------------------------------------------------

void Room_Goto(int32_t index)
{
    RoomSwitchCode = index;
    BuiltinGlobals.transitionKind = 0;
    if (!Room_Exists(index))
    {
        ReportWithNumber("Unexisting room number: ", index, true);
        RoomSwitchCode = ROOM_SWITCH_QUIT;
    }
}

void Room_Restart()
{
    Room_Goto(CurrentRoomIndex);
}

void Room_GotoNext()
{
    if (CurrentRoomIndex == Room_Last())
    {
        BuiltinGlobals.transitionKind = 0;
        Error_ReportAction("Moving to next room after the last room.", true);
        RoomSwitchCode = ROOM_SWITCH_QUIT;
        return;
    }
    Room_Goto(Room_Next(CurrentRoomIndex));
}

void Room_GotoPrevious()
{
    if (CurrentRoomIndex == Room_First())
    {
        BuiltinGlobals.transitionKind = 0;
        Error_ReportAction("Moving to previous room before the first room.", true);
        RoomSwitchCode = ROOM_SWITCH_QUIT;
        return;
    }
    Room_Goto(Room_Previous(CurrentRoomIndex));
}

// ---- Ending and restarting ----------------------------------------------------------------------

void Game_End()
{
    if (DebuggerRestartInProgress) return;
    s_gameEndRunning = true;
    if (!s_gameEndListRun)
    {
        // Marked first so that a game_end from inside the list cannot run it again.
        s_gameEndListRun = true;
        // The game-end code runs on a helper instance that belongs to no room or object.
        auto* helper = new CInstance(0.0f, 0.0f, 0, -1, false);
        for (int32_t i = 0; i < GameEndCount; ++i)
        {
            int32_t codeIndex;
            if (!GameData_ListEntry(GameEndList, GameEndCount, i, &codeIndex)) break;
            CCode code(codeIndex, 0);
            RunCode(helper, &code);
        }
        delete helper;
    }
    s_gameEndRunning = false;
    RoomSwitchCode = ROOM_SWITCH_END_GAME;
}

bool Game_EndCodeRunning()
{
    return s_gameEndRunning;
}

void Game_Restart()
{
    RoomSwitchCode = ROOM_SWITCH_RESTART;
}

// ---- Single-purpose commands --------------------------------------------------------------------

void Screen_SaveToFile(const char* fileName)
{
    if (!fileName || !*fileName)
    {
        Error_ReportAction("Trying to save screen to empty image file name.", false);
        return;
    }
    // Reading the window's pixels comes with surfaces; until then nothing is written.
}

void Instance_SetSprite(CInstance* instance, int32_t sprite)
{
    if (!instance) return;
    if (!Sprite_Exists(sprite))
    {
        ReportWithNumber("Setting instance to non-existing sprite: ", sprite, false);
        return;
    }
    instance->SetSpriteIndex(sprite);
}

void Instance_Snap(CInstance* instance, float hsnap, float vsnap)
{
    if (!instance) return;
    instance->SetPosition(SnapCoordinate(instance->x, hsnap), SnapCoordinate(instance->y, vsnap));
}

void Instance_Wrap(CInstance* instance, bool horizontal, bool vertical)
{
    if (!instance || !CurrentRoom) return;
    float w = 0.0f, h = 0.0f;
    if (CSprite* sprite = Sprite_Get(instance->sprite_index))
    {
        w = static_cast<float>(sprite->width) * instance->image_xscale;
        h = static_cast<float>(sprite->height) * instance->image_yscale;
    }
    float roomWidth = static_cast<float>(CurrentRoom->width);
    float roomHeight = static_cast<float>(CurrentRoom->height);
    if (horizontal)
    {
        if (instance->hspeed < 0.0f && instance->x < 0.0f)
            instance->SetPosition(roomWidth + instance->x + w, instance->y);
        if (instance->hspeed > 0.0f && instance->x >= roomWidth)
            instance->SetPosition(instance->x - roomWidth - w, instance->y);
    }
    if (vertical)
    {
        if (instance->vspeed < 0.0f && instance->y < 0.0f)
            instance->SetPosition(instance->x, roomHeight + instance->y + h);
        if (instance->vspeed > 0.0f && instance->y >= roomHeight)
            instance->SetPosition(instance->x, instance->y - roomHeight - h);
    }
}

int32_t Zip_Unzip(const char* archivePath, const char* targetFolder)
{
    (void)targetFolder;
    // The archive reader is not linked yet: every archive reads as one that cannot be opened.
    DebugConsole->Printf("Unable to open %s for decompression\n", archivePath ? archivePath : "");
    return 0;
}

void Run_Command_Reset()
{
    DebuggerRestartInProgress = false;
    s_gameEndRunning = false;
    s_gameEndListRun = false;
}
