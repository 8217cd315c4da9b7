// Run_Command: the instance and room commands: creating instances, changing their object,
// destroying them, room switch requests, ending and restarting the game, and a few
// single-purpose commands (sprite change, snapping, wrapping, snapshot, unzipping), the
// instance queries and contact movement.
#pragma once

#include <cstdint>

class CDS_List;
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
// Without events: only the clean-up event, then marked and counted; nothing for an instance
// whose destruction (with or without events) has begun.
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

// Snapshot of the window into a PNG file in the save area, opaque as the window shows it.
// An empty name is reported (not fatal); a file that cannot be written gives a line on the
// debug console. True when the file was written.
bool Screen_SaveToFile(const char* fileName);
// A missing sprite: "Setting instance to non-existing sprite: N" (not fatal).
void Instance_SetSprite(CInstance* instance, int32_t sprite);
// Each coordinate to the nearest multiple of its snap (ties to even) when the snap is above 0.
void Instance_Snap(CInstance* instance, float hsnap, float vsnap);
// Moves an instance that left the room on one side, moving outwards, in at the other.
void Instance_Wrap(CInstance* instance, bool horizontal, bool vertical);
// Extracts every entry of the archive into the folder in the save area; the entry count,
// or 0 when the archive cannot be opened.
int32_t Zip_Unzip(const char* archivePath, const char* targetFolder);

// ---- Instance queries ---------------------------------------------------------------------------
// Targets: -3 every instance of the room, 100000 and up an instance id, otherwise an object
// index with its descendants; anything else names nothing. Marked and deactivated instances
// never match. With a result list every match is appended to it as a pointer value and the
// query returns null; without one it returns the first match. The collision tree is searched
// where it is in use and helps; list scans give the same set of answers.

// Instances whose mask holds the point; notme passes over self.
CInstance* Collision_Point(CInstance* self, float x, float y, int32_t target, bool precise, bool notme,
                           CDS_List* list);
// Instances meeting the ellipse inscribed in the rectangle (x1, y1)-(x2, y2).
CInstance* Collision_Ellipse(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                             bool precise, bool notme, CDS_List* list);
CInstance* Collision_Line(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                          bool precise, bool notme, CDS_List* list);
CInstance* Collision_Rectangle(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                               bool precise, bool notme, CDS_List* list);

// Instances of the target that would touch self at (x, y). Self is moved there for the test
// and always put back, box included.
CInstance* Instance_Place(CInstance* self, float x, float y, int32_t target, CDS_List* list);
bool Place_Meeting(CInstance* self, float x, float y, int32_t target);
// No instance of the target would touch self at (x, y).
bool Place_Empty(CInstance* self, float x, float y, int32_t target);
// No solid instance would touch self at (x, y).
bool Place_Free(CInstance* self, float x, float y);
// Instances whose mask holds the point (precise).
CInstance* Instance_Position(float x, float y, int32_t target, CDS_List* list);
bool Position_Meeting(float x, float y, int32_t target);
// The live instance whose position is nearest to / furthest from the point; ties keep the
// first in walk order. An instance id as target gives null.
CInstance* Instance_Nearest(float x, float y, int32_t target);
CInstance* Instance_Furthest(float x, float y, int32_t target);
// Live instances of the target; for an object also those that changed into it or were
// activated during this pass and are not in its lists yet.
int32_t Instance_Number(int32_t target);

// ---- Contact movement ---------------------------------------------------------------------------
// "all": the test is against every instance (Place_Empty over -3), else against solid ones.
// Moves one-pixel steps along the direction (degrees) until the next would meet something;
// nothing when already in contact. A maximum of 0 or less means 1000 steps.
void Move_Contact(CInstance* self, float direction, float maxDistance, bool all);
// Moves one-pixel steps along the direction while in contact, at most the maximum (1000 for 0
// or less).
void Move_Outside(CInstance* self, float direction, float maxDistance, bool all);
// Sets the motion towards the point at the given speed.
void Move_TowardsPoint(CInstance* self, float x, float y, float speed);
// Goes back to the previous position when in contact and turns the motion away from what
// it meets: by trying directions ten degrees apart (precise) or by reversing components.
void Move_Bounce(CInstance* self, bool precise, bool all);

// Back to the start values (a new game turn).
void Run_Command_Reset();
