// The cyclone: a one-shot animation that the engine draws with its object's sprite. It plays
// at its own speed (no slow motion), stands still while the game is paused, and is gone once
// its animation is within half a frame of its end.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/AnimateOnce.h"

namespace
{
constexpr GameAnimateOnce CYCLONE_ANIMATION{.slowMotion = false};
} // namespace

GAME_PRECREATE_INHERITED(cyclone)

void psl_Object_cyclone_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_AnimateOnce(self, other, CYCLONE_ANIMATION);
}
