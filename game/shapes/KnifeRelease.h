// Knife release by a moving solid: a mechanism that moves away under a knife stuck in it
// knocks that knife loose, as a falling knife where the stuck one was. At most one knife a
// step: the first stuck knife whose box meets the rectangle.
#pragma once

#include "game/runtime/Game_Runtime.h"

// Releases the first stuck knife whose box meets the rectangle (x1, y1)-(x2, y2) (boxes, not
// masks; the caller left out): a falling knife at its position with depth 0, then the stuck
// knife destroyed with its Destroy event. True when a knife was released.
bool Game_ReleaseKnifeIn(CInstance* self, CInstance* other, const GameValue& x1, const GameValue& y1,
                         const GameValue& x2, const GameValue& y2);
// The same over the caller's sprite box: from (x - sprite_xoffset, y - sprite_yoffset), one
// sprite's width and height (unscaled, whatever the caller's scale and angle).
bool Game_ReleaseKnifeUnderSprite(CInstance* self, CInstance* other);
