// Object_EventMap: the Robin Hood map behind an object's events and children (64-bit keys).
#pragma once

#include <cstdint>
#include <cstring>

#include "Platform/MemoryManager.h"

#define EVENTMAP_FILE "Files/Object/Object_Class"

// An open-addressed map from 64-bit keys to pointers it does not own. The slot count is a
// power of two; before an insertion the map doubles when the count exceeds 0.6 x slots.
// The stored hash is never 0, which marks an empty slot; erasing shifts entries back.
template <typename V> class IndexedMap
{
  public:
    explicit IndexedMap(int32_t initialSlots)
    {
        int32_t n = 1;
        while (n < initialSlots && n < (1 << 29))
            n <<= 1;
        Allocate(n);
    }
    ~IndexedMap() { MemoryManager::Free(m_slots); }
    IndexedMap(const IndexedMap&) = delete;
    IndexedMap& operator=(const IndexedMap&) = delete;

    // The upper 32 bits of key x 0x9E3779B97F4A7C55, plus 1, in 31 bits; 0 becomes 1.
    static uint32_t HashOf(uint64_t key)
    {
        uint32_t h = (static_cast<uint32_t>((key * 0x9E3779B97F4A7C55ull) >> 32) + 1u) & 0x7FFFFFFFu;
        return h ? h : 1u;
    }

    V* Find(uint64_t key) const
    {
        int32_t i = IndexOf(key);
        return i >= 0 ? m_slots[i].value : nullptr;
    }

    // Inserts or replaces; false when the map could not grow.
    bool Insert(uint64_t key, V* value)
    {
        int32_t i = IndexOf(key);
        if (i >= 0)
        {
            m_slots[i].value = value;
            return true;
        }
        if (m_count > static_cast<int32_t>(0.6 * m_slotCount) && !Grow()) return false;
        if (m_count + 1 >= m_slotCount && !Grow()) return false;
        Place(key, value, HashOf(key));
        ++m_count;
        return true;
    }

    bool Erase(uint64_t key)
    {
        int32_t i = IndexOf(key);
        if (i < 0) return false;
        EraseAt(i);
        return true;
    }

    // Erases every entry for which pred(key, value) holds. An erase shifts the following
    // entries back by one, so the slot just erased is looked at again.
    template <typename Pred> void EraseIf(Pred pred)
    {
        for (int32_t i = 0; i < m_slotCount; ++i)
            while (m_slots[i].hash && pred(m_slots[i].key, m_slots[i].value))
                EraseAt(i);
    }

    // Empties the map, keeping its slot count.
    void Clear()
    {
        if (m_slots)
            std::memset(static_cast<void*>(m_slots), 0, sizeof(Slot) * static_cast<size_t>(m_slotCount));
        m_count = 0;
    }

    // Calls fn(key, value) for every entry in slot order; fn must not change the map.
    template <typename Fn> void ForEach(Fn fn) const
    {
        for (int32_t i = 0; i < m_slotCount; ++i)
            if (m_slots[i].hash) fn(m_slots[i].key, m_slots[i].value);
    }

    int32_t Count() const { return m_count; }
    int32_t SlotCount() const { return m_slotCount; }

  private:
    struct Slot
    {
        V* value;
        uint64_t key;
        uint32_t hash;
    };

    bool Allocate(int32_t n)
    {
        auto* slots = static_cast<Slot*>(
            MemoryManager::Alloc(sizeof(Slot) * static_cast<size_t>(n), EVENTMAP_FILE, __LINE__, true));
        if (!slots) return false;
        m_slots = slots;
        m_slotCount = n;
        m_mask = n - 1;
        return true;
    }

    int32_t Distance(int32_t index, uint32_t hash) const
    {
        return (index - static_cast<int32_t>(hash & static_cast<uint32_t>(m_mask))) & m_mask;
    }

    int32_t IndexOf(uint64_t key) const
    {
        if (m_count == 0) return -1;
        uint32_t hash = HashOf(key);
        int32_t i = static_cast<int32_t>(hash & static_cast<uint32_t>(m_mask));
        for (int32_t dist = 0;; ++dist, i = (i + 1) & m_mask)
        {
            const Slot& slot = m_slots[i];
            if (!slot.hash || Distance(i, slot.hash) < dist) return -1;
            if (slot.hash == hash && slot.key == key) return i;
        }
    }

    void Place(uint64_t key, V* value, uint32_t hash)
    {
        Slot carried{value, key, hash};
        int32_t i = static_cast<int32_t>(hash & static_cast<uint32_t>(m_mask));
        for (int32_t dist = 0;; ++dist, i = (i + 1) & m_mask)
        {
            Slot& slot = m_slots[i];
            if (!slot.hash)
            {
                slot = carried;
                return;
            }
            int32_t existing = Distance(i, slot.hash);
            if (existing < dist)
            {
                Slot displaced = slot;
                slot = carried;
                carried = displaced;
                dist = existing;
            }
        }
    }

    void EraseAt(int32_t i)
    {
        int32_t j = (i + 1) & m_mask;
        while (m_slots[j].hash && Distance(j, m_slots[j].hash) > 0)
        {
            m_slots[i] = m_slots[j];
            i = j;
            j = (j + 1) & m_mask;
        }
        m_slots[i] = Slot{nullptr, 0, 0};
        --m_count;
    }

    bool Grow()
    {
        Slot* old = m_slots;
        int32_t oldCount = m_slotCount;
        if (!Allocate(oldCount > 0 ? oldCount * 2 : 8)) return false;
        for (int32_t i = 0; i < oldCount; ++i)
            if (old[i].hash) Place(old[i].key, old[i].value, old[i].hash);
        MemoryManager::Free(old);
        return true;
    }

    Slot* m_slots = nullptr;
    int32_t m_slotCount = 0;
    int32_t m_mask = 0;
    int32_t m_count = 0;
};
