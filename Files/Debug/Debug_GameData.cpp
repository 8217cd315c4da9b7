// Debug_GameData: the call stack as text, the debug-buffer writers of values, data
// structures and instances, the data-structure setters and the breakpoint table.
#include "Files/Debug/Debug_GameData.h"

#include <cstring>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Code/VM_Listing.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Physics/PhysicsObject_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Data_Structures_Grid.h"
#include "Files/Support/Support_Data_Structures_Sequences.h"
#include "Files/Support/Support_Error.h"

// A slot with a null address is free. A used one keeps the address of a code word together with
// the word that stood there when the breakpoint was set.
BreakpointSlot DebugBreakpoints[DEBUG_BREAKPOINT_SLOTS];
// When set, Debug_WriteGlobals puts a name field between a global's number and its value, so the
// entry layout depends on it.
bool DebugSendGlobalNames = false;

namespace
{
// ---- Call stack ------------------------------------------------------------------------------

std::string FrameText(const char* name, int32_t line)
{
    std::string text = name ? name : "";
    if (line >= 0) text += ":" + std::to_string(line);
    return text;
}

// The source line of a position in a body (-1 without debug data).
int32_t LineAt(const VMBuffer* table, const char* text, int32_t position)
{
    return Code_GetSourceLine(Code_FindLineEntry(table, position), text, nullptr);
}

// The bodies running in one interpreter frame, innermost first: the running body, then
// the caller of each script call back to the frame's first body.
void AppendFrameBodies(const VMFrame* f, std::vector<std::string>* out)
{
    out->push_back(FrameText(f->name, LineAt(f->positionTable, f->sourceText, f->mark)));
    // Call records are located by their distance down from the top of the stack block, so the walk
    // needs that end as its base.
    const uint8_t* top = f->stackBlock + f->stackSize;
    const uint8_t* record = f->callRecord;
    // The depth limits the walk, so a chain of records that led back to itself would still end.
    for (int32_t guard = 0; record && guard <= f->callDepth; ++guard)
    {
        // A record must lie wholly inside the stack block before it is read.
        if (record < f->stackBlock || record + sizeof(VMCallRecord) > top) break;
        VMCallRecord r;
        // Copied out because a record's place on the byte-addressed stack need not suit the
        // alignment of the struct.
        std::memcpy(&r, record, sizeof r);
        if (!r.callerBuffer) break; // the frame's base record
        // The caller's position is past its call: its line is the call's.
        const CCode* body = r.callerBody;
        out->push_back(FrameText(body ? body->name : nullptr,
                                 LineAt(body ? body->positionTable : nullptr, body ? body->sourceText : nullptr,
                                        r.callerPosition - 1)));
        // A negative offset means that no further record exists.
        record = r.callerRecordOffset < 0 ? nullptr : top - r.callerRecordOffset;
    }
}

// ---- Buffer writes ---------------------------------------------------------------------------

void Raw(IBuffer* b, const void* bytes, int32_t n)
{
    Debug_WriteBytes(b, bytes, n);
}
void U32(IBuffer* b, uint32_t v)
{
    // Low byte first whatever the host's order: 0x01020304 goes out as 04 03 02 01. The other
    // number writers here all end in this one and share its order.
    uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
    Raw(b, bytes, 4);
}
void S32(IBuffer* b, int32_t v)
{
    U32(b, static_cast<uint32_t>(v));
}
void U64(IBuffer* b, uint64_t v)
{
    // The low half goes first, so the eight bytes together are one little-endian number.
    U32(b, static_cast<uint32_t>(v));
    U32(b, static_cast<uint32_t>(v >> 32));
}
void F64(IBuffer* b, double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    U64(b, bits);
}
void Text(IBuffer* b, const char* text)
{
    // The terminator is sent too, as no length goes ahead of the text: "ab" takes three bytes, and
    // null is sent as the single zero byte of an empty text.
    Raw(b, text ? text : "", static_cast<int32_t>(std::strlen(text ? text : "")) + 1);
}
void F32(IBuffer* b, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    U32(b, bits);
}
// Sent where a total or count would stand, for a data structure that is not found and for a call
// stack that was not asked for.
constexpr uint32_t INVALID_INDEX = 0xffffffffu;

// A count written as 0 first and filled in once the entries are out.
struct CountPatch
{
    // Create one exactly where the count belongs, since the constructor notes the position and
    // writes the 0 there. Without a call to Finish the reader would see 0 however many entries
    // follow.
    IBuffer* buffer;
    int32_t at;
    explicit CountPatch(IBuffer* b) : buffer(b), at(b->position) { U32(b, 0); }
    void Finish(uint32_t count)
    {
        // The end is noted before seeking back, so that later writes continue after the entries.
        // With the count at 100 and entries up to 180, Finish writes at 100 and returns to 180.
        int32_t end = buffer->position;
        buffer->Seek(buffer_seek_start, at);
        U32(buffer, count);
        buffer->Seek(buffer_seek_start, end);
    }
};

bool IsSet(const ScriptValue* v)
{
    // A null pointer counts as unset, so map cells can be passed without a check of their own.
    return v && (v->kind & VALUE_KIND_MASK) != static_cast<uint32_t>(ValueKind::Unset);
}

// The instance's physics body in 18 words, each as its phy_* variable reads it (flags as
// u32, values as f32; a value the variable cannot give, as without a world, is 0); all zero
// for an instance without a body. The last word is the body's awake flag.
void WritePhysicsSection(IBuffer* b, CInstance* instance)
{
    // The flag picks between a u32 of 0 or 1 and an f32. Both take four bytes, so the section is
    // 72 bytes for every instance.
    struct Word
    {
        const char* name;
        bool flag;
    };
    static const Word WORDS[18] = {
        {"phy_active", true},          {"phy_fixed_rotation", true}, {"phy_rotation", false},
        {"phy_linear_velocity_x", false}, {"phy_linear_velocity_y", false}, {"phy_speed_x", false},
        {"phy_speed_y", false},        {"phy_position_x", false},    {"phy_position_y", false},
        {"phy_angular_velocity", false}, {"phy_bullet", true},        {"phy_com_x", false},
        {"phy_com_y", false},          {"phy_dynamic", true},        {"phy_kinematic", true},
        {"phy_inertia", false},        {"phy_mass", false},          {"phy_sleeping", true},
    };
    const bool hasBody = instance->physicsBody && instance->physicsBody->body;
    for (int w = 0; w < 18; ++w)
    {
        double value = 0.0;
        // A slot of -1 skips the read below, and the word goes out as 0.
        const int32_t slot = hasBody ? Variable_BuiltIn_Find(WORDS[w].name) : -1;
        ScriptValue read;
        ScriptValue_SetUndefined(&read);
        if (slot >= 0 && Variable_GetValue(instance, slot, ARRAY_INDEX_NONE, &read) &&
            read.Is(ValueKind::Real))
            value = read.real;
        // Released on each pass, because a result that is not a Real may still hold something.
        ScriptValue_Release(&read);
        // Word 17 is read from phy_sleeping and turned round. The test for a body keeps an
        // instance without one at 0; inverting its 0 would report it awake.
        if (w == 17 && hasBody && slot >= 0) value = value != 0.0 ? 0.0 : 1.0; // awake, not sleeping
        if (WORDS[w].flag)
            U32(b, value != 0.0 ? 1u : 0u);
        else
            F32(b, static_cast<float>(value));
    }
}

// Indexed by global variable id: true once the name has been sent. Debug_MarkVariableSent grows it
// and Debug_ForgetSentNames empties it.
std::vector<bool> s_sentNames;

// Self and other are instance pointers, but a script object becomes self as it is (a with
// block over a struct, a method of one): only an instance has the fields of one.
bool IsInstance(const CInstance* self)
{
    const TBObjectBase* object = self;
    return object && object->objectKind == OBJECT_KIND_INSTANCE;
}

// The id of an instance for the debugger (0 for none, and for a script object, which has no id).
uint32_t IdOf(const CInstance* instance)
{
    return IsInstance(instance) ? static_cast<uint32_t>(instance->id) : 0;
}

// A null array or a negative count is sent as count 0, so the count agrees with the number of
// values that follow.
void WriteArguments(IBuffer* b, const ScriptValue* arguments, int32_t count)
{
    if (!arguments || count < 0) count = 0;
    U32(b, static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i)
        Debug_WriteValue(&arguments[i], b);
}

// The value at a position of a list that the debugger asks for, or null.
ScriptValue* ListEntry(int32_t list, int32_t position)
{
    CDS_List* l = DsList_Get(list);
    if (!l || position < 0 || position >= l->Size()) return nullptr;
    return l->GetItem(position);
}

// Releases the entry's old value and stores a copy of the new one.
void Store(ScriptValue* slot, const ScriptValue* value)
{
    // The copy is made before the old value is released, so a new value that is the slot itself,
    // or shares its data, survives. The copy is not released afterwards: its reference moves into
    // the slot.
    ScriptValue copy;
    ScriptValue::CopyConstruct(&copy, value);
    ScriptValue_Release(slot);
    *slot = copy;
}
} // namespace

// Merges two stacks, the interpreter's frames and the script stack, into one list with the
// innermost entry first.
std::vector<std::string> Debug_CallStackEntries()
{
    std::vector<std::string> entries;
    // This pointer only moves outward and is shared by all passes of the loop, so no script frame
    // is listed twice.
    const ScriptStackFrame* s = *ScriptStackHead;
    for (const VMFrame* f = VM_CurrentFrame; f; f = f->outer)
    {
        // Script-stack frames pushed after this interpreter frame began run inside it (all
        // of them when the script stack was empty then).
        bool began = !f->scriptStack;
        // The frame's mark must still be ahead in the list; otherwise the loop below would run to
        // the end and take the frames of every outer level. Say the script stack is C, B, A from
        // the top and this frame began at A: C and B are listed, then the frame's own bodies, and
        // A is left for the frames outside.
        for (const ScriptStackFrame* t = s; t; t = t->previous)
            if (t == f->scriptStack) began = true;
        while (began && s && s != f->scriptStack)
        {
            // Lines are stored from 0 and shown from 1: 0 becomes 1, and a negative one stays
            // without a line.
            entries.push_back(FrameText(s->name, s->line >= 0 ? s->line + 1 : -1));
            s = s->previous;
        }
        AppendFrameBodies(f, &entries);
    }
    // What is left was pushed before the outermost interpreter frame began, or was not matched to
    // a frame.
    for (; s; s = s->previous)
        entries.push_back(FrameText(s->name, s->line >= 0 ? s->line + 1 : -1));
    return entries;
}

// ---- Writers ---------------------------------------------------------------------------------

void Debug_WriteValue(const ScriptValue* value, IBuffer* buffer)
{
    // The kind goes out whole while the switch looks at its low 28 bits. The reader learns from it
    // what follows: a Real takes 4 + 8 bytes, an Int32 4 + 4.
    U32(buffer, value->kind);
    switch (static_cast<ValueKind>(value->kind & 0x0fffffffu))
    {
    case ValueKind::Real:
    case ValueKind::Bool: F64(buffer, value->real); break;
    case ValueKind::String: Text(buffer, ScriptValue_GetStringText(value)); break;
    // These are sent as an address widened to 64 bits, so the layout is the same on 32-bit and
    // 64-bit builds; the contents are not followed.
    case ValueKind::Array:
    case ValueKind::Pointer:
    case ValueKind::Object: U64(buffer, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(value->ptr))); break;
    case ValueKind::Int32: S32(buffer, value->i32); break;
    case ValueKind::Int64: U64(buffer, static_cast<uint64_t>(value->i64)); break;
    // Other kinds are complete with the kind word, and nothing follows it.
    default: break;
    }
}

// Writes the total and then the number of entries to come, and returns that number, which the
// caller must then write exactly. A negative start asks for everything, which is granted up to 50
// entries. With 120 entries, start -1 gives 0, start 60 gives 50, start 100 gives 20, and start
// 130 gives -10, raised to 0.
int32_t Debug_WriteRange(IBuffer* buffer, int32_t total, int32_t start)
{
    constexpr int32_t MOST = 50;
    int32_t count;
    if (start < 0)
        count = total <= MOST ? total : 0;
    else
        count = total - start < MOST ? total - start : MOST;
    if (count < 0) count = 0;
    U32(buffer, static_cast<uint32_t>(total));
    U32(buffer, static_cast<uint32_t>(count));
    return count;
}

// For a list that does not exist the reply is one word, INVALID_INDEX, in the place of the total,
// with no count after it. The map, priority, queue and stack writers do the same.
void Debug_WriteDSList(IBuffer* buffer, int32_t index, int32_t start)
{
    CDS_List* list = DsList_Get(index);
    if (!list)
    {
        U32(buffer, INVALID_INDEX);
        return;
    }
    int32_t count = Debug_WriteRange(buffer, list->Size(), start);
    // A start past the end is harmless here, because the count is then 0 and no item is fetched.
    int32_t from = start < 0 ? 0 : start;
    for (int32_t i = 0; i < count; ++i)
        Debug_WriteValue(list->GetItem(from + i), buffer);
}

void Debug_WriteDSMap(IBuffer* buffer, int32_t index, int32_t start)
{
    // Held from the lookup to the last entry, so code that takes the same lock cannot change the
    // map between its count and its entries.
    DsMutexGuard lock;
    CDS_Map* map = DsMap_Get(index);
    if (!map)
    {
        U32(buffer, INVALID_INDEX);
        return;
    }
    int32_t count = Debug_WriteRange(buffer, map->Size(), start);
    int32_t skip = start < 0 ? 0 : start;
    int32_t written = 0, seen = 0;
    // The walk cannot begin in the middle, so entries before the start are counted and passed
    // over. With 70 entries and start 50, the count is 20 and entries 50 to 69 are written.
    map->ForEach([&](const CDS_MapEntry* e) {
        if (seen++ < skip || written >= count) return;
        Debug_WriteValue(&e->key, buffer);
        Debug_WriteValue(&e->value, buffer);
        ++written;
    });
    for (; written < count; ++written)
        DebugConsole->Printf("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n", map->Size(), start, count);
}

// Sends width, height and the number of columns, then whole columns, each from row 0 down. The
// range is in columns, so Debug_WriteRange and its limit of 50 do not apply.
void Debug_WriteDSGrid(IBuffer* buffer, int32_t index, int32_t startColumn)
{
    CDS_Grid* grid = DsGrid_Get(index);
    if (!grid)
    {
        U32(buffer, INVALID_INDEX);
        return;
    }
    const int32_t width = grid->Width(), height = grid->Height();
    int32_t columns = 0, from = 0;
    // A start of 0 or more asks for that single column. Without one the grid goes out whole up to
    // 400 cells: 20 by 20 does, while 21 by 20 sends its size and 0 columns. The product is taken
    // in 64 bits so that large sides cannot overflow.
    if (startColumn >= 0)
    {
        columns = startColumn < width ? 1 : 0; // a column past the grid has no cells
        from = startColumn;
    }
    else if (static_cast<int64_t>(width) * height <= 400)
        columns = width;
    U32(buffer, static_cast<uint32_t>(width));
    U32(buffer, static_cast<uint32_t>(height));
    U32(buffer, static_cast<uint32_t>(columns));
    for (int32_t x = from; x < from + columns; ++x)
        for (int32_t y = 0; y < height; ++y)
            Debug_WriteValue(grid->Cell(x, y), buffer);
}

namespace
{
// Priorities are sent as a bare f64 without a kind word, so other kinds have to become a number
// too: 0.0.
double PriorityReal(const ScriptValue* v)
{
    switch (v->Kind())
    {
    case ValueKind::Real:
    case ValueKind::Bool: return v->real;
    case ValueKind::Int32: return v->i32;
    case ValueKind::Int64: return static_cast<double>(v->i64);
    default: return 0.0;
    }
}
} // namespace

void Debug_WriteDSPriority(IBuffer* buffer, int32_t index, int32_t start)
{
    CDS_Priority* priority = DsPriority_Get(index);
    if (!priority)
    {
        U32(buffer, INVALID_INDEX);
        return;
    }
    const int32_t count = Debug_WriteRange(buffer, priority->Size(), start);
    const int32_t from = start < 0 ? 0 : start;
    for (int32_t i = 0; i < count; ++i)
    {
        // Each pair is a full value with its kind, then the priority as eight plain bytes.
        Debug_WriteValue(priority->ValueAt(from + i), buffer);
        F64(buffer, PriorityReal(priority->PriorityAt(from + i)));
    }
}

void Debug_WriteDSQueue(IBuffer* buffer, int32_t index, int32_t start)
{
    CDS_Queue* queue = DsQueue_Get(index);
    if (!queue)
    {
        U32(buffer, INVALID_INDEX);
        return;
    }
    const int32_t count = Debug_WriteRange(buffer, queue->Size(), start);
    // Only a start that leaves entries to send is added to the head: the debugger's start may
    // be any 32-bit value.
    if (count <= 0) return;
    // Positions count from the head, not from slot 0: with the head at 7, start 2 sends slot 9
    // first.
    const int32_t from = queue->HeadIndex() + (start < 0 ? 0 : start);
    for (int32_t i = 0; i < count; ++i)
        Debug_WriteValue(queue->Slot(from + i), buffer);
}

void Debug_WriteDSStack(IBuffer* buffer, int32_t index, int32_t start)
{
    CDS_Stack* stack = DsStack_Get(index);
    if (!stack)
    {
        U32(buffer, INVALID_INDEX);
        return;
    }
    const int32_t count = Debug_WriteRange(buffer, stack->Size(), start);
    // Entries run from the top down: with 10 items and start 3, item 6 goes first, then 5. This
    // can be computed before looking at the count, since even an empty stack with the largest
    // start gives exactly the lowest 32-bit value and does not overflow.
    const int32_t top = stack->Size() - 1 - (start < 0 ? 0 : start);
    for (int32_t i = 0; i < count; ++i)
        Debug_WriteValue(stack->Item(top - i), buffer);
}

// Six bare words, known to the reader by position alone: lists, stacks, maps, queues, priority
// queues, grids.
void Debug_WriteDSCounts(IBuffer* buffer)
{
    U32(buffer, static_cast<uint32_t>(DsList_CountLive()));
    U32(buffer, static_cast<uint32_t>(DsStack_CountLive()));
    U32(buffer, static_cast<uint32_t>(DsMap_CountLive()));
    U32(buffer, static_cast<uint32_t>(DsQueue_CountLive()));
    U32(buffer, static_cast<uint32_t>(DsPriority_CountLive()));
    U32(buffer, static_cast<uint32_t>(DsGrid_CountLive()));
}

void Debug_WriteInstanceList(IBuffer* buffer, bool flag)
{
    // The count's place is kept and filled in after the walk, because the number of instances is
    // known only then. Without the flag the list is a single 0.
    int32_t countAt = buffer->position;
    U32(buffer, 0);
    uint32_t count = 0;
    if (flag)
        for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
        {
            U32(buffer, static_cast<uint32_t>(i->id));
            U32(buffer, static_cast<uint32_t>(i->object_index));
            ++count;
        }
    int32_t end = buffer->position;
    buffer->Seek(buffer_seek_start, countAt);
    U32(buffer, count);
    buffer->Seek(buffer_seek_start, end);
}

void Debug_WriteInstance(IBuffer* b, CInstance* i)
{
    U32(b, static_cast<uint32_t>(i->id));
    U32(b, static_cast<uint32_t>(i->object_index));
    for (float f : {i->x, i->y, i->direction, i->friction, i->gravity, i->gravity_direction, i->hspeed, i->vspeed,
                    i->speed, i->xprevious, i->yprevious})
        F32(b, f);
    U32(b, static_cast<uint32_t>(i->sprite_index));
    F32(b, i->image_alpha);
    F32(b, i->image_angle);
    U32(b, i->image_blend);
    F32(b, i->image_index);
    U32(b, static_cast<uint32_t>(i->GetImageNumber()));
    F32(b, i->image_speed);
    F32(b, i->image_xscale);
    F32(b, i->image_yscale);
    // Twelve words are sent whatever INSTANCE_ALARM_COUNT is; places beyond it are sent as -1.
    for (int a = 0; a < 12; ++a)
        U32(b, static_cast<uint32_t>(a < INSTANCE_ALARM_COUNT ? i->alarm[a] : -1));
    // An instance may have no path state. Its path and timeline index then read -1 and the other
    // fields taken from it read 0. The same pointer serves the timeline fields near the end.
    const InstancePathTimelineState* p = i->pathState;
    U32(b, static_cast<uint32_t>(p ? p->path_index : -1));
    F32(b, p ? p->path_position : 0.0f);
    F32(b, p ? p->path_positionprevious : 0.0f);
    U32(b, static_cast<uint32_t>(p ? p->path_endaction : 0));
    F32(b, p ? p->path_scale : 0.0f);
    F32(b, p ? p->path_speed : 0.0f);
    F32(b, p ? p->path_orientation : 0.0f);
    F32(b, i->xstart);
    F32(b, i->ystart);
    U32(b, (i->instFlags & INSTANCE_FLAG_PERSISTENT) ? 1 : 0);
    F32(b, i->depth);
    U32(b, (i->instFlags & INSTANCE_FLAG_VISIBLE) ? 1 : 0);
    S32(b, i->mask_index);
    U32(b, (i->instFlags & INSTANCE_FLAG_SOLID) ? 1 : 0);
    // The box is brought up to date on demand, so it must be refreshed before the four sides are
    // read or they could be those of an earlier position.
    if (i->instFlags & INSTANCE_FLAG_BBOX_DIRTY) i->RefreshBoundingBox();
    S32(b, i->bbox_top);
    S32(b, i->bbox_bottom);
    S32(b, i->bbox_left);
    S32(b, i->bbox_right);
    // Size and origin are sent as scaled: a width of 32 at image_xscale 2 gives 64, and at -1
    // gives -32. Without a sprite all four are 0.
    const CSprite* sprite = Sprite_Get(i->sprite_index);
    F32(b, sprite ? static_cast<float>(sprite->width) * i->image_xscale : 0.0f);
    F32(b, sprite ? static_cast<float>(sprite->height) * i->image_yscale : 0.0f);
    F32(b, sprite ? static_cast<float>(sprite->xOrigin) * i->image_xscale : 0.0f);
    F32(b, sprite ? static_cast<float>(sprite->yOrigin) * i->image_yscale : 0.0f);
    WritePhysicsSection(b, i);
    U32(b, static_cast<uint32_t>(p ? p->timeline_index : -1));
    U32(b, (i->instFlags & INSTANCE_FLAG_TIMELINE_RUNNING) ? 1 : 0);
    F32(b, p ? p->timeline_position : 0.0f);
    F32(b, p ? p->timeline_speed : 0.0f);
    U32(b, (i->instFlags & INSTANCE_FLAG_TIMELINE_LOOP) ? 1 : 0);
    F32(b, static_cast<float>(i->layer));
}

// Writes a count and then pairs of number and value. The base is added to each key so that groups
// of variables have separate numbers: with the 200000 used for locals, key 3 is sent as 200003.
void Debug_WriteObjectVars(IBuffer* b, TBObjectBase* object, bool flag, int32_t base)
{
    CountPatch count(b);
    uint32_t n = 0;
    if (flag && object && object->varMap)
    {
        const VariableMap* map = object->varMap;
        // The walk covers the map's whole capacity, empty cells included, so entries come in table
        // order.
        for (int32_t e = 0; e < map->capacity; ++e)
        {
            const auto& entry = map->entries[e];
            // A hash of 0 marks an empty cell. Unset cells are skipped as well, so n counts what
            // was really written.
            if (entry.hash == 0 || !IsSet(entry.value)) continue;
            S32(b, base + entry.key);
            Debug_WriteValue(entry.value, b);
            ++n;
        }
    }
    count.Finish(n);
}

// The counterpart of Debug_WriteObjectVars that sends a name with each value instead of a number.
void Debug_WriteObjectProperties(IBuffer* b, TBObjectBase* object, bool flag)
{
    CountPatch count(b);
    uint32_t n = 0;
    if (flag && object && object->varMap)
    {
        // The object's named properties: its map's set cells (internal slots are no property),
        // each named as the name registry holds the number it is kept under.
        const int32_t scope = object == GlobalObject ? VARIABLE_SCOPE_GLOBAL : VARIABLE_SCOPE_INSTANCE;
        const VariableMap* map = object->varMap;
        for (int32_t e = 0; e < map->capacity; ++e)
        {
            const auto& entry = map->entries[e];
            if (entry.hash == 0 || JS_IsInternalSlotKey(entry.key) || !IsSet(entry.value)) continue;
            // Map keys leave out VARIABLE_SLOT_GAME_BASE, while the name lookup expects it: key 5
            // is looked up as the base plus 5.
            Text(b, Code_Variable_GetName(nullptr, scope, VARIABLE_SLOT_GAME_BASE + entry.key));
            Debug_WriteValue(entry.value, b);
            ++n;
        }
    }
    count.Finish(n);
}

void Debug_WriteLocals(IBuffer* b, TBObjectBase* locals, bool flag, int32_t base)
{
    // Locals may be kept in a slot array or in a map. With no array, or no object at all, the map
    // writer takes over and writes the same layout.
    if (!locals || !locals->slots)
    {
        Debug_WriteObjectVars(b, locals, flag, base);
        return;
    }
    CountPatch count(b);
    uint32_t n = 0;
    // The flag is part of the loop condition, so without it the count stays 0 and nothing follows.
    for (int32_t slot = 0; flag && slot < locals->slotCount; ++slot)
    {
        if (!IsSet(&locals->slots[slot])) continue;
        // The slot number takes the part that the key has in a map.
        S32(b, base + slot);
        Debug_WriteValue(&locals->slots[slot], b);
        ++n;
    }
    count.Finish(n);
}

void Debug_ForgetSentNames()
{
    // From here on, each global's name goes out again with its next value.
    s_sentNames.clear();
}

// True when the caller should send the name. For ids from 0 to 99999 that is the first call since
// the names were last forgotten; asking also marks the name as sent, so ask only when about to
// write it.
bool Debug_MarkVariableSent(int32_t id)
{
    // Only the globals' names are sent with their values; the other ids always are named.
    if (id < 0 || id >= 100000) return true;
    const size_t at = static_cast<size_t>(id);
    // Grown in steps of 64: id 130 makes room for 192.
    if (at >= s_sentNames.size()) s_sentNames.resize((at / 64 + 1) * 64, false);
    if (s_sentNames[at]) return false;
    s_sentNames[at] = true;
    return true;
}

void Debug_WriteGlobals(IBuffer* b, bool flag)
{
    CountPatch count(b);
    uint32_t n = 0;
    // Shared by both storage forms below, so slots and map entries get the same layout and the
    // same count.
    auto write = [&](int32_t slot, const ScriptValue* value) {
        if (!IsSet(value)) return;
        S32(b, slot);
        if (DebugSendGlobalNames)
        {
            if (Debug_MarkVariableSent(slot))
            {
                const char* name = Code_Variable_GetName(nullptr, VARIABLE_SCOPE_GLOBAL, VARIABLE_SLOT_GAME_BASE + slot);
                DebugConsole->Printf("Sending global name: varind:%d name:%s\n", slot, name ? name : "");
                Text(b, name);
            }
            else
            {
                // The name went out earlier; a zero word takes its place.
                U32(b, 0);
            }
        }
        Debug_WriteValue(value, b);
        ++n;
    };
    TBObjectBase* g = GlobalObject;
    if (flag && g)
    {
        // The global object keeps its variables in its slot array, or else in its map.
        if (g->slots)
        {
            for (int32_t slot = 0; slot < g->slotCount; ++slot)
                write(slot, &g->slots[slot]);
        }
        else if (g->varMap)
        {
            // Negative keys are left out, as are empty cells.
            for (int32_t e = 0; e < g->varMap->capacity; ++e)
                if (g->varMap->entries[e].hash != 0 && g->varMap->entries[e].key >= 0)
                    write(g->varMap->entries[e].key, g->varMap->entries[e].value);
        }
    }
    count.Finish(n);
}

void Debug_WriteCallStack(IBuffer* b, bool flag)
{
    if (!flag)
    {
        U32(b, INVALID_INDEX);
        return;
    }
    // The running body's arguments come first, ahead of the count. Its code address, position,
    // self and locals are not repeated here, because Debug_WriteVMState has already written them.
    WriteArguments(b, VM_Arguments, VM_ArgumentCount);
    CountPatch count(b);
    uint32_t n = 0;
    for (const VMFrame* f = VM_CurrentFrame; f; f = f->outer)
    {
        // The current frame's running body is skipped for that reason, but the bodies that called
        // it within the frame are still written below.
        if (f != VM_CurrentFrame)
        {
            U64(b, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(f->code)));
            U32(b, static_cast<uint32_t>(f->position));
            U32(b, IdOf(f->self));
            U32(b, IdOf(f->other));
            WriteArguments(b, f->arguments, f->argumentCount);
            Debug_WriteLocals(b, f->locals, true, 200000);
            ++n;
        }
        const uint8_t* top = f->stackBlock + f->stackSize;
        const uint8_t* record = f->callRecord;
        // At most 100 callers are sent for each frame, so a deep recursion cannot swell the reply.
        // The count is patched at the end and covers just those written.
        int32_t most = f->callDepth < 100 ? f->callDepth : 100;
        for (int32_t k = 0; record && k < most; ++k)
        {
            if (record < f->stackBlock || record + sizeof(VMCallRecord) > top) break;
            VMCallRecord r;
            std::memcpy(&r, record, sizeof r);
            if (!r.callerBuffer) break;
            // Same field order as for a frame above: code address, position, self, other,
            // arguments, locals. The reader cannot tell the two sources apart, so a change to one
            // must be made to the other.
            U64(b, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(r.callerBuffer->words)));
            U32(b, static_cast<uint32_t>(r.callerPosition));
            U32(b, IdOf(r.callerSelf));
            U32(b, IdOf(r.callerOther));
            // The caller's own arguments are those its frame held before this call.
            const ScriptValue* arguments =
                r.previousArgumentsOffset < 0 ? nullptr : reinterpret_cast<const ScriptValue*>(top - r.previousArgumentsOffset);
            // A negative offset gives a null pointer, and the count is then sent as 0.
            WriteArguments(b, arguments, arguments ? r.previousArgumentCount : 0);
            Debug_WriteLocals(b, r.callerLocals, true, 200000);
            ++n;
            record = r.callerRecordOffset < 0 ? nullptr : top - r.callerRecordOffset;
        }
    }
    count.Finish(n);
}

void Debug_WriteRenderState(IBuffer* b, bool flag)
{
    if (!flag)
    {
        U32(b, 0);
        return;
    }
    constexpr int WORDS = 35;
    // The count is 38: the block of 35 states and the three words after it. It is written ahead,
    // so the block must be exactly 35 words long.
    U32(b, WORDS + 3);
    GR_RenderState_WriteToBuffer(b); // the requested render states 1 to 35
    U32(b, GR_GetDrawColour());
    U32(b, static_cast<uint32_t>(GR_GetDrawAlphaByte()));
    U32(b, 0); // no state flag is kept beside the block
}

namespace
{
// An instance as the debugger sees self and other: an object value while the collector
// runs, else its id (0 for none).
void WriteInstanceRef(IBuffer* b, CInstance* instance)
{
    // The two forms differ in size: an object value takes 12 bytes, an id 4. A null instance
    // becomes an undefined value, which is its kind word alone.
    if (GC_Enabled)
    {
        ScriptValue v;
        v.ptr = instance;
        v.flags = 0;
        v.kind = static_cast<uint32_t>(instance ? ValueKind::Object : ValueKind::Undefined);
        Debug_WriteValue(&v, b);
    }
    else
    {
        U32(b, IdOf(instance));
    }
}

// What both forms of the state end with.
void WriteCommonTail(IBuffer* b, uint32_t flags)
{
    // The order is the format. Bit 8 asks for the globals, 1 for the instance list, 2 for the
    // render state and 4 for the instance ids; a part that was not asked for is still called so
    // that it can write its own empty form.
    Debug_WriteGlobals(b, (flags & 8) != 0);
    Debug_WritePendingOutput(b);
    Debug_WriteDSCounts(b);
    Debug_WriteInstanceList(b, (flags & 1) != 0);
    Debug_WriteRenderState(b, (flags & 2) != 0);
    Debug_WriteInstanceIds(b, (flags & 4) != 0);
    Debug_WriteLastText(b); // the report of the error the game is held at, once
}
} // namespace

// Writes the running frame and then the common tail. Besides the bits of the tail, 16 asks for the
// locals, 32 for self's full record and 64 for the call stack.
void Debug_WriteVMState(IBuffer* b, uint32_t flags)
{
    if (const VMFrame* f = VM_CurrentFrame)
    {
        U64(b, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(f->code)));
        U32(b, static_cast<uint32_t>(f->position));
        WriteInstanceRef(b, f->self);
        WriteInstanceRef(b, f->other);
        Debug_WriteLocals(b, f->locals, (flags & 16) != 0, 200000);
        // A word of 1 or 0 tells whether an instance record follows. A script object as self gives
        // 0, since Debug_WriteInstance reads fields that only an instance has.
        if ((flags & 32) && IsInstance(f->self))
        {
            U32(b, 1);
            Debug_WriteInstance(b, f->self);
        }
        else
        {
            U32(b, 0);
        }
        Debug_WriteCallStack(b, (flags & 64) != 0);
    }
    else
    {
        // All ones in the place of the code address means that nothing is running; the tail
        // follows at once.
        U64(b, ~0ull);
    }
    WriteCommonTail(b, flags);
}

void Debug_WriteVMStateNoFrame(IBuffer* b, uint32_t flags)
{
    // Starts directly with the globals, with no code address or marker ahead of them, and looks at
    // bits 8 and 1 only.
    Debug_WriteGlobals(b, (flags & 8) != 0);
    Debug_WriteDSCounts(b);
    Debug_WriteInstanceList(b, (flags & 1) != 0);
}

// ---- Setters ---------------------------------------------------------------------------------

bool Debug_SetDSListValue(int32_t list, int32_t position, const ScriptValue* value)
{
    // Returns false without changing anything when the list or the position does not exist; the
    // other setters do the same.
    ScriptValue* slot = ListEntry(list, position);
    if (!slot) return false;
    Store(slot, value);
    return true;
}

bool Debug_SetDSMapValue(int32_t map, int32_t n, const ScriptValue* value)
{
    DsMutexGuard lock;
    CDS_Map* m = DsMap_Get(map);
    if (!m || n < 0 || n >= m->Size()) return false;
    // Entry n is counted in the order of ForEach, which is also the order Debug_WriteDSMap sends,
    // so a position taken from that reply fits as long as the map has not changed since.
    int32_t seen = 0;
    ScriptValue* slot = nullptr;
    m->ForEach([&](const CDS_MapEntry* e) {
        // The walk hands out const entries, hence the cast. Only the value is replaced; the key is
        // what the entry is found by and must stay.
        if (seen++ == n) slot = const_cast<ScriptValue*>(&e->value);
    });
    if (!slot) return false;
    Store(slot, value);
    return true;
}

bool Debug_SetDSGridValue(int32_t grid, int32_t column, int32_t row, const ScriptValue* value)
{
    CDS_Grid* g = DsGrid_Get(grid);
    if (!g || !g->Inside(column, row)) return false;
    Store(g->Cell(column, row), value);
    return true;
}

// Entry n of a priority queue is its pair n; of a queue the n-th element from the head; of a
// stack the n-th from the top: the order the writers above send them in.
bool Debug_SetDSPriorityValue(int32_t index, int32_t n, const ScriptValue* value)
{
    CDS_Priority* p = DsPriority_Get(index);
    if (!p || n < 0 || n >= p->Size()) return false;
    Store(p->ValueAt(n), value);
    return true;
}
bool Debug_SetDSQueueValue(int32_t index, int32_t n, const ScriptValue* value)
{
    CDS_Queue* q = DsQueue_Get(index);
    if (!q || n < 0 || n >= q->Size()) return false;
    // As in Debug_WriteDSQueue: head 7 and n 2 give slot 9.
    Store(q->Slot(q->HeadIndex() + n), value);
    return true;
}
bool Debug_SetDSStackValue(int32_t index, int32_t n, const ScriptValue* value)
{
    CDS_Stack* s = DsStack_Get(index);
    if (!s || n < 0 || n >= s->Size()) return false;
    // With 10 items, n 0 is item 9, the top.
    Store(s->Item(s->Size() - 1 - n), value);
    return true;
}

// ---- Breakpoints -----------------------------------------------------------------------------

void Debug_SetBreakpoint(uint32_t* address, int32_t conditionSize, const uint8_t* condition)
{
    // A second breakpoint on one address is ignored. Its word may already be DEBUG_BREAK_WORD, and
    // saving that would lose the real instruction. To change a condition, clear the breakpoint
    // first.
    if (!address || Debug_FindBreakpoint(address)) return;
    for (BreakpointSlot& slot : DebugBreakpoints)
        if (!slot.address)
        {
            // The word is saved here but the code is not changed; Debug_ApplyBreakpoints does
            // that. The first free slot is used, and with none free the request has no effect.
            slot = BreakpointSlot{*address, address, conditionSize, condition};
            return;
        }
}

void Debug_ClearBreakpoint(uint32_t* address)
{
    // This frees the slot, and the saved word goes with it. The code itself is not touched, so if
    // break words are in place, Debug_RestoreBreakpointWords has to run first.
    if (BreakpointSlot* slot = Debug_FindBreakpoint(address)) *slot = BreakpointSlot{};
}

void Debug_ClearAllBreakpoints()
{
    // The same order applies as for a single breakpoint: restore the words before the slots are
    // emptied.
    for (BreakpointSlot& slot : DebugBreakpoints)
        slot = BreakpointSlot{};
}

BreakpointSlot* Debug_FindBreakpoint(const uint32_t* address)
{
    // Free slots have a null address, so a null argument would otherwise match the first of them.
    if (!address) return nullptr;
    for (BreakpointSlot& slot : DebugBreakpoints)
        if (slot.address == address) return &slot;
    return nullptr;
}

void Debug_ApplyBreakpoints()
{
    // With no debugger connected the code keeps its own words and runs without stopping.
    if (!Debug_IsConnected()) return;
    for (BreakpointSlot& slot : DebugBreakpoints)
        if (slot.address) *slot.address = DEBUG_BREAK_WORD;
}

void Debug_RestoreBreakpointWords()
{
    // The slots stay filled, so Debug_ApplyBreakpoints can put the break words back later. Calling
    // this twice just writes the same words again.
    for (BreakpointSlot& slot : DebugBreakpoints)
        if (slot.address) *slot.address = slot.savedWord;
}
