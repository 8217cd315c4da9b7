// The boss's homing body: a head that chases the point 32 pixels above the player, slow and
// turning sharply at first; its turning allowance shrinks by 0.3 a step to 0.5, and once it is
// 5 or less the head speeds up by 0.1 a step to 9. Behind it a body of up to 27 segments and a
// tail tip is drawn along the path of its last 28 steps, kept in five parallel trail arrays
// (newest first, at most 31 long). Only the head touches the player; leaving the view ends it.
#include <iterator>

#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr EnemyBaseStats BODY_STATS = {20, 25, 2, 1, 2, ENEMY_CONTACT_ONLY};
constexpr GameStartValue BODY_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_des_anim, 0},
    {VAR_move_speed, 1},
    {VAR_dir_change_speed, 20},
    {VAR_afterarray_index, 0, GameStartKind::Array},
    {VAR_afterarray_x, 0, GameStartKind::Array},
    {VAR_afterarray_y, 0, GameStartKind::Array},
    {VAR_afterarray_xscale, 0, GameStartKind::Array},
    {VAR_afterarray_angle, 0, GameStartKind::Array},
};
// The trail arrays, in the order they are recorded.
constexpr GameVariable BODY_TRAILS[] = {VAR_afterarray_index, VAR_afterarray_x, VAR_afterarray_y,
                                        VAR_afterarray_xscale, VAR_afterarray_angle};
// The trail keeps the elements 0 to 30; the ones of ages 29 and 30 are never drawn.
constexpr int BODY_TRAIL_LAST = 30;
constexpr int BODY_DRAWN = 30;
constexpr int BODY_FAR_X = 320;
constexpr int BODY_FAR_Y = 180;
// The allowance shrinks by 0.3 a step while above 0.5; at 5 or less the head speeds up by 0.1
// a step while below 9 (neither scaled by slow motion).
constexpr double BODY_TURN_SHRINK = 0.3;
constexpr double BODY_TURN_FLOOR = 0.5;
constexpr int BODY_FAST_TURN = 5;
constexpr double BODY_SPEED_UP = 0.1;
constexpr int BODY_TOP_SPEED = 9;
// It aims at the point this far above the player; `point_direction` counts from the right,
// counter-clockwise: a quarter turn makes it a heading, and its look points along it.
constexpr int BODY_AIM_ABOVE = 32;
constexpr float BODY_HEADING_FROM_DIRECTION = 90;
// The frames of the look: head, plain segment, marked segment, tail tip.
constexpr int BODY_HEAD = 0;
constexpr int BODY_SEGMENT = 1;
constexpr int BODY_MARKED = 2;
constexpr int BODY_TIP = 3;
// Counted by the drawing pass i (age 29 - i): the tip at 1, the narrowing segments 2 to 9 at a
// tenth of i, the marked ones at 10 and 20, the head at 29.
constexpr int BODY_PASS_TIP = 1;
constexpr int BODY_PASS_NARROW_LAST = 9;
constexpr int BODY_PASS_MARK_A = 10;
constexpr int BODY_PASS_MARK_B = 20;
constexpr int BODY_PASS_HEAD = 29;
constexpr double BODY_NARROWING = 0.1;
constexpr int BODY_WHITE = 16777215;
constexpr int BODY_GRAZE = 48;

void BodyRecord(CInstance* self, CInstance* other)
{
    const GameValue values[] = {Game_Builtin(self, BV_sprite_index), Game_X(self), Game_Y(self),
                                Game_Builtin(self, BV_image_xscale), Game_Builtin(self, BV_image_angle)};
    for (size_t i = 0; i < std::size(BODY_TRAILS); ++i)
    {
        GameValue& trail = Game_Var(self, BODY_TRAILS[i]);
        trail = Game_Script(psl_Script_array_shift, self, other, trail, 0, BODY_TRAIL_LAST);
        Game_SetElement(trail, 0, values[i]);
    }
}

// The frame and y scale of drawing pass i (those of the pass before for i of 0 or less).
void BodyLook(int i, int& frame, double& yscale)
{
    if (i <= 0) return;
    yscale = 1;
    frame = BODY_SEGMENT;
    if (i == BODY_PASS_TIP)
        frame = BODY_TIP;
    else if (i <= BODY_PASS_NARROW_LAST)
        yscale = i * BODY_NARROWING;
    else if (i == BODY_PASS_MARK_A || i == BODY_PASS_MARK_B)
        frame = BODY_MARKED;
    else if (i == BODY_PASS_HEAD)
        frame = BODY_HEAD;
}
} // namespace

void psl_Object_QVenemy_0_33_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetBaseShotRecord(self, other, BODY_STATS, BODY_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_33)

void psl_Object_QVenemy_0_33_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_StepGate(self, other)) return;
    // Far off it is removed, and still finishes this step.
    Game_StepGateLeftView(self, other, BODY_FAR_X, BODY_FAR_Y);
    Game_HeadingMove(self, other, Game_Var(self, VAR_set_dir), Game_Var(self, VAR_move_speed),
                     Game_Global(VAR_slow_speed));
    GameValue& allowance = Game_Var(self, VAR_dir_change_speed);
    if (allowance > BODY_TURN_FLOOR) allowance -= BODY_TURN_SHRINK;
    const int32_t player = Game_Object(OBJ_player);
    const GameValue toward =
        Game_Call(self, other, FN_point_direction, Game_X(self), Game_Y(self), Game_BuiltinOf(player, BV_x),
                  Game_BuiltinOf(player, BV_y) - BODY_AIM_ABOVE);
    const GameValue aim =
        static_cast<double>(static_cast<float>(toward.Real()) + BODY_HEADING_FROM_DIRECTION);
    Game_Var(self, VAR_set_dir) =
        Game_Script(psl_Script_homing360, self, other, Game_Var(self, VAR_set_dir), aim, allowance);
    GameValue& speed = Game_Var(self, VAR_move_speed);
    if (Game_Var(self, VAR_dir_change_speed) <= BODY_FAST_TURN && speed < BODY_TOP_SPEED)
        speed += BODY_SPEED_UP;
    Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_set_dir) - BODY_HEADING_FROM_DIRECTION);
    BodyRecord(self, other);
}

// The body from its tail to its head, each segment at the place its age gives in the trail.
void psl_Object_QVenemy_0_33_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const int n = Game_Call(self, other, FN_array_length_1d, Game_Var(self, VAR_afterarray_index)).Int();
    int look = BODY_HEAD;
    double yscale = 1;
    for (int i = BODY_DRAWN - n; i < BODY_DRAWN; ++i)
    {
        BodyLook(i, look, yscale);
        if (i < 1) continue;
        const int age = BODY_PASS_HEAD - i;
        Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index), look,
                  Game_Element(Game_Var(self, VAR_afterarray_x), age),
                  Game_Element(Game_Var(self, VAR_afterarray_y), age),
                  Game_Element(Game_Var(self, VAR_afterarray_xscale), age), yscale,
                  Game_Element(Game_Var(self, VAR_afterarray_angle), age), BODY_WHITE, 1);
    }
    Game_Script(psl_Script_mp_sweeper, self, other, BODY_GRAZE);
}
