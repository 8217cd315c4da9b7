// The warp hole of boss 0_1a's attack, made in pairs: an entry hole, whose `exit_ob` names its
// exit hole, passes the boss's shot on to that exit (the shot itself looks the hole up). Every
// hole grows in over 10 steps, pulses in size and grey, shrinks away over 10 more once the boss
// sets `end_on`, and all the while pulls the player sideways toward itself, the more the nearer
// her middle is, not at all from 160 pixels on, and never while she is held frozen. Its ages
// follow the slow motion; its pull does not.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/StepGate.h"

namespace
{
// It grows in and shrinks away at a tenth of its size per step of its age.
constexpr int HOLE_GROW_STEPS = 10;
constexpr double HOLE_GROW_RATE = 0.1;
// The grey pulses between 64 and 192 every 60 steps, the size between 0.5 and 1 every 90.
constexpr int HOLE_GREY_MEAN = 128;
constexpr int HOLE_GREY_SWING = 64;
constexpr int HOLE_GREY_RATE = 6;
constexpr double HOLE_SIZE_MEAN = 0.75;
constexpr double HOLE_SIZE_SWING = 0.25;
constexpr int HOLE_SIZE_RATE = 4;
// The pull: a tenth of the gap at the hole, falling by this much a pixel to nothing at 160,
// measured to the player's middle, this far above her origin.
constexpr double HOLE_PULL_MOST = 0.1;
constexpr double HOLE_PULL_FALL = 0.000625;
constexpr int HOLE_PLAYER_MIDDLE = 32;

constexpr GameStartValue HOLE_START_VALUES[] = {
    {VAR_exit_ob, -1}, {VAR_set_dir, 0},
    {VAR_count, 0},    {VAR_random_count, 0, GameStartKind::Computed, Game_StartRandomAngle},
    {VAR_xscale, 1},   {VAR_yscale, 1},
    {VAR_end_on, 0},   {VAR_end_count, 0},
};

// The drawn size: shrinking, 1 less the age's share of the last pulse (the product, not the
// shrinking share of the pulse); growing, the age's share of it; then the pulse itself.
void Size(CInstance* self, CInstance* other, const GameValue& slow)
{
    const GameValue xscale = Game_Var(self, VAR_xscale), yscale = Game_Var(self, VAR_yscale);
    if (Game_Var(self, VAR_end_on))
    {
        GameValue& shrunk = Game_Var(self, VAR_end_count);
        shrunk += slow;
        const GameValue share = shrunk * HOLE_GROW_RATE;
        Game_SetBuiltin(self, BV_image_xscale, GameValue(1) - share * xscale);
        Game_SetBuiltin(self, BV_image_yscale, GameValue(1) - share * yscale);
        if (Game_Var(self, VAR_end_count) >= HOLE_GROW_STEPS) Game_Call(self, other, FN_instance_destroy);
        return;
    }
    const GameValue age = Game_Var(self, VAR_count);
    if (age < HOLE_GROW_STEPS)
    {
        Game_SetBuiltin(self, BV_image_xscale, age * HOLE_GROW_RATE * xscale);
        Game_SetBuiltin(self, BV_image_yscale, age * HOLE_GROW_RATE * yscale);
    }
    if (age >= HOLE_GROW_STEPS)
    {
        Game_SetBuiltin(self, BV_image_xscale, xscale);
        Game_SetBuiltin(self, BV_image_yscale, yscale);
    }
}

void Pulse(CInstance* self, CInstance* other, const GameValue& slow)
{
    GameValue& phase = Game_Var(self, VAR_random_count);
    phase += slow;
    const GameValue grey =
        GameValue(HOLE_GREY_MEAN) +
        Game_Script(psl_Script_sin360, self, other, phase * HOLE_GREY_RATE) * HOLE_GREY_SWING;
    Game_SetBuiltin(self, BV_image_blend, Game_Call(self, other, FN_make_colour_rgb, grey, grey, grey));
    const GameValue size =
        GameValue(HOLE_SIZE_MEAN) +
        Game_Script(psl_Script_sin360, self, other, Game_Var(self, VAR_random_count) * HOLE_SIZE_RATE) *
            HOLE_SIZE_SWING;
    Game_Var(self, VAR_xscale) = size;
    Game_Var(self, VAR_yscale) = size;
}

// Sideways only, by the share of the gap its nearness gives; without a player there is nobody
// to pull.
void Pull(CInstance* self, CInstance* other)
{
    if (Game_FirstVarOr(OBJ_player, VAR_stop, 0)) return;
    if (!Game_Exists(self, other, OBJ_player)) return;
    const int32_t player = Game_Object(OBJ_player);
    const GameValue px = Game_BuiltinOf(player, BV_x), py = Game_BuiltinOf(player, BV_y);
    const GameValue x = Game_X(self);
    const GameValue distance =
        Game_Call(self, other, FN_point_distance, x, Game_Y(self), px, py - HOLE_PLAYER_MIDDLE);
    GameValue share = GameValue(HOLE_PULL_MOST) - distance * HOLE_PULL_FALL;
    if (share <= 0) share = 0;
    Game_SetBuiltinOn(player, BV_x, px + (x - px) * share);
}
} // namespace

void psl_Object_salwe_warphole_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, HOLE_START_VALUES);
    // Unseen until its first step.
    Game_SetBuiltin(self, BV_image_xscale, 0);
    Game_SetBuiltin(self, BV_image_yscale, 0);
}

GAME_PRECREATE_INHERITED(salwe_warphole)

void psl_Object_salwe_warphole_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;

    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_count) += slow;
    // Destroyed at the end of its shrinking, the step runs on: it still pulses and pulls.
    Size(self, other, slow);
    Pulse(self, other, slow);
    Pull(self, other);
}
