// OpenAL Soft's loopback device as a mixing peer, behind names of our own: its functions
// share their names with the engine's mixer layer, so the two never meet in one file.
#pragma once

#include <cstdint>
#include <vector>

// Opens a loopback device rendering 48 kHz stereo float, with one looping source per tone
// (44.1 kHz 16-bit stereo, interleaved) at the gain. False when the device does not open.
bool OpenALPeer_Open(const std::vector<std::vector<int16_t>>& tones, float gain);
void OpenALPeer_Move(int voice, float x, float y, float z);
void OpenALPeer_Render(float* out, int frames);
void OpenALPeer_Close();
