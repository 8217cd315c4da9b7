// The talisman that boss 0_1a throws across its arena: it flies in a straight line from where
// it was made toward `end_x`, `end_y` for 20 steps of its slow-motion age, spinning and
// narrowing as it goes, and on arrival raises the burning hazard on the floor below the place it
// last reached, with a screen shake and its sound, and is gone. Its spin keeps full speed.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr int TALISMAN_FLIGHT = 20;
constexpr int TALISMAN_SPIN_MOST = 3;
constexpr int TALISMAN_FLOOR = 640;
// The hazard stands this far below the arena floor.
constexpr int TALISMAN_HAZARD_DROP = 32;
constexpr int TALISMAN_SHAKE = 7;
constexpr int TALISMAN_SOUND = 9;
// It narrows as the cosine of four times its age.
constexpr int TALISMAN_NARROW_RATE = 4;

GameValue TalismanSpin(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, -TALISMAN_SPIN_MOST, TALISMAN_SPIN_MOST);
}

constexpr GameStartValue TALISMAN_START_VALUES[] = {
    {VAR_start_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_start_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_end_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_end_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_drop_rot, 0, GameStartKind::Computed, TalismanSpin},
    {VAR_drop_count, 0},
    {VAR_y_set_bottom, TALISMAN_FLOOR},
};

// The point its age has reached along the line: the twentieth of the way times the age.
GameValue Along(CInstance* self, GameVariable start, GameVariable end, const GameValue& age)
{
    const GameValue from = Game_Var(self, start);
    return from + (Game_Var(self, end) - from) / TALISMAN_FLIGHT * age;
}
} // namespace

void psl_Object_salwe_kaen_ohuda_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, TALISMAN_START_VALUES);
}

GAME_PRECREATE_INHERITED(salwe_kaen_ohuda)

void psl_Object_salwe_kaen_ohuda_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;

    GameValue& age = Game_Var(self, VAR_drop_count);
    age += Game_Global(VAR_slow_speed);
    if (age < TALISMAN_FLIGHT)
    {
        Game_SetBuiltin(self, BV_x, Along(self, VAR_start_x, VAR_end_x, age));
        Game_SetBuiltin(self, BV_y, Along(self, VAR_start_y, VAR_end_y, Game_Var(self, VAR_drop_count)));
    }
    if (Game_Var(self, VAR_drop_count) >= TALISMAN_FLIGHT)
    {
        // Where the last flying step left it, not on its aim.
        Game_Make(self, other, Game_X(self), Game_Var(self, VAR_y_set_bottom) + TALISMAN_HAZARD_DROP,
                  Game_Builtin(self, BV_depth), OBJ_QVenemy_0_1m);
        Game_Script(psl_Script_window_shake, self, other, TALISMAN_SHAKE);
        Game_Sound(self, other, TALISMAN_SOUND);
        Game_Call(self, other, FN_instance_destroy);
    }
    // Also in the step of its arrival.
    Game_SetBuiltin(self, BV_image_angle, Game_Builtin(self, BV_image_angle) + Game_Var(self, VAR_drop_rot));
    Game_SetBuiltin(
        self, BV_image_xscale,
        Game_Script(psl_Script_cos360, self, other, Game_Var(self, VAR_drop_count) * TALISMAN_NARROW_RATE));
}
