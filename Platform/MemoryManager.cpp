// MemoryManager: size-class pools, tagged system-heap blocks, aligned blocks and the two locks.
#include "Platform/MemoryManager.h"

#include "Files/Base/Thread.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_ErrorDialog.h"
#include "Platform/CBucket.h"
#include "host/os/os_process.h"

#include <atomic>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>

namespace
{
constexpr uint32_t kHeaderBytes = 32;
constexpr uint32_t kMarkerA = 0xdeadc0de;
constexpr uint32_t kMarkerB = 0xbaadb00b;
constexpr uint32_t kAlignedMarker = 0x1234abcd;
constexpr uint32_t kAlignedShiftBit = 0x80000000u;
constexpr size_t kLargestSmallRequest = 512;
constexpr size_t kPagePoolRequest = 16384;
constexpr int kBoundsFirstCapacity = 16;

// The registered pools, one per size class, plus the 16384-byte pool.
struct Pools
{
    CBucket<8, 0x20000, true> p8;
    CBucket<16, 0x40000, true> p16;
    CBucket<32, 0x40000, true> p32;
    CBucket<64, 0x80000, true> p64;
    CBucket<128, 0x80000, true> p128;
    CBucket<256, 0x100000, true> p256;
    CBucket<512, 0x200000, true> p512;
    CBucket<16384, 0x40000, true> p16384;
};

constexpr size_t kClassElementSize[8] = {8, 16, 32, 64, 128, 256, 512, 16384};

// Sorted {start, end} pairs of every registered pool block, read as one run of words.
struct BoundsTable
{
    uintptr_t* words = nullptr;
    int pairs = 0;
    int capacity = 0;
};

// The allocator lock: recursive (resizing allocates and frees while holding it) and lean,
// since every pooled allocation and free takes it. Waiters spin briefly, then yield; the
// sections it guards are short.
//
// Most allocations come from the thread that made the allocator (the main thread), so that
// thread enters without an atomic read-modify-write while no other thread has used the lock
// lately: it marks itself inside with a plain store and reads the "others" flag. Another
// thread takes the spin lock, raises the flag and, the first time after it was lowered,
// makes the kernel run a full fence on every running thread of the process (membarrier):
// after that the main thread either is seen inside (and is waited for) or sees the flag and
// takes the spin lock too. The flag stays raised, so a burst of another thread's allocations
// pays the fence once; the main thread lowers it, holding the spin lock, after a run of its
// own entries without another thread's in between. Where the kernel offers no such fence
// every thread takes the spin lock.
class AllocatorLock
{
public:
    AllocatorLock()
    {
        // The thread sanitizer cannot see the kernel's fence, so under it every thread takes
        // the spin lock (the fence-free entry would read to it as a race).
#if defined(__linux__) && defined(SYS_membarrier) && !defined(__SANITIZE_THREAD__)
        if (syscall(SYS_membarrier, kMembarrierRegisterPrivateExpedited, 0, 0) == 0)
            m_biasOwner = Token();
#endif
    }

    [[gnu::always_inline]] void Lock()
    {
        const uintptr_t self = Token();
        if (self == m_biasOwner && m_owner.load(std::memory_order_relaxed) != self)
        {
            m_ownerInside.store(true, std::memory_order_relaxed);
            // The fence of the other side's membarrier orders this store before its read.
            std::atomic_signal_fence(std::memory_order_seq_cst);
            if (__builtin_expect(!m_othersActive.load(std::memory_order_acquire), 1))
            {
                m_owner.store(self, std::memory_order_relaxed);
                m_depth = 1;
                m_heldBySpin = false;
                return;
            }
            m_ownerInside.store(false, std::memory_order_release);
        }
        LockSlow(self);
    }

    void Unlock()
    {
        if (--m_depth != 0) return;
        m_owner.store(0, std::memory_order_relaxed);
        if (m_heldBySpin)
            m_busy.store(false, std::memory_order_release);
        else
            m_ownerInside.store(false, std::memory_order_release);
    }

private:
    // Linux's membarrier commands (linux/membarrier.h).
    static constexpr int kMembarrierPrivateExpedited = 1 << 3;
    static constexpr int kMembarrierRegisterPrivateExpedited = 1 << 4;
    static constexpr uint32_t kQuietEntriesToRearm = 256;

    // A nested entry, the owner's entry while the others are active, and every other thread's.
    __attribute__((noinline)) void LockSlow(uintptr_t self)
    {
        if (m_owner.load(std::memory_order_relaxed) == self)
        {
            ++m_depth;
            return;
        }
        if (self == m_biasOwner)
        {
            TakeSpin();
            m_owner.store(self, std::memory_order_relaxed);
            m_depth = 1;
            m_heldBySpin = true;
            // A run of the owner's entries with no other thread's in between: the others
            // are gone quiet, so the next entries go without the spin lock again.
            if (m_otherEntries == m_otherEntriesSeen)
            {
                if (++m_quietEntries >= kQuietEntriesToRearm)
                    m_othersActive.store(false, std::memory_order_relaxed);
            }
            else
            {
                m_otherEntriesSeen = m_otherEntries;
                m_quietEntries = 0;
            }
            return;
        }
        TakeSpin();
        if (m_biasOwner != 0 && !m_othersActive.load(std::memory_order_relaxed))
        {
            m_othersActive.store(true, std::memory_order_relaxed);
#if defined(__linux__) && defined(SYS_membarrier)
            syscall(SYS_membarrier, kMembarrierPrivateExpedited, 0, 0);
#endif
        }
        SpinUntilOwnerOutside();
        ++m_otherEntries;
        m_owner.store(self, std::memory_order_relaxed);
        m_depth = 1;
        m_heldBySpin = true;
    }

    static uintptr_t Token()
    {
        static thread_local char t_token;
        return reinterpret_cast<uintptr_t>(&t_token);
    }

    static void Pause(int& spins)
    {
        if (++spins > 1024)
        {
            sched_yield();
            spins = 0;
        }
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    void TakeSpin()
    {
        for (int spins = 0; m_busy.exchange(true, std::memory_order_acquire); ++spins)
        {
            while (m_busy.load(std::memory_order_relaxed))
                Pause(spins);
        }
    }

    void SpinUntilOwnerOutside()
    {
        for (int spins = 0; m_ownerInside.load(std::memory_order_acquire);)
            Pause(spins);
    }

    std::atomic<bool> m_busy{false};
    std::atomic<uintptr_t> m_owner{0};
    int m_depth = 0;
    bool m_heldBySpin = false;
    // The thread whose entries skip the spin lock while the others are quiet (0: none).
    uintptr_t m_biasOwner = 0;
    alignas(64) std::atomic<bool> m_ownerInside{false}; // written by the bias owner only
    std::atomic<bool> m_othersActive{false};            // written under the spin lock only
    uint32_t m_otherEntries = 0;                        // under the spin lock
    uint32_t m_otherEntriesSeen = 0;                    // the bias owner's, under the spin lock
    uint32_t m_quietEntries = 0;                        // the bias owner's, under the spin lock
};

// Everything the allocator lock guards. Created once and never destroyed, so that blocks
// freed by other modules' teardowns at process exit still find their owner.
struct State
{
    AllocatorLock lock; // the allocator lock, "MemoryManagerMutex"
    Pools pools;
    CBucketBase* byClass[8] = {&pools.p8, &pools.p16, &pools.p32, &pools.p64,
                               &pools.p128, &pools.p256, &pools.p512, &pools.p16384};
    bool poolsReady = false;
    BoundsTable bounds;
    // Registered blocks found lately: the head's address, the last byte and the pool.
    struct FoundBlock
    {
        uintptr_t start = 0;
        uintptr_t end = 0;
        CBucketBase* owner = nullptr;
    };
    static constexpr size_t kFoundBlocks = 8;
    FoundBlock foundBlocks[kFoundBlocks];
    // Caller pointers of live header blocks; only these are ever read as headers.
    std::unordered_set<void*> headerBlocks;
    // Aligned blocks that moved from their raw block: aligned pointer -> raw header block.
    std::unordered_map<void*, void*> alignedBlocks;
};

std::atomic<bool> g_poolingOn{false};
std::atomic<uint64_t> g_totalBytes{0};
std::atomic<int64_t> g_liveBlocks{0};
std::atomic<MemoryManager::FailureCallback> g_failureCallback{nullptr};

std::atomic<State*> g_state{nullptr};

// Creates the allocator's state and its lock once, whichever operation comes first.
__attribute__((noinline)) State& CreateState()
{
    static State* state = new State();
    g_state.store(state, std::memory_order_release);
    return *state;
}

inline State& GetState()
{
    State* state = g_state.load(std::memory_order_acquire);
    if (__builtin_expect(state != nullptr, 1))
        return *state;
    return CreateState();
}

Mutex& RefCountMutex()
{
    static Mutex* lock = new Mutex("MemoryManagerMutex");
    return *lock;
}

struct AllocatorGuard
{
    State& state;
    AllocatorGuard() : state(GetState()) { state.lock.Lock(); }
    ~AllocatorGuard() { state.lock.Unlock(); }
    AllocatorGuard(const AllocatorGuard&) = delete;
    AllocatorGuard& operator=(const AllocatorGuard&) = delete;
};

uint32_t* HeaderWords(void* block) { return reinterpret_cast<uint32_t*>(static_cast<char*>(block) - kHeaderBytes); }

// ---- block-bounds table ----

bool GrowBounds(BoundsTable& table)
{
    int capacity = table.capacity == 0 ? kBoundsFirstCapacity : table.capacity * 3 / 2;
    void* words = std::realloc(table.words, sizeof(uintptr_t) * 2 * static_cast<size_t>(capacity));
    if (!words)
    {
        OutOfMemoryHandler(sizeof(uintptr_t) * 2 * static_cast<size_t>(capacity));
        return false;
    }
    table.words = static_cast<uintptr_t*>(words);
    table.capacity = capacity;
    return true;
}

bool InsertBounds(BoundsTable& table, uintptr_t start, uintptr_t end)
{
    if (table.pairs == table.capacity && !GrowBounds(table))
        return false;
    int at = 0;
    while (at < table.pairs && table.words[2 * at] < start)
        ++at;
    std::memmove(table.words + 2 * at + 2, table.words + 2 * at,
                 sizeof(uintptr_t) * 2 * static_cast<size_t>(table.pairs - at));
    table.words[2 * at] = start;
    table.words[2 * at + 1] = end;
    ++table.pairs;
    return true;
}

// The first word of the sorted run that is not below the key. Branch-free halving down to a
// window of eight words, then a count of the window's words below the key: the probes of a
// freed pointer are unpredictable, and independent compares beat a chain of dependent ones.
const uintptr_t* LowerBound(const uintptr_t* first, size_t count, uintptr_t key)
{
    while (count > 8)
    {
        size_t half = count / 2;
        first += static_cast<size_t>(first[half - 1] < key) * half;
        count -= half;
    }
    size_t below = 0;
    for (size_t i = 0; i < count; ++i)
        below += static_cast<size_t>(first[i] < key);
    return first + below;
}

// The pool whose registered block holds the pointer (after the block's head), or null. Blocks
// found lately are remembered by the megabyte they lie in and tried first: strings made and
// freed in turn use the same few blocks. Blocks are never unregistered, so a remembered range
// stays valid.
[[gnu::always_inline]] inline CBucketBase* FindBucketLocked(State& state, const void* pointer)
{
    const auto key = reinterpret_cast<uintptr_t>(pointer);
    State::FoundBlock& found = state.foundBlocks[(key >> 20) & (State::kFoundBlocks - 1)];
    if (key > found.start && key <= found.end)
        return found.owner;
    const BoundsTable& table = state.bounds;
    if (table.pairs == 0)
        return nullptr;
    const uintptr_t* first = table.words;
    const size_t words = 2 * static_cast<size_t>(table.pairs);
    const uintptr_t* word = LowerBound(first, words, key);
    if (word == first + words || ((word - first) & 1) == 0)
        return nullptr;
    auto* head = reinterpret_cast<CBucketBase* const*>(word[-1]);
    found = {word[-1], word[0], head[1]};
    return head[1];
}

// ---- pools ----

void PreparePools(State& state)
{
    for (CBucketBase* pool : state.byClass)
        pool->Init();
    if (state.bounds.capacity == 0)
        GrowBounds(state.bounds);
    state.poolsReady = true;
}

// Size class of a pooled request: 0 for 1..8 bytes up to 6 for 257..512, 7 for 16384.
unsigned SizeClass(size_t size)
{
    if (size == kPagePoolRequest)
        return 7;
    unsigned width = static_cast<unsigned>(std::bit_width(size - 1));
    return width <= 3 ? 0 : width - 3;
}

// Adds a block to the pool of the class and takes an element from it.
__attribute__((noinline)) void* AllocFromNewBlock(Pools& pools, unsigned sizeClass, bool clear)
{
    switch (sizeClass)
    {
    case 0: return pools.p8.Alloc(clear);
    case 1: return pools.p16.Alloc(clear);
    case 2: return pools.p32.Alloc(clear);
    case 3: return pools.p64.Alloc(clear);
    case 4: return pools.p128.Alloc(clear);
    case 5: return pools.p256.Alloc(clear);
    case 6: return pools.p512.Alloc(clear);
    default: return pools.p16384.Alloc(clear);
    }
}

// The common case pops a free element without a virtual call or a jump table, which
// random size classes would mispredict.
[[gnu::always_inline]] inline void* PoolAlloc(State& state, size_t size, bool clear)
{
    unsigned sizeClass = SizeClass(size);
    void* element = state.byClass[sizeClass]->PopFree();
    if (!element)
        return AllocFromNewBlock(state.pools, sizeClass, clear);
    if (clear)
        std::memset(element, 0, kClassElementSize[sizeClass]);
    return element;
}

[[gnu::always_inline]] inline void* AllocPooledLocked(State& state, size_t size, bool clear)
{
    if (!g_poolingOn.load(std::memory_order_relaxed))
        return nullptr;
    if (size == 0 || (size > kLargestSmallRequest && size != kPagePoolRequest))
        return nullptr;
    if (!state.poolsReady)
        PreparePools(state);
    return PoolAlloc(state, size, clear);
}

// ---- header blocks ----

void* AllocHeaderBlock(size_t size, bool clear)
{
    if (size >= 0xFFFFFFFFu - kHeaderBytes)
        return nullptr;
    size_t total = size + kHeaderBytes;
    void* raw = clear ? std::calloc(total, 1) : std::malloc(total);
    if (!raw)
    {
        OutOfMemoryHandler(total);
        return nullptr;
    }
    void* block = static_cast<char*>(raw) + kHeaderBytes;
    uint32_t* words = HeaderWords(block);
    words[0] = 0;
    words[1] = static_cast<uint32_t>(size);
    words[2] = kMarkerA;
    words[3] = kMarkerB;
    GetState().headerBlocks.insert(block);
    g_totalBytes.fetch_add(size, std::memory_order_relaxed);
    g_liveBlocks.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void ReleaseHeaderBlock(void* block)
{
    uint32_t size = HeaderWords(block)[1];
    g_totalBytes.fetch_sub(size, std::memory_order_relaxed);
    g_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    std::free(HeaderWords(block));
}

// Usable bytes of a block this manager made; false for a block it did not make.
bool UsableSize(State& state, void* block, size_t& usable)
{
    if (CBucketBase* owner = FindBucketLocked(state, block))
    {
        usable = static_cast<size_t>(owner->ElementSize());
        return true;
    }
    if (state.headerBlocks.count(block))
    {
        usable = HeaderWords(block)[1];
        return true;
    }
    auto aligned = state.alignedBlocks.find(block);
    if (aligned == state.alignedBlocks.end())
        return false;
    size_t shift = static_cast<size_t>(static_cast<char*>(block) - static_cast<char*>(aligned->second));
    usable = HeaderWords(aligned->second)[1] - shift;
    return true;
}

// Whether a new block of the size would be a header block too: then the system heap resizes
// the old one, which keeps its bytes without a copy where it can (large blocks are remapped).
bool GrowsInPlace(State& state, void* block, size_t size)
{
    if (size >= 0xFFFFFFFFu - kHeaderBytes)
        return false; // refused by the allocation path, which reports it
    const bool pooled = g_poolingOn.load(std::memory_order_relaxed) &&
                        (size <= kLargestSmallRequest || size == kPagePoolRequest);
    return !pooled && state.headerBlocks.count(block) != 0;
}

// A header block resized by the system heap, its header and counters updated; null (the old
// block still valid) when the heap has no room.
void* GrowHeaderBlock(State& state, void* block, size_t size)
{
    const uint32_t oldSize = HeaderWords(block)[1];
    void* raw = std::realloc(HeaderWords(block), size + kHeaderBytes);
    if (!raw)
    {
        OutOfMemoryHandler(size + kHeaderBytes);
        return nullptr;
    }
    void* grown = static_cast<char*>(raw) + kHeaderBytes;
    if (grown != block)
    {
        state.headerBlocks.erase(block);
        state.headerBlocks.insert(grown);
    }
    HeaderWords(grown)[1] = static_cast<uint32_t>(size);
    g_totalBytes.fetch_add(size - oldSize, std::memory_order_relaxed);
    return grown;
}

[[noreturn]] void ReallocForeignBlock()
{
    DebugConsole->Printf("Why are we reallocing a block that we didn't alloc?!\n");
    std::fflush(nullptr);
    std::abort();
}

// The "Out of Memory!" box titled "Fatal Memory Error" (printed without a display).
void ShowFatalMemoryBox()
{
    ErrorDialog_ShowMessage("Fatal Memory Error", "Out of Memory!");
}

// ---- process start ----

void NewHandler()
{
    OutOfMemoryHandler(0);
    // Reached only when process exit is intercepted: let the failing allocation throw.
    throw std::bad_alloc();
}

struct StartUp
{
    StartUp()
    {
        std::set_new_handler(NewHandler);
        MemoryManager::Init();
    }
};
__attribute__((init_priority(101))) StartUp g_startUp;
} // namespace

// ---- pool support used by the CBucket template ----

void* BucketSupport::TakeSystemBlock(size_t bytes)
{
    void* block = std::malloc(bytes);
    if (!block)
        OutOfMemoryHandler(bytes);
    return block;
}

bool BucketSupport::RegisterBlock(uintptr_t start, uintptr_t end) { return InsertBounds(GetState().bounds, start, end); }

void BucketSupport::NotifyBlock() { MemoryManager::OnBucketBlock(); }

// ---- allocation ----

namespace
{
// The failure report of Alloc, kept out of the allocation path.
__attribute__((noinline)) void ReportAllocationFailure(size_t size)
{
    if (MemoryManager::FailureCallback callback = g_failureCallback.load(std::memory_order_acquire))
    {
        char text[1024];
        std::snprintf(text, sizeof text, "Memory allocation failed: Attempting to allocate %llu bytes\n",
                      static_cast<unsigned long long>(size));
        callback(text, 1);
    }
}

// AllocRaw's work, shared with Alloc so that the common path makes one call.
[[gnu::always_inline]] inline void* AllocRawInline(size_t size, bool clear)
{
    AllocatorGuard guard;
    if (void* element = AllocPooledLocked(guard.state, size, clear))
        return element;
    return AllocHeaderBlock(size, clear);
}
} // namespace

void* MemoryManager::Alloc(size_t size, const char*, int, bool clear)
{
    if (size == 0)
        return nullptr;
    void* block = AllocRawInline(size, clear);
    if (!block)
        ReportAllocationFailure(size);
    return block;
}

void* MemoryManager::AllocRaw(size_t size, const char*, int, bool clear) { return AllocRawInline(size, clear); }

void* MemoryManager::AllocPooled(size_t size, bool clear)
{
    AllocatorGuard guard;
    return AllocPooledLocked(guard.state, size, clear);
}

void* MemoryManager::AllocAligned(size_t size, size_t alignment, const char* file, int line, bool clear)
{
    if (size == 0 || alignment == 0 || (alignment & (alignment - 1)) != 0)
        return nullptr;
    if (size > SIZE_MAX - (alignment - 1))
        return nullptr;
    void* raw = AllocRaw(size + alignment - 1, file, line, false);
    if (!raw)
        return nullptr;
    AllocatorGuard guard;
    auto start = reinterpret_cast<uintptr_t>(raw);
    uintptr_t aligned = (start + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
    if (aligned != start)
    {
        auto* words = reinterpret_cast<uint32_t*>(aligned) - 2;
        words[0] = kAlignedMarker;
        words[1] = static_cast<uint32_t>(aligned - start) | kAlignedShiftBit;
        GetState().alignedBlocks.emplace(reinterpret_cast<void*>(aligned), raw);
    }
    if (clear)
        std::memset(reinterpret_cast<void*>(aligned), 0, size);
    return reinterpret_cast<void*>(aligned);
}

void MemoryManager::Free(void* block)
{
    if (!block)
        return;
    AllocatorGuard guard;
    State& state = guard.state;
    // Registered pools accept every element found in their blocks.
    if (CBucketBase* owner = FindBucketLocked(state, block))
    {
        owner->PushFree(block);
        return;
    }
    if (state.headerBlocks.erase(block))
    {
        ReleaseHeaderBlock(block);
        return;
    }
    auto aligned = state.alignedBlocks.find(block);
    if (aligned != state.alignedBlocks.end())
    {
        void* raw = aligned->second;
        state.alignedBlocks.erase(aligned);
        state.headerBlocks.erase(raw);
        ReleaseHeaderBlock(raw);
        return;
    }
    std::free(block); // a block the manager did not make
}

namespace
{
// Realloc's work; `clear` says whether the bytes past the old block's are cleared.
void* ReallocBlock(void* block, size_t size, const char* file, int line, bool clear)
{
    if (!block)
        return MemoryManager::Alloc(size, file, line, clear);
    AllocatorGuard guard;
    State& state = GetState();
    size_t usable = 0;
    if (!UsableSize(state, block, usable))
        ReallocForeignBlock();
    if (usable >= size)
        return block; // blocks never shrink
    if (GrowsInPlace(state, block, size))
    {
        void* grown = GrowHeaderBlock(state, block, size);
        if (!grown)
        {
            ReportAllocationFailure(size); // as a failed allocation of the new block reports
            return nullptr;                // the old block stays valid
        }
        if (clear)
            std::memset(static_cast<char*>(grown) + usable, 0, size - usable);
        return grown;
    }
    void* fresh = MemoryManager::Alloc(size, file, line, clear);
    if (!fresh)
        return nullptr; // the old block stays valid
    std::memcpy(fresh, block, usable);
    MemoryManager::Free(block);
    return fresh;
}
} // namespace

void* MemoryManager::Realloc(void* block, size_t size, const char* file, int line)
{
    return ReallocBlock(block, size, file, line, true);
}

void* MemoryManager::ReallocUncleared(void* block, size_t size, const char* file, int line)
{
    return ReallocBlock(block, size, file, line, false);
}

// On failure the slot keeps its old, still valid block.
void* MemoryManager::ReallocSlot(void** slot, size_t size, const char* file, int line)
{
    void* block = Realloc(*slot, size, file, line);
    if (block)
        *slot = block;
    return block;
}

bool MemoryManager::IsTracked(const void* block)
{
    if (!block)
        return false;
    AllocatorGuard guard;
    State& state = GetState();
    void* key = const_cast<void*>(block);
    return state.headerBlocks.count(key) != 0 || state.alignedBlocks.count(key) != 0;
}

CBucketBase* MemoryManager::FindBucket(const void* pointer)
{
    AllocatorGuard guard;
    return FindBucketLocked(guard.state, pointer);
}

// ---- set-up, reports and hooks ----

void MemoryManager::Init()
{
    GetState();
    g_poolingOn.store(true, std::memory_order_relaxed);
}

void MemoryManager::DumpTotal()
{
    long total = static_cast<long>(g_totalBytes.load(std::memory_order_relaxed));
    ReleaseConsole->Printf("Total memory used = %ld(0x%08lx) bytes\n", total, static_cast<unsigned long>(total));
}

// No operation of the engine opens the memory log, so there is never anywhere to write.
void MemoryManager::LogEvent(const char*, ...) {}

void MemoryManager::PushTag(const char*) {}
void MemoryManager::PopTag() {}
void MemoryManager::OnMainLoopStart() {}
void MemoryManager::CountFrame() {}
void MemoryManager::OnBucketBlock() {}

void MemoryManager::InitMutex() { RefCountMutex(); }
void MemoryManager::Lock() { RefCountMutex().Lock(); }
void MemoryManager::Unlock() { RefCountMutex().Unlock(); }

void MemoryManager::SetAllocationFailureCallback(FailureCallback callback)
{
    g_failureCallback.store(callback, std::memory_order_release);
}

uint64_t MemoryManager::TotalBytes() { return g_totalBytes.load(std::memory_order_relaxed); }

int64_t MemoryManager::LiveBlocks() { return g_liveBlocks.load(std::memory_order_relaxed); }

// Ends the process after a failed system allocation, showing the fatal box first unless the
// runner is headless.
void OutOfMemoryHandler(size_t size)
{
    if (!CommandLine.headless)
        ShowFatalMemoryBox();
    std::printf("Out of Memory allocating %zu bytes\n", size);
    std::fflush(stdout);
    OS_ExitProcess(-1);
}
