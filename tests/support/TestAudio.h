// TestAudio: the mixer layer opened on the loopback audio back end, for tests that render the
// output sample by sample.
#pragma once

#include "Files/Sound/TBOpenAL/TBOpenAL.h"
#include "host/audio/audio_loopback.h"

#include <cstdint>
#include <vector>

// Installs a loopback back end granting `format` and opens the mixer layer on it; closes the
// layer and removes the back end at the end of the test.
class LoopbackAudio
{
public:
    explicit LoopbackAudio(const audio::MixFormat& format = {48000, 2, 32, true},
                           std::vector<std::string> captureNames = {});
    ~LoopbackAudio();
    LoopbackAudio(const LoopbackAudio&) = delete;
    LoopbackAudio& operator=(const LoopbackAudio&) = delete;

    audio::LoopbackBackend backend;
};

// A buffer over 16-bit mono samples (the vector must outlive the buffer's use).
ALuint MakeMono16Buffer(const std::vector<int16_t>& samples, int32_t frequency);
// A source playing `buffer` (not yet started).
ALuint MakeSource(ALuint buffer);
