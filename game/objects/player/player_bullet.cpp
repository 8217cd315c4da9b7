// The thrown knife: its start values; its step, in which it flies (or, as a knife of the
// second jump, turns and falls), hangs in stopped time with its platform and spreading,
// hits enemies, sticks into or drops off walls, leaves the view, splashes into water and
// leaves trail and drill-ring effects behind.
#include <cmath>

#include "game/runtime/Game_StartValues.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/HaltedThrower.h"
#include "game/shapes/KnifeLook.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/Travel.h"
#include "game/shapes/WaterSurface.h"
#include "game/shapes/WeaponHit.h"

namespace
{
// Sprites.
constexpr int SPRITE_DRILL = 13;
constexpr int SPRITE_HIT = 226;
// The extra action that gives the drill knife.
constexpr int EXACTION_DRILL = 4;
// Flight: the speed, and its factor in stopped time.
constexpr int KNIFE_SPEED = 10;
constexpr double KNIFE_HANG_DECAY = 0.8;
// The second-jump drop: turned after 30 counts of 9 degrees, sinking then falling.
constexpr int SECOND_JUMP_TURNED = 30;
constexpr int SECOND_JUMP_TURN_RATE = 9;
constexpr double SECOND_JUMP_SINK = 1.5;
constexpr int SECOND_JUMP_FALL = 7;
constexpr int SECOND_JUMP_STUCK_DIR = -90;
// A trail effect every fifth flying step.
constexpr int TRAIL_EVERY = 4;
constexpr int TRAIL_GRAPHIC_LEVEL_MAX = 1;
// The hit animation's clock runs in sixtieths of a frame.
constexpr int HIT_CLOCK_PER_FRAME = 60;
// The hit circle: 16 pixels, widened by 24 while time is stopped and narrowing by 4 a step after.
constexpr int HIT_RADIUS = 16;
constexpr int HIT_RADIUS_STOPPED = 24;
constexpr int HIT_RADIUS_NARROWING = 4;
// Stuck knives: the depth of the stuck knife, the falling one, and the list's last index.
constexpr int STUCK_DEPTH = 400;
constexpr int DROP_DEPTH = -10;
constexpr int STUCK_LIST_LAST = 30;
// The knife is gone this far outside the view.
constexpr int VIEW_MARGIN = 48;
// Drill rings follow every 5 to 15 steps.
constexpr int DRILL_RING_MIN = 5;
constexpr int DRILL_RING_MAX = 15;

GameValue KnifeFrontMap(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_layer_tilemap_get_id, "tile_map1_front");
}
GameValue KnifeDrillRing(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, DRILL_RING_MIN, DRILL_RING_MAX);
}

constexpr GameStartKind COMPUTED = GameStartKind::Computed;
// clang-format off
constexpr GameStartValue KNIFE_START_VALUES[] = {
    {VAR_dir, 0}, {VAR_velocity_X, 0}, {VAR_collision_Tiles, 0, COMPUTED, Game_KnifeCollisionMap},
    {VAR_collision_Tiles2, 0, COMPUTED, KnifeFrontMap}, {VAR_des_anim, 0}, {VAR_anim_count, 0},
    {VAR_onetime_anim_speed, 50}, {VAR_move_speed, KNIFE_SPEED}, {VAR_move_gain, 30}, {VAR_move_effect, 0},
};
constexpr GameStartValue KNIFE_LATER_START_VALUES[] = {
    {VAR_image_dir, 0}, {VAR_second_jump_mode, 0}, {VAR_second_jump_count, 0}, {VAR_rot_speed, 1},
    {VAR_x_velo, 0}, {VAR_y_velo, 0}, {VAR_collision_on, 0}, {VAR_watar_in, 0}, {VAR_the_world_collision, 0},
    {VAR_col_on, 0}, {VAR_drill_ring, 0, COMPUTED, KnifeDrillRing},
};
// clang-format on

bool PlayerExists(CInstance* self, CInstance* other)
{
    return Game_Exists(self, other, OBJ_player);
}
bool SecondJump(CInstance* self)
{
    return Game_Var(self, VAR_second_jump_mode) == 1;
}

// The speed a hanging knife coasts down to, one stopped step at a time.
void Coast(GameValue& speed)
{
    if (speed > 0) speed = speed * KNIFE_HANG_DECAY;
}

// The platform of a halted knife while time is stopped.
void StoppedPlatform(CInstance* self, CInstance* other)
{
    if (!PlayerExists(self, other)) return;
    if (!Game_ThrowerTimeStopped())
    {
        Game_Var(self, VAR_col_on) = 0;
        return;
    }
    if (Game_Global(VAR_exaction) >= EXACTION_DRILL)
        Game_SetBuiltin(self, BV_sprite_index, KNIFE_SPRITE_UPGRADED);
    if (Game_Global(VAR_exaction) >= KNIFE_EXACTION_UPGRADED) Game_ThrowerPlatform(self, other);
}

// A second-jump knife turns until it points down, sinking, then falls.
void SecondJumpTurn(CInstance* self)
{
    if (!SecondJump(self)) return;
    GameValue& rate = Game_Var(self, VAR_rot_speed);
    if (Game_ThrowerTimeStopped())
        Coast(rate);
    else
        rate = 1;
    GameValue& count = Game_Var(self, VAR_second_jump_count);
    count += rate;
    const GameValue dir = Game_Var(self, VAR_dir);
    int side = 0;
    if (dir == 90) side = 1;
    if (dir == 180) side = -1;
    if (side == 0) return;
    GameValue& speed = Game_Var(self, VAR_move_speed);
    if (count < SECOND_JUMP_TURNED)
    {
        Game_Var(self, VAR_image_dir) = count * (SECOND_JUMP_TURN_RATE * side);
        if (Game_ThrowerTimeStopped())
            Coast(speed);
        else
            speed = SECOND_JUMP_SINK;
    }
    if (count >= SECOND_JUMP_TURNED)
    {
        Game_Var(self, VAR_image_dir) = 270 * side;
        if (Game_ThrowerTimeStopped())
            Coast(speed);
        else
            speed = SECOND_JUMP_FALL;
    }
}

// The horizontal scale a knife flying in the direction shows.
int FacingOf(const GameValue& dir)
{
    if (dir >= 0 && dir <= 90) return 1;
    if (dir > 90 && dir <= 270) return -1;
    if (dir > 270 && dir <= 450) return 1;
    return 0;
}

// A trail or drill-ring effect at the knife, carrying its look and motion.
void MakeEffect(CInstance* self, CInstance* other, GameObject object, int depthOffset)
{
    const int32_t effect = Game_Make(self, other, Game_X(self), Game_Y(self),
                                     Game_Builtin(self, BV_depth) + depthOffset, object);
    Game_SetBuiltinOn(effect, BV_image_xscale, Game_Builtin(self, BV_image_xscale));
    Game_SetBuiltinOn(effect, BV_image_index, 0);
    Game_SetBuiltinOn(effect, BV_image_angle, Game_Builtin(self, BV_image_angle));
    Game_SetVarOn(effect, VAR_dir, Game_Var(self, VAR_dir));
    Game_SetVarOn(effect, VAR_move_speed, Game_Var(self, VAR_move_speed));
    if (SecondJump(self)) Game_SetVarOn(effect, VAR_second_jump_mode, 1);
}

// The flight and the trail.
void Fly(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_des_anim) != 0) return;
    const GameValue dir = Game_Var(self, VAR_dir);
    const int facing = FacingOf(dir);
    if (facing != 0)
    {
        Game_SetBuiltin(self, BV_image_xscale, facing);
        if (!SecondJump(self)) Game_SetBuiltin(self, BV_image_angle, facing == 1 ? dir : dir - 180);
    }
    Game_KnifeTravel(self, other);
    GameValue& trail = Game_Var(self, VAR_move_effect);
    trail += 1;
    if (trail > TRAIL_EVERY)
    {
        trail = 0;
        if (Game_Global(VAR_graphic_level) <= TRAIL_GRAPHIC_LEVEL_MAX)
            MakeEffect(self, other, OBJ_player_bullet_effect, 10);
    }
}

// The hit animation plays to its end.
void HitAnimation(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_des_anim) != 1) return;
    GameValue& clock = Game_Var(self, VAR_anim_count);
    clock += Game_Var(self, VAR_onetime_anim_speed);
    Game_SetBuiltin(self, BV_image_index, clock / HIT_CLOCK_PER_FRAME);
    if (clock >= Game_Builtin(self, BV_image_number) * HIT_CLOCK_PER_FRAME)
        Game_Call(self, other, FN_instance_destroy);
}

// Every enemy in the hit circle is hit in this one step.
void EnemyHit(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_des_anim) != 0 || Game_ThrowerTimeStopped()) return;
    const GameValue radius = GameValue(HIT_RADIUS) + Game_Var(self, VAR_the_world_collision);
    if (Game_Call(self, other, FN_collision_circle, Game_X(self), Game_Y(self), radius, TARGET_ALL, 1, 1) ==
        TARGET_NOONE)
        return;
    const GameValue list = Game_Script(psl_Script_collision_c, self, other, Game_X(self), Game_Y(self),
                                       radius, TARGET_ALL, 1, 1);
    for (GameValue i = 0; i < Game_Call(self, other, FN_ds_list_size, list); i += 1)
    {
        const GameValue enemy = Game_Call(self, other, FN_ds_list_find_value, list, i);
        if (!Weapon_MayHit(self, other, enemy)) continue;
        Game_Var(self, VAR_des_anim) = 1;
        Game_SetBuiltin(self, BV_sprite_index, SPRITE_HIT);
        Weapon_HitEnemy(self, other, enemy);
    }
    Game_Call(self, other, FN_ds_list_destroy, list);
}

// A wall with a front tile takes the knife as a stuck knife, or drops it while it
// may not stick yet.
void WallContact(CInstance* self, CInstance* other, bool mayStick)
{
    if (!PlayerExists(self, other) || Game_ThrowerTimeStopped()) return;
    if (!Game_Script(psl_Script_TestCollision, self, other, Game_X(self), Game_Y(self))) return;
    if (!(Game_Call(self, other, FN_tilemap_get_at_pixel, Game_Var(self, VAR_collision_Tiles2), Game_X(self),
                    Game_Y(self)) > 0.5))
        return;
    if (!mayStick)
    {
        Game_RequestSound(VAR_loop_audio_66);
        Game_Make(self, other, Game_X(self), Game_Y(self), DROP_DEPTH, OBJ_knife_drop_ob);
        Game_Call(self, other, FN_instance_destroy);
        return;
    }
    const int32_t stuck = Game_Make(self, other, Game_X(self), Game_Y(self), STUCK_DEPTH, OBJ_knife_stop_ob);
    for (GameBuiltinVariable look : {BV_image_xscale, BV_image_angle, BV_image_index})
        Game_SetBuiltinOn(stuck, look, Game_Builtin(self, look));
    Game_SetBuiltinOn(stuck, BV_image_speed, 0);
    Game_SetVarOn(stuck, VAR_dir,
                  SecondJump(self) ? GameValue(SECOND_JUMP_STUCK_DIR) : Game_Var(self, VAR_dir));
    const int32_t player = Game_Object(OBJ_player);
    GameValue list = Game_Script(psl_Script_array_shift, self, other, Game_VarOf(player, VAR_knife_array), 0,
                                 STUCK_LIST_LAST);
    Game_SetElement(list, 0, stuck);
    Game_SetVarOn(player, VAR_knife_array, list);
    Game_Call(self, other, FN_instance_destroy);
}

// Gone once 48 pixels outside the view (a missing HUD puts the view at the origin).
void LeaveView(CInstance* self, CInstance* other)
{
    if (Game_ThrowerOutsideView(self, VIEW_MARGIN, true)) Game_Call(self, other, FN_instance_destroy);
}

// A drill knife leaves a drill ring every 5 to 15 steps.
void DrillRings(CInstance* self, CInstance* other)
{
    if (Game_Builtin(self, BV_sprite_index) != SPRITE_DRILL) return;
    GameValue& countdown = Game_Var(self, VAR_drill_ring);
    countdown -= 1;
    if (countdown > 0) return;
    MakeEffect(self, other, OBJ_player_bullet_effect2, -10);
    countdown = Game_Call(self, other, FN_random_range, DRILL_RING_MIN, DRILL_RING_MAX);
}
} // namespace

void psl_Object_player_bullet_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, KNIFE_START_VALUES);
    Game_TakeUpgradedKnifeLook(self);
    Game_SetBuiltin(self, BV_image_index, Game_Call(self, other, FN_random_range, 0, 100));
    Game_SetStartValues(self, other, KNIFE_LATER_START_VALUES);
}

GAME_PRECREATE_INHERITED(player_bullet)

void psl_Object_player_bullet_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    const bool drill = Game_Global(VAR_exaction) >= EXACTION_DRILL;
    if (drill) Game_SetBuiltin(self, BV_sprite_index, SPRITE_DRILL);
    Game_Var(self, VAR_dir) = Game_Script(psl_Script_dir360, self, other, Game_Var(self, VAR_dir));
    bool mayStick = true;
    if (SecondJump(self) && Game_Var(self, VAR_second_jump_count) < SECOND_JUMP_TURNED)
    {
        mayStick = false;
        if (drill) Game_SetBuiltin(self, BV_sprite_index, KNIFE_SPRITE_UPGRADED);
    }

    StoppedPlatform(self, other);
    if (PlayerExists(self, other) && Game_ThrowerTimeStopped()) Game_ThrowerSpread(self, other, OBJ_player_bullet);
    if (!SecondJump(self))
    {
        GameValue& speed = Game_Var(self, VAR_move_speed);
        if (Game_ThrowerTimeStopped())
            Coast(speed);
        else
            speed = KNIFE_SPEED;
    }
    SecondJumpTurn(self);
    Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_image_dir));
    Fly(self, other);
    HitAnimation(self, other);

    GameValue& widening = Game_Var(self, VAR_the_world_collision);
    if (Game_Script(psl_Script_theworld, self, other))
        widening = HIT_RADIUS_STOPPED;
    else if (widening > 0)
        widening -= HIT_RADIUS_NARROWING;

    EnemyHit(self, other);
    WallContact(self, other, mayStick);
    LeaveView(self, other);
    Game_KnifeWaterEntry(self, other);
    DrillRings(self, other);
}
