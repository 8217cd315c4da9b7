// The wandering ghost flame: it hovers in a wide slow loop of up to 128 pixels round a centre
// that, once the flame has been seen, creeps toward the player; on a 270-step cycle it turns
// ghostly (half transparent, out of the weapons' reach) and solid again, and it turns to face
// the player with a turning animation. Far off it waits where it is.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyDeath.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/PlayerPosition.h"

#include <cmath>

namespace
{
constexpr EnemyStats FLAME_STATS = {50, 0, 32, 2, "hitodama", 3, 5.2, ENEMY_OPEN};
constexpr int FLAME_GEM_GRADE = 1;
constexpr int FLAME_WHITE = 16777215;
constexpr int FLAME_IDLE_LOOK = 468;
constexpr int FLAME_TURN_LOOK = 469;
constexpr int FLAME_WAIT_MARGIN_X = 320;
constexpr int FLAME_WAIT_MARGIN_Y = 180;
constexpr int FLAME_HIDE_MARGIN = 128;
constexpr int FLAME_GRAZE_RADIUS = 32;
// The centre's creep: toward this far above the player, speeding up by a step's share to 1.
constexpr int FLAME_AIM_ABOVE = 24;
constexpr double FLAME_CREEP_TOP = 1;
constexpr double FLAME_CREEP_GAIN = 0.025;
// The ghost cycle: solid from 5, ghostly from 60, solid from 120, ghostly from 240, over at 270.
struct FlameCycleMark
{
    int count;
    int invincible;
    double alpha;
};
constexpr FlameCycleMark FLAME_CYCLE[] = {
    {5, ENEMY_OPEN, 1},
    {60, ENEMY_CONTACT_ONLY, 0.5},
    {120, ENEMY_OPEN, 1},
    {240, ENEMY_CONTACT_ONLY, 0.5},
};
constexpr int FLAME_CYCLE_LENGTH = 270;
// The hover: a loop of this reach, its phase growing by a tenth a step.
constexpr int FLAME_HOVER_REACH = 128;
constexpr double FLAME_HOVER_PACE = 0.1;

GameValue FlamePhase(CInstance* self, CInstance*)
{
    return Game_X(self) + Game_Y(self);
}

constexpr GameStartValue FLAME_START_VALUES[] = {
    {VAR_frame_on, 0},
    {VAR_move_speed, 0},
    {VAR_system_count, 0},
    {VAR_temp_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_temp_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_huwahuwa_count, 0, GameStartKind::Computed, FlamePhase},
    {VAR_count, 0},
};

void FlameBody(CInstance* self, CInstance* other)
{
    Game_Call(self, other, FN_draw_sprite_ext, std::trunc(Game_Builtin(self, BV_sprite_index).Real()),
              std::trunc(Game_Builtin(self, BV_image_index).Real()),
              Game_X(self) + Game_Var(self, VAR_dmage_shockwave), Game_Y(self),
              Game_Builtin(self, BV_image_xscale), 1, 0, FLAME_WHITE, Game_Builtin(self, BV_image_alpha));
}

// While idle it turns to the player's side (facing right at or right of her), playing the turn.
void FlameFace(CInstance* self)
{
    if (Game_Builtin(self, BV_sprite_index) == GameValue(FLAME_IDLE_LOOK))
    {
        const GameValue playerX = Player_X();
        const int facing = Game_X(self) >= playerX ? 1 : -1;
        if (Game_Builtin(self, BV_image_xscale) != GameValue(facing))
        {
            Game_SetBuiltin(self, BV_image_xscale, facing);
            Game_SetBuiltin(self, BV_sprite_index, FLAME_TURN_LOOK);
        }
    }
    if (Game_Builtin(self, BV_sprite_index) == GameValue(FLAME_TURN_LOOK) &&
        Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - 0.5)
        Game_SetBuiltin(self, BV_sprite_index, FLAME_IDLE_LOOK);
}
} // namespace

void psl_Object_QVenemy_0_49_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, FLAME_STATS, FLAME_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_49)

void psl_Object_QVenemy_0_49_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Enemy_PauseGate(self, other)) return;
    if (Enemy_TransitionGate(self, other)) return;
    Game_SetBuiltin(self, BV_depth, 0);
    if (Game_Var(self, VAR_enemy_hp) <= 0) Enemy_Die(self, other, FLAME_GEM_GRADE);
    Enemy_FlashAndShake(self);
    // The first step runs whole, even in a time stop or far off.
    if (Game_Var(self, VAR_count) >= 1)
    {
        if (Game_Script(psl_Script_theworld, self, other).Bool()) return;
        Game_Script(psl_Script_slow_motion, self, other);
        if (Game_Script(psl_Script_frameout, self, other, FLAME_WAIT_MARGIN_X, FLAME_WAIT_MARGIN_Y).Bool())
            return;
    }
    Game_Var(self, VAR_count) += 1;
    Enemy_ActivateByView(self, other);
    FlameFace(self);

    const GameValue slow = Game_Global(VAR_slow_speed);
    if (Game_Var(self, VAR_frame_on).Bool())
    {
        GameValue& speed = Game_Var(self, VAR_move_speed);
        if (speed < FLAME_CREEP_TOP) speed += FLAME_CREEP_GAIN;
        const int32_t player = Game_Object(OBJ_player);
        const GameValue heading =
            Game_Call(self, other, FN_point_direction, Game_X(self), Game_Y(self),
                      Game_BuiltinOf(player, BV_x), Game_BuiltinOf(player, BV_y) - FLAME_AIM_ABOVE) +
            90;
        Game_Var(self, VAR_temp_x) +=
            Game_Sin360(self, other, heading) * Game_Var(self, VAR_move_speed) * slow;
        Game_Var(self, VAR_temp_y) +=
            Game_Cos360(self, other, heading) * Game_Var(self, VAR_move_speed) * slow;
    }

    Game_Var(self, VAR_system_count) += 1;
    for (const FlameCycleMark& mark : FLAME_CYCLE)
        if (Game_Script(psl_Script_slow_round, self, other, Game_Var(self, VAR_system_count), mark.count)
                .Bool())
        {
            Game_Var(self, VAR_invincible) = mark.invincible;
            Game_SetBuiltin(self, BV_image_alpha, mark.alpha);
        }
    if (Game_Var(self, VAR_system_count) >= FLAME_CYCLE_LENGTH) Game_Var(self, VAR_system_count) = 0;

    GameValue& phase = Game_Var(self, VAR_huwahuwa_count);
    phase += GameValue(FLAME_HOVER_PACE) * slow;
    const GameValue p = phase;
    Game_SetBuiltin(self, BV_x,
                    Game_Var(self, VAR_temp_x) + GameValue(FLAME_HOVER_REACH) *
                                                     Game_Sin360(self, other, p * 3) *
                                                     Game_Cos360(self, other, p * 2));
    Game_SetBuiltin(self, BV_y,
                    Game_Var(self, VAR_temp_y) + GameValue(FLAME_HOVER_REACH) *
                                                     Game_Sin360(self, other, p * 5) *
                                                     Game_Cos360(self, other, p * 4));
}

void psl_Object_QVenemy_0_49_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_frameout, self, other, FLAME_HIDE_MARGIN, FLAME_HIDE_MARGIN).Bool()) return;
    FlameBody(self, other);
    if (Game_Var(self, VAR_damage_flash).Bool())
    {
        Game_Call(self, other, FN_gpu_set_fog, 1, FLAME_WHITE, 0, 1);
        FlameBody(self, other);
        Game_Call(self, other, FN_gpu_set_fog, 0, FLAME_WHITE, 0, 0);
    }
    Game_Script(psl_Script_mp_sweeper, self, other, FLAME_GRAZE_RADIUS);
}
