// The effect that plays its animation once: frozen while the game is paused, animating at
// the slow-motion rate (also while time is stopped), and gone when it reaches its last frame.
#pragma once

class CInstance;

// The effect's step; false while paused. It destroys the caller once `image_index` reaches
// `image_number` - 0.5 (the destroyed instance finishes the step).
bool Game_AnimateOnce(CInstance* self, CInstance* other);
