// The boss Step's frame: gates, defeat, flash, jolt, the held loop sound and the live step.
#include "game/shapes/BossStepFrame.h"

#include "game/shapes/EnemyFrame.h"

namespace
{
// A flash lasts six steps; a jolt within 0.1 of 0 is no jolt.
constexpr int BOSS_FLASH_STEPS = 6;
constexpr double BOSS_JOLT_END = 0.1;
// The defeat's pieces.
constexpr int BOSS_SEQUENCE_ABOVE_PLAYER = 10;
constexpr int BOSS_RING_DEPTH = -100;
constexpr int BOSS_STATUS_DEPTH = -500;
constexpr int BOSS_DEFEAT_SHAKE = 3;
constexpr int BOSS_QUICK_STEPS = 600;
constexpr const char* BOSS_QUICK_ACHIEVEMENT = "morvane_16";

// A gate that holds the boss pauses its loop sound while it plays and marks it for resuming.
void HoldLoopSound(CInstance* self, CInstance* other, int sound)
{
    if (sound == BOSS_NO_LOOP_SOUND || !Game_Call(self, other, FN_audio_is_playing, sound)) return;
    Game_Call(self, other, FN_audio_pause_sound, sound);
    Game_Var(self, VAR_sound_resume) = 1;
}

void FlashAndJolt(CInstance* self, CInstance* other, const BossStepFrame& frame)
{
    GameValue& flashCount = Game_Var(self, VAR_flash_count);
    if (Game_Var(self, VAR_damage_flash))
    {
        flashCount += 1;
        if (frame.whileFlashing) frame.whileFlashing(self, other);
    }
    if (Game_Var(self, VAR_flash_count) >= BOSS_FLASH_STEPS)
    {
        Game_Var(self, VAR_flash_count) = 0;
        Game_Var(self, VAR_damage_flash) = 0;
    }
    // The jolt flips in the step after the hit (one later when the hit came right after a
    // flip, while the counter is still below 1): it ends, or swings back to the other side at
    // the kept share until it is too small to show.
    GameValue& count = Game_Var(self, VAR_shockwave_count);
    GameValue& jolt = Game_Var(self, VAR_dmage_shockwave);
    count += 1;
    if (count >= 1 && jolt != 0)
    {
        jolt = frame.joltKeep == 0 ? GameValue(0) : GameValue(0) - jolt * frame.joltKeep;
        count = -1;
    }
    if (jolt > -BOSS_JOLT_END && jolt < BOSS_JOLT_END) jolt = 0;
}
} // namespace

bool Boss_StepFrame(CInstance* self, CInstance* other, const BossStepFrame& frame)
{
    if (Enemy_PauseGate(self, other))
    {
        HoldLoopSound(self, other, frame.loopSound);
        return false;
    }
    if (!frame.ownDepth) Enemy_DepthFromPlayer(self, other, frame.behindPlayer);
    if (frame.beforeDefeat) frame.beforeDefeat(self, other);
    if (Game_Var(self, VAR_enemy_hp) <= 0) frame.defeat(self, other);
    FlashAndJolt(self, other, frame);
    if (Game_Script(psl_Script_theworld, self, other))
    {
        HoldLoopSound(self, other, frame.loopSound);
        return false;
    }
    Game_Script(psl_Script_slow_motion, self, other);
    if (frame.loopSound != BOSS_NO_LOOP_SOUND && Game_Var(self, VAR_sound_resume))
    {
        Game_Call(self, other, FN_audio_resume_sound, frame.loopSound);
        Game_Var(self, VAR_sound_resume) = 0;
    }
    if (Game_Var(self, VAR_enemy_hp) <= 0) return false;
    Game_Var(self, VAR_speed_clear) += 1;
    if (Game_Var(self, VAR_enemy_mp) < frame.mpRefillBelow) Game_Var(self, VAR_enemy_mp) += frame.mpRefill;
    return true;
}

void Boss_DestroyEach(CInstance* self, CInstance* other, std::span<const GameObject> objects)
{
    for (GameObject object : objects)
        if (Game_Exists(self, other, object))
            Game_Call(self, other, FN_instance_destroy, Game_Object(object));
}

int32_t Boss_MakeDefeatSequence(CInstance* self, CInstance* other, GameObject sequence)
{
    const GameValue x = Game_X(self), y = Game_Y(self);
    Game_Make(self, other, x, y, 0, OBJ_bomb_maker);
    const GameValue depth = Game_BuiltinOf(Game_Object(OBJ_player), BV_depth) + BOSS_SEQUENCE_ABOVE_PLAYER;
    const int32_t made = Game_Make(self, other, x, y, depth, sequence);
    for (GameVariable var : {VAR_x_set_left, VAR_x_set_right, VAR_y_set_bottom, VAR_bosslash_mode})
        Game_SetVarOn(made, var, Game_Var(self, var));
    return made;
}

void Boss_FinishDefeat(CInstance* self, CInstance* other, bool opensArena)
{
    const GameValue x = Game_X(self), y = Game_Y(self);
    Game_Make(self, other, x, y, BOSS_RING_DEPTH, OBJ_boss_destroy_ring);
    Game_Call(self, other, FN_instance_destroy, Game_Builtin(self, BV_id), true);
    Game_SetVarOn(Game_Object(OBJ_audio_task), VAR_loop_audio_15, 1);
    Game_Script(psl_Script_window_shake, self, other, BOSS_DEFEAT_SHAKE);
    Game_Global(VAR_experience) += Game_Var(self, VAR_experience);
    Game_Make(self, other, x, y, BOSS_STATUS_DEPTH, OBJ_mini_status);
    Game_SetVarOn(Game_Object(OBJ_gauge), VAR_boss_mode, 0);
    if (opensArena && Game_Exists(self, other, OBJ_boss_brock_ob))
        Game_SetVarOn(Game_Object(OBJ_boss_brock_ob), VAR_destroy, 1);
    if (Game_Var(self, VAR_speed_clear) <= BOSS_QUICK_STEPS)
        Game_Script(psl_Script_ach_send, self, other, BOSS_QUICK_ACHIEVEMENT);
}
