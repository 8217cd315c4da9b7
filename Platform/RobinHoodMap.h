// RobinHoodMap: the open-addressed map with Robin Hood displacement behind variable maps and object sets.
#pragma once

#include <cstdint>
#include <cstring>

#include "Platform/MemoryManager.h"

// Entries are {value, key, hash}; a hash of 0 marks an empty entry, so HashFn never
// returns 0. Lookups compare the key as well as the hash. The map grows (doubling) before
// an insertion that finds the count above capacity x 0.6.
template <typename K, typename V, uint32_t (*HashFn)(K)> struct RobinHoodMap
{
    struct Entry
    {
        V value;
        K key;
        uint32_t hash;
    };

    int32_t capacity = 0; // a power of two
    int32_t count = 0;
    int32_t mask = 0;
    int32_t growThreshold = 0;
    Entry* entries = nullptr;
    int32_t storage = 0; // entries the block holds; those past the capacity stay zero

    // Zeroed storage for the capacity (rounded up to a power of two, at least 2).
    void Init(int32_t initialCapacity)
    {
        int32_t n = 2;
        while (n < initialCapacity && n < (1 << 29))
            n <<= 1;
        entries = static_cast<Entry*>(
            MemoryManager::Alloc(sizeof(Entry) * static_cast<size_t>(n), "Platform/MemoryManager", 70, true));
        storage = entries ? n : 0;
        SetCapacity(entries ? n : 0);
    }

    void Free()
    {
        MemoryManager::Free(entries);
        entries = nullptr;
        storage = 0;
        SetCapacity(0);
    }

    // Empties the map and goes on with the first n entries of its storage (a power of two,
    // at most the storage), so that shrinking costs no allocation.
    void ClearTo(int32_t n)
    {
        if (!entries) return;
        if (n > storage || n < 2 || (n & (n - 1)) != 0) n = capacity;
        std::memset(entries, 0, sizeof(Entry) * static_cast<size_t>(storage));
        SetCapacity(n);
    }

    // Stores the value under the key; an existing key gets the new value and the count
    // stays.
    void Insert(K key, V value)
    {
        if (!entries) Init(8);
        if (growThreshold < count) Grow();
        ++count;
        Place(Entry{value, key, HashFn(key)});
    }

    Entry* FindEntry(K key) const
    {
        if (!entries) return nullptr;
        const uint32_t h = HashFn(key);
        int32_t slot = static_cast<int32_t>(h & static_cast<uint32_t>(mask));
        for (int32_t distance = 0; entries[slot].hash != 0; ++distance)
        {
            Entry& resident = entries[slot];
            if (resident.hash == h && resident.key == key) return &resident;
            if (distance > Distance(slot, resident.hash)) return nullptr;
            slot = (slot + 1) & mask;
        }
        return nullptr;
    }

    // Removes the key with backward shift; whether it was there.
    bool Erase(K key)
    {
        Entry* found = FindEntry(key);
        if (!found) return false;
        int32_t slot = static_cast<int32_t>(found - entries);
        for (;;)
        {
            int32_t next = (slot + 1) & mask;
            Entry& following = entries[next];
            if (following.hash == 0 || Distance(next, following.hash) == 0) break;
            entries[slot] = following;
            slot = next;
        }
        std::memset(&entries[slot], 0, sizeof(Entry));
        --count;
        return true;
    }

    void Grow()
    {
        const int32_t doubled = capacity * 2;
        if (doubled <= storage)
        {
            RehashInPlace(doubled);
            return;
        }
        Entry* old = entries;
        const int32_t oldCapacity = capacity;
        const int32_t live = count;
        Init(doubled);
        for (int32_t i = 0; i < oldCapacity; ++i)
        {
            if (old[i].hash != 0) Place(old[i]);
        }
        count = live;
        MemoryManager::Free(old);
    }

    // The k-th live entry in entry order, or null.
    Entry* EntryAt(int32_t k) const
    {
        for (int32_t i = 0; i < capacity && k >= 0; ++i)
        {
            if (entries[i].hash == 0) continue;
            if (k-- == 0) return &entries[i];
        }
        return nullptr;
    }

  private:
    void SetCapacity(int32_t n)
    {
        capacity = n;
        mask = n > 0 ? n - 1 : 0;
        count = 0;
        growThreshold = static_cast<int32_t>(static_cast<float>(n) * 0.6f);
    }

    // Doubles within a block that already holds the entries: the live ones are set aside,
    // the block cleared and they are placed again.
    void RehashInPlace(int32_t n)
    {
        Entry nearby[32];
        const int32_t live = count;
        Entry* held =
            live <= 32 ? nearby
                       : static_cast<Entry*>(MemoryManager::Alloc(sizeof(Entry) * static_cast<size_t>(live),
                                                                  "Platform/MemoryManager", 70, false));
        int32_t k = 0;
        for (int32_t i = 0; i < capacity && k < live; ++i)
        {
            if (entries[i].hash != 0) held[k++] = entries[i];
        }
        std::memset(entries, 0, sizeof(Entry) * static_cast<size_t>(capacity));
        SetCapacity(n);
        for (int32_t i = 0; i < k; ++i)
            Place(held[i]);
        count = k;
        if (held != nearby) MemoryManager::Free(held);
    }

    int32_t Distance(int32_t slot, uint32_t hash) const
    {
        return static_cast<int32_t>(
            (static_cast<uint32_t>(capacity + slot) - (hash & static_cast<uint32_t>(mask))) &
            static_cast<uint32_t>(mask));
    }

    void Place(Entry carried)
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
            const int32_t residentDistance = Distance(slot, resident.hash);
            if (residentDistance < distance)
            {
                Entry displaced = resident;
                resident = carried;
                carried = displaced;
                distance = residentDistance;
            }
            else if (residentDistance == distance && resident.hash == carried.hash &&
                     resident.key == carried.key)
            {
                resident.value = carried.value;
                --count;
                return;
            }
            slot = (slot + 1) & mask;
            ++distance;
        }
    }
};
