// The ice boss's roaming ice pillar: it grows on the boss, then runs a fixed route around the
// view (out past one side, back along the floor, down from above at the player's x, up from
// below at her x), is thrown up, spins, falls back and shatters on the floor. In flight it
// leaves three fading after-images and a trail of stars. It hurts on contact and cannot be
// hit; its route leaves the view, so it has no removal off screen.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/BossAttack.h"
#include "game/shapes/BossFrame.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr BossAttackStats ROAMING_PILLAR_STATS = {1, 37, 1, 1, ENEMY_CONTACT_ONLY, false};

constexpr GameStartValue ROAMING_PILLAR_START_VALUES[] = {
    {VAR_y_set_bottom, 2464},
    {VAR_scale, 0},
    {VAR_set_dir, 0},
    {VAR_set_speed, 5},
    {VAR_gravity_C, 0},
    {VAR_des, 0},
    {VAR_angle, 180},
    {VAR_move, 0},
    {VAR_effect_count, 0},
    {VAR_afterarray_x, 0, GameStartKind::Array},
    {VAR_afterarray_y, 0, GameStartKind::Array},
    {VAR_afterarray_angle, 0, GameStartKind::Array},
};

constexpr int ROAMING_PILLAR_DEATH_SHAKE = 3;
// Growth by a fiftieth a step (unscaled) and its two sounds at full size.
constexpr double ROAMING_PILLAR_GROWTH = 0.02;
constexpr int ROAMING_PILLAR_GROWN_SOUNDS[] = {9, 44};
// The speed gains half a pixel a step (unscaled) up to 15; stars within 24 pixels.
constexpr double ROAMING_PILLAR_TOP_SPEED = 15;
constexpr double ROAMING_PILLAR_ACCELERATION = 0.5;
constexpr double ROAMING_PILLAR_STAR_SPREAD = 24;
// The route's headings and lines: the sides 128 beyond `gauge.x` (32 into the view) and the
// view's width on, 32 above the floor, 96 above the view, 128 below it, 96 above the floor.
constexpr double ROAMING_PILLAR_LEFT = -90, ROAMING_PILLAR_RIGHT = 90;
constexpr double ROAMING_PILLAR_DOWN = 0, ROAMING_PILLAR_UP = 180;
constexpr double ROAMING_PILLAR_SIDE_BEYOND = 128;
constexpr double ROAMING_PILLAR_FLOOR_RUN = 32;
constexpr double ROAMING_PILLAR_ABOVE_VIEW = 96;
constexpr double ROAMING_PILLAR_BELOW_VIEW = GAME_VIEW_HEIGHT + 128;
constexpr double ROAMING_PILLAR_THROW_ABOVE_FLOOR = 96;
constexpr int ROAMING_PILLAR_TURN_SOUND = 83;
// The throw: half its speed upward, gaining 0.3 a step while below 8, spinning 2 degrees a
// step; it shatters falling, 32 above the floor, into 11 chips and 15 fragments.
constexpr double ROAMING_PILLAR_THROW_SHARE = 0.5;
constexpr double ROAMING_PILLAR_FASTEST_FALL = 8;
constexpr double ROAMING_PILLAR_GRAVITY = 0.3;
constexpr double ROAMING_PILLAR_SPIN = 2;
constexpr double ROAMING_PILLAR_SHATTER_ABOVE_FLOOR = 32;
constexpr BossAttackIce ROAMING_PILLAR_SHATTER = {15, 11, 64, -16, 0, 45, 4};
// The record keeps 16 steps; after-images 12, 8 and 4 steps old, fading with age.
constexpr int ROAMING_PILLAR_RECORD_LIMIT = 15;
constexpr int ROAMING_PILLAR_AFTERIMAGE_LOOK = 655;
constexpr struct
{
    int age;
    double alpha;
} ROAMING_PILLAR_AFTERIMAGES[] = {{12, 0.25}, {8, 0.5}, {4, 0.75}};
constexpr int ROAMING_PILLAR_WHITE = 16777215;

// The end of the pillar by its death or its shatter: the explosion, self gone, the sound
// request and the shake.
void RoamingPillarExplode(CInstance* self, CInstance* other)
{
    Game_Make(self, other, Game_X(self), Game_Y(self), 0, OBJ_bomb_maker);
    Game_Call(self, other, FN_instance_destroy, Game_Builtin(self, BV_id), true);
    Game_RequestSound(VAR_loop_audio_15);
    Game_Script(psl_Script_window_shake, self, other, ROAMING_PILLAR_DEATH_SHAKE);
}

constexpr BossAttackHead ROAMING_PILLAR_HEAD = {.death = RoamingPillarExplode, .offScreen = false};

void RoamingPillarGrowOrFly(CInstance* self, CInstance* other, const GameValue& slow)
{
    GameValue& scale = Game_Var(self, VAR_scale);
    if (scale < 1)
    {
        scale += ROAMING_PILLAR_GROWTH;
        if (Game_Exists(self, other, OBJ_QVenemy_0_3a))
        {
            const int32_t boss = Game_Object(OBJ_QVenemy_0_3a);
            Game_SetBuiltin(self, BV_x, Game_BuiltinOf(boss, BV_x));
            Game_SetBuiltin(self, BV_y, Game_BuiltinOf(boss, BV_y));
            Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_set_dir));
        }
        if (scale >= 1)
            for (int sound : ROAMING_PILLAR_GROWN_SOUNDS)
                Game_Sound(self, other, sound);
        return;
    }
    if (Game_Var(self, VAR_des))
    {
        Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_angle));
    }
    else
    {
        Game_HeadingMove(self, other, Game_Var(self, VAR_set_dir), Game_Var(self, VAR_set_speed), slow);
        Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_set_dir));
    }
    GameValue& speed = Game_Var(self, VAR_set_speed);
    if (speed < ROAMING_PILLAR_TOP_SPEED) speed += ROAMING_PILLAR_ACCELERATION;
    BossAttack_StarTrail(self, other, ROAMING_PILLAR_STAR_SPREAD);
}

// Past a side line in the flight's heading: true when the pillar has gone that far.
bool RoamingPillarPastSide(CInstance* self, const GameValue& viewX)
{
    const GameValue heading = Game_Var(self, VAR_set_dir);
    if (heading == ROAMING_PILLAR_LEFT) return Game_X(self) < viewX - GameValue(ROAMING_PILLAR_SIDE_BEYOND);
    if (heading == ROAMING_PILLAR_RIGHT)
        return Game_X(self) > viewX + GameValue(GAME_VIEW_WIDTH + ROAMING_PILLAR_SIDE_BEYOND);
    return false;
}

void RoamingPillarRoute(CInstance* self, CInstance* other, const GameValue& slow)
{
    const int32_t gauge = Game_Object(OBJ_gauge);
    const int32_t player = Game_Object(OBJ_player);
    const GameValue viewX = Game_BuiltinOf(gauge, BV_x);
    const GameValue viewTop = Game_VarOf(gauge, VAR_yy);
    const GameValue floor = Game_Var(self, VAR_y_set_bottom);
    GameValue& stage = Game_Var(self, VAR_move);
    GameValue& heading = Game_Var(self, VAR_set_dir);

    // Out past a side: turned back to run along the floor. Each side is tested in turn.
    if (stage == 0)
        for (const double side : {ROAMING_PILLAR_LEFT, ROAMING_PILLAR_RIGHT})
            if (heading == side && RoamingPillarPastSide(self, viewX))
            {
                stage = 1;
                heading = -side;
                Game_SetBuiltin(self, BV_y, floor - GameValue(ROAMING_PILLAR_FLOOR_RUN));
                Game_Sound(self, other, ROAMING_PILLAR_TURN_SOUND);
            }
    // Back past a side: down from above the view at the player's x.
    if (stage == 1)
        for (const double side : {ROAMING_PILLAR_LEFT, ROAMING_PILLAR_RIGHT})
            if (heading == side && RoamingPillarPastSide(self, viewX))
            {
                stage = 2;
                heading = ROAMING_PILLAR_DOWN;
                Game_SetBuiltin(self, BV_y, viewTop - GameValue(ROAMING_PILLAR_ABOVE_VIEW));
                Game_SetBuiltin(self, BV_x, Game_BuiltinOf(player, BV_x));
                Game_Sound(self, other, ROAMING_PILLAR_TURN_SOUND);
            }
    // Below the view: up again at the player's x.
    if (stage == 2 && heading == ROAMING_PILLAR_DOWN &&
        Game_Y(self) >= viewTop + GameValue(ROAMING_PILLAR_BELOW_VIEW))
    {
        heading = ROAMING_PILLAR_UP;
        Game_SetBuiltin(self, BV_x, Game_BuiltinOf(player, BV_x));
        stage = 3;
        Game_Sound(self, other, ROAMING_PILLAR_TURN_SOUND);
    }
    // Up past the throw line: thrown.
    if (stage == 3 && Game_Y(self) < floor - GameValue(ROAMING_PILLAR_THROW_ABOVE_FLOOR))
    {
        stage = 4;
        Game_Var(self, VAR_gravity_C) = Game_Cos360(self, other, heading) * Game_Var(self, VAR_set_speed) *
                                        GameValue(ROAMING_PILLAR_THROW_SHARE);
        Game_Var(self, VAR_des) = 1;
    }
    if (stage == 4)
    {
        GameValue& fall = Game_Var(self, VAR_gravity_C);
        if (fall < ROAMING_PILLAR_FASTEST_FALL) fall += GameValue(ROAMING_PILLAR_GRAVITY) * slow;
        Game_Var(self, VAR_angle) += ROAMING_PILLAR_SPIN;
        Game_SetBuiltin(self, BV_y, Game_Y(self) + fall * slow);
        if (fall > 0 && Game_Y(self) >= floor - GameValue(ROAMING_PILLAR_SHATTER_ABOVE_FLOOR))
        {
            BossAttack_BreakIce(self, other, ROAMING_PILLAR_SHATTER);
            RoamingPillarExplode(self, other);
        }
    }
}

} // namespace

void psl_Object_QVenemy_0_3h_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BossAttack_SetFields(self, other, ROAMING_PILLAR_STATS);
    Game_SetStartValues(self, other, ROAMING_PILLAR_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_3h)

void psl_Object_QVenemy_0_3h_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!BossAttack_StepHead(self, other, ROAMING_PILLAR_HEAD)) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    RoamingPillarGrowOrFly(self, other, slow);
    RoamingPillarRoute(self, other, slow);
    const GameValue scale = Game_Var(self, VAR_scale);
    Game_SetBuiltin(self, BV_image_xscale, scale);
    Game_SetBuiltin(self, BV_image_yscale, scale);
    Boss_RecordHistory(self, other, VAR_afterarray_x, Game_X(self), ROAMING_PILLAR_RECORD_LIMIT);
    Boss_RecordHistory(self, other, VAR_afterarray_y, Game_Y(self), ROAMING_PILLAR_RECORD_LIMIT);
    Boss_RecordHistory(self, other, VAR_afterarray_angle, Game_Builtin(self, BV_image_angle),
                       ROAMING_PILLAR_RECORD_LIMIT);
}

void psl_Object_QVenemy_0_3h_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Var(self, VAR_scale) >= 1)
    {
        const GameValue xs = Game_Var(self, VAR_afterarray_x), ys = Game_Var(self, VAR_afterarray_y);
        const GameValue angles = Game_Var(self, VAR_afterarray_angle);
        for (const auto& image : ROAMING_PILLAR_AFTERIMAGES)
            if (Game_Call(self, other, FN_array_length_1d, xs) > image.age)
                Game_Call(self, other, FN_draw_sprite_ext, ROAMING_PILLAR_AFTERIMAGE_LOOK, 0,
                          Game_Element(xs, image.age), Game_Element(ys, image.age), 1, 1,
                          Game_Element(angles, image.age), ROAMING_PILLAR_WHITE, image.alpha);
    }
    BossAttack_DrawBody(self, other);
    BossAttack_Graze(self, other);
}
