// Feeds arbitrary text to the CSV reader: lines are counted and split, the first line's fields
// counted, and a grid of that size filled from every line.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/Function/Function_Data_Structures.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Various.h"
#include "Platform/MemoryManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        MemoryManager::Init();
        return true;
    }();
    (void)ready;
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    const int32_t count = Csv_CountLines(text.data());
    char** lines = Csv_SplitLines(text.data(), count);
    if (lines && count > 0)
    {
        const int32_t width = Csv_CountFields(lines[0]);
        const int32_t grid = DsGrid_Create(width, count);
        if (grid >= 0) Csv_FillGrid(lines, count, width, grid);
    }
    MemoryManager::Free(lines);
    DS_FreeAll();
    return 0;
}
