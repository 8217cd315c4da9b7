// Object_Main: the object table by index and name, its preparation, and the current-event globals.
#pragma once

#include <cstdint>

class CObjectPN;
class CInstance;

// The running event: type (-2 room creation code, -1 shader compilation, 100000 a
// timeline moment, else an event type), number (subtype or moment), owner object
// (or timeline), and the action number.
extern int32_t CurrentEventType;
extern int32_t CurrentEventSubtype;
extern int32_t CurrentEventObject;
extern int32_t CurrentEventAction;
// The instance whose drawing is running (its draw event, or a sprite drawn for it), else null.
extern CInstance* Instance_DrawingSelf;

constexpr int32_t EVENT_TYPE_ROOM_CREATION = -2;
constexpr int32_t EVENT_TYPE_SHADER = -1;
constexpr int32_t EVENT_TYPE_TIMELINE = 100000;

// The records by index (null where no object has the index); slots cover 0 .. count - 1.
extern CObjectPN** ObjectTable;
extern int32_t ObjectTableSlots;
// Parent indices from 0 to this name an object; others mean "no parent".
constexpr int32_t OBJECT_INDEX_LIMIT = 99999;

// Empties the table (count 0).
void Object_Init();
// Destroys every record; count 0.
void Object_Release();

// Reads the "OBJT" chunk (data inside the image): one record per non-zero offset, named
// from its first word; the count covers every entry. Then links and expands. False when
// the chunk or a record lies outside the image.
bool Object_Load(const uint8_t* chunk, uint32_t size, const uint8_t* image);

// Puts a record at index (the loader's and the tests' entry); the count covers the index.
// A record already there is deleted. False for a negative index or a null record.
bool Object_Insert(int32_t index, CObjectPN* object);
// A fresh record named "__newobject<index>" at index = the count; the count grows by one.
int32_t Object_Add();
// Takes the record out of the table at once (its index names nothing from then on and is not
// given out again). Walks that hold it (a pass over its instances, its running handlers) may
// still be under way, so the record is kept, with its instance lists emptied of instances,
// until Object_FreeDeleted. False when no object has the index.
bool Object_Delete(int32_t index);
// The instances of deleted records and of their descendants leave the deleted records'
// ancestors' lists. Called only where list nodes may be freed (an instance's destruction, the
// start of a frame): a walk along an ancestor's list may be under way until then.
void Object_DetachDeletedInstances();
// The instances of objects that took another parent (and of their descendants) leave the lists
// of the ancestors their object lost. Called only where list nodes may be freed (an instance's
// destruction, the start of a frame): a walk along such a list may be under way until then.
void Object_DetachMovedInstances();
// Frees the records Object_Delete took out (after Object_DetachMovedInstances and
// Object_DetachDeletedInstances); called where no walk or handler can hold one (the start of a
// frame, Object_Release).
void Object_FreeDeleted();

inline CObjectPN* Object_FindByIndex(int32_t index)
{
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(ObjectTableSlots) ? ObjectTable[index]
                                                                                  : nullptr;
}
bool Object_Exists(int32_t index);
// The object's name, or "<undefined>" when no object has that index.
const char* Object_GetName(int32_t index);
// The index of an object with exactly that name, or -1. Objects are met in the order of a
// 512-bucket table keyed by index: by index modulo 512, then by index.
int32_t Object_Find(const char* name);
// The highest index + 1 that the game data or Object_Add used.
int32_t Object_Count();

// After every record exists: links parents and children, inherits events, expands
// collision events and prints the time that took. A parent relation that loops is
// reported and cut, leaving the first object of the loop without a parent.
void Object_LinkAndExpand();
// Prints "Preparing %d objects:\n" to the start-up log.
bool Object_Prepare();
void Object_ClearAllInstanceLists();
// Marks the object and every descendant of it that the collision tree does not track as held in
// the tree (a query over an object the tree tracks searches the tree alone).
void Object_MarkSubtreeTracked(CObjectPN* object);
// Changes an object's parent (index; -1 or an index that names no object: none). Refuses,
// with false, a parent that is the object itself or one of its descendants. The live instances
// of the object and of its descendants join the lists of the ancestors it gains at once and
// leave those of the ancestors it loses at Object_DetachMovedInstances. With the collision tree in
// use, an object that gains an ancestor the tree tracks is tracked with its descendants, and
// their live instances are entered before the next query.
bool Object_SetParent(CObjectPN* object, int32_t parentIndex);

void Object_ResetEventGlobals();
