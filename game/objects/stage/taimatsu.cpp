// The torch: an animated flame that, while in view and neither paused nor in the time stop,
// gives off a warp spark every seventh step (also in slow motion) at a random point of the
// 32 × 32 square around it. In the time stop its held flame is drawn through the time-stop
// shader.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/StepGate.h"
#include "game/shapes/TimeStopTint.h"

namespace
{
constexpr int TORCH_DEPTH = 100;
// A spark once the count passes this.
constexpr int TORCH_SPARK_AFTER = 6;
constexpr double TORCH_SPARK_REACH = 16;
constexpr int TORCH_SPARK_DEPTH = 100;

bool OutOfView(CInstance* self, CInstance* other)
{
    return Game_Script(psl_Script_frameout, self, other, 0, 0).Bool();
}
} // namespace

GAME_PRECREATE_INHERITED(taimatsu)

void psl_Object_taimatsu_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_depth, TORCH_DEPTH);
    Game_Var(self, VAR_count) = 0;
}

void psl_Object_taimatsu_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;
    if (OutOfView(self, other)) return;
    Game_Script(psl_Script_slow_motion, self, other);
    GameValue& count = Game_Var(self, VAR_count);
    count += 1;
    if (count <= TORCH_SPARK_AFTER) return;
    count = 0;
    // The horizontal offset is drawn first.
    const GameValue x =
        Game_X(self) + Game_Call(self, other, FN_random_range, -TORCH_SPARK_REACH, TORCH_SPARK_REACH);
    const GameValue y =
        Game_Y(self) + Game_Call(self, other, FN_random_range, -TORCH_SPARK_REACH, TORCH_SPARK_REACH);
    Game_Make(self, other, x, y, TORCH_SPARK_DEPTH, OBJ_warp_hinoko);
}

void psl_Object_taimatsu_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (OutOfView(self, other)) return;
    Game_TimeStopTinted(self, other,
                        [&]
                        {
                            Game_Call(self, other, FN_draw_sprite, Game_Builtin(self, BV_sprite_index),
                                      Game_Builtin(self, BV_image_index), Game_X(self), Game_Y(self));
                        });
}
