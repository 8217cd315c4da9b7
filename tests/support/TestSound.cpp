// TestSound: a game with sounds loaded into the newer sound system on the loopback device.
#include "tests/support/TestSound.h"

#include "Files/IO/Async_Requests.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Main.h"
#include "tests/support/TestFiles.h"

std::vector<uint8_t> TestSound_Wav(int32_t frames, int32_t channels, int32_t rate, int16_t value)
{
    // One sample is made per frame and channel, so 480 stereo frames become 960 values, all equal
    // to `value`.
    return GameData_MakeWav(std::vector<int16_t>(static_cast<size_t>(frames * channels), value), channels, rate);
}

std::vector<uint8_t> TestSound_ReadFile(const std::string& path)
{
    return TempFolder::ReadBytes(path);
}

GameDataDescription TestSound_Describe()
{
    GameDataDescription d = TestGameData::Describe();
    d.writeOptions = true;
    // Or-ing in bit 2 (value 4) keeps whatever other option flags the base description already
    // has.
    d.options.flags |= 1ull << 2; // the newer sound system
    return d;
}

int32_t TestSound_Add(GameDataDescription* d, const std::string& name, int32_t kind, std::vector<uint8_t> data,
                      float volume)
{
    GDSound sound;
    sound.name = name;
    sound.kind = kind;
    // The kind picks only the file name's extension, .ogg from 102 up and .wav below; the bytes in
    // `data` are stored as given, so the caller must match them to the kind.
    sound.fileName = name + (kind >= 102 ? ".ogg" : ".wav");
    sound.volume = volume;
    // Taken before the push below, so the size is the index the new entry will get: with two
    // entries present, the sound refers to entry 2.
    sound.audioIndex = static_cast<int32_t>(d->audio.size());
    d->audio.push_back(GDAudio{true, std::move(data)});
    d->sounds.push_back(sound);
    return static_cast<int32_t>(d->sounds.size()) - 1;
}

// With a step of 0 the clock moves only when Tick advances it.
SoundGame::SoundGame() { clock.SetStep(0); }

SoundGame::~SoundGame()
{
    // The destructor's body runs before the members are destroyed, so the loopback device and the
    // loaded game still exist while the sound system shuts down.
    Audio_Shutdown();
    Audio_EmittersFree();
    HttpRequests_DropAll(); // the playback events its queues posted
    // This global outlives the fixture; clearing it keeps the choice of sound system from carrying
    // over to the next test in the process.
    NewAudioOption = false;
}

bool SoundGame::Load(const GameDataDescription& d)
{
    // Refused data returns before the sound system is started, yet the destructor still runs its
    // whole shutdown.
    if (!game.Load(GameData_Write(d))) return false;
    Audio_Init();
    Audio_PrepareSounds();
    return true;
}

void SoundGame::Tick(int64_t advance)
{
    // The clock moves first, so the tick already sees the new time.
    clock.Advance(advance);
    Audio_Tick();
}

namespace
{
SALSource* SourceOfVoice(int32_t voiceId)
{
    // Stays null when no voice has the id, which callers see as a missing source.
    CAudioVoice* voice = nullptr;
    for (int32_t i = 0; i < g_AudioVoices.length; ++i)
        if (g_AudioVoices.elements[i]->voiceId == voiceId) voice = g_AudioVoices.elements[i];
    if (!voice) return nullptr;
    return TBOpenAL_FindSource(alcGetCurrentContext(), Audio_VoiceSource(voice));
}

// A field of the voice's source, read under the context's lock: the stream workers and the
// mixer write sources from their own threads.
template <typename T, typename Read> T ReadSource(int32_t voiceId, T missing, Read read)
{
    ALCcontext_struct* context = alcGetCurrentContext();
    if (!context) return missing;
    // The lookup and the read share one lock, and the value is copied out before unlocking; `read`
    // should therefore return a plain value, not a pointer into the source.
    context->lock.Lock();
    SALSource* source = SourceOfVoice(voiceId);
    const T value = source ? read(*source) : missing;
    context->lock.Unlock();
    return value;
}
} // namespace

ALint SoundGame::SourceState(int32_t voiceId)
{
    // No OpenAL source state is negative, so -1 can only mean that there is no context, voice or
    // source.
    return ReadSource<ALint>(voiceId, -1, [](const SALSource& s) { return s.state; });
}

float SoundGame::SourceGain(int32_t voiceId)
{
    return ReadSource<float>(voiceId, -1.0f, [](const SALSource& s) { return s.targetGain; });
}

float SoundGame::SourcePitch(int32_t voiceId)
{
    return ReadSource<float>(voiceId, -1.0f, [](const SALSource& s) { return s.pitch; });
}

int32_t SoundGame::SourceListenerMask(int32_t voiceId)
{
    return ReadSource<int32_t>(voiceId, -1, [](const SALSource& s) { return s.listenerMask; });
}
