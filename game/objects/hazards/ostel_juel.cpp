// The gem boss's thrown gems: each rises from below the arena's floor to its slot beside the
// boss along a quarter wave (slow at first, fastest on arrival), arrives after 30 steps, and on
// its 31st asks the music manager for the chime and goes. It has no record and no test of
// any kind: it is only seen. Slow motion does not slow it; the pause and the time stop hold it.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/StepGate.h"
#include "game/shapes/Travel.h"

namespace
{
// The flight's phase in degrees: 3 a step up to a quarter turn.
constexpr double GEM_PHASE_STEP = 3;
constexpr double GEM_PHASE_END = 90;

constexpr GameStartValue GEM_START_VALUES[] = {
    {VAR_start_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_start_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_end_x, 0},
    {VAR_end_y, 0},
    {VAR_count, 0},
};
} // namespace

void psl_Object_ostel_juel_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, GEM_START_VALUES);
}

GAME_PRECREATE_INHERITED(ostel_juel)

void psl_Object_ostel_juel_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;

    GameValue& phase = Game_Var(self, VAR_count);
    if (phase < GEM_PHASE_END)
        phase += GameValue(GEM_PHASE_STEP);
    else
    {
        // The manager plays one chime for all the gems that arrive together.
        Game_RequestSound(VAR_loop_audio_804);
        Game_Call(self, other, FN_instance_destroy);
    }
    const GameValue share = GameValue(1) - Game_Cos360(self, other, Game_Var(self, VAR_count));
    const GameValue sx = Game_Var(self, VAR_start_x), sy = Game_Var(self, VAR_start_y);
    Game_SetBuiltin(self, BV_x, sx + (Game_Var(self, VAR_end_x) - sx) * share);
    Game_SetBuiltin(self, BV_y, sy + (Game_Var(self, VAR_end_y) - sy) * share);
}
