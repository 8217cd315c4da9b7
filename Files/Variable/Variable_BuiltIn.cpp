// Variable_BuiltIn: the built-in variables: the table rows, every getter and setter with its
// conversions and side effects, and the working folder.
#include "Files/Variable/Variable_BuiltIn.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>

#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Base/Common.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/Code_VariableNames.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Function/Function_Action.h"
#include "Files/Function/Function_Misc.h"
#include "Files/Function/Tobrin_Functions.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/Win32/FileSystem.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Collision.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Main.h"
#include "Files/Physics/PhysicsWorld_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_CollisionTree.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"
#include "PondrelM.h"
#include "host/os/os_info.h"

// Serves script reads and writes of built-in variables through rows of a name, a getter and an
// optional setter. Variable_BuiltIn_Init empties the registry and adds the three row tables. A
// getter writes its result through the Set helpers, which release the old content first; a setter
// converts the value, then stores it in the instance, its physics body, the running room or shared
// state such as BuiltinGlobals and InputState, sometimes raising events or updating other
// structures. False means that the access had no target or was refused. Macros generate the
// repetitive functions. The working folder is separate state under its own lock.
BuiltinVariableGlobals BuiltinGlobals;

namespace
{
using Value = ScriptValue;

// ---- Conversions ------------------------------------------------------------------------------

// A setter's value as a real: the payload of a real, else the conversion (which reports
// kinds that do not convert).
double Real(const Value* v)
{
    return v->Is(ValueKind::Real) ? v->real : ScriptValue::ToReal(v);
}

// The nearest integer, halves to even; NaN and values outside 32 bits give INT32_MIN, as the
// processor's conversion does.
int32_t NearestInt(double d)
{
    // nearbyint follows the current rounding mode, which is ties to even unless something changes
    // it: 2.5 gives 2 and 3.5 gives 4. The truncation after it then has no fraction left to drop.
    return Real_TruncToInt32(std::nearbyint(d));
}

float AsFloat(const Value* v)
{
    // Narrowing costs precision beyond 24 significant bits, so 16777217 is stored as 16777216.
    // Setters that use this also compare and test the narrowed value, not the script's.
    return static_cast<float>(Real(v));
}
int32_t AsInt(const Value* v)
{
    return NearestInt(Real(v));
}
// Rows stored from the single-precision value.
int32_t AsIntOfFloat(const Value* v)
{
    // The detour through float can change the result: 3.4999999999 becomes 3.5 as a float and
    // rounds to 4, where AsInt gives 3. Swapping one conversion for the other therefore changes
    // what scripts read back.
    return NearestInt(static_cast<double>(AsFloat(v)));
}
bool AsBool(const Value* v)
{
    // Negative values are false here, unlike in AsFlag, and 0.5 is false because it rounds to the
    // even 0, while 0.6 is true. NaN becomes INT32_MIN and so is false as well.
    return NearestInt(Real(v)) >= 1;
}
// The integer fields of the view records, stored as the view_set_* built-ins store them.
int32_t AsViewInt(const Value* v)
{
    // Sharing CView::IntField keeps an assignment to a view variable and the matching built-in
    // call from rounding differently. A change of rule belongs there, not here.
    return CView::IntField(Real(v));
}
// solid, visible, persistent: any value whose nearest integer (as a float) is not 0.
bool AsFlag(const Value* v)
{
    // Here -1 is true, and so is NaN, since it converts to INT32_MIN. A value of 0.5 is false
    // because it rounds to 0. Use AsBool for the rows where negative values must mean off.
    return NearestInt(static_cast<double>(AsFloat(v))) != 0;
}

// ---- Results ----------------------------------------------------------------------------------

// Every getter releases what the result held before it writes.
void SetReal(Value* out, double d)
{
    // The release reads what out holds, so out must be a valid value on entry. Skipping it would
    // lose the reference to a string or array that the result still held.
    ScriptValue_Release(out);
    ScriptValue_SetReal(out, d);
}
void SetUndefined(Value* out)
{
    ScriptValue_Release(out);
    ScriptValue_SetUndefined(out);
}
void SetString(Value* out, const char* text)
{
    // The old content goes before text is read, so text must not point into the string that out
    // holds. A null text gives the empty string, which lets callers pass optional names straight
    // on.
    ScriptValue_Release(out);
    ScriptValue_MakeString(out, text ? text : "");
}
void SetPointer(Value* out, intptr_t p)
{
    ScriptValue_Release(out);
    // The payload is written by hand, so kind and flags must be set here too. Widening from a
    // signed type keeps -1 as all one bits in the 64-bit payload, which pointer_invalid depends
    // on.
    out->i64 = static_cast<int64_t>(p);
    out->flags = 0;
    out->kind = static_cast<uint32_t>(ValueKind::Pointer);
}

// A string value made from a shared caption or error record (no record: "").
void SetFromRecord(Value* out, const SharedString* record)
{
    SetString(out, record && record->text ? record->text : "");
}
// A record slot takes the string value's record with one more reference; a value that is not
// a string leaves no record.
void TakeRecord(SharedString** slot, const Value* v)
{
    SharedString* record = v->Is(ValueKind::String) ? v->str : nullptr;
    // The new reference is taken before the old one is dropped. If the slot already holds this
    // same record, releasing first could free it while it is still about to be stored.
    if (record) SharedString_AddRef(record);
    if (*slot) SharedString_Release(*slot);
    *slot = record;
}

// The alarm, background and view rows take an index inside their range, else 0.
int32_t Slot(int32_t index, int32_t count)
{
    // With a count of 8, index 7 stays 7, while 8 and -1 both become 0. A bad index therefore
    // reads or writes the first element and raises no error from here.
    return index >= 0 && index < count ? index : 0;
}

// ---- Instance variables -------------------------------------------------------------------------

#define INSTANCE_GETTER(name, expr)                                                                          \
    bool name(CInstance* self, int32_t, Value* out)                                                          \
    {                                                                                                        \
        if (!self) return false;                                                                             \
        SetReal(out, static_cast<double>(expr));                                                             \
        return true;                                                                                         \
    }
// Stores the field and tells nothing else. That suits fields that no other state is derived from;
// a field whose change must update a box, a tree or a paired value needs INSTANCE_CALL_SETTER or a
// setter of its own, as x has.
#define INSTANCE_FLOAT_SETTER(name, field)                                                                   \
    bool name(CInstance* self, int32_t, const Value* v)                                                      \
    {                                                                                                        \
        if (!self) return false;                                                                             \
        self->field = AsFloat(v);                                                                            \
        return true;                                                                                         \
    }
// For fields that CInstance itself changes through a method. The conversion is a macro argument
// because the rows differ: sprite_index takes ScriptValue::ToInt32, while mask_index rounds the
// single-precision value and the scales stay floats.
#define INSTANCE_CALL_SETTER(name, call, convert)                                                            \
    bool name(CInstance* self, int32_t, const Value* v)                                                      \
    {                                                                                                        \
        if (!self) return false;                                                                             \
        self->call(convert(v));                                                                              \
        return true;                                                                                         \
    }

// Path and timeline values live in pathState, which may be null. Reads then give fixed defaults:
// -1 for the two indices and for timeline position and speed, 0 for the other path values. Flags
// read as 1 or 0 from instFlags. image_single gives -1 while image_speed is not 0, and the current
// image otherwise, which mirrors what SV_ImageSingle accepts.
INSTANCE_GETTER(GV_X, self->x)
INSTANCE_GETTER(GV_Y, self->y)
INSTANCE_GETTER(GV_XPrevious, self->xprevious)
INSTANCE_GETTER(GV_YPrevious, self->yprevious)
INSTANCE_GETTER(GV_XStart, self->xstart)
INSTANCE_GETTER(GV_YStart, self->ystart)
INSTANCE_GETTER(GV_HSpeed, self->hspeed)
INSTANCE_GETTER(GV_VSpeed, self->vspeed)
INSTANCE_GETTER(GV_Direction, self->direction)
INSTANCE_GETTER(GV_Speed, self->speed)
INSTANCE_GETTER(GV_Friction, self->friction)
INSTANCE_GETTER(GV_Gravity, self->gravity)
INSTANCE_GETTER(GV_GravityDirection, self->gravity_direction)
INSTANCE_GETTER(GV_InCollisionTree, (self->instFlags & INSTANCE_FLAG_IN_TREE) ? 1 : 0)
INSTANCE_GETTER(GV_ObjectIndex, self->object_index)
INSTANCE_GETTER(GV_Id, self->id)
INSTANCE_GETTER(GV_Solid, (self->instFlags & INSTANCE_FLAG_SOLID) ? 1 : 0)
INSTANCE_GETTER(GV_Visible, (self->instFlags & INSTANCE_FLAG_VISIBLE) ? 1 : 0)
INSTANCE_GETTER(GV_Persistent, (self->instFlags & INSTANCE_FLAG_PERSISTENT) ? 1 : 0)
INSTANCE_GETTER(GV_Depth, self->depth)
INSTANCE_GETTER(GV_SpriteIndex, self->sprite_index)
INSTANCE_GETTER(GV_ImageIndex, self->GetImageIndex())
INSTANCE_GETTER(GV_ImageSingle, self->image_speed != 0.0f ? -1.0f : self->GetImageIndex())
INSTANCE_GETTER(GV_ImageNumber, self->GetImageNumber())
INSTANCE_GETTER(GV_ImageXScale, self->image_xscale)
INSTANCE_GETTER(GV_ImageYScale, self->image_yscale)
INSTANCE_GETTER(GV_ImageAngle, self->image_angle)
INSTANCE_GETTER(GV_ImageAlpha, self->image_alpha)
INSTANCE_GETTER(GV_ImageBlend, self->image_blend)
INSTANCE_GETTER(GV_ImageSpeed, self->image_speed)
INSTANCE_GETTER(GV_MaskIndex, self->mask_index)
INSTANCE_GETTER(GV_PathIndex, self->pathState ? self->pathState->path_index : -1)
INSTANCE_GETTER(GV_PathPosition, self->pathState ? self->pathState->path_position : 0.0f)
INSTANCE_GETTER(GV_PathPositionPrevious, self->pathState ? self->pathState->path_positionprevious : 0.0f)
INSTANCE_GETTER(GV_PathSpeed, self->pathState ? self->pathState->path_speed : 0.0f)
INSTANCE_GETTER(GV_PathScale, self->pathState ? self->pathState->path_scale : 0.0f)
INSTANCE_GETTER(GV_PathOrientation, self->pathState ? self->pathState->path_orientation : 0.0f)
INSTANCE_GETTER(GV_PathEndAction, self->pathState ? self->pathState->path_endaction : 0)
INSTANCE_GETTER(GV_TimelineIndex, self->pathState ? self->pathState->timeline_index : -1)
INSTANCE_GETTER(GV_TimelinePosition, self->pathState ? self->pathState->timeline_position : -1.0f)
INSTANCE_GETTER(GV_TimelineSpeed, self->pathState ? self->pathState->timeline_speed : -1.0f)
INSTANCE_GETTER(GV_TimelineRunning, (self->instFlags & INSTANCE_FLAG_TIMELINE_RUNNING) ? 1 : 0)
INSTANCE_GETTER(GV_TimelineLoop, (self->instFlags & INSTANCE_FLAG_TIMELINE_LOOP) ? 1 : 0)

INSTANCE_FLOAT_SETTER(SV_XPrevious, xprevious)
INSTANCE_FLOAT_SETTER(SV_YPrevious, yprevious)
INSTANCE_FLOAT_SETTER(SV_XStart, xstart)
INSTANCE_FLOAT_SETTER(SV_YStart, ystart)
INSTANCE_FLOAT_SETTER(SV_Friction, friction)
INSTANCE_FLOAT_SETTER(SV_Gravity, gravity)
INSTANCE_FLOAT_SETTER(SV_GravityDirection, gravity_direction)
INSTANCE_FLOAT_SETTER(SV_ImageSpeed, image_speed)
INSTANCE_FLOAT_SETTER(SV_ImageIndex, image_index)

INSTANCE_CALL_SETTER(SV_HSpeed, SetHSpeed, AsFloat)
INSTANCE_CALL_SETTER(SV_VSpeed, SetVSpeed, AsFloat)
INSTANCE_CALL_SETTER(SV_Speed, SetSpeed, AsFloat)
INSTANCE_CALL_SETTER(SV_Direction, SetDirection, AsFloat)
INSTANCE_CALL_SETTER(SV_SpriteIndex, SetSpriteIndex, ScriptValue::ToInt32)
INSTANCE_CALL_SETTER(SV_ImageXScale, SetImageXScale, AsFloat)
INSTANCE_CALL_SETTER(SV_ImageYScale, SetImageYScale, AsFloat)
INSTANCE_CALL_SETTER(SV_ImageAngle, SetImageAngle, AsFloat)
INSTANCE_CALL_SETTER(SV_MaskIndex, SetMaskIndex, AsIntOfFloat)
INSTANCE_CALL_SETTER(SV_PathPosition, SetPathPosition, AsFloat)
INSTANCE_CALL_SETTER(SV_PathPositionPrevious, SetPathPositionPrevious, AsFloat)
INSTANCE_CALL_SETTER(SV_PathSpeed, SetPathSpeed, AsFloat)
INSTANCE_CALL_SETTER(SV_PathScale, SetPathScale, AsFloat)
INSTANCE_CALL_SETTER(SV_PathOrientation, SetPathOrientation, AsFloat)
INSTANCE_CALL_SETTER(SV_PathEndAction, SetPathEndAction, AsIntOfFloat)
INSTANCE_CALL_SETTER(SV_TimelineIndex, SetTimelineIndex, AsIntOfFloat)

bool SV_X(CInstance* self, int32_t, const Value* v)
{
    if (!self) return false;
    // SetPosition takes both coordinates, so the other one is passed back unchanged. A direct
    // store to x would go round whatever SetPosition keeps in step with the position.
    self->SetPosition(AsFloat(v), self->y);
    return true;
}

bool SV_Y(CInstance* self, int32_t, const Value* v)
{
    if (!self) return false;
    self->SetPosition(self->x, AsFloat(v));
    return true;
}

bool GV_Alarm(CInstance* self, int32_t index, Value* out)
{
    if (!self) return false;
    SetReal(out, self->GetAlarm(Slot(index, INSTANCE_ALARM_COUNT)));
    return true;
}

bool SV_Alarm(CInstance* self, int32_t index, const Value* v)
{
    if (!self) return false;
    // Alarms round down, unlike the integer rows that round to nearest: 2.9 sets 2 and -0.5 sets
    // -1. After floor the truncation only changes the type.
    self->SetAlarm(Slot(index, INSTANCE_ALARM_COUNT), Real_TruncToInt32(std::floor(AsFloat(v))));
    return true;
}

// Changes one bit and nothing else, so it fits flags that need no follow-up work. solid does not
// use it, because its bit is tied to membership of the collision tree.
void SetFlag(CInstance* self, uint32_t bit, bool on)
{
    if (on)
        self->instFlags |= bit;
    else
        self->instFlags &= ~bit;
}

bool SV_Solid(CInstance* self, int32_t, const Value* v)
{
    if (!self) return false;
    if (AsFlag(v))
    {
        // The box is marked out of date together with the solid bit, before the tree is told, so
        // that the instance enters the tree's bookkeeping with a box that will be computed afresh.
        self->instFlags |= INSTANCE_FLAG_SOLID | INSTANCE_FLAG_BBOX_DIRTY;
        CollisionTree_MarkMoved(self);
        return true;
    }
    self->instFlags &= ~INSTANCE_FLAG_SOLID;
    const CObjectPN* record = self->ObjectRecord();
    bool tracked = record && (record->flags & COLLISION_TREE_TRACKING_BITS) != 0;
    // Losing solid does not by itself take the instance out of the tree. It stays when the tree
    // keeps everything, or when its object carries one of the tracking bits. An instance without
    // an object record counts as not tracked and is removed unless CollisionTree_KeepAll is set.
    if (!CollisionTree_KeepAll && !tracked) CollisionTree_Remove(self);
    return true;
}

bool SV_Visible(CInstance* self, int32_t, const Value* v)
{
    if (!self) return false;
    SetFlag(self, INSTANCE_FLAG_VISIBLE, AsFlag(v));
    return true;
}

bool SV_Persistent(CInstance* self, int32_t, const Value* v)
{
    if (!self) return false;
    SetFlag(self, INSTANCE_FLAG_PERSISTENT, AsFlag(v));
    return true;
}

bool SV_Depth(CInstance* self, int32_t, const Value* v)
{
    if (!self) return false;
    float depth = AsFloat(v);
    // An unchanged depth must not queue the instance for layer work again. The comparison uses the
    // narrowed float, so a stored 16777216 matches a script value of 16777217. NaN equals nothing,
    // so it is stored and queued on each write.
    if (depth == self->depth) return true;
    // Stored before the instance joins the dirty list, so whoever works through the list finds the
    // new depth.
    self->depth = depth;
    DirtyLayerList_Add(self);
    return true;
}

// The box, brought up to date first.
int32_t Box(CInstance* self, int32_t CInstance::* edge)
{
    // The box is computed on demand: changes such as turning solid set the dirty bit, and the
    // first read afterwards does the work. Reading a bbox field without this test could return the
    // edges from before the change. The member pointer lets four getters share the one check.
    if (self->instFlags & INSTANCE_FLAG_BBOX_DIRTY) Compute_BoundingBox(self, true);
    return self->*edge;
}

INSTANCE_GETTER(GV_BBoxLeft, Box(self, &CInstance::bbox_left))
INSTANCE_GETTER(GV_BBoxRight, Box(self, &CInstance::bbox_right))
INSTANCE_GETTER(GV_BBoxTop, Box(self, &CInstance::bbox_top))
INSTANCE_GETTER(GV_BBoxBottom, Box(self, &CInstance::bbox_bottom))

bool SV_ImageSingle(CInstance* self, int32_t, const Value* v)
{
    if (!self) return false;
    float value = AsFloat(v);
    // One variable drives two fields. A negative value starts the animation at speed 1 and leaves
    // the image where it is; any other value stops it on that image. Writing 3 gives speed 0 and
    // index 3, and writing -1 makes the variable read -1 again, since the speed is no longer 0.
    if (value < 0.0f)
        self->image_speed = 1.0f;
    else
    {
        self->image_speed = 0.0f;
        self->image_index = value;
    }
    return true;
}

// Sprite size and origin scaled by the instance; 0 without a sprite.
double SpriteMeasure(const CInstance* self, int32_t CSprite::* field, float scale)
{
    // The existence test comes before the lookup, so an index with no sprite measures 0. The scale
    // keeps its sign: a width of 32 at an xscale of -2 reads -64, and scripts can get a negative
    // width. The product is computed in single precision and widened afterwards.
    const CSprite* sprite = Sprite_Exists(self->sprite_index) ? Sprite_Get(self->sprite_index) : nullptr;
    return sprite ? static_cast<double>(static_cast<float>(sprite->*field) * scale) : 0.0;
}

INSTANCE_GETTER(GV_SpriteWidth, SpriteMeasure(self, &CSprite::width, self->image_xscale))
INSTANCE_GETTER(GV_SpriteHeight, SpriteMeasure(self, &CSprite::height, self->image_yscale))
INSTANCE_GETTER(GV_SpriteXOffset, SpriteMeasure(self, &CSprite::xOrigin, self->image_xscale))
INSTANCE_GETTER(GV_SpriteYOffset, SpriteMeasure(self, &CSprite::yOrigin, self->image_yscale))

bool SV_ImageAlpha(CInstance* self, int32_t, const Value* v)
{
    if (!self) return false;
    self->image_alpha = AsFloat(v);
    // Runs after the store so that it works from the new alpha. image_blend needs the same call; a
    // setter for another field that this method looks at would need it too.
    self->UpdateSimpleDraw();
    return true;
}

bool SV_ImageBlend(CInstance* self, int32_t, const Value* v)
{
    if (!self) return false;
    // Arg_GetUint32 takes an argument list and a position, and v stands in as a list with one
    // entry, hence position 0. Colours thus follow the rules for function arguments and not the As
    // helpers above.
    self->image_blend = Arg_GetUint32(v, 0);
    self->UpdateSimpleDraw();
    return true;
}

bool SV_TimelinePosition(CInstance* self, int32_t, const Value* v)
{
    if (!self) return false;
    // Converted first, so a value that does not convert is reported before the path and timeline
    // state is touched. The getter copes with a null pathState itself, while this side goes
    // through PathTimelineState for the record to write.
    float value = AsFloat(v);
    self->PathTimelineState().timeline_position = value;
    return true;
}

bool SV_TimelineSpeed(CInstance* self, int32_t, const Value* v)
{
    if (!self) return false;
    float value = AsFloat(v);
    self->PathTimelineState().timeline_speed = value;
    return true;
}

bool SV_TimelineRunning(CInstance* self, int32_t, const Value* v)
{
    if (!self) return false;
    SetFlag(self, INSTANCE_FLAG_TIMELINE_RUNNING, AsBool(v));
    // Uses AsBool, so -1 stops the timeline, whereas -1 makes an instance visible or solid through
    // AsFlag. The running state is a bit in instFlags, not part of pathState, so no state record
    // is needed to change it.
    return true;
}

bool SV_TimelineLoop(CInstance* self, int32_t, const Value* v)
{
    if (!self) return false;
    SetFlag(self, INSTANCE_FLAG_TIMELINE_LOOP, AsBool(v));
    return true;
}

bool GV_AsyncLoad(CInstance*, int32_t, Value* out)
{
    // These rows are listed among the instance variables but read shared state. They ignore the
    // instance and succeed even when it is null, unlike the getters made by INSTANCE_GETTER.
    SetReal(out, AsyncEventMaps.asyncLoad);
    return true;
}
bool GV_EventData(CInstance*, int32_t, Value* out)
{
    SetReal(out, AsyncEventMaps.eventData);
    return true;
}
bool GV_IapData(CInstance*, int32_t, Value* out)
{
    SetReal(out, AsyncEventMaps.iapData);
    return true;
}
bool GV_DisplayAA(CInstance*, int32_t, Value* out)
{
    SetReal(out, g_Display.multisampleMask);
    return true;
}
bool GV_DeltaTime(CInstance*, int32_t, Value* out)
{
    SetReal(out, static_cast<double>(FrameTiming.deltaTime));
    return true;
}
bool GV_WebGLEnabled(CInstance*, int32_t, Value* out)
{
    SetReal(out, 1.0);
    return true;
}

bool GV_Layer(CInstance* self, int32_t, Value* out)
{
    if (!self) return false;
    int32_t layer = -1;
    bool marked = false;
    // Three conditions must hold for the id to be reported: the instance is flagged as on a layer,
    // the running room has that layer, and the layer is not marked. The lookup fills in marked, so
    // it has to stand before the test of marked. In any other case the script reads -1, even if
    // self->layer still holds an id.
    if ((self->instFlags & INSTANCE_FLAG_ON_LAYER) && Room_FindLayerById(CurrentRoom, self->layer, &marked) &&
        !marked)
        layer = self->layer;
    SetReal(out, layer);
    return true;
}

bool SV_Layer(CInstance* self, int32_t, const Value* v)
{
    if (!self) return false;
    // Layer ids truncate and do not round, so 2.9 selects layer 2.
    int32_t layer = Real_TruncToInt32(Real(v));
    // The instance leaves its old layer while self->layer still names it. Overwriting the id first
    // would leave the removal with the wrong layer to look at.
    Layer_RemoveInstance(CurrentRoom, self);
    self->layer = layer;
    // If the room has no such layer, the id is stored but the instance joins nothing, and GV_Layer
    // then reports -1 because its own lookup fails as well. No error is raised.
    if (Room_FindLayerById(CurrentRoom, layer, nullptr)) Layer_AddInstance(CurrentRoom, layer, self);
    return true;
}

// ---- Physics ------------------------------------------------------------------------------------

constexpr double DEGREES_PER_RADIAN = 180.0 / static_cast<double>(3.1415927f);

CPhysicsWorld* World()
{
    return CurrentRoomPhysicsWorld;
}
float Scale()
{
    // The fallback of 1 keeps divisions by the scale defined. Rows that use the scale ask for a
    // world first, so they work with the world's own value.
    return World() ? World()->scale : 1.0f;
}
double StepRate()
{
    // The physics speed rows measure movement per game step, so they need the step rate. It comes
    // from the game-wide frame rate for version 2 data and from the running room otherwise, the
    // same choice that room_speed makes, with 30 when there is no room.
    if (Runner.version2Data) return Timing_GetFPS();
    return CurrentRoom ? CurrentRoom->speed : 30.0;
}

// The body a getter reads: null (and the result undefined) without a body, or without a
// world for the rows that need one.
CPhysicsObject* ReadBody(CInstance* self, Value* out, bool needsWorld)
{
    // On null the result is already set to undefined, so the caller just returns true: reading
    // physics from an instance without a body is not an error. Writing is stricter, see WriteBody.
    // The inner body pointer is tested as well because the getters dereference it straight away.
    CPhysicsObject* body = self ? self->physicsBody : nullptr;
    if (!body || !body->body || (needsWorld && !World()))
    {
        SetUndefined(out);
        return nullptr;
    }
    return body;
}

// The body a setter writes, after the runtime errors for a missing world or body.
CPhysicsObject* WriteBody(CInstance* self, bool needsWorld)
{
    // The world is tested before the body, so in a room without physics the script gets the
    // message about the room and not the one about the object. Rows that work on the body alone
    // pass false and skip this test.
    if (needsWorld && !World())
    {
        VM_RuntimeError("Can not set any physics properties as physics has not been in this room.");
        return nullptr;
    }
    if (!self || !self->physicsBody || !self->physicsBody->body)
    {
        // Builds the object's name for the message. The instance, its record and the name may each
        // be missing, and each case falls back to the placeholder text.
        const CObjectPN* record = self ? self->ObjectRecord() : nullptr;
        VM_RuntimeError("Can not set the physics property for object \"%s\", as physics have not been "
                        "enabled for this object.",
                        record && record->name ? record->name : "<undefined>");
        return nullptr;
    }
    return self->physicsBody;
}

// The expression may use self, index, p for the physics object and b for its body. The void casts
// only silence warnings in rows that use none of them. Pass true for world whenever the expression
// calls World or depends on the scale, since the macro does not work that out.
#define PHYSICS_GETTER(name, world, expr)                                                                    \
    bool name(CInstance* self, int32_t index, Value* out)                                                    \
    {                                                                                                        \
        (void)index;                                                                                         \
        CPhysicsObject* p = ReadBody(self, out, world);                                                      \
        if (!p) return true;                                                                                 \
        const b2Body& b = *p->body;                                                                          \
        (void)b;                                                                                             \
        SetReal(out, static_cast<double>(expr));                                                             \
        return true;                                                                                         \
    }
// The value is converted before the body is looked up, so a bad value is reported even when the
// write is refused afterwards. The statement sees value, p and b. Unlike the getter, a missing
// body makes this return false, after WriteBody has raised the error.
#define PHYSICS_SETTER(name, world, statement)                                                               \
    bool name(CInstance* self, int32_t, const Value* v)                                                      \
    {                                                                                                        \
        double value = Real(v);                                                                              \
        CPhysicsObject* p = WriteBody(self, world);                                                          \
        if (!p) return false;                                                                                \
        b2Body& b = *p->body;                                                                                \
        (void)b;                                                                                             \
        statement;                                                                                           \
        return true;                                                                                         \
    }

// A real as the float the body takes; values that are not finite leave the body alone.
float BodyValue(double value)
{
    return static_cast<float>(value);
}
bool FiniteValue(double value)
{
    // Tests the narrowed value, because that is what the body gets: 1e300 is finite as a real but
    // infinite as a float, and is turned away here.
    return std::isfinite(static_cast<float>(value));
}

// Lengths are body units divided by the world scale, and speeds are also divided by the step rate.
// With scale 0.1, a phy_position_x of 200 is stored as 20 and reads back as 200. At 30 steps a
// second, a phy_speed_x of 2 becomes a body velocity of 2 * 0.1 * 30 = 6. When one axis is set,
// the other is passed back straight from the body, already in its own units, so it must not be
// scaled again. Switches turn on above 0.5.
PHYSICS_GETTER(GV_PhyActive, false, b.IsEnabled() ? 1 : 0)
PHYSICS_SETTER(SV_PhyActive, false, b.SetEnabled(value > 0.5))
PHYSICS_GETTER(GV_PhyRotation, false, b.GetAngle() * DEGREES_PER_RADIAN)
PHYSICS_SETTER(SV_PhyRotation, false, p->SetRotation(BodyValue(value)))
PHYSICS_GETTER(GV_PhyAngularVelocity, false, b.GetAngularVelocity() * DEGREES_PER_RADIAN)
PHYSICS_SETTER(SV_PhyAngularVelocity, false, p->SetAngularVelocity(BodyValue(value)))
PHYSICS_GETTER(GV_PhyAngularDamping, false, b.GetAngularDamping())
PHYSICS_SETTER(SV_PhyAngularDamping, false, if (FiniteValue(value)) b.SetAngularDamping(BodyValue(value)))
PHYSICS_GETTER(GV_PhyLinearDamping, false, b.GetLinearDamping())
PHYSICS_SETTER(SV_PhyLinearDamping, false, if (FiniteValue(value)) b.SetLinearDamping(BodyValue(value)))
PHYSICS_GETTER(GV_PhyBullet, false, b.IsBullet() ? 1 : 0)
PHYSICS_SETTER(SV_PhyBullet, false, b.SetBullet(value > 0.5))
PHYSICS_GETTER(GV_PhyFixedRotation, false, b.IsFixedRotation() ? 1 : 0)
PHYSICS_SETTER(SV_PhyFixedRotation, false, b.SetFixedRotation(value > 0.5))
PHYSICS_GETTER(GV_PhyPositionX, true, b.GetPosition().x / Scale())
PHYSICS_SETTER(SV_PhyPositionX, true, p->SetPosition(BodyValue(value * Scale()), b.GetPosition().y))
PHYSICS_GETTER(GV_PhyPositionY, true, b.GetPosition().y / Scale())
PHYSICS_SETTER(SV_PhyPositionY, true, p->SetPosition(b.GetPosition().x, BodyValue(value * Scale())))
PHYSICS_GETTER(GV_PhyLinearVelocityX, true, b.GetLinearVelocity().x / Scale())
PHYSICS_SETTER(SV_PhyLinearVelocityX, true,
               p->SetLinearVelocity(BodyValue(value * Scale()), b.GetLinearVelocity().y))
PHYSICS_GETTER(GV_PhyLinearVelocityY, true, b.GetLinearVelocity().y / Scale())
PHYSICS_SETTER(SV_PhyLinearVelocityY, true,
               p->SetLinearVelocity(b.GetLinearVelocity().x, BodyValue(value * Scale())))
PHYSICS_GETTER(GV_PhySpeedX, true, b.GetLinearVelocity().x / Scale() / StepRate())
PHYSICS_SETTER(SV_PhySpeedX, true,
               p->SetLinearVelocity(BodyValue(value * Scale() * StepRate()), b.GetLinearVelocity().y))
PHYSICS_GETTER(GV_PhySpeedY, true, b.GetLinearVelocity().y / Scale() / StepRate())
PHYSICS_SETTER(SV_PhySpeedY, true,
               p->SetLinearVelocity(b.GetLinearVelocity().x, BodyValue(value * Scale() * StepRate())))
PHYSICS_GETTER(GV_PhySpeed, true,
               std::sqrt(std::pow(b.GetLinearVelocity().x / Scale() / StepRate(), 2) +
                         std::pow(b.GetLinearVelocity().y / Scale() / StepRate(), 2)))
PHYSICS_GETTER(GV_PhyMass, false, b.GetMass())
PHYSICS_GETTER(GV_PhyInertia, false, b.GetInertia())
PHYSICS_GETTER(GV_PhyComX, true, b.GetWorldCenter().x / Scale())
PHYSICS_GETTER(GV_PhyComY, true, b.GetWorldCenter().y / Scale())
PHYSICS_GETTER(GV_PhyDynamic, false, b.GetType() == b2_dynamicBody ? 1 : 0)
PHYSICS_GETTER(GV_PhyKinematic, false, b.GetType() == b2_kinematicBody ? 1 : 0)
PHYSICS_GETTER(GV_PhySleeping, false, b.IsAwake() ? 0 : 1)
PHYSICS_GETTER(GV_PhyPositionXPrevious, true, p->previousX / Scale())
PHYSICS_GETTER(GV_PhyPositionYPrevious, true, p->previousY / Scale())
PHYSICS_GETTER(GV_PhyCollisionPoints, true, World()->GetCollisionPointCount(self))

// A contact point or normal component for the point given as the array index; the result is
// left as it was when the current contact does not involve the instance.
bool ContactValue(CInstance* self, int32_t index, Value* out, bool normal, bool yAxis)
{
    // The world is required here because World() is dereferenced just below without a further
    // test. When the check fails, ReadBody has already made the result undefined.
    if (!ReadBody(self, out, true)) return true;
    float px = 0.0f, py = 0.0f;
    // index picks the contact point and is handed on as the script gave it, without the clamping
    // to 0 that alarms and views get. Both components are fetched and yAxis selects the one to
    // return.
    bool found = normal ? World()->GetCollisionNormal(self, index, &px, &py)
                        : World()->GetCollisionPoint(self, index, &px, &py);
    if (found) SetReal(out, yAxis ? py : px);
    return true;
}
bool GV_PhyCollisionX(CInstance* self, int32_t index, Value* out)
{
    return ContactValue(self, index, out, false, false);
}
bool GV_PhyCollisionY(CInstance* self, int32_t index, Value* out)
{
    return ContactValue(self, index, out, false, true);
}
bool GV_PhyColNormalX(CInstance* self, int32_t index, Value* out)
{
    return ContactValue(self, index, out, true, false);
}
bool GV_PhyColNormalY(CInstance* self, int32_t index, Value* out)
{
    return ContactValue(self, index, out, true, true);
}

// ---- Global variables ---------------------------------------------------------------------------

#define GLOBAL_GETTER(name, expr)                                                                            \
    bool name(CInstance*, int32_t index, Value* out)                                                         \
    {                                                                                                        \
        (void)index;                                                                                         \
        SetReal(out, static_cast<double>(expr));                                                             \
        return true;                                                                                         \
    }
// For targets that exist without an instance or a room, so the generated setter cannot fail: it
// returns true whatever the value was. A row that must refuse a value or raise an event needs a
// function written out.
#define GLOBAL_SETTER(name, target, convert)                                                                 \
    bool name(CInstance*, int32_t, const Value* v)                                                           \
    {                                                                                                        \
        target = convert(v);                                                                                 \
        return true;                                                                                         \
    }

GLOBAL_GETTER(GV_ArgumentRelative, ArgumentRelative != 0 ? 1 : 0)
GLOBAL_GETTER(GV_ArgumentCount, VM_ArgumentCount)

bool GV_Argument(CInstance*, int32_t index, Value* out)
{
    // Reads through the argument array are strict: an index outside the passed arguments, or a
    // read with no argument list, reports an error and gives undefined. With two arguments,
    // argument[2] is an error, while argument2 gives undefined quietly through GV_ArgumentN.
    if (index < 0 || index >= VM_ArgumentCount || !VM_Arguments)
    {
        Error_ReportAction("illegal access of argument, argument is not provided to script", true);
        SetUndefined(out);
        return true;
    }
    ScriptValue::Assign(out, &VM_Arguments[index]);
    return true;
}

bool SV_Argument(CInstance*, int32_t index, const Value* v)
{
    // Writes are more lenient than reads. An index outside 0 to 15 is turned into 0, so
    // argument[20] = v writes argument 0, and an index in range that was not passed is dropped:
    // with two arguments, writing argument[5] changes nothing and still returns true.
    index = Slot(index, 16);
    // ARRAY_INDEX_NONE means that the argument itself is written, since the script's index has
    // already been used up in choosing the argument.
    if (index < VM_ArgumentCount && VM_Arguments) ScriptValue_SetElement(&VM_Arguments[index], v, ARRAY_INDEX_NONE);
    return true;
}

// argument0 .. argument15: the element at the array index of argument N (an index outside an
// array argument gives the real 0 and leaves the index error for the variable access to
// report), undefined when the script has no argument N.
template <int N>
bool GV_ArgumentN(CInstance*, int32_t index, Value* out)
{
    // The count is compared before the list is read, because VM_Arguments is only indexed up to
    // VM_ArgumentCount. The getter returns true here, so a script can test an optional argument
    // for undefined without raising an error.
    if (N >= VM_ArgumentCount || !VM_Arguments)
    {
        SetUndefined(out);
        return true;
    }
    ScriptValue_GetElement(out, &VM_Arguments[N], index);
    return true;
}

template <int N>
bool SV_ArgumentN(CInstance*, int32_t index, const Value* v)
{
    // The index is passed on, because for argument0 to argument15 it addresses an element inside
    // the argument, not the argument itself. A write to an argument the script did not receive is
    // dropped and still counts as success.
    if (N < VM_ArgumentCount && VM_Arguments) ScriptValue_SetElement(&VM_Arguments[N], v, index);
    return true;
}

// The stored bit says that there is no debugger, so the test is inverted: a clear lowest bit reads
// as 1.
GLOBAL_GETTER(GV_DebugMode, (GameInfo.noDebugger & 1) == 0 ? 1 : 0)

bool GV_PointerInvalid(CInstance*, int32_t, Value* out)
{
    // The all-ones pointer, kept distinct from the null pointer of the getter below. Both are of
    // pointer kind, not reals.
    SetPointer(out, -1);
    return true;
}
bool GV_PointerNull(CInstance*, int32_t, Value* out)
{
    SetPointer(out, 0);
    return true;
}
bool GV_Undefined(CInstance*, int32_t, Value* out)
{
    SetUndefined(out);
    return true;
}
bool GV_NaN(CInstance*, int32_t, Value* out)
{
    // The bits are spelled out so that scripts get one fixed pattern, a quiet NaN with the sign
    // bit set, whatever the compiler's own NaN constant looks like. memcpy moves them into the
    // double without reading one type through a pointer to another.
    uint64_t bits = 0xfff8000000000000ull;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    SetReal(out, d);
    return true;
}
GLOBAL_GETTER(GV_Infinity, std::numeric_limits<double>::infinity())

GLOBAL_GETTER(GV_Room, CurrentRoomIndex)

// A switch to the room; a room that does not exist is a fatal error and the game quits.
bool SV_Room(CInstance*, int32_t, const Value* v)
{
    Room_Goto(AsInt(v));
    return true;
}

GLOBAL_GETTER(GV_RoomFirst, Room_First())
GLOBAL_GETTER(GV_RoomLast, Room_Last())
GLOBAL_GETTER(GV_TransitionKind, BuiltinGlobals.transitionKind)

bool SV_TransitionKind(CInstance*, int32_t, const Value* v)
{
    BuiltinGlobals.transitionKind = AsInt(v);
    StartupConsole->Printf(
        "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n");
    BuiltinGlobals.transitionKind = 0;
    return true;
}

GLOBAL_GETTER(GV_TransitionSteps, 0)
bool SV_TransitionSteps(CInstance*, int32_t, const Value*)
{
    // The value is not even looked at: the assignment succeeds and the variable goes on reading 0.
    return true;
}

GLOBAL_GETTER(GV_Score, BuiltinGlobals.score)
GLOBAL_SETTER(SV_Score, BuiltinGlobals.score, AsInt)
GLOBAL_GETTER(GV_Lives, BuiltinGlobals.lives)
GLOBAL_GETTER(GV_Health, BuiltinGlobals.health)

bool SV_Lives(CInstance*, int32_t, const Value* v)
{
    int32_t old = BuiltinGlobals.lives;
    BuiltinGlobals.lives = AsInt(v);
    // Fires only on the step from above 0 to below 1: 1 to 0 and 3 to -2 raise the event, 0 to -1
    // does not, so a game that keeps subtracting gets it once. The new count is stored first, so
    // event code reads it and can raise lives again.
    if (old > 0 && BuiltinGlobals.lives < 1) PerformEventAll(EVENT_OTHER, 6);
    return true;
}

bool SV_Health(CInstance*, int32_t, const Value* v)
{
    double old = BuiltinGlobals.health;
    BuiltinGlobals.health = Real(v);
    // The same crossing rule as for lives, but on a real: going from 0.5 to 0.2 is still above 0
    // and raises nothing, while 0.2 to 0 does. Comparisons with NaN are false, so storing NaN
    // raises no event, and neither does the next change away from it.
    if (old > 0.0 && BuiltinGlobals.health <= 0.0) PerformEventAll(EVENT_OTHER, 9);
    return true;
}

GLOBAL_GETTER(GV_GameId, static_cast<int32_t>(GameInfo.gameId))

bool GV_GameGuid(CInstance*, int32_t, Value* out)
{
    SetString(out, "");
    return true;
}
bool GV_GameDisplayName(CInstance*, int32_t, Value* out)
{
    SetString(out, GameInfo.displayName);
    return true;
}
bool GV_GameProjectName(CInstance*, int32_t, Value* out)
{
    SetString(out, GameInfo.projectName);
    return true;
}
bool GV_GameSaveId(CInstance*, int32_t, Value* out)
{
    // The string returned by the call is a temporary that lives until the end of this full
    // expression, which is long enough for SetString. Keeping the c_str pointer in a variable for
    // a later statement would leave it dangling.
    SetString(out, GetSavePrePend().c_str());
    return true;
}
bool GV_WorkingDirectory(CInstance*, int32_t, Value* out)
{
    SetString(out, Variable_GetWorkingDirectory().c_str());
    return true;
}
bool GV_TempDirectory(CInstance*, int32_t, Value* out)
{
    // The folder comes back as a heap string that this function must free, so the free has to
    // follow SetString, which reads the text. A null folder reads as the empty string.
    char* folder = GetTempDirectory();
    SetString(out, folder);
    MemoryManager::Free(folder);
    return true;
}
bool GV_ProgramDirectory(CInstance*, int32_t, Value* out)
{
    // The temporary path exists only for this statement, so its text may be used for the call but
    // not afterwards. The folder it yields is a separate heap block, freed below once the result
    // has been made.
    char* folder = GetFileDirectory(GetExecutablePath().c_str());
    SetString(out, folder);
    MemoryManager::Free(folder);
    return true;
}

GLOBAL_GETTER(GV_InstanceCount, RoomInstanceList.count)

bool GV_InstanceId(CInstance*, int32_t index, Value* out)
{
    int32_t id = -4;
    if (index >= 0 && index < RoomInstanceList.count)
    {
        // The list has no random access, so index 2 follows two links from the first instance.
        // Reading the ids in a loop over instance_count therefore walks the list again for each
        // one. The null test in the loop guards against a chain that is shorter than the count;
        // the id then stays -4, as it does for an index out of range.
        CInstance* instance = RoomInstanceList.first;
        for (int32_t i = 0; instance && i < index; ++i)
            instance = instance->listNext;
        if (instance) id = instance->id;
    }
    SetReal(out, id);
    return true;
}

// ---- Room fields --------------------------------------------------------------------------------

#define ROOM_GETTER(name, expr)                                                                              \
    bool name(CInstance*, int32_t index, Value* out)                                                         \
    {                                                                                                        \
        (void)index;                                                                                         \
        CRoom* room = CurrentRoom;                                                                           \
        if (!room) return false;                                                                             \
        SetReal(out, static_cast<double>(expr));                                                             \
        return true;                                                                                         \
    }
// The conversion stands before the room test, so a value that does not convert is reported even
// with no room running. The target expression is expanded after the room variable is declared and
// may use it.
#define ROOM_SETTER(name, target, convert)                                                                   \
    bool name(CInstance*, int32_t index, const Value* v)                                                     \
    {                                                                                                        \
        (void)index;                                                                                         \
        auto value = convert(v);                                                                             \
        CRoom* room = CurrentRoom;                                                                           \
        if (!room) return false;                                                                             \
        target = value;                                                                                      \
        return true;                                                                                         \
    }

// These rows change the room that is running now, through CurrentRoom, and fail when there is
// none. Sizes round to nearest with ties to even, so 640.5 becomes 640. The switches use AsBool,
// where a negative value means off.
ROOM_GETTER(GV_RoomWidth, room->width)
ROOM_SETTER(SV_RoomWidth, room->width, AsInt)
ROOM_GETTER(GV_RoomHeight, room->height)
ROOM_SETTER(SV_RoomHeight, room->height, AsInt)
ROOM_GETTER(GV_RoomPersistent, room->persistent ? 1 : 0)
ROOM_SETTER(SV_RoomPersistent, room->persistent, AsBool)
ROOM_GETTER(GV_BackgroundColor, room->colour)
ROOM_SETTER(SV_BackgroundColor, room->colour, AsInt)
ROOM_GETTER(GV_BackgroundShowColor, room->showColour ? 1 : 0)
ROOM_SETTER(SV_BackgroundShowColor, room->showColour, AsBool)
ROOM_GETTER(GV_ViewEnabled, room->viewsEnabled ? 1 : 0)
ROOM_SETTER(SV_ViewEnabled, room->viewsEnabled, AsBool)

bool GV_RoomCaption(CInstance*, int32_t, Value* out)
{
    if (!CurrentRoom) return false;
    SetString(out, CurrentRoom->caption);
    return true;
}

bool SV_RoomCaption(CInstance*, int32_t, const Value* v)
{
    if (!CurrentRoom) return false;
    // A value of another kind is not converted to text. It clears the caption, which then reads as
    // the empty string.
    const char* text = v->Is(ValueKind::String) ? ScriptValue_GetStringText(v) : nullptr;
    // The copy is made before the old caption is freed, so text that shares the old caption's
    // storage would still be read intact. The room owns the copy, and the next assignment frees
    // it.
    char* copy = text ? Text_Duplicate(text) : nullptr;
    MemoryManager::Free(CurrentRoom->caption);
    CurrentRoom->caption = copy;
    return true;
}

bool GV_RoomSpeed(CInstance*, int32_t, Value* out)
{
    // Must choose the same source as SV_RoomSpeed, or a script would not read back what it wrote.
    // Only the per-room form depends on a running room: version 2 data has a rate even without
    // one.
    if (Runner.version2Data)
        SetReal(out, Timing_GetFPS());
    else if (CurrentRoom)
        SetReal(out, CurrentRoom->speed);
    else
        return false;
    return true;
}

bool SV_RoomSpeed(CInstance*, int32_t, const Value* v)
{
    double value = Real(v);
    // The limit is tested on the rounded value, so 0.5 is refused because it rounds to 0. NaN and
    // values too large for 32 bits become INT32_MIN and are refused by the same test. A refused
    // write returns false and leaves the old speed.
    if (NearestInt(value) < 1)
    {
        Error_ReportAction("Trying to set the room speed to a value <= 0.", false);
        return false;
    }
    // Version 2 data keeps the rate as a real, fraction included. The room's own field holds a
    // whole number, so 59.94 is stored there as 59.
    if (Runner.version2Data)
        Timing_SetFPS(value);
    else if (CurrentRoom)
        CurrentRoom->speed = Real_TruncToInt32(value);
    return true;
}

// The background record at the array index (outside 0..7: record 0) of the running room.
#define BACKGROUND_GETTER(name, expr)                                                                        \
    bool name(CInstance*, int32_t index, Value* out)                                                         \
    {                                                                                                        \
        if (!CurrentRoom) return false;                                                                      \
        const RoomBackground& bg = CurrentRoom->backgrounds[Slot(index, ROOM_BACKGROUND_SLOTS)];            \
        SetReal(out, static_cast<double>(expr));                                                             \
        return true;                                                                                         \
    }
// The value is converted before the room is tested, and the array index passes through Slot, so
// background_x[9] = 5 moves background 0. The field is stored with no further call, unlike the
// view rows below that also invalidate the cull rectangle.
#define BACKGROUND_SETTER(name, field, convert)                                                              \
    bool name(CInstance*, int32_t index, const Value* v)                                                     \
    {                                                                                                        \
        auto value = convert(v);                                                                             \
        if (!CurrentRoom) return false;                                                                      \
        CurrentRoom->backgrounds[Slot(index, ROOM_BACKGROUND_SLOTS)].field = value;                         \
        return true;                                                                                         \
    }

BACKGROUND_GETTER(GV_BackgroundVisible, bg.visible ? 1 : 0)
BACKGROUND_SETTER(SV_BackgroundVisible, visible, AsBool)
BACKGROUND_GETTER(GV_BackgroundForeground, bg.foreground ? 1 : 0)
BACKGROUND_SETTER(SV_BackgroundForeground, foreground, AsBool)
BACKGROUND_GETTER(GV_BackgroundHTiled, bg.htiled ? 1 : 0)
BACKGROUND_SETTER(SV_BackgroundHTiled, htiled, AsBool)
BACKGROUND_GETTER(GV_BackgroundVTiled, bg.vtiled ? 1 : 0)
BACKGROUND_SETTER(SV_BackgroundVTiled, vtiled, AsBool)
BACKGROUND_GETTER(GV_BackgroundIndex, bg.index)
BACKGROUND_SETTER(SV_BackgroundIndex, index, AsInt)
BACKGROUND_GETTER(GV_BackgroundX, bg.x)
BACKGROUND_SETTER(SV_BackgroundX, x, AsFloat)
BACKGROUND_GETTER(GV_BackgroundY, bg.y)
BACKGROUND_SETTER(SV_BackgroundY, y, AsFloat)
BACKGROUND_GETTER(GV_BackgroundXScale, bg.xscale)
BACKGROUND_SETTER(SV_BackgroundXScale, xscale, AsFloat)
BACKGROUND_GETTER(GV_BackgroundYScale, bg.yscale)
BACKGROUND_SETTER(SV_BackgroundYScale, yscale, AsFloat)
BACKGROUND_GETTER(GV_BackgroundHSpeed, bg.hspeed)
BACKGROUND_SETTER(SV_BackgroundHSpeed, hspeed, AsFloat)
BACKGROUND_GETTER(GV_BackgroundVSpeed, bg.vspeed)
BACKGROUND_SETTER(SV_BackgroundVSpeed, vspeed, AsFloat)
BACKGROUND_GETTER(GV_BackgroundAlpha, bg.alpha)
BACKGROUND_SETTER(SV_BackgroundAlpha, alpha, AsFloat)
BACKGROUND_GETTER(GV_BackgroundBlend, bg.blend)
BACKGROUND_SETTER(SV_BackgroundBlend, blend, AsInt)

int32_t BackgroundSize(int32_t index, bool height)
{
    // Width and height belong to the background asset, not to the room's record, which is why
    // their rows have no setter. A record whose index names no loaded background measures 0. The
    // size is unscaled, as xscale and yscale are separate variables.
    const CBackground* background = Background_Data(index);
    if (!background) return 0;
    return height ? background->GetHeight() : background->GetWidth();
}
BACKGROUND_GETTER(GV_BackgroundWidth, BackgroundSize(bg.index, false))
BACKGROUND_GETTER(GV_BackgroundHeight, BackgroundSize(bg.index, true))

// The view record at the array index (outside 0..7: view 0) of the running room.
#define VIEW_GETTER(name, field)                                                                             \
    bool name(CInstance*, int32_t index, Value* out)                                                         \
    {                                                                                                        \
        if (!CurrentRoom) return false;                                                                      \
        SetReal(out, static_cast<double>(CurrentRoom->views[Slot(index, ROOM_VIEW_SLOTS)].field));           \
        return true;                                                                                         \
    }
#define VIEW_SETTER(name, field, convert, after)                                                             \
    bool name(CInstance*, int32_t index, const Value* v)                                                     \
    {                                                                                                        \
        auto value = convert(v);                                                                             \
        if (!CurrentRoom) return false;                                                                      \
        CurrentRoom->views[Slot(index, ROOM_VIEW_SLOTS)].field = value;                                      \
        after;                                                                                               \
        return true;                                                                                         \
    }
#define VIEW_ROW(getter, setter, field, convert, after)                                                      \
    VIEW_GETTER(getter, field)                                                                               \
    VIEW_SETTER(setter, field, convert, after)

VIEW_ROW(GV_ViewVisible, SV_ViewVisible, visible, AsBool, (void)0)
VIEW_ROW(GV_ViewXView, SV_ViewXView, xview, AsFloat, GR_InvalidateCullRect())
VIEW_ROW(GV_ViewYView, SV_ViewYView, yview, AsFloat, GR_InvalidateCullRect())
VIEW_ROW(GV_ViewWView, SV_ViewWView, wview, AsFloat, GR_InvalidateCullRect())
VIEW_ROW(GV_ViewHView, SV_ViewHView, hview, AsFloat, GR_InvalidateCullRect())
VIEW_ROW(GV_ViewAngle, SV_ViewAngle, angle, AsFloat, GR_InvalidateCullRect())
VIEW_ROW(GV_ViewXPort, SV_ViewXPort, xport, AsViewInt, GR_InvalidateCullRect())
VIEW_ROW(GV_ViewYPort, SV_ViewYPort, yport, AsViewInt, GR_InvalidateCullRect())
VIEW_ROW(GV_ViewWPort, SV_ViewWPort, wport, AsViewInt, GR_InvalidateCullRect())
VIEW_ROW(GV_ViewHPort, SV_ViewHPort, hport, AsViewInt, GR_InvalidateCullRect())
VIEW_ROW(GV_ViewHBorder, SV_ViewHBorder, hborder, AsViewInt, (void)0)
VIEW_ROW(GV_ViewVBorder, SV_ViewVBorder, vborder, AsViewInt, (void)0)
VIEW_ROW(GV_ViewHSpeed, SV_ViewHSpeed, hspeed, AsViewInt, (void)0)
VIEW_ROW(GV_ViewVSpeed, SV_ViewVSpeed, vspeed, AsViewInt, (void)0)
VIEW_ROW(GV_ViewObject, SV_ViewObject, object, AsViewInt, (void)0)
VIEW_ROW(GV_ViewSurfaceId, SV_ViewSurfaceId, surfaceId, AsViewInt, (void)0)
VIEW_ROW(GV_ViewCamera, SV_ViewCamera, cameraId, AsViewInt, (void)0)

GLOBAL_GETTER(GV_ViewCurrent, ViewCurrent)

// ---- Input --------------------------------------------------------------------------------------

GLOBAL_GETTER(GV_MouseX, Window_GetMouseRoomX ? Window_GetMouseRoomX(0) : 0)
GLOBAL_GETTER(GV_MouseY, Window_GetMouseRoomY ? Window_GetMouseRoomY(0) : 0)
GLOBAL_GETTER(GV_MouseButton, InputState.mouseButton)
GLOBAL_GETTER(GV_MouseLastButton, InputState.mouseLastButton)

bool SV_MouseButton(CInstance*, int32_t, const Value* v)
{
    int32_t button = AsInt(v);
    // Only 1, 2 and 3 are taken over. Anything else, 0 included, is ignored without an error, so a
    // script cannot clear the button by writing 0 here. The range test uses the rounded number:
    // 3.4 counts as 3.
    if (button >= 1 && button <= 3) InputState.mouseButton = button;
    return true;
}
bool SV_MouseLastButton(CInstance*, int32_t, const Value* v)
{
    int32_t button = AsInt(v);
    if (button >= 1 && button <= 3) InputState.mouseLastButton = button;
    return true;
}

GLOBAL_GETTER(GV_KeyboardKey, InputState.keyboardKey)
GLOBAL_GETTER(GV_KeyboardLastKey, InputState.keyboardLastKey)

bool SV_KeyboardKey(CInstance*, int32_t, const Value* v)
{
    int32_t key = AsInt(v);
    // Here 0 is inside the accepted range, unlike for the mouse buttons, so a script can reset the
    // key. A value such as 256 or -1 leaves the old key in place and still returns true.
    if (key >= 0 && key <= 255) InputState.keyboardKey = key;
    return true;
}
bool SV_KeyboardLastKey(CInstance*, int32_t, const Value* v)
{
    IO_SetLastKey(AsInt(v));
    // Cleared together with the last key that was just set, so a script's write touches both
    // records. No range is tested here, in contrast to keyboard_key.
    InputState.inputLastKey = 0;
    return true;
}

// UTF-8 encoding of one code point (at most 4 bytes and the NUL).
void EncodeUtf8(uint32_t c, char text[5])
{
    // The branches pick the shortest encoding, and their order matters: each test relies on the
    // ones before it having taken the smaller codes.
    if (c < 0x80)
    {
        // Code 0 gives the empty string, since its one byte is also the terminator.
        text[0] = static_cast<char>(c);
        text[1] = 0;
    }
    else if (c < 0x800)
    {
        // The lead byte carries the top 5 bits and the next byte the low 6. For 0xE9 these are 3
        // and 0x29, giving the bytes C3 A9.
        text[0] = static_cast<char>(0xC0 | (c >> 6));
        text[1] = static_cast<char>(0x80 | (c & 0x3F));
        text[2] = 0;
    }
    else if (c < 0x10000)
    {
        // Splits the code into 4, 6 and 6 bits. For 0x20AC that is 2, 2 and 0x2C, giving E2 82 AC.
        text[0] = static_cast<char>(0xE0 | (c >> 12));
        text[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text[2] = static_cast<char>(0x80 | (c & 0x3F));
        text[3] = 0;
    }
    else
    {
        // Four bytes have room for 3 + 6 + 6 + 6 = 21 bits, so higher bits are cut off first. The
        // code 0x1F600 splits into 0, 0x1F, 0x18 and 0, giving F0 9F 98 80.
        c &= 0x1FFFFF;
        text[0] = static_cast<char>(0xF0 | ((c >> 18) & 0x07));
        text[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text[3] = static_cast<char>(0x80 | (c & 0x3F));
        text[4] = 0;
    }
}

bool GV_KeyboardLastChar(CInstance*, int32_t, Value* out)
{
    // Five bytes are the longest result of EncodeUtf8, four for the character and one for the
    // terminator. The key state stores a code point, and scripts see it as a string of one
    // character, or as an empty string for 0.
    char text[5];
    EncodeUtf8(InputState.keyboardLastChar, text);
    SetString(out, text);
    return true;
}

bool SV_KeyboardLastChar(CInstance*, int32_t, const Value* v)
{
    // A number or any other kind is ignored and the last character stays as it was, yet the write
    // counts as success. keyboard_string differs: there, such a value is passed on as null.
    if (!v->Is(ValueKind::String)) return true;
    const char* text = ScriptValue_GetStringText(v);
    IO_SetLastChar(text ? static_cast<uint8_t>(text[0]) : 0);
    return true;
}

bool GV_KeyboardString(CInstance*, int32_t, Value* out)
{
    SetString(out, InputState.keyboardString);
    return true;
}

bool SV_KeyboardString(CInstance*, int32_t, const Value* v)
{
    // The text is read only for a string value, because str is not the live payload of other
    // kinds. Those reach IO_SetKeyboardString as null, which leaves the decision about them to the
    // input code.
    IO_SetKeyboardString(v->Is(ValueKind::String) ? ScriptValue_GetStringText(v) : nullptr);
    return true;
}

// ---- Captions, display and the rest ---------------------------------------------------------------

GLOBAL_GETTER(GV_CursorSprite, BuiltinGlobals.cursorSprite)
GLOBAL_SETTER(SV_CursorSprite, BuiltinGlobals.cursorSprite, AsInt)
GLOBAL_GETTER(GV_ShowScore, BuiltinGlobals.showScore ? 1 : 0)
GLOBAL_GETTER(GV_ShowLives, BuiltinGlobals.showLives ? 1 : 0)
GLOBAL_SETTER(SV_ShowLives, BuiltinGlobals.showLives, AsBool)
GLOBAL_GETTER(GV_ShowHealth, BuiltinGlobals.showHealth ? 1 : 0)
GLOBAL_SETTER(SV_ShowHealth, BuiltinGlobals.showHealth, AsBool)

bool SV_ShowScore(CInstance*, int32_t, const Value* v)
{
    BuiltinGlobals.showScore = AsBool(v);
    // Records that the game itself made the choice, whichever way it went, so showing the score by
    // default can be told apart from a score display the script asked for. Lives and health have
    // no such marker and use the plain setter.
    BuiltinGlobals.showScoreSetByGame = true;
    return true;
}

// The slot must be a variable, not an expression, because the setter takes its address. It owns
// one reference to its record: TakeRecord swaps it, and Variable_BuiltIn_ResetGlobals drops it for
// the three captions. Assigning a value that is not a string empties the slot, which reads as the
// empty string.
#define RECORD_ROW(getter, setter, slot)                                                                     \
    bool getter(CInstance*, int32_t, Value* out)                                                             \
    {                                                                                                        \
        SetFromRecord(out, slot);                                                                            \
        return true;                                                                                         \
    }                                                                                                        \
    bool setter(CInstance*, int32_t, const Value* v)                                                         \
    {                                                                                                        \
        TakeRecord(&slot, v);                                                                                \
        return true;                                                                                         \
    }

// error_last follows the same reference rules but is a variable of its own, outside
// BuiltinGlobals, so resetting the globals does not touch it.
RECORD_ROW(GV_CaptionScore, SV_CaptionScore, BuiltinGlobals.captionScore)
RECORD_ROW(GV_CaptionLives, SV_CaptionLives, BuiltinGlobals.captionLives)
RECORD_ROW(GV_CaptionHealth, SV_CaptionHealth, BuiltinGlobals.captionHealth)
RECORD_ROW(GV_ErrorLast, SV_ErrorLast, error_last)

GLOBAL_GETTER(GV_Fps, FrameTiming.fps)
GLOBAL_GETTER(GV_FpsReal, FrameTiming.fpsReal)
GLOBAL_GETTER(GV_CurrentTime, Timing_Time() / 1000)

// The current date and time fields; all 0 when the clock cannot be taken apart.
int32_t DateField(int32_t tm::* field, int32_t add)
{
    struct tm now = {};
    // The early return skips the added base, so a failed clock gives year 0 and month 0, not 1900
    // and 1. Each read asks for the time again; nothing is cached between the fields.
    if (!Date_CurrentTime(&now)) return 0;
    return now.*field + add;
}
// The C library counts years from 1900 and months from 0, so the offsets turn 124 into 2024 and 0
// into January as 1. The weekday is left as the library has it, with Sunday as 0.
GLOBAL_GETTER(GV_CurrentYear, DateField(&tm::tm_year, 1900))
GLOBAL_GETTER(GV_CurrentMonth, DateField(&tm::tm_mon, 1))
GLOBAL_GETTER(GV_CurrentDay, DateField(&tm::tm_mday, 0))
GLOBAL_GETTER(GV_CurrentWeekday, DateField(&tm::tm_wday, 0))
GLOBAL_GETTER(GV_CurrentHour, DateField(&tm::tm_hour, 0))
GLOBAL_GETTER(GV_CurrentMinute, DateField(&tm::tm_min, 0))
GLOBAL_GETTER(GV_CurrentSecond, DateField(&tm::tm_sec, 0))

GLOBAL_GETTER(GV_EventType, CurrentEventType)
GLOBAL_GETTER(GV_EventNumber, CurrentEventSubtype)
GLOBAL_GETTER(GV_EventObject, CurrentEventObject)
GLOBAL_GETTER(GV_EventAction, CurrentEventAction)
GLOBAL_GETTER(GV_SecureMode, 0)
GLOBAL_GETTER(GV_ErrorOccurred, error_occurred ? 1 : 0)

bool SV_ErrorOccurred(CInstance*, int32_t, const Value* v)
{
    // The limit includes 0.5, which AsBool would round down to false, so the two must not be
    // exchanged. NaN compares false and clears the flag.
    error_occurred = Real(v) >= 0.5;
    return true;
}

GLOBAL_GETTER(GV_ApplicationSurface, ApplicationSurfaceId)
GLOBAL_GETTER(GV_FontTexturePageSize, BuiltinGlobals.fontTexturePageSize)

bool SV_FontTexturePageSize(CInstance*, int32_t, const Value* v)
{
    // As with image_blend, v is treated as an argument list of one entry, so the number follows
    // the conversion of integer arguments and not AsInt. No size is refused here.
    BuiltinGlobals.fontTexturePageSize = Arg_GetInt32(v, 0);
    return true;
}

// ---- Platform -------------------------------------------------------------------------------------

// The runner presents itself as the desktop platform the game was made for.
GLOBAL_GETTER(GV_OsType, OS_GetType())
GLOBAL_GETTER(GV_OsDevice, OS_GetDeviceType())
GLOBAL_GETTER(GV_OsVersion, OS_GetVersionNumber())
GLOBAL_GETTER(GV_OsBrowser, -1)
GLOBAL_GETTER(GV_BrowserWidth, GR_Display_GetWindowWidth())
GLOBAL_GETTER(GV_BrowserHeight, GR_Display_GetWindowHeight())

// ---- The table ------------------------------------------------------------------------------------

struct Row
{
    // The spelling that scripts use. The tables point at string literals, which last for the whole
    // run, so nothing frees them; the registry entries are different, see Variable_BuiltIn_Init.
    const char* name;
    BuiltinVariableGetter getter;
    // Null marks a variable that scripts can read but not assign. Code that takes a setter from a
    // row has to allow for that.
    BuiltinVariableSetter setter;
};

// Getters here usually need the instance that is passed in and return false without one. The names
// are not known to GlobalVariableNames_Contains, which searches the other two tables, so a new
// variable must go into the table that matches how scripts address it.
const Row INSTANCE_ROWS[] = {
    {"x", GV_X, SV_X},
    {"y", GV_Y, SV_Y},
    {"xprevious", GV_XPrevious, SV_XPrevious},
    {"yprevious", GV_YPrevious, SV_YPrevious},
    {"xstart", GV_XStart, SV_XStart},
    {"ystart", GV_YStart, SV_YStart},
    {"hspeed", GV_HSpeed, SV_HSpeed},
    {"vspeed", GV_VSpeed, SV_VSpeed},
    {"direction", GV_Direction, SV_Direction},
    {"speed", GV_Speed, SV_Speed},
    {"friction", GV_Friction, SV_Friction},
    {"gravity", GV_Gravity, SV_Gravity},
    {"gravity_direction", GV_GravityDirection, SV_GravityDirection},
    {"in_collision_tree", GV_InCollisionTree, nullptr},
    {"object_index", GV_ObjectIndex, nullptr},
    {"id", GV_Id, nullptr},
    {"alarm", GV_Alarm, SV_Alarm},
    {"solid", GV_Solid, SV_Solid},
    {"visible", GV_Visible, SV_Visible},
    {"persistent", GV_Persistent, SV_Persistent},
    {"depth", GV_Depth, SV_Depth},
    {"bbox_left", GV_BBoxLeft, nullptr},
    {"bbox_right", GV_BBoxRight, nullptr},
    {"bbox_top", GV_BBoxTop, nullptr},
    {"bbox_bottom", GV_BBoxBottom, nullptr},
    {"sprite_index", GV_SpriteIndex, SV_SpriteIndex},
    {"image_index", GV_ImageIndex, SV_ImageIndex},
    {"image_single", GV_ImageSingle, SV_ImageSingle},
    {"image_number", GV_ImageNumber, nullptr},
    {"sprite_width", GV_SpriteWidth, nullptr},
    {"sprite_height", GV_SpriteHeight, nullptr},
    {"sprite_xoffset", GV_SpriteXOffset, nullptr},
    {"sprite_yoffset", GV_SpriteYOffset, nullptr},
    {"image_xscale", GV_ImageXScale, SV_ImageXScale},
    {"image_yscale", GV_ImageYScale, SV_ImageYScale},
    {"image_angle", GV_ImageAngle, SV_ImageAngle},
    {"image_alpha", GV_ImageAlpha, SV_ImageAlpha},
    {"image_blend", GV_ImageBlend, SV_ImageBlend},
    {"image_speed", GV_ImageSpeed, SV_ImageSpeed},
    {"mask_index", GV_MaskIndex, SV_MaskIndex},
    {"path_index", GV_PathIndex, nullptr},
    {"path_position", GV_PathPosition, SV_PathPosition},
    {"path_positionprevious", GV_PathPositionPrevious, SV_PathPositionPrevious},
    {"path_speed", GV_PathSpeed, SV_PathSpeed},
    {"path_scale", GV_PathScale, SV_PathScale},
    {"path_orientation", GV_PathOrientation, SV_PathOrientation},
    {"path_endaction", GV_PathEndAction, SV_PathEndAction},
    {"timeline_index", GV_TimelineIndex, SV_TimelineIndex},
    {"timeline_position", GV_TimelinePosition, SV_TimelinePosition},
    {"timeline_speed", GV_TimelineSpeed, SV_TimelineSpeed},
    {"timeline_running", GV_TimelineRunning, SV_TimelineRunning},
    {"timeline_loop", GV_TimelineLoop, SV_TimelineLoop},
    {"async_load", GV_AsyncLoad, nullptr},
    {"event_data", GV_EventData, nullptr},
    {"iap_data", GV_IapData, nullptr},
    {"phy_rotation", GV_PhyRotation, SV_PhyRotation},
    {"phy_position_x", GV_PhyPositionX, SV_PhyPositionX},
    {"phy_position_y", GV_PhyPositionY, SV_PhyPositionY},
    {"phy_angular_velocity", GV_PhyAngularVelocity, SV_PhyAngularVelocity},
    {"phy_linear_velocity_x", GV_PhyLinearVelocityX, SV_PhyLinearVelocityX},
    {"phy_linear_velocity_y", GV_PhyLinearVelocityY, SV_PhyLinearVelocityY},
    {"phy_speed_x", GV_PhySpeedX, SV_PhySpeedX},
    {"phy_speed_y", GV_PhySpeedY, SV_PhySpeedY},
    {"phy_angular_damping", GV_PhyAngularDamping, SV_PhyAngularDamping},
    {"phy_linear_damping", GV_PhyLinearDamping, SV_PhyLinearDamping},
    {"phy_bullet", GV_PhyBullet, SV_PhyBullet},
    {"phy_fixed_rotation", GV_PhyFixedRotation, SV_PhyFixedRotation},
    {"phy_active", GV_PhyActive, SV_PhyActive},
    {"phy_mass", GV_PhyMass, nullptr},
    {"phy_inertia", GV_PhyInertia, nullptr},
    {"phy_com_x", GV_PhyComX, nullptr},
    {"phy_com_y", GV_PhyComY, nullptr},
    {"phy_speed", GV_PhySpeed, nullptr},
    {"phy_dynamic", GV_PhyDynamic, nullptr},
    {"phy_kinematic", GV_PhyKinematic, nullptr},
    {"phy_sleeping", GV_PhySleeping, nullptr},
    {"phy_position_xprevious", GV_PhyPositionXPrevious, nullptr},
    {"phy_position_yprevious", GV_PhyPositionYPrevious, nullptr},
    {"phy_collision_points", GV_PhyCollisionPoints, nullptr},
    {"phy_collision_x", GV_PhyCollisionX, nullptr},
    {"phy_collision_y", GV_PhyCollisionY, nullptr},
    {"phy_col_normal_x", GV_PhyColNormalX, nullptr},
    {"phy_col_normal_y", GV_PhyColNormalY, nullptr},
    {"display_aa", GV_DisplayAA, nullptr},
    {"delta_time", GV_DeltaTime, nullptr},
    {"webgl_enabled", GV_WebGLEnabled, nullptr},
    {"layer", GV_Layer, SV_Layer},
};
// Fails the build when a row is added or removed without changing the constant in step, so code
// sized by the constant cannot drift from the table. The same guard follows the other two tables.
static_assert(sizeof INSTANCE_ROWS / sizeof INSTANCE_ROWS[0] == BUILTIN_INSTANCE_COUNT);

// The # operator turns the number into text and the compiler joins the two literals, so
// ARGUMENT_ROW(3) becomes a row named argument3 with the functions for N = 3. A row can hold only
// plain function pointers, which is why N is a template parameter and not stored as data.
#define ARGUMENT_ROW(n) {"argument" #n, GV_ArgumentN<n>, SV_ArgumentN<n>}

// A name listed here is also what GlobalVariableNames_Contains reports as a global. The color and
// colour spellings are separate rows with the same functions, so either one changes the same room
// field, and a change to one row has to be repeated in the other.
const Row GLOBAL_ROWS[] = {
    {"argument_relative", GV_ArgumentRelative, nullptr},
    {"argument", GV_Argument, SV_Argument},
    ARGUMENT_ROW(0),
    ARGUMENT_ROW(1),
    ARGUMENT_ROW(2),
    ARGUMENT_ROW(3),
    ARGUMENT_ROW(4),
    ARGUMENT_ROW(5),
    ARGUMENT_ROW(6),
    ARGUMENT_ROW(7),
    ARGUMENT_ROW(8),
    ARGUMENT_ROW(9),
    ARGUMENT_ROW(10),
    ARGUMENT_ROW(11),
    ARGUMENT_ROW(12),
    ARGUMENT_ROW(13),
    ARGUMENT_ROW(14),
    ARGUMENT_ROW(15),
    {"argument_count", GV_ArgumentCount, nullptr},
    {"debug_mode", GV_DebugMode, nullptr},
    {"pointer_invalid", GV_PointerInvalid, nullptr},
    {"pointer_null", GV_PointerNull, nullptr},
    {"undefined", GV_Undefined, nullptr},
    {"NaN", GV_NaN, nullptr},
    {"infinity", GV_Infinity, nullptr},
    {"room", GV_Room, SV_Room},
    {"room_first", GV_RoomFirst, nullptr},
    {"room_last", GV_RoomLast, nullptr},
    {"transition_kind", GV_TransitionKind, SV_TransitionKind},
    {"transition_steps", GV_TransitionSteps, SV_TransitionSteps},
    {"score", GV_Score, SV_Score},
    {"lives", GV_Lives, SV_Lives},
    {"health", GV_Health, SV_Health},
    {"game_id", GV_GameId, nullptr},
    {"game_guid", GV_GameGuid, nullptr},
    {"game_display_name", GV_GameDisplayName, nullptr},
    {"game_project_name", GV_GameProjectName, nullptr},
    {"game_save_id", GV_GameSaveId, nullptr},
    {"working_directory", GV_WorkingDirectory, nullptr},
    {"temp_directory", GV_TempDirectory, nullptr},
    {"program_directory", GV_ProgramDirectory, nullptr},
    {"instance_count", GV_InstanceCount, nullptr},
    {"instance_id", GV_InstanceId, nullptr},
    {"room_width", GV_RoomWidth, SV_RoomWidth},
    {"room_height", GV_RoomHeight, SV_RoomHeight},
    {"room_caption", GV_RoomCaption, SV_RoomCaption},
    {"room_speed", GV_RoomSpeed, SV_RoomSpeed},
    {"room_persistent", GV_RoomPersistent, SV_RoomPersistent},
    {"background_color", GV_BackgroundColor, SV_BackgroundColor},
    {"background_showcolor", GV_BackgroundShowColor, SV_BackgroundShowColor},
    {"background_colour", GV_BackgroundColor, SV_BackgroundColor},
    {"background_showcolour", GV_BackgroundShowColor, SV_BackgroundShowColor},
    {"background_visible", GV_BackgroundVisible, SV_BackgroundVisible},
    {"background_foreground", GV_BackgroundForeground, SV_BackgroundForeground},
    {"background_index", GV_BackgroundIndex, SV_BackgroundIndex},
    {"background_x", GV_BackgroundX, SV_BackgroundX},
    {"background_y", GV_BackgroundY, SV_BackgroundY},
    {"background_width", GV_BackgroundWidth, nullptr},
    {"background_height", GV_BackgroundHeight, nullptr},
    {"background_htiled", GV_BackgroundHTiled, SV_BackgroundHTiled},
    {"background_vtiled", GV_BackgroundVTiled, SV_BackgroundVTiled},
    {"background_xscale", GV_BackgroundXScale, SV_BackgroundXScale},
    {"background_yscale", GV_BackgroundYScale, SV_BackgroundYScale},
    {"background_hspeed", GV_BackgroundHSpeed, SV_BackgroundHSpeed},
    {"background_vspeed", GV_BackgroundVSpeed, SV_BackgroundVSpeed},
    {"background_blend", GV_BackgroundBlend, SV_BackgroundBlend},
    {"background_alpha", GV_BackgroundAlpha, SV_BackgroundAlpha},
    {"view_enabled", GV_ViewEnabled, SV_ViewEnabled},
    {"view_current", GV_ViewCurrent, nullptr},
    {"view_visible", GV_ViewVisible, SV_ViewVisible},
    {"view_xview", GV_ViewXView, SV_ViewXView},
    {"view_yview", GV_ViewYView, SV_ViewYView},
    {"view_wview", GV_ViewWView, SV_ViewWView},
    {"view_hview", GV_ViewHView, SV_ViewHView},
    {"view_xport", GV_ViewXPort, SV_ViewXPort},
    {"view_yport", GV_ViewYPort, SV_ViewYPort},
    {"view_wport", GV_ViewWPort, SV_ViewWPort},
    {"view_hport", GV_ViewHPort, SV_ViewHPort},
    {"view_angle", GV_ViewAngle, SV_ViewAngle},
    {"view_hborder", GV_ViewHBorder, SV_ViewHBorder},
    {"view_vborder", GV_ViewVBorder, SV_ViewVBorder},
    {"view_hspeed", GV_ViewHSpeed, SV_ViewHSpeed},
    {"view_vspeed", GV_ViewVSpeed, SV_ViewVSpeed},
    {"view_object", GV_ViewObject, SV_ViewObject},
    {"view_surface_id", GV_ViewSurfaceId, SV_ViewSurfaceId},
    {"view_camera", GV_ViewCamera, SV_ViewCamera},
    {"mouse_x", GV_MouseX, nullptr},
    {"mouse_y", GV_MouseY, nullptr},
    {"mouse_button", GV_MouseButton, SV_MouseButton},
    {"mouse_lastbutton", GV_MouseLastButton, SV_MouseLastButton},
    {"keyboard_key", GV_KeyboardKey, SV_KeyboardKey},
    {"keyboard_lastkey", GV_KeyboardLastKey, SV_KeyboardLastKey},
    {"keyboard_lastchar", GV_KeyboardLastChar, SV_KeyboardLastChar},
    {"keyboard_string", GV_KeyboardString, SV_KeyboardString},
    {"cursor_sprite", GV_CursorSprite, SV_CursorSprite},
    {"show_score", GV_ShowScore, SV_ShowScore},
    {"show_lives", GV_ShowLives, SV_ShowLives},
    {"show_health", GV_ShowHealth, SV_ShowHealth},
    {"caption_score", GV_CaptionScore, SV_CaptionScore},
    {"caption_lives", GV_CaptionLives, SV_CaptionLives},
    {"caption_health", GV_CaptionHealth, SV_CaptionHealth},
    {"fps", GV_Fps, nullptr},
    {"fps_real", GV_FpsReal, nullptr},
    {"current_time", GV_CurrentTime, nullptr},
    {"current_year", GV_CurrentYear, nullptr},
    {"current_month", GV_CurrentMonth, nullptr},
    {"current_day", GV_CurrentDay, nullptr},
    {"current_weekday", GV_CurrentWeekday, nullptr},
    {"current_hour", GV_CurrentHour, nullptr},
    {"current_minute", GV_CurrentMinute, nullptr},
    {"current_second", GV_CurrentSecond, nullptr},
    {"event_type", GV_EventType, nullptr},
    {"event_number", GV_EventNumber, nullptr},
    {"event_object", GV_EventObject, nullptr},
    {"event_action", GV_EventAction, nullptr},
    {"secure_mode", GV_SecureMode, nullptr},
    {"error_occurred", GV_ErrorOccurred, SV_ErrorOccurred},
    {"error_last", GV_ErrorLast, SV_ErrorLast},
    {"application_surface", GV_ApplicationSurface, nullptr},
    {"font_texture_page_size", GV_FontTexturePageSize, SV_FontTexturePageSize},
};
static_assert(sizeof GLOBAL_ROWS / sizeof GLOBAL_ROWS[0] == BUILTIN_GLOBAL_COUNT);

// No row has a setter, since these values describe the machine and the window. They are kept apart
// from the other globals with a count of their own, yet the name check treats both tables alike.
const Row PLATFORM_ROWS[] = {
    {"os_type", GV_OsType, nullptr},           {"os_device", GV_OsDevice, nullptr},
    {"os_version", GV_OsVersion, nullptr},     {"os_browser", GV_OsBrowser, nullptr},
    {"browser_width", GV_BrowserWidth, nullptr}, {"browser_height", GV_BrowserHeight, nullptr},
};
static_assert(sizeof PLATFORM_ROWS / sizeof PLATFORM_ROWS[0] == BUILTIN_PLATFORM_COUNT);

// Names that count as globals although no row in these tables serves them. They are used by
// GlobalVariableNames_Contains alone and are not passed to Variable_BuiltIn_Add.
const char* const EXTRA_GLOBAL_NAMES[] = {"pondrel_version", "transition_color"};

template <size_t N>
void AddRows(const Row (&rows)[N])
{
    // The array is taken by reference so that the compiler supplies its length. Passed as a plain
    // pointer, the table would lose its size and this loop could not be written.
    for (const Row& row : rows)
        Variable_BuiltIn_Add(row.name, row.getter, row.setter);
}

template <size_t N>
bool ListHas(const Row (&rows)[N], const char* name)
{
    for (const Row& row : rows)
        if (std::strcmp(row.name, name) == 0) return true;
    return false;
}

// ---- Working folder ---------------------------------------------------------------------------------

// Read by the file mappings, which the asynchronous save and load threads also run.
std::mutex s_lock;
// Empty means not set yet, and Variable_SetWorkingDirectory relies on that to run its work once.
// The functions below take s_lock before they read or change it; new code that uses it has to do
// the same.
std::string s_workingDirectory;
} // namespace

void Variable_BuiltIn_Init()
{
    for (BuiltinVariableEntry& entry : BuiltinVariables)
    {
        // The registry's names are heap blocks of its own, not the literals of the rows, so they
        // are freed before the entry is overwritten. The loop covers the whole array and not just
        // the used part, which leaves no entry from an earlier run behind.
        MemoryManager::Free(entry.name);
        entry = BuiltinVariableEntry{};
    }
    BuiltinVariableCount = 0;
    // The name table must be emptied along with the entries, or it would still lead to slots that
    // were just cleared. It is rebuilt from scratch before the first row is added.
    BuiltinVariableNames.Free();
    BuiltinVariableNames.Init(128);
    ++Variable_NameChanges;
    // The rows go in only after the count, the entries and the name table are reset, and in a
    // fixed order: instance, global, platform. Calling the function again therefore produces the
    // same registry and not a second set of rows.
    AddRows(INSTANCE_ROWS);
    AddRows(GLOBAL_ROWS);
    AddRows(PLATFORM_ROWS);
}

bool GlobalVariableNames_Contains(const char* name)
{
    // A null name is simply not a global; the comparisons below could not take it. Instance
    // variables are left out on purpose of this question: room gives true, while x gives false
    // although it is a built-in too.
    if (!name) return false;
    for (const char* extra : EXTRA_GLOBAL_NAMES)
        if (std::strcmp(extra, name) == 0) return true;
    return ListHas(GLOBAL_ROWS, name) || ListHas(PLATFORM_ROWS, name);
}

void Variable_BuiltIn_ResetGlobals()
{
    SharedString* records[] = {BuiltinGlobals.captionScore, BuiltinGlobals.captionLives,
                               BuiltinGlobals.captionHealth};
    // The captions own references, and the assignment below would overwrite the pointers without
    // giving them back. A new field that holds a SharedString must be added to this list as well.
    for (SharedString* record : records)
        if (record) SharedString_Release(record);
    BuiltinGlobals = BuiltinVariableGlobals{};
}

void Variable_SetWorkingDirectory()
{
    std::lock_guard<std::mutex> lock(s_lock);
    // The first successful call wins, and later calls leave the folder alone until
    // Variable_ResetWorkingDirectory empties it. The lock is taken before this test, so two
    // threads cannot both find it empty and both set it.
    if (!s_workingDirectory.empty()) return;
    const std::string& path = Runner.gameFilePath;
    size_t cut = path.find_last_of('/');
    if (cut == std::string::npos) cut = path.find_last_of('\\');
    // A path without a separator has no folder to take. The string stays empty, so a later call
    // tries again with whatever gameFilePath holds then.
    if (cut == std::string::npos) return;
    // The extra 1 keeps the separator, so C:/games/demo/data.win gives C:/games/demo/ and a file
    // name can be appended directly.
    s_workingDirectory = path.substr(0, cut + 1);
    std::string rule(73, '#');
    StartupConsole->Printf("%s\n", rule.c_str());
    StartupConsole->Printf("####!!!!$$$$$$ pwd - %s\n", s_workingDirectory.c_str());
    StartupConsole->Printf("%s\n", rule.c_str());
}

std::string Variable_GetWorkingDirectory()
{
    std::lock_guard<std::mutex> lock(s_lock);
    // Returns a copy made while the lock is held. A reference would let the caller read the string
    // after the lock is gone, while another thread may be changing it.
    return s_workingDirectory;
}

void Variable_ResetWorkingDirectory()
{
    std::lock_guard<std::mutex> lock(s_lock);
    // Emptying the string also re-arms Variable_SetWorkingDirectory, which does nothing while a
    // folder is set. Call this before setting the folder for another game file.
    s_workingDirectory.clear();
}
