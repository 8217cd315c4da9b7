// Audio_Main: the newer audio layer (only what other modules ask of it so far).
#pragma once

#include <cstdint>

// Set from the game options: the newer audio layer reads the sound chunks instead of the
// legacy one. Kept from one game to the next (the option reset leaves it).
extern bool NewAudioOption;

// The index of the last audio asset with that name, or -1. No audio assets are loaded yet,
// so every name is unknown.
int32_t Audio_FindByName(const char* name);
