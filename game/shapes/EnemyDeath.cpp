// The death chain's steps, in the order the enemy takes them.
#include "game/shapes/EnemyDeath.h"

#include "game/shapes/SoundRequests.h"

namespace
{
constexpr int DEATH_SHAKE = 3;
constexpr int DEATH_POPUP_DEPTH = -500;
} // namespace

// The reward runs before the destroy call, while the enemy still exists, and null means none.
// Experience, gems and the popup are not given here; Enemy_Die adds them.
void Enemy_Break(CInstance* self, CInstance* other, void (*reward)(CInstance* self, CInstance* other))
{
    Game_Make(self, other, Game_Builtin(self, BV_x), Game_Builtin(self, BV_y), 0, OBJ_bomb_maker);
    if (reward) reward(self, other);
    Game_Call(self, other, FN_instance_destroy);
    Game_RequestSound(VAR_loop_audio_15);
    Game_Script(psl_Script_window_shake, self, other, DEATH_SHAKE);
}

void Enemy_Die(CInstance* self, CInstance* other, int gemGrade)
{
    // The position is copied before Enemy_Break destroys the enemy, so the gems and the popup do
    // not depend on it afterwards.
    const GameValue x = Game_Builtin(self, BV_x);
    const GameValue y = Game_Builtin(self, BV_y);
    Enemy_Break(self, other);
    Game_Global(VAR_experience) += Game_Var(self, VAR_experience);
    Game_Script(psl_Script_juel_create, self, other, gemGrade, x, y);
    Game_Make(self, other, x, y, DEATH_POPUP_DEPTH, OBJ_mini_status);
}

// The small death gives neither gems nor experience. The enemy is destroyed by its id with true,
// which runs its Destroy event.
void Enemy_DieSmall(CInstance* self, CInstance* other, bool withPopup)
{
    const GameValue x = Game_Builtin(self, BV_x);
    const GameValue y = Game_Builtin(self, BV_y);
    Game_Make(self, other, x, y, 0, OBJ_bomb);
    Game_RequestSound(VAR_loop_audio_16);
    Game_Call(self, other, FN_instance_destroy, Game_Builtin(self, BV_id), true);
    Game_Script(psl_Script_window_shake, self, other, DEATH_SHAKE);
    if (withPopup) Game_Make(self, other, x, y, DEATH_POPUP_DEPTH, OBJ_mini_status);
}

// Follows the order of Enemy_Break and Enemy_Die but takes no reward. It makes the explosion
// itself because it needs the new instance's id to mark it as big, and it uses the caller's shake
// instead of 3.
void Enemy_DieWith(CInstance* self, CInstance* other, int gemGrade, bool big, int shake)
{
    const GameValue x = Game_Builtin(self, BV_x);
    const GameValue y = Game_Builtin(self, BV_y);
    const int32_t explosion = Game_Make(self, other, x, y, 0, OBJ_bomb_maker);
    if (big) Game_SetVarOn(explosion, VAR_is_big, 1);
    Game_Call(self, other, FN_instance_destroy);
    Game_RequestSound(VAR_loop_audio_15);
    Game_Script(psl_Script_window_shake, self, other, shake);
    Game_Global(VAR_experience) += Game_Var(self, VAR_experience);
    Game_Script(psl_Script_juel_create, self, other, gemGrade, x, y);
    Game_Make(self, other, x, y, DEATH_POPUP_DEPTH, OBJ_mini_status);
}
