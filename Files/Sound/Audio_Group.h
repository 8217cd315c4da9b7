// Audio_Group: the audio groups of the game data. Group 0 is loaded with the game data and
// always available; every other group, named by the "AGRP" chunk, keeps its sounds in its own
// file "audiogroup<N>.dat", read on request and prepared on the group's load thread.
#pragma once

#include "Files/Base/Thread.h"

#include <cstdint>
#include <string>
#include <vector>

struct CSound;

struct AudioGroup
{
    AudioGroup() = default;
    ~AudioGroup();
    AudioGroup(const AudioGroup&) = delete;
    AudioGroup& operator=(const AudioGroup&) = delete;

    int32_t state = 0; // 0 unloaded, 1 loading, 2 loaded, 3 unloading
    int32_t index = 0;
    int32_t soundCount = 0;
    int32_t loaded = 0;   // sounds prepared by the load thread (under progressLock)
    int32_t progress = 0; // loaded x 100 / sound count (under progressLock)
    char* fileData = nullptr; // the whole group file while loaded (memory manager block)
    int32_t fileSize = 0;
    std::string name;
    Thread* thread = nullptr; // made on the first load, reused afterwards
    Mutex progressLock{"AudioGroupProgress"};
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
