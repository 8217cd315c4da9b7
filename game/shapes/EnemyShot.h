// The shot-like enemy's frame: the enemy record's stats with the weapons passing through
// (`invincible` 3) and `atk_on`, which the player sets when the body hurts her; the Step's
// gates (far off, pause, transition, time stop, slow motion); its removal once it has left the view or
// hurt the player; and the graze its Draw ends with.
#pragma once

#include <span>

#include "game/runtime/Game_StartValues.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/StepGate.h"

// The stats every shot-like enemy shares: its kind number and what the weapons see.
constexpr double ENEMY_SHOT_ID = 3;
constexpr double ENEMY_SHOT_INVINCIBLE = ENEMY_CONTACT_ONLY;
// The graze radius of a shot-like enemy's Draw.
constexpr int ENEMY_SHOT_GRAZE_RADIUS = 48;

// Far off: the box wholly beyond the view enlarged by these margins. Most of the family are
// removed there (Game_StepGateLeftView with these margins); some wait instead.
constexpr int ENEMY_SHOT_FAR_X = 320;
constexpr int ENEMY_SHOT_FAR_Y = 180;

struct EnemyShotFrame
{
    // Whether far off the Step ends before every other gate (it waits, not destroyed).
    bool waitsFarOff = false;
    // Whether a room transition (`input_task.ignore_A`) also ends the Step, after the pause.
    bool transitionGate = false;
};

// The record: the stats (with the enemy's `invincible`, 3 for the family), `atk_on` 0, then
// its own rows in table order.
void EnemyShot_SetRecord(CInstance* self, CInstance* other, const EnemyStats& stats,
                         std::span<const GameStartValue> own);
// The Step's gates in order (far off when it waits there, pause, transition when asked, time
// stop, then the slow-motion rate): false when one ends the Step here.
bool EnemyShot_StepFrame(CInstance* self, CInstance* other, const EnemyShotFrame& frame);
// Its removal once its box lies wholly outside the view enlarged by some margins is
// Game_StepGateLeftView (its Destroy event runs; it finishes the step). This destroys self
// the same way once its body has hurt the player (`atk_on`); true then.
bool EnemyShot_EndOnContact(CInstance* self, CInstance* other);
// Far off, removed: once its box lies wholly beyond the view enlarged by the family's margins
// (320, 180), or its position is not a number (no view test can place it), self is destroyed
// and finishes the step; true then.
bool EnemyShot_RemoveFarOff(CInstance* self, CInstance* other);
// The graze of the Draw: mp_sweeper with the family's radius, or a wider one for a bigger
// shot (a shot that gives nothing by grazing does not call it).
void EnemyShot_Graze(CInstance* self, CInstance* other, int radius = ENEMY_SHOT_GRAZE_RADIUS);
