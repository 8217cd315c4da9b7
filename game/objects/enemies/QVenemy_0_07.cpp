// The breakable figure: it stands still, harmless to touch, and takes the weapons' hits with
// the shared flash and shake. With its hit points gone it does not vanish: it bursts into six
// falling shards, lets out a drifting spirit, gives its experience and stays on as a broken
// shell that nothing hits any more. Its frame never animates.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/SoundRequests.h"

namespace
{
// It faces +1 in every even 32-pixel column of its placement and -1 in the odd ones.
constexpr int FIGURE_COLUMN = 32;
constexpr int FIGURE_HALF_TURN = 180;

GameValue FigureFacing(CInstance* self, CInstance* other)
{
    const GameValue column = Game_Call(self, other, FN_round, Game_X(self) / FIGURE_COLUMN);
    return Game_Script(psl_Script_cos360, self, other, column * FIGURE_HALF_TURN) * 1;
}

constexpr EnemyStats FIGURE_STATS = {2, 7, 10, 2, nullptr, 5, 6.2, ENEMY_WEAPONS_ONLY};
constexpr GameStartValue FIGURE_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_first_dir, 0, GameStartKind::Computed, FigureFacing},
};

// Its frames: whole and broken.
constexpr int FIGURE_WHOLE = 0;
constexpr int FIGURE_BROKEN = 1;
// What breaking lets loose: the shards (how many), the spirit one depth in front, the
// sound and the screen's shake.
constexpr int FIGURE_SHARDS = 6;
constexpr int FIGURE_SOUND = 102;
constexpr int FIGURE_SHAKE = 3;

// In place of the death chain, once: the shards, the spirit (neither hit nor hurting until
// its own count frees it), the broken frame, the sounds, the shake and the experience. The
// figure lives on.
void FigureBreak(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_crash) != 0) return;
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    for (int i = 0; i < FIGURE_SHARDS; ++i)
        Game_Make(self, other, x, y, 0, OBJ_sigaraki_hahen_ob);
    const int32_t spirit = Game_Make(self, other, x, y, Game_Builtin(self, BV_depth) - 1, OBJ_QVenemy_0_00);
    Game_SetVarOn(spirit, VAR_invincible, ENEMY_CLOSED);
    Game_SetBuiltin(self, BV_image_index, FIGURE_BROKEN);
    Game_Var(self, VAR_crash) = 1;
    Game_Var(self, VAR_invincible) = ENEMY_CLOSED;
    Game_RequestSound(VAR_loop_audio_15);
    Game_Sound(self, other, FIGURE_SOUND);
    Game_Script(psl_Script_window_shake, self, other, FIGURE_SHAKE);
    Game_Global(VAR_experience) += Game_Var(self, VAR_experience);
}

constexpr EnemyFrame FIGURE_FRAME = {EnemyDepthRule::BehindPlayer, 0, EnemySpriteCall::Extended, 0, FigureBreak,
                                     false};
} // namespace

void psl_Object_QVenemy_0_07_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, FIGURE_STATS, FIGURE_START_VALUES);
    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_first_dir));
    Game_SetBuiltin(self, BV_image_index, FIGURE_WHOLE);
    Game_Var(self, VAR_crash) = 0;
}

GAME_PRECREATE_INHERITED(QVenemy_0_07)

void psl_Object_QVenemy_0_07_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_image_speed, 0);
    Enemy_StepFrame(self, other, FIGURE_FRAME);
}

void psl_Object_QVenemy_0_07_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_DrawFrame(self, other, FIGURE_FRAME);
}
