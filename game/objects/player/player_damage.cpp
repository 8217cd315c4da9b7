// Contact damage, the get-up after a knock-back, and the defeat with its game-over count.
#include <cmath>

#include "game/objects/player/Player.h"
#include "game/objects/player/Player_Damage.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/WeaponHit.h"

namespace
{
// Sounds.
constexpr int SOUND_DEFEAT_HIT = 17;
constexpr int SOUND_GET_UP = 49;
// The overlay's defeat animation.
constexpr int ANIM_DEFEATED = 19;
// The contact line runs down the body; crouching and sliding lower its top.
constexpr int CONTACT_LINE_TOP = 32;
constexpr int CONTACT_LINE_BOTTOM = 3;
constexpr int CONTACT_CROUCH_OFFSET = 12;
constexpr int CONTACT_SLIDE_OFFSET = 20;
// A hit on a held player adds this to the hold's counter.
constexpr int CONTACT_HELD_COUNT = 5;
constexpr int CONTACT_TIME_COST = 10;
// The defeat: the music fades by one unit a step, the screen is captured at count 120 and the
// game goes to the room after a defeat at 122.
constexpr const char* DEFEAT_MUSIC_FADE = "1";
constexpr int GAMEOVER_CAPTURE_COUNT = 120;
constexpr int GAMEOVER_ROOM_COUNT = 122;
constexpr int GAMEOVER_ROOM = 4;

// The damage an enemy's attack does against the player's defence: at least 1, also when the
// attack is not a number or is not a number at all after the subtraction (NaN).
GameValue ContactDamage(CInstance* self, CInstance* other, const GameValue& attacker)
{
    const GameValue attack = Game_FirstVarOr(Game_Target(attacker), VAR_enemy_atk, GameValue());
    const ValueKind kind = attack.Kind();
    if (kind != ValueKind::Real && kind != ValueKind::Int32 && kind != ValueKind::Int64 && kind != ValueKind::Bool)
        return 1;
    const GameValue damage = Game_Call(self, other, FN_max, attack - Game_Var(self, VAR_def_power), 1);
    if (std::isnan(damage.Real())) return 1;
    return damage;
}

// One hit from the enemy: knock-back, the hit effect, the damage with its floating number, the
// hit sound and the time cost.
void ContactHit(CInstance* self, CInstance* other, const GameValue& attacker, PlayerContact where)
{
    if (Game_Call(self, other, FN_variable_instance_exists, attacker, "atk_on"))
        Game_SetVarOn(Game_Target(attacker), VAR_atk_on, 1);
    Game_Var(self, VAR_knock_back) = 1;
    Game_Var(self, VAR_knock_back_count) = 0;
    Player_SetVisionAnim(ANIM_KNOCKED);
    Game_Var(self, VAR_gravity_C) = -8;
    Game_Var(self, VAR_ground_D) = 1;

    const GameValue x = Game_Builtin(self, BV_x);
    const GameValue y = Game_Builtin(self, BV_y);
    Game_Call(self, other, FN_instance_create_depth, x, y - 24, 0, Game_Object(OBJ_damage));
    const GameValue damage = ContactDamage(self, other, attacker);
    Game_Global(VAR_hp) -= damage;
    const GameValue r1 = Game_Call(self, other, FN_random_range, -16, 16);
    const GameValue r2 = Game_Call(self, other, FN_random_range, -32, -64);
    const int32_t counter = Game_Make(self, other, x + r1 - 16, y + r2, 0, OBJ_counter_object);
    Game_SetVarOn(counter, VAR_counter_val, Game_Call(self, other, FN_round, damage));
    Game_SetVarOn(counter, VAR_counter_img, 1);

    if (where == PlayerContact::Held) Game_Var(self, VAR_stop_count) = CONTACT_HELD_COUNT;
    if (where == PlayerContact::Free && Game_Global(VAR_OS) == GAME_OS_CONSOLE)
        Game_Script(psl_Script_swc_pad_shake, self, other, 0, 1, 160, 320);
    if (Game_Global(VAR_hp) > 0)
        Game_RequestSound(VAR_loop_audio_15);
    else
        Game_Sound(self, other, SOUND_DEFEAT_HIT);
    Game_Var(self, VAR_time_decrease) += CONTACT_TIME_COST;
}
} // namespace

void Player_ContactTest(CInstance* self, CInstance* other, PlayerContact where)
{
    if (!Game_Exists(self, other, OBJ_input_task)) return;
    if (Game_VarOf(Game_Object(OBJ_input_task), VAR_ignore_A)) return;
    if (Game_Var(self, VAR_knock_back) || Game_Var(self, VAR_invincible) || Game_Var(self, VAR_destroy) ||
        Game_Var(self, VAR_skill_invincible))
        return;

    GameValue offset = 0;
    if (Game_Var(self, VAR_crouchdown)) offset = CONTACT_CROUCH_OFFSET;
    if (Game_Var(self, VAR_sliding)) offset = CONTACT_SLIDE_OFFSET;
    const GameValue x = Game_Builtin(self, BV_x);
    const GameValue top = Game_Builtin(self, BV_y) - CONTACT_LINE_TOP + offset;
    const GameValue bottom = Game_Builtin(self, BV_y) - CONTACT_LINE_BOTTOM;
    if (Game_Call(self, other, FN_collision_line, x, top, x, bottom, TARGET_ALL, 1, 1) == TARGET_NOONE)
        return;

    const GameValue list =
        Game_Script(psl_Script_collision_l, self, other, x, top, x, bottom, TARGET_ALL, 1, 1);
    for (GameValue i = 0; i < Game_Call(self, other, FN_ds_list_size, list); i += 1)
    {
        const GameValue entry = Game_Call(self, other, FN_ds_list_find_value, list, i);
        if (!IsEnemy(self, other, entry)) continue;
        const GameValue invincible = Game_VarOf(Game_Target(entry), VAR_invincible);
        if (Enemy_HurtsOnContact(invincible)) ContactHit(self, other, entry, where);
        break;
    }
    Game_Call(self, other, FN_ds_list_destroy, list);
}

// Phase 31: contact damage of the free player.
void Player_ContactDamage(CInstance* self, CInstance* other)
{
    Player_ContactTest(self, other, PlayerContact::Free);
}

// Phase 32: a knocked-back player back on the ground alive gets up and is invincible for a
// while; a player on the ground without hit points is defeated, and the game-over count runs
// to the screen capture and the room after a defeat.
void Player_KnockBackLanding(CInstance* self, CInstance* other)
{
    const bool grounded = Game_Var(self, VAR_ground_D) == 0;
    if (Game_Var(self, VAR_knock_back) == 1 && grounded && Game_Global(VAR_hp) >= 1)
    {
        Game_Sound(self, other, SOUND_GET_UP);
        Game_Var(self, VAR_down_ignore) = 1;
        Player_SetVisionAnim(ANIM_GET_UP);
        Game_Var(self, VAR_knock_back) = 0;
        Game_Var(self, VAR_invincible) = 1;
        Game_Var(self, VAR_invincible_count) = 0;
        if (Game_Global(VAR_OS) == GAME_OS_CONSOLE)
            Game_Script(psl_Script_swc_pad_shake, self, other, 0, 1, 640, 320);
    }

    if (grounded && Game_Global(VAR_hp) < 1)
    {
        if (Game_Var(self, VAR_knock_back) == 1) Game_Var(self, VAR_knock_back) = 0;
        Game_Var(self, VAR_velocity_A) = 0;
        Game_Global(VAR_hp) = 0;
        Game_Var(self, VAR_destroy) = 1;
        Player_SetVisionAnim(ANIM_DEFEATED);
        Game_Global(VAR_music_play) = DEFEAT_MUSIC_FADE;
        Game_Var(self, VAR_gameover_on) = 1;
    }
    if (Game_Var(self, VAR_gameover_on) == 1) Game_Var(self, VAR_gameover_count) += 1;
    if (Game_Var(self, VAR_gameover_count) == GAMEOVER_CAPTURE_COUNT)
        Game_SetVarOn(Game_Object(OBJ_capture_screen), VAR_draw_on, 1);
    if (Game_Var(self, VAR_gameover_count) == GAMEOVER_ROOM_COUNT)
        Game_Call(self, other, FN_room_goto, GAMEOVER_ROOM);
}
