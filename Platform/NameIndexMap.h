// NameIndexMap: the open-addressed Robin Hood map from a text to an integer, and the text hash.
#pragma once

#include <cstddef>
#include <cstdint>

// MurmurHash3, x86 32-bit form, of the bytes.
uint32_t MurmurHash3_x86_32(const void* data, size_t length, uint32_t seed);
// The hash of a NUL-terminated text: MurmurHash3 with seed 0 of its bytes (without the NUL).
uint32_t Hash_String(const char* text);
// Whether two NUL-terminated texts are equal byte for byte.
bool String_Equal(const char* a, const char* b);

// Keys are text pointers the map does not own; the caller keeps each key alive while it is
// in the map. A hash of 0 marks an empty entry.
struct NameIndexMap
{
    struct Entry
    {
        int32_t value;
        uint32_t hash;
        const char* key;
    };

    int32_t capacity = 0; // a power of two
    int32_t count = 0;
    int32_t mask = 0;
    int32_t growThreshold = 0; // capacity x 0.6, truncated
    Entry* entries = nullptr;

    NameIndexMap() = default;
    ~NameIndexMap() { Free(); }
    NameIndexMap(const NameIndexMap&) = delete;
    NameIndexMap& operator=(const NameIndexMap&) = delete;

    // Empty storage for the capacity (rounded up to a power of two, at least 2).
    void Init(int32_t initialCapacity);
    void Insert(const char* key, int32_t value);
    // The entry index holding the key's text, or -1.
    int32_t Find(const char* key) const;
    // The value stored under the key's text, or notFound.
    int32_t FindValue(const char* key, int32_t notFound) const;
    void Grow();
    // The k-th occupied entry in slot order, or null.
    const Entry* EntryAt(int32_t k) const;
    void Free();

  private:
    // The stored hash of a key: its text hash with bit 31 cleared, never 0 (which marks an
    // empty entry).
    static uint32_t KeyHash(const char* key);
    int32_t Distance(int32_t slot, uint32_t hash) const
    {
        return static_cast<int32_t>(
            (static_cast<uint32_t>(capacity + slot) - (hash & static_cast<uint32_t>(mask))) &
            static_cast<uint32_t>(mask));
    }
    void Place(Entry carried);
};
