// Audio_OggSync: Ogg sync groups. One "Ogg Sync Thread" per group decodes every sound of the
// group, sums them with their gains into one 16 KB block at a time and feeds the blocks to a
// single mixer source with two queued buffers, so that the layers can never drift apart.
#include "Files/Sound/Audio_Ogg.h"

#include "Files/Sound/Audio_Debug.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstring>

namespace
{
constexpr int32_t GROUP_SLOTS_STEP = 8;

void UnqueueEvery(ALuint source)
{
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    for (ALint i = 0; i < queued; ++i)
    {
        ALuint name = 0;
        alSourceUnqueueBuffers(source, 1, &name);
    }
    // A queue the mixer has not finished keeps its buffers on the source: detaching clears it.
    alSourcei(source, AL_BUFFER, 0);
}

// Frames in one 16 KB block of the first channel's stream.
int32_t BlockFrames(const SOggSyncGroup* group)
{
    return OGG_BUFFER_BYTES / (2 * std::max(group->channels[0].streamChannels, 1));
}

ALenum BlockFormat(const SOggSyncGroup* group)
{
    return group->channels[0].streamChannels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

// A sound counts as audible at a gain of 0.01 or more.
bool Audible(float gain) { return gain >= 0.01f; }

void CloseInactive(SOggSyncGroup* group, SOggChannel* channel)
{
    OggChannel_Close(channel);
    channel->state = 0;
    channel->refillCount = 0;
    group->lock.Lock();
    channel->active = 0;
    group->lock.Unlock();
}

} // namespace

// Decodes the channel's next block and mixes it into the block being filled, the gain ramping
// from the gain of its last block to its sound's gain now; the bytes decoded.
int32_t OggSync_FillChannel(SOggSyncGroup* group, SOggChannel* channel, bool loop)
{
    char* half = nullptr;
    const int32_t got = OggChannel_Decode(channel, loop, group, &half);
    if (got > 0)
    {
        const float to = channel->current ? channel->current->gain : channel->gain;
        group->MixBlock(reinterpret_cast<const int16_t*>(half), got, channel->gain, to);
        channel->gain = to;
    }
    return got;
}

// Opens the first n channels, every one looping, and mixes the first block of each audible
// one into block 0. False when a stream cannot be opened.
bool OggSync_OpenChannels(SOggSyncGroup* group, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
    {
        SOggChannel* channel = &group->channels[i];
        if (!channel->current) continue;
        channel->gain = channel->current->gain;
        if (!OggChannel_Open(channel, group))
        {
            group->AddError("failed to open stream file!");
            return false;
        }
        channel->state = 2;
        channel->refillCount = 0;
        channel->totalFrames = ov_pcm_total(&channel->decoder, -1);
        if (channel->totalFrames <= 0) channel->totalFrames = INT64_MAX;
        if (Audible(channel->current->gain) && OggSync_FillChannel(group, channel, true) <= 0)
            CloseInactive(group, channel);
    }
    return true;
}

// Mixes the next block of every active, audible channel at the group's position modulo the
// channel's own length.
void OggSync_StepChannels(SOggSyncGroup* group, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
    {
        SOggChannel* channel = &group->channels[i];
        if (!channel->active || channel->state == 0 || !channel->current) continue;
        if (!Audible(channel->gain) && !Audible(channel->current->gain)) continue;
        const int64_t target = group->sampleCounter % channel->totalFrames;
        ++channel->refillCount;
        if (ov_pcm_tell(&channel->decoder) != target) ov_pcm_seek(&channel->decoder, target);
        if (OggSync_FillChannel(group, channel, group->loop != 0) <= 0)
        {
            channel->state = 3;
            CloseInactive(group, channel);
        }
    }
}

namespace
{
void ClearBlock(SOggSyncGroup* group, int32_t which) { std::memset(group->blocks[which], 0, OGG_BUFFER_BYTES); }

void BufferBlock(SOggSyncGroup* group, ALuint buffer, int32_t which)
{
    alBufferData(buffer, BlockFormat(group), group->blocks[which], OGG_BUFFER_BYTES, group->channels[0].streamRate);
}

void SetStreaming(SOggSyncGroup* group, uint8_t value)
{
    group->lock.Lock();
    group->streaming = value;
    group->lock.Unlock();
}

// Starts the group from its beginning: both blocks filled and queued, the source playing.
void StartGroup(SOggSyncGroup* group)
{
    // A paused source, or one that ran dry, still holds its two buffers: they leave its queue
    // before they are filled and queued again, and the source starts from the new first block.
    alSourceStop(group->source);
    UnqueueEvery(group->source);
    ClearBlock(group, 0);
    ClearBlock(group, 1);
    group->sampleCounter = 0;
    int32_t n = 0;
    for (int32_t i = 0; i < group->channelCount; ++i)
        if (group->channels[i].current) n = i + 1;
    group->openCount = n;
    group->fillIndex = 0;
    if (n == 0 || !OggSync_OpenChannels(group, n))
    {
        group->finished = 1;
        group->openCount = 0;
        return;
    }
    const int32_t frames = BlockFrames(group);
    BufferBlock(group, group->buffers[0], 0);
    group->fillIndex = 1;
    group->sampleCounter += frames;
    OggSync_StepChannels(group, n);
    BufferBlock(group, group->buffers[1], 1);
    group->sampleCounter += frames;
    alSourceQueueBuffers(group->source, 2, group->buffers);
    group->syncPosition = group->sampleCounter;
    alSourcePlay(group->source);
    alSourcef(group->source, AL_GAIN, 1.0f);
    group->sourceStarted = 1;
    group->fillIndex = 0;
}

// Refills every buffer the source has played with the group's next block.
void RefillGroup(SOggSyncGroup* group)
{
    const int32_t frames = BlockFrames(group);
    ALint processed = 0;
    alGetSourcei(group->source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i)
    {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(group->source, 1, &buffer);
        if (buffer == 0) break;
        const int64_t next = group->sampleCounter + frames;
        ClearBlock(group, group->fillIndex);
        OggSync_StepChannels(group, group->openCount);
        BufferBlock(group, buffer, group->fillIndex);
        group->fillIndex ^= 1;
        group->sampleCounter = next;
        group->syncPosition = next;
        alSourceQueueBuffers(group->source, 1, &buffer);
    }
}

int OggSyncThread(Thread* thread)
{
    auto* group = static_cast<SOggSyncGroup*>(thread->data);
    for (;;)
    {
        const auto passStart = std::chrono::steady_clock::now();
        group->lock.Lock();
        const bool stop = group->stopRequest != 0 || group->finished != 0;
        const bool play = group->commandPlay != 0, halt = group->commandStop != 0;
        const bool pause = group->commandPause != 0, resume = group->commandResume != 0;
        group->commandPlay = group->commandStop = group->commandPause = group->commandResume = 0;
        if (play) group->streaming = 1;
        for (int32_t i = 0; i < group->channelCount; ++i)
        {
            SOggChannel* channel = &group->channels[i];
            group->snapshot[i] = channel->command;
            channel->command = 0;
            if (channel->pending)
            {
                channel->current = channel->pending;
                channel->pending = nullptr;
            }
        }
        group->lock.Unlock();
        if (stop) break;

        const ALint state = TBOpenAL_SourceState(group->source);
        if (play)
        {
            if (state == AL_PLAYING)
            {
                group->AddError("OggSyncThread already playing, ignoring new play request\n");
                continue;
            }
            StartGroup(group);
            if (group->finished)
            {
                SetStreaming(group, 0);
                continue;
            }
        }
        bool restart = false;
        if (halt)
        {
            alSourceStop(group->source);
            UnqueueEvery(group->source);
            group->openCount = 0;
            SetStreaming(group, 0);
        }
        else if (group->openCount > 0 && state == AL_STOPPED)
            restart = true; // it ran dry, or was stopped before this pass's play
        if (!halt && group->openCount > 0 && (state == AL_PLAYING || restart)) RefillGroup(group);
        if (restart)
        {
            alSourcePlay(group->source);
            ++group->fails;
        }
        const ALint now = TBOpenAL_SourceState(group->source);
        if (pause && now == AL_PLAYING) alSourcePause(group->source);
        if (resume && now == AL_PAUSED) alSourcePlay(group->source);

        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - passStart).count();
        if (spent < 16) Thread_Sleep(static_cast<int>(16 - spent));
    }
    alSourceStop(group->source);
    UnqueueEvery(group->source);
    for (int32_t i = 0; i < group->channelCount; ++i)
    {
        OggChannel_Close(&group->channels[i]);
        group->channels[i].state = 0;
    }
    SetStreaming(group, 0);
    group->running = 0;
    return 0;
}
} // namespace

// ---- SOggSyncGroup ---------------------------------------------------------------------------

SOggSyncGroup::~SOggSyncGroup()
{
    Stop();
    if (source)
    {
        alSourceStop(source);
        UnqueueEvery(source);
        alDeleteSources(1, &source);
    }
    if (buffers[0] || buffers[1]) alDeleteBuffers(2, buffers);
    MemoryManager::Free(allocation);
}

bool SOggSyncGroup::Prepare(int32_t capacity, bool looping)
{
    loop = looping ? 1 : 0;
    capacity = std::max(capacity, 1);
    channels = new SOggChannel[static_cast<size_t>(capacity)];
    channelCount = capacity;
    for (int32_t i = 0; i < capacity; ++i)
        channels[i].InitUnbound();
    snapshot = new uint8_t[static_cast<size_t>(capacity)]();
    allocation = static_cast<uint8_t*>(MemoryManager::Alloc(BLOCK_ALLOCATION, MM_HERE, true));
    if (!allocation) return false;
    auto* first = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(allocation) + 127) & ~uintptr_t{127});
    blocks[0] = first;
    blocks[1] = first + OGG_BUFFER_BYTES;
    return true;
}

bool SOggSyncGroup::Create(int32_t groupIndex, int32_t capacity, bool looping)
{
    index = groupIndex;
    if (!Prepare(capacity, looping)) return false;
    alGenSources(1, &source);
    alSourcef(source, AL_GAIN, 0.0f);
    alSourcei(source, AL_DISTANCE_MODEL, 0);
    alSourcei(source, AL_NO_SPATIALISATION, 1);
    alGenBuffers(2, buffers);
    running = 1;
    if (!thread.Start(OggSyncThread, this, "Ogg Sync Thread", ThreadPriority_BelowNormal))
    {
        running = 0;
        DebugConsole->Printf("Error %d creating ogg thread\n", thread.lastError);
        return false;
    }
    created = true;
    return true;
}

void SOggSyncGroup::AddSound(int32_t* slot, CSound* sound, bool looping, float seek, int32_t mask)
{
    *slot = added++;
    if (added > channelCount)
    {
        DebugConsole->Printf("Too many sounds added to sync group, not adding this one.\n");
        return;
    }
    lock.Lock();
    SOggChannel* channel = &channels[*slot];
    channel->command = looping ? (OGG_CMD_PLAY | OGG_CMD_LOOP) : OGG_CMD_PLAY;
    channel->seekSeconds = seek > 0 ? seek : 0.0f;
    channel->listenerMask = mask;
    channel->pending = sound;
    channel->active = 1;
    channel->refillCount = 0;
    lock.Unlock();
}

void SOggSyncGroup::MixBlock(const int16_t* samples, int32_t bytes, float from, float to)
{
    int16_t* out = Block(fillIndex);
    const int32_t count = std::min(bytes, OGG_BUFFER_BYTES) / 2;
    // A sound's gain may be infinite (a script's gain past the float range): the ramp runs to
    // the largest float instead, so that it never takes infinity less infinity or 0 times
    // infinity, whose NaN has no 16-bit value (the block came out silent); samples saturate.
    from = std::min(from, FLT_MAX);
    to = std::min(to, FLT_MAX);
    for (int32_t i = 0; i < count; ++i)
    {
        const float gain = static_cast<float>(i) / static_cast<float>(count) * (to - from) + from;
        const float sum = gain * static_cast<float>(samples[i]) + static_cast<float>(out[i]);
        out[i] = static_cast<int16_t>(std::clamp(sum, -32767.0f, 32767.0f));
    }
}

void SOggSyncGroup::Stop()
{
    if (!created) return;
    lock.Lock();
    stopRequest = 1;
    lock.Unlock();
    thread.WaitForExit();
    created = false;
}

// ---- COggAudio: the group table and its commands -----------------------------------------------

SOggSyncGroup* COggAudio::SyncGroup(int32_t group)
{
    if (group < 0 || group >= m_groupSlots || !m_groups) return nullptr;
    return m_groups[group];
}

int32_t COggAudio::CreateSyncGroup(bool loop)
{
    int32_t slot = 0;
    while (slot < m_groupSlots && m_groups[slot])
        ++slot;
    if (slot == m_groupSlots)
    {
        auto** grown = new SOggSyncGroup*[static_cast<size_t>(m_groupSlots + GROUP_SLOTS_STEP)]();
        for (int32_t i = 0; i < m_groupSlots; ++i)
            grown[i] = m_groups[i];
        delete[] m_groups;
        m_groups = grown;
        m_groupSlots += GROUP_SLOTS_STEP;
    }
    auto* group = new SOggSyncGroup();
    const int32_t workers = std::max(m_workerCount, 1);
    if (!group->Create(slot, std::max(m_voices, 1) / workers, loop))
    {
        delete group;
        return -1;
    }
    m_groups[slot] = group;
    m_groupCount = std::max(m_groupCount, slot + 1);
    return slot;
}

void COggAudio::FreeSyncGroup(int32_t index)
{
    SOggSyncGroup* group = SyncGroup(index);
    if (!group) return;
    group->Stop();
    if (group->hasError) DebugConsole->Printf("(%d): %s", index, group->errorText);
    delete group;
    m_groups[index] = nullptr;
    m_groupCount = std::max(m_groupCount, index + 1);
}

void COggAudio::DestroySyncGroup(int32_t group) { FreeSyncGroup(group); }

void COggAudio::PlaySyncGroup(int32_t index)
{
    SOggSyncGroup* group = SyncGroup(index);
    if (!group || group->added == 0) return;
    group->lock.Lock();
    group->commandPlay = 1;
    group->lock.Unlock();
    group->playing = 1;
}

void COggAudio::StopSyncGroup(int32_t index)
{
    SOggSyncGroup* group = SyncGroup(index);
    if (!group) return;
    group->lock.Lock();
    group->commandStop = 1;
    group->lock.Unlock();
    group->playing = 0;
}

void COggAudio::PauseSyncGroup(int32_t index)
{
    if (SOggSyncGroup* group = SyncGroup(index))
    {
        group->lock.Lock();
        group->commandPause = 1;
        group->lock.Unlock();
    }
}

void COggAudio::ResumeSyncGroup(int32_t index)
{
    if (SOggSyncGroup* group = SyncGroup(index))
    {
        group->lock.Lock();
        group->commandResume = 1;
        group->lock.Unlock();
    }
}

bool COggAudio::IsSyncGroupPlaying(int32_t index)
{
    SOggSyncGroup* group = SyncGroup(index);
    return group && group->playing != 0;
}

double COggAudio::GetSyncGroupPosition(int32_t index)
{
    SOggSyncGroup* group = SyncGroup(index);
    if (!group) return -1.0;
    double rate = 44100.0;
    group->lock.Lock();
    CSound* first = group->channels[0].current ? group->channels[0].current : group->channels[0].pending;
    group->lock.Unlock();
    if (first)
    {
        if (first->sampleRate <= 0) ResolveStreamFile(first);
        if (first->sampleRate > 0) rate = first->sampleRate;
    }
    ALint offset = 0;
    alGetSourcei(group->source, AL_SAMPLE_OFFSET, &offset);
    return (static_cast<double>(offset) + static_cast<double>(group->syncPosition.load())) / rate;
}

bool COggAudio::SyncGroupsHoldAudioGroup(int32_t audioGroup)
{
    for (int32_t g = 0; g < m_groupSlots; ++g)
    {
        SOggSyncGroup* group = m_groups[g];
        if (!group) continue;
        bool holds = false;
        group->lock.Lock();
        if (group->streaming || group->commandPlay)
            for (int32_t i = 0; i < group->channelCount && !holds; ++i)
            {
                const SOggChannel& channel = group->channels[i];
                holds = (channel.current && channel.current->group == audioGroup) ||
                        (channel.pending && channel.pending->group == audioGroup);
            }
        group->lock.Unlock();
        if (holds) return true;
    }
    return false;
}

bool COggAudio::WorkersHoldSound(const CSound* sound)
{
    for (int32_t w = 0; w < m_workerCount && m_workers; ++w)
    {
        SOggThread* worker = m_workers[w];
        if (!worker->created) continue;
        bool holds = false;
        worker->lock.Lock();
        for (int32_t i = 0; i < worker->channelCount && !holds; ++i)
            holds = worker->channels[i].active &&
                    (worker->channels[i].current == sound || worker->channels[i].pending == sound);
        worker->lock.Unlock();
        if (holds) return true;
    }
    return false;
}

void COggAudio::SetSyncDebug(int32_t group) { m_debugGroup = group; }

void COggAudio::TickSyncGroups()
{
    for (int32_t g = 0; g < m_groupSlots; ++g)
    {
        SOggSyncGroup* group = m_groups[g];
        if (!group) continue;
        group->lock.Lock();
        if (group->hasError)
        {
            DebugConsole->Printf("(%d): %s", g, group->errorText);
            group->errorText[0] = 0;
            group->hasError = false;
        }
        group->lock.Unlock();
        if (group->finished) FreeSyncGroup(g);
    }
}

void COggAudio::DrawSyncDebug(AudioDebugCanvas* canvas)
{
    if (!canvas) canvas = AudioDebug_OverlayCanvas();
    SOggSyncGroup* group = SyncGroup(m_debugGroup);
    if (!group)
    {
        AudioDebug_Printf(canvas, 10, 100, 0x0FF00000u, 0xFFFFFFFFu, "Audio Sync Count %d", m_groupCount);
        return;
    }
    constexpr float LINE = AUDIO_DEBUG_LINE;
    AudioDebug_Printf(canvas, 10, 100, 0x0FF00000u, 0xFFFFFFFFu, "Audio Sync Count %d Debug %d, %d channels, %d fails",
                        m_groupCount, m_debugGroup, group->added, group->fails.load());
    ALCcontext_struct* context = alcGetCurrentContext();
    int32_t queued = 0;
    float y = 100 + LINE;
    if (context)
    {
        context->lock.Lock();
        if (SALSource* source = TBOpenAL_FindSource(context, group->source))
        {
            float x = 10;
            for (SALBuffer* b = source->queueHead; b; b = b->queueNext, ++queued, x += 105)
            {
                canvas->Rect(x, y, 100, LINE, 0xFF808080u);
                if (queued == 0 && b->frames > 0)
                    canvas->Rect(x + static_cast<float>(source->samplePosition) * 100.0f /
                                                  static_cast<float>(b->frames),
                                          y, 1, LINE, 0xFFFF0000u);
            }
        }
        context->lock.Unlock();
    }
    y += LINE;
    AudioDebug_Printf(canvas, 10, y, 0x0FF00000u, 0xFFFFFFFFu, "%d buffers queued", queued);
    const bool started = group->sourceStarted != 0;
    const int64_t position = group->syncPosition.load();
    // The channels' sounds change only under the group's lock.
    group->lock.Lock();
    for (int32_t i = 0; i < std::min(group->added, group->channelCount); ++i)
    {
        y += LINE;
        const SOggChannel& channel = group->channels[i];
        const CSound* sound = channel.current ? channel.current : channel.pending;
        const long long total = channel.totalFrames == INT64_MAX ? 0 : channel.totalFrames;
        AudioDebug_Printf(canvas, 10, y, 0x0FF00000u, 0xFFFFFFFFu,
                            "Channel %d : %s : %lld bytes %d channels %d hz synclen %lld (%lld)", i,
                            sound ? sound->fileName.c_str() : "NULL", started ? total : 0LL, channel.streamChannels,
                            channel.streamRate, total, total > 0 ? static_cast<long long>(position % total) : 0LL);
    }
    group->lock.Unlock();
}
