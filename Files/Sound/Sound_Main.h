// Sound_Main: the legacy sound resources (one CSoundLegacy per sound, from the game data's
// sound and audio chunks or added from files), the legacy layer's start, per-frame tick and
// quit, and stopping every sound at game end.
#pragma once

#include <cstdint>

class CStream;

class CSoundLegacy
{
  public:
    CSoundLegacy() = default;
    ~CSoundLegacy();
    CSoundLegacy(const CSoundLegacy&) = delete;
    CSoundLegacy& operator=(const CSoundLegacy&) = delete;

    // Frees the texts and the stream and discards the loaded sample; back to the defaults.
    void Reset();
    // Loads from a file of the save area or the game's folder; false when it does not exist.
    bool LoadFromFile(const char* file, int32_t kind, bool preload);
    // Loads the sample (or takes a music slot); returns the slot or -1.
    int32_t LoadHardware();
    void PrepareIfPreload();
    // The slot, loading first when there is none.
    int32_t GetHardwareId();
    // Frees the loaded sample; returns the old slot.
    int32_t Discard();

    int32_t kind = -1;         // 0 normal, 1 background music, 2 3D, 3 multimedia; -1 unset
    char* extension = nullptr; // with the dot
    char* fileName = nullptr;
    CStream* stream = nullptr; // the file's bytes, for a sound added from a file
    bool preload = true;
    int32_t effects = 0;
    double volume = 1.0;
    double pan = 0.0;
    int32_t slot = -1;
    // The audio chunk's entry in the game data: a 32-bit byte count, then the WAV image.
    const uint8_t* waveData = nullptr;
    int32_t audioIndex = -1;
};

// The sound chunk ("SOND") of the legacy layer: a count and that many entry offsets into the
// game data (0 leaves an empty slot). False, with the reason given to the loader, when an
// entry or its texts lie outside the game data or a name offset is 0.
bool Sound_Init(const uint8_t* chunk, uint32_t size, const uint8_t* base);
// The audio chunk ("AUDO"): binds each sound to the entry at its audio index. False when an
// entry lies outside the game data or a sound's audio index is at or beyond the count.
bool Wave_Init(const uint8_t* chunk, uint32_t size, const uint8_t* base);

// A new sound named by the file path and loaded from the file: its index, or -1 when the file
// cannot be loaded (the index stays, holding the new sound unloaded).
int32_t Sound_Add(const char* file, int32_t kind, bool preload);
// The sound at the index is deleted and a new one loaded from the file in its place; false when
// the file cannot be loaded (the new sound stays, unloaded).
bool Sound_Replace(int32_t index, const char* file, int32_t kind, bool preload);
bool Sound_Delete(int32_t index);
CSoundLegacy* Sound_Data(int32_t index);
bool Sound_Exists(int32_t index);
// The index of the first legacy sound with that name, or -1.
int32_t Sound_Find(const char* name);
const char* Sound_GetName(int32_t index); // "<undefined>" when there is none
int32_t Sound_Count();
// Empty the tables (the loader's reset and the shutdown).
void Sound_Clear();
void Sound_FreeAll();
// Loads every sound whose preload flag is set.
void Sound_PrepareAll();

// Creates the sound hardware, opens the mixer layer and starts the newer sound system.
void LegacySound_Init();
// Stops both sound systems and closes the mixer layer.
bool LegacySound_Quit();
// The resource preparation's sound step: the sound start-up (once per run), then every
// preloaded legacy sound. Always true.
bool Sound_Prepare();
// The end of a run: the sound device stops.
void Sound_StopDevice();
// Once per frame, before the frame begins: the legacy fades, then the newer sound system.
void SoundTick();
// Game end: every sound of both systems stops.
void Sound_StopAll();
