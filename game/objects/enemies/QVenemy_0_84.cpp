// The freezing wisp: it floats in a looping figure about an anchor that, once the wisp has been
// in the view, drifts toward a post 96 pixels beside and 48 above the player, changing sides on
// a fixed schedule. Now and then it opens a circle about itself that grows to 128 pixels and
// shrinks again, drawn by its companion as a colour-inverting disc; the player inside is held
// in place, and after 10 held steps in a row a sound plays and the wisp heads for her other
// side. It dies for good, with its reward, and takes its companion with it.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyDeath.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr EnemyStats FREEZER_STATS = {50, 0, 32, 4, "hitodama", 3, 5.2, 0};

GameValue FreezerSchedule(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, 0, 600);
}
GameValue FreezerCircleWait(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, -100, 100);
}
GameValue FreezerFloat(CInstance* self, CInstance*)
{
    return Game_X(self) + Game_Y(self);
}
constexpr int FREEZER_DISC_DEPTH = 650;
GameValue FreezerCompanion(CInstance* self, CInstance* other)
{
    return Game_Make(self, other, Game_X(self), Game_Y(self), FREEZER_DISC_DEPTH, OBJ_usagi_shader);
}

constexpr GameStartValue FREEZER_START_VALUES[] = {
    {VAR_set_pos, 0},
    {VAR_frame_on, 0},
    {VAR_move_speed, 0},
    {VAR_system_count, 0, GameStartKind::Computed, FreezerSchedule},
    {VAR_attack_count, 0, GameStartKind::Computed, FreezerCircleWait},
    {VAR_attack, 0},
    {VAR_attack_rot, 0},
    {VAR_temp_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_temp_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_huwahuwa_count, 0, GameStartKind::Computed, FreezerFloat},
    {VAR_shader_ob, 0, GameStartKind::Computed, FreezerCompanion},
    {VAR_shader_x_pos, 0},
    {VAR_stop_count, 0},
    {VAR_count, 0},
};

constexpr int FREEZER_GEMS = 2;
constexpr int FREEZER_SHAKE = 3;
// The circle's centre slides up to 24 pixels toward the player by 0.2 a step; it sits 19 below.
constexpr double FREEZER_SLIDE = 0.2;
constexpr int FREEZER_SLIDE_REACH = 24;
constexpr int FREEZER_DISC_BELOW = 19;
constexpr int FREEZER_DISC_RADIUS = 128;
// The posts: 96 beside and 48 above the player; the anchor's speed up to 1, a hundredth of the
// distance to the left post, gained 0.025 a step.
constexpr int FREEZER_POST_X = 96;
constexpr int FREEZER_POST_Y = 48;
constexpr double FREEZER_SPEED_SHARE = 0.01;
constexpr double FREEZER_ACCELERATION = 0.025;
// The side schedule over 600 counts: left from 1, right from 150, left from 300, right from 450.
constexpr int FREEZER_SCHEDULE[4] = {1, 150, 300, 450};
constexpr int FREEZER_SCHEDULE_END = 600;
// The circle opens at 200 and runs 180 degrees of its phase; a hold of 10 steps has its sound.
constexpr int FREEZER_CIRCLE_AT = 200;
constexpr int FREEZER_CIRCLE_END = 180;
constexpr int FREEZER_HOLD_STEPS = 10;
constexpr int FREEZER_HOLD_SOUND = 143;
// The float: a looping figure of 64 pixels.
constexpr double FREEZER_FLOAT_RATE = 0.1;
constexpr int FREEZER_FLOAT_REACH = 64;
constexpr int FREEZER_WHITE = 16777215;

GameValue DiscX(CInstance* self)
{
    return Game_X(self) - Game_Var(self, VAR_shader_x_pos) * GameValue(FREEZER_SLIDE_REACH);
}
GameValue DiscY(CInstance* self)
{
    return Game_Y(self) + GameValue(FREEZER_DISC_BELOW);
}
GameValue DiscRadius(CInstance* self, CInstance* other)
{
    return Game_Sin360(self, other, Game_Var(self, VAR_attack_rot)) * GameValue(FREEZER_DISC_RADIUS);
}

void FreezerApproach(CInstance* self, CInstance* other, const GameValue& slow)
{
    // Without a player the anchor stays where it is.
    if (!Game_Exists(self, other, OBJ_player)) return;
    const int32_t player = Game_Object(OBJ_player);
    const GameValue px = Game_BuiltinOf(player, BV_x), py = Game_BuiltinOf(player, BV_y);
    const GameValue postY = py - GameValue(FREEZER_POST_Y);
    const GameValue cap = Game_Call(self, other, FN_min, 1,
                                    Game_Call(self, other, FN_point_distance, Game_X(self), Game_Y(self),
                                              px - GameValue(FREEZER_POST_X), postY) *
                                        GameValue(FREEZER_SPEED_SHARE));
    GameValue& speed = Game_Var(self, VAR_move_speed);
    if (speed < cap) speed += FREEZER_ACCELERATION;
    if (Game_Var(self, VAR_move_speed) > cap) Game_Var(self, VAR_move_speed) = cap;
    const GameValue postX =
        Game_Var(self, VAR_set_pos) != 0 ? px + GameValue(FREEZER_POST_X) : px - GameValue(FREEZER_POST_X);
    const GameValue heading =
        Game_Call(self, other, FN_point_direction, Game_X(self), Game_Y(self), postX, postY) + GameValue(90);
    const GameValue step = Game_Var(self, VAR_move_speed) * slow;
    Game_Var(self, VAR_temp_x) += Game_Sin360(self, other, heading) * step;
    Game_Var(self, VAR_temp_y) += Game_Cos360(self, other, heading) * step;
}

void FreezerSchedule(CInstance* self, CInstance* other, const GameValue& slow)
{
    Game_Var(self, VAR_system_count) += slow;
    for (int i = 0; i < 4; ++i)
        if (Game_Script(psl_Script_slow_round, self, other, Game_Var(self, VAR_system_count),
                        FREEZER_SCHEDULE[i]))
            Game_Var(self, VAR_set_pos) = i % 2;
    if (Game_Var(self, VAR_system_count) >= FREEZER_SCHEDULE_END) Game_Var(self, VAR_system_count) = 0;
}

void FreezerCircle(CInstance* self, CInstance* other, const GameValue& slow)
{
    Game_Var(self, VAR_attack_count) += slow;
    if (Game_Var(self, VAR_attack_count) < FREEZER_CIRCLE_AT) return;
    Game_Var(self, VAR_attack) = 1;
    if (!(Game_Var(self, VAR_attack_rot) < FREEZER_CIRCLE_END))
    {
        Game_Var(self, VAR_attack) = 0;
        Game_Var(self, VAR_attack_count) = Game_Call(self, other, FN_random_range, -100, 100);
        Game_Var(self, VAR_attack_rot) = 0;
        return;
    }
    Game_Var(self, VAR_attack_rot) += slow;
    const int32_t player = Game_Object(OBJ_player);
    if (Game_Call(self, other, FN_collision_circle, DiscX(self), DiscY(self), DiscRadius(self, other), player,
                  false, false))
    {
        Game_SetVarOn(player, VAR_stop, 1);
        Game_SetVarOn(player, VAR_stop_count, 0);
        Game_Var(self, VAR_stop_count) += 1;
        if (Game_Var(self, VAR_stop_count) == FREEZER_HOLD_STEPS)
        {
            Game_Sound(self, other, FREEZER_HOLD_SOUND);
            Game_Var(self, VAR_set_pos) = Game_X(self) < Game_BuiltinOf(player, BV_x) ? 1 : 0;
        }
    }
    else
        Game_Var(self, VAR_stop_count) = 0;
}

void FreezerBody(CInstance* self, CInstance* other)
{
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index),
              Game_Builtin(self, BV_image_index).Int(), Game_X(self) + Game_Var(self, VAR_dmage_shockwave),
              Game_Y(self), Game_Builtin(self, BV_image_xscale), 1, 0, FREEZER_WHITE,
              Game_Builtin(self, BV_image_alpha));
}
} // namespace

void psl_Object_QVenemy_0_84_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, FREEZER_STATS, FREEZER_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_84)

void psl_Object_QVenemy_0_84_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Enemy_PauseGate(self, other) || Enemy_TransitionGate(self, other)) return;
    Game_SetBuiltin(self, BV_depth, 0);
    if (Game_Var(self, VAR_enemy_hp) <= 0)
    {
        Enemy_DieWith(self, other, FREEZER_GEMS, false, FREEZER_SHAKE);
        Game_Call(self, other, FN_instance_destroy, Game_Var(self, VAR_shader_ob));
    }
    Enemy_FlashAndShake(self);
    // Its very first step runs whole, stopped time or far off.
    if (Game_Var(self, VAR_count) >= 1)
    {
        if (Game_Script(psl_Script_theworld, self, other)) return;
        Game_Script(psl_Script_slow_motion, self, other);
        if (Game_Script(psl_Script_frameout, self, other, 320, 180)) return;
    }
    Game_Var(self, VAR_count) += 1;
    Enemy_ActivateByView(self, other);
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Script(psl_Script_enemy_direction, self, other);
    GameValue& slide = Game_Var(self, VAR_shader_x_pos);
    if (Game_Builtin(self, BV_image_xscale) == 1)
    {
        if (slide < 1) slide += FREEZER_SLIDE;
    }
    else if (slide > -1)
        slide -= FREEZER_SLIDE;
    if (Game_Var(self, VAR_frame_on)) FreezerApproach(self, other, slow);
    FreezerSchedule(self, other, slow);
    FreezerCircle(self, other, slow);
    GameValue& phase = Game_Var(self, VAR_huwahuwa_count);
    phase += GameValue(FREEZER_FLOAT_RATE) * slow;
    const GameValue h = Game_Var(self, VAR_huwahuwa_count);
    const GameValue reach = FREEZER_FLOAT_REACH;
    Game_SetBuiltin(self, BV_x,
                    Game_Var(self, VAR_temp_x) + Game_Sin360(self, other, h * GameValue(3)) *
                                                     (reach * Game_Cos360(self, other, h * GameValue(2))));
    Game_SetBuiltin(self, BV_y,
                    Game_Var(self, VAR_temp_y) + Game_Cos360(self, other, h * GameValue(4)) *
                                                     (reach * Game_Sin360(self, other, h * GameValue(5))));
    const GameValue disc = Game_Var(self, VAR_shader_ob);
    if (Game_ExistsTarget(self, other, disc))
    {
        const int32_t companion = Game_Target(disc);
        Game_SetBuiltinOn(companion, BV_x, DiscX(self));
        Game_SetBuiltinOn(companion, BV_y, DiscY(self));
        Game_SetVarOn(companion, VAR_rud, DiscRadius(self, other));
    }
}

void psl_Object_QVenemy_0_84_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_frameout, self, other, 128, 128)) return;
    FreezerBody(self, other);
    if (Game_Var(self, VAR_damage_flash))
    {
        Game_Call(self, other, FN_gpu_set_fog, true, FREEZER_WHITE, 0, 1);
        FreezerBody(self, other);
        Game_Call(self, other, FN_gpu_set_fog, false, FREEZER_WHITE, 0, 0);
    }
    Game_Script(psl_Script_mp_sweeper, self, other, 32);
}
