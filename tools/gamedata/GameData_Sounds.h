// Sounds of a game-data description: the "SOND" records, the "AUDO" audio entries and the
// "AGRP" audio groups.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A "SOND" record. Kind: 0 plain WAV, 1..99 and 100 streamed from a file, 101 WAV, 102 Ogg
// decoded while it plays, 103 Ogg decoded at load. The word at 28 is the audio group for the
// newer audio layer and the preload flag for the legacy layer.
struct GDSound
{
    bool present = true; // false: the table entry's offset is 0
    std::string name;
    int32_t kind = 0;
    std::string extension = ".wav";
    std::string fileName; // "" writes offset 0
    int32_t effects = 0;
    float volume = 1.0f;
    float pan = 0.0f;
    int32_t group = 0;
    int32_t audioIndex = 0; // entry of the "AUDO" list, -1 for none
};

// An "AUDO" entry: a u32 byte count, then the bytes (a RIFF WAVE or Ogg Vorbis file).
struct GDAudio
{
    bool present = true; // false: the table entry's offset is 0
    std::vector<uint8_t> data;
};

// A minimal RIFF WAVE file of 16-bit PCM samples (interleaved when stereo).
std::vector<uint8_t> GameData_MakeWav(const std::vector<int16_t>& samples, int32_t channels, int32_t rate);
