// Mixing 64 playing voices (44.1 kHz 16-bit stereo, looping, moving in 3D) into 48 kHz
// stereo float, against OpenAL Soft's loopback device on the same sources.
//
// Both sides render blocks of 1024 frames; between blocks every voice moves a little along its
// own circle round the listener. The peer lives in bench/peers (its functions carry the same
// names as ours); without OpenAL Soft installed only our side is built.
// Items processed are output frames, so the rate is audio frames mixed per second.
//
// Recorded (release flags, shared and loaded build machine, medians of 5, OpenAL Soft 1.19.1):
//   mix/64: ours/openal = 1.09 (about 0.27 ms of CPU per 1024-frame block, some 75 seconds of
//   audio per second).
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "Files/Sound/TBOpenAL/TBOpenAL.h"
#include "host/audio/audio_loopback.h"

#include <cmath>
#include <cstdint>
#include <vector>

#if PONDREL_HAVE_OPENAL
#include "bench/peers/openal_mixer.h"
#endif

namespace
{
constexpr int kVoices = 64;
constexpr int kBlock = 1024;
constexpr int kSourceFrames = 44100; // one second per voice, looping

// One second of a distinct stereo tone per voice.
std::vector<int16_t> MakeTone(int voice)
{
    std::vector<int16_t> pcm(static_cast<size_t>(kSourceFrames) * 2);
    const double frequency = 110.0 + 17.0 * voice;
    for (int i = 0; i < kSourceFrames; ++i)
    {
        const double v = std::sin(2.0 * 3.141592653589793 * frequency * i / 44100.0) * 8000.0;
        pcm[static_cast<size_t>(i) * 2] = static_cast<int16_t>(v);
        pcm[static_cast<size_t>(i) * 2 + 1] = static_cast<int16_t>(-v);
    }
    return pcm;
}

// Where voice v is at step t: a circle of its own radius round the listener.
void VoicePosition(int voice, int step, float* out)
{
    const float angle = 0.05f * static_cast<float>(step) + 0.3f * static_cast<float>(voice);
    const float radius = 2.0f + static_cast<float>(voice % 8);
    out[0] = radius * std::cos(angle);
    out[1] = 0.5f * static_cast<float>(voice % 3);
    out[2] = radius * std::sin(angle);
}

void Mix_Ours(benchmark::State& state)
{
    audio::LoopbackBackend backend(audio::LoopbackOptions{});
    TBOpenAL_Open();
    std::vector<std::vector<int16_t>> tones;
    ALuint sources[kVoices];
    alGenSources(kVoices, sources);
    for (int v = 0; v < kVoices; ++v)
    {
        tones.push_back(MakeTone(v));
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_STEREO16, tones.back().data(), kSourceFrames * 4, 44100);
        alSourcei(sources[v], AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(sources[v], AL_LOOPING, 1);
        alSourcef(sources[v], AL_GAIN, 0.2f);
        alSourcePlay(sources[v]);
    }
    int step = 0;
    for (auto _ : state)
    {
        for (int v = 0; v < kVoices; ++v)
        {
            float p[3];
            VoicePosition(v, step, p);
            alSource3f(sources[v], AL_POSITION, p[0], p[1], p[2]);
        }
        ++step;
        std::vector<uint8_t> block = backend.Render(kBlock);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    TBOpenAL_Close();
}
BENCHMARK(Mix_Ours)->Name("mix/64/ours")->Unit(benchmark::kMicrosecond);

#if PONDREL_HAVE_OPENAL
void Mix_PeerOpenAL(benchmark::State& state)
{
    std::vector<std::vector<int16_t>> tones;
    for (int v = 0; v < kVoices; ++v)
        tones.push_back(MakeTone(v));
    if (!OpenALPeer_Open(tones, 0.2f))
    {
        OpenALPeer_Close();
        state.SkipWithError("the OpenAL loopback device did not open");
        return;
    }
    int step = 0;
    for (auto _ : state)
    {
        for (int v = 0; v < kVoices; ++v)
        {
            float p[3];
            VoicePosition(v, step, p);
            OpenALPeer_Move(v, p[0], p[1], p[2]);
        }
        ++step;
        // A fresh block each time, as our loopback output hands one out.
        std::vector<float> out(static_cast<size_t>(kBlock) * 2);
        OpenALPeer_Render(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    OpenALPeer_Close();
}
BENCHMARK(Mix_PeerOpenAL)->Name("mix/64/peer-openal")->Unit(benchmark::kMicrosecond);
#endif
} // namespace

PONDREL_BENCHMARK_MAIN();
