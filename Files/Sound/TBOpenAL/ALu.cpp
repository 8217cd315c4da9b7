// ALu: mixes the playing sources of the current context into one block of the output device.
#include "Files/Sound/TBOpenAL/ALu.h"

#include "Files/Base/Common.h"
#include "Files/Sound/TBOpenAL/ALCdevice.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

std::atomic<int64_t> g_ALuPreviousMixTime{0};

namespace
{
constexpr float kPi = 3.1415927f;

// Scratch blocks of the mixer thread; they only grow.
float* s_mixBuffer = nullptr;
size_t s_mixCapacity = 0; // bytes
float* s_sourceBuffer = nullptr;
size_t s_sourceCapacity = 0;

float* Reserve(float** block, size_t* capacity, size_t bytes)
{
    if (bytes > *capacity)
    {
        MemoryManager::Free(*block);
        *block = static_cast<float*>(MemoryManager::Alloc(bytes, MM_HERE, true));
        *capacity = bytes;
    }
    return *block;
}

class ContextHold
{
public:
    explicit ContextHold(ALCcontext_struct* context) : m_context(context) { m_context->lock.Lock(); }
    ~ContextHold() { m_context->lock.Unlock(); }
    ContextHold(const ContextHold&) = delete;
    ContextHold& operator=(const ContextHold&) = delete;

private:
    ALCcontext_struct* m_context;
};

// ---- vectors ----

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Normalise(float* v)
{
    const float length = std::sqrt(Dot(v, v));
    if (length > 0.0f)
    {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

void Cross(const float* a, const float* b, float* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Into listener space: (right . v, up . v, -at . v).
void ToListener(const float* right, const float* up, const float* at, const float* v, float* out)
{
    const float x = Dot(right, v), y = Dot(up, v), z = -Dot(at, v);
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

float Attenuation(const SALSource* source, float distance)
{
    const float ref = source->referenceDistance;
    const float max = source->maxDistance;
    const float rolloff = source->rolloffFactor;
    ALenum model = source->distanceModel;
    switch (model)
    {
    case AL_INVERSE_DISTANCE_CLAMPED:
    case AL_LINEAR_DISTANCE_CLAMPED:
    case AL_EXPONENT_DISTANCE_CLAMPED:
        if (ref > max)
            return 1.0f;
        distance = std::min(std::max(distance, ref), max);
        model -= 1; // the plain form of the same model
        break;
    default:
        break;
    }
    switch (model)
    {
    case AL_INVERSE_DISTANCE:
    {
        if (ref <= 0.0f)
            return 1.0f;
        const float den = ref + rolloff * (distance - ref);
        return den > 0.0f ? ref / den : 1.0f;
    }
    case AL_LINEAR_DISTANCE:
        if (max == ref)
            return 1.0f;
        return 1.0f - rolloff * (std::min(distance, max) - ref) / (max - ref);
    case AL_EXPONENT_DISTANCE:
        if (distance <= 0.0f || ref <= 0.0f)
            return 1.0f;
        return std::pow(distance / ref, -rolloff);
    default:
        return 1.0f;
    }
}

// ---- resampling ----

struct Unsigned8
{
    static float Read(const uint8_t* p) { return (static_cast<float>(*p) - 128.0f) / 128.0f; }
    static constexpr int32_t kBytes = 1;
};
struct Signed16
{
    static float Read(const uint8_t* p)
    {
        int16_t v;
        std::memcpy(&v, p, 2);
        return static_cast<float>(v) / 32768.0f;
    }
    static constexpr int32_t kBytes = 2;
};
struct Float32
{
    static float Read(const uint8_t* p)
    {
        float v;
        std::memcpy(&v, p, 4);
        return v;
    }
    static constexpr int32_t kBytes = 4;
};

// A buffer the mixer can read from: it has data and at least one frame.
bool Playable(const SALBuffer* buffer) { return buffer && buffer->data && buffer->frames > 0; }

// Moves a position that lies past its buffer's end onto the buffer that holds it: a looping
// source wraps within its buffer, any other continues on the next queued buffer. False when
// the data ends.
bool Settle(const SALSource* source, SALBuffer** buffer, uint32_t* pos)
{
    while (*pos >= static_cast<uint32_t>((*buffer)->frames))
    {
        if (source->looping)
        {
            *pos %= static_cast<uint32_t>((*buffer)->frames);
            return true;
        }
        SALBuffer* next = (*buffer)->queueNext;
        if (!Playable(next))
            return false;
        *pos -= static_cast<uint32_t>((*buffer)->frames);
        *buffer = next;
    }
    return true;
}

template <int Channels, typename Sample>
int32_t Resample(float* out, int32_t frames, SALBuffer* buffer, SALSource* source, ALCdevice_struct* device)
{
    if (!Playable(buffer))
        return 0;
    constexpr int32_t frameBytes = Channels * Sample::kBytes;
    const uint32_t step = ALu_Step(source, device);
    uint32_t pos = source->samplePosition;
    uint32_t fraction = source->fraction;
    if (!Settle(source, &buffer, &pos))
        return 0;

    // The frame after the last one is the buffer's first for a looping source once the
    // position has moved in this block; at the block's first frame it is the frame itself.
    float cur[Channels], next[Channels];
    auto load = [&](bool moved) {
        const uint8_t* frame = buffer->data + static_cast<size_t>(pos) * frameBytes;
        const uint8_t* following = nullptr;
        if (pos + 1 < static_cast<uint32_t>(buffer->frames))
            following = frame + frameBytes;
        else if (moved && source->looping)
            following = buffer->data;
        for (int c = 0; c < Channels; ++c)
        {
            cur[c] = Sample::Read(frame + c * Sample::kBytes);
            next[c] = following ? Sample::Read(following + c * Sample::kBytes) : cur[c];
        }
    };
    load(false);
    for (int32_t i = 0; i < frames; ++i)
    {
        const float t = static_cast<float>(fraction) / 16384.0f;
        for (int c = 0; c < Channels; ++c)
            out[i * Channels + c] = (1.0f - t) * cur[c] + t * next[c];
        fraction += step;
        const uint32_t moved = fraction >> 14;
        fraction &= 0x3FFF;
        if (moved == 0)
            continue;
        pos += moved;
        if (!Settle(source, &buffer, &pos))
            return i + 1;
        load(true);
    }
    return frames;
}

ALuResampler FindResampler(int32_t channels, int32_t bytes)
{
    struct Entry
    {
        int32_t channels, bytes;
        ALuResampler resampler;
    };
    static const Entry kTable[] = {
        {1, 1, ALu_ResampleMono8},   {1, 2, ALu_ResampleMono16},   {1, 4, ALu_ResampleMonoFloat},
        {2, 1, ALu_ResampleStereo8}, {2, 2, ALu_ResampleStereo16}, {2, 4, ALu_ResampleStereoFloat},
    };
    for (const Entry& entry : kTable)
        if (entry.channels == channels && entry.bytes == bytes)
            return entry.resampler;
    return nullptr;
}

void WriteOutput(const ALCdevice_struct* device, const float* mix, void* output, int32_t frames)
{
    const size_t samples = static_cast<size_t>(frames) * static_cast<size_t>(device->outputChannels);
    switch (FormatBytesPerSample(device->format))
    {
    case 2:
    {
        auto* out = static_cast<int16_t*>(output);
        for (size_t i = 0; i < samples; ++i)
        {
            float v = mix[i] * 32768.0f;
            v = v < -32768.0f ? -32768.0f : v > 32767.0f ? 32767.0f : v;
            out[i] = v == v ? static_cast<int16_t>(v) : 0;
        }
        break;
    }
    case 4:
    {
        // NaN (a silent sample times an infinite gain) goes out as silence, as in 16 bits.
        auto* out = static_cast<float*>(output);
        for (size_t i = 0; i < samples; ++i)
            out[i] = mix[i] == mix[i] ? mix[i] : 0.0f;
        break;
    }
    default:
        break; // 8-bit outputs are never opened; nothing is written for them
    }
}
} // namespace

int32_t ALu_ResampleMono8(float* o, int32_t f, SALBuffer* b, SALSource* s, ALCdevice_struct* d)
{
    return Resample<1, Unsigned8>(o, f, b, s, d);
}
int32_t ALu_ResampleMono16(float* o, int32_t f, SALBuffer* b, SALSource* s, ALCdevice_struct* d)
{
    return Resample<1, Signed16>(o, f, b, s, d);
}
int32_t ALu_ResampleMonoFloat(float* o, int32_t f, SALBuffer* b, SALSource* s, ALCdevice_struct* d)
{
    return Resample<1, Float32>(o, f, b, s, d);
}
int32_t ALu_ResampleStereo8(float* o, int32_t f, SALBuffer* b, SALSource* s, ALCdevice_struct* d)
{
    return Resample<2, Unsigned8>(o, f, b, s, d);
}
int32_t ALu_ResampleStereo16(float* o, int32_t f, SALBuffer* b, SALSource* s, ALCdevice_struct* d)
{
    return Resample<2, Signed16>(o, f, b, s, d);
}
int32_t ALu_ResampleStereoFloat(float* o, int32_t f, SALBuffer* b, SALSource* s, ALCdevice_struct* d)
{
    return Resample<2, Float32>(o, f, b, s, d);
}

uint32_t ALu_Step(const SALSource* source, const ALCdevice_struct* device)
{
    const SALBuffer* buffer = source->currentBuffer;
    if (!buffer || device->frequency <= 0)
        return 0;
    const float step = source->pitchRatio * source->pitch * static_cast<float>(buffer->frequency) /
                       static_cast<float>(device->frequency) * 16384.0f;
    // A step past a million frames per output frame (or NaN, or negative) is not meaningful;
    // it is limited so that the fixed-point sums cannot overflow.
    if (!(step > 0.0f))
        return 0;
    if (step >= 1073741824.0f)
        return 1073741824u;
    return static_cast<uint32_t>(step);
}

float ALu_StereoWeight(int32_t outputChannels, int32_t sourceChannel, int32_t slot)
{
    const bool left = sourceChannel == 0;
    switch (outputChannels)
    {
    case 1:
        return 0.5f;
    case 2:
        return slot == (left ? 0 : 1) ? 1.0f : 0.0f;
    case 4:
        return (left ? (slot == 0 || slot == 2) : (slot == 1 || slot == 3)) ? 1.0f : 0.0f;
    case 6:
        if (slot == 2 || slot == 3)
            return 0.5f;
        return (left ? (slot == 0 || slot == 4) : (slot == 1 || slot == 5)) ? 1.0f : 0.0f;
    case 7:
        // 6.1: each side reaches its front and side speakers; centre, LFE and back centre
        // take half of each.
        if (slot == 2 || slot == 3 || slot == 6)
            return 0.5f;
        return (left ? (slot == 0 || slot == 4) : (slot == 1 || slot == 5)) ? 1.0f : 0.0f;
    case 8:
        if (slot == 2 || slot == 3)
            return 0.5f;
        return (left ? (slot == 0 || slot == 4 || slot == 6) : (slot == 1 || slot == 5 || slot == 7)) ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

void ALu_ApplyGains(int32_t sourceChannels, const float* source, int32_t outputChannels, float* output,
                    const float* previousGains, const float* newGains, int32_t rampLength, int32_t count)
{
    for (int32_t i = 0; i < sourceChannels; ++i)
    {
        for (int32_t j = 0; j < outputChannels; ++j)
        {
            const float w = sourceChannels == 1 ? 1.0f : ALu_StereoWeight(outputChannels, i, j);
            const float g0 = previousGains[j] * w;
            const float g1 = newGains[j] * w;
            const float step = rampLength > 0 ? (g1 - g0) / static_cast<float>(rampLength) : 0.0f;
            float g = g1;
            int32_t k = 0;
            if (std::fabs(step) > 1.1920929e-7f)
            {
                g = g0;
                const int32_t ramp = std::min(rampLength, count);
                for (; k < ramp; ++k)
                {
                    output[k * outputChannels + j] += g * source[k * sourceChannels + i];
                    g += step;
                }
                g = g1;
            }
            if (std::fabs(g) > 0.001f)
                for (; k < count; ++k)
                    output[k * outputChannels + j] += g * source[k * sourceChannels + i];
        }
    }
}

void ALu_CalcSourceParams(SALSource* source, ALCcontext_struct* context, ALCdevice_struct* device, float gain,
                          float params[10])
{
    const float D = source->dopplerFactor * context->dopplerFactor;

    float position[3], direction[3], velocity[3], listenerVelocity[3] = {0, 0, 0};
    if (!source->sourceRelative)
    {
        float at[3] = {context->listenerAt[0], context->listenerAt[1], context->listenerAt[2]};
        float up[3] = {context->listenerUp[0], context->listenerUp[1], context->listenerUp[2]};
        Normalise(at);
        Normalise(up);
        float right[3];
        Cross(at, up, right);
        Normalise(right);
        float d[3];
        for (int i = 0; i < 3; ++i)
            d[i] = source->position[i] - context->listenerPosition[i];
        ToListener(right, up, at, d, position);
        ToListener(right, up, at, source->direction, direction);
        ToListener(right, up, at, source->velocity, velocity);
        ToListener(right, up, at, context->listenerVelocity, listenerVelocity);
    }
    else
    {
        for (int i = 0; i < 3; ++i)
        {
            position[i] = source->position[i];
            direction[i] = source->direction[i];
            velocity[i] = source->velocity[i];
        }
    }

    float toListener[3] = {-position[0], -position[1], -position[2]};
    Normalise(toListener);
    Normalise(direction);
    const float distance = std::sqrt(Dot(position, position));

    const float A = Attenuation(source, distance);

    float C = 1.0f;
    const float cosine = std::min(1.0f, std::max(-1.0f, Dot(toListener, direction)));
    const float angle = std::acos(cosine) * 180.0f / kPi;
    const float inner = source->coneInnerAngle, outer = source->coneOuterAngle;
    if (inner <= angle && angle <= outer)
        C = outer > inner ? 1.0f + (source->coneOuterGain - 1.0f) * (angle - inner) / (outer - inner) : 1.0f;
    else if (angle > outer)
        C = source->coneOuterGain;

    float G = C * A * gain;
    G = std::min(G, source->maxGain);
    G = std::max(G, source->minGain);
    G *= context->listenerGain;

    for (int i = 0; i < 10; ++i)
        params[i] = 0.0f;
    const int32_t slots = std::min(device->outputChannels, AL_MAX_SLOTS);
    if (source->noSpatialisation)
    {
        for (int32_t i = 0; i < slots; ++i)
            params[i] = G;
        params[9] = 1.0f;
        return;
    }

    float ratio = 1.0f;
    if (D != 0.0f)
    {
        const float SS = context->speedOfSound * context->dopplerVelocity;
        const float limit = SS / D - 1.0f;
        const float vs = std::min(std::max(Dot(velocity, toListener), -limit), limit);
        const float vl = std::min(std::max(Dot(listenerVelocity, toListener), -limit), limit);
        ratio = (SS - D * vl) / (SS - D * vs);
        // A position or velocity that is not a number (or an infinite position) gives no
        // direction to the listener and so no ratio: the source keeps its own pitch, since a
        // step of 0 would hold it at its position for ever.
        if (ratio != ratio) ratio = 1.0f;
    }
    params[9] = ratio;

    const float L = std::max(distance, source->referenceDistance);
    float x = position[0], z = position[2];
    if (L > 0.0f)
    {
        x /= L;
        z /= L;
    }
    const float re = -z, im = x;
    int32_t pos = 0;
    const float sum = std::fabs(re) + std::fabs(im);
    if (sum > 0.0f)
    {
        // A place infinitely far both ahead (or behind) and to the side has a share that is not
        // a number (infinity over infinity): it counts as 0, the share of a place straight
        // ahead or behind, so that the position stays one of the table's rows.
        const float share = 128.0f * std::fabs(im) / sum + 0.5f;
        pos = share == share ? static_cast<int32_t>(share) : 0;
    }
    if (re < 0.0f)
        pos = 256 - pos;
    if (im < 0.0f)
        pos = 512 - pos;
    pos %= 512;
    const float DG = std::sqrt(x * x + z * z);
    const float AG = slots > 0 ? (1.0f - DG) / std::sqrt(static_cast<float>(slots)) : 0.0f;
    for (int32_t i = 0; i < slots; ++i)
    {
        const int32_t speaker = device->speakerMap[i];
        params[i] = speaker == LFE ? G : (device->panning[pos][speaker] * DG + AG) * G;
    }
}

void ALu_Mix(ALCdevice_struct* device, void* output, int32_t frames)
{
    ALCcontext_struct* context = alcGetCurrentContext();
    if (!context || !device || frames <= 0)
        return;
    ContextHold hold(context);

    auto collected = [device](const SALSource* source) {
        return source->state == AL_PLAYING && source->currentBuffer &&
               (source->listenerMask & device->listenerMask) != 0;
    };
    int32_t widest = 1;
    for (SALSource* source = context->sourceHead; source; source = source->next)
        if (collected(source))
            widest = std::max(widest, FormatChannels(source->currentBuffer->format));

    const int32_t outChannels = device->outputChannels;
    float* mix = Reserve(&s_mixBuffer, &s_mixCapacity,
                         static_cast<size_t>(frames) * static_cast<size_t>(std::max(outChannels, 1)) * sizeof(float));
    float* scratch = Reserve(&s_sourceBuffer, &s_sourceCapacity,
                             static_cast<size_t>(frames) * static_cast<size_t>(widest) * sizeof(float));
    std::memset(mix, 0, static_cast<size_t>(frames) * static_cast<size_t>(std::max(outChannels, 1)) * sizeof(float));

    const int64_t previousMix = g_ALuPreviousMixTime.load(std::memory_order_relaxed);
    for (SALSource* source = context->sourceHead; source; source = source->next)
    {
        if (!collected(source))
            continue;
        SALBuffer* buffer = source->currentBuffer;

        int32_t offset = 0;
        int32_t count = frames;
        source->startDelayFrames = 0;
        if (source->samplePosition == 0 && previousMix > 0)
        {
            // Only a start after the previous mix delays the source; the product is taken in
            // double so that a far-off start time or an absurd rate cannot overflow.
            const double span = static_cast<double>(source->startTime - previousMix);
            const double frames64 = span > 0 ? span * static_cast<double>(buffer->frequency) / 1000000.0 : 0.0;
            const int64_t delay = frames64 < static_cast<double>(frames) ? static_cast<int64_t>(frames64) : frames;
            if (delay > 0 && delay < frames)
            {
                offset = static_cast<int32_t>(delay);
                count = frames - offset;
                source->startDelayFrames = count;
            }
        }

        const bool justStarted = source->justStarted != 0;
        if (justStarted)
        {
            source->appliedGain = source->targetGain;
            float first[10];
            ALu_CalcSourceParams(source, context, device, source->targetGain, first);
            std::memcpy(source->previousGains, first, sizeof source->previousGains);
            source->justStarted = 0;
        }
        float params[10];
        ALu_CalcSourceParams(source, context, device, source->targetGain, params);

        const int32_t channels = FormatChannels(buffer->format);
        const int32_t bytes = FormatBytesPerSample(buffer->format);
        ALuResampler resampler = FindResampler(channels, bytes);
        if (!resampler)
        {
            DebugConsole->Printf("no mixing function for %d source channels %d source bytes\n", channels, bytes);
            continue;
        }
        source->pitchRatio = params[9];
        const int32_t produced = resampler(scratch, count, buffer, source, device);
        ALu_ApplyGains(channels, scratch, outChannels, mix + static_cast<size_t>(offset) * outChannels,
                       source->previousGains, params, justStarted ? 0 : count, std::min(produced, count));
        std::memcpy(source->previousGains, params, sizeof source->previousGains);
        source->previousPitchRatio = params[9];
        source->appliedGain = source->targetGain;
    }

    if (output)
        WriteOutput(device, mix, output, frames);
    g_ALuPreviousMixTime.store(Timing_Time(), std::memory_order_relaxed);
}

void ALu_Advance(ALCdevice_struct* device, int32_t frames)
{
    ALCcontext_struct* context = alcGetCurrentContext();
    if (!context || !device || frames <= 0)
        return;
    ContextHold hold(context);
    for (SALSource* source = context->sourceHead; source; source = source->next)
    {
        if (source->state != AL_PLAYING || !source->currentBuffer)
            continue;
        const int64_t n = source->startDelayFrames > 0 ? source->startDelayFrames : frames;
        const uint64_t fraction = source->fraction + static_cast<uint64_t>(n) * ALu_Step(source, device);
        uint64_t pos = source->samplePosition + (fraction >> 14);
        source->fraction = static_cast<uint32_t>(fraction & 0x3FFF);

        while (source->currentBuffer && pos >= static_cast<uint64_t>(std::max(source->currentBuffer->frames, 0)))
        {
            SALBuffer* buffer = source->currentBuffer;
            if (source->looping && buffer->frames > 0)
            {
                pos %= static_cast<uint64_t>(buffer->frames);
                break;
            }
            if (source->queueHead && buffer->queueNext)
            {
                pos -= static_cast<uint64_t>(std::max(buffer->frames, 0));
                source->buffersProcessed++;
                source->currentBuffer = buffer->queueNext;
                continue;
            }
            if (source->queueHead)
            {
                source->buffersProcessed++;
                source->currentBuffer = nullptr;
            }
            pos = 0;
            source->state = AL_STOPPED;
            break;
        }
        source->samplePosition = static_cast<uint32_t>(std::min<uint64_t>(pos, 0xFFFFFFFFu));
    }
}
