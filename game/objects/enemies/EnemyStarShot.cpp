// The star shots' flight, turn, burst and trail.
#include "game/objects/enemies/EnemyStarShot.h"

#include "game/shapes/EnemyShot.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/ShotExplosion.h"

namespace
{
// The burst's sprite and the screen's shake; a diving shot leaves a pillar and a sound.
constexpr int STAR_BURST_SPRITE = 316;
constexpr int STAR_SHAKE = 2;
constexpr int STAR_PILLAR_SOUND = 12;
// Braking loses this much a step; below the turning speed it turns toward the point this far
// above the player. `point_direction` counts from the right, counter-clockwise: a quarter
// turn makes it a heading.
constexpr double STAR_BRAKING = 0.1;
constexpr double STAR_TURNING_SPEED = 1;
constexpr int STAR_AIM_ABOVE = 32;
constexpr int STAR_HEADING_FROM_DIRECTION = 90;
// A dive stays within 20 degrees of straight down: from 180 to 340 it is held at 340, from 20
// to 180 at 20.
constexpr int STAR_DIVE_RIGHT = 20;
constexpr int STAR_DIVE_LEFT = 340;
constexpr int STAR_DIVE_UP = 180;
// A trail burst when the count passes 1: three stars within 16 pixels, 5 depth in front (the
// last two with the second star look), a mist puff; the count starts again from -5.
constexpr int STAR_TRAIL_FIRES_ABOVE = 1;
constexpr int STAR_TRAIL_RESTART = -5;
constexpr int STAR_STARS = 3;
constexpr int STAR_STAR_SPREAD = 16;
constexpr int STAR_STAR_DEPTH = -5;
constexpr int STAR_SECOND_LOOK = 319;
constexpr int STAR_MIST_SPREAD = 4;
constexpr int STAR_MIST_DEPTH = 5;
constexpr double STAR_HALF = 0.5;

// A point within `spread` of self, its x offset drawn first.
struct StarPoint
{
    GameValue x, y;
};
StarPoint StarNear(CInstance* self, CInstance* other, int spread)
{
    const GameValue a = Game_Call(self, other, FN_random_range, -spread, spread);
    const GameValue b = Game_Call(self, other, FN_random_range, -spread, spread);
    return {Game_X(self) + a, Game_Y(self) + b};
}

void StarBurst(CInstance* self, CInstance* other, const EnemyStarShot& shot)
{
    Game_ShotExplosionStart(self, STAR_BURST_SPRITE);
    if (shot.leavesPillar)
    {
        Game_Make(self, other, Game_X(self), Game_Y(self), Game_Builtin(self, BV_depth), OBJ_QVenemy_0_17);
        Game_Sound(self, other, STAR_PILLAR_SOUND);
    }
    Game_SetVarOn(Game_Object(OBJ_scroll), VAR_vertical_shake, STAR_SHAKE);
}

// The dive's heading: brought into 0 to 360, then held within 20 degrees of straight down.
void StarHoldDive(CInstance* self, CInstance* other)
{
    GameValue& dir = Game_Var(self, VAR_set_dir);
    dir = Game_Script(psl_Script_dir360, self, other, dir);
    if (dir > STAR_DIVE_UP && dir < STAR_DIVE_LEFT) dir = STAR_DIVE_LEFT;
    if (dir <= STAR_DIVE_UP && dir > STAR_DIVE_RIGHT) dir = STAR_DIVE_RIGHT;
}

void StarSpeedAndAim(CInstance* self, CInstance* other, const EnemyStarShot& shot)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    GameValue& speed = Game_Var(self, VAR_move_speed);
    if (Game_Var(self, VAR_second_speed) == 1)
    {
        if (speed < shot.topSpeed) speed += GameValue(shot.acceleration) * slow;
        return;
    }
    speed -= GameValue(STAR_BRAKING) * slow;
    if (!(speed < STAR_TURNING_SPEED)) return;
    const int32_t player = Game_Object(OBJ_player);
    const GameValue toward =
        Game_Call(self, other, FN_point_direction, Game_X(self), Game_Y(self), Game_BuiltinOf(player, BV_x),
                  Game_BuiltinOf(player, BV_y) - STAR_AIM_ABOVE);
    Game_Var(self, VAR_set_dir) = toward + STAR_HEADING_FROM_DIRECTION;
    if (shot.dives) StarHoldDive(self, other);
    Game_Var(self, VAR_second_speed) = 1;
}

void StarTrail(CInstance* self, CInstance* other, const EnemyStarShot& shot)
{
    GameValue& count = Game_Var(self, VAR_effect_count);
    count += GameValue(1) * Game_Global(VAR_slow_speed);
    if (!(count > STAR_TRAIL_FIRES_ABOVE)) return;
    const GameValue depth = Game_Builtin(self, BV_depth) + STAR_STAR_DEPTH;
    for (int i = 0; i < STAR_STARS; ++i)
    {
        const StarPoint at = StarNear(self, other, STAR_STAR_SPREAD);
        const int32_t star = Game_Make(self, other, at.x, at.y, depth, OBJ_koveth_after_star);
        if (i > 0) Game_SetBuiltinOn(star, BV_sprite_index, STAR_SECOND_LOOK);
    }
    EnemyStarShot_Mist(self, other, shot.halfMist);
    Game_Var(self, VAR_effect_count) = STAR_TRAIL_RESTART;
}
} // namespace

void EnemyStarShot_Mist(CInstance* self, CInstance* other, bool halfSize)
{
    const StarPoint at = StarNear(self, other, STAR_MIST_SPREAD);
    const int32_t mist = Game_Make(self, other, at.x, at.y, Game_Builtin(self, BV_depth) + STAR_MIST_DEPTH,
                                   OBJ_koveth_after_mist);
    if (!halfSize) return;
    Game_SetBuiltinOn(mist, BV_image_xscale, STAR_HALF);
    Game_SetBuiltinOn(mist, BV_image_yscale, STAR_HALF);
}

void EnemyStarShot_Step(CInstance* self, CInstance* other, const EnemyStarShot& shot)
{
    if (!EnemyShot_StepFrame(self, other, {})) return;
    EnemyShot_RemoveFarOff(self, other);
    if (!Game_ShotExploding(self))
        Game_HeadingMove(self, other, Game_Var(self, VAR_set_dir), Game_Var(self, VAR_move_speed),
                         Game_Global(VAR_slow_speed));
    Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_set_dir));
    if (!Game_Var(self, VAR_des_anim) &&
        (Game_Var(self, VAR_atk_on) || Game_HeadingTileAhead(self, other, Game_Var(self, VAR_collision_Tiles),
                                                             Game_Var(self, VAR_set_dir), shot.tileReach)))
        StarBurst(self, other, shot);
    Game_ShotExplosionEnd(self, other);
    StarSpeedAndAim(self, other, shot);
    StarTrail(self, other, shot);
}

void EnemyStarShot_Draw(CInstance* self, CInstance* other)
{
    Game_Call(self, other, FN_draw_self);
    EnemyShot_Graze(self, other);
}
