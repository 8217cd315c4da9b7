// The contact damage that the held state and the free step share: the test of a line down the
// body against the enemies on it, and one hit's effects.
#pragma once

#include "game/runtime/Game_Runtime.h"

// Where the contact damage runs: a held player's hit also counts toward the end of the hold,
// a free player's hit rumbles the pad on the console platform.
enum class PlayerContact
{
    Held,
    Free,
};

// The first enemy on a line down the body (its top lowered by crouching and more by sliding)
// hits unless its `invincible` keeps contact off; other instances on the line are passed over.
// Nothing is tested without an input object, while it ignores input, or while the player is
// knocked back, invincible, defeated or protected by a skill.
void Player_ContactTest(CInstance* self, CInstance* other, PlayerContact where);
