// Audio_Ogg: Ogg Vorbis sounds over the integer Vorbis decoder: whole-sound decoding into a
// mixer buffer, and streaming of compressed and file sounds on their voices' sources by four
// "OggThread" workers that keep two 16 KB buffers queued per voice.
#pragma once

#include "Files/Base/Thread.h"
#include "Files/Platform/cARRAY_CLASS.h"
#include "Files/Sound/TBOpenAL/TBOpenAL.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

#include <tremor/ivorbisfile.h>

struct CSound;
struct CAudioVoice;
struct AudioDebugCanvas;

constexpr int32_t OGG_BUFFER_BYTES = 16384;

// Command byte bits of a channel.
constexpr uint8_t OGG_CMD_PLAY = 0x01;
constexpr uint8_t OGG_CMD_LOOP = 0x02;
constexpr uint8_t OGG_CMD_STOP = 0x08;
constexpr uint8_t OGG_CMD_SEEK = 0x10;

// One stream: a decoder over a sound's Ogg data and two mixer buffers fed to one source.
struct SOggChannel
{
    SOggChannel() = default;
    ~SOggChannel();
    SOggChannel(const SOggChannel&) = delete;
    SOggChannel& operator=(const SOggChannel&) = delete;

    // Makes the two mixer buffers and the 32 KB PCM block for a voice's source.
    bool Init(ALuint sourceName, int32_t voice);
    // Makes only the 32 KB PCM block: a sync group's channel, which feeds no source itself.
    bool InitUnbound();

    OggVorbis_File decoder{};
    bool decoderOpen = false;
    FILE* file = nullptr;     // open file of a streamed sound (closed with the decoder)
    int64_t fileSize = 0;
    int32_t streamChannels = 0;
    int32_t streamRate = 0;
    uint8_t* pcm = nullptr;   // two 16 KB halves
    int32_t half = 0;         // the half filled next
    ALuint buffers[2] = {0, 0};
    bool buffersMade = false;
    ALuint source = 0;
    int32_t voiceIndex = -1;
    CSound* current = nullptr;
    CSound* pending = nullptr;
    uint64_t readPosition = 0; // in the compressed data of a memory sound
    int32_t state = 0;         // 0 idle, 1 playing once, 2 playing looped, 3 data ended
    std::atomic<uint8_t> active{0};
    uint8_t command = 0;
    int32_t listenerMask = 1;
    // A pause asked for while the play was still waiting for the worker: the worker pauses
    // the source in the step that starts it. Guarded by the worker's lock.
    uint8_t pauseRequested = 0;
    std::atomic<int32_t> refillCount{0};
    int32_t seekMs = 0;
    std::atomic<float> seekSeconds{0.0f};
    float gain = 1.0f;
    int64_t totalFrames = INT64_MAX;
};

// One worker: its channels serve voices first, first + T, first + 2T, ...
struct SOggThread
{
    SOggThread() = default;
    ~SOggThread();
    SOggThread(const SOggThread&) = delete;
    SOggThread& operator=(const SOggThread&) = delete;

    // Builds n channels for voices k, k + T, ... and starts the thread; false when the voices
    // exceed the sources or the thread could not start.
    bool Create(int32_t k, int32_t T, int32_t n);
    void PlayChannel(int32_t channel, CSound* sound, bool loop, float seek, int32_t mask);
    // Appends a message to the error text (thread side).
    void AddError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Asks the thread to stop, waits for it and frees the channels.
    void Stop();

    char errorText[2048] = {};
    bool hasError = false;
    std::atomic<uint8_t> stopRequest{0};
    bool created = false;
    SOggChannel* channels = nullptr;
    int32_t channelCount = 0;
    int32_t firstVoice = 0;
    uint8_t* snapshot = nullptr;
    Mutex lock{"OggMutex"};
    Thread thread;
    std::atomic<uint8_t> running{0};
};

// A sync group: several Ogg sounds decoded in lock step by one "Ogg Sync Thread", summed
// with their gains into one 16 KB block at a time and fed to one mixer source with two
// queued buffers. Every sound plays at the group's position modulo its own length. The
// worker's fields serve it as they serve a worker: channels, snapshot, error text, the
// "OggMutex", the thread and its running and stop flags.
struct SOggSyncGroup : SOggThread
{
    static constexpr int32_t BLOCK_ALLOCATION = 32895; // two 16 KB blocks, 128-byte aligned inside

    SOggSyncGroup() = default;
    ~SOggSyncGroup();

    // Builds `capacity` unbound channels and the blocks (false when the blocks cannot be had).
    bool Prepare(int32_t capacity, bool looping);
    // Prepare, then the source and its two buffers, and starts
    // the thread; false (with "Error %d creating ogg thread\n") when the thread did not start.
    bool Create(int32_t groupIndex, int32_t capacity, bool looping);
    // Adds a sound in the next slot (reported even past the capacity, where it is refused).
    void AddSound(int32_t* slot, CSound* sound, bool loop, float seek, int32_t mask);
    // Adds bytes / 2 samples into the block being filled, the gain ramping linearly from
    // `from` to `to` across them, each sum truncated and held to -32767..32767.
    void MixBlock(const int16_t* samples, int32_t bytes, float from, float to);
    // Asks the thread to stop and waits for it (the error text stays for the caller).
    void Stop();
    // The block being filled.
    int16_t* Block(int32_t which) { return reinterpret_cast<int16_t*>(blocks[which]); }

    int32_t index = 0;
    int32_t added = 0;
    std::atomic<uint8_t> finished{0};
    uint8_t commandStop = 0, commandPlay = 0, commandPause = 0, commandResume = 0; // under the lock
    uint8_t loop = 0;
    uint8_t playing = 0; // the playing state the engine sees (main thread only)
    // Under the lock: set as the thread takes a play, cleared once a stop, a failed start or
    // the thread's end means it reads none of its channels' sounds until the next play.
    uint8_t streaming = 0;
    std::atomic<int64_t> syncPosition{0};
    int64_t sampleCounter = 0;
    std::atomic<int32_t> fails{0};
    int32_t openCount = 0; // the channels the thread opened for the play
    uint8_t* allocation = nullptr;
    uint8_t* blocks[2] = {nullptr, nullptr};
    ALuint buffers[2] = {0, 0};
    ALuint source = 0;
    int32_t fillIndex = 0;
    std::atomic<int32_t> sourceStarted{0}; // the group source has been started once
};

// The group thread's steps: opening the first n channels (each mixing its first block into
// the block being filled; false when a stream cannot be opened), mixing the next block of
// every audible channel at the group's sample counter modulo its length, and one channel's
// decode and mix (the bytes decoded).
bool OggSync_OpenChannels(SOggSyncGroup* group, int32_t n);
void OggSync_StepChannels(SOggSyncGroup* group, int32_t n);
int32_t OggSync_FillChannel(SOggSyncGroup* group, SOggChannel* channel, bool loop);

class COggAudio
{
public:
    COggAudio() = default;
    ~COggAudio();
    COggAudio(const COggAudio&) = delete;
    COggAudio& operator=(const COggAudio&) = delete;

    void SetThreadCount(int32_t threads, int32_t voices);
    // The channel index, or -1 when a streamed sound's file is not found or its worker could
    // not start (0 when a sync group that does not exist is named).
    int32_t PlaySound(int32_t voice, CSound* sound, bool loop, float seekSeconds, int32_t mask, int32_t group);
    void StopVoice(int32_t voice);
    void SeekVoice(int32_t voice, float seconds);
    void PauseVoice(int32_t voice);
    void ResumeVoice(int32_t voice);
    // A pause is waiting for the voice's play to start (the source is paused as it starts).
    bool IsPausePending(int32_t voice);
    // With group -1 the voice's worker channel (null when the worker never started); else the
    // channel of that sync group whose voice index is the given one.
    SOggChannel* FindChannel(int32_t voice, int32_t group);
    // Resolves a streamed sound's path and probes its length, rate and channels.
    void ResolveStreamFile(CSound* sound);
    void Tick(cARRAY_CLASS<CAudioVoice*>& voices);
    void Shutdown();

    // Sync groups: the number is the slot in the group table (a freed slot is used first).
    int32_t CreateSyncGroup(bool loop);
    void DestroySyncGroup(int32_t group);
    void PlaySyncGroup(int32_t group);
    void StopSyncGroup(int32_t group);
    void PauseSyncGroup(int32_t group);
    void ResumeSyncGroup(int32_t group);
    bool IsSyncGroupPlaying(int32_t group);
    double GetSyncGroupPosition(int32_t group);
    void SetSyncDebug(int32_t group);
    // A group that is playing, or has a play waiting, holds a sound of the audio group: its
    // thread reads that sound's data, which must stay while it does.
    bool SyncGroupsHoldAudioGroup(int32_t audioGroup);
    // A streaming worker's channel is active on the sound, or has it waiting to play: the
    // worker reads the sound's data until it has taken its channel's stop or next play.
    bool WorkersHoldSound(const CSound* sound);
    // The sync-group view (null draws on the overlay).
    void DrawSyncDebug(AudioDebugCanvas* canvas = nullptr);
    // The group in a slot (null for none).
    SOggSyncGroup* SyncGroup(int32_t group);

    // The worker of a voice (null before SetThreadCount).
    SOggThread* WorkerFor(int32_t voice);

private:
    // Starts the worker of a voice when it is not running; false when it cannot be made.
    bool EnsureWorker(int32_t voice);

    // Prints the group's error text and frees it (its thread already ended or stopped).
    void FreeSyncGroup(int32_t group);
    // Prints and clears the thread-side messages of every group, and frees the groups that
    // finished because their streams could not be opened.
    void TickSyncGroups();

    SOggThread** m_workers = nullptr;
    SOggSyncGroup** m_groups = nullptr;
    int32_t m_groupSlots = 0;
    int32_t m_groupCount = 0; // high-water count of the table
    int32_t m_debugGroup = -1;
    int32_t m_workerCount = 0;
    int32_t m_voicesPerWorker = 0;
    int32_t m_voices = 0;
};

extern COggAudio g_OggAudio;

// Decodes a compressed sound whole into a new mixer buffer (the caller marks it as owning
// its block); 0 on failure.
ALuint DecompressOgg(CSound* sound);
// The same in the given number of parts decoded at once (0: by the sound's length; long
// sounds use up to four).
ALuint DecompressOggInParts(CSound* sound, int32_t parts);
// Fills the sound's length, rate, channels and total frames from its Ogg data or file.
void OggStream_ProbeSound(CSound* sound);

// Channel operations (run on the worker; exposed for the checks of their block sizes).
bool OggChannel_Open(SOggChannel* channel, SOggThread* owner);
int32_t OggChannel_FillBuffer(SOggChannel* channel, ALuint buffer, bool loop, SOggThread* owner);
// Decodes up to 16 KB (whole frames) into the channel's next half; *out names the half.
int32_t OggChannel_Decode(SOggChannel* channel, bool loop, SOggThread* owner, char** out);
void OggChannel_Close(SOggChannel* channel);
