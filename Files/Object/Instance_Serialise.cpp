// Instance_Serialise: the instance record of saved games. Every item goes through the
// buffer's typed write and read as a real; loading reads the whole record first and changes
// the instance only when all of it was there.
#include "Files/Object/Instance_Serialise.h"

#include <cmath>
#include <vector>

#include "Files/Buffer/Buffer_Record.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Collision.h"
#include "Files/Support/Support_Console.h"

// Writes an instance to a buffer as one flat record and restores it from there. Nothing in the
// record names its items, so Save with WritePathState and ReadRecord with ReadPathState and
// ReadVariables must list the same items in the same order. Load reads into a StagedRecord first
// and returns without touching the instance when that fails. Only then does it copy the fields
// over, moving the script values out of the staged record one by one.
const char* const INSTANCE_LOAD_MISMATCH_WARNING =
    "WARNING! game_load variable mismatch - unpredictable results!";

namespace
{
// The motion fields, in record order.
float CInstance::*const MOTION_FIELDS[] = {
    &CInstance::x,         &CInstance::y,
    &CInstance::xstart,    &CInstance::ystart,
    &CInstance::xprevious, &CInstance::yprevious,
    &CInstance::direction, &CInstance::speed,
    &CInstance::friction,  &CInstance::gravity_direction,
    &CInstance::gravity,   &CInstance::hspeed,
    &CInstance::vspeed,
};
constexpr int32_t MOTION_FIELD_COUNT = static_cast<int32_t>(sizeof MOTION_FIELDS / sizeof MOTION_FIELDS[0]);
// The length of the table is part of the record's layout: one more field shifts every item that
// follows it, so records written earlier would be misread.
static_assert(MOTION_FIELD_COUNT == 13);

// The box edges, in record order.
int32_t CInstance::*const BOX_FIELDS[] = {&CInstance::bbox_left, &CInstance::bbox_right, &CInstance::bbox_top,
                                          &CInstance::bbox_bottom};

// Every saved value carries at least its 4-byte kind word.
constexpr int32_t SAVED_VALUE_MIN_BYTES = 4;

// A whole record as read, before any of it is applied.
struct StagedRecord
{
    int32_t id = 0;
    uint32_t flags = 0;
    int32_t objectIndex = 0;
    int32_t spriteIndex = 0;
    float imageIndex = 0, imageSpeed = 0, xscale = 0, yscale = 0, angle = 0, alpha = 0;
    uint32_t blend = 0;
    int32_t maskIndex = 0;
    float depth = 0;
    float motion[MOTION_FIELD_COUNT] = {};
    int32_t box[4] = {};
    bool persistent = false;
    int32_t alarms[INSTANCE_ALARM_COUNT] = {};
    bool hasPath = false;
    // Holds read data only when hasPath is true.
    InstancePathTimelineState path{};
    int32_t layer = 0;
    bool hasVariables = false;
    std::vector<ScriptValue> values;

    // The destructor releases the values, so a copy of the record would release them a second
    // time; hence the deleted copy operations.
    StagedRecord() = default;
    StagedRecord(const StagedRecord&) = delete;
    StagedRecord& operator=(const StagedRecord&) = delete;
    ~StagedRecord()
    {
        // After a failed read this gives up the values read so far. After a successful one, the
        // values Load moved out are undefined by now, and those it dropped are released here.
        for (ScriptValue& v : values)
            ScriptValue_Release(&v);
    }
};

float Clamp01(float value)
{
    return std::fmin(std::fmax(value, 0.0f), 1.0f);
}

void WritePathState(BufferRecordWriter& w, const InstancePathTimelineState& p)
{
    // ReadPathState mirrors this order item by item; a change to one needs the same change in the
    // other.
    w.Int(p.path_index);
    w.Float(p.path_position);
    w.Float(p.path_positionprevious);
    w.Float(p.path_speed);
    w.Float(p.path_scale);
    w.Float(p.path_orientation);
    w.Int(p.path_endaction);
    w.Float(p.pathXStart);
    w.Float(p.pathYStart);
    w.Int(p.timeline_index);
    w.Float(p.timelinePrevPosition);
    w.Float(p.timeline_position);
    w.Float(p.timeline_speed);
}

void ReadPathState(BufferRecordReader& r, InstancePathTimelineState* p)
{
    p->path_index = r.Int();
    // Both positions are clamped as the setters do, so UpdatePath starts from a value in 0..1 even
    // when the record holds something else.
    p->path_position = Clamp01(r.Float());
    p->path_positionprevious = Clamp01(r.Float());
    p->path_speed = r.Float();
    p->path_scale = r.Float();
    p->path_orientation = r.Float();
    p->path_endaction = r.Int();
    p->pathXStart = r.Float();
    p->pathYStart = r.Float();
    p->timeline_index = r.Int();
    p->timelinePrevPosition = r.Float();
    p->timeline_position = r.Float();
    p->timeline_speed = r.Float();
}

// The saved variables: the count, a warning when it is not the game's, then each value.
void ReadVariables(BufferRecordReader& r, StagedRecord* record)
{
    int32_t count = r.Int();
    if (!r.Ok()) return;
    IBuffer* buffer = r.Buffer();
    // Checked before the count sizes the reservation: with 40 bytes left, a count above 10 cannot
    // be genuine and fails the record.
    if (count < 0 || count > buffer->BytesLeft() / SAVED_VALUE_MIN_BYTES)
    {
        r.Fail();
        return;
    }
    // A different count is reported but not refused; as many values are read as the record says,
    // which keeps the read position right.
    if (count != Code_Variable_InstanceCount()) DebugConsole->Printf("%s", INSTANCE_LOAD_MISMATCH_WARNING);
    record->values.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptValue v;
        ScriptValue_SetUndefined(&v);
        if (!ScriptValue_Deserialise(&v, buffer))
        {
            r.Fail();
            return;
        }
        // From here on the record's destructor is responsible for the value.
        record->values.push_back(v);
    }
}

bool ReadRecord(BufferRecordReader& r, StagedRecord* record, bool withVariables)
{
    // The items are read without a test after each one; the Ok() at the end decides for the whole
    // record.
    record->id = r.Int();
    record->flags = r.Uint();
    record->objectIndex = r.Int();
    record->spriteIndex = r.Int();
    record->imageIndex = r.Float();
    record->imageSpeed = r.Float();
    record->xscale = r.Float();
    record->yscale = r.Float();
    record->angle = r.Float();
    record->alpha = r.Float();
    record->blend = r.Uint();
    record->maskIndex = r.Int();
    record->depth = r.Float();
    for (float& field : record->motion)
        field = r.Float();
    for (int32_t& edge : record->box)
        edge = r.Int();
    record->persistent = r.Bool();
    for (int32_t& alarm : record->alarms)
        alarm = r.Int();
    record->hasPath = r.Bool();
    if (record->hasPath)
    {
        record->path.Init();
        ReadPathState(r, &record->path);
    }
    record->layer = r.Int();
    record->hasVariables = withVariables;
    // The record has no mark saying whether variables follow. Save and Load both decide by
    // slotCount, so the saving and the loading instance have to agree on whether it is 0.
    if (withVariables) ReadVariables(r, record);
    return r.Ok();
}
} // namespace

bool CInstance::Save(IBuffer* buffer)
{
    if (!buffer) return false;
    // The edges are written as they stand, so without this the record could pair the current
    // position with the box of an earlier one.
    if (instFlags & INSTANCE_FLAG_BBOX_DIRTY) Compute_BoundingBox(this, true);
    BufferRecordWriter w(buffer);
    w.Int(id);
    w.Uint(instFlags);
    w.Int(object_index);
    w.Int(sprite_index);
    w.Float(image_index);
    w.Float(image_speed);
    w.Float(image_xscale);
    w.Float(image_yscale);
    w.Float(image_angle);
    w.Float(image_alpha);
    w.Uint(image_blend);
    w.Int(mask_index);
    w.Float(depth);
    for (float CInstance::*field : MOTION_FIELDS)
        w.Float(this->*field);
    for (int32_t CInstance::*edge : BOX_FIELDS)
        w.Int(this->*edge);
    // Persistence is also a bit of the flags word written above; on loading, this separate item
    // has the last word.
    w.Int((instFlags & INSTANCE_FLAG_PERSISTENT) ? 1 : 0);
    for (int32_t alarmValue : alarm)
        w.Int(alarmValue);
    w.Int(pathState ? 1 : 0);
    if (pathState) WritePathState(w, *pathState);
    w.Int(layer);
    if (slotCount != 0)
    {
        int32_t count = Code_Variable_InstanceCount();
        w.Int(count);
        // The count is the game's number of instance variables, the same figure ReadVariables
        // compares with, and the loop ends early once the writer has failed.
        for (int32_t i = 0; i < count && w.Ok(); ++i)
            ScriptValue_Serialise(GetVarRef(i), buffer);
    }
    return w.Ok();
}

bool CInstance::Load(IBuffer* buffer, bool addToObjectLists)
{
    if (!buffer) return false;
    BufferRecordReader r(buffer);
    StagedRecord record;
    // Everything that can fail on bad data happens before this point, so a false return leaves the
    // instance as it was.
    if (!ReadRecord(r, &record, slotCount != 0)) return false;

    // The id table finds the instance under its new id from now on.
    bool inIdTable = Instance_FindByID(id) == this;
    // Removed while the instance still has its old id, because that is the id it was entered
    // under. It goes back at the end only if it was there, so an instance outside the table stays
    // outside.
    if (inIdTable) Instance_RemoveFromIdTable(this);
    id = record.id;
    // Layer and collision-tree membership belong to this record, not to the saved state.
    constexpr uint32_t kept = INSTANCE_FLAG_ON_LAYER | INSTANCE_FLAG_IN_TREE;
    // A record saved while on a layer does not put this instance on one: the two kept bits come
    // from the instance, the others from the record.
    instFlags = (record.flags & ~kept) | (instFlags & kept);
    // A record saved as deactivated stays out of the object's instance lists, whatever the caller
    // asked for.
    SetObjectIndex(record.objectIndex, addToObjectLists && !(record.flags & INSTANCE_FLAG_DEACTIVATED));
    // Makes the next GetImageIndex adopt the animation's length without rescaling the image_index
    // loaded below.
    skeletonFrameCount = -1.0f;
    sprite_index = record.spriteIndex;
    image_index = record.imageIndex;
    image_speed = record.imageSpeed;
    image_xscale = record.xscale;
    image_yscale = record.yscale;
    image_angle = record.angle;
    image_alpha = record.alpha;
    image_blend = record.blend;
    mask_index = record.maskIndex;
    depth = record.depth;
    // Assigned directly because the setters would recompute direction and speed from the
    // components, or the reverse, and lose the exact saved values.
    for (int32_t i = 0; i < MOTION_FIELD_COUNT; ++i)
        this->*MOTION_FIELDS[i] = record.motion[i];
    for (int32_t i = 0; i < 4; ++i)
        this->*BOX_FIELDS[i] = record.box[i];
    if (record.persistent)
        instFlags |= INSTANCE_FLAG_PERSISTENT;
    else
        instFlags &= ~INSTANCE_FLAG_PERSISTENT;
    for (int32_t i = 0; i < INSTANCE_ALARM_COUNT; ++i)
        alarm[i] = record.alarms[i];
    if (record.hasPath)
    {
        PathTimelineState() = record.path;
    }
    layer = record.layer;
    for (size_t i = 0; i < record.values.size(); ++i)
    {
        int32_t slot = static_cast<int32_t>(i);
        ScriptValue* target = nullptr;
        // Without a slot array the variables live in a map and are found or added by number; with
        // one, the number is the array index.
        if (!slots)
            target = FindOrAddMapVariable(this, slot);
        else if (slot < slotCount)
            target = &slots[slot];
        if (!target) continue; // past the slot array: read and dropped
        // The old value gives up its reference before it is overwritten.
        ScriptValue_Release(target);
        // The record's reference moves into the variable, which becomes its array's owner.
        *target = record.values[i];
        // Leaves nothing for the record's destructor to release, since the variable now holds the
        // reference.
        ScriptValue_SetUndefined(&record.values[i]);
        if (target->Is(ValueKind::Array) && target->arr) target->arr->owner = target;
    }
    // Entered under the id just loaded.
    if (inIdTable) Instance_AddToIdTable(this);
    return true;
}
