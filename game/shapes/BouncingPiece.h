// The bouncing piece: a small thing thrown up into the air that spins, falls, bounces off walls,
// ceilings and floors (and off the trash box that has taken it in), drifts down slopes, and
// blinks out after a while. The thrown can and the chandelier's debris share it; they differ
// in what a settled piece does, in the sounds and in the water.
#pragma once

class CInstance;

struct GameBouncingPiece
{
    // A settled piece (its floor rebound weaker than half a pixel a step) destroys itself in its
    // next step; otherwise it lies and rolls, shown in its lying frame.
    bool settledGoes = false;
    // The bounce sound while the piece is wholly in view and the settling sound.
    bool sounds = true;
    // Water slows the piece and lifts it.
    bool water = true;
};

// The thrown can: lies and rolls, sounds, floats.
constexpr GameBouncingPiece GAME_BOUNCING_CAN{false, true, true};
// The chandelier's debris: gone once settled, silent, falls through water.
constexpr GameBouncingPiece GAME_BOUNCING_DEBRIS{true, false, false};

// The piece's start: its collision map, upward and sideways speeds, spin and life (three
// random draws: rise, drift, extra life).
void Game_BouncingPieceCreate(CInstance* self, CInstance* other);
// One step: nothing while paused; only the push out of a wall while time is stopped.
void Game_BouncingPieceStep(CInstance* self, CInstance* other, const GameBouncingPiece& how);
// Its own sprite and frame, rotated, blinking once its life runs short.
void Game_BouncingPieceDraw(CInstance* self, CInstance* other);
