// Audio_Group: the group table read from "AGRP", loading and unloading of the group files on
// their load threads, the per-frame service that finishes both, group gain and stop.
#include "Files/Sound/Audio_Group.h"

#include "Files/Function/Function_Data_Structures.h"
#include "Files/IO/Async_Requests.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Runner/Runner_Reader.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"

#include <cstdio>
#include <cstring>

std::vector<AudioGroup*> g_AudioGroups;

namespace
{
constexpr int32_t ASYNC_EVENT_AUDIO_GROUP = 72;
// The group file: two words the container header fills, the "AUDO" tag, the chunk length,
// then the audio-data list of the chunk.
constexpr uint32_t GROUP_FILE_CHUNK = 16;

const char* const STATE_TEXTS[] = {"Unloaded", "Loading...", "Loaded", "Unloading..."};

AudioGroup* Group(int32_t group)
{
    if (group < 0 || group >= static_cast<int32_t>(g_AudioGroups.size())) return nullptr;
    return g_AudioGroups[static_cast<size_t>(group)];
}

void SetState(AudioGroup* group, int32_t state)
{
    group->state = state;
    DebugConsole->Printf("Audio group %d -> %s\n", group->index, STATE_TEXTS[state]);
}

// The tag, a non-zero chunk length inside the file, a list that fits the chunk and, for every
// sound of the group, an entry whose bytes lie inside the file. The first 8 bytes are not read.
bool GroupFileFits(const uint8_t* file, uint32_t size, int32_t g, uint32_t* chunkLength)
{
    const GameDataReader image(file, size);
    uint32_t length = 0, count = 0;
    if (size < GROUP_FILE_CHUNK || std::memcmp(file + 8, "AUDO", 4) != 0 || !image.U32(12, &length) || length == 0 ||
        !image.CountedList(GROUP_FILE_CHUNK, length, &count))
        return false;
    for (int32_t i = 0; i < g_AudioAssets.length; ++i)
    {
        const CSound* sound = g_AudioAssets.elements[i];
        if (!sound || sound->group != g || sound->audioDataIndex < 0) continue;
        if (static_cast<uint32_t>(sound->audioDataIndex) >= count) return false;
        uint32_t offset = 0, bytes = 0;
        image.U32(GROUP_FILE_CHUNK + 4 + 4ull * static_cast<uint32_t>(sound->audioDataIndex), &offset);
        if (offset == 0) continue;
        if (!image.U32(offset, &bytes) || !image.Has(offset + 4ull, bytes)) return false;
    }
    *chunkLength = length;
    return true;
}

// The load thread: prepares every sound of its group in asset order and counts them.
int AudioGroupLoadThread(Thread* thread)
{
    auto* group = static_cast<AudioGroup*>(thread->data);
    for (int32_t i = 0; i < g_AudioAssets.length; ++i)
    {
        CSound* sound = g_AudioAssets.elements[i];
        if (!sound || sound->group != group->index) continue;
        sound->LoadData(group->index);
        group->progressLock.Lock();
        ++group->loaded;
        group->progress = group->soundCount > 0 ? group->loaded * 100 / group->soundCount : 100;
        group->progressLock.Unlock();
    }
    return 0;
}

// The sounds of a group forget the group file's bytes and their mixer buffers.
void ForgetGroupData(AudioGroup* group)
{
    for (CSound* sound : group->sounds)
    {
        Audio_UnbindFreeVoices(sound);
        sound->Release();
        sound->mixerBuffer = -1;
        sound->embeddedData = nullptr;
        sound->embeddedSize = 0;
        sound->compressedData = nullptr;
        sound->compressedLength = 0;
    }
    MemoryManager::Free(group->fileData);
    group->fileData = nullptr;
    group->fileSize = 0;
}
} // namespace

AudioGroup::~AudioGroup()
{
    if (thread)
    {
        thread->WaitForExit();
        delete thread;
    }
    MemoryManager::Free(fileData);
}

bool AudioGroup_Load(const uint8_t* chunk, uint32_t size, const uint8_t* file, size_t fileSize)
{
    StartupConsole->Printf("AudioGroup_Load()\n");
    AudioGroups_Destroy();
    const GameDataReader list(chunk, size);
    const GameDataReader image(file, fileSize);
    uint32_t count = 0;
    if (!list.U32(0, &count) || count > (size - 4) / 4)
    {
        DebugConsole->Printf("AudioGroup_Load: the group count %u does not fit the chunk\n", count);
        return false;
    }
    for (uint32_t k = 0; k < count; ++k)
    {
        uint32_t entry = 0, nameOffset = 0;
        const char* name = nullptr;
        list.U32(4 + 4ull * k, &entry);
        if (entry == 0 || !image.U32(entry, &nameOffset) || !image.Name(nameOffset, &name))
        {
            DebugConsole->Printf("AudioGroup_Load: audio group %u has no valid entry or name\n", k);
            AudioGroups_Destroy();
            return false;
        }
        AudioGroup* group = new AudioGroup();
        group->index = static_cast<int32_t>(k);
        group->name = name;
        g_AudioGroups.push_back(group);
    }
    return true;
}

void AudioGroups_CollectSounds()
{
    if (g_AudioGroups.empty()) return;
    for (AudioGroup* group : g_AudioGroups)
    {
        group->soundCount = 0;
        group->sounds.clear();
    }
    for (int32_t i = 0; i < g_AudioAssets.length; ++i)
        if (CSound* sound = g_AudioAssets.elements[i])
            if (AudioGroup* group = Group(sound->group)) ++group->soundCount;
    for (int32_t i = 0; i < g_AudioAssets.length; ++i)
        if (CSound* sound = g_AudioAssets.elements[i])
            if (AudioGroup* group = Group(sound->group);
                group && static_cast<int32_t>(group->sounds.size()) < group->soundCount)
                group->sounds.push_back(sound);
}

bool AudioGroups_IsLoaded(int32_t group)
{
    if (group == 0) return true;
    AudioGroup* g = Group(group);
    return g && g->state == 2;
}

bool AudioGroups_Load(int32_t g)
{
    AudioGroup* group = Group(g);
    if (g == 0 || !group || group->soundCount <= 0) return false;
    if (group->state != 0) return false;
    char name[128];
    std::snprintf(name, sizeof name, "audiogroup%d.dat", g);
    int size = 0;
    char* data = LoadSave_ReadBundleFile(name, &size);
    if (!data)
    {
        DebugConsole->Printf("Failed to load %s\n", name);
        return false;
    }
    const auto* file = reinterpret_cast<const uint8_t*>(data);
    uint32_t length = 0;
    if (size < 0 || !GroupFileFits(file, static_cast<uint32_t>(size), g, &length))
    {
        DebugConsole->Printf("Format error loading %s\n", name);
        MemoryManager::Free(data);
        return false;
    }
    group->fileData = data;
    group->fileSize = size;
    SetState(group, 1);
    group->progressLock.Lock();
    group->loaded = 0;
    group->progress = 0;
    group->progressLock.Unlock();
    Audio_WAVs(file + GROUP_FILE_CHUNK, length, file, static_cast<size_t>(size), g);
    if (!group->thread) group->thread = new Thread();
    if (!group->thread->Start(AudioGroupLoadThread, group, "Audio group load thread", ThreadPriority_Normal))
        DebugConsole->Printf("Error %d creating the audio group load thread\n", group->thread->lastError);
    return true;
}

bool AudioGroups_Unload(int32_t g)
{
    AudioGroup* group = Group(g);
    if (g == 0 || !group || group->state != 2) return false;
    SetState(group, 3);
    Audio_StopGroup(g);
    return true;
}

double AudioGroups_GetProgress(int32_t g)
{
    if (g == 0) return 100.0;
    AudioGroup* group = Group(g);
    if (!group) return 0.0;
    if (group->state == 2) return 100.0;
    if (group->state != 1 || !group->thread) return 0.0;
    group->progressLock.Lock();
    const int32_t progress = group->progress;
    group->progressLock.Unlock();
    return progress;
}

const char* AudioGroups_GetName(int32_t group)
{
    AudioGroup* g = Group(group);
    return g ? g->name.c_str() : "<undefined>";
}

void Audio_SetGroupGain(int32_t group, float gain, int32_t milliseconds)
{
    for (int32_t i = 0; i < g_AudioAssets.length; ++i)
        if (CSound* sound = g_AudioAssets.elements[i]; sound && sound->group == group)
            Audio_SoundGain(i, gain, milliseconds);
}

void Audio_StopGroup(int32_t group)
{
    for (int32_t i = 0; i < g_AudioVoices.length; ++i)
    {
        CAudioVoice* voice = g_AudioVoices.elements[i];
        if (!voice->active) continue;
        if (CSound* sound = Audio_GetSound(voice->soundId); sound && sound->group == group)
            Audio_StopVoice(voice, false);
    }
}

bool Audio_IsGroupIdle(int32_t group)
{
    for (int32_t i = 0; i < g_AudioVoices.length; ++i)
    {
        CAudioVoice* voice = g_AudioVoices.elements[i];
        if (!voice->active) continue;
        if (CSound* sound = Audio_GetSound(voice->soundId); sound && sound->group == group) return false;
    }
    // A streaming worker decodes a compressed sound from the group file until it has taken its
    // channel's stop or next play, which may come after the voice has gone on to another sound.
    if (const AudioGroup* g = Group(group))
        for (const CSound* sound : g->sounds)
            if (g_OggAudio.WorkersHoldSound(sound)) return false;
    // A sync group decodes its sounds from the group file's bytes on its own thread.
    return !g_OggAudio.SyncGroupsHoldAudioGroup(group);
}

void AudioGroups_Tick()
{
    for (size_t g = 1; g < g_AudioGroups.size(); ++g)
    {
        AudioGroup* group = g_AudioGroups[g];
        if (!group) continue;
        if (group->state == 3)
        {
            if (!Audio_IsGroupIdle(group->index)) continue;
            ForgetGroupData(group);
            SetState(group, 0);
        }
        else if (group->state == 1)
        {
            // A thread that could not start counts as ended: the group is then as loaded as
            // its sounds are, and the game still hears of it.
            if (!group->thread || group->thread->runningFlag.load(std::memory_order_acquire)) continue;
            SetState(group, 2);
            group->thread->WaitForExit();
            const int32_t map = DsMap_CreateFromPairs(2, "type", 0.0, "audiogroup_load", "group_id",
                                                      static_cast<double>(group->index), static_cast<const char*>(nullptr));
            if (map >= 0) AsyncEvent_Queue(map, ASYNC_EVENT_AUDIO_GROUP);
        }
    }
}

void AudioGroups_Destroy()
{
    for (AudioGroup* group : g_AudioGroups)
        delete group;
    g_AudioGroups.clear();
}
