// What ordinary enemies leave or carry: the freezing wisp's inverting disc, which its carrier
// moves and sizes every step and which shows the colours behind it inverted; the gunners'
// spent cases and the cat egg's shell pieces, which fly, fall, bounce off the tile map's walls
// and floors without ever coming to rest, and fade out after their third landing. The case
// also sinks slowly in water and clinks on landing in view. None of them has a record.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/StepGate.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr double DISC_DEPTH = 650;
constexpr int DISC_SHADER = 1;
constexpr int BLEND_NORMAL = 0;
constexpr int BLEND_ZERO = 1;
constexpr int BLEND_INV_DEST_COLOUR = 10;

// The two kinds of debris differ in these.
struct Debris
{
    bool casing;       // the case: depth 110, water, bounce limit, landing sound
    double frame;      // the frame shown every step
    double floorProbe; // how far below the origin a landing is looked for
    double spin;       // the spin drawn anew on each landing, up to this either way
};
constexpr Debris CASE_DEBRIS{true, 1, 2, 10};
constexpr Debris SHELL_DEBRIS{false, 3, 11, 5};

constexpr double DEBRIS_DEPTH = 110;
constexpr double DEBRIS_PULL = 0.1;
constexpr double DEBRIS_FADE = 0.05;
constexpr double DEBRIS_LANDINGS = 3;
constexpr double DEBRIS_WEAK_FALL = 1;
constexpr double DEBRIS_LIFTED_FALL = 1.5;
constexpr double DEBRIS_BOUNCE_LOW = 0.6;
constexpr double DEBRIS_BOUNCE_HIGH = 0.95;
constexpr double DEBRIS_CASE_FASTEST_RISE = -3;
constexpr double DEBRIS_SLOWING = 0.8;
constexpr double DEBRIS_WATER_FALL = 0.5;
constexpr double DEBRIS_WATER_SPIN = 0.95;
constexpr double DEBRIS_WATER_DRIFT = 0.95;
constexpr int DEBRIS_CLINK = 145;

constexpr GameStartValue DEBRIS_START_VALUES[] = {
    {VAR_set_dir, 0},   {VAR_set_speed, 0},
    {VAR_gravity_C, 0}, {VAR_count, 0},
    {VAR_alpha, 1},     {VAR_landing_count, 0},
    {VAR_angle, 0},     {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_is_water, 0},
};

void DebrisCreate(CInstance* self, CInstance* other, const Debris& how)
{
    Game_SetStartValues(self, other, std::span(DEBRIS_START_VALUES).first(how.casing ? 9 : 8));
}

bool Solid(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y)
{
    return Game_Script(psl_Script_TestCollision, self, other, x, y).Bool();
}

// A landing: the fall turned into a damped rise, the drift cut and a new spin.
void Land(CInstance* self, CInstance* other, const Debris& how)
{
    GameValue& fall = Game_Var(self, VAR_gravity_C);
    if (fall < DEBRIS_WEAK_FALL) fall = GameValue(DEBRIS_LIFTED_FALL);
    fall = -fall * Game_Call(self, other, FN_random_range, DEBRIS_BOUNCE_LOW, DEBRIS_BOUNCE_HIGH);
    if (how.casing && fall < DEBRIS_CASE_FASTEST_RISE) fall = GameValue(DEBRIS_CASE_FASTEST_RISE);
    Game_Var(self, VAR_landing_count) += GameValue(1);
    Game_Var(self, VAR_set_speed) = Game_Var(self, VAR_set_speed) * DEBRIS_SLOWING;
    Game_Var(self, VAR_angle) = Game_Call(self, other, FN_random_range, -how.spin, how.spin);
    if (how.casing && !Game_Script(psl_Script_frameout, self, other, 0, 0).Bool() &&
        Game_Var(self, VAR_is_water) == 0)
        Game_Sound(self, other, DEBRIS_CLINK);
}

void DebrisStep(CInstance* self, CInstance* other, const Debris& how)
{
    if (Game_StepHeld(self, other)) return;
    // Motion, pull and spin are slowed; the age and the fading are not.
    const GameValue slow = Game_Global(VAR_slow_speed);
    if (how.casing) Game_SetBuiltin(self, BV_depth, DEBRIS_DEPTH);
    GameValue& age = Game_Var(self, VAR_count);
    age += GameValue(1);
    Game_SetBuiltin(self, BV_image_index, how.frame);
    if (!how.casing) Game_SetBuiltin(self, BV_image_speed, 0);
    if (Game_Var(self, VAR_landing_count) >= DEBRIS_LANDINGS)
    {
        GameValue& alpha = Game_Var(self, VAR_alpha);
        if (alpha > 0)
            alpha -= GameValue(DEBRIS_FADE);
        else
            Game_Call(self, other, FN_instance_destroy);
    }
    if (Game_Var(self, VAR_count) == 1)
        Game_Var(self, VAR_gravity_C) =
            Game_Cos360(self, other, Game_Var(self, VAR_set_dir)) * Game_Var(self, VAR_set_speed);
    Game_SetBuiltin(self, BV_x,
                    Game_X(self) + Game_Sin360(self, other, Game_Var(self, VAR_set_dir)) *
                                       Game_Var(self, VAR_set_speed) * slow);
    // A wall turns it back without moving it out.
    if (Solid(self, other, Game_X(self), Game_Y(self)) && Game_Var(self, VAR_count) > 1)
        Game_Var(self, VAR_set_dir) -= GameValue(180);
    if (how.casing)
    {
        const bool wet = Game_Call(self, other, FN_collision_point, Game_X(self), Game_Y(self),
                                   Game_Object(OBJ_water_ob), true, false) != TARGET_NOONE;
        if (wet)
        {
            Game_Var(self, VAR_gravity_C) = GameValue(DEBRIS_WATER_FALL);
            Game_Var(self, VAR_angle) = GameValue(DEBRIS_WATER_SPIN);
            Game_Var(self, VAR_set_speed) = GameValue(DEBRIS_WATER_DRIFT);
        }
        Game_Var(self, VAR_is_water) = GameValue(wet ? 1 : 0);
    }
    Game_SetBuiltin(self, BV_y, Game_Y(self) + Game_Var(self, VAR_gravity_C) * slow);
    Game_Var(self, VAR_gravity_C) += slow * DEBRIS_PULL;
    if (Solid(self, other, Game_X(self), Game_Y(self) + GameValue(how.floorProbe))) Land(self, other, how);
    Game_SetBuiltin(self, BV_image_angle,
                    Game_Builtin(self, BV_image_angle) + Game_Var(self, VAR_angle) * slow);
    Game_SetBuiltin(self, BV_image_alpha, Game_Var(self, VAR_alpha));
}
} // namespace

void psl_Object_usagi_shader_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_depth, DISC_DEPTH);
    Game_Var(self, VAR_rud) = GameValue(0);
}

GAME_PRECREATE_INHERITED(usagi_shader)

// Each pixel comes out as the draw colour times one less the colour behind it; the colour is
// whatever the draws before left set. The time stop is read once, so the reset matches the set.
void psl_Object_usagi_shader_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const bool stopped = Game_FirstVarOr(OBJ_player, VAR_pause, 0).Bool();
    if (stopped) Game_Call(self, other, FN_shader_set, DISC_SHADER);
    Game_Call(self, other, FN_gpu_set_blendmode_ext, BLEND_INV_DEST_COLOUR, BLEND_ZERO);
    Game_Call(self, other, FN_draw_circle, Game_X(self), Game_Y(self), Game_Var(self, VAR_rud), false);
    Game_Call(self, other, FN_gpu_set_blendmode, BLEND_NORMAL);
    if (stopped) Game_Call(self, other, FN_shader_reset);
}

void psl_Object_balkan_yakkyou_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    DebrisCreate(self, other, CASE_DEBRIS);
}

GAME_PRECREATE_INHERITED(balkan_yakkyou)

void psl_Object_balkan_yakkyou_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    DebrisStep(self, other, CASE_DEBRIS);
}

void psl_Object_tamago_kakera_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    DebrisCreate(self, other, SHELL_DEBRIS);
}

GAME_PRECREATE_INHERITED(tamago_kakera)

void psl_Object_tamago_kakera_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    DebrisStep(self, other, SHELL_DEBRIS);
}
