// The centre of the cloud vortex behind the sky stage's boss arena: it follows the view at half
// the parallax, draws the vortex's centre and, every 80 / `master_speed` steps, sends out a ring
// of 21 points 18 degrees apart (boss_cloud_point) linked to the ring before, so that two rings
// span the quads of a twisting tunnel of cloud. It holds the points' shared opacity, which fades
// in once the arena wakes (to 0.5, or to 1 while the throne is red) and is blanked once the
// boss is beaten, and their speed: fast for the first rings and from the boss's title on, slow
// in between.
#include "game/shapes/ArenaParallax.h"

namespace
{
constexpr int DEPTH = 655;
constexpr int RING_POINTS = 21;
constexpr int LINKED_POINTS = RING_POINTS - 1; // the last point only closes the next ring's quad
constexpr double RING_STEP_DEGREES = 18;
constexpr int IMAGE_FRAMES = 5;
constexpr double FAST = 10;
constexpr double SLOW = 1;
constexpr int FAST_RINGS = 10;
constexpr double RING_SPACING = 80;
constexpr double TWIST = 0.25;
constexpr double PARALLAX = 0.5;
constexpr double FADE = 0.002;
constexpr double FADED_IN = 0.5;
constexpr double FADED_IN_RED = 1;
constexpr int SPRITE = 795;
constexpr int WHITE = 0xFFFFFF;

// One ring of points from the centre, linked to the ring before when there is one.
void EmitRing(CInstance* self, CInstance* other)
{
    const GameValue previous = Game_Var(self, VAR_cloud_array_cpy);
    const bool linked = Game_Var(self, VAR_cloud_total) > GameValue(0);
    const GameValue rot = Game_Var(self, VAR_rot);
    for (int i = 0; i < RING_POINTS; ++i)
    {
        const int32_t point = Game_Make(self, other, Game_X(self), Game_Y(self),
                                        Game_Builtin(self, BV_depth) + 1, OBJ_boss_cloud_point);
        Game_SetVarOn(point, VAR_set_dir, rot + i * RING_STEP_DEGREES);
        Game_SetVarOn(point, VAR_image, i % IMAGE_FRAMES);
        Game_SetVarOn(point, VAR_master_ob, Game_Builtin(self, BV_id));
        if (linked && i < LINKED_POINTS)
        {
            Game_SetVarOn(point, VAR_ob_right_bottom, Game_Element(previous, i));
            Game_SetVarOn(point, VAR_ob_left_bottom, Game_Element(previous, i + 1));
        }
        Game_SetElement(Game_Var(self, VAR_cloud_array), i, point);
    }
    if (linked)
        for (int i = 0; i < LINKED_POINTS; ++i)
        {
            const GameValue ring = Game_Var(self, VAR_cloud_array);
            const int next = i + 1 > LINKED_POINTS - 1 ? 0 : i + 1;
            Game_SetVarOn(Game_Target(Game_Element(ring, i)), VAR_ob_left, Game_Element(ring, next));
        }
    Game_Var(self, VAR_cloud_total) += 1;
    Game_Var(self, VAR_cloud_array_cpy) = Game_Var(self, VAR_cloud_array);
}
} // namespace

void psl_Object_boss_cloud_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_depth, DEPTH);
    Game_Var(self, VAR_start_x) = Game_X(self);
    Game_Var(self, VAR_cloud_count) = 0;
    Game_Var(self, VAR_cloud_array) = Game_Array(self, other, 0);
    Game_Var(self, VAR_cloud_array_cpy) = Game_Array(self, other, 0);
    Game_Var(self, VAR_cloud_total) = 0;
    Game_Var(self, VAR_rot) = 0;
    Game_Var(self, VAR_master_speed) = FAST;
    Game_Var(self, VAR_move_on) = 0;
    Game_Var(self, VAR_alpha) = 0;
    Game_Var(self, VAR_speed_up) = 0;
    Game_Var(self, VAR_stop) = 0;
}

GAME_PRECREATE_INHERITED(boss_cloud_ob)

void psl_Object_boss_cloud_ob_Step_2(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Arena_EndStepGate(self, other, PARALLAX)) return;

    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_cloud_count) += slow;
    if (Game_Var(self, VAR_cloud_count) >= GameValue(1))
    {
        if (Game_Var(self, VAR_speed_up))
            Game_Var(self, VAR_master_speed) = FAST;
        else if (Game_Var(self, VAR_cloud_total) > GameValue(FAST_RINGS))
            Game_Var(self, VAR_master_speed) = SLOW;
        Game_Var(self, VAR_cloud_count) -= GameValue(RING_SPACING) / Game_Var(self, VAR_master_speed);
        EmitRing(self, other);
    }
    Game_Var(self, VAR_rot) += TWIST * Game_Var(self, VAR_master_speed) * slow;

    GameValue& alpha = Game_Var(self, VAR_alpha);
    if (Game_Var(self, VAR_move_on) && !Game_Var(self, VAR_stop))
    {
        const bool red = Game_FirstVarOr(OBJ_stone_gyokuza_ob, VAR_red, 0).Bool();
        if (alpha < GameValue(red ? FADED_IN_RED : FADED_IN)) alpha += FADE;
    }
    if (Game_Var(self, VAR_stop)) alpha = 0;
}

void psl_Object_boss_cloud_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_sprite_ext, SPRITE, 0, Game_X(self), Game_Y(self), 2, 2, 0, WHITE, 1);
}
