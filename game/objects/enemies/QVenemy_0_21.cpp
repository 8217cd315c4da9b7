// The gunner flier: it hovers beside and above the player like the lunging flier, farther
// out, and from time to time stops, winds up and fires one spinning shot at a point just above
// her, with a muzzle ring and a sound; the aim is bent so that no shot leaves towards the side
// it turns its back on. Ten satellites circle points of its recent path, some drawn behind its
// body and the others in front.
#include <cmath>
#include <utility>

#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/HoverPoint.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr EnemyStats GUNNER_STATS = {40, 2, 30, 2.5, "nekomata", 5.7, 6.2, 0};

// The trail holds the positions of this many steps, the newest first.
constexpr int GUNNER_TRAIL_LENGTH = 21;
// The trail's shift moves the entries up to this index one place older.
constexpr int GUNNER_TRAIL_SHIFT_LIMIT = GUNNER_TRAIL_LENGTH - 1;

template <size_t... I>
GameValue GunnerFilledTrail(CInstance* self, CInstance* other, const GameValue& value,
                            std::index_sequence<I...>)
{
    return Game_Array(self, other, ((void)I, value)...);
}
GameValue GunnerTrailX(CInstance* self, CInstance* other)
{
    return GunnerFilledTrail(self, other, Game_X(self), std::make_index_sequence<GUNNER_TRAIL_LENGTH>());
}
GameValue GunnerTrailY(CInstance* self, CInstance* other)
{
    return GunnerFilledTrail(self, other, Game_Y(self), std::make_index_sequence<GUNNER_TRAIL_LENGTH>());
}
// The first attack's timer starts in [-200, 100].
GameValue GunnerFirstTimer(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, -200, 100);
}
constexpr GameStartValue GUNNER_START_VALUES[] = {
    {VAR_frame_on, 0},
    {VAR_attack, 0},
    {VAR_attack_count, 0, GameStartKind::Computed, GunnerFirstTimer},
    {VAR_random_r, 0, GameStartKind::Computed, Game_StartRandomAngle},
    {VAR_move_dis_x, 0},
    {VAR_move_dis_y, 0},
    {VAR_move_x, 0},
    {VAR_move_y, 0},
    {VAR_temp_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_temp_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_huwahuwa_round, 0},
    // The orbit's phase (280 degrees past whole turns).
    {VAR_spining, 10000},
    {VAR_anim, 0},
    {VAR_afterarray_x, 0, GameStartKind::Computed, GunnerTrailX},
    {VAR_afterarray_y, 0, GameStartKind::Computed, GunnerTrailY},
};
constexpr HoverPoint GUNNER_HOVER = {160, 80, 0.02, true};

// The timer's marks: the wind-up starts at this (while the sideways speed is below the
// limit), the shot leaves this many counted steps later, and the timer restarts in
// [-100, 0].
constexpr int GUNNER_READY_AT = 150;
constexpr int GUNNER_STEADY_SPEED = 4;
constexpr int GUNNER_WIND_UP = 30;
constexpr int GUNNER_REST_LOW = -100;
// The shot: its sound, its depth in front of the enemy, the point aimed at above the player,
// and the turn from point_direction's angles to the game's headings.
constexpr int GUNNER_SHOT_SOUND = 3;
constexpr int GUNNER_SHOT_DEPTH = 5;
constexpr int GUNNER_AIM_ABOVE = 32;
constexpr int GUNNER_HEADING_TURN = 90;
// The muzzle ring: this far along the aim, at this depth, with this sprite.
constexpr int GUNNER_RING_REACH = 12;
constexpr int GUNNER_RING_DEPTH = -10;
constexpr int GUNNER_RING_SPRITE = 225;

// The satellites: how many, their sprites (the first, the next four, the rest), the orbit's
// spacing, the trail entries between neighbours, the orbit's size, and the animation's pace.
constexpr int GUNNER_SATELLITES = 10;
constexpr int GUNNER_SATELLITE_LEAD = 349;
constexpr int GUNNER_SATELLITE_INNER = 350;
constexpr int GUNNER_SATELLITE_OUTER = 351;
constexpr int GUNNER_INNER_BELOW = 5;
constexpr int GUNNER_ORBIT_SPACING = 36;
constexpr int GUNNER_TRAIL_SPACING = 2;
constexpr int GUNNER_ORBIT_RADIUS = 32;
constexpr double GUNNER_SATELLITE_FRAME_RATE = 0.1;
// The depth factor: f = sin360(22.5 + 1.5 a); a satellite with |f| below 0.5 is in front.
constexpr double GUNNER_DEPTH_PHASE = 22.5;
constexpr double GUNNER_DEPTH_RATE = 1.5;
constexpr double GUNNER_FRONT_LIMIT = 0.5;
constexpr int GUNNER_RISE_PHASE = 45;
constexpr int GUNNER_RISE_RATE = 2;

// The aim bent by quadrant (taken modulo 360): facing right (`image_xscale` not 1), aims up
// and to the left turn straight up and aims down and to the left straight down; facing left,
// aims down and to the right turn straight down and aims up and to the right straight up.
// Every other aim is kept as it is.
GameValue GunnerBentAim(CInstance* self, const GameValue& aim)
{
    const GameValue turn = std::fmod(aim.Real(), 360.0);
    if (Game_Builtin(self, BV_image_xscale) != 1)
    {
        if (turn >= 180 && turn < 270) return 180;
        if (turn >= 270 && turn < 360) return 0;
    }
    else
    {
        if (turn >= 0 && turn < 90) return 0;
        if (turn >= 90 && turn < 180) return 180;
    }
    return aim;
}

void GunnerFire(CInstance* self, CInstance* other)
{
    Game_Sound(self, other, GUNNER_SHOT_SOUND);
    Game_Var(self, VAR_attack_count) = Game_Call(self, other, FN_random_range, GUNNER_REST_LOW, 0);
    Game_Var(self, VAR_attack) = 0;
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    const int32_t shot =
        Game_Make(self, other, x, y, Game_Builtin(self, BV_depth) + GUNNER_SHOT_DEPTH, OBJ_QVenemy_0_22);
    const int32_t player = Game_Object(OBJ_player);
    const GameValue towards = Game_Call(self, other, FN_point_direction, x, y, Game_BuiltinOf(player, BV_x),
                                        Game_BuiltinOf(player, BV_y) - GUNNER_AIM_ABOVE);
    const GameValue aim = GunnerBentAim(self, towards + GUNNER_HEADING_TURN);
    Game_SetVarOn(shot, VAR_set_dir, aim);
    const int32_t ring = Game_Make(self, other, x + Game_Sin360(self, other, aim) * GUNNER_RING_REACH,
                                   y + Game_Cos360(self, other, aim) * GUNNER_RING_REACH, GUNNER_RING_DEPTH,
                                   OBJ_pemrith_bullet_ring_ob);
    Game_SetBuiltinOn(ring, BV_sprite_index, GUNNER_RING_SPRITE);
    Game_SetBuiltinOn(ring, BV_image_angle, aim + GUNNER_HEADING_TURN);
}

void GunnerHover(CInstance* self, CInstance* other)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Script(psl_Script_enemy_direction, self, other);
    HoverPoint_Steer(self, other, GUNNER_HOVER);
    Game_Var(self, VAR_attack_count) += GameValue(1) * slow;
    if (Game_Call(self, other, FN_abs, Game_Var(self, VAR_move_x)) < GUNNER_STEADY_SPEED &&
        Game_Var(self, VAR_attack_count) >= GUNNER_READY_AT)
    {
        Game_Var(self, VAR_attack_count) = 0;
        Game_Var(self, VAR_attack) = 1;
    }
    Game_Var(self, VAR_huwahuwa_round) += GameValue(1) * slow;
}

// Still while it winds up, facing as it did when it stopped; then the shot.
void GunnerWindUp(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_move_x) = 0;
    Game_Var(self, VAR_move_y) = 0;
    Game_Var(self, VAR_attack_count) += GameValue(1) * Game_Global(VAR_slow_speed);
    if (Game_Var(self, VAR_attack_count) >= GUNNER_WIND_UP) GunnerFire(self, other);
}

// The trail moves one entry older (21 kept) and takes the position first.
void GunnerRecordTrail(CInstance* self, CInstance* other, GameVariable trail, const GameValue& value)
{
    GameValue& entries = Game_Var(self, trail);
    entries = Game_Script(psl_Script_array_shift, self, other, entries, 0, GUNNER_TRAIL_SHIFT_LIMIT);
    Game_SetElement(entries, 0, value);
}

// The satellites on one side of the body: behind it those whose depth factor is at least 0.5
// in size, in front the others.
void GunnerSatellites(CInstance* self, CInstance* other, bool front)
{
    const GameValue spin = Game_Var(self, VAR_spining);
    const GameValue frame = std::trunc((Game_Var(self, VAR_anim) * GUNNER_SATELLITE_FRAME_RATE).Real());
    for (int i = 0; i < GUNNER_SATELLITES; ++i)
    {
        const int sprite = i == 0                   ? GUNNER_SATELLITE_LEAD
                           : i < GUNNER_INNER_BELOW ? GUNNER_SATELLITE_INNER
                                                    : GUNNER_SATELLITE_OUTER;
        const GameValue angle = spin + GUNNER_ORBIT_SPACING * i;
        const GameValue tx = Game_Element(Game_Var(self, VAR_afterarray_x), GUNNER_TRAIL_SPACING * i);
        const GameValue ty = Game_Element(Game_Var(self, VAR_afterarray_y), GUNNER_TRAIL_SPACING * i);
        const GameValue depth =
            Game_Sin360(self, other, GameValue(GUNNER_DEPTH_PHASE) + angle * GUNNER_DEPTH_RATE);
        const bool inFront = depth >= -GUNNER_FRONT_LIMIT && depth < GUNNER_FRONT_LIMIT;
        if (inFront != front) continue;
        Game_Call(self, other, FN_draw_sprite, sprite, frame,
                  tx + Game_Sin360(self, other, angle) * GUNNER_ORBIT_RADIUS * depth,
                  ty + Game_Cos360(self, other, GameValue(GUNNER_RISE_PHASE) + angle * GUNNER_RISE_RATE) *
                           GUNNER_ORBIT_RADIUS);
    }
}

void GunnerFrontSatellites(CInstance* self, CInstance* other)
{
    GunnerSatellites(self, other, true);
}

constexpr EnemyFrame GUNNER_FRAME = {EnemyDepthRule::Zero, 1, EnemySpriteCall::Extended, 32, nullptr, true,
                                     GunnerFrontSatellites};
// The Draw's far-off margins.
constexpr int GUNNER_HIDE_MARGIN = 128;
} // namespace

void psl_Object_QVenemy_0_21_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, GUNNER_STATS, GUNNER_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_21)

void psl_Object_QVenemy_0_21_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Enemy_StepFrame(self, other, GUNNER_FRAME)) return;
    if (Game_Var(self, VAR_frame_on) == 0) return;
    if (Game_Var(self, VAR_attack) == 0) GunnerHover(self, other);
    if (Game_Var(self, VAR_attack) == 1) GunnerWindUp(self, other);
    const GameValue slow = Game_Global(VAR_slow_speed);
    HoverPoint_Drift(self);
    Game_SetBuiltin(self, BV_x, Game_Var(self, VAR_temp_x) + HoverPoint_BobX(self, other));
    Game_SetBuiltin(self, BV_y, Game_Var(self, VAR_temp_y) + HoverPoint_BobY(self, other));
    Game_Var(self, VAR_anim) += GameValue(1) * slow;
    Game_Var(self, VAR_spining) += GameValue(1) * slow;
    GunnerRecordTrail(self, other, VAR_afterarray_x, Game_X(self));
    GunnerRecordTrail(self, other, VAR_afterarray_y, Game_Y(self));
}

// The satellites behind the body, the standard body with its flash, the satellites in front,
// and the graze; far off, nothing.
void psl_Object_QVenemy_0_21_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_frameout, self, other, GUNNER_HIDE_MARGIN, GUNNER_HIDE_MARGIN)) return;
    GunnerSatellites(self, other, false);
    Enemy_DrawFrame(self, other, GUNNER_FRAME);
}

// It leaves nothing behind of its own.
void psl_Object_QVenemy_0_21_Destroy_0(CInstance*, CInstance*)
{
    GameFrame frame;
}
