// The death chain of a defeated enemy: all in the step it is found with no hit points left.
#pragma once

#include "game/runtime/Game_Runtime.h"

// A break without reward or popup: an explosion (`bomb_maker`) at self's position, then what
// the breaking object gives (null: nothing), self destroyed (it finishes the step), the
// explosion sound asked of the sound manager and the screen shaken by 3.
void Enemy_Break(CInstance* self, CInstance* other,
                 void (*reward)(CInstance* self, CInstance* other) = nullptr);
// The break (nothing given between), then self's `experience` added to the player's, the gems
// of `gemGrade` dropped, and the status popup left behind.
void Enemy_Die(CInstance* self, CInstance* other, int gemGrade);

// The small death of a shot-like enemy: a small explosion (`bomb`) at self's position, the
// small explosion's sound asked of the sound manager, self destroyed (it finishes the step)
// and the screen shaken by 3; with `withPopup` the status popup is left behind too. No
// experience and no gems.
void Enemy_DieSmall(CInstance* self, CInstance* other, bool withPopup);

// The death chain with its two choices: the explosion made large (`is_big` set on it right
// after it is made) or not, and the strength of the screen's shake; then, as Enemy_Die, the
// sound, the experience, the gems of `gemGrade` and the status popup.
void Enemy_DieWith(CInstance* self, CInstance* other, int gemGrade, bool big, int shake);
