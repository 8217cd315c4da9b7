// Support_Data_Structures: the per-kind id tables, the DsMutex, the list and map containers
// with their nested-structure marks, and their hexadecimal text form.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

#include "Files/Code/Code_Main.h"

struct GCObjectList;
class CStream;

// ---- Kinds, marks and the precision ---------------------------------------------------
enum DsKind : int32_t
{
    DS_TYPE_MAP = 1,
    DS_TYPE_LIST = 2,
    DS_TYPE_STACK = 3,
    DS_TYPE_QUEUE = 4,
    DS_TYPE_GRID = 5,
    DS_TYPE_PRIORITY = 6,
};

// A value whose kind word carries one of these holds the id of a nested structure that
// its container owns.
constexpr uint32_t DS_MARK_LIST = 1u << 30;
constexpr uint32_t DS_MARK_MAP = 1u << 31;
constexpr uint32_t DS_MARKS_MASK = 0xff000000u; // what values handed out to scripts lose

extern double DsPrecision; // 1e-08 at start
void DsSetPrecision(double precision);

// ---- Tables -------------------------------------------------------------------------------
// One per kind: slots below used hold a container or null; slots above used are null.
struct DsTable
{
    int32_t capacity;
    void** slots;
    int32_t used;
};
// The tables, indexed by kind (entry 0 unused); in line here for the built-ins' look-ups.
extern DsTable DsTablesByKind[7];
// The table of a kind 1..6, or null.
inline DsTable* DsTable_ForKind(int32_t kind)
{
    return (kind >= 1 && kind <= 6) ? &DsTablesByKind[kind] : nullptr;
}
// The lowest free id of the kind's table, growing the table by 16 slots when it is full.
int32_t DsTable_NewIndex(DsTable* table);
// Empties a slot (the container is the caller's to delete); ids outside the used length: nothing.
void DsTable_ClearSlot(DsTable* table, int32_t id);
// The live container at id, or null.
inline void* DsTable_Get(const DsTable* table, int32_t id)
{
    if (id < 0 || id >= table->used) return nullptr;
    return table->slots[id];
}
int32_t DsTable_CountLive(const DsTable* table);

// The recursive lock of the map table and of everything that builds or walks maps.
void DsMutex_Lock();
void DsMutex_Unlock();
struct DsMutexGuard
{
    DsMutexGuard() { DsMutex_Lock(); }
    ~DsMutexGuard() { DsMutex_Unlock(); }
    DsMutexGuard(const DsMutexGuard&) = delete;
    DsMutexGuard& operator=(const DsMutexGuard&) = delete;
};

// Reports "Data structure with index does not exist." (non-fatal runtime error).
void Ds_ReportMissing();

// The id of the networking layer's event map; -1 when none. Its owner sets it; DS_FreeAll
// resets it, and the current asynchronous event map (AsyncEventMaps.asyncLoad) with it.
extern int32_t NetworkEventMapId;

// Destruction of the containers of the kinds other than lists and maps, installed by the
// steps that build them (stacks, queues, grids, priority queues). Null: nothing to do.
extern void (*DsOtherKinds_FreeAll)();
// The installed ones: every grid, stack, queue and priority queue is destroyed and its slot
// emptied; marking visits the object and accessor values they hold.
void DsOtherKinds_FreeAllContainers();
void DsOtherKinds_MarkAllContainers(uint32_t* bits, int32_t bitCount);

// The slot arrays and used lengths of the kinds whose containers later steps build.
class CDS_Grid;
class CDS_Priority;
class CDS_Queue;
class CDS_Stack;
CDS_Grid** DsGrid_GetTable(int32_t* count);
CDS_Priority** DsPriority_GetTable(int32_t* count);
CDS_Queue** DsQueue_GetTable(int32_t* count);
CDS_Stack** DsStack_GetTable(int32_t* count);

int32_t DsList_CountLive();
int32_t DsMap_CountLive();
int32_t DsQueue_CountLive();
int32_t DsGrid_CountLive();
int32_t DsPriority_CountLive();
int32_t DsStack_CountLive();

// ---- Machine identity of secure saves ---------------------------------------------------
// The machine's device identity text; installed by the platform layer that reads it. Null
// (the start value) stands for an empty identity.
extern const char* (*DsSecure_DeviceIdentity)();
// This machine's identity: 80 lowercase hexadecimal digits and a NUL in a new 81-byte
// memory-manager block that the caller frees.
char* DsSecure_MachineId();
// Whether the first 80 characters of the text are this machine's identity.
bool DsSecure_MatchesMachine(const char* text);

// ---- Values ---------------------------------------------------------------------------------
// The text of a string value, and "" for any other value or a string with no text.
const char* ScriptValue_TextOrEmpty(const ScriptValue* value);
// Compares with the ds precision (0: equal).
int Ds_Compare(const ScriptValue* a, const ScriptValue* b);
// A copy for a script: the marks in the top byte of the kind word are cleared.
void Ds_CopyUnmarked(ScriptValue* dst, const ScriptValue* src);
// Follows the marks of a value: destroys the nested map or list it names (if still alive).
void Ds_DestroyNested(const ScriptValue* value);

// ---- The list -------------------------------------------------------------------------------
class CDS_List
{
  public:
    CDS_List() = default;
    virtual ~CDS_List();
    CDS_List(const CDS_List&) = delete;
    CDS_List& operator=(const CDS_List&) = delete;

    void Add(const ScriptValue* value);
    void Insert(int32_t pos, const ScriptValue* value);
    void Delete(int32_t pos);
    void Replace(int32_t pos, const ScriptValue* value);
    // Raises "DS_LIST index is negative (%d)\n" for pos < 0 (null returned).
    ScriptValue* Set(int32_t pos, const ScriptValue* value, ScriptValue* old);
    ScriptValue* GetItem(int32_t pos);
    int32_t Size() const { return m_count; }
    int32_t Capacity() const { return m_capacity; }
    bool Empty() const { return m_count == 0; }
    int32_t FindIndex(const ScriptValue* value) const;
    void Clear();
    void Assign(const CDS_List* source);
    void Sort(bool ascending);
    void Shuffle();
    bool ReadFromString(const char* text, bool legacy);
    void WriteToString(char** out) const;
    void CollectGCRefs(GCObjectList* list) const;
    void MarkGCRefs(uint32_t* bits, int32_t bitCount) const;

    bool m_clearing = false; // set while Clear runs: marks that lead back here are passed over

  private:
    bool Reserve(int32_t capacity);

    int32_t m_count = 0;
    int32_t m_capacity = 0;
    ScriptValue* m_items = nullptr;
};

// ---- The map --------------------------------------------------------------------------------
struct CDS_MapEntry
{
    ScriptValue key;
    ScriptValue value;

    void SetKey(const ScriptValue* newKey);
    void SetValue(const ScriptValue* newValue);
};

// The hash of a map key: CRC-32 (no final inversion) of the bytes that name it.
uint32_t DsMap_KeyHash(const ScriptValue* key);

class CDS_Map
{
  public:
    static constexpr int32_t DEFAULT_BUCKETS = 256;
    static constexpr int32_t MAX_BUCKETS = 1 << 20;

    // A bucket count below 1 is taken as 1 and one above MAX_BUCKETS as MAX_BUCKETS.
    explicit CDS_Map(int32_t buckets = DEFAULT_BUCKETS);
    ~CDS_Map();
    CDS_Map(const CDS_Map&) = delete;
    CDS_Map& operator=(const CDS_Map&) = delete;

    bool Add(const ScriptValue* key, const ScriptValue* value);
    bool AddTextKey(const char* key, double real, const char* text);
    CDS_MapEntry* Find(const ScriptValue* key) const;
    bool Exists(const ScriptValue* key) const { return Find(key) != nullptr; }
    bool Replace(const ScriptValue* key, const ScriptValue* value);
    void Set(const ScriptValue* key, const ScriptValue* value, ScriptValue* out);
    void Delete(const ScriptValue* key);
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    int32_t BucketCount() const { return m_mask + 1; }
    CDS_MapEntry* FindFirst() const;
    CDS_MapEntry* FindLast() const;
    CDS_MapEntry* FindNext(const ScriptValue* key) const;
    CDS_MapEntry* FindPrevious(const ScriptValue* key) const;
    void Clear();
    void Assign(const CDS_Map* source);
    bool ReadFromString(const char* text);
    void WriteToString(char** out) const;
    // Whether two entries may have equal keys: the oldest text form adds its records without
    // looking for an equal key (and a copy of such a map keeps them). False again once the map
    // is emptied.
    bool KeysMayRepeat() const { return m_keysRepeat; }
    void CollectGCRefs(GCObjectList* list) const;
    void MarkGCRefs(uint32_t* bits, int32_t bitCount) const;

    // Calls fn(entry) for every entry in bucket order; fn must not change the map. Only the
    // buckets that hold entries are visited, so a small map of many buckets walks quickly.
    template <typename Fn> void ForEach(Fn fn) const
    {
        if (!m_buckets)
        {
            for (int32_t i = 0; i < m_count; ++i)
                fn(&m_chain[i]->entry);
            return;
        }
        const int32_t words = OccupancyWords();
        for (int32_t w = 0; w < words; ++w)
            for (uint64_t bits = m_occupied[w]; bits != 0; bits &= bits - 1)
            {
                const int32_t b = w * 64 + std::countr_zero(bits);
                for (Node* node = m_buckets[b].first; node; node = node->next)
                    fn(&node->entry);
            }
    }

    bool m_clearing = false;
    // Numbers the maps of the run in the order they are made: a holder of an index tells the
    // map it knew from a later one that was given the same index.
    uint64_t serial = s_nextSerial.fetch_add(1, std::memory_order_relaxed);

  private:
    inline static std::atomic<uint64_t> s_nextSerial{1};
    struct Node
    {
        Node* prev;
        Node* next;
        uint32_t hash;
        CDS_MapEntry entry;
    };
    struct Bucket
    {
        Node* first;
        Node* last;
    };

    // A map of few entries keeps no bucket array: its nodes are listed in bucket order (by
    // bucket, then in the order they were added), which is the order the buckets give; a walk
    // reads the list, so the nodes are fetched side by side rather than one link after the
    // other. The bucket array is made once the list is full.
    static constexpr int32_t CHAIN_LIMIT = 8;

    uint32_t BucketOf(const Node* node) const { return node->hash & static_cast<uint32_t>(m_mask); }
    // Appends the node to the end of bucket b of the bucket array and marks the bucket occupied.
    void AppendToBucket(Node* node, uint32_t b);
    // Moves the listed nodes into a new bucket array; false (still listed) when memory ran out.
    bool MakeBuckets();
    // The first node in bucket order and the node after one; null at the end.
    Node* FirstNode() const;
    Node* NextNode(const Node* node) const;
    // The node a walk by key (find next, find previous) steps from, and the entry before it.
    Node* WalkFrom(const ScriptValue* key, CDS_MapEntry** before) const;
    // The place of a listed node.
    int32_t ChainIndex(const Node* node) const;

    // Words of the occupancy bits: bit b of the bucket count's run is set while bucket b
    // holds a node.
    int32_t OccupancyWords() const { return (m_mask + 64) >> 6; }
    // The lowest occupied bucket at or above b, or the highest at or below it; -1 for none.
    int32_t NextOccupied(int32_t b) const;
    int32_t PreviousOccupied(int32_t b) const;
    // The entry of the key, whose hash is h, or null.
    CDS_MapEntry* FindHashed(const ScriptValue* key, uint32_t h) const;
    // A new node with zeroed entry, appended to its bucket; null when memory ran out.
    Node* InsertNode(uint32_t hash);
    // Nodes are carved from blocks of a few nodes that the map owns: a node that leaves the
    // map goes on the map's list of spare nodes, and the blocks go back once the map holds
    // no entry. So adding and removing entries takes one allocator call per block.
    struct NodeBlock
    {
        NodeBlock* next;
        int32_t capacity;
        int32_t used;
    };
    // A zeroed node from the spare list or a block; null when memory ran out.
    Node* NewNode();
    void FreeNodeBlocks();
    void Unlink(Node* node);
    // Frees every node and entry (marks not followed), last bucket first.
    void FreeAll();
    bool ReadOldestForm(const char* text);

    Bucket* m_buckets = nullptr;    // null while the nodes are listed
    uint64_t* m_occupied = nullptr; // in the buckets' block, after the buckets
    Node* m_chain[CHAIN_LIMIT] = {}; // the first count entries, while there is no bucket array
    NodeBlock* m_nodeBlocks = nullptr; // newest first
    Node* m_spareNodes = nullptr;      // linked through next
    int32_t m_mask = -1;
    int32_t m_count = 0;
    bool m_keysRepeat = false;
};

// ---- Text form ------------------------------------------------------------------------------
enum class DsReadMode
{
    Legacy,
    Old,
    Current,
};
void Ds_WriteValue(CStream* stream, const ScriptValue* value);
// Reads one value into the slot (released first). False when the text is malformed (a count
// past what remains, or nesting too deep): the slot is left undefined.
bool Ds_ReadValue(ScriptValue* slot, CStream* stream, DsReadMode mode);
// Fields of the map's oldest form; false for a field that is not hexadecimal or too long.
bool DsText_ReadHexReal(const char* field, size_t length, double* out);
// out = a new memory-manager text (the caller frees it).
bool DsText_ReadHexString(const char* field, size_t length, char** out);

// ---- Tables of lists and maps -----------------------------------------------------------
int32_t DsList_NewIndex();
int32_t DsMap_NewIndex();
// The live list at id; reports the missing structure and returns null otherwise.
CDS_List* DsList_FromIndex(int32_t id);
// The map at id (null for a free slot or an id outside the capacity), no report.
CDS_Map* DsMap_FromIndex(int32_t id);
// Without report or lock (callers hold the DsMutex for maps).
CDS_List* DsList_Get(int32_t id);
CDS_Map* DsMap_Get(int32_t id);
// Empties the slot and destroys the container (nested structures included).
void DsList_DestroySlot(int32_t id);
void DsMap_DestroySlot(int32_t id);
// The serial of the map at id, 0 when there is none.
uint64_t DsMap_SerialAt(int32_t id);
// DsMap_DestroySlot for the map of that serial only: another map at the slot stays.
void DsMap_DestroySlotOf(int32_t id, uint64_t serial);

// Destroys every container of every kind (shutdown and relaunch); used lengths stay.
void DS_FreeAll();

// The collector's data-structure roots: under the DsMutex, every container of every kind
// marks the object and accessor values it holds.
void DS_MarkGCRefs(uint32_t* bits, int32_t bitCount);
// The marking of the kinds other than lists and maps, installed by the steps that build
// them (stacks, queues, grids, priority queues). Null: nothing to mark.
extern void (*DsOtherKinds_MarkGCRefs)(uint32_t* bits, int32_t bitCount);
