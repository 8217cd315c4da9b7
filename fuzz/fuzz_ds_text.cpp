// Feeds arbitrary texts to the text readers of the six data structures (stack, queue, list,
// map, priority queue, grid), then writes each back. The first byte picks the reader, the
// legacy flag and whether the rest is taken as bytes (written out in hexadecimal) or as text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Data_Structures_Grid.h"
#include "Files/Support/Support_Data_Structures_Sequences.h"
#include "Platform/MemoryManager.h"

namespace
{
template <typename T> void ReadAndWrite(T* container, const char* text, bool legacy)
{
    container->ReadFromString(text, legacy);
    char* out = nullptr;
    container->WriteToString(&out);
    MemoryManager::Free(out);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        MemoryManager::Init();
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    const uint8_t pick = data[0];
    const bool legacy = pick & 0x08, asBytes = pick & 0x10;
    std::string text;
    if (asBytes)
    {
        static const char digits[] = "0123456789ABCDEF";
        for (size_t i = 1; i < size; ++i)
        {
            text.push_back(digits[data[i] >> 4]);
            text.push_back(digits[data[i] & 15]);
        }
    }
    else
        text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (pick % 6)
    {
    case 0:
    {
        CDS_Stack stack;
        ReadAndWrite(&stack, text.c_str(), legacy);
        break;
    }
    case 1:
    {
        CDS_Queue queue;
        ReadAndWrite(&queue, text.c_str(), legacy);
        break;
    }
    case 2:
    {
        CDS_List list;
        ReadAndWrite(&list, text.c_str(), legacy);
        break;
    }
    case 3:
    {
        CDS_Map map;
        map.ReadFromString(text.c_str());
        char* out = nullptr;
        map.WriteToString(&out);
        MemoryManager::Free(out);
        break;
    }
    case 4:
    {
        CDS_Priority priority;
        ReadAndWrite(&priority, text.c_str(), legacy);
        break;
    }
    default:
    {
        CDS_Grid grid(1, 1);
        ReadAndWrite(&grid, text.c_str(), legacy);
        break;
    }
    }
    DS_FreeAll();
    return 0;
}
