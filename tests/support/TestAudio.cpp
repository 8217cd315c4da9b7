// TestAudio: the mixer layer opened on the loopback audio back end.
#include "tests/support/TestAudio.h"

namespace
{
// Opens the mixer layer over a loopback back end for a fixture's lifetime and makes buffers and
// sources for it.
audio::LoopbackOptions OptionsFor(const audio::MixFormat& format, std::vector<std::string> captureNames)
{
    audio::LoopbackOptions options;
    options.outputFormat = format;
    options.captureNames = std::move(captureNames);
    return options;
}
} // namespace

LoopbackAudio::LoopbackAudio(const audio::MixFormat& format, std::vector<std::string> captureNames)
    : backend(OptionsFor(format, std::move(captureNames)))
{
    TBOpenAL_Open();
    // Reading the error also clears it, so a test's first check does not see one left by opening.
    alGetError();
}

// The destructor body runs before members are destroyed, so the layer closes while `backend` still
// exists.
LoopbackAudio::~LoopbackAudio() { TBOpenAL_Close(); }

ALuint MakeMono16Buffer(const std::vector<int16_t>& samples, int32_t frequency)
{
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), static_cast<ALsizei>(samples.size() * 2), frequency);
    return buffer;
}

ALuint MakeSource(ALuint buffer)
{
    ALuint source = 0;
    alGenSources(1, &source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    return source;
}
