// The stopped-time wisp: the dashing homer's ways, glowing green, but only in stopped time from
// the stop's 40th step on; while time flows it hangs still with its animation held (its death,
// flash and shake still run). It starts on a random frame.
#include "game/shapes/DashingWisp.h"
#include "game/shapes/EnemyContract.h"

namespace
{
constexpr EnemyStats STOPPED_WISP_STATS = {30, 0, 25, 1, "hitodama", 3, 5.2, ENEMY_OPEN};
constexpr WispGlow STOPPED_WISP_GLOW = {0, 197, 0, 0, 255, 0};
constexpr int STOPPED_WISP_OPENING = 40;
constexpr int STOPPED_WISP_WAIT_MARGIN_X = 320;
constexpr int STOPPED_WISP_WAIT_MARGIN_Y = 180;
constexpr int STOPPED_WISP_FRAMES = 16;
} // namespace

void psl_Object_QVenemy_0_45_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Wisp_Create(self, other, STOPPED_WISP_STATS);
    Game_SetBuiltin(
        self, BV_image_index,
        Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, STOPPED_WISP_FRAMES)));
}

GAME_PRECREATE_INHERITED(QVenemy_0_45)

void psl_Object_QVenemy_0_45_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Wisp_StepHead(self, other)) return;
    Game_Script(psl_Script_slow_motion, self, other);
    if (Game_Script(psl_Script_frameout, self, other, STOPPED_WISP_WAIT_MARGIN_X, STOPPED_WISP_WAIT_MARGIN_Y)
            .Bool())
        return;
    if (!Game_FirstVarOr(OBJ_player, VAR_pause, 0).Bool() ||
        Game_FirstVarOr(OBJ_player, VAR_pause_ivent_count, 0) < STOPPED_WISP_OPENING)
    {
        Game_SetBuiltin(self, BV_image_speed, 0);
        return;
    }
    Game_SetBuiltin(self, BV_image_speed, 1);
    Wisp_StepActive(self, other);
}

void psl_Object_QVenemy_0_45_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Wisp_Draw(self, other, STOPPED_WISP_GLOW);
}

void psl_Object_QVenemy_0_45_Destroy_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Wisp_Destroy(self, other);
}
