// Support_Data_Structures_Sequences: the queue, the stack and the priority queue of values,
// with their growth and removal rules and their text forms.
#pragma once

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Files/Code/Code_Main.h"

struct GCObjectList;

// Numbers, bools and undefined hold no reference: their copy is the 16 bytes (the kind
// compared whole, so a value with marks is not one of them).
inline bool DsSequence_HoldsNothing(uint32_t kind)
{
    // A real, the most common, with one compare.
    if (kind == static_cast<uint32_t>(ValueKind::Real)) [[likely]]
        return true;
    return kind < 32 && ((1u << kind) & 0x24a1u) != 0; // kinds 0, 5, 7, 10 and 13
}

// First in, first out. Elements are slots head .. tail - 1; the storage does not wrap.
class CDS_Queue
{
  public:
    CDS_Queue();
    virtual ~CDS_Queue();
    CDS_Queue(const CDS_Queue&) = delete;
    CDS_Queue& operator=(const CDS_Queue&) = delete;

    // A number, bool or undefined into a slot holding no reference is the 16 bytes alone;
    // growth and values with references take the general path. While no slot can hold a
    // reference (m_mayOwn), the slot is not read: it is often not in the cache yet.
    void Enqueue(const ScriptValue* value)
    {
        if (!EnqueuePlain(value) && !EnqueueStepPlain(value)) EnqueueSlow(value);
    }
    // That common case alone: false, with nothing changed, for every other one.
    bool EnqueuePlain(const ScriptValue* value)
    {
        return DsSequence_HoldsNothing(value->kind) && EnqueueHoldingNothing(value);
    }
    // EnqueuePlain for a value the caller has found to hold nothing; `whole` as PutPlain's.
    template <bool whole = false> bool EnqueueHoldingNothing(const ScriptValue* value)
    {
        // The tail is read once and written back after the slot (PutPlain): the slot's store
        // may alias any field, so a tail read after it would wait for the last call's store
        // of it (but for the built-in's, which goes up in place).
        const int32_t tail = m_tail;
        if (tail < m_plainRoom || (m_mayOwn && tail < m_capacity && !m_items[static_cast<uint32_t>(tail)].IsOwningKind()))
        {
            PutPlain<whole>(tail, value);
            return true;
        }
        return false;
    }
    // The capacity's step (16 past the tail) within the block, for a number into a queue
    // whose slots hold no reference, in line: a growing queue takes it every 16 insertions.
    // False, with nothing changed, for every other case.
    bool EnqueueStepPlain(const ScriptValue* value)
    {
        const int32_t tail = m_tail;
        if (tail >= m_capacity && tail <= m_allocated - GROWTH_STEP && !m_mayOwn &&
            DsSequence_HoldsNothing(value->kind))
        {
            m_capacity = m_plainRoom = tail + GROWTH_STEP;
            PutPlain(tail, value);
            return true;
        }
        return false;
    }
    // The slot of the first element, which leaves the queue; null when empty. The slot
    // keeps its value until a later insertion or Clear.
    ScriptValue* Dequeue()
    {
        const int32_t head = m_head, tail = m_tail;
        if (head == tail) return nullptr;
        ScriptValue* taken = &m_items[head];
        m_head = head + 1;
        // The rule tested on the values just read and written.
        if (CompactDueAt(head + 1, tail)) Compact();
        return taken;
    }
    // Dequeue in two steps, for a caller that reads the taken slot in between: the slot of
    // the first element, at the head the caller read (HeadIndex(), below the tail), the head
    // moved past it; then the compaction that may be due (it never moves the taken slot).
    ScriptValue* TakeHeadAt(int32_t head)
    {
        m_head = head + 1;
        // The head is never negative: its slot without a sign extension.
        return &m_items[static_cast<uint32_t>(head)];
    }
    void CompactIfDue()
    {
        if (CompactDue()) Compact();
    }
    // The compaction, when due for the head and tail given (those the caller read and wrote).
    void CompactIfDueAt(int32_t head, int32_t tail)
    {
        if (CompactDueAt(head, tail)) [[unlikely]]
            Compact();
    }
    // Whether the compaction is due: the head past 16 and past half the tail.
    bool CompactDue() const { return CompactDueAt(m_head, m_tail); }
    static bool CompactDueAt(int32_t head, int32_t tail)
    {
        // The tail is never negative: its half by a shift.
        return head > 16 && head > static_cast<int32_t>(static_cast<uint32_t>(tail) >> 1);
    }
    ScriptValue* Head();
    ScriptValue* Tail();
    int32_t Size() const { return m_tail - m_head; }
    bool Empty() const { return m_head == m_tail; }
    void Clear();
    void Assign(const CDS_Queue* source);
    bool ReadFromString(const char* text, bool legacy);
    void WriteToString(char** out) const;
    void CollectGCRefs(GCObjectList* list) const;
    void MarkGCRefs(uint32_t* bits, int32_t bitCount) const;

    int32_t HeadIndex() const { return m_head; }
    int32_t TailIndex() const { return m_tail; }
    int32_t Capacity() const { return m_capacity; }
    // Slot i of the storage (0 <= i < Capacity()); the caller may store any value there.
    ScriptValue* Slot(int32_t i)
    {
        if (!m_mayOwn) WriteUpTo(m_capacity);
        m_mayOwn = true;
        m_plainRoom = 0;
        return &m_items[i];
    }

  private:
    // The capacity grows by this many slots past the tail.
    static constexpr int32_t GROWTH_STEP = 16;

    // A value that holds nothing into slot `tail`, which holds no reference either. Read as
    // two 8-byte halves unless `whole`: a caller that has just stored the value's parts would
    // wait for them to reach the cache before one 16-byte load of the whole; a built-in's
    // arguments were copied whole by its caller.
    template <bool whole = false> void PutPlain(int32_t tail, const ScriptValue* value)
    {
        // The tail is never negative: its slot without a sign extension.
        ScriptValue* slot = &m_items[static_cast<uint32_t>(tail)];
#if defined(__SSE2__)
        if constexpr (whole)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(slot), _mm_loadu_si128(reinterpret_cast<const __m128i*>(value)));
        else
        {
            const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(value));
            const __m128i high = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&value->flags));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(slot), _mm_unpacklo_epi64(low, high));
        }
#else
        slot->i64 = value->i64;
        slot->flags = value->flags;
        slot->kind = value->kind;
#endif
        // A built-in's tail goes up in place (one instruction less; the tail read again
        // comes from the same store as the one read before the slot's store).
        if constexpr (whole)
            ++m_tail;
        else
            m_tail = tail + 1;
    }
    bool Reserve(int32_t slots);
    void EnqueueSlow(const ScriptValue* value);
    // Moves the elements back to slot 0, once the head has passed slot 16 and half the tail.
    // Nothing in it throws, and saying so matters to a caller's removal loop: with this call
    // possibly throwing, the compiler kept the queue benchmark's sum in a general register
    // the call preserves, moving it to and from its vector register on every pass.
    void Compact() noexcept;
    // The slots from 0 that hold values: those below the tail and those written before.
    int32_t Written() const { return m_written > m_tail ? m_written : m_tail; }
    // Writes real 0 into the unwritten slots below `slots`, as a cleared block holds.
    void WriteUpTo(int32_t slots);
    // Sets m_plainRoom from the capacity and m_mayOwn (after any change of either).
    void SetPlainRoom() { m_plainRoom = m_mayOwn ? 0 : m_capacity; }

    int32_t m_tail = 0;
    int32_t m_head = 0;
    int32_t m_capacity = 0;
    int32_t m_allocated = 0; // slots of the block, which Clear keeps
    // Slots [0, Written()) hold values. The block grows without clearing its new slots,
    // which the insertions then write once: a slot above them reads as real 0 (what a
    // cleared block holds), and is written so before any reader takes it as a value.
    // While m_mayOwn, every slot below the capacity is written.
    int32_t m_written = 0;
    // False while no slot can hold a value with a reference (only numbers, bools and
    // undefined were stored since the slots were last released): then destruction has no
    // slot to release.
    bool m_mayOwn = false;
    // The capacity while no slot can hold a reference, else 0: below it the common insertion
    // stores without reading the slot, with one compare.
    int32_t m_plainRoom = 0;
    ScriptValue* m_items = nullptr;
};

// Last in, first out; slot 0 is the bottom.
class CDS_Stack
{
  public:
    CDS_Stack();
    virtual ~CDS_Stack();
    CDS_Stack(const CDS_Stack&) = delete;
    CDS_Stack& operator=(const CDS_Stack&) = delete;

    void Push(const ScriptValue* value);
    ScriptValue* Pop();
    ScriptValue* Top();
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    void Clear();
    void Assign(const CDS_Stack* source);
    bool ReadFromString(const char* text, bool legacy);
    void WriteToString(char** out) const;
    void CollectGCRefs(GCObjectList* list) const;
    void MarkGCRefs(uint32_t* bits, int32_t bitCount) const;

    // Element i from the bottom (0 <= i < Size()).
    ScriptValue* Item(int32_t i) { return &m_items[i]; }

  private:
    bool Reserve(int32_t slots);

    int32_t m_count = 0;
    int32_t m_capacity = 0;
    int32_t m_allocated = 0; // slots of the block
    ScriptValue* m_items = nullptr;
};

// Unsorted pairs of a value and a priority; ties go to the lowest position.
class CDS_Priority
{
  public:
    CDS_Priority();
    virtual ~CDS_Priority();
    CDS_Priority(const CDS_Priority&) = delete;
    CDS_Priority& operator=(const CDS_Priority&) = delete;

    void Add(const ScriptValue* value, const ScriptValue* priority);
    ScriptValue* FindMax();
    ScriptValue* FindMin();
    ScriptValue* FindPriority(const ScriptValue* value);
    void ChangePriority(const ScriptValue* value, const ScriptValue* priority);
    // out becomes real 0, then a copy of the removed pair's value.
    void DeleteMax(ScriptValue* out);
    void DeleteMin(ScriptValue* out);
    void DeleteValue(const ScriptValue* value);
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    void Clear();
    void Assign(const CDS_Priority* source);
    bool ReadFromString(const char* text, bool legacy);
    void WriteToString(char** out) const;
    void CollectGCRefs(GCObjectList* list) const;
    void MarkGCRefs(uint32_t* bits, int32_t bitCount) const;

    // Pair i (0 <= i < Size()).
    ScriptValue* ValueAt(int32_t i) { return &m_values[i]; }
    ScriptValue* PriorityAt(int32_t i) { return &m_priorities[i]; }

  private:
    int32_t Select(bool maximum) const;
    int32_t FindValue(const ScriptValue* value) const;
    void DeleteAt(int32_t i, ScriptValue* out);
    void DeleteSelected(bool maximum, ScriptValue* out);
    bool Reserve(int32_t slots);

    int32_t m_count = 0;
    int32_t m_valueCapacity = 0;
    ScriptValue* m_values = nullptr;
    int32_t m_priorityCapacity = 0;
    ScriptValue* m_priorities = nullptr;
    int32_t m_allocated = 0; // slots of each block
};

CDS_Queue* DsQueue_Get(int32_t id);

// The queue that the enqueue and dequeue built-ins named last, with the bits of the real id
// that named it, so that a run of calls on one queue tests its id with one compare and takes
// no table look-up. It never names a destroyed queue: a queue's destruction sets it back to
// the bits of a NaN (which names no queue) and to a queue with no room and no elements,
// whose every access by the built-ins takes the general path.
struct DsQueueLastAccess
{
    uint64_t idBits;
    CDS_Queue* queue;
};
extern DsQueueLastAccess DsQueue_Last;
// Keeps a real id's bits with the live queue it names.
inline void DsQueue_NoteLast(uint64_t idBits, CDS_Queue* queue)
{
    DsQueue_Last.idBits = idBits;
    DsQueue_Last.queue = queue;
}
// Sets the record back to no queue.
void DsQueue_ForgetLast();
CDS_Stack* DsStack_Get(int32_t id);
CDS_Priority* DsPriority_Get(int32_t id);
