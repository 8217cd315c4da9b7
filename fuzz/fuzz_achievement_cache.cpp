// Feeds arbitrary bytes to the reader of the achievement cache file and writes the queue's
// cache bytes back.
#include <cstddef>
#include <cstdint>

#include "Files/Function/Tobrin_Services.h"
#include "Platform/MemoryManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = []
    {
        MemoryManager::Init();
        return true;
    }();
    (void)ready;
    Tobrin_Services_Reset();
    AchievementQueue_LoadFromBytes(data, size);
    // Every record read comes back whole: the bytes written never outgrow the bytes read.
    if (AchievementQueue_CacheBytes().size() > size) __builtin_trap();
    if (AchievementQueue_Count() > ACHIEVEMENT_QUEUE_REFUSE_ABOVE + 1) __builtin_trap();
    Tobrin_Services_Reset();
    return 0;
}
