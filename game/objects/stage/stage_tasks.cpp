// The stage controllers of stages 05 and 06, as far as the pause map reads them (stage
// 00's is stage00_task.cpp, 01's stage01_task.cpp, 02's stage02_task.cpp, 03's
// stage03_task.cpp and 04's stage04_task.cpp): each Create
// lays its room into the world map at the cell of the room's top-left screen, and stage 05's
// also starts the counter that sways its room's view.
#include "game/runtime/Game_Runtime.h"

namespace
{
// The world-map cell (column, row) of each stage room's top-left 640 x 360 screen.
struct StageStartCell
{
    int column;
    int row;
};
constexpr StageStartCell STAGE_START_CELLS[] = {{0, 9}, {18, 9}, {26, 9}, {22, 5}, {19, 0}, {8, 0}, {0, 16}};

void SetStartCell(CInstance* self, int stage)
{
    Game_Var(self, VAR_stage_start_x) = STAGE_START_CELLS[stage].column;
    Game_Var(self, VAR_stage_start_y) = STAGE_START_CELLS[stage].row;
}
} // namespace

void psl_Object_stage05_task_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    SetStartCell(self, 5);
    Game_Var(self, VAR_stage05_round) = 0;
}

void psl_Object_stage06_task_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    SetStartCell(self, 6);
}

GAME_PRECREATE_INHERITED(stage05_task)
GAME_PRECREATE_INHERITED(stage06_task)
