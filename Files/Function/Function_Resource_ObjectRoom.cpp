// Object and stored-room built-ins.
#include "Files/Function/Function_Resource.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Graphics/Graphics_Support.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_CollisionTree.h"
#include "Files/Room/Room_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"

namespace
{

using V = ScriptValue;
using I = CInstance;

using namespace resource_values;
CObjectPN* ObjectArg(V* args)
{
    return Object_FindByIndex(Int(args, 0));
}

// ---- Objects --------------------------------------------------------------------------------

void ObjectExists(V* r, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    Real(r, ObjectArg(a) ? 1 : 0);
}
void ObjectGetName(V* r, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    Text(r, Object_GetName(Int(a, 0)));
}
template <int32_t CObjectPN::*Field> void ObjectGetIndex(V* r, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    const CObjectPN* object = ObjectArg(a);
    Real(r, object ? object->*Field : -1);
}
template <int32_t CObjectPN::*Field> void ObjectSetIndex(V*, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    if (CObjectPN* object = ObjectArg(a)) object->*Field = Int(a, 1);
}
template <uint32_t Bit> void ObjectGetFlag(V* r, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    const CObjectPN* object = ObjectArg(a);
    Real(r, object && (object->flags & Bit) ? 1 : 0);
}
template <uint32_t Bit> void ObjectSetFlag(V*, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    CObjectPN* object = ObjectArg(a);
    if (!object) return;
    if (Arg_GetBool(a, 1))
        object->flags |= Bit;
    else
        object->flags &= ~Bit;
    // Without the collision flag the tree stops keeping the object's instances up to date.
    if (Bit == OBJECT_FLAG_COLLISIONS_ON) CollisionTree_ObjectsChanged();
}
void ObjectGetPhysics(V* r, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    const CObjectPN* object = ObjectArg(a);
    Real(r, object && object->physicsEnabled ? 1 : 0);
}
void ObjectIsAncestor(V* r, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const CObjectPN* object = ObjectArg(a);
    const int32_t candidate = Int(a, 1);
    // Bounded by the table size, so a damaged chain cannot loop for ever.
    for (int32_t steps = 0; object && steps <= ObjectTableSlots; ++steps)
    {
        if (object->parentIndex == candidate)
        {
            Real(r, 1);
            return;
        }
        object = Object_FindByIndex(object->parentIndex);
    }
    Real(r, 0);
}
void ObjectSetParent(V*, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t index = Int(a, 0), parent = Int(a, 1);
    CObjectPN* object = Object_FindByIndex(index);
    if (index == parent || !object) return;
    // The cycle check comes before anything changes, so a refused parent keeps the old
    // parent, its inherited events and the per-event lists as they were.
    CObjectPN* parentRecord = parent >= 0 ? Object_FindByIndex(parent) : nullptr;
    if (parent >= 0 && !parentRecord)
    {
        Error_ReportAction("Setting a non-existing parent.", false);
        return;
    }
    if (parentRecord && parentRecord->HasAncestor(index))
    {
        Error_ReportAction("Creating a cycle in the parent relation.", false);
        return;
    }
    object->DropInheritedEvents();
    Object_SetParent(object, parent >= 0 ? parent : -1);
    object->InheritEvents();
    // The per-event lists are rebuilt from the event maps as they now are, so the events
    // the new chain brings run from the next pass on and those of the old chain stop.
    ObjectLists_Rebuild();
    // The tree-mode collision pass searches only from the instances queued for it, and the
    // object's instances were last queued without the collision events of the new chain: they
    // are queued again now (as a room start queues every instance), so that they meet those
    // events even while they stand still.
    if (CollisionTree_InUse)
        for (CInstance* instance = RoomInstanceList.first; instance; instance = instance->listNext)
            if (instance->object_index == index && instance->IsLive()) instance->MarkMoved();
}
void ObjectAdd(V* r, I*, I*, int, V*)
{
    Real(r, Object_Add());
}
void ObjectDelete(V* r, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    const int32_t index = Int(a, 0);
    if (!Object_Exists(index))
    {
        Error_ReportAction("Trying to delete non-existing object.", false);
        Real(r, 0);
        return;
    }
    Real(r, Object_Delete(index) ? 1 : 0);
}
void ObjectEventClear(V*, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    const CObjectPN* object = ObjectArg(a);
    const int32_t type = Int(a, 1), number = Int(a, 2);
    if (object && object->FindOwnEvent(type, number)) ObjectLists_Rebuild();
}
void ObjectEventAdd(V*, I*, I*, int, V*)
{
    DebugConsole->Printf("object_event_add :: deprecated function\n");
}

// ---- Rooms ----------------------------------------------------------------------------------

// The room setters and queries convert every argument before they look the room up: a
// script object's valueOf or toString run by a conversion may replace the stored room
// (room_assign deletes the old one), and the value then goes to the room that holds the index
// afterwards.

// A stored room may share its definition with its copies (a duplicate, the running copy):
// before its stored instances or tiles change it gets a definition of its own, so the
// change reaches no other room.
CRoom* RoomToEdit(int32_t index)
{
    CRoom* room = Room_Get(index);
    if (room && room->definition && room->definition.use_count() > 1)
        room->definition = std::make_shared<RoomDefinition>(*room->definition);
    return room;
}
// Background and view numbers 0..7 only (negative numbers compare as large).
bool SlotNumber(int32_t number)
{
    return static_cast<uint32_t>(number) < static_cast<uint32_t>(ROOM_VIEW_SLOTS);
}
void ReplaceText(char** field, const char* text)
{
    MemoryManager::Free(*field);
    *field = Text_Duplicate(text ? text : "");
}

void RoomExists(V* r, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    Real(r, Room_Exists(Int(a, 0)) ? 1 : 0);
}
void RoomGetName(V* r, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    Text(r, Room_GetName(Int(a, 0)));
}
void RoomSetWidth(V*, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t index = Int(a, 0), width = Int(a, 1);
    if (CRoom* room = Room_Get(index)) room->width = width;
}
void RoomSetHeight(V*, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t index = Int(a, 0), height = Int(a, 1);
    if (CRoom* room = Room_Get(index)) room->height = height;
}
void RoomSetPersistent(V*, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    if (CRoom* room = Room_Get(Int(a, 0))) room->persistent = Arg_GetBool(a, 1);
}
void RoomSetCaption(V*, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t index = Int(a, 0);
    const char* text = Arg_GetString(a, 1);
    if (CRoom* room = Room_Get(index)) ReplaceText(&room->caption, text);
}
void RoomSetCode(V*, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t index = Int(a, 0);
    const char* text = Arg_GetString(a, 1);
    if (CRoom* room = Room_Get(index)) ReplaceText(&room->creationCodeText, text);
}
void RoomSetBackgroundColour(V*, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    const int32_t index = Int(a, 0), colour = Int(a, 1);
    const bool show = Arg_GetBool(a, 2);
    CRoom* room = Room_Get(index);
    if (!room) return;
    room->colour = colour;
    room->showColour = show;
}
void RoomSetBackground(V*, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 12)) return;
    const int32_t index = Int(a, 0), number = Int(a, 1);
    RoomBackground b;
    b.visible = Arg_GetBool(a, 2);
    b.foreground = Arg_GetBool(a, 3);
    b.index = Int(a, 4);
    b.x = Float(a, 5);
    b.y = Float(a, 6);
    b.htiled = Arg_GetBool(a, 7);
    b.vtiled = Arg_GetBool(a, 8);
    b.hspeed = Float(a, 9);
    b.vspeed = Float(a, 10);
    b.alpha = Float(a, 11);
    CRoom* room = Room_Get(index);
    if (!room || !SlotNumber(number)) return;
    RoomBackground& to = room->backgrounds[number];
    to.visible = b.visible;
    to.foreground = b.foreground;
    to.index = b.index;
    to.x = b.x;
    to.y = b.y;
    to.htiled = b.htiled;
    to.vtiled = b.vtiled;
    to.xscale = 1.0f;
    to.yscale = 1.0f;
    to.hspeed = b.hspeed;
    to.vspeed = b.vspeed;
    to.alpha = b.alpha;
}
CView* ViewAt(int32_t index, int32_t number)
{
    CRoom* room = Room_Get(index);
    return room && SlotNumber(number) ? &room->views[number] : nullptr;
}
void RoomSetView(V*, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 16)) return;
    const int32_t index = Int(a, 0), number = Int(a, 1);
    const bool visible = Arg_GetBool(a, 2);
    const float xview = Float(a, 3), yview = Float(a, 4), wview = Float(a, 5), hview = Float(a, 6);
    int32_t ints[8];
    for (int32_t i = 0; i < 8; ++i)
        ints[i] = Int(a, 7 + i);
    const int32_t object = Int(a, 15);
    CView* v = ViewAt(index, number);
    if (!v) return;
    v->visible = visible;
    v->xview = xview;
    v->yview = yview;
    v->wview = wview;
    v->hview = hview;
    v->xport = ints[0];
    v->yport = ints[1];
    v->wport = ints[2];
    v->hport = ints[3];
    v->hborder = ints[4];
    v->vborder = ints[5];
    v->hspeed = ints[6];
    v->vspeed = ints[7];
    v->object = object;
}
void RoomSetViewport(V*, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 7)) return;
    const int32_t index = Int(a, 0), number = Int(a, 1);
    const bool visible = Arg_GetBool(a, 2);
    const int32_t xport = Int(a, 3), yport = Int(a, 4), wport = Int(a, 5), hport = Int(a, 6);
    CView* v = ViewAt(index, number);
    if (!v) return;
    v->visible = visible;
    v->xport = xport;
    v->yport = yport;
    v->wport = wport;
    v->hport = hport;
}
void RoomGetViewport(V* r, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t index = Int(a, 0), number = Int(a, 1);
    const CView* v = ViewAt(index, number);
    const double values[5] = {v && v->visible ? 1.0 : 0.0, v ? double(v->xport) : 0.0, v ? double(v->yport) : 0.0,
                              v ? double(v->wport) : 0.0, v ? double(v->hport) : 0.0};
    ScriptValue_Release(r);
    ScriptValue_SetKind(r, ValueKind::Array);
    r->arr = ValueArray_Create(r);
    if (!r->arr) return;
    for (int32_t i = 0; i < 5; ++i)
    {
        V element;
        ScriptValue_SetReal(&element, values[i]);
        ValueArray_SetElement(r, &element, i);
    }
}
void RoomSetViewEnabled(V*, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    if (CRoom* room = Room_Get(Int(a, 0))) room->viewsEnabled = Arg_GetBool(a, 1);
}
void RoomGetCamera(V* r, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t index = Int(a, 0), number = Int(a, 1);
    const CView* v = ViewAt(index, number);
    Real(r, v ? v->cameraId : -1);
}
void RoomSetCamera(V*, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    const int32_t index = Int(a, 0), number = Int(a, 1), camera = Int(a, 2);
    if (CView* v = ViewAt(index, number)) v->cameraId = camera;
}
void RoomAdd(V* r, I*, I*, int, V*)
{
    Real(r, Room_Add());
}
void RoomDuplicate(V* r, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    const int32_t copy = Room_Duplicate(Int(a, 0));
    if (const CRoom* room = Room_Get(copy))
        // Both rooms name the same cameras now: ending either must leave them in place.
        for (const CView& view : room->views)
            if (view.cameraId != -1)
                if (CCamera* camera = g_CameraManager.GetCamera(view.cameraId)) camera->roomCopy = false;
    Real(r, copy);
}
void RoomAssign(V*, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t destination = Int(a, 0), source = Int(a, 1);
    if (!Room_Exists(destination) || !Room_Exists(source) || !Room_Assign(destination, source))
        Error_ReportAction("Error assigning a room.", false);
}
void RoomInstanceAdd(V* r, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    const int32_t index = Int(a, 0);
    const float x = Float(a, 1), y = Float(a, 2);
    const int32_t object = Int(a, 3);
    CRoom* room = RoomToEdit(index);
    if (!room)
    {
        Real(r, -1);
        return;
    }
    // Truncated, and held to the int range (NaN gives 0), so that a position past it stays on
    // its own side.
    Real(r, room->AddInstanceDefinition(Real_SaturateToInt32(x), Real_SaturateToInt32(y), object));
}
void RoomInstanceClear(V*, I*, I*, int, V*)
{
}
// The tile built-ins' shared path: every argument converted (the scales and alpha too, for the
// extended form), then the background test, then the room.
void AddTile(V* r, V* a, bool extended)
{
    const int32_t index = Int(a, 0);
    int32_t ints[8];
    for (int32_t i = 0; i < 8; ++i)
        ints[i] = Int(a, 1 + i);
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFFu;
    if (extended)
    {
        xscale = Float(a, 9);
        yscale = Float(a, 10);
        // An alpha that is not a number is taken as 0: only a number in 0..1 becomes a byte.
        const float given = Float(a, 11);
        const float alpha = std::isnan(given) ? 0.0f : std::clamp(given, 0.0f, 1.0f);
        const auto alphaByte = static_cast<uint32_t>(alpha * 255.0f);
        colour = (alphaByte << 24) | 0xFFFFFFu;
    }
    if (!Background_Exists(ints[0]))
    {
        Error_ReportAction("Background does not exist.", false);
        Real(r, -1);
        return;
    }
    CRoom* room = RoomToEdit(index);
    if (!room)
    {
        Real(r, -1);
        return;
    }
    Real(r, room->AddTile(ints[0], ints[1], ints[2], ints[3], ints[4], ints[5], ints[6], ints[7], xscale,
                          yscale, colour));
}
void RoomTileAdd(V* r, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 9)) return;
    AddTile(r, a, false);
}
void RoomTileAddExt(V* r, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 12)) return;
    AddTile(r, a, true);
}
void RoomTileClear(V*, I*, I*, int argc, V* a)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (CRoom* room = RoomToEdit(Int(a, 0))) room->ClearTileDefinitions();
}

const ResourceBuiltin kRows[] = {
    {"object_exists", ObjectExists},
    {"object_get_name", ObjectGetName},
    {"object_name", ObjectGetName},
    {"object_get_sprite", ObjectGetIndex<&CObjectPN::sprite>},
    {"object_get_mask", ObjectGetIndex<&CObjectPN::mask>},
    {"object_get_parent", ObjectGetIndex<&CObjectPN::parentIndex>},
    {"object_get_depth", ObjectGetIndex<&CObjectPN::depth>},
    {"object_get_solid", ObjectGetFlag<OBJECT_FLAG_SOLID>},
    {"object_get_visible", ObjectGetFlag<OBJECT_FLAG_VISIBLE>},
    {"object_get_persistent", ObjectGetFlag<OBJECT_FLAG_PERSISTENT>},
    {"object_get_physics", ObjectGetPhysics},
    {"object_is_ancestor", ObjectIsAncestor},
    {"object_set_sprite", ObjectSetIndex<&CObjectPN::sprite>},
    {"object_set_mask", ObjectSetIndex<&CObjectPN::mask>},
    {"object_set_depth", ObjectSetIndex<&CObjectPN::depth>},
    {"object_set_solid", ObjectSetFlag<OBJECT_FLAG_SOLID>},
    {"object_set_visible", ObjectSetFlag<OBJECT_FLAG_VISIBLE>},
    {"object_set_persistent", ObjectSetFlag<OBJECT_FLAG_PERSISTENT>},
    {"object_set_collisions", ObjectSetFlag<OBJECT_FLAG_COLLISIONS_ON>},
    {"object_set_parent", ObjectSetParent},
    {"object_add", ObjectAdd},
    {"object_delete", ObjectDelete},
    {"object_event_clear", ObjectEventClear},
    {"object_event_add", ObjectEventAdd},
    {"room_exists", RoomExists},
    {"room_get_name", RoomGetName},
    {"room_name", RoomGetName},
    {"room_set_width", RoomSetWidth},
    {"room_set_height", RoomSetHeight},
    {"room_set_persistent", RoomSetPersistent},
    {"room_set_caption", RoomSetCaption},
    {"room_set_code", RoomSetCode},
    {"room_set_background_color", RoomSetBackgroundColour},
    {"room_set_background_colour", RoomSetBackgroundColour},
    {"room_set_background", RoomSetBackground},
    {"room_set_view", RoomSetView},
    {"room_set_viewport", RoomSetViewport},
    {"room_get_viewport", RoomGetViewport},
    {"room_set_view_enabled", RoomSetViewEnabled},
    {"room_get_camera", RoomGetCamera},
    {"room_set_camera", RoomSetCamera},
    {"room_add", RoomAdd},
    {"room_duplicate", RoomDuplicate},
    {"room_assign", RoomAssign},
    {"room_instance_add", RoomInstanceAdd},
    {"room_instance_clear", RoomInstanceClear},
    {"room_tile_add", RoomTileAdd},
    {"room_tile_add_ext", RoomTileAddExt},
    {"room_tile_clear", RoomTileClear},
};

} // namespace

// Implementations by script name, in any order (the registration list orders them).
std::span<const ResourceBuiltin> FunctionResource_ObjectRoomRows()
{
    return kRows;
}
