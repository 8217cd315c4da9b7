// The sound system: decoding a 3-minute stereo Ogg whole (DecompressOgg) against oggdec
// decoding the same file to raw PCM, and the per-frame audio service with 128 playing voices.
//
// The Ogg file is made once per run with sox and oggenc (scripts/bootstrap installs both, with
// vorbis-tools' oggdec) in the temporary folder. The peer runs oggdec as a process writing
// raw PCM to /dev/null; both sides are timed in real time.
//
// Recorded (release flags, shared and loaded build machine, medians of 5):
//   decode/3min: ours/oggdec = see the lead's run of bench/compare (target: at most 1.2).
//   tick/128 voices: recorded by the run as µs per tick.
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

#include <cstdio>
#include <cstdlib>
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

PONDREL_BENCHMARK_MAIN();
