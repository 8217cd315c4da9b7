// Late phases of the player's step: the invincibility timer and time paralysis, the late
// upkeep (afterimage spacing, stopped knives called back, the full-magic notice) and the
// fighting pose.
#include "game/objects/player/Player.h"
#include "game/shapes/GameConstants.h"

namespace
{
// Invincibility after getting up lasts this many steps.
constexpr int INVINCIBLE_STEPS = 60;
// A poison hit costs this much of the time gauge; what the gauge cannot pay becomes debt,
// which runs down by a sixth a step (just under 10 a second) and is capped.
constexpr int POISON_COST = 30;
constexpr double POISON_DEBT_RUN_DOWN = 0.1666666;
constexpr int POISON_DEBT_CAP = 100;
// Paralysis runs in windows of this many steps; it ends at the end of a window without debt.
constexpr int PARALYSIS_WINDOW = 15;
constexpr int SOUND_POISON = 65;
constexpr int POISON_SHOCKWAVE = 4;

// The afterimage spacing widens once a time stop is older than this, by a quarter a step up
// to 5, and narrows by a quarter a step while time runs.
constexpr int AFTER_SPAN_DELAY = 40;
constexpr double AFTER_SPAN_STEP = 0.25;
constexpr int AFTER_SPAN_MAX = 5;
// Stopped knives within this distance of the body's middle (32 above the feet) come back.
constexpr int KNIFE_RECALL_RADIUS = 64;
constexpr int BODY_MIDDLE = 32;
// Magic is full at 100 and 10 more for each upgrade; the notice pops up above the head.
constexpr int MAGIC_BASE = 100;
constexpr int MAGIC_PER_UPGRADE = 10;
constexpr int SOUND_MAGIC_FULL = 115;
constexpr int SOUND_MAGIC_FULL_AFTER = 161;
constexpr int NOTICE_HEIGHT = 80;
constexpr int NOTICE_DEPTH = -500;
constexpr int NOTICE_MAGIC_FULL = 4;

// The fighting-pose zone reaches from the player to the edge of the view it faces, from 128
// above the feet to 64 below; the pose ends this many steps after the last enemy in it.
constexpr int ZONE_ABOVE = 128;
constexpr int ZONE_BELOW = 64;
constexpr int POSE_HOLD_STEPS = 120;
// Enemies and defeat objects raise the pose: the first 9 characters of their object's name.
constexpr const char* POSE_ENEMY_PREFIX = "QVenemy_0";
constexpr const char* POSE_DEFEAT_PREFIX = "QVdestroy";
constexpr int POSE_PREFIX_LENGTH = 9;

// Whether the zone's instance raises the pose: an enemy or defeat object whose own
// `not_fighting` is not set true.
bool RaisesFightingPose(CInstance* self, CInstance* other, const GameValue& entry)
{
    const int32_t target = Game_Target(entry);
    const GameValue name = Game_Call(self, other, FN_object_get_name, Game_BuiltinOf(target, BV_object_index));
    const GameValue prefix = Game_Call(self, other, FN_string_copy, name, 1, POSE_PREFIX_LENGTH);
    if (prefix != POSE_ENEMY_PREFIX && prefix != POSE_DEFEAT_PREFIX) return false;
    // The exemption is asked of the instance itself: its object index names no instance.
    if (Game_Call(self, other, FN_variable_instance_exists, entry, "not_fighting") &&
        Game_VarOf(target, VAR_not_fighting))
        return false;
    return true;
}
} // namespace

// Phase 33: the invincibility after a hit ends after 60 steps; a poison hit that no window is
// counting costs the time gauge (its shortfall becoming debt) and opens a window of paralysis,
// which ends at the end of a window once the debt is paid.
void Player_Invincibility(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_invincible) == 1) Game_Var(self, VAR_invincible_count) += 1;
    if (Game_Var(self, VAR_invincible_count) >= INVINCIBLE_STEPS)
    {
        Game_Var(self, VAR_invincible_count) = 0;
        Game_Var(self, VAR_invincible) = 0;
    }

    if (Game_Var(self, VAR_time_paralyze_count) == 0 && Game_Var(self, VAR_time_paralyze_on) == 1)
    {
        // Without the HUD there is no gauge to charge: the hit paralyses without a cost.
        const int32_t gauge = Game_Object(OBJ_gauge);
        const bool charged = Game_Exists(self, other, OBJ_gauge);
        if (charged)
            Game_SetVarOn(gauge, VAR_time_stop_count, Game_VarOf(gauge, VAR_time_stop_count) - POISON_COST);
        Game_Var(self, VAR_time_paralyze) = 1;
        Game_Sound(self, other, SOUND_POISON);
        Game_SetVarOn(Game_Object(OBJ_player_vision), VAR_dmage_shockwave, POISON_SHOCKWAVE);
        if (charged)
        {
            const GameValue left = Game_VarOf(gauge, VAR_time_stop_count);
            if (left < 0)
            {
                Game_Var(self, VAR_time_paralize_eguri) += Game_Call(self, other, FN_abs, left);
                Game_SetVarOn(gauge, VAR_time_stop_count, 0);
            }
        }
    }
    Game_Var(self, VAR_time_paralyze_on) = 0;
    if (Game_Var(self, VAR_time_paralyze) == 1) Game_Var(self, VAR_time_paralyze_count) += 1;

    GameValue& debt = Game_Var(self, VAR_time_paralize_eguri);
    if (debt > 0) debt -= POISON_DEBT_RUN_DOWN;
    if (debt <= 0) debt = 0;
    if (debt >= POISON_DEBT_CAP) debt = POISON_DEBT_CAP;

    if (Game_Var(self, VAR_time_paralyze_count) >= PARALYSIS_WINDOW)
    {
        if (Game_Var(self, VAR_time_paralize_eguri) <= 0) Game_Var(self, VAR_time_paralyze) = 0;
        Game_Var(self, VAR_time_paralyze_count) = 0;
    }
}

// Phase 40: the afterimage spacing follows the time stop, the water and platform flags clear
// for this step, stopped knives near the body come back, and magic that has become full is
// announced once (silently while the status screen shows).
void Player_LateUpkeep(CInstance* self, CInstance* other)
{
    GameValue& span = Game_Var(self, VAR_after_span);
    if (Game_Var(self, VAR_pause))
    {
        if (Game_Var(self, VAR_pause_ivent_count) > AFTER_SPAN_DELAY && span < AFTER_SPAN_MAX)
            span += AFTER_SPAN_STEP;
    }
    else if (span > 0)
        span -= AFTER_SPAN_STEP;

    Game_Var(self, VAR_in_water) = 0;

    const GameValue x = Game_Builtin(self, BV_x);
    const GameValue y = Game_Builtin(self, BV_y);
    const int32_t knives = Game_Object(OBJ_knife_stop_ob);
    if (Game_Exists(self, other, OBJ_knife_stop_ob) &&
        Game_Call(self, other, FN_collision_circle, x, y - BODY_MIDDLE, KNIFE_RECALL_RADIUS, knives, 1, 1) !=
            TARGET_NOONE)
    {
        const GameValue near =
            Game_Script(psl_Script_collision_c, self, other, x, y - BODY_MIDDLE, KNIFE_RECALL_RADIUS, knives, 1, 1);
        for (GameValue i = 0; i < Game_Call(self, other, FN_ds_list_size, near); i += 1)
            Game_SetVarOn(Game_Target(Game_Call(self, other, FN_ds_list_find_value, near, i)), VAR_back_mode, 1);
        Game_Call(self, other, FN_ds_list_destroy, near);
    }

    Game_Var(self, VAR_platform_move) = 0;

    const GameValue full = GameValue(MAGIC_BASE) + Game_Global(VAR_mpup) * MAGIC_PER_UPGRADE;
    if (Game_Global(VAR_mp) < full)
    {
        if (Game_Var(self, VAR_mpmax)) Game_Var(self, VAR_mpmax) = 0;
    }
    else if (Game_Var(self, VAR_mpmax) == 0)
    {
        Game_Var(self, VAR_mpmax) = 1;
        if (!Game_Exists(self, other, OBJ_status_vision))
        {
            Game_Sound(self, other, SOUND_MAGIC_FULL);
            const int32_t notice = Game_Make(self, other, x, y - NOTICE_HEIGHT, NOTICE_DEPTH, OBJ_mini_status);
            Game_SetVarOn(notice, VAR_set_index, NOTICE_MAGIC_FULL);
            Game_Sound(self, other, SOUND_MAGIC_FULL_AFTER);
        }
    }
}

// Phase 41: on a step in which the overlay is about to change its animation, the zone in front
// of the player within the view is scanned for enemies; the pose rises while one is seen and
// drops 120 steps after the last, unless the stance shows.
void Player_FightingPose(CInstance* self, CInstance* other)
{
    const int32_t vision = Game_Object(OBJ_player_vision);
    if (Game_BuiltinOf(vision, BV_sprite_index) != Game_VarOf(vision, VAR_sprite_anim))
    {
        Game_Var(self, VAR_fighting_true) = 0;
        // Without the HUD the view's left edge reads as 0.
        GameValue left = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
        GameValue right = left + GAME_VIEW_WIDTH;
        if (Game_BuiltinOf(vision, BV_image_xscale) == 1)
            left = Game_Builtin(self, BV_x);
        else
            right = Game_Builtin(self, BV_x);
        const GameValue top = Game_Builtin(self, BV_y) - ZONE_ABOVE;
        const GameValue bottom = Game_Builtin(self, BV_y) + ZONE_BELOW;
        if (Game_Call(self, other, FN_collision_rectangle, left, top, right, bottom, TARGET_ALL, 1, 1) !=
            TARGET_NOONE)
        {
            const GameValue hits =
                Game_Script(psl_Script_collision_r, self, other, left, top, right, bottom, TARGET_ALL, 1, 1);
            for (GameValue i = 0; i < Game_Call(self, other, FN_ds_list_size, hits); i += 1)
                if (RaisesFightingPose(self, other, Game_Call(self, other, FN_ds_list_find_value, hits, i)))
                    Game_Var(self, VAR_fighting_true) = 1;
            Game_Call(self, other, FN_ds_list_destroy, hits);
        }
    }

    if (Game_Var(self, VAR_fighting_true))
    {
        Game_Var(self, VAR_fighting_pose) = 1;
        Game_Var(self, VAR_fighting_count) = 0;
    }
    else if (Game_Var(self, VAR_fighting_pose))
    {
        Game_Var(self, VAR_fighting_count) += 1;
        if (Game_Var(self, VAR_fighting_count) > POSE_HOLD_STEPS && Player_VisionAnim() != ANIM_FIGHTING_STAND)
        {
            Game_Var(self, VAR_fighting_pose) = 0;
            Game_Var(self, VAR_fighting_count) = 0;
        }
    }
}
