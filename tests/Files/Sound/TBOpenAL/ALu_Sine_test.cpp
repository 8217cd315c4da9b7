// A sine written by sox, read as a WAV image and played unspatialised, comes out unchanged.
#include "Files/Sound/TBOpenAL/TBOpenAL.h"
#include "host/os/os_process.h"
#include "tests/support/TestAudio.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Compares the mixer's output with an outside reference: sox writes 4800 mono frames,
// WAV_LoadBuffer turns them into a buffer, and an unspatialised source at gain 1 is rendered
// through the loopback and checked frame by frame. The input is read from the same image the
// loader gets, so file and mixer are held to the same samples.
TEST(ALuSine, SoxSineComesOutOnBothSlotsWithinOneStep)
{
    TempFolder folder;
    const std::string path = folder.Root() + "/sine.wav";
    const char* const argv[] = {"sox", "-n", "-r", "48000", "-c", "1", "-b", "16", "-e", "signed-integer",
                                path.c_str(), "synth", "0.1", "sine", "997", "vol", "0.9", nullptr};
    ASSERT_TRUE(OS_SpawnProcess(argv, nullptr, true, nullptr)) << "sox is needed (scripts/bootstrap installs it)";
    const std::string image = TempFolder::Read(path);
    // 4800 frames of 2 bytes make 9600, so a file with a header in front must be larger.
    ASSERT_GT(image.size(), 9600u) << "sox wrote no file";

    LoopbackAudio audio(audio::MixFormat{48000, 2, 32, true});
    const ALuint buffer = WAV_LoadBuffer(image.data(), static_cast<int64_t>(image.size()));
    ASSERT_NE(buffer, 0u);
    ALint size = 0;
    alGetBufferi(buffer, AL_SIZE, &size);
    ASSERT_EQ(size, 9600);

    // The samples as sox wrote them, after the data chunk's id and size.
    const size_t data = image.find("data", 12);
    ASSERT_NE(data, std::string::npos);
    ASSERT_GE(image.size(), data + 8 + 9600);
    std::vector<int16_t> input(4800);
    std::memcpy(input.data(), image.data() + data + 8, 9600);
    int peak = 0;
    for (int16_t s : input)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    ASSERT_GT(peak, 20000); // a real sine, not silence

    ALuint source = 0;
    alGenSources(1, &source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(source, AL_NO_SPATIALISATION, 1);
    alSourcef(source, AL_GAIN, 1.0f);
    alSourcePlay(source);
    std::vector<float> out;
    // Three blocks of 1600 frames cover the 4800 input frames exactly, so a fault at a block
    // boundary would show.
    for (int block = 0; block < 3; ++block)
    {
        const std::vector<float> part = audio.backend.RenderFloats(1600);
        out.insert(out.end(), part.begin(), part.end());
    }
    ASSERT_EQ(out.size(), 9600u);
    for (size_t i = 0; i < input.size(); ++i)
    {
        // Output floats are scaled back by 32768, so the tolerance is one 16-bit step.
        ASSERT_NEAR(out[2 * i] * 32768.0f, input[i], 1.0f) << "left, frame " << i;
        ASSERT_NEAR(out[2 * i + 1] * 32768.0f, input[i], 1.0f) << "right, frame " << i;
    }
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // The source's end falls on the last block's end, and it already counts as stopped.
    EXPECT_EQ(state, AL_STOPPED);
}
