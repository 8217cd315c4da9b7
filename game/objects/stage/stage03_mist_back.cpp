// The clock-tower stage's back band of mist (see MistBand): depth 720, parallax share 0.2,
// 128 pixels above the view's bottom, drawn at alpha 0.4.
#include "game/shapes/MistBand.h"

namespace
{
constexpr MistBand BAND = {720, 0.2, 128, 0.4};
} // namespace

void psl_Object_stage03_mist_back_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    MistBand_Create(self, BAND);
}

GAME_PRECREATE_INHERITED(stage03_mist_back)

void psl_Object_stage03_mist_back_Step_0(CInstance*, CInstance*)
{
    GameFrame frame;
}

void psl_Object_stage03_mist_back_Step_2(CInstance* self, CInstance* other)
{
    GameFrame frame;
    MistBand_EndStep(self, other, BAND);
}

void psl_Object_stage03_mist_back_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    MistBand_Draw(self, other, BAND);
}
