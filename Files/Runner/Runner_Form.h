// Runner_Form: the game-data image and the values of its general information that other modules read.
#pragma once

#include <cstdint>

// The general information's 64-bit option mask (all ones for data that carries none).
extern uint64_t GameInfoOptionMask;
// Bit 57 of the option mask: the collision pair list is always built.
constexpr uint64_t GAMEINFO_OPTION_COLLISION_PAIRS = 1ull << 57;
