// The spirit drusk's arrival after the stage-4 and stage-5 bosses. In stage 4 it lands beside
// the player on the side its facing gives and ends both stage-4 defeats' fights; in stage 5 it
// lands 32 pixels right of the player, ends boss 0_1a's, and once its controller sets
// `back_on` it rises out of the view ever faster, up to 8 pixels a step.
#include "game/shapes/SpiritArrival.h"

namespace
{
constexpr GameObject DRUSK04_RELEASED[] = {OBJ_QVdestroy_0_70, OBJ_QVdestroy_0_60};
constexpr SpiritArrivalScene DRUSK04_SCENE{128, true, "#s53", DRUSK04_RELEASED};
constexpr GameObject DRUSK05_RELEASED[] = {OBJ_QVdestroy_0_1a};
constexpr SpiritArrivalScene DRUSK05_SCENE{32, false, "#s67", DRUSK05_RELEASED};
constexpr double DRUSK05_RISE_GAIN = 0.05;
constexpr double DRUSK05_RISE_TOP = 8;
constexpr int DRUSK05_RISING_SPRITE = 431;
} // namespace

void psl_Object_drusk_stage04_ivent_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    SpiritArrival_Create(self, other);
}

GAME_PRECREATE_INHERITED(drusk_stage04_ivent)

void psl_Object_drusk_stage04_ivent_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (SpiritArrival_StepHead(self, other)) SpiritArrival_StepBody(self, other, DRUSK04_SCENE);
}

void psl_Object_drusk_stage04_ivent_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    SpiritArrival_Draw(self, other);
}

// Its own empty destroy event stands in for its parent's.
void psl_Object_drusk_stage04_ivent_Destroy_0(CInstance*, CInstance*) {}

void psl_Object_drusk_stage05_ivent_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    SpiritArrival_Create(self, other);
    Game_Var(self, VAR_back_on) = 0;
    Game_Var(self, VAR_gravity_C) = 0;
}

GAME_PRECREATE_INHERITED(drusk_stage05_ivent)

void psl_Object_drusk_stage05_ivent_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!SpiritArrival_StepHead(self, other)) return;
    // The departure stops the scene's clock and easing where they stand.
    if (Game_Var(self, VAR_back_on).Bool())
    {
        GameValue& rise = Game_Var(self, VAR_gravity_C);
        if (rise < DRUSK05_RISE_TOP) rise += GameValue(DRUSK05_RISE_GAIN);
        Game_SetBuiltin(self, BV_y, Game_Y(self) - rise);
        Game_SetBuiltin(self, BV_sprite_index, DRUSK05_RISING_SPRITE);
        return;
    }
    SpiritArrival_StepBody(self, other, DRUSK05_SCENE);
}

void psl_Object_drusk_stage05_ivent_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    SpiritArrival_Draw(self, other);
}

void psl_Object_drusk_stage05_ivent_Destroy_0(CInstance*, CInstance*) {}
