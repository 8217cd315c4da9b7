// The bouncing minion: it sets off toward the player with up to 30 degrees of spread, speeds
// up to 1.5 pixels a step, bounces off walls, and bursts after a life of 150 to 300 steps or
// at once in water. One in about four shows frame 2 and stays out of reach of everything.
// It gives no graze, no gems and no experience.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/WallBounce.h"

#include <cmath>

namespace
{
constexpr EnemyStats MINION_STATS = {1, 2, 23, 2.5, "nekomata", 5.7, 6.2, ENEMY_OPEN};
constexpr int MINION_WHITE = 16777215;
constexpr int MINION_BEHIND_PLAYER = 10;
constexpr int MINION_SPREAD = 30;
// Not an exact cap: the step adds the gain while the speed is below this, so the last gain can
// carry it slightly over. From 0 at 0.05 a step, full game speed gets there in about 30 steps.
constexpr double MINION_TOP_SPEED = 1.5;
constexpr double MINION_SPEED_GAIN = 0.05;
// Used twice in the life roll, as the fixed part and as the width of the random part, so changing
// it moves both ends of the range.
constexpr int MINION_LIFE_BASE = 150;
// The frame that marks the minion nothing can touch.
constexpr int MINION_UNTOUCHABLE_FRAME = 2;
constexpr int MINION_BURST_LOOK = 408;
constexpr int MINION_WOBBLE_PACE = 12;
constexpr int MINION_WAIT_MARGIN_X = 320;
constexpr int MINION_WAIT_MARGIN_Y = 180;
// Smaller than both wait margins, which leaves a band where the minion is no longer drawn but
// still moves and ages.
constexpr int MINION_HIDE_MARGIN = 128;

// Rolled once at creation. The added 90 turns point_direction's angle (0 is right) into the
// heading used for moving (0 is down): a player straight to the right gives 0 + 90, so a result
// from 60 to 120.
GameValue MinionHeading(CInstance* self, CInstance* other)
{
    const int32_t player = Game_Object(OBJ_player);
    return Game_Call(self, other, FN_point_direction, Game_X(self), Game_Y(self),
                     Game_BuiltinOf(player, BV_x), Game_BuiltinOf(player, BV_y)) +
           90 + Game_Call(self, other, FN_random_range, -MINION_SPREAD, MINION_SPREAD);
}
GameValue MinionLife(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, 0, MINION_LIFE_BASE) + MINION_LIFE_BASE;
}
// Rounding a roll from 0 to 2 favours the middle: below 0.5 gives 0, up to 1.5 gives 1, above that
// gives 2, so about a quarter, a half and a quarter.
GameValue MinionFrame(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, 2));
}

// The rows after the record (the image rows stand between `anim` and `count`).
constexpr GameStartValue MINION_START_VALUES[] = {
    {VAR_set_dir, 0, GameStartKind::Computed, MinionHeading},
    {VAR_des_anim, 0},
    {VAR_smoke_anim_count, 0},
    {VAR_move_speed, 0},
    {VAR_second_speed, 0},
    {VAR_effect_count, 0},
    {VAR_life, 0, GameStartKind::Computed, MinionLife},
    {VAR_anim, 0, GameStartKind::Computed, MinionFrame},
};
constexpr GameStartValue MINION_LATE_START_VALUES[] = {
    {VAR_count, 0},
    {VAR_round_count, 0, GameStartKind::Computed, Game_StartRandomAngle},
    {VAR_round_len, 0},
};

// The burst: its sound while on the screen the HUD records, then the burst's look played once.
void MinionBurst(CInstance* self)
{
    // The sound is tied to the minion's origin, with strict bounds: one exactly on the view's edge
    // bursts silently.
    const GameValue viewX = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
    const GameValue viewY = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0);
    const GameValue x = Game_X(self), y = Game_Y(self);
    if (x < viewX + GAME_VIEW_WIDTH && x > viewX && y < viewY + GAME_VIEW_HEIGHT && y > viewY)
        Game_RequestSound(VAR_loop_audio_1021);
    // From here on the step neither moves the minion nor pins its frame again, so the burst's
    // animation can run.
    Game_Var(self, VAR_des_anim) = 1;
    Game_SetBuiltin(self, BV_sprite_index, MINION_BURST_LOOK);
    Game_SetBuiltin(self, BV_image_index, 0);
    // Living minions are held at speed 0; without this the burst would stay on its first frame and
    // never reach its end.
    Game_SetBuiltin(self, BV_image_speed, 1);
}

// Shared by the normal and the white pass so both cover the same shape. The hit shake and the
// stretch exist only in the drawing; position and scale stay untouched.
void MinionDrawBody(CInstance* self, CInstance* other, const GameValue& sx, const GameValue& sy)
{
    Game_Call(self, other, FN_draw_sprite_ext, std::trunc(Game_Builtin(self, BV_sprite_index).Real()),
              std::trunc(Game_Builtin(self, BV_image_index).Real()),
              Game_X(self) + Game_Var(self, VAR_dmage_shockwave), Game_Y(self),
              Game_Builtin(self, BV_image_xscale) + sx, Game_Builtin(self, BV_image_yscale) + sy,
              Game_Builtin(self, BV_image_angle), MINION_WHITE, 1);
}
} // namespace

void psl_Object_QVenemy_0_43_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetStats(self, other, MINION_STATS);
    Game_Var(self, VAR_damage_flash) = 0;
    Game_Var(self, VAR_flash_count) = 0;
    Game_Var(self, VAR_dmage_shockwave) = 0;
    Game_Var(self, VAR_shockwave_count) = 0;
    Game_Var(self, VAR_atk_on) = 0;
    Game_Var(self, VAR_collision_Tiles) = Game_StartCollisionMap(self, other);
    Game_SetStartValues(self, other, MINION_START_VALUES);
    // Has to follow the start values, since `anim` is rolled there. The frame is a fixed mark, not
    // an animation, hence speed 0.
    Game_SetBuiltin(self, BV_image_index, Game_Var(self, VAR_anim));
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetStartValues(self, other, MINION_LATE_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_43)

void psl_Object_QVenemy_0_43_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Enemy_PauseGate(self, other)) return;
    if (Enemy_TransitionGate(self, other)) return;
    Enemy_DepthFromPlayer(self, other, MINION_BEHIND_PLAYER);
    // Stands before the `theworld` exit, as do the flash and shake, so a kill registers even on
    // steps that end there. The flag is tested before it is set, which keeps the sound from
    // repeating on later steps.
    if (Game_Var(self, VAR_enemy_hp) <= 0)
    {
        // A kill asks for the burst's sound once, wherever it is, and keeps its own look.
        if (!Game_Var(self, VAR_des_anim).Bool()) Game_RequestSound(VAR_loop_audio_1021);
        Game_Var(self, VAR_des_anim) = 1;
    }
    Enemy_FlashAndShake(self);
    if (Game_Script(psl_Script_theworld, self, other).Bool()) return;
    Game_Script(psl_Script_slow_motion, self, other);
    // Leaving this margin removes the minion without a burst. Destroying an instance does not end
    // its running event, so the rest of this step still executes.
    if (Game_Script(psl_Script_frameout, self, other, MINION_WAIT_MARGIN_X, MINION_WAIT_MARGIN_Y).Bool())
        Game_Call(self, other, FN_instance_destroy);

    const GameValue slow = Game_Global(VAR_slow_speed);
    if (Game_Var(self, VAR_des_anim).Bool())
        Game_Var(self, VAR_invincible) = ENEMY_CLOSED;
    else
        Game_HeadingMove(self, other, Game_Var(self, VAR_set_dir), Game_Var(self, VAR_move_speed), slow);
    if (Game_Var(self, VAR_move_speed) < MINION_TOP_SPEED)
        Game_Var(self, VAR_move_speed) += slow * MINION_SPEED_GAIN;
    // Scaled by the game's speed like the movement: at half speed a life of 200 lasts 400 steps.
    Game_Var(self, VAR_life) -= GameValue(1) * slow;
    Game_WallBounce(self, other);

    if (!Game_Var(self, VAR_des_anim).Bool())
    {
        // Repeated each step until the burst, so the picture always agrees with `anim`, which also
        // decides whether the minion can be hit.
        Game_SetBuiltin(self, BV_image_index, Game_Var(self, VAR_anim));
        Game_SetBuiltin(self, BV_image_speed, 0);
        if (Game_Var(self, VAR_anim) == GameValue(MINION_UNTOUCHABLE_FRAME))
            Game_Var(self, VAR_invincible) = ENEMY_CLOSED;
        // 12 degrees a step make one full wobble in 30 steps at full speed. The angle stops
        // advancing once `des_anim` is set.
        Game_Var(self, VAR_count) += slow * MINION_WOBBLE_PACE;
        if (Game_Var(self, VAR_life) < 0) MinionBurst(self);
        if (Game_Exists(self, other, OBJ_water_ob) &&
            Game_Call(self, other, FN_collision_rectangle, Game_Builtin(self, BV_bbox_left),
                      Game_Builtin(self, BV_bbox_top), Game_Builtin(self, BV_bbox_right),
                      Game_Builtin(self, BV_bbox_bottom), Game_Object(OBJ_water_ob), false, true)
                .Bool())
            MinionBurst(self);
    }
    // Half a frame short of the count, because the index wraps to 0 after the last frame: a look
    // of 6 frames ends at 5.5.
    if (Game_Var(self, VAR_des_anim).Bool() &&
        Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - 0.5)
        Game_Call(self, other, FN_instance_destroy);
}

void psl_Object_QVenemy_0_43_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_frameout, self, other, MINION_HIDE_MARGIN, MINION_HIDE_MARGIN).Bool()) return;
    const GameValue count = Game_Var(self, VAR_count);
    // Amplitude 0.1, added to the scale: at count 90 a width scale of 1 is drawn as 1.1. The
    // height runs 45 degrees off, so the two do not swell together.
    const GameValue sx = Game_Sin360(self, other, count) * 10 * 0.01;
    const GameValue sy = Game_Cos360(self, other, count + 45) * 10 * 0.01;
    MinionDrawBody(self, other, sx, sy);
    if (Game_Var(self, VAR_damage_flash).Bool())
    {
        // Fog from 0 to 1 in white paints the second pass as a solid silhouette over the first. It
        // is a global drawing state, so it must be switched off again or later drawing would turn
        // white too.
        Game_Call(self, other, FN_gpu_set_fog, true, MINION_WHITE, 0, 1);
        MinionDrawBody(self, other, sx, sy);
        Game_Call(self, other, FN_gpu_set_fog, false, MINION_WHITE, 0, 0);
    }
}
