// A piece of debris: it falls, spins and fades out over 100 running steps. A piece made with
// `reverse` records its state each falling step and rests unseen after its fall; 40 steps into
// the player's time stop it waits out its rest again and then plays the recording backwards,
// one step a step, until it is back where it started, and goes. A piece with `second_hahen`
// bounces on solid ground and tells its maker (`parent_ob`) that its fall has ended.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/TimeStopTint.h"

namespace
{
constexpr double SPREAD_X = 1.3;
constexpr double LIFT_LOW = -1.5, LIFT_HIGH = 0.1;
constexpr double SPIN = 1.5;
constexpr int FRAMES = 100;
constexpr int FALL_STEPS = 100;
constexpr double FADE = 0.01;
constexpr double GRAVITY = 0.2;
constexpr int GRAVITY_MAX = 8;
constexpr double BOUNCE = 0.7;
constexpr int REWIND_AFTER = 40; // steps into the time stop
constexpr int SPRITE = 775;
constexpr double SCALE = 0.5;
constexpr int WHITE = 16777215;

// The recorded state of a step: position and speeds, element `at` of the four arrays.
void Record(CInstance* self, int32_t at)
{
    Game_SetElement(Game_Var(self, VAR_x_array), at, Game_X(self));
    Game_SetElement(Game_Var(self, VAR_y_array), at, Game_Y(self));
    Game_SetElement(Game_Var(self, VAR_velo_array), at, Game_Var(self, VAR_velocity_X));
    Game_SetElement(Game_Var(self, VAR_grav_array), at, Game_Var(self, VAR_gravity_C));
}
void Restore(CInstance* self, int32_t at)
{
    Game_SetBuiltin(self, BV_x, Game_Element(Game_Var(self, VAR_x_array), at));
    Game_SetBuiltin(self, BV_y, Game_Element(Game_Var(self, VAR_y_array), at));
    Game_Var(self, VAR_velocity_X) = Game_Element(Game_Var(self, VAR_velo_array), at);
    Game_Var(self, VAR_gravity_C) = Game_Element(Game_Var(self, VAR_grav_array), at);
}

// One step of the rewind: the rest is waited out first, then the recording is played back.
void Rewind(CInstance* self, CInstance* other)
{
    GameValue& rest = Game_Var(self, VAR_end_count);
    if (rest > 0)
    {
        rest = rest - 1;
        return;
    }
    Game_Var(self, VAR_count) = Game_Var(self, VAR_count) - 1;
    GameValue& recorded = Game_Var(self, VAR_drop_count);
    recorded = recorded - 1;
    if (recorded >= 0) Restore(self, recorded.Int());
    if (Game_Var(self, VAR_drop_count) < 0) Game_Call(self, other, FN_instance_destroy);
}

void Fall(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_reverse))
    {
        Record(self, Game_Var(self, VAR_drop_count).Int());
        Game_Var(self, VAR_drop_count) = Game_Var(self, VAR_drop_count) + 1;
    }
    const GameValue slow = Game_Global(VAR_slow_speed);
    GameValue& fall = Game_Var(self, VAR_gravity_C);
    if (fall < GRAVITY_MAX) fall = fall + GameValue(GRAVITY) * slow;
    if (Game_Var(self, VAR_second_hahen) &&
        Game_Script(psl_Script_TestCollision, self, other, Game_X(self), Game_Y(self)))
        Game_Var(self, VAR_gravity_C) = -Game_Var(self, VAR_gravity_C) * BOUNCE;
    Game_Var(self, VAR_count) = Game_Var(self, VAR_count) + 1;
    Game_SetBuiltin(self, BV_x, Game_X(self) + Game_Var(self, VAR_velocity_X) * slow);
    Game_SetBuiltin(self, BV_y, Game_Y(self) + Game_Var(self, VAR_gravity_C) * slow);
}

// After the fall: a recorded piece rests (counting its rest while its maker's event runs), a
// piece that bounced reports the end; any other piece goes. A maker that is gone reads as
// still running and takes no report.
void Rest(CInstance* self, CInstance* other)
{
    if (!Game_Var(self, VAR_reverse))
    {
        Game_Call(self, other, FN_instance_destroy);
        return;
    }
    const int32_t parent = Game_Target(Game_Var(self, VAR_parent_ob));
    if (!Game_FirstVarOr(parent, VAR_ivent_end, 0)) Game_Var(self, VAR_end_count) = Game_Var(self, VAR_end_count) + 1;
    if (Game_Var(self, VAR_second_hahen)) Game_SetVarOn(parent, VAR_ivent_end, 1);
}
} // namespace

GAME_PRECREATE_INHERITED(hahen_ob)

void psl_Object_hahen_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_velocity_X) = Game_Call(self, other, FN_random_range, -SPREAD_X, SPREAD_X);
    Game_Var(self, VAR_gravity_C) = Game_Call(self, other, FN_random_range, LIFT_LOW, LIFT_HIGH);
    Game_Var(self, VAR_rotate) = Game_Call(self, other, FN_random_range, -SPIN, SPIN);
    Game_Var(self, VAR_anim) = Game_Call(self, other, FN_random_range, 0, FRAMES);
    Game_Var(self, VAR_collision_Tiles) = Game_Call(self, other, FN_layer_tilemap_get_id, "collision_map");
    Game_Var(self, VAR_count) = 0;
    Game_Var(self, VAR_x_array) = Game_Array(self, other, Game_X(self));
    Game_Var(self, VAR_y_array) = Game_Array(self, other, Game_Y(self));
    Game_Var(self, VAR_velo_array) = Game_Array(self, other, 0);
    Game_Var(self, VAR_grav_array) = Game_Array(self, other, 0);
    Game_Var(self, VAR_drop_count) = 0;
    Game_Var(self, VAR_parent_ob) = 0;
    Game_Var(self, VAR_second_hahen) = 0;
    Game_Var(self, VAR_end_count) = 0;
    Game_Var(self, VAR_reverse) = 0;
}

void psl_Object_hahen_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    if (Game_Script(psl_Script_theworld, self, other))
    {
        if (Game_Var(self, VAR_reverse) &&
            Game_VarOf(Game_Object(OBJ_player), VAR_pause_ivent_count) >= REWIND_AFTER)
            Rewind(self, other);
        return;
    }
    if (Game_Var(self, VAR_count) < FALL_STEPS)
        Fall(self, other);
    else
        Rest(self, other);
    Game_SetBuiltin(self, BV_image_index, Game_Var(self, VAR_anim));
    Game_SetBuiltin(self, BV_image_angle, Game_Builtin(self, BV_image_angle) + Game_Var(self, VAR_rotate));
}

// Drawn only while falling (or rewound into its fall), half size, fading with its count.
void psl_Object_hahen_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!(Game_Var(self, VAR_count) < FALL_STEPS)) return;
    Game_TimeStopTinted(self, other, [&] {
        Game_Call(self, other, FN_draw_sprite_ext, SPRITE, Game_Builtin(self, BV_image_index), Game_X(self),
                  Game_Y(self), SCALE, SCALE, Game_Builtin(self, BV_image_angle), WHITE,
                  1 - Game_Var(self, VAR_count) * FADE);
    });
}

// The recording is let go with the piece.
void psl_Object_hahen_ob_Destroy_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_x_array) = 0;
    Game_Var(self, VAR_y_array) = 0;
    Game_Var(self, VAR_velo_array) = 0;
    Game_Var(self, VAR_grav_array) = 0;
}
