// CBucket: fixed-size element pools carved from large system blocks, with an intrusive free list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define PONDREL_POOL_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PONDREL_POOL_POISON 1
#endif
#endif
#if defined(PONDREL_POOL_POISON)
#include <sanitizer/asan_interface.h>
#endif

class CBucketBase
{
public:
    virtual void Init() = 0;
    virtual void Check() = 0;
    virtual int ElementSize() = 0;
    virtual bool Free(void* element) = 0;

    // Pops the head of the free list (null when empty), counting it in use.
    void* PopFree()
    {
        void* element = m_free;
        if (element)
        {
            Show(element);
            m_free = *static_cast<void**>(element);
            ++m_inUse;
            --m_freeCount;
        }
        return element;
    }

    // Pushes an element on the free list; the caller knows the element is this pool's.
    void PushFree(void* element)
    {
        *static_cast<void**>(element) = m_free;
        Hide(element);
        m_free = element;
        --m_inUse;
        ++m_freeCount;
    }

    int InUse() const { return m_inUse; }
    int FreeCount() const { return m_freeCount; }

protected:
    explicit CBucketBase(size_t elementBytes) : m_elementBytes(elementBytes) {}
    ~CBucketBase() = default; // pools live for the whole process and are never deleted

    // Under the address sanitizer a free element is marked unusable, so that a use after its
    // free (or a second free, which writes its link) is reported as it would be for the
    // system heap; the pool shows it again only to read its link or to hand it out.
    void Hide(void* element) const
    {
#if defined(PONDREL_POOL_POISON)
        ASAN_POISON_MEMORY_REGION(element, m_elementBytes);
#else
        (void)element;
#endif
    }
    void Show(void* element) const
    {
#if defined(PONDREL_POOL_POISON)
        ASAN_UNPOISON_MEMORY_REGION(element, m_elementBytes);
#else
        (void)element;
#endif
    }
    // The link of a free element, which stays hidden.
    void* NextFree(void* element) const
    {
        Show(element);
        void* next = *static_cast<void**>(element);
        Hide(element);
        return next;
    }

    // Every pool block starts with this head, followed by the element area.
    struct BlockHead
    {
        BlockHead* next;
        CBucketBase* owner;
    };

    BlockHead* m_blocks = nullptr; // newest first
    void* m_free = nullptr;        // threaded through the free elements, last in first out
    int32_t m_inUse = 0;
    int32_t m_freeCount = 0;
    size_t m_elementBytes;
};

// Set to 1 by the first corruption report.
extern int Bucket_PoolError;
// Records a free list that points outside its pool, then stops the process.
[[noreturn]] void Bucket_ReportCorruption();

namespace BucketSupport
{
// Takes a pool block from the system allocator; calls the out-of-memory handler on failure.
void* TakeSystemBlock(size_t bytes);
// Enters a registered pool's block into the block-bounds table (allocator lock held).
bool RegisterBlock(uintptr_t start, uintptr_t end);
// Called by unregistered pools before they take a new block.
void NotifyBlock();
} // namespace BucketSupport

// A pool of ElemSize-byte elements, each aligned to its own size. Every pool block starts
// with a head {next block of this pool, owning pool} followed by the element area.
// Registered pools are found by address through the manager's block-bounds table;
// unregistered pools belong to one owner who allocates and frees through them directly.
template <size_t ElemSize, size_t BlockSize, bool Registered>
class CBucket final : public CBucketBase
{
    static_assert(ElemSize >= sizeof(void*) && (ElemSize & (ElemSize - 1)) == 0,
                  "elements hold a list link and are aligned to their own power-of-two size");
    static_assert(BlockSize % ElemSize == 0 && BlockSize / ElemSize >= 2);

public:
    CBucket() : CBucketBase(ElemSize) {}

    static constexpr size_t kHeadBytes = 2 * sizeof(void*);
    static constexpr size_t kBlockBytes = BlockSize + ElemSize + kHeadBytes;
    static constexpr int kElementsPerBlock = static_cast<int>(BlockSize / ElemSize) - 1;

    void Init() override
    {
        m_blocks = nullptr;
        m_free = nullptr;
        m_inUse = 0;
        m_freeCount = 0;
    }

    void Check() override
    {
        for (void* entry = m_free; entry; entry = NextFree(entry))
        {
            if (!InsideBlocks(entry))
                Bucket_ReportCorruption();
        }
    }

    int ElementSize() override { return static_cast<int>(ElemSize); }

    bool Free(void* element) override
    {
        if (!element)
            return false;
        if constexpr (!Registered)
        {
            if (!InsideBlocks(element))
                return false;
        }
        PushFree(element);
        return true;
    }

    // Pops an element, adding a block when the free list is empty; null when the system
    // has no memory for a new block.
    void* Alloc(bool clear)
    {
        if (!m_free && !AddBlock())
            return nullptr;
        void* element = PopFree();
        if (clear)
            std::memset(element, 0, ElemSize);
        return element;
    }

private:
    // Inside the element area of one of this pool's blocks: the BlockSize bytes after the
    // head. The slack past it (room for aligning the first element) never holds an element.
    bool InsideBlocks(const void* pointer) const
    {
        auto p = reinterpret_cast<uintptr_t>(pointer);
        for (const BlockHead* block = m_blocks; block; block = block->next)
        {
            auto start = reinterpret_cast<uintptr_t>(block);
            if (p >= start + kHeadBytes && p < start + kHeadBytes + BlockSize)
                return true;
        }
        return false;
    }

    bool AddBlock()
    {
        if constexpr (!Registered)
            BucketSupport::NotifyBlock();
        auto* raw = static_cast<unsigned char*>(BucketSupport::TakeSystemBlock(kBlockBytes));
        if (!raw)
            return false;
        auto start = reinterpret_cast<uintptr_t>(raw);
        if constexpr (Registered)
        {
            if (!BucketSupport::RegisterBlock(start, start + kBlockBytes - 1))
            {
                std::free(raw);
                return false;
            }
        }
        std::memset(raw + kHeadBytes, 0x78, kBlockBytes - kHeadBytes);
        auto* head = reinterpret_cast<BlockHead*>(raw);
        head->next = m_blocks;
        head->owner = this;
        m_blocks = head;
        PushElements(start);
        return true;
    }

    // Elements start at the first multiple of the element size past the head and are
    // pushed in address order, so the highest is handed out first.
    void PushElements(uintptr_t start)
    {
        uintptr_t first = (start + kHeadBytes + ElemSize - 1) & ~static_cast<uintptr_t>(ElemSize - 1);
        for (int i = 0; i < kElementsPerBlock; ++i)
        {
            void* element = reinterpret_cast<void*>(first + static_cast<uintptr_t>(i) * ElemSize);
            *static_cast<void**>(element) = m_free;
            Hide(element);
            m_free = element;
            ++m_freeCount;
        }
    }
};
