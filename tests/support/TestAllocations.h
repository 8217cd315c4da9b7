// TestAllocations: the largest single allocation a call makes, seen through the address
// sanitizer's allocation hooks. The hooks cannot be removed once installed, so they are
// installed once per process and stay switched off outside a measured call.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

#if defined(__SANITIZE_ADDRESS__)
#define PONDREL_TEST_ALLOCATIONS 1
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));

namespace testallocations
{
inline std::atomic<bool> watching{false};
inline std::atomic<size_t> largest{0};
inline void OnMalloc(const volatile void*, size_t size)
{
    if (!watching.load(std::memory_order_relaxed)) return;
    size_t seen = largest.load(std::memory_order_relaxed);
    while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed))
    {
    }
}
inline void OnFree(const volatile void*) {}

// The size of the largest block allocated while `call` runs (0 when the hooks could not be
// installed, which the caller's expectations then reveal through `installed`).
inline size_t LargestAllocationOf(const std::function<void()>& call, bool* installed = nullptr)
{
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    if (installed) *installed = hooked;
    largest = 0;
    watching = true;
    call();
    watching = false;
    return largest.load();
}
} // namespace testallocations
#else
#define PONDREL_TEST_ALLOCATIONS 0
#endif
