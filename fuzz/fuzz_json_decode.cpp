// Feeds arbitrary text to json_decode's reader, writes the map it builds back as JSON text and
// destroys everything it made.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Json.h"
#include "Platform/MemoryManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        MemoryManager::Init();
        return true;
    }();
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int32_t map = JSON_DecodeText(text.c_str());
    if (map >= 0)
    {
        const std::string json = JSON_EncodeMap(map);
        const int32_t again = JSON_DecodeText(json.c_str());
        (void)again;
    }
    // The secure load's reader adds to an existing map or makes one.
    const int32_t added = JSON_TextToMap(text.c_str(), map);
    (void)added;
    DS_FreeAll();
    return 0;
}
