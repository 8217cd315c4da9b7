// Output and capture devices: the fallback to the null device, formats granted by the output,
// capture conversion into the ring, and the device queries.
#include "Files/Base/Common.h"
#include "Files/Sound/TBOpenAL/ALCdevice.h"
#include "Files/Sound/TBOpenAL/ALu.h"
#include "Files/Support/Support_Console.h"
#include "tests/support/TestEnvVar.h"
#include "tests/support/TestAudio.h"
#include "tests/support/TestConsole.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace
{
// A clock that the null device's thread may read while the test moves it.
std::atomic<int64_t> s_now{0};
// Counts clock reads from whichever thread makes them. It is not reset between tests, so a test
// takes the current count and waits for a higher one.
std::atomic<int64_t> s_reads{0};
int64_t ReadNow()
{
    s_reads++;
    return s_now.load();
}

struct SharedClock
{
    // The clock runs at 1000000 ticks a second, so s_now is in microseconds: 60000 is 60 ms. The
    // time is zeroed before the clock is installed, so Timing_Init does not start from a value
    // left by an earlier test.
    SharedClock()
    {
        s_now = 0;
        Timing_SetClock(&ReadNow, 1000000);
        Timing_Init();
    }
    // Takes the test clock out again and restarts timing, so that later tests do not run on a
    // clock that stands still.
    ~SharedClock()
    {
        Timing_SetClock(nullptr, 0);
        Timing_Init();
    }
};

// Polls until the condition holds; the bound only keeps a broken build from hanging.
template <typename Condition>
bool Eventually(Condition condition)
{
    // The condition is tried before the first sleep, so one that already holds costs no wait.
    // 20000 sleeps of 1 ms give it at least about 20 seconds.
    for (int i = 0; i < 20000; ++i)
    {
        if (condition())
            return true;
        Thread_Sleep(1);
    }
    // One last try, for a condition that came true during the final sleep.
    return condition();
}

ALint State(ALuint source)
{
    // Zero is neither AL_PLAYING nor AL_STOPPED, so a query that writes nothing cannot pass for
    // either state.
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

const char kFallback[] = "Could not initialize audio output device.  Falling back to use dummy output.\n";
} // namespace

TEST(ALCdevice, WithoutAnOutputTheNullDeviceKeepsTime)
{
    // Declared first so that it is destroyed last, after the backend and the console capture.
    SharedClock clock;
    CapturedConsole console;
    audio::LoopbackOptions options;
    options.outputAvailable = false;
    audio::LoopbackBackend backend(options);
    ASSERT_TRUE(TBOpenAL_Open());
    EXPECT_TRUE(console.Contains(kFallback));
    ALCdevice_struct* device = alcGetCurrentContext()->device;
    ASSERT_NE(dynamic_cast<ALCdevice_null*>(device), nullptr);
    // Only the device's thread reads the clock now: once it has read it again, it holds its
    // start time (0).
    const int64_t readsSoFar = s_reads.load();
    ASSERT_TRUE(Eventually([readsSoFar] { return s_reads.load() > readsSoFar; }));
    EXPECT_EQ(device->format, AL_FORMAT_STEREO16);
    EXPECT_EQ(device->outputChannels, 2);

    // 4800 frames at 48 kHz are three blocks of 1600, which lets the test stop the clock partway
    // through the sound.
    const std::vector<int16_t> pcm(4800, 1000); // 0.1 s
    const ALuint source = MakeSource(MakeMono16Buffer(pcm, 48000));
    alSourcePlay(source);

    // 60 ms are 2880 frames at 48 kHz. One whole block of 1600 fits, while a second would be due
    // only at about 66.7 ms, so the offset below is 1600 and not 2880.
    s_now = 60000; // one block of 1600 frames is due
    // The mix time reaching 60000 shows that the device's thread has handled the new time. Reading
    // the offset without this wait would race with that thread.
    ASSERT_TRUE(Eventually([] { return g_ALuPreviousMixTime.load() == 60000; }));
    EXPECT_EQ(State(source), AL_PLAYING);
    ALint offset = 0;
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    EXPECT_EQ(offset, 1600);

    // 100 ms are 4800 frames, which is exactly the three blocks of the sound, so the source runs
    // out without the clock moving further.
    s_now = 100000; // the rest of the sound is due
    EXPECT_TRUE(Eventually([source] { return State(source) == AL_STOPPED; }));
    EXPECT_TRUE(TBOpenAL_Close());
}

TEST(ALCdevice, GrantedFormatsBecomeOutputFormats)
{
    {
        LoopbackAudio audio(audio::MixFormat{44100, 2, 32, true});
        const ALCdevice_struct* device = alcGetCurrentContext()->device;
        EXPECT_EQ(device->format, AL_FORMAT_STEREO_FLOAT32);
        EXPECT_EQ(device->frequency, 44100);
        EXPECT_EQ(device->outputChannels, 2);
        EXPECT_TRUE(audio.backend.OutputStarted());
    }
    struct Case
    {
        audio::MixFormat granted;
        ALenum format;
    };
    // Channel counts without a layout here, 3 and 5, come out as mono of the same sample type. The
    // last row shows that 24-bit integer samples are given the float format.
    const Case cases[] = {
        {{48000, 1, 32, true}, AL_FORMAT_MONO_FLOAT32},  {{48000, 3, 32, true}, AL_FORMAT_MONO_FLOAT32},
        {{48000, 4, 32, true}, AL_FORMAT_QUAD32},        {{48000, 6, 32, true}, AL_FORMAT_51CHN32},
        {{48000, 7, 32, true}, AL_FORMAT_61CHN32},       {{48000, 8, 32, true}, AL_FORMAT_71CHN32},
        {{48000, 2, 16, false}, AL_FORMAT_STEREO16},     {{48000, 6, 16, false}, AL_FORMAT_51CHN16},
        {{48000, 5, 16, false}, AL_FORMAT_MONO16},       {{48000, 2, 8, false}, AL_FORMAT_STEREO8},
        {{48000, 8, 8, false}, AL_FORMAT_71CHN8},        {{48000, 1, 8, false}, AL_FORMAT_MONO8},
        {{48000, 2, 24, false}, AL_FORMAT_STEREO_FLOAT32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WASAPI_FormatFromMixFormat(c.granted), c.format) << c.granted.channels << "x" << c.granted.bits;
}

TEST(ALCdevice, CaptureConvertsPacketsToSixteenKilohertzMono)
{
    struct Case
    {
        const char* what;
        audio::MixFormat granted;
        int32_t frames;
        // Samples the ring should hold after one packet: 300 frames at 48 kHz give 300 / 3 = 100,
        // 50 stereo frames give 50, and 3000 frames are cut to 2048.
        int32_t expectedSamples;
    };
    const Case cases[] = {
        {"48 kHz float mono: one sample per three frames", {48000, 1, 32, true}, 300, 100},
        {"16 kHz float stereo: the channels averaged", {16000, 2, 32, true}, 50, 50},
        {"16 kHz 16-bit mono: copied", {16000, 1, 16, false}, 40, 40},
        {"16 kHz 16-bit mono: taken up to the 2048-sample output", {16000, 1, 16, false}, 3000, 2048},
    };
    for (const Case& c : cases)
    {
        audio::LoopbackOptions options;
        options.captureNames = {"Desk microphone", "Line in"};
        options.captureFormat = c.granted;
        audio::LoopbackBackend backend(options);
        CapturedConsole console;

        // The list is a run of null-terminated names closed by an empty one. "Desk microphone"
        // fills 0 to 14 with its null at 15, "Line in" starts at 16 with its null at 23, and the
        // closing null is at 24. The query also records the names that alcCaptureOpenDevice
        // accepts.
        const char* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
        ASSERT_NE(list, nullptr);
        EXPECT_STREQ(list, "Desk microphone");
        EXPECT_STREQ(list + std::strlen(list) + 1, "Line in");
        EXPECT_EQ(list[std::strlen(list) + 1 + std::strlen("Line in") + 1], '\0');

        ALCdevice_struct* device = alcCaptureOpenDevice("Line in");
        ASSERT_NE(device, nullptr) << c.what;
        // The device asks for 16 kHz mono float whatever the backend grants; the difference is
        // made up later by converting each packet.
        const audio::MixFormat asked = backend.LastCaptureRequest();
        EXPECT_EQ(asked.frequency, 16000);
        EXPECT_EQ(asked.channels, 1);
        EXPECT_TRUE(asked.isFloat);
        // A difference in rate, channel count or sample type is enough for the message. Each of
        // the four cases differs in at least one of them, so the message is expected every time.
        EXPECT_EQ(console.Contains("using closest match"), c.granted.frequency != 16000 || c.granted.channels != 1 ||
                                                               !c.granted.isFloat)
            << c.what;
        alcCaptureStart(device);

        audio::CapturePacket packet;
        packet.frames = c.frames;
        std::vector<float> floats;
        std::vector<int16_t> shorts;
        // Fills both sample types, one value per channel of each frame. The floats stay below 0.5,
        // so nothing clips, and the largest short is 2999 * 7 = 20993, which fits in 16 bits.
        for (int32_t i = 0; i < c.frames * c.granted.channels; ++i)
        {
            floats.push_back(static_cast<float>(i % 200) / 400.0f);
            shorts.push_back(static_cast<int16_t>(i * 7));
        }
        if (c.granted.isFloat)
            packet.bytes.assign(reinterpret_cast<uint8_t*>(floats.data()),
                                reinterpret_cast<uint8_t*>(floats.data() + floats.size()));
        else
            packet.bytes.assign(reinterpret_cast<uint8_t*>(shorts.data()),
                                reinterpret_cast<uint8_t*>(shorts.data() + shorts.size()));
        ASSERT_TRUE(backend.PushCapture(packet));

        int32_t available = 0;
        // The packet is converted on the capture thread, so the count is polled. The samples are
        // read only once the full number has arrived.
        ASSERT_TRUE(Eventually([&] {
            alcGetIntegerv(device, ALC_CAPTURE_SAMPLES, 1, &available);
            return available == c.expectedSamples;
        })) << c.what << ": " << available;
        std::vector<int16_t> samples(static_cast<size_t>(c.expectedSamples));
        alcCaptureSamples(device, samples.data(), c.expectedSamples);
        for (int32_t k = 0; k < c.expectedSamples; ++k)
        {
            // Repeats the conversion by hand, with the cast cutting off the fraction. At 48 kHz
            // mono, sample 5 is floats[15] = 0.0375, times 32767 = 1228.76, so 1228. In stereo,
            // sample 1 averages 0.005 and 0.0075, or 163.8 and 245.8, to 204.
            int16_t expected = 0;
            if (!c.granted.isFloat)
                expected = shorts[static_cast<size_t>(k)];
            else if (c.granted.channels == 1)
                expected = static_cast<int16_t>(floats[static_cast<size_t>(k) * 3] * 32767.0f);
            else
                expected = static_cast<int16_t>(
                    (floats[static_cast<size_t>(k) * 2] * 32767.0f + floats[static_cast<size_t>(k) * 2 + 1] * 32767.0f) *
                    0.5f);
            // ASSERT rather than EXPECT, so that a wrong conversion is reported once and not for
            // up to 2048 samples.
            ASSERT_EQ(samples[static_cast<size_t>(k)], expected) << c.what << " sample " << k;
        }

        // Stopped, the device keeps delivering, as silence.
        alcCaptureStop(device);
        // The same packet, with its non-zero samples, is pushed again. Zeros below can therefore
        // come only from the stopped state and not from the input.
        ASSERT_TRUE(backend.PushCapture(packet));
        ASSERT_TRUE(Eventually([&] {
            alcGetIntegerv(device, ALC_CAPTURE_SAMPLES, 1, &available);
            return available == c.expectedSamples;
        }));
        // Reads into the vector that still holds the first capture, so the zeros must have been
        // written by this call.
        alcCaptureSamples(device, samples.data(), c.expectedSamples);
        for (int16_t s : samples)
            ASSERT_EQ(s, 0) << c.what;

        EXPECT_TRUE(alcCaptureCloseDevice(device));
        // Closing does not free the device; the caller deletes it, and only after the close. Both
        // happen before the backend goes out of scope.
        delete device;
    }
}

TEST(ALCdevice, CaptureOpensOnlyListedNames)
{
    {
        // The listing outlives the backend it came from, so names from an earlier test could still
        // be in it. Querying a backend without capture devices clears them, which the first open
        // below relies on.
        audio::LoopbackBackend nothing(audio::LoopbackOptions{});
        EXPECT_STREQ(alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER), "");
    }
    audio::LoopbackOptions options;
    options.captureNames = {"Desk microphone"};
    audio::LoopbackBackend backend(options);
    CapturedConsole console;
    EXPECT_EQ(alcCaptureOpenDevice("Desk microphone"), nullptr); // not enumerated yet
    // Called only for its effect: it builds the listing that alcCaptureOpenDevice looks names up
    // in.
    alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    // The whole name has to match; the beginning of a listed name is not enough.
    EXPECT_EQ(alcCaptureOpenDevice("Desk"), nullptr);
    EXPECT_TRUE(console.Contains("could not find device Desk\n"));
    // A null name does not pick a default device.
    EXPECT_EQ(alcCaptureOpenDevice(nullptr), nullptr);
}

TEST(ALCdevice, CaptureNamesBeyondTheListCannotBeOpened)
{
    audio::LoopbackOptions options;
    // "Desk microphone" takes 16 bytes with its null and this name takes 1008, together 1024,
    // which leaves no byte for the null that closes the list. With 1006 characters it would still
    // fit.
    const std::string longName(1007, 'm'); // the shortest that leaves no room for the list's end
    options.captureNames = {"Desk microphone", longName};
    audio::LoopbackBackend backend(options);
    CapturedConsole console;
    const char* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    EXPECT_STREQ(list, "Desk microphone");
    EXPECT_EQ(list[16], '\0'); // the list ends after the one name that fits
    // The number in the message is the zero-based index of the name that was left out.
    EXPECT_TRUE(console.Contains("out of space for device string 1\n"));
    // The backend does have this device, but a name dropped from the listing cannot be opened. The
    // name that did fit still can, as the next open shows.
    EXPECT_EQ(alcCaptureOpenDevice(longName.c_str()), nullptr);
    EXPECT_TRUE(console.Contains("could not find device " + longName + "\n"));
    ALCdevice_struct* desk = alcCaptureOpenDevice("Desk microphone");
    ASSERT_NE(desk, nullptr);
    EXPECT_TRUE(alcCaptureCloseDevice(desk));
    delete desk;
}

// The capture ring holds 32000 samples less the byte kept free; what comes beyond is dropped.
TEST(ALCdevice, TheCaptureRingHoldsItsSamplesLessOneByte)
{
    audio::LoopbackOptions options;
    options.captureNames = {"Mic"};
    options.captureFormat = {16000, 1, 16, false};
    audio::LoopbackBackend backend(options);
    alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    ALCdevice_struct* device = alcCaptureOpenDevice("Mic");
    ASSERT_NE(device, nullptr);
    alcCaptureStart(device);
    audio::CapturePacket packet;
    packet.frames = 2048;
    packet.bytes.assign(2048 * 2, 1);
    // 17 packets of 2048 are 34816 samples, more than the ring takes. Nothing is read meanwhile,
    // so the count climbs and then stays at its limit. That limit is 31999 because the 63999
    // usable bytes of 64000 hold only 31999 whole 16-bit samples.
    for (int i = 0; i < 17; ++i)
        ASSERT_TRUE(backend.PushCapture(packet));
    int32_t available = 0;
    EXPECT_TRUE(Eventually([&] {
        alcGetIntegerv(device, ALC_CAPTURE_SAMPLES, 1, &available);
        return available == 31999;
    })) << available;
    alcCaptureCloseDevice(device);
    delete device;
}

TEST(ALCdevice, RingKeepsOneByteFree)
{
    RingBuffer ring(10);
    const uint8_t bytes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // A write that does not fit is cut short and returns what it stored: 9 of the 12 bytes here,
    // and 0 once the ring is full.
    EXPECT_EQ(ring.Write(bytes, 12), 9);
    EXPECT_EQ(ring.Available(), 9);
    EXPECT_EQ(ring.Write(bytes, 1), 0);
    uint8_t out[12] = {};
    // Takes 1 to 6 and leaves 7, 8 and 9 in the ring, so the later read has to return those before
    // the newly written 10, 11 and 12.
    EXPECT_EQ(ring.Read(out, 6), 6);
    EXPECT_EQ(out[5], 6);
    // The next write wraps past the end; the read takes it back in two pieces.
    EXPECT_EQ(ring.Write(bytes + 9, 3), 3);
    EXPECT_EQ(ring.Available(), 6);
    // Asking for more than is stored returns what there is, here 6 of 12.
    EXPECT_EQ(ring.Read(out, 12), 6);
    const uint8_t expected[6] = {7, 8, 9, 10, 11, 12};
    EXPECT_EQ(std::memcmp(out, expected, 6), 0);
    EXPECT_EQ(ring.Available(), 0);

    // Nothing to move, or nowhere to move it, moves nothing.
    EXPECT_EQ(ring.Write(bytes, 0), 0);
    EXPECT_EQ(ring.Write(nullptr, 4), 0);
    EXPECT_EQ(ring.Write(bytes, -3), 0);
    EXPECT_EQ(ring.Available(), 0);
    // Puts two bytes in so that the refused reads have something to lose; the count must still be
    // 2 afterwards.
    EXPECT_EQ(ring.Write(bytes, 2), 2);
    EXPECT_EQ(ring.Read(nullptr, 2), 0);
    EXPECT_EQ(ring.Read(out, 0), 0);
    EXPECT_EQ(ring.Available(), 2);
}

TEST(ALCdevice, Queries)
{
    LoopbackAudio audio;
    CapturedConsole console;
    ALCdevice_struct* device = alcGetCurrentContext()->device;
    EXPECT_STREQ(alcGetString(device, ALC_DEVICE_SPECIFIER), "TBOpenAL Device");
    EXPECT_EQ(alcGetString(nullptr, ALC_DEVICE_SPECIFIER), nullptr);
    EXPECT_EQ(alcGetString(device, 0x1234), nullptr);
    // The capture list is given out only for a null device. With a device the call returns null
    // and prints the message checked next.
    EXPECT_EQ(alcGetString(device, ALC_CAPTURE_DEVICE_SPECIFIER), nullptr);
    EXPECT_TRUE(console.Contains("TBOpenAl alcGetString currently does not support getting the name of a device\n"));
    // Starts at 7 so that the 0 must have been written by the query; an output device has no
    // captured samples.
    int32_t value = 7;
    alcGetIntegerv(device, ALC_CAPTURE_SAMPLES, 1, &value);
    EXPECT_EQ(value, 0);
    alcGetIntegerv(device, 0x1234, 1, &value);
    // 4660 is 0x1234 in decimal.
    EXPECT_TRUE(console.Contains("TBOpenAl alcGetIntegerv currently does not support parameter 4660\n"));
}

TEST(ALCdevice, SdlOutputDrivesTheMixer)
{
    // SDL reads this variable when it starts its audio, so it is set before the open. No loopback
    // backend is installed here, so the open goes through SDL, whose dummy driver needs no sound
    // hardware.
    TestEnvVar driver("SDL_AUDIODRIVER", "dummy");
    CapturedConsole console;
    ASSERT_TRUE(TBOpenAL_Open());
    EXPECT_FALSE(console.Contains(kFallback));
    // The SDL output is run by the ALCdevice_wasapi class, so this cast tells it apart from the
    // null device.
    ASSERT_NE(dynamic_cast<ALCdevice_wasapi*>(alcGetCurrentContext()->device), nullptr);
    const ALCdevice_struct* device = alcGetCurrentContext()->device;
    EXPECT_EQ(FormatBytesPerSample(device->format), 4); // SDL is always asked for floats
    const std::vector<int16_t> pcm(480, 1000); // 10 ms
    const ALuint source = MakeSource(MakeMono16Buffer(pcm, 48000));
    alSourcePlay(source);
    // No test clock is installed, so the source can reach its end only if the running output keeps
    // the mixer going.
    EXPECT_TRUE(Eventually([source] { return State(source) == AL_STOPPED; }));
    EXPECT_TRUE(TBOpenAL_Close());
}

TEST(ALCdevice, SdlOutputThatCannotOpenFallsBackToTheNullDevice)
{
    // SDL has no driver of this name, so its audio does not start and the open takes the fallback.
    // TBOpenAL_Open still succeeds.
    TestEnvVar driver("SDL_AUDIODRIVER", "no-such-driver");
    CapturedConsole console;
    ASSERT_TRUE(TBOpenAL_Open());
    EXPECT_TRUE(console.Contains(kFallback));
    EXPECT_NE(dynamic_cast<ALCdevice_null*>(alcGetCurrentContext()->device), nullptr);
    EXPECT_TRUE(TBOpenAL_Close());
}

TEST(ALCdevice, CapturePacketsAreTakenNoFurtherThanTheirBytes)
{
    audio::LoopbackOptions options;
    options.captureNames = {"Mic"};
    audio::LoopbackBackend backend(options); // grants 16 kHz float mono
    alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    ALCdevice_struct* device = alcCaptureOpenDevice("Mic");
    ASSERT_NE(device, nullptr);
    alcCaptureStart(device);

    audio::CapturePacket shortPacket;
    const float samples[10] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    shortPacket.bytes.assign(reinterpret_cast<const uint8_t*>(samples), reinterpret_cast<const uint8_t*>(samples + 10));
    // The ten floats are 40 bytes, so only 10 frames of float mono can be taken; going by the
    // frame count would read far past the buffer.
    shortPacket.frames = 1000; // claims more than it holds
    ASSERT_TRUE(backend.PushCapture(shortPacket));
    // Carries no bytes at all: a silent packet yields zeros by its frame count, giving 10 + 20 =
    // 30 samples in total.
    audio::CapturePacket silent;
    silent.frames = 20;
    silent.silent = true;
    ASSERT_TRUE(backend.PushCapture(silent));

    int32_t available = 0;
    ASSERT_TRUE(Eventually([&] {
        alcGetIntegerv(device, ALC_CAPTURE_SAMPLES, 1, &available);
        return available == 30;
    })) << available;
    int16_t out[30] = {};
    alcCaptureSamples(device, out, 30);
    // Sample 9 is the last real one, 0.5 * 32767 = 16383.5 cut to 16383, and sample 10 is the
    // first of the silence.
    EXPECT_EQ(out[9], static_cast<int16_t>(0.5f * 32767.0f));
    EXPECT_EQ(out[10], 0);
    alcCaptureCloseDevice(device);
    delete device;
}

// Float samples past full scale are held at the 16-bit ends and NaN is silence; a packet of no
// frames adds nothing.
TEST(ALCdevice, CapturedFloatsPastFullScaleAreHeldAtTheEnds)
{
    audio::LoopbackOptions options;
    options.captureNames = {"Mic"};
    audio::LoopbackBackend backend(options); // grants 16 kHz float mono
    alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    ALCdevice_struct* device = alcCaptureOpenDevice("Mic");
    ASSERT_NE(device, nullptr);
    alcCaptureStart(device);
    // Pushed ahead of the real packet, so anything it added would push the total past the 4 waited
    // for below.
    audio::CapturePacket empty;
    empty.frames = 0;
    ASSERT_TRUE(backend.PushCapture(empty));
    // Scaled, 2.0 becomes 65534, which 16 bits cannot hold, and casting NaN to an integer is
    // undefined in C++. Both therefore have to be handled before the cast. The -0.5 shows that
    // ordinary values still pass, as -16383.
    const float samples[4] = {2.0f, -2.0f, std::nanf(""), -0.5f};
    audio::CapturePacket packet;
    packet.frames = 4;
    packet.bytes.assign(reinterpret_cast<const uint8_t*>(samples), reinterpret_cast<const uint8_t*>(samples + 4));
    ASSERT_TRUE(backend.PushCapture(packet));
    int32_t available = 0;
    ASSERT_TRUE(Eventually([&] {
        alcGetIntegerv(device, ALC_CAPTURE_SAMPLES, 1, &available);
        return available == 4;
    })) << available;
    int16_t out[4] = {};
    alcCaptureSamples(device, out, 4);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], -32768);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], static_cast<int16_t>(-0.5f * 32767.0f));
    alcCaptureCloseDevice(device);
    delete device;
}

namespace
{
// The console text of the capture thread, kept under a lock since the test reads it meanwhile;
// the writer is in place while the scope lives.
std::mutex s_captureTextLock;
std::string s_captureText;
// Runs on whichever thread prints. The text is appended by its length, so it need not end in a
// null.
void KeepCaptureText(const char* text, size_t length)
{
    std::lock_guard<std::mutex> hold(s_captureTextLock);
    s_captureText.append(text, length);
}
bool CaptureTextHas(const std::string& piece)
{
    std::lock_guard<std::mutex> hold(s_captureTextLock);
    return s_captureText.find(piece) != std::string::npos;
}
struct CaptureTextScope
{
    // Clears the text before the writer is installed, so a message from the previous case cannot
    // satisfy this one. The lock makes a print that arrives early wait until both are done.
    CaptureTextScope()
    {
        std::lock_guard<std::mutex> hold(s_captureTextLock);
        s_captureText.clear();
        Console_SetStdoutWriter(KeepCaptureText);
    }
    ~CaptureTextScope() { Console_SetStdoutWriter(nullptr); }
};
} // namespace

// A capture format the conversion does not know is reported for each packet and yields nothing.
TEST(ALCdevice, CaptureFormatsWithoutAConversionAreReportedAndYieldNothing)
{
    struct Case
    {
        audio::MixFormat granted;
        const char* message;
    };
    // 16-bit samples are converted when mono, but not in stereo, and 8-bit samples are not
    // converted even in mono.
    const Case cases[] = {
        {{16000, 2, 16, false}, "Unhandled input format : 2 channels, 16 bits per sample\n"},
        {{16000, 1, 8, false}, "Unhandled input format : 1 channels, 8 bits per sample\n"},
    };
    for (const Case& c : cases)
    {
        audio::LoopbackOptions options;
        options.captureNames = {"Mic"};
        options.captureFormat = c.granted;
        audio::LoopbackBackend backend(options);
        CaptureTextScope text; // goes after the device and its thread
        alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
        ALCdevice_struct* device = alcCaptureOpenDevice("Mic");
        ASSERT_NE(device, nullptr) << c.message;
        alcCaptureStart(device);
        audio::CapturePacket packet;
        packet.frames = 64;
        // 256 bytes are exactly 64 frames of 16-bit stereo and more than 64 frames of 8-bit mono
        // need, so the packet is not refused for being short.
        packet.bytes.assign(64 * 4, 0x40);
        ASSERT_TRUE(backend.PushCapture(packet));
        // The message shows that the packet has reached the conversion, so the count below can be
        // read once without polling.
        EXPECT_TRUE(Eventually([&] { return CaptureTextHas(c.message); })) << c.message;
        int32_t available = -1;
        alcGetIntegerv(device, ALC_CAPTURE_SAMPLES, 1, &available);
        EXPECT_EQ(available, 0) << c.message;
        alcCaptureCloseDevice(device);
        delete device;
    }
}

// A device listed once and gone by the time it is opened gives no device.
TEST(ALCdevice, ACaptureDeviceGoneSinceTheListingDoesNotOpen)
{
    {
        // The inner scope ends this backend before the next one is created, while the listing it
        // produced stays behind.
        audio::LoopbackOptions listed;
        listed.captureNames = {"Mic"};
        audio::LoopbackBackend before(listed);
        EXPECT_STREQ(alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER), "Mic");
    }
    audio::LoopbackBackend after(audio::LoopbackOptions{});
    CapturedConsole console;
    // The name passes the lookup in the old listing, and the open fails only at the backend, which
    // no longer has the device. That is why the "could not find" message must be absent.
    EXPECT_EQ(alcCaptureOpenDevice("Mic"), nullptr);
    EXPECT_FALSE(console.Contains("could not find device")); // it was listed
    EXPECT_STREQ(alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER), ""); // the listing is empty again
}
