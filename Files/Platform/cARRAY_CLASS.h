// cARRAY_CLASS and its kin: growable arrays of owned objects, plain records and raw blocks.
#pragma once

#include "Platform/MemoryManager.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

#define CARRAY_CLASS_FILE "Files/Platform/cARRAY_CLASS"

namespace cARRAY_Support
{
// Resizes *storage to n entries of entrySize bytes, zeroing the entries from oldCount up.
// False (storage untouched) when n is negative or the manager has no memory.
inline bool Resize(void** storage, size_t entrySize, int oldCount, int n, int line)
{
    if (n < 0 || static_cast<uint64_t>(n) > SIZE_MAX / entrySize)
        return false;
    void* grown = MemoryManager::ReallocSlot(storage, entrySize * static_cast<size_t>(n), CARRAY_CLASS_FILE, line);
    if (!grown)
        return false;
    if (n > oldCount)
        std::memset(static_cast<char*>(grown) + entrySize * static_cast<size_t>(oldCount), 0,
                    entrySize * static_cast<size_t>(n - oldCount));
    return true;
}

inline void Release(void** storage)
{
    MemoryManager::Free(*storage);
    *storage = nullptr;
}

// Sets an array's length to n: n equal to the length does nothing, 0 calls `empty` (which lets
// the entries and the storage go and zeroes the length), any other n resizes the storage,
// new entries zeroed. False when the storage could not be resized (the array is unchanged).
template <typename Empty>
bool SetLength(void** storage, size_t entrySize, int* length, int n, int line, Empty empty)
{
    if (n == *length)
        return true;
    if (n == 0)
    {
        empty();
        return true;
    }
    if (!Resize(storage, entrySize, *length, n, line))
        return false;
    *length = n;
    return true;
}

// True for a block the memory manager made (pooled, header or aligned).
inline bool IsManagerBlock(const void* block)
{
    return block && (MemoryManager::IsTracked(block) || MemoryManager::FindBucket(block));
}

// Owned objects are deleted; owned texts are memory-manager blocks and are freed.
template <typename T>
void DeleteElement(T* element)
{
    delete element;
}
inline void DeleteElement(char* text) { MemoryManager::Free(text); }
inline void DeleteElement(const char* text) { MemoryManager::Free(const_cast<char*>(text)); }
} // namespace cARRAY_Support

// An array of pointers {length, elements}; Owning arrays delete their elements when cleared.
template <typename T, bool Owning>
struct cARRAY_POINTERS
{
    static_assert(std::is_pointer_v<T>, "the array holds object pointers");

    int length = 0;
    T* elements = nullptr;

    cARRAY_POINTERS() = default;
    ~cARRAY_POINTERS() { SetLength(0); }
    cARRAY_POINTERS(const cARRAY_POINTERS&) = delete;
    cARRAY_POINTERS& operator=(const cARRAY_POINTERS&) = delete;

    // n equal to the length does nothing; 0 clears (deleting elements when owning) and
    // frees the storage; any other n resizes the storage, new entries null. False when
    // the storage could not be resized (the array is unchanged).
    bool SetLength(int n)
    {
        return cARRAY_Support::SetLength(reinterpret_cast<void**>(&elements), sizeof(T), &length, n, __LINE__,
                                         [this]
                                         {
                                             DeleteAll();
                                             cARRAY_Support::Release(reinterpret_cast<void**>(&elements));
                                             length = 0;
                                         });
    }

    T Get(int index) const { return index >= 0 && index < length ? elements[index] : nullptr; }
    T& operator[](int index) { return elements[index]; }
    const T& operator[](int index) const { return elements[index]; }

private:
    void DeleteAll()
    {
        if constexpr (Owning)
        {
            for (int i = 0; i < length; ++i)
            {
                if (elements[i])
                    cARRAY_Support::DeleteElement(elements[i]);
                elements[i] = nullptr;
            }
        }
    }
};

// The owning array of object pointers.
template <typename T>
struct cARRAY_CLASS : cARRAY_POINTERS<T, true>
{
};

// The same array that never deletes what it points to.
template <typename T>
struct cARRAY_CLASS_NO_DELETE : cARRAY_POINTERS<T, false>
{
};

// The slot form of cARRAY_CLASS: {capacity, used count, grow step, elements}. Items go to
// the first empty slot below the used count, else at the end, growing by the grow step.
template <typename T>
struct cARRAY_CLASS_SLOTS
{
    static_assert(std::is_pointer_v<T>, "the array holds object pointers");
    static constexpr int kStorageLine = 285;

    int capacity = 0;
    int used = 0;
    int growStep = 1;
    T* elements = nullptr;

    cARRAY_CLASS_SLOTS() = default;
    cARRAY_CLASS_SLOTS(int initialCapacity, int step) : growStep(step < 1 ? 1 : step) { SetCapacity(initialCapacity); }
    ~cARRAY_CLASS_SLOTS() { SetCapacity(0); }
    cARRAY_CLASS_SLOTS(const cARRAY_CLASS_SLOTS&) = delete;
    cARRAY_CLASS_SLOTS& operator=(const cARRAY_CLASS_SLOTS&) = delete;

    // Stores the item and returns its index; -1 when the storage could not grow.
    int AddAtFreeSlot(T item)
    {
        for (int i = 0; i < used && i < capacity; ++i)
        {
            if (!elements[i])
            {
                elements[i] = item;
                return i;
            }
        }
        if (used >= capacity && !SetCapacity(capacity + growStep))
            return -1;
        elements[used] = item;
        return used++;
    }

    // n equal to the capacity does nothing; 0 frees the storage (the items are not deleted)
    // and empties the array; any other n resizes the storage, new slots empty. A smaller
    // capacity also lowers the used count to fit.
    bool SetCapacity(int n)
    {
        if (n == capacity)
            return true;
        if (n <= 0)
        {
            cARRAY_Support::Release(reinterpret_cast<void**>(&elements));
            capacity = 0;
            used = 0;
            return n == 0;
        }
        if (!cARRAY_Support::Resize(reinterpret_cast<void**>(&elements), sizeof(T), capacity, n, kStorageLine))
            return false;
        capacity = n;
        if (used > capacity)
            used = capacity;
        return true;
    }

    T Get(int index) const { return index >= 0 && index < used ? elements[index] : nullptr; }
    T& operator[](int index) { return elements[index]; }
    const T& operator[](int index) const { return elements[index]; }
};

// An array of plain records {length, elements}.
template <typename T>
struct cARRAY_STRUCTURE
{
    static_assert(std::is_trivially_copyable_v<T>, "the array holds plain records");

    int length = 0;
    T* elements = nullptr;

    cARRAY_STRUCTURE() = default;
    ~cARRAY_STRUCTURE() { SetLength(0); }
    cARRAY_STRUCTURE(const cARRAY_STRUCTURE&) = delete;
    cARRAY_STRUCTURE& operator=(const cARRAY_STRUCTURE&) = delete;

    // 0 frees the storage; any other n resizes it, new records zeroed.
    bool SetLength(int n)
    {
        return cARRAY_Support::SetLength(reinterpret_cast<void**>(&elements), sizeof(T), &length, n, __LINE__,
                                         [this]
                                         {
                                             cARRAY_Support::Release(reinterpret_cast<void**>(&elements));
                                             length = 0;
                                         });
    }

    T& operator[](int index) { return elements[index]; }
    const T& operator[](int index) const { return elements[index]; }
};

// An array of raw memory blocks {length, elements} that frees its blocks when cleared.
// Only blocks the memory manager made are freed, so entries that point into larger
// blocks (a loaded file image, say) are left alone.
template <typename T>
struct cARRAY_MEMORY
{
    static_assert(std::is_pointer_v<T>, "the array holds block pointers");

    int length = 0;
    T* elements = nullptr;

    cARRAY_MEMORY() = default;
    ~cARRAY_MEMORY() { Clear(); }
    cARRAY_MEMORY(const cARRAY_MEMORY&) = delete;
    cARRAY_MEMORY& operator=(const cARRAY_MEMORY&) = delete;

    // 0 frees the blocks and the storage; any other n resizes the storage, new entries null.
    bool SetLength(int n)
    {
        return cARRAY_Support::SetLength(reinterpret_cast<void**>(&elements), sizeof(T), &length, n, __LINE__,
                                         [this] { Clear(); });
    }

    // Frees every element that is a memory-manager block, then the storage.
    void Clear()
    {
        for (int i = 0; i < length; ++i)
        {
            void* block = const_cast<void*>(static_cast<const void*>(elements[i]));
            if (cARRAY_Support::IsManagerBlock(block))
                MemoryManager::Free(block);
            elements[i] = nullptr;
        }
        cARRAY_Support::Release(reinterpret_cast<void**>(&elements));
        length = 0;
    }

    T& operator[](int index) { return elements[index]; }
    const T& operator[](int index) const { return elements[index]; }
};
