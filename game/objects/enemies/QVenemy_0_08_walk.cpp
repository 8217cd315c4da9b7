// The fighter boss's walking phase between attacks: at 20 it faces the player and walks to
// keep about 256 pixels away, a thrown weapon coming at its front raises its guard, and past
// 90 the rotation picks the next attack. While guarding, weapons striking its front are knocked
// down; one striking its back, damage, or 50 steps end the guard.
#include "game/objects/enemies/Pemrith.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr int PEMRITH_WALK_AT = 20;
constexpr int PEMRITH_KEPT_DISTANCE = 256;
constexpr int PEMRITH_ROTATION_AFTER = 90;
constexpr int PEMRITH_WALK_SPEED = 2;
constexpr int PEMRITH_WALK_LENGTH = 60;
// The guard rises only once the readiness has reached this; its probe lies 64 pixels in front
// with a radius of 32.
constexpr int PEMRITH_GUARD_READY = 30;
constexpr int PEMRITH_PROBE_AHEAD = 64;
constexpr int PEMRITH_PROBE_RADIUS = 32;
// The guard's wind-up, its span, and the halves of its front and back areas.
constexpr int PEMRITH_GUARD_UP = 5;
constexpr int PEMRITH_GUARD_SPAN = 50;
constexpr int PEMRITH_GUARD_AREA = 32;
constexpr int PEMRITH_BLOCK_JOLT = 2;
constexpr int PEMRITH_STUN_KNIFE_LOOK = 42;
constexpr int PEMRITH_POPUP_DEPTH = -500;
constexpr int PEMRITH_POPUP_RISE = 80;
constexpr int PEMRITH_POPUP_SPREAD = 32;
constexpr int PEMRITH_BLOCK_POPUP = 8;

// The thrown weapons the guard watches, in the order it tests them.
constexpr GameObject PEMRITH_THROWN[] = {OBJ_player_bullet, OBJ_player_bullet_stanknife, OBJ_fairy_arrow};

GameValue Touching(CInstance* self, CInstance* other, const GameValue& x1, const GameValue& y1, const GameValue& x2,
                   const GameValue& y2, GameObject weapon)
{
    return Game_Call(self, other, FN_collision_rectangle, x1, y1, x2, y2, Game_Object(weapon), false, true);
}

void PemrithChooseWalk(CInstance* self, CInstance* other)
{
    Game_Script(psl_Script_enemy_direction, self, other);
    const GameValue x = Game_X(self), px = Player_X();
    const GameValue keep = x < px ? px - GameValue(PEMRITH_KEPT_DISTANCE) : px + GameValue(PEMRITH_KEPT_DISTANCE);
    if (x < keep) Game_Var(self, VAR_right_move) = 1;
    if (x > keep) Game_Var(self, VAR_left_move) = 1;
}

void PemrithGuardTrigger(CInstance* self, CInstance* other)
{
    const GameValue ahead = Pemrith_FacesLeft(self) ? GameValue(-PEMRITH_PROBE_AHEAD) : GameValue(PEMRITH_PROBE_AHEAD);
    const GameValue px = Game_X(self) + ahead, py = Game_Y(self);
    for (GameObject weapon : PEMRITH_THROWN)
    {
        const GameValue found = Game_Call(self, other, FN_collision_circle, px, py, PEMRITH_PROBE_RADIUS,
                                          Game_Object(weapon), false, true);
        if (Game_Target(found) == TARGET_NOONE) continue;
        Game_Var(self, VAR_gurad_mode) = 1;
        Game_Var(self, VAR_kuraisugi_count) = 0;
    }
}

void PemrithWalkingPhase(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_attack_00a) += Game_Global(VAR_slow_speed);
    if (Pemrith_At(self, other, VAR_attack_00a, PEMRITH_WALK_AT)) PemrithChooseWalk(self, other);
    if (Game_Var(self, VAR_damage_count) >= PEMRITH_GUARD_READY) PemrithGuardTrigger(self, other);
    if (Game_Var(self, VAR_gurad_mode) == 0 && Game_Var(self, VAR_attack_00a) > PEMRITH_ROTATION_AFTER)
    {
        Game_Var(self, VAR_attack_00a) = 0;
        Pemrith_Rotation(self, other);
    }
}

void PemrithWalkOneWay(CInstance* self, GameVariable flag, bool right)
{
    if (Game_Var(self, flag) != 1) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    const GameValue x = Game_X(self);
    if (right && x < Game_Var(self, VAR_x_set_right))
        Game_SetBuiltin(self, BV_x, x + GameValue(PEMRITH_WALK_SPEED) * slow);
    if (!right && x > Game_Var(self, VAR_x_set_left))
        Game_SetBuiltin(self, BV_x, x - GameValue(PEMRITH_WALK_SPEED) * slow);
    Game_Var(self, VAR_sprite_anim) = Game_Var(self, VAR_sprite_run);
    Game_Var(self, VAR_move_count) += slow;
}

// A weapon in the front area is knocked down: a dropping knife in its place (the stun knife's
// own look), the weapon gone without its Destroy event, the block's sounds, jolt and popup.
void PemrithBlock(CInstance* self, CInstance* other, GameObject weapon, int32_t thrown)
{
    const int32_t drop = Game_Make(self, other, Game_BuiltinOf(thrown, BV_x), Game_BuiltinOf(thrown, BV_y), 0,
                                   OBJ_knife_drop_ob);
    if (weapon == OBJ_player_bullet_stanknife) Game_SetBuiltinOn(drop, BV_sprite_index, PEMRITH_STUN_KNIFE_LOOK);
    Game_Call(self, other, FN_instance_destroy, thrown, false);
    Game_RequestSound(VAR_loop_audio_66);
    Game_Var(self, VAR_dmage_shockwave) = PEMRITH_BLOCK_JOLT;
    const GameValue x = Game_X(self) + Game_Call(self, other, FN_random_range, -PEMRITH_POPUP_SPREAD, PEMRITH_POPUP_SPREAD);
    const GameValue y = Game_Y(self) - GameValue(PEMRITH_POPUP_RISE) +
                        Game_Call(self, other, FN_random_range, -PEMRITH_POPUP_SPREAD, PEMRITH_POPUP_SPREAD);
    Game_SetVarOn(Game_Make(self, other, x, y, PEMRITH_POPUP_DEPTH, OBJ_mini_status), VAR_set_index,
                  PEMRITH_BLOCK_POPUP);
    Game_RequestSound(VAR_loop_audio_1006);
}

void PemrithGuardEnd(CInstance* self)
{
    Game_Var(self, VAR_gurad_count) = 0;
    Game_Var(self, VAR_gurad_mode) = 0;
    Game_Var(self, VAR_invincible) = ENEMY_OPEN;
}
} // namespace

void Pemrith_Walk(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_attack_number) == PEMRITH_WALKING) PemrithWalkingPhase(self, other);
    PemrithWalkOneWay(self, VAR_right_move, true);
    PemrithWalkOneWay(self, VAR_left_move, false);
    if (Game_Var(self, VAR_move_count) > PEMRITH_WALK_LENGTH)
    {
        Game_Var(self, VAR_move_count) = 0;
        Game_Var(self, VAR_sprite_anim) = Game_Var(self, VAR_sprite_stand);
        Game_Var(self, VAR_right_move) = 0;
        Game_Var(self, VAR_left_move) = 0;
    }
}

void Pemrith_Guard(CInstance* self, CInstance* other)
{
    const GameValue x = Game_X(self), y = Game_Y(self);
    const GameValue reach = GameValue(PEMRITH_GUARD_AREA) * Game_Builtin(self, BV_image_xscale);
    const GameValue top = y - GameValue(PEMRITH_GUARD_AREA), bottom = y + GameValue(PEMRITH_GUARD_AREA);
    for (GameObject weapon : PEMRITH_THROWN)
        if (Game_Target(Touching(self, other, x + reach, top, x, bottom, weapon)) != TARGET_NOONE)
            PemrithGuardEnd(self);

    Game_Var(self, VAR_gurad_count) += Game_Global(VAR_slow_speed);
    if (Pemrith_At(self, other, VAR_gurad_count, PEMRITH_GUARD_UP)) Game_Var(self, VAR_invincible) = ENEMY_CONTACT_ONLY;
    if (Game_Var(self, VAR_gurad_count) <= PEMRITH_GUARD_UP) return;
    Game_Var(self, VAR_damage_count) = PEMRITH_GUARD_READY;
    if (Game_Var(self, VAR_attack_number) == PEMRITH_WALKING)
        Game_Var(self, VAR_sprite_anim) = Game_Var(self, VAR_sprite_gurd);
    if (Game_Var(self, VAR_gurad_count) > PEMRITH_GUARD_SPAN) PemrithGuardEnd(self);
    for (GameObject weapon : PEMRITH_THROWN)
    {
        const GameValue found = Touching(self, other, x - reach, top, x, bottom, weapon);
        const int32_t thrown = Game_Target(found);
        if (thrown != TARGET_NOONE) PemrithBlock(self, other, weapon, thrown);
    }
}
