// The ending's two rows of clouds drifting left for ever: a cloud that leaves on the left comes
// back one spacing behind the last of its row, showing the frame its row walks on to.
#include "game/runtime/Game_Runtime.h"

namespace
{
struct KumoRow
{
    double speed, wrapAt, jump, frames;
};
constexpr KumoRow KUMO_FRONT{2, -128, 384, 2};
constexpr KumoRow KUMO_BACK{1, -96, 480, 3};

void KumoStep(CInstance* self, const KumoRow& row)
{
    Game_SetBuiltin(self, BV_x, Game_X(self) - row.speed);
    GameValue& anim = Game_Var(self, VAR_anim);
    if (Game_X(self) <= row.wrapAt)
    {
        anim += row.frames;
        Game_SetBuiltin(self, BV_x, Game_X(self) + row.jump);
    }
    Game_SetBuiltin(self, BV_image_index, anim);
}
} // namespace

void psl_Object_ending_kumo_front_Create_0(CInstance* self, CInstance* /*other*/)
{
    GameFrame frame;
    Game_Var(self, VAR_anim) = 0;
}

GAME_PRECREATE_INHERITED(ending_kumo_front)

void psl_Object_ending_kumo_front_Step_0(CInstance* self, CInstance* /*other*/)
{
    GameFrame frame;
    KumoStep(self, KUMO_FRONT);
}

void psl_Object_ending_kumo_back_Create_0(CInstance* self, CInstance* /*other*/)
{
    GameFrame frame;
    Game_Var(self, VAR_anim) = 0;
}

GAME_PRECREATE_INHERITED(ending_kumo_back)

void psl_Object_ending_kumo_back_Step_0(CInstance* self, CInstance* /*other*/)
{
    GameFrame frame;
    KumoStep(self, KUMO_BACK);
}
