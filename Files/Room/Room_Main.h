// Rooms: the stored rooms with their names and order, the game speed, the room-switch code,
// the current room, the running room's instance lists and the pending lists that the frame
// loop flushes.
#pragma once

#include <cstdint>

#include "Files/Object/Instance_Class.h"

class CPhysicsWorld;
class CRoom;

// -1 none, a room index, -100 end the game, -200 restart, -300 load, -400 quit.
constexpr int32_t ROOM_SWITCH_NONE = -1;
constexpr int32_t ROOM_SWITCH_END_GAME = -100;
constexpr int32_t ROOM_SWITCH_RESTART = -200;
constexpr int32_t ROOM_SWITCH_LOAD = -300;
constexpr int32_t ROOM_SWITCH_QUIT = -400;

extern int32_t RoomSwitchCode;
extern int32_t CurrentRoomIndex; // -1 before the first room

// --- Stored rooms ------------------------------------------------------------------------
// The table of stored rooms by index (a slot may be empty) with a parallel table of names,
// and the room order, which the general information carries (GameInfoRoomOrder).

// Empties the room and name tables (the chunk walk's reset).
void Room_Init();
// Reads the "ROOM" chunk (data inside the loaded image): u32 count, then count record
// offsets (0: an empty slot). False, with a message on the debug console, when the chunk or
// a record or anything a record points to lies outside the image.
bool Room_Load(const uint8_t* chunk, uint32_t size);
// The stored room at index, null when out of range or empty.
CRoom* Room_Get(int32_t index);
bool Room_Exists(int32_t index);
// The room's name, or "<undefined>" when no room has that index.
const char* Room_GetName(int32_t index);
int32_t Room_Count();         // slots, empty ones included
int32_t Room_CountExisting(); // slots that hold a room
// The index of the first existing room with exactly that name, -1 when none.
int32_t Room_Find(const char* name);
// The first and last rooms of the room order; -1 when the order is empty.
int32_t Room_First();
int32_t Room_Last();
// The room after / before `room` in the room order, -1 when it is not there or has no
// neighbour on that side.
int32_t Room_Next(int32_t room);
int32_t Room_Previous(int32_t room);
// room_add: a new stored room "__newroom<index>" with the defaults of a new room; its index.
int32_t Room_Add();
// room_duplicate: a new stored room "__newroom<index>" copied from the room; -1 when the
// room does not exist.
int32_t Room_Duplicate(int32_t index);
// room_assign: the destination slot gets a new room copied from the source; false, with
// nothing changed, when either room does not exist.
bool Room_Assign(int32_t destination, int32_t source);
bool Room_Prepare();
// The id counters that the general information carries.
void Room_SetInstanceIdCounter(int32_t value);
void Room_SetTileIdCounter(int32_t value);
// Shutdown: forgets the current room and deletes the stored rooms and their names.
void Room_Release();

// --- Game speed --------------------------------------------------------------------------
struct GameSpeedRecord
{
    int64_t elapsed = 0;          // microseconds counted while not paused
    int64_t lastTime = 0;         // the clock's current time in microseconds
    bool paused = false;          // elapsed does not grow while set
    double framesPerSecond = 0.0; // 0 or below: the clock follows real time
    int64_t frameTime = 0;        // microseconds of the last frame
};
extern GameSpeedRecord GameSpeed;

// The set speed when above 0, else 1,000,000 / the last frame's time when known, else 30.
double Timing_GetFPS();
// Sets the speed and restarts the clock (elapsed 0, not paused).
void Timing_SetFPS(double fps);
void Timing_Restart();
// Once per frame: with a set speed the clock advances by exactly one frame (1,000,000 / fps
// microseconds, truncated); otherwise it reads the real time.
void Timing_Tick();

// The running room's active instances in processing (depth) order, and its second list:
// the deactivated instances.
extern InstanceList RoomInstanceList;
extern InstanceList RoomDeactivatedList;

// Instances whose deactivation or activation was queued in this step; variable access and
// `with` over an object index also visit them until the end of the pass flushes them.
struct PendingActivationRecord
{
    InstanceArray deactivations;
    InstanceArray activations;
};
extern PendingActivationRecord PendingActivationArrays;

// The frame loop's pending lists: instances to be destroyed (and how many), instances
// whose depth changed, instances that changed object.
extern InstanceArray PendingDestroyList;
extern int32_t DestroyedCount;
extern InstanceArray PendingDepthChange;
extern InstanceArray PendingObjectChange;

// Raised whenever the set of live instances changes; instance counting reads them.
extern bool InstanceListChanged;
extern bool InstanceCountChanged;

// The counter from which new instance ids are taken (a new id is the counter + 1).
extern int32_t LastInstanceId;
constexpr int32_t LAST_INSTANCE_ID_START = 100000;
// The pass serial: advanced by every pass of a step; new instances copy it, so a pass does
// not visit an instance created during it.
extern uint64_t PassCounter;

// The running room's physics world, null when the room has none.
extern CPhysicsWorld* CurrentRoomPhysicsWorld;

// Removes the instance from those of the three pending lists that hold anything.
void Instance_RemoveFromPendingLists(CInstance* instance);
// Queues the instance as one whose depth changed (once).
void DirtyLayerList_Add(CInstance* instance);
// Applies and empties PendingDepthChange: with game data of major version below 2 the listed
// instances are re-sorted into the running room's depth list; with version 2 data each goes
// to the layer system (LayerDepthChangedHook).
void Instances_ApplyDepthChanges();
// Moves an instance whose depth changed to the layer matching its new depth (version 2
// data). Null until the layer system installs it; then depth changes only empty the list.
extern void (*LayerDepthChangedHook)(CRoom* room, CInstance* instance);

void Room_ResetGlobals();
