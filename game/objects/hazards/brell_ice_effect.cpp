// The ice boss's spray: a piece of ice that flies straight at 6 pixels a step until it reaches
// a fixed ceiling or floor level of the boss's hall, then lies on it, skidding along at 18 a
// step in its heading's sideways share and fading out over 100 counts. It grows from half to
// full size as it flies. It never tests the tile map. Slow motion slows it; a pause or a time
// stop holds it.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr int SPRAY_FLOOR = 2464;
constexpr int SPRAY_CEILING = 2208;
constexpr int SPRAY_LEVEL_SPREAD = 5;
constexpr int SPRAY_DEPTH = 110;
constexpr int SPRAY_SPEED = 6;
constexpr int SPRAY_SKID = 12;
constexpr double SPRAY_FADE = 0.01;
constexpr double SPRAY_START_SIZE = 0.5;
constexpr double SPRAY_GROWTH = 0.1;

GameValue Level(CInstance* self, CInstance* other, int level)
{
    return GameValue(level) +
           Game_Call(self, other, FN_random_range, -SPRAY_LEVEL_SPREAD, SPRAY_LEVEL_SPREAD);
}
GameValue FloorLevel(CInstance* self, CInstance* other)
{
    return Level(self, other, SPRAY_FLOOR);
}
GameValue CeilingLevel(CInstance* self, CInstance* other)
{
    return Level(self, other, SPRAY_CEILING);
}

constexpr GameStartValue SPRAY_LEVELS[] = {
    {VAR_y_set_bottom, 0, GameStartKind::Computed, FloorLevel},
    {VAR_y_set_top, 0, GameStartKind::Computed, CeilingLevel},
};
constexpr GameStartValue SPRAY_FLIGHT[] = {{VAR_count, 0}, {VAR_set_dir, 0}};

// On a level: held there, skidding on and fading; gone once faded, the step running on.
void OnLevel(CInstance* self, CInstance* other, const GameValue& level, const GameValue& slow)
{
    Game_SetBuiltin(self, BV_y, level);
    const GameValue dir = Game_Var(self, VAR_set_dir);
    Game_SetBuiltin(self, BV_x,
                    Game_X(self) + Game_Script(psl_Script_sin360, self, other, dir) * SPRAY_SKID * slow);
    GameValue& count = Game_Var(self, VAR_count);
    count += GameValue(SPRAY_FADE) * slow;
    if (count >= 1) Game_Call(self, other, FN_instance_destroy);
}
} // namespace

void psl_Object_brell_ice_effect_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, SPRAY_LEVELS);
    Game_SetBuiltin(self, BV_depth, SPRAY_DEPTH);
    Game_SetStartValues(self, other, SPRAY_FLIGHT);
    Game_SetBuiltin(self, BV_image_xscale, SPRAY_START_SIZE);
    Game_SetBuiltin(self, BV_image_yscale, SPRAY_START_SIZE);
    Game_Var(self, VAR_scale) = SPRAY_START_SIZE;
    // A quarter turn 0 to 4 times.
    Game_SetBuiltin(self, BV_image_angle,
                    Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, 4)) * 90);
}

GAME_PRECREATE_INHERITED(brell_ice_effect)

void psl_Object_brell_ice_effect_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    const GameValue dir = Game_Var(self, VAR_set_dir);
    Game_SetBuiltin(self, BV_x,
                    Game_X(self) + Game_Script(psl_Script_sin360, self, other, dir) * SPRAY_SPEED * slow);
    Game_SetBuiltin(self, BV_y,
                    Game_Y(self) + Game_Script(psl_Script_cos360, self, other, dir) * SPRAY_SPEED * slow);
    const GameValue top = Game_Var(self, VAR_y_set_top);
    if (Game_Y(self) <= top) OnLevel(self, other, top, slow);
    const GameValue bottom = Game_Var(self, VAR_y_set_bottom);
    if (Game_Y(self) >= bottom) OnLevel(self, other, bottom, slow);
    Game_SetBuiltin(self, BV_image_alpha, GameValue(1) - Game_Var(self, VAR_count));
    GameValue& scale = Game_Var(self, VAR_scale);
    if (scale < 1) scale += GameValue(SPRAY_GROWTH) * slow;
    Game_SetBuiltin(self, BV_image_xscale, scale);
    Game_SetBuiltin(self, BV_image_yscale, Game_Var(self, VAR_scale));
}
