// Support_Data_Structures: the per-kind id tables, the DsMutex, the list and map containers
// with their nested-structure marks, and their hexadecimal text form.
#include "Files/Support/Support_Data_Structures.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "Files/Base/Checksum.h"
#include "Files/Base/Common.h"
#include "Files/Base/Thread.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Run/Run_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Files/Support/Support_Stream.h"
#include "Platform/MemoryManager.h"

#define DS_FILE "Files\\Support\\Support_Data_Structures"

double DsPrecision = 0.00000001;
int32_t NetworkEventMapId = -1;
void (*DsOtherKinds_FreeAll)() = DsOtherKinds_FreeAllContainers;

DsTable DsTablesByKind[7];

namespace
{
DsTable (&Tables)[7] = DsTablesByKind;
Mutex DsLock;      // created on first use by its first Lock

// Texts nest arrays in arrays; deeper texts are refused rather than recursed into.
constexpr int MAX_ARRAY_DEPTH = 64;
} // namespace

void DsSetPrecision(double precision)
{
    DsPrecision = std::fabs(precision);
}

// ---- Tables -------------------------------------------------------------------------------

namespace
{
// Per table of a kind: every slot below this index holds a container (or has been handed
// out), so the search for the lowest free id starts there. Slots are emptied only through
// DsTable_ClearSlot, which moves it back down.
int32_t FirstFree[7];

int32_t* FirstFreeOf(const DsTable* table)
{
    return (table >= Tables && table < Tables + 7) ? &FirstFree[table - Tables] : nullptr;
}
} // namespace

int32_t DsTable_NewIndex(DsTable* table)
{
    int32_t* firstFree = FirstFreeOf(table);
    int32_t from = firstFree && *firstFree <= table->used ? *firstFree : 0;
    for (int32_t i = from; i < table->used; ++i)
    {
        if (table->slots[i]) continue;
        if (firstFree) *firstFree = i + 1;
        return i;
    }
    if (table->used == table->capacity)
    {
        int32_t grown = table->used + 16;
        auto* slots = static_cast<void**>(
            MemoryManager::Realloc(table->slots, sizeof(void*) * static_cast<size_t>(grown), DS_FILE, 2150));
        if (!slots) return -1;
        std::memset(slots + table->used, 0, sizeof(void*) * 16);
        table->slots = slots;
        table->capacity = grown;
    }
    if (firstFree) *firstFree = table->used + 1;
    return table->used++;
}

void DsTable_ClearSlot(DsTable* table, int32_t id)
{
    if (id < 0 || id >= table->used) return;
    table->slots[id] = nullptr;
    if (int32_t* firstFree = FirstFreeOf(table); firstFree && id < *firstFree) *firstFree = id;
}

int32_t DsTable_CountLive(const DsTable* table)
{
    int32_t n = 0;
    for (int32_t i = 0; i < table->used; ++i)
        if (table->slots[i]) ++n;
    return n;
}

CDS_Grid** DsGrid_GetTable(int32_t* count)
{
    *count = Tables[DS_TYPE_GRID].used;
    return reinterpret_cast<CDS_Grid**>(Tables[DS_TYPE_GRID].slots);
}
CDS_Priority** DsPriority_GetTable(int32_t* count)
{
    *count = Tables[DS_TYPE_PRIORITY].used;
    return reinterpret_cast<CDS_Priority**>(Tables[DS_TYPE_PRIORITY].slots);
}
CDS_Queue** DsQueue_GetTable(int32_t* count)
{
    *count = Tables[DS_TYPE_QUEUE].used;
    return reinterpret_cast<CDS_Queue**>(Tables[DS_TYPE_QUEUE].slots);
}
CDS_Stack** DsStack_GetTable(int32_t* count)
{
    *count = Tables[DS_TYPE_STACK].used;
    return reinterpret_cast<CDS_Stack**>(Tables[DS_TYPE_STACK].slots);
}

int32_t DsList_CountLive()
{
    return DsTable_CountLive(&Tables[DS_TYPE_LIST]);
}
int32_t DsMap_CountLive()
{
    return DsTable_CountLive(&Tables[DS_TYPE_MAP]);
}
int32_t DsQueue_CountLive()
{
    return DsTable_CountLive(&Tables[DS_TYPE_QUEUE]);
}
int32_t DsGrid_CountLive()
{
    return DsTable_CountLive(&Tables[DS_TYPE_GRID]);
}
int32_t DsPriority_CountLive()
{
    return DsTable_CountLive(&Tables[DS_TYPE_PRIORITY]);
}
int32_t DsStack_CountLive()
{
    return DsTable_CountLive(&Tables[DS_TYPE_STACK]);
}

void DsMutex_Lock()
{
    DsLock.Init("DsMutex");
    DsLock.Lock();
}

void DsMutex_Unlock()
{
    DsLock.Unlock();
}

void Ds_ReportMissing()
{
    Error_ReportAction("Data structure with index does not exist.", false);
}

int32_t DsList_NewIndex()
{
    return DsTable_NewIndex(&Tables[DS_TYPE_LIST]);
}

int32_t DsMap_NewIndex()
{
    DsMutexGuard guard;
    return DsTable_NewIndex(&Tables[DS_TYPE_MAP]);
}

CDS_List* DsList_Get(int32_t id)
{
    return static_cast<CDS_List*>(DsTable_Get(&Tables[DS_TYPE_LIST], id));
}
CDS_Map* DsMap_Get(int32_t id)
{
    return static_cast<CDS_Map*>(DsTable_Get(&Tables[DS_TYPE_MAP], id));
}

CDS_List* DsList_FromIndex(int32_t id)
{
    CDS_List* list = DsList_Get(id);
    if (!list) Ds_ReportMissing();
    return list;
}

CDS_Map* DsMap_FromIndex(int32_t id)
{
    DsMutexGuard guard;
    const DsTable& table = Tables[DS_TYPE_MAP];
    if (id < 0 || id >= table.capacity) return nullptr;
    return static_cast<CDS_Map*>(table.slots[id]);
}

void DsList_DestroySlot(int32_t id)
{
    DsTable& table = Tables[DS_TYPE_LIST];
    if (id < 0 || id >= table.used || !table.slots[id]) return;
    // The slot is emptied before the list goes, so marks that lead back to it find nothing.
    auto* list = static_cast<CDS_List*>(table.slots[id]);
    DsTable_ClearSlot(&table, id);
    delete list;
}

void DsMap_DestroySlot(int32_t id)
{
    DsMutexGuard guard;
    DsTable& table = Tables[DS_TYPE_MAP];
    if (id < 0 || id >= table.used || !table.slots[id]) return;
    auto* map = static_cast<CDS_Map*>(table.slots[id]);
    DsTable_ClearSlot(&table, id);
    delete map;
}

uint64_t DsMap_SerialAt(int32_t id)
{
    DsMutexGuard guard;
    const CDS_Map* map = DsMap_Get(id);
    return map ? map->serial : 0;
}

void DsMap_DestroySlotOf(int32_t id, uint64_t serial)
{
    DsMutexGuard guard;
    const CDS_Map* map = DsMap_Get(id);
    if (serial != 0 && map && map->serial == serial) DsMap_DestroySlot(id);
}

void DS_FreeAll()
{
    DsMutexGuard guard;
    for (int32_t id = 0; id < Tables[DS_TYPE_MAP].used; ++id)
        DsMap_DestroySlot(id);
    for (int32_t id = 0; id < Tables[DS_TYPE_LIST].used; ++id)
        DsList_DestroySlot(id);
    if (DsOtherKinds_FreeAll) DsOtherKinds_FreeAll();
    AsyncEventMaps.asyncLoad = -1;
    NetworkEventMapId = -1;
}

void (*DsOtherKinds_MarkGCRefs)(uint32_t* bits, int32_t bitCount) = DsOtherKinds_MarkAllContainers;

void DS_MarkGCRefs(uint32_t* bits, int32_t bitCount)
{
    DsMutexGuard guard;
    for (int32_t id = 0; id < Tables[DS_TYPE_MAP].used; ++id)
        if (const CDS_Map* map = DsMap_Get(id)) map->MarkGCRefs(bits, bitCount);
    for (int32_t id = 0; id < Tables[DS_TYPE_LIST].used; ++id)
        if (const CDS_List* list = DsList_Get(id)) list->MarkGCRefs(bits, bitCount);
    if (DsOtherKinds_MarkGCRefs) DsOtherKinds_MarkGCRefs(bits, bitCount);
}

// ---- Machine identity ----------------------------------------------------------------------

const char* (*DsSecure_DeviceIdentity)() = nullptr;

char* DsSecure_MachineId()
{
    const char* device = DsSecure_DeviceIdentity ? DsSecure_DeviceIdentity() : nullptr;
    if (!device) device = "";
    char* out = static_cast<char*>(MemoryManager::Alloc(81, DS_FILE, 3020, true));
    if (!out) return nullptr;
    // Two salted SHA-1 digests of the device identity give the 40 bytes.
    static const char* const SALTS[2] = {"ds-secure-identity:0:", "ds-secure-identity:1:"};
    for (int half = 0; half < 2; ++half)
    {
        SHA1Context context;
        SHA1Reset(&context);
        SHA1Input(&context, SALTS[half], std::strlen(SALTS[half]));
        SHA1Input(&context, device, std::strlen(device));
        SHA1Result(&context);
        for (int w = 0; w < 5; ++w)
            std::snprintf(out + half * 40 + w * 8, 9, "%08x", context.intermediateHash[w]);
    }
    out[80] = '\0';
    return out;
}

bool DsSecure_MatchesMachine(const char* text)
{
    char* mine = DsSecure_MachineId();
    bool same = mine && text;
    for (int group = 0; same && group < 10; ++group)
        for (int i = group * 8; same && i < group * 8 + 8; ++i)
            if (text[i] != mine[i]) same = false; // a text that ends early stops at its NUL
    MemoryManager::Free(mine);
    return same;
}

// ---- Values -------------------------------------------------------------------------------

const char* ScriptValue_TextOrEmpty(const ScriptValue* value)
{
    if (value && value->Is(ValueKind::String) && value->str && value->str->text) return value->str->text;
    return "";
}

namespace
{
// Whether both values are reals (bools count as reals), marks in the kind word aside.
[[gnu::always_inline]] inline bool BothReals(const ScriptValue* a, const ScriptValue* b)
{
    const uint32_t ka = a->kind & VALUE_KIND_MASK, kb = b->kind & VALUE_KIND_MASK;
    constexpr uint32_t R = static_cast<uint32_t>(ValueKind::Real), B = static_cast<uint32_t>(ValueKind::Bool);
    return (ka == R || ka == B) && (kb == R || kb == B);
}

// The difference that two reals compare by: a - b, but 0 for two infinities of one sign
// (whose difference is not a number); they are equal when it is within the ds precision.
[[gnu::always_inline]] inline double RealsDifference(double a, double b)
{
    double d = a - b;
    if (std::isnan(d) && std::isinf(a) && std::isinf(b)) d = 0.0;
    return d;
}
} // namespace

int Ds_Compare(const ScriptValue* a, const ScriptValue* b)
{
    // Two reals compare as the value comparison does, without the call.
    if (BothReals(a, b))
    {
        const double d = RealsDifference(a->real, b->real);
        if (DsPrecision >= std::fabs(d)) return 0;
        return d < 0 ? -1 : 1;
    }
    return ScriptValue_Compare(a, b, DsPrecision, 0);
}

void Ds_CopyUnmarked(ScriptValue* dst, const ScriptValue* src)
{
    ScriptValue::CopyConstruct(dst, src);
    dst->kind &= ~DS_MARKS_MASK;
}

namespace
{
// Releases what a stored value holds (marks not followed); the slot is left undefined.
inline void ReleaseSlot(ScriptValue* slot)
{
    slot->kind &= ~DS_MARKS_MASK;
    ScriptValue_Release(slot);
}

inline void StoreCopy(ScriptValue* slot, const ScriptValue* value)
{
    ReleaseSlot(slot);
    ScriptValue::CopyConstruct(slot, value);
}

int32_t MarkedId(const ScriptValue* value)
{
    ScriptValue plain = *value;
    plain.kind &= ~DS_MARKS_MASK;
    return ScriptValue::ToInt32(&plain);
}
} // namespace

namespace
{
// A nested map or list named by a mark, waiting to be destroyed.
struct NestedToDestroy
{
    bool map;
    int32_t id;
};

// The nested structures that the destroy in progress has still to destroy: one met while
// another is being destroyed waits here instead of being destroyed inside it, so that a chain
// of structures nested a hundred thousand deep (a script's loop nesting each new list in the
// next) is destroyed whole without the machine stack going as deep. Used under the lock.
std::vector<NestedToDestroy> s_nestedToDestroy;
bool s_destroyingNested = false;

void DestroyNestedNow(const NestedToDestroy& nested)
{
    if (nested.map)
    {
        CDS_Map* map = DsMap_Get(nested.id);
        if (map && !map->m_clearing) DsMap_DestroySlot(nested.id);
        return;
    }
    CDS_List* list = DsList_Get(nested.id);
    if (list && !list->m_clearing) DsList_DestroySlot(nested.id);
}
} // namespace

void Ds_DestroyNested(const ScriptValue* value)
{
    if (!(value->kind & (DS_MARK_LIST | DS_MARK_MAP))) return;
    const NestedToDestroy nested{(value->kind & DS_MARK_MAP) != 0, MarkedId(value)};
    DsMutexGuard guard;
    if (s_destroyingNested)
    {
        s_nestedToDestroy.push_back(nested);
        return;
    }
    // The whole of what this mark leads to is destroyed before the call returns, as the
    // container being cleared (still marked as clearing) expects; only the order within it
    // differs from a depth-first walk, which nothing sees: a new structure takes the lowest
    // free id whichever order the ids were freed in.
    s_destroyingNested = true;
    DestroyNestedNow(nested);
    while (!s_nestedToDestroy.empty())
    {
        const NestedToDestroy next = s_nestedToDestroy.back();
        s_nestedToDestroy.pop_back();
        DestroyNestedNow(next);
    }
    s_destroyingNested = false;
}

// ---- The list -------------------------------------------------------------------------------

CDS_List::~CDS_List()
{
    Clear();
    MemoryManager::Free(m_items);
}

bool CDS_List::Reserve(int32_t capacity)
{
    if (capacity <= m_capacity) return true;
    auto* items = static_cast<ScriptValue*>(
        MemoryManager::Realloc(m_items, sizeof(ScriptValue) * static_cast<size_t>(capacity), DS_FILE, 263));
    if (!items) return false;
    std::memset(static_cast<void*>(items + m_capacity), 0, sizeof(ScriptValue) * (capacity - m_capacity));
    m_items = items;
    m_capacity = capacity;
    return true;
}

void CDS_List::Add(const ScriptValue* value)
{
    if (m_count >= m_capacity)
    {
        int32_t step = m_capacity / 8 > 16 ? m_capacity / 8 : 16;
        if (m_capacity > std::numeric_limits<int32_t>::max() - step || !Reserve(m_count + step)) return;
    }
    StoreCopy(&m_items[m_count], value);
    ++m_count;
}

void CDS_List::Insert(int32_t pos, const ScriptValue* value)
{
    if (pos < 0 || pos > m_count) return;
    if (m_count >= m_capacity &&
        (m_capacity > std::numeric_limits<int32_t>::max() - 16 || !Reserve(m_capacity + 16)))
        return;
    std::memmove(static_cast<void*>(m_items + pos + 1), m_items + pos, sizeof(ScriptValue) * (m_count - pos));
    std::memset(static_cast<void*>(m_items + pos), 0, sizeof(ScriptValue));
    ScriptValue::CopyConstruct(&m_items[pos], value);
    ++m_count;
}

void CDS_List::Delete(int32_t pos)
{
    if (pos < 0 || pos >= m_count) return;
    ReleaseSlot(&m_items[pos]);
    std::memmove(static_cast<void*>(m_items + pos), m_items + pos + 1,
                 sizeof(ScriptValue) * (m_count - pos - 1));
    ScriptValue_SetReal(&m_items[m_count - 1], 0.0);
    --m_count;
}

void CDS_List::Replace(int32_t pos, const ScriptValue* value)
{
    if (pos < 0 || pos >= m_count) return;
    StoreCopy(&m_items[pos], value);
}

ScriptValue* CDS_List::Set(int32_t pos, const ScriptValue* value, ScriptValue* old)
{
    if (pos < 0)
    {
        VM_RuntimeError("DS_LIST index is negative (%d)\n", pos);
        return nullptr;
    }
    if (pos >= m_count)
    {
        // A position whose slots cannot be had changes nothing.
        if (pos > std::numeric_limits<int32_t>::max() - 17) return nullptr;
        if (pos + 1 >= m_capacity && !Reserve(pos + 1 + 16)) return nullptr;
        m_count = pos + 1;
    }
    if (old)
    {
        ScriptValue_Release(old);
        ScriptValue::CopyConstruct(old, &m_items[pos]);
    }
    StoreCopy(&m_items[pos], value);
    return old;
}

ScriptValue* CDS_List::GetItem(int32_t pos)
{
    return (pos < 0 || pos >= m_count) ? nullptr : &m_items[pos];
}

int32_t CDS_List::FindIndex(const ScriptValue* value) const
{
    for (int32_t i = 0; i < m_count; ++i)
        if (Ds_Compare(&m_items[i], value) == 0) return i;
    return -1;
}

void CDS_List::Clear()
{
    DsMutexGuard guard;
    m_clearing = true;
    for (int32_t i = 0; i < m_count; ++i)
    {
        Ds_DestroyNested(&m_items[i]);
        m_items[i].kind &= 0x0000ffffu;
        ScriptValue_Release(&m_items[i]);
    }
    m_count = 0;
    m_clearing = false;
}

void CDS_List::Assign(const CDS_List* source)
{
    if (!source)
    {
        Clear();
        return;
    }
    if (source == this) return;
    if (!Reserve(source->m_capacity)) return;
    // Slots past the source's count keep no reference: they read as real 0.
    for (int32_t i = source->m_capacity; i < m_count; ++i)
        ReleaseSlot(&m_items[i]);
    m_count = source->m_count;
    for (int32_t i = 0; i < source->m_capacity; ++i)
    {
        if (i < source->m_count)
            StoreCopy(&m_items[i], &source->m_items[i]);
        else
        {
            ReleaseSlot(&m_items[i]);
            ScriptValue_SetReal(&m_items[i], 0.0);
        }
    }
}

void CDS_List::Sort(bool ascending)
{
    for (int32_t i = 1; i < m_count; ++i)
    {
        for (int32_t j = i; j >= 1; --j)
        {
            int c = Ds_Compare(&m_items[j - 1], &m_items[j]);
            if ((c > 0) != ascending) break;
            ScriptValue t = m_items[j - 1];
            m_items[j - 1] = m_items[j];
            m_items[j] = t;
        }
    }
}

void CDS_List::Shuffle()
{
    for (int64_t n = 0; n < 8 * static_cast<int64_t>(m_count); ++n)
    {
        int a = Random_Int(m_count);
        int b = Random_Int(m_count);
        ScriptValue t = m_items[a];
        m_items[a] = m_items[b];
        m_items[b] = t;
    }
}

void CDS_List::CollectGCRefs(GCObjectList* list) const
{
    for (int32_t i = 0; i < m_count; ++i)
        if (m_items[i].Is(ValueKind::Object) || m_items[i].Is(ValueKind::Accessor))
            GC_PushValueObject(&m_items[i], list);
}

void CDS_List::MarkGCRefs(uint32_t* bits, int32_t bitCount) const
{
    for (int32_t i = 0; i < m_count; ++i)
        if (m_items[i].Is(ValueKind::Object) || m_items[i].Is(ValueKind::Accessor))
            GC_MarkValue(&m_items[i], bits, bitCount);
}

// ---- The map --------------------------------------------------------------------------------

void CDS_MapEntry::SetKey(const ScriptValue* newKey)
{
    StoreCopy(&key, newKey);
}
void CDS_MapEntry::SetValue(const ScriptValue* newValue)
{
    StoreCopy(&value, newValue);
}

namespace
{
// CRC-32 of exactly 8 bytes, eight table look-ups at once; the same result as CRC32_Data. The
// tables are constant-initialised, so a hash reads them without first testing that they are made.
[[gnu::always_inline]] inline uint32_t Crc8(const void* data)
{
    uint8_t b[8];
    std::memcpy(b, data, 8);
    uint32_t crc = 0xFFFFFFFFu ^ (b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
    const auto& t = CRC32_Tables;
    return t[7][crc & 0xff] ^ t[6][(crc >> 8) & 0xff] ^ t[5][(crc >> 16) & 0xff] ^ t[4][crc >> 24] ^
           t[3][b[4]] ^ t[2][b[5]] ^ t[1][b[6]] ^ t[0][b[7]];
}
} // namespace

namespace
{
// DsMap_KeyHash, with a real key's hash in line: the map's searches make it for every key.
[[gnu::always_inline]] inline uint32_t KeyHash(const ScriptValue* key)
{
    if (key->Kind() == ValueKind::Real) [[likely]]
        return Crc8(&key->real);
    return DsMap_KeyHash(key);
}

// Ds_Compare(stored, key) == 0, two reals compared in line: a search compares each key of
// its hash it meets.
[[gnu::always_inline]] inline bool KeysMatch(const ScriptValue* stored, const ScriptValue* key)
{
    if (BothReals(stored, key)) [[likely]]
        return DsPrecision >= std::fabs(RealsDifference(stored->real, key->real));
    return Ds_Compare(stored, key) == 0;
}
} // namespace

uint32_t DsMap_KeyHash(const ScriptValue* key)
{
    switch (key->Kind())
    {
    case ValueKind::Real:
        return Crc8(&key->real);
    case ValueKind::String:
        return (key->str && key->str->text) ? CRC32_String(key->str->text) : 0xffffffffu;
    case ValueKind::Array:
    case ValueKind::Pointer:
    case ValueKind::Vec3:
    case ValueKind::Object:
    case ValueKind::Vec4:
    case ValueKind::Vec44:
    case ValueKind::Accessor:
        return Crc8(&key->i64);
    case ValueKind::Undefined:
    case ValueKind::Unset:
        return 0;
    default:
    {
        ScriptValue plain = *key;
        plain.kind &= ~DS_MARKS_MASK;
        double d = ScriptValue::ToReal(&plain);
        return Crc8(&d);
    }
    }
}

CDS_Map::CDS_Map(int32_t buckets)
{
    if (buckets < 1) buckets = 1;
    if (buckets > MAX_BUCKETS) buckets = MAX_BUCKETS;
    // The bucket array waits until the map outgrows its chain.
    m_mask = buckets - 1;
}

bool CDS_Map::MakeBuckets()
{
    const size_t buckets = static_cast<size_t>(m_mask) + 1;
    const size_t words = (buckets + 63) / 64;
    auto* array = static_cast<Bucket*>(
        MemoryManager::Alloc(sizeof(Bucket) * buckets + sizeof(uint64_t) * words, DS_FILE, 1187, true));
    if (!array) return false;
    m_buckets = array;
    m_occupied = reinterpret_cast<uint64_t*>(m_buckets + buckets);
    // The list is in bucket order, so appending its nodes in turn keeps each bucket's order.
    for (int32_t i = 0; i < m_count; ++i)
    {
        Node* node = m_chain[i];
        m_chain[i] = nullptr;
        AppendToBucket(node, BucketOf(node));
    }
    return true;
}

void CDS_Map::AppendToBucket(Node* node, uint32_t b)
{
    Bucket& bucket = m_buckets[b];
    node->prev = bucket.last;
    node->next = nullptr;
    if (bucket.last)
        bucket.last->next = node;
    else
    {
        bucket.first = node;
        m_occupied[b >> 6] |= uint64_t{1} << (b & 63);
    }
    bucket.last = node;
}

int32_t CDS_Map::ChainIndex(const Node* node) const
{
    int32_t i = 0;
    while (i < m_count && m_chain[i] != node)
        ++i;
    return i;
}

CDS_Map::Node* CDS_Map::FirstNode() const
{
    if (!m_buckets) return m_count > 0 ? m_chain[0] : nullptr;
    const int32_t b = NextOccupied(0);
    return b < 0 ? nullptr : m_buckets[b].first;
}

CDS_Map::Node* CDS_Map::NextNode(const Node* node) const
{
    if (!m_buckets)
    {
        const int32_t i = ChainIndex(node) + 1;
        return i < m_count ? m_chain[i] : nullptr;
    }
    if (node->next) return node->next;
    const int32_t b = NextOccupied(static_cast<int32_t>(BucketOf(node)) + 1);
    return b < 0 ? nullptr : m_buckets[b].first;
}

int32_t CDS_Map::NextOccupied(int32_t b) const
{
    if (b < 0) b = 0;
    if (b > m_mask || !m_occupied) return -1;
    int32_t w = b >> 6;
    uint64_t bits = m_occupied[w] & (~uint64_t{0} << (b & 63));
    const int32_t words = OccupancyWords();
    while (bits == 0)
    {
        if (++w >= words) return -1;
        bits = m_occupied[w];
    }
    return w * 64 + std::countr_zero(bits);
}

int32_t CDS_Map::PreviousOccupied(int32_t b) const
{
    if (b > m_mask) b = m_mask;
    if (b < 0 || !m_occupied) return -1;
    int32_t w = b >> 6;
    uint64_t bits = m_occupied[w] & (~uint64_t{0} >> (63 - (b & 63)));
    while (bits == 0)
    {
        if (--w < 0) return -1;
        bits = m_occupied[w];
    }
    return w * 64 + 63 - std::countl_zero(bits);
}

CDS_Map::~CDS_Map()
{
    Clear();
    FreeNodeBlocks();
    MemoryManager::Free(m_buckets);
}

namespace
{
// A node block is the largest of the allocator's small pooled sizes, so that blocks come and
// go without the system heap: eight nodes, the memory eight nodes of their own took.
constexpr size_t NODE_BLOCK_BYTES = 512;
} // namespace

CDS_Map::Node* CDS_Map::NewNode()
{
    Node* node = m_spareNodes;
    if (node)
        m_spareNodes = node->next;
    else
    {
        NodeBlock* block = m_nodeBlocks;
        if (!block || block->used == block->capacity)
        {
            static_assert(sizeof(NodeBlock) % alignof(Node) == 0);
            constexpr size_t capacity = (NODE_BLOCK_BYTES - sizeof(NodeBlock)) / sizeof(Node);
            static_assert(capacity >= 2);
            auto* fresh = static_cast<NodeBlock*>(
                MemoryManager::Alloc(sizeof(NodeBlock) + sizeof(Node) * capacity, DS_FILE, 1203, false));
            if (!fresh) return nullptr;
            fresh->next = block;
            fresh->capacity = static_cast<int32_t>(capacity);
            fresh->used = 0;
            m_nodeBlocks = block = fresh;
        }
        node = reinterpret_cast<Node*>(block + 1) + block->used++;
    }
    std::memset(static_cast<void*>(node), 0, sizeof(Node));
    return node;
}

void CDS_Map::FreeNodeBlocks()
{
    while (NodeBlock* block = m_nodeBlocks)
    {
        m_nodeBlocks = block->next;
        MemoryManager::Free(block);
    }
    m_spareNodes = nullptr;
}

CDS_Map::Node* CDS_Map::InsertNode(uint32_t hash)
{
    Node* node = NewNode();
    if (!node) return nullptr;
    node->hash = hash;
    if (!m_buckets && m_count < CHAIN_LIMIT)
    {
        // After the last node of a bucket at or below this one.
        const uint32_t b = BucketOf(node);
        int32_t at = m_count;
        while (at > 0 && BucketOf(m_chain[at - 1]) > b)
            --at;
        for (int32_t i = m_count; i > at; --i)
            m_chain[i] = m_chain[i - 1];
        m_chain[at] = node;
        ++m_count;
        return node;
    }
    if (!m_buckets && !MakeBuckets())
    {
        node->next = m_spareNodes;
        m_spareNodes = node;
        return nullptr;
    }
    AppendToBucket(node, BucketOf(node));
    ++m_count;
    return node;
}

void CDS_Map::Unlink(Node* node)
{
    if (!m_buckets)
    {
        for (int32_t i = ChainIndex(node); i + 1 < m_count; ++i)
            m_chain[i] = m_chain[i + 1];
        m_chain[m_count - 1] = nullptr;
    }
    else
    {
        const uint32_t b = BucketOf(node);
        Bucket& bucket = m_buckets[b];
        if (node->prev)
            node->prev->next = node->next;
        else
            bucket.first = node->next;
        if (node->next)
            node->next->prev = node->prev;
        else
            bucket.last = node->prev;
        if (!bucket.first) m_occupied[b >> 6] &= ~(uint64_t{1} << (b & 63));
    }
    ReleaseSlot(&node->entry.key);
    ReleaseSlot(&node->entry.value);
    node->next = m_spareNodes;
    m_spareNodes = node;
    if (--m_count == 0) FreeNodeBlocks();
}

void CDS_Map::FreeAll()
{
    // The last bucket first, each from its first node, as with the bucket array.
    while (!m_buckets && m_count > 0)
    {
        const uint32_t b = BucketOf(m_chain[m_count - 1]);
        int32_t first = m_count - 1;
        while (first > 0 && BucketOf(m_chain[first - 1]) == b)
            --first;
        while (m_count > first)
            Unlink(m_chain[first]);
    }
    for (int32_t b = PreviousOccupied(m_mask); b >= 0; b = PreviousOccupied(b - 1))
        while (Node* node = m_buckets[b].first)
            Unlink(node);
    m_keysRepeat = false;
}

// In line where it is called (this file only): a search is a few loads, and the calls around
// them cost as much.
[[gnu::always_inline]] inline CDS_MapEntry* CDS_Map::FindHashed(const ScriptValue* key, uint32_t h) const
{
    // Nodes of one hash share a bucket, so the list holds them in the bucket's order.
    if (!m_buckets) [[unlikely]]
    {
        for (int32_t i = 0; i < m_count; ++i)
            if (m_chain[i]->hash == h && KeysMatch(&m_chain[i]->entry.key, key)) return &m_chain[i]->entry;
        return nullptr;
    }
    for (Node* node = m_buckets[h & static_cast<uint32_t>(m_mask)].first; node; node = node->next)
        if (node->hash == h && KeysMatch(&node->entry.key, key)) return &node->entry;
    return nullptr;
}

CDS_MapEntry* CDS_Map::Find(const ScriptValue* key) const
{
    return FindHashed(key, KeyHash(key));
}

bool CDS_Map::Add(const ScriptValue* key, const ScriptValue* value)
{
    // One hash serves the search and the insertion.
    const uint32_t h = KeyHash(key);
    if (FindHashed(key, h)) return false;
    Node* node = InsertNode(h);
    if (!node) return false;
    node->entry.SetKey(key);
    node->entry.SetValue(value);
    return true;
}

bool CDS_Map::AddTextKey(const char* key, double real, const char* text)
{
    ScriptValue k, v;
    ScriptValue_MakeString(&k, key ? key : "");
    if (text)
        ScriptValue_MakeString(&v, text);
    else
        ScriptValue_SetReal(&v, real);
    bool added = Add(&k, &v);
    ScriptValue_Release(&k);
    ScriptValue_Release(&v);
    return added;
}

bool CDS_Map::Replace(const ScriptValue* key, const ScriptValue* value)
{
    if (CDS_MapEntry* entry = Find(key))
    {
        entry->SetValue(value);
        return true;
    }
    Add(key, value);
    return false;
}

void CDS_Map::Set(const ScriptValue* key, const ScriptValue* value, ScriptValue* out)
{
    const uint32_t h = KeyHash(key);
    CDS_MapEntry* entry = FindHashed(key, h);
    if (!entry)
    {
        if (out)
        {
            ScriptValue_Release(out);
            ScriptValue::CopyConstruct(out, value);
        }
        Node* node = InsertNode(h);
        if (!node) return;
        node->entry.SetKey(key);
        node->entry.SetValue(value);
        return;
    }
    if (out)
    {
        ScriptValue_Release(out);
        ScriptValue::CopyConstruct(out, &entry->value);
    }
    entry->SetKey(key);
    entry->SetValue(value);
}

void CDS_Map::Delete(const ScriptValue* key)
{
    uint32_t h = DsMap_KeyHash(key);
    if (!m_buckets)
    {
        for (int32_t i = 0; i < m_count; ++i)
            if (m_chain[i]->hash == h && Ds_Compare(&m_chain[i]->entry.key, key) == 0)
            {
                Unlink(m_chain[i]);
                return;
            }
        return;
    }
    for (Node* node = m_buckets[h & static_cast<uint32_t>(m_mask)].first; node; node = node->next)
    {
        if (node->hash == h && Ds_Compare(&node->entry.key, key) == 0)
        {
            Unlink(node);
            return;
        }
    }
}

CDS_MapEntry* CDS_Map::FindFirst() const
{
    Node* node = FirstNode();
    return node ? &node->entry : nullptr;
}

CDS_MapEntry* CDS_Map::FindLast() const
{
    if (!m_buckets) return m_count > 0 ? &m_chain[m_count - 1]->entry : nullptr;
    const int32_t b = PreviousOccupied(m_mask);
    return b < 0 ? nullptr : &m_buckets[b].last->entry;
}

// The node a walk by key steps from, with the entry before it (null for the first node): the
// key's own entry (the one Find gives) when the map holds it, else the first entry whose key
// compares equal by value; null when none does. Comparison by value alone would step from the
// first of two keys that compare equal but are different entries (0 and -0.0, 1.5 and the
// int64 1) whichever of them was given, so a walk by find_next from the first key would come
// back to it for ever.
CDS_Map::Node* CDS_Map::WalkFrom(const ScriptValue* key, CDS_MapEntry** before) const
{
    const uint32_t h = DsMap_KeyHash(key);
    Node* loose = nullptr;
    CDS_MapEntry* beforeLoose = nullptr;
    CDS_MapEntry* previous = nullptr;
    for (Node* node = FirstNode(); node; node = NextNode(node))
    {
        if (node->hash == h && Ds_Compare(&node->entry.key, key) == 0)
        {
            *before = previous;
            return node;
        }
        if (!loose && Ds_Compare(key, &node->entry.key) == 0)
        {
            loose = node;
            beforeLoose = previous;
        }
        previous = &node->entry;
    }
    *before = beforeLoose;
    return loose;
}

CDS_MapEntry* CDS_Map::FindNext(const ScriptValue* key) const
{
    CDS_MapEntry* before;
    const Node* from = WalkFrom(key, &before);
    Node* next = from ? NextNode(from) : nullptr;
    return next ? &next->entry : nullptr;
}

CDS_MapEntry* CDS_Map::FindPrevious(const ScriptValue* key) const
{
    CDS_MapEntry* before;
    return WalkFrom(key, &before) ? before : nullptr;
}

void CDS_Map::Clear()
{
    DsMutexGuard guard;
    m_clearing = true;
    ForEach(
        [](CDS_MapEntry* entry)
        {
            if (entry->value.kind & (DS_MARK_LIST | DS_MARK_MAP)) Ds_DestroyNested(&entry->value);
        });
    FreeAll();
    m_clearing = false;
}

void CDS_Map::Assign(const CDS_Map* source)
{
    if (!source || source == this) return;
    FreeAll();
    m_keysRepeat = source->m_keysRepeat;
    source->ForEach(
        [this](const CDS_MapEntry* entry)
        {
            if (Node* node = InsertNode(DsMap_KeyHash(&entry->key)))
            {
                ScriptValue::CopyConstruct(&node->entry.key, &entry->key);
                ScriptValue::CopyConstruct(&node->entry.value, &entry->value);
            }
        });
}

void CDS_Map::CollectGCRefs(GCObjectList* list) const
{
    ForEach(
        [list](const CDS_MapEntry* entry)
        {
            for (const ScriptValue* v : {&entry->key, &entry->value})
                if (v->Is(ValueKind::Object) || v->Is(ValueKind::Accessor)) GC_PushValueObject(v, list);
        });
}

void CDS_Map::MarkGCRefs(uint32_t* bits, int32_t bitCount) const
{
    ForEach(
        [bits, bitCount](const CDS_MapEntry* entry)
        {
            for (const ScriptValue* v : {&entry->key, &entry->value})
                if (v->Is(ValueKind::Object) || v->Is(ValueKind::Accessor)) GC_MarkValue(v, bits, bitCount);
        });
}

// ---- Text form ------------------------------------------------------------------------------

namespace
{
// The arrays being written, from the innermost out, and how many there are.
struct WritePath
{
    const ValueArray* array;
    const WritePath* outer;
    int depth;
};

bool OnWritePath(const WritePath* path, const ValueArray* array)
{
    for (; path; path = path->outer)
        if (path->array == array) return true;
    return false;
}

void WriteValueAt(CStream* stream, const ScriptValue* value, const WritePath* path)
{
    if (value->Is(ValueKind::Array) && path && path->depth >= MAX_ARRAY_DEPTH)
    {
        // An array nested deeper than a text may hold arrays is written as undefined: the
        // reader refuses a text holding it (even empty), and writing it would go as deep as
        // the nesting does.
        stream->WriteInt32(static_cast<int32_t>(ValueKind::Undefined));
        return;
    }
    const uint32_t kind = value->kind & VALUE_KIND_MASK;
    stream->WriteInt32(static_cast<int32_t>(kind));
    switch (value->Kind())
    {
    case ValueKind::Real:
    case ValueKind::Bool:
        stream->WriteDouble(value->real);
        break;
    case ValueKind::String:
        stream->WriteString(value->str ? value->str->text : nullptr);
        break;
    case ValueKind::Array:
    {
        const ValueArray* array = value->arr;
        // An array that holds itself (directly or further in) is written as an empty array
        // where it is met again: its text would never end.
        int32_t rows = array && !OnWritePath(path, array) ? array->rowCount : 0;
        stream->WriteInt32(rows);
        const WritePath inner = {array, path, (path ? path->depth : 0) + 1};
        for (int32_t r = 0; r < rows; ++r)
        {
            const ArrayRow& row = array->rows[r];
            stream->WriteInt32(row.length);
            for (int32_t c = 0; c < row.length; ++c)
                WriteValueAt(stream, &row.values[c], &inner);
        }
        break;
    }
    case ValueKind::Pointer:
        // An address the engine owns is never written out: only opaque numbers are.
        stream->WriteInt64((value->flags & VALUE_FLAG_OWNED) ? 0 : value->i64);
        break;
    case ValueKind::Undefined:
        break;
    case ValueKind::Int32:
        stream->WriteInt32(value->i32);
        break;
    case ValueKind::Int64:
        stream->WriteInt64(value->i64);
        break;
    default:
        ReleaseConsole->Printf("Attempting to WriteValue for unsupported type %d\n",
                               static_cast<int>(value->kind));
    }
}
} // namespace

void Ds_WriteValue(CStream* stream, const ScriptValue* value)
{
    WriteValueAt(stream, value, nullptr);
}

namespace
{
bool ReadValueAt(ScriptValue* slot, CStream* stream, DsReadMode mode, int depth, int64_t pending);

// `pending` counts what the enclosing arrays still have to read after this array: their
// values and row lengths, each at least 4 bytes of a text that holds them. A row count or
// row length is refused unless it fits beside them in what is left, so nested arrays cannot
// each claim the whole rest of the text and allocate many times its size.
bool ReadArray(ScriptValue* slot, CStream* stream, DsReadMode mode, int depth, int64_t pending)
{
    ScriptValue_SetKind(slot, ValueKind::Array);
    ValueArray* array = ValueArray_Create(slot);
    slot->arr = array;
    if (!array) return false;
    int32_t rows = stream->ReadInt32();
    // Every row takes at least 4 bytes of text: a larger count cannot be real.
    if (rows < 0 || rows > stream->Remaining() / 4 - pending || depth >= MAX_ARRAY_DEPTH) return false;
    if (rows == 0) return true;
    array->rows = static_cast<ArrayRow*>(MemoryManager::Alloc(sizeof(ArrayRow) * rows, DS_FILE, 1540, true));
    if (!array->rows) return false;
    array->rowCount = rows;
    for (int32_t r = 0; r < rows; ++r)
    {
        const int64_t after = pending + (rows - r - 1); // the later rows' lengths and what follows
        int32_t length = stream->ReadInt32();
        if (length < 0 || length > stream->Remaining() / 4 - after) return false;
        if (length == 0) continue;
        ArrayRow& row = array->rows[r];
        row.values = static_cast<ScriptValue*>(
            MemoryManager::Alloc(sizeof(ScriptValue) * length, DS_FILE, 1552, true));
        if (!row.values) return false;
        row.length = length;
        for (int32_t c = 0; c < length; ++c)
            if (!ReadValueAt(&row.values[c], stream, mode, depth + 1, after + (length - c - 1))) return false;
    }
    return true;
}

void MakeText(ScriptValue* slot, char* text)
{
    ScriptValue_MakeString(slot, text ? text : "");
    MemoryManager::Free(text);
}

bool ReadValueAt(ScriptValue* slot, CStream* stream, DsReadMode mode, int depth, int64_t pending)
{
    ReleaseSlot(slot);
    int32_t kind = stream->ReadInt32();
    if (mode == DsReadMode::Legacy)
    {
        stream->ReadDouble();
        char* text = nullptr;
        stream->ReadString(&text);
        MakeText(slot, text);
        return true;
    }
    const bool current = mode == DsReadMode::Current;
    // Only the plain kind numbers are taken: a kind word never brings marks or flags in.
    switch (kind)
    {
    case 0:
        ScriptValue_SetReal(slot, stream->ReadDouble());
        return true;
    case 13:
        ScriptValue_SetBool(slot, false);
        if (current) slot->real = stream->ReadDouble();
        return true;
    case 1:
    {
        char* text = nullptr;
        stream->ReadString(&text);
        MakeText(slot, text);
        return true;
    }
    case 2:
        if (!ReadArray(slot, stream, mode, depth, pending))
        {
            ScriptValue_Release(slot);
            return false;
        }
        return true;
    case 3:
        // The number stays an opaque pointer value: never owned, never dereferenced.
        ScriptValue_SetKind(slot, ValueKind::Pointer);
        if (current) slot->i64 = static_cast<int64_t>(static_cast<uint32_t>(stream->ReadInt64()));
        return true;
    case 5:
        ScriptValue_SetUndefined(slot);
        return true;
    case 7:
        ScriptValue_SetInt32(slot, current ? stream->ReadInt32() : 0);
        return true;
    case 10:
        ScriptValue_SetInt64(slot, current ? stream->ReadInt64() : 0);
        return true;
    default:
        if (current)
            ReleaseConsole->Printf("Attempting to ReadValue for unsupported type %d\n", kind);
        else if (kind == 12 || kind == 14)
        {
            ScriptValue_SetKind(slot, static_cast<ValueKind>(kind));
            return true;
        }
        ScriptValue_SetUndefined(slot);
        return true;
    }
}

// Every value of the text takes at least 4 bytes (its kind).
bool CountFits(int32_t count, const CStream& stream, int32_t bytesEach)
{
    return count >= 0 && count <= stream.Remaining() / bytesEach;
}
} // namespace

bool Ds_ReadValue(ScriptValue* slot, CStream* stream, DsReadMode mode)
{
    return ReadValueAt(slot, stream, mode, 0, 0);
}

void CDS_List::WriteToString(char** out) const
{
    CStream stream(0);
    stream.WriteInt32(302);
    stream.WriteInt32(m_count);
    for (int32_t i = 0; i < m_count; ++i)
        Ds_WriteValue(&stream, &m_items[i]);
    stream.ToHexText(out);
}

bool CDS_List::ReadFromString(const char* text, bool legacy)
{
    CStream stream(0);
    stream.FromHexText(text);
    int32_t header = stream.ReadInt32();
    if (header != 302 && header != 301) return false;
    int32_t count = stream.ReadInt32();
    // A count beyond what the text can hold is refused before anything changes.
    if (!CountFits(count, stream, 4)) return false;
    Clear();
    if (!Reserve(count)) return false;
    // The list holds as many slots as the text has items (a larger block stays allocated,
    // holding nothing above them, for the next growth).
    m_capacity = count;
    DsReadMode mode = legacy ? DsReadMode::Legacy : (header == 301 ? DsReadMode::Old : DsReadMode::Current);
    for (int32_t i = 0; i < count; ++i)
    {
        ++m_count;
        if (!Ds_ReadValue(&m_items[i], &stream, mode)) return false;
    }
    return true;
}

void CDS_Map::WriteToString(char** out) const
{
    CStream stream(0);
    stream.WriteInt32(402);
    stream.WriteInt32(m_count);
    ForEach(
        [&stream](const CDS_MapEntry* entry)
        {
            Ds_WriteValue(&stream, &entry->key);
            Ds_WriteValue(&stream, &entry->value);
        });
    stream.ToHexText(out);
}

namespace
{
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

bool DsText_ReadHexReal(const char* field, size_t length, double* out)
{
    // Sixteen digits fill the double's 8 bytes: a longer field does not fit and is refused.
    if (length == 0 || length > 16) return false;
    uint64_t bits = 0;
    for (size_t i = 0; i < length; ++i)
    {
        int d = HexDigit(field[i]);
        if (d < 0) return false;
        bits = bits << 4 | static_cast<uint64_t>(d);
    }
    std::memcpy(out, &bits, sizeof bits);
    return true;
}

bool DsText_ReadHexString(const char* field, size_t length, char** out)
{
    size_t n = length / 2;
    char* text = static_cast<char*>(MemoryManager::Alloc(n + 1, DS_FILE, 1733, true));
    if (!text) return false;
    for (size_t i = 0; i < n; ++i)
    {
        int hi = HexDigit(field[2 * i]), lo = HexDigit(field[2 * i + 1]);
        if (hi < 0 || lo < 0)
        {
            MemoryManager::Free(text);
            return false;
        }
        text[i] = static_cast<char>(hi << 4 | lo);
    }
    *out = text;
    return true;
}

bool CDS_Map::ReadOldestForm(const char* text)
{
    auto fieldEnd = [](const char* p)
    {
        while (*p && *p != ',' && *p != ':')
            ++p;
        return p;
    };
    auto readField = [](ScriptValue* v, bool isString, const char* start, const char* end)
    {
        size_t length = static_cast<size_t>(end - start);
        if (isString)
        {
            char* s = nullptr;
            if (!DsText_ReadHexString(start, length, &s)) return false;
            // Bytes after a NUL byte in the field are not part of the text.
            ScriptValue_MakeString(v, s);
            MemoryManager::Free(s);
            return true;
        }
        double d = 0;
        if (!DsText_ReadHexReal(start, length, &d)) return false;
        ScriptValue_SetReal(v, d);
        return true;
    };
    const char* p = text;
    while (*p)
    {
        const int digit = static_cast<unsigned char>(p[0]);
        if (!p[1]) return false;
        const char* keyStart = p + 2;
        const char* keyEnd = fieldEnd(keyStart);
        if (!*keyEnd) return false;
        const char* valueStart = keyEnd + 1;
        const char* valueEnd = fieldEnd(valueStart);
        ScriptValue key, value;
        ScriptValue_SetUndefined(&key);
        ScriptValue_SetUndefined(&value);
        bool ok = readField(&key, digit & 1, keyStart, keyEnd) &&
                  readField(&value, digit & 2, valueStart, valueEnd);
        if (ok)
        {
            const uint32_t hash = DsMap_KeyHash(&key);
            if (FindHashed(&key, hash)) m_keysRepeat = true;
            if (Node* node = InsertNode(hash))
            {
                node->entry.key = key;
                node->entry.value = value;
            }
            else
            {
                ScriptValue_Release(&key);
                ScriptValue_Release(&value);
            }
        }
        else
        {
            ScriptValue_Release(&key);
            ScriptValue_Release(&value);
            return false;
        }
        if (!*valueEnd) break;
        p = valueEnd + 1;
    }
    return true;
}

bool CDS_Map::ReadFromString(const char* text)
{
    Clear();
    if (!text || !text[0] || !text[1]) return false;
    if (text[1] == ':') return ReadOldestForm(text);
    CStream stream(0);
    stream.FromHexText(text);
    int32_t header = stream.ReadInt32();
    if (header != 402 && header != 401) return false;
    int32_t count = stream.ReadInt32();
    if (!CountFits(count, stream, 8)) return false;
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptValue key, value;
        std::memset(static_cast<void*>(&key), 0, sizeof key);
        std::memset(static_cast<void*>(&value), 0, sizeof value);
        bool ok = Ds_ReadValue(&key, &stream, DsReadMode::Current) &&
                  Ds_ReadValue(&value, &stream, DsReadMode::Current);
        if (ok) Add(&key, &value);
        ScriptValue_Release(&key);
        ScriptValue_Release(&value);
        if (!ok) return false;
    }
    return true;
}
