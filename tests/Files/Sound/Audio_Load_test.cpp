// Sound loading through the game-data loader, start-up, the channel count and the malformed
// sound chunks.
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Support/Support_Console.h"

#include "tests/support/TestSound.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace
{
// Puts the bytes into the chunk unchanged under the given tag, so the malformed cases can hand the
// loader counts and offsets that a well-formed description would not produce.
GDChunk RawChunk(const char* tag, std::vector<uint8_t> bytes)
{
    GDChunk c;
    c.tag = tag;
    c.data = std::move(bytes);
    return c;
}

// The start-up log ("-debugoutput") on while it lives.
struct AudioLoadStartupLog
{
    // The log setting outlives a single test, so it is tied to scope: a failed ASSERT returns
    // early from the test, and the destructor still resets the console.
    AudioLoadStartupLog() { Console_EnableStartupLog(); }
    ~AudioLoadStartupLog() { Console_Reset(); }
    // A copy would reset the console when it died, while the first object still counted on the log
    // being on.
    AudioLoadStartupLog(const AudioLoadStartupLog&) = delete;
    AudioLoadStartupLog& operator=(const AudioLoadStartupLog&) = delete;
};

// Lays each word out with its least significant byte first, so 0x7FFFFF00 becomes the bytes 00 FF
// FF 7F.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return out;
}
} // namespace

// The third argument of TestSound_Add varies along with the data, and mixerBuffer shows the
// outcome: above 0 when the load itself decoded the sound, 0 when the bytes stay compressed until
// a play.
TEST(AudioLoad, KindsDecideHowASoundIsDecoded)
{
    SoundGame g;
    GameDataDescription d = TestSound_Describe();
    const std::vector<uint8_t> ogg = TestSound_Fixture("tone_mono.ogg");
    // An empty fixture would let the compressedLength check below pass as 0 against 0, so the test
    // stops here instead.
    ASSERT_FALSE(ogg.empty());
    const int32_t wav = TestSound_Add(&d, "snd_wav", 101, TestSound_Wav(100));
    const int32_t onPlay = TestSound_Add(&d, "snd_ogg_play", 102, ogg);
    const int32_t onLoad = TestSound_Add(&d, "snd_ogg_load", 103, ogg);
    const int32_t streamed = TestSound_Add(&d, "snd_stream", 100, {});
    // 2400 frames at 48000 a second last 0.05 s; counting the 4800 samples of both channels would
    // give 0.1 s.
    const int32_t stereo = TestSound_Add(&d, "snd_wav_stereo", 0, TestSound_Wav(2400, 2, 48000));
    ASSERT_TRUE(g.Load(d)) << g.console.Text();

    const CSound* w = Audio_GetSound(wav);
    EXPECT_GT(w->mixerBuffer, 0);
    EXPECT_FALSE(w->DecodedOnPlay());
    const CSound* p = Audio_GetSound(onPlay);
    EXPECT_EQ(p->mixerBuffer, 0);
    EXPECT_EQ(p->compressed, 1);
    EXPECT_EQ(p->streamed, 0);
    EXPECT_EQ(p->compressedLength, static_cast<int32_t>(ogg.size()));
    const CSound* l = Audio_GetSound(onLoad);
    EXPECT_GT(l->mixerBuffer, 0);
    EXPECT_FALSE(l->DecodedOnPlay());
    EXPECT_TRUE(g.console.Contains("Decoding ogg snd_ogg_load.ogg ...\n"));
    const CSound* s = Audio_GetSound(streamed);
    EXPECT_EQ(s->streamed, 1);
    EXPECT_EQ(s->compressed, 1);
    EXPECT_EQ(Audio_GetType(streamed), 1);

    // The first play in a fresh game takes voice slot 0. Its streamedVoice is 1 although the
    // sound's own streamed is 0, because the voice flag also covers sounds decoded on play.
    const int32_t voice = Audio_PlaySound(onPlay, 10, 0);
    EXPECT_EQ(g_AudioVoices.elements[0]->voiceId, voice);
    EXPECT_EQ(g_AudioVoices.elements[0]->streamedVoice, 1);
    EXPECT_TRUE(Audio_IsPlaying(voice));
    EXPECT_NEAR(Audio_GetLength(onLoad), 0.25f, 0.001f);
    EXPECT_FLOAT_EQ(Audio_GetLength(stereo), 0.05f); // frames, not samples, over the rate
    EXPECT_EQ(Audio_FindByName("snd_ogg_load"), onLoad);
}

// The sound records read their names and embedded data from the game image: they go with it,
// so that the next game's preparation (a game without sound chunks makes no records of its
// own) never reads the freed image of the one before.
TEST(AudioLoad, ReleasingTheGameDataStopsTheVoicesAndFreesTheSoundRecordsAndGroups)
{
    SoundGame g;
    GameDataDescription d = TestSound_Describe();
    const int32_t wav = TestSound_Add(&d, "snd_wav", 0, TestSound_Wav(4800));
    // A group is declared so that g_AudioGroups is filled before the release; otherwise finding it
    // empty afterwards would prove nothing.
    d.audioGroups = {"audiogroup_default"};
    ASSERT_TRUE(g.Load(d)) << g.console.Text();
    ASSERT_NE(Audio_GetSound(wav), nullptr);
    EXPECT_FALSE(g_AudioGroups.empty());
    const int32_t voice = Audio_PlaySound(wav, 10, 0);
    ASSERT_TRUE(Audio_IsPlaying(voice));

    // Called while the SoundGame still lives, so the checks see the state between one game's
    // release and the next game's load.
    GameData_Release();
    EXPECT_FALSE(Audio_IsPlaying(voice));
    EXPECT_EQ(Audio_GetAssetCount(), 0);
    EXPECT_EQ(Audio_GetSound(wav), nullptr);
    EXPECT_EQ(Audio_FindByName("snd_wav"), -1);
    EXPECT_TRUE(g_AudioGroups.empty());
    Audio_PrepareSounds();
    EXPECT_EQ(Audio_GetAssetCount(), 0);
}

// Sounds are indexed in the order they are added: snd_a is at 0 and 2, snd_b at 1. The name lookup
// answers 2, while index 0 still reaches the first snd_a and its gain of 0.25.
TEST(AudioLoad, NamesVolumesAndTheLastOfTwoEqualNames)
{
    SoundGame g;
    GameDataDescription d = TestSound_Describe();
    TestSound_Add(&d, "snd_a", 0, TestSound_Wav(10), 0.25f);
    TestSound_Add(&d, "snd_b", 0, TestSound_Wav(10));
    TestSound_Add(&d, "snd_a", 0, TestSound_Wav(10));
    // An absent sound still takes an index, so the asset count is 4 although only three records
    // exist.
    GDSound absent;
    absent.present = false;
    d.sounds.push_back(absent);
    ASSERT_TRUE(g.Load(d)) << g.console.Text();
    EXPECT_EQ(Audio_GetAssetCount(), 4);
    EXPECT_EQ(Audio_FindByName("snd_a"), 2);
    EXPECT_EQ(Audio_FindByName("snd_c"), -1);
    EXPECT_STREQ(Audio_GetName(1), "snd_b");
    EXPECT_STREQ(Audio_GetName(3), "<undefined>"); // an empty slot
    EXPECT_EQ(Audio_GetSound(3), nullptr);
    EXPECT_EQ(Audio_GetGain(0), 0.25f);
}

// The loader's step lines of the sound chunks go to the start-up log, which only "-debugoutput"
// turns on; a plain run prints none of them.
TEST(AudioLoad, TheChunkStepLinesGoToTheStartupLogOnly)
{
    // The run with the log on proves that these exact lines are printed at all; without it, a
    // reworded line would pass the silent run unnoticed.
    for (const bool startupLog : {false, true})
    {
        // Declared ahead of the game, so the log is on before the load begins and is reset only
        // after the game is gone.
        std::optional<AudioLoadStartupLog> on;
        if (startupLog) on.emplace();
        SoundGame g;
        GameDataDescription d = TestSound_Describe();
        d.audioGroups = {"audiogroup_default", "audiogroup_music"};
        TestSound_Add(&d, "snd_a", 0, TestSound_Wav(10));
        ASSERT_TRUE(g.Load(d)) << g.console.Text();
        for (const char* line : {"Audio_Load()\n", "Audio_WAVs()\n", "AudioGroup_Load()\n"})
            EXPECT_EQ(g.console.Contains(line), startupLog) << line << (startupLog ? " with" : " without")
                                                           << " the start-up log:\n" << g.console.Text();
    }
}

TEST(AudioLoad, WithoutGroupEntriesEverySoundIsInGroupZero)
{
    {
        // Each half has its own block, so the first game is destroyed before the second one
        // starts.
        SoundGame g;
        GameDataDescription d = TestSound_Describe();
        const int32_t s = TestSound_Add(&d, "snd_far", 0, TestSound_Wav(10));
        // With no groups declared, the stored 3 is replaced by 0 in the loaded record, and the
        // sound can be played at once.
        d.sounds[0].group = 3;
        ASSERT_TRUE(g.Load(d));
        EXPECT_EQ(Audio_GetSound(s)->group, 0);
        EXPECT_GT(Audio_PlaySound(s, 1, 0), 400000);
    }
    {
        // With groups, a sound of group 1 waits for its group to load.
        SoundGame g;
        GameDataDescription d = TestSound_Describe();
        d.audioGroups = {"audiogroup_default", "audiogroup_music"};
        const int32_t s = TestSound_Add(&d, "snd_far", 0, TestSound_Wav(10));
        d.sounds[0].group = 1;
        ASSERT_TRUE(g.Load(d)) << g.console.Text();
        EXPECT_STREQ(AudioGroups_GetName(1), "audiogroup_music");
        EXPECT_STREQ(AudioGroups_GetName(2), "<undefined>");
        EXPECT_TRUE(AudioGroups_IsLoaded(0));
        EXPECT_FALSE(AudioGroups_IsLoaded(1));
        EXPECT_EQ(AudioGroups_GetProgress(0), 100.0);
        EXPECT_EQ(Audio_PlaySound(s, 1, 0), -1);
        EXPECT_TRUE(g.console.Contains("snd_far: Audio Group 1 is not loaded\n"));
        // The positional play reports the refusal as 0 where the plain play gives -1, so callers
        // cannot test both for the same value.
        EXPECT_EQ(Audio_PlaySoundAt(s, 0, 0, 0, 1, 2, 1, 0, 1), 0);
    }
}

// Each case starts from a valid game with one sound and damages the description before the load,
// which must return false and print the case's message.
TEST(AudioLoad, MalformedSoundChunksFailTheLoadWithAMessage)
{
    const struct
    {
        const char* what;
        std::function<void(GameDataDescription*)> damage;
        const char* message;
    } cases[] = {
        {"audio index at the count",
         [](GameDataDescription* d) { d->sounds[0].audioIndex = 1; }, "audio index 1 is beyond the 1 audio entries"},
        {"sound entry outside the file",
         [](GameDataDescription* d) {
             // The described sound is removed so that the raw chunk supplies the sound list: a
             // count of 1, then an entry offset far past the end of the image.
             d->sounds.clear();
             d->chunks.push_back(RawChunk("SOND", Words({1, 0x7FFFFF00})));
         },
         "sound 0: its entry lies outside the game data"},
        {"name offset 0",
         [](GameDataDescription* d) {
             d->sounds.clear();
             GDChunk c;
             c.tag = "SOND";
             // Going in as a record rather than raw bytes, the entry itself lies inside the file,
             // so the load gets as far as the name. The name offset is 0, and 0x3F800000 is the
             // bit pattern of 1.0f.
             c.recordList = true;
             c.records = {Words({0, 0, 0, 0, 0, 0x3F800000, 0, 0, 0})};
             d->chunks.push_back(c);
         },
         "sound 0: it has no valid name"},
        {"audio entry longer than the file",
         [](GameDataDescription* d) {
             // The raw chunk still counts one entry, so the sound's audio index stays below the
             // count and the failure comes from the entry's place in the file.
             d->audio.clear();
             d->chunks.push_back(RawChunk("AUDO", Words({1, 0x7FFFFF00})));
         },
         "audio entry 0: its data lies outside the file"},
        {"group entry offset 0",
         [](GameDataDescription* d) { d->chunks.push_back(RawChunk("AGRP", Words({2, 0, 0}))); },
         "audio group 0 has no valid entry or name"},
        {"group count past the chunk",
         [](GameDataDescription* d) { d->chunks.push_back(RawChunk("AGRP", Words({9}))); },
         "the group count 9 does not fit the chunk"},
    };
    for (const auto& c : cases)
    {
        // A new game for each case keeps one case's console text from satisfying the next one's
        // message check.
        SoundGame g;
        GameDataDescription d = TestSound_Describe();
        TestSound_Add(&d, "snd_a", 0, TestSound_Wav(10));
        c.damage(&d);
        EXPECT_FALSE(g.Load(d)) << c.what;
        EXPECT_TRUE(g.console.Contains(c.message)) << c.what << "\n" << g.console.Text();
    }
}

TEST(AudioLoad, ChannelCountsRoundUpAndKeepVoiceIdsUnique)
{
    SoundGame g;
    GameDataDescription d = TestSound_Describe();
    const int32_t s = TestSound_Add(&d, "snd_a", 0, TestSound_Wav(100));
    ASSERT_TRUE(g.Load(d));
    EXPECT_EQ(g_AudioSourceCount, 128);
    EXPECT_EQ(g_AudioVoiceLimit, 128);
    // Played before any change of the count, so the later ids can be compared with it: numbering
    // must go on, not restart, when the voices are dropped.
    const int32_t first = Audio_PlaySound(s, 1, 0);
    const struct
    {
        // The expected counts are the asked count plus its remainder by 4, and at least 4: 7 + 3 =
        // 10, 5 + 1 = 6, 8 + 0 = 8, while 1 + 1 = 2 is raised to 4.
        int32_t asked, sources;
    } cases[] = {{5, 6}, {1, 4}, {2, 4}, {3, 6}, {7, 10}, {8, 8}};
    for (const auto& c : cases)
    {
        Audio_SetChannelCount(c.asked);
        EXPECT_EQ(g_AudioSourceCount, c.sources) << c.asked;
        EXPECT_EQ(g_AudioVoices.length, 0) << c.asked;
    }
    // The loop ended on 8, so asking for 8 again changes nothing and must not log; the text of the
    // earlier calls is cleared first.
    g.console.Clear();
    Audio_SetChannelCount(8);
    EXPECT_FALSE(g.console.Contains("Audio setting channel count"));
    // These plays share priority 1 and a play takes over only a voice of lower priority, so the
    // ninth gets -1 instead of replacing one of the eight.
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_GT(Audio_PlaySound(s, 1, 0), first);
    EXPECT_EQ(Audio_PlaySound(s, 1, 0), -1); // eight sources, eight voices
}

TEST(AudioLoad, WithAudioOffStartUpClearsTheNewSystem)
{
    SoundGame g;
    AudioOff = true;
    GameDataDescription d = TestSound_Describe();
    const int32_t s = TestSound_Add(&d, "snd_a", 0, TestSound_Wav(100));
    ASSERT_TRUE(g.Load(d));
    // Put back before the checks, so they rest on what start-up decided rather than on the switch
    // itself.
    AudioOff = false;
    EXPECT_FALSE(NewAudioOption);
    EXPECT_EQ(g_AudioSources, nullptr);
    EXPECT_EQ(Audio_GetSound(s)->mixerBuffer, 0); // nothing prepared
    // The tick runs with no sources allocated and must not raise an OpenAL error.
    Audio_Tick();
    EXPECT_FALSE(g.console.Contains("OpenAL error"));
    EXPECT_FALSE(Audio_IsPlaying(s));
    EXPECT_EQ(Audio_PlaySound(s, 1, 0), -1);
    // The record exists, as the mixerBuffer check shows, yet with the system off its name is
    // reported as undefined.
    EXPECT_STREQ(Audio_GetName(s), "<undefined>");
}

TEST(AudioLoad, TheLegacyLayerKeepsTheChunksWhenTheGameChoosesIt)
{
    AudioLoadStartupLog startupLog; // so that a run of the sound loader would show
    SoundGame g;
    GameDataDescription d = TestSound_Describe();
    // Clearing bit 2 alone selects the legacy layer; the other option flags keep their values.
    d.options.flags &= ~(1ull << 2);
    TestSound_Add(&d, "snd_a", 0, TestSound_Wav(100));
    ASSERT_TRUE(g.Load(d));
    // The description holds one sound and the load succeeds, so a count of 0 means the newer
    // system made no record of it.
    EXPECT_EQ(Audio_GetAssetCount(), 0);
    EXPECT_FALSE(g.console.Contains("Audio_Load()"));
}
