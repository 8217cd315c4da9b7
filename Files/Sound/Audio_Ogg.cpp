// Audio_Ogg: Ogg Vorbis decoding (whole sounds and streams) and the streaming workers.
#include "Files/Sound/Audio_Ogg.h"

#include "Files/IO/Win32/LoadSave.h"
#include "Files/Sound/Audio_Main.h"
#include "Platform/MemoryManager.h"
#include "Files/Support/Support_Console.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <thread>
#include <vector>

// Decodes Ogg Vorbis data, either whole into a mixer buffer or piece by piece while it plays. For
// streaming, game-side calls post a command and a sound on a channel under its worker's lock; the
// worker thread collects them once per pass, then opens, seeks, refills or stops the channel's
// source with the lock released. A cleared active flag travels back to Tick, which frees the
// voice, prints collected errors and deletes destroyed streams that are no longer in use. Voices
// are dealt out to workers by remainder, and a worker's thread starts when a voice first needs it.
// Shutdown joins the threads before anything they read is deleted.
COggAudio g_OggAudio;

namespace
{
// Decoded sounds larger than this are refused rather than allocated (a damaged header can
// claim any length).
constexpr int64_t MAX_DECODED_BYTES = 256ll * 1024 * 1024;

// ---- Decoder callbacks over a memory sound (the channel's current sound holds the data) ----

size_t OggMem_Read(void* buffer, size_t size, size_t count, void* source)
{
    // The decoder's source pointer is the channel itself, so each channel keeps its own read
    // position over bytes that several decoders may share. Returning 0 tells the decoder the data
    // has ended, which is also the answer for a missing sound.
    auto* channel = static_cast<SOggChannel*>(source);
    const CSound* sound = channel->current;
    if (!sound || !sound->compressedData || size == 0) return 0;
    const uint64_t length = static_cast<uint64_t>(std::max(sound->compressedLength, 0));
    const uint64_t left = channel->readPosition < length ? length - channel->readPosition : 0;
    // Caps the request when size * count would wrap around. With 100 bytes left, a request for
    // 8192 items of one byte copies 100 and returns 100.
    const uint64_t wanted = count > SIZE_MAX / size ? SIZE_MAX : size * count;
    const uint64_t n = std::min<uint64_t>(wanted, left);
    std::memcpy(buffer, sound->compressedData + channel->readPosition, n);
    channel->readPosition += n;
    return static_cast<size_t>(n / size);
}

int OggMem_Seek(void* source, ogg_int64_t offset, int whence)
{
    auto* channel = static_cast<SOggChannel*>(source);
    const CSound* sound = channel->current;
    const int64_t length = sound ? std::max(sound->compressedLength, 0) : 0;
    int64_t position;
    switch (whence)
    {
    case SEEK_SET: position = offset; break;
    case SEEK_CUR: position = static_cast<int64_t>(channel->readPosition) + offset; break;
    case SEEK_END: position = length + offset; break;
    default: return -1;
    }
    if (position < 0) return -1;
    // A seek beyond the data fails, yet leaves the position at the end, so a read after it returns
    // 0 instead of continuing from the old place. Seeking exactly to the length succeeds.
    if (position > length)
    {
        channel->readPosition = static_cast<uint64_t>(length);
        return -1;
    }
    channel->readPosition = static_cast<uint64_t>(position);
    return 0;
}

// Nothing to close: the bytes belong to the sound, not to the decoder.
int OggMem_Close(void*) { return 0; }

long OggMem_Tell(void* source) { return static_cast<long>(static_cast<SOggChannel*>(source)->readPosition); }

// Order fixed by ov_callbacks: read, seek, close, tell. Having a working seek makes the stream
// seekable, which the total length, the time seeks and the looping rewind all depend on.
constexpr ov_callbacks MEMORY_CALLBACKS = {OggMem_Read, OggMem_Seek, OggMem_Close, OggMem_Tell};

// ---- Decoder callbacks over an open file, bounded by the size it had when opened ----------

size_t OggFile_Read(void* buffer, size_t size, size_t count, void* source)
{
    auto* channel = static_cast<SOggChannel*>(source);
    return channel->file ? std::fread(buffer, size, count, channel->file) : 0;
}

int OggFile_Seek(void* source, ogg_int64_t offset, int whence)
{
    auto* channel = static_cast<SOggChannel*>(source);
    if (!channel->file) return -1;
    int64_t position;
    switch (whence)
    {
    case SEEK_SET: position = offset; break;
    case SEEK_CUR: position = static_cast<int64_t>(ftello(channel->file)) + offset; break;
    case SEEK_END: position = channel->fileSize + offset; break;
    default: return -1;
    }
    // Unlike the memory version, a target outside the file leaves the position where it was.
    if (position < 0 || position > channel->fileSize) return -1;
    return fseeko(channel->file, static_cast<off_t>(position), SEEK_SET) == 0 ? 0 : -1;
}

int OggFile_Close(void*) { return 0; } // the channel closes its file itself

long OggFile_Tell(void* source)
{
    auto* channel = static_cast<SOggChannel*>(source);
    return channel->file ? static_cast<long>(ftello(channel->file)) : -1;
}

constexpr ov_callbacks FILE_CALLBACKS = {OggFile_Read, OggFile_Seek, OggFile_Close, OggFile_Tell};

// Error text either into the worker's text or, without a worker, to the debug console.
void Report(SOggThread* owner, const char* format, ...) __attribute__((format(printf, 2, 3)));
// With a worker the text goes through AddError, which takes the worker's lock, so call this with
// that lock released. The finished text is passed on as an argument to "%s", so a percent sign in
// a file name is not read as a format. Longer messages are cut at 255 characters.
void Report(SOggThread* owner, const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (owner)
        owner->AddError("%s", text);
    else
        DebugConsole->Printf("%s", text);
}

// OggChannel_Open refuses anything but one or two channels, so whatever is not stereo here is
// mono.
ALenum FormatFor(const SOggChannel* channel)
{
    return channel->streamChannels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

// Takes off just the buffers the mixer has finished. The callers stop the source first, which
// marks its whole queue as processed, so for them this empties the queue.
void UnqueueAll(ALuint source)
{
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i)
    {
        ALuint name = 0;
        alSourceUnqueueBuffers(source, 1, &name);
    }
}

// Clearing the flag is what lets Tick release the voice, so it comes last, after the source and
// decoder are done with. A channel without a worker has no lock to take.
void SetActive(SOggChannel* channel, SOggThread* owner, uint8_t value)
{
    if (owner) owner->lock.Lock();
    channel->active = value;
    if (owner) owner->lock.Unlock();
}

// Ends playback and closes the decoder, and does nothing on an idle channel, so it can be called
// twice. It leaves the active flag alone: a restart keeps the voice, while a real end needs
// SetActive as well.
void OggChannel_Finish(SOggChannel* channel)
{
    if (channel->state == 0) return;
    alSourceStop(channel->source);
    UnqueueAll(channel->source);
    OggChannel_Close(channel);
    channel->state = 0;
    channel->refillCount = 0;
}

// Plays the channel's source with its listener mask, and pauses it in the same step when a
// pause was asked for before the worker got to it.
void PlayChannelSource(SOggChannel* channel, SOggThread* owner)
{
    if (owner) owner->lock.Lock();
    const bool pause = channel->pauseRequested != 0;
    channel->pauseRequested = 0;
    TBOpenAL_PlayWithMask(channel->source, channel->listenerMask, pause);
    if (owner) owner->lock.Unlock();
}

// Queues the first buffers after an open or a seek; false when the data gave nothing. A
// start that gets nothing from data that opened is data cut short or damaged: it would play
// silence, so it is said (once for the sound).
bool QueueFirstBuffers(SOggChannel* channel, SOggThread* owner, bool loop, bool starting)
{
    // Both buffers are filled before either is queued. A sound that fits in one buffer gives
    // nothing for the second, so one is queued; the next refill finds that one played, gets no
    // data for it and moves the channel to state 3.
    const int32_t first = OggChannel_FillBuffer(channel, channel->buffers[0], loop, owner);
    if (first <= 0)
    {
        if (starting && channel->current && !channel->current->silentReported.exchange(true))
            Report(owner, "Ogg stream of %s holds no sound: its data is cut short or damaged\n",
                   channel->current->fileName.c_str());
        OggChannel_Finish(channel);
        SetActive(channel, owner, 0);
        return false;
    }
    const int32_t second = OggChannel_FillBuffer(channel, channel->buffers[1], loop, owner);
    alSourceQueueBuffers(channel->source, second > 0 ? 2 : 1, channel->buffers);
    return true;
}

// Opens the channel's current sound and starts its source. On each failing path the active flag is
// cleared, because the play call had already set it and the voice would otherwise stay taken.
void OggChannel_Start(SOggChannel* channel, SOggThread* owner, bool loop, int32_t seekMs)
{
    if (!OggChannel_Open(channel, owner))
    {
        SetActive(channel, owner, 0);
        return;
    }
    // State 0 is idle, 1 plays once, 2 loops, 3 means the data has run out while queued buffers
    // may still sound. It must be set before the first fill: if that fails, OggChannel_Finish has
    // to see a non-zero state to close the decoder.
    channel->state = loop ? 2 : 1;
    channel->refillCount = 0;
    // Detaches whatever the source held before. In OpenAL a source with a plain buffer attached
    // refuses queued ones, and this source may have last played a sound decoded whole.
    alSourcei(channel->source, AL_BUFFER, 0);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR) Report(owner, "AL Error %x detaching buffer", error);
    // Looping is done by rewinding the decoder. A source that looped by itself would repeat its
    // queue and not hand buffers back for refilling.
    alSourcei(channel->source, AL_LOOPING, 0);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        Report(owner, "AL Error %x set looping to false", error);
    // The seek comes before the first fill, so the very first buffer already holds sound from the
    // requested time.
    if (seekMs > 0) ov_time_seek(&channel->decoder, seekMs);
    if (!QueueFirstBuffers(channel, owner, loop, true)) return;
    PlayChannelSource(channel, owner);
}

// Tops up the queue with each buffer the mixer has finished, then deals with a source that
// stopped. The worker calls it on each pass for every channel whose state is not 0, including one
// started in that same pass.
void OggChannel_Refill(SOggChannel* channel, SOggThread* owner, bool loop)
{
    ALint processed = 0;
    alGetSourcei(channel->source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i)
    {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(channel->source, 1, &buffer);
        if (buffer == 0) break;
        // Counts the buffers played out since the last start or seek; both set it back to 0.
        ++channel->refillCount;
        // A channel whose data ended still fills what it plays: a seek since then gives it
        // data again, which plays on to the end.
        if (OggChannel_FillBuffer(channel, buffer, loop, owner) > 0)
            alSourceQueueBuffers(channel->source, 1, &buffer);
        else
            channel->state = 3;
    }
    // A playing or paused source needs nothing more. A stopped one either reached the end (state
    // 3, all queued sound has been heard) or ran out of buffers because the refill came late.
    if (TBOpenAL_SourceState(channel->source) != AL_STOPPED) return;
    if (channel->state == 3)
    {
        OggChannel_Finish(channel);
        SetActive(channel, owner, 0);
    }
    else
        PlayChannelSource(channel, owner); // it ran dry: restart it
}

// Repositions an open channel by dropping what is queued and filling again from the new time. If
// nothing can be decoded there, QueueFirstBuffers finishes the channel and the voice ends.
void OggChannel_Seek(SOggChannel* channel, SOggThread* owner, int32_t ms)
{
    if (channel->state == 0) return;
    // Read before the stop, which would wipe out the paused state. The source must be played again
    // for the new buffers, so a paused one is paused again at the end.
    const ALint before = TBOpenAL_SourceState(channel->source);
    alSourceStop(channel->source);
    UnqueueAll(channel->source);
    channel->refillCount = 0;
    ov_time_seek(&channel->decoder, ms);
    if (!QueueFirstBuffers(channel, owner, channel->state == 2, false)) return;
    // A channel whose data had ended has data again: it plays on, and a source that runs dry
    // before the next refill is restarted rather than taken for the end.
    if (channel->state == 3) channel->state = 1;
    PlayChannelSource(channel, owner);
    alSourcef(channel->source, AL_SAMPLE_OFFSET, 0.0f);
    if (before == AL_PAUSED) alSourcePause(channel->source);
}

// Runs on the worker thread after its loop ends, so once SOggThread::Stop returns, this worker's
// sources are stopped and its decoders and files closed.
void OggThread_StopAll(SOggThread* worker)
{
    worker->lock.Lock();
    for (int32_t i = 0; i < worker->channelCount; ++i)
    {
        SOggChannel* channel = &worker->channels[i];
        if (channel->state != 0)
        {
            alSourceStop(channel->source);
            UnqueueAll(channel->source);
            OggChannel_Close(channel);
        }
        channel->state = 0;
        channel->active = 0;
    }
    worker->lock.Unlock();
}

// A seek time in whole milliseconds. A time that is not a number seeks to the start; one past
// what the count can hold stops at its largest value, which lies past the end of any stream as
// the time asked for does (converting it unchecked would give an undefined, negative count).
int32_t SeekMilliseconds(float seconds)
{
    const double ms = static_cast<double>(seconds) * 1000.0;
    // Written as a negated comparison so that a value that is not a number fails it too, along
    // with zero and negative times. A time of 2.5 seconds goes on to become 2500.
    if (!(ms > 0.0)) return 0;
    if (ms >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(static_cast<float>(ms));
}

// Each pass has two halves: commands are copied and cleared under the lock, then carried out
// without it. Decoding and file reads therefore do not hold up a game call that wants to post the
// next command.
int OggThread(Thread* thread)
{
    auto* worker = static_cast<SOggThread*>(thread->data);
    for (;;)
    {
        const auto passStart = std::chrono::steady_clock::now();
        worker->lock.Lock();
        const bool stop = worker->stopRequest != 0;
        for (int32_t i = 0; i < worker->channelCount; ++i)
        {
            SOggChannel* channel = &worker->channels[i];
            worker->snapshot[i] = channel->command;
            channel->command = 0;
            // The worker swaps in the new sound here and not in PlayChannel, so the sound does not
            // change under a decoder in the middle of a read.
            if (channel->pending)
            {
                channel->current = channel->pending;
                channel->pending = nullptr;
            }
            channel->seekMs = SeekMilliseconds(channel->seekSeconds.load());
        }
        worker->lock.Unlock();
        // Commands collected in this last pass are dropped; OggThread_StopAll ends the channels
        // whatever was asked.
        if (stop) break;

        for (int32_t i = 0; i < worker->channelCount; ++i)
        {
            SOggChannel* channel = &worker->channels[i];
            const uint8_t command = worker->snapshot[i];
            if (command == 0 && channel->state == 0) continue;
            if (command & (OGG_CMD_PLAY | OGG_CMD_STOP))
            {
                // Must come before any further decoding: a decoder over memory reads through
                // channel->current, which may already point at the new sound. A play keeps the
                // active flag set, so Tick does not free the voice between the old sound and the
                // new one.
                OggChannel_Finish(channel);
                if (command & OGG_CMD_STOP) SetActive(channel, worker, 0);
            }
            // A play and a seek collected in the same pass become one start at the seek time,
            // rather than a start from the beginning followed by a jump.
            if (command & OGG_CMD_PLAY)
                OggChannel_Start(channel, worker, (command & OGG_CMD_LOOP) != 0,
                                 (command & OGG_CMD_SEEK) ? channel->seekMs : 0);
            else if (command & OGG_CMD_SEEK)
                OggChannel_Seek(channel, worker, channel->seekMs);
            if (channel->state != 0) OggChannel_Refill(channel, worker, channel->state == 2);
        }

        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                 passStart)
                               .count();
        // Keeps passes about 16 ms apart: one that took 5 ms sleeps 11, and one that took 16 or
        // more goes straight on.
        if (spent < 16) Thread_Sleep(static_cast<int>(16 - spent));
    }
    OggThread_StopAll(worker);
    worker->running = 0;
    return 0;
}
} // namespace

// ---- Channels --------------------------------------------------------------------------------

SOggChannel::~SOggChannel()
{
    // The channels made on the stack for probing and whole-sound decoding rely on this to clear
    // their decoder on the early returns. The decoder is closed first, then the mixer buffers and
    // the decode memory go.
    OggChannel_Close(this);
    if (buffersMade) alDeleteBuffers(2, buffers);
    MemoryManager::Free(pcm);
}

// Sets up the decode memory alone, with no mixer source or buffers, for a channel that is not tied
// to a voice.
bool SOggChannel::InitUnbound()
{
    pcm = static_cast<uint8_t*>(MemoryManager::Alloc(2 * OGG_BUFFER_BYTES, MM_HERE, true));
    voiceIndex = -1;
    return pcm != nullptr;
}

bool SOggChannel::Init(ALuint sourceName, int32_t voice)
{
    // Reads away any error left by earlier calls, so the check after alGenBuffers reports on that
    // call alone.
    Audio_CheckError("SOggChannel before alGenBuffers");
    alGenBuffers(2, buffers);
    buffersMade = Audio_CheckError("SOggChannel alGenBuffers") == AL_NO_ERROR;
    pcm = static_cast<uint8_t*>(MemoryManager::Alloc(2 * OGG_BUFFER_BYTES, MM_HERE, true));
    source = sourceName;
    voiceIndex = voice;
    return buffersMade && pcm;
}

// Opens a decoder over the channel's current sound, from its file when streamed and otherwise from
// memory. On success the decoder stands at the start and the rate and channel count are known; on
// failure file and decoder are both closed. A null owner sends the messages to the console.
bool OggChannel_Open(SOggChannel* channel, SOggThread* owner)
{
    OggChannel_Close(channel);
    CSound* sound = channel->current;
    if (!sound) return false;
    int result;
    if (sound->streamed)
    {
        // Closed on exec: a program the game starts while the sound plays does not keep the
        // file open.
        channel->file = std::fopen(sound->streamPath.c_str(), "rbe");
        if (!channel->file || sound->streamPath.empty())
        {
            if (channel->file) std::fclose(channel->file);
            channel->file = nullptr;
            Report(owner, "Could not open Ogg file %s\n", sound->streamPath.c_str());
            return false;
        }
        std::fseek(channel->file, 0, SEEK_END);
        // Measured once at opening; OggFile_Seek uses it as the end of the file and as the limit
        // for its targets.
        channel->fileSize = ftello(channel->file);
        std::fseek(channel->file, 0, SEEK_SET);
        result = ov_open_callbacks(channel, &channel->decoder, nullptr, 0, FILE_CALLBACKS);
        if (result != 0) Report(owner, "ov_open error %d\n", result);
    }
    else
    {
        channel->readPosition = 0;
        result = ov_open_callbacks(channel, &channel->decoder, nullptr, 0, MEMORY_CALLBACKS);
        if (result != 0) Report(owner, "ov_open_callbacks error %d\n", result);
    }
    // The file callbacks do not close the file, and decoderOpen is still false, so the file has to
    // be closed here by hand.
    if (result != 0)
    {
        if (channel->file) std::fclose(channel->file);
        channel->file = nullptr;
        return false;
    }
    // Set as soon as the open succeeds, so that the format refusal below can use OggChannel_Close
    // to clear the decoder.
    channel->decoderOpen = true;
    const vorbis_info* info = ov_info(&channel->decoder, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate < TBOPENAL_MIN_FREQUENCY ||
        info->rate > 384000)
    {
        Report(owner, "Ogg stream of %s has %d channels at %ld Hz; only mono and stereo at %d to 384000 Hz play\n",
               sound->fileName.c_str(), info ? info->channels : 0, info ? info->rate : 0L, TBOPENAL_MIN_FREQUENCY);
        OggChannel_Close(channel);
        return false;
    }
    channel->streamChannels = info->channels;
    channel->streamRate = static_cast<int32_t>(info->rate);
    channel->half = 0;
    return true;
}

// Can be called on a channel that is already closed, since the flag and the file pointer are
// reset. The decoder is cleared before the file it reads from is closed.
void OggChannel_Close(SOggChannel* channel)
{
    if (channel->decoderOpen) ov_clear(&channel->decoder);
    channel->decoderOpen = false;
    if (channel->file) std::fclose(channel->file);
    channel->file = nullptr;
}

// Fills one half of the decode memory and points *out at it, returning the bytes of PCM. Less than
// a full half means the data ended on the way; 0 means end or read error, which the refill treats
// alike as the end of the sound.
int32_t OggChannel_Decode(SOggChannel* channel, bool loop, SOggThread* owner, char** out)
{
    *out = nullptr;
    if (!channel->decoderOpen || !channel->pcm) return 0;
    char* half = reinterpret_cast<char*>(channel->pcm + channel->half * OGG_BUFFER_BYTES);
    int32_t got = 0;
    bool rewoundEmpty = false; // a looped stream that gives nothing after a rewind has no data
    while (got < OGG_BUFFER_BYTES)
    {
        int bitstream = 0;
        const long n = ov_read(&channel->decoder, half + got, OGG_BUFFER_BYTES - got, &bitstream);
        if (n < 0)
        {
            Report(owner, "ov_read error: %ld\n", n);
            return 0;
        }
        if (n == 0)
        {
            // A short looped sound may be rewound many times within one half. Data arriving in
            // between clears rewoundEmpty, so the loop gives up just when two reads in a row, with
            // a rewind between them, return nothing.
            if (!loop || rewoundEmpty) break;
            if (const int r = ov_raw_seek(&channel->decoder, 0); r != 0)
            {
                Report(owner, "ov_raw_seek error %d\n", r);
                break;
            }
            rewoundEmpty = true;
            continue;
        }
        rewoundEmpty = false;
        got += static_cast<int32_t>(n);
    }
    // Whole frames only: a damaged stream must not hand the mixer a partial frame.
    got -= got % (2 * std::max(channel->streamChannels, 1));
    *out = half;
    // The next call writes the other half, so the PCM handed out by this call stays intact until
    // the call after that.
    channel->half ^= 1;
    return got;
}

// When nothing was decoded the mixer buffer keeps its old contents, so callers must queue it only
// for a result above 0.
int32_t OggChannel_FillBuffer(SOggChannel* channel, ALuint buffer, bool loop, SOggThread* owner)
{
    char* half = nullptr;
    const int32_t got = OggChannel_Decode(channel, loop, owner, &half);
    if (got > 0) alBufferData(buffer, FormatFor(channel), half, got, channel->streamRate);
    return got;
}

// ---- Workers ---------------------------------------------------------------------------------

SOggThread::~SOggThread()
{
    // Does not stop the thread. Delete a worker only after Stop, or when its thread did not start,
    // since a running thread would go on reading these arrays.
    delete[] channels;
    delete[] snapshot;
}

// Channel i serves voice k + i * T. With k = 1, T = 4 and n = 8 these are voices 1, 5, 9 up to 29,
// and the last must lie below the number of mixer sources or nothing is made.
bool SOggThread::Create(int32_t k, int32_t T, int32_t n)
{
    if (n <= 0 || k + T * (n - 1) >= g_AudioSourceCount || !g_AudioSources) return false;
    channels = new SOggChannel[static_cast<size_t>(n)];
    channelCount = n;
    firstVoice = k;
    for (int32_t i = 0; i < n; ++i)
        channels[i].Init(g_AudioSources[k + i * T], k + i * T);
    snapshot = new uint8_t[static_cast<size_t>(n)]();
    // Set before the thread starts, as the thread itself writes 0 on leaving; set afterwards, it
    // could overwrite that.
    running = 1;
    if (!thread.Start(OggThread, this, "OggThread", ThreadPriority_TimeCritical))
    {
        running = 0;
        DebugConsole->Printf("Error %d creating ogg thread\n", thread.lastError);
        return false;
    }
    created = true;
    return true;
}

// Posts a play for the worker to pick up on its next pass. The index must be a valid channel;
// COggAudio::PlaySound checks that through EnsureWorker.
void SOggThread::PlayChannel(int32_t index, CSound* sound, bool loop, float seek, int32_t mask)
{
    lock.Lock();
    SOggChannel* channel = &channels[index];
    // Assigned, not added: the newest play replaces a stop or seek the worker has not collected
    // yet.
    channel->command = loop ? (OGG_CMD_PLAY | OGG_CMD_LOOP) : OGG_CMD_PLAY;
    if (seek > 0)
    {
        channel->command |= OGG_CMD_SEEK;
        channel->seekSeconds = seek;
    }
    else
        channel->seekSeconds = 0.0f;
    channel->listenerMask = mask;
    channel->pauseRequested = 0;
    channel->pending = sound;
    // Set here and not by the worker, because Tick releases a streamed voice whose channel is
    // inactive and could run before the worker reaches this play.
    channel->active = 1;
    channel->refillCount = 0;
    alBufferName(channel->buffers[0], sound->fileName.c_str());
    alBufferName(channel->buffers[1], sound->fileName.c_str());
    lock.Unlock();
}

// Appends to one text that collects messages until Tick prints and empties it. What no longer fits
// is cut off. It takes the lock itself.
void SOggThread::AddError(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    lock.Lock();
    const size_t used = std::strlen(errorText);
    if (used < sizeof errorText - 1)
        std::snprintf(errorText + used, sizeof errorText - used, "%s", text);
    hasError = true;
    lock.Unlock();
}

void SOggThread::Stop()
{
    if (created)
    {
        lock.Lock();
        stopRequest = 1;
        // The lock must be released before waiting, because the worker needs it to read the stop
        // request.
        lock.Unlock();
        thread.WaitForExit();
        created = false;
    }
}

// ---- COggAudio -------------------------------------------------------------------------------

COggAudio::~COggAudio() { Shutdown(); }

// Drops all current workers and groups, then lays out new ones without starting threads. Zero or
// fewer threads leaves streaming off, and EnsureWorker then refuses each voice.
void COggAudio::SetThreadCount(int32_t threads, int32_t voices)
{
    Shutdown();
    if (threads <= 0) return;
    m_workerCount = threads;
    m_voices = voices;
    // Rounded down to whole channels: 30 voices on 4 workers give 7 each, so voices 28 and 29 get
    // no streaming channel.
    m_voicesPerWorker = (voices - voices % threads) / threads;
    m_workers = new SOggThread*[static_cast<size_t>(threads)]();
    for (int32_t i = 0; i < threads; ++i)
        m_workers[i] = new SOggThread();
}

// With 4 workers, voice 6 belongs to worker 2 (6 % 4) and is channel 1 there (6 / 4). The other
// methods use the same two formulas, so they must change together.
SOggThread* COggAudio::WorkerFor(int32_t voice)
{
    if (!m_workers || voice < 0 || m_workerCount <= 0) return nullptr;
    return m_workers[voice % m_workerCount];
}

// Starts the voice's worker on first use and says whether the voice has a channel on it. After
// true, the index voice / m_workerCount is valid.
bool COggAudio::EnsureWorker(int32_t voice)
{
    SOggThread* worker = WorkerFor(voice);
    if (!worker) return false;
    if (worker->created) return voice / m_workerCount < worker->channelCount;
    const int32_t k = voice % m_workerCount;
    if (!worker->Create(k, m_workerCount, m_voicesPerWorker))
    {
        // A failed Create may already have made its arrays, so the worker is replaced by a fresh
        // one and a later call can try again.
        delete worker;
        m_workers[k] = new SOggThread();
        return false;
    }
    return voice / m_workerCount < worker->channelCount;
}

// Returns the channel index on the voice's worker, or the slot in a sync group when one is given.
// A missing group gives 0, and -1 means the voice did not start.
int32_t COggAudio::PlaySound(int32_t voice, CSound* sound, bool loop, float seekSeconds, int32_t mask, int32_t group)
{
    if (sound->streamed && sound->streamPath.empty())
    {
        DebugConsole->Printf("COggAudio::PlaySound- could not find audio file for sound %s\n", sound->fileName.c_str());
        return -1;
    }
    if (group != -1)
    {
        SOggSyncGroup* sync = SyncGroup(group);
        if (!sync) return 0;
        int32_t slot = 0;
        sync->AddSound(&slot, sound, loop, seekSeconds, mask);
        return slot;
    }
    // A voice without a streaming channel (its worker could not start, or the source count
    // is not a multiple of the workers) does not start: it would otherwise count as playing
    // for ever, since only a channel's end frees a streamed voice.
    if (!EnsureWorker(voice)) return -1;
    m_workers[voice % m_workerCount]->PlayChannel(voice / m_workerCount, sound, loop, seekSeconds, mask);
    return voice / m_workerCount;
}

void COggAudio::StopVoice(int32_t voice)
{
    if (!EnsureWorker(voice)) return;
    SOggThread* worker = WorkerFor(voice);
    worker->lock.Lock();
    // Overwrites the command, so a play still waiting is cancelled. The channel stays active until
    // the worker has carried out the stop, and Tick frees the voice after that.
    worker->channels[voice / m_workerCount].command = OGG_CMD_STOP;
    worker->channels[voice / m_workerCount].pauseRequested = 0;
    worker->lock.Unlock();
}

void COggAudio::SeekVoice(int32_t voice, float seconds)
{
    if (!EnsureWorker(voice)) return;
    SOggThread* worker = WorkerFor(voice);
    worker->lock.Lock();
    SOggChannel* channel = &worker->channels[voice / m_workerCount];
    // Added to the command, so a play still waiting survives and starts at this time. After a
    // waiting stop the seek has no effect, as the channel is idle by then.
    channel->command |= OGG_CMD_SEEK;
    channel->seekSeconds = seconds;
    worker->lock.Unlock();
}

void COggAudio::PauseVoice(int32_t voice)
{
    if (voice < 0 || voice >= g_AudioSourceCount || !g_AudioSources) return;
    const ALuint source = g_AudioSources[voice];
    if (!EnsureWorker(voice))
    {
        if (TBOpenAL_SourceState(source) == AL_PLAYING) alSourcePause(source);
        return;
    }
    // Under the worker's lock the worker cannot start the source between the look at its
    // state and the request: a play it has not started yet keeps the pause for the start.
    SOggThread* worker = WorkerFor(voice);
    worker->lock.Lock();
    SOggChannel* channel = &worker->channels[voice / m_workerCount];
    const ALint state = TBOpenAL_SourceState(source);
    if (state == AL_PLAYING)
        alSourcePause(source);
    else if (state != AL_PAUSED && channel->active)
        channel->pauseRequested = 1;
    worker->lock.Unlock();
}

void COggAudio::ResumeVoice(int32_t voice)
{
    if (voice < 0 || voice >= g_AudioSourceCount || !g_AudioSources) return;
    const ALuint source = g_AudioSources[voice];
    if (!EnsureWorker(voice))
    {
        if (TBOpenAL_SourceState(source) == AL_PAUSED) alSourcePlay(source);
        return;
    }
    SOggThread* worker = WorkerFor(voice);
    worker->lock.Lock();
    SOggChannel* channel = &worker->channels[voice / m_workerCount];
    if (TBOpenAL_SourceState(source) == AL_PAUSED)
        TBOpenAL_PlayWithMask(source, channel->listenerMask);
    channel->pauseRequested = 0; // a pause still waiting for the start is withdrawn
    worker->lock.Unlock();
}

bool COggAudio::IsPausePending(int32_t voice)
{
    SOggChannel* channel = FindChannel(voice, -1);
    if (!channel) return false;
    SOggThread* worker = WorkerFor(voice);
    worker->lock.Lock();
    // A request can outlast its sound when the channel ends first, so it counts only while the
    // channel is active.
    const bool pending = channel->pauseRequested != 0 && channel->active;
    worker->lock.Unlock();
    return pending;
}

// Looks a channel up without starting a worker, unlike EnsureWorker, so a mere query creates no
// thread. Within a sync group the voice is searched for, as slots there do not follow the voice
// number.
SOggChannel* COggAudio::FindChannel(int32_t voice, int32_t group)
{
    if (group != -1)
    {
        SOggSyncGroup* sync = SyncGroup(group);
        if (!sync) return nullptr;
        for (int32_t i = 0; i < sync->channelCount; ++i)
            if (sync->channels[i].voiceIndex == voice) return &sync->channels[i];
        return nullptr;
    }
    SOggThread* worker = WorkerFor(voice);
    if (!worker || !worker->created || voice / m_workerCount >= worker->channelCount) return nullptr;
    return &worker->channels[voice / m_workerCount];
}

// The path has to be found first, because the probe opens the file to read its rate, channels and
// length.
void COggAudio::ResolveStreamFile(CSound* sound)
{
    if (!sound) return;
    if (sound->streamed) Audio_FindStreamPath(sound);
    OggStream_ProbeSound(sound);
}

void COggAudio::Tick(cARRAY_CLASS<CAudioVoice*>& voices)
{
    // The workers first (their messages and the voices they let go), then the destroyed
    // streams, then the sync groups.
    for (int32_t w = 0; w < m_workerCount && m_workers; ++w)
    {
        SOggThread* worker = m_workers[w];
        if (!worker->created) continue;
        worker->lock.Lock();
        if (worker->hasError)
        {
            DebugConsole->Printf("(%d): %s", worker->firstVoice, worker->errorText);
            worker->errorText[0] = 0;
            worker->hasError = false;
        }
        worker->lock.Unlock();
        for (int32_t i = 0; i < worker->channelCount; ++i)
        {
            SOggChannel* channel = &worker->channels[i];
            // The voice table grows one record at a time, so a worker can have channels for voices
            // that do not exist yet.
            if (channel->voiceIndex >= voices.length) continue;
            CAudioVoice* voice = voices.elements[channel->voiceIndex];
            if (voice && voice->active && voice->streamedVoice && !channel->active) Audio_ReleaseVoice(voice);
        }
    }
    for (int32_t slot = g_AudioStreams.length - 1; slot >= 0; --slot)
    {
        CSound* stream = g_AudioStreams.elements[slot];
        if (!stream || !stream->destroyed) continue;
        bool inUse = false;
        for (int32_t w = 0; w < m_workerCount && m_workers && !inUse; ++w)
        {
            SOggThread* worker = m_workers[w];
            if (!worker->created) continue;
            worker->lock.Lock();
            // Both pointers count: pending is a play the worker has not collected, current is what
            // its decoder reads. An inactive worker channel may still name the stream but no
            // longer plays it.
            for (int32_t i = 0; i < worker->channelCount && !inUse; ++i)
                inUse = worker->channels[i].active &&
                        (worker->channels[i].current == stream || worker->channels[i].pending == stream);
            worker->lock.Unlock();
        }
        // A sync group keeps its channels' sounds until the group goes: the group thread and
        // the group's position read them.
        for (int32_t g = 0; g < m_groupSlots && !inUse; ++g)
        {
            SOggSyncGroup* group = m_groups[g];
            if (!group) continue;
            group->lock.Lock();
            for (int32_t i = 0; i < group->channelCount && !inUse; ++i)
                inUse = group->channels[i].current == stream || group->channels[i].pending == stream;
            group->lock.Unlock();
        }
        // Still in use: the stream stays marked and is looked at again on the next tick.
        if (inUse) continue;
        delete stream;
        // The slot is emptied but not removed, so the other streams keep their positions in the
        // table.
        g_AudioStreams.elements[slot] = nullptr;
    }
    TickSyncGroups();
}

// Takes down groups, then workers, and leaves everything at zero, so it can run again;
// SetThreadCount and the destructor both call it. Stop joins each thread before its worker is
// deleted.
void COggAudio::Shutdown()
{
    for (int32_t g = 0; g < m_groupSlots; ++g)
        if (m_groups[g]) DestroySyncGroup(g);
    delete[] m_groups;
    m_groups = nullptr;
    m_groupSlots = 0;
    m_groupCount = 0;
    m_debugGroup = -1;
    for (int32_t w = 0; w < m_workerCount && m_workers; ++w)
    {
        m_workers[w]->Stop();
        delete m_workers[w];
    }
    delete[] m_workers;
    m_workers = nullptr;
    m_workerCount = 0;
    m_voicesPerWorker = 0;
}


// ---- Whole-sound decoding and probing ------------------------------------------------------

namespace
{
// Long sounds are decoded in up to four parts at once, each from its own position (the
// decoder's seeks are exact to the frame, so the parts join without a seam).
constexpr int64_t SEGMENT_MIN_FRAMES = 44100 * 10;

// One part below 441000 frames, then one for each 220500 frames, up to 4 and up to the number of
// cores. With enough cores, 441000 frames give 2 parts, 661500 give 3, and 882000 or more give 4.
// An unknown core count, reported as 0, counts as 1.
int32_t OggDecodeSegments(int64_t frames)
{
    if (frames < SEGMENT_MIN_FRAMES) return 1;
    const int64_t cores = std::max<unsigned>(std::thread::hardware_concurrency(), 1u);
    return static_cast<int32_t>(std::min<int64_t>({4, cores, frames / (SEGMENT_MIN_FRAMES / 2)}));
}

// Decodes up to `size` bytes from the channel's position; the bytes decoded.
int64_t ReadInto(SOggChannel* channel, uint8_t* out, int64_t size, bool report)
{
    // ov_read may return far less than asked, hence the loop. A result below size means the data
    // ended or failed early, and the callers compare the two to find out.
    int64_t decoded = 0;
    while (decoded < size)
    {
        int bitstream = 0;
        const int chunk = static_cast<int>(std::min<int64_t>(size - decoded, 65536));
        const long n = ov_read(&channel->decoder, reinterpret_cast<char*>(out + decoded), chunk, &bitstream);
        if (n < 1)
        {
            if (n < 0 && report) DebugConsole->Printf("ov_read error: %ld\n", n);
            break;
        }
        decoded += n;
    }
    return decoded;
}

// Each part writes its own stretch of the shared output block, so the threads need no lock. The ok
// flag is read after the thread has been joined.
struct OggSegment
{
    CSound* sound;
    uint8_t* out;
    int64_t startFrame;
    int64_t bytes;
    bool ok = false;
};

// One part on its own decoder over the same data.
int OggSegmentThread(Thread* thread)
{
    auto* part = static_cast<OggSegment*>(thread->data);
    // An own channel gives this thread its own decoder and read position; the compressed bytes are
    // shared but just read.
    SOggChannel channel;
    channel.current = part->sound;
    if (ov_open_callbacks(&channel, &channel.decoder, nullptr, 0, MEMORY_CALLBACKS) == 0)
    {
        channel.decoderOpen = true;
        part->ok = ov_pcm_seek(&channel.decoder, part->startFrame) == 0 &&
                   ReadInto(&channel, part->out, part->bytes, false) == part->bytes;
    }
    channel.current = nullptr;
    return 0;
}

// The whole sound in parts: the first on the calling thread over the open channel, the rest
// on threads of their own. False when a part came short (the caller decodes in one piece).
// No part reports a read error: the decoding in one piece that follows meets it again and
// reports it then, once.
bool DecodeInSegments(SOggChannel* channel, uint8_t* block, int64_t frames, int64_t frameBytes, int32_t count)
{
    std::vector<OggSegment> parts;
    for (int32_t i = 0; i < count; ++i)
    {
        // Each part ends where the next begins, so rounding leaves no gap: 1000 frames in 3 parts
        // give 0 to 333, 333 to 666 and 666 to 1000.
        const int64_t first = frames * i / count, next = frames * (i + 1) / count;
        parts.push_back(OggSegment{channel->current, block + first * frameBytes, first, (next - first) * frameBytes});
    }
    std::vector<Thread> threads(static_cast<size_t>(count));
    std::vector<bool> started(static_cast<size_t>(count), false);
    // Starts after the list of parts is complete, because the threads hold pointers into it and
    // adding another part could move them.
    for (int32_t i = 1; i < count; ++i)
        started[static_cast<size_t>(i)] =
            threads[static_cast<size_t>(i)].Start(OggSegmentThread, &parts[static_cast<size_t>(i)], "OggDecode",
                                                  ThreadPriority_Normal);
    parts[0].ok = ReadInto(channel, parts[0].out, parts[0].bytes, false) == parts[0].bytes;
    bool ok = parts[0].ok;
    for (int32_t i = 1; i < count; ++i)
    {
        // Every started thread is waited for, even after a part has failed, since it still writes
        // to the block the caller is about to reuse.
        if (started[static_cast<size_t>(i)]) threads[static_cast<size_t>(i)].WaitForExit();
        ok = ok && started[static_cast<size_t>(i)] && parts[static_cast<size_t>(i)].ok;
    }
    return ok;
}
} // namespace

// Passing 0 leaves the number of parts to OggDecodeSegments.
ALuint DecompressOgg(CSound* sound) { return DecompressOggInParts(sound, 0); }

// Decodes a compressed sound in memory into a new mixer buffer and returns its name, or 0 when it
// cannot. A positive parts value forces that many parts.
ALuint DecompressOggInParts(CSound* sound, int32_t parts)
{
    if (!sound || !sound->compressedData || sound->compressedLength <= 0) return 0;
    DebugConsole->Printf("Decoding ogg %s ...\n", sound->fileName.c_str());
    SOggChannel channel;
    channel.current = sound;
    const int result = ov_open_callbacks(&channel, &channel.decoder, nullptr, 0, MEMORY_CALLBACKS);
    if (result != 0)
    {
        DebugConsole->Printf("Error %d opening ogg stream for %s\n", result, sound->fileName.c_str());
        channel.current = nullptr;
        return 0;
    }
    channel.decoderOpen = true;
    const vorbis_info* info = ov_info(&channel.decoder, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate < TBOPENAL_MIN_FREQUENCY ||
        info->rate > 384000)
    {
        DebugConsole->Printf("Error %d opening ogg stream for %s\n", OV_EBADHEADER, sound->fileName.c_str());
        DebugConsole->Printf("Ogg stream of %s has %d channels at %ld Hz; only mono and stereo at %d to 384000 Hz play\n",
                             sound->fileName.c_str(), info ? info->channels : 0, info ? info->rate : 0L,
                             TBOPENAL_MIN_FREQUENCY);
        channel.current = nullptr;
        return 0;
    }
    const int64_t total = ov_pcm_total(&channel.decoder, -1);
    const int64_t frameBytes = info->channels == 2 ? 4 : 2;
    // Ten seconds of stereo at 44100 Hz are 441000 frames of 4 bytes, or 1764000 bytes. An unknown
    // length comes back negative and gives size 0.
    const int64_t size = total > 0 ? total * frameBytes : 0;
    uint8_t* block = nullptr;
    if (size > 0 && size <= MAX_DECODED_BYTES)
        block = static_cast<uint8_t*>(MemoryManager::AllocRaw(static_cast<size_t>(size), MM_HERE, false));
    // Reached for an empty or unknown length and for one over the limit, as well as for a failed
    // allocation.
    if (!block)
    {
        DebugConsole->Printf("ERROR: failed to allocate buffer of %d bytes for sound %s\n",
                             static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX)), sound->fileName.c_str());
        return 0;
    }
    int64_t decoded = 0;
    // A forced count is limited to the number of frames, so that each part has at least one.
    const int32_t segments =
        parts > 0 ? static_cast<int32_t>(std::min<int64_t>(parts, std::max<int64_t>(total, 1))) : OggDecodeSegments(total);
    if (segments > 1 && DecodeInSegments(&channel, block, total, frameBytes, segments))
        decoded = size;
    else
    {
        // The first part was decoded on this same decoder and moved it on, so it must go back to
        // frame 0 before the whole is decoded again.
        if (segments > 1) ov_pcm_seek(&channel.decoder, 0);
        decoded = ReadInto(&channel, block, size, true);
    }
    // A short result is reported but kept: the sound plays as far as it could be decoded.
    if (decoded != size)
        DebugConsole->Printf("Ogg unexpected decompressed size: %d (expected: %d)\n", static_cast<int32_t>(decoded),
                             static_cast<int32_t>(size));
    decoded -= decoded % frameBytes;
    if (decoded <= 0)
    {
        MemoryManager::Free(block);
        return 0;
    }
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, info->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, block,
                 static_cast<ALsizei>(decoded), static_cast<ALsizei>(info->rate));
    if (Audio_CheckError("DecompressOgg: alBufferData") != AL_NO_ERROR || buffer == 0)
    {
        if (buffer) alDeleteBuffers(1, &buffer);
        MemoryManager::Free(block);
        return 0;
    }
    return buffer;
}

// Opens the sound briefly to fill in its rate, channel count, frame total and length, without
// decoding any audio. If the file is missing or does not open, those fields keep their earlier
// values.
void OggStream_ProbeSound(CSound* sound)
{
    if (!sound) return;
    if (sound->streamed && sound->streamPath.empty())
    {
        char path[LOADSAVE_PATH_SIZE];
        LoadSave_MapToBundle(path, sizeof path, sound->fileName.c_str());
        if (path[0] && LoadSave_BundleFileExists(sound->fileName.c_str()))
            sound->streamPath = path;
        else
        {
            DebugConsole->Printf("can't find file for %s at %s\n", sound->fileName.c_str(), path);
            return;
        }
    }
    SOggChannel channel;
    channel.current = sound;
    if (!OggChannel_Open(&channel, nullptr))
    {
        channel.current = nullptr;
        return;
    }
    const int64_t total = ov_pcm_total(&channel.decoder, -1);
    sound->sampleRate = channel.streamRate;
    sound->channels = channel.streamChannels;
    sound->totalFrames = total;
    // 132300 frames at 44100 Hz give 3.0 seconds; a total the decoder cannot tell gives 0.
    sound->length = total == OV_EINVAL || total < 0 ? 0.0f
                                                   : static_cast<float>(static_cast<double>(total) / channel.streamRate);
    OggChannel_Close(&channel);
}
