// Feeds arbitrary text to the HTTP client's readers of outside text: a response's header
// block parsed into a map, and the text taken as a url and split into its pieces.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Files/Function/Function_Data_Structures.h"
#include "Files/Networking/Http_Client.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        MemoryManager::Init();
        return true;
    }();
    (void)ready;
    std::string text(reinterpret_cast<const char*>(data), size);
    const std::string terminated = text.c_str(); // up to the first zero byte, as the client sees it
    const int32_t map = DsMap_Create();
    HttpHeaders_Parse(terminated.c_str(), map);
    HttpUrlParts parts;
    if (Http_CrackUrl(terminated.c_str(), &parts)) (void)Http_RequestAddress(parts);
    DS_FreeAll();
    return 0;
}
