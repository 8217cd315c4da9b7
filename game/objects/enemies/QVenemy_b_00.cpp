// The breakable prop that the rooms place: harmless to touch, hit by the weapons without a
// number, drawn with a face until its first hit and in front of the player's outline after it.
// It breaks into an explosion with its sound and shake, and nothing else, except that the
// armoured frame 5 (once its armour is off) gives three gem drops. Nothing remembers it: a
// rebuilt room has it again.
#include "game/shapes/BreakableFrame.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyRecord.h"

namespace
{
constexpr EnemyStats PROP_STATS = {30, 3, 0, 2, nullptr, 0, 0, ENEMY_WEAPONS_ONLY};
constexpr int PROP_WHITE = 16777215;
constexpr GameStartValue PROP_START_VALUES[] = {
    {VAR_not_damage_counter, 1}, {VAR_damage_flash, 0},    {VAR_flash_count, 0},
    {VAR_dmage_shockwave, 0},    {VAR_shockwave_count, 0},
};
// Untouched it stands at this depth; once hit, this far in front of the player's outline.
constexpr int PROP_UNTOUCHED_DEPTH = 80;
constexpr int PROP_IN_FRONT = 10;
// The frame that gives gems, and its drops: three of a random level 0 to 2, each aimed up to
// 16 pixels to either side and 16 below the origin.
constexpr int PROP_GEM_FRAME = 5;
constexpr int PROP_GEM_DROPS = 3;
constexpr int PROP_GEM_LEVEL_TOP = 2;
constexpr int PROP_GEM_SPREAD = 16;
constexpr int PROP_GEM_BELOW = 16;

void PropDepth(CInstance* self, CInstance* other)
{
    if (!Game_Exists(self, other, OBJ_player)) return;
    if (Game_Var(self, VAR_face_vis))
    {
        // Without the outline layer its depth reads 0.
        const GameValue outline = Game_Exists(self, other, OBJ_player_vision)
                                      ? Game_BuiltinOf(Game_Object(OBJ_player_vision), BV_depth)
                                      : GameValue(0);
        Game_SetBuiltin(self, BV_depth, outline - PROP_IN_FRONT);
    }
    else
        Game_SetBuiltin(self, BV_depth, PROP_UNTOUCHED_DEPTH);
}

void PropGems(CInstance* self, CInstance* other)
{
    if (Game_Builtin(self, BV_image_index) != PROP_GEM_FRAME) return;
    for (int i = 0; i < PROP_GEM_DROPS; ++i)
    {
        const GameValue level =
            Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, PROP_GEM_LEVEL_TOP));
        const GameValue x =
            Game_X(self) + Game_Call(self, other, FN_random_range, -PROP_GEM_SPREAD, PROP_GEM_SPREAD);
        Game_Script(psl_Script_juel_create, self, other, level, x, Game_Y(self) + PROP_GEM_BELOW);
    }
}

constexpr BreakableFrame PROP_FRAME = {320, PropDepth, PropGems, true};
} // namespace

void psl_Object_QVenemy_b_00_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetFirstSix(self, PROP_STATS);
    Game_SetStartValues(self, other, PROP_START_VALUES);
    Game_SetBuiltin(self, BV_image_blend, PROP_WHITE);
    Game_Var(self, VAR_collision_on) = 1;
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_Var(self, VAR_not_fighting) = 1;
    Game_Var(self, VAR_face_number) = 0;
    Game_Var(self, VAR_face_dir) = 1;
    Game_Var(self, VAR_face_vis) = 0;
}

GAME_PRECREATE_INHERITED(QVenemy_b_00)

void psl_Object_QVenemy_b_00_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Breakable_Step(self, other, PROP_FRAME);
}

void psl_Object_QVenemy_b_00_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Breakable_Draw(self, other, true);
}
