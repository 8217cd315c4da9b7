// One piece of a frozen pool's surface: solid while time is stopped (its object is one of the
// solid kinds), it picks its frame of the crest from the heights of its neighbours so that the
// row draws as one line, and it goes as soon as time runs again. It has no pause-menu gate.
#include "game/runtime/Game_Runtime.h"

namespace
{
constexpr int PIECE_SPRITE = 873;
// The neighbour probes: vertical segments this long either side of the piece's top, at the
// columns left, right and two to the left.
constexpr int PROBE_REACH = 32;
constexpr int PROBE_LEFT = -4;
constexpr int PROBE_RIGHT = 12;
constexpr int PROBE_SECOND_LEFT = -12;
// Neighbour classes: higher, level (or none), lower.
constexpr int HIGHER = 0;
constexpr int LEVEL = 1;
constexpr int LOWER = 2;
// Shape frames.
constexpr int FRAME_CREST = 1;
constexpr int FRAME_RIGHT_SLOPE = 2;
constexpr int FRAME_LEFT_SLOPE = 3;
constexpr int FRAME_WIDE_LEFT = 4;
constexpr int FRAME_WIDE_RIGHT = 6;
// A level piece's variants: frame 0, or this plus `random_anim`.
constexpr int VARIANT_BASE = 6;
constexpr int VARIANTS = 3;
constexpr double PIECE_ALPHA = 0.5;
constexpr int BLEND_NORMAL = 0;
constexpr int BLEND_ADD = 1;

GameValue Probe(CInstance* self, CInstance* other, int dx)
{
    const GameValue x = Game_X(self) + dx;
    const GameValue y = Game_Y(self);
    return Game_Call(self, other, FN_collision_line, x, y - PROBE_REACH, x, y + PROBE_REACH,
                     Game_Object(OBJ_water_collision), false, true);
}

// The class of a found neighbour against this piece's height.
int ClassOf(CInstance* self, const GameValue& found)
{
    int c = LEVEL;
    if (found == TARGET_NOONE) return c;
    const GameValue theirs = Game_BuiltinOf(Game_Target(found), BV_y);
    const GameValue mine = Game_Y(self);
    if (theirs < mine) c = HIGHER;
    if (theirs == mine) c = LEVEL;
    if (theirs > mine) c = LOWER;
    return c;
}

void Classify(CInstance* self, CInstance* other)
{
    const int l = ClassOf(self, Probe(self, other, PROBE_LEFT));
    const int r = ClassOf(self, Probe(self, other, PROBE_RIGHT));
    if (l == LOWER && r == LOWER) Game_SetBuiltin(self, BV_image_index, FRAME_CREST);
    if (l == LOWER && r <= LEVEL) Game_SetBuiltin(self, BV_image_index, FRAME_RIGHT_SLOPE);
    if (l <= LEVEL && r == LOWER) Game_SetBuiltin(self, BV_image_index, FRAME_LEFT_SLOPE);
}

// A right-hand slope on the left and a left-hand slope here make one crest two columns wide.
void JoinWideCrest(CInstance* self, CInstance* other)
{
    const GameValue left = Probe(self, other, PROBE_LEFT);
    const GameValue secondLeft = Probe(self, other, PROBE_SECOND_LEFT);
    if (left == TARGET_NOONE || secondLeft == TARGET_NOONE) return;
    const int32_t neighbour = Game_Target(left);
    if (Game_BuiltinOf(neighbour, BV_image_index) == FRAME_RIGHT_SLOPE &&
        Game_Builtin(self, BV_image_index) == FRAME_LEFT_SLOPE)
    {
        Game_SetBuiltinOn(neighbour, BV_image_index, FRAME_WIDE_LEFT);
        Game_SetBuiltin(self, BV_image_index, FRAME_WIDE_RIGHT);
    }
}
} // namespace

GAME_PRECREATE_INHERITED(water_collision)

void psl_Object_water_collision_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_count) = 0;
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_Var(self, VAR_random_anim) =
        Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, VARIANTS));
}

void psl_Object_water_collision_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_FirstVarOr(OBJ_player, VAR_pause, 0)) Game_Call(self, other, FN_instance_destroy);
    Game_Var(self, VAR_count) += 1;
    if (Game_Var(self, VAR_count) == 1) Classify(self, other);
    JoinWideCrest(self, other);
}

void psl_Object_water_collision_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_gpu_set_blendmode, BLEND_ADD);
    Game_Call(self, other, FN_draw_set_alpha, PIECE_ALPHA);
    GameValue shape = Game_Builtin(self, BV_image_index);
    if (shape == 0 && Game_Var(self, VAR_random_anim) > 0) shape = Game_Var(self, VAR_random_anim) + VARIANT_BASE;
    Game_Call(self, other, FN_draw_sprite, PIECE_SPRITE, shape, Game_X(self), Game_Y(self));
    Game_Call(self, other, FN_draw_set_alpha, 1);
    Game_Call(self, other, FN_gpu_set_blendmode, BLEND_NORMAL);
}
