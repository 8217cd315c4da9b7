// The hazard shape the winged boss raises above itself in its seventh pattern: it grows in
// sideways over 10 steps, stays 44 pixels above the boss's origin looping its six frames, and
// when the boss calls it off plays on through frame 10 and goes. Touching it hurts; weapons
// pass through it.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyShot.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr EnemyStats CROWN_STATS = {20, ENEMY_SHOT_ID, 34, 2, nullptr, 1, 2, ENEMY_CONTACT_ONLY};
constexpr GameStartValue CROWN_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_des, 0},
    {VAR_scale, 0},
    {VAR_anim, 0},
};
constexpr EnemyShotFrame CROWN_FRAME = {};
constexpr int CROWN_ABOVE = 44;
constexpr double CROWN_GROWTH = 0.1;
// Half a frame a slowed step; the loop of six frames, and the closing frames up to 10.
constexpr double CROWN_PACE = 0.5;
constexpr int CROWN_LOOP = 6;
constexpr double CROWN_END = 10.5;
} // namespace

void psl_Object_QVenemy_0_77_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyShot_SetRecord(self, other, CROWN_STATS, CROWN_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_77)

void psl_Object_QVenemy_0_77_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!EnemyShot_StepFrame(self, other, CROWN_FRAME)) return;
    Game_StepGateLeftView(self, other, ENEMY_SHOT_FAR_X, ENEMY_SHOT_FAR_Y);
    if (Game_Exists(self, other, OBJ_QVenemy_0_70))
    {
        const int32_t boss = Game_Object(OBJ_QVenemy_0_70);
        Game_SetBuiltin(self, BV_x, Game_BuiltinOf(boss, BV_x));
        Game_SetBuiltin(self, BV_y, Game_BuiltinOf(boss, BV_y) - GameValue(CROWN_ABOVE));
    }
    GameValue& scale = Game_Var(self, VAR_scale);
    if (scale < 1) scale += CROWN_GROWTH;
    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_scale));
    GameValue& anim = Game_Var(self, VAR_anim);
    anim += GameValue(CROWN_PACE) * Game_Global(VAR_slow_speed);
    if (Game_Var(self, VAR_des))
    {
        if (Game_Var(self, VAR_anim) >= CROWN_END) Game_Call(self, other, FN_instance_destroy);
    }
    else if (Game_Var(self, VAR_anim) >= CROWN_LOOP)
        Game_Var(self, VAR_anim) -= CROWN_LOOP;
    Game_SetBuiltin(self, BV_image_index, Game_Var(self, VAR_anim));
}

void psl_Object_QVenemy_0_77_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}
