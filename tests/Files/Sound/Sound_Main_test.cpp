// Tests of the legacy sound layer: samples on four sources in turn, fades counted in frames,
// music files through media commands, the audio-off switch, and the start-up that opens the
// mixer for a game run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <cstdio>
#include <string>
#include <vector>

#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Sound/SoundHardware.h"
#include "Files/Sound/Sound_Main.h"
#include "Files/Sound/TBOpenAL/TBOpenAL.h"
#include "host/audio/audio_loopback.h"
#include "host/mci/mci.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestRunner.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestGameImage.h"
#include "tests/support/TestPreparedGame.h"
#include "tools/gamedata/GameData_Writer.h"

namespace
{
void PutU32(std::string* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU16(std::string* out, uint16_t v)
{
    out->push_back(static_cast<char>(v & 0xFF));
    out->push_back(static_cast<char>(v >> 8));
}

// A 16-bit mono WAV file of `frames` frames of a constant sample at `rate` Hz.
std::string MonoWav(int32_t frames, int32_t rate, int16_t value = 8000)
{
    std::string data;
    for (int32_t i = 0; i < frames; ++i)
        PutU16(&data, static_cast<uint16_t>(value));
    std::string image = "RIFF";
    PutU32(&image, static_cast<uint32_t>(36 + data.size()));
    image += "WAVEfmt ";
    PutU32(&image, 16);
    PutU16(&image, 1);
    PutU16(&image, 1);
    PutU32(&image, static_cast<uint32_t>(rate));
    PutU32(&image, static_cast<uint32_t>(rate * 2));
    PutU16(&image, 2);
    PutU16(&image, 16);
    image += "data";
    PutU32(&image, static_cast<uint32_t>(data.size()));
    return image + data;
}

// The legacy layer started on a loopback output, with a sound added from a file of the
// game's folder; everything is quit at the end.
struct LegacyFixture
{
    explicit LegacyFixture(const std::string& file = "s.wav",
                           const std::string& bytes = MonoWav(16000, 16000))
        : backend(audio::LoopbackOptions{})
    {
        TempFolder::Write(game.folder.Game() + "/" + file, bytes);
        LegacySound_Init();
        index = Sound_Add(file.c_str(), 0, true);
    }
    ~LegacyFixture()
    {
        LegacySound_Quit();
        Sound_FreeAll();
    }
    SoundHardwareSample* Sample() const
    {
        const LegacySoundSlot* slot = LegacySound_GetSlot(Sound_Data(index)->GetHardwareId());
        return slot ? slot->sample : nullptr;
    }
    ALint Offset(int source) const
    {
        ALint offset = -1;
        alGetSourcei(Sample()->sources[source], AL_SAMPLE_OFFSET, &offset);
        return offset;
    }
    void Play() const
    {
        CSoundLegacy* sound = Sound_Data(index);
        LegacySound_Play(sound->fileName, sound->GetHardwareId(), false);
    }

    GameFolder game{"legacy"};
    audio::LoopbackBackend backend;
    int32_t index = -1;
};

// Quits the legacy layer and frees its sounds when a test that started the layer itself ends,
// also when one of its checks ended it early.
struct LegacyQuitAtTheEnd
{
    ~LegacyQuitAtTheEnd()
    {
        LegacySound_Quit();
        Sound_FreeAll();
    }
};

// A media device that plays every file it opens: it records the commands and answers the
// status query with the mode of the last open alias.
std::vector<std::string> g_commands;
uint32_t FakeMedia(const char* command, char* answer, uint32_t size)
{
    g_commands.emplace_back(command);
    std::string c = command;
    if (c.rfind("status", 0) == 0) std::snprintf(answer, size, "playing");
    return 0;
}
struct FakeMediaScope
{
    FakeMediaScope()
    {
        g_commands.clear();
        mci::SetHandler(FakeMedia);
    }
    ~FakeMediaScope() { mci::SetHandler(nullptr); }
};
} // namespace

TEST(LegacySound, FivePlaysOfOneSampleUseSourcesZeroToThreeThenZeroAgain)
{
    LegacyFixture f;
    ASSERT_GE(f.index, 0);
    ASSERT_NE(f.Sample(), nullptr);
    // Each play is followed by 4800 output frames (0.1 s, 1600 frames of the 16 kHz sample).
    for (int i = 0; i < 5; ++i)
    {
        f.Play();
        f.backend.Render(4800);
    }
    // Sources 1..3 started at plays 2..4 and kept going; source 0 was restarted by play 5.
    // (The resampler may leave the last frame of a period unfinished.)
    EXPECT_NEAR(f.Offset(0), 1600, 1);
    EXPECT_NEAR(f.Offset(1), 4 * 1600, 1);
    EXPECT_NEAR(f.Offset(2), 3 * 1600, 1);
    EXPECT_NEAR(f.Offset(3), 2 * 1600, 1);
    EXPECT_EQ(f.Sample()->next, 1);
    EXPECT_TRUE(LegacySound_IsPlaying(Sound_Data(f.index)->fileName, Sound_Data(f.index)->slot));
    // Any of the four sources playing counts.
    alSourceStop(f.Sample()->sources[0]);
    EXPECT_TRUE(LegacySound_IsPlaying(Sound_Data(f.index)->fileName, Sound_Data(f.index)->slot));
    LegacySound_Stop(Sound_Data(f.index)->fileName, Sound_Data(f.index)->slot);
    EXPECT_FALSE(LegacySound_IsPlaying(Sound_Data(f.index)->fileName, Sound_Data(f.index)->slot));
}


// A file that holds no WAV image, an empty one included, is loaded and fails with the load's
// message; its sound keeps the slot it was given, without a sample, and plays nothing.
TEST(LegacySound, AnEmptyOrBadSoundFileFailsToLoadWithTheLoadMessage)
{
    LegacyFixture f;
    struct
    {
        const char* file;
        std::string bytes;
    } const cases[] = {{"empty_h51.wav", ""}, {"bad_h51.wav", "not a wave image"}};
    for (const auto& c : cases)
    {
        TempFolder::Write(f.game.folder.Game() + "/" + c.file, c.bytes);
        CapturedConsole console;
        const int32_t index = Sound_Add(c.file, 0, true);
        ASSERT_GE(index, 0) << c.file;
        EXPECT_TRUE(console.Contains("error on loading sfx\n")) << c.file;
        CSoundLegacy* sound = Sound_Data(index);
        const LegacySoundSlot* slot = LegacySound_GetSlot(sound->slot);
        ASSERT_NE(slot, nullptr) << c.file;
        EXPECT_EQ(slot->sample, nullptr) << c.file;
        // Asking for the hardware id again loads nothing more.
        console.Clear();
        EXPECT_EQ(sound->GetHardwareId(), sound->slot) << c.file;
        EXPECT_FALSE(console.Contains("error on loading sfx")) << c.file;
        LegacySound_Play(sound->fileName, sound->slot, false);
        EXPECT_FALSE(LegacySound_IsPlaying(sound->fileName, sound->slot)) << c.file;
    }
}
TEST(LegacySound, AFadeIsCountedInFramesOfTheRoomSpeedAndAppliedByTheTick)
{
    // No room and no game speed: 30 frames a second, so 1000 ms is 1000 / 33 = 30 frames.
    LegacyFixture f;
    SoundHardwareSample* sample = f.Sample();
    ASSERT_NE(sample, nullptr);
    SoundTick(); // the load's own volume step
    f.Play();
    LegacySound_SetVolume(Sound_Data(f.index)->slot, 0.0f, 1000);
    EXPECT_EQ(sample->fadeStepsLeft, 30);
    for (int i = 0; i < 29; ++i)
        SoundTick();
    EXPECT_GT(sample->volume, 0.0f);
    f.backend.Render(4800); // the mixer ramps the source to the gain the tick sent
    ALfloat gain = -1;
    alGetSourcef(sample->sources[0], AL_GAIN, &gain);
    EXPECT_NEAR(gain, sample->volume, 1e-6);
    SoundTick();
    EXPECT_EQ(sample->fadeStepsLeft, 0);
    EXPECT_FLOAT_EQ(sample->volume, 0.0f);
    // A volume above 1 is held at 1.
    LegacySound_SetVolume(Sound_Data(f.index)->slot, 3.0f, 0);
    SoundTick();
    EXPECT_FLOAT_EQ(sample->volume, 1.0f);
}

TEST(LegacySound, AFadeAtRoomSpeed60TakesSixtyTwoFrames)
{
    TempFolder folder;
    int32_t steps = -1;
    const std::string wav = MonoWav(1600, 16000);
    TempFolder::Write(folder.Game() + "/s.wav", wav);
    // The test game's room runs at 60 frames a second; data before version 2 has no game
    // speed, so the room's speed counts.
    int rc = TestRunner_RunGame(
        folder, "fade",
        [&]
        {
            int32_t index = Sound_Add("s.wav", 0, true);
            CSoundLegacy* sound = Sound_Data(index);
            ASSERT_NE(sound, nullptr);
            LegacySound_SetVolume(sound->GetHardwareId(), 0.5f, 1000);
            steps = LegacySound_GetSlot(sound->slot)->sample->fadeStepsLeft;
        },
        [](GameDataDescription& d) { d.general.major = 1; });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(steps, 62);
}

TEST(LegacySound, AGameRunOpensTheMixerAtPreparationAndClosesItWhenTheRunEnds)
{
    TempFolder folder;
    bool openDuringGame = false;
    TestRunner_RunGame(folder, "open",
                       [&] { openDuringGame = TBOpenAL_IsOpen() && g_SoundHardware != nullptr; });
    EXPECT_TRUE(openDuringGame);
    EXPECT_FALSE(TBOpenAL_IsOpen());
    EXPECT_EQ(g_SoundHardware, nullptr);
}

TEST(LegacySound, WithAudioOffNothingOpensAndEverySoundCallIsSilent)
{
    GameFolder game("off");
    TempFolder::Write(game.folder.Game() + "/s.wav", MonoWav(1600, 16000));
    struct CommandLineResetAtTheEnd
    {
        ~CommandLineResetAtTheEnd() { CommandLine_Reset(); }
    } commandLineReset;
    ParseCommandLine("pondrel -noaudio");
    ASSERT_TRUE(AudioOff);
    LegacyQuitAtTheEnd quit;
    LegacySound_Init();
    EXPECT_FALSE(TBOpenAL_IsOpen());
    int32_t index = Sound_Add("s.wav", 0, true);
    ASSERT_GE(index, 0);
    EXPECT_EQ(Sound_Data(index)->GetHardwareId(), -1);
    LegacySound_Play("s.wav", 0, false);
    EXPECT_FALSE(LegacySound_IsPlaying("s.wav", 0));
    LegacySound_SetMasterVolume(0.25f); // still stored
    EXPECT_FLOAT_EQ(g_SoundHardware->masterVolume, 0.25f);
}

TEST(LegacySound, MidiNamesPlayTheMp3OfTheSameNameAndASecondFileClosesTheFirst)
{
    FakeMediaScope media;
    LegacyFixture f;
    LegacySound_Play("/music/theme.mid", -1, true);
    ASSERT_GE(g_commands.size(), 4u);
    EXPECT_EQ(g_commands[0], "open \"/music/theme.mp3\" type mpegvideo alias MediaFile1");
    EXPECT_EQ(g_commands[1], "set MediaFile1 time format milliseconds");
    EXPECT_EQ(g_commands[2], "set MediaFile1 seek exactly on");
    EXPECT_EQ(g_commands[3], "play MediaFile1 repeat");
    EXPECT_EQ(g_commands.back(), "setaudio MediaFile1 volume to 1000");
    EXPECT_STREQ(LegacyMusic.name, "/music/theme.mp3");
    // ".midi" becomes ".mp3" too.
    g_commands.clear();
    LegacySound_Play("/music/other.midi", -1, false);
    EXPECT_STREQ(LegacyMusic.name, "/music/other.mp3");
    // The first file was playing: it is stopped and closed, and the new one is alias 1 again.
    const std::vector<std::string> expected = {"status MediaFile1 mode", "seek MediaFile1 to start",
                                               "stop MediaFile1", "close MediaFile1",
                                               "open \"/music/other.mp3\" type mpegvideo alias MediaFile1"};
    ASSERT_GE(g_commands.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(g_commands.begin(), g_commands.begin() + 5), expected);
    EXPECT_TRUE(LegacySound_IsPlaying("/music/other.midi", -1));
    // A second ".mp3" closes the one playing the same way.
    g_commands.clear();
    LegacySound_Play("/music/third.mp3", -1, false);
    const std::vector<std::string> third = {"status MediaFile1 mode", "seek MediaFile1 to start",
                                            "stop MediaFile1", "close MediaFile1",
                                            "open \"/music/third.mp3\" type mpegvideo alias MediaFile1"};
    ASSERT_GE(g_commands.size(), third.size());
    EXPECT_EQ(std::vector<std::string>(g_commands.begin(), g_commands.begin() + 5), third);
    // A name relative to the game goes under the game's folder; a quote is refused.
    g_commands.clear();
    LegacySound_Play("a\".mp3", -1, false);
    EXPECT_EQ(std::count_if(g_commands.begin(), g_commands.end(),
                            [](const std::string& c) { return c.rfind("open", 0) == 0; }),
              0);
}

TEST(LegacySound, AMusicNameLongerThanTheKeptCopyOpensTheWholeName)
{
    FakeMediaScope media;
    LegacyFixture f;
    const std::string name = "/music/" + std::string(300, 'm') + ".mp3";
    LegacySound_Play(name.c_str(), -1, false);
    ASSERT_FALSE(g_commands.empty());
    EXPECT_EQ(g_commands[0], "open \"" + name + "\" type mpegvideo alias MediaFile1");
    // The kept copy is cut, and the same name still asks after the music and stops it.
    EXPECT_EQ(std::strlen(LegacyMusic.name), sizeof LegacyMusic.name - 1);
    EXPECT_TRUE(LegacySound_IsPlaying(name.c_str(), -1));
    g_commands.clear();
    LegacySound_Stop(name.c_str(), -1);
    EXPECT_NE(std::find(g_commands.begin(), g_commands.end(), "close MediaFile1"), g_commands.end());
}

TEST(LegacySound, WithoutAMediaDeviceMusicFailsWithItsMessages)
{
    CapturedConsole console;
    LegacyFixture f;
    LegacySound_Play("/music/theme.mp3", -1, false);
    EXPECT_TRUE(console.Contains("error opening mp3 file /music/theme.mp3 - no media device is available\n"));
    EXPECT_FALSE(LegacySound_IsPlaying("/music/theme.mp3", -1));
    EXPECT_TRUE(console.Contains("error getting mp3 status - no media device is available\n"));
}

TEST(LegacySound, MusicKindsWithMp3FilesGetASlotWithoutASample)
{
    FakeMediaScope media;
    LegacyFixture f("song.mp3", "not really an mp3");
    // Kind 0 tries to load the bytes as a WAV image and fails; kind 1 and 3 take music slots.
    EXPECT_EQ(f.Sample(), nullptr);
    for (int32_t kind : {1, 2, 3})
    {
        CapturedConsole console;
        int32_t index = Sound_Add("song.mp3", kind, true);
        ASSERT_GE(index, 0) << kind;
        EXPECT_FALSE(console.Contains("error on loading sfx")) << kind; // no WAV load is tried
        const LegacySoundSlot* slot = LegacySound_GetSlot(Sound_Data(index)->slot);
        ASSERT_NE(slot, nullptr) << kind;
        EXPECT_EQ(slot->sample, nullptr) << kind;
        EXPECT_EQ(slot->kind, kind == 3 ? 1 : kind) << kind;
    }
    // Playing such a sound plays its file name as music.
    CSoundLegacy* sound = Sound_Data(Sound_Find("song.mp3") + 1);
    LegacySound_Play(sound->fileName, sound->slot, false);
    EXPECT_STREQ(LegacyMusic.name, "song.mp3");
}

TEST(LegacySound, DeletingOrReplacingAPlayingSoundStopsItBeforeItsBytesGo)
{
    LegacyFixture f;
    f.Play();
    f.backend.Render(480);
    EXPECT_TRUE(Sound_Delete(f.index));
    EXPECT_FALSE(Sound_Exists(f.index));
    EXPECT_STREQ(Sound_GetName(f.index), "<undefined>");
    f.backend.Render(480); // the mixer reads nothing that was freed

    int32_t index = Sound_Add("s.wav", 0, true);
    CSoundLegacy* sound = Sound_Data(index);
    LegacySound_Play(sound->fileName, sound->GetHardwareId(), true);
    f.backend.Render(480);
    EXPECT_TRUE(Sound_Replace(index, "s.wav", 0, true));
    f.backend.Render(480);
    // A file that cannot be loaded leaves the slot holding a new sound with nothing loaded.
    EXPECT_FALSE(Sound_Replace(index, "missing.wav", 0, true));
    ASSERT_TRUE(Sound_Exists(index));
    EXPECT_EQ(Sound_Data(index)->kind, -1);
    EXPECT_EQ(Sound_Data(index)->stream, nullptr);
    f.backend.Render(480); // the replaced sound's bytes are gone and nothing reads them
    EXPECT_EQ(Sound_Add("missing.wav", 0, true), -1);
    EXPECT_EQ(Sound_Count(), index + 2);
    ASSERT_TRUE(Sound_Exists(index + 1));
    EXPECT_EQ(Sound_Data(index + 1)->slot, -1);
    EXPECT_EQ(Sound_Find("missing.wav"), index + 1);
}

TEST(LegacySound, PreparingTheGameStartsTheSoundLayersAndTheEndOfTheRunStopsThem)
{
    {
        PreparedGame game(false);
        ASSERT_TRUE(game.prepared);
        EXPECT_NE(g_SoundHardware, nullptr);
        EXPECT_TRUE(TBOpenAL_IsOpen());
        EXPECT_TRUE(game.backend.OutputStarted());
        // A second preparation keeps the running layers.
        SoundHardware* hardware = g_SoundHardware;
        EXPECT_TRUE(Sound_Prepare());
        EXPECT_EQ(g_SoundHardware, hardware);
    }
    EXPECT_EQ(g_SoundHardware, nullptr);
    EXPECT_FALSE(TBOpenAL_IsOpen());
}

namespace
{
// Where the stored text starts (the writer keeps every text of the string chunk).
uint32_t TextAt(const std::vector<uint8_t>& image, const std::string& text)
{
    const std::string needle = text + '\0';
    auto it = std::search(image.begin(), image.end(), needle.begin(), needle.end());
    return it == image.end() ? 0 : static_cast<uint32_t>(it - image.begin());
}

// A game with one legacy sound: "snd_beep", kind 0, ".wav", "beep.wav", volume 0.5, preload,
// audio entry 0 holding the WAV image; `patch` may damage the image afterwards.
std::vector<uint8_t>
LegacySoundGame(const std::string& wav,
                const std::function<void(std::vector<uint8_t>&, size_t entry)>& patch = nullptr)
{
    GameDataDescription d = TestGameData::Describe();
    d.writeOptions = true;
    d.strings = {"snd_beep", ".wav", "beep.wav"};
    GDChunk sound{"SOND", {}, true, {std::vector<uint8_t>(36, 0)}};
    std::vector<uint8_t> entry(4 + wav.size());
    for (int i = 0; i < 4; ++i)
        entry[static_cast<size_t>(i)] = static_cast<uint8_t>(wav.size() >> (8 * i));
    std::memcpy(entry.data() + 4, wav.data(), wav.size());
    GDChunk audio{"AUDO", {}, true, {entry}};
    d.chunks = {sound, audio};
    std::vector<uint8_t> image = GameData_Write(d);
    const size_t record = TestImageWord(image, TestChunkData(image, "SOND") + 4);
    TestSetImageWord(image, record + 0, TextAt(image, "snd_beep"));
    TestSetImageWord(image, record + 4, 0);
    TestSetImageWord(image, record + 8, TextAt(image, ".wav"));
    TestSetImageWord(image, record + 12, TextAt(image, "beep.wav"));
    const float half = 0.5f;
    uint32_t halfBits;
    std::memcpy(&halfBits, &half, 4);
    TestSetImageWord(image, record + 20, halfBits);
    TestSetImageWord(image, record + 28, 1);
    TestSetImageWord(image, record + 32, 0);
    if (patch) patch(image, record);
    return image;
}
} // namespace

TEST(LegacySound, TheSoundAndAudioChunksBuildTheLegacySounds)
{
    TestCode code;
    TestGameData game;
    audio::LoopbackBackend backend{audio::LoopbackOptions{}};
    LegacyQuitAtTheEnd quit;
    // Any non-zero preload word preloads.
    ASSERT_TRUE(game.Load(LegacySoundGame(MonoWav(1600, 16000), [](std::vector<uint8_t>& image, size_t record)
                                          { TestSetImageWord(image, record + 28, 2); })));
    EXPECT_EQ(Sound_Count(), 1);
    EXPECT_EQ(Sound_Find("snd_beep"), 0);
    EXPECT_STREQ(Sound_GetName(0), "snd_beep");
    CSoundLegacy* sound = Sound_Data(0);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->kind, 0);
    EXPECT_STREQ(sound->extension, ".wav");
    EXPECT_STREQ(sound->fileName, "beep.wav");
    EXPECT_DOUBLE_EQ(sound->volume, 0.5);
    EXPECT_TRUE(sound->preload);
    ASSERT_NE(sound->waveData, nullptr);
    // Preparing loads the preloaded sample; its volume arrives with the next tick.
    ASSERT_TRUE(Sound_Prepare());
    const LegacySoundSlot* slot = LegacySound_GetSlot(sound->slot);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->sample, nullptr);
    SoundTick();
    EXPECT_FLOAT_EQ(slot->sample->volume, 0.5f);
    LegacySound_Play(sound->fileName, sound->slot, false);
    EXPECT_TRUE(LegacySound_IsPlaying(sound->fileName, sound->slot));
}

TEST(LegacySound, DamagedSoundChunksFailTheLoadWithAMessage)
{
    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&, size_t)> patch;
    };
    const Case cases[] = {
        {"a name offset of 0",
         [](std::vector<uint8_t>& image, size_t record) { TestSetImageWord(image, record, 0); }},
        {"a name outside the file",
         [](std::vector<uint8_t>& image, size_t record) { TestSetImageWord(image, record, 0x7FFFFFF0u); }},
        {"a file name outside the file", [](std::vector<uint8_t>& image, size_t record)
         { TestSetImageWord(image, record + 12, 0x7FFFFFF0u); }},
        {"an entry whose last word lies past the end of the file",
         [](std::vector<uint8_t>& image, size_t record)
         {
             // The last chunk grows by 32 bytes, which hold the entry's first eight words (its
             // name, then zeros); its audio index would lie past the end.
             const size_t strings = TestChunkData(image, "STRG");
             TestSetImageWord(image, strings - 4, TestImageWord(image, strings - 4) + 32);
             TestSetImageWord(image, 4, TestImageWord(image, 4) + 32);
             image.resize(image.size() + 32, 0);
             const size_t entry = image.size() - 32;
             TestSetImageWord(image, TestChunkData(image, "SOND") + 4, static_cast<uint32_t>(entry));
             TestSetImageWord(image, entry, TestImageWord(image, record));
         }},
        {"an audio index beyond the count",
         [](std::vector<uint8_t>& image, size_t record) { TestSetImageWord(image, record + 32, 1); }},
        {"an audio entry longer than the file",
         [](std::vector<uint8_t>& image, size_t)
         {
             const size_t entry = TestImageWord(image, TestChunkData(image, "AUDO") + 4);
             TestSetImageWord(image, entry, 0x7FFFFFF0u);
         }},
    };
    for (const Case& c : cases)
    {
        TestCode code;
        RuntimeErrorTrap trap;
        TestGameData game;
        EXPECT_FALSE(game.Load(LegacySoundGame(MonoWav(160, 16000), c.patch))) << c.what;
        EXPECT_TRUE(trap.console.Contains("is damaged")) << c.what << trap.console.Text();
        Sound_FreeAll();
    }
}
