// OpenAL Soft's loopback device as a mixing peer for the mixer benchmark.
#include "bench/peers/openal_mixer.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

namespace
{
ALCdevice* s_device = nullptr;
ALCcontext* s_context = nullptr;
std::vector<ALuint> s_sources;
std::vector<ALuint> s_buffers;
LPALCRENDERSAMPLESSOFT s_render = nullptr;
} // namespace

bool OpenALPeer_Open(const std::vector<std::vector<int16_t>>& tones, float gain)
{
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    s_render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !s_render)
        return false;
    s_device = open(nullptr);
    if (!s_device)
        return false;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, 48000, 0};
    s_context = alcCreateContext(s_device, attributes);
    if (!s_context || !alcMakeContextCurrent(s_context))
        return false;
    const ALsizei count = static_cast<ALsizei>(tones.size());
    s_sources.assign(tones.size(), 0);
    s_buffers.assign(tones.size(), 0);
    alGenSources(count, s_sources.data());
    alGenBuffers(count, s_buffers.data());
    for (size_t v = 0; v < tones.size(); ++v)
    {
        alBufferData(s_buffers[v], AL_FORMAT_STEREO16, tones[v].data(),
                     static_cast<ALsizei>(tones[v].size() * sizeof(int16_t)), 44100);
        alSourcei(s_sources[v], AL_BUFFER, static_cast<ALint>(s_buffers[v]));
        alSourcei(s_sources[v], AL_LOOPING, AL_TRUE);
        alSourcef(s_sources[v], AL_GAIN, gain);
        alSourcePlay(s_sources[v]);
    }
    return alGetError() == AL_NO_ERROR;
}

void OpenALPeer_Move(int voice, float x, float y, float z)
{
    alSource3f(s_sources[static_cast<size_t>(voice)], AL_POSITION, x, y, z);
}

void OpenALPeer_Render(float* out, int frames) { s_render(s_device, out, frames); }

void OpenALPeer_Close()
{
    if (!s_sources.empty())
    {
        alSourceStopv(static_cast<ALsizei>(s_sources.size()), s_sources.data());
        alDeleteSources(static_cast<ALsizei>(s_sources.size()), s_sources.data());
        alDeleteBuffers(static_cast<ALsizei>(s_buffers.size()), s_buffers.data());
    }
    s_sources.clear();
    s_buffers.clear();
    alcMakeContextCurrent(nullptr);
    if (s_context)
        alcDestroyContext(s_context);
    if (s_device)
        alcCloseDevice(s_device);
    s_context = nullptr;
    s_device = nullptr;
}
