// Memory hints over POSIX: madvise where the system has transparent large pages.
#include "host/os/os_memory.h"

#include <sys/mman.h>

#include <cstdint>

// Rounds the block inward to whole 2 MB pages and passes that range to madvise, or does nothing
// where MADV_HUGEPAGE is not defined.
void OS_AskForLargePages(void* block, size_t bytes)
{
#if defined(MADV_HUGEPAGE)
    constexpr uintptr_t LARGE_PAGE = uintptr_t{2} << 20;
    if (!block || bytes < 4 * LARGE_PAGE) return;
    const auto start = reinterpret_cast<uintptr_t>(block);
    // A block from 5 MB to 15 MB gives the range 6 MB to 14 MB.
    const uintptr_t first = (start + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
    const uintptr_t last = (start + bytes) & ~(LARGE_PAGE - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}
