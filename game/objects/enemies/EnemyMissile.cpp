// The missiles' flight, burst, splash and smoke trail.
#include "game/objects/enemies/EnemyMissile.h"

#include <cmath>

#include "game/shapes/EnemyShot.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/ShotExplosion.h"
#include "game/shapes/WaterSurface.h"

namespace
{
constexpr int MISSILE_WHITE = 16777215;
// The flight heading is a quarter turn back from the angle.
constexpr int MISSILE_HEADING_OFFSET = 90;
// A solid tile this far ahead bursts it.
constexpr int MISSILE_TILE_REACH = 32;
// The burst: its sprite, the ring's sprite and depth, the screen's shake.
constexpr int MISSILE_BURST_SPRITE = 285;
constexpr int MISSILE_RING_SPRITE = 288;
constexpr int MISSILE_RING_DEPTH = 400;
constexpr int MISSILE_SHAKE = 2;
// Water this far below the burst sends a wave from its ends, lifted by 3, with four droplets
// at each end.
constexpr int MISSILE_WATER_REACH = 96;
constexpr int MISSILE_SURFACE_LIFT = -3;
constexpr int MISSILE_DROPLETS = 4;
// The smoke runs through its frames 0 to 13 once, then loops over 7 to 13, half a frame a
// step; it trails 32 pixels behind and below a level flier.
constexpr double MISSILE_SMOKE_RATE = 0.5;
constexpr int MISSILE_SMOKE_LAST = 13;
constexpr int MISSILE_SMOKE_LOOP_BACK = 6;
constexpr int MISSILE_SMOKE_OFFSET = 32;
constexpr int MISSILE_FLYING_LEFT = 0;
constexpr int MISSILE_FLYING_RIGHT = 180;

GameValue MissileHeading(CInstance* self)
{
    return Game_Var(self, VAR_set_dir) - MISSILE_HEADING_OFFSET;
}

void MissileBurst(CInstance* self, CInstance* other, const EnemyMissile& missile)
{
    Game_ShotExplosionStart(self, MISSILE_BURST_SPRITE);
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    const int32_t ring = Game_Make(self, other, x, y, MISSILE_RING_DEPTH, OBJ_pemrith_bullet_ring_ob);
    Game_SetBuiltinOn(ring, BV_sprite_index, MISSILE_RING_SPRITE);
    Game_SetVarOn(Game_Object(OBJ_scroll), VAR_vertical_shake, MISSILE_SHAKE);
    if (!missile.readsTiles) return;
    const GameValue below = Game_Call(self, other, FN_collision_line, x, y, x, y + MISSILE_WATER_REACH,
                                      Game_Object(OBJ_water_ob), false, false);
    if (Game_Target(below) != TARGET_NOONE) Game_WaterEndsWave(self, other, MISSILE_SURFACE_LIFT, MISSILE_DROPLETS);
}

bool MissileTriggered(CInstance* self, CInstance* other, const EnemyMissile& missile)
{
    if (Game_Var(self, VAR_atk_on)) return true;
    return missile.readsTiles && Game_HeadingTileAhead(self, other, Game_Var(self, VAR_collision_Tiles),
                                                       MissileHeading(self), MISSILE_TILE_REACH);
}

void MissileSmoke(CInstance* self, CInstance* other, const GameValue& x, double xscale,
                  const EnemyMissile& missile)
{
    const GameValue frame = std::trunc(Game_Var(self, VAR_smoke_anim_count).Real());
    Game_Call(self, other, FN_draw_sprite_ext, missile.smokeSprite, frame, x,
              Game_Y(self) + MISSILE_SMOKE_OFFSET, xscale, 1, 0, MISSILE_WHITE, 1);
}
} // namespace

void EnemyMissile_Step(CInstance* self, CInstance* other, const EnemyMissile& missile)
{
    if (!EnemyShot_StepFrame(self, other, {})) return;
    EnemyShot_RemoveFarOff(self, other);
    if (!Game_ShotExploding(self))
        Game_HeadingMove(self, other, MissileHeading(self), missile.speed, Game_Global(VAR_slow_speed));
    Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_set_dir));
    if (!Game_Var(self, VAR_des_anim) && MissileTriggered(self, other, missile))
        MissileBurst(self, other, missile);
    Game_ShotExplosionEnd(self, other);
    GameValue& smoke = Game_Var(self, VAR_smoke_anim_count);
    smoke += MISSILE_SMOKE_RATE;
    if (smoke > MISSILE_SMOKE_LAST) smoke -= MISSILE_SMOKE_LOOP_BACK;
}

void EnemyMissile_Draw(CInstance* self, CInstance* other, const EnemyMissile& missile)
{
    Game_Call(self, other, FN_draw_self);
    const GameValue& dir = Game_Var(self, VAR_set_dir);
    if (dir == MISSILE_FLYING_LEFT)
        MissileSmoke(self, other, Game_X(self) + MISSILE_SMOKE_OFFSET, 1, missile);
    if (dir == MISSILE_FLYING_RIGHT)
        MissileSmoke(self, other, Game_X(self) - MISSILE_SMOKE_OFFSET, -1, missile);
    EnemyShot_Graze(self, other, missile.grazeRadius);
}
