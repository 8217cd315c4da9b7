// Audio_Group: the group table read from "AGRP", group 0 always loaded, group gain and stop.
#include "Files/Sound/Audio_Group.h"

#include "Files/Runner/Runner_Reader.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Support/Support_Console.h"

std::vector<AudioGroup*> g_AudioGroups;

namespace
{
AudioGroup* Group(int32_t group)
{
    if (group < 0 || group >= static_cast<int32_t>(g_AudioGroups.size())) return nullptr;
    return g_AudioGroups[static_cast<size_t>(group)];
}
} // namespace

bool AudioGroup_Load(const uint8_t* chunk, uint32_t size, const uint8_t* file, size_t fileSize)
{
    DebugConsole->Printf("AudioGroup_Load()\n");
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

// Loading a group's own file is not built yet: every group but 0 stays unloaded.
bool AudioGroups_Load(int32_t) { return false; }
bool AudioGroups_Unload(int32_t) { return false; }

double AudioGroups_GetProgress(int32_t group)
{
    if (group == 0) return 100.0;
    AudioGroup* g = Group(group);
    return g && g->state == 2 ? 100.0 : 0.0;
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
    return true;
}

// No group leaves the unloaded state until group files load, so there is nothing to finish.
void AudioGroups_Tick() {}

void AudioGroups_Destroy()
{
    for (AudioGroup* group : g_AudioGroups)
        delete group;
    g_AudioGroups.clear();
}
