// The ice boss's rising floor pillar: drawn upside down, it climbs 96 pixels out of the floor in
// six steps, stands, then narrows and flattens until it is gone. It hurts on contact while it
// stands and is harmless once it shrinks.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/BossAttack.h"
#include "game/shapes/EnemyContract.h"

namespace
{
constexpr BossAttackStats FLOOR_PILLAR_STATS = {1, 37, 1, 1, ENEMY_CONTACT_ONLY, false};

constexpr GameStartValue FLOOR_PILLAR_START_VALUES[] = {
    {VAR_y_move, 0},
    {VAR_start_y, 0, GameStartKind::Computed, Game_StartY},
};

// It climbs 16 pixels a step while below 88 (to 96 at full speed).
constexpr double FLOOR_PILLAR_CLIMB_BELOW = 88;
constexpr double FLOOR_PILLAR_CLIMB = 16;
// It stands until its 20th step, then shrinks by a fiftieth a step.
constexpr double FLOOR_PILLAR_STAND = 20;
constexpr double FLOOR_PILLAR_SHRINK = 0.02;
// Its width falls from full to a quarter as it shrinks.
constexpr double FLOOR_PILLAR_LEAST_WIDTH = 0.25;
} // namespace

void psl_Object_QVenemy_0_3c_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BossAttack_SetFields(self, other, FLOOR_PILLAR_STATS);
    Game_SetStartValues(self, other, FLOOR_PILLAR_START_VALUES);
    Game_SetBuiltin(self, BV_image_yscale, -1);
    Game_Var(self, VAR_y_scale) = 1;
    Game_Var(self, VAR_count) = 0;
}

GAME_PRECREATE_INHERITED(QVenemy_0_3c)

void psl_Object_QVenemy_0_3c_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!BossAttack_StepHead(self, other, {})) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    GameValue& risen = Game_Var(self, VAR_y_move);
    if (risen < FLOOR_PILLAR_CLIMB_BELOW) risen += GameValue(FLOOR_PILLAR_CLIMB) * slow;
    Game_SetBuiltin(self, BV_y, Game_Var(self, VAR_start_y) - risen);
    GameValue& count = Game_Var(self, VAR_count);
    count += slow;
    GameValue& size = Game_Var(self, VAR_y_scale);
    if (count >= FLOOR_PILLAR_STAND)
    {
        if (size > 0)
            size -= GameValue(FLOOR_PILLAR_SHRINK) * slow;
        else
            Game_Call(self, other, FN_instance_destroy);
        Game_Var(self, VAR_invincible) = ENEMY_CLOSED;
    }
    Game_SetBuiltin(self, BV_image_yscale, size * GameValue(-1));
    Game_SetBuiltin(self, BV_image_xscale,
                    GameValue(FLOOR_PILLAR_LEAST_WIDTH) + size * GameValue(1 - FLOOR_PILLAR_LEAST_WIDTH));
}

void psl_Object_QVenemy_0_3c_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BossAttack_DrawBody(self, other, {.angled = false});
    BossAttack_Graze(self, other);
}
