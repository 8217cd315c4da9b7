// The drawbridge over the pool of stage 00's last room: six pieces, on each side a lever on a
// high pivot, a leaf hinged at the bank and a chain from the lever's tip to the leaf's tip
// (the right side the left's mirror image). Raised, the leaves stand at 80 degrees; once the
// stage controller starts it, all six lower together by half a degree a step, the levers at
// 0.8 of the leaves' angle, the chains following both tips. The left lever alone makes the
// effects: a repeated sound, a view shake and stirred water while it moves, a landing sound,
// a shake and a wave when it lands. Down, the first piece to see it writes the ten solid
// tiles that carry the player across and tells the controller. A bridge created down lands
// in its first step without the landing sound and shake. Nothing pauses it.
#include <cmath>

#include "game/shapes/TimeStopTint.h"

namespace
{
constexpr int PIECE_LEVER = 0;
constexpr int PIECE_LEAF = 1;
constexpr int PIECE_CHAIN = 2;
constexpr int SPRITE_LEVER = 734;
constexpr int SPRITE_LEAF = 735;
constexpr int SPRITE_CHAIN = 736;
constexpr double RAISED = 80;
constexpr double LOWERING = 0.5;
constexpr double LEVER_SHARE = 0.8;
// Degrees per radian as the bridge's geometry reckons them (180 / 3.14).
constexpr double BRIDGE_DEGREES = 57.324840764;

struct Point
{
    GameValue x, y;
};
// The left side's geometry; the right side mirrors x about the lever pivots' middle.
constexpr double LEVER_PIVOT_X = 11332;
constexpr double LEVER_PIVOT_Y = 1504;
constexpr double RIGHT_LEVER_PIVOT_X = 11708;
constexpr double LEAF_HINGE_X = 11344;
constexpr double LEAF_HINGE_Y = 1704;
constexpr double LEVER_CHAIN_DX = 132, LEVER_CHAIN_DY = 5;
constexpr double LEVER_ROPE_DX = -114, LEVER_ROPE_DY = 5;
constexpr double LEAF_CHAIN_DX = 120, LEAF_CHAIN_DY = 2;
constexpr double ANCHOR_LEFT_X = 11332;
constexpr double ANCHOR_RIGHT_X = 11706;
constexpr double ANCHOR_Y = 1680;
constexpr int ROPE_R = 51, ROPE_G = 42, ROPE_B = 31;
constexpr int WHITE = 16777215;

// The effects: a shake and stirring every fourth step, the movement sound every 14.
constexpr int FRICTION_EVERY = 3;
constexpr int SHAKE = 2;
constexpr int SOUND_EVERY = 1;
constexpr int SOUND_RESTART = -12;
constexpr int SOUND_MOVING = 117;
constexpr int SOUND_LANDING = 16;
constexpr int LANDING_SHAKE = 5;
constexpr int LANDING_WAVE = 2;
constexpr int STIR_FIRST = 2;
constexpr double STIR_FIRST_POWER = 1;
constexpr double STIR_LAST_POWER = 2;
constexpr double STIR_SPREAD = 0.5;
// The pool's entries are counted as 32 per unit of its `xscale`.
constexpr int WATER_POINTS_PER_UNIT = 32;

// The ten tiles the landed bridge makes solid: the row at y 1710 from x 11376, 32 apart.
constexpr int BRIDGE_TILES = 10;
constexpr int BRIDGE_TILE_FIRST_X = 11376;
constexpr int BRIDGE_TILE_Y = 1710;
constexpr int BRIDGE_TILE_SPACING = 32;
constexpr int SOLID_TILE = 1;

// An offset of a piece turned with it by `turn` degrees about its pivot.
Point Turned(CInstance* self, CInstance* other, double pivotX, double pivotY, double dx, double dy,
             const GameValue& turn)
{
    const GameValue r = Game_Call(self, other, FN_point_distance, 0, 0, dx, dy);
    const GameValue d0 = Game_Call(self, other, FN_arctan2, dx, dy) * BRIDGE_DEGREES;
    const GameValue a = d0 + turn;
    return {GameValue(pivotX) + Game_Script(psl_Script_sin360, self, other, a) * r,
            GameValue(pivotY) + Game_Script(psl_Script_cos360, self, other, a) * r};
}

GameValue MirroredX(const GameValue& leftX)
{
    return GameValue(RIGHT_LEVER_PIVOT_X) - (leftX - LEVER_PIVOT_X);
}

bool LeftLever(CInstance* self)
{
    return Game_Var(self, VAR_sprite_number) == PIECE_LEVER && Game_Builtin(self, BV_image_xscale) == 1;
}

bool RightSide(CInstance* self)
{
    return Game_Builtin(self, BV_image_xscale) != 1;
}

GameValue Random(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, -STIR_SPREAD, STIR_SPREAD);
}

void Lower(CInstance* self, CInstance* other)
{
    GameValue& angle = Game_Var(self, VAR_angle);
    if (angle > 0)
    {
        angle -= LOWERING;
        Game_Var(self, VAR_friction_count) += 1;
        Game_Var(self, VAR_sound_count) += 1;
    }
    if (!(angle <= 0) || Game_Var(self, VAR_hashi_finish)) return;
    Game_Var(self, VAR_hashi_finish) = 1;
    if (!LeftLever(self)) return;
    if (!Game_Var(self, VAR_hashi_first_on))
    {
        Game_Call(self, other, FN_audio_play_sound, SOUND_LANDING, GAME_SOUND_PRIORITY, false);
        Game_Script(psl_Script_window_shake, self, other, LANDING_SHAKE);
    }
    if (Game_Exists(self, other, OBJ_water_ob))
    {
        const GameValue xscale = Game_VarOf(Game_Object(OBJ_water_ob), VAR_xscale);
        const double entry = std::trunc((xscale * WATER_POINTS_PER_UNIT / 2).Real());
        Game_SetVarOn(Game_Object(OBJ_water_ob), VAR_suimen_power, LANDING_WAVE, static_cast<int32_t>(entry));
    }
}

// The left lever's shaking, stirring and movement sound.
void Effects(CInstance* self, CInstance* other)
{
    GameValue& friction = Game_Var(self, VAR_friction_count);
    if (friction > FRICTION_EVERY)
    {
        friction = 0;
        Game_SetVarOn(Game_Object(OBJ_scroll), VAR_vertical_shake, SHAKE);
        if (Game_Exists(self, other, OBJ_water_ob))
        {
            // Each pool is stirred at its own right end, by its own `xscale`.
            CInstance* visited = self;
            CInstance* caller = other;
            Game_With(visited, caller, Game_Object(OBJ_water_ob),
                      [&]
                      {
                          const double last =
                              std::trunc((Game_Var(visited, VAR_xscale) * WATER_POINTS_PER_UNIT - 1).Real());
                          GameValue& power = Game_Var(visited, VAR_suimen_power);
                          Game_SetElement(power, STIR_FIRST,
                                          GameValue(STIR_FIRST_POWER) + Random(visited, caller));
                          Game_SetElement(power, static_cast<int32_t>(last),
                                          GameValue(STIR_LAST_POWER) + Random(visited, caller));
                      });
        }
    }
    GameValue& sound = Game_Var(self, VAR_sound_count);
    if (sound > SOUND_EVERY)
    {
        sound = SOUND_RESTART;
        Game_Call(self, other, FN_audio_play_sound, SOUND_MOVING, GAME_SOUND_PRIORITY, false);
    }
}

void Pose(CInstance* self, CInstance* other)
{
    const GameValue angle = Game_Var(self, VAR_angle);
    const GameValue piece = Game_Var(self, VAR_sprite_number);
    const bool right = RightSide(self);
    if (piece == PIECE_LEAF)
        Game_SetBuiltin(self, BV_image_angle, right ? -angle : angle);
    else if (piece == PIECE_LEVER)
    {
        const GameValue turn = angle * LEVER_SHARE;
        Game_SetBuiltin(self, BV_image_angle, right ? -turn : turn);
    }
    else if (piece == PIECE_CHAIN)
    {
        const Point p1 = Turned(self, other, LEVER_PIVOT_X, LEVER_PIVOT_Y, LEVER_CHAIN_DX, LEVER_CHAIN_DY,
                                angle * LEVER_SHARE);
        const Point p2 = Turned(self, other, LEAF_HINGE_X, LEAF_HINGE_Y, LEAF_CHAIN_DX, LEAF_CHAIN_DY, angle);
        const GameValue c = Game_Call(self, other, FN_arctan2, p2.x - p1.x, p2.y - p1.y) * BRIDGE_DEGREES;
        Game_SetBuiltin(self, BV_x, right ? MirroredX(p1.x) : p1.x);
        Game_SetBuiltin(self, BV_y, p1.y);
        Game_SetBuiltin(self, BV_image_angle, right ? -c : c);
    }
}

// The controller's start, and the tiles written once by the first piece to see the landing.
void Controller(CInstance* self, CInstance* other)
{
    if (!Game_Exists(self, other, OBJ_stage00_task)) return;
    const int32_t task = Game_Object(OBJ_stage00_task);
    if (Game_VarOf(task, VAR_ivent_bool03b)) Game_Var(self, VAR_hashi_on) = 1;
    if (!Game_Var(self, VAR_hashi_finish) || Game_VarOf(task, VAR_ivent_bool03c)) return;
    for (int i = 0; i < BRIDGE_TILES; ++i)
        Game_Call(self, other, FN_tilemap_set_at_pixel, Game_Var(self, VAR_collision_Tiles), SOLID_TILE,
                  BRIDGE_TILE_FIRST_X + BRIDGE_TILE_SPACING * i, BRIDGE_TILE_Y);
    Game_SetVarOn(task, VAR_ivent_bool03c, 1);
}
} // namespace

void psl_Object_hanebashi_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_sprite_number) = 0;
    Game_Var(self, VAR_angle) = RAISED;
    Game_Var(self, VAR_hashi_on) = 0;
    Game_Var(self, VAR_hashi_first_on) = 0;
    Game_Var(self, VAR_friction_count) = 0;
    Game_Var(self, VAR_sound_count) = 0;
    Game_Var(self, VAR_hashi_finish) = 0;
    Game_Var(self, VAR_collision_Tiles) = Game_Call(self, other, FN_layer_tilemap_get_id, "collision_map");
}

GAME_PRECREATE_INHERITED(hanebashi_ob)

void psl_Object_hanebashi_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue piece = Game_Var(self, VAR_sprite_number);
    if (piece == PIECE_LEVER)
        Game_SetBuiltin(self, BV_sprite_index, SPRITE_LEVER);
    else if (piece == PIECE_LEAF)
        Game_SetBuiltin(self, BV_sprite_index, SPRITE_LEAF);
    else if (piece == PIECE_CHAIN)
        Game_SetBuiltin(self, BV_sprite_index, SPRITE_CHAIN);
    if (Game_Var(self, VAR_hashi_on) || Game_Var(self, VAR_hashi_first_on)) Lower(self, other);
    if (LeftLever(self)) Effects(self, other);
    Pose(self, other);
    Controller(self, other);
}

void psl_Object_hanebashi_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_DrawSelfTinted(self, other);
    if (Game_Var(self, VAR_sprite_number) != PIECE_CHAIN) return;
    Game_Call(self, other, FN_draw_set_colour,
              Game_Call(self, other, FN_make_colour_rgb, ROPE_R, ROPE_G, ROPE_B));
    const Point rope = Turned(self, other, LEVER_PIVOT_X, LEVER_PIVOT_Y, LEVER_ROPE_DX, LEVER_ROPE_DY,
                              Game_Var(self, VAR_angle) * LEVER_SHARE);
    const bool right = RightSide(self);
    Game_Call(self, other, FN_draw_line, right ? MirroredX(rope.x) : rope.x, rope.y,
              right ? ANCHOR_RIGHT_X : ANCHOR_LEFT_X, ANCHOR_Y);
    Game_Call(self, other, FN_draw_set_colour, WHITE);
}
