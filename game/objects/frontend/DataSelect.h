// The save-slot screen's facts that its logic and its drawing share: the three slots' records
// and levels by slot number, and whether a slot holds a saved game.
#pragma once

#include <cstdint>

#include "game/runtime/Game_Runtime.h"

constexpr int32_t DATA_SELECT_SLOTS = 3;
constexpr int32_t DATA_SELECT_ENTRY_EXPERIENCE = 106;
constexpr int32_t DATA_SELECT_ENTRY_DATE = 107;
constexpr int32_t DATA_SELECT_ENTRY_MODE = 241;
// The level of a slot whose experience passes every threshold.
constexpr int32_t DATA_SELECT_LEVEL_MAX = 99;

// Each slot's record, level, mode flag and mode panel spread.
constexpr GameVariable DATA_SELECT_RECORDS[DATA_SELECT_SLOTS] = {VAR_load_temp00, VAR_load_temp01, VAR_load_temp02};
constexpr GameVariable DATA_SELECT_LEVELS[DATA_SELECT_SLOTS] = {VAR_load_level00, VAR_load_level01,
                                                               VAR_load_level02};
constexpr GameVariable DATA_SELECT_FLAGS[DATA_SELECT_SLOTS] = {VAR_horizontal0, VAR_horizontal1, VAR_horizontal2};
constexpr GameVariable DATA_SELECT_SPANS[DATA_SELECT_SLOTS] = {VAR_horizontal0_span, VAR_horizontal1_span,
                                                              VAR_horizontal2_span};

// The room slot `slot`'s record was saved in, -1 when the slot holds no saved game (no file,
// or a record that names none of the game's rooms).
int32_t DataSelect_SavedRoom(CInstance* self, CInstance* other, int32_t slot);

// A record's entry read as a whole number, as the screen rounds it: a number, or a text that
// spells one in full; anything else (a damaged file) reads as 0.
GameValue DataSelect_Rounded(CInstance* self, CInstance* other, const GameValue& entry);
