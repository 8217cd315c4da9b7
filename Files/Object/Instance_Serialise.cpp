// Instance_Serialise: the instance record of saved games. Every item goes through the
// buffer's typed write and read as a real; loading reads the whole record first and changes
// the instance only when all of it was there.
#include "Files/Object/Instance_Serialise.h"

#include <cmath>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Collision.h"
#include "Files/Support/Support_Console.h"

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
static_assert(MOTION_FIELD_COUNT == 13);

// The box edges, in record order.
int32_t CInstance::*const BOX_FIELDS[] = {&CInstance::bbox_left, &CInstance::bbox_right, &CInstance::bbox_top,
                                          &CInstance::bbox_bottom};

// Every saved value carries at least its 4-byte kind word.
constexpr int32_t SAVED_VALUE_MIN_BYTES = 4;

class RecordWriter
{
  public:
    explicit RecordWriter(IBuffer* buffer) : buffer_(buffer) {}

    void Put(int32_t type, double value)
    {
        ScriptValue v;
        ScriptValue_SetReal(&v, value);
        if (buffer_->Write(type, &v) != 0) ok_ = false;
    }
    void PutInt(int32_t value) { Put(buffer_s32, value); }
    void PutFloat(float value) { Put(buffer_f32, value); }
    void PutUint(uint32_t value) { Put(buffer_u32, value); }

    bool Ok() const { return ok_; }

  private:
    IBuffer* buffer_;
    bool ok_ = true;
};

// Typed reads that stop at the first item the buffer does not hold; later items read as 0.
class RecordReader
{
  public:
    explicit RecordReader(IBuffer* buffer) : buffer_(buffer) {}

    int32_t Int()
    {
        ScriptValue v = Item(buffer_s32);
        return Arg_GetInt32(&v, 0);
    }
    uint32_t Uint()
    {
        ScriptValue v = Item(buffer_u32);
        return Arg_GetUint32(&v, 0);
    }
    float Float()
    {
        ScriptValue v = Item(buffer_f32);
        return Arg_GetFloat(&v, 0);
    }
    bool Bool()
    {
        ScriptValue v = Item(buffer_s32);
        return Arg_GetBool(&v, 0);
    }

    bool Ok() const { return ok_; }
    void Fail() { ok_ = false; }
    IBuffer* Buffer() const { return buffer_; }

  private:
    ScriptValue Item(int32_t type)
    {
        ScriptValue v;
        ScriptValue_SetReal(&v, 0.0);
        if (!ok_) return v;
        // An item that would run past the end is refused before the buffer is asked.
        if (buffer_->BytesLeft() < Buffer_TypeSize(type) || buffer_->Read(type, &v) != 0)
        {
            ok_ = false;
            ScriptValue_SetReal(&v, 0.0);
        }
        return v;
    }

    IBuffer* buffer_;
    bool ok_ = true;
};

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
    InstancePathTimelineState path{};
    int32_t layer = 0;
    bool hasVariables = false;
    std::vector<ScriptValue> values;

    StagedRecord() = default;
    StagedRecord(const StagedRecord&) = delete;
    StagedRecord& operator=(const StagedRecord&) = delete;
    ~StagedRecord()
    {
        for (ScriptValue& v : values)
            ScriptValue_Release(&v);
    }
};

float Clamp01(float value)
{
    return std::fmin(std::fmax(value, 0.0f), 1.0f);
}

void WritePathState(RecordWriter& w, const InstancePathTimelineState& p)
{
    w.PutInt(p.path_index);
    w.PutFloat(p.path_position);
    w.PutFloat(p.path_positionprevious);
    w.PutFloat(p.path_speed);
    w.PutFloat(p.path_scale);
    w.PutFloat(p.path_orientation);
    w.PutInt(p.path_endaction);
    w.PutFloat(p.pathXStart);
    w.PutFloat(p.pathYStart);
    w.PutInt(p.timeline_index);
    w.PutFloat(p.timelinePrevPosition);
    w.PutFloat(p.timeline_position);
    w.PutFloat(p.timeline_speed);
}

void ReadPathState(RecordReader& r, InstancePathTimelineState* p)
{
    p->path_index = r.Int();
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
void ReadVariables(RecordReader& r, StagedRecord* record)
{
    int32_t count = r.Int();
    if (!r.Ok()) return;
    IBuffer* buffer = r.Buffer();
    if (count < 0 || count > buffer->BytesLeft() / SAVED_VALUE_MIN_BYTES)
    {
        r.Fail();
        return;
    }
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
        record->values.push_back(v);
    }
}

bool ReadRecord(RecordReader& r, StagedRecord* record, bool withVariables)
{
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
    if (withVariables) ReadVariables(r, record);
    return r.Ok();
}
} // namespace

bool CInstance::Save(IBuffer* buffer)
{
    if (!buffer) return false;
    if (instFlags & INSTANCE_FLAG_BBOX_DIRTY) Compute_BoundingBox(this, true);
    RecordWriter w(buffer);
    w.PutInt(id);
    w.PutUint(instFlags);
    w.PutInt(object_index);
    w.PutInt(sprite_index);
    w.PutFloat(image_index);
    w.PutFloat(image_speed);
    w.PutFloat(image_xscale);
    w.PutFloat(image_yscale);
    w.PutFloat(image_angle);
    w.PutFloat(image_alpha);
    w.PutUint(image_blend);
    w.PutInt(mask_index);
    w.PutFloat(depth);
    for (float CInstance::*field : MOTION_FIELDS)
        w.PutFloat(this->*field);
    for (int32_t CInstance::*edge : BOX_FIELDS)
        w.PutInt(this->*edge);
    w.PutInt((instFlags & INSTANCE_FLAG_PERSISTENT) ? 1 : 0);
    for (int32_t alarmValue : alarm)
        w.PutInt(alarmValue);
    w.PutInt(pathState ? 1 : 0);
    if (pathState) WritePathState(w, *pathState);
    w.PutInt(layer);
    if (slotCount != 0)
    {
        int32_t count = Code_Variable_InstanceCount();
        w.PutInt(count);
        for (int32_t i = 0; i < count && w.Ok(); ++i)
            ScriptValue_Serialise(GetVarRef(i), buffer);
    }
    return w.Ok();
}

bool CInstance::Load(IBuffer* buffer, bool addToObjectLists)
{
    if (!buffer) return false;
    RecordReader r(buffer);
    StagedRecord record;
    if (!ReadRecord(r, &record, slotCount != 0)) return false;

    // The id table finds the instance under its new id from now on.
    bool inIdTable = Instance_FindByID(id) == this;
    if (inIdTable) Instance_RemoveFromIdTable(this);
    id = record.id;
    // Layer and collision-tree membership belong to this record, not to the saved state.
    constexpr uint32_t kept = INSTANCE_FLAG_ON_LAYER | INSTANCE_FLAG_IN_TREE;
    instFlags = (record.flags & ~kept) | (instFlags & kept);
    SetObjectIndex(record.objectIndex, addToObjectLists && !(record.flags & INSTANCE_FLAG_DEACTIVATED));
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
        if (!slots)
            target = FindOrAddMapVariable(this, slot);
        else if (slot < slotCount)
            target = &slots[slot];
        if (!target) continue; // past the slot array: read and dropped
        ScriptValue_Release(target);
        // The record's reference moves into the variable, which becomes its array's owner.
        *target = record.values[i];
        ScriptValue_SetUndefined(&record.values[i]);
        if (target->Is(ValueKind::Array) && target->arr) target->arr->owner = target;
    }
    if (inIdTable) Instance_AddToIdTable(this);
    return true;
}
