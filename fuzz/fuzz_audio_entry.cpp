// Feeds arbitrary bytes to the sound data of an audio entry: the first byte picks how the
// entry is read (a WAV image, Ogg decoded whole at load, or Ogg streamed block by block), the
// rest is the entry's data.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Platform/MemoryManager.h"
#include "host/audio/audio_loopback.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static audio::LoopbackBackend* backend = nullptr;
    static ALuint source = 0;
    if (!backend)
    {
        MemoryManager::Init();
        backend = new audio::LoopbackBackend(audio::LoopbackOptions{});
        TBOpenAL_Open();
        alGenSources(1, &source);
    }
    if (size < 1 || size > (1u << 20)) return 0;
    const uint8_t mode = data[0] % 3;
    // The entry as the game data holds it: a byte count, then exactly that many bytes.
    const uint32_t length = static_cast<uint32_t>(size - 1);
    std::vector<uint8_t> entry(4 + length);
    std::memcpy(entry.data(), &length, 4);
    if (length) std::memcpy(entry.data() + 4, data + 1, length);

    CSound sound;
    sound.fileName = "fuzz";
    sound.mixerBuffer = 0;
    sound.embeddedData = entry.data();
    sound.embeddedSize = length;
    if (mode == 2)
    {
        // Streamed from memory: open a channel and pull every block.
        sound.compressed = 1;
        sound.compressedData = entry.data() + 4;
        sound.compressedLength = static_cast<int32_t>(length);
        SOggChannel channel;
        if (channel.Init(source, 0))
        {
            channel.current = &sound;
            if (OggChannel_Open(&channel, nullptr))
                for (int i = 0; i < 64 && OggChannel_FillBuffer(&channel, channel.buffers[i & 1], false, nullptr) > 0; ++i)
                {
                }
            OggChannel_Close(&channel);
            channel.current = nullptr;
        }
    }
    else
    {
        sound.decompressOnLoad = mode == 1 ? 1 : 0;
        sound.LoadData(0);
        if (sound.mixerBuffer > 0)
        {
            alSourcei(source, AL_BUFFER, sound.mixerBuffer);
            alSourcePlay(source);
            backend->Render(256);
            alSourceStop(source);
            alSourcei(source, AL_BUFFER, 0);
        }
    }
    alGetError();
    return 0;
}
