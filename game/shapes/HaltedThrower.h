// Shapes of a thrown weapon that hangs in stopped time: the time stop it reads, its speed as it
// brakes and coasts, the view it leaves, the platform it makes once it has all but halted, and
// the push that spreads overlapping weapons apart.
#pragma once

#include "game/runtime/Game_Runtime.h"

// The player's time stop, read afresh at each call; a missing player reads as time running.
inline bool Game_ThrowerTimeStopped()
{
    return Game_FirstVarOr(OBJ_player, VAR_pause, 0).Bool();
}

// The speeds of a weapon that brakes after its hit and coasts to a halt in stopped time.
struct ThrowerSpeeds
{
    int full;                // while time runs and nothing has been hit
    double brake;            // the factor a step after a hit
    double coast;            // the factor a step in stopped time
    bool coastOnFirstFrame;  // coasting also shows frame 0
};
// One step of `move_speed`: after a hit (`move_stop` 1) it is multiplied by the braking factor
// while above 0; else in the player's time stop by the coasting factor while above 0, with the
// animation halted (on frame 0 where the weapon asks for it); else it is the full speed, with
// the animation running.
void Game_ThrowerSpeed(CInstance* self, const ThrowerSpeeds& speeds);

// Whether the caller lies more than `margin` pixels outside the view whose top-left corner is
// the HUD's (`xx`, `yy`) (a missing HUD puts it at the origin): beside it or below it, and
// above it too where `above` counts.
bool Game_ThrowerOutsideView(CInstance* self, int margin, bool above);

// Makes the caller's `knife_collision` companion once `move_speed` is at most 1 and `col_on`
// is still false: 6 pixels along `image_dir` (3 against it when the weapon is turned to 90
// or more either way), riding on the caller at that offset.
void Game_ThrowerPlatform(CInstance* self, CInstance* other);
// The same companion at a fixed offset from the caller.
void Game_ThrowerPlatformAt(CInstance* self, CInstance* other, const GameValue& xpos, const GameValue& ypos);

// The box within which two weapons of one kind overlap (half its width and height, around
// the origin), whether an overlapped weapon also moves a tenth of the way away from the
// other before its push decays, and the variables that hold the push.
struct ThrowerSpreadBox
{
    double halfWidth;
    double halfHeight;
    bool stepAside;
    GameVariable pushX = VAR_x_velo;
    GameVariable pushY = VAR_y_velo;
};
// The thrown knife's box.
constexpr ThrowerSpreadBox THROWER_SPREAD_KNIFE = {14, 1.5, true};

// One stopped-time step of spreading: a caller overlapping another instance of `object`
// looks for free space on a spiral of 20 offsets (the last free one sets the push), then it
// moves by its push velocity, which decays and turns away from a weapon still overlapped.
void Game_ThrowerSpread(CInstance* self, CInstance* other, GameObject object,
                        const ThrowerSpreadBox& box = THROWER_SPREAD_KNIFE);
