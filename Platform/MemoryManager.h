// MemoryManager: the engine's allocator: size-class pools for small blocks, tagged
// system-heap blocks for the rest, and the reference-count lock of strings and arrays.
#pragma once

#include <cstddef>
#include <cstdint>

class CBucketBase;

// Every engine allocation names its source module and line.
#define MM_HERE __FILE__, __LINE__

namespace MemoryManager
{
// Allocation-failure callback: receives the message and 1 (fatal).
using FailureCallback = void (*)(const char* text, int fatal);

void* Alloc(size_t size, const char* file, int line, bool clear);
void* AllocRaw(size_t size, const char* file, int line, bool clear);
void* AllocPooled(size_t size, bool clear);
void* AllocAligned(size_t size, size_t alignment, const char* file, int line, bool clear);
void Free(void* block);
void* Realloc(void* block, size_t size, const char* file, int line);
// As Realloc, but the bytes past the old block's are left as the heap gives them: for a
// caller that writes every byte before reading it, so that no pass clears what it fills.
void* ReallocUncleared(void* block, size_t size, const char* file, int line);
void* ReallocSlot(void** slot, size_t size, const char* file, int line);
bool IsTracked(const void* block);
CBucketBase* FindBucket(const void* pointer);

void Init();
void DumpTotal();
void LogEvent(const char* format, ...);

// Hooks that hold no behaviour.
void PushTag(const char* label);
void PopTag();
void OnMainLoopStart();
void CountFrame();
void OnBucketBlock();

// The reference-count lock (a second lock named "MemoryManagerMutex").
void InitMutex();
void Lock();
void Unlock();

void SetAllocationFailureCallback(FailureCallback callback);

// Counters of the system-heap (header) blocks.
uint64_t TotalBytes();
int64_t LiveBlocks();
} // namespace MemoryManager

// RAII guard over the reference-count lock.
struct RefCountLock
{
    RefCountLock() { MemoryManager::Lock(); }
    ~RefCountLock() { MemoryManager::Unlock(); }
    RefCountLock(const RefCountLock&) = delete;
    RefCountLock& operator=(const RefCountLock&) = delete;
};

// The out-of-memory handler installed for the system allocator.
void OutOfMemoryHandler(size_t size);
