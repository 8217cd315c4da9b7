// SoundHardware: the legacy sound player over the mixer layer (four sources per sample used in
// turn, volume fades counted in frames), the legacy slot table and its slot functions, and
// music files played through media commands.
#pragma once

#include <cstdint>

#include "Files/Sound/TBOpenAL/TBOpenAL.h"

class CStream;

constexpr int32_t SOUND_HARDWARE_SOURCES = 4;

struct SoundHardwareSample
{
    ALuint buffer = 0;
    ALuint sources[SOUND_HARDWARE_SOURCES] = {};
    int32_t next = 0; // the source the next play uses, 0..3
    float volume = 1.0f;
    float fadeStep = 0.0f;
    int32_t fadeStepsLeft = 0;
};

class SoundHardware
{
  public:
    float masterVolume = 1.0f;

    // Opens the mixer layer (nothing with audio off).
    void Init();
    // Stops the newer sound system, closes the mixer layer and stops the music.
    void Quit();
    // A sample over a WAV image (the image must outlive the sample), or null.
    SoundHardwareSample* Load(const void* data, int64_t size);
    // Stops the sample and releases its sources and buffer.
    void Free(SoundHardwareSample* sample);
    void Play(SoundHardwareSample* sample, bool loop);
    void Stop(SoundHardwareSample* sample);
    bool Playing(SoundHardwareSample* sample);
    void PlayMP3(const char* name, bool loop);
    // Plays the ".mp3" file of the same name.
    void PlayMIDI(const char* name, bool loop);
    bool PlayingMP3();
    void StopMusic();
    void SetMasterVolume(float volume);
    // Fades a sample (or the music when sample is null) to volume over ms milliseconds,
    // counted in frames of the current frame rate.
    void SetVolume(SoundHardwareSample* sample, float volume, int32_t ms);
    // Once per frame: advances the fades.
    void Tick();
};

// The hardware in use (null before LegacySound_Init).
extern SoundHardware* g_SoundHardware;

// Legacy music state.
struct LegacyMusicState
{
    bool initialised = false;
    char name[261] = {}; // the music file playing ("" none); longer names are cut
    float volume = 1.0f;
    int32_t fadeStepsLeft = 0;
    float fadeStep = 0.0f;
    int32_t alias = 0; // current media alias number (0 none); also the alias counter
};
extern LegacyMusicState LegacyMusic;

// One loaded legacy sound: kind 1 (music) slots have no sample.
struct LegacySoundSlot
{
    bool inUse = false;
    int32_t kind = 0;
    SoundHardwareSample* sample = nullptr;
};

int32_t LegacySound_SlotCount();
const LegacySoundSlot* LegacySound_GetSlot(int32_t slot);

// The name given to the buffers of samples loaded next (the sound's file name).
void LegacySound_SetCurrentName(const char* name);
// A slot of the kind (3 is stored as 1); unless it is music, its sample is the WAV image at
// data + 4 whose byte count is the 32-bit word at data. -1 with audio off.
int32_t LegacySound_LoadSlotFromMemory(const uint8_t* data, int32_t kind);
// A slot whose sample is the stream's bytes (the stream must outlive the slot).
int32_t LegacySound_LoadSlotFromStream(CStream* stream, int32_t kind);
// Stops the slot's sample, frees it and the slot (a sound that is discarded or replaced).
void LegacySound_FreeSlot(int32_t slot);
// Empties the slot table, freeing every sample.
void LegacySound_ClearSlots();

// Slot functions: name is the sound's file name (music files play by name).
void LegacySound_Play(const char* name, int32_t slot, bool loop);
void LegacySound_Stop(const char* name, int32_t slot);
bool LegacySound_IsPlaying(const char* name, int32_t slot);
void LegacySound_SetVolume(int32_t slot, float volume, int32_t ms);
void LegacySound_StopAll();
void LegacySound_SetMasterVolume(float volume);
// Effects, pan and the search directory have no effect in this engine.
void LegacySound_SetEffects(int32_t slot, int32_t effects);
void LegacySound_SetPan(int32_t slot, float pan);
void LegacySound_SetSearchDirectory(const char* directory);

// Music files through media commands.
void MCI_PlayMP3File(const char* name, bool loop);
void MCI_StopMP3();
bool MCI_MP3IsPlaying();
void MCI_SetMP3Volume(float volume);

// Back to the start state (the hardware itself is left to its owner).
void SoundHardware_ResetState();
