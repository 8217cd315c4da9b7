// Feeds arbitrary bytes to the WAV image reader, and plays whatever buffer it builds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/Sound/TBOpenAL/TBOpenAL.h"
#include "Platform/MemoryManager.h"
#include "host/audio/audio_loopback.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One mixer layer on a loopback output for the whole run, with one source to play on.
    static audio::LoopbackBackend* backend = nullptr;
    static ALuint source = 0;
    if (!backend)
    {
        MemoryManager::Init();
        backend = new audio::LoopbackBackend(audio::LoopbackOptions{});
        TBOpenAL_Open();
        alGenSources(1, &source);
    }
    if (size > (1u << 20)) return 0;
    // A copy of exactly the input's size, so that any read past the end is caught.
    std::vector<uint8_t> image(data, data + size);
    const ALuint buffer = WAV_LoadBuffer(image.data(), static_cast<int64_t>(image.size()));
    if (buffer != 0)
    {
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcef(source, AL_PITCH, 1.7f);
        alSourcePlay(source);
        backend->Render(256);
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        ALuint names[1] = {buffer};
        alDeleteBuffers(1, names);
    }
    alGetError();
    return 0;
}
