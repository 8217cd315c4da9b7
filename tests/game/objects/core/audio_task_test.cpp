// The sound manager in the stand-in's test stage: the request channels and their cooldowns,
// the hit channel's many-hits effect, channel 18's delayed restart, the ambient loops, the
// slow-motion pitch, and the music's fades, switches and time-stop pause over real streams.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/shapes/SoundRequests.h"
#include "tests/support/TestHudStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Drives the sound manager from outside and reads back what it asked of the audio built-ins. A
// test sets a request variable on audio_task, or a track name in the global music_play, then steps
// and compares the frames of the recorded calls. A request made now is handled in the next step,
// hence the many uses of Frame() + 1. Music tests must call ProvideTrack before StartTrack, since
// the manager opens real files from the save area.
class AudioTaskStage : public TestHudStage
{
  protected:
    void SetUp() override
    {
        BootHud({"audio_play_sound", "audio_sound_gain", "audio_stop_sound", "audio_sound_pitch",
                 "audio_create_stream", "audio_destroy_stream", "audio_pause_sound", "audio_resume_sound"});
    }

    double Audio(const char* variable) { return harness.Get("audio_task", variable).real; }
    void SetAudio(const char* variable, const GameHarnessValue& value) { harness.Set("audio_task", variable, value); }

    // A track the streams find: the test tone as "data/<track>.ogg" in the save area.
    void ProvideTrack(const std::string& track)
    {
        const std::string folder = harness.SaveArea() + "data/";
        // Neither an existing folder nor an existing file is an error here: the copy overwrites,
        // so a track can be provided again.
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::string(PONDREL_SOURCE_DIR) + "/tests/fixtures/audio/tone_mono.ogg",
                                   folder + track + ".ogg", std::filesystem::copy_options::overwrite_existing);
    }
    // Asks for the track and runs until it has started (the stream made and played).
    void StartTrack(const std::string& track)
    {
        harness.SetGlobal("music_play", track);
        // music_temp takes the new name when the old music has faded out and the switch is made,
        // so it marks the end of the wait. A start from full volume takes ten steps, well inside
        // the limit of 20.
        ASSERT_TRUE(harness.RunUntil([&] { return harness.GetGlobal("music_temp") == GameHarnessValue(track); },
                                     20, "the track " + track));
    }
    // The number of the stream last made, or -1 after a track that could not be opened. It is not
    // cleared when a fade destroys the stream, so a positive value does not prove that music is
    // playing.
    double Stream() { return GlobalReal("bgm_v"); }
    std::vector<std::string> StreamFiles()
    {
        // Lists the file names asked for, including those that gave no stream.
        std::vector<std::string> files;
        for (const GameHarnessCall& call : harness.Calls("audio_create_stream"))
            files.push_back(call.args[0].text);
        return files;
    }
};

TEST_F(AudioTaskStage, AChannelPlaysAtOnceAndThenEveryCooldownPlusOneStep)
{
    struct
    {
        const char* flag;
        double sound;
        // Steps from one play to the next under constant requests: a cooldown of 8 gives a period
        // of 9.
        int64_t period;
    } const channels[] = {{"loop_audio_15", 16, 9}, {"loop_audio_40", 36, 4}};
    for (const auto& c : channels)
    {
        SCOPED_TRACE(c.flag);
        harness.ClearCalls();
        // Two requests in consecutive steps: one play.
        const int64_t first = harness.Frame() + 1;
        SetAudio(c.flag, 1);
        Step();
        SetAudio(c.flag, 1);
        Step();
        EXPECT_EQ(FramesWith("audio_play_sound", c.sound), std::vector<int64_t>{first});
        // 12 steps outlast the longer period of 9, so the channel is idle again when the steady
        // requests begin.
        Step(12);
        // A request every step.
        harness.ClearCalls();
        const int64_t start = harness.Frame() + 1;
        // Three periods hold exactly three plays. For a period of 9, the 27 requests cover start
        // to start + 26 and play at +0, +9 and +18; a fourth play would fall at +27, after the
        // loop.
        for (int i = 0; i < 3 * static_cast<int>(c.period); ++i)
        {
            SetAudio(c.flag, 1);
            Step();
        }
        EXPECT_EQ(FramesWith("audio_play_sound", c.sound),
                  (std::vector<int64_t>{start, start + c.period, start + 2 * c.period}));
        Step(12);
    }
}

TEST_F(AudioTaskStage, SixCountedHitsInOneStepPlayTheManyHitsEffect)
{
    // 6 is the smallest count that brings the many-hits effect, 5 the largest that does not, and 1
    // the plain case.
    for (const int hits : {6, 5, 1})
    {
        SCOPED_TRACE(hits);
        harness.ClearCalls();
        for (int i = 0; i < hits; ++i)
            Game_RequestSound(VAR_loop_audio_03, GameSoundHit::Counted);
        // All the hits are requested before this one step, so the manager sees them as a single
        // group.
        Step();
        EXPECT_EQ(FramesWith("audio_play_sound", 5).size(), hits >= 6 ? 1u : 0u);
        EXPECT_EQ(FramesWith("audio_play_sound", 4).size(), hits >= 6 ? 0u : 1u);
        EXPECT_EQ(Audio("audio_03_overlap"), 0);
        // Hits while the channel is busy neither play nor count.
        for (int i = 0; i < 6; ++i)
            Game_RequestSound(VAR_loop_audio_03, GameSoundHit::Counted);
        Step();
        EXPECT_EQ(Audio("audio_03_overlap"), 0);
        // The record was not cleared after the first group, so a total of 1 means that the second
        // group added no play of either sound.
        EXPECT_EQ(FramesWith("audio_play_sound", 5).size() + FramesWith("audio_play_sound", 4).size(), 1u);
        // Lets the cooldown run out; otherwise the next round's hits would meet a busy channel.
        Step(10);
    }
    // A request that is not counted plays the single hit.
    harness.ClearCalls();
    Game_RequestSound(VAR_loop_audio_03);
    Step();
    EXPECT_EQ(FramesWith("audio_play_sound", 4).size(), 1u);
}

TEST_F(AudioTaskStage, ChannelEighteenPlaysAtOnceFirstAndLaterAfterARandomDelayAtHalfGain)
{
    const int64_t first = harness.Frame() + 1;
    SetAudio("loop_audio_18", 1);
    Step();
    EXPECT_EQ(FramesWith("audio_play_sound", 20), std::vector<int64_t>{first});
    ASSERT_EQ(CallsWith("audio_sound_gain", 20).size(), 1u);
    // The arguments are the sound, the level and the fade time, so the gain of 0.5 applies at
    // once.
    EXPECT_EQ(CallsWith("audio_sound_gain", 20)[0].args[1], GameHarnessValue(0.5));
    EXPECT_EQ(CallsWith("audio_sound_gain", 20)[0].args[2], GameHarnessValue(0));
    Step(5);
    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE(round);
        // The count left after a play holds the next delay as a negative number. It has to be read
        // before the new request, because the expected frame is worked out from it.
        const double count = Audio("loop_audio_18_count");
        EXPECT_GE(count, -8);
        EXPECT_LE(count, 0);
        EXPECT_EQ(count, static_cast<double>(static_cast<int>(count)));
        harness.ClearCalls();
        const int64_t asked = harness.Frame() + 1;
        SetAudio("loop_audio_18", 1);
        // The longest delay, 8, plays in the ninth step, so 9 steps catch any allowed delay. A
        // count of -3 plays 3 steps after the step that takes the request.
        Step(9);
        const std::vector<int64_t> played = FramesWith("audio_play_sound", 20);
        ASSERT_EQ(played.size(), 1u);
        EXPECT_EQ(played[0] - asked, static_cast<int64_t>(-count));
        Step(6);
    }
}

TEST_F(AudioTaskStage, AnAmbientLoopRaisedOnceSoundsAHundredStepsFadingThenStops)
{
    SetAudio("volume_1018", 100);
    const int64_t start = harness.Frame() + 1;
    // 100 steps sound and the 101st stops the loop.
    Step(101);
    const std::vector<GameHarnessCall> plays = CallsWith("audio_play_sound", 123);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].frame, start);
    EXPECT_EQ(plays[0].args[2], GameHarnessValue(1)) << "looped";
    const std::vector<GameHarnessCall> gains = CallsWith("audio_sound_gain", 123);
    ASSERT_EQ(gains.size(), 100u);
    // The gain falls by 0.01 a step, from 1.0 at index 0 to 0.01 at index 99. The tolerance
    // absorbs rounding in the repeated subtraction.
    for (size_t i = 0; i < gains.size(); ++i)
        EXPECT_NEAR(gains[i].args[1].real, 1.0 - 0.01 * static_cast<double>(i), 1e-9) << i;
    const std::vector<int64_t> stops = FramesWith("audio_stop_sound", 123);
    // The record may hold stops from before the loop was raised. What matters is that none falls
    // in the 100 sounding steps, from start to start + 99.
    EXPECT_TRUE(std::all_of(stops.begin(), stops.end(), [&](int64_t f) { return f < start || f >= start + 100; }));
    EXPECT_EQ(stops.back(), start + 100);
    EXPECT_EQ(Audio("volume_audio_1018"), 0);
}

TEST_F(AudioTaskStage, SlowMotionHalvesTheElevenEffectsAndWithoutAPlayerThePitchesStay)
{
    const std::vector<double> sounds{76, 2, 4, 16, 18, 124, 40, 83, 9, 3, 135};
    for (const double slow : {1.0, 0.0})
    {
        SetPlayer("slow", slow);
        harness.ClearCalls();
        Step();
        std::vector<double> pitched;
        for (const GameHarnessCall& call : harness.Calls("audio_sound_pitch"))
        {
            pitched.push_back(call.args[0].real);
            EXPECT_EQ(call.args[1].real, slow ? 0.5 : 1.0);
        }
        // Comparing whole lists checks the order too, and that each effect is pitched exactly once
        // in the step, also when slow is 0 and the pitch returns to 1.
        EXPECT_EQ(pitched, sounds) << slow;
    }
    // The player gone (with its overlay, its companion, the HUD and the camera, which read it).
    for (const char* object : {"player_vision", "player_under", "gauge", "scroll", "player"})
        harness.Destroy(harness.FirstInstance(object));
    harness.ClearCalls();
    Step(3);
    EXPECT_TRUE(harness.Calls("audio_sound_pitch").empty());
}

TEST_F(AudioTaskStage, TheFirstTrackStartsInTheTenthStepAtItsLoudness)
{
    struct
    {
        const char* track;
        double factor;
    } const tracks[] = {{"bgm01", 0.9}, {"ivent07", 1.2}, {"bgm00", 0.6}};
    for (const auto& t : tracks)
        ProvideTrack(t.track);
    const int64_t asked = harness.Frame() + 1;
    harness.SetGlobal("music_play", "bgm01");
    Step(9);
    EXPECT_TRUE(harness.Calls("audio_create_stream").empty());
    // The volume has to reach 0 before the switch. Nine steps leave 10, and the tenth makes the
    // stream and puts the volume back to 100 for the new track.
    EXPECT_NEAR(GlobalReal("music_volume"), 10, 1e-9);
    Step();
    ASSERT_EQ(StreamFiles(), std::vector<std::string>{"data/bgm01.ogg"});
    EXPECT_EQ(harness.Calls("audio_create_stream")[0].frame, asked + 9);
    // Tells a real stream number from both -1 and 0.
    EXPECT_GT(Stream(), 0.5);
    EXPECT_EQ(harness.GetGlobal("music_temp"), GameHarnessValue("bgm01"));
    EXPECT_EQ(GlobalReal("music_volume"), 100);
    const std::vector<GameHarnessCall> plays = CallsWith("audio_play_sound", Stream());
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].args[1], GameHarnessValue(10000));
    EXPECT_EQ(plays[0].args[2], GameHarnessValue(1));
    EXPECT_EQ(Audio("loop_stop_fix"), 1);
    for (const auto& t : tracks)
    {
        SCOPED_TRACE(t.track);
        // bgm01 is already playing from the first half of the test; the other two are switched to
        // in turn.
        if (std::string(t.track) != "bgm01") StartTrack(t.track);
        harness.ClearCalls();
        Step();
        EXPECT_EQ(Audio("system_volume"), t.factor);
        const std::vector<GameHarnessCall> gains = CallsWith("audio_sound_gain", Stream());
        ASSERT_EQ(gains.size(), 1u);
        // With music_volume at 100 the gain is the track's own factor, for example 0.9 for bgm01.
        EXPECT_NEAR(gains[0].args[1].real, t.factor, 1e-9);
    }
    // Asking for the track in effect neither restarts nor fades it.
    harness.ClearCalls();
    SetAudio("not_loop", 1);
    // bgm00 came last in the table, so it is the track in effect.
    harness.SetGlobal("music_play", "bgm00");
    Step(3);
    EXPECT_TRUE(harness.Calls("audio_create_stream").empty());
    EXPECT_TRUE(CallsWith("audio_play_sound", Stream()).empty());
    EXPECT_EQ(GlobalReal("music_volume"), 100);
    EXPECT_EQ(Audio("not_loop"), 1) << "kept for the next switch";
}

TEST_F(AudioTaskStage, FadeCommandsSilenceTheMusicAndATrackAskedThenStartsAtOnce)
{
    for (const char* track : {"bgm02", "bgm03"})
        ProvideTrack(track);
    StartTrack("bgm02");
    const double stream = Stream();
    harness.ClearCalls();
    // A digit in place of a track name is a fade command. This one takes 20 off the volume each
    // step, so silence comes in the fifth step.
    harness.SetGlobal("music_play", "4");
    for (const double volume : {80.0, 60.0, 40.0, 20.0})
    {
        Step();
        EXPECT_NEAR(GlobalReal("music_volume"), volume, 1e-9);
        // The old name stays in effect until the music is silent, and only then does music_temp
        // take the command.
        EXPECT_EQ(harness.GetGlobal("music_temp"), GameHarnessValue("bgm02"));
    }
    Step();
    EXPECT_LE(GlobalReal("music_volume"), 1e-9);
    EXPECT_EQ(harness.GetGlobal("music_temp"), GameHarnessValue("4"));
    EXPECT_EQ(FramesWith("audio_stop_sound", stream), std::vector<int64_t>{harness.Frame()});
    EXPECT_EQ(FramesWith("audio_destroy_stream", stream), std::vector<int64_t>{harness.Frame()});
    EXPECT_EQ(Stream(), stream) << "the destroyed stream's number stays";
    EXPECT_TRUE(StreamFiles().empty()) << "no stream named 4";
    EXPECT_EQ(Audio("loop_stop_fix"), 0);
    Step(3);
    // Since bgm_v still holds the old number, this makes sure that the manager does not try to
    // play the destroyed stream.
    EXPECT_TRUE(CallsWith("audio_play_sound", stream).empty());

    // Silenced: a track starts in the step that asks for it.
    harness.ClearCalls();
    harness.SetGlobal("music_play", "bgm03");
    // The volume is already 0 after the fade command, so there is nothing to fade and one step is
    // enough, against ten from full volume.
    Step();
    EXPECT_EQ(StreamFiles(), std::vector<std::string>{"data/bgm03.ogg"});
    EXPECT_EQ(harness.GetGlobal("music_temp"), GameHarnessValue("bgm03"));

    // The slowest fade takes 400 steps.
    harness.SetGlobal("music_play", "0");
    // One step short of the full fade bgm03 must still be in effect; the 400th step hands over to
    // the command.
    Step(399);
    EXPECT_EQ(harness.GetGlobal("music_temp"), GameHarnessValue("bgm03"));
    Step();
    EXPECT_EQ(harness.GetGlobal("music_temp"), GameHarnessValue("0"));
}

TEST_F(AudioTaskStage, TheTimeStopPausesATrackButNotABossTrack)
{
    for (const char* track : {"bgm03", "boss03"})
        ProvideTrack(track);
    StartTrack("bgm03");
    const double stream = Stream();
    harness.ClearCalls();
    SetAudio("bgm_pause", 1);
    Step(3);
    // A paused voice still counts as playing, so the pause is asked again every step.
    EXPECT_EQ(FramesWith("audio_pause_sound", stream).size(), 3u);
    EXPECT_EQ(harness.Call("audio_is_paused", {stream}).real, 1);
    // Clearing the flag resumes the track in the next step, and it also lets boss03 start below
    // with no pause in force.
    SetAudio("bgm_pause", 0);
    Step();
    EXPECT_EQ(FramesWith("audio_resume_sound", stream), std::vector<int64_t>{harness.Frame()});
    EXPECT_EQ(harness.Call("audio_is_paused", {stream}).real, 0);
    EXPECT_EQ(harness.Call("audio_is_playing", {stream}).real, 1);

    StartTrack("boss03");
    harness.ClearCalls();
    SetAudio("bgm_pause", 1);
    Step(3);
    // The empty list is the real proof here, because a paused voice would pass the playing check
    // below as well.
    EXPECT_TRUE(harness.Calls("audio_pause_sound").empty());
    EXPECT_EQ(harness.Call("audio_is_playing", {Stream()}).real, 1);
}

TEST_F(AudioTaskStage, AMissingTrackIsTriedOnceAndNothingPlaysIt)
{
    struct
    {
        std::string track;
    } const cases[] = {{"bgm05"}, {""}, {std::string(300, 'x') + "/../;:"}}; // "" follows a track
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.track.size());
        // Remembers where the output stands, so that only text printed during this case is
        // searched.
        const size_t before = harness.Output().size();
        harness.ClearCalls();
        harness.SetGlobal("music_play", c.track);
        // The first track's start took ten steps, so 30 leave plenty in which a second try would
        // show up in the record.
        Step(30);
        EXPECT_EQ(StreamFiles(), std::vector<std::string>{"data/" + c.track + ".ogg"});
        EXPECT_EQ(Stream(), -1);
        // The name is taken over although no stream was made. The request then counts as met, and
        // the file is not asked for again.
        EXPECT_EQ(harness.GetGlobal("music_temp"), GameHarnessValue(c.track));
        EXPECT_EQ(GlobalReal("music_volume"), 100);
        EXPECT_TRUE(CallsWith("audio_play_sound", -1).empty());
        const std::string output = harness.Output().substr(before);
        EXPECT_EQ(output.find("soundid -1"), std::string::npos) << output;
    }
}

// A game restarted in place (game_restart) boots with no music held: the stream of the track
// that played goes with the first run's sound manager.
TEST_F(AudioTaskStage, AGameRestartDestroysTheStreamOfTheTrackThatPlayed)
{
    ProvideTrack("bgm01");
    // A failed ASSERT inside StartTrack only leaves that helper; this wrapper ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(StartTrack("bgm01"));
    // Copied now because the restart resets bgm_v to -1, and the old number is needed to ask about
    // the sound afterwards.
    const double stream = Stream();
    ASSERT_EQ(harness.Call("audio_is_playing", {stream}).real, 1);
    // Shows that the length is not -1 while the stream exists, which gives the -1 at the end its
    // meaning.
    ASSERT_NE(harness.Call("audio_sound_length", {stream}).real, -1);
    harness.Call("game_restart");
    ASSERT_TRUE(harness.RunUntilRoom("boot_quick", 5));
    ASSERT_TRUE(harness.RunUntilRoom(STAGE_ROOM, 120));
    EXPECT_EQ(Stream(), -1);
    // The id names no sound any more (its record goes once the streaming threads let it go,
    // which no step waits for).
    EXPECT_EQ(harness.Call("audio_sound_length", {stream}).real, -1) << "no longer a sound";
}
} // namespace
#endif
