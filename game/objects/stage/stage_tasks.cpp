// The stage controller of stage 03, as far as the pause map reads it (the other stages'
// controllers have files of their own): its Create lays its room into the world map at the
// cell of the room's top-left screen.
#include "game/runtime/Game_Runtime.h"

namespace
{
// The world-map cell (column, row) of each stage room's top-left 640 x 360 screen.
struct StageStartCell
{
    int column;
    int row;
};
constexpr StageStartCell STAGE_START_CELLS[] = {{0, 9}, {18, 9}, {26, 9}, {22, 5}, {19, 0}, {8, 0}};

void SetStartCell(CInstance* self, int stage)
{
    Game_Var(self, VAR_stage_start_x) = STAGE_START_CELLS[stage].column;
    Game_Var(self, VAR_stage_start_y) = STAGE_START_CELLS[stage].row;
}
} // namespace

void psl_Object_stage03_task_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    SetStartCell(self, 3);
}

GAME_PRECREATE_INHERITED(stage03_task)
