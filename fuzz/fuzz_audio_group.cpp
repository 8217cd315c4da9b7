// Feeds arbitrary bytes as a group file "audiogroup1.dat": the group is loaded (the file read
// and checked, its sounds prepared on the load thread), finished by the per-frame service and
// unloaded again. The first byte picks the kind and audio index of the group's two sounds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Main.h"
#include "Platform/MemoryManager.h"
#include "host/audio/audio_loopback.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static audio::LoopbackBackend* backend = nullptr;
    if (!backend)
    {
        MemoryManager::Init();
        backend = new audio::LoopbackBackend(audio::LoopbackOptions{});
        TBOpenAL_Open();
        static char folder[] = "/tmp/pondrel_fuzz_group_XXXXXX";
        if (!mkdtemp(folder) || chdir(folder) != 0) std::abort();
        // The folder and the group file in it go when the program ends.
        std::atexit(
            []
            {
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
            });
    }
    if (size < 1 || size > (1u << 20)) return 0;
    FILE* file = std::fopen("audiogroup1.dat", "wb");
    if (!file) return 0;
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);

    g_AudioAssets.SetLength(2);
    for (int32_t i = 0; i < 2; ++i)
    {
        CSound* sound = new CSound();
        sound->fileName = "fuzz";
        sound->group = 1;
        // Per sound a nibble: bits 0-1 the audio index, bit 2 decoded at load, bit 3 on play.
        const uint8_t nibble = static_cast<uint8_t>(data[0] >> (4 * i));
        sound->audioDataIndex = nibble & 3;
        sound->compressed = (nibble >> 3) & 1;
        sound->decompressOnLoad = sound->compressed ? 0 : (nibble >> 2) & 1;
        g_AudioAssets.elements[i] = sound;
    }
    for (int32_t k = 0; k < 2; ++k)
    {
        AudioGroup* group = new AudioGroup();
        group->index = k;
        group->name = "audiogroup_fuzz";
        g_AudioGroups.push_back(group);
    }
    AudioGroups_CollectSounds();
    if (AudioGroups_Load(1))
    {
        g_AudioGroups[1]->thread->WaitForExit();
        AudioGroups_Tick();
        AudioGroups_Unload(1);
        AudioGroups_Tick();
    }
    AudioGroups_Destroy();
    g_AudioAssets.SetLength(0);
    alGetError();
    return 0;
}
