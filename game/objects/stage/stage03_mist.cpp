// The clock-tower stage's front band of mist (see MistBand): depth -600, parallax share -0.3,
// 64 pixels above the view's bottom, drawn at alpha 0.2.
#include "game/shapes/MistBand.h"

namespace
{
constexpr MistBand BAND = {-600, -0.3, 64, 0.2};
} // namespace

void psl_Object_stage03_mist_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    MistBand_Create(self, BAND);
}

GAME_PRECREATE_INHERITED(stage03_mist)

void psl_Object_stage03_mist_Step_0(CInstance*, CInstance*)
{
    GameFrame frame;
}

void psl_Object_stage03_mist_Step_2(CInstance* self, CInstance* other)
{
    GameFrame frame;
    MistBand_EndStep(self, other, BAND);
}

void psl_Object_stage03_mist_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    MistBand_Draw(self, other, BAND);
}
