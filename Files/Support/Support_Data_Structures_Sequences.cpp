// Support_Data_Structures_Sequences: the queue, the stack and the priority queue of values,
// with their growth and removal rules and their text forms.
#include "Files/Support/Support_Data_Structures_Sequences.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "Files/Code/Code_Object.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Data_Structures_Grid.h"
#include "Files/Support/Support_Stream.h"
#include "Platform/MemoryManager.h"

#define SEQ_FILE "Files\\Support\\Support_Data_Structures_Sequences"

namespace
{
// Containers grow by this many slots past their count (or the queue's tail).
constexpr int32_t GROWTH = 16;

inline void ReleaseSlot(ScriptValue* slot)
{
    slot->kind &= ~DS_MARKS_MASK;
    ScriptValue_Release(slot);
}

inline void StoreCopy(ScriptValue* slot, const ScriptValue* value)
{
    ReleaseSlot(slot);
    if (DsSequence_HoldsNothing(value->kind))
        *slot = *value;
    else
        ScriptValue::CopyConstruct(slot, value);
}

inline bool IsCollected(const ScriptValue* v)
{
    return v->Is(ValueKind::Object) || v->Is(ValueKind::Accessor);
}

// Hands the collector the objects that the first `count` slots refer to.
void CollectRange(const ScriptValue* items, int32_t count, GCObjectList* list)
{
    for (int32_t i = 0; i < count; ++i)
        if (IsCollected(&items[i])) GC_PushValueObject(&items[i], list);
}

// Marks the objects that the first `count` slots refer to.
void MarkRange(const ScriptValue* items, int32_t count, uint32_t* bits, int32_t bitCount)
{
    for (int32_t i = 0; i < count; ++i)
        if (IsCollected(&items[i])) GC_MarkValue(&items[i], bits, bitCount);
}

// The block grown to hold `slots` values; the slots from `from` up are zero bytes (real 0).
// The memory manager clears every byte past the old block's, and the containers never write
// past their `from` slots, so those bytes are zero already. Unless `clear`, the new slots
// are left unwritten (the queue writes them itself).
ScriptValue* GrowBlock(ScriptValue* block, int32_t from, int32_t slots, int line, bool clear = true)
{
    (void)from;
    const size_t bytes = sizeof(ScriptValue) * static_cast<size_t>(slots);
    return static_cast<ScriptValue*>(clear ? MemoryManager::Realloc(block, bytes, SEQ_FILE, line)
                                           : MemoryManager::ReallocUncleared(block, bytes, SEQ_FILE, line));
}

// The block size for at least `slots` slots: grown geometrically, so that growing a
// container's capacity 16 slots at a time costs constant time per insertion.
int32_t BlockSlots(int32_t allocated, int32_t slots)
{
    const int64_t doubled = 2 * static_cast<int64_t>(allocated);
    const int64_t want = doubled > slots ? doubled : slots;
    return static_cast<int32_t>(want < std::numeric_limits<int32_t>::max() ? want : std::numeric_limits<int32_t>::max());
}

// Releases slots [from, to) and leaves them undefined.
void ReleaseRange(ScriptValue* items, int32_t from, int32_t to)
{
    for (int32_t i = from; i < to; ++i)
    {
        ReleaseSlot(&items[i]);
        ScriptValue_SetUndefined(&items[i]);
    }
}

// Grows a block of `*allocated` slots to hold at least `slots`; false when memory runs out.
bool EnsureBlock(ScriptValue** items, int32_t* allocated, int32_t slots, int line, bool clear = true)
{
    if (slots <= *allocated) return true;
    const int32_t block = BlockSlots(*allocated, slots);
    ScriptValue* grown = GrowBlock(*items, *allocated, block, line, clear);
    if (!grown) return false;
    *items = grown;
    *allocated = block;
    return true;
}

// Copies a source's first `slots` slots over the block's; the slots above them hold nothing.
void CopySlots(ScriptValue* items, int32_t allocated, const ScriptValue* source, int32_t slots)
{
    ReleaseRange(items, slots, allocated);
    for (int32_t i = 0; i < slots; ++i)
        StoreCopy(&items[i], &source[i]);
}

// The stream of a text, or false when its header is neither of the two.
bool OpenText(CStream* stream, const char* text, int32_t current, int32_t old, bool legacy, DsReadMode* mode)
{
    if (!text) return false;
    stream->FromHexText(text);
    const int32_t header = stream->ReadInt32();
    if (header != current && header != old) return false;
    *mode = legacy ? DsReadMode::Legacy : (header == old ? DsReadMode::Old : DsReadMode::Current);
    return true;
}

// Whether count values (of at least 4 bytes each) can follow in the stream.
bool ValuesFit(int64_t count, const CStream& stream)
{
    return count >= 0 && count <= stream.Remaining() / 4;
}

// Reads count values into a new zeroed block; null (nothing kept) when the text fails.
ScriptValue* ReadValues(CStream* stream, int32_t count, DsReadMode mode, int line)
{
    if (count == 0) return nullptr;
    ScriptValue* items = GrowBlock(nullptr, 0, count, line);
    if (!items) return nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        if (!Ds_ReadValue(&items[i], stream, mode))
        {
            ReleaseRange(items, 0, i + 1);
            MemoryManager::Free(items);
            return nullptr;
        }
    }
    return items;
}
} // namespace

// ---- The queue --------------------------------------------------------------------------------

CDS_Queue::CDS_Queue()
{
    Clear();
}

CDS_Queue::~CDS_Queue()
{
    if (DsQueue_Last.queue == this) DsQueue_ForgetLast();
    // As Clear, without making the slots of the freed storage undefined first.
    if (m_mayOwn)
        for (int32_t i = 0, written = Written(); i < written; ++i)
            if (m_items[i].IsOwningKind()) ReleaseSlot(&m_items[i]);
    MemoryManager::Free(m_items);
}

bool CDS_Queue::Reserve(int32_t slots)
{
    if (!EnsureBlock(&m_items, &m_allocated, slots, 110, false)) return false;
    if (slots > m_capacity) m_capacity = slots;
    SetPlainRoom();
    return true;
}

void CDS_Queue::WriteUpTo(int32_t slots)
{
    const int32_t from = Written();
    if (slots <= from)
    {
        m_written = from;
        return;
    }
    std::memset(static_cast<void*>(m_items + from), 0,
                sizeof(ScriptValue) * static_cast<size_t>(slots - from));
    m_written = slots;
}

void CDS_Queue::EnqueueSlow(const ScriptValue* value)
{
    if (m_tail >= m_capacity)
    {
        if (m_tail > std::numeric_limits<int32_t>::max() - GROWTH_STEP) return;
        // Within the block the capacity's step is the whole growth.
        const int32_t slots = m_tail + GROWTH_STEP;
        if (slots <= m_allocated)
        {
            m_capacity = slots;
            SetPlainRoom();
        }
        else if (!Reserve(slots))
            return;
        // A queue whose slots may hold references reads each slot it stores into.
        if (m_mayOwn) WriteUpTo(m_capacity);
        // Room now: a number into a queue whose slots hold no reference is stored without
        // reading the new slot first, as the common case does (that slot's line is rarely in
        // the cache, and this path runs once every 16 insertions of a growing queue).
        if (EnqueuePlain(value)) return;
    }
    if (!m_mayOwn && !DsSequence_HoldsNothing(value->kind))
    {
        WriteUpTo(m_capacity);
        m_mayOwn = true;
        SetPlainRoom();
    }
    StoreCopy(&m_items[m_tail], value);
    ++m_tail;
}

void CDS_Queue::Compact() noexcept
{
    // The remaining elements move back to slot 0; the taken slot lies above them all.
    const int32_t size = m_tail - m_head;
    m_written = Written(); // the slots the tail leaves behind keep their values
    if (!m_mayOwn)
    {
        // No slot holds a reference: each value moves as its 16 bytes, all in one copy.
        std::memmove(static_cast<void*>(m_items), m_items + m_head, sizeof(ScriptValue) * static_cast<size_t>(size));
        m_tail = size;
        m_head = 0;
        return;
    }
    for (int32_t i = 0; i < size; ++i)
    {
        ScriptValue* slot = &m_items[i];
        const ScriptValue* value = &m_items[m_head + i];
        if (!slot->IsOwningKind() && DsSequence_HoldsNothing(value->kind))
        {
            // Nothing to release and nothing to reference: the 16 bytes alone.
            slot->i64 = value->i64;
            slot->flags = value->flags;
            slot->kind = value->kind;
        }
        else
            StoreCopy(slot, value);
    }
    m_tail = size;
    m_head = 0;
}

ScriptValue* CDS_Queue::Head()
{
    return m_head == m_tail ? nullptr : &m_items[m_head];
}

ScriptValue* CDS_Queue::Tail()
{
    return m_head == m_tail ? nullptr : &m_items[m_tail - 1];
}

void CDS_Queue::Clear()
{
    WriteUpTo(m_allocated);
    m_tail = m_head = 0;
    ReleaseRange(m_items, 0, m_allocated);
    m_capacity = 0;
    m_mayOwn = false;
    SetPlainRoom();
}

void CDS_Queue::Assign(const CDS_Queue* source)
{
    if (!source)
    {
        Clear();
        return;
    }
    if (source == this) return;
    if (!Reserve(source->m_capacity)) return;
    WriteUpTo(m_allocated);
    const int32_t written = std::min(source->Written(), source->m_capacity);
    CopySlots(m_items, m_allocated, source->m_items, written);
    // The source's slots never written hold real 0, as its text shows them.
    if (source->m_capacity > written)
        std::memset(static_cast<void*>(m_items + written), 0,
                    sizeof(ScriptValue) * static_cast<size_t>(source->m_capacity - written));
    m_mayOwn = m_mayOwn || source->m_mayOwn;
    m_capacity = source->m_capacity;
    SetPlainRoom();
    m_tail = source->m_tail;
    m_head = source->m_head;
}

void CDS_Queue::WriteToString(char** out) const
{
    CStream stream(0);
    stream.WriteInt32(202);
    stream.WriteInt32(m_tail);
    stream.WriteInt32(m_head);
    stream.WriteInt32(m_capacity);
    const int32_t written = std::min(Written(), m_capacity);
    for (int32_t i = 0; i < written; ++i)
        Ds_WriteValue(&stream, &m_items[i]);
    // The slots never written read as real 0.
    ScriptValue zero;
    ScriptValue_SetReal(&zero, 0.0);
    for (int32_t i = written; i < m_capacity; ++i)
        Ds_WriteValue(&stream, &zero);
    stream.ToHexText(out);
}

bool CDS_Queue::ReadFromString(const char* text, bool legacy)
{
    CStream stream(0);
    DsReadMode mode;
    if (!OpenText(&stream, text, 202, 201, legacy, &mode)) return false;
    const int32_t tail = stream.ReadInt32(), head = stream.ReadInt32(), capacity = stream.ReadInt32();
    if (head < 0 || head > tail || tail > capacity || !ValuesFit(capacity, stream)) return false;
    ScriptValue* items = ReadValues(&stream, capacity, mode, 215);
    if (capacity > 0 && !items) return false;
    Clear();
    MemoryManager::Free(m_items);
    m_items = items;
    m_allocated = m_capacity = m_written = capacity;
    m_tail = tail;
    m_head = head;
    m_mayOwn = true; // the text may hold values of any kind
    SetPlainRoom();
    return true;
}

// The slots never written hold real 0, which refers to nothing.
void CDS_Queue::CollectGCRefs(GCObjectList* list) const
{
    CollectRange(m_items, std::min(Written(), m_capacity), list);
}

void CDS_Queue::MarkGCRefs(uint32_t* bits, int32_t bitCount) const
{
    MarkRange(m_items, std::min(Written(), m_capacity), bits, bitCount);
}

// ---- The stack --------------------------------------------------------------------------------

CDS_Stack::CDS_Stack()
{
    Clear();
}

CDS_Stack::~CDS_Stack()
{
    Clear();
}

bool CDS_Stack::Reserve(int32_t slots)
{
    if (slots <= m_capacity) return true;
    if (!EnsureBlock(&m_items, &m_allocated, slots, 260)) return false;
    m_capacity = slots;
    return true;
}

void CDS_Stack::Push(const ScriptValue* value)
{
    if (m_count >= m_capacity)
    {
        if (m_count > std::numeric_limits<int32_t>::max() - GROWTH || !Reserve(m_count + GROWTH)) return;
    }
    StoreCopy(&m_items[m_count], value);
    ++m_count;
}

ScriptValue* CDS_Stack::Pop()
{
    if (m_count == 0) return nullptr;
    --m_count;
    return &m_items[m_count];
}

ScriptValue* CDS_Stack::Top()
{
    return m_count == 0 ? nullptr : &m_items[m_count - 1];
}

void CDS_Stack::Clear()
{
    ReleaseRange(m_items, 0, m_allocated);
    m_count = m_capacity = m_allocated = 0;
    MemoryManager::Free(m_items);
    m_items = nullptr;
}

void CDS_Stack::Assign(const CDS_Stack* source)
{
    if (!source)
    {
        Clear();
        return;
    }
    if (source == this) return;
    if (!Reserve(source->m_capacity)) return;
    CopySlots(m_items, m_allocated, source->m_items, source->m_capacity);
    m_capacity = source->m_capacity;
    m_count = source->m_count;
}

void CDS_Stack::WriteToString(char** out) const
{
    CStream stream(0);
    stream.WriteInt32(102);
    stream.WriteInt32(m_count);
    for (int32_t i = 0; i < m_count; ++i)
        Ds_WriteValue(&stream, &m_items[i]);
    stream.ToHexText(out);
}

bool CDS_Stack::ReadFromString(const char* text, bool legacy)
{
    CStream stream(0);
    DsReadMode mode;
    if (!OpenText(&stream, text, 102, 101, legacy, &mode)) return false;
    const int32_t count = stream.ReadInt32();
    if (!ValuesFit(count, stream)) return false;
    ScriptValue* items = ReadValues(&stream, count, mode, 330);
    if (count > 0 && !items) return false;
    Clear();
    m_items = items;
    m_count = m_capacity = m_allocated = count;
    return true;
}

void CDS_Stack::CollectGCRefs(GCObjectList* list) const
{
    CollectRange(m_items, m_count, list);
}

void CDS_Stack::MarkGCRefs(uint32_t* bits, int32_t bitCount) const
{
    MarkRange(m_items, m_count, bits, bitCount);
}

// ---- The priority queue -----------------------------------------------------------------------

CDS_Priority::CDS_Priority()
{
    Clear();
}

CDS_Priority::~CDS_Priority()
{
    Clear();
}

bool CDS_Priority::Reserve(int32_t slots)
{
    if (slots > m_allocated)
    {
        const int32_t block = BlockSlots(m_allocated, slots);
        ScriptValue* values = GrowBlock(m_values, m_allocated, block, 380);
        if (!values) return false;
        m_values = values;
        ScriptValue* priorities = GrowBlock(m_priorities, m_allocated, block, 387);
        if (!priorities) return false;
        m_priorities = priorities;
        m_allocated = block;
    }
    if (slots > m_valueCapacity) m_valueCapacity = slots;
    if (slots > m_priorityCapacity) m_priorityCapacity = slots;
    return true;
}

void CDS_Priority::Add(const ScriptValue* value, const ScriptValue* priority)
{
    if (m_count >= m_valueCapacity || m_count >= m_priorityCapacity)
    {
        if (m_count > std::numeric_limits<int32_t>::max() - GROWTH || !Reserve(m_count + GROWTH)) return;
    }
    StoreCopy(&m_values[m_count], value);
    StoreCopy(&m_priorities[m_count], priority);
    ++m_count;
}

int32_t CDS_Priority::Select(bool maximum) const
{
    int32_t best = 0;
    for (int32_t i = 1; i < m_count; ++i)
    {
        const int c = Ds_Compare(&m_priorities[i], &m_priorities[best]);
        if (maximum ? c > 0 : c < 0) best = i;
    }
    return best;
}

int32_t CDS_Priority::FindValue(const ScriptValue* value) const
{
    for (int32_t i = 0; i < m_count; ++i)
        if (Ds_Compare(&m_values[i], value) == 0) return i;
    return -1;
}

ScriptValue* CDS_Priority::FindMax()
{
    return m_count == 0 ? nullptr : &m_values[Select(true)];
}

ScriptValue* CDS_Priority::FindMin()
{
    return m_count == 0 ? nullptr : &m_values[Select(false)];
}

ScriptValue* CDS_Priority::FindPriority(const ScriptValue* value)
{
    const int32_t i = FindValue(value);
    return i < 0 ? nullptr : &m_priorities[i];
}

void CDS_Priority::ChangePriority(const ScriptValue* value, const ScriptValue* priority)
{
    const int32_t i = FindValue(value);
    if (i >= 0) StoreCopy(&m_priorities[i], priority);
}

void CDS_Priority::DeleteAt(int32_t i, ScriptValue* out)
{
    if (out) ScriptValue::CopyConstruct(out, &m_values[i]);
    ReleaseSlot(&m_values[i]);
    ReleaseSlot(&m_priorities[i]);
    const int32_t last = m_count - 1;
    // The last pair moves into the hole as raw bytes; its old slots keep no reference.
    m_values[i] = m_values[last];
    m_priorities[i] = m_priorities[last];
    // The last slots are emptied (the hole itself when it was the last pair).
    ScriptValue_SetReal(&m_values[last], 0.0);
    ScriptValue_SetReal(&m_priorities[last], 0.0);
    --m_count;
}

// The pair of the highest (or the lowest) priority removed, its value into out.
void CDS_Priority::DeleteSelected(bool maximum, ScriptValue* out)
{
    ScriptValue_Release(out);
    ScriptValue_SetReal(out, 0.0);
    if (m_count == 0) return;
    DeleteAt(Select(maximum), out);
}

void CDS_Priority::DeleteMax(ScriptValue* out)
{
    DeleteSelected(true, out);
}

void CDS_Priority::DeleteMin(ScriptValue* out)
{
    DeleteSelected(false, out);
}

void CDS_Priority::DeleteValue(const ScriptValue* value)
{
    const int32_t i = FindValue(value);
    if (i >= 0) DeleteAt(i, nullptr);
}

void CDS_Priority::Clear()
{
    m_count = 0;
    ReleaseRange(m_values, 0, m_allocated);
    MemoryManager::Free(m_values);
    m_values = nullptr;
    m_valueCapacity = 0;
    ReleaseRange(m_priorities, 0, m_allocated);
    MemoryManager::Free(m_priorities);
    m_priorities = nullptr;
    m_priorityCapacity = 0;
    m_allocated = 0;
}

void CDS_Priority::Assign(const CDS_Priority* source)
{
    if (!source)
    {
        Clear();
        return;
    }
    if (source == this) return;
    const int32_t slots = std::max(source->m_valueCapacity, source->m_priorityCapacity);
    if (!Reserve(slots)) return;
    m_count = source->m_count;
    // Slots above the source's capacities hold nothing afterwards.
    for (int32_t i = 0; i < m_allocated; ++i)
    {
        if (i < source->m_valueCapacity)
            StoreCopy(&m_values[i], &source->m_values[i]);
        else
            ReleaseRange(m_values, i, i + 1);
        if (i < source->m_priorityCapacity)
            StoreCopy(&m_priorities[i], &source->m_priorities[i]);
        else
            ReleaseRange(m_priorities, i, i + 1);
    }
    m_valueCapacity = source->m_valueCapacity;
    m_priorityCapacity = source->m_priorityCapacity;
}

void CDS_Priority::WriteToString(char** out) const
{
    CStream stream(0);
    stream.WriteInt32(502);
    stream.WriteInt32(m_count);
    for (int32_t i = 0; i < m_count; ++i)
        Ds_WriteValue(&stream, &m_priorities[i]);
    for (int32_t i = 0; i < m_count; ++i)
        Ds_WriteValue(&stream, &m_values[i]);
    stream.ToHexText(out);
}

bool CDS_Priority::ReadFromString(const char* text, bool legacy)
{
    CStream stream(0);
    DsReadMode mode;
    if (!OpenText(&stream, text, 502, 501, legacy, &mode)) return false;
    const int32_t count = stream.ReadInt32();
    if (!ValuesFit(2 * static_cast<int64_t>(count), stream)) return false;
    ScriptValue* priorities = ReadValues(&stream, count, mode, 500);
    if (count > 0 && !priorities) return false;
    ScriptValue* values = ReadValues(&stream, count, mode, 502);
    if (count > 0 && !values)
    {
        ReleaseRange(priorities, 0, count);
        MemoryManager::Free(priorities);
        return false;
    }
    Clear();
    m_values = values;
    m_priorities = priorities;
    m_count = m_valueCapacity = m_priorityCapacity = m_allocated = count;
    return true;
}

void CDS_Priority::CollectGCRefs(GCObjectList* list) const
{
    CollectRange(m_values, m_valueCapacity, list);
    CollectRange(m_priorities, m_priorityCapacity, list);
}

void CDS_Priority::MarkGCRefs(uint32_t* bits, int32_t bitCount) const
{
    MarkRange(m_values, m_valueCapacity, bits, bitCount);
    MarkRange(m_priorities, m_priorityCapacity, bits, bitCount);
}

// ---- Tables -------------------------------------------------------------------------------------

namespace
{
// The queue the record names when it names none: no room and no elements, so that the
// built-ins' inline paths send what meets it to the general path. Built before the record's
// first use (below), never destroyed.
alignas(CDS_Queue) unsigned char s_noQueueStorage[sizeof(CDS_Queue)];
CDS_Queue* const s_noQueue = new (s_noQueueStorage) CDS_Queue();
// A NaN's bits: a NaN id names no queue.
constexpr uint64_t NO_QUEUE_ID_BITS = 0x7ff8deadbeef0000ull;
} // namespace

DsQueueLastAccess DsQueue_Last = {NO_QUEUE_ID_BITS, s_noQueue};

void DsQueue_ForgetLast()
{
    DsQueue_Last.idBits = NO_QUEUE_ID_BITS;
    DsQueue_Last.queue = s_noQueue;
}

CDS_Queue* DsQueue_Get(int32_t id)
{
    return static_cast<CDS_Queue*>(DsTable_Get(DsTable_ForKind(DS_TYPE_QUEUE), id));
}

CDS_Stack* DsStack_Get(int32_t id)
{
    return static_cast<CDS_Stack*>(DsTable_Get(DsTable_ForKind(DS_TYPE_STACK), id));
}

CDS_Priority* DsPriority_Get(int32_t id)
{
    return static_cast<CDS_Priority*>(DsTable_Get(DsTable_ForKind(DS_TYPE_PRIORITY), id));
}

// ---- Every container of the four kinds ----------------------------------------------------------

namespace
{
template <typename T> void DestroyAll(int32_t kind)
{
    DsTable* table = DsTable_ForKind(kind);
    for (int32_t id = 0; id < table->used; ++id)
    {
        // The slot is emptied before the container goes.
        auto* container = static_cast<T*>(table->slots[id]);
        DsTable_ClearSlot(table, id);
        delete container;
    }
}

template <typename T> void MarkAll(int32_t kind, uint32_t* bits, int32_t bitCount)
{
    const DsTable* table = DsTable_ForKind(kind);
    for (int32_t id = 0; id < table->used; ++id)
        if (const auto* container = static_cast<const T*>(table->slots[id])) container->MarkGCRefs(bits, bitCount);
}
} // namespace

void DsOtherKinds_FreeAllContainers()
{
    DestroyAll<CDS_Stack>(DS_TYPE_STACK);
    DestroyAll<CDS_Queue>(DS_TYPE_QUEUE);
    DestroyAll<CDS_Grid>(DS_TYPE_GRID);
    DestroyAll<CDS_Priority>(DS_TYPE_PRIORITY);
}

void DsOtherKinds_MarkAllContainers(uint32_t* bits, int32_t bitCount)
{
    MarkAll<CDS_Stack>(DS_TYPE_STACK, bits, bitCount);
    MarkAll<CDS_Queue>(DS_TYPE_QUEUE, bits, bitCount);
    MarkAll<CDS_Grid>(DS_TYPE_GRID, bits, bitCount);
    MarkAll<CDS_Priority>(DS_TYPE_PRIORITY, bits, bitCount);
}
