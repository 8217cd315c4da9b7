// Feeds arbitrary bytes to the reader of the high-score file and reads the table back.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Files/Run/Run_Score.h"
#include "Platform/MemoryManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        MemoryManager::Init();
        return true;
    }();
    (void)ready;
    HighScore_Reset();
    HighScore_LoadFromBytes(data, size);
    size_t total = 0;
    for (int32_t i = 0; i <= HIGHSCORE_ENTRIES + 1; ++i)
        total += std::strlen(HighScore_GetName(i)) + static_cast<size_t>(HighScore_GetValue(i) & 1);
    (void)total;
    return 0;
}
