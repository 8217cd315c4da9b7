// The ice boss's thrown shard: it flies a ballistic arc, and where it lands on the floor it
// becomes a spike (sprite 666) with a landing sound, plays the spike's growth once and stays.
// Harmless and out of the weapons' reach until the spike has grown; then it hurts on contact
// and one hit breaks it.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/BossAttack.h"
#include "game/shapes/EnemyContract.h"

namespace
{
constexpr BossAttackStats THROWN_SHARD_STATS = {1, 37, 1, 1, ENEMY_CLOSED, false};

constexpr GameStartValue THROWN_SHARD_START_VALUES[] = {
    {VAR_y_set_bottom, 2464},
    {VAR_gravity_C, 0},
    {VAR_velocity_X, 0},
    {VAR_toge_on, 0},
};

// Gravity adds a fifth of a pixel a step while the fall is below 8.
constexpr double THROWN_SHARD_FASTEST_FALL = 8;
constexpr double THROWN_SHARD_GRAVITY = 0.2;
// The spike's look and the landing's sound.
constexpr int THROWN_SHARD_SPIKE_LOOK = 666;
constexpr int THROWN_SHARD_LANDING_SOUND = 198;
// The spike holds half a frame before its end.
constexpr double THROWN_SHARD_HOLD_BEFORE_END = 0.5;
} // namespace

void psl_Object_QVenemy_0_3d_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BossAttack_SetFields(self, other, THROWN_SHARD_STATS);
    Game_SetStartValues(self, other, THROWN_SHARD_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_3d)

void psl_Object_QVenemy_0_3d_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!BossAttack_StepHead(self, other, {})) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    GameValue& fall = Game_Var(self, VAR_gravity_C);
    if (fall < THROWN_SHARD_FASTEST_FALL) fall += GameValue(THROWN_SHARD_GRAVITY) * slow;
    GameValue& spike = Game_Var(self, VAR_toge_on);
    if (spike == 0)
    {
        Game_SetBuiltin(self, BV_x, Game_X(self) + Game_Var(self, VAR_velocity_X) * slow);
        Game_SetBuiltin(self, BV_y, Game_Y(self) + fall * slow);
    }
    const GameValue floor = Game_Var(self, VAR_y_set_bottom);
    if (Game_Y(self) >= floor)
    {
        Game_SetBuiltin(self, BV_y, floor);
        if (spike == 0) Game_Sound(self, other, THROWN_SHARD_LANDING_SOUND);
        spike = 1;
        Game_SetBuiltin(self, BV_sprite_index, THROWN_SHARD_SPIKE_LOOK);
    }
    if (Game_Builtin(self, BV_sprite_index) == THROWN_SHARD_SPIKE_LOOK)
    {
        const GameValue held = Game_Builtin(self, BV_image_number) - GameValue(THROWN_SHARD_HOLD_BEFORE_END);
        if (Game_Builtin(self, BV_image_index) >= held)
        {
            Game_SetBuiltin(self, BV_image_index, held);
            Game_SetBuiltin(self, BV_image_speed, 0);
            Game_Var(self, VAR_invincible) = ENEMY_OPEN;
        }
    }
}

void psl_Object_QVenemy_0_3d_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BossAttack_DrawBody(self, other, {.angled = false});
    BossAttack_Graze(self, other);
}
