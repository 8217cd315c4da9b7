// TestQuietStageController: the game library installed with stage 03's controller silenced
// (its step and draw-begin do nothing; its Create still gives the pause map the room's start
// cell). Tests that use the stub stage-03 room (room 8) as a plain stage room for its views,
// looks and time-stop backgrounds boot with it, so that the controller does not clear what
// they place, make its areas' enemies, send clouds or pin the layers.
#pragma once

#include <cstring>
#include <vector>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Load.h"
#include "game/Game_Table.h"

inline void TestQuietStageController_Nothing(CInstance*, CInstance*) {}

inline void TestQuietStageController_Fill(CompiledCodeDescriptor* descriptor)
{
    Game_FillDescriptor(descriptor);
    static std::vector<CompiledCodeEntry> functions;
    functions.assign(descriptor->functions, descriptor->functions + descriptor->functionCount + 1);
    for (CompiledCodeEntry& entry : functions)
        if (entry.name && (std::strcmp(entry.name, "psl_Object_stage03_task_Step_0") == 0 ||
                           std::strcmp(entry.name, "psl_Object_stage03_task_Draw_72") == 0))
            entry.event = TestQuietStageController_Nothing;
    descriptor->functions = functions.data();
}

inline void TestQuietStageController_Install()
{
    CompiledCode_SetFiller(TestQuietStageController_Fill);
    CompiledCode_SetBinder(Game_BindAfterWalk);
}
