// The dashing homer: a wisp that, once seen, drifts toward the player and dashes away every
// 100 to 200 steps or out of a knife's way, glowing purple. It stands still through a time
// stop's first 40 steps and acts as usual after them; far off it waits where it is.
#include "game/shapes/DashingWisp.h"
#include "game/shapes/EnemyContract.h"

namespace
{
constexpr EnemyStats HOMER_STATS = {15, 0, 22, 1, "hitodama", 3, 5.2, ENEMY_OPEN};
constexpr WispGlow HOMER_GLOW = {111, 0, 175, 162, 0, 255};
// A stop's opening, through which it stands still with its animation held.
constexpr int HOMER_STOP_OPENING = 40;
constexpr int HOMER_WAIT_MARGIN_X = 320;
constexpr int HOMER_WAIT_MARGIN_Y = 180;
} // namespace

void psl_Object_QVenemy_0_44_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Wisp_Create(self, other, HOMER_STATS);
}

GAME_PRECREATE_INHERITED(QVenemy_0_44)

void psl_Object_QVenemy_0_44_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Wisp_StepHead(self, other)) return;
    if (Game_FirstVarOr(OBJ_player, VAR_pause, 0).Bool() &&
        Game_FirstVarOr(OBJ_player, VAR_pause_ivent_count, 0) < HOMER_STOP_OPENING)
    {
        Game_SetBuiltin(self, BV_image_speed, 0);
        return;
    }
    Game_SetBuiltin(self, BV_image_speed, 1);
    if (Game_Script(psl_Script_frameout, self, other, HOMER_WAIT_MARGIN_X, HOMER_WAIT_MARGIN_Y).Bool())
        return;
    Wisp_StepActive(self, other);
}

void psl_Object_QVenemy_0_44_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Wisp_Draw(self, other, HOMER_GLOW);
}

void psl_Object_QVenemy_0_44_Destroy_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Wisp_Destroy(self, other);
}
