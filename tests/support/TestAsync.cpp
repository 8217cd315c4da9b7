// Test fixture for asynchronous events.
#include "tests/support/TestAsync.h"

#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Events.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Main.h"
#include "Files/Support/Support_Data_Structures.h"

// Gives one object an action for every "Other" subtype from 60 to 75, then links the world,
// rebuilds the object lists and spawns its instance. Pass runs the completion handler, and an
// event raised there reaches the lambda below, which copies the current async_load map into
// `seen`. The destructor resets the global state the fixture relies on.
AsyncEventWatcher::AsyncEventWatcher()
{
    room.width = 100;
    room.height = 100;
    CurrentRoom = &room;
    CObjectPN* object = world.AddObject(0, "async_watcher");
    for (int32_t subtype = 60; subtype <= 75; ++subtype)
    {
        // Code entries count from 0: subtype 60 gets entry 0 and subtype 75 gets entry 15.
        int32_t entry = subtype - 60;
        object->AddEvent(EVENT_OTHER, subtype, TestCode::NewEvent(entry, object->objectIndex));
        code.SetAction(entry,
                       [this, subtype](CInstance*, CInstance*)
                       {
                           SeenAsyncEvent event{subtype, AsyncEventMaps.asyncLoad, {}, {}, {}};
                           DsMutexGuard guard;
                           // With no map the event is still recorded, just with empty containers.
                           if (CDS_Map* map = DsMap_Get(event.map))
                               for (CDS_MapEntry* e = map->FindFirst(); e; e = map->FindNext(&e->key))
                                   if (e->key.Is(ValueKind::String) && e->value.Is(ValueKind::Real))
                                       event.reals[ScriptValue_GetStringText(&e->key)] = e->value.real;
                                   else if (e->key.Is(ValueKind::String) && e->value.Is(ValueKind::String))
                                       event.texts[ScriptValue_GetStringText(&e->key)] = ScriptValue_GetStringText(&e->value);
                                   else if (e->key.Is(ValueKind::String) && e->value.Is(ValueKind::Int64))
                                       event.int64s[ScriptValue_GetStringText(&e->key)] = e->value.i64;
                           seen.push_back(event);
                           // Runs after the push, so the callback finds this event at seen.back(),
                           // with the data-structure guard still held.
                           if (during) during(subtype);
                       });
    }
    world.Link();
    ObjectLists_Rebuild();
    world.Spawn(0);
}

AsyncEventWatcher::~AsyncEventWatcher()
{
    // CurrentRoom points at a member, so it must be cleared before the room is destroyed.
    CurrentRoom = nullptr;
    ObjectLists_Free();
    RoomEvents_Reset();
    Object_ResetEventGlobals();
    Run_ResetState();
}

void AsyncEventWatcher::Pass()
{
    HandleAsyncCompletions();
}
