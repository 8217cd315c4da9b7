// Feeds arbitrary bytes to the 3D model text loader, then saves what it read and loads that
// again: the second load must give the same number of commands.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Files/Graphics/Graphics_3D_Model.h"
#include "Platform/MemoryManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        MemoryManager::Init();
        return true;
    }();
    (void)ready;
    CModel3D model;
    if (!model.LoadFromText(data, size)) return 0;
    char path[] = "/tmp/pondrel_fuzz_model_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return 0;
    std::FILE* keep = fdopen(fd, "w");
    if (keep) std::fclose(keep);
    if (model.SaveToFile(path))
    {
        CModel3D again;
        if (!again.LoadFromFile(path) || again.CommandCount() != model.CommandCount()) std::abort();
    }
    std::remove(path);
    return 0;
}
