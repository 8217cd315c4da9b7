// The rings and splashes that play once: the player's ring, which animates on through the
// pause while the player's slow motion is on and is drawn white (black in the player's time
// stop), and the water splash, drawn at 60 % opacity from its first step.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/AnimateOnce.h"
#include "game/shapes/TimeStopTint.h"

namespace
{
constexpr int RING_WHITE = 16777215;
constexpr int RING_BLACK = 0;
constexpr double SPLASH_ALPHA = 0.6;
// The splash ends as soon as its last frame is reached.
constexpr GameAnimateOnce SPLASH{.endMargin = ANIMATE_ONCE_LAST_FRAME};
} // namespace

GAME_PRECREATE_INHERITED(ring_effect)

// Outside a pause the ring animates at its own speed.
void psl_Object_ring_effect_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other))
    {
        if (!Game_FirstVarOr(OBJ_player, VAR_slow, 0).Bool()) return;
        Game_SetBuiltin(self, BV_image_speed, 1);
    }
    Game_AnimateOnceEnd(self, other);
}

// Unscaled, unrotated and opaque whatever the ring's own scale, angle and alpha.
void psl_Object_ring_effect_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const int colour = Game_TimeStopOn() ? RING_BLACK : RING_WHITE;
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index),
              Game_Builtin(self, BV_image_index), Game_X(self), Game_Y(self), 1, 1, 0, colour, 1);
}

// The splash's create event prepares nothing that its step uses.
void psl_Object_mizusibuki_maker_Create_0(CInstance*, CInstance*) {}

GAME_PRECREATE_INHERITED(mizusibuki_maker)

void psl_Object_mizusibuki_maker_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_AnimateOnce(self, other, SPLASH)) return;
    Game_SetBuiltin(self, BV_image_alpha, SPLASH_ALPHA);
}
