// TestSound: a game with sounds loaded through the game-data loader into the newer sound
// system, started on the loopback audio device with the fake clock.
#pragma once

#include "tests/support/TestAudio.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestPaths.h"

#include <string>
#include <vector>

// A WAV entry of `frames` frames of a constant sample (16-bit).
std::vector<uint8_t> TestSound_Wav(int32_t frames, int32_t channels = 1, int32_t rate = 48000, int16_t value = 8000);
// The bytes of a file, and of a committed fixture under tests/fixtures/audio (the test
// program knows the source folder).
std::vector<uint8_t> TestSound_ReadFile(const std::string& path);
#ifdef PONDREL_SOURCE_DIR
inline std::string TestSound_FixturePath(const std::string& name)
{
    return std::string(PONDREL_SOURCE_DIR) + "/tests/fixtures/audio/" + name;
}
inline std::vector<uint8_t> TestSound_Fixture(const std::string& name)
{
    return TestSound_ReadFile(TestSound_FixturePath(name));
}
#endif

// The description of a game whose options choose the newer sound system.
GameDataDescription TestSound_Describe();
// Adds a sound named `name` of `kind` with its own audio entry; returns the sound's index.
int32_t TestSound_Add(GameDataDescription* d, const std::string& name, int32_t kind, std::vector<uint8_t> data,
                      float volume = 1.0f);

// While alive: the loopback device is open, the clock is fake (0 at start, no step), the
// console is captured, and Load() has read the game, started the sound system and prepared
// the sounds the way start-up does. The destructor shuts the sound system down.
class SoundGame
{
public:
    SoundGame();
    ~SoundGame();
    SoundGame(const SoundGame&) = delete;
    SoundGame& operator=(const SoundGame&) = delete;

    // False when the game data was refused.
    bool Load(const GameDataDescription& d);
    // Runs one audio tick after moving the clock by the microseconds.
    void Tick(int64_t advance = 16667);
    // The mixer state of a voice's source (voice id).
    ALint SourceState(int32_t voiceId);
    float SourceGain(int32_t voiceId);
    float SourcePitch(int32_t voiceId);
    int32_t SourceListenerMask(int32_t voiceId);

    TestClock clock;
    LoopbackAudio audio;
    TestCode code;
    CapturedConsole console;
    TestGameData game;
};
