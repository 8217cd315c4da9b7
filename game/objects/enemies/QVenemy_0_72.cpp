// The cat spirit the winged boss releases: it grows out of a whitened wing jewel (or where it
// was made) over 10 steps, then darts at the player within 45 degrees of straight down,
// speeding up to 7, bounces off the first solid surface it meets into a falling arc and,
// reaching the arena floor, plays its landing once and goes. It trails smoke while it flies and
// falls. Weapons pass through it; touching it hurts; grazing it drains its magic points.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/SpawnedEnemyFrame.h"
#include "game/shapes/Travel.h"
#include "game/shapes/WallBounce.h"

namespace
{
constexpr EnemyStats CAT_STATS = {1, 2, 30, 2.5, "nekomata", 10, 15, ENEMY_CONTACT_ONLY};

// Aimed at the player when made, give or take 30 degrees (the creator aims it again).
GameValue CatAim(CInstance* self, CInstance* other)
{
    const int32_t player = Game_Object(OBJ_player);
    const GameValue px = Game_BuiltinOf(player, BV_x);
    const GameValue py = Game_BuiltinOf(player, BV_y);
    return Game_Call(self, other, FN_point_direction, Game_X(self), Game_Y(self), px, py) + GameValue(90) +
           Game_Call(self, other, FN_random_range, -30, 30);
}

constexpr GameStartValue CAT_START_VALUES[] = {
    {VAR_damage_flash, 0},
    {VAR_flash_count, 0},
    {VAR_dmage_shockwave, 0},
    {VAR_shockwave_count, 0},
    {VAR_atk_on, 0},
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0, GameStartKind::Computed, CatAim},
    {VAR_move_speed, 0},
    {VAR_second_speed, 0},
    {VAR_third_speed, 0},
    {VAR_gravity_C, 0},
    {VAR_y_set_bottom, 672},
    {VAR_scale, 0},
    {VAR_master_ob, -1},
    {VAR_effect_count, 0},
};

constexpr SpawnedEnemyFrame CAT_FRAME = {110, Enemy_DieRing, 320, 180};
constexpr EnemyFrame CAT_DRAW = {EnemyDepthRule::Zero, 0, EnemySpriteCall::Extended, 48};

// The flight's cone: within 45 degrees of straight down.
constexpr int CAT_CONE_RIGHT = 45;
constexpr int CAT_CONE_LEFT = 315;
constexpr int CAT_UP = 180;
// The fall's pull, up to its limit, a slowed step.
constexpr double CAT_GRAVITY = 0.1;
constexpr int CAT_GRAVITY_LIMIT = 8;
// The landing: its look, the shake and the two sounds.
constexpr int CAT_LANDING_SPRITE = 546;
constexpr int CAT_LANDING_SHAKE = 5;
constexpr int CAT_LANDING_SOUND = 12;
constexpr int CAT_LANDING_CRASH = 16;
// The smoke: a puff within 24 pixels every 11 steps, one depth in front.
constexpr int CAT_SMOKE_SPRITE = 556;
constexpr int CAT_SMOKE_SPREAD = 24;
constexpr int CAT_SMOKE_RESTART = -10;
// The growth, 0.1 a step (not slowed), and the appearance that ends it.
constexpr double CAT_GROWTH = 0.1;
constexpr int CAT_APPEAR_SPRITE = 366;
constexpr int CAT_APPEAR_SOUND = 9;
// The flight's speed, gained 0.25 a slowed step up to 7.
constexpr double CAT_ACCELERATION = 0.25;
constexpr int CAT_TOP_SPEED = 7;

// A mist effect at (x, y) showing the sprite; its id.
int32_t CatMist(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y,
                const GameValue& depth, int sprite)
{
    const int32_t mist = Game_Make(self, other, x, y, depth, OBJ_koveth_after_mist);
    Game_SetBuiltinOn(mist, BV_sprite_index, sprite);
    return mist;
}

void CatLand(CInstance* self, CInstance* other)
{
    Game_SetBuiltin(self, BV_y, Game_Var(self, VAR_y_set_bottom));
    if (Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - GameValue(0.5))
        Game_Call(self, other, FN_instance_destroy);
}

void CatFall(CInstance* self, CInstance* other, const GameValue& slow)
{
    GameValue& pull = Game_Var(self, VAR_gravity_C);
    if (pull < CAT_GRAVITY_LIMIT) pull += GameValue(CAT_GRAVITY) * slow;
    Game_SetBuiltin(self, BV_x,
                    Game_X(self) + Game_Sin360(self, other, Game_Var(self, VAR_set_dir)) *
                                       Game_Var(self, VAR_move_speed) * slow);
    Game_SetBuiltin(self, BV_y, Game_Y(self) + Game_Var(self, VAR_gravity_C) * slow);
    if (Game_Y(self) < Game_Var(self, VAR_y_set_bottom)) return;
    Game_SetBuiltin(self, BV_sprite_index, CAT_LANDING_SPRITE);
    Game_SetBuiltin(self, BV_image_index, 0);
    Game_Var(self, VAR_third_speed) = 1;
    Game_Script(psl_Script_window_shake, self, other, CAT_LANDING_SHAKE);
    Game_Sound(self, other, CAT_LANDING_SOUND);
    Game_Sound(self, other, CAT_LANDING_CRASH);
}

void CatFly(CInstance* self, CInstance* other, const GameValue& slow)
{
    GameValue& heading = Game_Var(self, VAR_set_dir);
    heading = Game_Script(psl_Script_dir360, self, other, heading);
    if (heading >= CAT_CONE_RIGHT && heading < CAT_UP) heading = CAT_CONE_RIGHT;
    if (heading >= CAT_UP && heading <= CAT_CONE_LEFT) heading = CAT_CONE_LEFT;
    const GameValue d = heading;
    const GameValue speed = Game_Var(self, VAR_move_speed) * slow;
    Game_HeadingMove(self, other, d, speed);
}

void CatSmoke(CInstance* self, CInstance* other, const GameValue& slow)
{
    GameValue& count = Game_Var(self, VAR_effect_count);
    count += slow;
    if (count < 1) return;
    count = CAT_SMOKE_RESTART;
    const GameValue x =
        Game_X(self) + Game_Call(self, other, FN_random_range, -CAT_SMOKE_SPREAD, CAT_SMOKE_SPREAD);
    const GameValue y =
        Game_Y(self) + Game_Call(self, other, FN_random_range, -CAT_SMOKE_SPREAD, CAT_SMOKE_SPREAD);
    const int32_t puff =
        CatMist(self, other, x, y, Game_Builtin(self, BV_depth) - GameValue(1), CAT_SMOKE_SPRITE);
    const GameValue side = Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, 1));
    Game_SetBuiltinOn(puff, BV_image_xscale, (side - GameValue(0.5)) * GameValue(2));
}

// Growing it rides on its jewel's centre (a jewel no longer there leaves it where it is);
// grown, it speeds up.
void CatGrow(CInstance* self, CInstance* other, const GameValue& slow)
{
    GameValue& scale = Game_Var(self, VAR_scale);
    if (scale < 1)
    {
        scale += CAT_GROWTH;
        if (Game_Var(self, VAR_scale) >= 1)
        {
            CatMist(self, other, Game_X(self), Game_Y(self), Game_Builtin(self, BV_depth) + GameValue(1),
                    CAT_APPEAR_SPRITE);
            Game_Sound(self, other, CAT_APPEAR_SOUND);
        }
        const GameValue jewel = Game_Var(self, VAR_master_ob);
        if (jewel != -1 && Game_ExistsTarget(self, other, jewel))
        {
            const int32_t target = Game_Target(jewel);
            Game_SetBuiltin(self, BV_x, Game_VarOf(target, VAR_center_x));
            Game_SetBuiltin(self, BV_y, Game_VarOf(target, VAR_center_y));
        }
        return;
    }
    GameValue& speed = Game_Var(self, VAR_move_speed);
    if (speed < CAT_TOP_SPEED) speed += GameValue(CAT_ACCELERATION) * slow;
}

// The bounce off the first solid point 5 pixels out (down, right, up, left): the heading
// mirrored at that surface, turned by the slope the two side probes find, and the fall begun.
void CatBounce(CInstance* self, CInstance* other)
{
    if (!Game_WallBounce(self, other)) return;
    Game_Var(self, VAR_gravity_C) =
        Game_Cos360(self, other, Game_Var(self, VAR_set_dir)) * Game_Var(self, VAR_move_speed);
    Game_Var(self, VAR_second_speed) = 1;
}
} // namespace

void psl_Object_QVenemy_0_72_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetStats(self, other, CAT_STATS);
    Game_SetStartValues(self, other, CAT_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_72)

void psl_Object_QVenemy_0_72_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!SpawnedEnemy_StepFrame(self, other, CAT_FRAME)) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    if (Game_Var(self, VAR_third_speed))
        CatLand(self, other);
    else
    {
        if (Game_Var(self, VAR_second_speed))
            CatFall(self, other, slow);
        else
            CatFly(self, other, slow);
        CatSmoke(self, other, slow);
    }
    CatGrow(self, other, slow);
    const GameValue scale = Game_Var(self, VAR_scale);
    Game_SetBuiltin(self, BV_image_xscale, scale);
    Game_SetBuiltin(self, BV_image_yscale, scale);
    CatBounce(self, other);
}

void psl_Object_QVenemy_0_72_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_DrawFrame(self, other, CAT_DRAW);
}
