// Audio_Buffer: buffer sounds, play queues, streams, sync groups and recording.
#include "Files/Sound/Audio_Buffer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/IO/Async_Requests.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/TBOpenAL/ALCdevice.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"

namespace
{
// Turns byte buffers into mixer sounds, chains such sounds on one voice per play queue, registers
// files as streams, forwards sync-group calls to g_OggAudio and hands captured audio to the game
// as async events. Buffer sounds, queues and streams each live in a global table, and an id is the
// table's base plus the slot, so a freed slot's id can come back for a new sound. Queueing bytes
// makes a buffer sound, puts its mixer buffer on the queue's voice, and frees the sound once that
// buffer is processed, reporting the byte buffer's index. Recording needs Audio_EnumerateRecorders
// first, because a device number is an index into the names it collected.
constexpr int32_t DATA_U8 = 1;
constexpr int32_t DATA_S16 = 4;
constexpr int32_t CHANNEL_STEREO = 1;
constexpr int32_t RECORD_RATE = 16000;
constexpr int32_t BUFFER_SOUND_GROWTH = 16;

// One open capture device. It is created when recording starts and deleted when recording stops;
// s_recorders owns it in between.
struct CAudioRecorder
{
    int32_t sampleRate = RECORD_RATE;
    ALenum format = AL_FORMAT_MONO16;
    std::string deviceName;
    bool recording = false;
    ALCdevice_struct* device = nullptr;
};

// The index in this vector is the recorder number the game holds. Stopping a recorder leaves a
// null that the next start may reuse; entries are not erased one by one, since that would shift
// the numbers of the others.
std::vector<CAudioRecorder*> s_recorders;
std::vector<std::string> s_recorderNames; // capture devices as last enumerated

// Channel kinds other than CHANNEL_STEREO give mono, so 0 and 2 map to the same format. A data
// type other than DATA_U8 is taken as 16-bit, so callers check the type first.
ALenum FormatFor(int32_t dataType, int32_t channelKind)
{
    const bool stereo = channelKind == CHANNEL_STEREO;
    if (dataType == DATA_U8) return stereo ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8;
    return stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

// The first empty slot of a table, else a new one at its end (grown by `growth`); -1 when the
// table cannot grow.
int32_t FreeSlot(cARRAY_CLASS<CSound*>& table, int32_t growth)
{
    // Reusing holes keeps ids low and the table short. With 16 full slots and a growth of 16, the
    // result is slot 16 and the table has 32 slots, so the next 15 calls need not grow it.
    for (int32_t i = 0; i < table.length; ++i)
        if (!table.elements[i]) return i;
    const int32_t slot = table.length;
    return table.SetLength(slot + growth) ? slot : -1;
}

// Accepts a slot computed from an unchecked id: one that is out of range, negative ones included,
// gives null just as an empty slot does.
CSound* TableEntry(cARRAY_CLASS<CSound*>& table, int32_t slot)
{
    return slot >= 0 && slot < table.length ? table.elements[slot] : nullptr;
}

// Does no range check, so the slot must already be known to lie in the table. Writing null is what
// makes the slot available to FreeSlot again.
void DeleteEntry(cARRAY_CLASS<CSound*>& table, int32_t slot)
{
    delete table.elements[slot];
    table.elements[slot] = nullptr;
}

// Matches on the id a voice plays. A queue's voice carries the queue's id, not the ids of the
// buffer sounds chained on it, so freeing one of those leaves the queue's voice running.
void HardStopVoicesOf(int32_t soundId)
{
    for (int32_t i = 0; i < g_AudioVoices.length; ++i)
    {
        CAudioVoice* voice = g_AudioVoices.elements[i];
        if (voice && voice->soundId == soundId) Audio_StopVoice(voice, true);
    }
}

// The buffer sound playing the mixer buffer: its slot, or -1.
int32_t BufferSoundOf(ALuint buffer)
{
    // A linear search over the table. The test for a positive mixerBuffer comes before the cast
    // because a negative value such as -1 would become a large unsigned name.
    for (int32_t i = 0; i < g_AudioBufferSounds.length; ++i)
    {
        CSound* sound = g_AudioBufferSounds.elements[i];
        if (sound && sound->mixerBuffer > 0 && static_cast<ALuint>(sound->mixerBuffer) == buffer) return i;
    }
    return -1;
}

// Unqueues one processed buffer of the source and frees its buffer sound: the byte buffer
// it came from, or -1 when no buffer sound played it (its own buffer is then deleted).
int32_t UnqueueOne(ALuint source)
{
    // The name stays 0 when the mixer hands nothing back, and that is how a failed unqueue is
    // noticed.
    ALuint name = 0;
    alSourceUnqueueBuffers(source, 1, &name);
    if (name == 0) return -1;
    const int32_t slot = BufferSoundOf(name);
    if (slot < 0)
    {
        alDeleteBuffers(1, &name);
        return -1;
    }
    // The index is read before the call below, which deletes the sound that holds it.
    const int32_t buffer = g_AudioBufferSounds.elements[slot]->bufferIndex;
    Audio_FreeBufferSound(AUDIO_BUFFER_SOUND_BASE + slot);
    return buffer;
}

void QueuePlaybackEvent(int32_t queueId, int32_t buffer, bool shutdown)
{
    // Each entry is a key, a number and a string; a null string makes it a number entry. The event
    // is queued only when the map was made, that is, when its index is not negative.
    const int32_t map = DsMap_CreateFromPairs(3, "queue_id", static_cast<double>(queueId), nullptr,
                                              "buffer_id", static_cast<double>(buffer), nullptr,
                                              "queue_shutdown", shutdown ? 1.0 : 0.0, nullptr);
    if (map >= 0) AsyncEvent_Queue(map, AUDIO_EVENT_PLAYBACK);
}

// The queue's voice while it still belongs to the queue.
CAudioVoice* QueueVoice(CSound* queue, int32_t queueId)
{
    // The queue's pointer can outlast its claim on the voice: once the voice plays another id it
    // counts as lost, and Audio_QueueSound then takes a new one.
    CAudioVoice* voice = queue->queueVoice;
    return voice && voice->soundId == queueId ? voice : nullptr;
}
} // namespace

// ---- Buffer sounds -----------------------------------------------------------------------------

int32_t Audio_CreateBufferSound(int32_t bufferIndex, int32_t dataType, int32_t rate, int32_t offset,
                                int32_t length, int32_t channelKind)
{
    // Validates the request, reserves a table slot, uploads a private copy of the PCM and only
    // then fills in the sound. A failure after the slot is taken must empty it again, or it would
    // hold a sound that has no mixer buffer.
    if (!Audio_IsActive()) return -1;
    if (dataType != DATA_U8 && dataType != DATA_S16)
    {
        Error_ReportAction("audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    IBuffer* buffer = Buffer_Get(bufferIndex);
    if (!buffer)
    {
        DebugConsole->Printf("audio_create_buffer_sound: Invalid buffer id: %d\n", bufferIndex);
        return -1;
    }
    if (buffer->usedSize == 0)
    {
        DebugConsole->Printf("audio_create_buffer_sound: not queueing data, buffer %d is empty\n",
                             bufferIndex);
        return -1;
    }
    // A rate outside the range is moved to its nearest end and not refused: 96000 becomes 48000
    // and 500 becomes 1000.
    rate = std::clamp(rate, 1000, 48000);
    if (channelKind < 0 || channelKind > 2)
    {
        Error_ReportAction(
            "audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    if (offset < 0) offset = 0;
    // The sum is made in 64 bits so that a large offset plus a large length cannot wrap round to a
    // small number and pass. With 1000 bytes used, offset 600 and length 500 give 1100 and are
    // refused.
    if (static_cast<int64_t>(offset) + length > buffer->usedSize)
    {
        DebugConsole->Printf(
            "audio_create_buffer_sound: not enough data in buffer to create sound with offset %d length %d",
            offset, length);
        return -1;
    }
    // A length of 0 asks for everything from the offset on: 1000 bytes used and offset 600 give
    // 400. This comes after the range check, so the offset is already known not to exceed
    // usedSize.
    if (length == 0) length = buffer->usedSize - offset;

    const int32_t slot = FreeSlot(g_AudioBufferSounds, BUFFER_SOUND_GROWTH);
    if (slot < 0) return -1;
    auto* sound = new CSound();
    g_AudioBufferSounds.elements[slot] = sound;
    ALuint name = 0;
    alGenBuffers(1, &name);
    if (Audio_CheckError("Audio_CreateBufferSound(1)") != AL_NO_ERROR || name == 0)
    {
        DeleteEntry(g_AudioBufferSounds, slot);
        return -1;
    }
    // The sound keeps its own copy of the PCM: resizing the byte buffer never moves it. A
    // negative length copies nothing; the mixer refuses the buffer data below.
    auto* pcm = length > 0 ? static_cast<uint8_t*>(
                                 MemoryManager::Alloc(static_cast<size_t>(length), __FILE__, __LINE__, false))
                           : nullptr;
    if (pcm) std::memcpy(pcm, buffer->data + offset, static_cast<size_t>(length));
    const ALenum format = FormatFor(dataType, channelKind);
    alBufferData(name, format, pcm, length, rate);
    // The sound has not been given the buffer name yet, and the PCM has not been handed over, so
    // this path releases the copy, the name and the slot itself.
    if (Audio_CheckError("Audio_CreateBufferSound(2)") != AL_NO_ERROR)
    {
        MemoryManager::Free(pcm);
        alDeleteBuffers(1, &name);
        DeleteEntry(g_AudioBufferSounds, slot);
        DebugConsole->Printf(
            "audio_create_buffer_sound: can't create buffer from this data - please check the parameters");
        return -1;
    }
    // Hands the PCM copy over to the mixer buffer; past this point the function no longer frees
    // it.
    alBufferOwnsData(name);
    sound->mixerBuffer = static_cast<int32_t>(name);
    sound->channels = channelKind == CHANNEL_STEREO ? 2 : 1;
    sound->sampleRate = rate;
    sound->length = static_cast<float>(buffer->usedSize) / static_cast<float>(rate);
    if (format == AL_FORMAT_MONO16) sound->length *= 0.5f;
    sound->bufferIndex = bufferIndex;
    // The serial is kept beside the index because indices are reused: together they let
    // Audio_FreeBufferSound tell this byte buffer from a later one with the same index. The count
    // raised here is lowered there.
    sound->bufferSerial = buffer->serial;
    ++buffer->refCount;
    return AUDIO_BUFFER_SOUND_BASE + slot;
}

int32_t Audio_FreeBufferSound(int32_t id)
{
    // Voices are stopped and unbound while the sound still exists, then the byte buffer's count is
    // lowered, and the deletion comes last because the steps before it read the sound.
    if (!Audio_IsActive()) return -1;
    const int32_t slot = id - AUDIO_BUFFER_SOUND_BASE;
    CSound* sound = id >= AUDIO_BUFFER_SOUND_BASE ? TableEntry(g_AudioBufferSounds, slot) : nullptr;
    if (!sound) return 0;
    HardStopVoicesOf(id);
    Audio_UnbindFreeVoices(sound);
    // The byte buffer may have gone while the sound lived (an event's buffer goes after the
    // event) and its index been given to a new buffer, whose count is not the sound's to lower.
    if (IBuffer* buffer = Buffer_GetOfSerial(sound->bufferIndex, sound->bufferSerial))
        if (--buffer->refCount < 0) DebugConsole->Printf("Decrementing buffer ref count to less than zero\n");
    DeleteEntry(g_AudioBufferSounds, slot);
    return 1;
}

// ---- Play queues -------------------------------------------------------------------------------

int32_t Audio_CreatePlayQueue(int32_t dataType, int32_t rate, int32_t channelKind)
{
    // A queue is a CSound without audio of its own: it stores the format and rate that
    // Audio_QueueSound applies to each chunk. No voice is taken here; that waits until the first
    // chunk is queued.
    if (!Audio_IsActive()) return -1;
    if (channelKind < 0 || channelKind > 2)
    {
        Error_ReportAction(
            "audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    if (rate < 1000) rate = 1000;
    if (dataType != DATA_U8 && dataType != DATA_S16)
    {
        DebugConsole->Printf("audio_create_play_queue: unsupported format (use buffer_u8,buffer_s16)");
        return -1;
    }
    const int32_t slot = FreeSlot(g_AudioQueues, 1);
    if (slot < 0) return -1;
    auto* queue = new CSound();
    queue->mixerBuffer = -1;
    queue->channels = 1;
    queue->length = 0.0f;
    // Together with the lower limit above, this keeps the rate within 1000 to 48000, so the clamp
    // in Audio_CreateBufferSound leaves it unchanged and the chunks of a queue share one rate.
    queue->sampleRate = std::min(rate, 48000);
    queue->queueDataType = dataType;
    queue->queueChannelKind = channelKind;
    queue->isQueue = 1;
    g_AudioQueues.elements[slot] = queue;
    const int32_t id = AUDIO_QUEUE_BASE + slot;
    DebugConsole->Printf("create queue %d\n", id);
    return id;
}

int32_t Audio_QueueSound(int32_t queueId, int32_t bufferIndex, int32_t offset, int32_t length)
{
    // Makes the buffer sound first and finds a voice second, so bad data never costs a voice. The
    // source is not started here; the buffer is only appended to it.
    if (!Audio_IsActive()) return -1;
    CSound* queue =
        Audio_IsQueueId(queueId) ? TableEntry(g_AudioQueues, queueId - AUDIO_QUEUE_BASE) : nullptr;
    if (!queue)
    {
        DebugConsole->Printf("audio_queue_buffer_sound : Invalid queue id: %d\n", queueId);
        return -1;
    }
    const int32_t soundId = Audio_CreateBufferSound(bufferIndex, queue->queueDataType, queue->sampleRate,
                                                    offset, length, queue->queueChannelKind);
    CSound* sound = Audio_GetSound(soundId);
    if (soundId < AUDIO_BUFFER_SOUND_BASE || !sound)
    {
        DebugConsole->Printf("audio_queue_buffer_sound : Invalid buffer sound id: %d\n", soundId);
        return -1;
    }
    // The first chunk, or one that arrives after the queue lost its voice, goes through the set-up
    // below; later chunks join the voice already held.
    CAudioVoice* voice = QueueVoice(queue, queueId);
    if (!voice)
    {
        voice = Audio_AllocVoice(queueId, 10.0);
        if (!voice)
        {
            // Nothing can play the buffer: the buffer sound just made goes again.
            Audio_FreeBufferSound(soundId);
            return -1;
        }
        // Voice records are reused, so every field that an earlier sound may have left behind is
        // set again, along with a fresh voice id.
        voice->voiceId = g_AudioNextVoiceId++;
        voice->soundId = queueId;
        voice->gain = 1.0f;
        voice->fadeStartTime = voice->fadeEndTime = 0;
        voice->listenerMask = g_AudioDefaultListenerMask;
        voice->looping = 0;
        voice->priority = 10.0f;
        voice->active = 1;
        voice->stopped = 0;
        voice->streamedVoice = 0;
        voice->stopCountdown = 0;
        const ALuint source = Audio_VoiceSource(voice);
        alSourcef(source, AL_MAX_DISTANCE, 100000.0f);
        alSourcef(source, AL_GAIN, queue->gain);
        alSourcef(source, AL_PITCH, queue->pitch);
        // Position zero relative to the listener keeps the queue centred wherever the listener
        // moves.
        alSourcei(source, AL_SOURCE_RELATIVE, 1);
        alSource3f(source, AL_POSITION, 0, 0, 0);
        alSource3f(source, AL_VELOCITY, 0, 0, 0);
        alSourcei(source, AL_DISTANCE_MODEL, 0);
        // Remembered so that the next chunk is appended to the same source and plays on from this
        // one.
        queue->queueVoice = voice;
    }
    const ALuint source = Audio_VoiceSource(voice);
    if (sound->mixerBuffer > 0)
    {
        const ALuint name = static_cast<ALuint>(sound->mixerBuffer);
        alSourceQueueBuffers(source, 1, &name);
        if (alGetError() != AL_NO_ERROR)
            DebugConsole->Printf("audio_queue_buffer_sound : OpenAL Error queueing buffer\n");
        // OpenAL does not count buffers of a looping source as processed, so with looping on the
        // chunks would never be unqueued or reported.
        alSourcei(source, AL_LOOPING, 0);
    }
    if (alGetError() != AL_NO_ERROR)
        DebugConsole->Printf("audio_queue_buffer_sound : OpenAL Error playing queued sound\n");
    // Chunks queued on the same voice all return the same id; it names the voice and not the
    // single chunk.
    return voice->voiceId;
}

void Audio_UnqueueProcessed(CAudioVoice* voice, int32_t queueId, bool shutdown)
{
    // Only play-queue voices hold buffers of buffer sounds; a streamed voice's buffers stay
    // with the streaming layer that queued them.
    if (!voice || !Audio_IsQueueId(voice->soundId)) return;
    const ALuint source = Audio_VoiceSource(voice);
    ALint processed = 0;
    // The count is read once, so a chunk that finishes during the loop waits for the next call.
    // Each pass frees one buffer sound and sends one event, in the order the chunks were queued.
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i)
    {
        const int32_t buffer = UnqueueOne(source);
        QueuePlaybackEvent(queueId, buffer, shutdown);
    }
}

int32_t Audio_FreePlayQueue(int32_t id)
{
    // Drains the voice before the queue goes: each pending chunk is taken off the source, its
    // buffer sound freed and an event with queue_shutdown set is sent. Without this the buffer
    // sounds would stay in their table with nothing left to free them.
    if (!Audio_IsActive()) return -1;
    const int32_t slot = id - AUDIO_QUEUE_BASE;
    CSound* queue = Audio_IsQueueId(id) ? TableEntry(g_AudioQueues, slot) : nullptr;
    if (!queue) return 0;
    // A play of the queue before anything was queued on it took a voice that the queue does not
    // hold yet: that voice plays the queue's id, and left playing it would play the buffers of
    // the next queue given the id.
    CAudioVoice* voice = QueueVoice(queue, id);
    if (!voice) voice = Audio_FindQueueVoice(id);
    if (voice)
    {
        const ALuint source = Audio_VoiceSource(voice);
        // Stopping a source that has never played does nothing in OpenAL, and its buffers would
        // not count as processed. Playing first and stopping at once marks the whole queue
        // processed, so the loop below can unqueue every chunk.
        alSourcePlay(source);
        alSourceStop(source);
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        for (ALint i = 0; i < processed; ++i)
            QueuePlaybackEvent(slot, UnqueueOne(source), true);
        Audio_StopVoice(voice, true);
    }
    DeleteEntry(g_AudioQueues, slot);
    return 1;
}

void Audio_QueuesForgetVoices()
{
    // Clears only the pointers; the queues, their ids and their formats stay valid.
    for (int32_t i = 0; i < g_AudioQueues.length; ++i)
        if (CSound* queue = g_AudioQueues.elements[i]) queue->queueVoice = nullptr;
}

// ---- Streams -----------------------------------------------------------------------------------

int32_t Audio_CreateStream(const char* name)
{
    // Only checks that the file exists and records its path; nothing is opened or decoded here.
    // The save area is tried before the bundle, so a saved file hides a bundled one of the same
    // name.
    if (!Audio_IsActive()) return -1;
    char path[2048] = {};
    if (name && LoadSave_SaveFileExists(name))
        LoadSave_MapToSave(path, sizeof path, name);
    else if (name && LoadSave_BundleFileExists(name))
        LoadSave_MapToBundle(path, sizeof path, name);
    else
    {
        DebugConsole->Printf("audio_create_stream : could not file file '%s'\n", name ? name : "");
        return -1;
    }
    const int32_t slot = FreeSlot(g_AudioStreams, 1);
    if (slot < 0) return -1;
    auto* stream = new CSound();
    stream->mixerBuffer = 0;
    stream->channels = 1;
    stream->length = 0.0f;
    // These flags mark the sound as one to be decoded from its file, which is why it has no mixer
    // buffer and its length stays 0.
    stream->streamed = 1;
    stream->compressed = 1;
    stream->fileName = path;
    stream->streamPath = path;
    g_AudioStreams.elements[slot] = stream;
    const int32_t id = AUDIO_STREAM_BASE + slot;
    DebugConsole->Printf("create stream %d\n", id);
    return id;
}

int32_t Audio_DestroyStream(int32_t id)
{
    // Unlike Audio_FreePlayQueue, this does not delete the record; it stops the voices and sets a
    // flag that the streaming layer acts on.
    if (!Audio_IsActive()) return -1;
    if (!Audio_IsStreamId(id))
    {
        DebugConsole->Printf("audio_destroy_stream : Invalid stream id: %d\n", id);
        return -1;
    }
    // A stream destroyed before keeps its slot until the streaming layer drops it; destroying it
    // again meanwhile stops its voices again and answers as the first time.
    CSound* stream = TableEntry(g_AudioStreams, id - AUDIO_STREAM_BASE);
    if (!stream) return -1;
    HardStopVoicesOf(id);
    stream->destroyed = 1;
    return 1;
}

// ---- Sync groups -------------------------------------------------------------------------------

int32_t Audio_CreateSyncGroup(bool looping)
{
    if (!Audio_IsActive()) return -1;
    const int32_t group = g_OggAudio.CreateSyncGroup(looping);
    Audio_CheckError("Audio_CreateSyncGroup");
    return group;
}

void Audio_DestroySyncGroup(int32_t group)
{
    if (Audio_IsActive()) g_OggAudio.DestroySyncGroup(group);
}

int32_t Audio_PlayInSyncGroup(int32_t group, int32_t soundId)
{
    // The sound must exist, be decoded on play and belong to a loaded audio group; each failed
    // test prints its reason and gives -1. The stream path is looked up before the sound is handed
    // to PlaySound.
    if (!Audio_IsActive()) return -1;
    CSound* sound = Audio_GetSound(soundId);
    if (!sound)
    {
        DebugConsole->Printf("Error: no sound exists for soundid %d\n", soundId);
        return -1;
    }
    if (!sound->DecodedOnPlay())
    {
        DebugConsole->Printf("Error: cannot play uncompressed sounds in a sync group\n");
        return -1;
    }
    if (!AudioGroups_IsLoaded(sound->group))
    {
        DebugConsole->Printf("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId), sound->group);
        return -1;
    }
    Audio_FindStreamPath(sound);
    return g_OggAudio.PlaySound(-1, sound, false, 0.0f, 1, group);
}

void Audio_StartSyncGroup(int32_t group)
{
    if (Audio_IsActive()) g_OggAudio.PlaySyncGroup(group);
}
void Audio_PauseSyncGroup(int32_t group)
{
    if (Audio_IsActive()) g_OggAudio.PauseSyncGroup(group);
}
void Audio_ResumeSyncGroup(int32_t group)
{
    if (Audio_IsActive()) g_OggAudio.ResumeSyncGroup(group);
}
void Audio_StopSyncGroup(int32_t group)
{
    if (Audio_IsActive()) g_OggAudio.StopSyncGroup(group);
}

double Audio_SyncGroupGetTrackPos(int32_t group)
{
    return Audio_IsActive() ? g_OggAudio.GetSyncGroupPosition(group) : -1.0;
}

bool Audio_SyncGroupIsPlaying(int32_t group)
{
    return Audio_IsActive() && g_OggAudio.IsSyncGroupPlaying(group);
}

void Audio_SyncGroupDebug(int32_t group)
{
    if (!Audio_IsActive()) return;
    // The assignment replaces the whole flag value, so other overlay flags set before are lost.
    // Group -1 clears them and is still passed on below.
    CommandLine.debugOverlayFlags = group == -1 ? 0 : 32;
    g_OggAudio.SetSyncDebug(group);
}

// ---- Recording ---------------------------------------------------------------------------------

int32_t Audio_EnumerateRecorders()
{
    if (!Audio_IsActive()) return -1;
    // The old names go first, so device numbers from an earlier enumeration may now mean another
    // device. Recorders already running are not affected, as they keep their own copy of the name.
    s_recorderNames.clear();
    const char* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    // The list is a run of null-terminated names closed by an empty one. For "Mic" and then
    // "Line", p moves on by 4 and then by 5 and stops at the empty name, giving 2; a null list
    // gives 0.
    for (const char* p = list; p && *p; p += std::strlen(p) + 1)
        s_recorderNames.emplace_back(p);
    return static_cast<int32_t>(s_recorderNames.size());
}

int32_t Audio_GetRecorderInfo(int32_t device)
{
    if (!Audio_IsActive()) return -1;
    const auto count = static_cast<int32_t>(s_recorderNames.size());
    if (device < 0 || device > count)
    {
        DebugConsole->Printf("audio_get_recorder_info: device %d not available\n", device);
        return -1;
    }
    // The range check above lets device equal count through, and it must be caught here before the
    // index is used. With two names, device 2 ends here and device 3 is refused above.
    if (device == count || s_recorderNames[static_cast<size_t>(device)].empty())
    {
        DebugConsole->Printf("audio_get_recorder_info: device %d no longer attached\n", device);
        return -1;
    }
    // The values describe what Audio_RecordingTick delivers: passed to Audio_CreateBufferSound,
    // data type 4 and channel kind 0 select 16-bit mono, which matches the recorder.
    return DsMap_CreateFromPairs(5, "name", 0.0, s_recorderNames[static_cast<size_t>(device)].c_str(),
                                 "index", static_cast<double>(device), nullptr, "data_format", 4.0, nullptr,
                                 "sample_rate", static_cast<double>(RECORD_RATE), nullptr, "channels", 0.0,
                                 nullptr);
}

int32_t Audio_StartRecording(int32_t device)
{
    if (!Audio_IsActive()) return -1;
    const auto count = static_cast<int32_t>(s_recorderNames.size());
    if (device < 0 || device > count)
    {
        DebugConsole->Printf("audio_start_recording: device %d out of range\n", device);
        return -1;
    }
    if (device == count || s_recorderNames[static_cast<size_t>(device)].empty())
    {
        DebugConsole->Printf("audio_start_recording: device %d not available\n", device);
        return -1;
    }
    const std::string& name = s_recorderNames[static_cast<size_t>(device)];
    CAudioRecorder* recorder = nullptr;
    // Recorders are matched by device name and not by number, so a device still counts as already
    // recording after a new enumeration has changed its number.
    for (CAudioRecorder* r : s_recorders)
        if (r && r->deviceName == name) recorder = r;
    if (!recorder)
    {
        size_t slot = 0;
        // Takes the first slot left null by a stopped recorder, or adds one at the end. If the
        // device then fails to open, the slot stays null and the next start can use it.
        while (slot < s_recorders.size() && s_recorders[slot])
            ++slot;
        if (slot == s_recorders.size()) s_recorders.push_back(nullptr);
        ALCdevice_struct* capture = alcCaptureOpenDevice(name.c_str());
        Audio_CheckError("alcCaptureOpenDevice");
        if (!capture)
        {
            s_recorders[slot] = nullptr;
            DebugConsole->Printf("audio_start_recording : Unable to open recording device '%s'\n",
                                 name.c_str());
            return -1;
        }
        recorder = new CAudioRecorder();
        recorder->deviceName = name;
        recorder->device = capture;
        s_recorders[slot] = recorder;
    }
    else if (recorder->recording)
    {
        DebugConsole->Printf("audio_start_recording: device %d already recording\n", device);
        return -1;
    }
    alcCaptureStart(recorder->device);
    Audio_CheckError("alcCaptureStart");
    recorder->recording = true;
    auto at = std::find(s_recorders.begin(), s_recorders.end(), recorder);
    if (at == s_recorders.end())
    {
        DebugConsole->Printf("audio_start_recording: error finding recording device\n");
        return -1;
    }
    // This is the slot in s_recorders, not the device number: starting device 3 first gives
    // recorder 0, and that is the number Audio_StopRecording expects.
    return static_cast<int32_t>(at - s_recorders.begin());
}

int32_t Audio_StopRecording(int32_t index)
{
    // Does not ask whether audio is active, so Audio_StopAllRecorders can still close devices when
    // it is not.
    CAudioRecorder* recorder = index >= 0 && index < static_cast<int32_t>(s_recorders.size())
                                   ? s_recorders[static_cast<size_t>(index)]
                                   : nullptr;
    if (!recorder || !recorder->recording)
    {
        DebugConsole->Printf("audio_stop_recording : recorder %d is not currently recording\n", index);
        return -1;
    }
    alcCaptureStop(recorder->device);
    alcCaptureCloseDevice(recorder->device);
    delete recorder->device;
    delete recorder;
    // The slot is emptied and not erased, so the other recorders keep their numbers and
    // Audio_StopAllRecorders can loop over an unchanged size.
    s_recorders[static_cast<size_t>(index)] = nullptr;
    return 0;
}

void Audio_RecordingTick()
{
    for (size_t i = 0; i < s_recorders.size(); ++i)
    {
        CAudioRecorder* recorder = s_recorders[i];
        if (!recorder || !recorder->recording) continue;
        // Starts at -1 so that a query that writes nothing falls below the threshold and the
        // recorder is skipped for this frame.
        int32_t samples = -1;
        alcGetIntegerv(recorder->device, ALC_CAPTURE_SAMPLES, 1, &samples);
        // At 16000 samples a second, 1600 samples are exactly 0.1 s and still wait, while 1601 are
        // handed over. This keeps the game from getting an event for every few samples.
        if (!(static_cast<float>(samples) / static_cast<float>(RECORD_RATE) > 0.1f)) continue;
        // Two bytes for each 16-bit mono sample, so 1601 samples need 3202 bytes.
        const int32_t bytes = samples * 2;
        const int32_t index = Buffer_Create(bytes, buffer_fast, 1);
        IBuffer* buffer = Buffer_Get(index);
        // Without a buffer the samples have not been taken from the device yet, so they are still
        // there for the next tick.
        if (!buffer) continue;
        alcCaptureSamples(recorder->device, buffer->data, samples);
        // The samples were written straight into the data, so the used size has to be set by hand;
        // it is capped at the buffer's real size.
        buffer->usedSize = std::min(bytes, buffer->size);
        const int32_t map = DsMap_CreateFromPairs(3, "buffer_id", static_cast<double>(index), nullptr,
                                                  "channel_index", static_cast<double>(i), nullptr,
                                                  "data_len", static_cast<double>(bytes), nullptr);
        // The buffer's index goes along with the event as well as in the map, so the event queue
        // knows which buffer belongs to it.
        if (map >= 0) AsyncEvent_QueueWithBuffer(map, index, AUDIO_EVENT_RECORDING);
    }
}

void Audio_StopAllRecorders()
{
    // Every slot is stopped, so one the game has already emptied prints its not-recording
    // message, as a stop of it by the game would.
    for (size_t i = 0; i < s_recorders.size(); ++i)
        Audio_StopRecording(static_cast<int32_t>(i));
    s_recorders.clear();
    s_recorderNames.clear();
}
