// Function_Data_Structures_Sequences: the ds_stack, ds_queue and ds_priority built-ins, the
// stack creator and the queue access of engine code.
#include <climits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Data_Structures_Sequences.h"
#include "Platform/MemoryManager.h"

#define DS_BUILTIN(name)                                                                                     \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
#define DS_UNUSED (void)self, (void)other, (void)argc, (void)args

namespace
{
template <typename T> inline __attribute__((always_inline)) T* LookupId(int32_t kind, int32_t id)
{
    auto* container = static_cast<T*>(DsTable_Get(DsTable_ForKind(kind), id));
    if (!container) Ds_ReportMissing();
    return container;
}
template <typename T> inline __attribute__((always_inline)) T* Lookup(int32_t kind, const ScriptValue* args, int n)
{
    return LookupId<T>(kind, Arg_GetInt32(args, n));
}
CDS_Stack* LookupStack(const ScriptValue* args, int n = 0)
{
    return Lookup<CDS_Stack>(DS_TYPE_STACK, args, n);
}
// The id of a real argument by the machine's truncation (INT32_MIN for a real outside the
// 32-bit range and NaN), other kinds and INT32_MIN itself by Arg_GetInt32, which gives the
// same for the reals it covers.
[[gnu::always_inline]] inline int32_t IdArg(const ScriptValue* args, int n)
{
#if defined(__SSE2__)
    if ((args[n].kind & VALUE_KIND_MASK) == static_cast<uint32_t>(ValueKind::Real))
    {
        const int32_t id = _mm_cvttsd_si32(_mm_set_sd(args[n].real));
        if (id != INT32_MIN) return id;
    }
#endif
    return Arg_GetInt32(args, n);
}

// In line: the queue built-ins are called often and do little beyond the look-up.
[[gnu::always_inline]] inline CDS_Queue* LookupQueue(const ScriptValue* args, int n = 0)
{
    auto* queue = static_cast<CDS_Queue*>(DsTable_Get(DsTable_ForKind(DS_TYPE_QUEUE), IdArg(args, n)));
    if (!queue) Ds_ReportMissing();
    return queue;
}

CDS_Priority* LookupPriority(const ScriptValue* args, int n = 0)
{
    return Lookup<CDS_Priority>(DS_TYPE_PRIORITY, args, n);
}

template <typename T> int32_t Create(int32_t kind)
{
    DsTable* table = DsTable_ForKind(kind);
    const int32_t id = DsTable_NewIndex(table);
    if (id >= 0) table->slots[id] = new T();
    return id;
}

// The id is converted once: a script object's valueOf may give another id at each conversion,
// and the slot emptied must be the one whose container is deleted.
template <typename T> void Destroy(int32_t kind, const ScriptValue* args)
{
    const int32_t id = Arg_GetInt32(args, 0);
    T* container = LookupId<T>(kind, id);
    if (!container) return;
    DsTable_ClearSlot(DsTable_ForKind(kind), id);
    delete container;
}

void SetReal(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

// The copy of a stored value that holds or replaces a reference.
[[gnu::noinline]] void SetSlotGeneral(ScriptValue* result, const ScriptValue* slot)
{
    ScriptValue_Release(result);
    ScriptValue::CopyConstruct(result, slot);
}

// A copy of a stored value, kind word as stored; nothing (undefined) for no slot. In line:
// the common copy is a few moves.
[[gnu::always_inline]] inline void SetSlot(ScriptValue* result, const ScriptValue* slot)
{
    if (!slot) return;
    const uint32_t kind = slot->kind;
    if (!result->IsOwningKind() && kind < 32 && ((1u << kind) & 0x2481u) != 0)
    {
        // A real, int32, int64 or bool copies as its 16 bytes (as CopyConstruct copies it),
        // in two 8-byte halves; the result held nothing to release.
        VM_CopyArgument(result, slot);
        return;
    }
    SetSlotGeneral(result, slot);
}

// A container's copy of another, by ids the caller converted: both before either is looked up,
// since a script object's valueOf run by the source's conversion may destroy the destination.
template <typename T> void Copy(int32_t kind, int32_t id, int32_t sourceId)
{
    T* container = LookupId<T>(kind, id);
    if (!container) return;
    if (T* source = LookupId<T>(kind, sourceId)) container->Assign(source);
}

// Whether a read's third argument asks for the legacy form: a positive integer.
bool PositiveArg(const ScriptValue* args, int n)
{
    return Arg_GetInt32(args, n) > 0;
}

// A container's read of its text form: the id, the text and, with a third argument, whether the
// text is in the legacy form are converted in that order; a missing container or text reads
// nothing.
template <typename T>
void Read(int32_t kind, int argc, const ScriptValue* args,
          bool (*legacyArg)(const ScriptValue*, int) = PositiveArg)
{
    const int32_t id = Arg_GetInt32(args, 0);
    const char* text = Arg_GetString(args, 1);
    const bool legacy = argc == 3 && legacyArg(args, 2);
    T* container = LookupId<T>(kind, id);
    if (container && text) container->ReadFromString(text, legacy);
}

template <typename T> void Write(ScriptValue* result, const T* container)
{
    char* text = nullptr;
    container->WriteToString(&text);
    ScriptValue_Release(result);
    ScriptValue_MakeString(result, text ? text : "");
    MemoryManager::Free(text);
}
} // namespace

// ---- Stacks -----------------------------------------------------------------------------------

int32_t DsStack_Create()
{
    return Create<CDS_Stack>(DS_TYPE_STACK);
}

DS_BUILTIN(ds_stack_create)
{
    DS_UNUSED;
    SetReal(result, DsStack_Create());
}
DS_BUILTIN(ds_stack_destroy)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    (void)result;
    Destroy<CDS_Stack>(DS_TYPE_STACK, args);
}
DS_BUILTIN(ds_stack_clear)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    (void)result;
    if (CDS_Stack* stack = LookupStack(args)) stack->Clear();
}
DS_BUILTIN(ds_stack_copy)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    (void)result;
    const int32_t id = Arg_GetInt32(args, 0), sourceId = Arg_GetInt32(args, 1);
    Copy<CDS_Stack>(DS_TYPE_STACK, id, sourceId);
}
DS_BUILTIN(ds_stack_size)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    if (CDS_Stack* stack = LookupStack(args)) SetReal(result, stack->Size());
}
DS_BUILTIN(ds_stack_empty)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    if (CDS_Stack* stack = LookupStack(args)) SetReal(result, stack->Empty() ? 1.0 : 0.0);
}
DS_BUILTIN(ds_stack_push)
{
    DS_UNUSED;
    (void)result;
    if (argc < 2)
    {
        Ds_ReportMissing();
        return;
    }
    CDS_Stack* stack = LookupStack(args);
    if (!stack) return;
    for (int i = 1; i < argc; ++i)
        stack->Push(&args[i]);
}
DS_BUILTIN(ds_stack_pop)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    if (CDS_Stack* stack = LookupStack(args)) SetSlot(result, stack->Pop());
}
DS_BUILTIN(ds_stack_top)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    if (CDS_Stack* stack = LookupStack(args)) SetSlot(result, stack->Top());
}
DS_BUILTIN(ds_stack_write)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    if (CDS_Stack* stack = LookupStack(args)) Write(result, stack);
}
DS_BUILTIN(ds_stack_read)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    (void)result;
    Read<CDS_Stack>(DS_TYPE_STACK, argc, args);
}

// ---- Queues -----------------------------------------------------------------------------------

DS_BUILTIN(ds_queue_create)
{
    DS_UNUSED;
    SetReal(result, Create<CDS_Queue>(DS_TYPE_QUEUE));
}
DS_BUILTIN(ds_queue_destroy)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    (void)result;
    Destroy<CDS_Queue>(DS_TYPE_QUEUE, args);
}
DS_BUILTIN(ds_queue_clear)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    (void)result;
    if (CDS_Queue* queue = LookupQueue(args)) queue->Clear();
}
DS_BUILTIN(ds_queue_copy)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    (void)result;
    const int32_t id = IdArg(args, 0), sourceId = IdArg(args, 1);
    Copy<CDS_Queue>(DS_TYPE_QUEUE, id, sourceId);
}
DS_BUILTIN(ds_queue_size)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    if (CDS_Queue* queue = LookupQueue(args)) SetReal(result, queue->Size());
}
DS_BUILTIN(ds_queue_empty)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    if (CDS_Queue* queue = LookupQueue(args)) SetReal(result, queue->Empty() ? 1.0 : 0.0);
}
namespace
{
// The queue a real id names, without any report; null for anything else (the general paths
// report it).
[[gnu::always_inline]] inline CDS_Queue* QueueAtRealQuietly(const ScriptValue* args)
{
#if defined(__SSE2__)
    if ((args[0].kind & VALUE_KIND_MASK) != static_cast<uint32_t>(ValueKind::Real)) return nullptr;
    // A real outside the 32-bit range (NaN included) converts to INT32_MIN, which like every
    // negative id compares above the used length as an unsigned number.
    const uint32_t id = static_cast<uint32_t>(_mm_cvttsd_si32(_mm_set_sd(args[0].real)));
    const DsTable* table = DsTable_ForKind(DS_TYPE_QUEUE);
    if (id >= static_cast<uint32_t>(table->used)) return nullptr;
    return static_cast<CDS_Queue*>(table->slots[id]);
#else
    (void)args;
    return nullptr;
#endif
}

// Whether the id argument is a real with the bits of the one that named the last queue: then
// it names that queue (DsQueue_Last), which is live.
[[gnu::always_inline]] inline bool SameQueueId(const ScriptValue* args)
{
    return static_cast<uint64_t>(args[0].i64) == DsQueue_Last.idBits &&
           (args[0].kind & VALUE_KIND_MASK) == static_cast<uint32_t>(ValueKind::Real);
}

// The queue a real id names, kept as the last one, or null (nothing kept) when it names none.
[[gnu::always_inline]] inline CDS_Queue* NoteQueueAtReal(const ScriptValue* args)
{
    CDS_Queue* queue = QueueAtRealQuietly(args);
    if (queue) DsQueue_NoteLast(static_cast<uint64_t>(args[0].i64), queue);
    return queue;
}

// The general paths take the built-in's own arguments, so that the inline paths reach them
// without moving any (and no copy of them is specialised for fewer arguments).
#if defined(__GNUC__) && !defined(__clang__)
#define DS_GENERAL_PATH __attribute__((noinline, noclone))
#else
#define DS_GENERAL_PATH __attribute__((noinline))
#endif
DS_GENERAL_PATH void QueueEnqueueGeneral(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    CDS_Queue* queue = LookupQueue(args);
    if (!queue) return;
    for (int i = 1; i < argc; ++i)
        queue->Enqueue(&args[i]);
}

DS_GENERAL_PATH void QueueDequeueGeneral(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue* args)
{
    if (CDS_Queue* queue = LookupQueue(args)) SetSlot(result, queue->Dequeue());
}

// The rest of a dequeue whose taken slot holds something other than a number: the
// compaction that may be due, then the copy.
[[gnu::noinline]] void QueueDequeueSlotGeneral(ScriptValue* result, CDS_Queue* queue, const ScriptValue* slot)
{
    queue->CompactIfDue();
    SetSlotGeneral(result, slot);
}

// The common case of an enqueue into `queue`: one number with room. False, with nothing
// changed, for every other case.
[[gnu::always_inline]] inline bool EnqueueCommon(CDS_Queue* queue, int argc, const ScriptValue* args)
{
    return argc == 2 && queue->EnqueuePlain(&args[1]);
}

// The common case of a dequeue from `queue` (a number out into an undefined result) and the
// slot of any other value; false, with nothing changed, when the result is not undefined or
// the queue is empty.
[[gnu::always_inline]] inline bool DequeueCommon(ScriptValue* result, CDS_Queue* queue)
{
    // An undefined result, as every call through the table starts with (any other takes the
    // general path, which releases what it holds).
    if (result->kind != static_cast<uint32_t>(ValueKind::Undefined)) return false;
    const int32_t head = queue->HeadIndex(), tail = queue->TailIndex();
    if (head == tail) return false;
    // The slot is read before the compaction that may be due (which never moves it), so
    // that the common case keeps nothing across a call and the compaction is its last step,
    // tested on the head and tail read here (not read again after the result's store).
    const ScriptValue* slot = queue->TakeHeadAt(head);
    const uint32_t kind = slot->kind;
    // A real, the most common, with one compare.
    if (kind == static_cast<uint32_t>(ValueKind::Real) || (kind < 32 && ((1u << kind) & 0x2481u) != 0))
    {
        // As SetSlot copies a real, int32, int64 or bool: the 16 bytes, read whole (the
        // slot was written by an earlier call).
#if defined(__SSE2__)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(result), _mm_loadu_si128(reinterpret_cast<const __m128i*>(slot)));
#else
        VM_CopyArgument(result, slot);
#endif
        queue->CompactIfDueAt(head + 1, tail);
        return true;
    }
    QueueDequeueSlotGeneral(result, queue, slot);
    return true;
}

// An enqueue or dequeue whose id is not the last queue's: a real id that names a queue is
// kept as the last one and takes the common case; anything else takes the general path.
DS_GENERAL_PATH void QueueEnqueueNew(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                                     ScriptValue* args)
{
    CDS_Queue* queue = NoteQueueAtReal(args);
    if (queue && EnqueueCommon(queue, argc, args)) return;
    QueueEnqueueGeneral(result, self, other, argc, args);
}

DS_GENERAL_PATH void QueueDequeueNew(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                                     ScriptValue* args)
{
    CDS_Queue* queue = NoteQueueAtReal(args);
    if (queue && DequeueCommon(result, queue)) return;
    QueueDequeueGeneral(result, self, other, argc, args);
}
} // namespace

// The common cases (one number into the last queue, named by the same real id, with room; a
// number out of it into an undefined result) make no call, so they save no
// registers; a call on another queue takes the look-up and keeps that queue as the last one,
// and every other case takes the general path, which does the same for it.
DS_BUILTIN(ds_queue_enqueue)
{
    // The id's bits those of the last queue's and both kinds real, compared whole (an id
    // whose kind carries marks takes the look-up, which masks them).
    if (argc == 2 && static_cast<uint64_t>(args[0].i64) == DsQueue_Last.idBits && (args[0].kind | args[1].kind) == 0)
        [[likely]]
    {
        if (DsQueue_Last.queue->EnqueueHoldingNothing<true>(&args[1])) return;
        return QueueEnqueueGeneral(result, self, other, argc, args);
    }
    // Without any argument there is no id to check: the call reports the missing queue.
    if (argc < 1)
    {
        Ds_ReportMissing();
        return;
    }
    QueueEnqueueNew(result, self, other, argc, args);
}
DS_BUILTIN(ds_queue_dequeue)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (SameQueueId(args)) [[likely]]
    {
        if (DequeueCommon(result, DsQueue_Last.queue)) return;
        return QueueDequeueGeneral(result, self, other, argc, args);
    }
    QueueDequeueNew(result, self, other, argc, args);
}
DS_BUILTIN(ds_queue_head)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    if (CDS_Queue* queue = LookupQueue(args)) SetSlot(result, queue->Head());
}
DS_BUILTIN(ds_queue_tail)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    if (CDS_Queue* queue = LookupQueue(args)) SetSlot(result, queue->Tail());
}
DS_BUILTIN(ds_queue_write)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    if (CDS_Queue* queue = LookupQueue(args)) Write(result, queue);
}
DS_BUILTIN(ds_queue_read)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    (void)result;
    Read<CDS_Queue>(DS_TYPE_QUEUE, argc, args);
}

void DsQueue_Dequeue(int32_t id, ScriptValue* out)
{
    if (id < 0) return;
    ScriptValue arg;
    ScriptValue_SetReal(&arg, id);
    F_ds_queue_dequeue(out, nullptr, nullptr, 1, &arg);
}

int32_t DsQueue_Size(int32_t id)
{
    if (id < 0) return 0;
    ScriptValue arg, result;
    ScriptValue_SetReal(&arg, id);
    ScriptValue_SetUndefined(&result);
    F_ds_queue_size(&result, nullptr, nullptr, 1, &arg);
    // A missing queue leaves the result undefined: its size is 0, not a conversion error.
    return result.Is(ValueKind::Real) ? Real_TruncToInt32(result.real) : 0;
}

// ---- Priority queues --------------------------------------------------------------------------

DS_BUILTIN(ds_priority_create)
{
    DS_UNUSED;
    SetReal(result, Create<CDS_Priority>(DS_TYPE_PRIORITY));
}
DS_BUILTIN(ds_priority_destroy)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    (void)result;
    Destroy<CDS_Priority>(DS_TYPE_PRIORITY, args);
}
DS_BUILTIN(ds_priority_clear)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    (void)result;
    if (CDS_Priority* priority = LookupPriority(args)) priority->Clear();
}
DS_BUILTIN(ds_priority_copy)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    (void)result;
    const int32_t id = Arg_GetInt32(args, 0), sourceId = Arg_GetInt32(args, 1);
    Copy<CDS_Priority>(DS_TYPE_PRIORITY, id, sourceId);
}
DS_BUILTIN(ds_priority_size)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    if (CDS_Priority* priority = LookupPriority(args)) SetReal(result, priority->Size());
}
DS_BUILTIN(ds_priority_empty)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    if (CDS_Priority* priority = LookupPriority(args)) SetReal(result, priority->Empty() ? 1.0 : 0.0);
}
DS_BUILTIN(ds_priority_add)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    DS_UNUSED;
    (void)result;
    if (CDS_Priority* priority = LookupPriority(args)) priority->Add(&args[1], &args[2]);
}
DS_BUILTIN(ds_priority_change_priority)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    DS_UNUSED;
    (void)result;
    if (CDS_Priority* priority = LookupPriority(args)) priority->ChangePriority(&args[1], &args[2]);
}
DS_BUILTIN(ds_priority_find_priority)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    if (CDS_Priority* priority = LookupPriority(args)) SetSlot(result, priority->FindPriority(&args[1]));
}
DS_BUILTIN(ds_priority_delete_value)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    (void)result;
    if (CDS_Priority* priority = LookupPriority(args)) priority->DeleteValue(&args[1]);
}
DS_BUILTIN(ds_priority_delete_min)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    if (CDS_Priority* priority = LookupPriority(args)) priority->DeleteMin(result);
}
DS_BUILTIN(ds_priority_find_min)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    if (CDS_Priority* priority = LookupPriority(args)) SetSlot(result, priority->FindMin());
}
DS_BUILTIN(ds_priority_delete_max)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    if (CDS_Priority* priority = LookupPriority(args)) priority->DeleteMax(result);
}
DS_BUILTIN(ds_priority_find_max)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    if (CDS_Priority* priority = LookupPriority(args)) SetSlot(result, priority->FindMax());
}
DS_BUILTIN(ds_priority_write)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    if (CDS_Priority* priority = LookupPriority(args)) Write(result, priority);
}
DS_BUILTIN(ds_priority_read)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    (void)result;
    Read<CDS_Priority>(DS_TYPE_PRIORITY, argc, args, Arg_GetBool);
}
