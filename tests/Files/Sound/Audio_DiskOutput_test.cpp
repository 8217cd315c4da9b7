// The sound system end to end on SDL's disk audio driver: a game's tone, its pitch, its stop
// and a stream, measured in the samples the driver wrote to its file.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Sound.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Sound/Sound_Main.h"
#include "host/audio/audio_device.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestSound.h"
#include "tests/support/TestValues.h"

using testbuiltins::CallReal;
using testvalues::Real;

namespace
{

// While alive, SDL's output is its disk driver writing to the file.
struct DiskDriver
{
    explicit DiskDriver(const std::string& path)
    {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
        audio::SetBackend(nullptr); // SDL's own output, on the driver named above
    }
    ~DiskDriver()
    {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    DiskDriver(const DiskDriver&) = delete;
    DiskDriver& operator=(const DiskDriver&) = delete;
};

// Frames of the driver's file so far (stereo 32-bit floats).
int64_t FramesWritten(const std::string& path)
{
    std::error_code error;
    const auto bytes = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<int64_t>(bytes / 8);
}

// Runs sound ticks for the milliseconds, as frames do, while the driver writes in real time.
void RunFor(int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end)
    {
        SoundTick();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The left channel of frames [first, last).
std::vector<float> Left(const std::vector<float>& file, int64_t first, int64_t last)
{
    std::vector<float> out;
    for (int64_t f = std::max<int64_t>(first, 0); f < last && 2 * f + 1 < static_cast<int64_t>(file.size()); ++f)
        out.push_back(file[static_cast<size_t>(2 * f)]);
    return out;
}

double Rms(const std::vector<float>& s)
{
    double sum = 0;
    for (float v : s)
        sum += static_cast<double>(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

// Cycles per second from the upward zero crossings.
double Frequency(const std::vector<float>& s, int32_t rate)
{
    int32_t crossings = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0) ++crossings;
    return s.empty() ? 0 : crossings * static_cast<double>(rate) / static_cast<double>(s.size());
}
} // namespace

TEST(AudioDiskOutput, ToneLevelPitchStopAndStreamLengthInTheWrittenSamples)
{
    GameFolder folder("diskaudio");
    const std::vector<uint8_t> ogg = TestSound_Fixture("tone_mono.ogg"); // 0.25 s at 22,050 Hz
    TempFolder::Write(folder.folder.Game() + "/tone.ogg", std::string(ogg.begin(), ogg.end()));
    const std::string out = folder.folder.Root() + "/written.raw";
    DiskDriver driver(out);

    // A second of a 1000 Hz sine at half the full scale, looped.
    std::vector<int16_t> sine(48000);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = static_cast<int16_t>(std::lround(16384.0 * std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i) / 48000.0)));
    TestCode code;
    {
        TestGameData data;
        int32_t id = -1;
        if (!Function_Find("audio_play_sound", &id)) Audio_RegisterBuiltins();
        GameDataDescription d = TestSound_Describe();
        const int32_t tone = TestSound_Add(&d, "snd_tone", 0, GameData_MakeWav(sine, 1, 48000));
        ASSERT_TRUE(data.Load(GameData_Write(d)));
        ASSERT_TRUE(PrepareResources());
        RunFor(100);
        if (FramesWritten(out) == 0) GTEST_SKIP() << "SDL's disk audio driver wrote nothing";

        const int64_t started = FramesWritten(out);
        const double voice = CallReal("audio_play_sound", {Real(tone), Real(1), Real(1)});
        ASSERT_GT(voice, 400000);
        RunFor(600);
        const int64_t pitched = FramesWritten(out);
        CallReal("audio_sound_pitch", {Real(voice), Real(2)});
        RunFor(600);
        const int64_t stopped = FramesWritten(out);
        CallReal("audio_stop_sound", {Real(voice)});
        RunFor(500);
        const int64_t streamStart = FramesWritten(out);
        const double stream = CallReal("audio_create_stream", {testvalues::Str("tone.ogg")});
        ASSERT_EQ(stream, 300000);
        ASSERT_GT(CallReal("audio_play_sound", {Real(stream), Real(1), Real(0)}), 400000);
        RunFor(900);
        Sound_StopDevice();

        const std::string bytes = TempFolder::Read(out);
        std::vector<float> file(bytes.size() / 4);
        std::memcpy(file.data(), bytes.data(), file.size() * 4);
        // What the driver and its buffers hold back: a sound's effect shows within this.
        const int64_t lag = 9600;

        // The tone at its own pitch: 1000 Hz, at the sine's level on each side (the centred
        // voice gives both sides the same share of it).
        const std::vector<float> plain = Left(file, started + lag, pitched);
        ASSERT_GT(plain.size(), 12000u);
        EXPECT_NEAR(Frequency(plain, 48000), 1000.0, 15.0);
        const double level = Rms(plain);
        // The sine's RMS (0.5 / sqrt 2) times the centre's share of each side (1 / sqrt 2).
        EXPECT_NEAR(level, 0.25, 0.005);
        const std::vector<float> right = [&] {
            std::vector<float> r;
            for (int64_t f = started + lag; f < pitched; ++f) r.push_back(file[static_cast<size_t>(2 * f + 1)]);
            return r;
        }();
        EXPECT_NEAR(Rms(right), level, 0.01);

        // Pitch 2 doubles the frequency and keeps the level.
        const std::vector<float> doubled = Left(file, pitched + lag, stopped);
        ASSERT_GT(doubled.size(), 12000u);
        EXPECT_NEAR(Frequency(doubled, 48000), 2000.0, 30.0);
        EXPECT_NEAR(Rms(doubled), level, 0.02);

        // A stop leaves silence.
        const std::vector<float> silence = Left(file, stopped + lag, streamStart);
        ASSERT_GT(silence.size(), 4000u);
        EXPECT_EQ(Rms(silence), 0.0);

        // The stream sounds for its quarter second (12,000 output frames) and then ends.
        int64_t first = -1, last = -1;
        for (int64_t f = streamStart; 2 * f + 1 < static_cast<int64_t>(file.size()); ++f)
            if (std::fabs(file[static_cast<size_t>(2 * f)]) > 1e-4f)
            {
                if (first < 0) first = f;
                last = f;
            }
        ASSERT_GE(first, 0) << "the stream wrote nothing";
        EXPECT_NEAR(static_cast<double>(last - first + 1), 12000.0, 240.0);
        EXPECT_LT(last, static_cast<int64_t>(file.size() / 2) - 4800); // silence after it
    }
}
