// TBOpenAL: the engine's own mixer layer in the shape of OpenAL 1.1: one context with its
// listener, sources and buffers, the process-wide error code, and the WAV image reader.
#pragma once

#include "Files/Base/Thread.h"

#include <atomic>
#include <cstdint>

using ALenum = int32_t;
using ALint = int32_t;
using ALuint = uint32_t;
using ALsizei = int32_t;
using ALfloat = float;

// Errors.
constexpr ALenum AL_NO_ERROR = 0;
constexpr ALenum AL_INVALID_NAME = 0xA001;
constexpr ALenum AL_INVALID_ENUM = 0xA002;
constexpr ALenum AL_INVALID_VALUE = 0xA003;
constexpr ALenum AL_INVALID_OPERATION = 0xA004;

// Source and listener properties.
constexpr ALenum AL_SOURCE_RELATIVE = 0x202;
constexpr ALenum AL_CONE_INNER_ANGLE = 0x1001;
constexpr ALenum AL_CONE_OUTER_ANGLE = 0x1002;
constexpr ALenum AL_PITCH = 0x1003;
constexpr ALenum AL_POSITION = 0x1004;
constexpr ALenum AL_DIRECTION = 0x1005;
constexpr ALenum AL_VELOCITY = 0x1006;
constexpr ALenum AL_LOOPING = 0x1007;
constexpr ALenum AL_BUFFER = 0x1009;
constexpr ALenum AL_GAIN = 0x100A;
constexpr ALenum AL_MIN_GAIN = 0x100D;
constexpr ALenum AL_MAX_GAIN = 0x100E;
constexpr ALenum AL_ORIENTATION = 0x100F;
constexpr ALenum AL_SOURCE_STATE = 0x1010;
constexpr ALenum AL_INITIAL = 0x1011;
constexpr ALenum AL_PLAYING = 0x1012;
constexpr ALenum AL_PAUSED = 0x1013;
constexpr ALenum AL_STOPPED = 0x1014;
constexpr ALenum AL_BUFFERS_QUEUED = 0x1015;
constexpr ALenum AL_BUFFERS_PROCESSED = 0x1016;
constexpr ALenum AL_REFERENCE_DISTANCE = 0x1020;
constexpr ALenum AL_ROLLOFF_FACTOR = 0x1021;
constexpr ALenum AL_CONE_OUTER_GAIN = 0x1022;
constexpr ALenum AL_MAX_DISTANCE = 0x1023;
constexpr ALenum AL_SEC_OFFSET = 0x1024;
constexpr ALenum AL_SAMPLE_OFFSET = 0x1025;
constexpr ALenum AL_BYTE_OFFSET = 0x1026;
constexpr ALenum AL_SOURCE_TYPE = 0x1027;
constexpr ALenum AL_UNDETERMINED = 0x1030;
constexpr ALenum AL_DOPPLER_FACTOR = 0xC000;
constexpr ALenum AL_DISTANCE_MODEL = 0xD000;
// The layer's own source property: the source skips distance, cone, Doppler and panning.
constexpr ALenum AL_NO_SPATIALISATION = 0xE000;

// Distance models.
constexpr ALenum AL_NONE = 0;
constexpr ALenum AL_INVERSE_DISTANCE = 0xD001;
constexpr ALenum AL_INVERSE_DISTANCE_CLAMPED = 0xD002;
constexpr ALenum AL_LINEAR_DISTANCE = 0xD003;
constexpr ALenum AL_LINEAR_DISTANCE_CLAMPED = 0xD004;
constexpr ALenum AL_EXPONENT_DISTANCE = 0xD005;
constexpr ALenum AL_EXPONENT_DISTANCE_CLAMPED = 0xD006;

// Buffer properties.
constexpr ALenum AL_FREQUENCY = 0x2001;
constexpr ALenum AL_BITS = 0x2002;
constexpr ALenum AL_CHANNELS = 0x2003;
constexpr ALenum AL_SIZE = 0x2004;

// Formats: buffers take the mono and stereo ones; the multi-channel ones describe outputs.
constexpr ALenum AL_FORMAT_MONO8 = 0x1100;
constexpr ALenum AL_FORMAT_MONO16 = 0x1101;
constexpr ALenum AL_FORMAT_STEREO8 = 0x1102;
constexpr ALenum AL_FORMAT_STEREO16 = 0x1103;
constexpr ALenum AL_FORMAT_QUAD8 = 0x1204;
constexpr ALenum AL_FORMAT_QUAD16 = 0x1205;
constexpr ALenum AL_FORMAT_QUAD32 = 0x1206;
constexpr ALenum AL_FORMAT_51CHN8 = 0x120A;
constexpr ALenum AL_FORMAT_51CHN16 = 0x120B;
constexpr ALenum AL_FORMAT_51CHN32 = 0x120C;
constexpr ALenum AL_FORMAT_61CHN8 = 0x120D;
constexpr ALenum AL_FORMAT_61CHN16 = 0x120E;
constexpr ALenum AL_FORMAT_61CHN32 = 0x120F;
constexpr ALenum AL_FORMAT_71CHN8 = 0x1210;
constexpr ALenum AL_FORMAT_71CHN16 = 0x1211;
constexpr ALenum AL_FORMAT_71CHN32 = 0x1212;
constexpr ALenum AL_FORMAT_QUAD8_LOKI = 0x10004;
constexpr ALenum AL_FORMAT_QUAD16_LOKI = 0x10005;
constexpr ALenum AL_FORMAT_MONO_FLOAT32 = 0x10010;
constexpr ALenum AL_FORMAT_STEREO_FLOAT32 = 0x10011;
constexpr ALenum AL_FORMAT_MONO_DOUBLE_EXT = 0x10012;
constexpr ALenum AL_FORMAT_STEREO_DOUBLE_EXT = 0x10013;

// The lowest sample rate a buffer takes: below it the mixer's fixed-point step truncates to
// zero (or near it), and a voice on such a buffer would never reach its end.
constexpr int32_t TBOPENAL_MIN_FREQUENCY = 1000;

int32_t FormatBytesPerSample(ALenum format); // 0 for an unknown format
int32_t FormatChannels(ALenum format);       // 0 for an unknown format

struct SALBuffer
{
    SALBuffer* next = nullptr; // context buffer list
    SALBuffer* prev = nullptr;
    SALBuffer* queueNext = nullptr; // the queue of the source it sits on
    SALBuffer* queuePrev = nullptr;
    const uint8_t* data = nullptr; // PCM, owned only with the owns-data flag
    int32_t size = 0;
    ALenum format = 0;
    int32_t frequency = 0;
    int32_t frames = 0;
    uint32_t flags = 0; // bit 0: owns its data
    ALuint name = 0;
    char* debugName = nullptr;
};

constexpr int32_t AL_MAX_SLOTS = 9;

struct SALSource
{
    SALSource* next = nullptr;
    SALSource* prev = nullptr;
    SALBuffer* queueHead = nullptr;
    SALBuffer* queueTail = nullptr;
    int32_t buffersQueued = 0;
    int32_t buffersProcessed = 0;
    int32_t listenerMask = 1;
    ALuint name = 0;
    ALenum state = AL_INITIAL;
    uint8_t justStarted = 0;
    uint8_t noSpatialisation = 0;
    float previousGains[AL_MAX_SLOTS] = {};
    float previousPitchRatio = 1.0f;
    int64_t startTime = 0;
    int32_t startDelayFrames = 0;
    float pitch = 1.0f;
    float appliedGain = 1.0f;
    float targetGain = 1.0f;
    float coneOuterGain = 0.0f;
    float minGain = 0.0f;
    float maxGain = 1.0f;
    float coneInnerAngle = 360.0f;
    float coneOuterAngle = 360.0f;
    float referenceDistance = 1.0f;
    float maxDistance = 3.4028235e38f;
    float rolloffFactor = 1.0f;
    float position[3] = {};
    float velocity[3] = {};
    float direction[3] = {};
    uint8_t sourceRelative = 0;
    uint8_t looping = 0;
    ALenum distanceModel = AL_INVERSE_DISTANCE_CLAMPED;
    uint32_t samplePosition = 0;
    uint32_t fraction = 0; // 14-bit sub-frame part of the position
    float dopplerFactor = 1.0f;
    SALBuffer* currentBuffer = nullptr;
    ALenum sourceType = AL_UNDETERMINED;
    float pitchRatio = 1.0f; // the Doppler ratio of the period being mixed
};

struct ALCdevice_struct;

struct ALCcontext_struct
{
    ALenum distanceModel = AL_INVERSE_DISTANCE_CLAMPED;
    float listenerPosition[3] = {0, 0, 0};
    float listenerVelocity[3] = {0, 0, 0};
    float listenerUp[3] = {0, 1, 0};
    float listenerAt[3] = {0, 0, -1};
    float listenerGain = 1.0f;
    float dopplerFactor = 1.0f;
    float dopplerVelocity = 1.0f;
    float speedOfSound = 343.3f;
    int32_t currentListenerMask = 1;
    Mutex lock{"ALC"}; // re-entrant; held by every call here and by the mixer for a period
    SALSource* sourceHead = nullptr;
    SALSource* sourceTail = nullptr;
    ALuint nextSourceName = 1;
    SALSource* freeSources = nullptr; // singly linked through `next`
    SALBuffer* bufferHead = nullptr;
    SALBuffer* bufferTail = nullptr;
    ALuint nextBufferName = 1;
    ALCdevice_struct* device = nullptr;
};

// The context in use (null while the layer is closed).
ALCcontext_struct* alcGetCurrentContext();

// The audio engine's tick time in microseconds: alSourcePlay stores it as the start time.
// The per-frame audio service sets it each tick.
extern std::atomic<int64_t> g_AudioTickTime;

// Errors and context.
ALenum alGetError();
void alDistanceModel(ALenum model);
void alSetListenerMask(int32_t mask);
bool TBOpenAL_Open();
bool TBOpenAL_Close();
bool TBOpenAL_IsOpen();

// Sources.
void alGenSources(ALsizei n, ALuint* names);
void alDeleteSources(ALsizei n, const ALuint* names);
void alSourcef(ALuint name, ALenum param, ALfloat value);
void alSourcei(ALuint name, ALenum param, ALint value);
void alSource3f(ALuint name, ALenum param, ALfloat x, ALfloat y, ALfloat z);
void alGetSourcef(ALuint name, ALenum param, ALfloat* value);
void alGetSourcei(ALuint name, ALenum param, ALint* value);
void alSourcePlay(ALuint name);
void alSourcePause(ALuint name);
void alSourceStop(ALuint name);
void alSourceQueueBuffers(ALuint name, ALsizei n, const ALuint* buffers);
void alSourceUnqueueBuffers(ALuint name, ALsizei n, ALuint* buffers);
void alSourceListenerMask(ALuint name, int32_t mask);
// Sets the context's current listener mask and plays the source as one step under the context
// lock, so that no other thread's mask lands between the two (the source takes `mask`); with
// `thenPause` the source is paused in the same step, before any period mixes it.
void TBOpenAL_PlayWithMask(ALuint name, int32_t mask, bool thenPause = false);
// The source's AL_SOURCE_STATE; AL_INITIAL for a name that is no source.
inline ALint TBOpenAL_SourceState(ALuint name)
{
    ALint state = AL_INITIAL;
    alGetSourcei(name, AL_SOURCE_STATE, &state);
    return state;
}

// Buffers.
void alGenBuffers(ALsizei n, ALuint* names);
// A buffer that a source plays or holds queued is kept (AL_INVALID_OPERATION).
void alDeleteBuffers(ALsizei n, const ALuint* names);
bool alIsBuffer(ALuint name);
void alBufferData(ALuint name, ALenum format, const void* data, ALsizei size, ALsizei frequency);
void alBufferOwnsData(ALuint name);
void alBufferName(ALuint name, const char* text);
void alGetBufferi(ALuint name, ALenum param, ALint* value);

// Listener.
void alListenerf(ALenum param, ALfloat value);
void alListener3f(ALenum param, ALfloat x, ALfloat y, ALfloat z);
void alListenerfv(ALenum param, const ALfloat* values);

// WAV images held in memory; the buffer points into the image, which the caller keeps. An
// image whose sample rate is below the lowest a buffer takes is refused with a message.
ALuint WAV_LoadBuffer(const void* data, int64_t size);
ALuint WAV_MakeBuffer(const void* pcm, int32_t bytes, int32_t channels, int32_t bits, float frequency);

// Sets the layer's error code (for the devices, which report through it too).
void TBOpenAL_SetError(ALenum code);

// Look-ups for the mixer and devices; call with the context lock held.
SALSource* TBOpenAL_FindSource(ALCcontext_struct* context, ALuint name);
SALBuffer* TBOpenAL_FindBuffer(ALCcontext_struct* context, ALuint name);
