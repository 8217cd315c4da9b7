// The flame boss's falling mist hazard: it flies out over 20 counts from where the boss made it
// to a point above the arena, growing from half to full size, then drops with rising speed,
// trailing mist, and dissolves into a larger puff at the floor line. Nothing can destroy it.
// Its time-stop flags choose how a stop treats it: `nonstop` moves on once the stop's opening
// is over, `green` moves only then, `reverse` winds back along its recorded path then.
#include <cmath>

#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/RouteTravel.h"

namespace
{
constexpr EnemyStats MIST_STATS = {20, 3, 32, 2, nullptr, 1, 2, ENEMY_CONTACT_ONLY};
constexpr int MIST_WAIT_MARGIN_X = 320;
constexpr int MIST_WAIT_MARGIN_Y = 180;
constexpr int MIST_GRAZE_RADIUS = 48;
// The flight out: over this many counts, from half size growing by this much a count.
constexpr int MIST_FLIGHT = 20;
constexpr double MIST_HALF_SIZE = 0.5;
constexpr double MIST_GROWTH = 0.025;
constexpr double MIST_FLIGHT_SHARE = 0.05;
// The fall: gaining this much a step up to this speed.
constexpr double MIST_FALL_TOP = 5;
// From rest the fall reaches its top speed after about 25 counts.
constexpr double MIST_FALL_GAIN = 0.2;
// Its looks left at the floor line and along its trail, a puff every 3 counts.
constexpr int MIST_FLOOR_PUFF = 227;
constexpr int MIST_TRAIL_PUFF = 449;
constexpr int MIST_TRAIL_EVERY = 3;
constexpr int MIST_TRAIL_SPREAD = 16;
constexpr int MIST_BEHIND_PLAYER = 10;
// The glows of its flags, frames of one sprite, pulsing with the room controller's counter.
constexpr int MIST_GLOW = 441;
constexpr int MIST_WHITE = 16777215;
constexpr int MIST_BLEND_NORMAL = 0;
constexpr int MIST_BLEND_ADD = 1;

GameValue MistX(CInstance* self, CInstance* other)
{
    return Game_Array(self, other, Game_X(self));
}
GameValue MistY(CInstance* self, CInstance* other)
{
    return Game_Array(self, other, Game_Y(self));
}
// The code here only reads set_x, set_y and bottom_pos, so whoever makes the mist must fill them
// before its first step. With bottom_pos left at 0, any y of 0 or more already counts as the
// floor.
constexpr GameStartValue MIST_START_VALUES[] = {
    {VAR_atk_on, 0},
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_move_speed, 0},
    {VAR_effect_count, 0},
    {VAR_nonstop, 0},
    {VAR_green, 0},
    {VAR_reverse, 0},
    {VAR_x_array, 0, GameStartKind::Computed, MistX},
    {VAR_y_array, 0, GameStartKind::Computed, MistY},
    {VAR_move_speed_array, 0, GameStartKind::Array},
    {VAR_count, 0},
    {VAR_move_end, 0},
    {VAR_bottom_pos, 0},
    {VAR_set_x, 0},
    {VAR_set_y, 0},
    {VAR_start_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_start_y, 0, GameStartKind::Computed, Game_StartY},
};

GameValue MistPlayer(GameVariable var)
{
    return Game_FirstVarOr(OBJ_player, var, 0);
}

void MistScale(CInstance* self, const GameValue& scale)
{
    Game_SetBuiltin(self, BV_image_xscale, scale);
    Game_SetBuiltin(self, BV_image_yscale, scale);
}

// Slot of the recorded path for the current count. Fractions share a slot: in slow motion, counts
// 7 and 7.5 both write slot 7, and the later one stays.
int32_t MistIndex(CInstance* self)
{
    return static_cast<int32_t>(std::floor(Game_Var(self, VAR_count).Real()));
}

// The flags' gate: true when the step ends here.
bool MistFlagsHold(CInstance* self, const TimeStopVariant& flags)
{
    const bool stopped = MistPlayer(VAR_pause).Bool();
    const bool settled = stopped && MistPlayer(VAR_pause_ivent_count) >= GAME_STOP_OPENING;
    // Green is tested first, so it holds the mist through running time and the stop's opening even
    // when another flag is set as well.
    if (flags.green && !settled)
    {
        Game_SetBuiltin(self, BV_image_index, 0);
        return true;
    }
    if (flags.nonstop || flags.reverse)
    {
        if (stopped && !settled)
        {
            Game_SetBuiltin(self, BV_image_index, 0);
            return true;
        }
        // Once the opening is over the frame is left alone, so frame 0 set during the opening
        // stays until time runs again.
        if (!stopped) Game_SetBuiltin(self, BV_image_index, 1);
    }
    return false;
}

void MistWindBack(CInstance* self)
{
    GameValue& count = Game_Var(self, VAR_count);
    // Stepping back before reading matters: MistFly records a slot and then counts on, so the
    // current slot may not be written yet. Rewinding takes a whole count whatever the slow speed,
    // and stops below 1 so the index never turns negative.
    if (count >= 1) count -= 1;
    const int32_t at = MistIndex(self);
    Game_SetBuiltin(self, BV_x, Game_Element(Game_Var(self, VAR_x_array), at));
    Game_SetBuiltin(self, BV_y, Game_Element(Game_Var(self, VAR_y_array), at));
    // The fall speed is restored with the position, so when time runs again the mist falls as it
    // did at that point, not at the speed it had when stopped.
    Game_Var(self, VAR_move_speed) = Game_Element(Game_Var(self, VAR_move_speed_array), at);
    if (Game_Var(self, VAR_count) <= MIST_FLIGHT)
        MistScale(self, GameValue(MIST_HALF_SIZE) + Game_Var(self, VAR_count) * MIST_GROWTH);
}

// With scaled set the puff takes the mist's current size; otherwise it keeps the size it was made
// with.
void MistPuff(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y,
              const GameValue& depth, int sprite, bool scaled)
{
    const int32_t puff = Game_Make(self, other, x, y, depth, OBJ_koveth_after_mist);
    Game_SetBuiltinOn(puff, BV_sprite_index, sprite);
    if (!scaled) return;
    Game_SetBuiltinOn(puff, BV_image_xscale, Game_Builtin(self, BV_image_xscale));
    Game_SetBuiltinOn(puff, BV_image_yscale, Game_Builtin(self, BV_image_yscale));
}

void MistFly(CInstance* self, CInstance* other, bool reverse)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    // The state is recorded before the count and the position move on, so slot n holds where the
    // mist stood as count n began. After a rewind the same slots are simply written over. With
    // move_end set, a reverse mist neither records nor counts.
    if (reverse && !Game_Var(self, VAR_move_end).Bool())
    {
        const int32_t at = MistIndex(self);
        Game_SetElement(Game_Var(self, VAR_x_array), at, Game_X(self));
        Game_SetElement(Game_Var(self, VAR_y_array), at, Game_Y(self));
        Game_SetElement(Game_Var(self, VAR_move_speed_array), at, Game_Var(self, VAR_move_speed));
        Game_Var(self, VAR_count) += slow;
    }
    else if (!reverse)
        Game_Var(self, VAR_count) += slow;

    // This tests the position the previous step left, so the puff appears where the mist was last
    // placed, at or just below the line.
    if (Game_Y(self) >= Game_Var(self, VAR_bottom_pos))
    {
        MistPuff(self, other, Game_X(self), Game_Y(self), Game_Builtin(self, BV_depth), MIST_FLOOR_PUFF,
                 false);
        Game_Call(self, other, FN_instance_destroy);
    }
    const GameValue count = Game_Var(self, VAR_count);
    // Size and place follow from the count alone, so slow motion stretches the flight without
    // bending it. At count 10 the mist is halfway to its point and at 0.75 size.
    if (count <= MIST_FLIGHT)
    {
        MistScale(self, GameValue(MIST_HALF_SIZE) + count * MIST_GROWTH);
        const GameValue sx = Game_Var(self, VAR_start_x), sy = Game_Var(self, VAR_start_y);
        Game_SetBuiltin(self, BV_x, sx + (Game_Var(self, VAR_set_x) - sx) * MIST_FLIGHT_SHARE * count);
        Game_SetBuiltin(self, BV_y, sy + (Game_Var(self, VAR_set_y) - sy) * MIST_FLIGHT_SHARE * count);
    }
    else
    {
        // Fractional counts can step over 20, leaving the last flight size just short of full, so
        // it is set outright here. From now on only y changes.
        MistScale(self, 1);
        if (Game_Var(self, VAR_move_speed) < MIST_FALL_TOP)
            Game_Var(self, VAR_move_speed) += GameValue(MIST_FALL_GAIN) * slow;
        Game_SetBuiltin(self, BV_y, Game_Y(self) + Game_Var(self, VAR_move_speed) * slow);
    }

    // The trail has its own counter, which goes back to 0 after each puff, so it does not depend
    // on the count that a rewind lowers.
    Game_Var(self, VAR_effect_count) += slow;
    if (Game_Script(psl_Script_slow_round, self, other, Game_Var(self, VAR_effect_count), MIST_TRAIL_EVERY)
            .Bool())
    {
        const GameValue px =
            Game_X(self) + Game_Call(self, other, FN_random_range, -MIST_TRAIL_SPREAD, MIST_TRAIL_SPREAD);
        const GameValue py =
            Game_Y(self) + Game_Call(self, other, FN_random_range, -MIST_TRAIL_SPREAD, MIST_TRAIL_SPREAD);
        // A larger depth is drawn further back, so the trail passes behind the player.
        const GameValue depth = Game_BuiltinOf(Game_Object(OBJ_player), BV_depth) + MIST_BEHIND_PLAYER;
        MistPuff(self, other, px, py, depth, MIST_TRAIL_PUFF, true);
        Game_Var(self, VAR_effect_count) = 0;
    }
}
} // namespace

void psl_Object_QVenemy_0_52_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetStats(self, other, MIST_STATS);
    Game_SetStartValues(self, other, MIST_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_52)

void psl_Object_QVenemy_0_52_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other).Bool()) return;
    Game_Script(psl_Script_slow_motion, self, other);
    if (Game_Script(psl_Script_frameout, self, other, MIST_WAIT_MARGIN_X, MIST_WAIT_MARGIN_Y).Bool())
        Game_Call(self, other, FN_instance_destroy);
    const TimeStopVariant flags = Game_TimeStopVariantOf(self);
    // Only a mist without flags asks the common time-stop script, which would otherwise hold the
    // flagged ones for the whole stop; those go through MistFlagsHold instead.
    if (flags.Plain())
    {
        if (Game_Script(psl_Script_theworld, self, other).Bool()) return;
    }
    else if (MistFlagsHold(self, flags))
        return;
    // MistFlagsHold has already ended the step during the opening, so a reverse mist that gets
    // here in a stop goes back one count. It must return before MistFly, which would record and
    // move it forward again.
    if (flags.reverse && MistPlayer(VAR_pause).Bool())
    {
        if (MistPlayer(VAR_pause_ivent_count) >= GAME_STOP_OPENING) MistWindBack(self);
        return;
    }
    MistFly(self, other, flags.reverse);
}

void psl_Object_QVenemy_0_52_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // The order matches the glow sprite's frames 0, 1 and 2, and the frame number advances for
    // unset flags too. Several set flags draw their glows on top of each other.
    const GameVariable flags[] = {VAR_nonstop, VAR_green, VAR_reverse};
    int frameOfGlow = 0;
    for (GameVariable flag : flags)
    {
        if (Game_Var(self, flag).Bool())
        {
            const GameValue pulse = Game_FirstVarOr(OBJ_stage_task, VAR_count, 0);
            Game_Call(self, other, FN_gpu_set_blendmode, MIST_BLEND_ADD);
            // The opacity swings between 0.5 and 1, once every 72 counts: full at count 18, where
            // the angle is 90, and lowest at 54, where it is 270.
            Game_Call(self, other, FN_draw_sprite_ext, MIST_GLOW, frameOfGlow, Game_X(self), Game_Y(self),
                      Game_Builtin(self, BV_image_xscale), Game_Builtin(self, BV_image_yscale), 0, MIST_WHITE,
                      GameValue(0.75) +
                          GameValue(0.25) * Game_Script(psl_Script_sin360, self, other, pulse * 5));
            // Normal blending must return before draw_self, or the mist itself would be drawn
            // additively over its glow.
            Game_Call(self, other, FN_gpu_set_blendmode, MIST_BLEND_NORMAL);
        }
        ++frameOfGlow;
    }
    Game_Call(self, other, FN_draw_self);
    // Being in the draw event, this runs even on steps that Step_0 leaves early, such as during a
    // time stop.
    Game_Script(psl_Script_mp_sweeper, self, other, MIST_GRAZE_RADIUS);
}
