// Hash: the chained hash map keyed by a 32-bit integer, with a power-of-two bucket array.
#pragma once

#include <cstdint>

#include "Platform/MemoryManager.h"

#define HASH_FILE "Platform/Hash"

// Values are pointers the map does not own unless Clear is asked to delete or free them.
template <typename T> class Hash
{
  public:
    struct Node
    {
        Node* prev;
        Node* next;
        int32_t key;
        T* value;
    };
    struct Bucket
    {
        Node* first;
        Node* last;
    };

    // The bucket count is rounded up to a power of two (at least 1).
    explicit Hash(int32_t bucketCount) { Init(bucketCount); }
    ~Hash()
    {
        Clear(0);
        MemoryManager::Free(m_buckets);
    }
    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;

    // Appends a node at the tail of the key's bucket; false when no node could be made.
    bool Insert(int32_t key, T* value)
    {
        auto* node = static_cast<Node*>(MemoryManager::Alloc(sizeof(Node), HASH_FILE, 306, false));
        if (!node) return false;
        Bucket& bucket = m_buckets[BucketOf(key)];
        node->prev = bucket.last;
        node->next = nullptr;
        node->key = key;
        node->value = value;
        if (bucket.last)
            bucket.last->next = node;
        else
            bucket.first = node;
        bucket.last = node;
        ++m_count;
        return true;
    }

    // Unlinks and frees the first node with the key (the value stays); whether one was found.
    bool Remove(int32_t key)
    {
        Node* node = FindNode(key);
        if (!node) return false;
        Unlink(node);
        return true;
    }

    // Unlinks the first node with the key only when it holds exactly this value.
    bool RemoveValue(int32_t key, const T* value)
    {
        for (Node* node = m_buckets[BucketOf(key)].first; node; node = node->next)
        {
            if (node->key == key && node->value == value)
            {
                Unlink(node);
                return true;
            }
        }
        return false;
    }

    T* Find(int32_t key) const
    {
        Node* node = FindNode(key);
        return node ? node->value : nullptr;
    }

    // Empties every bucket from the last to the first. Mode bit 0 deletes each value
    // through its destructor, bit 1 frees it through the memory manager. Each node is
    // unlinked before its value goes, so a destructor that removes itself finds nothing.
    void Clear(int mode)
    {
        for (int32_t b = m_mask; b >= 0; --b)
        {
            while (Node* node = m_buckets[b].first)
            {
                T* value = node->value;
                Unlink(node);
                if (value && (mode & 1))
                    delete value;
                else if (value && (mode & 2))
                    MemoryManager::Free(value);
            }
        }
    }

    // Takes one value out of the map (the first node of the first non-empty bucket), or null.
    T* TakeAny(int32_t* key)
    {
        for (int32_t b = 0; b <= m_mask; ++b)
        {
            if (Node* node = m_buckets[b].first)
            {
                T* value = node->value;
                if (key) *key = node->key;
                Unlink(node);
                return value;
            }
        }
        return nullptr;
    }

    // Calls fn(key, value) for every node, bucket by bucket; fn must not change the map.
    template <typename Fn> void ForEach(Fn fn) const
    {
        for (int32_t b = 0; b <= m_mask; ++b)
            for (Node* node = m_buckets[b].first; node; node = node->next)
                fn(node->key, node->value);
    }

    int32_t Count() const { return m_count; }
    int32_t Mask() const { return m_mask; }

  private:
    void Init(int32_t bucketCount)
    {
        int32_t n = 1;
        while (n < bucketCount && n < (1 << 30))
            n <<= 1;
        m_mask = n - 1;
        m_buckets = static_cast<Bucket*>(
            MemoryManager::Alloc(sizeof(Bucket) * static_cast<size_t>(n), HASH_FILE, 187, true));
        m_count = 0;
    }

    int32_t BucketOf(int32_t key) const { return static_cast<int32_t>(static_cast<uint32_t>(key) & m_mask); }

    Node* FindNode(int32_t key) const
    {
        for (Node* node = m_buckets[BucketOf(key)].first; node; node = node->next)
            if (node->key == key) return node;
        return nullptr;
    }

    void Unlink(Node* node)
    {
        Bucket& bucket = m_buckets[BucketOf(node->key)];
        if (node->prev)
            node->prev->next = node->next;
        else
            bucket.first = node->next;
        if (node->next)
            node->next->prev = node->prev;
        else
            bucket.last = node->prev;
        MemoryManager::Free(node);
        --m_count;
    }

    Bucket* m_buckets = nullptr;
    int32_t m_mask = 0;
    int32_t m_count = 0;
};
