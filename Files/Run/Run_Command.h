// Run_Command: the instance and room commands: creating instances, changing their object,
// destroying them, room switch requests, ending and restarting the game, and a few
// single-purpose commands (sprite change, snapping, wrapping, snapshot, unzipping).
#pragma once

#include <cstdint>

class CInstance;

// Creation: the room makes the instance, then its pre-create event (14, 0) and create
// event (0, 0) run with it as self and other and its creation bit is set. A missing object
// gives "Creating instance for non-existing object: N" (not fatal) and null.
CInstance* Instance_Create(float x, float y, int32_t object);
CInstance* Instance_CreateDepth(float x, float y, float depth, int32_t object);
// A layer that does not exist: "Specified layer does not exist" on the debug console, null.
CInstance* Instance_CreateLayerId(float x, float y, int32_t layerId, int32_t object);
// A layer name that names no layer: a runtime error, null.
CInstance* Instance_CreateLayerName(float x, float y, const char* layerName, int32_t object);

// The creation sequence of an instance that a starting room made from its definition:
// pre-create event, pre-creation code, create event, creation code; then the creation bit.
// Nothing for a null or marked instance.
void Instance_RunCreationSequence(CInstance* instance);

// instance_change: to a missing object "Asking to change into non-existing object: N"
// (not fatal); to its own object nothing. With events: destroy and clean-up (unless the
// destroy events already ran), the change, then pre-create and create of the new object.
void Instance_Change(CInstance* instance, int32_t object, bool performEvents);
// Instance_Change on every active instance whose mask holds the point.
void Position_Change(float x, float y, int32_t object, bool performEvents);

// Destroy (1, 0) then clean-up (12, 0), once per instance; marks it and counts it. It stays
// in its lists until the room removes destroyed instances.
void Instance_DestroyWithEvents(CInstance* instance);
// Without events: only the clean-up event, then marked and counted.
void Instance_DestroyNoEvents(CInstance* instance);
// Instance_DestroyWithEvents on every active instance whose mask holds the point.
void Position_Destroy(float x, float y);

// Room switch requests: they only record the code; the main loop acts on it.
void Room_Goto(int32_t index);
void Room_Restart();
void Room_GotoNext();
void Room_GotoPrevious();

// Runs the game-end code list once, then asks the loop to end the game (-100).
void Game_End();
// Whether the game-end code list is running now.
bool Game_EndCodeRunning();
// Asks the loop to restart the game (-200).
void Game_Restart();
// Set while a restart that the remote debugger asked for is in progress; Game_End does
// nothing then.
extern bool DebuggerRestartInProgress;

// Snapshot of the window into a PNG file. An empty name is reported (not fatal).
void Screen_SaveToFile(const char* fileName);
// A missing sprite: "Setting instance to non-existing sprite: N" (not fatal).
void Instance_SetSprite(CInstance* instance, int32_t sprite);
// Each coordinate to the nearest multiple of its snap (ties to even) when the snap is above 0.
void Instance_Snap(CInstance* instance, float hsnap, float vsnap);
// Moves an instance that left the room on one side, moving outwards, in at the other.
void Instance_Wrap(CInstance* instance, bool horizontal, bool vertical);
// Extracts every entry of the archive into the folder in the save area; the entry count,
// or 0 when the archive cannot be opened.
int32_t Zip_Unzip(const char* archivePath, const char* targetFolder);

// Back to the start values (a new game turn).
void Run_Command_Reset();
