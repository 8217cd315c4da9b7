// The sound system: decoding a 3-minute stereo Ogg whole (DecompressOgg) against oggdec
// decoding the same file to raw PCM, the per-frame audio service with 128 playing voices, and
// a four-layer sync group decoding and mixing 60 s of audio block by block against the integer
// decoder's ov_read decoding the same four files in a plain loop and summing them.
//
// Long sounds decode in up to four parts at once (the decoder's seeks are exact), so the
// real time depends on the free cores; the set-up checks that the parts join exactly.
// The Ogg file is made once per run with sox and oggenc (scripts/bootstrap installs both, with
// vorbis-tools' oggdec) in the temporary folder. The peer runs oggdec as a process writing
// raw PCM to /dev/null; both sides are timed in real time.
//
// Recorded (release flags, 8 shared cores at a load average of 22, medians of 3):
//   decode/3min: ours/oggdec = 342 ms / 273 ms = 1.25 (target: at most 1.2). In one piece the
//   integer decoder needs about 2.5 times oggdec's CPU time (445 ms against 180 ms), so the
//   target is met only with free cores for the parts.
//   tick/128: 20 us per tick (12 us of CPU) with 128 looping voices.
//   sync/4layers60s: ours/tremor = 670 ms / 584 ms = 1.15 (target: at most 1.3); both decode
//   with the same integer decoder, ours adds the per-sample gain ramp and the position checks.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"
#include "host/audio/audio_loopback.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace
{
// The engine's messages would mix with the benchmark's JSON on the standard output.
DummyConsole s_quiet;
struct QuietConsole
{
    QuietConsole() { DebugConsole = &s_quiet; }
} s_quietConsole;

// Runs a program (no shell) and waits; true when it exited with 0.
bool Run(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The 3-minute stereo 44,100 Hz Ogg file, made on first use; "" when the tools are missing.
const std::string& OggFile()
{
    static std::string path;
    if (!path.empty()) return path;
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = tmp && *tmp ? tmp : "/tmp";
    const std::string wav = folder + "/pondrel_bench_3min.wav";
    const std::string ogg = folder + "/pondrel_bench_3min.ogg";
    if (Run({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "180", "sine", "220-880", "sine",
             "330", "gain", "-6"}) &&
        Run({"oggenc", "-Q", "-q", "4", "-o", ogg, wav}))
        path = ogg;
    std::remove(wav.c_str());
    return path;
}

void Decode_Ours(benchmark::State& state)
{
    const std::string& file = OggFile();
    if (file.empty())
    {
        state.SkipWithError("sox or oggenc is missing");
        return;
    }
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    MemoryManager::Init();
    audio::LoopbackBackend backend(audio::LoopbackOptions{});
    TBOpenAL_Open();
    CSound sound;
    sound.fileName = "bench";
    sound.compressedData = bytes.data();
    sound.compressedLength = static_cast<int32_t>(bytes.size());
    {
        // Decoding in parts must give the same samples as in one piece.
        ALuint names[2] = {DecompressOggInParts(&sound, 1), DecompressOgg(&sound)};
        ALCcontext_struct* context = alcGetCurrentContext();
        const SALBuffer* one = TBOpenAL_FindBuffer(context, names[0]);
        const SALBuffer* parts = TBOpenAL_FindBuffer(context, names[1]);
        const bool same = one && parts && one->size == parts->size &&
                          std::memcmp(one->data, parts->data, static_cast<size_t>(one->size)) == 0;
        alBufferOwnsData(names[0]);
        alBufferOwnsData(names[1]);
        alDeleteBuffers(2, names);
        if (!same)
        {
            state.SkipWithError("decoding in parts differs from one piece");
            return;
        }
    }
    for (auto _ : state)
    {
        ALuint buffer = DecompressOgg(&sound);
        if (buffer == 0) state.SkipWithError("decoding failed");
        alBufferOwnsData(buffer);
        alDeleteBuffers(1, &buffer);
    }
    TBOpenAL_Close();
}

void Decode_Oggdec(benchmark::State& state)
{
    const std::string& file = OggFile();
    if (file.empty())
    {
        state.SkipWithError("sox or oggenc is missing");
        return;
    }
    for (auto _ : state)
        if (!Run({"oggdec", "-Q", "-R", "-o", "/dev/null", file})) state.SkipWithError("oggdec failed");
}

// The four layers of the sync-group comparison (60, 30, 20 and 15 s of stereo 44,100 Hz),
// made on first use; empty when the tools are missing.
const std::vector<std::vector<uint8_t>>& SyncLayers()
{
    static std::vector<std::vector<uint8_t>> layers;
    if (!layers.empty()) return layers;
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = tmp && *tmp ? tmp : "/tmp";
    const char* const lengths[] = {"60", "30", "20", "15"};
    const char* const tones[] = {"220", "330", "440", "550"};
    std::vector<std::vector<uint8_t>> made;
    for (int i = 0; i < 4; ++i)
    {
        const std::string wav = folder + "/pondrel_bench_layer" + std::to_string(i) + ".wav";
        const std::string ogg = folder + "/pondrel_bench_layer" + std::to_string(i) + ".ogg";
        const bool ok = Run({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", lengths[i], "sine",
                             tones[i], "gain", "-12"}) &&
                        Run({"oggenc", "-Q", "-q", "4", "-o", ogg, wav});
        std::remove(wav.c_str());
        if (!ok) return layers;
        std::ifstream in(ogg, std::ios::binary);
        made.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::remove(ogg.c_str());
    }
    layers = std::move(made);
    return layers;
}

constexpr int64_t SYNC_FRAMES = 60ll * 44100;

void Sync_Ours(benchmark::State& state)
{
    const auto& layers = SyncLayers();
    if (layers.empty())
    {
        state.SkipWithError("sox or oggenc is missing");
        return;
    }
    MemoryManager::Init();
    CSound sounds[4];
    for (int i = 0; i < 4; ++i)
    {
        sounds[i].fileName = "layer";
        sounds[i].compressed = 1;
        sounds[i].compressedData = layers[static_cast<size_t>(i)].data();
        sounds[i].compressedLength = static_cast<int32_t>(layers[static_cast<size_t>(i)].size());
    }
    int64_t checksum = 0;
    for (auto _ : state)
    {
        // The group thread's work without the mixer: the open, then one block after another.
        SOggSyncGroup group;
        group.Prepare(4, true);
        for (int i = 0; i < 4; ++i)
        {
            group.channels[i].current = &sounds[i];
            group.channels[i].active = 1;
        }
        std::memset(group.blocks[0], 0, OGG_BUFFER_BYTES);
        if (!OggSync_OpenChannels(&group, 4)) state.SkipWithError("a layer did not open");
        const int32_t frames = OGG_BUFFER_BYTES / 4;
        for (group.sampleCounter = frames; group.sampleCounter < SYNC_FRAMES; group.sampleCounter += frames)
        {
            group.fillIndex ^= 1;
            std::memset(group.blocks[group.fillIndex], 0, OGG_BUFFER_BYTES);
            OggSync_StepChannels(&group, 4);
            checksum += group.Block(group.fillIndex)[100];
        }
        for (int i = 0; i < 4; ++i)
        {
            OggChannel_Close(&group.channels[i]);
            group.channels[i].current = nullptr;
        }
    }
    benchmark::DoNotOptimize(checksum);
}

void Sync_Tremor(benchmark::State& state)
{
    const auto& layers = SyncLayers();
    if (layers.empty())
    {
        state.SkipWithError("sox or oggenc is missing");
        return;
    }
    std::vector<char> chunk(OGG_BUFFER_BYTES);
    std::vector<int32_t> sum(OGG_BUFFER_BYTES / 2);
    int64_t checksum = 0;
    for (auto _ : state)
    {
        OggVorbis_File files[4];
        FILE* streams[4];
        for (int i = 0; i < 4; ++i)
        {
            streams[i] = fmemopen(const_cast<uint8_t*>(layers[static_cast<size_t>(i)].data()),
                                  layers[static_cast<size_t>(i)].size(), "rb");
            if (!streams[i] || ov_open(streams[i], &files[i], nullptr, 0) != 0) state.SkipWithError("ov_open failed");
        }
        for (int64_t done = 0; done < SYNC_FRAMES; done += OGG_BUFFER_BYTES / 4)
        {
            std::fill(sum.begin(), sum.end(), 0);
            for (int i = 0; i < 4; ++i)
            {
                int32_t got = 0;
                while (got < OGG_BUFFER_BYTES)
                {
                    int bitstream = 0;
                    const long n = ov_read(&files[i], chunk.data() + got, OGG_BUFFER_BYTES - got, &bitstream);
                    if (n <= 0)
                    {
                        ov_raw_seek(&files[i], 0);
                        continue;
                    }
                    got += static_cast<int32_t>(n);
                }
                const auto* samples = reinterpret_cast<const int16_t*>(chunk.data());
                for (size_t k = 0; k < sum.size(); ++k)
                    sum[k] += samples[k];
            }
            for (int32_t& v : sum)
                v = std::clamp(v, -32767, 32767);
            checksum += sum[100];
        }
        for (int i = 0; i < 4; ++i)
            ov_clear(&files[i]); // closes the stream
    }
    benchmark::DoNotOptimize(checksum);
}

void Tick_128Voices(benchmark::State& state)
{
    MemoryManager::Init();
    audio::LoopbackBackend backend(audio::LoopbackOptions{});
    TBOpenAL_Open();
    NewAudioOption = true;
    AudioOff = false;
    Audio_Init();
    std::vector<int16_t> pcm(48000, 4000);
    const ALuint buffer = WAV_MakeBuffer(pcm.data(), static_cast<int32_t>(pcm.size() * 2), 1, 16, 48000.0f);
    g_AudioAssets.SetLength(1);
    CSound* sound = new CSound();
    sound->mixerBuffer = static_cast<int32_t>(buffer);
    g_AudioAssets.elements[0] = sound;
    for (int i = 0; i < 128; ++i)
        Audio_PlaySound(0, 10, 1);
    for (auto _ : state)
        Audio_Tick();
    state.counters["voices"] = static_cast<double>(g_AudioVoices.length);
    Audio_Shutdown();
    NewAudioOption = false;
    TBOpenAL_Close();
}
} // namespace

BENCHMARK(Decode_Ours)->Name("decode/3min/ours")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(Decode_Oggdec)->Name("decode/3min/peer-oggdec")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(Tick_128Voices)->Name("tick/128")->Unit(benchmark::kMicrosecond);
BENCHMARK(Sync_Ours)->Name("sync/4layers60s/ours")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Sync_Tremor)->Name("sync/4layers60s/peer-tremor")->Unit(benchmark::kMillisecond)->Iterations(3);

PONDREL_BENCHMARK_MAIN();
