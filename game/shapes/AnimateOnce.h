// The effect that plays its animation once: frozen while the game is paused, animating at
// the slow-motion rate (also while time is stopped), and gone when it reaches its last frame.
// Members differ in three ways: some animate at their own speed instead of the slow-motion
// rate, one runs through the pause, and one ends on reaching its last frame rather than
// half-way through it.
#pragma once

class CInstance;

// How far before the end of the animation an effect ends: half-way through its last frame,
// or as soon as the last frame is reached.
constexpr double ANIMATE_ONCE_HALF_LAST_FRAME = 0.5;
constexpr double ANIMATE_ONCE_LAST_FRAME = 1;

struct GameAnimateOnce
{
    bool pauseGate = true;  // nothing happens while the game is paused
    bool slowMotion = true; // the animation runs at the slow-motion rate (else its own speed)
    double endMargin = ANIMATE_ONCE_HALF_LAST_FRAME;
};

// The effect's step; false while paused. It destroys the caller once `image_index` reaches
// `image_number` - the margin (the destroyed instance finishes the step).
bool Game_AnimateOnce(CInstance* self, CInstance* other, const GameAnimateOnce& how = {});
// The end test alone, for effects whose step does more between the gate and the end: destroys
// the caller once `image_index` reaches `image_number` - `endMargin`. A sprite without frames
// ends at once.
void Game_AnimateOnceEnd(CInstance* self, CInstance* other, double endMargin = ANIMATE_ONCE_HALF_LAST_FRAME);
