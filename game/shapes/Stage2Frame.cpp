// The second stage's enemies' record, walkers' block, Step head and Draw.
#include "game/shapes/Stage2Frame.h"

#include "game/runtime/Game_StartValues.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyDeath.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/SoundRequests.h"

namespace
{
constexpr int STAGE2_BEHIND_PLAYER = 10;
constexpr int STAGE2_WHITE = 16777215;
constexpr int STAGE2_HIDE_MARGIN = 128;
constexpr int STAGE2_DEATH_SHAKE = 3;
// Lower depths are drawn in front, so the popup lies over the explosion, which is made at depth 0.
constexpr int STAGE2_POPUP_DEPTH = -500;
// The time stop holds the enemies that wake during it only for its first steps.
constexpr int STAGE2_STOP_OPENING = 40;

bool FarOff(CInstance* self, CInstance* other, const Stage2Head& head)
{
    return Game_Script(psl_Script_frameout, self, other, head.farX, head.farY).Bool();
}
} // namespace

void Stage2_SetRecord(CInstance* self, CInstance* other, const Stage2Stats& stats)
{
    Game_Var(self, VAR_enemy_hp) = stats.hp;
    Game_Var(self, VAR_enemy_atk) = stats.attack;
    Game_Var(self, VAR_experience) = stats.experience;
    // The draw is left as a fraction, unlike `system_random` in the walkers' block, which is
    // rounded.
    Game_Var(self, VAR_enemy_mp) = Game_Call(self, other, FN_random_range, stats.mpLow, stats.mpHigh);
    Game_Var(self, VAR_invincible) = stats.invincible;
    Game_Var(self, VAR_damage_flash) = 0;
    Game_Var(self, VAR_flash_count) = 0;
    Game_Var(self, VAR_dmage_shockwave) = 0;
    Game_Var(self, VAR_shockwave_count) = 0;
    Game_SetBuiltin(self, BV_image_blend, STAGE2_WHITE);
}

void Stage2_SetCollisionMap(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_collision_Tiles) = Game_StartCollisionMap(self, other);
}

void Stage2_SetGround(CInstance* self, CInstance* other, const Stage2Ground& ground)
{
    Game_Var(self, VAR_xsize) = 16;
    Game_Var(self, VAR_ysize) = ground.ysize;
    Game_Var(self, VAR_hotspot) = 8;
    Game_Var(self, VAR_count) = 0;
    Game_Var(self, VAR_frame_on) = 0;
    Game_Var(self, VAR_move_speed) = ground.moveSpeed;
    Game_Var(self, VAR_system_count) = 0;
    // Rounding makes the two end values half as likely as the rest: with `randomTop` 15, 0 comes
    // only from draws up to 0.5, while 1 comes from 0.5 to 1.5.
    Game_Var(self, VAR_system_random) =
        Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, ground.randomTop));
    Game_Var(self, VAR_player_distance) = 64;
    Game_Var(self, VAR_left_move) = 0;
    Game_Var(self, VAR_right_move) = 0;
    Game_Var(self, VAR_dir) = ground.dir;
    Game_Var(self, VAR_move_count) = 0;
    Game_Var(self, VAR_gravity_C) = 0;
    Game_Var(self, VAR_gravity_MAX) = 8;
}

void Stage2_DieLarge(CInstance* self, CInstance* other, int gems, bool big)
{
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    const int32_t explosion = Game_Make(self, other, x, y, 0, OBJ_bomb_maker);
    if (big) Game_SetVarOn(explosion, VAR_is_big, 1);
    // The rest of the event still runs after this call, so the enemy's own `experience` can be
    // read below and added to the global total of the same name.
    Game_Call(self, other, FN_instance_destroy);
    Game_RequestSound(VAR_loop_audio_15);
    Game_Script(psl_Script_window_shake, self, other, STAGE2_DEATH_SHAKE);
    Game_Global(VAR_experience) += Game_Var(self, VAR_experience);
    Game_Script(psl_Script_juel_create, self, other, gems, x, y);
    Game_Make(self, other, x, y, STAGE2_POPUP_DEPTH, OBJ_mini_status);
}

bool Stage2_StopOpening(CInstance* self)
{
    const int32_t player = Game_Object(OBJ_player);
    // Without a player both reads fall back to 0, so nothing is held. During a stop, a count of 39
    // still holds the enemy and 40 lets it go on.
    if (!Game_FirstVarOr(player, VAR_pause, 0).Bool() ||
        !(Game_FirstVarOr(player, VAR_pause_ivent_count, 0) < STAGE2_STOP_OPENING))
        return false;
    Game_SetBuiltin(self, BV_image_speed, 0);
    return true;
}

bool Stage2_StepHead(CInstance* self, CInstance* other, const Stage2Head& head)
{
    if (Enemy_PauseGate(self, other)) return false;
    if (Enemy_TransitionGate(self, other)) return false;
    if (head.followDepth) Enemy_DepthFromPlayer(self, other, STAGE2_BEHIND_PLAYER);

    // Death is tested ahead of the time stop, so an enemy brought to 0 during a stop dies at once.
    // There is no return here: the later gates, and possibly the enemy's own behaviour, still run
    // in that step. An `ownDeath` that leaves the enemy alive is called again on each step that
    // gets here with no hit points.
    if (Game_Var(self, VAR_enemy_hp) <= 0)
    {
        if (head.ownDeath)
            head.ownDeath(self, other);
        else if (head.death == Stage2Death::Small)
            Enemy_DieSmall(self, other, false);
        else
            Stage2_DieLarge(self, other, head.gems, head.death == Stage2Death::Big);
    }
    // This comes before the stop tests, so a held enemy's flash and shake are still handled.
    Enemy_FlashAndShake(self);

    switch (head.stop)
    {
    case Stage2Stop::World:
        if (Game_Script(psl_Script_theworld, self, other)) return false;
        break;
    case Stage2Stop::WorldAfterFirst:
        // While `count` is 0 the script isn't called at all.
        if (Game_Var(self, VAR_count) >= 1 && Game_Script(psl_Script_theworld, self, other)) return false;
        break;
    case Stage2Stop::Opening:
        if (Stage2_StopOpening(self)) return false;
        break;
    // The test waits until after the far-off check, so an enemy set to Destroy is removed even
    // during the stop's opening.
    case Stage2Stop::OpeningAfterFar:
        break;
    }
    Game_Script(psl_Script_slow_motion, self, other);
    if (head.far != Stage2Far::Ignore && FarOff(self, other, head))
    {
        if (head.far == Stage2Far::Wait) return false;
        // Removal here gives no experience or gems, unlike `Stage2_DieLarge`.
        Game_Call(self, other, FN_instance_destroy);
    }
    if (head.stop == Stage2Stop::OpeningAfterFar && Stage2_StopOpening(self)) return false;
    // Activation comes last, so an enemy that a gate held or that waits far off isn't activated in
    // that step.
    if (head.viewTest) Enemy_ActivateByView(self, other);
    return true;
}

void Stage2_Draw(CInstance* self, CInstance* other, int grazeRadius,
                 void (*underBody)(CInstance* self, CInstance* other))
{
    // Returning here skips the graze as well as the drawing. The default far-off margins (320,
    // 180) are wider, so an enemy stops being drawn before its Step counts it as far off.
    if (Game_Script(psl_Script_frameout, self, other, STAGE2_HIDE_MARGIN, STAGE2_HIDE_MARGIN)) return;
    if (underBody) underBody(self, other);
    Enemy_DrawBodyAndFlash(self, other, EnemySpriteCall::Extended);
    Game_Script(psl_Script_mp_sweeper, self, other, grazeRadius);
}
