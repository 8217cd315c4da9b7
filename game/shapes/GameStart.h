// Starting play from a save slot: the slot screen's game start and the game-over screen's
// retry share the two ways in. A slot's record names the room it was saved in at entry 102;
// with a room the saved game is continued there, without one a new game begins.
#pragma once

#include <cstdint>

#include "game/runtime/Game_Runtime.h"

// The entry of a save record that holds the room the game was saved in.
constexpr int32_t SAVE_ENTRY_ROOM = 102;
// The room a new game begins in.
constexpr int32_t GAME_NEW_GAME_ROOM = 1;

// The room a record's entry 102 names: the index of a room the game has, or -1 when the record
// holds none. The number 0, the text "#" and the text "0" hold none; so does anything that is
// no room of the game (a damaged file, a text that spells no number), which would otherwise
// end the game in the room switch.
int32_t Game_SlotRoom(CInstance* self, CInstance* other, const GameValue& entry);

// Continues the game saved in slot `savenumber`: the skills start empty, the slot is read
// again and applied to the game state (its record becomes `save_temp`), `isload` 1, full
// `hp` and `mp`, `mapchange_pos` 0. The room switch is the caller's.
void Game_StartFromSave(CInstance* self, CInstance* other);

// Begins a new game: full `hp` and `mp`, every piece of progress 0 or empty, and entries 0 to
// 999 of `save_temp` 0 in place (its later entries keep their values). The play mode and the
// room switch are the caller's.
void Game_StartNewGame(CInstance* self, CInstance* other);
