// The flame boss's aimed shot: made at the boss's launch points, it takes aim once at the point
// 32 pixels above the player and flies straight there from rest, gaining half a pixel a step up
// to 15, shedding trail pieces and ring flashes, and bursts in a ring at the floor line the boss
// gave it. Its time-stop flags choose how a stop treats it: `nonstop` flies on once the stop's
// opening is over, `green` flies only then, `reverse` runs its recorded path backwards then;
// without a flag the stop freezes it. It has no death of its own.
#include <cmath>

#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/RouteTravel.h"

namespace
{
constexpr EnemyStats AIMED_STATS = {20, 3, 26, 2, nullptr, 5, 7, ENEMY_CONTACT_ONLY};
constexpr int AIMED_AIM_ABOVE = 32;
constexpr double AIMED_TOP_SPEED = 15;
constexpr double AIMED_GAIN = 0.5;
constexpr int AIMED_WAIT_MARGIN_X = 320;
constexpr int AIMED_WAIT_MARGIN_Y = 180;
constexpr int AIMED_GRAZE_RADIUS = 48;
// Its looks made at the floor line and along its trail.
constexpr int AIMED_BURST_RING = 227;
constexpr int AIMED_TRAIL_RING = 449;
// The trail: a piece at counts 1 and 3, a ring flash at 3, where the count starts again.
constexpr int AIMED_FIRST_PIECE = 1;
constexpr int AIMED_SECOND_PIECE = 3;
constexpr int AIMED_PIECE_SPREAD = 24;
constexpr int AIMED_PIECE_DEPTH = 5;
constexpr int AIMED_RING_SPREAD = 16;
constexpr int AIMED_RING_BEHIND_PLAYER = 10;
// Its animation is sent back this far from its last image.
constexpr int AIMED_FRAMES_BACK = 4;

GameValue AimedHeading(CInstance* self, CInstance* other)
{
    const int32_t player = Game_Object(OBJ_player);
    return Game_Call(self, other, FN_point_direction, Game_X(self), Game_Y(self),
                     Game_BuiltinOf(player, BV_x), Game_BuiltinOf(player, BV_y) - AIMED_AIM_ABOVE) +
           90;
}
GameValue AimedX(CInstance* self, CInstance* other)
{
    return Game_Array(self, other, Game_X(self));
}
GameValue AimedY(CInstance* self, CInstance* other)
{
    return Game_Array(self, other, Game_Y(self));
}

constexpr GameStartValue AIMED_START_VALUES[] = {
    {VAR_atk_on, 0},
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0, GameStartKind::Computed, AimedHeading},
    {VAR_move_speed, 0},
    {VAR_second_speed, 0},
    {VAR_anim, 0},
    {VAR_effect_count, 0},
    {VAR_nonstop, 0},
    {VAR_green, 0},
    {VAR_reverse, 0},
    {VAR_x_array, 0, GameStartKind::Computed, AimedX},
    {VAR_y_array, 0, GameStartKind::Computed, AimedY},
    {VAR_move_speed_array, 0, GameStartKind::Array},
    {VAR_count, 0},
    {VAR_move_end, 0},
    {VAR_bottom_pos, 0},
};

GameValue AimedPlayer(GameVariable var)
{
    return Game_FirstVarOr(OBJ_player, var, 0);
}

// The flags' gate: true when the step ends here.
bool AimedFlagsHold(CInstance* self, const TimeStopVariant& flags)
{
    const bool stopped = AimedPlayer(VAR_pause).Bool();
    const bool opening = stopped && AimedPlayer(VAR_pause_ivent_count) < GAME_STOP_OPENING;
    if (flags.green && (!stopped || opening))
    {
        Game_SetBuiltin(self, BV_image_speed, 0);
        return true;
    }
    if (flags.nonstop || flags.reverse)
    {
        if (opening)
        {
            Game_SetBuiltin(self, BV_image_speed, 0);
            return true;
        }
        if (!stopped) Game_SetBuiltin(self, BV_image_speed, AimedPlayer(VAR_slow).Bool() ? 1 : 2);
    }
    return false;
}

// Steps back one recorded place (staying on the first).
void AimedRewind(CInstance* self)
{
    GameValue& count = Game_Var(self, VAR_count);
    if (count > 0) count -= 1;
    const int32_t at = static_cast<int32_t>(std::trunc(Game_Var(self, VAR_count).Real()));
    Game_SetBuiltin(self, BV_x, Game_Element(Game_Var(self, VAR_x_array), at));
    Game_SetBuiltin(self, BV_y, Game_Element(Game_Var(self, VAR_y_array), at));
    Game_Var(self, VAR_move_speed) = Game_Element(Game_Var(self, VAR_move_speed_array), at);
}

void AimedRecord(CInstance* self)
{
    const int32_t at = static_cast<int32_t>(std::trunc(Game_Var(self, VAR_count).Real()));
    Game_SetElement(Game_Var(self, VAR_x_array), at, Game_X(self));
    Game_SetElement(Game_Var(self, VAR_y_array), at, Game_Y(self));
    Game_SetElement(Game_Var(self, VAR_move_speed_array), at, Game_Var(self, VAR_move_speed));
    Game_Var(self, VAR_count) += 1;
}

void AimedPiece(CInstance* self, CInstance* other)
{
    const GameValue px =
        Game_X(self) + Game_Call(self, other, FN_random_range, -AIMED_PIECE_SPREAD, AIMED_PIECE_SPREAD);
    const GameValue py =
        Game_Y(self) + Game_Call(self, other, FN_random_range, -AIMED_PIECE_SPREAD, AIMED_PIECE_SPREAD);
    const int32_t piece =
        Game_Make(self, other, px, py, Game_Builtin(self, BV_depth) - AIMED_PIECE_DEPTH, OBJ_druskel_part);
    Game_SetVarOn(piece, VAR_set_dir, Game_Var(self, VAR_set_dir));
    Game_SetVarOn(piece, VAR_move_speed, Game_Var(self, VAR_move_speed));
    Game_SetVarOn(piece, VAR_master_ob, Game_Builtin(self, BV_id));
}

void AimedFly(CInstance* self, CInstance* other, bool reverse)
{
    if (reverse && !Game_Var(self, VAR_move_end).Bool()) AimedRecord(self);
    if (Game_Y(self) >= Game_Var(self, VAR_bottom_pos))
    {
        const int32_t ring = Game_Make(self, other, Game_X(self), Game_Y(self), Game_Builtin(self, BV_depth),
                                       OBJ_pemrith_bullet_ring_ob);
        Game_SetBuiltinOn(ring, BV_sprite_index, AIMED_BURST_RING);
        Game_Call(self, other, FN_instance_destroy);
    }
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_anim) += slow;
    if (Game_Var(self, VAR_move_speed) < AIMED_TOP_SPEED)
        Game_Var(self, VAR_move_speed) += GameValue(AIMED_GAIN) * slow;
    Game_HeadingMove(self, other, Game_Var(self, VAR_set_dir), Game_Var(self, VAR_move_speed), slow);
    Game_Var(self, VAR_effect_count) += slow;
    auto reached = [&](int mark) {
        return Game_Script(psl_Script_slow_round, self, other, Game_Var(self, VAR_effect_count), mark).Bool();
    };
    if (reached(AIMED_FIRST_PIECE)) AimedPiece(self, other);
    if (reached(AIMED_SECOND_PIECE)) AimedPiece(self, other);
    if (reached(AIMED_SECOND_PIECE))
    {
        const GameValue rx =
            Game_X(self) + Game_Call(self, other, FN_random_range, -AIMED_RING_SPREAD, AIMED_RING_SPREAD);
        const GameValue ry =
            Game_Y(self) + Game_Call(self, other, FN_random_range, -AIMED_RING_SPREAD, AIMED_RING_SPREAD);
        const GameValue depth = Game_BuiltinOf(Game_Object(OBJ_player), BV_depth) + AIMED_RING_BEHIND_PLAYER;
        const int32_t ring = Game_Make(self, other, rx, ry, depth, OBJ_pemrith_bullet_ring_ob);
        Game_SetBuiltinOn(ring, BV_sprite_index, AIMED_TRAIL_RING);
        Game_Var(self, VAR_effect_count) = 0;
    }
    Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_set_dir));
    if (Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - 0.5)
        Game_SetBuiltin(self, BV_image_index, Game_Builtin(self, BV_image_index) - AIMED_FRAMES_BACK);
}
} // namespace

void psl_Object_QVenemy_0_48_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetStats(self, other, AIMED_STATS);
    Game_SetStartValues(self, other, AIMED_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_48)

void psl_Object_QVenemy_0_48_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other).Bool()) return;
    Game_Script(psl_Script_slow_motion, self, other);
    if (Game_Script(psl_Script_frameout, self, other, AIMED_WAIT_MARGIN_X, AIMED_WAIT_MARGIN_Y).Bool())
        Game_Call(self, other, FN_instance_destroy);
    const TimeStopVariant flags = Game_TimeStopVariantOf(self);
    if (flags.Plain())
    {
        if (Game_Script(psl_Script_theworld, self, other).Bool()) return;
    }
    else if (AimedFlagsHold(self, flags))
        return;
    if (flags.reverse && AimedPlayer(VAR_pause).Bool())
    {
        if (AimedPlayer(VAR_pause_ivent_count) >= GAME_STOP_OPENING) AimedRewind(self);
        return;
    }
    AimedFly(self, other, flags.reverse);
}

void psl_Object_QVenemy_0_48_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
    Game_Script(psl_Script_mp_sweeper, self, other, AIMED_GRAZE_RADIUS);
}
