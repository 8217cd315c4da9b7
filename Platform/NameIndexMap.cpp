// NameIndexMap: the open-addressed Robin Hood map from a text to an integer, and the text hash.
#include "Platform/NameIndexMap.h"

#include <cstring>

#include "Platform/MemoryManager.h"

namespace
{
// Hashes NUL-terminated text with MurmurHash3 and keeps text pointers with their integers in one
// flat table. An insert allocates or doubles the table when needed, counts the new entry, then
// lets the placement walk find its slot. Lookups follow the same path from the home slot, which is
// the hash masked by capacity minus one. Stored hashes are reused when the table grows, so key
// texts must not change while they are in it.
const char* const NAME_MAP_FILE = "Platform/NameIndexMap";

inline uint32_t RotateLeft(uint32_t x, int r)
{
    // r must stay within 1..31, since a shift by 32 is undefined; the callers pass 13 and 15.
    return (x << r) | (x >> (32 - r));
}

inline uint32_t ReadBlock(const uint8_t* p)
{
    // Assembled byte by byte, so alignment and host byte order do not matter: 01 02 03 04 gives
    // 0x04030201.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline uint32_t MixKey(uint32_t k)
{
    k *= 0xcc9e2d51u;
    k = RotateLeft(k, 15);
    return k * 0x1b873593u;
}
} // namespace

uint32_t MurmurHash3_x86_32(const void* data, size_t length, uint32_t seed)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    const size_t blocks = length / 4;
    uint32_t h = seed;
    for (size_t i = 0; i < blocks; ++i)
    {
        h ^= MixKey(ReadBlock(bytes + i * 4));
        h = RotateLeft(h, 13);
        h = h * 5 + 0xe6546b64u;
    }
    const uint8_t* tail = bytes + blocks * 4;
    uint32_t k = 0;
    // The 1 to 3 bytes left after the whole blocks: length 7 has one block and enters at case 3.
    switch (length & 3)
    {
    case 3:
        k ^= static_cast<uint32_t>(tail[2]) << 16;
        [[fallthrough]];
    case 2:
        k ^= static_cast<uint32_t>(tail[1]) << 8;
        [[fallthrough]];
    case 1:
        k ^= tail[0];
        h ^= MixKey(k);
        break;
    default:
        break;
    }
    h ^= static_cast<uint32_t>(length);
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

uint32_t Hash_String(const char* text)
{
    return MurmurHash3_x86_32(text, std::strlen(text), 0);
}

bool String_Equal(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

uint32_t NameIndexMap::KeyHash(const char* key)
{
    // The map keeps its hashes to 31 bits.
    uint32_t h = Hash_String(key) & 0x7fffffffu;
    // A text whose low 31 hash bits are all zero shares hash 1 with others; the text comparison in
    // Find tells them apart.
    return h ? h : 1u;
}

void NameIndexMap::Init(int32_t initialCapacity)
{
    Free();
    int32_t n = 2;
    while (n < initialCapacity && n < (1 << 29))
        n <<= 1;
    entries = static_cast<Entry*>(
        MemoryManager::Alloc(sizeof(Entry) * static_cast<size_t>(n), NAME_MAP_FILE, __LINE__, true));
    capacity = n;
    mask = n - 1;
    count = 0;
    growThreshold = static_cast<int32_t>(static_cast<float>(n) * 0.6f);
}

void NameIndexMap::Free()
{
    MemoryManager::Free(entries);
    entries = nullptr;
    capacity = count = mask = growThreshold = 0;
}

void NameIndexMap::Grow()
{
    Entry* old = entries;
    int32_t oldCapacity = capacity;
    // Init starts by calling Free, so the old table is detached first or its entries would be gone
    // before they are moved.
    entries = nullptr;
    Init(oldCapacity * 2);
    for (int32_t i = 0; i < oldCapacity; ++i)
    {
        if (old[i].hash == 0) continue;
        ++count;
        Place(old[i]);
    }
    MemoryManager::Free(old);
}

void NameIndexMap::Insert(const char* key, int32_t value)
{
    if (!key) return;
    if (!entries) Init(16);
    // Capacity 16 has threshold 9, so the eleventh insert finds a count of 10 and doubles first.
    // Place therefore has an empty slot to end on.
    if (count > growThreshold) Grow();
    ++count;
    Place(Entry{value, KeyHash(key), key});
}

// The Robin Hood walk: the carried entry displaces residents nearer their home slot.
void NameIndexMap::Place(Entry carried)
{
    int32_t slot = static_cast<int32_t>(carried.hash & static_cast<uint32_t>(mask));
    int32_t distance = 0;
    for (;;)
    {
        Entry& resident = entries[slot];
        if (resident.hash == 0)
        {
            resident = carried;
            return;
        }
        int32_t residentDistance = Distance(slot, resident.hash);
        if (residentDistance == distance && resident.hash == carried.hash && resident.key == carried.key)
        {
            // Takes back the caller's increment; the value stored first stays.
            --count; // the same key is already here
            return;
        }
        // With capacity 16, a carried entry with home 3 reaches slot 5 at distance 2. A resident
        // with home 4 is at distance 1, so it gives up the slot and is carried on to slot 6.
        if (residentDistance < distance)
        {
            Entry displaced = resident;
            resident = carried;
            carried = displaced;
            distance = residentDistance;
        }
        slot = (slot + 1) & mask;
        ++distance;
    }
}

// The index holds only until the next Insert, which may shift entries or rebuild the table.
int32_t NameIndexMap::Find(const char* key) const
{
    if (!key || !entries) return -1;
    uint32_t h = KeyHash(key);
    int32_t slot = static_cast<int32_t>(h & static_cast<uint32_t>(mask));
    for (int32_t distance = 0; entries[slot].hash != 0; ++distance)
    {
        const Entry& resident = entries[slot];
        if (resident.hash == h && String_Equal(resident.key, key)) return slot;
        // Place would have put the key here ahead of a resident nearer its home, so the key is
        // absent. This also ends the walk when a table of capacity 2 is full.
        if (distance > Distance(slot, resident.hash)) break;
        slot = (slot + 1) & mask;
    }
    return -1;
}

int32_t NameIndexMap::FindValue(const char* key, int32_t notFound) const
{
    int32_t slot = Find(key);
    return slot < 0 ? notFound : entries[slot].value;
}

const NameIndexMap::Entry* NameIndexMap::EntryAt(int32_t k) const
{
    if (k < 0) return nullptr;
    for (int32_t i = 0; i < capacity; ++i)
    {
        if (entries[i].hash == 0) continue;
        // k counts down over occupied slots only, so each call scans from slot 0.
        if (k-- == 0) return &entries[i];
    }
    return nullptr;
}
