// TBOpenAL: the context, its listener, sources and buffers, the error code and WAV images.
#include "Files/Sound/TBOpenAL/TBOpenAL.h"

#include "Files/Sound/TBOpenAL/ALCdevice.h"
#include "Files/Sound/TBOpenAL/ALu.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"

#include <cmath>
#include <cstring>
#include <utility>

// Keeps the one audio context and carries out the calls that act on its sources, buffers and
// listener. A call that reads or changes a named source or buffer holds the context's lock, finds
// the record by walking a linked list, checks its arguments and only then stores them. Failures go
// into a single shared error code that alGetError reads and clears. TBOpenAL_Open must come first,
// since without a context the calls have nothing to act on. WAV images are parsed at the end and
// become buffers through the same public calls.
std::atomic<int64_t> g_AudioTickTime{0};

namespace
{
// One code for all threads: a newer failure replaces an unread older one.
std::atomic<ALenum> s_error{AL_NO_ERROR};
// Stored with release and loaded with acquire order, so a thread that sees the pointer also sees
// the context's fields as they were set before publication.
std::atomic<ALCcontext_struct*> s_context{nullptr};
bool s_open = false;

void SetError(ALenum code) { s_error.store(code, std::memory_order_relaxed); }

// Holds the context lock for a call's whole run; does nothing without a context.
class ContextLock
{
public:
    ContextLock() : m_context(s_context.load(std::memory_order_acquire))
    {
        if (m_context)
            m_context->lock.Lock();
    }
    ~ContextLock()
    {
        if (m_context)
            m_context->lock.Unlock();
    }
    ContextLock(const ContextLock&) = delete;
    ContextLock& operator=(const ContextLock&) = delete;
    ALCcontext_struct* get() const { return m_context; }

private:
    // Remembered from construction, so the destructor unlocks the same context it locked even if
    // s_context has changed meanwhile. Copying is disabled because a second holder would unlock
    // twice.
    ALCcontext_struct* m_context;
};

struct FormatInfo
{
    ALenum format;
    // Bytes of one sample in one channel, not of a whole frame: a 16-bit 5.1 frame takes 2 * 6 =
    // 12 bytes.
    int32_t bytes;
    int32_t channels;
};

constexpr FormatInfo kFormats[] = {
    {AL_FORMAT_MONO8, 1, 1},          {AL_FORMAT_MONO16, 2, 1},          {AL_FORMAT_STEREO8, 1, 2},
    {AL_FORMAT_STEREO16, 2, 2},       {AL_FORMAT_QUAD8, 1, 4},           {AL_FORMAT_QUAD16, 2, 4},
    {AL_FORMAT_QUAD32, 4, 4},         {AL_FORMAT_51CHN8, 1, 6},          {AL_FORMAT_51CHN16, 2, 6},
    {AL_FORMAT_51CHN32, 4, 6},        {AL_FORMAT_61CHN8, 1, 7},          {AL_FORMAT_61CHN16, 2, 7},
    {AL_FORMAT_61CHN32, 4, 7},        {AL_FORMAT_71CHN8, 1, 8},          {AL_FORMAT_71CHN16, 2, 8},
    {AL_FORMAT_71CHN32, 4, 8},        {AL_FORMAT_QUAD8_LOKI, 1, 4},      {AL_FORMAT_QUAD16_LOKI, 2, 4},
    {AL_FORMAT_MONO_FLOAT32, 4, 1},   {AL_FORMAT_STEREO_FLOAT32, 4, 2},  {AL_FORMAT_MONO_DOUBLE_EXT, 8, 1},
    {AL_FORMAT_STEREO_DOUBLE_EXT, 8, 2},
};

const FormatInfo* FindFormat(ALenum format)
{
    for (const FormatInfo& info : kFormats)
        if (info.format == format)
            return &info;
    return nullptr;
}

// Accepts mono and stereo only. The table above also describes formats with more channels, but
// alBufferData refuses those as buffer contents.
bool IsBufferFormat(ALenum format)
{
    return (format >= AL_FORMAT_MONO8 && format <= AL_FORMAT_STEREO16) ||
           (format >= AL_FORMAT_MONO_FLOAT32 && format <= AL_FORMAT_STEREO_DOUBLE_EXT);
}

// Float checks fail for NaN as well as for values outside the range.
bool AtLeast(float v, float low) { return v >= low; }
bool Within(float v, float low, float high) { return v >= low && v <= high; }

// Converts a real to an unsigned frame position by truncation; NaN and values past the
// range give the nearest end instead of undefined behaviour.
uint32_t ToFramePosition(double value)
{
    // The negated test is deliberate in effect: NaN fails every comparison, so it leaves here with
    // 0 instead of reaching the cast.
    if (!(value > 0.0))
        return 0;
    if (value >= 4294967295.0)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(value);
}

// The context keeps its sources and its buffers in doubly linked lists through next/prev.
template <typename Node>
void ListAppend(Node*& head, Node*& tail, Node* node)
{
    // Overwrites both links, so the node must already be out of any other list that uses them.
    node->next = nullptr;
    node->prev = tail;
    if (tail)
        tail->next = node;
    else
        head = node;
    tail = node;
}

// The node must be in this list: a null prev is taken to mean that it is the head and a null next
// that it is the tail, and the list ends are moved accordingly.
template <typename Node>
void ListUnlink(Node*& head, Node*& tail, Node* node)
{
    if (node->prev)
        node->prev->next = node->next;
    else
        head = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        tail = node->prev;
    node->next = node->prev = nullptr;
}

// Whether a source plays the buffer or holds it in its queue.
bool BufferInUse(const ALCcontext_struct* context, const SALBuffer* buffer)
{
    for (const SALSource* source = context->sourceHead; source; source = source->next)
    {
        if (source->currentBuffer == buffer) return true;
        for (const SALBuffer* queued = source->queueHead; queued; queued = queued->queueNext)
            if (queued == buffer) return true;
    }
    return false;
}

// Releases a buffer record that is already out of the context's list. The samples are freed only
// if bit 0 of the flags, set by alBufferOwnsData, says the buffer owns them; otherwise they stay
// with whoever supplied them.
void FreeBuffer(SALBuffer* buffer)
{
    if ((buffer->flags & 1u) && buffer->data)
        MemoryManager::Free(const_cast<uint8_t*>(buffer->data));
    MemoryManager::Free(buffer->debugName);
    delete buffer;
}

// Returns a copy that the caller must release with MemoryManager::Free; the text must not be null.
char* CopyText(const char* text)
{
    const size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(MemoryManager::Alloc(length + 1, MM_HERE, false));
    std::memcpy(copy, text, length + 1);
    return copy;
}
} // namespace

int32_t FormatBytesPerSample(ALenum format)
{
    const FormatInfo* info = FindFormat(format);
    return info ? info->bytes : 0;
}

int32_t FormatChannels(ALenum format)
{
    const FormatInfo* info = FindFormat(format);
    return info ? info->channels : 0;
}

void TBOpenAL_SetError(ALenum code) { SetError(code); }

ALCcontext_struct* alcGetCurrentContext() { return s_context.load(std::memory_order_acquire); }

// Finds live sources only; a deleted one sits on the free list and is not found until it is handed
// out again. The result points into the context, so callers hold the lock for as long as they use
// it.
SALSource* TBOpenAL_FindSource(ALCcontext_struct* context, ALuint name)
{
    if (!context || name == 0)
        return nullptr;
    for (SALSource* source = context->sourceHead; source; source = source->next)
        if (source->name == name)
            return source;
    return nullptr;
}

// Name 0 stands for no buffer and gives null, which is how alSourcei detaches a buffer.
SALBuffer* TBOpenAL_FindBuffer(ALCcontext_struct* context, ALuint name)
{
    if (!context || name == 0)
        return nullptr;
    for (SALBuffer* buffer = context->bufferHead; buffer; buffer = buffer->next)
        if (buffer->name == name)
            return buffer;
    return nullptr;
}

// ---- Errors and context ----------------------------------------------------------------------

ALenum alGetError() { return s_error.exchange(AL_NO_ERROR, std::memory_order_relaxed); }

void alDistanceModel(ALenum model)
{
    ContextLock hold;
    if (!hold.get())
        return;
    if (model == AL_NONE || (model >= AL_INVERSE_DISTANCE && model <= AL_EXPONENT_DISTANCE_CLAMPED))
        hold.get()->distanceModel = model;
    else
        SetError(AL_INVALID_VALUE);
}

void alSetListenerMask(int32_t mask)
{
    if (ALCcontext_struct* context = alcGetCurrentContext())
        context->currentListenerMask = mask;
}

bool TBOpenAL_Open()
{
    if (s_open)
        return false;
    ALCdevice_struct* device = AL_OpenOutputDevice();
    auto* context = new ALCcontext_struct();
    context->device = device;
    // Published last, when the device pointer is already in place.
    s_context.store(context, std::memory_order_release);
    s_open = true;
    return true;
}

bool TBOpenAL_IsOpen() { return s_open; }

bool TBOpenAL_Close()
{
    if (!s_open)
        return false;
    ALCcontext_struct* context = alcGetCurrentContext();
    // The device's thread is stopped and joined before the context goes away.
    AL_CloseOutputDevice(context->device);
    context->device = nullptr;
    s_context.store(nullptr, std::memory_order_release);
    // Nothing can reach the records once the context is gone, so they go with it.
    for (SALSource* source = context->sourceHead; source;)
        delete std::exchange(source, source->next);
    // The next pointer is read before the record is deleted. Deleted sources wait on this second
    // list, and a record is on one list or the other, never both.
    for (SALSource* source = context->freeSources; source;)
        delete std::exchange(source, source->next);
    // Goes through FreeBuffer so that owned samples and the debug name are released too. No in-use
    // check is needed, as the sources are already gone.
    for (SALBuffer* buffer = context->bufferHead; buffer;)
        FreeBuffer(std::exchange(buffer, buffer->next));
    delete context;
    // The next open starts as the first did: no mix has run and no tick has been taken.
    g_ALuPreviousMixTime.store(0, std::memory_order_relaxed);
    g_AudioTickTime.store(0, std::memory_order_relaxed);
    s_open = false;
    return true;
}

// ---- Sources -----------------------------------------------------------------------------------

void alGenSources(ALsizei n, ALuint* names)
{
    ContextLock hold;
    ALCcontext_struct* context = hold.get();
    if (!context || !names)
        return;
    for (ALsizei i = 0; i < n; ++i)
    {
        // The free list is last in, first out: after deleting 3 and then 5, the next source
        // generated is 5 again. A name returned here may therefore have been used before.
        SALSource* source = context->freeSources;
        if (source)
        {
            // A recycled record keeps its name and every property it had.
            context->freeSources = source->next;
        }
        else
        {
            source = new SALSource();
            source->name = context->nextSourceName++;
        }
        // Must follow the removal from the free list, because appending overwrites the next link
        // that the free list runs on.
        ListAppend(context->sourceHead, context->sourceTail, source);
        names[i] = source->name;
    }
}

void alDeleteSources(ALsizei n, const ALuint* names)
{
    ContextLock hold;
    ALCcontext_struct* context = hold.get();
    if (!context || !names)
        return;
    for (ALsizei i = 0; i < n; ++i)
    {
        SALSource* source = TBOpenAL_FindSource(context, names[i]);
        if (!source)
            continue;
        ListUnlink(context->sourceHead, context->sourceTail, source);
        // The free list reuses the next link, so this has to come after ListUnlink, which clears
        // it.
        source->next = context->freeSources;
        context->freeSources = source;
    }
}

// Sets one float property. Each case stores the value only if its range check passes, so a refused
// value leaves the old one in place and ends in AL_INVALID_VALUE. An unknown source name is
// ignored without an error, unlike in the getters.
void alSourcef(ALuint name, ALenum param, ALfloat v)
{
    ContextLock hold;
    SALSource* source = TBOpenAL_FindSource(hold.get(), name);
    if (!source)
        return;
    bool ok = true;
    switch (param)
    {
    case AL_CONE_INNER_ANGLE:
        if ((ok = Within(v, 0, 360)))
            source->coneInnerAngle = v;
        break;
    case AL_CONE_OUTER_ANGLE:
        if ((ok = Within(v, 0, 360)))
            source->coneOuterAngle = v;
        break;
    case AL_PITCH:
        // Zero is accepted but stored as 0.001, as is anything smaller than that, so the stored
        // pitch stays above zero.
        if ((ok = AtLeast(v, 0)))
            source->pitch = v < 0.001f ? 0.001f : v;
        break;
    case AL_GAIN:
        // Sets the target, while the getter reports the applied gain, so reading back straight
        // after a set need not return the new value.
        if ((ok = AtLeast(v, 0)))
            source->targetGain = v;
        break;
    case AL_MIN_GAIN:
        if ((ok = Within(v, 0, 1)))
            source->minGain = v;
        break;
    case AL_MAX_GAIN:
        if ((ok = Within(v, 0, 1)))
            source->maxGain = v;
        break;
    case AL_REFERENCE_DISTANCE:
        if ((ok = AtLeast(v, 0)))
            source->referenceDistance = v;
        break;
    case AL_ROLLOFF_FACTOR:
        if ((ok = AtLeast(v, 0)))
            source->rolloffFactor = v;
        break;
    case AL_CONE_OUTER_GAIN:
        if ((ok = Within(v, 0, 1)))
            source->coneOuterGain = v;
        break;
    case AL_MAX_DISTANCE:
        if ((ok = AtLeast(v, 0)))
            source->maxDistance = v;
        break;
    case AL_SEC_OFFSET:
        // Without a current buffer there is no frequency to convert by: nothing happens.
        if ((ok = AtLeast(v, 0)) && source->currentBuffer)
            source->samplePosition =
                ToFramePosition(static_cast<double>(static_cast<float>(source->currentBuffer->frequency) * v));
        break;
    case AL_SAMPLE_OFFSET:
        // A fractional position is cut, not rounded: 10.9 becomes frame 10.
        if ((ok = AtLeast(v, 0)))
            source->samplePosition = ToFramePosition(v);
        break;
    case AL_BYTE_OFFSET:
        ok = AtLeast(v, 0);
        break;
    case AL_DOPPLER_FACTOR:
        if ((ok = Within(v, 0, 1)))
            source->dopplerFactor = v;
        break;
    default:
        SetError(AL_INVALID_ENUM);
        return;
    }
    if (!ok)
        SetError(AL_INVALID_VALUE);
}

void alSourcei(ALuint name, ALenum param, ALint value)
{
    ContextLock hold;
    ALCcontext_struct* context = hold.get();
    SALSource* source = TBOpenAL_FindSource(context, name);
    if (!source)
        return;
    switch (param)
    {
    case AL_SOURCE_RELATIVE:
    case AL_LOOPING:
        if (value != 0 && value != 1)
        {
            SetError(AL_INVALID_VALUE);
            return;
        }
        (param == AL_LOOPING ? source->looping : source->sourceRelative) = static_cast<uint8_t>(value);
        break;
    case AL_BUFFER:
        // A playing or paused source keeps its buffer; it has to be stopped before another can be
        // attached.
        if (source->state != AL_STOPPED && source->state != AL_INITIAL)
        {
            SetError(AL_INVALID_VALUE);
            return;
        }
        // Name 0 or an unknown name gives null and detaches the current buffer.
        source->currentBuffer = TBOpenAL_FindBuffer(context, static_cast<ALuint>(value));
        // The old position belongs to the old buffer and could lie past the end of a shorter new
        // one.
        source->samplePosition = 0;
        if (!source->currentBuffer)
            source->buffersProcessed = 0;
        break;
    case AL_DISTANCE_MODEL:
        source->distanceModel = value;
        break;
    case AL_NO_SPATIALISATION:
        source->noSpatialisation = value != 0;
        break;
    default:
        SetError(AL_INVALID_ENUM);
        break;
    }
}

void alSource3f(ALuint name, ALenum param, ALfloat x, ALfloat y, ALfloat z)
{
    ContextLock hold;
    SALSource* source = TBOpenAL_FindSource(hold.get(), name);
    if (!source)
        return;
    // The parameter only selects the array; an unknown one returns before anything is written.
    float* target = nullptr;
    switch (param)
    {
    case AL_POSITION: target = source->position; break;
    case AL_DIRECTION: target = source->direction; break;
    case AL_VELOCITY: target = source->velocity; break;
    default:
        SetError(AL_INVALID_ENUM);
        return;
    }
    target[0] = x;
    target[1] = y;
    target[2] = z;
}

namespace
{
// The value of a source property as the getters report it; false for an unknown param.
bool SourceProperty(const SALSource* source, ALenum param, double* out)
{
    // Offsets count only while playing or paused; in any other state they read as 0, although the
    // stored position may still hold an older value.
    const bool running = source->state == AL_PLAYING || source->state == AL_PAUSED;
    switch (param)
    {
    case AL_CONE_INNER_ANGLE: *out = source->coneInnerAngle; return true;
    case AL_CONE_OUTER_ANGLE: *out = source->coneOuterAngle; return true;
    case AL_PITCH: *out = source->pitch; return true;
    // Reports the gain in effect, not the target that alSourcef sets.
    case AL_GAIN: *out = source->appliedGain; return true;
    case AL_MIN_GAIN: *out = source->minGain; return true;
    case AL_MAX_GAIN: *out = source->maxGain; return true;
    case AL_REFERENCE_DISTANCE: *out = source->referenceDistance; return true;
    case AL_ROLLOFF_FACTOR: *out = source->rolloffFactor; return true;
    case AL_CONE_OUTER_GAIN: *out = source->coneOuterGain; return true;
    case AL_MAX_DISTANCE: *out = source->maxDistance; return true;
    case AL_DOPPLER_FACTOR: *out = source->dopplerFactor; return true;
    case AL_SOURCE_RELATIVE: *out = source->sourceRelative; return true;
    case AL_LOOPING: *out = source->looping; return true;
    case AL_NO_SPATIALISATION: *out = source->noSpatialisation; return true;
    case AL_SOURCE_STATE: *out = source->state; return true;
    case AL_BUFFERS_QUEUED: *out = source->buffersQueued; return true;
    case AL_BUFFERS_PROCESSED: *out = source->buffersProcessed; return true;
    case AL_SOURCE_TYPE: *out = source->sourceType; return true;
    // Answers whether a buffer is attached, 1 or 0, and not its name.
    case AL_BUFFER: *out = source->currentBuffer ? 1 : 0; return true;
    case AL_SAMPLE_OFFSET: *out = running ? source->samplePosition : 0; return true;
    // Position divided by rate: frame 22050 at 44100 Hz gives 0.5 seconds. The frequency test
    // keeps a buffer without a rate from causing a division by zero.
    case AL_SEC_OFFSET:
        *out = running && source->currentBuffer && source->currentBuffer->frequency > 0
                   ? static_cast<float>(source->samplePosition) / static_cast<float>(source->currentBuffer->frequency)
                   : 0.0;
        return true;
    case AL_BYTE_OFFSET: *out = 0; return true;
    default: return false;
    }
}

// Truncates toward zero into an int; NaN gives 0 and values past the range the nearest end.
ALint TruncateToInt(double value)
{
    // NaN is the one value that differs from itself. It has to be caught before the cast, which is
    // undefined for it.
    if (value != value)
        return 0;
    // A sample position can exceed an int: 3000000000 is reported as 2147483647.
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<ALint>(value);
}
} // namespace

// Reads one property as a float. On any failure the output is left untouched and an error is set;
// with no context open, the name counts as unknown.
void alGetSourcef(ALuint name, ALenum param, ALfloat* value)
{
    ContextLock hold;
    if (!value)
    {
        SetError(AL_INVALID_VALUE);
        return;
    }
    SALSource* source = TBOpenAL_FindSource(hold.get(), name);
    if (!source)
    {
        SetError(AL_INVALID_NAME);
        return;
    }
    double result = 0;
    if (!SourceProperty(source, param, &result))
    {
        SetError(AL_INVALID_ENUM);
        return;
    }
    *value = static_cast<float>(result);
}

void alGetSourcei(ALuint name, ALenum param, ALint* value)
{
    ContextLock hold;
    if (!value)
    {
        SetError(AL_INVALID_VALUE);
        return;
    }
    SALSource* source = TBOpenAL_FindSource(hold.get(), name);
    if (!source)
    {
        SetError(AL_INVALID_NAME);
        return;
    }
    // Handled here because SourceProperty does not know this parameter; alGetSourcef therefore
    // answers it with AL_INVALID_ENUM.
    if (param == AL_DISTANCE_MODEL)
    {
        *value = source->distanceModel;
        return;
    }
    double result = 0;
    if (!SourceProperty(source, param, &result))
    {
        SetError(AL_INVALID_ENUM);
        return;
    }
    // Float properties are truncated; whole-number ones (the sample position among them) are
    // reported exactly, since a float would round counts past 2^24.
    *value = TruncateToInt(result);
}

void alSourcePlay(ALuint name)
{
    ContextLock hold;
    ALCcontext_struct* context = hold.get();
    SALSource* source = TBOpenAL_FindSource(context, name);
    if (!source)
        return;
    // Kept before the state is overwritten, since it decides below whether this is a resume or a
    // fresh start.
    const ALenum old = source->state;
    source->state = AL_PLAYING;
    // Copied at the start of play, so a later alSetListenerMask does not affect sources already
    // playing.
    source->listenerMask = context->currentListenerMask;
    source->startTime = g_AudioTickTime.load(std::memory_order_relaxed);
    source->justStarted = 1;
    // Only a paused source goes on from where it was. Playing one that is already playing restarts
    // it, and an offset set on a stopped source is replaced by 0.
    if (old != AL_PAUSED)
    {
        source->samplePosition = 0;
        source->fraction = 0;
    }
    source->startDelayFrames = 0;
}

void TBOpenAL_PlayWithMask(ALuint name, int32_t mask, bool thenPause)
{
    ContextLock hold; // re-entrant: the calls below take it again
    alSetListenerMask(mask);
    // Play comes before pause so that the mask, start time and zero position are set up; a later
    // play then resumes from the paused state. With the lock held throughout, no other call that
    // takes it sees the source in between.
    alSourcePlay(name);
    if (thenPause)
        alSourcePause(name);
}

void alSourcePause(ALuint name)
{
    ContextLock hold;
    if (SALSource* source = TBOpenAL_FindSource(hold.get(), name))
        source->state = AL_PAUSED;
}

void alSourceStop(ALuint name)
{
    ContextLock hold;
    if (SALSource* source = TBOpenAL_FindSource(hold.get(), name))
    {
        source->state = AL_STOPPED;
        // Stopping counts the whole queue as processed, so all of it can be unqueued: with 3
        // queued, a request for 3 now passes the check in alSourceUnqueueBuffers.
        source->buffersProcessed = source->buffersQueued;
    }
}

void alSourceQueueBuffers(ALuint name, ALsizei n, const ALuint* buffers)
{
    ContextLock hold;
    ALCcontext_struct* context = hold.get();
    SALSource* source = TBOpenAL_FindSource(context, name);
    if (!source || !buffers)
        return;
    for (ALsizei i = 0; i < n; ++i)
    {
        SALBuffer* buffer = TBOpenAL_FindBuffer(context, buffers[i]);
        if (!buffer)
            continue;
        // The queue's links live in the buffer record itself, so a buffer can stand in one queue
        // at a time.
        buffer->queueNext = nullptr;
        buffer->queuePrev = source->queueTail;
        if (source->queueTail)
            source->queueTail->queueNext = buffer;
        else
            source->queueHead = buffer;
        source->queueTail = buffer;
        source->buffersQueued++;
    }
    // Gives an idle source something to play: queueing A and B on an empty source makes A current
    // and leaves both in the queue.
    if (!source->currentBuffer)
        source->currentBuffer = source->queueHead;
}

void alSourceUnqueueBuffers(ALuint name, ALsizei n, ALuint* buffers)
{
    ContextLock hold;
    SALSource* source = TBOpenAL_FindSource(hold.get(), name);
    if (!source)
        return;
    // All or nothing: with 2 processed, a request for 3 removes none.
    if (source->buffersProcessed < n || n < 0)
    {
        SetError(AL_INVALID_VALUE);
        return;
    }
    for (ALsizei i = 0; i < n && source->queueHead; ++i)
    {
        SALBuffer* head = source->queueHead;
        source->queueHead = head->queueNext;
        if (source->queueHead)
            source->queueHead->queuePrev = nullptr;
        else
            source->queueTail = nullptr;
        // Cleared so that the buffer can be queued again, here or on another source.
        head->queueNext = head->queuePrev = nullptr;
        if (buffers)
            buffers[i] = head->name;
        // Without this the source would still hold the buffer, and alDeleteBuffers would refuse to
        // delete it.
        if (source->currentBuffer == head)
            source->currentBuffer = nullptr;
        source->buffersQueued--;
        source->buffersProcessed--;
    }
}

// Changes the mask of one source at once; its next alSourcePlay overwrites it with the context's
// current mask.
void alSourceListenerMask(ALuint name, int32_t mask)
{
    ContextLock hold;
    if (SALSource* source = TBOpenAL_FindSource(hold.get(), name))
        source->listenerMask = mask;
}

// ---- Buffers -----------------------------------------------------------------------------------

void alGenBuffers(ALsizei n, ALuint* names)
{
    ContextLock hold;
    ALCcontext_struct* context = hold.get();
    if (!context || !names)
        return;
    for (ALsizei i = 0; i < n; ++i)
    {
        auto* buffer = new SALBuffer();
        // Buffer names only count up; unlike source names they are not recycled after deletion.
        buffer->name = context->nextBufferName++;
        // Allocated from the start, so alBufferName and FreeBuffer can release the name without
        // asking where it came from.
        buffer->debugName = CopyText("test");
        ListAppend(context->bufferHead, context->bufferTail, buffer);
        names[i] = buffer->name;
    }
}

void alDeleteBuffers(ALsizei n, const ALuint* names)
{
    ContextLock hold;
    ALCcontext_struct* context = hold.get();
    if (!context || !names)
        return;
    // Names are handled one by one: an unknown one is skipped, one in use sets the error and
    // stays, and the rest are still deleted.
    for (ALsizei i = 0; i < n; ++i)
    {
        SALBuffer* buffer = TBOpenAL_FindBuffer(context, names[i]);
        if (!buffer)
            continue;
        // The mixer would go on reading a freed buffer.
        if (BufferInUse(context, buffer))
        {
            SetError(AL_INVALID_OPERATION);
            continue;
        }
        ListUnlink(context->bufferHead, context->bufferTail, buffer);
        FreeBuffer(buffer);
    }
}

bool alIsBuffer(ALuint name)
{
    ContextLock hold;
    return TBOpenAL_FindBuffer(hold.get(), name) != nullptr;
}

// Attaches samples to a buffer. The fields are written only after every check has passed, so a
// refused call leaves the buffer as it was.
void alBufferData(ALuint name, ALenum format, const void* data, ALsizei size, ALsizei frequency)
{
    ContextLock hold;
    if (size <= 0)
    {
        SetError(AL_INVALID_VALUE);
        return;
    }
    SALBuffer* buffer = TBOpenAL_FindBuffer(hold.get(), name);
    if (!buffer)
    {
        SetError(AL_INVALID_NAME);
        return;
    }
    if (!IsBufferFormat(format))
    {
        SetError(AL_INVALID_ENUM);
        return;
    }
    // The format check has to come first: a format missing from the table gives 0 here, and the
    // remainder below would divide by zero. For 16-bit stereo the result is 4, so 1000 bytes make
    // 250 frames and 1002 bytes are refused.
    const int32_t frameBytes = FormatBytesPerSample(format) * FormatChannels(format);
    if (size % frameBytes != 0 || !data || frequency < TBOPENAL_MIN_FREQUENCY)
    {
        SetError(AL_INVALID_VALUE);
        return;
    }
    // Only the pointer is kept. The memory must stay valid as long as the buffer uses it, unless
    // ownership is passed with alBufferOwnsData.
    buffer->data = static_cast<const uint8_t*>(data);
    buffer->size = size;
    buffer->format = format;
    buffer->frequency = frequency;
    buffer->frames = size / frameBytes;
}

// From here on, deleting the buffer also frees its samples with MemoryManager::Free, so they must
// have been allocated there and the caller must not free them.
void alBufferOwnsData(ALuint name)
{
    ContextLock hold;
    if (SALBuffer* buffer = TBOpenAL_FindBuffer(hold.get(), name))
        buffer->flags |= 1u;
}

void alBufferName(ALuint name, const char* text)
{
    ContextLock hold;
    SALBuffer* buffer = TBOpenAL_FindBuffer(hold.get(), name);
    if (!buffer || !text)
        return;
    MemoryManager::Free(buffer->debugName);
    buffer->debugName = CopyText(text);
}

void alGetBufferi(ALuint name, ALenum param, ALint* value)
{
    ContextLock hold;
    SALBuffer* buffer = TBOpenAL_FindBuffer(hold.get(), name);
    if (!buffer)
    {
        SetError(AL_INVALID_NAME);
        return;
    }
    if (!value)
    {
        SetError(AL_INVALID_VALUE);
        return;
    }
    switch (param)
    {
    case AL_FREQUENCY: *value = buffer->frequency; break;
    case AL_BITS: *value = FormatBytesPerSample(buffer->format) * 8; break;
    case AL_CHANNELS: *value = FormatChannels(buffer->format); break;
    case AL_SIZE: *value = buffer->size; break;
    default: SetError(AL_INVALID_ENUM); break;
    }
}

// ---- Listener ----------------------------------------------------------------------------------

void alListenerf(ALenum param, ALfloat value)
{
    ContextLock hold;
    ALCcontext_struct* context = hold.get();
    if (!context)
        return;
    if (param != AL_GAIN)
        SetError(AL_INVALID_ENUM);
    else if (!AtLeast(value, 0))
        SetError(AL_INVALID_VALUE);
    else
        context->listenerGain = value;
}

void alListener3f(ALenum param, ALfloat x, ALfloat y, ALfloat z)
{
    ContextLock hold;
    ALCcontext_struct* context = hold.get();
    if (!context)
        return;
    // Orientation is not accepted here, as it needs six values; it goes through alListenerfv.
    float* target = param == AL_POSITION ? context->listenerPosition
                    : param == AL_VELOCITY ? context->listenerVelocity
                                           : nullptr;
    if (!target)
    {
        SetError(AL_INVALID_ENUM);
        return;
    }
    target[0] = x;
    target[1] = y;
    target[2] = z;
}

// The number of values read depends on the parameter: three for position and velocity, one for
// gain, six for orientation, with the forward vector first and the up vector after it.
void alListenerfv(ALenum param, const ALfloat* values)
{
    ContextLock hold; // re-entered by the calls below
    ALCcontext_struct* context = hold.get();
    if (!context)
        return;
    if (!values)
    {
        SetError(AL_INVALID_VALUE);
        return;
    }
    switch (param)
    {
    case AL_POSITION:
    case AL_VELOCITY:
        alListener3f(param, values[0], values[1], values[2]);
        break;
    case AL_GAIN:
        alListenerf(param, values[0]);
        break;
    case AL_ORIENTATION:
        for (int i = 0; i < 3; ++i)
        {
            context->listenerAt[i] = values[i];
            context->listenerUp[i] = values[3 + i];
        }
        break;
    default:
        SetError(AL_INVALID_ENUM);
        break;
    }
}

// ---- WAV images --------------------------------------------------------------------------------

namespace
{
// A bounds-checked little-endian cursor over the image.
struct WavCursor
{
    const uint8_t* at;
    uint64_t left;

    // Either consumes n bytes or fails and moves nothing. Comparing against the bytes left,
    // instead of advancing the pointer first, means that even a huge size from the image cannot
    // carry it past the end.
    bool Take(uint64_t n, const uint8_t** out = nullptr)
    {
        if (left < n)
            return false;
        if (out)
            *out = at;
        at += n;
        left -= n;
        return true;
    }
    bool U16(uint32_t* v)
    {
        // Built byte by byte, so neither the image's alignment nor the host's byte order matters:
        // 44 AC in hex reads as 0xAC44 = 44100.
        const uint8_t* p;
        if (!Take(2, &p))
            return false;
        *v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
        return true;
    }
    bool U32(uint32_t* v)
    {
        const uint8_t* p;
        if (!Take(4, &p))
            return false;
        *v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
             static_cast<uint32_t>(p[3]) << 24;
        return true;
    }
    // Consumes the four bytes even when they do not match; that is enough here because a mismatch
    // ends the load.
    bool Tag(const char* expected)
    {
        const uint8_t* p;
        return Take(4, &p) && std::memcmp(p, expected, 4) == 0;
    }
};
} // namespace

// Walks the chunks of a WAV image and turns the first data chunk into a buffer, returning its name
// or 0 on failure. The buffer points into the image rather than at a copy, so the image has to
// outlive it.
ALuint WAV_LoadBuffer(const void* data, int64_t size)
{
    if (!data || size <= 0)
        return 0;
    WavCursor cursor{static_cast<const uint8_t*>(data), static_cast<uint64_t>(size)};
    // Read only to step over the field; the limits come from the size the caller gives.
    uint32_t riffSize = 0;
    if (!cursor.Tag("RIFF") || !cursor.U32(&riffSize) || !cursor.Tag("WAVE"))
        return 0;
    bool formatSeen = false;
    uint32_t channels = 0, rate = 0, bits = 0;
    while (cursor.left >= 4)
    {
        const uint8_t* id;
        uint32_t chunkSize = 0;
        if (!cursor.Take(4, &id) || !cursor.U32(&chunkSize))
            return 0;
        if (std::memcmp(id, "fmt ", 4) == 0)
        {
            uint32_t tag = 0, skipped = 0;
            // The fields read add up to 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes, and the final Take skips
            // an extension: an 18-byte chunk leaves 2. Testing for at least 16 first keeps
            // chunkSize - 16 from wrapping around.
            if (chunkSize < 16 || !cursor.U16(&tag) || !cursor.U16(&channels) || !cursor.U32(&rate) ||
                !cursor.U32(&skipped) || !cursor.U16(&skipped) || !cursor.U16(&bits) || !cursor.Take(chunkSize - 16))
                return 0;
            // Tag 1 is plain PCM; compressed and float data are refused.
            if (tag != 1)
                return 0;
            formatSeen = true;
        }
        else if (std::memcmp(id, "data", 4) == 0)
        {
            // A data chunk that claims more than the image holds, or more than a buffer can
            // describe, is refused rather than read past the end.
            if (!formatSeen || chunkSize > cursor.left || chunkSize > 0x7FFFFFFFu)
                return 0;
            if (rate < static_cast<uint32_t>(TBOPENAL_MIN_FREQUENCY))
            {
                DebugConsole->Printf("WAV data at %u Hz refused: sounds play at %d Hz or more\n", rate,
                                     TBOPENAL_MIN_FREQUENCY);
                return 0;
            }
            return WAV_MakeBuffer(cursor.at, static_cast<int32_t>(chunkSize), static_cast<int32_t>(channels),
                                  static_cast<int32_t>(bits), static_cast<float>(rate));
        }
        else if (!cursor.Take(chunkSize))
        {
            return 0; // a chunk running past the end of the image
        }
        // Chunks are padded to an even length that their size leaves out: one of 5 bytes occupies
        // 6. A missing pad byte at the very end is tolerated.
        if ((chunkSize & 1u) && cursor.left > 0)
            cursor.Take(1);
    }
    return 0;
}

// Wraps raw 8- or 16-bit mono or stereo PCM in a new buffer and returns its name, or 0 if the
// layout or the data is refused. The samples are not copied and ownership stays with the caller.
ALuint WAV_MakeBuffer(const void* pcm, int32_t bytes, int32_t channels, int32_t bits, float frequency)
{
    ALenum format = 0;
    if (channels == 1 && bits == 8)
        format = AL_FORMAT_MONO8;
    else if (channels == 1 && bits == 16)
        format = AL_FORMAT_MONO16;
    else if (channels == 2 && bits == 8)
        format = AL_FORMAT_STEREO8;
    else if (channels == 2 && bits == 16)
        format = AL_FORMAT_STEREO16;
    else
        return 0;
    ALuint name = 0;
    alGenBuffers(1, &name);
    if (alGetError() != AL_NO_ERROR || name == 0)
        return 0;
    // Brings the rate into int range before the cast, which would be undefined outside it: 44100.7
    // becomes 44100, while negative values and NaN become 0. alBufferData then checks the result
    // against the minimum.
    const ALsizei rate = frequency >= 2147483647.0f ? 2147483647 : frequency > 0 ? static_cast<ALsizei>(frequency) : 0;
    alBufferData(name, format, pcm, bytes, rate);
    if (alGetError() != AL_NO_ERROR)
    {
        // A refused image leaves no buffer behind.
        alDeleteBuffers(1, &name);
        // Drops any code the deletion may have set, so the failure is reported by the return value
        // alone.
        alGetError();
        return 0;
    }
    return name;
}
