// The line spark: a point thrown out at a random speed and pulled down, drawn as a trail of
// four thick segments through its last five positions that shades from a head colour toward
// a tail colour. It lives 30 steps at normal speed; its motion and age follow the slow-motion
// rate (a quarter as fast at half speed), and only the pause holds it.
#pragma once

class CInstance;

// The events of an object that is a line spark. Creators set `set_color1`, `set_color2` and
// `set_wide` right after the create event, or keep the defaults.
void Game_LineParticleCreate(CInstance* self, CInstance* other);
void Game_LineParticleStep(CInstance* self, CInstance* other);
void Game_LineParticleDraw(CInstance* self, CInstance* other);
// The trail alone, for other sparks: `segments` segments through the first segments + 1
// positions, segment i shaded i × `shade` of the way from `set_color1` to `set_color2`
// (channels truncated toward zero), `set_wide` wide; the colour is white after.
void Game_LineParticleDrawTrail(CInstance* self, CInstance* other, int segments, double shade);
// Moves the trail (`particle_array_x`, `particle_array_y`) up one place with `array_shift` up
// to `limit` and puts the current position at its head.
void Game_LineParticleShiftTrail(CInstance* self, CInstance* other, int limit);
void Game_LineParticleDestroy(CInstance* self, CInstance* other);
