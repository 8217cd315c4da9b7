// One spark of a firework burst: it flies out in its own direction, slowing evenly to a stop
// over 55 counts, hangs still for a random time of up to 60 counts, then drops a little faster
// each step and is gone on the 15th count of its drop. Pure decoration: it carries no enemy
// record. Slow motion scales its flight, hang and drop counts, but each drop step falls the
// drop count's tenth whatever the speed.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr int SPARK_FLIGHT = 55;
// 1 / 55: the share of the launch speed left at a flight count.
constexpr double SPARK_FLIGHT_SHARE = 0.0181818181818182;
constexpr double SPARK_SPEED_SHARE = 0.5;
constexpr int SPARK_HANG_MAX = 60;
constexpr int SPARK_DROP_END = 15;
constexpr double SPARK_DROP_FALL = 0.1;

// The rocket writes the first two after the Create event.
constexpr GameStartValue SPARK_START_VALUES[] = {
    {VAR_set_speed, 0},    {VAR_set_dir, 0},   {VAR_des, 0},
    {VAR_des_interval, 0}, {VAR_des_count, 0}, {VAR_count, 0},
};
} // namespace

void psl_Object_hanabi_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, SPARK_START_VALUES);
}

GAME_PRECREATE_INHERITED(hanabi)

void psl_Object_hanabi_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;

    // The animation holds on its last frame.
    const GameValue index = Game_Builtin(self, BV_image_index);
    if (index >= Game_Builtin(self, BV_image_number) - 0.5) Game_SetBuiltin(self, BV_image_index, index - 1);

    const GameValue slow = Game_Global(VAR_slow_speed);
    if (Game_Var(self, VAR_des) == 0)
    {
        GameValue& count = Game_Var(self, VAR_count);
        count += slow;
        const GameValue left = (GameValue(SPARK_FLIGHT) - count) * SPARK_FLIGHT_SHARE;
        const GameValue dir = Game_Var(self, VAR_set_dir);
        const GameValue move = Game_Var(self, VAR_set_speed) * SPARK_SPEED_SHARE * left * slow;
        Game_HeadingMove(self, other, dir, move);
        if (count >= SPARK_FLIGHT)
        {
            Game_Var(self, VAR_set_speed) = 0;
            Game_Var(self, VAR_des) = 1;
            Game_Var(self, VAR_des_interval) = Game_Call(self, other, FN_random_range, 0, SPARK_HANG_MAX);
        }
    }
    // The hang may begin in the step the flight ended.
    if (Game_Var(self, VAR_des) == 1)
    {
        GameValue& hang = Game_Var(self, VAR_des_interval);
        if (hang > 0)
        {
            hang -= slow;
            return;
        }
        GameValue& drop = Game_Var(self, VAR_des_count);
        drop += slow;
        // Gone at the drop's end; this step's fall still runs.
        if (drop >= SPARK_DROP_END) Game_Call(self, other, FN_instance_destroy);
        Game_SetBuiltin(self, BV_y, Game_Y(self) + Game_Var(self, VAR_des_count) * SPARK_DROP_FALL);
    }
}
