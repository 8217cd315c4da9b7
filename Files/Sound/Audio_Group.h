// Audio_Group: the audio groups of the game data. Group 0 is loaded with the game data and
// always available; the other groups are named by the "AGRP" chunk and stay unloaded until
// their files can be loaded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CSound;

struct AudioGroup
{
    int32_t state = 0; // 0 unloaded, 1 loading, 2 loaded, 3 unloading
    int32_t index = 0;
    int32_t soundCount = 0;
    std::string name;
    std::vector<CSound*> sounds;
};

// The group table (empty when the game data has no "AGRP" entries).
extern std::vector<AudioGroup*> g_AudioGroups;

// Reads the "AGRP" chunk of the game data (`file` is the whole image). False with a message
// for a malformed chunk.
bool AudioGroup_Load(const uint8_t* chunk, uint32_t size, const uint8_t* file, size_t fileSize);
// Counts and lists the sounds of each group.
void AudioGroups_CollectSounds();
bool AudioGroups_IsLoaded(int32_t group);
bool AudioGroups_Load(int32_t group);
bool AudioGroups_Unload(int32_t group);
double AudioGroups_GetProgress(int32_t group);
const char* AudioGroups_GetName(int32_t group);
void Audio_SetGroupGain(int32_t group, float gain, int32_t milliseconds);
void Audio_StopGroup(int32_t group);
bool Audio_IsGroupIdle(int32_t group);
void AudioGroups_Tick();
void AudioGroups_Destroy();
