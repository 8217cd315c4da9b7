// The hazard that rides one of the talisman boss's two side bars, at its height offset from the
// bars' height: it hurts on contact and can neither be hurt nor grazed. While it is within 128
// pixels above the floor line a marker shows on the floor line under it. After 180 steps it
// narrows to nothing in 10 and is gone.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/BossAttack.h"
#include "game/shapes/EnemyContract.h"

namespace
{
constexpr BossAttackStats BAR_HAZARD_STATS = {1, 55, 3, 7.2, ENEMY_CONTACT_ONLY, true};

// The floor reference; the floor line lies 32 below it.
constexpr double BAR_HAZARD_FLOOR = 640;
constexpr double BAR_HAZARD_FLOOR_LINE = 32;
// The marker shows while the hazard is less than this far above the floor line.
constexpr double BAR_HAZARD_MARKER_REACH = 128;
constexpr int BAR_HAZARD_MARKER_SPRITE = 602;
// It rides for 180 steps, then narrows by a tenth a step until it is gone at 190.
constexpr double BAR_HAZARD_RIDE = 180;
constexpr double BAR_HAZARD_END = 190;
constexpr double BAR_HAZARD_NARROW = 0.1;
// `dir` 0 rides the left bar, any other the right.
constexpr double BAR_HAZARD_LEFT = 0;

GameValue BarHazardOffset(CInstance* self, CInstance* other)
{
    if (!Game_Exists(self, other, OBJ_QVenemy_0_1a)) return 0;
    return Game_Y(self) - Game_VarOf(Game_Object(OBJ_QVenemy_0_1a), VAR_sb_y);
}

constexpr GameStartValue BAR_HAZARD_START_VALUES[] = {
    {VAR_y_set_bottom, BAR_HAZARD_FLOOR},
    {VAR_count, 0},
    {VAR_ypos, 0, GameStartKind::Computed, BarHazardOffset},
    {VAR_dir, 0},
};
} // namespace

void psl_Object_QVenemy_0_1e_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BossAttack_SetFields(self, other, BAR_HAZARD_STATS);
    Game_SetStartValues(self, other, BAR_HAZARD_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_1e)

void psl_Object_QVenemy_0_1e_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!BossAttack_StepHead(self, other, {.offScreen = false})) return;
    GameValue& count = Game_Var(self, VAR_count);
    count += GameValue(1) * Game_Global(VAR_slow_speed);
    if (count >= BAR_HAZARD_RIDE)
    {
        Game_SetBuiltin(self, BV_image_xscale,
                        (GameValue(BAR_HAZARD_END) - count) * GameValue(BAR_HAZARD_NARROW));
        if (count >= BAR_HAZARD_END) Game_Call(self, other, FN_instance_destroy);
    }
    // The ride comes after the life test: a hazard that runs out still moves to its bar once.
    if (Game_Exists(self, other, OBJ_QVenemy_0_1a))
    {
        const int32_t boss = Game_Object(OBJ_QVenemy_0_1a);
        Game_SetBuiltin(self, BV_y, Game_VarOf(boss, VAR_sb_y) + Game_Var(self, VAR_ypos));
        Game_SetBuiltin(self, BV_x,
                        Game_VarOf(boss, Game_Var(self, VAR_dir) == BAR_HAZARD_LEFT ? VAR_sb_lx : VAR_sb_rx));
    }
}

void psl_Object_QVenemy_0_1e_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
    const GameValue floorLine = Game_Var(self, VAR_y_set_bottom) + GameValue(BAR_HAZARD_FLOOR_LINE);
    const GameValue y = Game_Y(self);
    if (y >= floorLine - GameValue(BAR_HAZARD_MARKER_REACH) && y < floorLine)
        Game_Call(self, other, FN_draw_sprite, BAR_HAZARD_MARKER_SPRITE, Game_Var(self, VAR_count),
                  Game_X(self), floorLine);
}
