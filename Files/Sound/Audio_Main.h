// Audio_Main: the sound system game code drives: the sound tables and their id spaces, the
// voices bound to mixer sources with their allocation and stealing rule, playback, stops,
// pauses, gain fades, pitch, track positions and lengths, and the per-frame service.
#pragma once

#include "Files/Platform/cARRAY_CLASS.h"
#include "Files/Sound/TBOpenAL/TBOpenAL.h"

#include <atomic>
#include <cstdint>
#include <string>

// Set from the game options: the newer audio layer reads the sound chunks instead of the
// legacy one. Kept from one game to the next (the option reset leaves it); start-up clears it
// when audio is off.
extern bool NewAudioOption;

struct CAudioVoice;
struct CAudioEmitter;

// One playable sound: a game-data asset, a buffer sound, a play queue or a stream.
struct CSound
{
    CSound() = default;
    ~CSound();
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    std::string fileName; // assets: the file name from the game data; streams: the Ogg path
    float gain = 1.0f;
    float pitch = 1.0f;
    const uint8_t* embeddedData = nullptr; // the audio-data entry: u32 byte count, then the bytes
    uint32_t embeddedSize = 0;             // bytes after the count word (checked against the file)
    int32_t bufferIndex = 0;               // buffer sounds: the byte buffer the data came from
    uint64_t bufferSerial = 0;             // buffer sounds: that byte buffer's serial number
    int32_t audioDataIndex = 0;            // assets: entry number in the audio-data list
    int32_t mixerBuffer = -1;              // mixer buffer of the decoded PCM
    float fadeStartGain = 0.0f;
    float fadeTargetGain = 0.0f;
    int64_t fadeStartTime = 0;
    int64_t fadeEndTime = 0; // 0: no fade running
    uint8_t streamed = 0;
    uint8_t compressed = 0;
    uint8_t decompressOnLoad = 0;
    uint8_t destroyed = 0;
    const uint8_t* compressedData = nullptr;
    int32_t compressedLength = 0;
    std::string streamPath; // resolved full path of a streamed file ("" until resolved)
    float length = 0.0f;    // seconds; -1 not yet known for assets
    int32_t sampleRate = 0;
    int32_t channels = 1;
    int64_t totalFrames = 0;
    float startOffset = 0.0f;
    int32_t group = 0;
    int32_t queueDataType = 0;
    int32_t queueChannelKind = 0;
    CAudioVoice* queueVoice = nullptr;
    uint8_t isQueue = 0;
    // The streaming layer found no sound in the data (cut short or damaged) and said so: it
    // says it once per sound, whichever worker plays it.
    std::atomic<bool> silentReported{false};

    // Streamed or compressed: the streaming layer plays it.
    bool DecodedOnPlay() const { return streamed != 0 || compressed != 0; }
    // Prepares the playable data when the sound belongs to the group (or groups do not exist).
    void LoadData(int32_t group);
    // Frees the mixer buffer the sound made (when the mixer still knows it).
    void Release();
};

// One playing instance, bound for life to the mixer source of its own index.
struct CAudioVoice
{
    uint8_t looping = 0;
    uint8_t active = 0;
    int32_t stopCountdown = 0; // 1..3 while a soft stop runs
    uint8_t streamedVoice = 0;
    uint8_t stopped = 0;
    int32_t sourceIndex = -1;
    int32_t voiceId = 0;
    int32_t soundId = 0;
    float priority = 1.0f;
    float pitch = 1.0f;
    float gain = 1.0f;
    int32_t streamChannel = -1;
    int32_t listenerMask = 1;
    float fadeStartGain = 0.0f;
    float fadeTargetGain = 0.0f;
    int64_t fadeStartTime = 0;
    int64_t fadeEndTime = 0;
    CAudioEmitter* emitter = nullptr;
};

// Id spaces.
constexpr int32_t AUDIO_BUFFER_SOUND_BASE = 100000;
constexpr int32_t AUDIO_QUEUE_BASE = 200000;
constexpr int32_t AUDIO_STREAM_BASE = 300000;
constexpr int32_t AUDIO_VOICE_BASE = 400000;

// The sound tables (owning) and the asset names, index for index with the assets.
extern cARRAY_CLASS<CSound*> g_AudioAssets;
extern cARRAY_CLASS<char*> g_AudioAssetNames;
extern cARRAY_CLASS<CSound*> g_AudioBufferSounds;
extern cARRAY_CLASS<CSound*> g_AudioQueues;
extern cARRAY_CLASS<CSound*> g_AudioStreams;
// The voices; only grows, one record at a time, up to the voice limit.
extern cARRAY_CLASS<CAudioVoice*> g_AudioVoices;
// One mixer source name per voice index (g_AudioSourceCount of them).
extern ALuint* g_AudioSources;
extern int32_t g_AudioSourceCount;
extern int32_t g_AudioVoiceLimit;
extern int32_t g_AudioNextVoiceId;
extern int32_t g_AudioDefaultListenerMask;
extern int32_t g_AudioFalloffModel;
// Microsecond time taken at the start of each tick.
extern int64_t g_AudioNow;

// Both switches: audio is on and the game chose this system.
bool Audio_IsActive();

CSound* Audio_GetSound(int32_t id);
bool Audio_IsQueueId(int32_t id);
bool Audio_IsStreamId(int32_t id);
CAudioVoice* Audio_FindVoiceById(int32_t voiceId);
CAudioVoice* Audio_FindQueueVoice(int32_t soundId);
CAudioVoice* Audio_AllocVoice(int32_t soundId, double priority);
// Sets up a voice for a new play of sound id: a new voice id, the sound, looping, priority,
// full gain and no fade or soft stop under way.
void Audio_InitVoiceForPlay(CAudioVoice* voice, int32_t soundId, int32_t loops, double priority);
// The mixer source of a voice (0 when it has none).
ALuint Audio_VoiceSource(const CAudioVoice* voice);

// The sound a play of soundId starts, or null after the console line that says why not: then
// *refused is what the play gives back, 0 for no such sound and groupNotLoaded for a sound
// whose audio group is not loaded.
CSound* Audio_SoundForPlay(int32_t soundId, int32_t groupNotLoaded, int32_t* refused);
// Gives a sound without a stream path the bundle path of its file, when that file exists.
void Audio_FindStreamPath(CSound* sound);

int32_t Audio_PlaySound(int32_t soundId, double priority, int32_t loops);
int32_t Audio_PlaySoundAt(int32_t soundId, double x, double y, double z, double falloffReference,
                          double falloffMaximum, double falloffFactor, int32_t loops, double priority);
bool Audio_StartVoice(CSound* sound, CAudioVoice* voice);
void Audio_StopVoice(CAudioVoice* voice, bool immediate);
void Audio_ReleaseVoice(CAudioVoice* voice);
// Takes the sound's buffer off the sources of the free voices that last played it, so that the
// buffer can be deleted.
void Audio_UnbindFreeVoices(const CSound* sound);
// Unqueues the buffers a queue's voice has finished (play queues come with buffer sounds).
void Audio_UnqueueProcessed(CAudioVoice* voice, int32_t queueId, bool shutdown);

void Audio_StopSound(int32_t id);
void Audio_StopAll();
void Audio_PauseSound(int32_t id);
void Audio_PauseAll();
void Audio_ResumeSound(int32_t id);
void Audio_ResumeAll();
// A voice plays: active, its sound resolves, and decoded on play or playing or paused.
bool Audio_VoicePlays(CAudioVoice* voice);
bool Audio_IsPlaying(int32_t id);
bool Audio_IsPaused(int32_t id);
bool Audio_Exists(int32_t id);
int32_t Audio_GetType(int32_t id);

void Audio_SoundGain(int32_t id, float gain, int32_t milliseconds);
float Audio_GetGain(int32_t id);
void Audio_SoundPitch(int32_t id, float pitch);
float Audio_GetPitch(int32_t id);
float Audio_GetTrackPosition(int32_t id);
void Audio_SetTrackPosition(int32_t id, float seconds);
float Audio_GetLength(int32_t id);

const char* Audio_GetName(int32_t id);
const char* Audio_GetAssetName(int32_t index); // null outside the table or for an empty slot
int32_t Audio_GetAssetCount();
// The index of the last audio asset with that name, or -1.
int32_t Audio_FindByName(const char* name);

// Reads the mixer error; non-zero prints "OpenAL error: %d (%s)\n" (or without a label).
ALenum Audio_CheckError(const char* label);

// Once per frame from the sound tick.
void Audio_Tick();

// ---- Loading and start-up ----------------------------------------------------------------

class SoundHardware;

// The sound chunk ("SOND"): the asset table and the names. False (with a message) for a
// malformed chunk.
bool Audio_Load(const uint8_t* chunk, uint32_t size);
// The audio-data chunk ("AUDO") of a group: binds that group's sounds to their entries.
// `file` is the whole file holding the chunk (offsets count from its start).
bool Audio_WAVs(const uint8_t* chunk, uint32_t size, const uint8_t* file, size_t fileSize, int32_t group);
void Audio_PrepareSounds();
// Stops every voice and frees the audio groups and the sound records and names that the sound
// chunk made: they
// read their file names and embedded data from the game image, so they go when it goes (a
// later game without sound chunks starts with none).
void Audio_ReleaseSounds();
void Audio_Init(SoundHardware* hardware = nullptr);
void Audio_CreateSources(int32_t count);
void Audio_SetChannelCount(int32_t count);
void Audio_Shutdown();
void Audio_QueueSystemStatus();
