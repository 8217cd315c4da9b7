// The boss-room block: a solid that stays until the room's boss is beaten. Once the boss sets
// its `destroy`, it slides sideways 2 pixels a step for 48 steps, grinding (sound 45) at most
// every 16 steps while in view, knocks loose any knife stuck in it, and is gone.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/KnifeRelease.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr int SLIDE_SPEED = 2;
constexpr int SLIDE_STEPS = 48;
constexpr int GRIND_SOUND = 45;
// A play sets the timer this far back, so plays are at least 16 steps apart.
constexpr int GRIND_REST = -15;
constexpr int BLOCK_DEPTH = 100;

constexpr GameStartValue BLOCK_START_VALUES[] = {
    {VAR_destroy, 0},
    {VAR_des_count, 0},
    {VAR_sound_count, 0},
};

// Whether (x, y) lies in the view as the HUD records its corner, edges included.
bool InView(const GameValue& x, const GameValue& y)
{
    const GameValue left = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
    const GameValue top = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0);
    return x >= left && x <= left + GAME_VIEW_WIDTH && y >= top && y <= top + GAME_VIEW_HEIGHT;
}
} // namespace

void psl_Object_boss_brock_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, BLOCK_START_VALUES);
}

GAME_PRECREATE_INHERITED(boss_brock_ob)

void psl_Object_boss_brock_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;
    if (Game_Var(self, VAR_destroy))
    {
        GameValue& slid = Game_Var(self, VAR_des_count);
        slid += 1;
        GameValue& grind = Game_Var(self, VAR_sound_count);
        grind += 1;
        if (grind >= 1 && InView(Game_X(self), Game_Y(self)))
        {
            grind = GRIND_REST;
            Game_Sound(self, other, GRIND_SOUND);
        }
        const GameValue scale = Game_Builtin(self, BV_image_xscale);
        if (scale == 1) Game_SetBuiltin(self, BV_x, Game_X(self) + SLIDE_SPEED);
        if (scale == -1) Game_SetBuiltin(self, BV_x, Game_X(self) - SLIDE_SPEED);
        Game_ReleaseKnifeUnderSprite(self, other);
        if (Game_Var(self, VAR_des_count) >= SLIDE_STEPS) Game_Call(self, other, FN_instance_destroy);
    }
    Game_SetBuiltin(self, BV_depth, BLOCK_DEPTH);
}
