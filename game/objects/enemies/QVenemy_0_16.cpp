// One 128-pixel segment of the column of energy the ring boss raises beneath itself in its
// column attack: three of them, stacked from `set_sep` 0 on top. Every step each takes its
// place, width and frame from the boss while the texture scrolls down without pause; once the
// boss is gone or its column attack is over the segment goes. It is never removed for being
// far off. The weapons pass through it; touching it hurts, and it can be grazed.
#include <cmath>

#include "game/shapes/EnemyShot.h"

namespace
{
constexpr EnemyStats COLUMN_STATS = {20, ENEMY_SHOT_ID, 55, 2, nullptr, 2, 3, ENEMY_SHOT_INVINCIBLE};
constexpr GameStartValue COLUMN_START_VALUES[] = {
    {VAR_set_dir, 0}, {VAR_set_x, 0}, {VAR_set_y, 0}, {VAR_set_sep, 0}, {VAR_pos, 0}, {VAR_anim, 0},
};
constexpr EnemyShotFrame COLUMN_FRAME = {};

// The boss's column attack.
constexpr int COLUMN_ATTACK = 7;
// From the boss: 8 pixels behind its facing, and the top edge 36 + 92 x (4 - 0.15 x width)
// below it, the width (`attack_05c`, 0 to 20) giving the x scale 0.05 a step of it.
constexpr int COLUMN_BEHIND = 8;
constexpr int COLUMN_TOP_BELOW = 36;
constexpr int COLUMN_RISE = 92;
constexpr int COLUMN_RISE_STEPS = 4;
constexpr double COLUMN_RISE_RATE = 0.15;
constexpr double COLUMN_WIDTH_RATE = 0.05;
// Just behind the boss.
constexpr int COLUMN_BEHIND_BOSS = 5;
// A segment's height, and the texture's scroll a step (in the player's slow mode, and not).
constexpr int COLUMN_SEGMENT = 128;
constexpr int COLUMN_SCROLL = 15;
constexpr int COLUMN_SLOW_SCROLL = 2;
// Its looks: normal, and in the player's slow mode or a time stop (frame 1 then).
constexpr int COLUMN_SPRITE = 326;
constexpr int COLUMN_SLOW_SPRITE = 322;
constexpr int COLUMN_STOPPED_FRAME = 1;
constexpr int COLUMN_WHITE = 16777215;

void ColumnFollowBoss(CInstance* self, CInstance* other)
{
    if (!Game_Exists(self, other, OBJ_QVenemy_0_12))
    {
        Game_Call(self, other, FN_instance_destroy);
        return;
    }
    const int32_t boss = Game_Object(OBJ_QVenemy_0_12);
    const GameValue width = Game_VarOf(boss, VAR_attack_05c);
    Game_Var(self, VAR_set_x) =
        Game_BuiltinOf(boss, BV_x) - Game_BuiltinOf(boss, BV_image_xscale) * COLUMN_BEHIND;
    Game_Var(self, VAR_set_y) = Game_BuiltinOf(boss, BV_y) + COLUMN_TOP_BELOW +
                                (GameValue(COLUMN_RISE_STEPS) - width * COLUMN_RISE_RATE) * COLUMN_RISE;
    if (Game_Var(self, VAR_set_dir) == 0)
        Game_SetBuiltin(self, BV_image_xscale, GameValue(0) - width * COLUMN_WIDTH_RATE);
    else
        Game_SetBuiltin(self, BV_image_xscale, width * COLUMN_WIDTH_RATE);
    Game_SetBuiltin(self, BV_depth, Game_BuiltinOf(boss, BV_depth) + COLUMN_BEHIND_BOSS);
    if (Game_VarOf(boss, VAR_attack_number) != COLUMN_ATTACK) Game_Call(self, other, FN_instance_destroy);
    Game_Var(self, VAR_anim) = Game_VarOf(boss, VAR_attack_05d);
}

// The texture scrolls at its own pace (the game's slow speed plays no part) and wraps at a
// segment's height.
void ColumnScroll(CInstance* self)
{
    GameValue& pos = Game_Var(self, VAR_pos);
    pos += Game_FirstVarOr(OBJ_player, VAR_slow, 0) ? COLUMN_SLOW_SCROLL : COLUMN_SCROLL;
    if (pos >= COLUMN_SEGMENT) pos -= COLUMN_SEGMENT;
}
} // namespace

void psl_Object_QVenemy_0_16_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyShot_SetRecord(self, other, COLUMN_STATS, COLUMN_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_16)

void psl_Object_QVenemy_0_16_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!EnemyShot_StepFrame(self, other, COLUMN_FRAME)) return;
    ColumnFollowBoss(self, other);
    ColumnScroll(self);
    Game_SetBuiltin(self, BV_x, Game_Var(self, VAR_set_x));
    Game_SetBuiltin(self, BV_y,
                    Game_Var(self, VAR_set_y) - COLUMN_SEGMENT +
                        Game_Var(self, VAR_set_sep) * COLUMN_SEGMENT + Game_Var(self, VAR_pos));
}

// The lower segments are drawn whole; the top one only its bottom `pos` rows, from the column's
// top edge down to where the next begins.
void psl_Object_QVenemy_0_16_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    int sprite = COLUMN_SPRITE;
    GameValue image = Game_Var(self, VAR_anim);
    if (Game_FirstVarOr(OBJ_player, VAR_slow, 0))
    {
        sprite = COLUMN_SLOW_SPRITE;
    }
    else if (Game_FirstVarOr(OBJ_player, VAR_pause, 0))
    {
        sprite = COLUMN_SLOW_SPRITE;
        image = COLUMN_STOPPED_FRAME;
    }
    const GameValue xscale = Game_Builtin(self, BV_image_xscale);
    if (Game_Var(self, VAR_set_sep) != 0)
        Game_Call(self, other, FN_draw_sprite_ext, sprite, std::trunc(image.Real()), Game_X(self),
                  Game_Y(self), xscale, 1, 0, COLUMN_WHITE, 1);
    if (Game_Var(self, VAR_set_sep) == 0)
        Game_Call(self, other, FN_draw_sprite_part_ext, sprite, image, 0,
                  GameValue(COLUMN_SEGMENT) - Game_Var(self, VAR_pos), COLUMN_SEGMENT, COLUMN_SEGMENT,
                  Game_X(self) - xscale * (COLUMN_SEGMENT / 2), Game_Var(self, VAR_set_y), xscale, 1,
                  COLUMN_WHITE, 1);
    EnemyShot_Graze(self, other);
}
