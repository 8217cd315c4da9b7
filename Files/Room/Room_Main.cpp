// Rooms: the stored rooms, their names and order, the game speed, the room-switch code, the
// current room, instance lists and pending lists.
#include "Files/Room/Room_Main.h"
#include "Files/Code/Code_AssetNames.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Files/Base/Common.h"
#include "Files/Function/Function_Activation.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Collision.h"
#include "Files/Room/Room_CollisionTree.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_GameDataChunk.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"

int32_t RoomSwitchCode = ROOM_SWITCH_NONE;
int32_t CurrentRoomIndex = -1;

InstanceList RoomInstanceList;
InstanceList RoomDeactivatedList;
PendingActivationRecord PendingActivationArrays;
InstanceArray PendingDestroyList;
int32_t DestroyedCount = 0;
InstanceArray PendingDepthChange;
InstanceArray PendingObjectChange;
bool InstanceListChanged = false;
bool InstanceCountChanged = false;
int32_t LastInstanceId = LAST_INSTANCE_ID_START;
uint64_t PassCounter = 0;
CPhysicsWorld* CurrentRoomPhysicsWorld = nullptr;

GameSpeedRecord GameSpeed;

namespace
{
const char* const ROOM_MAIN_FILE = "Files\\Room\\Room_Main";

CRoom** s_rooms = nullptr; // owned rooms by index, null for an empty slot
char** s_names = nullptr;  // owned names, parallel to the rooms
int32_t s_count = 0;
int32_t s_capacity = 0;

char* CopyName(const char* text)
{
    if (!text) return nullptr;
    size_t n = std::strlen(text);
    char* copy = static_cast<char*>(MemoryManager::Alloc(n + 1, ROOM_MAIN_FILE, __LINE__, false));
    if (copy) std::memcpy(copy, text, n + 1);
    return copy;
}

// Makes room for `count` slots (new ones empty).
bool Reserve(int32_t count)
{
    ResourceNames_Touch();
    if (count <= s_capacity) return true;
    int32_t capacity = s_capacity * 2 > count ? s_capacity * 2 : count;
    auto* rooms = static_cast<CRoom**>(MemoryManager::Realloc(
        s_rooms, sizeof(CRoom*) * static_cast<size_t>(capacity), ROOM_MAIN_FILE, __LINE__));
    if (!rooms) return false;
    s_rooms = rooms;
    auto* names = static_cast<char**>(MemoryManager::Realloc(
        s_names, sizeof(char*) * static_cast<size_t>(capacity), ROOM_MAIN_FILE, __LINE__));
    if (!names) return false;
    s_names = names;
    for (int32_t i = s_capacity; i < capacity; ++i)
    {
        s_rooms[i] = nullptr;
        s_names[i] = nullptr;
    }
    s_capacity = capacity;
    return true;
}

// Puts the room (with a copy of the name) in the slot, deleting what was there.
void Store(int32_t index, CRoom* room, const char* name)
{
    ResourceNames_Touch();
    CRoom* old = s_rooms[index];
    s_rooms[index] = room;
    if (old != room) delete old;
    char* copy = CopyName(name);
    MemoryManager::Free(s_names[index]);
    s_names[index] = copy;
    if (room) room->SetName(name);
}

// a + b for b >= 0, stopping at the largest value.
int64_t SaturatingAdd(int64_t a, int64_t b)
{
    return a > 0 && b > INT64_MAX - a ? INT64_MAX : a + b;
}

// A fresh slot at the end named "__newroom<index>" holding the room; its index or -1.
int32_t Append(CRoom* room)
{
    int32_t index = s_count;
    if (!Reserve(index + 1))
    {
        delete room;
        return -1;
    }
    char name[32];
    std::snprintf(name, sizeof name, "__newroom%d", index);
    s_count = index + 1;
    Store(index, room, name);
    return index;
}
} // namespace

void Room_Init()
{
    ResourceNames_Touch();
    Room_Release();
}

bool Room_Load(const uint8_t* chunk, uint32_t size)
{
    ResourceNames_Touch();
    const GameDataReader& image = GameDataView;
    if (!image.base) return false;
    uint64_t at = 0;
    uint32_t count = 0;
    if (!GameData_OpenCountedChunk(chunk, size, &at, &count, static_cast<uint32_t>(INT32_MAX))) return false;
    if (!Reserve(static_cast<int32_t>(count))) return false;
    for (int32_t i = static_cast<int32_t>(count); i < s_count; ++i)
        Store(i, nullptr, nullptr);
    s_count = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t record = 0, nameOffset = 0;
        const char* name = nullptr;
        image.U32(at + 4 + 4ull * i, &record);
        if (record == 0)
        {
            Store(static_cast<int32_t>(i), nullptr, nullptr);
            continue;
        }
        if (!image.U32(record, &nameOffset) || !image.String(nameOffset, &name))
        {
            GameData_Damaged("room %u: its record lies outside the game data", i);
            return false;
        }
        auto* room = new CRoom();
        if (!room->LoadFromGameData(image, record, GameInfo.version))
        {
            delete room;
            Store(static_cast<int32_t>(i), nullptr, nullptr);
            return false;
        }
        Store(static_cast<int32_t>(i), room, name);
    }
    return true;
}

CRoom* Room_Get(int32_t index)
{
    return index >= 0 && index < s_count ? s_rooms[index] : nullptr;
}

bool Room_Exists(int32_t index)
{
    return Room_Get(index) != nullptr;
}

const char* Room_GetName(int32_t index)
{
    if (!Room_Exists(index) || !s_names[index]) return "<undefined>";
    return s_names[index];
}

int32_t Room_Count()
{
    return s_count;
}

int32_t Room_CountExisting()
{
    int32_t n = 0;
    for (int32_t i = 0; i < s_count; ++i)
        if (s_rooms[i]) ++n;
    return n;
}

int32_t Room_Find(const char* name)
{
    if (!name) return -1;
    for (int32_t i = 0; i < s_count; ++i)
        if (s_rooms[i] && s_names[i] && std::strcmp(s_names[i], name) == 0) return i;
    return -1;
}

int32_t Room_First()
{
    return GameInfoRoomOrderCount > 0 ? GameInfoRoomOrder[0] : -1;
}

int32_t Room_Last()
{
    return GameInfoRoomOrderCount > 0 ? GameInfoRoomOrder[GameInfoRoomOrderCount - 1] : -1;
}

int32_t Room_Next(int32_t room)
{
    int32_t n = GameInfoRoomOrderCount;
    if (n < 2) return -1;
    for (int32_t i = n - 1; i >= 0; --i)
        if (GameInfoRoomOrder[i] == room) return i + 1 < n ? GameInfoRoomOrder[i + 1] : -1;
    return -1;
}

int32_t Room_Previous(int32_t room)
{
    int32_t n = GameInfoRoomOrderCount;
    if (n < 2) return -1;
    for (int32_t i = 1; i < n; ++i)
        if (GameInfoRoomOrder[i] == room) return GameInfoRoomOrder[i - 1];
    return -1;
}

int32_t Room_Add()
{
    ResourceNames_Touch();
    auto* room = new CRoom();
    room->CreateEmptyDefinition();
    return Append(room);
}

int32_t Room_Duplicate(int32_t index)
{
    ResourceNames_Touch();
    CRoom* source = Room_Get(index);
    if (!source) return -1;
    auto* room = new CRoom();
    room->CopyFrom(source, true);
    room->duplicate = true;
    return Append(room);
}

bool Room_Assign(int32_t destination, int32_t source)
{
    ResourceNames_Touch();
    CRoom* from = Room_Get(source);
    if (!Room_Exists(destination) || !from) return false;
    if (destination == source) return true;
    // The destination's record takes the copy in place, as a new room would (no definition
    // of its own): the built-ins that look a stored room up before converting their later
    // arguments (the layer and element built-ins aimed at it through layer_set_target_room)
    // still hold this record when a conversion has run room_assign, and find it as it now is.
    CRoom* room = s_rooms[destination];
    room->privateDefinition = false;
    room->CopyFrom(from, true);
    room->SetName(s_names[destination]);
    return true;
}

bool Room_Prepare()
{
    return true;
}

void Room_SetInstanceIdCounter(int32_t value)
{
    LastInstanceId = value;
}

void Room_SetTileIdCounter(int32_t value)
{
    LastTileId = value;
}

void Room_Release()
{
    ResourceNames_Touch();
    Room_ReleaseLive();
    CurrentRoom = nullptr;
    for (int32_t i = 0; i < s_count; ++i)
    {
        delete s_rooms[i];
        MemoryManager::Free(s_names[i]);
    }
    MemoryManager::Free(s_rooms);
    MemoryManager::Free(s_names);
    s_rooms = nullptr;
    s_names = nullptr;
    s_count = 0;
    s_capacity = 0;
}

double Timing_GetFPS()
{
    if (GameSpeed.framesPerSecond > 0.0) return GameSpeed.framesPerSecond;
    if (GameSpeed.frameTime > 0) return 1000000.0 / static_cast<double>(GameSpeed.frameTime);
    return 30.0;
}

void Timing_SetFPS(double fps)
{
    GameSpeed.elapsed = 0;
    GameSpeed.framesPerSecond = fps;
    GameSpeed.lastTime = fps > 0.0 ? Timing_Time() : 0;
    GameSpeed.frameTime = 0;
    GameSpeed.paused = false;
}

void Timing_Restart()
{
    Timing_SetFPS(GameSpeed.framesPerSecond);
}

void Timing_Tick()
{
    int64_t now;
    if (GameSpeed.framesPerSecond > 0.0)
    {
        // One frame's length in whole microseconds; a speed so small that the frame would
        // not fit the clock gives the longest frame the clock can count.
        double frame = std::trunc(1000000.0 / GameSpeed.framesPerSecond);
        int64_t step = frame < 9.0e18 ? static_cast<int64_t>(frame) : INT64_MAX;
        now = SaturatingAdd(GameSpeed.lastTime, step);
    }
    else
    {
        now = Timing_Time();
    }
    GameSpeed.frameTime = now - GameSpeed.lastTime;
    if (!GameSpeed.paused) GameSpeed.elapsed = SaturatingAdd(GameSpeed.elapsed, GameSpeed.frameTime);
    GameSpeed.lastTime = now;
}

void Instance_RemoveFromPendingLists(CInstance* instance)
{
    if (PendingDestroyList.count > 0 && PendingDestroyList.Remove(instance) && DestroyedCount > 0)
        --DestroyedCount;
    if (PendingDepthChange.count > 0) PendingDepthChange.Remove(instance);
    if (PendingObjectChange.count > 0) PendingObjectChange.Remove(instance);
    // The activation built-ins' cached lists may hold the instance: both are rebuilt before
    // their next use.
    InstanceListChanged = true;
    InstanceCountChanged = true;
}

void DirtyLayerList_Add(CInstance* instance)
{
    PendingDepthChange.AddUnique(instance);
}

void (*LayerDepthChangedHook)(CRoom* room, CInstance* instance) = nullptr;

void Instances_ApplyDepthChanges()
{
    if (PendingDepthChange.count == 0) return;
    if (Runner.version2Data)
    {
        for (int32_t i = 0; i < PendingDepthChange.count; ++i)
            if (LayerDepthChangedHook && CurrentRoom)
                LayerDepthChangedHook(CurrentRoom, PendingDepthChange.elements[i]);
        PendingDepthChange.Clear();
        return;
    }
    // All listed instances leave the depth list first, so each is re-inserted among the others
    // at their new depths. Only instances that were in the running room's active list go back
    // into it: one that is deactivated or not in the room stays where it is.
    InstanceArray moved;
    for (int32_t i = 0; i < PendingDepthChange.count; ++i)
    {
        CInstance* instance = PendingDepthChange.elements[i];
        if (!instance || (instance->instFlags & INSTANCE_FLAG_DEACTIVATED)) continue;
        if (instance->inList != &RoomInstanceList) continue;
        InstanceList::Remove(&RoomInstanceList, instance);
        if (!moved.Add(instance)) InstanceList::InsertByDepth(&RoomInstanceList, instance);
    }
    PendingDepthChange.Clear();
    for (int32_t i = 0; i < moved.count; ++i)
        InstanceList::InsertByDepth(&RoomInstanceList, moved.elements[i]);
    moved.Free();
}

void Room_ResetGlobals()
{
    Room_ReleaseLive();
    RoomSwitchCode = ROOM_SWITCH_NONE;
    CurrentRoomIndex = -1;
    RoomInstanceList = InstanceList{};
    RoomDeactivatedList = InstanceList{};
    PendingActivationArrays.deactivations.Free();
    PendingActivationArrays.activations.Free();
    PendingDestroyList.Free();
    DestroyedCount = 0;
    PendingDepthChange.Free();
    PendingObjectChange.Free();
    InstanceListChanged = false;
    InstanceCountChanged = false;
    Activation_Reset();
    LastInstanceId = LAST_INSTANCE_ID_START;
    PassCounter = 0;
    CurrentRoomPhysicsWorld = nullptr;
    CollisionTree_Shutdown();
    Collision_Reset();
}
