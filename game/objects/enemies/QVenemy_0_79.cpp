// The hazard shapes the winged boss raises on its fourteen wing jewels in its eighth pattern:
// each stands 48 pixels out from its jewel along the jewel's tilt, the two of a pair mirrored
// about the boss's trail point, loops its pair's four frames, grows in sideways and, when the
// boss calls it off, shrinks back to nothing and goes. Without a boss it goes at once. Touching
// it hurts; weapons pass through it.
#include <cmath>

#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyShot.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr EnemyStats BLADE_STATS = {20, ENEMY_SHOT_ID, 33, 2, nullptr, 1, 2, ENEMY_CONTACT_ONLY};

constexpr GameStartValue BLADE_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_des, 0},
    {VAR_scale, 0},
    {VAR_anim, 0},
    {VAR_number, 0},
    {VAR_temp_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_temp_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_white_on, 0},
    {VAR_white_alpha, 0},
    {VAR_white_out, 0},
    {VAR_juel_rot_scale, 1},
};
constexpr EnemyShotFrame BLADE_FRAME = {};
constexpr double BLADE_GROWTH = 0.1;
// Pair k stands on the boss's trail point of (k + 1) x 6 steps ago, 48 pixels out from its
// jewel, and shows frames 4k to 4k + 3, half a frame a slowed step.
constexpr int BLADE_TRAIL_STEPS = 6;
constexpr int BLADE_REACH = 48;
constexpr int BLADE_FRAMES = 4;
constexpr double BLADE_PACE = 0.5;

void BladeFollow(CInstance* self, CInstance* other, int32_t boss)
{
    const GameValue number = Game_Var(self, VAR_number);
    const GameValue pair = Game_Call(self, other, FN_floor, number / GameValue(2));
    Game_SetBuiltin(self, BV_depth, Game_BuiltinOf(boss, BV_depth) - GameValue(1));
    const int32_t back = ((pair + GameValue(1)) * GameValue(BLADE_TRAIL_STEPS)).Int();
    const GameValue offsets = Game_VarOf(boss, VAR_juel_pos);
    const GameValue entry = pair * GameValue(3);
    const GameValue trailX = Game_Element(Game_VarOf(boss, VAR_afterarray_x), back);
    const GameValue offsetX = Game_Element(offsets, entry.Int());
    // A number that is neither even nor odd counts as even.
    const bool mirrored = GameValue(std::fmod(number.Real(), 2.0)) == 1;
    Game_Var(self, VAR_temp_x) = mirrored ? trailX - offsetX : trailX + offsetX;
    Game_Var(self, VAR_temp_y) = Game_Element(Game_VarOf(boss, VAR_afterarray_y), back) +
                                 Game_Element(offsets, (entry + GameValue(1)).Int());
    const GameValue jewel = Game_Element(Game_VarOf(boss, VAR_juel_rist), number.Int());
    Game_SetBuiltin(self, BV_image_angle, Game_BuiltinOf(Game_Target(jewel), BV_image_angle));
    const GameValue angle = Game_Builtin(self, BV_image_angle);
    Game_SetBuiltin(self, BV_x,
                    Game_Var(self, VAR_temp_x) +
                        Game_Script(psl_Script_sin360, self, other, angle) * GameValue(BLADE_REACH));
    Game_SetBuiltin(self, BV_y,
                    Game_Var(self, VAR_temp_y) +
                        Game_Script(psl_Script_cos360, self, other, angle) * GameValue(BLADE_REACH));
    GameValue& anim = Game_Var(self, VAR_anim);
    anim += GameValue(BLADE_PACE) * Game_Global(VAR_slow_speed);
    if (Game_Var(self, VAR_anim) >= BLADE_FRAMES) Game_Var(self, VAR_anim) = 0;
    Game_SetBuiltin(self, BV_image_index, pair * GameValue(BLADE_FRAMES) + Game_Var(self, VAR_anim));
}
} // namespace

void psl_Object_QVenemy_0_79_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyShot_SetRecord(self, other, BLADE_STATS, BLADE_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_79)

void psl_Object_QVenemy_0_79_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!EnemyShot_StepFrame(self, other, BLADE_FRAME)) return;
    Game_StepGateLeftView(self, other, ENEMY_SHOT_FAR_X, ENEMY_SHOT_FAR_Y);
    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_scale));
    GameValue& scale = Game_Var(self, VAR_scale);
    if (Game_Var(self, VAR_des))
    {
        if (scale <= 0)
            Game_Call(self, other, FN_instance_destroy);
        else
            scale -= BLADE_GROWTH;
    }
    else if (scale < 1)
        scale += BLADE_GROWTH;
    if (!Game_Exists(self, other, OBJ_QVenemy_0_70))
    {
        Game_Call(self, other, FN_instance_destroy);
        return;
    }
    BladeFollow(self, other, Game_Object(OBJ_QVenemy_0_70));
}

void psl_Object_QVenemy_0_79_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}
