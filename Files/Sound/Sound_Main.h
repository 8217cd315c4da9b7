// Sound_Main: the legacy sound layer (only what other modules ask of it so far).
#pragma once

#include <cstdint>

// The index of the first legacy sound with that name, or -1. No legacy sounds are loaded
// yet, so every name is unknown.
int32_t Sound_Find(const char* name);
