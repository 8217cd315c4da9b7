// The thirteen input actions in their fixed order (up, down, right, left, buttons 00 to 08:
// the order of the bindings and the labels) with every variable each one has: on the input
// object the held flag, the hold counter, the system set's flag and counter and the scripted
// (virtual) button; on the player, for the first nine, the button copy and its hold counter.
#pragma once

#include <span>

#include "game/Game_Table.h"

// X(suffix) for the actions the player copies, Y(suffix) for the others; the suffix completes
// every variable name (button_up, button_up_count, systembutton_up, v_button_up, p_button_up).
#define GAME_INPUT_ACTIONS(X, Y)                                                                             \
    X(_up) X(_down) X(_right) X(_left) X(00) X(01) X(02) X(03) X(04) Y(05) Y(06) Y(07) Y(08)

struct GameInputAction
{
    GameVariable held, count, system, systemCount, virtualButton;
    // The player's copies; GAME_VARIABLE_COUNT for an action the player does not copy.
    GameVariable playerHeld, playerCount;
};

#define GAME_INPUT_ACTION_COPIED(s)                                                                          \
    {VAR_button##s,   VAR_button##s##_count, VAR_systembutton##s,    VAR_systembutton##s##_count,            \
     VAR_v_button##s, VAR_p_button##s,       VAR_p_button##s##_count},
#define GAME_INPUT_ACTION_OWN(s)                                                                             \
    {VAR_button##s,   VAR_button##s##_count, VAR_systembutton##s, VAR_systembutton##s##_count,               \
     VAR_v_button##s, GAME_VARIABLE_COUNT,   GAME_VARIABLE_COUNT},
constexpr GameInputAction GAME_INPUT_ACTION_LIST[] = {
    GAME_INPUT_ACTIONS(GAME_INPUT_ACTION_COPIED, GAME_INPUT_ACTION_OWN)};
#undef GAME_INPUT_ACTION_COPIED
#undef GAME_INPUT_ACTION_OWN

constexpr int GAME_INPUT_ACTION_COUNT = 13;
static_assert(sizeof GAME_INPUT_ACTION_LIST / sizeof GAME_INPUT_ACTION_LIST[0] == GAME_INPUT_ACTION_COUNT);
// The actions by their place in the list.
constexpr int GAME_ACTION_UP = 0;
constexpr int GAME_ACTION_DOWN = 1;
constexpr int GAME_ACTION_RIGHT = 2;
constexpr int GAME_ACTION_LEFT = 3;
constexpr int GAME_ACTION_FIRST_BUTTON = 4; // actions 4..12 take their pad button from `button` 0..8
constexpr int GAME_ACTION_PAUSE = 8;        // button 04
// The player copies the first nine.
constexpr int GAME_PLAYER_ACTION_COUNT = 9;
constexpr std::span<const GameInputAction> GAME_PLAYER_ACTIONS(GAME_INPUT_ACTION_LIST,
                                                               GAME_PLAYER_ACTION_COUNT);
