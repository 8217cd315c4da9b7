// Tests of the legacy sound, CD and media-command built-ins, called by name as game code
// calls them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Function/Function_Sound.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Sound/Audio_Debug.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/SoundHardware.h"
#include "Files/Sound/Sound_Main.h"
#include "host/audio/audio_loopback.h"
#include "host/mci/mci.h"
#include "tests/support/TestActions.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestRunner.h"
#include "tests/support/TestValues.h"
#include "tools/gamedata/GameData_Writer.h"

using testbuiltins::CallBuiltin;
using testbuiltins::CallReal;
using testbuiltins::CallText;
using testvalues::Real;
using testvalues::Str;

namespace
{
void RegisterOnce()
{
    int32_t id;
    if (!Function_Find("sound_play", &id)) Audio_RegisterBuiltins();
}

// A 16-bit mono WAV image of `frames` frames at 16000 Hz.
std::string Wav(int32_t frames)
{
    auto u32 = [](std::string* s, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            s->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [](std::string* s, uint16_t v)
    {
        s->push_back(static_cast<char>(v & 0xFF));
        s->push_back(static_cast<char>(v >> 8));
    };
    std::string image = "RIFF";
    u32(&image, static_cast<uint32_t>(36 + 2 * frames));
    image += "WAVEfmt ";
    u32(&image, 16);
    u16(&image, 1);
    u16(&image, 1);
    u32(&image, 16000);
    u32(&image, 32000);
    u16(&image, 2);
    u16(&image, 16);
    image += "data";
    u32(&image, static_cast<uint32_t>(2 * frames));
    image.append(static_cast<size_t>(2 * frames), '\x10');
    return image;
}

// The legacy layer on a loopback output with one sound ("s.wav", index 0).
struct LegacyBuiltins
{
    LegacyBuiltins() : backend(audio::LoopbackOptions{})
    {
        RegisterOnce();
        TempFolder::Write(game.folder.Game() + "/s.wav", Wav(16000));
        LegacySound_Init();
        index = Sound_Add("s.wav", 0, true);
    }
    ~LegacyBuiltins()
    {
        LegacySound_Quit();
        Sound_FreeAll();
    }
    SoundHardwareSample* Sample() const { return LegacySound_GetSlot(Sound_Data(index)->slot)->sample; }

    GameFolder game{"legacybuiltins"};
    audio::LoopbackBackend backend;
    int32_t index = -1;
};

// A CD drive with a disc: replies by command, every command recorded.
std::vector<std::string> g_sent;
std::map<std::string, std::string> g_replies;
uint32_t FakeDrive(const char* command, char* answer, uint32_t size)
{
    g_sent.emplace_back(command);
    auto it = g_replies.find(command);
    if (it != g_replies.end()) std::snprintf(answer, size, "%s", it->second.c_str());
    return 0;
}
struct FakeDriveScope
{
    FakeDriveScope()
    {
        RegisterOnce();
        g_sent.clear();
        g_replies = {{"status cdaudio media present", "true"},
                     {"status cdaudio number of tracks", "10"},
                     {"status cdaudio mode", "stopped"},
                     {"status cdaudio position", "02:12:34:00"}};
        mci::SetHandler(FakeDrive);
    }
    ~FakeDriveScope()
    {
        mci::SetHandler(nullptr);
        g_sent.clear();
        g_replies.clear();
    }
    bool SentStatus() const
    {
        return std::any_of(g_sent.begin(), g_sent.end(),
                           [](const std::string& c) { return c.rfind("status", 0) == 0; });
    }
};
// Records the texts the audio debug view draws, by position; every letter is 8 wide.
struct TextCanvas final : AudioDebugCanvas
{
    void Text(float x, float y, uint32_t, uint32_t, const char* text) override { texts[{x, y}] = text; }
    void Rect(float, float, float, float, uint32_t) override {}
    int32_t TextWidth(const char* text) override
    {
        return 8 * static_cast<int32_t>(std::string(text).size());
    }
    std::string At(float x, float y) const
    {
        auto it = texts.find({x, y});
        return it == texts.end() ? std::string() : it->second;
    }
    std::map<std::pair<float, float>, std::string> texts;
};
} // namespace

TEST(SoundBuiltins, LegacySoundsPlayStopFadeAndReportMissingSounds)
{
    LegacyBuiltins f;
    ASSERT_GE(f.index, 0);
    RuntimeErrorTrap trap;
    ScriptValue r = CallBuiltin("sound_play", {Real(f.index)});
    EXPECT_TRUE(r.Is(ValueKind::Undefined));
    EXPECT_EQ(CallReal("sound_isplaying", {Real(f.index)}), 1.0);
    CallBuiltin("sound_stop", {Real(f.index)});
    EXPECT_EQ(CallReal("sound_isplaying", {Real(f.index)}), 0.0);
    EXPECT_FALSE(trap.Reported());

    // A sound added without preload loads at its first play.
    const int32_t lazy = Sound_Add("s.wav", 0, false);
    EXPECT_EQ(Sound_Data(lazy)->slot, -1);
    CallBuiltin("sound_play", {Real(lazy)});
    EXPECT_EQ(CallReal("sound_isplaying", {Real(lazy)}), 1.0);
    CallBuiltin("sound_stop", {Real(lazy)});

    // A missing sound: is-playing answers 0 quietly, the others report.
    EXPECT_EQ(CallReal("sound_isplaying", {Real(99)}), 0.0);
    EXPECT_FALSE(trap.Reported());
    CallBuiltin("sound_loop", {Real(99)});
    EXPECT_TRUE(trap.Reported());
    EXPECT_NE(trap.LastReport().find("Sound does not exist."), std::string::npos);
    trap.Next();

    // The stored volume is kept and reached one frame later; fades count frames (30 a second
    // without a room).
    CallBuiltin("sound_volume", {Real(f.index), Real(0.5)});
    EXPECT_DOUBLE_EQ(Sound_Data(f.index)->volume, 0.5);
    SoundTick();
    EXPECT_FLOAT_EQ(f.Sample()->volume, 0.5f);
    CallBuiltin("sound_fade", {Real(f.index), Real(0.0), Real(1000)});
    EXPECT_EQ(f.Sample()->fadeStepsLeft, 30);
    CallBuiltin("sound_global_volume", {Real(0.25)});
    EXPECT_FLOAT_EQ(g_SoundHardware->masterVolume, 0.25f);
    CallBuiltin("sound_loop", {Real(f.index)});
    CallBuiltin("sound_stop_all", {});
    EXPECT_EQ(CallReal("sound_isplaying", {Real(f.index)}), 0.0);
    // The empty operations still look the sound up.
    CallBuiltin("sound_effect_echo", {Real(f.index), Real(1), Real(1), Real(1), Real(1), Real(1)});
    CallBuiltin("sound_pan", {Real(f.index), Real(-1)});
    EXPECT_FALSE(trap.Reported());
    CallBuiltin("sound_3d_set_sound_position", {Real(7), Real(0), Real(0), Real(0)});
    EXPECT_TRUE(trap.Reported());
}

// The volume argument is a script object whose valueOf deletes the sound: the built-in finds
// the sound again once the volume is converted, reports it missing and touches nothing.
// The sound question of the actions asks the legacy layer whether the sound's sample plays.
TEST(SoundBuiltins, TheActionsSoundQuestionFollowsTheLegacyPlay)
{
    testactions::ActionTable actions; // the action names alone; the sound names join them below
    LegacyBuiltins f;
    ASSERT_GE(f.index, 0);
    ASSERT_FALSE(NewAudioOption);
    EXPECT_EQ(CallReal("action_if_sound", {Real(f.index)}), 0.0);
    CallBuiltin("sound_play", {Real(f.index)});
    EXPECT_EQ(CallReal("action_if_sound", {Real(f.index)}), 1.0);
    EXPECT_EQ(CallReal("action_if_sound", {Real(f.index + 1)}), 0.0) << "no such sound";
    CallBuiltin("sound_stop", {Real(f.index)});
    EXPECT_EQ(CallReal("action_if_sound", {Real(f.index)}), 0.0);
}

TEST(SoundBuiltins, ASoundDeletedWhileTheVolumeIsConvertedIsReportedMissing)
{
    struct Case
    {
        const char* later; // pushes the arguments after the volume
        const char* call;
    } cases[] = {{"", "call.i sound_volume 2"}, {"push.d 0\n    conv.d.v", "call.i sound_fade 3"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        int32_t id = -1;
        if (!Function_Find("@@throw@@", &id)) JS_RegisterCompilerBuiltins();
        if (!Function_Find("sound_delete", &id)) Function_Resource_Register();
        RegisterOnce();
        // The sound is index 0: the fixture adds it after the load, into an empty table.
        const std::string source = std::string(R"(
.code convert
.script convert
    push.d 0
    conv.d.v
    call.i sound_delete 1
    popz.v
    push.d 0.5
    conv.d.v
    ret.v
.code main
    )") + c.later + "\n" + PushObjectWithMethod("valueOf") +
                                   "    push.d 0\n    conv.d.v\n    " + c.call + "\n    ret.v\n";
        TestBytecode bc(source);
        ASSERT_TRUE(bc.loaded) << bc.error;
        LegacyBuiltins f;
        ASSERT_EQ(f.index, 0);
        RuntimeErrorTrap trap;
        ScriptValue r = bc.Run("main");
        ScriptValue_Release(&r);
        EXPECT_EQ(Sound_Data(0), nullptr) << "the object's valueOf ran";
        EXPECT_NE(trap.LastReport().find("Sound does not exist."), std::string::npos) << trap.LastReport();
    }
}

// The legacy, CD and media-command built-ins handed fewer values than they read (a function
// value's call), for a sound that exists, report the count and do nothing; the empty operations
// read only the sound index, so only a call without it is short. Before, they read past the
// passed values.
TEST(SoundBuiltins, CallsWithTooFewValuesReportTheCountAndDoNothing)
{
    LegacyBuiltins f;
    ASSERT_GE(f.index, 0);
    FakeDriveScope drive;
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "sound_play sound_loop sound_stop sound_isplaying sound_volume sound_fade sound_pan "
        "sound_background_tempo sound_global_volume sound_set_search_directory sound_effect_set "
        "cd_track_length cd_play cd_set_position cd_set_track_position MCI_command",
        Real(f.index)));
    for (const char* name :
         {"sound_effect_chorus", "sound_effect_compressor", "sound_effect_echo", "sound_effect_flanger",
          "sound_effect_gargle", "sound_effect_equalizer", "sound_effect_reverb",
          "sound_3d_set_sound_position", "sound_3d_set_sound_velocity", "sound_3d_set_sound_distance",
          "sound_3d_set_sound_cone"})
        EXPECT_TRUE(testbuiltins::ShortCallIsReported(trap, nullptr, name, {}));
    EXPECT_DOUBLE_EQ(Sound_Data(f.index)->volume, 1.0);
    EXPECT_TRUE(g_sent.empty());
}

// The legacy and CD built-ins that read more than one value read them in argument order: with the
// values from position k on all texts, the first type error names argument k + 1. Before, cd_play
// read its last track first.
TEST(SoundBuiltins, ValuesAreConvertedInArgumentOrder)
{
    LegacyBuiltins f;
    ASSERT_GE(f.index, 0);
    FakeDriveScope drive;
    RuntimeErrorTrap trap;
    const double sound = f.index;
    struct OrderCase
    {
        const char* name;
        std::vector<testbuiltins::ConvertibleValue> good;
    };
    const OrderCase cases[] = {
        {"sound_volume", {{nullptr, sound}, {nullptr, 0.5}}},
        {"sound_fade", {{nullptr, sound}, {nullptr, 0.5}, {nullptr, 10}}},
        {"sound_pan", {{nullptr, sound}, {nullptr, 0.25}}},
        {"sound_effect_set", {{nullptr, sound}, {nullptr, 1}}},
        {"cd_play", {{nullptr, 2}, {nullptr, 3}}},
    };
    for (const OrderCase& c : cases)
        testbuiltins::ExpectValuesReadInArgumentOrder(trap, c.name, c.good, 0);
}

TEST(SoundBuiltins, WithTheNewSystemSelectedLegacySoundsAreIdleButThreeConeCallsStillLookUp)
{
    TempFolder folder;
    TempFolder::Write(folder.Game() + "/s.wav", Wav(1600));
    bool played = true, reportedForPlay = true, reportedForCone = false;
    bool resultUndefined = false;
    TestRunner_RunGame(
        folder, "newsystem",
        [&]
        {
            RuntimeErrorTrap trap;
            int32_t index = Sound_Add("s.wav", 0, true);
            CallBuiltin("sound_play", {Real(index)});
            CallBuiltin("sound_play", {Real(42)});
            reportedForPlay = trap.Reported();
            ScriptValue r = CallBuiltin("sound_isplaying", {Real(index)});
            resultUndefined = r.Is(ValueKind::Undefined);
            const LegacySoundSlot* slot = LegacySound_GetSlot(Sound_Data(index)->slot);
            played = slot && LegacySound_IsPlaying("s.wav", Sound_Data(index)->slot);
            CallBuiltin("sound_3d_set_sound_cone",
                        {Real(42), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0)});
            reportedForCone =
                trap.Reported() && trap.LastReport().find("Sound does not exist.") != std::string::npos;
        },
        [](GameDataDescription& d)
        {
            d.writeOptions = true;
            d.options.flags |= 1ull << 2; // the new sound system
        });
    EXPECT_FALSE(played);
    EXPECT_FALSE(reportedForPlay);
    EXPECT_TRUE(resultUndefined);
    EXPECT_TRUE(reportedForCone);
}

TEST(SoundBuiltins, WithAudioOffEveryLegacyBuiltinReturnsAtOnce)
{
    RegisterOnce();
    ParseCommandLine("pondrel -noaudio");
    RuntimeErrorTrap trap;
    for (const char* name : {"sound_play", "sound_isplaying", "sound_3d_set_sound_cone"})
    {
        std::vector<ScriptValue> args = {Real(42)};
        if (std::string(name) == "sound_3d_set_sound_cone") args.resize(7, Real(0));
        EXPECT_TRUE(CallBuiltin(name, args).Is(ValueKind::Undefined)) << name;
    }
    EXPECT_FALSE(trap.Reported());
    CommandLine_Reset();
}

// Each of the legacy operations that do nothing else still looks its sound up: a sound that
// exists passes quietly, a missing one is reported.
TEST(SoundBuiltins, EachEmptyOperationLooksItsSoundUp)
{
    LegacyBuiltins f;
    ASSERT_GE(f.index, 0);
    RuntimeErrorTrap trap;
    for (const char* name :
         {"sound_effect_chorus", "sound_effect_compressor", "sound_effect_echo", "sound_effect_flanger",
          "sound_effect_gargle", "sound_effect_equalizer", "sound_effect_reverb", "sound_3d_set_sound_position",
          "sound_3d_set_sound_velocity", "sound_3d_set_sound_distance", "sound_3d_set_sound_cone"})
    {
        EXPECT_TRUE(CallBuiltin(name, {Real(f.index)}).Is(ValueKind::Undefined)) << name;
        EXPECT_FALSE(trap.Reported()) << name;
        CallBuiltin(name, {Real(f.index + 40)});
        EXPECT_TRUE(trap.Reported()) << name;
        EXPECT_NE(trap.LastReport().find("Sound does not exist."), std::string::npos) << name;
        trap.Next();
    }
}

TEST(SoundBuiltins, WithoutADriveTheCdBuiltinsAnswerNothingAndMciCommandAnswersEmpty)
{
    RegisterOnce();
    EXPECT_EQ(CallReal("cd_present", {}), 0.0);
    EXPECT_EQ(CallReal("cd_number", {}), 0.0);
    EXPECT_EQ(CallReal("cd_playing", {}), 0.0);
    EXPECT_EQ(CallReal("cd_track_position", {}), 0.0);
    EXPECT_TRUE(CallBuiltin("cd_play", {Real(1), Real(3)}).Is(ValueKind::Undefined));
    EXPECT_EQ(CallText("MCI_command", {Str("status cdaudio mode")}), "");
}

TEST(SoundBuiltins, TheCdBuiltinsDriveADiscThroughMediaCommands)
{
    FakeDriveScope drive;
    struct PlayCase
    {
        int first, last;
        const char* command; // null: nothing is played
    };
    for (const PlayCase& c :
         {PlayCase{2, 2, "play cdaudio from 2 to 3"}, PlayCase{3, 10, "play cdaudio from 3"},
          PlayCase{0, 4, "play cdaudio from 1 to 5"}, PlayCase{5, 4, nullptr}})
    {
        g_sent.clear();
        CallBuiltin("cd_play", {Real(c.first), Real(c.last)});
        auto it = std::find_if(g_sent.begin(), g_sent.end(),
                               [](const std::string& s) { return s.rfind("play cdaudio", 0) == 0; });
        if (c.command)
        {
            ASSERT_NE(it, g_sent.end()) << c.first << ".." << c.last;
            EXPECT_EQ(*it, c.command);
        }
        else
        {
            EXPECT_EQ(it, g_sent.end());
        }
    }
    EXPECT_EQ(CallReal("cd_paused", {}), 1.0); // stopped counts as paused
    EXPECT_EQ(CallReal("cd_playing", {}), 0.0);
    EXPECT_EQ(CallReal("cd_track", {}), 2.0);
    EXPECT_EQ(CallReal("cd_track_position", {}), 754000.0);
    EXPECT_EQ(CallReal("cd_number", {}), 10.0);
    g_sent.clear();
    EXPECT_EQ(CallReal("cd_track_length", {Real(0)}), 0.0);
    EXPECT_FALSE(drive.SentStatus());
    EXPECT_EQ(CallReal("cd_track_length", {Real(11)}), 0.0);
    g_replies["status cdaudio length track 3"] = "180000";
    EXPECT_EQ(CallReal("cd_track_length", {Real(3)}), 180000.0);
    g_sent.clear();
    CallBuiltin("cd_set_track_position", {Real(75000)});
    EXPECT_NE(std::find(g_sent.begin(), g_sent.end(), "seek cdaudio to 2:1:15"), g_sent.end());
    EXPECT_EQ(CallText("MCI_command", {Str("status cdaudio mode")}), "stopped");
    // The last track still has a length; the disc's length and position are read in milliseconds.
    g_replies["status cdaudio length track 10"] = "240000";
    EXPECT_EQ(CallReal("cd_track_length", {Real(10)}), 240000.0);
    g_replies["status cdaudio length wait"] = "2400000";
    EXPECT_EQ(CallReal("cd_length", {}), 2400000.0);
    g_replies["status cdaudio position"] = "754000";
    EXPECT_EQ(CallReal("cd_position", {}), 754000.0);
}

// The drive's mode gives the playing and paused answers and whether a new position plays or seeks;
// the other built-ins each send their one command to a drive with a disc.
TEST(SoundBuiltins, TheCdModeAndCommandBuiltinsSendTheirCommands)
{
    FakeDriveScope drive;
    struct ModeCase
    {
        const char* mode;
        double playing, paused;
        const char* setPosition;
    };
    for (const ModeCase& c : {ModeCase{"stopped", 0, 1, "seek cdaudio to 5000"},
                              ModeCase{"paused", 0, 1, "seek cdaudio to 5000"},
                              ModeCase{"playing", 1, 0, "play cdaudio from 5000"}})
    {
        g_replies["status cdaudio mode"] = c.mode;
        EXPECT_EQ(CallReal("cd_playing", {}), c.playing) << c.mode;
        EXPECT_EQ(CallReal("cd_paused", {}), c.paused) << c.mode;
        g_sent.clear();
        CallBuiltin("cd_set_position", {Real(5000)});
        EXPECT_NE(std::find(g_sent.begin(), g_sent.end(), c.setPosition), g_sent.end()) << c.mode;
    }
    struct CommandCase
    {
        const char* builtin;
        const char* command;
    };
    for (const CommandCase& c : {CommandCase{"cd_init", "close cdaudio"}, CommandCase{"cd_stop", "stop cdaudio"},
                                 CommandCase{"cd_pause", "pause cdaudio"},
                                 CommandCase{"cd_resume", "play cdaudio"},
                                 CommandCase{"cd_open_door", "set cdaudio door open"},
                                 CommandCase{"cd_close_door", "set cdaudio door closed"}})
    {
        g_sent.clear();
        CallBuiltin(c.builtin, {});
        EXPECT_NE(std::find(g_sent.begin(), g_sent.end(), c.command), g_sent.end()) << c.builtin;
    }
    // Without a current track a track position moves nothing.
    g_replies["status cdaudio position"] = "";
    g_sent.clear();
    CallBuiltin("cd_set_track_position", {Real(75000)});
    EXPECT_FALSE(std::any_of(g_sent.begin(), g_sent.end(), [](const std::string& s) {
        return s.rfind("seek", 0) == 0 || s.rfind("play", 0) == 0;
    }));
}

// The current track is the number in the first two characters of the position reply, even when
// the reply is shorter than a whole position; the minutes and seconds need their whole fields.
TEST(SoundBuiltins, TheCdTrackIsReadFromAPositionReplyOfAnyLength)
{
    FakeDriveScope drive;
    struct ShortReplyCase
    {
        const char* reply;
        double track, trackPosition;
    };
    for (const ShortReplyCase& c : {ShortReplyCase{"7", 7, 0}, ShortReplyCase{"12", 12, 0},
                                    ShortReplyCase{"03:02", 3, 120000},
                                    ShortReplyCase{"03:02:3", 3, 120000}, ShortReplyCase{"", 0, 0}})
    {
        g_replies["status cdaudio position"] = c.reply;
        EXPECT_EQ(CallReal("cd_track", {}), c.track) << '"' << c.reply << '"';
        EXPECT_EQ(CallReal("cd_track_position", {}), c.trackPosition) << '"' << c.reply << '"';
    }
}

TEST(SoundBuiltins, TheDebugViewShowsTheGainOfAVeryLoudSourceAsTheLargestInteger)
{
    struct Case
    {
        double globalVolume;
        const char* gainColumn;
    };
    const Case cases[] = {{0.5, "32768"}, {40000.0, "2147483647"}, {1e30, "2147483647"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.globalVolume);
        LegacyBuiltins f;
        ASSERT_GE(f.index, 0);
        CallBuiltin("sound_global_volume", {Real(c.globalVolume)});
        CallBuiltin("sound_play", {Real(f.index)});
        f.backend.Render(480); // one period applies the gain
        TextCanvas canvas;
        Audio_DrawDebug(&canvas);
        // The playing source is the only row; the gain follows four columns of "MMM" width.
        EXPECT_EQ(canvas.At(10.0f, 128.0f), std::to_string(f.Sample()->sources[0]));
        EXPECT_EQ(canvas.At(10.0f + 4 * 24.0f, 128.0f), c.gainColumn);
    }
}

TEST(SoundBuiltins, AMusicVolumePastTheIntegerRangeAsksTheMediaDeviceForTheNearestEnd)
{
    FakeDriveScope media;
    LegacyBuiltins f;
    TempFolder::Write(f.game.folder.Game() + "/theme.mp3", "music");
    const int32_t music = Sound_Add("theme.mp3", 1, true);
    ASSERT_GE(music, 0);
    CallBuiltin("sound_play", {Real(music)});
    struct Case
    {
        double volume;
        const char* command;
    };
    const Case cases[] = {{3.0, "setaudio MediaFile1 volume to 3000"},
                          {0.25, "setaudio MediaFile1 volume to 250"},
                          {1e7, "setaudio MediaFile1 volume to 2147483647"},
                          {-1e7, "setaudio MediaFile1 volume to -2147483648"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.volume);
        g_sent.clear();
        CallBuiltin("sound_volume", {Real(music), Real(c.volume)});
        SoundTick(); // a fade of one frame
        ASSERT_FALSE(g_sent.empty());
        EXPECT_EQ(g_sent.back(), c.command);
    }
    // The fade has ended: the next frame sends no volume.
    g_sent.clear();
    SoundTick();
    EXPECT_TRUE(std::none_of(g_sent.begin(), g_sent.end(),
                             [](const std::string& c) { return c.rfind("setaudio", 0) == 0; }));
}

namespace
{
// A media device that plays every file but refuses one setting command of the open alias.
std::string g_refusedMusicSetting;
std::vector<std::string> g_musicCommands;
uint32_t MediaRefusingOneSetting(const char* command, char* answer, uint32_t size)
{
    g_musicCommands.emplace_back(command);
    const std::string c = command;
    if (c == g_refusedMusicSetting) return 263;
    if (c.rfind("status", 0) == 0) std::snprintf(answer, size, "playing");
    return 0;
}
struct RefusingMediaScope
{
    RefusingMediaScope() { mci::SetHandler(MediaRefusingOneSetting); }
    ~RefusingMediaScope() { mci::SetHandler(nullptr); }
};
} // namespace

// A device that cannot take one of the settings sent after the open still plays the file: every
// command is sent in turn, the refused one is reported, and the volume follows the play. Before,
// the first refusal ended the sequence and the music never started.
TEST(SoundBuiltins, AMusicFileStillPlaysWhenTheDeviceRefusesOneOfItsSettings)
{
    RegisterOnce();
    RefusingMediaScope media;
    struct Case
    {
        const char* refused;
        const char* message;
    };
    const Case cases[] = {
        {"set MediaFile1 time format milliseconds",
         "error opening set file time format for theme.mp3 - media command failed (error 263)\n"},
        {"set MediaFile1 seek exactly on",
         "error opening set file seek exactly for theme.mp3 - media command failed (error 263)\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.refused);
        LegacyBuiltins f;
        TempFolder::Write(f.game.folder.Game() + "/theme.mp3", "music");
        const int32_t music = Sound_Add("theme.mp3", 1, true);
        ASSERT_GE(music, 0);
        g_refusedMusicSetting = c.refused;
        g_musicCommands.clear();
        CapturedConsole console;
        CallBuiltin("sound_play", {Real(music)});
        EXPECT_TRUE(console.Contains(c.message)) << console.Text();
        const std::vector<std::string> tail = {"play MediaFile1", "setaudio MediaFile1 volume to 1000"};
        ASSERT_GE(g_musicCommands.size(), tail.size());
        EXPECT_EQ(std::vector<std::string>(g_musicCommands.end() - 2, g_musicCommands.end()), tail);
    }
}
